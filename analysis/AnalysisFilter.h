#pragma once
// TAnalysisFilter: a named, stored selection of the respondents of one survey. The survey keeps
// its filters keyed by the filter id; cross tabs, data views and dashboards refer to them by id.
//
// The filter remembers the respondent statuses it selected last time and recomputes them only when
// it is marked as needing a selection: at creation, when it is linked to another survey, and
// whenever a caller changes its settings.
//
// Save form: a property list (N, I, C, QC, CC, DC written true, AC, the four dates, DF, F true, D
// false, IQ, A, DY); with C the campaign ids (coded count, then each id); with QC the computed
// results, with CC the saved cross tabs, with DC the data views (each: coded count, then per entry
// its key and body); with F the condition; with D (older layouts) a detail body, read and dropped.
// A filter without A (or with 0) takes scope 2 when its legacy IP is true, else 1. Reading replaces
// the campaign list and adds to the other collections.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Commun/GlobalConst.h"
#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TExpressionContext;
class TFilter;
class TObjectCollection;
class TRespondentStatus;
class TSurvey;
class TCampaign;

// Makes the context a filter's condition is evaluated in for one status (the survey's answer
// lookups). Installed by whoever provides them; a condition that must be evaluated while none is
// installed raises.
using TFilterContextMaker = std::function<std::unique_ptr<TExpressionContext>(
    const TCampaign* campaign, const TRespondentStatus& status, const TObjectCollection& questions,
    const TObjectCollection& answers)>;
void SetFilterContextMaker(TFilterContextMaker maker);

// Sorts respondent lists in place: "TRespondent", "TRespondentStatus" and "TAnswerValue" by the
// status ordering (SortRespondentStatuses) with the field index and direction; "TCampaign" by the
// collection's keys without regard to case, times the direction (1 ascending, -1 descending).
// Exception "Unknown ClassName (<name>) in SortHasAnsweredRespStat" for any other name.
void SortHasAnsweredRespStat(TObjectCollection& collection, const std::string& className, int fieldIndex,
                             int direction);

class TAnalysisFilter : public TModelObject, public IEncodedSerializable {
public:
    // All campaigns, no date bounds, an empty condition, scope 1, marked as needing a selection.
    TAnalysisFilter();
    ~TAnalysisFilter() override;
    TAnalysisFilter(const TAnalysisFilter&) = delete;
    TAnalysisFilter& operator=(const TAnalysisFilter&) = delete;

    std::string ClassName() const override;

    TSurvey* GetSurvey() const { return fSurvey; }
    // Links the filter to the survey (not owned); another survey than the current one marks the
    // filter as needing a selection.
    void SetSurvey(TSurvey* survey);

    // The condition; an empty one keeps everyone.
    TFilter& Expression() { return *fExpression; }
    const TFilter& Expression() const { return *fExpression; }

    // The statuses selected last time, keyed by the campaign id, "_" and the status id, not
    // owned; nullptr before the first selection.
    const TObjectCollection* Selection() const { return fSelection.get(); }

    // Recomputes the selection when the filter needs one, else does nothing: the statuses of its
    // campaigns (all of the survey's with AllCampaigns) that are usable in analysis (CU, and V when
    // they have an answer date, unless allStatuses) and that Accepts; with cap, at most 500. The
    // question and answer items are the survey's (nullptr: empty tables).
    void SelectRespondents(const TObjectCollection* questions, const TObjectCollection* answers,
                           bool allStatuses, bool cap);
    // The test of one status: validity, scope, date bounds (dates compared as texts; a missing date
    // fails the "after" bounds and passes the "before" ones), condition, then the quota state when
    // the survey has quotas.
    bool Accepts(const TCampaign* campaign, const TObjectCollection& questions, const TObjectCollection& answers,
                 const TRespondentStatus& status, bool allStatuses) const;
    // A dynamic filter appends the field index of every address-book field and one-column view of
    // its condition (those of index 0 or more, in token order).
    void CollectAddressBookFields(TStringList* fields) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // Campaign ids as keys (objects: the survey's campaigns, looked up at each selection).
    TObjectCollection& CampaignIds() { return *fCampaignIds; }
    // Per-question display settings (TQuestionComputedResult), saved cross tabs (TCrossTab) and data
    // views, owned.
    TObjectCollection& ComputedResults() { return *fComputedResults; }
    TObjectCollection& CrossTabs() { return *fCrossTabs; }
    TObjectCollection& DataViews() { return *fDataViews; }

    // The dates are compact dates "yyyymmddhhmm"; NoCompactDate means no bound.
    std::string Name;                           // N
    int32_t Id = 0;                             // I: the filter's key in its survey
    bool DisplayedOnly = false;                 // DF: answers to questions not shown count as empty
    bool AllCampaigns = true;                   // AC
    std::string InvitedBefore = NoCompactDate;  // IBD
    std::string InvitedAfter = NoCompactDate;   // IAD
    std::string AnsweredBefore = NoCompactDate; // ABD
    std::string AnsweredAfter = NoCompactDate;  // AAD
    uint8_t Scope = 1;              // A: 1 completed, 2 with an answer date, 3 also invited, other all
    bool Dynamic = false;           // DY
    bool IncludeOutOfQuota = false; // IQ
    bool NeedsSelection = true;     // not stored

private:
    TSurvey* fSurvey = nullptr;
    std::unique_ptr<TFilter> fExpression;
    std::unique_ptr<TObjectCollection> fSelection;
    std::unique_ptr<TObjectCollection> fCampaignIds;
    std::unique_ptr<TObjectCollection> fComputedResults;
    std::unique_ptr<TObjectCollection> fCrossTabs;
    std::unique_ptr<TObjectCollection> fDataViews;
};

} // namespace oxbrow
