#pragma once
// Filling a desktop chart from a computed cross tab: one series per shown result row, its points
// from the row's cells, a number format per series, the look of a chart type, the regression line
// of point charts; and the chart's event handlers (bubble mark and legend texts, cropped axis
// labels, rounded axis increments).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reporting/DesktopChart.h"

namespace oxbrow {

class TChartProperty;
class TDynCrossTab;
class TLinguisticOptions;
class TTextMetrics;
class TCellTab;
class TDrawingItem;
class TRespondentStatus;

// The series class of a chart type; false for a type without one (5, 10, 15, 19, 28, 30, 32,
// 36 and above, ...).
bool SeriesClassForType(int chartType, TSeriesClass& kind);
// A new series of the type's class appended to the chart; nullptr for a type without one.
TChartSeries* CreateSeriesForType(TDesktopChart& chart, std::string title, std::string identifier, int chartType);

// "##0.## %" (percent, 2 decimals), "### ##0.##" (no percent, 2 decimals), ...
std::string BuildValueFormat(bool percent, int decimals);

// The series-level look of a chart type (crossTab may be null).
void SetupSeriesForType(TChartSeries& series, int chartType, bool crossed, const TDynCrossTab* crossTab);
// The chart-level look of a chart type.
void SetupChartForType(TDesktopChart& chart, const TChartProperty* property, int chartType, bool cropLabels,
                       bool yAxisEmpty, int separateLabels, bool crossed);
// Orthogonal 3D view unless the type is a pie or donut (20-27).
void SetChartOrthogonal(TDesktopChart& chart, int chartType);

// The numeric value of one respondent (0 when it has none), looked up through the cross tab's
// survey without the displayed-only flag: for the item, or for the cell (the question of an
// answer cell's answer, a total cell's total item, a numeric cell's item; other cells none).
double GetRespondentValue(const TDynCrossTab& crossTab, const TRespondentStatus* status, const TDrawingItem* item);
double GetCellRespondentValue(const TDynCrossTab& crossTab, const TRespondentStatus* status, const TCellTab& cell);
// The respondent statuses of a cell, in the order of its status list (nullptr for an entry
// without a status object).
std::vector<const TRespondentStatus*> CellStatuses(const TCellTab& cell);

// The largest value-table entry over the shown cells.
double MaxVisibleCellValue(const TDynCrossTab& crossTab);
// Adds the points of result row rowIndex to the series.
void FillChartSeriesValues(const TDynCrossTab& crossTab, TChartSeries& series, int rowIndex,
                           const TLinguisticOptions* options, double maxValue);

// Replaces every series of the chart by fresh ones from the cross tab and the chart property's
// template chart by a new one.
void RebuildChartSeries(TDesktopChart& chart, const TDynCrossTab* crossTab, int chartType, bool cropLabels,
                        int separateLabels, bool orthogonal, bool keepColorEachPoint,
                        const TLinguisticOptions* options);
// Brings the chart in line with a computed cross tab, keeping and reordering series by id.
void UpdateChartSeries(TDesktopChart& chart, const TDynCrossTab* crossTab, int chartType,
                       const TLinguisticOptions* options);
// The chart becomes a copy of the cross tab's chart property's main chart (reset only without a
// cross tab or property), sized W x H, with the property's theme and palette numbers stored.
void CopyChartFromProperty(TDesktopChart& chart, const TDynCrossTab* crossTab, bool alignClient);
// Back to a new chart's settings; zooming and panning off.
void ResetChart(TDesktopChart& chart);

// The property's marks and look copied from its template series (when Gm / Gs are set).
bool ApplySeriesMarks(const TChartProperty& property, TDesktopChart& chart);
bool ApplySeriesStyle(const TChartProperty& property, TDesktopChart& chart);
void CopySeriesMarks(const TChartSeries& templateSeries, TChartSeries& series);
void CopySeriesStyle(const TChartSeries& templateSeries, TChartSeries& series);

// ---- Event handlers ----
// The radius of a bubble formatted with the series' value format and decimal separator.
std::string BubbleValueText(const TChartSeries& series, double value);
// The mark text of a bubble point (defaultText for marks styles other than value, label, label
// and value, and for other series).
std::string BubbleGetMarkText(const TChartSeries& series, int pointIndex, const std::string& defaultText);
// The legend text of entry index (defaultText unless the chart holds one bubble series and the
// legend shows values with the value on the left).
std::string BubbleGetLegendText(const TDesktopChart& chart, int index, const std::string& defaultText);
// The label cut to fit the axis; the label unchanged when the axis does not crop. pointSpacing is
// the pixel distance between the positions of value index - 1 and index + 1 (bottom axis).
std::string CropAxisLabel(TDesktopChart& chart, TChartAxis& axis, const std::string& label, int pointSpacing,
                          TTextMetrics& metrics);
// Rounds the increments of the automatic bottom and left axes; maxima are the axes' current maxima.
void AdjustAxisIncrement(TDesktopChart& chart, double bottomMaximum, double leftMaximum);
double NiceAxisIncrement(double maximum);

} // namespace oxbrow
