#pragma once
// HTML tables of computed cross tabs: the grid of cell texts and the notes below it, written as
// an HTML table.
//
// Marks: a cell text may end in " #" and a decimal colour value (red in the low byte); the cell
// is then coloured with it. A note may carry the same mark after the thread's words for "higher"
// and "lower"; the first such word is then written in that colour.
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TObjectCollection;

// One row of a report table: one text per column (code-page text, or UTF-8 behind the marker).
class TReportTableRow : public TModelObject {
public:
    TReportTableRow() = default;
    explicit TReportTableRow(int columnCount) : Cells(static_cast<size_t>(columnCount > 0 ? columnCount : 0)) {}

    std::string ClassName() const override;

    TStringList Cells;
};

// "#RRGGBB" (upper-case digits) of a text holding a decimal colour value from 0 to 0xFFFFFF;
// "#FFFFFF" for any other text.
std::string ColorToHex(std::string_view colorText);

// The class names the writer puts on its elements.
struct TReportTableClasses {
    std::string FirstRowCell;
    std::string Body; // body cells and notes
    std::string AdjustedNote;
    std::string OddRow;
    std::string EvenRow;
};

// The HTML (UTF-8) of the rows (TReportTableRow entries) and notes (TStringObject entries) of the
// collection, in their order. width: percent, or -1 for none. alignment: "left", "center" or
// "right" in any case, anything else for none. headerRowCount and labelColumnCount: the cells
// below and right of them are numeric cells (-1: none). Cell texts are written as they are, except
// UTF-8 lines, whose quotes and angle brackets become entities; notes are always encoded.
std::string WriteHTMLTable(int width, const TObjectCollection& rowsAndNotes, bool adjusted, std::string_view alignment,
                           std::string_view tableClass, int headerRowCount, int labelColumnCount,
                           const TReportTableClasses& classes = {});

class TDynCrossTab;
class TLinguisticOptions;
class TSurvey;

// The grid of a computed cross tab as report rows (TReportTableRow under "0", "1", ...) with its
// notes (TStringObject under "RSCOUNT" for the population, "TEST" for a significance test); for a
// cross tab that is not computed, one empty row under "" and the state's warning under "ERROR";
// nullptr without a cross tab. headerRowCount receives the rows above the first data row,
// labelColumnCount the label columns. With escape, "<" and ">" of every cell text become "&lt;"
// and "&gt;". With switchLanguage and options, the calling thread's texts switch to the options'
// language and stay so.
std::unique_ptr<TObjectCollection> BuildCrossTabTables(const TSurvey* survey, const TDynCrossTab* crossTab,
                                                       const TLinguisticOptions* options, bool switchLanguage,
                                                       int& headerRowCount, int& labelColumnCount, bool escape);

} // namespace oxbrow
