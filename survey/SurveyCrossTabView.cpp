// The survey as the cross tabs read it: its analysis filters, the respondents of an element, the
// population of a table, its campaigns, and the values and weights of one respondent.
#include <memory>
#include <string>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisFiltersSequence.h"
#include "analysis/Category.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "items/DrawingItem.h"
#include "respondents/Campaign.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusExpressionContext.h"
#include "respondents/StatusValues.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

void FlagsOf(const TAnalysisFilter& filter, TAnalysisFilterFlags& flags) {
    flags.Scope = filter.Scope;
    flags.IncludeOutOfQuota = filter.IncludeOutOfQuota;
    flags.DisplayedOnly = filter.DisplayedOnly;
}

// Objects of a selection are the caller's; a filter among them selects (a cache of its own).
TModelObject* Mutable(const TModelObject* object) {
    return const_cast<TModelObject*>(object);
}

// The code page when the text fits it, else UTF-8 with its marker.
std::string ModelText(const std::u16string& wide) {
    // The round trip is the test. A character that the code page lacks does not come back as it
    // was, so the comparison fails and the marked UTF-8 form is returned.
    std::string ansi = WideToAnsi(wide);
    return AnsiToWide(ansi) == wide ? ansi : WideToMarkedUTF8(wide);
}

} // namespace

// Looks the filter up by the decimal text of its id, so 12 is sought as "12". When nothing is
// found, or the entry is of another class, flags keeps what the caller had in it.
bool TSurvey::FindAnalysisFilter(int32_t id, TAnalysisFilterFlags& flags) const {
    const auto* filter = dynamic_cast<const TAnalysisFilter*>(fAnalysisFilters->FindByKey(IntToStr(id)));
    if (filter == nullptr) {
        return false;
    }
    FlagsOf(*filter, flags);
    return true;
}

bool TSurvey::FindCurrentAnalysisFilter(TAnalysisFilterFlags& flags) const {
    const TAnalysisFilter* filter = GetCurrentAnalysisFilter();
    if (filter == nullptr) {
        return false;
    }
    FlagsOf(*filter, flags);
    return true;
}

std::unique_ptr<TCampaignRSArray> TSurvey::SelectElementRespondents(const TDynCrossTab& crossTab,
                                                                    const TDynCrossElement& element,
                                                                    const TCrossTabSelection& selection,
                                                                    int32_t questionId,
                                                                    const TDrawingItem* questionItem) {
    // Unlike CountCrossTabRespondents, this hands over the explicit filter object together with
    // FilterId. The cast gives null when the selection has no filter or one of another class. The
    // sequence lives until the selection below has returned.
    const std::unique_ptr<TAnalysisFiltersSequence> sequence = TAnalysisFiltersSequence::CreateForCrossTab(
        *this, crossTab, element, selection.FilterId, selection.DynamicFilterId, selection.Dynamic,
        dynamic_cast<TAnalysisFilter*>(Mutable(selection.Filter)), Mutable(selection.ExtraFilter),
        Mutable(selection.AlternateExtraFilter));
    return SelectRespondentArray(*sequence, questionId, questionItem);
}

int TSurvey::CountCrossTabRespondents(const TDynCrossTab& crossTab, const TCrossTabSelection& selection) {
    // An explicit filter stands in for the filter id.
    const auto* explicitFilter = dynamic_cast<const TAnalysisFilter*>(selection.Filter);
    // The count works from an id alone, so the filter object itself is not passed on: with
    // FilterId 4 and an explicit filter whose Id is 9, filter 9 is counted.
    const int32_t filterId = explicitFilter != nullptr ? explicitFilter->Id : selection.FilterId;
    return CountCrossTabRespondents(&crossTab, nullptr, Mutable(selection.ExtraFilter), selection.DynamicFilterId,
                                    selection.Dynamic, filterId);
}

void TSurvey::RefreshClassifications(const TObjectCollection& classificationQuestions) {
    for (int i = 0; i < classificationQuestions.Count(); ++i) {
        if (const auto* question = dynamic_cast<const TDrawingItem*>(classificationQuestions.ObjectAt(i))) {
            RefreshClassification(*this, *question, false);
        }
    }
}

void TSurvey::AssignNewItemIDs(TDrawingItem& subtree) {
    AssignNewItemIDs(subtree, nullptr, false, nullptr);
}

