#include "survey/Navigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Random.h"
#include "Commun/RunTimeText.h"
#include "items/DrawingItem.h"
#include "respondents/RespondentStatus.h"
#include "respondents/RotationMap.h"
#include "styling/AttributeList.h"
#include "styling/LogicAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/RandomRotatePages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestAnswers.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// 2024-03-15 09:05:07.123: the millisecond of the day is 32707123.
TDateTime FixedNow() {
    return EncodeDateTime(2024, 3, 15, 9, 5, 7, 123);
}

class FixedClock {
public:
    FixedClock() { SetNowClock(FixedNow); }
    ~FixedClock() { SetNowClock(nullptr); }
};

template <class Node> Node& Add(TObjectCollection& list, int32_t id) {
    auto node = std::make_unique<Node>(nullptr);
    node->ID = id;
    list.Add(IntToStr(id), node.get());
    return *node.release();
}

TSurveyLogicBranch& AddBranch(TObjectCollection& list, int32_t id) {
    auto node = std::make_unique<TSurveyLogicBranch>();
    node->ID = id;
    list.Add(IntToStr(id), node.get());
    return *node.release();
}

TRandomRotatePages& AddGroup(TSurveyLogicBranch& branch, const std::string& key, TStringList templateIDs) {
    auto group = std::make_unique<TRandomRotatePages>();
    group->TemplateIDs = std::move(templateIDs);
    branch.RotationGroups().Add(key, group.get());
    return *group.release();
}

// The condition "answer 5 of question 1 is chosen".
void ChoosesAnswer5(TFilter& filter) {
    auto expression = std::make_unique<TAnswerBoolExpression>();
    expression->SetQuestionID(1);
    expression->SetAnswerID(5);
    expression->Value = true;
    filter.Tokens().Add("c", expression.release());
}

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() {
        root.ID = 1;
        root.Condition().Tokens().Add("", new TAlwaysTrueExpression);
        answers.AddChoiceQuestion(1, {5});
        context = answers.Context();
    }

    int32_t First() { return GetFirstPageID(root, status, *context); }
    int32_t Next(int32_t id) { return GetNextPageID(root, id, status, *context); }
    int32_t Previous(int32_t id) { return GetPreviousPageID(root, id, status, *context); }
    int Position(int32_t id) { return GetPagePosition(root, id, status, *context); }
    int Progress(int32_t id, int start = -7) {
        int percent = start;
        GetProgressPercent(root, status, id, percent);
        return percent;
    }

    TTestAnswers answers;
    TRespondentStatus& status = answers.Status;
    std::unique_ptr<TExpressionContext> context;
    TSurveyLogicBranch root;
};

TEST_F(NavigationTest, WalksAPlainPath) {
    for (int32_t id : {10, 11, 12}) {
        Add<TSurveyLogicPage>(root.ThenList(), id);
    }
    EXPECT_EQ(First(), 10);
    EXPECT_EQ(Next(10), 11);
    EXPECT_EQ(Next(12), -1);
    EXPECT_EQ(Previous(10), -1);
    EXPECT_EQ(Previous(12), 11);
    EXPECT_EQ(Position(10), 1);
    EXPECT_EQ(Position(12), 3);
    // A page that is not on the path: the first page follows it, nothing precedes it.
    EXPECT_EQ(Next(99), 10);
    EXPECT_EQ(Previous(99), -1);
    EXPECT_EQ(Position(99), 2);
    // No map was needed: there are no rotation groups.
    EXPECT_TRUE(status.RotationShownPages.empty());

    TSurveyLogicBranch empty;
    EXPECT_EQ(GetFirstPageID(empty, status, *context), -1);
    EXPECT_EQ(GetNextPageID(empty, 10, status, *context), -1);
}

TEST_F(NavigationTest, FollowsTheListEachBranchChoosesAndSkipsNavigationPages) {
    // root: then [10, branch 20 (answer 5 chosen): then [21], else [navigation 22, 23], 30]
    Add<TSurveyLogicPage>(root.ThenList(), 10);
    TSurveyLogicBranch& branch = AddBranch(root.ThenList(), 20);
    ChoosesAnswer5(branch.Condition());
    Add<TSurveyLogicPage>(branch.ThenList(), 21);
    Add<TSurveyLogicNavigationPage>(branch.ElseList(), 22);
    Add<TSurveyLogicPage>(branch.ElseList(), 23);
    Add<TSurveyLogicPage>(root.ThenList(), 30);

    EXPECT_EQ(Next(10), 23);
    EXPECT_EQ(Next(23), 30);
    EXPECT_EQ(Previous(30), 23);
    EXPECT_EQ(Position(30), 3);
    EXPECT_EQ(Next(21), 10); // off the path now
    EXPECT_EQ(Next(22), 10); // a navigation page is never on it

    answers.Choose(1, 5); // the path is recomputed at every call
    EXPECT_EQ(Next(10), 21);
    EXPECT_EQ(Next(21), 30);
    EXPECT_EQ(Previous(30), 21);
    EXPECT_EQ(Next(23), 10);
}

