#pragma once
// A column of a formula: one field view of the respondent tables whose cell text for a respondent
// becomes one argument of the formula. TFieldView (respondents/FieldView.h) implements it and
// installs the factory that makes the empty columns a loaded formula fills.
#include <cstdint>
#include <memory>
#include <string>

#include "survey/ExpressionColumn.h"

namespace oxbrow {

class TCampaign;
class TRespondentStatus;
class TObjectCollection;

// The column kind whose cell text is a number.
inline constexpr uint8_t FormulaNumericColumnType = 9;

class TFormulaColumn : public TExpressionColumn {
public:
    // The four numbers of the column's merge-field tag (the question id is GetQuestionID).
    virtual uint8_t GetFieldViewType() const = 0;
    virtual int32_t GetFieldOrderIndex() const = 0;
    virtual int32_t GetIDAnswerItem() const = 0;

    // A new column with the same settings.
    virtual std::unique_ptr<TFormulaColumn> CloneFormulaColumn() const = 0;

    // The column's cell text for the respondent: display mode 1, no survey, no multilingual tags,
    // personal data shown; a rendered question the status has not answered gives no value when
    // skipUnanswered is set.
    virtual std::u16string GetFormulaCellText(const TCampaign* campaign, const TRespondentStatus* status,
                                              const TObjectCollection& questions,
                                              const TObjectCollection& answers,
                                              bool skipUnanswered) const = 0;
};

using TFormulaColumnFactory = std::unique_ptr<TFormulaColumn> (*)();

// Installs the factory of empty columns and returns the one installed before (nullptr: none).
TFormulaColumnFactory SetFormulaColumnFactory(TFormulaColumnFactory factory);

// A new empty column; Exception "No field view class is installed for TFormula" while no factory is
// installed (the field views install theirs when the program starts).
std::unique_ptr<TFormulaColumn> CreateFormulaColumn();

} // namespace oxbrow
