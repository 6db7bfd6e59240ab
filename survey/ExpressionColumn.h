#pragma once
// The column that a one-column condition compares: one field view of the respondent tables. The
// condition owns its column, copies, saves and loads it and asks for the question it reads; the
// evaluation context gives the column's cell text. TFieldView (respondents/FieldView.h) implements
// it and installs the factory that makes the empty column of every new condition.
#include <cstdint>
#include <memory>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TExpressionColumn : public TModelObject, public IEncodedSerializable {
public:
    // A new column with the same settings.
    virtual std::unique_ptr<TExpressionColumn> CloneColumn() const = 0;
    // The question item the column reads (0 for a column that reads none).
    virtual int32_t GetQuestionID() const = 0;
};

using TExpressionColumnFactory = std::unique_ptr<TExpressionColumn> (*)();

// Installs the factory of empty columns and returns the one installed before (nullptr: none).
TExpressionColumnFactory SetExpressionColumnFactory(TExpressionColumnFactory factory);

// A new empty column; Exception "No field view class is installed for TOneColumnViewExpression"
// while no factory is installed.
std::unique_ptr<TExpressionColumn> CreateExpressionColumn();

} // namespace oxbrow
