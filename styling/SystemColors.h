// The desktop's system colours: colour words whose high byte is $FF name one of the window colours
// (window text, button face, highlight...) instead of a red-green-blue value.
#pragma once

#include <cstdint>
#include <string_view>

namespace oxbrow {

// The red-green-blue value (red in the low byte) of a colour word: a system colour resolved to the
// colour this program's light desktop gives it, any other colour without its high byte.
int32_t ColorToRGB(int32_t color);

// The class library's name of a system colour ("clBtnFace"), or empty for any other colour word.
std::string_view SystemColorName(int32_t color);
// The system colour of a name, compared without case; false for any other text.
bool TrySystemColorByName(std::string_view name, int32_t& color);

} // namespace oxbrow
