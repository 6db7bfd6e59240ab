/*
 * Produces the JavaScript and CSS texts that a survey page needs for answers, drag and drop, the
 * date picker and growing layouts. Fixed scripts are constants; the others are put together from
 * question ids and answer lists, or from a constant whose placeholders are filled. Each public
 * function passes its result through CrLf as the last step. The generated scripts depend on one
 * another in the page: the drop functions call the show and hide functions and GetIDFromDropArea,
 * rank dropping reads the arrays of BuildDnDRankArraysScript, and several call a RefreshFields
 * function the page has to supply.
 */
#include "styling/HtmlScriptsUtil.h"

#include <string_view>

#include "Commun/RunTimeText.h"
#include "styling/HtmlFragments.h"
#include "styling/LayoutAttributes.h"

// The scripts are written here with "\n" line ends and "{name}" placeholders; every text handed
// out has CR LF line ends and its placeholders filled.

namespace oxbrow {

namespace {

// Meant to run once, as the last step: a CR LF already in the text would become CR CR LF. The
// extra sixteenth in the reserve is a starting size and does not limit the result.
std::string CrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Every occurrence of the placeholder.
std::string Fill(std::string text, std::string_view placeholder, std::string_view value) {
    // The search goes on behind the inserted value, so a value that itself contains the
    // placeholder is not filled again and the loop ends.
    size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
    return text;
}

// The first occurrence only.
std::string FillFirst(std::string text, std::string_view placeholder, std::string_view value) {
    // A text without the placeholder comes back unchanged and with no sign of it, so a tag that
    // does not match shows only in the generated page.
    const size_t at = text.find(placeholder);
    if (at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// A text inside single quotes of a script: backslash and quote escaped.
std::string Quoted(std::string_view text) {
    // For example it's becomes it\'s. Other characters, line breaks among them, pass through, so
    // the text must fit on one script line.
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '\'') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// Each line of the text indented by six blanks.
std::string Indented(std::string_view text) {
    std::string out;
    // Empty lines stay empty, because the blanks are written only when a character other than a
    // line end follows. That works for "\n" line ends, so this has to run before CrLf, whose CR
    // would count as such a character.
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && c != '\n') {
            out += "      ";
        }
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

// Each effects entry is one string of four parts joined by two underscores: the input's id, the
// element's id, the class when checked and the class when not. For 'a__b__on__off' a checked input
// a turns off into on in the class names of b, an unchecked one turns on into off. Ids must not
// contain a double underscore, or the parts shift.
constexpr std::string_view UpdateQuestion = R"(function UpdateQuestion(IDquestion)
{
  var effects = web2effects[IDquestion];
  if (effects == null) return;
  for (var i = 0; i < effects.length; i++)
  {
    var parts = effects[i].split('__');
    var input = document.getElementById(parts[0]);
    var element = document.getElementById(parts[1]);
    if (input == null || element == null) continue;
    if (input.checked)
      element.className = element.className.replace(parts[3], parts[2]);
    else
      element.className = element.className.replace(parts[2], parts[3]);
  }
}

)";

// A checkbox is flipped, other inputs are only ever set, so a second click does not clear a radio
// button. The input changes before the two calls, since UpdateQuestion reads its checked state.
// The page must therefore also carry UpdateQuestion.
constexpr std::string_view CheckAnswer = R"(function CheckAnswer(IDAnswer, IDquestion, TagQuestion)
{
  var input = document.getElementById(IDAnswer);
  if (input == null || input.disabled) return;
  if (input.type == 'checkbox')
    input.checked = !input.checked;
  else
    input.checked = true;
  RefreshFields(TagQuestion);
  UpdateQuestion(IDquestion);
}

)";

// Makes no call to RefreshFields or UpdateQuestion, so it also works in a page that has neither.
constexpr std::string_view CheckAnswerLite = R"(function CheckAnswerLite(IDAnswer)
{
  var input = document.getElementById(IDAnswer);
  if (input == null || input.disabled) return;
  if (input.type == 'checkbox')
    input.checked = !input.checked;
  else
    input.checked = true;
}

)";

// The target is found by counting, not by id: the only div at any depth, or failing that the only
// image. The drop scripts therefore have to call it while the area holds no dragged copy, because
// a copy is a further div.
constexpr std::string_view ShowHideContent = R"(function ShowHideKivoElementsContent(IDElement, Hide)
{
  var element = document.getElementById(IDElement);
  if (element == null) return;
  var target = null;
  var divs = element.getElementsByTagName('div');
  if (divs.length == 1)
    target = divs[0];
  else
  {
    var images = element.getElementsByTagName('img');
    if (images.length == 1) target = images[0];
  }
  if (target != null) target.style.display = Hide ? 'none' : '';
}

)";

// An empty display value removes the inline setting, so the element returns to what its style
// sheet says instead of being forced to block.
constexpr std::string_view ShowHide = R"(function ShowHideKivoElements(IDElement, Hide)
{
  var element = document.getElementById(IDElement);
  if (element != null) element.style.display = Hide ? 'none' : '';
}

)";

// Finds the first div in the area with an id that does not start with ML_; the drop scripts take
// it for the dragged copy. 'badId' stands for an empty area, and callers compare with exactly that
// text.
constexpr std::string_view IDFromDropArea = R"(function GetIDFromDropArea(IDDropArea)
{
  var area = document.getElementById(IDDropArea);
  if (area != null)
  {
    var divs = area.getElementsByTagName('div');
    for (var i = 0; i < divs.length; i++)
      if (divs[i].id != '' && divs[i].id.indexOf('ML_') != 0) return divs[i].id;
  }
  return 'badId';
}

)";

// The leading empty string makes every + join text; without it hours and minutes of 14 and 30
// would be added to 44. Hours are not padded, and the closing 0 + puts a zero in front:
// 9:05:07.045 gives 090507045, and 14:05:07.045 gives 0140507045.
constexpr std::string_view ClientTime = R"(function GetClientTime()
{
  var now = new Date();
  var DateTime = '0';
  var hours = now.getHours();
  var minutes = now.getMinutes();
  var seconds = now.getSeconds();
  var milliseconds = now.getMilliseconds();
  if (minutes < 10) minutes = '0' + minutes;
  if (seconds < 10) seconds = '0' + seconds;
  if (milliseconds < 10) milliseconds = '00' + milliseconds;
  else if (milliseconds < 100) milliseconds = '0' + milliseconds;
  DateTime = '' + hours + minutes + seconds + milliseconds;
  return (0 + DateTime);
}
)";

