/*
 * Builds the HTML of three dashboard elements: a cross tab shown as chart, table or both, a tag
 * cloud with its term table, and a text or picture link tied to a data view. Each Render starts
 * from the element frame and puts its content where the frame's placeholder stands. Outside server
 * mode the cross tab and tag cloud compute their results first and write them into the page, while
 * server mode writes loaders and empty containers instead. The cross tab's computation must run
 * before its parts are written and is released after them. Loading reads the stream in the order
 * saving wrote it, with the property list first and the common element part last.
 */
#include "reporting/DashBoardResults.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "items/AnalysisQuestions.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartModelFilling.h"
#include "reporting/ChartPicture.h"
#include "reporting/ChartProperty.h"
#include "reporting/ChartScript.h"
#include "reporting/DesktopChart.h"
#include "reporting/DesktopChartFilling.h"
#include "reporting/Authentication.h"
#include "reporting/DashBoardDataView.h"
#include "reporting/DashBoardUtils.h"
#include "reporting/ReportTables.h"
#include "analysis/CrossTabWarnings.h"
#include "Commun/CodePage.h"
#include "reporting/TagCloudParams.h"
#include "respondents/DataView.h"
#include "respondents/TermObjectArray.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

constexpr int ThreadTextFile = 147;

// Null both when the node has no dashboard and when the dashboard has no theme, so callers need a
// single check.
const TDashBoardTheme* ThemeOf(const TDashBoardTree& node) {
    const TDashBoard* dashBoard = node.GetDashBoard();
    return dashBoard != nullptr ? dashBoard->GetTheme() : nullptr;
}

// Without a theme the result is an empty string, which leaves the chart part without a picture.
std::string ThemeDefaultGraph(const TDashBoardTree& node) {
    const TDashBoardTheme* theme = ThemeOf(node);
    if (theme == nullptr) {
        return {};
    }
    // Folder and file name are converted to UTF-8 first and entity-encoded last, so that a
    // character such as an ampersand in the folder name cannot break the src attribute.
    return "<img src=\"" + EncodeHtmlEntities(LinesToUtf8(theme->Folder) + "\\" + LinesToUtf8(ThemePictureFile(*theme, "graphdefault"))) + "\">";
}

// A part of a two-part element: its own div shell holding the content, its id suffixed.
std::string PartHtml(const TDBEElement& element, int indent, const TDashRenderArgs& args, const std::string& content,
                     const std::string& suffix) {
    std::string shell = element.RenderShell(indent, args.DesignMode, args.LocalPreview);
    shell = ReplaceFirst(shell, "<#CONTENT>", content);
    const std::string id = element.GetHtmlId();
    // Only the first occurrence of the id gets the suffix. The content is already in place here
    // and may hold the same id, as the chart's image tag does, so the shell's own id has to come
    // before the content.
    return ReplaceFirst(shell, id, id + suffix);
}

// The two parts in the element's arrangement.
std::string ArrangeParts(const TDashRenderArgs& args, bool showChart, bool showTable, int32_t arrangement,
                         const std::string& chart, const std::string& table) {
    // Arrangement 2 and 3 put the parts side by side, 1 and 3 put the table first, and other
    // values stack the chart above the table. With 3 and both parts shown, the table stands on the
    // left. With 3 and the chart alone, nothing is side by side and the chart is written without a
    // container, because the hidden part arrives as an empty string.
    const bool sideBySide = showChart && showTable && (arrangement == 2 || arrangement == 3);
    const bool tableFirst = arrangement == 1 || arrangement == 3;
    const std::string& first = tableFirst ? table : chart;
    const std::string& second = tableFirst ? chart : table;
    // Design mode lays the two halves out with an HTML table of two 50% cells, while the other
    // modes rely on the container's class.
    if (args.DesignMode && sideBySide) {
        return "<table><tr><td width=\"50%\">" + first + "</td><td width=\"50%\">" + second + "</td></tr></table>";
    }
    std::string parts = first + second;
    if (sideBySide) {
        parts = "<div  class=\"DoubleHorizElementContainer\" style=\"\" >" + parts + "</div>";
    }
    return parts;
}

// The element frame with the element's own style removed from its div.
std::string FrameWithoutStyle(const TDBEElement& element, const TDashRenderArgs& args, const std::string& html) {
    // The flag has to give the same style the frame was written with, or the search finds nothing
    // to remove. For the two elements with parts, design mode and local preview yield an empty
    // style and the frame comes back unchanged.
    const std::string style = element.GetHtmlStyle(args.DesignMode || args.LocalPreview);
    return style.empty() ? html : ReplaceFirst(html, style, "");
}

// A string setting that keeps its default when absent and may be empty when present.
std::string CsvSetting(const TPropertyList& properties, std::string_view tag, std::string_view fallback) {
    // Testing for the tag first keeps a deliberately empty value apart from a missing one: a
    // stored empty text delimiter stays empty, while a missing one becomes the fallback.
    return properties.HasTag(tag) ? properties.GetString(tag, "") : std::string(fallback);
}

