// The office's side of the client's survey run (tests/client/client_survey_test.py), written to
// the survey-server test double:
// - through the service, logged in as the root account alice (7): respondent 101 "Adeyemi",
//   in campaign 3 of survey 12 respondent status 1 for him, not started, and the survey's picture;
// - printed as the double's /control command (JSON) for the test to send: survey 12 (the
//   survey-run fixture reduced to two pages: page 10, then, for "No", page 30 with "finish"), its
//   campaign 3, the collector account "field" (40, root 7) that may use that campaign, and the
//   address books of both accounts.
//
//     client_survey_seeder <service address> <signing key> <folder for the office's settings>
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Commun/BytesAndFiles.h"
#include "Commun/Digests.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ObjectForms.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/LogRespondent.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UserAccount.h"
#include "session/ComManager.h"
#include "session/SoapTransport.h"
#include "survey/RandomRotatePages.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"
#include "tests/surveyrun/SurveyRunFixture.h"

using namespace oxbrow;
using nlohmann::json;

namespace {

constexpr int32_t Root = 7;
constexpr int32_t Collector = 40;
constexpr int32_t SurveyID = 12;
constexpr int32_t CampaignID = 3;

std::string AccountText() {
    TUserAccount account(1);
    account.Settings.I = Collector;
    account.Settings.R = Root;
    account.Settings.L = "field";
    account.Settings.P = "Field-Pw-4471";
    account.SurveyHeaders.Add(std::to_string(SurveyID), new TSurveyHeader(SurveyID, nullptr, "Pets and colours"));
    account.AllowedSurveys.Add(std::to_string(SurveyID), nullptr);
    account.AllowedCampaigns().AddCampaign(SurveyID, CampaignID, "Field run");
    return EncodedObjectToText(account, 1024);
}

void PostOfficeSide(const std::string& service, const std::string& folder, TSurvey& survey) {
    TComManager office(service, nullptr, false, "NumBackUp", folder + "/office.ini");
    TSOAPSecureManager::TLoginOutcome outcome;
    if (!office.LoginUserAccount("alice", "Zq7-Secret-Pw", outcome, {0, 1}, false, "", ""))
        throw Exception("the office login was refused");

    TRespondent respondent;
    respondent.ID = 101;
    respondent.FirstName = "Ada";
    respondent.Surname = "Adeyemi";
    TLogRespondentCollection respondents;
    auto* change = new TLogRespondent();
    change->RespondentID = respondent.ID;
    change->Respondent = &respondent;
    respondents.Add("101", change);
    office.PostLogRespondent(Root, respondents);
    respondents.ClearEntries(true, false);

    TLogRespondentStatusCollection log;
    auto status = std::make_shared<TRespondentStatus>(1, &respondent);
    status->CampaignID = CampaignID;
    status->RespondentID = respondent.ID;
    auto* list = new TObjectCollection(1);
    list->Add("1", TLogRespondentStatus::CreateEntry(-1, 1, CampaignID, lsmInsert, status).release());
    log.Add(std::to_string(CampaignID), list);
    std::vector<int32_t> noCampaigns, noStatuses;
    office.PostLogRespondentStatus(Root, SurveyID, log, 1, false, noCampaigns, noStatuses, false);
    office.PostMissingImages(Root, survey); // the buttons' picture
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: client_survey_seeder <service address> <signing key> <folder>\n";
        return 2;
    }
    try {
        SetSigningKey(argv[2]);
        std::unique_ptr<TSurvey> survey = BuildSurveyRunSurvey();
        survey->LogicTree().RotationGroups().Clear();
        survey->LogicTree().ThenList().Remove("40");
        survey->LogicTree().ThenList().Remove("15"); // "Yes" leads nowhere else
        auto* campaign = dynamic_cast<TCampaign*>(survey->Campaigns().FindByKey(std::to_string(CampaignID)));
        if (campaign == nullptr)
            throw Exception("the fixture has no campaign 3");
        PostOfficeSide(argv[1], argv[3], *survey);
        TAllowedCampaigns allowed;
        allowed.AddCampaign(SurveyID, CampaignID, campaign->Settings.Name);

        TAdressBook book;
        const std::string bookText = EncodedObjectToText(book, 1024);
        json seed = {
            {"surveys", {{{"account", Root}, {"id", SurveyID},
                          {"hex", BytesToHex(EncodedObjectToCompressedBytes(*survey, 1024))}}}},
            {"campaigns", {{{"account", Root}, {"survey", SurveyID}, {"id", CampaignID},
                            {"text", EncodedObjectToText(*campaign, 1024)}}}},
            {"address_books", {{{"account", Root}, {"text", bookText}}, {{"account", Collector}, {"text", bookText}}}},
            {"accounts", {{{"id", Collector}, {"login", "field"}, {"password", "Field-Pw-4471"}, {"trans", 300},
                           {"text", AccountText()}}}},
        };
        std::cout << json{{"seed", seed}, {"replies", {{"GetAllSurveysCampaignNames", EncodedObjectToText(allowed, 1024)}}}}
                         .dump()
                  << "\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
