// Filling a browser chart model from cross-tab results laid out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "analysis/TableProperty.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartModelFilling.h"
#include "tests/support/TestAnalysisItems.h"

using namespace oxbrow;

namespace {

// Every test starts with an empty cross tab that is laid out by hand and never computed.
// Results().Cells owns the cells, while the Grid rows hold plain pointers to them, so a cell must
// be in Cells for as long as a row refers to it.
class ChartModelFilling : public ::testing::Test {
protected:
    TThreadLanguageSwitch english{"en"};

    // Both Name and LineName get lineName. The returned reference and the pointer in row stay
    // valid when Cells grows, because the vector moves only its unique_ptrs and not the cells.
    TCellTab& AddCell(TCellKind kind, const std::string& key, const std::string& colName, const std::string& lineName,
                      std::vector<TCellTab*>& row) {
        auto cell = std::make_unique<TCellTab>(kind);
        cell->Key = key;
        cell->ColName = colName;
        cell->LineName = lineName;
        cell->Name = lineName;
        cell->DisplayType = 2;
        TCellTab& added = *cell;
        crossTab.Results().Cells.push_back(std::move(cell));
        row.push_back(&added);
        return added;
    }

    // Rows r0..r(n-1) of two answer cells each; a row's first cell may be a total.
    void Rows(const std::vector<TCellKind>& firstKinds) {
        // Rows are appended and nothing is cleared, so a second call in one test starts again at
        // key "k0" and repeats a key already in the grid.
        auto& results = crossTab.Results();
        for (size_t r = 0; r < firstKinds.size(); ++r) {
            std::vector<TCellTab*> row;
            const std::string key = "k" + std::to_string(r);
            AddCell(firstKinds[r], key, "Row " + std::to_string(r), "Yes", row);
            AddCell(TCellKind::Answer, key, "Row " + std::to_string(r), "No", row);
            results.Grid.push_back(row);
            // Pushed together with the grid row so that both tables share one index. Row 0 gets
            // 1.5 and 0, row 2 gets 3.5 and 20.
            results.ValueTable.push_back({1.5 + static_cast<double>(r), 10.0 * static_cast<double>(r)});
        }
        crossTab.State = 3;
    }

    TDynCrossTab crossTab;
};

} // namespace

TEST_F(ChartModelFilling, ConvertingChoosesTheClassOfTheChartType) {
    TChartZorvexCommon columns;
    columns.Id = 5;
    auto series = std::make_unique<TSerie>();
    series->Init("a", "A", 1);
    columns.AddSeries(std::move(series));

    // The series has to change class along with the model: a plain TSerie becomes a TSeriePie, and
    // kind 8 is set on both model and series.
    const auto pie = ConvertChartModel(columns, 25);
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->ClassName(), "TChartZorvexPie");
    EXPECT_EQ(pie->SeriesKind, 8);
    EXPECT_EQ(pie->Series[0]->ClassName(), "TSeriePie");
    EXPECT_EQ(pie->Series[0]->Kind, 8);

    // Type 7 stays in the class of the source and differs by its Stacking flag. The reference cast
    // throws if the class is wrong, so it checks the class too.
    const auto bars = ConvertChartModel(columns, 7);
    EXPECT_EQ(bars->ClassName(), "TChartZorvexCommon");
    EXPECT_TRUE(dynamic_cast<TChartZorvexCommon&>(*bars).Stacking);
    EXPECT_EQ(bars->Id, 5);

    EXPECT_EQ(ConvertChartModel(columns, 11)->ClassName(), "TChartZorvexFullStack");
    EXPECT_EQ(ConvertChartModel(columns, 37)->GetChartType(), 37);
    // Types 5 and 43 have no model class, so a caller must test the result for nullptr before
    // using it.
    EXPECT_EQ(ConvertChartModel(columns, 5), nullptr);
    EXPECT_EQ(ConvertChartModel(columns, 43), nullptr);

    // Content style 2 belongs to the tree map and must not follow the settings into a column
    // chart, where it goes back to 0.
    TChartZorvexTreeMap map(41);
    map.ChartLabels->ContentStyle = 2;
    const auto back = ConvertChartModel(map, 1);
    EXPECT_EQ(back->ChartLabels->ContentStyle, 0);

    // Gauge types set label sizes of their own (type 38 uses 40), so a series that leaves a gauge
    // has to end at size 11.
    TChartZorvexGauge gauge(36);
    auto gaugeSeries = std::make_unique<TSerieGauge>();
    gauge.AddSeries(std::move(gaugeSeries));
    EXPECT_EQ(ConvertChartModel(gauge, 1)->Series[0]->Labels->TextStyle.Size, 11);
}

