/*
 * Paints shapes, lines, text and pictures into one 24-bit image surface held in memory. Shapes are
 * first drawn by Cairo into one-byte masks and then coloured pixel by pixel with the pen and the
 * brush, while text goes through a Pango layout made anew for each call. The rest works straight
 * on the rows of the surface; such code must flush the surface before it touches the rows and mark
 * it dirty after writing, or Cairo and the direct writes can miss each other's work. Drawing
 * outside the picture is dropped.
 */
#include "styling/CairoCanvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "styling/Pictures.h"

namespace oxbrow {

namespace {

// A colour as Cairo's 24-bit pixel holds it (0x00RRGGBB), and back.
uint32_t ToPixel(TColor color) {
    // A TColor has red in its lowest byte, the pixel has it in the third, so red and blue change
    // places: 0x000000FF becomes 0x00FF0000. The top byte of the colour is dropped.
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
    // An empty list makes cairo_set_dash turn dashing off, so a style not named above gives an
    // unbroken line.
    default:
        return {};
    }
}

// A rectangle path, or one with corners rounded along ellipses of radii rx and ry.
void ShapePath(cairo_t* cr, double x0, double y0, double x1, double y1, double rx, double ry) {
    // A radius is at most half the side, so that two corners cannot overlap: 8 on a side of 10
    // becomes 5. A side without length brings the radius to zero and so ends in the plain
    // rectangle.
    rx = std::min(rx, (x1 - x0) / 2);
    ry = std::min(ry, (y1 - y0) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        return;
    }
    // Draws a quarter of an ellipse as a unit circle stretched by rx and ry. The restore drops the
    // stretch but keeps the path, so a later stroke has the same width all round.
    const auto corner = [&](double cx, double cy, double from, double to) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
    };
    // The arcs go clockwise from the top right corner. cairo_arc joins each to the end of the one
    // before with a straight line, which makes the right, bottom and left edges; closing the path
    // makes the top one. The new sub-path keeps the first arc from being joined to an earlier
    // point.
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
    // Valid only after Finish, as data_ is null until then, and only within the mask's size, which
    // is not checked. Without antialiasing a byte is 0 or 255, so the bound of 128 merely tells
    // the two apart.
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
        // The stride counts bytes, so it is added before the cast to 32-bit pixels.
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Surface) +
                                           static_cast<size_t>(y) * cairo_image_surface_get_stride(Surface));
    }
};

TCairoCanvas::TCairoCanvas(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->Width = std::max(width, 0);
    impl_->Height = std::max(height, 0);
    impl_->Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, impl_->Width, impl_->Height);
    // Cairo reports failure through the surface's status, not with a null pointer. The destructor
    // doesn't run when a constructor throws, so the failed surface is released here.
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
    // Cairo leaves the upper byte of an RGB24 pixel undefined, so it is masked off.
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
    // The edges may come in either order. They are widened to 64 bits, so that the difference of
    // two far apart ones cannot overflow.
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
    // Zero or negative: a shape from -10 to 20 on a wide enough picture has x0 0, w 20, ox -10 and
    // bw 30, so its hidden left part falls outside the mask and the visible corners stay in place.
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
        // The line is centred on pixel centres, so that its width of 1 covers whole pixels: for a
        // box from 0 to 10 the path runs from 0.5 to 9.5 and its upright sides paint columns 0 and
        // 9.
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
        // For a box from 0 to 10, the fill runs from 0.5 to 9.5 with a pen and from 0 to 9 without
        // one, which covers columns 0 to 8.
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
            // The pen is tested first and a pixel is written once at most. In not-xor mode a
            // second write to an outline pixel would alter it again.
            if (pen && outline.Covered(x, y)) {
                color = penPixel;
            } else if (brush && inside.Covered(x, y)) {
                color = brushPixel;
            } else {
                continue;
            }
            // Not-xor undoes itself: black over white 0xFFFFFF gives 0, and black over that 0
            // gives 0xFFFFFF again. The pen's mode governs the brush's pixels too.
            row[x] = notXor ? (~(color ^ row[x]) & 0x00FFFFFFu) : color;
        }
    }
    cairo_surface_mark_dirty(impl_->Surface);
}

namespace {

// A layout of the UTF-8 text in the canvas font, on a context of the surface.
struct TTextLayout {
    cairo_t* Context = nullptr;
    PangoLayout* Layout = nullptr;

