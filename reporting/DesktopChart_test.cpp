// Desktop charts without drawing: palettes, the text form, the looks of chart types, the filling
// from cross-tab results laid out by hand, the event handlers and the themes.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/TableProperty.h"
#include "items/InputAnswerItems.h"
#include "items/QuestionFamilies.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartModelFilling.h"
#include "reporting/ChartProperty.h"
#include "reporting/ChartThemes.h"
#include "reporting/DesktopChart.h"
#include "reporting/DesktopChartFilling.h"
#include "respondents/AnswerIntake.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "tests/support/FakeTextMetrics.h"

using namespace oxbrow;

namespace {

// Adds series a, b and c in that order, each id doubling as the title, and hands the same chart
// back. The palette and theme tests count on index 0 to 2 being the place in the palette.
TDesktopChart& ThreeSeries(TDesktopChart& chart, TSeriesClass kind = TSeriesClass::Bar) {
    for (const char* id : {"a", "b", "c"}) {
        chart.AddSeries(kind, id, id);
    }
    return chart;
}

} // namespace

TEST(DesktopChartPalette, PalettesRecolourAutomaticSeriesInOrder) {
    TDesktopChart chart;
    ThreeSeries(chart);
    // SetColor makes the colour an explicit one, which is what separates this series from its two
    // automatic neighbours in the checks below.
    chart.Series[1]->SetColor(0x123456);
    ApplyChartPalette(chart, 12);
    EXPECT_EQ(chart.Colors, GetPaletteColors(12));
    EXPECT_EQ(chart.ColorPaletteIndex, 12);
    EXPECT_EQ(chart.Series[0]->Color, RgbHexToColor("345082"));
    EXPECT_EQ(chart.Series[1]->Color, 0x123456); // explicit colours stay
    // The explicit series in the middle still uses up its place, so the third series gets the
    // third palette entry and not the second.
    EXPECT_EQ(chart.Series[2]->Color, RgbHexToColor("436FA3"));

    ApplyChartPalette(chart, 20); // one colour for every automatic series
    EXPECT_EQ(chart.Series[0]->Color, RgbHexToColor("DB001B"));
    EXPECT_EQ(chart.Series[2]->Color, RgbHexToColor("DB001B"));

    // Numbers without a colour list are kept as they are, while Colors is emptied. The automatic
    // series then fall back to the default colours, again by their index.
    for (const int none : {36, 37, 50, 97, 100, -5}) {
        SCOPED_TRACE(none);
        ApplyChartPalette(chart, none);
        EXPECT_TRUE(chart.Colors.empty());
        EXPECT_EQ(chart.ColorPaletteIndex, none);
        EXPECT_EQ(chart.Series[2]->Color, DefaultChartColors()[2]);
    }

    // The colours of palette 98 are set at run time and shared beyond this chart, so they are kept
    // here and put back at the end. The checks in between are EXPECT and not ASSERT, so a mismatch
    // does not skip the restoring line.
    const TColorArray saved = GetRuntimePaletteColors(98);
    SetPalette98Colors({0x0000AA, 0x0000BB});
    ApplyChartPalette(chart, 98);
    // Two colours serve three series: index 2 wraps round to entry 0.
    EXPECT_EQ(chart.Series[2]->Color, 0x0000AA);
    SetPalette98Colors({});
    // With its list emptied, palette 98 behaves like the numbers without colours above.
    ApplyChartPalette(chart, 98);
    EXPECT_TRUE(chart.Colors.empty());
    SetPalette98Colors(saved);
}

