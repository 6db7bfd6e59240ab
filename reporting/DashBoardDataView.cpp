/*
 * Draws a dashboard element that lists respondents as a paged and sortable HTML table, and finds,
 * renames, copies and hands over the data view behind it. The view is either held by the element
 * itself or belongs to a node of the survey's analysis tree; after loading, an own view is passed
 * to its node. BuildTable selects the respondents through the filters, prepares the columns, reads
 * page and sorting from the posted values, sorts, and writes the rows of one page. It then writes
 * page and sorting back as hidden fields, which the next request posts again. Render uses the same
 * path as a preview, or puts a loader or a sample in place of the table.
 */
#include "reporting/DashBoardDataView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisFiltersSequence.h"
#include "analysis/AnalysisTree.h"
#include "reporting/Authentication.h"
#include "reporting/DashBoardUtils.h"
#include "respondents/Campaign.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValueViews.h"
#include "respondents/StatusValues.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

constexpr int ThreadTextIndividualRecord = 144;
constexpr int ThreadTextClickHere = 145;
constexpr int ThreadTextNumberOfAnswers = 156;
constexpr int LongLineLength = 3800;
// Inclusive: fields 0 to 10 can be ordered.
constexpr int MaxOrderedStatusField = 10;

// The posted value as an integer; `fallback` when absent or not a number.
int32_t PostedInteger(const std::string& value, int32_t fallback) {
    int32_t number = 0;
    return TryStrToInt(value, number) ? number : fallback;
}

// The value of the entry named exactly `name`; empty when none.
std::string PostedValueNamed(std::string_view name, const TStringList* values) {
    if (values != nullptr) {
        for (const std::string& entry : *values) {
            const size_t equal = entry.find('=');
            // The first matching entry wins, and only its first equals sign separates: "IDP=5=6"
            // gives "5=6". Entries without an equals sign are passed over.
            if (equal != std::string::npos && std::string_view(entry).substr(0, equal) == name) {
                return entry.substr(equal + 1);
            }
        }
    }
    return {};
}

// A posted direction: SortOrder when absent, empty, 0 or not a number; a text that begins with a
// non-zero number gives 1 unless it is a whole number.
int32_t PostedDirection(const std::string& value, int32_t fallback) {
    int32_t number = 0;
    if (TryStrToInt(value, number)) {
        // Only the sign counts: the header writes its opposite back.
        return number == 0 ? fallback : (number > 0 ? 1 : -1);
    }
    // Reached only by text that is not a whole number. "12abc" and "-3x" both give 1, whatever
    // their sign; "abc" or a lone "-" has no digits and gives the fallback.
    size_t digits = 0;
    if (digits < value.size() && (value[digits] == '-' || value[digits] == '+')) {
        ++digits;
    }
    const size_t start = digits;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') {
        ++digits;
    }
    if (digits > start && std::atoi(value.substr(0, digits).c_str()) != 0) {
        return 1;
    }
    return fallback;
}

