/*
 * Checks the axis and element trees through their public calls: shape and levels of a tree, the
 * mode and display type an element ends up with, the choice of its respondents, copying, and the
 * save form. Each test builds its own trees, items and survey with the small helpers, so no test
 * depends on another one. The save-form tests compare whole byte strings put together from the
 * support functions, in both directions. Tests of refused data mostly give the target a child
 * beforehand and then check that this child is still there, since a failed read must leave the
 * node unchanged.
 */
#include "analysis/CrossTabTrees.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabViews.h"
#include "analysis/DynamicCrossTab.h"
#include "items/QuestionFamilies.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "styling/LogicAttributes.h"
#include "survey/Formula.h"
#include "survey/Survey.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

using namespace streambytes;
using namespace crosstabbytes;

// The element id and the question id are separate numbers; the tests give them different values (1
// and 11, say), so a check that reads the wrong one fails. The id is set afterwards because the
// constructor leaves it at -1.
std::unique_ptr<TDynCrossElement> NewElement(int32_t id, int32_t questionId, const std::string& name,
                                             bool numericMode = false) {
    auto element = std::make_unique<TDynCrossElement>(NewTestVariable(questionId, name), numericMode);
    element->Id = id;
    return element;
}

// The element must still have its item: the pointer is dereferenced unchecked, and an item of
// another class makes the reference cast throw std::bad_cast.
TAnalysisQuestionItem& QuestionOf(const TDynCrossElement& element) {
    return dynamic_cast<TAnalysisQuestionItem&>(*element.QuestionItem());
}

// A computed variable whose formula gives a number (result kind 1) or a text (0).
std::unique_ptr<TQuestionItem> NewComputedVariable(int32_t id, int resultKind) {
    std::unique_ptr<TQuestionItem> variable = NewTestQuestion(id, "TComputedVariableQuestionItem");
    // The attribute must exist on the new item, as the result of the search is dereferenced at
    // once.
    auto& formula = dynamic_cast<TFormula&>(
        dynamic_cast<TFormulaAttribute&>(*variable->Attributes().FindAttribute("TFormulaAttribute")).Formula());
    formula.R = resultKind;
    return variable;
}

// Gives nullptr for an axis, which lets a test check the node's class and fetch the element in one
// step.
TDynCrossElement* AsElement(TDynCrossTree* node) {
    return dynamic_cast<TDynCrossElement*>(node);
}

class CrossTabTreesTest : public ::testing::Test {
protected:
    // As a member it is built before each test body and destroyed after it, so the language holds
    // for the whole test.
    TThreadLanguageSwitch english{"en"};
};

// ---- Tree operations ----

TEST_F(CrossTabTreesTest, AnAxisWithoutElementIsItsOwnSingleLeaf) {
    TDynCrossAxis axis;
    EXPECT_EQ(axis.LeafCount(), 1);
    EXPECT_EQ(axis.LeafAt(0), &axis);
    EXPECT_EQ(axis.LeafAt(1), nullptr);
    EXPECT_EQ(axis.LeafAt(-1), nullptr);
    // LeafCount is 1 here and also for an axis with one element, so emptiness is told by what the
    // single leaf is, not by the count.
    EXPECT_TRUE(axis.IsEmpty());
    EXPECT_FALSE(axis.HasChildren());
    EXPECT_FALSE(axis.IsSingleQualitativeElement());
    EXPECT_FALSE(axis.HasGrandTotal());
    EXPECT_TRUE(axis.IsSingleValued());
}

