/*
 * Builds small survey pages in memory, posts control values to them and compares the replies with
 * exact text. Posted strings of the form "Id_3_7=true" are written into a respondent status, and
 * conditions, merge fields and picture choices are then worked out from that status. Several tests
 * share TReplyPage, whose question and answer tables are collected once its items are in place.
 * The expected scripts are compared character for character, so a change of spacing, quoting or
 * statement order in a reply makes a test fail.
 */
#include "Client/windows/LiveReplies.h"

#include <gtest/gtest.h>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "items/AnswerItems.h"
#include "items/CascadingItems.h"
#include "items/CascadingQuestion.h"
#include "items/ImageContainers.h"
#include "items/InputAnswerItems.h"
#include "items/ItemSupport.h"
#include "items/LaterQuestions.h"
#include "items/PageItem.h"
#include "items/QuestionFamilies.h"
#include "items/RatingItems.h"
#include "items/TextItem.h"
#include "items/TopContainer.h"
#include "items/UploadItems.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "styling/CascadingOptionsJson.h"
#include "styling/HtmlFragments.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Formula.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// A condition that holds when the answer is chosen.
void AddAnswerCondition(TDrawingItem& item, int32_t questionID, int32_t answerID) {
    auto& condition = AttrOrNew<TQuestionConditionAttribute>(item, "TQuestionConditionAttribute");
    condition.A = true;
    // release() gives the token up to the filter's list, so the unique_ptr made by
    // ChosenAnswerToken no longer deletes it. The list files it under the key "c".
    condition.GetFilter().Tokens().Add("c", ChosenAnswerToken(questionID, answerID).release());
}

// A page with: question 3 (options 7 and 8), question 5 (text box 9) shown when 7 is chosen,
// a text showing question 5's answer, a number question 4 (box 41), a star rating 6 (scores 61..63
// of values 1..3 in container 60), a free combo 10 (101), a combo list 11 (111), a check-box
// question 12 (121) and an upload question 13 (131).
struct TReplyPage {
    TReplyPage() {
        page = TPageItem::CreateForFormat(1, false);
        TDrawingItem& top = *page->TopContainer();
        auto& q3 = Add(top, 3, "TSingleChoiceQuestionItem");
        AddItemTo(q3, std::make_unique<TOptionButtonItem>()).SetAnswerId(7);
        AddItemTo(q3, std::make_unique<TOptionButtonItem>()).SetAnswerId(8);
        auto& q5 = Add(top, 5, "TOpenQuestionItem");
        AddItemTo(q5, std::make_unique<TTextBoxItem>()).SetAnswerId(9);
        // Question 5 depends on an answer of question 3, so a post that changes question 3 has to
        // switch question 5 in the same reply.
        AddAnswerCondition(q5, 3, 7);
        // The left and top of this rectangle, taken inside the border, become part of the element
        // id that the refresh test computes. The test asks the item for them instead of repeating
        // the numbers.
        text = &AddItemTo(top, std::make_unique<TTextItem>(), {20, 300, 220, 340});
        auto& merge = AttrOrNew<TMergeFieldAttribute>(*text, "TMergeFieldAttribute");
        merge.A = true;
        // The cast to a reference throws std::bad_cast if the attribute holds another kind of
        // view, so a wrong set-up stops here and not in a later comparison.
        auto& column = dynamic_cast<TFieldView&>(merge.FieldView());
        column.Type = fvtQuestion;
        column.QuestionID = 5;
        auto& q4 = Add(top, 4, "TOpenNumericQuestionItem");
        auto& box = AddItemTo(q4, std::make_unique<TTextBoxItem>());
        box.SetAnswerId(41);
        AttrOrNew<TInputTextAttribute>(box, "TInputTextAttribute")
            .SetInputType(TInputTextAttribute::InputNumeric);
        auto& q6 = Add(top, 6, "TStarRatingQuestionItem");
        AddItemTo(q6, std::make_unique<TStarsContainerItem>()).SetAnswerId(60);
        // The scores get the ids 61, 62 and 63 for the values 1, 2 and 3. A page posts the
        // container's id with the value, so "Id_6_60=2" has to end as answer 62.
        for (int i = 1; i <= 3; ++i) {
            auto& score = AddItemTo(q6, std::make_unique<TStarAnswerItem>());
            score.SetAnswerId(60 + i);
            score.Value = i;
        }
        auto& q10 = Add(top, 10, "TOpenQuestionItem");
        AddItemTo(q10, std::make_unique<TComboBoxItem>()).SetAnswerId(101);
        auto& q11 = Add(top, 11, "TSingleChoiceComboQuestionItem");
        AddItemTo(q11, std::make_unique<TComboBoxForSCCQIItem>()).SetAnswerId(111);
        // The option has its own id, 112, beside the list's 111. The list posts the id of the
        // chosen option as its value, as in "Id_11_111=112".
        AddItemTo(q11, std::make_unique<TNonVisibleComboOptionItem>()).SetAnswerId(112);
        auto& q12 = Add(top, 12, "TMultipleChoiceQuestionItem");
        AddItemTo(q12, std::make_unique<TCheckBoxItem>()).SetAnswerId(121);
        auto& q13 = Add(top, 13, "TUploadQuestionItem");
        AddItemTo(q13, std::make_unique<TUploadAnswerItem>()).SetAnswerId(131);
        // Both tables are filled from the page as it stands now. An item added afterwards is
        // missing from them until they are collected again, so new questions belong above this
        // line.
        TPageItem::CollectQuestions(*page, questions, false);
        page->CollectAllAnswers(answers);
    }
    TQuestionItem& Add(TDrawingItem& parent, int32_t id, const char* className) {
        // The id sets the vertical place: question 3 lies from 70 to 85 and question 4 from 90 to
        // 105. Each is 15 high in a step of 20, so different ids do not overlap, and question 13
        // ends at 285, above the text at 300.
        return AddItemTo(parent, NewTestQuestion(id, className), {10, 10 + id * 20, 300, 25 + id * 20});
    }
    // The last slot takes the linguistic options. It stays null here; the tests that show option
    // labels or computed variables pass their own.
    TAnswerTables Tables() { return TAnswerTables{questions, answers, nullptr, nullptr, nullptr}; }

