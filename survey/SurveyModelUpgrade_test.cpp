#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DisplayProperties.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/SavedCrossTab.h"
#include "items/AnalysisQuestions.h"
#include "items/QuestionItem.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartParts.h"
#include "reporting/Reports.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "styling/IdListAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLogic.h"
#include "survey/SurveyModelUpgrade.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// The tree as text: a group as its stored name and its children in brackets, a leaf as a
// letter of its class, its id and its name.
std::string Outline(const TAnalysisTree& node) {
    if (const auto* group = dynamic_cast<const TAnalysisTreeGroup*>(&node)) {
        std::string text = group->Name + "[";
        for (int i = 0; i < group->ChildCount(); ++i) {
            text += (i > 0 ? " " : "") + Outline(*group->NodeAt(i));
        }
        return text + "]";
    }
    const std::string className = node.ClassName();
    const char* letter = className == "TAnalysisTreeFrequencyTable"     ? "F"
                         : className == "TAnalysisTreeAnalysisVariables" ? "A"
                         : className == "TAnalysisTreeInteractiveTable"  ? "I"
                         : className == "TAnalysisTreeDataView"          ? "D"
                                                                         : "?";
    return letter + IntToStr(node.ID) + ":" + node.GetName();
}

std::string Keys(const TObjectCollection& list) {
    std::string text;
    for (int i = 0; i < list.Count(); ++i) {
        text += (i > 0 ? " " : "") + list.KeyAt(i);
    }
    return text;
}

// A survey as version 400 wrote it: questions on pages (Colour 10, Taste 20, the group Grid 30
// listing Taste and a question 99 that is on no page, the rank question Order 35 over Colour and
// Taste), a URL parameter (Source 40), a computed
// variable (Score 50) and an indicator (Index 60), and no analysis tree beyond the standard groups
// (ids 1 to 6: root, data views 2, exports 3, questions 4, variables 5, interactive tables 6).
class SurveyModelUpgradeTest : public ::testing::Test {
protected:
    SurveyModelUpgradeTest() {
        survey.Version = 400;
        survey.MQ = 1000;
        survey.MA = 5000;
        TQuestionItem& colour = AddToNewPage(10, "TSingleChoiceQuestionItem", "Colour");
        AddTestAnswer(colour, "TOptionButtonItem", 11, "Red");
        AddTestAnswer(colour, "TOptionButtonItem", 12, "Blue");
        TQuestionItem& taste = AddToNewPage(20, "TSingleChoiceQuestionItem", "Taste");
        AddTestAnswer(taste, "TOptionButtonItem", 21, "Sweet");
        AddTestAnswer(taste, "TOptionButtonItem", 22, "Sour");
        TQuestionItem& grid = AddToNewPage(30, "TGroupQuestionItem", "Grid");
        auto members = std::make_unique<TQuestionIDListAttribute>();
        members->L = {"20", "99"};
        PutTestAttribute(grid, std::move(members));
        TQuestionItem& order = AddToNewPage(35, "TRankQuestionItem", "Order");
        auto ranked = std::make_unique<TQuestionIDListAttribute>();
        ranked->L = {"10", "20"};
        PutTestAttribute(order, std::move(ranked));
        AddTo(survey.QuestionsUP(), 40, "TURLParamQuestionItem", "Source");
        AddTo(survey.QuestionsCV(), 50, "TComputedVariableQuestionItem", "Score");
        TQuestionItem& index = AddTo(survey.QuestionsNG(), 60, "TSingleChoiceQuestionItem", "Index");
        AddTestAnswer(index, "TOptionButtonItem", 61, "Low");
        survey.CreateStandardFieldItems();
    }

    TQuestionItem& AddToNewPage(int32_t id, std::string_view className, std::string_view name) {
        auto page = std::make_unique<TSurveyLogicPage>();
        page->ID = id + 1;
        TQuestionItem& question = AddPageQuestion(TopOf(*page->PageItem()), id, className);
        question.SetName(name);
        const std::string key = IntToStr(page->ID);
        survey.LogicTree().ThenList().Add(key, page.release());
        return question;
    }

    static TQuestionItem& AddTo(TQuestionCollec& items, int32_t id, std::string_view className, std::string_view name) {
        std::unique_ptr<TQuestionItem> question = NewTestQuestion(id, className);
        question->SetName(name);
        TQuestionItem& held = *question;
        items.Add(IntToStr(id), question.release());
        return held;
    }

    // The first analysis filter of the old layout: Colour's chart as 3D horizontal bars, a data view
    // People, and a saved cross tab 7 of Colour by campaign whose chart is bars with P off.
    TAnalysisFilter& AddOldFilter() {
        auto filter = std::make_unique<TAnalysisFilter>();
        filter->Id = 1;
        auto colourResult = std::make_unique<TQuestionComputedResult>();
        colourResult->Graph.G = 3;
        colourResult->Graph.V = true;
        filter->ComputedResults().Add("10", colourResult.release());
        auto view = std::make_unique<TDataView>();
        view->Name = "People";
        view->AddDefinition(std::make_unique<TFieldView>(fvtQuestion, 0, 10, 0));
        filter->DataViews().Add("1", view.release());
        auto saved = std::make_unique<TCrossTab>();
        saved->Id = 7;
        saved->Name = "Colour by campaign";
        saved->Graph.G = 2;
        saved->Graph.P = false;
        saved->First.Kind = 1;
        saved->First.QuestionId = 10;
        saved->Second.Kind = 2;
        filter->CrossTabs().Add("7", saved.release());
        TAnalysisFilter& held = *filter;
        survey.AnalysisFilters().Add("1", filter.release());
        return held;
    }

