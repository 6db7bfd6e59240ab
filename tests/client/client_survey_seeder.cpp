// The office's side of the client's survey run (tests/client/client_survey_test.py), written to
// the survey-server test double:
// - through the service, logged in as the root account alice (7): respondent 101 "Adeyemi",
//   in campaign 3 of survey 12 respondent status 1 for him, not started, and the survey's picture;
// - printed as the double's /control command (JSON) for the test to send: survey 12 (the
//   survey-run fixture reduced to two pages: page 10, then, for "No", page 30 with "finish"), its
//   campaign 3, the collector account "field" (40, root 7) that may use that campaign, and the
//   address books of both accounts.
// With --demo (scripts/try-demo), the collector account is "demo" and the survey keeps all four
// pages of the fixture (its branch and its rotation), with three respondents to answer it.
// With --uploads (the client's kill tests), the survey has three pages: page 10, for "Yes" the
// upload of page 20, then page 30 with "finish"; the campaign has twelve respondents. With
// --checks, the same, and the upload question has a file-type check (every type accepted) with
// no message of its own, so that the account's upload limit applies to it.
// With --languages=<form> (the client's language test), the survey of two pages is stored in that
// form ("current", "before610" or "v100", tests/surveyrun/SurveyRunFixture.h), which the client
// brings to the current model, and the campaign has two respondents: Adeyemi (status 1) and Dubois
// (status 2), whose address-book field 1 is "fr" and who answers in French.
// The survey is in English and French: a respondent whose address-book field 1 is "fr" answers in
// French (in the demo, Costa).
//
//     client_survey_seeder [--demo|--uploads|--checks|--languages=<form>] <service address>
//                          <signing key> <folder for the office's settings>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Commun/BytesAndFiles.h"
#include "Commun/Digests.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ObjectForms.h"
#include "items/DrawingItem.h"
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
#include "styling/AttributeList.h"
#include "styling/ValidationAttributes.h"
#include "survey/RandomRotatePages.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLogic.h"
#include "tests/surveyrun/SurveyRunFixture.h"

using namespace oxbrow;
using nlohmann::json;

