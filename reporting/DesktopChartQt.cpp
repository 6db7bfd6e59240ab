#include "reporting/DesktopChartQt.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "Commun/TextMetrics.h"
#include "reporting/DesktopChart.h"
#include "reporting/DesktopChartFilling.h"

namespace oxbrow {

namespace {

QColor ToQColor(TColor color) {
    const auto word = static_cast<uint32_t>(color);
    return QColor(static_cast<int>(word & 0xFFu), static_cast<int>((word >> 8) & 0xFFu),
                  static_cast<int>((word >> 16) & 0xFFu));
}

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont ToQFont(const TChartFont& font) {
    QFont result(ToQString(font.Name));
    result.setPointSize(std::max(font.Size, 1));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    result.setStrikeOut(font.StrikeOut);
    return result;
}

QPen ToQPen(const TChartPen& pen) {
    if (!pen.Visible) {
        return QPen(Qt::NoPen);
    }
    QPen result(ToQColor(pen.Color));
    result.setWidth(pen.Width);
    result.setStyle(pen.Style == TChartPenStyle::Dash ? Qt::DashLine : pen.Style == TChartPenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    return result;
}

QBrush Background(TColor color, const TChartGradient& gradient, const QSizeF& size) {
    if (!gradient.Visible) {
        return QBrush(ToQColor(color));
    }
    QPointF from(0, 0);
    QPointF to(0, size.height());
    switch (gradient.Direction) {
    case TGradientDirection::TopBottom:
        break;
    case TGradientDirection::BottomTop:
        std::swap(from, to);
        break;
    case TGradientDirection::LeftRight:
        to = QPointF(size.width(), 0);
        break;
    case TGradientDirection::RightLeft:
        from = QPointF(size.width(), 0);
        to = QPointF(0, 0);
        break;
    }
    QLinearGradient linear(from, to);
    linear.setColorAt(0, ToQColor(gradient.StartColor));
    if (gradient.MidColor != -1) {
        linear.setColorAt(0.5, ToQColor(gradient.MidColor));
    }
    linear.setColorAt(1, ToQColor(gradient.EndColor));
    return QBrush(linear);
}

QString TitleText(const TChartTitle& title) {
    if (!title.Visible) {
        return QString();
    }
    QStringList lines;
    for (const auto& line : title.Lines) {
        lines << ToQString(line);
    }
    return lines.join('\n');
}

// The label format of a series' marks: the value tag followed by the value format's suffix.
QString MarkFormat(const TChartSeries& series, const char* tag) {
    return QString::fromLatin1(tag) + (series.ValueFormat.find('%') != std::string::npos ? " %" : "");
}

// Widths measured in the font the axis draws its labels with.
class TAxisFontMetrics : public TTextMetrics {
public:
    explicit TAxisFontMetrics(const QFont& font) : fMetrics(font) {}
    void SetPixelsPerInch(int) override {}
    int TextWidth(std::string_view text) override {
        return fMetrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    int WideTextWidth(std::u16string_view text) override {
        return fMetrics.horizontalAdvance(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }

private:
    QFontMetrics fMetrics;
};

// The category names of an axis that crops its labels, cut to the room each one has: a quarter of
// the chart's width on the left axis, the distance between two categories on the bottom axis.
QStringList CroppedLabels(const TDesktopChart& chart, bool left, const QStringList& labels) {
    const TChartAxis& axis = left ? chart.LeftAxis : chart.BottomAxis;
    if (!axis.CropLabels || labels.isEmpty()) {
        return labels;
    }
    TDesktopChart room;
    room.Width = chart.Width;
    room.LeftAxis = chart.LeftAxis;
    room.BottomAxis = chart.BottomAxis;
    TAxisFontMetrics metrics(ToQFont(axis.LabelsFont));
    // The plot area takes about nine tenths of the chart's width.
    const int spacing = static_cast<int>(2.0 * chart.Width * 0.9 / static_cast<double>(labels.size()));
    QStringList cropped;
    for (const QString& label : labels) {
        const std::string text = label.toStdString();
        cropped << ToQString(CropAxisLabel(room, left ? room.LeftAxis : room.BottomAxis, text, spacing, metrics));
    }
    return cropped;
}

void ApplyAxis(QAbstractAxis& qAxis, const TChartAxis& axis) {
    qAxis.setVisible(axis.Visible);
    qAxis.setLineVisible(axis.AxisPen.Visible);
    qAxis.setLinePen(ToQPen(axis.AxisPen));
    qAxis.setGridLineVisible(axis.GridPen.Visible);
    if (axis.GridPen.Visible) {
        qAxis.setGridLinePen(ToQPen(axis.GridPen));
    }
    qAxis.setMinorGridLineVisible(axis.MinorGridPen.Visible);
    qAxis.setLabelsVisible(axis.LabelsVisible && axis.LabelStyle != TAxisLabelStyle::None);
    qAxis.setLabelsFont(ToQFont(axis.LabelsFont));
    qAxis.setLabelsColor(ToQColor(axis.LabelsFont.Color));
    qAxis.setReverse(axis.Inverted);
    if (!axis.Title.empty()) {
        qAxis.setTitleText(ToQString(axis.Title));
        qAxis.setTitleFont(ToQFont(axis.TitleFont));
    }
}

// A value axis over 0 .. the data's maximum (or the axis' fixed range), with the rounded increment
// of AdjustAxisIncrement when the chart has that handler.
QValueAxis* ValueAxis(const TDesktopChart& chart, const TChartAxis& axis, double dataMin, double dataMax) {
    auto* qAxis = new QValueAxis();
    ApplyAxis(*qAxis, axis);
    double low = axis.AutomaticMinimum ? std::min(0.0, dataMin) : axis.Minimum;
    double high = axis.AutomaticMaximum ? dataMax : axis.Maximum;
    if (high <= low) {
        high = low + 1;
    }
    qAxis->setRange(low, high);
    if (chart.AdjustAxisIncrementHandler && axis.Automatic()) {
        qAxis->setTickType(QValueAxis::TicksDynamic);
        qAxis->setTickAnchor(0);
        qAxis->setTickInterval(NiceAxisIncrement(high));
    }
    return qAxis;
}

struct TRange {
    double Min = 0, Max = 0;
    bool Any = false;
    void Add(double value) {
        Min = Any ? std::min(Min, value) : value;
        Max = Any ? std::max(Max, value) : value;
        Any = true;
    }
};

QAbstractBarSeries* NewBarSeries(bool horizontal, TMultiBar mode) {
    switch (mode) {
    case TMultiBar::Stacked:
        return horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries())
                          : new QStackedBarSeries();
    case TMultiBar::SelfStack:
        return horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalPercentBarSeries())
                          : new QPercentBarSeries();
    default:
        return horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries()) : new QBarSeries();
    }
}

QStringList Categories(const std::vector<const TChartSeries*>& series) {
    QStringList categories;
    for (const TChartSeries* s : series) {
        for (size_t i = static_cast<size_t>(categories.size()); i < s->Points.size(); ++i) {
            categories << ToQString(s->Points[i].Label);
        }
    }
    return categories;
}

void AddBars(QChart& qChart, const TDesktopChart& chart, const std::vector<const TChartSeries*>& bars) {
    const bool horizontal = bars.front()->Class == TSeriesClass::HorizBar;
    const QStringList categories = Categories(bars);
    TRange range;
    QAbstractBarSeries* qSeries = nullptr;
    if (bars.size() == 1 && bars.front()->ColorEachPoint && bars.front()->MultiBar != TMultiBar::SelfStack) {
        // One bar per point in its own colour: a set per point, each holding its one bar.
        const TChartSeries& series = *bars.front();
        qSeries = NewBarSeries(horizontal, TMultiBar::Stacked);
        qSeries->setName(ToQString(series.Title));
        for (size_t i = 0; i < series.Points.size(); ++i) {
            auto* set = new QBarSet(ToQString(series.Points[i].Label));
            for (size_t j = 0; j < series.Points.size(); ++j) {
                set->append(i == j && !series.Points[i].Null ? series.Points[i].Y : 0.0);
            }
            set->setColor(ToQColor(series.PointColor(chart, static_cast<int>(i))));
            set->setPen(ToQPen(series.Pen));
            qSeries->append(set);
            range.Add(series.Points[i].Y);
        }
    } else {
        qSeries = NewBarSeries(horizontal, bars.front()->MultiBar);
        std::vector<double> stacked(static_cast<size_t>(categories.size()), 0.0);
        for (const TChartSeries* series : bars) {
            auto* set = new QBarSet(ToQString(series->Title));
            for (size_t i = 0; i < series->Points.size(); ++i) {
                const double value = series->Points[i].Null ? 0.0 : series->Points[i].Y;
                set->append(value);
                stacked[i] += value;
                range.Add(bars.front()->MultiBar == TMultiBar::Stacked ? stacked[i] : value);
            }
            set->setColor(ToQColor(series->Color));
            set->setPen(ToQPen(series->Pen));
            qSeries->append(set);
        }
        if (bars.front()->MultiBar == TMultiBar::SelfStack) {
            range = TRange{0, 100, true};
        }
    }
    qSeries->setLabelsVisible(bars.front()->Marks.Visible);
    qSeries->setLabelsFormat(MarkFormat(*bars.front(), "@value"));
    qChart.addSeries(qSeries);
    auto* categoryAxis = new QBarCategoryAxis();
    categoryAxis->append(CroppedLabels(chart, horizontal, categories));
    ApplyAxis(*categoryAxis, horizontal ? chart.LeftAxis : chart.BottomAxis);
    QValueAxis* valueAxis =
        ValueAxis(chart, horizontal ? chart.BottomAxis : chart.LeftAxis, range.Min, range.Any ? range.Max : 1);
    qChart.addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    qChart.addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    qSeries->attachAxis(categoryAxis);
    qSeries->attachAxis(valueAxis);
}

void AddPies(QChart& qChart, const TDesktopChart& chart, const std::vector<const TChartSeries*>& pies) {
    const double count = static_cast<double>(pies.size());
    for (size_t p = 0; p < pies.size(); ++p) {
        const TChartSeries& series = *pies[p];
        auto* qSeries = new QPieSeries();
        qSeries->setName(ToQString(series.Title));
        for (size_t i = 0; i < series.Points.size(); ++i) {
            const TChartPoint& point = series.Points[i];
            if (point.Null) {
                continue;
            }
            QPieSlice* slice = qSeries->append(ToQString(point.Label), point.Y);
            slice->setColor(ToQColor(series.PointColor(chart, static_cast<int>(i))));
            slice->setPen(ToQPen(series.Pen));
            slice->setLabelVisible(series.Marks.Visible);
        }
        if (series.ExplodeBiggest > 0 && !qSeries->slices().isEmpty()) {
            QPieSlice* biggest = qSeries->slices().front();
            for (QPieSlice* slice : qSeries->slices()) {
                if (slice->value() > biggest->value()) {
                    biggest = slice;
                }
            }
            biggest->setExploded(true);
            biggest->setExplodeDistanceFactor(series.ExplodeBiggest / 100.0);
        }
        // The hole is a share of the pie's own size (both are measured against the chart).
        const double pieSize = 0.7 / count;
        if (series.Class == TSeriesClass::Donut) {
            qSeries->setHoleSize(pieSize * std::clamp(series.DonutPercent, 0, 100) / 100.0);
        }
        qSeries->setHorizontalPosition((static_cast<double>(p) + 0.5) / count);
        qSeries->setPieSize(pieSize);
        qChart.addSeries(qSeries);
    }
}

// Qt's point labels cannot take a text per point, so each bubble is a series of one point whose
// label format is its mark text (radius in the series' value format), sized by its radius.
void AddBubbles(QChart& qChart, const TDesktopChart& chart, const TChartSeries& series, double maxRadius,
                std::vector<QXYSeries*>& made) {
    bool first = true;
    for (size_t i = 0; i < series.Points.size(); ++i) {
        const TChartPoint& point = series.Points[i];
        if (point.Null) {
            continue;
        }
        auto* bubble = new QScatterSeries();
        bubble->setName(ToQString(series.Title));
        bubble->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        bubble->setMarkerSize(maxRadius > 0 ? std::max(4.0, 48.0 * std::abs(point.Radius) / maxRadius) : 4.0);
        bubble->setColor(ToQColor(series.PointColor(chart, static_cast<int>(i))));
        bubble->setBorderColor(ToQColor(series.Pen.Visible ? series.Pen.Color : series.Color));
        bubble->append(point.X, point.Y);
        const std::string value = BubbleValueText(series, point.Radius);
        QString label = ToQString(BubbleGetMarkText(series, static_cast<int>(i), value));
        bubble->setPointLabelsFormat(label.replace('@', QStringLiteral("@@")));
        bubble->setPointLabelsVisible(series.Marks.Visible);
        bubble->setPointLabelsClipping(false);
        qChart.addSeries(bubble);
        // One legend entry per chart series.
        for (QLegendMarker* marker : qChart.legend()->markers(bubble)) {
            marker->setVisible(first && series.ShowInLegend);
        }
        first = false;
        made.push_back(bubble);
    }
}

void AddXY(QChart& qChart, const TDesktopChart& chart, const std::vector<const TChartSeries*>& all, bool categories) {
    TRange xRange, yRange;
    double maxRadius = 0;
    bool bubbles = false;
    for (const TChartSeries* series : all) {
        bubbles = bubbles || series->Class == TSeriesClass::Bubble;
        for (const TChartPoint& point : series->Points) {
            maxRadius = std::max(maxRadius, std::abs(point.Radius));
            if (!point.Null) {
                xRange.Add(point.X);
                yRange.Add(point.Y);
            }
        }
    }
    std::vector<QXYSeries*> made;
    for (const TChartSeries* series : all) {
        if (series->Class == TSeriesClass::Bubble) {
            AddBubbles(qChart, chart, *series, maxRadius, made);
            continue;
        }
        QXYSeries* qSeries = nullptr;
        if (series->Class == TSeriesClass::Line) {
            auto* line = new QLineSeries();
            QPen pen = ToQPen(series->LinePen.Visible ? series->LinePen : TChartPen{true, series->Color});
            if (pen.style() == Qt::NoPen) {
                pen = QPen(ToQColor(series->Color));
            }
            line->setPen(pen);
            line->setPointsVisible(series->PointsVisible);
            qSeries = line;
        } else {
            auto* scatter = new QScatterSeries();
            scatter->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            scatter->setMarkerSize(8);
            qSeries = scatter;
        }
        qSeries->setName(ToQString(series->Title));
        qSeries->setColor(ToQColor(series->Color));
        for (size_t i = 0; i < series->Points.size(); ++i) {
            const TChartPoint& point = series->Points[i];
            if (point.Null) {
                continue;
            }
            qSeries->append(point.X, point.Y);
            const int index = static_cast<int>(qSeries->count()) - 1;
            if (series->ColorEachPoint || point.Color != -1) {
                qSeries->setPointConfiguration(index, QXYSeries::PointConfiguration::Color,
                                               ToQColor(series->PointColor(chart, static_cast<int>(i))));
            }
        }
        qSeries->setPointLabelsFormat(MarkFormat(*series, "@yPoint"));
        qSeries->setPointLabelsVisible(series->Marks.Visible);
        qChart.addSeries(qSeries);
        if (!series->ShowInLegend) {
            for (QLegendMarker* marker : qChart.legend()->markers(qSeries)) {
                marker->setVisible(false);
            }
        }
        made.push_back(qSeries);
    }
    QAbstractAxis* xAxis = nullptr;
    if (categories) {
        std::vector<const TChartSeries*> lines;
        for (const TChartSeries* series : all) {
            if (series->Class == TSeriesClass::Line) {
                lines.push_back(series);
            }
        }
        // Points sit at 0, 1, ...: one category per point, centred on it.
        auto* axis = new QCategoryAxis();
        const QStringList names = CroppedLabels(chart, false, Categories(lines));
        for (qsizetype i = 0; i < names.size(); ++i) {
            axis->append(names[i].isEmpty() ? QString::number(i + 1) : names[i], static_cast<double>(i));
        }
        axis->setStartValue(-0.5);
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setRange(-0.5, std::max<double>(static_cast<double>(names.size()) - 0.5, 0.5));
        ApplyAxis(*axis, chart.BottomAxis);
        xAxis = axis;
    } else {
        auto* axis = ValueAxis(chart, chart.BottomAxis, xRange.Min, xRange.Any ? xRange.Max : 1);
        if (bubbles) {
            // A column of bubbles per series at 1, 2, ...: a grid line through each.
            axis->setTickType(QValueAxis::TicksDynamic);
            axis->setTickAnchor(0);
            axis->setTickInterval(1);
        }
        xAxis = axis;
    }
    QAbstractAxis* yAxis = nullptr;
    if (bubbles && chart.LeftAxis.LabelStyle == TAxisLabelStyle::Text) {
        // The left axis names the bubbles' rows with their point labels, a grid line through each.
        auto* axis = new QCategoryAxis();
        ApplyAxis(*axis, chart.LeftAxis);
        std::vector<std::pair<double, QString>> rows;
        for (const TChartSeries* series : all) {
            for (const TChartPoint& point : series->Points) {
                if (std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == point.Y; })) {
                    rows.emplace_back(point.Y, ToQString(point.Label));
                }
            }
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList names;
        for (const auto& row : rows) {
            names << row.second;
        }
        names = CroppedLabels(chart, true, names);
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].second = names[static_cast<qsizetype>(i)];
        }
        axis->setStartValue(0);
        for (const auto& [y, label] : rows) {
            if (y > 0) {
                axis->append(label.isEmpty() ? QString::number(y) : label, y);
            }
        }
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        const double step = rows.empty() ? 1 : rows.front().first;
        axis->setRange(0, std::max(yRange.Any ? yRange.Max + std::max(step, 1.0) : 1, 1.0));
        yAxis = axis;
    } else {
        yAxis = ValueAxis(chart, chart.LeftAxis, yRange.Min, yRange.Any ? yRange.Max * 1.05 : 1);
    }
    qChart.addAxis(xAxis, Qt::AlignBottom);
    qChart.addAxis(yAxis, Qt::AlignLeft);
    for (QXYSeries* series : made) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
}

