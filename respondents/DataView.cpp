/*
 * Keeps the columns of a table of respondents in two lists: Definitions holds what was chosen,
 * where one entry may stand for a whole group of questions or answers, and Displayed holds the
 * single columns these expand into. The Build methods fill Displayed from Definitions and have to
 * run again after a definition changes; headers, cells, rows and sorting read Displayed alone.
 * Columns are cloned when they pass between lists, so no two lists share one. Questions and
 * answers arrive as tables keyed by id in decimal, and each item is asked about itself through
 * view interfaces, with a fallback if it lacks one.
 */
#include "respondents/DataView.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/Campaign.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "respondents/ServerRecordLists.h"
#include "respondents/StatusValueViews.h"
#include "respondents/StatusValues.h"
#include "styling/AnalysisAttributes.h"
#include "styling/AttributeList.h"
#include "styling/PageSettingAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

// Column reads go through here, so an object of another class in a list raises an exception
// instead of being taken for a column. The reference points into the list and is good only as long
// as the entry stays there.
const TFieldView& ColumnAt(const TObjectCollection& list, int index) {
    const auto* column = dynamic_cast<const TFieldView*>(list.ObjectAt(index));
    if (column == nullptr)
        throw Exception("No field view at position " + IntToStr(index) + " of the data view");
    return *column;
}

// Appends clones under the same keys and does not empty the target, so a caller that wants a
// replacement clears it first. The two lists must be different ones, because the count is read
// anew on each pass.
void CopyList(const TObjectCollection& from, TObjectCollection& to) {
    for (int i = 0; i < from.Count(); ++i)
        to.Add(from.KeyAt(i), ColumnAt(from, i).Clone().release());
}

// ReadList expects exactly this order: the count, then key and column for each entry. A change in
// one needs the same change in the other.
void WriteList(TAnsiEncodeWriter& writer, const TObjectCollection& list) {
    writer.WriteCodedString(IntToStr(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        writer.WriteCodedString(list.KeyAt(i));
        ColumnAt(list, i).SaveToWriter(writer);
    }
}

using TReadColumns = std::vector<std::pair<std::string, std::unique_ptr<TFieldView>>>;

// The columns are gathered outside the view, so a form that fails halfway leaves the view alone,
// and the unique pointers free what was read until then.
TReadColumns ReadList(TAnsiDecodeReader& reader) {
    TReadColumns columns;
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto column = std::make_unique<TFieldView>();
        column->LoadFromReader(reader);
        columns.emplace_back(std::move(key), std::move(column));
    }
    return columns;
}

// The list takes over the columns. Afterwards the vector holds only moved keys and null pointers,
// so it can serve once.
void Replace(TObjectCollection& list, TReadColumns& columns) {
    list.Clear();
    for (auto& [key, column] : columns)
        list.Add(std::move(key), column.release());
}

// Null stands for three cases alike: no table, no entry under the id, and an entry that is not a
// drawing item. Callers therefore need a single test, and may pass a null table.
const TDrawingItem* FindItem(const TObjectCollection* table, int32_t id) {
    return table != nullptr ? dynamic_cast<const TDrawingItem*>(table->FindByKey(IntToStr(id))) : nullptr;
}

// Items differ in what they can tell about themselves, so this helper and the next ones each ask
// for one interface and fall back if the item lacks it. Here the fallback is id 0.
int32_t QuestionIdOf(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IConditionQuestionItem*>(&item);
    return view != nullptr ? view->GetQuestionID() : 0;
}

int32_t AnswerIdOf(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnswerIdView*>(&item);
    return view != nullptr ? view->GetAnswerId() : 0;
}

bool IsOpen(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnalysisQuestionView*>(&item);
    return view != nullptr && view->IsOpenQuestion();
}

// Unlike in IsOpen, an item without the view gets true. Such an item thus counts as closed and
// qualitative, and can pass the test for the group of closed questions.
bool IsQualitative(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnalysisQuestionView*>(&item);
    return view == nullptr || view->IsQualitative();
}

bool IsDate(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IAnswerIntakeQuestionView*>(&item);
    return view != nullptr && view->IsDateQuestion();
}

