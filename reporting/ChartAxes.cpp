// Axes of a browser chart: categories, value ranges, titles, gauge bands.
#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "reporting/ChartParts.h"
#include "styling/StoredFloat.h"

namespace oxbrow {

namespace {

// JavaScript callback that puts a tick on every whole step from the lowest to the highest data
// value: data running from 0 to 3 gives positions 0, 1, 2 and 3. The category axes below add it
// only when axisArgument is 2.
constexpr std::string_view TickPositioner =
    "tickPositioner: function () {var positions = [],first = this.dataMin,last = this.dataMax;for (first; first <= "
    "last; first++) {positions.push(first);}return positions;}";

// Floating-point values travel through the property list as text. LoadFloat is the inverse, so the
// two conversions have to change together.
void SaveFloat(TPropertyList& list, std::string_view tag, double value) {
    list.SetString(tag, StoredFloatToText(value));
}

double LoadFloat(const TPropertyList& list, std::string_view tag) {
    return StoredTextToFloat(list.GetString(tag, ""));
}

} // namespace

// ---- Axis labels ----

std::string TAxeLabels::ObjectText(const TChartScriptSettings& settings) const {
    std::vector<std::string> entries;
    if (Enabled) {
        entries.emplace_back("enabled : true");
        entries.push_back("style : " + Style.StyleText(false));
    } else {
        entries.emplace_back("enabled:false");
    }
    // Gauge labels are shifted vertically by their own font size: a style of size 12 gives y:12.
    // The test is on the run-time type, so other label kinds get no offset.
    if (dynamic_cast<const TAxeLabelsGauge*>(this) != nullptr) {
        entries.push_back("y:" + IntToStr(Style.Size));
    }
    // Image categories are written as img markup by CategoriesText, which shows as pictures only
    // when the labels are rendered as HTML.
    if (settings.HtmlTexts || settings.ImageCategories) {
        entries.emplace_back("useHTML : true");
    }
    return "labels:{" + JoinLines(entries, CommaCRLF) + "}";
}

void TAxeLabels::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetBoolean("AL", Enabled);
    list.SaveToWriter(writer);
    Style.SaveToWriter(writer);
}

void TAxeLabels::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    Enabled = list.GetBoolean("AL", false);
    Style.LoadFromReader(reader);
}

// ---- TAxe ----

TAxe::TAxe() : Labels(std::make_unique<TAxeLabels>()) {}

// Each returned entry is a complete "key:value" fragment without a trailing comma, because
// ObjectText joins them. The derived axes call this first and append their own fragments to the
// result.
std::vector<std::string> TAxe::ScriptLines(const TChartScriptSettings& settings, int) const {
    std::vector<std::string> lines;
    lines.push_back(std::string("gridLineWidth:") + (Grid ? "1" : "0") + ",gridLineColor:" + QuotedColor(GridColor));
    std::vector<std::string> range;
    // Only limits that are not automatic are written, leaving the chart library to work out the
    // others. With AutoMin and AutoMax off and AutoInterval on, the line holds min and max but no
    // tickInterval.
    if (!AutoMin) {
        range.push_back("min:" + ScriptFloat(Minimum));
    }
    if (!AutoMax) {
        range.push_back("max:" + ScriptFloat(Maximum));
    }
    if (!AutoInterval) {
        range.push_back("tickInterval:" + ScriptFloat(Interval));
    }
    // An empty fragment would leave two commas in a row in the joined object, so nothing is added
    // when all three values are automatic.
    if (!range.empty()) {
        lines.push_back(JoinLines(range, ","));
    }
    // Works on a copy because the image setting concerns this axis alone; the caller's settings
    // serve other objects unchanged.
    TChartScriptSettings labelSettings = settings;
    if (CategoryContent == 2) {
        labelSettings.ImageCategories = true;
    }
    lines.push_back(Labels->ObjectText(labelSettings));
    lines.push_back(std::string("lineWidth:") + (Visible ? "1" : "0"));
    return lines;
}

