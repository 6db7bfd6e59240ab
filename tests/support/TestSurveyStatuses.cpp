/*
 * Fills a survey with campaigns, respondent statuses and analysis filters. The AddTestStatus forms
 * end in TestCampaignStatuses, which finds the campaign or creates it, so a test need not set one
 * up first. Open answers are added to a status separately, through AddTestOpenTerms.
 */
#include "tests/support/TestSurveyStatuses.h"

#include "Commun/ObjectCollection.h"
#include "Commun/ObjectForms.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisFilter.h"
#include "respondents/AnswerArrays.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"
#include "respondents/TermObjectArray.h"
#include "survey/Survey.h"

namespace oxbrow {

TCampaignStatuses& TestCampaignStatuses(TSurvey& survey, int32_t campaignId) {
    const std::string key = IntToStr(campaignId);
    // A campaign that exists is reused, so statuses added under one campaign id gather in one
    // collection.
    if (auto* campaign = dynamic_cast<TCampaign*>(survey.Campaigns().FindByKey(key))) {
        return *campaign->RespondentStatuses();
    }
    auto campaign = std::make_unique<TCampaign>();
    campaign->Settings.ID = campaignId;
    // The plain pointer is kept because the campaign is released into the survey before the
    // statuses are returned.
    auto* statuses = new TCampaignStatuses;
    campaign->SetRespondentStatuses(statuses, true);
    survey.Campaigns().Add(key, campaign.release());
    return *statuses;
}

TRespondentStatus& AddTestStatus(TSurvey& survey, int32_t campaignId,
                                 std::shared_ptr<TRespondentStatus> status) {
    TRespondentStatus& added = *status;
    status->CampaignID = campaignId;
    status->UsableInAnalysis = true;
    // The key is read out first, since the next call moves the status away.
    std::string key = status->GetIDText();
    TestCampaignStatuses(survey, campaignId).AddStatus(std::move(key), std::move(status));
    return added;
}

TRespondentStatus& AddTestStatus(TSurvey& survey, int32_t campaignId, int32_t statusId,
                                 const std::vector<std::pair<int32_t, int32_t>>& answers) {
    auto status = std::make_shared<TRespondentStatus>(statusId);
    for (const auto& [question, answer] : answers) {
        status->Answers().Add(question, answer);
    }
    return AddTestStatus(survey, campaignId, std::move(status));
}

std::unique_ptr<TTermObjectArray> NewTestTerms(const std::vector<std::string>& words) {
    // The stored form: the language, the terms, their counts, their kinds, two empty lists each.
    const std::string n = std::to_string(words.size());
    // For the words cat and dog the finished text is
    // "*,1,LANG=$en,2,$cat,$dog,2,1,1,2,$Noun,$Noun,0,0,0,0". The words go in as they are, without
    // escaping, so they should hold no commas.
    std::string text = "*,1,LANG=$en," + n;
    for (const std::string& w : words) {
        text += ",$" + w;
    }
    text += "," + n;
    for (size_t i = 0; i < words.size(); ++i) {
        text += ",1";
    }
    text += "," + n;
    for (size_t i = 0; i < words.size(); ++i) {
        text += ",$Noun";
    }
    // Two empty lists per term make twice as many zeros as there are words.
    for (size_t i = 0; i < 2 * words.size(); ++i) {
        text += ",0";
    }
    auto terms = std::make_unique<TTermObjectArray>();
    EncodedObjectFromText(text, *terms, 4096);
    return terms;
}

void AddTestOpenTerms(TRespondentStatus& status, int32_t questionId, const std::vector<std::string>& words) {
    // Question 7 gives answer 701. The same id is used for the choice and for the text, which ties
    // the two together.
    const int32_t answerId = questionId * 100 + 1;
    status.Answers().Add(questionId, answerId);
    status.OpenTexts().SetTextAndTerms(answerId, "text", NewTestTerms(words));
}

TAnalysisFilter& AddTestAnalysisFilter(TSurvey& survey, int32_t id, uint8_t scope, bool includeOutOfQuota,
                                       bool displayedOnly) {
    auto filter = std::make_unique<TAnalysisFilter>();
    filter->Id = id;
    filter->Scope = scope;
    filter->IncludeOutOfQuota = includeOutOfQuota;
    filter->DisplayedOnly = displayedOnly;
    TAnalysisFilter& added = survey.AddAnalysisFilter(std::move(filter));
    // Set on the filter after the survey has taken it, so that adding it cannot leave the mark in
    // another state.
    added.NeedsSelection = true;
    return added;
}

} // namespace oxbrow