    // Declared before the two tables, the page is destroyed after them, so the items they refer to
    // outlive them.
    std::unique_ptr<TPageItem> page;
    TTextItem* text = nullptr;
    TObjectCollection questions{0};
    TObjectCollection answers{0};
};

TEST(LiveReplies, ReadsThePostedControlValues) {
    // The text is split before it is decoded: the "%26" in the second value becomes an "&" that
    // belongs to the value and starts no new piece. The empty piece between "&&" and the one
    // beginning with "TQuestionItem" drop out, while "Id_5_6=" stays with an empty value.
    EXPECT_EQ(ReadPostedFieldValues("&Id_1_2=a%20b+c&TQuestionItem=1&Id_3_4=caf%C3%A9%3D%26&&Id_5_6="),
              (TStringList{"Id_1_2=a b c", "Id_3_4=caf\xC3\xA9=&", "Id_5_6="}));
    EXPECT_EQ(ReadPostedFieldValues(""), TStringList{});
    // The three forms are an escape cut off after one digit, one with letters that are not
    // hexadecimal, and a lone percent sign at the end.
    for (const char* bad : {"&Id_1_2=%2", "&Id_1_2=%zz1", "&Id_1_2=50%"})
        EXPECT_THROW(ReadPostedFieldValues(bad), EConvertError) << bad;
}

