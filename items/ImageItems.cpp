/*
 * Draws picture blocks and picture buttons on the designer canvas and writes them as HTML. The
 * shared base class adds the attributes, fits the picture to its place in PrepareTree and paints
 * it, and the two derived classes write the markup. Their GetHtml methods let
 * TDrawingItem::GetHtml write the surrounding markup first and then put the picture in place of
 * its "#CONTENT#" marker. Attributes are looked up by name at each use, and a missing one is
 * handled as a null pointer.
 */
#include "items/ImageItems.h"

#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "items/DesignerGlyphs.h"
#include "styling/DesignerDrawing.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"

namespace oxbrow {

namespace {

// The registration runs during static initialization. Each key must stay equal to the ClassName()
// of the class it creates.
const TDrawingItemClassRegistrar registerImageItems{
    {"TImageItem", NewDrawingItem<TImageItem>},
    {"TButtonItem", NewDrawingItem<TButtonItem>},
};
// TBaseImageItem has a kind test but no creation entry above, as it overrides neither ClassName
// nor Clone.
const TItemKindRegistrar imageItemKinds{
    {"TBaseImageItem", IsItemOf<TBaseImageItem>},
    {"TImageItem", IsItemOf<TImageItem>},
    {"TButtonItem", IsItemOf<TButtonItem>},
};

TRect InnerOf(const TDrawingItem& item) {
    const TRect outer = item.GetAbsoluteRectInsideBorder();
    const auto* border = FindAttr<const TBorderAttributeBase>(item, "TBorderAttribute");
    return border != nullptr ? border->GetInnerRect(outer) : outer;
}

} // namespace

// ---- TBaseImageItem ----

TBaseImageItem::TBaseImageItem() {
    AddNewAttribute<TLockAttribute>(*this);
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TImageAttribute>(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    auto& alignment = AddNewAttribute<TAlignmentAttribute>(*this, true);
    // Set after construction, so justification is off whatever the constructor argument chose.
    alignment.Justify = false;
    AddNewAttribute<TBorderAttribute>(*this);
}

void TBaseImageItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    // The order of painting is the stacking order: background and border, then the picture, then
    // the link and lock marks, which the picture would otherwise cover.
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    if (const auto* image = FindAttr<const TImageAttribute>(*this, "TImageAttribute")) {
        const TPicture* picture = image->GetPicture();
        // A picture object can exist without a graphic, so both pointers are tested before the
        // dereference.
        if (picture != nullptr && picture->Graphic() != nullptr) {
            canvas.StretchDraw(GetImageRect(*image, AlignmentOf(*this), inner), *picture->Graphic());
        }
    }
    if (HasActiveLink()) {
        const TRect r = GetAbsoluteRectInsideBorder();
        // The glyph sits in the top right corner of the item's own rectangle, not of the area left
        // inside the border attribute.
        DrawLinkGlyph(r.Right - LinkGlyphSize, r.Top, canvas);
    }
    PaintLockMark(*this, canvas, options);
}

void TBaseImageItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                                 bool forEmail, bool flag) {
    if (auto* image = FindAttr<TImageAttribute>(*this, "TImageAttribute")) {
        // This changes the image attribute itself, using the rectangle that remains once the
        // border is taken off.
        image->FitToRect(InnerOf(*this));
    }
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

// ---- TImageItem ----

TImageItem::TImageItem() {
    AddNewAttribute<TLinkAttribute>(*this);
}

int32_t TImageItem::GetContentHeight(const TRect& rect) const {
    const auto* image = FindAttr<const TImageAttribute>(*this, "TImageAttribute");
    // With Stretch set, a rectangle from 10 to 110 gives 100. A missing image attribute gives -1
    // too.
    return image != nullptr && image->Stretch ? rect.Bottom - rect.Top : -1;
}

void TImageItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                         int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    // Clearing the text when there is no style engine keeps an unreplaced "#CONTENT#" marker out
    // of the page.
    if (html.empty() || engine == nullptr) {
        html.clear();
        return;
    }
    const TRect inside = GetAbsoluteRectInsideBorder();
    std::string picture = BuildImageElement(*engine, FindAttr<const TImageAttribute>(*this, "TImageAttribute"),
                                            isStatic, forEmail, false, "", "", inside.Bottom - inside.Top,
                                            FindAttr<const TAlignmentAttribute>(*this, "TAlignmentAttribute"));
    const auto* link = FindAttr<const TLinkAttribute>(*this, "TLinkAttribute");
    // The link is wrapped round the picture before insertion, so it encloses the picture alone and
    // not the item's surrounding markup.
    if (link != nullptr && link->IsActive()) {
        // An "&" of the address is written as "&amp;" (BuildHtmlLink writes its double quotes).
        picture = BuildHtmlLink(picture, "", LinkAddressHtml(link->U), link->T, 0);
    }
    ReplaceFirst(html, "#CONTENT#", picture);
}

std::unique_ptr<TDrawingItem> TImageItem::Clone() const {
    auto copy = std::make_unique<TImageItem>();
    // Assign writes from this item into its argument, replacing the defaults set by the copy's
    // constructor.
    Assign(*copy);
    return copy;
}

// ---- TButtonItem ----

TButtonItem::TButtonItem() {
    AddNewAttribute<TActionAttribute>(*this, 1);
}

std::string TButtonItem::GetClickFieldName(int8_t action) {
    // Browsers post an image input's click as name.x and name.y, so this must match the name built
    // in GetHtml: action 1 gives "TButtonItemX1.x".
    return "TButtonItemX" + IntToStr(action) + ".x";
}

void TButtonItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                          int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    if (html.empty() || engine == nullptr) {
        html.clear();
        return;
    }
    const auto* actionAttr = FindAttr<const TActionAttribute>(*this, "TActionAttribute");
    const std::string action = IntToStr(actionAttr != nullptr ? actionAttr->A : 0);
    const std::string name = ClassName() + "X" + action;
    const std::string alt = isStatic ? "" : "<#AltButton Action=\"" + action + "\"> ";
    std::string extra;
    bool asInput = true;
    // The static case is tested first, so a static page gets an input without serving tags even
    // when mode is not 0. For a non-static page in mode 0, action 2 gives the name "TButtonItemX2"
    // and extra text holding the PrintUndo tag and the AltButton tag for action 2.
    if (isStatic) {
        extra = "";
    } else if (mode != 0) {
        extra = " <#PrintUndo> style=\"display:none\" " + alt;
        asInput = false;
    } else {
        extra = " <#PrintUndo> " + alt;
    }
    const std::string button = BuildImageElement(*engine, FindAttr<const TImageAttribute>(*this, "TImageAttribute"),
                                                 isStatic, forEmail, asInput, name, extra, -1, nullptr);
    ReplaceFirst(html, "#CONTENT#", button);
}

std::unique_ptr<TDrawingItem> TButtonItem::Clone() const {
    auto copy = std::make_unique<TButtonItem>();
    Assign(*copy);
    return copy;
}

} // namespace oxbrow
