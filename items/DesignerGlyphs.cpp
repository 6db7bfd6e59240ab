#include "items/DesignerGlyphs.h"

namespace oxbrow {

namespace {

void BoxPen(TCanvas& canvas) {
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = RGBColor(118, 118, 118);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = RGBColor(255, 255, 255);
}

} // namespace

void DrawOptionButtonGlyph(int32_t x, int32_t y, TCanvas& canvas) {
    BoxPen(canvas);
    canvas.RoundRect(TRect{x + 2, y + 2, x + 15, y + 15}, 13, 13);
}

void DrawCheckBoxGlyph(int32_t x, int32_t y, TCanvas& canvas) {
    BoxPen(canvas);
    canvas.RoundRect(TRect{x + 2, y + 2, x + 15, y + 15}, 3, 3);
}

void DrawLinkGlyph(int32_t x, int32_t y, TCanvas& canvas) {
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = RGBColor(0, 102, 204);
    canvas.Brush.Style = bsClear;
    canvas.RoundRect(TRect{x + 1, y + 5, x + 9, y + 11}, 4, 4);
    canvas.RoundRect(TRect{x + 7, y + 5, x + 15, y + 11}, 4, 4);
}

} // namespace oxbrow
