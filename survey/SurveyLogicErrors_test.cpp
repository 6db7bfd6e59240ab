/*
 * Builds small surveys in memory, runs the logic check on them and compares the findings with what
 * is expected. TCheckedSurvey holds the tree and everything the check refers to: a test first adds
 * pages, branches and items, then calls Check, which fills the error and page lists that Codes and
 * Finding read. Check does not empty those lists, so each survey object is checked once. Most
 * rules are covered by one table whose rows each start from a fresh survey; the other tests deal
 * with the order of findings, first and last pages, print buttons and texts.
 */
#include "survey/SurveyLogicErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Commun/Documents.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "items/ImageContainers.h"
#include "items/ItemSupport.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// A survey whose root (always true) is checked as the first and last page a respondent sees.
struct TCheckedSurvey {
    // Question 5 with answer 1 is the only question conditions can validly refer to, so answer 99
    // or question 99 makes a dangling reference. The root needs its token because an empty
    // condition would itself be reported as code 1.
    TCheckedSurvey() {
        root.Condition().Tokens().Add("", new TAlwaysTrueExpression);
        items.Add(NewTestQuestion(5, "TSingleChoiceQuestionItem"));
        AddTestAnswer(items.Question(5), "TOptionButtonItem", 1, "Yes");
    }

    // A question page in the branch's then-list (else-list) with buttons by letters: P previous,
    // N next, C close, R print.
    TPageItem& Page(TSurveyLogicBranch& branch, int32_t id, const std::string& buttons,
                    bool inElseList = false) {
        return Node<TSurveyLogicPage>(branch, id, buttons, inElseList);
    }
    TPageItem& Navigation(TSurveyLogicBranch& branch, int32_t id, const std::string& buttons,
                          bool inElseList = false) {
        return Node<TSurveyLogicNavigationPage>(branch, id, buttons, inElseList);
    }
    // A branch with an always-true condition.
    TSurveyLogicBranch& Branch(TSurveyLogicBranch& parent, int32_t id, bool inElseList = false) {
        // The unique_ptr keeps the branch until Add has returned, so nothing leaks if Add throws;
        // after that the parent's list is in charge of it.
        auto branch = std::make_unique<TSurveyLogicBranch>();
        branch->ID = id;
        branch->Condition().Tokens().Add("", new TAlwaysTrueExpression);
        (inElseList ? parent.ElseList() : parent.ThenList()).Add(IntToStr(id), branch.get());
        return *branch.release();
    }

    // The root is checked as first and last at once, so a lone page in its then-list must be fit
    // for both places. The result is false when a blocking finding was raised.
    bool Check() {
        // The initialisers follow the declaration order of TSurveyLogicCheck, where LastPages
        // comes before FirstPages. Both are TStringList references, so swapping them would compile
        // and silently exchange the results.
        TSurveyLogicCheck check{items.Questions, errors,           lastPages,          firstPages,
                                jumpTargets,     UploadsForbidden, DocumentsForbidden, "en"};
        bool containsPage = false;
        return root.Validate(check, true, true, containsPage);
    }

    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (int i = 0; i < errors.Count(); ++i) {
            codes.push_back(dynamic_cast<const TSurveyLogicError&>(*errors.ObjectAt(i)).Code);
        }
        return codes;
    }
    const TSurveyLogicError& Finding(int position) const {
        return dynamic_cast<const TSurveyLogicError&>(*errors.ObjectAt(position));
    }

    TTestItemTables items;
    // Declared before root, so it is destroyed after the pages whose links were made with it.
    TDocumentContainer document; // of the document links
    TSurveyLogicBranch root;
    // Declared after root, so the findings, which point to nodes and items without owning them,
    // are gone before the tree is.
    TObjectCollection errors{1};
    TStringList lastPages;
    TStringList firstPages;
    TObjectCollection jumpTargets;
    bool UploadsForbidden = false;
    bool DocumentsForbidden = false;
    // The page node that Page or Navigation made last; Branch does not change it. Cases read it
    // because those helpers return the page item, not the node.
    const TSurveyLogic* LastNode = nullptr;

