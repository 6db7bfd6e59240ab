/*
 * Paints containers, turns their children into HTML and keeps the navigation bar's children in
 * place. In both HTML paths the item base first writes a frame, the children are rendered into one
 * string, and that string replaces the frame's #CONTENT# marker; an empty frame ends the work.
 * Painting goes from PaintItem to the virtual Paint, where multi-column containers first push
 * their alignment down to the children. The bar's edge setters update the bar itself before they
 * place the children, because placement reads the new inside rectangle.
 */
#include "items/Containers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Commun/RunTimeText.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/DesignerDrawing.h"
#include "styling/LayoutAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

// Of the four classes here the factory can build just the bar; the other three serve as bases and
// are registered below for kind tests alone.
const TDrawingItemClassRegistrar registerContainers{{"TNavigationBarItem", NewDrawingItem<TNavigationBarItem>}};
const TItemKindRegistrar containerKinds{
    {"TContainerItem", IsItemOf<TContainerItem>},
    {"TFreePositionContainerItem", IsItemOf<TFreePositionContainerItem>},
    {"TMultiColumnContainerItem", IsItemOf<TMultiColumnContainerItem>},
    {"TNavigationBarItem", IsItemOf<TNavigationBarItem>},
};

// W / 4 (or H / 2) to the nearest multiple of 10, halves to the even multiple.
int32_t NearestTen(double value) {
    // Dividing before rounding does the snapping: a width of 250 gives 62.5, then 6.25, then 6, so
    // 60.
    return static_cast<int32_t>(Round(value / 10)) * 10;
}

} // namespace

// ---- TContainerItem ----

TContainerItem::TContainerItem() {
    AddNewAttribute<TLockAttribute>(*this);
    auto& background = AddNewAttribute<TBackGroundAttribute>(*this);
    // White is preset although the background starts transparent, so clearing Transparent alone is
    // enough to get a white one.
    background.Transparent = true;
    background.Color = 0x00FFFFFF;
    AddNewAttribute<TBorderAttribute>(*this);
}

void TContainerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    if (const auto* background = FindAttr<const TBackGroundAttributeBase>(*this, "TBackGroundAttribute")) {
        background->ApplyToCanvas(canvas);
        // ApplyToCanvas sets up the brush, and its style decides: any style but solid leaves what
        // is already drawn visible.
        if (canvas.Brush.Style == bsSolid) {
            canvas.FillRect(GetAbsoluteRectInsideBorder());
        }
    }
    // Comes last so that the fill cannot cover the children. The call is virtual, which is how a
    // multi-column container gets to align its children before they are drawn.
    Paint(canvas, options);
}

void TContainerItem::CopyChildren(TDrawingItem& target) const {
    // The target must be another item: clearing this container itself would leave nothing to
    // clone.
    target.ClearChildren();
    for (int i = 0; i < ChildCount(); ++i) {
        std::unique_ptr<TDrawingItem> copy = GetChild(i)->Clone();
        // The clone stays owned by the local pointer until AddChild has returned; release then
        // leaves the target as its one owner.
        target.AddChild(copy.get());
        copy.release();
    }
}

// ---- TFreePositionContainerItem ----

int64_t TFreePositionContainerItem::GetReadingOrderKey(const TDrawingItem& child) {
    // Top outweighs Left as long as Left values differ by less than 10000: a child at Left 300,
    // Top 10 gets 100300 and precedes one at Left 50, Top 20 with 200050. Widening to 64 bits
    // before multiplying keeps large Top values from overflowing.
    return static_cast<int64_t>(child.Rect.Left) + 10000 * static_cast<int64_t>(child.Rect.Top);
}

void TFreePositionContainerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                         uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    if (IsItemOfClass(this, "TTopContainerItem")) {
        ReplaceFirst(html, "<#AddAttributes>", " id=\"surveyPage\" ");
    }
    // These two kinds leave with the frame alone, its #CONTENT# marker still unfilled; the page id
    // above is handled before this exit.
    if (IsItemOfClass(this, "TMultipleImageContainerItem") || IsItemOfClass(this, "TDnDRankSingleChoiceQuestionItem")) {
        return;
    }
    std::vector<std::pair<int64_t, std::string>> ordered;
    for (int i = 0; i < ChildCount(); ++i) {
        TDrawingItem* child = GetChild(i);
        if (!child->IsRendered()) {
            continue;
        }
        std::string childHtml;
        child->GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, childHtml);
        const int64_t key = GetReadingOrderKey(*child);
        // Searching for a strictly greater key puts a child behind those with an equal key. With
        // keys 100300, 200050, 100300 the third child lands between the first two, so child order
        // is kept among equals.
        const auto at = std::find_if(ordered.begin(), ordered.end(), [key](const auto& entry) { return entry.first > key; });
        ordered.insert(at, {key, std::move(childHtml)});
    }
    std::string content;
    for (const auto& entry : ordered) {
        content += entry.second;
    }
    // The replacement uses up the marker, so the children have to be gathered into one string
    // beforehand.
    ReplaceFirst(html, "#CONTENT#", content);
}

// ---- TMultiColumnContainerItem ----

void TMultiColumnContainerItem::Paint(TCanvas& canvas, const TPaintOptions& options) {
    PropagateAlignment();
    TContainerItem::Paint(canvas, options);
}

void TMultiColumnContainerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TContainerItem::PaintItem(canvas, options);
    if (const auto* border = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute");
        border != nullptr && border->Width != 0) {
        // Drawn after the children, so the border stays visible where a child reaches the edge.
        border->Paint(GetAbsoluteRectInsideBorder(), canvas);
    }
    PaintLockMark(*this, canvas, options);
}

void TMultiColumnContainerItem::PropagateAlignment() {
    const auto* alignment = FindAttr<const TAlignmentAttribute>(*this, "TAlignmentAttribute");
    if (alignment == nullptr) {
        return;
    }
    const std::shared_ptr<IDrawingItemIterator> children = Iterators().GetIterator(PaintableChildrenIterator, *this);
    TIteratorResetGuard reset(*children);
    while (children->MoveNext()) {
        TDrawingItem& child = *children->GetCurrent();
        // Each child receives its own clone, so children never share one attribute object with the
        // container or each other.
        child.Attributes().ReplaceAttribute(alignment->Clone());
        if (auto* text = FindAttr<TTextAttributeBase>(child, "TTextAttribute")) {
            // The tests below run in sequence and a later flag overrides an earlier one: Left with
            // Center gives centred text, and Justify beats all. With no flag set, the text keeps
            // its present alignment.
            uint8_t value = text->ParagraphDefaults().Alignment;
            if (alignment->Left) {
                value = paLeft;
            }
            if (alignment->Right) {
                value = paRight;
            }
            if (alignment->Center) {
                value = paCenter;
            }
            if (alignment->Justify) {
                value = paJustify;
            }
            text->ParagraphDefaults().Alignment = value;
        }
    }
}

// ---- TNavigationBarItem ----

void TNavigationBarItem::PlaceChildHorizontally(int index, TDrawingItem& child, const TRect& inside) {
    const int32_t w = inside.Right - inside.Left;
    // The outer columns take the rounded quarter and the middle absorbs the remainder: an inside
    // width of 250 gives 60, 130 and 60. Any index above 1 lands in the right column, so a fourth
    // child would lie over the third.
    const int32_t q = NearestTen(w / 4.0);
    if (index == 0) {
        child.SetAbsoluteLeft(inside.Left);
        child.SetAbsoluteRight(inside.Left + q);
    } else if (index == 1) {
        child.SetAbsoluteLeft(inside.Left + q);
        child.SetAbsoluteRight(inside.Left + w - q);
    } else {
        child.SetAbsoluteLeft(inside.Right - q);
        child.SetAbsoluteRight(inside.Right);
    }
}

