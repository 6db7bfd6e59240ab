/*
 * Turns the results of a cross tab into the series, points, axes and legend of a desktop chart,
 * and supplies the texts and axis steps the chart's event handlers need. A chart type number
 * selects the series class first, then the look of each series and of the whole chart. A full
 * rebuild drops all series and makes a new template chart from the property's theme, while an
 * update keeps the series whose identifier is still a row key and only refills them. Both paths
 * read the result grid row by row, one series per row, then lay the template's marks and style
 * over the series and end with the same finishing step. The cross tab, its chart property and that
 * property's template chart are the shared state, so the template must be renewed before its style
 * is copied.
 */
#include "reporting/DesktopChartFilling.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "Commun/CodePage.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/TextMetrics.h"
#include "Commun/ThreadTexts.h"
#include "Commun/Utils.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "analysis/TableProperty.h"
#include "reporting/ChartProperty.h"
#include "reporting/ChartThemes.h"
#include "items/DrawingItem.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

namespace {

// Number of the thread text that titles the regression line.
constexpr int RegressionLineText = 137;

// Both ends belong to the range. Chart types are compared as plain numbers throughout, so In(type,
// 1, 4) accepts 1, 2, 3 and 4.
bool In(int value, int low, int high) {
    return value >= low && value <= high;
}

// Without a table property, totals and sub-totals are both passed as not wanted.
bool CellShown(const TDynCrossTab& crossTab, const TCellTab& cell) {
    const TTableProperty* table = crossTab.GetTableProperty();
    return IsCellVisible(cell, table != nullptr && table->ShowTotalCells,
                         table != nullptr && table->ShowSubTotalCells);
}

// Null when the cross tab has no chart property or one of another class, so callers test the
// result before using it.
TChartProperty* PropertyOf(const TDynCrossTab& crossTab) {
    return dynamic_cast<TChartProperty*>(crossTab.ChartProperty());
}

// The value rounded to the cross tab's decimals (the options' own count when D is negative).
double RoundedValue(const TDynCrossTab& crossTab, const TLinguisticOptions* options, double value) {
    if (options != nullptr) {
        return options->RoundValue(crossTab.Decimals, value);
    }
    // With no options there is no fallback count, so a negative Decimals leaves the value
    // unrounded.
    return crossTab.Decimals >= 0 ? SafeRoundToDecimals(crossTab.Decimals, value) : value;
}

// The value table is addressed with the same row and position as the grid. A position the table
// does not hold gives 0 instead of reading past its end.
double TableValue(const TDynCrossTab& crossTab, int rowIndex, size_t position) {
    const TTCDResultTable& table = crossTab.Results().ValueTable;
    if (rowIndex < 0 || static_cast<size_t>(rowIndex) >= table.size() ||
        position >= table[static_cast<size_t>(rowIndex)].size()) {
        return 0;
    }
    return table[static_cast<size_t>(rowIndex)][position];
}

// The returned pointer refers to the cross tab's own grid and is valid only as long as those
// results are unchanged. Null for an index outside the grid.
const std::vector<TCellTab*>* RowOf(const TDynCrossTab& crossTab, int rowIndex) {
    const auto& grid = crossTab.Results().Grid;
    if (rowIndex < 0 || static_cast<size_t>(rowIndex) >= grid.size()) {
        return nullptr;
    }
    return &grid[static_cast<size_t>(rowIndex)];
}

// True for an empty Y axis as well as for one whose single leaf is a numeric element.
// SetupSeriesForType uses it to colour by point even when the table is crossed, because such an
// axis does not split the data into several answers.
bool YAxisSingleNumeric(const TDynCrossTab& crossTab) {
    const TDynCrossAxis& axis = crossTab.YAxis();
    if (axis.IsEmpty()) {
        return true;
    }
    if (axis.LeafCount() != 1) {
        return false;
    }
    const auto* element = dynamic_cast<const TDynCrossElement*>(axis.LeafAt(0));
    return element != nullptr && element->IsNumeric();
}

// The row's first cell decides for the whole series whether values are percentages. The decimals
// built into the format here are read back by BubbleValueText, so the two have to agree on its
// layout.
void SetSeriesFormat(TChartSeries& series, const TCellTab& first, const TDynCrossTab& crossTab,
                     const TLinguisticOptions* options) {
    const int decimals =
        options != nullptr ? NormalizeDecimalCount(crossTab.Decimals, options->DecimalCount()) : crossTab.Decimals;
    series.ValueFormat = BuildValueFormat(first.Percent, decimals);
    series.DecimalSeparator = options != nullptr ? options->DecimalSeparator() : ".";
}

// Adds one line for each active correlation test, drawn between two end points computed as Slope *
// x + Intercept. With slope 2, intercept 1 and a range of 0 to 10, the points are (10, 21) and (0,
// 1).
void AddRegressionLine(TDesktopChart& chart, const TDynCrossTab& crossTab) {
    for (int i = 0; i < crossTab.Tests().Count(); ++i) {
        const auto* test = dynamic_cast<const TCorrelationTest*>(crossTab.Tests().ObjectAt(i));
        if (test == nullptr || !test->Active) {
            continue;
        }
        // The bottom axis' current range: its fixed ends, or the range of the points it shows.
        double maxX = chart.BottomAxis.Maximum;
        double minX = chart.BottomAxis.Minimum;
        bool any = false;
        // The flag makes the first point replace the axis value instead of being compared with it.
        // Points from 20 to 30 therefore give 20 as the minimum, not the 0 an automatic axis may
        // still hold.
        for (const auto& series : chart.Series) {
            for (const TChartPoint& point : series->Points) {
                if (chart.BottomAxis.AutomaticMaximum) {
                    maxX = any ? std::max(maxX, point.X) : point.X;
                }
                if (chart.BottomAxis.AutomaticMinimum) {
                    minX = any ? std::min(minX, point.X) : point.X;
                }
                any = true;
            }
        }
        // The first series' own points can widen the range even when the axis ends are fixed: with
        // a fixed maximum of 5 and a point at 8, the line runs to 8. The check for points comes
        // first because an empty series has no range to offer.
        if (!chart.Series.empty() && !chart.Series.front()->Points.empty()) {
            maxX = std::max(chart.Series.front()->MaxX(), maxX);
            minX = std::min(chart.Series.front()->MinX(), minX);
        }
        TChartSeries& line =
            chart.AddSeries(TSeriesClass::Line, WideToAnsi(ThreadText(RegressionLineText)), "CORREL");
        // The correlation test keeps the line's colour in its "higher" colour.
        line.SetColor(static_cast<TColor>(test->HigherColor));
        // The pen takes the series colour, so SetColor has to come before it. Reset also puts the
        // width back to 1, which is why the test's width is set afterwards.
        line.LinePen.Reset(line.Color, true);
        line.LinePen.Width = test->LineWidth;
        line.AddPoint({maxX, test->Slope * maxX + test->Intercept, 0, "", line.Color, false});
        line.AddPoint({minX, test->Slope * minX + test->Intercept, 0, "", line.Color, false});
    }
}

// Last step of both RebuildChartSeries and UpdateChartSeries. It has to follow the copying of
// marks and style, otherwise the regression line added here would take on the marks and pen of the
// point template.
void FinishChart(TDesktopChart& chart, const TDynCrossTab& crossTab, int chartType) {
    const TChartProperty* property = PropertyOf(crossTab);
    if (chartType != 31 && !In(chartType, 33, 35)) {
        chart.AdjustAxisIncrementHandler = true;
    } else {
        chart.AdjustAxisIncrementHandler = false;
        // The maximum is one more than the number of series, so three series give an axis up to 4
        // and the last column keeps a free margin. SetupChartForType sets the same range, but an
        // update does not call it and may have changed the number of series.
        if (chartType == 31) {
            chart.BottomAxis.Maximum = static_cast<double>(chart.Series.size()) + 1;
            chart.BottomAxis.AutomaticMaximum = false;
        }
    }
    if (chartType == 29) {
        AddRegressionLine(chart, crossTab);
    }
    // The title lines come from the property's main chart and replace those of the chart, even
    // when the main chart has none.
    if (property != nullptr && property->MainChart != nullptr) {
        chart.Title.Lines = property->MainChart->Title.Lines;
    }
}

} // namespace

