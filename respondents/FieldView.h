#pragma once
// TFieldView: one column of a respondent table. It names what a cell shows (a respondent field, the
// campaign, a question's answers, one answer, a numeric or date value, an identifier, a
// personal-data setting) and gives, for one respondent status in one campaign, the cell text and
// the column header. Data views hold lists of them; one-column conditions and formulas hold one
// each (it is the column those units make through their factories, which this unit installs).
#include <cstdint>
#include <memory>
#include <string>

#include "survey/FormulaColumn.h"

namespace oxbrow {

class TCampaign;
class TLinguisticOptions;
class TObjectCollection;
class TRespondentStatus;
class TSurvey;

// The column kinds, stored as a byte. Group kinds (7, 8, 15 .. 20) are expanded by data views.
enum TFieldViewType : uint8_t {
    fvtRespondent = 1,
    fvtCampaign = 2,
    fvtRespondentStatus = 3,
    fvtQuestion = 4,
    fvtAnswer = 5,
    fvtAnswerLabels = 6,
    fvtQuestionWithOther = 7,
    fvtQuestionAnswers = 8,
    fvtNumericValue = 9,
    fvtAnswerText = 10,
    fvtIdentifier = 11,
    fvtDateValue = 12,
    fvtEmpty = 13,
    fvtTitle = 14,
    fvtAllRespondentFields = 15,
    fvtAllQuestions = 16,
    fvtAllOpenQuestions = 17,
    fvtAllClosedQuestions = 18,
    fvtAllNumericQuestions = 19,
    fvtAllDateQuestions = 20,
    fvtPersonalData = 21,
};

// The value types a cell reports: text, number, date, error.
inline constexpr uint8_t vtText = 1;
inline constexpr uint8_t vtNumber = 2;
inline constexpr uint8_t vtDate = 3;
inline constexpr uint8_t vtError = 4;

class TFieldView : public TFormulaColumn {
public:
    // All fields 0 (before LoadFromReader).
    TFieldView();
    // Width 95, or 140 for a respondent-field or status-field column whose header (no tables, the
    // thread's texts) is 15 characters or longer; a respondent-field index outside 0 .. 107 raises
    // as GetHeader does.
    TFieldView(uint8_t type, int32_t fieldOrderIndex, int32_t questionID, int32_t answerID);
    static std::unique_ptr<TFieldView> CreateEmpty() { return std::make_unique<TFieldView>(); }

    std::string ClassName() const override;

    // A new column made with the same type, index and ids, then given this column's width.
    std::unique_ptr<TFieldView> Clone() const;

    // One property list with T, I, Q, A, W; a missing tag reads as 0.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool IsNumericColumn() const { return Type == fvtNumericValue; }
    bool IsDateColumn() const { return Type == fvtDateValue; }

    // The header; either table and the options may be absent. Exceptions "Unexpected FieldViewType
    // in GetHeader" for a group or unknown type and "Unexpected FieldOrderIndex in fvtRespondent
    // TDataView.GetHeader <n>" for a respondent-field index outside 0 .. 107.
    std::u16string GetHeader(bool withQuestionName, const TObjectCollection* questions,
                             const TObjectCollection* answers, const TLinguisticOptions* options,
                             bool plainDiffDataName, bool withSuffix) const;

    // The cell text for one status of one campaign and the kind of value it holds. The survey is
    // read only by personal-data columns. A group or unknown type gives an empty text, value type 4
    // and an error log line.
    std::u16string GetValues(const TCampaign* campaign, TRespondentStatus* status,
                             const TObjectCollection& questions, const TObjectCollection& answers,
                             uint8_t displayMode, uint8_t& valueType, const TSurvey* survey,
                             bool asMLTextTags, bool skipUnanswered, bool showPersonalData) const;

    // ---- As a condition's or a formula's column ----
    std::unique_ptr<TExpressionColumn> CloneColumn() const override;
    std::unique_ptr<TFormulaColumn> CloneFormulaColumn() const override;
    int32_t GetQuestionID() const override { return QuestionID; }
    uint8_t GetFieldViewType() const override { return Type; }
    int32_t GetFieldOrderIndex() const override { return FieldOrderIndex; }
    int32_t GetIDAnswerItem() const override { return AnswerID; }
    std::u16string GetFormulaCellText(const TCampaign* campaign, const TRespondentStatus* status,
                                      const TObjectCollection& questions, const TObjectCollection& answers,
                                      bool skipUnanswered) const override;

    uint8_t Type = 0;            // T
    int32_t FieldOrderIndex = 0; // I
    int32_t QuestionID = 0;      // Q
    int32_t AnswerID = 0;        // A: the answer, or a title's id
    int32_t Width = 0;           // W: pixels in a list view
};

// The header of a standard respondent-field item (respondentField set) or status-field item.
std::u16string GetDataViewFieldHeader(int index, bool respondentField);
// Headers of respondent fields 0 .. 107 (empty beyond) and of status fields 0 .. 34 (empty beyond).
std::u16string GetRespondentFieldHeader(int index);
std::u16string GetStatusFieldHeader(int index);

} // namespace oxbrow