// Gives false for Enter and true otherwise, so a handler that returns the result cancels the key.
// Both event styles are handled, and an event that carries both keyCode and which passes through
// both blocks. With no event to be found the key is let through.
constexpr std::string_view DisableEnter = R"(function DisableEnterKey(event)
{
  if (!event) event = window.event;
  if (!event) return true;
  var enter = false;
  if (event.keyCode == 13)
  {
    event.returnValue = false;
    event.cancelBubble = true;
    enter = true;
  }
  if (event.which == 13)
  {
    if (event.preventDefault) event.preventDefault();
    if (event.stopPropagation) event.stopPropagation();
    enter = true;
  }
  return !enter;
}
)";

// Counts characters, not code units: a low surrogate that follows a high one gets no entry in
// starts, so a pair counts once and is not cut apart. Surplus is removed just before the caret
// first, and only what is left over from the end. With abcdef, a limit of 4 and the caret after c,
// over is 2, from is 1 and to is 3, which leaves adef with the caret after a. During an input
// method's composition the text is left alone; one compositionend listener, guarded by
// limitOnCommit, runs the check afterwards.
constexpr std::string_view LimitTypedText = R"(function LimitTypedText(element, limit)
{
  if (window.event && window.event.isComposing) {
    if (!element.limitOnCommit) {
      element.limitOnCommit = true;
      element.addEventListener('compositionend', function () {
        element.limitOnCommit = false;
        LimitTypedText(element, limit);
      }, {once: true});
    }
    return;
  }
  var text = element.value;
  var starts = [];
  for (var i = 0; i < text.length; i++) {
    var c = text.charCodeAt(i);
    if (c >= 0xDC00 && c <= 0xDFFF && i > 0) {
      var p = text.charCodeAt(i - 1);
      if (p >= 0xD800 && p <= 0xDBFF) continue;
    }
    starts.push(i);
  }
  var over = starts.length - limit;
  if (over <= 0) return;
  var end = element.selectionEnd == null ? text.length : element.selectionEnd;
  var before = 0;
  while (before < starts.length && starts[before] < end) before++;
  var dropped = Math.min(over, before);
  var from = dropped > 0 ? starts[before - dropped] : end;
  var to = before < starts.length ? starts[before] : text.length;
  var tail = over - dropped;
  var last = tail > 0 ? starts[starts.length - tail] : text.length;
  element.value = text.substring(0, from) + text.substring(to, last);
  if (element.setSelectionRange) element.setSelectionRange(from, from);
}
)";

// The copy of a dragged answer placed in a drop area: {copy} the new element's variable,
// {source} the dragged element's.
constexpr std::string_view CopyContent = R"(  {content}.appendChild({copy});
  {copy}.update({source}.innerHTML);
  {copy}.style.height = {source}.getAttribute('data-kivo-height') + 'px';
  {copy}.style.width = {source}.offsetWidth + 'px';
  {copy}.style.boxSizing = 'border-box';
  {copy}.style.MozBoxSizing = 'border-box';
)";

// Copying innerHTML repeats the ids of the inner elements, so the first inner div gets __dragged
// added to its id to tell the two apart. This has to run after the copy has received its content.
constexpr std::string_view InnerDivDragged = R"(  var innerDivs = {copy}.getElementsByTagName('div');
  if (innerDivs.length > 0) innerDivs[0].id = innerDivs[0].id + '__dragged';
)";

// The arguments are variable names of the function being written. The copy's width is measured
// with offsetWidth, which is 0 for a hidden element, so these lines must come before the one that
// hides the dragged element.
std::string CopyLines(std::string_view content, std::string_view copy, std::string_view source) {
    return Fill(Fill(Fill(std::string(CopyContent), "{content}", content), "{copy}", copy), "{source}",
                source);
}

std::string InnerDivLines(std::string_view copy) {
    return Fill(std::string(InnerDivDragged), "{copy}", copy);
}

std::string RefreshCall(const std::string& refreshTag) {
    return "  RefreshFields('" + Quoted(refreshTag) + "');\n";
}

} // namespace

std::string GetUpdateQuestionScript() {
    return CrLf(UpdateQuestion);
}

std::string GetCheckAnswerScript() {
    return CrLf(CheckAnswer);
}

std::string GetCheckAnswerLiteScript() {
    return CrLf(CheckAnswerLite);
}

std::string GetShowHideElementsContentScript() {
    return CrLf(ShowHideContent);
}

std::string GetShowHideElementsScript() {
    return CrLf(ShowHide);
}

std::string GetIDFromDropAreaScript() {
    return CrLf(IDFromDropArea);
}

std::string GetClientTimeScript() {
    return CrLf(Indented(ClientTime));
}

std::string GetDisableEnterKeyScript() {
    return CrLf(Indented(DisableEnter));
}

std::string GetLimitTypedTextScript() {
    return CrLf(Indented(LimitTypedText));
}

// ---- Drag and drop ----

