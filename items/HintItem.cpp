/*
 * Renders a linked picture with a pop-up text box, and supplies the style block and browser script
 * the box depends on. GetHtml obtains a frame from TDrawingItem, fills the template placeholder by
 * placeholder, puts it at the frame's content mark and, for reduced output, cuts the box and mouse
 * handlers out again. The box position is worked out here, while the script shows the box and, in
 * some modes, moves it. Template, StripHintBox, style block and script therefore share class
 * names, element nesting and alignment mode numbers, and have to be changed together.
 */
#include "items/HintItem.h"

#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "styling/FormattedTextHtml.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerHintItem{{"THintItem", NewDrawingItem<THintItem>}};
const TItemKindRegistrar hintItemKinds{{"THintItem", IsItemOf<THintItem>}};

// The script finds the box as the first div inside the first div of the link's parent, so no other
// div may come before the layer or the box. StripHintBox searches for the layer together with its
// preceding line break and tab, which makes that white space significant too.
constexpr std::string_view HintTemplate =
    "<div class=KivoHint>\r\n"
    "\t<div class=KivoHint_HintLayer style=\"width:100%;\">\r\n"
    "\t\t<div class=KivoHint_HintBox  {$IDHint} style=\"{$VisibleHint}; width: {$HintBoxWidth}px;{$HintBoxBorderStyle}"
    "background-color: {$HintBoxBgColor};left: {$HintBoxLeft}px; top: {$HintBoxTop}px;\">\r\n"
    "\t\t\t<div class=KivoHint_HintContent style=\"width: {$HintContentWidth}px;{$HintContentTextFormat}"
    "{$HintContentParaFormat}\">{$HintContentText}</div>\r\n"
    "\t\t</div>\r\n"
    "\t</div>\r\n"
    "\t<a {$LinkAttr} style=\"width: {$ImageWidth}px; height: {$ImageHeight}px;\" onmouseover=\"SetKivoHintVisible(this, "
    "true, {$AlignMode}, {$HOffset});\" onmouseout=\"SetKivoHintVisible(this, false, false, 0);\">\r\n"
    "\t\t{$Image}\r\n"
    "\t</a>\r\n"
    "</div>";

// Gives CSS declarations that each end in a semicolon, because the template continues directly
// with the background colour. A zero width or a border with no side set gives an empty string.
// Width 2 with top and left set gives a border-top and a border-left declaration, both starting
// with 2px solid.
std::string HintBorderStyle(const TBorderAttributeBase& border) {
    if (border.Width == 0) {
        return {};
    }
    const std::string value = IntToStr(border.Width) + "px solid " + ColorToHtml(border.Color) + ";";
    if (border.Top && border.Left && border.Bottom && border.Right) {
        return "border: " + value;
    }
    std::string style;
    if (border.Top) {
        style += "border-top: " + value;
    }
    if (border.Left) {
        style += "border-left: " + value;
    }
    if (border.Bottom) {
        style += "border-bottom: " + value;
    }
    if (border.Right) {
        style += "border-right: " + value;
    }
    return style;
}

} // namespace

// A value may itself contain a placeholder, which a later call then fills; GetHtml uses this for
// the link target.
void ReplaceHintPlaceholder(std::string& text, std::string_view name, std::string_view value) {
    text = StringReplaceAll(text, "{$" + std::string(name) + "}", value);
}

void StripHintBox(std::string& text) {
    const size_t layer = text.find("\r\n\t<div class=KivoHint_HintLayer");
    const size_t link = text.find("<a href");
    // The comparison keeps the unsigned subtraction below from wrapping around. The length stops
    // one character short of the link, so the tab before it stays in the text.
    if (layer != std::string::npos && link != std::string::npos && link > layer) {
        text.erase(layer, link - 1 - layer);
    }
    const size_t handlers = text.find("onmouseover");
    if (handlers != std::string::npos) {
        // Both handlers stand last in the link's tag, so cutting up to its closing bracket removes
        // the two together and leaves the tag closed. Without a closing bracket the rest of the
        // text goes.
        const size_t end = text.find('>', handlers);
        text.erase(handlers, end == std::string::npos ? std::string::npos : end - handlers);
    }
}