// Whether the analysis outputs show some row's cell of the column as a rule text in place of
// the value that the survey pages would show.
bool HidesSomeCell(const TDataView& view, const TSurvey& survey, const TObjectCollection& rows, int column,
                   const TObjectCollection& questions, const TObjectCollection& answers) {
    // Each cell is worked out twice, with the display mode as the only difference, and the first
    // mismatch ends the search. When nothing is hidden, all rows are gone through.
    for (int r = 0; r < rows.Count(); ++r) {
        auto* status = dynamic_cast<TRespondentStatus*>(rows.ObjectAt(r));
        if (status == nullptr) {
            continue;
        }
        const auto* campaign = dynamic_cast<const TCampaign*>(survey.FindCampaign(status->CampaignID));
        uint8_t valueType = 0;
        if (view.GetCellValue(campaign, status, column, questions, answers, dmAnalysis, valueType, false,
                              true) != view.GetCellValue(campaign, status, column, questions, answers,
                                                         dmSurveyPage, valueType, false, true)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Lines longer than `length` bytes are cut into pieces of at most `length` bytes joined by CR LF,
// never inside a UTF-8 character, a tag or an entity.
std::string CutLongLinesUtf8(std::string_view text, size_t length) {
    std::string out;
    size_t start = 0;
    // The comparison includes the end of the text, so a text that ends with CR LF gets one more
    // pass with an empty line and keeps its line end; an empty text comes back empty.
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        while (line.size() > length) {
            size_t cut = length;
            // Steps back over UTF-8 continuation bytes. With a length of 4, "abcé" has 5 bytes and
            // position 4 is the second byte of the é, so the cut moves to 3 and the é goes whole
            // into the next piece. Reading line[cut] is in range because the line is longer than
            // the length.
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            // Only continuation bytes were found, so this is not valid UTF-8. The full length is
            // cut, as a cut of 0 would remove nothing and the loop would not end. For the same
            // reason the length has to be at least 1.
            if (cut == 0) {
                cut = length;
            }
            // A cut inside a tag or an entity would break it: it moves before the tag or entity.
            const size_t open = line.substr(0, cut).find_last_of("<&");
            // With a length of 10, "abcdefg<td>x" would be cut after "<td"; the tag opens at 7 and
            // is not closed before the cut, so the cut moves to 7. A position of 0 is not taken,
            // because the piece would be empty and the line would not get shorter.
            if (open != std::string_view::npos && open > 0) {
                const char close = line[open] == '<' ? '>' : ';';
                if (line.substr(open, cut - open).find(close) == std::string_view::npos) {
                    cut = open;
                }
            }
            // The CR LF added here does not count towards the length of the piece.
            out.append(line.substr(0, cut)).append("\r\n");
            line.remove_prefix(cut);
        }
        out.append(line);
        if (last) {
            break;
        }
        out.append("\r\n");
        start = end + 2;
    }
    return out;
}

// Null when the element does not belong to a survey; callers pass the result straight to a
// dynamic_cast, which turns null into null.
TAnalysisTree* FindAnalysisNode(const TDashBoardTree& element, int32_t nodeId) {
    TSurvey* survey = element.GetSurvey();
    return survey != nullptr ? survey->AnalysisTree().FindNodeById(nodeId) : nullptr;
}

TDataView* ElementDataView(const TDashBoardTree& element, int32_t nodeId, TDataView* own) {
    // The element's own view goes before the node's. A node of another kind, or one without a data
    // view, gives null.
    if (own != nullptr) {
        return own;
    }
    auto* node = dynamic_cast<TAnalysisTreeDataView*>(FindAnalysisNode(element, nodeId));
    return node != nullptr ? dynamic_cast<TDataView*>(node->DataView()) : nullptr;
}

void RenameElementDataView(const TDashBoardTree& element, int32_t nodeId, TDataView* own, const std::string& name) {
    // Both the node's view and the own one are renamed where they exist, so the name stays the
    // same whichever of them is looked up later.
    if (auto* node = dynamic_cast<TAnalysisTreeDataView*>(FindAnalysisNode(element, nodeId))) {
        if (auto* view = dynamic_cast<TDataView*>(node->DataView())) {
            view->Name = name;
        }
    }
    if (own != nullptr) {
        own->Name = name;
    }
}

void RelinkDataViewNode(const TDashBoardTree& element, int32_t& nodeId, TStringList& map, int32_t groupId) {
    TSurvey* survey = element.GetSurvey();
    TDashBoard* dashBoard = element.GetDashBoard();
    auto* node = dynamic_cast<TAnalysisTreeDataView*>(FindAnalysisNode(element, nodeId));
    // Without a survey, a dashboard and a data view node nothing changes, and the element keeps
    // pointing at its old node.
    if (survey == nullptr || dashBoard == nullptr || node == nullptr) {
        return;
    }
    std::unique_ptr<TAnalysisTree> copy = node->Clone();
    // The clone needs an id of its own before it enters the tree, where nodes are found by id.
    copy->ID = survey->NewAnalysisTreeID();
    // A group id of -1 leaves the IP taken over from the source node.
    if (groupId != -1) {
        copy->IP = groupId;
    }
    copy->SetName(node->GetName());
    // Read before the call below, which gets the owning pointer itself and may leave it empty.
    const int32_t newId = copy->ID;
    if (survey->AnalysisTree().PlaceInDashboardGroup(copy, dashBoard->DashBoardId, dashBoard->Name, *survey) !=
        nullptr) {
        // List and element change only once the copy has its place in the tree; after a failed
        // placement the element still shows the source node.
        map.push_back(std::to_string(newId));
        nodeId = newId;
    }
}

std::string ShownPersonalDataQuestionIds(const TDataView& view, const TObjectCollection& questions) {
    TStringList personal;
    for (int i = 0; i < questions.Count(); ++i) {
        const auto* question = dynamic_cast<const IFieldViewQuestionView*>(questions.ObjectAt(i));
        // A question counts as personal when its data type is not 0. The view then narrows these
        // ids to the ones it uses, and BuildTable writes the result to the log.
        if (question != nullptr && question->GetDataType() != 0) {
            personal.push_back(questions.KeyAt(i));
        }
    }
    return GetCommaText(view.GetUsedQuestionIDs(personal));
}

void HandOwnDataViewToNode(const TDashBoardTree& element, int32_t nodeId, std::unique_ptr<TDataView>& own) {
    if (own != nullptr) {
        if (auto* node = dynamic_cast<TAnalysisTreeDataView*>(FindAnalysisNode(element, nodeId))) {
            // The node owns the view from here on and the element's pointer is empty, so later
            // lookups go through the node. When no fitting node is found, the element keeps its
            // view.
            node->SetDataView(std::move(own));
        }
    }
}

bool DataViewShowsPersonalData(const TDashBoardTree& element, const TDataView* view) {
    const TObjectCollection* questions = element.GetQuestionItems();
    // Answers false when there is no view or no question list, since there is nothing to check.
    return view != nullptr && questions != nullptr && view->ContainsPersonalData(*questions);
}

// The two texts are taken in the language in force at construction and stored. A later change of
// language does not touch them, and they are saved with the element.
TDBEDataView::TDBEDataView(int32_t id)
    : TDBEElement(id), LinkColumnLabel(ThreadTextA(ThreadTextIndividualRecord)),
      LinkText(ThreadTextA(ThreadTextClickHere)) {}

TDBEDataView::~TDBEDataView() = default;

std::unique_ptr<TDashBoardTree> TDBEDataView::Clone() const {
    // The copy keeps the same element and node ids, so both show the same node until Relink gives
    // the copy one of its own.
    auto copy = std::make_unique<TDBEDataView>(Id);
    copy->NodeId = NodeId;
    copy->PageLength = PageLength;
    copy->LinkColumnLabel = LinkColumnLabel;
    copy->LinkText = LinkText;
    copy->LinkType = LinkType;
    copy->DynamicFilterId = DynamicFilterId;
    copy->SortOrder = SortOrder;
    copy->SortColumn = SortColumn;
    if (const TDBEIndividualAnswersFile* file = GetAnswersFileElement()) {
        // The child is cloned on its own and handed over as a raw pointer, which the copy has to
        // take charge of.
        copy->AddChild(file->Clone().release());
    }
    // An own view is duplicated and not shared, because each element deletes its own.
    copy->OwnDataView = OwnDataView != nullptr ? OwnDataView->Clone() : nullptr;
    CopyElementPartsTo(*copy);
    return copy;
}

TDataView* TDBEDataView::GetDataView() const {
    return ElementDataView(*this, NodeId, OwnDataView.get());
}

TDBEIndividualAnswersFile* TDBEDataView::GetAnswersFileElement() const {
    // The first child of this type counts. BuildTable adds the link column only when there is one,
    // and the links carry its id.
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* file = dynamic_cast<TDBEIndividualAnswersFile*>(Node(i))) {
            return file;
        }
    }
    return nullptr;
}

