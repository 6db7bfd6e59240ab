#pragma once
// Stand-ins for what the cross-tab definition reads of the survey, of the page item model and of
// the parts a cross tab owns, for tests: analysis question items with answers and sources, a
// survey with its analysis filters and id counters, and chart, table and test parts with small
// save forms of their own. TFakeCrossTabPartsScope installs their makers for its lifetime.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/Stream.h"
#include "Commun/StringList.h"
#include "analysis/CrossTabParts.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "styling/AttributeList.h"
#include "survey/ExpressionContext.h"
#include "tests/support/TestAnalysisItems.h"

namespace oxbrow {

// An answer; with Group set it stands for the answers listed in GroupedIds.
class TFakeAnswerItem : public TDrawingItem, public IAnswerIdView {
public:
    explicit TFakeAnswerItem(int32_t id = 0, std::string_view name = {});
    std::string ClassName() const override { return "TFakeAnswerItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    int32_t GetAnswerId() const override { return ID; }

    int32_t ID;
    bool Merged = false;
    bool Group = false;
    std::vector<int32_t> GroupedIds;
};

// A source question; numeric or not.
class TFakeSourceQuestion : public TDrawingItem, public IConditionQuestionItem, public IAnalysisQuestionView {
public:
    explicit TFakeSourceQuestion(int32_t id = 0, std::string_view name = {});
    std::string ClassName() const override { return "TFakeSourceQuestion"; }
    std::unique_ptr<TDrawingItem> Clone() const override;

    int32_t GetQuestionID() const override { return ID; }
    bool HasNumericValue() const override { return Numeric; }
    bool IsComputedVariable() const override { return false; }
    bool HasAnswer(std::string_view) const override { return false; }

    bool IsQualitative() const override { return !Numeric; }
    bool IsOpenQuestion() const override { return false; }
    bool IsNumeric() const override { return Numeric; }
    bool IsSingleValued() const override { return true; }
    void SetQuestionId(int32_t id) override { ID = id; }
    std::unique_ptr<TObjectCollection> GetAnswers() const override;

    int32_t ID;
    bool Numeric = false;
};

// An analysis question item. Its body is a property list with N (name) and QI (question id); its
// answers are its TFakeAnswerItem children; its sources are referred to.
class TFakeAnalysisQuestion : public TDrawingItem,
                              public IConditionQuestionItem,
                              public IAnalysisQuestionView,
                              public IAnalysisVariableView {
public:
    explicit TFakeAnalysisQuestion(int32_t id = 0, std::string_view name = {});
    std::string ClassName() const override { return "TFakeAnalysisQuestion"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t GetQuestionID() const override { return ID; }
    bool HasNumericValue() const override { return Numeric; }
    bool IsComputedVariable() const override { return false; }
    bool HasAnswer(std::string_view) const override { return false; }

    bool IsQualitative() const override { return Qualitative; }
    bool IsOpenQuestion() const override { return Open; }
    bool IsNumeric() const override { return Numeric; }
    bool IsSingleValued() const override { return SingleValued; }
    void SetQuestionId(int32_t id) override;
    std::unique_ptr<TObjectCollection> GetAnswers() const override;

    bool UsesClasses() const override { return Classes; }
    int SourceCount() const override { return static_cast<int>(Sources.size()); }
    TDrawingItem* GetSource(int position) const override;
    std::unique_ptr<TDrawingItem> MergeAnswers(const TObjectCollection& answers,
                                               std::string_view name) override;
    void UnmergeFirstGroupAnswer() override;

    // Appends a new answer child and gives it.
    TFakeAnswerItem& AddAnswer(int32_t id, std::string_view name);
    TFakeAnswerItem* AnswerChild(int position) const;

    int32_t ID;
    bool Qualitative = true;
    bool Open = false;
    bool Numeric = false;
    bool SingleValued = true;
    bool Classes = false;
    int SetQuestionIdCalls = 0;
    std::vector<TDrawingItem*> Sources;
};

// A survey: analysis filters by id, the current filter id, id counters and a log of its calls.
class TFakeCrossTabSurvey : public ICrossTabSurveyView {
public:
    TFakeCrossTabSurvey();
    ~TFakeCrossTabSurvey();

    bool FindAnalysisFilter(int32_t id, TAnalysisFilterFlags& flags) const override;
    bool FindCurrentAnalysisFilter(TAnalysisFilterFlags& flags) const override;
    std::unique_ptr<TCampaignRSArray> SelectElementRespondents(const TDynCrossTab& crossTab,
                                                               const TDynCrossElement& element,
                                                               const TCrossTabSelection& selection,
                                                               int32_t questionId,
                                                               const TDrawingItem* questionItem) override;
    int CountCrossTabRespondents(const TDynCrossTab& crossTab, const TCrossTabSelection& selection) override;
    void RefreshClassifications(const TObjectCollection& classificationQuestions) override;
    std::unique_ptr<TDrawingItem> CreateAnalysisQuestion(const TDrawingItem& question) override;
    // A new question with the next question id; each answer of each question becomes an answer with
    // the next answer id, the same name and an answer-group attribute listing the old id.
    std::unique_ptr<TDrawingItem> MergeIntoAnalysisQuestion(const TObjectCollection& questions,
                                                            TIntegerMap& answerIds) override;
    void AssignNewItemIDs(TDrawingItem& subtree) override;

    std::map<int32_t, TAnalysisFilterFlags> Filters;
    int32_t CurrentFilterId = -1;
    int RespondentsPerElement = 3;
    int Population = 42;
    int32_t NextQuestionId = 900;
    int32_t NextAnswerId = 100;
    TStringList Log;

private:
    std::unique_ptr<TModelObject> fStatus;
};

// The parts: chart model (any class name given; body N=title) and chart property ("TChartProperty";
// body Nt, Pt). The table property and the tests are the real ones.
class TFakeChartModel : public TModelObject, public IEncodedSerializable, public IChartModelView {
public:
    explicit TFakeChartModel(std::string className) : fClassName(std::move(className)) {}
    std::string ClassName() const override { return fClassName; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    std::unique_ptr<TModelObject> CloneChartModel() const override;
    void SetTitleText(std::string_view text) override { Title = std::string(text); }

    std::string Title;

private:
    std::string fClassName;
};

class TFakeChartProperty : public TModelObject, public IEncodedSerializable, public IChartPropertyView {
public:
    std::string ClassName() const override { return "TChartProperty"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    std::unique_ptr<TModelObject> CloneChartProperty() const override;
    bool IsTitleFixed() const override { return TitleFixed; }
    void SetTitle(std::string_view text) override { Title = std::string(text); }

    bool TitleFixed = false;
    std::string Title;
};

// Installs the fakes' makers for its lifetime: chart models of the classes "TChartZorvexCommon" and
// "TChartZorvexPie" only. The fakes' item kinds are registered once for the whole test program:
// TFakeSourceQuestion and TFakeAnalysisQuestion as "TQuestionItem", TFakeAnalysisQuestion as
// "TAnalysisQuestionItem", TFakeAnswerItem as "TAnswerItem".
class TFakeCrossTabPartsScope {
public:
    TFakeCrossTabPartsScope();
    ~TFakeCrossTabPartsScope();
    TFakeCrossTabPartsScope(const TFakeCrossTabPartsScope&) = delete;
    TFakeCrossTabPartsScope& operator=(const TFakeCrossTabPartsScope&) = delete;

private:
    const TCrossTabPartMakers* fPrevious;
};
} // namespace oxbrow
