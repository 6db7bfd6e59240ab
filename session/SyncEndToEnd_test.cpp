// A whole synchronisation against the survey-server test double: a fresh client downloads an
// account's respondents, two surveys with their campaigns and statuses; answers, a new status
// and a respondent change made offline go up (with a 3 MB uploaded file in blocks); the server
// then holds what the client holds, a second synchronisation moves nothing but the change-log
// heads, and a survey whose digest matches the cache is not downloaded again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

#include "Commun/BytesAndFiles.h"
#include "Commun/Digests.h"
#include "Commun/ObjectForms.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "respondents/AddressBook.h"
#include "respondents/AnswerArrays.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondent.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UploadedFile.h"
#include "respondents/UserAccount.h"
#include "session/ComManager.h"
#include "session/SoapTransport.h"
#include "survey/Survey.h"
#include "tests/support/SurveyServerDouble.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::TSurveyServerDouble;

// Given both to SetSigningKey and to the server double, so the two sides work with the same key.
constexpr const char* Key = "E2N8C2V7B1M6X4Z9Q5W0E3R7T1Y8U2I7";
// The account used throughout. It appears as text in the server's holdings: "7" for the
// respondents and "7-12" for the statuses of survey 12.
constexpr int32_t UA = 7;

// The server double reports its records as hex of their binary form, so equal strings mean equal
// bytes.
std::string BinaryHex(const IBinarySerializable& object) {
    TMemoryStream stream;
    WriteBinaryObject(stream, object, 1024);
    return BytesToHex(stream.Bytes());
}

// Each folder gets its own settings file, so the office and the client are separate sessions on
// the same server.
std::unique_ptr<TComManager> LoggedIn(const TSurveyServerDouble& server, const fs::path& dir) {
    auto manager = std::make_unique<TComManager>(server.ServiceURL(), nullptr, false, "NumBackUp",
                                                 (dir / "client.ini").string());
    TSOAPSecureManager::TLoginOutcome outcome;
    // A refused login throws because the fatal gtest assertions cannot be used in a function that
    // returns a value.
    if (!manager->LoginUserAccount("alice", "Zq7-Secret-Pw", outcome, {0, 1}, false, "", ""))
        throw Exception("login refused");
    return manager;
}

std::unique_ptr<TRespondent> NewRespondent(int32_t id, const std::string& surname) {
    auto respondent = std::make_unique<TRespondent>();
    respondent->ID = id;
    respondent->Surname = surname;
    respondent->Email = surname + "@example.invalid";
    return respondent;
}