TEST_F(CrossTabTreesTest, LeavesComeDepthFirstAndLevelsCountFromTheAxis) {
    TDynCrossAxis axis;
    // The axis takes the element over and gives back a plain pointer, which stays usable only as
    // long as the node is in the tree.
    TDynCrossTree* e1 = axis.AddChild(NewElement(1, 11, "e1"));
    TDynCrossTree* e11 = e1->AddChild(NewElement(2, 12, "e11"));
    TDynCrossTree* e12 = e1->AddChild(NewElement(3, 13, "e12"));
    TDynCrossTree* e2 = axis.AddChild(NewElement(4, 14, "e2"));

    // e1 has children and is therefore no leaf; the leaves are e11, e12 and e2, in that order.
    EXPECT_EQ(axis.LeafCount(), 3);
    EXPECT_EQ(axis.LeafAt(0), e11);
    EXPECT_EQ(axis.LeafAt(1), e12);
    EXPECT_EQ(axis.LeafAt(2), e2);
    EXPECT_EQ(axis.LeafAt(3), nullptr);
    EXPECT_EQ(e1->LeafCount(), 2);
    EXPECT_FALSE(axis.IsEmpty());
    EXPECT_EQ(e11->ParentNode(), e1);
    EXPECT_EQ(axis.ParentNode(), nullptr);
    EXPECT_EQ(axis.IndexOfChild(e2), 1);

    axis.NumberLevels();
    const std::vector<TDynCrossTree*> nodes = axis.Nodes();
    std::vector<int> levels;
    for (TDynCrossTree* node : nodes) {
        levels.push_back(node->Level);
    }
    // The order is axis, e1, e11, e12, e2: a node comes before its children, and a whole branch
    // before the next sibling.
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 2, 1}));
    EXPECT_EQ(axis.MaxLevel(), 2);
    // MaxLevel uses the numbers stored by NumberLevels, so asking e2 gives 1, its depth under the
    // axis, and not 0.
    EXPECT_EQ(e2->MaxLevel(), 1);

    // Frees e1 together with e11 and e12, so those three pointers must not be used from here on;
    // e2 becomes the only leaf.
    EXPECT_EQ(axis.RemoveChild(e1), 0);
    EXPECT_EQ(axis.LeafCount(), 1);
    EXPECT_EQ(axis.LeafAt(0), e2);
}

TEST_F(CrossTabTreesTest, ShapeQuestionsOnAnAxis) {
    TDynCrossAxis single;
    auto* only = static_cast<TDynCrossElement*>(single.AddChild(NewElement(1, 11, "q")));
    EXPECT_TRUE(single.IsSingleQualitativeElement());
    EXPECT_FALSE(single.IsSingleNumericElement());
    // The variable has no source, so nothing overrides the stored mode and this flag alone moves
    // the element from one question to the other.
    only->NumericMode = true;
    EXPECT_FALSE(single.IsSingleQualitativeElement());
    EXPECT_TRUE(single.IsSingleNumericElement());
    EXPECT_FALSE(single.HasOnlyNumericElements()); // one child is not enough

    TDynCrossAxis numeric;
    numeric.AddChild(NewElement(1, 11, "a", true));
    TDynCrossTree* second = numeric.AddChild(NewElement(2, 12, "b", true));
    EXPECT_TRUE(numeric.HasOnlyNumericElements());
    second->AddChild(NewElement(3, 13, "c", true));
    EXPECT_FALSE(numeric.HasOnlyNumericElements()); // an element with children

    TDynCrossAxis flagged;
    auto* first = static_cast<TDynCrossElement*>(flagged.AddChild(NewElement(1, 11, "a")));
    auto* parent = static_cast<TDynCrossElement*>(flagged.AddChild(NewElement(2, 12, "b")));
    auto* nested = static_cast<TDynCrossElement*>(parent->AddChild(NewElement(3, 13, "c")));
    EXPECT_FALSE(flagged.HasGrandTotal());
    // Only the first child is asked for this flag, so an element's place under the axis matters
    // here.
    first->GrandTotal = true;
    EXPECT_TRUE(flagged.HasGrandTotal());
    parent->Transposed = true; // not a leaf: does not count
    EXPECT_FALSE(flagged.HasTransposedElement());
    // The search passes over the flagged parent and gives the nested element, because only a
    // flagged leaf counts.
    nested->Transposed = true;
    EXPECT_TRUE(flagged.HasTransposedElement());
    EXPECT_EQ(flagged.FindTransposedElement(), nested);

    first->DynamicFilterId = 8;
    nested->DynamicFilterId = 3;
    // The entry already in the list shows that ids are appended and not replaced. They follow tree
    // order, 8 before 3, and the element in between adds nothing because its id is -1.
    TStringList ids = {"x"};
    flagged.CollectDynamicFilterIds(ids);
    EXPECT_EQ(ids, (TStringList{"x", "8", "3"}));
}

// ---- Elements ----

