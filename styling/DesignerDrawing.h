#pragma once
// The drawing routines the page designer's items share on a canvas: text lines placed and
// justified by an item's alignment, a picture placed in a rectangle by that alignment, the split
// of a choice answer's rectangle into box and label, repeated and tiled pictures, the stock shapes
// (input frame, scroll track and arrows, lock mark, progress bar) and rectangle arithmetic. All
// coordinates are pixels; a rectangle's Right and Bottom lie outside it.
//
// An alignment without a horizontal flag among left, centre and right (justify alone) or without
// a vertical flag places text and pictures at the rectangle's left or top edge.
#include <cstdint>

#include "Commun/StringList.h"
#include "styling/Canvas.h"

namespace oxbrow {

class TAlignmentAttribute;
class TImageAttribute;
class TWeb2AppearanceAttribute;

// The lines (as the wrap functions give them: the last piece of a paragraph ends with
// WrappedLineEndMarker) placed and, with justify, widened to the rectangle's width, in the
// canvas font at 96 pixels per inch.
void DrawTextLines(const TStringList& lines, const TRect& rect, const TAlignmentAttribute& alignment,
                   TCanvas& canvas);
void DrawWideTextLines(const TWideStringList& lines, const TRect& rect, const TAlignmentAttribute& alignment,
                       TCanvas& canvas);

// The rectangle the attribute's picture takes inside rect: the whole width (height) when the
// picture is as wide (high) or wider, or stretched; else the picture's size placed by alignment.
// An attribute without a picture counts as a picture of 0 by 0.
TRect GetImageRect(const TImageAttribute& imageAttr, const TAlignmentAttribute& alignment, const TRect& rect);
// The box part and the label part of a choice answer's rectangle. With an alignment that fits no
// case, both parts are left as the caller had them.
void SplitImageRect(const TRect& rect, int32_t boxWidth, int32_t boxHeight,
                    const TAlignmentAttribute& alignment, const TWeb2AppearanceAttribute* appearance,
                    TRect& boxRect, TRect& labelRect);
// The top-left point of a box of the size placed in rect by alignment.
TPoint AlignBoxInRect(const TRect& rect, int32_t width, int32_t height, const TAlignmentAttribute& alignment);

// count copies of the picture, width wide and as high as rect, from rect's left edge on, each
// step (rounded half to even) right of the one before.
void DrawImageRepeated(const TImageAttribute& imageAttr, const TRect& rect, int32_t width, int32_t count,
                       double step, TCanvas& canvas);
// The picture tiled from left to right across rect, the last tile squeezed into what is left.
void DrawImageTiled(const TImageAttribute& imageAttr, const TRect& rect, TCanvas& canvas);

int32_t RectWidth(const TRect& rect);
int32_t RectHeight(const TRect& rect);
// Left and top edges inside, right and bottom outside.
bool PointInRect(const TRect& rect, TPoint point);
bool RectContainsRect(const TRect& outer, const TRect& inner);
bool RectsIntersect(const TRect& a, const TRect& b);

void DrawInputFrame(const TRect& rect, TCanvas& canvas);
void DrawScrollTrack(const TRect& rect, TCanvas& canvas);
void DrawScrollUpGlyph(int32_t x, int32_t y, TCanvas& canvas);
void DrawScrollDownGlyph(int32_t x, int32_t y, TCanvas& canvas);
// A 9 by 9 red-framed white square with a red E, its bottom-right corner at (x, y).
void DrawLockMark(int32_t x, int32_t y, TCanvas& canvas);
// The first seventh (at least one pixel) in colour1, the rest in colour2 unless firstOnly.
void DrawProgressBar(const TRect& rect, TColor colour1, TColor colour2, bool firstOnly, TCanvas& canvas);

} // namespace oxbrow
