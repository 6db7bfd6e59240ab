#include "reporting/DesktopChartQt.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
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
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QGraphicsLineItem>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsSimpleTextItem>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "Commun/CodePage.h"
#include "Commun/StringFunctions.h"
#include "Commun/TextMetrics.h"
#include "reporting/DesktopChart.h"
#include "reporting/DesktopChartFilling.h"
#include "styling/ColorQt.h"

namespace oxbrow {

namespace {

// The chart's texts are stored texts: the code page, or UTF-8 behind the marker.
QString ToQString(const std::string& text) {
    return QString::fromStdString(MarkedToUTF8(text));
}

// Qt Charts draws titles, axis labels and legend entries as rich text: a name goes to it escaped,
// so that it is drawn as written.
QString Plain(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString PlainName(const std::string& text) {
    return Plain(ToQString(text));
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
        lines << PlainName(line);
    }
    return lines.join(QStringLiteral("<br>"));
}

// Widths measured in the font the axis draws its labels with.
class TAxisFontMetrics : public TTextMetrics {
public:
    explicit TAxisFontMetrics(const QFont& font) : fMetrics(font) {}
    void SetPixelsPerInch(int) override {}
    int TextWidth(std::string_view text) override {
        return fMetrics.horizontalAdvance(ToQString(std::string(text)));
    }
    int WideTextWidth(std::u16string_view text) override {
        return fMetrics.horizontalAdvance(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }

private:
    QFontMetrics fMetrics;
};

// A text cut to a width in a font, " ..." after it when something was cut.
QString CutToWidth(const QString& text, int width, const QFont& font) {
    TAxisFontMetrics metrics(font);
    std::u16string rest = text.toStdU16String();
    const std::u16string head = CutWideTextToWidth(rest, width, metrics);
    const QString cut = QString::fromStdU16String(head);
    return rest.empty() ? cut : cut + QStringLiteral(" ...");
}

// Qt's category axes keep each name once, and a point whose name is gone loses its category. A name
// that comes again is made distinct by zero-width spaces after it (one more for each repeat): it
// reads the same, and every point keeps a category of its own.
QStringList DistinctNames(const QStringList& names) {
    QStringList distinct;
    for (const QString& name : names) {
        QString unique = name;
        while (distinct.contains(unique)) {
            unique += QChar(0x200B);
        }
        distinct << unique;
    }
    return distinct;
}

// The name of a category left unnamed where the categories lie too close for each to be named.
const QString Unnamed = QString(QChar(0x200B));

// How many categories share one name where they lie closer than a name needs (room: the length
// of the axis; least: what one name needs).
qsizetype NameStep(double room, qsizetype count, double least) {
    const double slot = room / static_cast<double>(std::max<qsizetype>(count, 1));
    return std::max<qsizetype>(1, static_cast<qsizetype>(std::ceil(least / slot - 1e-9)));
}

// The names of categories as an axis draws them.
struct TAxisNames {
    QStringList Names;    // line breaks where a name is wrapped; Unnamed where it is left out
    bool Upright = false; // drawn upwards: the names did not fit across their categories
};

// A name wrapped at its blanks into lines of at most width pixels; empty when a word is wider.
QString Wrapped(const QString& name, double width, const QFontMetricsF& metrics) {
    QStringList lines;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > width) {
            return QString();
        }
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + QLatin1Char(' ') + word) <= width) {
            lines.back() += QLatin1Char(' ') + word;
        } else {
            lines << word;
        }
    }
    return lines.size() <= 3 ? lines.join(QLatin1Char('\n')) : QString();
}

// Where a cut name reads as another name does: the first place where the two names differ (the
// nearest of the names it is alike), or -1 where it reads as no other.
qsizetype FirstDifference(const QStringList& names, const QStringList& shown, qsizetype i) {
    qsizetype first = -1;
    for (qsizetype j = 0; j < shown.size(); ++j) {
        if (i == j || shown[i] != shown[j] || names[i] == names[j] || shown[i] == names[i]) {
            continue;
        }
        qsizetype at = 0;
        while (at < names[i].size() && at < names[j].size() && names[i][at] == names[j][at]) {
            ++at;
        }
        first = first < 0 ? at : std::min(first, at);
    }
    return first;
}

// Names cut to width pixels where they do not fit, " ..." after the head; two different names cut
// to the same text keep their ends instead, and where their ends are alike too, show where they
// differ.
QStringList CutNames(const QStringList& names, int width, const QFont& font) {
    QStringList cut;
    for (const QString& name : names) {
        cut << (name == Unnamed ? name : CutToWidth(name, width, font));
    }
    const QFontMetricsF metrics(font);
    QStringList kept = cut;
    for (qsizetype i = 0; i < cut.size(); ++i) {
        if (FirstDifference(names, cut, i) >= 0) {
            kept[i] = metrics.elidedText(names[i], Qt::ElideMiddle, width);
        }
    }
    QStringList shown = kept;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (const qsizetype differs = FirstDifference(names, kept, i); differs >= 0) {
            const qsizetype from = std::max<qsizetype>(0, differs - 8);
            const QString part = (from > 0 ? QString(QChar(0x2026)) : QString()) + names[i].mid(from);
            shown[i] = metrics.elidedText(part, Qt::ElideRight, width);
        }
    }
    return shown;
}

