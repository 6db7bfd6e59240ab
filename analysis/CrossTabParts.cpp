/*
 * Builds the parts of a cross tab from class names: a factory is looked up in the model class
 * registry and the object it makes is checked by dynamic_cast. One shared helper turns a failed
 * lookup or check into nullptr, and its callers decide what that means: chart models and the two
 * property objects raise Exception, statistical tests pass the nullptr on. The analysis question
 * item goes through CreateDrawingItem instead.
 */
#include "analysis/CrossTabParts.h"

#include <algorithm>
#include <array>
#include <string>

#include "Commun/Exception.h"
#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"

namespace oxbrow {

namespace {

// A newly registered test class must be added here too, or MakeStatisticalTest keeps answering
// nullptr for it.
constexpr std::array<std::string_view, 5> StatisticalTestClasses = {
    "TConfidenceIntervalTest", "TUnivariateChi2Test", "TANOVATest", "TCorrelationTest", "TBivariateChi2Test",
};

// A registered object of the class that implements the view and the tag form, or nullptr.
template <class View> std::unique_ptr<TModelObject> MakeRegistered(std::string_view className) {
    const TModelObjectFactory factory = FindModelClass(className);
    if (factory == nullptr) {
        return nullptr;
    }
    std::unique_ptr<TModelObject> object = factory();
    // A cast of a null pointer gives null, so a factory that made nothing is also caught here; a
    // rejected object is destroyed on return.
    if (dynamic_cast<View*>(object.get()) == nullptr ||
        dynamic_cast<IEncodedSerializable*>(object.get()) == nullptr) {
        return nullptr;
    }
    return object;
}

// Takes over the object and turns nullptr into an error; "table property" gives "No table property
// class is installed for the cross tab".
template <class View>
std::unique_ptr<TModelObject> RequirePart(std::unique_ptr<TModelObject> object, std::string_view what) {
    if (object == nullptr || dynamic_cast<View*>(object.get()) == nullptr ||
        dynamic_cast<IEncodedSerializable*>(object.get()) == nullptr) {
        throw Exception("No " + std::string(what) + " class is installed for the cross tab");
    }
    return object;
}

} // namespace

// The default is nullptr, not an empty collection, so callers must test the pointer before
// counting.
std::unique_ptr<TObjectCollection> IUnfoldQuestionView::GetShownAnswers() const {
    return nullptr;
}

std::unique_ptr<TObjectCollection> IUnfoldQuestionView::GetResultItems() const {
    return nullptr;
}

std::unique_ptr<TDrawingItem> MakeAnalysisQuestionItem() {
    return CreateDrawingItem("TAnalysisQuestionItem");
}

std::unique_ptr<TModelObject> MakeChartModel(std::string_view className) {
    std::unique_ptr<TModelObject> model = MakeRegistered<IChartModelView>(className);
    if (model == nullptr || dynamic_cast<IChartModelView*>(model.get()) == nullptr ||
        dynamic_cast<IEncodedSerializable*>(model.get()) == nullptr) {
        throw Exception("Invalid pClassName in ChartStockClasses.FactoryObjectChart : " +
                        std::string(className));
    }
    return model;
}

std::unique_ptr<TModelObject> MakeChartProperty() {
    return RequirePart<IChartPropertyView>(MakeRegistered<IChartPropertyView>("TChartProperty"),
                                           "chart property");
}

std::unique_ptr<TModelObject> MakeTableProperty() {
    return RequirePart<ITablePropertyView>(MakeRegistered<ITablePropertyView>("TTableProperty"),
                                           "table property");
}

std::unique_ptr<TModelObject> MakeStatisticalTest(std::string_view className) {
    // Checked before the registry, so a name such as "TChartProperty" is refused without creating
    // an object, even when registered.
    if (std::find(StatisticalTestClasses.begin(), StatisticalTestClasses.end(), className) ==
        StatisticalTestClasses.end()) {
        return nullptr;
    }
    std::unique_ptr<TModelObject> test = MakeRegistered<IStatisticalTestView>(className);
    if (test == nullptr || dynamic_cast<IStatisticalTestView*>(test.get()) == nullptr ||
        dynamic_cast<IEncodedSerializable*>(test.get()) == nullptr) {
        return nullptr;
    }
    return test;
}

} // namespace oxbrow