TEST_F(ChartModelFilling, AFillMakesOneSeriesPerShownRowWithItsValuesAndCategories) {
    Rows({TCellKind::Answer, TCellKind::Total, TCellKind::Answer}); // totals are not shown
    TChartZorvexCommon model;
    // This series is there to be removed: had the fill only appended, the model would end with
    // three series instead of two.
    model.AddSeries(std::make_unique<TSerie>());
    FillChartModelSeries(model, &crossTab, 1, nullptr);
    ASSERT_EQ(model.Series.size(), 2u);
    EXPECT_EQ(model.Series[0]->Id, "k0");
    EXPECT_EQ(model.Series[0]->Name, "Row 0");
    EXPECT_EQ(model.Series[1]->Id, "k2");
    // Series 1 comes from grid row 2, as row 1 is hidden. Values must be looked up by grid row,
    // giving 1.5 + 2 = 3.5 and 10 * 2 = 20; looking them up by series index would give 2.5 and 10.
    EXPECT_EQ(model.Series[1]->AddDataLine(), "data:[{y:3.5, zorvexImage:\"\"},\r\n{y:20, zorvexImage:\"\"}]");
    EXPECT_EQ(model.CategoryAxis->CategoriesText(), "\"Yes\",\r\n\"No\"");

    TChartZorvexPie pie;
    FillChartModelSeries(pie, &crossTab, 20, nullptr);
    EXPECT_EQ(pie.Series[0]->ClassName(), "TSeriePie");
    // A pie carries the category name in each point. The second value of row 0 is 10 * 0 = 0, and
    // a zero slice gets its data label switched off.
    EXPECT_EQ(pie.Series[0]->AddDataLine(), "data: [{name: \"Yes\",\r\ny:1.5, zorvexImage:\"\"},{name: \"No\",\r\ny:0, "
                                            "zorvexImage:\"\", dataLabels:{enabled:false}}]");

    // The null check has to come before the series are emptied, otherwise the two existing ones
    // would be lost.
    FillChartModelSeries(model, nullptr, 1, nullptr); // nothing happens
    EXPECT_EQ(model.Series.size(), 2u);
}

TEST_F(ChartModelFilling, AnUpdateKeepsSeriesByIdDropsHiddenRowsAndFillsTheFooter) {
    Rows({TCellKind::Answer, TCellKind::Answer, TCellKind::Answer});
    TChartZorvexCommon model;
    FillChartModelSeries(model, &crossTab, 1, nullptr);
    ASSERT_EQ(model.Series.size(), 3u);
    // Kept to compare identity later: the update must reuse this very object, not build an equal
    // one.
    TSerieAncestor* third = model.Series[2].get();

    // The second row becomes hidden: a total while totals are not shown.
    auto total = std::make_unique<TCellTab>(TCellKind::Total);
    total->Key = "k1";
    // The pointer is put into the grid before the next line moves the ownership away, after which
    // total is null. The replaced cell stays in Cells, so nothing dangles.
    crossTab.Results().Grid[1][0] = total.get();
    crossTab.Results().Cells.push_back(std::move(total));
    crossTab.PopulationLabel = "Base: #POPSIZE# respondents";
    crossTab.Population = 42;
    crossTab.Decimals = 2;
    UpdateChartModelSeries(model, &crossTab, 1, nullptr);
    ASSERT_EQ(model.Series.size(), 2u);
    // Series "k1" is dropped and "k2" moves from index 2 to index 1 as the same object.
    EXPECT_EQ(model.Series[1].get(), third);
    EXPECT_EQ(model.Series[1]->Labels->ValueKind, 2);
    EXPECT_EQ(model.Series[1]->Labels->Decimals, 2);
    // Two values and not four, since an update replaces the values left by the fill instead of
    // adding to them.
    EXPECT_EQ(model.Series[1]->Values.size(), 2u);
    EXPECT_EQ(model.Footer->Lines, std::vector<std::string>{"Base: 42 respondents"});

    // A gauge fills only the series of the first row on update.
    TChartZorvexGauge gauge(37);
    // The grid now has four rows: k0, the hidden k1, k2 and k0 once more.
    Rows({TCellKind::Answer});
    FillChartModelSeries(gauge, &crossTab, 37, nullptr);
    const size_t made = gauge.Series.size();
    UpdateChartModelSeries(gauge, &crossTab, 37, nullptr);
    EXPECT_EQ(gauge.Series.size(), made);
    EXPECT_EQ(gauge.Series[0]->Values.size(), 1u);
    EXPECT_TRUE(gauge.Series[1]->Values.empty());
}

