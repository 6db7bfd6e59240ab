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
#include "respondents/AnswerArrays.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "styling/AnalysisAttributes.h"
#include "tests/support/FakeCrossTabModel.h"

namespace oxbrow {
namespace {

// Every element selects every status.
class TAllStatusesSurvey : public TFakeCrossTabSurvey {
public:
    std::unique_ptr<TCampaignRSArray> SelectElementRespondents(const TDynCrossTab&, const TDynCrossElement&,
                                                               const TCrossTabSelection&, int32_t,
                                                               const TDrawingItem*) override {
        auto set = std::make_unique<TCampaignRSArray>(10, false, false);
        for (const auto& status : Statuses) {
            set->Add(status->CampaignID, status->GetID(), false, status.get());
        }
        return set;
    }
    std::vector<std::unique_ptr<TRespondentStatus>> Statuses;
};

// A variable whose answers are analysis answers grouping source answers.
class TGroupingVariable : public TFakeAnalysisQuestion {
public:
    using TFakeAnalysisQuestion::TFakeAnalysisQuestion;
    std::unique_ptr<TObjectCollection> GetAnswers() const override {
        auto answers = std::make_unique<TObjectCollection>(0);
        for (int i = 0; i < ChildCount(); ++i) {
            answers->Add(IntToStr(static_cast<TAnswerItem*>(GetChild(i))->GetAnswerId()), GetChild(i));
        }
        return answers;
    }
};

class CrossTabTransposed : public ::testing::Test {
protected:
    void SetUp() override {
        // Three source questions with a yes (x1) and a no (x2) answer; the plain question 40 with
        // M (401) and F (402).
        for (int32_t q = 1; q <= 3; ++q) {
            auto source = std::make_unique<TFakeSourceQuestion>(q, "S" + std::to_string(q));
            for (int i = 1; i <= 2; ++i) {
                auto* answer = new TFakeAnswerItem(q * 10 + i, i == 1 ? "Yes" : "No");
                source->AddChild(answer);
                answers.Add(IntToStr(q * 10 + i), answer);
            }
            sources.push_back(std::move(source));
        }
        // Status 1 (M): yes to S1, no to S2; status 2 (F): yes to S1 and S3; status 3 (M): nothing.
        AddStatus(1, {{1, 11}, {2, 22}, {40, 401}});
        AddStatus(2, {{1, 11}, {3, 31}, {40, 402}});
        AddStatus(3, {{40, 401}});
    }

    void AddStatus(int32_t id, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
        auto status = std::make_unique<TRespondentStatus>(id);
        status->CampaignID = 1;
        for (const auto& [question, answer] : pairs) {
            status->Answers().Add(question, answer);
        }
        survey.Statuses.push_back(std::move(status));
    }

    std::unique_ptr<TDrawingItem> Variable() {
        auto variable = std::make_unique<TGroupingVariable>(10, "V");
        for (const auto& source : sources) {
            variable->Sources.push_back(source.get());
        }
        for (int first = 1; first <= 2; ++first) {
            auto answer = std::make_unique<TAnalysisAnswerItem>();
            answer->SetName(first == 1 ? "Yes" : "No");
            answer->SetAnswerId(100 + first);
            auto group = std::make_unique<TAnalysisAnswerGroupAttribute>();
            group->OA = {IntToStr(10 + first), IntToStr(20 + first), IntToStr(30 + first)};
            answer->Attributes().AddAttribute(std::move(group));
            variable->AddChild(answer.release());
        }
        return variable;
    }

    std::unique_ptr<TDrawingItem> Gender() {
        auto gender = std::make_unique<TFakeAnalysisQuestion>(40, "G");
        gender->AddAnswer(401, "M");
        gender->AddAnswer(402, "F");
        return gender;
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
    TFakeCrossTabPartsScope parts;
    TAllStatusesSurvey survey;
    std::vector<std::unique_ptr<TFakeSourceQuestion>> sources;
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
