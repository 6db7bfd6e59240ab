/*
 * Compares the HTML that text boxes, combo boxes and hidden answers write with fixed strings,
 * whole or in part. A test builds a page with one question, adds answers under chosen ids, sets
 * attributes on the answer or the question, and then asks for the HTML. The arguments of GetHtml
 * pick the form, and one item is often asked for several forms in turn. Ids, names and sizes in
 * the expected strings come from the question id, the answer id and the rectangle, so a change to
 * a test's setup changes its strings too.
 */
#include "items/InputAnswerItems.h"

#include <gtest/gtest.h>

#include "Commun/Digests.h"
#include "Commun/Exception.h"
#include "Commun/Multilangues.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "styling/IdListAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// The page holds the tree, and question is a plain pointer into it, valid only while the page
// lives. Add puts an answer under the question, then sets its id and returns a reference, so a
// test can go on changing an item that is already in the tree.
struct TQuestionPage {
    explicit TQuestionPage(int32_t questionId, const char* className = "TQuestionItem") {
        page.Rect = {20, 20, 780, 440};
        question = &AddItemTo(page, NewTestQuestion(questionId, className), {10, 10, 410, 210});
    }
    template <class T> T& Add(int32_t answerId, TRect rect = {}) {
        T& answer = AddItemTo(*question, std::make_unique<T>(), rect);
        answer.SetAnswerId(answerId);
        return answer;
    }
    TPageItem page;
    TQuestionItem* question;
};

// The content of the answer's frame: what stands between the inner element's ">" and its end.
std::string Content(const std::string& html) {
    // A quote directly followed by > first occurs at the end of the inner element's tag: the outer
    // tag has a space before its last >, and its class placeholder ends with > before the quote.
    const size_t start = html.find("\">", html.find("<div  class=") != std::string::npos ? html.find("<div  class=") : 0);
    const size_t end = html.rfind("</div></div>");
    // The 2 skips the quote and the >. The end is searched from the back, so closing tags inside
    // the content stay in the result. If either mark is missing, the whole HTML comes back and a
    // failed comparison shows all of it.
    return start == std::string::npos || end == std::string::npos ? html : html.substr(start + 2, end - start - 2);
}

TEST(InputAnswerItemsTest, TheOtherBoxOfAPlusOtherQuestionUnchecksItsRadioButtons) {
    TQuestionPage q(3, "TSingleChoicePlusOtherQuestionItem");
    q.Add<TOptionButtonItem>(1);
    // The frame's numbers follow from this rectangle: top 50 and height 70 - 50 = 20. The field
    // name joins class name, question id and answer id, here TTextBoxItemX3_9.
    auto& box = q.Add<TTextBoxItem>(9, {10, 50, 210, 70});
    EXPECT_EQ("<div class=\"position1z <#DRAGCLASSNAME>\" data-kivo-height=\"20\" data-kivo-top=\"50\" "
              "data-kivo-offset=\"0\" data-kivo-borderHeight=\"0\"  <#AddAttributes> >"
              "<div id=\"container_9\"  class=\"  div1z \"><input type=\"text\"  onKeyPress=\"DisableEnterKey(event);\""
              " onfocus=\"RefreshFields('KBUP')\"  value=\"<#text ID=9>\"  name=\"TTextBoxItemX3_9\" ID=\"Id_3_9\" "
              "oninput=\"LimitTypedText(this, 5000);\" OnChange=\"RefreshFields(TTextBoxItemX3_9);\" style=\"font-size: 12px; font-size:1rem; "
              "font-family: Arial;width: 100%;height: 100%;\"<#QuestionDisable IDQuestion=3> "
              "onClick=\"this.form.TSingleChoiceAnswerItemX3_.checked = false;UpdateQuestion('3');\" >"
              "</div></div>\r\n",
              box.GetHtml(false, false, 0));

    q.Add<TOptionButtonItem>(2);
    q.Add<TOptionButtonItem>(4);
    // With buttons 1, 2 and 4 under one name, the browser's form gives the script a list, so the
    // entries have to be unchecked by index, i < 3. With a single button it gives the element
    // itself, hence the plain assignment expected above. The same box is asked again, so the
    // buttons have to be counted when the HTML is made.
    EXPECT_NE(std::string::npos,
              box.GetHtml(false, false, 0)
                  .find(" onClick=\"for (i=0;i<3;i++)this.form.TSingleChoiceAnswerItemX3_[i].checked = false;"
                        "UpdateQuestion('3');\" >"));
}

