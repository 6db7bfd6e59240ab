#pragma once
// TComboContainerItem: the container of the levels of a cascading drop-downs question, each level
// a single-choice combo question, stacked one under the other or set side by side.
#include <cstdint>
#include <memory>
#include <string>

#include "items/Containers.h"

namespace oxbrow {

// Default attributes: lock, border, anchor, background, content layout (C: the layout), input
// style text.
class TComboContainerItem : public TFreePositionContainerItem {
public:
    // layout not 0: the levels stacked; 0: side by side.
    explicit TComboContainerItem(uint8_t layout = 0);
    std::string ClassName() const override { return "TComboContainerItem"; }

    // The base notification, then the levels laid out again.
    void Changed() override;
    // Border, background, the border again, then the levels.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    bool IsVisible() const override { return true; }
    bool HitTestsChildren() const override { return false; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    // Only single-choice combo questions.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    bool CanRemoveChild(const TDrawingItem& /*item*/) const override { return false; }
    // Shares the length inside the border between the levels on the grid (40 pixels high at most
    // stacked, 200 wide at most side by side, 20 at least), then lets each level arrange itself.
    // One level takes its size from the start.
    void Arrange() override;

    bool IsStacked() const;
};

} // namespace oxbrow
