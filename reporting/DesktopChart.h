#pragma once
// The desktop chart: what a chart shown in a window holds (series with their points and looks,
// four axes, legend, titles, walls, 3D view, colour list, palette and theme numbers), free of any
// drawing toolkit. The filling from a cross tab, the palettes and the themes work on it; the Qt
// view (DesktopChartQt.h) draws it. Its text form (SaveChartText / LoadChartText) is what a chart
// property stores.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reporting/ChartScript.h"

namespace oxbrow {

inline constexpr TColor ChartBlack = 0x000000;
inline constexpr TColor ChartWhite = 0xFFFFFF;
// The platform's button-face and tooltip-background colours.
inline constexpr TColor ChartSystemFace = 0xF0F0F0;
inline constexpr TColor ChartTooltipColor = 0xE1FFFF;
// The toolkit's own font of charts.
inline constexpr std::string_view ChartDefaultFontName = "Tahoma";
inline constexpr int ChartDefaultFontSize = 8;

enum class TChartPenStyle : uint8_t { Solid, Dash, Dot };
enum class TGradientDirection : uint8_t { TopBottom, BottomTop, LeftRight, RightLeft };

struct TChartPen {
    bool Visible = true;
    TColor Color = ChartBlack;
    int Width = 1;
    TChartPenStyle Style = TChartPenStyle::Solid;
    bool SmallDots = false;
    // Visible as given, width 1, the colour, solid, no small dots.
    void Reset(TColor color, bool visible);
    bool operator==(const TChartPen&) const = default;
};

struct TChartGradient {
    bool Visible = false;
    TColor StartColor = ChartWhite;
    TColor MidColor = -1; // -1: no middle colour
    TColor EndColor = 0x00FFFF; // RRGGBB FFFF00
    TGradientDirection Direction = TGradientDirection::TopBottom;
    int Balance = 50;
    void Reset();
    bool operator==(const TChartGradient&) const = default;
};

struct TChartFont {
    std::string Name{ChartDefaultFontName};
    int Size = ChartDefaultFontSize;
    TColor Color = ChartBlack;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    void Set(std::string_view name, int size, TColor color, bool bold);
    bool operator==(const TChartFont&) const = default;
};

struct TChartShadow {
    int HorizSize = 0;
    int VertSize = 0;
    int Transparency = 0;
    bool operator==(const TChartShadow&) const = default;
};

enum class TMarksStyle : uint8_t { Value, Label, LabelValue, Percent };

struct TSeriesMarks {
    bool Visible = false;
    TMarksStyle Style = TMarksStyle::Label;
    bool Centered = false;
    bool Transparent = false;
    bool BrushSolid = true;
    int CalloutLength = 8;
    int CalloutDistance = 0;
    TColor Color = ChartTooltipColor;
    TChartFont Font;
    TChartPen Border;
    TChartShadow Shadow;
    TChartGradient Gradient;
    bool RectangleShape = true;
    bool SymbolVisible = false;
    TChartPen ArrowPen{true, ChartWhite};
    TColor ArrowColor = ChartBlack; // the callout arrow's colour
    bool operator==(const TSeriesMarks&) const = default;
};

enum class TSeriesClass : uint8_t { Bar, HorizBar, Line, Pie, Donut, Point, Bubble, Radar };
enum class TMultiBar : uint8_t { None, Side, Stacked, SelfStack };
enum class TBarStyle : uint8_t { Rectangle, RectGradient };

struct TChartPoint {
    double X = 0;
    double Y = 0;
    double Radius = 0;  // bubbles
    std::string Label;
    TColor Color = -1;  // -1: automatic
    bool Null = false;  // not drawn
    bool operator==(const TChartPoint&) const = default;
};

class TDesktopChart;

class TChartSeries {
public:
    TChartSeries(TSeriesClass kind, std::string title, std::string identifier);

