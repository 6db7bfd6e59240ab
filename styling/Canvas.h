#pragma once
// The drawing canvas the page items and their attributes paint on (the designer's preview): a pen,
// a brush and a font that the caller sets, and the shapes, text and pictures drawn with them.
// TCairoCanvas (CairoCanvas.h) paints into a picture; tests use fakes that record the calls.
#include <cstdint>
#include <string>
#include <string_view>

#include "styling/Geometry.h"

namespace oxbrow {

class TGraphic;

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

// The font text is drawn in.
struct TCanvasFont {
    std::string Name = "Arial";
    double Size = 8; // points
    TColor Color = 0;
    bool Bold = false;
    bool Italic = false;
    int32_t PixelsPerInch = 96; // turns the point size into pixels
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    // The outline is drawn with the pen on the rectangle's outermost pixels, the inside filled with
    // the brush; both combine with the picture by the pen's mode.
    virtual void Rectangle(const TRect& rect) = 0;
    // The same with corners rounded along an ellipse of the given width and height.
    virtual void RoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) = 0;

    // The operations below do nothing on a canvas that only records shapes (text measures 0).

    // Fills the rectangle with the brush's colour, without outline.
    virtual void FillRect(const TRect& rect) { (void)rect; }
    // A line with the pen from one point up to the other, the end point left out.
    virtual void Line(TPoint from, TPoint to) {
        (void)from;
        (void)to;
    }
    // Measures of a code-page text (and of a wide text) in the font, in pixels.
    virtual int32_t TextWidth(std::string_view text) {
        (void)text;
        return 0;
    }
    virtual int32_t TextHeight(std::string_view text) {
        (void)text;
        return 0;
    }
    virtual int32_t WideTextWidth(std::u16string_view text) {
        (void)text;
        return 0;
    }
    virtual int32_t WideTextHeight(std::u16string_view text) {
        (void)text;
        return 0;
    }
    // Draws the text in the font's colour with its top-left corner at (x, y), clipped to the
    // rectangle; the background is left as it is.
    virtual void TextRect(const TRect& clip, int32_t x, int32_t y, std::string_view text) {
        (void)clip;
        (void)x;
        (void)y;
        (void)text;
    }
    virtual void WideTextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) {
        (void)clip;
        (void)x;
        (void)y;
        (void)text;
    }
    // The picture stretched (or squeezed) into the rectangle.
    virtual void StretchDraw(const TRect& rect, const TGraphic& graphic) {
        (void)rect;
        (void)graphic;
    }

    TPen Pen;
    TBrush Brush;
    TCanvasFont Font;
};

} // namespace oxbrow