TEST(DesktopChartText, AStoredChartComesBackWithItsPaletteAndPoints) {
    // Written by hand: palette 12 is applied on reading, an explicit colour stays.
    const std::string text = "Chart\n"
                             "ColorPaletteIndex=12\n"
                             "Colors=\n"
                             "Title.Lines=\"Sales \\\"2024\\\"\" \"by region\"\n"
                             "View3D=0\n"
                             "Series=TPieSeries\n"
                             "Title=\"North\"\n"
                             "Identifier=\"k1\"\n"
                             "Point=0 12.5 0 -1 0 \"Yes\"\n"
                             "Point=1 0 0 255 1 \"No\"\n"
                             "Series=TBarSeries\n"
                             "Color=65280\n"
                             "ColorAutomatic=0\n";
    TDesktopChart chart;
    LoadChartText(chart, text);
    EXPECT_EQ(chart.ColorPaletteIndex, 12);
    // The text has an empty Colors line, so these colours can only come from the palette number.
    EXPECT_EQ(chart.Colors, GetPaletteColors(12));
    EXPECT_EQ(chart.Title.Lines, (std::vector<std::string>{"Sales \"2024\"", "by region"}));
    EXPECT_FALSE(chart.View3D);
    ASSERT_EQ(chart.Series.size(), 2u);
    const TChartSeries& pie = *chart.Series[0];
    EXPECT_EQ(pie.Class, TSeriesClass::Pie);
    EXPECT_EQ(pie.Identifier, "k1");
    // The pie has no Color line and stays automatic, so it takes the first palette colour. The bar
    // series carries ColorAutomatic=0 and keeps its stored 65280.
    EXPECT_EQ(pie.Color, RgbHexToColor("345082"));
    ASSERT_EQ(pie.Points.size(), 2u);
    // The stored order differs from the struct: in the text the colour and the flag come before
    // the label, in TChartPoint the label comes before them.
    EXPECT_EQ(pie.Points[1], (TChartPoint{1, 0, 0, "No", 255, true}));
    EXPECT_EQ(chart.Series[1]->Color, 65280);

    // Everything written is read back the same; -1 is not written and applies nothing.
    chart.Series[0]->Marks.Font.Name = "Line\nbreak \\ \"quoted\"";
    // Without a palette number in the text, reading has nothing to replace the stored colours 1
    // and 2 with. A real number here would overwrite them on loading.
    chart.ColorPaletteIndex = -1;
    chart.Colors = {1, 2};
    const std::string written = SaveChartText(chart);
    EXPECT_EQ(written.find("ColorPaletteIndex"), std::string::npos);
    TDesktopChart copy;
    LoadChartText(copy, written);
    // Comparing the second saved text with the first covers whatever the writer puts out,
    // including the font name with its line break, backslash and quotes.
    EXPECT_EQ(SaveChartText(copy), written);
    EXPECT_EQ(copy.Colors, (TColorArray{1, 2}));
    EXPECT_EQ(copy.ColorPaletteIndex, -1);

    // The first texts break the form: no Chart line at the start, an unknown series class, a point
    // before any series, a word for a number and a quote left open.
    for (const char* bad : {"", "Series=TBarSeries\n", "Chart\nSeries=TNoSeries\n", "Chart\nPoint=1 2 3 4 0 \"a\"\n",
                            "Chart\nWidth=wide\n", "Chart\nTitle.Lines=\"open\n",
                            // whole numbers that do not fit their field
                            "Chart\nColor=16788888888888888888\n", "Chart\nColor=2147483648\n",
                            "Chart\nWidth=nan\n", "Chart\nHeight=-inf\n", "Chart\nColors=1 -2147483649\n",
                            "Chart\nSeries=TBarSeries\nPoint=0 1 0 1e20 0 \"a\"\n",
                            "Chart\nSeries=TBarSeries\nMultiBar=256\n", "Chart\nSeries=TBarSeries\nMultiBar=-1\n"}) {
        SCOPED_TRACE(bad);
        // The reads go into the filled copy and not into a fresh chart, so a read that stopped
        // halfway would show in the comparison after the loop.
        EXPECT_THROW(LoadChartText(copy, bad), EReadError);
    }
    EXPECT_EQ(SaveChartText(copy), written); // a failed read changes nothing

    // The extremes of a colour still fit; fractions go toward zero.
    TDesktopChart extremes;
    // 2147483647.5 lies above the largest colour but is accepted, because the fraction is dropped
    // before the range counts. In the same way 7.9 becomes 7.
    LoadChartText(extremes, "Chart\nColor=-2147483648\nColors=2147483647 7.9\nSeries=TBarSeries\n"
                            "Point=0 1 0 2147483647.5 0 \"a\"\n");
    EXPECT_EQ(extremes.Color, std::numeric_limits<TColor>::min());
    EXPECT_EQ(extremes.Colors, (TColorArray{2147483647, 7}));
    EXPECT_EQ(extremes.Series[0]->Points[0].Color, 2147483647);
}

