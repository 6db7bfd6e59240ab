#include "items/PageBlocks.h"

#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/DesignerGlyphs.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "styling/DesignerDrawing.h"
#include "styling/FormattedTextHtml.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

// Filled during static initialization. A new block class needs an entry here and one in the table
// below, under the string its ClassName returns.
const TDrawingItemClassRegistrar registerPageBlocks{
    {"TFlashItem", NewDrawingItem<TFlashItem>},
    {"TEmptyItem", NewDrawingItem<TEmptyItem>},
    {"TProgressBarItem", NewDrawingItem<TProgressBarItem>},
    {"TProgressPercentItem", NewDrawingItem<TProgressPercentItem>},
    {"TCurrentPageItem", NewDrawingItem<TCurrentPageItem>},
    {"TPrintButtonItem", NewDrawingItem<TPrintButtonItem>},
    {"TGotoItem", NewDrawingItem<TGotoItem>},
};
const TItemKindRegistrar pageBlockKinds{
    {"TFlashItem", IsItemOf<TFlashItem>},
    {"TEmptyItem", IsItemOf<TEmptyItem>},
    {"TProgressBarItem", IsItemOf<TProgressBarItem>},
    {"TProgressPercentItem", IsItemOf<TProgressPercentItem>},
    {"TCurrentPageItem", IsItemOf<TCurrentPageItem>},
    {"TPrintButtonItem", IsItemOf<TPrintButtonItem>},
    {"TGotoItem", IsItemOf<TGotoItem>},
};

// The block's HTML rectangle's width and height.
std::pair<int32_t, int32_t> HtmlSize(const TDrawingItem& item) {
    // The size is that of the HTML rectangle, which is asked for separately from the rectangle
    // used for painting.
    const TRect r = item.GetHtmlRect(false);
    return {r.Right - r.Left, r.Bottom - r.Top};
}

// Shared by the constructors of the blocks that derive straight from TDrawingItem. The print
// button and the go-to-page link take their attributes from their own base classes instead.
void AddBlockAttributes(TDrawingItem& item) {
    AddNewAttribute<TLockAttribute>(item);
    AddNewAttribute<TAnchorAttribute>(item);
}

} // namespace

// ---- TFlashItem ----

TFlashItem::TFlashItem() {
    AddBlockAttributes(*this);
    AddNewAttribute<TFlashAttribute>(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddNewAttribute<TBorderAttribute>(*this);
    AddNewAttribute<TUrlLocationAttribute>(*this);
}

// Gives the movie's address in one of two forms. With id 42 and no container the static form is
// "imtmp42.swf" and the live one "<#Image ID=42>"; a missing flash attribute gives id -1 in both.
std::string TFlashItem::GetFlashSource(bool isStatic) const {
    const auto* flash = FindAttr<const TFlashAttribute>(*this, "TFlashAttribute");
    const int32_t id = flash != nullptr ? flash->ImageId : -1;
    if (isStatic) {
        // The container supplies the file extension; the fixed ".swf" stands in when there is none
        // to ask.
        const TImageContainer* container = flash != nullptr ? flash->GetContainer() : nullptr;
        return "imtmp" + IntToStr(id) + (container != nullptr ? container->GetFileExt() : std::string(".swf"));
    }
    return "<#Image ID=" + IntToStr(id) + ">";
}

void TFlashItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    const auto* flash = FindAttr<const TFlashAttribute>(*this, "TFlashAttribute");
    const TPicture* picture = flash != nullptr ? flash->GetPicture() : nullptr;
    if (picture != nullptr && picture->Graphic() != nullptr) {
        // Centres a 24 by 24 picture. With Left 10 and a width of 100, x is 10 + 76 / 2 = 48 and
        // the picture ends at 72. In a block narrower than 24 the offset turns negative and the
        // picture sticks out on both sides.
        const int32_t x = inner.Left + (inner.Right - inner.Left - 24) / 2;
        const int32_t y = inner.Top + (inner.Bottom - inner.Top - 24) / 2;
        canvas.StretchDraw({x, y, x + 24, y + 24}, *picture->Graphic());
    }
    PaintLockMark(*this, canvas, options);
}