// The category names of an axis. On the left axis each is cut to a quarter of the chart's width
// when the axis crops its labels; where the categories lie closer than a line of text, only every
// so many is named (the others are Unnamed). On the bottom axis a name is kept whole where it fits
// the room of its category, else wrapped at its blanks; when some name fits neither way, the names
// are drawn upwards, each whole where it fits a quarter of the chart's height (cut to it when the
// axis crops its labels), and only every so many is named where they lie closer than a line.
TAxisNames CroppedLabels(const TDesktopChart& chart, bool left, const QStringList& labels) {
    const TChartAxis& axis = left ? chart.LeftAxis : chart.BottomAxis;
    TAxisNames result;
    if (labels.isEmpty()) {
        return result;
    }
    const QFont font = ToQFont(axis.LabelsFont);
    const QFontMetricsF metrics(font);
    const auto count = labels.size();
    auto sparse = [&](double length, double least) {
        const qsizetype step = NameStep(length, count, least);
        QStringList names;
        for (qsizetype i = 0; i < count; ++i) {
            names << (i % step != 0 ? Unnamed : labels[i]);
        }
        return names;
    };
    if (left) {
        // The plot takes at least about half the chart's height.
        result.Names = sparse(chart.Height * 0.5, metrics.height() * 1.2);
        if (axis.CropLabels) {
            result.Names = CutNames(result.Names, chart.Width / 4 - 7, font);
        }
        return result;
    }
    // The plot takes at least about three quarters of the chart's width, less a legend beside it;
    // the axis gives each name the width of a category, a tick's share and its padding less.
    const bool legendBeside = chart.Legend.Visible && (chart.Legend.Alignment == TLegendAlignment::Left ||
                                                       chart.Legend.Alignment == TLegendAlignment::Right);
    const double length = chart.Width * (legendBeside ? 0.55 : 0.75);
    const double room = length / static_cast<double>(count + 1) - 12;
    bool across = true;
    QStringList names;
    for (const QString& label : labels) {
        if (metrics.horizontalAdvance(label) <= room) {
            names << label;
            continue;
        }
        const QString wrapped = Wrapped(label, room, metrics);
        across = across && !wrapped.isEmpty();
        names << wrapped;
    }
    if (across) {
        result.Names = names;
        return result;
    }
    result.Upright = true;
    // The axis gives an upright name the width of its category less its padding, as it does a
    // name across.
    result.Names = sparse(length, 2 * metrics.height() + 12);
    if (axis.CropLabels) {
        result.Names = CutNames(result.Names, chart.Height / 4, font);
    }
    return result;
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
        qAxis.setTitleText(PlainName(axis.Title));
        qAxis.setTitleFont(ToQFont(axis.TitleFont));
    }
}

// The step after an increment among 1, 2, 5 times a power of ten.
double NextRoundIncrement(double increment) {
    const double power = std::pow(10.0, std::floor(std::log10(increment) + 1e-9));
    const double head = increment / power;
    return (head < 2 - 1e-9 ? 2 : head < 5 - 1e-9 ? 5 : 10) * power;
}

// The increment, made larger (1, 2, 5 times a power of ten) until the labels of low .. high fit
// side by side along the axis: the axis would cut labels that run into each other.
double RoomyIncrement(double increment, double low, double high, const QFont& font, bool horizontal,
                      const TDesktopChart& chart) {
    const QFontMetricsF metrics(font);
    // The plot takes at least about half the chart's width and height.
    const double length = horizontal ? chart.Width * 0.5 : chart.Height * 0.5;
    for (int guard = 0; guard < 64 && increment > 0; ++guard) {
        const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(increment) - 1e-9)));
        const double label = horizontal
                                 ? std::max(metrics.horizontalAdvance(QString::number(low, 'f', decimals)),
                                            metrics.horizontalAdvance(QString::number(high, 'f', decimals))) +
                                       metrics.horizontalAdvance(QStringLiteral("00"))
                                 : metrics.height() * 1.5;
        if ((high - low) / increment * label <= length) {
            break;
        }
        increment = NextRoundIncrement(increment);
    }
    return increment;
}

