#pragma once
// A stand-in for what the cross-tab definition reads of the survey, for tests: its analysis
// filters, its respondent selections and id counters, with a log of its calls.
#include <cstdint>
#include <map>
#include <memory>

#include "Commun/ModelObject.h"
#include "Commun/StringList.h"
#include "analysis/CrossTabViews.h"
#include "tests/support/TestAnalysisItems.h"

namespace oxbrow {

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
    // A new analysis variable with the next question id; each shown answer of each analysis
    // variable listed becomes an analysis answer with the next answer id, the same name, standing
    // for the old id.
    std::unique_ptr<TDrawingItem> MergeIntoAnalysisQuestion(const TObjectCollection& questions,
                                                            TIntegerMap& answerIds) override;
    // An answer takes the next answer id.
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

} // namespace oxbrow
