/*
 * Renders a dashboard filter on one survey question as HTML form fields, collects the answered
 * values it can offer, and saves and loads its settings. Render picks a widget from the question's
 * kind: a check-box list of answers, a check-box list of collected values, or an entry field with
 * operators, a range or period lists. The widget is made by replacing marks in templates; an
 * inserted template often brings marks of its own, so the order of replacements matters. Collected
 * texts and collected years share CollectedValues, and Render reads that list without filling it,
 * so collecting has to come first.
 */
#include "reporting/DashBoardFilters.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "Commun/ZorvTypes.h"
#include "items/AnalysisQuestions.h"
#include "items/AnswerItems.h"
#include "items/QuestionItem.h"
#include "reporting/DashBoardUtils.h"
#include "respondents/Campaign.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusOrdering.h"
#include "respondents/StatusValues.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

// These numbers select entries of the thread's text table through ThreadTextUtf8, so the wording
// depends on the language in force at the time of the call.
constexpr int ThreadTextFromIncluded = 92;
constexpr int ThreadTextToExcluded = 93;
constexpr int ThreadTextFrom = 94;
constexpr int ThreadTextTo = 95;
constexpr int ThreadTextSelectAll = 96;
constexpr int ThreadTextSemester = 141;
constexpr int ThreadTextTrimester = 142;
constexpr int ThreadTextWeek = 143;
constexpr int ThreadTextQuestionDeleted = 158;
// A cascading combo question with more children than this gets an entry field or value list
// instead of one box per answer; exactly 110 children still gives the answer list.
constexpr int LargeListChildCount = 110;
// A visitor field whose whole view equals this text counts as having no value, and the filter is
// then not restricted by it.
constexpr const char* EmptyValueMarker = "\x07-9432687105";

const std::string CRLF = "\r\n";

// ---- Widget templates ----

const std::string W1 = "    <table class=\"table_filter\">\r\n"
                       "    <tr class=\"tableline_filter\">\r\n"
                       "        <td class=\"tablecol_filter_label\"><span class=\"filter_label\">#idF_idQ_labelQ#</span></td>\r\n"
                       "        <td class=\"tablecol_filter_input\">\r\n"
                       "            #zInputForfilterz#\r\n"
                       "            #zDynamicImagez#\r\n"
                       "            #zDynamicComboz#\r\n"
                       "        </td>\r\n"
                       "    </tr>\r\n"
                       "    </table>";
// Takes the place of the real input in design mode. It brings two more marks, for a label and a
// combo picture, so it has to be inserted before those are filled.
const std::string W2 = "<div class=\"VCL_Fake_input\">#pZbVCLLabel# #zVCLComboz#</div>";
// The read-only box shows the posted summary text; a click opens the panel of W4, whose id is the
// bare element key without the DF_ prefix.
const std::string W3 =
    "<input id=\"DF_#idF_idQ#_input\" class=\"inputChk select2-like\" type=\"text\" readonly value=\"pZValue_ALL\" "
    "onclick=\"SetCurrentShowedDiv(document.getElementById('#idF_idQ#'));ExposeList(event,true);\" "
    "name=\"DF_#idF_idQ#_input\" data-vc-name=\"#quest_name# \" onchange=\"updateFiltersAbstract();\"  "
    "onkeypress=\"DisableEnterKeyPress(event);\" >\r\n";
// Opens the panel and its select-all box but does not close the div: the caller appends the items
// and then the closing tag.
const std::string W4 =
    "    <div id=\"#idF_idQ#\" onclick=\"NoEvent(event);\" style=\"position: absolute; background-color: rgb(255, 255, "
    "255); max-width: 600px; overflow: auto; border: 1px solid gray; display: none; z-index: 300; padding: 5px; "
    "text-align: left; max-height: 250px\">\r\n"
    "    <input id=\"#idF_idQ#_ALL\" type=\"checkbox\" onclick=\"checkUncheckAll(document.getElementById('#idF_idQ#'), "
    "this.checked);fillInput(this)\" name=\"#idF_idQ#_ALL\" value=\"\" pZcheck_ALL>\r\n"
    "    <span onclick=\"CheckAndFill('#idF_idQ#_ALL');checkUncheckAll(document.getElementById('#idF_idQ#'), "
    "document.getElementById('#idF_idQ#_ALL').checked);fillInput(this)\" style=\"font-style: italic; font-weight: "
    "bold;\">#idF_idQ_labelALL#</span>\r\n"
    "    <br/>";
// The box's value is its label, so a ticked box posts the label under a name made from the element
// key and the item key.
const std::string W5 = "    <input id=\"DF_#idF_idQ_idA#\" type=\"checkbox\" onclick=\"fillInput(this);\" "
                       "value=\"#idF_idQ_labelA#\" name=\"DF_#idF_idQ_idA#\" pZchecked >\r\n"
                       "    <label for=\"DF_#idF_idQ_idA#\">#idF_idQ_labelA#</label>\r\n"
                       "    <br />\r\n";
const std::string W6 = "<img id=\"Img_#idF_idQ#\" class=\"img_filter_combo\" "
                       "onclick=\"SetCurrentShowedDiv(document.getElementById('#idF_idQ#'));ExposeList(event,true);\" "
                       "src=\"<#TH_IMG_COMBO>\">";
// Opens a table and a row that W16 closes; the cells in between come from W8 to W11.
const std::string W7 = "    <table class=\"table_filter\">\r\n    <tr class=\"tableline_filter\">\r\n";
const std::string W8 =
    "        <td class=\"tablecol_filter_label\"><span class=\"filter_label\">#idF_idQ_labelQ#</span></td>\r\n";
const std::string W9 = "      <td class=\"tablecol_filter_input\">#zInputForfilterz#</td>\r\n";
// Holds the input mark twice, for the lower and the upper bound. The mark in the middle cell has
// no closing '#', and the replacements search for it spelled exactly that way.
const std::string W10 = "      <td class=\"tablecol_filter_halfinput\"> #zInputForfilterz#</td>\r\n"
                        "      <td class=\"tablecol_filter_emptyspacer\">#ztabhiddenValuez</td>\r\n"
                        "      <td class=\"tablecol_filter_halfinput\"> #zInputForfilterz#</td>\r\n";