THintItem::THintItem() {
    AddNewAttribute<TLinkAttribute>(*this);
    AddNewAttribute<THintAttribute>(*this);
}

void THintItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                            bool forEmail, bool flag) {
    // PrepareText takes flag before forEmail, the reverse of this method's order. Both are bool,
    // so swapped arguments would still compile.
    PrepareText(flag, forEmail, language, fallbackLanguage);
    TBaseImageItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

void THintItem::PrepareText(bool flag, bool forEmail, std::string_view language, std::string_view fallbackLanguage) {
    if (auto* hint = FindAttr<THintAttribute>(*this, "THintAttribute")) {
        if (auto* text = dynamic_cast<TTextAttributeBase*>(&hint->Text())) {
            text->BuildHtmlText(language, fallbackLanguage, flag, forEmail);
        }
    }
}

void THintItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                        int32_t colSpan, int32_t rowSpan, std::string& html) {
    // Called on TDrawingItem, not on the direct base class, because the picture is placed through
    // the template and just the frame with its content mark is wanted here.
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    const auto* hint = FindAttr<const THintAttribute>(*this, "THintAttribute");
    // Without a frame, a page style engine or a hint attribute the result is empty, so no frame
    // with an unfilled mark gets out.
    if (html.empty() || engine == nullptr || hint == nullptr) {
        html.clear();
        return;
    }
    std::string text(HintTemplate);
    // 1-3: the box.
    ReplaceHintPlaceholder(text, "HintBoxWidth", IntToStr(hint->Width));
    // The style block gives the content a margin of 5px on each side, so a box 200 wide leaves 190
    // for the content.
    ReplaceHintPlaceholder(text, "HintContentWidth", IntToStr(hint->Width - 10));
    ReplaceHintPlaceholder(text, "HintBoxBorderStyle", HintBorderStyle(hint->Border()));
    ReplaceHintPlaceholder(text, "HintBoxBgColor",
                           hint->Background().Transparent ? "transparent" : ColorToHtml(hint->Background().Color));
    // 4: the hint text.
    const auto* hintText = dynamic_cast<const TTextAttributeBase*>(&hint->Text());
    std::string textFormat;
    std::string paraFormat;
    int32_t textId = 0;
    if (hintText != nullptr) {
        textFormat = GetCss(hintText->CharacterDefaults(), forEmail ? 16 : 0, false, 12, 16);
        paraFormat = GetCss(hintText->ParagraphDefaults(), false, 0);
        textId = hintText->ID;
    }
    ReplaceHintPlaceholder(text, "HintContentTextFormat", textFormat);
    ReplaceHintPlaceholder(text, "HintContentParaFormat", paraFormat);
    // Writes a tag carrying the text's ID instead of the words themselves. The ID stays 0 and both
    // formats stay empty when the hint's text is of another type.
    ReplaceHintPlaceholder(text, "HintContentText", BuildMLTextTag(textId));
    // 5: the link; its address is written as an attribute value.
    const auto* link = FindAttr<const TLinkAttribute>(*this, "TLinkAttribute");
    if (link != nullptr && link->IsActive()) {
        const std::string url = EncodeHtmlEntities(LinkAddressHtml(link->U));
        // This value brings in the LinkTarget placeholder, so it must be inserted before the next
        // call fills it. In both branches the value starts with href, which StripHintBox needs to
        // find the link.
        ReplaceHintPlaceholder(text, "LinkAttr", "href=\"" + url + "\" {$LinkTarget}");
        ReplaceHintPlaceholder(text, "LinkTarget",
                               link->T == 0 ? " target=\"_blank\"" : (link->T == 1 ? " target=\"_top\"" : ""));
    } else {
        // An inactive link keeps its element, since that carries the mouse handlers; returning
        // false stops a click from jumping to the top of the page.
        ReplaceHintPlaceholder(text, "LinkAttr", "href=\"#\" onclick=\"return(false);\"");
    }
    // 6: the picture.
    const auto* image = FindAttr<const TImageAttribute>(*this, "TImageAttribute");
    ReplaceHintPlaceholder(text, "Image", BuildImageElement(*engine, image, isStatic, forEmail, false, "", "", -1, nullptr));
    // 7: where the box opens.
    const int32_t iw = image != nullptr ? image->Width : 0;
    const int32_t ih = image != nullptr ? image->Height : 0;
    const TRect inside = GetAbsoluteRectInsideBorder();
    const int32_t innerWidth = inside.Right - inside.Left;
    int32_t borderL = 0;
    int32_t borderR = 0;
    int32_t ownWidth = 0;
    if (const auto* own = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute")) {
        borderL = own->Left ? 1 : 0;
        borderR = own->Right ? 1 : 0;
        ownWidth = own->Width;
    }
    const TAlignmentAttribute& alignment = AlignmentOf(*this);
    // Horizontal offset of the picture, 0 when it is left aligned. With an inner width of 100, a
    // picture 20 wide and a border of 2 on both sides, right alignment gives 100 - 20 - 4 = 76 and
    // centring gives 40 - 2 = 38.
    int32_t hOffset = 0;
    if (alignment.Right) {
        hOffset = innerWidth - iw - (borderL + borderR) * ownWidth;
    } else if (alignment.Center) {
        hOffset = (innerWidth - iw) / 2 - borderL * ownWidth;
    }
    const TBorderAttributeBase& hintBorder = hint->Border();
    // The width that the box's own left and right borders add to it; sides that are not drawn do
    // not count.
    const int32_t g = ((hintBorder.Left ? 1 : 0) + (hintBorder.Right ? 1 : 0)) * hintBorder.Width;
    int32_t shift = 0;
    // Mode 2 lets the script choose a corner, mode 1 makes it lift the box above the picture, and
    // mode 0 keeps the position written here. The shift puts the box left of the picture for 1 and
    // 3, right of it for 2 and 4. With offset 76, box width 200 and borders adding 2, the left
    // position is 76 - 202 = -126; on the right of a picture 20 wide it is 96.
    switch (hint->HA) {
    case 0:
        ReplaceHintPlaceholder(text, "AlignMode", "2");
        break;
    case 1:
        ReplaceHintPlaceholder(text, "AlignMode", "1");
        shift = -hint->Width - g;
        break;
    case 2:
        ReplaceHintPlaceholder(text, "AlignMode", "1");
        shift = iw;
        break;
    case 3:
        ReplaceHintPlaceholder(text, "AlignMode", "0");
        shift = -hint->Width - g;
        break;
    case 4:
        ReplaceHintPlaceholder(text, "AlignMode", "0");
        shift = iw;
        break;
    default:
        break;
    }
    // The script receives the offset without the shift, because automatic alignment adds its own
    // shift for the corner it picks.
    ReplaceHintPlaceholder(text, "HOffset", IntToStr(hOffset));
    ReplaceHintPlaceholder(text, "HintBoxLeft", IntToStr(hOffset + shift));
    // The layer holds nothing but the absolutely positioned box and so has no height; a top equal
    // to the picture's height therefore opens the box just below the picture.
    ReplaceHintPlaceholder(text, "HintBoxTop", IntToStr(ih));
    // 8.
    ReplaceFirst(html, "#CONTENT#", text);
    // Has to come after the link is filled in, because StripHintBox looks for the finished href.
    if (isStatic || forEmail || mode != 0) {
        StripHintBox(html);
    }
}

