// The desktop chart property of a cross tab: a new one, its save form against bytes written by
// hand, charts kept pending until restored, copies.
#include <gtest/gtest.h>

#include <string>

#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "analysis/CrossTabParts.h"
#include "analysis/DisplayProperties.h"
#include "analysis/DynamicCrossTab.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartProperty.h"
#include "reporting/ChartThemes.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/StreamBytes.h"

using namespace oxbrow;
using namespace oxbrow::streambytes;
using oxbrow::crosstabbytes::Props;

namespace {

std::string Hex(std::string_view text) {
    return BytesToHex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

const std::string MainText = "Chart\nColorPaletteIndex=20\nView3D=0\nSeries=TBarSeries\nPoint=0 4 0 -1 0 \"Yes\"\n";
const std::string TemplateText = "Chart\nSeries=TPieSeries\nIdentifier=\"Global_All_007\"\n";

TBytes Stored(const std::string& title) {
    return Props({"Ch=$" + Hex(MainText), "G=16", "GCh=$" + Hex(TemplateText), "Gm=0", "Gs=-1", "H=300",
                  "Nt=" + (title.empty() ? "" : "$" + title), "P=20", "Pc=2", "Pi0=255", "Pi1=65280", "Pt=-1",
                  "T=9", "W=-5"});
}

} // namespace

TEST(ChartProperty, ANewPropertyHasItsChartsAndIsMadeByClassName) {
    const auto made = MakeChartProperty();
    auto* property = dynamic_cast<TChartProperty*>(made.get());
    ASSERT_NE(property, nullptr);
    EXPECT_FALSE(property->IsPending());
    const TDesktopChart& main = *property->MainChart;
    EXPECT_EQ(main.ThemeNumber, 14);
    EXPECT_EQ(main.ColorPaletteIndex, 32);
    EXPECT_EQ(main.Legend.Alignment, TLegendAlignment::Bottom);
    EXPECT_TRUE(main.LeftAxis.CropLabels);
    EXPECT_FALSE(main.AllowZoom);
    EXPECT_EQ(main.Color, RgbHexToColor("FEFEFE"));
    const TDesktopChart& templ = *property->TemplateChart;
    ASSERT_EQ(templ.Series.size(), 1u);
    EXPECT_EQ(templ.Series[0]->Title, "Global");
    EXPECT_EQ(templ.Series[0]->Identifier, "Global_All_007");
    EXPECT_EQ(templ.Series[0]->MultiBar, TMultiBar::Side); // set up for type 8
    EXPECT_FALSE(templ.Series[0]->ColorEachPoint);

    property->SetTitle("Sales");
    EXPECT_EQ(main.Title.Lines, std::vector<std::string>{"Sales"});
    EXPECT_TRUE(main.Title.Visible);
}

TEST(ChartProperty, APropertyReadButNotRestoredIsWrittenBackUnchanged) {
    const TBytes stored = Stored("Turnover");
    TChartProperty property;
    EXPECT_EQ(LoadEncoded(stored, property), 0);
    EXPECT_TRUE(property.IsPending());
    EXPECT_EQ(property.ChartType, 16);
    EXPECT_FALSE(property.ApplyMarks);
    EXPECT_TRUE(property.TitleFixed);
    EXPECT_EQ(WrittenEncoded(property), stored);
    EXPECT_EQ(WrittenEncoded(*property.Clone()), stored);

    // A title set while pending waits for the charts; restoring loads them, sizes the main chart
    // (W = -5 becomes 600, stored back) and applies the title.
    property.SetTitle("Sales");
    property.RestoreCharts();
    EXPECT_FALSE(property.IsPending());
    EXPECT_TRUE(property.PendingTitle.empty());
    const TDesktopChart& main = *property.MainChart;
    EXPECT_EQ(main.Title.Lines, std::vector<std::string>{"Sales"});
    EXPECT_EQ(main.Width, 600);
    EXPECT_EQ(property.Width, 600);
    EXPECT_EQ(main.Height, 300);
    EXPECT_EQ(main.ThemeNumber, 9);
    EXPECT_FALSE(main.View3D);
    ASSERT_EQ(main.Series.size(), 1u);
    EXPECT_EQ(main.Series[0]->Color, RgbHexToColor("DB001B")); // palette 20 applied on reading
    EXPECT_EQ(property.TemplateChart->Series[0]->Class, TSeriesClass::Pie);
    EXPECT_EQ(property.Colors, (TColorArray{255, 65280}));

    // Written again: the charts in text form.
    TChartProperty again;
    LoadEncoded(WrittenEncoded(property), again);
    again.RestoreCharts();
    EXPECT_EQ(SaveChartText(*again.MainChart), SaveChartText(main));
    EXPECT_EQ(again.Width, 600);
}

TEST(ChartProperty, BadSavesAreRefused) {
    TChartProperty property;
    TBytes bytes = Props({"Pc=9"});
    EXPECT_THROW(LoadEncoded(bytes, property), EReadError);
    EXPECT_FALSE(property.IsPending());

    LoadEncoded(Props({"Ch=$4E6F7420612063686172740A"}), property); // "Not a chart\n"
    EXPECT_THROW(property.RestoreCharts(), EReadError);
}

TEST(ChartProperty, GraphSettingsChooseTheChartModelOfACrossTab) {
    struct Case {
        uint8_t Graph;
        bool View3D, FullBars;
        int Type;
    };
    for (const Case& c : {Case{0, false, false, 20}, Case{0, true, false, 21}, Case{1, false, false, 16},
                          Case{1, true, true, 18}, Case{2, false, false, 1}, Case{2, true, false, 3},
                          Case{2, false, true, 3}, Case{3, false, false, 6}, Case{3, true, false, 8},
                          Case{3, true, true, 4}, Case{4, false, false, 0}}) {
        TGraphProperties settings;
        settings.G = c.Graph;
        settings.V = c.View3D;
        EXPECT_EQ(GraphChartType(settings, c.FullBars), c.Type) << int(c.Graph) << c.View3D << c.FullBars;
    }

    TDynCrossTab crossTab;
    crossTab.SetChartProperty(std::make_unique<TChartProperty>());
    UpdateColorEachPoint(crossTab); // an empty Y axis
    EXPECT_TRUE(dynamic_cast<TChartProperty*>(crossTab.ChartProperty())->TemplateChart->Series[0]->ColorEachPoint);

    TGraphProperties pie;
    pie.G = 0;
    SetCrossTabChartType(pie, crossTab, false);
    EXPECT_EQ(crossTab.ChartProperty(), nullptr);
    auto* model = dynamic_cast<TChartZorvexAncestor*>(crossTab.ChartModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->ClassName(), "TChartZorvexPie");
    EXPECT_EQ(model->GetChartType(), 20);

    TGraphProperties unknown;
    unknown.G = 9;
    SetCrossTabChartType(unknown, crossTab, false);
    EXPECT_EQ(crossTab.ChartModel(), model);
}
