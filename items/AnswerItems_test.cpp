/*
 * Builds small trees of questions and answers and checks the ids, posted names, default attributes
 * and HTML that the answer classes give. Tests with one question build it through TQuestionPage,
 * whose Add hangs answers under that question; the matrix tests build their own trees, since they
 * need a group question with rows. Ids chosen in a test come back in the expected text, so answer
 * 7 of question 3 appears as Id_3_7 and text 12 as ML_12. The HTML is compared with its
 * placeholder tags still in place, so the expected strings contain them literally.
 */
#include "items/AnswerItems.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"
#include "Commun/Multilangues.h"
#include "items/InputAnswerItems.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "styling/IdListAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// A page with one question of the class given.
struct TQuestionPage {
    // The question is added to the page and then reached through a plain pointer, so it may be
    // used only while this struct, and with it the page, is alive.
    explicit TQuestionPage(int32_t questionId, const char* className = "TQuestionItem") {
        page.Rect = {20, 20, 780, 440};
        question = &AddItemTo(page, NewTestQuestion(questionId, className), {10, 10, 410, 210});
    }
    // Adds an answer of class T with its id, and gives its text attribute the id textId. An answer
    // without such an attribute is left as it is, because the cast of a null result is null again.
    template <class T> T& Add(int32_t answerId, TRect rect, int32_t textId = 0) {
        T& answer = AddItemTo(*question, std::make_unique<T>(), rect);
        answer.SetAnswerId(answerId);
        if (auto* text = dynamic_cast<TTextAttributeBase*>(answer.Attributes().FindAttribute("TTextAttribute"))) {
            text->ID = textId;
        }
        return answer;
    }

    TPageItem page;
    TQuestionItem* question;
};

// Counts the places where part occurs. The search resumes one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa". part must not be empty, or every
// position would count.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(AnswerItemsTest, IdsControlNamesAndGroupNames) {
    TQuestionPage q(3);
    auto& box = q.Add<TCheckBoxItem>(7, {});
    // A negative id checks that the decimal text keeps its sign and that a second SetAnswerId
    // replaces both the number and the text.
    box.SetAnswerId(-5);
    EXPECT_EQ("-5", box.GetAnswerIdText());
    box.SetAnswerId(7);
    EXPECT_EQ("TCheckBoxItemX3_7", box.GetControlName());
    // A prefix takes the place of the class name only; the question and answer ids after it stay
    // the same.
    EXPECT_EQ("TQuestionItemX3_7", box.GetControlName("TQuestionItem"));
    EXPECT_EQ("TMultipleChoiceAnswerItemX3_", box.GetGroupName());
    // The group name stops after the underscore, without the answer id, so that all radio buttons
    // of question 3 post under one name and the browser lets only one of them be chosen.
    EXPECT_EQ("TSingleChoiceAnswerItemX3_", q.Add<TOptionButtonItem>(8, {}).GetGroupName());
    EXPECT_EQ("TTextBoxItemX3_9", q.Add<TTextBoxItem>(9, {}).GetControlName());
    EXPECT_EQ((TMargins{8, 3, 3, 3}), box.GetMargins());
    EXPECT_TRUE(box.IsCode() && box.IsSelectable() && !box.IsDraggable());
    // Other units set and read the id through the views.
    dynamic_cast<IAnswerIdSetterView&>(static_cast<TDrawingItem&>(box)).SetAnswerId(12);
    EXPECT_EQ(12, dynamic_cast<IAnswerIdView&>(static_cast<TDrawingItem&>(box)).GetAnswerId());
    EXPECT_EQ("12", box.GetAnswerIdText());
}

TEST(AnswerItemsTest, ChoiceAnswersStartWithTheirAttributesLeftAndMiddle) {
    TOptionButtonItem radio;
    // The count and the first and last keys together pin the size and both ends of the attribute
    // list, so an attribute added, dropped or moved to either end shows up here.
    ASSERT_EQ(18, radio.Attributes().Count());
    EXPECT_EQ("TAnchorAttribute", radio.Attributes().KeyAt(0));
    EXPECT_EQ("TWeb2InputImageSelectedAttribute", radio.Attributes().KeyAt(17));
    const auto& a = Attr<TAlignmentAttribute>(radio, "TAlignmentAttribute");
    // The base constructor sets left and top, then the TOptionButtonItem constructor aligns again.
    // Top must therefore be false here: middle replaces it instead of being set beside it.
    EXPECT_TRUE(a.Left && a.Middle && !a.Top && !a.Center && !a.Bottom);

    TCheckBoxItem centred(true);
    const auto& c = Attr<TAlignmentAttribute>(centred, "TAlignmentAttribute");
    EXPECT_TRUE(c.Center && c.Middle && !c.Left && !c.Top);
    EXPECT_EQ(paCenter, Attr<TTextAttributeBase>(centred, "TTextAttribute").ParagraphDefaults().Alignment);
}

