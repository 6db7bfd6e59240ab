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
