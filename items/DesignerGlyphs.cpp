/*
 * Draws small fixed marks on a canvas from pen lines and rounded rectangles, placed relative to
 * the caller's top-left point. Each mark sets its own pen, and a brush where it draws a closed
 * shape, and does not restore them, so a caller must set its own again afterwards.
 */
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

void TransferGlyph(int32_t x, int32_t y, bool down, TCanvas& canvas) {
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = RGBColor(0, 128, 0);
    canvas.Line(TPoint{x + 2, y + 11}, TPoint{x + 2, y + 14});
    canvas.Line(TPoint{x + 2, y + 14}, TPoint{x + 14, y + 14});
    canvas.Line(TPoint{x + 14, y + 14}, TPoint{x + 14, y + 10});
    canvas.Line(TPoint{x + 8, y + 1}, TPoint{x + 8, y + 11});
    // The head reaches 4 units to each side of the shaft at x + 8 and is 4 high: tip 11 with wings
    // at 7 points down, tip 1 with wings at 5 points up.
    const int32_t tip = down ? y + 11 : y + 1;
    const int32_t wing = down ? y + 7 : y + 5;
    canvas.Line(TPoint{x + 4, wing}, TPoint{x + 8, tip});
    canvas.Line(TPoint{x + 12, wing}, TPoint{x + 8, tip});
}

} // namespace

void DrawDownloadGlyph(int32_t x, int32_t y, TCanvas& canvas) {
    TransferGlyph(x, y, true, canvas);
}

void DrawUploadGlyph(int32_t x, int32_t y, TCanvas& canvas) {
    TransferGlyph(x, y, false, canvas);
}

void DrawOptionButtonGlyph(int32_t x, int32_t y, TCanvas& canvas) {
    BoxPen(canvas);
    // The corner size equals the box side, 15 - 2 = 13, which rounds the square into a circle.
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
    // A clear brush keeps the first link's outline visible where the second overlaps it, from x +
    // 7 to x + 9.
    canvas.Brush.Style = bsClear;
    canvas.RoundRect(TRect{x + 1, y + 5, x + 9, y + 11}, 4, 4);
    canvas.RoundRect(TRect{x + 7, y + 5, x + 15, y + 11}, 4, 4);
}

} // namespace oxbrow
