// The page's served scripts, its collections and its random rotation.
#include <gtest/gtest.h>

#include <set>

#include "Commun/DateTime.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "items/AnswerItems.h"
#include "items/InputAnswerItems.h"
#include "items/PageItem.h"
#include "items/PageScripts.h"
#include "items/QuestionItem.h"
#include "items/TextItem.h"
#include "items/TopContainer.h"
#include "respondents/FieldView.h"
#include "styling/FormattedText.h"
#include "styling/IdListAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// A page whose single child is a top container; questions go into the container. The page owns the
// container and top only points to it, so a copy of this struct would still point into the first
// page.
struct TScriptPage {
    TScriptPage() { top = &AddItemTo(page, std::make_unique<TTopContainerItem>(), {10, 10, 610, 810}); }
    TQuestionItem& Question(int32_t id, const char* className, TRect rect) {
        return AddItemTo(*top, NewTestQuestion(id, className), rect);
    }
    TPageItem page;
    TTopContainerItem* top = nullptr;
};

// The text shared by the expected local scripts. It stops with RefreshFields still open, so each
// use has to append the closing brace and the comment end, and the ranking test puts its own block
// before them.
const std::string LocalScript = "<!--\r\n"
                                "var request = CreateXMLHttpRequest();\r\n"
                                "function RefreshFields(itemName) {\r\n"
                                "  if ((itemName != '') && (itemName != 'KBUP')) {\r\n"
                                "    try {\r\n"
                                "      refresh(itemName);\r\n"
                                "    } catch(e) {} \r\n"
                                "  }\r\n"
                                "  if (itemName == 'KBUP') {\r\n"
                                "     var url=\"<#KBUPURL>\"; \r\n"
                                "     request.open(\"POST\", url, true);  \r\n"
                                "     request.send('UP');  \r\n"
                                "  }\r\n";

// Gives the item a merge field on the given question. An attribute the item already has is reused,
// so no second one of the same class is added beside it.
void AddMergeField(TDrawingItem& item, int32_t questionId) {
    auto* merge = dynamic_cast<TMergeFieldAttribute*>(item.Attributes().FindAttribute("TMergeFieldAttribute"));
    if (merge == nullptr) {
        merge = dynamic_cast<TMergeFieldAttribute*>(
            item.Attributes().AddAttribute(std::make_unique<TMergeFieldAttribute>()));
    }
    merge->A = true;
    dynamic_cast<TFieldView&>(merge->FieldView()).QuestionID = questionId;
}

TEST(PageItemScriptsTest, RefreshFieldsIsLocalUnlessSomethingOnThePageNeedsTheServer) {
    TScriptPage t;
    auto& question = t.Question(3, "TSingleChoiceQuestionItem", {10, 10, 300, 100});
    AddItemTo(question, std::make_unique<TOptionButtonItem>(), {10, 30, 200, 50}).SetAnswerId(7);
    EXPECT_EQ(LocalScript + "\r\n} // -->\r\n", t.page.GetRefreshFieldsScript(false, nullptr, "en", "en"));

    // A merge field needs the server, unless the caller says no.
    auto& text = AddItemTo(*t.top, std::make_unique<TTextItem>(), {10, 200, 300, 220});
    AddMergeField(text, 3);
    // Passing true as the first argument forces the local script although the merge field is
    // there; the next call passes false on the same page and gets the server one.
    EXPECT_EQ(LocalScript + "\r\n} // -->\r\n", t.page.GetRefreshFieldsScript(true, nullptr, "en", "en"));
    const std::string server = t.page.GetRefreshFieldsScript(false, nullptr, "en", "en");
    // A position of 0 means the script must begin with this text. UpdatePage is the handler that
    // evaluates the server's answer once readyState is 4.
    EXPECT_EQ(0U, server.find("<!--\r\nvar request = CreateXMLHttpRequest();\r\nfunction UpdatePage() {\r\n"
                              " if (request.readyState == 4){\r\n\t    window.eval(request.responseText);\r\n\t}\r\n}\r\n"
                              "\r\nfunction RefreshFields(itemName) {\r\n"));
    EXPECT_NE(std::string::npos, server.find("  } else {\r\nvar url=\"<#RefreshMergeFieldsURL>\";\r\n"
                                             "  var tmp_Id_3_7 = false;"));
    EXPECT_NE(std::string::npos, server.find("     request.open(\"POST\", url, true);\r\n     "
                                             "request.onreadystatechange = UpdatePage;\r\n     "
                                             "request.send(Params);\r\n   }\r\n}// -->\r\n"));
    // Without any answer there are no parameters to send.
    TScriptPage bare;
    AddMergeField(AddItemTo(*bare.top, std::make_unique<TTextItem>(), {10, 200, 300, 220}), 3);
    // With no question on the page there are no answers to collect, and the request goes out with
    // null in place of Params.
    EXPECT_NE(std::string::npos, bare.page.GetRefreshFieldsScript(false, nullptr, "en", "en")
                                     .find("     request.send(null);\r\n   }\r\n}// -->\r\n"));
    EXPECT_EQ(std::string::npos, server.find("selectedIndex\") =="));
    EXPECT_EQ("", t.page.GetCascadingDropdownsScript());
}