std::string BuildDnDDropOnScript(const std::string& questionId, const std::string& refreshTag,
                                 bool printMode) {
    // The question id becomes part of the function name without escaping, so it must consist of
    // characters allowed in a script identifier. The function works from ids alone: an element
    // Id_3_7__draggable gives the input Id_3_7 and the copy Id_3_7__dragged.
    std::string s = "function DropOn" + questionId + "(element, dropon)\n{\n";
    s += "  var contentID = dropon.id + '_content';\n"
         "  var inputID = element.id.split('__')[0];\n"
         "  var draggedID = inputID + '__dragged';\n";
    if (!printMode) {
        // A disabled input refuses the drop except while Initializing is set. The area takes one
        // answer, so the list element behind the copy already lying there is shown again and loses
        // its inline styles. This must come before content.update(''), after which that copy's id
        // can no longer be read.
        s += "  if ($(inputID).disabled && !Initializing) return;\n"
             "  var previousID = GetIDFromDropArea(contentID);\n"
             "  if (previousID != 'badId')\n"
             "  {\n"
             "    var previous = $(previousID.split('__')[0] + '__draggable');\n"
             "    if (previous)\n"
             "    {\n"
             "      ShowHideKivoElements(previous.id, false);\n"
             "      previous.style.cssText = '';\n"
             "    }\n"
             "  }\n";
    }
    // The text TempContent is only a filler that the copied content replaces. The effect class
    // sits on the copy itself, so the class of its first child is cleared further down.
    s += "  var content = $(contentID);\n"
         "  content.update('');\n"
         "  var copy = Builder.node('div', {id: draggedID}, 'TempContent');\n"
         "  copy.className = dndeffects[inputID];\n";
    s += CopyLines("content", "copy", "element");
    s += "  var first = copy.firstDescendant();\n"
         "  if (first) first.className = '';\n";
    s += InnerDivLines("copy");
    // When the same answer is dropped again, the earlier lines have just shown its list element,
    // and this one hides it once more.
    s += "  ShowHideKivoElements(element.id, true);\n";
    if (!printMode) {
        s += "  $(inputID).checked = true;\n" + RefreshCall(refreshTag);
    }
    s += "}\n";
    return CrLf(s);
}

std::string BuildDnDMultipleDropOnScript(const TDnDMultipleQuestion& question, const std::string& refreshTag,
                                         bool printMode) {
    const std::string& q = question.QuestionId;
    // Print mode switches the exclusive handling off as a whole. The calls in the drop function
    // and the two functions at the end hang on this one flag, so neither is written without the
    // other.
    const bool exclusives = question.HasExclusiveList && !printMode;
    std::string s = "function DropOn" + q + "(element, dropon)\n{\n";
    s += "  var inputID = element.id.split('__')[0];\n"
         "  var draggedID = inputID + '__dragged';\n"
         "  var contentID = dropon.id + '_content';\n";
    if (!printMode) {
        s += "  if ($(inputID).disabled && !Initializing) return;\n";
    }
    if (exclusives) {
        // An exclusive answer calls UncheckExclusives, which takes back every answer; another one
        // calls UncheckNonExclusives, which takes back only the exclusive ones. With answers 1, 2
        // and exclusive 9, dropping 9 clears all three and dropping 1 clears only 9.
        for (const TDnDMultipleQuestion::TAnswer& answer : question.Answers) {
            s += "  if(inputID == 'Id_" + q + "_" + answer.AnswerId + "'){" +
                 (answer.Exclusive ? "UncheckExclusives" : "UncheckNonExclusives") + q + "();}\n";
        }
    }
    if (!printMode) {
        // An answer already in the area is not placed twice. The test follows the exclusive lines,
        // so an exclusive answer dropped again has just been taken back and is placed anew.
        s += "  if ($(draggedID)) return;\n";
    }
    // The area's own content is hidden only for the first answer, and before the copy goes in,
    // because the copy would add a div to the count that the hiding relies on.
    s += "  var content = $(contentID);\n"
         "  if (GetIDFromDropArea(contentID) == 'badId') ShowHideKivoElementsContent(contentID, true);\n"
         "  var copy = Builder.node('div', {id: draggedID}, 'TempContent');\n";
    if (!printMode) {
        s += "  copy.className = 'dragged_class_" + q + "';\n";
    }
    s += CopyLines("content", "copy", "element");
    s += "  copy.style.display = 'table';\n"
         "  var first = copy.firstDescendant();\n"
         "  if (first) first.className = dndeffects[inputID];\n";
    s += InnerDivLines("copy");
    if (!printMode) {
        // The copy can be dragged in turn, and with revert it moves back to its place when let go.
        // It is looked up by id, so it must already be in the document, which the lines from
        // CopyLines have seen to.
        s += "  new Draggable(draggedID, {revert: true});\n";
    }
    s += "  ShowHideKivoElements(element.id, true);\n";
    if (!printMode) {
        s += "  $(inputID).checked = true;\n" + RefreshCall(refreshTag);
    }
    s += "}\n";
    if (exclusives) {
        // For question 3 and answer 7 this writes a test for $('Id_3_7__dragged') and, if it
        // exists, a call of DropOn3Delete with it and $('Q3__droparea'). Answers not in the area
        // are thus skipped, and the page also needs the function from
        // BuildDnDMultipleDropDeleteScript.
        const auto takeBack = [&q](const std::string& answerId) {
            const std::string copy = "$('Id_" + q + "_" + answerId + "__dragged')";
            return "  if(" + copy + "){ DropOn" + q + "Delete(" + copy + ", $('Q" + q + "__droparea')); }\n";
        };
        s += "function UncheckExclusives" + q + "()\n{\n";
        for (const TDnDMultipleQuestion::TAnswer& answer : question.Answers) {
            s += takeBack(answer.AnswerId);
        }
        s += "}\nfunction UncheckNonExclusives" + q + "()\n{\n";
        for (const TDnDMultipleQuestion::TAnswer& answer : question.Answers) {
            if (answer.Exclusive) {
                s += takeBack(answer.AnswerId);
            }
        }
        s += "}\n";
    }
    return CrLf(s);
}

std::string BuildDnDMultipleDropDeleteScript(const std::string& questionId, const std::string& refreshTag) {
    std::string s = "function DropOn" + questionId + "Delete(element, dropon)\n{\n";
    // Undoes the drop. The area's own content returns only after the copy has been removed and
    // only if no other copy is left, since the test for badId looks at what still lies there.
    // Unlike dropping, this is refused for a disabled input even while Initializing is set.
    s += "  var inputID = element.id.split('__')[0];\n"
         "  var draggableID = inputID + '__draggable';\n"
         "  var contentID = 'Q" +
         questionId +
         "__droparea_content';\n"
         "  if ($(inputID).disabled) return;\n"
         "  ShowHideKivoElements(draggableID, false);\n"
         "  $(draggableID).style.cssText = '';\n"
         "  $(inputID).checked = false;\n"
         "  var copy = $(inputID + '__dragged');\n"
         "  if (copy) copy.parentNode.removeChild(copy);\n"
         "  if (GetIDFromDropArea(contentID) == 'badId') ShowHideKivoElementsContent(contentID, false);\n";
    s += RefreshCall(refreshTag);
    s += "}\n";
    return CrLf(s);
}

