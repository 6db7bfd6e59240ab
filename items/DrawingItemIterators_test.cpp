/*
 * Checks the iterators that walk an item's children and the cache that hands them out. The tests
 * build small item trees, ask an item's cache for an iterator by kind name, and compare what comes
 * out with the children put in. One kind yields all children, the other the visible ones. A change
 * to the child list empties the cache, while an iterator already handed out goes on with the list
 * it took.
 */
#include "items/DrawingItemIterators.h"

#include <gtest/gtest.h>

#include "items/InputAnswerItems.h"
#include "items/TextItem.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// The guard makes an iterator usable for several walks: the cache test walks `visible` twice and
// gets the title both times.
std::vector<TDrawingItem*> Walk(IDrawingItemIterator& iterator) {
    std::vector<TDrawingItem*> items;
    TIteratorResetGuard reset(iterator);
    while (iterator.MoveNext()) {
        items.push_back(iterator.GetCurrent());
    }
    return items;
}

TEST(DrawingItemIteratorsTest, AnEmptyItemHasNothingToWalk) {
    TTextItem item;
    const auto all = item.Iterators().GetIterator(AllChildrenIterator, item);
    EXPECT_FALSE(all->MoveNext());
    EXPECT_EQ(nullptr, all->GetCurrent());
    const auto visible = item.Iterators().GetIterator(PaintableChildrenIterator, item);
    EXPECT_FALSE(visible->MoveNext());
    EXPECT_EQ(nullptr, visible->GetCurrent());
}

TEST(DrawingItemIteratorsTest, KindsAreCachedByNameAndDroppedWhenTheChildListChanges) {
    TQuestionItem question; question.SetQuestionId(1);
    TTextItem& title = AddItemTo(question, std::make_unique<TTextItem>());
    AddItemTo(question, std::make_unique<TNonVisibleTextItem>());
    TDrawingItemIterators& cache = question.Iterators();

    const auto visible = cache.GetIterator(PaintableChildrenIterator, question);
    EXPECT_EQ(visible, cache.GetIterator("TPaintableDrawingItemIterator", question));
    EXPECT_EQ("TPaintableDrawingItemIterator", visible->GetKindName());
    // Any other name gives the all-children kind.
    const auto other = cache.GetIterator("Whatever", question);
    EXPECT_EQ("TDrawingItemIterator", other->GetKindName());
    EXPECT_EQ(2u, Walk(*other).size());
    EXPECT_EQ(std::vector<TDrawingItem*>{&title}, Walk(*visible));
    EXPECT_EQ(2u, cache.Count());

    // A new child empties the cache; the next walk sees it, the old iterator still works.
    TTextItem& second = AddItemTo(question, std::make_unique<TTextItem>());
    EXPECT_EQ(0u, cache.Count());
    EXPECT_EQ((std::vector<TDrawingItem*>{&title}), Walk(*visible));
    const auto fresh = cache.GetIterator(PaintableChildrenIterator, question);
    // `visible` is still held here, so a new object cannot sit at its address by chance.
    EXPECT_NE(visible, fresh);
    EXPECT_EQ((std::vector<TDrawingItem*>{&title, &second}), Walk(*fresh));
    // The unary plus turns each lambda into a plain function pointer, which gives the list one
    // element type. Insert and remove cancel out and extract takes one of the three children, so
    // the clear still has two to drop.
    for (auto change : {+[](TQuestionItem& q) { q.InsertChild(0, new TTextItem()); },
                        +[](TQuestionItem& q) { q.RemoveChild(q.GetChild(0)); },
                        +[](TQuestionItem& q) { q.ExtractChild(q.GetChild(0)); },
                        +[](TQuestionItem& q) { q.ClearChildren(); }}) {
        // Fills the cache again, since a count of 0 after the change would otherwise prove
        // nothing.
        cache.GetIterator(PaintableChildrenIterator, question);
        change(question);
        EXPECT_EQ(0u, cache.Count());
    }
}

TEST(DrawingItemIteratorsTest, TheVisibleListIsTakenOnceAndMoveNextStopsAtTheEnd) {
    TQuestionItem question; question.SetQuestionId(1);
    TTextItem& first = AddItemTo(question, std::make_unique<TTextItem>());
    auto& hidden = AddItemTo(question, std::make_unique<TNonVisibleTextItem>());
    const auto visible = question.Iterators().GetIterator(PaintableChildrenIterator, question);
    ASSERT_TRUE(visible->MoveNext());
    EXPECT_EQ(&first, visible->GetCurrent());
    EXPECT_FALSE(visible->MoveNext());
    EXPECT_EQ(&first, visible->GetCurrent()); // the position stays on the last element
    visible->Reset();
    EXPECT_EQ(nullptr, visible->GetCurrent());
    (void)hidden;
}

} // namespace
} // namespace oxbrow