// The office's side: the account's surveys, campaigns, respondents and statuses on the server.
void SeedServer(TSurveyServerDouble& server, const fs::path& dir) {
    // Surveys and campaigns are planted through the double's control channel; respondents and
    // statuses follow further down through the ordinary posting calls, as an office program would
    // send them.
    json seed = {{"surveys", json::array()}, {"campaigns", json::array()}};
    TAllowedCampaigns allowed;
    // Survey 12 gets campaigns 3 and 4, and survey 14 gets campaign 5. The tests rely on these
    // numbers.
    for (auto [surveyID, name, campaigns] :
         {std::tuple{12, "Visitors", std::vector<int32_t>{3, 4}}, std::tuple{14, "Staff", std::vector<int32_t>{5}}}) {
        TSurvey survey;
        survey.ID = surveyID;
        survey.Name = name;
        seed["surveys"].push_back(
            {{"account", UA}, {"id", surveyID}, {"hex", BytesToHex(EncodedObjectToCompressedBytes(survey, 1024))}});
        // Campaigns are seeded as encoded text, whereas the survey above goes in as hex of its
        // compressed form. Each campaign is also entered in the list that answers
        // GetAllSurveysCampaignNames.
        for (int32_t id : campaigns) {
            TCampaign campaign;
            campaign.Settings.ID = id;
            campaign.Settings.Name = "Wave " + IntToStr(id);
            seed["campaigns"].push_back(
                {{"account", UA}, {"survey", surveyID}, {"id", id}, {"text", EncodedObjectToText(campaign, 1024)}});
            allowed.AddCampaign(surveyID, id, campaign.Settings.Name);
        }
    }
    server.Control(json{{"seed", seed}}.dump());
    server.Control(json{{"replies", {{"GetAllSurveysCampaignNames", EncodedObjectToText(allowed, 1024)}}}}.dump());

    std::unique_ptr<TComManager> office = LoggedIn(server, dir / "office");
    TLogRespondentCollection respondents;
    // Owns the three respondents for the whole function. The log entries and the statuses below
    // only point to them, so they must outlive both.
    std::vector<std::unique_ptr<TRespondent>> records;
    for (auto [id, name] : {std::pair{101, "Adeyemi"}, std::pair{102, "Brandt"}, std::pair{103, "Castillo"}}) {
        records.push_back(NewRespondent(id, name));
        auto* change = new TLogRespondent();
        change->RespondentID = id;
        change->Respondent = records.back().get();
        respondents.Add(IntToStr(id), change);
    }
    office->PostLogRespondent(UA, respondents);
    // The second argument is false here, unlike in the destructor of TClient: the respondents
    // belong to the records vector and are still needed for the statuses.
    respondents.ClearEntries(true, false);

    // Pairs of campaign and number of statuses: two for campaign 3, one for campaign 4 and three
    // for campaign 5. The first test expects the same counts after its download.
    for (auto [surveyID, campaigns] : {std::pair{12, std::vector<std::pair<int32_t, int>>{{3, 2}, {4, 1}}},
                                       std::pair{14, std::vector<std::pair<int32_t, int>>{{5, 3}}}}) {
        TLogRespondentStatusCollection log;
        for (auto [campaign, count] : campaigns) {
            auto* list = new TObjectCollection(1);
            for (int32_t id = 1; id <= count; ++id) {
                // Status n belongs to the respondent with id 100 + n, found at index n - 1: status
                // 2 refers to record 1, which is Brandt with id 102.
                auto status = std::make_shared<TRespondentStatus>(id, records[id - 1].get());
                status->CampaignID = campaign;
                status->RespondentID = 100 + id;
                list->Add(IntToStr(id), TLogRespondentStatus::CreateEntry(-1, id, campaign, lsmInsert, status).release());
            }
            log.Add(IntToStr(campaign), list);
        }
        std::vector<int32_t> noCampaigns, noStatuses;
        office->PostLogRespondentStatus(UA, surveyID, log, 1, false, noCampaigns, noStatuses, false);
    }
}

// The client: its surveys, address book, pending respondent log and last applied log ids.
struct TClient {
    std::map<int32_t, std::unique_ptr<TSurvey>> Surveys;
    // Declared before Book, which keeps a pointer to it, so it is destroyed after Book.
    TObjectCollection Respondents{1};
    TAdressBook Book;
    TLogRespondentCollection PendingRespondents;
    int32_t LastRespondentLog = 0;
    std::map<int32_t, int32_t> LastStatusLog;
    std::string Cache;

    TClient() { Book.Respondents = &Respondents; }
    // The pending entries hold clones made for the log that have no other owner, so both arguments
    // are true and the respondents go with their entries.
    ~TClient() { PendingRespondents.ClearEntries(true, true); }

    TCampaign& Campaign(int32_t survey, int32_t campaign) {
        return dynamic_cast<TCampaign&>(*Surveys.at(survey)->Campaigns().FindByKey(IntToStr(campaign)));
    }

    // The first download of a fresh store.
    void Download(TComManager& manager) {
        for (int32_t id : {12, 14}) {
            // The survey has to come first, because the statuses are then loaded into the
            // campaigns of this very object. Log id 0 asks for everything, and the returned id is
            // where the next synchronisation continues.
            Surveys[id] = manager.GetSurveyWithImagesDocumentsAndCampaigns(UA, id, nullptr, Cache);
            LastStatusLog[id] = manager.SynchronizeRespondentStatuses(UA, 0, nullptr, nullptr, *Surveys[id]);
        }
        LastRespondentLog = manager.SynchronizeRespondents(UA, 0, Book);
    }