TEST(AnswerItemsTest, ARadioButtonOfAPlusOtherQuestion) {
    TQuestionPage q(3, "TSingleChoicePlusOtherQuestionItem");
    auto& validates = *q.question->Attributes().FindAttribute("TAnswerValidatesPageAttribute");
    // With A true and B 1 on the question, both click handlers in the expected HTML carry a
    // NextPageIfEnabled call after the check call.
    dynamic_cast<TAnswerValidatesPageAttribute&>(validates).A = true;
    dynamic_cast<TAnswerValidatesPageAttribute&>(validates).B = 1;
    // The rectangle is left, top, right, bottom. It gives the height 40 - 20 = 20 and the top 20
    // in the expected HTML; the offsets of the question and the page are not added to that top.
    auto& radio = q.Add<TOptionButtonItem>(7, {10, 20, 210, 40}, 12);
    q.Add<TTextBoxItem>(9, {10, 50, 210, 70});
    q.Add<TTextBoxItem>(10, {10, 80, 210, 100}); // only the first text box is cleared
    // The whole string is compared, so double spaces, line ends and attribute order count. The
    // outer onClick also empties Id_3_9, the first text box, while the input's own handler does
    // not.
    EXPECT_EQ("<div class=\"position1z <#DRAGCLASSNAME>\" data-kivo-height=\"20\" data-kivo-top=\"20\" "
              "data-kivo-offset=\"0\" data-kivo-borderHeight=\"0\"  data-kivo-jsgrowth=\"1\"  onClick=\"\r\n"
              "CheckAnswer('Id_3_7', '3', 'TSingleChoiceAnswerItemX3_', this);NextPageIfEnabled('Id_3_7');\r\n"
              " document.getElementById('Id_3_9').value='';\" >"
              "<div id=\"container_7\"  class=\"  <#CSSClass IDAnswer=7 SelectedClass=div1z UnSelectedClass=div1z> \">"
              "<div id=\"box_7\"><input <#W2InputClass> type=\"radio\" name=\"TSingleChoiceAnswerItemX3_\" "
              "ID=\"Id_3_7\" onClick=\"CheckAnswerLite('Id_3_7');NextPageIfEnabled('Id_3_7');\" value=\"7\""
              "<#checked ID=7><#QuestionDisable IDQuestion=3> aria-labelledby=\"ML_12\"></div>\r\n"
              "<div id=\"ML_12\" style=\" \">\r\n<#MLText IDML=12 >\r\n</div></div></div>\r\n",
              radio.GetHtml(false, false, 0));
}

TEST(AnswerItemsTest, RadioButtonsInPrintModeAndOnStaticPages) {
    TQuestionPage q(3);
    auto& radio = q.Add<TOptionButtonItem>(7, {10, 20, 210, 40}, 12);
    // Mode 1 is the printed form: a 16 by 16 picture stands for the radio button, and neither an
    // input nor a click handler may remain.
    const std::string printed = radio.GetHtml(false, false, 1);
    EXPECT_NE(std::string::npos, printed.find("<img src=\"<#RadioImage ID=7>\" border=\"0\" width=\"16\" height=\"16\">"));
    EXPECT_EQ(std::string::npos, printed.find("<input"));
    EXPECT_EQ(std::string::npos, printed.find("CheckAnswer"));

    // The first argument asks for a static page. The input stays, but its ID is empty, the
    // container layer is gone, and none of the listed placeholder tags may be left.
    const std::string stat = radio.GetHtml(true, false, 0);
    EXPECT_NE(std::string::npos, stat.find("<input  type=\"radio\" name=\"TSingleChoiceAnswerItemX3_\" ID=\"\" value=\"7\""));
    EXPECT_EQ(std::string::npos, stat.find("container_"));
    for (const char* tag : {"<#checked", "<#QuestionDisable", "<#CSSClass", "<#W2Input", "<#AddCheckID"}) {
        EXPECT_EQ(std::string::npos, stat.find(tag)) << tag;
    }

    auto& box = q.Add<TCheckBoxItem>(8, {10, 50, 210, 70}, 13);
    const std::string statBox = box.GetHtml(true, false, 0);
    // Unlike the radio button, a check box keeps its ID on a static page.
    EXPECT_NE(std::string::npos, statBox.find("type=\"checkbox\" name=\"TMultipleChoiceAnswerItemX3_\" ID=\"Id_3_8\""));
}