// Numbers outside the listed groups, such as 5, 10 or 30, return false and leave kind untouched,
// so kind may be read only after a true result.
bool SeriesClassForType(int type, TSeriesClass& kind) {
    if (In(type, 1, 4) || type == 11 || type == 12) {
        kind = TSeriesClass::Bar;
    } else if (In(type, 6, 9) || type == 13 || type == 14) {
        kind = TSeriesClass::HorizBar;
    } else if (In(type, 16, 18)) {
        kind = TSeriesClass::Line;
    } else if (In(type, 20, 23)) {
        kind = TSeriesClass::Pie;
    } else if (In(type, 24, 27)) {
        kind = TSeriesClass::Donut;
    } else if (type == 29) {
        kind = TSeriesClass::Point;
    } else if (type == 31) {
        kind = TSeriesClass::Bubble;
    } else if (In(type, 33, 35)) {
        kind = TSeriesClass::Radar;
    } else {
        return false;
    }
    return true;
}

// The chart owns the new series. The pointer stays valid while further series are added, because
// the chart holds each one through its own unique_ptr, and ends when that series is removed. Null
// when the type number has no series class, and then nothing is added.
TChartSeries* CreateSeriesForType(TDesktopChart& chart, std::string title, std::string identifier, int chartType) {
    TSeriesClass kind;
    if (!SeriesClassForType(chartType, kind)) {
        return nullptr;
    }
    return &chart.AddSeries(kind, std::move(title), std::move(identifier));
}

// Two decimals give "##0.## %" for percentages and "### ##0.##" otherwise. A count outside 1 to 10
// gives no decimal part at all. BubbleValueText counts the characters after the dot and takes off
// two for the " %" ending, so a change to that ending must be made there too.
std::string BuildValueFormat(bool percent, int decimals) {
    const std::string decimalPart = decimals >= 1 && decimals <= 10 ? "." + std::string(static_cast<size_t>(decimals), '#') : "";
    return percent ? "##0" + decimalPart + " %" : "### ##0" + decimalPart;
}

