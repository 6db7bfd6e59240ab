// The page blocks: what each writes in its frame in the interactive, static and printed
// renderings; and every class of the page's own units through both stream forms.
#include "items/PageBlocks.h"

#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/ValueStream.h"
#include "items/HintItem.h"
#include "items/ItemStreams.h"
#include "items/PageItem.h"
#include "items/TopContainer.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// The content a block puts in its frame: the text between the frame's inner start tag and its
// end tags.
std::string ContentOf(const std::string& html) {
    // The frame is found by its class marker, and the first quote and bracket after it close the
    // inner start tag. Without the marker the inner find gives npos, the outer find then starts at
    // npos and gives npos too, so the next test catches it.
    const size_t start = html.find("\">", html.find("class=\" <#CLASSNAME>"));
    const std::string end = "</div></div>\r\n";
    // The length is tested before the compare, because html.size() - end.size() would wrap round
    // for a shorter text. The failure text carries the whole html, so a failed expectation shows
    // what was written.
    if (start == std::string::npos || html.size() < end.size() || html.compare(html.size() - end.size(), end.size(), end) != 0) {
        return "<no frame: " + html + ">";
    }
    // Both ends are cut off: the 2 characters of the closing quote and bracket at start, and the
    // 14 characters of the end tags with their line break.
    return html.substr(start + 2, html.size() - end.size() - start - 2);
}

// A page with a top container, ready to take blocks. The default rect is 100 wide and 30 high,
// which is where the 100px, 30px and 28 in the expected texts come from.
struct TBlockPage {
    template <class T> T& Add(TRect rect = {10, 10, 110, 40}) {
        return AddItemTo(*top, std::make_unique<T>(), rect);
    }
    // Renders one block by itself with no title, not responsive and not for e-mail. Mode 0 is the
    // interactive rendering and mode 1 the printed one; isStatic may be combined with either.
    std::string Html(TDrawingItem& item, bool isStatic = false, uint8_t mode = 0) {
        std::string html;
        item.GetHtml(isStatic, "", false, false, mode, 0, 0, html);
        return html;
    }
    TPageItem page;
    // The initializer uses page, so page has to stay declared above top: members are initialized
    // in the order of their declaration.
    TTopContainerItem* top = &AddItemTo(page, std::make_unique<TTopContainerItem>(), {10, 10, 610, 410});
};

// The live rendering leaves placeholders for the numbers, while the static one writes sample
// values: 10 and 90 percent for the bar, and marks between # signs for the percentage and the page
// number.
TEST(PageBlocksTest, ProgressBarAndPercentage) {
    TBlockPage p;
    auto& bar = p.Add<TProgressBarItem>();
    Attr<TProgressColorAttribute>(bar, "TProgressColorAttribute").PC = 0x0000FF00;
    EXPECT_EQ("", p.Html(bar, false, 1)); // not even its frame on paper
    const std::string table = "<table style=\"width:100%;height:100%;\" border=\"0\" cellpadding=\"0\" "
                              "cellspacing=\"0\"> <tr>";
    EXPECT_EQ(table + "<td width=\"<#ProgressBar>%\" bgcolor=\"#00FF00\"></td><td width=\"<#InvProgressBar>%\" "
                      "></td></tr></table>",
              ContentOf(p.Html(bar)));
    // While the background was transparent the second cell had no bgcolor. Once it is opaque the
    // rest of the bar takes its colour, here white, beside the green done part.
    auto& background = Attr<TBackGroundAttribute>(bar, "TBackGroundAttribute");
    background.Transparent = false;
    background.Color = 0x00FFFFFF;
    // 30 high less the two border sides.
    EXPECT_EQ(table + "<td width=\"10%\" bgcolor=\"#00FF00\"></td><td width=\"90%\" bgcolor=\"#FFFFFF\"><img "
                      "src=\"t.gif\" height=\"28\" width=\"1\"></td></tr></table>",
              ContentOf(p.Html(bar, true)));

    auto& percent = p.Add<TProgressPercentItem>({10, 50, 110, 80});
    Attr<TTextAttributeBase>(percent, "TTextAttribute").ID = 9;
    // On paper the percentage keeps its frame and leaves it empty, unlike the bar, which writes
    // nothing at all. That is why this check goes through ContentOf and the one for the bar does
    // not.
    EXPECT_EQ("", ContentOf(p.Html(percent, false, 1)));
    const std::string shown = ContentOf(p.Html(percent));
    EXPECT_EQ(0U, shown.find("\r\n<div id=\"ML_9\" style=\" \">\r\n"));
    EXPECT_NE(std::string::npos, shown.find("<#ProgressBar> %"));
    EXPECT_NE(std::string::npos, ContentOf(p.Html(percent, true)).find("#%#"));

    auto& page = p.Add<TCurrentPageItem>({10, 90, 110, 120});
    EXPECT_NE(std::string::npos, ContentOf(p.Html(page)).find("<#CurrentPage>"));
    EXPECT_NE(std::string::npos, ContentOf(p.Html(page, false, 1)).find("<#CurrentPageForPrinting>"));
    EXPECT_NE(std::string::npos, ContentOf(p.Html(page, true)).find("#P#"));
    EXPECT_TRUE(p.page.HasProgressItem());
}

