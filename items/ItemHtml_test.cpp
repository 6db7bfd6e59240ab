// The HTML frame of items, the text, picture and button items, and the containers.
#include <gtest/gtest.h>

#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "items/AnswerItems.h"
#include "items/Containers.h"
#include "items/ImageItems.h"
#include "items/InputAnswerItems.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// The text id given here reappears in the output as "IDML=" and in the element id "ML_", which is
// how the tests find a text again.
TTextItem& AddText(TDrawingItem& parent, TRect rect, int32_t textId) {
    TTextItem& text = AddItemTo(parent, std::make_unique<TTextItem>(), rect);
    Attr<TTextAttributeBase>(text, "TTextAttribute").ID = textId;
    return text;
}

TEST(ItemHtmlTest, HtmlRectanglesLoseTheParentsBorderWhereTheyTouchIt) {
    TPageItem page;
    auto& question = AddItemTo(page, NewTestQuestion(1), {0, 0, 300, 200});
    auto& border = Attr<TBorderAttribute>(question, "TBorderAttribute");
    border.Top = border.Left = border.Bottom = border.Right = true;
    border.Width = 2;
    // Touching the top-left corner and the bottom-right corner.
    TTextItem& corner = AddText(question, {0, 0, 300, 200}, 1);
    // The child touches all four edges, so 2 is taken from Right and Bottom for the far sides and
    // 2 more for the near sides; its top-left corner stays at zero.
    EXPECT_EQ((TRect{0, 0, 296, 196}), corner.GetHtmlRect(true));
    TTextItem& inside = AddText(question, {10, 20, 110, 60}, 2);
    // It touches no edge, so it keeps its size of 100 by 40 and merely moves up and left by 2.
    EXPECT_EQ((TRect{8, 18, 108, 58}), inside.GetHtmlRect(true));
    // One sticking out beyond the top-left corner is left as it is on that side.
    TTextItem& beyond = AddText(question, {-5, -5, 50, 50}, 3);
    EXPECT_EQ((TRect{-5, -5, 50, 50}), beyond.GetHtmlRect(true));
    TTextItem& above = AddText(question, {10, -5, 50, 50}, 4);
    // The axes are handled separately: Left is inside and moves from 10 to 8 along with Right,
    // while the negative Top leaves both Top and Bottom alone.
    EXPECT_EQ((TRect{8, -5, 48, 50}), above.GetHtmlRect(true));
    // Unless kept, its own border makes it smaller too.
    auto& own = Attr<TBorderAttribute>(inside, "TBorderAttribute");
    own.Left = own.Bottom = true;
    own.Width = 3;
    // Starting from {8,18,108,58}, the own left side takes 3 off the width and the own bottom side
    // 3 off the height.
    EXPECT_EQ((TRect{8, 18, 105, 55}), inside.GetHtmlRect(false));
}

TEST(ItemHtmlTest, ChildrenInReadingOrderAndHiddenOnesLeftOut) {
    TPageItem page;
    auto& question = AddItemTo(page, NewTestQuestion(2), {0, 0, 600, 300});
    AddText(question, {10, 20, 100, 40}, 31);
    // The sort key is top times 10000 plus left, so 10 and 500 give 100500. A higher item comes
    // first however far right it stands.
    AddText(question, {500, 10, 590, 30}, 32); // key 100500 against 200010: first
    AddText(question, {10, 20, 100, 40}, 33);  // same key as the first: after it
    AddItemTo(question, std::make_unique<TNonVisibleTextItem>(), {0, 0, 10, 10});
    const std::string html = question.GetHtml(false, false, 0);
    const size_t a = html.find("IDML=32 ");
    const size_t b = html.find("IDML=31 ");
    const size_t c = html.find("IDML=33 ");
    // Only the last position needs this check: npos is the largest size_t, so a missing 32 or 31
    // would already fail one of the comparisons below.
    ASSERT_NE(std::string::npos, c);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // The question is a fieldset named after its first text.
    EXPECT_EQ(0u, html.find("<fieldset aria-labelledby=\"ML_31\" class=\""));
    // "</fieldset>" and the line break are 13 characters, so the closing tag must end the output.
    // The label is that of text 31, the first one added, although 32 comes first in the content.
    EXPECT_EQ(html.size() - 13, html.rfind("</fieldset>\r\n"));
}

