/*
 * Pins down, string by string, the HTML and CSS that the formatted-text writers produce. The
 * whole-text tests build a small TFormattedText in memory, with paragraphs whose runs are offset
 * ranges into one shared UTF-16 Text, then compare ToHtml with literal markup; others call a
 * single step such as SplitAtLineBreaks, ExpandMergeToken or GetCss directly. The attribute tests
 * rest on set masks: a value is normally written when its bit is set, and several cases probe what
 * happens when it is not. Comparisons are byte for byte, so blanks, doubled semicolons, CR LF and
 * declaration order all count, and a change in the writers' wording has to be repeated here.
 */
#include "styling/FormattedTextHtml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "styling/AttributeList.h"
#include "styling/FormattedText.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {
namespace {

// The line break lies inside an HTML comment, so it splits the source without adding white space
// between neighbouring elements. Runs and paragraphs both end with this marker unless
// hoNoWhitespaceMarkers is given.
const std::string WS = "<!-- @ws\r\n-->";
// The inline CSS of a run whose attributes set nothing.
const std::string Plain = " style=\"line-height: inherit;\"";

// The style argument carries its own leading blank and attribute name, because it is glued
// directly to the tag name. The marker is always appended, so cases under hoNoWhitespaceMarkers
// spell out their spans instead of calling this.
std::string Span(const std::string& text, const std::string& style = Plain) {
    return "<span" + style + ">" + text + "</span>" + WS;
}

// setMask selects the attributes that count, styleMask the style bits that count, and style their
// values; a bit in style has no effect on its own. Fields not passed here keep the initial values
// of TRawTextAttributes, which some expectations rely on.
TRawTextAttributes Characters(uint16_t setMask, uint8_t styleMask = 0, uint8_t style = 0) {
    TRawTextAttributes attributes;
    attributes.SetMask = setMask;
    attributes.StyleMask = styleMask;
    attributes.Style = style;
    return attributes;
}

// A text of one paragraph with one run over all of it.
std::unique_ptr<TFormattedText> OneRunText(const std::u16string& text,
                                           const TRawParaAttributes* para = nullptr,
                                           const TRawTextAttributes* run = nullptr) {
    auto formatted = std::make_unique<TFormattedText>("en");
    formatted->Text = text;
    // The run length is in UTF-16 code units, the unit of Text, not in UTF-8 bytes of the output.
    formatted->AddParagraph(para).AddRun(0, static_cast<int32_t>(text.size()), run);
    return formatted;
}

// ---- Whole texts ----

TEST(FormattedTextHtmlTest, LineBreaksMakeParagraphsAndEmptyLinesKeepTheirHeight) {
    // An empty line between two lines: three paragraphs, the middle one empty.
    const auto text = OneRunText(u"ab\r\n\r\ncd");
    // The first CR LF ends "ab". The second follows a break directly, so it becomes a paragraph of
    // its own, shown as a blank of minimum height, and "cd" is the third.
    EXPECT_EQ(ToHtml(*text, hoEscape),
              "<p>" + Span("ab") + "</p>" + WS +
                  "<p style=\" min-height: 1.2em; line-height: inherit;\">&nbsp;</p>" + WS + "<p>" +
                  Span("cd") + "</p>" + WS);
    // ToHtml works on a copy.
    EXPECT_EQ(text->ParagraphCount(), 1);
    // The empty, skip and list flags are set while writing, so a nonzero value here would mean
    // they had leaked from the copy into the source text.
    EXPECT_EQ(text->ParagraphAt(0).Flags, 0);

    // Trailing empty lines are not written; div paragraphs and no markers under the options.
    EXPECT_EQ(ToHtml(*OneRunText(u"ab\r\n\r\n\n"), hoDivParagraphs | hoNoWhitespaceMarkers),
              "<div><span style=\"line-height: inherit;\">ab</span></div>");
    // A last paragraph of blanks is not written either.
    EXPECT_EQ(ToHtml(*OneRunText(u"ab\r\n   "), 0), "<p>" + Span("ab") + "</p>" + WS);
    // A lone CR and a lone LF break lines too; CR LF split over two runs counts as two breaks.
    auto split = std::make_unique<TFormattedText>("en");
    // Offsets: a is 0, CR 1, b 2, CR 3, LF 4 and c 5.
    split->Text = u"a\rb\r\nc";
    TParagraph& paragraph = split->AddParagraph(nullptr);
    // This run ends between CR and LF. The pair is only recognised inside one run, so CR ends "b"
    // and the LF, standing at the start of the next run, becomes an empty paragraph at offset 4
    // with length 1.
    paragraph.AddRun(0, 4, nullptr);
    paragraph.AddRun(4, 2, nullptr);
    const auto pieces = SplitAtLineBreaks(*split);
    ASSERT_EQ(pieces->ParagraphCount(), 4);
    // Equality with pfEmpty also shows that the skip flag is absent: text follows, so this empty
    // paragraph is not a trailing one.
    EXPECT_EQ(pieces->ParagraphAt(2).Flags, pfEmpty);
    EXPECT_EQ(pieces->ParagraphAt(2).RunAt(0).Start, 4);
    EXPECT_EQ(pieces->ParagraphAt(2).RunAt(0).Length, 1);
    EXPECT_EQ(pieces->ParagraphAt(3).RunAt(0).Start, 5);
}

TEST(FormattedTextHtmlTest, TextWithoutParagraphsIsWrittenWhole) {
    TFormattedText text("en");
    text.Text = u"a<b>\"é\"";
    // Without hoEscape the markup passes through as it stands; only the encoding changes, with é
    // becoming the two bytes C3 A9.
    EXPECT_EQ(WriteHtml(text, 0), "a<b>\"\xC3\xA9\"");
    // Escaping touches the angle brackets and quotes but leaves é as UTF-8 rather than an entity.
    // When editing the literal, keep a hex digit from following \xA9 directly, since C++ would
    // read it as part of the escape.
    EXPECT_EQ(ToHtml(text, hoEscape), "a&lt;b&gt;&quot;\xC3\xA9&quot;");
    // Inside the link and vertical tags of the default character attributes.
    TRawTextAttributes defaults = Characters(AttributeBit(tabStyle) | AttributeBit(tabLinkUrl), 0xFF,
                                             static_cast<uint8_t>(AttributeBit(tsbSuperscript)));
    defaults.LinkUrl = "http://x/";
    // tabLinkTarget is not in the mask above, yet the target is written: once there is an address,
    // the field's value decides.
    defaults.LinkTarget = LinkTargetTop;
    // The text holds only a pointer, so defaults has to outlive the last call that writes this
    // text.
    text.DefaultTextAttributes = &defaults;
    text.Text = u"x";
    EXPECT_EQ(ToHtml(text, hoEscape), "<a href=\"http://x/\" target=\"_top\" style=\"color:inherit; "
                                      "text-decoration:inherit; cursor:inherit;\"><sup>x</sup></a>");
}

TEST(FormattedTextHtmlTest, NumberedParagraphsBecomeLists) {
    TRawParaAttributes decimal;
    // Both bits are needed: without pabNumberingStart the start counts as 1, whatever the field
    // holds.
    decimal.SetMask = AttributeBit(pabNumbering) | AttributeBit(pabNumberingStart);
    decimal.Numbering = pnDecimal;
    decimal.NumberingStart = 5;
    // Splitting gives three paragraphs that share the numbering, hence one list around all of
    // them. The start is written one lower, 5 as 4, so that the first increment of the counter
    // yields 5.
    EXPECT_EQ(ToHtml(*OneRunText(u"a\r\nb\r\nc", &decimal), 0),
              "<ol style=\"counter-reset:item 4\"><li>" + Span("a") + "</li>" + WS + "<li>" + Span("b") +
                  "</li>" + WS + "<li>" + Span("c") + "</li>" + WS + "</ol>");

    TRawParaAttributes roman;
    roman.SetMask = AttributeBit(pabNumbering);
    roman.Numbering = pnLowerRoman;
    // Copied after the mask is set, so only the kind of numbering differs between the two.
    TRawParaAttributes bullets = roman;
    bullets.Numbering = pnBullets;
    auto mixed = std::make_unique<TFormattedText>("en");
    mixed->Text = u"abc";
    // Neighbouring paragraphs with different numbering must not share a list: the ul closes before
    // the ol opens, and the paragraph without numbering follows the closed ol. With no start set,
    // the ol has no counter-reset.
    mixed->AddParagraph(&bullets).AddRun(0, 1, nullptr);
    mixed->AddParagraph(&roman).AddRun(1, 1, nullptr);
    mixed->AddParagraph(nullptr).AddRun(2, 1, nullptr);
    EXPECT_EQ(ToHtml(*mixed, hoNoWhitespaceMarkers),
              "<ul><li><span style=\"line-height: inherit;\">a</span></li></ul>"
              "<ol class=\"lr\"><li><span style=\"line-height: inherit;\">b</span></li></ol>"
              "<p><span style=\"line-height: inherit;\">c</span></p>");

    // A list whose last lines are trailing empty lines still closes.
    EXPECT_EQ(ToHtml(*OneRunText(u"a\r\n\r\n", &bullets), hoNoWhitespaceMarkers),
              "<ul><li><span style=\"line-height: inherit;\">a</span></li></ul>");
}

TEST(FormattedTextHtmlTest, LinksJustificationLineBreaksAndVerticalTags) {
    // Two adjacent runs linking to different addresses share one anchor with the first address.
    TRawTextAttributes first = Characters(AttributeBit(tabLinkUrl) | AttributeBit(tabLinkTarget));
    // LinkTarget is left at its initial value, which comes out as "_blank" in the expected anchor.
    first.LinkUrl = "u1";
    TRawTextAttributes second = first;
    second.LinkUrl = "u2";
    auto links = std::make_unique<TFormattedText>("en");
    links->Text = u"abcde";
    TParagraph& paragraph = links->AddParagraph(nullptr);
    paragraph.AddRun(0, 2, &first);
    paragraph.AddRun(2, 2, &second);
    // The run without a link is what closes the shared anchor, so "e" lands outside it.
    paragraph.AddRun(4, 1, nullptr);
    const std::string anchor =
        "<a href=\"u1\" target=\"_blank\" style=\"color:inherit; text-decoration:inherit; cursor:inherit;\">";
    EXPECT_EQ(ToHtml(*links, 0), "<p>" + anchor + Span("ab") + Span("cd") + "</a>" + Span("e") + "</p>" + WS);

    // The line-break bit gives "<br />", except in a justified paragraph.
    const TRawTextAttributes lineBreak =
        Characters(AttributeBit(tabStyle), 0x80, static_cast<uint8_t>(AttributeBit(tsbLineBreakAfter)));
    TRawParaAttributes justified;
    justified.SetMask = AttributeBit(pabAlignment);
    justified.Alignment = paJustify;
    EXPECT_EQ(ToHtml(*OneRunText(u"ab", nullptr, &lineBreak), 0), "<p>" + Span("ab") + "<br /></p>" + WS);
    // The paragraph writer hands hoJustified down to its runs, and that bit suppresses the break
    // although the run's attributes are the same as in the case before.
    EXPECT_EQ(ToHtml(*OneRunText(u"ab", &justified, &lineBreak), 0),
              "<p style=\"text-align: justify;\">" + Span("ab") + "</p>" + WS);

    // Superscript wins over subscript; both need the style set.
    const TRawTextAttributes both = Characters(AttributeBit(tabStyle), 0x30, 0x30);
    // 0x30 sets both vertical bits, 0x10 being subscript and 0x20 superscript. The tag goes inside
    // the styled span, around the characters only.
    EXPECT_EQ(ToHtml(*OneRunText(u"2", nullptr, &both), 0), "<p>" + Span("<sup>2</sup>") + "</p>" + WS);
    const TRawTextAttributes sub = Characters(AttributeBit(tabStyle), 0x10, 0x10);
    EXPECT_EQ(OpenVerticalTag(sub) + CloseVerticalTag(sub), "<sub></sub>");
    // The style bits are on, but tabStyle is missing from the mask, so they are ignored.
    EXPECT_EQ(OpenVerticalTag(Characters(0, 0x10, 0x10)), "");
}

TEST(FormattedTextHtmlTest, LinkAddressAndScriptStayInsideTheirAttributes) {
    TRawTextAttributes link = Characters(AttributeBit(tabLinkUrl));
    link.LinkUrl = "x\" onmouseover=\"steal()";
    link.LinkTarget = 7; // no target attribute
    // No mask bit is set for the script either; it is written because the field is not empty.
    link.LinkOnClick = "go(\"a\");";
    EXPECT_TRUE(HasLink(link));
    // A raw quote would end href early and turn the rest of the address into an attribute of its
    // own. Only the quotes change here; parentheses, the equals sign and the semicolon stay.
    EXPECT_EQ(OpenLinkTag(link),
              "<a href=\"x&quot; onmouseover=&quot;steal()\" style=\"color:inherit; "
              "text-decoration:inherit; cursor:inherit;\" onClick=\"go(&quot;a&quot;);\">");
    EXPECT_EQ(CloseLinkTag(link), "</a>");
    // The mask bit stays set, so this shows that an empty address alone removes the link. The
    // script that is still present does not bring the anchor back.
    link.LinkUrl.clear();
    EXPECT_FALSE(HasLink(link));
    EXPECT_EQ(OpenLinkTag(link) + CloseLinkTag(link), "");
}

// ---- Merge fields ----

TEST(FormattedTextHtmlTest, MergeFieldRunsBecomePageTags) {
    const TRawTextAttributes merge = Characters(AttributeBit(tabMergeField));
    auto text = std::make_unique<TFormattedText>("en");
    text->Text = u"Hi (ID:12-t)#";
    TParagraph& paragraph = text->AddParagraph(nullptr);
    paragraph.AddRun(0, 3, nullptr);
    // The token starts at offset 3, after "Hi ", and is 10 characters long, so the run covers it
    // exactly.
    paragraph.AddRun(3, 10, &merge);
    // The element id lists view type 4, order 0, question 12, answer 0 and the run's start 3. The
    // two blanks before style arise because the style text, with its own leading blank, takes the
    // place of "#STYLE#". No whitespace marker follows a merge-field span.
    const std::string span = "<span  style=\"line-height: inherit;\"  ID=\"MF_4_0_12_0_3_#TOPLEFT#\">";
    EXPECT_EQ(
        ToHtml(*text, hoEscape),
        "<p>" + Span("Hi ") + span +
            "<#MergeField FieldViewType=4 FieldOrderIndex=0 IDQuestionItem=12 IDAnswerItem=0></span></p>" +
            WS);
    EXPECT_EQ(ToHtml(*text, hoMergePlaceholders), "<p>" + Span("Hi ") + span + "#</span></p>" + WS);
    // A merge-field run without a valid token is served with its words.
    EXPECT_EQ(ToHtml(*OneRunText(u"Customer (ID: 8 digits) #STYLE#", nullptr, &merge), hoEscape),
              "<p>" + Span("Customer (ID: 8 digits) #STYLE#") + "</p>" + WS);

    struct TCase {
        const char* Html;
        std::string Expected;
    };
    // The code decides where the number goes: "-s" puts 7 into FieldOrderIndex, while "-t", "-n"
    // and "-d" fill IDQuestionItem. A match replaces everything, including the surrounding b tags,
    // and a blank before the number is accepted. Only the first "(ID:" is tried, so a bad first
    // token leaves a good second one unexpanded.
    const std::vector<TCase> cases{
        {"no token here", "no token here"},
        {"(ID:7-s)#", "<#MergeField FieldViewType=21 FieldOrderIndex=7 IDQuestionItem=0 IDAnswerItem=0>"},
        {"<b>(ID:30-n)#</b>",
         "<#MergeField FieldViewType=9 FieldOrderIndex=0 IDQuestionItem=30 IDAnswerItem=0>"},
        {"(ID: 5-d)#", "<#MergeField FieldViewType=12 FieldOrderIndex=0 IDQuestionItem=5 IDAnswerItem=0>"},
        // No valid token: the text keeps its words.
        {"Customer (ID: 8 digits)", "Customer (ID: 8 digits)"},
        {"(ID:1-x)# (ID:2-t)#", "(ID:1-x)# (ID:2-t)#"},
        {"(ID:y1-t)#", "(ID:y1-t)#"},                   // its number is not an integer
        {"(ID:99999999999-t)#", "(ID:99999999999-t)#"}, // nor a 32-bit one
        {"(ID:12-t)", "(ID:12-t)"},                     // no ")#" after the code
        {"(ID:", "(ID:"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Html);
        EXPECT_EQ(ExpandMergeToken(c.Html, false, 0, false), c.Expected);
    }
    // Called directly, the span keeps "#STYLE#" for the caller to fill in. The position 9 appears
    // only in the id, after type 21 and order 7.
    EXPECT_EQ(ExpandMergeToken("(ID:7-s)#", true, 9, true),
              "<span #STYLE#  ID=\"MF_21_7_0_0_9_#TOPLEFT#\">#</span>");
}

// ---- CSS ----

TEST(FormattedTextHtmlTest, CharacterCss) {
    TRawTextAttributes size = Characters(AttributeBit(tabSize));
    size.Size = 10;
    // The rem value is the point size divided by 9, rounded to two decimals: 10 / 9 gives 1.11.
    EXPECT_EQ(GetCss(size, 0, false, 0, 0), "font-size: 10.0pt; font-size: 1.11rem;line-height: inherit;");
    size.Size = 12;
    // Leaving out the rem part keeps its semicolon, hence the doubled one; CSS skips the empty
    // declaration.
    EXPECT_EQ(GetCss(size, hoDivParagraphs, false, 0, 0), "font-size: 12.0pt;;line-height: inherit;");
    // 14 / 9 = 1.556 rounds to 1.56, and trailing zeros are dropped, so 9 gives "1" and 90 gives
    // "10".
    for (const auto& [points, rem] : std::vector<std::pair<int32_t, std::string>>{
             {9, "1"}, {14, "1.56"}, {3, "0.33"}, {0, "0"}, {-10, "-1.11"}, {90, "10"}}) {
        size.Size = points;
        EXPECT_EQ(GetCss(size, 0, true, 0, 0),
                  "  font-size: " + std::to_string(points) + ".0pt; font-size: " + rem + "rem;\r\n");
    }

    TRawTextAttributes all;
    all.SetAll(true);
    all.Size = 9;
    all.FontIndex = 1;
    // Colours keep red in the low byte, so 0x0000FF is written as #FF0000.
    all.Color = 0x0000FF;
    all.BackColor = clWindow;
    all.Style = static_cast<uint8_t>(AttributeBit(tsbBold) | AttributeBit(tsbLineThrough) |
                                     AttributeBit(tsbUnderline) | AttributeBit(tsbPreserveSpaces));
    // Underline appears twice: once along with the text colour and once in the final decoration
    // built from the style bits. CSS takes the later declaration, so line-through is not lost.
    EXPECT_EQ(GetCss(all, 0, false, 0, 0),
              "font-size: 9.0pt; font-size: 1rem;font-family: Times New Roman, Times, serif;color: #FF0000;"
              "text-decoration: underline;font-weight: bold;font-style: normal;white-space: pre;"
              "text-decoration: line-through underline;line-height: inherit;");
    // The excluded line-through drops out of the last declaration only, and hoNoWhitespaceMarkers
    // removes white-space. The indented form has no closing line-height.
    EXPECT_EQ(GetCss(all, hoNoWhitespaceMarkers | hoDivParagraphs, true,
                     AttributeBit(tabSize) | AttributeBit(tabFont),
                     static_cast<uint8_t>(AttributeBit(tsbLineThrough))),
              "  color: #FF0000;\r\n  text-decoration: underline;\r\n  font-weight: bold;\r\n"
              "  font-style: normal;\r\n  text-decoration: underline;\r\n");

    // Decoration considered but off: "none" in the indented form only; system colours and a
    // negative font index write nothing.
    TRawTextAttributes plain = Characters(AttributeBit(tabStyle) | AttributeBit(tabColor) |
                                              AttributeBit(tabFont) | AttributeBit(tabBackColor),
                                          0x0C, 0);
    plain.Color = clWindow;
    plain.FontIndex = -1;
    // Green is the middle byte, so this value reads the same in either byte order; the red case
    // above is the one that checks the swap.
    plain.BackColor = 0x00FF00;
    EXPECT_EQ(GetCss(plain, 0, true, 0, 0), "  background-color: #00FF00;\r\n  text-decoration: none;\r\n");
    EXPECT_EQ(GetCss(plain, 0, false, 0, 0), "background-color: #00FF00;line-height: inherit;");

    // Item level: background, line-through and underline are left to the runs unless it is a merge field.
    EXPECT_EQ(GetTextAttributesCss(nullptr, false, false, false), "");
    // Colour and font write nothing for these values, and the remaining background and decoration
    // are held back for the runs, which leaves an empty result.
    EXPECT_EQ(GetTextAttributesCss(&plain, true, false, true), "");
    EXPECT_EQ(GetTextAttributesCss(&plain, true, true, true),
              "  background-color: #00FF00;\r\n  text-decoration: none;\r\n");
}

TEST(FormattedTextHtmlTest, ParagraphCss) {
    TRawParaAttributes all;
    all.SetAll(true);
    // Each measure gets a different number, so two swapped fields would show up in the expected
    // text.
    all.SpaceBefore = 1;
    all.SpaceAfter = 2;
    all.RightIndent = 3;
    all.LeftIndent = 4;
    all.FirstIndent = 5;
    all.Alignment = paCenter;
    all.LineSpacingRule = lsrExactly;
    all.LineSpacing = 14;
    EXPECT_EQ(GetCss(all, false, 0),
              "margin-top: 1px;margin-bottom: 2px;padding-right: 3px;padding-left: 4px;"
              "text-indent: 5px;text-align: center;line-height: 14pt;");
    // The complement excludes every attribute but the rule; the cast is needed because ~ works on
    // a promoted int. The 14 is still used, so the spacing value is read on behalf of the rule
    // without its own bit.
    EXPECT_EQ(GetCss(all, true, static_cast<uint16_t>(~AttributeBit(pabLineSpacingRule))),
              "  line-height: 14pt;\r\n");

    struct TCase {
        uint8_t Rule;
        int32_t Spacing;
        std::string Expected;
    };
    // Fixed rules ignore the spacing value: single writes nothing even with 3. Multiple uses it as
    // a plain factor and writes nothing for 0.
    const std::vector<TCase> cases{
        {lsrSingle, 3, ""},   {lsrOneAndHalf, 0, "line-height: 1.5;"}, {lsrDouble, 0, "line-height: 2;"},
        {lsrAtLeast, 12, ""}, {lsrMultiple, 3, "line-height: 3;"},     {lsrMultiple, 0, ""},
    };
    TRawParaAttributes rule;
    rule.SetMask = AttributeBit(pabLineSpacingRule);
    for (const TCase& c : cases) {
        rule.LineSpacingRule = c.Rule;
        rule.LineSpacing = c.Spacing;
        // The rule is a uint8_t, which a stream would print as a character, so it is converted for
        // the failure message.
        EXPECT_EQ(GetCss(rule, false, 0), c.Expected) << int(c.Rule);
    }
    // A rule that is not considered but not single: inherited, in the inline form only.
    rule.SetMask = 0;
    rule.LineSpacingRule = lsrDouble;
    EXPECT_EQ(GetCss(rule, false, 0), "line-height: inherit;");
    EXPECT_EQ(GetCss(rule, true, 0), "");
}

// ---- Item level ----

const std::string DefaultParagraphCss = "margin-top: 0px;margin-bottom: 0px;padding-right: 0px;padding-left: "
                                        "0px;text-indent: 0px;text-align: left;";
// The doubled semicolon after the size comes from leaving out the rem part, as GetTextCss does for
// character defaults.
const std::string DefaultCharacterCss =
    "font-size: 10.0pt;;font-family: Arial, Helvetica, sans-serif;color: #000000;"
    "font-weight: normal;font-style: normal;white-space: normal;line-height: inherit;";

TEST(FormattedTextHtmlTest, TextCssOfAnAttributeList) {
    TAttributeList list;
    EXPECT_EQ(GetTextCss(list, true), "");
    // Ownership moves into the list; the returned pointer is only borrowed, and serves to change
    // the attribute in place between the calls below.
    auto* text = static_cast<TTextAttribute*>(list.AddAttribute(std::make_unique<TTextAttribute>()));
    EXPECT_EQ(GetTextCss(list, false), DefaultParagraphCss);
    EXPECT_EQ(GetTextCss(list, true), DefaultCharacterCss + DefaultParagraphCss);

    // Underline shows at item level only for a merge field (and through the colour).
    text->CharacterDefaults().Color = clWindow;
    text->CharacterDefaults().Style = static_cast<uint8_t>(AttributeBit(tsbUnderline));
    const std::string itemCss =
        "font-size: 10.0pt;;font-family: Arial, Helvetica, sans-serif;font-weight: normal;"
        "font-style: normal;white-space: normal;";
    EXPECT_EQ(GetTextCss(list, true), itemCss + "line-height: inherit;" + DefaultParagraphCss);
    auto* merge = static_cast<TMergeFieldAttribute*>(list.AddAttribute(std::make_unique<TMergeFieldAttribute>()));
    EXPECT_EQ(GetTextCss(list, true), itemCss + "line-height: inherit;" + DefaultParagraphCss); // A false
    merge->A = true;
    EXPECT_EQ(GetTextCss(list, true),
              itemCss + "text-decoration: underline;line-height: inherit;" + DefaultParagraphCss);
    // Switching back restores the earlier result, so the active state is read on each call.
    merge->A = false;
    EXPECT_EQ(GetTextCss(list, true), itemCss + "line-height: inherit;" + DefaultParagraphCss);
}

TEST(FormattedTextHtmlTest, Utf8TextToHtmlUsesTheAttributeDefaults) {
    // Without an attribute even escape = true has no effect: the page tag and its angle brackets
    // come back untouched.
    EXPECT_EQ(Utf8TextToHtml("<#ProgressBar> %", nullptr, true, false, false), "<#ProgressBar> %");
    const TTextAttribute text;
    // Div paragraphs also mean no rem size, which is why the shared constant fits here, whereas
    // the p case below spells out 1.11rem. The lone "#" is ordinary text, not a merge field.
    EXPECT_EQ(Utf8TextToHtml("#", &text, false, true, true), "<div style=\"" + DefaultParagraphCss +
                                                                 "\"><span style=\"" + DefaultCharacterCss +
                                                                 "\">#</span>" + WS + "</div>" + WS);
    // Escaped, with rem sizes in p paragraphs.
    EXPECT_EQ(Utf8TextToHtml("a<b", &text, true, false, false),
              "<p style=\"" + DefaultParagraphCss +
                  "\"><span style=\"font-size: 10.0pt; font-size: 1.11rem;font-family: Arial, Helvetica, "
                  "sans-serif;"
                  "color: #000000;font-weight: normal;font-style: normal;white-space: normal;line-height: "
                  "inherit;\">"
                  "a&lt;b</span>" +
                  WS + "</p>" + WS);
}

} // namespace
} // namespace oxbrow
