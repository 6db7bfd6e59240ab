/*
 * Builds HTML text by appending to strings, from single attribute values up to whole cells, links
 * and page tags. The value writers return pieces that already carry their own quotes and blanks,
 * and BuildHtmlCell joins them with the alignment and border it looks up in the attribute list.
 * Element ids come from one place, so the div and link writers name a text in the same way. No
 * state is kept between calls; the result depends on the arguments alone.
 */
#include "styling/HtmlFragments.h"

#include <vector>

#include "Commun/CodePage.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "styling/AttributeList.h"
#include "styling/LayoutAttributes.h"

namespace oxbrow {

namespace {

constexpr std::string_view CRLF = "\r\n";

std::string Str(int64_t value) {
    return IntToStr(value);
}

// Writes the low byte of value as two digits. Higher bits are masked off, so a caller can pass a
// shifted colour without trimming it first.
void AppendHexByte(std::string& out, uint32_t value) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    out += Digits[(value >> 4) & 0xF];
    out += Digits[value & 0xF];
}

// The list is searched by class name and the result cast to the type. The cast gives null for a
// null result or an object of another type, so callers must test the pointer.
const TAlignmentAttribute* FindAlignment(const TAttributeList& list) {
    return dynamic_cast<const TAlignmentAttribute*>(list.FindAttribute("TAlignmentAttribute"));
}

// The name searched for is TBorderAttribute, but the cast goes to the base type, which has the
// width, colour and side switches BorderCss needs.
const TBorderAttributeBase* FindBorder(const TAttributeList& list) {
    return dynamic_cast<const TBorderAttributeBase*>(list.FindAttribute("TBorderAttribute"));
}

// The inline CSS of the border's sides: one "border:" when all four are on, else one declaration
// per side that is on, in the order top, left, bottom, right.
std::string BorderCss(const TBorderAttributeBase& border) {
    // Shared by the sides: width 2 and colour 0x00FF0000 give "2px solid #0000FF;". The closing
    // semicolon lets the declarations be joined directly.
    const std::string value = Str(border.Width) + "px solid " + ColorToHtml(border.Color) + ";";
    if (border.Top && border.Left && border.Bottom && border.Right) {
        return "border: " + value;
    }
    std::string css;
    if (border.Top) {
        css += "border-top: " + value;
    }
    if (border.Left) {
        css += "border-left: " + value;
    }
    if (border.Bottom) {
        css += "border-bottom: " + value;
    }
    if (border.Right) {
        css += "border-right: " + value;
    }
    return css;
}

} // namespace

// ---- Colour and alignment values ----

std::string ColorToHtml(TColor color) {
    // Tested before the cast to unsigned, after which a negative colour could no longer be told
    // apart.
    if (color < 0) {
        return "#FFFFFF";
    }
    // Red is in the low byte, so the bytes are written from the low end up: 0x00123456 gives 56,
    // 34, 12.
    const auto value = static_cast<uint32_t>(color);
    std::string html = "#";
    AppendHexByte(html, value);       // red
    AppendHexByte(html, value >> 8);  // green
    AppendHexByte(html, value >> 16); // blue
    return html;
}

std::string HtmlBgColorAttr(TColor color, bool transparent) {
    if (transparent) {
        return {};
    }
    return "bgcolor=\"" + ColorToHtml(color) + "\"";
}

std::string HtmlAlignAttr(const TAlignmentAttribute* alignment) {
    if (alignment == nullptr) {
        return {};
    }
    // Each value brings its own closing quote, and the opening one is added only at the return.
    // That is why an empty result has to be caught before it.
    std::string values;
    if (alignment->Left) {
        values += "left\"";
    }
    if (alignment->Center) {
        values += "center\"";
    }
    if (alignment->Right) {
        values += "right\"";
    }
    if (alignment->Justify) {
        values += "justify\" style=\"text-align:justify;\" ";
    }
    if (values.empty()) {
        return {}; // an attribute without a value would leave its quote open
    }
    return " align=\"" + values;
}