std::string TAxe::CategoriesText() const {
    std::vector<std::string> texts;
    if (Categories != nullptr) {
        for (const TGraphCategorie& category : *Categories) {
            // Content 1 forces the name. Any other value prefers the image and falls back to the
            // name for a category that has none, so one axis can mix pictures and texts while
            // keeping one entry per category.
            if (CategoryContent != 1 && !category.Image.empty()) {
                std::string image = category.Image;
                // Only the first occurrence is changed, and 5 is the length of "Image": a text
                // containing Image7 then contains ImageHTML7. A text without the word is used as
                // it is.
                const size_t at = image.find("Image");
                if (at != std::string::npos) {
                    image.replace(at, 5, "ImageHTML");
                }
                texts.push_back(JsQuote(
                    "<img style=\"max-width:100px;max-height:100px\" " + MarkedToUTF8(image) + " />", false));
            } else {
                texts.push_back(JsQuote(category.Name, true));
            }
        }
    }
    return JoinLines(texts, CommaCRLF);
}

void TAxe::AddCategory(std::string_view name, std::string_view image) {
    // The list is created on first use for axes whose constructor does not make one. The push_back
    // below depends on ClearCategories leaving a list in place.
    if (Categories == nullptr) {
        ClearCategories();
    }
    // Names are entity-encoded and put on one line as they enter the list. CategoriesText
    // therefore only quotes them; encoding there again would make the entities themselves visible.
    Categories->push_back({ReplaceLineBreaks(EncodeHtmlEntities(name), " "), std::string(image)});
}

std::string TAxe::ObjectText(const TChartScriptSettings& settings, int axisArgument) const {
    return JsQuote(Name, true) + ":{" + JoinLines(ScriptLines(settings, axisArgument), CommaCRLF) + "}";
}

// Copies settings, not data: the categories stay out of this copy, and SaveToWriter does not write
// them either, so a cloned or reloaded axis needs its categories added again. Labels are cloned
// because each axis owns its own.
void TAxe::AssignTo(TAxe& target) const {
    target.Visible = Visible;
    target.AutoMin = AutoMin;
    target.AutoMax = AutoMax;
    target.AutoInterval = AutoInterval;
    target.Minimum = Minimum;
    target.Maximum = Maximum;
    target.Interval = Interval;
    target.Name = Name;
    target.Labels = Labels->Clone();
    target.Grid = Grid;
    target.GridColor = GridColor;
    target.CategoryContent = CategoryContent;
}

// Each concrete axis kind has its own version of this method, since this one creates a plain TAxe
// and would drop the script lines and fields of a derived kind. A new kind needs its own too.
std::unique_ptr<TAxe> TAxe::Clone() const {
    auto copy = std::make_unique<TAxe>();
    AssignTo(*copy);
    return copy;
}

void TAxe::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetString("NA", Name);
    list.SetBoolean("VA", Visible);
    list.SetBoolean("AM", AutoMin);
    list.SetBoolean("AA", AutoMax);
    list.SetBoolean("AI", AutoInterval);
    SaveFloat(list, "SM", Minimum);
    SaveFloat(list, "SX", Maximum);
    SaveFloat(list, "SI", Interval);
    list.SetBoolean("G", Grid);
    list.SetString("C", ColorToString(GridColor));
    list.SetInteger("CCT", CategoryContent);
    list.SaveToWriter(writer);
    Labels->SaveToWriter(writer);
}

void TAxe::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    // The numbers and the colour are converted before the first field is assigned, so an exception
    // from one of these conversions leaves the fields of this level untouched.
    const double minimum = LoadFloat(list, "SM");
    const double maximum = LoadFloat(list, "SX");
    const double interval = LoadFloat(list, "SI");
    const TColor gridColor = StringToColor(list.GetString("C", ""));
    Name = list.GetString("NA", "");
    Visible = list.GetBoolean("VA", false);
    AutoMin = list.GetBoolean("AM", true);
    AutoMax = list.GetBoolean("AA", true);
    AutoInterval = list.GetBoolean("AI", true);
    Minimum = minimum;
    Maximum = maximum;
    Interval = interval;
    Grid = list.GetBoolean("G", false);
    GridColor = gridColor;
    CategoryContent = static_cast<uint8_t>(list.GetInteger("CCT", 1));
    if (!Labels->Enabled) {
        CategoryContent = 0;
    }
    Labels->LoadFromReader(reader);
}