namespace {

constexpr int32_t Root = 7;
constexpr int32_t Collector = 40;
constexpr int32_t SurveyID = 12;
constexpr int32_t CampaignID = 3;

// The respondents of the campaign with uploads, in the order of their statuses.
const char* const UploadSurnames[] = {"Adams", "Baker", "Clark", "Davis", "Evans", "Foster",
                                      "Green", "Hughes", "Irwin", "Jones", "King",  "Lewis"};

// The collector account the client logs in with.
struct TCollector {
    std::string Login;
    std::string Password;
};

// The respondents of the campaign, each with a status to answer (ids from 1).
struct TPerson {
    int32_t ID;
    const char* FirstName;
    const char* Surname;
    bool French = false;
};

std::string AccountText(const TCollector& collector) {
    TUserAccount account(1);
    account.Settings.I = Collector;
    account.Settings.R = Root;
    account.Settings.L = collector.Login;
    account.Settings.P = collector.Password;
    account.SurveyHeaders.Add(std::to_string(SurveyID), new TSurveyHeader(SurveyID, nullptr, "Pets and colours"));
    account.AllowedSurveys.Add(std::to_string(SurveyID), nullptr);
    account.AllowedCampaigns().AddCampaign(SurveyID, CampaignID, "Field run");
    return EncodedObjectToText(account, 1024);
}

void PostOfficeSide(const std::string& service, const std::string& folder, TSurvey& survey,
                    const std::vector<TPerson>& people) {
    TComManager office(service, nullptr, false, "NumBackUp", folder + "/office.ini");
    TSOAPSecureManager::TLoginOutcome outcome;
    if (!office.LoginUserAccount("alice", "Zq7-Secret-Pw", outcome, {0, 1}, false, "", ""))
        throw Exception("the office login was refused");

    std::vector<std::unique_ptr<TRespondent>> respondents;
    TLogRespondentCollection changes;
    for (const TPerson& person : people) {
        auto respondent = std::make_unique<TRespondent>();
        respondent->ID = person.ID;
        respondent->FirstName = person.FirstName;
        respondent->Surname = person.Surname;
        if (person.French)
            respondent->SetCustomField(SurveyRunLanguageField, "fr");
        auto* change = new TLogRespondent();
        change->RespondentID = respondent->ID;
        change->Respondent = respondent.get();
        changes.Add(std::to_string(person.ID), change);
        respondents.push_back(std::move(respondent));
    }
    office.PostLogRespondent(Root, changes);
    changes.ClearEntries(true, false);

    TLogRespondentStatusCollection log;
    auto* list = new TObjectCollection(1);
    int32_t statusID = 0;
    for (const auto& respondent : respondents) {
        ++statusID;
        auto status = std::make_shared<TRespondentStatus>(statusID, respondent.get());
        status->CampaignID = CampaignID;
        status->RespondentID = respondent->ID;
        list->Add(std::to_string(statusID),
                  TLogRespondentStatus::CreateEntry(-1, statusID, CampaignID, lsmInsert, status).release());
    }
    log.Add(std::to_string(CampaignID), list);
    std::vector<int32_t> noCampaigns, noStatuses;
    office.PostLogRespondentStatus(Root, SurveyID, log, 1, false, noCampaigns, noStatuses, false);
    office.PostMissingImages(Root, survey); // the buttons' picture
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool demo = !arguments.empty() && arguments[0] == "--demo";
    const bool checks = !arguments.empty() && arguments[0] == "--checks";
    const bool uploads = checks || (!arguments.empty() && arguments[0] == "--uploads");
    const std::string formOption = "--languages=";
    const bool languages = !arguments.empty() && arguments[0].starts_with(formOption);
    const std::string form = languages ? arguments[0].substr(formOption.size()) : "current";
    if (demo || uploads || languages)
        arguments.erase(arguments.begin());
    if (arguments.size() != 3 || (form != "current" && form != "before610" && form != "v100")) {
        std::cerr << "usage: client_survey_seeder [--demo|--uploads|--checks|--languages=<form>] <service address> "
                     "<signing key> <folder>\n";
        return 2;
    }
    const TCollector collector = demo ? TCollector{"demo", "Demo-Pw-2468"} : TCollector{"field", "Field-Pw-4471"};
    std::vector<TPerson> people{{101, "Ada", "Adeyemi"}};
    if (demo)
        people = {{101, "Ada", "Adeyemi"}, {102, "Bruno", "Costa", true}, {103, "Li", "Chen"}};
    if (languages)
        people = {{101, "Ada", "Adeyemi"}, {102, "Claire", "Dubois", true}};
    if (uploads) {
        people.clear();
        for (int32_t i = 0; i < 12; ++i)
            people.push_back({101 + i, "Field", UploadSurnames[i]});
    }
    try {
        SetSigningKey(arguments[1]);
        std::unique_ptr<TSurvey> survey = BuildSurveyRunSurvey(form == "before610" ? TSurveyRunForm::Before610
                                                               : form == "v100"    ? TSurveyRunForm::Version100
                                                                                   : TSurveyRunForm::Current);
        if (!demo) {
            survey->LogicTree().RotationGroups().Clear();
            survey->LogicTree().ThenList().Remove("40");
            if (!uploads)
                survey->LogicTree().ThenList().Remove("15"); // "Yes" leads nowhere else
        }
        if (checks) {
            TSurvey::TQuestionSources sources;
            sources.Pages = true;
            auto* upload = dynamic_cast<TDrawingItem*>(survey->GetQuestionItems(sources)->FindByKey("4"));
            if (upload == nullptr)
                throw Exception("the fixture has no upload question 4");
            upload->Attributes().ReplaceAttribute(std::make_unique<TQuestionFileTypeAttribute>());
        }
        auto* campaign = dynamic_cast<TCampaign*>(survey->Campaigns().FindByKey(std::to_string(CampaignID)));
        if (campaign == nullptr)
            throw Exception("the fixture has no campaign 3");
        PostOfficeSide(arguments[0], arguments[2], *survey, people);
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
            {"accounts", {{{"id", Collector}, {"login", collector.Login}, {"password", collector.Password},
                           {"trans", 300}, {"text", AccountText(collector)}}}},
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