TEST(DesktopChartFilling, FormatsIncrementsAndBubbleTexts) {
    struct Format {
        bool Percent;
        int Decimals;
        const char* Mask;
    };
    // Ten decimals are still written out. 11 and -1 are out of range and give the mask of no
    // decimals, without a point. Percent masks also lack the leading group for thousands.
    for (const Format& f : {Format{true, 2, "##0.## %"}, Format{false, 2, "### ##0.##"}, Format{true, 0, "##0 %"},
                            Format{true, 11, "##0 %"}, Format{false, -1, "### ##0"},
                            Format{false, 10, "### ##0.##########"}}) {
        EXPECT_EQ(BuildValueFormat(f.Percent, f.Decimals), f.Mask);
    }
    // Pairs of an axis maximum and the step expected for it. 400 gives 50, so eight steps; for
    // 123456 a tenth would be 12345.6, and the step is the rounder 12300.
    const std::pair<double, double> increments[] = {{0.5, 0.2}, {1, 0.2},   {3, 1},      {10, 2},     {25, 5},
                                                    {100, 10},  {150, 20},  {400, 50},   {1000, 100}, {4000, 500},
                                                    {10000, 1000}, {25000, 2500}, {123456, 12300}};
    for (const auto& [maximum, increment] : increments) {
        EXPECT_DOUBLE_EQ(NiceAxisIncrement(maximum), increment) << maximum;
    }

    TDesktopChart chart;
    TChartSeries& bubbles = chart.AddSeries(TSeriesClass::Bubble, "b", "b");
    bubbles.ValueFormat = "##0.# %";
    bubbles.DecimalSeparator = ",";
    // The value of a bubble is the third number, 12.34. The 2 before it is only its height and
    // must not turn up in the texts.
    bubbles.AddPoint({1, 2, 12.34, "North", -1, false});
    // The mask allows one decimal, so 12.34 becomes 12.3, and the series' own separator then
    // replaces the point.
    EXPECT_EQ(BubbleValueText(bubbles, 12.34), "12,3 %");
    bubbles.Marks.Style = TMarksStyle::Value;
    EXPECT_EQ(BubbleGetMarkText(bubbles, 0, "x"), "12,3 %");
    bubbles.Marks.Style = TMarksStyle::LabelValue;
    EXPECT_EQ(BubbleGetMarkText(bubbles, 0, "x"), "North 12,3 %");
    bubbles.Marks.Style = TMarksStyle::Label;
    EXPECT_EQ(BubbleGetMarkText(bubbles, 0, "x"), "North");
    // The "x" stands for the text the chart would show by itself. A mark style the handler does
    // not deal with gives it back untouched.
    bubbles.Marks.Style = TMarksStyle::Percent;
    EXPECT_EQ(BubbleGetMarkText(bubbles, 0, "x"), "x");
    bubbles.ValueFormat = "### ##0";
    // Without decimals in the mask the value is rounded, not cut: 12.54 gives 13.
    EXPECT_EQ(BubbleValueText(bubbles, 12.54), "13");

    chart.Legend.Style = TLegendStyle::Values;
    chart.Legend.TextStyle = TLegendTextStyle::LeftValue;
    // LeftValue puts the value first, then the character 6 as the column separator, then the
    // label. The mask is still the one without decimals, so 12.34 shows as 12.
    EXPECT_EQ(BubbleGetLegendText(chart, 0, "x"), std::string("12") + '\x06' + "North");
    chart.AddSeries(TSeriesClass::Bubble, "c", "c");
    EXPECT_EQ(BubbleGetLegendText(chart, 0, "x"), "x"); // only for a chart of one bubble series
}

// The handlers' texts are stored texts: a code-page, a marked and an ASCII label, joined with a value
// text whose separator is a code-page character or cut to the axis, read as written.
TEST(DesktopChartFilling, HandlerTextsConvertEachStoredTextBeforeJoiningOrCutting) {
    // Stored holds the bytes as a chart keeps them, Shown the same words in UTF-8, so one
    // expectation serves the three ways of storing.
    struct TCase {
        std::string Stored, Shown; // Shown in UTF-8
    };
    // In the code page è and û are the single bytes E8 and FB. The leading character 7 marks a
    // text that is already UTF-8, where they take two bytes each.
    const TCase cases[] = {{"Tr\xE8s s\xFBr", "Tr\xC3\xA8s s\xC3\xBBr"},
                           {"\x07Tr\xC3\xA8s s\xC3\xBBr", "Tr\xC3\xA8s s\xC3\xBBr"},
                           {"Sure not", "Sure not"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown);
        TDesktopChart chart;
        TChartSeries& bubbles = chart.AddSeries(TSeriesClass::Bubble, "b", "b");
        bubbles.ValueFormat = "##0.# %";
        // As a lone byte B7 is not valid UTF-8. Glued unconverted to a marked label it would spoil
        // the joined text, which is why each part is converted before joining.
        bubbles.DecimalSeparator = "\xB7"; // a middle dot in the code page
        bubbles.AddPoint({1, 2, 12.34, c.Stored, -1, false});
        bubbles.Marks.Style = TMarksStyle::LabelValue;
        // The literal is split after \xB7 because the 3 that follows is a hex digit and would be
        // read as part of the escape.
        EXPECT_EQ(MarkedToUTF8(BubbleGetMarkText(bubbles, 0, "x")), c.Shown + " 12\xC2\xB7"
                                                                              "3 %");
        chart.Legend.Style = TLegendStyle::Values;
        chart.Legend.TextStyle = TLegendTextStyle::LeftValue;
        EXPECT_EQ(MarkedToUTF8(BubbleGetLegendText(chart, 0, "x")), "12\xC2\xB7"
                                                                    "3 %\x06" +
                                                                        c.Shown);

        chart.Width = 400; // left labels: 93 pixels, nine characters
        chart.LeftAxis.CropLabels = true;
        TFakeTextMetrics metrics(10);
        // The accented label is eight characters but ten bytes in UTF-8. The same cut in the three
        // cases shows that the length is counted in characters and that no character is split.
        const std::string label = c.Stored + " et plus encore";
        EXPECT_EQ(MarkedToUTF8(CropAxisLabel(chart, chart.LeftAxis, label, 0, metrics)), c.Shown + " ...");
    }
}

