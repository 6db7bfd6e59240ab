// The item class names that the analysis code asks items about (IsItemOfClass and the checks
// built on it): a name that no item class answers to makes the question false for every item.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "Commun/Exception.h"
#include "items/DrawingItem.h"
#include "items/ItemFactory.h"

namespace oxbrow {
namespace {

// Every item class name tested in analysis/ (the code's own spelling).
constexpr std::string_view TestedNames[] = {
    "TABQuestionItem",
    "TAnalysisAnswerItem",
    "TAnalysisAnswerResultItem",
    "TAnalysisQuestionItem",
    "TAnswerItem",
    "TClassificationQuestionItem",
    "TComboBoxItem",
    "TComputedNumericQuestionItem",
    "TComputedVariableQuestionItem",
    "TDiffDataQuestionItem",
    "TGroupAnswerItem",
    "TGroupQuestionItem",
    "TOpenQuestionItem",
    "TQuestionItem",
    "TRankQuestionItem",
    "TRecodedQuestionItem",
    "TSingleChoiceComboQuestionItem",
    "TSingleChoicePlusOtherQuestionItem",
    "TSingleChoiceQuestionItem",
    "TTextBoxItem",
    "TURLParamQuestionItem",
};

TEST(AnalysisItemClassNames, EachNameIsTheClassOfAnItemTheFactoryMakes) {
    // One item of each class in the factory's table (a name whose class has not registered is
    // refused by the factory and left out).
    std::vector<std::unique_ptr<TDrawingItem>> made;
    for (std::string_view name : DrawingItemClassNames()) {
        try {
            made.push_back(CreateDrawingItem(name));
        } catch (const Exception&) {
        }
    }
    ASSERT_FALSE(made.empty());
    for (std::string_view name : TestedNames) {
        const bool answered = std::any_of(made.begin(), made.end(), [name](const std::unique_ptr<TDrawingItem>& item) {
            return IsItemOfClass(item.get(), name);
        });
        EXPECT_TRUE(answered) << name;
    }
}

} // namespace
} // namespace oxbrow