// Sets what depends on the type number alone or on how the table is crossed. The series must
// already have its class and colour, since the radar types copy the colour to the pen.
// CopySeriesStyle may later replace part of these settings, so this has to run before it.
void SetupSeriesForType(TChartSeries& series, int type, bool crossed, const TDynCrossTab* crossTab) {
    series.BothAxes = true;
    if (series.Class == TSeriesClass::Bubble) {
        series.ColorEachPoint = false;
        series.BubbleMarkHandler = true;
    }
    if (series.IsCircled()) {
        series.Circled = true;
    }
    // Only bars have a stacking mode: the odd and even numbers split as 1, 3, 6, 8 side by side
    // and 2, 4, 7, 9 stacked, while 11 to 14 stack the points of one series on themselves.
    if (series.IsBar()) {
        if (type == 1 || type == 3 || type == 6 || type == 8) {
            series.MultiBar = TMultiBar::Side;
        } else if (type == 2 || type == 4 || type == 7 || type == 9) {
            series.MultiBar = TMultiBar::Stacked;
        } else if (In(type, 11, 14)) {
            series.MultiBar = TMultiBar::SelfStack;
        }
    }
    // For self-stacked bars, pies and donuts the points are the parts being compared, so each has
    // its own colour whatever the crossing. Radars take one colour per series. The remaining types
    // colour by point when the rows do not form separate groups.
    if (In(type, 11, 14) || In(type, 20, 27)) {
        series.ColorEachPoint = true;
    } else if (In(type, 33, 35)) {
        series.ColorEachPoint = false;
    } else if (crossTab != nullptr) {
        series.ColorEachPoint = !crossed || YAxisSingleNumeric(*crossTab);
    } else {
        series.ColorEachPoint = !crossed;
    }
    TSeriesMarks& marks = series.Marks;
    // Stacked bars carry their marks in the middle of each part. Bubbles set only the style and
    // leave visibility as it was, radars hide their marks, and the rest place them just outside
    // the point.
    if (type == 2 || type == 4 || type == 7 || type == 9 || In(type, 11, 14)) {
        marks.Visible = true;
        marks.Style = TMarksStyle::Value;
        marks.Centered = true;
        marks.Transparent = false;
        marks.BrushSolid = true;
    } else if (type == 31) {
        marks.Style = TMarksStyle::Value;
    } else if (In(type, 33, 35)) {
        marks.Style = TMarksStyle::Value;
        marks.Visible = false;
    } else {
        marks.Visible = true;
        marks.Style = TMarksStyle::Value;
        marks.Centered = false;
        marks.CalloutLength = 0;
        marks.CalloutDistance = 3;
        marks.Transparent = false;
        marks.BrushSolid = true;
    }
    // The second pair of pie and donut types pulls the largest slice out by 10; the first pair
    // resets it to 0.
    if (type == 20 || type == 21 || type == 24 || type == 25) {
        series.ExplodeBiggest = 0;
    } else if (type == 22 || type == 23 || type == 26 || type == 27) {
        series.ExplodeBiggest = 10;
    }
    // Of the three line types only 17 shows its points, and of the three radar types only 34.
    if (series.Class == TSeriesClass::Line) {
        series.PointsVisible = type == 17;
    }
    if (series.Class == TSeriesClass::Radar) {
        series.PointsVisible = type == 34;
        series.CircleLabels = true;
    }
    if (In(type, 1, 4) || In(type, 6, 9) || In(type, 11, 14)) {
        series.Transparency = 0;
        series.BrushSolid = true;
        series.Pen.Width = 1;
        series.Pen.Color = ChartBlack;
    } else if (type == 33 || type == 34) {
        series.Transparency = 100;
        series.BrushSolid = false;
        series.Pen.Width = 2;
        series.Pen.Color = series.Color;
    } else if (type == 35) {
        series.Transparency = 50;
        series.BrushSolid = true;
        series.Pen.Width = 2;
        series.Pen.Color = series.Color;
    } else {
        series.Pen.Width = 1;
        series.BrushSolid = true;
        series.Pen.Color = ChartBlack;
    }
}

// Sets the chart-wide look for a type: depth, legend, axes and grid. The bubble range is computed
// from the number of series, so they have to be in the chart before this call. A null property is
// accepted and treated as having no theme.
void SetupChartForType(TDesktopChart& chart, const TChartProperty* property, int type, bool cropLabels,
                       bool yAxisEmpty, int separateLabels, bool crossed) {
    // Theme 14 keeps its own choice of depth; for the other themes the type number alone decides.
    if (property == nullptr || property->Theme != 14) {
        chart.View3D = type == 3 || type == 4 || type == 8 || type == 9 || type == 12 || type == 14 || type == 18 ||
                       type == 21 || type == 23 || type == 25 || type == 27;
    }
    // The legend lists series only when the table is crossed, has a Y axis and the type shows
    // several series side by side. A crossed chart of type 1 lists its series; a pie of type 20
    // lists its values even when crossed.
    chart.Legend.Style = !In(type, 11, 14) && !In(type, 20, 27) && crossed && !yAxisEmpty ? TLegendStyle::Series
                                                                                           : TLegendStyle::Values;
    TChartAxis& left = chart.LeftAxis;
    TChartAxis& bottom = chart.BottomAxis;
    // A self-stacked bar is a single column, so its category axis has nothing to name: the bottom
    // axis for 11 and 12, the left one for 13 and 14.
    if (type == 11 || type == 12) {
        bottom.LabelStyle = TAxisLabelStyle::None;
        left.LabelStyle = TAxisLabelStyle::Auto;
    } else if (type == 13 || type == 14) {
        left.LabelStyle = TAxisLabelStyle::None;
        bottom.LabelStyle = TAxisLabelStyle::Auto;
    } else if (type == 31) {
        // Bubbles sit at whole numbers starting from 1, so a range from 0 to the number of series
        // plus 1 leaves half-cut bubbles out at both sides.
        bottom.SetMinMax(0, static_cast<double>(chart.Series.size()) + 1);
        left.LabelStyle = TAxisLabelStyle::Text;
        bottom.LabelStyle = TAxisLabelStyle::None;
        bottom.LabelsVisible = false;
    } else {
        left.LabelStyle = bottom.LabelStyle = TAxisLabelStyle::Auto;
        bottom.AutomaticMinimum = bottom.AutomaticMaximum = true;
    }
    // The dashboard theme hides the bottom labels; upright bars and lines keep their category names there,
    // the only place they are read (the theme hides the legend and the marks carry values).
    if (property != nullptr && property->Theme == 14 && (In(type, 1, 4) || In(type, 16, 18))) {
        bottom.LabelsVisible = true;
    }
    // Lines and radars start from a fixed 0. That also makes the left axis non-automatic, so
    // AdjustAxisIncrement passes over it for these types.
    if (In(type, 16, 18)) {
        left.Minimum = 0;
        left.AutomaticMinimum = false;
    } else if (In(type, 33, 35)) {
        left.Minimum = 0;
        left.AutomaticMinimum = false;
        left.LabelsSeparation = 10;
    } else {
        left.AutomaticMinimum = true;
    }
    bottom.LabelsSeparation = separateLabels == 1 ? 10 : 0;
    chart.RightAxis.Visible = In(type, 33, 35);
    chart.TopAxis.Visible = false;
    // When cropping is not asked for, the present crop setting stays as it is. When it is, only
    // the types with category names on the left axis crop them; the others release the reserved
    // label width.
    if (cropLabels) {
        if (In(type, 6, 9) || type == 31) {
            left.CropLabels = true;
        } else {
            left.CropLabels = false;
            left.LabelSize = 0;
        }
    }
    // Values grow upwards on a left axis, so categories listed there would read from bottom to
    // top. Inverting puts the first category on top, unless separateLabels is 1.
    left.Inverted = (In(type, 6, 9) || type == 31) && separateLabels != 1;
    if (In(type, 1, 4)) {
        left.GridCentered = true;
        bottom.GridCentered = false;
    } else if (In(type, 6, 9) || In(type, 11, 14)) {
        left.GridCentered = false;
        bottom.GridCentered = true;
    } else if (In(type, 16, 18) || type == 29) {
        left.GridCentered = bottom.GridCentered = false;
    } else if (type == 31) {
        left.GridCentered = false;
    }
}

