#pragma once
// The small built-in marks the designer draws on page items: the box of an option button and of a
// check box (18 by 17, from their top-left corner) the mark of an item with a link, and the
// download and upload marks.
#include <cstdint>

#include "styling/Canvas.h"

namespace oxbrow {

inline constexpr int32_t ChoiceGlyphWidth = 18;
inline constexpr int32_t ChoiceGlyphHeight = 17;
inline constexpr int32_t LinkGlyphSize = 16;

void DrawOptionButtonGlyph(int32_t x, int32_t y, TCanvas& canvas);
void DrawCheckBoxGlyph(int32_t x, int32_t y, TCanvas& canvas);
void DrawLinkGlyph(int32_t x, int32_t y, TCanvas& canvas);
// A downward (download) or upward (upload) arrow over a tray, 16 by 16 from the top-left corner.
inline constexpr int32_t TransferGlyphSize = 16;
void DrawDownloadGlyph(int32_t x, int32_t y, TCanvas& canvas);
void DrawUploadGlyph(int32_t x, int32_t y, TCanvas& canvas);

} // namespace oxbrow