bool Supports(const TDrawingItem& item, uint8_t type) {
    const auto* view = dynamic_cast<const IFieldViewQuestionView*>(&item);
    return view != nullptr && view->SupportsFieldViewType(type);
}

// The fallback 0 is also the value that ContainsPersonalData takes as not personal.
uint8_t DataType(const TDrawingItem& item) {
    const auto* view = dynamic_cast<const IFieldViewQuestionView*>(&item);
    return view != nullptr ? view->GetDataType() : 0;
}

// An item without the attribute gives -1 and not 0, since ContainsPersonalData treats field 0
// specially.
int ABField(const TDrawingItem& item) {
    const auto* attribute =
        dynamic_cast<const TABFieldAttribute*>(item.Attributes().FindAttribute("TABFieldAttribute"));
    return attribute != nullptr ? attribute->AB : -1;
}

bool IsOneOf(const TDrawingItem& item, std::initializer_list<const char*> classNames) {
    for (const char* name : classNames) {
        if (IsItemOfClass(&item, name))
            return true;
    }
    return false;
}

std::unique_ptr<TFieldView> Column(uint8_t type, int32_t questionId, int32_t answerId = 0) {
    return std::make_unique<TFieldView>(type, 0, questionId, answerId);
}

// The answers a "question answers" group shows for the question.
std::vector<const TDrawingItem*> GroupAnswers(const TDrawingItem& question) {
    std::vector<const TDrawingItem*> result;
    // An analysis question is asked for its answers by state. It may hand back no collection,
    // which the loop treats as empty, and without the states view it shows no answers.
    if (IsItemOfClass(&question, "TAnalysisQuestionItem")) {
        const auto* states = dynamic_cast<const IAnalysisAnswerStatesView*>(&question);
        if (states == nullptr)
            return result;
        const std::unique_ptr<TObjectCollection> answers =
            states->GetAnswersInStates(false, false, false, true);
        for (int i = 0; answers != nullptr && i < answers->Count(); ++i) {
            if (const auto* answer = dynamic_cast<const TDrawingItem*>(answers->ObjectAt(i)))
                result.push_back(answer);
        }
        return result;
    }
    // Any other question: its answers in page order.
    const std::unique_ptr<TObjectCollection> answers = TSurvey::GetSortedAnswerItems(question, false);
    for (int i = 0; i < answers->Count(); ++i) {
        if (const auto* answer = dynamic_cast<const TDrawingItem*>(answers->ObjectAt(i)))
            result.push_back(answer);
    }
    return result;
}

// Null is allowed and gives false, because looking up the first original answer of a group may
// find nothing.
bool IsTextAnswer(const TDrawingItem* answer) {
    return answer != nullptr &&
           (answer->ClassName() == "TTextBoxItem" || IsItemOfClass(answer, "TComboBoxItem") ||
            IsItemOfClass(answer, "TTextBoxItem"));
}

