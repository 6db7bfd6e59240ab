// The widget tags of served pages, expanded by the window's page producer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/CodePage.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/StringFunctions.h"
#include "items/DnDQuestions.h"
#include "items/ImageContainers.h"
#include "items/ImageItems.h"
#include "items/InputAnswerItems.h"
#include "items/ItemSupport.h"
#include "items/LaterQuestions.h"
#include "items/PageBlocks.h"
#include "items/PageItem.h"
#include "items/QuestionFamilies.h"
#include "items/RatingItems.h"
#include "items/SliderItems.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/RespondentStatus.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/HtmlScriptsUtil.h"
#include "styling/ValidationAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "survey/MultilingualRepository.h"
#include "Commun/Multilangues.h"
#include "Commun/CodePage.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/TestPages.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// A condition that holds when the answer is chosen.
void ChosenCondition(TFilter& filter, int32_t questionID, int32_t answerID) {
    // release() gives up the token, so the filter's token list must take charge of it.
    filter.Tokens().Add("c", ChosenAnswerToken(questionID, answerID).release());
}

// Page 10 of an English survey: option buttons 31 (web-2 pictures) and 32 of question 3, a number
// question 4 (box 41), a star rating 6 (scores 61..63 of values 1..3), a slider 8 (positions 81..83)
// enabled when 31 is chosen, and picture area 5 showing picture 55 when 32 is chosen.
class WidgetTagTest : public ::testing::Test {
protected:
    // Fills the engine's run state by hand instead of opening a survey, so each table holds
    // exactly what the tags look up. The page has to be complete before its questions and answers
    // are collected.
    WidgetTagTest() : status(1) {
        auto& language = survey.Languages().AddLanguage(1, "en", nullptr, "English");
        language.Options()->SetLanguagePreset(1);
        page = TPageItem::CreateForFormat(1, false).release();
        TDrawingItem& top = *page->TopContainer();
        auto& q3 = Add(top, 3, "TSingleChoiceQuestionItem");
        auto& web2 = AddItemTo(q3, std::make_unique<TOptionButtonItem>());
        web2.SetAnswerId(31);
        // Marks button 31 as a web-2 choice, which hides its picture; 32 has no such mark and
        // shows the ordinary state pictures.
        AttrOrNew<TWeb2AppearanceAttribute>(web2, "TWeb2AppearanceAttribute").B = true;
        AddItemTo(q3, std::make_unique<TOptionButtonItem>()).SetAnswerId(32);
        auto& q4 = Add(top, 4, "TOpenNumericQuestionItem");
        AddItemTo(q4, std::make_unique<TTextBoxItem>()).SetAnswerId(41);
        auto& q6 = Add(top, 6, "TStarRatingQuestionItem");
        AddItemTo(q6, std::make_unique<TStarsContainerItem>()).SetAnswerId(60);
        // Value i has answer 60 + i, so choosing answer 62 means a rating of 2.
        for (int i = 1; i <= 3; ++i) {
            auto& score = AddItemTo(q6, std::make_unique<TStarAnswerItem>());
            score.SetAnswerId(60 + i);
            score.Value = i;
        }
        auto& q8 = Add(top, 8, "TSliderQuestionItem");
        for (int i = 1; i <= 3; ++i)
            AddItemTo(q8, std::make_unique<TSliderAnswerItem>()).SetAnswerId(80 + i);
        // The slider's condition counts only while A is set; without it the start-up script would
        // have no enabling line.
        auto& condition = AttrOrNew<TQuestionConditionAttribute>(q8, "TQuestionConditionAttribute");
        condition.A = true;
        ChosenCondition(condition.GetFilter(), 3, 31);
        auto& area = AddItemTo(top, std::make_unique<TMultipleImageContainerItem>(), {300, 10, 500, 110});
        // The number that the ID of a MultipleImage tag asks for.
        area.ImageNumber = 5;
        auto& image = AddItemTo(area, std::make_unique<TMultipleImageItem>());
        auto& picture = AttrOrNew<TImageAttribute>(image, "TImageAttribute");
        // The size is picked so that each limit is decided differently in a 200 by 100 area: 120
        // is narrower than the area, 400 is taller.
        picture.ImageId = 55;
        picture.Width = 120;
        picture.Height = 400;
        // A new image already carries its condition attribute, so it is looked up here, while the
        // picture attribute above had to be made.
        ChosenCondition(FindAttr<TMultipleImageConditionAttribute>(image, "TMultipleImageConditionAttribute")->GetFilter(),
                        3, 32);

        auto& state = engine.RunState();
        state.BaseAddress = "http://h/";
        state.Survey = &survey;
        // The key is the language's number, 1 as added above, written as text.
        state.LanguageKey = "1";
        state.Status = &status;
        // Questions and Answers refer to items that live in the page. They are filled once, here,
        // so an item a test adds later is missing from them unless the test registers it.
        state.Questions = std::make_unique<TQuestionCollec>(0);
        TPageItem::CollectQuestions(*page, *state.Questions, false);
        state.Answers = std::make_unique<TObjectCollection>(0);
        page->CollectAllAnswers(*state.Answers);
        state.Pages = std::make_unique<TObjectCollection>(1);
        // The key must be the text of the status's CurrentPage, since the engine looks the current
        // page up that way.
        state.Pages->Add("10", page);
        status.CurrentPage = 10;
    }
    // Each question gets its own row derived from its number: 3 runs from 100 to 125 and 4 from
    // 130 to 155, so rows do not overlap.
    TQuestionItem& Add(TDrawingItem& parent, int32_t id, const char* className) {
        return AddItemTo(parent, NewTestQuestion(id, className), {10, 10 + id * 30, 280, 35 + id * 30});
    }
    // Goes through the page producer rather than calling the tag method, so the reading of names,
    // parameters and quotes is covered as well.
    std::string Tag(const std::string& text) { return engine.ProduceContent(text, 1); }

