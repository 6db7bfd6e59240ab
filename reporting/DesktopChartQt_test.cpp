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
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <QtWidgets/QGraphicsTextItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "analysis/CrossTabCells.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "reporting/ChartProperty.h"
#include "reporting/ChartThemes.h"
#include "reporting/DesktopChartFilling.h"
#include "reporting/DesktopChartQt.h"
#include "respondents/ObjectArray.h"

using namespace oxbrow;

namespace {

QColor ToQColorOf(TColor color) {
    const auto word = static_cast<uint32_t>(color);
    return QColor(static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF),
                  static_cast<int>((word >> 16) & 0xFF));
}

QColor Expected(const TColorArray& palette, size_t index) {
    return ToQColorOf(palette[index % palette.size()]);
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

    // Lays the cross tab out afresh: a row (series) per row name, a cell per answer name.
    void SetTable(const std::vector<std::string>& rows, const std::vector<std::string>& answers,
                  const std::vector<std::vector<double>>& values) {
        auto& results = crossTab.Results();
        results.Grid.clear();
        results.Cells.clear();
        results.ValueTable.clear();
        for (size_t r = 0; r < rows.size(); ++r) {
            std::vector<TCellTab*> row;
            for (const std::string& answer : answers) {
                auto cell = std::make_unique<TCellTab>(TCellKind::Answer);
                cell->Key = "k" + std::to_string(r);
                cell->ColName = rows[r];
                cell->LineName = answer;
                cell->Percent = true;
                row.push_back(cell.get());
                results.Cells.push_back(std::move(cell));
            }
            results.Grid.push_back(row);
            results.ValueTable.push_back(values[r]);
        }
    }

    // The name a category axis shows at a value (zero-width spaces that keep names distinct
    // removed); empty when it shows none there.
    static QString LabelAt(QCategoryAxis& axis, double value) {
        for (const QString& label : axis.categoriesLabels()) {
            if (std::abs(axis.endValue(label) - value) < 1e-6) {
                return Readable(label);
            }
        }
        return QString();
    }

    // A name as the axis holds it (markup: escaped, its lines joined by <br>) in plain text, its
    // lines joined by blanks.
    static QString Readable(QString text) {
        QTextDocument document;
        document.setHtml(text.remove(QChar(0x200B)));
        return Drawn(document.toPlainText());
    }

    // A text drawn, without the zero-width spaces that keep names distinct, its lines joined by blanks.
    static QString Drawn(QString text) {
        return text.remove(QChar(0x200B))
            .replace(QChar(0x2028), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    // Whether a shown category name is the point's name, whole, cut (" ..." after its head), for a
    // point without a name its number, or nothing.
    static bool Names(const QString& shown, const std::string& name, size_t index) {
        if (shown.isEmpty()) {
            return true; // left unnamed among categories too close to name each
        }
        const QString full = QString::fromStdString(name);
        if (full.isEmpty()) {
            return shown == QString::number(index + 1);
        }
        if (shown.endsWith(QStringLiteral(" ..."))) {
            return full.startsWith(shown.chopped(4));
        }
        if (shown.size() > 2 && shown.startsWith(QChar(0x2026)) && shown.endsWith(QChar(0x2026))) {
            return full.contains(shown.mid(1).chopped(1)); // where it differs from a name alike
        }
        if (const qsizetype ellipsis = shown.indexOf(QChar(0x2026)); ellipsis >= 0) {
            return full.startsWith(shown.left(ellipsis)) && full.endsWith(shown.mid(ellipsis + 1));
        }
        return shown == full;
    }

    // Whether a value axis attached to a series shows a point (a point beyond a fixed end is not
    // drawn).
    static bool OnAxes(QAbstractSeries& qSeries, const QPointF& point) {
        for (QAbstractAxis* axis : qSeries.attachedAxes()) {
            if (auto* values = qobject_cast<QValueAxis*>(axis)) {
                const double value = axis->orientation() == Qt::Horizontal ? point.x() : point.y();
                if (value < values->min() - 1e-9 || value > values->max() + 1e-9) {
                    return false;
                }
            }
        }
        return true;
    }

    // Draws the chart as a person sees it and checks the drawing against the desktop chart: the
    // plot keeps room; every series with points is drawn with its points whole inside the plot area
    // (a point beyond a fixed axis end is not drawn) and each point under its own category; each
    // visible mark (value labels and pie slice labels alike) is drawn once, inside the plot, over
    // no other text and no pie, in a colour that reads on what lies beneath it, and a mark that
    // finds no free place is left out (everyMark: none may be left out) - never one for a point the
    // axes do not show; no axis cuts its labels; value axes reach past the largest bar or stack;
    // the category axis names the categories, several pies or bubble columns are named, and the
    // legend names each entry once (an answer name given twice, twice).
    void CheckDrawn(const TDesktopChart& chart, const QStringList& categories, bool everyMark = true) {
        QChartView view(MakeQtChart(chart).release());
        view.resize(chart.Width, chart.Height);
        view.chart()->resize(QSizeF(view.size()));
        QCoreApplication::processEvents();
        (void)view.grab();
        QChart& qChart = *view.chart();
        const QRectF plot = qChart.plotArea().adjusted(-1, -1, 1, 1);
        EXPECT_EQ(qChart.legend()->isVisible(), chart.Legend.Visible);
        EXPECT_GE(plot.width(), chart.Width / 4.0) << "plot squeezed";
        EXPECT_GE(plot.height(), chart.Height / 4.0) << "plot squeezed";

        // The texts of the scene: marks (and pie names), and every other text shown.
        std::vector<QGraphicsSimpleTextItem*> marks;
        std::vector<QRectF> otherTexts;
        QStringList shownTexts;
        for (QGraphicsItem* item : view.scene()->items()) {
            if (!item->isVisible()) {
                continue;
            }
            if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
                if (simple->data(0).toString() == MarkItemTag) {
                    marks.push_back(simple);
                    shownTexts << simple->text();
                    continue;
                }
                shownTexts << simple->text();
                otherTexts.push_back(simple->sceneBoundingRect());
            } else if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                       text != nullptr && !text->toPlainText().isEmpty()) {
                const QString plain = text->toPlainText();
                shownTexts << plain;
                const double margin = text->document() != nullptr ? text->document()->documentMargin() : 0;
                otherTexts.push_back(text->sceneBoundingRect().adjusted(margin, margin, -margin, -margin));
                // Names are cut by the chart itself, after a blank; an axis that runs out of room
                // for a label cuts it straight after its head.
                const bool legend =
                    qChart.legend()->isVisible() &&
                    qChart.legend()->sceneBoundingRect().intersects(text->sceneBoundingRect());
                EXPECT_FALSE(!legend && plain.endsWith(QStringLiteral("...")) &&
                             !plain.endsWith(QStringLiteral(" ...")))
                    << "label cut by the axis: " << plain.toStdString();
            }
        }
        // The series drawn in Qt by chart series title.
        auto qSeriesOf = [&](const TChartSeries& series) {
            std::vector<QAbstractSeries*> found;
            for (QAbstractSeries* qSeries : qChart.series()) {
                if (qSeries->name() == QString::fromStdString(series.Title)) {
                    found.push_back(qSeries);
                }
            }
            return found;
        };
        size_t markedPoints = 0;
        for (const auto& series : chart.Series) {
            if (!series->Marks.Visible || series->Class == TSeriesClass::Bubble) {
                continue;
            }
            const std::vector<QAbstractSeries*> drawn = qSeriesOf(*series);
            for (size_t i = 0; i < series->Points.size(); ++i) {
                const TChartPoint& point = series->Points[i];
                if (point.Null) {
                    continue;
                }
                if (series->IsBar()) {
                    // Stacks give no mark to an empty stretch.
                    markedPoints += series->MultiBar != TMultiBar::Side && point.Y == 0 ? 0 : 1;
                } else if (series->Class == TSeriesClass::Pie || series->Class == TSeriesClass::Donut) {
                    markedPoints += point.Y != 0 ? 1 : 0; // a slice of nothing has no label
                } else if (!drawn.empty()) {
                    const double x =
                        series->Class == TSeriesClass::Radar
                            ? 360.0 * static_cast<double>(i) / static_cast<double>(series->Points.size())
                            : point.X;
                    markedPoints += OnAxes(*drawn.front(), QPointF(x, point.Y)) ? 1 : 0;
                }
            }
        }
        size_t pieNames = 0;
        for (QGraphicsSimpleTextItem* mark : marks) {
            pieNames +=
                std::any_of(chart.Series.begin(), chart.Series.end(),
                            [&](const auto& s) {
                                return s->IsCircled() && QString::fromStdString(s->Title) == mark->text();
                            })
                    ? 1
                    : 0;
        }
        if (everyMark) {
            EXPECT_EQ(marks.size() - pieNames, markedPoints) << "marks drawn";
        } else {
            EXPECT_LE(marks.size() - pieNames, markedPoints) << "marks drawn";
            EXPECT_TRUE(markedPoints == 0 || marks.size() > pieNames) << "no mark drawn";
        }
        // The pies' discs, where no mark may lie.
        std::vector<std::pair<QPointF, double>> discs;
        for (QAbstractSeries* qSeries : qChart.series()) {
            if (auto* pie = qobject_cast<QPieSeries*>(qSeries)) {
                const QRectF area = qChart.plotArea();
                discs.emplace_back(QPointF(area.left() + pie->horizontalPosition() * area.width(),
                                           area.top() + pie->verticalPosition() * area.height()),
                                   pie->pieSize() * std::min(area.width(), area.height()) / 2);
            }
        }
        // Each mark inside the plot, over no other text.
        for (size_t m = 0; m < marks.size(); ++m) {
            const QRectF box = marks[m]->sceneBoundingRect();
            SCOPED_TRACE(marks[m]->text().toStdString());
            EXPECT_TRUE(plot.contains(box)) << box.x() << ", " << box.y() << " in " << plot.x() << ", "
                                            << plot.y() << ", " << plot.width() << " x " << plot.height();
            for (const QRectF& other : otherTexts) {
                EXPECT_FALSE(box.adjusted(1, 1, -1, -1).intersects(other)) << "over another text";
            }
            for (size_t n = m + 1; n < marks.size(); ++n) {
                EXPECT_FALSE(box.adjusted(1, 1, -1, -1).intersects(marks[n]->sceneBoundingRect()))
                    << "over " << marks[n]->text().toStdString();
            }
            for (const auto& [centre, radius] : discs) {
                const QPointF nearest(std::clamp(centre.x(), box.left() + 1, box.right() - 1),
                                      std::clamp(centre.y(), box.top() + 1, box.bottom() - 1));
                EXPECT_GE(std::hypot(nearest.x() - centre.x(), nearest.y() - centre.y()), radius)
                    << "over a pie";
            }
        }
        // Each mark reads on the pixels beneath it (drawn without the marks' texts).
        for (QGraphicsSimpleTextItem* mark : marks) {
            mark->setVisible(false);
        }
        QCoreApplication::processEvents();
        const QImage beneath = view.grab().toImage();
        for (QGraphicsSimpleTextItem* mark : marks) {
            SCOPED_TRACE(mark->text().toStdString());
            const QColor ink = mark->brush().color();
            const QRect box = mark->sceneBoundingRect().toAlignedRect().intersected(beneath.rect());
            int poor = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    poor += Contrast(ink, beneath.pixelColor(x, y)) < 2.0 ? 1 : 0;
                }
            }
            EXPECT_LE(poor, box.width() * box.height() / 100) << "pixels too close to the text's colour";
        }

        const bool polar = qChart.chartType() == QChart::ChartTypePolar;
        for (const auto& series : chart.Series) {
            SCOPED_TRACE(series->Title);
            const QString title = QString::fromStdString(series->Title);
            int drawnPoints = 0;
            int legendEntries = 0;
            for (QAbstractSeries* qSeries : qChart.series()) {
                if (auto* xy = qobject_cast<QXYSeries*>(qSeries); xy != nullptr && xy->name() == title) {
                    EXPECT_TRUE(xy->isVisible());
                    // Whole: the marker, or the line's width, inside the plot area.
                    double reach = xy->pen().widthF() / 2;
                    if (auto* scatter = qobject_cast<QScatterSeries*>(xy)) {
                        reach = series->Class == TSeriesClass::Bubble ? 0 : scatter->markerSize() / 2;
                    }
                    reach = std::max(reach, 0.5);
                    for (const QPointF& point : xy->points()) {
                        ++drawnPoints;
                        if (!OnAxes(*xy, point)) {
                            continue; // beyond a fixed end of an axis
                        }
                        const QPointF at = qChart.mapToPosition(point, xy);
                        EXPECT_TRUE(
                            plot.contains(QRectF(at - QPointF(reach, reach), at + QPointF(reach, reach))))
                            << point.x() << ", " << point.y();
                    }
                    for (QLegendMarker* marker : qChart.legend()->markers(xy)) {
                        legendEntries += marker->isVisible() ? 1 : 0;
                    }
                    // Each point of a line or radar under its own category.
                    QCategoryAxis* axis = nullptr;
                    for (QAbstractAxis* attached : xy->attachedAxes()) {
                        if (attached->orientation() == Qt::Horizontal) {
                            axis = qobject_cast<QCategoryAxis*>(attached);
                        }
                    }
                    if (axis != nullptr && (series->Class == TSeriesClass::Line || polar)) {
                        const double count = static_cast<double>(series->Points.size());
                        for (size_t i = 0; i < series->Points.size(); ++i) {
                            const double at = polar
                                                  ? (i == 0 ? 360.0 : 360.0 * static_cast<double>(i) / count)
                                                  : static_cast<double>(i);
                            const QString shown = LabelAt(*axis, at);
                            EXPECT_TRUE(Names(shown, series->Points[i].Label, i))
                                << "point " << i << " " << series->Points[i].Label << " under "
                                << shown.toStdString();
                        }
                    }
                } else if (auto* pie = qobject_cast<QPieSeries*>(qSeries);
                           pie != nullptr && pie->name() == title) {
                    EXPECT_LT(pie->holeSize(), pie->pieSize()); // a ring, not a hole as large as the pie
                    drawnPoints += static_cast<int>(pie->count());
                    legendEntries = 1;
                    for (QPieSlice* slice : pie->slices()) {
                        // The slices' labels are marks, laid out with them.
                        EXPECT_FALSE(slice->isLabelVisible()) << slice->label().toStdString();
                    }
                    // Pies side by side are each named.
                    if (qChart.series().size() > 1) {
                        EXPECT_TRUE(shownTexts.contains(title)) << "pie not named";
                    }
                }
            }
            if (series->IsBar()) {
                drawnPoints += CheckBarCategories(chart, *series, qChart);
                legendEntries = 1;
            }
            if (std::any_of(series->Points.begin(), series->Points.end(),
                            [](const auto& p) { return !p.Null; })) {
                EXPECT_GT(drawnPoints, 0);
                if (chart.Legend.Visible && !series->IsCircled() && !series->IsBar()) {
                    // A bubble legend by values lists each bubble, any other legend each series once.
                    const bool eachBubble = series->Class == TSeriesClass::Bubble && chart.BubbleLegendHandler &&
                                            !BubbleGetLegendText(chart, 0, std::string()).empty();
                    const auto entries =
                        eachBubble ? std::count_if(series->Points.begin(), series->Points.end(),
                                                   [](const TChartPoint& p) { return !p.Null; })
                                   : 1;
                    EXPECT_EQ(legendEntries, series->ShowInLegend ? entries : 0);
                }
            }
            // Each bubble column is named.
            if (series->Class == TSeriesClass::Bubble) {
                EXPECT_TRUE(AxisNames(qChart).contains(title)) << "bubble column not named";
            }
        }
        // The legend names each entry once, or as often as the chart holds the name.
        if (chart.Legend.Visible) {
            auto held = [&](const QString& name) {
                qsizetype most = 0;
                qsizetype titles = 0;
                for (const auto& series : chart.Series) {
                    titles += QString::fromStdString(series->Title) == name ? 1 : 0;
                    qsizetype points = 0;
                    for (const TChartPoint& point : series->Points) {
                        points += QString::fromStdString(point.Label) == name ? 1 : 0;
                    }
                    most = std::max(most, points);
                }
                return std::max<qsizetype>({most, titles, 1});
            };
            QStringList entries;
            for (QLegendMarker* marker : qChart.legend()->markers()) {
                if (marker->isVisible()) {
                    entries << marker->label();
                    EXPECT_LE(entries.count(marker->label()), held(marker->label()))
                        << marker->label().toStdString() << " too often";
                }
            }
        }
        // Value axes reach past the largest bar and the largest stack.
        for (QAbstractSeries* qSeries : qChart.series()) {
            auto* bars = qobject_cast<QAbstractBarSeries*>(qSeries);
            if (bars == nullptr) {
                continue;
            }
            const bool stacked = bars->type() == QAbstractSeries::SeriesTypeStackedBar ||
                                 bars->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar;
            double largest = 0;
            double lowest = 0;
            for (int i = 0; i < bars->barSets().front()->count(); ++i) {
                double stack = 0;
                double under = 0;
                for (QBarSet* set : bars->barSets()) {
                    stack = stacked ? stack + std::max(0.0, set->at(i)) : std::max(stack, set->at(i));
                    under = stacked ? under + std::min(0.0, set->at(i)) : std::min(under, set->at(i));
                }
                largest = std::max(largest, stack);
                lowest = std::min(lowest, under);
            }
            for (QAbstractAxis* axis : bars->attachedAxes()) {
                if (auto* values = qobject_cast<QValueAxis*>(axis);
                    values != nullptr && qobject_cast<QCategoryAxis*>(axis) == nullptr) {
                    if (largest > 0) {
                        EXPECT_GT(values->max(), largest) << "value axis ends at the largest bar or stack";
                    }
                    EXPECT_LE(values->min(), lowest) << "value axis starts above the lowest bar or stack";
                }
            }
        }
        // A point chart shows its X scale.
        if (std::any_of(chart.Series.begin(), chart.Series.end(),
                        [](const auto& s) { return s->Class == TSeriesClass::Point; })) {
            bool xScale = false;
            for (QAbstractAxis* axis : qChart.axes(Qt::Horizontal)) {
                xScale = xScale || (axis->isVisible() && axis->labelsVisible() && axis->isLineVisible() &&
                                    axis->linePen().style() != Qt::NoPen);
            }
            EXPECT_TRUE(xScale) << "no X axis";
        }
        if (!categories.isEmpty()) {
            QStringList names = AxisNames(qChart);
            for (const auto& series : chart.Series) {
                if (series->Class == TSeriesClass::Bubble) {
                    names.removeAll(QString::fromStdString(series->Title));
                }
            }
            names.sort();
            QStringList expected = categories;
            expected.sort();
            EXPECT_EQ(names.join(", ").toStdString(), expected.join(", ").toStdString());
        }
    }

    // Each point of a bar series under its own category: a bar per category in every set, the
    // category named after the point (after the series when the series stacks its own points into
    // one bar), and a set of the series' or the point's name holding the point's value there. The
    // number of points found.
    static int CheckBarCategories(const TDesktopChart& chart, const TChartSeries& series, QChart& qChart) {
        std::vector<const TChartSeries*> bars;
        for (const auto& s : chart.Series) {
            if (s->IsBar()) {
                bars.push_back(s.get());
            }
        }
        const size_t index = static_cast<size_t>(std::find(bars.begin(), bars.end(), &series) - bars.begin());
        int found = 0;
        for (QAbstractSeries* qSeries : qChart.series()) {
            auto* qBars = qobject_cast<QAbstractBarSeries*>(qSeries);
            if (qBars == nullptr) {
                continue;
            }
            // Named each (a bar category axis), or every so many (a category axis on the bars'
            // positions 0, 1, ...).
            QBarCategoryAxis* axis = nullptr;
            QCategoryAxis* sparse = nullptr;
            for (QAbstractAxis* attached : qBars->attachedAxes()) {
                axis = axis != nullptr ? axis : qobject_cast<QBarCategoryAxis*>(attached);
                sparse = sparse != nullptr ? sparse : qobject_cast<QCategoryAxis*>(attached);
            }
            QStringList categories;
            if (axis != nullptr) {
                categories = axis->categories();
            } else if (sparse != nullptr) {
                const qsizetype count = qBars->barSets().front()->count();
                EXPECT_DOUBLE_EQ(sparse->min(), -0.5);
                EXPECT_DOUBLE_EQ(sparse->max(), static_cast<double>(count) - 0.5);
                EXPECT_GE(sparse->count(), std::min<qsizetype>(count, 5)) << "too few categories named";
                for (qsizetype i = 0; i < count; ++i) {
                    const QString label = LabelAt(*sparse, static_cast<double>(i));
                    categories << label;
                }
            } else {
                ADD_FAILURE() << "no category axis";
                return found;
            }
            for (QBarSet* set : qBars->barSets()) {
                EXPECT_EQ(set->count(), categories.size()) << "bars and categories";
            }
            const bool selfStack = series.MultiBar == TMultiBar::SelfStack;
            for (size_t i = 0; i < series.Points.size(); ++i) {
                const TChartPoint& point = series.Points[i];
                if (point.Null) {
                    continue;
                }
                // Horizontal bars under an inverted left axis run from the last category up.
                const bool reversed = series.Class == TSeriesClass::HorizBar && chart.LeftAxis.Inverted;
                const size_t category = selfStack  ? index
                                        : reversed ? static_cast<size_t>(categories.size()) - 1 - i
                                                   : i;
                if (category >= static_cast<size_t>(categories.size())) {
                    ADD_FAILURE() << "point " << i << " " << point.Label << " has no category";
                    continue;
                }
                const QString shown = Readable(categories[static_cast<qsizetype>(category)]);
                EXPECT_TRUE(Names(shown, selfStack ? series.Title : point.Label, category))
                    << "point " << i << " " << point.Label << " under " << shown.toStdString();
                const QList<QBarSet*> sets = qBars->barSets();
                const bool held = std::any_of(sets.begin(), sets.end(), [&](QBarSet* set) {
                    return (set->label() == QString::fromStdString(series.Title) ||
                            set->label() == QString::fromStdString(point.Label)) &&
                           std::abs(set->at(static_cast<qsizetype>(category)) - point.Y) < 1e-9;
                });
                EXPECT_TRUE(held) << "point " << i << " " << point.Label << " not drawn in its category";
                ++found;
            }
        }
        return found;
    }

    // The texts of the marks drawn on the chart.
    static QStringList DrawnMarks(const TDesktopChart& chart) {
        QChartView view(MakeQtChart(chart).release());
        view.resize(chart.Width, chart.Height);
        view.chart()->resize(QSizeF(view.size()));
        QCoreApplication::processEvents();
        QStringList texts;
        for (QGraphicsItem* item : view.scene()->items()) {
            if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item);
                simple != nullptr && simple->data(0).toString() == MarkItemTag) {
                texts << simple->text();
            }
        }
        return texts;
    }

    // The texts of the marks a person sees once the chart is drawn (the mark and its holder shown).
    static QStringList ShownMarks(const TDesktopChart& chart) {
        QChartView view(MakeQtChart(chart).release());
        view.resize(chart.Width, chart.Height);
        view.chart()->resize(QSizeF(view.size()));
        QCoreApplication::processEvents();
        (void)view.grab();
        QStringList texts;
        for (QGraphicsItem* item : view.scene()->items()) {
            auto* mark = dynamic_cast<QGraphicsSimpleTextItem*>(item);
            if (mark != nullptr && mark->data(0).toString() == MarkItemTag && mark->isVisible() &&
                mark->parentItem()->isVisible()) {
                texts << mark->text();
            }
        }
        return texts;
    }

    // The names on the category axes a person can read (the axis and its labels shown).
    static QStringList AxisNames(QChart& qChart) {
        QStringList names;
        for (QAbstractAxis* axis : qChart.axes()) {
            if (!axis->isVisible() || !axis->labelsVisible()) {
                continue;
            }
            if (auto* bar = qobject_cast<QBarCategoryAxis*>(axis)) {
                for (const QString& name : bar->categories()) {
                    names << Readable(name);
                }
            } else if (auto* category = qobject_cast<QCategoryAxis*>(axis)) {
                for (const QString& name : category->categoriesLabels()) {
                    names << Readable(name);
                }
            }
        }
        return names;
    }

    static double Contrast(const QColor& a, const QColor& b) {
        auto luminance = [](const QColor& c) {
            auto linear = [](int channel) {
                const double v = channel / 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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
        // Side-by-side horizontal bars hold their sets from the last series (the top bar of a group
        // is the first series').
        const bool fromLast = c.Type == 6;
        auto setOf = [&](int series) { return bars->barSets()[fromLast ? 2 - series : series]; };
        EXPECT_EQ(setOf(1)->label(), "Lyon");
        EXPECT_DOUBLE_EQ(setOf(1)->at(1), 15.3); // rounded to one decimal
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(setOf(i)->color(), Expected(palette, static_cast<size_t>(i)));
        }
        CheckDrawn(chart, QStringList{"Yes", "No", "Maybe"});
        EXPECT_TRUE(DrawnMarks(chart).contains("12.5 %"));
        Save(chart, "bars-" + std::to_string(c.Type));
        // White marks without a box, as another theme draws them, read outside the bars too.
        ApplyChartTheme(GetChartThemeClass(2), chart, 32);
        ASSERT_TRUE(chart.Series.front()->Marks.Transparent);
        CheckDrawn(chart, {});
        Save(chart, "bars-" + std::to_string(c.Type) + "-white-marks");
        ApplyChartTheme(GetChartThemeClass(14), chart, 32);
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
        EXPECT_TRUE(line->pointsVisible());              // type 17 shows its points
        EXPECT_TRUE(DrawnMarks(lines).contains("11 %")); // the value, with the value format's suffix
        lines.Legend.Visible = true;                     // the new property's theme hides it
        CheckDrawn(lines, QStringList{"Yes", "No", "Maybe"});
        Save(lines, "lines-17");
    }
    // Pies colour each point: slices take the palette in point order.
    TDesktopChart& pies = Fill(20, false);
    {
        pies.Legend.Visible = false;
        const auto qChart = MakeQtChart(pies);
        ASSERT_EQ(qChart->series().size(), 3);
        auto* pie = qobject_cast<QPieSeries*>(qChart->series()[0]);
        ASSERT_NE(pie, nullptr);
        ASSERT_EQ(pie->count(), 3);
        EXPECT_DOUBLE_EQ(pie->slices()[1]->value(), 30);
        EXPECT_EQ(pie->slices()[1]->label(), "No 30 %"); // no legend: the answer's name, then the value
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pie->slices()[i]->color(), Expected(palette, static_cast<size_t>(i)));
        }
        pies.Legend.Visible = true; // each answer once, though three pies show it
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
        EXPECT_EQ(donut->slices()[1]->label(), "11 %"); // the legend names the answers
        EXPECT_EQ(qChart->legend()->markers(donut)[1]->label(), "Maybe");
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