std::string BuildDnDRankArraysScript(const TDnDRankQuestion& question, bool printMode) {
    const std::string& q = question.QuestionId;
    const std::string table = "DnDRank" + q;
    // The tables lead from an area to its number, from number and item to an input's id, from an
    // area to the item in it, and from an item to its area. The last two follow the drops and are
    // left out in print mode, whose drop function does not read them.
    std::string s = "    var " + table + "DropAreaRank = [];\n    var " + table + "RankAnswer = [];\n";
    if (!printMode) {
        s += "    var " + table + "DroppedItemID = [];\n    var " + table + "DropAreaID = [];\n";
    }
    int n = 0;
    for (const TDnDRankQuestion::TDropArea& area : question.DropAreas) {
        ++n;
        // The area's key uses its Rank while the value and the answer table use the running number
        // n, so ranks may have gaps but must differ. If the first area of question 4 has rank 3,
        // DnDRank_4_3 maps to '1'.
        const std::string rank = IntToStr(area.Rank);
        const std::string number = IntToStr(n);
        if (!printMode) {
            s += "    " + table + "DroppedItemID['DnDRank_" + q + "_" + rank + "'] = 'XX'\n";
        }
        s += "    " + table + "DropAreaRank['DnDRank_" + q + "_" + rank + "'] = '" + number + "';\n";
        s += "    " + table + "RankAnswer['" + number + "'] = [];\n";
        // Stops at the shorter of the two lists, so neither is read past its end. For question 4,
        // item 11 and answer 7 in the first area the line reads
        // DnDRank4RankAnswer['1']['DnDRank_4_11'] = 'Id_11_7'.
        for (size_t j = 0; j < area.AnswerIds.size() && j < question.ItemQuestionIds.size(); ++j) {
            const std::string& item = question.ItemQuestionIds[j];
            s += "    " + table + "RankAnswer['" + number + "']['DnDRank_" + q + "_" + item + "'] = 'Id_" +
                 item + "_" + area.AnswerIds[j] + "';\n";
            if (!printMode) {
                s += "    " + table + "DropAreaID['DnDRank_" + q + "_" + item + "'] = 'XX';\n";
            }
        }
    }
    return CrLf(s);
}

namespace {

std::string RankRefreshCall(const std::string& separator, const std::string& mark, const std::string& prefix,
                            const std::string& indent) {
    // The middle of the argument is worked out in the page: with separator _, prefix P and mark M,
    // an input Id_11_7 leads to RefreshFields being called with PM11_. The function around the
    // line must have a variable inputID.
    return indent + "RefreshFields('" + Quoted(prefix) + Quoted(mark) + "' + inputID.split('" +
           Quoted(separator) + "')[1] + '" + Quoted(separator) + "');\n";
}

} // namespace

// The lines collected in place put an item into an empty area; the lines before them sort out
// where the item comes from and what lies in the target. The tables turn area and item into the id
// of the input to check, so the page needs BuildDnDRankArraysScript for the same question, written
// with the same print mode.
std::string BuildDnDRankDropOnScript(const std::string& questionId, const std::string& separator,
                                     const std::string& mark, const std::string& refreshPrefix,
                                     bool printMode) {
    const std::string& q = questionId;
    const std::string table = "DnDRank" + q;
    std::string s = "function DropOn" + q + "(element, dropon)\n{\n";
    s += "  var elementID = element.id.split('__')[0];\n"
         "  var droponID = dropon.id.split('__')[0];\n"
         "  var rank = " +
         table +
         "DropAreaRank[droponID];\n"
         "  var contentID = dropon.id + '_content';\n"
         "  var inputID = " +
         table + "RankAnswer[rank][elementID];\n";
    // Places the item in the target area.
    std::string place = "  ShowHideKivoElementsContent(contentID, true);\n"
                        "  var content = $(contentID);\n"
                        "  var draggedID = elementID + '__dragged';\n"
                        "  var copy = Builder.node('div', {id: draggedID}, 'TempContent');\n";
    if (!printMode) {
        place += "  copy.className = 'dragged_class_" + q + "';\n";
    }
    place += CopyLines("content", "copy", "element");
    place += "  copy.style.display = 'table';\n"
             "  var first = copy.firstDescendant();\n"
             "  if (first) first.className = dndeffects[elementID];\n";
    place += InnerDivLines("copy");
    if (!printMode) {
        place += "  new Draggable(draggedID, {revert: true});\n";
    }
    place += "  ShowHideKivoElements(element.id, true);\n";
    // Print mode gets only the lookups and the placing, because the position tables used below are
    // not written for it.
    if (printMode) {
        return CrLf(s + place + "}\n");
    }
    // An item dropped where it already lies is ignored. An item from the list first sends the
    // occupant, if any, back and goes on to the placing. An item from another area is taken back
    // there and dropped again through a nested call; if the target is occupied, both are taken
    // back and each is dropped into the other's area. Once an item is taken back its DropAreaID is
    // 'XX', which sends the nested call down the list branch. IDE is read before that, since
    // DroppedItemID is reset too.
    s += "  if ($(inputID).disabled && !Initializing) return;\n"
         "  var alreadyPresentItemID = GetIDFromDropArea(contentID);\n"
         "  if (alreadyPresentItemID == 'badId') alreadyPresentItemID = 'XX';\n"
         "  var elementDropAreaSourceID = " +
         table +
         "DropAreaID[elementID];\n"
         "  if (elementDropAreaSourceID == null) elementDropAreaSourceID = 'XX';\n"
         "  if (alreadyPresentItemID != 'XX' && alreadyPresentItemID.split('__')[0] == elementID) return;\n"
         "  if (elementDropAreaSourceID == 'XX')\n"
         "  {\n"
         "    if (alreadyPresentItemID != 'XX') DropOn" +
         q +
         "Delete($(alreadyPresentItemID), dropon);\n"
         "  }\n"
         "  else if (alreadyPresentItemID == 'XX')\n"
         "  {\n"
         "    DropOn" +
         q +
         "Delete($(elementID + '__dragged'), $(elementDropAreaSourceID + '__droparea'));\n"
         "    DropOn" +
         q +
         "($(elementID + '__draggable'), dropon);\n"
         "    return;\n"
         "  }\n"
         "  else\n"
         "  {\n"
         "    var IDE = " +
         table +
         "DroppedItemID[droponID];\n"
         "    var source = $(elementDropAreaSourceID + '__droparea');\n"
         "    DropOn" +
         q +
         "Delete($(elementID + '__dragged'), source);\n"
         "    DropOn" +
         q +
         "Delete($(IDE + '__dragged'), dropon);\n"
         "    DropOn" +
         q +
         "($(elementID + '__draggable'), dropon);\n"
         "    DropOn" +
         q +
         "($(IDE + '__draggable'), source);\n"
         "    return;\n"
         "  }\n";
    // Reached only by an item that came from the list. For A in area 1 dropped on B in area 2 the
    // outer call returns early, and its two nested calls run these lines once each, leaving A in 2
    // and B in 1.
    s += place;
    // Both directions are recorded, area to item and item to area, because the next drop chooses
    // its branch from them.
    s += "  $(inputID).checked = true;\n"
         "  " +
         table +
         "DroppedItemID[droponID] = elementID;\n"
         "  " +
         table + "DropAreaID[elementID] = droponID;\n";
    s += RankRefreshCall(separator, mark, refreshPrefix, "  ");
    s += "}\n";
    return CrLf(s);
}

