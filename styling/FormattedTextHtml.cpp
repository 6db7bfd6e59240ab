/*
 * Turns formatted text into HTML and style attributes into CSS declarations. The whole-text ToHtml
 * works on a copy that passes through a fixed chain: split into one paragraph per line, merge the
 * owner's defaults, flag list bounds, flag blank paragraphs, then write. The steps share state
 * only through that copy, above all through the Flags of its paragraphs. Writing goes from text to
 * paragraph to run, and paragraphs and runs get their style attributes from the two GetCss
 * functions. The item-level functions at the end reuse the same code for an item's text
 * attributes.
 */
#include "styling/FormattedTextHtml.h"

#include <algorithm>
#include <optional>

#include "Commun/CodePage.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "styling/AttributeList.h"
#include "styling/FormattedText.h"
#include "styling/HtmlFragments.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/WebFonts.h"

namespace oxbrow {

namespace {

// The line break sits inside an HTML comment, so the markup gets a new source line without
// whitespace between the elements, which a browser could show as a space.
constexpr std::string_view WhitespaceMarker = "<!-- @ws\r\n-->";
// ExpandMergeToken writes this same spelling into its span and the run's ToHtml replaces it with
// the style attribute, so the two must stay identical.
constexpr std::string_view StylePlaceholder = "#STYLE#";

// Field view types of the merge-field page tag.
constexpr int32_t fvtQuestion = 4;
constexpr int32_t fvtNumericValue = 9;
constexpr int32_t fvtDateValue = 12;
constexpr int32_t fvtPersonalData = 21;

bool HasStyleBit(uint8_t bits, TTextStyleBit bit) {
    return (bits & AttributeBit(bit)) != 0;
}

// The characters [start, start + length) of the text that exist.
std::u16string_view RunCharacters(std::u16string_view text, int64_t start, int64_t length) {
    // Works in 64 bits so that start + length cannot overflow for 32-bit positions, and clamps
    // both ends. Start 3 and length 10 over 5 characters give [3, 5); start -2 and length 5 give
    // [0, 3). A negative length gives an empty view, because the end is never put below from.
    const int64_t size = static_cast<int64_t>(text.size());
    const int64_t from = std::clamp<int64_t>(start, 0, size);
    const int64_t to = std::clamp<int64_t>(start + length, from, size);
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// size / 9 rounded to two decimals, in its shortest form with a decimal point ("1.11", "2", "1.5").
std::string RemText(int32_t size) {
    // Calculates in whole hundredths: size 10 gives 1000, then (2000 + 9) / 18 = 111, written as
    // 1.11.
    const int64_t scaled = static_cast<int64_t>(size) * 100;
    const int64_t magnitude = scaled < 0 ? -scaled : scaled;
    // An exact half cannot occur (9 never divides 2 * 100 * size + 9 evenly into a .5), so rounding
    // half up on the magnitude is rounding half to even.
    const int64_t hundredths = (magnitude * 2 + 9) / 18;
    std::string text = scaled < 0 && hundredths != 0 ? "-" : "";
    text += IntToStr(hundredths / 100);
    const int64_t fraction = hundredths % 100;
    if (fraction != 0) {
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) {
            text += static_cast<char>('0' + fraction % 10);
        }
    }
    return text;
}

std::string AlignmentName(uint8_t alignment) {
    switch (alignment) {
    case paLeft:
        return "left";
    case paRight:
        return "right";
    case paCenter:
        return "center";
    case paJustify:
        return "justify";
    default:
        return "";
    }
}

// The value of a line-height declaration; empty for single spacing and rules without a CSS value.
std::string LineHeightValue(const TRawParaAttributes& attributes) {
    // Exact spacing is a length in points, while the other values are factors without a unit,
    // which CSS multiplies by the font size. A LineSpacing of 14 gives 14pt under the exact rule
    // and 14 under the multiple rule.
    switch (attributes.LineSpacingRule) {
    case lsrOneAndHalf:
        return "1.5";
    case lsrDouble:
        return "2";
    case lsrExactly:
        return IntToStr(attributes.LineSpacing) + "pt";
    case lsrMultiple:
        return IntToStr(attributes.LineSpacing);
    default:
        return "";
    }
}

std::string ListCloseTag(uint8_t numbering) {
    return numbering == pnBullets ? "</ul>" : "</ol>";
}

std::string ListOpenTag(const TParagraph& paragraph) {
    const uint8_t numbering = GetNumbering(paragraph);
    if (numbering == pnBullets) {
        return "<ul>";
    }
    std::string tag = "<ol";
    switch (numbering) {
    case pnLowerLetters:
        tag += " class=\"la\"";
        break;
    case pnUpperLetters:
        tag += " class=\"ua\"";
        break;
    case pnLowerRoman:
        tag += " class=\"lr\"";
        break;
    case pnUpperRoman:
        tag += " class=\"ur\"";
        break;
    default:
        break;
    }
    const int32_t start = GetNumberingStart(paragraph);
    if (start != 1) {
        // The counter is reset to one less than the first number, so that counting up by one for
        // the first item reaches it: a start of 5 writes 4. The 64-bit subtraction also holds for
        // the lowest int32_t.
        tag += " style=\"counter-reset:item " + IntToStr(static_cast<int64_t>(start) - 1) + "\"";
    }
    return tag + ">";
}

std::string StyleAttribute(const std::string& css) {
    return css.empty() ? std::string() : " style=\"" + css + "\"";
}

} // namespace

// ---- Formatted text ----

std::string ToHtml(const TFormattedText& text, uint8_t options) {
    // The order matters. Splitting comes first because the later steps flag and fill the output
    // paragraphs, not the source ones. Defaults are merged before the list bounds, which are read
    // from the merged numbering. The caller's text is not changed.
    std::unique_ptr<TFormattedText> copy = SplitAtLineBreaks(text);
    ApplyDefaultAttributes(*copy);
    MarkListBounds(*copy);
    MarkEmptyParagraphs(*copy);
    return WriteHtml(*copy, options);
}

// Cuts every run at its line breaks into segments. Segments collect in one output paragraph until
// a break closes it, so a line with a bold word in its middle stays one paragraph of three runs.
// Each source paragraph starts a new output paragraph. Positions still refer to the full text,
// which is copied unchanged.
std::unique_ptr<TFormattedText> SplitAtLineBreaks(const TFormattedText& text) {
    auto split = std::make_unique<TFormattedText>(text.Language);
    split->Text = text.Text;
    split->DefaultParaAttributes = text.DefaultParaAttributes;
    split->DefaultTextAttributes = text.DefaultTextAttributes;
    const std::u16string& chars = text.Text;
    const int64_t size = static_cast<int64_t>(chars.size());

    for (int p = 0; p < text.ParagraphCount(); ++p) {
        const TParagraph& source = text.ParagraphAt(p);
        const TRawParaAttributes* paraAttrs = &source.Attributes();
        TParagraph* current = nullptr; // the open output paragraph
        // The output paragraph is made only when there is a segment to put in it, so a break at
        // the very end of the text leaves no paragraph without runs behind.
        const auto addSegment = [&](int64_t from, int64_t to, const TRawTextAttributes* attrs) {
            if (current == nullptr) {
                current = &split->AddParagraph(paraAttrs);
            }
            current->AddRun(static_cast<int32_t>(from), static_cast<int32_t>(to - from), attrs);
        };
        for (int r = 0; r < source.RunCount(); ++r) {
            const TTextRun& run = source.RunAt(r);
            const TRawTextAttributes* runAttrs = &run.Attributes();
            // The segments keep the stored range even where it lies outside the text;
            // RunCharacters cuts it when the characters are read.
            const int64_t runEnd = static_cast<int64_t>(run.Start) + run.Length;
            int64_t segmentStart = run.Start;
            // Characters outside the text are never line breaks, so only those inside are walked.
            int64_t i = std::max<int64_t>(run.Start, 0);
            const int64_t walkEnd = std::min(runEnd, size);
            while (i < walkEnd) {
                const char16_t next = i + 1 < walkEnd ? chars[static_cast<size_t>(i + 1)] : u'\0';
                const int breakLength = LineBreakLength(chars[static_cast<size_t>(i)], next);
                if (breakLength == 0) {
                    ++i;
                    continue;
                }
                // A break with characters before it ends the line. A break right at the segment's
                // start gives an empty line, whose run covers the break itself so that the line
                // keeps the run's attributes. One run over A, CR LF, CR LF, B gives A as (0, 1),
                // an empty paragraph with (3, 2), and B as (5, 1).
                if (i > segmentStart) {
                    addSegment(segmentStart, i, runAttrs);
                } else {
                    TParagraph& empty = split->AddParagraph(paraAttrs);
                    empty.Flags |= pfEmpty;
                    empty.AddRun(static_cast<int32_t>(i), breakLength, runAttrs);
                }
                current = nullptr;
                i += breakLength;
                segmentStart = i;
            }
            if (runEnd > segmentStart) {
                addSegment(segmentStart, runEnd, runAttrs);
            }
        }
    }

    // Walks back from the end over the empty lines that close the text; the first other paragraph
    // stops it, so empty lines in between are kept. Skipped paragraphs stay in the list and are
    // only passed over by WriteHtml.
    for (int p = split->ParagraphCount() - 1; p >= 0; --p) {
        TParagraph& paragraph = split->ParagraphAt(p);
        if ((paragraph.Flags & pfEmpty) == 0) {
            break;
        }
        paragraph.Flags |= pfSkip;
    }
    return split;
}

// Clones before narrowing the masks, because the defaults belong to the owner and are only
// referred to here. The masks can drop attributes but never add one. A default that is null stays
// null in the call to ApplyAttributes.
void ApplyDefaultAttributes(TFormattedText& text) {
    std::unique_ptr<TRawTextAttributes> characters;
    if (text.DefaultTextAttributes != nullptr) {
        characters = text.DefaultTextAttributes->Clone();
        characters->SetMask &= HtmlDefaultCharacterMask;
        characters->StyleMask &= HtmlDefaultStyleMask;
    }
    std::unique_ptr<TRawParaAttributes> paragraphs;
    if (text.DefaultParaAttributes != nullptr) {
        paragraphs = text.DefaultParaAttributes->Clone();
        paragraphs->SetMask &= HtmlDefaultParagraphMask;
    }
    text.ApplyAttributes(characters.get(), paragraphs.get(), false);
}

// Compares each paragraph with the one before it: a change of numbering ends the old list on the
// previous paragraph and starts a new one on this one. The sequence none, bullets, bullets, lower
// letters puts a start on the second, an end on the third, and both on the fourth, which is last.
// Skipped paragraphs take part too, so an end flag can land on one that is not written.
void MarkListBounds(TFormattedText& text) {
    const int count = text.ParagraphCount();
    for (int p = 0; p < count; ++p) {
        TParagraph& paragraph = text.ParagraphAt(p);
        const uint8_t numbering = GetNumbering(paragraph);
        if (p == 0) {
            if (numbering != 0) {
                paragraph.Flags |= pfListStart;
            }
        } else {
            TParagraph& previous = text.ParagraphAt(p - 1);
            const uint8_t previousNumbering = GetNumbering(previous);
            if (numbering != previousNumbering) {
                if (numbering != 0) {
                    paragraph.Flags |= pfListStart;
                }
                if (previousNumbering != 0) {
                    previous.Flags |= pfListEnd;
                }
            }
        }
        if (p == count - 1 && numbering != 0) {
            paragraph.Flags |= pfListEnd;
        }
    }
}

// A paragraph is blank when its runs cover nothing but space characters, or when it has no runs; a
// tab makes it non-blank. Empty lines from SplitAtLineBreaks fail this test, since their run holds
// the break, but they keep their flag because bits are only added.
void MarkEmptyParagraphs(TFormattedText& text) {
    const std::u16string& chars = text.Text;
    const int count = text.ParagraphCount();
    for (int p = 0; p < count; ++p) {
        TParagraph& paragraph = text.ParagraphAt(p);
        bool blank = true;
        for (int r = 0; r < paragraph.RunCount() && blank; ++r) {
            const TTextRun& run = paragraph.RunAt(r);
            const std::u16string_view covered = RunCharacters(chars, run.Start, run.Length);
            blank = std::all_of(covered.begin(), covered.end(), [](char16_t ch) { return ch == u' '; });
        }
        if (blank) {
            paragraph.Flags |= pfEmpty;
            if (p == count - 1) {
                // Only a blank paragraph in last place is dropped; a line of spaces further up is
                // written as an empty paragraph.
                paragraph.Flags |= pfSkip;
            }
        }
    }
}

std::string WriteHtml(const TFormattedText& text, uint8_t options) {
    // Text without paragraphs is written bare, with no enclosing element or style; the defaults
    // contribute just the link and the superscript or subscript tags. Escaping has to come before
    // these are added, or the tags themselves would be escaped.
    if (text.ParagraphCount() == 0) {
        std::string html = WideToUtf8(text.Text);
        if ((options & hoEscape) != 0) {
            html = EncodeHtmlEntities(html);
        }
        if (const TRawTextAttributes* defaults = text.DefaultTextAttributes) {
            html = OpenLinkTag(*defaults) + OpenVerticalTag(*defaults) + html + CloseVerticalTag(*defaults) +
                   CloseLinkTag(*defaults);
        }
        return html;
    }
    std::string html;
    uint8_t openList = 0; // the numbering of a list opened and not yet closed
    for (int p = 0; p < text.ParagraphCount(); ++p) {
        const TParagraph& paragraph = text.ParagraphAt(p);
        if ((paragraph.Flags & pfSkip) != 0) {
            continue;
        }
        html += ToHtml(paragraph, text.Text, options);
        // The start flag is handled before the end flag, so a list of one paragraph, which carries
        // both, leaves openList at 0.
        if ((paragraph.Flags & pfListStart) != 0) {
            openList = GetNumbering(paragraph);
        }
        if ((paragraph.Flags & pfListEnd) != 0) {
            openList = 0;
        }
    }
    // A list whose last paragraphs are trailing empty lines, which are not written, still closes.
    if (openList != 0) {
        html += ListCloseTag(openList);
    }
    return html;
}

// ---- Paragraphs and runs ----

uint8_t GetNumbering(const TParagraph& paragraph) {
    // The stored value counts only when its set bit is on; otherwise the paragraph is no list
    // item, whatever the field holds.
    const TRawParaAttributes& attributes = paragraph.Attributes();
    return attributes.IsSet(pabNumbering) ? attributes.Numbering : static_cast<uint8_t>(pnNone);
}

int32_t GetNumberingStart(const TParagraph& paragraph) {
    const TRawParaAttributes& attributes = paragraph.Attributes();
    return attributes.IsSet(pabNumberingStart) ? attributes.NumberingStart : 1;
}

// A numbered paragraph becomes a list item whatever the div option says. The list tags go around
// the finished element and its marker, so joining the paragraphs in order gives properly nested
// lists.
std::string ToHtml(const TParagraph& paragraph, std::u16string_view text, uint8_t options) {
    const uint8_t numbering = GetNumbering(paragraph);
    const std::string tag = numbering != 0 ? "li" : (options & hoDivParagraphs) != 0 ? "div" : "p";
    std::string content;
    if ((paragraph.Flags & pfEmpty) == 0 && paragraph.RunCount() > 0) {
        const TRawParaAttributes& paraAttrs = paragraph.Attributes();
        const bool justified = paraAttrs.IsSet(pabAlignment) && paraAttrs.Alignment == paJustify;
        // hoJustified carries the paragraph's alignment down to its runs, where it stops the line
        // break element for tsbLineBreakAfter from being written.
        const auto runOptions = static_cast<uint8_t>(options | (justified ? hoJustified : 0));
        bool linked = false;
        for (int r = 0; r < paragraph.RunCount(); ++r) {
            const TTextRun& run = paragraph.RunAt(r);
            const bool hasLink = HasLink(run.Attributes());
            // A link element can stay open across several runs. Both tag functions return nothing
            // for a run without a link, so the same two calls serve for entering a link and for
            // leaving it. Runs of length 0 write no text but still take part.
            if (hasLink != linked) {
                if (r > 0) {
                    content += CloseLinkTag(paragraph.RunAt(r - 1).Attributes());
                }
                content += OpenLinkTag(run.Attributes());
                linked = hasLink;
            }
            if (run.Length > 0) {
                content += ToHtml(run, text, runOptions);
            }
        }
        // The last run tells whether a link is still open here. The check on RunCount above keeps
        // the index in range.
        content += CloseLinkTag(paragraph.RunAt(paragraph.RunCount() - 1).Attributes());
    }
    if (content.empty()) {
        // An element without content would collapse to no height in the browser; the non-breaking
        // space gives it a line.
        content = "&nbsp;";
    }
    // hoDivParagraphs is passed whatever the caller chose, so the font size an empty paragraph
    // takes from its first run is written in points alone, without the rem declaration.
    std::string html =
        "<" + tag + GetStyleAttribute(paragraph, hoDivParagraphs) + ">" + content + "</" + tag + ">";
    if ((options & hoNoWhitespaceMarkers) == 0) {
        html += WhitespaceMarker;
    }
    if ((paragraph.Flags & pfListStart) != 0) {
        html = ListOpenTag(paragraph) + html;
    }
    if ((paragraph.Flags & pfListEnd) != 0) {
        html += ListCloseTag(numbering);
    }
    return html;
}

// An empty paragraph writes no spans to carry character styles, so the CSS of its first run goes
// on the paragraph element. The em of min-height then refers to that run's font size: at 10pt the
// line is at least 12pt high.
std::string GetStyleAttribute(const TParagraph& paragraph, uint8_t options) {
    std::string css = GetCss(paragraph.Attributes(), false, 0);
    if ((paragraph.Flags & pfEmpty) != 0) {
        css += " min-height: 1.2em;";
        if (paragraph.RunCount() > 0) {
            css += " " + GetCss(paragraph.RunAt(0).Attributes(), options, false, 0, 0);
        }
    }
    return StyleAttribute(css);
}

// Builds from the inside out: characters, escaping, superscript or subscript, styled span, then
// line break or merge field. Escaping comes first so that it touches only the text. A run with no
// characters in the text writes no span but can still write its line break.
std::string ToHtml(const TTextRun& run, std::u16string_view text, uint8_t options) {
    const TRawTextAttributes& attributes = run.Attributes();
    std::string html = WideToUtf8(RunCharacters(text, run.Start, run.Length));
    if ((options & hoEscape) != 0) {
        html = EncodeHtmlEntities(html);
    }
    if (!html.empty()) {
        html = OpenVerticalTag(attributes) + html + CloseVerticalTag(attributes);
    }
    const std::string style = GetStyleAttribute(run, options);
    if (!style.empty() && !html.empty()) {
        html = "<span" + style + ">" + html + "</span>";
        if ((options & hoNoWhitespaceMarkers) == 0) {
            html += WhitespaceMarker;
        }
    }
    if ((options & hoJustified) == 0 && attributes.IsSet(tabStyle) &&
        HasStyleBit(attributes.Style, tsbLineBreakAfter) &&
        HasStyleBit(attributes.StyleMask, tsbLineBreakAfter)) {
        html += "<br />";
    } else if (attributes.IsSet(tabMergeField)) {
        // The expansion takes the place of all the run has built, its styled span included, so the
        // style is inserted again through the placeholder. The comparison tells whether a token
        // was found; without one, text that happens to hold the placeholder's characters is left
        // as it is.
        std::string expanded = ExpandMergeToken(html, (options & hoMergePlaceholders) != 0, run.Start, true);
        if (expanded != html)
            html = StringReplaceAll(expanded, StylePlaceholder, style);
    }
    return html;
}

std::string GetStyleAttribute(const TTextRun& run, uint8_t options) {
    return StyleAttribute(GetCss(run.Attributes(), options, false, 0, 0));
}

// Looks at the first "(ID:" only and expects a number, one of four codes and ")#" after it.
// Without a valid token the input comes back unchanged; with one, the result stands for the whole
// input.
std::string ExpandMergeToken(std::string_view html, bool placeholder, int32_t position, bool withSpan) {
    const size_t token = html.find("(ID:");
    if (token == std::string_view::npos) {
        return std::string(html);
    }
    const size_t numberStart = token + 4;
    std::optional<std::string_view> number;
    std::string_view code;
    bool digits = false;
    size_t i = numberStart;
    // The condition keeps i + 2 within the length, which the later substr at i + 2 needs, since
    // string_view throws for a position past the end.
    while (i + 1 < html.size()) {
        const char ch = html[i];
        if (ch >= '0' && ch <= '9') {
            digits = true;
            ++i;
            continue;
        }
        if (!digits) {
            ++i;
            continue;
        }
        const std::string_view candidate = html.substr(i, 2);
        const bool knownCode =
            candidate == "-t" || candidate == "-n" || candidate == "-d" || candidate == "-s";
        // For (ID:15-t)# the number starts at index 4, the scan passes 1 and 5, finds -t at index
        // 6 and the closing pair at index 8, and takes 15 as the number.
        if (knownCode && html.substr(i + 2, 2) == ")#") {
            number = html.substr(numberStart, i - numberStart);
            code = candidate;
            break;
        }
        i += 3;
    }
    // Only a valid token is replaced: a text that merely holds "(ID:" keeps its words.
    int32_t value = 0;
    if (!number || !TryStrToInt(*number, value)) {
        return std::string(html);
    }
    // The codes -t, -n and -d put the number in QuestionId, -s puts it in FieldOrderIndex. Ids not
    // assigned keep their initial values and are still written. A token 15-n gives FieldViewType=9
    // and IDQuestionItem=15.
    TMergeFieldIds field;
    if (code == "-t") {
        field.FieldViewType = fvtQuestion;
        field.QuestionId = value;
    } else if (code == "-n") {
        field.FieldViewType = fvtNumericValue;
        field.QuestionId = value;
    } else if (code == "-d") {
        field.FieldViewType = fvtDateValue;
        field.QuestionId = value;
    } else {
        field.FieldViewType = fvtPersonalData;
        field.FieldOrderIndex = value;
    }
    std::string result = placeholder ? std::string("#")
                                     : "<#MergeField FieldViewType=" + IntToStr(field.FieldViewType) +
                                           " FieldOrderIndex=" + IntToStr(field.FieldOrderIndex) +
                                           " IDQuestionItem=" + IntToStr(field.QuestionId) +
                                           " IDAnswerItem=" + IntToStr(field.AnswerId) + ">";
    // With the span, the result still holds the style placeholder, which the caller has to
    // replace.
    if (withSpan) {
        result = "<span #STYLE#  ID=\"" + GetMergeFieldAttrElementID(position, "#TOPLEFT#", field) + "\">" +
                 result + "</span>";
    }
    return result;
}

// ---- Character attributes ----

std::string GetCss(const TRawTextAttributes& attributes, uint8_t options, bool indented, uint16_t attrExclude,
                   uint8_t styleExclude) {
    // Serves two layouts: indented puts each declaration on its own line, as in a style sheet, and
    // the other puts them in a row for a style attribute. An attribute is considered only when its
    // bit is in SetMask and not in attrExclude.
    const std::string_view lead = indented ? "  " : "";
    const std::string_view end = indented ? ";\r\n" : ";";
    const auto mask = static_cast<uint16_t>(attributes.SetMask & ~attrExclude);
    const auto styleMask = static_cast<uint8_t>(attributes.StyleMask & ~styleExclude);
    const auto considered = [mask](TTextAttributeBit bit) { return (mask & AttributeBit(bit)) != 0; };
    const uint8_t style = attributes.Style;
    std::string css;
    const auto declare = [&](std::string_view declaration) {
        css += lead;
        css += declaration;
        css += end;
    };

    if (considered(tabSize)) {
        // Points come first and rem second, because in CSS the later declaration wins where the
        // browser knows the unit. Size 12 writes 12.0pt and then 1.33rem. The closing semicolon is
        // added by declare.
        std::string size = "font-size: " + IntToStr(attributes.Size) + ".0pt;";
        if ((options & hoDivParagraphs) == 0) {
            size += " font-size: " + RemText(attributes.Size) + "rem";
        }
        declare(size);
    }
    // A negative index writes nothing even when the bit is set; the two colors below follow the
    // same rule.
    if (considered(tabFont) && attributes.FontIndex >= 0) {
        declare("font-family: " + GetWebFonts().GetFamily(attributes.FontIndex));
    }
    if (considered(tabColor) && attributes.Color >= 0) {
        declare("color: " + ColorToHtml(attributes.Color));
        if (HasStyleBit(style, tsbUnderline)) {
            declare("text-decoration: underline");
        }
    }
    if (considered(tabBackColor) && attributes.BackColor >= 0) {
        declare("background-color: " + ColorToHtml(attributes.BackColor));
    }
    if (considered(tabStyle)) {
        // StyleMask tells a style switched off from one left open. A bit in the mask but not in
        // Style writes normal, which undoes an inherited bold; a bit outside the mask writes
        // nothing and lets the outer value through.
        if (HasStyleBit(styleMask, tsbBold)) {
            declare(HasStyleBit(style, tsbBold) ? "font-weight: bold" : "font-weight: normal");
        }
        if (HasStyleBit(styleMask, tsbItalic)) {
            declare(HasStyleBit(style, tsbItalic) ? "font-style: italic" : "font-style: normal");
        }
        if (HasStyleBit(styleMask, tsbPreserveSpaces) && (options & hoNoWhitespaceMarkers) == 0) {
            declare(HasStyleBit(style, tsbPreserveSpaces) ? "white-space: pre" : "white-space: normal");
        }
        const bool lineThroughConsidered = HasStyleBit(styleMask, tsbLineThrough);
        const bool underlineConsidered = HasStyleBit(styleMask, tsbUnderline);
        // Both kinds of line share one CSS property, so they are gathered into a single value such
        // as "line-through underline"; of two separate declarations only the last would count. An
        // explicit none is written in the indented form only.
        std::string decoration;
        if (lineThroughConsidered && HasStyleBit(style, tsbLineThrough)) {
            decoration = "line-through";
        }
        if (underlineConsidered && HasStyleBit(style, tsbUnderline)) {
            decoration += decoration.empty() ? "underline" : " underline";
        }
        if (decoration.empty() && indented && (lineThroughConsidered || underlineConsidered)) {
            decoration = "none";
        }
        if (!decoration.empty()) {
            declare("text-decoration: " + decoration);
        }
    }
    if (!indented) {
        declare("line-height: inherit");
    }
    return css;
}

std::string OpenVerticalTag(const TRawTextAttributes& attributes) {
    if (!attributes.IsSet(tabStyle)) {
        return "";
    }
    // Superscript is tested first, so a run with both styles gets superscript alone.
    if (attributes.HasStyle(tsbSuperscript) && HasStyleBit(attributes.StyleMask, tsbSuperscript)) {
        return "<sup>";
    }
    if (attributes.HasStyle(tsbSubscript) && HasStyleBit(attributes.StyleMask, tsbSubscript)) {
        return "<sub>";
    }
    return "";
}

std::string CloseVerticalTag(const TRawTextAttributes& attributes) {
    // Derived from the opening tag, so the two cannot drift apart when a tag is added there.
    const std::string open = OpenVerticalTag(attributes);
    return open.empty() ? open : "</" + open.substr(1);
}

bool HasLink(const TRawTextAttributes& attributes) {
    // Opening and closing tags both depend on this test, which keeps them in pairs. A link set to
    // an empty address counts as no link.
    return attributes.IsSet(tabLinkUrl) && !attributes.LinkUrl.empty();
}

std::string OpenLinkTag(const TRawTextAttributes& attributes) {
    if (!HasLink(attributes)) {
        return "";
    }
    // The address and the script are stored texts: each goes into the UTF-8 page converted.
    std::string tag = "<a href=\"" + StringReplaceAll(LinkAddressHtml(attributes.LinkUrl), "\"", "&quot;") + "\"";
    if (attributes.LinkTarget == LinkTargetBlank) {
        tag += " target=\"_blank\"";
    } else if (attributes.LinkTarget == LinkTargetTop) {
        tag += " target=\"_top\"";
    }
    // Inheriting these properties keeps the browser's own link look from replacing the style of
    // the text around it.
    tag += " style=\"color:inherit; text-decoration:inherit; cursor:inherit;\"";
    if (!attributes.LinkOnClick.empty()) {
        // Quotes become entities because a bare one would end the attribute value early.
        tag += " onClick=\"" + StringReplaceAll(MarkedToUTF8(attributes.LinkOnClick), "\"", "&quot;") + "\"";
    }
    return tag + ">";
}

std::string CloseLinkTag(const TRawTextAttributes& attributes) {
    return HasLink(attributes) ? "</a>" : "";
}

// ---- Paragraph attributes ----

std::string GetCss(const TRawParaAttributes& attributes, bool indented, uint16_t exclude) {
    const std::string_view lead = indented ? "  " : "";
    const std::string_view end = indented ? ";\r\n" : ";";
    const auto mask = static_cast<uint16_t>(attributes.SetMask & ~exclude);
    const auto considered = [mask](TParaAttributeBit bit) { return (mask & AttributeBit(bit)) != 0; };
    std::string css;
    const auto declare = [&](std::string_view declaration) {
        css += lead;
        css += declaration;
        css += end;
    };
    // The bit is checked in here, so the calls below need no conditions. A value of 0 that is set
    // is written too, and can thus replace a distance from a style sheet.
    const auto pixels = [&](TParaAttributeBit bit, std::string_view property, int32_t value) {
        if (considered(bit)) {
            declare(std::string(property) + IntToStr(value) + "px");
        }
    };
    pixels(pabSpaceBefore, "margin-top: ", attributes.SpaceBefore);
    pixels(pabSpaceAfter, "margin-bottom: ", attributes.SpaceAfter);
    pixels(pabRightIndent, "padding-right: ", attributes.RightIndent);
    pixels(pabLeftIndent, "padding-left: ", attributes.LeftIndent);
    pixels(pabFirstIndent, "text-indent: ", attributes.FirstIndent);
    if (considered(pabAlignment)) {
        declare("text-align: " + AlignmentName(attributes.Alignment));
    }
    if (considered(pabLineSpacingRule)) {
        // Single spacing writes nothing; "at least" has no CSS value and is left out as well.
        const std::string value = LineHeightValue(attributes);
        // A multiple of 0 comes back as "0" and is left out, since a line height of 0 would lay
        // the lines over one another.
        if (!value.empty() && value != "0") {
            declare("line-height: " + value);
        }
    } else if (attributes.LineSpacingRule != lsrSingle && !indented) {
        // Reached when the rule is unset or excluded while its field holds something other than
        // single spacing.
        declare("line-height: inherit");
    }
    return css;
}

// ---- Item level ----

std::string GetTextAttributesCss(const TRawTextAttributes* attributes, bool noRem, bool mergeField,
                                 bool indented) {
    if (attributes == nullptr) {
        return "";
    }
    // GetCss leaves out rem when hoDivParagraphs is set, so that option serves here as the switch
    // for it; no paragraph is written.
    const uint8_t options = noRem ? hoDivParagraphs : 0;
    if (mergeField) {
        return GetCss(*attributes, options, indented, 0, 0);
    }
    // For text that is not a merge field, the background color and the line-through and underline
    // bits are masked out.
    return GetCss(*attributes, options, indented, AttributeBit(tabBackColor),
                  static_cast<uint8_t>(AttributeBit(tsbLineThrough) | AttributeBit(tsbUnderline)));
}

std::string GetTextCss(const TAttributeList& attrList, bool withCharacters) {
    // dynamic_cast passes a null pointer through, so a missing attribute and one of another type
    // both give an empty result.
    const auto* text = dynamic_cast<const TTextAttributeBase*>(attrList.FindAttribute("TTextAttribute"));
    if (text == nullptr) {
        return "";
    }
    std::string css;
    if (withCharacters) {
        const auto* mergeField =
            dynamic_cast<const IMergeFieldView*>(attrList.FindAttribute("TMergeFieldAttribute"));
        const bool isMergeField = mergeField != nullptr && mergeField->IsMergeFieldActive();
        css += GetTextAttributesCss(&text->CharacterDefaults(), true, isMergeField, false);
    }
    // Paragraph declarations must follow the character ones, which end with an inherited line
    // height. A line height from the paragraph is then the later declaration and wins; in the
    // other order it would be lost.
    css += GetCss(text->ParagraphDefaults(), false, 0);
    return css;
}

// Goes through a temporary formatted text, so each line becomes a paragraph as in stored texts.
// The attributes are placed on the paragraph and its run directly, so the default links stay null
// and ApplyDefaultAttributes adds nothing. Without textAttr the text comes back as given and the
// three switches have no effect.
std::string Utf8TextToHtml(std::string_view utf8Text, const TTextAttributeBase* textAttr, bool escape,
                           bool mergePlaceholders, bool divParagraphs) {
    if (textAttr == nullptr) {
        return std::string(utf8Text);
    }
    TFormattedText text("xx");
    text.SetPlainText(Utf8ToWide(utf8Text), nullptr, &textAttr->ParagraphDefaults(),
                      &textAttr->CharacterDefaults());
    uint8_t options = 0;
    if (escape) {
        options |= hoEscape;
    }
    if (mergePlaceholders) {
        options |= hoMergePlaceholders;
    }
    if (divParagraphs) {
        options |= hoDivParagraphs;
    }
    return ToHtml(text, options);
}

} // namespace oxbrow
