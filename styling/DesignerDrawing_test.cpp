/*
 * Checks the drawing routines in two ways: on a recording canvas with fixed text metrics, where
 * exact coordinates can be worked out by hand, and on a Cairo canvas whose pixels are read back.
 * Aligned builds an alignment from two letters and TRedPicture a one-colour picture linked to an
 * attribute, so a case states little more than its input and the expected places. The recording
 * canvas shows where pieces and tiles were sent, the Cairo one which pixels were really coloured.
 */
#include "styling/DesignerDrawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/StringFunctions.h"
#include "styling/CairoCanvas.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/Pictures.h"
#include "tests/support/PictureBytes.h"

namespace oxbrow {
namespace {

constexpr TColor White = RGBColor(255, 255, 255);
constexpr TColor Red = RGBColor(255, 0, 0);

// Every character 5 pixels wide, every text 16 high; records the pieces drawn.
class TFixedTextCanvas : public TCanvas {
public:
    struct TPiece {
        TRect Clip;
        int32_t X;
        int32_t Y;
        std::string Text;
    };
    void Rectangle(const TRect&) override {}
    void RoundRect(const TRect&, int32_t, int32_t) override {}
    // Bytes are counted, not characters, so the fixed width holds for the unmarked ASCII text that
    // the tests pass.
    int32_t TextWidth(std::string_view text) override { return 5 * static_cast<int32_t>(text.size()); }
    int32_t TextHeight(std::string_view) override { return 16; }
    int32_t WideTextWidth(std::u16string_view text) override { return 5 * static_cast<int32_t>(text.size()); }
    int32_t WideTextHeight(std::u16string_view) override { return 16; }
    void TextRect(const TRect& clip, int32_t x, int32_t y, std::string_view text) override {
        Pieces.push_back({clip, x, y, std::string(text)});
    }
    void WideTextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) override {
        // Narrows each unit to a char, which is enough to compare ASCII text.
        Pieces.push_back({clip, x, y, std::string(text.begin(), text.end())});
    }
    // Keeps the target rectangle alone, so tiling is checked without painting.
    void StretchDraw(const TRect& rect, const TGraphic&) override { Drawn.push_back(rect); }
    std::vector<TPiece> Pieces;
    std::vector<TRect> Drawn;
};

// A letter outside the list, such as the ' ' used further down, leaves all flags of its axis off.
TAlignmentAttribute Aligned(char horizontal, char vertical) {
    TAlignmentAttribute a;
    a.Left = horizontal == 'L';
    a.Center = horizontal == 'C';
    a.Right = horizontal == 'R';
    a.Justify = horizontal == 'J';
    a.Top = vertical == 'T';
    a.Middle = vertical == 'M';
    a.Bottom = vertical == 'B';
    return a;
}

// An image attribute linked to a picture of the size, all red.
struct TRedPicture {
    // Declared ahead of Attribute, which is handed its address: members are destroyed in reverse
    // order, so the container goes last.
    TImageContainer Container;
    TImageAttribute Attribute;
    TRedPicture(int width, int height) {
        Container.Bytes =
            picturebytes::Bitmap24(width, height, [](int, int) { return picturebytes::TArgb{0xFFFF0000}; });
        Container.MimeType = "image/bmp";
        auto graphic = std::make_unique<TGraphic>(TGraphicKind::gkBitmap);
        graphic->LoadFromBytes(Container.Bytes);
        Container.Picture.SetGraphic(std::move(graphic));
        Attribute.SetContainer(&Container);
    }
};

TEST(DesignerDrawing, TextLinesPlacedByTheAlignment) {
    // The lines are 20 and 10 pixels wide on the recording canvas. Centred in 100 pixels from 10
    // they start at 10 + 40 = 50 and 10 + 45 = 55; two lines of 16 start at 20 + 50 - 16 = 54 for
    // the middle and at 20 + 100 - 32 - 3 = 85 for the bottom.
    const TStringList lines = {"abcd", "ab"};
    struct Case {
        char H;
        char V;
        int32_t FirstX;
        int32_t SecondX;
        int32_t Y;
    };
    // Rectangle (10, 20)-(110, 120): 100 by 100, two lines of 16.
    for (const Case& c :
         {Case{'L', 'T', 10, 10, 20}, Case{'C', 'M', 50, 55, 54}, Case{'R', 'B', 90, 100, 85}}) {
        TFixedTextCanvas canvas;
        DrawTextLines(lines, {10, 20, 110, 120}, Aligned(c.H, c.V), canvas);
        ASSERT_EQ(canvas.Pieces.size(), 2U);
        EXPECT_EQ(canvas.Pieces[0].X, c.FirstX) << c.H;
        EXPECT_EQ(canvas.Pieces[1].X, c.SecondX) << c.H;
        EXPECT_EQ(canvas.Pieces[0].Y, c.Y) << c.V;
        EXPECT_EQ(canvas.Pieces[1].Y, c.Y + 16) << c.V;
        EXPECT_EQ(canvas.Pieces[0].Clip, (TRect{10, 20, 110, 120}));
    }
    // Four lines of 16 do not fit 60 pixels (64 < 63 fails): from the top whatever the flag.
    TFixedTextCanvas tall;
    DrawTextLines({"a", "b", "c", "d"}, {0, 0, 100, 60}, Aligned('L', 'B'), tall);
    EXPECT_EQ(tall.Pieces[0].Y, 0);
    // The routine sets the resolution itself and leaves it on the caller's canvas.
    EXPECT_EQ(tall.Font.PixelsPerInch, 96);
}

TEST(DesignerDrawing, JustifiedLinesWidenTheirBlanks) {
    // "ab cd ef gh": 11 characters, 55 pixels, 3 blanks; in 63 pixels the spare is 7: 3, 2, 2.
    const std::string marker(WrappedLineEndMarker.begin(), WrappedLineEndMarker.end());
    TFixedTextCanvas canvas;
    DrawTextLines({"ab cd ef gh", "ends para" + marker, "last line"}, {0, 0, 63, 100}, Aligned('J', 'T'),
                  canvas);
    std::vector<int32_t> xs;
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(canvas.Pieces[i].Text.size(), 1U);
        xs.push_back(canvas.Pieces[i].X);
    }
    // Each step is 5 plus the widening behind a blank: the blank at 10 sends c to 10 + 5 + 3 = 18,
    // those at 28 and 45 send e to 35 and g to 52. The line ends at 62, one pixel short of 63.
    EXPECT_EQ(xs, (std::vector<int32_t>{0, 5, 10, 18, 23, 28, 35, 40, 45, 52, 57}));
    // A line ending its paragraph and the last line are drawn whole at the left edge, the
    // marker shown as a blank.
    ASSERT_EQ(canvas.Pieces.size(), 13U);
    EXPECT_EQ(canvas.Pieces[11].Text, "ends para ");
    EXPECT_EQ(canvas.Pieces[11].X, 0);
    EXPECT_EQ(canvas.Pieces[12].Text, "last line");
    EXPECT_EQ(canvas.Pieces[12].Y, 32);

