#include <gtest/gtest.h>

#include <memory>

#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "styling/AnalysisAttributes.h"
#include "styling/AttributeList.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "tests/support/TestAnalysisItems.h"

namespace oxbrow {
namespace {

// Documents older than 504 kept the answers of an analysis variable that uses classes in the
// states of a variable without them: the third upgrade group shows the numeric classes and hides
// the other answers behind them; from 504 on the states are left as stored.
TEST(SurveyNumericClassesTest, AVariableUsingClassesShowsThemBelow504) {
    for (const int32_t version : {503, 504}) {
        TSurvey survey;
        survey.Version = version;
        std::unique_ptr<TAnalysisQuestionItem> variable = NewTestVariable(60, "Age");
        SetTestClasses(*variable, true);
        TAnalysisAnswerItem& plain = AddTestAnalysisAnswer(*variable, 61, "32");
        TAnalysisAnswerItem& range = AddTestAnalysisAnswer(*variable, 62, "30 - 39");
        range.Attributes().AddAttribute(std::make_unique<TAnalysisAnswerNumClassAttribute>());
        range.State = aasHiddenByNumClasses;
        survey.AnalysisItems().Add("60", variable.release());

        bool older = true;
        survey.UpgradeToCurrentModel("en", "", older, true, nullptr, nullptr, nullptr, nullptr, false, "");
        EXPECT_EQ(plain.State, version < 504 ? aasHiddenByNumClasses : aasShown) << version;
        EXPECT_EQ(range.State, version < 504 ? aasShown : aasHiddenByNumClasses) << version;
    }
}

} // namespace
} // namespace oxbrow
