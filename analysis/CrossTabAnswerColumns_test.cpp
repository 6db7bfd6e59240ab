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
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

using TTable = std::vector<std::vector<double>>;

// Question 10 (answers 101 to 103) by question 20 (answers 201 and 202) over two campaigns whose
// status ids overlap.
class CrossTabAnswerColumns : public ::testing::Test {
protected:
    void SetUp() override {
        first = &TestCampaignStatuses(survey, 11);
        second = &TestCampaignStatuses(survey, 12);
        AddTestStatus(survey, 11, 1, {{10, 101}, {20, 201}});
        AddTestStatus(survey, 11, 2, {{10, 102}, {20, 201}});
        AddTestStatus(survey, 11, 3, {{10, 101}, {10, 102}, {20, 202}}); // two answers to question 10
        AddTestStatus(survey, 11, 4, {{10, 103}});
        AddTestStatus(survey, 11, 5);
        AddTestStatus(survey, 11, 6, {{10, 999}, {20, 202}}); // an answer the question does not list
        AddTestStatus(survey, 12, 1, {{10, 101}, {20, 202}});
        AddTestStatus(survey, 12, 2, {{10, 102}, {20, 202}});
        AddTestStatus(survey, 12, 3, {{10, 103}, {20, 201}});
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
    AddTestStatus(survey, 12, 4, {{10, 102}, {20, 201}}); // a status added
    first->ExtractStatus("1");                      // one removed
    EXPECT_EQ(Counts(), (TTable{{1, 2, 0, 1}, {2, 1, 0, 1}, {0, 0, 1, 0}}));
}

// A cross tab large enough for its work to be shared out over threads (the placing of a large
// campaign's statuses, the unions and the grid's cells): three campaigns whose status ids overlap,
// some statuses leaving a question unanswered and a few holding two answers to the first one; every
// cell counts what the statuses hold.
TEST(CrossTabManyStatuses, CellsOfALargeCrossTabCountEveryStatusOnce) {
    TSurvey survey;
    TThreadLanguageSwitch english{"en"};
    constexpr int Answers = 10;
    // Rows: question 2's answers then no answer; columns: question 1's, then no answer.
    TTable expected(Answers + 1, std::vector<double>(Answers + 1, 0));
    uint32_t state = 12345;
    const auto draw = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % (Answers + 1)); // Answers: unanswered
    };
    for (const auto& [campaign, count] : {std::pair{1, 36000}, std::pair{2, 2000}, std::pair{3, 2000}}) {
        for (int32_t id = 1; id <= count; ++id) {
            const int a = draw();
            const int b = draw();
            std::vector<std::pair<int32_t, int32_t>> answers;
            if (a < Answers) {
                answers.emplace_back(1, 100 + a + 1);
                ++expected[static_cast<size_t>(b)][static_cast<size_t>(a)];
                if (id % 997 == 0) {
                    const int other = (a + 1) % Answers;
                    answers.emplace_back(1, 100 + other + 1);
                    ++expected[static_cast<size_t>(b)][static_cast<size_t>(other)];
                }
            } else {
                ++expected[static_cast<size_t>(b)][static_cast<size_t>(a)];
            }
            if (b < Answers) {
                answers.emplace_back(2, 200 + b + 1);
            }
            AddTestStatus(survey, campaign, campaign == 2 ? id * 3 : id, answers);
        }
    }
    const auto question = [](int32_t id) {
        auto item = NewTestQuestion(id);
        for (int a = 1; a <= Answers; ++a) {
            AddTestAnswer(*item, "TOptionButtonItem", id * 100 + a, "A" + IntToStr(a));
        }
        return item;
    };
    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(question(1), false));
    crossTab.YAxis().AddChild(std::make_unique<TDynCrossElement>(question(2), false));
    crossTab.SelectRespondents(TCrossTabSelection{});
    std::string log;
    crossTab.Compute(log, -1, nullptr, nullptr, false);
    ASSERT_EQ(crossTab.State, 3) << log;
    EXPECT_EQ(crossTab.Results().ValueTable, expected);
}

} // namespace
} // namespace oxbrow
