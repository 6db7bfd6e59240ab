/*
 * Checks the generated script texts literally, down to spaces and line ends, so a change of
 * wording in a script has to be repeated here. The fixed helpers are tested on their own first,
 * then a plain combo question, then a cascade of three levels. The questions are built in memory
 * by AddCombo, and the answers come from a respondent status that starts without any. Tags are
 * expected unreplaced, since no tag pass runs here.
 */
#include "Client/windows/WidgetScripts.h"

#include <gtest/gtest.h>

#include "Commun/Multilangues.h"
#include "items/CascadingItems.h"
#include "items/CascadingQuestion.h"
#include "items/PageItem.h"
#include "items/PageScripts.h"
#include "items/InputAnswerItems.h"
#include "items/ItemSupport.h"
#include "items/QuestionFamilies.h"
#include "respondents/AnswerIntake.h"
#include "respondents/RespondentStatus.h"
#include "styling/CascadingQuestionIndex.h"
#include "styling/IdListAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/FakeItemPage.h"

namespace oxbrow {
namespace {

// The sorter of kind 1, which is also what a question without a sort attribute gets; the combo
// test below relies on that default.
const std::string Ascending = "function(data) {   return data.sort(function (a, b) { return a.text.toLowerCase() < "
                              "b.text.toLowerCase() ? -1 : a.text.toLowerCase() > b.text.toLowerCase() ? 1 : 0; });}";

// A combo question: its list and one hidden option per text id.
template <class Question> Question& AddCombo(TDrawingItem& parent, int32_t id, int32_t list,
                                              std::initializer_list<int32_t> options) {
    auto& question = AddItemTo(parent, std::make_unique<Question>());
    question.SetQuestionId(id);
    AddItemTo(question, std::make_unique<TComboBoxForSCCQIItem>()).SetAnswerId(list);
    for (int32_t option : options) {
        auto& item = AddItemTo(question, std::make_unique<TNonVisibleComboOptionItem>());
        item.SetAnswerId(option);
        // The text id is ten times the answer id, so option 602 must show up as "IDML=6020" in the
        // expected scripts. The attribute is used without a null test, so a new option item must
        // already carry one.
        FindAttr<TTextAttributeBase>(item, "TTextAttribute")->ID = option * 10;
    }
    return question;
}

TEST(WidgetScripts, FixedTexts) {
    // The last two cases cover the extremes: one consists only of control characters that are
    // escaped, the other holds a two-byte UTF-8 character and a tag that must both come through
    // unchanged.
    struct {
        std::string text, escaped;
    } cases[] = {
        {"plain text, no quotes", "plain text, no quotes"},
        {"a\"b/c\\d", "a\\\"b\\/c\\\\d"},
        {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {"caf\xC3\xA9 <#MLText>", "caf\xC3\xA9 <#MLText>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeJSONString(c.text), c.escaped) << c.text;
    EXPECT_EQ(Select2SorterScript(1), Ascending);
    EXPECT_EQ(Select2SorterScript(2),
              "function(data) {   return data.sort(function (a, b) { return a.text.toLowerCase() > "
              "b.text.toLowerCase() ? -1 : a.text.toLowerCase() < b.text.toLowerCase() ? 1 : 0; });}");
    // Kinds other than 1 and 2 leave the data in the order in which the options were listed.
    for (int kind : {0, 3})
        EXPECT_EQ(Select2SorterScript(kind), "function(data) { return data; }");
    EXPECT_EQ(Select2SetValueScript("#Id_1_2", "7"), "jQuery('#Id_1_2').val('7').trigger('change.select2');\r\n");
    EXPECT_EQ(Select2OnChangeScript("#Id_1_2", ""), "");
    EXPECT_EQ(Select2OnChangeScript("#Id_1_2", "  go();"), "jQuery('#Id_1_2').on('change', function (e) {\r\n  go();\r\n});\r\n");
    const std::string request = GetXMLHttpRequestScript();
    // 37 is the length of the expected start, counting CR and LF as one each; the 10 further down
    // is that of the closing line with its line end.
    EXPECT_EQ(request.substr(0, 37), "<!--\r\nfunction CreateXMLHttpRequest()");
    EXPECT_NE(request.find("new ActiveXObject(\"Msxml2.XMLHTTP\")"), std::string::npos);
    EXPECT_NE(request.find("new ActiveXObject(\"Microsoft.XMLHTTP\")"), std::string::npos);
    EXPECT_NE(request.find("alert(\"Error initializing XMLHttpRequest!\");"), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - 10), "} // -->\r\n");
}

TEST(WidgetScripts, ComboQuestionScript) {
    auto page = TPageItem::CreateForFormat(1, false);
    auto& combo = AddCombo<TSingleChoiceComboQuestionItem>(*page->TopContainer(), 6, 601, {602, 603});
    TRespondentStatus status(1);
    // The whole block is compared, which also fixes the order of its parts: select2 set-up, change
    // handler, chosen value. The empty line inside the handler comes from two line ends, one
    // closing the RefreshFields line and one added by Select2OnChangeScript.
    EXPECT_EQ(ComboBoxQuestionScript(combo, 601, status, false, true),
              "<script type=\"text/javascript\">\r\njQuery(document).ready(function() {\r\n"
              "  jQuery('#Id_6_601').select2({ width: '100%', placeholder: \"\", data : "
              "[{\"id\":602,\"text\":\"<#MLText IDML=6020 ForJSON=Yes >\"},"
              "{\"id\":603,\"text\":\"<#MLText IDML=6030 ForJSON=Yes >\"}], sorter : " +
                  Ascending +
                  " });\r\n"
                  "jQuery('#Id_6_601').on('select2:open', function(e) { jQuery('.select2-search__field').prop('focus', function() {}); });\r\n"
                  "if(document.documentMode==9 || document.documentMode==10){ jQuery('#Id_6_601').fireOnDisable(); }\r\n"
                  "jQuery('#Id_6_601').on('change', function (e) {\r\n  RefreshFields(jQuery('#Id_6_601'));\r\n\r\n});\r\n"
                  "jQuery('#Id_6_601').val('<#selected IDQuestion=6>').trigger('change.select2');\r\n"
                  "\r\n});\r\n</script>\r\n");

    // The placeholder's tag and the question's sort kind; no change handler when not asked.
    auto& placeholder = AddNewAttribute<TPlaceHolderTextAttribute>(combo);
    placeholder.X = 44;
    // Kind 0 differs from the default of 1, so the unsorted function found below proves that the
    // attribute was read.
    AddNewAttribute<TSortListByLangAttribute>(combo).T = 0;
    std::string script = ComboBoxQuestionScript(combo, 601, status, false, false);
    EXPECT_NE(script.find("placeholder: \"<#MLText IDML=44 ForJSON=Yes >\", data"), std::string::npos) << script;
    EXPECT_NE(script.find("sorter : function(data) { return data; } });"), std::string::npos) << script;
    // Without the change event the handler code stays empty, and Select2OnChangeScript then
    // returns nothing. The "change.select2" trigger is written differently and does not match this
    // search.
    EXPECT_EQ(script.find(".on('change'"), std::string::npos);

    // Not a combo question: nothing.
    TSingleChoiceQuestionItem other;
    // A single-choice question of another type fails the cast at the top of ComboBoxQuestionScript
    // and gives an empty text, even though a change event is asked for.
    other.SetQuestionId(7);
    EXPECT_EQ(ComboBoxQuestionScript(other, 1, status, false, true), "");
}

// The three levels share one container and are questions 1, 2 and 3 with lists 11, 21 and 31.
// Their order in the container decides which levels count as earlier or later.
TEST(WidgetScripts, CascadingLevels) {
    TCascadingDropdownsQuestionItem question;
    auto& container = AddItemTo(question, std::make_unique<TComboContainerItem>(1));
    question.Attributes().AddAttribute(std::make_unique<TCascadingQuestionAttribute>());
    auto& first = AddCombo<TSingleChoiceCascadingComboQuestionItem>(container, 1, 11, {12, 13});
    auto& second = AddCombo<TSingleChoiceCascadingComboQuestionItem>(container, 2, 21, {22});
    auto& third = AddCombo<TSingleChoiceCascadingComboQuestionItem>(container, 3, 31, {32});
    TRespondentStatus status(1);

    // The first level lists its options and asks for the later levels' lists on a change.
    std::string top = ComboBoxQuestionScript(first, 11, status, true, true);
    // The first level has no earlier one, so its options appear although the status is still
    // empty.
    EXPECT_NE(top.find("data : [{\"id\":12,"), std::string::npos) << top;
    EXPECT_NE(top.find("{\r\n  sendCascadingDropdownsQuestionContext(1, \"Id_2_21,Id_3_31\");\r\n"
                       "  RefreshFields(jQuery('#Id_1_11'));\r\n"),
              std::string::npos)
        << top;
    // A level whose upper lists are not all chosen offers nothing.
    EXPECT_NE(ComboBoxQuestionScript(second, 21, status, true, true).find("data : [], sorter"), std::string::npos);
    // Question 1 now has answer 12, but the third level also waits for question 2: one chosen
    // answer against two earlier levels, so its list stays empty.
    SetAnswer(status, 1, 12);
    EXPECT_NE(ComboBoxQuestionScript(third, 31, status, true, true).find("data : [], sorter"), std::string::npos);
    // The last level has no later list to ask for.
    EXPECT_EQ(ComboBoxQuestionScript(third, 31, status, true, true).find("sendCascading"), std::string::npos);
}

} // namespace
} // namespace oxbrow
