// The browser chart model: its save form against fixed bytes, copies between kinds and the
// changes of chart type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "reporting/ChartModel.h"
#include "styling/FormattedText.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/FuzzTargets.h"
#include "tests/support/StreamBytes.h"
#include "analysis/DisplayProperties.h"

using namespace oxbrow;
using namespace oxbrow::streambytes;
using oxbrow::crosstabbytes::Cat;
using oxbrow::crosstabbytes::Props;

namespace {

// The tags are in alphabetical order, and the order counts because the save form is compared byte
// by byte.
const std::vector<std::string> DefaultStyle{"B=0", "FI=0", "I=0", "S=11", "TC=$clBlack", "TS=0", "U=0"};

// A text area is its properties followed by the save form of its formatted text, here empty.
// Booleans are written as -1 for true and 0 for false.
TBytes TextArea(bool visible) {
    TFormattedText empty("fr");
    return Cat({Props({"A=1", "C=", visible ? "V=-1" : "V=0"}), WrittenEncoded(empty)});
}

// The footer flag F goes between CI0 and H to keep the tags sorted, which is why the list is built
// in two steps. In CI0 the "$" of the colour text is written as its character code, &&36;.
std::vector<std::string> BaseEntries(bool withFooterFlag) {
    std::vector<std::string> entries{"BC=$clBlack", "BS=1", "BT=-1", "BV=0", "C=$clBlack", "CH=0", "CI0=&&36;00332211"};
    if (withFooterFlag) {
        entries.emplace_back("F=-1");
    }
    for (const char* entry : {"H=440", "I=-1", "PC=1", "PI=99", "SC=1", "T=7", "TC=0", "UI=20", "W=600"}) {
        entries.emplace_back(entry);
    }
    return entries;
}

// The parts follow each other in the order in which they are written. withFooter controls both the
// F flag and the closing text area, and the two have to agree. The series part starts with its
// class name, and the value 4 that Pie() adds appears nowhere in it.
TBytes PieBytes(bool withFooter) {
    return Cat({Props({"A=10", "B=0", "E=0"}),
                Props({"BC=$clBlack", "BS=0", "CS=0", "HP=1", "L=0", "RP=1", "S=0", "V=-1", "VP=2"}),
                Props(DefaultStyle), Props(BaseEntries(withFooter)), Strs({"$TSeriePie"}),
                Props({"GT=7", "I=$s1", "N=$Yes", "ZI=1"}),
                Props({"C=0", "D=-1", "MT=-1", "P=0", "ST=0", "V=-1"}), Props(DefaultStyle), Strs({"$TLabelsPie"}),
                Props({"C=0", "D=-1", "MT=-1", "P=0", "ST=0", "V=-1"}), Props(DefaultStyle), TextArea(false),
                TextArea(false), withFooter ? TextArea(true) : TBytes{}});
}

// Palette 99 makes the chart use its own colours, so PaletteColors() gives back the single entry
// of OwnColors.
std::unique_ptr<TChartZorvexPie> Pie() {
    auto pie = std::make_unique<TChartZorvexPie>();
    pie->SetChartType(20);
    pie->Palette = 99;
    pie->OwnColors = {0x00332211};
    auto series = std::make_unique<TSeriePie>();
    series->Init("s1", "Yes", 7);
    // Added so that the tests can show that values are not saved.
    series->AddValue("4", "", "Yes");
    pie->AddSeries(std::move(series));
    return pie;
}

} // namespace