// Checks beginning with EXPECT_EQ(0U, ...find(...)) ask that the content starts with the given
// text; what follows it is left open.
TEST(PageBlocksTest, FlashScriptAndPrintBlocks) {
    TBlockPage p;
    auto& flash = p.Add<TFlashItem>();
    Attr<TFlashAttribute>(flash, "TFlashAttribute").ImageId = 3;
    EXPECT_EQ("<embed src=\"<#Image ID=3>\" width=\"100px\" height=\"30px\" type=\"application/x-shockwave-flash\">"
              "</embed>",
              ContentOf(p.Html(flash)));
    // On paper an image of the same size holds the place of the embed tag. The static flag changes
    // just its source, from the placeholder to t.gif.
    EXPECT_EQ("<img src=\"<#Transparent>\" width=\"100px\" height=\"30px\">", ContentOf(p.Html(flash, false, 1)));
    EXPECT_EQ("<img src=\"t.gif\" width=\"100px\" height=\"30px\">", ContentOf(p.Html(flash, true, 1)));
    auto& location = Attr<TUrlLocationAttribute>(flash, "TUrlLocationAttribute");
    // With UU set the address in UL is used in place of the stored image 3. It goes into an
    // attribute, so & must come out as &amp; and the quotes as &quot;.
    location.UU = true;
    location.UL = "https://example.invalid/m.swf?a=1&b=\"x\"";
    EXPECT_EQ(0U, ContentOf(p.Html(flash)).find("<embed src=\"https://example.invalid/m.swf?a=1&amp;b=&quot;x&quot;\""));

    auto& script = p.Add<TEmptyItem>({10, 50, 110, 80});
    // The script block is the opposite case: its text is markup, so tags and quotes must reach the
    // page unescaped.
    Attr<TScriptAttribute>(script, "TScriptAttribute").S = "<b>bold</b><script>var a = \"x\";</script>";
    EXPECT_EQ("<b>bold</b><script>var a = \"x\";</script>", ContentOf(p.Html(script)));

    auto& print = p.Add<TPrintButtonItem>({10, 90, 110, 120});
    Attr<TImageAttribute>(print, "TImageAttribute").ImageId = 4;
    // The static button is a plain image without the AltButton placeholder, so nothing in it
    // refers to an action.
    const std::string still = ContentOf(p.Html(print, true));
    EXPECT_EQ(0U, still.find("<img  name=\"print \"  src="));
    EXPECT_EQ(std::string::npos, still.find("AltButton"));
    // Stored with the next-page action (as a new one is), it still posts the print action.
    ASSERT_EQ(1, Attr<TActionAttribute>(print, "TActionAttribute").A);
    EXPECT_EQ(0U, ContentOf(p.Html(print, false, 1))
                      .find("<img  name=\"print\"  style=\"display:none\" "
                            "<#AltButton Action=\"3\">  src="));
    EXPECT_EQ(0U, ContentOf(p.Html(print))
                      .find("<input type=\"image\"  name=\"TButtonItemX3\"   "
                            "onclick=\"ChangeTarget()\" <#AltButton Action=\"3\">  src="));
    EXPECT_TRUE(p.page.HasPrintButton());
}

TEST(PageBlocksTest, AGotoLinkGetsItsAddressWhenPrepared) {
    TBlockPage p;
    auto& go = p.Add<TGotoItem>();
    // The link attribute is taken away first, so the address read below can come from nowhere but
    // PrepareTree, which has to add the attribute itself. With no page chosen the target is -1.
    go.Attributes().Remove("TLinkAttribute");
    go.PrepareTree(nullptr, "en", "en", false, false);
    EXPECT_EQ("javascript:<#JSPrintUndo>GotoPage('-1');", Attr<TLinkAttribute>(go, "TLinkAttribute").U);
    Attr<TGotoPageAttribute>(go, "TGotoPageAttribute").GTP = 12;
    // Preparing again must replace the address made the first time: -1 becomes 12 and does not
    // stick.
    go.PrepareTree(nullptr, "en", "en", false, false);
    EXPECT_EQ("javascript:<#JSPrintUndo>GotoPage('12');", Attr<TLinkAttribute>(go, "TLinkAttribute").U);
    const std::string html = p.Html(go);
    EXPECT_EQ(std::string::npos, html.find("#IDPageOrIDDocument"));
    EXPECT_EQ(4, Attr<TActionAttribute>(go, "TActionAttribute").A);
    EXPECT_TRUE(p.page.HasGotoItem());
    std::string page;
    // The hidden input is written by the page and not by the block, so the whole page is rendered
    // here. HasGotoItem is what makes the page add it.
    p.page.GetHtml(false, "", false, false, 0, 0, 0, page);
    EXPECT_NE(std::string::npos, page.find("<input type=\"hidden\" name=\"TGotoItemX4\" value=\"\">"));
}

