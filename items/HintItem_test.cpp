// The hint item: its filled template, where its box opens, and its pop-up taken out where no
// mouse can show it.
#include "items/HintItem.h"

#include <gtest/gtest.h>

#include <tuple>

#include "items/PageItem.h"
#include "items/TopContainer.h"
#include "styling/FormattedTextHtml.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/FakeItemPage.h"

namespace oxbrow {
namespace {

// Builds the page the tests share: a top container holding a hint item of 100 by 40 pixels.
// Picture id 5, picture size 40 by 30 and text id 77 come back in the expected HTML. The hint and
// attribute pointers lead into the page's tree, so they are valid only as long as the fixture.
struct THintPage {
    THintPage() {
        auto& top = AddItemTo(page, std::make_unique<TTopContainerItem>(), {10, 10, 610, 410});
        hint = &AddItemTo(top, std::make_unique<THintItem>(), {10, 10, 110, 50});
        auto& image = dynamic_cast<TImageAttribute&>(*hint->Attributes().FindAttribute("TImageAttribute"));
        image.ImageId = 5;
        image.Width = 40;
        image.Height = 30;
        attribute = dynamic_cast<THintAttribute*>(hint->Attributes().FindAttribute("THintAttribute"));
        dynamic_cast<TTextAttributeBase&>(attribute->Text()).ID = 77;
        auto& alignment = dynamic_cast<TAlignmentAttribute&>(*hint->Attributes().FindAttribute("TAlignmentAttribute"));
        // A picture at the item's left edge makes the last argument of the mouse-over call 0.
        alignment.Center = false;
        alignment.Left = true;
    }
    std::string Html(bool isStatic = false, bool forEmail = false, uint8_t mode = 0) {
        std::string html;
        hint->GetHtml(isStatic, "", false, forEmail, mode, 0, 0, html);
        return html;
    }
    TPageItem page;
    THintItem* hint = nullptr;
    THintAttribute* attribute = nullptr;
};

// The filled template inside the item's frame.
std::string Content(const std::string& html) {
    const size_t start = html.find("<div class=KivoHint>");
    const std::string frameEnd = "</div></div>\r\n";
    // The size check must come before the subtraction below: size_t would wrap round if fewer than
    // the frame end's 14 characters followed the start. The marker text matches no expected
    // template, so a rendering without a hint fails its comparison.
    if (start == std::string::npos || html.size() < start + frameEnd.size()) {
        return "<no hint>";
    }
    return html.substr(start, html.size() - start - frameEnd.size());
}

const std::string Picture = "<img  src=\"<#Image ID=5 width=0 height=0 >\" border=\"0\" class=\"img1z\" id=\"imgid5i\">";

TEST(HintItemTest, TheTemplateIsFilledFromTheHintAttribute) {
    THintPage t;
    const auto& text = dynamic_cast<const TTextAttributeBase&>(t.attribute->Text());
    // The style text is built with the same GetCss calls, so the test fixes its place and order,
    // character style before paragraph style, and not its wording.
    const std::string css = GetCss(text.CharacterDefaults(), 0, false, 12, 16) + GetCss(text.ParagraphDefaults(), false, 0);
    EXPECT_EQ("<div class=KivoHint>\r\n"
              "\t<div class=KivoHint_HintLayer style=\"width:100%;\">\r\n"
              "\t\t<div class=KivoHint_HintBox  {$IDHint} style=\"{$VisibleHint}; width: 250px;border: 1px solid "
              "#000000;background-color: #FFFFE1;left: 0px; top: 30px;\">\r\n"
              "\t\t\t<div class=KivoHint_HintContent style=\"width: 240px;" + css + "\"><#MLText IDML=77 ></div>\r\n"
              "\t\t</div>\r\n"
              "\t</div>\r\n"
              "\t<a href=\"#\" onclick=\"return(false);\" style=\"width: {$ImageWidth}px; height: {$ImageHeight}px;\" "
              "onmouseover=\"SetKivoHintVisible(this, true, 2, 0);\" onmouseout=\"SetKivoHintVisible(this, false, "
              "false, 0);\">\r\n"
              "\t\t" + Picture + "\r\n"
              "\t</a>\r\n"
              "</div>",
              Content(t.Html()));

    // Without a pop-up where no mouse shows it: static, e-mail and printed renderings.
    const std::string plain = "<div class=KivoHint>\t<a href=\"#\" onclick=\"return(false);\" style=\"width: "
                              "{$ImageWidth}px; height: {$ImageHeight}px;\" >\r\n\t\t";
    // Position 0 means the link follows the opening div at once, with no hint layer between them
    // and no mouse handlers in its tag.
    EXPECT_EQ(0U, Content(t.Html(false, false, 1)).find(plain));
    EXPECT_EQ(0U, Content(t.Html(true)).find(plain));
    EXPECT_EQ(std::string::npos, t.Html(true).find("onmouse"));
    EXPECT_EQ(std::string::npos, t.Html(true).find("HintBox"));
}

TEST(HintItemTest, TheBoxOpensByItsAlignmentMode) {
    // The picture is 40 by 30; the hint box 250 wide with a 1-pixel border on all sides.
    for (const auto& [mode, alignMode, left] : std::vector<std::tuple<uint8_t, std::string, int>>{
             {0, "2", 0}, {1, "1", -252}, {2, "1", 40}, {3, "0", -252}, {4, "0", 40}, {9, "{$AlignMode}", 0}}) {
        // Minus 252 is the box's 250 pixels plus two 1-pixel borders, which puts the box left of
        // the picture; 40 is the picture's width, which puts it to the right. Mode 9 lies outside
        // 0 to 4: the offset is 0 and the placeholder stays in the call. The top is the picture's
        // height, 30, for every mode.
        THintPage t;
        t.attribute->HA = mode;
        const std::string html = t.Html();
        EXPECT_NE(std::string::npos, html.find("left: " + std::to_string(left) + "px; top: 30px;")) << int(mode);
        EXPECT_NE(std::string::npos, html.find("SetKivoHintVisible(this, true, " + alignMode + ", 0);")) << int(mode);
    }
    // Centred and right-aligned pictures in the 100-pixel item shift the box with them; the
    // item's own left border counts.
    THintPage t;
    auto& alignment = dynamic_cast<TAlignmentAttribute&>(*t.hint->Attributes().FindAttribute("TAlignmentAttribute"));
    alignment.Left = false;
    alignment.Center = true;
    // (100 - 40) / 2 = 30 pixels lie to the left of the centred picture.
    EXPECT_NE(std::string::npos, t.Html().find("SetKivoHintVisible(this, true, 2, 30);"));
    auto& own = dynamic_cast<TBorderAttributeBase&>(*t.hint->Attributes().FindAttribute("TBorderAttribute"));
    own.Left = true;
    own.Width = 2;
    // The 2-pixel left border takes 2 off the 30.
    EXPECT_NE(std::string::npos, t.Html().find("SetKivoHintVisible(this, true, 2, 28);"));
    alignment.Center = false;
    alignment.Right = true;
    own.Right = true;
    // Right-aligned, 100 - 40 = 60, less 2 pixels of border on each side, gives 56.
    EXPECT_NE(std::string::npos, t.Html().find("SetKivoHintVisible(this, true, 2, 56);"));
}

TEST(HintItemTest, BorderSidesLinkAndStyle) {
    THintPage t;
    auto& border = t.attribute->Border();
    // With two sides off, the style names each remaining side instead of using the single border
    // property. The colour holds blue in its high byte, so 0x00FF0000 is written as #0000FF.
    border.Bottom = border.Right = false;
    border.Color = 0x00FF0000;
    t.attribute->Background().Transparent = true;
    auto& link = dynamic_cast<TLinkAttribute&>(*t.hint->Attributes().FindAttribute("TLinkAttribute"));
    link.U = "https://example.invalid/?a=1&b=\"2\"";
    link.T = 1;
    const std::string html = t.Html();
    EXPECT_NE(std::string::npos, html.find("width: 250px;border-top: 1px solid #0000FF;border-left: 1px solid "
                                           "#0000FF;background-color: transparent;left: 0px;"));
    EXPECT_NE(std::string::npos,
              html.find("<a href=\"https://example.invalid/?a=1&amp;b=&quot;2&quot;\"  target=\"_top\" style="));
    // Top and Left are still on; a width of 0 alone drops the border from the style.
    border.Width = 0;
    EXPECT_NE(std::string::npos, t.Html().find("width: 250px;background-color: transparent;"));

    EXPECT_TRUE(THintItem::PageHasHint(t.page));
    // A hint passed as the root does not count as its own hint.
    EXPECT_FALSE(THintItem::PageHasHint(*t.hint));
    // The page carries the style block in its head and serves the script.
    std::string page;
    t.page.GetHtml(false, "", false, false, 0, 0, 0, page);
    EXPECT_NE(std::string::npos, page.find(THintItem::GetHintStyle()));
    EXPECT_EQ(0U, THintItem::GetHintStyle().find("<style type=\"text/css\">"));
    EXPECT_EQ(THintItem::GetHintScript() + "\r\n", t.page.GetHintScript());
    // Without a hint the script is wholly empty, without even the line end.
    EXPECT_EQ("", TPageItem().GetHintScript());
}

} // namespace
} // namespace oxbrow