    // A synchronisation: the pending logs go up, the server's changes come down, the surveys are
    // checked against the cache.
    void Synchronize(TComManager& manager) {
        // The client's own changes go up before anything is fetched. If a call throws, the steps
        // after it are skipped.
        manager.PostRespondentLogs(UA, PendingRespondents);
        for (auto& [id, survey] : Surveys)
            manager.PostAllRespondentStatusLogs(UA, *survey, false, true);
        // When the call throws, the assignment does not happen, so the old log id is kept and the
        // next synchronisation asks again from the same place.
        LastRespondentLog = manager.SynchronizeRespondents(UA, LastRespondentLog, Book);
        for (auto& [id, survey] : Surveys)
            LastStatusLog[id] = manager.SynchronizeRespondentStatuses(UA, LastStatusLog[id], nullptr, nullptr, *survey);
        for (auto& [id, survey] : Surveys)
            EXPECT_EQ(manager.GetASurvey(UA, id, Cache)->Name, survey->Name);
    }
};

// Every status and respondent of the client, byte for byte, and nothing else; gives the holdings.
json ExpectServerHoldsClient(TSurveyServerDouble& server, TClient& client) {
    const json holdings = json::parse(server.Control(R"({"holdings": true})"))["holdings"];
    for (int32_t surveyID : {12, 14}) {
        // Statuses are grouped by account and survey, for example "7-12", and within a group keyed
        // by campaign and status: "3-1" is status 1 of campaign 3.
        const json& held = holdings["statuses"][IntToStr(UA) + "-" + IntToStr(surveyID)];
        size_t clientCount = 0;
        for (int c = 0; c < client.Surveys[surveyID]->Campaigns().Count(); ++c) {
            auto& campaign = dynamic_cast<TCampaign&>(*client.Surveys[surveyID]->Campaigns().ObjectAt(c));
            TCampaignStatuses& statuses = *campaign.RespondentStatuses();
            for (int s = 0; s < statuses.Count(); ++s, ++clientCount) {
                const std::string key = IntToStr(campaign.Settings.ID) + "-" + IntToStr(statuses.StatusAt(s)->GetID());
                SCOPED_TRACE(key);
                EXPECT_TRUE(held.contains(key));
                // The lookup is guarded because operator[] on a constant json object must not be
                // used with a key that is absent. The failed expectation above has already
                // recorded the problem.
                if (held.contains(key)) {
                    EXPECT_EQ(held[key]["hex"], BinaryHex(*statuses.StatusAt(s)));
                }
            }
        }
        // Each client key was looked up in the server's group, so equal sizes also rule out
        // statuses that exist on the server alone. The respondents are checked in the same way
        // below.
        EXPECT_EQ(held.size(), clientCount);
    }
    for (int c = 0; c < client.Respondents.Count(); ++c)
        EXPECT_EQ(holdings["respondents"]["7"][client.Respondents.KeyAt(c)],
                  BinaryHex(dynamic_cast<TRespondent&>(*client.Respondents.ObjectAt(c))));
    EXPECT_EQ(holdings["respondents"]["7"].size(), static_cast<size_t>(client.Respondents.Count()));
    return holdings;
}

std::vector<std::string> Calls(TSurveyServerDouble& server) {
    std::vector<std::string> calls;
    const json all = json::parse(server.Control(R"({"calls": true})"));
    for (const json& call : all["calls"])
        calls.push_back(call[0]);
    return calls;
}

// A fresh folder of the office and the client, the server seeded from it.
fs::path SeededWorld(TSurveyServerDouble& server, const std::string& name) {
    // The process id keeps runs that happen at the same time apart. The folder is removed first in
    // case an earlier run with the same id did not reach its own clean-up.
    const fs::path dir = fs::temp_directory_path() / (name + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "office");
    fs::create_directories(dir / "client" / "data");
    // The setting outlives this function and applies to later connections too, so each test puts
    // the defaults back at its end.
    SetInternetTimeouts({5000, 5000, 5000});
    SeedServer(server, dir);
    return dir;
}

