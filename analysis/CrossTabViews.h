#pragma once
// What the cross-tab definition reads and asks of the objects it works with whose classes live
// elsewhere: the survey document, the analysis question items of its elements with their sources
// and answers, the object whose name stands for a crossed table's name, and the parts a cross tab
// owns (desktop chart property, chart model, table property, statistical tests).
//
// Each class named below implements its view; the cross tab reaches the object through the view,
// and an object that lacks it counts as having none of what the view gives. Item kinds are found
// with IsItemOfClass (items/DrawingItem.h); the question id of a question item is read through
// IConditionQuestionItem (survey/ExpressionContext.h), the id of an answer through IAnswerIdView
// (items/ItemFactoryViews.h), the ids an answer's TAnswerIDListAttribute lists through IIdListView
// (styling/AttributeViews.h). The owned parts also implement IEncodedSerializable, their save form.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

class TCampaignRSArray;
class TDrawingItem;
class TDynCrossElement;
class TDynCrossTab;
class TIntegerMap;
class TModelObject;
class TObjectCollection;
class TRespondentStatus;

// What the cross tab reads of an analysis filter: its response scope (key A), whether it counts
// out-of-quota respondents (IQ) and whether answers to questions a respondent was not shown count
// as empty (DF).
struct TAnalysisFilterFlags {
    uint8_t Scope = 4;
    bool IncludeOutOfQuota = true;
    bool DisplayedOnly = false;
};

// A response scope and out-of-quota flag; scope 4 and true stand for "no filter".
struct TFilterScope {
    uint8_t Scope = 4;
    bool IncludeOutOfQuota = true;
};

// The filter arguments of a respondent selection, passed through unchanged to the filter sequence
// of each element. The defaults select with no filters.
struct TCrossTabSelection {
    int32_t FilterId = -1;                              // the filter in effect; -1: the survey's current one
    const TModelObject* Filter = nullptr;               // an explicit filter in place of FilterId
    bool Dynamic = false;                               // the dynamic filters apply
    int32_t DynamicFilterId = -1;                       // the dynamic filter given with them
    const TModelObject* ExtraFilter = nullptr;          // the regular extra filter
    const TModelObject* AlternateExtraFilter = nullptr; // taken by elements flagged V
};

// TQuestionItem and every class derived from it: the capabilities the analysis engine reads.
class IAnalysisQuestionView {
public:
    virtual bool IsQualitative() const = 0;
    virtual bool IsOpenQuestion() const = 0;
    virtual bool IsNumeric() const = 0;
    virtual bool IsSingleValued() const = 0;
    // Sets the question id and its cached decimal text (TQuestionItem.SetQuestionId).
    virtual void SetQuestionId(int32_t id) = 0;
    // A new collection, not owning, of the question's answer items keyed by the decimal answer id,
    // in child order (TQuestionItem.GetAnswers).
    virtual std::unique_ptr<TObjectCollection> GetAnswers() const = 0;

protected:
    ~IAnalysisQuestionView() = default;
};

// TAnalysisQuestionItem: an analysis variable over one or more source questions.
class IAnalysisVariableView {
public:
    // The variable groups numeric values into classes.
    virtual bool UsesClasses() const = 0;
    virtual int SourceCount() const = 0;
    // The source question item at the position (not owned); nullptr outside the range.
    virtual TDrawingItem* GetSource(int position) const = 0;
    // Marks the listed answers merged and gives a new group answer of that name grouping them; the
    // caller gives it ids and adds it (TAnalysisQuestionItem.MergeAnswers).
    virtual std::unique_ptr<TDrawingItem> MergeAnswers(const TObjectCollection& answers,
                                                       std::string_view name) = 0;
    // The first shown numeric-class answer, the group answer of an earlier transposition, shows
    // its merged answers again and is removed (TAnalysisQuestionItem.UnmergeAnswers); nothing
    // happens without one.
    virtual void UnmergeFirstGroupAnswer() = 0;

protected:
    ~IAnalysisVariableView() = default;
};