// Gives the flash attribute the rectangle left inside the border, or the outer one when there is
// no border attribute, before the base class carries on with the preparation.
void TFlashItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                             bool forEmail, bool flag) {
    if (auto* flash = FindAttr<TFlashAttribute>(*this, "TFlashAttribute")) {
        const TRect outer = GetAbsoluteRectInsideBorder();
        const auto* border = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute");
        flash->SetSize(border != nullptr ? border->GetInnerRect(outer) : outer);
    }
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

void TFlashItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                         int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // No frame means nothing to fill, so the empty result is handed back as it is.
    if (html.empty()) {
        return;
    }
    const auto [w, h] = HtmlSize(*this);
    // A block 320 wide and 240 high gives width="320px" height="240px". Both branches below use
    // it, so the layout takes the same room on screen and on paper.
    const std::string size = " width=\"" + IntToStr(w) + "px\" height=\"" + IntToStr(h) + "px\"";
    std::string content;
    if (mode == 0) {
        const auto* location = FindAttr<const TUrlLocationAttribute>(*this, "TUrlLocationAttribute");
        // The address is an attribute value: its quotes and angle brackets as entities.
        const std::string source = location != nullptr && location->UU
                                       ? EncodeHtmlEntities(LinkAddressHtml(location->UL))
                                       : GetFlashSource(isStatic);
        content = "<embed src=\"" + source + "\"" + size + " type=\"application/x-shockwave-flash\"></embed>";
    } else {
        // A movie cannot play on paper, so an invisible picture holds its place.
        content = "<img src=\"" + GetTransparentImageSource(isStatic) + "\"" + size + ">";
    }
    ReplaceFirst(html, "#CONTENT#", content);
}

std::unique_ptr<TDrawingItem> TFlashItem::Clone() const {
    auto copy = std::make_unique<TFlashItem>();
    Assign(*copy);
    return copy;
}

// ---- TEmptyItem ----

TEmptyItem::TEmptyItem() {
    AddBlockAttributes(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddNewAttribute<TAlignmentAttribute>(*this);
    AddNewAttribute<TBorderAttribute>(*this);
    AddNewAttribute<TScriptAttribute>(*this);
}

// Shows the fixed word #SCRIPT# in place of the block's content, so the designer neither runs nor
// prints the script itself.
void TEmptyItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    // The font belongs to the canvas and keeps what earlier painting left in it, so name, size,
    // colour and both styles are set before the text is drawn.
    canvas.Font.Name = "Arial, Helvetica, sans-serif";
    canvas.Font.Size = 10;
    canvas.Font.Color = 0x00000000; // window text
    canvas.Font.Bold = false;
    canvas.Font.Italic = false;
    DrawTextLines({"#SCRIPT#"}, inner, AlignmentOf(*this), canvas);
    PaintLockMark(*this, canvas, options);
}

// Neither isStatic nor mode changes the content here: the same script text goes into the frame on
// screen and on paper.
void TEmptyItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                         int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    const auto* script = FindAttr<const TScriptAttribute>(*this, "TScriptAttribute");
    // The author's own HTML and script, as written.
    ReplaceFirst(html, "#CONTENT#", script != nullptr ? MarkedToUTF8(script->S) : std::string());
}

std::unique_ptr<TDrawingItem> TEmptyItem::Clone() const {
    auto copy = std::make_unique<TEmptyItem>();
    Assign(*copy);
    return copy;
}

// ---- TProgressBarItem ----

TProgressBarItem::TProgressBarItem() {
    AddBlockAttributes(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    auto& border = AddNewAttribute<TBorderAttribute>(*this);
    // The four sides are separate flags, and all are switched on for a full frame around the bar.
    border.Top = border.Left = border.Bottom = border.Right = true;
    border.Width = 1;
    AddNewAttribute<TProgressColorAttribute>(*this);
    auto& alignment = AddNewAttribute<TAlignmentAttribute>(*this);
    // Alignment is held as separate flags, so the left and top ones are cleared along with setting
    // centre and middle; otherwise two positions would be set on the same axis.
    alignment.Left = false;
    alignment.Center = true;
    alignment.Top = false;
    alignment.Middle = true;
}

void TProgressBarItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    const auto* colour = FindAttr<const TProgressColorAttribute>(*this, "TProgressColorAttribute");
    const auto* background = FindAttr<const TBackGroundAttributeBase>(*this, "TBackGroundAttribute");
    // A missing background attribute counts as white and transparent, and a missing progress
    // colour as 0. The same missing colour is 0 in GetHtml too.
    DrawProgressBar(inner, colour != nullptr ? colour->PC : 0, background != nullptr ? background->Color : 0x00FFFFFF,
                    background == nullptr || background->Transparent, canvas);
    PaintLockMark(*this, canvas, options);
}