TEST(SyncEndToEnd, FreshDownloadOfflineChangesUploadAndAQuietSecondSynchronisation) {
    // Set before the server is seeded, because seeding already logs in and posts.
    SetSigningKey(Key);
    TSurveyServerDouble server(Key);
    const fs::path dir = SeededWorld(server, "oxbrow_e2e_");

    TClient client;
    client.Cache = (dir / "client" / "data").string();
    std::unique_ptr<TComManager> manager = LoggedIn(server, dir / "client");
    client.Download(*manager);
    EXPECT_EQ(client.Respondents.Count(), 3);
    EXPECT_EQ(client.Campaign(12, 3).RespondentStatuses()->Count(), 2);
    EXPECT_EQ(client.Campaign(12, 4).RespondentStatuses()->Count(), 1);
    EXPECT_EQ(client.Campaign(14, 5).RespondentStatuses()->Count(), 3);
    EXPECT_EQ(client.Campaign(14, 5).Settings.Name, "Wave 5");
    // Shows that downloaded statuses are tied to the right respondents: status 2 was posted for id
    // 102.
    EXPECT_EQ(client.Campaign(14, 5).RespondentStatuses()->FindStatus("2")->Respondent().Surname, "Brandt");

    // Offline: answers and a 3 MB file on a status, a new status, a respondent renamed.
    TCampaign& visitors = client.Campaign(12, 3);
    // The campaign and the log entry below share this one status object, so what is sent is also
    // what the client holds for the final comparison.
    std::shared_ptr<TRespondentStatus> answered = visitors.RespondentStatuses()->FindStatus("1");
    answered->Answers().Add(10, 100);
    answered->Answers().Add(11, 111);
    answered->OpenTexts().SetText(112, "Friendly staff");
    TBytes upload(3000000);
    // The pattern repeats every 256 bytes, and 300,000 is not a multiple of 256. Neighbouring
    // blocks therefore differ, and swapping two of them would change the MD5 checked below.
    for (size_t i = 0; i < upload.size(); ++i)
        upload[i] = static_cast<uint8_t>(i * 31 + 7);
    auto file = std::make_unique<TUploadedFile>();
    // The content is assigned directly, not through SetContent, so the stored size has to be set
    // by hand. The server's MD5 is later compared with that of these same bytes.
    file->Content = upload;
    file->StoredSize = static_cast<int32_t>(upload.size());
    file->Name = "plan.pdf";
    answered->GetOrCreateUploadedFiles().Add("77", file.release());
    visitors.AddLogEntry("1", TLogRespondentStatus::CreateEntry(-1, 1, 3, lsmUpdate, answered));

    TCampaign& staff = client.Campaign(14, 5);
    // Campaign 5 was seeded with statuses 1 to 3, so id 4 is new and its log entry is an
    // insertion. The same object goes into the campaign and into the log.
    auto added =
        std::make_shared<TRespondentStatus>(4, dynamic_cast<const TRespondent*>(client.Respondents.FindByKey("103")));
    added->CampaignID = 5;
    added->Answers().Add(20, 200);
    staff.RespondentStatuses()->AddStatus("4", added);
    staff.AddLogEntry("4", TLogRespondentStatus::CreateEntry(-1, 4, 5, lsmInsert, added));

    // The log gets a clone that it owns, while the respondent in the client's collection is
    // renamed separately. Without the second change the client would differ from the server in the
    // final comparison.
    auto renamed = dynamic_cast<TRespondent&>(*client.Respondents.FindByKey("102")).Clone();
    renamed->Surname = "Brandt-Moreau";
    dynamic_cast<TRespondent&>(*client.Respondents.FindByKey("102")).Surname = "Brandt-Moreau";
    auto* change = new TLogRespondent();
    change->RespondentID = 102;
    change->Mode = lrmReplace;
    change->Respondent = renamed.release();
    client.PendingRespondents.Add("102", change);

    client.Synchronize(*manager);
    // An entry leaves its pending log once it has been posted, so empty logs show that nothing is
    // waiting to be sent again.
    EXPECT_EQ(visitors.PendingLog().Count(), 0);
    EXPECT_EQ(staff.PendingLog().Count(), 0);
    EXPECT_EQ(client.PendingRespondents.Count(), 0);

    // The server now holds exactly what the client holds.
    const json holdings = ExpectServerHoldsClient(server, client);
    const json& answers = holdings["statuses"]["7-12"]["3-1"];
    EXPECT_EQ(answers["answers"], json::parse("[[10, 100], [11, 111]]")); // each answer once
    EXPECT_EQ(answers["open"], json::parse(R"([[112, "Friendly staff"]])"));
    EXPECT_EQ(answers["files"], json::array({"77"}));
    EXPECT_EQ(holdings["statuses"]["7-14"]["5-4"]["answers"], json::parse("[[20, 200]]"));
    EXPECT_EQ(holdings["respondents"]["7"].size(), 3u);
    // The file went in ten blocks of 300,000 bytes, whole.
    ASSERT_EQ(holdings["uploads"].size(), 1u);
    // Parentheses matter here: they make ten elements of 300,000 each, together the 3,000,000
    // bytes of the file. Braces would make a list of two numbers.
    EXPECT_EQ(holdings["uploads"][0]["blocks"], json(std::vector<int>(10, 300000)));
    EXPECT_EQ(holdings["uploads"][0]["md5"], MD5DigestToHex(MD5OfBuffer(upload.data(), upload.size())));
    EXPECT_NE(std::string(holdings["uploads"][0]["header"]).find("3_1_77_1"), std::string::npos);

    // A second synchronisation: only the change-log heads and the survey digests travel.
    server.Control(R"({"forget_calls": true})");
    client.Synchronize(*manager);
    // The order follows Synchronize: one group of three calls for the respondents, one such group
    // for each of the two surveys, then one digest check per survey, eleven in all. No posting
    // call appears because the pending logs are empty.
    const std::vector<std::string> expected = {
        "GetFirstIDLogRespondent",       "GetLastIDLogRespondent", "GetLogRespondent",
        "GetFirstIDLogRespondentStatus", "GetLastIDLogRespondentStatus", "GetLogRespondentStatus",
        "GetFirstIDLogRespondentStatus", "GetLastIDLogRespondentStatus", "GetLogRespondentStatus",
        "VerifySurveyHash",              "VerifySurveyHash"};
    EXPECT_EQ(Calls(server), expected);

    // The manager goes first, while its settings are still in force. Timeouts and signing key are
    // shared by the whole process and are reset so that the next test starts without them.
    manager.reset();
    SetInternetTimeouts({});
    SetSigningKey("");
    fs::remove_all(dir);
}