std::string HtmlVAlignAttr(const TAlignmentAttribute* alignment) {
    if (alignment == nullptr) {
        return "valign=\"top\"";
    }
    std::string values;
    if (alignment->Top) {
        values += "top\"";
    }
    if (alignment->Middle) {
        values += "middle\"";
    }
    if (alignment->Bottom) {
        values += "bottom\"";
    }
    if (values.empty()) {
        return {};
    }
    return " valign=\"" + values;
}

std::string CssTextAlign(const TAlignmentAttribute* alignment) {
    if (alignment == nullptr) {
        return " text-align:left;";
    }
    std::string css = " text-align:";
    if (alignment->Left) {
        css += "left;";
    }
    if (alignment->Center) {
        css += "center;";
    }
    if (alignment->Right) {
        css += "right;";
    }
    if (alignment->Justify) {
        css += "justify;";
    }
    return css;
}

std::string CssVerticalAlign(const TAlignmentAttribute* alignment) {
    if (alignment == nullptr) {
        return {};
    }
    std::string css = "display:table-cell; vertical-align:";
    // An else chain, so one value is written even when several switches are on; top comes before
    // middle.
    if (alignment->Top) {
        css += "top;";
    } else if (alignment->Middle) {
        css += "middle;";
    } else {
        css += "bottom;";
    }
    return css;
}

int32_t MinInt(int32_t a, int32_t b) {
    return a < b ? a : b;
}

// ---- Elements ----

std::string BuildHtmlRow(std::string_view cells) {
    std::string html = "<tr>\r\n";
    html += cells;
    html += CRLF;
    html += "</tr>\r\n";
    return html;
}

std::string BuildSurveyPageTable(std::string_view rows, int32_t maxWidth) {
    std::string html = "<table id=\"surveyPage\" border=\"0\" ";
    // Only -1 means no limit; a maxWidth of 0 would still be written as max-width:0px.
    if (maxWidth != -1) {
        html += "style=\"width:100%; max-width:" + Str(maxWidth) + "px\" ";
    }
    html += "cellspacing=\"0\" cellpadding=\"0\">\r\n";
    html += rows;
    html += "\r\n</table>";
    return html;
}

std::string BuildHtmlDiv(std::string_view content, std::string_view css, int32_t textId) {
    std::string html = "\r\n<div";
    // Text 0 gets no id here, whereas BuildHtmlLink writes its id in every case, "ML_0" included.
    if (textId != 0) {
        html += " id=\"" + GetMLElementID(textId) + "\"";
    }
    html += " style=\" ";
    html += css;
    html += "\">\r\n";
    html += content;
    html += "\r\n</div>";
    return html;
}

std::string BuildHtmlCell(std::string_view content, int32_t colSpan, int32_t rowSpan,
                          const TAttributeList& attrList, TColor bgColor, bool bordersOn, int32_t width,
                          int32_t height, bool noBorder) {
    std::string cell = "<td ";
    if (colSpan > 1) {
        cell += "colspan=\"" + Str(colSpan) + "\" ";
    }
    if (rowSpan > 1) {
        cell += "rowspan=\"" + Str(rowSpan) + "\" ";
    }
    if (width != -1 || height != -1) {
        cell += " style=\"";
        if (height != -1) {
            cell += "height:" + Str(height) + "px;";
        }
        cell += "\" "; // the width itself is not written
    }
    if (const TAlignmentAttribute* alignment = FindAlignment(attrList)) {
        cell += HtmlAlignAttr(alignment) + HtmlVAlignAttr(alignment);
    } else {
        cell += "align=\"left\" valign=\"top\"";
    }
    cell += " " + HtmlBgColorAttr(bgColor, false);
    // The border comes after the size and alignment so that it can join the style attributes they
    // wrote, and before the content so that styles inside the content are left alone.
    if (bordersOn && !noBorder) {
        if (const TBorderAttributeBase* border = FindBorder(attrList)) {
            const std::string css = BorderCss(*border);
            if (cell.find("style=") != std::string::npos) {
                // The border goes in front of what each style attribute already has:
                // style="height:5px;" becomes style="border: 1px solid #000000; height:5px;".
                cell = StringReplaceAll(cell, "style=\"", "style=\"" + css + " ");
            } else {
                cell += " style=\"" + css + "\"";
            }
        }
    }
    cell += ">\r\n";
    cell += content;
    cell += "\r\n</td>";
    return cell;
}

