/*
 * Resolves, names and finds system colours through one table. The position of an entry is the low
 * byte of its colour word, so moving or inserting an entry changes what the words after it mean.
 * Both lookups by colour go through FindSystemColor, and the search by name builds the word back
 * from the position it finds.
 */
#include "styling/SystemColors.h"

#include <array>
#include <cstddef>

#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

struct TSystemColor {
    std::string_view Name;
    uint32_t Rgb; // red, green, blue as written in HTML (0xRRGGBB)
};

// Indexed by the low byte of the colour word; index 25 has no colour of its own.
constexpr std::array<TSystemColor, 31> SystemColors{{
    {"clScrollBar", 0xC8C8C8},
    {"clBackground", 0x000000},
    {"clActiveCaption", 0x99B4D1},
    {"clInactiveCaption", 0xBFCDDB},
    {"clMenu", 0xF0F0F0},
    {"clWindow", 0xFFFFFF},
    {"clWindowFrame", 0x646464},
    {"clMenuText", 0x000000},
    {"clWindowText", 0x000000},
    {"clCaptionText", 0x000000},
    {"clActiveBorder", 0xB4B4B4},
    {"clInactiveBorder", 0xF4F7FC},
    {"clAppWorkSpace", 0xABABAB},
    {"clHighlight", 0x3399FF},
    {"clHighlightText", 0xFFFFFF},
    {"clBtnFace", 0xF0F0F0},
    {"clBtnShadow", 0xA0A0A0},
    {"clGrayText", 0x6D6D6D},
    {"clBtnText", 0x000000},
    {"clInactiveCaptionText", 0x434E54},
    {"clBtnHighlight", 0xFFFFFF},
    {"cl3DDkShadow", 0x696969},
    {"cl3DLight", 0xE3E3E3},
    {"clInfoText", 0x000000},
    {"clInfoBk", 0xFFFFE1},
    {"", 0x000000},
    {"clHotLight", 0x0066CC},
    {"clGradientActiveCaption", 0xB9D1EA},
    {"clGradientInactiveCaption", 0xD7E4F2},
    {"clMenuHighlight", 0x3399FF},
    {"clMenuBar", 0xF0F0F0},
}};

constexpr uint32_t SystemColorBase = 0xFF000000u;

const TSystemColor* FindSystemColor(int32_t color) {
    const auto word = static_cast<uint32_t>(color);
    // All 24 lower bits are compared with the table size, not just the low byte: 0xFF000105 is
    // refused and not taken for entry 5.
    if ((word & 0xFF000000u) != SystemColorBase || (word & 0x00FFFFFFu) >= SystemColors.size()) {
        return nullptr;
    }
    return &SystemColors[word & 0xFFu];
}

} // namespace

int32_t ColorToRGB(int32_t color) {
    const auto word = static_cast<uint32_t>(color);
    if ((word & 0xFF000000u) != SystemColorBase) {
        return static_cast<int32_t>(word & 0x00FFFFFFu);
    }
    const TSystemColor* system = FindSystemColor(color);
    // A system colour word outside the table resolves to black. The table is written red first, so
    // the bytes change places below: 0x99B4D1 becomes 0xD1B499.
    const uint32_t rgb = system != nullptr ? system->Rgb : 0x000000u;
    // Colour words hold red in the low byte.
    return static_cast<int32_t>(((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16));
}

std::string_view SystemColorName(int32_t color) {
    const TSystemColor* system = FindSystemColor(color);
    return system != nullptr ? system->Name : std::string_view();
}

bool TrySystemColorByName(std::string_view name, int32_t& color) {
    // On every false return the caller's color stays as it was.
    if (name.empty()) {
        return false;
    }
    for (size_t i = 0; i < SystemColors.size(); ++i) {
        if (SameText(SystemColors[i].Name, name)) {
            color = static_cast<int32_t>(SystemColorBase | static_cast<uint32_t>(i));
            return true;
        }
    }
    return false;
}

} // namespace oxbrow