// An interactive-table node that carries a cross tab it does not own: the node lets go of it
// when it goes.
class TCarryingTable final : public TAnalysisTreeInteractiveTable {
public:
    // The base class holds its cross tab in an owning pointer, so from here until the destructor
    // runs the node looks like the owner of an object that belongs to someone else.
    explicit TCarryingTable(TDynCrossTab& crossTab) { fCrossTab.reset(&crossTab); }
    // Runs before the base members are destroyed. Without the release the base would delete a
    // cross tab that its real owner still uses.
    ~TCarryingTable() override { (void)fCrossTab.release(); }
    TCarryingTable(const TCarryingTable&) = delete;
    TCarryingTable& operator=(const TCarryingTable&) = delete;
};

} // namespace

// ---- TDBETCD ----

TDBETCD::TDBETCD(int32_t id) : TDBEElement(id) {}

TDBETCD::~TDBETCD() = default;

// The copy keeps the same NodeId and so refers to the same analysis node as the original; only a
// private cross tab is duplicated. Relink is what gives an element a node of its own.
std::unique_ptr<TDashBoardTree> TDBETCD::Clone() const {
    auto copy = std::make_unique<TDBETCD>(Id);
    copy->NodeId = NodeId;
    copy->ShowChart = ShowChart;
    copy->ShowTable = ShowTable;
    copy->Arrangement = Arrangement;
    copy->OwnCrossTab = OwnCrossTab != nullptr ? OwnCrossTab->Clone() : nullptr;
    CopyElementPartsTo(*copy);
    return copy;
}

// A private cross tab takes precedence over the one in the analysis tree. The cast gives null both
// for an unknown id and for a node of another kind, so the result must be checked. The pointer is
// borrowed and stays with its owner.
TDynCrossTab* TDBETCD::GetCrossTab() const {
    if (OwnCrossTab != nullptr) {
        return OwnCrossTab.get();
    }
    auto* node = dynamic_cast<TAnalysisTreeCrossTab*>(FindAnalysisNode(*this, NodeId));
    return node != nullptr ? &node->CrossTab() : nullptr;
}

bool TDBETCD::IsDefined() const {
    // A node id alone is not enough, since the node may no longer be found in the tree.
    return NodeId != -1 && GetCrossTab() != nullptr;
}

std::string TDBETCD::GetName() const {
    const TDynCrossTab* crossTab = GetCrossTab();
    return crossTab != nullptr ? crossTab->GetName() : std::string();
}

// Renames the node's cross tab and the private one where both exist, so the name does not depend
// on which of them GetCrossTab picks.
void TDBETCD::SetName(const std::string& name) {
    if (auto* node = dynamic_cast<TAnalysisTreeCrossTab*>(FindAnalysisNode(*this, NodeId))) {
        node->CrossTab().SetName(name);
    }
    if (OwnCrossTab != nullptr) {
        OwnCrossTab->SetName(name);
    }
}

std::string TDBETCD::GetHtmlClass() const {
    std::string cls = TDBEElement::GetHtmlClass();
    // Uses the same condition as ArrangeParts, so the class on the element and the container
    // around its parts agree. Change the two together.
    if (ShowsChartAndTable() && (Arrangement == 2 || Arrangement == 3)) {
        cls += " DoubleHorizElement";
    }
    return cls;
}

// Render takes this text out of the outer frame again by exact match through FrameWithoutStyle.
std::string TDBETCD::GetHtmlStyle(bool flag) const {
    return flag ? "" : "height:160px; position: relative";
}

TStringList TDBETCD::GetUsedAddressBookFields() const {
    if (!IsDefined()) {
        return {};
    }
    std::vector<int32_t> ids;
    // The cross tab gives its filter ids as text, and atoi turns any text that does not start with
    // a number into 0.
    for (const std::string& id : GetCrossTab()->GetDynamicFilterIds()) {
        ids.push_back(std::atoi(id.c_str()));
    }
    return CollectFilterFields(ids);
}

// A private cross tab passes to the analysis node once that node can be found, and from then on
// GetCrossTab reaches it through the tree. If there is no such node, the element keeps its own.
void TDBETCD::AfterLoad() {
    TDBEElement::AfterLoad();
    if (OwnCrossTab != nullptr) {
        if (auto* node = dynamic_cast<TAnalysisTreeCrossTab*>(FindAnalysisNode(*this, NodeId))) {
            node->SetCrossTab(std::move(OwnCrossTab));
        }
    }
}

// At least one part stays visible: hiding the chart while the table is already hidden turns the
// table back on. SetShowTable does the same the other way round.
void TDBETCD::SetShowChart(bool value) {
    ShowChart = value;
    if (!ShowChart && !ShowTable) {
        ShowTable = true;
    }
}

