#pragma once
// Categories of open answers. Each answer of a classification question carries a category: rows
// of terms. A respondent belongs to the category when his open answers to the question's source
// questions hold the terms of one of its rows; the score (1 or 0) is stored in his status as the
// numeric value under the answer's id, so cross tabs count classified respondents like any coded
// answer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class ICrossTabSurveyView;
class TDrawingItem;
class TRespondentStatus;

// A sorted list of rows that accepts duplicate rows. A row is one term, or several terms written
// joined by "$": such a row keeps its terms apart and shows its first term as its text.
class TCategory : public TModelObject, public IEncodedSerializable {
public:
    std::string ClassName() const override { return "TCategory"; }

    int Count() const { return static_cast<int>(fRows.size()); }
    // The row's text: its term, or the first of its terms. EListError outside 0 .. Count - 1.
    const std::string& GetRow(int index) const;
    // The terms of a row of several terms; empty for a row of one term.
    const TStringList& GetRowTerms(int index) const;
    // Adds a row in its sorted place; a row holding "$" is split into its terms (delimited-text
    // reading: "$" and blanks separate, double quotes group).
    void AddRow(std::string_view row);
    void Clear() { fRows.clear(); }

    // A copy with the same rows and the terms of each row of several terms.
    std::unique_ptr<TCategory> Clone() const;

    // A property list with "T": the rows, one per line (CR LF), a row of several terms written as
    // its terms joined by "$" (a term holding a blank, control character, double quote or "$"
    // within double quotes, inner quotes doubled). Reading replaces the rows with those of "T"
    // (none when absent).
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    struct TRow {
        std::string Text;
        TStringList Terms;
    };
    static TRow MakeRow(std::string_view row);
    void Insert(TRow row);

    std::vector<TRow> fRows;
};

// 1 when the respondent's open answers to the source questions (ids that read as integers; terms
// merged with their counts) hold a term of a row of one term, or every term of a row of several
// terms; 0 otherwise, and 0 when he has no term at all.
int CategoryScore(const TCategory& category, const TRespondentStatus& status,
                  const TStringList& sourceQuestionIds);

// Scores every status under the answer id, with the overwrite flag, or else only those whose value
// there is not above 0 (no value reads as -1); a score that differs from the stored value replaces
// it. Gives the number of statuses.
int32_t ClassifyRespondents(const TCategory& category, const std::vector<TRespondentStatus*>& statuses,
                            int32_t answerId, bool overwrite, const TStringList& sourceQuestionIds);

// Classifies the respondents of every campaign of the survey against each answer of the
// classification question that carries a category, over the source questions its
// TQuestionClassificationAttribute lists. Nothing happens without that attribute.
void RefreshClassification(const ICrossTabSurveyView& survey, const TDrawingItem& question, bool overwrite);

} // namespace oxbrow