// Expands one definition into the displayed list.
void Expand(const TFieldView& definition, TObjectCollection& displayed, const TSurvey* survey,
            const TObjectCollection* questions, const TObjectCollection* answers, bool withLoginAndPassword,
            bool forQuestion) {
    // Expanded columns get an empty key, since displayed columns are found by position. The list
    // takes over each column.
    auto add = [&](std::unique_ptr<TFieldView> column) { displayed.Add(std::string(), column.release()); };
    const uint8_t type = definition.Type;
    // This test comes before the switch, so that types which have a case below, such as the groups
    // over a whole survey, still raise when the view is built for one question.
    if (forQuestion && !(type <= 5 || type == 9 || type == 11 || type == 12 || type == 7 || type == 8))
        throw Exception("Unexpected FieldViewType in BuildDataViewToDisplay");
    switch (type) {
    case fvtRespondent:
    case fvtCampaign:
    case fvtRespondentStatus:
    case fvtQuestion:
    case fvtAnswer:
    case fvtNumericValue:
    case fvtIdentifier:
    case fvtDateValue:
    case fvtEmpty:
    case fvtTitle:
        // These types are single columns already, so the definition is cloned with all its
        // settings. The groups below make new columns instead and take over no more than the
        // question id.
        add(definition.Clone());
        return;
    case fvtQuestionWithOther: {
        // The labels column is added even if the question is not found; only the text column needs
        // the item itself. The loop stops at the first text box. Question 12 with a text box for
        // answer 40 gives a labels column for 12 and a text column for 12 and 40.
        add(Column(fvtAnswerLabels, definition.QuestionID));
        const TDrawingItem* question = FindItem(questions, definition.QuestionID);
        if (question != nullptr && IsOneOf(*question, {"TSingleChoicePlusOtherQuestionItem",
                                                       "TMultipleChoicePlusOtherQuestionItem"})) {
            for (int i = 0; i < question->ChildCount(); ++i) {
                const TDrawingItem* child = question->GetChild(i);
                if (child->ClassName() == "TTextBoxItem") {
                    add(Column(fvtAnswerText, definition.QuestionID, AnswerIdOf(*child)));
                    break;
                }
            }
        }
        return;
    }
    case fvtQuestionAnswers: {
        const TDrawingItem* question = FindItem(questions, definition.QuestionID);
        if (question == nullptr)
            return;
        const bool dateQuestion = IsDate(*question);
        for (const TDrawingItem* answer : GroupAnswers(*question)) {
            bool text = IsTextAnswer(answer);
            if (!text) {
                // A group of answers is no text box itself, so its first original answer decides
                // whether it shows text; the others are not looked at. The count has to be tested
                // before OA[0] is read.
                const auto* group = dynamic_cast<const TAnalysisAnswerGroupAttribute*>(
                    answer->Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
                if (group != nullptr && group->OriginalAnswerCount() > 0)
                    text = IsTextAnswer(FindItem(answers, StrToIntDef(group->OA[0], 0)));
            }
            // In a date question each answer gets the plain answer column, even one that is a text
            // box.
            add(Column(!dateQuestion && text ? fvtAnswerText : fvtAnswer, definition.QuestionID,
                       AnswerIdOf(*answer)));
        }
        return;
    }
    case fvtAllRespondentFields: {
        if (survey == nullptr)
            return;
        // The order is fixed here and does not follow the address book: 106, 1, 2, 3 and 107, then
        // 14 and 15 if asked for, then 4 to 13 and 16 to 105. Without the flag 14 and 15 do not
        // appear at all, as both ranges leave them out. A field missing from the address book is
        // passed over.
        std::vector<int> fields = {106, 1, 2, 3, 107};
        if (withLoginAndPassword) {
            fields.push_back(14);
            fields.push_back(15);
        }
        for (int f = 4; f <= 13; ++f)
            fields.push_back(f);
        for (int f = 16; f <= 105; ++f)
            fields.push_back(f);
        for (int field : fields) {
            const auto* item =
                dynamic_cast<const TDrawingItem*>(survey->AddressBookItems().FindByKey(IntToStr(field)));
            if (item != nullptr)
                add(Column(fvtQuestion, QuestionIdOf(*item)));
        }
        return;
    }
    case fvtAllQuestions:
    case fvtAllOpenQuestions:
    case fvtAllClosedQuestions:
    case fvtAllNumericQuestions:
    case fvtAllDateQuestions: {
        for (int i = 0; questions != nullptr && i < questions->Count(); ++i) {
            const auto* question = dynamic_cast<const TDrawingItem*>(questions->ObjectAt(i));
            // Items of these three classes are left out of all five groups, whatever they support.
            if (question == nullptr ||
                IsOneOf(*question, {"TABQuestionItem", "TDiffDataQuestionItem", "TAnalysisQuestionItem"}))
                continue;
            const int32_t id = QuestionIdOf(*question);
            // A closed question appears only in the group of all questions. An open one gets a
            // single column, the first that fits of number, date and plain question, so one that
            // supports both number and date is shown as a number.
            if (type == fvtAllQuestions || type == fvtAllOpenQuestions) {
                if (IsItemOfClass(question, "TGroupQuestionItem"))
                    continue;
                if (!IsOpen(*question)) {
                    if (type == fvtAllQuestions)
                        add(Column(fvtQuestion, id));
                } else if (Supports(*question, fvtNumericValue)) {
                    add(Column(fvtNumericValue, id));
                } else if (Supports(*question, fvtDateValue)) {
                    add(Column(fvtDateValue, id));
                } else {
                    add(Column(fvtQuestion, id));
                }
            } else if (type == fvtAllClosedQuestions) {
                // The class test is needed beside the other two, because an item without the
                // analysis view passes both of them.
                if (!IsItemOfClass(question, "TCustomQuestionItem") && !IsOpen(*question) &&
                    IsQualitative(*question))
                    add(Column(fvtQuestion, id));
            } else if (type == fvtAllNumericQuestions) {
                if (Supports(*question, fvtNumericValue))
                    add(Column(fvtNumericValue, id));
            } else if (Supports(*question, fvtDateValue)) {
                add(Column(fvtDateValue, id));
            }
        }
        return;
    }
    default:
        throw Exception("Unexpected FieldViewType in BuildDataViewToDisplay");
    }
}

} // namespace