// Comparing with fixed bytes catches a change made to writer and reader alike, which a mere round
// trip would let through. Saved charts depend on this form.
TEST(ChartModel, APieWritesItsFixedSaveFormAndReadsItBack) {
    const auto pie = Pie();
    const TBytes expected = PieBytes(true);
    ASSERT_EQ(WrittenEncoded(*pie), expected);

    std::unique_ptr<TModelObject> made = FactoryObjectChart("TChartZorvexPie");
    // made keeps the ownership; read is only a view of the same object as its concrete class.
    auto* read = dynamic_cast<TChartZorvexPie*>(made.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(LoadEncoded(expected, *read), 0);
    EXPECT_EQ(WrittenEncoded(*read), expected);
    ASSERT_EQ(read->Series.size(), 1u);
    EXPECT_EQ(read->Series[0]->ClassName(), "TSeriePie");
    EXPECT_EQ(read->Series[0]->Id, "s1");
    EXPECT_TRUE(read->Series[0]->Values.empty()); // values are rebuilt from the cross tab
    EXPECT_EQ(read->PaletteColors(), TColorArray{0x00332211});
    EXPECT_TRUE(read->Footer->Visible);
}

TEST(ChartModel, OlderAndShorterFormsReadWithTheirDefaults) {
    // Without the footer flag (and no footer part) the footer is kept but hidden.
    TChartZorvexPie noFooter;
    EXPECT_EQ(LoadEncoded(PieBytes(false), noFooter), 0);
    EXPECT_FALSE(noFooter.Footer->Visible);

    // Absent tags give 0, not the construction values; an own colour that is not a colour is black.
    TChartZorvexItems items;
    // W and H are left out, so both sizes are read as 0. SC=0 goes with the lack of a series part,
    // and CI0 holds a text that is no colour, which is read as 0 instead of throwing.
    const TBytes shortForm =
        Cat({Props({"BC=$clBlack", "BS=0", "BT=-1", "BV=0", "CS=0", "HP=1", "L=0", "RP=1", "S=0", "V=-1", "VP=2"}),
             Props(DefaultStyle), Props({"BC=$clWhite", "C=&&36;000000FF", "CI0=$bad", "PC=1", "SC=0"}),
             Strs({"$TLabels"}), Props({}), Props(DefaultStyle), TextArea(true), TextArea(false)});
    EXPECT_EQ(LoadEncoded(shortForm, items), 0);
    EXPECT_EQ(items.Width, 0);
    EXPECT_EQ(items.Height, 0);
    EXPECT_EQ(items.BackgroundColor, 0xFFFFFF);
    EXPECT_EQ(items.BorderColor, 0xFF);
    EXPECT_EQ(items.OwnColors, TColorArray{0});
    EXPECT_TRUE(items.Series.empty());
    EXPECT_EQ(items.ChartLabels->Decimals, 0);
    EXPECT_TRUE(items.Title->Visible);

    // An unknown series class stops the read with the factory's message.
    TBytes unknown = PieBytes(true);
    // The first letter after the "$" is overwritten, which keeps the length of the text, so only
    // the class name is wrong. The factory's message shows the name without its "$".
    const std::string from = "$TSeriePie";
    auto at = std::search(unknown.begin(), unknown.end(), from.begin(), from.end());
    ASSERT_NE(at, unknown.end());
    *(at + 1) = 'X';
    TChartZorvexPie target;
    try {
        LoadEncoded(unknown, target);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid pClassName in ChartStockClasses.FactoryObjectChart : XSeriePie");
    }
}

// Writing the read model again and comparing bytes covers every saved field without a comparison
// operator on the models. The category and the series make sure that the nested parts are not
// empty.
TEST(ChartModel, EveryKindAndAxisRoundTripsThroughItsSaveForm) {
    for (const char* name : {"TChartZorvexCommon", "TChartZorvexPoint", "TChartZorvexFullStack", "TChartZorvexPolar",
                             "TChartZorvexPie", "TChartZorvexItems", "TChartZorvexGauge", "TChartZorvexTreeMap"}) {
        std::unique_ptr<TChartZorvexAncestor> model = FactoryObjectChartOf<TChartZorvexAncestor>(name);
        model->AddCategory("cat", "");
        auto series = std::make_unique<TSerie>();
        series->Init("a", "A", 1);
        model->AddSeries(std::move(series));
        const TBytes written = WrittenEncoded(*model);
        std::unique_ptr<TChartZorvexAncestor> read = FactoryObjectChartOf<TChartZorvexAncestor>(name);
        EXPECT_EQ(LoadEncoded(written, *read), 0) << name;
        EXPECT_EQ(WrittenEncoded(*read), written) << name;
    }
    // A gauge's bands and a value axis's range survive.
    TChartZorvexGauge gauge(39);
    // Built without a chart type, so the range and the four bands checked below have to come from
    // the bytes. The hex text is in red, green, blue order while a TColor has red in its low byte:
    // "66C96B" is 0x6BC966.
    TChartZorvexGauge read;
    LoadEncoded(WrittenEncoded(gauge), read);
    const auto& axis = dynamic_cast<const TAxeGauge&>(*read.GaugeAxis);
    EXPECT_EQ(axis.GaugeMin, 1);
    ASSERT_NE(axis.Bands, nullptr);
    ASSERT_EQ(axis.Bands->size(), 4u);
    EXPECT_EQ((*axis.Bands)[0].Color, RgbHexToColor("66C96B"));
}

// Every cut of each kind's saved form (and of a computed result's) is refused without changing the
// chart read into; these are seeds of the chart forms' fuzz target.
TEST(ChartModel, ARefusedReadLeavesEveryKindAsItWas) {
    const std::vector<std::string>& kinds = fuzz::ChartFormClasses();
    for (size_t kind = 0; kind < kinds.size(); ++kind) {
        TBytes whole;
        // The one form in the list that is not a chart model, so it is built directly and not
        // through the chart factory.
        if (kinds[kind] == "TQuestionComputedResult") {
            TQuestionComputedResult result;
            result.Graph.G = 1;
            whole = WrittenEncoded(result);
        } else {
            std::unique_ptr<TChartZorvexAncestor> model = FactoryObjectChartOf<TChartZorvexAncestor>(kinds[kind]);
            model->AddCategory("cat", "");
            auto series = std::make_unique<TSerie>();
            series->Init("a", "A", 1);
            model->AddSeries(std::move(series));
            model->SetTitle("Title", true);
            whole = WrittenEncoded(*model);
        }
        // Cut 0 leaves the kind byte alone, and the last cut lacks one byte. The whole form is
        // left out because it would be read successfully and not refused.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            // The fuzz target takes the first byte as the index into ChartFormClasses(), so the
            // order of that list is part of the input format. The byte limits the list to 256
            // kinds.
            TBytes input{static_cast<uint8_t>(kind)};
            input.insert(input.end(), whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_TRUE(fuzz::ChartFormsKeepRefusedCharts(input.data(), input.size())) << kinds[kind] << " " << cut;
        }
    }
}

TEST(ChartModel, CopiesBetweenKindsKeepSeriesSettingsNotValues) {
    TChartZorvexCommon columns;
    columns.SetChartType(1);
    columns.CustomTitle = true;
    columns.Id = 77;
    auto series = std::make_unique<TSerie>();
    series->Init("s", "Name", 1);
    series->ZIndex = 5;
    series->AddValue("3", "", "x");
    columns.AddSeries(std::move(series));

    TChartZorvexPie pie;
    // The copy turns each series into the class of the target and keeps its name and z-index.
    // Values are dropped, since they are rebuilt from the cross tab, and the custom title flag is
    // not taken over, while the id is.
    columns.AssignTo(pie);
    ASSERT_EQ(pie.Series.size(), 1u);
    EXPECT_EQ(pie.Series[0]->ClassName(), "TSeriePie");
    EXPECT_EQ(pie.Series[0]->Name, "Name");
    EXPECT_EQ(pie.Series[0]->ZIndex, 5);
    EXPECT_TRUE(pie.Series[0]->Values.empty());
    EXPECT_FALSE(pie.HasCustomTitle());
    EXPECT_EQ(pie.Id, 77);
    EXPECT_EQ(columns.Clone()->Id, 77);

    TChartZorvexTreeMap map(40);
    columns.AssignTo(map);
    // The target's chart type has a say in the copied labels: in a type 40 tree map they get
    // content style 1.
    EXPECT_EQ(map.Series[0]->Labels->ContentStyle, 1);
}

TEST(ChartModel, ChartTypesSetKindAxesAndLegend) {
    TChartZorvexCommon common;
    EXPECT_EQ(common.XAxis(), common.CategoryAxis.get());
    // Type 6 swaps the axes, so XAxis() now returns the value axis. Code that needs the categories
    // should use CategoryAxis and not rely on XAxis().
    common.SetChartType(6);
    EXPECT_EQ(common.XAxis(), common.ValueAxis.get());
    common.SetChartType(17);
    EXPECT_EQ(common.SeriesKind, 4);
    EXPECT_EQ(common.Legend->VerticalPosition, 1);
    EXPECT_EQ(common.Legend->HorizontalPosition, 2);
    EXPECT_EQ(common.Legend->Layout, 1);
    // Set to a value other than 0 so that the reset by the next call can be seen. SeriesKind stays
    // at 4, left over from type 17.
    common.Options3D.Alpha = 5;
    common.SetChartType(11); // not a kind of this class: only the type and the angles change
    EXPECT_EQ(common.ChartType, 11);
    EXPECT_EQ(common.SeriesKind, 4);
    EXPECT_EQ(common.Options3D.Alpha, 0);

    // Unlike type 17 above, a point chart type leaves the legend position and the stacking flag as
    // they were set.
    TChartZorvexPoint point;
    point.Stacking = true;
    point.Legend->HorizontalPosition = 0;
    point.SetChartType(29);
    EXPECT_EQ(point.SeriesKind, 6);
    EXPECT_TRUE(point.Stacking);
    EXPECT_EQ(point.Legend->HorizontalPosition, 0);

    TChartZorvexGauge gauge;
    auto series = std::make_unique<TSerieGauge>();
    series->Labels->TextStyle.Size = 12;
    // The series is added before the type is set, because SetChartType also changes the labels of
    // series already present: 12 becomes 40 for type 38.
    gauge.AddSeries(std::move(series));
    gauge.SetChartType(38);
    EXPECT_EQ(gauge.Series[0]->Labels->TextStyle.Size, 40);
    EXPECT_EQ(dynamic_cast<TAxeGauge&>(*gauge.GaugeAxis).GaugeMax, 10);

    // Axes of the wrong class are ignored.
    common.SetChartType(1);
    TAxe* before = common.YAxis();
    // The model refuses the polar axis and keeps its own. The caller has given the new axis away
    // all the same, so it cannot be used afterwards.
    common.SetYAxis(std::make_unique<TAxePolar>());
    EXPECT_EQ(common.YAxis(), before);
    // -1 is stored as it is and not raised to 0.
    common.SetDecimals(-1);
    EXPECT_EQ(common.ChartLabels->Decimals, -1);
    common.SetDecimals(2);
    EXPECT_EQ(common.ChartLabels->Decimals, 2);

    // An axis class has a valid name, but this factory does not make it and throws instead of
    // returning null.
    EXPECT_THROW(FactoryObjectChart("TAxe"), Exception);
}

TEST(ChartColours, StoredColourTextsAndPalettes) {
    EXPECT_EQ(ColorToString(0), "clBlack");
    // A colour without a name is written as "$" and eight hex digits, with blue before green
    // before red. The web form reverses the order, so 0xBB0000 becomes "#0000BB".
    EXPECT_EQ(ColorToString(0xCECECE), "$00CECECE");
    EXPECT_EQ(StringToColor("clWhite"), 0xFFFFFF);
    EXPECT_EQ(StringToColor("$00BB0000"), 0xBB0000);
    // A direct conversion throws on a bad text, whereas reading a chart turns a bad own colour
    // into black.
    EXPECT_THROW(StringToColor("blue-ish"), EConvertError);
    EXPECT_EQ(ColorToHex(0xBB0000), "#0000BB");
    // System colours are named as the class library names them and written as the colour they stand for.
    const struct {
        TColor color;
        const char* name;
        const char* hex;
    } systemColours[] = {{static_cast<TColor>(0xFF000008), "clWindowText", "#000000"},
                         {static_cast<TColor>(0xFF00000F), "clBtnFace", "#F0F0F0"},
                         {static_cast<TColor>(0xFF000005), "clWindow", "#FFFFFF"},
                         {static_cast<TColor>(0xFF00000D), "clHighlight", "#3399FF"}};
    for (const auto& c : systemColours) {
        EXPECT_EQ(ColorToHex(c.color), c.hex) << c.name;
        EXPECT_EQ(ColorToString(c.color), c.name);
        EXPECT_EQ(StringToColor(c.name), c.color) << c.name;
        // Names are found whatever their case, though they are written back in mixed case.
        EXPECT_EQ(StringToColor(LowerCase(c.name)), c.color) << c.name;
    }
    // The high byte alone does not make a system colour: a value without a known name falls back
    // to hex digits and keeps its FF.
    EXPECT_EQ(ColorToString(static_cast<TColor>(0xFF0000FF)), "$FF0000FF");

    ASSERT_EQ(PaletteNames().size(), 38u);
    // \xE9 is the single-byte form of the accented e, not UTF-8. The escape ends properly here
    // because neither "g" nor a space is a hex digit.
    EXPECT_EQ(PaletteNames()[12], "D\xE9grad\xE9 Bleu");
    EXPECT_EQ(PaletteNames()[37], "RainbowSweet");
    EXPECT_EQ(GetPaletteColors(0).front(), 0x00FF0000); // 0000FF is blue
    EXPECT_EQ(GetPaletteColors(0).size(), 8u);
    EXPECT_EQ(GetPaletteColors(13).size(), 13u);
    EXPECT_EQ(GetPaletteColors(20), TColorArray{RgbHexToColor("DB001B")});
    // Index 36 has a name but no colours, so callers must cope with an empty palette even for a
    // valid index.
    EXPECT_TRUE(GetPaletteColors(36).empty());
    // An index outside the list gives an empty palette and no exception, while 99 has ten colours
    // although no palette name has that index.
    EXPECT_TRUE(ChartPaletteColors(-5).empty());
    EXPECT_EQ(ChartPaletteColors(99).size(), 10u);
}