void TDBETCD::SetShowTable(bool value) {
    ShowTable = value;
    if (!ShowChart && !ShowTable) {
        ShowChart = true;
    }
}

// Outside server mode this relies on Render having computed the cross tab already, since
// ExportChart draws from the computed results.
std::string TDBETCD::ChartHtml(const TDashRenderArgs& args) const {
    if (!args.ServerMode()) {
        if (!IsDefined()) {
            return ThemeDefaultGraph(*this);
        }
        const std::string name = GetHtmlId() + (GetCrossTab()->HasChartModel() ? ".png" : ".jpg");
        const std::string path = LocalPictureFolder() + name;
        // Local preview deletes the old picture so that a failed export cannot show an outdated
        // chart. Design mode keeps an existing file and exports only when there is none, which
        // saves drawing the chart at each refresh.
        if (args.LocalPreview) {
            std::remove(path.c_str());
        }
        if (args.LocalPreview || !std::filesystem::exists(path)) {
            try {
                // A null picture means that there is nothing to write, so no file is created.
                if (const std::unique_ptr<TMemoryStream> picture = ExportChart(-1); picture != nullptr) {
                    picture->SaveToFile(path);
                }
            } catch (const std::exception&) {
                // The page shows the picture that is there, if any.
            }
        }
        // The file calls above use the folder string as it is, and only the page gets it in UTF-8.
        return "<img src=\"" + EncodeHtmlEntities(LinesToUtf8(LocalPictureFolder()) + name) + "\">";
    }
    // An undefined element has no cross tab to ask and falls through to the image loader below.
    const TDynCrossTab* crossTab = IsDefined() ? GetCrossTab() : nullptr;
    if (crossTab != nullptr && crossTab->HasChartModel()) {
        return ReplaceFirst(RenderLoader("ChartJS"), "<#CONTENT>", RenderEmptyContainer(true) + "\r\n");
    }
    // The image starts hidden with an empty source and carries the element's id followed by
    // Chartimg, so a script can find it and set the picture.
    return ReplaceFirst(RenderLoader("Chart"), "<#CONTENT>",
                        "<img id=\"" + GetHtmlId() + "Chartimg\" src=\"\" onload=\"ImageOnLoad(event);\" "
                        "style=\"display:none\">");
}

// Like ChartHtml, this expects Render to have computed the cross tab before a table is asked for
// outside server mode.
std::string TDBETCD::TableHtml(const TDashRenderArgs& args) const {
    if (args.ServerMode()) {
        return ReplaceFirst(RenderLoader("DataTable"), "<#CONTENT>", RenderEmptyContainer(false) + "\r\n");
    }
    if (IsDefined()) {
        const TDynCrossTab* crossTab = GetCrossTab();
        const TDashBoard* dashBoard = GetDashBoard();
        // In any state other than 3 the table is replaced by the warning message belonging to that
        // state, encoded because it is plain text and not markup.
        if (crossTab->State != 3) {
            return EncodeHtmlEntities(WideToUtf8(TShowableWarning::CreateForKind(crossTab->State)->Message));
        }
        int headers = 0;
        int labels = 0;
        // The header and label counts belong to these tables and go on to WriteHTMLTable with
        // them, so the two calls must stay together. The options are null when there is no
        // dashboard.
        const auto tables = BuildCrossTabTables(GetSurvey(), crossTab, dashBoard != nullptr ? dashBoard->Options() : nullptr,
                                                true, headers, labels, true);
        return WriteHTMLTable(-1, *tables, crossTab->Weighted, "", "table_data", headers, labels);
    }
    // The sample shown until the element refers to a cross tab.
    std::string html = "<table class=\"table_data\">";
    html += "<tr><td>&nbsp;</td><td>A</td><td>B</td><td>C</td></tr>";
    static const char* const samples[4][4] = {
        {"1", "12", "25", "8"}, {"2", "30", "14", "22"}, {"3", "7", "19", "41"}, {"4", "16", "9", "27"}};
    for (const auto& row : samples) {
        html += "<tr>";
        for (const char* cell : row) {
            html += "<td class=\"numericCell\">" + std::string(cell) + "</td>";
        }
        html += "</tr>";
    }
    return html + "</table>";
}

