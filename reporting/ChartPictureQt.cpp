// The chart drawing that dashboards export pictures with: Qt Charts, installed for every program
// that links the Qt chart layer. Charts are graphics widgets, so nothing is drawn without a
// QApplication.
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <algorithm>

#include "reporting/ChartPicture.h"
#include "reporting/DesktopChart.h"
#include "reporting/DesktopChartQt.h"

namespace oxbrow {

namespace {

TDecodedPicture PaintWithQt(const TDesktopChart& chart) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return {};
    }
    QImage image = RenderChartImage(chart).convertToFormat(QImage::Format_RGB32);
    TDecodedPicture picture;
    if (image.isNull()) {
        return picture;
    }
    // A view never gets smaller than its minimum size: a smaller chart is drawn at that size and
    // scaled down to its own.
    const QSize size(std::max(chart.Width, 1), std::max(chart.Height, 1));
    if (image.size() != size) {
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    picture.Width = image.width();
    picture.Height = image.height();
    picture.Pixels.reserve(static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            picture.Pixels.push_back(0xFF000000u | (line[x] & 0x00FFFFFFu));
        }
    }
    return picture;
}

[[maybe_unused]] const bool QtPainterInstalled = (SetChartPainter(PaintWithQt), true);

} // namespace

} // namespace oxbrow
