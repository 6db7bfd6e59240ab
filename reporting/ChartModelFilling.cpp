/*
 * Fills chart models from cross-tab results and converts a model from one kind of chart to
 * another. FillChartModelSeries throws away the old series and makes one for each shown grid row,
 * while UpdateChartModelSeries keeps the series whose rows are still shown and renews their
 * values. Both hand each row to FillModelSeriesValues, which chooses its way of reading cells by
 * the class of the series. For chart type 29 both add regression lines last, because a line spans
 * the points already filled. Rows and values are matched by index between Grid and ValueTable, so
 * skipped rows and cells must still count.
 */
#include "reporting/ChartModelFilling.h"

#include <algorithm>
#include <tuple>

#include "Commun/CodePage.h"
#include "Commun/GlobalConst.h"
#include "Commun/Utils.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "analysis/TableProperty.h"
#include "respondents/ObjectArray.h"
#include "reporting/ChartModel.h"
#include "reporting/DesktopChartFilling.h"

namespace oxbrow {

namespace {

constexpr int RegressionLineText = 137;
constexpr int OverviewText = 165;

// A cross tab without table properties is treated as one that shows neither total nor subtotal
// cells.
bool CellShown(const TDynCrossTab& crossTab, const TCellTab& cell) {
    const TTableProperty* table = crossTab.GetTableProperty();
    return IsCellVisible(cell, table != nullptr && table->ShowTotalCells, table != nullptr && table->ShowSubTotalCells);
}

// Compares the exact class name, not the inheritance. A TChartZorvexPoint is not a
// TChartZorvexCommon here, so going from type 29 to type 1 builds a new model, where a
// dynamic_cast would have accepted the old class.
bool IsA(const TChartZorvexAncestor& model, std::string_view className) {
    return model.ClassName() == className;
}

// The series a fill makes for a row (update: withAllKinds adds polar, tree-map and item series).
std::unique_ptr<TSerieAncestor> NewSeriesFor(const TChartZorvexAncestor& model, bool withAllKinds) {
    if (dynamic_cast<const TChartZorvexPoint*>(&model) != nullptr) {
        return std::make_unique<TSerieScatter>();
    }
    if (dynamic_cast<const TChartZorvexFullStack*>(&model) != nullptr) {
        return std::make_unique<TSerieFullStack>();
    }
    if (dynamic_cast<const TChartZorvexPie*>(&model) != nullptr) {
        return std::make_unique<TSeriePie>();
    }
    if (dynamic_cast<const TChartZorvexGauge*>(&model) != nullptr) {
        return std::make_unique<TSerieGauge>();
    }
    // Without the flag, polar, tree-map and item models get a plain TSerie, which
    // FillModelSeriesValues then fills through its general branch, one value per shown cell.
    if (withAllKinds) {
        if (dynamic_cast<const TChartZorvexPolar*>(&model) != nullptr) {
            return std::make_unique<TSeriePolar>();
        }
        if (dynamic_cast<const TChartZorvexTreeMap*>(&model) != nullptr) {
            return std::make_unique<TSerieTreeMap>();
        }
        if (dynamic_cast<const TChartZorvexItems*>(&model) != nullptr) {
            return std::make_unique<TSerieItems>();
        }
    }
    return std::make_unique<TSerie>();
}

// Writes one node per X head, with the id made of its X and Y, and joins them into the data text
// of a tree map. The heads must come depth first, each parent before its children, because a
// parent is found as the latest head one level up.
std::string TreeMapNodes(const TDynCrossTab& crossTab, int kind) {
    const TCrossTabResults& results = crossTab.Results();
    std::vector<std::string> nodes;
    // Kind 12 places one transparent root above the tree, which the level 0 nodes name as their
    // parent below. Kind 11 leaves those nodes with an empty parent.
    if (kind == 12) {
        nodes.push_back("{'id':'*_*','parent':'','name':'" + WideToUtf8(ThreadText(OverviewText)) +
                        "','color':'transparent'}");
    }
    crossTab.XAxis().NumberLevels();
    const int maxLevel = crossTab.XAxis().MaxLevel();
    const std::vector<double> empty;
    // Values come from the first table row alone. With no rows the empty list stands in, and the
    // first leaf then raises the exception below.
    const std::vector<double>& values = results.ValueTable.empty() ? empty : results.ValueTable.front();
    std::vector<std::string> lastIds;
    size_t nextValue = 0;
    for (const auto& head : results.XHeads) {
        const std::string id = IntToStr(head->X) + "_" + IntToStr(head->Y);
        const size_t level = static_cast<size_t>(std::max(head->Y, 0));
        // Inserting at the head's own level leaves the lower levels in place, so entry level - 1
        // is the latest parent. After the heads 1_0, 1_1, 2_1, 2_0 and 3_1 the list is 2_0, 3_1,
        // 1_0, 2_1, 1_1, and 3_1 has found 2_0 at entry 0. Older ids just shift to the right.
        lastIds.insert(lastIds.begin() + static_cast<std::ptrdiff_t>(std::min(level, lastIds.size())), id);
        std::string text = "{'id': '" + id + "',";
        if (head->Y == 0) {
            text += kind == 11 ? "'parent': ''," : "'parent':'*_*',";
            text += "'color':'#COLOR#',";
        } else {
            text += "'parent': '" + (level - 1 < lastIds.size() ? lastIds[level - 1] : std::string()) + "',";
        }
        text += "'name':" + JsQuote(EncodeHtmlEntities(head->Name), true) + ",'zorvexImage':" + JsQuote(head->Image, true);
        // Values go to the deepest level only and are used up in head order. With maxLevel 2, the
        // heads with Y = 1 each take the next one. Values left over are ignored, but a leaf
        // without a value stops the fill.
        if (head->Y + 1 == maxLevel) {
            if (nextValue >= values.size()) {
                throw Exception("Too Many Value for this Treemap Serie");
            }
            text += ",'value':" + ScriptFloat(values[nextValue++]);
        }
        nodes.push_back(text + "}");
    }
    return JoinLines(nodes, CommaCRLF);
}

// Adds one straight line for each active correlation test, running across the combined X range of
// the scatter series.
void AddRegressionSeries(TChartZorvexAncestor& model, const TDynCrossTab& crossTab) {
    for (int i = 0; i < crossTab.Tests().Count(); ++i) {
        const auto* test = dynamic_cast<const TCorrelationTest*>(crossTab.Tests().ObjectAt(i));
        if (test == nullptr || !test->Active) {
            continue;
        }
        double minX = 0;
        double maxX = 0;
        bool first = true;
        for (const auto& series : model.Series) {
            if (const auto* scatter = dynamic_cast<const TSerieScatter*>(series.get())) {
                // The first scatter series sets both limits outright. Starting from 0 instead
                // would stretch a range of 5 to 9 into 0 to 9.
                minX = first ? scatter->MinX : std::min(minX, scatter->MinX);
                maxX = first ? scatter->MaxX : std::max(maxX, scatter->MaxX);
                first = false;
            }
        }
        auto line = std::make_unique<TSerieCorrelation>();
        line->Init("CORREL", WideToAnsi(ThreadText(RegressionLineText)), 3);
        line->Color = static_cast<TColor>(test->HigherColor);
        line->LineWidth = test->LineWidth;
        // Two end points are enough for a straight line. With slope 2, intercept 1 and a range of
        // 0 to 10 they are (10, 21) and (0, 1).
        line->AddPoint(ScriptFloat(maxX), ScriptFloat(test->Slope * maxX + test->Intercept));
        line->AddPoint(ScriptFloat(minX), ScriptFloat(test->Slope * minX + test->Intercept));
        model.AddSeries(std::move(line));
    }
}

} // namespace

// Returns a new model for the chart type and leaves the given one unchanged. A type outside the
// listed ranges, such as 5, 10, 28 or 32, gives null, so the caller must test the result.
std::unique_ptr<TChartZorvexAncestor> ConvertChartModel(const TChartZorvexAncestor& model, int chartType) {
    std::string_view className;
    std::unique_ptr<TChartZorvexAncestor> fresh;
    bool alwaysNew = false;
    if ((chartType >= 1 && chartType <= 4) || (chartType >= 6 && chartType <= 9) ||
        (chartType >= 16 && chartType <= 19) || chartType == 31) {
        className = "TChartZorvexCommon";
    } else if (chartType >= 11 && chartType <= 14) {
        className = "TChartZorvexFullStack";
    } else if (chartType >= 20 && chartType <= 27) {
        className = "TChartZorvexPie";
    } else if (chartType == 29) {
        className = "TChartZorvexPoint";
    } else if (chartType >= 33 && chartType <= 35) {
        className = "TChartZorvexPolar";
    } else if (chartType >= 36 && chartType <= 39) {
        className = "TChartZorvexGauge";
    } else if (chartType == 40 || chartType == 41) {
        className = "TChartZorvexTreeMap";
        // Tree-map and item models are built anew even when the source already has that class, and
        // take over its settings through AssignTo.
        alwaysNew = true;
    } else if (chartType == 42) {
        className = "TChartZorvexItems";
        alwaysNew = true;
    } else {
        return nullptr;
    }
    std::unique_ptr<TChartZorvexAncestor> result;
    if (!alwaysNew && IsA(model, className)) {
        result = model.Clone();
    } else {
        // These two constructors need the chart type, so the objects are made directly. The other
        // classes are made by name through the factory.
        if (className == "TChartZorvexGauge") {
            result = std::make_unique<TChartZorvexGauge>(chartType);
        } else if (className == "TChartZorvexTreeMap") {
            result = std::make_unique<TChartZorvexTreeMap>(chartType);
        } else {
            result = FactoryObjectChartOf<TChartZorvexAncestor>(className);
        }
        model.AssignTo(*result);
    }
    // Runs after both the copy and the assignment so that the requested type is set last. A clone
    // of a type 1 model asked for type 3 would otherwise keep the type of its source.
    result->SetChartType(chartType);
    const bool wasTreeMap = dynamic_cast<const TChartZorvexTreeMap*>(&model) != nullptr;
    // Leaving the tree map resets the content style of the labels, and the reset must come before
    // ApplyLabelsToSeries for the series to receive it.
    if (wasTreeMap && dynamic_cast<const TChartZorvexTreeMap*>(result.get()) == nullptr) {
        result->ChartLabels->ContentStyle = 0;
        result->ApplyLabelsToSeries();
    }
    const bool wasGauge = dynamic_cast<const TChartZorvexGauge*>(&model) != nullptr;
    // The test for an empty list protects front(), as a gauge without series can be converted too.
    if (wasGauge && dynamic_cast<const TChartZorvexGauge*>(result.get()) == nullptr && !result->Series.empty()) {
        result->Series.front()->Labels->TextStyle.Size = 11;
    }
    return result;
}

// Appends the row's values to the series without clearing it, so the caller passes a new series or
// one just cleared. Null and hidden cells add nothing, and rowIndex must be the row's index in
// Grid, since it also selects the row of ValueTable. The options matter to scatter series alone.
void FillModelSeriesValues(TChartZorvexAncestor& model, const TDynCrossTab& crossTab, int rowIndex,
                           const std::vector<TCellTab*>& row, TSerieAncestor& series,
                           const TLinguisticOptions* options) {
    const TCrossTabResults& results = crossTab.Results();
    if (auto* scatter = dynamic_cast<TSerieScatter*>(&series)) {
        // An active correlation test is the point source of double-numeric cells; otherwise the
        // respondents' own values are.
        const auto* correlation = dynamic_cast<const TCorrelationTest*>(crossTab.FindActiveTest("TCorrelationTest"));
        for (const TCellTab* cell : row) {
            if (cell == nullptr || !CellShown(crossTab, *cell)) {
                continue;
            }
            const TCellKind kind = cell->Kind();
            // These kinds give one value per respondent, while a DoubleAnswerNum cell gives an X
            // and Y pair. Cells of other kinds add no points.
            const bool single = kind == TCellKind::Answer || kind == TCellKind::Total || kind == TCellKind::AnswerNum;
            if (!single && kind != TCellKind::DoubleAnswerNum) {
                continue;
            }
            const std::vector<const TRespondentStatus*> statuses = CellStatuses(*cell);
            for (size_t i = 0; i < statuses.size(); ++i) {
                if (single) {
                    const double value = GetCellRespondentValue(crossTab, statuses[i], *cell);
                    // Given options decide the rounding. Without them the decimals of the cross
                    // tab apply, and a negative count such as -1 leaves the value unrounded.
                    const double rounded = options != nullptr ? RoundAnswerValue(2, *options, crossTab.Decimals, value)
                                           : crossTab.Decimals >= 0 ? SafeRoundToDecimals(crossTab.Decimals, value)
                                                                    : value;
                    scatter->AddValue(ScriptFloat(rounded), cell->Image, cell->Name);
                    continue;
                }
                double x = 0;
                double y = 0;
                if (correlation != nullptr) {
                    // The test's points are matched by index, so they must run parallel to this
                    // cell's statuses, which here supply just the number of points.
                    std::tie(x, y) = correlation->GetPoint(static_cast<int>(i));
                } else {
                    x = GetRespondentValue(crossTab, statuses[i], cell->XItem);
                    y = GetRespondentValue(crossTab, statuses[i], cell->YItem);
                }
                scatter->AddPoint(ScriptFloat(x), ScriptFloat(y));
            }
        }
        return;
    }
    if (auto* map = dynamic_cast<TSerieTreeMap*>(&series)) {
        // The row plays no part: the nodes cover all X heads and the first row of values.
        map->AddTreeData(TreeMapNodes(crossTab, map->Kind), "", "");
        return;
    }
    // Each row starts the categories afresh, so three rows of four shown cells leave four
    // categories and not twelve. The categories of the last filled row remain.
    model.ClearCategories();
    const bool fullStackOrPie =
        dynamic_cast<TSerieFullStack*>(&series) != nullptr || dynamic_cast<TSeriePie*>(&series) != nullptr;
    const bool gauge = dynamic_cast<TChartZorvexGauge*>(&model) != nullptr;
    for (size_t position = 0; position < row.size(); ++position) {
        const TCellTab* cell = row[position];
        if (cell == nullptr || !CellShown(crossTab, *cell)) {
            continue;
        }
        // position also counts the skipped cells, which keeps it in step with the value table: if
        // cell 1 is hidden, cell 2 still reads value 2. A shown cell beyond the table is added as
        // 0.
        double value = 0;
        if (rowIndex >= 0 && static_cast<size_t>(rowIndex) < results.ValueTable.size() &&
            position < results.ValueTable[static_cast<size_t>(rowIndex)].size()) {
            value = results.ValueTable[static_cast<size_t>(rowIndex)][position];
        }
        // Full-stack and pie series get no categories below, so the image of the line travels with
        // the value itself.
        series.AddValue(ScriptFloat(value), fullStackOrPie ? cell->LineImage : cell->Image, cell->LineName);
        if (!fullStackOrPie && !gauge) {
            model.AddCategory(cell->LineName, cell->LineImage);
        }
    }
}

// Rebuilds the series from nothing, so settings made on the old ones are lost. A null cross tab
// leaves the model as it was.
void FillChartModelSeries(TChartZorvexAncestor& model, const TDynCrossTab* crossTab, int chartType,
                          const TLinguisticOptions* options) {
    if (crossTab == nullptr) {
        return;
    }
    model.Series.clear();
    const TCrossTabResults& results = crossTab->Results();
    for (size_t rowIndex = 0; rowIndex < results.Grid.size(); ++rowIndex) {
        const std::vector<TCellTab*>& row = results.Grid[rowIndex];
        // The first cell stands for the whole row: if it is null or hidden, the row gets no
        // series.
        if (row.empty() || row.front() == nullptr || !CellShown(*crossTab, *row.front())) {
            continue;
        }
        std::unique_ptr<TSerieAncestor> series = NewSeriesFor(model, false);
        series->Init(row.front()->Key, row.front()->ColName, model.GetSeriesType());
        // The reference is taken before the move because the pointer is null afterwards, while the
        // object keeps its address inside the model.
        TSerieAncestor& added = *series;
        model.AddSeries(std::move(series));
        FillModelSeriesValues(model, *crossTab, static_cast<int>(rowIndex), row, added, options);
    }
    if (chartType == 29) {
        AddRegressionSeries(model, *crossTab);
    }
}

// Refreshes the series in place so that those still shown keep their settings, and puts them in
// grid order. Nothing changes without a cross tab or while its State is other than 3.
void UpdateChartModelSeries(TChartZorvexAncestor& model, const TDynCrossTab* crossTab, int chartType,
                            const TLinguisticOptions* options) {
    if (crossTab == nullptr || crossTab->State != 3) {
        return;
    }
    const TCrossTabResults& results = crossTab->Results();
    auto shownRowWithKey = [&](const std::string& id) {
        for (const auto& row : results.Grid) {
            if (!row.empty() && row.front() != nullptr && row.front()->Key == id && CellShown(*crossTab, *row.front())) {
                return true;
            }
        }
        return false;
    };
    // Goes backwards so that erasing does not shift entries still to be checked. Earlier
    // regression lines go as well, unless a shown row has the key CORREL, so the lines added at
    // the end do not pile up.
    for (size_t i = model.Series.size(); i-- > 0;) {
        if (!shownRowWithKey(model.Series[i]->Id)) {
            model.Series.erase(model.Series.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The kept series must be emptied first, as filling only appends.
    for (const auto& series : model.Series) {
        series->ClearValues();
    }
    const bool gauge = dynamic_cast<TChartZorvexGauge*>(&model) != nullptr;
    // The place in Series for the current row, which falls behind rowIndex when rows are hidden.
    // With rows A shown, B hidden and C shown, A goes to 0, B is cancelled by the decrement, and C
    // goes to 1.
    int position = 0;
    for (size_t rowIndex = 0; rowIndex < results.Grid.size(); ++rowIndex, ++position) {
        const std::vector<TCellTab*>& row = results.Grid[rowIndex];
        if (row.empty() || row.front() == nullptr) {
            continue;
        }
        const TCellTab& first = *row.front();
        std::unique_ptr<TSerieAncestor> series;
        const int index = model.IndexOfSeries(first.Key);
        if (index >= 0) {
            // The series is taken out and put back at its row's position, so a changed row order
            // in the grid carries over to the chart.
            series = std::move(model.Series[static_cast<size_t>(index)]);
            model.Series.erase(model.Series.begin() + index);
            series->Labels->ValueKind = first.DisplayType;
        } else if (CellShown(*crossTab, first)) {
            series = NewSeriesFor(model, true);
            // Unlike in a full fill, a new series starts from the chart's labels. ValueKind is set
            // afterwards so that the row's own display type wins.
            series->Init(first.Key, first.ColName, *model.ChartLabels, model.GetSeriesType());
            series->Labels->ValueKind = first.DisplayType;
        } else {
            --position;
            continue;
        }
        if (options == nullptr) {
            model.SetDecimals(crossTab->Decimals);
        }
        TSerieAncestor& held = *series;
        // A row without a first cell advances position but places no series, so position can pass
        // the end of the list. Inserting there would be invalid, and the series is appended
        // instead.
        if (static_cast<size_t>(position) > model.Series.size()) {
            model.Series.push_back(std::move(series));
        } else {
            model.Series.insert(model.Series.begin() + position, std::move(series));
        }
        FillModelSeriesValues(model, *crossTab, static_cast<int>(rowIndex), row, held, options);
        // A gauge is filled from the first row that places a series. Hidden rows before it have
        // already been passed over by the continue above.
        if (gauge) {
            break;
        }
    }
    if (chartType == 29) {
        AddRegressionSeries(model, *crossTab);
    }
    if (model.Footer->Visible) {
        std::string text = crossTab->PopulationLabel;
        const std::string population = IntToStr(crossTab->Population);
        // The marker is 9 characters long, and the search goes on after the inserted number. With
        // a population of 250, "Base: #POPSIZE#" is matched at 6, becomes "Base: 250", and the
        // search resumes at 9.
        for (size_t at = text.find("#POPSIZE#"); at != std::string::npos; at = text.find("#POPSIZE#", at)) {
            text.replace(at, 9, population);
            at += population.size();
        }
        model.Footer->Lines = SplitLines(MarkedToUTF8(text));
    }
}

} // namespace oxbrow