std::string TDBETCD::Render(int indent, const TDashRenderArgs& args) const {
    // Declared first and therefore destroyed last: the language stays switched for the
    // computation, for both parts and for the release.
    TThreadLanguageSwitch language(LanguageCode());
    std::string html = FrameWithoutStyle(*this, args, ElementFrame(indent, args));
    TDynCrossTab* computed = nullptr;
    // Server mode leaves the pointer null, so nothing is computed here and the guard below has
    // nothing to release.
    if (!args.ServerMode() && IsDefined()) {
        computed = GetCrossTab();
        // The visitor filter is skipped because a page written locally has no logged-in visitor to
        // filter by.
        ComputeCrossTab(true, nullptr, nullptr);
    }
    // The computation's trees and cells go whatever happens while the parts are written.
    struct TRelease {
        TDynCrossTab* CrossTab;
        ~TRelease() {
            if (CrossTab != nullptr) {
                CrossTab->ReleaseComputation();
            }
        }
    } release{computed};
    const std::string chart = ShowChart ? PartHtml(*this, indent + 1, args, ChartHtml(args), "Chart") : "";
    const std::string table = ShowTable ? PartHtml(*this, indent + 1, args, TableHtml(args), "DataTable") : "";
    // The returned string is complete before the guard's destructor runs, so the tables and
    // pictures are finished with the results by the time these are released.
    return ReplaceFirst(html, "<#CONTENT>", ArrangeParts(args, ShowChart, ShowTable, Arrangement, chart, table));
}

// Prepares the cross tab step by step: survey, filters, questions, filter selections, chart,
// respondents and finally the cells. It returns without computing if the cross tab, dashboard or
// survey is missing. Although const for the element, it changes the cross tab and may change the
// dashboard's filter id.
void TDBETCD::ComputeCrossTab(bool skipVisitorFilter, const TRespondent* visitor, TModelObject* extraFilter) const {
    // The analysis filters select without a visitor of their own: nothing in a selection depends
    // on who is logged in beyond the visitor filter chosen below.
    (void)visitor;
    TDynCrossTab* crossTab = GetCrossTab();
    TDashBoard* dashBoard = GetDashBoard();
    TSurvey* survey = GetSurvey();
    if (crossTab == nullptr || dashBoard == nullptr || survey == nullptr) {
        return;
    }
    crossTab->SetSurvey(survey);

    // The filters the cross tab uses, the dashboard's among them while the survey holds it.
    const std::unique_ptr<TObjectCollection> filterIds = crossTab->CheckFilterIds(survey, dashBoard->AnalysisFilterId);
    // A dashboard filter that is not among the checked ones is reset to -1 on the dashboard
    // itself. This must come before the selection below, which reads the same field.
    if (dashBoard->AnalysisFilterId != -1 && !filterIds->ContainsKey(std::to_string(dashBoard->AnalysisFilterId))) {
        dashBoard->AnalysisFilterId = -1;
    }

    // The questions: the dashboard's, with the cross tab's analysis questions and their answers.
    // The dashboard's own lists do not own what they hold: the cross tab's items go into copies
    // of them, so a private cross tab freed later leaves nothing behind.
    TObjectCollection questions(0);
    TObjectCollection answers(0);
    if (const TObjectCollection* own = dashBoard->Questions()) {
        for (int i = 0; i < own->Count(); ++i) {
            questions.Add(own->KeyAt(i), own->ObjectAt(i));
        }
    }
    if (const TObjectCollection* own = dashBoard->Answers()) {
        for (int i = 0; i < own->Count(); ++i) {
            answers.Add(own->KeyAt(i), own->ObjectAt(i));
        }
    }
    // The cross tab's analysis questions follow the survey (answers renamed, added or gone) through
    // an interactive-table node that carries it for the time of the update.
    {
        // The inner block matters: the node must let go of the cross tab before the steps below
        // use it. The questions and answers it collects stay in the two local lists.
        TCarryingTable node(*crossTab);
        node.CollectQuestions(*survey, questions, answers);
    }
    // Each filter selects its respondents here, before the cross tab makes its own selection from
    // the filters. An id with no matching filter in the survey is passed over.
    for (int i = 0; i < filterIds->Count(); ++i) {
        if (auto* filter = dynamic_cast<TAnalysisFilter*>(survey->AnalysisFilters().FindByKey(filterIds->KeyAt(i)))) {
            filter->SetSurvey(survey);
            filter->SelectRespondents(&questions, &answers, false, true);
        }
    }

    // A stored desktop chart is rebuilt before it is drawn.
    if (auto* property = dynamic_cast<TChartProperty*>(crossTab->ChartProperty());
        property != nullptr && property->IsPending() && ShowChart) {
        property->RestoreCharts();
    }

    // Stays -1 unless the caller wants the visitor filter and the dashboard both requires a login
    // and filters by visitor.
    int32_t visitorFilterId = -1;
    const TAuthentication* access = dashBoard->Access();
    if (!skipVisitorFilter && access != nullptr && access->LoginRequired && access->FilterByVisitor) {
        visitorFilterId = access->VisitorFilterId;
    }
    TCrossTabSelection selection;
    selection.FilterId = dashBoard->AnalysisFilterId;
    selection.Dynamic = true;
    selection.DynamicFilterId = visitorFilterId;
    selection.ExtraFilter = extraFilter;
    // The respondents have to be selected before Compute, which fills the cells from that
    // selection.
    crossTab->SelectRespondents(selection);
    std::string log;
    crossTab->Compute(log, dashBoard->AnalysisFilterId, &questions, &answers, false);
}