// Only a 3D chart is touched; a flat one keeps its setting. Pies and donuts need the
// non-orthogonal view to be seen tilted.
void SetChartOrthogonal(TDesktopChart& chart, int type) {
    if (chart.View3D) {
        chart.Orthogonal = !In(type, 20, 27);
    }
}

// The respondent's numeric answer to the item, or 0 when the survey, respondent or item is null,
// when no value is found, or when the survey returns a non-zero code. A 0 can therefore be a real
// answer or a replacement.
double GetRespondentValue(const TDynCrossTab& crossTab, const TRespondentStatus* status, const TDrawingItem* item) {
    const ICrossTabSurveyView* survey = crossTab.Survey();
    if (survey == nullptr || item == nullptr || status == nullptr) {
        return 0;
    }
    double value = 0;
    int code = 0;
    if (!survey->GetRespondentNumericValue(*status, *item, false, survey->FindCampaign(status->CampaignID), value,
                                           code) ||
        code != 0) {
        return 0;
    }
    return value;
}

// The item holding the number depends on the cell's kind: for an answer cell it is the parent of
// the answer item. Other kinds, the double-numeric one included, give 0, because those need an X
// and a Y item.
double GetCellRespondentValue(const TDynCrossTab& crossTab, const TRespondentStatus* status, const TCellTab& cell) {
    switch (cell.Kind()) {
    case TCellKind::Answer:
        return GetRespondentValue(crossTab, status, cell.AnswerItem != nullptr ? cell.AnswerItem->GetParent() : nullptr);
    case TCellKind::Total:
        return GetRespondentValue(crossTab, status, cell.TotalItem);
    case TCellKind::AnswerNum:
        return GetRespondentValue(crossTab, status, cell.NumericItem);
    default:
        return 0;
    }
}

// An entry that is not a respondent status stays in the list as null, so that list positions keep
// matching the flat index. GetRespondentValue turns such a null into 0. A cell without respondents
// gives an empty list.
std::vector<const TRespondentStatus*> CellStatuses(const TCellTab& cell) {
    std::vector<const TRespondentStatus*> statuses;
    if (cell.Respondents == nullptr) {
        return statuses;
    }
    const int count = cell.Respondents->GetTotalCount();
    for (int n = 0; n < count; ++n) {
        statuses.push_back(dynamic_cast<const TRespondentStatus*>(cell.Respondents->GetByFlatIndex(n)));
    }
    return statuses;
}

// The search starts from 0, so a table with no visible cell or only negative values gives 0.
// FillChartSeriesValues uses the result as the vertical spacing of bubbles.
double MaxVisibleCellValue(const TDynCrossTab& crossTab) {
    double result = 0;
    const auto& grid = crossTab.Results().Grid;
    for (size_t r = 0; r < grid.size(); ++r) {
        for (size_t c = 0; c < grid[r].size(); ++c) {
            if (grid[r][c] != nullptr && CellShown(crossTab, *grid[r][c])) {
                result = std::max(result, TableValue(crossTab, static_cast<int>(r), c));
            }
        }
    }
    return result;
}

