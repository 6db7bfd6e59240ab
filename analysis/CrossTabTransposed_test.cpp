// Cross tabs of a transposed variable: each source question counts on its own.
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
#include "analysis/TableProperty.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "styling/AnalysisAttributes.h"
#include "survey/Survey.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

class CrossTabTransposed : public ::testing::Test {
protected:
    void SetUp() override {
        // Three source questions with a yes (x1) and a no (x2) answer; the plain question 40 with
        // M (401) and F (402).
        for (int32_t q = 1; q <= 3; ++q) {
            auto source = NewTestQuestion(q, "TSingleChoiceQuestionItem");
            source->SetName("S" + std::to_string(q));
            for (int i = 1; i <= 2; ++i) {
                AddAnswer(*source, q * 10 + i, i == 1 ? "Yes" : "No");
            }
            sources.push_back(std::move(source));
        }
        gender = NewTestQuestion(40, "TSingleChoiceQuestionItem");
        AddAnswer(*gender, 401, "M");
        AddAnswer(*gender, 402, "F");
        // Status 1 (M): yes to S1, no to S2; status 2 (F): yes to S1 and S3; status 3 (M): nothing.
        AddTestStatus(survey, 1, 1, {{1, 11}, {2, 22}, {40, 401}});
        AddTestStatus(survey, 1, 2, {{1, 11}, {3, 31}, {40, 402}});
        AddTestStatus(survey, 1, 3, {{40, 401}});
    }

    void AddAnswer(TQuestionItem& question, int32_t id, const std::string& name) {
        answers.Add(IntToStr(id), &AddTestAnswer(question, "TOptionButtonItem", id, name));
    }

    // The analysis variable over the three sources, its Yes and No each grouping the sources' own.
    std::unique_ptr<TDrawingItem> Variable() {
        std::vector<TDrawingItem*> linked;
        for (const auto& source : sources) {
            linked.push_back(source.get());
        }
        auto variable = NewTestVariable(10, "V", linked);
        for (int first = 1; first <= 2; ++first) {
            AddTestAnalysisAnswer(*variable, 100 + first, first == 1 ? "Yes" : "No",
                                  {IntToStr(10 + first), IntToStr(20 + first), IntToStr(30 + first)});
        }
        return variable;
    }

    std::unique_ptr<TDrawingItem> Gender() {
        auto variable = NewTestVariable(41, "G", {gender.get()});
        AddTestAnalysisAnswer(*variable, 501, "M", {"401"});
        AddTestAnalysisAnswer(*variable, 502, "F", {"402"});
        return variable;
    }

    // The value table, rows by Y leaf, after a computation.
    TTCDResultTable Compute(TDynCrossTab& crossTab) {
        crossTab.SetSurvey(&survey);
        crossTab.GetTableProperty()->ShowTotals = true;
        crossTab.SelectRespondents(TCrossTabSelection{});
        std::string log;
        TObjectCollection questions(0);
        crossTab.Compute(log, -1, &questions, &answers, false);
        EXPECT_EQ(crossTab.State, 3);
        return crossTab.Results().ValueTable;
    }

    TThreadLanguageSwitch english{"en"};
    TSurvey survey;
    std::vector<std::unique_ptr<TQuestionItem>> sources;
    std::unique_ptr<TQuestionItem> gender;
    TObjectCollection answers{0};
};

TEST_F(CrossTabTransposed, AFrequencyTableCountsEachSourceQuestion) {
    TDynCrossTab crossTab;
    auto element = std::make_unique<TDynCrossElement>(Variable(), false);
    element->Transposed = true;
    crossTab.XAxis().AddChild(std::move(element));
    const TTCDResultTable values = Compute(crossTab);
    // Yes: S1 twice and S3 once; No: S2 once; no answer: S3 and S2 of status 1 and 2, all three of
    // status 3; the total: each respondent once per source question.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], (std::vector<double>{3, 1, 5, 9}));
}

TEST_F(CrossTabTransposed, CrossedWithAPlainQuestionEachCellCountsTheSourceQuestionsOfItsRespondents) {
    TDynCrossTab crossTab;
    auto element = std::make_unique<TDynCrossElement>(Variable(), false);
    element->Transposed = true;
    crossTab.XAxis().AddChild(std::move(element));
    crossTab.YAxis().AddChild(std::make_unique<TDynCrossElement>(Gender(), false));
    const TTCDResultTable values = Compute(crossTab);
    // Columns Yes, No, no answer, total; rows M, F, no answer, total.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], (std::vector<double>{1, 1, 4, 6}));
    EXPECT_EQ(values[1], (std::vector<double>{2, 0, 1, 3}));
    EXPECT_EQ(values[2], (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(values[3], (std::vector<double>{3, 1, 5, 9}));
}

} // namespace
} // namespace oxbrow
