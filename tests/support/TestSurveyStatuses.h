#pragma once
// A real survey's campaigns with stored respondent statuses, and its analysis filters, for the
// tests of what reads the survey's respondents (cross tabs, classifications, saved cross tabs).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace oxbrow {

class TAnalysisFilter;
class TCampaignStatuses;
class TRespondentStatus;
class TSurvey;
class TTermObjectArray;

// The statuses of the survey's campaign of that id; the campaign (with that id in its settings and
// a status collection of its own) is added when the survey has none.
TCampaignStatuses& TestCampaignStatuses(TSurvey& survey, int32_t campaignId);

// Stores the status in the campaign (added when missing) under its id; the status takes the
// campaign id and is usable in analysis, as a stored status a cross tab counts.
TRespondentStatus& AddTestStatus(TSurvey& survey, int32_t campaignId,
                                 std::shared_ptr<TRespondentStatus> status);
// A new status of the id, choosing each answer of the (question id, answer id) pairs.
TRespondentStatus& AddTestStatus(TSurvey& survey, int32_t campaignId, int32_t statusId,
                                 const std::vector<std::pair<int32_t, int32_t>>& answers = {});

// The terms of an open answer as the text analysis keeps them: each word once, as a noun.
std::unique_ptr<TTermObjectArray> NewTestTerms(const std::vector<std::string>& words);
// Chooses the open answer (id: question id × 100 + 1) of the question for the status, its text
// holding the words' terms.
void AddTestOpenTerms(TRespondentStatus& status, int32_t questionId, const std::vector<std::string>& words);

// An analysis filter of the survey with the id, response scope and flags and no condition; it
// selects again at the next selection (with the survey's items, once its statuses are stored).
TAnalysisFilter& AddTestAnalysisFilter(TSurvey& survey, int32_t id, uint8_t scope, bool includeOutOfQuota,
                                       bool displayedOnly);

} // namespace oxbrow
