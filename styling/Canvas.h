#pragma once
// The drawing canvas the page items and their attributes paint on (the designer's preview): a pen
// and a brush that the caller sets, and the shapes drawn with them. TCairoCanvas (CairoCanvas.h)
// paints into a picture; tests use fakes that record the calls.
#include <cstdint>

#include "styling/Geometry.h"

namespace oxbrow {

// A colour as $00BBGGRR: red in the low byte.
using TColor = int32_t;

constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<TColor>(red | (green << 8) | (blue << 16));
}

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

// How a pen or brush colour combines with the pixels under it: pmCopy puts the colour there;
// pmNotXor puts the inverse of colour XOR pixel, so drawing the same shape twice restores them.
enum TPenMode : uint8_t { pmCopy, pmNotXor };

enum TBrushStyle : uint8_t { bsSolid, bsClear };

struct TPen {
    TColor Color = 0;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

struct TBrush {
    TColor Color = RGBColor(255, 255, 255);
    TBrushStyle Style = bsSolid;
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    // The outline is drawn with the pen on the rectangle's outermost pixels, the inside filled with
    // the brush; both combine with the picture by the pen's mode.
    virtual void Rectangle(const TRect& rect) = 0;
    // The same with corners rounded along an ellipse of the given width and height.
    virtual void RoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) = 0;

    TPen Pen;
    TBrush Brush;
};

} // namespace oxbrow
