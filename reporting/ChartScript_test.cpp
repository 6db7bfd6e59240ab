// Options text of the browser chart models: fixed texts, and every kind accepted by a real
// script engine with hostile labels kept inside their strings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "reporting/ChartModel.h"
#include "styling/WebFonts.h"
#include "tests/support/RunProgram.h"

using namespace oxbrow;

namespace {

// Taken from the font list when the program starts, so the expected texts follow whatever family
// index 0 holds. Namespace-scope constants of one source file are initialised in the order they
// are written: Style reads this one and Legend reads Style, so moving Family below either would
// build them from a string not yet constructed.
const std::string Family = GetWebFonts().GetFamily(0);
// The complete text style of a chart text at 11px without a width. Two places differ and therefore
// spell the style out themselves: the line family's legend, which adds "width: 110" before the
// outline, and the gauge axis, which uses 17px.
const std::string Style = "{color :\"#000000\",\r\nfontWeight :\"normal\",\r\nfontStyle :\"normal\",\r\n"
                          "textDecoration : \"none\",\r\nfontFamily :\"" +
                          Family + "\",\r\nfontSize :\"11px\",\r\ntextOutline:\"0px\"}";
const std::string Dot = "\"<span style=\\\"color:\"+this.color+\"\\\">\\u25CF</span>\"";

// A column chart with two categories and one series of two values, palette 20, no footer.
std::unique_ptr<TChartZorvexCommon> ColumnChart() {
    // Building order here is type first, series last. LineFamilyCase and CommonKindCase build
    // nearly the same chart but set the type after the series, so between them the tests cover
    // both orders.
    auto chart = std::make_unique<TChartZorvexCommon>();
    chart->SetChartType(1);
    // Fixed palette 20 holds one colour, which keeps the expected "colors" member down to a single
    // entry.
    chart->Palette = 20;
    chart->Footer->Visible = false;
    chart->AddCategory("A", "");
    chart->AddCategory("B", "");
    auto series = std::make_unique<TSerie>();
    series->Init("1", "Yes", 1);
    // The arguments are value, image and label, in that order. The value is given as text and
    // reaches the script as "y:3"; the label is the category name and does not appear in the point
    // itself.
    series->AddValue("3", "", "A");
    // A zero on purpose: its point gains "dataLabels:{enabled:false}", so the expected text covers
    // a point with a label and one without.
    series->AddValue("0", "", "B");
    chart->AddSeries(std::move(series));
    return chart;
}

// Returns the stretch from the first occurrence of one marker through the end of the next
// occurrence of the other, both markers included. For "xaby" with "a" and "b", start is 1 and end
// is 2, so 2 + 1 - 1 = 2 characters, "ab", come back. A missing first marker gives an empty
// string, a missing second one gives the rest of the text.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos) {
        return {};
    }
    // The search starts behind the first marker, so a closing marker that also occurs inside the
    // opening one is not taken by mistake.
    const size_t end = text.find(to, start + from.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end + to.size() - start);
}

} // namespace

TEST(JsQuote, EscapesWhatCouldLeaveTheStringAndKeepsEverythingElse) {
    struct TCase {
        std::string In, Out;
    };
    // The single quotes of the img case stay as they are, because the literal is delimited by
    // double quotes. The U+2028 input is split into two literals since a hexadecimal escape takes
    // as many digits as follow: "\xA8b" would be read as one escape and swallow the letter b.
    const std::vector<TCase> cases{
        {"plain text", "\"plain text\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"one\r\ntwo\nthree", "\"one\\r\\ntwo\\nthree\""},
        {"</script><b>x</b>", "\"<\\/script><b>x<\\/b>\""},
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\\u2028b\\u2029\""},
        {"<img src='x'>", "\"<img src='x'>\""},
    };
    // The input is added to the message because the loop reports the same source position for each
    // row of the table.
    for (const TCase& c : cases) {
        EXPECT_EQ(JsQuote(c.In, false), c.Out) << c.In;
    }
    // With the second argument true the stored byte E9 becomes the two bytes C3 A9 before quoting.
    // The table above passes false, so its bytes, the UTF-8 separators included, are taken as they
    // stand.
    EXPECT_EQ(JsQuote("caf\xE9", true), "\"caf\xC3\xA9\""); // code page to UTF-8
}

