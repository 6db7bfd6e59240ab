/*
 * Pins the results of theme lookup by number, of palette choice and of colour lightening with
 * fixed expected values. The cases call plain functions and need no chart, so each can run alone
 * and in either order.
 */
#include "reporting/ChartThemes.h"

#include <gtest/gtest.h>

using namespace oxbrow;

TEST(ChartThemes, NumbersNameTheirThemesAndPalettes) {
    EXPECT_EQ(GetChartThemeClass(3).ClassName, "TExcel2007Theme");
    EXPECT_EQ(GetChartThemeClass(99).ClassName, "TExcel2007Theme");
    // The fallback theme reports its own number: asking for 99 yields 3, so the requested number
    // is not kept.
    EXPECT_EQ(GetChartThemeClass(99).StoredNumber, 3);
    EXPECT_EQ(GetChartThemeClass(0).ClassName, "ToldSchoolTheme");
    EXPECT_EQ(GetChartThemeClass(13).Description, "Marketing Noir");
    EXPECT_EQ(GetChartThemeClass(14).ClassName, "TDashBoardOfficeTheme");

    const TChartThemeInfo& wall = GetChartThemeClass(1);
    EXPECT_EQ(ThemePaletteNumber(wall, -1), 11);
    EXPECT_EQ(ThemePaletteNumber(wall, 2), 2);
    EXPECT_EQ(ThemePaletteNumber(GetChartThemeClass(13), -1), 16);
    EXPECT_EQ(ThemePaletteNumber(GetChartThemeClass(0), 7), -1); // keeps the chart's palette
}

TEST(ChartThemes, LighteningFollowsTheHlsScale) {
    // Greys: undefined hue 160, no saturation.
    const THls grey = ColorToHls(RgbHexToColor("808080"));
    EXPECT_EQ(grey.Hue, 160);
    EXPECT_EQ(grey.Saturation, 0);
    EXPECT_EQ(grey.Lightness, 120);
    // Pure red: hue 0, full saturation, lightness 120.
    const THls red = ColorToHls(RgbHexToColor("FF0000"));
    EXPECT_EQ(red.Hue, 0);
    EXPECT_EQ(red.Saturation, 240);
    EXPECT_EQ(red.Lightness, 120);
    EXPECT_EQ(HlsToColor(red), RgbHexToColor("FF0000"));

    // Lightness 120 is below 210, so 30 is added, and 150 survives the conversion to a colour and
    // back.
    EXPECT_EQ(ColorToHls(LightenColor(RgbHexToColor("808080"))).Lightness, 150);
    // Lightness 220 goes to 239: the grey 239 * 255 / 240 = 253.
    const TColor light = RgbHexToColor("EAEAEA");
    // The next check needs a lightness of at least 210, so the test stops here otherwise.
    ASSERT_EQ(ColorToHls(light).Lightness, 220);
    EXPECT_EQ(LightenColor(light), RgbHexToColor("FDFDFD"));
}
