// Cross tabs of an open variable: its categories are the result answers the survey computed from
// the values the respondents gave.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "items/DerivedDataQuestions.h"
#include "items/ItemSupport.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Survey.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

// Rows: an address-book variable (the respondents' region) whose result answers the survey
// computes, East hidden; columns: question 10 (A 101, B 102). A hidden category lists nobody:
// its respondents go with those without a region to "No Answers".
TEST(CrossTabOpenAnswers, AnAddressBookVariableListsItsShownComputedResultAnswers) {
    TThreadLanguageSwitch english("en");
    std::unique_ptr<TQuestionItem> choice = NewTestQuestion(10, "TSingleChoiceQuestionItem");
    AddTestAnswer(*choice, "TOptionButtonItem", 101, "A");
    AddTestAnswer(*choice, "TOptionButtonItem", 102, "B");
    auto region = std::make_unique<TABQuestionItem>();
    region->SetQuestionId(20);
    FindAttr<TABFieldAttribute>(*region, "TABFieldAttribute")->AB = 7; // the fourth custom field

    TSurvey survey;
    const std::pair<const char*, int32_t> statuses[] = {{"North", 101}, {"South", 102}, {"North", 102},
                                                        {"East", 101},  {"", 101},      {"North", 101}};
    int32_t id = 0;
    for (const auto& [name, answer] : statuses) {
        TRespondentStatus& status = AddTestStatus(survey, 1, ++id);
        status.Respondent().SetCustomField(4, name);
        SetAnswer(status, 10, answer);
    }

    std::unique_ptr<TAnalysisQuestionItem> variable = TAnalysisQuestionItem::CreateFromQuestion(*region);
    variable->SetQuestionId(1020);
    survey.ComputeAnalysisItem(*variable, nullptr, nullptr);
    const std::unique_ptr<TObjectCollection> computed = variable->GetResultItems(true, false, true, false);
    ASSERT_EQ(computed->Count(), 3); // North, South, East
    dynamic_cast<TAnalysisAnswerResultItem&>(*computed->FindByKey("East")).State = aasHidden;

    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(std::move(variable), false));
    crossTab.YAxis().AddChild(std::make_unique<TDynCrossElement>(choice->Clone(), false));
    crossTab.SelectRespondents(TCrossTabSelection{});
    std::string log;
    crossTab.Compute(log, -1, nullptr, nullptr, false);
    ASSERT_EQ(crossTab.State, 3) << log;
    // One line per column answer (A, B, no answer), one value per region: North, South, none.
    EXPECT_EQ(crossTab.Results().ValueTable, (TTCDResultTable{{2, 0, 2}, {1, 1, 0}, {0, 0, 0}}));
}