// Rebuilds both tables, replacing earlier ones. The questions come first because the answer table
// is derived from them.
void TSurvey::MakeItemTables() const {
    fItemTableQuestions = GetQuestionItems(AllQuestionSources(true));
    fItemTableAnswers = GetAnswerItemsOfQuestions(*fItemTableQuestions);
}

// Drops both tables together, because the getters below test the question table alone to decide
// whether to build the pair again.
void TSurvey::ReleaseItemTables() const {
    fItemTableQuestions.reset();
    fItemTableAnswers.reset();
}

// Builds the tables afresh even if they exist, then merges them into the caller's collections, and
// leaves them in place for the getters. The objects are handed over by pointer, not copied.
void TSurvey::CollectAnalysisItems(TObjectCollection& questions, TObjectCollection& answers) const {
    MakeItemTables();
    // The first pair spells out its type so that the second can be a plain brace list.
    for (const auto& [from, to] : {std::pair<const TObjectCollection*, TObjectCollection*>{
                                       fItemTableQuestions.get(), &questions},
                                   {fItemTableAnswers.get(), &answers}}) {
        for (int i = 0; i < from->Count(); ++i) {
            // An entry the caller already has under a key wins: if questions holds "12", the
            // table's "12" is skipped.
            if (!to->ContainsKey(from->KeyAt(i))) {
                to->Add(from->KeyAt(i), from->ObjectAt(i));
            }
        }
    }
}

TModelObject* TSurvey::FindCampaign(int32_t campaignId) const {
    return fCampaigns->FindByKey(IntToStr(campaignId));
}

bool TSurvey::GetRespondentNumericValue(const TRespondentStatus& status, const TDrawingItem& item,
                                        bool displayedOnly, const TModelObject* campaign, double& value,
                                        int& code) const {
    // The tables are built on first use and shared by later calls, so reading many respondents
    // pays for them once. They stay as built until MakeItemTables or ReleaseItemTables runs.
    if (fItemTableQuestions == nullptr) {
        MakeItemTables();
    }
    bool hasValue = false;
    // The getters keep memoized results in the status.
    const bool found = GetQuestionNumericValue(const_cast<TRespondentStatus&>(status), &item, *fItemTableQuestions,
                                               *fItemTableAnswers, dynamic_cast<const TCampaign*>(campaign),
                                               displayedOnly, value, hasValue, code);
    // A successful lookup is not enough, the respondent must also have a value. The lookup gets
    // value and code directly, so read them after a true result only.
    return found && hasValue;
}

bool TSurvey::GetRespondentText(const TRespondentStatus& status, const TDrawingItem& item, bool displayedOnly,
                                const TModelObject* campaign, std::string& text) const {
    if (fItemTableQuestions == nullptr) {
        MakeItemTables();
    }
    std::u16string wide;
    // The text is read into a local string first, so the caller's text stays unchanged when the
    // result is false.
    if (!GetQuestionText(const_cast<TRespondentStatus&>(status), item, *fItemTableQuestions, dmAnalysis,
                         displayedOnly, dynamic_cast<const TCampaign*>(campaign), *fItemTableAnswers, wide)) {
        return false;
    }
    text = ModelText(wide);
    return true;
}


void TSurvey::GetRespondentWeight(int32_t campaignId, const TRespondentStatus& status, uint8_t scope, double& first,
                                  double& second) const {
    // Both weights are set before the first return, so an unknown campaign, or one that does not
    // weight by quotas, gives 0 and 0. That check also comes before the tables are built, which
    // spares the work when there is nothing to weigh.
    first = 0;
    second = 0;
    const std::string key = IntToStr(campaignId);
    const auto* campaign = dynamic_cast<const TCampaign*>(fCampaigns->FindByKey(key));
    if (campaign == nullptr || !campaign->Settings.WeightByQuotas) {
        return;
    }
    if (fItemTableQuestions == nullptr) {
        MakeItemTables();
    }
    // The context is built from pointers and references to the campaign, the status and the
    // tables, so the tables must exist by now. It is a local that serves the one call below, which
    // also reuses the campaign key.
    const TRespondentStatusContext context(campaign, &status, *fItemTableQuestions, *fItemTableAnswers);
    GetRespondentWeight(key, context, scope, first, second);
}

} // namespace oxbrow