bool TDBEDataView::IsDefined() const {
    // An own view alone is not enough: with a node id of -1 the element counts as undefined and
    // Render shows the sample.
    return NodeId != -1 && GetDataView() != nullptr;
}

std::string TDBEDataView::GetName() const {
    const TDataView* view = GetDataView();
    return view != nullptr ? view->Name : std::string();
}

void TDBEDataView::SetName(const std::string& name) {
    RenameElementDataView(*this, NodeId, OwnDataView.get(), name);
}

std::string TDBEDataView::GetHtmlStyle(bool flag) const {
    return flag ? "" : "height:160px";
}

std::string TDBEDataView::GetLoaderStyle(bool flag) const {
    return flag ? "" : "height:100%;";
}

TStringList TDBEDataView::GetUsedAddressBookFields() const {
    if (!IsDefined()) {
        return {};
    }
    std::vector<int32_t> ids;
    // Only the element's dynamic filter contributes fields here; -1 means that none is set.
    if (DynamicFilterId != -1) {
        ids.push_back(DynamicFilterId);
    }
    return CollectFilterFields(ids);
}

void TDBEDataView::Relink(TStringList& map, bool renewIds, int32_t groupId) {
    TDBEElement::Relink(map, renewIds, groupId);
    // Changes NodeId when the copy was placed, so the element shows a separate view from then on.
    RelinkDataViewNode(*this, NodeId, map, groupId);
}

