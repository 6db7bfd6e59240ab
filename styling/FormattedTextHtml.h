#pragma once
// Formatted text as HTML, and the CSS declarations of character and paragraph attributes.
//
// The HTML is UTF-8: paragraphs become p, div or li elements, runs spans with inline styles, lists
// ol or ul elements (numbered by the page's counter rules), links a elements, and merge-field
// tokens of the text "<#MergeField ...>" page tags that the local survey server fills in. Colours
// are written by ColorToHtml, font families from the program's web fonts. CR LF is the pair 13 10.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace oxbrow {

class TAttributeList;
class TFormattedText;
class TParagraph;
class TRawParaAttributes;
class TRawTextAttributes;
class TTextAttributeBase;
class TTextRun;

// Option bits passed down the HTML writers.
enum THtmlOption : uint8_t {
    hoJustified = 2,            // set by the paragraph writer for the runs of a justified paragraph
    hoEscape = 4,               // the text is HTML-escaped (EncodeHtmlEntities)
    hoMergePlaceholders = 8,    // merge fields are written as "#" instead of a page tag
    hoDivParagraphs = 16,       // div paragraphs instead of p; in character CSS, no rem size
    hoNoWhitespaceMarkers = 32, // no "<!-- @ws" markers; in character CSS, no white-space
};

// What of the owner's defaults the HTML of a formatted text takes into paragraphs and runs that do
// not set it: of the characters, style, background and the three link fields, and of the style
// bits line-through, underline, subscript and superscript; of the paragraphs, left indent, line
// spacing and its rule, numbering and its start, and alignment.
inline constexpr uint16_t HtmlDefaultCharacterMask = 466;
inline constexpr uint8_t HtmlDefaultStyleMask = 60;
inline constexpr uint16_t HtmlDefaultParagraphMask = 633;

// What GetTextCss reads of a TMergeFieldAttribute: whether the item's text is a merge field.
class IMergeFieldView {
public:
    virtual bool IsMergeFieldActive() const = 0;

protected:
    ~IMergeFieldView() = default;
};

// ---- Formatted text ----

// The HTML of the whole text, written from a copy: the text is split at its line breaks, the
// owner's defaults are taken in, list bounds and empty paragraphs are marked, and the paragraphs
// not skipped are written in order. The text itself is left unchanged.
std::string ToHtml(const TFormattedText& text, uint8_t options);

// The steps of ToHtml, each on the copy.
// A copy (same language, text and default links) with one paragraph per line: a line break (CR LF
// inside one run, CR or LF) ends a paragraph; a break right after a break or at a run's start
// gives a paragraph of its own, flagged empty, whose run covers the break. Trailing empty
// paragraphs are flagged skip.
std::unique_ptr<TFormattedText> SplitAtLineBreaks(const TFormattedText& text);
// Merges, without overriding, the owner's defaults reduced to the Html*Mask bits.
void ApplyDefaultAttributes(TFormattedText& text);
// Flags where lists of equal numbering start and end.
void MarkListBounds(TFormattedText& text);
// Flags paragraphs whose runs cover only blanks (or nothing) as empty; the last such one also skip.
void MarkEmptyParagraphs(TFormattedText& text);
// The paragraphs not flagged skip, in order; without paragraphs, the whole text (escaped under
// hoEscape) inside the link and vertical tags of the default character attributes.
std::string WriteHtml(const TFormattedText& text, uint8_t options);

// ---- Paragraphs and runs ----

// The paragraph's numbering when it is set, else 0; its numbering start when set, else 1.
uint8_t GetNumbering(const TParagraph& paragraph);
int32_t GetNumberingStart(const TParagraph& paragraph);

// The li (numbered), div (hoDivParagraphs) or p element of the paragraph with its runs, "&nbsp;"
// for no content, the whitespace marker unless hoNoWhitespaceMarkers, and the list tags its flags
// ask for. `text` is the formatted text's Text.
std::string ToHtml(const TParagraph& paragraph, std::u16string_view text, uint8_t options);
// " style=" DQ css DQ with the paragraph's inline CSS (for an empty paragraph, a minimum height and
// its first run's character CSS), or empty.
std::string GetStyleAttribute(const TParagraph& paragraph, uint8_t options);

// The run's characters as UTF-8 in its vertical tags and a styled span, then a line break or, for
// a merge field, the expanded token.
std::string ToHtml(const TTextRun& run, std::u16string_view text, uint8_t options);
// " style=" DQ css DQ with the run's inline character CSS, or empty.
std::string GetStyleAttribute(const TTextRun& run, uint8_t options);

// Replaces the whole html by the merge field of the first token "(ID:" number code ")#" in it
// (codes "-t" question, "-n" numeric value, "-d" date value, "-s" personal data): "#" when
// `placeholder`, else the "<#MergeField ...>" page tag; `withSpan` wraps it in a span with a
// "#STYLE#" placeholder and the merge-field element id of `position`. A text without "(ID:" is
// given back unchanged; a token whose number is not an integer (or no valid token) gives the empty
// text.
std::string ExpandMergeToken(std::string_view html, bool placeholder, int32_t position, bool withSpan);

// ---- Character attributes ----

// The CSS declarations of the attributes set (less attrExclude, a set-mask) and the style bits set
// (less styleExclude). Indented: each declaration on its own line after two blanks; inline: one
// after the other, ending with "line-height: inherit;". Options: hoDivParagraphs drops the rem
// size, hoNoWhitespaceMarkers the white-space declaration.
std::string GetCss(const TRawTextAttributes& attributes, uint8_t options, bool indented, uint16_t attrExclude,
                   uint8_t styleExclude);
// "<sup>" / "<sub>" when the style is set and says so (and the closing tags), else empty.
std::string OpenVerticalTag(const TRawTextAttributes& attributes);
std::string CloseVerticalTag(const TRawTextAttributes& attributes);
// A link address is set and not empty.
bool HasLink(const TRawTextAttributes& attributes);
// The a element's start tag of the link (address, target, inherited look, onClick), or empty;
// a double quote in the address or the script is written "&quot;" so that it stays inside its
// attribute.
std::string OpenLinkTag(const TRawTextAttributes& attributes);
std::string CloseLinkTag(const TRawTextAttributes& attributes);

// ---- Paragraph attributes ----

// The CSS declarations of the attributes set, less exclude (a set-mask), in the order margins,
// paddings, text indent, alignment, line height.
std::string GetCss(const TRawParaAttributes& attributes, bool indented, uint16_t exclude);

// ---- Item level ----

// Character CSS of an item: empty without attributes; rem sizes unless noRem; unless the item is a
// merge field, background, line-through and underline are left to the runs.
std::string GetTextAttributesCss(const TRawTextAttributes* attributes, bool noRem, bool mergeField,
                                 bool indented);
// The inline CSS of the list's TTextAttribute: its character defaults when withCharacters (no rem,
// merge field when the list's TMergeFieldAttribute is active), then its paragraph defaults. Empty
// without a text attribute.
std::string GetTextCss(const TAttributeList& attrList, bool withCharacters);
// The UTF-8 text as HTML in one run carrying the text attribute's character defaults, in
// paragraphs with its paragraph defaults; the text unchanged without a text attribute.
std::string Utf8TextToHtml(std::string_view utf8Text, const TTextAttributeBase* textAttr, bool escape,
                           bool mergePlaceholders, bool divParagraphs);

} // namespace oxbrow
