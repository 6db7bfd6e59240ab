#include <gtest/gtest.h>

#include <memory>
#include <set>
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
#include "tests/support/FakeCrossTabModel.h"

namespace oxbrow {
namespace {

// An analysis question with the column kinds it can fill and its answers as its shown answers.
class TColumnQuestion : public TFakeAnalysisQuestion,
                        public IFieldViewQuestionView,
                        public IUnfoldQuestionView,
                        public IAnalysisAnswerStatesView {
public:
    using TFakeAnalysisQuestion::TFakeAnalysisQuestion;
    uint8_t GetDataType() const override { return 0; }
    bool SupportsFieldViewType(uint8_t type) const override { return Types.count(type) > 0; }
    bool IsDateQuestion() const override { return Date; }
    bool CountsMentions() const override { return false; }
    std::unique_ptr<TObjectCollection> GetAnswersInStates(bool, bool, bool, bool) const override {
        return GetAnswers();
    }
    using IUnfoldQuestionView::GetResultItems;
    std::unique_ptr<TObjectCollection> GetResultItems(bool, bool, bool, bool) const override {
        return std::make_unique<TObjectCollection>(0);
    }

    std::set<uint8_t> Types;
    bool Date = false;
};

// A source question of a named class.
class TNamedSource : public TFakeSourceQuestion {
public:
    TNamedSource(int32_t id, std::string className) : TFakeSourceQuestion(id), fClassName(std::move(className)) {}
    std::string ClassName() const override { return fClassName; }

private:
    std::string fClassName;
};

class TNamedAnswer : public TFakeAnswerItem {
public:
    TNamedAnswer(int32_t id, std::string className) : TFakeAnswerItem(id), fClassName(std::move(className)) {}
    std::string ClassName() const override { return fClassName; }

private:
    std::string fClassName;
};

class AnalysisTreeDataViewTest : public ::testing::Test {
protected:
    AnalysisTreeDataViewTest() {
        survey.DiffDataItems().Add("11", new TNamedSource(800, "TDiffDataQuestionItem"));
        survey.AddressBookItems().Add("0", new TNamedSource(900, "TABQuestionItem"));
        answers.Add("11", &textBox);
        answers.Add("12", &choice);
    }

    // A node of the class over the questions, one element each.
    template <class Node> std::unique_ptr<Node> NodeOver(std::vector<std::unique_ptr<TColumnQuestion>> questions) {
        auto node = std::make_unique<Node>();
        for (auto& question : questions) {
            node->CrossTab().XAxis().AddChild(std::make_unique<TDynCrossElement>(std::move(question)));
        }
        return node;
    }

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
    TNamedAnswer textBox{11, "TTextBoxItem"};
    TNamedAnswer choice{12, "TAnswerItem"};
    TObjectCollection answers{0};
    TNamedSource single{10, "TSingleChoiceQuestionItem"};
    TNamedSource open{20, "TOpenQuestionItem"};
};

TEST_F(AnalysisTreeDataViewTest, OneQuestionShowsItsAnswers) {
    auto question = std::make_unique<TColumnQuestion>(30);
    question->Sources = {&single};
    question->Types = {fvtQuestionAnswers};
    for (const auto& [id, source] : {std::pair{31, "11"}, std::pair{32, "12"}}) {
        TFakeAnswerItem& answer = question->AddAnswer(id, "a");
        auto group = std::make_unique<TAnalysisAnswerGroupAttribute>();
        group->AddOriginalAnswer(source);
        answer.Attributes().AddAttribute(std::move(group));
    }
    std::vector<std::unique_ptr<TColumnQuestion>> questions;
    questions.push_back(std::move(question));
    auto node = NodeOver<TAnalysisTreeFrequencyTable>(std::move(questions));
    node->BuildDefaultDataView(survey, &answers);
    const auto& view = dynamic_cast<const TDataView&>(*node->DataView());
    EXPECT_EQ(Columns(view.Definitions), "4:800 4:900 8:30 ");
    // A text-box source shows the typed text.
    EXPECT_EQ(Columns(view.Displayed), "4:800 4:900 10:30/31 5:30/32 ");

    // A date question shows the answers themselves; a rebuild starts again.
    dynamic_cast<TColumnQuestion&>(*node->CrossTab().FirstElement()->QuestionItem()).Date = true;
    node->BuildDefaultDataView(survey, &answers);
    EXPECT_EQ(Columns(view.Displayed), "4:800 4:900 5:30/31 5:30/32 ");
}

TEST_F(AnalysisTreeDataViewTest, OneQuestionWithoutAnswerColumns) {
    struct TCase {
        const char* Name;
        bool Numeric;
        bool SourceOpen;
        bool SourceClasses;
        const char* Displayed;
    };
    TFakeAnalysisQuestion classed(25);
    classed.Classes = true;
    const TCase cases[] = {
        {"qualitative", false, false, false, "4:800 4:900 4:30 "},
        {"numeric value", true, false, false, "4:800 4:900 9:30 "},
        {"open source, numeric value", true, true, false, "4:800 4:900 9:30 "},
        {"source with classes: the question", true, false, true, "4:800 4:900 4:30 "},
    };
    for (const TCase& c : cases) {
        auto question = std::make_unique<TColumnQuestion>(30);
        question->Numeric = c.Numeric;
        question->Types = {fvtNumericValue};
        question->Sources = {c.SourceOpen ? static_cast<TDrawingItem*>(&open)
                                          : c.SourceClasses ? static_cast<TDrawingItem*>(&classed)
                                                            : static_cast<TDrawingItem*>(&single)};
        if (!c.Numeric) {
            question->Types.clear();
        }
        std::vector<std::unique_ptr<TColumnQuestion>> questions;
        questions.push_back(std::move(question));
        auto node = NodeOver<TAnalysisTreeAnalysisVariables>(std::move(questions));
        node->BuildDefaultDataView(survey, &answers);
        const auto& view = dynamic_cast<const TDataView&>(*node->DataView());
        EXPECT_EQ(Columns(view.Displayed), c.Displayed) << c.Name;
        EXPECT_EQ(Columns(view.Definitions), c.Displayed) << c.Name;
    }
}

TEST_F(AnalysisTreeDataViewTest, SeveralQuestionsOneColumnEach) {
    std::vector<std::unique_ptr<TColumnQuestion>> questions;
    for (int32_t id : {30, 40}) {
        auto question = std::make_unique<TColumnQuestion>(id);
        question->Sources = {id == 30 ? &single : &open};
        question->Types = {fvtQuestionAnswers, fvtNumericValue};
        questions.push_back(std::move(question));
    }
    auto node = NodeOver<TAnalysisTreeFrequencyTable>(std::move(questions));
    node->BuildDefaultDataView(survey, &answers);
    const auto& view = dynamic_cast<const TDataView&>(*node->DataView());
    EXPECT_EQ(Columns(view.Displayed), "4:800 4:900 4:30 4:40 ");
    // A table made from a question group shows the source questions.
    node->CrossTab().GroupingObjectId = 5;
    node->BuildDefaultDataView(survey, &answers);
    EXPECT_EQ(Columns(view.Displayed), "4:800 4:900 4:10 4:20 ");

    // Other nodes keep their data view as it is.
    TAnalysisTreeInteractiveTable table;
    table.BuildDefaultDataView(survey, &answers);
    ASSERT_NE(table.DataView(), nullptr);
    EXPECT_EQ(dynamic_cast<TDataView&>(*table.DataView()).Displayed.Count(), 0);
}

} // namespace
} // namespace oxbrow