// Appends one grid row's points to the series, in one of three ways: bubbles, respondent points,
// or one value per visible cell. It does not clear the series first, so the caller passes a new or
// emptied one. maxValue matters for bubbles only and must be the same for all rows, or their
// bubbles would not line up. A row index outside the grid adds nothing.
void FillChartSeriesValues(const TDynCrossTab& crossTab, TChartSeries& series, int rowIndex,
                           const TLinguisticOptions* options, double maxValue) {
    const std::vector<TCellTab*>* row = RowOf(crossTab, rowIndex);
    if (row == nullptr) {
        return;
    }
    if (series.Class == TSeriesClass::Bubble) {
        for (size_t j = 0; j < row->size(); ++j) {
            const TCellTab* cell = (*row)[j];
            if (cell == nullptr || !CellShown(crossTab, *cell)) {
                continue;
            }
            // The cell value becomes the radius, while the place comes from the row and column.
            // With a largest value of 50, the cells of a row stand at heights 100, 200 and 300, so
            // two bubbles of radius 50 in neighbouring cells just touch. The height uses j and not
            // the count of points, so hidden cells leave their place empty and rows stay aligned.
            series.AddPoint({static_cast<double>(rowIndex + 1), 2 * maxValue * static_cast<double>(j + 1),
                             RoundedValue(crossTab, options, TableValue(crossTab, rowIndex, j)), cell->LineName, -1,
                             false});
        }
        return;
    }
    if (series.Class == TSeriesClass::Point) {
        // An active correlation test is the point source of double-numeric cells; otherwise the
        // respondents' own values are. Values are looked up for hidden cells too.
        const auto* correlation = dynamic_cast<const TCorrelationTest*>(crossTab.FindActiveTest("TCorrelationTest"));
        // One point per respondent, not per cell. Cells of a kind that has no numeric item are
        // passed over.
        for (const TCellTab* cell : *row) {
            if (cell == nullptr) {
                continue;
            }
            const TCellKind kind = cell->Kind();
            const bool single = kind == TCellKind::Answer || kind == TCellKind::Total || kind == TCellKind::AnswerNum;
            if (!single && kind != TCellKind::DoubleAnswerNum) {
                continue;
            }
            const bool shown = CellShown(crossTab, *cell);
            const std::vector<const TRespondentStatus*> statuses = CellStatuses(*cell);
            for (size_t i = 0; i < statuses.size(); ++i) {
                // X starts as the number of points so far, which single-number cells keep as a
                // running position. Double-numeric cells overwrite it with the respondent's X
                // value or the test's point.
                TChartPoint point{static_cast<double>(series.Points.size()), 0, 0, "", -1, false};
                if (single) {
                    point.Y = RoundedValue(crossTab, options, GetCellRespondentValue(crossTab, statuses[i], *cell));
                } else if (correlation != nullptr) {
                    // The test is asked by the respondent's position within this cell, starting
                    // again from 0 for each cell.
                    std::tie(point.X, point.Y) = correlation->GetPoint(static_cast<int>(i));
                } else {
                    point.X = RoundedValue(crossTab, options, GetRespondentValue(crossTab, statuses[i], cell->XItem));
                    point.Y = RoundedValue(crossTab, options, GetRespondentValue(crossTab, statuses[i], cell->YItem));
                }
                if (shown) {
                    series.AddPoint(point);
                }
            }
        }
        return;
    }
    for (size_t position = 0; position < row->size(); ++position) {
        const TCellTab* cell = (*row)[position];
        if (cell == nullptr || !CellShown(crossTab, *cell)) {
            continue;
        }
        const double value = RoundedValue(crossTab, options, TableValue(crossTab, rowIndex, position));
        // X is the count of points already added, so visible cells stay evenly spaced with no gap
        // for hidden ones.
        series.AddPoint({static_cast<double>(series.Points.size()), value, 0, cell->LineName, -1, false});
    }
    // A donut's zero values are marked as not drawn but keep their point, so positions and labels
    // do not shift.
    if (series.Class == TSeriesClass::Donut) {
        for (TChartPoint& point : series.Points) {
            if (point.Y == 0) {
                point.Null = true;
            }
        }
    }
}

void CopySeriesMarks(const TChartSeries& templateSeries, TChartSeries& series) {
    series.Marks = templateSeries.Marks;
}

// Copies the template's look without its colours. Class-specific settings follow only when both
// series have the same class, because a bar template has nothing meaningful to say about a line.
void CopySeriesStyle(const TChartSeries& t, TChartSeries& s) {
    s.ColorEachPoint = t.ColorEachPoint;
    s.ShowInLegend = t.ShowInLegend;
    s.BrushSolid = t.BrushSolid;
    // The pen is taken whole except for its colour, which SetupSeriesForType may have set to this
    // series' own colour. Without this, all radar outlines would have the template's colour.
    const TColor penColor = s.Pen.Color;
    s.Pen = t.Pen;
    s.Pen.Color = penColor;
    if (t.Class != s.Class) {
        return;
    }
    switch (s.Class) {
    case TSeriesClass::Bar:
    case TSeriesClass::HorizBar:
        s.BarStyle = t.BarStyle;
        s.Gradient.Direction = t.Gradient.Direction;
        // Only a white start colour passes from the template. With any other, the series keeps its
        // own start colour.
        if (t.Gradient.StartColor == ChartWhite) {
            s.Gradient.StartColor = t.Gradient.StartColor;
        }
        break;
    case TSeriesClass::Line: {
        const TColor lineColor = s.LinePen.Color;
        s.LinePen = t.LinePen;
        s.LinePen.Color = lineColor;
        s.PointsVisible = t.PointsVisible;
        break;
    }
    case TSeriesClass::Pie:
    case TSeriesClass::Donut:
        s.ExplodeBiggest = t.ExplodeBiggest;
        s.DonutPercent = t.DonutPercent;
        s.Circled = t.Circled;
        break;
    case TSeriesClass::Radar:
        s.Circled = t.Circled;
        s.CircleLabels = t.CircleLabels;
        s.Transparency = t.Transparency;
        break;
    case TSeriesClass::Bubble:
    case TSeriesClass::Point:
        s.PointsVisible = t.PointsVisible;
        break;
    }
}