TEST(DesktopChartFilling, LabelsAreCroppedToTheAxis) {
    TDesktopChart chart;
    chart.Width = 400; // left labels get 100 pixels, text 93
    TFakeTextMetrics metrics(10);
    chart.LeftAxis.CropLabels = true;
    // Nine characters are just what fits into 93 pixels at 10 pixels each, so this label stays
    // whole. The longer one below is cut and gets the dots.
    EXPECT_EQ(CropAxisLabel(chart, chart.LeftAxis, "Short one", 0, metrics), "Short one");
    EXPECT_EQ(CropAxisLabel(chart, chart.LeftAxis, "A rather long label", 0, metrics), "A rather ...");
    // Cropping also has a side effect: it stores the label room on the axis, here a quarter of the
    // chart's width of 400.
    EXPECT_EQ(chart.LeftAxis.LabelSize, 100);
    chart.BottomAxis.CropLabels = true;
    // For the bottom axis the room comes from the argument, 120 pixels here. The calls for the
    // left axis pass 0 and go by the chart's width.
    EXPECT_EQ(CropAxisLabel(chart, chart.BottomAxis, "Abcdefghij", 120, metrics), "Abcde ...");
    // The same label and room again, so that only the switch decides: with cropping off the text
    // comes back whole.
    chart.BottomAxis.CropLabels = false;
    EXPECT_EQ(CropAxisLabel(chart, chart.BottomAxis, "Abcdefghij", 120, metrics), "Abcdefghij");
}

TEST(DesktopChartFilling, TheLooksOfChartTypes) {
    TDesktopChart chart;
    TChartSeries& bar = chart.AddSeries(TSeriesClass::Bar, "s", "s");
    SetupSeriesForType(bar, 2, true, nullptr);
    EXPECT_EQ(bar.MultiBar, TMultiBar::Stacked);
    EXPECT_TRUE(bar.Marks.Centered);
    EXPECT_FALSE(bar.ColorEachPoint); // crossed, no cross tab
    // Type 12 colours each point even for a crossed table, unlike type 2 just before. The series
    // is reused, so the setup has to overwrite what the earlier type left.
    SetupSeriesForType(bar, 12, true, nullptr);
    EXPECT_EQ(bar.MultiBar, TMultiBar::SelfStack);
    EXPECT_TRUE(bar.ColorEachPoint);
    SetupSeriesForType(bar, 1, false, nullptr);
    EXPECT_TRUE(bar.ColorEachPoint); // a frequency table
    EXPECT_EQ(bar.Marks.CalloutDistance, 3);

    TChartSeries& radar = chart.AddSeries(TSeriesClass::Radar, "r", "r");
    SetupSeriesForType(radar, 33, false, nullptr);
    EXPECT_FALSE(radar.ColorEachPoint);
    EXPECT_FALSE(radar.Marks.Visible);
    EXPECT_EQ(radar.Transparency, 100);
    EXPECT_FALSE(radar.BrushSolid);
    // The radar's outline follows the series' own colour, so the check compares the two and not a
    // fixed value.
    EXPECT_EQ(radar.Pen.Color, radar.Color);
    EXPECT_TRUE(radar.Circled);

    TChartProperty property;
    property.Theme = 3;
    SetupChartForType(chart, &property, 8, true, false, 0, true);
    EXPECT_TRUE(chart.View3D);
    EXPECT_EQ(chart.Legend.Style, TLegendStyle::Series);
    EXPECT_TRUE(chart.LeftAxis.CropLabels);
    EXPECT_TRUE(chart.LeftAxis.Inverted);
    EXPECT_TRUE(chart.BottomAxis.GridCentered);
    // Only the sixth argument differs from the call before, 1 instead of 0. That alone turns the
    // inversion off and sets the separation of the bottom labels.
    SetupChartForType(chart, &property, 8, true, false, 1, true); // separated labels: not inverted
    EXPECT_FALSE(chart.LeftAxis.Inverted);
    EXPECT_EQ(chart.BottomAxis.LabelsSeparation, 10);
    // Type 8 left the 3D view and the cropping on. Both must be off now, so the setup has to reset
    // what a type does not use.
    SetupChartForType(chart, &property, 16, true, false, 0, true);
    EXPECT_FALSE(chart.View3D);
    EXPECT_FALSE(chart.LeftAxis.CropLabels);
    EXPECT_FALSE(chart.LeftAxis.AutomaticMinimum);
    SetupChartForType(chart, &property, 34, false, true, 0, true);
    EXPECT_EQ(chart.Legend.Style, TLegendStyle::Values); // the Y axis is empty
    EXPECT_TRUE(chart.RightAxis.Visible);
    property.Theme = 14; // keeps the chart's view
    SetupChartForType(chart, &property, 21, false, false, 0, true);
    EXPECT_FALSE(chart.View3D);
    // The dashboard theme hides the bottom labels, except where they name the categories.
    for (const auto& [type, shown] : {std::pair{1, true}, {2, true}, {4, true}, {17, true}, {6, false},
                                      {11, false}, {29, false}, {31, false}}) {
        // The theme is applied again in each round, so a type that shows the labels cannot pass
        // them on to the next. It has to come before the setup, which then shows them again for
        // types 1, 2, 4 and 17.
        ApplyChartTheme(GetChartThemeClass(14), chart, 32);
        SetupChartForType(chart, &property, type, false, false, 0, true);
        EXPECT_EQ(chart.BottomAxis.LabelsVisible, shown) << type;
    }

    chart.View3D = true;
    SetChartOrthogonal(chart, 21);
    EXPECT_FALSE(chart.Orthogonal);
    // Type 21 has just turned the flag off, so this shows that the function also sets it and does
    // not only clear it.
    SetChartOrthogonal(chart, 3);
    EXPECT_TRUE(chart.Orthogonal);

    TSeriesClass kind;
    // Numbers without a series class. The first function answers false, and kind is not to be read
    // then. The second gives a null pointer, so its callers have to check for it.
    for (const int none : {5, 10, 15, 19, 28, 30, 32, 36, 42, 0}) {
        EXPECT_FALSE(SeriesClassForType(none, kind)) << none;
        EXPECT_EQ(CreateSeriesForType(chart, "x", "x", none), nullptr);
    }
}

