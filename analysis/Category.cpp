/*
 * Keeps the rows of a category in sorted order, saves and loads them, and scores respondents
 * against them. A row is either one plain text or several terms that must all occur together.
 * CategoryScore gathers a respondent's terms from the source questions and gives 1 or 0, and
 * ClassifyRespondents stores that score as the numeric value of an answer. Scoring is reached in
 * two ways: through the handler installed at program start, and through RefreshClassification,
 * which goes over all answers of a question.
 */
#include "analysis/Category.h"

#include <algorithm>
#include <utility>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "items/ItemSupport.h"
#include "respondents/AnswerArrays.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"
#include "respondents/TermObjectArray.h"
#include "styling/AnalysisAttributes.h"

namespace oxbrow {

namespace {

const TModelClassRegistrar registerCategory{
    {"TCategory", NewModelObject<TCategory>},
};

// Splits a row into terms on reading and joins them on writing, so both directions and the quoting
// test must use the same character.
constexpr char TermSeparator = '$';

// A term as the delimited-text writer writes it: within double quotes (inner ones doubled) when it
// holds a blank, a control character, a double quote or the separator.
std::string QuotedTerm(const std::string& term) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as control characters, so accented terms would be quoted for no reason. As an example of the
    // result, say "hi" becomes "say ""hi""".
    const bool quote = std::any_of(term.begin(), term.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == TermSeparator;
    });
    if (!quote) {
        return term;
    }
    std::string out = "\"";
    for (const char c : term) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

// Adapter between the handler's general types and ClassifyRespondents. Entries that are no
// TRespondentStatus are left out of the scoring, yet the returned number is that of the whole
// collection.
int32_t ScoreClassification(const TModelObject& category, TObjectCollection& statuses, const std::string& scoreKey,
                            bool force, const TStringList& sourceQuestionIds) {
    const auto* own = dynamic_cast<const TCategory*>(&category);
    if (own == nullptr) {
        throw Exception("Not a category: " + category.ClassName());
    }
    std::vector<TRespondentStatus*> list;
    list.reserve(static_cast<size_t>(statuses.Count()));
    for (int i = 0; i < statuses.Count(); ++i) {
        if (auto* status = dynamic_cast<TRespondentStatus*>(statuses.ObjectAt(i))) {
            list.push_back(status);
        }
    }
    ClassifyRespondents(*own, list, StrToInt(scoreKey), force, sourceQuestionIds);
    return statuses.Count();
}

// The initializer runs during static initialization, so the handler is in place without a call
// from elsewhere. The constant itself is not read, hence the attribute.
[[maybe_unused]] const bool classificationInstalled = [] {
    SetClassifyRespondentsHandler(ScoreClassification);
    return true;
}();

} // namespace

// ---- TCategory ------------------------------------------------------------------------------

const std::string& TCategory::GetRow(int index) const {
    if (index < 0 || index >= Count()) {
        RaiseListIndexError(index);
    }
    return fRows[static_cast<size_t>(index)].Text;
}

// An empty list means a plain row, whose text GetRow gives; CategoryScore tells the two kinds
// apart by this.
const TStringList& TCategory::GetRowTerms(int index) const {
    if (index < 0 || index >= Count()) {
        RaiseListIndexError(index);
    }
    return fRows[static_cast<size_t>(index)].Terms;
}

// "Paris" stays as it is and gets no terms, while "Lyon$Nice" gets the terms Lyon and Nice and the
// text "Lyon". The text of a row with terms is thus only its first term, which decides its place
// in the order.
TCategory::TRow TCategory::MakeRow(std::string_view row) {
    TRow made;
    if (row.find(TermSeparator) == std::string_view::npos) {
        made.Text.assign(row);
        return made;
    }
    made.Terms = ParseDelimitedText(row, TermSeparator);
    made.Text = made.Terms.empty() ? std::string() : made.Terms.front();
    return made;
}

// After the last row that sorts before or with it, so equal rows keep the order they came in.
void TCategory::Insert(TRow row) {
    // The binary search needs rows already sorted by the same comparison. This holds because rows
    // enter only here or as a copy of another category's sorted rows.
    const auto at = std::upper_bound(fRows.begin(), fRows.end(), row.Text, [](const std::string& text, const TRow& r) {
        return CompareText(text, r.Text) < 0;
    });
    fRows.insert(at, std::move(row));
}

void TCategory::AddRow(std::string_view row) {
    Insert(MakeRow(row));
}

std::unique_ptr<TCategory> TCategory::Clone() const {
    auto copy = std::make_unique<TCategory>();
    copy->fRows = fRows;
    return copy;
}