// ---- TAxeCommon and its kinds ----

std::vector<std::string> TAxeCommon::ScriptLines(const TChartScriptSettings& settings, int axisArgument) const {
    std::vector<std::string> lines = TAxe::ScriptLines(settings, axisArgument);
    std::vector<std::string> title;
    if (TitleVisible) {
        // Indexed by TitleAlignment: 0 is low, 1 middle, 2 high. The strings include their own
        // quotes because they go into the script without passing through JsQuote.
        static const char* const alignments[] = {"\"low\"", "\"middle\"", "\"high\""};
        title.push_back("text:" + JsQuote(EncodeHtmlEntities(MarkedToUTF8(TitleText)), false));
        title.push_back(std::string("align:") + (TitleAlignment <= 2 ? alignments[TitleAlignment] : ""));
        title.push_back("style:" + TitleStyle.StyleText(false));
    } else {
        // A hidden title is still written, with an empty text, which overrides any default title
        // of the chart library.
        title.emplace_back("text:\"\"");
    }
    lines.push_back("title:{" + JoinLines(title, CommaCRLF) + "}");
    return lines;
}

void TAxeCommon::AssignTo(TAxe& target) const {
    TAxe::AssignTo(target);
    // The target may be a simpler axis without a title; it then receives only the settings copied
    // by TAxe::AssignTo.
    if (auto* common = dynamic_cast<TAxeCommon*>(&target)) {
        common->TitleVisible = TitleVisible;
        common->TitleText = TitleText;
        common->TitleStyle = TitleStyle;
        common->TitleAlignment = TitleAlignment;
    }
}

std::unique_ptr<TAxe> TAxeCommon::Clone() const {
    auto copy = std::make_unique<TAxeCommon>();
    AssignTo(*copy);
    return copy;
}

// Stream order is title list, title style, then the whole TAxe block, and LoadFromReader must read
// in that same order. Each level has a property list of its own, so short tags need to be unique
// only within one level.
void TAxeCommon::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetBoolean("VT", TitleVisible);
    list.SetString("T", TitleText);
    list.SetInteger("A", TitleAlignment);
    list.SaveToWriter(writer);
    TitleStyle.SaveToWriter(writer);
    TAxe::SaveToWriter(writer);
}

void TAxeCommon::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    TitleVisible = list.GetBoolean("VT", false);
    TitleText = list.GetString("T", "");
    TitleAlignment = static_cast<uint8_t>(list.GetInteger("A", 0));
    TitleStyle.LoadFromReader(reader);
    TAxe::LoadFromReader(reader);
}

TAxeCommonX::TAxeCommonX() {
    Name = "xAxis";
    Visible = true;
    Grid = false;
    ClearCategories();
}

std::vector<std::string> TAxeCommonX::ScriptLines(const TChartScriptSettings& settings, int axisArgument) const {
    std::vector<std::string> lines = TAxeCommon::ScriptLines(settings, axisArgument);
    // A hidden axis loses its tick marks as well as its line: the base class sets lineWidth to 0,
    // and this sets the tick length to 0.
    lines.push_back(std::string("tickLength: ") + (Visible ? "10" : "0"));
    lines.push_back("categories:[" + CategoriesText() + "]");
    if (axisArgument == 2) {
        lines.emplace_back(TickPositioner);
    }
    return lines;
}

std::unique_ptr<TAxe> TAxeCommonX::Clone() const {
    auto copy = std::make_unique<TAxeCommonX>();
    AssignTo(*copy);
    return copy;
}

