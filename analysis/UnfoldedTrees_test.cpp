#include "analysis/UnfoldedTrees.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "styling/AnalysisAttributes.h"
#include "styling/ImageAttributes.h"
#include "tests/support/FakeCrossTabModel.h"

namespace oxbrow {
namespace {

void GivePicture(TDrawingItem& item, int32_t imageId) {
    auto image = std::make_unique<TImageAttribute>();
    image->ImageId = imageId;
    image->RealWidth = 10;
    image->RealHeight = 20;
    item.Attributes().AddAttribute(std::move(image));
}

std::string Picture(int32_t imageId) {
    return "<#Image ID=" + std::to_string(imageId) + " width=10 height=20 >";
}

// A source question whose answers have the ids given; answers with a picture id above 0 get it.
std::unique_ptr<TFakeSourceQuestion> Source(int32_t id, const std::vector<std::pair<int32_t, int32_t>>& answers) {
    auto question = std::make_unique<TFakeSourceQuestion>(id);
    for (const auto& [answerId, imageId] : answers) {
        auto answer = std::make_unique<TFakeAnswerItem>(answerId);
        if (imageId > 0) {
            GivePicture(*answer, imageId);
        }
        question->AddChild(answer.release());
    }
    return question;
}

class TPlainItem : public TDrawingItem {
public:
    std::string ClassName() const override { return "TPlainItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override { return std::make_unique<TPlainItem>(); }
};

TEST(UnfoldedTrees, PicturesOfQuestionsAnswersAndTheAnswersAnAnalysisAnswerGroups) {
    // The first source has 30 answers and is skipped; in the second the last grouped answer (4) has
    // no picture, so the search goes on to the third, where the last grouped answer (4) gives 9.
    std::vector<std::pair<int32_t, int32_t>> many;
    for (int i = 1; i <= 30; ++i) {
        many.push_back({i, 50 + i});
    }
    auto skipped = Source(1, many);
    auto noPicture = Source(2, {{3, 7}, {4, 0}});
    auto found = Source(3, {{3, 8}, {5, 6}, {4, 9}});
    TFakeAnalysisQuestion variable(10, "V");
    variable.Sources = {skipped.get(), noPicture.get(), found.get()};
    TFakeAnswerItem& grouped = variable.AddAnswer(100, "grouped");
    auto group = std::make_unique<TAnalysisAnswerGroupAttribute>();
    group->OA = {"3", "4"};
    grouped.Attributes().AddAttribute(std::move(group));
    TFakeAnswerItem& own = variable.AddAnswer(101, "own");
    GivePicture(own, 2);
    own.Attributes().AddAttribute(std::make_unique<TAnalysisAnswerGroupAttribute>());
    TFakeAnswerItem& plain = variable.AddAnswer(102, "plain");

    EXPECT_EQ(GetItemImageSource(grouped), Picture(9));
    EXPECT_EQ(GetItemImageSource(own), Picture(2));
    EXPECT_EQ(GetItemImageSource(plain), "");
    EXPECT_EQ(GetItemImageSource(variable), "");
    GivePicture(variable, 4);
    EXPECT_EQ(GetItemImageSource(variable), Picture(4));

    // Only the first source yielding a picture counts.
    variable.Sources = {noPicture.get(), skipped.get()};
    EXPECT_EQ(GetItemImageSource(grouped), "");

    TPlainItem other;
    EXPECT_THROW(GetItemImageSource(other), Exception);
}

} // namespace
} // namespace oxbrow