private:
    template <class T>
    TPageItem& Node(TSurveyLogicBranch& branch, int32_t id, const std::string& buttons, bool inElseList) {
        auto node = std::make_unique<T>();
        node->ID = id;
        auto& page = dynamic_cast<TPageItem&>(*node->PageItem());
        for (const char button : buttons) {
            // The letter's position is the action number: P gives 0, N 1, C 2 and R 3. For any
            // other letter find returns npos, which becomes -1 here, so callers must keep to these
            // four.
            AddPageButton(TopOf(page), static_cast<int32_t>(std::string("PNCR").find(button)));
        }
        LastNode = node.get();
        (inElseList ? branch.ElseList() : branch.ThenList()).Add(IntToStr(id), node.get());
        node.release();
        return page;
    }
};

// Whether the respondent chose the answer of the question.
TAnswerBoolExpression* AnswerOf(int32_t questionID, int32_t answerID) {
    // The caller has to hand the result to an owner, such as a condition's token list. The ids are
    // not checked here, which is how cases get references to missing questions and answers.
    auto* answer = new TAnswerBoolExpression;
    answer->SetQuestionID(questionID);
    answer->SetAnswerID(answerID);
    return answer;
}

// Action 1 leads to the next page and 2 ends the survey once the question is answered. Returning
// the question lets a case take its address in the same expression.
TDrawingItem& WithAction(TDrawingItem& question, int32_t action) {
    PutAnswerAction(question, action);
    return question;
}

// A question of the page's top container.
TDrawingItem& QuestionOn(TPageItem& page, int32_t id) {
    return AddPageQuestion(TopOf(page), id);
}

// The item and node the first finding concerns (a null node: not checked).
struct TFocus {
    // Compared even when null, unlike Node: a case that returns TFocus{} and expects a finding
    // also requires that the finding names no item.
    const TDrawingItem* Item = nullptr;
    const TSurveyLogic* Node = nullptr;
};