// Returns a JPEG of the chart, or null when there is no cross tab, no chart property or an empty
// picture. A cross tab with a chart model also gives null: its series are refreshed in place and
// no picture is drawn, so callers must accept null as a normal result.
std::unique_ptr<TMemoryStream> TDBETCD::ExportChart(int width) const {
    TDynCrossTab* crossTab = GetCrossTab();
    if (crossTab == nullptr) {
        return nullptr;
    }
    const TDashBoard* dashBoard = GetDashBoard();
    const TLinguisticOptions* options = dashBoard != nullptr ? dashBoard->Options() : nullptr;
    if (crossTab->HasChartModel()) {
        if (auto* model = dynamic_cast<TChartZorvexAncestor*>(crossTab->ChartModel())) {
            // The model's own colours are replaced just for palettes 98 and 99, and this happens
            // before its series are updated.
            if (model->Palette == 99) {
                SetPalette99Colors(model->OwnColors);
            } else if (model->Palette == 98) {
                SetPalette98Colors(model->OwnColors);
            }
            UpdateChartModelSeries(*model, crossTab, model->GetChartType(), options);
        }
        return nullptr;
    }
    auto* property = dynamic_cast<TChartProperty*>(crossTab->ChartProperty());
    if (property == nullptr) {
        return nullptr;
    }
    // A width of -1 or above 800 gives 800 by 580. Smaller widths keep the proportion: 400 gives a
    // height of 400 * 580 / 800 = 290. The size is stored in the cross tab's chart property and
    // remains there after the call.
    if (width == -1 || width > 800) {
        property->Width = 800;
        property->Height = 580;
    } else {
        property->Width = width;
        property->Height = static_cast<int32_t>(Round(width * 580.0 / 800.0));
    }
    TDesktopChart chart;
    // The size is applied after Width and Height are set; in the other order the chart would take
    // the size of an earlier export.
    property->ApplySize(&chart);
    UpdateColorEachPoint(*crossTab);
    if (property->Palette == 99) {
        SetPalette99Colors(property->Colors);
    } else if (property->Palette == 98) {
        SetPalette98Colors(property->Colors);
    }
    // The palette colours are already in the property when it is copied to the chart, and the
    // series are filled last, on the prepared chart.
    CopyChartFromProperty(chart, crossTab, false);
    UpdateChartSeries(chart, crossTab, property->ChartType, options);
    TBytes picture = ChartToJpeg(chart);
    if (picture.empty()) {
        return nullptr;
    }
    return std::make_unique<TMemoryStream>(std::move(picture));
}

// Gives the element its own analysis node: the current node's cross tab is cloned into a new
// interactive table, which is placed in the dashboard's group. If the survey, dashboard or node is
// missing, NodeId stays as it was.
void TDBETCD::Relink(TStringList& map, bool renewIds, int32_t groupId) {
    TDBEElement::Relink(map, renewIds, groupId);
    TSurvey* survey = GetSurvey();
    TDashBoard* dashBoard = GetDashBoard();
    auto* node = dynamic_cast<TAnalysisTreeCrossTab*>(FindAnalysisNode(*this, NodeId));
    if (survey == nullptr || dashBoard == nullptr || node == nullptr) {
        return;
    }
    auto copy = std::make_unique<TAnalysisTreeInteractiveTable>();
    std::unique_ptr<TDynCrossTab> crossTab = node->CrossTab().Clone();
    crossTab->Crossed = true;
    crossTab->SetSurvey(survey);
    copy->SetCrossTab(std::move(crossTab));
    copy->IP = groupId != -1 ? groupId : node->IP;
    copy->ID = survey->NewAnalysisTreeID();
    // The cloned cross tab must already have its survey and sit in the new node before its
    // question items are relinked.
    copy->CrossTab().RelinkQuestionItems();
    copy->SetName(node->GetName());
    // The id is read now because the next line moves the node away and leaves copy empty.
    const int32_t newId = copy->ID;
    std::unique_ptr<TAnalysisTree> placed = std::move(copy);
    // The element switches to the new node only once it has been placed, so NodeId never takes the
    // id of a node that the tree did not accept. The same id is added to the map for the caller.
    if (survey->AnalysisTree().PlaceInDashboardGroup(placed, dashBoard->DashBoardId, dashBoard->Name, *survey) !=
        nullptr) {
        map.push_back(std::to_string(newId));
        NodeId = newId;
    }
}

// The tags and the order of the two blocks form the stored format that LoadFromReader expects. A
// private cross tab is not written here.
void TDBETCD::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("iT", NodeId);
    properties.SetBoolean("SC", ShowChart);
    properties.SetBoolean("SD", ShowTable);
    properties.SetInteger("D", Arrangement);
    properties.SaveToWriter(writer);
    TDBEElement::SaveToWriter(writer);
}