void AddRadars(QPolarChart& qChart, const TDesktopChart& chart, const std::vector<const TChartSeries*>& radars) {
    const QStringList names = Categories(radars);
    const double count = std::max<double>(static_cast<double>(names.size()), 1);
    TRange range;
    std::vector<QLineSeries*> made;
    for (const TChartSeries* series : radars) {
        auto* line = new QLineSeries();
        line->setName(ToQString(series->Title));
        QPen pen(ToQColor(series->Color));
        pen.setWidth(std::max(series->Pen.Width, 1));
        line->setPen(pen);
        line->setColor(ToQColor(series->Color));
        line->setPointsVisible(series->PointsVisible);
        for (size_t i = 0; i < series->Points.size(); ++i) {
            line->append(360.0 * static_cast<double>(i) / count, series->Points[i].Y);
            range.Add(series->Points[i].Y);
        }
        if (!series->Points.empty()) {
            line->append(360.0, series->Points.front().Y); // closes the circle
        }
        line->setPointLabelsFormat(MarkFormat(*series, "@yPoint"));
        line->setPointLabelsVisible(series->Marks.Visible);
        qChart.addSeries(line);
        made.push_back(line);
    }
    auto* angular = new QCategoryAxis();
    // Point i lies at i x 360 / n degrees; the first one's label goes at 360, the end of the circle.
    auto name = [&](qsizetype i) { return names[i].isEmpty() ? QString::number(i + 1) : names[i]; };
    for (qsizetype i = 1; i < names.size(); ++i) {
        angular->append(name(i), 360.0 * static_cast<double>(i) / count);
    }
    if (!names.isEmpty()) {
        angular->append(name(0), 360.0);
    }
    angular->setRange(0, 360);
    angular->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QValueAxis* radial = ValueAxis(chart, chart.LeftAxis, 0, range.Any ? range.Max : 1);
    qChart.addAxis(angular, QPolarChart::PolarOrientationAngular);
    qChart.addAxis(radial, QPolarChart::PolarOrientationRadial);
    for (QLineSeries* line : made) {
        line->attachAxis(angular);
        line->attachAxis(radial);
    }
}

} // namespace

