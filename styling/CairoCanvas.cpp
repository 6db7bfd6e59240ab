#include "styling/CairoCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Commun/Exception.h"

namespace oxbrow {

namespace {

// A colour as Cairo's 24-bit pixel holds it (0x00RRGGBB), and back.
uint32_t ToPixel(TColor color) {
    const uint32_t c = static_cast<uint32_t>(color);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TColor FromPixel(uint32_t pixel) {
    return static_cast<TColor>(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
}

// The dash patterns of the styled pens, in pixels on and off.
std::vector<double> DashesOf(TPenStyle style) {
    switch (style) {
    case psDash:
        return {18, 6};
    case psDot:
        return {3, 3};
    case psDashDot:
        return {9, 6, 3, 6};
    case psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// A rectangle path, or one with corners rounded along ellipses of radii rx and ry.
void ShapePath(cairo_t* cr, double x0, double y0, double x1, double y1, double rx, double ry) {
    rx = std::min(rx, (x1 - x0) / 2);
    ry = std::min(ry, (y1 - y0) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        return;
    }
    const auto corner = [&](double cx, double cy, double from, double to) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(x1 - rx, y0 + ry, -M_PI / 2, 0);
    corner(x1 - rx, y1 - ry, 0, M_PI / 2);
    corner(x0 + rx, y1 - ry, M_PI / 2, M_PI);
    corner(x0 + rx, y0 + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// One-byte coverage of a shape's box, drawn without antialiasing.
class TMask {
public:
    TMask(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)), cr_(cairo_create(surface_)) {
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    }
    ~TMask() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    TMask(const TMask&) = delete;
    TMask& operator=(const TMask&) = delete;

    cairo_t* Context() { return cr_; }
    // Call once drawing is done.
    void Finish() {
        cairo_surface_flush(surface_);
        data_ = cairo_image_surface_get_data(surface_);
        stride_ = cairo_image_surface_get_stride(surface_);
    }
    bool Covered(int x, int y) const { return data_[y * stride_ + x] >= 128; }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    const unsigned char* data_ = nullptr;
    int stride_ = 0;
};

} // namespace

struct TCairoCanvas::Impl {
    cairo_surface_t* Surface = nullptr;
    int Width = 0;
    int Height = 0;

    uint32_t* Row(int y) const {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Surface) +
                                           static_cast<size_t>(y) * cairo_image_surface_get_stride(Surface));
    }
};

TCairoCanvas::TCairoCanvas(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->Width = std::max(width, 0);
    impl_->Height = std::max(height, 0);
    impl_->Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, impl_->Width, impl_->Height);
    if (cairo_surface_status(impl_->Surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(impl_->Surface);
        throw Exception("Cannot create a picture of " + std::to_string(width) + " by " +
                        std::to_string(height) + " pixels");
    }
    cairo_surface_flush(impl_->Surface);
    for (int y = 0; y < impl_->Height; ++y) {
        std::fill_n(impl_->Row(y), impl_->Width, 0x00FFFFFFu);
    }
    cairo_surface_mark_dirty(impl_->Surface);
}

TCairoCanvas::~TCairoCanvas() {
    cairo_surface_destroy(impl_->Surface);
}

int TCairoCanvas::Width() const {
    return impl_->Width;
}

int TCairoCanvas::Height() const {
    return impl_->Height;
}

TColor TCairoCanvas::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= impl_->Width || y >= impl_->Height) {
        return 0;
    }
    cairo_surface_flush(impl_->Surface);
    return FromPixel(impl_->Row(y)[x] & 0x00FFFFFFu);
}

void TCairoCanvas::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= impl_->Width || y >= impl_->Height) {
        return;
    }
    cairo_surface_flush(impl_->Surface);
    impl_->Row(y)[x] = ToPixel(color);
    cairo_surface_mark_dirty(impl_->Surface);
}

void TCairoCanvas::Rectangle(const TRect& rect) {
    RoundRect(rect, 0, 0);
}

void TCairoCanvas::RoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
    const int64_t left = std::min(rect.Left, rect.Right);
    const int64_t right = std::max(rect.Left, rect.Right);
    const int64_t top = std::min(rect.Top, rect.Bottom);
    const int64_t bottom = std::max(rect.Top, rect.Bottom);
    // Only the part of the shape's box that lies on the picture is drawn.
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(right, impl_->Width);
    const int64_t y1 = std::min<int64_t>(bottom, impl_->Height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const bool pen = Pen.Style != psClear;
    const bool brush = Brush.Style == bsSolid;
    if (!pen && !brush) {
        return;
    }
    // The masks cover the visible part; the shape is placed relative to it.
    const int w = static_cast<int>(x1 - x0);
    const int h = static_cast<int>(y1 - y0);
    const double ox = static_cast<double>(left - x0);
    const double oy = static_cast<double>(top - y0);
    const double bw = static_cast<double>(right - left);
    const double bh = static_cast<double>(bottom - top);
    const double rx = std::max(ellipseWidth, 0) / 2.0;
    const double ry = std::max(ellipseHeight, 0) / 2.0;

    TMask outline(w, h);
    if (pen) {
        cairo_t* cr = outline.Context();
        cairo_set_line_width(cr, 1);
        const std::vector<double> dashes = DashesOf(Pen.Style);
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
        ShapePath(cr, ox + 0.5, oy + 0.5, ox + bw - 0.5, oy + bh - 0.5, rx, ry);
        cairo_stroke(cr);
    }
    outline.Finish();
    TMask inside(w, h);
    if (brush) {
        // Inside the outline (whose own pixels stay the pen's); without a pen the filled shape is a
        // pixel smaller each way.
        const double start = pen ? 0.5 : 0;
        const double end = pen ? 0.5 : 1;
        ShapePath(inside.Context(), ox + start, oy + start, ox + bw - end, oy + bh - end, rx, ry);
        cairo_fill(inside.Context());
    }
    inside.Finish();

    const uint32_t penPixel = ToPixel(Pen.Color);
    const uint32_t brushPixel = ToPixel(Brush.Color);
    const bool notXor = Pen.Mode == pmNotXor;
    cairo_surface_flush(impl_->Surface);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = impl_->Row(static_cast<int>(y0) + y) + x0;
        for (int x = 0; x < w; ++x) {
            uint32_t color = 0;
            if (pen && outline.Covered(x, y)) {
                color = penPixel;
            } else if (brush && inside.Covered(x, y)) {
                color = brushPixel;
            } else {
                continue;
            }
            row[x] = notXor ? (~(color ^ row[x]) & 0x00FFFFFFu) : color;
        }
    }
    cairo_surface_mark_dirty(impl_->Surface);
}

} // namespace oxbrow
