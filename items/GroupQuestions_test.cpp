// Group and rank questions and their rows: constructors, the rows kept, binding an answer to a row,
// the member answers of a rank question, the rows' HTML and both stream forms.
#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ValueStream.h"
#include "items/GroupQuestions.h"
#include "items/InputAnswerItems.h"
#include "items/ItemStreams.h"
#include "items/PageItem.h"
#include "items/QuestionFamilies.h"
#include "items/TextItem.h"
#include "styling/IdListAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Joins the attribute keys in index order with one blank between them, so comparing the result
// checks both which attributes an item has and the order they stand in. An item without attributes
// gives the empty string, which is what the factory's row is expected to give.
std::string AttributeKeys(const TDrawingItem& item) {
    std::string text;
    for (int i = 0; i < item.Attributes().Count(); ++i) {
        text += (i > 0 ? " " : "") + item.Attributes().KeyAt(i);
    }
    return text;
}

TEST(GroupQuestionsTest, ConstructorsGiveRowsAndRules) {
    TGroupQuestionItem group(true, 2, true);
    EXPECT_EQ("TLockAttribute TBackGroundAttribute TBorderAttribute TAnchorAttribute TQuestionMustAnswerAttribute "
              "TQuestionCodedAttribute TQuestionConditionAttribute TQuestionNbChoiceAttribute "
              "TmultipleExclusiveChoiceQuestionAttribute TRandomRotateChildAttribute TQuestionIDListAttribute",
              AttributeKeys(group));
    // The title takes index 0 and the two rows follow it, hence three children with the first row
    // at index 1.
    ASSERT_EQ(3, group.ChildCount());
    TDrawingItem& row = *group.GetChild(1);
    EXPECT_EQ("TGroupAnswerItem", row.ClassName());
    EXPECT_EQ("TAnchorAttribute TLockAttribute TBackGroundAttribute TAlignmentAttribute TBorderAttribute "
              "TFormFieldDisplayTypeAttribute TImageAttribute TTextAttribute TAnswerIDListAttribute",
              AttributeKeys(row));
    EXPECT_EQ("xxx", Attr<TTextAttributeBase>(row, "TTextAttribute").T.at(0));
    EXPECT_FALSE(group.ShowsBadges());
    EXPECT_FALSE(group.HasOwnAnswers());
    EXPECT_FALSE(group.SupportsFieldViewType(8));

    TRankQuestionItem rank(false, 2);
    EXPECT_EQ(nullptr, rank.Attributes().FindAttribute("TQuestionNbChoiceAttribute"));
    // Built without a title, the rank question has its first row at index 0. The five layout
    // attributes that lead the group row's list above are absent, so the list starts at the
    // display type.
    EXPECT_EQ("TFormFieldDisplayTypeAttribute TImageAttribute TTextAttribute TAnswerIDListAttribute",
              AttributeKeys(*rank.GetChild(0)));
    // The factory's group question has the question's defaults only.
    EXPECT_EQ("TLockAttribute TBackGroundAttribute TBorderAttribute",
              AttributeKeys(*CreateDrawingItem("TGroupQuestionItem")));
    EXPECT_EQ("", AttributeKeys(*CreateDrawingItem("TGroupAnswerItem")));
}

TEST(GroupQuestionsTest, TheLastRowStays) {
    TGroupQuestionItem group(true, 1, false);
    // With a single row left the answer does not depend on which child is asked about: the title
    // at index 0 is refused just like the row at index 1.
    EXPECT_FALSE(group.CanRemoveChild(*group.GetChild(1)));
    EXPECT_FALSE(group.CanRemoveChild(*group.GetChild(0)));
    // A second row lifts the count above one, and both the title and the first row become
    // removable.
    group.AddChild(new TGroupAnswerItem(true));
    EXPECT_TRUE(group.CanRemoveChild(*group.GetChild(1)));
    EXPECT_TRUE(group.CanRemoveChild(*group.GetChild(0)));
    TGroupAnswerItem row(true);
    TTextItem text;
    TCheckBoxItem box;
    // The row passes because it is a row and the text item because it is no answer. The check box
    // is an answer of another kind, so it is refused.
    EXPECT_TRUE(group.CanAcceptChild(row));
    EXPECT_TRUE(group.CanAcceptChild(text));
    EXPECT_FALSE(group.CanAcceptChild(box));
}

TEST(GroupQuestionsTest, BindingACodeAnswerToARow) {
    TGroupAnswerItem row(true);
    auto& rowText = Attr<TTextAttributeBase>(row, "TTextAttribute");
    rowText.PlainText().mSetString("en", "Often");
    // The row's text has ID 70 and the answer's has 12, so the checks below can tell a copied text
    // from a copied text ID.
    rowText.ID = 70;
    // Added by hand to show that binding also carries over an attribute the row's constructor does
    // not create.
    auto extra = std::make_unique<TQuestionMustAnswerAttribute>();
    extra->M = true;
    row.Attributes().AddAttribute(std::move(extra));
    TCheckBoxItem answer;
    answer.SetAnswerId(31);
    auto& answerText = Attr<TTextAttributeBase>(answer, "TTextAttribute");
    answerText.ID = 12;
    row.ApplyToAnswer(&answer);
    // The numeric answer id 31 is kept in the list as the string "31".
    EXPECT_EQ((TStringList{"31"}), Attr<TIDListAttribute>(row, "TAnswerIDListAttribute").L);
    const auto& bound = Attr<TTextAttributeBase>(answer, "TTextAttribute");
    EXPECT_EQ("Often", bound.PlainText().mGetString("en"));
    // The wording now comes from the row, yet the ID is still 12: binding fills the answer's own
    // text entry and does not hand it the row's ID.
    EXPECT_EQ(12, bound.ID);
    EXPECT_TRUE(Attr<TQuestionMustAnswerAttribute>(answer, "TQuestionMustAnswerAttribute").M);

    // An answer that is no code is left as it is.
    TComboBoxForSCCQIItem combo;
    combo.SetAnswerId(40);
    row.ApplyToAnswer(&combo);
    row.ApplyToAnswer(nullptr);
    // Neither call has an effect: 40 has not joined the list, and the combo has not received the
    // row's additional attribute.
    EXPECT_EQ((TStringList{"31"}), Attr<TIDListAttribute>(row, "TAnswerIDListAttribute").L);
    EXPECT_EQ(nullptr, combo.Attributes().FindAttribute("TQuestionMustAnswerAttribute"));
}

