#pragma once
// Formulas of computed items: lines of the script language in which the respondent's data appear
// as merge-field tags, one per column. A formula is turned once into a script function "__f__"
// whose parameters replace the tags, compiled once, and called for each respondent with the
// columns' values under the formula's own lock.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TCampaign;
class TRespondentStatus;
class TScript;
class TScriptValue;
class TFormulaColumn;
class TDrawingItem;

// Status codes of an evaluation.
inline constexpr int fcResult = 0;     // a result
inline constexpr int fcReference = 1;  // set by the callers that find no item to compute ("#REF#")
inline constexpr int fcDivision = 2;   // division by zero ("#DIV#")
inline constexpr int fcConversion = 3; // a column value or the result could not be converted ("#CONVERT#")
inline constexpr int fcScript = 4;     // the script did not compile ("#SCRIPT#")
inline constexpr int fcUnknown = 5;    // any other error ("#UNKNOWN#")

class TFormula : public TModelObject, public IEncodedSerializable {
public:
    TFormula();
    ~TFormula() override;
    TFormula(const TFormula&) = delete;
    TFormula& operator=(const TFormula&) = delete;

    std::string ClassName() const override;

    TStringList F; // the lines, each one expression with merge-field tags
    uint8_t R = 0; // the result kind
    // The columns in parameter order, keyed by a text of the author's; owned (TFormulaColumn).
    TObjectCollection& Columns() { return fColumns; }
    const TObjectCollection& Columns() const { return fColumns; }
    // Adds a column under the key, taking it over.
    void AddColumn(std::string key, std::unique_ptr<TFormulaColumn> column);

    bool Compiled() const { return fCompiled; }

    // The lines joined by line breaks, and the lines set from such a text.
    std::string GetText() const;
    void SetText(std::string_view text);

    // The script text built from the lines and the columns.
    std::string BuildScriptText() const;

    // A new formula with clones of the columns under the same keys, the same lines and R; not compiled.
    std::unique_ptr<TFormula> Clone() const;

    // The number is 0 unless the code is 0; a result that is not a number gives code 3.
    void EvaluateAsNumber(const TRespondentStatus* status, const TCampaign* campaign,
                          const TObjectCollection& questions, const TObjectCollection& answers,
                          bool skipUnanswered, int& code, double& number);
    // The result as text, decoded from UTF-8; empty unless the code is 0.
    void EvaluateAsText(const TRespondentStatus* status, const TCampaign* campaign,
                        const TObjectCollection& questions, const TObjectCollection& answers,
                        bool skipUnanswered, int& code, std::u16string& text);

    // A property list (FC, F, R), the number of columns as a coded string, then each column's key
    // and body.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    friend bool BuildFormulaScript(TFormula& formula);
    friend int EvaluateFormula(TFormula& formula, const TRespondentStatus* status, const TCampaign* campaign,
                               const TObjectCollection& questions, const TObjectCollection& answers,
                               bool skipUnanswered, TScriptValue& result);

    TObjectCollection fColumns{1};
    std::unique_ptr<TScript> fScript;
    bool fCompiled = false;
};

// Builds the script text, creates the script object when absent, compiles, and records and
// returns the compiled flag. The caller evaluates the formula (EvaluateFormula) or owns it alone.
bool BuildFormulaScript(TFormula& formula);

// Evaluates the formula for one respondent: the code, and the result (a number or a UTF-8 text; the
// empty text when the code is not 0). Never raises. One thread at a time evaluates a formula (its
// compiled script is shared). A formula whose evaluation comes back to itself (its columns read a
// computed variable whose formula reads the first, on this thread or through threads waiting on
// each other) ends at once with code 5, and so does every formula of that loop.
int EvaluateFormula(TFormula& formula, const TRespondentStatus* status, const TCampaign* campaign,
                    const TObjectCollection& questions, const TObjectCollection& answers, bool skipUnanswered,
                    TScriptValue& result);
// Whether this thread is evaluating the formula now (a memoized result of it is not final yet).
bool FormulaBeingEvaluated(const TFormula& formula);
// How many formula evaluations are under way on this thread, one inside the other.
size_t FormulasBeingEvaluated();

// While one lives on a thread, the formulas it evaluates take their text columns HTML-encoded, so
// that a result shown as HTML holds the author's markup with the respondent's texts as text in it
// (the column of a computed variable excepted: its result is made the same way). Such results are
// neither taken from nor kept in a status's memoized results.
class TFormulaHtmlValues {
public:
    TFormulaHtmlValues();
    ~TFormulaHtmlValues();
    TFormulaHtmlValues(const TFormulaHtmlValues&) = delete;
    TFormulaHtmlValues& operator=(const TFormulaHtmlValues&) = delete;
};
bool FormulaHtmlValues();

// "<#MergeField FieldViewType=t FieldOrderIndex=i IDQuestionItem=q IDAnswerItem=a>".
std::string MergeFieldTag(const TFormulaColumn& column);

// The text shown instead of a result of the computed item: "#REF#", "#DIV#", ... for the codes 1
// to 5, unless the item's hide-errors attribute hides them ("0" or nothing with UDC, its own text
// otherwise). An item without the attribute gets a new one, UDC false. Whether the item holds
// numeric values it says as a question item (IConditionQuestionItem).
std::u16string FormulaErrorText(TDrawingItem& item, int code);

} // namespace oxbrow