// A chart of one bubble series names each bubble in its legend, once its legend handler is set:
// the bubble's value, then its label; a chart of several bubble series names each series once.
TEST_F(DesktopChartQt, TheBubbleLegendNamesEachBubble) {
    // The entries the legend lists (Qt lays its entries out only once the legend is drawn, so the
    // entries left out are told by their mark).
    const auto shownEntries = [](std::unique_ptr<QChart> made) {
        QStringList entries;
        for (QLegendMarker* marker : made->legend()->markers()) {
            if (!marker->property("leftOutOfLegend").toBool()) {
                entries << marker->label();
            }
        }
        return entries;
    };
    SetTable({"Paris"}, {"Yes", "No <b>", "Maybe"}, {{12.5, 30, 7}});
    TDesktopChart& chart = Fill(31);
    chart.Legend.Visible = true;
    ASSERT_EQ(chart.Series.size(), 1u);
    EXPECT_EQ(shownEntries(MakeQtChart(chart)), QStringList{"Paris"}); // no handler yet
    UpdateChartSeries(chart, &crossTab, 31, nullptr);
    ASSERT_TRUE(chart.BubbleLegendHandler);
    EXPECT_EQ(shownEntries(MakeQtChart(chart)), (QStringList{"12.5 % Yes", "30 % No &lt;b&gt;", "7 % Maybe"}));
    CheckDrawn(chart, QStringList{"Yes", "No <b>", "Maybe"});
    Save(chart, "bubbles-legend-31");

    // Several bubble series: one entry each.
    SetTable({"Paris", "Lyon", "Nice"}, {"Yes", "No"}, {{1, 2}, {3, 4}, {5, 6}});
    TDesktopChart& several = Fill(31);
    several.Legend.Visible = true;
    UpdateChartSeries(several, &crossTab, 31, nullptr);
    EXPECT_EQ(shownEntries(MakeQtChart(several)), (QStringList{"Paris", "Lyon", "Nice"}));
}

