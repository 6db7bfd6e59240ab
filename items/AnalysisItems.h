#pragma once
// The variables of the analysis side that are built from questions but never shown: the answers
// of an analysis question (TAnalysisAnswerItem: a copy of a source answer, hidden, merged into a
// group or replaced by a numeric class; TAnalysisAnswerResultItem: a code whose value the survey
// computes for every respondent) and of a recoded question (TRecodedAnswerItem: one source answer).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Commun/StringList.h"
#include "analysis/CrossTabViews.h"
#include "items/AnswerItems.h"
#include "respondents/StatusValueViews.h"

namespace oxbrow {

// The states of an analysis answer (VI).
enum TAnalysisAnswerState : uint8_t {
    aasShown = 0,
    aasHidden = 1,
    aasMerged = 2,              // merged into a group answer
    aasHiddenByNumClasses = 3, // hidden while the numeric classes are shown
};

class TAnalysisAnswerItem : public TAnswerItem, public IAnalysisAnswerView, public INumericClassView {
public:
    std::string ClassName() const override { return "TAnalysisAnswerItem"; }

    // A copy of the source answer: its name, OA its answer id, and, for a numeric class of an
    // analysis question, its bounds (none when the source groups analysis answers).
    static std::unique_ptr<TAnalysisAnswerItem> CreateFromAnswer(const TDrawingItem& source);
    // A group of analysis answers (AAI) standing for their source answers (OA); no name.
    static std::unique_ptr<TAnalysisAnswerItem> CreateMerged(const TStringList& analysisIds,
                                                             const TStringList& sourceIds);
    // A numeric class: OA the code, SID the source id, the bounds.
    static std::unique_ptr<TAnalysisAnswerItem> CreateNumericClass(int32_t code, std::string_view sourceId,
                                                                   std::string_view name, double lower,
                                                                   double upper);

    // Tag form: a record {VI, ON} before the answer's; fixed-order form: VI, ON, then the answer's.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TDrawingItem> Clone() const override;
    // Only while shown.
    bool IsCode() const override { return State == aasShown; }

    // The group attribute lists at least one analysis answer.
    virtual bool HasSourceAnswers() const;
    // It has bounds; or it groups analysis answers of its question each of which is a numeric
    // class (ids that name no answer are skipped).
    bool IsNumericClass() const override;
    double LowerBound() const override;
    double UpperBound() const override;
    // A copy of OA.
    TStringList GetSourceAnswerIds() const;

    uint8_t State = aasShown; // VI
    bool NumericClass = false; // ON

protected:
    template <class T> std::unique_ptr<TDrawingItem> CloneAnalysis(std::unique_ptr<T> copy) const {
        copy->State = State;
        copy->NumericClass = NumericClass;
        return CloneAs(std::move(copy));
    }
};

// Judges which answers of one question are numeric classes, each answer once: a group whose
// answers all are numeric classes is one, and so is a group none of whose ids names an answer of
// the question; a group that (through its groups) comes back to itself is none. The groups are
// followed with a stack of its own, so that a long chain of groups in a stored survey neither
// exhausts the call stack nor takes quadratic time.
class TNumericClassJudge {
public:
    explicit TNumericClassJudge(const TDrawingItem* question);
    bool IsNumericClass(const TAnalysisAnswerItem* answer);

private:
    std::unordered_map<std::string, const TAnswerItem*> fAnswers; // the first answer of each id
    std::unordered_map<const TAnalysisAnswerItem*, bool> fJudged;
};

class TAnalysisAnswerResultItem : public TAnalysisAnswerItem {
public:
    std::string ClassName() const override { return "TAnalysisAnswerResultItem"; }

    // The source result's name and state; AAI the source's, OA the source's answer id.
    static std::unique_ptr<TAnalysisAnswerResultItem> CreateFromResult(const TAnalysisAnswerItem& source);
    // State 0, OA the code.
    static std::unique_ptr<TAnalysisAnswerResultItem> CreateForCode(int32_t code, std::string_view name);
    static std::unique_ptr<TAnalysisAnswerResultItem> CreateForCodeWithAnswers(int32_t code, std::string_view name,
                                                                               const TStringList& analysisIds);

    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsCode() const override { return true; }
    // AAI is not empty.
    bool HasSourceAnswers() const override;
};

// SourceAnswerId (SID): the source answer it stands for. Named "New" at creation; not laid out.
class TRecodedAnswerItem : public TAnswerItem, public IRecodedAnswerView {
public:
    TRecodedAnswerItem() { Name = "New"; }
    std::string ClassName() const override { return "TRecodedAnswerItem"; }
    bool IsVisible() const override { return false; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    // Tag form: a record {SID} before the answer's; fixed-order form: SID first.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    int32_t GetSourceAnswerId() const override { return SourceAnswerId; }

    int32_t SourceAnswerId = 0;
};

} // namespace oxbrow