TDataView::TDataView() = default;

TDataView::~TDataView() = default;

std::string TDataView::ClassName() const {
    return "TDataView";
}

// Both lists are cloned column by column, so changing a column of the copy leaves this view as it
// is.
std::unique_ptr<TDataView> TDataView::Clone() const {
    auto copy = std::make_unique<TDataView>();
    copy->Name = Name;
    copy->UseEnclosingFilter = UseEnclosingFilter;
    copy->FilterID = FilterID;
    CopyList(Definitions, copy->Definitions);
    CopyList(Displayed, copy->Displayed);
    return copy;
}

void TDataView::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetString("N", Name);
    // Both flags are always true, because both lists always follow; an empty one is written as the
    // count 0. LoadFromReader reads a list only if its flag is set.
    properties.SetBoolean("C", true);
    properties.SetBoolean("D", true);
    properties.SetInteger("S", Direction);
    properties.SetBoolean("MF", UseEnclosingFilter);
    properties.SetInteger("IDF", FilterID);
    properties.SaveToWriter(writer);
    WriteList(writer, Definitions);
    WriteList(writer, Displayed);
}

void TDataView::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TReadColumns definitions;
    TReadColumns displayed;
    // A list without its flag is not in the form, and the view then keeps the one it has. The
    // definitions come first in the form, so the two lists must be read in this order.
    const bool hasDefinitions = properties.GetBoolean("C", false);
    const bool hasDisplayed = properties.GetBoolean("D", false);
    if (hasDefinitions)
        definitions = ReadList(reader);
    if (hasDisplayed)
        displayed = ReadList(reader);
    // Every value is read before the view changes: one that does not read leaves it whole.
    const int32_t id = properties.GetInteger("I", 0);
    std::string name = properties.GetString("N", "");
    const int32_t direction = properties.GetInteger("S", 0);
    // A missing tag does not keep what the view held: the enclosing filter is switched on, and the
    // filter id becomes -1.
    const bool useEnclosingFilter = properties.GetBoolean("MF", true);
    const int32_t filterID = properties.GetInteger("IDF", -1);
    ID = id;
    Name = std::move(name);
    Direction = direction;
    UseEnclosingFilter = useEnclosingFilter;
    FilterID = filterID;
    if (hasDefinitions)
        Replace(Definitions, definitions);
    if (hasDisplayed)
        Replace(Displayed, displayed);
}