// Differs from TAxeCommonX in starting hidden and in creating no category list; its script has no
// categories entry either.
TAxeCommonXToFullBarChart::TAxeCommonXToFullBarChart() {
    Name = "xAxis";
    Visible = false;
    Grid = false;
}

std::vector<std::string> TAxeCommonXToFullBarChart::ScriptLines(const TChartScriptSettings& settings,
                                                                int axisArgument) const {
    std::vector<std::string> lines = TAxeCommon::ScriptLines(settings, axisArgument);
    lines.push_back(std::string("tickLength: ") + (Visible ? "10" : "0"));
    if (axisArgument == 2) {
        lines.emplace_back(TickPositioner);
    }
    return lines;
}

std::unique_ptr<TAxe> TAxeCommonXToFullBarChart::Clone() const {
    auto copy = std::make_unique<TAxeCommonXToFullBarChart>();
    AssignTo(*copy);
    return copy;
}

// ---- Radar axes ----

std::vector<std::string> TAxePolar::ScriptLines(const TChartScriptSettings& settings, int axisArgument) const {
    std::vector<std::string> lines = TAxe::ScriptLines(settings, axisArgument);
    // Draws the grid rings as straight-sided polygons instead of circles, giving the usual radar
    // web.
    lines.emplace_back("gridLineInterpolation: \"polygon\"");
    return lines;
}

std::unique_ptr<TAxe> TAxePolar::Clone() const {
    auto copy = std::make_unique<TAxePolar>();
    AssignTo(*copy);
    return copy;
}

TAxePolarX::TAxePolarX() {
    Name = "xAxis";
    Grid = false;
    ClearCategories();
}

std::vector<std::string> TAxePolarX::ScriptLines(const TChartScriptSettings& settings, int axisArgument) const {
    // Starts from the TAxe lines, so a radar category axis has no title entry, unlike TAxeCommonX.
    std::vector<std::string> lines = TAxe::ScriptLines(settings, axisArgument);
    lines.push_back("categories:[" + CategoriesText() + "]");
    // Places the ticks, and so the spokes of the radar, on the categories themselves rather than
    // between them.
    lines.emplace_back("tickmarkPlacement: \"on\"");
    if (axisArgument == 2) {
        lines.emplace_back(TickPositioner);
    }
    return lines;
}

std::unique_ptr<TAxe> TAxePolarX::Clone() const {
    auto copy = std::make_unique<TAxePolarX>();
    AssignTo(*copy);
    return copy;
}

// ---- Gauge axis ----

TAxeGauge::TAxeGauge(int chartType) {
    struct TBand {
        double From, To;
        std::string_view Rgb;
    };
    Name = "yAxis";
    Grid = false;
    Labels = std::make_unique<TAxeLabelsGauge>();
    std::vector<TBand> bands;
    // Chart types 36 to 39 each have a fixed scale. The bands must cover it without gaps, each
    // starting where the previous one ends: type 37 runs 0-30, 30-50, 50-70, 70-90 and 90-100.
    switch (chartType) {
    case 36:
        GaugeMin = -100;
        GaugeMax = 100;
        bands = {{-100, -20, "E55145"}, {-20, 0, "EA8166"}, {0, 20, "5B9BD5"}, {20, 100, "4472C4"}};
        break;
    case 37:
        GaugeMax = 100;
        bands = {{0, 30, "E55145"}, {30, 50, "EA8166"}, {50, 70, "A6A6A6"}, {70, 90, "98C96B"}, {90, 100, "66B442"}};
        break;
    case 38:
        GaugeMax = 10;
        bands = {{0, 3, "E55145"}, {3, 5, "EA8166"}, {5, 7, "A6A6A6"}, {7, 9, "98C96B"}, {9, 10, "66B442"}};
        break;
    // The colour order is turned round on this scale: E55145, which the other three types give to
    // their lowest band, marks the highest one here, 4 to 5.
    case 39:
        GaugeMin = 1;
        GaugeMax = 5;
        bands = {{1, 2, "66C96B"}, {2, 3, "98C96B"}, {3, 4, "EA8166"}, {4, 5, "E55145"}};
        break;
    // Other types get no band list here. ScriptLines and SaveToWriter both accept a null Bands,
    // writing an empty dataClasses array and a count of 0.
    default:
        return;
    }
    Bands = std::make_unique<std::vector<TRangeColor>>();
    for (const TBand& band : bands) {
        Bands->push_back({band.From, band.To, RgbHexToColor(band.Rgb)});
    }
}