const std::string W11 = "        <td class=\"tablecol_filter_label_reduced\"><span "
                        "class=\"filter_label\">#idF_idQ_labelQ#</span></td>\r\n"
                        "        <td class=\"tablecol_filter_optionnal\">#Comparison_Operator#</td>\r\n";
const std::string W12 =
    "<input id=\"DF_#idF_idQ#_open\" class=\"inputChk select2-like\" type=\"text\" value=\"pZValue\" "
    "name=\"DF_#idF_idQ#_open\" data-vc-name=\"#quest_name# \" onchange=\"updateFiltersAbstract();\"  "
    "onkeypress=\"DisableEnterKeyPress(event);\" >";
const std::string W13 =
    "<input id=\"DF_#idF_idQ#_FROM\" class=\"inputChk select2-like\" type=\"text\" value=\"pZValue_FROM\" "
    "name=\"DF_#idF_idQ#_FROM\" data-vc-name=\"#quest_name# from\" placeholder=\"lbl_From\" "
    "onchange=\"updateFiltersAbstract();\"  onkeypress=\"DisableEnterKeyPress(event);\" >";
const std::string W14 =
    "<input id=\"DF_#idF_idQ#_TO\" class=\"inputChk select2-like\" type=\"text\" value=\"pZValue_TO\" "
    "name=\"DF_#idF_idQ#_TO\"  data-vc-name=\"#quest_name# to\" placeholder=\"lbl_To\" "
    "onchange=\"updateFiltersAbstract();\"  onkeypress=\"DisableEnterKeyPress(event);\" >";
// Shows an operator that can't be changed: its number travels in a hidden field and its name is
// displayed beside it.
const std::string W15 = "<input type=\"hidden\" id=\"#idF_idQ#_op_comp\" name=\"#idF_idQ#_op_comp\" "
                        "value=\"#Fixed_Comparison_Operator#\"><span class=\"filter_op_comp\">#labelOperator#</span>";
const std::string W16 = "    </tr>\r\n</table>";
const std::string W17 = "<select id=\"DF_#idF_idQ#_op_comp\" name=\"DF_#idF_idQ#_op_comp\" "
                        "onchange=\"updateFiltersAbstract();\"  onkeypress=\"DisableEnterKeyPress(event);\" >\r\n"
                        "#Option_Value_List#</select>\r\n";
const std::string W18 = "<option value=\"#Option_Value#\" pZsel>#Option_Name#</option>\r\n";
// Opens the table and row of a period filter and writes the label cell; W16 closes them.
const std::string W19 = "    <table class=\"table_filter\">\r\n    <tr class=\"tableline_filter\">\r\n"
                        "<td class=\"tablecol_filter_label\"><span "
                        "class=\"filter_label\">#idF_idQ_labelQ#</span></td>\r\n";
const std::string W20 = "<td class=\"tablecol_filter_halfinput\">\r\n#zInputForfilterz#\r\n#zDynamicImagez#\r\n"
                        "#zDynamicComboz#\r\n</td>";
// In W21 to W24 the word pzPeriod is a mark without '#' signs. PeriodCell replaces it with the
// period number, so that the period list and the year list of one filter get different ids.
const std::string W21 =
    "<input id=\"DF_#idF_idQ#_pzPeriod_input\" class=\"inputChk select2-like\" type=\"text\" readonly "
    "value=\"pZValue_ALL\" "
    "onclick=\"SetCurrentShowedDiv(document.getElementById('#idF_idQ#_pzPeriod'));ExposeList(event,true);\" "
    "name=\"DF_#idF_idQ#_pzPeriod_input\" data-vc-name=\"#quest_name#(#period_name#) \" "
    "onchange=\"updateFiltersAbstract();\"  onkeypress=\"DisableEnterKeyPress(event);\" >";
const std::string W22 =
    "<div id=\"#idF_idQ#_pzPeriod\" onclick=\"NoEvent(event);\" style=\"position: absolute; background-color: "
    "rgb(255, 255, 255); max-width: 600px; overflow: auto; border: 1px solid gray; display: none; z-index: 300; "
    "padding: 5px; text-align: left; max-height: 250px\">\r\n#pzPerioCOntent#</div>";
const std::string W23 =
    "<img id=\"Img_#idF_idQ#_pzPeriod\" "
    "onclick=\"SetCurrentShowedDiv(document.getElementById('#idF_idQ#_pzPeriod'));ExposeList(event,true);\" "
    "src=\"<#TH_IMG_COMBO>\" class=\"img_filter_combo\">";
const std::string W24 =
    "    <input id=\"#idF_idQ#_pzPeriod_ALL\" type=\"checkbox\" "
    "onclick=\"checkUncheckAll(document.getElementById('#idF_idQ#_pzPeriod'), this.checked);fillInput(this)\" "
    "name=\"#idF_idQ#_pzPeriod_ALL\" value=\"\" pZcheck_ALL>\r\n"
    "    <span onclick=\"CheckAndFill('#idF_idQ#_pzPeriod_ALL');checkUncheckAll(document.getElementById('#idF_idQ#_"
    "pzPeriod'), document.getElementById('#idF_idQ#_pzPeriod_ALL').checked);fillInput(this)\" style=\"font-style: "
    "italic; font-weight: bold;\">#idF_idQ_labelALL#</span>\r\n"
    "    <br />";
// Keeps the place of the left-hand list when a filter offers years alone.
const std::string W25 = "<td class=\"tablecol_filter_halfinput\"></td>";
const std::string W26 = "<td class=\"tablecol_filter_emptyspacer\"></td>";
const std::string W27 = "    <td class=\"tablecol_filter_halfinput\">#zHidenvalforPerz#<span "
                        "class=\"filter_op_comp\">#labelOperator#</span></td>";
