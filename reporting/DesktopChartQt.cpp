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
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsSimpleTextItem>

#include <algorithm>
#include <cmath>

#include "Commun/CodePage.h"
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

// The chart's texts are stored texts: the code page, or UTF-8 behind the marker.
QString ToQString(const std::string& text) {
    return QString::fromStdString(MarkedToUTF8(text));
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
        cropped << QString::fromStdString(
            CropAxisLabel(room, left ? room.LeftAxis : room.BottomAxis, text, spacing, metrics));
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

// A value axis over 0 .. the data's maximum (or the axis' fixed range). An automatic end leaves a
// twentieth of the data's extent beyond the largest value, so that the shape drawn there, its
// border and its mark stay whole; with AdjustAxisIncrement's handler the axis takes its rounded
// increment and ends on a whole increment past the data.
QValueAxis* ValueAxis(const TDesktopChart& chart, const TChartAxis& axis, double dataMin, double dataMax) {
    auto* qAxis = new QValueAxis();
    ApplyAxis(*qAxis, axis);
    double low = axis.AutomaticMinimum ? std::min(0.0, dataMin) : axis.Minimum;
    double high = axis.AutomaticMaximum ? std::max(0.0, dataMax) : axis.Maximum;
    const double margin = (high - low) * 0.05;
    if (axis.AutomaticMaximum && dataMax > 0) {
        high += margin;
    }
    if (axis.AutomaticMinimum && dataMin < 0) {
        low -= margin;
    }
    if (high <= low) {
        high = low + 1;
    }
    if (chart.AdjustAxisIncrementHandler && axis.Automatic()) {
        const double increment = NiceAxisIncrement(high);
        high = std::ceil(high / increment - 1e-9) * increment;
        if (low < 0) {
            low = std::floor(low / increment + 1e-9) * increment;
        }
        qAxis->setTickType(QValueAxis::TicksDynamic);
        qAxis->setTickAnchor(0);
        qAxis->setTickInterval(increment);
    }
    qAxis->setRange(low, high);
    if (!(chart.AdjustAxisIncrementHandler && axis.Automatic()) && axis.AutomaticMaximum) {
        qAxis->applyNiceNumbers(); // round ticks over the range with its margin
    }
    return qAxis;
}

// ---- Marks ----
// Qt draws a bar label centred whatever its size and in one colour per set, and clips point labels
// at the plot's edge; the marks are laid out here instead, once the plot area is known, so that
// each one stays inside the plot and reads against whatever lies beneath it.

// Relative luminance and contrast ratio of two colours (as for readable text on a background).
double Luminance(const QColor& color) {
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The wanted text colour when it reads well on the colour beneath, else black or white.
QColor ReadableOn(const QColor& wanted, const QColor& beneath) {
    if (Contrast(wanted, beneath) >= 4.5) {
        return wanted;
    }
    return Contrast(Qt::black, beneath) >= Contrast(Qt::white, beneath) ? QColor(Qt::black)
                                                                        : QColor(Qt::white);
}

enum class TMarkPlace : uint8_t { BarEnd, BarCentre, Point, Radar, PieTitle };

struct TMark {
    QAbstractSeries* Series = nullptr;
    TMarkPlace Place = TMarkPlace::Point;
    // Data coordinates: a bar from its base to its end along the value axis, centred on Category
    // and HalfWidth wide on either side; a point at Point.
    double Category = 0, Base = 0, End = 0, HalfWidth = 0;
    QPointF Point;
    bool Horizontal = false;
    QString Text;
    QFont Font;
    QColor TextColor;
    QColor BoxColor; // invalid: transparent marks, no box
    QPen BoxPen{Qt::NoPen};
    QColor Fill; // the shape under a centred mark
    QGraphicsRectItem* Box = nullptr;
    QGraphicsSimpleTextItem* Label = nullptr;
};

constexpr double MarkPadding = 2;
constexpr double MarkGap = 3;

// The marks of a chart: one item with a box and a text per mark, placed each time the plot area
// changes. Mark texts carry MarkItemTag so that tests can find them.
class TMarksLayer : public QGraphicsItem {
public:
    TMarksLayer(QChart& chart, QColor plotColor)
        : QGraphicsItem(&chart), fChart(chart), fPlotColor(plotColor) {
        setZValue(1000);
    }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    void Add(TMark mark) {
        mark.Box = new QGraphicsRectItem(this);
        mark.Label = new QGraphicsSimpleTextItem(mark.Text, mark.Box);
        mark.Label->setFont(mark.Font);
        mark.Label->setData(0, QString::fromLatin1(MarkItemTag));
        fMarks.push_back(std::move(mark));
    }

    // Space the marks must leave to the labels of a radial axis: they run up from the centre, on
    // the right of the first spoke.
    void KeepRadialLabels(const QFont& font, const QString& widest) {
        fRadialFont = font;
        fRadialWidest = widest;
    }

    void Layout() {
        const QRectF plot = fChart.plotArea();
        fTaken.clear();
        if (!fRadialWidest.isEmpty()) {
            const QFontMetricsF metrics(fRadialFont);
            fTaken.push_back(QRectF(plot.center().x() - 2, plot.top() - metrics.height(),
                                    metrics.horizontalAdvance(fRadialWidest) + 12,
                                    plot.height() / 2 + 2 * metrics.height()));
        }
        for (TMark& mark : fMarks) {
            Place(mark, plot);
            fTaken.push_back(mark.Box->rect());
        }
    }

private:
    QPointF Pixel(const TMark& mark, double category, double value) const {
        return fChart.mapToPosition(mark.Horizontal ? QPointF(value, category) : QPointF(category, value),
                                    mark.Series);
    }

    // Shows the mark in box. Marks that are not transparent sit in their box wherever they go;
    // transparent ones are drawn straight on beneath, the colour of the shape they lie on, and get a
    // box of the plot's colour where that colour is not known (beneath invalid): over the plot, they
    // may cross grid lines, lines and neighbouring bars.
    void Show(TMark& mark, const QRectF& box, const QColor& beneath) {
        const bool boxed = mark.BoxColor.isValid() || !beneath.isValid();
        QColor boxColor;
        if (boxed) {
            boxColor = mark.BoxColor.isValid() ? mark.BoxColor
                       : fPlotColor.isValid()  ? fPlotColor
                                               : QColor(Qt::white);
        }
        mark.Box->setRect(box);
        mark.Box->setBrush(boxed ? QBrush(boxColor) : QBrush(Qt::NoBrush));
        mark.Box->setPen(boxed ? mark.BoxPen : QPen(Qt::NoPen));
        mark.Label->setBrush(ReadableOn(mark.TextColor, boxed ? boxColor : beneath));
        mark.Label->setPos(box.topLeft() + QPointF(MarkPadding, MarkPadding));
    }

    bool Free(const QRectF& box, const QRectF& plot) const {
        return plot.contains(box) && std::none_of(fTaken.begin(), fTaken.end(),
                                                  [&](const QRectF& taken) { return taken.intersects(box); });
    }

    // The box moved into the plot area, then along the bars' width (across a horizontal bar's
    // length, along an upright one's) to the nearest place no other mark holds; the place inside the
    // plot when there is none.
    QRectF Nearest(const QRectF& box, const QRectF& plot, bool horizontal) const {
        const QRectF inside = Inside(box, plot);
        const QPointF step = horizontal ? QPointF(0, box.height()) : QPointF(0, -box.height());
        for (int distance = 0; distance < 6; ++distance) {
            for (const int sign : {1, -1}) {
                const QRectF moved = Inside(inside.translated(step * (sign * distance)), plot);
                if (Free(moved, plot)) {
                    return moved;
                }
            }
        }
        return inside;
    }

    // Moves a box into the plot area (a box larger than the plot keeps its top left corner inside).
    static QRectF Inside(QRectF box, const QRectF& plot) {
        box.moveLeft(std::clamp(box.left(), plot.left(), std::max(plot.left(), plot.right() - box.width())));
        box.moveTop(std::clamp(box.top(), plot.top(), std::max(plot.top(), plot.bottom() - box.height())));
        return box;
    }

    void Place(TMark& mark, const QRectF& plot) {
        const QFontMetricsF metrics(mark.Font);
        const QSizeF size(metrics.horizontalAdvance(mark.Text) + 2 * MarkPadding,
                          metrics.height() + 2 * MarkPadding);
        switch (mark.Place) {
        case TMarkPlace::BarEnd:
        case TMarkPlace::BarCentre: {
            const QRectF bar = QRectF(Pixel(mark, mark.Category - mark.HalfWidth, mark.Base),
                                      Pixel(mark, mark.Category + mark.HalfWidth, mark.End))
                                   .normalized();
            QRectF box(QPointF(), size);
            box.moveCenter(bar.center());
            const bool fitsInside = bar.adjusted(1, 1, -1, -1).contains(box);
            if (mark.Place == TMarkPlace::BarEnd) {
                // Beyond the bar's end, on the side its value grows towards.
                const QPointF end = Pixel(mark, mark.Category, mark.End);
                const QPointF base = Pixel(mark, mark.Category, mark.Base);
                QRectF outside(QPointF(), size);
                outside.moveCenter(end);
                if (mark.Horizontal) {
                    outside.moveLeft(end.x() >= base.x() ? end.x() + MarkGap
                                                         : end.x() - MarkGap - size.width());
                } else {
                    outside.moveTop(end.y() <= base.y() ? end.y() - MarkGap - size.height()
                                                        : end.y() + MarkGap);
                }
                // Further out when a neighbour's mark already holds the place.
                const QPointF outwards =
                    mark.Horizontal ? QPointF(end.x() >= base.x() ? size.width() : -size.width(), 0)
                                    : QPointF(0, end.y() <= base.y() ? -size.height() : size.height());
                for (int step = 0; step < 3; ++step) {
                    if (Free(outside.translated(outwards * step), plot)) {
                        Show(mark, outside.translated(outwards * step), QColor());
                        return;
                    }
                }
                // No room beyond the end: inside the bar at its end when it fits there.
                QRectF atEnd = outside;
                if (mark.Horizontal) {
                    atEnd.moveLeft(end.x() >= base.x() ? end.x() - MarkGap - size.width()
                                                       : end.x() + MarkGap);
                } else {
                    atEnd.moveTop(end.y() <= base.y() ? end.y() + MarkGap
                                                      : end.y() - MarkGap - size.height());
                }
                if (bar.adjusted(1, 1, -1, -1).contains(atEnd) && Free(atEnd, plot)) {
                    Show(mark, atEnd, mark.Fill);
                    return;
                }
                Show(mark, Nearest(outside, plot, mark.Horizontal), QColor());
                return;
            }
            if (fitsInside && Free(box, plot)) {
                Show(mark, box, mark.Fill);
            } else {
                Show(mark, Nearest(box, plot, mark.Horizontal), QColor());
            }
            return;
        }
        case TMarkPlace::Point:
        case TMarkPlace::Radar: {
            // Beside the point, past its marker: the first place inside the plot that covers no mark
            // placed before and no axis label; further out when the near places are taken.
            const QPointF at = fChart.mapToPosition(mark.Point, mark.Series);
            const double away = MarkGap + 4;
            QRectF box(QPointF(), size);
            std::vector<QPointF> centres;
            for (int step = 0; step < 4; ++step) {
                const double reach = away + step * size.height();
                if (mark.Place == TMarkPlace::Radar) {
                    // Outwards from the centre, else inwards; left of the point first (the radial
                    // axis' labels run up the first spoke, on its right).
                    QPointF direction = at - plot.center();
                    const double length = std::hypot(direction.x(), direction.y());
                    direction = length > 0 ? direction / length : QPointF(0, -1);
                    for (const QPointF& side :
                         {QPointF(-(size.width() / 2 + 2), 0), QPointF(size.width() / 2 + 2, 0)}) {
                        centres.push_back(at + direction * (reach + size.height() / 2) + side);
                        centres.push_back(at - direction * (reach + size.height() / 2) + side);
                    }
                } else {
                    centres.push_back(at - QPointF(0, reach + size.height() / 2));
                    centres.push_back(at + QPointF(0, reach + size.height() / 2));
                    centres.push_back(at + QPointF(reach + size.width() / 2, 0));
                    centres.push_back(at - QPointF(reach + size.width() / 2, 0));
                }
            }
            for (const QPointF& centre : centres) {
                box.moveCenter(centre);
                if (Free(box, plot)) {
                    Show(mark, box, QColor());
                    return;
                }
            }
            box.moveCenter(centres.front());
            Show(mark, Inside(box, plot), QColor());
            return;
        }
        case TMarkPlace::PieTitle: {
            // Under the pie, below the labels of its lowest slices.
            auto* pie = static_cast<QPieSeries*>(mark.Series);
            const double radius = pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
            const QPointF centre(plot.left() + pie->horizontalPosition() * plot.width(),
                                 plot.top() + pie->verticalPosition() * plot.height());
            QRectF box(QPointF(), size);
            box.moveCenter(
                QPointF(centre.x(), centre.y() + radius * 1.3 + metrics.height() * 1.5 + size.height() / 2));
            Show(mark, Inside(box, plot), QColor());
            return;
        }
        }
    }

    QChart& fChart;
    QColor fPlotColor;
    std::vector<TMark> fMarks;
    std::vector<QRectF> fTaken; // marks placed and axis labels, while laying out
    QFont fRadialFont;
    QString fRadialWidest;
};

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

// The text of a point's mark: its value in the series' value format, its label, or both.
QString MarkText(const TChartSeries& series, const TChartPoint& point, double value) {
    const std::string number = BubbleValueText(series, value);
    switch (series.Marks.Style) {
    case TMarksStyle::Label:
        return ToQString(point.Label);
    case TMarksStyle::LabelValue:
        return ToQString(point.Label) + QLatin1Char(' ') + ToQString(number);
    default:
        return ToQString(number);
    }
}

TMark NewMark(const TChartSeries& series, QAbstractSeries* qSeries, TMarkPlace place) {
    TMark mark;
    mark.Series = qSeries;
    mark.Place = place;
    mark.Font = ToQFont(series.Marks.Font);
    mark.TextColor = ToQColor(series.Marks.Font.Color);
    if (!series.Marks.Transparent) {
        mark.BoxColor = ToQColor(series.Marks.Color);
        mark.BoxPen = ToQPen(series.Marks.Border);
    }
    return mark;
}

void AddBars(QChart& qChart, TMarksLayer& layer, const TDesktopChart& chart,
             const std::vector<const TChartSeries*>& bars) {
    const bool horizontal = bars.front()->Class == TSeriesClass::HorizBar;
    const QStringList categories = Categories(bars);
    const TMultiBar mode = bars.front()->MultiBar;
    TRange range;
    QAbstractBarSeries* qSeries = nullptr;
    // Each bar with a mark: its series, point, category, base and end along the value axis, and
    // the share of the category's width it takes (first, count).
    struct TBar {
        const TChartSeries* Series;
        size_t Point;
        double Base, End;
        size_t Slot, Slots;
        QColor Fill;
    };
    std::vector<TBar> drawn;
    if (bars.size() == 1 && bars.front()->ColorEachPoint && mode != TMultiBar::SelfStack) {
        // One bar per point in its own colour: a set per point, each holding its one bar.
        const TChartSeries& series = *bars.front();
        qSeries = NewBarSeries(horizontal, TMultiBar::Stacked);
        qSeries->setName(ToQString(series.Title));
        for (size_t i = 0; i < series.Points.size(); ++i) {
            auto* set = new QBarSet(ToQString(series.Points[i].Label));
            for (size_t j = 0; j < series.Points.size(); ++j) {
                set->append(i == j && !series.Points[i].Null ? series.Points[i].Y : 0.0);
            }
            const QColor color = ToQColor(series.PointColor(chart, static_cast<int>(i)));
            set->setColor(color);
            set->setPen(ToQPen(series.Pen));
            qSeries->append(set);
            if (!series.Points[i].Null) {
                range.Add(series.Points[i].Y);
                drawn.push_back({&series, i, 0, series.Points[i].Y, 0, 1, color});
            }
        }
    } else {
        qSeries = NewBarSeries(horizontal, mode);
        // Stacks grow upwards from 0 with the positive values and downwards with the negative ones.
        const auto count = static_cast<size_t>(categories.size());
        std::vector<double> above(count, 0.0), below(count, 0.0), total(count, 0.0);
        for (const TChartSeries* series : bars) {
            for (size_t i = 0; i < series->Points.size(); ++i) {
                total[i] += series->Points[i].Null ? 0.0 : std::abs(series->Points[i].Y);
            }
        }
        for (size_t s = 0; s < bars.size(); ++s) {
            const TChartSeries* series = bars[s];
            auto* set = new QBarSet(ToQString(series->Title));
            const QColor color = ToQColor(series->Color);
            for (size_t i = 0; i < series->Points.size(); ++i) {
                const bool null = series->Points[i].Null;
                const double value = null ? 0.0 : series->Points[i].Y;
                set->append(value);
                if (mode == TMultiBar::Side || mode == TMultiBar::None) {
                    range.Add(value);
                    if (!null) {
                        drawn.push_back({series, i, 0, value, s, bars.size(), color});
                    }
                    continue;
                }
                // Stacked: a share of 100 for each category's total when the stack is a percentage.
                const double size =
                    mode == TMultiBar::SelfStack ? (total[i] > 0 ? 100 * value / total[i] : 0.0) : value;
                double& edge = size >= 0 ? above[i] : below[i];
                const double base = edge;
                edge += size;
                range.Add(edge);
                // An empty stretch of a stack has no room for a mark of its own.
                if (!null && value != 0) {
                    drawn.push_back({series, i, base, edge, 0, 1, color});
                }
            }
            set->setColor(color);
            set->setPen(ToQPen(series->Pen));
            qSeries->append(set);
        }
        if (mode == TMultiBar::SelfStack) {
            range = TRange{0, 100, true};
        }
    }
    // Marks are laid out over the plot (TMarksLayer), not by Qt.
    qSeries->setLabelsVisible(false);
    qChart.addSeries(qSeries);
    auto* categoryAxis = new QBarCategoryAxis();
    categoryAxis->append(CroppedLabels(chart, horizontal, categories));
    ApplyAxis(*categoryAxis, horizontal ? chart.LeftAxis : chart.BottomAxis);
    QValueAxis* valueAxis = ValueAxis(chart, horizontal ? chart.BottomAxis : chart.LeftAxis,
                                      range.Any ? range.Min : 0, range.Any ? range.Max : 1);
    if (mode == TMultiBar::SelfStack) {
        valueAxis->setRange(0, 100);
    }
    qChart.addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    qChart.addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    qSeries->attachAxis(categoryAxis);
    qSeries->attachAxis(valueAxis);
    const double width = qSeries->barWidth();
    for (const TBar& bar : drawn) {
        if (!bar.Series->Marks.Visible) {
            continue;
        }
        const TChartPoint& point = bar.Series->Points[bar.Point];
        TMark mark = NewMark(*bar.Series, qSeries,
                             bar.Series->Marks.Centered ? TMarkPlace::BarCentre : TMarkPlace::BarEnd);
        const double slot = width / static_cast<double>(bar.Slots);
        mark.Category =
            static_cast<double>(bar.Point) - width / 2 + slot * (static_cast<double>(bar.Slot) + 0.5);
        mark.HalfWidth = slot / 2;
        mark.Base = bar.Base;
        mark.End = bar.End;
        mark.Horizontal = horizontal;
        mark.Fill = bar.Fill;
        mark.Text = MarkText(*bar.Series, point, point.Y);
        layer.Add(std::move(mark));
    }
}

// Pies side by side. With several of them each is named under it, and the legend names each
// colour once: the slices' when every pie colours its points alike, else each pie's own colour.
void AddPies(QChart& qChart, TMarksLayer& layer, const TDesktopChart& chart,
             const std::vector<const TChartSeries*>& pies) {
    const double count = static_cast<double>(pies.size());
    const bool pointColours = std::all_of(pies.begin(), pies.end(),
                                          [](const TChartSeries* series) { return series->ColorEachPoint; });
    for (size_t p = 0; p < pies.size(); ++p) {
        const TChartSeries& series = *pies[p];
        auto* qSeries = new QPieSeries();
        qSeries->setName(ToQString(series.Title));
        QStringList names;
        for (size_t i = 0; i < series.Points.size(); ++i) {
            const TChartPoint& point = series.Points[i];
            if (point.Null) {
                continue;
            }
            // A slice's label is its mark (its value, as the marks' style says), after the answer's
            // name when no legend names the colours.
            const QString mark = MarkText(series, point, point.Y);
            names << ToQString(point.Label);
            QPieSlice* slice = qSeries->append(
                !chart.Legend.Visible && series.Marks.Style == TMarksStyle::Value ? names.back() + ' ' + mark
                                                                                  : mark,
                point.Y);
            slice->setColor(ToQColor(series.PointColor(chart, static_cast<int>(i))));
            slice->setPen(ToQPen(series.Pen));
            // A slice of nothing takes no room on the pie and gets no label.
            slice->setLabelVisible(series.Marks.Visible && point.Y != 0);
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
        // The legend names the slices' answers (their labels are their marks).
        const QList<QLegendMarker*> markers = qChart.legend()->markers(qSeries);
        for (qsizetype m = 0; m < markers.size() && m < names.size(); ++m) {
            markers[m]->setLabel(names[m]);
        }
        if (pies.size() > 1) {
            for (qsizetype m = 0; m < markers.size(); ++m) {
                markers[m]->setVisible(pointColours ? p == 0 : m == 0);
                if (!pointColours) {
                    markers[m]->setLabel(qSeries->name());
                }
            }
            TMark title = NewMark(series, qSeries, TMarkPlace::PieTitle);
            title.BoxColor = QColor();
            title.BoxPen = QPen(Qt::NoPen);
            title.Font = ToQFont(chart.Legend.Font);
            title.TextColor = ToQColor(chart.Legend.Font.Color);
            title.Text = qSeries->name();
            layer.Add(std::move(title));
        }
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

void AddXY(QChart& qChart, TMarksLayer& layer, const TDesktopChart& chart,
           const std::vector<const TChartSeries*>& all, bool categories) {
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
        qChart.addSeries(qSeries);
        if (series->Marks.Visible) {
            for (const TChartPoint& point : series->Points) {
                if (!point.Null) {
                    TMark mark = NewMark(*series, qSeries, TMarkPlace::Point);
                    mark.Point = QPointF(point.X, point.Y);
                    mark.Text = MarkText(*series, point, point.Y);
                    layer.Add(std::move(mark));
                }
            }
        }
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
    } else if (bubbles) {
        // A column of bubbles per series at 1, 2, ...: each named under it by its series' title (no
        // other part of the chart tells the columns apart), a grid line through each.
        auto* axis = new QCategoryAxis();
        ApplyAxis(*axis, chart.BottomAxis);
        axis->setStartValue(0);
        for (const TChartSeries* series : all) {
            const auto point = std::find_if(series->Points.begin(), series->Points.end(),
                                            [](const TChartPoint& p) { return !p.Null; });
            if (series->Class == TSeriesClass::Bubble && point != series->Points.end()) {
                axis->append(ToQString(series->Title), point->X);
            }
        }
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setLabelsVisible(true);
        const TChartAxis& bottom = chart.BottomAxis;
        axis->setRange(bottom.AutomaticMinimum ? 0 : bottom.Minimum,
                       bottom.AutomaticMaximum ? (xRange.Any ? xRange.Max + 1 : 1) : bottom.Maximum);
        xAxis = axis;
    } else {
        xAxis = ValueAxis(chart, chart.BottomAxis, xRange.Any ? xRange.Min : 0, xRange.Any ? xRange.Max : 1);
        // The X axis is the only scale of the points' X values: it is drawn with its labels even
        // where the theme keeps the bottom axis bare.
        if (chart.BottomAxis.Visible) {
            if (!chart.BottomAxis.AxisPen.Visible) {
                xAxis->setLinePen(
                    ToQPen(chart.LeftAxis.AxisPen.Visible ? chart.LeftAxis.AxisPen : TChartPen{}));
            }
            xAxis->setLineVisible(true);
            xAxis->setLabelsVisible(true);
        }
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
        yAxis = ValueAxis(chart, chart.LeftAxis, yRange.Any ? yRange.Min : 0, yRange.Any ? yRange.Max : 1);
    }
    qChart.addAxis(xAxis, Qt::AlignBottom);
    qChart.addAxis(yAxis, Qt::AlignLeft);
    for (QXYSeries* series : made) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
}

void AddRadars(QPolarChart& qChart, TMarksLayer& layer, const TDesktopChart& chart,
               const std::vector<const TChartSeries*>& radars) {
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
        qChart.addSeries(line);
        for (size_t i = 0; i < series->Points.size() && series->Marks.Visible; ++i) {
            TMark mark = NewMark(*series, line, TMarkPlace::Radar);
            mark.Point = QPointF(360.0 * static_cast<double>(i) / count, series->Points[i].Y);
            mark.Text = MarkText(*series, series->Points[i], series->Points[i].Y);
            layer.Add(std::move(mark));
        }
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
    // The outer ring lies a whole step beyond the largest value, so that the marks of the points
    // there stay on the chart.
    QValueAxis* radial = ValueAxis(chart, chart.LeftAxis, 0, range.Any ? range.Max : 1);
    if (chart.LeftAxis.AutomaticMaximum) {
        const double increment = NiceAxisIncrement(radial->max());
        radial->setMax(std::ceil(radial->max() / increment - 1e-9) * increment);
        // A polar chart spaces its rings by their count.
        radial->setTickCount(static_cast<int>(std::lround(radial->max() / increment)) + 1);
    }
    layer.KeepRadialLabels(radial->labelsFont(), QString::number(radial->max(), 'f', 1));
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
        qChart = std::make_unique<QPolarChart>();
    } else {
        qChart = std::make_unique<QChart>();
    }
    // What lies under the plot: the chart's own colour, unknown under a gradient.
    auto* layer = new TMarksLayer(*qChart, chart.Gradient.Visible ? QColor() : ToQColor(chart.Color));
    if (!radars.empty()) {
        AddRadars(static_cast<QPolarChart&>(*qChart), *layer, chart, radars);
    } else if (!bars.empty()) {
        AddBars(*qChart, *layer, chart, bars);
    } else if (!pies.empty()) {
        AddPies(*qChart, *layer, chart, pies);
    } else if (!xy.empty()) {
        // Lines alone run over categories; beside points (a regression line) they share the X values.
        AddXY(*qChart, *layer, chart, xy, lines && !points);
    }
    QObject::connect(qChart.get(), &QChart::plotAreaChanged, qChart.get(), [layer] { layer->Layout(); });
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