TEST_F(ChartModelFilling, ATreeMapWritesItsNodesAndRefusesTooFewValues) {
    auto& results = crossTab.Results();
    // A head's X and Y become its node id, so the head at X 1, Y 1 is written as '1_1'.
    auto head = [&results](int x, int y, const std::string& name) {
        auto cell = std::make_unique<TCellTab>(TCellKind::Head);
        cell->X = x;
        cell->Y = y;
        cell->Name = name;
        results.XHeads.push_back(std::move(cell));
    };
    auto question = std::make_unique<TDynCrossElement>(NewTestVariable(1, "A"), false);
    question->AddChild(std::make_unique<TDynCrossElement>(NewTestVariable(2, "B"), false));
    crossTab.XAxis().AddChild(std::move(question));
    // The levels are numbered before MaxLevel is read. It gives 2 here, so the leaf heads lie at Y
    // 1 and their parent at Y 0.
    crossTab.XAxis().NumberLevels();
    const int leafLevel = crossTab.XAxis().MaxLevel() - 1;
    head(0, leafLevel - 1, "A");
    head(0, leafLevel, "a1");
    head(1, leafLevel, "a<2>");
    // One value per leaf head, in X order: 4 for "a1" and 6 for "a<2>". The grid row needs just
    // one cell, as the node values come from this table.
    results.ValueTable = {{4, 6}};
    std::vector<TCellTab*> row;
    auto first = std::make_unique<TCellTab>(TCellKind::Answer);
    first->Key = "r";
    row.push_back(first.get());
    results.Cells.push_back(std::move(first));
    results.Grid.push_back(row);

    crossTab.State = 3;
    // A fill makes plain series; the update makes tree-map series with their node lists.
    TChartZorvexTreeMap sunburst(41);
    FillChartModelSeries(sunburst, &crossTab, 41, nullptr);
    EXPECT_EQ(sunburst.Series[0]->ClassName(), "TSerie");
    // An update keeps series by id, so the plain series of the fill is removed first to let the
    // update create a tree-map series.
    sunburst.Series.clear();
    UpdateChartModelSeries(sunburst, &crossTab, 41, nullptr);
    ASSERT_EQ(sunburst.Series.size(), 1u);
    ASSERT_EQ(leafLevel, 1); // two levels under the axis: the question and its answers
    // Type 41 adds the transparent root '*_*' above the top heads. Names are escaped, so "a<2>" is
    // written as "a&lt;2&gt;", and #COLOR# is still a placeholder at this point.
    EXPECT_EQ(sunburst.Series[0]->AddDataLine(),
              "data:[{'id':'*_*','parent':'','name':'Overview','color':'transparent'},\r\n"
              "{'id': '0_0','parent':'*_*','color':'#COLOR#','name':\"A\",'zorvexImage':\"\"},\r\n"
              "{'id': '0_1','parent': '0_0','name':\"a1\",'zorvexImage':\"\",'value':4},\r\n"
              "{'id': '1_1','parent': '0_0','name':\"a&lt;2&gt;\",'zorvexImage':\"\",'value':6}]");

    TChartZorvexTreeMap map(40);
    UpdateChartModelSeries(map, &crossTab, 40, nullptr);
    // Type 40 has no added root, so the top node has an empty parent.
    EXPECT_NE(map.Series[0]->AddDataLine().find("{'id': '0_0','parent': '','color':'#COLOR#'"), std::string::npos);

    // Two leaf heads with a single value: the update has to throw instead of writing a node
    // without a value.
    results.ValueTable = {{4}};
    try {
        UpdateChartModelSeries(map, &crossTab, 40, nullptr);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Too Many Value for this Treemap Serie");
    }
}

TEST_F(ChartModelFilling, APointChartGetsItsRegressionLine) {
    auto test = std::make_unique<TCorrelationTest>();
    test->Active = true;
    test->AddPoint(1, 3);
    test->AddPoint(4, 9);
    // Slope and intercept are set by hand to fit both points: 2 * 1 + 1 = 3 and 2 * 4 + 1 = 9.
    test->Slope = 2;
    test->Intercept = 1;
    test->HigherColor = 0x00FF00;
    test->LineWidth = 5;
    // release() hands the raw pointer to the collection and leaves test null, so every setting
    // must be made before this line.
    crossTab.Tests().Add("TCorrelationTest", test.release());
    std::vector<TCellTab*> row;
    auto cell = std::make_unique<TCellTab>(TCellKind::DoubleAnswerNum);
    cell->Key = "p";
    cell->ColName = "Pairs";
    row.push_back(cell.get());
    crossTab.Results().Cells.push_back(std::move(cell));
    crossTab.Results().Grid.push_back(row);

    TChartZorvexPoint points;
    points.SetChartType(29);
    FillChartModelSeries(points, &crossTab, 29, nullptr);
    // One grid row gives two series: the scatter series and, after it, the regression line with
    // the fixed id "CORREL".
    ASSERT_EQ(points.Series.size(), 2u);
    EXPECT_EQ(points.Series[0]->ClassName(), "TSerieScatter");
    EXPECT_TRUE(points.Series[0]->Values.empty()); // the cell has no respondents
    EXPECT_EQ(points.Series[1]->Id, "CORREL");
    EXPECT_EQ(points.Series[1]->Name, "Linear regression line");
    const auto* line = dynamic_cast<const TSerieCorrelation*>(points.Series[1].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Color, 0x00FF00); // the test's own colour and width
    EXPECT_EQ(line->LineWidth, 5);
    // The scatter series' x range is still its construction range.
    const double maxX = -9.223372036854775808e18;
    const double minX = 9.223372036854775808e18;
    EXPECT_EQ(points.Series[1]->AddDataLine(), "data:[[" + ScriptFloat(maxX) + "," + ScriptFloat(2 * maxX + 1) +
                                                   "],\r\n[" + ScriptFloat(minX) + "," + ScriptFloat(2 * minX + 1) +
                                                   "]]");
}
