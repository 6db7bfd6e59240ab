// The answer step's intake of ratings, URL parameters and picture choices.
#include <gtest/gtest.h>

#include "Client/windows/AnswerStep.h"
#include "Commun/ObjectCollection.h"
#include "items/RatingItems.h"
#include "styling/LogicAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Formula.h"
#include "respondents/FieldView.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerIntake.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"

namespace oxbrow {
namespace {

// Rating 6 (container 60, scores 61..63 of values 1..3), URL parameter 5 (hidden text 501) and
// picture choice 7 (answers 71 and 72).
struct TIntakeTables {
    TIntakeTables() {
        auto& rating = tables.AddQuestion("TStarRatingQuestionItem", 6, "Q6");
        AddTestAnswer(rating, "TStarsContainerItem", 60, "stars");
        for (int i = 1; i <= 3; ++i)
            dynamic_cast<TStarAnswerItem&>(AddTestAnswer(rating, "TStarAnswerItem", 60 + i, "s")).Value = i;
        auto& url = tables.AddQuestion("TURLParamQuestionItem", 5, "Q5");
        AddTestAnswer(url, "TNonVisibleTextItem", 501, "p");
        auto& picture = tables.AddQuestion("TSingleChoiceImageQuestionItem", 7, "Q7");
        AddTestAnswer(picture, "TImageOptionButtonItem", 71, "a");
        AddTestAnswer(picture, "TImageOptionButtonItem", 72, "b");
        tables.IndexAnswers();
    }
    TStringList Store(TRespondentStatus& status, const TStringList& params) {
        TObjectCollection uploads(1);
        return StorePostedAnswers(status, params, uploads,
                                  TAnswerTables{tables.Questions, tables.Answers, nullptr, &survey.LogicTree(), nullptr});
    }
    TTestItemTables tables;
    TSurvey survey;
};

TEST(AnswerStepIntake, RatingsUrlParametersAndPictureChoices) {
    TIntakeTables t;
    TRespondentStatus status(1);
    SetAnswer(status, 7, 71);
    t.Store(status, {"TQuestionItem=6", "TStarsContainerItemX6_60=2", "TNonVisibleTextItemX5_501=\"caf\xC3\xA9\"",
                     "TSingleChoiceAnswerItemX7_=72"});
    EXPECT_TRUE(IsAnswerSelected(status, 62));
    EXPECT_EQ(GetOpenAnswer(status, 501), "\x07" "caf\xC3\xA9");
    EXPECT_TRUE(IsAnswerSelected(status, 72));
    EXPECT_FALSE(IsAnswerSelected(status, 71)) << "the picture choice is the question's only answer";

    // A score that is no number or that no rating answer has clears the posted rating; a
    // parameter that is not UTF-8 stays as it is.
    for (const char* score : {"x", "9", ""}) {
        SetAnswer(status, 6, 62);
        t.Store(status, {"TQuestionItem=6", std::string("TStarsContainerItemX6_60=") + score,
                         "TNonVisibleTextItemX5_501=caf\xE9"});
        EXPECT_FALSE(IsAnswerSelected(status, 61) || IsAnswerSelected(status, 62) || IsAnswerSelected(status, 63))
            << score;
        EXPECT_EQ(GetOpenAnswer(status, 501), "caf\xE9");
    }
}

// A URL parameter question whose hidden text is gone (a damaged document) is left out: the other
// questions of the survey are still taken.
TEST(AnswerStepIntake, AUrlParameterWithoutItsHiddenTextIsLeftOut) {
    TIntakeTables t;
    t.tables.AddQuestion("TURLParamQuestionItem", 8, "Q8");
    t.tables.IndexAnswers();
    std::vector<TOwnFieldQuestion> own;
    ASSERT_NO_THROW(own = CollectOwnFieldQuestions(t.tables.Questions));
    ASSERT_EQ(own.size(), 3u);
    for (const TOwnFieldQuestion& question : own)
        EXPECT_NE(question.QuestionID, 8);
    ASSERT_NO_THROW(TAnswerStepIndex(t.tables.Questions, t.survey.LogicTree()));

    TRespondentStatus status(1);
    t.Store(status, {"TQuestionItem=6", "TStarsContainerItemX6_60=3", "TQuestionItem=8"});
    EXPECT_TRUE(IsAnswerSelected(status, 63));
}

TEST(AnswerStepIntake, ConditionsOnThePageSettleWhateverThePostingOrder) {
    // Single choices 11 (answers 111, 112), 12 (121, 122) shown when 111 is chosen, and 13 (131,
    // 132) shown when 121 is chosen; posted last to first, so that the chain takes two passes.
    TIntakeTables t;
    for (int q = 11; q <= 13; ++q) {
        auto& question = t.tables.AddQuestion("TSingleChoiceQuestionItem", q, "Q" + std::to_string(q));
        AddTestAnswer(question, "TOptionButtonItem", q * 10 + 1, "a");
        AddTestAnswer(question, "TOptionButtonItem", q * 10 + 2, "b");
        if (q > 11) {
            auto& condition = AttrOrNew<TQuestionConditionAttribute>(question, "TQuestionConditionAttribute");
            condition.A = true;
            condition.GetFilter().Tokens().Add("c", ChosenAnswerToken(q - 1, (q - 1) * 10 + 1).release());
        }
    }
    t.tables.IndexAnswers();
    TRespondentStatus status(1);
    SetAnswer(status, 12, 122);
    SetAnswer(status, 13, 132);
    t.Store(status, {"TQuestionItem=13", "TSingleChoiceAnswerItemX13_=131", "TQuestionItem=12",
                     "TSingleChoiceAnswerItemX12_=121", "TQuestionItem=11", "TSingleChoiceAnswerItemX11_=112"});
    EXPECT_TRUE(IsAnswerSelected(status, 112));
    // Both hidden: they keep what they had.
    EXPECT_TRUE(IsAnswerSelected(status, 122) && !IsAnswerSelected(status, 121));
    EXPECT_TRUE(IsAnswerSelected(status, 132) && !IsAnswerSelected(status, 131));
    t.Store(status, {"TQuestionItem=13", "TSingleChoiceAnswerItemX13_=131", "TQuestionItem=12",
                     "TSingleChoiceAnswerItemX12_=121", "TQuestionItem=11", "TSingleChoiceAnswerItemX11_=111"});
    EXPECT_TRUE(IsAnswerSelected(status, 121) && IsAnswerSelected(status, 131));
}

// A display condition on a computed variable whose formula reads the variable itself: the
// posting is taken at once, the variable giving no number.
TEST(AnswerStepIntake, AConditionOnASelfReadingComputedVariableEndsAtOnce) {
    TIntakeTables t;
    auto& variable = t.tables.AddQuestion("TComputedVariableQuestionItem", 20, "V");
    auto& formula = dynamic_cast<TFormula&>(
        dynamic_cast<TFormulaAttribute&>(*variable.Attributes().FindAttribute("TFormulaAttribute")).Formula());
    formula.F = {"v0 + 1"};
    formula.R = 1;
    formula.AddColumn("self", std::make_unique<TFieldView>(fvtNumericValue, 0, 20, 0));
    auto& question = t.tables.AddQuestion("TSingleChoiceQuestionItem", 11, "Q11");
    AddTestAnswer(question, "TOptionButtonItem", 111, "a");
    auto& condition = AttrOrNew<TQuestionConditionAttribute>(question, "TQuestionConditionAttribute");
    condition.A = true;
    auto positive = std::make_unique<TAnswerNumericExpression>();
    positive->SetQuestionID(20);
    positive->Operator = coGreaterThanNum;
    positive->N = "0";
    condition.GetFilter().Tokens().Add("v", positive.release());
    t.tables.IndexAnswers();
    TRespondentStatus status(1);
    t.Store(status, {"TQuestionItem=11", "TSingleChoiceAnswerItemX11_=111"});
    EXPECT_FALSE(IsAnswerSelected(status, 111)) << "the question is hidden: its condition has no number";
}

TEST(AnswerStepIntake, TakesTensOfThousandsOfPostedQuestionsInOnePass) {
    // Each posted question field read again for every other would keep the server from any other
    // request for minutes.
    TIntakeTables t;
    TRespondentStatus status(1);
    TStringList params;
    for (int id = 1; id <= 40000; ++id)
        params.push_back("TQuestionItem=" + std::to_string(id));
    params.push_back("TQuestionItem=6");
    params.push_back("TStarsContainerItemX6_60=3");
    TStringList posted = t.Store(status, params);
    EXPECT_EQ(posted.size(), 40001u);
    EXPECT_TRUE(IsAnswerSelected(status, 63));
    ASSERT_EQ(status.AnsweredQuestions.size(), 40000u);
    EXPECT_EQ(status.AnsweredQuestions.front(), "1");
    EXPECT_EQ(status.AnsweredQuestions.back(), "9999");
}

// How a status holds its pairs before a post: in answer order as created, in question order once
// an earlier page was checked, or in the stored order as read back from the store.
enum class TPairOrder { ByAnswer, ByQuestion, Stored };

void PutPairsIn(TRespondentStatus& status, TPairOrder order) {
    if (order == TPairOrder::ByQuestion) {
        status.Answers().SortByQuestion();
    } else if (order == TPairOrder::Stored) {
        const TBytes bytes = streambytes::WrittenBinary(status.Answers());
        streambytes::LoadBinary(bytes, status.Answers());
    }
}

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

Pairs PairsOf(const TRespondentStatus& status) {
    Pairs pairs;
    for (int i = 0; i < status.Answers().Count(); ++i)
        pairs.push_back(status.Answers().GetPair(i));
    return pairs;
}

TEST(AnswerStepIntake, AMixedPostStoresItsPairsInTheOrderOfTheStatus) {
    // Multiple choice 30 posted in reverse, single choice 20, picture choice 7 changing its
    // answer, a text box of 40, and question 41 naming an answer already held by 20.
    const TStringList post = {"TQuestionItem=30", "TMultipleChoiceAnswerItemX30_302=302",
                              "TMultipleChoiceAnswerItemX30_301=301", "TQuestionItem=20",
                              "TSingleChoiceAnswerItemX20_=201", "TQuestionItem=7",
                              "TSingleChoiceAnswerItemX7_=72", "TQuestionItem=40",
                              "TTextBoxItemX40_401=mot", "TSingleChoiceAnswerItemX41_=201"};
    const struct {
        TPairOrder order;
        Pairs pairs;
    } cases[] = {
        {TPairOrder::ByAnswer, {{7, 72}, {20, 201}, {30, 301}, {30, 302}, {40, 401}}},
        {TPairOrder::ByQuestion, {{7, 72}, {20, 201}, {30, 301}, {30, 302}, {40, 401}}},
        {TPairOrder::Stored, {{30, 302}, {30, 301}, {20, 201}, {40, 401}, {7, 72}}},
    };
    for (const auto& c : cases) {
        TIntakeTables t;
        TRespondentStatus status(1);
        SetAnswer(status, 7, 71);
        SetAnswer(status, 9, 91);
        PutPairsIn(status, c.order);
        t.Store(status, post);
        Pairs expected = c.pairs;
        // Question 9 was not posted: its pair stays where the order puts it.
        if (c.order == TPairOrder::Stored)
            expected.insert(expected.begin(), {9, 91});
        else
            expected.insert(expected.begin() + 1, {9, 91});
        EXPECT_EQ(PairsOf(status), expected) << static_cast<int>(c.order);
        EXPECT_EQ(GetOpenAnswer(status, 401), "\x07mot");
        EXPECT_EQ(status.AnsweredQuestions, (TStringList{"20", "30", "40", "7"}));
    }
}

TEST(AnswerStepIntake, TakesTensOfThousandsOfPostedChoicesInOnePass) {
    // Each chosen answer looked up, or its question looked up in the answered list, by reading
    // every pair or list entry before it would keep the server from any other request for a minute.
    for (TPairOrder order : {TPairOrder::ByQuestion, TPairOrder::Stored}) {
        TIntakeTables t;
        TRespondentStatus status(1);
        SetAnswer(status, 7, 71);
        PutPairsIn(status, order);
        TStringList params;
        for (int id = 1; id <= 40000; ++id) {
            params.push_back("TQuestionItem=" + std::to_string(id));
            params.push_back("TSingleChoiceAnswerItemX" + std::to_string(id) + "_=" + std::to_string(id * 10 + 1));
        }
        t.Store(status, params);
        ASSERT_EQ(status.Answers().Count(), 40000);
        EXPECT_EQ(status.Answers().GetPair(0), (std::pair<int32_t, int32_t>{1, 11}));
        EXPECT_EQ(status.Answers().GetPair(39999), order == TPairOrder::ByQuestion
                                                        ? (std::pair<int32_t, int32_t>{40000, 400001})
                                                        : (std::pair<int32_t, int32_t>{7, 71}));
        EXPECT_TRUE(IsAnswerSelected(status, 123451));
        ASSERT_EQ(status.AnsweredQuestions.size(), 40000u);
        EXPECT_EQ(status.AnsweredQuestions.front(), "1");
        EXPECT_EQ(status.AnsweredQuestions.back(), "9999");
    }
}

} // namespace
} // namespace oxbrow
