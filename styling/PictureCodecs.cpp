/*
 * Turns the bytes of a PNG, JPEG or Windows bitmap into a TDecodedPicture, or throws
 * EInvalidGraphic when they do not decode. DecodePng and DecodeJpeg drive libpng and libjpeg and
 * repack their rows through Argb; DecodeBitmap reads the headers, palette and pixels itself
 * through the bounds-checked TBitmapBytes. Each path compares the header's size with
 * MaxGraphicSide before it makes room for pixels. libjpeg's errors leave DecodeJpegInto as a
 * TJpegResult and become exceptions in DecodeJpeg. The decoders share no state between calls, and
 * a failed allocation passes through as its own exception.
 */
#include "styling/PictureCodecs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <string>

#include <jpeglib.h>
// jerror.h after jpeglib.h: it names the message codes
#include <jerror.h>
#include <png.h>

#include "styling/Pictures.h"

namespace oxbrow {

namespace {

// Each argument must already lie in 0 .. 255: nothing is masked, so a larger value would spill
// into the channel above it.
uint32_t Argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

void CheckSize(int64_t width, int64_t height, const char* format) {
    // Sides of 1 to 16384 pass and 0 or 16385 throw. Callers that have already found a bad size
    // pass 0, 0, which always throws, to get the same message.
    if (width <= 0 || height <= 0 || width > MaxGraphicSide || height > MaxGraphicSide) {
        throw EInvalidGraphic(std::string(format) + " picture of an unsupported size");
    }
}

// ---- PNG ----

uint32_t BigEndian32(const uint8_t* p) {
    // Each byte is widened to unsigned before its shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Whether the compressed image data of the stream can hold the picture its header claims. Deflate
// gives at most 1032 bytes for each byte it reads, so image data smaller than the picture's pixel
// bits over 1032 is cut short or forged, however the rest of the stream looks; it is refused before
// any picture-sized buffer is made. Chunks are walked by their lengths; their checksums are left to
// the decoder.
bool PngDataCanHoldPicture(std::span<const uint8_t> bytes, uint64_t width, uint64_t height) {
    constexpr size_t SignatureSize = 8;
    constexpr uint64_t MaxDeflateRatio = 1032;
    // The signature, the first chunk's length and type (8 bytes) and the 13 bytes of the IHDR body
    // must be there, since the bit depth at byte 24 and the colour type at byte 25 are read
    // without another check.
    if (bytes.size() < SignatureSize + 8 + 13) {
        return false;
    }
    const uint8_t bitDepth = bytes[SignatureSize + 8 + 8];
    uint64_t channels = 1;
    // Samples per pixel by PNG colour type: 2 is RGB, 4 grey with alpha, 6 RGB with alpha. Grey
    // (0) and palette (3) pictures have one sample and take the default.
    switch (bytes[SignatureSize + 8 + 9]) {
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        break;
    }
    // Filter bytes and row padding are left out, so this is a lower bound and errs towards
    // accepting. A 100 by 100 RGBA picture at 8 bits needs 40000 bytes, hence at least 39 bytes of
    // image data (39 * 1032 = 40248).
    const uint64_t pixelBytes = (width * height * channels * bitDepth + 7) / 8;
    uint64_t imageData = 0;
    size_t position = SignatureSize;
    while (position + 8 <= bytes.size()) {
        const uint64_t length = BigEndian32(&bytes[position]);
        const uint8_t* type = &bytes[position + 4];
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // A chunk may claim more than the stream holds; just the bytes really present count.
            // The loop condition keeps the subtraction from wrapping.
            imageData += std::min<uint64_t>(length, bytes.size() - position - 8);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        if (length > bytes.size() - position - 8) {
            break;
        }
        // Steps over length and type (8), the body and the checksum (4). The test above bounds the
        // body, so the sum passes the end by 4 at most, which ends the loop.
        position += 8 + static_cast<size_t>(length) + 4;
    }
    return imageData * MaxDeflateRatio >= pixelBytes;
}

} // namespace

TDecodedPicture DecodePng(std::span<const uint8_t> bytes) {
    png_image image;
    // libpng's simplified interface expects a zeroed structure with the version set. It has no
    // destructor, so each way out of this function, thrown or returned, must go through
    // png_image_free.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw EInvalidGraphic("Invalid PNG picture: " + message);
    }
    if (image.width == 0 || image.height == 0 || image.width > MaxGraphicSide ||
        image.height > MaxGraphicSide) {
        png_image_free(&image);
        CheckSize(0, 0, "PNG");
    }
    if (!PngDataCanHoldPicture(bytes, image.width, image.height)) {
        png_image_free(&image);
        throw EInvalidGraphic("Invalid PNG picture: the image data is too short for its size");
    }
    // Whatever the file stores, libpng converts it to four 8-bit samples per pixel in the order R,
    // G, B, A, with alpha 255 where the file has none.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba;
    try {
        // The side limit keeps this at or below 16384 * 16384 * 4 bytes, which is 2^30 and fits in
        // 32 bits.
        rgba.resize(PNG_IMAGE_SIZE(image));
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    // The null background means no colour is blended in, the row stride 0 means tightly packed
    // rows, and no colour map is needed for RGBA.
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw EInvalidGraphic("Invalid PNG picture: " + message);
    }
    TDecodedPicture out;
    out.Width = static_cast<int32_t>(image.width);
    out.Height = static_cast<int32_t>(image.height);
    png_image_free(&image);
    // The libpng image is freed before this allocation and its size was taken before that, so a
    // throw here leaks nothing.
    out.Pixels.resize(static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height));
    for (size_t i = 0; i < out.Pixels.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        out.Pixels[i] = Argb(p[3], p[0], p[1], p[2]);
    }
    return out;
}