// A line chart's value axis starts at 0 and reaches below the lowest value when one is negative.
TEST_F(DesktopChartQt, LinesOfValuesBelowZeroAreDrawnDownToThem) {
    const struct {
        const char* Name;
        std::vector<double> Values;
        double Low, High; // the axis' range lies around these
    } cases[] = {
        {"positive", {12, 30, 7}, 0, 30},
        {"mixed", {12, -30, 7}, -30, 12},
        {"all negative", {-12, -30, -7}, -30, 0},
    };
    for (const auto& c : cases) {
        for (const int type : {16, 17, 18}) {
            SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(type));
            SetTable({"Paris"}, {"Yes", "No", "Maybe"}, {c.Values});
            TDesktopChart& chart = Fill(type);
            const auto qChart = MakeQtChart(chart);
            QValueAxis* axis = nullptr;
            for (QAbstractAxis* attached : qChart->axes(Qt::Vertical)) {
                axis = axis != nullptr ? axis : qobject_cast<QValueAxis*>(attached);
            }
            ASSERT_NE(axis, nullptr);
            if (c.Low == 0) {
                EXPECT_DOUBLE_EQ(axis->min(), 0);
            } else {
                EXPECT_LT(axis->min(), c.Low);
            }
            EXPECT_GE(axis->max(), c.High);
            CheckDrawn(chart, {});
        }
    }
}

