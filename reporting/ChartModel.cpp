/*
 * Keeps charts as an object model, writes them as Highcharts options and stores them in a coded
 * stream. TChartZorvexAncestor fixes the sequence of the options and of the stream, and the chart
 * kinds fill in their parts through virtual methods. SetChartType turns a chart-type number into
 * series kind, 3D and stacking settings, then passes the kind to the series. AssignTo converts
 * between kinds, and Clone is an AssignTo into a new object of the same class. Loading goes
 * through such a clone, whose parts TakeRead then moves over.
 */
#include "reporting/ChartModel.h"

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringList.h"

namespace oxbrow {

namespace {

// Gives each class a plain function with one common signature, so that it fits into a table. The
// class must be constructible without arguments.
template <class T> std::unique_ptr<TModelObject> Make() {
    return std::make_unique<T>();
}

// Pairs the class name as written in the stream with the function that makes an empty object of
// it.
struct TChartClass {
    std::string_view Name;
    std::unique_ptr<TModelObject> (*Factory)();
};

// In the order the factory compares the names.
const TChartClass ChartClasses[] = {
    {"TAxeCommon", Make<TAxeCommon>},
    {"TAxeCommonX", Make<TAxeCommonX>},
    {"TAxeCommonXToFullBarChart", Make<TAxeCommonXToFullBarChart>},
    {"TAxeLabels", Make<TAxeLabels>},
    {"TAxeLabelsGauge", Make<TAxeLabelsGauge>},
    {"TAxePolar", Make<TAxePolar>},
    {"TAxePolarX", Make<TAxePolarX>},
    {"TAxeGauge", Make<TAxeGauge>},
    {"TChartZorvexCommon", Make<TChartZorvexCommon>},
    {"TChartZorvexPoint", Make<TChartZorvexPoint>},
    {"TChartZorvexFullStack", Make<TChartZorvexFullStack>},
    {"TChartZorvexPolar", Make<TChartZorvexPolar>},
    {"TChartZorvexPie", Make<TChartZorvexPie>},
    {"TChartZorvexItems", Make<TChartZorvexItems>},
    {"TChartZorvexGauge", Make<TChartZorvexGauge>},
    {"TChartZorvexTreeMap", Make<TChartZorvexTreeMap>},
    {"TLabels", Make<TLabels>},
    {"TLabelsFullStack", Make<TLabelsFullStack>},
    {"TLabelsPie", Make<TLabelsPie>},
    {"TLabelsTreemap", Make<TLabelsTreemap>},
    {"TLabelsGauge", Make<TLabelsGauge>},
    {"TLegend", Make<TLegend>},
    {"TOption3D", Make<TOption3D>},
    {"TOptionTextChart", Make<TOptionTextChart>},
    {"TSerie", Make<TSerie>},
    {"TSerieCorrelation", Make<TSerieCorrelation>},
    {"TSerieFullStack", Make<TSerieFullStack>},
    {"TSerieScatter", Make<TSerieScatter>},
    {"TSeriePie", Make<TSeriePie>},
    {"TSeriePolar", Make<TSeriePolar>},
    {"TTextArea", Make<TTextArea>},
    {"TFooterArea", Make<TFooterArea>},
    {"TSerieGauge", Make<TSerieGauge>},
    {"TSerieTreeMap", Make<TSerieTreeMap>},
    {"TSerieItems", Make<TSerieItems>},
};

// The chart kinds are also made by class name where a cross tab stores its chart model.
const TModelClassRegistrar registerChartModels{
    {"TChartZorvexCommon", Make<TChartZorvexCommon>},     {"TChartZorvexPoint", Make<TChartZorvexPoint>},
    {"TChartZorvexFullStack", Make<TChartZorvexFullStack>}, {"TChartZorvexPolar", Make<TChartZorvexPolar>},
    {"TChartZorvexPie", Make<TChartZorvexPie>},           {"TChartZorvexItems", Make<TChartZorvexItems>},
    {"TChartZorvexGauge", Make<TChartZorvexGauge>},       {"TChartZorvexTreeMap", Make<TChartZorvexTreeMap>},
};

// Chooses the series class by the kind of the target chart, not by that of the source, so copying
// a pie into a polar chart yields TSeriePolar objects. The source matters only for point charts,
// where a correlation series stays one. Targets that match none of the tests get a plain TSerie.
std::unique_ptr<TSerieAncestor> SeriesFor(const TChartZorvexAncestor& target, const TSerieAncestor& source) {
    if (dynamic_cast<const TChartZorvexPoint*>(&target) != nullptr) {
        if (dynamic_cast<const TSerieCorrelation*>(&source) != nullptr) {
            return std::make_unique<TSerieCorrelation>();
        }
        return std::make_unique<TSerieScatter>();
    }
    if (dynamic_cast<const TChartZorvexItems*>(&target) != nullptr) {
        return std::make_unique<TSerieItems>();
    }
    if (dynamic_cast<const TChartZorvexFullStack*>(&target) != nullptr) {
        return std::make_unique<TSerieFullStack>();
    }
    if (dynamic_cast<const TChartZorvexPie*>(&target) != nullptr) {
        return std::make_unique<TSeriePie>();
    }
    if (dynamic_cast<const TChartZorvexPolar*>(&target) != nullptr) {
        return std::make_unique<TSeriePolar>();
    }
    if (dynamic_cast<const TChartZorvexGauge*>(&target) != nullptr) {
        return std::make_unique<TSerieGauge>();
    }
    if (dynamic_cast<const TChartZorvexTreeMap*>(&target) != nullptr) {
        return std::make_unique<TSerieTreeMap>();
    }
    return std::make_unique<TSerie>();
}

} // namespace

// Has to leave by the exception: FactoryObjectChart has no return value behind its call.
void RaiseInvalidChartClass(std::string_view className) {
    throw Exception("Invalid pClassName in ChartStockClasses.FactoryObjectChart : " + std::string(className));
}

// The name must match exactly, including case. The new object has default values, belongs to the
// caller and still has to load its own fields.
std::unique_ptr<TModelObject> FactoryObjectChart(std::string_view className) {
    for (const TChartClass& entry : ChartClasses) {
        if (entry.Name == className) {
            return entry.Factory();
        }
    }
    RaiseInvalidChartClass(className);
}

// ---- TChartZorvexAncestor ----

TChartZorvexAncestor::TChartZorvexAncestor()
    : ChartLabels(std::make_unique<TLabels>()), Title(std::make_unique<TTextArea>()),
      Subtitle(std::make_unique<TTextArea>()), Footer(std::make_unique<TFooterArea>()) {}

TChartZorvexAncestor::~TChartZorvexAncestor() = default;

// Returns one "name:value" text per top-level member, without the outer braces, which
// OptionsObject adds. Members that a kind lacks, such as legend or axes, are left out altogether
// rather than written empty.
std::vector<std::string> TChartZorvexAncestor::BuildOptions(bool noAnimation,
                                                            const TChartScriptSettings& settings) const {
    std::vector<std::string> members;
    members.push_back("chart:{" + JoinLines(ChartLines(), ",") + "}");
    // A turboThreshold of 0 switches off the Highcharts limit on the number of points that may be
    // given as objects; without it, long series of such points would not be drawn.
    members.push_back("plotOptions:{series: {turboThreshold: 0}," + SeriesKindName(SeriesKind) + ":{" +
                      JoinLines(PlotOptionLines(), ",") + "}}");
    members.emplace_back("exporting:{allowHTML:true}");
    members.push_back("credits:" + Footer->CreditsObjectText());
    if (HasColorsMember()) {
        const TColorArray colors = PaletteColors();
        if (colors.empty()) {
            members.emplace_back("colors:[]");
        } else {
            std::vector<std::string> quoted;
            for (const TColor color : colors) {
                quoted.push_back(QuotedColor(color));
            }
            members.push_back("colors:[ " + JoinLines(quoted, ",") + "]");
        }
    }
    members.push_back("title:" + Title->TitleObjectText());
    if (HasSubtitleMember()) {
        members.push_back("subtitle:" + Subtitle->TitleObjectText());
    }
    // A null legend means that the kind has none, as opposed to a legend that is merely hidden.
    if (GetLegend() != nullptr) {
        std::vector<std::string> lines = LegendLines();
        if (settings.HtmlTexts) {
            lines.emplace_back("useHTML:true");
        }
        members.push_back("legend:{" + JoinLines(lines, ",") + "}");
    }
    if (const TAxe* axis = XAxis()) {
        members.push_back(axis->ObjectText(settings, -1));
    }
    if (const TAxe* axis = YAxis()) {
        members.push_back(axis->ObjectText(settings, SeriesKind));
    }
    members.push_back(SeriesText(noAnimation, settings));
    // Lets a kind add members of its own behind the series; the gauge adds its pane and tooltip
    // here.
    AfterSeriesMembers(members);
    return members;
}

std::string TChartZorvexAncestor::OptionsObject(bool noAnimation, const TChartScriptSettings& settings) const {
    return "{" + JoinLines(BuildOptions(noAnimation, settings), CommaCRLF) + "}";
}

// The base entries; kinds with 3D or polar options call this and append theirs. A hidden border is
// written as width 0, while the stored width stays unchanged.
std::vector<std::string> TChartZorvexAncestor::ChartLines() const {
    return {
        "type:\"" + SeriesKindName(SeriesKind) + "\"",
        "backgroundColor:" + (TransparentBackground ? std::string("null") : QuotedColor(BackgroundColor)),
        "borderColor:" + QuotedColor(BorderColor),
        "borderWidth:" + IntToStr(BorderVisible ? BorderWidth : 0),
    };
}

// Reversed indexes count down to 1, plain ones count up from 0: three series get 3, 2, 1 or 0, 1,
// 2.
int TChartZorvexAncestor::SeriesIndex(size_t position) const {
    return HasReversedSeriesIndexes() ? static_cast<int>(Series.size() - position) : static_cast<int>(position);
}

std::string TChartZorvexAncestor::SeriesText(bool noAnimation, const TChartScriptSettings& settings) const {
    // Determined once for the chart, since each series has to be told the same.
    const bool single = IsSingleSeries();
    std::vector<std::string> texts;
    for (size_t i = 0; i < Series.size(); ++i) {
        texts.push_back(Series[i]->SeriesObjectText(single, SeriesIndex(i), noAnimation, settings));
    }
    return "series: [" + JoinLines(texts, CommaCRLF) + "]";
}

// Copies into a chart that may be of another kind; the target keeps its class and the overrides
// add what both kinds share. The target's series are cleared before the source is read, so source
// and target must be different objects.
void TChartZorvexAncestor::AssignTo(TChartZorvexAncestor& target) const {
    target.SeriesKind = SeriesKind;
    target.ChartType = ChartType;
    target.Id = Id;
    target.Width = Width;
    target.Height = Height;
    target.CH = CH;
    target.Palette = Palette;
    target.BackgroundColor = BackgroundColor;
    target.TransparentBackground = TransparentBackground;
    target.BorderVisible = BorderVisible;
    target.BorderColor = BorderColor;
    target.BorderWidth = BorderWidth;
    target.OwnColors = OwnColors;
    // Label settings are copied into the target's existing object, which keeps the label class of
    // its kind; title, subtitle and footer are replaced by clones instead.
    ChartLabels->AssignTo(*target.ChartLabels);
    target.Title = Title->Clone();
    target.Subtitle = Subtitle->Clone();
    target.Footer = Footer->Clone();
    target.Series.clear();
    for (const auto& source : Series) {
        std::unique_ptr<TSerieAncestor> series = SeriesFor(target, *source);
        source->AssignTo(*series);
        // Treemap series keep only two label contents: 3, the image, stays, and any other style
        // becomes 1, the point's name. A style of 2 thus loses the value. The rule also applies
        // when a treemap is cloned.
        if (dynamic_cast<TSerieTreeMap*>(series.get()) != nullptr && series->Labels->ContentStyle != 3) {
            series->Labels->ContentStyle = 1;
        }
        target.Series.push_back(std::move(series));
    }
}

void TChartZorvexAncestor::SetTitle(std::string_view text, bool visible) {
    // Converted to UTF-8 before splitting, so Lines holds one UTF-8 text per title line.
    Title->Lines = SplitLines(MarkedToUTF8(text));
    Title->Visible = visible;
}

void TChartZorvexAncestor::SetTitleText(std::string_view text) {
    SetTitle(text, Title->Visible);
}

// Returns the position of the first series with this id, or -1 when there is none.
int TChartZorvexAncestor::IndexOfSeries(std::string_view id) const {
    for (size_t i = 0; i < Series.size(); ++i) {
        if (Series[i]->Id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Sets the count for the chart and for each series. Negative numbers are ignored, so this cannot
// bring back the fallback to the linguistic options that a negative Decimals selects.
void TChartZorvexAncestor::SetDecimals(int decimals) {
    if (decimals < 0 || ChartLabels == nullptr) {
        return;
    }
    ChartLabels->Decimals = decimals;
    for (const auto& series : Series) {
        series->Labels->Decimals = decimals;
    }
}

// Has to run after SeriesKind is set, which is why the SetChartType methods end with it. Series
// added later keep their own kind until the next call. Returns the number of series.
int TChartZorvexAncestor::PropagateSeriesType() {
    for (const auto& series : Series) {
        series->Kind = SeriesKind;
    }
    return static_cast<int>(Series.size());
}

// Overwrites the label settings of each series with those of the chart; the label objects and
// their classes stay.
void TChartZorvexAncestor::ApplyLabelsToSeries() {
    for (const auto& series : Series) {
        ChartLabels->AssignTo(*series->Labels);
    }
}

TColorArray TChartZorvexAncestor::PaletteColors() const {
    // These two numbers select the chart's own colours; the others are looked up as predefined
    // palettes.
    if (Palette == 98 || Palette == 99) {
        return OwnColors;
    }
    return GetPaletteColors(Palette);
}

// Writes the kind's part, the legend if there is one, the property list, the series, the labels
// and then the three texts. ReadWhole depends on exactly this sequence, so a change here needs the
// same change there.
void TChartZorvexAncestor::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveKindPart(writer);
    if (const TLegend* legend = GetLegend()) {
        legend->SaveToWriter(writer);
    }
    TPropertyList list;
    list.SetInteger("T", SeriesKind);
    list.SetInteger("UI", ChartType);
    list.SetInteger("I", Id);
    list.SetInteger("W", Width);
    list.SetInteger("H", Height);
    list.SetInteger("PI", Palette);
    list.SetString("BC", ColorToString(BackgroundColor));
    list.SetInteger("BS", BorderWidth);
    list.SetBoolean("BT", TransparentBackground);
    list.SetBoolean("BV", BorderVisible);
    list.SetString("C", ColorToString(BorderColor));
    list.SetBoolean("TC", CustomTitle);
    // The count comes with numbered entries: two colours give PC = 2, CI0 and CI1.
    list.SetInteger("PC", static_cast<int32_t>(OwnColors.size()));
    for (size_t i = 0; i < OwnColors.size(); ++i) {
        list.SetString("CI" + IntToStr(static_cast<int64_t>(i)), ColorToString(OwnColors[i]));
    }
    // Only the number of series goes into the list; the series themselves follow behind it in the
    // stream.
    list.SetInteger("SC", static_cast<int32_t>(Series.size()));
    // Tells the reader that a footer follows the subtitle; without this entry ReadWhole reads
    // none.
    list.SetBoolean("F", true);
    list.SetBoolean("CH", CH);
    list.SaveToWriter(writer);
    for (const auto& series : Series) {
        // The class name precedes the object because the reader must create the right class before
        // it can load the fields.
        writer.WriteCodedString(series->ClassName());
        series->SaveToWriter(writer);
    }
    writer.WriteCodedString(ChartLabels->ClassName());
    ChartLabels->SaveToWriter(writer);
    Title->SaveToWriter(writer);
    Subtitle->SaveToWriter(writer);
    Footer->SaveToWriter(writer);
}

// Clone is virtual, so the temporary has the class of this chart, which the unchecked casts in the
// TakeRead overrides rely on. An exception while reading destroys the temporary and leaves this
// chart as it was.
void TChartZorvexAncestor::LoadFromReader(TAnsiDecodeReader& reader) {
    // The form is read into a model of the same class; this one changes only once all was read.
    const std::unique_ptr<TChartZorvexAncestor> read = Clone();
    read->ReadWhole(reader);
    TakeRead(*read);
}

// Moves the owned parts out of the read model, which must not be used afterwards. A kind with
// parts of its own overrides this, calls the inherited version and moves the rest; a field omitted
// here would be lost on loading.
void TChartZorvexAncestor::TakeRead(TChartZorvexAncestor& read) {
    SeriesKind = read.SeriesKind;
    ChartType = read.ChartType;
    CustomTitle = read.CustomTitle;
    Id = read.Id;
    Width = read.Width;
    Height = read.Height;
    ChartLabels = std::move(read.ChartLabels);
    OwnColors = std::move(read.OwnColors);
    Palette = read.Palette;
    BackgroundColor = read.BackgroundColor;
    TransparentBackground = read.TransparentBackground;
    BorderVisible = read.BorderVisible;
    BorderColor = read.BorderColor;
    BorderWidth = read.BorderWidth;
    Title = std::move(read.Title);
    Subtitle = std::move(read.Subtitle);
    Footer = std::move(read.Footer);
    Series = std::move(read.Series);
    CH = read.CH;
}

// Reads in the sequence of SaveToWriter. It changes the object step by step and may throw in
// between, so it is run on the temporary of LoadFromReader. Missing entries become 0 or false.
void TChartZorvexAncestor::ReadWhole(TAnsiDecodeReader& reader) {
    LoadKindPart(reader);
    if (TLegend* legend = GetLegend()) {
        legend->LoadFromReader(reader);
    }
    TPropertyList list;
    list.LoadFromReader(reader);
    const TColor background = StringToColor(list.GetString("BC", ""));
    const TColor border = StringToColor(list.GetString("C", ""));
    const int32_t colorCount = list.GetInteger("PC", 0);
    // Each colour has an entry of its own, so the count cannot exceed the number of entries in the
    // list. A damaged count, such as 1000 in a list of 20, raises an error here instead of running
    // the loop.
    if (colorCount < 0 || static_cast<size_t>(colorCount) > list.List().Count()) {
        throw EReadError("Invalid colour count in chart model: " + IntToStr(colorCount));
    }
    TColorArray colors;
    for (int32_t i = 0; i < colorCount; ++i) {
        TColor color = 0;
        // An unreadable colour becomes 0 rather than being skipped, so the colours behind it keep
        // their positions.
        if (!TryStringToColor(list.GetString("CI" + IntToStr(i), ""), color)) {
            color = 0;
        }
        colors.push_back(color);
    }
    const int32_t seriesCount = list.GetInteger("SC", 0);
    std::vector<std::unique_ptr<TSerieAncestor>> series;
    // The series lie directly behind the list, so exactly this many must be read before the
    // labels; otherwise the next class name would be taken from the wrong place.
    for (int32_t i = 0; i < seriesCount; ++i) {
        std::unique_ptr<TSerieAncestor> one = FactoryObjectChartOf<TSerieAncestor>(reader.ReadCodedString());
        one->LoadFromReader(reader);
        series.push_back(std::move(one));
    }
    std::unique_ptr<TLabelsAncestor> labels = FactoryObjectChartOf<TLabelsAncestor>(reader.ReadCodedString());
    labels->LoadFromReader(reader);

    SeriesKind = list.GetInteger("T", 0);
    ChartType = list.GetInteger("UI", 0);
    Id = list.GetInteger("I", 0);
    Width = list.GetInteger("W", 0);
    Height = list.GetInteger("H", 0);
    Palette = list.GetInteger("PI", 0);
    BackgroundColor = background;
    BorderWidth = list.GetInteger("BS", 0);
    TransparentBackground = list.GetBoolean("BT", false);
    BorderVisible = list.GetBoolean("BV", false);
    BorderColor = border;
    CustomTitle = list.GetBoolean("TC", false);
    OwnColors = std::move(colors);
    CH = list.GetBoolean("CH", false);
    Series = std::move(series);
    ChartLabels = std::move(labels);
    // The texts come last in the stream and are loaded into the existing objects, which need no
    // class name.
    Title->LoadFromReader(reader);
    Subtitle->LoadFromReader(reader);
    if (list.GetBoolean("F", false)) {
        Footer->LoadFromReader(reader);
    } else {
        // Data without the footer mark holds no footer; reading one would run past the chart's
        // data.
        Footer->Visible = false;
    }
}

void TChartZorvexAncestorWithLegend::TakeRead(TChartZorvexAncestor& read) {
    TChartZorvexAncestor::TakeRead(read);
    // The cast is unchecked: the read model must be a chart with a legend, which holds for a clone
    // of this one.
    Legend = std::move(static_cast<TChartZorvexAncestorWithLegend&>(read).Legend);
}

void TChartZorvexAncestorWithLegend::AssignTo(TChartZorvexAncestor& target) const {
    TChartZorvexAncestor::AssignTo(target);
    // A target without a legend, such as a gauge, simply receives the common fields.
    if (auto* withLegend = dynamic_cast<TChartZorvexAncestorWithLegend*>(&target)) {
        withLegend->Legend = Legend->Clone();
    }
}

// ---- TChartZorvexCommon ----

TChartZorvexCommon::TChartZorvexCommon()
    : CategoryAxis(std::make_unique<TAxeCommonX>()), ValueAxis(std::make_unique<TAxeCommon>()) {}

std::vector<std::string> TChartZorvexCommon::ChartLines() const {
    std::vector<std::string> lines = TChartZorvexAncestor::ChartLines();
    lines.push_back("options3d:" + Options3D.OptionsText());
    return lines;
}

std::vector<std::string> TChartZorvexCommon::PlotOptionLines() const {
    std::vector<std::string> lines;
    // Kind 3 is the line without point markers: type 16 leads to it, while type 17 leads to kind 4
    // and keeps them.
    if (SeriesKind == 3) {
        lines.emplace_back("marker:{enabled : false}");
    }
    if (Stacking) {
        lines.emplace_back("stacking : \"normal\"");
    }
    return lines;
}

std::vector<std::string> TChartZorvexCommon::LegendLines() const {
    std::vector<std::string> lines;
    // Stacked horizontal bars list their legend in reverse. Type 7 sets kind 2 with stacking and
    // gets the entry; type 2 is stacked too, but has kind 1.
    if (SeriesKind == 2 && Stacking) {
        lines.emplace_back("reversed:true");
    }
    lines.push_back(Legend->LegendBody(false));
    return lines;
}

std::unique_ptr<TChartZorvexAncestor> TChartZorvexCommon::Clone() const {
    auto copy = std::make_unique<TChartZorvexCommon>();
    AssignTo(*copy);
    return copy;
}

// Between charts of the common family axes, 3D options and stacking are carried over. A pie has no
// axes, so it takes the 3D options alone.
void TChartZorvexCommon::AssignTo(TChartZorvexAncestor& target) const {
    TChartZorvexAncestorWithLegend::AssignTo(target);
    if (auto* common = dynamic_cast<TChartZorvexCommon*>(&target)) {
        CategoryAxis->AssignTo(*common->CategoryAxis);
        ValueAxis->AssignTo(*common->ValueAxis);
        common->Options3D = Options3D;
        common->Stacking = Stacking;
    } else if (auto* pie = dynamic_cast<TChartZorvexPie*>(&target)) {
        pie->Options3D = Options3D;
    }
}

// Virtual so that the full-stack chart can insist on its own axis class; PlaceAxis asks here
// before it accepts a category axis.
bool TChartZorvexCommon::AcceptsCategoryAxis(const TAxe& axis) const {
    return dynamic_cast<const TAxeCommonX*>(&axis) != nullptr;
}

// Takes ownership in any case: an axis whose class does not fit is destroyed on return and the
// present axis stays. The chart thus never gets a null axis from here.
void TChartZorvexCommon::PlaceAxis(std::unique_ptr<TAxe> axis, bool valuePlace) {
    if (axis == nullptr) {
        return;
    }
    if (valuePlace) {
        if (dynamic_cast<const TAxeCommon*>(axis.get()) != nullptr) {
            ValueAxis = std::move(axis);
        }
    } else if (AcceptsCategoryAxis(*axis)) {
        CategoryAxis = std::move(axis);
    }
}

// Looks the number up in the table: 9 gives kind 2, 3D and stacked. A number outside the table
// keeps kind, 3D flag, stacking and legend place, but is still stored as ChartType.
void TChartZorvexCommon::SetChartType(int chartType) {
    struct TKind {
        int Type, Kind;
        bool ThreeD, Stacked;
    };
    static constexpr TKind kinds[] = {{1, 1, false, false}, {2, 1, false, true},  {3, 1, true, false},
                                      {4, 1, true, true},   {6, 2, false, false}, {7, 2, false, true},
                                      {8, 2, true, false},  {9, 2, true, true},   {31, 1, false, false},
                                      {16, 3, false, false}, {17, 4, false, false}, {18, 5, false, false},
                                      {19, 9, false, false}};
    for (const TKind& entry : kinds) {
        if (entry.Type == chartType) {
            SeriesKind = entry.Kind;
            Options3D.Enabled = entry.ThreeD;
            Stacking = entry.Stacked;
            // The line types get another legend place than the bar types and the bubble type 31.
            if (chartType >= 16 && chartType <= 19) {
                Legend->Place(1, 2, 1);
            } else {
                Legend->Place(2, 1, 0);
            }
        }
    }
    // The angles return to 0 with each call, so a rotation has to be set after the type.
    Options3D.Alpha = 0;
    Options3D.Beta = 0;
    ChartType = chartType;
    PropagateSeriesType();
}

void TChartZorvexCommon::SaveKindPart(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetBoolean("S", Stacking);
    list.SaveToWriter(writer);
    // The axes are written with their class names because the category axis may be of the
    // full-stack class.
    writer.WriteCodedString(CategoryAxis->ClassName());
    CategoryAxis->SaveToWriter(writer);
    writer.WriteCodedString(ValueAxis->ClassName());
    ValueAxis->SaveToWriter(writer);
    Options3D.SaveToWriter(writer);
}

void TChartZorvexCommon::LoadKindPart(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    Stacking = list.GetBoolean("S", false);
    // Each axis is read completely before it replaces the present one. The sequence is that of
    // SaveKindPart: stacking, category axis, value axis, 3D options.
    std::unique_ptr<TAxe> category = FactoryObjectChartOf<TAxe>(reader.ReadCodedString());
    category->LoadFromReader(reader);
    CategoryAxis = std::move(category);
    std::unique_ptr<TAxe> value = FactoryObjectChartOf<TAxe>(reader.ReadCodedString());
    value->LoadFromReader(reader);
    ValueAxis = std::move(value);
    Options3D.LoadFromReader(reader);
}

// The inherited version moves the common fields and the legend; the axes moved here leave the read
// model without any.
void TChartZorvexCommon::TakeRead(TChartZorvexAncestor& read) {
    TChartZorvexAncestorWithLegend::TakeRead(read);
    auto& common = static_cast<TChartZorvexCommon&>(read);
    CategoryAxis = std::move(common.CategoryAxis);
    ValueAxis = std::move(common.ValueAxis);
    Options3D = common.Options3D;
    Stacking = common.Stacking;
}

// ---- TChartZorvexPoint ----

std::unique_ptr<TChartZorvexAncestor> TChartZorvexPoint::Clone() const {
    auto copy = std::make_unique<TChartZorvexPoint>();
    AssignTo(*copy);
    return copy;
}

void TChartZorvexPoint::SetChartType(int chartType) {
    // Type 29 is the one that sets the kind and turns 3D off; other numbers are just recorded and
    // passed through with the present kind.
    if (chartType == 29) {
        SeriesKind = 6;
        Options3D.Enabled = false;
    }
    ChartType = chartType;
    PropagateSeriesType();
}

// Counts the scatter series instead of using the size of the list, so one scatter series still
// counts as single when series of an unrelated class stand beside it.
bool TChartZorvexPoint::IsSingleSeries() const {
    int scatter = 0;
    for (const auto& series : Series) {
        if (dynamic_cast<const TSerieScatter*>(series.get()) != nullptr) {
            ++scatter;
        }
    }
    return scatter == 1;
}

// ---- TChartZorvexFullStack ----

TChartZorvexFullStack::TChartZorvexFullStack() {
    // Replaces the axis made by the inherited constructor, because AcceptsCategoryAxis takes no
    // other class in this chart.
    CategoryAxis = std::make_unique<TAxeCommonXToFullBarChart>();
    auto labels = std::make_unique<TLabelsFullStack>();
    labels->Inside = true;
    ChartLabels = std::move(labels);
    SeriesKind = 2;
    ChartType = 2;
    Stacking = true;
}

std::unique_ptr<TChartZorvexAncestor> TChartZorvexFullStack::Clone() const {
    auto copy = std::make_unique<TChartZorvexFullStack>();
    AssignTo(*copy);
    return copy;
}

// Stacking is set again after the inherited copy, since a full-stack chart must never end up
// unstacked.
void TChartZorvexFullStack::AssignTo(TChartZorvexAncestor& target) const {
    TChartZorvexCommon::AssignTo(target);
    if (auto* fullStack = dynamic_cast<TChartZorvexFullStack*>(&target)) {
        fullStack->Stacking = true;
    }
}

bool TChartZorvexFullStack::AcceptsCategoryAxis(const TAxe& axis) const {
    // Narrower than the inherited test: an ordinary category axis is refused and the present one
    // stays.
    return dynamic_cast<const TAxeCommonXToFullBarChart*>(&axis) != nullptr;
}

void TChartZorvexFullStack::SetChartType(int chartType) {
    // 11 and 12 are vertical, 13 and 14 horizontal, and the even ones are 3D: 14 gives kind 2 with
    // 3D, 11 gives kind 1 without.
    if (chartType >= 11 && chartType <= 14) {
        SeriesKind = chartType <= 12 ? 1 : 2;
        Options3D.Enabled = chartType == 12 || chartType == 14;
        Legend->Place(2, 1, 0);
    }
    Options3D.Alpha = 0;
    Options3D.Beta = 0;
    // Set before ApplyLabelsToSeries so that the series receive it as well. That call replaces
    // label settings made on single series, so those belong after SetChartType.
    ChartLabels->Inside = true;
    Stacking = true;
    // The category axis is hidden together with its labels; the data labels can name the series
    // instead.
    CategoryAxis->Labels->Enabled = false;
    CategoryAxis->Visible = false;
    ChartType = chartType;
    ApplyLabelsToSeries();
    PropagateSeriesType();
}

// ---- TChartZorvexPolar ----

TChartZorvexPolar::TChartZorvexPolar()
    : CategoryAxis(std::make_unique<TAxePolarX>()), ValueAxis(std::make_unique<TAxePolar>()) {
    // Grid lines are switched on from the start, and SetChartType restores them.
    CategoryAxis->Grid = true;
}

std::vector<std::string> TChartZorvexPolar::ChartLines() const {
    std::vector<std::string> lines = TChartZorvexAncestor::ChartLines();
    // Makes Highcharts bend the axes of an ordinary series type into a circle.
    lines.emplace_back("polar: true");
    return lines;
}

std::unique_ptr<TChartZorvexAncestor> TChartZorvexPolar::Clone() const {
    auto copy = std::make_unique<TChartZorvexPolar>();
    AssignTo(*copy);
    return copy;
}

// A target of the common family also takes the axis settings. They are copied into its existing
// axes, so it keeps the axis classes it needs.
void TChartZorvexPolar::AssignTo(TChartZorvexAncestor& target) const {
    TChartZorvexAncestorWithLegend::AssignTo(target);
    if (auto* polar = dynamic_cast<TChartZorvexPolar*>(&target)) {
        CategoryAxis->AssignTo(*polar->CategoryAxis);
        ValueAxis->AssignTo(*polar->ValueAxis);
    } else if (auto* common = dynamic_cast<TChartZorvexCommon*>(&target)) {
        CategoryAxis->AssignTo(*common->CategoryAxis);
        ValueAxis->AssignTo(*common->ValueAxis);
    }
}

// An axis of another class, or null, is dropped and the present axis stays, so CategoryAxis
// remains usable.
void TChartZorvexPolar::SetXAxis(std::unique_ptr<TAxe> axis) {
    if (axis != nullptr && dynamic_cast<const TAxePolarX*>(axis.get()) != nullptr) {
        CategoryAxis = std::move(axis);
    }
}

void TChartZorvexPolar::SetYAxis(std::unique_ptr<TAxe> axis) {
    // A TAxePolarX is refused even if it passes as a TAxePolar, because it belongs in the category
    // place.
    if (axis != nullptr && dynamic_cast<const TAxePolar*>(axis.get()) != nullptr &&
        dynamic_cast<const TAxePolarX*>(axis.get()) == nullptr) {
        ValueAxis = std::move(axis);
    }
}

void TChartZorvexPolar::SetChartType(int chartType) {
    if (chartType >= 33 && chartType <= 35) {
        // Maps 33, 34 and 35 to the kinds 3, 4 and 5, the same kinds that the line types 16 to 18
        // use.
        SeriesKind = chartType - 30;
    }
    // Both axes are hidden for any type number, while the grid of the category axis stays on.
    CategoryAxis->Visible = false;
    ValueAxis->Visible = false;
    CategoryAxis->Grid = true;
    ChartType = chartType;
    PropagateSeriesType();
}

void TChartZorvexPolar::SaveKindPart(TAnsiEncodeWriter& writer) const {
    // Written without class names, unlike the axes of the common kind: LoadKindPart loads them
    // into the axis objects the chart already holds, so their classes and their sequence are
    // fixed.
    CategoryAxis->SaveToWriter(writer);
    ValueAxis->SaveToWriter(writer);
}

void TChartZorvexPolar::LoadKindPart(TAnsiDecodeReader& reader) {
    CategoryAxis->LoadFromReader(reader);
    ValueAxis->LoadFromReader(reader);
}

void TChartZorvexPolar::TakeRead(TChartZorvexAncestor& read) {
    TChartZorvexAncestorWithLegend::TakeRead(read);
    auto& polar = static_cast<TChartZorvexPolar&>(read);
    CategoryAxis = std::move(polar.CategoryAxis);
    ValueAxis = std::move(polar.ValueAxis);
}

void TChartZorvexPie::TakeRead(TChartZorvexAncestor& read) {
    TChartZorvexAncestorWithLegend::TakeRead(read);
    Options3D = static_cast<TChartZorvexPie&>(read).Options3D;
}

void TChartZorvexGauge::TakeRead(TChartZorvexAncestor& read) {
    // Calls the plain base version, as a gauge has no legend to move.
    TChartZorvexAncestor::TakeRead(read);
    GaugeAxis = std::move(static_cast<TChartZorvexGauge&>(read).GaugeAxis);
}

// ---- TChartZorvexPie ----

TChartZorvexPie::TChartZorvexPie() {
    // The chart-wide labels must be pie labels, which write a format string and a distance; the
    // default TLabels would write a function.
    ChartLabels = std::make_unique<TLabelsPie>();
    SeriesKind = 7;
    Legend->Place(2, 1, 0);
}

std::vector<std::string> TChartZorvexPie::ChartLines() const {
    std::vector<std::string> lines = TChartZorvexAncestor::ChartLines();
    lines.push_back("options3d:" + Options3D.OptionsText());
    return lines;
}

std::vector<std::string> TChartZorvexPie::PlotOptionLines() const {
    std::vector<std::string> lines{"showInLegend : true", "allowPointSelect: true"};
    // Kind 8 is the donut, set by the types 24 to 27; the inner size cuts the hole.
    if (SeriesKind == 8) {
        lines.emplace_back("innerSize: \"50%\"");
    }
    // The slices need a depth of their own, or a 3D pie would be drawn without thickness.
    if (Options3D.Enabled) {
        lines.emplace_back("depth : 35");
    }
    return lines;
}

std::unique_ptr<TChartZorvexAncestor> TChartZorvexPie::Clone() const {
    auto copy = std::make_unique<TChartZorvexPie>();
    AssignTo(*copy);
    return copy;
}

// The 3D options also survive the change to the common family. Axes and stacking have no
// counterpart here, so the target keeps its own.
void TChartZorvexPie::AssignTo(TChartZorvexAncestor& target) const {
    TChartZorvexAncestorWithLegend::AssignTo(target);
    if (auto* common = dynamic_cast<TChartZorvexCommon*>(&target)) {
        common->Options3D = Options3D;
    } else if (auto* pie = dynamic_cast<TChartZorvexPie*>(&target)) {
        pie->Options3D = Options3D;
    }
}

void TChartZorvexPie::SetChartType(int chartType) {
    // 20 to 23 are pies and 24 to 27 donuts, the odd ones in 3D: 21 gives kind 7 with 3D, 26 gives
    // kind 8 without.
    if (chartType >= 20 && chartType <= 27) {
        SeriesKind = chartType <= 23 ? 7 : 8;
        Options3D.Enabled = chartType % 2 == 1;
        Legend->Place(2, 1, 0);
    }
    // The tilt is reset for any type number, so angles of one's own have to be set afterwards.
    Options3D.Beta = 10;
    Options3D.Alpha = 0;
    ChartType = chartType;
    PropagateSeriesType();
}

// ---- TChartZorvexItems ----

TChartZorvexItems::TChartZorvexItems() = default;

std::unique_ptr<TChartZorvexAncestor> TChartZorvexItems::Clone() const {
    auto copy = std::make_unique<TChartZorvexItems>();
    AssignTo(*copy);
    return copy;
}

void TChartZorvexItems::SetChartType(int chartType) {
    // This chart has a single kind, so the number is recorded without a range check.
    SeriesKind = 13;
    ChartType = chartType;
    PropagateSeriesType();
}

// ---- TChartZorvexGauge ----

TChartZorvexGauge::TChartZorvexGauge(int chartType) : GaugeAxis(std::make_unique<TAxeGauge>(chartType)) {
    SeriesKind = 10;
    ChartType = chartType;
}

std::unique_ptr<TChartZorvexAncestor> TChartZorvexGauge::Clone() const {
    auto copy = std::make_unique<TChartZorvexGauge>();
    AssignTo(*copy);
    return copy;
}

void TChartZorvexGauge::AssignTo(TChartZorvexAncestor& target) const {
    // Skips the version with a legend; the axis goes along only to another gauge.
    TChartZorvexAncestor::AssignTo(target);
    if (auto* gauge = dynamic_cast<TChartZorvexGauge*>(&target)) {
        GaugeAxis->AssignTo(*gauge->GaugeAxis);
    }
}

void TChartZorvexGauge::SetYAxis(std::unique_ptr<TAxe> axis) {
    // Any other class, or null, is dropped, so the gauge keeps a usable axis.
    if (axis != nullptr && dynamic_cast<const TAxeGauge*>(axis.get()) != nullptr) {
        GaugeAxis = std::move(axis);
    }
}

void TChartZorvexGauge::SetChartType(int chartType) {
    ChartType = chartType;
    if (chartType >= 36 && chartType <= 39) {
        SeriesKind = 10;
    }
    // A new axis replaces the present one with all its settings. An axis given through SetYAxis
    // therefore has to come after this call.
    GaugeAxis = std::make_unique<TAxeGauge>(chartType);
    if (!Series.empty()) {
        // The size also serves as the label's upward shift in DataLabelsText. It reaches only the
        // first series, and only if that was added before the type is set.
        Series.front()->Labels->TextStyle.Size = 40;
    }
    PropagateSeriesType();
}

void TChartZorvexGauge::AfterSeriesMembers(std::vector<std::string>& members) const {
    // Draws the half circle: angles from -90 to 90, with the centre low in the chart at 85 % of
    // its height so that the arc fills it.
    members.emplace_back("pane:{center:[\"50%\",\"85%\"],size:\"100%\",startAngle:-90,endAngle:90,background:{"
                         "backgroundColor:(Highcharts.theme&&Highcharts.theme.background2)||\"#EEE\",innerRadius:"
                         "\"60%\",outerRadius:\"100%\",shape:\"arc\"}}");
    members.emplace_back("tooltip: {enabled: false}");
}

// ---- TChartZorvexTreeMap ----

TChartZorvexTreeMap::TChartZorvexTreeMap() {
    ChartLabels = std::make_unique<TLabelsTreemap>();
    SeriesKind = 11;
}

TChartZorvexTreeMap::TChartZorvexTreeMap(int chartType) : TChartZorvexTreeMap() {
    // 40 selects kind 11 and any other number kind 12, unlike SetChartType, which reacts to 40 and
    // 41 alone.
    SeriesKind = chartType == 40 ? 11 : 12;
    ChartType = chartType;
}

// Only the first series is written. Its text holds a colour marker for each place to be coloured,
// and the markers are filled here because the palette belongs to the chart.
std::string TChartZorvexTreeMap::SeriesText(bool noAnimation, const TChartScriptSettings& settings) const {
    std::string text;
    if (!Series.empty()) {
        text = Series.front()->SeriesObjectText(false, 1, noAnimation, settings);
        const TColorArray colors = PaletteColors();
        // Without colours the place-holders stay as they are.
        size_t next = 0;
        constexpr std::string_view placeholder = "#COLOR#";
        // The check for an empty palette also keeps the body from indexing an empty list and from
        // a remainder by zero.
        for (size_t at = colors.empty() ? std::string::npos : text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at)) {
            const std::string color = ColorToHex(colors[next]);
            text.replace(at, placeholder.size(), color);
            // Continues behind the inserted colour.
            at += color.size();
            // Starts over when the colours run out: with two colours, three markers get the first,
            // the second and the first again.
            next = (next + 1) % colors.size();
        }
    }
    return "series: [" + text + "]";
}

std::unique_ptr<TChartZorvexAncestor> TChartZorvexTreeMap::Clone() const {
    auto copy = std::make_unique<TChartZorvexTreeMap>();
    AssignTo(*copy);
    return copy;
}

void TChartZorvexTreeMap::SetChartType(int chartType) {
    if (chartType == 40) {
        SeriesKind = 11;
    } else if (chartType == 41) {
        SeriesKind = 12;
    }
    // Copies the chart's label settings over those of the series, so changes to the labels of a
    // single series belong after this call.
    ApplyLabelsToSeries();
    PropagateSeriesType();
}

} // namespace oxbrow