TEST_F(NavigationTest, MapsPagesThroughTheRotationMap) {
    for (int32_t id : {10, 11, 12, 13, 14}) {
        Add<TSurveyLogicPage>(root.ThenList(), id);
    }
    AddGroup(root, "G", {"11", "12", "13"});
    status.RotationTemplatePages = {"11", "12", "13"};
    status.RotationShownPages = {"13", "11", "12"};

    EXPECT_EQ(First(), 10);
    EXPECT_EQ(Next(10), 13); // template 11
    EXPECT_EQ(Next(13), 11); // 13 unmaps to 11, whose successor 12 maps to 11
    EXPECT_EQ(Next(11), 12); // 11 unmaps to 12, successor 13 maps to 12
    EXPECT_EQ(Next(12), 14);
    EXPECT_EQ(Previous(11), 13);
    EXPECT_EQ(Previous(14), 12);
    EXPECT_EQ(Position(12), 4);
    EXPECT_EQ(Position(14), 5);
    // The stored map was used as it stands.
    EXPECT_EQ(status.RotationShownPages, (TStringList{"13", "11", "12"}));
}

TEST_F(NavigationTest, PositionEndsOnAMapThatGoesInCircles) {
    for (int32_t id : {10, 11, 12}) {
        Add<TSurveyLogicPage>(root.ThenList(), id);
    }
    // Two template pages shown as the same page: stepping back from 12 leads to 12 again.
    AddGroup(root, "G", {"12", "11"});
    status.RotationTemplatePages = {"12", "11"};
    status.RotationShownPages = {"50", "50"};
    EXPECT_EQ(Previous(50), 50);
    EXPECT_EQ(Position(50), 5); // stopped after as many steps as the path has pages, plus one
    // A shown list shorter than the template list leaves the ids that have no counterpart as they are.
    status.RotationShownPages = {"50"};
    EXPECT_EQ(Next(10), 11);
    EXPECT_EQ(UnmapPageID(status, 50), 12);
}

TEST_F(NavigationTest, FirstLookupDrawsTheMapWhenItIsEmpty) {
    FixedClock clock;
    for (int32_t id : {21, 22, 23}) {
        Add<TSurveyLogicPage>(root.ThenList(), id);
    }
    AddGroup(root, "G", {"21", "22", "23"});
    // Seed 32707123 (21 whole days added to the date do not change the millisecond of the day).
    // Draws below 3, 2, 1: 1, 1, 0, so the shown order is 22, 23, 21.
    EXPECT_EQ(First(), 22);
    EXPECT_EQ(status.RotationTemplatePages, (TStringList{"21", "22", "23"}));
    EXPECT_EQ(status.RotationShownPages, (TStringList{"22", "23", "21"}));
    EXPECT_EQ(Next(22), 23);
    EXPECT_EQ(Next(23), 21);
    EXPECT_EQ(Next(21), -1);
}

TEST(RandomRotatePagesShuffle, FixedSeedGivesAFixedOrderAndReseedsTheGenerator) {
    FixedClock clock;
    TRandomRotatePages group;
    group.TemplateIDs = {"11", "12", "13", "14", "15"};
    group.ShuffledIDs = {"old"};
    SetRandSeed(1);
    ShuffleRandomRotatePages(group);
    // seed 32707123; each draw: seed := seed * 134775813 + 1 mod 2^32, index = (seed * n) >> 32
    //   2293868288 * 5 >> 32 = 2   -> 13   pool 11 12 14 15
    //   2646360833 * 4 >> 32 = 2   -> 14   pool 11 12 15
    //   1195496198 * 3 >> 32 = 0   -> 11   pool 12 15
    //    491271967 * 2 >> 32 = 0   -> 12   pool 15
    //   2144145308 * 1 >> 32 = 0   -> 15
    EXPECT_EQ(group.ShuffledIDs, (TStringList{"13", "14", "11", "12", "15"}));
    EXPECT_EQ(group.TemplateIDs, (TStringList{"11", "12", "13", "14", "15"}));
    EXPECT_EQ(GetRandSeed(), 2144145308u);

    TRandomRotatePages empty;
    empty.ShuffledIDs = {"1"};
    ShuffleRandomRotatePages(empty);
    EXPECT_TRUE(empty.ShuffledIDs.empty());
    EXPECT_EQ(GetRandSeed(), 32707123u); // seeded, nothing drawn

    TRandomRotatePages bad;
    bad.TemplateIDs = {"p1", "2"};
    bad.ShuffledIDs = {"2", "p1"};
    EXPECT_THROW(ShuffleRandomRotatePages(bad), EConvertError);
    EXPECT_EQ(bad.ShuffledIDs, (TStringList{"2", "p1"}));
}

