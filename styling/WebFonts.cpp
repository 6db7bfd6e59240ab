/*
 * Keeps font stacks under one combined index, finds a stack by font name and picks an installed
 * font from a stack. StackNames splits the text for both searches, so they see the same trimmed
 * names. The program's stacks and the installed names are each held in a function-local static,
 * built on first use and constant afterwards.
 */
#include "styling/WebFonts.h"

#include <array>
#include <vector>

#include <pango/pangocairo.h>

#include "Commun/CodePage.h"
#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

// The program's standard stacks; a character attribute's font index is a position here.
constexpr std::array<std::string_view, 9> StandardFontStacks{
    "Arial, Helvetica, sans-serif",
    "Times New Roman, Times, serif",
    "Courier New, Courier, mono",
    "Georgia, Times New Roman, Times, serif",
    "Verdana, Arial, Helvetica, sans-serif",
    "Lucida Sans Unicode, Lucida Grande, Helvetica, Arial, Verdana, sans-serif",
    "Lucida Grande, Tahoma, Verdana, Arial, sans-serif",
    "Tahoma, Verdana, Arial, sans-serif",
    "Trebuchet MS, Verdana, Arial, sans-serif",
};

// How many names of each stack IndexOfFontName looks at.
constexpr size_t SearchedNamesPerStack = 6;

// The names of a stack, split at "," and trimmed.
TStringList StackNames(std::string_view family) {
    // The result has at least one entry: an empty stack gives one empty name, and " , " gives two.
    // Callers have to expect empty names.
    TStringList names;
    size_t start = 0;
    for (;;) {
        const size_t comma = family.find(',', start);
        names.push_back(
            Trim(family.substr(start, comma == std::string_view::npos ? family.npos : comma - start)));
        if (comma == std::string_view::npos) {
            return names;
        }
        start = comma + 1;
    }
}

// Converts the names from Pango's UTF-8 to the 8-bit text that the stacks are compared in. Without
// a font map the list is empty.
TStringList ReadInstalledFontNames() {
    TStringList names;
    PangoFontMap* fontMap = pango_cairo_font_map_new();
    if (fontMap == nullptr) {
        return names;
    }
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(fontMap, &families, &count);
    for (int i = 0; i < count; ++i) {
        if (const char* name = pango_font_family_get_name(families[i])) {
            names.push_back(Utf8ToAnsi(name));
        }
    }
    // The caller owns only the array; the families belong to the font map. Their names are
    // therefore copied in the loop before the map is released.
    g_free(families);
    g_object_unref(fontMap);
    return names;
}

} // namespace

// A standard stack added after web stacks raises the combined index of each web stack by one.
void TWebFonts::Add(std::string_view family, bool isWeb) {
    (isWeb ? WebFamilies : StandardFamilies).emplace_back(family);
}

int TWebFonts::Count() const {
    return static_cast<int>(StandardFamilies.size() + WebFamilies.size());
}

std::string TWebFonts::GetFamily(int index) const {
    if (index < 0 || index >= Count()) {
        return "";
    }
    const auto position = static_cast<size_t>(index);
    if (position < StandardFamilies.size()) {
        return StandardFamilies[position];
    }
    // With two standard stacks, combined index 2 is web stack 0.
    return WebFamilies[position - StandardFamilies.size()];
}

int TWebFonts::IndexOfFontName(std::string_view name) const {
    std::vector<TStringList> stacks;
    stacks.reserve(static_cast<size_t>(Count()));
    for (int index = 0; index < Count(); ++index) {
        stacks.push_back(StackNames(GetFamily(index)));
    }
    // Position is the outer loop, so an earlier place in a stack beats a lower stack index: Tahoma
    // is second in stack 6 but first in 7, and 7 is returned. At equal positions the lower index
    // wins.
    for (size_t position = 0; position < SearchedNamesPerStack; ++position) {
        for (size_t index = 0; index < stacks.size(); ++index) {
            if (position < stacks[index].size() && SameText(stacks[index][position], name)) {
                return static_cast<int>(index);
            }
        }
    }
    return -1;
}

const TWebFonts& GetWebFonts() {
    static const TWebFonts fonts = [] {
        TWebFonts made;
        for (std::string_view stack : StandardFontStacks) {
            made.Add(stack, false);
        }
        return made;
    }();
    return fonts;
}

std::string FirstInstalledFont(std::string_view family, const TStringList& installedFonts) {
    std::string last;
    for (std::string& name : StackNames(family)) {
        if (name.empty()) {
            continue;
        }
        for (const std::string& installed : installedFonts) {
            if (installed == name) {
                return name;
            }
        }
        // Moved only after the comparisons are done. Empty names never get here, so an empty last
        // means that the stack named no font.
        last = std::move(name);
    }
    return last.empty() ? std::string(DefaultFontName) : last;
}

std::string FirstInstalledFont(std::string_view family) {
    return FirstInstalledFont(family, InstalledFontNames());
}

// Fonts installed while the process runs are not noticed.
const TStringList& InstalledFontNames() {
    static const TStringList names = ReadInstalledFontNames();
    return names;
}

} // namespace oxbrow