namespace {

// Provides a cross tab whose results are laid out by hand instead of being computed. Row appends
// one line to the grid and the value table together, and the tests then fill charts from it. Each
// test gets a fresh fixture, so changed rows or states do not leak into the next one.
class DesktopChartRows : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the language is set before the cross
    // tab exists and goes away after it.
    TThreadLanguageSwitch english{"en"};

    void SetUp() override { crossTab.SetChartProperty(std::make_unique<TChartProperty>()); }

    // A row of two cells under key; a total first cell is hidden (totals are not shown).
    void Row(const std::string& key, std::vector<double> values, TCellKind first = TCellKind::Answer) {
        auto& results = crossTab.Results();
        std::vector<TCellTab*> row;
        // The first column is Yes and the following ones are No. Only the first takes the given
        // kind, so a total row still has an ordinary answer cell in its second column.
        for (size_t c = 0; c < values.size(); ++c) {
            auto cell = std::make_unique<TCellTab>(c == 0 ? first : TCellKind::Answer);
            cell->Key = key;
            cell->ColName = "Row " + key;
            cell->LineName = c == 0 ? "Yes" : "No";
            cell->Percent = true;
            // The grid only points at the cells and Cells owns them. Moving the unique_ptr leaves
            // the cell itself where it is, so the pointer taken here stays valid while Cells
            // grows.
            row.push_back(cell.get());
            results.Cells.push_back(std::move(cell));
        }
        results.Grid.push_back(row);
        // The values are moved last because the loop above still needs their size. Grid and
        // ValueTable must stay in step: the same index means the same row.
        results.ValueTable.push_back(std::move(values));
        // 3 is the state in which the results count as computed. With 2 an update leaves the chart
        // alone.
        crossTab.State = 3;
    }

    // Returns the identifiers in chart order, so one comparison checks both which series exist and
    // where they stand.
    std::vector<std::string> Ids(const TDesktopChart& chart) {
        std::vector<std::string> ids;
        for (const auto& series : chart.Series) {
            ids.push_back(series->Identifier);
        }
        return ids;
    }

    // The cast is to a reference, so a property of another type throws std::bad_cast and does not
    // give a null pointer.
    TChartProperty& Property() { return dynamic_cast<TChartProperty&>(*crossTab.ChartProperty()); }

    TDynCrossTab crossTab;
};

} // namespace

TEST_F(DesktopChartRows, ARebuildMakesOneSeriesPerShownRowAndANewTemplate) {
    Row("t", {5, 6}, TCellKind::Total);
    Row("a", {1.26, 2});
    Row("b", {3, 4});
    crossTab.Decimals = 1;
    TDesktopChart chart;
    // A series that matches no row. A rebuild has to throw it away along with everything else in
    // the chart.
    chart.AddSeries(TSeriesClass::Line, "old", "old");
    // Kept only to compare addresses. The rebuild puts another chart in its place, so this pointer
    // must not be followed afterwards.
    TDesktopChart* oldTemplate = Property().TemplateChart.get();
    // Switched off first, so that finding it on after the rebuild proves the rebuild set it.
    Property().ApplyMarks = false;
    RebuildChartSeries(chart, &crossTab, 1, false, 0, false, false, nullptr);
    EXPECT_EQ(Ids(chart), (std::vector<std::string>{"a", "b"}));
    const TChartSeries& a = *chart.Series[0];
    EXPECT_EQ(a.Title, "Row a");
    EXPECT_EQ(a.Class, TSeriesClass::Bar);
    ASSERT_EQ(a.Points.size(), 2u);
    // One decimal turns 1.26 into 1.3 in the point itself, not just in the shown text.
    EXPECT_DOUBLE_EQ(a.Points[0].Y, 1.3);
    EXPECT_EQ(a.Points[1].Label, "No");
    EXPECT_EQ(a.ValueFormat, "##0.# %");
    EXPECT_EQ(a.DecimalSeparator, ".");
    EXPECT_TRUE(chart.AdjustAxisIncrementHandler);

    TChartProperty& property = Property();
    EXPECT_NE(property.TemplateChart.get(), oldTemplate);
    // The template holds a single series under a fixed identifier, however many rows the chart
    // shows.
    ASSERT_EQ(property.TemplateChart->Series.size(), 1u);
    EXPECT_EQ(property.TemplateChart->Series[0]->Identifier, "Global_All_007");
    EXPECT_EQ(property.TemplateChart->ThemeNumber, 14);
    EXPECT_TRUE(property.ApplyMarks);
    EXPECT_TRUE(property.ApplyStyle);

    RebuildChartSeries(chart, nullptr, 1, false, 0, false, false, nullptr); // nothing happens
    EXPECT_EQ(chart.Series.size(), 2u);
}