std::string BuildDnDRankDropDeleteScript(const std::string& questionId, const std::string& separator,
                                         const std::string& mark, const std::string& refreshPrefix) {
    const std::string& q = questionId;
    const std::string table = "DnDRank" + q;
    std::string s = "function DropOn" + q + "Delete(element, dropon)\n{\n";
    // The area is looked up from the item's own record, so the item must be recorded in one; it is
    // kept in a variable because the record is set to 'XX' further down. The area's own content is
    // shown without asking whether other items are left, as a rank area holds one.
    s += "  var elementID = element.id.split('__')[0];\n"
         "  var DropAreaID = " +
         table +
         "DropAreaID[elementID];\n"
         "  var Rank = " +
         table +
         "DropAreaRank[DropAreaID];\n"
         "  var contentID = DropAreaID + '__droparea_content';\n"
         "  var inputID = " +
         table +
         "RankAnswer[Rank][elementID];\n"
         "  if ($(inputID).disabled) return;\n"
         "  ShowHideKivoElements(elementID + '__draggable', false);\n"
         "  $(inputID).checked = false;\n"
         "  var copy = $(elementID + '__dragged');\n"
         "  if (copy) copy.parentNode.removeChild(copy);\n"
         "  ShowHideKivoElementsContent(contentID, false);\n"
         "  " +
         table +
         "DroppedItemID[DropAreaID] = 'XX';\n"
         "  " +
         table + "DropAreaID[elementID] = 'XX';\n";
    s += RankRefreshCall(separator, mark, refreshPrefix, "  ");
    s += "}\n";
    return CrLf(s);
}

// ---- Date picker ----

namespace {

// Each selector ends in the calendar id, so several calendars in a page can have their own
// colours.
constexpr std::string_view CalendarStyle = R"(<style type="text/css">
table.globalTable<#CalendarID> {border: none; box-shadow: 0 3px 6px rgba(0,0,0,0.16), 0 3px 6px rgba(0,0,0,0.23); background-color: <#CalendarBackgroundColor>; color: <#CalendarTextColor>; font-family: Arial; font-size: 9.0pt;}
button.button<#CalendarID> {background-color: <#CalendarMenuBackgroundColor>; margin-left: 3px; margin-right: 3px; padding: 1px; cursor: pointer; font-family: Arial; font-size: 9.0pt;}
td.topMenu<#CalendarID> {font-weight: bold; text-align: center; padding-bottom: 2px; font-family: Arial; font-size: 9.0pt;}
td.bottomMenu<#CalendarID> {text-align: center; padding-top: 2px; font-family: Arial; font-size: 9.0pt;}
td.dayTitle<#CalendarID> {font-weight: bold; text-align: center; font-family: Arial; font-size: 9.0pt;}
td.day<#CalendarID> {cursor: pointer; text-align: center; height: 22px; font-family: Arial; font-size: 9.0pt;}
td.daySelected<#CalendarID> {background-color: <#CalendarMenuBackgroundColor>; color: <#CalendarSelectedTextColor>; font-weight: bold; text-align: center; height: 22px; border-radius:22px; cursor: pointer; font-family: Arial; font-size: 9.0pt;}
td.empty<#CalendarID> {font-family: Arial; font-size: 9.0pt;}
</style>
)";

// displayDatePicker finds the field and its place on the page, drawDatePicker toggles the picker's
// div, refreshDatePicker writes a month into it, and updateDateField stores the chosen day and
// hides the div. Names carry the calendar id, but the div and frame ids are the same text for each
// calendar, so they share one picker. Months count from 0: one step back from January gives -1,
// which becomes 11 with the year lowered by one. The day loop ends when the date is back at 1. The
// field's id needs three parts, as x_3_7 gives TTextBoxItemX3_7.
constexpr std::string_view DatePicker = R"(<script type="text/javascript">
var datePickerDivID<#CalendarID> = "datepicker";
var iFrameDivID<#CalendarID> = "datepickeriframe";
var dayArrayShort<#CalendarID> = new Array('<#CalendarSunday>', '<#CalendarMonday>', '<#CalendarTuesday>', '<#CalendarWednesday>', '<#CalendarThursday>', '<#CalendarFriday>', '<#CalendarSatuday>');
var monthArrayLong<#CalendarID> = new Array('<#CalendarJanuary>', '<#CalendarFebruary>', '<#CalendarMarch>', '<#CalendarApril>', '<#CalendarMay>', '<#CalendarJune>', '<#CalendarJuly>', '<#CalendarAugust>', '<#CalendarSeptember>', '<#CalendarOctober>', '<#CalendarNovember>', '<#CalendarDecember>');
var defaultdateSeparator<#CalendarID> = "/";
var defaultdateFormat<#CalendarID> = "dmy";
var dateSeparator<#CalendarID> = defaultdateSeparator<#CalendarID>;
var dateFormat<#CalendarID> = defaultdateFormat<#CalendarID>;