// Build shapes a fresh survey, Codes is the complete list of findings expected and Result the
// verdict. No row expects more than one finding, so checking the focus and the blocking flag on
// the first one is enough.
TEST(SurveyLogicErrors, EachCheckOnAMinimalSurvey) {
    const struct {
        const char* Name;
        std::function<TFocus(TCheckedSurvey&)> Build;
        std::vector<int> Codes;
        bool Result;
    } cases[] = {
        {"sound single page",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "C");
             return TFocus{};
         },
         {},
         true},
        {"undefined condition",
         [](TCheckedSurvey& s) {
             TSurveyLogicBranch& branch = s.Branch(s.root, 50);
             branch.Condition().Tokens().Clear();
             s.Page(branch, 10, "C");
             return TFocus{nullptr, &branch};
         },
         {1},
         false},
        {"condition on a deleted answer",
         [](TCheckedSurvey& s) {
             // The always-true token has to go, or the list would hold two operands with no
             // operator between them. Question 5 exists but has only answer 1, so answer 99 makes
             // the condition invalid (2) rather than undefined (1).
             TSurveyLogicBranch& branch = s.Branch(s.root, 50);
             branch.Condition().Tokens().Clear();
             branch.Condition().Tokens().Add("a", AnswerOf(5, 99));
             s.Page(branch, 10, "C");
             return TFocus{nullptr, &branch};
         },
         {2},
         false},
        {"no previous button",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "N");
             // Page 10 is first and may lack a previous button; page 11 comes after it and may
             // not. LastNode is page 11 by the time it is read.
             s.Page(s.root, 11, "C");
             return TFocus{nullptr, s.LastNode};
         },
         {3},
         true},
        {"no next button",
         [](TCheckedSurvey& s) {
             // A close button is missed only on the last page, so page 10 gives code 4 and not 7
             // as well.
             s.Page(s.root, 10, "");
             s.Page(s.root, 11, "PC");
             return TFocus{};
         },
         {4},
         true},
        {"previous button on the first page",
         [](TCheckedSurvey& s) {
             // Members of a braced list are initialised left to right, so Page has already set
             // LastNode when the second member is read. Child 0 is the P of "PC".
             return TFocus{TopOf(s.Page(s.root, 10, "PC")).GetChild(0), s.LastNode};
         },
         {5},
         false},
        {"next button on the last page",
         [](TCheckedSurvey& s) { return TFocus{TopOf(s.Page(s.root, 10, "NC")).GetChild(0)}; },
         {6},
         false},
        {"no close button",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "");
             return TFocus{};
         },
         {7},
         true},
        {"close button before the end",
         [](TCheckedSurvey& s) {
             const TDrawingItem* close = TopOf(s.Page(s.root, 10, "NC")).GetChild(1);
             s.Page(s.root, 11, "PC");
             return TFocus{close};
         },
         {8},
         true},
        {"invalid display condition",
         [](TCheckedSurvey& s) {
             TDrawingItem& question = QuestionOn(s.Page(s.root, 10, "C"), 7);
             PutCondition(question, AnswerOf(99, 1));
             return TFocus{&question};
         },
         {9},
         false},
        {"inactive invalid display condition",
         [](TCheckedSurvey& s) {
             TDrawingItem& question = QuestionOn(s.Page(s.root, 10, "C"), 7);
             PutCondition(question, AnswerOf(99, 1), false);
             return TFocus{};
         },
         {},
         true},
        {"questions of different sizes rotate",
         [](TCheckedSurvey& s) {
             TPageItem& page = s.Page(s.root, 10, "C");
             // Both questions are 200 wide, but 50 and 80 (140 - 60) high. The finding names the
             // page rather than either question.
             QuestionOn(page, 7).Rect = {0, 0, 200, 50};
             QuestionOn(page, 8).Rect = {0, 60, 200, 140};
             PutRotation(TopOf(page), {"7", "8"});
             return TFocus{&page};
         },
         {11},
         false},
        {"answers of different sizes rotate",
         [](TCheckedSurvey& s) {
             TPageItem& page = s.Page(s.root, 10, "C");
             TQuestionItem& question = AddPageQuestion(TopOf(page), 7, "TSingleChoiceQuestionItem");
             // Here the heights agree at 20 and the widths differ, 100 against 140, so a
             // difference in one dimension is enough. The rotation sits on the question and lists
             // answer ids, yet the finding still names the page.
             AddTestAnswer(question, "TOptionButtonItem", 71, "a").Rect = {0, 0, 100, 20};
             AddTestAnswer(question, "TOptionButtonItem", 72, "b").Rect = {0, 30, 140, 50};
             PutRotation(question, {"71", "72"});
             return TFocus{&page};
         },
         {12},
         false},
        {"inactive rotation",
         [](TCheckedSurvey& s) {
             TPageItem& page = s.Page(s.root, 10, "C");
             QuestionOn(page, 7).Rect = {0, 0, 200, 50};
             QuestionOn(page, 8).Rect = {0, 60, 200, 140};
             PutRotation(TopOf(page), {"7", "8"}, false);
             return TFocus{};
         },
         {},
         true},
        {"button on a navigation page",
         [](TCheckedSurvey& s) {
             // With the navigation page in the else-list, page 10 stays first and last in its own
             // list, and the root still holds a question page, so no 23 is added. The next two
             // cases use the same layout.
             s.Page(s.root, 10, "C");
             return TFocus{&s.Navigation(s.root, 11, "R", true), s.LastNode};
         },
         {14},
         false},
        {"progress bar on a navigation page",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "C");
             TPageItem& navigation = s.Navigation(s.root, 11, "", true);
             AddTestItem(TopOf(navigation), "TProgressBarItem", 0, "");
             return TFocus{&navigation};
         },
         {15},
         false},
        {"question on a navigation page",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "C");
             TPageItem& navigation = s.Navigation(s.root, 11, "", true);
             AddPageQuestion(TopOf(navigation), 7);
             return TFocus{&navigation};
         },
         {16},
         false},
        {"link to a page that is no jump target",
         [](TCheckedSurvey& s) {
             TDrawingItem& link = AddPageLink(TopOf(s.Page(s.root, 10, "C")), 12);
             return TFocus{&link};
         },
         {18},
         false},
        {"link to a jump target",
         [](TCheckedSurvey& s) {
             AddPageLink(TopOf(s.Page(s.root, 10, "C")), 12);
             s.jumpTargets.Add("12", nullptr);
             return TFocus{};
         },
         {},
         true},
        {"link to the page itself",
         [](TCheckedSurvey& s) {
             // Page 10 is not among the jump targets either, yet only 19 is expected: a link to
             // its own page is judged apart from the target list, and does not block.
             TDrawingItem& link = AddPageLink(TopOf(s.Page(s.root, 10, "C")), 10);
             return TFocus{&link};
         },
         {19},
         true},
        {"link without target",
         [](TCheckedSurvey& s) {
             // -1 stands for no target and gives 20 alone, not 18 for a page that is not allowed.
             TDrawingItem& link = AddPageLink(TopOf(s.Page(s.root, 10, "C")), -1);
             return TFocus{&link};
         },
         {20},
         false},
        {"image conditions on a deleted question",
         [](TCheckedSurvey& s) {
             // The condition sits on the area's first child, but the finding names the whole area.
             // The 3 counts as an image that is set, unlike the -1 in the next case, so 22 stays
             // away.
             auto& images = AddImageArea(TopOf(s.Page(s.root, 10, "C")), 3);
             auto* condition = FindAttr<TMultipleImageConditionAttribute>(*images.GetChild(0),
                                                                          "TMultipleImageConditionAttribute");
             condition->GetFilter().Tokens().Add("a", AnswerOf(99, 1));
             return TFocus{&images};
         },
         {21},
         false},
        {"image not set",
         [](TCheckedSurvey& s) {
             auto& images = AddImageArea(TopOf(s.Page(s.root, 10, "C")), -1);
             return TFocus{&images};
         },
         {22},
         true},
        {"branch of navigation pages only",
         [](TCheckedSurvey& s) {
             // Page 10 satisfies the root. Branch 50 has only a navigation page, which does not
             // count as a page, so the finding concerns the inner branch.
             s.Page(s.root, 10, "C");
             TSurveyLogicBranch& branch = s.Branch(s.root, 50, true);
             s.Navigation(branch, 51, "");
             return TFocus{nullptr, &branch};
         },
         {23},
         true},
        {"upload question not allowed",
         [](TCheckedSurvey& s) {
             TPageItem& page = s.Page(s.root, 10, "C");
             AddPageQuestion(TopOf(page), 7, "TUploadQuestionItem");
             s.UploadsForbidden = true;
             return TFocus{&page};
         },
         {24},
         false},
        {"upload question allowed",
         [](TCheckedSurvey& s) {
             AddPageQuestion(TopOf(s.Page(s.root, 10, "C")), 7, "TUploadQuestionItem");
             return TFocus{};
         },
         {},
         true},
        {"document link not allowed",
         [](TCheckedSurvey& s) {
             // The document is in "en", the language Check asks for, so 26 cannot join 25.
             TPageItem& page = s.Page(s.root, 10, "C");
             AddDocumentLink(TopOf(page), "en", s.document);
             s.DocumentsForbidden = true;
             return TFocus{&page};
         },
         {25},
         false},
        {"document missing in the language",
         [](TCheckedSurvey& s) {
             TPageItem& page = s.Page(s.root, 10, "C");
             AddDocumentLink(TopOf(page), "fr", s.document);
             return TFocus{&page};
         },
         {26},
         false},
        {"question goes to a next page that does not exist",
         [](TCheckedSurvey& s) { return TFocus{&WithAction(QuestionOn(s.Page(s.root, 10, "C"), 7), 1)}; },
         {27},
         false},
        {"question ends the survey before the last page",
         [](TCheckedSurvey& s) {
             TDrawingItem& question = WithAction(QuestionOn(s.Page(s.root, 10, "N"), 7), 2);
             s.Page(s.root, 11, "PC");
             return TFocus{&question};
         },
         {28},
         true},
        {"question goes to the next page among several",
         [](TCheckedSurvey& s) {
             // The page has no next button and still gets no code 4: the answer action that leads
             // on stands in for it.
             TPageItem& page = s.Page(s.root, 10, "");
             WithAction(QuestionOn(page, 7), 1);
             QuestionOn(page, 8);
             s.Page(s.root, 11, "PC");
             return TFocus{};
         },
         {29},
         true},
        {"question ends the survey among several",
         [](TCheckedSurvey& s) {
             // Likewise the action that ends the survey stands in for the missing close button, so
             // 7 is absent here and in the next case.
             TPageItem& page = s.Page(s.root, 10, "");
             QuestionOn(page, 7);
             WithAction(QuestionOn(page, 8), 2);
             return TFocus{};
         },
         {30},
         true},
        {"single question ends the survey on the last page",
         [](TCheckedSurvey& s) {
             WithAction(QuestionOn(s.Page(s.root, 10, ""), 7), 2);
             return TFocus{};
         },
         {},
         true},
        {"inactive answer action",
         [](TCheckedSurvey& s) {
             TDrawingItem& question = QuestionOn(s.Page(s.root, 10, "C"), 7);
             // Active, action 1 on the last page would give 27, as in the case above; inactive, it
             // is ignored.
             PutAnswerAction(question, 1, false);
             return TFocus{};
         },
         {},
         true},
    };
    for (const auto& c : cases) {
        TCheckedSurvey survey;
        const TFocus focus = c.Build(survey);
        EXPECT_EQ(survey.Check(), c.Result) << c.Name;
        EXPECT_EQ(survey.Codes(), c.Codes) << c.Name;
        // Besides skipping rows without findings, this keeps Finding(0) off an empty list when an
        // expected finding fails to appear.
        if (survey.errors.Count() > 0) {
            const TSurveyLogicError& finding = survey.Finding(0);
            EXPECT_EQ(finding.Item, focus.Item) << c.Name;
            if (focus.Node != nullptr) {
                EXPECT_EQ(finding.Node, focus.Node) << c.Name;
            }
            // With a single finding, the verdict is false exactly when that finding blocks.
            EXPECT_EQ(finding.Blocking, !c.Result) << c.Name;
            EXPECT_EQ(finding.Extra, 0) << c.Name;
        }
    }
}

