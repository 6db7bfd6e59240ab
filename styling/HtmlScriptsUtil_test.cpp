/*
 * Checks the page-script builders purely as text: each test calls a builder with small hand-made
 * ids and looks for exact lines, for line ends, or for words that must not appear. No script is
 * run, so a change that keeps the behaviour but alters spacing or quotes still fails here. Has and
 * CrLfOnly are the shared helpers. The tests keep no state between them, and where one builder has
 * an interactive and a printed form, the same question is built both ways and compared.
 */
#include "styling/HtmlScriptsUtil.h"

#include <gtest/gtest.h>

#include <string>

#include "styling/LayoutAttributes.h"

namespace oxbrow {
namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// No bare LF: every line ends with CR LF.
bool CrLfOnly(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // The test for i == 0 comes first because text[i - 1] would wrap to a huge index there; a
        // text that begins with LF is therefore reported as wrong. A lone CR and an empty text
        // both pass.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return false;
        }
    }
    return true;
}

TEST(HtmlScriptsUtil, ConstantRoutinesAndTheirLineLayout) {
    EXPECT_EQ(GetShowHideElementsScript(),
              "function ShowHideKivoElements(IDElement, Hide)\r\n"
              "{\r\n"
              "  var element = document.getElementById(IDElement);\r\n"
              "  if (element != null) element.style.display = Hide ? 'none' : '';\r\n"
              "}\r\n"
              "\r\n");
    const std::string constants[] = {GetUpdateQuestionScript(),   GetCheckAnswerScript(),
                                     GetCheckAnswerLiteScript(),  GetShowHideElementsContentScript(),
                                     GetShowHideElementsScript(), GetIDFromDropAreaScript()};
    for (const std::string& text : constants) {
        EXPECT_TRUE(CrLfOnly(text)) << text;
        // The five characters are the closing brace and two CR LF pairs. For a text shorter than
        // five characters the subtraction wraps and substr throws, which also fails the test.
        EXPECT_EQ(text.substr(text.size() - 5), "}\r\n\r\n") << text; // an empty line after the function
    }
    for (const std::string& text : {GetClientTimeScript(), GetDisableEnterKeyScript(), GetLimitTypedTextScript()}) {
        EXPECT_TRUE(CrLfOnly(text));
        // Six blanks, the brace and one CR LF make nine characters, so this fixes both the indent
        // and the single line break at the end.
        EXPECT_EQ(text.substr(text.size() - 9), "      }\r\n") << text;
        EXPECT_EQ(text.find("function"), 6U);
        EXPECT_FALSE(Has(text, "\r\n\r\n"));
    }
    EXPECT_EQ(GetDisableEnterKeyScript().substr(0, 39), "      function DisableEnterKey(event)\r\n");
}

TEST(HtmlScriptsUtil, SingleChoiceDropInteractiveAndPrinted) {
    const std::string page = BuildDnDDropOnScript("12", "TDnDSingleChoiceAnswerItemX12_", false);
    EXPECT_EQ(page.substr(0, 39), "function DropOn12(element, dropon)\r\n{\r\n");
    EXPECT_TRUE(Has(page, "  if ($(inputID).disabled && !Initializing) return;\r\n"));
    EXPECT_TRUE(Has(page, "  RefreshFields('TDnDSingleChoiceAnswerItemX12_');\r\n"));
    EXPECT_TRUE(Has(page, "Builder.node('div', {id: draggedID}, 'TempContent')"));
    EXPECT_TRUE(CrLfOnly(page));

    const std::string printed = BuildDnDDropOnScript("12", "", true);
    // These words are searched in the whole printed script, so even a variable name or script
    // comment containing one of them would fail the test.
    for (const char* left : {"disabled", "checked", "RefreshFields", "Draggable"}) {
        EXPECT_FALSE(Has(printed, left)) << left;
    }
    EXPECT_TRUE(Has(printed, "ShowHideKivoElements(element.id, true);"));
}

