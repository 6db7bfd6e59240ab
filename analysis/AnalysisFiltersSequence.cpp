/*
 * Builds the ordered lists of filters that apply to a cross-tab element or a data view. Each
 * factory starts with an empty sequence over a given filter collection and appends ids from the
 * widest level to the narrowest, with any extra object last. Ids that are unset or unknown are
 * dropped on the way, so the factories pass them on without testing them first. The result may
 * therefore be empty, but it is never null.
 */
#include "analysis/AnalysisFiltersSequence.h"

#include "Commun/RunTimeText.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "survey/Survey.h"

namespace oxbrow {

// The collection is kept by pointer and read at each AddById, so it must outlive those calls. It
// may be null; AddById then finds nothing.
TAnalysisFiltersSequence::TAnalysisFiltersSequence(const TObjectCollection* filters)
    : TObjectCollection(0), fFilters(filters) {}

TAnalysisFilter* TAnalysisFiltersSequence::AddById(int32_t id) {
    if (id == -1 || fFilters == nullptr) {
        return nullptr;
    }
    std::string key = IntToStr(id);
    // The filters are keyed by decimal text, so id 12 is looked up as "12". The cast also turns an
    // entry of another class into null, which is then skipped like an unknown id.
    auto* filter = dynamic_cast<TAnalysisFilter*>(fFilters->FindByKey(key));
    if (filter != nullptr) {
        Add(std::move(key), filter);
    }
    return filter;
}

// Factories use -1 as the key number for the extra object; AddById refuses that id, so no filter
// added by id can share its key.
void TAnalysisFiltersSequence::AddObject(TModelObject* object, int32_t keyNumber) {
    if (object != nullptr) {
        Add(IntToStr(keyNumber), object);
    }
}

// Needs no lookup, so the filter does not have to belong to the collection the sequence was made
// over.
void TAnalysisFiltersSequence::AddFilter(TAnalysisFilter& filter) {
    Add(IntToStr(filter.Id), &filter);
}

bool TAnalysisFiltersSequence::IsDisplayedOnly() const {
    for (int i = 0; i < Count(); ++i) {
        // The extra object can be of any class, so entries that are not analysis filters are
        // passed over.
        const auto* filter = dynamic_cast<const TAnalysisFilter*>(ObjectAt(i));
        if (filter != nullptr && filter->DisplayedOnly) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<TAnalysisFiltersSequence> TAnalysisFiltersSequence::CreateForFilter(const TObjectCollection* filters,
                                                                                    int32_t id) {
    auto sequence = std::make_unique<TAnalysisFiltersSequence>(filters);
    sequence->AddById(id);
    return sequence;
}

std::unique_ptr<TAnalysisFiltersSequence> TAnalysisFiltersSequence::CreateFromIds(
    const TObjectCollection* filters, int32_t first, int32_t second, int32_t third, int32_t fourth, bool useFourth,
    TModelObject* extra) {
    auto sequence = std::make_unique<TAnalysisFiltersSequence>(filters);
    sequence->AddById(first);
    sequence->AddById(second);
    sequence->AddById(third);
    if (useFourth) {
        sequence->AddById(fourth);
    }
    sequence->AddObject(extra, -1);
    return sequence;
}

std::unique_ptr<TAnalysisFiltersSequence> TAnalysisFiltersSequence::CreateForDataView(const TObjectCollection* filters,
                                                                                      const TDataViewFilterIds& ids,
                                                                                      TModelObject* extra,
                                                                                      bool withoutElement) {
    auto sequence = std::make_unique<TAnalysisFiltersSequence>(filters);
    if (ids.UsesDashboardFilter) {
        sequence->AddById(ids.DashboardFilterId);
    }
    sequence->AddById(ids.DataViewFilterId);
    if (!withoutElement) {
        sequence->AddById(ids.ElementFilterId);
        // The visitor's filter depends on both conditions: the element is included and the data
        // view takes the dashboard's filter.
        if (ids.UsesDashboardFilter) {
            sequence->AddById(ids.VisitorFilterId);
        }
    }
    sequence->AddObject(extra, -1);
    return sequence;
}

std::unique_ptr<TAnalysisFiltersSequence> TAnalysisFiltersSequence::CreateForCrossTab(
    TSurvey& survey, const TDynCrossTab& crossTab, const TDynCrossElement& element, int32_t currentFilterId,
    int32_t dynamicFilterId, bool dynamic, TAnalysisFilter* explicitFilter, TModelObject* extra,
    TModelObject* alternateExtra) {
    auto sequence = std::make_unique<TAnalysisFiltersSequence>(&survey.AnalysisFilters());
    if (crossTab.UseSurveyFilter) {
        // An explicit filter replaces the survey's current one and also shuts out dynamicFilterId,
        // even when dynamic is true.
        if (explicitFilter != nullptr) {
            sequence->AddFilter(*explicitFilter);
        } else {
            sequence->AddById(currentFilterId != -1 ? currentFilterId : survey.CurrentAnalysisFilterID);
            if (dynamic) {
                sequence->AddById(dynamicFilterId);
            }
        }
    }
    // From here on UseSurveyFilter no longer matters: the cross tab's and the element's own
    // filters apply either way.
    sequence->AddById(crossTab.FilterId);
    sequence->AddById(element.FilterId);
    if (dynamic) {
        sequence->AddById(crossTab.DynamicFilterId);
        sequence->AddById(element.DynamicFilterId);
    }
    // Just one of the two extra objects is considered; if the chosen one is null, the other does
    // not step in.
    sequence->AddObject(element.UseAlternateExtraFilter ? alternateExtra : extra, -1);
    return sequence;
}

} // namespace oxbrow