// A bubble's mark is drawn as written: an "@" stays single and a text that reads like one of the
// chart library's point tags is not replaced by a coordinate.
TEST_F(DesktopChartQt, BubbleMarksAreDrawnAsWritten) {
    const struct {
        const char* Label;
        const char* Drawn;
    } cases[] = {
        {"a@b.com", "a@b.com"},
        {"@xPoint and @yPoint", "@xPoint and @yPoint"},
        {"@@", "@@"},
    };
    for (const auto& c : cases) {
        TDesktopChart& bubbles = Fill(31);
        TChartSeries& series = *bubbles.Series[1];
        series.Marks.Style = TMarksStyle::Label;
        series.Points[1].Label = c.Label;
        const auto qChart = MakeQtChart(bubbles);
        auto* scatter = qobject_cast<QScatterSeries*>(qChart->series()[4]);
        ASSERT_NE(scatter, nullptr);
        const QString format = scatter->pointLabelsFormat();
        // What the library draws: its tags replaced, invisible characters taking no room.
        QString drawn = format;
        drawn.replace(QStringLiteral("@xPoint"), QStringLiteral("2"))
            .replace(QStringLiteral("@yPoint"), QStringLiteral("180"));
        drawn.remove(QChar(0x200B));
        EXPECT_EQ(drawn, QString::fromUtf8(c.Drawn)) << c.Label;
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

TEST_F(DesktopChartQt, MarksOfThinCrowdedAndDarkBarsStayReadable) {
    // Slivers in the stacks, equal bars side by side, and a palette of dark colours.
    crossTab.Results().ValueTable = {{0.4, 30, 7}, {0.5, 30, 4}, {44, 30, 11}};
    for (const int type : {1, 2, 6, 7, 11}) {
        SCOPED_TRACE(type);
        TDesktopChart& chart = Fill(type);
        ApplyChartPalette(chart, 9);
        CheckDrawn(chart, {});
        Save(chart, "crowded-bars-" + std::to_string(type));
    }
}

namespace {

// Data sets of the kinds that draw badly: many long names that begin alike, names given twice,
// slices of 1 %, negative values, a single category, a hundred points.
struct TDataSet {
    std::string Name;
    std::vector<std::string> Rows, Answers;
    std::vector<std::vector<double>> Values;
    bool Crowded; // more marks than room: some may be left out
};

std::vector<TDataSet> DataSets() {
    std::vector<TDataSet> sets;
    auto values = [](size_t rows, size_t count, auto value) {
        std::vector<std::vector<double>> table(rows);
        for (size_t r = 0; r < rows; ++r) {
            for (size_t i = 0; i < count; ++i) {
                table[r].push_back(value(r, i));
            }
        }
        return table;
    };
    std::vector<std::string> longNames;
    for (int i = 1; i <= 25; ++i) {
        longNames.push_back("Category of the answers given number " + std::to_string(10 + i));
    }
    sets.push_back(
        {"long-names",
         {"Paris", "Lyon"},
         longNames,
         values(2, 25, [](size_t r, size_t i) { return static_cast<double>((i * 7 + r * 5) % 23 + 1); }),
         true});
    sets.push_back({"repeated-names",
                    {"Paris", "Paris", "Nice"},
                    {"Yes", "No", "Other", "Other", ""},
                    {{30, 25, 20, 15, 10}, {12, 40, 8, 30, 10}, {5, 15, 35, 25, 20}},
                    false});
    std::vector<std::string> slices = {"Only answer given by nearly everyone"};
    for (const char* name :
         {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa"}) {
        slices.push_back(std::string(name) + " and a few more words");
    }
    sets.push_back(
        {"one-percent",
         {"Paris", "Lyon", "Nice"},
         slices,
         values(3, 11, [](size_t r, size_t i) { return i == 0 ? 90.0 : (r == 2 && i == 4 ? 0.0 : 1.0); }),
         true});
    sets.push_back({"negative",
                    {"Paris", "Lyon", "Nice"},
                    {"Yes", "No", "Maybe", "Never"},
                    {{-12.5, 30, -7, 4}, {20, -15.25, 4, -30}, {-9, 0, 11, 2}},
                    false});
    sets.push_back({"one-category", {"Paris", "Lyon", "Nice"}, {"Only answer"}, {{42}, {17}, {100}}, false});
    std::vector<std::string> hundred;
    for (int i = 1; i <= 100; ++i) {
        hundred.push_back("Answer " + std::to_string(i));
    }
    sets.push_back(
        {"hundred-points",
         {"Paris", "Lyon"},
         hundred,
         values(2, 100, [](size_t r, size_t i) { return static_cast<double>((i * 37 + r * 11) % 90 + 1); }),
         true});
    return sets;
}

} // namespace

TEST_F(DesktopChartQt, EveryPointStaysUnderItsOwnCategory) {
    // Long names cut to one text, and names given twice, on bars, lines and radars.
    for (const TDataSet& set : DataSets()) {
        if (set.Name != "long-names" && set.Name != "repeated-names" && set.Name != "hundred-points") {
            continue;
        }
        SetTable(set.Rows, set.Answers, set.Values);
        for (const int type : {1, 2, 6, 7, 17, 33}) {
            SCOPED_TRACE(set.Name + " " + std::to_string(type));
            TDesktopChart& chart = Fill(type);
            CheckDrawn(chart, {}, !set.Crowded);
            Save(chart, "categories-" + set.Name + "-" + std::to_string(type));
        }
    }
    // Two answers named "Other": the second one's bar under its own name, not under "No".
    SetTable({"Paris"}, {"Yes", "Other", "No", "Other"}, {{10, 20, 30, 40}});
    TDesktopChart& chart = Fill(1);
    const auto qChart = MakeQtChart(chart);
    auto* bars = qobject_cast<QAbstractBarSeries*>(qChart->series().front());
    ASSERT_NE(bars, nullptr);
    QBarCategoryAxis* axis = nullptr;
    for (QAbstractAxis* attached : bars->attachedAxes()) {
        axis = axis != nullptr ? axis : qobject_cast<QBarCategoryAxis*>(attached);
    }
    ASSERT_NE(axis, nullptr);
    ASSERT_EQ(axis->count(), 4);
    EXPECT_EQ(Readable(axis->at(3)), "Other");
    EXPECT_EQ(Readable(axis->at(2)), "No");
    EXPECT_DOUBLE_EQ(bars->barSets().back()->at(3), 40);
}

TEST_F(DesktopChartQt, SelfStackedBarsStackEachSeriesOwnPoints) {
    // One series of 40/25/20/10/5 %: one bar of five parts in the points' colours, reaching 100.
    SetTable({"Paris"}, {"A", "B", "C", "D", "E"}, {{40, 25, 20, 10, 5}});
    for (const int type : {11, 12, 13, 14}) {
        SCOPED_TRACE(type);
        TDesktopChart& chart = Fill(type, false);
        const auto qChart = MakeQtChart(chart);
        ASSERT_EQ(qChart->series().size(), 1);
        auto* bars = qobject_cast<QAbstractBarSeries*>(qChart->series().front());
        ASSERT_NE(bars, nullptr);
        EXPECT_EQ(bars->type(), type <= 12 ? QAbstractSeries::SeriesTypeStackedBar
                                           : QAbstractSeries::SeriesTypeHorizontalStackedBar);
        ASSERT_EQ(bars->count(), 5);
        double total = 0;
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(bars->barSets()[i]->count(), 1);
            total += bars->barSets()[i]->at(0);
            const auto word = static_cast<uint32_t>(chart.Series.front()->PointColor(chart, i));
            EXPECT_EQ(bars->barSets()[i]->color(),
                      QColor(static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF),
                             static_cast<int>((word >> 16) & 0xFF)));
        }
        EXPECT_NE(bars->barSets()[0]->color(), bars->barSets()[1]->color()); // coloured by point
        EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(0), 25);
        EXPECT_DOUBLE_EQ(total, 100);
        CheckDrawn(chart, {}); // no category names
        Save(chart, "self-stack-" + std::to_string(type));
    }
    // Three series: a bar each, its own points stacked, negative ones below 0.
    SetTable({"Paris", "Lyon", "Nice"}, {"Yes", "No", "Maybe"}, {{12.5, 30, 7}, {20, -15, 4}, {9, 0, 11}});
    TDesktopChart& chart = Fill(11);
    const auto qChart = MakeQtChart(chart);
    auto* bars = qobject_cast<QAbstractBarSeries*>(qChart->series().front());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 3);
    EXPECT_EQ(bars->barSets()[1]->label(), "No");
    EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(0), 30);
    EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(1), -15);
    CheckDrawn(chart, {});
    Save(chart, "self-stack-three");
}