// A value axis over 0 .. the data's maximum (or the axis' fixed range). An automatic end leaves a
// twentieth of the data's extent beyond the largest value (and the lowest, when below 0 or, for
// markers, at the low end), so that the shape drawn there, its
// border and its mark stay whole; with AdjustAxisIncrement's handler the axis takes its rounded
// increment (larger where its labels would not fit) and ends on a whole increment past the data.
// A fixed minimum of 0 (lines) gives way to values below 0 where reachBelowZero is set: the axis then
// reaches below the lowest value as an automatic one does, so that those values are drawn.
QValueAxis* ValueAxis(const TDesktopChart& chart, const TChartAxis& axis, double dataMin, double dataMax,
                      bool horizontal, bool markers = false, bool reachBelowZero = false) {
    auto* qAxis = new QValueAxis();
    ApplyAxis(*qAxis, axis);
    double low = axis.AutomaticMinimum ? std::min(0.0, dataMin) : axis.Minimum;
    const bool belowFixedMinimum =
        !axis.AutomaticMinimum && reachBelowZero && axis.Minimum == 0 && dataMin < 0;
    if (belowFixedMinimum) {
        low = dataMin;
    }
    double high = axis.AutomaticMaximum ? std::max(0.0, dataMax) : axis.Maximum;
    const double margin = (high - low) * 0.05;
    if (axis.AutomaticMaximum && dataMax > 0) {
        high += margin;
    }
    // Below the data too where markers are drawn at the low end (their shape stays whole).
    if ((axis.AutomaticMinimum && (dataMin < 0 || (markers && dataMin <= low))) || belowFixedMinimum) {
        low -= margin;
    }
    if (high <= low) {
        high = low + 1;
    }
    if (chart.AdjustAxisIncrementHandler && axis.Automatic()) {
        double increment = NiceAxisIncrement(high);
        for (int guard = 0; guard < 2; ++guard) {
            increment = RoomyIncrement(increment, low, high, qAxis->labelsFont(), horizontal, chart);
            high = std::ceil(high / increment - 1e-9) * increment;
            if (low < 0) {
                low = std::floor(low / increment + 1e-9) * increment;
            }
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

enum class TMarkPlace : uint8_t { BarEnd, BarCentre, Point, Radar, PieTitle, PieSlice };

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
    QColor Fill;                // the shape under a centred mark
    QPieSlice* Slice = nullptr; // the slice a pie label names
    QGraphicsRectItem* Box = nullptr;
    QGraphicsSimpleTextItem* Label = nullptr;
    QGraphicsLineItem* Leader = nullptr; // from a slice to its label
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
        if (mark.Place == TMarkPlace::PieSlice) {
            mark.Leader = new QGraphicsLineItem(this);
            mark.Leader->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        }
        fMarks.push_back(std::move(mark));
    }

    // Space the marks must leave to the labels of a radial axis: they run up from the centre, on
    // the right of the first spoke.
    // The pies lie in a grid of this many columns and rows; the labels of each stay in its cell.
    void SetPieGrid(int columns, int rows) {
        fPieColumns = std::max(columns, 1);
        fPieRows = std::max(rows, 1);
    }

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
                                    plot.height() / 2 + 3 * metrics.height()));
        }
        // The pies' names first, then their slices' labels around them, then every other mark.
        for (TMark& mark : fMarks) {
            if (mark.Place == TMarkPlace::PieTitle) {
                Place(mark, plot);
                fTaken.push_back(mark.Box->rect());
            }
        }
        PlacePieLabels(plot);
        for (TMark& mark : fMarks) {
            if (mark.Place != TMarkPlace::PieTitle && mark.Place != TMarkPlace::PieSlice) {
                Place(mark, plot);
                if (mark.Box->isVisible()) {
                    fTaken.push_back(mark.Box->rect());
                }
            }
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
        mark.Box->setVisible(true);
        mark.Box->setRect(box);
        mark.Box->setBrush(boxed ? QBrush(boxColor) : QBrush(Qt::NoBrush));
        mark.Box->setPen(boxed ? mark.BoxPen : QPen(Qt::NoPen));
        mark.Label->setBrush(ReadableOn(mark.TextColor, boxed ? boxColor : beneath));
        mark.Label->setPos(box.topLeft() + QPointF(MarkPadding, MarkPadding));
    }

    // A mark with no free place, or of a point the axes do not show, is not drawn.
    static void Hide(TMark& mark) {
        mark.Box->setVisible(false);
        if (mark.Leader != nullptr) {
            mark.Leader->setVisible(false);
        }
    }

    // Whether the value axes of the mark's series show its point, or some of its bar (a point
    // beyond a fixed end is not drawn, nor is its mark).
    static bool OnAxes(const TMark& mark) {
        const bool bar = mark.Place == TMarkPlace::BarEnd || mark.Place == TMarkPlace::BarCentre;
        for (QAbstractAxis* axis : mark.Series->attachedAxes()) {
            const auto* values = qobject_cast<const QValueAxis*>(axis);
            if (values == nullptr) {
                continue;
            }
            const double room = (values->max() - values->min()) * 1e-9;
            const bool horizontal = axis->orientation() == Qt::Horizontal;
            if (bar) {
                if (horizontal == mark.Horizontal && (std::max(mark.Base, mark.End) < values->min() - room ||
                                                      std::min(mark.Base, mark.End) > values->max() + room)) {
                    return false;
                }
                continue;
            }
            const double value = horizontal ? mark.Point.x() : mark.Point.y();
            if (value < values->min() - room || value > values->max() + room) {
                return false;
            }
        }
        return true;
    }

    bool Free(const QRectF& box, const QRectF& plot) const {
        return plot.contains(box) && std::none_of(fTaken.begin(), fTaken.end(),
                                                  [&](const QRectF& taken) { return taken.intersects(box); });
    }

    // The box moved into the plot area, then along the bars' width (across a horizontal bar's
    // length, along an upright one's) to the nearest place no other mark holds; none when every
    // place is taken.
    std::optional<QRectF> Nearest(const QRectF& box, const QRectF& plot, bool horizontal) const {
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
        return std::nullopt;
    }

    void ShowNearest(TMark& mark, const QRectF& box, const QRectF& plot) {
        if (const auto place = Nearest(box, plot, mark.Horizontal)) {
            Show(mark, *place, QColor());
        } else {
            Hide(mark);
        }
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
            if (!OnAxes(mark)) {
                Hide(mark);
                return;
            }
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
                ShowNearest(mark, outside, plot);
                return;
            }
            if (fitsInside && Free(box, plot)) {
                Show(mark, box, mark.Fill);
            } else {
                ShowNearest(mark, box, plot);
            }
            return;
        }
        case TMarkPlace::Point:
        case TMarkPlace::Radar: {
            // Beside the point, past its marker: the first place inside the plot that covers no mark
            // placed before and no axis label; further out when the near places are taken.
            if (!OnAxes(mark)) {
                Hide(mark);
                return;
            }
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
            // A radar's marks stay inside its circle, clear of the names around it.
            const double circle = std::min(plot.width(), plot.height()) / 2;
            auto inCircle = [&](const QRectF& r) {
                for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
                    if (std::hypot(corner.x() - plot.center().x(), corner.y() - plot.center().y()) > circle) {
                        return false;
                    }
                }
                return true;
            };
            for (const QPointF& centre : centres) {
                box.moveCenter(centre);
                if (Free(box, plot) && (mark.Place != TMarkPlace::Radar || inCircle(box))) {
                    Show(mark, box, QColor());
                    return;
                }
            }
            Hide(mark);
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
        case TMarkPlace::PieSlice:
            return; // PlacePieLabels
        }
    }

    // The labels of each pie's slices: outside the pie, level with their slice, on the side the
    // slice points to, moved up or down off each other, kept within the pie's share of the plot's
    // width (cut to it when they are longer) and above the pie's name; a line joins each to its
    // slice. Where a side has too little height for its labels, those of the smallest slices are
    // left out.
    void PlacePieLabels(const QRectF& plot) {
        std::vector<QPieSeries*> pies;
        for (const TMark& mark : fMarks) {
            if (mark.Place != TMarkPlace::PieSlice) {
                continue;
            }
            auto* pie = static_cast<QPieSeries*>(mark.Series);
            if (std::find(pies.begin(), pies.end(), pie) == pies.end()) {
                pies.push_back(pie);
            }
        }
        const double columnWidth = plot.width() / fPieColumns;
        const double rowHeight = plot.height() / fPieRows;
        for (QPieSeries* pie : pies) {
            const double radius = pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
            const QPointF centre(plot.left() + pie->horizontalPosition() * plot.width(),
                                 plot.top() + pie->verticalPosition() * plot.height());
            const double columnLeft = std::max(plot.left(), centre.x() - columnWidth / 2);
            const double columnRight = std::min(plot.right(), centre.x() + columnWidth / 2);
            const double top = plot.top() + std::floor(pie->verticalPosition() * fPieRows) * rowHeight;
            double bottom = std::min(plot.bottom(), top + rowHeight);
            double explode = 0;
            for (const TMark& mark : fMarks) {
                if (mark.Place == TMarkPlace::PieTitle && mark.Series == pie && mark.Box->isVisible()) {
                    bottom = std::min(bottom, mark.Box->rect().top() - 1);
                }
                if (mark.Place == TMarkPlace::PieSlice && mark.Series == pie && mark.Slice->isExploded()) {
                    explode = std::max(explode, mark.Slice->explodeDistanceFactor() * radius);
                }
            }
            // The ring the labels keep out of: the pie, its exploded slices and the lines' room.
            const double ring = radius + explode + 10;
            struct TWanted {
                TMark* Mark;
                QPointF Edge; // where the slice's middle meets its rim
                double Y;     // the height the label is wanted at
            };
            std::vector<TWanted> sides[2]; // left, right
            for (TMark& mark : fMarks) {
                if (mark.Place != TMarkPlace::PieSlice || mark.Series != pie) {
                    continue;
                }
                const double angle =
                    (mark.Slice->startAngle() + mark.Slice->angleSpan() / 2) * std::numbers::pi / 180;
                const QPointF direction(std::sin(angle), -std::cos(angle));
                const double out =
                    mark.Slice->isExploded() ? mark.Slice->explodeDistanceFactor() * radius : 0;
                sides[direction.x() >= 0 ? 1 : 0].push_back(
                    {&mark, centre + direction * (radius + out), centre.y() + direction.y() * ring});
            }
            for (int side = 0; side < 2; ++side) {
                std::vector<TWanted>& labels = sides[side];
                const double height =
                    labels.empty() ? 0 : QFontMetricsF(labels.front().Mark->Font).height() + 2 * MarkPadding;
                // Leave out the smallest slices' labels until the rest fit one above the other.
                while (!labels.empty() && static_cast<double>(labels.size()) * (height + 1) > bottom - top) {
                    const auto smallest = std::min_element(
                        labels.begin(), labels.end(), [](const TWanted& a, const TWanted& b) {
                            return a.Mark->Slice->angleSpan() < b.Mark->Slice->angleSpan();
                        });
                    Hide(*smallest->Mark);
                    labels.erase(smallest);
                }
                std::sort(labels.begin(), labels.end(),
                          [](const TWanted& a, const TWanted& b) { return a.Y < b.Y; });
                std::vector<double> tops;
                double next = top;
                for (const TWanted& label : labels) {
                    tops.push_back(std::max(label.Y - height / 2, next));
                    next = tops.back() + height + 1;
                }
                double last = bottom;
                for (size_t i = labels.size(); i-- > 0;) {
                    tops[i] = std::min(tops[i], last - height);
                    last = tops[i] - 1;
                }
                for (size_t i = 0; i < labels.size(); ++i) {
                    TMark& mark = *labels[i].Mark;
                    // Beside the ring at the label's height.
                    const double top = tops[i];
                    const double nearest = top > centre.y()            ? top - centre.y()
                                           : top + height < centre.y() ? centre.y() - (top + height)
                                                                       : 0;
                    const double reach = nearest < ring ? std::sqrt(ring * ring - nearest * nearest) : 0;
                    const double from =
                        side == 1 ? centre.x() + reach + MarkGap : centre.x() - reach - MarkGap;
                    const double room = side == 1 ? columnRight - from : from - columnLeft;
                    const QFontMetricsF metrics(mark.Font);
                    const QString text =
                        metrics.horizontalAdvance(mark.Text) + 2 * MarkPadding <= room
                            ? mark.Text
                            : metrics.elidedText(mark.Text, Qt::ElideRight, room - 2 * MarkPadding - 1);
                    if (text.isEmpty() || room <= 2 * MarkPadding) {
                        Hide(mark);
                        continue;
                    }
                    mark.Label->setText(text);
                    const double width = metrics.horizontalAdvance(text) + 2 * MarkPadding;
                    const QRectF box(side == 1 ? from : from - width, top, width, height);
                    Show(mark, box, QColor());
                    fTaken.push_back(box);
                    const QPointF end(side == 1 ? box.left() : box.right(), box.center().y());
                    mark.Leader->setLine(QLineF(labels[i].Edge, end));
                    mark.Leader->setVisible(true);
                }
            }
        }
    }

    QChart& fChart;
    QColor fPlotColor;
    std::vector<TMark> fMarks;
    std::vector<QRectF> fTaken; // marks placed and axis labels, while laying out
    QFont fRadialFont;
    QString fRadialWidest;
    int fPieColumns = 1, fPieRows = 1;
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