TEST_F(DesktopChartRows, TheLargestShownValueIsAtLeastZero) {
    Row("a", {-5, -3});
    // The larger of -5 and -3 would be -3, but the result does not go below 0. The bubbles of type
    // 31 below stand at that height too.
    EXPECT_EQ(MaxVisibleCellValue(crossTab), 0);
    TDesktopChart chart;
    RebuildChartSeries(chart, &crossTab, 31, false, 0, false, false, nullptr);
    ASSERT_EQ(chart.Series.size(), 1u);
    for (const auto& bubble : chart.Series[0]->Points) {
        EXPECT_EQ(bubble.Y, 0);
    }

    Row("t", {9, 2}, TCellKind::Total); // the hidden total does not count
    // The 9 sits in the hidden total cell and is passed over. The 2 beside it is an ordinary
    // answer and raises the result from 0.
    EXPECT_EQ(MaxVisibleCellValue(crossTab), 2);
}

TEST_F(DesktopChartRows, AnUpdateDropsGoneRowsAndMovesNewOnesToTheirPlace) {
    Row("a", {1, 2});
    Row("b", {3, 4});
    Row("c", {5, 6});
    TDesktopChart chart;
    RebuildChartSeries(chart, &crossTab, 16, false, 0, false, false, nullptr);
    ASSERT_EQ(Ids(chart), (std::vector<std::string>{"a", "b", "c"}));
    // The address is kept to show later that an update reuses the series of a row that stays,
    // where a new one would lose the settings made on it.
    TChartSeries* c = chart.Series[2].get();

    // Row b is gone, a new row n comes between a and c.
    auto& results = crossTab.Results();
    // The row leaves the grid and the value table at the same index. Its cells stay in Cells,
    // which only owns them.
    results.Grid.erase(results.Grid.begin() + 1);
    results.ValueTable.erase(results.ValueTable.begin() + 1);
    Row("n", {7, 8});
    // Row appends at the end, so the order is a, c, n at this point. Swapping the last two in both
    // tables gives a, n, c.
    std::swap(results.Grid[1], results.Grid[2]);
    std::swap(results.ValueTable[1], results.ValueTable[2]);
    UpdateChartSeries(chart, &crossTab, 16, nullptr);
    EXPECT_EQ(Ids(chart), (std::vector<std::string>{"a", "n", "c"}));
    EXPECT_EQ(chart.Series[2].get(), c); // kept, refilled
    EXPECT_DOUBLE_EQ(c->Points[1].Y, 6);
    EXPECT_DOUBLE_EQ(chart.Series[1]->Points[0].Y, 7);
    EXPECT_TRUE(chart.CropAxisLabelHandler);

    crossTab.State = 2; // not computed: nothing happens
    // Emptying the grid makes the check sharp: an update that ignored the state would now drop all
    // three series.
    results.Grid.clear();
    UpdateChartSeries(chart, &crossTab, 16, nullptr);
    EXPECT_EQ(chart.Series.size(), 3u);
}

TEST_F(DesktopChartRows, TheChartIsCopiedFromTheProperty) {
    Row("a", {1, 2});
    TChartProperty& property = Property();
    // A negative width cannot be used, so the copy gets 600 instead of -5.
    property.Width = -5;
    property.Palette = 7;
    property.Theme = 9;
    // The property's own main chart is filled here, since that is the chart the copy is taken
    // from.
    RebuildChartSeries(*property.MainChart, &crossTab, 20, false, 0, false, false, nullptr);
    TDesktopChart shown;
    CopyChartFromProperty(shown, &crossTab, true);
    ASSERT_EQ(shown.Series.size(), 1u);
    EXPECT_EQ(shown.Series[0]->Class, TSeriesClass::Pie);
    EXPECT_EQ(shown.Width, 600);
    EXPECT_EQ(shown.Height, 440);
    EXPECT_TRUE(shown.AlignClient);
    EXPECT_EQ(shown.ColorPaletteIndex, 7);
    EXPECT_EQ(shown.ThemeNumber, 9);
    EXPECT_FALSE(shown.AllowZoom);
    EXPECT_EQ(shown.Series[0]->Color, property.MainChart->Series[0]->Color); // stored colours, no palette applied

    // Without a cross tab there is nothing to copy, and the chart filled just before must end up
    // without series.
    CopyChartFromProperty(shown, nullptr, false);
    EXPECT_TRUE(shown.Series.empty());
    EXPECT_FALSE(shown.Panning);
}