TEST(InputAnswerItemsTest, MultiLineStaticAndPrintedTextBoxes) {
    TQuestionPage q(5);
    auto& box = q.Add<TTextBoxItem>(6, {10, 20, 210, 80});
    Attr<TInputTextAttribute>(box, "TInputTextAttribute").M = true;
    EXPECT_EQ("<textarea onfocus=\"RefreshFields('KBUP')\"  name=\"TTextBoxItemX5_6\" ID=\"Id_5_6\" "
              "oninput=\"LimitTypedText(this, 5000);\" OnChange=\"RefreshFields(TTextBoxItemX5_6);\" style=\"font-size: 12px; font-size:1rem; "
              "font-family: Arial;width: 100%;height: 100%;\" onClick=\"\"<#QuestionDisable IDQuestion=5> >"
              "<#text ID=6></textarea>",
              Content(box.GetHtml(false, false, 0)));
    // This form leaves out the text and disable placeholders and the oninput and OnChange
    // handlers, but keeps name, id and style.
    EXPECT_EQ("<textarea onfocus=\"RefreshFields('KBUP')\"  name=\"TTextBoxItemX5_6\" ID=\"Id_5_6\" "
              "style=\"font-size: 12px; font-size:1rem; font-family: Arial;width: 100%;height: 100%;\" "
              "onClick=\"\" ></textarea>",
              Content(box.GetHtml(true, false, 0)));
    // No input field is written here: a span carries the bare answer id 6 and the placeholder for
    // the printed text.
    EXPECT_EQ("<span id=\"6\"><font face=\"Arial, Helvetica, sans-serif\" size=\"-1\" "
              "<#QuestionDisable IDQuestion=5 PrintedInputText=Y>><i> <#printtext ID=6> </i></font></span>",
              Content(box.GetHtml(false, false, 1)));
}

TEST(InputAnswerItemsTest, AComboBoxListsItsOptionsWithTheirDigests) {
    TQuestionPage q(8);
    auto& combo = q.Add<TComboBoxItem>(2, {10, 20, 210, 42});
    Attr<TAnswerListAttribute>(combo, "TAnswerListAttribute").A = {"Yes", "No & <maybe>"};
    const std::string yes = MD5HexOfText("Yes");
    // The digest is taken over the text with < and > escaped but & left as it is, while the
    // visible option text has & escaped as well. The digest therefore can't be made from the
    // visible text.
    const std::string no = MD5HexOfText("No & &lt;maybe&gt;");
    EXPECT_EQ(std::string("<div class=\"position1z <#DRAGCLASSNAME>\" data-kivo-height=\"22\" data-kivo-top=\"20\" "
                  "data-kivo-offset=\"0\" data-kivo-borderHeight=\"0\"  <#AddAttributes> >"
                  "<div id=\"container_2\"  class=\"  div1z \"><SELECT style=\"font-size:1rem;height: 100%;width: 100%;\" "
                  "name=\"TComboBoxItemX8_2\" ID=\"Id_8_2\"<#QuestionDisable IDQuestion=8>>\r\n<option></option>\r\n"
                  "<option<#listValue ID=2 Value=" +
                  yes + ">>Yes</option>\r\n<option<#listValue ID=2 Value=" + no +
                  ">>No &amp; &lt;maybe&gt;</option>\r\n</SELECT></div></div>\r\n"),
              combo.GetHtml(false, false, 0));
    EXPECT_NE(std::string::npos,
              combo.GetHtml(false, false, 1).find("name=\"TComboBoxItemX8_2\" ID=\"Id_8_2\" disabled >"));
    EXPECT_NE(std::string::npos,
              combo.GetHtml(true, false, 0).find("name=\"TComboBoxItemX8_2\">\r\n<option></option>\r\n"
                                                 "<option>Yes</option>\r\n"));
    // Only the frame's placeholder is replaced: an option text holding one keeps it.
    Attr<TAnswerListAttribute>(combo, "TAnswerListAttribute").A = {"#CONTENT#"};
    EXPECT_NE(std::string::npos, combo.GetHtml(false, false, 0).find(">#CONTENT#</option>"));
    // A sorted combo question leaves the options to the serving code.
    TQuestionPage sorted(9, "TSingleChoiceComboQuestionItem");
    auto sort = std::make_unique<TSortListByLangAttribute>();
    sort->T = 1;
    // The sort attribute goes to the question, not to the combo box that writes the options.
    sorted.question->Attributes().AddAttribute(std::move(sort));
    auto& other = sorted.Add<TComboBoxItem>(2, {10, 20, 210, 42});
    Attr<TAnswerListAttribute>(other, "TAnswerListAttribute").A = {"a", "b"};
    // The searched text runs without a gap from the empty option to the end of the select, so the
    // texts a and b can't stand there. Ranks count from 1.
    EXPECT_NE(std::string::npos, other.GetHtml(false, false, 0)
                                     .find("<option></option>\r\n<#SortedOption IDQuestion=9 Rank=1>\n\r"
                                           "<#SortedOption IDQuestion=9 Rank=2>\n\r</SELECT>"));
}

