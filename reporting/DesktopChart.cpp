/*
 * Keeps a chart model of titles, axes, walls, a legend and series with their points, and turns it
 * into line-based text and back. A series takes its colour from the chart's Colors list, or from a
 * shared default list when that is empty, as long as its ColorAutomatic flag is set. Saving and
 * loading run the same Visit templates, once with a visitor that appends lines and once with one
 * that looks names up in a map, so both directions agree on the setting names. Loading parses into
 * temporary maps, builds a second chart from them and hands it over through Assign at the end.
 */
#include "reporting/DesktopChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <type_traits>

#include "Commun/Exception.h"

namespace oxbrow {

void TChartPen::Reset(TColor color, bool visible) {
    Visible = visible;
    Width = 1;
    Color = color;
    Style = TChartPenStyle::Solid;
    SmallDots = false;
}

void TChartGradient::Reset() {
    Visible = false;
    StartColor = ChartWhite;
    Direction = TGradientDirection::TopBottom;
    EndColor = RgbHexToColor("FFFF00");
    MidColor = -1;
    Balance = 50;
}

// Italic, Underline and StrikeOut are left as they were, so a font reused through this call keeps
// them.
void TChartFont::Set(std::string_view name, int size, TColor color, bool bold) {
    Name = std::string(name);
    Size = size;
    Color = color;
    Bold = bold;
}

TChartSeries::TChartSeries(TSeriesClass kind, std::string title, std::string identifier)
    : Class(kind), Title(std::move(title)), Identifier(std::move(identifier)) {
    // Line series start with a visible line pen and the other classes with a hidden one;
    // LoadChartText may still override this from the saved LinePen settings.
    LinePen.Visible = kind == TSeriesClass::Line;
}

// Clearing ColorAutomatic pins the colour: RecolorAutomaticSeries, and with it ApplyChartPalette,
// then skips this series.
void TChartSeries::SetColor(TColor color) {
    Color = color;
    ColorAutomatic = false;
}

// Resolves a colour in three steps: the point's own colour unless it is -1, then the chart's
// colour for that point index if ColorEachPoint is set, then the series colour. An index outside
// Points skips the first step and does not fail.
TColor TChartSeries::PointColor(const TDesktopChart& chart, int index) const {
    if (index >= 0 && static_cast<size_t>(index) < Points.size() && Points[static_cast<size_t>(index)].Color != -1) {
        return Points[static_cast<size_t>(index)].Color;
    }
    return ColorEachPoint ? chart.DefaultColor(index) : Color;
}

// Returns the position of the new point, which is the index PointColor expects; the first point
// gives 0.
int TChartSeries::AddPoint(const TChartPoint& point) {
    Points.push_back(point);
    return static_cast<int>(Points.size()) - 1;
}

// Gives 0 for a series without points. Points marked Null are counted like the others.
double TChartSeries::MinX() const {
    double result = 0;
    for (size_t i = 0; i < Points.size(); ++i) {
        // The first point seeds the result, so the initial 0 never takes part in the comparison: X
        // values 5, 3, 8 give 3, not 0.
        result = i == 0 ? Points[i].X : std::min(result, Points[i].X);
    }
    return result;
}

double TChartSeries::MaxX() const {
    double result = 0;
    for (size_t i = 0; i < Points.size(); ++i) {
        // Seeding from the first point matters for negative values: -4 and -2 give -2, where
        // starting from 0 would give 0.
        result = i == 0 ? Points[i].X : std::max(result, Points[i].X);
    }
    return result;
}

namespace {

// The position of a name must equal the numeric value of its TSeriesClass member, because both
// lookups below convert between index and enum by a plain cast. The names also appear in the
// "Series=" lines of saved texts, so renaming one stops existing texts from loading.
constexpr std::string_view SeriesClassNames[] = {"TBarSeries",   "THorizBarSeries", "TLineSeries",  "TPieSeries",
                                                 "TDonutSeries", "TPointSeries",    "TBubbleSeries", "TRadarSeries"};

} // namespace

std::string_view SeriesClassName(TSeriesClass kind) {
    return SeriesClassNames[static_cast<size_t>(kind)];
}

// The match is exact and case-sensitive. On failure kind is not written, so callers may read it
// only after a true result.
bool SeriesClassOfName(std::string_view name, TSeriesClass& kind) {
    for (size_t i = 0; i < std::size(SeriesClassNames); ++i) {
        if (SeriesClassNames[i] == name) {
            kind = static_cast<TSeriesClass>(i);
            return true;
        }
    }
    return false;
}

// Fixes both ends of the axis at once by switching off their automatic flags. The values are
// stored as given, without checking that minimum is below maximum.
void TChartAxis::SetMinMax(double minimum, double maximum) {
    Minimum = minimum;
    Maximum = maximum;
    AutomaticMinimum = false;
    AutomaticMaximum = false;
}

// The palette is fetched on the first call and kept for the life of the program, so the returned
// reference stays valid and DefaultColor can use it without copying.
const TColorArray& DefaultChartColors() {
    static const TColorArray colors = GetPaletteColors(0);
    return colors;
}

TDesktopChart::TDesktopChart() {
    Reset();
}

TDesktopChart::~TDesktopChart() = default;

// Brings every setting back to its starting value and destroys the series, so references obtained
// from AddSeries end here. The constructor relies on it for the initial state.
void TDesktopChart::Reset() {
    Series.clear();
    // Each title is replaced by a fresh one before its differing settings are applied; the other
    // way round the assignment would wipe them.
    Title = TChartTitle();
    Title.Font.Color = RgbHexToColor("0000FF");
    SubTitle = TChartTitle();
    SubTitle.Visible = false;
    Foot = TChartTitle();
    Foot.Font.Color = RgbHexToColor("FF0000");
    SubFoot = TChartTitle();
    SubFoot.Visible = false;
    Legend = TChartLegend();
    LeftAxis = BottomAxis = RightAxis = TopAxis = TChartAxis();
    LeftWall = RightWall = BottomWall = BackWall = TChartWall();
    LeftWall.Color = RgbHexToColor("FFFF80");
    RightWall.Color = BackWall.Color = RgbHexToColor("C0C0C0");
    BackWall.Transparent = true;
    View3D = true;
    Orthogonal = true;
    Color = ChartSystemFace;
    Border = TChartPen{false};
    Gradient = TChartGradient();
    BevelInner = BevelOuter = false;
    BevelWidth = 1;
    BorderRound = 0;
    ShadowSize = 0;
    Width = 400;
    Height = 250;
    AlignClient = false;
    AllowZoom = true;
    Panning = true;
    AdjustAxisIncrementHandler = CropAxisLabelHandler = BubbleLegendHandler = false;
    Colors.clear();
    ColorPaletteIndex = -1;
    ThemeNumber = -1;
}

// Makes a deep copy: each series is duplicated into a new object, so the two charts share nothing
// that a later edit could change in both. The settings are copied one by one, so a new chart
// setting has to be added here as well as in Reset, or it is lost when LoadChartText hands over
// its result.
void TDesktopChart::Assign(const TDesktopChart& source) {
    // Without this test, assigning a chart to itself would clear the very series it is about to
    // copy.
    if (&source == this) {
        return;
    }
    Series.clear();
    for (const auto& series : source.Series) {
        Series.push_back(std::make_unique<TChartSeries>(*series));
    }
    Title = source.Title;
    SubTitle = source.SubTitle;
    Foot = source.Foot;
    SubFoot = source.SubFoot;
    Legend = source.Legend;
    LeftAxis = source.LeftAxis;
    BottomAxis = source.BottomAxis;
    RightAxis = source.RightAxis;
    TopAxis = source.TopAxis;
    LeftWall = source.LeftWall;
    RightWall = source.RightWall;
    BottomWall = source.BottomWall;
    BackWall = source.BackWall;
    View3D = source.View3D;
    Orthogonal = source.Orthogonal;
    Color = source.Color;
    Border = source.Border;
    Gradient = source.Gradient;
    BevelInner = source.BevelInner;
    BevelOuter = source.BevelOuter;
    BevelWidth = source.BevelWidth;
    BorderRound = source.BorderRound;
    ShadowSize = source.ShadowSize;
    Width = source.Width;
    Height = source.Height;
    AlignClient = source.AlignClient;
    AllowZoom = source.AllowZoom;
    Panning = source.Panning;
    AdjustAxisIncrementHandler = source.AdjustAxisIncrementHandler;
    CropAxisLabelHandler = source.CropAxisLabelHandler;
    BubbleLegendHandler = source.BubbleLegendHandler;
    Colors = source.Colors;
    ColorPaletteIndex = source.ColorPaletteIndex;
    ThemeNumber = source.ThemeNumber;
}

// Colours repeat when the list runs out: with 5 colours, index 7 gives colour 2. A negative index
// counts as 0, and an empty Colors list falls back to the shared default, which must hold at least
// one colour for the modulo to work.
TColor TDesktopChart::DefaultColor(int index) const {
    const TColorArray& colors = Colors.empty() ? DefaultChartColors() : Colors;
    if (index < 0) {
        index = 0;
    }
    return colors[static_cast<size_t>(index) % colors.size()];
}

// The returned reference stays valid while other series are added or exchanged, since the list
// holds pointers to separately allocated objects. It ends when this series is removed or when the
// chart is reset or assigned to.
TChartSeries& TDesktopChart::AddSeries(TSeriesClass kind, std::string title, std::string identifier) {
    auto series = std::make_unique<TChartSeries>(kind, std::move(title), std::move(identifier));
    // The size before insertion is the index the new series will get, so the first one takes
    // colour 0. Color is set directly because SetColor would clear ColorAutomatic and shut the
    // series out of later palette changes.
    series->Color = DefaultColor(static_cast<int>(Series.size()));
    Series.push_back(std::move(series));
    return *Series.back();
}

// An index past the end is ignored. The series behind the removed one move down but keep their
// colours until RecolorAutomaticSeries runs.
void TDesktopChart::RemoveSeries(size_t index) {
    if (index < Series.size()) {
        Series.erase(Series.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

// Only the pointers change places, so each series keeps its colour and references to it stay
// valid. Nothing happens if either index is out of range.
void TDesktopChart::ExchangeSeries(size_t a, size_t b) {
    if (a < Series.size() && b < Series.size()) {
        std::swap(Series[a], Series[b]);
    }
}

// Colours follow the present position in the list, so after a removal or an exchange this call can
// give a series a different colour from before.
void TDesktopChart::RecolorAutomaticSeries() {
    for (size_t i = 0; i < Series.size(); ++i) {
        if (Series[i]->ColorAutomatic) {
            Series[i]->Color = DefaultColor(static_cast<int>(i));
        }
    }
}

void ApplyChartPalette(TDesktopChart& chart, int index) {
    // The new list has to be in place before recolouring, which reads it through DefaultColor.
    chart.Colors = ChartPaletteColors(index);
    chart.RecolorAutomaticSeries();
    chart.ColorPaletteIndex = index;
}

// ---- Text form ------------------------------------------------------------------------------
// One setting per line, "Name=Value": the chart's settings after a first line "Chart", then each
// series opened by "Series=<class name>" followed by its settings and one "Point=" line per point.
// Texts are written in double quotes with \\, \" and \n escaped; numbers with "." as decimal mark.

namespace {

// Line breaks must be escaped because LoadChartText cuts the text at each newline before any value
// is unquoted; a raw one would split the value in two.
std::string Quote(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (c == '\n') {
            result += "\\n";
        } else if (c == '\r') {
            result += "\\r";
        } else {
            result += c;
        }
    }
    return result + "\"";
}

// The text of a quoted value starting at pos; pos moves past it.
std::string Unquote(std::string_view text, size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') {
        throw EReadError("Invalid chart text: a text value expected");
    }
    std::string result;
    // Starts behind the opening quote. On the closing quote pos is left just after it, which lets
    // the caller go on with a further quoted value in the same text.
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return result;
        }
        // An escaped character other than n or r stands for itself, which covers the quote and the
        // backslash. A backslash at the very end has nothing to escape and is kept, but the text
        // then runs out without a closing quote and the call throws.
        if (c == '\\' && pos + 1 < text.size()) {
            const char next = text[++pos];
            result += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            result += c;
        }
    }
    throw EReadError("Invalid chart text: unterminated text value");
}

// Without a format argument std::to_chars writes the shortest text that reads back as the same
// double, such as 0.1, and ignores the locale. The longest such text fits well inside the buffer.
std::string Number(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double ParseNumber(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The second test demands that the whole text was used, so "1.5x" fails instead of reading as
    // 1.5. Blanks in front and empty texts fail as well.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        throw EReadError("Invalid chart text: '" + std::string(text) + "' is not a number");
    }
    return value;
}

// Reads a whole number held as a number text; the value, toward zero, must fit the integer type.
template <class I>
I ParseInteger(std::string_view text) {
    const double value = std::trunc(ParseNumber(text));
    constexpr double lowest = static_cast<double>(std::numeric_limits<I>::min());
    // max() + 1 is a power of two, so it is exact as a double even where max() is not.
    constexpr double beyond = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
    // Written as a negated condition so that NaN, which ParseNumber accepts and which fails both
    // comparisons, ends in the exception. Casting a value outside the range would be undefined
    // behaviour. For a 32-bit signed type 2147483647.9 is cut to 2147483647 and passes, while
    // 2147483648 is refused.
    if (!(value >= lowest && value < beyond)) {
        throw EReadError("Invalid chart text: '" + std::string(text) + "' is out of range");
    }
    return static_cast<I>(value);
}

// Writes "name=value" lines.
struct TWriteVisitor {
    // A reference to the caller's string, which must outlive the visitor.
    std::string& out;
    void Line(std::string_view name, const std::string& value) {
        out.append(name).append("=").append(value).append("\n");
    }
    // bool also satisfies the integral template below, but a non-template overload wins on an
    // equal match, so flags come here.
    void operator()(std::string_view name, const bool& value) { Line(name, value ? "1" : "0"); }
    void operator()(std::string_view name, const std::string& value) { Line(name, Quote(value)); }
    void operator()(std::string_view name, const double& value) { Line(name, Number(value)); }
    void operator()(std::string_view name, const std::vector<std::string>& lines) {
        std::string value;
        for (const auto& line : lines) {
            // Checking value for emptiness is enough to place the blanks, since even an empty line
            // is quoted to two characters. The lines A and B give "A" "B", and no lines at all
            // give an empty value.
            value += (value.empty() ? "" : " ") + Quote(line);
        }
        Line(name, value);
    }
    // Enums are written by their numeric value, so renumbering members changes the meaning of
    // saved texts.
    template <class T>
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    void operator()(std::string_view name, const T& value) {
        Line(name, std::to_string(static_cast<int64_t>(value)));
    }
};

// Reads the values of a map of "name" -> value text; names not in the map keep their value.
struct TReadVisitor {
    // The transparent comparator std::less<> lets Find search with a string_view without building
    // a string.
    const std::map<std::string, std::string, std::less<>>& values;
    // Returns null when the name was not in the text; each overload then leaves its target alone,
    // so the default set on construction survives.
    const std::string* Find(std::string_view name) const {
        const auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
    void operator()(std::string_view name, bool& value) {
        if (const auto* text = Find(name)) {
            value = *text != "0";
        }
    }
    void operator()(std::string_view name, std::string& value) {
        if (const auto* text = Find(name)) {
            size_t pos = 0;
            value = Unquote(*text, pos);
        }
    }
    void operator()(std::string_view name, double& value) {
        if (const auto* text = Find(name)) {
            value = ParseNumber(*text);
        }
    }
    void operator()(std::string_view name, std::vector<std::string>& lines) {
        if (const auto* text = Find(name)) {
            // Cleared only when the name is present, so a saved empty list replaces default lines
            // while a missing setting keeps them.
            lines.clear();
            size_t pos = 0;
            while (pos < text->size()) {
                lines.push_back(Unquote(*text, pos));
                // Skips the blanks between two quoted lines, since Unquote insists on a quote at
                // its starting position.
                while (pos < text->size() && (*text)[pos] == ' ') {
                    ++pos;
                }
            }
        }
    }
    template <class T>
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    void operator()(std::string_view name, T& value) {
        if (const auto* text = Find(name)) {
            // An enum is parsed in its underlying type, because numeric_limits gives no usable
            // range for the enum itself.
            if constexpr (std::is_enum_v<T>) {
                value = static_cast<T>(ParseInteger<std::underlying_type_t<T>>(*text));
            } else {
                value = ParseInteger<T>(*text);
            }
        }
    }
};

// The Visit templates take the object type as a parameter so that one body accepts a const object
// for writing and a changeable one for reading. Renaming a setting here makes the reader pass over
// the old name in existing texts without an error, leaving the default.
template <class V, class P>
void VisitPen(V& v, const std::string& n, P& pen) {
    v(n + ".Visible", pen.Visible);
    v(n + ".Color", pen.Color);
    v(n + ".Width", pen.Width);
    v(n + ".Style", pen.Style);
    v(n + ".SmallDots", pen.SmallDots);
}

template <class V, class G>
void VisitGradient(V& v, const std::string& n, G& g) {
    v(n + ".Visible", g.Visible);
    v(n + ".StartColor", g.StartColor);
    v(n + ".MidColor", g.MidColor);
    v(n + ".EndColor", g.EndColor);
    v(n + ".Direction", g.Direction);
    v(n + ".Balance", g.Balance);
}

template <class V, class F>
void VisitFont(V& v, const std::string& n, F& f) {
    v(n + ".Name", f.Name);
    v(n + ".Size", f.Size);
    v(n + ".Color", f.Color);
    v(n + ".Bold", f.Bold);
    v(n + ".Italic", f.Italic);
    v(n + ".Underline", f.Underline);
    v(n + ".StrikeOut", f.StrikeOut);
}

template <class V, class S>
void VisitShadow(V& v, const std::string& n, S& s) {
    v(n + ".HorizSize", s.HorizSize);
    v(n + ".VertSize", s.VertSize);
    v(n + ".Transparency", s.Transparency);
}

// Nested parts extend the prefix, so the font size of the foot is saved as Foot.Font.Size.
template <class V, class T>
void VisitTitle(V& v, const std::string& n, T& t) {
    v(n + ".Visible", t.Visible);
    v(n + ".Lines", t.Lines);
    VisitFont(v, n + ".Font", t.Font);
    v(n + ".BackColor", t.BackColor);
    v(n + ".Transparent", t.Transparent);
    VisitGradient(v, n + ".Gradient", t.Gradient);
    VisitShadow(v, n + ".Shadow", t.Shadow);
    VisitPen(v, n + ".Border", t.Border);
}

// Minimum and Maximum are saved even while the automatic flags are set, so the stored limits and
// the flags come back independently of each other.
template <class V, class A>
void VisitAxis(V& v, const std::string& n, A& a) {
    v(n + ".Visible", a.Visible);
    VisitPen(v, n + ".AxisPen", a.AxisPen);
    VisitPen(v, n + ".TicksPen", a.TicksPen);
    VisitPen(v, n + ".InnerTicksPen", a.InnerTicksPen);
    VisitPen(v, n + ".MinorTicksPen", a.MinorTicksPen);
    VisitPen(v, n + ".GridPen", a.GridPen);
    VisitPen(v, n + ".MinorGridPen", a.MinorGridPen);
    v(n + ".MinorTickCount", a.MinorTickCount);
    v(n + ".MinorTickLength", a.MinorTickLength);
    v(n + ".TickLength", a.TickLength);
    v(n + ".TickInnerLength", a.TickInnerLength);
    VisitFont(v, n + ".LabelsFont", a.LabelsFont);
    VisitFont(v, n + ".TitleFont", a.TitleFont);
    v(n + ".Title", a.Title);
    v(n + ".LabelsVisible", a.LabelsVisible);
    v(n + ".LabelStyle", a.LabelStyle);
    v(n + ".LabelsSeparation", a.LabelsSeparation);
    v(n + ".LabelsAlternate", a.LabelsAlternate);
    v(n + ".LabelSize", a.LabelSize);
    v(n + ".CropLabels", a.CropLabels);
    v(n + ".Inverted", a.Inverted);
    v(n + ".GridCentered", a.GridCentered);
    v(n + ".AutomaticMinimum", a.AutomaticMinimum);
    v(n + ".AutomaticMaximum", a.AutomaticMaximum);
    v(n + ".Minimum", a.Minimum);
    v(n + ".Maximum", a.Maximum);
    v(n + ".Increment", a.Increment);
}

template <class V, class W>
void VisitWall(V& v, const std::string& n, W& w) {
    v(n + ".Visible", w.Visible);
    VisitPen(v, n + ".Pen", w.Pen);
    VisitGradient(v, n + ".Gradient", w.Gradient);
    v(n + ".Color", w.Color);
    v(n + ".Dark3D", w.Dark3D);
    v(n + ".Size", w.Size);
    v(n + ".Transparent", w.Transparent);
    VisitShadow(v, n + ".Shadow", w.Shadow);
}

template <class V, class L>
void VisitLegend(V& v, const std::string& n, L& l) {
    v(n + ".Visible", l.Visible);
    v(n + ".Style", l.Style);
    v(n + ".TextStyle", l.TextStyle);
    v(n + ".Alignment", l.Alignment);
    v(n + ".VerticalSpacing", l.VerticalSpacing);
    v(n + ".Color", l.Color);
    VisitFont(v, n + ".Font", l.Font);
    VisitShadow(v, n + ".Shadow", l.Shadow);
    v(n + ".DividingLinesVisible", l.DividingLinesVisible);
    v(n + ".ColorWidth", l.ColorWidth);
    v(n + ".SymbolWidth", l.SymbolWidth);
    v(n + ".RectangleShape", l.RectangleShape);
    VisitPen(v, n + ".Border", l.Border);
    VisitGradient(v, n + ".Gradient", l.Gradient);
    v(n + ".Transparent", l.Transparent);
    v(n + ".TopMargin", l.TopMargin);
    v(n + ".LeftMargin", l.LeftMargin);
}

template <class V, class M>
void VisitMarks(V& v, const std::string& n, M& m) {
    v(n + ".Visible", m.Visible);
    v(n + ".Style", m.Style);
    v(n + ".Centered", m.Centered);
    v(n + ".Transparent", m.Transparent);
    v(n + ".BrushSolid", m.BrushSolid);
    v(n + ".CalloutLength", m.CalloutLength);
    v(n + ".CalloutDistance", m.CalloutDistance);
    v(n + ".Color", m.Color);
    VisitFont(v, n + ".Font", m.Font);
    VisitPen(v, n + ".Border", m.Border);
    VisitShadow(v, n + ".Shadow", m.Shadow);
    VisitGradient(v, n + ".Gradient", m.Gradient);
    v(n + ".RectangleShape", m.RectangleShape);
    v(n + ".SymbolVisible", m.SymbolVisible);
    VisitPen(v, n + ".ArrowPen", m.ArrowPen);
    v(n + ".ArrowColor", m.ArrowColor);
}

// Covers the plain chart settings only. Colors, ColorPaletteIndex and the series have their own
// handling in SaveChartText and LoadChartText. The names have no chart prefix, so some of them,
// such as Color, also occur in VisitSeries; only the position in the text tells them apart.
template <class V, class C>
void VisitChart(V& v, C& c) {
    VisitTitle(v, "Title", c.Title);
    VisitTitle(v, "SubTitle", c.SubTitle);
    VisitTitle(v, "Foot", c.Foot);
    VisitTitle(v, "SubFoot", c.SubFoot);
    VisitLegend(v, "Legend", c.Legend);
    VisitAxis(v, "LeftAxis", c.LeftAxis);
    VisitAxis(v, "BottomAxis", c.BottomAxis);
    VisitAxis(v, "RightAxis", c.RightAxis);
    VisitAxis(v, "TopAxis", c.TopAxis);
    VisitWall(v, "LeftWall", c.LeftWall);
    VisitWall(v, "RightWall", c.RightWall);
    VisitWall(v, "BottomWall", c.BottomWall);
    VisitWall(v, "BackWall", c.BackWall);
    v("View3D", c.View3D);
    v("Orthogonal", c.Orthogonal);
    v("Color", c.Color);
    VisitPen(v, "Border", c.Border);
    VisitGradient(v, "Gradient", c.Gradient);
    v("BevelInner", c.BevelInner);
    v("BevelOuter", c.BevelOuter);
    v("BevelWidth", c.BevelWidth);
    v("BorderRound", c.BorderRound);
    v("ShadowSize", c.ShadowSize);
    v("Width", c.Width);
    v("Height", c.Height);
    v("AlignClient", c.AlignClient);
    v("AllowZoom", c.AllowZoom);
    v("Panning", c.Panning);
    v("AdjustAxisIncrementHandler", c.AdjustAxisIncrementHandler);
    v("CropAxisLabelHandler", c.CropAxisLabelHandler);
    v("BubbleLegendHandler", c.BubbleLegendHandler);
}

// The class and the points are absent because they travel in the "Series=" and "Point=" lines.
template <class V, class S>
void VisitSeries(V& v, S& s) {
    v("Title", s.Title);
    v("Identifier", s.Identifier);
    v("Color", s.Color);
    v("ColorAutomatic", s.ColorAutomatic);
    v("ColorEachPoint", s.ColorEachPoint);
    v("BothAxes", s.BothAxes);
    v("Circled", s.Circled);
    v("ShowInLegend", s.ShowInLegend);
    v("MultiBar", s.MultiBar);
    v("BarStyle", s.BarStyle);
    VisitGradient(v, "Gradient", s.Gradient);
    v("ExplodeBiggest", s.ExplodeBiggest);
    v("DonutPercent", s.DonutPercent);
    v("PointsVisible", s.PointsVisible);
    v("CircleLabels", s.CircleLabels);
    v("Transparency", s.Transparency);
    v("BrushSolid", s.BrushSolid);
    VisitPen(v, "Pen", s.Pen);
    VisitPen(v, "LinePen", s.LinePen);
    VisitMarks(v, "Marks", s.Marks);
    v("ValueFormat", s.ValueFormat);
    v("DecimalSeparator", s.DecimalSeparator);
    v("BubbleMarkHandler", s.BubbleMarkHandler);
}

// The label comes last since it may contain blanks, while the five values before it never do. A
// point at 1, 2.5 with radius 0, colour -1, not null and labelled A becomes 1 2.5 0 -1 0 "A".
std::string PointText(const TChartPoint& p) {
    return Number(p.X) + " " + Number(p.Y) + " " + Number(p.Radius) + " " + std::to_string(p.Color) + " " +
           (p.Null ? "1" : "0") + " " + Quote(p.Label);
}

TChartPoint ParsePoint(std::string_view text) {
    TChartPoint point;
    std::string_view fields[5];
    size_t pos = 0;
    // Each of the five fields must be followed by a blank, so after the loop pos stands where the
    // quoted label begins. Two blanks in a row produce an empty field, which the number parser
    // rejects.
    for (auto& field : fields) {
        const size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) {
            throw EReadError("Invalid chart text: a point needs six values");
        }
        field = text.substr(pos, end - pos);
        pos = end + 1;
    }
    point.X = ParseNumber(fields[0]);
    point.Y = ParseNumber(fields[1]);
    point.Radius = ParseNumber(fields[2]);
    point.Color = ParseInteger<TColor>(fields[3]);
    point.Null = fields[4] == "1";
    point.Label = Unquote(text, pos);
    return point;
}

} // namespace

