#pragma once
// The small HTML writers the page items and the reports build their markup from: colour and
// alignment values, the row, table, div, cell and link elements, the element ids of page
// controls and the page tags that the local survey server fills in when it serves a page
// ("<#" + name + parameters + ">"). All of them are stateless.
//
// Literal texts are written byte for byte as the served pages and their scripts expect them;
// CR LF is the pair 13 10.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "styling/Canvas.h"

namespace oxbrow {

class TAlignmentAttribute;
class TAttributeList;

// ---- Colour and alignment values ----

// "#" and two upper-case hexadecimal digits each of red, green and blue (the colour is
// $00BBGGRR; its high byte is ignored). A negative value (a system colour) gives "#FFFFFF".
std::string ColorToHtml(TColor color);

// bgcolor="#RRGGBB", or empty when transparent.
std::string HtmlBgColorAttr(TColor color, bool transparent);

// Without an alignment: empty. With one: " align=" DQ and, for each horizontal switch that is on
// (left, centre, right, justify), "left" DQ / "center" DQ / "right" DQ /
// "justify" DQ " style=" DQ "text-align:justify;" DQ " ". An alignment with none of the four on
// gives an empty text (never an unclosed quote).
std::string HtmlAlignAttr(const TAlignmentAttribute* alignment);

// Without an alignment: valign="top" (no leading blank). With one: " valign=" DQ and, for each of
// top, middle, bottom that is on, "top" DQ / "middle" DQ / "bottom" DQ. An alignment with none of
// the three on gives an empty text.
std::string HtmlVAlignAttr(const TAlignmentAttribute* alignment);

// Without an alignment " text-align:left;"; with one " text-align:" and, for each horizontal
// switch that is on, "left;" / "center;" / "right;" / "justify;".
std::string CssTextAlign(const TAlignmentAttribute* alignment);

// Without an alignment: empty; with one "display:table-cell; vertical-align:" and "top;" (top),
// else "middle;" (middle), else "bottom;".
std::string CssVerticalAlign(const TAlignmentAttribute* alignment);

int32_t MinInt(int32_t a, int32_t b);

// ---- Elements ----

// "<tr>" CR LF cells CR LF "</tr>" CR LF.
std::string BuildHtmlRow(std::string_view cells);

// The table of a whole survey page (id "surveyPage", no border, spacing and padding 0) around the
// rows; a maxWidth other than -1 adds "width:100%; max-width:<maxWidth>px".
std::string BuildSurveyPageTable(std::string_view rows, int32_t maxWidth);

// CR LF "<div" [id="ML_<textId>" when textId is not 0] style=" <css>">" CR LF content CR LF
// "</div>".
std::string BuildHtmlDiv(std::string_view content, std::string_view css, int32_t textId);

// A table cell around the content: column and row spans above 1, the height (not the width) when
// either size is not -1, the alignment of the list's TAlignmentAttribute (left and top without
// one), the background colour, and, when bordersOn and not noBorder, the sides of the list's
// TBorderAttribute as inline CSS.
std::string BuildHtmlCell(std::string_view content, int32_t colSpan, int32_t rowSpan,
                          const TAttributeList& attrList, TColor bgColor, bool bordersOn, int32_t width,
                          int32_t height, bool noBorder);

// "<a id=" DQ "ML_<textId>" DQ + extra + " href=" DQ + url + DQ, then target "_blank" for
// target 0 or "_top" for target 1 (none for another value), then ">" content "</a>". The url is
// a TLinkAttribute's address (U) and target its T; a double quote in the url is written
// "&quot;" so that the address stays inside its attribute. `extra` is markup the caller built.
std::string BuildHtmlLink(std::string_view content, std::string_view extra, std::string_view url,
                          int32_t target, int32_t textId);
// A stored link address (a TLinkAttribute's U, a movie's UL: code page, or UTF-8 behind the
// marker) as it is written into the UTF-8 page: converted, then every "&" written "&amp;"; page
// tags in it stay. The only way a stored address goes into a page.
std::string LinkAddressHtml(std::string_view stored);

// ---- Element ids ----

// "ML_" + n: the element of a multilingual text.
std::string GetMLElementID(int32_t n);
// "Id_" + a + "_" + b: the input of answer b of question a.
std::string GetItemElementID(int32_t a, int32_t b);
// Reads the two numbers of an element id: the first three characters are dropped, the rest is
// split at "_" and its first two pieces are read as integers ("Id_12_34__draggable" gives 12 and
// 34). A piece that is missing or not an integer raises EConvertError.
void ParseElementIDs(std::string_view id, int32_t& a, int32_t& b);

// The four numbers of a merge field's field view (TFieldView: type, field order index, question
// id, answer id).
struct TMergeFieldIds {
    int32_t FieldViewType = 0;
    int32_t FieldOrderIndex = 0;
    int32_t QuestionId = 0;
    int32_t AnswerId = 0;
};

// Empty without a merge field; else "MF_" + type + "_" + order index + "_" + question id + "_" +
// answer id + "_" + n1 + "_" + n2.
std::string GetMergeFieldElementID(int32_t n1, int32_t n2, const std::optional<TMergeFieldIds>& mergeField);
// The same with n and the text as the last two parts.
std::string GetMergeFieldAttrElementID(int32_t n, std::string_view text,
                                       const std::optional<TMergeFieldIds>& mergeField);

// ---- Page tags ----

// Option bits of BuildMLTextTag.
enum TMLTextTagFlag : uint8_t {
    mltForJSON = 1,
    mltForJS = 2,
    mltReplaceSpaceChar = 4,
    mltStripHTMLTags = 8,
};

// "<#MLText IDML=" + id, then " ForJSON=Yes", " ForJS=Yes", " ReplaceSpaceChar=Yes",
// " StripHTMLTags=Yes" for the bits 1, 2, 4, 8, then " >".
std::string BuildMLTextTag(int32_t textId, uint8_t flags = 0);
// "<#CalendarMLText IDML=" + id + ">".
std::string BuildCalendarMLTextTag(int32_t textId);

} // namespace oxbrow