void TDBEDataView::AfterLoad() {
    TDBEElement::AfterLoad();
    // Runs after loading because the node has to be found in the survey's analysis tree.
    HandOwnDataViewToNode(*this, NodeId, OwnDataView);
}

bool TDBEDataView::ContainsPersonalData() const {
    return DataViewShowsPersonalData(*this, GetDataView());
}

std::string TDBEDataView::Render(int indent, const TDashRenderArgs& args) const {
    std::string html = ElementFrame(indent, args);
    if (args.ServerMode()) {
        // The loader takes the place of the frame's mark and brings a mark of its own, which the
        // next line fills with the empty container. The order of the two replacements therefore
        // matters.
        html = ReplaceFirst(html, "<#CONTENT>", RenderLoader(""));
        return ReplaceFirst(html, "<#CONTENT>", RenderEmptyContainer(false) + "\r\n");
    }
    if (IsDefined()) {
        return ReplaceFirst(html, "<#CONTENT>",
                            const_cast<TDBEDataView*>(this)->BuildTable(args.RequestValues, true, nullptr, nullptr,
                                                                         false, nullptr, "", false));
    }
    std::string sample = "<div id=\"Elem_content_12\" class=\"cElem cElem_content TDBEDataView\">" +
                         RenderLoader("") + "<table class=\"table_dataview\"><tr class=\"dataviewHeaderLine\">"
                         "<th>Campaign</th><th>Lorem</th><th>Ipsum</th><th>Dolor</th></tr>";
    for (int row = 0; row < 8; ++row) {
        sample += "<tr><td>Lorem</td><td>ipsum</td><td>dolor</td><td>sit</td></tr>";
    }
    sample += "<tr class=\"dataviewFooterLine\"><td colspan=4>8<ul id=\"\"><li class=\"currentPage\">1</li></ul>"
              "</td></tr></table></div>";
    // The loader's mark is removed first, as nothing fills it in the sample and it would stay in
    // the page.
    return ReplaceFirst(html, "<#CONTENT>", StringReplaceAll(sample, "<#CONTENT>", ""));
}

