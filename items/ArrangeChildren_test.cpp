/*
 * Checks where a question puts its children: each test gives a question a fixed rectangle, adds
 * children in a set order, arranges them and compares the rectangles number by number. Rectangles
 * read left, top, right, bottom. The order of adding matters as much as the class, since several
 * modes take the first child as the title and the later ones by position. The last test covers
 * children that keep the rectangle they were stored with.
 */
#include <gtest/gtest.h>

#include <vector>

#include "items/AnswerItems.h"
#include "items/Containers.h"
#include "items/ImageItems.h"
#include "items/InputAnswerItems.h"
#include "items/TextItem.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// Reads absolute rectangles in child order, so a container away from the origin shows in the
// numbers, as in the "moved" case, where rows start at 110 for a left edge of 100.
std::vector<TRect> Rects(const TDrawingItem& container) {
    std::vector<TRect> rects;
    for (int i = 0; i < container.ChildCount(); ++i) {
        rects.push_back(container.GetChild(i)->GetAbsoluteRect());
    }
    return rects;
}

TEST(ArrangeChildrenTest, AVerticalListOfChildSets) {
    // Children holds the rectangles given on adding and Expected the absolute ones afterwards;
    // both lists have the same length in each case.
    struct Case {
        const char* Name;
        TRect Container;
        std::vector<TRect> Children; // stored before
        std::vector<TRect> Expected;
    };
    // Wider than its 400 container, to show that a stored width is replaced: the row still ends at
    // 390.
    const TRect wide{0, 0, 900, 20};
    const std::vector<Case> cases{
        {"none", {0, 0, 400, 200}, {}, {}},
        {"one", {0, 0, 400, 200}, {{0, 0, 50, 50}}, {{10, 10, 390, 30}}},
        {"four", {0, 0, 400, 200}, {{}, {}, {}, {}},
         {{10, 10, 390, 30}, {10, 50, 390, 70}, {10, 90, 390, 110}, {10, 130, 390, 150}}},
        {"moved", {100, 50, 500, 250}, {{}, {}}, {{110, 60, 490, 80}, {110, 150, 490, 170}}},
        {"wider than the container", {0, 0, 400, 60}, {wide, wide, wide, wide, wide},
         {{10, 10, 390, 30}, {10, 10, 390, 30}, {10, 10, 390, 30}, {10, 10, 390, 30}, {10, 10, 390, 30}}},
        {"no width", {0, 0, 0, 0}, {{}, {}}, {{10, 10, -10, 30}, {10, 0, -10, 20}}},
    };
    // Four rows in a height of 200 come 40 apart and two come 90 apart. When the rows don't fit
    // the step shrinks to 0, and with no height at all it is -10, so the second row lands above
    // the first.
    for (const Case& c : cases) {
        TQuestionItem question; question.SetQuestionId(1);
        question.Rect = c.Container;
        for (const TRect& rect : c.Children) {
            AddItemTo(question, std::make_unique<TTextItem>(), rect);
        }
        question.Arrange();
        EXPECT_EQ(c.Expected, Rects(question)) << c.Name;
    }
}

TEST(ArrangeChildrenTest, UploadAnswersAreTallerAndPushTheRestDown) {
    TQuestionItem question; question.SetQuestionId(1);
    question.Rect = {0, 0, 400, 200};
    AddItemTo(question, std::make_unique<TTextItem>());
    AddItemTo(question, CreateDrawingItem("TUploadAnswerItem"));
    AddItemTo(question, std::make_unique<TTextItem>());
    // The upload answer is 30 high instead of 20, while the gaps stay 40: 30 + 40 = 70, then 100 +
    // 40 = 140.
    question.ArrangeChildren(0);
    EXPECT_EQ((std::vector<TRect>{{10, 10, 390, 30}, {10, 70, 390, 100}, {10, 140, 390, 160}}), Rects(question));
    // Stars: all 20 high, nothing extra.
    question.ArrangeChildren(7);
    EXPECT_EQ((std::vector<TRect>{{10, 10, 390, 30}, {10, 70, 390, 90}, {10, 130, 390, 150}}), Rects(question));
}

TEST(ArrangeChildrenTest, ARowOfColumnsAfterATitle) {
    TQuestionItem question; question.SetQuestionId(1);
    question.Rect = {0, 0, 420, 100};
    AddItemTo(question, std::make_unique<TTextItem>());
    AddItemTo(question, std::make_unique<TTextBoxItem>());
    AddItemTo(question, std::make_unique<TTextBoxItem>());
    // The 400 is the width of 420 less 10 at each side; the 5 is three columns for the title plus
    // one for each text box. The columns take the full height.
    question.ArrangeChildren(1); // col = G(400 div 5) = 80, the title three columns
    EXPECT_EQ((std::vector<TRect>{{10, 0, 250, 100}, {250, 0, 330, 100}, {330, 0, 410, 100}}), Rects(question));
}

