// Synchronising 10,000 respondent statuses of five answers each against the survey-server test
// double: the upload of their pending changes and a full download into a fresh survey. The
// items-per-second figure is statuses per second (the double, written in Python, takes its share).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Commun/Digests.h"
#include "Commun/RunTimeText.h"
#include "respondents/AnswerArrays.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UserAccount.h"
#include "session/ComManager.h"
#include "session/SoapTransport.h"
#include "survey/Survey.h"
#include "tests/support/SurveyServerDouble.h"

namespace {

using namespace oxbrow;

// Given both to SetSigningKey and to the server double, so that the client and the double work
// with the same key.
constexpr const char* Key = "B3N8C2V7B1M6X4Z9Q5W0E3R7T1Y8U2I9";
constexpr int StatusCount = 10000;

// The process id keeps simultaneous runs apart and gives the same path on each call within one
// run.
std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() / ("oxbrow_bench_sync_" + std::to_string(::getpid()));
}

// The folder of one benchmark run (the client's settings file), removed when the run ends.
struct TRunFolder {
    TRunFolder() { std::filesystem::create_directories(Folder()); }
    ~TRunFolder() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    }
    TRunFolder(const TRunFolder&) = delete;
    TRunFolder& operator=(const TRunFolder&) = delete;
};

// A TRunFolder must be alive, since the settings file lies in its folder. A refused login throws,
// so that no benchmark goes on to time a client that is not logged in.
std::unique_ptr<TComManager> LoggedIn(const test::TSurveyServerDouble& server) {
    auto manager = std::make_unique<TComManager>(server.ServiceURL(), nullptr, false, "NumBackUp",
                                                 (Folder() / "client.ini").string());
    TSOAPSecureManager::TLoginOutcome outcome;
    if (!manager->LoginUserAccount("alice", "Zq7-Secret-Pw", outcome, {0, 1}, false, "", ""))
        throw Exception("login refused");
    return manager;
}

// A survey with one campaign; with pending set, 10,000 new statuses waiting to be sent.
std::unique_ptr<TSurvey> Survey(bool pending) {
    auto survey = std::make_unique<TSurvey>();
    survey->ID = 12;
    auto campaign = std::make_unique<TCampaign>();
    campaign->Settings.ID = 3;
    // Attached in both cases: the loop below adds to it, and with pending false the campaign
    // starts with an empty collection.
    campaign->SetRespondentStatuses(new TCampaignStatuses(), true);
    // Because pending is part of the condition, false means that the loop never runs.
    for (int32_t id = 1; pending && id <= StatusCount; ++id) {
        auto status = std::make_shared<TRespondentStatus>(id);
        status->CampaignID = 3;
        // Each question has its own block of ten answer ids, of which id % 7 picks one of the
        // first seven: status 9 answers question 103 with 1000 + 30 + 2 = 1032.
        for (int32_t q = 0; q < 5; ++q)
            status->Answers().Add(100 + q, 1000 + q * 10 + id % 7);
        // The collection and the log entry are given the same shared status, not two copies.
        campaign->RespondentStatuses()->AddStatus(IntToStr(id), status);
        campaign->AddLogEntry(IntToStr(id), TLogRespondentStatus::CreateEntry(-1, id, 3, lsmInsert, status));
    }
    survey->Campaigns().Add("3", campaign.release());
    return survey;
}

void BM_SyncStatusesUp(benchmark::State& state) {
    SetSigningKey(Key);
    TRunFolder folder;
    test::TSurveyServerDouble server(Key);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a reset double and a survey whose changes are still pending, as the
        // previous ones have been posted. The login comes after the reset, so it is made against
        // the double's new state.
        server.Reset();
        std::unique_ptr<TComManager> manager = LoggedIn(server);
        std::unique_ptr<TSurvey> survey = Survey(true);
        state.ResumeTiming();
        manager->PostAllRespondentStatusLogs(7, *survey, false, true);
    }
    state.SetItemsProcessed(state.iterations() * StatusCount);
}
BENCHMARK(BM_SyncStatusesUp)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SyncStatusesDown(benchmark::State& state) {
    SetSigningKey(Key);
    // Declared first and so destroyed last, after the manager that was given a settings path
    // inside it.
    TRunFolder folder;
    test::TSurveyServerDouble server(Key);
    std::unique_ptr<TComManager> manager = LoggedIn(server);
    std::unique_ptr<TSurvey> sent = Survey(true);
    // A single upload outside the loop provides the statuses that the iterations then download.
    manager->PostAllRespondentStatusLogs(7, *sent, false, true);
    for (auto _ : state) {
        state.PauseTiming();
        // Each download starts from a survey without statuses; reusing one would time the update
        // of a collection already filled.
        std::unique_ptr<TSurvey> fresh = Survey(false);
        state.ResumeTiming();
        manager->SynchronizeRespondentStatuses(7, 0, nullptr, nullptr, *fresh);
        benchmark::DoNotOptimize(fresh.get());
    }
    state.SetItemsProcessed(state.iterations() * StatusCount);
}
BENCHMARK(BM_SyncStatusesDown)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
