// The text of an analysis question, as the program maps it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/CodePage.h"
#include "Commun/ObjectCollection.h"
#include "items/AnalysisQuestions.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"

namespace oxbrow {
namespace {

// A variable 20 over the single choice 10 with the groups "Small" (101) and "Large" (102): a column
// over the variable shows the labels of the answers the respondent reaches through it, with no
// installation by the test.
TEST(AnalysisAnswerText, AColumnOverAnAnalysisQuestionShowsItsGroups) {
    TTestItemTables items;
    auto& size = items.AddQuestion("TSingleChoiceQuestionItem", 10, "Size");
    AddTestAnswer(size, "TOptionButtonItem", 101, "S");
    AddTestAnswer(size, "TOptionButtonItem", 102, "L");
    auto variable = NewTestVariable(20, "Size again", {&items.Question(10)});
    AddTestAnalysisAnswer(*variable, 201, "Small", {"101"});
    AddTestAnalysisAnswer(*variable, 202, "Large", {"102"});
    items.Add(std::move(variable));
    items.IndexAnswers();
    TCampaign campaign;
    campaign.Settings.ID = 3;
    const auto cell = [&](TRespondentStatus& status) {
        TFieldView column(fvtQuestion, 0, 20, 0);
        uint8_t valueType = 0;
        return WideToUtf8(column.GetValues(&campaign, &status, items.Questions, items.Answers, dmAnalysis,
                                           valueType, nullptr, false, false, true));
    };
    TRespondentStatus large(1), small(2), none(3);
    for (TRespondentStatus* status : {&large, &small, &none})
        status->CampaignID = 3;
    SetAnswer(large, 10, 102);
    SetAnswer(small, 10, 101);
    // The mapping is built once and serves every respondent after it.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(cell(large), "L");
        EXPECT_EQ(cell(small), "S");
        EXPECT_EQ(cell(none), "");
    }
    EXPECT_EQ(campaign.AnalysisMappings().Count(), 1);
    std::u16string text;
    EXPECT_TRUE(GetQuestionText(large, items.Question(20), items.Questions, dmAnalysis, false, &campaign,
                                items.Answers, text));
    EXPECT_FALSE(GetQuestionText(none, items.Question(20), items.Questions, dmAnalysis, false, &campaign,
                                 items.Answers, text));
}

} // namespace
} // namespace oxbrow