void TNavigationBarItem::PlaceChildVertically(TDrawingItem& child, const TRect& inside) {
    // Everything except a progress bar fills the full inside height, whatever the alignment says.
    if (!IsItemOfClass(&child, "TProgressBarItem")) {
        child.SetAbsoluteTop(inside.Top);
        child.SetAbsoluteBottom(inside.Bottom);
        return;
    }
    const auto* alignment = FindAttr<const TAlignmentAttribute>(*this, "TAlignmentAttribute");
    if (alignment == nullptr) {
        return;
    }
    // Middle is tested first, then Top, then Bottom; with none set the vertical edges stay as they
    // were. The progress bar is 12 high in each case. For an inside from 100 to 150, half the
    // height is 25, which rounds to 20, so the bar runs from 114 to 126.
    if (alignment->Middle) {
        const int32_t m = NearestTen((inside.Bottom - inside.Top) / 2.0);
        child.SetAbsoluteTop(inside.Top + m - 6);
        child.SetAbsoluteBottom(inside.Top + m + 6);
    } else if (alignment->Top) {
        child.SetAbsoluteTop(inside.Top);
        child.SetAbsoluteBottom(inside.Top + 12);
    } else if (alignment->Bottom) {
        child.SetAbsoluteTop(inside.Bottom - 12);
        child.SetAbsoluteBottom(inside.Bottom);
    }
}

void TNavigationBarItem::PlaceChildren(bool horizontal, bool vertical) {
    // Read once per pass, after the calling setter has changed the bar, so all children are placed
    // against the same rectangle.
    const TRect inside = GetAbsoluteRectInsideBorder();
    for (int i = 0; i < ChildCount(); ++i) {
        TDrawingItem& child = *GetChild(i);
        if (vertical) {
            PlaceChildVertically(child, inside);
        }
        if (horizontal) {
            PlaceChildHorizontally(i, child, inside);
        }
    }
}

void TNavigationBarItem::SetAbsoluteRect(const TRect& rect) {
    TMultiColumnContainerItem::SetAbsoluteRect(rect);
    PlaceChildren(true, true);
}

void TNavigationBarItem::SetAbsoluteLeft(int32_t value) {
    TMultiColumnContainerItem::SetAbsoluteLeft(value);
    // Column edges depend on the left and right sides alone, so a horizontal change leaves the
    // children's tops and bottoms untouched; the top and bottom setters do the reverse.
    PlaceChildren(true, false);
}

void TNavigationBarItem::SetAbsoluteTop(int32_t value) {
    TMultiColumnContainerItem::SetAbsoluteTop(value);
    PlaceChildren(false, true);
}

void TNavigationBarItem::SetAbsoluteRight(int32_t value) {
    TMultiColumnContainerItem::SetAbsoluteRight(value);
    PlaceChildren(true, false);
}

void TNavigationBarItem::SetAbsoluteBottom(int32_t value) {
    TMultiColumnContainerItem::SetAbsoluteBottom(value);
    PlaceChildren(false, true);
}

void TNavigationBarItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                                 int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    // Painting also does this, but HTML can be requested without any painting, so the children
    // must get the current alignment before they are rendered.
    PropagateAlignment();
    std::string content;
    for (int i = 0; i < ChildCount(); ++i) {
        TDrawingItem* child = GetChild(i);
        if (child->IsRendered()) {
            std::string childHtml;
            child->GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, childHtml);
            content += childHtml;
        }
    }
    ReplaceFirst(html, "#CONTENT#", content);
}

std::unique_ptr<TDrawingItem> TNavigationBarItem::Clone() const {
    auto copy = std::make_unique<TNavigationBarItem>();
    Assign(*copy);
    // Assign is given the item, and the children follow as deep clones, so the copy shares no
    // child with this bar.
    CopyChildren(*copy);
    return copy;
}

bool TNavigationBarItem::CanAcceptChild(const TDrawingItem& item) const {
    static constexpr std::string_view accepted[] = {"TBlankItem",      "TButtonItem",          "TPrintButtonItem",
                                                    "TProgressBarItem", "TCurrentPageItem", "TProgressPercentItem",
                                                    "TImageItem"};
    const bool kind = std::any_of(std::begin(accepted), std::end(accepted),
                                  [&item](std::string_view name) { return IsItemOfClass(&item, name); });
    // The count is that of the bar as it stands, before the item is added: with two or four
    // children even an accepted kind is refused.
    return kind && ChildCount() == 3;
}

} // namespace oxbrow
