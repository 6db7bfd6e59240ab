#pragma once
// TAnalysisFilter: a named, stored selection of the respondents of one survey. The survey keeps
// its filters keyed by the filter id; cross tabs, data views and dashboards refer to them by id.
//
// The filter remembers the respondent statuses it selected last time and recomputes them only when
// it is marked as needing a selection: at creation, when it is linked to another survey, and
// whenever a caller changes its settings.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/GlobalConst.h"
#include "Commun/ModelObject.h"

namespace oxbrow {

class TFilter;
class TObjectCollection;
class TSurvey;

class TAnalysisFilter : public TModelObject {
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

    // Recomputes the selection when the filter needs one, else does nothing. The question and
    // answer items are the survey's (nullptr: the filter takes them itself). The respondent scan
    // belongs to the analysis engine; until that engine is in place no selection is made and the
    // filter stays marked as needing one.
    void SelectRespondents(const TObjectCollection* questions, const TObjectCollection* answers,
                           bool allStatuses, bool cap);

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
};

} // namespace oxbrow