std::string BuildHtmlLink(std::string_view content, std::string_view extra, std::string_view url,
                          int32_t target, int32_t textId) {
    std::string html = "<a id=\"" + GetMLElementID(textId) + "\"";
    html += extra;
    // Page tags and script in the address stay as they are; only a double quote could end the
    // attribute early.
    html += " href=\"" + StringReplaceAll(url, "\"", "&quot;") + "\"";
    if (target == 0) {
        html += " target=\"_blank\"";
    } else if (target == 1) {
        html += " target=\"_top\"";
    }
    html += ">";
    html += content;
    html += "</a>";
    return html;
}

std::string LinkAddressHtml(std::string_view stored) {
    // Conversion comes first, then the escaping. BuildHtmlLink leaves ampersands as they are and
    // adds "&quot;" afterwards, so this must run before it and once only: a second pass would turn
    // "&amp;" into "&amp;amp;".
    return StringReplaceAll(MarkedToUTF8(stored), "&", "&amp;");
}

// ---- Element ids ----

std::string GetMLElementID(int32_t n) {
    return "ML_" + Str(n);
}

std::string GetItemElementID(int32_t a, int32_t b) {
    return "Id_" + Str(a) + "_" + Str(b);
}

void ParseElementIDs(std::string_view id, int32_t& a, int32_t& b) {
    // substr(3) throws on an id shorter than three characters, so short ids become an empty rest
    // and fail later as a missing number.
    const std::string_view rest = id.size() > 3 ? id.substr(3) : std::string_view();
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // Stops after two pieces, so later text is not looked at. In "12_34__draggable" the first
    // piece ends at position 2 and the second runs from 3 to 5.
    while (pieces.size() < 2) {
        const size_t end = rest.find('_', start);
        pieces.push_back(
            rest.substr(start, end == std::string_view::npos ? rest.size() - start : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // The loop adds a piece before it can break, so the first one exists even for an empty rest. a
    // is assigned before the second piece is read, so it has already changed if that one raises.
    a = StrToInt(pieces[0]);
    b = StrToInt(pieces.size() > 1 ? pieces[1] : std::string_view());
}

std::string GetMergeFieldElementID(int32_t n1, int32_t n2, const std::optional<TMergeFieldIds>& mergeField) {
    return GetMergeFieldAttrElementID(n1, Str(n2), mergeField);
}

std::string GetMergeFieldAttrElementID(int32_t n, std::string_view text,
                                       const std::optional<TMergeFieldIds>& mergeField) {
    if (!mergeField) {
        return {};
    }
    // ParseElementIDs drops the three characters of "MF_" as well, so from such an id it would
    // read the view type and the order index.
    std::string id = "MF_" + Str(mergeField->FieldViewType) + "_" + Str(mergeField->FieldOrderIndex) + "_" +
                     Str(mergeField->QuestionId) + "_" + Str(mergeField->AnswerId) + "_" + Str(n) + "_";
    id += text;
    return id;
}

// ---- Page tags ----

std::string BuildMLTextTag(int32_t textId, uint8_t flags) {
    std::string tag = "<#MLText IDML=" + Str(textId);
    // Each bit is tested by itself and the options keep a fixed order. Bits above 8 have no
    // effect, so 0xFF gives the same tag as 15.
    if (flags & mltForJSON) {
        tag += " ForJSON=Yes";
    }
    if (flags & mltForJS) {
        tag += " ForJS=Yes";
    }
    if (flags & mltReplaceSpaceChar) {
        tag += " ReplaceSpaceChar=Yes";
    }
    if (flags & mltStripHTMLTags) {
        tag += " StripHTMLTags=Yes";
    }
    // The blank before ">" is written even without options; the calendar tag below has none.
    tag += " >";
    return tag;
}

std::string BuildCalendarMLTextTag(int32_t textId) {
    return "<#CalendarMLText IDML=" + Str(textId) + ">";
}

} // namespace oxbrow
