#pragma once
// String functions shared by the page, report and chart code: cutting and wrapping to a pixel
// width or a character count, line breaks, HTML, JavaScript and XML escaping, tag stripping and
// small tests. Texts are 8-bit code-page strings unless the function works on wide (UTF-16) text.
#include <string>
#include <string_view>

#include "Commun/StringList.h"

namespace oxbrow {

class TTextMetrics;

// Appended to the last piece of every line that WrapWideLinesToWidth wraps.
inline constexpr std::u16string_view WrappedLineEndMarker = u"#E0l_l0E#";

// ---- Cutting and wrapping -------------------------------------------------------------------
// Each cutting function returns the head it cuts off `text` and leaves the rest in `text`.

// Head that fits `width` pixels on the canvas (set to 96 pixels per inch), cut after a blank or
// one of ! " ' , . : ; where possible.
std::string CutTextToWidth(std::string& text, int width, TTextMetrics& canvas);
std::u16string CutWideTextToWidth(std::u16string& text, int width, TTextMetrics& canvas);
// Every line cut to `width` pixels; the last piece of each line ends with WrappedLineEndMarker.
TWideStringList WrapWideLinesToWidth(const TWideStringList& lines, int width, TTextMetrics& canvas);

// Head of about `length` characters, cut at a blank, after ">" or before "&nbsp;".
std::string CutHtmlTextToLength(std::string& text, int length);
// Every line cut into pieces by CutHtmlTextToLength.
TStringList WrapLinesToLength(const TStringList& lines, int length);
// The same for UTF-8 lines: the length counts characters, and no cut falls inside one.
TStringList WrapUtf8LinesToLength(const TStringList& lines, int length);
// Head of about `length` characters, cut at a blank or after one of ! ' , ;
std::string CutTextToLength(std::string& text, int length);
// Head of about `length` characters, cut after "," or ";".
std::string CutListTextToLength(std::string& text, int length);

// ---- Line breaks ----------------------------------------------------------------------------

// Each line break (CR, LF, or two of them side by side) replaced by `replacement`.
std::string ReplaceLineBreaks(std::string_view text, std::string_view replacement);
std::u16string ReplaceLineBreaksW(std::u16string_view text, std::u16string_view replacement);
// Pieces of `length` characters joined by CR LF.
std::string InsertLineBreaks(std::string_view text, int length);
// Lines of at least `length` characters cut by InsertLineBreaks; every line followed by CR LF.
std::string BreakLongLines(std::string_view text, int length);
// first, LF, second; the second alone when the first is empty.
std::u16string JoinWithLineFeed(std::u16string_view first, std::u16string_view second);
// Every line followed by CR LF.
std::string ListText(const TStringList& list);
// The lines joined with the separator; empty for a missing (null) or empty list.
std::string JoinList(const TStringList* list, std::string_view separator);
std::string JoinList(const TStringList& list, std::string_view separator);

// ---- HTML, JavaScript and XML ---------------------------------------------------------------

// Double quote, "<" and ">" as "&quot;", "&lt;", "&gt;"; "&" stays as it is.
std::string EncodeHtmlEntities(std::string_view text);
std::string TextToHtmlEntities(std::string_view text);
// "&quot;", "&lt;" and "&gt;" back to their characters.
std::string DecodeHtmlEntities(std::string_view text);
std::string HtmlEntitiesToText(std::string_view text);
// The value a browser posts for an option element without a value attribute: its text with the
// blanks at its ends dropped and each run of blanks inside made one space (tab, line feed, form
// feed, carriage return and space; a no-break space is no blank here).
std::string PostedOptionValue(std::string_view text);
// "&nbsp;", then "&#160;", replaced by `replacement`.
std::string ReplaceNbsp(std::string_view text, std::string_view replacement);
// "&nbsp;&nbsp;" becomes " &nbsp;", a lone "&nbsp;" a blank.
std::string NormalizeNbsp(std::string_view text);
// Safe inside a single- or double-quoted script string: a backslash before ' " / and \, CR and
// LF as \r and \n.
std::string EscapeJavaScript(std::string_view text);
// "<", ">" and double quote as "&#x3C;", "&#x3E;", "&#x22;"; "&" stays as it is.
std::string EscapeXml(std::string_view text);
// ' and double quote as \x27 and \x22.
std::string HexEscapeQuotes(std::string_view text);
// "<" and ">" as \x3C and \x3E.
std::string HexEscapeAngles(std::string_view text);
// Tags removed except <sup>, </sup>, <sub>, </sub>; every "</p>" but the last becomes "<br />".
std::string StripHtmlTags(std::string_view text);
// Typographic right quote, ellipsis, en and em dash folded to ' ... - -, in UTF-8 text.
std::string FoldTypographyUTF8(std::string_view utf8);
// The same on a code-page text.
std::string FoldTypography(std::string_view text);

// ---- Small functions ------------------------------------------------------------------------

// Every occurrence of `from` replaced by `to`, left to right; the inserted text is not searched
// again. An empty `from` leaves the text as it is.
std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to);

std::string IfThenText(bool flag, std::string_view a, std::string_view b);
std::string LeftText(std::string_view text, int n);
std::string RightText(std::string_view text, int n);
std::string TruncateTo255(std::string_view text);
std::string DropFirstChar(std::string_view text);
std::string DropLastChar(std::string_view text);
// The text before / after the first occurrence of `part`; empty when it does not occur.
std::string TextBefore(std::string_view text, std::string_view part);
std::string TextAfter(std::string_view text, std::string_view part);
// Without trailing blanks and control characters.
std::string TrimRightText(std::string_view text);
std::string DefaultIfEmpty(std::string_view text, std::string_view fallback);
// Whether the text, trimmed of blanks and control characters, is empty.
bool IsBlank(std::string_view text);
bool IsBlankText(std::string_view text);
bool IsNotBlank(std::string_view text);
// Not blank, and every character a digit 0 to 9.
bool IsDigitsOnly(std::string_view text);
// Hexadecimal digits to the decimal text of their 32-bit (wrapping, signed) value; lower-case
// digits are read too, any other character is a conversion error.
std::string HexToDecimalText(std::string_view hex);
// The value 0 to 15 of one hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);

} // namespace oxbrow
