/*
 * Keeps a cross tab's desktop chart settings with a main and a template chart, and moves them
 * between live objects and a stored property list. A non-empty PendingMain marks a property that
 * was read but not restored: saving and cloning then pass the stored texts on, and a new title
 * waits. RestoreCharts ends that state by parsing the texts into charts. The free functions at the
 * end turn a question's graph settings into a chart model, and decide whether the template series
 * colours each point.
 */
#include "reporting/ChartProperty.h"

#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/StringFunctions.h"
#include "analysis/CrossTabParts.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DisplayProperties.h"
#include "analysis/DynamicCrossTab.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartModelFilling.h"
#include "reporting/ChartThemes.h"
#include "reporting/DesktopChartFilling.h"

namespace oxbrow {

namespace {

// Built during static initialisation, so the class name is registered with its factory before main
// runs.
const TModelClassRegistrar registerChartProperty{
    {"TChartProperty", NewModelObject<TChartProperty>},
};

// These three equal the initial values of ChartType, Theme and Palette in the class. Change both
// sides together, or a new property's numbers will not describe the charts it was built with.
constexpr int NewChartType = 8;
constexpr int NewTheme = 14;
constexpr int NewPalette = 32;

std::string ChartToHex(const TDesktopChart& chart) {
    const std::string text = SaveChartText(chart);
    return BytesToHex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string HexToChartText(std::string_view hex) {
    const TBytes bytes = HexToBytes(hex);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TColorArray& GlobalChartColors() {
    static TColorArray colors;
    return colors;
}

TChartProperty::TChartProperty() {
    NewMainChart();
    NewTemplateChart();
    // This is a copy: a later change to the global list does not reach this property until
    // RestoreCharts runs without stored colours.
    Colors = GlobalChartColors();
}

TChartProperty::~TChartProperty() = default;

void TChartProperty::NewMainChart() {
    MainChart = std::make_unique<TDesktopChart>();
    TDesktopChart& chart = *MainChart;
    chart.RightAxis.Visible = false;
    chart.TopAxis.Visible = false;
    chart.LeftAxis.CropLabels = true;
    chart.BottomAxis.CropLabels = true;
    ApplyChartTheme(GetChartThemeClass(NewTheme), chart, NewPalette);
    // The grid and legend settings follow the theme, and the colour, zoom and panning settings
    // also follow SetupChartForType, so these values win over whatever those calls write.
    chart.LeftAxis.GridCentered = false;
    chart.BottomAxis.GridCentered = true;
    chart.Legend.Alignment = TLegendAlignment::Bottom;
    SetupChartForType(chart, this, NewChartType, false, false, 0, true);
    chart.Color = RgbHexToColor("FEFEFE");
    chart.AllowZoom = false;
    chart.Panning = false;
}

void TChartProperty::NewTemplateChart() {
    TemplateChart = std::make_unique<TDesktopChart>();
    TChartSeries& series = TemplateChart->AddSeries(TSeriesClass::Bar, "Global", "Global_All_007");
    SetupSeriesForType(series, NewChartType, true, nullptr);
    // Set after SetupSeriesForType so that false is the starting value; UpdateColorEachPoint may
    // turn it on later.
    series.ColorEachPoint = false;
    ApplyChartTheme(GetChartThemeClass(NewTheme), *TemplateChart, NewPalette);
}

std::unique_ptr<TModelObject> TChartProperty::CloneChartProperty() const {
    return Clone();
}

// The new object's constructor has already built default charts, and they are then overwritten or,
// for a pending source, left as they are.
std::unique_ptr<TChartProperty> TChartProperty::Clone() const {
    auto copy = std::make_unique<TChartProperty>();
    copy->Palette = Palette;
    copy->Theme = Theme;
    copy->ChartType = ChartType;
    copy->Width = Width;
    copy->Height = Height;
    copy->ApplyMarks = ApplyMarks;
    copy->ApplyStyle = ApplyStyle;
    copy->TitleFixed = TitleFixed;
    copy->PendingTitle = PendingTitle;
    // A pending source is copied as text without parsing, so a text that is no chart raises its
    // error only when the copy is restored.
    if (IsPending()) {
        copy->PendingMain = PendingMain;
        copy->PendingTemplate = PendingTemplate;
        copy->StoredColors = StoredColors;
        return copy;
    }
    copy->Colors = Colors;
    if (MainChart != nullptr) {
        ResetChart(*copy->MainChart);
        // The chart travels through its text form, so only what SaveChartText writes is carried
        // over. The size and theme number are then set from the copy's own fields.
        LoadChartText(*copy->MainChart, SaveChartText(*MainChart));
        // A negative size is replaced in the copy only: with Width -5 the copy ends with 600 and
        // the source keeps -5.
        copy->ApplySize(copy->MainChart.get());
        copy->MainChart->ThemeNumber = Theme;
    }
    if (TemplateChart != nullptr) {
        ResetChart(*copy->TemplateChart);
        LoadChartText(*copy->TemplateChart, SaveChartText(*TemplateChart));
    }
    return copy;
}

void TChartProperty::SetTitle(std::string_view text) {
    if (IsPending()) {
        PendingTitle = std::string(text);
        return;
    }
    if (MainChart == nullptr) {
        return;
    }
    std::vector<std::string> lines;
    std::string rest(text);
    while (!rest.empty()) {
        const size_t before = rest.size();
        lines.push_back(CutTextToLength(rest, 70));
        // CutTextToLength takes a piece off the front of rest. If it ever leaves rest as long as
        // before, the whole remainder becomes the last line, since the loop would otherwise not
        // end.
        if (rest.size() == before) {
            lines.back() = rest;
            break;
        }
    }
    // An empty text leaves no lines here, yet still makes the title visible.
    MainChart->Title.Lines = lines;
    MainChart->Title.Visible = true;
}

void TChartProperty::ApplySize(TDesktopChart* chart) {
    // A null chart returns before the size fields are touched, so negative values stay. Zero is
    // not negative and is kept as a size.
    if (chart == nullptr) {
        return;
    }
    if (Width < 0) {
        Width = 600;
    }
    if (Height < 0) {
        Height = 440;
    }
    chart->Width = Width;
    chart->Height = Height;
}

void TChartProperty::SetColorEachPoint(bool flag) {
    if (TemplateChart != nullptr && !TemplateChart->Series.empty()) {
        TemplateChart->Series.front()->ColorEachPoint = flag;
    }
}

void TChartProperty::RestoreCharts() {
    // This runs even when nothing is pending, so each call resets Colors to the stored list or,
    // without one, to the global list.
    Colors = StoredColors.empty() ? GlobalChartColors() : StoredColors;
    if (MainChart == nullptr) {
        NewMainChart();
    }
    if (!PendingMain.empty()) {
        // The text is loaded into a separate chart that replaces MainChart only on success. If
        // loading throws, the old chart and PendingMain both remain and the property is still
        // pending.
        auto chart = std::make_unique<TDesktopChart>();
        ResetChart(*chart);
        LoadChartText(*chart, HexToChartText(PendingMain));
        MainChart = std::move(chart);
        ApplySize(MainChart.get());
        MainChart->ThemeNumber = Theme;
        // Must be cleared before SetTitle is called: while the property is pending, SetTitle would
        // only put the text back into PendingTitle.
        PendingMain.clear();
        if (!PendingTitle.empty()) {
            // SetTitle takes a view, so the text is copied before PendingTitle is cleared.
            const std::string title = PendingTitle;
            PendingTitle.clear();
            SetTitle(title);
        }
    }
    if (TemplateChart == nullptr) {
        NewTemplateChart();
    }
    if (!PendingTemplate.empty()) {
        auto chart = std::make_unique<TDesktopChart>();
        LoadChartText(*chart, HexToChartText(PendingTemplate));
        TemplateChart = std::move(chart);
        PendingTemplate.clear();
    }
}

void TChartProperty::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    const bool pending = IsPending();
    properties.SetString("Ch", pending ? PendingMain : MainChart != nullptr ? ChartToHex(*MainChart) : "");
    properties.SetString("GCh", pending ? PendingTemplate
                                        : TemplateChart != nullptr ? ChartToHex(*TemplateChart) : "");
    properties.SetInteger("P", Palette);
    properties.SetInteger("T", Theme);
    properties.SetInteger("G", ChartType);
    properties.SetInteger("W", Width);
    properties.SetInteger("H", Height);
    properties.SetBoolean("Gm", ApplyMarks);
    properties.SetBoolean("Gs", ApplyStyle);
    properties.SetBoolean("Pt", TitleFixed);
    properties.SetString("Nt", PendingTitle);
    // While pending, Colors still holds the list from before the load, so the stored list is
    // written. Once restored, Colors is written unless it is empty.
    const TColorArray& colors = pending || Colors.empty() ? StoredColors : Colors;
    properties.SetInteger("Pc", static_cast<int32_t>(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i) {
        properties.SetInteger("Pi" + std::to_string(i), colors[i]);
    }
    properties.SaveToWriter(writer);
}

// Everything is read into locals first, so an exception leaves the property as it was. The charts
// and Colors do not change here; they wait for RestoreCharts.
void TChartProperty::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const std::string main = properties.GetString("Ch", "");
    const std::string templ = properties.GetString("GCh", "");
    // These defaults are for names absent from the save and differ from those of a new property:
    // palette 5 instead of 32, chart type 1 instead of 8.
    const int32_t palette = properties.GetInteger("P", 5);
    const int32_t theme = properties.GetInteger("T", 14);
    const int32_t chartType = properties.GetInteger("G", 1);
    const int32_t width = properties.GetInteger("W", 600);
    const int32_t height = properties.GetInteger("H", 440);
    const bool marks = properties.GetBoolean("Gm", true);
    const bool style = properties.GetBoolean("Gs", true);
    const bool fixed = properties.GetBoolean("Pt", false);
    const std::string title = properties.GetString("Nt", "");
    const int32_t count = properties.GetInteger("Pc", 0);
    // Each colour has an entry of its own, so a count above the number of entries cannot be right;
    // the check also bounds the loop. A list holding only Pc=9 has one entry and is refused.
    if (count < 0 || static_cast<size_t>(count) > properties.List().Count()) {
        throw EReadError("Invalid colour count in a chart property: " + std::to_string(count));
    }
    TColorArray colors;
    for (int32_t i = 0; i < count; ++i) {
        colors.push_back(properties.GetInteger("Pi" + std::to_string(i), 0));
    }
    PendingMain = main;
    PendingTemplate = templ;
    Palette = palette;
    Theme = theme;
    ChartType = chartType;
    Width = width;
    Height = height;
    ApplyMarks = marks;
    ApplyStyle = style;
    TitleFixed = fixed;
    PendingTitle = title;
    StoredColors = std::move(colors);
}

int GraphChartType(const TGraphProperties& settings, bool fullBars) {
    switch (settings.G) {
    case 0:
        return settings.V ? 21 : 20;
    case 1:
        return settings.V ? 18 : 16;
    case 2:
        // fullBars overrides the 3D flag: G = 2 gives 3 with or without V, and G = 3 gives 4 even
        // when V would give 8. Pies and lines ignore it.
        return fullBars ? 3 : settings.V ? 3 : 1;
    case 3:
        return fullBars ? 4 : settings.V ? 8 : 6;
    default:
        return 0;
    }
}

void SetCrossTabChartType(const TGraphProperties& settings, TDynCrossTab& crossTab, bool fullBars) {
    const int type = GraphChartType(settings, fullBars);
    if (type == 0) {
        return;
    }
    // Owns the default model when the cross tab has no usable one. It must outlive the conversion,
    // because current then points into it.
    std::unique_ptr<TModelObject> fresh;
    const auto* current = dynamic_cast<const TChartZorvexAncestor*>(crossTab.ChartModel());
    if (current == nullptr) {
        fresh = MakeChartModel(DefaultChartModelClass);
        current = dynamic_cast<const TChartZorvexAncestor*>(fresh.get());
    }
    if (current == nullptr) {
        return;
    }
    std::unique_ptr<TChartZorvexAncestor> model = ConvertChartModel(*current, type);
    // The cross tab is changed only once a converted model exists, so a failed conversion leaves
    // its chart in place.
    if (model != nullptr) {
        crossTab.SetChartModel(std::move(model));
    }
}

void UpdateColorEachPoint(TDynCrossTab& crossTab) {
    auto* property = dynamic_cast<TChartProperty*>(crossTab.ChartProperty());
    if (property == nullptr) {
        return;
    }
    const TDynCrossAxis& axis = crossTab.YAxis();
    // An empty axis settles the answer at once. With one leaf, it must be a TDynCrossElement that
    // is numeric; two or more leaves give false.
    bool flag = axis.IsEmpty();
    if (!flag && axis.LeafCount() == 1) {
        const auto* element = dynamic_cast<const TDynCrossElement*>(axis.LeafAt(0));
        flag = element != nullptr && element->IsNumeric();
    }
    property->SetColorEachPoint(flag);
}

} // namespace oxbrow