// Two combos named by a group question act as one ranking: choosing a rank in one empties the
// other if it shows the same rank. The rank question 30 adds no lines of its own.
TEST(PageItemScriptsTest, ARankingClearsTheComboThatHeldTheSameRank) {
    TScriptPage t;
    t.Question(30, "TRankQuestionItem", {10, 400, 300, 500});
    auto& group = t.Question(31, "TGroupQuestionItem", {10, 510, 300, 600});
    auto ids = std::make_unique<TQuestionIDListAttribute>();
    ids->L = {"20", "21"};
    group.Attributes().AddAttribute(std::move(ids));
    // The ids match the strings given to the group. Answer ids are ten times the question id, so
    // the combos become Id_20_200 and Id_21_210 in the selectors below.
    for (int32_t q : {20, 21}) {
        auto& question = t.Question(q, "TSingleChoiceComboQuestionItem", {10, 10 + q, 300, 40 + q});
        AddItemTo(question, std::make_unique<TComboBoxForSCCQIItem>(), {10, 0, 200, 20}).SetAnswerId(q * 10);
    }
    const std::string a = "jQuery(\"#Id_20_200\")";
    const std::string b = "jQuery(\"#Id_21_210\")";
    // The block for one combo. It skips the combo that was just changed, else that one would match
    // its own index and be cleared. The change.select2 event lets Select2 redraw the emptied
    // choice.
    const auto clear = [](const std::string& s) {
        return "  if (!" + s + ".is(itemName)){\r\n    if (itemName.prop(\"selectedIndex\") == " + s +
               ".prop(\"selectedIndex\")){\r\n      " + s + ".val(\"\").trigger(\"change.select2\");\r\n    }\r\n  }\r\n";
    };
    // The typeof test comes first because RefreshFields also takes a plain name; only other values
    // go on to the is() checks. Both combos are in that condition and each has its own clearing
    // block.
    EXPECT_EQ(LocalScript + "if (typeof itemName !== \"string\" && ( (" + a + ".is(itemName)) ||  (" + b +
                  ".is(itemName)))){\r\n" + clear(a) + clear(b) + "}\r\n\r\n} // -->\r\n",
              t.page.GetRefreshFieldsScript(false, nullptr, "en", "en"));
}

TEST(PageItemScriptsTest, FormParametersReadEachControlByItsKind) {
    TScriptPage t;
    auto& question = t.Question(3, "TSingleChoiceQuestionItem", {10, 10, 300, 100});
    AddItemTo(question, std::make_unique<TOptionButtonItem>(), {}).SetAnswerId(7);
    AddItemTo(question, std::make_unique<TTextBoxItem>(), {}).SetAnswerId(9);
    TObjectCollection answers(0);
    t.page.CollectAllAnswers(answers);
    ASSERT_EQ(2, answers.Count());
    EXPECT_EQ("7", answers.KeyAt(0));
    // The option button is read through checked and starts as false, the text box through value
    // and starts as an empty string. The null test keeps that start value when the control is not
    // in the document. Only the second parameter begins with an ampersand.
    EXPECT_EQ("  var tmp_Id_3_7 = false; if (document.getElementById('Id_3_7') != null) { tmp_Id_3_7 = "
              "document.getElementById('Id_3_7').checked; }\r\n"
              "  var tmp_Id_3_9 = ''; if (document.getElementById('Id_3_9') != null) { tmp_Id_3_9 = "
              "document.getElementById('Id_3_9').value; }\r\n"
              "\r\n var Params=\"Id_3_7=\" + encodeURIComponent(tmp_Id_3_7)\r\n"
              "+ \"&Id_3_9=\" + encodeURIComponent(tmp_Id_3_9);\r\n",
              BuildFormParamsScript(answers));
    EXPECT_EQ("var Params = null;", BuildFormParamsScript(TObjectCollection(0)));
}

