/*
 * Builds complete picture files in memory. Both bitmap makers work out the padded row length, have
 * Headers write the file and info headers, then append the palette, if there is one, and the rows.
 * The JPEG maker hands one repeated row to libjpeg. Colours lose their alpha on the way, as none
 * of the three formats written here carries it.
 */
#include "tests/support/PictureBytes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace oxbrow::picturebytes {

namespace {

// Low byte first, as bitmaps need, whatever the host's byte order: 0x1234 becomes 34 12.
void Put16(TBytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(TBytes& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

TBytes Headers(int width, int height, int bitCount, int paletteSize, size_t imageSize, bool topDown) {
    // Pixels start after the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry: 54 without a palette, 1078 with 256 colours.
    const uint32_t offset = 14 + 40 + 4 * paletteSize;
    TBytes out{'B', 'M'};
    Put32(out, static_cast<uint32_t>(offset + imageSize));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A negative height marks top-down rows; the cast stores it in two's complement, so -2 is
    // written as 0xFFFFFFFE.
    Put32(out, static_cast<uint32_t>(topDown ? -height : height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bitCount));
    Put32(out, 0); // no compression
    Put32(out, static_cast<uint32_t>(imageSize));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, static_cast<uint32_t>(paletteSize));
    Put32(out, 0);
    return out;
}

} // namespace

TBytes Bitmap24(int width, int height, const std::function<TArgb(int x, int y)>& pixel, bool topDown) {
    // Rows are padded to a multiple of four bytes: width 3 needs 9 bytes and takes 12.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    TBytes out = Headers(width, height, 24, 0, stride * height, topDown);
    for (int row = 0; row < height; ++row) {
        // Bottom-up files begin with the lowest row: at height 4, row 0 asks for y = 3.
        const int y = topDown ? row : height - 1 - row;
        size_t written = 0;
        for (int x = 0; x < width; ++x) {
            const TArgb c = pixel(x, y);
            // The file wants blue, green, red, which is the colour's bytes from the lowest up.
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c >> 16));
            written += 3;
        }
        out.insert(out.end(), stride - written, 0);
    }
    return out;
}

TBytes Bitmap8(int width, int height, const std::vector<TArgb>& palette,
               const std::function<uint8_t(int x, int y)>& index) {
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    TBytes out = Headers(width, height, 8, static_cast<int>(palette.size()), stride * height, false);
    for (TArgb c : palette) {
        // Written low byte first this gives blue, green, red and a reserved byte, which the mask
        // makes zero.
        Put32(out, c & 0x00FFFFFF);
    }
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            // The index is not checked against the palette, so the function must stay below its
            // size.
            out.push_back(index(x, y));
        }
        out.insert(out.end(), stride - static_cast<size_t>(width), 0);
    }
    return out;
}

TBytes SolidJpeg(int width, int height, TArgb color) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler must be set before jpeg_create_compress, which may already report through
    // it. The standard one ends the process on a fatal error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // Null and 0 make libjpeg allocate the buffer itself and enlarge it as needed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = static_cast<unsigned char>(color >> 16);
        row[x * 3 + 1] = static_cast<unsigned char>(color >> 8);
        row[x * 3 + 2] = static_cast<unsigned char>(color);
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Only finishing sets the final buffer and size. Destroying the compressor does not free that
    // buffer, so it is copied and then freed here.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    TBytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace oxbrow::picturebytes
