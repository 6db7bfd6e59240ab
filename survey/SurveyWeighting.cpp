// Respondent weighting from the survey's quotas.
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "respondents/Campaign.h"
#include "respondents/Quotas.h"
#include "survey/Filter.h"
#include "survey/Survey.h"

namespace oxbrow {

// The first quota in list order that holds the campaign wins. Entries that are not a TQuota are
// skipped, and -1 means that no quota holds it.
int32_t TSurvey::GetQuotaIDOfCampaign(std::string_view campaignId) const {
    for (int i = 0; i < fQuotas->Count(); ++i) {
        const auto* quota = dynamic_cast<const TQuota*>(fQuotas->ObjectAt(i));
        if (quota != nullptr && quota->Campaigns().ContainsKey(campaignId)) {
            return quota->ID;
        }
    }
    return -1;
}

// Both weights are zeroed before the first check, so a false result leaves 0 and 0 rather than the
// caller's old values. True says only that an active quota has a weighting criterion that was
// found: when no element matches, the weights are still 0.
bool TSurvey::GetRespondentWeight(std::string_view campaignKey, const TExpressionContext& context, int kind,
                                  double& first, double& second) const {
    first = 0;
    second = 0;
    const auto* campaign = dynamic_cast<const TCampaign*>(fCampaigns->FindByKey(campaignKey));
    if (campaign == nullptr || !campaign->Settings.WeightByQuotas) {
        return false;
    }
    const auto* quota =
        dynamic_cast<const TQuota*>(fQuotas->FindByKey(IntToStr(GetQuotaIDOfCampaign(campaignKey))));
    if (quota == nullptr || !quota->Active || quota->GetWeightingCriterion() == -1) {
        return false;
    }
    const TCriteria* criterion = quota->FindCriterion(quota->GetWeightingCriterion());
    if (criterion == nullptr) {
        return false;
    }
    for (int i = 0; i < criterion->Elements().Count(); ++i) {
        TCriteriaCartesianElement& element = criterion->ElementAt(i);
        element.Condition().Parse();
        // The loop does not stop at a match, so GetWeights runs for each matching element, in list
        // order.
        if (element.Condition().Evaluate(context)) {
            element.GetWeights(kind, first, second);
        }
    }
    return true;
}

} // namespace oxbrow