TEST_F(DesktopChartQt, RadarsWithLongNamesKeepTheirCircle) {
    // Names that differ at their ends, and names that differ only in their middles: cut, each reads
    // differently.
    std::vector<std::string> ends, middles;
    const char* cities[] = {"Paris", "Lyon", "Nice", "Lille", "Brest", "Dijon", "Reims", "Tours"};
    for (int i = 1; i <= 8; ++i) {
        ends.push_back("A rather long answer text that goes on and on, number " + std::to_string(i));
        middles.push_back("Satisfaction with the service received in " + std::string(cities[i - 1]) +
                          " during the first wave of the survey");
    }
    for (const auto* names : {&ends, &middles}) {
        SetTable({"Paris", "Lyon"}, *names,
                 {{10, 20, 30, 40, 50, 60, 70, 80}, {80, 10, 60, 20, 40, 30, 50, 5}});
        for (const int type : {33, 34, 35}) {
            SCOPED_TRACE(std::to_string(type) + (names == &ends ? " ends" : " middles"));
            TDesktopChart& chart = Fill(type);
            for (const auto& series : chart.Series) {
                series->Marks.Visible = true;
            }
            CheckDrawn(chart, {});
            const auto qChart = MakeQtChart(chart);
            QStringList drawn = AxisNames(*qChart);
            drawn.removeDuplicates();
            EXPECT_EQ(drawn.size(), 8) << drawn.join(" | ").toStdString();
            Save(chart, "radar-long-names-" + std::to_string(type) + (names == &ends ? "" : "-middles"));
        }
    }
    // A wide chart, its legend beside the circle naming two long rows: the names round the circle
    // leave the circle its room.
    SetTable({middles[0], middles[1]}, ends,
             {{10, 20, 30, 40, 50, 60, 70, 80}, {80, 10, 60, 20, 40, 30, 50, 5}});
    for (const TLegendAlignment alignment : {TLegendAlignment::Left, TLegendAlignment::Right}) {
        SCOPED_TRACE(alignment == TLegendAlignment::Left ? "legend left" : "legend right");
        TDesktopChart& chart = Fill(33);
        chart.Width = 900;
        chart.Legend.Visible = true;
        chart.Legend.Alignment = alignment;
        CheckDrawn(chart, {}, false);
        const std::filesystem::path path =
            ArtefactFolder() / (std::string("radar-legend-beside-") +
                                (alignment == TLegendAlignment::Left ? "left" : "right") + ".png");
        ASSERT_TRUE(SaveChartPng(chart, path.string()));
    }
}

// A radar of one category draws each series as its spoke from the centre out to its value, a
// positive and a negative one alike, with a point only at the value.
TEST_F(DesktopChartQt, ARadarOfOneCategoryDrawsSpokesFromTheCentre) {
    SetTable({"Paris", "Lyon"}, {"First"}, {{40}, {-20}});
    for (const int type : {33, 34, 35}) {
        SCOPED_TRACE(type);
        const auto qChart = MakeQtChart(Fill(type));
        QValueAxis* radial = nullptr;
        for (QAbstractAxis* axis : qChart->axes()) {
            if (qobject_cast<QCategoryAxis*>(axis) == nullptr) { // the angular axis is one
                radial = qobject_cast<QValueAxis*>(axis);
            }
        }
        ASSERT_NE(radial, nullptr);
        std::vector<double> ends;
        for (QAbstractSeries* series : qChart->series()) {
            auto* line = qobject_cast<QLineSeries*>(series);
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(line->count(), 2);
            EXPECT_DOUBLE_EQ(line->at(0).y(), radial->min()); // the centre
            EXPECT_FALSE(
                line->pointConfiguration(0).value(QXYSeries::PointConfiguration::Visibility, true).toBool());
            EXPECT_TRUE(line->pointsVisible());
            ends.push_back(line->at(1).y());
        }
        EXPECT_EQ(ends, (std::vector<double>{40, -20}));
    }
}

TEST_F(DesktopChartQt, CrowdedLabelsTakeAFreePlaceOrNone) {
    const std::vector<TDataSet> sets = DataSets();
    auto set = [&](const std::string& name) -> const TDataSet& {
        return *std::find_if(sets.begin(), sets.end(), [&](const TDataSet& s) { return s.Name == name; });
    };
    struct Case {
        std::string Set;
        int Type;
        bool Legend;
    };
    // 1 % slices on pies side by side, with and without a legend; points below a fixed axis
    // minimum; a hundred bars.
    const Case cases[] = {{"one-percent", 20, false}, {"one-percent", 22, true},
                          {"one-percent", 26, false}, {"negative", 16, false},
                          {"negative", 34, false},    {"hundred-points", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Set + " " + std::to_string(c.Type));
        const TDataSet& data = set(c.Set);
        SetTable(data.Rows, data.Answers, data.Values);
        TDesktopChart& chart = Fill(c.Type);
        chart.Legend.Visible = c.Legend;
        for (const auto& series : chart.Series) {
            series->Marks.Visible = true;
        }
        CheckDrawn(chart, {}, false);
        Save(chart, "crowded-" + c.Set + "-" + std::to_string(c.Type));
    }
    // Point X values from -65 to 26300: every X label whole.
    auto test = std::make_unique<TCorrelationTest>();
    test->Active = true;
    const double xs[] = {-65, 10, 1200, 26300, 640};
    for (int i = 0; i < 5; ++i) {
        test->AddPoint(xs[i], i * 3.5);
    }
    crossTab.Tests().Add("TCorrelationTest", test.release());
    auto& results = crossTab.Results();
    auto cell = std::make_unique<TCellTab>(TCellKind::DoubleAnswerNum);
    cell->Key = "pairs";
    cell->ColName = "Pairs";
    cell->Respondents = std::make_unique<TCampaignRSArray>(6, false, true);
    for (int id = 1; id <= 5; ++id) {
        cell->Respondents->Add(1, id, true, nullptr);
    }
    results.Grid = {{cell.get()}};
    results.ValueTable = {{0}};
    results.Cells.push_back(std::move(cell));
    TDesktopChart& points = Fill(29);
    CheckDrawn(points, {}, false);
    Save(points, "crowded-points-29");
}

