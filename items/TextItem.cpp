/*
 * Puts a block of formatted text on a page, as HTML or on the designer's canvas, and supplies
 * painting and alignment helpers that take a plain item and so are not tied to text blocks. For
 * HTML the base class writes the frame with a #CONTENT# mark, and the text's page tag or merge
 * field is then put in its place. The id of the text attribute links the pieces: it names the page
 * tag, the element and the e-mail link rule. On the canvas the rectangle left inside the border is
 * handed on to the text painting.
 */
#include "items/TextItem.h"

#include "Commun/CodePage.h"
#include "Commun/RunTimeText.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "items/DesignerGlyphs.h"
#include "styling/DesignerDrawing.h"
#include "styling/FormattedTextHtml.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

// Namespace-scope objects, so their constructors do the registering during static initialisation,
// without a call from elsewhere.
const TDrawingItemClassRegistrar registerTextItem{{"TTextItem", NewDrawingItem<TTextItem>}};
const TItemKindRegistrar textItemKind{{"TTextItem", IsItemOf<TTextItem>}};

// Yields 0 without a text attribute, so callers get a usable number and need no null test of their
// own.
int32_t TextIdOf(const TDrawingItem& item) {
    const auto* text = FindAttr<const TTextAttributeBase>(item, "TTextAttribute");
    return text != nullptr ? text->ID : 0;
}

} // namespace

// Returns a reference in both cases. Without the attribute it refers to one shared constant, built
// on the first call with Left and Top off; otherwise it refers into the item and is good only as
// long as that attribute lives.
const TAlignmentAttribute& AlignmentOf(const TDrawingItem& item) {
    static const TAlignmentAttribute none = [] {
        TAlignmentAttribute alignment;
        alignment.Left = false;
        alignment.Top = false;
        return alignment;
    }();
    const auto* alignment = FindAttr<const TAlignmentAttribute>(item, "TAlignmentAttribute");
    return alignment != nullptr ? *alignment : none;
}

// The first byte decides the decoding: a leading UTF8Marker means marked text, anything else is
// ANSI. The empty test must come first, because front() on an empty view is undefined.
std::u16string ModelTextToWide(std::string_view text) {
    return !text.empty() && text.front() == UTF8Marker ? MarkedToWide(text) : AnsiToWide(text);
}

// Returns the rectangle inside the border, or the whole rectangle when there is no border, so that
// the caller can place its content there.
TRect PaintBorderAndBackground(const TDrawingItem& item, TCanvas& canvas) {
    const TRect outer = item.GetAbsoluteRectInsideBorder();
    TRect inner = outer;
    if (const auto* border = FindAttr<const TBorderAttributeBase>(item, "TBorderAttribute")) {
        border->Paint(outer, canvas);
        inner = border->GetInnerRect(outer);
    }
    if (const auto* background = FindAttr<const TBackGroundAttributeBase>(item, "TBackGroundAttribute")) {
        background->ApplyToCanvas(canvas);
        // Any other brush style paints nothing, which leaves what lies beneath visible.
        if (canvas.Brush.Style == bsSolid) {
            canvas.FillRect(inner);
        }
    }
    return inner;
}

void PaintLockMark(const TDrawingItem& item, TCanvas& canvas, const TPaintOptions& options) {
    const auto* lock = FindAttr<const TLockAttribute>(item, "TLockAttribute");
    if (lock != nullptr && lock->Level == 1 && options.ShowLocks) {
        const TRect r = item.GetAbsoluteRectInsideBorder();
        DrawLockMark(r.Right - 1, r.Bottom - 1, canvas);
    }
}

TTextItem::TTextItem() {
    AddNewAttribute<TLockAttribute>(*this);
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TTextAttribute>(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddNewAttribute<TAlignmentAttribute>(*this, false);
    AddNewAttribute<TBorderAttribute>(*this);
    AddNewAttribute<TLinkAttribute>(*this);
    AddNewAttribute<TMergeFieldAttribute>(*this);
}

std::string TTextItem::GetElementId() const {
    return GetMLElementID(TextIdOf(*this));
}

// Any child index other than 0 gets the wider left margin, so a text that opens its question keeps
// 3 and one that follows gets 8.
TMargins TTextItem::GetMargins() const {
    const TDrawingItem* parent = GetParent();
    const bool laterInQuestion = IsItemOfClass(parent, "TQuestionItem") && parent->IndexOfChild(this) != 0;
    return TMargins{laterInQuestion ? 8 : 3, 1, 3, 1};
}

// PrepareText takes flag and forEmail first and the languages after them, unlike this method; keep
// that order when changing either signature.
void TTextItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                            bool forEmail, bool flag) {
    PrepareText(flag, forEmail, language, fallbackLanguage);
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

void TTextItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                        int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // Without a frame there is no mark to replace, so the empty result is passed on and no style
    // rule is added.
    if (html.empty()) {
        return;
    }
    const int32_t textId = TextIdOf(*this);
    const auto* textAttr = FindAttr<const TTextAttributeBase>(*this, "TTextAttribute");
    const auto* mergeField = FindAttr<const TMergeFieldAttribute>(*this, "TMergeFieldAttribute");
    std::string content;
    // Three cases: without an active merge field the text's page tag is written, a static page
    // shows "#" in the text's format, and a live page gets a MergeField tag to be filled in later.
    if (mergeField == nullptr || !mergeField->A) {
        content = BuildMLTextTag(textId);
    } else if (isStatic) {
        content = Utf8TextToHtml("#", textAttr, false, true, forEmail);
    } else {
        const TMergeFieldIds ids = MergeFieldIdsOf(*mergeField);
        const std::string tag = "<#MergeField FieldViewType=" + IntToStr(ids.FieldViewType) +
                                " FieldOrderIndex=" + IntToStr(ids.FieldOrderIndex) +
                                " IDQuestionItem=" + IntToStr(ids.QuestionId) +
                                " IDAnswerItem=" + IntToStr(ids.AnswerId) + ">";
        // The element id is made from the item's position as well as the four ids, so moving the
        // item changes the id.
        const TRect inside = GetAbsoluteRectInsideBorder();
        content = "<DIV ID=\"" + GetMergeFieldElementID(inside.Left, inside.Top, ids) + "\">" +
                  Utf8TextToHtml(tag, textAttr, false, false, forEmail) + "</DIV>";
    }
    const std::string css = GetTextCss(Attributes(), forEmail);
    // Mail programs and browsers give links a colour and underline of their own, so the text's CSS
    // is repeated for the links inside this element. The underline is switched off unless the CSS
    // already sets a text-decoration. The joined rule needs css to be empty or to end with a
    // semicolon.
    if (forEmail) {
        if (TCSSStyleEngine* engine = PageStyleEngine(*this)) {
            const bool decorated = css.find("text-decoration") != std::string::npos;
            engine->AddRule("#" + GetMLElementID(textId) + " a", decorated ? css : css + "text-decoration:none;");
        }
    }
    ReplaceFirst(html, "#CONTENT#", BuildHtmlDiv(content, css, textId));
}

// The order is the stacking order: the background would cover text painted earlier, and the link
// glyph and lock mark go last to stay on top.
void TTextItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    PaintText(canvas, inner, options);
    if (HasActiveLink()) {
        const TRect r = GetAbsoluteRectInsideBorder();
        DrawLinkGlyph(r.Right - LinkGlyphSize, r.Top, canvas);
    }
    PaintLockMark(*this, canvas, options);
}

std::unique_ptr<TDrawingItem> TTextItem::Clone() const {
    auto copy = std::make_unique<TTextItem>();
    Assign(*copy);
    return copy;
}

} // namespace oxbrow
