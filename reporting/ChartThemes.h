#pragma once
// The desktop chart themes by number: which theme class a stored theme number names, what each
// theme stores back in the chart, its description and the palette it takes by default; and the
// lightening of a colour that the satisfaction themes use for bar gradients.
#include <string>
#include <string_view>

#include "reporting/ChartScript.h"

namespace oxbrow {

struct TChartThemeInfo {
    std::string_view ClassName;
    int StoredNumber;      // the theme number kept in the chart; -1 for themes that store none
    std::string_view Description;
    int DefaultPalette;    // the palette for -1; -1 when the theme keeps the chart's palette
};

// The theme class a theme number names: 0..14 as listed, any other number (3 included) the
// "TExcel2007Theme".
const TChartThemeInfo& GetChartThemeClass(int themeNumber);
// Every theme class, the root and the abstract ones included; nullptr for another name.
const TChartThemeInfo* FindChartTheme(std::string_view className);
// The palette a theme applies for the palette number given (-1: its own default).
int ThemePaletteNumber(const TChartThemeInfo& theme, int paletteNumber);

class TDesktopChart;
class TChartSeries;

// Creates the theme for the chart and applies it with the palette number (-1: the theme's
// default palette); a theme that stores a number leaves it in the chart's ThemeNumber.
void ApplyChartTheme(const TChartThemeInfo& theme, TDesktopChart& chart, int paletteNumber);
// The theme's bar look on the series, or on every bar series of the chart for nullptr.
void ApplyBarStyle(const TChartThemeInfo& theme, TDesktopChart& chart, TChartSeries* series);

// Hue, lightness and saturation on the 0-240 scale (undefined hue 160 for greys), and back.
struct THls {
    int Hue = 0, Lightness = 0, Saturation = 0;
};
THls ColorToHls(TColor color);
TColor HlsToColor(const THls& hls);
// Lightness 239 when it is 210 or more, else lightness + 30.
TColor LightenColor(TColor color);

} // namespace oxbrow