TEST(ItemHtmlTest, StaticFramesKeepNoServeTimeIds) {
    TPageItem page;
    auto& question = AddItemTo(page, NewTestQuestion(2), {0, 0, 600, 300});
    // The question is not a top container, so its static frame drops both the attributes tag and
    // the check id tag, while the class name tag stays in either form.
    const std::string html = question.GetHtml(true, false, 0);
    EXPECT_EQ(std::string::npos, html.find("<#AddAttributes>"));
    EXPECT_EQ(std::string::npos, html.find("<#AddCheckID>"));
    EXPECT_NE(std::string::npos, html.find("<#CLASSNAME>"));
    // An item outside a page is not rendered.
    TTextItem loose;
    // Without a page there is no style engine, and the frame comes back empty instead of failing.
    EXPECT_EQ("", loose.GetHtml(false, false, 0));
}

TEST(ItemHtmlTest, TheBaseFrameOfATextItemInAMultiColumnContainer) {
    TPageItem page;
    // The bar is a multi-column container of width 300 and the text takes 100 of it, which is the
    // 33.33% looked for below.
    auto& bar = AddItemTo(page, std::make_unique<TNavigationBarItem>(), {0, 0, 300, 40});
    TTextItem& text = AddText(bar, {0, 0, 100, 40}, 7);
    EXPECT_EQ("<div class=\"position1z <#DRAGCLASSNAME>\" data-kivo-height=\"40\" data-kivo-top=\"0\" "
              "data-kivo-offset=\"0\" data-kivo-borderHeight=\"0\"  <#AddAttributes> >"
              "<div <#AddCheckID>  class=\" <#CLASSNAME> div1z\">\r\n<div id=\"ML_7\" style=\" margin-top: 0px;"
              "margin-bottom: 0px;padding-right: 0px;padding-left: 0px;text-indent: 0px;text-align: left;\">\r\n"
              "<#MLText IDML=7 >\r\n</div></div></div>\r\n",
              text.GetHtml(false, false, 0));
    // The width is not in the element but in the rule of its position class. The sheet must be
    // read after GetHtml, since rendering is what asks the engine for that class.
    const std::string sheet = page.GetStyleEngine().GetStyleSheet(false, false);
    EXPECT_NE(std::string::npos, sheet.find("33.33%")) << sheet;
}

TEST(ItemHtmlTest, EmailCellsTakeTheFirstOpaqueBackgroundUpTheTree) {
    TPageItem page;
    auto& question = AddItemTo(page, NewTestQuestion(2), {0, 0, 600, 300});
    TTextItem& text = AddText(question, {10, 10, 110, 30}, 4);
    // Nothing up the tree is opaque yet, so the answer is the white fallback.
    EXPECT_EQ(0x00FFFFFF, TDrawingItem::GetEffectiveBackgroundColor(text));
    auto& background = Attr<TBackGroundAttribute>(question, "TBackGroundAttribute");
    background.Transparent = false;
    background.Color = 0x00336699;
    EXPECT_EQ(0x00336699, TDrawingItem::GetEffectiveBackgroundColor(text));
    const std::string cell = text.GetHtml(false, true, 0);
    // The colour's low byte is red, so 0x00336699 is written in HTML order as #996633.
    EXPECT_NE(std::string::npos, cell.find("#996633")) << cell;
    EXPECT_EQ("t.gif", TDrawingItem::GetTransparentImageSource(true));
    EXPECT_EQ("<#Transparent>", TDrawingItem::GetTransparentImageSource(false));
}

TEST(ItemHtmlTest, TextContentMergeFieldsAndMargins) {
    TPageItem page;
    auto& question = AddItemTo(page, NewTestQuestion(2), {0, 0, 600, 300});
    TTextItem& title = AddText(question, {0, 0, 600, 20}, 40);
    TTextItem& later = AddText(question, {10, 120, 300, 140}, 41);
    EXPECT_EQ((TMargins{3, 1, 3, 1}), title.GetMargins());
    EXPECT_EQ((TMargins{8, 1, 3, 1}), later.GetMargins());
    EXPECT_EQ("ML_41", later.GetElementId());
    Attr<TMergeFieldAttribute>(later, "TMergeFieldAttribute").A = true;
    const std::string merged = later.GetHtml(false, false, 0);
    // The last two numbers of the element id are the text's left and top, 10 and 120.
    EXPECT_NE(std::string::npos, merged.find("<DIV ID=\"MF_0_0_0_0_10_120\">")) << merged;
    EXPECT_NE(std::string::npos, merged.find("<#MergeField FieldViewType=0 FieldOrderIndex=0 IDQuestionItem=0 "
                                             "IDAnswerItem=0>"));
    const std::string stat = later.GetHtml(true, false, 0);
    EXPECT_EQ(std::string::npos, stat.find("MergeField"));
    // A static page has no serving code to fill the merge field tag, so a plain "#" stands in its
    // place.
    EXPECT_NE(std::string::npos, stat.find(">#<")) << stat;
}