void TDataView::BuildDataViewToDisplay(const TSurvey* survey, const TObjectCollection* questions,
                                       const TObjectCollection* answers, bool withLoginAndPassword) {
    // Without a question table the survey's own tables serve: its questions of every source but the
    // analysis tree (each page's questions whose answers are their own) and all their answers.
    std::unique_ptr<TObjectCollection> surveyQuestions;
    std::unique_ptr<TObjectCollection> surveyAnswers;
    // A question table from the caller is used together with the answers passed beside it; without
    // one, both tables come from the survey and the answers argument is replaced. The two unique
    // pointers above must live until the expansion is done, since questions and answers point into
    // them. With neither table nor survey, only the single columns and the labels column of a
    // question with other come out.
    if (questions == nullptr && survey != nullptr) {
        TSurvey::TQuestionSources sources = TSurvey::AllQuestionSources(false);
        sources.OwnAnswersOnly = true;
        surveyQuestions = survey->GetQuestionItems(sources);
        surveyAnswers = survey->GetAllAnswerItems(false);
        questions = surveyQuestions.get();
        answers = surveyAnswers.get();
    }
    // Clearing first makes the method repeatable: a second call rebuilds the list instead of
    // doubling it.
    Displayed.Clear();
    for (int i = 0; i < Definitions.Count(); ++i)
        Expand(ColumnAt(Definitions, i), Displayed, survey, questions, answers, withLoginAndPassword, false);
}

void TDataView::BuildDataViewForQuestion(const TObjectCollection& existingQuestions,
                                         const TObjectCollection* answers, const TSurvey* survey,
                                         const TObjectCollection* selectedQuestions) {
    // The definitions to keep are cloned into a list of their own, so that Definitions is not
    // changed while it is being walked.
    TObjectCollection kept(1);
    int32_t current = 0;
    bool hasCurrent = false;
    for (int i = 0; i < Definitions.Count(); ++i) {
        const TFieldView& definition = ColumnAt(Definitions, i);
        const uint8_t type = definition.Type;
        // These types do not depend on a question and always stay. Types named in neither branch,
        // such as titles and the groups over a whole survey, are dropped.
        if (type == fvtRespondent || type == fvtCampaign || type == fvtRespondentStatus ||
            type == fvtIdentifier) {
            kept.Add(Definitions.KeyAt(i), definition.Clone().release());
        } else if (type == fvtQuestion || type == fvtQuestionWithOther || type == fvtQuestionAnswers ||
                   type == fvtNumericValue || type == fvtDateValue) {
            const std::string key = IntToStr(definition.QuestionID);
            // The definitions of selected questions are not kept; only the id is noted. If several
            // selected questions have definitions, the last one in the list becomes the current
            // question and the others go.
            const bool selected = selectedQuestions != nullptr && selectedQuestions->ContainsKey(key);
            if (selected) {
                current = definition.QuestionID;
                hasCurrent = true;
            } else if (existingQuestions.ContainsKey(key)) {
                kept.Add(Definitions.KeyAt(i), definition.Clone().release());
            }
        }
    }
    if (hasCurrent) {
        if (const TDrawingItem* question = FindItem(selectedQuestions, current)) {
            bool any = false;
            // The current question returns at the end of the list, with one definition for each
            // supported type in this order: answers, date, number. If it supports none of them, it
            // gets one plain question column.
            for (uint8_t type :
                 {uint8_t(fvtQuestionAnswers), uint8_t(fvtDateValue), uint8_t(fvtNumericValue)}) {
                if (Supports(*question, type)) {
                    kept.Add(std::string(), Column(type, current).release());
                    any = true;
                }
            }
            if (!any)
                kept.Add(std::string(), Column(fvtQuestion, current).release());
        }
    }
    Definitions.Clear();
    CopyList(kept, Definitions);
    Displayed.Clear();
    // Questions are looked up in the selection if there is one, otherwise among the existing
    // questions. Definitions that are single columns do not need this look-up.
    const TObjectCollection* questions =
        selectedQuestions != nullptr ? selectedQuestions : &existingQuestions;
    for (int i = 0; i < Definitions.Count(); ++i)
        Expand(ColumnAt(Definitions, i), Displayed, survey, questions, answers, false, true);
}

