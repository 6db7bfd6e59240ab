/*
 * Holds one process-wide factory for columns and calls it on request; a factory has to be
 * installed before the first column is created.
 */
#include "survey/ExpressionColumn.h"

#include <atomic>

#include "Commun/Exception.h"

namespace oxbrow {

namespace {

std::atomic<TExpressionColumnFactory> columnFactory{nullptr};

} // namespace

TExpressionColumnFactory SetExpressionColumnFactory(TExpressionColumnFactory factory) {
    return columnFactory.exchange(factory);
}

std::unique_ptr<TExpressionColumn> CreateExpressionColumn() {
    // Loaded once, so the pointer tested is the pointer called even if another thread exchanges it
    // meanwhile.
    const TExpressionColumnFactory factory = columnFactory.load();
    if (factory == nullptr) {
        throw Exception("No field view class is installed for TOneColumnViewExpression");
    }
    return factory();
}

} // namespace oxbrow