// The result tells whether the property asks for marks, not whether any were copied: with the flag
// set but no template series it is still true. The first template series serves for all series of
// the chart.
bool ApplySeriesMarks(const TChartProperty& property, TDesktopChart& chart) {
    if (!property.ApplyMarks) {
        return false;
    }
    if (property.TemplateChart != nullptr && !property.TemplateChart->Series.empty()) {
        for (auto& series : chart.Series) {
            CopySeriesMarks(*property.TemplateChart->Series.front(), *series);
        }
    }
    return true;
}

// Same contract as ApplySeriesMarks. Calling it again changes nothing more, since it only
// overwrites with the same template values.
bool ApplySeriesStyle(const TChartProperty& property, TDesktopChart& chart) {
    if (!property.ApplyStyle) {
        return false;
    }
    if (property.TemplateChart != nullptr && !property.TemplateChart->Series.empty()) {
        for (auto& series : chart.Series) {
            CopySeriesStyle(*property.TemplateChart->Series.front(), *series);
        }
    }
    return true;
}

// Builds all series anew, which loses any settings made on the old ones, and replaces the
// property's template chart on the way. A null cross tab leaves the chart as it was. A type
// without a series class leaves the chart with no series.
void RebuildChartSeries(TDesktopChart& chart, const TDynCrossTab* crossTab, int type, bool cropLabels,
                        int separateLabels, bool orthogonal, bool keepColorEachPoint,
                        const TLinguisticOptions* options) {
    if (crossTab == nullptr) {
        return;
    }
    // Taken once for the whole table, so that all rows share one bubble spacing.
    const double maxValue = MaxVisibleCellValue(*crossTab);
    chart.FreeAllSeries();
    TChartProperty* property = PropertyOf(*crossTab);
    if (property != nullptr) {
        // The new template is built in a chart of its own, so the theme shapes the template first
        // and reaches the real series only through the later copying of marks and style.
        auto fresh = std::make_unique<TDesktopChart>();
        if (TChartSeries* series = CreateSeriesForType(*fresh, "Global", "Global_All_007", type)) {
            SetupSeriesForType(*series, type, crossTab->Crossed, crossTab);
        }
        const int palette = property->MainChart != nullptr ? property->MainChart->ColorPaletteIndex : -1;
        ApplyChartTheme(GetChartThemeClass(property->Theme), *fresh, palette);
        // The marks of the previous template survive a rebuild, so the user's mark settings are
        // not lost with a change of type. Types that centre their marks force this on the old
        // marks before they are copied.
        if (property->TemplateChart != nullptr && !property->TemplateChart->Series.empty() && !fresh->Series.empty()) {
            TChartSeries& old = *property->TemplateChart->Series.front();
            if (type == 2 || type == 4 || type == 7 || type == 9 || In(type, 11, 14)) {
                old.Marks.Centered = true;
            }
            CopySeriesMarks(old, *fresh->Series.front());
            if (keepColorEachPoint) {
                fresh->Series.front()->ColorEachPoint = old.ColorEachPoint;
            }
        }
        // This destroys the previous template, so everything needed from it has to be copied
        // before. Both flags are then set, or ApplySeriesMarks and ApplySeriesStyle would return
        // without copying.
        property->TemplateChart = std::move(fresh);
        property->ApplyMarks = property->ApplyStyle = true;
    }
    const auto& grid = crossTab->Results().Grid;
    for (size_t rowIndex = 0; rowIndex < grid.size(); ++rowIndex) {
        const auto& row = grid[rowIndex];
        // The row's first cell stands for the whole row: if it is hidden, the row gets no series,
        // whatever its other cells are.
        if (row.empty() || row.front() == nullptr || !CellShown(*crossTab, *row.front())) {
            continue;
        }
        const TCellTab& first = *row.front();
        TChartSeries* series = CreateSeriesForType(chart, first.ColName, first.Key, type);
        if (series == nullptr) {
            continue;
        }
        FillChartSeriesValues(*crossTab, *series, static_cast<int>(rowIndex), options, maxValue);
        SetSeriesFormat(*series, first, *crossTab, options);
        // Comes after the filling here, but does not depend on the points; it must only precede
        // the template copying further down, which overrides part of it.
        SetupSeriesForType(*series, type, crossTab->Crossed, crossTab);
    }
    if (orthogonal) {
        SetChartOrthogonal(chart, type);
    }
    if (property != nullptr) {
        ApplySeriesMarks(*property, chart);
        ApplySeriesStyle(*property, chart);
    }
    SetupChartForType(chart, property, type, cropLabels, crossTab->YAxis().IsEmpty(), separateLabels,
                      crossTab->Crossed);
    FinishChart(chart, *crossTab, type);
}

