// Writes the page that the page-script browser test loads: the header script carries the page
// routines in the order the page header puts them, followed by drag-and-drop scripts of a
// single-choice and a multiple-choice question and the layout-growth script.
//
//     PageScriptsWriter <folder>   writes <folder>/page.html
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "styling/HtmlScriptsUtil.h"

using namespace oxbrow;

namespace {

// Ends inside an open script element, so that main can append the routines directly after it. It
// supplies the globals they work with, and a RefreshFields that only records its argument. The
// keys must match the ids in Body: web2effects is indexed by the number passed to CheckAnswer, and
// dndeffects by the id of an input or ranked item. Each web2effects entry joins input id, label id
// and two class names with double underscores.
const char* const Head = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Page scripts</title>
<script src="prototype.js"></script>
<script src="builder.js"></script>
<script src="effects.js"></script>
<script src="dragdrop.js"></script>
<script type="text/javascript">
var web2effects = [];
var dndeffects = [];
var lastHECall = 0;
var minHECall = 500;
var Initializing = false;
var refreshed = [];
function RefreshFields(itemName) { refreshed.push(itemName); }
web2effects[5] = ['Id_5_1__Lab_5_1__web2on__web2off', 'Id_5_2__Lab_5_2__web2on__web2off'];
web2effects[6] = ['Id_6_1__Lab_6_1__web2on__web2off'];
dndeffects['Id_7_1'] = 'drop71';
dndeffects['Id_7_2'] = 'drop72';
dndeffects['Id_8_1'] = 'drop81';
dndeffects['Id_8_2'] = 'drop82';
dndeffects['Id_8_3'] = 'drop83';
dndeffects['DnDRank_20_31'] = 'rank31';
dndeffects['DnDRank_20_32'] = 'rank32';
)HTML";

// Starts by closing the head, so whatever goes there must be appended before it. In the layout
// part, grower is declared 40 high at top 60 but holds 90 pixels of content. It then reaches 150,
// past the top of below at 110 and the 140 of its container, while beside starts at left 310,
// clear of its 300 width.
const char* const Body = R"HTML(</head>
<body>
<div id="surveyPage">
  <div id="Q5">
    <input type="radio" name="q5" id="Id_5_1"><label id="Lab_5_1" class="answer web2off" onclick="CheckAnswer('Id_5_1', 5, 'TSingleChoiceAnswerItemX5_')">One</label>
    <input type="radio" name="q5" id="Id_5_2"><label id="Lab_5_2" class="answer web2off" onclick="CheckAnswer('Id_5_2', 5, 'TSingleChoiceAnswerItemX5_')">Two</label>
    <input type="checkbox" id="Id_6_1"><label id="Lab_6_1" class="web2off" onclick="CheckAnswer('Id_6_1', 6, 'TMultipleChoiceAnswerItemX6_')">Box</label>
    <input type="checkbox" id="Id_6_2" disabled><label id="Lab_6_2" onclick="CheckAnswer('Id_6_2', 6, 'TMultipleChoiceAnswerItemX6_')">Locked</label>
    <input type="radio" id="Id_6_3"><label id="Lab_6_3" onclick="CheckAnswerLite('Id_6_3')">Lite</label>
  </div>
</div>
<div id="printedPage" style="position:relative;width:600px">
  <div id="top" style="position:relative;width:500px;height:140px" data-kivo-height="140">
    <div id="grower" style="position:absolute;left:0;top:60px;width:300px" data-kivo-top="60" data-kivo-height="40"><div style="height:90px">tall text</div></div>
    <div id="below" style="position:absolute;left:0;top:110px;width:300px;height:20px" data-kivo-top="110" data-kivo-height="20">below</div>
    <div id="beside" style="position:absolute;left:310px;top:0;width:100px;height:20px" data-kivo-top="0" data-kivo-height="20">beside</div>
  </div>
</div>
<div id="oneDiv"><div id="inner1">a</div></div>
<div id="twoDivs"><div id="inner2">a</div><div id="inner3">b</div></div>
<div id="oneImg"><img id="img1" alt="" src="data:image/gif;base64,R0lGODlhAQABAAAAACw="></div>
<div id="mlOnly"><div id="ML_12">text</div><div id="ML_13">text</div></div>
<div id="withAnswer"><div id="ML_14">text</div><div id="Id_9_2__dragged">copy</div></div>
<input type="text" id="typed" onkeypress="return DisableEnterKey(event)">
<input type="text" id="limited" oninput="LimitTypedText(this, 5);">
<textarea id="limitedArea" oninput="LimitTypedText(this, 5);"></textarea>

<div id="Id_7_1__draggable" data-kivo-height="30" style="width:120px"><div id="ML_71" class="label71">Answer 7.1</div></div>
<div id="Id_7_2__draggable" data-kivo-height="30" style="width:120px"><div id="ML_72" class="label72">Answer 7.2</div></div>
<input type="radio" name="q7" id="Id_7_1"><input type="radio" name="q7" id="Id_7_2">
<div id="Q7__droparea"><div id="Q7__droparea_content"><div id="ML_70">Drop here</div></div></div>