TEST(AnswerItemsTest, AnExclusiveCheckBoxUnchecksTheOthersAndClearsTheTextBox) {
    TQuestionPage q(4, "TMultipleChoiceQuestionItem");
    // Answer 5 alone is exclusive. The list holds answer ids as text, so it must match the id
    // given in the loop below.
    Attr<TmultipleExclusiveChoiceQuestionAttribute>(*q.question, "TmultipleExclusiveChoiceQuestionAttribute").L = {"5"};
    for (int32_t id = 1; id <= 5; ++id) {
        // Ids run from 1 while child indexes run from 0, so answer 5 is child 4. Its rectangle
        // goes from 100 to 118, which gives the top 100 and height 18 expected below, and its text
        // id is 105.
        q.Add<TCheckBoxItem>(id, {10, 20 * id, 210, 20 * id + 18}, 100 + id);
    }
    q.Add<TTextBoxItem>(6, {10, 130, 210, 150});
    auto& last = dynamic_cast<TCheckBoxItem&>(*q.question->GetChild(4));
    const std::string html = last.GetHtml(false, false, 0);
    // Four other check boxes are unchecked and one text box is emptied; the exclusive answer must
    // not uncheck itself.
    EXPECT_EQ(4u, Count(html, "').checked = false;\r\n"));
    EXPECT_EQ(1u, Count(html, "window.document.getElementById('Id_4_6').value = '';\r\n"));
    EXPECT_EQ("<div class=\"position1z <#DRAGCLASSNAME>\" data-kivo-height=\"18\" data-kivo-top=\"100\" "
              "data-kivo-offset=\"0\" data-kivo-borderHeight=\"0\"  data-kivo-jsgrowth=\"1\"  onClick=\""
              "window.document.getElementById('Id_4_1').checked = false;\r\n"
              "window.document.getElementById('Id_4_2').checked = false;\r\n"
              "window.document.getElementById('Id_4_3').checked = false;\r\n"
              "window.document.getElementById('Id_4_4').checked = false;\r\n"
              "window.document.getElementById('Id_4_6').value = '';\r\n"
              " CheckAnswer('Id_4_5', '4', 'TMultipleChoiceAnswerItemX4_');\" >"
              "<div id=\"container_5\"  class=\"  <#CSSClass IDAnswer=5 SelectedClass=div1z UnSelectedClass=div1z> \">"
              "<div id=\"box_5\"><input <#W2InputClass> type=\"checkbox\" name=\"TMultipleChoiceAnswerItemX4_\" "
              "ID=\"Id_4_5\" onClick=\"CheckAnswerLite('Id_4_5');\" value=\"5\"<#checked ID=5>"
              "<#QuestionDisable IDQuestion=4> aria-labelledby=\"ML_105\"></div>\r\n"
              "<div id=\"ML_105\" style=\" \">\r\n<#MLText IDML=105 >\r\n</div></div></div>\r\n",
              html);

    // A check box that is not exclusive unchecks only the exclusive ones.
    auto& first = dynamic_cast<TCheckBoxItem&>(*q.question->GetChild(0));
    const std::string other = first.GetHtml(false, false, 0);
    // The searched text runs from the start of the onClick value to its end, so it also proves
    // that answers 2 to 4 are not unchecked and that the text box is not emptied.
    EXPECT_NE(std::string::npos,
              other.find(" onClick=\"window.document.getElementById('Id_4_5').checked = false;\r\n "
                         "CheckAnswer('Id_4_1', '4', 'TMultipleChoiceAnswerItemX4_');\""));
}

// Throws from the answer layer, while the matrix row's text is lent.
class TFailingOptionButton : public TOptionButtonItem {
public:
    using TOptionButtonItem::TOptionButtonItem;
    // Building the answer layer asks whether the answer is draggable, which makes this override a
    // way to fail in the middle of GetHtml. Fail starts false, so the same object can first give
    // its HTML normally.
    bool IsDraggable() const override {
        if (Fail) {
            throw Exception("drag check failed");
        }
        return false;
    }
    bool Fail = false;
};

