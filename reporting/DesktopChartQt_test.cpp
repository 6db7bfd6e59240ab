// Desktop charts filled from a cross tab laid out by hand and drawn offscreen with Qt Charts: each
// series kind, its values and its palette colours, written as PNG files for a look by eye.
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QXYSeries>
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "analysis/CrossTabCells.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "reporting/ChartProperty.h"
#include "reporting/DesktopChartFilling.h"
#include "reporting/DesktopChartQt.h"
#include "respondents/ObjectArray.h"

using namespace oxbrow;

namespace {

QColor Expected(const TColorArray& palette, size_t index) {
    const auto word = static_cast<uint32_t>(palette[index % palette.size()]);
    return QColor(static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word >> 16));
}

std::filesystem::path ArtefactFolder() {
    const std::filesystem::path folder = std::filesystem::current_path() / "test-artefacts" / "charts";
    std::filesystem::create_directories(folder);
    return folder;
}

// Three rows (series) of three answer cells; the middle cell of the last row is 0.
class DesktopChartQt : public ::testing::Test {
protected:
    void SetUp() override {
        crossTab.SetChartProperty(std::make_unique<TChartProperty>());
        property = dynamic_cast<TChartProperty*>(crossTab.ChartProperty());
        const char* rows[] = {"Paris", "Lyon", "Nice"};
        const char* answers[] = {"Yes", "No", "Maybe"};
        auto& results = crossTab.Results();
        for (int r = 0; r < 3; ++r) {
            std::vector<TCellTab*> row;
            for (int c = 0; c < 3; ++c) {
                auto cell = std::make_unique<TCellTab>(TCellKind::Answer);
                cell->Key = std::string("k") + rows[r];
                cell->ColName = rows[r];
                cell->LineName = answers[c];
                cell->Percent = true;
                row.push_back(cell.get());
                results.Cells.push_back(std::move(cell));
            }
            results.Grid.push_back(row);
        }
        results.ValueTable = {{12.5, 30, 7}, {20, 15.25, 4}, {9, 0, 11}};
        crossTab.Decimals = 1;
        crossTab.State = 3;
    }

    // keepColorEachPoint keeps the new property's template setting (one colour per series); else
    // the chart type's own setting holds.
    TDesktopChart& Fill(int chartType, bool keepColorEachPoint = true) {
        TDesktopChart& chart = *property->MainChart;
        property->ApplySize(&chart);
        RebuildChartSeries(chart, &crossTab, chartType, false, 0, true, keepColorEachPoint, nullptr);
        return chart;
    }

    void Save(const TDesktopChart& chart, const std::string& name) {
        const std::filesystem::path path = ArtefactFolder() / (name + ".png");
        ASSERT_TRUE(SaveChartPng(chart, path.string()));
        const QImage image(QString::fromStdString(path.string()));
        EXPECT_EQ(image.width(), 600);
        EXPECT_EQ(image.height(), 440);
    }