    TSeriesClass Class = TSeriesClass::Bar;
    std::string Title;
    std::string Identifier;
    TColor Color = 0;
    bool ColorAutomatic = true; // the colour was never set explicitly
    bool ColorEachPoint = false;
    bool BothAxes = false;      // both horizontal and both vertical axes
    bool Circled = false;
    bool ShowInLegend = true;
    TMultiBar MultiBar = TMultiBar::Side;
    TBarStyle BarStyle = TBarStyle::Rectangle;
    TChartGradient Gradient; // bar gradient
    int ExplodeBiggest = 0;
    int DonutPercent = 50;
    bool PointsVisible = true;
    bool CircleLabels = false;
    int Transparency = 0;
    bool BrushSolid = true;
    TChartPen Pen;
    TChartPen LinePen;
    TSeriesMarks Marks;
    std::string ValueFormat = "#,##0.###";
    std::string DecimalSeparator = ".";
    bool BubbleMarkHandler = false; // marks written by BubbleGetMarkText
    std::vector<TChartPoint> Points;

    bool IsBar() const { return Class == TSeriesClass::Bar || Class == TSeriesClass::HorizBar; }
    bool IsCircled() const { return Class == TSeriesClass::Pie || Class == TSeriesClass::Donut || Class == TSeriesClass::Radar; }
    bool IsXY() const { return Class == TSeriesClass::Point || Class == TSeriesClass::Bubble; }
    // Sets an explicit colour.
    void SetColor(TColor color);
    // The colour point index is drawn with.
    TColor PointColor(const TDesktopChart& chart, int index) const;
    int AddPoint(const TChartPoint& point);
    void Clear() { Points.clear(); }
    double MinX() const;
    double MaxX() const;
};

// "TBarSeries", ... by class; the class of a name (false for another name).
std::string_view SeriesClassName(TSeriesClass kind);
bool SeriesClassOfName(std::string_view name, TSeriesClass& kind);

enum class TAxisLabelStyle : uint8_t { Auto, None, Value, Mark, Text };

struct TChartAxis {
    bool Visible = true;
    TChartPen AxisPen{true, ChartBlack, 2};
    TChartPen TicksPen{true, 0x808080};
    TChartPen InnerTicksPen{true, 0x808080};
    TChartPen MinorTicksPen{true, 0x808080};
    TChartPen GridPen{true, 0x808080, 1, TChartPenStyle::Dot};
    TChartPen MinorGridPen{false, 0x808080, 1, TChartPenStyle::Dot};
    int MinorTickCount = 3;
    int MinorTickLength = 2;
    int TickLength = 4;
    int TickInnerLength = 0;
    TChartFont LabelsFont;
    TChartFont TitleFont;
    std::string Title;
    bool LabelsVisible = true;
    TAxisLabelStyle LabelStyle = TAxisLabelStyle::Auto;
    int LabelsSeparation = 10;
    bool LabelsAlternate = false;
    int LabelSize = 0;
    bool CropLabels = false;
    bool Inverted = false;
    bool GridCentered = false;
    bool AutomaticMinimum = true;
    bool AutomaticMaximum = true;
    double Minimum = 0;
    double Maximum = 0;
    double Increment = 0;
    bool Automatic() const { return AutomaticMinimum && AutomaticMaximum; }
    void SetMinMax(double minimum, double maximum);
    bool operator==(const TChartAxis&) const = default;
};

struct TChartWall {
    bool Visible = true;
    TChartPen Pen;
    TChartGradient Gradient;
    TColor Color = ChartWhite;
    bool Dark3D = true;
    int Size = 0;
    bool Transparent = false;
    TChartShadow Shadow;
    bool operator==(const TChartWall&) const = default;
};

enum class TLegendStyle : uint8_t { Auto, Series, Values, LastValues };
enum class TLegendTextStyle : uint8_t { Plain, LeftValue, RightValue, LeftPercent, RightPercent };
enum class TLegendAlignment : uint8_t { Left, Right, Top, Bottom };

struct TChartLegend {
    bool Visible = true;
    TLegendStyle Style = TLegendStyle::Auto;
    TLegendTextStyle TextStyle = TLegendTextStyle::LeftValue;
    TLegendAlignment Alignment = TLegendAlignment::Right;
    int VerticalSpacing = 0;
    TColor Color = ChartWhite;
    TChartFont Font;
    TChartShadow Shadow{3, 3, 0};
    bool DividingLinesVisible = false;
    int ColorWidth = 23;
    int SymbolWidth = 20;
    bool RectangleShape = true;
    TChartPen Border;
    TChartGradient Gradient;
    bool Transparent = false;
    int TopMargin = 0;
    int LeftMargin = 0;
    bool operator==(const TChartLegend&) const = default;
};

struct TChartTitle {
    bool Visible = true;
    std::vector<std::string> Lines;
    TChartFont Font;
    TColor BackColor = ChartWhite;
    bool Transparent = true;
    TChartGradient Gradient;
    TChartShadow Shadow;
    TChartPen Border{false};
    bool operator==(const TChartTitle&) const = default;
};

class TDesktopChart {
public:
    TDesktopChart();
    ~TDesktopChart();
    TDesktopChart(const TDesktopChart&) = delete;
    TDesktopChart& operator=(const TDesktopChart&) = delete;

