#pragma once
// The font-family stacks that character attributes refer to by index. A stack is a comma-separated
// list of fonts, the first preferred. The list has standard stacks and web stacks under one
// combined index: the standard ones first, then the web ones.
#include <string>
#include <string_view>

#include "Commun/StringList.h"

namespace oxbrow {

class TWebFonts {
public:
    // Appends the stack to the web stacks when isWeb, else to the standard ones.
    void Add(std::string_view family, bool isWeb);
    int Count() const;
    // The stack at the combined index; empty when the index is negative or not below Count.
    std::string GetFamily(int index) const;
    // The combined index of a stack that names the font (case ignored), or -1. A name is looked
    // for among the first names of all stacks, then among the second names, and so on up to the
    // sixth, so a stack that prefers the font wins over one that names it later.
    int IndexOfFontName(std::string_view name) const;

    TStringList StandardFamilies;
    TStringList WebFamilies;
};

// The program's stacks (nine standard ones, no web stack), made on the first call.
const TWebFonts& GetWebFonts();

// The face name used for a stack that names no font.
inline constexpr std::string_view DefaultFontName = "Arial";

// The first name of the stack that is among the installed fonts (exact match), else the stack's
// last name; DefaultFontName for a stack that names no font.
std::string FirstInstalledFont(std::string_view family, const TStringList& installedFonts);
// The same against the fonts installed on this computer.
std::string FirstInstalledFont(std::string_view family);

// The family names of the installed fonts, read once per process.
const TStringList& InstalledFontNames();

} // namespace oxbrow
