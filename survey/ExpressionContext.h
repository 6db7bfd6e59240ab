#pragma once
// What a condition needs of the rest of the model while it is tested for one respondent: the
// respondent's campaign and status, the survey's question and answer items, and the answer getters
// of the status over those items. Conditions reach them only through these small interfaces, which
// the respondents subsystem and the page item model implement.
#include <cstdint>
#include <string>
#include <string_view>

#include "Commun/DateTime.h"

namespace oxbrow {

class TCampaign;
class TRespondentStatus;
class TObjectCollection;
class TModelObject;
class TExpressionColumn;

// One evaluation: the arguments every condition is tested with, and the answers of the status as
// the status's getters give them (SkipUnanswered off). The question table and the answer table hold
// the survey's question items and answer items keyed by the decimal text of their ids.
class TExpressionContext {
public:
    TExpressionContext(const TCampaign* campaign, const TRespondentStatus* status,
                       const TObjectCollection& questions, const TObjectCollection& answers);
    virtual ~TExpressionContext();
    TExpressionContext(const TExpressionContext&) = delete;
    TExpressionContext& operator=(const TExpressionContext&) = delete;

    const TCampaign* Campaign() const { return fCampaign; }
    // The status; its respondent copy supplies the address-book fields. May be absent.
    const TRespondentStatus* Status() const { return fStatus; }
    const TObjectCollection& Questions() const { return fQuestions; }
    const TObjectCollection& Answers() const { return fAnswers; }

    // Whether the respondent chose the answer item of the question item.
    virtual bool HasAnswerItem(const TModelObject& question, const TModelObject& answer) const = 0;
    // The respondent's text for one answer item of the question, and for the whole question
    // (display mode 1).
    virtual std::u16string GetAnswerText(const TModelObject& question, const TModelObject& answer) const = 0;
    virtual std::u16string GetQuestionText(const TModelObject& question) const = 0;
    // Whether the respondent has a number for the question, and the number.
    virtual bool GetQuestionNumericValue(const TModelObject& question, double& value) const = 0;
    // Whether the respondent has a date for the question (and its answer item, when given), and the
    // date-time.
    virtual bool GetQuestionDateValue(const TModelObject& question, const TModelObject* answer,
                                      TDateTime& value) const = 0;
    // The column's cell text for the respondent: display mode 1, no survey, no multilingual tags,
    // personal data shown.
    virtual std::u16string GetColumnText(const TExpressionColumn& column) const = 0;

private:
    const TCampaign* fCampaign;
    const TRespondentStatus* fStatus;
    const TObjectCollection& fQuestions;
    const TObjectCollection& fAnswers;
};

// What a filter asks of a question item when it checks itself against a survey's question table.
// The question items of the page item model implement it.
class IConditionQuestionItem {
public:
    virtual ~IConditionQuestionItem() = default;

    virtual int32_t GetQuestionID() const = 0;
    // Whether the question holds numeric values.
    virtual bool HasNumericValue() const = 0;
    // Whether the question is a computed-variable question (its subclasses included).
    virtual bool IsComputedVariable() const = 0;
    // Whether the question's answer items (all of them) hold the answer id's decimal text.
    virtual bool HasAnswer(std::string_view answerIDText) const = 0;
};

} // namespace oxbrow
