// The desktop chart property of a cross tab: a new one, its save form against bytes written by
// hand, charts kept pending until restored, copies.
#include <gtest/gtest.h>

#include <string>

#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "analysis/CrossTabParts.h"
#include "analysis/DisplayProperties.h"
#include "analysis/DynamicCrossTab.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartProperty.h"
#include "reporting/ChartThemes.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnalysisItems.h"

using namespace oxbrow;
using namespace oxbrow::streambytes;
using oxbrow::crosstabbytes::Props;

namespace {

std::string Hex(std::string_view text) {
    return BytesToHex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Palette 20 holds the single colour DB001B, which is what the restored series is expected to
// have.
const std::string MainText = "Chart\nColorPaletteIndex=20\nView3D=0\nSeries=TBarSeries\nPoint=0 4 0 -1 0 \"Yes\"\n";
const std::string TemplateText = "Chart\nSeries=TPieSeries\nIdentifier=\"Global_All_007\"\n";

// The entries stand in name order, not in the order SaveToWriter sets them, and the byte
// comparisons below depend on it. Texts carry a leading $, numbers do not, and an empty title has
// no $ at all. Booleans are 0 for false and -1 for true.
TBytes Stored(const std::string& title) {
    return Props({"Ch=$" + Hex(MainText), "G=16", "GCh=$" + Hex(TemplateText), "Gm=0", "Gs=-1", "H=300",
                  "Nt=" + (title.empty() ? "" : "$" + title), "P=20", "Pc=2", "Pi0=255", "Pi1=65280", "Pt=-1",
                  "T=9", "W=-5"});
}

} // namespace

// Checks the values that NewMainChart and NewTemplateChart leave behind, on an object reached
// through the class-name factory.
TEST(ChartProperty, ANewPropertyHasItsChartsAndIsMadeByClassName) {
    const auto made = MakeChartProperty();
    auto* property = dynamic_cast<TChartProperty*>(made.get());
    ASSERT_NE(property, nullptr);
    EXPECT_FALSE(property->IsPending());
    // SetTitle changes the chart in place, so this reference still shows the new title at the end
    // of the test.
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

// A long title is cut into lines of at most 70 characters, each line a stored text of its own that
// reads as written: a code-page, a marked and an ASCII title cut alike, and a Japanese title
// without blanks cut between characters.
TEST(ChartProperty, ALongTitleIsCutIntoLinesOfCharacters) {
    struct TCase {
        std::string Stored;
        std::vector<std::string> Shown; // in UTF-8
    };
    // Each of these characters takes three bytes in UTF-8, so byte and character counts differ: 30
    // bytes for ten characters.
    const std::string japanese =
        "\xE9\xA1\xA7\xE5\xAE\xA2\xE6\xBA\x80\xE8\xB6\xB3\xE5\xBA\xA6"
        "\xE8\xAA\xBF\xE6\x9F\xBB\xE3\x81\xAE\xE7\xB5\x90\xE6\x9E\x9C"; // ten characters
    std::string japaneseTitle, japaneseHead;
    // Eight repeats make 80 characters, and seven make the 70 of the first line. A cut at 70 bytes
    // would fall inside the 24th character, so this case shows that characters are counted.
    for (int i = 0; i < 8; ++i) {
        japaneseTitle += japanese;
        japaneseHead += i < 7 ? japanese : "";
    }
    // The first French line has 68 characters; with the next word, " de", it would have 71. So the
    // cut falls at the blank before it, and that blank is in neither line. The title is given in
    // the code page, as UTF-8 behind a \x07 mark, and without accents.
    const TCase cases[] = {
        {"Satisfaction globale des clients \xE0 l'\xE9gard du service apr\xE8s-vente et de la qualit\xE9 "
         "per\xE7ue des produits livr\xE9s",
         {"Satisfaction globale des clients \xC3\xA0 l'\xC3\xA9gard du service apr\xC3\xA8s-vente et",
          "de la qualit\xC3\xA9 per\xC3\xA7ue des produits livr\xC3\xA9s"}},
        {"\x07Satisfaction globale des clients \xC3\xA0 l'\xC3\xA9gard du service apr\xC3\xA8s-vente et de "
         "la qualit\xC3\xA9 per\xC3\xA7ue des produits livr\xC3\xA9s",
         {"Satisfaction globale des clients \xC3\xA0 l'\xC3\xA9gard du service apr\xC3\xA8s-vente et",
          "de la qualit\xC3\xA9 per\xC3\xA7ue des produits livr\xC3\xA9s"}},
        {"Satisfaction globale des clients a l'egard du service apres-vente et de la qualite percue des "
         "produits livres",
         {"Satisfaction globale des clients a l'egard du service apres-vente et",
          "de la qualite percue des produits livres"}},
        {"\x07" + japaneseTitle, {japaneseHead, japanese}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown.front());
        TChartProperty property;
        property.SetTitle(c.Stored);
        std::vector<std::string> shown;
        for (const std::string& line : property.MainChart->Title.Lines) {
            // Each line is converted on its own, so a line cut from a marked title must carry the
            // mark itself, or its accents would come out wrong.
            shown.push_back(MarkedToUTF8(line));
        }
        EXPECT_EQ(shown, c.Shown);
    }
}

// Follows one stored property through its whole life: read, written back, copied, given a title,
// restored, then saved and read again.
TEST(ChartProperty, APropertyReadButNotRestoredIsWrittenBackUnchanged) {
    const TBytes stored = Stored("Turnover");
    TChartProperty property;
    EXPECT_EQ(LoadEncoded(stored, property), 0);
    EXPECT_TRUE(property.IsPending());
    EXPECT_EQ(property.ChartType, 16);
    EXPECT_FALSE(property.ApplyMarks);
    EXPECT_TRUE(property.TitleFixed);
    // Equal bytes also show that W is still -5: the size is repaired only when ApplySize runs
    // during the restore.
    EXPECT_EQ(WrittenEncoded(property), stored);
    // The clone of a pending property must carry the pending texts and the stored colours, or its
    // bytes would differ.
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
    // The stored height is not negative, so it is kept while the width is replaced.
    EXPECT_EQ(main.Height, 300);
    EXPECT_EQ(main.ThemeNumber, 9);
    EXPECT_FALSE(main.View3D);
    ASSERT_EQ(main.Series.size(), 1u);
    EXPECT_EQ(main.Series[0]->Color, RgbHexToColor("DB001B")); // palette 20 applied on reading
    EXPECT_EQ(property.TemplateChart->Series[0]->Class, TSeriesClass::Pie);
    // The list comes from Pi0 and Pi1; without stored colours the global list would be here.
    EXPECT_EQ(property.Colors, (TColorArray{255, 65280}));

    // Written again: the charts in text form.
    TChartProperty again;
    // The property is no longer pending, so this save writes the live charts instead of the texts
    // it was read from. The title is now part of the main chart's text.
    LoadEncoded(WrittenEncoded(property), again);
    again.RestoreCharts();
    EXPECT_EQ(SaveChartText(*again.MainChart), SaveChartText(main));
    // The restore had already put 600 in place of -5, so 600 is what the second save holds.
    EXPECT_EQ(again.Width, 600);
}

TEST(ChartProperty, BadSavesAreRefused) {
    TChartProperty property;
    // Nine colours are announced in a list with a single entry.
    TBytes bytes = Props({"Pc=9"});
    EXPECT_THROW(LoadEncoded(bytes, property), EReadError);
    // The count is checked before any member is assigned, so the refused load has not made the
    // property pending.
    EXPECT_FALSE(property.IsPending());

    // Loading does not look inside the hexadecimal text, so this succeeds and the error comes only
    // from RestoreCharts.
    LoadEncoded(Props({"Ch=$4E6F7420612063686172740A"}), property); // "Not a chart\n"
    EXPECT_THROW(property.RestoreCharts(), EReadError);
}

TEST(ChartProperty, GraphSettingsChooseTheChartModelOfACrossTab) {
    struct Case {
        uint8_t Graph;
        bool View3D, FullBars;
        int Type;
    };
    // The cases with FullBars set show that it leaves a line's type alone (18) and wins over the
    // 3D flag for horizontal bars (4 instead of 8). Graph type 4 has no chart type.
    for (const Case& c : {Case{0, false, false, 20}, Case{0, true, false, 21}, Case{1, false, false, 16},
                          Case{1, true, true, 18}, Case{2, false, false, 1}, Case{2, true, false, 3},
                          Case{2, false, true, 3}, Case{3, false, false, 6}, Case{3, true, false, 8},
                          Case{3, true, true, 4}, Case{4, false, false, 0}}) {
        TGraphProperties settings;
        settings.G = c.Graph;
        settings.V = c.View3D;
        // The graph type is a uint8_t and would print as a character without the conversion.
        EXPECT_EQ(GraphChartType(settings, c.FullBars), c.Type) << int(c.Graph) << c.View3D << c.FullBars;
    }

    TDynCrossTab crossTab;
    crossTab.SetChartProperty(std::make_unique<TChartProperty>());
    UpdateColorEachPoint(crossTab); // an empty Y axis
    // The template series starts with false, so true can only come from the call above.
    EXPECT_TRUE(dynamic_cast<TChartProperty*>(crossTab.ChartProperty())->TemplateChart->Series[0]->ColorEachPoint);

    TGraphProperties pie;
    pie.G = 0;
    SetCrossTabChartType(pie, crossTab, false);
    // The chart model has taken the place of the chart property, so a property pointer fetched
    // earlier must not be relied on after this call.
    EXPECT_EQ(crossTab.ChartProperty(), nullptr);
    auto* model = dynamic_cast<TChartZorvexAncestor*>(crossTab.ChartModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->ClassName(), "TChartZorvexPie");
    EXPECT_EQ(model->GetChartType(), 20);

    TGraphProperties unknown;
    unknown.G = 9;
    SetCrossTabChartType(unknown, crossTab, false);
    // Graph type 9 gives chart type 0, and the function returns before it converts anything: the
    // very same model object is still there.
    EXPECT_EQ(crossTab.ChartModel(), model);
}