// For each step of a synchronisation in turn, the connection drops there on every try; the
// next synchronisation completes and the server holds every answer exactly once.
TEST(SyncEndToEnd, EveryStepDroppedThenTheNextSynchronisationCompletes) {
    SetSigningKey(Key);
    TSurveyServerDouble server(Key);
    const fs::path dir = SeededWorld(server, "oxbrow_e2e_faults_");
    TClient client;
    client.Cache = (dir / "client" / "data").string();
    std::unique_ptr<TComManager> manager = LoggedIn(server, dir / "client");
    client.Download(*manager);

    // The operations a synchronisation with pending changes goes through, twelve in all, hence
    // twelve rounds. Each is made to fail once, while the client and the server keep their state
    // from round to round.
    const std::vector<std::string> steps = {
        "PostLogRespondent",       "PostBlocUploadedFileHeader",    "PostBlocUploadedFile",
        "PostLogRespondentStatus", "GetFirstIDLogRespondent",       "GetLastIDLogRespondent",
        "GetLogRespondent",        "GetFirstIDLogRespondentStatus", "GetLastIDLogRespondentStatus",
        "GetLogRespondentStatus",  "GetThoseRespondentStatus",      "VerifySurveyHash"};
    // The answers entered so far, kept apart from the client's objects as an independent record of
    // what the server should end up with.
    std::set<std::pair<int32_t, int32_t>> given;
    int32_t round = 0;
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        ++round;
        // Offline: one more answer and one more file on status 1 of campaign 3, a renamed respondent.
        TCampaign& visitors = client.Campaign(12, 3);
        std::shared_ptr<TRespondentStatus> status = visitors.RespondentStatuses()->FindStatus("1");
        // Question and answer numbers differ in each round: (31, 3001) in the first and (42, 3012)
        // in the last. A lost or doubled answer can therefore be traced to its round.
        status->Answers().Add(30 + round, 3000 + round);
        given.emplace(30 + round, 3000 + round);
        auto file = std::make_unique<TUploadedFile>();
        file->Content = TBytes(1000, static_cast<uint8_t>(round));
        file->StoredSize = 1000;
        // The keys run from 501 to 512, so the files add up on the one status and none replaces
        // another.
        status->GetOrCreateUploadedFiles().Add(IntToStr(500 + round), file.release());
        visitors.AddLogEntry("1", TLogRespondentStatus::CreateEntry(-1, 1, 3, lsmUpdate, status));
        auto& held = dynamic_cast<TRespondent&>(*client.Respondents.FindByKey("101"));
        // The name is set before the clone is taken, so the log entry and the client's own
        // respondent carry the same value.
        held.FirstName = "Round " + IntToStr(round);
        auto* change = new TLogRespondent();
        change->RespondentID = 101;
        change->Mode = lrmReplace;
        change->Respondent = held.Clone().release();
        client.PendingRespondents.Add("101", change);

        // The drop is set for three hits, so that tries repeated for the same operation fail as
        // well.
        server.Inject(json{{"op", step}, {"kind", "drop"}, {"after", 40}, {"times", 3}}.dump());
        EXPECT_ANY_THROW(client.Synchronize(*manager));
        // Removes whatever is left of the fault, so the second synchronisation runs undisturbed.
        // It starts from whatever the broken one left: logs already posted or still pending, and
        // log ids that may or may not have moved on.
        server.Control(R"({"clear_faults": true})");
        client.Synchronize(*manager);
        EXPECT_EQ(visitors.PendingLog().Count(), 0);
        EXPECT_EQ(client.PendingRespondents.Count(), 0);
    }
    const json holdings = ExpectServerHoldsClient(server, client);
    // A multiset keeps repeats. If an answer had been stored twice after a repeated post, a plain
    // set would hide it and the comparison would still succeed.
    std::multiset<std::pair<int32_t, int32_t>> answers;
    for (const json& pair : holdings["statuses"]["7-12"]["3-1"]["answers"])
        answers.emplace(pair[0], pair[1]);
    const std::multiset<std::pair<int32_t, int32_t>> once(given.begin(), given.end());
    EXPECT_EQ(answers, once);
    // The last of the twelve rounds wrote this name. The comparison with the server's holdings
    // above covers the same respondent there.
    EXPECT_EQ(dynamic_cast<TRespondent&>(*client.Respondents.FindByKey("101")).FirstName, "Round 12");

    manager.reset();
    SetInternetTimeouts({});
    SetSigningKey("");
    fs::remove_all(dir);
}