TEST(HtmlScriptsUtil, MultipleChoiceExclusiveFunctions) {
    TDnDMultipleQuestion question;
    question.QuestionId = "8";
    question.HasExclusiveList = true;
    question.Answers = {{"1", false}, {"3", true}};
    const std::string script = BuildDnDMultipleDropOnScript(question, "TMultipleChoiceAnswerItemX8_", false);
    // The function names do not say what gets removed. Dropping answer 1, which is not exclusive,
    // calls UncheckNonExclusives8, and that takes away only the exclusive answer 3. Dropping the
    // exclusive answer 3 calls UncheckExclusives8, which goes through both answers, 3 included.
    EXPECT_TRUE(Has(script, "  if(inputID == 'Id_8_1'){UncheckNonExclusives8();}\r\n"
                            "  if(inputID == 'Id_8_3'){UncheckExclusives8();}\r\n"));
    EXPECT_TRUE(Has(
        script, "function UncheckExclusives8()\r\n{\r\n"
                "  if($('Id_8_1__dragged')){ DropOn8Delete($('Id_8_1__dragged'), $('Q8__droparea')); }\r\n"
                "  if($('Id_8_3__dragged')){ DropOn8Delete($('Id_8_3__dragged'), $('Q8__droparea')); }\r\n"
                "}\r\n"
                "function UncheckNonExclusives8()\r\n{\r\n"
                "  if($('Id_8_3__dragged')){ DropOn8Delete($('Id_8_3__dragged'), $('Q8__droparea')); }\r\n"
                "}\r\n"));
    EXPECT_TRUE(Has(script, "  new Draggable(draggedID, {revert: true});\r\n"));

    // Without an exclusive list, or printed, no exclusive functions.
    question.HasExclusiveList = false;
    // The search is for the common start of both function names, so it catches a leftover call as
    // well as a leftover definition.
    EXPECT_FALSE(Has(BuildDnDMultipleDropOnScript(question, "T", false), "Uncheck"));
    question.HasExclusiveList = true;
    const std::string printed = BuildDnDMultipleDropOnScript(question, "", true);
    EXPECT_FALSE(Has(printed, "Uncheck"));
    EXPECT_FALSE(Has(printed, "Draggable"));
    EXPECT_FALSE(Has(printed, "dragged_class_"));

    const std::string take = BuildDnDMultipleDropDeleteScript("8", "TMultipleChoiceAnswerItemX8_");
    EXPECT_EQ(take.substr(0, 42), "function DropOn8Delete(element, dropon)\r\n{");
    EXPECT_TRUE(Has(take, "  var contentID = 'Q8__droparea_content';\r\n"));
}

TEST(HtmlScriptsUtil, RankTables) {
    TDnDRankQuestion question;
    question.QuestionId = "20";
    question.ItemQuestionIds = {"31", "32"};
    // Answer ids pair with ItemQuestionIds by position: in the area of rank 1, 311 belongs to
    // question 31 and 321 to question 32, which gives 'Id_31_311' and 'Id_32_321' below.
    question.DropAreas = {{1, {"311", "321"}}, {2, {"312", "322"}}};
    EXPECT_EQ(BuildDnDRankArraysScript(question, true),
              "    var DnDRank20DropAreaRank = [];\r\n"
              "    var DnDRank20RankAnswer = [];\r\n"
              "    DnDRank20DropAreaRank['DnDRank_20_1'] = '1';\r\n"
              "    DnDRank20RankAnswer['1'] = [];\r\n"
              "    DnDRank20RankAnswer['1']['DnDRank_20_31'] = 'Id_31_311';\r\n"
              "    DnDRank20RankAnswer['1']['DnDRank_20_32'] = 'Id_32_321';\r\n"
              "    DnDRank20DropAreaRank['DnDRank_20_2'] = '2';\r\n"
              "    DnDRank20RankAnswer['2'] = [];\r\n"
              "    DnDRank20RankAnswer['2']['DnDRank_20_31'] = 'Id_31_312';\r\n"
              "    DnDRank20RankAnswer['2']['DnDRank_20_32'] = 'Id_32_322';\r\n");
    const std::string interactive = BuildDnDRankArraysScript(question, false);
    EXPECT_TRUE(
        Has(interactive, "    var DnDRank20DroppedItemID = [];\r\n    var DnDRank20DropAreaID = [];\r\n"));
    // 'XX' is the starting value in both tables, and the delete script at the end of this test
    // writes it back, so it marks a place with no drop. DroppedItemID is keyed by drop area, here
    // rank 2, and DropAreaID by item question, here 32.
    EXPECT_TRUE(Has(interactive, "    DnDRank20DroppedItemID['DnDRank_20_2'] = 'XX'\r\n"));
    EXPECT_TRUE(Has(interactive, "    DnDRank20DropAreaID['DnDRank_20_32'] = 'XX';\r\n"));

    const std::string drop = BuildDnDRankDropOnScript("20", "_", "X", "TSingleChoiceAnswerItem", false);
    // The question id is cut out of the input id when the script runs: 'Id_31_311' splits into Id,
    // 31 and 311, so the refreshed name is TSingleChoiceAnswerItemX31_.
    EXPECT_TRUE(Has(drop, "RefreshFields('TSingleChoiceAnswerItemX' + inputID.split('_')[1] + '_');"));
    EXPECT_TRUE(Has(drop, "DnDRank20DroppedItemID[droponID] = elementID;"));
    EXPECT_FALSE(
        Has(BuildDnDRankDropOnScript("20", "_", "X", "TSingleChoiceAnswerItem", true), "RefreshFields"));
    EXPECT_TRUE(Has(BuildDnDRankDropDeleteScript("20", "_", "X", "TSingleChoiceAnswerItem"),
                    "  DnDRank20DropAreaID[elementID] = 'XX';\r\n"));
}