// ---- JPEG ----

namespace {

// Base must stay the first member: libjpeg hands back a pointer to it, and the callbacks cast that
// pointer to the whole structure.
struct TJpegErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool RefuseEarlyEnd; // while the rows are read
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// the message code and its parameters are still in the error manager.
extern "C" void JpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<TJpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->Message);
    std::longjmp(manager->Jump, 1);
}

// Replaces libjpeg's default, which prints to stderr.
extern "C" void JpegOutputMessage(j_common_ptr /*info*/) {}

// Warnings are passed over, except the image data ending (at the end of the bytes or at a marker)
// before the last row of the picture: the decoder would make up the rest of the picture, which is
// refused instead, as soon as it is seen.
extern "C" void JpegEmitMessage(j_common_ptr info, int level) {
    const auto* manager = reinterpret_cast<const TJpegErrorManager*>(info->err);
    const int code = info->err->msg_code;
    // Levels below 0 are warnings, the others trace messages. JpegErrorExit does not come back, so
    // decoding stops at this point.
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && manager->RefuseEarlyEnd) {
        JpegErrorExit(info);
    }
}

// TooLarge also stands for a zero side and for an unexpected number of colour components, not just
// for a picture over the limit.
enum class TJpegResult { Done, Failed, TooLarge };

// Decodes into `out`. libjpeg reports errors by jumping back here, so no object with a destructor
// lives in this frame: the jump skips nothing that needs cleaning up.
TJpegResult DecodeJpegInto(std::span<const uint8_t> bytes, TDecodedPicture& out, char* message) {
    jpeg_decompress_struct info;
    TJpegErrorManager manager;
    info.err = jpeg_std_error(&manager.Base);
    manager.Base.error_exit = JpegErrorExit;
    manager.Base.output_message = JpegOutputMessage;
    manager.Base.emit_message = JpegEmitMessage;
    manager.Message[0] = '\0';
    manager.RefuseEarlyEnd = true;
    // The first pass returns 0 and goes on; a jump from JpegErrorExit lands here again with 1. The
    // message is copied out because the manager ends with this frame. This must be set before the
    // first libjpeg call that can fail.
    if (setjmp(manager.Jump) != 0) {
        std::memcpy(message, manager.Message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return TJpegResult::Failed;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > MaxGraphicSide ||
        info.image_height > MaxGraphicSide) {
        jpeg_destroy_decompress(&info);
        return TJpegResult::TooLarge;
    }
    // libjpeg can turn YCCK into CMYK but neither of them into RGB, so these two are taken as four
    // inks and converted in the row loop.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t width = info.output_width;
    const size_t height = info.output_height;
    const int components = info.output_components;
    // The row loop steps by exactly 4 or 3 samples and sizes its buffer from these values, so they
    // are checked again once decompression has fixed them.
    if (width == 0 || height == 0 || width > MaxGraphicSide || height > MaxGraphicSide ||
        components != (cmyk ? 4 : 3)) {
        jpeg_destroy_decompress(&info);
        return TJpegResult::TooLarge;
    }
    // Adobe's CMYK pictures store the inks inverted.
    const bool inverted = info.saw_Adobe_marker != 0;
    // The row buffer belongs to libjpeg's image pool and is released with the decompressor, also
    // after an error jump, which a vector in this frame would not be.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(width * components), 1);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which advances output_scanline; afterwards it would name the next
        // row.
        const size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, row, 1);
        // The picture grows as its rows arrive, so a header that claims a large picture over
        // little data makes nothing large.
        try {
            out.Pixels.resize((y + 1) * width);
        } catch (...) {
            jpeg_destroy_decompress(&info);
            throw;
        }
        const JSAMPLE* p = row[0];
        // Looked up again for each row, because the resize may have moved the pixels.
        uint32_t* target = &out.Pixels[y * width];
        for (size_t x = 0; x < width; ++x) {
            if (cmyk) {
                uint32_t c = p[0], m = p[1], yellow = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yellow = 255 - yellow;
                    k = 255 - k;
                }
                // Here 255 means no ink, so each colour is its own value dimmed by black: c = 200
                // and k = 128 give 200 * 128 / 255 = 100. Without the Adobe marker, stored inks of
                // 55 and 127 are first turned into those same values.
                target[x] = Argb(255, c * k / 255, m * k / 255, yellow * k / 255);
                p += 4;
            } else {
                target[x] = Argb(255, p[0], p[1], p[2]);
                p += 3;
            }
        }
    }
    // All rows are in by now. Finishing reads on to the end marker, and a stream that lacks just
    // that marker is still accepted.
    manager.RefuseEarlyEnd = false;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.Width = static_cast<int32_t>(width);
    out.Height = static_cast<int32_t>(height);
    return TJpegResult::Done;
}

} // namespace