// Everything is read into locals before a field is changed, so an exception while reading the
// stream leaves the element as it was. Absent tags fall back to showing both parts with
// arrangement 0.
void TDBETCD::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TElementRead element = ReadElementPart(reader);
    const int32_t nodeId = properties.GetInteger("iT", 0);
    const bool showChart = properties.GetBoolean("SC", true);
    const bool showTable = properties.GetBoolean("SD", true);
    const int32_t arrangement = properties.GetInteger("D", 0);
    TakeElementPart(element);
    NodeId = nodeId;
    ShowChart = showChart;
    ShowTable = showTable;
    Arrangement = arrangement;
}

// ---- TDBETagCloud ----

TDBETagCloud::TDBETagCloud(int32_t id) : TDBEElement(id), Settings(std::make_unique<TTagCloudParams>()) {}

TDBETagCloud::~TDBETagCloud() = default;

// The settings are cloned rather than shared, so changing the copy's parameters does not affect
// the original.
std::unique_ptr<TDashBoardTree> TDBETagCloud::Clone() const {
    auto copy = std::make_unique<TDBETagCloud>(Id);
    copy->QuestionId = QuestionId;
    copy->DynamicFilterId = DynamicFilterId;
    copy->ShowChart = ShowChart;
    copy->ShowTable = ShowTable;
    copy->Arrangement = Arrangement;
    copy->Name = Name;
    copy->Settings = Settings->Clone();
    CopyElementPartsTo(*copy);
    return copy;
}

// An element without a name of its own goes by its title text. The fallback is not stored:
// SaveToWriter writes the empty name.
std::string TDBETagCloud::GetName() const {
    if (Name.empty() && Title() != nullptr) {
        return Title()->LinesText();
    }
    return Name;
}

std::string TDBETagCloud::GetHtmlClass() const {
    std::string cls = TDBEElement::GetHtmlClass();
    if (ShowsChartAndTable() && (Arrangement == 2 || Arrangement == 3)) {
        cls += " DoubleHorizElement";
    }
    return cls;
}

std::string TDBETagCloud::GetHtmlStyle(bool flag) const {
    return flag ? "" : "height:160px; position: relative";
}

TStringList TDBETagCloud::GetUsedAddressBookFields() const {
    if (!IsDefined()) {
        return {};
    }
    std::vector<int32_t> ids;
    // A filter id of -1 stands for no filter and is left out of the list.
    if (DynamicFilterId != -1) {
        ids.push_back(DynamicFilterId);
    }
    return CollectFilterFields(ids);
}

// Gathers the filter ids that apply, selects the respondents for the question and counts the terms
// among them. The two visitor arguments have no influence on the selection. The result is null
// without a survey or dashboard, and Render then shows empty containers.
std::unique_ptr<TMetaTermObject> TDBETagCloud::BuildTerms(bool skipElementFilters, const TRespondent* visitor,
                                                          const TRespondent* otherVisitor) const {
    TSurvey* survey = GetSurvey();
    const TDashBoard* dashBoard = GetDashBoard();
    if (survey == nullptr || dashBoard == nullptr) {
        return nullptr;
    }
    (void)visitor;
    (void)otherVisitor;
    std::vector<int32_t> ids;
    if (Settings->AnalysisFilterID != -1) {
        ids.push_back(Settings->AnalysisFilterID);
    }
    if (dashBoard->AnalysisFilterId != -1) {
        ids.push_back(dashBoard->AnalysisFilterId);
    }
    // Render passes true here, so a locally written page uses just the filter from the settings
    // and the dashboard's filter; the element's dynamic filter and the visitor filter are added
    // for callers passing false.
    if (!skipElementFilters) {
        ids.push_back(DynamicFilterId);
        const TAuthentication* access = dashBoard->Access();
        if (access != nullptr && access->LoginRequired && access->FilterByVisitor) {
            ids.push_back(access->VisitorFilterId);
        }
    }
    std::unique_ptr<TObjectCollection> statuses = survey->SelectRespondentsByFilterIDs(ids, QuestionId, nullptr, nullptr);
    return BuildTagCloudTerms(*statuses, QuestionId, Settings.get());
}