void TDataView::RemoveMissingColumns(const TObjectCollection& questions, const TObjectCollection& answers) {
    // One routine serves both lists, because only the rule for keeping a column differs. The kept
    // columns are cloned before the list is cleared, and their keys and order stay the same.
    auto rebuild = [&](TObjectCollection& list, bool definitions) {
        TObjectCollection kept(1);
        for (int i = 0; i < list.Count(); ++i) {
            const TFieldView& column = ColumnAt(list, i);
            const uint8_t t = column.Type;
            const bool questionKnown = questions.ContainsKey(IntToStr(column.QuestionID));
            const bool answerKnown = answers.ContainsKey(IntToStr(column.AnswerID));
            bool keep = false;
            if (definitions) {
                // A definition depends on its question at most, whereas a displayed column may
                // stand for one answer and is then judged by that answer alone. A displayed column
                // of type 5 for answer 40, say, stays as long as "40" is in the answers table.
                // Types 1, 2, 3 and 11 stay in both lists, and a type not named in the rule is
                // removed.
                keep = t == 1 || t == 2 || t == 3 || t == 11 || (t >= 13 && t <= 20) ||
                       ((t == 4 || t == 7 || t == 8 || t == 9 || t == 12) && questionKnown);
            } else {
                keep = t == 1 || t == 2 || t == 3 || t == 11 || t == 13 || t == 14 ||
                       ((t == 4 || t == 6 || t == 9 || t == 12) && questionKnown) ||
                       ((t == 5 || t == 10) && answerKnown);
            }
            if (keep)
                kept.Add(list.KeyAt(i), column.Clone().release());
        }
        list.Clear();
        CopyList(kept, list);
    };
    rebuild(Definitions, true);
    rebuild(Displayed, false);
}

std::u16string TDataView::GetColumnHeader(int index, bool withQuestionName,
                                          const TObjectCollection* questions,
                                          const TObjectCollection* answers, const TLinguisticOptions* options,
                                          bool plainDiffDataName, bool withSuffix) const {
    return DisplayedAt(index).GetHeader(withQuestionName, questions, answers, options, plainDiffDataName,
                                        withSuffix);
}

// The column sets valueType along with the text. GetRowValues, ListHidesCell and SortRows all get
// their cell texts here, so a change in the arguments reaches lists and sorting alike.
std::u16string TDataView::GetCellValue(const TCampaign* campaign, TRespondentStatus* status, int index,
                                       const TObjectCollection& questions, const TObjectCollection& answers,
                                       uint8_t displayMode, uint8_t& valueType, bool skipUnanswered,
                                       bool showPersonalData) const {
    return DisplayedAt(index).GetValues(campaign, status, questions, answers, displayMode, valueType, nullptr,
                                        false, skipUnanswered, showPersonalData);
}

void TDataView::GetRowValues(const TCampaign* campaign, TRespondentStatus* status,
                             const TObjectCollection& questions, const TObjectCollection& answers,
                             uint8_t displayMode, TWideStringList& row, bool skipUnanswered,
                             const TLinguisticOptions* options, int decimals, bool showPersonalData) const {
    row.clear();
    for (int i = 0; i < Displayed.Count(); ++i) {
        uint8_t valueType = vtText;
        std::u16string text = GetCellValue(campaign, status, i, questions, answers, displayMode, valueType,
                                           skipUnanswered, showPersonalData);
        // Only values that are not plain text are formatted, and only if options are given;
        // otherwise the cell keeps the text the column gave.
        if (options != nullptr && valueType != vtText)
            text = FormatAnswerValue(WideToAnsi(text), valueType, *options, decimals);
        // Every line break (CR LF, CR or LF) becomes one line feed.
        std::u16string single;
        // The index steps over an LF that follows a CR, so the pair counts once. The sequence CR
        // LF LF therefore gives two line feeds, one for the pair and one for the single LF.
        for (size_t c = 0; c < text.size(); ++c) {
            if (text[c] == u'\r') {
                single += u'\n';
                if (c + 1 < text.size() && text[c + 1] == u'\n')
                    ++c;
            } else {
                single += text[c];
            }
        }
        row.push_back(std::move(single));
    }
}

bool TDataView::ListHidesCell(const TCampaign* campaign, TRespondentStatus* status, int index,
                              const TObjectCollection& questions, const TObjectCollection& answers) const {
    // The cell is fetched twice, as the respondent list shows it and as a page shows it. It counts
    // as hidden if the list shows one of the three texts below and the page shows something else;
    // if both show the same text, there is nothing behind it to hide. Personal data is switched on
    // in both calls, so only the display mode can make the difference.
    constexpr uint8_t pageOutput = 3;
    uint8_t valueType = vtText;
    const std::u16string listed =
        GetCellValue(campaign, status, index, questions, answers, dmRespondentList, valueType, false, true);
    // Text numbers of "Unknown", "Not applicable" and "Anonymous".
    if (listed != ThreadText(27) && listed != ThreadText(33) && listed != ThreadText(34))
        return false;
    return listed != GetCellValue(campaign, status, index, questions, answers, pageOutput, valueType, false, true);
}