function displayDatePicker<#CalendarID>(dateFieldId, displayBelowThisObject, dtFormat, dtSep)
{
  var targetDateField = document.getElementById(dateFieldId);
  if (targetDateField == null || targetDateField.disabled) return 0;
  if (!displayBelowThisObject) displayBelowThisObject = targetDateField;
  dateSeparator<#CalendarID> = dtSep ? dtSep : defaultdateSeparator<#CalendarID>;
  dateFormat<#CalendarID> = dtFormat ? dtFormat : defaultdateFormat<#CalendarID>;
  var x = displayBelowThisObject.offsetLeft;
  var y = displayBelowThisObject.offsetTop + displayBelowThisObject.offsetHeight;
  var parent = displayBelowThisObject;
  while (parent.offsetParent)
  {
    parent = parent.offsetParent;
    x += parent.offsetLeft;
    y += parent.offsetTop;
  }
  drawDatePicker<#CalendarID>(targetDateField, x, y);
}

function drawDatePicker<#CalendarID>(targetDateField, x, y)
{
  var dt = getFieldDate<#CalendarID>(targetDateField.value);
  if (!document.getElementById(datePickerDivID<#CalendarID>))
  {
    var newNode = document.createElement("div");
    newNode.setAttribute("id", datePickerDivID<#CalendarID>);
    newNode.setAttribute("style", "visibility: hidden;");
    document.body.appendChild(newNode);
  }
  var pickerDiv = document.getElementById(datePickerDivID<#CalendarID>);
  pickerDiv.style.position = "absolute";
  pickerDiv.style.left = x + "px";
  pickerDiv.style.top = y + "px";
  pickerDiv.style.visibility = (pickerDiv.style.visibility == "visible" ? "hidden" : "visible");
  pickerDiv.style.display = (pickerDiv.style.display == "block" ? "none" : "block");
  pickerDiv.style.zIndex = 10000;
  refreshDatePicker<#CalendarID>(targetDateField.id, dt.getFullYear(), dt.getMonth(), dt.getDate());
}

function refreshDatePicker<#CalendarID>(dateFieldID, year, month, day)
{
  var thisDay = new Date();
  if ((month >= 0) && (year > 0))
    thisDay = new Date(year, month, 1);
  else
  {
    day = thisDay.getDate();
    thisDay.setDate(1);
  }
  var TABLE = "<table cols=7 class='globalTable<#CalendarID>'>";
  var xTABLE = "</table>";
  var TR = "<tr>";
  var xTR = "</tr>";
  var TD = "<td class='day<#CalendarID>' onMouseOut='this.className=\"day<#CalendarID>\";' onMouseOver='this.className=\"daySelected<#CalendarID>\";' ";
  var TD_selected = "<td class='daySelected<#CalendarID>' onMouseOut='this.className=\"daySelected<#CalendarID>\";' onMouseOver='this.className=\"day<#CalendarID>\";' ";
  var xTD = "</td>";
  var html = TABLE;
  html += "<tr><td colspan=7 class='topMenu<#CalendarID>'>";
  html += getButtonCode<#CalendarID>(dateFieldID, thisDay, -12, "&lt;&lt;") + getButtonCode<#CalendarID>(dateFieldID, thisDay, -1, "&lt;");
  html += " " + monthArrayLong<#CalendarID>[thisDay.getMonth()] + " " + thisDay.getFullYear() + " ";
  html += getButtonCode<#CalendarID>(dateFieldID, thisDay, 1, "&gt;") + getButtonCode<#CalendarID>(dateFieldID, thisDay, 12, "&gt;&gt;");
  html += xTD + xTR;
  html += TR;
  for (var i = 0; i < dayArrayShort<#CalendarID>.length; i++)
    html += "<td class='dayTitle<#CalendarID>'>" + dayArrayShort<#CalendarID>[i] + xTD;
  html += xTR + TR;
  for (var i = 0; i < thisDay.getDay(); i++)
    html += "<td class='empty<#CalendarID>'>&nbsp;" + xTD;
  do
  {
    if ((thisDay.getDay() == 0) && (thisDay.getDate() > 1))
      html += xTR + TR;
    var dayNum = thisDay.getDate();
    var TD_onclick = " onclick=\"updateDateField<#CalendarID>('" + dateFieldID + "', '" + getDateString<#CalendarID>(thisDay) + "');\">";
    if (dayNum == day)
      html += TD_selected + TD_onclick + dayNum + xTD;
    else
      html += TD + TD_onclick + dayNum + xTD;
    thisDay.setDate(thisDay.getDate() + 1);
  } while (thisDay.getDate() > 1);
  if (thisDay.getDay() > 0)
  {
    for (var i = thisDay.getDay(); i < 7; i++)
      html += "<td class='empty<#CalendarID>'>&nbsp;" + xTD;
  }
  html += xTR;
  var today = new Date();
  html += "<tr><td colspan=7 class='bottomMenu<#CalendarID>'>";
  html += "<button class='button<#CalendarID>' type='button' onClick='refreshDatePicker<#CalendarID>(\"" + dateFieldID + "\", " + today.getFullYear() + ", " + today.getMonth() + ", " + today.getDate() + ");'><#CalendarTodayButton></button> ";
  html += "<button class='button<#CalendarID>' type='button' onClick='updateDateField<#CalendarID>(\"" + dateFieldID + "\");'><#CalendarCloseButton></button>";
  html += xTD + xTR + xTABLE;
  document.getElementById(datePickerDivID<#CalendarID>).innerHTML = html;
  adjustiFrame<#CalendarID>();
}

function getButtonCode<#CalendarID>(dateFieldID, dateVal, adjust, label)
{
  var newMonth = (dateVal.getMonth() + adjust) % 12;
  var newYear = dateVal.getFullYear() + parseInt((dateVal.getMonth() + adjust) / 12);
  if (newMonth < 0)
  {
    newMonth += 12;
    newYear += -1;
  }
  return "<button class='button<#CalendarID>' type='button' onClick='refreshDatePicker<#CalendarID>(\"" + dateFieldID + "\", " + newYear + ", " + newMonth + ");'>" + label + "</button>";
}

function getDateString<#CalendarID>(dateVal)
{
  var dayString = "00" + dateVal.getDate();
  var monthString = "00" + (dateVal.getMonth() + 1);
  dayString = dayString.substring(dayString.length - 2);
  monthString = monthString.substring(monthString.length - 2);
  switch (dateFormat<#CalendarID>)
  {
    case "dmy" :
      return dayString + dateSeparator<#CalendarID> + monthString + dateSeparator<#CalendarID> + dateVal.getFullYear();
    case "ymd" :
      return dateVal.getFullYear() + dateSeparator<#CalendarID> + monthString + dateSeparator<#CalendarID> + dayString;
    case "mdy" :
    default :
      return monthString + dateSeparator<#CalendarID> + dayString + dateSeparator<#CalendarID> + dateVal.getFullYear();
  }
}

function getFieldDate<#CalendarID>(dateString)
{
  var dateVal;
  var dArray;
  var d, m, y;
  try
  {
    dArray = splitDateString<#CalendarID>(dateString);
    if (dArray)
    {
      switch (dateFormat<#CalendarID>)
      {
        case "dmy" :
          d = parseInt(dArray[0], 10);
          m = parseInt(dArray[1], 10) - 1;
          y = parseInt(dArray[2], 10);
          break;
        case "ymd" :
          d = parseInt(dArray[2], 10);
          m = parseInt(dArray[1], 10) - 1;
          y = parseInt(dArray[0], 10);
          break;
        case "mdy" :
        default :
          d = parseInt(dArray[1], 10);
          m = parseInt(dArray[0], 10) - 1;
          y = parseInt(dArray[2], 10);
          break;
      }
      dateVal = new Date(y, m, d);
    }
    else if (dateString)
      dateVal = new Date(dateString);
    else
      dateVal = new Date();
  }
  catch (e)
  {
    dateVal = new Date();
  }
  if (isNaN(dateVal.getTime())) dateVal = new Date();
  return dateVal;
}

function splitDateString<#CalendarID>(dateString)
{
  var dArray;
  if (dateString.indexOf("/") >= 0)
    dArray = dateString.split("/");
  else if (dateString.indexOf(".") >= 0)
    dArray = dateString.split(".");
  else if (dateString.indexOf("-") >= 0)
    dArray = dateString.split("-");
  else if (dateString.indexOf("\\") >= 0)
    dArray = dateString.split("\\");
  else
    dArray = false;
  return dArray;
}

function updateDateField<#CalendarID>(dateFieldID, dateString)
{
  var targetDateField = document.getElementById(dateFieldID);
  if (dateString)
    targetDateField.value = dateString;
  var pickerDiv = document.getElementById(datePickerDivID<#CalendarID>);
  pickerDiv.style.visibility = "hidden";
  pickerDiv.style.display = "none";
  adjustiFrame<#CalendarID>();
  if ((dateString) && (typeof(datePickerClosed) == "function"))
    datePickerClosed(targetDateField);
  var parts = dateFieldID.split("_");
  RefreshFields("TTextBoxItemX" + parts[1] + "_" + parts[2]);
}

function adjustiFrame<#CalendarID>(pickerDiv, iFrameDiv)
{
  var is_opera = (navigator.userAgent.toLowerCase().indexOf("opera") != -1);
  if (is_opera) return;
  try
  {
    if (!document.getElementById(iFrameDivID<#CalendarID>))
    {
      var newNode = document.createElement("iFrame");
      newNode.setAttribute("id", iFrameDivID<#CalendarID>);
      newNode.setAttribute("src", "javascript:false;");
      newNode.setAttribute("scrolling", "no");
      newNode.setAttribute("frameborder", "0");
      document.body.appendChild(newNode);
    }
    if (!pickerDiv) pickerDiv = document.getElementById(datePickerDivID<#CalendarID>);
    if (!iFrameDiv) iFrameDiv = document.getElementById(iFrameDivID<#CalendarID>);
    iFrameDiv.style.position = "absolute";
    iFrameDiv.style.width = pickerDiv.offsetWidth + "px";
    iFrameDiv.style.height = pickerDiv.offsetHeight + "px";
    iFrameDiv.style.top = pickerDiv.style.top;
    iFrameDiv.style.left = pickerDiv.style.left;
    iFrameDiv.style.zIndex = pickerDiv.style.zIndex - 1;
    iFrameDiv.style.visibility = pickerDiv.style.visibility;
    iFrameDiv.style.display = pickerDiv.style.display;
  }
  catch (e)
  {
  }
}
</script>
)";

// Monday comes first, in the order of WeekdayTextIds, while the script's own array starts with
// Sunday; filling by tag puts each text in its place. The spelling must match the script's tags
// letter by letter, as FillFirst passes over one it does not find.
constexpr std::string_view WeekdayTags[7] = {
    "<#CalendarMonday>", "<#CalendarTuesday>", "<#CalendarWednesday>", "<#CalendarThursday>",
    "<#CalendarFriday>", "<#CalendarSatuday>", "<#CalendarSunday>"};
constexpr std::string_view MonthTags[12] = {
    "<#CalendarJanuary>",   "<#CalendarFebruary>", "<#CalendarMarch>",    "<#CalendarApril>",
    "<#CalendarMay>",       "<#CalendarJune>",     "<#CalendarJuly>",     "<#CalendarAugust>",
    "<#CalendarSeptember>", "<#CalendarOctober>",  "<#CalendarNovember>", "<#CalendarDecember>"};

} // namespace

std::string BuildCalendarStyle(const TDatePickerQuestion& question) {
    // Supplies the colours when the question has no calendar. It has to live until the end of the
    // function, because calendar may refer to it.
    const TCalendarAttribute defaults;
    const TCalendarAttribute& calendar = question.Calendar != nullptr ? *question.Calendar : defaults;
    std::string s(CalendarStyle);
    s = Fill(s, "<#CalendarBackgroundColor>", ColorToHtml(calendar.BackgroundColor));
    // This colour is used twice, for the buttons and for the selected day, so every occurrence has
    // to be filled.
    s = Fill(s, "<#CalendarMenuBackgroundColor>", ColorToHtml(calendar.MenuBackgroundColor));
    s = Fill(s, "<#CalendarTextColor>", ColorToHtml(calendar.TextColor));
    s = Fill(s, "<#CalendarSelectedTextColor>", ColorToHtml(calendar.SelectedTextColor));
    s = Fill(s, "<#CalendarID>", question.CalendarId);
    return CrLf(s);
}

std::string BuildDatePickerScript(const TDatePickerQuestion& question) {
    std::string s(DatePicker);
    // Each text tag occurs once in the script, so filling the first occurrence is enough. The
    // loops rely on seven weekday ids and twelve month ids without checking.
    for (int i = 0; i < 7; ++i) {
        s = FillFirst(s, WeekdayTags[i], BuildCalendarMLTextTag(question.WeekdayTextIds[i]));
    }
    for (int i = 0; i < 12; ++i) {
        s = FillFirst(s, MonthTags[i], BuildCalendarMLTextTag(question.MonthTextIds[i]));
    }
    s = FillFirst(s, "<#CalendarTodayButton>", BuildCalendarMLTextTag(question.TodayTextId));
    s = FillFirst(s, "<#CalendarCloseButton>", BuildCalendarMLTextTag(question.CloseTextId));
    s = Fill(s, "<#CalendarID>", question.CalendarId);
    return CrLf(s);
}

// ---- Layout growth ----

namespace {

// Inner elements are handled first, down to five levels, so an element's height is settled before
// its growth is measured. Growth pushes down later siblings that start at or below the element's
// old bottom. Take one at top 0 with height 20 that grows to 30, and a sibling at top 25 with
// height 10: maxBottom is 35, the sibling moves to 35 and bottom becomes 45. If the parent was
// designed 40 high without a border, it wants 45 + (40 - 35) = 50, which keeps the free space at
// its end.
constexpr std::string_view ManageOverlaps = R"(<script type="text/javascript">
function manageOverlapsFor(pElem, pDepth)
{
  if (pDepth >= 5 || pElem.nodeType != 1) return;
  var children = pElem.childNodes;
  var maxBottom = 0;
  for (var i = 0; i < children.length; i++)
  {
    var c = children[i];
    if (c.nodeType == 1 && c.hasAttribute('data-kivo-top'))
    {
      var b = parseInt(c.getAttribute('data-kivo-top'), 10) + parseInt(c.getAttribute('data-kivo-height'), 10);
      if (b > maxBottom) maxBottom = b;
    }
  }
  var bottom = maxBottom;
  var childHeight = 0;
  for (var i = 0; i < children.length; i++)
  {
    var c = children[i];
    if (c.nodeType != 1) continue;
    manageOverlapsFor(c, pDepth + 1);
    if (c.hasAttribute('data-kivo-top'))
    {
      var top = parseInt(c.getAttribute('data-kivo-top'), 10);
      var height = parseInt(c.getAttribute('data-kivo-height'), 10);
      var offset = parseInt(c.getAttribute('data-kivo-offset') || '0', 10);
      var growth = c.offsetHeight - height;
      if (growth > 0)
      {
        c.setAttribute('data-kivo-height', c.offsetHeight);
        if (top + c.offsetHeight > bottom) bottom = top + c.offsetHeight;
        for (var j = i + 1; j < children.length; j++)
        {
          var s = children[j];
          if (s.nodeType != 1 || !s.hasAttribute('data-kivo-top')) continue;
          var sTop = parseInt(s.getAttribute('data-kivo-top'), 10);
          var sOffset = parseInt(s.getAttribute('data-kivo-offset') || '0', 10);
          if (sTop >= top + height && sOffset < growth + offset)
          {
            sTop += growth + offset - sOffset;
            s.style.top = sTop + 'px';
            s.setAttribute('data-kivo-top', sTop);
            s.setAttribute('data-kivo-offset', growth + offset);
            var sBottom = sTop + parseInt(s.getAttribute('data-kivo-height'), 10);
            if (sBottom > bottom) bottom = sBottom;
          }
        }
      }
    }
    else
      childHeight = c.offsetHeight;
  }
  if (pElem.getAttribute('data-kivo-jsgrowth') == '1' && pElem.offsetHeight < childHeight)
    pElem.style.height = childHeight + 'px';
  if (pElem.hasAttribute('data-kivo-height'))
  {
    var designed = parseInt(pElem.getAttribute('data-kivo-height'), 10);
    var border = parseInt(pElem.getAttribute('data-kivo-borderHeight') || '0', 10);
    var wanted = bottom + (designed - maxBottom - border);
    if (wanted >= pElem.clientHeight) pElem.style.height = wanted + 'px';
  }
}

function manageOverlaps()
{
  var root = document.getElementById('printedPage');
  if (root == null) root = document.getElementById('surveyPage');
  if (root == null) return;
  var children = root.childNodes;
{guard}  for (var i = 0; i < children.length; i++)
  {
    var c = children[i];
    if (c.nodeType != 1) continue;
    manageOverlapsFor(c, 0);
    if (c.hasAttribute('data-kivo-height') && c.offsetHeight > parseInt(c.getAttribute('data-kivo-height'), 10))
      c.setAttribute('data-kivo-height', c.offsetHeight);
  }
}
</script>
)";

// Returns before the loop, so a page whose first child is missing or narrower than the limit keeps
// its designed positions. It ends in a line end because the placeholder stands directly before the
// loop's first line.
constexpr std::string_view MinWidthGuard = R"(  var firstChild = root.firstElementChild;
  if (firstChild == null || firstChild.offsetWidth < {minWidth}) return;
)";

} // namespace

// The script only defines its functions, so the page has to call manageOverlaps. A second call
// does not count the same growth twice, because the grown height has been stored as the new one.
// The stored offset keeps pushes from adding up: two elements side by side that grow by 10 and 15
// move the one below them by 15, not 25.
std::string BuildManageOverlapsScript(bool withMinWidth, int32_t minWidth) {
    const std::string guard =
        withMinWidth ? Fill(std::string(MinWidthGuard), "{minWidth}", IntToStr(minWidth)) : "";
    // Without a minimum width the placeholder is replaced by nothing, and minWidth is ignored.
    return CrLf(Fill(std::string(ManageOverlaps), "{guard}", guard));
}

} // namespace oxbrow