// TAnalysisAnswerGroupAttribute: the original answer ids ("OA") an analysis answer stands for, and
// the merged analysis answer ids ("AAI"), as numbers (-1 for an entry that is no number).
class IAnswerGroupView {
public:
    virtual int OriginalAnswerCount() const = 0;
    virtual int32_t OriginalAnswerId(int index) const = 0;
    virtual int AnalysisAnswerCount() const = 0;
    virtual int32_t AnalysisAnswerId(int index) const = 0;

protected:
    ~IAnswerGroupView() = default;
};

// TQuestionItem and its kinds: what unfolding a variable into rows or columns reads beyond
// IAnalysisQuestionView. An item without this view has the defaults.
class IUnfoldQuestionView {
public:
    // The question takes a date (its answers are read as dates).
    virtual bool IsDateQuestion() const { return false; }
    // Its answers carry numeric codes (a coded question).
    virtual bool IsCoded() const { return false; }
    // TAnalysisQuestionItem "G": a respondent may count once per matching answer.
    virtual bool AllowsRepeats() const { return false; }
    // The question appears on a page; a question that does not is counted whatever the
    // displayed-only setting.
    virtual bool IsRendered() const { return true; }
    // The shown answers in order, keyed by decimal answer id (nullptr: GetAnswers).
    virtual std::unique_ptr<TObjectCollection> GetShownAnswers() const;
    // The shown result items of an open question (nullptr: GetAnswers).
    virtual std::unique_ptr<TObjectCollection> GetResultItems() const;

protected:
    ~IUnfoldQuestionView() = default;
};

// TAnalysisAnswerItem and its numeric classes: an analysis answer that groups a numeric value by
// class bounds (lower <= value < upper).
class INumericClassView {
public:
    virtual bool IsNumericClass() const = 0;
    virtual double LowerBound() const = 0;
    virtual double UpperBound() const = 0;

protected:
    ~INumericClassView() = default;
};

// The object whose name stands for a crossed table's name (the cross tab's key GI); referred to,
// never owned.
class IGroupingObjectView {
public:
    virtual std::string GetName() const = 0;
    virtual void SetName(std::string_view name) = 0;

protected:
    ~IGroupingObjectView() = default;
};

// TSurvey: the survey document a cross tab works on.
class ICrossTabSurveyView {
public:
    // The analysis filter of that id; false when the survey does not hold it.
    virtual bool FindAnalysisFilter(int32_t id, TAnalysisFilterFlags& flags) const = 0;
    // The survey's current analysis filter; false when there is none.
    virtual bool FindCurrentAnalysisFilter(TAnalysisFilterFlags& flags) const = 0;
    // A new respondent set owned by the caller: the statuses that pass the element's filter
    // sequence (TAnalysisFiltersSequence.CreateForCrossTab with the selection's arguments, then
    // TSurvey.SelectRespondentArray with the question id and the question item).
    virtual std::unique_ptr<TCampaignRSArray> SelectElementRespondents(const TDynCrossTab& crossTab,
                                                                       const TDynCrossElement& element,
                                                                       const TCrossTabSelection& selection,
                                                                       int32_t questionId,
                                                                       const TDrawingItem* questionItem) = 0;
    // The number of respondents the cross tab is computed on (TSurvey.CountCrossTabRespondents).
    virtual int CountCrossTabRespondents(const TDynCrossTab& crossTab,
                                         const TCrossTabSelection& selection) = 0;
    // Refreshes the classification of each classification question listed (keyed by question id).
    virtual void RefreshClassifications(const TObjectCollection& classificationQuestions) = 0;
    // While held, the set of every status (what a selection with no filter gives) is made once
    // and each such selection gets a copy of it; the statuses must not change meanwhile. Holds
    // nest; the last release drops the set.
    virtual void HoldAllStatusesSelection(bool /*hold*/) {}
    // A new analysis question item built from the item (TSurvey.CreateAnalysisQuestion); the
    // caller owns it.
    virtual std::unique_ptr<TDrawingItem> CreateAnalysisQuestion(const TDrawingItem& question) = 0;
    // One new analysis question merging the questions (keyed by question id), recording in
    // answerIds each old answer id (the key, decimal) with its new answer id; nullptr when nothing
    // can be merged (TSurvey.MergeIntoAnalysisQuestion).
    virtual std::unique_ptr<TDrawingItem> MergeIntoAnalysisQuestion(const TObjectCollection& questions,
                                                                    TIntegerMap& answerIds) = 0;
    // New question and answer ids for the subtree (TSurvey.AssignNewItemIDs).
    virtual void AssignNewItemIDs(TDrawingItem& subtree) = 0;