// Brings an existing chart up to date with new results while keeping the series that still have a
// row, along with their colours. Nothing is changed unless the cross tab exists and its State is
// 3. Series order follows the grid afterwards.
void UpdateChartSeries(TDesktopChart& chart, const TDynCrossTab* crossTab, int type,
                       const TLinguisticOptions* options) {
    if (crossTab == nullptr || crossTab->State != 3) {
        return;
    }
    const auto& grid = crossTab->Results().Grid;
    // The first cell's key is the link between a row and its series: it is the identifier given
    // when the series was created.
    auto rowWithKey = [&](const std::string& id) {
        return std::any_of(grid.begin(), grid.end(), [&](const std::vector<TCellTab*>& row) {
            return !row.empty() && row.front() != nullptr && row.front()->Key == id;
        });
    };
    // Runs from the last series to the first, so a removal does not shift those still to be
    // checked. The regression line goes too unless a row has the key "CORREL", and FinishChart
    // adds a new one.
    for (size_t i = chart.Series.size(); i-- > 0;) {
        if (!rowWithKey(chart.Series[i]->Identifier)) {
            chart.RemoveSeries(i);
        }
    }
    for (auto& series : chart.Series) {
        series->Clear();
    }
    chart.CropAxisLabelHandler = true;
    chart.BubbleLegendHandler = true;
    const double maxValue = MaxVisibleCellValue(*crossTab);
    TChartProperty* property = PropertyOf(*crossTab);
    const TChartSeries* templateSeries = property != nullptr && property->TemplateChart != nullptr &&
                                                 !property->TemplateChart->Series.empty()
                                             ? property->TemplateChart->Series.front().get()
                                             : nullptr;
    // Number of rows handled so far that have a series. The series before this position are
    // already in grid order.
    size_t position = 0;
    for (size_t rowIndex = 0; rowIndex < grid.size(); ++rowIndex) {
        const auto& row = grid[rowIndex];
        if (row.empty() || row.front() == nullptr) {
            continue;
        }
        const TCellTab& first = *row.front();
        size_t found = chart.Series.size();
        for (size_t i = 0; i < chart.Series.size(); ++i) {
            if (chart.Series[i]->Identifier == first.Key) {
                found = i;
                break;
            }
        }
        TChartSeries* series = nullptr;
        // A row with no series yet gets one only if its first cell is shown. A series that already
        // exists is refilled even when that cell is hidden, and the filling then leaves out the
        // hidden cells.
        if (found == chart.Series.size()) {
            if (!CellShown(*crossTab, first)) {
                continue;
            }
            series = CreateSeriesForType(chart, first.ColName, first.Key, type);
            if (series == nullptr) {
                continue;
            }
            SetupSeriesForType(*series, type, crossTab->Crossed, crossTab);
            if (templateSeries != nullptr) {
                CopySeriesMarks(*templateSeries, *series);
                CopySeriesStyle(*templateSeries, *series);
            }
        } else {
            series = chart.Series[found].get();
            if (series->Class == TSeriesClass::Bubble) {
                series->BubbleMarkHandler = true;
            }
        }
        FillChartSeriesValues(*crossTab, *series, static_cast<int>(rowIndex), options, maxValue);
        SetSeriesFormat(*series, first, *crossTab, options);
        // The series is searched by address because a new one was appended at the end and may
        // belong further up. The search ends because the series is in this chart. With series A, C
        // and a new B for rows A, B, C, B is found at 2 and exchanged with C at 1.
        size_t at = 0;
        while (chart.Series[at].get() != series) {
            ++at;
        }
        if (at != position && position < chart.Series.size()) {
            chart.ExchangeSeries(at, position);
        }
        ++position;
    }
    // Covers the kept series as well as the new ones, and acts only if the property's flags are
    // set.
    if (property != nullptr) {
        ApplySeriesMarks(*property, chart);
        ApplySeriesStyle(*property, chart);
    }
    FinishChart(chart, *crossTab, type);
}

// The alignment survives because it belongs to the place where the chart is shown, and Reset would
// put it back to its initial value.
void ResetChart(TDesktopChart& chart) {
    const bool alignClient = chart.AlignClient;
    chart.Reset();
    chart.AlignClient = alignClient;
    chart.AllowZoom = false;
    chart.Panning = false;
}

// The chart is emptied first, so a missing cross tab, property or main chart leaves a blank chart
// and not the previous one.
void CopyChartFromProperty(TDesktopChart& chart, const TDynCrossTab* crossTab, bool alignClient) {
    ResetChart(chart);
    if (crossTab == nullptr) {
        return;
    }
    TChartProperty* property = PropertyOf(*crossTab);
    if (property == nullptr || property->MainChart == nullptr) {
        return;
    }
    // Through the text form, as a stored chart is read back.
    LoadChartText(chart, SaveChartText(*property->MainChart));
    // Loading resets the chart, so these values have to be set after it. A negative stored size
    // means none was given, and 600 by 440 is used. The theme number is not part of the text form
    // and would otherwise be lost.
    chart.AlignClient = alignClient;
    chart.Width = property->Width < 0 ? 600 : property->Width;
    chart.Height = property->Height < 0 ? 440 : property->Height;
    chart.ThemeNumber = property->Theme;
    // Stores the number only; the series are not recoloured here.
    chart.ColorPaletteIndex = property->Palette;
}

// ---- Event handlers ----

namespace {

// Stored texts joined into one stored text: each part converted on its own, the whole marked when
// any part is.
std::string JoinStoredTexts(std::initializer_list<std::string_view> parts) {
    // Empty parts are tested first because they have no first character to look at. One marked
    // part is enough to convert them all, since joining differently encoded pieces would garble
    // the text. If none is marked, the parts are simply put together.
    const bool marked = std::any_of(parts.begin(), parts.end(), [](std::string_view part) {
        return !part.empty() && part[0] == UTF8Marker;
    });
    std::string joined;
    for (const std::string_view part : parts) {
        joined += marked ? MarkedToUTF8(part) : std::string(part);
    }
    return marked ? MarkUTF8(joined) : joined;
}

} // namespace

