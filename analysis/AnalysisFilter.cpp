/*
 * Decides which respondents an analysis counts, and saves and loads that choice together with the
 * results, cross tabs and data views kept with it. SelectRespondents walks the survey's campaigns,
 * asks Accepts about the statuses and keeps those that pass until NeedsSelection is set again, as
 * SetSurvey and LoadFromReader do. A filter with a condition needs a context maker, installed
 * beforehand through SetFilterContextMaker. SaveToWriter and LoadFromReader share one section
 * order, with flags in a leading property list telling which sections follow.
 */
#include "analysis/AnalysisFilter.h"

#include <mutex>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "analysis/DisplayProperties.h"
#include "analysis/SavedCrossTab.h"
#include "respondents/Campaign.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusOrdering.h"
#include "survey/ExpressionContext.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

// Runs while the program starts and registers the class under the same text that ClassName
// returns.
const TModelClassRegistrar registerAnalysisFilter{
    {"TAnalysisFilter", NewModelObject<TAnalysisFilter>},
};

// Applies only when the caller of SelectRespondents asks for a cap.
constexpr int SelectionCap = 500;
// The fewest bytes a counted entry can take: even an empty string is a type byte and a length
// byte.
constexpr int64_t MinEntrySize = 2;

// Guards the maker while it is replaced and while it runs. The mutex is not recursive, so a maker
// must not call SetFilterContextMaker, nor Accepts on a filter with a condition.
std::mutex makerLock;
// Created at the first call, so a maker can be installed during static initialization, whatever
// the order of the source files.
TFilterContextMaker& Maker() {
    static TFilterContextMaker maker;
    return maker;
}

// Counts are stored as coded text. The check against the remaining data comes before the callers
// loop, so a damaged count fails here and not after many reads.
int32_t ReadCount(TAnsiDecodeReader& reader) {
    const int32_t count = StrToInt(reader.ReadCodedString());
    reader.Reader().CheckCount(count, MinEntrySize);
    return count;
}

// Writes the count, then a key and its object for each entry, the order in which the loading loops
// read them. Entries must not be null, since they are dereferenced.
template <class Save> void SaveCollection(TAnsiEncodeWriter& writer, const TObjectCollection& list, Save save) {
    writer.WriteCodedString(IntToStr(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        writer.WriteCodedString(list.KeyAt(i));
        save(*list.ObjectAt(i));
    }
}

} // namespace

// Setting an empty maker uninstalls the current one; filters with a condition then throw in
// Accepts.
void SetFilterContextMaker(TFilterContextMaker maker) {
    std::lock_guard<std::mutex> lock(makerLock);
    Maker() = std::move(maker);
}

// The collections made with 1 receive the objects that LoadFromReader releases into them. The
// campaign list is made with 0, as its entries point to campaigns that belong to the survey.
TAnalysisFilter::TAnalysisFilter()
    : fExpression(std::make_unique<TFilter>()), fCampaignIds(std::make_unique<TObjectCollection>(0)),
      fComputedResults(std::make_unique<TObjectCollection>(1)), fCrossTabs(std::make_unique<TObjectCollection>(1)),
      fDataViews(std::make_unique<TObjectCollection>(1)) {}

// Defined here, where the types held by the smart pointers are complete.
TAnalysisFilter::~TAnalysisFilter() = default;

std::string TAnalysisFilter::ClassName() const {
    return "TAnalysisFilter";
}

// Setting the same survey again keeps the selection. A new one only marks it stale, and the work
// waits for SelectRespondents.
void TAnalysisFilter::SetSurvey(TSurvey* survey) {
    if (survey != fSurvey) {
        fSurvey = survey;
        NeedsSelection = true;
    }
}