// The table fixes both notations: 100000 stays plain while 1e15 becomes "1E15" and 0.00001 becomes
// "1E-5", with a capital E and no plus sign. It does not fix the magnitude at which the notation
// changes. The long rows need 16 or 17 digits because a shorter text would read back as a
// neighbouring double.
TEST(ChartScript, NumbersAreWrittenAsTheShortestTextOfTheirValue) {
    struct TCase {
        double Value;
        std::string Text;
    };
    const std::vector<TCase> cases{
        {0, "0"},
        {30, "30"},
        {-100, "-100"},
        {0.5, "0.5"},
        {100000, "100000"},
        {1e15, "1E15"},
        {0.00001, "1E-5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {100.0 / 3, "33.333333333333336"},
        {-1.0 / 3, "-0.3333333333333333"},
        {123456789012345678.0, "1.2345678901234568E17"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ScriptFloat(c.Value), c.Text) << c.Text;
        // Exact comparison of doubles is intended. 0.1 + 0.2 written as "0.3" would look tidier
        // but would read back as a different value, and this line would fail.
        EXPECT_EQ(std::stod(ScriptFloat(c.Value)), c.Value) << c.Text; // the script reads back the same value
    }
    // The same number is sent through an axis to show that range limits use the same shortest
    // form. AutoMax has to be off, since a limit is written when it is set by hand. The comma at
    // the end of the searched text makes sure that no further digits follow.
    TAxeCommon axis;
    axis.AutoMax = false;
    axis.Maximum = 0.1 + 0.2;
    EXPECT_NE(axis.ObjectText(TChartScriptSettings{}, 1).find("max:0.30000000000000004,"), std::string::npos);
}

TEST(ChartScript, AColumnChartWritesItsFixedOptions) {
    const auto chart = ColumnChart();
    // Default settings carry no options object, and the decimals then come out as 1, which is the
    // second argument of numberFormat in the expected texts below.
    const std::vector<std::string> members = chart->BuildOptions(false, TChartScriptSettings{});
    // The function chooses the caption of a point. With both names present, a chart of one series
    // shows the category and a chart of several shows the series name; with one name missing, the
    // other is shown. Here there is one series, so hovering over the first column gives the bullet
    // followed by "A: 3.0".
    const std::string tooltip =
        "function () {if((this.category !=\"\") && (this.series.name !=\"\")){if(this.series.chart.series.length "
        "==1){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}else{if(this.series.name ==\"\"){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}}";
    // The order is part of what is tested: chart, plotOptions, exporting, credits, colors, title,
    // subtitle, legend, the two axes, series. Later tests address members by these positions, 7
    // for the legend and 10 for the series. Adjacent literals without a comma between them merge
    // into one member, so a comma forgotten here shows up as a wrong count.
    const std::vector<std::string> expected{
        "chart:{type:\"column\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0,options3d:{enabled: false}}",
        "plotOptions:{series: {turboThreshold: 0},column:{}}",
        "exporting:{allowHTML:true}",
        "credits:{enabled:false,\r\nhref: \"\",\r\nposition: { align:\"center\"},\r\ntext:\"\",\r\n"
        "style: { cursor: \"default\", fontSize: \"11px\" }}",
        "colors:[ \"#DB001B\"]",
        "title:{align: \"center\",\r\nuseHTML:true,\r\ntext:\"\"}",
        "subtitle:{align: \"center\",\r\nuseHTML:true,\r\ntext:\"\"}",
        "legend:{align:\"center\",\r\nborderColor:\"#000000\",\r\nborderWidth: 0,\r\nenabled:true,\r\n"
        "floating:false,\r\nlayout:\"horizontal\",\r\nshadow:false,\r\nverticalAlign:\"bottom\",\r\nitemStyle:" +
            Style + "}",
        "\"xAxis\":{gridLineWidth:0,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " + Style +
            "},\r\nlineWidth:1,\r\ntitle:{text:\"\"},\r\ntickLength: 10,\r\ncategories:[\"A\",\r\n\"B\"]}",
        "\"yAxis\":{gridLineWidth:1,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " + Style +
            "},\r\nlineWidth:0,\r\ntitle:{text:\"\"}}",
        "series: [{index :0,\r\ncolorByPoint: true,\r\nname:\"Yes\",\r\ntype:\"column\",\r\n"
        "data:[{y:3, zorvexImage:\"\"},\r\n{y:0, zorvexImage:\"\", dataLabels:{enabled:false}}],\r\n"
        "dataLabels:{enabled : true,\r\ninside : false,\r\nallowOverlap: true,\r\nstyle: " +
            Style +
            ",\r\nformatter : function(){return Highcharts.numberFormat(this.y,1)+\"\";}},\r\nzIndex:1,\r\n"
            "tooltip:{pointFormat :\"\",\r\nheaderFormat:\"\",\r\npointFormatter:" +
            tooltip + "}}]",
    };
    // An ASSERT rather than an EXPECT, because the loop below indexes both lists by the expected
    // size and would read past the end of a shorter result.
    ASSERT_EQ(members.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(members[i], expected[i]) << "member " << i;
    }
}

// Members shared by the kinds below: no border, transparent, hidden footer and empty titles.
const std::string Credits = "credits:{enabled:false,\r\nhref: \"\",\r\nposition: { align:\"center\"},\r\ntext:\"\",\r\n"
                            "style: { cursor: \"default\", fontSize: \"11px\" }}";
// The title member is written even when there is no title text, so kinds without a title still
// expect it with an empty string.
const std::string Title = "title:{align: \"center\",\r\nuseHTML:true,\r\ntext:\"\"}";
const std::string Subtitle = "subtitle:{align: \"center\",\r\nuseHTML:true,\r\ntext:\"\"}";
// Left without its closing brace so that a case can add members before closing it. Most users
// append "}" at once; the item chart first adds useHTML, the symbol sizes and a label formatter,
// and reversed legends are made by cutting off the opening "legend:{" and putting a longer one in
// front.
const std::string Legend = "legend:{align:\"center\",\r\nborderColor:\"#000000\",\r\nborderWidth: 0,\r\nenabled:true,\r\n"
                           "floating:false,\r\nlayout:\"horizontal\",\r\nshadow:false,\r\nverticalAlign:\"bottom\",\r\n"
                           "itemStyle:" +
                           Style;
// Stops right after "pointFormatter:" since the function differs by kind. Whoever uses it must
// append the function and the braces that close the tooltip and the series object.
const std::string Tooltip = "tooltip:{pointFormat :\"\",\r\nheaderFormat:\"\",\r\npointFormatter:";

// One chart with the members it should write. The chart is held by unique_ptr, which makes the
// whole struct movable but not copyable; cases are therefore pushed into the vector as temporaries
// and read back by reference.
struct TKindCase {
    // Used in failure messages, so it is what tells the kinds apart when a shared check fails.
    std::string Name;
    std::unique_ptr<TChartZorvexAncestor> Chart;
    std::vector<std::string> Expected;
};

// Returns void because ASSERT needs that, and a failed ASSERT leaves this helper alone. The loop
// of the calling test goes on, so one kind with a wrong member count does not hide the results of
// the kinds after it.
void ExpectMembers(const TKindCase& c) {
    const std::vector<std::string> members = c.Chart->BuildOptions(false, TChartScriptSettings{});
    ASSERT_EQ(members.size(), c.Expected.size()) << c.Name;
    for (size_t i = 0; i < c.Expected.size(); ++i) {
        EXPECT_EQ(members[i], c.Expected[i]) << c.Name << " member " << i;
    }
}

// An item chart: one series of an image point 2.5 and a zero point, palette 24 (one colour).
TKindCase ItemsCase() {
    auto chart = std::make_unique<TChartZorvexItems>();
    chart->SetChartType(42);
    chart->Palette = 24;
    chart->Footer->Visible = false;
    auto series = std::make_unique<TSerieItems>();
    // The last argument is the series kind, one of the 1 to 13 that SeriesKindName knows; 13 goes
    // with the item charts, whose series is written as type "item".
    series->Init("1", "Yes", 13);
    // The value is a half to show the rounding: 2.5 is written as "y: 2", because halves go to the
    // even neighbour. The image name appears twice in the expected point, as zorvexImage and
    // inside the marker's url().
    series->AddValue("2.5", "a.png", "A");
    series->AddValue("0", "", "B");
    // Ownership moves to the chart here, so the series is filled beforehand; the local pointer is
    // empty afterwards.
    chart->AddSeries(std::move(series));
    // An item chart has no axes, hence nine members. Its labels use a format string where columns
    // use a formatter function, they carry no "inside" setting, and the legend entries are drawn
    // as the item's image followed by its name.
    return {"items",
            std::move(chart),
            {
                "chart:{type:\"item\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0}",
                "plotOptions:{series: {turboThreshold: 0},item:{}}",
                "exporting:{allowHTML:true}",
                Credits,
                "colors:[ \"#4488C9\"]",
                Title,
                Subtitle,
                Legend + ",\r\nuseHTML: true,\r\nsymbolWidth: 1,\r\nsymbolHeight: 1,\r\n"
                         "labelFormatter:function () {return \"<img style=\\\"max-width:14px\\\" src=\\\"\" + "
                         "this.zorvexImage + \"\\\"> \" + this.name}}",
                "series: [{index :0,\r\nname:\"Yes\",\r\ntype:\"item\",\r\n"
                "data: [{name: \"A\",\r\ny: 2,\r\nzorvexImage: \"a.png\",\r\nmarker: {symbol: 'url(a.png)'}\r\n},"
                "{name: \"B\",\r\ny: 0,\r\nzorvexImage: \"\",\r\nmarker: {symbol: 'url()'}\r\n"
                ", dataLabels:{enabled:false}}],\r\n"
                "dataLabels:{enabled : true,\r\nallowOverlap: true,\r\nstyle: " +
                    Style + ",\r\nformat : \"{y:.1f}\"},\r\nzIndex:1,\r\n" + Tooltip +
                    "function () {return \"<span style=\\\"color:\" + this.color + \"\\\">\\u25CF</span>\" +"
                    "this.series.name + \": \" + Highcharts.numberFormat(this.y,  1 ) + \"\";}}}]",
            }};
}

// A tree map of one series with two root nodes and a one-colour palette (24): both take that colour.
TKindCase TreeMapCase() {
    // The model class is shared with the sunburst, so the constructor takes the chart type as
    // well. SunburstCase below differs in that number, in the series kind and in the closing
    // members of the series.
    auto chart = std::make_unique<TChartZorvexTreeMap>(40);
    chart->SetChartType(40);
    chart->Palette = 24;
    chart->Footer->Visible = false;
    auto series = std::make_unique<TSerieTreeMap>();
    // Unlike the other series, this one is also given the chart's labels when it is initialised.
    series->Init("1", "Yes", *chart->ChartLabels, 11);
    // The nodes arrive as finished script text in which #COLOR# marks the place of a colour. The
    // chart replaces the marks while writing, and with one colour in the palette both nodes get
    // 4488C9.
    series->AddTreeData("{id:'a',color:'#COLOR#'},\r\n{id:'b',color:'#COLOR#'}", "", "");
    chart->AddSeries(std::move(series));
    // There is no "colors" member, because the colours go straight into the nodes, and no legend
    // or axes either. The series index is 1 here, not 0. The label formatter skips the node '*_*'
    // and, in a tree map, any box that is not wider than 50 and higher than 20: a box of 60 by 15
    // stays without a label.
    return {"tree map",
            std::move(chart),
            {
                "chart:{type:\"treemap\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0}",
                "plotOptions:{series: {turboThreshold: 0},treemap:{}}",
                "exporting:{allowHTML:true}",
                Credits,
                Title,
                Subtitle,
                "series: [{index :1,\r\nname:\"Yes\",\r\ntype:\"treemap\",\r\n"
                "data:[{id:'a',color:'#4488C9'},\r\n{id:'b',color:'#4488C9'}],\r\n"
                "dataLabels:{enabled : true,\r\nallowOverlap: true,\r\nstyle: " +
                    Style +
                    ",\r\nformatter : function(){if(this.point.id != '*_*' && ((this.point.series.type === "
                    "\"sunburst\" && this.point.innerArcLength > 10) || (this.point.series.type === \"treemap\"  && "
                    "this.point.value > 0 && this.point.shapeArgs.width > 50 && this.point.shapeArgs.height > 20)))"
                    "{return this.point.name}}},\r\nzIndex:1,\r\n" +
                    Tooltip +
                    "function () {if(this.id != '*_*' ){return \"<span style=\\\"color:\"+this.color+\"\\\">"
                    "\\u25CF</span>\"+this.name+\": \"+Highcharts.numberFormat(this.value,1)+\"\";}else{return "
                    "this.name}}},\r\nallowDrillToNode: true,\r\ncursor: 'pointer',\r\n"
                    "layoutAlgorithm: 'squarified',\r\nalternateStartingDirection: true,\r\n"
                    "levels: [{level: 1,dataLabels: {enabled: true,verticalAlign: \"top\",align:\"left\", "
                    "style:{fontSize:'15px'} }}]}]",
            }};
}

// The line family (chart types 16 to 19): the column chart's categories and series, no colour by
// point, the legend on the right in the middle, laid out vertically. Only lines without markers
// (16) switch markers off, in the plot options and in the series.
struct TLineKind {
    int ChartType;
    std::string Name;
    // The library's type name; expected both in the chart member and in the series.
    std::string TypeName;
    // The whole entry for the type inside plotOptions, key and braces included, such as "area:{}".
    std::string PlotOptions;
    // Placed directly before zIndex, so a text that is not empty has to bring its own comma and
    // line break.
    std::string SeriesMarker;
};

TKindCase LineFamilyCase(const TLineKind& kind) {
    auto chart = std::make_unique<TChartZorvexCommon>();
    chart->Palette = 20;
    chart->Footer->Visible = false;
    chart->AddCategory("A", "");
    chart->AddCategory("B", "");
    auto series = std::make_unique<TSerie>();
    // Kind 1 is the one the column chart uses as well. The expected text nevertheless names the
    // type of the line family, so what is written follows the chart type set below and not this
    // number.
    series->Init("1", "Yes", 1);
    series->AddValue("3", "", "A");
    series->AddValue("0", "", "B");
    chart->AddSeries(std::move(series));
    // Set after the series has been added, which checks that a type chosen late still reaches a
    // series already in the chart. The visible effects are the new type name, the missing
    // colorByPoint and the legend moved to the right.
    chart->SetChartType(kind.ChartType);
    const std::string tooltip =
        "function () {if((this.category !=\"\") && (this.series.name !=\"\")){if(this.series.chart.series.length "
        "==1){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}else{if(this.series.name ==\"\"){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}}";
    // The legend is spelled out instead of reusing Legend: alignment, layout and vertical position
    // differ, and its item style has "width: 110" between the font size and the outline, a place
    // that cannot be reached by appending to Style.
    return {kind.Name,
            std::move(chart),
            {
                "chart:{type:\"" + kind.TypeName +
                    "\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0,options3d:{enabled: false}}",
                "plotOptions:{series: {turboThreshold: 0}," + kind.PlotOptions + "}",
                "exporting:{allowHTML:true}",
                Credits,
                "colors:[ \"#DB001B\"]",
                Title,
                Subtitle,
                "legend:{align:\"right\",\r\nborderColor:\"#000000\",\r\nborderWidth: 0,\r\nenabled:true,\r\n"
                "floating:false,\r\nlayout:\"vertical\",\r\nshadow:false,\r\nverticalAlign:\"middle\",\r\n"
                "itemStyle:{color :\"#000000\",\r\nfontWeight :\"normal\",\r\nfontStyle :\"normal\",\r\n"
                "textDecoration : \"none\",\r\nfontFamily :\"" +
                    Family + "\",\r\nfontSize :\"11px\",\r\nwidth: 110,\r\ntextOutline:\"0px\"}}",
                "\"xAxis\":{gridLineWidth:0,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " +
                    Style + "},\r\nlineWidth:1,\r\ntitle:{text:\"\"},\r\ntickLength: 10,\r\ncategories:[\"A\",\r\n\"B\"]}",
                "\"yAxis\":{gridLineWidth:1,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " +
                    Style + "},\r\nlineWidth:0,\r\ntitle:{text:\"\"}}",
                "series: [{index :0,\r\nname:\"Yes\",\r\ntype:\"" + kind.TypeName +
                    "\",\r\ndata:[{y:3, zorvexImage:\"\"},\r\n{y:0, zorvexImage:\"\", dataLabels:{enabled:false}}],\r\n"
                    "dataLabels:{enabled : true,\r\ninside : false,\r\nallowOverlap: true,\r\nstyle: " +
                    Style +
                    ",\r\nformatter : function(){return Highcharts.numberFormat(this.y,1)+\"\";}},\r\n" +
                    kind.SeriesMarker + "zIndex:1,\r\n" +
                    Tooltip + tooltip + "}}]",
            }};
}

// Columns and bars (chart types 2-4, 6, 8, 9 and 31): the column chart's categories and series,
// 3D and stacking by the kind. Horizontal bars write the value axis first and the category axis
// second with a tick at every whole number; stacked horizontal bars reverse the legend and number
// their series from the count down.
struct TCommonKind {
    int ChartType;
    std::string Name;
    // Horizontal bars. Besides the type name this swaps the order of the two axes and adds the
    // tick function to the category axis.
    bool Bars;
    bool ThreeD;
    // Adds normal stacking to the plot options. Together with Bars it also reverses the legend and
    // changes the series index.
    bool Stacked;
};

TKindCase CommonKindCase(const TCommonKind& kind) {
    auto chart = std::make_unique<TChartZorvexCommon>();
    chart->Palette = 20;
    chart->Footer->Visible = false;
    chart->AddCategory("A", "");
    chart->AddCategory("B", "");
    auto series = std::make_unique<TSerie>();
    series->Init("1", "Yes", 1);
    series->AddValue("3", "", "A");
    series->AddValue("0", "", "B");
    chart->AddSeries(std::move(series));
    // As in the line family, the type comes last and must take effect on the series that is
    // already there.
    chart->SetChartType(kind.ChartType);
    const std::string type = kind.Bars ? "bar" : "column";
    const std::string tooltip =
        "function () {if((this.category !=\"\") && (this.series.name !=\"\")){if(this.series.chart.series.length "
        "==1){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}else{if(this.series.name ==\"\"){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}}";
    // The tick function walks from the smallest to the largest position and returns each whole
    // step; the two categories sit at 0 and 1, so it returns [0, 1]. The conditional needs its
    // parentheses, because + binds tighter than ?: and the choice would otherwise apply to the
    // whole text before it.
    const std::string categoryAxis =
        "\"xAxis\":{gridLineWidth:0,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " + Style +
        "},\r\nlineWidth:1,\r\ntitle:{text:\"\"},\r\ntickLength: 10,\r\ncategories:[\"A\",\r\n\"B\"]" +
        (kind.Bars ? ",\r\ntickPositioner: function () {var positions = [],first = this.dataMin,last = this.dataMax;"
                     "for (first; first <= last; first++) {positions.push(first);}return positions;}"
                   : "") +
        "}";
    const std::string valueAxis = "\"yAxis\":{gridLineWidth:1,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,"
                                  "\r\nstyle : " +
                                  Style + "},\r\nlineWidth:0,\r\ntitle:{text:\"\"}}";
    // Both conditions are needed: plain horizontal bars keep the legend order and index 0. With
    // one series the count-down numbering starts and ends at 1, so the index is 1 here; the test
    // with three series below shows 3, 2, 1.
    const bool reversed = kind.Bars && kind.Stacked;
    // For the reversed legend the eight characters "legend:{" are cut from the shared text and
    // replaced by an opening that carries reversed:true, which therefore has to be the first entry
    // of the member.
    return {kind.Name,
            std::move(chart),
            {
                "chart:{type:\"" + type + "\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0,options3d:" +
                    (kind.ThreeD ? "{enabled: true, alpha: 0, beta: 0, depth: 50}" : "{enabled: false}") + "}",
                "plotOptions:{series: {turboThreshold: 0}," + type + ":{" +
                    (kind.Stacked ? "stacking : \"normal\"" : "") + "}}",
                "exporting:{allowHTML:true}",
                Credits,
                "colors:[ \"#DB001B\"]",
                Title,
                Subtitle,
                (reversed ? "legend:{reversed:true," + Legend.substr(std::string("legend:{").size()) : Legend) + "}",
                kind.Bars ? valueAxis : categoryAxis,
                kind.Bars ? categoryAxis : valueAxis,
                "series: [{index :" + std::string(reversed ? "1" : "0") +
                    ",\r\ncolorByPoint: true,\r\nname:\"Yes\",\r\ntype:\"" + type +
                    "\",\r\ndata:[{y:3, zorvexImage:\"\"},\r\n{y:0, zorvexImage:\"\", dataLabels:{enabled:false}}],\r\n"
                    "dataLabels:{enabled : true,\r\ninside : false,\r\nallowOverlap: true,\r\nstyle: " +
                    Style +
                    ",\r\nformatter : function(){return Highcharts.numberFormat(this.y,1)+\"\";}},\r\nzIndex:1,\r\n" +
                    Tooltip + tooltip + "}}]",
            }};
}

// A sunburst (chart type 41) of one series with two root nodes, palette 24: the sunburst levels
// in place of the tree map's layout.
TKindCase SunburstCase() {
    auto chart = std::make_unique<TChartZorvexTreeMap>(41);
    // The type is given to the constructor and set again here; both numbers have to agree for the
    // case to describe one kind.
    chart->SetChartType(41);
    chart->Palette = 24;
    chart->Footer->Visible = false;
    auto series = std::make_unique<TSerieTreeMap>();
    series->Init("1", "Yes", *chart->ChartLabels, 12);
    series->AddTreeData("{id:'a',color:'#COLOR#'},\r\n{id:'b',color:'#COLOR#'}", "", "");
    chart->AddSeries(std::move(series));
    // The data, labels and tooltip are the same texts as in the tree map, since the formatter
    // tests the series type itself: a sunburst node is labelled when its inner arc is longer than
    // 10. The differences are the type name and the levels, which colour level 2 by point and vary
    // the brightness on levels 3 and 4.
    return {"sunburst",
            std::move(chart),
            {
                "chart:{type:\"sunburst\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0}",
                "plotOptions:{series: {turboThreshold: 0},sunburst:{}}",
                "exporting:{allowHTML:true}",
                Credits,
                Title,
                Subtitle,
                "series: [{index :1,\r\nname:\"Yes\",\r\ntype:\"sunburst\",\r\n"
                "data:[{id:'a',color:'#4488C9'},\r\n{id:'b',color:'#4488C9'}],\r\n"
                "dataLabels:{enabled : true,\r\nallowOverlap: true,\r\nstyle: " +
                    Style +
                    ",\r\nformatter : function(){if(this.point.id != '*_*' && ((this.point.series.type === "
                    "\"sunburst\" && this.point.innerArcLength > 10) || (this.point.series.type === \"treemap\"  && "
                    "this.point.value > 0 && this.point.shapeArgs.width > 50 && this.point.shapeArgs.height > 20)))"
                    "{return this.point.name}}},\r\nzIndex:1,\r\n" +
                    Tooltip +
                    "function () {if(this.id != '*_*' ){return \"<span style=\\\"color:\"+this.color+\"\\\">"
                    "\\u25CF</span>\"+this.name+\": \"+Highcharts.numberFormat(this.value,1)+\"\";}else{return "
                    "this.name}}},\r\nallowDrillToNode: true,\r\ncursor: 'pointer',\r\n"
                    "levels:[{level:2,colorByPoint:true},{level:3,colorVariation:{key:'brightness',to:-0.5}},"
                    "{level:4,colorVariation:{key:'brightness',to:0.5}}]}]",
            }};
}

// 100 % stacked columns and bars (chart types 11 to 14): one series of two values, each value a
// stacked series of its own with its labels inside; the category axis without labels, line or
// ticks. Bars put the value axis first and give the category axis a tick at every whole number,
// and reverse the legend; 3D types switch the 3D options on with both angles 0.
struct TFullStackKind {
    int ChartType;
    std::string Name;
    // Switches the type name, the axis order, the tick function and the reversed legend together;
    // no separate stacking flag is needed, because the four types of this family are all stacked.
    bool Bars;
    bool ThreeD;
};

TKindCase FullStackCase(const TFullStackKind& kind) {
    auto chart = std::make_unique<TChartZorvexFullStack>();
    chart->Palette = 20;
    chart->Footer->Visible = false;
    auto series = std::make_unique<TSerieFullStack>();
    series->Init("1", "Yes", 1);
    series->AddValue("3", "", "A");
    series->AddValue("0", "", "B");
    chart->AddSeries(std::move(series));
    chart->SetChartType(kind.ChartType);
    const std::string type = kind.Bars ? "bar" : "column";
    // Builds the object expected for one value. The value's label becomes the series name, so the
    // name given to Init, "Yes", does not occur in the expected text. The lambda refers to the
    // local type and is used up within this function, before that string is gone.
    const auto value = [&type](const std::string& name, const std::string& point) {
        return "{name:\"" + name + "\",\r\ntype:\"" + type + "\",\r\ndata:[{" + point +
               "}],\r\ndataLabels:{enabled : true,\r\ninside : true,\r\nallowOverlap: true,\r\nstyle: " + Style +
               ",\r\nformatter : function(){return Highcharts.numberFormat(this.y,1)+\"\";}},\r\n"
               "colorByPoint: false,\r\npointWidth: 200,\r\nzIndex:1,\r\n" +
               Tooltip +
               "function () {return \"<span style=\\\"color:\" + this.color + \"\\\">\\u25CF</span>\" +"
               "this.series.name + \": \" + Highcharts.numberFormat(this.y,  1 ) + \"\";}}}";
    };
    // The axis holds no categories, because the labels have become series names, and the remaining
    // marks are turned off by a line width and a tick length of 0. The conditional is wrapped in
    // std::string, since two character pointers cannot be joined with +.
    const std::string categoryAxis =
        "\"xAxis\":{gridLineWidth:0,gridLineColor:\"#CECECE\",\r\nlabels:{enabled:false},\r\nlineWidth:0,\r\n"
        "title:{text:\"\"},\r\ntickLength: 0" +
        std::string(kind.Bars ? ",\r\ntickPositioner: function () {var positions = [],first = this.dataMin,"
                                "last = this.dataMax;for (first; first <= last; first++) {positions.push(first);}"
                                "return positions;}"
                              : "") +
        "}";
    const std::string valueAxis = "\"yAxis\":{gridLineWidth:1,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,"
                                  "\r\nstyle : " +
                                  Style + "},\r\nlineWidth:0,\r\ntitle:{text:\"\"}}";
    // The two objects are joined by a comma and a line break inside one pair of brackets, so one
    // stored series with two values fills the list with two entries. The zero value still gets its
    // own series, with its label switched off in the point.
    return {kind.Name,
            std::move(chart),
            {
                "chart:{type:\"" + type + "\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0,options3d:" +
                    (kind.ThreeD ? "{enabled: true, alpha: 0, beta: 0, depth: 50}" : "{enabled: false}") + "}",
                "plotOptions:{series: {turboThreshold: 0}," + type + ":{stacking : \"normal\"}}",
                "exporting:{allowHTML:true}",
                Credits,
                "colors:[ \"#DB001B\"]",
                Title,
                Subtitle,
                (kind.Bars ? "legend:{reversed:true," + Legend.substr(std::string("legend:{").size()) : Legend) + "}",
                kind.Bars ? valueAxis : categoryAxis,
                kind.Bars ? categoryAxis : valueAxis,
                "series: [" + value("A", "y:3, zorvexImage:\"\"") + ",\r\n" +
                    value("B", "y:0, zorvexImage:\"\", dataLabels:{enabled:false}") + "]",
            }};
}

// Pies and donuts (chart types 20 to 27): one series of two slices, coloured by point, no axes,
// the value written through a format; donuts add the inner size and 3D types the depth, with the
// view turned by 10 degrees.
struct TPieKind {
    int ChartType;
    std::string Name;
    // Adds innerSize to the plot options; nothing else in the expected text depends on it.
    bool Donut;
    // Affects two members: the view in the chart member, with beta 10 and depth 50, and a separate
    // depth of 35 in the plot options.
    bool ThreeD;
};

TKindCase PieCase(const TPieKind& kind) {
    auto chart = std::make_unique<TChartZorvexPie>();
    chart->Palette = 20;
    chart->Footer->Visible = false;
    auto series = std::make_unique<TSeriePie>();
    series->Init("1", "Yes", 7);
    series->AddValue("3", "", "A");
    series->AddValue("0", "", "B");
    chart->AddSeries(std::move(series));
    // The series was initialised with kind 7 and is written as type "pie" for the eight chart
    // types that pass through here.
    chart->SetChartType(kind.ChartType);
    // A slice has no category axis to name it, so each point starts with its label as a name. The
    // legend is the ordinary one at the bottom, and its entries depend on showInLegend in the plot
    // options.
    return {kind.Name,
            std::move(chart),
            {
                "chart:{type:\"pie\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0,options3d:" +
                    std::string(kind.ThreeD ? "{enabled: true, alpha: 0, beta: 10, depth: 50}" : "{enabled: false}") +
                    "}",
                "plotOptions:{series: {turboThreshold: 0},pie:{showInLegend : true,allowPointSelect: true" +
                    std::string(kind.Donut ? ",innerSize: \"50%\"" : "") + (kind.ThreeD ? ",depth : 35" : "") + "}}",
                "exporting:{allowHTML:true}",
                Credits,
                "colors:[ \"#DB001B\"]",
                Title,
                Subtitle,
                Legend + "}",
                "series: [{index :0,\r\ncolorByPoint: true,\r\nname:\"Yes\",\r\ntype:\"pie\",\r\n"
                "data: [{name: \"A\",\r\ny:3, zorvexImage:\"\"},{name: \"B\",\r\ny:0, zorvexImage:\"\", "
                "dataLabels:{enabled:false}}],\r\n"
                "dataLabels:{enabled : true,\r\nallowOverlap: true,\r\nstyle: " +
                    Style + ",\r\nformat : \"{y:.1f}\"},\r\nzIndex:1,\r\n" + Tooltip +
                    "function () {return \"<span style=\\\"color:\" + this.color + \"\\\">\\u25CF</span>\" +"
                    "this.series.name + \": \" + Highcharts.numberFormat(this.y,  1 ) + \"\";}}}]",
            }};
}

// Radar charts (chart types 33 to 35): polar, both axes without a line, the category axis with grid
// lines and ticks on the categories, the value grid drawn as a polygon; no colour by point, and
// only radar lines without markers switch markers off in the series.
struct TRadarKind {
    int ChartType;
    std::string Name;
    // Lines with and without markers share the name "line"; the area type is the one that differs.
    std::string TypeName;
    // Follows the same rule as in the line family: either empty or ending in a comma and a line
    // break. Here the plot options stay empty even when the series switches its markers off.
    std::string SeriesMarker;
};

TKindCase RadarCase(const TRadarKind& kind) {
    auto chart = std::make_unique<TChartZorvexPolar>();
    chart->Palette = 20;
    chart->Footer->Visible = false;
    chart->AddCategory("A", "");
    chart->AddCategory("B", "");
    auto series = std::make_unique<TSeriePolar>();
    series->Init("1", "Yes", 3);
    series->AddValue("3", "", "A");
    series->AddValue("0", "", "B");
    chart->AddSeries(std::move(series));
    // The type is set after categories and series, so the polar settings must hold for content
    // that is already present.
    chart->SetChartType(kind.ChartType);
    const std::string tooltip =
        "function () {if((this.category !=\"\") && (this.series.name !=\"\")){if(this.series.chart.series.length "
        "==1){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}else{if(this.series.name ==\"\"){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}}";
    // Neither axis has a title entry, in contrast to the column chart, where an empty title is
    // written. The pointPlacement entry comes after the closed tooltip and, like tickmarkPlacement
    // on the category axis, puts the points on the spokes instead of between them.
    return {kind.Name,
            std::move(chart),
            {
                "chart:{type:\"" + kind.TypeName +
                    "\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0,polar: true}",
                "plotOptions:{series: {turboThreshold: 0}," + kind.TypeName + ":{}}",
                "exporting:{allowHTML:true}",
                Credits,
                "colors:[ \"#DB001B\"]",
                Title,
                Subtitle,
                Legend + "}",
                "\"xAxis\":{gridLineWidth:1,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " +
                    Style + "},\r\nlineWidth:0,\r\ncategories:[\"A\",\r\n\"B\"],\r\ntickmarkPlacement: \"on\"}",
                "\"yAxis\":{gridLineWidth:1,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " +
                    Style + "},\r\nlineWidth:0,\r\ngridLineInterpolation: \"polygon\"}",
                "series: [{index :0,\r\nname:\"Yes\",\r\ntype:\"" + kind.TypeName +
                    "\",\r\ndata:[{y:3, zorvexImage:\"\"},\r\n{y:0, zorvexImage:\"\", dataLabels:{enabled:false}}],\r\n"
                    "dataLabels:{enabled : true,\r\ninside : false,\r\nallowOverlap: true,\r\nstyle: " +
                    Style +
                    ",\r\nformatter : function(){return Highcharts.numberFormat(this.y,1)+\"\";}},\r\n" +
                    kind.SeriesMarker + "zIndex:1,\r\n" + Tooltip + tooltip + "},\r\npointPlacement: \"on\"}]",
            }};
}

// Gauges (chart types 36 to 39) without series: no colours, subtitle or legend; the gauge axis
// with the type's range and bands; the pane and the tooltip switched off after the series.
struct TGaugeKind {
    int ChartType;
    // Kept as text because it is pasted in twice, as the axis minimum and as the first of the two
    // tick positions; Max is used the same way.
    std::string Min;
    std::string Max;
    // The colour bands without their surrounding brackets. Each band starts where the one before
    // it ends, the first at Min and the last ending at Max.
    std::string Bands;
};

TKindCase GaugeCase(const TGaugeKind& kind) {
    auto chart = std::make_unique<TChartZorvexGauge>(kind.ChartType);
    chart->Footer->Visible = false;
    chart->SetChartType(kind.ChartType);
    // The shared Style cannot be used, because the gauge axis writes its labels at 17px and moves
    // them by y:17. The series list is empty, yet the member is still written, followed by the
    // pane and the tooltip.
    return {"gauge " + std::to_string(kind.ChartType),
            std::move(chart),
            {
                "chart:{type:\"solidgauge\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0}",
                "plotOptions:{series: {turboThreshold: 0},solidgauge:{dataLabels:{y:-10,borderWidth:0}}}",
                "exporting:{allowHTML:true}",
                Credits,
                Title,
                "\"yAxis\":{gridLineWidth:0,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : "
                "{color :\"#000000\",\r\nfontWeight :\"normal\",\r\nfontStyle :\"normal\",\r\n"
                "textDecoration : \"none\",\r\nfontFamily :\"" +
                    Family + "\",\r\nfontSize :\"17px\",\r\ntextOutline:\"0px\"},\r\ny:17},\r\nlineWidth:0,\r\nmin :" +
                    kind.Min + ",\r\nmax :" + kind.Max + ",\r\ndataClasses : [" + kind.Bands +
                    "],\r\nminorTickInterval: null,\r\ntickWidth : 0,\r\ntickPositions: [" + kind.Min + "," +
                    kind.Max + "]}",
                "series: []",
                "pane:{center:[\"50%\",\"85%\"],size:\"100%\",startAngle:-90,endAngle:90,background:{"
                "backgroundColor:(Highcharts.theme&&Highcharts.theme.background2)||\"#EEE\",innerRadius:\"60%\","
                "outerRadius:\"100%\",shape:\"arc\"}}",
                "tooltip: {enabled: false}",
            }};
}

// Points (chart type 29): a scatter series of two points and its regression line, which writes
// no labels, ignores the mouse, draws no markers and has its own colour and width.
TKindCase PointsCase() {
    auto chart = std::make_unique<TChartZorvexPoint>();
    chart->Palette = 20;
    chart->Footer->Visible = false;
    chart->SetChartType(29);
    auto points = std::make_unique<TSerieScatter>();
    points->Init("1", "Yes", 6);
    // The arguments are x and y, and a point is written as a bare pair, "[1,2]", with no image and
    // no label switch.
    points->AddPoint("1", "2");
    points->AddPoint("3", "4.5");
    chart->AddSeries(std::move(points));
    auto regression = std::make_unique<TSerieCorrelation>();
    // The identifier marks the regression line, and its kind 3 is written as type "line" although
    // the chart itself is a scatter chart.
    regression->Init("CORREL", "Regression", 3);
    regression->AddPoint("1", "2.1");
    regression->AddPoint("3", "4.4");
    // Added second, which gives it index 1. Its zIndex of 1111 against 1 for the points draws the
    // line over them regardless of that order.
    chart->AddSeries(std::move(regression));
    const std::string tooltip =
        "function () {if((this.category !=\"\") && (this.series.name !=\"\")){if(this.series.chart.series.length "
        "==1){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}else{if(this.series.name ==\"\"){return " +
        Dot + "+this.category+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}else{return " + Dot +
        "+this.series.name+\": \"+Highcharts.numberFormat(this.y,1)+\"\";}}}";
    // The category axis is still written, with an empty category list. The regression series keeps
    // the tooltip function in its text even though mouse tracking is off, and it has no
    // colorByPoint because it brings its own colour.
    return {"points",
            std::move(chart),
            {
                "chart:{type:\"scatter\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0,"
                "options3d:{enabled: false}}",
                "plotOptions:{series: {turboThreshold: 0},scatter:{}}",
                "exporting:{allowHTML:true}",
                Credits,
                "colors:[ \"#DB001B\"]",
                Title,
                Subtitle,
                Legend + "}",
                "\"xAxis\":{gridLineWidth:0,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " +
                    Style + "},\r\nlineWidth:1,\r\ntitle:{text:\"\"},\r\ntickLength: 10,\r\ncategories:[]}",
                "\"yAxis\":{gridLineWidth:1,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " +
                    Style + "},\r\nlineWidth:0,\r\ntitle:{text:\"\"}}",
                "series: [{index :0,\r\ncolorByPoint: true,\r\nname:\"Yes\",\r\ntype:\"scatter\",\r\n"
                "data:[[1,2],\r\n[3,4.5]],\r\n"
                "dataLabels:{enabled : true,\r\ninside : false,\r\nallowOverlap: true,\r\nstyle: " +
                    Style +
                    ",\r\nformatter : function(){return Highcharts.numberFormat(this.y,1)+\"\";}},\r\nzIndex:1,\r\n" +
                    Tooltip + tooltip +
                    "}},\r\n{index :1,\r\nname:\"Regression\",\r\ntype:\"line\",\r\ndata:[[1,2.1],\r\n[3,4.4]],\r\n"
                    "dataLabels:{enabled : false},\r\nenableMouseTracking: false,\r\nmarker:{enabled : false},\r\n"
                    "zIndex:1111,\r\n" +
                    Tooltip + tooltip + "},\r\ncolor:\"#0000BB\",\r\nlineWidth:2}]",
            }};
}

TEST(ChartScript, EachFurtherKindWritesItsFixedOptions) {
    // Filled by push_back of temporaries; an initialiser list would have to copy its elements,
    // which the unique_ptr in TKindCase does not allow.
    std::vector<TKindCase> cases;
    cases.push_back(ItemsCase());
    cases.push_back(TreeMapCase());
    cases.push_back(LineFamilyCase(
        {16, "lines", "line", "line:{marker:{enabled : false}}", "marker:{enabled : false},\r\n"}));
    cases.push_back(LineFamilyCase({17, "lines with markers", "line", "line:{}", ""}));
    cases.push_back(LineFamilyCase({18, "areas", "area", "area:{}", ""}));
    cases.push_back(LineFamilyCase({19, "splines", "spline", "spline:{}", ""}));
    // Type 31 has no flag set, so its expected text is exactly that of plain columns.
    for (const TCommonKind& kind : std::vector<TCommonKind>{{2, "stacked columns", false, false, true},
                                                             {3, "3D columns", false, true, false},
                                                             {4, "3D stacked columns", false, true, true},
                                                             {6, "horizontal bars", true, false, false},
                                                             {7, "stacked horizontal bars", true, false, true},
                                                             {8, "3D horizontal bars", true, true, false},
                                                             {9, "3D stacked horizontal bars", true, true, true},
                                                             {31, "bubbles as columns", false, false, false}}) {
        cases.push_back(CommonKindCase(kind));
    }
    cases.push_back(SunburstCase());
    // The four types cover the two flags completely: 11 and 12 stand upright, 13 and 14 lie flat,
    // and the second of each pair is in 3D.
    for (const TFullStackKind& kind : std::vector<TFullStackKind>{{11, "100 % stacked columns", false, false},
                                                                   {12, "3D 100 % stacked columns", false, true},
                                                                   {13, "100 % stacked bars", true, false},
                                                                   {14, "3D 100 % stacked bars", true, true}}) {
        cases.push_back(FullStackCase(kind));
    }
    // Types 22 and 23 expect the same text as 20 and 21, and 26 and 27 the same as 24 and 25, so
    // the repeated rows are there to check that the numbers are treated alike.
    for (const TPieKind& kind : std::vector<TPieKind>{{20, "pie", false, false},
                                                       {21, "3D pie", false, true},
                                                       {22, "pie", false, false},
                                                       {23, "3D pie", false, true},
                                                       {24, "donut", true, false},
                                                       {25, "3D donut", true, true},
                                                       {26, "donut", true, false},
                                                       {27, "3D donut", true, true}}) {
        cases.push_back(PieCase(kind));
    }
    for (const TRadarKind& kind : std::vector<TRadarKind>{{33, "radar lines", "line", "marker:{enabled : false},\r\n"},
                                                           {34, "radar lines with markers", "line", ""},
                                                           {35, "radar area", "area", ""}}) {
        cases.push_back(RadarCase(kind));
    }
    // Type 38 has the bands of type 37 divided by ten: 0 to 30 becomes 0 to 3. Type 39 turns the
    // colours round, green at 1 and red at 5, whereas 37 and 38 start with red at the low end.
    // Type 36 is the one whose range goes below zero, with four bands meeting at -20, 0 and 20.
    for (const TGaugeKind& kind : std::vector<TGaugeKind>{
             {36, "-100", "100",
              "{color:'#E55145', from:-100,to : -20},{color:'#EA8166', from:-20,to : 0},"
              "{color:'#5B9BD5', from:0,to : 20},{color:'#4472C4', from:20,to : 100}"},
             {37, "0", "100",
              "{color:'#E55145', from:0,to : 30},{color:'#EA8166', from:30,to : 50},{color:'#A6A6A6', from:50,to : 70},"
              "{color:'#98C96B', from:70,to : 90},{color:'#66B442', from:90,to : 100}"},
             {38, "0", "10",
              "{color:'#E55145', from:0,to : 3},{color:'#EA8166', from:3,to : 5},{color:'#A6A6A6', from:5,to : 7},"
              "{color:'#98C96B', from:7,to : 9},{color:'#66B442', from:9,to : 10}"},
             {39, "1", "5",
              "{color:'#66C96B', from:1,to : 2},{color:'#98C96B', from:2,to : 3},{color:'#EA8166', from:3,to : 4},"
              "{color:'#E55145', from:4,to : 5}"}}) {
        cases.push_back(GaugeCase(kind));
    }
    cases.push_back(PointsCase());
    for (const TKindCase& c : cases) {
        ExpectMembers(c);
    }
}

TEST(ChartScript, ChartLevelMembersFollowTheKind) {
    // Stacked horizontal bars: value axis first, reversed legend and series indexes n..1.
    TChartZorvexCommon bars;
    bars.SetChartType(7);
    // Three series, so that the count-down of the indexes can be told from a constant: a, b and c
    // are expected with 3, 2 and 1.
    for (const char* id : {"a", "b", "c"}) {
        auto series = std::make_unique<TSerie>();
        series->Init(id, id, 2);
        bars.AddSeries(std::move(series));
    }
    // Border and background are switched on so that this member shows a width of 3 and a real
    // colour, where the other cases show 0 and null.
    bars.BorderVisible = true;
    bars.BorderWidth = 3;
    bars.TransparentBackground = false;
    // Red sits in the low byte of a colour word, so "112233" is held as 0x332211 and has to come
    // back as "#112233". Three different bytes make a swap of red and blue visible.
    bars.BackgroundColor = RgbHexToColor("112233");
    // The first argument is true here and false in the fixed-text tests; its effect is the extra
    // "animation : false" line that follows the index of each series below.
    const std::vector<std::string> members = bars.BuildOptions(true, TChartScriptSettings{});
    EXPECT_EQ(members[0], "chart:{type:\"bar\",backgroundColor:\"#112233\",borderColor:\"#000000\",borderWidth:3,"
                          "options3d:{enabled: false}}");
    EXPECT_EQ(members[1], "plotOptions:{series: {turboThreshold: 0},bar:{stacking : \"normal\"}}");
    // rfind with position 0 can match at the very start and nowhere else, so comparing it with 0
    // asks whether the text begins with the given words.
    EXPECT_EQ(members[7].rfind("legend:{reversed:true,align:", 0), 0u);
    EXPECT_EQ(members[8].rfind("\"yAxis\":{", 0), 0u);
    EXPECT_EQ(members[9].rfind("\"xAxis\":{", 0), 0u);
    // The function belongs to the category axis, which is the second axis for bars; the next line
    // makes sure that it did not end up on the value axis.
    EXPECT_NE(members[9].find("tickPositioner: function ()"), std::string::npos);
    EXPECT_EQ(members[8].find("tickPositioner"), std::string::npos);
    const std::string& series = members[10];
    EXPECT_NE(series.find("{index :3,\r\nanimation : false,\r\nname:\"a\""), std::string::npos);
    EXPECT_NE(series.find("{index :2,\r\nanimation : false,\r\nname:\"b\""), std::string::npos);
    EXPECT_NE(series.find("{index :1,\r\nanimation : false,\r\nname:\"c\""), std::string::npos);

    // A gauge: no colors, subtitle or legend; the gauge axis second; pane and tooltip at the end.
    TChartZorvexGauge gauge(37);
    // This gauge gets its type from the constructor alone and must still have the range and bands
    // of type 37.
    const std::vector<std::string> g = gauge.BuildOptions(false, TChartScriptSettings{});
    // The following lines index up to g[8], so a shorter list has to stop the test here.
    ASSERT_EQ(g.size(), 9u);
    EXPECT_EQ(g[1], "plotOptions:{series: {turboThreshold: 0},solidgauge:{dataLabels:{y:-10,borderWidth:0}}}");
    EXPECT_EQ(g[4].rfind("title:", 0), 0u);
    EXPECT_EQ(g[5],
              "\"yAxis\":{gridLineWidth:0,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " +
                  std::string("{color :\"#000000\",\r\nfontWeight :\"normal\",\r\nfontStyle :\"normal\",\r\n"
                              "textDecoration : \"none\",\r\nfontFamily :\"") +
                  Family +
                  "\",\r\nfontSize :\"17px\",\r\ntextOutline:\"0px\"},\r\ny:17},\r\nlineWidth:0,\r\nmin :0,\r\n"
                  "max :100,\r\ndataClasses : [{color:'#E55145', from:0,to : 30},{color:'#EA8166', from:30,to : 50},"
                  "{color:'#A6A6A6', from:50,to : 70},{color:'#98C96B', from:70,to : 90},"
                  "{color:'#66B442', from:90,to : 100}],\r\nminorTickInterval: null,\r\ntickWidth : 0,\r\n"
                  "tickPositions: [0,100]}");
    EXPECT_EQ(g[6], "series: []");
    EXPECT_EQ(g[7], "pane:{center:[\"50%\",\"85%\"],size:\"100%\",startAngle:-90,endAngle:90,background:{"
                    "backgroundColor:(Highcharts.theme&&Highcharts.theme.background2)||\"#EEE\",innerRadius:\"60%\","
                    "outerRadius:\"100%\",shape:\"arc\"}}");
    EXPECT_EQ(g[8], "tooltip: {enabled: false}");

    // A donut in 3D with no palette colours.
    TChartZorvexPie pie;
    pie.SetChartType(25);
    // 50 is neither a fixed palette (0 to 35) nor a run-time one (98, 99), so the chart takes no
    // colours from it. The member is then expected as an empty list and is not left out.
    pie.Palette = 50;
    const std::vector<std::string> p = pie.BuildOptions(false, TChartScriptSettings{});
    EXPECT_EQ(p[0], "chart:{type:\"pie\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0,"
                    "options3d:{enabled: true, alpha: 0, beta: 10, depth: 50}}");
    EXPECT_EQ(p[1], "plotOptions:{series: {turboThreshold: 0},pie:{showInLegend : true,allowPointSelect: true,"
                    "innerSize: \"50%\",depth : 35}}");
    EXPECT_EQ(p[4], "colors:[]");

    // Radar lines.
    TChartZorvexPolar radar;
    radar.SetChartType(33);
    const std::vector<std::string> r = radar.BuildOptions(false, TChartScriptSettings{});
    EXPECT_EQ(r[0], "chart:{type:\"line\",backgroundColor:null,borderColor:\"#000000\",borderWidth:0,polar: true}");
    EXPECT_EQ(r[9], "\"yAxis\":{gridLineWidth:1,gridLineColor:\"#CECECE\",\r\nlabels:{enabled : true,\r\nstyle : " +
                        Style + "},\r\nlineWidth:0,\r\ngridLineInterpolation: \"polygon\"}");
    // Without categories the list stays empty but the tick placement must still follow it, so the
    // comparison covers both entries together.
    EXPECT_EQ(Between(r[8], "categories:", "\"on\""), "categories:[],\r\ntickmarkPlacement: \"on\"");
}

TEST(ChartScript, SeriesValuesLabelsAndTexts) {
    const TChartScriptSettings settings;
    // A gauge keeps its first value only; its labels start with the size.
    TSerieGauge gauge;
    // Two values are added and the expected data holds the first, 40; the second is dropped.
    gauge.AddValue("40", "", "");
    gauge.AddValue("60", "", "");
    EXPECT_EQ(gauge.AddDataLine(), "data:[40]");
    // Two continuations are accepted, with useHTML or with allowOverlap next. What is being fixed
    // is that "y:-40" comes first, ahead of the enabled switch.
    EXPECT_EQ(gauge.Labels->DataLabelsText(settings).rfind("dataLabels:{y:-40,\r\nenabled : true,\r\nuseHTML", 0) ==
                  0 ||
                  gauge.Labels->DataLabelsText(settings).rfind("dataLabels:{y:-40,\r\nenabled : true,\r\nallowOverlap",
                                                               0) == 0,
              true);
    // Hidden labels shorten the member to the offset and "enabled : false"; the offset is still
    // written.
    gauge.Labels->Visible = false;
    EXPECT_EQ(gauge.Labels->DataLabelsText(settings), "dataLabels:{y:-40,\r\nenabled : false}");

    // Points: "0" and "00" hide their label, "0.5" does not; images change their tag word.
    EXPECT_EQ((TGraphValue{"00", "", ""}).PointText(), "y:00, zorvexImage:\"\", dataLabels:{enabled:false}");
    // The value goes out as its stored text, which is why "00" above stays "y:00". The label is
    // hidden when the value is zero, not when its text merely begins with a zero.
    EXPECT_EQ((TGraphValue{"0.5", "", ""}).PointText(), "y:0.5, zorvexImage:\"\"");
    // A stored image tag takes the place of the whole zorvexImage entry and has its word changed
    // to ImageJSON. Category names below use ImageHTML for the same kind of tag, so the word tells
    // where the image will stand.
    EXPECT_EQ((TGraphValue{"2", "<#Image Id=3>", ""}).PointText(), "y:2, <#ImageJSON Id=3>");

    // Pie values are named by their label, line breaks as blanks.
    TSeriePie pie;
    // The pair CR LF counts as one break and gives one blank, not two.
    pie.AddValue("5", "", "Very\r\ngood");
    EXPECT_EQ(pie.AddDataLine(), "data: [{name: \"Very good\",\r\ny:5, zorvexImage:\"\"}]");
    EXPECT_EQ(pie.Labels->DataLabelsText(settings).find("inside"), std::string::npos);
    // Pies have no "inside" entry. The same setting is expressed as a label distance of -50, a
    // negative distance being what moves a pie label into its slice.
    pie.Labels->Inside = true;
    EXPECT_NE(pie.Labels->DataLabelsText(settings).find("enabled : true,\r\ndistance : -50,\r\n"), std::string::npos);

    // Item values round halves to even.
    TSerieItems items;
    // 2.5 is the value that tells the rounding rules apart: half up would give 3, half to even
    // gives 2. 3.5 gives 4 under both.
    items.AddValue("2.5", "", "Two");
    items.AddValue("3.5", "img.png", "Four");
    EXPECT_EQ(items.AddDataLine(),
              "data: [{name: \"Two\",\r\ny: 2,\r\nzorvexImage: \"\",\r\nmarker: {symbol: 'url()'}\r\n},"
              "{name: \"Four\",\r\ny: 4,\r\nzorvexImage: \"img.png\",\r\nmarker: {symbol: 'url(img.png)'}\r\n}]");

    // Names are HTML-encoded when set.
    TSerie quoted;
    // The encoding is done by Init, so the stored Name already holds &quot; and has no bare double
    // quote left when it is written into the script.
    quoted.Init("q", "say \"x\"", 1);
    EXPECT_EQ(quoted.Name, "say &quot;x&quot;");

    // A full-stack series writes one series object per value.
    TSerieFullStack stack;
    stack.AddValue("1", "", "One");
    stack.AddValue("2", "", "Two");
    stack.AddValue("3", "", "Three");
    const std::string stacked = stack.SeriesObjectText(false, 0, false, settings);
    // The text begins directly with the object of the first value, without a bracket around the
    // three; the caller that writes the list supplies the brackets.
    EXPECT_EQ(stacked.rfind("{name:\"One\",\r\ntype:\"bar\",\r\ndata:[{y:1, zorvexImage:\"\"}],\r\n", 0), 0u);
    EXPECT_NE(stacked.find("{name:\"Three\""), std::string::npos);

    // Cloning a regression series gives a plain series with the pairs.
    TSerieCorrelation correlation;
    correlation.AddPoint("1", "2");
    const auto clone = correlation.Clone();
    // The copy drops the derived class, and with it the fixed colour, width and missing markers
    // that the regression line has in the points chart, but it keeps the data as number pairs.
    EXPECT_EQ(clone->ClassName(), "TSerie");
    EXPECT_EQ(clone->AddDataLine(), "data:[[1,2]]");

    // Decimals and suffixes.
    TLabels labels;
    // Value kind 1 ignores its own two decimals and gives 0 until DecimalsOnCounts is set, after
    // which the stored 2 applies.
    labels.ValueKind = 1;
    labels.Decimals = 2;
    EXPECT_EQ(labels.DecimalCount(settings), 0);
    TChartScriptSettings onCounts;
    onCounts.DecimalsOnCounts = true;
    EXPECT_EQ(labels.DecimalCount(onCounts), 2);
    labels.ValueKind = 6;
    // -1 means that no number of decimals was chosen. The default then applies, which is 1 here
    // because the settings carry no options object. Value kind 6 is also what adds the percent
    // sign.
    labels.Decimals = -1;
    EXPECT_EQ(labels.FormatterLine(settings), "formatter : function(){return Highcharts.numberFormat(this.y,1)+\"%\";}");
    TLabelsFullStack full;
    // Content style 4 puts the image in front of the value. The tag is built in single-quoted
    // script strings, so its attributes can use double quotes unescaped, and its source and size
    // are read from the point when the label is drawn.
    full.ContentStyle = 4;
    EXPECT_EQ(full.FormatterLine(settings),
              "formatter : function(){return '<img style=\"max-width:35px;\" src=\"' + this.point.zorvexImage+ '\" "
              "width=\"' + this.point.widthImage + '\" height=\"' + this.point.heightImage + '\">' + "
              "Highcharts.numberFormat(this.y,1)+\"\";}");
    TLabelsPie pieLabels;
    // Pies write a format string, so the name and the percent sign stand in it directly and the
    // decimals appear as ".1f", again from the default of 1.
    pieLabels.ContentStyle = 2;
    pieLabels.ValueKind = 2;
    EXPECT_EQ(pieLabels.FormatterLine(settings), "format : \"{point.name} {y:.1f}%\"");
    TLabelsGauge gaugeLabels;
    // As with the regression series, the copy is of the general class, so whatever the gauge
    // labels do differently is not carried over.
    EXPECT_EQ(gaugeLabels.Clone()->ClassName(), "TLabels");

    // Text parts.
    TOption3D angles(true, 10, 15);
    // The constructor takes the horizontal angle first: 10 comes out as beta and 15 as alpha,
    // while the text lists alpha before beta. Two different numbers are used so that a swap would
    // be noticed.
    EXPECT_EQ(angles.OptionsText(), "{enabled: true, alpha: 15, beta: 10, depth: 50}");
    // Disabling leaves out the angles and the depth altogether; they are not written as zeros.
    angles.Enabled = false;
    EXPECT_EQ(angles.OptionsText(), "{enabled: false}");
    TLegend legend;
    legend.Floating = 3;
    legend.HorizontalPosition = 0;
    const std::string body = legend.LegendBody(false);
    EXPECT_NE(body.find("floating:,\r\n"), std::string::npos);
    EXPECT_NE(body.find("width: 110"), std::string::npos);
    TOptionTextChart outline;
    // The switch works by omission: with the outline on, the "textOutline" entry disappears and
    // the library's own outline applies; with it off, "0px" is written, as in Style.
    outline.TextOutline = true;
    EXPECT_EQ(outline.StyleText(false).find("textOutline"), std::string::npos);

    // Axes: categories are encoded, a range is written only when set.
    TAxeCommonX axis;
    axis.AddCategory("a<b\r\nc", "");
    // The image tag has no effect on the first list, where the plain name "pic" is written; it is
    // used once the category content is changed below.
    axis.AddCategory("pic", "<#Image Id=1>");
    EXPECT_EQ(axis.CategoriesText(), "\"a&lt;b c\",\r\n\"pic\"");
    // Content 2 prefers the image. The first category has none and falls back to its encoded name,
    // so both outcomes are seen in one list.
    axis.CategoryContent = 2;
    EXPECT_EQ(axis.CategoriesText(),
              "\"a&lt;b c\",\r\n\"<img style=\\\"max-width:100px;max-height:100px\\\" <#ImageHTML Id=1> />\"");
    TAxeCommon value;
    // Switching AutoMin off is enough to get a limit written, even at its untouched value 0; a
    // zero minimum must not be taken for "not set".
    value.AutoMin = false;
    EXPECT_NE(value.ObjectText(settings, 1).find(",\r\nmin:0,\r\n"), std::string::npos);
}

TEST(ChartScript, ATreeMapFillsItsColourPlaceholdersInTurnAndLeavesThemWithoutColours) {
    TChartZorvexTreeMap map(40);
    map.Palette = 24; // one colour: 4488C9
    auto series = std::make_unique<TSerieTreeMap>();
    // Two marks and one colour: after the last colour the filling has to start again with the
    // first, or the second node would be left without one.
    series->AddTreeData("{id:'a',color:'#COLOR#'},\r\n{id:'b',color:'#COLOR#'}", "", "");
    map.AddSeries(std::move(series));
    // Called directly, without BuildOptions, which shows that the marks are filled by the series
    // writer from the palette the chart has at that moment.
    const std::string text = map.SeriesText(false, TChartScriptSettings{});
    EXPECT_NE(text.find("data:[{id:'a',color:'#4488C9'},\r\n{id:'b',color:'#4488C9'}]"), std::string::npos);
    EXPECT_EQ(text.rfind("series: [{index :1,\r\n", 0), 0u);

    // The first number after the fixed palettes, which end at 35. The same chart is written a
    // second time, so this also shows that the first writing left the stored marks untouched.
    map.Palette = 36; // no colours: the place-holders stay
    EXPECT_NE(map.SeriesText(false, TChartScriptSettings{}).find("color:'#COLOR#'},\r\n{id:'b',color:'#COLOR#'}"),
              std::string::npos);
}

// ---- Real script engine ----

namespace {

// Pairs each chart type with the model class that can write it. Types not named here, the columns,
// bars, lines and 31, fall to the common class.
std::unique_ptr<TChartZorvexAncestor> ChartOfType(int chartType) {
    std::unique_ptr<TChartZorvexAncestor> chart;
    if (chartType == 11 || chartType == 12 || chartType == 13 || chartType == 14) {
        chart = std::make_unique<TChartZorvexFullStack>();
    } else if (chartType == 29) {
        chart = std::make_unique<TChartZorvexPoint>();
    } else if (chartType >= 20 && chartType <= 27) {
        chart = std::make_unique<TChartZorvexPie>();
    } else if (chartType >= 33 && chartType <= 35) {
        chart = std::make_unique<TChartZorvexPolar>();
    } else if (chartType >= 36 && chartType <= 39) {
        chart = std::make_unique<TChartZorvexGauge>(chartType);
    } else if (chartType == 40 || chartType == 41) {
        chart = std::make_unique<TChartZorvexTreeMap>(chartType);
    } else if (chartType == 42) {
        chart = std::make_unique<TChartZorvexItems>();
    } else {
        chart = std::make_unique<TChartZorvexCommon>();
    }
    // Needed by every class, including those that got the type in their constructor, because
    // FillHostile reads the series kind from the chart afterwards.
    chart->SetChartType(chartType);
    return chart;
}

// Combines what could end a script string or the script element early: double quotes, a backslash,
// a line break and a closing script tag. The text is used for titles, categories, series names and
// labels alike.
const std::string Hostile = "He said \"no\" \\ then\r\nleft </script><script>alert(1)</script>";

void FillHostile(TChartZorvexAncestor& chart) {
    chart.SetTitle(Hostile, true);
    chart.Subtitle->Visible = true;
    chart.Subtitle->Lines = {"a\\b"};
    chart.AddCategory(Hostile, "");
    // The chart's class decides which series class may be added. Points need pairs and a
    // regression line, tree maps need node text; both branches return early because the copying
    // further down covers the remaining kinds.
    if (dynamic_cast<TChartZorvexPoint*>(&chart) != nullptr) {
        auto scatter = std::make_unique<TSerieScatter>();
        scatter->Init("1", Hostile, chart.SeriesKind);
        scatter->AddPoint("1.5", "2");
        chart.AddSeries(std::move(scatter));
        auto line = std::make_unique<TSerieCorrelation>();
        line->Init("CORREL", "Regression", 3);
        line->AddPoint("1", "2");
        chart.AddSeries(std::move(line));
        return;
    }
    std::unique_ptr<TSerieAncestor> series;
    if (dynamic_cast<TChartZorvexTreeMap*>(&chart) != nullptr) {
        auto map = std::make_unique<TSerieTreeMap>();
        map->Init("1", Hostile, *chart.ChartLabels, chart.SeriesKind);
        // The node's own text is harmless and the difficult text goes in as the separate last
        // argument. A placeholder is included so that the result must still be valid script after
        // the colours are filled in.
        map->AddTreeData("{id:'*_*',name:'root',color:'#COLOR#'}", "", Hostile);
        chart.AddSeries(std::move(map));
        return;
    }
    TChartZorvexCommon probe;
    // The series class the model takes, as a copy onto it chooses.
    probe.AddSeries(std::make_unique<TSerie>());
    probe.Series.front()->Init("1", Hostile, chart.SeriesKind);
    // A clone receives the copied series, so the chart under test keeps its own state and does not
    // take over the probe's settings.
    std::unique_ptr<TChartZorvexAncestor> copy = chart.Clone();
    // Copying the probe onto another kind of chart turns its plain series into the class that kind
    // uses. This spares the test a list of series classes, but front() on the next line relies on
    // the copy having brought the series along.
    probe.AssignTo(*copy);
    series = std::move(copy->Series.front());
    series->AddValue("3", "", Hostile);
    // A zero next to an ordinary value, so that points with a switched-off label are parsed too.
    // For the column chart these two values are the data length of 2 that the evaluated script
    // reports.
    series->AddValue("0", "", "zero");
    chart.AddSeries(std::move(series));
}

// Writes the script to a temporary file and hands it to Node.js. Success returns the program's
// output, failure a text starting with "FAILED: " and the error output, so callers can compare one
// string and see the reason in the test message.
std::string NodeRun(const std::string& script, bool checkOnly) {
    // The process id keeps test programs running side by side apart. Calls within one process
    // share the name, so they have to follow one another.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("oxbrow-chart-" + std::to_string(::getpid()) + ".js");
    {
        // Binary mode keeps the CR LF pairs of the options as they are. The surrounding block
        // closes the stream, so the text is completely on disk before Node.js opens it.
        std::ofstream out(file, std::ios::binary);
        out << script;
    }
    // With --check the script is parsed but not run and prints nothing when it is valid; without
    // it the script is executed and its console output comes back.
    const oxbrow::test::TProgramRun run =
        oxbrow::test::RunProgram("/usr/bin/node", checkOnly ? std::vector<std::string>{"--check", file.string()}
                                                            : std::vector<std::string>{file.string()});
    // Removed before the exit code is looked at, so a failing script does not leave its file
    // behind.
    std::filesystem::remove(file);
    if (run.ExitCode != 0) {
        return "FAILED: " + run.Err;
    }
    return run.Out;
}

} // namespace

TEST(ChartScript, EveryChartKindIsValidScriptAndHostileLabelsStayInTheirStrings) {
    TChartScriptSettings settings;
    settings.HtmlTexts = true;
    // Declared with var because the same name is used for each chart in one script; repeating var
    // is allowed, repeating let would be a syntax error.
    std::string checked; // each options object as "var o = {...};"
    // The empty Highcharts object is needed when the script is run: the gauge pane reads
    // Highcharts.theme as soon as its object is evaluated. With {} that is undefined and the
    // colour falls back to "#EEE"; without the variable the script would stop with an error. The
    // formatter functions are not called, so numberFormat can be missing.
    std::string all = "var Highcharts = {};\nvar options = [];\n";
    for (int type : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 24, 25, 29, 31, 33, 34, 35, 36,
                     37, 38, 39, 40, 41, 42}) {
        std::unique_ptr<TChartZorvexAncestor> chart = ChartOfType(type);
        FillHostile(*chart);
        // The first argument alternates with the type number, false for 1 and true for 2, so both
        // forms of the text are parsed.
        const std::string object = chart->OptionsObject(type % 2 == 0, settings);
        checked += "var o = " + object + ";\n";
        // Checked over the whole object and not just the labels. The fixed texts contain
        // "</span>", which does not match.
        EXPECT_EQ(object.find("</script>"), std::string::npos) << type;
        all += "options.push(" + object + ");\n";
    }
    // An empty result means that the whole script was parsed; a syntax error in one kind would
    // give a text starting with "FAILED: ". The script is printed then, as the error position
    // refers to it.
    EXPECT_EQ(NodeRun(checked, true), "") << checked;
    // Evaluated, the texts come back exactly as given.
    all += "console.log(JSON.stringify([options[0].xAxis.categories[0], options[0].title.text.length > 0, "
           "options[0].subtitle.text.indexOf(\"a\\\\b\") >= 0, options[0].series[0].data.length]));\n";
    // Parsing alone would not notice a text that is valid but altered, so the script is run and
    // reports values of options[0], the column chart of type 1.
    const std::string out = NodeRun(all, false);
    // The category comes back HTML-encoded with its line break as a blank. The doubled backslash
    // is JSON notation for a single one, so nothing was lost or added by the quoting.
    EXPECT_EQ(out,
              "[\"He said &quot;no&quot; \\\\ then left &lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;\","
              "true,true,2]\n");
}