std::string TDBETagCloud::Render(int indent, const TDashRenderArgs& args) const {
    TThreadLanguageSwitch language(LanguageCode());
    std::string html = FrameWithoutStyle(*this, args, ElementFrame(indent, args));
    std::unique_ptr<TMetaTermObject> terms;
    if (!args.ServerMode() && IsDefined()) {
        terms = BuildTerms(true, nullptr, nullptr);
    }
    // In server mode no terms are built, so both parts get empty containers.
    const bool hasTerms = terms != nullptr;
    std::string cloud;
    if (ShowChart) {
        std::string content;
        if (!hasTerms) {
            content = RenderEmptyContainer(false) + "\r\n";
        } else if (!IsDefined()) {
            content = ThemeDefaultGraph(*this);
        }
        cloud = PartHtml(*this, indent + 1, args, content, "Chart");
    }
    std::string table;
    if (ShowTable) {
        std::string content;
        if (!hasTerms) {
            content = RenderEmptyContainer(false) + "\r\n";
        } else {
            content = "<table class=\"table_tagcloud\">";
            for (int i = 0; i < terms->GetCount(); ++i) {
                // Terms are respondents' text and are converted to HTML before they go into the
                // cell; the count is a plain number.
                content += "<tr class=\"\"><td class=\"\">" + ModelTextToHtml(terms->GetTermAt(i)) +
                           "</td><td class=\"numericCell\">" + std::to_string(terms->GetCountAt(i)) +
                           "</td></tr>\r\n";
            }
            content += "</table>";
        }
        table = PartHtml(*this, indent + 1, args, content, "DataTable");
    }
    std::string parts = ArrangeParts(args, ShowChart, ShowTable, Arrangement, cloud, table);
    // A single loader stands in front of both parts here, whereas the cross tab element wraps each
    // part in a loader of its own.
    if (args.ServerMode()) {
        parts = RenderLoader("") + parts;
    }
    return ReplaceFirst(html, "<#CONTENT>", parts);
}

void TDBETagCloud::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("OA", QuestionId);
    properties.SetBoolean("SC", ShowChart);
    properties.SetBoolean("SD", ShowTable);
    properties.SetInteger("D", Arrangement);
    properties.SetInteger("DF", DynamicFilterId);
    properties.SetString("TCN", Name);
    // Tells the reader that a settings block follows the property list, so it must stay in step
    // with the Settings call below.
    properties.SetBoolean("TC", true);
    properties.SaveToWriter(writer);
    Settings->SaveToWriter(writer);
    TDBEElement::SaveToWriter(writer);
}

void TDBETagCloud::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    auto settings = std::make_unique<TTagCloudParams>();
    // Without the TC tag there is no settings block, and reading one would consume the element
    // part that comes next. The settings then keep their defaults.
    if (properties.GetBoolean("TC", false)) {
        settings->LoadFromReader(reader);
    }
    TElementRead element = ReadElementPart(reader);
    const int32_t questionId = properties.GetInteger("OA", 0);
    const bool showChart = properties.GetBoolean("SC", true);
    const bool showTable = properties.GetBoolean("SD", true);
    const int32_t arrangement = properties.GetInteger("D", 0);
    const int32_t dynamicFilterId = properties.GetInteger("DF", 0);
    std::string name = properties.GetString("TCN", "");
    TakeElementPart(element);
    QuestionId = questionId;
    ShowChart = showChart;
    ShowTable = showTable;
    Arrangement = arrangement;
    DynamicFilterId = dynamicFilterId;
    Name = std::move(name);
    // The new settings replace the old ones only after the whole stream has been read, so an
    // exception while reading leaves the previous settings in use.
    Settings = std::move(settings);
}

// ---- TDBEDownloadDataview ----

TDBEDownloadDataview::TDBEDownloadDataview(int32_t id)
    : TDBEElement(id), fTextPart(std::make_unique<TDBEText>(-1)), fPicturePart(std::make_unique<TDBEImage>(-1)) {
    // A new element shows a standard text in the current thread language until other lines are
    // loaded or set.
    fTextPart->Lines = {ThreadTextUtf8(ThreadTextFile)};
}

TDBEDownloadDataview::~TDBEDownloadDataview() = default;

std::unique_ptr<TDashBoardTree> TDBEDownloadDataview::Clone() const {
    auto copy = std::make_unique<TDBEDownloadDataview>(Id);
    copy->NodeId = NodeId;
    copy->IF = IF;
    // The downcast relies on each part's Clone returning an object of the part's own type. release
    // hands over ownership and reset frees the part the constructor created.
    copy->fTextPart.reset(static_cast<TDBEText*>(fTextPart->Clone().release()));
    copy->fPicturePart.reset(static_cast<TDBEImage*>(fPicturePart->Clone().release()));
    copy->LinkForm = LinkForm;
    copy->Csv = Csv;
    CopyElementPartsTo(*copy);
    copy->OwnDataView = OwnDataView != nullptr ? OwnDataView->Clone() : nullptr;
    return copy;
}

// The private data view is passed as a borrowed pointer, so the element or the analysis node
// remains its owner.
TDataView* TDBEDownloadDataview::GetDataView() const {
    return ElementDataView(*this, NodeId, OwnDataView.get());
}

std::string TDBEDownloadDataview::GetName() const {
    const TDataView* view = GetDataView();
    return view != nullptr ? view->Name : std::string();
}

void TDBEDownloadDataview::SetName(const std::string& name) {
    RenameElementDataView(*this, NodeId, OwnDataView.get(), name);
}