const std::string W28 =
    "<input type=\"hidden\" id=\"#idF_idQ#_#lbZPeriod#_input\" name=\"#idF_idQ#_#lbZPeriod#_input\" value=\"#ocYhid#\">";
// In each selector the first '#' starts a jQuery id and the next one opens the mark: for key 5_12
// the pickers attach to DF_5_12_FROM and DF_5_12_TO, the ids given by W13 and W14.
const std::string W29 =
    "<script>$(function() {$( \"#DF_#DPELEMNAME#_FROM\" ).datepicker({showOn: \"both\",buttonImage: "
    "\"<#TH_IMG_CAL>\",buttonImageOnly: true});});</script>\r\n"
    "<script>$(function() {$( \"#DF_#DPELEMNAME#_TO\" ).datepicker({showOn: \"both\",buttonImage: "
    "\"<#TH_IMG_CAL>\",buttonImageOnly: true});});</script>";

// Replaces the first occurrence alone. This lets two calls in a row fill two equal marks
// differently, as Render does with the lower and upper inputs of W10.
std::string Replace(const std::string& text, std::string_view from, std::string_view to) {
    return ReplaceFirst(text, from, to);
}

// For marks that stand several times in a template, such as the element key in ids, names and
// scripts.
std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
    return StringReplaceAll(text, from, to);
}

// A value posted by the visitor, written back into an attribute: always entity-encoded.
std::string Posted(std::string_view suffix, const TStringList* values) {
    return EncodeHtmlEntities(FindPostedValue(suffix, values));
}

std::string NameOf(const TDrawingItem& item) {
    return item.Name;
}

std::string Utf8Of(std::string_view text) {
    return MarkedToUTF8(text);
}

// Operators are loaded as plain bytes, so the number is checked before the cast to the
// enumeration; one outside 0 to coFakeBetweenNumEX gives an empty name.
std::string OperatorName(int op) {
    if (op < 0 || op > coFakeBetweenNumEX) {
        return {};
    }
    return AnsiToUtf8(ThreadOperatorLabel(static_cast<TComparisonOperator>(op)));
}

// The year in the machine's local time zone. tm_year counts from 1900, so 124 means 2024;
// localtime_r writes to the local struct instead of a buffer shared between threads.
int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Fills a check-box list's slots (steps shared by the answer, value and period lists).
void FillDesignSlots(std::string& html) {
    // W2 goes in first because it brings the label and combo marks that the later steps fill or
    // empty.
    html = Replace(html, "#zInputForfilterz#", W2);
    html = Replace(html, "#pZbVCLLabel#", "");
    html = Replace(html, "#zDynamicComboz#", "");
    html = Replace(html, "#zDynamicImagez#", "");
    html = Replace(html, "#zVCLComboz#", W6);
}

// One box of a list. Key and Posted differ where the key needs encoding for an attribute while the
// posted name arrives decoded. BuildItems inserts Key and Label as they are, so the caller has to
// encode them.
struct TCheckItem {
    std::string Key;    // item key, after ElementKey "_"
    std::string Posted; // posted name part, after InputKey "_"
    std::string Label;  // HTML text
};

// The list items: the item template per entry, checked when posted; returns the number checked.
std::string BuildItems(const std::vector<TCheckItem>& items, const std::string& elementKey, const std::string& inputKey,
                       const TStringList* values, bool separated, int& checked) {
    // With element key 5_12 and item key 7 the box becomes DF_5_12_7, and its state is looked up
    // under the input key followed by _7. The count in checked lets the caller decide on the
    // select-all box.
    std::string list;
    checked = 0;
    for (const TCheckItem& item : items) {
        std::string entry = ReplaceAll(W5, "#idF_idQ_idA#", elementKey + "_" + item.Key);
        entry = ReplaceAll(entry, "#idF_idQ_labelA#", item.Label);
        // A browser posts nothing for an unticked box and the label for a ticked one, so a
        // non-empty value means ticked.
        const bool isChecked = !FindPostedValue(inputKey + "_" + item.Posted, values).empty();
        if (isChecked) {
            ++checked;
        }
        // The mark stands inside the input tag as a bare word, so it has to be removed for an
        // unticked box too.
        entry = Replace(entry, "pZchecked", isChecked ? "checked" : "");
        list += (separated ? CRLF : std::string()) + entry;
    }
    return list;
}

} // namespace

TDBEFilterVariable::TDBEFilterVariable(int32_t id) : TDBEFilter(id) {}

TDBEFilterVariable::~TDBEFilterVariable() = default;

// The copy keeps the same Id and gets its own list of collected values, or none if nothing was
// collected. A field added to the class has to be added here as well as in SaveToWriter and
// LoadFromReader.
std::unique_ptr<TDashBoardTree> TDBEFilterVariable::Clone() const {
    auto copy = std::make_unique<TDBEFilterVariable>(Id);
    copy->QuestionId = QuestionId;
    copy->Operators = Operators;
    copy->Period = Period;
    copy->CurrentYearOnly = CurrentYearOnly;
    copy->DistinctValues = DistinctValues;
    copy->Label = Label;
    copy->VisitorField = VisitorField;
    copy->Separator = Separator;
    copy->M = M;
    copy->CollectedValues = CollectedValues != nullptr ? std::make_unique<TStringList>(*CollectedValues) : nullptr;
    CopyElementPartsTo(*copy);
    return copy;
}

// A question number alone is not enough: once the question is gone from the survey's items, the
// filter counts as undefined.
bool TDBEFilterVariable::IsDefined() const {
    const TObjectCollection* questions = GetQuestionItems();
    return QuestionId != -1 && questions != nullptr && questions->FindByKey(std::to_string(QuestionId)) != nullptr;
}