TEST(LiveReplies, AppliesEachKindOfControl) {
    TReplyPage t;
    TAnswerTables tables = t.Tables();
    TRespondentStatus status(1);
    // Answers given before the post show what it clears: question 12 loses its answer, while
    // upload question 13 keeps its file until a new name arrives.
    SetAnswer(status, 12, 121);
    SetOpenAnswer(status, 13, 131, "\x07old.txt");
    // The values are converted on the way in: the decimal comma of "3,5" becomes a point, "&lt;"
    // becomes "<", and the upload path is cut down to its file name.
    ApplyPostedFieldValues(status,
                           {"Id_3_7=true", "Id_3_8=false", "Id_12_121=FALSE", "Id_4_41=3,5", "Id_6_60=2",
                            "Id_10_101=a &lt; b", "Id_11_111=-1", "Id_13_131=C:/fakepath/report.pdf"},
                           tables);
    EXPECT_TRUE(IsAnswerSelected(status, 7));
    EXPECT_FALSE(IsAnswerSelected(status, 8));
    EXPECT_FALSE(IsAnswerSelected(status, 121)) << "FALSE clears the check box";
    // The literal is split because a hexadecimal escape takes in all hexadecimal digits that
    // follow: "\x073" would be one character. The same holds for the "a" of the free combo's text
    // below.
    EXPECT_EQ(GetOpenAnswer(status, 41), "\x07" "3.5");
    EXPECT_TRUE(IsAnswerSelected(status, 62));
    EXPECT_EQ(GetOpenAnswer(status, 101), "\x07" "a < b");
    EXPECT_EQ(GetQuestionValue(status, 11, false), nullptr) << "-1: no option chosen";
    EXPECT_EQ(GetOpenAnswer(status, 131), "\x07" "report.pdf");

    // A score no rating answer has, an empty list and an empty file name change nothing more.
    ApplyPostedFieldValues(status, {"Id_6_60=9", "Id_11_111=112", "Id_13_131="}, tables);
    // Question 6 was posted, so its old score 62 is cleared first; 9 matches none of the values 1
    // to 3, and nothing takes its place.
    EXPECT_FALSE(IsAnswerSelected(status, 62));
    EXPECT_TRUE(IsAnswerSelected(status, 112));
    // An upload question is not cleared by a post, so an empty file name leaves the earlier
    // report.pdf in place.
    EXPECT_EQ(GetOpenAnswer(status, 131), "\x07" "report.pdf");
}

TEST(LiveReplies, RefreshReplySetsMergeFieldsAndSwitchesDependentQuestions) {
    TReplyPage t;
    TAnswerTables tables = t.Tables();
    TRespondentStatus status(1);
    TRect inside = t.text->GetAbsoluteRectInsideBorder();
    // The id is made from the text's position and the column's ids, here question 5 with zeros for
    // the rest. It must agree with the id the page gives the element, or the script finds nothing
    // to fill.
    const std::string field = GetMergeFieldElementID(inside.Left, inside.Top, TMergeFieldIds{fvtQuestion, 0, 5, 0});
    // Answer 7 is applied before question 5's condition is evaluated, so one reply both fills the
    // field and enables the question. The typed quotes arrive as "&quot;", since a bare quote
    // would end the script's string. manageOverlaps() comes last, after the texts and states it
    // has to work with are set.
    EXPECT_EQ(BuildRefreshFieldsReply(*t.page, status, {"Id_3_7=true", "Id_5_9=a<b \"c\""}, nullptr, "", "http://h/",
                                      tables),
              "tmp = document.getElementById(\"" + field +
                  "\"); if(tmp != null ){  tmp.innerHTML = \"a&lt;b &quot;c&quot;\"};\r\n"
                  "try{ tmp = document.getElementById(\"qid5q\"); tmp.className = tmp.className.replace(\"QCF_5\", "
                  "\"QCA_\"); } catch(e){}\r\n"
                  "tmp = document.getElementById(\"Id_5_9\"); if(tmp != null ){ tmp.disabled = false; }\r\n"
                  "manageOverlaps();");
    // Answer 8 instead: question 5 is switched off and the field shows its (empty) answer.
    TRespondentStatus other(2);
    // The status is a new one, so question 5 has no answer and the field is emptied. The class
    // replacement is the exact reverse of the one above, which lets the same element be switched
    // back and forth.
    EXPECT_EQ(BuildRefreshFieldsReply(*t.page, other, {"Id_3_8=true"}, nullptr, "", "http://h/", tables),
              "tmp = document.getElementById(\"" + field +
                  "\"); if(tmp != null ){  tmp.innerHTML = \"\"};\r\n"
                  "try{ tmp = document.getElementById(\"qid5q\"); tmp.className = tmp.className.replace(\"QCA_\", "
                  "\"QCF_5\"); } catch(e){}\r\n"
                  "tmp = document.getElementById(\"Id_5_9\"); if(tmp != null ){ tmp.disabled = true; }\r\n"
                  "manageOverlaps();");

    // A page without merge field, dependent question or picture area.
    auto empty = TPageItem::CreateForFormat(1, false);
    // The closing call is sent even when there is nothing to update, while the picture script is
    // an empty string without a container.
    EXPECT_EQ(BuildRefreshFieldsReply(*empty, other, {}, nullptr, "", "http://h/", tables), "manageOverlaps();");
    EXPECT_EQ(BuildMultipleImagesScript(*empty, other, "<#Transparent>", "http://h/", tables), "");
}