    // Draws the chart as a person sees it and checks the drawing against the desktop chart: every
    // series with points is drawn with its points inside the plot area and its marks carrying values,
    // the category axis names the categories, and the legend shows when the chart's does.
    void CheckDrawn(const TDesktopChart& chart, const QStringList& categories) {
        QChartView view(MakeQtChart(chart).release());
        view.resize(chart.Width, chart.Height);
        view.chart()->resize(QSizeF(view.size()));
        QCoreApplication::processEvents();
        (void)view.grab();
        QChart& qChart = *view.chart();
        const QRectF plot = qChart.plotArea().adjusted(-1, -1, 1, 1);
        EXPECT_EQ(qChart.legend()->isVisible(), chart.Legend.Visible);
        for (const auto& series : chart.Series) {
            SCOPED_TRACE(series->Title);
            const QString title = QString::fromStdString(series->Title);
            int drawn = 0;
            int legendEntries = 0;
            for (QAbstractSeries* qSeries : qChart.series()) {
                if (auto* xy = qobject_cast<QXYSeries*>(qSeries); xy != nullptr && xy->name() == title) {
                    EXPECT_TRUE(xy->isVisible());
                    for (const QPointF& point : xy->points()) {
                        EXPECT_TRUE(plot.contains(qChart.mapToPosition(point, xy))) << point.x() << ", " << point.y();
                        ++drawn;
                    }
                    if (series->Marks.Visible) {
                        EXPECT_TRUE(xy->pointLabelsVisible());
                        EXPECT_FALSE(xy->pointLabelsFormat().contains("@xPoint")) << xy->pointLabelsFormat().toStdString();
                    }
                    for (QLegendMarker* marker : qChart.legend()->markers(xy)) {
                        legendEntries += marker->isVisible() ? 1 : 0;
                    }
                } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(qSeries)) {
                    for (QBarSet* set : bars->barSets()) {
                        drawn += set->label() == title || chart.Series.size() == 1 ? static_cast<int>(set->count()) : 0;
                    }
                    EXPECT_TRUE(bars->labelsFormat().contains("@value"));
                    legendEntries = 1;
                } else if (auto* pie = qobject_cast<QPieSeries*>(qSeries); pie != nullptr && pie->name() == title) {
                    EXPECT_LT(pie->holeSize(), pie->pieSize()); // a ring, not a hole as large as the pie
                    drawn += static_cast<int>(pie->count());
                    legendEntries = 1;
                }
            }
            if (std::any_of(series->Points.begin(), series->Points.end(), [](const auto& p) { return !p.Null; })) {
                EXPECT_GT(drawn, 0);
                if (chart.Legend.Visible) {
                    EXPECT_EQ(legendEntries, series->ShowInLegend ? 1 : 0);
                }
            }
        }
        if (!categories.isEmpty()) {
            // Only names a person can read count: the axis and its labels are shown.
            QStringList names;
            for (QAbstractAxis* axis : qChart.axes()) {
                if (!axis->isVisible() || !axis->labelsVisible()) {
                    continue;
                }
                if (auto* bar = qobject_cast<QBarCategoryAxis*>(axis)) {
                    names = bar->categories();
                } else if (auto* category = qobject_cast<QCategoryAxis*>(axis)) {
                    names = category->categoriesLabels();
                }
            }
            names.sort();
            QStringList expected = categories;
            expected.sort();
            EXPECT_EQ(names.join(", ").toStdString(), expected.join(", ").toStdString());
        }
    }

    TDynCrossTab crossTab;
    TChartProperty* property = nullptr;
    const TColorArray palette = GetPaletteColors(32); // a new property's palette
};

} // namespace

TEST_F(DesktopChartQt, BarsOfEachKindShowOneSetPerRowInThePaletteColours) {
    struct Case {
        int Type;
        QAbstractSeries::SeriesType Kind;
    };
    const Case cases[] = {{1, QAbstractSeries::SeriesTypeBar},
                          {2, QAbstractSeries::SeriesTypeStackedBar},
                          {6, QAbstractSeries::SeriesTypeHorizontalBar},
                          {7, QAbstractSeries::SeriesTypeHorizontalStackedBar}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        TDesktopChart& chart = Fill(c.Type);
        ASSERT_EQ(chart.Series.size(), 3u);
        const auto qChart = MakeQtChart(chart);
        ASSERT_EQ(qChart->series().size(), 1);
        auto* bars = qobject_cast<QAbstractBarSeries*>(qChart->series().front());
        ASSERT_NE(bars, nullptr);
        EXPECT_EQ(bars->type(), c.Kind);
        ASSERT_EQ(bars->count(), 3);
        EXPECT_EQ(bars->barSets()[1]->label(), "Lyon");
        EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(1), 15.3); // rounded to one decimal
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bars->barSets()[i]->color(), Expected(palette, static_cast<size_t>(i)));
        }
        CheckDrawn(chart, QStringList{"Yes", "No", "Maybe"});
        Save(chart, "bars-" + std::to_string(c.Type));
    }
}