// Returns an empty text when the dashboard, survey, questions, answers or view is missing. A
// preview ignores posted paging and sorting, writes no log entry and no hidden fields, and leaves
// links without a target. A key list, when given, decides the order of the rows instead of the
// sort column.
std::string TDBEDataView::BuildTable(const TStringList* requestValues, bool preview, TModelObject* extraFilter,
                                     const TObjectCollection* sortedKeys, bool showPersonalData,
                                     const std::string* login, const std::string& clientAddress,
                                     bool keepPersonalDataMode) {
    TDashBoard* dashBoard = GetDashBoard();
    TSurvey* survey = GetSurvey();
    const TObjectCollection* questions = GetQuestionItems();
    const TObjectCollection* answers = GetAnswerItems();
    if (dashBoard == nullptr || survey == nullptr || questions == nullptr || answers == nullptr) {
        return {};
    }
    // Stays in force until the method returns, so that headers, footer and cell texts are written
    // in the element's language.
    TThreadLanguageSwitch language(LanguageCode());
    const TLinguisticOptions* options = dashBoard->Options();
    TDataView* view = GetDataView();
    if (view == nullptr) {
        return {};
    }

    // 1-2. The respondents the filters select.
    auto* dashBoardFilter =
        dynamic_cast<TAnalysisFilter*>(survey->AnalysisFilters().FindByKey(std::to_string(dashBoard->AnalysisFilterId)));
    // A filter whose selection is out of date is worked out before the sequence below is applied
    // to the respondents.
    if (dashBoardFilter != nullptr && dashBoardFilter->NeedsSelection) {
        dashBoardFilter->SelectRespondents(questions, answers, false, false);
    }
    TDataViewFilterIds ids;
    ids.UsesDashboardFilter = view->UseEnclosingFilter;
    ids.DashboardFilterId = dashBoard->AnalysisFilterId;
    ids.DataViewFilterId = view->FilterID;
    ids.ElementFilterId = DynamicFilterId;
    const TAuthentication* access = dashBoard->Access();
    // The visitor's filter is added only where a login is required and the dashboard filters by
    // visitor; otherwise the id keeps its initial value.
    if (access != nullptr && access->LoginRequired && access->FilterByVisitor) {
        ids.VisitorFilterId = access->VisitorFilterId;
    }
    std::unique_ptr<TAnalysisFiltersSequence> sequence =
        TAnalysisFiltersSequence::CreateForDataView(&survey->AnalysisFilters(), ids, extraFilter, preview);
    const bool displayedOnly = sequence->IsDisplayedOnly();
    std::unique_ptr<TObjectCollection> rows = survey->SelectRespondents(*sequence, -1, nullptr);

    // 3. The columns shown.
    view->RemoveMissingColumns(*questions, *answers);
    view->BuildDataViewToDisplay(survey, questions, answers, false);
    const int columns = view->Displayed.Count();

    // 4. Page, sort column and direction.
    const std::string htmlId = GetHtmlId();
    int32_t page = 0;
    // A stored sort column below 0 sorts nothing.
    int32_t column = SortColumn < columns ? SortColumn : 0;
    int32_t direction = SortOrder;
    if (!preview) {
        // A login of a single character is logged as an empty text, like a missing one.
        const std::string loginText = login != nullptr && login->size() > 1 ? *login : std::string();
        TLogUtil::LogPersonalDataAction(std::to_string(survey->IDUA), std::to_string(survey->ID), loginText,
                                        clientAddress, std::to_string(Id) + "(TBDE)",
                                        ShownPersonalDataQuestionIds(*view, *questions), showPersonalData, 0, "");
        // The names start with the element's HTML id, so that several tables on one page keep
        // their own page and sorting. A page that is too high is corrected later, once the rows
        // are counted.
        page = PostedInteger(FindPostedValue(htmlId + "DvPage", requestValues), 0);
        if (page < 0) {
            page = 0;
        }
        const int32_t postedColumn = PostedInteger(FindPostedValue(htmlId + "SortCol", requestValues), -1);
        // A posted column outside the displayed ones is ignored and the stored column stays in
        // force.
        column = postedColumn >= 0 && postedColumn < columns ? postedColumn : column;
        direction = PostedDirection(FindPostedValue(htmlId + "SortOrder", requestValues), SortOrder);
    }

    const TDBEIndividualAnswersFile* filesElement = GetAnswersFileElement();
    // At least 1, because the page count divides by it and a loaded element without a stored
    // length has 0.
    const int32_t pageLength = std::max(PageLength, 1);
    // The rows are ordered, and their cells written, as the table shows them: an analysis output
    // that masks personal data and the identity of anonymous respondents unless asked to show it.
    const bool personalDataShown = keepPersonalDataMode ? PersonalDataShown : showPersonalData;
    std::string html;
    // Without columns no table is written at all, but the hidden fields still follow outside a
    // preview.
    if (columns > 0) {
        // 5.1 Sorting.
        if (sortedKeys != nullptr) {
            auto ordered = std::make_unique<TObjectCollection>();
            for (int k = 0; k < sortedKeys->Count(); ++k) {
                // Direction 1 reads the list forwards and any other value backwards: keys 4, 9, 2
                // become 2, 9, 4. Keys of respondents that the filters left out are skipped.
                const int index = direction == 1 ? k : sortedKeys->Count() - 1 - k;
                const std::string& key = sortedKeys->KeyAt(index);
                if (TModelObject* status = rows->FindByKey(key)) {
                    ordered->Add(key, status);
                }
            }
            rows = std::move(ordered);
        } else if (column >= 0) {
            const TFieldView& sorted = view->DisplayedAt(column);
            const uint8_t type = sorted.Type;
            // Field columns sort by the field they show, not by their position.
            switch (type) {
            case fvtRespondent:
                // Where a campaign hides the field ("Anonymous", "Unknown"), the rows go by what the
                // column shows, so that their order does not tell the hidden values.
                if (HidesSomeCell(*view, *survey, *rows, column, *questions, *answers)) {
                    view->SortRows(*rows, *survey, *questions, *answers, column, direction, dmAnalysis, false,
                                   false, nullptr, personalDataShown);
                } else {
                    SortHasAnsweredRespStat(*rows, "TRespondent", sorted.FieldOrderIndex, direction);
                }
                break;
            case fvtCampaign:
                SortHasAnsweredRespStat(*rows, "TCampaign", sorted.FieldOrderIndex, direction);
                break;
            case fvtRespondentStatus:
                // The status ordering knows the first eleven status fields; the others keep the order.
                if (sorted.FieldOrderIndex >= 0 && sorted.FieldOrderIndex <= MaxOrderedStatusField) {
                    SortHasAnsweredRespStat(*rows, "TRespondentStatus", sorted.FieldOrderIndex, direction);
                }
                break;
            case fvtQuestion:
            case fvtAnswer:
            case fvtAnswerLabels:
            case fvtNumericValue:
            case fvtAnswerText:
                // Numeric columns are compared as numbers and date columns as dates, each through
                // its own flag; without them the shown texts decide, so that 10 would come before
                // 9.
                view->SortRows(*rows, *survey, *questions, *answers, column, direction, dmAnalysis,
                               type == fvtNumericValue, false, nullptr, personalDataShown);
                break;
            case fvtDateValue:
                view->SortRows(*rows, *survey, *questions, *answers, column, direction, dmAnalysis, false,
                               true, nullptr, personalDataShown);
                break;
            case fvtQuestionWithOther:
            case fvtQuestionAnswers:
                // These two types are not expected among displayed columns. Sorting by one ends
                // the whole build with the exception.
                throw Exception("Unexpected FieldViewType in TSurveyMDIChild.LVDetailColumnClick");
            default:
                break;
            }
        }

        // The rows are counted as sorted: a key list keeps only the rows it names.
        const int count = rows->Count();

        // 5.2-5.5 The header row.
        html += "<table class=\"table_dataview\">";
        html += "<tr class=\"dataviewHeaderLine\">";
        for (int c = 0; c < columns; ++c) {
            const std::string cls = c == column ? (direction >= 1 ? "sortAsc" : "sortDesc") : "";
            std::string handler;
            if (!preview) {
                handler = "UpdateHiddenValue('" + htmlId + "SortCol', '" + std::to_string(c) + "');" +
                          "UpdateHiddenValue('" + htmlId + "SortOrder', '" + std::to_string(-direction) + "');" +
                          "RefreshElement('" + htmlId + "');";
            }
            const std::u16string header =
                view->DisplayedAt(c).GetHeader(false, questions, answers, options, false, false);
            html += "<th  class=\"" + cls + "\" onclick=\"" + handler + "\">" + EncodeHtmlEntities(WideToUtf8(header)) +
                    "</th>\r\n";
        }
        if (filesElement != nullptr) {
            const std::string label =
                LinkColumnLabel.empty() ? ThreadTextUtf8(ThreadTextIndividualRecord) : ModelTextToHtml(LinkColumnLabel);
            html += "<th  class=\"\" onclick=\"\">" + label + "</th>";
        }
        html += "</tr>";

        // 5.6 A page beyond the rows shows the last page.
        const auto lastPage =
            static_cast<int32_t>(count == 0 ? 0 : (int64_t{count} + pageLength - 1) / pageLength - 1);
        // Page 5 of the 21 rows would start at row 50, so page 2 is shown. The corrected number
        // also goes into the pager and the hidden field.
        if (static_cast<int64_t>(page) * pageLength >= count) {
            page = lastPage;
        }
        // Kept in the element for a later call with keepPersonalDataMode, and read by the cells
        // below.
        PersonalDataShown = personalDataShown;

        // 5.8-5.10 The rows of the page.
        const std::string requestPage = PostedValueNamed("IDP", requestValues);
        // The posted text goes through an integer, so only a number gets into the tag; -1 stands
        // for a missing or unreadable one.
        const std::string pageTag = std::to_string(PostedInteger(requestPage, -1));
        // Cannot overflow: after the correction above, the page starts at or below the row count.
        const int first = page * pageLength;
        // Added in 64 bits, since the start plus a large page length can exceed an int.
        const auto end = static_cast<int>(std::min<int64_t>(count, int64_t{first} + pageLength));
        for (int r = first; r < end; ++r) {
            auto* status = dynamic_cast<TRespondentStatus*>(rows->ObjectAt(r));
            // An entry of another type gets no row but is still part of the count in the footer.
            if (status == nullptr) {
                continue;
            }
            const auto* campaign = dynamic_cast<const TCampaign*>(survey->FindCampaign(status->CampaignID));
            TWideStringList values;
            // Under displayed-only filters a question the respondent was not shown reads as empty.
            view->GetRowValues(campaign, status, *questions, *answers, dmAnalysis, values, displayedOnly,
                               options, -1, PersonalDataShown);
            html += "<tr class=\"\">";
            for (int c = 0; c < columns; ++c) {
                const uint8_t type = view->DisplayedAt(c).Type;
                const std::string cls = type == fvtNumericValue ? "numericCell" : type == fvtDateValue ? "dateCell" : "";
                // Missing values at the end of the list give empty cells, so that each row keeps
                // as many cells as the header has columns.
                const std::string value = c < static_cast<int>(values.size()) ? WideToUtf8(values[c]) : std::string();
                html += "<td class=\"" + cls + "\">" + EncodeHtmlEntities(value) + "</td>\r\n";
            }
            if (filesElement != nullptr) {
                // The ampersands of the parameters are written as entities inside the attribute;
                // the browser hands the address on with plain ones.
                const std::string address =
                    preview ? std::string()
                            : "<#DashBoard_URL IDP=" + pageTag + ">" +
                                  StringReplaceAll(
                                      DashboardLinkParams(filesElement->Id, status->CampaignID, status->GetID()), "&",
                                      "&amp;");
                const std::string linkText = LinkText.empty() ? std::string() : ModelTextToHtml(LinkText);
                // Type 0 shows the link text, any other value the theme's picture.
                if (LinkType == 0) {
                    html += "<td class=\"FiCell\"><a href=\"" + address + "\" target=\"_blank\">" + linkText + "</a>";
                } else {
                    const TDashBoardTheme* theme = dashBoard->GetTheme();
                    html += "<td class=\"fiCell\"><a href=\"" + address + "\" target=\"_blank\"><img src=\"" +
                            EncodeHtmlEntities(GetThemeImageUtf8(theme, "linklogofi")) + "\"></a>";
                }
                html += "</td>\r\n";
            }
            html += "</tr>";
        }

        // 5.11-5.13 The footer and the pager.
        html += "<tr class=\"dataviewFooterLine\"><td colspan=" + std::to_string(columns) + ">" +
                ThreadTextUtf8(ThreadTextNumberOfAnswers) + std::to_string(count);
        // The pager appears only when the rows need more than one page.
        if (count > pageLength) {
            html += "<ul id=\"\">";
            bool skipping = false;
            // The division is done in floating point so that a partly filled page counts: 21 / 10
            // = 2.1 lets r run through 0, 1 and 2. Links post r, while the reader sees r + 1.
            for (int32_t r = 0; r < static_cast<double>(count) / pageLength; ++r) {
                if (r == page) {
                    html += "<li class=\"currentPage\">" + std::to_string(r + 1) + "</li>";
                    skipping = false;
                } else if (r != 0 && r != lastPage && std::abs(r - page) >= 2) {
                    if (!skipping) {
                        html += "<li class=\"\"> ... </li>";
                        skipping = true;
                    }
                } else {
                    const std::string link =
                        preview ? "<a>" + std::to_string(r + 1) + "</a>"
                                : "<a onClick=\"UpdateHiddenValue('" + htmlId + "DvPage', '" + std::to_string(r) +
                                      "');RefreshElement('" + htmlId + "')\">" + std::to_string(r + 1) + "</a>";
                    html += "<li class=\"\">" + link + "</li>";
                    skipping = false;
                }
            }
            html += "</ul>";
        }
        html += "</td></tr></table>";
    }

    // 6. The values the page posts back.
    if (!preview) {
        auto hidden = [&](const std::string& name, int32_t value) {
            html += "<input type=\"hidden\" name=\"" + name + "\" id=\"" + name + "\" value=\"" +
                    std::to_string(value) + "\" class=\"\"> ";
        };
        // These names must match the ones read in step 4. The values are the corrected ones, so
        // the next request starts from what was really shown.
        hidden(htmlId + "DvPage", page);
        hidden(htmlId + "SortCol", column);
        hidden(htmlId + "SortOrder", direction);
    }
    // Applied to the finished text, as the cuts have to see complete tags and entities.
    return CutLongLinesUtf8(html, LongLineLength);
}

