#pragma once
// The analysis variables over questions: TAnalysisQuestionItem (its answers copy the source
// answers and can be hidden, merged into groups or replaced by numeric classes; its result answers
// are codes the survey computes per respondent) and TRecodedQuestionItem (a derived variable whose
// answers each name a source answer). Neither is rendered; the survey keeps them in its own
// collections and links their sources after loading.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/StringList.h"
#include "analysis/AnalysisTreeViews.h"
#include "items/QuestionItem.h"

namespace oxbrow {

class TAnalysisAnswerItem;

// Sources: the source questions keyed by question id text, not owned (nullptr until the survey
// links them after a read); CountMode (G): data views count mentions.
class TAnalysisQuestionItem : public TQuestionItem,
                              public IAnalysisVariableView,
                              public IAnalysisAnswerStatesView,
                              public IAnalysisSourcesView {
public:
    // Without title, no source, CountMode off, results to rebuild; column type 8 added.
    TAnalysisQuestionItem();
    std::string ClassName() const override { return "TAnalysisQuestionItem"; }

    // Over one source: its name, its coded answers in page order (result items copied as result
    // items), its class settings when it is an analysis question using classes.
    static std::unique_ptr<TAnalysisQuestionItem> CreateFromQuestion(TDrawingItem& source);
    // Over several sources: the first one's name, each one's coded answers in child order.
    static std::unique_ptr<TAnalysisQuestionItem> CreateFromQuestions(const std::vector<TDrawingItem*>& sources);

    bool IsRendered() const override { return false; }
    // Tag form: a record {SI, G}, the number of sources and their keys (coded), then the
    // question's form; result answers that group no analysis answer are written after all other
    // children. Fixed-order form: G, the number of sources, the keys, then the question's form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // Capabilities follow the linked sources (an unlinked one counts as absent).
    bool HasTextValue() const override;
    bool IsOpen() const override;
    bool IsNumeric() const override;
    bool SupportsFieldViewType(uint8_t type) const override;
    bool IsDate() const override;
    bool HasSingleValue() const override;
    bool IsTextInput() const override;
    uint8_t GetDataType() const override;

    // Its analysis answers (no result answers) merged, hidden, grouping others, shown; keyed by
    // answer id text.
    std::unique_ptr<TObjectCollection> GetAnswersInStates(bool merged, bool hidden, bool groups,
                                                          bool shown) const override;
    int CountNumericClasses() const;
    // Its result answers that group analysis answers (grouping), or else shown or hidden ones;
    // keyed by name or by child position.
    std::unique_ptr<TObjectCollection> GetResultItems(bool byName, bool grouping, bool shown,
                                                      bool hidden) const override;
    // The categories an open variable is listed by in a cross tab: its shown result answers, in
    // child order, keyed by child position (the computed ones group no analysis answer).
    std::unique_ptr<TObjectCollection> GetResultItems() const override;
    // Marks the answers with the ids merged and gives a new group standing for them, named; the
    // caller adds it.
    std::unique_ptr<TAnalysisAnswerItem> MergeAnswers(std::string_view name, const TStringList& answerIds);
    // Shows the group's merged answers again, then removes and frees the group.
    void UnmergeAnswers(TAnalysisAnswerItem* group);
    bool UsesClasses() const override;
    // On: numeric classes shown, other answers hidden by the switch; off: the reverse.
    void ShowNumericClasses(bool on);
    // Removes and frees every result answer (all), or those that group no analysis answer; then
    // the results are to rebuild.
    void ClearResultItems(bool all);
    void SortAnswersLikeSource();
    void SortAnswersLikeDerivedSource();

    // The linked source questions, in order.
    std::vector<TDrawingItem*> LinkedSources() const;

    // ---- Views ----
    int SourceCount() const override { return Sources.Count(); }
    TDrawingItem* GetSource(int position) const override;
    std::unique_ptr<TDrawingItem> MergeAnswers(const TObjectCollection& answers, std::string_view name) override;
    void UnmergeFirstGroupAnswer() override;
    bool CountsMentions() const override { return CountMode; }
    bool AllowsRepeats() const override { return CountMode; }
    TObjectCollection& SourceQuestions() override { return Sources; }

    TObjectCollection Sources{0};
    bool CountMode = false;
    bool ResultsDirty = true;
};

// Sources as the analysis question's; member 8 of the column types.
class TRecodedQuestionItem : public TQuestionItem, public IRecodedQuestionView, public IAnalysisSourcesView {
public:
    TRecodedQuestionItem();
    std::string ClassName() const override { return "TRecodedQuestionItem"; }
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    bool IsDerived() const override { return true; }
    // Tag form: a record {SI}, the number of sources and their keys, then the question's form.
    // Fixed-order form: the number of sources and the keys, then the question's form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TDrawingItem> Clone() const override;

    std::vector<int32_t> GetSourceQuestionIds() const override;
    TObjectCollection& SourceQuestions() override { return Sources; }

    TObjectCollection Sources{0};
};

} // namespace oxbrow