TEST(GroupQuestionsTest, RankQuestionsRankComboOptionsOnly) {
    TRankQuestionItem rank(false, 1);
    TSingleChoiceComboQuestionItem combo(false, {u"a", u"b"}, "en", false);
    // The options a and b give a count of 2. The returned collection is a temporary that is freed
    // at the end of the statement.
    EXPECT_EQ(2, rank.GetMemberAnswers(combo)->Count());
    TOpenQuestionItem open;
    try {
        rank.GetMemberAnswers(open);
        // FAIL records the failure and returns from the test, so this line is reached when no
        // exception came, and the handler below is then not entered.
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ("Cannot add TOpenQuestionItem question type", error.what());
    }
    TGroupQuestionItem group;
    TSingleChoiceQuestionItem single(false, 3);
    // The restriction belongs to the rank question: the plain group returns all three answers of a
    // single choice question.
    EXPECT_EQ(3, group.GetMemberAnswers(single)->Count());
}

TEST(GroupQuestionsTest, RowsWriteTheirTextOrPictureAndRankRowsNothing) {
    TPageItem page;
    // The row is rendered below, so its group is placed on a page first. The rank question further
    // down stays without one, since just its visibility is asked.
    auto& group = AddItemTo(page, std::make_unique<TGroupQuestionItem>(false, 1, false), {0, 0, 400, 100});
    auto& row = dynamic_cast<TGroupAnswerItem&>(*group.GetChild(0));
    row.Rect = {10, 10, 110, 40};
    row.SetAnswerId(5);
    Attr<TTextAttributeBase>(row, "TTextAttribute").ID = 77;
    const std::string html = row.GetHtml(false, false, 0);
    // The text ID 77 has to turn up twice, in the id of the surrounding div and in the text tag.
    // The frame's content mark must be gone, which shows that the row filled it.
    EXPECT_NE(std::string::npos, html.find("<div id=\"ML_77\"")) << html;
    EXPECT_NE(std::string::npos, html.find("<#MLText IDML=77 >")) << html;
    EXPECT_EQ(std::string::npos, html.find("#CONTENT#")) << html;
    // Display type 1 selects the picture, so the same row must now be written without a text tag.
    Attr<TFormFieldDisplayTypeAttribute>(row, "TFormFieldDisplayTypeAttribute").DT = 1;
    EXPECT_EQ(std::string::npos, row.GetHtml(false, false, 0).find("MLText"));

    TRankQuestionItem rank(false, 1);
    EXPECT_FALSE(rank.GetChild(0)->IsVisible());
    EXPECT_FALSE(rank.GetChild(0)->IsRendered());
    EXPECT_TRUE(row.IsRendered());
}

TEST(GroupQuestionsTest, GroupsTravelWholeInBothForms) {
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
    // types, and the braced list needs a single element type.
    for (auto make : {+[]() -> std::unique_ptr<TQuestionItem> { return std::make_unique<TGroupQuestionItem>(true, 2, true); },
                      +[]() -> std::unique_ptr<TQuestionItem> { return std::make_unique<TRankQuestionItem>(true, 2); }}) {
        std::unique_ptr<TQuestionItem> question = make();
        question->SetQuestionId(8);
        // Filled with two ids so that the list's contents, and not just its presence, are compared
        // after each trip.
        Attr<TIDListAttribute>(*question, "TQuestionIDListAttribute").L = {"3", "4"};
        const TBytes tags = WrittenTags([&](TAnsiEncodeWriter& writer) { SaveItemWithClassName(writer, *question); });
        std::unique_ptr<TDrawingItem> fromTags;
        ReadTags(tags, [&](TAnsiDecodeReader& reader) { fromTags = LoadItemWithClassName(reader); });
        const TBytes binary = WrittenValues([&](TP_UTF8Writer& writer) { WriteItemWithClassName(writer, *question); });
        std::unique_ptr<TDrawingItem> fromBinary;
        ReadValues(binary, [&](TP_UTF8Reader& reader) { fromBinary = ReadItemWithClassName(reader); });
        for (TDrawingItem* back : {fromTags.get(), fromBinary.get(), question->Clone().release()}) {
            // Takes ownership of the released clone alone. The other two objects already belong to
            // fromTags and fromBinary, and owning them here as well would delete them twice.
            std::unique_ptr<TDrawingItem> owned(back == fromTags.get() || back == fromBinary.get() ? nullptr : back);
            ASSERT_NE(nullptr, back);
            EXPECT_EQ(question->ClassName(), back->ClassName());
            EXPECT_EQ(AttributeKeys(*question), AttributeKeys(*back));
            ASSERT_EQ(3, back->ChildCount());
            EXPECT_EQ(AttributeKeys(*question->GetChild(1)), AttributeKeys(*back->GetChild(1)));
            EXPECT_EQ((TStringList{"3", "4"}), Attr<TIDListAttribute>(*back, "TQuestionIDListAttribute").L);
        }
    }
}

} // namespace
} // namespace oxbrow