void TDBEDataView::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // The properties come before the base part, and LoadFromReader depends on this order and on
    // the same keys.
    TPropertyList properties;
    properties.SetInteger("iD", NodeId);
    properties.SetInteger("LP", PageLength);
    properties.SetString("CNL", LinkColumnLabel);
    properties.SetString("LTL", LinkText);
    properties.SetInteger("LT", LinkType);
    properties.SetInteger("DF", DynamicFilterId);
    properties.SetInteger("SO", SortOrder);
    properties.SetInteger("SI", SortColumn);
    properties.SaveToWriter(writer);
    TDBEElement::SaveToWriter(writer);
}

void TDBEDataView::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TElementRead element = ReadElementPart(reader);
    // Reading goes into local variables first, so an exception on the way leaves the element as it
    // was. The defaults apply to missing entries: no dynamic filter (-1), direction 1 and the
    // first column. A missing page length becomes 0, which BuildTable raises to 1.
    const int32_t nodeId = properties.GetInteger("iD", 0);
    const int32_t pageLength = properties.GetInteger("LP", 0);
    std::string linkColumnLabel = properties.GetString("CNL", "");
    std::string linkText = properties.GetString("LTL", "");
    const auto linkType = static_cast<uint8_t>(properties.GetInteger("LT", 0));
    const int32_t dynamicFilterId = properties.GetInteger("DF", -1);
    const int32_t sortOrder = properties.GetInteger("SO", 1);
    const int32_t sortColumn = properties.GetInteger("SI", 0);
    // From here on nothing more is read; the base part and then the element's own fields are
    // replaced together.
    TakeElementPart(element);
    NodeId = nodeId;
    PageLength = pageLength;
    LinkColumnLabel = std::move(linkColumnLabel);
    LinkText = std::move(linkText);
    LinkType = linkType;
    DynamicFilterId = dynamicFilterId;
    SortOrder = sortOrder;
    SortColumn = sortColumn;
}

} // namespace oxbrow
