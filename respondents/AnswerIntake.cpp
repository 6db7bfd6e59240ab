/*
 * Writes answers into a respondent status, reads them back as TQuestionValue objects, and checks
 * such objects against the attributes of the survey items. A write keeps three parts of the status
 * in step: the answer pairs, the open texts and the AnsweredQuestions list, whose additions an
 * open TAnsweredQuestionBatch can hold back. The checks work on value objects and items alone;
 * ValidateQuestion runs ValidateOpenAnswer on the single answers before its own rules. Each check
 * reports through a TAnswerCheckResult, where the first failure stays.
 */
#include "respondents/AnswerIntake.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "Commun/CodePage.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringList.h"
#include "items/DrawingItem.h"
#include "items/ItemFactory.h"
#include "items/ItemFactoryViews.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/AnswerValues.h"
#include "respondents/RespondentStatus.h"
#include "styling/AttributeList.h"
#include "styling/AttributeViews.h"
#include "styling/IdListAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/ExpressionContext.h"

namespace oxbrow {

namespace {

// The item's attribute of the class, found under its class name; nullptr when the item has none
// (or holds another class under that name).
template <class Attribute> const Attribute* FindAttribute(const TDrawingItem& item, std::string_view key) {
    // Casting a null pointer gives null, so a missing attribute needs no test of its own. The type
    // asked for may also be an interface, as IIdListView in ValidateRanking.
    return dynamic_cast<const Attribute*>(item.Attributes().FindAttribute(key));
}

// Nothing is left after trimming blanks and control characters at both ends.
bool IsBlank(std::string_view text) {
    return Trim(text).empty();
}

// The text in the code page, converted from UTF-8 when it carries the marker.
std::string ToCodePage(const std::string& text) {
    if (!text.empty() && text.front() == UTF8Marker) {
        return WideToAnsi(MarkedToWide(text));
    }
    return text;
}

// A number with "," or "." as decimal separator; EConvertError when it is not one.
double ReadBound(const std::string& text) {
    std::string number = text;
    std::replace(number.begin(), number.end(), ',', '.');
    return StrToFloat(number);
}

// The extension of a file name, with its point; empty when the name has none.
std::string FileExtension(std::string_view name) {
    // Separators are searched along with the point, so a point in a folder name is not taken for
    // an extension: "a.b/file" stops at the slash and gives nothing, while "photo.tar.gz" gives
    // ".gz".
    const size_t last = name.find_last_of(".\\/:");
    if (last == std::string_view::npos || name[last] != '.') {
        return std::string();
    }
    return std::string(name.substr(last));
}

// The question's answer items: its children that are answer items with an id.
template <class Visit> void ForEachAnswerItem(const TDrawingItem& question, Visit visit) {
    // Only direct children are visited, and there is no early exit: a visitor that is done has to
    // ignore the remaining calls itself. The key has the same decimal form as the keys made by
    // GetQuestionValue, so it can be looked up in a value as it is.
    for (int i = 0; i < question.ChildCount(); ++i) {
        const TDrawingItem* child = question.GetChild(i);
        if (!IsItemOfClass(child, "TAnswerItem")) {
            continue;
        }
        if (const auto* answer = dynamic_cast<const IAnswerIdView*>(child)) {
            visit(*child, IntToStr(answer->GetAnswerId()));
        }
    }
}

// The answer under the key in the question value, or nullptr.
TAnswerValue* FindAnswer(const TQuestionValue& value, const std::string& key) {
    const int position = value.Values().IndexOf(key);
    return position < 0 ? nullptr : &value.AnswerAt(position);
}

// An entry that is present with B 0 counts as not chosen, the same as a missing key.
bool IsChosen(const TQuestionValue& value, const std::string& key) {
    const TAnswerValue* answer = FindAnswer(value, key);
    return answer != nullptr && answer->B != 0;
}

// Fills everything except the anchor, which the caller has set beforehand, and returns false so
// that a check can end with it in one statement.
bool Fail(TAnswerCheckResult& result, std::string message, int32_t code, TAnswerCheck check,
          std::string detail = {}) {
    result.Message = std::move(message);
    result.Code = code;
    result.Check = check;
    result.Detail = std::move(detail);
    return false;
}

// Gives 0 for a null item as well as for one that is no condition question.
int32_t QuestionIDOf(const TDrawingItem* item) {
    const auto* question = dynamic_cast<const IConditionQuestionItem*>(item);
    return question != nullptr ? question->GetQuestionID() : 0;
}

// The item that carries the must-answer rule: the question itself, except the last level of a
// cascading drop-downs question, whose rule is the container's.
const TDrawingItem& MustAnswerItem(const TDrawingItem& question) {
    if (!IsItemOfClass(&question, "TSingleChoiceCascadingComboQuestionItem")) {
        return question;
    }
    const auto* level = dynamic_cast<const ICascadingComboQuestionView*>(&question);
    const TDrawingItem* container = level != nullptr ? level->GetCascadingQuestion() : nullptr;
    const auto* dropdowns = dynamic_cast<const ICascadingLastLevelView*>(container);
    const TDrawingItem* last = dropdowns != nullptr ? dropdowns->GetLastSubQuestion() : nullptr;
    // Only the last level hands over to the container. With levels 11, 12 and 13, question 13 gets
    // the container's rule, while 11 and 12 are returned themselves and keep their own.
    if (last != nullptr && QuestionIDOf(last) == QuestionIDOf(&question)) {
        return *container;
    }
    return question;
}

bool CheckNumber(TAnswerValue& value, const TInputTextAttribute& rule, TAnswerCheckResult& result) {
    // This changes the caller's value before the number is parsed, so "3,5" stays "3.5" even when
    // the check then fails.
    std::replace(value.T.begin(), value.T.end(), ',', '.');
    double number = 0;
    if (!TryStrToFloat(ToCodePage(value.T), number)) {
        return Fail(result, rule.FN, rule.IFN, acNumber);
    }
    // The blank test comes first because ReadBound raises an error on blank text; a blank bound
    // leaves that side open. The bounds themselves are allowed: with IN "1" and AN "5", both 1 and
    // 5 pass and 5.5 is refused.
    if (!IsBlank(rule.IN) && number < ReadBound(rule.IN)) {
        return Fail(result, rule.CN, rule.ICN, acNumberRange);
    }
    if (!IsBlank(rule.AN) && number > ReadBound(rule.AN)) {
        return Fail(result, rule.CN, rule.ICN, acNumberRange);
    }
    return true;
}

bool CheckDate(const TAnswerValue& value, const TDrawingItem& answerItem, const TInputTextAttribute& rule,
               const TLinguisticOptions* options, TAnswerCheckResult& result) {
    const auto* question = dynamic_cast<const IAnswerIntakeQuestionView*>(answerItem.GetParent());
    const bool dateQuestion = question != nullptr && question->IsDateQuestion();
    // Without options the rule's format is used even if it is empty, so the null pointer is never
    // followed.
    const bool ownFormat = !rule.F.empty() || options == nullptr;
    const std::string format = ownFormat ? rule.F : options->InputDateFormat();
    const std::string text = ToCodePage(value.T);

    TDateTime date = 0;
    bool valid;
    // Outside a date question only the format counts. In a date question the format is tried only
    // when B is 1; any other B, or a text that does not fit, falls to the stored form, and that is
    // accepted only with the rule's own format.
    if (!dateQuestion) {
        valid = CheckDateFormat(text, format, date);
    } else if (value.B == 1 && CheckDateFormat(text, format, date)) {
        valid = true;
    } else if (ownFormat) {
        // A date question also takes the stored form of a date.
        date = CompactToDateTime(text);
        valid = date != 0;
    } else {
        valid = false;
    }
    if (!valid) {
        return Fail(result, rule.FD, rule.IFD, acDate, format);
    }

    // A bound that reads as 0 is no bound. Both ends are inclusive, since only an earliest after
    // the date or a latest before it fails.
    const TDateTime earliest = CompactToDateTime(rule.ID);
    const TDateTime latest = CompactToDateTime(rule.AD);
    if ((earliest != 0 && earliest > date) || (latest != 0 && latest < date)) {
        return Fail(result, rule.CD, rule.ICD, acDateRange);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------- writes and reads

namespace {

// The innermost living batch of this thread, null when there is none. Batches nest through fOuter,
// and one thread's batch has no effect on the writes of another.
thread_local TAnsweredQuestionBatch* openBatch = nullptr;

// The ids are compared as text, so "10" comes before "9". Flush and SetAnswer must both use this
// order, or the binary search and the merge would miss entries.
bool TextBefore(const std::string& a, const std::string& b) {
    return CompareText(a, b) < 0;
}

} // namespace

// The batch keeps only a pointer to the status, which must therefore outlive it. Nested batches
// have to end in the reverse order of their creation, because each one puts its predecessor back.
TAnsweredQuestionBatch::TAnsweredQuestionBatch(TRespondentStatus& status) : fStatus(&status), fOuter(openBatch) {
    openBatch = this;
}

TAnsweredQuestionBatch::~TAnsweredQuestionBatch() {
    // Unlinked before the flush, so that no later write on this thread reaches a batch that is
    // ending.
    openBatch = fOuter;
    Flush();
}

void TAnsweredQuestionBatch::Flush() {
    if (fPending.empty()) {
        return;
    }
    // A moved-from vector is valid but has no promised content, so it is cleared explicitly; the
    // batch can then go on collecting after a Flush.
    std::vector<std::string> pending = std::move(fPending);
    fPending.clear();
    // std::unique drops only neighbouring duplicates, so the sort must come first. The merge below
    // needs the sorted order too.
    std::sort(pending.begin(), pending.end(), TextBefore);
    pending.erase(std::unique(pending.begin(), pending.end(),
                              [](const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }),
                  pending.end());
    TStringList& answered = fStatus->AnsweredQuestions;
    TStringList merged;
    merged.reserve(answered.size() + pending.size());
    auto listed = answered.begin();
    // One pass over two ordered lists replaces an insertion per question. With 10 and 30 listed
    // and 20 and 30 pending, 10 is moved, 20 is added, the pending 30 is dropped as already
    // listed, and the listed 30 follows with the rest.
    for (std::string& text : pending) {
        while (listed != answered.end() && TextBefore(*listed, text)) {
            merged.push_back(std::move(*listed++));
        }
        if (listed == answered.end() || CompareText(*listed, text) != 0) {
            merged.push_back(std::move(text));
        }
    }
    std::move(listed, answered.end(), std::back_inserter(merged));
    // The strings of the old list have been moved out one by one, so the list must be replaced as
    // a whole.
    answered = std::move(merged);
}

void SetAnswer(TRespondentStatus& status, int32_t questionID, int32_t answerID) {
    status.Answers().Add(questionID, answerID);
    std::string text = IntToStr(questionID);
    // Only the innermost batch is consulted, and by object identity: a clone of its status, or the
    // status of an outer batch, is written directly. The outer batch's later merge still fits,
    // since the direct insert keeps the order and Flush drops what is already listed.
    if (openBatch != nullptr && &openBatch->Status() == &status) {
        openBatch->Add(std::move(text));
        return;
    }
    TStringList& answered = status.AnsweredQuestions;
    // The list is in CompareText order (as read, and as every change leaves it).
    const auto position = std::lower_bound(
        answered.begin(), answered.end(), text,
        [](const std::string& line, const std::string& key) { return CompareText(line, key) < 0; });
    if (position == answered.end() || CompareText(*position, text) != 0) {
        answered.insert(position, std::move(text));
    }
}

void SetOpenAnswer(TRespondentStatus& status, int32_t questionID, int32_t answerID, std::string_view text) {
    // The text store decides what happened, and the pair follows only when an entry appeared or
    // vanished. Replacing one text by another leaves the pairs and AnsweredQuestions alone.
    const TOpenTextChange change = status.OpenTexts().SetText(answerID, text);
    if (change.Added) {
        SetAnswer(status, questionID, answerID);
    } else if (change.Removed) {
        ClearAnswer(status, answerID);
    }
}

void ClearQuestion(TRespondentStatus& status, int32_t questionID) {
    TQuestionAnswerValues& pairs = status.Answers();
    // The position is looked up anew in each round, because removing a pair may move the others.
    // The count taken before the removal shows whether the round made progress.
    for (;;) {
        const int position = pairs.IndexOfQuestion(questionID);
        if (position < 0) {
            return;
        }
        const int before = pairs.Count();
        ClearAnswer(status, pairs.GetPair(position).second);
        if (pairs.Count() == before) {
            return; // the pair could not be found by its answer id: stop rather than loop
        }
    }
}

// Both arrays are cleared together; a text left behind would still be returned by GetOpenAnswer,
// which does not ask whether the answer is chosen.
void ClearAnswer(TRespondentStatus& status, int32_t answerID) {
    status.Answers().RemoveAnswer(answerID);
    status.OpenTexts().Remove(answerID);
}

bool IsAnswerSelected(const TRespondentStatus& status, int32_t answerID) {
    return status.Answers().ContainsAnswer(answerID);
}

std::string GetOpenAnswer(const TRespondentStatus& status, int32_t answerID) {
    return status.OpenTexts().GetText(answerID);
}

std::unique_ptr<TAnswerValue> GetAnswerValue(const TRespondentStatus& status, int32_t answerID) {
    if (!IsAnswerSelected(status, answerID)) {
        return nullptr;
    }
    return std::make_unique<TAnswerValue>(1, GetOpenAnswer(status, answerID));
}

std::unique_ptr<TQuestionValue> GetQuestionValue(TRespondentStatus& status, int32_t questionID,
                                                 bool createEmpty) {
    TQuestionAnswerValues& pairs = status.Answers();
    // Tested before sorting, so a question without answers leaves the order of the pairs as it
    // was.
    if (!pairs.ContainsQuestion(questionID)) {
        return createEmpty ? std::make_unique<TQuestionValue>() : nullptr;
    }
    pairs.SortByQuestion();
    // Searched only after the sort, which may have moved the pairs. The position found may lie
    // anywhere in the question's run, so the loops below walk both ways from it: for a run at 4 to
    // 6 found at 5, they add 5, 6 and then 4.
    const int found = pairs.IndexOfQuestion(questionID);
    auto value = std::make_unique<TQuestionValue>();
    const auto add = [&](int position) {
        const int32_t answerID = pairs.GetPair(position).second;
        auto answer = std::make_unique<TAnswerValue>(1, GetOpenAnswer(status, answerID));
        value->Values().Add(IntToStr(answerID), answer.release());
    };
    add(found);
    for (int i = found + 1; i < pairs.Count() && pairs.GetPair(i).first == questionID; ++i) {
        add(i);
    }
    for (int i = found - 1; i >= 0 && pairs.GetPair(i).first == questionID; --i) {
        add(i);
    }
    // Puts right the order left by the two walks. Keys are compared as integers, so 9 comes before
    // 10, and without a subtraction that could overflow.
    value->Values().CustomSort([](const TObjectCollection& list, int first, int second) {
        const int32_t a = StrToInt(list.KeyAt(first));
        const int32_t b = StrToInt(list.KeyAt(second));
        return a < b ? -1 : (a > b ? 1 : 0);
    });
    return value;
}

std::unique_ptr<TObjectCollection> BuildQuestionValues(TRespondentStatus& status) {
    auto values = std::make_unique<TObjectCollection>(1);
    TQuestionAnswerValues& pairs = status.Answers();
    // The loop starts a new value whenever the question id changes, so the pairs of a question
    // must be adjacent; otherwise it would be entered twice. Pairs (10,101), (10,102), (20,201)
    // give two values, the first with two answers.
    pairs.SortByQuestion();
    TQuestionValue* current = nullptr;
    int32_t currentQuestion = 0;
    for (int i = 0; i < pairs.Count(); ++i) {
        const auto [questionID, answerID] = pairs.GetPair(i);
        if (questionID <= 0) {
            continue;
        }
        if (current == nullptr || questionID != currentQuestion) {
            auto value = std::make_unique<TQuestionValue>();
            // The plain pointer is taken before the collection receives the object, and later
            // answers of the same question are added through it.
            current = value.get();
            currentQuestion = questionID;
            values->Add(IntToStr(questionID), value.release());
        }
        auto answer = std::make_unique<TAnswerValue>(1, GetOpenAnswer(status, answerID));
        current->Values().Add(IntToStr(answerID), answer.release());
    }
    return values;
}

// ---------------------------------------------------------------------------------- checks

bool ValidateOpenAnswer(TAnswerValue& value, const TDrawingItem& answerItem,
                        const TLinguisticOptions* options, TAnswerCheckResult& result) {
    // Reset and anchored before the early returns, so a result that passes also names the answer.
    // An answer with B 0 or an item without input settings passes unchecked.
    result = TAnswerCheckResult();
    result.Anchor = GetAnchorName(answerItem);
    if (value.B == 0) {
        return true;
    }
    const auto* input = FindAttribute<TInputTextAttribute>(answerItem, "TInputTextAttribute");
    if (input == nullptr) {
        return true;
    }
    if (input->I == TInputTextAttribute::InputNumeric) {
        return CheckNumber(value, *input, result);
    }
    if (input->I == TInputTextAttribute::InputDate) {
        return CheckDate(value, answerItem, *input, options, result);
    }
    return true;
}

bool ValidateQuestion(TQuestionValue& value, const TDrawingItem& question,
                      const TObjectCollection& pageQuestions, const TLinguisticOptions* options,
                      TAnswerCheckResult& result) {
    result = TAnswerCheckResult();
    // The answers' own input settings; a failure leaves the answer's message, code and anchor.
    bool valid = true;
    ForEachAnswerItem(question, [&](const TDrawingItem& item, const std::string& key) {
        // After a failure no further answer is looked up: another call of ValidateOpenAnswer would
        // reset the result and lose the message. Items that have no entry in the value are
        // skipped.
        if (TAnswerValue* answer = valid ? FindAnswer(value, key) : nullptr) {
            valid = ValidateOpenAnswer(*answer, item, options, result);
        }
    });
    if (!valid) {
        return false;
    }
    // Each answer that passed has left its own anchor in the result, so it is reset here to name
    // the question for the rules that follow.
    result = TAnswerCheckResult();
    result.Anchor = GetAnchorName(question);

    const bool group = IsItemOfClass(&question, "TGroupQuestionItem");
    const int32_t questionID = QuestionIDOf(&question);

    // Must answer.
    const auto* mustAnswer =
        FindAttribute<TQuestionMustAnswerAttribute>(MustAnswerItem(question), "TQuestionMustAnswerAttribute");
    // The rule may come from the cascading container, but the answers looked at and the anchor are
    // the question's own. Groups are exempt, and so is a question for which IsListedInGroups
    // answers true over the page's questions.
    if (mustAnswer != nullptr && mustAnswer->M && IsItemOfClass(&question, "TQuestionItem") && !group &&
        !TDrawingItem::IsListedInGroups(pageQuestions, questionID, true)) {
        bool answered = false;
        ForEachAnswerItem(question, [&](const TDrawingItem&, const std::string& key) {
            answered = answered || IsChosen(value, key);
        });
        if (!answered) {
            return Fail(result, mustAnswer->E, mustAnswer->I, acMustAnswer);
        }
    }

    if (!group) {
        // Number of choices, unless an exclusive answer is among them.
        if (const auto* choices =
                FindAttribute<TQuestionNbChoiceAttribute>(question, "TQuestionNbChoiceAttribute")) {
            const auto* exclusives = FindAttribute<TmultipleExclusiveChoiceQuestionAttribute>(
                question, "TmultipleExclusiveChoiceQuestionAttribute");
            int count = 0;
            bool exclusive = false;
            // Counts the entries of the value itself, including those whose key matches no answer
            // item, unlike the must-answer rule above, which goes through the items.
            for (int i = 0; i < value.Values().Count(); ++i) {
                if (value.AnswerAt(i).B == 0) {
                    continue;
                }
                ++count;
                exclusive =
                    exclusive || (exclusives != nullptr && exclusives->IsExclusive(value.Values().KeyAt(i)));
            }
            const std::string& minimum = choices->I;
            const std::string& maximum = choices->A;
            // With I "2" and A "3", one choice fails and two or three pass; a single exclusive
            // answer lifts both limits. Blank limits are tested first because StrToInt raises an
            // error on blank text.
            if (!exclusive && ((!IsBlank(minimum) && count < StrToInt(Trim(minimum))) ||
                               (!IsBlank(maximum) && count > StrToInt(Trim(maximum))))) {
                return Fail(result, choices->E, choices->D, acChoiceCount);
            }
        }

        // Mandatory fields.
        if (const auto* mandatory = FindAttribute<TQuestionMandatoryFieldsAttribute>(
                question, "TQuestionMandatoryFieldsAttribute")) {
            bool filled = true;
            // Goes through the question's items, so a mandatory id that belongs to none of them
            // has no effect. Filled means chosen: the text itself is not looked at here.
            ForEachAnswerItem(question, [&](const TDrawingItem&, const std::string& key) {
                filled = filled && (!mandatory->Ids().ContainsKey(key) || IsChosen(value, key));
            });
            if (!filled) {
                return Fail(result, mandatory->E, mandatory->I, acMandatory);
            }
        }
    }

    // File type of an upload.
    if (IsItemOfClass(&question, "TUploadQuestionItem") && value.Values().Count() > 0) {
        const auto* fileType =
            FindAttribute<TQuestionFileTypeAttribute>(question, "TQuestionFileTypeAttribute");
        if (fileType != nullptr && fileType->C &&
            !fileType->AcceptsExtension(FileExtension(value.AnswerAt(0).T))) {
            // The message is the attribute's pattern text here, where the other rules give their E
            // text.
            return Fail(result, fileType->PatternsText(), fileType->I, acFileType);
        }
    }
    return true;
}

bool ValidateRanking(const TDrawingItem& rankQuestion, const TObjectCollection& questionValues,
                     TAnswerCheckResult& result) {
    result = TAnswerCheckResult();
    const auto* mustAnswer =
        FindAttribute<TQuestionMustAnswerAttribute>(rankQuestion, "TQuestionMustAnswerAttribute");
    if (mustAnswer == nullptr || !mustAnswer->M) {
        return true;
    }

    // Indexes the answers of all questions by answer id. A key met twice keeps its first entry,
    // and the pointers lead into questionValues, which must stay unchanged while they are used.
    std::unordered_map<std::string, const TAnswerValue*> chosen;
    for (int q = 0; q < questionValues.Count(); ++q) {
        const auto* value = dynamic_cast<const TQuestionValue*>(questionValues.ObjectAt(q));
        for (int i = 0; value != nullptr && i < value->Values().Count(); ++i) {
            chosen.emplace(value->Values().KeyAt(i), &value->AnswerAt(i));
        }
    }

    TObjectCollection selectable(0);
    // If the item does not offer this view, the list stays empty and the check passes.
    if (const auto* question = dynamic_cast<const IAnswerIntakeQuestionView*>(&rankQuestion)) {
        question->CollectSelectableAnswers(selectable);
    }
    for (int i = 0; i < selectable.Count(); ++i) {
        const auto* item = dynamic_cast<const TDrawingItem*>(selectable.ObjectAt(i));
        if (item == nullptr) {
            continue;
        }
        // The attribute that holds the linked ids depends on the class of the item's parent.
        const char* key = IsItemOfClass(item->GetParent(), "TDnDRankQuestionItem")
                              ? "TDnDRankAnswerIDListAttribute"
                              : "TAnswerIDListAttribute";
        const auto* linked = FindAttribute<IIdListView>(*item, key);
        int found = 0;
        if (linked != nullptr) {
            for (const std::string& id : linked->GetIdList()) {
                const auto entry = chosen.find(id);
                if (entry != chosen.end() && entry->second->B == 1) {
                    ++found;
                }
            }
        }
        // For an item linked to 501, 502 and 503, choosing 502 alone passes, while choosing none
        // or two of them fails. An item without linked ids has a count of 0 and fails as well.
        if (found != 1) {
            return Fail(result, mustAnswer->E, mustAnswer->I, acMustAnswer);
        }
    }
    return true;
}

} // namespace oxbrow
