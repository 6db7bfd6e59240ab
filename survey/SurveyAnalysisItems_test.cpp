#include <gtest/gtest.h>

#include <string>

#include "Commun/ThreadTexts.h"
#include "respondents/Campaign.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"

namespace oxbrow {
namespace {

TEST(SurveyAnalysisItemsTest, DerivedDataValuesByKind) {
    TSurvey survey;
    TCampaign campaign;
    campaign.Settings.ID = 44;
    TRespondentStatus status(7);
    status.AnswerDate = "202401161010";
    status.UserAgent = "Agent\r\nTwo";
    status.Invited = false;
    status.InvitationDate = "202401151230";
    status.CurrentPage = 0;

    struct TCase {
        int Kind;
        std::string Expected;
    };
    const TCase cases[] = {
        {3, "16/01/2024 10:10:00"}, {12, "44_7"},  {18, "AgentTwo"}, {1, "-"},
        {8, "-"},                   {15, ThreadTextA(64)}, {2, ""},  {24, ""}, {99, ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(survey.GetDerivedDataValue(c.Kind, campaign, status), c.Expected) << "kind " << c.Kind;
    }
    status.InvitationScheduled = true;
    status.InvitationDate.clear();
    status.ScheduledDate = "202402011200";
    EXPECT_EQ(survey.GetDerivedDataValue(1, campaign, status), "01/02/2024 12:00:00");
    status.CurrentPage = -1;
    EXPECT_EQ(survey.GetDerivedDataValue(15, campaign, status), "");
}

} // namespace
} // namespace oxbrow

#include "respondents/Quotas.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "tests/support/FakeConditionModel.h"

namespace oxbrow {
namespace {

TEST(SurveyWeightingTest, TheLastMatchingElementOfTheWeightingCriterionWeighs) {
    TSurvey survey;
    auto campaign = std::make_unique<TCampaign>();
    campaign->Settings.ID = 5;
    campaign->Settings.WeightByQuotas = true;
    TCampaign& held = *campaign;
    survey.Campaigns().Add("5", campaign.release());
    auto quota = std::make_unique<TQuota>();
    quota->ID = 8;
    quota->Active = true;
    quota->Campaigns().Add("5", nullptr);
    auto criterion = std::make_unique<TCriteria>();
    criterion->ID = 3;
    criterion->AddElement(std::make_unique<TCriteriaCartesianElement>());
    auto never = std::make_unique<TCriteriaCartesianElement>();
    auto* operand = new TAdressBookFieldExpression;
    operand->Operator = coContain;
    operand->Value = "zz";
    never->Condition().Tokens().Add("f", operand);
    TCriteriaCartesianElement& last = *never;
    criterion->AddElement(std::move(never));
    quota->Criteria().Add("3", criterion.release());
    TQuota& quotaHeld = *quota;
    survey.Quotas().Add("8", quota.release());
    EXPECT_EQ(survey.GetQuotaIDOfCampaign("5"), 8);
    EXPECT_EQ(survey.GetQuotaIDOfCampaign("6"), -1);

    TFakeConditionModel model;
    TRespondentStatus status(1);
    const auto context = model.Context(&status);
    double first = -1;
    double second = -1;
    EXPECT_FALSE(survey.GetRespondentWeight("5", *context, 1, first, second)); // RI -1
    EXPECT_EQ(first, 0);
    quotaHeld.SetWeightingCriterion(3);
    EXPECT_TRUE(survey.GetRespondentWeight("5", *context, 1, first, second));
    EXPECT_EQ(first, 1.0); // the first element holds, the last does not
    last.Condition().Tokens().Clear();
    EXPECT_TRUE(survey.GetRespondentWeight("5", *context, 2, first, second));
    EXPECT_EQ(first, 0.0); // both hold: the last one's pair for kind 2
    held.Settings.WeightByQuotas = false;
    EXPECT_FALSE(survey.GetRespondentWeight("5", *context, 1, first, second));
}

} // namespace
} // namespace oxbrow
