#pragma once
// The items that hold other items: TContainerItem and its branches TFreePositionContainerItem
// (children placed freely by their rectangles; the base of questions and of the top container)
// and TMultiColumnContainerItem (children side by side in columns), whose one concrete class is
// TNavigationBarItem, the bar of navigation blocks at the foot of a page.
#include <cstdint>
#include <memory>
#include <string>

#include "items/DrawingItem.h"

namespace oxbrow {

// Default attributes: lock, background (transparent, white), border. The stream forms are the
// item base's.
class TContainerItem : public TDrawingItem {
public:
    TContainerItem();

    // The design frame, the background over the inside-border rectangle, then the children.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;

    virtual bool CanAcceptChild(const TDrawingItem& item) const = 0;
    virtual bool CanRemoveChild(const TDrawingItem& item) const = 0;
    // Lays the children out; the base does nothing.
    virtual void Arrange() {}

    // Frees the target's children and gives it a clone of each of this container's children.
    void CopyChildren(TDrawingItem& target) const;
};

// Children in reading order (top to bottom, then left to right) in the HTML.
class TFreePositionContainerItem : public TContainerItem {
public:
    // The frame (the top container's "<#AddAttributes>" becoming its "surveyPage" id), then the
    // rendered children's HTML sorted by their reading-order key, equal keys in child order.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    // Vertical list (mode 0).
    void Arrange() override { ArrangeChildren(0); }

    // Left + 10000 x Top of the child's stored rectangle.
    static int64_t GetReadingOrderKey(const TDrawingItem& child);

    // Lays the children out on the 10-pixel grid in the mode: 0 vertical list, 1 row of columns,
    // 2 slider with labels, 3 slider with a picture area, 4 drag and drop in two columns, 5 date
    // question, 6 row of picture answers, 7 stars, 8 cascading drop-downs; other modes place
    // nothing. Children move through the absolute-edge setters; the container stays where it is.
    // Nothing happens without a visible child. A mode whose sizes would be divided by zero places
    // nothing.
    void ArrangeChildren(uint8_t mode);
};

class TMultiColumnContainerItem : public TContainerItem {
public:
    // Gives the visible children the container's alignment first.
    void Paint(TCanvas& canvas, const TPaintOptions& options) override;
    // The container's painting, then its border and its lock mark.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    bool HitTestsChildren() const override { return false; }
    bool CanAcceptChild(const TDrawingItem& /*item*/) const override { return true; }
    bool CanRemoveChild(const TDrawingItem& /*item*/) const override { return false; }

    // Gives each visible child a clone of the container's TAlignmentAttribute in place of its own,
    // and its text's default paragraph alignment from it. Nothing without an alignment.
    void PropagateAlignment();
};

// The bar places its children itself: three columns (a quarter, the middle, a quarter of its
// width) across its inside, each child as high as the bar except a progress bar, which follows the
// bar's vertical alignment.
class TNavigationBarItem : public TMultiColumnContainerItem {
public:
    std::string ClassName() const override { return "TNavigationBarItem"; }

    void SetAbsoluteRect(const TRect& rect) override;
    void SetAbsoluteLeft(int32_t value) override;
    void SetAbsoluteTop(int32_t value) override;
    void SetAbsoluteRight(int32_t value) override;
    void SetAbsoluteBottom(int32_t value) override;
    TMargins GetMargins() const override { return TMargins{3, 3, 3, 3}; }
    // The frame, then the rendered children's HTML in child order.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    // Only blocks, buttons, print buttons, progress items, current-page items and pictures, and
    // only while the bar holds exactly three children.
    bool CanAcceptChild(const TDrawingItem& item) const override;

private:
    void PlaceChildHorizontally(int index, TDrawingItem& child, const TRect& inside);
    void PlaceChildVertically(TDrawingItem& child, const TRect& inside);
    void PlaceChildren(bool horizontal, bool vertical);
};

} // namespace oxbrow
