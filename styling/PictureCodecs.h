#pragma once
// The decoders behind TGraphic: PNG through libpng, JPEG through libjpeg, and uncompressed or
// bit-field Windows bitmaps read by hand. Each takes untrusted bytes and either gives the whole
// picture or raises EInvalidGraphic; a picture wider or higher than MaxGraphicSide is refused.
#include <cstdint>
#include <span>
#include <vector>

namespace oxbrow {

struct TDecodedPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels; // $AARRGGBB, straight alpha, rows from the top
};

TDecodedPicture DecodePng(std::span<const uint8_t> bytes);
TDecodedPicture DecodeJpeg(std::span<const uint8_t> bytes);
TDecodedPicture DecodeBitmap(std::span<const uint8_t> bytes);

} // namespace oxbrow