// Runs through the tests one by one and leaves at the first that fails, with the costly condition
// after the plain field checks. It does not parse the condition itself; SelectRespondents does
// that beforehand. allStatuses lifts the validity check alone: scope, dates, condition and quota
// still apply.
bool TAnalysisFilter::Accepts(const TCampaign* campaign, const TObjectCollection& questions,
                              const TObjectCollection& answers, const TRespondentStatus& status,
                              bool allStatuses) const {
    const bool answered = !status.AnswerDate.empty();
    // Validity matters only once there is an answer date; a respondent without one is not refused
    // here.
    if (!allStatuses && answered && !status.Valid) {
        return false;
    }
    // 1 goes by the HasAnswered flag, 2 by the presence of an answer date, and other values than 1
    // to 3 let everyone through.
    switch (Scope) {
    case 1:
        if (!status.HasAnswered) {
            return false;
        }
        break;
    case 2:
        if (!answered) {
            return false;
        }
        break;
    case 3:
        // Someone who answered without being invited still counts.
        if (!status.Invited && !answered) {
            return false;
        }
        break;
    default:
        break;
    }
    const auto bounded = [](const std::string& bound) { return !bound.empty() && bound != NoCompactDate; };
    // Dates are compared as text. A date equal to the bound is refused by the After limits and
    // accepted by the Before limits. An empty date fails an After limit, since no bound is less
    // than empty text, and passes a Before limit.
    if (bounded(InvitedAfter) && !(InvitedAfter < status.InvitationDate)) {
        return false;
    }
    if (bounded(InvitedBefore) && !(InvitedBefore >= status.InvitationDate)) {
        return false;
    }
    if (bounded(AnsweredAfter) && !(AnsweredAfter < status.AnswerDate)) {
        return false;
    }
    if (bounded(AnsweredBefore) && !(AnsweredBefore >= status.AnswerDate)) {
        return false;
    }
    if (!fExpression->IsUnparsed()) {
        std::unique_ptr<TExpressionContext> context;
        {
            // The lock covers the making of the context, not the evaluation, which may take
            // longer.
            std::lock_guard<std::mutex> lock(makerLock);
            if (Maker()) {
                context = Maker()(campaign, status, questions, answers);
            }
        }
        if (context == nullptr) {
            // Refusing to go on keeps a condition from being silently ignored. A maker that
            // returns null ends here too.
            throw Exception("No expression context is installed for analysis filters");
        }
        if (!fExpression->Evaluate(*context)) {
            return false;
        }
    }
    // Reached only by respondents who passed everything else, so IncludeOutOfQuota cannot bring
    // back one refused above.
    if (fSurvey != nullptr && fSurvey->HasQuotas() && status.QuotaState == qsOutsideQuota) {
        return IncludeOutOfQuota;
    }
    return true;
}

// Does nothing while the selection is current, even if the arguments differ from the last call.
// Code that changes a criterion must therefore set NeedsSelection. If something throws on the way,
// the flag stays set and the next call starts over.
void TAnalysisFilter::SelectRespondents(const TObjectCollection* questions, const TObjectCollection* answers,
                                        bool allStatuses, bool cap) {
    if (!NeedsSelection) {
        return;
    }
    if (fSelection == nullptr) {
        fSelection = std::make_unique<TObjectCollection>(0);
    } else {
        fSelection->Clear();
    }
    // Must come before the IsUnparsed checks below and in Accepts, which decide whether there is a
    // condition to evaluate.
    fExpression->Parse();
    // Without the items, the condition reads the survey's own (those its selections use), built
    // here only when there is a condition to evaluate and freed at the end.
    std::unique_ptr<TObjectCollection> ownQuestions;
    std::unique_ptr<TObjectCollection> ownAnswers;
    // If either list is missing both are replaced, so questions and answers come from the same
    // source.
    if ((questions == nullptr || answers == nullptr) && fSurvey != nullptr && !fExpression->IsUnparsed()) {
        ownQuestions = fSurvey->GetQuestionItems(TSurvey::AllQuestionSources(false));
        ownAnswers = TSurvey::GetAnswerItemsOfQuestions(*ownQuestions);
        questions = ownQuestions.get();
        answers = ownAnswers.get();
    }
    // Accepts takes references, so missing lists are stood in for by an empty one.
    const TObjectCollection emptyItems(0);
    const TObjectCollection& questionItems = questions != nullptr ? *questions : emptyItems;
    const TObjectCollection& answerItems = answers != nullptr ? *answers : emptyItems;
    if (fSurvey != nullptr) {
        std::vector<TCampaign*> campaigns;
        TObjectCollection& surveyCampaigns = fSurvey->Campaigns();
        if (AllCampaigns) {
            for (int i = 0; i < surveyCampaigns.Count(); ++i) {
                if (auto* campaign = dynamic_cast<TCampaign*>(surveyCampaigns.ObjectAt(i))) {
                    campaigns.push_back(campaign);
                }
            }
        } else {
            for (int i = 0; i < fCampaignIds->Count(); ++i) {
                auto* campaign = dynamic_cast<TCampaign*>(surveyCampaigns.FindByKey(fCampaignIds->KeyAt(i)));
                // Ties the stored id to the campaign of the current survey. An id without a
                // campaign there gets null and adds nothing to the walk.
                fCampaignIds->ReplaceAt(i, campaign);
                if (campaign != nullptr) {
                    campaigns.push_back(campaign);
                }
            }
        }
        bool full = false;
        for (TCampaign* campaign : campaigns) {
            const TObjectCollection* statuses = campaign->GetRespondentStatuses();
            for (int i = 0; statuses != nullptr && i < statuses->Count() && !full; ++i) {
                auto* status = dynamic_cast<TRespondentStatus*>(statuses->ObjectAt(i));
                if (status == nullptr) {
                    continue;
                }
                // UsableInAnalysis is checked here and not in Accepts. Testing validity here as
                // well spares the call for statuses it would refuse anyway.
                if (!allStatuses && (!status->UsableInAnalysis || (!status->AnswerDate.empty() && !status->Valid))) {
                    continue;
                }
                if (Accepts(campaign, questionItems, answerItems, *status, allStatuses)) {
                    // The campaign id is part of the key, so equal respondent ids in two campaigns
                    // stay apart: campaign 3 with id text 12 gives "3_12".
                    fSelection->Add(IntToStr(status->CampaignID) + "_" + status->GetIDText(), status);
                    // With the cap on, the 500th accepted status ends this loop, and the check
                    // after it ends the walk over the campaigns.
                    full = cap && fSelection->Count() >= SelectionCap;
                }
            }
            if (full) {
                break;
            }
        }
    }
    // Also reached without a survey: the empty selection then counts as current until something
    // sets the flag again.
    NeedsSelection = false;
}