void TCategory::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TStringList lines;
    lines.reserve(fRows.size());
    for (const TRow& row : fRows) {
        // Plain text is written without quoting because MakeRow takes a line without a separator
        // literally; added quotes would become part of the text. Rows with terms go through
        // QuotedTerm, so New York and Lyon are saved as "New York"$Lyon.
        if (row.Terms.empty()) {
            lines.push_back(row.Text);
            continue;
        }
        std::string joined;
        for (size_t i = 0; i < row.Terms.size(); ++i) {
            if (i > 0) {
                joined += TermSeparator;
            }
            joined += QuotedTerm(row.Terms[i]);
        }
        lines.push_back(std::move(joined));
    }
    TPropertyList properties;
    properties.SetString("T", LinesText(lines));
    properties.SaveToWriter(writer);
}

void TCategory::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Rows are collected in a separate object and moved over at the end, so an exception on the
    // way leaves the present rows untouched. AddRow sorts them again, so the order of the saved
    // lines need not be trusted.
    TCategory read;
    for (const std::string& line : SplitLines(properties.GetString("T", ""))) {
        read.AddRow(line);
    }
    fRows = std::move(read.fRows);
}

// ---- Scoring --------------------------------------------------------------------------------

int CategoryScore(const TCategory& category, const TRespondentStatus& status, const TStringList& sourceQuestionIds) {
    // Terms of all source questions are pooled first, so a row with several terms can be met by
    // answers to different questions. Ids that are no number are skipped.
    TMetaTermObject terms;
    for (const std::string& id : sourceQuestionIds) {
        int32_t questionId = 0;
        if (TryStrToInt(id, questionId)) {
            terms.Merge(GetQuestionTerms(status, questionId, nullptr));
        }
    }
    if (terms.GetTotalCount() == 0) {
        return 0;
    }
    for (int i = 0; i < category.Count(); ++i) {
        const TStringList& rowTerms = category.GetRowTerms(i);
        // One matching row is enough. With the rows "Paris" and "Lyon$Nice", a respondent who gave
        // Lyon and Nice scores 1, and one who gave only Lyon scores 0.
        const bool matches = rowTerms.empty() ? terms.GetTermCount(category.GetRow(i)) > 0
                                              : std::all_of(rowTerms.begin(), rowTerms.end(), [&](const std::string& t) {
                                                    return terms.GetTermCount(t) > 0;
                                                });
        if (matches) {
            return 1;
        }
    }
    return 0;
}

// The status pointers must not be null. The result is the number of respondents passed in,
// including those whose value was kept.
int32_t ClassifyRespondents(const TCategory& category, const std::vector<TRespondentStatus*>& statuses,
                            int32_t answerId, bool overwrite, const TStringList& sourceQuestionIds) {
    for (TRespondentStatus* status : statuses) {
        TFloatArray& values = status->NumericValues();
        const double stored = values.GetValue(answerId);
        // Without overwrite a positive value stands, even if the rows no longer match; a stored 0
        // is scored again and can become 1. With overwrite a 1 can also fall back to 0.
        if (!overwrite && stored > 0) {
            continue;
        }
        const int score = CategoryScore(category, *status, sourceQuestionIds);
        if (stored != score) {
            values.Remove(answerId);
            values.Add(answerId, true, score);
        }
    }
    return static_cast<int32_t>(statuses.size());
}

void RefreshClassification(const ICrossTabSurveyView& survey, const TDrawingItem& question, bool overwrite) {
    // The question's attribute gives the source question ids, which are the same for each answer;
    // the category comes from the attribute of the answer itself. A question without the attribute
    // or without the analysis view is left alone.
    const auto* sources = FindAttr<TQuestionClassificationAttribute>(question, "TQuestionClassificationAttribute");
    const auto* view = dynamic_cast<const IAnalysisQuestionView*>(&question);
    if (sources == nullptr || view == nullptr) {
        return;
    }
    const std::vector<TRespondentStatus*> statuses = survey.GetAllRespondentStatuses();
    const std::unique_ptr<TObjectCollection> answers = view->GetAnswers();
    for (int i = 0; i < answers->Count(); ++i) {
        const auto* answer = dynamic_cast<const TDrawingItem*>(answers->ObjectAt(i));
        const auto* id = dynamic_cast<const IAnswerIdView*>(answer);
        if (answer == nullptr || id == nullptr) {
            continue;
        }
        const auto* classification =
            FindAttr<TAnswerClassificationAttribute>(*answer, "TAnswerClassificationAttribute");
        const auto* category =
            classification != nullptr ? dynamic_cast<const TCategory*>(&classification->Category()) : nullptr;
        // Answers without a category are passed over, so values stored for them earlier stay as
        // they are.
        if (category != nullptr) {
            ClassifyRespondents(*category, statuses, id->GetAnswerId(), overwrite, sources->SI);
        }
    }
}

} // namespace oxbrow