TEST(InputAnswerItemsTest, TheComboOfAComboQuestionAndItsSelect2Rules) {
    TQuestionPage q(11, "TSingleChoiceComboQuestionItem");
    auto style = std::make_unique<TInputStyleTextAttribute>();
    style->Characters().Size = 12;
    q.question->Attributes().AddAttribute(std::move(style));
    auto& combo = q.Add<TComboBoxForSCCQIItem>(4, {10, 20, 210, 50});
    EXPECT_FALSE(combo.IsCode());
    EXPECT_FALSE(combo.IsSelectable());
    EXPECT_EQ("<div class=\"position1z <#DRAGCLASSNAME>\" data-kivo-height=\"30\" data-kivo-top=\"20\" "
              "data-kivo-offset=\"0\" data-kivo-borderHeight=\"0\"  <#AddAttributes> >"
              "<div id=\"container_4\"  class=\"  div1z \"><SELECT style=\"font-size:1rem;width: 100%;\" ID=\"Id_11_4\" "
              "name=\"TComboBoxForSCCQIItemX11_4\"<#QuestionDisable IDQuestion=11>>\r\n<option></option> </SELECT>\r\n"
              "<#ComboBoxQuestion IDQuestion=11 IDAnswerItemComboBox=4 OnChangeEvent=-1 "
              "IsInCascadingDropdownsQuestion=0 HTMLName=TComboBoxForSCCQIItemX11_4></div></div>\r\n",
              combo.GetHtml(false, false, 0));
    const std::string sheet = q.page.GetStyleEngine().GetStyleSheet(false, false);
    // Select2 names its result list after the element's id, so the selector has to carry Id_11_4.
    // The 30px below equals the rectangle's height, 50 - 20.
    EXPECT_NE(std::string::npos, sheet.find("#select2-Id_11_4-results, .select2-search__field"));
    EXPECT_NE(std::string::npos, sheet.find("height : 17pt; max-height : 30px;"));
    // In place of the ComboBoxQuestion placeholder this form holds the Select2 call itself, with
    // an empty data list. The frame has no container id and no AddAttributes placeholder.
    EXPECT_EQ("<div class=\"position1z <#DRAGCLASSNAME>\" data-kivo-height=\"30\" data-kivo-top=\"20\" "
              "data-kivo-offset=\"0\" data-kivo-borderHeight=\"0\" ><div class=\"  div1z \">"
              "<SELECT style=\"font-size:1rem;width: 100%;\" ID=\"Id_11_4\" name=\"TComboBoxForSCCQIItemX11_4\""
              "<#QuestionDisable IDQuestion=11>>\r\n<option></option> </SELECT>\r\n"
              "<script type=\"text/javascript\">\r\njQuery(document).ready(function() {\r\n"
              "  jQuery('#Id_11_4').select2({ width: '100%', placeholder: \"\", data : [], sorter : function(data) { "
              "return data; } });\r\n"
              "jQuery('#Id_11_4').on('select2:open', function(e) { jQuery('.select2-search__field').prop('focus', function() {}); });\r\n"
              "if(document.documentMode==9 || document.documentMode==10){ jQuery('#Id_11_4').fireOnDisable(); }\r\n"
              "\r\n});\r\n</script>\r\n</div></div>\r\n",
              combo.GetHtml(true, false, 0));
}

TEST(InputAnswerItemsTest, HiddenAnswersAreNeitherDrawnNorWritten) {
    TQuestionPage q(12);
    auto& text = q.Add<TNonVisibleTextItem>(1);
    auto& option = q.Add<TNonVisibleComboOptionItem>(2);
    EXPECT_EQ(0, text.Attributes().Count());
    EXPECT_FALSE(text.IsVisible() || text.IsRendered() || text.IsSelectable());
    EXPECT_FALSE(option.IsVisible() || option.IsRendered());
    EXPECT_EQ("", text.GetHtml(false, false, 0));
    EXPECT_EQ(0, q.question->VisibleChildCount());
    const std::string html = q.question->GetHtml(false, false, 0);
    EXPECT_NE(std::string::npos, html.find(">#CONTENT#") == std::string::npos ? html.find("</fieldset>") : 0);
    // Field ids start with Id_ and the question id, so one search covers both hidden answers.
    EXPECT_EQ(std::string::npos, html.find("Id_12_"));

    // The option's plain text becomes its HTML unchanged.
    auto& attr = Attr<TTextAttributeBase>(option, "TTextAttribute");
    attr.PlainText().mSetStringList("fr", TStringList{"Un <b>"});
    // The text was stored for fr and is read back for en below. Escaping would have turned the <
    // into an entity, which the expected list rules out.
    option.PrepareTree(nullptr, "en", "fr", false, false);
    EXPECT_EQ(TStringList{"Un <b>"}, attr.HtmlText().mGetStringList("en"));
}

} // namespace
} // namespace oxbrow