    // The engine is declared last and is therefore destroyed first, while the survey and status
    // its run state points to still exist.
    TSurvey survey;
    TRespondentStatus status;
    TPageItem* page = nullptr;
    TLocalHTMLEngine engine;
};

// With an empty status, tags fall back to their unchosen form: an empty text, a placeholder or a
// default word.
TEST_F(WidgetTagTest, NothingChosen) {
    // The web-2 case wraps its tag in a src attribute, because the hidden style relies on the
    // quote that follows in the page. The slider is disabled because its condition wants answer
    // 31.
    struct {
        const char* tag;
        std::string expected;
    } cases[] = {
        {"<#RadioImage ID=32>", "http://h/IM?ID=ur.png"},
        {"<#CheckboxImage ID=32>", "http://h/IM?ID=ucb.png"},
        {"<img src=\"<#RadioImage ID=31>\">", "<img src=\"<#Transparent>\" style=\"display: none;\">"},
        {"<#selectedRatingElement IDRatingElement=1;2;3 IDQuestion=6>", "undefined"},
        {"<#SliderInitScript IDAnswer=82 RankAnswer=1 IDSlider=8>", "slider8.setDisabled();\r\n"},
        {"<#PrintSlider IDSlider=8>", ""},
        {"<#DndInitScript IDAnswer=32 TagAnswer=Id_3_32 IDQuestion=3>", ""},
        {"<#MultipleImage ID=5 MaxWidth=200 MaxHeight=100 Stretch=0>",
         "<img border=\"0\" id=\"MultipleImage5\" src=\"<#Transparent>\" width=\"10\" height=\"10\">"},
        {"<#MergeField FieldViewType=9 FieldOrderIndex=0 IDQuestionItem=4 IDAnswerItem=0>",
         "<img src=\"http://h/t.gif\" width=\"1\" height=\"1\">"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tag(c.tag), c.expected) << c.tag;
}

// The chosen answers make each tag take its other path, apart from the slider's condition, which
// still fails.
TEST_F(WidgetTagTest, AnswersChosen) {
    // Choosing 32 makes the picture area's condition hold and leaves the slider's, which wants 31,
    // unmet.
    SetAnswer(status, 3, 32);
    SetAnswer(status, 6, 62);
    // Answer 83 is the third position, hence the value 2 in the slider scripts.
    SetAnswer(status, 8, 83);
    // Stored with a point and five decimals, so the merge field's comma and two decimals both show
    // in the result.
    SetOpenAnswer(status, 4, 41, "3.14159");
    // Ranking question 9 does not exist on this page, so its drop area comes out as -1. In the
    // picture cases, Stretch changes the width from 120 to 200, while the height stays at the
    // area's 100.
    struct {
        const char* tag;
        std::string expected;
    } cases[] = {
        {"<#RadioImage ID=32>", "http://h/IM?ID=cr.png"},
        {"<#CheckboxImage ID=32>", "http://h/IM?ID=ccb.png"},
        {"<#selectedRatingElement IDRatingElement=1;2;3 IDQuestion=6>", "2"},
        {"<#selectedRatingElement IDRatingElement=9;2 IDQuestion=6>", "2"},
        {"<#SliderInitScript IDAnswer=83 RankAnswer=2 IDSlider=8>",
         "\r\nInitSlider8Value(2);\r\nslider8.setDisabled();\r\n"},
        {"<#PrintSlider IDSlider=8>", "InitSlider8Value(2)"},
        {"<#DndInitScript IDAnswer=32 TagAnswer=Id_3_32 IDQuestion=3>",
         "\r\n      DropOn3($('Id_3_32__draggable'), $('Q3__droparea'));\r\n"},
        {"<#InitDnDRankingQuestion IDQuestion=3 IDAnswer=32 TagAnswer=DnDRank_9_3 DropArea=9_2>",
         "\r\n      DropOn3($('DnDRank_9_3__draggable'), $('DnDRank_9_2__droparea'));\r\n"},
        {"<#PrintDnDSingleCall IDAnswer=32 IDQuestion=3 >", "  DropOn3($('Id_3_32__draggable'), $('Q3__droparea'));\r\n"},
        {"<#PrintDnDRankCall IDAnswer=32 IDQuestion=3 IDRankQuestion=9 >",
         "  DropOn9($('DnDRank_9_3__draggable'), $('DnDRank_9_-1__droparea'));\r\n"},
        {"<#MultipleImage ID=5 MaxWidth=200 MaxHeight=100 Stretch=0>",
         "<img border=\"0\" id=\"MultipleImage5\" src=\"http://h/IM?ID=55\" style=\"width:100%; max-width:120px; "
         "max-height:100px;height:auto;\">"},
        {"<#MultipleImage ID=5 MaxWidth=200 MaxHeight=100 Stretch=1>",
         "<img border=\"0\" id=\"MultipleImage5\" src=\"http://h/IM?ID=55\" style=\"width:100%; max-width:200px; "
         "max-height:100px;height:auto;\">"},
        {"<#MergeField FieldViewType=9 FieldOrderIndex=0 IDQuestionItem=4 IDAnswerItem=0 NumberSeparator=\",\" "
         "NumberDecimals=2>",
         "3,14"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tag(c.tag), c.expected) << c.tag;
    // The number tag's separator and decimals were the tag's own.
    const TLinguisticOptions& options = *survey.Languages().FindLanguage("1")->Options();
    // 3 is the code the tag's comma sets on its copy; finding it here would mean that the survey's
    // shared options had been changed.
    EXPECT_NE(options.NumberSeparator(), 3);
    // The slider is switched on with its condition.
    SetAnswer(status, 3, 31);
    // Answer 81 is not the chosen position, so the value call is absent and the enabling line
    // stands alone.
    EXPECT_EQ(Tag("<#SliderInitScript IDAnswer=81 RankAnswer=0 IDSlider=8>"), "slider8.setEnabled();\r\n");
}

// Covers the three sources of a format: the box's own, the language's when the box has none, and
// no date handling for a box without the date input type.
TEST_F(WidgetTagTest, DateAnswersShowInTheBoxOrLanguageFormat) {
    survey.Languages().FindLanguage("1")->Options()->SetLanguagePreset(3); // "mm/dd/yyyy"
    // The collection refers to the page's own item, so boxes added to it become part of the page.
    auto& q4 = *dynamic_cast<TDrawingItem*>(engine.RunState().Questions->FindByKey("4"));
    // Box 43 has a format of its own, in French letters; box 44 has an empty one and must fall
    // back to the language's.
    for (auto [id, format] : {std::pair{43, "jj/mm/aaaa"}, std::pair{44, ""}}) {
        auto& box = AddItemTo(q4, std::make_unique<TTextBoxItem>());
        box.SetAnswerId(id);
        auto& input = AttrOrNew<TInputTextAttribute>(box, "TInputTextAttribute");
        input.SetInputType(TInputTextAttribute::InputDate);
        input.F = format;
        // The answers were collected before these boxes existed, so each has to be added under its
        // number.
        engine.RunState().Answers->Add(std::to_string(id), &box);
    }
    // The stored form is year, month and day followed by four more digits, the same for all three
    // boxes.
    SetOpenAnswer(status, 4, 41, "202412310000");
    SetOpenAnswer(status, 4, 43, "202412310000");
    SetOpenAnswer(status, 4, 44, "202412310000");
    // One date, three outcomes: 43 follows its own format, shown and printed; 44 follows the
    // language, month first; 41 is plain text and keeps the stored digits.
    EXPECT_EQ(Tag("<#text ID=43>|<#printtext ID=43>|<#text ID=44>|<#text ID=41>"),
              "31/12/2024|31/12/2024|12/31/2024|202412310000");
    // A text that is no date stays as it is.
    SetOpenAnswer(status, 4, 43, "soon");
    EXPECT_EQ(Tag("<#text ID=43>"), "soon");
}

// A combo box with its own list posts the text of the chosen option as a browser gives an option
// without a value: blanks at its ends dropped, every run of blanks (tabs, line ends) one space.
// Served again, the page marks the option whose text that was, as it marks the option for an
// answer that holds the option's text as it is written.
TEST_F(WidgetTagTest, AComboBoxOptionIsSelectedAgainByTheTextItsBrowserPosted) {
    auto& q9 = Add(*page->TopContainer(), 9, "TCustomQuestionItem");
    auto& combo = AddItemTo(q9, std::make_unique<TComboBoxItem>(), {10, 10, 210, 32});
    combo.SetAnswerId(91);
    // Pairs the option as the survey stores it with the text a browser would send for it. Pairs
    // that look alike guard characters which must not be altered on the way.
    struct {
        const char* option;
        const char* posted;
    } cases[] = {
        {"Plain", "Plain"},
        {"No & <maybe>", "No & <maybe>"},
        {"Print&copy service", "Print&copy service"}, // shown as written, not as a character reference
        {"Yes ", "Yes"},
        {"  Light  blue", "Light blue"},
        {"One\tof\r\nthree", "One of three"},
        {"Caf\xC3\xA9\xC2\xA0 au lait", "Caf\xC3\xA9\xC2\xA0 au lait"}, // a no-break space is kept
    };
    for (const auto& c : cases) {
        // Each case replaces the whole list with a single option, so the first list tag found in
        // the HTML belongs to that option.
        Attr<TAnswerListAttribute>(combo, "TAnswerListAttribute").A = {MarkUTF8(c.option)};
        // The tag is cut from the combo box's own HTML, not written by hand, so that what the item
        // writes and what the engine reads are tested together.
        const std::string html = combo.GetHtml(false, false, 0);
        const size_t at = html.find("<#listValue ");
        ASSERT_NE(at, std::string::npos) << c.option;
        const std::string tag = html.substr(at, html.find('>', at) - at + 1);
        SetOpenAnswer(status, 9, 91, MarkUTF8(c.posted));
        EXPECT_EQ(Tag(tag), " selected") << c.option;
        // An answer that holds the option's text as it is written still marks it.
        SetOpenAnswer(status, 9, 91, MarkUTF8(c.option));
        EXPECT_EQ(Tag(tag), " selected") << c.option;
        // A different answer has to clear the mark; otherwise a tag that always answered
        // "selected" would pass.
        SetOpenAnswer(status, 9, 91, MarkUTF8("Other"));
        EXPECT_EQ(Tag(tag), "") << c.option;
    }
}

// The date picker's day, month and button names stand inside the script's string literals, single
// and double quoted: names holding either quote, a slash or a line break keep the script whole
// and reach the picker as written.
TEST_F(WidgetTagTest, CalendarNamesStayInsideTheDatePickersStrings) {
    // The engine's run state owns the repository; the reference is just for filling it.
    auto& repository = *(engine.RunState().Repository = std::make_unique<TMultilingualRepository>());
    TDatePickerQuestion question;
    // The number becomes part of the script's variable names, such as dayArrayShort7, which the
    // test reads back.
    question.CalendarId = "7";
    // The names are given from Monday to Sunday. Between them they hold a single quote, a
    // backslash, a double quote and a closing script tag.
    const char* const names[] = {"Lun'", "Ma\\r", "Me\"", "J</script>", "Ve", "Sa", "Di"};
    // Stores a name under language key 1, the engine's current language, in the marked UTF-8 form.
    auto addText = [&](int32_t id, const std::string& name) {
        TMultiLingualText text;
        text.mSetString("1", MarkUTF8(name));
        repository.AddText(id, text, true);
    };
    for (int i = 0; i < 7; ++i) {
        question.WeekdayTextIds[i] = 100 + i;
        addText(100 + i, names[i]);
    }
    // Month texts take ids 200 to 211. Only the fourth, index 3, holds a quote, and it is the one
    // read back.
    for (int i = 0; i < 12; ++i) {
        question.MonthTextIds[i] = 200 + i;
        addText(200 + i, i == 3 ? "d'avril" : "M" + std::to_string(i + 1));
    }
    question.TodayTextId = 300;
    addText(300, "Aujourd'hui \"<b>\"");
    question.CloseTextId = 301;
    addText(301, "Fermer\r\n/");
    // The builder is given text ids, not names; passing its script through the engine puts the
    // names in.
    std::string script = Tag(BuildDatePickerScript(question));
    // Strips the script element to leave plain script for Node. The end is searched from the back,
    // so a closing tag inside a day's name cannot cut the script short.
    script = script.substr(script.find('>') + 1);
    script = script.substr(0, script.rfind("</script>"));
    // The page's names as the picker shows them, once the script is read.
    script += "\nconsole.log(JSON.stringify([dayArrayShort7, monthArrayLong7[3]]));\n";
    // The process id keeps test runs that share the temporary folder from overwriting each other's
    // file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("oxbrow-calendar-" + std::to_string(::getpid()) + ".js");
    {
        std::ofstream out(file, std::ios::binary);
        // Node has no document object, so an empty one stands in for the script to refer to.
        out << "var document = {};\n" << script;
    }
    // Needs Node at this path. A name that broke out of its string would make the script fail to
    // parse, which shows as a non-zero exit code.
    const test::TProgramRun run = test::RunProgram("/usr/bin/node", {file.string()});
    std::filesystem::remove(file);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The picker's week starts on Sunday, so the last name given comes first. The doubled
    // backslash and the escaped quote are JSON's own notation; the names themselves are unchanged.
    EXPECT_EQ(run.Out, "[[\"Di\",\"Lun'\",\"Ma\\\\r\",\"Me\\\"\",\"J</script>\",\"Ve\",\"Sa\"],\"d'avril\"]\n");
    // The button's text sits inside a single-quoted string, and both kinds of quote are escaped
    // there.
    EXPECT_NE(script.find("Aujourd\\'hui \\\"<b>\\\"</button>"), std::string::npos) << script;
}

// The error box of a page served again: the question's message in the respondent's language, with
// its place-holders filled; "#Ext#" starts a new line of the alert before the check's own message.
TEST_F(WidgetTagTest, TheErrorBoxBreaksTheLineBeforeTheChecksOwnMessage) {
    auto& repository = *(engine.RunState().Repository = std::make_unique<TMultilingualRepository>());
    TMultiLingualText text;
    // Each of the three place-holders is filled from a different source: the size from the run
    // state, the date format from the language, and the last from the check's message.
    text.mSetString("1", MarkUTF8("Up to #Size# KB, typed as #DateFormat#, of the types:#Ext#"));
    repository.AddText(500, text, true);
    auto& state = engine.RunState();
    // The box appears for a page served again after a failed check; the message id and the check's
    // text describe that failure.
    state.ShowError = true;
    state.ValidationMessageID = 500;
    state.ValidationMessage = "pdf, 'doc'";
    state.MaxUploadSize = 2;
    // Slashes and quotes come out escaped because the message stands inside the alert's string;
    // the line break is written as an escape, not as a real one.
    EXPECT_EQ(Tag("<#DisplayErrorV5>"),
              "\r\n\r\nfunction MM_goToURL() {\r\n  if (typeof RefreshFields == 'function') RefreshFields();\r\n"
              "  for (var i = 0; i < (MM_goToURL.arguments.length - 1); i += 2)\r\n"
              "    eval(MM_goToURL.arguments[i] + \".location='\" + MM_goToURL.arguments[i + 1] + \"'\");\r\n}\r\n"
              "alert('Up to 2 KB, typed as mm\\/dd\\/yyyy, of the types:\\npdf, \\'doc\\'');\r\n\r\n");
}

// The question's message and the check's own message are stored texts each in its own form (the
// UTF-8 marker or the code page): each is converted on its own before they are joined.
TEST_F(WidgetTagTest, TheErrorBoxConvertsTheQuestionsAndTheChecksMessageEachOnItsOwn) {
    // The byte E9 is an e with acute accent in the code page and C3 A9 is the same letter in
    // UTF-8. In the first case the marked question text passes through unchanged while E9 in the
    // patterns turns into C3 A9.
    struct TCase {
        const char* what;
        std::string text;    // the question's message in the repository
        std::string message; // the check's own message
        std::string alert;   // between the quotes of the alert
    } cases[] = {
        {"marked text, code-page patterns", MarkUTF8("Types accept\xC3\xA9s :#Ext#"), "*.pdf; *.r\xE9sum\xE9",
         "Types accept\xC3\xA9s :\\n*.pdf; *.r\xC3\xA9sum\xC3\xA9"},
        {"code-page text, marked patterns", "Types accept\xE9s :#Ext#", MarkUTF8("*.\xC3\xA9t\xC3\xA9"),
         "Types accept\xC3\xA9s :\\n*.\xC3\xA9t\xC3\xA9"},
        {"both in the code page", "Fichiers \xE0 envoyer :#Ext#", "*.\xE9t\xE9",
         "Fichiers \xC3\xA0 envoyer :\\n*.\xC3\xA9t\xC3\xA9"},
        {"both marked", MarkUTF8("\xC3\x80 envoyer :#Ext#"), MarkUTF8("*.\xC3\xA9"),
         "\xC3\x80 envoyer :\\n*.\xC3\xA9"},
    };
    auto& repository = *(engine.RunState().Repository = std::make_unique<TMultilingualRepository>());
    auto& state = engine.RunState();
    state.ShowError = true;
    // Raised before each use, so the cases take ids 501 to 504 and none meets the text of an
    // earlier one.
    int32_t id = 500;
    for (const auto& c : cases) {
        TMultiLingualText text;
        text.mSetString("1", c.text);
        repository.AddText(++id, text, true);
        state.ValidationMessageID = id;
        state.ValidationMessage = c.message;
        const std::string box = Tag("<#DisplayErrorV5>");
        // Looks for the alert alone, since the surrounding script does not depend on the encoding.
        EXPECT_NE(box.find("alert('" + c.alert + "');"), std::string::npos) << c.what << ": " << box;
    }
}

TEST_F(WidgetTagTest, SortedOptionInTheRespondentsLanguage) {
    auto& sort = AttrOrNew<TSortListByLangAttribute>(
        *dynamic_cast<TDrawingItem*>(engine.RunState().Questions->FindByKey("3")),
        "TSortListByLangAttribute");
    // Each entry reads rank, answer and text id: "2=31_310" puts answer 31 with text 310 at rank
    // 2, the reverse of the page's order.
    sort.SetLanguageList("1", {"1=32_320", "2=31_310"});
    // The option comes back with its own tags for the selection and the text still unexpanded.
    EXPECT_EQ(Tag("<#SortedOption IDQuestion=3 Rank=2>"),
              "<option <#selected ID=31> Value=31><#MLText IDML=310></option>\r\n");
    // Question 4 has no sorted list, so its tag vanishes instead of failing.
    EXPECT_EQ(Tag("<#SortedOption IDQuestion=4 Rank=1>"), "");
}

// Page 10: option buttons 31 and 32 of question 3; an open question 9 (box 91) and a slider 8
// (positions 81..83) shown when 31 is chosen; an open question 7 (box 71) shown when answer 991 of
// question 99 on page 20 is chosen. Questions 9 and 7 are hidden rather than disabled.
class ServedSurveyTest : public ::testing::Test {
protected:
    // Builds the survey as a logic tree and opens it through the engine, unlike the fixture above,
    // so requests run against state the engine made itself.
    ServedSurveyTest() : status(1) {
        // A folder per process, which the destructor removes with all its contents.
        folder = std::filesystem::temp_directory_path() / ("oldbrowser-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        survey.Languages().AddLanguage(1, "en", nullptr, "English");
        auto first = TPageItem::CreateForFormat(1, false);
        TDrawingItem& top = *first->TopContainer();
        auto& q3 = Add(top, 3, "TSingleChoiceQuestionItem");
        AddItemTo(q3, std::make_unique<TOptionButtonItem>()).SetAnswerId(31);
        AddItemTo(q3, std::make_unique<TOptionButtonItem>()).SetAnswerId(32);
        auto& q9 = Add(top, 9, "TOpenQuestionItem");
        AddItemTo(q9, std::make_unique<TTextBoxItem>()).SetAnswerId(91);
        Hidden(q9, 3, 31);
        auto& q7 = Add(top, 7, "TOpenQuestionItem");
        AddItemTo(q7, std::make_unique<TTextBoxItem>()).SetAnswerId(71);
        Hidden(q7, 99, 991);
        auto& q8 = Add(top, 8, "TSliderQuestionItem");
        for (int i = 1; i <= 3; ++i)
            AddItemTo(q8, std::make_unique<TSliderAnswerItem>()).SetAnswerId(80 + i);
        // Clears V again, so the slider shares question 9's condition but is disabled rather than
        // hidden when it fails.
        Hidden(q8, 3, 31).V = false;
        auto second = TPageItem::CreateForFormat(1, false);
        auto& q99 = Add(*second->TopContainer(), 99, "TSingleChoiceQuestionItem");
        AddItemTo(q99, std::make_unique<TOptionButtonItem>()).SetAnswerId(991);
        // The raw page pointers are wrapped again at once by their nodes, and the released nodes
        // go to the logic tree. A node's ID and its key in the tree must agree, as pages are found
        // by that number.
        for (auto [id, page] : {std::pair{10, first.release()}, std::pair{20, second.release()}}) {
            auto node = std::make_unique<TSurveyLogicPage>(std::unique_ptr<TDrawingItem>(page));
            node->ID = id;
            survey.LogicTree().ThenList().Add(std::to_string(id), node.release());
        }
        // Set before the survey is opened, so the engine already knows the test's folder at that
        // point.
        engine.RunState().TempFolder = folder.string() + "/";
        engine.OpenSurvey(1, survey, campaign, status, true, false, -1);
    }
    ~ServedSurveyTest() override { std::filesystem::remove_all(folder); }

    TQuestionItem& Add(TDrawingItem& parent, int32_t id, const char* className) {
        return AddItemTo(parent, NewTestQuestion(id, className), {10, 10 + id * 30, 280, 35 + id * 30});
    }
    // Returns the condition so that a caller can adjust it, as the slider does with V.
    TQuestionConditionAttribute& Hidden(TDrawingItem& question, int32_t questionID, int32_t answerID) {
        auto& condition = AttrOrNew<TQuestionConditionAttribute>(question, "TQuestionConditionAttribute");
        condition.A = true;
        condition.V = true;
        ChosenCondition(condition.GetFilter(), questionID, answerID);
        return condition;
    }
    // Sends one request through the engine's normal entry point. The request also leaves the
    // browser kind and current page in the engine, which later ProduceContent calls depend on.
    TServerResponse Request(const std::string& path, const std::string& query, const std::string& userAgent) {
        TServerRequest request;
        request.Document = path;
        request.QueryText = query;
        request.Params = {query};
        request.UserAgent = userAgent;
        // Passed by address, so the list has to live until HandleRequest returns; it stays empty,
        // as no test here uploads a file.
        TObjectCollection uploads(1);
        request.Uploads = &uploads;
        TServerResponse response;
        engine.HandleRequest(request, response);
        return response;
    }

    // The engine comes last here too, as it is opened on the survey, campaign and status declared
    // before it.
    std::filesystem::path folder;
    TSurvey survey;
    TCampaign campaign;
    TRespondentStatus status;
    TLocalHTMLEngine engine;
};

// The user agent is what makes the engine treat a request as an old browser's: MSIE 5.0 counts as
// old, Chrome 120 as current.
const char* const OldAgent = "Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)";
const char* const CurrentAgent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36";

// The element of the page that holds the text.
std::string ElementWith(const std::string& page, const std::string& text) {
    // Takes the text from the last opening bracket before the match to the first closing one after
    // it, so the searched text has to stand inside the tag, as an element's id does. An absent
    // text gives an empty string.
    size_t at = page.find(text);
    if (at == std::string::npos)
        return "";
    size_t start = page.rfind('<', at);
    return page.substr(start, page.find('>', at) - start + 1);
}

// A condition on a question of the same page is left to that page's script in an old browser; one
// on a question of another page is decided here for both kinds of browser.
TEST_F(ServedSurveyTest, ConditionTagsLeaveToThePageWhatItsOwnQuestionsDecide) {
    const char* const tags = "<#QuestionDisable IDQuestion=Q>|<#QuestionDisable IDQuestion=Q PrintedInputText=Y>|"
                             "<#QuestionReadOnly IDQuestion=Q>|<#TextColor IDQuestion=Q EnableColor=on DisableColor=off>|"
                             "<#CondClass IDQuestion=Q ClName=cOff ClEnabledName=cOn>|<#BackgroundHidden IDQuestion=Q>";
    const std::string holds = "||false|on| cOn|";
    const std::string fails = " disabled| style=\"display: none;\"|true|off| cOff| style=\"background-image: "
                              "url(<#Transparent>);\"";
    // The tags give nothing, apart from the text colour, which takes the enabled value.
    const std::string leftToThePage = "|||on||";
    // For the old browser, question 9 expects the same text whether or not 31 is chosen, while
    // question 7 changes with answer 991, because question 99 stands on page 20.
    struct {
        const char* agent;
        int32_t question;
        bool chosen;
        std::string expected;
    } cases[] = {
        {CurrentAgent, 9, true, holds},  {CurrentAgent, 9, false, fails}, {OldAgent, 9, true, leftToThePage},
        {OldAgent, 9, false, leftToThePage}, {OldAgent, 7, true, holds},      {OldAgent, 7, false, fails},
        {CurrentAgent, 7, true, holds},  {CurrentAgent, 7, false, fails},
    };
    for (const auto& c : cases) {
        // The status is shared by all cases, so the answers of the previous one have to go first.
        ClearQuestion(status, 3);
        ClearQuestion(status, 99);
        if (c.chosen)
            SetAnswer(status, c.question == 9 ? 3 : 99, c.question == 9 ? 31 : 991);
        // This has to come before the tags are expanded: it tells the engine the browser and the
        // questions of page 10.
        Request("/HS", "IDPage=10", c.agent);
        EXPECT_EQ(engine.ProduceContent(StringReplaceAll(tags, "=Q", "=" + std::to_string(c.question)), 1), c.expected)
            << c.agent << " question " << c.question << (c.chosen ? " chosen" : "");
    }

    // The slider's start-up script is left to the page as a whole; a current browser gets it.
    SetAnswer(status, 8, 82);
    // The slider's condition asks about question 3, which stands on this same page, so not even
    // its value call is written.
    Request("/HS", "IDPage=10", OldAgent);
    EXPECT_EQ(engine.ProduceContent("<#SliderInitScript IDAnswer=82 RankAnswer=1 IDSlider=8>", 1), "");
    // Every request starts as a current browser's: the flag and the page's questions are cleared.
    Request("/t.gif", "", OldAgent);
    // Position 82 gives the value 1, and the slider is disabled because the loop's last case left
    // question 3 without an answer.
    EXPECT_EQ(engine.ProduceContent("<#SliderInitScript IDAnswer=82 RankAnswer=1 IDSlider=8>", 1),
              "\r\nInitSlider8Value(1);\r\nslider8.setDisabled();\r\n");
}

// The answer step serves a page as well, so it must tell the engine the page's questions just as
// the plain page request does.
TEST_F(ServedSurveyTest, AnswerStepCollectsThePageQuestionsForAnOldBrowser) {
    // Nothing chosen: question 9's condition (on question 3 of the same page) does not hold.
    std::string current = Request("/HE", "P=10&D=x", CurrentAgent).Content;
    // The checks below read elements of page 10, so there is no point in going on if the step led
    // elsewhere.
    ASSERT_EQ(status.CurrentPage, 10);
    // For a current browser both conditions are decided here, and both boxes come disabled.
    EXPECT_NE(ElementWith(current, "Id_9_91").find(" disabled"), std::string::npos) << ElementWith(current, "Id_9_91");
    EXPECT_NE(ElementWith(current, "Id_7_71").find(" disabled"), std::string::npos);
    std::string old = Request("/HE", "P=10&D=x", OldAgent).Content;
    // The old browser's page decides question 9 by itself, so its box must come without the mark.
    EXPECT_EQ(ElementWith(old, "Id_9_91").find(" disabled"), std::string::npos) << ElementWith(old, "Id_9_91");
    EXPECT_NE(ElementWith(old, "Id_7_71").find(" disabled"), std::string::npos) << "question 99 is on another page";
}

TEST_F(ServedSurveyTest, PrintButtonBringsTheStatePicturesOfPrintedPages) {
    auto* first = dynamic_cast<TSurveyLogicPage*>(survey.LogicTree().ThenList().FindByKey("10"));
    auto& button = AddItemTo(*dynamic_cast<TPageItem&>(*first->PageItem()).TopContainer(),
                             std::make_unique<TButtonItem>(), {10, 400, 70, 430});
    // Action 3 makes an ordinary button print; the pictures are wanted for that reason alone.
    FindAttr<TActionAttribute>(button, "TActionAttribute")->A = 3;
    // The button was added after the survey was opened, so the pages have to be prepared again for
    // it to count.
    engine.PreparePages(survey);
    // These are the names that the RadioImage and CheckboxImage tags write into pages.
    for (const char* name : {"cr.png", "ur.png", "ccb.png", "ucb.png"}) {
        TServerResponse picture = Request("/IM", std::string("ID=") + name, CurrentAgent);
        EXPECT_EQ(picture.ContentType, "image/gif") << name;
        // Checks the start of the PNG signature, so an error text or an empty answer would not
        // pass as a picture.
        EXPECT_EQ(picture.Content.substr(0, 4), "\x89PNG") << name;
    }
    // The chosen and unchosen pictures have to differ, or the page could not show the state.
    EXPECT_NE(Request("/IM", "ID=cr.png", CurrentAgent).Content, Request("/IM", "ID=ur.png", CurrentAgent).Content);
    // Without a print button the pictures go with the other files of the last preparation.
    button.GetParent()->RemoveChild(&button);
    engine.PreparePages(survey);
    // The first preparation left this file in the same folder, so its absence shows that it was
    // removed, not just left unwritten. The timer picture does not depend on the button and
    // remains.
    EXPECT_FALSE(std::filesystem::exists(folder / "ccb.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "timer.gif"));
}

TEST_F(ServedSurveyTest, APrintButtonStoredWithTheNextPageActionStillMakesThePagesPrintable) {
    // A print button keeps the action it was made with (next page), and still prints.
    auto* first = dynamic_cast<TSurveyLogicPage*>(survey.LogicTree().ThenList().FindByKey("10"));
    // The item's class marks it as a print button here; its action is left untouched.
    auto& button = AddItemTo(*dynamic_cast<TPageItem&>(*first->PageItem()).TopContainer(),
                             std::make_unique<TPrintButtonItem>(), {10, 400, 70, 430});
    // Secures the premise of the test: action 1 is the one the button was made with, not the
    // printing action 3.
    ASSERT_EQ(FindAttr<TActionAttribute>(button, "TActionAttribute")->A, 1);
    engine.PreparePages(survey);
    EXPECT_TRUE(std::filesystem::exists(folder / "cr.png"));
    // The printing script of the page is present too, so more than the picture files follows from
    // the button.
    EXPECT_EQ(engine.ProduceContent("<#JSPrintUndo>", 1), "InitTarget();");
}

TEST_F(ServedSurveyTest, ProgressCountsThePagesThatShowIt) {
    // Both pages get a percentage item, because pages without a progress display are not counted.
    for (const char* id : {"10", "20"}) {
        auto* node = dynamic_cast<TSurveyLogicPage*>(survey.LogicTree().ThenList().FindByKey(id));
        AddItemTo(*dynamic_cast<TPageItem&>(*node->PageItem()).TopContainer(), std::make_unique<TProgressPercentItem>(),
                  {300, 10, 400, 30});
    }
    // The items were added after opening, so the count has to be taken anew.
    engine.PreparePages(survey);
    status.CurrentPage = 20;
    // Page 20 is the second of two counted pages: complete at 100, nothing left, number 2. The
    // number shown is the position in the count, not the page's id.
    EXPECT_EQ(engine.ProduceContent("<#ProgressBar>|<#InvProgressBar>|<#CurrentPage>", 1), "100|0|2");
    // The first page starts at 0, so the progress and its inverse add up to 100 at either end.
    status.CurrentPage = 10;
    EXPECT_EQ(engine.ProduceContent("<#ProgressBar>|<#InvProgressBar>|<#CurrentPage>", 1), "0|100|1");
}

} // namespace
} // namespace oxbrow