TEST(LiveReplies, MergeFieldsShowTheRespondentsTextAsTyped) {
    // Question 20: option 21 (its label is text 2100) and an "other" box 22.
    auto page = TPageItem::CreateForFormat(1, false);
    auto& question = AddItemTo(*page->TopContainer(), NewTestQuestion(20, "TSingleChoiceQuestionItem"),
                               {10, 10, 300, 60});
    auto& option = AddItemTo(question, std::make_unique<TOptionButtonItem>());
    option.SetAnswerId(21);
    // The label is known by its text id 2100, which comes back as IDML=2100 in the expected tags.
    // The result is used without a null check, so the option must bring its text attribute with
    // it.
    FindAttr<TTextAttributeBase>(option, "TTextAttribute")->ID = 2100;
    AddItemTo(question, std::make_unique<TTextBoxItem>()).SetAnswerId(22);
    TObjectCollection questions(0), answers(0);
    TPageItem::CollectQuestions(*page, questions, false);
    page->CollectAllAnswers(answers);
    const TLinguisticOptions options;
    const TAnswerTables tables{questions, answers, nullptr, nullptr, &options};
    const TFieldView column(fvtQuestion, 0, 20, 0);

    const std::string label = "<#MLText ReplaceSpaceChar=Yes StripHTMLTags=Yes IDML=2100 >";
    // The script form differs in the ForJS=Yes attribute, so that the label's text, put in later,
    // suits a script string.
    const std::string scriptLabel = "<#MLText ReplaceSpaceChar=Yes StripHTMLTags=Yes ForJS=Yes IDML=2100 >";
    // Each case gives whether option 21 is chosen, what is typed into box 22, and the text
    // expected for the page and for the script. When both answers exist, they are joined by a line
    // break, the label first.
    struct {
        bool chosen;
        std::string typed, shown, forScript;
    } cases[] = {
        {false, "<#MLText IDML=1><img src=x onerror=alert(1)> <#HTML_REP_URL>",
         "&lt;#MLText IDML=1&gt;&lt;img src=x onerror=alert(1)&gt; &lt;#HTML_REP_URL&gt;",
         "&lt;#MLText IDML=1&gt;&lt;img src=x onerror=alert(1)&gt; &lt;#HTML_REP_URL&gt;"},
        {false, "Tr\xC3\xA8s \xF0\x9F\x98\x80", "Tr\xC3\xA8s \xF0\x9F\x98\x80", "Tr\xC3\xA8s \xF0\x9F\x98\x80"},
        // The label stays a tag of the survey's text; the respondent's lines never do, even
        // when they read like one.
        {true, "<#MLText IDML=2100 >\n<b>x</b>", label + "\n&lt;#MLText IDML=2100 &gt;\n&lt;b&gt;x&lt;/b&gt;",
         scriptLabel + "\n&lt;#MLText IDML=2100 &gt;\n&lt;b&gt;x&lt;/b&gt;"},
        {true, "", label, scriptLabel},
    };
    for (const auto& c : cases) {
        TRespondentStatus status(1);
        if (c.chosen)
            SetAnswer(status, 20, 21);
        // With nothing typed, box 22 gets no answer at all. The last case therefore expects the
        // label alone, with no line break after it.
        if (!c.typed.empty())
            SetOpenAnswer(status, 20, 22, MarkUTF8(c.typed));
        EXPECT_EQ(MergeFieldValueHtml(column, "http://h/", false, nullptr, status, tables), c.shown) << c.typed;
        EXPECT_EQ(MergeFieldValueHtml(column, "http://h/", true, nullptr, status, tables), c.forScript) << c.typed;
    }
}

