#pragma once
// TAnalysisFiltersSequence: the ordered analysis filters to apply in one place (a cross-tab
// element, a dashboard data view), keyed by filter id as decimal text, in the order of addition,
// not owning them. The survey's respondent selection intersects their selections; an empty
// sequence selects everyone.
#include <cstdint>

#include "Commun/ObjectCollection.h"

namespace oxbrow {

class TAnalysisFilter;
class TDynCrossElement;
class TDynCrossTab;
class TSurvey;

// What a dashboard's data-view element tells of the filters its data view applies.
struct TDataViewFilterIds {
    bool UsesDashboardFilter = false; // the data view takes the dashboard's filter
    int32_t DashboardFilterId = -1;
    int32_t DataViewFilterId = -1;
    int32_t ElementFilterId = -1;
    // The logged-in visitor's filter when the dashboard has an active login element that filters
    // by visitor; -1 otherwise.
    int32_t VisitorFilterId = -1;
};

class TAnalysisFiltersSequence : public TObjectCollection {
public:
    // An empty sequence over the filters (keyed by decimal id; not owned).
    explicit TAnalysisFiltersSequence(const TObjectCollection* filters);

    std::string ClassName() const override { return "TAnalysisFiltersSequence"; }

    // Nothing for -1 or an id the filters lack; otherwise the filter is appended under its id.
    TAnalysisFilter* AddById(int32_t id);
    // Appends a non-nil object under the decimal text of the number.
    void AddObject(TModelObject* object, int32_t keyNumber);
    void AddFilter(TAnalysisFilter& filter);
    // Some entry counts unseen answers as empty.
    bool IsDisplayedOnly() const;

    static std::unique_ptr<TAnalysisFiltersSequence> CreateForFilter(const TObjectCollection* filters, int32_t id);
    // The first three ids, the fourth when useFourth, then the extra object under "-1".
    static std::unique_ptr<TAnalysisFiltersSequence> CreateFromIds(const TObjectCollection* filters, int32_t first,
                                                                   int32_t second, int32_t third, int32_t fourth,
                                                                   bool useFourth, TModelObject* extra);
    // The survey filter (explicit, else the given id, else the survey's current one, then the given
    // dynamic filter id when dynamic) when the cross tab uses it; the cross tab's own filter; the
    // element's; with dynamic the cross tab's and the element's dynamic filters; the regular or
    // (with the element's V) alternate extra object under "-1".
    static std::unique_ptr<TAnalysisFiltersSequence> CreateForCrossTab(
        TSurvey& survey, const TDynCrossTab& crossTab, const TDynCrossElement& element, int32_t currentFilterId,
        int32_t dynamicFilterId, bool dynamic, TAnalysisFilter* explicitFilter, TModelObject* extra,
        TModelObject* alternateExtra);

    // The dashboard's filter (when the data view takes it), the data view's own; unless
    // withoutElement, the element's and then (when the data view takes the dashboard's filter) the
    // visitor's; the extra object under "-1".
    static std::unique_ptr<TAnalysisFiltersSequence> CreateForDataView(const TObjectCollection* filters,
                                                                       const TDataViewFilterIds& ids,
                                                                       TModelObject* extra, bool withoutElement);

private:
    const TObjectCollection* fFilters;
};

} // namespace oxbrow
