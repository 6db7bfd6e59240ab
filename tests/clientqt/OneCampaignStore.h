// A local store for the main window's tests: one account (7, "alice") holding survey 12
// "Customers" and its campaign 3 "Spring", with a status for each surname given.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UserAccount.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"

namespace oxbrow {

// The statuses have the ids 1, 2, ... in the surnames' order and the answer date given; their
// respondents are added to people, which must outlive the store.
inline std::unique_ptr<TUserAccountBackup> OneCampaignStore(const std::string& folder,
                                                            std::initializer_list<const char*> surnames,
                                                            std::vector<std::unique_ptr<TRespondent>>& people,
                                                            const std::string& answerDate = "") {
    auto account = std::make_unique<TUserAccount>();
    account->Settings.I = account->Settings.R = 7;
    account->Settings.L = "alice";
    auto backup = TUserAccountBackup::CreateForAccount(folder, std::move(account));
    auto survey = std::make_unique<TSurvey>();
    survey->ID = 12;
    survey->Name = "Customers";
    auto* campaign = new TCampaign();
    campaign->Settings.ID = 3;
    campaign->Settings.Name = "Spring";
    survey->Campaigns().Add("3", campaign);
    auto surveyBackup = TSurveyBackup::CreateForSurvey(folder, std::move(survey), backup->Account());
    surveyBackup->LoadRespondentStatuses("key");
    for (const char* surname : surnames) {
        people.push_back(std::make_unique<TRespondent>());
        people.back()->Surname = surname;
        auto status = std::make_shared<TRespondentStatus>(int32_t(people.size()), people.back().get(), -1, 0);
        status->AnswerDate = answerDate;
        campaign->RespondentStatuses()->AddStatus(status->GetIDText(), status);
    }
    backup->SurveyBackups.Add("12", surveyBackup.release());
    return backup;
}

} // namespace oxbrow