// A lone page breaks several rules at once. The question is added last and reported first, so the
// order follows the steps of the check and not the order of the page's children.
TEST(SurveyLogicErrors, FindingsComeInStepOrderAndEveryButtonCounts) {
    TCheckedSurvey survey;
    TPageItem& page = survey.Page(survey.root, 10, "PPN");
    AddImageArea(TopOf(page), -1);
    WithAction(QuestionOn(page, 7), 1);
    EXPECT_FALSE(survey.Check());
    // 27 (question), 5 twice (buttons), 6 (button), 7, 22 (container).
    EXPECT_EQ(survey.Codes(), (std::vector<int>{27, 5, 5, 6, 7, 22}));
    EXPECT_EQ(survey.Finding(1).Item, TopOf(page).GetChild(0));
    EXPECT_EQ(survey.Finding(2).Item, TopOf(page).GetChild(1));
}

// The two lists of a branch are alternatives, so each has its own first and last page. Page 10
// opens and 11 ends the then-list; page 20, alone in the nested branch, is both, and navigation
// page 21 is neither.
TEST(SurveyLogicErrors, FirstAndLastPagesOfEitherList) {
    TCheckedSurvey survey;
    survey.Page(survey.root, 10, "N");
    survey.Page(survey.root, 11, "PC");
    TSurveyLogicBranch& branch = survey.Branch(survey.root, 50, true);
    survey.Page(branch, 20, "C");
    survey.Navigation(branch, 21, "", true);
    EXPECT_TRUE(survey.Check());
    EXPECT_EQ(survey.Codes(), std::vector<int>{});
    EXPECT_EQ(survey.firstPages, (TStringList{"10", "20"}));
    EXPECT_EQ(survey.lastPages, (TStringList{"11", "20"}));
}