TEST(ItemHtmlTest, PreparedTextsNameTheirPosition) {
    TPageItem page;
    auto& question = AddItemTo(page, NewTestQuestion(2), {0, 100, 600, 300});
    TTextItem& text = AddText(question, {35, 20, 300, 40}, 40);
    auto& attr = Attr<TTextAttributeBase>(text, "TTextAttribute");
    // The mark appears twice to show that every occurrence in the line is replaced, not just the
    // first.
    attr.PlainText().mSetStringList("en", TStringList{"at #TOPLEFT# and #TOPLEFT#"});
    // Preparing writes the HTML text from the plain text, so the result is read from HtmlText and
    // the plain text is only the input.
    text.PrepareTree(nullptr, "en", "en", false, false);
    const TStringList& lines = attr.HtmlText().mGetStringList("en");
    ASSERT_FALSE(lines.empty());
    // The question's top of 100 plus the text's 20 gives 120, followed by the left of 35.
    EXPECT_NE(std::string::npos, MarkedToUTF8(lines[0]).find("at 12035 and 12035")) << lines[0];
}

TEST(ItemHtmlTest, EmailTextsGetALinkRuleWithoutUnderline) {
    TPageItem page;
    auto& question = AddItemTo(page, NewTestQuestion(2), {0, 0, 600, 300});
    TTextItem& text = AddText(question, {10, 10, 110, 30}, 4);
    // Called for its effect on the page's style sheet; the returned cell is not needed. The rule
    // is bound to the text's element id, ML_4.
    text.GetHtml(false, true, 0);
    const std::string sheet = page.GetStyleEngine().GetStyleSheet(false, false);
    EXPECT_NE(std::string::npos, sheet.find("#ML_4 a")) << sheet;
    EXPECT_NE(std::string::npos, sheet.find("text-decoration:none;")) << sheet;
}

TEST(ItemHtmlTest, PicturesLinksAndButtons) {
    TPageItem page;
    auto& image = AddItemTo(page, std::make_unique<TImageItem>(), {10, 10, 110, 60});
    auto& picture = Attr<TImageAttribute>(image, "TImageAttribute");
    picture.ImageId = 5;
    picture.AltText = "a \"quoted\" <alt>";
    // Without stretching there is no fixed content height, which -1 says; once stretched it is the
    // rectangle's height, 30.
    EXPECT_EQ(-1, image.GetContentHeight({0, 0, 10, 30}));
    picture.Stretch = true;
    EXPECT_EQ(30, image.GetContentHeight({0, 0, 10, 30}));
    auto& link = Attr<TLinkAttribute>(image, "TLinkAttribute");
    // A link of blanks counts as no link, so no anchor element may be written.
    link.U = "   ";
    EXPECT_EQ(std::string::npos, image.GetHtml(false, false, 0).find("<a "));
    // Quotes and the ampersand must be escaped, or the quote would end the href attribute early.
    link.U = "https://example.org/?a=\"b\"&c=1";
    // The class numbers come from the page's style engine. This is the second rendering of the
    // picture, and it still gets position1z, because an equal position reuses its class; the
    // button below, placed elsewhere, gets position2z.
    EXPECT_EQ("<div class=\"position1z <#DRAGCLASSNAME>\" data-kivo-height=\"50\" data-kivo-top=\"10\" "
              "data-kivo-offset=\"0\" data-kivo-borderHeight=\"0\"  <#AddAttributes> >"
              "<div <#AddCheckID>  class=\" <#CLASSNAME> div2z\"><a id=\"ML_0\" "
              "href=\"https://example.org/?a=&quot;b&quot;&amp;c=1\" target=\"_blank\"><img  "
              "src=\"<#Image ID=5 width=0 height=0 >\" border=\"0\" class=\"img1z\" id=\"imgid5i\"></a></div></div>\r\n",
              image.GetHtml(false, false, 0));

    auto& button = AddItemTo(page, std::make_unique<TButtonItem>(), {10, 100, 110, 140});
    // A browser submits a click on an image input as its name with ".x" and ".y" added, so the
    // field to look for is the input's name plus ".x".
    EXPECT_EQ("TButtonItemX2.x", TButtonItem::GetClickFieldName(2));
    EXPECT_EQ((TMargins{3, 3, 3, 3}), button.GetMargins());
    Attr<TImageAttribute>(button, "TImageAttribute").ImageId = 6;
    EXPECT_EQ("<div class=\"position2z <#DRAGCLASSNAME>\" data-kivo-height=\"40\" data-kivo-top=\"100\" "
              "data-kivo-offset=\"0\" data-kivo-borderHeight=\"0\"  <#AddAttributes> >"
              "<div <#AddCheckID>  class=\" <#CLASSNAME> div3z\"><input type=\"image\"  name=\"TButtonItemX1\"  "
              "<#PrintUndo> <#AltButton Action=\"1\">  src=\"<#Image ID=6 width=0 height=0 >\" border=\"0\" "
              "class=\"img1z\" id=\"imgid6i\"></div></div>\r\n",
              button.GetHtml(false, false, 0));
    // Mode 1 must leave a hidden element and no input that could be clicked.
    const std::string printed = button.GetHtml(false, false, 1);
    EXPECT_NE(std::string::npos, printed.find("style=\"display:none\"")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("type=\"image\""));
}

