/*
 * Registers the combo container under its class name and lays out its levels along one axis. The
 * layout number given on construction is kept in the content layout attribute, and each
 * arrangement reads it back together with the border, so a changed attribute takes effect at the
 * next Changed() or Arrange(). Arranging goes in two passes: first every child gets its rectangle,
 * then the cascading combo levels arrange their own contents inside it.
 */
#include "items/CascadingItems.h"

#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/GridLayout.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

// Both tables are filled during static initialisation, and their key must stay equal to
// ClassName().
const TDrawingItemClassRegistrar registerCascadingItems{
    {"TComboContainerItem", NewDrawingItem<TComboContainerItem>},
};
const TItemKindRegistrar cascadingItemKinds{
    {"TComboContainerItem", IsItemOf<TComboContainerItem>},
};

} // namespace

TComboContainerItem::TComboContainerItem(uint8_t layout) {
    // Cleared first, so that the list holds just the six attributes added below, in this order.
    Attributes().Clear();
    AddNewAttribute<TLockAttribute>(*this);
    AddNewAttribute<TBorderAttribute>(*this);
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddNewAttribute<TContentLayoutAttribute>(*this, layout);
    AddNewAttribute<TInputStyleTextAttribute>(*this);
}

// A container without the layout attribute counts as side by side.
bool TComboContainerItem::IsStacked() const {
    const auto* layout = FindAttr<const TContentLayoutAttribute>(*this, "TContentLayoutAttribute");
    return layout != nullptr && layout->C != 0;
}

void TComboContainerItem::Changed() {
    TDrawingItem::Changed();
    Arrange();
}

void TComboContainerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    PaintBorderAndBackground(*this, canvas);
    if (const auto* border = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute")) {
        border->Paint(GetAbsoluteRectInsideBorder(), canvas);
    }
    Paint(canvas, options);
}

std::unique_ptr<TDrawingItem> TComboContainerItem::Clone() const {
    // The 0 is only a starting value: the layout of this container can reach the copy through
    // Assign alone. The children are cloned one by one, and release() hands each clone to the
    // copy.
    auto copy = std::make_unique<TComboContainerItem>(0);
    Assign(*copy);
    for (int i = 0; i < ChildCount(); ++i) {
        copy->AddChild(GetChild(i)->Clone().release());
    }
    return copy;
}

bool TComboContainerItem::CanAcceptChild(const TDrawingItem& item) const {
    return IsItemOfClass(&item, "TSingleChoiceComboQuestionItem");
}

void TComboContainerItem::Arrange() {
    const TRect r = GetAbsoluteRect();
    const auto* border = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute");
    // A side takes up the border width only when that side is switched on. With a width of 2, only
    // the top on and a height of 200, 198 is available and the first level starts 2 below the top.
    const int32_t w = border != nullptr ? border->Width : 0;
    const bool top = border != nullptr && border->Top;
    const bool bottom = border != nullptr && border->Bottom;
    const bool left = border != nullptr && border->Left;
    const bool right = border != nullptr && border->Right;
    const int32_t levels = ChildCount();
    if (IsStacked()) {
        const int32_t available = r.Bottom - r.Top - (top ? w : 0) - (bottom ? w : 0);
        int32_t offset = top ? w : 0;
        const int32_t size = GetColumnWidth(available, levels, 20, 40);
        // The pitch is the distance from the start of one level to the start of the next. It
        // depends on the size, so the size must be worked out first.
        const int32_t pitch = GetColumnPitch(available, levels, size);
        for (int i = 0; i < levels; ++i) {
            TDrawingItem* level = GetChild(i);
            const int32_t levelTop = r.Top + offset;
            level->SetAbsoluteRect(
                TRect{r.Left + (left ? w : 0), levelTop, r.Right - (right ? w : 0), levelTop + size});
            offset += pitch;
        }
    } else {
        const int32_t available = r.Right - r.Left - (left ? w : 0) - (right ? w : 0);
        int32_t offset = left ? w : 0;
        const int32_t size = GetColumnWidth(available, levels, 20, 200);
        const int32_t pitch = GetColumnPitch(available, levels, size);
        for (int i = 0; i < levels; ++i) {
            TDrawingItem* level = GetChild(i);
            const int32_t levelLeft = r.Left + offset;
            level->SetAbsoluteRect(
                TRect{levelLeft, r.Top + (top ? w : 0), levelLeft + size, r.Bottom - (bottom ? w : 0)});
            offset += pitch;
        }
    }
    // Runs after the rectangles are set, because a level divides the rectangle it has at that
    // moment. Other children get a rectangle but are not arranged further.
    for (int i = 0; i < levels; ++i) {
        if (IsItemOfClass(GetChild(i), "TSingleChoiceCascadingComboQuestionItem")) {
            if (auto* level = dynamic_cast<TContainerItem*>(GetChild(i))) {
                level->Arrange();
            }
        }
    }
}

} // namespace oxbrow