// Appends the address book field numbers used by the condition, as text. Filters that are not
// dynamic add nothing. Negative numbers are passed over, and a field used twice is listed twice.
void TAnalysisFilter::CollectAddressBookFields(TStringList* fields) const {
    if (!Dynamic || fields == nullptr) {
        return;
    }
    const TObjectCollection& tokens = fExpression->Tokens();
    for (int i = 0; i < tokens.Count(); ++i) {
        const TModelObject* token = tokens.ObjectAt(i);
        if (const auto* field = dynamic_cast<const TAdressBookFieldExpression*>(token)) {
            if (field->FieldNumber >= 0) {
                fields->push_back(IntToStr(field->FieldNumber));
            }
        } else if (const auto* column = dynamic_cast<const TOneColumnViewExpression*>(token)) {
            if (column->I >= 0) {
                fields->push_back(IntToStr(column->I));
            }
        }
    }
}

// The class name picks the comparison. Campaigns sort by key and ignore fieldIndex; a direction of
// -1 reverses the order by flipping the sign of the comparison. An unknown name throws, so that
// the list is not taken for sorted.
void SortHasAnsweredRespStat(TObjectCollection& collection, const std::string& className, int fieldIndex,
                             int direction) {
    if (className == "TRespondent" || className == "TRespondentStatus" || className == "TAnswerValue") {
        SortRespondentStatuses(collection, className, fieldIndex, direction);
    } else if (className == "TCampaign") {
        collection.CustomSort([direction](const TObjectCollection& list, int first, int second) {
            return CompareText(list.KeyAt(first), list.KeyAt(second)) * direction;
        });
    } else {
        throw Exception("Unknown ClassName (" + className + ") in SortHasAnsweredRespStat");
    }
}

// The property list goes first because the reader needs its flags to know what follows. C, QC, CC,
// DC and F are fixed to true since those sections are written even when empty, with a count of 0.
// D is false because no such section is written.
void TAnalysisFilter::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("N", Name);
    properties.SetInteger("I", Id);
    properties.SetBoolean("C", true);
    properties.SetBoolean("QC", true);
    properties.SetBoolean("CC", true);
    properties.SetBoolean("DC", true);
    properties.SetBoolean("AC", AllCampaigns);
    properties.SetString("IBD", InvitedBefore);
    properties.SetString("IAD", InvitedAfter);
    properties.SetString("ABD", AnsweredBefore);
    properties.SetString("AAD", AnsweredAfter);
    properties.SetBoolean("DF", DisplayedOnly);
    properties.SetBoolean("F", true);
    properties.SetBoolean("D", false);
    properties.SetBoolean("IQ", IncludeOutOfQuota);
    properties.SetInteger("A", Scope);
    properties.SetBoolean("DY", Dynamic);
    properties.SaveToWriter(writer);
    // Only the ids are stored; the campaigns are looked up again at the next selection.
    writer.WriteCodedString(IntToStr(fCampaignIds->Count()));
    for (int i = 0; i < fCampaignIds->Count(); ++i) {
        writer.WriteCodedString(fCampaignIds->KeyAt(i));
    }
    const auto encoded = [&writer](const TModelObject& object) {
        // The cast to a reference throws for an object that cannot be saved, so none is skipped
        // and the count already written stays true.
        dynamic_cast<const IEncodedSerializable&>(object).SaveToWriter(writer);
    };
    SaveCollection(writer, *fComputedResults, encoded);
    SaveCollection(writer, *fCrossTabs, encoded);
    SaveCollection(writer, *fDataViews, encoded);
    fExpression->SaveToWriter(writer);
}

