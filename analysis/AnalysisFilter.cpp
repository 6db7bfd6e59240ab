#include "analysis/AnalysisFilter.h"

#include "Commun/ObjectCollection.h"
#include "survey/Filter.h"

namespace oxbrow {

TAnalysisFilter::TAnalysisFilter() : fExpression(std::make_unique<TFilter>()) {}

TAnalysisFilter::~TAnalysisFilter() = default;

std::string TAnalysisFilter::ClassName() const {
    return "TAnalysisFilter";
}

void TAnalysisFilter::SetSurvey(TSurvey* survey) {
    if (survey != fSurvey) {
        fSurvey = survey;
        NeedsSelection = true;
    }
}

void TAnalysisFilter::SelectRespondents(const TObjectCollection* /*questions*/,
                                        const TObjectCollection* /*answers*/, bool /*allStatuses*/,
                                        bool /*cap*/) {
    // Nothing to recompute yet: see the header.
}

} // namespace oxbrow