namespace {

// Whether each series that has something to show is seen in the picture: some pixels in its colour
// or its points' colours. A series whose values repeat another's of its kind may lie under it.
void CheckEachSeriesSeen(const TDesktopChart& chart, const QImage& image) {
    for (size_t s = 0; s < chart.Series.size(); ++s) {
        const TChartSeries& series = *chart.Series[s];
        SCOPED_TRACE(series.Title);
        const bool any = std::any_of(series.Points.begin(), series.Points.end(), [&](const TChartPoint& p) {
            return !p.Null && p.Y != 0;
        });
        const bool covered = std::any_of(chart.Series.begin(), chart.Series.end(), [&](const auto& other) {
            if (other.get() == &series || other->Class != series.Class ||
                other->Points.size() != series.Points.size()) {
                return false;
            }
            for (size_t i = 0; i < series.Points.size(); ++i) {
                if (other->Points[i].Y != series.Points[i].Y ||
                    other->Points[i].Null != series.Points[i].Null) {
                    return false;
                }
            }
            return true;
        });
        if (!any || covered) {
            continue;
        }
        // A series stacking its own points takes the colours of the first series' points.
        const TChartSeries& painter =
            series.MultiBar == TMultiBar::SelfStack ? *chart.Series.front() : series;
        std::vector<QColor> colours{ToQColorOf(series.Color)};
        for (size_t i = 0; i < painter.Points.size(); ++i) {
            colours.push_back(ToQColorOf(painter.PointColor(chart, static_cast<int>(i))));
        }
        int seen = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                seen += std::any_of(colours.begin(), colours.end(),
                                    [&](const QColor& c) {
                                        return std::abs(c.red() - pixel.red()) +
                                                   std::abs(c.green() - pixel.green()) +
                                                   std::abs(c.blue() - pixel.blue()) <
                                               40;
                                    })
                            ? 1
                            : 0;
            }
        }
        EXPECT_GE(seen, 12) << "series not seen: " << seen << " pixels near "
                            << colours.front().name().toStdString();
    }
}

} // namespace

TEST_F(DesktopChartQt, EveryChartTypeDrawsEveryDataSet) {
    const int types[] = {1,  2,  3,  4,  6,  7,  8,  9,  11, 12, 13, 14, 16, 17,
                         18, 20, 21, 22, 23, 24, 25, 26, 27, 31, 33, 34, 35};
    std::vector<TDataSet> sets = DataSets();
    sets.push_back(
        {"all-negative", {"Paris", "Lyon"}, {"Yes", "No", "Maybe"}, {{-12, -30, -7}, {-20, -5, -14}}, false});
    for (const TDataSet& set : sets) {
        SetTable(set.Rows, set.Answers, set.Values);
        for (const int type : types) {
            SCOPED_TRACE(set.Name + " " + std::to_string(type));
            TDesktopChart& chart = Fill(type);
            // Radars of negative values crowd their marks about the centre.
            CheckDrawn(chart, {}, !set.Crowded && !(set.Name == "negative" && type >= 33));
            CheckEachSeriesSeen(chart, RenderChartImage(chart));
            Save(chart, "all-" + set.Name + "-" + std::to_string(type));
        }
    }
}

// The cross tab's names are stored texts: a code-page name, a marked UTF-8 name and a plain one
// read the same as series names, categories and pie labels (the dashboards' pictures are drawn
// from the same chart).
TEST_F(DesktopChartQt, StoredNamesShowInTheirOwnCharacters) {
    struct Case {
        const char* Stored;
        const char* Shown; // UTF-8
    };
    const Case cases[] = {{"Tr\xE8s s\xFBr", "Tr\xC3\xA8s s\xC3\xBBr"},
                          {"\x07Tr\xC3\xA8s s\xC3\xBBr", "Tr\xC3\xA8s s\xC3\xBBr"},
                          {"Sure", "Sure"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shown);
        const QString shown = QString::fromUtf8(c.Shown);
        for (auto& row : crossTab.Results().Grid) {
            row[0]->LineName = c.Stored;
        }
        for (TCellTab* cell : crossTab.Results().Grid[0]) {
            cell->ColName = c.Stored;
        }
        {
            const auto qChart = MakeQtChart(Fill(1));
            auto* bars = qobject_cast<QAbstractBarSeries*>(qChart->series().front());
            ASSERT_NE(bars, nullptr);
            EXPECT_EQ(bars->barSets()[0]->label(), shown);
            QStringList categories;
            for (QAbstractAxis* axis : qChart->axes()) {
                if (auto* bar = qobject_cast<QBarCategoryAxis*>(axis)) {
                    categories = bar->categories();
                }
            }
            ASSERT_FALSE(categories.isEmpty());
            EXPECT_EQ(categories[0], shown);
        }
        TDesktopChart& pies = Fill(20, false);
        pies.Legend.Visible = false;
        const auto qChart = MakeQtChart(pies);
        auto* pie = qobject_cast<QPieSeries*>(qChart->series()[0]);
        ASSERT_NE(pie, nullptr);
        EXPECT_EQ(pie->name(), shown);
        EXPECT_EQ(pie->slices()[0]->label(), shown + " 12.5 %");
    }
}

// Names that look like markup are drawn as written: as categories, series and legend names and in
// the title, on every kind of chart (the dashboards' pictures are drawn from the same chart),
// whether stored in the code page, marked or in ASCII.
TEST_F(DesktopChartQt, NamesThatLookLikeMarkupAreDrawnAsWritten) {
    const std::vector<std::string> answers = {"x < y > z",        "A<B",
                                              "Blue <b>",         "<b>bold</b> answer",
                                              "Caf\xE9 <th\xE9>", "\x07\xC3\x89t\xC3\xA9 > <hiver"};
    const std::vector<std::string> rows = {"R&D <i>", "Blue <b>", "\x07<u>\xC3\xA9t\xC3\xA9</u>"};
    // The stored names above as they are written, in UTF-8.
    const std::map<std::string, std::string> written = {
        {"Caf\xE9 <th\xE9>", "Caf\xC3\xA9 <th\xC3\xA9>"},
        {"\x07\xC3\x89t\xC3\xA9 > <hiver", "\xC3\x89t\xC3\xA9 > <hiver"},
        {"\x07<u>\xC3\xA9t\xC3\xA9</u>", "<u>\xC3\xA9t\xC3\xA9</u>"}};
    SetTable(rows, answers, {{10, 20, 30, 40, 15, 25}, {40, 30, 20, 10, 25, 15}, {5, 10, 15, 20, 25, 30}});
    property->MainChart->Title.Lines = {"Sales <u>x</u> & more"};
    property->MainChart->Title.Visible = true;
    for (const int type : {1, 6, 11, 17, 20, 31, 34}) {
        SCOPED_TRACE(type);
        TDesktopChart& chart = Fill(type, type != 20);
        chart.Legend.Visible = true;
        chart.Title.Lines = {"Sales <u>x</u> & more"};
        chart.Title.Visible = true;
        QChartView view(MakeQtChart(chart).release());
        view.resize(chart.Width, chart.Height);
        view.chart()->resize(QSizeF(view.size()));
        QCoreApplication::processEvents();
        (void)view.grab();
        QStringList drawn; // the texts as Qt draws them
        for (QGraphicsItem* item : view.scene()->items()) {
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && item->isVisible()) {
                drawn << Drawn(text->toPlainText());
            } else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item);
                       simple != nullptr && item->isVisible()) {
                drawn << Drawn(simple->text());
            }
        }
        // Whole, or cut where the room is short (a radar's names), " ..." after the head.
        auto expectDrawn = [&](const std::string& stored) {
            const auto it = written.find(stored);
            const std::string name = it != written.end() ? it->second : stored;
            const QString full = QString::fromStdString(name);
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                    [&](const QString& text) {
                                        return text == full || (text.endsWith(QStringLiteral(" ...")) &&
                                                                full.startsWith(text.chopped(4)));
                                    }))
                << name << " not among: " << drawn.join(" | ").toStdString();
        };
        expectDrawn("Sales <u>x</u> & more");
        // The answers and the rows, on the axes, in the legend or under the pies (self-stacked
        // columns leave their bars unnamed).
        for (const auto* names : {&answers, &rows}) {
            if (type == 11 && names == &rows) {
                continue;
            }
            for (const std::string& name : *names) {
                expectDrawn(name);
            }
        }
        Save(chart, "markup-names-" + std::to_string(type));
    }
}

// A colour stored as a system colour (the desktop's highlight) is drawn as that colour.
TEST_F(DesktopChartQt, SystemColoursAreDrawnAsTheirColour) {
    TDesktopChart& chart = Fill(1);
    chart.Series[0]->Color = -16777203;
    const auto qChart = MakeQtChart(chart);
    auto* bars = qobject_cast<QAbstractBarSeries*>(qChart->series().front());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->barSets()[0]->color(), QColor(0x33, 0x99, 0xFF));
}

namespace {

// The bars of one colour in a picture, from the top down: the widest run of that colour in each
// band of pixel rows that holds it.
std::vector<int> BarLengthsTopDown(const QImage& image, const QColor& color) {
    auto near = [&](const QColor& c) {
        return std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                   std::abs(c.blue() - color.blue()) <
               30;
    };
    std::vector<int> lengths;
    bool inBar = false;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run += near(image.pixelColor(x, y)) ? 1 : 0;
        }
        if (run > 3) {
            if (!inBar) {
                lengths.push_back(0);
            }
            lengths.back() = std::max(lengths.back(), run);
        }
        inBar = run > 3;
    }
    return lengths;
}

} // namespace

