#pragma once
// Measuring text on a canvas: the widths the text-cutting functions need, behind a small
// interface so that layout code runs headless and tests use fixed metrics.
#include <memory>
#include <string>
#include <string_view>

namespace oxbrow {

// What a canvas tells about the text drawn with its current font.
class TTextMetrics {
public:
    virtual ~TTextMetrics() = default;

    // The resolution that turns the font's point size into pixels.
    virtual void SetPixelsPerInch(int pixelsPerInch) = 0;
    // Width in pixels of a stored text (the code page, or UTF-8 behind the marker).
    virtual int TextWidth(std::string_view text) = 0;
    // Width in pixels of a wide (UTF-16) text.
    virtual int WideTextWidth(std::u16string_view text) = 0;
};

// A font as a canvas holds it.
struct TFontSpec {
    std::string Name = "Arial";
    double Size = 10; // points
    bool Bold = false;
    bool Italic = false;
};

// Text metrics from Pango on a Cairo surface, with fonts found through fontconfig.
// One object is used by one thread at a time.
class TPangoTextMetrics : public TTextMetrics {
public:
    explicit TPangoTextMetrics(const TFontSpec& font = TFontSpec());
    ~TPangoTextMetrics() override;
    TPangoTextMetrics(const TPangoTextMetrics&) = delete;
    TPangoTextMetrics& operator=(const TPangoTextMetrics&) = delete;

    void SetFont(const TFontSpec& font);
    void SetPixelsPerInch(int pixelsPerInch) override;
    int TextWidth(std::string_view text) override;
    int WideTextWidth(std::u16string_view text) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace oxbrow