    // The wide routine clips each piece to its own box.
    TFixedTextCanvas wide;
    // The second line is needed so that the first is not the last one and gets justified.
    DrawWideTextLines({u"ab cd", u"x"}, {0, 0, 40, 100}, Aligned('J', 'T'), wide);
    EXPECT_EQ(wide.Pieces[2].Clip, (TRect{10, 0, 15, 16})); // the blank, before its widening
    EXPECT_EQ(wide.Pieces[3].X, 29);                        // spare 40 - 25 - 1 = 14
}

TEST(DesignerDrawing, PicturePlacedByEachAlignmentLandsOnItsPixels) {
    TRedPicture picture(10, 6);
    const TRect rect{5, 4, 45, 34}; // 40 by 30
    struct Case {
        char H;
        char V;
        TRect Expected;
    };
    const Case cases[] = {
        {'L', 'T', {5, 4, 15, 10}},  {'C', 'T', {20, 4, 30, 10}},  {'R', 'T', {35, 4, 45, 10}},
        {'L', 'M', {5, 16, 15, 22}}, {'C', 'M', {20, 16, 30, 22}}, {'R', 'M', {35, 16, 45, 22}},
        {'L', 'B', {5, 28, 15, 34}}, {'C', 'B', {20, 28, 30, 34}}, {'R', 'B', {35, 28, 45, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.H) + c.V);
        const TRect placed = GetImageRect(picture.Attribute, Aligned(c.H, c.V), rect);
        EXPECT_EQ(placed, c.Expected);
        // Larger than the rectangle, so that paint outside the expected box would show up on the
        // white ground.
        TCairoCanvas canvas(50, 40);
        canvas.StretchDraw(placed, *picture.Container.Picture.Graphic());
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 50; ++x) {
                const bool inside = PointInRect(c.Expected, {x, y});
                ASSERT_EQ(canvas.PixelAt(x, y), inside ? Red : White) << x << "," << y;
            }
        }
    }
    // Wider than the rectangle, or stretched: the whole width.
    EXPECT_EQ(GetImageRect(picture.Attribute, Aligned('R', 'T'), {0, 0, 8, 30}), (TRect{0, 0, 8, 6}));
    picture.Attribute.Stretch = true;
    EXPECT_EQ(GetImageRect(picture.Attribute, Aligned('C', 'M'), rect), rect);
}

