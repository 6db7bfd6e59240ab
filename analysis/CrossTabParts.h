#pragma once
// How the cross-tab definition makes the objects it owns whose classes live elsewhere: the empty
// analysis question item of a new element, the chart model (by class name when read), the desktop
// chart property, the table property and the statistical tests (by class name when read).
//
// They come from the model class registry (Commun/ModelObject.h) under their stored class names,
// and must implement their views (analysis/CrossTabViews.h) and IEncodedSerializable.
#include <memory>
#include <string_view>

namespace oxbrow {

class TDrawingItem;
class TModelObject;

// The class of a new chart model, "TChartZorvexCommon".
inline constexpr std::string_view DefaultChartModelClass = "TChartZorvexCommon";

// A new, empty TAnalysisQuestionItem, through CreateDrawingItem, whose error it raises
// while no such item class is registered.
std::unique_ptr<TDrawingItem> MakeAnalysisQuestionItem();
// A new chart model of the class: a registered class implementing IChartModelView;
// any other name raises Exception "Invalid pClassName in ChartStockClasses.FactoryObjectChart : "
// and the name.
std::unique_ptr<TModelObject> MakeChartModel(std::string_view className);
// A new TChartProperty / TTableProperty: the registered class, which must implement
// its view; Exception otherwise.
std::unique_ptr<TModelObject> MakeChartProperty();
std::unique_ptr<TModelObject> MakeTableProperty();
// A new test of one of the five test classes (exact name), nullptr for any other name: a
// registered class implementing IStatisticalTestView.
std::unique_ptr<TModelObject> MakeStatisticalTest(std::string_view className);

} // namespace oxbrow
