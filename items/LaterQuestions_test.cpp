// The slider, date and rating questions: the children they take and let go, their lookups and
// their capabilities.
#include <gtest/gtest.h>

#include "items/DateItems.h"
#include "items/DnDItems.h"
#include "items/ImageContainers.h"
#include "items/InputAnswerItems.h"
#include "items/LaterQuestions.h"
#include "items/RatingItems.h"
#include "items/SliderItems.h"
#include "items/TextItem.h"
#include "Commun/Multilangues.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"

namespace oxbrow {
namespace {

// Follows one question from a single position to two, since the answer of CanRemoveChild for the
// same item changes with the count.
TEST(LaterQuestionsTest, SliderQuestionKeepsItsWidgetAndOnePosition) {
    TSliderQuestionItem question;
    question.SetQuestionId(7);
    auto* slider = new TSliderItem();
    question.AddChild(slider);
    auto* first = new TSliderAnswerItem();
    first->SetAnswerId(30);
    question.AddChild(first);
    EXPECT_FALSE(question.CanRemoveChild(*slider));
    // The only position must stay; once the second is added below, the same item may go.
    EXPECT_FALSE(question.CanRemoveChild(*first));
    auto* second = new TSliderAnswerItem();
    second->SetAnswerId(31);
    question.AddChild(second);
    EXPECT_TRUE(question.CanRemoveChild(*first));
    // The CanRemoveChild calls above drop the widget's layout, and -1 is the width it then holds.
    EXPECT_EQ(-1, slider->CachedWidth);
    EXPECT_TRUE(question.CanAcceptChild(TSliderAnswerItem()));
    // An option button is an answer of another class and is refused, while the text below is no
    // answer at all and is taken.
    EXPECT_FALSE(question.CanAcceptChild(TOptionButtonItem()));
    EXPECT_FALSE(question.CanAcceptChild(TDnDDropAreaItem()));
    EXPECT_TRUE(question.CanAcceptChild(TTextItem()));
    // Positions count from 0 past the widget, so 1 is the second answer, and 2 lies outside and
    // gives the empty text.
    EXPECT_EQ("Id_7_31", question.GetAnswerControlId(1, true));
    EXPECT_EQ("30", question.GetAnswerControlId(0, false));
    EXPECT_EQ("", question.GetAnswerControlId(2, true));
    EXPECT_EQ(1, question.GetAnswerPosition(31));
    EXPECT_EQ(-1, question.GetAnswerPosition(99));
    EXPECT_EQ("TSliderQuestionItem", question.Clone()->ClassName());
}

// Checks the full order of the children with every option on, then the smallest question with
// every option off.
TEST(LaterQuestionsTest, DesignersSliderWithPicturesLabelsAndPictureArea) {
    TImageContainer track;
    track.ImageId = 61;
    TImageContainer cursor;
    cursor.ImageId = 63;
    // The tick is left null on purpose, to show that its holder is still made.
    TSliderQuestionItem question(true, 3, &track, nullptr, &cursor, true, true);
    std::vector<std::string> classes;
    for (int i = 0; i < question.ChildCount(); ++i) {
        classes.push_back(question.GetChild(i)->ClassName());
    }
    EXPECT_EQ((std::vector<std::string>{"TTextItem", "TSliderItem", "TNonVisibleImageItem", "TNonVisibleImageItem",
                                        "TNonVisibleImageItem", "TSliderAnswerItem", "TSliderAnswerItem",
                                        "TSliderAnswerItem", "TTextItem", "TTextItem", "TTextItem",
                                        "TMultipleImageContainerItem"}),
              classes);
    EXPECT_EQ(-1, question.GetQuestionId());
    // The constructor starts from the bare question and adds its own attributes, so this one must
    // not be there while the condition attribute is.
    EXPECT_EQ(nullptr, question.Attributes().FindAttribute("TRandomRotateChildAttribute"));
    EXPECT_NE(nullptr, question.Attributes().FindAttribute("TQuestionConditionAttribute"));
    const std::array<TDrawingItem*, 3> holders = GetSliderImageItems(question);
    const auto imageOf = [](TDrawingItem* holder) {
        return dynamic_cast<TImageAttribute&>(*holder->Attributes().FindAttribute("TImageAttribute")).ImageId;
    };
    EXPECT_EQ(61, imageOf(holders[0]));
    // The holder without a picture stays in the middle place with id -1, so the cursor is not
    // taken for the tick.
    EXPECT_EQ(-1, imageOf(holders[1]));
    EXPECT_EQ(63, imageOf(holders[2]));
    // Child 9 is the second label: the title, widget, three holders and three positions fill 0 to
    // 7, and the labels start at 8.
    const auto& label = *question.GetChild(9);
    const auto& alignment = dynamic_cast<const TAlignmentAttribute&>(*label.Attributes().FindAttribute("TAlignmentAttribute"));
    EXPECT_TRUE(alignment.Center && alignment.Middle && !alignment.Left && !alignment.Top);
    // Child 6 is the second of the positions at 5 to 7.
    const auto& text = dynamic_cast<const TTextAttributeBase&>(*question.GetChild(6)->Attributes().FindAttribute("TTextAttribute"));
    EXPECT_EQ("xxx", text.T.at(0));
    // The three labels carry the same "xxx" but do not count as positions.
    EXPECT_EQ(3, question.CountSliderAnswers());

    TSliderQuestionItem plain(false, 1, nullptr, nullptr, nullptr, false, false);
    // The widget, three empty holders and one position make five, so the position is child 4.
    EXPECT_EQ(5, plain.ChildCount());
    EXPECT_EQ("TSliderAnswerItem", plain.GetChild(4)->ClassName());
}

TEST(LaterQuestionsTest, DateQuestionWithItsCalendarTexts) {
    TOpenDateQuestionItem plain;
    // One box, one calendar picture and 21 texts; no language was given, yet the texts exist.
    ASSERT_EQ(23, plain.ChildCount());
    EXPECT_EQ("TCalendarImageItem", plain.GetChild(1)->ClassName());
    const auto& input =
        dynamic_cast<const TInputTextAttribute&>(*plain.GetChild(0)->Attributes().FindAttribute("TInputTextAttribute"));
    EXPECT_FALSE(input.CT);
    EXPECT_TRUE(plain.IsDate());
    EXPECT_FALSE(plain.IsTextInput());
    // Month 1 is the first text, after the box at 0 and the picture at 1. Day 8 is past the week
    // and gives nullptr.
    EXPECT_EQ(plain.GetChild(2), plain.GetMonthNameItem(1));
    EXPECT_EQ(nullptr, plain.GetDayNameItem(8));
    EXPECT_NE(nullptr, plain.Attributes().FindAttribute("TCalendarAttribute"));

    TOpenDateQuestionItem named(true, nullptr, "en");
    // The title adds one child and moves the rest one place on, and the close button must still be
    // found.
    ASSERT_EQ(24, named.ChildCount());
    const auto& close = dynamic_cast<const TTextAttributeBase&>(
        *named.GetCloseButtonItem()->Attributes().FindAttribute("TTextAttribute"));
    // The literal is split because C is a hex digit: written together, the escape would run on
    // into the word.
    EXPECT_EQ("\x07" "Close", close.PlainText().mGetStringList("en").at(0));
    EXPECT_EQ("TOpenDateQuestionItem", named.Clone()->ClassName());
}

TEST(LaterQuestionsTest, RatingQuestionsAndTheirScores) {
    TDigitalQuestionItem digital;
    // Value, id and place go together: value 2 has id 42 and is child 2, which the lookups below
    // rely on.
    for (int value = 0; value <= 3; ++value) {
        auto* answer = new TDigitalAnswerItem(value);
        answer->SetAnswerId(40 + value);
        digital.AddChild(answer);
    }
    auto* cells = new TDigitalContainerItem();
    digital.AddChild(cells);
    // Without all, the answer of value 0 drops out and three remain; with all, it comes first
    // under the key "0".
    EXPECT_EQ(3, digital.GetRatingAnswers(false, false)->Count());
    EXPECT_EQ("0", digital.GetRatingAnswers(true, true)->KeyAt(0));
    EXPECT_EQ(digital.GetChild(2), digital.FindRatingAnswer("2", true));
    // The same lookup by answer id: "41" belongs to value 1, so child 1.
    EXPECT_EQ(digital.GetChild(1), digital.FindRatingAnswer("41", false));
    EXPECT_EQ(cells, digital.GetRatingContainer());
    // The container's own count also leaves out the value 0.
    EXPECT_EQ(3, cells->GetRatingCount());
    EXPECT_FALSE(digital.CanRemoveChild(*cells));
    // The container already in the question is accepted again, while a second one beside it is
    // refused.
    EXPECT_TRUE(digital.CanAcceptChild(*cells));
    EXPECT_FALSE(digital.CanAcceptChild(TDigitalContainerItem()));
    EXPECT_FALSE(digital.CanAcceptChild(TStarAnswerItem()));

    // This question has no container yet, which does not matter for answers: only their class
    // decides.
    TStarRatingQuestionItem stars;
    EXPECT_FALSE(stars.CanAcceptChild(TDigitalAnswerItem()));
    EXPECT_FALSE(stars.CanAcceptChild(TOptionButtonItem()));
    EXPECT_TRUE(stars.CanAcceptChild(TStarAnswerItem()));
    EXPECT_TRUE(stars.HasSingleValue());
    EXPECT_EQ("TStarRatingQuestionItem", stars.Clone()->ClassName());
}

} // namespace
} // namespace oxbrow
