#pragma once
// Drawing a desktop chart with Qt Charts: each series class mapped onto the Qt series that draws
// it (bars grouped by their multi-bar mode, pies side by side, radars on a polar chart), with the
// chart's colours, titles, legend and axis settings. Only Qt-using code includes this header.
#include <memory>
#include <string>

class QChart;
class QImage;

namespace oxbrow {

class TDesktopChart;

// The marks (value labels) and pie names are text items of the chart's scene whose data 0 holds
// this text.
inline constexpr const char* MarkItemTag = "oxbrow-mark";

// A new Qt chart drawing the desktop chart; the caller owns it.
std::unique_ptr<QChart> MakeQtChart(const TDesktopChart& chart);
// The chart drawn on an image of its width and height.
QImage RenderChartImage(const TDesktopChart& chart);
// The same, written as a PNG file; false when the file cannot be written.
bool SaveChartPng(const TDesktopChart& chart, const std::string& path);

} // namespace oxbrow