// A branch without a page never clears what a page of the same list already found, whatever
// their order.
TEST(SurveyLogicErrors, ABranchWithoutPageKeepsTheListsPage) {
    for (const bool pageFirst : {true, false}) {
        SCOPED_TRACE(pageFirst ? "page, then branch" : "branch, then page");
        TCheckedSurvey survey;
        TSurveyLogicBranch* branch = nullptr;
        if (!pageFirst)
            branch = &survey.Branch(survey.root, 20);
        survey.Page(survey.root, 10, "C");
        if (pageFirst)
            branch = &survey.Branch(survey.root, 20);
        survey.Navigation(*branch, 21, "");
        // Built here instead of through Check, because the test needs containsPage, which Check
        // keeps to itself.
        TSurveyLogicCheck check{survey.items.Questions, survey.errors, survey.lastPages,  survey.firstPages,
                                survey.jumpTargets,     false,         false,             "en"};
        bool containsPage = false;
        survey.root.Validate(check, true, true, containsPage);
        EXPECT_TRUE(containsPage);
        // Only the inner branch lacks a page.
        std::vector<const TSurveyLogic*> withoutPage;
        for (int i = 0; i < survey.errors.Count(); ++i)
            if (survey.Finding(i).Code == 23)
                withoutPage.push_back(survey.Finding(i).Node);
        EXPECT_EQ(withoutPage, std::vector<const TSurveyLogic*>{branch});
    }
}