    TTextLayout(cairo_surface_t* surface, const TCanvasFont& font, const std::string& utf8) {
        Context = cairo_create(surface);
        Layout = pango_cairo_create_layout(Context);
        PangoContext* pango = pango_layout_get_context(Layout);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(pango, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(pango, font.PixelsPerInch > 0 ? font.PixelsPerInch : 96);
        // The resolution and options were set on the context directly; without this call the
        // layout could keep results worked out for the old ones.
        pango_layout_context_changed(Layout);
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, font.Name.c_str());
        pango_font_description_set_size(description, static_cast<gint>(std::lround(font.Size * PANGO_SCALE)));
        pango_font_description_set_weight(description, font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description, font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(Layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(Layout, utf8.data(), static_cast<int>(utf8.size()));
    }
    ~TTextLayout() {
        g_object_unref(Layout);
        cairo_destroy(Context);
    }
    TTextLayout(const TTextLayout&) = delete;
    TTextLayout& operator=(const TTextLayout&) = delete;

    void Size(int& width, int& height) const { pango_layout_get_pixel_size(Layout, &width, &height); }
};

} // namespace

void TCairoCanvas::FillRect(const TRect& rect) {
    if (Brush.Style != bsSolid) {
        return;
    }
    // Edges may come in either order, and the right and bottom ones are not painted. The pen's
    // mode has no effect here, unlike in RoundRect.
    const int x0 = std::max(std::min(rect.Left, rect.Right), 0);
    const int x1 = std::min(std::max(rect.Left, rect.Right), impl_->Width);
    const int y0 = std::max(std::min(rect.Top, rect.Bottom), 0);
    const int y1 = std::min(std::max(rect.Top, rect.Bottom), impl_->Height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    cairo_surface_flush(impl_->Surface);
    const uint32_t pixel = ToPixel(Brush.Color);
    for (int y = y0; y < y1; ++y) {
        std::fill_n(impl_->Row(y) + x0, x1 - x0, pixel);
    }
    cairo_surface_mark_dirty(impl_->Surface);
}

void TCairoCanvas::Line(TPoint from, TPoint to) {
    if (Pen.Style == psClear) {
        return;
    }
    cairo_surface_flush(impl_->Surface);
    const uint32_t pixel = ToPixel(Pen.Color);
    int64_t x = from.X;
    int64_t y = from.Y;
    const int64_t dx = std::abs(static_cast<int64_t>(to.X) - from.X);
    const int64_t dy = -std::abs(static_cast<int64_t>(to.Y) - from.Y);
    const int sx = from.X < to.X ? 1 : -1;
    const int sy = from.Y < to.Y ? 1 : -1;
    int64_t error = dx + dy;
    // The end point is not painted, so a line to its own start paints nothing. From (0,0) to
    // (3,1), dx is 3, dy -1 and error 2; the pixels are (0,0), (1,0) and (2,1).
    while (x != to.X || y != to.Y) {
        if (x >= 0 && y >= 0 && x < impl_->Width && y < impl_->Height) {
            uint32_t& target = impl_->Row(static_cast<int>(y))[x];
            target = Pen.Mode == pmNotXor ? (~(pixel ^ target) & 0x00FFFFFFu) : pixel;
        }
        const int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
    cairo_surface_mark_dirty(impl_->Surface);
}

int32_t TCairoCanvas::TextWidth(std::string_view text) {
    return WideTextWidth(MarkedToWide(text));
}

int32_t TCairoCanvas::TextHeight(std::string_view text) {
    return WideTextHeight(MarkedToWide(text));
}

int32_t TCairoCanvas::WideTextWidth(std::u16string_view text) {
    const TTextLayout layout(impl_->Surface, Font, WideToUtf8(text));
    int width = 0;
    int height = 0;
    layout.Size(width, height);
    return width;
}

int32_t TCairoCanvas::WideTextHeight(std::u16string_view text) {
    const TTextLayout layout(impl_->Surface, Font, WideToUtf8(text));
    int width = 0;
    int height = 0;
    layout.Size(width, height);
    return height;
}

void TCairoCanvas::TextRect(const TRect& clip, int32_t x, int32_t y, std::string_view text) {
    WideTextRect(clip, x, y, MarkedToWide(text));
}

void TCairoCanvas::WideTextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) {
    if (clip.Right <= clip.Left || clip.Bottom <= clip.Top) {
        return;
    }
    TTextLayout layout(impl_->Surface, Font, WideToUtf8(text));
    cairo_t* cr = layout.Context;
    cairo_rectangle(cr, clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top);
    // The clip belongs to this layout's own context and ends with it, so later calls are not
    // clipped by it.
    cairo_clip(cr);
    const uint32_t c = static_cast<uint32_t>(Font.Color);
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    // The point is the top left corner of the text, not its baseline.
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.Layout);
    cairo_surface_flush(impl_->Surface);
}

void TCairoCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
    const int64_t rw = static_cast<int64_t>(rect.Right) - rect.Left;
    const int64_t rh = static_cast<int64_t>(rect.Bottom) - rect.Top;
    if (graphic.Empty() || rw <= 0 || rh <= 0) {
        return;
    }
    const int x0 = std::max(rect.Left, 0);
    const int x1 = std::min(rect.Right, impl_->Width);
    const int y0 = std::max(rect.Top, 0);
    const int y1 = std::min(rect.Bottom, impl_->Height);
    cairo_surface_flush(impl_->Surface);
    for (int y = y0; y < y1; ++y) {
        // Counted from the rectangle's own top, even when that lies above the picture. A graphic 2
        // high on 4 rows gives source rows 0, 0, 1, 1; as y - rect.Top stays below rh, the result
        // stays below the graphic's height.
        const int32_t sy = static_cast<int32_t>((y - rect.Top) * static_cast<int64_t>(graphic.Height()) / rh);
        uint32_t* row = impl_->Row(y);
        for (int x = x0; x < x1; ++x) {
            const int32_t sx =
                static_cast<int32_t>((x - rect.Left) * static_cast<int64_t>(graphic.Width()) / rw);
            const uint32_t argb = graphic.PixelAt(sx, sy);
            const uint32_t alpha = argb >> 24;
            if (alpha == 0) {
                continue;
            }
            const uint32_t below = row[x];
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t a = (argb >> shift) & 0xFF;
                const uint32_t b = (below >> shift) & 0xFF;
                // Mixes by alpha, with 127 added so that the division rounds to the nearest: 200
                // over 100 at alpha 128 gives 38427 / 255 = 150. At alpha 255 the source comes out
                // unchanged.
                out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(impl_->Surface);
}

} // namespace oxbrow