// The text and picture parts are held in members of their own and are therefore checked explicitly
// after the base search. The returned pointer is borrowed and becomes invalid when LoadFromReader
// replaces the parts.
TDashBoardTree* TDBEDownloadDataview::FindById(int32_t id) {
    if (TDashBoardTree* found = TDBEElement::FindById(id)) {
        return found;
    }
    if (fPicturePart->Id == id) {
        return fPicturePart.get();
    }
    if (fTextPart->Id == id) {
        return fTextPart.get();
    }
    return nullptr;
}

void TDBEDownloadDataview::Relink(TStringList& map, bool renewIds, int32_t groupId) {
    TDBEElement::Relink(map, renewIds, groupId);
    RelinkDataViewNode(*this, NodeId, map, groupId);
}

// Follows the same pattern as the cross tab element: the private data view is offered to the node
// with this id once the base part has finished loading.
void TDBEDownloadDataview::AfterLoad() {
    TDBEElement::AfterLoad();
    HandOwnDataViewToNode(*this, NodeId, OwnDataView);
}

bool TDBEDownloadDataview::ContainsPersonalData() const {
    return DataViewShowsPersonalData(*this, GetDataView());
}

std::string TDBEDownloadDataview::Render(int indent, const TDashRenderArgs& args) const {
    std::string html = ElementFrame(indent, args);
    // Outside local preview the address is a placeholder carrying the element's id, for example
    // IDDBE=12 for id 12, and not a finished URL.
    const std::string address = args.LocalPreview ? "" : "<#DBEURL IDDBE=" + std::to_string(Id) + ">";
    // The parts have no place in the dashboard tree from which to find their dashboard, so the
    // links are refreshed before either part writes its content. This also covers a clone, whose
    // parts are not linked in Clone.
    fTextPart->DashBoardLink = GetDashBoard();
    fPicturePart->DashBoardLink = GetDashBoard();
    std::string content;
    if (LinkForm == 0) {
        content = fTextPart->ContentHtml();
    } else if (LinkForm == 1) {
        content = fPicturePart->ContentHtml(args);
    } else {
        return html;
    }
    // Only server mode makes the content clickable. Design mode and preview show the bare text or
    // picture, so a click there does not leave the page.
    if (args.ServerMode()) {
        const std::string opener = "<div onclick=\"ChangePage(event, " + std::to_string(PageIdOf()) + ", true, '" +
                                   address + "', '" + GetHtmlId() + "')\" class=\"TDashElementLink\">";
        content = opener + content + "</div>";
    }
    return ReplaceFirst(html, "<#CONTENT>", content);
}

void TDBEDownloadDataview::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("ID", NodeId);
    properties.SetInteger("IF", IF);
    properties.SetInteger("LF", LinkForm);
    properties.SetString("CS", Csv.Separator);
    properties.SetString("TD", Csv.TextDelimiter);
    properties.SetString("MS", Csv.DateSeparator);
    properties.SaveToWriter(writer);
    // Both parts are stored whichever one LinkForm shows, so switching the form later loses
    // neither. The text comes before the picture, as LoadFromReader expects.
    fTextPart->SaveToWriter(writer);
    fPicturePart->SaveToWriter(writer);
    TDBEElement::SaveToWriter(writer);
}

void TDBEDownloadDataview::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    auto text = std::make_unique<TDBEText>(-1);
    auto picture = std::make_unique<TDBEImage>(-1);
    {
        // The nested marker covers just the two parts. Its scope has to end before
        // ReadElementPart, which reads this element's own common part.
        const TNestedRead nested;
        text->LoadFromReader(reader);
        picture->LoadFromReader(reader);
    }
    TElementRead element = ReadElementPart(reader);
    const int32_t nodeId = properties.GetInteger("ID", 0);
    const int32_t iF = properties.GetInteger("IF", 0);
    const int32_t linkForm = properties.GetInteger("LF", 0);
    // The fallbacks apply only when a tag is absent, so a separator saved as an empty string comes
    // back empty and not as a semicolon.
    auto separator = CsvSetting(properties, "CS", ";");
    auto textDelimiter = CsvSetting(properties, "TD", "\"");
    auto dateSeparator = CsvSetting(properties, "MS", "/");
    TakeElementPart(element);
    NodeId = nodeId;
    IF = iF;
    LinkForm = linkForm;
    Csv.Separator = std::move(separator);
    Csv.TextDelimiter = std::move(textDelimiter);
    Csv.DateSeparator = std::move(dateSeparator);
    fTextPart = std::move(text);
    fPicturePart = std::move(picture);
    // The parts were just replaced by new objects, which need the dashboard link again.
    fTextPart->DashBoardLink = GetDashBoard();
    fPicturePart->DashBoardLink = GetDashBoard();
}

} // namespace oxbrow
