// The answer step's intake of ratings, URL parameters and picture choices.
#include <gtest/gtest.h>

#include "Client/windows/AnswerStep.h"
#include "Commun/ObjectCollection.h"
#include "items/RatingItems.h"
#include "respondents/AnswerIntake.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestItemTables.h"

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

} // namespace
} // namespace oxbrow
