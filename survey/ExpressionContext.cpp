/*
 * Stores the pointers and references without copying, so the campaign, status and both tables must
 * outlive the context.
 */
#include "survey/ExpressionContext.h"

namespace oxbrow {

TExpressionContext::TExpressionContext(const TCampaign* campaign, const TRespondentStatus* status,
                                       const TObjectCollection& questions, const TObjectCollection& answers)
    : fCampaign(campaign), fStatus(status), fQuestions(questions), fAnswers(answers) {}

TExpressionContext::~TExpressionContext() = default;

} // namespace oxbrow