// A text item whose one marked run starts at 0 over the text.
TTextItem& MarkedText(TDrawingItem& parent, const std::string& line, TRect rect) {
    auto& item = AddItemTo(parent, std::make_unique<TTextItem>(), rect);
    auto& text = Attr<TTextAttributeBase>(item, "TTextAttribute");
    text.PlainText().mSetStringList("en", TStringList{line});
    TFormattedText& formatted = *text.FormattedText().GetText("en");
    TParagraph& paragraph = formatted.AddParagraph(nullptr);
    TRawTextAttributes marked;
    marked.SetMask = AttributeBit(tabMergeField);
    marked.MergeField = true;
    paragraph.AddRun(0, static_cast<int32_t>(line.size()), &marked);
    return item;
}

// Four text items give three fields, in child order: the tokens of the first and third texts, then
// the attribute of the fourth item. The second text gives none, because its letter x stands for no
// field.
TEST(PageItemScriptsTest, MergeFieldsComeFromAttributesAndMarkedTexts) {
    TScriptPage t;
    MarkedText(*t.top, "Hello (ID:123-n)#", {45, 120, 300, 140});
    MarkedText(*t.top, "Hello (ID:123-x)#", {45, 150, 300, 170});
    // An "(ID:" that starts no token does not hide the token after it.
    MarkedText(*t.top, "(ID:7-x)# or (ID:(ID:45-d)#", {45, 180, 300, 190});
    auto& field = AddItemTo(*t.top, std::make_unique<TTextItem>(), {60, 200, 300, 220});
    AddMergeField(field, 8);
    TObjectCollection fields(1);
    TPageItem::CollectMergeFields(t.page, fields, "en", "en");
    ASSERT_EQ(3, fields.Count());
    // In the third text neither 7-x nor the bare opening before the last token counts, so the
    // field read is question 45, and its letter d gives type 12.
    const auto& afterOthers = dynamic_cast<const TFieldView&>(
        dynamic_cast<const TMergeFieldAttribute&>(*fields.ObjectAt(1)).FieldView());
    EXPECT_EQ(12, afterOthers.Type);
    EXPECT_EQ(45, afterOthers.QuestionID);
    const auto& fromText = dynamic_cast<const TMergeFieldAttribute&>(*fields.ObjectAt(0));
    const auto& view = dynamic_cast<const TFieldView&>(fromText.FieldView());
    EXPECT_EQ(9, view.Type);
    EXPECT_EQ(123, view.QuestionID);
    EXPECT_EQ(0, view.AnswerID);
    // A field taken from text keeps Pos1 at 0 and packs its place into Pos2: top 120 + 10 = 130
    // and left 45 + 10 = 55 are written one after the other as 13055.
    EXPECT_EQ(0, fromText.Pos1);
    EXPECT_EQ(130, fromText.Pos2 / 100); // the top (130, inside the page) followed by the left (55)
    EXPECT_EQ(55, fromText.Pos2 % 100);
    const auto& copied = dynamic_cast<const TMergeFieldAttribute&>(*fields.ObjectAt(2));
    EXPECT_EQ(8, dynamic_cast<const TFieldView&>(copied.FieldView()).QuestionID);
    // A field that comes from an attribute has left and top apart instead: 60 + 10 = 70 and 200 +
    // 10 = 210, the 10 being the container's own offset in the page.
    EXPECT_EQ(70, copied.Pos1);
    EXPECT_EQ(210, copied.Pos2);
}