TEST(ArrangeChildrenTest, ASliderWithATitleAndThreeLabels) {
    TQuestionItem question; question.SetQuestionId(1);
    question.Rect = {0, 0, 400, 150};
    AddItemTo(question, std::make_unique<TTextItem>()); // title
    AddItemTo(question, std::make_unique<TImageItem>()); // the slider
    for (int i = 0; i < 5; ++i) {
        AddItemTo(question, std::make_unique<TImageItem>());
    }
    for (int i = 0; i < 3; ++i) {
        AddItemTo(question, std::make_unique<TTextItem>()); // labels from index 3 + 4
    }
    // Rows are 20 high with the gap of 30 between them: labels at 30 + 30 = 60, slider at 80 + 30
    // = 110. Three labels of 110 with 10 between fill 30 to 380. The five images at indexes 2 to 6
    // are not checked.
    question.ArrangeChildren(2); // v 110, w 370, gap 30
    const std::vector<TRect> r = Rects(question);
    EXPECT_EQ((TRect{10, 10, 380, 30}), r[0]);
    EXPECT_EQ((TRect{30, 60, 140, 80}), r[7]);
    EXPECT_EQ((TRect{150, 60, 260, 80}), r[8]);
    EXPECT_EQ((TRect{270, 60, 380, 80}), r[9]);
    EXPECT_EQ((TRect{10, 110, 380, 130}), r[1]);
}

TEST(ArrangeChildrenTest, DragAndDropInTwoColumns) {
    TQuestionItem question; question.SetQuestionId(1);
    question.Rect = {0, 0, 420, 300};
    AddItemTo(question, std::make_unique<TTextItem>());
    AddItemTo(question, std::make_unique<TImageItem>()); // drop area
    for (int i = 0; i < 3; ++i) {
        AddItemTo(question, std::make_unique<TCheckBoxItem>());
    }
    // Answers step by 20 + 50 = 70 from 80. The drop area takes the right column, from the top of
    // the first answer to the bottom of the last, and 10 separates the columns.
    question.ArrangeChildren(4); // gap 50, col 190
    EXPECT_EQ((std::vector<TRect>{{10, 10, 400, 30},
                                  {210, 80, 400, 240},
                                  {10, 80, 200, 100},
                                  {10, 150, 200, 170},
                                  {10, 220, 200, 240}}),
              Rects(question));
}

TEST(ArrangeChildrenTest, ARowOfPictureAnswersUnderTheTitle) {
    TQuestionItem question; question.SetQuestionId(1);
    question.Rect = {0, 0, 430, 200};
    AddItemTo(question, std::make_unique<TTextItem>());
    for (int i = 0; i < 4; ++i) {
        AddItemTo(question, std::make_unique<TCheckBoxItem>());
    }
    // Four columns of 100 and three gaps of 10 make exactly 430. The title spans the whole width
    // without a margin, and the pictures fill what is left below its 20.
    question.ArrangeChildren(6); // col 100
    EXPECT_EQ((std::vector<TRect>{{0, 0, 430, 20},
                                  {0, 20, 100, 200},
                                  {110, 20, 210, 200},
                                  {220, 20, 320, 200},
                                  {330, 20, 430, 200}}),
              Rects(question));
}

TEST(ArrangeChildrenTest, HiddenChildrenDnDRankQuestionsAndUnknownModesStayPut) {
    TQuestionItem hidden; hidden.SetQuestionId(1);
    hidden.Rect = {0, 0, 400, 200};
    AddItemTo(hidden, std::make_unique<TNonVisibleTextItem>(), {1, 2, 3, 4});
    hidden.Arrange();
    EXPECT_EQ((TRect{1, 2, 3, 4}), hidden.GetChild(0)->Rect);

    const std::unique_ptr<TQuestionItem> rankCard = NewTestQuestion(1, "TDnDRankSingleChoiceQuestionItem");
    TQuestionItem& rank = *rankCard;
    rank.Rect = {0, 0, 400, 200};
    AddItemTo(rank, std::make_unique<TTextItem>(), {1, 2, 3, 4});
    rank.Arrange();
    EXPECT_EQ((TRect{1, 2, 3, 4}), rank.GetChild(0)->Rect);

    TQuestionItem other; other.SetQuestionId(1);
    other.Rect = {0, 0, 400, 200};
    AddItemTo(other, std::make_unique<TTextItem>(), {1, 2, 3, 4});
    auto& rating = AddItemTo(other, CreateDrawingItem("TStarsContainerItem"), {9, 9, 9, 9});
    // The text keeps its rectangle in mode 9. The rating takes its left and right from that text,
    // starts 10 under it (4 + 10 = 14) and ends 10 above the container's bottom (200 - 10 = 190).
    other.ArrangeChildren(9);
    EXPECT_EQ((TRect{1, 2, 3, 4}), other.GetChild(0)->Rect);
    // The final step still places a rating container under the first child.
    EXPECT_EQ((TRect{1, 14, 3, 190}), rating.Rect);
}

} // namespace
} // namespace oxbrow