// Horizontal bars list the first category at the top, its name beside it.
TEST_F(DesktopChartQt, HorizontalBarsListTheFirstCategoryAtTheTop) {
    SetTable({"Paris"}, {"First", "Second", "Third"}, {{90, 50, 10}});
    for (const int type : {6, 7, 8, 9}) {
        SCOPED_TRACE(type);
        TDesktopChart& chart = Fill(type);
        ASSERT_TRUE(chart.LeftAxis.Inverted);
        const QImage image = RenderChartImage(chart);
        const std::vector<int> bars = BarLengthsTopDown(image, ToQColorOf(chart.Series[0]->Color));
        ASSERT_EQ(bars.size(), 3u);
        EXPECT_GT(bars[0], bars[1]);
        EXPECT_GT(bars[1], bars[2]);
        // The names from the top down.
        QChartView view(MakeQtChart(chart).release());
        view.resize(chart.Width, chart.Height);
        view.chart()->resize(QSizeF(view.size()));
        QCoreApplication::processEvents();
        (void)view.grab();
        std::vector<std::pair<double, QString>> names;
        for (QGraphicsItem* item : view.scene()->items()) {
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && item->isVisible()) {
                const QString plain = Drawn(text->toPlainText());
                if (plain == "First" || plain == "Second" || plain == "Third") {
                    names.emplace_back(text->sceneBoundingRect().center().y(), plain);
                }
            }
        }
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[0].second, "First");
        EXPECT_EQ(names[2].second, "Third");
        CheckDrawn(chart, QStringList{"First", "Second", "Third"});
        Save(chart, "horizontal-order-" + std::to_string(type));
    }
}

// The top of each bar of one colour in a picture, from the top down: the first pixel row of each
// band that holds a run of that colour longer than a legend's swatch.
static std::vector<int> BarTopsTopDown(const QImage& image, const QColor& color) {
    auto near = [&](const QColor& c) {
        return std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                   std::abs(c.blue() - color.blue()) <
               30;
    };
    std::vector<int> tops;
    bool inBar = false;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run += near(image.pixelColor(x, y)) ? 1 : 0;
        }
        if (run > 40 && !inBar) {
            tops.push_back(y);
        }
        inBar = run > 40;
    }
    return tops;
}

// Side-by-side horizontal bars read from the top down as their categories do: in each group the
// first series' bar is the top one, its mark beside it, and the legend names the series in order.
TEST_F(DesktopChartQt, SideBySideHorizontalBarsListTheFirstSeriesAtTheTop) {
    SetTable({"Paris", "Lyon"}, {"First", "Second"}, {{90, 80}, {30, 20}});
    for (const int type : {6, 8}) {
        SCOPED_TRACE(type);
        TDesktopChart& chart = Fill(type);
        ASSERT_TRUE(chart.LeftAxis.Inverted);
        ASSERT_EQ(chart.Series.size(), 2u);
        ASSERT_EQ(chart.Series[0]->MultiBar, TMultiBar::Side);
        Save(chart, "horizontal-series-order-" + std::to_string(type));
        const QImage image = RenderChartImage(chart);
        const std::vector<int> paris = BarTopsTopDown(image, ToQColorOf(chart.Series[0]->Color));
        const std::vector<int> lyon = BarTopsTopDown(image, ToQColorOf(chart.Series[1]->Color));
        ASSERT_EQ(paris.size(), 2u);
        ASSERT_EQ(lyon.size(), 2u);
        for (size_t group = 0; group < 2; ++group) {
            EXPECT_LT(paris[group], lyon[group]) << "group " << group;
        }
        EXPECT_LT(lyon[0], paris[1]); // the first category's group above the second's

        chart.Legend.Visible = true; // the theme hides it
        QChartView view(MakeQtChart(chart).release());
        view.resize(chart.Width, chart.Height);
        view.chart()->resize(QSizeF(view.size()));
        QCoreApplication::processEvents();
        (void)view.grab();
        double mark90 = -1, mark30 = -1;
        std::vector<std::pair<QPointF, QString>> legend;
        for (QGraphicsItem* item : view.scene()->items()) {
            if (!item->isVisible()) {
                continue;
            }
            if (auto* mark = dynamic_cast<QGraphicsSimpleTextItem*>(item);
                mark != nullptr && mark->data(0).toString() == MarkItemTag) {
                const double y = mark->sceneBoundingRect().center().y();
                if (mark->text().startsWith("90")) {
                    mark90 = y;
                } else if (mark->text().startsWith("30")) {
                    mark30 = y;
                }
            } else if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) {
                const QString plain = Drawn(text->toPlainText());
                if (plain == "Paris" || plain == "Lyon") {
                    legend.emplace_back(text->sceneBoundingRect().center(), plain);
                }
            }
        }
        ASSERT_GE(mark90, 0);
        ASSERT_GE(mark30, 0);
        EXPECT_LT(mark90, mark30) << "the first series' mark beside its bar";
        EXPECT_GT(mark90, paris[0] - 20);
        ASSERT_EQ(legend.size(), 2u);
        std::sort(legend.begin(), legend.end(), [](const auto& a, const auto& b) {
            return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
        });
        EXPECT_EQ(legend[0].second, "Paris");
    }
}

// Up to eight categories named with up to fourteen characters: each name drawn whole under columns,
// beside horizontal bars, under lines (wrapped or upright where it does not fit across) and round
// radars.
TEST_F(DesktopChartQt, ShortCategoryNamesAreDrawnWhole) {
    std::vector<std::string> fourteen;
    for (int i = 1; i <= 8; ++i) {
        fourteen.push_back("Questionnaire" + std::to_string(i));
    }
    const std::vector<std::vector<std::string>> sets = {
        {"Big", "One a", "One b", "One c", "One d", "One e", "Two", "Three"},
        {"Pas de r\xC3\xA9ponse", "Oui", "Non", "Peut-\xC3\xAAtre"},
        fourteen,
        {"Tr\xC3\xA8s satisfait", "Satisfait", "Pas satisfait", "Tr\xC3\xA8s m\xC3\xA9\x63ontent", "Neutre",
         "Ne sait pas", "Sans avis", "PAS DE R\xC3\x89PONSE"}};
    for (const auto& answers : sets) {
        std::vector<double> values;
        for (size_t i = 0; i < answers.size(); ++i) {
            values.push_back(static_cast<double>(10 + 7 * i));
        }
        std::vector<std::string> stored;
        for (const std::string& answer : answers) {
            stored.push_back("\x07" + answer); // marked UTF-8
        }
        SetTable({"Paris", "Lyon"}, stored, {values, values});
        for (const int type : {1, 2, 3, 4, 6, 7, 8, 9, 16, 17, 18, 33, 34, 35}) {
            SCOPED_TRACE(answers.front() + " " + std::to_string(type));
            TDesktopChart& chart = Fill(type);
            QChartView view(MakeQtChart(chart).release());
            view.resize(chart.Width, chart.Height);
            view.chart()->resize(QSizeF(view.size()));
            QCoreApplication::processEvents();
            (void)view.grab();
            QStringList drawn;
            for (QGraphicsItem* item : view.scene()->items()) {
                if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                    text != nullptr && item->isVisible()) {
                    drawn << Drawn(text->toPlainText());
                }
            }
            for (const std::string& answer : answers) {
                EXPECT_TRUE(drawn.contains(QString::fromStdString(answer)))
                    << answer << " not among: " << drawn.join(" | ").toStdString();
            }
            Save(chart, "whole-names-" + std::to_string(&answers - sets.data()) + "-" + std::to_string(type));
        }
    }
}