// Texts keyed by language key: the respondent's language, else the default one; a text whose plain
// lines lack both languages (only its formatted form stored, in the default one) breaks nothing and
// yields no field.
TEST(PageItemScriptsTest, MergeFieldsOfTextsKeyedByLanguage) {
    TScriptPage t;
    auto& defaultOnly = AddItemTo(*t.top, std::make_unique<TTextItem>(), {45, 120, 300, 140});
    auto& text = Attr<TTextAttributeBase>(defaultOnly, "TTextAttribute");
    text.PlainText().mSetStringList("1", TStringList{"Hi (ID:5-t)#"});
    TRawTextAttributes marked;
    marked.SetMask = AttributeBit(tabMergeField);
    marked.MergeField = true;
    text.FormattedText().GetText("1")->AddParagraph(nullptr).AddRun(0, 12, &marked);
    // Adds the text without plain lines twice, first with an empty paragraph and then with a run
    // whose 12 characters have no plain text behind them.
    for (bool withRun : {false, true}) {
        auto& formattedOnly = AddItemTo(*t.top, std::make_unique<TTextItem>(), {45, 150, 300, 170});
        TParagraph& paragraph =
            Attr<TTextAttributeBase>(formattedOnly, "TTextAttribute").FormattedText().GetText("1")->AddParagraph(nullptr);
        if (withRun)
            paragraph.AddRun(0, 12, &marked);
    }
    TObjectCollection fields(1);
    // The languages asked for are 2, then 1 as the default. No text is stored under 2, so the
    // first item is read through the default and gives the one field.
    ASSERT_NO_THROW(TPageItem::CollectMergeFields(t.page, fields, "2", "1"));
    ASSERT_EQ(1, fields.Count());
    const auto& view =
        dynamic_cast<const TFieldView&>(dynamic_cast<const TMergeFieldAttribute&>(*fields.ObjectAt(0)).FieldView());
    EXPECT_EQ(4, view.Type);
    EXPECT_EQ(5, view.QuestionID);
}

TEST(PageItemScriptsTest, CollectionsOfThePage) {
    TScriptPage t;
    auto& q1 = t.Question(1, "TSingleChoiceQuestionItem", {10, 10, 300, 100});
    AddItemTo(q1, NewTestQuestion(2, "TQuestionItem"));
    t.Question(5, "TRankQuestionItem", {10, 110, 300, 200});
    auto& dependent = t.Question(6, "TOpenQuestionItem", {10, 210, 300, 300});
    auto condition = std::make_unique<TQuestionConditionAttribute>();
    condition->A = true;
    dependent.Attributes().AddAttribute(std::move(condition));
    TObjectCollection questions(0);
    TPageItem::CollectQuestions(t.page, questions, false);
    // The four are 1, 2, 5 and 6. The nested question follows its parent directly, so the walk is
    // depth first and does not stop at a question.
    ASSERT_EQ(4, questions.Count());
    EXPECT_EQ("1", questions.KeyAt(0));
    EXPECT_EQ("2", questions.KeyAt(1)); // questions are descended into
    TObjectCollection ranks(0);
    TPageItem::CollectRankQuestions(t.page, ranks);
    ASSERT_EQ(1, ranks.Count());
    EXPECT_EQ("5", ranks.KeyAt(0));
    // An active condition whose filter names no question of the page needs no refresh.
    TObjectCollection dependents(0);
    TPageItem::CollectConditionDependentQuestions(t.page, dependents, nullptr);
    EXPECT_EQ(0, dependents.Count());
    TObjectCollection actions(0);
    TPageItem::CollectActionItems(t.page, actions, 1);
    EXPECT_EQ(0, actions.Count());
}

// Five questions of one size listed for rotation, and one not listed.
struct TRotatingPage {
    // The top of question n is n times 100, which lets a place be read back from the Top value.
    // Question 6 has the same width and height as the others, so only its absence from the list
    // keeps it still.
    TRotatingPage() {
        auto& rotation = Attr<TRandomRotateChildAttribute>(*t.top, "TRandomRotateChildAttribute");
        rotation.A = true;
        for (int32_t id = 1; id <= 5; ++id) {
            t.Question(id, "TSingleChoiceQuestionItem", {10, id * 100, 310, id * 100 + 80});
            rotation.S.push_back(std::to_string(id));
        }
        rotation.S.push_back("99"); // no such question: dropped
        t.Question(6, "TOpenQuestionItem", {10, 700, 310, 780});
    }
    std::vector<int32_t> Tops() const {
        std::vector<int32_t> tops;
        for (int i = 0; i < t.top->ChildCount(); ++i) {
            tops.push_back(t.top->GetChild(i)->Rect.Top);
        }
        return tops;
    }
    TScriptPage t;
};

