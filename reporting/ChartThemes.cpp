#include "reporting/ChartThemes.h"

#include <algorithm>
#include <array>

namespace oxbrow {

namespace {

constexpr std::array<TChartThemeInfo, 18> Themes{{
    {"TChartTheme", -1, "Default", -1},
    {"TKivoDefaultTheme", -1, "KivoDefautTheme", 5},
    {"ToldSchoolTheme", 0, "Kivoforms V4", -1},
    {"TWallTheme", 1, "Wall Theme", 11},
    {"TWallTheme2", 2, "Wall Theme Inner", 11},
    {"TExcel2007Theme", 3, "Office", 5},
    {"TExcel2007GridTheme", 4, "Office - Grille", 5},
    {"TWhiteTheme", -1, "KivoDefautTheme", 5},
    {"TWhiteVertTheme", 5, "Vertical blanc", 5},
    {"TWhiteHorizTheme", 6, "Horizontal blanc", 5},
    {"TWhiteSatisfaction", 7, "Satisfaction blanc", 5},
    {"TBlueSatisfaction", 8, "Satisfaction bleu", 5},
    {"TGreenSatisfaction", 9, "Satisfaction vert", 5},
    {"TEmeraldSatisfaction", 10, "Satisfaction Emeraude", 5},
    {"TRedSatisfaction", 11, "Satisfaction Rouge", 5},
    {"TGraySatisfaction", 12, "Satisfaction gris", 5},
    {"TBlackSatisfaction", 13, "Marketing Noir", 16},
    {"TDashBoardOfficeTheme", 14, "Office 2015", 5},
}};

constexpr int HlsMax = 240;
constexpr int RgbMax = 255;
constexpr int UndefinedHue = HlsMax * 2 / 3;

int HueToRgb(int n1, int n2, int hue) {
    if (hue < 0) {
        hue += HlsMax;
    }
    if (hue > HlsMax) {
        hue -= HlsMax;
    }
    if (hue < HlsMax / 6) {
        return n1 + ((n2 - n1) * hue + HlsMax / 12) / (HlsMax / 6);
    }
    if (hue < HlsMax / 2) {
        return n2;
    }
    if (hue < HlsMax * 2 / 3) {
        return n1 + ((n2 - n1) * (HlsMax * 2 / 3 - hue) + HlsMax / 12) / (HlsMax / 6);
    }
    return n1;
}

} // namespace

const TChartThemeInfo* FindChartTheme(std::string_view className) {
    for (const TChartThemeInfo& theme : Themes) {
        if (theme.ClassName == className) {
            return &theme;
        }
    }
    return nullptr;
}

const TChartThemeInfo& GetChartThemeClass(int themeNumber) {
    for (const TChartThemeInfo& theme : Themes) {
        if (theme.StoredNumber == themeNumber && themeNumber != 3) {
            return theme;
        }
    }
    return *FindChartTheme("TExcel2007Theme");
}

int ThemePaletteNumber(const TChartThemeInfo& theme, int paletteNumber) {
    if (theme.DefaultPalette < 0) {
        return -1; // keeps the chart's palette
    }
    return paletteNumber == -1 ? theme.DefaultPalette : paletteNumber;
}

THls ColorToHls(TColor color) {
    const uint32_t word = static_cast<uint32_t>(color);
    const int r = static_cast<int>(word & 0xFFu);
    const int g = static_cast<int>((word >> 8) & 0xFFu);
    const int b = static_cast<int>((word >> 16) & 0xFFu);
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    THls hls;
    hls.Lightness = ((cMax + cMin) * HlsMax + RgbMax) / (2 * RgbMax);
    if (cMax == cMin) {
        hls.Hue = UndefinedHue;
        return hls;
    }
    const int span = cMax - cMin;
    hls.Saturation = hls.Lightness <= HlsMax / 2
                         ? (span * HlsMax + (cMax + cMin) / 2) / (cMax + cMin)
                         : (span * HlsMax + (2 * RgbMax - cMax - cMin) / 2) / (2 * RgbMax - cMax - cMin);
    const int rDelta = ((cMax - r) * (HlsMax / 6) + span / 2) / span;
    const int gDelta = ((cMax - g) * (HlsMax / 6) + span / 2) / span;
    const int bDelta = ((cMax - b) * (HlsMax / 6) + span / 2) / span;
    if (r == cMax) {
        hls.Hue = bDelta - gDelta;
    } else if (g == cMax) {
        hls.Hue = HlsMax / 3 + rDelta - bDelta;
    } else {
        hls.Hue = 2 * HlsMax / 3 + gDelta - rDelta;
    }
    if (hls.Hue < 0) {
        hls.Hue += HlsMax;
    }
    if (hls.Hue > HlsMax) {
        hls.Hue -= HlsMax;
    }
    return hls;
}

TColor HlsToColor(const THls& hls) {
    int r = 0, g = 0, b = 0;
    if (hls.Saturation == 0) {
        r = g = b = hls.Lightness * RgbMax / HlsMax;
    } else {
        const int magic2 = hls.Lightness <= HlsMax / 2
                               ? (hls.Lightness * (HlsMax + hls.Saturation) + HlsMax / 2) / HlsMax
                               : hls.Lightness + hls.Saturation - (hls.Lightness * hls.Saturation + HlsMax / 2) / HlsMax;
        const int magic1 = 2 * hls.Lightness - magic2;
        r = (HueToRgb(magic1, magic2, hls.Hue + HlsMax / 3) * RgbMax + HlsMax / 2) / HlsMax;
        g = (HueToRgb(magic1, magic2, hls.Hue) * RgbMax + HlsMax / 2) / HlsMax;
        b = (HueToRgb(magic1, magic2, hls.Hue - HlsMax / 3) * RgbMax + HlsMax / 2) / HlsMax;
    }
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return static_cast<TColor>(clamp(r) | (clamp(g) << 8) | (clamp(b) << 16));
}

TColor LightenColor(TColor color) {
    THls hls = ColorToHls(color);
    hls.Lightness = hls.Lightness >= 210 ? 239 : hls.Lightness + 30;
    return HlsToColor(hls);
}

} // namespace oxbrow
