#pragma once
// TDynCrossTab: the definition of one dynamic cross tab, a pivot table over survey answers. Its X
// axis gives the rows of the table and its Y axis the columns, each a tree of elements
// (analysis/CrossTabTrees.h). It also holds its settings, its chart (either a desktop chart
// property or a browser chart model, exactly one of the two), its table property and its
// statistical tests keyed by test class name. Analysis-tree nodes, the survey's default analysis
// and dashboard elements create it and keep it inside their own save forms.
//
// Save form: a property list (M, A, IF, IR, SR, D, N, Q, QR, GI, the presence flags X, Y, C, T, S,
// then DF, HS, Z, P); the number of tests (coded decimal), then per test its class name (coded) and
// its body; the X axis; the Y axis; with C the chart property, otherwise the chart model's class
// name (coded) and its body; the table property. X, Y, T and S are always written true, C is true
// when a chart property exists. A reader missing a flag leaves that part as it is (missing tags take
// the reader defaults); a test class nobody knows has its property list read and dropped. A read
// that fails leaves the cross tab as it was.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"
#include "analysis/CrossTabViews.h"

namespace oxbrow {

class TDrawingItem;
class TDynCrossAxis;
class TDynCrossElement;
class TDynCrossTree;
class TObjectCollection;
class TStatisticalTest;
class TTableProperty;
class TUnFolderTree;
struct TCrossTabResults;

class TDynCrossTab : public TModelObject, public IEncodedSerializable {
public:
    // Empty axes, a new chart model of the default class, a new table property, no tests; the
    // population label is the thread's text 157.
    TDynCrossTab();
    // Frees the axes, the chart, the table property and the tests; the survey and the grouping
    // object are only referred to.
    ~TDynCrossTab() override;
    TDynCrossTab(const TDynCrossTab&) = delete;
    TDynCrossTab& operator=(const TDynCrossTab&) = delete;

    std::string ClassName() const override;

    // ---- Parts ----
    TDynCrossAxis& XAxis() const { return *fXAxis; }
    TDynCrossAxis& YAxis() const { return *fYAxis; }
    // Exactly one of the two is set.
    TModelObject* ChartProperty() const { return fChartProperty.get(); }
    TModelObject* ChartModel() const { return fChartModel.get(); }
    bool HasChartModel() const { return fChartProperty == nullptr; }
    // Puts the chart property in place of the chart (the chart model is freed), or the chart model
    // in place of the chart (the chart property is freed). Exception for nullptr or an object
    // that does not implement its view.
    void SetChartProperty(std::unique_ptr<TModelObject> property);
    void SetChartModel(std::unique_ptr<TModelObject> model);
    TModelObject& TableProperty() const { return *fTableProperty; }
    // Replaces the table property; Exception for nullptr or an object without its view.
    void SetTableProperty(std::unique_ptr<TModelObject> property);
    // The tests, owned, keyed by test class name.
    TObjectCollection& Tests() const { return *fTests; }

    // ---- References ----
    ICrossTabSurveyView* Survey() const { return fSurvey; }
    void SetSurvey(ICrossTabSurveyView* survey) { fSurvey = survey; }
    // The object GI names, when its owner has linked it.
    IGroupingObjectView* GroupingObject() const { return fGroupingObject; }
    void SetGroupingObject(IGroupingObjectView* object) { fGroupingObject = object; }

    // ---- Save form ----
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The settings, the filter id in effect, the survey and the grouping object, with clones of
    // the chart, the table property, both axes and every test under its key; nothing computed.
    std::unique_ptr<TDynCrossTab> Clone() const;

    // ---- Names ----
    // Crossed: the grouping object's name when GI is set and the object is linked, else N. Not
    // crossed: the name of the first source question of FirstElement's variable, empty when there
    // is none or it is no question.
    std::string GetName() const;
    // Renames what GetName reads (not crossed without a first source: nothing), then the chart
    // title follows: always on a chart model, on a chart property unless its title is fixed.
    void SetName(std::string_view text);
    // Each element whose variable has exactly one source takes that source's name, and so does its
    // variable, unless the table is crossed and the element keeps its name (H); an element flagged
    // GrandTotal also gives the name to its question's first answer.
    void RefreshElementNames();
    // The first leaf of X when it is an element, else the first leaf of Y when it is one; nullptr.
    TDynCrossElement* FirstElement() const;