// Open variables whose values come in the code page, marked and in ASCII meet as texts: the
// full names (always stored marked) reach the categories the survey computed from them, and a
// custom field stored in both forms gives one category.
TEST(CrossTabOpenAnswers, CodePageAndMarkedValuesAreOneCategory) {
    TThreadLanguageSwitch english("en");
    std::unique_ptr<TQuestionItem> choice = NewTestQuestion(10, "TSingleChoiceQuestionItem");
    AddTestAnswer(*choice, "TOptionButtonItem", 101, "A");
    AddTestAnswer(*choice, "TOptionButtonItem", 102, "B");
    auto fullName = std::make_unique<TABQuestionItem>();
    fullName->SetQuestionId(20);
    FindAttr<TABFieldAttribute>(*fullName, "TABFieldAttribute")->AB = 0;
    auto custom = std::make_unique<TABQuestionItem>();
    custom->SetQuestionId(21);
    FindAttr<TABFieldAttribute>(*custom, "TABFieldAttribute")->AB = 7; // the fourth custom field

    TSurvey survey;
    struct TRow {
        const char* Surname;
        const char* FirstName;
        const char* Custom;
        int32_t Answer;
    };
    const TRow rows[] = {{"Martin", "Andr\xE9", "Zo\xEB", 101},
                         {"\x07Martin", "\x07" "Andr\xC3\xA9", "\x07Zo\xC3\xAB", 101},
                         {"Smith", "Jo", "North", 102},
                         {"\x07\xE5\xB1\xB1\xE7\x94\xB0", "", "\x07North", 102}};
    int32_t id = 0;
    for (const TRow& row : rows) {
        TRespondentStatus& status = AddTestStatus(survey, 1, ++id);
        status.Respondent().Surname = row.Surname;
        status.Respondent().FirstName = row.FirstName;
        status.Respondent().SetCustomField(4, row.Custom);
        SetAnswer(status, 10, row.Answer);
    }

    std::unique_ptr<TAnalysisQuestionItem> customVariable = TAnalysisQuestionItem::CreateFromQuestion(*custom);
    customVariable->SetQuestionId(1021);
    survey.ComputeAnalysisItem(*customVariable, nullptr, nullptr);
    EXPECT_EQ(customVariable->GetResultItems(true, false, true, false)->Count(), 2); // Zoe, North

    std::unique_ptr<TAnalysisQuestionItem> variable = TAnalysisQuestionItem::CreateFromQuestion(*fullName);
    variable->SetQuestionId(1020);
    survey.ComputeAnalysisItem(*variable, nullptr, nullptr);
    ASSERT_EQ(variable->GetResultItems(true, false, true, false)->Count(), 3);
    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(std::move(variable), false));
    crossTab.YAxis().AddChild(std::make_unique<TDynCrossElement>(choice->Clone(), false));
    crossTab.SelectRespondents(TCrossTabSelection{});
    std::string log;
    crossTab.Compute(log, -1, nullptr, nullptr, false);
    ASSERT_EQ(crossTab.State, 3) << log;
    // Lines A, B, no answer; values Martin Andre, Smith Jo, the third name, nobody in "No Answers".
    EXPECT_EQ(crossTab.Results().ValueTable, (TTCDResultTable{{2, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}));
}

// Rows sorted by name: the names compare as texts, so a name stored as marked UTF-8 takes its
// place among names stored in the code page.
TEST(CrossTabOpenAnswers, AnswersSortedByNameCompareTheirTexts) {
    TThreadLanguageSwitch english("en");
    std::unique_ptr<TQuestionItem> all = NewTestQuestion(30, "TSingleChoiceQuestionItem");
    AddTestAnswer(*all, "TOptionButtonItem", 301, "All");
    std::unique_ptr<TQuestionItem> fruit = NewTestQuestion(10, "TSingleChoiceQuestionItem");
    AddTestAnswer(*fruit, "TOptionButtonItem", 101, "\x07" "Zebra");
    AddTestAnswer(*fruit, "TOptionButtonItem", 102, "Apple");
    AddTestAnswer(*fruit, "TOptionButtonItem", 103, "\x07" "Mango");

    TSurvey survey;
    int32_t id = 0;
    for (const int32_t answer : {101, 101, 101, 102, 103, 103}) {
        TRespondentStatus& status = AddTestStatus(survey, 1, ++id);
        SetAnswer(status, 30, 301);
        SetAnswer(status, 10, answer);
    }
    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(all->Clone(), false));
    auto rows = std::make_unique<TDynCrossElement>(fruit->Clone(), false);
    rows->SortKind = 2;
    rows->SortDirection = 1;
    crossTab.YAxis().AddChild(std::move(rows));
    crossTab.SelectRespondents(TCrossTabSelection{});
    std::string log;
    crossTab.Compute(log, -1, nullptr, nullptr, false);
    ASSERT_EQ(crossTab.State, 3) << log;
    // Apple, Mango, Zebra, then no answer.
    EXPECT_EQ(crossTab.Results().ValueTable, (TTCDResultTable{{1, 0}, {2, 0}, {3, 0}, {0, 0}}));
}

} // namespace
} // namespace oxbrow