TEST_F(CrossTabTreesTest, ANewElementTakesItsItemAndMode) {
    TDynCrossElement plain(NewTestVariable(5, "Age"), false);
    EXPECT_EQ(plain.DisplayType, 1);
    EXPECT_EQ(plain.Name, "Age");
    EXPECT_EQ(plain.Id, -1);
    EXPECT_EQ(plain.FilterId, -1);
    EXPECT_EQ(plain.DynamicFilterId, -1);
    EXPECT_EQ(plain.Ratio, 1.0);
    EXPECT_TRUE(plain.FlagW);
    EXPECT_EQ(plain.QuestionId(), 5);

    TDynCrossElement numeric(NewTestVariable(6, "Income"), true);
    // The display type follows the mode given to the constructor: 3 with numeric mode, 1 without.
    EXPECT_EQ(numeric.DisplayType, 3);
    EXPECT_TRUE(numeric.NumericMode);

    TDynCrossElement empty; // a new empty item from the installed maker
    ASSERT_NE(dynamic_cast<TAnalysisQuestionItem*>(empty.QuestionItem()), nullptr);
    EXPECT_EQ(empty.Name, "");

    // With an item present the new name goes to the item. Name keeps the text copied at
    // construction, so the two can differ, and GetName answers with the item's.
    plain.SetName("Years");
    EXPECT_EQ(plain.GetName(), "Years");
    EXPECT_EQ(QuestionOf(plain).Name, "Years");
    EXPECT_EQ(plain.Name, "Age"); // the element's own name stays
}