TEST(AnswerItemsTest, AMatrixRowLendsItsTextAndGetsItBackOnEveryPath) {
    TPageItem page;
    auto& group = AddItemTo(page, NewTestQuestion(1, "TGroupQuestionItem"), {0, 0, 600, 400});
    auto ids = std::make_unique<TQuestionIDListAttribute>();
    // The group names question 3 in its own list, and the row below names answer 7 in its list.
    // Both ids must match those given to the question and the answer further down.
    ids->L = {"3"};
    group.Attributes().AddAttribute(std::move(ids));
    auto& row = AddItemTo(group, std::make_unique<TOptionButtonItem>());
    row.SetAnswerId(70);
    auto rows = std::make_unique<TAnswerIDListAttribute>();
    rows->L = {"7"};
    row.Attributes().AddAttribute(std::move(rows));
    Attr<TTextAttributeBase>(row, "TTextAttribute").ID = 55;

    auto& question = AddItemTo(group, NewTestQuestion(3, "TQuestionItem"), {0, 0, 400, 100});
    auto& answer = AddItemTo(question, std::make_unique<TFailingOptionButton>(true), {10, 10, 60, 40});
    answer.SetAnswerId(7);
    // The pointer and the index are kept, not the text id alone, so the test can tell that the
    // very same attribute object returns to the very same place in the list.
    TAttribute* own = answer.Attributes().FindAttribute("TTextAttribute");
    dynamic_cast<TTextAttributeBase&>(*own).ID = 12;
    const int position = answer.Attributes().IndexOf("TTextAttribute");
    TAttribute* lent = row.Attributes().FindAttribute("TTextAttribute");
    EXPECT_EQ(&row, answer.GetGroupAnswer());

    const std::string html = answer.GetHtml(false, false, 0);
    // During the call the row's text 55 stands in for the answer's text 12, in both the label
    // reference and the text placeholder.
    EXPECT_NE(std::string::npos, html.find("aria-labelledby=\"ML_55\""));
    EXPECT_NE(std::string::npos, html.find("<#MLText IDML=55 >"));
    EXPECT_NE(std::string::npos, html.find("id=\"ML_12\"")); // the label's element keeps the own id
    EXPECT_EQ(own, answer.Attributes().FindAttribute("TTextAttribute"));
    EXPECT_EQ(position, answer.Attributes().IndexOf("TTextAttribute"));

    answer.Fail = true;
    // The exception leaves GetHtml while the row's text is lent. Afterwards the answer must hold
    // its own attribute at its old index and the row must still hold the attribute it lent, as
    // after a normal return.
    EXPECT_THROW(answer.GetHtml(false, false, 0), Exception);
    EXPECT_EQ(own, answer.Attributes().FindAttribute("TTextAttribute"));
    EXPECT_EQ(position, answer.Attributes().IndexOf("TTextAttribute"));
    EXPECT_EQ(lent, row.Attributes().FindAttribute("TTextAttribute"));
}

TEST(AnswerItemsTest, TheLastRowListingTheAnswerWins) {
    TPageItem page;
    auto& group = AddItemTo(page, NewTestQuestion(1, "TGroupQuestionItem"));
    TOptionButtonItem* rows[2];
    // The loop variable is a reference to the array's pointer, so the assignment below fills rows.
    // Both rows list the same answers, with 7 in second place, so a match must not depend on the
    // first entry.
    for (auto*& row : rows) {
        row = &AddItemTo(group, std::make_unique<TOptionButtonItem>());
        auto list = std::make_unique<TAnswerIDListAttribute>();
        list->L = {"9", "7"};
        row->Attributes().AddAttribute(std::move(list));
    }
    // The question is a sibling of the group, not its child, so the rows can be found only by a
    // search that starts above both.
    auto& question = AddItemTo(page, NewTestQuestion(3, "TQuestionItem"));
    auto& answer = AddItemTo(question, std::make_unique<TCheckBoxItem>());
    answer.SetAnswerId(7);
    EXPECT_EQ(rows[1], answer.GetGroupAnswer());
    // No row lists 8, so the search runs through the tree and ends with nullptr.
    answer.SetAnswerId(8);
    EXPECT_EQ(nullptr, answer.GetGroupAnswer());
}

} // namespace
} // namespace oxbrow
