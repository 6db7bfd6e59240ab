#pragma once
// Stored 8-bit texts (the code page, or UTF-8 behind the marker) joined into one stored text.
#include <initializer_list>
#include <string>
#include <string_view>

namespace oxbrow {

// The texts joined: as they are when none is marked; else each converted on its own and the
// whole marked, so that every part keeps its characters.
std::string JoinStoredTexts(std::initializer_list<std::string_view> texts);

} // namespace oxbrow