TEST_F(CrossTabTreesTest, EffectiveModeAndDisplayTypeFollowASingleComputedOrAnalysisSource) {
    // These items are declared before the cases because the table and the variables hold plain
    // pointers to them.
    const std::unique_ptr<TQuestionItem> numericComputed = NewComputedVariable(1, 1);
    const std::unique_ptr<TQuestionItem> textComputed = NewComputedVariable(2, 0);
    const std::unique_ptr<TQuestionItem> number = NewTestQuestion(5, "TOpenNumericQuestionItem");
    const std::unique_ptr<TQuestionItem> choice = NewTestQuestion(4, "TSingleChoiceQuestionItem");
    // Analysis sources: over a number (the variable on it is numeric) or over a choice.
    const std::unique_ptr<TAnalysisQuestionItem> numericAnalysis = NewTestVariable(3, "derived", {number.get()});
    const std::unique_ptr<TAnalysisQuestionItem> choiceAnalysis = NewTestVariable(6, "chosen", {choice.get()});

    // The fields classes to displayType are set on the element; the last two are the answers
    // expected from it.
    struct Case {
        const char* what;
        std::vector<TDrawingItem*> sources;
        bool classes;
        bool numericMode;
        bool transposed;
        uint8_t displayType;
        bool expectedNumeric;
        uint8_t expectedType;
    };
    // A single computed or analysis source can override the stored mode, and a display type that
    // does not fit the resulting mode is replaced. A numeric computed source turns mode false and
    // type 1 into numeric and 3, while type 4 already fits and stays. A text source turns mode
    // true and type 3 into not numeric and 1. Classes make a numeric source qualitative again.
    // Transposed keeps type 1 even on a numeric element. With a plain source, or with several,
    // mode and type come back as stored.
    const Case cases[] = {
        {"numeric computed source, type 1", {numericComputed.get()}, false, false, false, 1, true, 3},
        {"numeric computed source, transposed", {numericComputed.get()}, false, false, true, 1, true, 1},
        {"numeric computed source, mean fits", {numericComputed.get()}, false, false, false, 4, true, 4},
        {"numeric computed with classes", {numericComputed.get()}, true, false, false, 1, false, 1},
        {"text computed source, mean does not fit", {textComputed.get()}, false, true, false, 3, false, 1},
        {"analysis source, numeric item", {numericAnalysis.get()}, false, false, false, 2, true, 3},
        {"analysis source, numeric item with classes is qualitative",
         {numericAnalysis.get()}, true, true, false, 3, false, 1},
        {"analysis source, qualitative item", {choiceAnalysis.get()}, false, true, false, 2, true, 3},
        {"plain source keeps mode and type", {choice.get()}, false, true, false, 2, true, 2},
        {"several sources keep the type", {numericComputed.get(), choice.get()}, false, false, false, 3, false, 3},
        {"several sources, numeric mode", {numericComputed.get(), choice.get()}, false, true, false, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDynCrossElement element(NewTestVariable(9, "v", c.sources), c.numericMode);
        SetTestClasses(QuestionOf(element), c.classes);
        element.Transposed = c.transposed;
        // Must come after construction, which has already set a display type from the mode.
        element.DisplayType = c.displayType;
        EXPECT_EQ(element.EffectiveNumericMode(), c.expectedNumeric);
        EXPECT_EQ(element.EffectiveDisplayType(), c.expectedType);
    }
}

TEST_F(CrossTabTreesTest, QualitativeElementsAndTheDisplayTypesTheyAllow) {
    const std::unique_ptr<TQuestionItem> choice = NewTestQuestion(4, "TSingleChoiceQuestionItem");
    const std::unique_ptr<TQuestionItem> number = NewTestQuestion(5, "TOpenNumericQuestionItem");
    TDynCrossElement element(NewTestVariable(9, "v", {choice.get()}), false);
    TAnalysisQuestionItem& item = QuestionOf(element);
    EXPECT_TRUE(element.IsQualitative());
    EXPECT_TRUE(element.AllowsDisplayType(5));
    EXPECT_FALSE(element.AllowsDisplayType(3));

    // On the same choice source the mode alone turns the element numeric, and the allowed types
    // change with it: 4 becomes possible.
    element.NumericMode = true; // numeric values crossed
    EXPECT_FALSE(element.IsQualitative());
    EXPECT_TRUE(element.AllowsDisplayType(4));
    SetTestClasses(item, true); // ... but grouped into classes
    EXPECT_TRUE(element.IsQualitative());

    // A typed number has no text value, but an open question counts as qualitative.
    LinkTestSources(item, {number.get()});
    // Classes have to be off here, since they would make the element qualitative by themselves and
    // hide what the open question does.
    SetTestClasses(item, false);
    element.NumericMode = false;
    EXPECT_TRUE(element.IsQualitative());
    element.NumericMode = true;
    EXPECT_FALSE(element.IsQualitative());

    LinkTestSources(item, {}); // a variable without source is neither
    element.NumericMode = false;
    // IsNumeric is the plain negation of this answer, so it is true for an element without source,
    // and also for one without item.
    EXPECT_FALSE(element.IsQualitative());

    // Frees the old item, so the reference taken above must not be used after this. Without an
    // item, SetName and GetName work on the element's own Name.
    element.SetQuestionItem(nullptr);
    EXPECT_FALSE(element.IsQualitative());
    EXPECT_FALSE(element.IsSingleValued());
    EXPECT_EQ(element.QuestionId(), -1);
    element.SetName("own");
    EXPECT_EQ(element.GetName(), "own");
}

TEST_F(CrossTabTreesTest, ElementScopesCombineTheCrossTabFilters) {
    TSurvey survey;
    AddTestAnalysisFilter(survey, 1, 2, true, false);  // the survey's current filter
    AddTestAnalysisFilter(survey, 5, 3, false, false); // the cross tab's own filter
    AddTestAnalysisFilter(survey, 7, 1, true, true);   // an element filter, displayed only
    survey.CurrentAnalysisFilterID = 1;
    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    TDynCrossElement element(NewTestVariable(9, "v"), false);
    // The element has no filter and so counts as scope 4 with out-of-quota respondents included;
    // the survey filter's 2 is the smallest scope.
    TFilterScope scope = element.GetEffectiveScope(crossTab);
    EXPECT_EQ(scope.Scope, 2);
    EXPECT_TRUE(scope.IncludeOutOfQuota);
    EXPECT_FALSE(element.IsDisplayedOnly(crossTab));

    crossTab.FilterId = 5;
    // The smallest of 2, 3 and 4 is still 2, but the cross tab's filter leaves out-of-quota
    // respondents out, and one such filter is enough.
    scope = element.GetEffectiveScope(crossTab);
    EXPECT_EQ(scope.Scope, 2);
    EXPECT_FALSE(scope.IncludeOutOfQuota);

    // Now the scopes are 2, 3 and 1, so the element's filter decides. It also counts unseen
    // answers as empty, which neither of the other two does.
    element.FilterId = 7;
    EXPECT_EQ(element.GetEffectiveScope(crossTab).Scope, 1);
    EXPECT_TRUE(element.IsDisplayedOnly(crossTab));

    // An unknown id acts like no filter: scope 4 cannot lower a minimum, and including
    // out-of-quota respondents cannot narrow the result.
    element.FilterId = 99; // a filter the survey no longer holds
    scope = element.GetFilterScope(&survey);
    EXPECT_EQ(scope.Scope, 4);
    EXPECT_TRUE(scope.IncludeOutOfQuota);
    EXPECT_FALSE(element.IsDisplayedOnly(crossTab));

    // With the survey filter switched off, no filter on the cross tab and an unknown one on the
    // element, all three parts give 4 and true.
    crossTab.UseSurveyFilter = false;
    crossTab.FilterId = -1;
    scope = element.GetEffectiveScope(crossTab);
    EXPECT_EQ(scope.Scope, 4);
    EXPECT_TRUE(scope.IncludeOutOfQuota);
}

TEST_F(CrossTabTreesTest, SelectingRespondentsReplacesTheElementsSet) {
    // Question 9 is on a page; status 1 completed the survey and was shown it, status 2 completed
    // it without seeing question 9, status 3 saw it without completing; filter 12 keeps the
    // completed statuses and counts only the answers to questions they were shown.
    TSurvey survey;
    TDrawingItem& question = AddSurveyPageItem(survey, "TQuestionItem");
    dynamic_cast<TQuestionItem&>(question).SetQuestionId(9);
    for (const auto& [id, completed, shown] :
         {std::tuple{1, true, true}, {2, true, false}, {3, false, true}}) {
        TRespondentStatus& status = AddTestStatus(survey, 1, id);
        status.HasAnswered = completed;
        if (shown) {
            // The shown questions are kept as decimal texts, so this must match the question id 9
            // set above.
            status.AnsweredQuestions = {"9"};
        }
    }
    AddTestAnalysisFilter(survey, 12, 1, true, true);
    TDynCrossTab crossTab;
    TDynCrossElement element(NewTestVariable(9, "v"), false);
    element.Id = 4;

    element.SelectRespondents(crossTab, TCrossTabSelection{}, nullptr); // no survey: nothing selected
    EXPECT_EQ(element.Respondents(), nullptr);

    crossTab.SetSurvey(&survey);
    element.SelectRespondents(crossTab, TCrossTabSelection{}, nullptr); // no filter: every status
    ASSERT_NE(element.Respondents(), nullptr);
    EXPECT_EQ(element.Respondents()->GetTotalCount(), 3);

    // The selection's filter, and the element's question for the shown-only test.
    TCrossTabSelection selection;
    // The element's own FilterId is still -1, so the filter at work comes from the selection.
    // Status 3 drops out as not completed and status 2 as not shown question 9, which leaves
    // status 1.
    selection.FilterId = 12;
    element.SelectRespondents(crossTab, selection, nullptr);
    ASSERT_NE(element.Respondents(), nullptr);
    EXPECT_EQ(element.Respondents()->GetTotalCount(), 1);
    EXPECT_TRUE(element.Respondents()->Contains(1, 1));
}

TEST_F(CrossTabTreesTest, DissolvingTheGroupAnswerOfAnEarlierTransposition) {
    TDynCrossElement element(NewTestVariable(9, "v"), false);
    TAnalysisQuestionItem& item = QuestionOf(element);
    TAnalysisAnswerItem& a = AddTestAnalysisAnswer(item, 1, "a", {"11"});
    TAnalysisAnswerItem& b = AddTestAnalysisAnswer(item, 2, "b", {"12"});
    // Merging marks both answers as merged and gives back the group as a separate item, which is
    // not yet a child of the variable.
    std::unique_ptr<TDrawingItem> group = item.MergeAnswers(*item.GetAnswers(), "v");
    dynamic_cast<TAnswerItem&>(*group).SetAnswerId(3);
    // The group becomes the third child, next to the two answers it covers; release gives up the
    // pointer so that it is not freed here as well.
    item.AddChild(group.release());
    EXPECT_EQ(a.State, aasMerged);
    EXPECT_EQ(b.State, aasMerged);

    element.DissolveGroupAnswer(); // not flagged: nothing happens
    EXPECT_EQ(item.ChildCount(), 3);

    element.GrandTotal = true;
    // Removes the group, so three children become two, and shows both answers again. The flag is
    // cleared, so a second call would do nothing.
    element.DissolveGroupAnswer();
    EXPECT_FALSE(element.GrandTotal);
    ASSERT_EQ(item.ChildCount(), 2);
    EXPECT_EQ(a.State, aasShown);
    EXPECT_EQ(b.State, aasShown);
}

TEST_F(CrossTabTreesTest, ACloneIsADeepCopyWithoutRespondents) {
    TDynCrossAxis axis;
    auto* element = static_cast<TDynCrossElement*>(axis.AddChild(NewElement(1, 11, "q")));
    element->AddChild(NewElement(2, 12, "nested"));
    // Each value set from here on differs from what a new element would hold, so a field that
    // cloning forgets shows up as its default. A new field of the element needs a line here and a
    // check below.
    element->FilterId = 3;
    element->SortDirection = 2;
    element->SortKind = 1;
    element->ExcludeNoAnswer = true;
    element->FlagA = true;
    element->Ratio = 2.5;
    element->DisplayType = 5;
    element->Transposed = true;
    element->NumericMode = true;
    element->GrandTotal = true;
    element->AnswerIdTexts = {"101", "102"};
    element->NoAnswerLabel = "none";
    element->NoAnswerPosition = 2;
    element->FlagW = false;
    element->KeepName = true;
    element->DynamicFilterId = 6;
    element->UseAlternateExtraFilter = true;
    // Sets the element's own field only; the item keeps the name q, as the last checks rely on.
    element->Name = "own";
    element->SetRespondents(std::make_unique<TCampaignRSArray>(10, false, false));

    std::unique_ptr<TDynCrossAxis> copy = axis.CloneAxis();
    ASSERT_EQ(copy->ChildCount(), 1);
    auto* copied = AsElement(copy->ChildAt(0));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, element);
    // The item must be copied too: each element owns and frees its item, so two elements cannot
    // share one.
    EXPECT_NE(copied->QuestionItem(), element->QuestionItem());
    EXPECT_EQ(copied->Respondents(), nullptr);
    EXPECT_EQ(copied->Id, 1);
    EXPECT_EQ(copied->FilterId, 3);
    EXPECT_EQ(copied->SortDirection, 2);
    EXPECT_EQ(copied->SortKind, 1);
    EXPECT_TRUE(copied->ExcludeNoAnswer);
    EXPECT_TRUE(copied->FlagA);
    EXPECT_EQ(copied->Ratio, 2.5);
    EXPECT_EQ(copied->DisplayType, 5);
    EXPECT_TRUE(copied->Transposed);
    EXPECT_TRUE(copied->NumericMode);
    EXPECT_TRUE(copied->GrandTotal);
    EXPECT_EQ(copied->AnswerIdTexts, (TStringList{"101", "102"}));
    EXPECT_EQ(copied->NoAnswerLabel, "none");
    EXPECT_EQ(copied->NoAnswerPosition, 2);
    EXPECT_FALSE(copied->FlagW);
    EXPECT_TRUE(copied->KeepName);
    EXPECT_EQ(copied->DynamicFilterId, 6);
    EXPECT_TRUE(copied->UseAlternateExtraFilter);
    EXPECT_EQ(copied->Name, "own");
    ASSERT_EQ(copied->ChildCount(), 1);
    EXPECT_EQ(AsElement(copied->ChildAt(0))->GetName(), "nested");

    // The name goes into the copy's item, so this would also rename the original if both used the
    // same one. The id does the same check one level down.
    copied->SetName("changed");
    AsElement(copied->ChildAt(0))->Id = 99;
    EXPECT_EQ(element->GetName(), "q");
    EXPECT_EQ(AsElement(element->ChildAt(0))->Id, 2);
}

