/*
 * Measures text by laying it out with Pango and reading back the pixel width, without a window.
 * The constructor builds a chain in which each object needs the one before: font map, context,
 * layout, then the font on the layout. Both width functions convert their text to UTF-8 and pass
 * it to Impl::Width, which reuses the one layout and replaces its text. Font and resolution stay
 * set between calls, so a width depends on the latest SetFont and SetPixelsPerInch.
 */
#include "Commun/TextMetrics.h"

#include <cmath>

#include <pango/pangocairo.h>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"

namespace oxbrow {

// Owns the three Pango objects and keeps the Pango types out of the header. The pointers start as
// null so that a partly built object can be destroyed.
struct TPangoTextMetrics::Impl {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;

    // Also runs when the constructor throws, since impl_ is complete by then; pointers not yet set
    // are skipped. Release goes in the reverse order of creation.
    ~Impl() {
        if (layout) {
            g_object_unref(layout);
        }
        if (context) {
            g_object_unref(context);
        }
        if (fontMap) {
            g_object_unref(fontMap);
        }
    }

    int Width(const std::string& utf8) {
        // The length is given in bytes. The layout has no width limit set, so Pango does not wrap
        // the text.
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        return width;
    }
};

TPangoTextMetrics::TPangoTextMetrics(const TFontSpec& font) : impl_(std::make_unique<Impl>()) {
    // Creates a font map of its own instead of using Pango's shared default, so this object holds
    // a reference that it must release.
    impl_->fontMap = pango_cairo_font_map_new();
    if (!impl_->fontMap) {
        throw Exception("Cannot create the text font map");
    }
    impl_->context = pango_font_map_create_context(impl_->fontMap);
    // Whole-pixel advances, as a screen canvas measures them.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(impl_->context, options);
    cairo_font_options_destroy(options);
    // The layout does not exist yet, so no change notice is needed here, unlike in
    // SetPixelsPerInch.
    pango_cairo_context_set_resolution(impl_->context, 96);
    impl_->layout = pango_layout_new(impl_->context);
    // Must come last, because SetFont writes to the layout.
    SetFont(font);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
TPangoTextMetrics::~TPangoTextMetrics() = default;

void TPangoTextMetrics::SetFont(const TFontSpec& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.Name.c_str());
    // Pango takes the size in 1/PANGO_SCALE points, so 10 points become 10 * 1024 = 10240;
    // rounding keeps fractional sizes close. The size is in points, so the context's resolution
    // decides the pixels: 10 points at 96 per inch are about 13.3 pixels.
    pango_font_description_set_size(description, static_cast<gint>(std::lround(font.Size * PANGO_SCALE)));
    pango_font_description_set_weight(description, font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The layout keeps its own copy, so the description can be freed straight away.
    pango_layout_set_font_description(impl_->layout, description);
    pango_font_description_free(description);
}

void TPangoTextMetrics::SetPixelsPerInch(int pixelsPerInch) {
    pango_cairo_context_set_resolution(impl_->context, pixelsPerInch);
    // The layout caches its measurements and must be told that the context has changed; otherwise
    // it could go on returning widths for the old resolution.
    pango_layout_context_changed(impl_->layout);
}

int TPangoTextMetrics::TextWidth(std::string_view text) {
    // An empty text has no width, so the conversion and Pango are skipped.
    return text.empty() ? 0 : impl_->Width(MarkedToUTF8(text));
}

int TPangoTextMetrics::WideTextWidth(std::u16string_view text) {
    return text.empty() ? 0 : impl_->Width(WideToUtf8(text));
}

} // namespace oxbrow