<div id="Id_8_1__draggable" data-kivo-height="30"><div id="ML_81">Answer 8.1</div></div>
<div id="Id_8_2__draggable" data-kivo-height="30"><div id="ML_82">Answer 8.2</div></div>
<div id="Id_8_3__draggable" data-kivo-height="30"><div id="ML_83">None of these</div></div>
<input type="checkbox" id="Id_8_1"><input type="checkbox" id="Id_8_2"><input type="checkbox" id="Id_8_3">
<div id="Q8__droparea"><div id="Q8__droparea_content"><div id="ML_80">Drop here</div></div></div>

<div id="DnDRank_20_31__draggable" data-kivo-height="30"><div id="ML_231">Item 31</div></div>
<div id="DnDRank_20_32__draggable" data-kivo-height="30"><div id="ML_232">Item 32</div></div>
<input type="radio" name="q31" id="Id_31_311"><input type="radio" name="q31" id="Id_31_312">
<input type="radio" name="q32" id="Id_32_321"><input type="radio" name="q32" id="Id_32_322">
<div id="DnDRank_20_1__droparea"><div id="DnDRank_20_1__droparea_content"><div id="ML_201">Rank 1</div></div></div>
<div id="DnDRank_20_2__droparea"><div id="DnDRank_20_2__droparea_content"><div id="ML_202">Rank 2</div></div></div>

<input type="text" id="Id_5_1" value="">
)HTML";

} // namespace

// Returns 2 when no folder is given, 1 when the page could not be written and 0 on success.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: PageScriptsWriter <folder>\n";
        return 2;
    }
    std::string page = Head;
    // These routines land inside the script element that Head left open.
    page += GetUpdateQuestionScript() + GetCheckAnswerScript() + GetCheckAnswerLiteScript() +
            GetShowHideElementsContentScript() + GetShowHideElementsScript() + GetIDFromDropAreaScript() +
            GetClientTimeScript() + GetDisableEnterKeyScript() + GetLimitTypedTextScript();
    // Question 7 has its draggable answers, radio buttons and drop area in Body; the ids there
    // contain this number.
    page += BuildDnDDropOnScript("7", "TDnDSingleChoiceAnswerItemX7_", false);
    TDnDMultipleQuestion multiple;
    multiple.QuestionId = "8";
    multiple.HasExclusiveList = true;
    // Answer 3 is the only one with its flag set, together with HasExclusiveList. It is the answer
    // that Body labels "None of these".
    multiple.Answers = {{"1", false}, {"2", false}, {"3", true}};
    page += BuildDnDMultipleDropOnScript(multiple, "TMultipleChoiceAnswerItemX8_", false);
    page += BuildDnDMultipleDropDeleteScript("8", "TMultipleChoiceAnswerItemX8_");
    TDnDRankQuestion rank;
    rank.QuestionId = "20";
    rank.ItemQuestionIds = {"31", "32"};
    // Each drop area lists one answer id per item, in the order of ItemQuestionIds. Area 1
    // therefore pairs item 31 with 311 and item 32 with 321, which are the radio buttons Id_31_311
    // and Id_32_321 in Body.
    rank.DropAreas = {{1, {"311", "321"}}, {2, {"312", "322"}}};
    page += BuildDnDRankArraysScript(rank, false);
    page += BuildDnDRankDropOnScript("20", "_", "X", "TSingleChoiceAnswerItem", false);
    page += BuildDnDRankDropDeleteScript("20", "_", "X", "TSingleChoiceAnswerItem");
    // Closes the element opened in Head. The calendar and overlap pieces added below come after it
    // but still in the head, as Body has not been appended yet.
    page += "</script>\r\n";
    TDatePickerQuestion date;
    date.CalendarId = "5";
    // Weekdays get 100 to 106, months 200 to 211, and the two buttons 300 and 301. The ranges do
    // not overlap, so each number in the page points to one text.
    for (int i = 0; i < 7; ++i) {
        date.WeekdayTextIds[i] = 100 + i;
    }
    for (int i = 0; i < 12; ++i) {
        date.MonthTextIds[i] = 200 + i;
    }
    date.TodayTextId = 300;
    date.CloseTextId = 301;
    page += BuildCalendarStyle(date) + BuildDatePickerScript(date);
    page += BuildManageOverlapsScript(false, 0);
    page += Body;
    page += "</body></html>\r\n";

    // Binary mode keeps the line ends as they are in the string; text mode on Windows would turn
    // each LF into CR LF. The folder must already exist, since opening a stream does not create
    // it.
    std::ofstream out(std::string(argv[1]) + "/page.html", std::ios::binary);
    out << page;
    // Closing flushes the buffer, and a failure there sets the stream's error state. Testing the
    // stream only afterwards lets the exit code cover that last write too.
    out.close();
    return out ? 0 : 1;
}