// ---- Save form ----

TEST_F(CrossTabTreesTest, AnElementWritesItsTagsItsItemAndItsChildren) {
    // Declared before the element so that it is destroyed after it, as the variable holds only a
    // pointer to its source.
    const std::unique_ptr<TQuestionItem> source = NewTestQuestion(31, "TSingleChoiceQuestionItem");
    auto element = NewElement(1, 5, "Age");
    LinkTestSources(QuestionOf(*element), {source.get()});
    element->AddChild(NewElement(2, 6, "Sex"));

    // The variable's source is stored as its id in text, 31, not as an item. A class name stands
    // before the child only, as the body of a node does not name its own class.
    const TBytes expected = Cat({
        Props(ElementEntries(1, "Age")),
        VariableBody(5, "Age", {"31"}),
        ChildPart({{"TDynCrossElement", VariableLeafBytes(2, 6, "Sex")}}),
    });
    EXPECT_EQ(WrittenEncoded(*element), expected);

    // The right kind of node has to be made before reading, because the bytes of the node itself
    // do not say what it is.
    std::unique_ptr<TDynCrossTree> read = CreateTDynCrossTree("TDynCrossElement");
    EXPECT_EQ(LoadEncoded(expected, *read), 0);
    // Writing the node again must give the same bytes, which covers every stored tag without a
    // check for each.
    EXPECT_EQ(WrittenEncoded(*read), expected);
    auto* readElement = AsElement(read.get());
    ASSERT_NE(readElement, nullptr);
    EXPECT_EQ(readElement->Id, 1);
    EXPECT_EQ(readElement->QuestionId(), 5);
    // The source is known by its key until the survey links it.
    const TAnalysisQuestionItem& variable = QuestionOf(*readElement);
    ASSERT_EQ(variable.Sources.Count(), 1);
    EXPECT_EQ(variable.Sources.KeyAt(0), "31");
    EXPECT_EQ(variable.Sources.ObjectAt(0), nullptr);
    ASSERT_EQ(readElement->ChildCount(), 1);
    EXPECT_EQ(AsElement(readElement->ChildAt(0))->GetName(), "Sex");
}