TEST(DesignerDrawing, TextDrawnOnCairoLandsInItsLine) {
    TCairoCanvas canvas(200, 60);
    canvas.Font.Name = "Liberation Sans";
    canvas.Font.Size = 10;
    const std::string text = "Centred";
    DrawTextLines({text}, {0, 0, 200, 60}, Aligned('C', 'M'), canvas);
    // Measured after the drawing, when DrawTextLines has set the font's resolution, so that the
    // figures match those it worked with.
    const int32_t width = canvas.TextWidth(text);
    const int32_t height = canvas.TextHeight("Chaine Quelconque");
    const TRect line{(200 - width) / 2, 30 - height / 2, (200 - width) / 2 + width, 30 - height / 2 + height};
    int inked = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (canvas.PixelAt(x, y) != White) {
                ++inked;
                ASSERT_TRUE(PointInRect(line, {x, y})) << x << "," << y;
            }
        }
    }
    // Without this a canvas left blank would pass, since the loop tests just the pixels that
    // differ from white.
    EXPECT_GT(inked, 40);
}

TEST(DesignerDrawing, TiledAndRepeatedPictures) {
    // With a width of 30, 100 pixels hold three whole tiles and a squeezed one of 10, and 90 hold
    // three with nothing left. The height is stretched from 5 to the rectangle's 20.
    TRedPicture picture(30, 5);
    TFixedTextCanvas canvas;
    DrawImageTiled(picture.Attribute, {0, 0, 100, 20}, canvas);
    EXPECT_EQ(canvas.Drawn,
              (std::vector<TRect>{{0, 0, 30, 20}, {30, 0, 60, 20}, {60, 0, 90, 20}, {90, 0, 100, 20}}));
    canvas.Drawn.clear();
    DrawImageTiled(picture.Attribute, {0, 0, 90, 20}, canvas);
    EXPECT_EQ(canvas.Drawn.size(), 3U);
    canvas.Drawn.clear();
    DrawImageTiled(picture.Attribute, {0, 0, 20, 20}, canvas); // wider: stretched over the whole
    EXPECT_EQ(canvas.Drawn, (std::vector<TRect>{{0, 0, 20, 20}}));
    canvas.Drawn.clear();
    DrawImageRepeated(picture.Attribute, {4, 0, 100, 10}, 8, 3, 10.5, canvas); // 10.5 rounds to 10
    EXPECT_EQ(canvas.Drawn, (std::vector<TRect>{{4, 0, 12, 10}, {14, 0, 22, 10}, {24, 0, 32, 10}}));
}