std::unique_ptr<TDrawingItem> THintItem::Clone() const {
    auto copy = std::make_unique<THintItem>();
    // Assign copies from this item into its argument.
    Assign(*copy);
    return copy;
}

// The item passed in is not tested itself, so a hint item without children gives false. The search
// ends at the first hit.
bool THintItem::PageHasHint(const TDrawingItem& item) {
    for (int i = 0; i < item.ChildCount(); ++i) {
        const TDrawingItem* child = item.GetChild(i);
        if (IsItemOfClass(child, "THintItem") || PageHasHint(*child)) {
            return true;
        }
    }
    return false;
}

// The relative layer is what the box's absolute position refers to. The stacking values 101, 102
// and 103 put the box over the link and its picture.
std::string THintItem::GetHintStyle() {
    return "<style type=\"text/css\">\r\n"
           "\tdiv.KivoHint div.KivoHint_HintLayer {position: relative; z-index: 102;}\r\n"
           "\tdiv.KivoHint div.KivoHint_HintLayer div.KivoHint_HintBox {display: none; position: absolute; left: "
           "0px; top: 0px; margin: 0px; padding: 0px; z-index: 103;}\r\n"
           "\tdiv.KivoHint div.KivoHint_HintLayer div.KivoHint_HintBox div.KivoHint_HintContent {margin: 5px; "
           "padding: 0px; padding-top: 5px; padding-bottom: 5px;}\r\n"
           "\tdiv.KivoHint a {display: block; position: relative; z-index: 101; text-decoration: none; "
           "background-color: transparent;}\r\n"
           "</style>\r\n";
}