// Stored names read as written once the script runs (the page decodes the entities with he.decode):
// a code-page, a marked and an ASCII value-axis title, and a 100 % stacked segment named like a
// plain series, double quote included.
TEST(ChartScript, StoredNamesReadAsWrittenInTheScript) {
    struct TCase {
        std::string Stored, Shown; // Shown in UTF-8
    };
    // Three ways a name can be stored: in the code page, where é is the one byte E9; as UTF-8
    // behind a leading byte 07; and as plain ASCII. The first two differ in bytes and must show
    // the same text.
    const TCase cases[] = {{"Taille 15\" caf\xE9", "Taille 15\" caf\xC3\xA9"},
                           {"\x07Taille 15\" caf\xC3\xA9", "Taille 15\" caf\xC3\xA9"},
                           {"15\" screen", "15\" screen"}};
    // A small replacement for the page's decoder that knows three entities. It does not turn back
    // an encoded ampersand, so the names in the table must not contain one.
    std::string script = "function decode(s) {return s.replace(/&quot;/g, '\"').replace(/&lt;/g, '<')"
                         ".replace(/&gt;/g, '>');}\n";
    std::string expected;
    for (const TCase& c : cases) {
        TChartZorvexFullStack chart;
        chart.SetChartType(11);
        // YAxis() hands out a more general axis type, and the title fields belong to TAxeCommon. A
        // failed cast gives null, which the next line catches before the pointer is used.
        auto* valueAxis = dynamic_cast<TAxeCommon*>(chart.YAxis());
        ASSERT_NE(valueAxis, nullptr);
        valueAxis->TitleVisible = true;
        valueAxis->TitleText = c.Stored;
        auto stack = std::make_unique<TSerieFullStack>();
        stack->Init("1", "Row", chart.SeriesKind);
        // The name under test is passed as the value's label, since a 100 % stacked chart names
        // its written series after the labels; "Row" is not what the script will show.
        stack->AddValue("40", "", c.Stored);
        chart.AddSeries(std::move(stack));
        // Stands outside the chart, because the stacked chart would write its own kind of series.
        // Its text is a complete object and can be assigned to a variable directly.
        TSerie plain;
        plain.Init("2", c.Stored, 1);
        script += "var o = " + chart.OptionsObject(true, TChartScriptSettings{}) +
                  ";\nvar p = " + plain.SeriesObjectText(false, 0, true, TChartScriptSettings{}) + ";\n" +
                  "console.log(decode(o.yAxis.title.text));\nconsole.log(decode(o.series[0].name));\n"
                  "console.log(decode(p.name));\n";
        // One line for each of the three console.log calls, in the same order: axis title, stacked
        // segment, plain series.
        expected += c.Shown + "\n" + c.Shown + "\n" + c.Shown + "\n";
    }
    // One run covers the three names, so the output is compared as a whole and the order of the
    // lines matters.
    EXPECT_EQ(NodeRun(script, false), expected);
}