TEST(ItemHtmlTest, TheNavigationBarPlacesItsColumns) {
    struct Case {
        int32_t Width;
        TRect Middle;
    };
    // The outer columns take a quarter of the width rounded to tens and the middle takes the rest.
    // 610 gives 152.5 and so 150, leaving the middle to end at 460; 620 gives 155 and so 160, with
    // the middle from 160 to 460.
    for (const Case& c : {Case{600, {150, 0, 450, 40}}, Case{610, {150, 0, 460, 40}}, Case{620, {160, 0, 460, 40}}}) {
        TPageItem page;
        auto& bar = AddItemTo(page, std::make_unique<TNavigationBarItem>(), {0, 0, 100, 40});
        for (int i = 0; i < 3; ++i) {
            AddItemTo(bar, std::make_unique<TButtonItem>());
        }
        // The buttons were added without rectangles; setting the bar's rectangle is what places
        // them.
        bar.SetAbsoluteRect({0, 0, c.Width, 40});
        EXPECT_EQ(c.Middle, bar.GetChild(1)->GetAbsoluteRect()) << c.Width;
        // The last column must end exactly at the bar's edge, so rounding leaves no gap there.
        EXPECT_EQ(c.Width, bar.GetChild(2)->GetAbsoluteRect().Right);
    }
}

TEST(ItemHtmlTest, AProgressBarInTheBarFollowsItsVerticalAlignment) {
    TPageItem page;
    auto& bar = AddItemTo(page, std::make_unique<TNavigationBarItem>(), {0, 0, 100, 45});
    auto alignment = std::make_unique<TAlignmentAttribute>(true); // centre and middle
    bar.Attributes().AddAttribute(std::move(alignment));
    AddItemTo(bar, std::make_unique<TButtonItem>());
    auto& progress = AddItemTo(bar, CreateDrawingItem("TProgressBarItem"));
    // The middle line is at 100 + 20 = 120, and the bar, 12 high, lies 6 to either side of it: 114
    // to 126. The button beside it still fills its column, 600 / 4 = 150 wide and the full 45
    // high.
    bar.SetAbsoluteRect({0, 100, 600, 145}); // M = 22.5 rounded to 20
    EXPECT_EQ(114, progress.GetAbsoluteRect().Top);
    EXPECT_EQ(126, progress.GetAbsoluteRect().Bottom);
    EXPECT_EQ((TRect{0, 100, 150, 145}), bar.GetChild(0)->GetAbsoluteRect());
}

