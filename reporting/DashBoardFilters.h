#pragma once
// The variable filter element of a dashboard's filter bar: one question of the survey and the
// widget through which a visitor restricts the respondents the page shows (a check-box list of
// answers or of answered values, a free text with an operator, a from/to range, or a period
// picker for dates). The visitor's choices are posted back under names built from the element id
// and the question id, and every widget is written again with them filled in, entity-encoded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reporting/DashBoardElements.h"

namespace oxbrow {

class TDrawingItem;
class TObjectCollection;

class TDBEFilterVariable : public TDBEFilter {
public:
    explicit TDBEFilterVariable(int32_t id = -1);
    ~TDBEFilterVariable() override;

    std::string ClassName() const override { return "TDBEFilterVariable"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The values the visitor's address-book field allows, or none (nullptr).
    std::unique_ptr<TStringList> GetVisitorValues(const TRespondent* visitor) const;
    // Label, else the question's name, both entity-encoded in UTF-8.
    std::string GetLabel(const TDrawingItem* question) const;
    // The distinct texts (or years) the respondents gave, sorted, in UTF-8.
    void CollectAnswerTexts(const TObjectCollection& respondentStatuses);
    void CollectAnswerYears(const TObjectCollection& respondentStatuses);
    TStringList GetCollectedValues(const TObjectCollection* respondentStatuses);
    const TStringList* GetCollectedYears(const TObjectCollection* respondentStatuses);

    int32_t QuestionId = -1;       // iQ
    std::vector<uint8_t> Operators; // o: TComparisonOperator values
    int32_t Period = 255;          // dP: 255 range, 0 year .. 4 week
    bool CurrentYearOnly = false;  // cy
    bool DistinctValues = false;   // zz
    std::string Label;             // lb
    int32_t VisitorField = -1;     // f
    char Separator = ';';          // s
    bool M = false;                // m: kept
    std::unique_ptr<TStringList> CollectedValues;
};

} // namespace oxbrow