// A download of every respondent that fails on the way leaves the book the respondents it held,
// and none of its group members refers to a respondent that is gone.
TEST(SyncEndToEnd, AFailedRespondentDownloadKeepsTheBooksRespondentsAndItsGroupsBound) {
    SetSigningKey(Key);
    TSurveyServerDouble server(Key);
    const fs::path dir = SeededWorld(server, "oxbrow_e2e_book_");
    TClient client;
    client.Cache = (dir / "client" / "data").string();
    std::unique_ptr<TComManager> manager = LoggedIn(server, dir / "client");
    client.Download(*manager);
    // The book's first group. RefreshGroups fills it with the three respondents, and its members
    // are expected to be the very objects in the client's collection.
    TGroup& contacts = *client.Book.Root().GroupAt(0);

    // Three operations of a full download, each broken in turn, so the failure comes at different
    // points of the replacement.
    for (const char* step : {"GetLastIDLogRespondent", "GetCountRespondent", "GetRespondent"}) {
        SCOPED_TRACE(step);
        // The successful download at the end of the previous round may have replaced the
        // respondents, so the group is bound anew and its size confirmed before the next fault.
        client.Book.RefreshGroups();
        ASSERT_EQ(contacts.Members.Count(), 3);
        server.Inject(json{{"op", step}, {"kind", "drop"}, {"after", 40}, {"times", 3}}.dump());
        // Log id 0 asks for all respondents again, not just for changes, which is the case where
        // the book's content is at stake.
        EXPECT_ANY_THROW(manager->SynchronizeRespondents(UA, 0, client.Book));
        server.Control(R"({"clear_faults": true})");
        EXPECT_EQ(client.Respondents.Count(), 3);
        for (int i = 0; i < contacts.Members.Count(); ++i) {
            const TModelObject* member = contacts.Members.ObjectAt(i);
            bool held = false;
            for (int r = 0; r < client.Respondents.Count(); ++r)
                held = held || client.Respondents.ObjectAt(r) == member;
            EXPECT_TRUE(held) << "member " << contacts.Members.KeyAt(i);
        }
        // With the fault cleared the same full download has to succeed, which also leaves the book
        // complete for the next step.
        client.LastRespondentLog = manager->SynchronizeRespondents(UA, 0, client.Book);
    }

    manager.reset();
    SetInternetTimeouts({});
    SetSigningKey("");
    fs::remove_all(dir);
}

} // namespace
} // namespace oxbrow
