/*
 * Checks the page-format readers and the grid arithmetic against fixed numbers. The size cases run
 * through one table that calls the width reader once and the height reader with and without
 * fixedHeight, while the rounding and column cases are single expectations.
 */
#include "styling/GridLayout.h"

#include <gtest/gtest.h>

namespace oxbrow {
namespace {

TEST(GridLayoutTest, PageFormatSizes) {
    struct Case {
        uint32_t value;
        int32_t width;
        int32_t height;
    };
    // 16383 is the largest number 14 bits hold, so the second row fills both custom fields. The
    // last row sets the bits above the low four and adds 3, which must still read as preset 3.
    const Case cases[] = {
        {7 + (800U << 18) + (600U << 4), 800, 600},
        {7 + (16383U << 18) + (16383U << 4), 16383, 16383},
        {0, 760, 420},
        {1, 1024, 744},
        {4, 680, 1020},
        {8, 320, 480},
        {9, 0, 0},
        {15, 0, 0},
        {4 + (800U << 18) + (600U << 4), 680, 1020}, // custom bits count only for preset 7
        {0xFFFFFFF0U + 3, 640, 480},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.width, GetPageFormatWidth(c.value)) << c.value;
        EXPECT_EQ(c.height, GetPageFormatHeight(c.value, false)) << c.value;
        EXPECT_EQ(500, GetPageFormatHeight(c.value, true)) << c.value;
    }
    EXPECT_EQ(7, GetPageFormatPreset(7 + (800U << 18)));
}

TEST(GridLayoutTest, GridRounding) {
    EXPECT_EQ(-10, RoundDownToGrid(-15));
    EXPECT_EQ(0, RoundDownToGrid(9));
    EXPECT_EQ(740, RoundDownToGrid(749));
    EXPECT_EQ(0, CountGridUnits(0));
    EXPECT_EQ(1, CountGridUnits(1));
    EXPECT_EQ(1, CountGridUnits(10));
    EXPECT_EQ(2, CountGridUnits(11));
}

TEST(GridLayoutTest, ColumnWidthAndPitch) {
    EXPECT_EQ(200, GetColumnWidth(600, 3, 20, 200));
    // 300 / 4 is 75, which rounds down to 70.
    EXPECT_EQ(70, GetColumnWidth(300, 4, 20, 200));
    // 50 / 5 is 10, so the minimum of 20 applies.
    EXPECT_EQ(20, GetColumnWidth(50, 5, 20, 200));
    EXPECT_EQ(0, GetColumnWidth(600, 0, 20, 200)); // no columns: no division
    EXPECT_EQ(0, GetColumnWidth(600, -1, 20, 200));

    EXPECT_EQ(200, GetColumnPitch(600, 3, 200));
    // One gap takes the whole spare 200: 200 + 200.
    EXPECT_EQ(400, GetColumnPitch(600, 2, 200));
    EXPECT_EQ(200, GetColumnPitch(300, 3, 200)); // a negative gap counts as none
    EXPECT_EQ(200, GetColumnPitch(600, 1, 205)); // one cell: its own size, no gap
    EXPECT_EQ(0, GetColumnPitch(600, 0, 0));
}

} // namespace
} // namespace oxbrow