TEST(RotationMap, GroupsOfOneMillisecondShareTheirPermutationAndAFailedDrawKeepsTheMap) {
    FixedClock clock;
    TRandomRotatePagesCollec groups;
    for (const auto& [key, ids] : {std::pair<std::string, TStringList>{"A", {"21", "22", "23"}},
                                   std::pair<std::string, TStringList>{"B", {"31", "32", "33"}}}) {
        auto group = std::make_unique<TRandomRotatePages>();
        group->TemplateIDs = ids;
        groups.Add(key, group.release());
    }
    TRespondentStatus status;
    BuildRotationMap(status, groups);
    EXPECT_EQ(status.RotationTemplatePages, (TStringList{"21", "22", "23", "31", "32", "33"}));
    EXPECT_EQ(status.RotationShownPages, (TStringList{"22", "23", "21", "32", "33", "31"}));
    EXPECT_EQ(MapPageID(status, 31, groups), 32);
    EXPECT_EQ(MapPageID(status, 40, groups), 40); // in no group
    EXPECT_EQ(UnmapPageID(status, 32), 31);
    EXPECT_EQ(UnmapPageID(status, 40), 40);

    auto broken = std::make_unique<TRandomRotatePages>();
    broken->TemplateIDs = {"page"};
    groups.Add("C", broken.release());
    EXPECT_THROW(BuildRotationMap(status, groups), EConvertError);
    EXPECT_EQ(status.RotationTemplatePages, (TStringList{"21", "22", "23", "31", "32", "33"}));
    EXPECT_EQ(status.RotationShownPages, (TStringList{"22", "23", "21", "32", "33", "31"}));
}

TEST_F(NavigationTest, ProgressCountsIndicatorPagesOverTheWholeTree) {
    // root: then [10 H, branch 20 (false): then [21 H], else [navigation 22 H, 23]], else [40 H, 41 H]
    Add<TSurveyLogicPage>(root.ThenList(), 10).ProgressFlag = true;
    TSurveyLogicBranch& branch = AddBranch(root.ThenList(), 20);
    ChoosesAnswer5(branch.Condition());
    Add<TSurveyLogicPage>(branch.ThenList(), 21).ProgressFlag = true;
    Add<TSurveyLogicNavigationPage>(branch.ElseList(), 22).ProgressFlag = true;
    Add<TSurveyLogicPage>(branch.ElseList(), 23);
    Add<TSurveyLogicPage>(root.ElseList(), 40).ProgressFlag = true;
    Add<TSurveyLogicPage>(root.ElseList(), 41).ProgressFlag = true;

    // Four indicator pages (the navigation page does not count), conditions not looked at.
    EXPECT_EQ(Progress(10), 0);
    EXPECT_EQ(Progress(21), 33);
    EXPECT_EQ(Progress(40), 66);
    EXPECT_EQ(Progress(41), 100);
    EXPECT_EQ(Progress(23), -7); // no indicator
    EXPECT_EQ(Progress(22), -7); // navigation pages are not listed
    EXPECT_EQ(Progress(99), -7); // no page of the tree

    // Positions are counted in shown ids: 40 is shown in the place of 10.
    status.RotationTemplatePages = {"10", "40"};
    status.RotationShownPages = {"40", "10"};
    EXPECT_EQ(Progress(40), 0);
    EXPECT_EQ(Progress(10), 66);

    TSurveyLogicBranch single;
    Add<TSurveyLogicPage>(single.ThenList(), 10).ProgressFlag = true;
    int percent = 50;
    GetProgressPercent(single, status, 10, percent);
    EXPECT_EQ(percent, 0);

    // The whole percentage of pages passed, also where c / (t - 1) * 100 in binary floating point
    // falls just below it (29 of 50 pages passed is 58 %, not 57 %).
    TSurveyLogicBranch longSurvey;
    for (int32_t id = 100; id < 151; ++id) {
        Add<TSurveyLogicPage>(longSurvey.ThenList(), id).ProgressFlag = true;
    }
    for (const auto& [page, expected] : {std::pair{129, 58}, {125, 50}, {150, 100}, {101, 2}}) {
        GetProgressPercent(longSurvey, status, page, percent);
        EXPECT_EQ(percent, expected) << page;
    }
}

