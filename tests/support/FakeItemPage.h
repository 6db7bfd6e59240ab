#pragma once
// For the tests of the items that live on a page: adding an item to its parent, and a recording
// canvas with fixed text metrics for the painting tests.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "items/Containers.h"
#include "items/PageItemViews.h"
#include "styling/Canvas.h"
#include "styling/CssStyleEngine.h"
#include "survey/ExpressionContext.h"
#include "tests/support/FakeTextMetrics.h"

namespace oxbrow {

// Adds the child to the parent (which owns it) and gives it.
template <class T> T& AddItemTo(TDrawingItem& parent, std::unique_ptr<T> child, TRect rect = {}) {
    T& result = *child;
    result.Rect = rect;
    parent.AddChild(child.release());
    return result;
}

// Records what is drawn, one line per call; text is measured with fixed metrics (10 pixels a
// character, 16 high).
class TRecordingItemCanvas : public TCanvas {
public:
    void Rectangle(const TRect& rect) override;
    void RoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) override;
    void FillRect(const TRect& rect) override;
    void Line(TPoint from, TPoint to) override;
    void StretchDraw(const TRect& rect, const TGraphic& graphic) override;
    int32_t TextWidth(std::string_view text) override;
    int32_t TextHeight(std::string_view text) override;
    int32_t WideTextWidth(std::u16string_view text) override;
    int32_t WideTextHeight(std::u16string_view text) override;
    void TextRect(const TRect& clip, int32_t x, int32_t y, std::string_view text) override;
    void WideTextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) override;

    std::vector<std::string> Calls;
    TFakeTextMetrics Metrics;
};

std::string RectText(const TRect& rect);

} // namespace oxbrow
