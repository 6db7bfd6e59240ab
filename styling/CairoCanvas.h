#pragma once
// A canvas that paints into a picture held in memory, through Cairo. Shapes are drawn without
// antialiasing on whole pixels, as a screen canvas draws them; the pen's not-xor mode works on
// the pixels themselves.
#include <memory>

#include "styling/Canvas.h"

namespace oxbrow {

class TCairoCanvas : public TCanvas {
public:
    // A picture of the given size, filled white.
    TCairoCanvas(int width, int height);
    ~TCairoCanvas() override;
    TCairoCanvas(const TCairoCanvas&) = delete;
    TCairoCanvas& operator=(const TCairoCanvas&) = delete;

    void Rectangle(const TRect& rect) override;
    void RoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) override;
    // Fills and lines are drawn without antialiasing; text through Pango; pictures with the
    // nearest pixel, so that a picture drawn at its own size lands pixel for pixel.
    void FillRect(const TRect& rect) override;
    void Line(TPoint from, TPoint to) override;
    int32_t TextWidth(std::string_view text) override;
    int32_t TextHeight(std::string_view text) override;
    int32_t WideTextWidth(std::u16string_view text) override;
    int32_t WideTextHeight(std::u16string_view text) override;
    void TextRect(const TRect& clip, int32_t x, int32_t y, std::string_view text) override;
    void WideTextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) override;
    void StretchDraw(const TRect& rect, const TGraphic& graphic) override;

    int Width() const;
    int Height() const;
    // The pixel's colour; black outside the picture.
    TColor PixelAt(int x, int y) const;
    // Sets one pixel (for preparing a picture).
    void SetPixel(int x, int y, TColor color);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace oxbrow