// A computed variable with its HTML flag shows its author's markup; the respondent's text that its
// formula reads is text in it, also through a second variable that reads the first.
TEST(LiveReplies, HtmlComputedVariablesShowTheRespondentsTextAsText) {
    TObjectCollection questions(0), answers(0);
    auto open = NewTestQuestion(20, "TOpenQuestionItem");
    AddItemTo(*open, std::make_unique<TTextBoxItem>()).SetAnswerId(22);
    // The tables receive plain pointers, while the local unique_ptrs go on owning the items. open,
    // bold and italic must therefore stay alive as long as values are looked up.
    questions.Add("20", open.get());
    answers.Add("22", open->GetChild(0));
    // Makes a variable whose formula puts fixed markup around the value of another question. For
    // the first one it reads '<b>' + the merge field of question 20 + '</b>'.
    auto variable = [&questions](int32_t id, int32_t reads, const char* before, const char* after) {
        auto item = NewTestQuestion(id, "TComputedVariableQuestionItem");
        dynamic_cast<TComputedVariableQuestionItem&>(*item).UH = true;
        auto& formula = dynamic_cast<TFormula&>(
            dynamic_cast<TFormulaAttribute&>(*item->Attributes().FindAttribute("TFormulaAttribute")).Formula());
        auto column = std::make_unique<TFieldView>(fvtQuestion, 0, reads, 0);
        // The tag is built from the column before AddColumn takes it over; after the std::move
        // below, the pointer is null and could not be read.
        formula.F = {std::string("'") + before + "' + " + MergeFieldTag(*column) + " + '" + after + "'"};
        formula.AddColumn("c", std::move(column));
        questions.Add(std::to_string(id), item.get());
        return item;
    };
    auto bold = variable(30, 20, "<b>", "</b>");
    auto italic = variable(31, 30, "<i>", "</i>");
    const TLinguisticOptions options;
    const TAnswerTables tables{questions, answers, nullptr, nullptr, &options};
    TRespondentStatus status(1);
    SetOpenAnswer(status, 20, 22, MarkUTF8("<img src=x onerror=alert(1)>"));
    // Only the part read from question 20 is escaped; the <b> and </b> written in the formula stay
    // markup.
    EXPECT_EQ(MergeFieldValueHtml(TFieldView(fvtQuestion, 0, 30, 0), "http://h/", false, nullptr, status, tables),
              "<b>&lt;img src=x onerror=alert(1)&gt;</b>");
    // Variable 31 takes in the finished value of variable 30. The inner <b> survives, and the
    // typed text is escaped once: its "&lt;" does not turn into "&amp;lt;".
    EXPECT_EQ(MergeFieldValueHtml(TFieldView(fvtQuestion, 0, 31, 0), "http://h/", false, nullptr, status, tables),
              "<i><b>&lt;img src=x onerror=alert(1)&gt;</b></i>");
    // Without the flag, the whole result is text.
    dynamic_cast<TComputedVariableQuestionItem&>(*bold).UH = false;
    // The formula's own tags are now escaped as well, but the typed text still shows one level of
    // escaping, so the two steps do not add up.
    EXPECT_EQ(MergeFieldValueHtml(TFieldView(fvtQuestion, 0, 30, 0), "http://h/", false, nullptr, status, tables),
              "&lt;b&gt;&lt;img src=x onerror=alert(1)&gt;&lt;/b&gt;");
}

TEST(LiveReplies, MultipleImagesFollowTheAnswers) {
    TReplyPage t;
    TAnswerTables tables = t.Tables();
    auto& container = AddItemTo(*t.page->TopContainer(), std::make_unique<TMultipleImageContainerItem>(),
                                {400, 10, 600, 110});
    // The number ends up in the element id of the script, "MultipleImage4".
    container.ImageNumber = 4;
    // An answer of 0 adds no condition, which is how the default picture is made. Otherwise the
    // picture depends on that answer of question 3 being chosen.
    auto addImage = [&](int32_t picture, int32_t width, int32_t height, bool fallback, int32_t answer) {
        auto& image = AddItemTo(container, std::make_unique<TMultipleImageItem>());
        auto& attribute = AttrOrNew<TImageAttribute>(image, "TImageAttribute");
        attribute.ImageId = picture;
        attribute.Width = width;
        attribute.Height = height;
        auto* condition = FindAttr<TMultipleImageConditionAttribute>(image, "TMultipleImageConditionAttribute");
        condition->DI = fallback;
        if (answer != 0) {
            auto expression = std::make_unique<TAnswerBoolExpression>();
            expression->SetQuestionID(3);
            expression->SetAnswerID(answer);
            expression->Value = true;
            condition->GetFilter().Tokens().Add("c", expression.release());
        }
    };
    TRespondentStatus status(1);
    const std::string none = "document.getElementById('MultipleImage4').src = '<#Transparent>'; "
                             "document.getElementById('MultipleImage4').style.width = '10px'; "
                             "document.getElementById('MultipleImage4').style.height = '10px'; ";
    // With no candidate at all, the area shows the transparent picture at 10 by 10 pixels.
    EXPECT_EQ(BuildMultipleImagesScript(*t.page, status, "<#Transparent>", "http://h/", tables), none);

    addImage(71, 50, 500, false, 7); // narrower than the area, taller
    addImage(72, 80, 40, true, 0);   // the default
    // The expected height is read from the container, so the test does not depend on how wide its
    // border is.
    TRect inside = container.GetAbsoluteRectInsideBorder();
    const std::string height = std::to_string(inside.Bottom - inside.Top);
    SetAnswer(status, 3, 7);
    // Picture 71 is 50 wide, less than the area, so maxWidth holds it at 50px although width is
    // 100%. Its height of 500 exceeds the area, so maxHeight is the area's inner height, and
    // "auto" keeps the proportions.
    EXPECT_EQ(BuildMultipleImagesScript(*t.page, status, "<#Transparent>", "http://h/", tables),
              "document.getElementById('MultipleImage4').src = 'http://h/IM?ID=71'; "
              "document.getElementById('MultipleImage4').style.width = '100%'; "
              "document.getElementById('MultipleImage4').style.maxWidth = '50px'; "
              "document.getElementById('MultipleImage4').style.maxHeight = '" + height + "px'; "
              "document.getElementById('MultipleImage4').style.height = 'auto'; ");
    TRespondentStatus other(2);
    // This respondent has not chosen answer 7, so the condition of child 0 fails and the default,
    // child 1, is taken.
    EXPECT_EQ(ChooseMultipleImage(container, other, tables), container.GetChild(1));
}