TEST_F(CrossTabTreesTest, AnAxisWritesOnlyTheCommonPart) {
    TDynCrossAxis axis;
    // An axis without children still writes the common part, so a reader can count on finding it.
    EXPECT_EQ(WrittenEncoded(axis), ChildPart({}));
    EXPECT_EQ(CreateTDynCrossTree("TDynCrossAxis")->ClassName(), "TDynCrossAxis");
}

TEST_F(CrossTabTreesTest, ReadingGivesMissingTagsTheirReaderDefaults) {
    // Only R and Q: I reads as 0, U as 0, W as true, the filters as -1.
    const TBytes stored = Cat({Props({"Q=-1", "R=0.5"}), VariableBody(5, "Age"), ChildPart({})});
    // The element starts with values unlike the expected ones (numeric mode, id 4, KeepName), so
    // the checks show that missing tags overwrite old values and do not leave them.
    TDynCrossElement element(NewTestVariable(1, "old"), true);
    element.Id = 4;
    element.KeepName = true;
    EXPECT_EQ(LoadEncoded(stored, element), 0);
    // Reader defaults are not those of a new element: a missing id reads as 0 and not -1, a
    // missing display type as 0 and not 1.
    EXPECT_EQ(element.Id, 0);
    EXPECT_EQ(element.DisplayType, 0);
    EXPECT_FALSE(element.NumericMode);
    EXPECT_FALSE(element.KeepName);
    EXPECT_TRUE(element.FlagW);
    EXPECT_EQ(element.FilterId, -1);
    EXPECT_EQ(element.DynamicFilterId, -1);
    EXPECT_EQ(element.Ratio, 0.5);
    // The name tag is missing, so Name is emptied, while GetName still answers with the name of
    // the item just read.
    EXPECT_EQ(element.Name, "");
    EXPECT_EQ(element.GetName(), "Age");
}