// Qt shows no legend entry until the legend is first laid out: an entry left out is marked as such
// too, for what is measured before.
const char* const LeftOutOfLegend = "leftOutOfLegend";

void SetInLegend(QLegendMarker& marker, bool shown) {
    marker.setVisible(shown);
    marker.setProperty(LeftOutOfLegend, !shown);
}

// Side by side, or stacked (a series stacking its own points is a stack too).
QAbstractBarSeries* NewBarSeries(bool horizontal, TMultiBar mode) {
    if (mode == TMultiBar::Stacked || mode == TMultiBar::SelfStack) {
        return horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries())
                          : new QStackedBarSeries();
    }
    return horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries()) : new QBarSeries();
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
    const TMultiBar mode = bars.front()->MultiBar;
    // A series stacking its own points makes one bar: the categories are the series.
    QStringList categories;
    if (mode == TMultiBar::SelfStack) {
        for (const TChartSeries* series : bars) {
            categories << ToQString(series->Title);
        }
    } else {
        categories = Categories(bars);
    }
    TRange range;
    QAbstractBarSeries* qSeries = nullptr;
    // Each bar with a mark: its series, point, category, base and end along the value axis, and
    // the share of the category's width it takes (first, count).
    struct TBar {
        const TChartSeries* Series;
        size_t Point;
        size_t Category;
        double Base, End;
        size_t Slot, Slots;
        QColor Fill;
    };
    std::vector<TBar> drawn;
    bool setPerSeries = false; // a set per chart series, in series order
    if (mode == TMultiBar::SelfStack) {
        // A set per point position, coloured by point, holding that point of each series; each
        // series' points stack from 0 upwards (positive values) and downwards (negative ones).
        qSeries = NewBarSeries(horizontal, mode);
        size_t points = 0;
        for (const TChartSeries* series : bars) {
            points = std::max(points, series->Points.size());
        }
        std::vector<double> above(bars.size(), 0.0), below(bars.size(), 0.0);
        for (size_t i = 0; i < points; ++i) {
            const TChartSeries* owner =
                *std::find_if(bars.begin(), bars.end(),
                              [&](const TChartSeries* series) { return series->Points.size() > i; });
            auto* set = new QBarSet(PlainName(owner->Points[i].Label));
            const QColor color = ToQColor(owner->PointColor(chart, static_cast<int>(i)));
            for (size_t s = 0; s < bars.size(); ++s) {
                const TChartSeries& series = *bars[s];
                const bool shown = i < series.Points.size() && !series.Points[i].Null;
                const double value = shown ? series.Points[i].Y : 0.0;
                set->append(value);
                double& edge = value >= 0 ? above[s] : below[s];
                const double base = edge;
                edge += value;
                range.Add(edge);
                range.Add(0);
                if (shown && value != 0) {
                    drawn.push_back({&series, i, s, base, edge, 0, 1, color});
                }
            }
            set->setColor(color);
            set->setPen(ToQPen(owner->Pen));
            qSeries->append(set);
        }
    } else if (bars.size() == 1 && bars.front()->ColorEachPoint) {
        // One bar per point in its own colour: a set per point, each holding its one bar.
        const TChartSeries& series = *bars.front();
        qSeries = NewBarSeries(horizontal, TMultiBar::Stacked);
        qSeries->setName(PlainName(series.Title));
        for (size_t i = 0; i < series.Points.size(); ++i) {
            auto* set = new QBarSet(PlainName(series.Points[i].Label));
            for (size_t j = 0; j < series.Points.size(); ++j) {
                set->append(i == j && !series.Points[i].Null ? series.Points[i].Y : 0.0);
            }
            const QColor color = ToQColor(series.PointColor(chart, static_cast<int>(i)));
            set->setColor(color);
            set->setPen(ToQPen(series.Pen));
            qSeries->append(set);
            if (!series.Points[i].Null) {
                range.Add(series.Points[i].Y);
                drawn.push_back({&series, i, i, 0, series.Points[i].Y, 0, 1, color});
            }
        }
    } else {
        setPerSeries = true;
        qSeries = NewBarSeries(horizontal, mode);
        // Stacks grow upwards from 0 with the positive values and downwards with the negative ones.
        const auto count = static_cast<size_t>(categories.size());
        std::vector<double> above(count, 0.0), below(count, 0.0);
        for (size_t s = 0; s < bars.size(); ++s) {
            const TChartSeries* series = bars[s];
            auto* set = new QBarSet(PlainName(series->Title));
            const QColor color = ToQColor(series->Color);
            for (size_t i = 0; i < series->Points.size(); ++i) {
                const bool null = series->Points[i].Null;
                const double value = null ? 0.0 : series->Points[i].Y;
                set->append(value);
                if (mode == TMultiBar::Side || mode == TMultiBar::None) {
                    range.Add(value);
                    if (!null) {
                        drawn.push_back({series, i, i, 0, value, s, bars.size(), color});
                    }
                    continue;
                }
                double& edge = value >= 0 ? above[i] : below[i];
                const double base = edge;
                edge += value;
                range.Add(edge);
                // An empty stretch of a stack has no room for a mark of its own.
                if (!null && value != 0) {
                    drawn.push_back({series, i, i, base, edge, 0, 1, color});
                }
            }
            set->setColor(color);
            set->setPen(ToQPen(series->Pen));
            qSeries->append(set);
        }
    }
    // Qt draws the first category of horizontal bars at the bottom, and its bars do not follow a
    // reversed category axis: where the left axis is inverted (the first category at the top), the
    // categories and their bars are laid out from the last to the first.
    const bool reversed = horizontal && chart.LeftAxis.Inverted;
    if (reversed) {
        const qsizetype count = categories.size();
        for (QBarSet* set : qSeries->barSets()) {
            while (set->count() < count) {
                set->append(0.0);
            }
            QList<qreal> values;
            for (qsizetype i = 0; i < count; ++i) {
                values << set->at(i);
            }
            for (qsizetype i = 0; i < count; ++i) {
                set->replace(i, values[count - 1 - i]);
            }
        }
        for (TBar& bar : drawn) {
            bar.Category = static_cast<size_t>(count) - 1 - bar.Category;
        }
        // Side by side, Qt lays a group's bars out from the bottom up: the sets go in from the last
        // series, so that the first series' bar is the top one of each group as the first category
        // is the top group; the legend still lists the series in their order.
        if (setPerSeries && (mode == TMultiBar::Side || mode == TMultiBar::None) && qSeries->count() > 1) {
            const QList<QBarSet*> sets = qSeries->barSets();
            for (QBarSet* set : sets) {
                qSeries->take(set);
            }
            for (auto set = sets.crbegin(); set != sets.crend(); ++set) {
                qSeries->append(*set);
            }
            for (TBar& bar : drawn) {
                bar.Slot = bar.Slots - 1 - bar.Slot;
            }
            qChart.legend()->setReverseMarkers(true);
        }
    }
    // Marks are laid out over the plot (TMarksLayer), not by Qt.
    qSeries->setLabelsVisible(false);
    qChart.addSeries(qSeries);
    const TAxisNames axisNames = CroppedLabels(chart, horizontal, categories);
    QStringList names = axisNames.Names;
    if (reversed) {
        std::reverse(names.begin(), names.end());
    }
    QAbstractAxis* categoryAxis = nullptr;
    if (!names.contains(Unnamed)) {
        auto* axis = new QBarCategoryAxis();
        for (const QString& name : DistinctNames(names)) {
            axis->append(Plain(name));
        }
        categoryAxis = axis;
    } else {
        // Categories too close to name each: a name every so many categories, on its own bar,
        // with the room up to the next name.
        auto* axis = new QCategoryAxis();
        axis->setStartValue(-0.5);
        const QStringList distinct = DistinctNames(names);
        for (qsizetype i = 0; i < distinct.size(); ++i) {
            if (!distinct[i].startsWith(Unnamed)) {
                axis->append(Plain(distinct[i]), static_cast<double>(i));
            }
        }
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setRange(-0.5, static_cast<double>(names.size()) - 0.5);
        categoryAxis = axis;
    }
    ApplyAxis(*categoryAxis, horizontal ? chart.LeftAxis : chart.BottomAxis);
    categoryAxis->setReverse(false); // the order is the bars' own (above)
    if (axisNames.Upright) {
        categoryAxis->setLabelsAngle(-90);
    }
    QValueAxis* valueAxis = ValueAxis(chart, horizontal ? chart.BottomAxis : chart.LeftAxis,
                                      range.Any ? range.Min : 0, range.Any ? range.Max : 1, horizontal);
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
            static_cast<double>(bar.Category) - width / 2 + slot * (static_cast<double>(bar.Slot) + 0.5);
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
    const bool pointColours = std::all_of(pies.begin(), pies.end(),
                                          [](const TChartSeries* series) { return series->ColorEachPoint; });
    // The pies lie in the grid of columns and rows that leaves them the largest size beside the
    // room their widest label takes on either side (and the room of their names under them).
    double widest = 0;
    for (const TChartSeries* series : pies) {
        const QFontMetricsF metrics(ToQFont(series->Marks.Font));
        for (const TChartPoint& point : series->Points) {
            const QString mark = MarkText(*series, point, point.Y);
            const QString text = !chart.Legend.Visible && series->Marks.Style == TMarksStyle::Value
                                     ? ToQString(point.Label) + ' ' + mark
                                     : mark;
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
    }
    // A pulled-out slice reaches beyond the pie by its share of the radius, and the labels with it.
    double explode = 0;
    for (const TChartSeries* series : pies) {
        explode = std::max(explode, series->ExplodeBiggest / 100.0);
    }
    const QFontMetricsF titleMetrics(ToQFont(chart.Legend.Font));
    const double plotWidth = chart.Width * 0.85;
    const double plotHeight = chart.Height * (chart.Legend.Visible ? 0.6 : 0.75);
    const double labelRoom = widest + 2 * MarkPadding + MarkGap + 14;
    const double nameRoom = pies.size() > 1 ? 5 * titleMetrics.height() : 2 * titleMetrics.height();
    int columns = 1, rows = 1;
    double diameter = -1;
    for (int r = 1; r <= static_cast<int>(pies.size()); ++r) {
        const int c = static_cast<int>((pies.size() + static_cast<size_t>(r) - 1) / static_cast<size_t>(r));
        const double d =
            std::min(plotWidth / c - 2 * labelRoom, (plotHeight / r - nameRoom) / 1.3) / (1 + explode);
        if (d > diameter + 1) {
            diameter = d;
            columns = c;
            rows = r;
        }
    }
    const double smaller = std::min(plotWidth, plotHeight);
    double pieSize = std::min(diameter / smaller, 0.7 / std::max(columns, rows));
    if (pieSize < 0.15) {
        // Labels too wide for any grid: the pies small, in the grid whose columns leave their labels
        // the most room (and whose rows still hold them), the labels cut to their columns.
        double best = -1;
        for (int r = 1; r <= static_cast<int>(pies.size()); ++r) {
            const int c =
                static_cast<int>((pies.size() + static_cast<size_t>(r) - 1) / static_cast<size_t>(r));
            const double size = std::min(0.15, 0.7 / std::max(c, r));
            if (r > 1 && (plotHeight / r - nameRoom) / 1.3 < size * smaller) {
                break;
            }
            const double room = plotWidth / c - size * smaller;
            if (room > best + 1) {
                best = room;
                columns = c;
                rows = r;
                pieSize = size;
            }
        }
    }
    layer.SetPieGrid(columns, rows);
    for (size_t p = 0; p < pies.size(); ++p) {
        const TChartSeries& series = *pies[p];
        auto* qSeries = new QPieSeries();
        qSeries->setName(PlainName(series.Title));
        QStringList names;
        std::vector<TMark> labels;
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
            // The slices' labels are laid out with the marks (TMarksLayer); a slice of nothing
            // takes no room on the pie and gets no label.
            slice->setLabelVisible(false);
            if (series.Marks.Visible && point.Y != 0) {
                TMark label = NewMark(series, qSeries, TMarkPlace::PieSlice);
                label.Slice = slice;
                label.Text = slice->label();
                labels.push_back(std::move(label));
            }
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
        if (series.Class == TSeriesClass::Donut) {
            qSeries->setHoleSize(pieSize * std::clamp(series.DonutPercent, 0, 100) / 100.0);
        }
        // Row by row; a last row of fewer pies is centred.
        const size_t row = p / static_cast<size_t>(columns);
        const size_t inRow =
            std::min(static_cast<size_t>(columns), pies.size() - row * static_cast<size_t>(columns));
        const double column = static_cast<double>(p % static_cast<size_t>(columns)) +
                              (static_cast<double>(columns) - static_cast<double>(inRow)) / 2;
        qSeries->setHorizontalPosition((column + 0.5) / columns);
        qSeries->setVerticalPosition((static_cast<double>(row) + 0.5) / rows);
        qSeries->setPieSize(pieSize);
        qChart.addSeries(qSeries);
        for (TMark& label : labels) {
            layer.Add(std::move(label));
        }
        // The legend names the slices' answers (their labels are their marks).
        const QList<QLegendMarker*> markers = qChart.legend()->markers(qSeries);
        for (qsizetype m = 0; m < markers.size() && m < names.size(); ++m) {
            markers[m]->setLabel(Plain(names[m]));
        }
        if (pies.size() > 1) {
            for (qsizetype m = 0; m < markers.size(); ++m) {
                SetInLegend(*markers[m], pointColours ? p == 0 : m == 0);
                if (!pointColours) {
                    markers[m]->setLabel(qSeries->name());
                }
            }
            TMark title = NewMark(series, qSeries, TMarkPlace::PieTitle);
            title.BoxColor = QColor();
            title.BoxPen = QPen(Qt::NoPen);
            title.Font = ToQFont(chart.Legend.Font);
            title.TextColor = ToQColor(chart.Legend.Font.Color);
            title.Text = ToQString(series.Title);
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
        bubble->setName(PlainName(series.Title));
        bubble->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        bubble->setMarkerSize(maxRadius > 0 ? std::max(4.0, 48.0 * std::abs(point.Radius) / maxRadius) : 4.0);
        bubble->setColor(ToQColor(series.PointColor(chart, static_cast<int>(i))));
        bubble->setBorderColor(ToQColor(series.Pen.Visible ? series.Pen.Color : series.Color));
        bubble->append(point.X, point.Y);
        const std::string value = BubbleValueText(series, point.Radius);
        QString label = ToQString(BubbleGetMarkText(series, static_cast<int>(i), value));
        // The library replaces its "@" tags in the format and has no escape for "@": an invisible
        // zero-width space after each "@" keeps the mark as written.
        bubble->setPointLabelsFormat(label.replace(QChar(u'@'), QStringLiteral(u"@\u200B")));
        bubble->setPointLabelsVisible(series.Marks.Visible);
        bubble->setPointLabelsClipping(false);
        qChart.addSeries(bubble);
        // One legend entry per chart series; with the bubble legend's handler, a chart of one bubble
        // series lists each bubble instead: its value, then its label.
        const std::string legendText =
            chart.BubbleLegendHandler ? BubbleGetLegendText(chart, static_cast<int>(i), std::string()) : std::string();
        for (QLegendMarker* marker : qChart.legend()->markers(bubble)) {
            if (legendText.empty()) {
                SetInLegend(*marker, first && series.ShowInLegend);
            } else {
                SetInLegend(*marker, series.ShowInLegend);
                marker->setLabel(Plain(ToQString(legendText).replace(QChar(6), QLatin1Char(' '))));
            }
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
    bool points = false; // markers drawn
    for (const TChartSeries* series : all) {
        bubbles = bubbles || series->Class == TSeriesClass::Bubble;
        points = points || series->Class == TSeriesClass::Point;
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
            pen.setWidthF(std::max(pen.widthF(), 2.0)); // a line along an axis stays in sight
            line->setPen(pen);
            // A line of one point is its point.
            const auto shown = std::count_if(series->Points.begin(), series->Points.end(),
                                             [](const TChartPoint& point) { return !point.Null; });
            line->setPointsVisible(series->PointsVisible || shown == 1);
            if (shown == 1) {
                line->setMarkerSize(std::max<qreal>(line->markerSize(), 10));
            }
            qSeries = line;
        } else {
            auto* scatter = new QScatterSeries();
            scatter->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            scatter->setMarkerSize(8);
            qSeries = scatter;
        }
        qSeries->setName(PlainName(series->Title));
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
                SetInLegend(*marker, false);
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
        const TAxisNames axisNames = CroppedLabels(chart, false, Categories(lines));
        QStringList names = axisNames.Names;
        for (qsizetype i = 0; i < names.size(); ++i) {
            names[i] = names[i].isEmpty() ? QString::number(i + 1) : names[i];
        }
        names = DistinctNames(names);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (!names[i].startsWith(Unnamed)) {
                axis->append(Plain(names[i]), static_cast<double>(i));
            }
        }
        axis->setStartValue(-0.5);
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setRange(-0.5, std::max<double>(static_cast<double>(names.size()) - 0.5, 0.5));
        ApplyAxis(*axis, chart.BottomAxis);
        if (axisNames.Upright) {
            axis->setLabelsAngle(-90);
        }
        xAxis = axis;
    } else if (bubbles) {
        // A column of bubbles per series at 1, 2, ...: each named under it by its series' title (no
        // other part of the chart tells the columns apart), a grid line through each.
        auto* axis = new QCategoryAxis();
        ApplyAxis(*axis, chart.BottomAxis);
        axis->setStartValue(0);
        QStringList titles;
        std::vector<double> columns;
        for (const TChartSeries* series : all) {
            const auto point = std::find_if(series->Points.begin(), series->Points.end(),
                                            [](const TChartPoint& p) { return !p.Null; });
            if (series->Class == TSeriesClass::Bubble && point != series->Points.end()) {
                titles << ToQString(series->Title);
                columns.push_back(point->X);
            }
        }
        titles = DistinctNames(titles);
        for (size_t i = 0; i < columns.size(); ++i) {
            axis->append(Plain(titles[static_cast<qsizetype>(i)]), columns[i]);
        }
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setLabelsVisible(true);
        const TChartAxis& bottom = chart.BottomAxis;
        axis->setRange(bottom.AutomaticMinimum ? 0 : bottom.Minimum,
                       bottom.AutomaticMaximum ? (xRange.Any ? xRange.Max + 1 : 1) : bottom.Maximum);
        xAxis = axis;
    } else {
        xAxis = ValueAxis(chart, chart.BottomAxis, xRange.Any ? xRange.Min : 0, xRange.Any ? xRange.Max : 1,
                          true, points);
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
                if (std::none_of(rows.begin(), rows.end(),
                                 [&](const auto& row) { return row.first == point.Y; })) {
                    rows.emplace_back(point.Y, ToQString(point.Label));
                }
            }
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList names;
        for (const auto& row : rows) {
            names << row.second;
        }
        names = CroppedLabels(chart, true, names).Names;
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].second = names[static_cast<qsizetype>(i)].isEmpty() ? QString::number(rows[i].first)
                                                                        : names[static_cast<qsizetype>(i)];
        }
        names.clear();
        for (const auto& row : rows) {
            names << row.second;
        }
        names = DistinctNames(names);
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].second = names[static_cast<qsizetype>(i)];
        }
        axis->setStartValue(0);
        for (const auto& [y, label] : rows) {
            if (y > 0 && !label.startsWith(Unnamed)) {
                axis->append(Plain(label), y);
            }
        }
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        const double step = rows.empty() ? 1 : rows.front().first;
        axis->setRange(0, std::max(yRange.Any ? yRange.Max + std::max(step, 1.0) : 1, 1.0));
        yAxis = axis;
    } else {
        // Lines of values below 0 are drawn down to their lowest value.
        const bool lines = std::any_of(all.begin(), all.end(), [](const TChartSeries* series) {
            return series->Class == TSeriesClass::Line;
        });
        yAxis = ValueAxis(chart, chart.LeftAxis, yRange.Any ? yRange.Min : 0, yRange.Any ? yRange.Max : 1,
                          false, points, lines);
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
    std::vector<QLineSeries*> made, spokes, open;
    for (const TChartSeries* series : radars) {
        auto* line = new QLineSeries();
        line->setName(PlainName(series->Title));
        QPen pen(ToQColor(series->Color));
        pen.setWidth(std::max(series->Pen.Width, 1));
        line->setPen(pen);
        line->setColor(ToQColor(series->Color));
        // A null point is not drawn: the line joins its neighbours.
        std::vector<size_t> shown;
        for (size_t i = 0; i < series->Points.size(); ++i) {
            if (!series->Points[i].Null) {
                shown.push_back(i);
            }
        }
        line->setPointsVisible(series->PointsVisible || shown.size() == 1);
        if (shown.size() == 1) {
            // The spokes of one category lie on each other: each ends in its point.
            line->setMarkerSize(std::max<qreal>(line->markerSize(), 10));
        }
        for (const size_t i : shown) {
            line->append(360.0 * static_cast<double>(i) / count, series->Points[i].Y);
            range.Add(series->Points[i].Y);
        }
        if (shown.size() == 1) {
            // One category: its spoke, from the centre (placed once the radial axis is known) out.
            line->insert(0, QPointF(0, 0));
            spokes.push_back(line);
        } else if (shown.front() == 0) {
            line->append(360.0, series->Points.front().Y); // closes the circle
        } else if (!shown.empty()) {
            // The first category is null: the circle is closed once the radial axis is known.
            open.push_back(line);
        }
        qChart.addSeries(line);
        for (const size_t i : series->Marks.Visible ? shown : std::vector<size_t>{}) {
            TMark mark = NewMark(*series, line, TMarkPlace::Radar);
            mark.Point = QPointF(360.0 * static_cast<double>(i) / count, series->Points[i].Y);
            mark.Text = MarkText(*series, series->Points[i], series->Points[i].Y);
            layer.Add(std::move(mark));
        }
        made.push_back(line);
    }
    auto* angular = new QCategoryAxis();
    // The names around the circle are cut where they are wider than a fifth of the chart's smaller
    // side, or where the chart is wider and has no legend beside, than the room beside a circle of
    // four fifths of it (at most two fifths of that side): longer ones would leave the circle no room. Two
    // names cut alike keep their ends. Where they lie closer round the circle than a line of text, only every
    // so many is named. A legend beside the circle takes the room of the chart's width.
    const bool legendBeside = chart.Legend.Visible && (chart.Legend.Alignment == TLegendAlignment::Left ||
                                                       chart.Legend.Alignment == TLegendAlignment::Right);
    const int smaller = std::min(chart.Width, chart.Height);
    const int room =
        legendBeside
            ? smaller / 5
            : std::max(smaller / 5, std::min((chart.Width - smaller * 4 / 5) / 2 - 10, smaller * 2 / 5));
    const qsizetype step = NameStep(std::numbers::pi * smaller * 0.5, names.size(),
                                    QFontMetricsF(angular->labelsFont()).height() * 1.5);
    QStringList shown;
    for (qsizetype i = 0; i < names.size(); ++i) {
        shown << (i % step != 0 ? Unnamed : names[i].isEmpty() ? QString::number(i + 1) : names[i]);
    }
    shown = DistinctNames(CutNames(shown, room, angular->labelsFont()));
    // Point i lies at i x 360 / n degrees; the first one's label goes at 360, the end of the circle.
    for (qsizetype i = 1; i < shown.size(); ++i) {
        if (!shown[i].startsWith(Unnamed)) {
            angular->append(Plain(shown[i]), 360.0 * static_cast<double>(i) / count);
        }
    }
    if (!shown.isEmpty()) {
        angular->append(Plain(shown[0]), 360.0);
    }
    angular->setRange(0, 360);
    angular->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The outer ring lies a whole step beyond the largest value, so that the marks of the points
    // there stay on the chart.
    QValueAxis* radial = ValueAxis(chart, chart.LeftAxis, 0, range.Any ? range.Max : 1, false);
    if (chart.LeftAxis.AutomaticMaximum) {
        const double increment = NiceAxisIncrement(std::max(radial->max(), range.Any ? -range.Min : 0.0));
        radial->setMax(std::ceil(radial->max() / increment - 1e-9) * increment);
        // Values below the centre's 0 move the centre down to a whole ring below the lowest: an
        // all-negative radar stays in sight.
        if (range.Any && range.Min < radial->min()) {
            radial->setMin(std::floor(range.Min / increment + 1e-9) * increment - increment);
            if (radial->max() <= 0) {
                radial->setMax(0);
            }
        }
        // A polar chart spaces its rings by their count.
        radial->setTickCount(static_cast<int>(std::lround((radial->max() - radial->min()) / increment)) + 1);
    }
    // A spoke starts at the centre, where the radial axis has its minimum, with no point there.
    for (QLineSeries* spoke : spokes) {
        spoke->replace(0, QPointF(0, radial->min()));
        spoke->setPointConfiguration(0, QXYSeries::PointConfiguration::Visibility, false);
    }
    // A line whose first category is null closes its circle straight from its last point to its
    // first one. Qt draws a line backwards round the circle through the centre: where the straight
    // line crosses the first category's spoke, the line starts and ends there, with no point shown.
    for (QLineSeries* line : open) {
        const QPointF first = line->at(0);
        const QPointF last = line->at(line->count() - 1);
        // In the plane: the centre at the radial minimum, the angles clockwise from the top.
        auto plane = [&](const QPointF& point) {
            const double angle = point.x() * std::numbers::pi / 180;
            const double radius = point.y() - radial->min();
            return QPointF(radius * std::sin(angle), radius * std::cos(angle));
        };
        const QPointF from = plane(last);
        const QPointF to = plane(first);
        const double height =
            from.x() < 0 && to.x() > 0 ? from.y() + from.x() / (from.x() - to.x()) * (to.y() - from.y()) : -1;
        if (height <= 1e-9) {
            line->append(first); // the straight line passes the centre's other side, or through it
            continue;
        }
        const double crossing = radial->min() + height;
        line->insert(0, QPointF(0, crossing));
        line->append(360.0, crossing);
        for (const int index : {0, static_cast<int>(line->count()) - 1}) {
            line->setPointConfiguration(index, QXYSeries::PointConfiguration::Visibility, false);
        }
    }
    layer.KeepRadialLabels(radial->labelsFont(), QString::number(radial->max(), 'f', 1));
    qChart.addAxis(angular, QPolarChart::PolarOrientationAngular);
    qChart.addAxis(radial, QPolarChart::PolarOrientationRadial);
    for (QLineSeries* line : made) {
        line->attachAxis(angular);
        line->attachAxis(radial);
    }
}

