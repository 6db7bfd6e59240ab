#include "survey/SurveyLogicErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/SurveyLogic.h"
#include "tests/support/FakeConditionModel.h"
#include "tests/support/FakeLogicPages.h"

namespace oxbrow {
namespace {

// A survey whose root (always true) is checked as the first and last page a respondent sees.
struct TCheckedSurvey {
    TCheckedSurvey() {
        root.Condition().Tokens().Add("", new TAlwaysTrueExpression);
        TFakeQuestion& question = model.AddQuestion(5);
        question.AnswerIDs = {"1"};
    }

    // A question page in the branch's then-list (else-list) with buttons by letters: P previous,
    // N next, C close, R print.
    TFakeLogicPageItem& Page(TSurveyLogicBranch& branch, int32_t id, const std::string& buttons,
                             bool inElseList = false) {
        return Node<TSurveyLogicPage>(branch, id, buttons, inElseList);
    }
    TFakeLogicPageItem& Navigation(TSurveyLogicBranch& branch, int32_t id, const std::string& buttons,
                                   bool inElseList = false) {
        return Node<TSurveyLogicNavigationPage>(branch, id, buttons, inElseList);
    }
    // A branch with an always-true condition.
    TSurveyLogicBranch& Branch(TSurveyLogicBranch& parent, int32_t id, bool inElseList = false) {
        auto branch = std::make_unique<TSurveyLogicBranch>();
        branch->ID = id;
        branch->Condition().Tokens().Add("", new TAlwaysTrueExpression);
        (inElseList ? parent.ElseList() : parent.ThenList()).Add(IntToStr(id), branch.get());
        return *branch.release();
    }