TEST_F(CrossTabTreesTest, ABodyWithoutChildrenKeepsTheExistingOnes) {
    TDynCrossElement element(NewTestVariable(1, "q"), false);
    element.AddChild(NewElement(2, 12, "kept"));
    // Q false: no item body; C absent from the common part: no children follow.
    const TBytes stored = Cat({Props({"I=7", "Q=0", "R=1"}), Props({})});
    EXPECT_EQ(LoadEncoded(stored, element), 0);
    // The element's tags are taken even though its item and children stay. R has to be among them,
    // as a body without it is refused.
    EXPECT_EQ(element.Id, 7);
    EXPECT_EQ(element.GetName(), "q");
    ASSERT_EQ(element.ChildCount(), 1);
    EXPECT_EQ(AsElement(element.ChildAt(0))->GetName(), "kept");
}

TEST_F(CrossTabTreesTest, AChildWithoutRatioEndsTheReadAndTheAxisStaysAsItWas) {
    const TBytes stored = ChildPart({
        {"TDynCrossElement", VariableLeafBytes(1, 11, "broken", "")},
        {"TDynCrossElement", VariableLeafBytes(2, 12, "good")},
    });
    // The error of the first child goes up through the axis: the good second child is not taken
    // either, and the old child stays. This needs the new children to be held aside until all of
    // them are read.
    TDynCrossAxis axis;
    axis.AddChild(NewElement(3, 13, "kept"));
    EXPECT_THROW(LoadEncoded(stored, axis), EConvertError);
    ASSERT_EQ(axis.ChildCount(), 1);
    EXPECT_EQ(AsElement(axis.ChildAt(0))->GetName(), "kept");

    // Read on its own, the element without R fails and stays as it was.
    TDynCrossElement element(NewTestVariable(1, "q"), false);
    EXPECT_THROW(LoadEncoded(VariableLeafBytes(5, 11, "broken", ""), element), EConvertError);
    // The stored id 5 must not reach the element: its tags may be taken over only once the whole
    // body has been read.
    EXPECT_EQ(element.Id, -1);
    EXPECT_EQ(element.GetName(), "q");
}

