#include "styling/CairoCanvas.h"

#include <gtest/gtest.h>

namespace oxbrow {
namespace {

constexpr TColor White = RGBColor(255, 255, 255);
constexpr TColor Grey = RGBColor(215, 215, 215);

TEST(CairoCanvasTest, DottedNotXorFrameDrawsOnTheOutlineAndTwiceRestoresThePicture) {
    TCairoCanvas canvas(20, 20);
    canvas.SetPixel(11, 5, RGBColor(0, 0, 0)); // on the right edge
    canvas.Pen = TPen{Grey, psDot, pmNotXor};
    canvas.Brush.Style = bsClear;
    canvas.Rectangle({2, 2, 12, 8});

    // Three pixels on, three off, from the top-left corner.
    EXPECT_EQ(Grey, canvas.PixelAt(2, 2));
    EXPECT_EQ(Grey, canvas.PixelAt(4, 2));
    EXPECT_EQ(White, canvas.PixelAt(5, 2));
    EXPECT_EQ(Grey, canvas.PixelAt(8, 2));
    EXPECT_EQ(RGBColor(40, 40, 40), canvas.PixelAt(11, 5)); // not (grey xor black)
    EXPECT_EQ(White, canvas.PixelAt(5, 5));                 // the clear brush leaves the inside
    EXPECT_EQ(White, canvas.PixelAt(12, 2));                // right and bottom lie outside
    EXPECT_EQ(White, canvas.PixelAt(2, 8));

    canvas.Rectangle({2, 2, 12, 8});
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(x == 11 && y == 5 ? 0 : White, canvas.PixelAt(x, y)) << x << "," << y;
        }
    }
}

TEST(CairoCanvasTest, SolidPenOutlinesAndTheBrushFillsTheInside) {
    const TColor red = RGBColor(255, 0, 0);
    const TColor blue = RGBColor(0, 0, 255);
    TCairoCanvas canvas(20, 20);
    canvas.Pen = TPen{blue, psSolid, pmCopy};
    canvas.Brush = TBrush{red, bsSolid};
    canvas.Rectangle({2, 2, 12, 8});
    EXPECT_EQ(blue, canvas.PixelAt(2, 2));
    EXPECT_EQ(blue, canvas.PixelAt(11, 7));
    EXPECT_EQ(blue, canvas.PixelAt(6, 7));
    EXPECT_EQ(red, canvas.PixelAt(3, 3));
    EXPECT_EQ(red, canvas.PixelAt(10, 6));
    EXPECT_EQ(White, canvas.PixelAt(12, 8));

    // Rounded: the corner pixel stays, the middle of the top edge is drawn.
    TCairoCanvas rounded(20, 20);
    rounded.Pen = TPen{blue, psSolid, pmCopy};
    rounded.Brush.Style = bsClear;
    rounded.RoundRect({2, 2, 16, 10}, 5, 3);
    EXPECT_EQ(White, rounded.PixelAt(2, 2));
    EXPECT_EQ(blue, rounded.PixelAt(9, 2));
    EXPECT_EQ(blue, rounded.PixelAt(2, 6));

    // Shapes partly or wholly off the picture are clipped.
    rounded.Rectangle({-5, -5, 3, 3});
    rounded.Rectangle({100, 100, 200, 200});
    EXPECT_EQ(blue, rounded.PixelAt(2, 0));
}

} // namespace
} // namespace oxbrow