// Draws the bar as a one-row table of two coloured cells, the first for the part done and the
// second for the rest.
void TProgressBarItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                               int32_t colSpan, int32_t rowSpan, std::string& html) {
    // Cleared before the mode test, so a caller that reuses its string gets an empty result on
    // paper and not the previous item's HTML.
    html.clear();
    if (mode != 0) {
        return;
    }
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    const auto* colour = FindAttr<const TProgressColorAttribute>(*this, "TProgressColorAttribute");
    const std::string progress = HtmlBgColorAttr(colour != nullptr ? colour->PC : 0, false);
    const auto* bg = FindAttr<const TBackGroundAttributeBase>(*this, "TBackGroundAttribute");
    // Without a background attribute the second cell carries no colour at all.
    const std::string background =
        bg != nullptr ? HtmlBgColorAttr(bg->Color, bg->Transparent) : std::string();
    const std::string table = "<table style=\"width:100%;height:100%;\" border=\"0\" cellpadding=\"0\" "
                              "cellspacing=\"0\"> <tr>";
    std::string content;
    if (isStatic) {
        const TRect outer = GetAbsoluteRectInsideBorder();
        const auto* border = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute");
        const TRect inner = border != nullptr ? border->GetInnerRect(outer) : outer;
        // The sample bar is fixed at 10 to 90. Its cells have no text, so a one-pixel-wide picture
        // holds the row open: an inner rectangle from 100 to 120 gives height="20".
        content = table + "<td width=\"10%\" " + progress + "></td><td width=\"90%\" " + background + "><img src=\"t.gif\" height=\"" +
                  IntToStr(inner.Bottom - inner.Top) + "\" width=\"1\"></td></tr></table>";
    } else {
        // The tags stand where the numbers go and the percent signs are already written, so the
        // tags must be filled with bare numbers.
        content = table + "<td width=\"<#ProgressBar>%\" " + progress + "></td><td width=\"<#InvProgressBar>%\" " +
                  background + "></td></tr></table>";
    }
    ReplaceFirst(html, "#CONTENT#", content);
}

std::unique_ptr<TDrawingItem> TProgressBarItem::Clone() const {
    auto copy = std::make_unique<TProgressBarItem>();
    Assign(*copy);
    return copy;
}

// ---- TProgressPercentItem and TCurrentPageItem ----

TProgressPercentItem::TProgressPercentItem() {
    AddBlockAttributes(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddNewAttribute<TAlignmentAttribute>(*this);
    AddNewAttribute<TBorderAttribute>(*this);
    AddNewAttribute<TLinkAttribute>(*this);
    AddNewAttribute<TTextAttribute>(*this);
}

// The words come from the caller and not from the text attribute, which is passed on to the
// conversion and supplies the element id. A missing attribute is passed on as null, with id 0.
std::string TProgressPercentItem::TextContent(std::string_view utf8Text, bool isStatic, bool forEmail) const {
    const auto* text = FindAttr<const TTextAttributeBase>(*this, "TTextAttribute");
    return BuildHtmlDiv(Utf8TextToHtml(utf8Text, text, false, isStatic, forEmail), "", text != nullptr ? text->ID : 0);
}

// Shared by the percentage and page number blocks, which differ in the marker they pass in.
void TProgressPercentItem::PaintWithText(TCanvas& canvas, const TPaintOptions& options, std::string_view shown) {
    if (auto* text = FindAttr<TTextAttributeBase>(*this, "TTextAttribute")) {
        // PaintText is not given the marker, so it has to be in the attribute before that call.
        // This changes the item itself: the marker stays stored for the paint language after
        // painting.
        text->PlainText().mSetStringList(options.Language, TStringList{std::string(shown)});
    }
    // The base class is named outright. A plain PaintItem call would be virtual, come back to this
    // method through the override and never end.
    TDrawingItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    PaintText(canvas, inner, options);
    PaintLockMark(*this, canvas, options);
}

void TProgressPercentItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    PaintWithText(canvas, options, "#%#");
}

void TProgressPercentItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                                   int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    // Mode 1 is tested first, so even the static form is blank there. Any other mode keeps the
    // text, unlike the progress bar, which is left out for every mode but 0.
    ReplaceFirst(html, "#CONTENT#", mode == 1 ? std::string() : TextContent(isStatic ? "#%#" : "<#ProgressBar> %", isStatic, forEmail));
}

std::unique_ptr<TDrawingItem> TProgressPercentItem::Clone() const {
    auto copy = std::make_unique<TProgressPercentItem>();
    Assign(*copy);
    return copy;
}

void TCurrentPageItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    PaintWithText(canvas, options, "#P#");
}

// Starts from the base item's frame and not from the percentage block's GetHtml, which would
// already have used up the #CONTENT# mark.
void TCurrentPageItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                               int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    // The static marker wins over the mode. The view points at string literals, which live as long
    // as the program, so it stays valid for the call below.
    const std::string_view text = isStatic ? "#P#" : (mode != 0 ? "<#CurrentPageForPrinting>" : "<#CurrentPage>");
    ReplaceFirst(html, "#CONTENT#", TextContent(text, isStatic, forEmail));
}

std::unique_ptr<TDrawingItem> TCurrentPageItem::Clone() const {
    auto copy = std::make_unique<TCurrentPageItem>();
    Assign(*copy);
    return copy;
}