TEST_F(CrossTabTreesTest, AnUnknownClassNameEndsTheWholeRead) {
    // The inner catch checks the text and throws again, as the outer check needs to see the
    // exception too; if nothing is thrown, the outer check fails.
    EXPECT_THROW(
        {
            try {
                CreateTDynCrossTree("TDynCrossNode");
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Invalid ClassName in TCDClass.CreateTDynCrossTree : TDynCrossNode");
                throw;
            }
        },
        Exception);

    // Deep inside a child it is not taken for a bad child: the read fails and the axis is unchanged.
    const TBytes stored = ChildPart({
        {"TDynCrossElement",
         Cat({Props(ElementEntries(1, "a")), VariableBody(11, "a"), ChildPart({{"TUnknown", Props({})}})})},
        {"TDynCrossElement", VariableLeafBytes(2, 12, "b")},
    });
    TDynCrossAxis axis;
    axis.AddChild(NewElement(9, 19, "kept"));
    // The bad name is two levels below the axis, so the error has to pass the child's read and the
    // axis's read without being caught on the way.
    EXPECT_THROW(LoadEncoded(stored, axis), EReadError);
    ASSERT_EQ(axis.ChildCount(), 1);
    EXPECT_EQ(AsElement(axis.ChildAt(0))->Id, 9);
}

TEST_F(CrossTabTreesTest, TruncatedDataAreRefusedAndLeaveTheAxisAsItWas) {
    TDynCrossAxis source;
    TDynCrossTree* parent = source.AddChild(NewElement(1, 11, "a"));
    parent->AddChild(NewElement(2, 12, "b"));
    source.AddChild(NewElement(3, 13, "c"));
    const TBytes full = WrittenEncoded(source);

    TDynCrossAxis axis;
    axis.AddChild(NewElement(9, 19, "kept"));
    const TBytes before = WrittenEncoded(axis);
    // Cuts the data at every length from 0 to one byte short. The same axis is used throughout, so
    // comparing its bytes after each try finds any change a failed read leaves behind.
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const TBytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(LoadEncoded(cut, axis), EReadError);
        EXPECT_EQ(WrittenEncoded(axis), before);
    }
    // After all the refused reads the same axis still accepts the complete data, and its old child
    // is replaced and not added to.
    EXPECT_EQ(LoadEncoded(full, axis), 0);
    EXPECT_EQ(WrittenEncoded(axis), full);
}

TEST_F(CrossTabTreesTest, StoredNestingDeeperThanTheLimitIsRefused) {
    // Elements nested one in the other, built from the innermost outwards.
    const auto nested = [](int depth) {
        TBytes body = VariableLeafBytes(depth, 1, "x");
        // Each pass wraps the body so far as the only child of a new element. For depth 3 the leaf
        // has id 3 and is wrapped by elements 2 and 1; for depth 1 the loop does not run.
        for (int level = depth - 1; level >= 1; --level) {
            body = Cat({Props(ElementEntries(level, "x")), VariableBody(1, "x"),
                        ChildPart({{"TDynCrossElement", body}})});
        }
        return ChildPart({{"TDynCrossElement", body}});
    };
    TDynCrossAxis axis;
    // The axis is level 0 and does not count, so 100 nested elements reach level 100 and are still
    // accepted; one more is refused.
    EXPECT_EQ(LoadEncoded(nested(MaxCrossTreeDepth), axis), 0);
    axis.NumberLevels();
    EXPECT_EQ(axis.MaxLevel(), MaxCrossTreeDepth);

    TDynCrossAxis refused;
    EXPECT_THROW(LoadEncoded(nested(MaxCrossTreeDepth + 1), refused), EReadError);
    EXPECT_EQ(refused.ChildCount(), 0);
}

TEST_F(CrossTabTreesTest, AChildCountBeyondTheDataIsRefusedBeforeReading) {
    TBytes stored = Props({"C=-1"});
    // The data end right after this count, so none of the announced children is there to read.
    Str(stored, "$100000");
    TDynCrossAxis axis;
    EXPECT_THROW(LoadEncoded(stored, axis), EReadError);
}

} // namespace
} // namespace oxbrow