// Reads everything into local variables first and changes the filter only after the last read.
// Damaged input therefore throws with the filter as it was, and the objects read so far are freed.
// The sections must be read in the order SaveToWriter writes them.
void TAnalysisFilter::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::unique_ptr<TObjectCollection> campaignIds;
    if (properties.GetBoolean("C", false)) {
        campaignIds = std::make_unique<TObjectCollection>(0);
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            // The id waits with a null object until SelectRespondents finds its campaign.
            campaignIds->Add(reader.ReadCodedString(), nullptr);
        }
    }
    std::vector<std::pair<std::string, std::unique_ptr<TModelObject>>> results, crossTabs, views;
    if (properties.GetBoolean("QC", false)) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            auto result = std::make_unique<TQuestionComputedResult>();
            result->LoadFromReader(reader);
            results.emplace_back(std::move(key), std::move(result));
        }
    }
    if (properties.GetBoolean("CC", false)) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            auto crossTab = std::make_unique<TCrossTab>();
            crossTab->LoadFromReader(reader);
            crossTabs.emplace_back(std::move(key), std::move(crossTab));
        }
    }
    if (properties.GetBoolean("DC", false)) {
        const int32_t count = ReadCount(reader);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            std::unique_ptr<TModelObject> view = MakeDataView();
            // The view is made first and then fills itself from the reader, which stands just
            // after its key.
            dynamic_cast<IEncodedSerializable&>(*view).LoadFromReader(reader);
            views.emplace_back(std::move(key), std::move(view));
        }
    }
    std::unique_ptr<TFilter> expression;
    if (properties.GetBoolean("F", false)) {
        expression = std::make_unique<TFilter>();
        expression->LoadFromReader(reader);
    }
    // A stream may carry this section although SaveToWriter puts out none. It is read and thrown
    // away to bring the reader to the end of the filter.
    if (properties.GetBoolean("D", false)) {
        TDetailProperties dropped;
        dropped.LoadFromReader(reader);
    }
    std::string name = properties.GetString("N", "");
    const int32_t id = properties.GetInteger("I", 0);
    const bool allCampaigns = properties.GetBoolean("AC", false);
    std::string ibd = properties.GetString("IBD", "");
    std::string iad = properties.GetString("IAD", "");
    std::string abd = properties.GetString("ABD", "");
    std::string aad = properties.GetString("AAD", "");
    const bool displayedOnly = properties.GetBoolean("DF", false);
    const bool includeOutOfQuota = properties.GetBoolean("IQ", false);
    int32_t scope = properties.GetInteger("A", 0);
    // Zero covers a stream without "A". The choice then comes from "IP": true gives 2 and anything
    // else 1, so a loaded filter does not have scope 0.
    if (scope == 0) {
        scope = properties.GetBoolean("IP", false) ? 2 : 1;
    }
    const bool dynamic = properties.GetBoolean("DY", false);

    Name = std::move(name);
    Id = id;
    AllCampaigns = allCampaigns;
    InvitedBefore = std::move(ibd);
    InvitedAfter = std::move(iad);
    AnsweredBefore = std::move(abd);
    AnsweredAfter = std::move(aad);
    DisplayedOnly = displayedOnly;
    IncludeOutOfQuota = includeOutOfQuota;
    Scope = static_cast<uint8_t>(scope);
    Dynamic = dynamic;
    // A section that was absent leaves the current campaign ids in place, and the expression below
    // is treated the same way.
    if (campaignIds != nullptr) {
        fCampaignIds = std::move(campaignIds);
    }
    for (auto& [key, object] : results) {
        fComputedResults->Add(key, object.release());
    }
    for (auto& [key, object] : crossTabs) {
        fCrossTabs->Add(key, object.release());
    }
    for (auto& [key, object] : views) {
        fDataViews->Add(key, object.release());
    }
    if (expression != nullptr) {
        fExpression = std::move(expression);
    }
    // The criteria may have changed and new campaign ids have no campaigns yet, so an earlier
    // selection no longer stands.
    NeedsSelection = true;
}

} // namespace oxbrow
