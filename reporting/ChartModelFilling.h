#pragma once
// Filling a browser chart model from a computed cross tab: the model class a chart type needs,
// one series per shown result row with its values, points or tree-map nodes, the regression line
// of point charts and the population in the footer.
#include <memory>
#include <vector>

namespace oxbrow {

class TChartZorvexAncestor;
class TDynCrossTab;
class TLinguisticOptions;
class TSerieAncestor;
class TCellTab;

// A model of the class the chart type needs, taking the old model's settings and series (the old
// model stays the caller's); nullptr for a chart type without a model class.
std::unique_ptr<TChartZorvexAncestor> ConvertChartModel(const TChartZorvexAncestor& model, int chartType);

// Empties the model's series and builds them anew from the cross tab's rows.
void FillChartModelSeries(TChartZorvexAncestor& model, const TDynCrossTab* crossTab, int chartType,
                          const TLinguisticOptions* options);
// Brings the model in line with a computed cross tab, keeping series by id.
void UpdateChartModelSeries(TChartZorvexAncestor& model, const TDynCrossTab* crossTab, int chartType,
                            const TLinguisticOptions* options);
// Adds the values of result row rowIndex to the series.
void FillModelSeriesValues(TChartZorvexAncestor& model, const TDynCrossTab& crossTab, int rowIndex,
                           const std::vector<TCellTab*>& row, TSerieAncestor& series,
                           const TLinguisticOptions* options);

} // namespace oxbrow
