// Cross tabs of a typed number in numeric mode: each respondent counts by the number typed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "respondents/AnswerIntake.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

TEST(CrossTabTypedNumbers, CrossedByValueEachCategoryTakesTheMeanOfTheNumbersTyped) {
    TThreadLanguageSwitch english("en");
    // Question 10 (A 101, B 102) by a variable over the typed number 20 (its text box 201).
    std::unique_ptr<TQuestionItem> choice = NewTestQuestion(10, "TSingleChoiceQuestionItem");
    AddTestAnswer(*choice, "TOptionButtonItem", 101, "A");
    AddTestAnswer(*choice, "TOptionButtonItem", 102, "B");
    std::unique_ptr<TQuestionItem> number = NewTestQuestion(20, "TOpenNumericQuestionItem");
    AddTestAnswer(*number, "TTextBoxItem", 201, "");

    TSurvey survey;
    const struct {
        int32_t answer;
        const char* typed;
    } statuses[] = {{101, "4"}, {101, "6"}, {102, "10"}, {102, nullptr}, {0, "3"}, {101, "many"}};
    int32_t id = 0;
    for (const auto& s : statuses) {
        TRespondentStatus& status = AddTestStatus(survey, 1, ++id);
        if (s.answer != 0) {
            SetAnswer(status, 10, s.answer);
        }
        if (s.typed != nullptr) {
            SetOpenAnswer(status, 20, 201, s.typed);
        }
    }

    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(choice->Clone(), false));
    crossTab.YAxis().AddChild(
        std::make_unique<TDynCrossElement>(NewTestVariable(1020, "N", {number.get()}), true));
    crossTab.SelectRespondents(TCrossTabSelection{});
    std::string log;
    crossTab.Compute(log, -1, nullptr, nullptr, false);
    ASSERT_EQ(crossTab.State, 3) << log;
    // A: 4 and 6 (a text that is no number is left out); B: 10; no answer: 3.
    EXPECT_EQ(crossTab.Results().ValueTable, (TTCDResultTable{{5, 10, 3}}));
}

} // namespace
} // namespace oxbrow