// The time the rotation sees. FixedClock takes no arguments, so a test sets this variable before
// it calls ApplyRandomRotation.
TDateTime clockValue = 0;
TDateTime FixedClock() {
    return clockValue;
}

TEST(PageItemScriptsTest, RotationFollowsTheGeneratorsSeed) {
    // The clock hook outlives the test, so it is put back with nullptr at the end. The checks in
    // between are EXPECTs, which do not leave the test on a failure.
    SetNowClock(FixedClock);
    const auto rotated = [](TDateTime at) {
        clockValue = at;
        TRotatingPage page;
        page.t.page.ApplyRandomRotation();
        // After rotating, the stored list is in its old order with 99 gone: the drawn order goes
        // into the rectangles and not back into the list.
        EXPECT_EQ((TStringList{"1", "2", "3", "4", "5"}),
                  Attr<TRandomRotateChildAttribute>(*page.t.top, "TRandomRotateChildAttribute").S);
        return page.Tops();
    };
    const TDateTime first = EncodeDate(2026, 12, 16) + EncodeTime(10, 12, 34, 567);
    const std::vector<int32_t> once = rotated(first);
    EXPECT_EQ(once, rotated(first));
    // Five questions have 120 orders, so two seeds can share one by chance. The check holds for
    // this pair of times, 7 minutes, 1 second and 3 milliseconds apart, and is no general rule.
    EXPECT_NE(once, rotated(first + EncodeTime(0, 7, 1, 3)));
    // The questions keep their places' set; the unlisted one never moves.
    EXPECT_EQ((std::multiset<int32_t>{100, 200, 300, 400, 500}), std::multiset<int32_t>(once.begin(), once.end() - 1));
    EXPECT_EQ(700, once.back());

    // Each question rotates its own listed answers too.
    clockValue = first;
    TScriptPage t;
    auto& question = AddItemTo(*t.top, std::make_unique<TQuestionItem>(), {10, 10, 310, 400});
    question.SetQuestionId(9);
    auto rotation = std::make_unique<TRandomRotateChildAttribute>();
    rotation->A = true;
    for (int32_t id = 1; id <= 6; ++id) {
        AddItemTo(question, std::make_unique<TOptionButtonItem>(), {10, id * 40, 210, id * 40 + 20}).SetAnswerId(id);
        rotation->S.push_back(std::to_string(id));
    }
    question.Attributes().AddAttribute(std::move(rotation));
    t.page.ApplyRandomRotation();
    std::vector<int32_t> tops;
    for (int i = 0; i < question.ChildCount(); ++i) {
        tops.push_back(question.GetChild(i)->Rect.Top);
    }
    EXPECT_EQ((std::multiset<int32_t>{40, 80, 120, 160, 200, 240}), std::multiset<int32_t>(tops.begin(), tops.end()));
    EXPECT_NE((std::vector<int32_t>{40, 80, 120, 160, 200, 240}), tops);
    SetNowClock(nullptr);
}

// A stored list naming questions twice still rotates each question of the page once: the five
// questions always share out the five places, never two on one.
TEST(PageItemScriptsTest, RotationListWithRepeatsMovesEachQuestionOnce) {
    SetNowClock(FixedClock);
    // One seed could pass by luck, so 24 are tried, each 3 minutes, 7 seconds and 11 milliseconds
    // after the last.
    for (int draw = 0; draw < 24; ++draw) {
        clockValue = EncodeDate(2026, 12, 16) + draw * EncodeTime(0, 3, 7, 11);
        TRotatingPage page;
        Attr<TRandomRotateChildAttribute>(*page.t.top, "TRandomRotateChildAttribute").S = {
            "2", "1", "2", "3", "4", "5", "5", "1"};
        page.t.page.ApplyRandomRotation();
        const std::vector<int32_t> tops = page.Tops();
        // Five tops go into a set, so two questions on one place would leave at most four values
        // and fail the comparison.
        EXPECT_EQ((std::set<int32_t>{100, 200, 300, 400, 500}),
                  std::set<int32_t>(tops.begin(), tops.end() - 1))
            << draw;
        EXPECT_EQ(700, tops.back());
    }
    SetNowClock(nullptr);
}

} // namespace
} // namespace oxbrow
