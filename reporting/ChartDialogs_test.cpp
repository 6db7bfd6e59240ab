// The chart editor's dialogs without a display: the chart-type gallery, the font dialog and the
// colours and geometry of the colour menus.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reporting/ChartGallery.h"
#include "reporting/ColorMenus.h"
#include "reporting/DesktopChart.h"
#include "reporting/FontDialog.h"

using namespace oxbrow;

namespace {

// Keeps the gallery's display order, which is not numeric, so the expected lists below check the
// order as well.
std::vector<int> EnabledTypes(const TKivoGallery& gallery) {
    std::vector<int> types;
    for (const TGalleryItem& item : gallery.Items) {
        if (!item.IsCaption() && item.Enabled) {
            types.push_back(item.Value);
        }
    }
    return types;
}

// Returns 0 when nothing is selected, the same number CurrentType gives for a series that matches
// no gallery type, so the two can be compared directly.
int SelectedType(const TKivoGallery& gallery) {
    for (const TGalleryItem& item : gallery.Items) {
        if (item.Selected) {
            return item.Value;
        }
    }
    return 0;
}

// Turns a type number into the position in Items that SelectOne expects, or -1 if no item has that
// type.
int IndexOf(const TKivoGallery& gallery, int type) {
    for (size_t i = 0; i < gallery.Items.size(); ++i) {
        if (gallery.Items[i].Value == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A gallery view that picks an item (or none) and answers OK or Cancel.
class TPickingGallery : public IChartGalleryView {
public:
    // Type 0 means the user picks nothing and just answers; ok is the answer ShowModal returns.
    TPickingGallery(int type, bool ok) : fType(type), fOk(ok) {}
    bool ShowModal(TKivoGallery& gallery) override {
        ++Shown;
        if (fType != 0) {
            // Selects without looking at Enabled, which leaves it to the gallery to refuse a
            // disabled type.
            gallery.SelectOne(IndexOf(gallery, fType));
        }
        return fOk;
    }
    // Counts the calls, so a test can prove the dialog was not opened.
    int Shown = 0;

private:
    int fType;
    bool fOk;
};

} // namespace

TEST(ChartGallery, ItemsPreselectionAndEnablingFollowTheSeriesAndTheView) {
    TDesktopChart chart;
    chart.View3D = false;
    TChartSeries& bars = chart.AddSeries(TSeriesClass::Bar, "s", "s");
    // Stacked bars on a chart without 3D correspond to type 2, the preselection expected below.
    bars.MultiBar = TMultiBar::Stacked;
    const TKivoGallery gallery(chart, bars);
    EXPECT_EQ(gallery.Caption, "Gallery");
    EXPECT_EQ(gallery.OkText, "OK");
    ASSERT_EQ(gallery.Items.size(), 35u); // 7 captions, 28 types
    EXPECT_EQ(gallery.Items[0].Caption, "Horizontal bars");
    EXPECT_FALSE(gallery.Items[0].Enabled);
    // Item 0 is a caption, so the first type sits at index 1. In the same way the caption "Other"
    // at 32 is followed by type 29 at 33.
    EXPECT_EQ(gallery.Items[1].Value, 6);
    EXPECT_EQ(gallery.Items[1].Picture, 18);
    EXPECT_EQ(gallery.Items[33].Value, 29);
    EXPECT_EQ(gallery.Items[32].Caption, "Other");
    EXPECT_EQ(gallery.CurrentType(), 2);
    EXPECT_EQ(SelectedType(gallery), 2);
    // 17 types are enabled in 2D and 11 in the 3D list below. The lists share no number and add up
    // to the 28 types, so each type belongs to exactly one of the two modes.
    EXPECT_EQ(EnabledTypes(gallery),
              (std::vector<int>{6, 7, 1, 2, 11, 13, 16, 17, 20, 22, 24, 26, 33, 34, 35, 29, 31}));

    chart.View3D = true;
    EXPECT_EQ(EnabledTypes(TKivoGallery(chart, bars)), (std::vector<int>{8, 9, 3, 4, 12, 14, 18, 21, 23, 25, 27}));

    // One row describes a series and the type it should map to. Set adjusts a freshly made series,
    // View3D is applied to the chart, and Type 0 means no match.
    struct Case {
        TSeriesClass Class;
        std::function<void(TChartSeries&)> Set;
        bool View3D;
        int Type;
    };
    // Neighbouring rows differ in one property to show what decides the type: PointsVisible
    // separates 17 from 16, and for a Radar without points a Transparency of 100 gives 33 while 50
    // gives 35. A Bar with MultiBar None matches nothing.
    const Case cases[] = {
        {TSeriesClass::Line, [](TChartSeries& s) { s.PointsVisible = true; }, false, 17},
        {TSeriesClass::Line, [](TChartSeries& s) { s.PointsVisible = false; }, false, 16},
        {TSeriesClass::Line, [](TChartSeries&) {}, true, 18},
        {TSeriesClass::HorizBar, [](TChartSeries& s) { s.MultiBar = TMultiBar::SelfStack; }, true, 14},
        {TSeriesClass::Bar, [](TChartSeries& s) { s.MultiBar = TMultiBar::None; }, false, 0},
        {TSeriesClass::Radar, [](TChartSeries& s) { s.PointsVisible = false; s.Transparency = 100; }, false, 33},
        {TSeriesClass::Radar, [](TChartSeries& s) { s.PointsVisible = false; s.Transparency = 50; }, false, 35},
        {TSeriesClass::Donut, [](TChartSeries& s) { s.ExplodeBiggest = 10; }, true, 27},
        {TSeriesClass::Pie, [](TChartSeries& s) { s.ExplodeBiggest = 0; }, false, 20},
        {TSeriesClass::Bubble, [](TChartSeries&) {}, false, 31},
    };
    for (const Case& c : cases) {
        // The series is not added to the chart; the gallery takes it as a separate argument and
        // needs only View3D from the chart here.
        TChartSeries series(c.Class, "x", "x");
        c.Set(series);
        chart.View3D = c.View3D;
        const TKivoGallery made(chart, series);
        EXPECT_EQ(made.CurrentType(), c.Type) << static_cast<int>(c.Class);
        // Checked apart from CurrentType because the number must also reach the items: for 17 that
        // item is marked, for 0 none is.
        EXPECT_EQ(SelectedType(made), c.Type);
    }
}

// The steps run on one series and build on each other: it stays a Bar until type 16 turns it into
// a Line, and later steps start from there.
TEST(ChartGallery, TheChangeButtonGivesTheSeriesTheChosenClassOnly) {
    TDesktopChart chart;
    chart.View3D = false;
    TChartSeries& series = chart.AddSeries(TSeriesClass::Bar, "s", "s");
    series.MultiBar = TMultiBar::Stacked;

    TPickingGallery none(0, true); // OK without a choice
    ChangeSeriesTypeClick(chart, &series, none);
    EXPECT_EQ(series.Class, TSeriesClass::Bar);

    TPickingGallery disabled(3, true); // a 3D type on a 2D chart cannot be chosen
    ChangeSeriesTypeClick(chart, &series, disabled);
    EXPECT_EQ(series.Class, TSeriesClass::Bar);

    TPickingGallery cancelled(16, false);
    ChangeSeriesTypeClick(chart, &series, cancelled);
    EXPECT_EQ(series.Class, TSeriesClass::Bar);

    // The gallery opens with type 2 preselected for this stacked series; accepting type 1 still
    // leaves MultiBar as Stacked.
    TPickingGallery same(1, true); // bar mode untouched
    ChangeSeriesTypeClick(chart, &series, same);
    EXPECT_EQ(series.MultiBar, TMultiBar::Stacked);

    // A distinct colour is set first so the pen checks have something to match: after the change
    // to Line the pen is visible, has width 1 and shows 0x0000FF.
    series.SetColor(0x0000FF);
    TPickingGallery line(16, true);
    ChangeSeriesTypeClick(chart, &series, line);
    EXPECT_EQ(series.Class, TSeriesClass::Line);
    EXPECT_TRUE(series.LinePen.Visible);
    EXPECT_EQ(series.LinePen.Color, 0x0000FF);
    EXPECT_EQ(series.LinePen.Width, 1);

    // Both types are enabled on a 2D chart, yet accepting them leaves the class as it was, here
    // Line from the step before.
    for (const int keep : {29, 31}) {
        TPickingGallery pick(keep, true);
        ChangeSeriesTypeClick(chart, &series, pick);
        EXPECT_EQ(series.Class, TSeriesClass::Line);
    }
    TPickingGallery radar(34, true);
    ChangeSeriesTypeClick(chart, &series, radar);
    EXPECT_EQ(series.Class, TSeriesClass::Radar);

    TPickingGallery unused(1, true);
    // Without a series the function must return before showing the view, hence the count of 0.
    ChangeSeriesTypeClick(chart, nullptr, unused);
    EXPECT_EQ(unused.Shown, 0);
}

namespace {

// A font dialog view that runs a script of changes and answers OK or Cancel.
class TScriptedFontDialog : public IFontDialogView {
public:
    // By default the script does nothing and the answer is OK, which plays a user who accepts
    // without touching a control.
    std::function<void(TEdFont&)> Script = [](TEdFont&) {};
    bool Ok = true;
    bool ColorDialogOk = true;
    TColor ColorDialogColor = 0x123456;
    TEdFont* Seen = nullptr;
    TChartFont Shown;

    bool ShowModal(TEdFont& dialog) override {
        Seen = &dialog;
        // Copied before the script runs, so it records the preview as the dialog opened, not after
        // the changes.
        Shown = dialog.Preview;
        Script(dialog);
        return Ok;
    }
    bool PickColor(TColor& color) override {
        // Follows the PickColor contract: the colour is written only when the answer is true.
        if (ColorDialogOk) {
            color = ColorDialogColor;
        }
        return ColorDialogOk;
    }
};

// Neither the name nor the size 7 is among the dialog's choices, so this font makes the controls
// fall back to other rows.
TChartFont Tahoma() {
    TChartFont font;
    font.Name = "Tahoma";
    font.Size = 7;
    font.Bold = true;
    font.Color = RgbHexToColor("993300");
    return font;
}

} // namespace

TEST(FontDialog, TheControlsShowTheFontAndAreWrittenBackOnlyOnAChange) {
    TChartFont font = Tahoma();
    TScriptedFontDialog view;
    // Starting at -1 makes the checks fail if the script never runs, since a row index cannot be
    // negative.
    int nameIndex = -1, sizeIndex = -1, selectorIndex = -1;
    bool bold = false;
    view.Script = [&](TEdFont& d) {
        nameIndex = d.NameIndex;
        sizeIndex = d.SizeIndex;
        bold = d.Bold;
        selectorIndex = d.SelectorIndex;
        EXPECT_EQ(d.Caption, "Font");
        EXPECT_EQ(d.PreviewText, "Text Example ");
        EXPECT_EQ(d.FontNames.size(), 9u);
        EXPECT_EQ(d.FontSizes.back(), "36");
    };
    EXPECT_TRUE(EditChartFont(font, view));
    EXPECT_EQ(nameIndex, 3); // "Courier New" for an unknown name
    EXPECT_EQ(sizeIndex, 1); // "9" for an unknown size
    EXPECT_TRUE(bold);
    // 993300 is one of the selector's colours, at row 2, so unlike the name and size it needs no
    // fallback.
    EXPECT_EQ(selectorIndex, 2);
    EXPECT_EQ(view.Shown.Name, "Tahoma"); // the preview shows the font itself
    EXPECT_TRUE(font == Tahoma());        // OK without a change keeps the font

    // Changing only the size writes back what the controls show.
    view.Script = [](TEdFont& d) { d.CbFontSizeChange(6); };
    EXPECT_TRUE(EditChartFont(font, view));
    // One change writes back the whole set of controls: the name falls to row 3, "Courier New",
    // although only the size was touched. Bold and the colour survive because their controls
    // showed the font's real values.
    EXPECT_EQ(font.Name, "Courier New");
    EXPECT_EQ(font.Size, 14);
    EXPECT_TRUE(font.Bold);
    EXPECT_EQ(font.Color, RgbHexToColor("993300"));

    // Cancel leaves the font untouched.
    font = Tahoma();
    view.Ok = false;
    view.Script = [](TEdFont& d) {
        // Row 8 is the last of the nine names. Both changes reach the controller, and the false
        // answer keeps them from the caller's font.
        d.CbFontNameChange(8);
        d.RbStrikeOutClick(true);
    };
    EXPECT_FALSE(EditChartFont(font, view));
    EXPECT_TRUE(font == Tahoma());
}

TEST(FontDialog, ColoursFromTheSelectorAndTheColourDialog) {
    TChartFont font = Tahoma();
    TScriptedFontDialog view;
    TColor swatch = 0;
    TChartFont preview;
    view.Script = [&](TEdFont& d) {
        d.BtnColorSelect(17, view); // FF0000
        d.RBItalicClick(true);
        // The swatch and preview belong to the controller, so they are copied out while the dialog
        // is running.
        swatch = d.SwatchColor;
        preview = d.Preview;
    };
    EXPECT_TRUE(EditChartFont(font, view));
    EXPECT_EQ(font.Color, RgbHexToColor("FF0000"));
    EXPECT_EQ(swatch, RgbHexToColor("FF0000"));
    EXPECT_TRUE(preview.Italic);
    EXPECT_TRUE(font.Italic);

    // The view is passed in so that this row can ask it for a colour. With a false answer FF0000
    // from the first run remains; the same script with a true answer then stores 0x123456.
    view.Script = [&](TEdFont& d) { d.BtnColorSelect(TEdFont::OtherColorsIndex, view); };
    view.ColorDialogOk = false; // cancelled: the colour stays
    EXPECT_TRUE(EditChartFont(font, view));
    EXPECT_EQ(font.Color, RgbHexToColor("FF0000"));
    view.ColorDialogOk = true;
    EXPECT_TRUE(EditChartFont(font, view));
    EXPECT_EQ(font.Color, 0x123456);

    // The row number is the index into this list, so its size and order matter to the Qt combo box
    // as well as to the calls above.
    ASSERT_EQ(TEdFont::SelectorColors().size(), 42u);
    EXPECT_EQ(TEdFont::SelectorColors()[40], RgbHexToColor("FFFFFF"));
}

TEST(ColorMenus, DefaultsRoundingAndRemovedMenus) {
    TColorMenus menus;
    EXPECT_EQ(menus.SelectedColor, RgbHexToColor("CDE2F7"));
    EXPECT_EQ(menus.ToolBarMiddleColor, RgbHexToColor("7693F3"));
    EXPECT_EQ(menus.ToolBarBorderColor, RgbHexToColor("727272"));
    EXPECT_EQ(menus.MenuBorderColor, 0x808080);
    EXPECT_FALSE(menus.biColor);
    EXPECT_EQ(menus.RoundingValue(), 2);
    // Values out of range are ignored, not clamped: after 25 and -1 the rounding is still the
    // default 2, while 19 is accepted.
    menus.SetRoundingValue(25);
    menus.SetRoundingValue(-1);
    EXPECT_EQ(menus.RoundingValue(), 2);
    menus.SetRoundingValue(19);
    EXPECT_EQ(menus.RoundingValue(), 19);

    // The integers serve only as two distinct addresses. Notification clears the places that hold
    // the given pointer, here both the main menu and popup slot 3, and leaves the toolbar with its
    // different pointer alone.
    int menu = 0, bar = 0;
    menus.MainMenu = &menu;
    menus.PopupMenus[3] = &menu;
    menus.ToolBars[7] = &bar;
    menus.Notification(&menu);
    EXPECT_EQ(menus.MainMenu, nullptr);
    EXPECT_EQ(menus.PopupMenus[3], nullptr);
    EXPECT_EQ(menus.ToolBars[7], &bar);
}

TEST(ColorMenus, GradientBandsAndItemGeometry) {
    // 10 pixels: 10 bands of 1 pixel; 70 pixels: 32 bands of 2 and the last 6 in the end colour.
    const TColor black = 0x000000;
    const TColor white = 0xFFFFFF;
    // The last row and column of the rectangle are left out, so 5 by 11 gives bands 4 wide over a
    // height of 10. The final argument picks the direction: true stacks bands downwards, false
    // lays them from left to right.
    auto ten = BandedGradient({0, 0, 5, 11}, black, white, true);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten[0], (TGradientBand{{0, 0, 4, 1}, black}));
    EXPECT_EQ(ten[9], (TGradientBand{{0, 9, 4, 10}, white}));
    // Ten bands have nine steps between them, and 28 is 0x1C in each channel.
    EXPECT_EQ(ten[1].Color, 0x1C1C1C); // 255 / 9 = 28.3
    auto seventy = BandedGradient({0, 0, 71, 5}, black, white, false);
    ASSERT_EQ(seventy.size(), 33u);
    // Band 31 starts at 31 * 2 = 62 and ends at 64, where the remainder up to 70 begins.
    EXPECT_EQ(seventy[31].Rect, (TMenuRect{62, 0, 64, 4}));
    EXPECT_EQ(seventy[32], (TGradientBand{{64, 0, 70, 4}, white}));
    // Equal end colours collapse into a single band, while NoColor at both ends produces nothing
    // to paint.
    EXPECT_EQ(BandedGradient({0, 0, 20, 20}, 0x00FF00, 0x00FF00, true).size(), 1u);
    EXPECT_TRUE(BandedGradient({0, 0, 20, 20}, NoColor, NoColor, true).empty());

    auto three = ThreeColorGradient({0, 0, 257, 10}, black, 0x808080, white, false, 0x0000FF);
    // A width of 257 leaves 256 pixels in bands of 3. The border takes the last pixel column, 255
    // to 256, in its own colour and comes last so that it is painted over the bands. The vertical
    // call below has the same 86 bands and no extra line.
    ASSERT_EQ(three.size(), 87u); // 86 bands and the border line
    EXPECT_EQ(three[1], (TGradientBand{{3, 0, 6, 9}, 0x010101}));
    EXPECT_EQ(three.back(), (TGradientBand{{255, 0, 256, 9}, 0x0000FF}));
    EXPECT_EQ(ThreeColorGradient({0, 0, 10, 257}, black, 0x808080, white, true, 0).size(), 86u);

    TColorMenus menus;
    EXPECT_EQ(menus.ImportantOutline(0), RgbHexToColor("727272"));
    EXPECT_EQ(menus.ImportantOutline(3), RgbHexToColor("F4F4F0"));
    // With a transparent toolbar the background is an empty list, so there is nothing to paint.
    menus.TransparentToolBarBck = true;
    EXPECT_TRUE(menus.ToolBarBackground({0, 0, 100, 30}).empty());

    // Both the text and the width count: "&File" is skipped at 120 but not at 100, and "&Edit" is
    // kept even at 120.
    EXPECT_TRUE(SkipMenuItem("&File", {0, 0, 120, 20}));
    EXPECT_FALSE(SkipMenuItem("&File", {0, 0, 100, 20}));
    EXPECT_FALSE(SkipMenuItem("&Edit", {0, 0, 120, 20}));
    EXPECT_EQ(MenuCaption("Save &as"), "Save as");

    const TMenuItemSize size = MeasureMenuItem(50, 18, 60, 16);
    EXPECT_EQ(size.Width, 120);
    EXPECT_EQ(size.Height, 23);
    EXPECT_EQ(MeasureMenuItem(200, 18, 60, -1).Width, 204);
    EXPECT_EQ(MenuTextPosition({10, 20, 110, 42}, 30, 13, false, 16), (TMenuPoint{40, 22}));
    // X is 45 because 30 pixels centred between 10 and 110 start at 10 + (100 - 30) / 2.
    EXPECT_EQ(MenuTextPosition({10, 20, 110, 42}, 30, 13, true, 16).X, 45);
    EXPECT_EQ(DropDownArrow({0, 0, 24, 22}), (TArrowPlace{17, 21, 10}));
    // Doubling the width moves the first two values from 17 and 21 to 36 and 42; the third stays
    // 10, the height being 22 in both cases.
    EXPECT_EQ(DropDownArrow({0, 0, 48, 22}), (TArrowPlace{36, 42, 10}));
}