    // A report whose question-and-variable rubric lists the ids given.
    TQuestionVariablesRubric& AddReport(int32_t id, const TStringList& questions, const TStringList& parameters,
                                        const TStringList& indicators, const TStringList& variables,
                                        const TStringList& crossTabs) {
        auto report = std::make_unique<THTMLReport>();
        report->ID = id;
        auto& rubric = dynamic_cast<TQuestionVariablesRubric&>(*report->FindRubric("TQuestionVariablesRubric"));
        const auto fill = [](TObjectCollection& list, const TStringList& keys) {
            for (const std::string& key : keys) {
                list.Add(key, nullptr);
            }
        };
        fill(rubric.QuestionIds(), questions);
        fill(rubric.URLParamIds(), parameters);
        fill(rubric.IndicatorIds(), indicators);
        fill(rubric.ComputedVariableIds(), variables);
        fill(rubric.CrossTabIds(), crossTabs);
        survey.Reports().Add(IntToStr(id), report.release());
        return rubric;
    }

    TAnalysisTreeCrossTab& Table(int32_t id) {
        auto* node = dynamic_cast<TAnalysisTreeCrossTab*>(survey.AnalysisTree().FindNodeById(id));
        EXPECT_NE(node, nullptr) << id;
        return *node;
    }

    // The id of the first source of each element's question of the axis, in leaf order; "T" for a
    // transposed element.
    static std::string Sources(const TDynCrossTree& axis) {
        std::string text;
        for (const TDynCrossTree* leaf : axis.Leaves()) {
            const auto* element = dynamic_cast<const TDynCrossElement*>(leaf);
            if (element == nullptr) {
                continue;
            }
            const auto* question = dynamic_cast<const TAnalysisQuestionItem*>(element->QuestionItem());
            std::string id = "-";
            if (element->Transposed) {
                id = "T";
            } else if (question != nullptr && !question->LinkedSources().empty()) {
                id = dynamic_cast<const TQuestionItem&>(*question->LinkedSources().front()).GetQuestionIdText();
            }
            text += (text.empty() ? "" : " ") + id + (element->NumericMode ? "#" : "");
        }
        return text;
    }

    static int ChartType(const TDynCrossTab& table) {
        const auto* model = dynamic_cast<const TChartZorvexAncestor*>(table.ChartModel());
        return model != nullptr ? model->GetChartType() : -1;
    }

    TSurvey survey;
};

