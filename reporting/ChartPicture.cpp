/*
 * Turns a desktop chart into JPEG bytes in two stages: an installed drawing function makes a pixel
 * picture, then libjpeg compresses that picture in memory row by row. The drawing function sits in
 * one mutex-guarded slot shared by the whole process. A refused picture or a libjpeg error gives
 * empty bytes instead of an exception.
 */
#include "reporting/ChartPicture.h"

#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <mutex>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace oxbrow {

namespace {

constexpr int ExportQuality = 90;

struct TPainterSlot {
    std::mutex Lock;
    TChartPainter Painter;
};

// The slot is built on first use, so a SetChartPainter call made while another file's statics are
// being initialised already finds it ready.
TPainterSlot& PainterSlot() {
    static TPainterSlot slot;
    return slot;
}

struct TJpegWriteErrors {
    // Must stay the first member: JpegWriteErrorExit casts the jpeg_error_mgr pointer back to the
    // whole struct.
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

extern "C" void JpegWriteErrorExit(j_common_ptr info) {
    // libjpeg requires error_exit not to return, and its default one ends the process.
    std::longjmp(reinterpret_cast<TJpegWriteErrors*>(info->err)->Jump, 1);
}

extern "C" void JpegWriteSilent(j_common_ptr /*info*/) {}

// libjpeg reports errors by jumping back here: no object with a destructor lives in this frame.
bool EncodeRows(const uint32_t* pixels, unsigned width, unsigned height, int quality, unsigned char* row,
                unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct info;
    TJpegWriteErrors errors;
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = JpegWriteErrorExit;
    errors.Base.output_message = JpegWriteSilent;
    if (setjmp(errors.Jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before this call, and the quality
    // after it, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const uint32_t* source = pixels + static_cast<size_t>(info.next_scanline) * width;
        for (unsigned x = 0; x < width; ++x) {
            // A pixel is 0xAARRGGBB: 0xFF336699 gives the bytes 33, 66, 99 and loses its alpha.
            row[x * 3] = static_cast<unsigned char>(source[x] >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(source[x] >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(source[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

TChartPainter SetChartPainter(TChartPainter painter) {
    TPainterSlot& slot = PainterSlot();
    std::lock_guard<std::mutex> guard(slot.Lock);
    std::swap(slot.Painter, painter);
    return painter;
}

TBytes EncodeJpeg(const TDecodedPicture& picture, int quality) {
    // EncodeRows trusts these sizes when it reads the pixels and converts them to unsigned.
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height)) {
        return {};
    }
    // The row buffer is owned here, outside the frame that longjmp leaves, so its destructor still
    // runs after an error.
    std::vector<unsigned char> row(static_cast<size_t>(picture.Width) * 3);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool done = EncodeRows(picture.Pixels.data(), static_cast<unsigned>(picture.Width),
                                 static_cast<unsigned>(picture.Height), quality, row.data(), &buffer, &size);
    TBytes out;
    if (done && buffer != nullptr) {
        out.assign(buffer, buffer + size);
    }
    // Given a null pointer, jpeg_mem_dest allocates the output with malloc, so free releases it;
    // free accepts null.
    std::free(buffer);
    return out;
}

TBytes ChartToJpeg(const TDesktopChart& chart) {
    TChartPainter painter;
    {
        TPainterSlot& slot = PainterSlot();
        std::lock_guard<std::mutex> guard(slot.Lock);
        // The copy lets the drawing run without the lock, so a slow drawing does not block
        // SetChartPainter.
        painter = slot.Painter;
    }
    if (!painter) {
        return {};
    }
    return EncodeJpeg(painter(chart), ExportQuality);
}

} // namespace oxbrow
