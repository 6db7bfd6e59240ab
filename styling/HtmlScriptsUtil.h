#pragma once
// The client-side routines of survey pages, as script text the page HTML carries: checking an
// answer from its label, swapping the web-2 classes, showing and hiding elements, drag-and-drop of
// answers onto drop areas (single choice, multiple choice with exclusive answers, ranking), the
// date picker of a date question, a client clock, blocking of the Enter key, and the layout routine
// that grows containers whose content became taller than designed.
//
// Nothing here keeps state: each function returns a constant or a text filled from its arguments,
// with CR LF line ends. The scripts rely on the page's own header script for `web2effects`,
// `dndeffects`, `Initializing`, `RefreshFields`, `lastHECall` and `minHECall`, and the
// drag-and-drop scripts on the page's script library (`$`, `update`, `firstDescendant`,
// `Builder.node`, `Draggable`).
#include <cstdint>
#include <string>
#include <vector>

#include "Commun/StringList.h"

namespace oxbrow {

class TCalendarAttribute;

// ---- Constant routines (the first six end with an empty line; the last three are indented by six
// blanks and end with one line break) ----

std::string GetUpdateQuestionScript();          // UpdateQuestion(IDquestion)
std::string GetCheckAnswerScript();             // CheckAnswer(IDAnswer, IDquestion, TagQuestion)
std::string GetCheckAnswerLiteScript();         // CheckAnswerLite(IDAnswer)
std::string GetShowHideElementsContentScript(); // ShowHideKivoElementsContent(IDElement, Hide)
std::string GetShowHideElementsScript();        // ShowHideKivoElements(IDElement, Hide)
std::string GetIDFromDropAreaScript();          // GetIDFromDropArea(IDDropArea)
std::string GetClientTimeScript();              // GetClientTime()
std::string GetDisableEnterKeyScript();         // DisableEnterKey(event)
// LimitTypedText(element, limit): a text box's oninput handler that holds its value to `limit`
// characters as the answer step counts them (a character outside the BMP counts once, where the
// browser's maxlength counts two UTF-16 units); what was typed or pasted beyond it is dropped
// before the caret, as maxlength would. A text an input method is composing is held once it is
// committed (cut while composed, it would leave the raw composition in the field).
std::string GetLimitTypedTextScript();

// ---- Drag and drop ----
// printMode: the printed copy of a respondent's answers only replays drops: no disabled checks,
// no change of an input's checked state, no RefreshFields, no Draggable, no rank bookkeeping.

// "DropOn" + q + "(element, dropon)" of a single-choice question.
std::string BuildDnDDropOnScript(const std::string& questionId, const std::string& refreshTag,
                                 bool printMode);

// What the multiple-choice drop script needs of its question item.
struct TDnDMultipleQuestion {
    std::string QuestionId;
    bool HasExclusiveList = false; // the question has a TmultipleExclusiveChoiceQuestionAttribute
    struct TAnswer {
        std::string AnswerId;
        bool Exclusive = false;
    };
    std::vector<TAnswer> Answers; // the answer children, in order
};

// "DropOn" + q + "(element, dropon)" of a multiple-choice question, followed, when the question
// has an exclusive list and not in print mode, by "UncheckExclusives" + q + "()" and
// "UncheckNonExclusives" + q + "()".
std::string BuildDnDMultipleDropOnScript(const TDnDMultipleQuestion& question, const std::string& refreshTag,
                                         bool printMode);
// "DropOn" + q + "Delete(element, dropon)" of a multiple-choice question.
std::string BuildDnDMultipleDropDeleteScript(const std::string& questionId, const std::string& refreshTag);

// What the rank tables need of a rank question item.
struct TDnDRankQuestion {
    std::string QuestionId;
    TStringList ItemQuestionIds; // the question's TQuestionIDListAttribute
    struct TDropArea {
        int32_t Rank = 0;      // the rank number of the TDnDRankAnswerIDListAttribute
        TStringList AnswerIds; // its answer ids, one per item question
    };
    std::vector<TDropArea> DropAreas; // the TDnDRankAnswerItem children, in order
};

// The rank tables "DnDRank" + q + "DropAreaRank", "RankAnswer" and, unless printMode,
// "DroppedItemID" and "DropAreaID".
std::string BuildDnDRankArraysScript(const TDnDRankQuestion& question, bool printMode);
// "DropOn" + q + "(element, dropon)" and "DropOn" + q + "Delete(element, dropon)" of a rank
// question; the refresh name is prefix + mark + the item question id + separator.
std::string BuildDnDRankDropOnScript(const std::string& questionId, const std::string& separator,
                                     const std::string& mark, const std::string& refreshPrefix,
                                     bool printMode);
std::string BuildDnDRankDropDeleteScript(const std::string& questionId, const std::string& separator,
                                         const std::string& mark, const std::string& refreshPrefix);

// ---- Date picker ----

// What the date picker needs of a date question item: its id (the calendar id), its calendar
// colours, and the multilingual text ids of its hidden texts.
struct TDatePickerQuestion {
    std::string CalendarId;
    const TCalendarAttribute* Calendar = nullptr; // nullptr: the attribute's defaults
    int32_t WeekdayTextIds[7] = {};               // Monday .. Sunday
    int32_t MonthTextIds[12] = {};                // January .. December
    int32_t TodayTextId = 0;
    int32_t CloseTextId = 0;
};

// A style element with the picker's rules, each suffixed with the calendar id.
std::string BuildCalendarStyle(const TDatePickerQuestion& question);
// A script element with the picker's functions and variables, each name ending with the
// calendar id; day, month and button labels are page tags of the question's texts.
std::string BuildDatePickerScript(const TDatePickerQuestion& question);

// ---- Layout growth ----

// A script element with manageOverlapsFor(pElem, pDepth) and manageOverlaps(); withMinWidth
// runs the adjustment only when the page's first element is at least minWidth wide.
std::string BuildManageOverlapsScript(bool withMinWidth, int32_t minWidth);

} // namespace oxbrow