TEST(HtmlScriptsUtil, DatePickerStyleAndScript) {
    TCalendarAttribute calendar;
    // Colours hold red in the lowest byte, the reverse of CSS order: 0x00332211 has to come out as
    // #112233, and 0x000000FF as #FF0000. Bytes that differ within one colour make a swapped order
    // visible.
    calendar.BackgroundColor = 0x00332211;
    calendar.MenuBackgroundColor = 0x000000FF;
    calendar.TextColor = 0x00010203;
    calendar.SelectedTextColor = 0x00FF0000;
    TDatePickerQuestion question;
    question.CalendarId = "44";
    question.Calendar = &calendar;
    for (int i = 0; i < 7; ++i) {
        question.WeekdayTextIds[i] = 100 + i;
    }
    for (int i = 0; i < 12; ++i) {
        question.MonthTextIds[i] = 200 + i;
    }
    question.TodayTextId = 300;
    question.CloseTextId = 301;

    const std::string style = BuildCalendarStyle(question);
    EXPECT_TRUE(Has(style,
                    "table.globalTable44 {border: none; box-shadow: 0 3px 6px rgba(0,0,0,0.16), 0 3px 6px "
                    "rgba(0,0,0,0.23); background-color: #112233; color: #030201;"));
    EXPECT_TRUE(
        Has(style, "td.daySelected44 {background-color: #FF0000; color: #0000FF; font-weight: bold;"));
    EXPECT_TRUE(Has(style, "border-radius:22px"));
    EXPECT_FALSE(Has(style, "<#"));

    const std::string script = BuildDatePickerScript(question);
    // The text ids are stored Monday first, 100 to 106, but the script array starts with Sunday,
    // as JavaScript's getDay counts from 0 for Sunday. Hence 106 leads, followed by 100 and 101.
    EXPECT_TRUE(Has(script, "var dayArrayShort44 = new Array('<#CalendarMLText IDML=106>', '<#CalendarMLText "
                            "IDML=100>', '<#CalendarMLText IDML=101>'"));
    EXPECT_TRUE(Has(script, "'<#CalendarMLText IDML=211>');"));
    EXPECT_TRUE(Has(script, "><#CalendarMLText IDML=300></button>"));
    EXPECT_TRUE(
        Has(script, "function displayDatePicker44(dateFieldId, displayBelowThisObject, dtFormat, dtSep)"));
    EXPECT_TRUE(Has(script, "RefreshFields(\"TTextBoxItemX\" + parts[1] + \"_\" + parts[2]);"));
    // Tags for the calendar's own values must be filled in by the builder, while the
    // CalendarMLText tags checked above stay in the script for the page to replace.
    EXPECT_FALSE(Has(script, "<#Calendar>"));
    EXPECT_FALSE(Has(script, "<#CalendarID>"));
    EXPECT_FALSE(Has(script, "<#CalendarMonday>"));
    EXPECT_TRUE(CrLfOnly(script));
}

TEST(HtmlScriptsUtil, ManageOverlapsGuard) {
    const std::string plain = BuildManageOverlapsScript(false, 0);
    EXPECT_EQ(plain.substr(0, 33), "<script type=\"text/javascript\">\r\n");
    // Without the guard the width argument has no effect: the comparison is left out, not written
    // with 0.
    EXPECT_FALSE(Has(plain, "offsetWidth <"));
    const std::string guarded = BuildManageOverlapsScript(true, 760);
    // The limit itself still counts as wide enough: at 759 pixels the routine returns early, at
    // 760 it goes on. A page without a first element also returns here.
    EXPECT_TRUE(Has(guarded, "  if (firstChild == null || firstChild.offsetWidth < 760) return;\r\n"));
    EXPECT_TRUE(Has(guarded, "function manageOverlapsFor(pElem, pDepth)"));
}

} // namespace
} // namespace oxbrow
