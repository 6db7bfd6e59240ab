#pragma once
// How the answers of one respondent enter and leave a respondent status, the views of those
// answers as TQuestionValue and TAnswerValue objects, and the checks that a page's answers must
// pass before they are accepted.
//
// The answers live in two arrays of the status: the pairs (question id, answer id), an answer id
// at most once, and the open texts by answer id (never empty nor the lone UTF-8 marker). An answer
// is chosen when its id is among the pairs; an open answer is a chosen answer with a text. AQ
// lists the questions that ever received an answer through SetAnswer.
//
// The page runner applies a posted page to a copy of the status (TRespondentStatus::Clone), checks
// each posted question, and repeats the writes on the real status only when all pass; the checks
// never change a status.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

class TAnswerValue;
class TDrawingItem;
class TLinguisticOptions;
class TObjectCollection;
class TQuestionValue;
class TRespondentStatus;

// ---- Answer writes and reads ----

// Adds the pair unless the answer id is chosen already (under any question), and adds the question
// id's decimal text to AQ when it is not there (AQ stays in CompareText order).
void SetAnswer(TRespondentStatus& status, int32_t questionID, int32_t answerID);
// While it lives, SetAnswer (and SetOpenAnswer through it) on the status collects the questions it
// would add to AQ instead of inserting each in its place; they are added all at once, in the same
// order, at Flush or at the end of its life. For posts of many questions; SetAnswer on any other
// status is unchanged.
class TAnsweredQuestionBatch {
public:
    explicit TAnsweredQuestionBatch(TRespondentStatus& status);
    ~TAnsweredQuestionBatch();
    TAnsweredQuestionBatch(const TAnsweredQuestionBatch&) = delete;
    TAnsweredQuestionBatch& operator=(const TAnsweredQuestionBatch&) = delete;
    void Add(std::string questionID) { fPending.push_back(std::move(questionID)); }
    TRespondentStatus& Status() const { return *fStatus; }
    void Flush();

private:
    TRespondentStatus* fStatus;
    TAnsweredQuestionBatch* fOuter;
    std::vector<std::string> fPending;
};
// Stores the open text of the answer. A text that adds an entry also chooses the answer; an empty
// text or the lone marker removes the entry and the choice; a text that replaces another changes
// nothing more.
void SetOpenAnswer(TRespondentStatus& status, int32_t questionID, int32_t answerID, std::string_view text);
// Removes every pair of the question and the open texts of those answers; AQ is left unchanged.
void ClearQuestion(TRespondentStatus& status, int32_t questionID);
// Removes the pair of the answer and its open text.
void ClearAnswer(TRespondentStatus& status, int32_t answerID);
bool IsAnswerSelected(const TRespondentStatus& status, int32_t answerID);
// Empty when the answer has no text.
std::string GetOpenAnswer(const TRespondentStatus& status, int32_t answerID);

// A new TAnswerValue (B 1, T the open text) when the answer is chosen, else nullptr.
std::unique_ptr<TAnswerValue> GetAnswerValue(const TRespondentStatus& status, int32_t answerID);
// A new TQuestionValue of the question's chosen answers keyed by decimal answer id, ordered by
// answer id as integers; when the question has none, an empty one with createEmpty, else nullptr.
// Puts the status's pair array in question order.
std::unique_ptr<TQuestionValue> GetQuestionValue(TRespondentStatus& status, int32_t questionID,
                                                 bool createEmpty);
// A new owning collection from question id (decimal text) to TQuestionValue, for every question
// with a chosen answer (question ids 0 and below are left out), in question order. Puts the
// status's pair array in question order.
std::unique_ptr<TObjectCollection> BuildQuestionValues(TRespondentStatus& status);

// ---- Checks ----

// Which check refused an answer, so that the program can say it in its own words where the survey
// gives no message.
enum TAnswerCheck : uint8_t {
    acNone,
    acNumber,       // not a number
    acNumberRange,  // a number outside its bounds
    acDate,         // not a date in the expected format (Detail: the format)
    acDateRange,    // a date outside its bounds
    acMustAnswer,   // no answer to a question that must be answered (a rank question: not every rank)
    acChoiceCount,  // fewer or more answers than allowed
    acMandatory,    // a mandatory field left empty
    acFileType,     // an uploaded file of a type not accepted
    acFileSize,     // an uploaded file over the size limit (Detail: the limit in kilobytes)
};

// What a failed check gives: the message and error code taken from the attribute that failed,
// the anchor name of the item concerned ("Q" + question id, "A" + answer id), and which check it
// was with what its own message names.
struct TAnswerCheckResult {
    std::string Message;
    std::string Anchor;
    int32_t Code = 0;
    TAnswerCheck Check = acNone;
    std::string Detail;
};

// Checks one answer against its answer item's TInputTextAttribute: a number (T has "," made "."
// and keeps that form) within IN and AN, or a date in the format (F, else the options' input date
// format) within ID and AD. The result is reset first; its anchor is the answer's. EConvertError
// when IN or AN is not a number; the date reader's error for a format it does not know.
bool ValidateOpenAnswer(TAnswerValue& value, const TDrawingItem& answerItem,
                        const TLinguisticOptions* options, TAnswerCheckResult& result);

// Checks a question's answers: each answer in the value against its input settings, then the
// must-answer, number-of-choices, mandatory-fields and file-type rules; the first failure ends the
// checks. The page questions are the questions of the posted page keyed by question id. The
// result is reset first; its anchor is the failing answer's, else the question's.
bool ValidateQuestion(TQuestionValue& value, const TDrawingItem& question,
                      const TObjectCollection& pageQuestions, const TLinguisticOptions* options,
                      TAnswerCheckResult& result);

// Checks a rank question with its must-answer rule on: each selectable answer item must have
// exactly one of its linked answers chosen (B 1) among all the question values (the result of
// BuildQuestionValues). The result is reset first; the anchor stays empty.
bool ValidateRanking(const TDrawingItem& rankQuestion, const TObjectCollection& questionValues,
                     TAnswerCheckResult& result);

} // namespace oxbrow
