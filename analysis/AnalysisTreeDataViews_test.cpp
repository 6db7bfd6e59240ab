/*
 * Checks which columns BuildDefaultDataView puts into the two lists of a node's data view. The
 * tests build analysis variables over source questions, hang them on the X axis of a node, rebuild
 * the view and compare each list as one string of type, question id and answer id. The fixture
 * supplies the survey's two fixed questions and the source answers, so a rebuilt list starts with
 * "4:800 4:900". One lone question, several questions, a grouped table and a node class that is
 * left alone are covered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/StatusValueViews.h"
#include "styling/AnalysisAttributes.h"
#include "styling/AttributeList.h"
#include "survey/Survey.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

class AnalysisTreeDataViewTest : public ::testing::Test {
protected:
    // The keys "11" and "0" are the ones the rebuild looks up for the campaign and the name; ids
    // 800 and 900 make the two easy to spot in the expected strings.
    AnalysisTreeDataViewTest() {
        survey.DiffDataItems().Add("11", NewTestQuestion(800, "TDiffDataQuestionItem").release());
        survey.AddressBookItems().Add("0", NewTestQuestion(900, "TABQuestionItem").release());
        // The single-choice source has a typed answer (11) and a choice (12).
        answers.Add("11", &AddTestAnswer(*single, "TTextBoxItem", 11, ""));
        // The keys must be the decimal answer ids, since the typed-answer check searches with
        // IntToStr of the original answer's id.
        answers.Add("12", &AddTestAnswer(*single, "TOptionButtonItem", 12, ""));
    }

    // A node of the class over the variables, one element each.
    template <class Node>
    std::unique_ptr<Node> NodeOver(std::vector<std::unique_ptr<TAnalysisQuestionItem>> variables) {
        // The variables move into the node's elements, so a test that wants to change one later
        // must take a reference to it beforehand.
        auto node = std::make_unique<Node>();
        for (auto& variable : variables) {
            node->CrossTab().XAxis().AddChild(std::make_unique<TDynCrossElement>(std::move(variable)));
        }
        return node;
    }

    // Writes each column as type:question, followed by /answer only when the answer id is not 0,
    // and a space. An answer column of type 5 for question 30 and answer 32 reads "5:30/32 ". An
    // entry that is no TFieldView throws from the reference cast.
    static std::string Columns(const TObjectCollection& list) {
        std::string text;
        for (int i = 0; i < list.Count(); ++i) {
            const auto& column = dynamic_cast<const TFieldView&>(*list.ObjectAt(i));
            text += IntToStr(column.Type) + ":" + IntToStr(column.QuestionID) +
                    (column.AnswerID != 0 ? "/" + IntToStr(column.AnswerID) : "") + " ";
        }
        return text;
    }

    TSurvey survey;
    TObjectCollection answers{0};
    // The variables refer to these sources by plain pointer. As fixture members they outlive the
    // nodes, which are local to the tests.
    std::unique_ptr<TQuestionItem> single = NewTestQuestion(10, "TSingleChoiceQuestionItem");
    std::unique_ptr<TQuestionItem> open = NewTestQuestion(20, "TOpenQuestionItem");
};

TEST_F(AnalysisTreeDataViewTest, OneQuestionShowsItsAnswers) {
    auto variable = NewTestVariable(30, "", {single.get()});
    AddTestAnalysisAnswer(*variable, 31, "a", {"11"});
    // The reference stays good after the variable moves into the node, because only the owning
    // pointer moves, not the object.
    TAnalysisAnswerItem& chosen = AddTestAnalysisAnswer(*variable, 32, "a", {"12"});
    std::vector<std::unique_ptr<TAnalysisQuestionItem>> variables;
    variables.push_back(std::move(variable));
    auto node = NodeOver<TAnalysisTreeFrequencyTable>(std::move(variables));
    node->BuildDefaultDataView(survey, &answers);
    const auto& view = dynamic_cast<const TDataView&>(*node->DataView());
    // The definitions hold the question once, as type 8, whatever the number of its answers.
    EXPECT_EQ(Columns(view.Definitions), "4:800 4:900 8:30 ");
    // A text-box source shows the typed text.
    EXPECT_EQ(Columns(view.Displayed), "4:800 4:900 10:30/31 5:30/32 ");

    // Only shown answers get a column; a rebuild starts again.
    chosen.State = aasHidden;
    // Answer 32 must drop out, and the fixed columns must not appear twice, which shows that the
    // lists were cleared first.
    node->BuildDefaultDataView(survey, &answers);
    EXPECT_EQ(Columns(view.Displayed), "4:800 4:900 10:30/31 ");
}

TEST_F(AnalysisTreeDataViewTest, OneQuestionWithoutAnswerColumns) {
    const std::unique_ptr<TQuestionItem> parameter = NewTestQuestion(21, "TURLParamQuestionItem");
    const std::unique_ptr<TQuestionItem> number = NewTestQuestion(22, "TOpenNumericQuestionItem");
    // An analysis variable over the number, grouping it into classes.
    const std::unique_ptr<TAnalysisQuestionItem> classed = NewTestVariable(25, "", {number.get()});
    // This variable serves as a source below, so its classes are what suppresses the value columns
    // in the last case.
    SetTestClasses(*classed, true);
    struct TCase {
        const char* Name;
        TDrawingItem* Source;
        // Set on the variable under test, not on its source.
        bool Classes;
        const char* Columns;
    };
    const TCase cases[] = {
        {"qualitative: the question", parameter.get(), false, "4:800 4:900 4:30 "},
        {"numeric in classes: the value", number.get(), true, "4:800 4:900 9:30 "},
        {"open text: the question, as the source's", open.get(), false, "4:800 4:900 4:30 "},
        {"source with classes: the question", classed.get(), true, "4:800 4:900 4:30 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto variable = NewTestVariable(30, "", {c.Source});
        // In the numeric case this flag is true while the source has no classes, so the value
        // column 9:30 is still expected.
        SetTestClasses(*variable, c.Classes);
        std::vector<std::unique_ptr<TAnalysisQuestionItem>> variables;
        variables.push_back(std::move(variable));
        auto node = NodeOver<TAnalysisTreeAnalysisVariables>(std::move(variables));
        node->BuildDefaultDataView(survey, &answers);
        const auto& view = dynamic_cast<const TDataView&>(*node->DataView());
        EXPECT_EQ(Columns(view.Displayed), c.Columns);
        // None of these cases has answer columns, so both lists receive the same entries.
        EXPECT_EQ(Columns(view.Definitions), c.Columns);
    }
}

TEST_F(AnalysisTreeDataViewTest, SeveralQuestionsOneColumnEach) {
    std::vector<std::unique_ptr<TAnalysisQuestionItem>> variables;
    variables.push_back(NewTestVariable(30, "", {single.get()}));
    variables.push_back(NewTestVariable(40, "", {open.get()}));
    auto node = NodeOver<TAnalysisTreeFrequencyTable>(std::move(variables));
    node->BuildDefaultDataView(survey, &answers);
    const auto& view = dynamic_cast<const TDataView&>(*node->DataView());
    // With two variables there are no answer columns, although the first has a single-choice
    // source; each adds one question column under its own id.
    EXPECT_EQ(Columns(view.Displayed), "4:800 4:900 4:30 4:40 ");
    // A table made from a question group shows the source questions.
    node->CrossTab().GroupingObjectId = 5;
    // Any grouping id other than -1 switches the columns from variables 30 and 40 to their sources
    // 10 and 20.
    node->BuildDefaultDataView(survey, &answers);
    EXPECT_EQ(Columns(view.Displayed), "4:800 4:900 4:10 4:20 ");

    // Other nodes keep their data view as it is.
    TAnalysisTreeInteractiveTable table;
    // The class name check returns early, so not even the two fixed columns are added and the
    // count stays 0.
    table.BuildDefaultDataView(survey, &answers);
    ASSERT_NE(table.DataView(), nullptr);
    EXPECT_EQ(dynamic_cast<TDataView&>(*table.DataView()).Displayed.Count(), 0);
}

} // namespace
} // namespace oxbrow