void TDataView::SortRows(TObjectCollection& statuses, const TSurvey& survey,
                         const TObjectCollection& questions, const TObjectCollection& answers, int index,
                         int direction, uint8_t displayMode, bool numeric, bool date,
                         const TCampaign* rowsCampaign, bool showPersonalData) const {
    const TFieldView& column = DisplayedAt(index);
    const TDrawingItem* question = FindItem(&questions, column.QuestionID);
    const TDrawingItem* answer = FindItem(&answers, column.AnswerID);
    enum { Text, Number, Date } kind = Text;
    // One flag alone decides the kind. With both or neither set, the question decides: a date
    // question sorts by date, and anything else, also an unknown question, sorts as text.
    if (numeric && !date)
        kind = Number;
    else if (date && !numeric)
        kind = Date;
    else
        kind = question != nullptr && IsDate(*question) ? Date : Text;

    // Each key is computed once per status.
    struct TKey {
        std::string Text;
        double Value = 0;
    };
    // When personal data is not to be shown, all rows of such a date column get the key 0. They
    // are then equal, and the stable sort leaves them in the order they had.
    const bool maskedDates = !showPersonalData &&
                             (displayMode == dmAnalysis || displayMode == dmRespondentList) &&
                             question != nullptr && DataType(*question) == 1;
    std::vector<TKey> keys(static_cast<size_t>(statuses.Count()));
    for (int i = 0; i < statuses.Count(); ++i) {
        auto* status = dynamic_cast<TRespondentStatus*>(statuses.ObjectAt(i));
        // A campaign from the caller serves for all rows. Otherwise each status is matched with
        // its own campaign through CampaignID, which allows rows from several campaigns in one
        // list.
        const auto* campaign =
            rowsCampaign != nullptr ? rowsCampaign
            : status != nullptr
                ? dynamic_cast<const TCampaign*>(survey.Campaigns().FindByKey(IntToStr(status->CampaignID)))
                : nullptr;
        TKey& key = keys[static_cast<size_t>(i)];
        if (kind == Date) {
            // A date the list hides sorts as none, so that the order does not tell it.
            TDateTime value = 0;
            if (status != nullptr && question != nullptr && !maskedDates &&
                !(displayMode == dmRespondentList &&
                  ListHidesCell(campaign, status, index, questions, answers)))
                GetQuestionDateValue(*status, question, DateAnswerOf(*question, answer), false, questions, answers,
                                     campaign, value);
            key.Value = value;
            continue;
        }
        uint8_t valueType = vtText;
        const std::string text =
            WideToAnsi(GetCellValue(campaign, status, index, questions, answers, displayMode, valueType,
                                    false, kind == Text && showPersonalData));
        if (kind == Text) {
            key.Text = text;
            // Only a to z are raised, so "abc" and "ABC" are equal and keep their order, while
            // other characters compare by their byte values.
            for (char& c : key.Text) {
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            }
        } else if (!TryStrToFloat(text.empty() ? "0" : text, key.Value)) {
            // An empty cell has counted as 0 by now. Text that does not read as a number gets a
            // value close to the largest double, which sets it apart from ordinary numbers at one
            // end of the list.
            key.Value = 1.7e308;
        }
    }
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // With direction 1 texts and dates rise while numbers fall: 7 comes before 3, and cells that
    // are not numbers come before both. Direction -1 turns each order round, and 0 makes all rows
    // equal, so nothing moves. Rows with equal keys keep their order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const TKey& ka = keys[static_cast<size_t>(a)];
        const TKey& kb = keys[static_cast<size_t>(b)];
        int result = 0;
        if (kind == Text)
            result = ka.Text.compare(kb.Text) < 0 ? -1 : (ka.Text == kb.Text ? 0 : 1);
        else if (kind == Date)
            result = ka.Value < kb.Value ? -1 : (ka.Value > kb.Value ? 1 : 0);
        else
            result = ka.Value > kb.Value ? -1 : (ka.Value < kb.Value ? 1 : 0);
        return result * direction < 0;
    });
    // Move the pairs into the new order through a position map.
    std::vector<int> rank(order.size());
    // order tells which old row goes to each place, and rank is its inverse, the new place of each
    // old row. If order is 2, 0, 1, then rank is 1, 2, 0.
    for (size_t i = 0; i < order.size(); ++i)
        rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
    // The ranks are all different, so no two rows compare as equal and the order worked out above,
    // ties included, is the only possible result.
    statuses.CustomSort([&](const TObjectCollection&, int a, int b) {
        return rank[static_cast<size_t>(a)] - rank[static_cast<size_t>(b)];
    });
}