// ---- TPrintButtonItem ----

TPrintButtonItem::TPrintButtonItem() {
    // This stored number has no effect on the HTML below, which uses PrintAction.
    AddNewAttribute<TActionAttribute>(*this, 1);
}

// Builds one of three buttons in the base item's frame: a plain picture when static, a hidden
// picture on paper, and a clickable image input on a live page.
void TPrintButtonItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                               int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    if (html.empty() || engine == nullptr) {
        // Without a style engine the button cannot be built, so the frame is thrown away as well
        // and the caller sees an absent item, not an unfilled mark.
        html.clear();
        return;
    }
    // A print button posts the print action whatever action it was stored with (a new one is
    // stored with the next-page action).
    const std::string action = IntToStr(PrintAction);
    // With PrintAction 3 the live tag is <#AltButton Action="3"> followed by a space, which keeps
    // it apart from whatever comes next. The static page gets no tag.
    const std::string altTag = isStatic ? "" : "<#AltButton Action=\"" + action + "\"> ";
    const auto* image = FindAttr<const TImageAttribute>(*this, "TImageAttribute");
    std::string button;
    if (isStatic) {
        button = BuildImageElement(*engine, image, isStatic, forEmail, false, "print ", "", -1, nullptr);
    } else if (mode != 0) {
        // The hidden style keeps the button itself off the printed sheet while its element remains
        // in the page.
        button = BuildImageElement(*engine, image, isStatic, forEmail, false, "print",
                                   " style=\"display:none\" " + altTag, -1, nullptr);
    } else {
        // The name is "TButtonItemX3", with a fixed prefix in place of this class's own name. The
        // true before it asks for an input that submits the page, and ChangeTarget is called on
        // the click ahead of that.
        button = BuildImageElement(*engine, image, isStatic, forEmail, true, "TButtonItemX" + action,
                                   "  onclick=\"ChangeTarget()\" " + altTag, -1, nullptr);
    }
    ReplaceFirst(html, "#CONTENT#", button);
}

std::unique_ptr<TDrawingItem> TPrintButtonItem::Clone() const {
    auto copy = std::make_unique<TPrintButtonItem>();
    Assign(*copy);
    return copy;
}

// ---- TGotoItem ----

TGotoItem::TGotoItem() {
    // The link button's constructor has already run and stored action 1, so the existing attribute
    // is changed to 4.
    if (auto* action = FindAttr<TActionAttribute>(*this, "TActionAttribute")) {
        action->A = 4;
    }
    AddNewAttribute<TGotoPageAttribute>(*this);
}

// Gives -1 when there is no go-to-page attribute; both the link's address and the HTML name are
// built from this value.
int32_t TGotoItem::GetTargetPage() const {
    const auto* target = FindAttr<const TGotoPageAttribute>(*this, "TGotoPageAttribute");
    return target != nullptr ? target->GetTargetPageID() : -1;
}

// The link mark goes on after the button's own painting, flush with the right edge and at the top,
// so that it stays visible over text or picture.
void TGotoItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TCustomButtonItem::PaintItem(canvas, options);
    const TRect r = GetAbsoluteRectInsideBorder();
    DrawLinkGlyph(r.Right - LinkGlyphSize, r.Top, canvas);
}

void TGotoItem::PrepareText(bool flag, bool forEmail, std::string_view language, std::string_view fallbackLanguage) {
    auto* link = FindAttr<TLinkAttribute>(*this, "TLinkAttribute");
    if (link == nullptr) {
        // Added before the shared preparation, which looks the attribute up again and then also
        // sets the link type and any click script on it. Without a link attribute that step would
        // be skipped.
        link = &AddNewAttribute<TLinkAttribute>(*this);
    }
    // Target page 15 gives "javascript:<#JSPrintUndo>GotoPage('15');". It is rebuilt at each
    // preparation, so a changed target takes effect the next time.
    link->U = "javascript:<#JSPrintUndo>GotoPage('" + IntToStr(GetTargetPage()) + "');";
    TCustomButtonItem::PrepareText(flag, forEmail, language, fallbackLanguage);
}

void TGotoItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                        int32_t colSpan, int32_t rowSpan, std::string& html) {
    TCustomButtonItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // Works on the button's finished HTML. With action 4 and target page 15 the picture's name
    // becomes "TGotoItemX4_15"; a button that shows its text gets no such mark from the link
    // button code.
    html = StringReplaceAll(html, "#IDPageOrIDDocument", IntToStr(GetTargetPage()));
}

std::unique_ptr<TDrawingItem> TGotoItem::Clone() const {
    auto copy = std::make_unique<TGotoItem>();
    // The copy already has its default attributes from the constructor when Assign writes this
    // item's state into it.
    Assign(*copy);
    return copy;
}

} // namespace oxbrow