TEST(DesktopChartThemes, ThemesStoreTheirNumberAndApplyTheirPalettes) {
    TDesktopChart chart;
    ThreeSeries(chart);
    // 77 is not a known theme and gives theme 3. The -1 asks for the theme's own palette, which is
    // 5 here and 11 for theme 1 below.
    ApplyChartTheme(GetChartThemeClass(77), chart, -1);
    EXPECT_EQ(chart.ThemeNumber, 3);
    EXPECT_EQ(chart.ColorPaletteIndex, 5);
    EXPECT_FALSE(chart.RightAxis.Visible);
    EXPECT_EQ(chart.Legend.Font.Color, RgbHexToColor("6F6F6F"));
    EXPECT_EQ(chart.LeftAxis.GridPen.Color, RgbHexToColor("C2C2C2"));

    ApplyChartTheme(GetChartThemeClass(1), chart, -1);
    EXPECT_EQ(chart.ColorPaletteIndex, 11);
    EXPECT_EQ(chart.ThemeNumber, 1);
    EXPECT_EQ(chart.BackWall.Gradient.EndColor, RgbHexToColor("406183"));
    // A palette number given by the caller goes before the theme's own.
    ApplyChartTheme(GetChartThemeClass(1), chart, 2);
    EXPECT_EQ(chart.ColorPaletteIndex, 2);

    ApplyChartTheme(GetChartThemeClass(0), chart, 7); // keeps the chart's palette
    // Theme 0 passes over the requested 7, so the 2 from the call before is still there.
    EXPECT_EQ(chart.ColorPaletteIndex, 2);
    EXPECT_EQ(chart.ThemeNumber, 0);
    EXPECT_EQ(chart.Title.Font.Name, "Arial");
    EXPECT_EQ(chart.Series[0]->Marks.Shadow.HorizSize, 1);

    // Turned on first, so that the theme is seen to switch it off.
    chart.View3D = true;
    ApplyChartTheme(GetChartThemeClass(14), chart, 32);
    EXPECT_FALSE(chart.View3D);
    EXPECT_FALSE(chart.Legend.Visible);
    EXPECT_TRUE(chart.Series[2]->Marks.Visible);
    EXPECT_EQ(chart.Series[2]->Color, GetPaletteColors(32)[2]);

    TDesktopChart root;
    ApplyChartTheme(*FindChartTheme("TChartTheme"), root, 5); // does nothing
    // Both numbers still have their starting value of -1, although palette 5 was asked for.
    EXPECT_EQ(root.ThemeNumber, -1);
    EXPECT_EQ(root.ColorPaletteIndex, -1);
}

TEST(DesktopChartThemes, SatisfactionBarsTakeALightenedGradient) {
    TDesktopChart chart;
    TChartSeries& flat = chart.AddSeries(TSeriesClass::Bar, "f", "f");
    // Colouring by point keeps this series out of the gradient, although the theme gives one to
    // the other bars.
    flat.ColorEachPoint = true;
    TChartSeries& bars = chart.AddSeries(TSeriesClass::HorizBar, "g", "g");
    // A series without bars, so the theme also has to get through a mixed chart.
    chart.AddSeries(TSeriesClass::Line, "l", "l");
    ApplyChartTheme(GetChartThemeClass(13), chart, -1);
    EXPECT_EQ(chart.ColorPaletteIndex, 16);
    EXPECT_EQ(flat.BarStyle, TBarStyle::Rectangle);
    EXPECT_FALSE(flat.Gradient.Visible);
    EXPECT_EQ(bars.BarStyle, TBarStyle::RectGradient);
    EXPECT_TRUE(bars.Gradient.Visible);
    // The start colour is derived from the colour the series has after the palette was applied, so
    // the palette must come before the bar style.
    EXPECT_EQ(bars.Gradient.StartColor, LightenColor(bars.Color));
    EXPECT_EQ(bars.Gradient.Direction, TGradientDirection::LeftRight);

    // A series colour of lightness 220 starts at lightness 239 (the grey FDFDFD).
    bars.SetColor(RgbHexToColor("EAEAEA"));
    // The gradient depends on the colour just changed, so the style is applied again. Passing a
    // series styles that one; the null pointer further down stands for the chart's series.
    ApplyBarStyle(GetChartThemeClass(8), chart, &bars);
    EXPECT_EQ(bars.Gradient.StartColor, RgbHexToColor("FDFDFD"));

    // The default themes flatten bars with a gradient.
    ApplyBarStyle(GetChartThemeClass(5), chart, nullptr);
    EXPECT_EQ(bars.BarStyle, TBarStyle::Rectangle);
    EXPECT_FALSE(bars.Gradient.Visible);
}

namespace {

// A survey of three open numeric questions (one text box each) with the given texts per status.
struct TNumericSurvey {
    TNumericSurvey() {
        // Question ids 1 to 3 are named X, Y and N by position, and their boxes get the ids 10, 20
        // and 30. Answer relies on this factor of ten.
        for (int32_t id : {1, 2, 3}) {
            auto question = std::make_unique<TOpenNumericQuestionItem>();
            question->SetQuestionId(id);
            question->Name = std::string(1, "XYN"[id - 1]);
            auto box = std::make_unique<TTextBoxItem>();
            box->SetAnswerId(id * 10);
            question->AddChild(box.release());
            // The pointer is noted before release(), since get() would return null after it. The
            // survey then owns the question, so these pointers last only as long as Survey.
            Questions[id - 1] = question.get();
            Survey.QuestionsNG().Add(std::to_string(id), question.release());
        }
    }
    // The status answers question (1 X, 2 Y, 3 N) with the text (the question is then answered).
    void Answer(TRespondentStatus& status, int32_t question, std::string_view text) {
        SetOpenAnswer(status, question, question * 10, text);
    }