    // ---- Read while computing (a survey that lacks them gives the defaults) ----
    // Adds the survey's question items (every source but the fifth) and their answer items, keyed
    // by decimal id, skipping ids present (TSurvey.GetQuestionItems).
    virtual void CollectAnalysisItems(TObjectCollection& /*questions*/, TObjectCollection& /*answers*/) const {}
    // The campaign of that id, or nullptr.
    virtual TModelObject* FindCampaign(int32_t /*campaignId*/) const { return nullptr; }
    // The respondent's numeric value for the item (TRespondentStatus.GetQuestionNumericValue):
    // false without a value; code 0 when the value was read.
    virtual bool GetRespondentNumericValue(const TRespondentStatus& /*status*/, const TDrawingItem& /*item*/,
                                           bool /*displayedOnly*/, const TModelObject* /*campaign*/,
                                           double& /*value*/, int& /*code*/) const {
        return false;
    }
    // The respondent's answer text for the item (TRespondentStatus.GetQuestionText); false
    // without one.
    virtual bool GetRespondentText(const TRespondentStatus& /*status*/, const TDrawingItem& /*item*/,
                                   bool /*displayedOnly*/, const TModelObject* /*campaign*/,
                                   std::string& /*text*/) const {
        return false;
    }
    // The respondent statuses of all campaigns, campaign by campaign in collection order
    // (TSurvey.GetAllRespondentStatuses); not owned.
    virtual std::vector<TRespondentStatus*> GetAllRespondentStatuses() const { return {}; }
    // The survey's campaign collection keyed by decimal campaign id; nullptr for none.
    virtual TObjectCollection* GetCampaigns() const { return nullptr; }
    // The two weights of a respondent (TSurvey.GetRespondentWeight): the first counts when
    // out-of-quota respondents are included, the second otherwise.
    virtual void GetRespondentWeight(int32_t /*campaignId*/, const TRespondentStatus& /*status*/,
                                     uint8_t /*scope*/, double& first, double& second) const {
        first = 1;
        second = 1;
    }

protected:
    ~ICrossTabSurveyView() = default;
};

// TChartProperty: the desktop chart of a cross tab.
class IChartPropertyView {
public:
    virtual std::unique_ptr<TModelObject> CloneChartProperty() const = 0;
    // Its title flag Pt: the title does not follow the cross tab's name.
    virtual bool IsTitleFixed() const = 0;
    virtual void SetTitle(std::string_view text) = 0;

protected:
    ~IChartPropertyView() = default;
};

// The chart models (TChartZorvexAncestor and its kinds).
class IChartModelView {
public:
    virtual std::unique_ptr<TModelObject> CloneChartModel() const = 0;
    virtual void SetTitleText(std::string_view text) = 0;
    // TC: the title was set by hand and does not follow the cross tab's name.
    virtual bool HasCustomTitle() const { return false; }

protected:
    ~IChartModelView() = default;
};

// TTableProperty.
class ITablePropertyView {
public:
    virtual std::unique_ptr<TModelObject> CloneTableProperty() const = 0;

protected:
    ~ITablePropertyView() = default;
};

// TStatisticalTest and its five kinds.
class IStatisticalTestView {
public:
    virtual std::unique_ptr<TModelObject> CloneTest() const = 0;

protected:
    ~IStatisticalTestView() = default;
};

} // namespace oxbrow
