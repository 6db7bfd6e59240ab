#pragma once
// What a respondent status gives for one question item of its survey: the number, the date, the
// computed results of computed variables, the text of the question and of one answer, and whether
// the respondent has a given answer item, for every kind of question item. Also the small store of
// numeric values and the accessors of the scheduled follow-up jobs.
//
// Common inputs: the question table and the answer table of the survey (items keyed by the decimal
// text of their ids), the campaign (its answer-code table, id, name, type, base address and survey;
// may be absent) and SkipUnanswered (a rendered question whose id is not in AQ gives no value).
// Texts are wide; fixed words come from the calling thread's text table.
//
// Memoized results. While the status's Memoize flag is set, the numeric result and the text result
// of a question are kept in the status's memo array under the question id, each kind in its own
// slot of one entry per question: a later lookup of the same kind finds its own result, and the
// memo holds at most one entry per question. Results are never invalidated; a clone has none.
// The status is taken by reference though the getters read it: the memo, and the ordering of its
// answer pairs that reading them leaves, are caches.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/DateTime.h"
#include "Commun/ModelObject.h"

namespace oxbrow {

class TAnswerValue;
class TCampaign;
class TDrawingItem;
class TMetaTermObject;
class TObjectCollection;
class TRespondentStatus;
class TTagCloudParams;

// ---- Memoized results ----

// Kind: the result type (0 .. 5: a formula status for computed variables, else 0), plus 8 when the
// result has a value, plus 16 when it was found.
class TMemoizedResult : public TModelObject {
public:
    std::string ClassName() const override;
    void SetKind(bool hasValue, bool found, uint8_t type);
    uint8_t Type() const { return Kind % 8; }
    bool HasValue() const { return (Kind & 8) != 0; }
    bool Found() const { return (Kind & 16) != 0; }

