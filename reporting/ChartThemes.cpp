/*
 * Restyles a desktop chart according to a named theme and converts colours to and from hue,
 * lightness and saturation to derive lighter shades. A theme is looked up by class name or stored
 * number in one table, and ApplyChartTheme uses its class name to find the matching function in a
 * second table. Most of these functions first run a more basic theme and then overwrite parts of
 * it, so the order of calls decides the final look. ApplyBarStyle is a separate step that sets
 * only the look of bar series, for one series or for the whole chart.
 */
#include "reporting/ChartThemes.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "reporting/DesktopChart.h"

namespace oxbrow {

namespace {

// The first number is the stored theme number, where -1 means the theme cannot be found by number.
// The last is the default palette, where -1 means the theme brings none. Class names must match
// those in ThemeEntries, or applying the theme does nothing. The third column is not unique, so it
// cannot serve as a key.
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

// Hue, lightness and saturation all use an integer scale up to 240, so a third of the colour
// circle is 80 and a sixth is 40.
constexpr int HlsMax = 240;
constexpr int RgbMax = 255;
// Works out as 160 and is given to greys, which have no hue. HlsToColor does not read the hue when
// the saturation is 0.
constexpr int UndefinedHue = HlsMax * 2 / 3;

// Gives one channel's level for a hue position: it rises from n1 to n2 up to 40, stays at n2 up to
// 120, falls back until 160 and is n1 for the rest. With n1 = 0, n2 = 240 and hue 20 the result is
// 120.
int HueToRgb(int n1, int n2, int hue) {
    // Callers shift a hue by at most 80 either way, so a single turn brings it back into range.
    if (hue < 0) {
        hue += HlsMax;
    }
    if (hue > HlsMax) {
        hue -= HlsMax;
    }
    if (hue < HlsMax / 6) {
        // Adding HlsMax / 12, half of the divisor 40, rounds the division to the nearest whole
        // number.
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

// The match is exact and case-sensitive, and an unknown name gives null. The pointer refers to the
// constant table and stays valid for the whole run.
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
        // The sign test is needed because several themes store -1, and a negative number would
        // otherwise match the first of them. Number 3 is left to the fallback below, which returns
        // the same entry.
        if (themeNumber >= 0 && theme.StoredNumber == themeNumber && themeNumber != 3) {
            return theme;
        }
    }
    // Negative and unknown numbers end here. The dereference relies on this class name staying in
    // the table.
    return *FindChartTheme("TExcel2007Theme");
}

// Settles which palette a theme uses. For TWallTheme, -1 gives its default 11 and 3 gives 3; for
// TChartTheme any number gives -1.
int ThemePaletteNumber(const TChartThemeInfo& theme, int paletteNumber) {
    if (theme.DefaultPalette < 0) {
        return -1; // keeps the chart's palette
    }
    return paletteNumber == -1 ? theme.DefaultPalette : paletteNumber;
}

// Integer conversion from a colour with red in the lowest byte. Pure red, 0x0000FF, has a maximum
// of 255 and a minimum of 0, which gives lightness 120, saturation 240 and hue 0.
THls ColorToHls(TColor color) {
    const uint32_t word = static_cast<uint32_t>(color);
    const int r = static_cast<int>(word & 0xFFu);
    const int g = static_cast<int>((word >> 8) & 0xFFu);
    const int b = static_cast<int>((word >> 16) & 0xFFu);
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    THls hls;
    // Adding RgbMax, half of the divisor, rounds to the nearest step instead of down.
    hls.Lightness = ((cMax + cMin) * HlsMax + RgbMax) / (2 * RgbMax);
    // Greys must leave here, since span would be 0 and the hue steps below divide by it.
    if (cMax == cMin) {
        hls.Hue = UndefinedHue;
        return hls;
    }
    const int span = cMax - cMin;
    // The divisor is the distance from black for dark colours and from white for light ones.
    // Neither can be 0 here, because greys have already returned.
    hls.Saturation = hls.Lightness <= HlsMax / 2
                         ? (span * HlsMax + (cMax + cMin) / 2) / (cMax + cMin)
                         : (span * HlsMax + (2 * RgbMax - cMax - cMin) / 2) / (2 * RgbMax - cMax - cMin);
    // Each delta tells how far a channel lies below the strongest one, on a scale from 0 to 40;
    // the strongest channel itself gets 0.
    const int rDelta = ((cMax - r) * (HlsMax / 6) + span / 2) / span;
    const int gDelta = ((cMax - g) * (HlsMax / 6) + span / 2) / span;
    const int bDelta = ((cMax - b) * (HlsMax / 6) + span / 2) / span;
    // The strongest channel picks the base hue, 0 for red, 80 for green and 160 for blue, and the
    // other two shift it by up to 40. On a tie red goes before green and green before blue.
    if (r == cMax) {
        hls.Hue = bDelta - gDelta;
    } else if (g == cMax) {
        hls.Hue = HlsMax / 3 + rDelta - bDelta;
    } else {
        hls.Hue = 2 * HlsMax / 3 + gDelta - rDelta;
    }
    // Reds that lean to blue come out negative: red 255, green 0, blue 128 gives 20 - 40 = -20,
    // which becomes 220.
    if (hls.Hue < 0) {
        hls.Hue += HlsMax;
    }
    if (hls.Hue > HlsMax) {
        hls.Hue -= HlsMax;
    }
    return hls;
}

// Reverse of ColorToHls; integer rounding on both ways means a colour can come back slightly
// changed.
TColor HlsToColor(const THls& hls) {
    int r = 0, g = 0, b = 0;
    if (hls.Saturation == 0) {
        r = g = b = hls.Lightness * RgbMax / HlsMax;
    } else {
        // magic2 is the highest channel level and magic1 the lowest, both on the 240 scale. For
        // lightness 120 and saturation 240 they are 240 and 0, and hue 0 then gives pure red
        // again.
        const int magic2 = hls.Lightness <= HlsMax / 2
                               ? (hls.Lightness * (HlsMax + hls.Saturation) + HlsMax / 2) / HlsMax
                               : hls.Lightness + hls.Saturation - (hls.Lightness * hls.Saturation + HlsMax / 2) / HlsMax;
        const int magic1 = 2 * hls.Lightness - magic2;
        // Red, green and blue read the same curve a third of the circle apart, and the results are
        // scaled from 240 to 255 with rounding.
        r = (HueToRgb(magic1, magic2, hls.Hue + HlsMax / 3) * RgbMax + HlsMax / 2) / HlsMax;
        g = (HueToRgb(magic1, magic2, hls.Hue) * RgbMax + HlsMax / 2) / HlsMax;
        b = (HueToRgb(magic1, magic2, hls.Hue - HlsMax / 3) * RgbMax + HlsMax / 2) / HlsMax;
    }
    // Keeps each channel within one byte, as a larger value would spill into the neighbouring
    // colour when shifted.
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return static_cast<TColor>(clamp(r) | (clamp(g) << 8) | (clamp(b) << 16));
}

// Raises the lightness by 30 of 240 and stops at 239, just short of full white. Pure red goes from
// lightness 120 to 150 and becomes FF4040.
TColor LightenColor(TColor color) {
    THls hls = ColorToHls(color);
    hls.Lightness = hls.Lightness >= 210 ? 239 : hls.Lightness + 30;
    return HlsToColor(hls);
}

} // namespace oxbrow

// ---- Applying a theme ----------------------------------------------------------------------

namespace oxbrow {

namespace {

TColor Rgb(std::string_view rrggbb) {
    return RgbHexToColor(rrggbb);
}

const TColor Grey = 0x808080;
const TColor Silver = 0xC0C0C0;
const TColor Olive = 0x008080; // RRGGBB 808000

// Neither Visible nor Transparent is touched here, so a theme that depends on them has to set them
// itself.
void ResetWall(TChartWall& wall, TColor color) {
    wall.Pen.Reset(ChartBlack, true);
    wall.Gradient.Reset();
    wall.Color = color;
    wall.Dark3D = true;
    wall.Size = 0;
}

void ResetLegend(TChartLegend& legend, TColor color) {
    legend.VerticalSpacing = 2;
    legend.Color = color;
    legend.Font.Set("Verdana", 8, ChartBlack, true);
    legend.Shadow.HorizSize = legend.Shadow.VertSize = 0;
    legend.DividingLinesVisible = false;
    legend.ColorWidth = 20;
    legend.SymbolWidth = 10;
    legend.RectangleShape = true;
    legend.Border.Reset(ChartBlack, true);
    legend.Gradient.Reset();
    legend.Transparent = false;
}

// Used for titles and footers alike. Visible is not changed, so a title hidden earlier stays
// hidden.
void ResetTitle(TChartTitle& title, TColor back, int size, TColor fontColor) {
    title.Font.Set("Verdana", size, fontColor, true);
    title.BackColor = back;
    title.Transparent = true;
    title.Gradient.Reset();
    title.Shadow.HorizSize = title.Shadow.VertSize = 0;
    title.Border.Reset(ChartBlack, false);
}

// Gives the axis a known state that later theme steps build on, for example when they pass the
// current grid pen width back in. Whether the axis itself is visible is not decided here.
void ResetAxis(TChartAxis& axis) {
    axis.AxisPen.Reset(ChartBlack, true);
    axis.TicksPen.Reset(ChartBlack, true);
    axis.MinorTicksPen.Reset(ChartBlack, false);
    axis.GridPen.Reset(ChartBlack, true);
    axis.MinorGridPen.Reset(ChartBlack, false);
    axis.MinorTickCount = 0;
    axis.LabelsFont.Set("Verdana", 8, ChartBlack, false);
    axis.TitleFont.Set("Verdana", 9, ChartBlack, false);
    axis.TickInnerLength = 0;
    axis.TickLength = 3;
    axis.LabelsSeparation = 10;
    axis.GridCentered = false;
}

void ResetSeries(TChartSeries& series) {
    if (series.IsBar()) {
        series.BarStyle = TBarStyle::Rectangle;
    }
    // The pen takes the series colour, with the flag set for radar series alone. Line series also
    // have a separate line pen, which is reset below.
    series.Pen.Reset(series.Color, series.Class == TSeriesClass::Radar);
    if (series.Class == TSeriesClass::Line) {
        series.LinePen.Reset(series.Color, true);
    }
    TSeriesMarks& marks = series.Marks;
    marks.Gradient.Reset();
    marks.Shadow.HorizSize = marks.Shadow.VertSize = 0;
    marks.Transparent = false;
    marks.Color = ChartWhite;
    marks.Border.Reset(ChartBlack, true);
    marks.Font.Set("Verdana", 8, ChartBlack, false);
    marks.RectangleShape = true;
    marks.SymbolVisible = false;
    marks.ArrowPen.Visible = false;
}

// Overwrites all five settings. A caller that wants to keep one passes the pen's current value
// back in, and leaving out smallDots switches it off.
void SetPen(TChartPen& pen, bool visible, TColor color, int width, TChartPenStyle style, bool smallDots = false) {
    pen.Visible = visible;
    pen.Color = color;
    pen.Width = width;
    pen.Style = style;
    pen.SmallDots = smallDots;
}

void ForAxes(std::initializer_list<TChartAxis*> axes, auto action) {
    for (TChartAxis* axis : axes) {
        action(*axis);
    }
}

// -1 asks for the theme's own palette, given as fallback; any other number is applied as it is.
void Palette(TDesktopChart& chart, int p, int fallback) {
    ApplyChartPalette(chart, p == -1 ? fallback : p);
}

// Common base of most themes: it resets walls, legend, titles, axes and series, so that little
// from an earlier theme shines through in those built on it.
void ApplyKivoDefault(TDesktopChart& chart, int p) {
    // Comes before the series reset below, which takes its pen colours from series.Color.
    Palette(chart, p, 5);
    chart.Color = Rgb("FEFEFE");
    chart.Border.Reset(ChartBlack, false);
    chart.BevelInner = chart.BevelOuter = false;
    chart.BevelWidth = 1;
    chart.BorderRound = 0;
    chart.Gradient.Reset();
    for (TChartWall* wall : {&chart.LeftWall, &chart.RightWall, &chart.BottomWall, &chart.BackWall}) {
        ResetWall(*wall, Rgb("FEFEFE"));
    }
    chart.RightWall.Visible = false;
    ResetLegend(chart.Legend, ChartWhite);
    ResetTitle(chart.Title, ChartWhite, 9, ChartBlack);
    ResetTitle(chart.SubTitle, ChartWhite, 8, ChartBlack);
    ResetTitle(chart.Foot, ChartWhite, 9, ChartBlack);
    ResetTitle(chart.SubFoot, ChartWhite, 8, ChartBlack);
    for (TChartAxis* axis : chart.Axes) {
        ResetAxis(*axis);
    }
    for (auto& series : chart.Series) {
        ResetSeries(*series);
    }
}

void ApplyWall(TDesktopChart& chart, int p) {
    ApplyKivoDefault(chart, p);
    // The base has just applied palette 5 for p = -1, so it is replaced here by 11. With an
    // explicit number both calls choose the same palette.
    Palette(chart, p, 11);
    chart.Color = ChartWhite;
    SetPen(chart.Border, true, Grey, 1, TChartPenStyle::Dot);
    chart.BevelInner = chart.BevelOuter = false;
    chart.BorderRound = 0;
    chart.Gradient.Visible = false;
    for (TChartWall* wall : {&chart.LeftWall, &chart.RightWall, &chart.BottomWall}) {
        SetPen(wall->Pen, true, Silver, 1, TChartPenStyle::Solid);
        wall->Gradient.Visible = false;
        wall->Color = ChartWhite;
        wall->Dark3D = true;
        wall->Size = 0;
    }
    TChartWall& back = chart.BackWall;
    SetPen(back.Pen, true, Grey, 1, TChartPenStyle::Solid);
    back.Transparent = false;
    back.Gradient.Visible = true;
    back.Gradient.Direction = TGradientDirection::BottomTop;
    back.Gradient.StartColor = ChartWhite;
    back.Gradient.MidColor = -1;
    back.Gradient.EndColor = Rgb("406183");
    back.Size = 0;
    back.Shadow.HorizSize = back.Shadow.VertSize = 0;
    TChartLegend& legend = chart.Legend;
    legend.VerticalSpacing = 8;
    legend.Color = ChartWhite;
    legend.Border.Visible = false;
    legend.Font.Set("Verdana", 8, ChartBlack, true);
    legend.ColorWidth = 20;
    legend.Transparent = true;
    ForAxes({&chart.LeftAxis, &chart.RightAxis}, [](TChartAxis& axis) {
        SetPen(axis.AxisPen, true, Silver, 1, TChartPenStyle::Solid);
        axis.TicksPen.Visible = true;
        axis.TicksPen.Width = 1;
        axis.MinorTicksPen.Visible = false;
        // The current width is passed back in so that SetPen changes only the other settings of
        // the grid pen.
        SetPen(axis.GridPen, true, Grey, axis.GridPen.Width, TChartPenStyle::Dot, true);
        SetPen(axis.MinorGridPen, true, Grey, axis.MinorGridPen.Width, TChartPenStyle::Dot);
        axis.MinorTickCount = 3;
        axis.LabelsFont.Set("Verdana", 8, ChartBlack, false);
        axis.TitleFont.Set("Verdana", 8, ChartBlack, false);
        axis.TickInnerLength = 0;
        axis.TickLength = 4;
        axis.GridCentered = false;
    });
    ForAxes({&chart.BottomAxis, &chart.TopAxis}, [](TChartAxis& axis) {
        SetPen(axis.AxisPen, true, Silver, 1, TChartPenStyle::Dash);
        axis.TicksPen.Visible = true;
        axis.TicksPen.Width = 1;
        axis.MinorTicksPen.Visible = false;
        SetPen(axis.GridPen, true, Grey, axis.GridPen.Width, TChartPenStyle::Solid);
        axis.MinorGridPen.Visible = false;
        axis.LabelsFont.Set("Verdana", 8, ChartBlack, false);
        axis.TitleFont.Set("Verdana", 8, ChartBlack, false);
        axis.LabelsAlternate = false;
        axis.LabelsSeparation = 0;
        axis.TickInnerLength = 0;
        axis.TickLength = 4;
        axis.GridCentered = true;
    });
    // Top and right axes are styled like their counterparts but hidden, so they match if they are
    // shown later.
    chart.TopAxis.Visible = chart.RightAxis.Visible = false;
    for (auto& series : chart.Series) {
        if (series->IsBar()) {
            series->BarStyle = TBarStyle::Rectangle;
        }
        series->Pen.Visible = false;
        series->Marks.Shadow.HorizSize = series->Marks.Shadow.VertSize = 2;
        series->Marks.Transparent = true;
        series->Marks.Font.Set("Verdana", 8, ChartBlack, false);
    }
}

// Same look as TWallTheme except that the marks are written in white instead of black.
void ApplyWall2(TDesktopChart& chart, int p) {
    ApplyWall(chart, p);
    for (auto& series : chart.Series) {
        series->Pen.Visible = false;
        series->Marks.Shadow.HorizSize = series->Marks.Shadow.VertSize = 2;
        series->Marks.Transparent = true;
        series->Marks.Font.Set("Verdana", 8, ChartWhite, false);
    }
}

void ApplyExcel2007(TDesktopChart& chart, int p) {
    const TColor line = Rgb("C2C2C2");
    const TColor text = Rgb("6F6F6F");
    ApplyKivoDefault(chart, p);
    Palette(chart, p, 5);
    // Visibility comes from the base theme and is passed through; only colour, width and style are
    // new.
    SetPen(chart.Border, chart.Border.Visible, line, 1, TChartPenStyle::Dot);
    chart.Legend.VerticalSpacing = 0;
    chart.Legend.Font.Set("Verdana", chart.Legend.Font.Size, text, true);
    chart.Legend.Transparent = true;
    chart.Legend.Border.Visible = false;
    ResetTitle(chart.Title, ChartWhite, 9, text);
    ResetTitle(chart.SubTitle, ChartWhite, 8, text);
    ResetTitle(chart.Foot, ChartWhite, 9, text);
    ResetTitle(chart.SubFoot, ChartWhite, 8, text);
    // Settings shared by all four axes. The two groups below call it first and then change what
    // differs.
    auto common = [&](TChartAxis& axis) {
        SetPen(axis.AxisPen, true, line, 1, TChartPenStyle::Solid);
        SetPen(axis.TicksPen, true, line, 1, axis.TicksPen.Style);
        axis.MinorTicksPen.Visible = false;
        axis.LabelsFont.Set("Verdana", 8, text, false);
        axis.TitleFont.Set("Verdana", 8, text, false);
    };
    ForAxes({&chart.LeftAxis, &chart.RightAxis}, [&](TChartAxis& axis) {
        common(axis);
        SetPen(axis.GridPen, true, line, axis.GridPen.Width, TChartPenStyle::Solid, false);
        SetPen(axis.MinorGridPen, true, line, axis.MinorGridPen.Width, TChartPenStyle::Solid);
        axis.MinorTickCount = 0;
    });
    ForAxes({&chart.BottomAxis, &chart.TopAxis}, [&](TChartAxis& axis) {
        common(axis);
        // Must follow common, which has just set this pen to solid.
        axis.AxisPen.Style = TChartPenStyle::Dash;
        SetPen(axis.GridPen, true, line, axis.GridPen.Width, TChartPenStyle::Solid, axis.GridPen.SmallDots);
        axis.MinorGridPen.Visible = false;
        axis.LabelsAlternate = false;
        axis.LabelsSeparation = 0;
        axis.TickInnerLength = 0;
        axis.TickLength = 4;
        axis.GridCentered = true;
    });
    chart.TopAxis.Visible = chart.RightAxis.Visible = false;
    chart.BottomWall.Pen.Color = chart.LeftWall.Pen.Color = chart.BackWall.Pen.Color = line;
    for (auto& series : chart.Series) {
        series->Marks.Transparent = true;
        series->Marks.Font.Set("Verdana", 8, ChartBlack, false);
        series->Marks.ArrowPen.Visible = false;
    }
}

// Builds on ApplyExcel2007 and turns its light look into a boxed one, with a framed legend, dotted
// grid lines, minor grid lines and framed marks.
void ApplyExcel2007Grid(TDesktopChart& chart, int p) {
    const TColor line = Rgb("C2C2C2");
    ApplyExcel2007(chart, p);
    TChartLegend& legend = chart.Legend;
    legend.Color = ChartWhite;
    SetPen(legend.Border, true, Rgb("6F6F6F"), 1, TChartPenStyle::Solid);
    legend.RectangleShape = true;
    legend.Transparent = false;
    for (TChartAxis* axis : chart.Axes) {
        SetPen(axis->AxisPen, true, ChartBlack, 2, TChartPenStyle::Solid);
        // Keeps whether the grid is shown and how wide it is, as left by the base theme, and
        // changes only colour and dots.
        SetPen(axis->GridPen, axis->GridPen.Visible, line, axis->GridPen.Width, TChartPenStyle::Dot, true);
        SetPen(axis->MinorGridPen, true, line, axis->MinorGridPen.Width, TChartPenStyle::Dot);
        axis->MinorTickCount = 3;
    }
    // Takes back the centred grid that ApplyExcel2007 sets for these two axes.
    chart.BottomAxis.GridCentered = chart.TopAxis.GridCentered = false;
    chart.TopAxis.Visible = chart.RightAxis.Visible = false;
    for (auto& series : chart.Series) {
        TSeriesMarks& marks = series->Marks;
        marks.Transparent = false;
        marks.ArrowColor = ChartBlack;
        marks.Color = ChartWhite;
        SetPen(marks.Border, true, ChartBlack, 1, marks.Border.Style);
        marks.RectangleShape = true;
    }
}

// Default look with olive frames around legend and marks. The vertical and horizontal variants
// start from it and change only the axes.
void ApplyWhite(TDesktopChart& chart, int p) {
    ApplyKivoDefault(chart, p);
    Palette(chart, p, 5);
    TChartLegend& legend = chart.Legend;
    legend.VerticalSpacing = 4;
    legend.Color = ChartWhite;
    legend.Transparent = false;
    SetPen(legend.Border, true, Olive, 1, TChartPenStyle::Solid);
    legend.ColorWidth = 10;
    legend.RectangleShape = true;
    chart.TopAxis.Visible = chart.RightAxis.Visible = false;
    for (auto& series : chart.Series) {
        TSeriesMarks& marks = series->Marks;
        marks.Transparent = false;
        marks.Color = ChartWhite;
        SetPen(marks.Border, true, Olive, 1, marks.Border.Style);
        marks.RectangleShape = true;
    }
}

// Leaves nothing of the axis but dashed grid lines. The axis itself is not hidden, so its labels
// are unaffected.
void GridOnly(TChartAxis& axis) {
    axis.AxisPen.Visible = axis.TicksPen.Visible = axis.MinorTicksPen.Visible = axis.MinorGridPen.Visible = false;
    SetPen(axis.GridPen, true, Rgb("6F6F6F"), axis.GridPen.Width, TChartPenStyle::Dash);
    axis.TickLength = 0;
}

// Like GridOnly but without the grid lines too; labels again keep their state.
void Nothing(TChartAxis& axis) {
    axis.AxisPen.Visible = axis.TicksPen.Visible = axis.MinorTicksPen.Visible = axis.MinorGridPen.Visible = false;
    axis.GridPen.Visible = false;
    axis.TickLength = 0;
}

// Grid lines of the bottom and top axes run vertically, so keeping only those leaves vertical
// lines. ApplyWhiteHoriz does the same with the axes swapped.
void ApplyWhiteVert(TDesktopChart& chart, int p) {
    ApplyWhite(chart, p);
    GridOnly(chart.BottomAxis);
    GridOnly(chart.TopAxis);
    Nothing(chart.LeftAxis);
    Nothing(chart.RightAxis);
}

void ApplyWhiteHoriz(TDesktopChart& chart, int p) {
    ApplyWhite(chart, p);
    GridOnly(chart.LeftAxis);
    GridOnly(chart.RightAxis);
    Nothing(chart.BottomAxis);
    Nothing(chart.TopAxis);
}

void SatisfactionTitles(TDesktopChart& chart, TColor back, TColor font) {
    ResetTitle(chart.Title, back, 9, font);
    ResetTitle(chart.SubTitle, back, 8, font);
    ResetTitle(chart.Foot, back, 9, font);
    ResetTitle(chart.SubFoot, back, 8, font);
}

// A theme of its own and also the base of the coloured satisfaction themes, which reach it through
// SatisfactionCommon.
void ApplyWhiteSatisfaction(TDesktopChart& chart, int p) {
    ApplyKivoDefault(chart, p);
    for (TChartAxis* axis : chart.Axes) {
        axis->AxisPen.Color = Rgb("505050");
        axis->MinorTicksPen.Visible = axis->MinorGridPen.Visible = false;
        axis->GridPen.Style = TChartPenStyle::Solid;
        axis->LabelsFont.Color = ChartBlack;
    }
    chart.BottomAxis.GridCentered = chart.TopAxis.GridCentered = true;
    chart.TopAxis.Visible = chart.RightAxis.Visible = false;
    SatisfactionTitles(chart, ChartWhite, ChartBlack);
    chart.Legend.Font.Color = ChartBlack;
    chart.Legend.Transparent = true;
    chart.Legend.Border.Visible = false;
}

// What sets one coloured satisfaction theme apart in SatisfactionCommon: gradient ends and
// direction, then title background and font. Colours are RRGGBB texts, and the views must point to
// text that outlives the call, as the literals used here do.
struct TSatisfactionLook {
    std::string_view From, To;
    TGradientDirection Direction;
    std::string_view TitleBack, TitleFont;
};

void SatisfactionCommon(TDesktopChart& chart, int p, const TSatisfactionLook& look) {
    ApplyWhiteSatisfaction(chart, p);
    chart.Gradient.Visible = true;
    chart.Gradient.MidColor = -1;
    chart.Gradient.StartColor = Rgb(look.From);
    chart.Gradient.EndColor = Rgb(look.To);
    chart.Gradient.Direction = look.Direction;
    // Titles were already set to black on white by the base call, so the theme's own colours have
    // to come after it.
    SatisfactionTitles(chart, Rgb(look.TitleBack), Rgb(look.TitleFont));
}

// Labels get one colour, and the axis line, grid and ticks share the other. Minor pens are not
// touched.
void AxesColours(TDesktopChart& chart, TColor labels, TColor lines) {
    for (TChartAxis* axis : chart.Axes) {
        axis->LabelsFont.Color = labels;
        axis->AxisPen.Color = axis->GridPen.Color = axis->TicksPen.Color = lines;
    }
}

// The right wall is left out, as ApplyKivoDefault has hidden it.
void WallBorders(TDesktopChart& chart, TColor color) {
    chart.BottomWall.Pen.Color = chart.LeftWall.Pen.Color = chart.BackWall.Pen.Color = color;
}

void LegendBox(TChartLegend& legend) {
    SetPen(legend.Border, true, Rgb("505050"), 1, legend.Border.Style);
    legend.Transparent = false;
}

void ApplyBlueSatisfaction(TDesktopChart& chart, int p) {
    const TColor line = Rgb("C2C2C2");
    SatisfactionCommon(chart, p, {"81B0E0", "406183", TGradientDirection::TopBottom, "C2C2C2", "FFFFFF"});
    LegendBox(chart.Legend);
    chart.Legend.TopMargin = chart.Legend.LeftMargin = 0;
    chart.Legend.SymbolWidth = 40;
    // Overrides the dark axis and label colours of the base, so it has to follow
    // SatisfactionCommon.
    AxesColours(chart, line, line);
    WallBorders(chart, line);
    chart.LeftWall.Transparent = chart.BottomWall.Transparent = false;
    for (auto& series : chart.Series) {
        series->Marks.Font.Color = line;
    }
}

void ApplyGreenSatisfaction(TDesktopChart& chart, int p) {
    const TColor line = Rgb("C2C2C2");
    SatisfactionCommon(chart, p, {"AEAE00", "808000", TGradientDirection::RightLeft, "FFFFFF", "000000"});
    // Needed because the base made the legend transparent and removed its border.
    LegendBox(chart.Legend);
    AxesColours(chart, line, line);
    WallBorders(chart, line);
    chart.LeftWall.Transparent = chart.BottomWall.Transparent = false;
    for (auto& series : chart.Series) {
        series->Marks.Font.Color = line;
    }
}

void ApplyEmeraldSatisfaction(TDesktopChart& chart, int p) {
    const TColor line = Rgb("C2C2C2");
    SatisfactionCommon(chart, p, {"006C6C", "00A6A6", TGradientDirection::RightLeft, "C2C2C2", "FFFFFF"});
    chart.Legend.Border.Visible = false;
    chart.Legend.Transparent = true;
    AxesColours(chart, line, line);
    chart.LeftWall.Transparent = chart.BottomWall.Transparent = false;
    WallBorders(chart, line);
    // Marks get an opaque white box with black text here, whereas the blue and green themes only
    // recolour the font.
    for (auto& series : chart.Series) {
        series->Marks.Font.Color = ChartBlack;
        series->Marks.Transparent = false;
        series->Marks.Color = ChartWhite;
    }
}

void ApplyRedSatisfaction(TDesktopChart& chart, int p) {
    const TColor line = Rgb("C2C2C2");
    SatisfactionCommon(chart, p, {"B30000", "EA0000", TGradientDirection::TopBottom, "C2C2C2", "FFFFFF"});
    chart.Legend.VerticalSpacing = 10;
    SetPen(chart.Legend.Border, true, line, chart.Legend.Border.Width, TChartPenStyle::Dot, true);
    chart.Legend.Transparent = true;
    chart.Legend.Color = ChartBlack;
    AxesColours(chart, line, line);
    // Transparent walls let the chart's own gradient show behind the series.
    chart.BackWall.Transparent = chart.LeftWall.Transparent = chart.BottomWall.Transparent = true;
    WallBorders(chart, line);
    for (auto& series : chart.Series) {
        series->Marks.Font.Color = ChartWhite;
        series->Marks.Transparent = true;
    }
}

void ApplyGraySatisfaction(TDesktopChart& chart, int p) {
    SatisfactionCommon(chart, p, {"EAEAEA", "C0C0C0", TGradientDirection::BottomTop, "C2C2C2", "FFFFFF"});
    LegendBox(chart.Legend);
    chart.Legend.Color = ChartWhite;
    chart.Legend.VerticalSpacing = 7;
    AxesColours(chart, ChartBlack, ChartWhite);
    // Same treatment as in the red theme: only the wall borders, white here, are left over the
    // background gradient.
    chart.BackWall.Transparent = chart.LeftWall.Transparent = chart.BottomWall.Transparent = true;
    WallBorders(chart, ChartWhite);
    for (auto& series : chart.Series) {
        series->Marks.Transparent = true;
        series->Marks.Font.Color = ChartWhite;
    }
}

// Declared ahead because ApplyBlackSatisfaction calls it before its definition.
void SatisfactionBarStyle(TDesktopChart& chart, TChartSeries* only);

void ApplyBlackSatisfaction(TDesktopChart& chart, int p) {
    SatisfactionCommon(chart, p, {"000000", "3A3A3A", TGradientDirection::BottomTop, "000000", "FFFFFF"});
    // Replaces palette 5, which the base applied for p = -1, with 16. It has to come before the
    // bar style at the end, which derives its gradient from the series colours.
    Palette(chart, p, 16);
    chart.Legend.Font.Color = ChartWhite;
    chart.Legend.Transparent = true;
    chart.Legend.VerticalSpacing = 7;
    chart.Legend.Border.Visible = false;
    for (TChartAxis* axis : chart.Axes) {
        axis->LabelsFont.Color = ChartWhite;
        axis->GridPen.Color = ChartWhite;
        axis->GridCentered = true;
    }
    chart.BackWall.Transparent = chart.LeftWall.Transparent = chart.BottomWall.Transparent = true;
    WallBorders(chart, ChartWhite);
    for (auto& series : chart.Series) {
        series->Marks.Font.Color = ChartWhite;
        series->Marks.Transparent = true;
    }
    // The only theme function that styles the bars itself; for the other satisfaction themes this
    // is done through ApplyBarStyle. Null means all bar series of the chart.
    SatisfactionBarStyle(chart, nullptr);
}

// Reduces the Excel look to the bare plot: titles, legend, walls and 3D go, the left axis keeps
// its line and labels, and the marks are switched on.
void ApplyDashBoardOffice(TDesktopChart& chart, int p) {
    ApplyExcel2007(chart, p);
    chart.Title.Visible = chart.SubTitle.Visible = chart.Foot.Visible = chart.SubFoot.Visible = false;
    chart.Legend.Visible = false;
    chart.LeftAxis.GridPen.Visible = chart.LeftAxis.MinorGridPen.Visible = false;
    chart.LeftAxis.AxisPen.Visible = true;
    chart.LeftAxis.TicksPen.Color = ChartWhite;
    ForAxes({&chart.RightAxis, &chart.BottomAxis, &chart.TopAxis}, [](TChartAxis& axis) {
        axis.GridPen.Visible = axis.AxisPen.Visible = axis.MinorGridPen.Visible = false;
        axis.LabelsVisible = false;
    });
    chart.TopAxis.Visible = chart.RightAxis.Visible = false;
    chart.BackWall.Visible = chart.BottomWall.Visible = chart.LeftWall.Visible = chart.RightWall.Visible = false;
    chart.View3D = false;
    for (auto& series : chart.Series) {
        series->Marks.Visible = true;
    }
}

// The chart library's own default look, then the old-school changes; the palette is kept.
void ApplyOldSchool(TDesktopChart& chart, int /*p*/) {
    // Unlike the other themes this one does not start from ApplyKivoDefault, so settings it does
    // not mention keep what the chart had before.
    chart.BevelInner = chart.BevelOuter = false;
    chart.BevelWidth = 1;
    chart.Border.Visible = false;
    chart.BorderRound = 0;
    chart.ShadowSize = 0;
    chart.Color = ChartSystemFace;
    chart.Gradient.Reset();
    TChartLegend& legend = chart.Legend;
    legend.Shadow = TChartShadow{3, 3, 0};
    legend.Font = TChartFont();
    legend.Transparent = false;
    legend.Border = TChartPen();
    legend.DividingLinesVisible = false;
    legend.Gradient.Visible = false;
    const std::pair<TChartWall*, TColor> walls[] = {{&chart.LeftWall, Rgb("FFFF80")},
                                                    {&chart.RightWall, Silver},
                                                    {&chart.BackWall, Silver},
                                                    {&chart.BottomWall, ChartWhite}};
    for (const auto& [wall, color] : walls) {
        wall->Color = color;
        SetPen(wall->Pen, true, ChartBlack, 1, TChartPenStyle::Solid);
        wall->Gradient.Visible = false;
        wall->Dark3D = true;
        wall->Size = 0;
    }
    // Set after the loop, which gives every wall a colour; the other walls keep their transparency
    // setting.
    chart.BackWall.Transparent = true;
    for (TChartAxis* axis : chart.Axes) {
        SetPen(axis->AxisPen, true, ChartBlack, 2, TChartPenStyle::Solid);
        SetPen(axis->GridPen, true, Grey, 1, TChartPenStyle::Dot, false);
        axis->GridCentered = false;
        axis->TicksPen.Color = Grey;
        axis->InnerTicksPen.Visible = axis->MinorTicksPen.Visible = true;
        axis->MinorGridPen.Visible = false;
        axis->MinorTickCount = 3;
        axis->MinorTickLength = 2;
        axis->TickLength = 4;
        axis->TickInnerLength = 0;
        axis->LabelsFont = TChartFont();
        // Only the font name is reset, so the size and colour of the axis title stay as they were.
        axis->TitleFont.Name = std::string(ChartDefaultFontName);
    }
    for (auto& series : chart.Series) {
        SetPen(series->Pen, true, ChartBlack, 1, TChartPenStyle::Solid);
        TSeriesMarks& marks = series->Marks;
        marks.Transparent = false;
        marks.Gradient.Visible = false;
        marks.Font = TChartFont();
        marks.ArrowPen.Color = ChartWhite;
        marks.CalloutLength = 10;
        marks.Color = ChartTooltipColor;
        SetPen(marks.Border, true, ChartBlack, 1, TChartPenStyle::Solid);
    }
    chart.Title.Font = TChartFont();
    // Must come after the font is replaced, which would discard the colour. The Set call below
    // passes it back in so that the title stays blue.
    chart.Title.Font.Color = Rgb("0000FF");
    // The old-school changes.
    chart.Title.Font.Set("Arial", 10, chart.Title.Font.Color, false);
    chart.Legend.Font.Set("Arial", 8, ChartBlack, false);
    chart.BottomAxis.MinorGridPen.Visible = false;
    for (auto& series : chart.Series) {
        // The mark's current colour is passed back in, so only the font name, size and last flag
        // change.
        series->Marks.Font.Set("Arial", 8, series->Marks.Font.Color, false);
        series->Marks.Shadow.HorizSize = series->Marks.Shadow.VertSize = 1;
    }
}

using TApply = void (*)(TDesktopChart&, int);

// Links a theme class name to the function that applies it. A null Apply means the theme changes
// nothing on the chart.
struct TThemeEntry {
    std::string_view ClassName;
    TApply Apply;
    bool SatisfactionBars; // the satisfaction themes' bar look, else the default one
};

// The first entry must stay the one without a function, since EntryOf returns it for unknown
// names. Each class name in Themes has its entry here.
const TThemeEntry ThemeEntries[] = {
    {"TChartTheme", nullptr, false},
    {"TKivoDefaultTheme", ApplyKivoDefault, false},
    {"ToldSchoolTheme", ApplyOldSchool, false},
    {"TWallTheme", ApplyWall, false},
    {"TWallTheme2", ApplyWall2, false},
    {"TExcel2007Theme", ApplyExcel2007, false},
    {"TExcel2007GridTheme", ApplyExcel2007Grid, false},
    {"TWhiteTheme", ApplyWhite, false},
    {"TWhiteVertTheme", ApplyWhiteVert, false},
    {"TWhiteHorizTheme", ApplyWhiteHoriz, false},
    {"TWhiteSatisfaction", ApplyWhiteSatisfaction, true},
    {"TBlueSatisfaction", ApplyBlueSatisfaction, true},
    {"TGreenSatisfaction", ApplyGreenSatisfaction, true},
    {"TEmeraldSatisfaction", ApplyEmeraldSatisfaction, true},
    {"TRedSatisfaction", ApplyRedSatisfaction, true},
    {"TGraySatisfaction", ApplyGraySatisfaction, true},
    {"TBlackSatisfaction", ApplyBlackSatisfaction, true},
    {"TDashBoardOfficeTheme", ApplyDashBoardOffice, false},
};

// An unknown class name is no error: it gets the first entry, so applying it leaves the styling
// alone.
const TThemeEntry& EntryOf(const TChartThemeInfo& theme) {
    for (const TThemeEntry& entry : ThemeEntries) {
        if (entry.ClassName == theme.ClassName) {
            return entry;
        }
    }
    return ThemeEntries[0];
}

template <class F>
void ForBarSeries(TDesktopChart& chart, TChartSeries* only, F action) {
    // A given series is the only one considered, and nothing happens if it is not a bar. Without
    // one, all bar series of the chart are visited.
    if (only != nullptr) {
        if (only->IsBar()) {
            action(*only);
        }
        return;
    }
    for (auto& series : chart.Series) {
        if (series->IsBar()) {
            action(*series);
        }
    }
}

void SatisfactionBarStyle(TDesktopChart& chart, TChartSeries* only) {
    ForBarSeries(chart, only, [](TChartSeries& series) {
        // When each point has its own colour, a gradient built from the single series colour would
        // not fit, so these bars stay flat.
        if (series.ColorEachPoint) {
            series.BarStyle = TBarStyle::Rectangle;
            series.Gradient.Visible = false;
            return;
        }
        series.BarStyle = TBarStyle::RectGradient;
        series.Gradient.Visible = true;
        series.Gradient.StartColor = LightenColor(series.Color);
        series.Gradient.MidColor = -1;
        // The gradient runs along the length of the bar: left to right for horizontal bars, bottom
        // to top for the others.
        series.Gradient.Direction =
            series.Class == TSeriesClass::HorizBar ? TGradientDirection::LeftRight : TGradientDirection::BottomTop;
    });
}

} // namespace

void ApplyChartTheme(const TChartThemeInfo& theme, TDesktopChart& chart, int paletteNumber) {
    const TThemeEntry& entry = EntryOf(theme);
    if (entry.Apply != nullptr) {
        // The number is passed on unresolved, and each theme function replaces -1 with its own
        // default.
        entry.Apply(chart, paletteNumber);
    }
    // Themes without a stored number leave ThemeNumber alone, so after TWhiteTheme the chart still
    // carries the number of the theme applied before it.
    if (theme.StoredNumber >= 0) {
        chart.ThemeNumber = theme.StoredNumber;
    }
}

// Sets the bar look of one series, or of all bars when series is null, without running the theme
// again. Useful when series change after the theme was applied.
void ApplyBarStyle(const TChartThemeInfo& theme, TDesktopChart& chart, TChartSeries* series) {
    const TThemeEntry& entry = EntryOf(theme);
    // These two themes have no bar look of their own, so existing bar styles are kept.
    if (entry.Apply == nullptr || entry.ClassName == "ToldSchoolTheme") {
        return;
    }
    if (entry.SatisfactionBars) {
        SatisfactionBarStyle(chart, series);
        return;
    }
    ForBarSeries(chart, series, [](TChartSeries& bar) {
        // Only bars that show a gradient are turned back into flat rectangles; a bar with another
        // style and no gradient keeps that style.
        if (bar.Gradient.Visible) {
            bar.BarStyle = TBarStyle::Rectangle;
            bar.Gradient.Visible = false;
        }
    });
}

} // namespace oxbrow