std::unique_ptr<QChart> MakeQtChart(const TDesktopChart& chart) {
    std::vector<const TChartSeries*> bars, pies, xy, radars;
    bool lines = false;
    bool points = false;
    for (const auto& series : chart.Series) {
        switch (series->Class) {
        case TSeriesClass::Bar:
        case TSeriesClass::HorizBar:
            // Bars of one class share a Qt series: the first bar series decides the class.
            if (bars.empty() || bars.front()->Class == series->Class) {
                bars.push_back(series.get());
            }
            break;
        case TSeriesClass::Pie:
        case TSeriesClass::Donut:
            pies.push_back(series.get());
            break;
        case TSeriesClass::Radar:
            radars.push_back(series.get());
            break;
        case TSeriesClass::Line:
            lines = true;
            xy.push_back(series.get());
            break;
        default:
            points = true;
            xy.push_back(series.get());
            break;
        }
    }
    std::unique_ptr<QChart> qChart;
    if (!radars.empty()) {
        auto polar = std::make_unique<QPolarChart>();
        AddRadars(*polar, chart, radars);
        qChart = std::move(polar);
    } else {
        qChart = std::make_unique<QChart>();
        if (!bars.empty()) {
            AddBars(*qChart, chart, bars);
        } else if (!pies.empty()) {
            AddPies(*qChart, chart, pies);
        } else if (!xy.empty()) {
            // Lines alone run over categories; beside points (a regression line) they share the X values.
            AddXY(*qChart, chart, xy, lines && !points);
        }
    }
    // Marks write their numbers with the series' decimal separator.
    if (std::any_of(chart.Series.begin(), chart.Series.end(),
                    [](const auto& series) { return series->DecimalSeparator == ","; })) {
        QLocale locale(QLocale::French);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        qChart->setLocale(locale);
        qChart->setLocalizeNumbers(true);
    }
    const QSizeF size(chart.Width, chart.Height);
    qChart->resize(size);
    qChart->setBackgroundBrush(Background(chart.Color, chart.Gradient, size));
    qChart->setBackgroundPen(ToQPen(chart.Border));
    qChart->setBackgroundRoundness(chart.BorderRound);
    qChart->setTitle(TitleText(chart.Title));
    qChart->setTitleFont(ToQFont(chart.Title.Font));
    qChart->setTitleBrush(QBrush(ToQColor(chart.Title.Font.Color)));
    QLegend* legend = qChart->legend();
    legend->setVisible(chart.Legend.Visible);
    switch (chart.Legend.Alignment) {
    case TLegendAlignment::Left:
        legend->setAlignment(Qt::AlignLeft);
        break;
    case TLegendAlignment::Right:
        legend->setAlignment(Qt::AlignRight);
        break;
    case TLegendAlignment::Top:
        legend->setAlignment(Qt::AlignTop);
        break;
    case TLegendAlignment::Bottom:
        legend->setAlignment(Qt::AlignBottom);
        break;
    }
    legend->setFont(ToQFont(chart.Legend.Font));
    legend->setLabelColor(ToQColor(chart.Legend.Font.Color));
    if (!chart.Legend.Transparent) {
        legend->setBackgroundVisible(true);
        legend->setBrush(QBrush(ToQColor(chart.Legend.Color)));
        legend->setPen(ToQPen(chart.Legend.Border));
    }
    return qChart;
}

QImage RenderChartImage(const TDesktopChart& chart) {
    QChartView view(MakeQtChart(chart).release());
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(std::max(chart.Width, 1), std::max(chart.Height, 1));
    view.chart()->resize(QSizeF(view.size()));
    QCoreApplication::processEvents();
    return view.grab().toImage();
}

bool SaveChartPng(const TDesktopChart& chart, const std::string& path) {
    return RenderChartImage(chart).save(QString::fromStdString(path), "PNG");
}

} // namespace oxbrow