TEST_F(DesktopChartQt, LinesPiesAndDonuts) {
    TDesktopChart& lines = Fill(17);
    {
        const auto qChart = MakeQtChart(lines);
        ASSERT_EQ(qChart->series().size(), 3);
        auto* line = qobject_cast<QLineSeries*>(qChart->series()[2]);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->count(), 3);
        EXPECT_DOUBLE_EQ(line->at(2).y(), 11);
        EXPECT_EQ(line->pen().color(), Expected(palette, 2));
        EXPECT_TRUE(line->pointsVisible()); // type 17 shows its points
        EXPECT_EQ(line->pointLabelsFormat(), "@yPoint %"); // the value, with the value format's suffix
        lines.Legend.Visible = true; // the new property's theme hides it
        CheckDrawn(lines, QStringList{"Yes", "No", "Maybe"});
        Save(lines, "lines-17");
    }
    // Pies colour each point: slices take the palette in point order.
    TDesktopChart& pies = Fill(20, false);
    {
        const auto qChart = MakeQtChart(pies);
        ASSERT_EQ(qChart->series().size(), 3);
        auto* pie = qobject_cast<QPieSeries*>(qChart->series()[0]);
        ASSERT_NE(pie, nullptr);
        ASSERT_EQ(pie->count(), 3);
        EXPECT_DOUBLE_EQ(pie->slices()[1]->value(), 30);
        EXPECT_EQ(pie->slices()[1]->label(), "No");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pie->slices()[i]->color(), Expected(palette, static_cast<size_t>(i)));
        }
        CheckDrawn(pies, {});
        Save(pies, "pies-20");
    }
    // A donut's zero point exists but is null: it is not drawn.
    TDesktopChart& donuts = Fill(26, false);
    {
        ASSERT_EQ(donuts.Series[2]->Points.size(), 3u);
        EXPECT_TRUE(donuts.Series[2]->Points[1].Null);
        EXPECT_EQ(donuts.Series[0]->ExplodeBiggest, 10);
        const auto qChart = MakeQtChart(donuts);
        auto* donut = qobject_cast<QPieSeries*>(qChart->series()[2]);
        ASSERT_NE(donut, nullptr);
        EXPECT_GT(donut->holeSize(), 0);
        ASSERT_EQ(donut->count(), 2);
        EXPECT_EQ(donut->slices()[1]->label(), "Maybe");
        EXPECT_EQ(donut->slices()[1]->color(), Expected(palette, 2));
        CheckDrawn(donuts, {});
        Save(donuts, "donuts-26");
    }
}