// Returns the values the visitor may choose from, or null for no restriction: no visitor, a field
// number out of range, a field that can't be read, or the empty marker. An empty field is
// different: it gives a list with one empty text, which matches no named answer.
std::unique_ptr<TStringList> TDBEFilterVariable::GetVisitorValues(const TRespondent* visitor) const {
    // The field is stored as a custom field number.
    if (visitor == nullptr || VisitorField < 0 || VisitorField >= RespondentCustomFieldCount) {
        return nullptr;
    }
    std::string value;
    try {
        value = visitor->GetFieldView(CustomFieldToFieldIndex(VisitorField));
    } catch (const Exception&) {
        return nullptr;
    }
    if (value == EmptyValueMarker) {
        return nullptr;
    }
    auto list = std::make_unique<TStringList>();
    // The separator is a character of the code page: it is converted as the value is.
    const std::string utf8 = Utf8Of(value);
    std::string separator = Utf8Of(std::string(1, Separator));
    // An empty separator would be found at every start position without moving forward, and the
    // loop below would never end; the raw character is used instead.
    if (separator.empty()) {
        separator.assign(1, Separator);
    }
    size_t start = 0;
    while (true) {
        const size_t at = utf8.find(separator, start);
        // Cuts up to the next separator, or to the end for the last piece. "Paris; Lyon" with ';'
        // gives "Paris" and "Lyon", the blank being trimmed; two separators in a row give an empty
        // entry.
        list->push_back(Trim(utf8.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) {
            break;
        }
        start = at + separator.size();
    }
    return list;
}

// The filter's own label wins over the question's name. The result is already HTML, so callers
// insert it without encoding it again.
std::string TDBEFilterVariable::GetLabel(const TDrawingItem* question) const {
    if (!Label.empty()) {
        return ModelTextToHtml(Label);
    }
    return question != nullptr ? ModelTextToHtml(NameOf(*question)) : std::string();
}

// Gathers the distinct answer texts of the question over the given respondents. The old list is
// replaced in every case, so without a survey, question or answers the result is an empty list,
// not null.
void TDBEFilterVariable::CollectAnswerTexts(const TObjectCollection& respondentStatuses) {
    auto values = std::make_unique<TStringList>();
    TSurvey* survey = GetSurvey();
    const TObjectCollection* questions = GetQuestionItems();
    const TObjectCollection* answers = GetAnswerItems();
    const auto* question =
        questions != nullptr ? dynamic_cast<const TDrawingItem*>(questions->FindByKey(std::to_string(QuestionId))) : nullptr;
    if (survey != nullptr && question != nullptr && answers != nullptr) {
        const TCampaign* campaign = nullptr;
        int32_t campaignId = -1;
        for (int i = 0; i < respondentStatuses.Count(); ++i) {
            auto* status = dynamic_cast<TRespondentStatus*>(respondentStatuses.ObjectAt(i));
            if (status == nullptr) {
                continue;
            }
            // The campaign is looked up again when the id changes, so a run of statuses from one
            // campaign costs a single lookup. The null test also covers the first status, whose id
            // could equal the starting -1.
            if (status->CampaignID != campaignId || campaign == nullptr) {
                campaignId = status->CampaignID;
                campaign = dynamic_cast<const TCampaign*>(survey->FindCampaign(campaignId));
            }
            std::u16string text;
            if (GetQuestionText(*status, *question, *questions, 0, false, campaign, *answers, text)) {
                values->push_back(WideToUtf8(text));
            }
        }
    }
    // std::unique drops equal neighbours only, so the sort has to come first: b, a, b becomes a,
    // b, b and then a, b. The order is by bytes, with capitals before small letters.
    std::sort(values->begin(), values->end());
    values->erase(std::unique(values->begin(), values->end()), values->end());
    CollectedValues = std::move(values);
}

// Like CollectAnswerTexts, but keeps the year of each date answer. It writes to the same
// CollectedValues, so whichever of the two ran last decides what the list holds.
void TDBEFilterVariable::CollectAnswerYears(const TObjectCollection& respondentStatuses) {
    auto values = std::make_unique<TStringList>();
    TSurvey* survey = GetSurvey();
    const TObjectCollection* questions = GetQuestionItems();
    const TObjectCollection* answers = GetAnswerItems();
    const auto* question =
        questions != nullptr ? dynamic_cast<const TQuestionItem*>(questions->FindByKey(std::to_string(QuestionId))) : nullptr;
    if (survey != nullptr && question != nullptr && answers != nullptr) {
        const auto ownAnswers = question->GetAnswers(false);
        // A question without answers of its own passes null as the first answer.
        const auto* firstAnswer =
            ownAnswers->Count() > 0 ? dynamic_cast<const TDrawingItem*>(ownAnswers->ObjectAt(0)) : nullptr;
        for (int i = 0; i < respondentStatuses.Count(); ++i) {
            auto* status = dynamic_cast<TRespondentStatus*>(respondentStatuses.ObjectAt(i));
            if (status == nullptr) {
                continue;
            }
            const auto* campaign = dynamic_cast<const TCampaign*>(survey->FindCampaign(status->CampaignID));
            TDateTime date = 0;
            // Respondents for whom no date is obtained add nothing. A date in March 2023 adds
            // "2023", and a second one from that year disappears in the unique step below.
            if (GetQuestionDateValue(*status, question, firstAnswer, false, *questions, *answers, campaign, date)) {
                uint16_t year = 0, month = 0, day = 0;
                DecodeDate(date, year, month, day);
                values->push_back(std::to_string(year));
            }
        }
    }
    std::sort(values->begin(), values->end());
    values->erase(std::unique(values->begin(), values->end()), values->end());
    CollectedValues = std::move(values);
}

// With null nothing is collected and the values from the last collection are returned, or an empty
// list if there was none. The caller gets a copy that later collections don't touch.
TStringList TDBEFilterVariable::GetCollectedValues(const TObjectCollection* respondentStatuses) {
    if (respondentStatuses != nullptr) {
        CollectAnswerTexts(*respondentStatuses);
    }
    return CollectedValues != nullptr ? *CollectedValues : TStringList();
}

// Same convention for null, but this returns the filter's own list: it may be null, and the
// pointer is good only until the next collection replaces the list.
const TStringList* TDBEFilterVariable::GetCollectedYears(const TObjectCollection* respondentStatuses) {
    if (respondentStatuses != nullptr) {
        CollectAnswerYears(*respondentStatuses);
    }
    return CollectedValues.get();
}

namespace {

// The check-box list of a question's answers.
std::string BuildAnswerCheckList(bool designMode, const TQuestionItem& question, const TStringList* allowedValues,
                                 const TStringList* values, const std::string& inputKey, const std::string& elementKey) {
    // In design mode the widget is a picture of the control without answers; otherwise it is the
    // read-only box of W3 with the panel of W4. The question label mark is left open for Render.
    std::string html = W1;
    html = Replace(html, "#zInputForfilterz#", designMode ? W2 : W3);
    if (designMode) {
        html = Replace(html, "#pZbVCLLabel#", "");
    }
    html = Replace(html, "pZValue_ALL", Posted(inputKey + "_input", values));
    if (designMode) {
        html = Replace(html, "#zDynamicComboz#", "");
        html = Replace(html, "#zDynamicImagez#", "");
        html = Replace(html, "#zVCLComboz#", W6);
    } else {
        std::string list = ReplaceAll(W4, "#idF_idQ_labelALL#", ThreadTextUtf8(ThreadTextSelectAll));
        const auto* analysis = dynamic_cast<const TAnalysisQuestionItem*>(&question);
        const std::unique_ptr<TObjectCollection> answers =
            analysis != nullptr ? analysis->GetAnswersInStates(false, false, false, true) : question.GetAnswers(true);
        std::vector<TCheckItem> items;
        for (int i = 0; i < answers->Count(); ++i) {
            const auto* answer = dynamic_cast<const TAnswerItem*>(answers->ObjectAt(i));
            if (answer == nullptr) {
                continue;
            }
            const std::string name = Utf8Of(answer->Name);
            // Names are compared as plain UTF-8 before encoding, and the match is exact, case
            // included. An answer named R&D would not be found in the visitor's values once its
            // '&' was encoded.
            if (allowedValues != nullptr &&
                std::find(allowedValues->begin(), allowedValues->end(), name) == allowedValues->end()) {
                continue;
            }
            // The answer's id, not its name, identifies the box, so answers with equal names stay
            // separate.
            const std::string id = std::to_string(answer->GetAnswerId());
            items.push_back({id, id, EncodeHtmlEntities(name)});
        }
        int checked = 0;
        list += BuildItems(items, elementKey, inputKey, values, true, checked) + "</div>";
        list = Replace(list, "pZcheck_ALL", checked == answers->Count() && checked > 0 ? "checked" : "");
        html = Replace(html, "#zDynamicComboz#", list);
        html = Replace(html, "#zDynamicImagez#", W6);
    }
    // Runs last because W3, W4 and W6 each bring this mark. The finished items are unaffected, as
    // their own mark has another name and is already filled.
    return ReplaceAll(html, "#idF_idQ#", elementKey);
}

// The check-box list of answered values.
std::string BuildValueCheckList(bool designMode, const TStringList* allowedValues, const TStringList* valueList,
                                const TStringList* values, const std::string& inputKey, const std::string& elementKey) {
    // The counterpart of BuildAnswerCheckList for values without answer ids: the text itself
    // identifies the box. With no value list the panel is left out.
    std::string html = W1;
    if (valueList == nullptr || designMode) {
        html = Replace(html, "#zDynamicComboz#", "");
        html = Replace(html, "#zDynamicImagez#", "");
        html = Replace(html, "#zVCLComboz#", W6);
    } else {
        std::string list = ReplaceAll(W4, "#idF_idQ_labelALL#", ThreadTextUtf8(ThreadTextSelectAll));
        std::vector<TCheckItem> items;
        for (const std::string& value : *valueList) {
            // An empty value would give a box without a label, which posts an empty text and could
            // never show as ticked.
            if (value.empty()) {
                continue;
            }
            if (allowedValues != nullptr &&
                std::find(allowedValues->begin(), allowedValues->end(), value) == allowedValues->end()) {
                continue;
            }
            const std::string encoded = EncodeHtmlEntities(value);
            // The encoded text goes into the id and name attributes, while the posted name is
            // compared with the raw text, because a browser decodes attributes before posting.
            items.push_back({encoded, value, encoded});
        }
        int checked = 0;
        list += BuildItems(items, elementKey, inputKey, values, true, checked) + "</div>";
        // In an empty list 0 of 0 boxes are ticked; the test for more than zero keeps the
        // select-all box clear then.
        list = Replace(list, "pZcheck_ALL",
                       checked == static_cast<int>(items.size()) && checked > 0 ? "checked" : "");
        html = Replace(html, "#zDynamicComboz#", list);
        html = Replace(html, "#zDynamicImagez#", W6);
    }
    html = Replace(html, "#zInputForfilterz#", designMode ? W2 : W3);
    if (designMode) {
        html = Replace(html, "#pZbVCLLabel#", "");
    }
    html = ReplaceAll(html, "#idF_idQ#", elementKey);
    return Replace(html, "pZValue_ALL", Posted(inputKey + "_input", values));
}

// Fills the operator marks left in the cells. Several operators give a drop-down list in the mark
// of W11, while one or none gives a fixed operator in a hidden field. Range cells already hold
// W15, so for them just the number and the name are filled.
std::string BuildOperators(bool designMode, std::string html, const std::vector<uint8_t>& operators,
                           const TStringList* values, const std::string& inputKey, const TQuestionItem& question) {
    if (operators.size() > 1) {
        std::string options;
        const std::string posted = FindPostedValue(inputKey + "_op_comp", values);
        for (uint8_t op : operators) {
            std::string option = Replace(W18, "#Option_Value#", std::to_string(op));
            option = Replace(option, "#Option_Name#", OperatorName(op));
            // If no operator of the list was posted, no option is marked and the browser shows the
            // first one.
            option = Replace(option, "pZsel", posted == std::to_string(op) ? "selected" : "");
            options += option;
        }
        html = Replace(html, "#Comparison_Operator#", designMode ? "<#THM_IMG_CBOX>" : Replace(W17, "#Option_Value_List#", options));
        // A range offers no choice: its fixed operator is the first of the list.
        html = Replace(html, "#Fixed_Comparison_Operator#", std::to_string(operators.front()));
        return ReplaceAll(html, "#labelOperator#", OperatorName(operators.front()));
    }
    // W15 brings the marks for the operator's number and name, so it has to be in place before the
    // two replacements at the end.
    html = Replace(html, "#Comparison_Operator#", designMode ? "" : W15);
    // Without a stored operator the question's kind decides: coEqualNum for a number,
    // coFakeBetweenNumIN for a date, coContain for the rest.
    int op = coContain;
    if (!operators.empty()) {
        op = operators.front();
    } else if (question.IsNumeric()) {
        op = coEqualNum;
    } else if (question.IsDate()) {
        op = coFakeBetweenNumIN;
    }
    html = Replace(html, "#Fixed_Comparison_Operator#", std::to_string(op));
    return ReplaceAll(html, "#labelOperator#", OperatorName(op));
}

// A period list (step 3 and 7 of the period filter): the half cell with its list.
std::string PeriodCell(bool designMode, int period, const std::vector<TCheckItem>& items, const TStringList* values,
                       const std::string& inputKey, const std::string& elementKey, const std::string& periodName) {
    // Builds one half cell. For period 3 and key 5_12 the box is DF_5_12_3_input and its panel
    // 5_12_3, while the posted text is read under the input key followed by _3_input.
    std::string cell = CRLF + W20 + CRLF;
    if (designMode) {
        FillDesignSlots(cell);
    } else {
        cell = Replace(cell, "#zInputForfilterz#", W21);
        cell = Replace(cell, "#zDynamicComboz#", W22);
        cell = Replace(cell, "#zDynamicImagez#", W23);
    }
    std::string list = ReplaceAll(W24, "#idF_idQ_labelALL#", ThreadTextUtf8(ThreadTextSelectAll));
    int checked = 0;
    list += BuildItems(items, elementKey, inputKey, values, false, checked);
    list = Replace(list, "pZcheck_ALL", checked == static_cast<int>(items.size()) && checked > 0 ? "checked" : "");
    cell = Replace(cell, "pZValue_ALL", Posted(inputKey + "_" + std::to_string(period) + "_input", values));
    // In design mode the cell has no panel, so this finds no mark and the list is dropped.
    cell = Replace(cell, "#pzPerioCOntent#", list);
    cell = ReplaceAll(cell, "#idF_idQ#", elementKey);
    // Has to follow the insertion of the list, since W24 carries the period mark too. The content
    // mark is spelled differently and is not caught by this.
    cell = ReplaceAll(cell, "pzPeriod", std::to_string(period));
    return ReplaceAll(cell, "#period_name#", periodName);
}

// Period 255 means no division: the range field passed in is kept, with the date pickers put
// before it outside design mode. Any other period starts a new table in place of that field: the
// period list on the left, a spacer, and the year on the right.
std::string BuildPeriodFilter(bool designMode, const std::string& html, int period, const TStringList* years,
                              const TStringList* values, const std::string& inputKey, const std::string& elementKey,
                              bool currentYearOnly) {
    if (period == 255) {
        return designMode ? html : ReplaceAll(W29, "#DPELEMNAME#", elementKey) + html;
    }
    std::string out = W19;
    if (period >= 1 && period <= 4) {
        std::vector<TCheckItem> items;
        // Periods 1 to 4 divide the year into 2, 4, 12 or 52 parts.
        const int count = period == 1 ? 2 : period == 2 ? 4 : period == 3 ? 12 : 52;
        for (int n = 1; n <= count; ++n) {
            std::string label;
            // Month and week numbers go through Pad2, the shorter lists use the bare number. The
            // posted names depend on this form, so changing it also changes which boxes are found
            // ticked.
            std::string key = period <= 2 ? std::to_string(n) : Pad2(n);
            switch (period) {
            case 1:
                label = ThreadTextUtf8(ThreadTextSemester) + std::to_string(n);
                break;
            case 2:
                label = ThreadTextUtf8(ThreadTextTrimester) + std::to_string(n);
                break;
            case 3:
                label = AnsiToUtf8(ThreadMonthName(n));
                break;
            default:
                label = ThreadTextUtf8(ThreadTextWeek) + std::to_string(n);
                break;
            }
            // The period number leads the item key, so box 2 of period 1 is 1_2 and can't be
            // confused with box 2 of period 2, which is 2_2.
            const std::string part = std::to_string(period) + "_" + key;
            items.push_back({part, part, EncodeHtmlEntities(label)});
        }
        out += PeriodCell(designMode, period, items, values, inputKey, elementKey, AnsiToUtf8(ThreadPeriodName(period)));
    }
    if (period == 0) {
        out += W25;
    }
    out += W26;
    // A fixed year needs no list: the year is shown as text and, outside design mode, sent in a
    // hidden field. Under key 5_12 that field is 5_12_0_input, 0 being the period number of the
    // years.
    if (currentYearOnly) {
        std::string cell = ReplaceAll(W27, "#zHidenvalforPerz#", designMode ? "" : W28);
        cell = ReplaceAll(cell, "#lbZPeriod#", "0");
        const std::string year = std::to_string(CurrentYear());
        cell = Replace(cell, "#ocYhid#", year);
        // This mark has to be filled here; BuildOperators runs later and would put an operator
        // name in it.
        cell = ReplaceAll(cell, "#labelOperator#", year);
        out += ReplaceAll(cell, "#idF_idQ#", elementKey);
    } else {
        std::vector<TCheckItem> items;
        // If no years were collected the cell is still drawn, with a select-all box and no years
        // below it.
        if (years != nullptr) {
            for (const std::string& year : *years) {
                items.push_back({"0_" + year, "0_" + year, EncodeHtmlEntities(year)});
            }
        }
        out += PeriodCell(designMode, 0, items, values, inputKey, elementKey, AnsiToUtf8(ThreadPeriodName(0)));
    }
    return out + W16;
}

} // namespace

// Puts the widget in the content mark of the element frame. Posted values only restore what the
// visitor had entered; they don't change the filter.
std::string TDBEFilterVariable::Render(int indent, const TDashRenderArgs& args) const {
    std::string html = ElementFrame(indent, args);
    // Has to stay in scope to the end of the method, because the thread texts, operator names and
    // period names below are read under the language it sets.
    TThreadLanguageSwitch language(LanguageCode());
    const TObjectCollection* questions = GetQuestionItems();
    const auto* question =
        questions != nullptr ? dynamic_cast<const TQuestionItem*>(questions->FindByKey(std::to_string(QuestionId)))
                             : nullptr;
    if (question == nullptr) {
        // A deleted question still gives a complete element, with a message in place of the
        // widget.
        return Replace(html, "<#CONTENT>", EncodeHtmlEntities(ThreadTextUtf8(ThreadTextQuestionDeleted)));
    }
    const std::unique_ptr<TStringList> allowed = GetVisitorValues(args.Visitor);
    const std::string elementKey = std::to_string(Id) + "_" + std::to_string(QuestionId);
    std::string currentPage;
    // The element key joins the element and question ids, for example 5_12. When PageChanged
    // reports true, the values are looked up by _12 instead, so the lookup is no longer tied to
    // this element's id; the ids written to the HTML keep the full key.
    const std::string inputKey =
        PageChanged(args.RequestValues, currentPage) ? "_" + std::to_string(QuestionId) : elementKey;
    // The size test applies to this one question class; other choice questions keep their answer
    // list however long it is.
    const bool largeList =
        question->ClassName() == "TSingleChoiceCascadingComboQuestionItem" && question->ChildCount() > LargeListChildCount;
    // A coded choice question is numeric too, and still filtered through its answers.
    const bool choice = question->HasOwnAnswers() && !question->IsDate() &&
                        (!question->IsNumeric() || question->IsCoded());
    const TStringList* values = args.RequestValues;
    std::string widget;
    // Open questions and very large lists are left to the next branch, even if they have answers
    // of their own. A question that fits neither branch gets an empty widget.
    if (choice && !question->IsOpen() && !largeList) {
        widget = BuildAnswerCheckList(args.DesignMode, *question, allowed.get(), values, inputKey, elementKey);
    } else if (question->IsOpen() || question->IsNumeric() || question->IsDate() || largeList) {
        if (DistinctValues) {
            // Passing null collects nothing, so the object stays unchanged in spite of the
            // const_cast. The result is a local copy that lives through the call below.
            const TStringList collected =
                const_cast<TDBEFilterVariable*>(this)->GetCollectedValues(nullptr);
            widget = BuildValueCheckList(args.DesignMode, allowed.get(), &collected,
                                         values, inputKey, elementKey);
            // In design mode BuildValueCheckList inserts W2 last, so its combo mark is still open
            // here. The picture gets its key directly because the list's own key replacement has
            // already run.
            widget = ReplaceAll(widget, "#zVCLComboz#", ReplaceAll(W6, "#idF_idQ#", elementKey));
        } else {
            widget = W7;
            // A date is entered as a range whatever its operators. A number becomes one only if
            // its first operator is one of the two between operators.
            const bool range =
                question->IsDate() || (question->IsNumeric() && !Operators.empty() &&
                                       (Operators.front() == coFakeBetweenNumIN || Operators.front() == coFakeBetweenNumEX));
            // A period divides dates only: a filter on another question read with one (a file
            // without "dP" gives 0) is a plain field.
            if (Period != 255 && question->IsDate()) {
                std::string cells = W8 + W9;
                if (args.DesignMode) {
                    cells = Replace(cells, "#zInputForfilterz#", W2);
                    cells = Replace(cells, "#pZbVCLLabel#", "");
                    cells = ReplaceAll(cells, "#zDynamicImagez#", "");
                } else {
                    cells = Replace(cells, "#zInputForfilterz#", W12);
                }
                widget += cells;
            } else if (range) {
                std::string cells = W8 + W10;
                if (args.DesignMode) {
                    cells = ReplaceAll(cells, "#zInputForfilterz#", W2);
                    // Has to come before the combo marks are emptied below: both date fields show
                    // a calendar, number fields show nothing.
                    if (question->IsDate()) {
                        cells = ReplaceAll(cells, "#zVCLComboz#", "<#TH_IMG_CAL>");
                    }
                    // Each call takes the first label mark still open, so the left field gets the
                    // lower label and the right one the upper.
                    cells = Replace(cells, "#pZbVCLLabel#", "lbl_From");
                    cells = Replace(cells, "#pZbVCLLabel#", "lbl_To");
                    cells = Replace(cells, "#ztabhiddenValuez", "");
                    cells = ReplaceAll(cells, "#zVCLComboz#", "");
                    cells = ReplaceAll(cells, "#zDynamicImagez#", "");
                } else {
                    // The first call fills the lower input and the second the upper. W15 goes
                    // between them so that BuildOperators finds the marks for the fixed operator.
                    cells = Replace(cells, "#zInputForfilterz#", W13);
                    cells = Replace(cells, "#zInputForfilterz#", W14);
                    cells = Replace(cells, "#ztabhiddenValuez", W15);
                }
                cells = Replace(cells, "pZValue_FROM", Posted(inputKey + "_FROM", values));
                // The same word stands in the design label and in the placeholder of W13, so one
                // replacement serves both modes. Dates get texts stating that the start is
                // included and the end excluded; numbers get the plain ones.
                cells = ReplaceAll(cells, "lbl_From",
                                   ThreadTextUtf8(question->IsDate() ? ThreadTextFromIncluded : ThreadTextFrom));
                cells = Replace(cells, "pZValue_TO", Posted(inputKey + "_TO", values));
                cells = ReplaceAll(cells, "lbl_To", ThreadTextUtf8(question->IsDate() ? ThreadTextToExcluded : ThreadTextTo));
                widget += cells;
            } else {
                std::string cells = W11 + W9;
                if (args.DesignMode) {
                    cells = Replace(cells, "#zInputForfilterz#", W2);
                    cells = Replace(cells, "#pZbVCLLabel#", "");
                    cells = ReplaceAll(cells, "#zVCLComboz#", "");
                    cells = ReplaceAll(cells, "#zDynamicImagez#", "");
                } else {
                    cells = Replace(cells, "#zInputForfilterz#", W12);
                }
                // This mark is also the beginning of the range marks pZValue_FROM and pZValue_TO,
                // so the replacement suits cells built with W12 and not range cells.
                cells = Replace(cells, "pZValue", Posted(inputKey + "_open", values));
                widget += cells;
            }
            // Closes the table opened by W7 before BuildPeriodFilter, which puts its scripts in
            // front of a complete table.
            widget += W16;
            if (question->IsDate()) {
                // The null argument again only reads the stored list, which here is expected to
                // hold years from CollectAnswerYears.
                const TStringList* years = const_cast<TDBEFilterVariable*>(this)->GetCollectedYears(nullptr);
                widget = BuildPeriodFilter(args.DesignMode, widget, Period, years, values, inputKey, elementKey,
                                           CurrentYearOnly);
            }
            // Runs after the cells and periods are assembled, because the operator marks come in
            // with them.
            widget = BuildOperators(args.DesignMode, widget, Operators, values, inputKey, *question);
            widget = ReplaceAll(widget, "#idF_idQ#", elementKey);
            widget = ReplaceAll(widget, "#idF_idQ_labelQ#", GetLabel(question));
        }
    }
    const std::string label = GetLabel(question);
    // The check-box lists still carry the label mark at this point. The second mark places the
    // same label in the data-vc-name attributes of the inputs.
    widget = ReplaceAll(widget, "#idF_idQ_labelQ#", label);
    widget = ReplaceAll(widget, "#quest_name#", label);
    // In server mode, or for an element outside a dashboard, the theme picture marks stay in the
    // HTML as they are.
    if (!args.ServerMode() && GetDashBoard() != nullptr) {
        const TDashBoardTheme* theme = GetDashBoard()->GetTheme();
        widget = ReplaceAll(widget, "<#TH_IMG_COMBO>", EncodeHtmlEntities(GetThemeImageUtf8(theme, "combo")));
        widget = ReplaceAll(widget, "<#TH_IMG_CAL>",
                            "<img class=\"img_filter_combo\" src=\"" +
                                EncodeHtmlEntities(GetThemeImageUtf8(theme, "calendar")) + "\">");
        widget = ReplaceAll(widget, "<#THM_IMG_CBOX>",
                            "<img src=\"" + EncodeHtmlEntities(GetThemeImageUtf8(theme, "cbox")) + "\">");
    }
    return Replace(html, "<#CONTENT>", widget);
}

// The order of the record is the property list, the operators if there are any, then the base
// element's part; LoadFromReader depends on it. The collected values are not saved, so they have
// to be gathered again after loading.
void TDBEFilterVariable::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("iQ", QuestionId);
    // Tells the reader whether an operator block follows. Two operators 3 and 7 are written as the
    // texts 2, 3, 7; with none, not even a count is written.
    properties.SetBoolean("o", !Operators.empty());
    properties.SetInteger("dP", Period);
    properties.SetBoolean("cy", CurrentYearOnly);
    properties.SetBoolean("zz", DistinctValues);
    properties.SetString("lb", Label);
    properties.SetInteger("f", VisitorField);
    properties.SetString("s", std::string(1, Separator));
    properties.SetBoolean("m", M);
    properties.SaveToWriter(writer);
    if (!Operators.empty()) {
        writer.WriteCodedString(std::to_string(Operators.size()));
        for (uint8_t op : Operators) {
            writer.WriteCodedString(std::to_string(op));
        }
    }
    TDBEFilter::SaveToWriter(writer);
}

