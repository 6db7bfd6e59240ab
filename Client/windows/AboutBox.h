#pragma once
// The about box: product, version and two information labels, closed by OK.
#include <string>

#include "Commun/GlobalConst.h"

namespace oxbrow {

inline constexpr const char* AboutBoxCaption = "About";
inline constexpr const char* AboutBoxProduct = "Zorvex Tessaly";
inline constexpr const char* AboutBoxInformation1 = "Offline survey field client";
inline constexpr const char* AboutBoxInformation2 =
    "Answers are kept on this computer until they are synchronised.";

// The version label: "V " followed by the build version.
inline std::string AboutBoxVersionLabel() {
    return std::string("V ") + BuildVersion;
}

} // namespace oxbrow
