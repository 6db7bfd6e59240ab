/*
 * Feeds fuzz input to the stream readers and the formula evaluator and reports whether they kept
 * their promises. For the readers, the first byte picks the object or the form, the object is
 * filled with known values, and its saved bytes are taken before the read and compared after a
 * refusal. The helpers skip that first byte, so each target returns true on empty input before
 * calling them. The formula target instead uses the whole input as text and checks the status
 * code, the result and the time taken.
 */
#include "tests/support/FuzzTargets.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "analysis/DisplayProperties.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartParts.h"
#include "items/DrawingItem.h"
#include "items/ItemFactory.h"
#include "styling/AttributeList.h"
#include "survey/Formula.h"
#include "survey/ScriptLanguage.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow::fuzz {

namespace {

using namespace streambytes;

// Both saved forms of the object, one after the other.
template <class T> TBytes SavedForms(const T& object) {
    // Joining both forms lets one comparison notice a change that shows in only one of them.
    TBytes forms = WrittenEncoded(object);
    Raw(forms, WrittenBinary(object));
    return forms;
}

// Reads the input (without its first byte) in the form the first byte chooses; true when the
// read succeeded or left the object's saved forms as they were.
template <class T> bool RefusalKeeps(T& object, const uint8_t* data, size_t size) {
    // Needs size of at least 1, since data[0] is read and the copy starts at data + 1. The
    // snapshot must come before the read, which works on the object itself.
    const TBytes before = SavedForms(object);
    const TBytes input(data + 1, data + size);
    try {
        if ((data[0] & 1) != 0) {
            LoadBinary(input, object);
        } else {
            LoadEncoded(input, object);
        }
        // A successful read may change the object, so nothing is compared here.
        return true;
    } catch (const std::exception&) {
        // Catching std::exception makes a refusal of that family a normal outcome; something else
        // thrown leaves the function and ends the run as a failure.
        return SavedForms(object) == before;
    }
}

// Built once, at the first call, by trying to create each name of the table. The list then stays
// fixed, so the same first byte picks the same class throughout the process.
const std::vector<std::string>& RegisteredItemClasses() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        for (std::string_view name : DrawingItemClassNames()) {
            try {
                // The created item is dropped at once; only whether creation throws matters.
                CreateDrawingItem(name);
                found.emplace_back(name);
            } catch (const Exception&) {
                // a table name whose class is not built
            }
        }
        return found;
    }();
    return names;
}

// Reads the input (without its first byte) in the tag form; true when the read succeeded or left
// the object's saved form as it was.
bool EncodedRefusalKeeps(IEncodedSerializable& object, const uint8_t* data, size_t size) {
    // Same precondition as RefusalKeeps: at least one byte. Only the tag form is compared, as it
    // is the only one this interface is asked to write here.
    const TBytes before = WrittenEncoded(object);
    const TBytes input(data + 1, data + size);
    try {
        LoadEncoded(input, object);
        return true;
    } catch (const std::exception&) {
        return WrittenEncoded(object) == before;
    }
}

} // namespace

const std::vector<std::string>& ChartFormClasses() {
    // The position in this list is what the first byte selects, so reordering or inserting names
    // changes what existing inputs exercise.
    static const std::vector<std::string> names{
        "TChartZorvexCommon", "TChartZorvexPoint", "TChartZorvexFullStack", "TChartZorvexPolar",
        "TChartZorvexPie",    "TChartZorvexItems", "TChartZorvexGauge",     "TChartZorvexTreeMap",
        "TQuestionComputedResult"};
    return names;
}

bool ChartFormsKeepRefusedCharts(const uint8_t* data, size_t size) {
    if (size == 0) {
        return true;
    }
    // The remainder keeps the index in range: with nine names, byte 10 gives 10 % 9 = 1,
    // "TChartZorvexPoint".
    const std::string& name = ChartFormClasses()[data[0] % ChartFormClasses().size()];
    if (name == "TQuestionComputedResult") {
        // These values give a refused read something to overwrite, which the comparison would then
        // show.
        TQuestionComputedResult result;
        result.Graph.G = 3;
        result.Graph.W = 321;
        result.DataTab.LTG = false;
        return EncodedRefusalKeeps(result, data, size);
    }
    std::unique_ptr<TModelObject> made = FactoryObjectChart(name);
    // A reference cast throws std::bad_cast when the factory made another kind of object, so a
    // wrong name in the list fails loudly.
    auto& chart = dynamic_cast<TChartZorvexAncestor&>(*made);
    chart.Id = 42;
    chart.Width = 321;
    chart.SetTitle("kept", true);
    chart.OwnColors = {0x123456};
    return EncodedRefusalKeeps(chart, data, size);
}

bool ItemFormsKeepRefusedItems(const uint8_t* data, size_t size) {
    const std::vector<std::string>& names = RegisteredItemClasses();
    if (size == 0 || names.empty()) {
        return true;
    }
    // The shift drops the form bit, so class and form vary independently: byte 5 gives index 2
    // (with at least three names) and, its lowest bit being 1, the binary form.
    std::unique_ptr<TDrawingItem> item = CreateDrawingItem(names[(data[0] >> 1) % names.size()]);
    item->Name = "kept";
    item->Rect = {1, 2, 3, 4};
    return RefusalKeeps(*item, data, size);
}

bool AttributeListFormsKeepRefusedLists(const uint8_t* data, size_t size) {
    if (size == 0) {
        return true;
    }
    TAttributeList list;
    list.AddAttribute(CreateAttribute("TLockAttribute"));
    return RefusalKeeps(list, data, size);
}

bool FormulaRunsWithinItsBounds(const uint8_t* data, size_t size) {
    TFormula formula;
    formula.SetText(std::string(reinterpret_cast<const char*>(data), size));
    const TObjectCollection none(0);
    TScriptValue result;
    // The steady clock is used because changes to the system time do not move it.
    const auto start = std::chrono::steady_clock::now();
    const int code = EvaluateFormula(formula, nullptr, nullptr, none, none, false, result);
    const auto took = std::chrono::steady_clock::now() - start;
    // A nonzero code must come with an empty string as result; with code 0 the result is not
    // looked at.
    const bool failureWithoutResult =
        code == 0 || (result.Kind() == TScriptValue::vkString && result.StringRef().empty());
    // The time is checked only after the evaluation has returned, so this line does not interrupt
    // a run that hangs.
    return code >= 0 && code <= 5 && failureWithoutResult && took < std::chrono::seconds(FormulaRunCeilingSeconds);
}

} // namespace oxbrow::fuzz