// Three pies of four slices, their labels naming the answers: each label drawn whole, the pies
// leaving them the room.
TEST_F(DesktopChartQt, PieLabelsHaveRoomToBeWhole) {
    SetTable({"Paris", "Lyon", "Nice"}, {"Yes", "No", "Maybe", "Other"},
             {{30, 25, 20, 25}, {12, 40, 8, 40}, {5, 15, 35, 45}});
    for (const bool legend : {false, true}) {
        SCOPED_TRACE(legend);
        TDesktopChart& chart = Fill(20);
        chart.Legend.Visible = legend;
        int labels = 0;
        for (const QString& mark : ShownMarks(chart)) {
            if (mark.endsWith(QStringLiteral(" %"))) {
                ++labels;
                EXPECT_FALSE(mark.contains(QChar(0x2026))) << mark.toStdString();
            }
        }
        EXPECT_EQ(labels, 12);
        CheckDrawn(chart, {});
        Save(chart, std::string("pie-labels-") + (legend ? "legend" : "names"));
    }
    // One pie of eight answers of fourteen characters, its biggest slice pulled out or not: each
    // label whole, its answer and its value.
    std::vector<std::string> names;
    std::vector<double> values;
    for (int i = 1; i <= 8; ++i) {
        names.push_back("Questionnaire" + std::to_string(i));
        values.push_back(10 + 3 * i);
    }
    SetTable({"Paris"}, names, {values});
    for (const int type : {20, 22, 24, 26}) {
        SCOPED_TRACE(type);
        TDesktopChart& chart = Fill(type);
        chart.Legend.Visible = false; // the labels name the answers
        const QStringList drawn = ShownMarks(chart);
        for (size_t i = 0; i < names.size(); ++i) {
            const QString label = QString::fromStdString(names[i]) + ' ' + QString::number(values[i]) + " %";
            EXPECT_TRUE(drawn.contains(label))
                << label.toStdString() << " not among: " << drawn.join(" | ").toStdString();
        }
        CheckDrawn(chart, {});
        Save(chart, "pie-labels-eight-" + std::to_string(type));
    }
    // Four pies whose labels cannot all be whole beside them: the pies small, in the grid that
    // leaves the labels the most room; each label keeps its answer's name, or ten characters of it.
    const std::vector<std::string> answers = {"Pas de r\xC3\xA9ponse", "Oui", "Non", "Sans avis"};
    std::vector<std::string> stored;
    for (const std::string& answer : answers) {
        stored.push_back("\x07" + answer); // marked UTF-8
    }
    SetTable({"Paris", "Lyon", "Nice", "Lille"}, stored,
             {{30, 25, 20, 25}, {12, 40, 8, 40}, {5, 15, 35, 45}, {50, 10, 15, 25}});
    TDesktopChart& chart = Fill(20);
    chart.Legend.Visible = false;
    int labels = 0;
    for (const QString& mark : ShownMarks(chart)) {
        const QString head = mark.endsWith(QChar(0x2026)) ? mark.chopped(1) : QString();
        const bool named = std::any_of(answers.begin(), answers.end(), [&](const std::string& answer) {
            const QString name = QString::fromStdString(answer);
            return mark.startsWith(name + ' ') || (head.size() >= 10 && name.startsWith(head));
        });
        const bool pieName = QStringList{"Paris", "Lyon", "Nice", "Lille"}.contains(mark);
        EXPECT_TRUE(named || pieName) << mark.toStdString();
        labels += named ? 1 : 0;
    }
    EXPECT_EQ(labels, 16);
    CheckDrawn(chart, {});
    Save(chart, "pie-labels-four-pies");
}

// A null point of a radar (a donut's zero turned into a radar keeps its null points) is not drawn:
// the line joins the points beside it, with no mark and no part in the radial range.
TEST_F(DesktopChartQt, RadarsLeaveTheirNullPointsOut) {
    for (const size_t null : {size_t{0}, size_t{2}}) {
        std::vector<double> values = {40, 30, 20, 10};
        values[null] = 500;
        SetTable({"Paris"}, {"First", "Second", "Third", "Fourth"}, {values});
        for (const int type : {33, 34, 35}) {
            SCOPED_TRACE(std::to_string(type) + " null at " + std::to_string(null));
            TDesktopChart& chart = Fill(type);
            chart.Series[0]->Points[null].Null = true;
            chart.Series[0]->Marks.Visible = true;
            const auto qChart = MakeQtChart(chart);
            auto* line = qobject_cast<QLineSeries*>(qChart->series().front());
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(line->count(), 4); // three points and the one closing the circle
            for (const QPointF& point : line->points()) {
                EXPECT_NE(point.y(), 500);
            }
            for (QAbstractAxis* axis : qChart->axes()) {
                if (qobject_cast<QCategoryAxis*>(axis) == nullptr) { // the angular axis is one
                    EXPECT_LT(qobject_cast<QValueAxis*>(axis)->max(), 100);
                }
            }
            CheckDrawn(chart, {});
            Save(chart, "radar-null-" + std::to_string(type) + "-" + std::to_string(null));
        }
    }
    // Six categories, the first null: the line from the last point to the second runs straight, past
    // the centre, not through it.
    SetTable({"Paris"}, {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"},
             {{500, 17, 24, 31, 38, 45}});
    for (const int type : {33, 34, 35}) {
        SCOPED_TRACE(std::to_string(type) + " null first of six");
        TDesktopChart& chart = Fill(type);
        chart.Series[0]->Points[0].Null = true;
        const QColor colour = ToQColorOf(chart.Series[0]->Color);
        QChartView view(MakeQtChart(chart).release());
        view.setRenderHint(QPainter::Antialiasing);
        view.resize(chart.Width, chart.Height);
        view.chart()->resize(QSizeF(view.size()));
        QCoreApplication::processEvents();
        const QImage image = view.grab().toImage();
        auto* line = qobject_cast<QLineSeries*>(view.chart()->series().front());
        ASSERT_NE(line, nullptr);
        QValueAxis* radial = nullptr;
        for (QAbstractAxis* axis : line->attachedAxes()) {
            radial = qobject_cast<QCategoryAxis*>(axis) == nullptr ? qobject_cast<QValueAxis*>(axis) : radial;
        }
        ASSERT_NE(radial, nullptr);
        const QPoint centre = view.chart()->mapToPosition(QPointF(0, radial->min()), line).toPoint();
        int near = 0;
        for (int y = centre.y() - 4; y <= centre.y() + 4; ++y) {
            for (int x = centre.x() - 4; x <= centre.x() + 4; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                near += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                                    std::abs(pixel.blue() - colour.blue()) <
                                60
                            ? 1
                            : 0;
            }
        }
        EXPECT_EQ(near, 0) << "the line runs through the centre";
        CheckDrawn(chart, {});
        Save(chart, "radar-null-first-of-six-" + std::to_string(type));
    }
}

// A legend above or under the plot names each entry whole, eight answers of fourteen characters
// too, and eight of three words in rows of their own, above or under a plot (a pie's too) that
// gives them room: the legend of colours per answer (columns, self-stacked bars, a pie) is where
// they are named. Entries too many for rows in the chart's room share one row, inside the chart.
TEST_F(DesktopChartQt, LegendEntriesAreDrawnWhole) {
    struct Case {
        std::string Name;
        std::vector<std::string> Names;
        bool Whole;
    };
    std::vector<Case> cases = {{"fourteen", {}, true}, {"words", {}, true}, {"hundred", {}, false}};
    for (int i = 1; i <= 8; ++i) {
        cases[0].Names.push_back("Questionnaire" + std::to_string(i));
        cases[1].Names.push_back("Tres satisfait de l'ete " + std::to_string(i));
    }
    for (int i = 1; i <= 100; ++i) {
        cases[2].Names.push_back(std::string(200, 'W') + std::to_string(i));
    }
    for (const Case& c : cases) {
        std::vector<double> values;
        for (size_t i = 0; i < c.Names.size(); ++i) {
            values.push_back(static_cast<double>(10 + 3 * i));
        }
        SetTable({"Paris"}, c.Names, {values});
        for (const TLegendAlignment alignment : {TLegendAlignment::Bottom, TLegendAlignment::Top}) {
            for (const int type : {1, 11, 16, 20}) {
                const std::string place = alignment == TLegendAlignment::Top ? "top" : "bottom";
                SCOPED_TRACE(c.Name + " " + std::to_string(type) + " " + place);
                TDesktopChart& chart = Fill(type, false);
                chart.Legend.Visible = true; // the theme hides it
                chart.Legend.Alignment = alignment;
                QChartView view(MakeQtChart(chart).release());
                view.resize(chart.Width, chart.Height);
                view.chart()->resize(QSizeF(view.size()));
                QCoreApplication::processEvents();
                (void)view.grab();
                const QRectF legend = view.chart()->legend()->sceneBoundingRect();
                const QRectF plot = view.chart()->plotArea();
                EXPECT_FALSE(legend.intersects(plot));
                EXPECT_TRUE(QRectF(0, 0, chart.Width, chart.Height).contains(legend));
                QStringList drawn;
                std::vector<QPointF> places; // of the names, in the order drawn
                for (QGraphicsItem* item : view.scene()->items()) {
                    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                        text != nullptr && item->isVisible() &&
                        legend.contains(item->sceneBoundingRect().center())) {
                        drawn << Drawn(text->toPlainText());
                        places.push_back(item->sceneBoundingRect().center());
                        EXPECT_TRUE(
                            QRectF(0, 0, chart.Width, chart.Height).contains(item->sceneBoundingRect()));
                    }
                }
                // Read in rows from the top down: the first name before the last.
                const auto first = drawn.indexOf(QString::fromStdString(c.Names.front()));
                const auto last = drawn.indexOf(QString::fromStdString(c.Names.back()));
                if (first >= 0 && last >= 0) {
                    const QPointF a = places[static_cast<size_t>(first)],
                                  b = places[static_cast<size_t>(last)];
                    EXPECT_TRUE(a.y() < b.y() - 1 || (std::abs(a.y() - b.y()) <= 1 && a.x() < b.x()));
                }
                const bool perAnswer = type != 16; // a line names its series
                for (const std::string& name : perAnswer ? c.Names : std::vector<std::string>{"Paris"}) {
                    EXPECT_TRUE(!c.Whole || drawn.contains(QString::fromStdString(name)))
                        << name << " not among: " << drawn.join(" | ").toStdString();
                }
                CheckDrawn(chart, {}, false);
                Save(chart, "legend-rows-" + c.Name + "-" + std::to_string(type) + "-" + place);
            }
        }
    }
}