// Chart settings must all be written before the first "Series" line, because the loader gives
// every later setting to the most recently opened series.
std::string SaveChartText(const TDesktopChart& chart) {
    std::string out = "Chart\n";
    TWriteVisitor writer{out};
    // A negative index means no palette was applied; leaving the line out makes the loader fall
    // back to its own -1.
    if (chart.ColorPaletteIndex >= 0) {
        writer("ColorPaletteIndex", chart.ColorPaletteIndex);
    }
    std::string colors;
    for (const TColor color : chart.Colors) {
        colors += (colors.empty() ? "" : " ") + std::to_string(color);
    }
    writer.Line("Colors", colors);
    VisitChart(writer, chart);
    for (const auto& series : chart.Series) {
        writer.Line("Series", std::string(SeriesClassName(series->Class)));
        VisitSeries(writer, *series);
        for (const auto& point : series->Points) {
            writer.Line("Point", PointText(point));
        }
    }
    return out;
}

void LoadChartText(TDesktopChart& chart, std::string_view text) {
    // The newline belongs to the required start, so the word alone is refused. For a shorter text
    // substr returns what there is, and the comparison fails without reading past the end.
    if (text.substr(0, 6) != "Chart\n") {
        throw EReadError("Invalid chart text: it does not start with a chart");
    }
    using TValues = std::map<std::string, std::string, std::less<>>;
    // Holds one series while the text is being read: settings stay as raw text until VisitSeries
    // asks for them, whereas points are parsed at once.
    struct TSeriesText {
        TSeriesClass Class;
        TValues Values;
        std::vector<TChartPoint> Points;
    };
    TValues chartValues;
    std::vector<TSeriesText> series;
    size_t pos = 6;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack its newline; pos then moves beyond the size and the loop ends.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) {
            continue;
        }
        // Only the first equals sign separates, so a value such as "a=b" keeps its own.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            throw EReadError("Invalid chart text: '" + std::string(line) + "'");
        }
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        // Series and Point act on the list of series; other names go into the map of the last
        // series, or of the chart before the first one. If a name occurs twice, the later value
        // wins.
        if (name == "Series") {
            TSeriesClass kind;
            if (!SeriesClassOfName(value, kind)) {
                throw EReadError("Invalid chart text: unknown series class " + std::string(value));
            }
            series.push_back({kind, {}, {}});
        } else if (name == "Point") {
            if (series.empty()) {
                throw EReadError("Invalid chart text: a point outside a series");
            }
            series.back().Points.push_back(ParsePoint(value));
        } else {
            (series.empty() ? chartValues : series.back().Values)[std::string(name)] = std::string(value);
        }
    }
    // Everything is read aside first: a text that fails leaves the chart as it was.
    TDesktopChart read;
    TReadVisitor chartReader{chartValues};
    VisitChart(chartReader, read);
    // Read separately and kept aside, because applying the palette has to wait until the series
    // exist.
    int32_t paletteIndex = -1;
    chartReader("ColorPaletteIndex", paletteIndex);
    if (const auto it = chartValues.find("Colors"); it != chartValues.end()) {
        std::string_view list = it->second;
        while (!list.empty()) {
            const size_t blank = list.find(' ');
            // Without a further blank, substr takes the rest of the list and the next line empties
            // it, ending the loop. From "255 128" this reads 255, leaves "128", then reads 128.
            read.Colors.push_back(ParseInteger<TColor>(list.substr(0, blank)));
            list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
        }
    }
    for (auto& entry : series) {
        // Title and identifier start empty and are filled from the saved values; passing the class
        // first sets its defaults, which then apply to settings absent from the text.
        auto made = std::make_unique<TChartSeries>(entry.Class, "", "");
        TReadVisitor seriesReader{entry.Values};
        VisitSeries(seriesReader, *made);
        made->Points = std::move(entry.Points);
        // Appended directly rather than through AddSeries, which would create a new series with a
        // colour from the list instead of the one just read.
        read.Series.push_back(std::move(made));
    }
    read.ColorPaletteIndex = paletteIndex;
    // Runs after the series are in place so that the automatic ones take the palette's colours.
    // The palette also replaces the list read from the "Colors" line, while series with a fixed
    // colour keep it.
    if (paletteIndex >= 0) {
        ApplyChartPalette(read, paletteIndex);
    }
    // Replaces the whole content of the target, so references to its former series are no longer
    // valid after a successful load.
    chart.Assign(read);
}

} // namespace oxbrow