    TSurvey Survey;
    TDrawingItem* Questions[3] = {};
};

} // namespace

TEST_F(DesktopChartRows, PointsComeFromTheRespondentsOwnValuesWithoutACorrelationTest) {
    TNumericSurvey survey;
    crossTab.SetSurvey(&survey.Survey);
    crossTab.Decimals = 1;
    TDrawingItem& x = *survey.Questions[0];
    TDrawingItem& y = *survey.Questions[1];
    TDrawingItem& n = *survey.Questions[2];
    std::vector<std::unique_ptr<TRespondentStatus>> statuses;
    for (int32_t id = 1; id <= 3; ++id) {
        statuses.push_back(std::make_unique<TRespondentStatus>(id));
        // The call takes a view of a string in a temporary vector. That works because the
        // temporary lives until the end of the full statement.
        survey.Answer(*statuses.back(), 1, std::vector<std::string>{"1.04", "2.08", "3.12"}[id - 1]);
        survey.Answer(*statuses.back(), 2, IntToStr(id * 10));
    }
    survey.Answer(*statuses[1], 3, "7.25"); // the third has no value: 0
    // The first was not asked N, yet its value counts: the chart reads answers whether shown or not.
    survey.Answer(*statuses[0], 3, "4");
    // Answering had listed the question as answered. Only that entry is removed; the text 4 itself
    // stays with the status.
    std::erase(statuses[0]->AnsweredQuestions, "3");
    // Makes a new array on each call because both cells own theirs, while the statuses inside are
    // the same.
    auto set = [&] {
        auto made = std::make_unique<TCampaignRSArray>(4, false, true);
        for (const auto& status : statuses) {
            made->Add(1, status->GetID(), true, status.get());
        }
        return made;
    };
    auto& results = crossTab.Results();
    auto pairs = std::make_unique<TCellTab>(TCellKind::DoubleAnswerNum);
    pairs->Key = "p";
    pairs->XItem = &x;
    pairs->YItem = &y;
    pairs->Respondents = set();
    auto numbers = std::make_unique<TCellTab>(TCellKind::AnswerNum);
    numbers->Key = "p";
    numbers->NumericItem = &n;
    numbers->Name = "N";
    numbers->Respondents = set();
    // The raw pointers go into the grid before the cells are moved into Cells below. After the
    // move both get() calls would give null.
    results.Grid.push_back({pairs.get(), numbers.get()});
    // The zeros only keep the value table in step with the grid. The points expected below cannot
    // come from them.
    results.ValueTable.push_back({0, 0});
    results.Cells.push_back(std::move(pairs));
    results.Cells.push_back(std::move(numbers));
    crossTab.State = 3;

    TDesktopChart chart;
    RebuildChartSeries(chart, &crossTab, 29, false, 0, false, false, nullptr);
    ASSERT_EQ(chart.Series.size(), 1u); // no correlation test, no regression line
    const auto& points = chart.Series[0]->Points;
    // Three respondents times two cells: points 0 to 2 are the X and Y pairs, points 3 to 5 the
    // values of N in the same order of respondents.
    ASSERT_EQ(points.size(), 6u);
    EXPECT_DOUBLE_EQ(points[2].X, 3.1); // 3.12 rounded to one decimal
    EXPECT_DOUBLE_EQ(points[2].Y, 30);
    EXPECT_DOUBLE_EQ(points[3].Y, 4);
    // A respondent without a value still gets a point, so the count stays at three per cell.
    EXPECT_DOUBLE_EQ(points[5].Y, 0);
    // 7.25 is exact in binary and lies halfway between two results; it goes up to 7.3, not to the
    // even 7.2.
    EXPECT_DOUBLE_EQ(points[4].Y, 7.3);
    EXPECT_EQ(points[4].Label, "");

    TChartZorvexPoint model;
    // The same cross tab now fills the other chart model, which keeps the respondents' values as
    // given although Decimals is still 1.
    FillChartModelSeries(model, &crossTab, 29, nullptr);
    ASSERT_EQ(model.Series.size(), 1u);
    auto* scatter = dynamic_cast<TSerieScatter*>(model.Series[0].get());
    ASSERT_NE(scatter, nullptr);
    EXPECT_DOUBLE_EQ(scatter->MinX, 1.04); // not rounded
    EXPECT_DOUBLE_EQ(scatter->MaxX, 3.12);
    // Only the three pairs are listed, without the values of N. The entries are separated by a
    // comma and a CR LF, which the comparison takes literally.
    EXPECT_EQ(scatter->AddDataLine(), "data:[[1.04,10],\r\n[2.08,20],\r\n[3.12,30]]");
}