    // Every setting and series of the other chart (palette and theme numbers included).
    void Assign(const TDesktopChart& source);
    // Back to the settings of a new chart, without series.
    void Reset();

    // ---- Series (owned, in drawing order) ----
    std::vector<std::unique_ptr<TChartSeries>> Series;
    // A new series appended; automatic colour from the chart's colours.
    TChartSeries& AddSeries(TSeriesClass kind, std::string title, std::string identifier);
    void FreeAllSeries() { Series.clear(); }
    void RemoveSeries(size_t index);
    void ExchangeSeries(size_t a, size_t b);
    // The colour the chart gives its series or point number index: from the colour list, else the
    // default colour sequence.
    TColor DefaultColor(int index) const;
    // Gives every automatic-colour series its colour by series position.
    void RecolorAutomaticSeries();

    // ---- Look ----
    TChartTitle Title, SubTitle, Foot, SubFoot;
    TChartLegend Legend;
    TChartAxis LeftAxis, RightAxis, BottomAxis, TopAxis;
    TChartWall LeftWall, RightWall, BottomWall, BackWall;
    bool View3D = true;
    bool Orthogonal = true;
    TColor Color = ChartSystemFace;
    TChartPen Border{false};
    TChartGradient Gradient;
    bool BevelInner = false;
    bool BevelOuter = false;
    int BevelWidth = 1;
    int BorderRound = 0;
    int ShadowSize = 0;
    int Width = 400;
    int Height = 250;
    bool AlignClient = false;
    bool AllowZoom = true;
    bool Panning = true;
    // Event handlers in force (set by the filling code).
    bool AdjustAxisIncrementHandler = false;
    bool CropAxisLabelHandler = false;
    bool BubbleLegendHandler = false;

    // ---- Palette and theme ----
    TColorArray Colors;             // empty: the default colour sequence
    int32_t ColorPaletteIndex = -1; // -1: no palette ever applied
    int32_t ThemeNumber = -1;       // the theme last applied (not in the text form)

    TChartAxis* Axes[4] = {&LeftAxis, &BottomAxis, &RightAxis, &TopAxis};
};

// The colours series take when a chart has no colour list.
const TColorArray& DefaultChartColors();

// Gives the chart the colours of palette index (0..35 fixed, 98 and 99 the run-time lists, any
// other number none), recolours its automatic-colour series and stores the index.
void ApplyChartPalette(TDesktopChart& chart, int index);

// The chart in text form with its series and points, and back (the chart is reset first; a
// stored ColorPaletteIndex of 0 or more is applied). EReadError for a text that is not a chart.
std::string SaveChartText(const TDesktopChart& chart);
void LoadChartText(TDesktopChart& chart, std::string_view text);

} // namespace oxbrow