std::vector<std::string> TAxeGauge::ScriptLines(const TChartScriptSettings& settings, int axisArgument) const {
    std::vector<std::string> lines = TAxe::ScriptLines(settings, axisArgument);
    lines.push_back("min :" + IntToStr(GaugeMin));
    lines.push_back("max :" + IntToStr(GaugeMax));
    std::vector<std::string> bands;
    if (Bands != nullptr) {
        for (const TRangeColor& band : *Bands) {
            bands.push_back("{color:'" + ColorToHex(band.Color) + "', from:" + ScriptFloat(band.From) +
                            ",to : " + ScriptFloat(band.To) + "}");
        }
    }
    lines.push_back("dataClasses : [" + JoinLines(bands, ",") + "]");
    lines.emplace_back("minorTickInterval: null");
    lines.emplace_back("tickWidth : 0");
    // Only the two ends of the scale get a tick, and thus a label: type 36 shows -100 and 100 and
    // nothing between.
    lines.push_back("tickPositions: [" + IntToStr(GaugeMin) + "," + IntToStr(GaugeMax) + "]");
    return lines;
}

void TAxeGauge::AssignTo(TAxe& target) const {
    if (auto* gauge = dynamic_cast<TAxeGauge*>(&target)) {
        gauge->GaugeMin = GaugeMin;
        gauge->GaugeMax = GaugeMax;
        // The vector is copied in full, so later changes to one gauge's bands do not reach the
        // other.
        gauge->Bands = Bands != nullptr ? std::make_unique<std::vector<TRangeColor>>(*Bands) : nullptr;
    }
    TAxe::AssignTo(target);
}

std::unique_ptr<TAxe> TAxeGauge::Clone() const {
    // The chart type used for construction does not matter, as AssignTo then replaces the limits,
    // the bands and the labels.
    auto copy = std::make_unique<TAxeGauge>();
    AssignTo(*copy);
    return copy;
}

void TAxeGauge::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetInteger("M", GaugeMin);
    list.SetInteger("X", GaugeMax);
    // The count is written ahead of the bands because LoadFromReader has no other way to know how
    // many band lists come before the TAxe block.
    list.SetInteger("RC", Bands != nullptr ? static_cast<int32_t>(Bands->size()) : 0);
    list.SaveToWriter(writer);
    if (Bands != nullptr) {
        for (const TRangeColor& band : *Bands) {
            TPropertyList bandList;
            SaveFloat(bandList, "M", band.From);
            SaveFloat(bandList, "X", band.To);
            bandList.SetString("C", ColorToString(band.Color));
            bandList.SaveToWriter(writer);
        }
    }
    TAxe::SaveToWriter(writer);
}

void TAxeGauge::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    const int32_t count = list.GetInteger("RC", 0);
    // Bands are gathered in a local vector, so a failure while reading them leaves the gauge's
    // present limits and bands in place. A count of 0 gives an empty list rather than null, which
    // produces the same script.
    auto bands = std::make_unique<std::vector<TRangeColor>>();
    for (int32_t i = 0; i < count; ++i) {
        TPropertyList bandList;
        bandList.LoadFromReader(reader);
        bands->push_back({LoadFloat(bandList, "M"), LoadFloat(bandList, "X"), StringToColor(bandList.GetString("C", ""))});
    }
    GaugeMin = list.GetInteger("M", 0);
    GaugeMax = list.GetInteger("X", 0);
    Bands = std::move(bands);
    TAxe::LoadFromReader(reader);
}

} // namespace oxbrow