// A print button is stored with the next-page action but prints: on the last page it is no Next
// button there, and on another page it stands in for none.
TEST(SurveyLogicErrors, APrintButtonStoredWithTheNextPageActionIsNoNextButton) {
    for (const bool onLastPage : {true, false}) {
        SCOPED_TRACE(onLastPage);
        TCheckedSurvey survey;
        // Page 10 has a next button only in the run that puts the print button on page 11. In the
        // other run the print button is all it has, and code 4 must still come.
        TPageItem& first = survey.Page(survey.root, 10, onLastPage ? "N" : "");
        TPageItem& last = survey.Page(survey.root, 11, "PC");
        TDrawingItem& print = AddTestItem(TopOf(onLastPage ? last : first), "TPrintButtonItem", 0, "");
        // Guards the premise that the print button carries action 1, as a next button does.
        // Without it the rest would prove nothing.
        ASSERT_EQ(FindAttr<TActionAttribute>(print, "TActionAttribute")->A, 1);
        EXPECT_TRUE(survey.Check()); // a missing Next button does not block
        EXPECT_EQ(survey.Codes(), onLastPage ? std::vector<int>{} : std::vector<int>{4});
    }
    // On a navigation page it is a button all the same.
    TCheckedSurvey survey;
    survey.Page(survey.root, 10, "NC");
    TPageItem& navigation = survey.Navigation(survey.root, 11, "");
    AddTestItem(TopOf(navigation), "TPrintButtonItem", 0, "");
    survey.Check();
    const std::vector<int> codes = survey.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 14), 1);
}

TEST(SurveyLogicErrors, TextsAreTheResourceTexts) {
    EXPECT_EQ(SurveyLogicErrorText(1), " : Logic Branch condition is undefined.");
    // The escaped backslash belongs to the text, which really ends in a backslash and a full stop.
    // The text exists although the checks do not raise code 17.
    EXPECT_EQ(SurveyLogicErrorText(17), " : A ranking question contains more ranks than selection items\\.");
    EXPECT_EQ(SurveyLogicErrorText(24), " : \"File\" questions are not authorized for your user account.");
    EXPECT_EQ(TSurveyLogicError(30, false, nullptr, nullptr).GetText(),
              " : A question is configured to end the survey when it is answered. Caution: several questions "
              "are included on this page.");
    EXPECT_EQ(SurveyLogicErrorText(0), "");
    EXPECT_EQ(SurveyLogicErrorText(31), "");
}

} // namespace
} // namespace oxbrow
