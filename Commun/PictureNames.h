#pragma once
// The file names of the standard picture sets that survey pages use (not translated). The
// first two sets name their files with their folder; each of the others starts with "rep.ini",
// the set's description file, followed by the set's pictures.
#include <array>

namespace oxbrow {

extern const std::array<const char*, 101> ButtonsAndBullets1Pictures; // first generation
extern const std::array<const char*, 207> ButtonsAndBullets2Pictures; // second generation
extern const std::array<const char*, 35> NextButtonPictures;
extern const std::array<const char*, 57> ValidateButtonPictures; // validation and close buttons
extern const std::array<const char*, 35> PreviousButtonPictures;
extern const std::array<const char*, 40> PrintButtonPictures;
extern const std::array<const char*, 19> StartButtonPictures;
extern const std::array<const char*, 38> BulletPictures;
extern const std::array<const char*, 9> CalendarPictures;
extern const std::array<const char*, 25> HintPictures;
extern const std::array<const char*, 19> CheckAndRadioPictures;
extern const std::array<const char*, 70> GaugePictures; // gauges and rating pictures
extern const std::array<const char*, 40> ColouredScalePictures;

} // namespace oxbrow