// Rounds and writes a bubble's radius according to the series' value format. With "##0.## %",
// 12.345 is rounded to two decimals and followed by " %".
std::string BubbleValueText(const TChartSeries& series, double value) {
    const std::string& format = series.ValueFormat;
    const bool percent = format.find('%') != std::string::npos;
    const std::string suffix = percent ? " %" : "";
    int decimals = 0;
    const size_t dot = format.find('.');
    if (dot != std::string::npos) {
        // "##0.## %" has four characters after the dot; less the two of " %" this leaves 2
        // decimals. A format without a dot keeps 0.
        decimals = static_cast<int>(format.size() - dot - 1) - (percent ? 2 : 0);
    }
    if (decimals < 0) {
        decimals = 1;
    }
    // The number text of the process (15 significant digits), its separator the series' one.
    const std::string text = FloatToStr(SafeRoundToDecimals(decimals, value));
    const char processSeparator = FormatSettings().DecimalSeparator;
    std::string result;
    // The separator is swapped character by character because the series' one is a string and may
    // have any length, or be empty.
    for (const char c : text) {
        if (c == processSeparator) {
            result += series.DecimalSeparator;
        } else {
            result += c;
        }
    }
    return result + suffix;
}

// The number shown is the radius, because a bubble's Y is only its place in the grid. Other series
// classes, an index outside the points and the percent style give the default text back.
std::string BubbleGetMarkText(const TChartSeries& series, int pointIndex, const std::string& defaultText) {
    if (series.Class != TSeriesClass::Bubble || pointIndex < 0 ||
        static_cast<size_t>(pointIndex) >= series.Points.size()) {
        return defaultText;
    }
    const TChartPoint& point = series.Points[static_cast<size_t>(pointIndex)];
    const std::string value = BubbleValueText(series, point.Radius);
    switch (series.Marks.Style) {
    case TMarksStyle::Value:
        return value;
    case TMarksStyle::LabelValue:
        return JoinStoredTexts({point.Label, " ", value});
    case TMarksStyle::Label:
        return point.Label;
    default:
        return defaultText;
    }
}

// Replaces the legend text only for a chart with a single bubble series whose legend lists values
// with the value on the left; otherwise the default text stands. The character with code 6
// separates value and label.
std::string BubbleGetLegendText(const TDesktopChart& chart, int index, const std::string& defaultText) {
    if (chart.Series.size() != 1 || chart.Series.front()->Class != TSeriesClass::Bubble ||
        chart.Legend.Style != TLegendStyle::Values || chart.Legend.TextStyle != TLegendTextStyle::LeftValue) {
        return defaultText;
    }
    const TChartSeries& series = *chart.Series.front();
    if (index < 0 || static_cast<size_t>(index) >= series.Points.size()) {
        return defaultText;
    }
    const TChartPoint& point = series.Points[static_cast<size_t>(index)];
    return JoinStoredTexts({BubbleValueText(series, point.Radius), "\x06", point.Label});
}

// The axis is recognised by its address, so it must be the chart's own member and not a copy. Axes
// other than the left and bottom ones return the label uncut.
std::string CropAxisLabel(TDesktopChart& chart, TChartAxis& axis, const std::string& label, int pointSpacing,
                          TTextMetrics& metrics) {
    if (!axis.CropLabels) {
        return label;
    }
    int width = 0;
    if (&axis == &chart.LeftAxis) {
        // The left axis may take a quarter of the chart's width, less 7 for the text: a width of
        // 400 reserves 100 and cuts at 93. The reserved size is written to the axis as a side
        // effect.
        axis.LabelSize = chart.Width / 4;
        width = chart.Width / 4 - 7;
    } else if (&axis == &chart.BottomAxis) {
        // Half the distance between two points, less 7: a spacing of 120 cuts at 53.
        width = pointSpacing / 2 - 7;
    } else {
        return label;
    }
    std::string rest = label;
    // What does not fit stays in rest, so a non-empty rest is the sign that the label was cut and
    // needs the dots.
    std::string head = CutTextToWidth(rest, width, metrics);
    return rest.empty() ? head : head + " ...";
}

// Picks a step from the axis maximum. The limits are inclusive and the first that fits wins: 37
// falls under 50 and gives 5, while 50 itself also gives 5. A maximum of 1 or less, zero and
// negative ones included, gives 0.2.
double NiceAxisIncrement(double m) {
    if (m <= 1) {
        return 0.2;
    }
    const std::pair<double, double> steps[] = {{5, 1},     {10, 2},    {50, 5},     {100, 10},  {200, 20},
                                               {500, 50},  {1000, 100}, {5000, 500}, {10000, 1000}};
    for (const auto& [limit, increment] : steps) {
        if (m <= limit) {
            return increment;
        }
    }
    // Above 10000 the step is about a tenth of the maximum, rounded to a multiple of 100: 25000
    // gives 2500.
    return std::round(m / 1000) * 100;
}

// Changes only axes whose two ends are both automatic, so a range fixed by the user or by
// SetupChartForType stays. The automatic flags remain on, which lets the next call adjust the axis
// again.
void AdjustAxisIncrement(TDesktopChart& chart, double bottomMaximum, double leftMaximum) {
    const std::pair<TChartAxis*, double> axes[] = {{&chart.BottomAxis, bottomMaximum}, {&chart.LeftAxis, leftMaximum}};
    for (const auto& [axis, maximum] : axes) {
        if (!axis->Automatic()) {
            continue;
        }
        axis->Increment = NiceAxisIncrement(maximum);
        axis->Minimum = 0;
        axis->Maximum = maximum;
    }
}

} // namespace oxbrow