TDecodedPicture DecodeJpeg(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        throw EInvalidGraphic("Invalid JPEG picture: no data");
    }
    TDecodedPicture out;
    char message[JMSG_LENGTH_MAX];
    switch (DecodeJpegInto(bytes, out, message)) {
    case TJpegResult::Done:
        return out;
    case TJpegResult::TooLarge:
        // Always throws for 0, 0, so the break is not reached and the message, which
        // DecodeJpegInto fills in just for Failed, is not read.
        CheckSize(0, 0, "JPEG");
        break;
    case TJpegResult::Failed:
        break;
    }
    throw EInvalidGraphic(std::string("Invalid JPEG picture: ") + message);
}

// ---- Bitmap ----

namespace {

// Little-endian reads that refuse to go past the end.
class TBitmapBytes {
public:
    // Keeps a view, not a copy: the bytes must outlive this reader.
    explicit TBitmapBytes(std::span<const uint8_t> bytes) : fBytes(bytes) {}

    uint32_t U32(size_t at) const {
        Need(at, 4);
        return fBytes[at] | (fBytes[at + 1] << 8) | (fBytes[at + 2] << 16) |
               (static_cast<uint32_t>(fBytes[at + 3]) << 24);
    }
    int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
    uint16_t U16(size_t at) const {
        Need(at, 2);
        return static_cast<uint16_t>(fBytes[at] | (fBytes[at + 1] << 8));
    }
    uint8_t U8(size_t at) const {
        Need(at, 1);
        return fBytes[at];
    }
    void Need(size_t at, size_t count) const {
        // Written as two tests so that at + count is never formed and cannot wrap for a huge
        // offset from the file.
        if (at > fBytes.size() || count > fBytes.size() - at) {
            throw EInvalidGraphic("Invalid bitmap picture: the data ends too soon");
        }
    }

private:
    std::span<const uint8_t> fBytes;
};

// One channel of a bit-field pixel scaled to 0 .. 255; 0 for an empty mask.
uint32_t MaskedChannel(uint32_t value, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    // The lowest set bit gives the shift; the zero test above keeps this loop from running on
    // without end. For mask 0x7C00 the shift is 10 and the field 31, so a stored 16 becomes 16 *
    // 255 / 31 = 131 and a stored 31 becomes 255.
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    const uint32_t field = mask >> shift;
    const uint64_t max = static_cast<uint64_t>(field);
    return static_cast<uint32_t>(((value >> shift) & field) * 255u / max);
}

} // namespace