TEST(LiveReplies, FiltersTheNextCascadingLevel) {
    TCascadingDropdownsQuestionItem question;
    auto& container = AddItemTo(question, std::make_unique<TComboContainerItem>(1));
    question.Attributes().AddAttribute(std::make_unique<TCascadingQuestionAttribute>());
    TObjectCollection questions(0), answers(0);
    // Adds one level with a list and a single option, whose id is the list's plus one: list 11 has
    // option 12. Only the list goes into the answer table. The order of the calls is the order of
    // the levels.
    auto addLevel = [&](int32_t id, int32_t list, const char* name) -> TDrawingItem& {
        auto& level = AddItemTo(container, std::make_unique<TSingleChoiceCascadingComboQuestionItem>());
        level.SetQuestionId(id);
        level.Name = name;
        auto& box = AddItemTo(level, std::make_unique<TComboBoxForSCCQIItem>());
        box.SetAnswerId(list);
        answers.Add(std::to_string(list), &box);
        AddItemTo(level, std::make_unique<TNonVisibleComboOptionItem>()).SetAnswerId(list + 1);
        return level;
    };
    auto& first = addLevel(1, 11, "Country");
    addLevel(2, 21, "Region");
    auto& third = addLevel(3, 31, "Town");
    TAnswerTables tables{questions, answers, nullptr, nullptr, nullptr};
    TRespondentStatus status(1);

    // The writer option is a setting outside the result, so it is switched on for this text alone
    // and off again before other tests write JSON.
    auto json = [](const TCascadingQuestionResultDTO& result) {
        SetJsonWriterOption(true);
        std::string text = ObjectToJsonText(&result);
        SetJsonWriterOption(false);
        return text;
    };
    // The third level is the last one, so there is nothing to fill, and the failure comes back as
    // a reply and not as an exception.
    EXPECT_EQ(json(*FilterCascadingQuestion(status, {}, third, tables)),
              "{\"success\":false,\"errorInfo\":\"No next sibling found\",\"questionsOptions\":[]}");
    // The reply names the levels after the sender, in order, and leaves the sender out. The tag
    // joins question and list ids, as in "Id_2_21", and the placeholder is the level's name.
    EXPECT_EQ(json(*FilterCascadingQuestion(status, {"Id_1_11=12"}, first, tables)),
              "{\"success\":true,\"errorInfo\":\"\",\"questionsOptions\":["
              "{\"tagIDQuestion\":\"Id_2_21\",\"placeholder\":\"Region\",\"options\":[]},"
              "{\"tagIDQuestion\":\"Id_3_31\",\"placeholder\":\"Town\",\"options\":[]}]}");
    EXPECT_TRUE(IsAnswerSelected(status, 12)) << "the posted choice is read into the copy";
    TSingleChoiceCascadingComboQuestionItem stray;
    stray.SetQuestionId(9);
    // Question 9 stands in no cascading question, so here the call throws, unlike for a last
    // level.
    EXPECT_THROW(FilterCascadingQuestion(status, {}, stray, tables), Exception);
}

} // namespace
} // namespace oxbrow