TEST_F(NavigationTest, SeenQuestionsFollowThePathUpToTheCurrentPage) {
    // Pages 10 (questions 100, 101), 11 (102), 12 (103) on the path; 13 off it (104).
    const auto page = [&](TObjectCollection& list, int32_t id, TStringList questions) {
        TSurveyLogicPage& node = Add<TSurveyLogicPage>(list, id);
        node.Light = true;
        node.QuestionIDs = std::move(questions);
    };
    page(root.ThenList(), 10, {"100", "101", "999"}); // 999 is not in the question table
    page(root.ThenList(), 11, {"102"});
    page(root.ThenList(), 12, {"103"});
    page(root.ElseList(), 13, {"104"});
    for (int32_t id : {100, 101, 102, 103, 104}) {
        answers.AddQuestion(id);
    }
    // An address-book question: never rendered on a page.
    answers.AddQuestion(105, "TABQuestionItem");
    // 101 shows only when its condition holds; an inactive condition counts for nothing.
    auto* falseField = new TAdressBookFieldExpression;
    falseField->Operator = coContain;
    falseField->Value = "zz";
    auto& condition = PutCondition(answers.Items.Question(101), falseField);
    auto* alsoFalse = new TAdressBookFieldExpression;
    alsoFalse->Operator = coContain;
    alsoFalse->Value = "zz";
    PutCondition(answers.Items.Question(102), alsoFalse, false);

    std::unique_ptr<TObjectCollection> nodes = root.GetPages(false, true);
    const auto seen = [&](bool stop) {
        TStringList output;
        GetSeenQuestionIDs(root, status, *context, *nodes, stop, output);
        return output;
    };

    // No answer date: only the questions that no page renders.
    EXPECT_EQ(seen(false), (TStringList{"105"}));

    status.AnswerDate = "202403150905";
    status.CurrentPage = 12;
    EXPECT_EQ(seen(true), (TStringList{"100", "102", "105"}));
    EXPECT_EQ(seen(false), (TStringList{"100", "102", "103", "105"}));
    status.HasAnswered = true; // a completed status is not stopped at its current page
    EXPECT_EQ(seen(true), (TStringList{"100", "102", "103", "105"}));

    condition.A = false;
    EXPECT_EQ(seen(true), (TStringList{"100", "101", "102", "103", "105"}));

    // A rotated position shows the questions of the page shown there; the output is appended to.
    status.RotationTemplatePages = {"11", "12"};
    status.RotationShownPages = {"12", "11"};
    status.HasAnswered = false;
    status.CurrentPage = 11;
    TStringList output{"x"};
    GetSeenQuestionIDs(root, status, *context, *nodes, true, output);
    EXPECT_EQ(output, (TStringList{"x", "100", "101", "103", "105"}));
}

TEST_F(NavigationTest, JumpTargetsAreTheDirectPagesOutsideTheGroups) {
    Add<TSurveyLogicPage>(root.ThenList(), 10);
    Add<TSurveyLogicPage>(root.ThenList(), 11);
    Add<TSurveyLogicNavigationPage>(root.ThenList(), 12);
    TSurveyLogicBranch& branch = AddBranch(root.ThenList(), 20);
    Add<TSurveyLogicPage>(branch.ThenList(), 21);
    Add<TSurveyLogicPage>(root.ThenList(), 30);
    Add<TSurveyLogicPage>(root.ElseList(), 40);
    AddGroup(root, "G", {"11", "21"});

    std::unique_ptr<TObjectCollection> targets = GetPagesOutsideRotations(root);
    ASSERT_EQ(targets->Count(), 2);
    EXPECT_EQ(targets->KeyAt(0), "10");
    EXPECT_EQ(targets->KeyAt(1), "30");
    EXPECT_EQ(targets->ObjectAt(0), nullptr);
}

} // namespace
} // namespace oxbrow
