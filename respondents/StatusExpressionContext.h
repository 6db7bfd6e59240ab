#pragma once
// The evaluation context of conditions and formulas over a real respondent status: the answers
// come from the status's getters (SkipUnanswered off, display mode 1) and a column's cell text
// from its field view.
#include "survey/ExpressionContext.h"

namespace oxbrow {

class TRespondentStatusContext : public TExpressionContext {
public:
    // The status may be absent (every answer is then missing). Reading answers may fill the
    // status's memo: the status is not otherwise changed.
    TRespondentStatusContext(const TCampaign* campaign, const TRespondentStatus* status,
                             const TObjectCollection& questions, const TObjectCollection& answers);

    bool HasAnswerItem(const TModelObject& question, const TModelObject& answer) const override;
    std::u16string GetAnswerText(const TModelObject& question, const TModelObject& answer) const override;
    std::u16string GetQuestionText(const TModelObject& question) const override;
    bool GetQuestionNumericValue(const TModelObject& question, double& value) const override;
    bool GetQuestionDateValue(const TModelObject& question, const TModelObject* answer,
                              TDateTime& value) const override;
    std::u16string GetColumnText(const TExpressionColumn& column) const override;
};

} // namespace oxbrow
