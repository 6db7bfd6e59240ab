/*
 * Runs the name refresh, the update, the rebuild and the collecting of questions on small nodes
 * over a real survey object. A test builds its nodes, changes the survey, takes the question and
 * answer collections anew and then updates, because the collections are snapshots that do not
 * follow later changes. The nodes keep pointers to their source questions, so a question taken out
 * of the survey is held alive until the test ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartParts.h"
#include "reporting/IndividualAnswersFile.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "styling/IdListAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// A survey whose NG holds two single-choice questions: Colour (10: Red 11, Blue 12) and Size
// (20: Small 21, Large 22).
class AnalysisTreeUpdateTest : public ::testing::Test {
protected:
    // Colour is added before Size, so it has the lower position in the collections. The ordering
    // test relies on this.
    AnalysisTreeUpdateTest() {
        survey.MQ = 100;
        survey.MA = 500;
        colour = &AddQuestion("TSingleChoiceQuestionItem", 10, "Colour");
        AddTestAnswer(*colour, "TOptionButtonItem", 11, "Red");
        AddTestAnswer(*colour, "TOptionButtonItem", 12, "Blue");
        size = &AddQuestion("TSingleChoiceQuestionItem", 20, "Size");
        AddTestAnswer(*size, "TOptionButtonItem", 21, "Small");
        AddTestAnswer(*size, "TOptionButtonItem", 22, "Large");
    }

    // The reference is taken before the pointer is released into the survey, which owns the
    // question from then on. It is valid as long as the question stays there or is held elsewhere.
    TQuestionItem& AddQuestion(std::string_view className, int32_t id, std::string_view name) {
        std::unique_ptr<TQuestionItem> question = NewTestQuestion(id, className);
        question->SetName(name);
        TQuestionItem& held = *question;
        survey.QuestionsNG().Add(IntToStr(id), question.release());
        return held;
    }

    // A node of the class over one analysis question on the source, not crossed.
    template <class Node> std::unique_ptr<Node> NodeOver(TQuestionItem& source) {
        // The ids are assigned before the question moves into its element. Crossed is switched off
        // because a crossed table neither takes its title from its question nor, as a frequency
        // table, gets its data view in the update.
        auto node = std::make_unique<Node>();
        std::unique_ptr<TAnalysisQuestionItem> question = TAnalysisQuestionItem::CreateFromQuestion(source);
        survey.AssignNewItemIDs(*question);
        node->CrossTab().Crossed = false;
        node->CrossTab().SetSurvey(&survey);
        node->CrossTab().XAxis().AddChild(std::make_unique<TDynCrossElement>(std::move(question)));
        return node;
    }

    // Casts by reference, so a node of the wrong shape ends the test with an exception instead of
    // a null access.
    static TAnalysisQuestionItem& QuestionOf(const TAnalysisTreeCrossTab& node) {
        return dynamic_cast<TAnalysisQuestionItem&>(*node.CrossTab().FirstElement()->QuestionItem());
    }

    // name:first source answer id of each analysis answer.
    static std::string AnswerList(const TDrawingItem& question) {
        // Each entry ends with a space, as in "Red:11 Blue:12 ", and the expected texts have to
        // end the same way. An answer without a source id shows nothing after the colon.
        std::string text;
        for (int i = 0; i < question.ChildCount(); ++i) {
            if (const auto* answer = dynamic_cast<const TAnalysisAnswerItem*>(question.GetChild(i))) {
                const TStringList ids = answer->GetSourceAnswerIds();
                text += answer->GetName() + ":" + (ids.empty() ? "" : ids.front()) + " ";
            }
        }
        return text;
    }

    // The survey's questions and answers, as the tree is updated with them.
    void TakeTables() {
        // The answers are derived from the questions just taken, so the two collections fit
        // together. Call this after every change to the survey and before the update that is to
        // see it.
        questions = survey.GetQuestionItems(TSurvey::AllQuestionSources(false));
        answers = TSurvey::GetAnswerItemsOfQuestions(*questions);
    }

    bool Update(TAnalysisTree& node, bool order = false) {
        // The position is reset so that a value left by an earlier update cannot pass for a result
        // of this one.
        position = -1;
        return node.UpdateFromSurvey(survey, *questions, false, {}, position, order, *answers);
    }

    TSurvey survey;
    TQuestionItem* colour = nullptr;
    TQuestionItem* size = nullptr;
    std::unique_ptr<TQuestionCollec> questions;
    std::unique_ptr<TObjectCollection> answers;
    int position = -1;
};

// Covers a renamed, a deleted and an added source answer in one update. The source answers are
// then 11 and 13: the first is matched and takes the new name, 12 is not found and its answer is
// removed, and 13 is left over and becomes a new answer.
TEST_F(AnalysisTreeUpdateTest, AnswersFollowTheirSourceAnswers) {
    auto node = NodeOver<TAnalysisTreeAnalysisVariables>(*colour);
    TAnalysisQuestionItem& question = QuestionOf(*node);
    ASSERT_EQ(AnswerList(question), "Red:11 Blue:12 ");
    // The id is kept as text so that the check after the update can show that the same answer was
    // kept and not made again.
    const std::string redId = dynamic_cast<TAnswerItem&>(*question.GetChild(0)).GetAnswerIdText();

    // Red renamed, Blue deleted, Green added in the survey.
    colour->GetChild(0)->SetName("Crimson");
    colour->RemoveChild(colour->GetChild(1));
    AddTestAnswer(*colour, "TOptionButtonItem", 13, "Green");
    TakeTables();
    EXPECT_FALSE(Update(*node));
    EXPECT_EQ(AnswerList(question), "Crimson:11 Green:13 ");
    // The new answer has an id of its own; both answers and the question are known to the caller.
    const auto& green = dynamic_cast<TAnswerItem&>(*question.GetChild(1));
    // Red and Blue took an id each when the node was built, so the new answer gets the third one,
    // 503.
    EXPECT_EQ(green.GetAnswerId(), 503);
    EXPECT_EQ(answers->FindByKey(redId), question.GetChild(0));
    EXPECT_EQ(answers->FindByKey("503"), &green);
    EXPECT_EQ(questions->FindByKey(question.GetQuestionIdText()), &question);

    // An answer with a name of its own keeps it; a second update changes nothing more.
    auto& crimson = dynamic_cast<TAnalysisAnswerItem&>(*question.GetChild(0));
    crimson.SetName("Mine");
    // The flag is what protects the name: without it the update would set "Crimson" again from
    // answer 11.
    crimson.NumericClass = true;
    TakeTables();
    EXPECT_FALSE(Update(*node));
    EXPECT_EQ(AnswerList(question), "Mine:11 Green:13 ");
}

TEST_F(AnalysisTreeUpdateTest, RefreshTextsTakesNamesFromTheSurvey) {
    auto node = NodeOver<TAnalysisTreeFrequencyTable>(*colour);
    TAnalysisQuestionItem& question = QuestionOf(*node);
    colour->SetName("Hue");
    // Answer 11 stands, through a recoded answer, for answer 12.
    TRecodedAnswerItem recoded;
    // The recoded answer lives on the stack and the table just refers to it, so it has to outlive
    // the refreshes below.
    recoded.SourceAnswerId = 12;
    TObjectCollection table(0);
    table.Add("11", &recoded);
    table.Add("12", colour->GetChild(1));
    // An empty collection is enough here, because the table has no question group to look up.
    TObjectCollection noQuestions(0);
    node->RefreshTexts(noQuestions, table);
    // Both answers end up as "Blue": 11 goes through the recoded answer to 12, and 12 is found
    // directly.
    EXPECT_EQ(AnswerList(question), "Blue:11 Blue:12 ");
    EXPECT_EQ(node->CrossTab().FirstElement()->GetName(), "Hue");
    auto& chart = dynamic_cast<TChartZorvexAncestor&>(*node->CrossTab().ChartModel());
    EXPECT_EQ(chart.Title->Lines, std::vector<std::string>{"Hue"});

    // A title set by hand stays; so does it on a crossed table.
    chart.CustomTitle = true;
    colour->SetName("Tint");
    node->RefreshTexts(noQuestions, table);
    EXPECT_EQ(chart.Title->Lines, std::vector<std::string>{"Hue"});
    chart.CustomTitle = false;
    // CustomTitle is off again at this point, so it is the crossed state alone that keeps the
    // title.
    node->CrossTab().Crossed = true;
    node->RefreshTexts(noQuestions, table);
    EXPECT_EQ(chart.Title->Lines, std::vector<std::string>{"Hue"});
}

// Size is put in front of Colour on purpose, so the ordered update has something to turn round.
// Afterwards the same tree is updated without ordering, after a question has left the survey.
TEST_F(AnalysisTreeUpdateTest, GroupDropsObsoleteNodesAndOrdersFrequencyTables) {
    auto group = TAnalysisTreeGroup::CreateNamed(1, "Questions#9#27", agkFrequencyTables);
    group->AddChild(NodeOver<TAnalysisTreeFrequencyTable>(*size));
    group->AddChild(NodeOver<TAnalysisTreeFrequencyTable>(*colour));
    auto views = TAnalysisTreeGroup::CreateNamed(2, "VDD#9#27", agkDataViews);
    auto dataView = std::make_unique<TAnalysisTreeDataView>();
    auto& view = dynamic_cast<TDataView&>(*dataView->DataView());
    view.AddDefinition(std::make_unique<TFieldView>(fvtQuestion, 0, 10, 0));
    view.AddDefinition(std::make_unique<TFieldView>(fvtQuestion, 0, 20, 0));
    views->AddChild(std::move(dataView));
    int ticks = 0;

    // With the order flag, the tables follow their questions' order and take them out.
    TakeTables();
    // The lambda counts one call per child of the group. The cross tabs do not call it themselves,
    // so two tables give two ticks.
    EXPECT_FALSE(group->UpdateFromSurvey(survey, *questions, false, [&ticks] { ++ticks; }, position, true,
                                         *answers));
    EXPECT_EQ(ticks, 2);
    ASSERT_EQ(group->ChildCount(), 2);
    EXPECT_EQ(group->NodeAt(0)->GetName(), "Colour");
    EXPECT_EQ(group->NodeAt(1)->GetName(), "Size");
    // Ordering blanks the entry and keeps the key: the index is found, but there is no object
    // under it.
    ASSERT_GE(questions->IndexOf("10"), 0);
    EXPECT_EQ(questions->FindByKey("10"), nullptr);

    // Colour leaves the survey: its table goes, and nothing of it stays in the collections.
    std::unique_ptr<TModelObject> gone(survey.QuestionsNG().Extract("10"));
    // New collections are needed, both because Colour is gone and because the ordered update
    // blanked entries in the old ones.
    TakeTables();
    // Read before the update, which frees the node and its question.
    const std::string goneKey = QuestionOf(dynamic_cast<TAnalysisTreeCrossTab&>(*group->NodeAt(0))).GetQuestionIdText();
    EXPECT_FALSE(group->UpdateFromSurvey(survey, *questions, false, {}, position, false, *answers));
    ASSERT_EQ(group->ChildCount(), 1);
    EXPECT_EQ(group->NodeAt(0)->GetName(), "Size");
    // The update enters the question even for an obsolete node, so this shows that the group takes
    // it out again before freeing the node.
    EXPECT_FALSE(questions->ContainsKey(goneKey));
    // A data view loses the columns of the question.
    EXPECT_FALSE(views->UpdateFromSurvey(survey, *questions, false, {}, position, false, *answers));
    ASSERT_EQ(view.Definitions.Count(), 1);
    EXPECT_EQ(dynamic_cast<TFieldView&>(*view.Definitions.ObjectAt(0)).QuestionID, 20);
    EXPECT_EQ(view.Displayed.Count(), 1);
    // So does the data view of a linked export, which names its node.
    TIndividualAnswersFile file(7, false);
    file.Name = "Export";
    // The only column belongs to the removed question, so no definition is left. The node is still
    // kept, as the false result shows.
    file.DataView().AddDefinition(std::make_unique<TFieldView>(fvtQuestion, 0, 10, 0));
    TAnalysisTreeIndividualAnswerFile exportNode;
    exportNode.SetFile(&file);
    EXPECT_EQ(exportNode.GetName(), "Export");
    EXPECT_FALSE(exportNode.UpdateFromSurvey(survey, *questions, false, {}, position, false, *answers));
    EXPECT_EQ(file.DataView().Definitions.Count(), 0);
}

// Builds a group table from nothing but the group's id, then updates it after one of its two
// members has gone. The rows "Low" and "High" pair the answers 11, 21 and 12, 22.
TEST_F(AnalysisTreeUpdateTest, QuestionGroupTableRebuiltOverRemainingMembers) {
    TQuestionItem& grid = AddQuestion("TGroupQuestionItem", 30, "Grid");
    auto ids = std::make_unique<TQuestionIDListAttribute>();
    ids->L = {"10", "20"};
    PutTestAttribute(grid, std::move(ids));
    for (const auto& [name, first, second] : {std::tuple{"Low", "11", "21"}, std::tuple{"High", "12", "22"}}) {
        TDrawingItem& row = AddTestItem(grid, "TGroupAnswerItem", 0, name);
        auto rows = std::make_unique<TAnswerIDListAttribute>();
        rows->L = {first, second};
        PutTestAttribute(row, std::move(rows));
    }
    TAnalysisTreeFrequencyTable node;
    node.CrossTab().GroupingObjectId = 30;
    node.CrossTab().ListOpenAnswers = true;
    // Called directly on an empty cross tab. It replaces the cross tab object, so the reference to
    // it is taken only after this call.
    node.RebuildFromSource(survey);
    TDynCrossTab& table = node.CrossTab();
    EXPECT_TRUE(table.Crossed);
    EXPECT_TRUE(table.ListOpenAnswers);
    EXPECT_EQ(table.GetName(), "Grid");
    ASSERT_EQ(table.XAxis().ChildCount(), 2);
    // The grid is not a rank question, so the rebuild has put a transposed question on the Y axis,
    // with the members on the X axis.
    TDynCrossElement* transposed = table.YAxis().FindTransposedElement();
    ASSERT_NE(transposed, nullptr);

    // The transposed answers take the names of the rows.
    TakeTables();
    node.RefreshTexts(*questions, *answers);
    auto& merged = dynamic_cast<TAnalysisQuestionItem&>(*transposed->QuestionItem());
    const std::unique_ptr<TObjectCollection> shown = merged.GetAnswersInStates(false, false, false, true);
    std::vector<std::string> names;
    for (int i = 0; i < shown->Count(); ++i) {
        names.push_back(dynamic_cast<TDrawingItem&>(*shown->ObjectAt(i)).GetName());
    }
    // The first source ids lead to the rows: 11 is listed by "Low" and 12 by "High".
    EXPECT_EQ(names, (std::vector<std::string>{"Low", "High"}));

    // Size leaves the survey: the table stays, over Colour alone, with its default data view.
    std::unique_ptr<TModelObject> gone(survey.QuestionsNG().Extract("20"));
    TakeTables();
    // The grid still lists 20, but that source is missing, so the node is at first obsolete. As
    // the grid exists, the table is rebuilt without 20 and the result is false.
    EXPECT_FALSE(Update(node));
    ASSERT_EQ(node.CrossTab().XAxis().ChildCount(), 1);
    // Goes through the node again, because the rebuild has freed the cross tab and the questions
    // that the earlier references named.
    EXPECT_EQ(QuestionOf(node).Sources.KeyAt(0), "10");
    EXPECT_TRUE(node.CrossTab().ListOpenAnswers);
    EXPECT_GT(dynamic_cast<TDataView&>(*node.DataView()).Displayed.Count(), 0);
}

// An interactive table is used because its update enters the question but not the answers. The
// loop at the end therefore checks the part that CollectQuestions adds itself.
TEST_F(AnalysisTreeUpdateTest, CollectQuestionsAddsTheNodesQuestions) {
    auto node = NodeOver<TAnalysisTreeInteractiveTable>(*colour);
    TakeTables();
    node->CollectQuestions(survey, *questions, *answers);
    TAnalysisQuestionItem& question = QuestionOf(*node);
    EXPECT_EQ(questions->FindByKey(question.GetQuestionIdText()), &question);
    for (int i = 0; i < question.ChildCount(); ++i) {
        const auto& answer = dynamic_cast<TAnswerItem&>(*question.GetChild(i));
        EXPECT_EQ(answers->FindByKey(answer.GetAnswerIdText()), &answer);
    }
}

} // namespace
} // namespace oxbrow