// Everything is read and converted into locals first, and the element changes only from
// TakeElementPart on. A record that fails while being read or converted leaves the filter as it
// was.
void TDBEFilterVariable::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::vector<std::string> operatorTexts;
    if (properties.GetBoolean("o", false)) {
        // A count that isn't a number is taken as 0, and reading goes on with the base part.
        const int32_t count = StrToIntDef(reader.ReadCodedString(), 0);
        for (int32_t i = 0; i < count; ++i) {
            operatorTexts.push_back(reader.ReadCodedString());
        }
    }
    TElementRead element = ReadElementPart(reader);
    std::vector<uint8_t> operators;
    for (const std::string& text : operatorTexts) {
        operators.push_back(static_cast<uint8_t>(StrToInt(text)));
    }
    const int32_t questionId = properties.GetInteger("iQ", 0);
    // Keeps the low byte, so a stored -1 becomes 255, the value for no period.
    const int32_t period = properties.GetInteger("dP", 0) & 0xFF;
    const bool currentYearOnly = properties.GetBoolean("cy", false);
    const bool distinctValues = properties.GetBoolean("zz", false);
    std::string label = properties.GetString("lb", "");
    // A record without this entry gives -1, for which GetVisitorValues returns null, so the
    // visitor's fields don't restrict the filter.
    const int32_t visitorField = properties.GetInteger("f", -1);
    const std::string separator = properties.GetString("s", ";");
    const bool m = properties.GetBoolean("m", false);
    TakeElementPart(element);
    QuestionId = questionId;
    Operators = std::move(operators);
    Period = period;
    CurrentYearOnly = currentYearOnly;
    DistinctValues = distinctValues;
    Label = std::move(label);
    VisitorField = visitorField;
    // The separator is a single char: of a longer text the first byte counts, and an empty one
    // falls back to ';'.
    Separator = separator.empty() ? ';' : separator[0];
    M = m;
}

} // namespace oxbrow