TEST_F(SurveyModelUpgradeTest, BuildsTheDefaultTreeFromTheQuestionsAndTheOldFirstFilter) {
    AddOldFilter();
    TQuestionVariablesRubric& everything = AddReport(1, {"10", "20", "30", "35"}, {"40"}, {"60"}, {}, {"7"});
    TQuestionVariablesRubric& some = AddReport(2, {"10"}, {}, {}, {"50"}, {});
    const int32_t defaultChart = ChartType(TDynCrossTab());
    int ticks = 0;

    UpgradeSurveyModel(survey, 423, [&ticks] { ++ticks; });

    EXPECT_EQ(Outline(survey.AnalysisTree()),
              "Root[VDD#9#27[D16:People] FI#9#27[] Questions#9#27[F7:Colour F8:Taste F9:Grid F10:Order F11:Source] "
              "VP#9#27[VarCalc#9#27[A13:Score] INS#9#27[A15:Index]] ITables#9#27[I17:Colour by campaign]]");
    EXPECT_EQ(ticks, 9); // five questions, a variable, an indicator, a data view, a saved cross tab
    for (const int32_t id : {12, 14}) {
        const auto* group = dynamic_cast<const TAnalysisTreeGroup*>(survey.AnalysisTree().FindNodeById(id));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Kind, agkDashboardGroup);
    }

    // Frequency tables: one element over their question, not crossed; a URL parameter lists its
    // open answers; Colour takes the chart its old result kept (3D horizontal bars).
    struct TTableCase {
        int32_t Id;
        std::string X;
        bool Crossed;
        bool ListOpen;
    };
    const TTableCase cases[] = {
        {7, "10", false, false}, {8, "20", false, false}, {11, "40", false, true},
        {13, "50", false, true}, {15, "60", false, true},
    };
    for (const TTableCase& c : cases) {
        const TDynCrossTab& table = Table(c.Id).CrossTab();
        EXPECT_EQ(Sources(table.XAxis()), c.X) << c.Id;
        EXPECT_EQ(table.Crossed, c.Crossed) << c.Id;
        EXPECT_EQ(table.ListOpenAnswers, c.ListOpen) << c.Id;
        EXPECT_EQ(table.State, 0) << c.Id; // computation released
    }
    EXPECT_EQ(ChartType(Table(7).CrossTab()), 8);
    // Its series was filled from the computed table: one row, a value for Red, Blue and no answer.
    const auto& colourChart = dynamic_cast<const TChartZorvexAncestor&>(*Table(7).CrossTab().ChartModel());
    ASSERT_EQ(colourChart.Series.size(), 1u);
    EXPECT_EQ(colourChart.Series[0]->Name, "Colour");
    EXPECT_EQ(colourChart.Series[0]->Values.size(), 3u);
    EXPECT_EQ(ChartType(Table(8).CrossTab()), defaultChart);

    // The group: its members on a page only, crossed with their transposed question, named and
    // linked after the group.
    const TDynCrossTab& grid = Table(9).CrossTab();
    EXPECT_EQ(grid.GroupingObjectId, 30);
    EXPECT_TRUE(grid.Crossed);
    EXPECT_EQ(grid.Name, "Grid");
    EXPECT_EQ(Sources(grid.XAxis()), "20");
    EXPECT_EQ(Sources(grid.YAxis()), "T");
    // A rank group: numeric elements shown by rank (display type 4), not transposed.
    const TDynCrossTab& ranks = Table(10).CrossTab();
    EXPECT_EQ(ranks.GroupingObjectId, 35);
    EXPECT_EQ(Sources(ranks.XAxis()), "10# 20#");
    EXPECT_FALSE(ranks.HasTransposedElement());
    EXPECT_EQ(ranks.FirstElement()->DisplayType, 4);

    // The saved cross tab: Colour by the campaign item, bars drawn full since P is off.
    const TDynCrossTab& crossed = Table(17).CrossTab();
    const std::string campaignItem =
        dynamic_cast<TQuestionItem&>(*survey.GetDiffDataQuestion(11)).GetQuestionIdText();
    EXPECT_TRUE(crossed.Crossed);
    EXPECT_EQ(Sources(crossed.XAxis()), "10");
    EXPECT_EQ(Sources(crossed.YAxis()), campaignItem);
    EXPECT_EQ(ChartType(crossed), 3);

    // The data view is a copy, displayed for the survey.
    const auto* viewNode = dynamic_cast<const TAnalysisTreeDataView*>(survey.AnalysisTree().FindNodeById(16));
    ASSERT_NE(viewNode, nullptr);
    const auto& view = dynamic_cast<const TDataView&>(*viewNode->DataView());
    EXPECT_NE(&view, survey.AnalysisFilters().ObjectAt(0));
    EXPECT_EQ(view.Definitions.Count(), 1);
    EXPECT_EQ(view.Displayed.Count(), 1);

    // Rubric selections: listed nodes, then each group whole when everything it holds was listed,
    // partly when some was.
    EXPECT_EQ(Keys(everything.AnalysisTreeNodes()), "7 8 11 4 15 14 17 6");
    EXPECT_EQ(Keys(everything.PartlySelectedGroups()), "5");
    EXPECT_EQ(everything.AnalysisTreeNodes().FindByKey("7"), survey.AnalysisTree().FindNodeById(7));
    EXPECT_EQ(everything.AnalysisTreeNodes().FindByKey("4"), nullptr);
    EXPECT_EQ(Keys(some.AnalysisTreeNodes()), "7 13 12");
    EXPECT_EQ(Keys(some.PartlySelectedGroups()), "4 5");
    EXPECT_EQ(survey.MAT, 17);
}

TEST(SurveyModelUpgradeGroupTest, RunsInTheThirdGroupBelow423AndLeavesReportsWithoutAnOldFilter) {
    for (const int32_t version : {400, 423}) {
        TSurvey fresh;
        fresh.Version = version;
        auto page = std::make_unique<TSurveyLogicPage>();
        page->ID = 1;
        AddPageQuestion(TopOf(*page->PageItem()), 10, "TSingleChoiceQuestionItem").SetName("Colour");
        fresh.LogicTree().ThenList().Add("1", page.release());
        auto report = std::make_unique<THTMLReport>();
        auto& held = dynamic_cast<TQuestionVariablesRubric&>(*report->FindRubric("TQuestionVariablesRubric"));
        held.QuestionIds().Add("10", nullptr);
        fresh.Reports().Add("1", report.release());
        bool olderThan423 = false;
        fresh.UpgradeToCurrentModel("en", "", olderThan423, true, {}, {}, {}, nullptr, false, "");
        const std::string expected = version == 400 ? "Questions#9#27[F7:Colour]" : "Questions#9#27[]";
        EXPECT_NE(Outline(fresh.AnalysisTree()).find(expected), std::string::npos)
            << version << " " << Outline(fresh.AnalysisTree());
        EXPECT_EQ(held.AnalysisTreeNodes().Count() + held.PartlySelectedGroups().Count(), 0) << version;
    }
}

} // namespace
} // namespace oxbrow
