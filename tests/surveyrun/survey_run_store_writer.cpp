// Writes the local store of the survey-run fixture (tests/surveyrun/SurveyRunFixture.h): account 7
// (its own root) with survey 12, whose campaign 3 holds respondent statuses 5 (answered in
// English) and 6 (a respondent whose address-book field 1 is "fr", answered in French), not
// started; with "live", survey 12 is the live-reply survey of the same file, with "texts" the
// respondent-text survey, with "mixed" the mixed-widget survey; with "before610" and "v100" it is
// the survey-run survey made as a document older than model version 610, or of version 100, and
// brought to the current model as the client brings a downloaded survey.
//
//     survey_run_store_writer <data folder> <installation key> [live|texts|mixed|before610|v100]
#include <iostream>
#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"
#include "tests/surveyrun/SurveyRunFixture.h"

using namespace oxbrow;

int main(int argc, char** argv) {
    const std::string kind = argc == 4 ? argv[3] : "";
    if (argc != 3 && kind != "live" && kind != "texts" && kind != "mixed" && kind != "before610" && kind != "v100") {
        std::cerr << "usage: survey_run_store_writer <data folder> <installation key> "
                     "[live|texts|mixed|before610|v100]\n";
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const std::string key = argv[2];
    try {
        auto account = std::make_unique<TUserAccount>();
        account->Settings.I = 7;
        account->Settings.R = 7;
        account->Settings.L = "field";
        std::unique_ptr<TSurvey> survey = kind == "live"    ? BuildLiveReplySurvey()
                                          : kind == "texts" ? BuildPageTextSurvey()
                                          : kind == "mixed" ? BuildMixedWidgetSurvey()
                                          : kind == "before610"
                                              ? BuildSurveyRunSurvey(TSurveyRunForm::Before610)
                                          : kind == "v100" ? BuildSurveyRunSurvey(TSurveyRunForm::Version100)
                                                           : BuildSurveyRunSurvey();
        // An older document is brought to the current model as the client brings a downloaded
        // survey before it keeps it: the store holds surveys of the current model only.
        if (kind == "before610" || kind == "v100") {
            bool olderThan423 = false;
            survey->UpgradeToCurrentModel("en", "", olderThan423, false, {}, {}, {}, nullptr, false, "");
        }
        account->SurveyHeaders.Add("12", new TSurveyHeader(12, nullptr, survey->Title));
        auto backup = TUserAccountBackup::CreateForAccount(folder, std::move(account));

        auto* campaign = dynamic_cast<TCampaign*>(survey->Campaigns().FindByKey("3"));
        auto surveyBackup = TSurveyBackup::CreateForSurvey(folder, std::move(survey), backup->Account());
        surveyBackup->LoadRespondentStatuses(key);
        auto status = std::make_shared<TRespondentStatus>(5);
        campaign->RespondentStatuses()->AddStatus(status->GetIDText(), status);
        TRespondent french;
        french.SetCustomField(SurveyRunLanguageField, "fr");
        auto frenchStatus = std::make_shared<TRespondentStatus>(6, &french);
        campaign->RespondentStatuses()->AddStatus(frenchStatus->GetIDText(), frenchStatus);
        campaign->LastStatusID = 6;
        backup->SurveyBackups.Add("12", surveyBackup.release());
        backup->SaveToFiles(key, true);
        CommitNewFiles(folder);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
