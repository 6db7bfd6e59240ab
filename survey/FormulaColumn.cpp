/*
 * Keeps the process-wide factory pointer through which formula columns are created without naming
 * their concrete class.
 */
#include "survey/FormulaColumn.h"

#include <atomic>

#include "Commun/Exception.h"

namespace oxbrow {

namespace {

std::atomic<TFormulaColumnFactory> columnFactory{nullptr};

} // namespace

TFormulaColumnFactory SetFormulaColumnFactory(TFormulaColumnFactory factory) {
    return columnFactory.exchange(factory);
}

std::unique_ptr<TFormulaColumn> CreateFormulaColumn() {
    // Loaded once, so the pointer tested is the one called even if another thread swaps it
    // meanwhile.
    const TFormulaColumnFactory factory = columnFactory.load();
    if (factory == nullptr) {
        throw Exception("No field view class is installed for TFormula");
    }
    return factory();
}

} // namespace oxbrow