TDecodedPicture DecodeBitmap(std::span<const uint8_t> bytes) {
    const TBitmapBytes in(bytes);
    if (in.U16(0) != 0x4D42) { // "BM"
        throw EInvalidGraphic("Invalid bitmap picture: no bitmap header");
    }
    const uint32_t dataOffset = in.U32(10);
    const uint32_t headerSize = in.U32(14);
    int64_t width = 0;
    int64_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    size_t paletteEntrySize = 4;
    // The 12-byte header has 16-bit sizes and 3-byte palette entries. It has no compression or
    // colour count, so both stay 0: uncompressed, with a full palette.
    if (headerSize == 12) {
        width = in.U16(18);
        height = static_cast<int16_t>(in.U16(20));
        bitCount = in.U16(24);
        paletteEntrySize = 3;
    } else if (headerSize >= 40) {
        width = in.I32(18);
        height = in.I32(22);
        bitCount = in.U16(28);
        compression = in.U32(30);
        colorsUsed = in.U32(46);
    } else {
        throw EInvalidGraphic("Invalid bitmap picture: unknown header");
    }
    const bool topDown = height < 0;
    if (topDown) {
        // Done in 64 bits, so even the lowest 32-bit height can be negated; CheckSize then refuses
        // it.
        height = -height;
    }
    CheckSize(width, height, "Bitmap");

    // Masks for pictures that bring none: 8 bits per channel for 32-bit pixels, 5 bits per channel
    // for 16-bit ones. 24-bit pixels do not use them.
    uint32_t redMask = 0x00FF0000, greenMask = 0x0000FF00, blueMask = 0x000000FF;
    if (bitCount == 16) {
        redMask = 0x7C00;
        greenMask = 0x03E0;
        blueMask = 0x001F;
    }
    const size_t headerEnd = 14 + static_cast<size_t>(headerSize);
    if (compression == 3 && (bitCount == 16 || bitCount == 32)) { // bit fields
        // Headers of 52 bytes or more hold the masks inside, at 14 + 40 = 54. After a 40-byte
        // header they follow directly, which is offset 54 too.
        const size_t masksAt = headerSize >= 52 ? 54 : headerEnd;
        redMask = in.U32(masksAt);
        greenMask = in.U32(masksAt + 4);
        blueMask = in.U32(masksAt + 8);
    } else if (compression != 0) {
        throw EInvalidGraphic("Invalid bitmap picture: unsupported compression");
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        throw EInvalidGraphic("Invalid bitmap picture: unsupported bit count");
    }

    std::vector<uint32_t> palette;
    if (bitCount <= 8) {
        const size_t maxColors = size_t{1} << bitCount;
        // A count of 0 means the full palette, and a count too large is cut to it: a 4-bit picture
        // with 0 reads 16 entries, an 8-bit one with 20 reads 20.
        const size_t colors = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        const size_t paletteAt = headerEnd + (compression == 3 ? 12 : 0);
        in.Need(paletteAt, colors * paletteEntrySize);
        // Sized for each index the bit count can express, not just for the stored entries, so a
        // pixel with an index past them gives opaque black instead of reading outside the vector.
        palette.resize(maxColors, Argb(255, 0, 0, 0));
        for (size_t i = 0; i < colors; ++i) {
            const size_t at = paletteAt + i * paletteEntrySize;
            palette[i] = Argb(255, in.U8(at + 2), in.U8(at + 1), in.U8(at));
        }
    }

    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes.
    const size_t stride = ((w * bitCount + 31) / 32) * 4;
    // Checks all rows at once before the pixels are allocated, so a large size claimed over little
    // data is refused cheaply.
    in.Need(dataOffset, stride * h);

    TDecodedPicture out;
    out.Width = static_cast<int32_t>(w);
    out.Height = static_cast<int32_t>(h);
    out.Pixels.resize(w * h);
    for (size_t row = 0; row < h; ++row) {
        // Rows are stored from the bottom unless the height was negative: with 3 rows, output row
        // 0 comes from stored row 2.
        const size_t line = dataOffset + (topDown ? row : h - 1 - row) * stride;
        uint32_t* target = &out.Pixels[row * w];
        for (size_t x = 0; x < w; ++x) {
            switch (bitCount) {
            case 1:
                // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by
                // 5. With 4 bits, an even x takes the high half of its byte.
                target[x] = palette[(in.U8(line + x / 8) >> (7 - x % 8)) & 1];
                break;
            case 4:
                target[x] = palette[(in.U8(line + x / 2) >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
                break;
            case 8:
                target[x] = palette[in.U8(line + x)];
                break;
            case 16: {
                const uint32_t v = in.U16(line + x * 2);
                target[x] = Argb(255, MaskedChannel(v, redMask), MaskedChannel(v, greenMask),
                                 MaskedChannel(v, blueMask));
                break;
            }
            case 24:
                target[x] = Argb(255, in.U8(line + x * 3 + 2), in.U8(line + x * 3 + 1), in.U8(line + x * 3));
                break;
            default: { // 32
                const uint32_t v = in.U32(line + x * 4);
                target[x] = Argb(255, MaskedChannel(v, redMask), MaskedChannel(v, greenMask),
                                 MaskedChannel(v, blueMask));
                break;
            }
            }
        }
    }
    return out;
}

} // namespace oxbrow
