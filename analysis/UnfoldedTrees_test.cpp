#include "analysis/UnfoldedTrees.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Commun/Exception.h"
#include "analysis/CrossTabCells.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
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

// (campaign, status id, which object) of every entry, in order.
std::vector<std::tuple<int32_t, int32_t, const TModelObject*>> EntriesOf(const TCampaignRSArray& set) {
    std::vector<std::tuple<int32_t, int32_t, const TModelObject*>> entries;
    const TObjectArray& index = set.CampaignIndex();
    for (int c = 0; c < index.Count(); ++c) {
        const auto* statuses = static_cast<const TObjectArray*>(index.GetObject(c));
        for (int s = 0; s < statuses->Count(); ++s) {
            entries.emplace_back(index.GetKey(c), statuses->GetKey(s), statuses->GetObject(s));
        }
    }
    return entries;
}

TEST(UnfoldedTrees, UnionOfRespondentSetsIsSortedAndKeepsTheFirstOfEqualEntries) {
    TRespondentStatus a(1), b(2), c(3), d(4);
    // Campaign 7 before campaign 2 in the first set; the second set repeats status 5 of campaign 2
    // (a repeat within the set too) and adds status 1.
    TCampaignRSArray first(10, false, false);
    first.Add(7, 3, false, &a);
    first.Add(2, 5, false, &a);
    first.Add(2, 9, false, &a);
    TCampaignRSArray second(10, false, false);
    second.Add(2, 1, false, &b);
    second.Add(2, 5, false, &b);
    second.Add(2, 5, false, &c);
    using E = std::tuple<int32_t, int32_t, const TModelObject*>;
    const std::vector<E> expected{E{2, 1, &b}, E{2, 5, &a}, E{2, 9, &a}, E{7, 3, &a}};
    EXPECT_EQ(EntriesOf(*UnionRespondentSets({&first, nullptr, &second})), expected);

    // A set whose keys do not ascend gives the same union.
    TCampaignRSArray unordered(10, false, false);
    unordered.Add(2, 9, false, &d);
    unordered.Add(2, 1, false, &d);
    const std::vector<E> withUnordered{E{2, 1, &b}, E{2, 5, &a}, E{2, 9, &a}, E{7, 3, &a}};
    EXPECT_EQ(EntriesOf(*UnionRespondentSets({&first, &second, &unordered})), withUnordered);
    const std::vector<E> unorderedFirst{E{2, 1, &d}, E{2, 5, &a}, E{2, 9, &d}, E{7, 3, &a}};
    EXPECT_EQ(EntriesOf(*UnionRespondentSets({&unordered, &first, &second})), unorderedFirst);
    EXPECT_EQ(UnionRespondentSets({})->GetTotalCount(), 0);
}

} // namespace
} // namespace oxbrow