TEST(ItemHtmlTest, ABarAcceptsOnlyBlocksAndOnlyWithThreeChildren) {
    TNavigationBarItem bar;
    TButtonItem button;
    // An empty bar refuses even a button, the kind of item it accepts once it has three children.
    EXPECT_FALSE(bar.CanAcceptChild(button));
    for (int i = 0; i < 3; ++i) {
        AddItemTo(bar, std::make_unique<TImageItem>());
    }
    EXPECT_TRUE(bar.CanAcceptChild(button));
    EXPECT_FALSE(bar.CanAcceptChild(TTextItem()));
    EXPECT_FALSE(bar.CanRemoveChild(button));
    // A multi-column container never hit-tests its children.
    bar.SetAbsoluteRect({0, 0, 300, 40});
    // The point lies over the middle column, yet the bar itself is returned.
    EXPECT_EQ(&bar, bar.HitTest({160, 20}));
}

TEST(ItemHtmlTest, CopyChildrenReplacesTheTargetsChildrenByIndependentCopies) {
    TNavigationBarItem source;
    TTextItem& text = AddText(source, {1, 2, 3, 4}, 9);
    TNavigationBarItem target;
    // This picture is there to be removed: if copying appended to the target, the count below
    // would be 2.
    AddItemTo(target, std::make_unique<TImageItem>());
    source.CopyChildren(target);
    ASSERT_EQ(1, target.ChildCount());
    EXPECT_EQ("TTextItem", target.GetChild(0)->ClassName());
    EXPECT_NE(&text, target.GetChild(0));
    // Changed after copying, so a copy that shared the rectangle with its source would show 50
    // instead of 1.
    text.Rect.Left = 50;
    EXPECT_EQ(1, target.GetChild(0)->Rect.Left);
}

TEST(ItemHtmlTest, ColumnsTakeTheContainersAlignment) {
    TNavigationBarItem bar;
    bar.Attributes().AddAttribute(std::make_unique<TAlignmentAttribute>(false));
    auto& alignment = Attr<TAlignmentAttribute>(bar, "TAlignmentAttribute");
    alignment.Left = false;
    alignment.Right = true;
    TTextItem& text = AddText(bar, {}, 1);
    // Lists the attribute keys in stored order, so that the order can be compared before and
    // after.
    const auto keys = [](const TDrawingItem& item) {
        std::vector<std::string> out;
        for (int i = 0; i < item.Attributes().Count(); ++i) {
            out.push_back(item.Attributes().KeyAt(i));
        }
        return out;
    };
    const std::vector<std::string> before = keys(text);
    // If the alignment were the last key, removing it and appending the clone would give the same
    // order, and the comparison below would prove nothing.
    ASSERT_NE(before.back(), "TAlignmentAttribute");
    bar.PropagateAlignment();
    // The clone stands where the child's own alignment stood: its stored form keeps its order.
    EXPECT_EQ(before, keys(text));
    EXPECT_TRUE(Attr<TAlignmentAttribute>(text, "TAlignmentAttribute").Right);
    // Propagation also reaches the text's paragraph defaults; changing the alignment attribute
    // alone would not be enough.
    EXPECT_EQ(paRight, Attr<TTextAttributeBase>(text, "TTextAttribute").ParagraphDefaults().Alignment);
}

TEST(ItemHtmlTest, NamesAreCutAtACharacterBoundary) {
    TTextItem item;
    std::string marked(1, UTF8Marker);
    // The marker and 253 letters make 254 bytes, so the limit of 255 would keep only the first
    // byte of "é". The whole character is dropped and 254 bytes remain.
    marked += std::string(253, 'a') + "\xC3\xA9\xC3\xA9"; // 258 bytes, the cut falls inside "é"
    item.SetName(marked);
    EXPECT_EQ(254u, item.Name.size());
    // The bytes E2 80 99 are the typographic apostrophe, which is stored as a plain one. The
    // literal is split because the "e" that follows is a hex digit and would be read as part of
    // the \x99 escape.
    item.SetName(std::string(1, UTF8Marker) + "l\xE2\x80\x99" "ete");
    EXPECT_EQ(std::string(1, UTF8Marker) + "l'ete", item.Name);
    // Without the marker the cut falls at the full 255 bytes.
    item.SetName(std::string(300, 'x'));
    EXPECT_EQ(255u, item.Name.size());
}

} // namespace
} // namespace oxbrow
