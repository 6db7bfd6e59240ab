/*
 * Turns the name=value lines and uploaded files posted by a survey page into changes of a
 * respondent's status, checks them, and picks the page and language to show next.
 * StorePostedAnswers first applies the whole post to a clone of the status, clears there the
 * questions whose conditions fail, and only then writes the remaining answers into the real
 * status. The ids it returns are what ValidatePostedAnswers takes as its list of questions to
 * check, and PruneAnsweredQuestions uses the same ids to trim the answered list. Questions,
 * answers, logic tree and options come in through TAnswerTables. An optional TAnswerStepIndex
 * there holds work derived from the survey, and is used only if it was built over the same tables.
 */
#include "Client/windows/AnswerStep.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/DrawingItem.h"
#include "items/ImageChoiceQuestions.h"
#include "items/InputAnswerItems.h"
#include "items/ItemFactoryViews.h"
#include "items/LaterQuestions.h"
#include "items/QuestionFamilies.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/AnswerValues.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusExpressionContext.h"
#include "respondents/UploadedFile.h"
#include "styling/AttributeList.h"
#include "styling/LogicAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/Filter.h"
#include "survey/Navigation.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"

namespace oxbrow {

namespace {

// The name part of a name=value line.
std::string_view FieldName(std::string_view line) {
    // A line without an equal sign is all name. The result is a view into the line, so it must not
    // outlive the string it was cut from.
    auto equal = line.find('=');
    return equal == std::string_view::npos ? line : line.substr(0, equal);
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The question id between the first "X" and the first "_" of a control name.
int32_t QuestionIDOfName(std::string_view name) {
    // "TSingleChoiceAnswerItemX12_34" gives 12. The search is for a capital X, so the small x in
    // names such as TTextBoxItem does not end it early. A name without both marks, or with them in
    // the wrong order, is converted like an empty number.
    auto x = name.find('X');
    auto underscore = name.find('_');
    if (x == std::string_view::npos || underscore == std::string_view::npos || underscore < x)
        return StrToInt("");
    return StrToInt(name.substr(x + 1, underscore - x - 1));
}

// The answer id after the first "_" of a control name.
int32_t AnswerIDOfName(std::string_view name) {
    // Everything after that underscore has to be the number: "TTextBoxItemX12_34" gives 34, while
    // a name that ends in the underscore is converted like an empty text.
    auto underscore = name.find('_');
    return StrToInt(underscore == std::string_view::npos ? std::string_view() : name.substr(underscore + 1));
}

// Items that do not offer the condition view report 0, so 0 stands for "no question id" here.
int32_t QuestionIDOf(const TDrawingItem& question) {
    auto* view = dynamic_cast<const IConditionQuestionItem*>(&question);
    return view != nullptr ? view->GetQuestionID() : 0;
}

// The tables are keyed by the id in decimal text. An object that is not a drawing item comes back
// as null, so callers must test the result.
TDrawingItem* FindItem(const TObjectCollection& table, int32_t id) {
    return dynamic_cast<TDrawingItem*>(table.FindByKey(std::to_string(id)));
}

// An attribute whose A is false is reported as null, the same as an absent one, so callers need
// just one test.
TQuestionConditionAttribute* EnabledCondition(const TDrawingItem& item) {
    auto* condition = dynamic_cast<TQuestionConditionAttribute*>(item.Attributes().FindAttribute("TQuestionConditionAttribute"));
    return condition != nullptr && condition->A ? condition : nullptr;
}

bool IsUploadQuestion(const TDrawingItem* question) { return IsItemOfClass(question, "TUploadQuestionItem"); }

// Which of the answer fields a line is.
enum TFieldKind { fkOther, fkQuestion, fkChoice, fkTextBox, fkFreeCombo, fkRating };

TFieldKind KindOfField(std::string_view name, std::string_view value) {
    // The kinds are told apart by a class name found anywhere in the control name. The leading T
    // is part of the match: "TRankQuestionItem" does not contain "TQuestionItem".
    if (Contains(name, "TQuestionItem"))
        return fkQuestion;
    if (Contains(name, "TMultipleChoiceAnswerItem") || Contains(name, "TSingleChoiceAnswerItem"))
        return fkChoice;
    // The value matters for this class alone: an empty selection becomes fkOther, so no attempt is
    // made to read an answer id from it.
    if (Contains(name, "TComboBoxForSCCQIItem"))
        return value.empty() ? fkOther : fkChoice;
    if (Contains(name, "TTextBoxItem"))
        return fkTextBox;
    if (Contains(name, "TComboBoxItem"))
        return fkFreeCombo;
    if (Contains(name, "TStarsContainerItem") || Contains(name, "TDigitalContainerItem"))
        return fkRating;
    return fkOther;
}

// The store rules of one answer field into a status.
void StoreField(TRespondentStatus& target, std::string_view line, const TAnswerTables& tables) {
    std::string_view name = FieldName(line);
    std::string value = ReadPostedValue(line);
    TFieldKind kind = KindOfField(name, value);
    // Question lines carry no answer; StorePostedAnswers reads them itself to learn which
    // questions the page held.
    if (kind == fkOther || kind == fkQuestion)
        return;
    int32_t questionID = QuestionIDOfName(name);
    // For a choice the answer id is the value and not a part of the name:
    // "TSingleChoiceAnswerItemX12_=34" chooses answer 34 of question 12.
    if (kind == fkChoice) {
        SetAnswer(target, questionID, StrToInt(value));
        return;
    }
    if (kind == fkRating) {
        // A score that is no integer, or that no rating answer has, chooses nothing.
        int32_t score = 0;
        const auto* rating = dynamic_cast<const TRatingQuestionItemBase*>(FindItem(tables.Questions, questionID));
        // The score is parsed and then turned back into text for the lookup, so " 4 " with spaces
        // around it finds the same answer as "4".
        if (rating == nullptr || !TryStrToInt(Trim(value), score))
            return;
        if (const auto* answer = dynamic_cast<const IAnswerIdView*>(rating->FindRatingAnswer(std::to_string(score), true)))
            SetAnswer(target, questionID, answer->GetAnswerId());
        return;
    }
    int32_t answerID = AnswerIDOfName(name);
    if (kind == fkFreeCombo) {
        SetOpenAnswer(target, questionID, answerID, MarkUTF8(HtmlEntitiesToText(value)));
        return;
    }
    // Unlike the free combo above, typed text is trimmed, and this happens before the entities are
    // decoded, so a blank written as an entity is not seen by this trim.
    std::string text = MarkUTF8(HtmlEntitiesToText(Trim(value)));
    // The text is stored as typed first. The numeric and date steps below overwrite it only when
    // they apply, so input that does not parse as a date stays in the status in the form the
    // respondent gave it.
    SetOpenAnswer(target, questionID, answerID, text);
    TDrawingItem* answer = FindItem(tables.Answers, answerID);
    auto* input = answer != nullptr ? dynamic_cast<TInputTextAttribute*>(answer->Attributes().FindAttribute("TInputTextAttribute"))
                                    : nullptr;
    if (input == nullptr)
        return;
    // A decimal comma becomes a point: "3,5" is stored as "3.5". The changed text is also what the
    // date check below receives.
    if (input->I == TInputTextAttribute::InputNumeric) {
        text = StringReplaceAll(text, ",", ".");
        SetOpenAnswer(target, questionID, answerID, text);
    }
    auto* question = dynamic_cast<const IAnswerIntakeQuestionView*>(FindItem(tables.Questions, questionID));
    if (question != nullptr && question->IsDateQuestion()) {
        std::string format = input->F;
        // The survey-wide input format fills in only when the field has none of its own.
        if (format.empty() && tables.Options != nullptr)
            format = tables.Options->InputDateFormat();
        TDateTime date = 0;
        // A date that fits the format is stored in the compact form, so later readers need not
        // know in which format it was typed.
        if (CheckDateFormat(WideToAnsi(MarkedToWide(text)), format, date))
            SetOpenAnswer(target, questionID, answerID, DateTimeToCompact(date));
    }
}

// The uploaded files of the request into the status; the open answer of (question, answer) becomes
// the file's name.
void StoreUploads(TRespondentStatus& target, const TObjectCollection& uploads,
                  const std::function<bool(int32_t)>& skipQuestion) {
    for (int i = 0; i < uploads.Count(); ++i) {
        const std::string& key = uploads.KeyAt(i);
        // The collection key is the control name of the upload field, so question and answer ids
        // are read from it just as for the posted lines.
        if (!Contains(key, "TUploadAnswerItem"))
            continue;
        auto* file = dynamic_cast<TUploadedFile*>(uploads.ObjectAt(i));
        if (file == nullptr)
            continue;
        int32_t questionID = QuestionIDOfName(key);
        // The caller decides which questions take no file: the pass over the clone skips none, the
        // pass over the real status skips those hidden by their condition.
        if (skipQuestion(questionID))
            continue;
        auto& files = target.GetOrCreateUploadedFiles();
        std::string questionKey = std::to_string(questionID);
        int position = files.IndexOf(questionKey);
        // The old entry goes before the new one is added, so a question holds one file at most and
        // a later upload for the same question replaces an earlier one.
        if (position >= 0)
            files.Delete(position);
        // The status gets its own clone and release() hands that clone over; the request's object
        // stays with the uploads collection.
        files.Add(questionKey, file->Clone().release());
        SetOpenAnswer(target, questionID, AnswerIDOfName(key), file->Name);
    }
}

// URL-parameter, rating and single-choice picture questions, from their own fields wherever the
// page holds them (the first line of the field's name): a URL parameter becomes the hidden text's
// answer; a rating or a picture choice posted as an answer id of the question becomes its only answer.
void StoreHiddenAndPictureQuestions(TRespondentStatus& status, const TStringList& params,
                                    const std::vector<TOwnFieldQuestion>& questions) {
    // The keys are views into the Field strings of the questions vector, which must stay unchanged
    // while the map is in use. Registering the names first lets one pass over the posted lines
    // serve all the questions.
    std::unordered_map<std::string_view, const std::string*> firstLines;
    for (const TOwnFieldQuestion& own : questions)
        firstLines.emplace(own.Field, nullptr);
    for (const auto& line : params) {
        auto found = firstLines.find(FieldName(line));
        // The null test is what makes the first line win; a repeated field name later in the post
        // is ignored.
        if (found != firstLines.end() && found->second == nullptr)
            found->second = &line;
    }
    for (const TOwnFieldQuestion& own : questions) {
        const int32_t questionID = own.QuestionID;
        const std::string* line = firstLines[own.Field];
        std::string value = line != nullptr ? ReadPostedValue(*line) : std::string();
        // A missing or blank field leaves whatever the status already holds for the question. The
        // trimming is for this test only; the value itself keeps its spaces.
        if (Trim(value).empty())
            continue;
        if (own.Kind == TOwnFieldQuestion::URLParameter) {
            // One pair of enclosing quotes is dropped. The length test keeps a lone quote
            // character from counting as both the opening and the closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // Bytes that are not valid UTF-8 are stored without the mark, so they are not later
            // taken for UTF-8.
            if (IsValidUTF8(value))
                value = MarkUTF8(value);
            SetOpenAnswer(status, questionID, own.Hidden->GetAnswerId(), value);
            continue;
        }
        int32_t answerID = 0;
        if (!TryStrToInt(value, answerID))
            continue;
        auto* intake = dynamic_cast<const IAnswerIntakeQuestionView*>(own.Question);
        TObjectCollection answers(0);
        if (intake != nullptr)
            intake->CollectSelectableAnswers(answers);
        // The posted id must be among the question's own selectable answers. A question without
        // the intake view leaves the collection empty, so nothing is chosen for it.
        if (!answers.ContainsKey(std::to_string(answerID)))
            continue;
        SetAnswer(status, questionID, answerID);
        ClearQuestion(status, questionID);
        SetAnswer(status, questionID, answerID);
    }
}

} // namespace

// Sorts the survey's questions into those read by exact field name and leaves the others out. The
// entries keep plain pointers to the question items and their hidden texts, so the list must not
// outlive the collection it was built from.
std::vector<TOwnFieldQuestion> CollectOwnFieldQuestions(const TObjectCollection& questions) {
    std::vector<TOwnFieldQuestion> result;
    for (int i = 0; i < questions.Count(); ++i) {
        auto* question = dynamic_cast<TDrawingItem*>(questions.ObjectAt(i));
        if (question == nullptr)
            continue;
        TOwnFieldQuestion own;
        own.Question = question;
        if (const auto* urlParam = dynamic_cast<const TURLParamQuestionItem*>(question)) {
            // A parameter question that lost its hidden text has no field to read: it is left out,
            // so that the survey's other questions are still served.
            if (urlParam->ChildCount() == 0 || dynamic_cast<TNonVisibleTextItem*>(urlParam->GetChild(0)) == nullptr)
                continue;
            own.Hidden = urlParam->GetNonVisibleTextItem();
            own.Kind = TOwnFieldQuestion::URLParameter;
            own.Field = own.Hidden->GetControlName();
        } else if (const auto* rating = dynamic_cast<const TRatingQuestionItemBase*>(question)) {
            const auto* container = dynamic_cast<const TAnswerItem*>(rating->GetRatingContainer());
            // The container supplies the field name, so a rating question whose container is no
            // answer item cannot be read and is left out.
            if (container == nullptr)
                continue;
            own.Kind = TOwnFieldQuestion::Rating;
            own.Field = container->GetControlName();
        } else if (dynamic_cast<const TSingleChoiceImageQuestionItem*>(question) != nullptr) {
            own.Kind = TOwnFieldQuestion::Picture;
        } else {
            continue;
        }
        own.QuestionID = QuestionIDOf(*question);
        // The picture field name is built from the question id, so this has to follow the line
        // that sets it. Question 12 gives "TSingleChoiceAnswerItemX12_", with nothing after the
        // underscore.
        if (own.Kind == TOwnFieldQuestion::Picture)
            own.Field = "TSingleChoiceAnswerItemX" + std::to_string(own.QuestionID) + "_";
        result.push_back(std::move(own));
    }
    return result;
}

// Does once the work that would otherwise be repeated for each post: the own-field list, the page
// nodes and the seen-question index. The last is built from *fPageNodes, so the class must declare
// fPageNodes before fSeenQuestions, since members are initialized in order of declaration. The
// questions and the logic tree are kept by address and must outlive the index.
TAnswerStepIndex::TAnswerStepIndex(const TObjectCollection& questions, TSurveyLogicBranch& logicRoot)
    : fQuestions(&questions), fLogicRoot(&logicRoot), fOwnFieldQuestions(CollectOwnFieldQuestions(questions)),
      fPageNodes(logicRoot.GetPages(false, true)),
      fSeenQuestions(std::make_unique<TSeenQuestionIndex>(*fPageNodes, questions)) {}

TAnswerStepIndex::~TAnswerStepIndex() = default;

// Compares addresses, not contents. When questions or logic are changed in place the index still
// answers true, so it has to be rebuilt by whoever changes them.
bool TAnswerStepIndex::Serves(const TAnswerTables& tables) const {
    return &tables.Questions == fQuestions && tables.LogicRoot == fLogicRoot;
}

// Only the first equal sign separates name and value: "a=b=c" yields "b=c". A line without one
// yields an empty value.
std::string ReadPostedValue(std::string_view line) {
    auto equal = line.find('=');
    if (equal == std::string_view::npos)
        return {};
    // Counted as the text box and the text area count: characters, not bytes (never cut inside
    // one), and the CR LF a text area posts for a line break as one.
    return std::string(Utf8Left(line.substr(equal + 1), MaxTypedAnswerLength, true));
}

// Finds the pressed button by trying the known names in table order, so if several are posted the
// earlier entry wins, whatever their order in the post. The target stays -1 except for the
// document and goto kinds, whose value is the number to go to.
uint8_t ReadNavigationButton(const TStringList& params, int32_t& target) {
    target = -1;
    auto value = [&params](std::string_view name) {
        for (const auto& line : params)
            if (FieldName(line) == name)
                return ReadPostedValue(line);
        return std::string();
    };
    // Browsers post an image button as a click position under its name plus ".x" and ".y". Any
    // value that is not empty therefore means pressed, including "0".
    static const struct {
        const char* name;
        uint8_t kind;
    } buttons[] = {{"TButtonItemX0.x", nkPrevious}, {"TButtonItemX1.x", nkNext},
                   {"TButtonItemX2.x", nkFinish},   {"TButtonItemX3.x", nkPrint},
                   {"TDownloadDocumentItemX5", nkDocument}, {"TGotoItemX4", nkGoto}};
    for (const auto& button : buttons) {
        std::string text = value(button.name);
        if (text.empty())
            continue;
        if (button.kind == nkDocument || button.kind == nkGoto)
            target = StrToInt(text);
        return button.kind;
    }
    return nkNone;
}

bool HasEnabledCondition(const TDrawingItem& question) { return EnabledCondition(question) != nullptr; }

// A question without an enabled condition always holds. With useCascadingQuestion a level of a
// cascading combo is judged by the condition of the question it belongs to; validation asks for
// that, while the storing steps look at the level's own condition.
bool QuestionConditionHolds(const TDrawingItem& question, const TRespondentStatus& status, const TAnswerTables& tables,
                            bool useCascadingQuestion) {
    const TDrawingItem* owner = &question;
    if (useCascadingQuestion) {
        if (auto* level = dynamic_cast<const ICascadingComboQuestionView*>(&question);
            level != nullptr && level->GetCascadingQuestion() != nullptr)
            owner = level->GetCascadingQuestion();
    }
    TQuestionConditionAttribute* condition = EnabledCondition(*owner);
    if (condition == nullptr)
        return true;
    condition->GetFilter().Parse();
    TRespondentStatusContext context(tables.Campaign, &status, tables.Questions, tables.Answers);
    return condition->Filter().Evaluate(context);
}

TStringList StorePostedAnswers(TRespondentStatus& status, const TStringList& params, const TObjectCollection& uploads,
                               const TAnswerTables& tables) {
    // Conditions may depend on answers from this same post, so they cannot be judged until
    // everything is stored. The clone takes that trial run and the real status stays untouched
    // meanwhile.
    std::unique_ptr<TRespondentStatus> copy = status.Clone();
    TStringList posted;
    // Each posted question once, in posting order: a question posted again changes nothing more,
    // and every step below stays linear in the size of the post.
    std::vector<std::pair<int32_t, TDrawingItem*>> questions;
    std::unordered_set<int32_t> seen;
    for (const auto& line : params) {
        std::string_view name = FieldName(line);
        if (!Contains(name, "TQuestionItem"))
            continue;
        std::string value = ReadPostedValue(line);
        int32_t questionID = StrToInt(value);
        // The id is rewritten from the parsed number so that it matches the collection keys: "007"
        // becomes "7". Duplicates stay in this list; only the questions vector is free of them.
        posted.push_back(std::to_string(questionID));
        if (!seen.insert(questionID).second)
            continue;
        TDrawingItem* question = FindItem(tables.Questions, questionID);
        questions.emplace_back(questionID, question);
        // Answers are cleared before storing because an unticked choice posts nothing and would
        // otherwise survive. Upload questions are spared: a page sent again without a new file
        // must not lose the earlier one.
        if (question != nullptr && !IsUploadQuestion(question))
            ClearQuestion(*copy, questionID);
    }
    {
        // The block closes the batch before the uploads are stored and the conditions read the
        // copy.
        TAnsweredQuestionBatch answered(*copy);
        for (const auto& line : params)
            StoreField(*copy, line, tables);
    }
    StoreUploads(*copy, uploads, [](int32_t) { return false; });

    // Conditions settle on the copy: as many passes as there are posted questions, but once a pass
    // clears no question that an earlier one had not, every later pass would do the same.
    std::vector<std::pair<int32_t, TDrawingItem*>> conditioned;
    for (const auto& [questionID, question] : questions)
        if (question != nullptr && HasEnabledCondition(*question))
            conditioned.emplace_back(questionID, question);
    std::unordered_set<int32_t> cleared;
    // Clearing one question can make the condition of another fail. Say Q3 is posted before Q2, Q3
    // depends on Q2, and Q2 on an answer of Q1 that was not given. Pass one still keeps Q3 but
    // clears Q2, pass two clears Q3, and pass three finds nothing new and stops.
    for (size_t pass = 0; pass < posted.size() && !conditioned.empty(); ++pass) {
        bool changed = false;
        for (const auto& [questionID, question] : conditioned) {
            if (!QuestionConditionHolds(*question, *copy, tables, false)) {
                ClearQuestion(*copy, questionID);
                // The insert stands before the "or" so that it runs even when changed is already
                // true; otherwise a cleared question could be counted as new in a later pass.
                changed = cleared.insert(questionID).second || changed;
            }
        }
        if (!changed)
            break;
    }
    // Whether a question is hidden by its condition on the settled copy, worked out once each.
    std::unordered_map<int32_t, bool> hiddenQuestions;
    // Remembering the results is valid because the copy no longer changes from here on. It also
    // answers for questions that have fields but no question line; an id missing from the table
    // counts as not hidden.
    auto hidden = [&](int32_t questionID) {
        auto known = hiddenQuestions.find(questionID);
        if (known != hiddenQuestions.end())
            return known->second;
        TDrawingItem* question = FindItem(tables.Questions, questionID);
        bool result = question != nullptr && HasEnabledCondition(*question) &&
                      !QuestionConditionHolds(*question, *copy, tables, false);
        hiddenQuestions.emplace(questionID, result);
        return result;
    };
    for (const auto& [questionID, question] : questions) {
        // A question hidden by its condition is passed over, so the answers the real status held
        // for it before this post remain.
        if (IsUploadQuestion(question) || hidden(questionID))
            continue;
        ClearQuestion(status, questionID);
    }
    {
        TAnsweredQuestionBatch answered(status);
        for (const auto& line : params) {
            std::string_view name = FieldName(line);
            TFieldKind kind = KindOfField(name, ReadPostedValue(line));
            // The kind is tested first so that an id is read only from names of answer fields;
            // buttons and other fields need not contain one.
            if (kind == fkOther || kind == fkQuestion || hidden(QuestionIDOfName(name)))
                continue;
            StoreField(status, line, tables);
        }
    }
    StoreUploads(status, uploads, hidden);
    // Both branches work from the same list; the index only saves walking through all the
    // questions for each post.
    if (tables.Index != nullptr && tables.Index->Serves(tables))
        StoreHiddenAndPictureQuestions(status, params, tables.Index->OwnFieldQuestions());
    else
        StoreHiddenAndPictureQuestions(status, params, CollectOwnFieldQuestions(tables.Questions));

    auto& answered = status.AnsweredQuestions;
    // The set holds copies and not views, because push_back on the answered list may move its
    // strings.
    std::unordered_set<std::string> listed(answered.begin(), answered.end());
    bool added = false;
    for (const auto& [questionID, question] : questions) {
        // The condition is judged again on the real status instead of through hidden(), since the
        // own-field answers just stored are in the status but not in the copy.
        if (question != nullptr && HasEnabledCondition(*question) && !QuestionConditionHolds(*question, status, tables, false))
            continue;
        std::string id = std::to_string(questionID);
        if (listed.insert(id).second) {
            answered.push_back(std::move(id));
            added = true;
        }
    }
    if (added)
        std::sort(answered.begin(), answered.end(),
                  [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    // Pruning comes last because which questions the respondent sees depends on the answers, and
    // those are final only now.
    PruneAnsweredQuestions(status, posted, tables);
    return posted;
}

// Checks the posted questions in the order of the question table, not of the post, so the failure
// reported is the first one in survey order. The loop goes on after a failure, because each upload
// question must still be moved to the real status or cleared from the copy. When all is valid, the
// message outputs are left as the caller set them.
bool ValidatePostedAnswers(const TStringList& posted, const TAnswerTables& tables, int32_t maxUploadSize,
                           TRespondentStatus& realStatus, TRespondentStatus& requestCopy, int32_t& messageID,
                           std::string& anchor, std::string& message, std::string* ownMessage) {
    bool result = true;
    TObjectCollection pageQuestions;
    // Holds views into posted and drops repeated ids, so each question enters pageQuestions once.
    std::unordered_set<std::string_view> postedIDs;
    for (const auto& id : posted)
        if (postedIDs.insert(id).second)
            if (auto* question = tables.Questions.FindByKey(id))
                pageQuestions.Add(id, question);
    for (int i = 0; i < tables.Questions.Count(); ++i) {
        const std::string& key = tables.Questions.KeyAt(i);
        if (postedIDs.count(key) == 0)
            continue;
        auto* question = dynamic_cast<TDrawingItem*>(tables.Questions.ObjectAt(i));
        if (question == nullptr)
            continue;
        int32_t questionID = QuestionIDOf(*question);
        bool valid = true;
        TAnswerCheckResult check;
        // A question whose condition fails is not checked and counts as valid, so a mandatory
        // question that is not shown cannot block the page.
        if (QuestionConditionHolds(*question, requestCopy, tables, true)) {
            auto value = GetQuestionValue(requestCopy, questionID, true);
            valid = ValidateQuestion(*value, *question, pageQuestions, tables.Options, check);
            if (IsItemOfClass(question, "TRankQuestionItem")) {
                auto values = BuildQuestionValues(requestCopy);
                valid = ValidateRanking(*question, *values, check);
            }
        }
        std::string questionKey = std::to_string(questionID);
        TUploadedFile* copyFile = nullptr;
        if (auto* files = requestCopy.UploadedFiles())
            copyFile = dynamic_cast<TUploadedFile*>(files->FindByKey(questionKey));
        // A negative maxUploadSize turns the size check off. The check also needs the file type
        // attribute, which supplies the message code.
        if (IsUploadQuestion(question) && valid && copyFile != nullptr && maxUploadSize >= 0) {
            if (auto* fileType = dynamic_cast<TQuestionFileTypeAttribute*>(
                    question->Attributes().FindAttribute("TQuestionFileTypeAttribute"))) {
                // The stored content is compressed, so it is unpacked to measure the real size. A
                // limit of 100 allows 102400 bytes and refuses 102401. The 64-bit product keeps a
                // limit of 2097152 KB or more from overflowing.
                if (static_cast<int64_t>(DecompressBytes(copyFile->Content).size()) >
                    static_cast<int64_t>(maxUploadSize) * 1024) {
                    valid = false;
                    check.Code = fileType->X;
                    check.Message.clear();
                    check.Anchor = "Q" + questionKey;
                    check.Check = acFileSize;
                    check.Detail = std::to_string(maxUploadSize);
                }
            }
        }
        if (IsUploadQuestion(question)) {
            // Only an accepted file reaches the real status, as a clone that replaces any earlier
            // one. If the file was refused, or there is none, the real status keeps what it had
            // and the question is cleared in the request copy.
            if (valid && copyFile != nullptr) {
                auto& files = realStatus.GetOrCreateUploadedFiles();
                int position = files.IndexOf(questionKey);
                if (position >= 0)
                    files.Delete(position);
                files.Add(questionKey, copyFile->Clone().release());
                for (int c = 0; c < question->ChildCount(); ++c) {
                    auto* child = static_cast<TDrawingItem*>(question->ChildAt(c));
                    if (!IsItemOfClass(child, "TUploadAnswerItem"))
                        continue;
                    if (auto* answer = dynamic_cast<const IAnswerIdView*>(child)) {
                        int32_t answerID = answer->GetAnswerId();
                        // The file name that StoreUploads recorded as the open answer moves along
                        // with the file. Only the first upload answer child is used, hence the
                        // break below.
                        SetOpenAnswer(realStatus, questionID, answerID, GetOpenAnswer(requestCopy, answerID));
                    }
                    break;
                }
            } else {
                ClearQuestion(requestCopy, questionID);
            }
        }
        // The test of result lets only the first failing question fill the outputs.
        if (result && !valid) {
            messageID = check.Code;
            message = check.Message;
            anchor = check.Anchor;
            if (ownMessage != nullptr)
                *ownMessage = AnswerCheckText(check);
        }
        result = result && valid;
    }
    return result;
}

// Builds the respondent's text for a failed check by putting the detail in place of %s: a file
// size check with detail "100" gives "The file is larger than the limit of 100 KB." before
// translation. A new kind of check needs its own case, since the text pointer starts as null.
std::string AnswerCheckText(const TAnswerCheckResult& check) {
    const char* english = nullptr;
    switch (check.Check) {
    case acNone:
        return {};
    case acNumber:
        english = "A number is expected.";
        break;
    case acNumberRange:
        english = "The number is outside the allowed range.";
        break;
    case acDate:
        // Without a format to name, the wording has no %s, so the sentence does not end in a gap.
        english = IsBlank(check.Detail) ? "A date is expected." : "A date is expected, in the form %s.";
        break;
    case acDateRange:
        english = "The date is outside the allowed range.";
        break;
    case acMustAnswer:
        english = "An answer is required.";
        break;
    case acChoiceCount:
        english = "The number of answers chosen is not allowed.";
        break;
    case acMandatory:
        english = "A required field is empty.";
        break;
    case acFileType:
        english = "This type of file is not accepted.";
        break;
    case acFileSize:
        english = "The file is larger than the limit of %s KB.";
        break;
    }
    // The interface text and the detail (a stored format, a number) are converted each on its own,
    // then joined.
    return StringReplaceAll(MarkedToUTF8(InterfaceText(english)), "%s", MarkedToUTF8(check.Detail));
}

// Maps the navigation kind to a page id. No button at all means the first page, while finish,
// print and document fall to the default and give 0.
int32_t ChooseNextPage(int32_t currentPage, uint8_t kind, TRespondentStatus& status, int32_t target,
                       const TAnswerTables& tables) {
    TRespondentStatusContext context(tables.Campaign, &status, tables.Questions, tables.Answers);
    switch (kind) {
    case nkPrevious:
        return GetPreviousPageID(*tables.LogicRoot, currentPage, status, context);
    case nkNext:
        return GetNextPageID(*tables.LogicRoot, currentPage, status, context);
    case nkGoto: {
        // A jump is allowed only to a page outside rotations; any other target, including the -1
        // of an unread one, leaves the respondent on the current page.
        auto outside = GetPagesOutsideRotations(*tables.LogicRoot);
        return outside->ContainsKey(std::to_string(target)) ? target : currentPage;
    }
    case nkNone:
        return GetFirstPageID(*tables.LogicRoot, status, context);
    default:
        return 0;
    }
}

// Returns the first language, in list order, whose condition holds, or the default when none does
// or there is no status. The result points into languages, and is null only when the list is
// empty.
TSurveyLanguage* GetRespondentLanguage(TSurveyLanguages& languages, const TRespondentStatus* status,
                                       const TAnswerTables& tables) {
    if (languages.Languages().Count() == 0)
        return nullptr;
    TSurveyLanguage* result = &languages.GetDefaultLanguage();
    if (status == nullptr)
        return result;
    TRespondentStatusContext context(tables.Campaign, status, tables.Questions, tables.Answers);
    // The loop runs backwards without stopping, so the lowest matching index is assigned last and
    // wins. If languages 1 and 2 hold and 0 does not, 2 is set first and then replaced by 1.
    for (int i = languages.Languages().Count() - 1; i >= 0; --i) {
        TSurveyLanguage& language = languages.LanguageAt(i);
        bool holds = true;
        // A condition without tokens counts as fulfilled, so such a language hides all those after
        // it.
        if (language.Condition().Tokens().Count() > 0) {
            language.Condition().Parse();
            holds = language.Condition().Evaluate(context);
        }
        if (holds)
            result = &language;
    }
    return result;
}

std::string GetRespondentLanguageKey(TSurveyLanguages& languages, const TRespondentStatus* status,
                                     const TAnswerTables& tables) {
    TSurveyLanguage* language = GetRespondentLanguage(languages, status, tables);
    // An empty language list gives no object to take a key from, so the key comes from the list's
    // own default.
    return language != nullptr ? language->Key : languages.GetDefaultLanguageKey();
}

// Keeps an answered id if it was just posted or if the respondent sees the question with the
// present answers; the rest are dropped. This removes questions on pages that a changed answer has
// taken off the path.
void PruneAnsweredQuestions(TRespondentStatus& status, const TStringList& posted, const TAnswerTables& tables) {
    TRespondentStatusContext context(tables.Campaign, &status, tables.Questions, tables.Answers);
    TStringList shown;
    if (tables.Index != nullptr && tables.Index->Serves(tables)) {
        GetSeenQuestionIDs(*tables.LogicRoot, status, context, tables.Index->SeenQuestions(), false, shown);
    } else {
        auto pages = tables.LogicRoot->GetPages(false, true);
        GetSeenQuestionIDs(*tables.LogicRoot, status, context, *pages, false, shown);
    }
    // The set holds views into posted and shown. The posted list must therefore not be the
    // status's own AnsweredQuestions, whose strings are moved about by the removal below.
    std::unordered_set<std::string_view> kept(posted.begin(), posted.end());
    kept.insert(shown.begin(), shown.end());
    auto& answered = status.AnsweredQuestions;
    // remove_if keeps the order of the remaining ids, so a sorted list stays sorted.
    answered.erase(std::remove_if(answered.begin(), answered.end(),
                                  [&kept](const std::string& id) { return kept.count(id) == 0; }),
                   answered.end());
}

} // namespace oxbrow
