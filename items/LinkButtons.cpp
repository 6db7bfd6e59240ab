/*
 * Builds the link buttons and the spacer block of a page from default attributes, which the other
 * methods look up again by name and may find missing. PrepareTree and PrepareText come before
 * GetHtml, because they write the address, the link type and the fitted picture size into the
 * attributes that GetHtml then reads. For HTML, the base class delivers the frame with a #CONTENT#
 * mark, and the override puts its own content there. A subclass sets its address before it calls
 * the button's PrepareText, and afterwards swaps the id mark left in the button's HTML for a real
 * id.
 */
#include "items/LinkButtons.h"

#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/DesignerGlyphs.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "styling/DesignerDrawing.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

// Runs during static initialization, so the names are known without any call from elsewhere. The
// strings must stay equal to what ClassName returns for the same class.
const TDrawingItemClassRegistrar registerLinkButtons{
    {"TDownloadDocumentItem", NewDrawingItem<TDownloadDocumentItem>},
    {"TBlankItem", NewDrawingItem<TBlankItem>},
};
// TCustomButtonItem is listed here but not above: it can be asked for as a kind, while items are
// created under the names of its subclasses.
const TItemKindRegistrar linkButtonKinds{
    {"TCustomButtonItem", IsItemOf<TCustomButtonItem>},
    {"TDownloadDocumentItem", IsItemOf<TDownloadDocumentItem>},
    {"TBlankItem", IsItemOf<TBlankItem>},
};

// An item without the attribute counts as type 0, so it falls back to showing its text.
uint8_t DisplayTypeOf(const TDrawingItem& item) {
    const auto* type = FindAttr<const TFormFieldDisplayTypeAttribute>(item, "TFormFieldDisplayTypeAttribute");
    return type != nullptr ? type->DT : 0;
}

// The border attribute takes its own share off the rectangle; without one the rectangle is used
// whole.
TRect InsideBorder(const TDrawingItem& item) {
    const TRect outer = item.GetAbsoluteRectInsideBorder();
    const auto* border = FindAttr<const TBorderAttributeBase>(item, "TBorderAttribute");
    return border != nullptr ? border->GetInnerRect(outer) : outer;
}

void AddLeftTopAlignment(TDrawingItem& item) {
    auto& alignment = AddNewAttribute<TAlignmentAttribute>(item, false);
    alignment.Left = true;
    alignment.Top = true;
}

} // namespace

// ---- TCustomButtonItem ----

TCustomButtonItem::TCustomButtonItem() {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TLockAttribute>(*this);
    auto& text = AddNewAttribute<TTextAttribute>(*this);
    // The bit is added with an or, so other default style bits stay set.
    text.CharacterDefaults().Style |= AttributeBit(tsbUnderline);
    // Blue sits in the high byte of this colour value (0x00BBGGRR), the reverse of HTML order.
    text.CharacterDefaults().Color = 0x00FF0000;
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddLeftTopAlignment(*this);
    AddNewAttribute<TBorderAttribute>(*this);
    AddNewAttribute<TFormFieldDisplayTypeAttribute>(*this);
    AddNewAttribute<TImageAttribute>(*this);
    // Subclasses replace this action number in their own constructors, which run after this one.
    AddNewAttribute<TActionAttribute>(*this, 1);
    AddNewAttribute<TLinkAttribute>(*this);
}

// Paints the base item first, then border and background, then the content inside the rectangle
// they leave, so that nothing covers the text or picture. A display type other than 0 or 1 gets no
// content.
void TCustomButtonItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    const uint8_t type = DisplayTypeOf(*this);
    if (type == 0) {
        PaintText(canvas, inner, options);
        PaintLockMark(*this, canvas, options);
    } else if (type == 1) {
        const auto* image = FindAttr<const TImageAttribute>(*this, "TImageAttribute");
        // An image attribute may exist without a loaded picture, so each step down to the graphic
        // is tested before it is dereferenced.
        if (image != nullptr && image->GetPicture() != nullptr && image->GetPicture()->Graphic() != nullptr) {
            canvas.StretchDraw(GetImageRect(*image, AlignmentOf(*this), inner), *image->GetPicture()->Graphic());
        }
    }
    PaintLockMark(*this, canvas, options);
}

