#pragma once
// How the cross-tab definition makes the objects it owns whose classes live elsewhere: the empty
// analysis question item of a new element, the chart model (by class name when read), the desktop
// chart property, the table property and the statistical tests (by class name when read).
//
// By default they come from the model class registry (Commun/ModelObject.h) under their stored
// class names, and must implement their views (analysis/CrossTabViews.h) and IEncodedSerializable.
// A program or a test may install other makers; a maker left nullptr keeps the default.
#include <memory>
#include <string_view>

namespace oxbrow {

class TDrawingItem;
class TModelObject;

struct TCrossTabPartMakers {
    std::unique_ptr<TDrawingItem> (*NewAnalysisQuestionItem)() = nullptr;
    // Raises for a name of no chart model.
    std::unique_ptr<TModelObject> (*NewChartModel)(std::string_view className) = nullptr;
    std::unique_ptr<TModelObject> (*NewChartProperty)() = nullptr;
    std::unique_ptr<TModelObject> (*NewTableProperty)() = nullptr;
    // nullptr for a name of no statistical test.
    std::unique_ptr<TModelObject> (*NewStatisticalTest)(std::string_view className) = nullptr;
};

// Installs the makers (nullptr: the defaults); gives the ones installed before. The makers must
// outlive their installation.
const TCrossTabPartMakers* SetCrossTabPartMakers(const TCrossTabPartMakers* makers);

// The class of a new chart model, "TChartZorvexCommon".
inline constexpr std::string_view DefaultChartModelClass = "TChartZorvexCommon";

// A new, empty TAnalysisQuestionItem. By default through CreateDrawingItem, whose error it raises
// while no such item class is registered.
std::unique_ptr<TDrawingItem> MakeAnalysisQuestionItem();
// A new chart model of the class. By default a registered class implementing IChartModelView;
// any other name raises Exception "Invalid pClassName in ChartStockClasses.FactoryObjectChart : "
// and the name.
std::unique_ptr<TModelObject> MakeChartModel(std::string_view className);
// A new TChartProperty / TTableProperty. By default the registered class, which must implement
// its view; Exception otherwise.
std::unique_ptr<TModelObject> MakeChartProperty();
std::unique_ptr<TModelObject> MakeTableProperty();
// A new test of one of the five test classes (exact name), nullptr for any other name. By default
// a registered class implementing IStatisticalTestView.
std::unique_ptr<TModelObject> MakeStatisticalTest(std::string_view className);

} // namespace oxbrow
