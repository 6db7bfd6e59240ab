#pragma once
// Picture files made in memory for tests: uncompressed Windows bitmaps and baseline JPEGs.
#include <cstdint>
#include <functional>
#include <vector>

#include "Commun/Stream.h"

namespace oxbrow::picturebytes {

// A colour as the decoders give it: $AARRGGBB.
using TArgb = uint32_t;

// A 24-bit bitmap, bottom-up rows (or top-down with a negative height in the header).
TBytes Bitmap24(int width, int height, const std::function<TArgb(int x, int y)>& pixel, bool topDown = false);
// An 8-bit bitmap with the given palette; the pixel function gives palette indexes.
TBytes Bitmap8(int width, int height, const std::vector<TArgb>& palette,
               const std::function<uint8_t(int x, int y)>& index);
// A JPEG of one colour (RGB), at quality 95.
TBytes SolidJpeg(int width, int height, TArgb color);

} // namespace oxbrow::picturebytes
