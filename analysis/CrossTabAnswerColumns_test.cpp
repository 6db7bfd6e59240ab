// Cross tabs over a survey's campaigns read the statuses' answers through the campaigns' answer
// columns; every change of the statuses shows in the next cross tab.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "respondents/AnswerArrays.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

using TTable = std::vector<std::vector<double>>;

// Question 10 (answers 101 to 103) by question 20 (answers 201 and 202) over two campaigns whose
// status ids overlap.
class CrossTabAnswerColumns : public ::testing::Test {
protected:
    void SetUp() override {
        first = AddCampaign(11);
        second = AddCampaign(12);
        AddStatus(*first, 1, {{10, 101}, {20, 201}});
        AddStatus(*first, 2, {{10, 102}, {20, 201}});
        AddStatus(*first, 3, {{10, 101}, {10, 102}, {20, 202}}); // two answers to question 10
        AddStatus(*first, 4, {{10, 103}});
        AddStatus(*first, 5, {});
        AddStatus(*first, 6, {{10, 999}, {20, 202}}); // an answer the question does not list
        AddStatus(*second, 1, {{10, 101}, {20, 202}});
        AddStatus(*second, 2, {{10, 102}, {20, 202}});
        AddStatus(*second, 3, {{10, 103}, {20, 201}});
    }

    TCampaignStatuses* AddCampaign(int32_t id) {
        auto campaign = std::make_unique<TCampaign>();
        auto* statuses = new TCampaignStatuses;
        campaign->SetRespondentStatuses(statuses, true);
        survey.Campaigns().Add(IntToStr(id), campaign.release());
        campaignIds.push_back(id);
        return statuses;
    }

    TRespondentStatus& AddStatus(TCampaignStatuses& statuses, int32_t id,
                                 const std::vector<std::pair<int32_t, int32_t>>& answers) {
        auto status = std::make_shared<TRespondentStatus>(id);
        status->CampaignID = &statuses == first ? campaignIds[0] : campaignIds[1];
        for (const auto& [question, answer] : answers) {
            status->Answers().Add(question, answer);
        }
        statuses.AddStatus(IntToStr(id), status);
        return *status;
    }

    TRespondentStatus& Status(TCampaignStatuses& statuses, int32_t id) {
        return *statuses.FindStatus(IntToStr(id));
    }

    static std::unique_ptr<TQuestionItem> Question(int32_t id, int answers) {
        auto question = NewTestQuestion(id);
        for (int a = 1; a <= answers; ++a) {
            AddTestAnswer(*question, "TOptionButtonItem", id * 10 + a, "A" + IntToStr(id * 10 + a));
        }
        return question;
    }

    // Counts: rows 201, 202 and no answer; columns 101, 102, 103 and no answer.
    TTable Counts() {
        TDynCrossTab crossTab;
        crossTab.SetSurvey(&survey);
        crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(Question(10, 3), false));
        crossTab.YAxis().AddChild(std::make_unique<TDynCrossElement>(Question(20, 2), false));
        crossTab.SelectRespondents(TCrossTabSelection{});
        std::string log;
        crossTab.Compute(log, -1, nullptr, nullptr, false);
        EXPECT_EQ(crossTab.State, 3) << log;
        return crossTab.Results().ValueTable;
    }

    TSurvey survey;
    std::vector<int32_t> campaignIds;
    TCampaignStatuses* first = nullptr;
    TCampaignStatuses* second = nullptr;
    TThreadLanguageSwitch english{"en"};
};

TEST_F(CrossTabAnswerColumns, CountsAndEveryChangeOfTheStatuses) {
    EXPECT_EQ(Counts(), (TTable{{1, 1, 1, 0}, {2, 2, 0, 1}, {0, 0, 1, 1}}));
    // Unchanged statuses: the columns taken are read again.
    EXPECT_EQ(Counts(), (TTable{{1, 1, 1, 0}, {2, 2, 0, 1}, {0, 0, 1, 1}}));

    Status(*first, 5).Answers().Add(20, 201);       // an answer added
    Status(*first, 3).Answers().RemoveAnswer(102);  // one removed
    Status(*second, 3).Answers().RemoveAnswer(103); // one changed
    Status(*second, 3).Answers().Add(10, 101);
    AddStatus(*second, 4, {{10, 102}, {20, 201}});  // a status added
    first->ExtractStatus("1");                      // one removed
    EXPECT_EQ(Counts(), (TTable{{1, 2, 0, 1}, {2, 1, 0, 1}, {0, 0, 1, 0}}));
}

} // namespace
} // namespace oxbrow
