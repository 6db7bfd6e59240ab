#pragma once
// Desktop charts as pictures: the platform's chart drawing (installed by the layer that draws
// charts, reporting/ChartPictureQt.cpp) and the JPEG form a dashboard's cross-tab element exports.
#include <cstdint>
#include <functional>

#include "Commun/Stream.h"
#include "styling/PictureCodecs.h"

namespace oxbrow {

class TDesktopChart;

// Draws the chart on a picture of its width and height; an empty picture when it cannot.
using TChartPainter = std::function<TDecodedPicture(const TDesktopChart&)>;

// The process-wide chart drawing; an empty function removes it. Gives the one it replaces.
TChartPainter SetChartPainter(TChartPainter painter);

// The picture as a baseline JPEG (RGB, the alpha dropped); empty for an empty picture or one whose
// pixel count does not match its size.
TBytes EncodeJpeg(const TDecodedPicture& picture, int quality);

// The chart drawn and encoded as a JPEG; empty when no drawing is installed or it drew nothing.
TBytes ChartToJpeg(const TDesktopChart& chart);

} // namespace oxbrow
