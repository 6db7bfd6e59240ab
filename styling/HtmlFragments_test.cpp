/*
 * Compares the text of the HTML writers with complete expected strings, blanks and line ends
 * included, so a change of a single character in the markup shows up as a failure. Most tests walk
 * a table of cases and print the index or the input of the row that fails. Small spec structs and
 * helper functions turn switches into real alignment and border attributes, which are passed to
 * the writers directly or through an attribute list.
 */
#include "styling/HtmlFragments.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Commun/Exception.h"
#include "styling/AttributeList.h"
#include "styling/LayoutAttributes.h"

namespace oxbrow {
namespace {

// Switches for MakeAlignment, off by default so that a row names only those it turns on. C sets
// Center and C2 sets Middle.
struct TAlign {
    bool L = false, C = false, R = false, J = false, T = false, C2 = false, B = false;
};

// Returns an owning pointer so that the result can either be kept by a test and passed as a raw
// pointer, or be handed over to a list.
std::unique_ptr<TAlignmentAttribute> MakeAlignment(const TAlign& a) {
    auto alignment = std::make_unique<TAlignmentAttribute>();
    alignment->Left = a.L;
    alignment->Center = a.C;
    alignment->Right = a.R;
    alignment->Justify = a.J;
    alignment->Top = a.T;
    alignment->Middle = a.C2;
    alignment->Bottom = a.B;
    return alignment;
}

TEST(HtmlFragmentsTest, ColourIsRedGreenBlueInUpperCaseHex) {
    struct TCase {
        TColor Color;
        const char* Html;
    };
    // The colours with a single byte set show which byte lands in which place, and 0x00123456
    // shows the order of all three at once. The negative rows must give white whatever their low
    // bytes hold: 5 in one, 255 in the other.
    const std::vector<TCase> cases{
        {255, "#FF0000"}, // red sits in the low byte
        {0x0000FF00, "#00FF00"},
        {0x00FF0000, "#0000FF"},
        {0x00123456, "#563412"},
        {0x01ABCDEF, "#EFCDAB"},                      // the high byte is ignored
        {static_cast<TColor>(0xFF000005), "#FFFFFF"}, // the window colour, a system colour
        {-1, "#FFFFFF"},
        {0, "#000000"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ColorToHtml(c.Color), c.Html) << c.Color;
    }
    EXPECT_EQ(HtmlBgColorAttr(255, false), "bgcolor=\"#FF0000\"");
    EXPECT_EQ(HtmlBgColorAttr(255, true), "");
}

TEST(HtmlFragmentsTest, AlignmentAttributesAndCss) {
    struct TCase {
        bool HasAttribute;
        TAlign Flags;
        const char* Align;
        const char* VAlign;
        const char* TextAlign;
        const char* VerticalAlign;
    };
    // Each row has the four expected texts for one set of switches. The first has no attribute at
    // all, which differs from the last, where an attribute exists with its switches off: the first
    // yields default values for valign and text-align, the last yields empty attributes.
    const std::vector<TCase> cases{
        {false, {}, "", "valign=\"top\"", " text-align:left;", ""},
        {true,
         {.L = true, .T = true},
         " align=\"left\"",
         " valign=\"top\"",
         " text-align:left;",
         "display:table-cell; vertical-align:top;"},
        {true,
         {.C = true, .C2 = true},
         " align=\"center\"",
         " valign=\"middle\"",
         " text-align:center;",
         "display:table-cell; vertical-align:middle;"},
        {true,
         {.R = true, .B = true},
         " align=\"right\"",
         " valign=\"bottom\"",
         " text-align:right;",
         "display:table-cell; vertical-align:bottom;"},
        {true,
         {.J = true, .B = true},
         " align=\"justify\" style=\"text-align:justify;\" ",
         " valign=\"bottom\"",
         " text-align:justify;",
         "display:table-cell; vertical-align:bottom;"},
        // Top wins over middle in CSS; each flag that is on is written in the attributes.
        {true,
         {.L = true, .C = true, .T = true, .C2 = true},
         " align=\"left\"center\"",
         " valign=\"top\"middle\"",
         " text-align:left;center;",
         "display:table-cell; vertical-align:top;"},
        // No flag on: no attribute at all rather than an unclosed quote.
        {true, {}, "", "", " text-align:", "display:table-cell; vertical-align:bottom;"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        const auto attribute = MakeAlignment(c.Flags);
        // The attribute is built for every row, but a row without one passes null instead. It is
        // held by the unique_ptr until the end of the pass, so the raw pointer stays valid for the
        // four calls.
        const TAlignmentAttribute* alignment = c.HasAttribute ? attribute.get() : nullptr;
        EXPECT_EQ(HtmlAlignAttr(alignment), c.Align) << i;
        EXPECT_EQ(HtmlVAlignAttr(alignment), c.VAlign) << i;
        EXPECT_EQ(CssTextAlign(alignment), c.TextAlign) << i;
        EXPECT_EQ(CssVerticalAlign(alignment), c.VerticalAlign) << i;
    }
    EXPECT_EQ(MinInt(3, -2), -2);
    EXPECT_EQ(MinInt(4, 4), 4);
}

TEST(HtmlFragmentsTest, RowTableAndDiv) {
    EXPECT_EQ(BuildHtmlRow("<td>a</td>"), "<tr>\r\n<td>a</td>\r\n</tr>\r\n");
    EXPECT_EQ(BuildSurveyPageTable("R", -1),
              "<table id=\"surveyPage\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\nR\r\n</table>");
    EXPECT_EQ(BuildSurveyPageTable("R", 800), "<table id=\"surveyPage\" border=\"0\" "
                                              "style=\"width:100%; max-width:800px\" "
                                              "cellspacing=\"0\" cellpadding=\"0\">\r\nR\r\n</table>");
    // The same number appears twice: as the element id built from textId and inside the content,
    // which the div writer copies without reading it.
    EXPECT_EQ(BuildHtmlDiv("<#MLText IDML=7 >", "color:red;", 7),
              "\r\n<div id=\"ML_7\" style=\" color:red;\">\r\n<#MLText IDML=7 >\r\n</div>");
    // With text 0 the id is left out, while the style attribute stays and keeps its leading blank
    // even for empty CSS.
    EXPECT_EQ(BuildHtmlDiv("x", "", 0), "\r\n<div style=\" \">\r\nx\r\n</div>");
}

// Sides for the border of a cell, all off by default. The default width 1 and colour 0 are where
// "1px solid #000000" in the expected texts comes from.
struct TBorderSpec {
    bool T = false, L = false, B = false, R = false;
    int32_t Width = 1;
    TColor Color = 0;
};

TEST(HtmlFragmentsTest, CellFromItsAttributes) {
    struct TCase {
        const char* Name;
        // Adds the attributes of the row to a list. It may be empty, which stands for a cell
        // without attributes.
        std::function<void(TAttributeList&)> Fill;
        int32_t ColSpan, RowSpan;
        TColor BgColor;
        bool BordersOn;
        int32_t Width, Height;
        bool NoBorder;
        const char* Html;
    };
    // Returns a function that fills a list later, when the row is run. The switches are captured
    // by value because the parameter is gone by then.
    auto withAlignment = [](TAlign a) {
        return [a](TAttributeList& list) { list.AddAttribute(MakeAlignment(a)); };
    };
    // The optional second function adds further attributes to the same list, so one row can
    // combine a border with an alignment.
    auto withBorder = [](TBorderSpec sides, std::function<void(TAttributeList&)> more = {}) {
        return [sides, more](TAttributeList& list) {
            auto border = std::make_unique<TBorderAttribute>();
            border->Top = sides.T;
            border->Left = sides.L;
            border->Bottom = sides.B;
            border->Right = sides.R;
            border->Width = sides.Width;
            border->Color = sides.Color;
            // The list takes over the border, so it is filled in completely before the move and
            // not touched afterwards.
            list.AddAttribute(std::move(border));
            if (more) {
                more(list);
            }
        };
    };
    const TBorderSpec allSides{.T = true, .L = true, .B = true, .R = true, .Width = 2, .Color = 0x00FF0000};
    const TBorderSpec topLeft{.T = true, .L = true};
    // The blanks in the expected texts come from the way the pieces are joined. The cell starts
    // with "<td " and the style block opens with a blank of its own, hence two blanks before style
    // in rows without spans. With a style block in place the border goes inside it; without one it
    // becomes a new style attribute after the background colour.
    const std::vector<TCase> cases{
        {"no attributes", nullptr, 1, 1, 0x00FFFFFF, true, -1, -1, false,
         "<td align=\"left\" valign=\"top\" bgcolor=\"#FFFFFF\">\r\nX\r\n</td>"},
        {"spans, height and alignment", withAlignment({.R = true, .B = true}), 2, 3, 255, false, 100, 20,
         false,
         "<td colspan=\"2\" rowspan=\"3\"  style=\"height:20px;\"  align=\"right\" valign=\"bottom\" "
         "bgcolor=\"#FF0000\">\r\nX\r\n</td>"},
        // A width alone leaves an empty style attribute, which then receives the border.
        {"width only, all sides", withBorder(allSides), 1, 1, 0x00FFFFFF, true, 100, -1, false,
         "<td  style=\"border: 2px solid #0000FF; \" align=\"left\" valign=\"top\" "
         "bgcolor=\"#FFFFFF\">\r\nX\r\n</td>"},
        {"width only, no border wanted", withBorder(allSides), 1, 1, 0x00FFFFFF, true, 100, -1, true,
         "<td  style=\"\" align=\"left\" valign=\"top\" bgcolor=\"#FFFFFF\">\r\nX\r\n</td>"},
        {"borders off", withBorder(allSides), 1, 1, 0x00FFFFFF, false, -1, -1, false,
         "<td align=\"left\" valign=\"top\" bgcolor=\"#FFFFFF\">\r\nX\r\n</td>"},
        {"two sides, no style yet", withBorder(topLeft), 1, 1, 0, true, -1, -1, false,
         "<td align=\"left\" valign=\"top\" bgcolor=\"#000000\" "
         "style=\"border-top: 1px solid #000000;border-left: 1px solid #000000;\">\r\nX\r\n</td>"},
        // Justify brings a second style attribute: both receive the border.
        {"every style attribute", withBorder({.B = true, .R = true}, withAlignment({.J = true, .T = true})),
         1, 1, 0x00FFFFFF, true, -1, 5, false,
         "<td  style=\"border-bottom: 1px solid #000000;border-right: 1px solid #000000; height:5px;\"  "
         "align=\"justify\" style=\"border-bottom: 1px solid #000000;border-right: 1px solid #000000; "
         "text-align:justify;\"  valign=\"top\" bgcolor=\"#FFFFFF\">\r\nX\r\n</td>"},
    };
    for (const TCase& c : cases) {
        // A new list for each row keeps the attributes of one case out of the next.
        TAttributeList list;
        // Calling an empty std::function throws, so the row without attributes has to skip this
        // step.
        if (c.Fill) {
            c.Fill(list);
        }
        EXPECT_EQ(BuildHtmlCell("X", c.ColSpan, c.RowSpan, list, c.BgColor, c.BordersOn, c.Width, c.Height,
                                c.NoBorder),
                  c.Html)
            << c.Name;
    }
}

TEST(HtmlFragmentsTest, LinkWithTargetAndTextId) {
    struct TCase {
        const char* Extra;
        const char* Url;
        int32_t Target;
        int32_t TextId;
        const char* Html;
    };
    // The rows cover target 0, target 1 and a value that is neither, which must write no target
    // attribute. The first also shows that the link writer leaves "&" in an address unchanged, and
    // the second that the extra markup goes between the id and the href.
    const std::vector<TCase> cases{
        {"", "http://example.org/a?b=1&c=2", 0, 12,
         "<a id=\"ML_12\" href=\"http://example.org/a?b=1&c=2\" target=\"_blank\">C</a>"},
        {" class=\"k\"", "page.html", 1, 0,
         "<a id=\"ML_0\" class=\"k\" href=\"page.html\" target=\"_top\">C</a>"},
        {"", "javascript:<#JSPrintUndo>GotoPage('4');", 2, 0,
         "<a id=\"ML_0\" href=\"javascript:<#JSPrintUndo>GotoPage('4');\">C</a>"},
        // A double quote in the address cannot end the attribute.
        {"", "x\" onmouseover=\"alert(1)", 0, 3,
         "<a id=\"ML_3\" href=\"x&quot; onmouseover=&quot;alert(1)\" target=\"_blank\">C</a>"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(BuildHtmlLink("C", c.Extra, c.Url, c.Target, c.TextId), c.Html) << c.Url;
    }
}

TEST(HtmlFragmentsTest, ElementIds) {
    EXPECT_EQ(GetMLElementID(0), "ML_0");
    EXPECT_EQ(GetMLElementID(345), "ML_345");
    EXPECT_EQ(GetItemElementID(12, 34), "Id_12_34");

    struct TCase {
        const char* Id;
        int32_t A, B;
    };
    // The last row has another prefix and a negative number: the first three characters are
    // dropped without being compared, and a minus sign belongs to the number.
    const std::vector<TCase> cases{
        {"Id_12_34", 12, 34},
        {"Id_12_34__draggable", 12, 34},
        {"MF_4_-1", 4, -1},
    };
    for (const TCase& c : cases) {
        int32_t a = 0, b = 0;
        ParseElementIDs(c.Id, a, b);
        EXPECT_EQ(a, c.A) << c.Id;
        EXPECT_EQ(b, c.B) << c.Id;
    }
    // "Id_12" has no second piece, the next two have a piece that is not a number, and the last
    // two are too short to leave anything after the prefix, so the first number is already
    // missing.
    for (const char* bad : {"Id_12", "Id_x_1", "Id_1_y", "", "Id"}) {
        int32_t a = 0, b = 0;
        EXPECT_THROW(ParseElementIDs(bad, a, b), EConvertError) << bad;
    }

    // An answer id of 0 is still written, so the id keeps its full number of parts.
    const TMergeFieldIds field{.FieldViewType = 4, .FieldOrderIndex = 2, .QuestionId = 10, .AnswerId = 0};
    EXPECT_EQ(GetMergeFieldElementID(45, 120, field), "MF_4_2_10_0_45_120");
    EXPECT_EQ(GetMergeFieldElementID(45, 120, std::nullopt), "");
    // The text goes in as it is, without any escaping of its "#" characters.
    EXPECT_EQ(GetMergeFieldAttrElementID(3, "#TOPLEFT#", field), "MF_4_2_10_0_3_#TOPLEFT#");
    EXPECT_EQ(GetMergeFieldAttrElementID(3, "#TOPLEFT#", std::nullopt), "");
}

TEST(HtmlFragmentsTest, PageTagsOfTexts) {
    struct TCase {
        int32_t Id;
        uint8_t Flags;
        const char* Tag;
    };
    // The third row combines bits 2 and 8, so the options between and before them must be absent,
    // and it shows that a negative id is written with its sign. The last row sets unused bits as
    // well, which must add nothing.
    const std::vector<TCase> cases{
        {7, 0, "<#MLText IDML=7 >"},
        {7, mltForJSON, "<#MLText IDML=7 ForJSON=Yes >"},
        {-1, mltForJS | mltStripHTMLTags, "<#MLText IDML=-1 ForJS=Yes StripHTMLTags=Yes >"},
        {12, 0xFF, "<#MLText IDML=12 ForJSON=Yes ForJS=Yes ReplaceSpaceChar=Yes StripHTMLTags=Yes >"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(BuildMLTextTag(c.Id, c.Flags), c.Tag);
    }
    EXPECT_EQ(BuildCalendarMLTextTag(33), "<#CalendarMLText IDML=33>");
}

} // namespace
} // namespace oxbrow