    uint8_t Kind = 0;
};

class TNumResult : public TMemoizedResult {
public:
    TNumResult(double value, uint8_t type, bool hasValue, bool found);
    std::string ClassName() const override;
    double Value;
};

class TTextResult : public TMemoizedResult {
public:
    TTextResult(std::u16string text, uint8_t type, bool hasValue, bool found);
    std::string ClassName() const override;
    std::u16string Text;
};

// The memo of one question: its numeric result and its text result, each absent until stored.
class TMemoizedResults : public TModelObject {
public:
    std::string ClassName() const override;
    std::unique_ptr<TNumResult> Number;
    std::unique_ptr<TTextResult> Text;
};

// ---- Numbers and dates ----

// The number the respondent gives for the question: the sum of the codes of the chosen answers of
// a choice question (else the question's own code, without value), an open numeric answer, the sum
// or mean of a computed numeric item's questions, a computed variable's formula, a diff-data field,
// or the number of an analysis item's first source. Returns Found; typeCode is the formula status
// of a computed variable, else 0.
bool GetQuestionNumericValue(TRespondentStatus& status, const TDrawingItem* question,
                             const TObjectCollection& questions, const TObjectCollection& answers,
                             const TCampaign* campaign, bool skipUnanswered, double& value, bool& hasValue,
                             int& typeCode);

// The date the respondent gives for a date question (a diff-data date field, or the stored date of
// a date input answer); value 0 and false when there is none.
// The answer item a question's date is read from: the given one, else the question's first
// answer item (the text box of a date question), for columns and tests made without an answer.
const TDrawingItem* DateAnswerOf(const TDrawingItem& question, const TDrawingItem* answer);
bool GetQuestionDateValue(TRespondentStatus& status, const TDrawingItem* question, const TDrawingItem* answer,
                          bool skipUnanswered, const TObjectCollection& questions,
                          const TObjectCollection& answers, const TCampaign* campaign, TDateTime& value);

// A computed variable's formula for the status: the formula status (0 a result, 1 .. 5 an error)
// and the number or text. An item without a formula gives status 1 (no item to compute).
int GetComputedNumber(TRespondentStatus& status, const TDrawingItem& computedVariable,
                      const TCampaign* campaign, bool skipUnanswered, const TObjectCollection& questions,
                      const TObjectCollection& answers, double& value);
int GetComputedText(TRespondentStatus& status, const TDrawingItem& computedVariable,
                    const TCampaign* campaign, bool skipUnanswered, const TObjectCollection& questions,
                    const TObjectCollection& answers, std::u16string& text);

// Minutes between two stored dates, absolute, rounded (ties to even), 1 instead of 0; 0 when
// either is no date.
int64_t MinutesBetweenCompactDates(std::string_view a, std::string_view b);

// ---- Numeric values and follow-up jobs ----

// Stores the value unless the id has one already (delete first to change it).
void SetNumericValue(TRespondentStatus& status, int32_t id, double value);
// -1 when the id has none.
double GetNumericValue(TRespondentStatus& status, int32_t id);
void DeleteNumericValue(TRespondentStatus& status, int32_t id);
bool IsNumericValuePositive(TRespondentStatus& status, int32_t id);

int GetScheduledFollowUpCount(const TRespondentStatus& status);
// The integer before / after "=" on JDT line n, the ESF line n; -1 out of range or not an integer.
int32_t GetFollowUpJobDate(const TRespondentStatus& status, int n);
int32_t GetFollowUpJobTime(const TRespondentStatus& status, int n);
int32_t GetFollowUpInvitationID(const TRespondentStatus& status, int n);

// ---- Texts and presence ----

// Display modes of cell texts: 1 analysis outputs, 3 survey page output, 5 the campaign's
// respondent list.
inline constexpr uint8_t dmAnalysis = 1;
inline constexpr uint8_t dmSurveyPage = 3;
inline constexpr uint8_t dmRespondentList = 5;

// The text of status field `kind` (0-34, the derived-data kinds) of the respondent in the campaign,
// as a derived-data question shows it in the display mode (dates as stored, compact).
std::u16string GetStatusFieldText(TRespondentStatus& status, int kind, const TCampaign* campaign,
                                  uint8_t displayMode);

// The respondent's text for the question item; false when the question gives no answer.
bool GetQuestionText(TRespondentStatus& status, const TDrawingItem& question,
                     const TObjectCollection& questions, uint8_t displayMode, bool skipUnanswered,
                     const TCampaign* campaign, const TObjectCollection& answers, std::u16string& text);
// The respondent's text for one answer item of the question.
bool GetAnswerText(TRespondentStatus& status, const TDrawingItem& question, const TDrawingItem& answer,
                   bool skipUnanswered, const TCampaign* campaign, const TObjectCollection& answers,
                   const TObjectCollection& questions, std::u16string& text);
// Whether the respondent has the answer item; raises the counter for each answer found present
// (analysis groups raise it to 1 at most).
bool HasAnswerItem(TRespondentStatus& status, const TDrawingItem& question, const TDrawingItem& answer,
                   bool skipUnanswered, const TCampaign* campaign, const TObjectCollection& answers,
                   const TObjectCollection& questions, int& counter);

// The terms of the answer's open text with their counts, filtered by the settings when given.
std::unique_ptr<TMetaTermObject> GetAnswerTerms(const TRespondentStatus& status, int32_t answerID,
                                                const TTagCloudParams* settings);
// The terms of the respondent's open answers to the question, merged. Open texts are kept by answer id: the
// answers the status holds for the question name them.
std::unique_ptr<TMetaTermObject> GetQuestionTerms(const TRespondentStatus& status, int32_t questionID,
                                                  const TTagCloudParams* settings);
// The stored date of a date input answer (input type 2) in the short date format; else the text.
std::u16string FormatDateAnswerText(const std::u16string& text, const TAnswerValue& value,
                                    const TDrawingItem& answer);
std::u16string AppendLineBreak(const std::u16string& text);
bool RespondentHasPassword(const TRespondentStatus& status);
// "Initialized" or "Not Initialized" in the thread's language.
std::u16string GetPasswordStateText(const TRespondentStatus& status);

// The platform's short date ("dd/mm/yyyy" with the process date separator) and date-time texts (the
// short date, then "hh:nn:ss" unless the time is midnight).
std::u16string ShortDateText(TDateTime date);
std::u16string DateTimeText(TDateTime value);

} // namespace oxbrow