    // ---- Filters ----
    // A new collection (objects nullptr) whose keys are the decimal ids of the analysis filters in
    // use, each once: IF, DF, each element's AF and DF (X, then Y, depth first), then extraId. With
    // a survey, ids it lacks are left out, and IF, DF, AF and DF are reset to -1; extraId is listed
    // only when the survey holds it. Without a survey every id other than -1 is listed.
    std::unique_ptr<TObjectCollection> CheckFilterIds(const ICrossTabSurveyView* survey, int32_t extraId);
    // DF and every element's dynamic filter id, as decimal texts, sorted, each once.
    TStringList GetDynamicFilterIds() const;
    // The scope of the filter in effect: 4 and true when the survey filter is not used (A false);
    // the survey's current filter when the filter id in effect is -1, else the filter of that id;
    // 4 and true when it is missing.
    TFilterScope GetFilterScope() const;
    // The scope of the own filter IF; 4 and true when IF is -1 or missing.
    TFilterScope GetOwnFilterScope() const;
    // The filter in effect (looked at only when A is true) or the filter IF counts answers to
    // questions not shown as empty (its DF).
    bool GetShowUnseenAsEmpty() const;

    // ---- Elements ----
    // Every element of both axes takes the type when it allows it; with setW each also takes w as
    // its W flag.
    void SetDisplayType(uint8_t type, bool setW, bool w);
    // Refreshes the classification questions the elements use, has every element select its
    // respondents with the selection, then counts the population. Needs the survey.
    void SelectRespondents(const TCrossTabSelection& selection);
    // Adds each element's variable to questions and its answers to answers, keyed by decimal id,
    // skipping ids present; the collections refer to the objects.
    void CollectItems(TObjectCollection& questions, TObjectCollection& answers) const;
    void CollectQuestionItems(TObjectCollection& questions) const;
    // Raises M and gives it.
    int32_t NextElementId();
    // Each element's variable is replaced by the one the survey builds from it.
    void RelinkQuestionItems();
    // A leaf of X or Y is an element flagged Transposed.
    bool HasTransposedElement() const;

    // ---- Transposition ----
    // Merges the questions of one axis into one analysis question whose answers stand for them,
    // grouped like the answers of answerItem (each answer listing ids, TAnswerIDListAttribute) or,
    // with nullptr, by equal names; a new transposed element on it goes under the last leaf of the
    // other axis. Needs the survey.
    void BuildTransposedQuestion(const TDrawingItem* answerItem);
    // The same for the listed elements, the merged question (answers grouped by equal names)
    // becoming the target's variable.
    void TransposeElements(TDynCrossElement& target, std::span<TDynCrossElement* const> elements);

    // ---- Computation ----
    // Computes the cross tab: the pre-check of the size limits (a warning limit raises only with
    // raiseWarnings; a critical one hides empty rows and columns for good), phase 1 (unfolded
    // trees), phase 2 (cells, result tables, tests). A critical limit met while building leaves
    // state 1 without an exception. In state 2 only phase 2 runs. log receives the phase times.
    // The collections, when both are given, stand for the survey's items; they are not changed.
    void Compute(std::string& log, int32_t filterId, const TObjectCollection* questionItems,
                 const TObjectCollection* answerItems, bool raiseWarnings);
    // Frees what the computation built (the result tables stay) and returns to state 0.
    void ReleaseComputation();
    // TTCDCriticalLimitException or TTCDWarningLimitException from the estimated leaf counts.
    void CheckCrossTabLimits() const;
    // The leaf estimate of an axis or element, made before anything is built.
    int CountAxisLeaves(const TDynCrossTree& node) const;
    // What the last computation built.
    TCrossTabResults& Results() const { return *fResults; }
    // The active test of that class, or nullptr.
    TStatisticalTest* FindActiveTest(std::string_view className) const;
    // The table property as its class (nullptr when it is of another class).
    TTableProperty* GetTableProperty() const;
    // The phase-time text of the last computation.
    std::string Log;