// Every class of the page's units, through the factory and both stream forms (with their
// default attributes), and cloned.
TEST(PageBlocksTest, EveryPageClassTravelsWholeInBothForms) {
    auto page = std::make_unique<TPageItem>(true);
    auto* top = &AddItemTo(*page, std::make_unique<TTopContainerItem>(), {10, 10, 610, 410});
    int32_t n = 1;
    for (const char* name : {"TFlashItem", "TEmptyItem", "TProgressBarItem", "TProgressPercentItem",
                             "TCurrentPageItem", "TPrintButtonItem", "TGotoItem", "THintItem"}) {
        std::unique_ptr<TDrawingItem> item = CreateDrawingItem(name);
        ASSERT_EQ(name, item->ClassName());
        item->Name = std::string("n") + name;
        // Four different numbers for each block, {1, 2, 3, 4} and then {2, 4, 6, 8}, so that
        // swapped sides or swapped blocks would change the bytes.
        item->Rect = {n, n * 2, n * 3, n * 4};
        ++n;
        top->AddChild(item.release());
    }
    const TBytes tags = WrittenTags([&](TAnsiEncodeWriter& writer) { SaveItemWithClassName(writer, *page); });
    std::unique_ptr<TDrawingItem> fromTags;
    ReadTags(tags, [&](TAnsiDecodeReader& reader) { fromTags = LoadItemWithClassName(reader); });
    ASSERT_NE(nullptr, fromTags);
    // Loading is checked by writing the loaded page again and comparing bytes, which covers every
    // value the stream carries without naming the fields. The binary form below is checked the
    // same way.
    EXPECT_EQ(tags, WrittenTags([&](TAnsiEncodeWriter& writer) { SaveItemWithClassName(writer, *fromTags); }));
    const TBytes binary = WrittenValues([&](TP_UTF8Writer& writer) { WriteItemWithClassName(writer, *page); });
    std::unique_ptr<TDrawingItem> fromBinary;
    ReadValues(binary, [&](TP_UTF8Reader& reader) { fromBinary = ReadItemWithClassName(reader); });
    ASSERT_NE(nullptr, fromBinary);
    EXPECT_EQ(binary, WrittenValues([&](TP_UTF8Writer& writer) { WriteItemWithClassName(writer, *fromBinary); }));
    EXPECT_EQ(tags, WrittenTags([&](TAnsiEncodeWriter& writer) { SaveItemWithClassName(writer, *page->Clone()); }));
}

// The top container and the blocks write the item base's forms: fixed bytes of a top container
// holding one block.
TEST(PageBlocksTest, TheBodyAndItsBlocksWriteTheBaseForms) {
    TTopContainerItem top;
    // The constructor's attributes are removed, from the block as well, so the expected bytes hold
    // the item's own values and no attribute data.
    top.Attributes().Clear();
    top.Name = "Body";
    top.Rect = {10, 10, 610, 410};
    auto block = std::make_unique<TEmptyItem>();
    block->Attributes().Clear();
    block->Rect = {1, 2, 3, 4};
    top.AddChild(block.release());
    // The 8 counts the name=value entries that follow, which stand in alphabetical order. The $1
    // before the class name is the number of children; the block, having none, ends with $0.
    const TBytes tags = Strs({"*", "8", "A=-1", "B=410", "C=-1", "D=0", "L=10", "N=$Body", "R=610", "T=10", "$0", "$1",
                              "$TEmptyItem", "*", "8", "A=-1", "B=4", "C=-1", "D=0", "L=1", "N=", "R=3", "T=2", "$0",
                              "$0"});
    EXPECT_EQ(tags, WrittenEncoded(top));
    TBytes binary;
    Str(binary, "Body");
    // The binary form has no names, so order is everything: the rect goes as left, top, right,
    // bottom, and the last number is the count of children.
    for (int32_t v : {0, 10, 10, 610, 410, 0, 1}) {
        Int(binary, v);
    }
    Str(binary, "TEmptyItem");
    Str(binary, "");
    for (int32_t v : {0, 1, 2, 3, 4, 0, 0}) {
        Int(binary, v);
    }
    EXPECT_EQ(binary, WrittenBinary(top));
    TTopContainerItem back;
    EXPECT_EQ(0, LoadBinary(binary, back));
    ASSERT_EQ(1, back.ChildCount());
    EXPECT_EQ("TEmptyItem", back.GetChild(0)->ClassName());
}

} // namespace
} // namespace oxbrow