    bool Check() {
        TSurveyLogicCheck check{model.Questions, errors,           lastPages,          firstPages,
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

    TFakeLogicPageMakerScope pages;
    TFakeConditionModel model;
    TSurveyLogicBranch root;
    TObjectCollection errors{1};
    TStringList lastPages;
    TStringList firstPages;
    TObjectCollection jumpTargets;
    bool UploadsForbidden = false;
    bool DocumentsForbidden = false;
    const TSurveyLogic* LastNode = nullptr;

private:
    template <class T>
    TFakeLogicPageItem& Node(TSurveyLogicBranch& branch, int32_t id, const std::string& buttons,
                             bool inElseList) {
        auto node = std::make_unique<T>();
        node->ID = id;
        auto& page = dynamic_cast<TFakeLogicPageItem&>(*node->PageItem());
        for (const char button : buttons) {
            page.AddButton(static_cast<int32_t>(std::string("PNCR").find(button)));
        }
        LastNode = node.get();
        (inElseList ? branch.ElseList() : branch.ThenList()).Add(IntToStr(id), node.get());
        node.release();
        return page;
    }
};

// Whether the respondent chose the answer of the question.
TAnswerBoolExpression* AnswerOf(int32_t questionID, int32_t answerID) {
    auto* answer = new TAnswerBoolExpression;
    answer->SetQuestionID(questionID);
    answer->SetAnswerID(answerID);
    return answer;
}

TDrawingItem& WithAction(TDrawingItem& question, int32_t action) {
    AddFakeAttribute<TFakeAnswerActionAttribute>(question).Action = action;
    return question;
}

// The item and node the first finding concerns (a null node: not checked).
struct TFocus {
    const TDrawingItem* Item = nullptr;
    const TSurveyLogic* Node = nullptr;
};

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
             s.Page(s.root, 11, "C");
             return TFocus{nullptr, s.LastNode};
         },
         {3},
         true},
        {"no next button",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "");
             s.Page(s.root, 11, "PC");
             return TFocus{};
         },
         {4},
         true},
        {"previous button on the first page",
         [](TCheckedSurvey& s) {
             return TFocus{s.Page(s.root, 10, "PC").Top().GetChild(0), s.LastNode};
         },
         {5},
         false},
        {"next button on the last page",
         [](TCheckedSurvey& s) { return TFocus{s.Page(s.root, 10, "NC").Top().GetChild(0)}; },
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
             const TDrawingItem* close = s.Page(s.root, 10, "NC").Top().GetChild(1);
             s.Page(s.root, 11, "PC");
             return TFocus{close};
         },
         {8},
         true},
        {"invalid display condition",
         [](TCheckedSurvey& s) {
             TDrawingItem& question = s.Page(s.root, 10, "C").AddQuestion(7);
             AddFakeAttribute<TFakeConditionAttribute>(question).Filter.Tokens().Add("a", AnswerOf(99, 1));
             return TFocus{&question};
         },
         {9},
         false},
        {"inactive invalid display condition",
         [](TCheckedSurvey& s) {
             TDrawingItem& question = s.Page(s.root, 10, "C").AddQuestion(7);
             auto& condition = AddFakeAttribute<TFakeConditionAttribute>(question);
             condition.Filter.Tokens().Add("a", AnswerOf(99, 1));
             condition.Active = false;
             return TFocus{};
         },
         {},
         true},
        {"questions of different sizes rotate",
         [](TCheckedSurvey& s) {
             TFakeLogicPageItem& page = s.Page(s.root, 10, "C");
             AddFakeAttribute<TFakeRotateAttribute>(page.Top()).SameSizes = false;
             return TFocus{&page};
         },
         {11},
         false},
        {"answers of different sizes rotate",
         [](TCheckedSurvey& s) {
             TFakeLogicPageItem& page = s.Page(s.root, 10, "C");
             AddFakeAttribute<TFakeRotateAttribute>(page.AddQuestion(7)).SameSizes = false;
             return TFocus{&page};
         },
         {12},
         false},
        {"inactive rotation",
         [](TCheckedSurvey& s) {
             TFakeLogicPageItem& page = s.Page(s.root, 10, "C");
             auto& rotation = AddFakeAttribute<TFakeRotateAttribute>(page.Top());
             rotation.SameSizes = false;
             rotation.Active = false;
             return TFocus{};
         },
         {},
         true},
        {"button on a navigation page",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "C");
             return TFocus{&s.Navigation(s.root, 11, "R", true), s.LastNode};
         },
         {14},
         false},
        {"progress bar on a navigation page",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "C");
             TFakeLogicPageItem& navigation = s.Navigation(s.root, 11, "", true);
             navigation.AddItem("TProgressBarItem");
             return TFocus{&navigation};
         },
         {15},
         false},
        {"question on a navigation page",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "C");
             TFakeLogicPageItem& navigation = s.Navigation(s.root, 11, "", true);
             navigation.AddItem("TQuestionItem");
             return TFocus{&navigation};
         },
         {16},
         false},
        {"link to a page that is no jump target",
         [](TCheckedSurvey& s) {
             TDrawingItem& link = s.Page(s.root, 10, "C").AddItem("TFakeLink");
             AddFakeAttribute<TFakeGotoAttribute>(link, 12);
             return TFocus{&link};
         },
         {18},
         false},
        {"link to a jump target",
         [](TCheckedSurvey& s) {
             AddFakeAttribute<TFakeGotoAttribute>(s.Page(s.root, 10, "C").AddItem("TFakeLink"), 12);
             s.jumpTargets.Add("12", nullptr);
             return TFocus{};
         },
         {},
         true},
        {"link to the page itself",
         [](TCheckedSurvey& s) {
             TDrawingItem& link = s.Page(s.root, 10, "C").AddItem("TFakeLink");
             AddFakeAttribute<TFakeGotoAttribute>(link, 10);
             return TFocus{&link};
         },
         {19},
         true},
        {"link without target",
         [](TCheckedSurvey& s) {
             TDrawingItem& link = s.Page(s.root, 10, "C").AddItem("TFakeLink");
             AddFakeAttribute<TFakeGotoAttribute>(link, -1);
             return TFocus{&link};
         },
         {20},
         false},
        {"image conditions on a deleted question",
         [](TCheckedSurvey& s) {
             TFakeImageContainer& images = s.Page(s.root, 10, "C").AddImageContainer();
             images.ConditionsValid = false;
             return TFocus{&images};
         },
         {21},
         false},
        {"image not set",
         [](TCheckedSurvey& s) {
             TFakeImageContainer& images = s.Page(s.root, 10, "C").AddImageContainer();
             images.AllImages = false;
             return TFocus{&images};
         },
         {22},
         true},
        {"branch of navigation pages only",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "C");
             TSurveyLogicBranch& branch = s.Branch(s.root, 50, true);
             s.Navigation(branch, 51, "");
             return TFocus{nullptr, &branch};
         },
         {23},
         true},
        {"upload question not allowed",
         [](TCheckedSurvey& s) {
             TFakeLogicPageItem& page = s.Page(s.root, 10, "C");
             page.UploadQuestion = true;
             s.UploadsForbidden = true;
             return TFocus{&page};
         },
         {24},
         false},
        {"upload question allowed",
         [](TCheckedSurvey& s) {
             s.Page(s.root, 10, "C").UploadQuestion = true;
             return TFocus{};
         },
         {},
         true},
        {"document link not allowed",
         [](TCheckedSurvey& s) {
             TFakeLogicPageItem& page = s.Page(s.root, 10, "C");
             page.DownloadDocument = true;
             page.DocumentLanguage = "en";
             s.DocumentsForbidden = true;
             return TFocus{&page};
         },
         {25},
         false},
        {"document missing in the language",
         [](TCheckedSurvey& s) {
             TFakeLogicPageItem& page = s.Page(s.root, 10, "C");
             page.DownloadDocument = true;
             page.DocumentLanguage = "fr";
             return TFocus{&page};
         },
         {26},
         false},
        {"question goes to a next page that does not exist",
         [](TCheckedSurvey& s) { return TFocus{&WithAction(s.Page(s.root, 10, "C").AddQuestion(7), 1)}; },
         {27},
         false},
        {"question ends the survey before the last page",
         [](TCheckedSurvey& s) {
             TDrawingItem& question = WithAction(s.Page(s.root, 10, "N").AddQuestion(7), 2);
             s.Page(s.root, 11, "PC");
             return TFocus{&question};
         },
         {28},
         true},
        {"question goes to the next page among several",
         [](TCheckedSurvey& s) {
             TFakeLogicPageItem& page = s.Page(s.root, 10, "");
             WithAction(page.AddQuestion(7), 1);
             page.AddQuestion(8);
             s.Page(s.root, 11, "PC");
             return TFocus{};
         },
         {29},
         true},
        {"question ends the survey among several",
         [](TCheckedSurvey& s) {
             TFakeLogicPageItem& page = s.Page(s.root, 10, "");
             page.AddQuestion(7);
             WithAction(page.AddQuestion(8), 2);
             return TFocus{};
         },
         {30},
         true},
        {"single question ends the survey on the last page",
         [](TCheckedSurvey& s) {
             WithAction(s.Page(s.root, 10, "").AddQuestion(7), 2);
             return TFocus{};
         },
         {},
         true},
        {"inactive answer action",
         [](TCheckedSurvey& s) {
             TDrawingItem& question = s.Page(s.root, 10, "C").AddQuestion(7);
             AddFakeAttribute<TFakeAnswerActionAttribute>(question).Active = false;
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
        if (survey.errors.Count() > 0) {
            const TSurveyLogicError& finding = survey.Finding(0);
            EXPECT_EQ(finding.Item, focus.Item) << c.Name;
            if (focus.Node != nullptr) {
                EXPECT_EQ(finding.Node, focus.Node) << c.Name;
            }
            EXPECT_EQ(finding.Blocking, !c.Result) << c.Name;
            EXPECT_EQ(finding.Extra, 0) << c.Name;
        }
    }
}

TEST(SurveyLogicErrors, FindingsComeInStepOrderAndEveryButtonCounts) {
    TCheckedSurvey survey;
    TFakeLogicPageItem& page = survey.Page(survey.root, 10, "PPN");
    page.AddImageContainer().AllImages = false;
    WithAction(page.AddQuestion(7), 1);
    EXPECT_FALSE(survey.Check());
    // 27 (question), 5 twice (buttons), 6 (button), 7, 22 (container).
    EXPECT_EQ(survey.Codes(), (std::vector<int>{27, 5, 5, 6, 7, 22}));
    EXPECT_EQ(survey.Finding(1).Item, page.Top().GetChild(0));
    EXPECT_EQ(survey.Finding(2).Item, page.Top().GetChild(1));
}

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

TEST(SurveyLogicErrors, TextsAreTheResourceTexts) {
    EXPECT_EQ(SurveyLogicErrorText(1), " : Logic Branch condition is undefined.");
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