TEST(DesignerDrawing, ChoiceSplitsBoxesAndRectangles) {
    const TRect rect{0, 0, 100, 40};
    // Filled with other values first, so that the checks show both parts being written, the empty
    // one included.
    TRect box{1, 1, 1, 1};
    TRect label{2, 2, 2, 2};
    TWeb2AppearanceAttribute noBox;
    noBox.D = true;
    // Left alignment would give a box 18 wide, yet the flag is tested first and the label gets
    // everything.
    SplitImageRect(rect, 18, 17, Aligned('L', 'T'), &noBox, box, label);
    EXPECT_EQ(box, TRect{});
    EXPECT_EQ(label, rect);
    SplitImageRect(rect, 18, 17, Aligned('L', 'T'), nullptr, box, label);
    EXPECT_EQ(box, (TRect{0, 0, 18, 40}));
    EXPECT_EQ(label, (TRect{18, 0, 100, 40}));
    SplitImageRect(rect, 18, 17, Aligned('C', 'B'), nullptr, box, label);
    EXPECT_EQ(box, (TRect{0, 23, 100, 40}));
    EXPECT_EQ(label, (TRect{0, 0, 100, 23}));
    // 100 - 18 = 82 across and (40 - 17) / 2 = 11 down, the half pixel cut off.
    EXPECT_EQ(AlignBoxInRect(rect, 18, 17, Aligned('R', 'M')), (TPoint{82, 11}));
    EXPECT_EQ(AlignBoxInRect(rect, 18, 17, Aligned('J', ' ')), (TPoint{0, 0}));

    EXPECT_TRUE(RectContainsRect(rect, rect));
    EXPECT_FALSE(RectContainsRect(rect, {0, 0, 101, 40}));
    EXPECT_FALSE(PointInRect(rect, {100, 0}));
    // Shares the single pixel (99, 39); the rectangle after it merely touches at 100 and shares
    // none.
    EXPECT_TRUE(RectsIntersect(rect, {99, 39, 120, 50}));
    EXPECT_FALSE(RectsIntersect(rect, {100, 0, 120, 50}));
    EXPECT_EQ(RectWidth(rect), 100);
    EXPECT_EQ(RectHeight(rect), 40);
}

TEST(DesignerDrawing, StockShapes) {
    TCairoCanvas canvas(40, 30);
    DrawLockMark(20, 15, canvas); // the square covers (11, 6) to (19, 14)
    EXPECT_EQ(canvas.PixelAt(11, 6), Red);
    EXPECT_EQ(canvas.PixelAt(19, 14), Red);
    EXPECT_EQ(canvas.PixelAt(20, 15), White);
    EXPECT_EQ(canvas.PixelAt(12, 13), White); // inside the frame, left of the E's stem
    EXPECT_EQ(canvas.PixelAt(13, 8), Red);    // top bar of the E
    EXPECT_EQ(canvas.PixelAt(17, 10), White); // right of the middle bar
    EXPECT_EQ(canvas.Brush.Color, White);     // the brush colour is put back

    TCairoCanvas bar(10, 4);
    // 5 / 7 is 0 in integers, so the first part is raised to one pixel and the second takes x from
    // 1 to 4.
    DrawProgressBar({0, 0, 5, 4}, RGBColor(0, 0, 255), RGBColor(0, 255, 0), false, bar);
    EXPECT_EQ(bar.PixelAt(0, 0), RGBColor(0, 0, 255));
    EXPECT_EQ(bar.PixelAt(1, 0), RGBColor(0, 255, 0));
    EXPECT_EQ(bar.PixelAt(4, 3), RGBColor(0, 255, 0));
    EXPECT_EQ(bar.PixelAt(5, 0), White);

    TCairoCanvas track(20, 30);
    DrawScrollTrack({2, 2, 18, 28}, track);
    // The rectangle's own outline is 231 on this edge as well, so 227 shows that the later line
    // went over it.
    EXPECT_EQ(track.PixelAt(2, 10), RGBColor(227, 227, 227));
    EXPECT_EQ(track.PixelAt(3, 10), RGBColor(231, 231, 231));
    EXPECT_EQ(track.PixelAt(10, 10), RGBColor(240, 240, 240));
    DrawScrollUpGlyph(2, 2, track);
    EXPECT_EQ(track.PixelAt(9, 8), RGBColor(96, 96, 96)); // the arrow's tip at (x + 4 + 3, y + 6)
}

} // namespace
} // namespace oxbrow