// Prepares this button before handing over to the base class. The call to PrepareText is virtual,
// so for a download button the override writes its address first and then comes back to the
// button's version.
void TCustomButtonItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                                    bool forEmail, bool flag) {
    const TRect inner = InsideBorder(*this);
    PrepareText(flag, forEmail, language, fallbackLanguage);
    if (DisplayTypeOf(*this) == 1) {
        if (auto* image = FindAttr<TImageAttribute>(*this, "TImageAttribute")) {
            // Done here because GetHtml later builds the picture from this same attribute. A
            // button that shows its text leaves the picture's size alone.
            image->FitToRect(inner);
        }
    }
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

// Completes the link attribute that a subclass may already have given an address. U is not touched
// here, so a value set before this call survives.
void TCustomButtonItem::PrepareText(bool flag, bool forEmail, std::string_view language,
                                    std::string_view fallbackLanguage) {
    auto* link = FindAttr<TLinkAttribute>(*this, "TLinkAttribute");
    if (link != nullptr) {
        const TDrawingItem* question = ParentQuestion(*this);
        if (question != nullptr && question->HasAttribute("TQuestionConditionAttribute")) {
            const std::string id = IntToStr(QuestionIdOf(question));
            // For question id 12 this gives "return LinkEnabled('qid12q', 'QCF_12');". The
            // returned value decides whether the browser follows the link. Without a conditional
            // question OnClick keeps what it held.
            link->OnClick = "return LinkEnabled('qid" + id + "q', 'QCF_" + id + "');";
        }
        link->T = 2;
    }
    TDrawingItem::PrepareText(flag, forEmail, language, fallbackLanguage);
}

void TCustomButtonItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                                int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // An empty result means the base class produced no frame, so there is no mark to fill and the
    // item stays absent.
    if (html.empty()) {
        return;
    }
    std::string content;
    const uint8_t type = DisplayTypeOf(*this);
    if (type == 0) {
        const auto* text = FindAttr<const TTextAttributeBase>(*this, "TTextAttribute");
        // A missing text attribute gives id 0 for both the tag and the div.
        const int32_t textId = text != nullptr ? text->ID : 0;
        content = BuildHtmlDiv(BuildMLTextTag(textId), "", textId);
    } else if (type == 1) {
        TCSSStyleEngine* engine = PageStyleEngine(*this);
        const auto* actionAttr = FindAttr<const TActionAttribute>(*this, "TActionAttribute");
        const std::string action = IntToStr(actionAttr != nullptr ? actionAttr->A : 0);
        // For a download button with action 5 this reads
        // "TDownloadDocumentItemX5_#IDPageOrIDDocument"; the subclass's GetHtml replaces the last
        // part.
        const std::string name = ClassName() + "X" + action + "_" + "#IDPageOrIDDocument";
        const std::string alt = isStatic ? "" : "<#AltButton Action=\"" + action + "\"> ";
        // Without a style engine no picture element can be built, and the link below is made
        // around empty content.
        if (engine != nullptr) {
            content = BuildImageElement(*engine, FindAttr<const TImageAttribute>(*this, "TImageAttribute"), isStatic,
                                        forEmail, false, name, alt, -1, nullptr);
        }
        const auto* link = FindAttr<const TLinkAttribute>(*this, "TLinkAttribute");
        content = BuildHtmlLink(content, "",
                                link != nullptr ? LinkAddressHtml(link->U) : std::string(),
                                link != nullptr ? link->T : 2, 0);
    }
    ReplaceFirst(html, "#CONTENT#", content);
}

// ---- TDownloadDocumentItem ----

TDownloadDocumentItem::TDownloadDocumentItem() {
    // The base constructor has already added the action attribute with 1, so it is changed in
    // place instead of being added again.
    if (auto* action = FindAttr<TActionAttribute>(*this, "TActionAttribute")) {
        action->A = 5;
    }
    AddNewAttribute<TDocumentAttribute>(*this);
}

int32_t TDownloadDocumentItem::GetDocumentId() const {
    const auto* document = FindAttr<const TDocumentAttribute>(*this, "TDocumentAttribute");
    return document != nullptr ? document->DocumentId : -1;
}

// The mark is painted last so that it lies over the button. Its left edge is one glyph size before
// the right edge, which makes it end flush with the corner.
void TDownloadDocumentItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TCustomButtonItem::PaintItem(canvas, options);
    const TRect r = GetAbsoluteRectInsideBorder();
    DrawDownloadGlyph(r.Right - TransferGlyphSize, r.Top, canvas);
}

void TDownloadDocumentItem::PrepareText(bool flag, bool forEmail, std::string_view language,
                                        std::string_view fallbackLanguage) {
    if (auto* link = FindAttr<TLinkAttribute>(*this, "TLinkAttribute")) {
        // Document 7 gives "javascript:<#JSPrintUndo>DownloadDocument('7');". Without a document
        // attribute the id passed is -1.
        link->U = "javascript:<#JSPrintUndo>DownloadDocument('" + IntToStr(GetDocumentId()) + "');";
    }
    TCustomButtonItem::PrepareText(flag, forEmail, language, fallbackLanguage);
}

void TDownloadDocumentItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                    uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TCustomButtonItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // Runs on the finished HTML, after the button has filled #CONTENT#; earlier the mark would not
    // be there yet. Document 7 turns the picture's name into "TDownloadDocumentItemX5_7".
    html = StringReplaceAll(html, "#IDPageOrIDDocument", IntToStr(GetDocumentId()));
}

std::unique_ptr<TDrawingItem> TDownloadDocumentItem::Clone() const {
    auto copy = std::make_unique<TDownloadDocumentItem>();
    // Assign writes from this item into its argument, on top of the defaults that the copy's
    // constructor has just added.
    Assign(*copy);
    return copy;
}

// ---- TBlankItem ----

TBlankItem::TBlankItem() {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddLeftTopAlignment(*this);
    AddNewAttribute<TBorderAttribute>(*this);
}

void TBlankItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                         int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // The mark is replaced by nothing, otherwise it would show as text in the page.
    ReplaceFirst(html, "#CONTENT#", "");
}

std::unique_ptr<TDrawingItem> TBlankItem::Clone() const {
    auto copy = std::make_unique<TBlankItem>();
    Assign(*copy);
    return copy;
}

} // namespace oxbrow