// The box is displayed before it is measured, since a hidden element reports a size of 0.
// Automatic alignment tries top right, top left, bottom left and bottom right in that order, and
// leaves the written position when none fits. The mouse-out call passes false as the mode, which
// equals neither 1 nor 2, so the box is hidden without being moved.
std::string THintItem::GetHintScript() {
    return "function AlignHintBox(HintBox, Img, Align, HOffset) {\r\n"
           "  var L = 0;\r\n"
           "  var T = 0;\r\n"
           "  if (Align == 'TopLeft') { L = -HintBox.offsetWidth; T = -HintBox.offsetHeight; }\r\n"
           "  else if (Align == 'BottomLeft') { L = -HintBox.offsetWidth; T = Img.offsetHeight; }\r\n"
           "  else if (Align == 'TopRight') { L = Img.offsetWidth; T = -HintBox.offsetHeight; }\r\n"
           "  else if (Align == 'BottomRight') { L = Img.offsetWidth; T = Img.offsetHeight; }\r\n"
           "  HintBox.style.left = (HOffset + L) + 'px';\r\n"
           "  HintBox.style.top = T + 'px';\r\n"
           "}\r\n"
           "function AutoAlignHintBox(LinkElement, HOffset) {\r\n"
           "  var HintBox = LinkElement.parentNode.getElementsByTagName('div')[0].getElementsByTagName('div')[0];\r\n"
           "  var Img = LinkElement.getElementsByTagName('img')[0];\r\n"
           "  if (!HintBox || !Img) { return; }\r\n"
           "  var CanPutToRight = LinkElement.offsetLeft + Img.offsetWidth + HintBox.offsetWidth < "
           "document.body.clientWidth;\r\n"
           "  var CanPutToTop = LinkElement.offsetTop > HintBox.offsetHeight;\r\n"
           "  var CanPutToLeft = LinkElement.offsetLeft > HintBox.offsetWidth;\r\n"
           "  if (CanPutToRight && CanPutToTop) { AlignHintBox(HintBox, Img, 'TopRight', HOffset); }\r\n"
           "  else if (CanPutToLeft && CanPutToTop) { AlignHintBox(HintBox, Img, 'TopLeft', HOffset); }\r\n"
           "  else if (CanPutToLeft) { AlignHintBox(HintBox, Img, 'BottomLeft', HOffset); }\r\n"
           "  else if (CanPutToRight) { AlignHintBox(HintBox, Img, 'BottomRight', HOffset); }\r\n"
           "}\r\n"
           "function SetKivoHintVisible(LinkElement, Visible, AlignMode, HOffset) {\r\n"
           "  var HintBox = LinkElement.parentNode.getElementsByTagName('div')[0].getElementsByTagName('div')[0];\r\n"
           "  if (!HintBox) { return; }\r\n"
           "  HintBox.style.display = Visible ? 'block' : 'none';\r\n"
           "  if (AlignMode == 1) { HintBox.style.top = (-HintBox.offsetHeight) + 'px'; }\r\n"
           "  else if (AlignMode == 2) { AutoAlignHintBox(LinkElement, HOffset); }\r\n"
           "}\r\n";
}

} // namespace oxbrow