    // ---- Settings (stored under their tags) ----
    int32_t M = 0;                 // M: the last element id handed out
    bool UseSurveyFilter = true;   // A
    int32_t FilterId = -1;         // IF: the cross tab's own analysis filter
    bool Crossed = true;           // IR: rows by columns; false: a frequency table
    bool ListOpenAnswers = false;  // SR: open questions show their result items
    int32_t Decimals = -1;         // D: 1 for the reader
    std::string Name;              // N
    bool Weighted = false;         // Q
    bool RoundWeighted = false;    // QR
    int32_t GroupingObjectId = -1; // GI
    int32_t DynamicFilterId = -1;  // DF
    uint8_t HideSetting = 0;       // HS: 0 none, 1 empty rows and columns, 2 rows, 3 columns
    uint8_t SortByValue = 0;       // Z: 0 none, 1 ascending, 2 descending
    std::string PopulationLabel;   // P

    // ---- Not stored ----
    int32_t Population = 0;        // respondents of the last selection
    uint8_t State = 0;             // 0 not computed, 1 too large, 2 trees built, 3 computed
    int32_t FilterIdInEffect = -1; // during a computation; -1 otherwise

private:
    // Every element of both axes, X first, depth first.
    std::vector<TDynCrossElement*> Elements() const;
    // Steps 6 and 7 of a transposition: the new ids of each listed element's answers and one group
    // answer for all of them.
    void GroupTransposedSources(std::span<TDynCrossElement* const> sources, const TIntegerMap& answerIds);
    // Groups the merged question's answers by equal names (answerItem nullptr) or like answerItem.
    void GroupMergedAnswers(TDrawingItem& merged, const TDrawingItem* answerItem);

    // Computation steps.
    void ComputeCrossTab(int32_t filterId, const TObjectCollection* questionItems,
                         const TObjectCollection* answerItems);
    void ComputeCells(const TObjectCollection* questionItems, const TObjectCollection* answerItems);
    void CollectComputationItems(const TObjectCollection* questionItems, const TObjectCollection* answerItems,
                                 TObjectCollection& questions, TObjectCollection& answers) const;
    void BuildUnfoldedTrees(const TObjectCollection& questions, const TObjectCollection& answers);
    void PruneEmptyBranches();
    void ReleaseTrees();
    void BuildCells();
    void BuildHeads(bool xAxis);
    void BuildGrid();
    void HideEmptyRowsAndColumns();
    void BuildResultTables();
    void BuildFrequencyStatistics();
    void CompactResultTables();
    void DeleteHiddenCells();
    void DropHiddenFromTests();
    bool CanSortByValue() const;
    void SortResultsByValue();
    bool IsTestApplicable(int kind) const;
    void RunTests();
    // The unfolded trees, head cells and grid written to the debug log.
    void LogUnfoldedTrees() const;
    void LogHeads() const;
    void LogCells() const;

    struct TBareKey {};

public:
    // Empty axes and tests, no chart and no table property yet; for the cross tab's own copies.
    explicit TDynCrossTab(TBareKey);

private:
    std::unique_ptr<TDynCrossAxis> fXAxis;
    std::unique_ptr<TDynCrossAxis> fYAxis;
    std::unique_ptr<TModelObject> fChartProperty;
    std::unique_ptr<TModelObject> fChartModel;
    std::unique_ptr<TModelObject> fTableProperty;
    std::unique_ptr<TObjectCollection> fTests;
    ICrossTabSurveyView* fSurvey = nullptr;
    IGroupingObjectView* fGroupingObject = nullptr;
    std::unique_ptr<TCrossTabResults> fResults;
};

} // namespace oxbrow