// Qt cuts the entries of a legend above or under the plot to share one row: where they do not fit
// whole, the legend lays them out in rows of its own, and the plot gives up their height before the
// chart is first laid out. Rows that would take more than a third of the chart's height are not
// laid out: the entries share one row, as Qt lays them, and the plot keeps its room.
void WrapLegendRows(QChart& qChart, const TDesktopChart& chart) {
    if (!chart.Legend.Visible || (chart.Legend.Alignment != TLegendAlignment::Top &&
                                  chart.Legend.Alignment != TLegendAlignment::Bottom)) {
        return;
    }
    const bool top = chart.Legend.Alignment == TLegendAlignment::Top;
    const double width = chart.Width - 20.0;
    if (width <= 0) {
        return;
    }
    QLegend* legend = qChart.legend();
    const QFontMetricsF metrics(legend->font());
    double row = 0;
    double total = 0; // the entries in one row
    int rows = 1;
    for (QLegendMarker* marker : legend->markers()) {
        if (marker->property(LeftOutOfLegend).toBool()) {
            continue;
        }
        // The marker, the gaps around it and the name.
        const double entry =
            metrics.horizontalAdvance(QTextDocumentFragment::fromHtml(marker->label()).toPlainText()) +
            metrics.height() + 16;
        total += entry;
        if (row > 0 && row + entry > width) {
            ++rows;
            row = 0;
        }
        row += entry;
    }
    const double height = rows * (std::ceil(metrics.height()) + 8) + 8;
    if (total <= width || height > chart.Height / 3.0) {
        return;
    }
    legend->detachFromChart();
    legend->setAlignment(Qt::AlignTop); // the rows from the top down, under the plot too
    legend->setGeometry(QRectF(10, top ? 10 : chart.Height - height - 10, width, height));
    QMargins margins = qChart.margins();
    const int room = static_cast<int>(std::ceil(height));
    top ? margins.setTop(margins.top() + room) : margins.setBottom(margins.bottom() + room);
    qChart.setMargins(margins);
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
    WrapLegendRows(*qChart, chart);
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
