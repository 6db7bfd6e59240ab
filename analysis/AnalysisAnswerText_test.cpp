// The text of an analysis question, as the program maps it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/CodePage.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "items/AnalysisQuestions.h"
#include "items/DerivedDataQuestions.h"
#include "items/ItemSupport.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/FieldView.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Survey.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestSurveyStatuses.h"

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

// A variable over the respondents' full names (stored marked, whatever form their parts have): the
// column shows each respondent's name, and after the variable is computed again with a new
// respondent, the new name too (its mapping is made again over the new result answers).
TEST(AnalysisAnswerText, AFullNameVariableShowsEveryNameAfterEachComputation) {
    TThreadLanguageSwitch english("en");
    auto fullName = std::make_unique<TABQuestionItem>();
    fullName->SetQuestionId(20);
    FindAttr<TABFieldAttribute>(*fullName, "TABFieldAttribute")->AB = 0;
    TSurvey survey;
    const auto add = [&](int32_t id, const char* surname, const char* firstName) -> TRespondentStatus& {
        TRespondentStatus& status = AddTestStatus(survey, 1, id);
        status.Respondent().Surname = surname;
        status.Respondent().FirstName = firstName;
        return status;
    };
    TRespondentStatus& codePage = add(1, "Martin", "Andr\xE9");
    TRespondentStatus& marked = add(2, "\x07Martin", "\x07" "Andr\xC3\xA9");
    TRespondentStatus& ascii = add(3, "Smith", "Jo");
    auto& campaign = dynamic_cast<TCampaign&>(*survey.Campaigns().FindByKey("1"));
    campaign.SetSurvey(&survey);
    std::unique_ptr<TAnalysisQuestionItem> variable = TAnalysisQuestionItem::CreateFromQuestion(*fullName);
    variable->SetQuestionId(1020);
    survey.ComputeAnalysisItem(*variable, nullptr, nullptr);
    TObjectCollection questions(0);
    TObjectCollection answers(0);
    questions.Add("1020", variable.get());
    const auto cell = [&](TRespondentStatus& status) {
        TFieldView column(fvtQuestion, 0, 1020, 0);
        uint8_t valueType = 0;
        return WideToUtf8(
            column.GetValues(&campaign, &status, questions, answers, dmAnalysis, valueType, nullptr, false, false, true));
    };
    EXPECT_EQ(cell(codePage), "Martin Andr\u00e9");
    EXPECT_EQ(cell(marked), "Martin Andr\u00e9");
    EXPECT_EQ(cell(ascii), "Smith Jo");

    TRespondentStatus& added = add(4, "\x07\xE5\xB1\xB1\xE7\x94\xB0", "");
    variable->ResultsDirty = true;
    survey.ComputeAnalysisItem(*variable, nullptr, nullptr);
    EXPECT_EQ(cell(added), "\u5c71\u7530");
    EXPECT_EQ(cell(ascii), "Smith Jo");
    EXPECT_EQ(campaign.AnalysisMappings().Count(), 1);
}

} // namespace
} // namespace oxbrow