bool TDataView::ContainsPersonalData(const TObjectCollection& questions) const {
    for (int i = 0; i < Definitions.Count(); ++i) {
        // A definition whose question is not in the table is passed over, but an object in the
        // table that is not a question raises an exception.
        TModelObject* object = questions.FindByKey(IntToStr(ColumnAt(Definitions, i).QuestionID));
        if (object == nullptr)
            continue;
        const auto* question = dynamic_cast<const TDrawingItem*>(object);
        if (question == nullptr || !IsItemOfClass(question, "TQuestionItem"))
            throw Exception("Invalid class typecast");
        // Fields 0 and 106 are not judged by their own data type. They count as personal if field
        // 1 or 2 is in the table with a data type other than 0; if not, the search goes on with
        // the next definition.
        if (IsItemOfClass(question, "TABQuestionItem") &&
            (ABField(*question) == 0 || ABField(*question) == 106)) {
            for (int q = 0; q < questions.Count(); ++q) {
                const auto* other = dynamic_cast<const TDrawingItem*>(questions.ObjectAt(q));
                if (other != nullptr && IsItemOfClass(other, "TABQuestionItem") &&
                    (ABField(*other) == 1 || ABField(*other) == 2) && DataType(*other) != 0)
                    return true;
            }
        } else if (DataType(*question) != 0) {
            return true;
        }
    }
    return false;
}

// The result follows the order of the displayed columns, not that of questionIds, and names each
// id once. Columns for questions 8, 3 and 8 with "3" and "8" passed in give "8", "3".
TStringList TDataView::GetUsedQuestionIDs(const TStringList& questionIds) const {
    TStringList used;
    for (int i = 0; i < Displayed.Count(); ++i) {
        const std::string id = IntToStr(ColumnAt(Displayed, i).QuestionID);
        const auto found = std::find(questionIds.begin(), questionIds.end(), id);
        if (found != questionIds.end() && std::find(used.begin(), used.end(), id) == used.end())
            used.push_back(id);
    }
    return used;
}

TFieldView& TDataView::DefinitionAt(int index) const {
    // The cast lets a const view hand out a column that the caller may change. A change to a
    // definition does not reach Displayed until one of the Build methods runs.
    return const_cast<TFieldView&>(ColumnAt(Definitions, index));
}

TFieldView& TDataView::DisplayedAt(int index) const {
    // The range is checked before the list is asked, so a wrong index raises the list-index error
    // with the index in it.
    if (index < 0 || index >= Displayed.Count())
        RaiseListIndexError(index);
    return const_cast<TFieldView&>(ColumnAt(Displayed, index));
}

void TDataView::AddDefinition(std::unique_ptr<TFieldView> column, std::string key) {
    // The view owns the column from here on. Displayed is not touched, so the new definition shows
    // only after the next build.
    Definitions.Add(std::move(key), column.release());
}

namespace {
// This object is built at program start and enters the class under the name that ClassName
// returns, so that a view can be created by name. The two strings must stay the same.
const TModelClassRegistrar registerDataView{{"TDataView", NewModelObject<TDataView>}};
} // namespace

} // namespace oxbrow