TEST_F(DesktopChartQt, BubblesRadarsAndPointsWithTheirRegressionLine) {
    TDesktopChart& bubbles = Fill(31);
    {
        // Bubbles at X = row + 1, Y = 2 x max x (cell + 1), radius the value; axis 0 .. rows + 1.
        ASSERT_EQ(bubbles.Series.size(), 3u);
        const TChartPoint& point = bubbles.Series[1]->Points[2];
        EXPECT_DOUBLE_EQ(point.X, 2);
        EXPECT_DOUBLE_EQ(point.Y, 2 * 30 * 3);
        EXPECT_DOUBLE_EQ(point.Radius, 4);
        EXPECT_DOUBLE_EQ(bubbles.BottomAxis.Maximum, 4);
        EXPECT_FALSE(bubbles.AdjustAxisIncrementHandler);
        // Each bubble is drawn on its own, sized by its radius and marked with it in the value format.
        const auto qChart = MakeQtChart(bubbles);
        ASSERT_EQ(qChart->series().size(), 9);
        auto* scatter = qobject_cast<QScatterSeries*>(qChart->series()[4]);
        ASSERT_NE(scatter, nullptr);
        ASSERT_EQ(scatter->count(), 1);
        EXPECT_DOUBLE_EQ(scatter->at(0).y(), 120);
        EXPECT_EQ(scatter->color(), Expected(palette, 1));
        EXPECT_EQ(scatter->pointLabelsFormat(), "15.3 %");
        EXPECT_GT(scatter->markerSize(), qobject_cast<QScatterSeries*>(qChart->series()[5])->markerSize());
        CheckDrawn(bubbles, QStringList{"Yes", "No", "Maybe"});
        Save(bubbles, "bubbles-31");
    }
    TDesktopChart& radars = Fill(35);
    {
        const auto qChart = MakeQtChart(radars);
        EXPECT_EQ(qChart->chartType(), QChart::ChartTypePolar);
        ASSERT_EQ(qChart->series().size(), 3);
        auto* line = qobject_cast<QLineSeries*>(qChart->series()[0]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->count(), 4); // closed: the first point again at 360 degrees
        EXPECT_DOUBLE_EQ(line->at(1).y(), 30);
        EXPECT_EQ(line->color(), Expected(palette, 0));
        CheckDrawn(radars, QStringList{"Yes", "No", "Maybe"});
        Save(radars, "radars-35");
    }
    // A point chart: the points of a double-numeric cell come from the active correlation test.
    auto test = std::make_unique<TCorrelationTest>();
    test->Active = true;
    test->AddPoint(3, 5);
    test->AddPoint(9, 20);
    test->AddPoint(6, 12);
    test->Slope = 2;
    test->Intercept = 1;
    test->HigherColor = 0x00FF00;
    test->LineWidth = 5;
    crossTab.Tests().Add("TCorrelationTest", test.release());
    auto& results = crossTab.Results();
    auto cell = std::make_unique<TCellTab>(TCellKind::DoubleAnswerNum);
    cell->Key = "pairs";
    cell->ColName = "Pairs";
    cell->Respondents = std::make_unique<TCampaignRSArray>(4, false, true);
    for (int id = 1; id <= 3; ++id) {
        cell->Respondents->Add(1, id, true, nullptr);
    }
    results.Grid = {{cell.get()}};
    results.ValueTable = {{0}};
    results.Cells.push_back(std::move(cell));
    TDesktopChart& points = Fill(29);
    {
        ASSERT_EQ(points.Series.size(), 2u);
        EXPECT_EQ(points.Series[0]->Points.size(), 3u);
        const TChartSeries& line = *points.Series[1];
        EXPECT_EQ(line.Identifier, "CORREL");
        EXPECT_EQ(line.Title, "Linear regression line");
        ASSERT_EQ(line.Points.size(), 2u);
        EXPECT_DOUBLE_EQ(line.Points[0].X, 9);
        EXPECT_DOUBLE_EQ(line.Points[0].Y, 19);
        EXPECT_DOUBLE_EQ(line.Points[1].X, 3);
        EXPECT_DOUBLE_EQ(line.Points[1].Y, 7);
        const auto qChart = MakeQtChart(points);
        ASSERT_EQ(qChart->series().size(), 2);
        EXPECT_EQ(qChart->series()[0]->type(), QAbstractSeries::SeriesTypeScatter);
        EXPECT_EQ(qChart->series()[1]->type(), QAbstractSeries::SeriesTypeLine);
        EXPECT_EQ(qobject_cast<QXYSeries*>(qChart->series()[0])->count(), 3);
        // The line takes the test's own colour and width.
        EXPECT_EQ(line.Color, 0x00FF00);
        EXPECT_EQ(line.LinePen.Width, 5);
        const auto* drawnLine = qobject_cast<QXYSeries*>(qChart->series()[1]);
        EXPECT_EQ(drawnLine->pen().width(), 5);
        EXPECT_EQ(drawnLine->pen().color(), QColor(0, 255, 0));
        CheckDrawn(points, {});
        Save(points, "points-29");
    }
}

TEST_F(DesktopChartQt, CategoryNamesAreCutToTheRoomOfACroppingAxis) {
    const std::string longName(300, 'w');
    for (auto& row : crossTab.Results().Grid) {
        row[2]->LineName = longName;
    }
    TDesktopChart& chart = Fill(1);
    ASSERT_TRUE(chart.BottomAxis.CropLabels);
    auto categories = [&] {
        const auto qChart = MakeQtChart(chart);
        for (QAbstractAxis* axis : qChart->axes()) {
            if (auto* bar = qobject_cast<QBarCategoryAxis*>(axis)) {
                return bar->categories();
            }
        }
        return QStringList();
    };
    QStringList names = categories();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], "Yes"); // fits
    EXPECT_TRUE(names[2].endsWith(" ...")) << names[2].toStdString();
    EXPECT_LT(names[2].size(), 300);

    chart.BottomAxis.CropLabels = false;
    EXPECT_EQ(categories()[2].toStdString(), longName);
}
