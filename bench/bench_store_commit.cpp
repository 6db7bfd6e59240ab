// The local store beside 200 MB of uploaded files waiting to be sent (forty files of 5 MB, as
// photographs that do not compress):
// - a commit of one changed status file, which does not touch the uploads (target: well under
//   100 ms whatever the size of the rest of the store);
// - the auto-save after a page was answered: the account's log files written and committed, with
//   each waiting upload in the log (target: under 50 ms; an upload already in its file is not
//   written again);
// - the start-up after a synchronisation that stopped before its commit: recovery, the part backup
//   of the uncommitted files and the pruning of the archives, as the client runs them at start.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Commun/DiskSync.h"
#include "Commun/RunTimeText.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UploadedFile.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/StoreBackup.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"

namespace {

using namespace oxbrow;

constexpr const char* InstallationKey = "{0F4C1E2A-9B7D-4E31-A6C8-5D2B7F903E11}";

// A temporary folder of the run, with the data folder "bck/" and the archive folder "archive/" in
// it; removed with everything in it when the run ends.
struct TBenchFolder {
    explicit TBenchFolder(const std::string& name)
        : Root(std::filesystem::temp_directory_path() / ("oxbrow_bench_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "bck");
        std::filesystem::create_directories(Root / "archive");
    }
    ~TBenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;
    std::string Data() const { return (Root / "bck").string() + "/"; }
    std::string Archive() const { return (Root / "archive").string() + "/"; }
    std::filesystem::path Root;
};

constexpr int UploadCount = 40;
constexpr size_t UploadSize = 5 * 1024 * 1024;
constexpr size_t StatusFileSize = 64 * 1024;

void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that do not compress, different for each seed.
std::vector<char> Noise(size_t size, uint64_t seed) {
    std::vector<char> bytes(size);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 56);
    }
    return bytes;
}

void BM_CommitOneStatusFileBeside200MBOfUploads(benchmark::State& state) {
    TBenchFolder folder("commit");
    const std::filesystem::path root = folder.Root / "bck";
    const std::string data = folder.Data();
    for (int i = 0; i < UploadCount; ++i)
        WriteBytes(root / ("5_12_3_" + std::to_string(100 + i) + "_77.tuf"), Noise(UploadSize, i + 1));
    for (const char* name : {"UA5.srz", "RB5.srz", "SRV5-12.srz", "OXI.srz", "RS5-12.srz", "LRS5-12-3.srz"})
        WriteBytes(root / name, Noise(StatusFileSize, name[0]));
    const std::vector<char> status = Noise(StatusFileSize, 99);

    for (auto _ : state) {
        state.PauseTiming();
        WriteBytes(root / "NEW-RS5-12.srz", status);
        state.ResumeTiming();
        CommitNewFiles(data);
    }
}
BENCHMARK(BM_CommitOneStatusFileBeside200MBOfUploads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Account 7 with survey 12 whose campaign 3 holds forty statuses, each with a pending change that
// carries an upload of 5 MB (bytes as they are stored, given directly: nothing to compress).
std::unique_ptr<TUserAccountBackup> StoreWithWaitingUploads(const std::string& data) {
    auto account = std::make_unique<TUserAccount>();
    account->Settings.I = account->Settings.R = 7;
    account->Settings.L = "alice";
    account->SurveyHeaders.Add("12", new TSurveyHeader(12, nullptr, "Customers"));
    auto store = TUserAccountBackup::CreateForAccount(data, std::move(account));
    auto survey = std::make_unique<TSurvey>();
    survey->ID = 12;
    auto* campaign = new TCampaign();
    campaign->Settings.ID = 3;
    survey->Campaigns().Add("3", campaign);
    auto backup = TSurveyBackup::CreateForSurvey(data, std::move(survey), store->Account());
    backup->LoadRespondentStatuses(InstallationKey); // attaches the campaign's status collection
    for (int32_t id = 1; id <= UploadCount; ++id) {
        auto status = std::make_shared<TRespondentStatus>(id);
        auto file = std::make_unique<TUploadedFile>();
        const std::vector<char> bytes = Noise(UploadSize, static_cast<uint64_t>(id));
        file->Content.assign(bytes.begin(), bytes.end());
        file->StoredSize = static_cast<int32_t>(file->Content.size());
        file->Name = "photo" + std::to_string(id) + ".jpg";
        status->GetOrCreateUploadedFiles().Add("401", file.release());
        campaign->RespondentStatuses()->AddStatus(status->GetIDText(), status);
        campaign->AddLogEntry(status->GetIDText(), TLogRespondentStatus::CreateEntry(-1, id, 3, lsmUpdate, status));
    }
    campaign->LastStatusID = UploadCount;
    store->SurveyBackups.Add("12", backup.release());
    return store;
}

TCampaign& CampaignOf(TUserAccountBackup& store) {
    auto& backup = dynamic_cast<TSurveyBackup&>(*store.SurveyBackups.ObjectAt(0));
    return dynamic_cast<TCampaign&>(*backup.Survey().Campaigns().ObjectAt(0));
}

// One auto-save after a page of one of the statuses was answered (the step's new log entry is
// made outside the timing). The uploads were written by the first save.
void BM_AutoSaveBeside200MBOfWaitingUploads(benchmark::State& state) {
    TBenchFolder folder("auto_save");
    std::unique_ptr<TUserAccountBackup> store = StoreWithWaitingUploads(folder.Data());
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder.Data());
    TCampaign& campaign = CampaignOf(*store);
    const uint64_t syncsBefore = DiskSyncCount();
    int32_t answered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t id = 1 + answered++ % UploadCount;
        campaign.AddLogEntry(IntToStr(id), TLogRespondentStatus::CreateEntry(
                                               -1, id, 3, lsmUpdate, campaign.RespondentStatuses()->FindStatus(IntToStr(id))));
        state.ResumeTiming();
        store->SaveLogFiles(InstallationKey);
        CommitNewFiles(folder.Data());
    }
    state.counters["syncs"] = benchmark::Counter(static_cast<double>(DiskSyncCount() - syncsBefore),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutoSaveBeside200MBOfWaitingUploads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The start-up after a synchronisation that wrote every file of the account and stopped before its
// commit: the uncommitted files go to a part backup (the committed log file still refers to the
// forty uploads, which stay in the store). The uncommitted files are written again and the archive
// removed outside the timing.
void BM_StartupBackupBeside200MBOfWaitingUploads(benchmark::State& state) {
    TBenchFolder folder("startup_backup");
    std::unique_ptr<TUserAccountBackup> store = StoreWithWaitingUploads(folder.Data());
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder.Data());
    int64_t archived = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder.Archive());
        std::filesystem::create_directories(folder.Archive());
        store->SaveToFiles(InstallationKey, true);
        state.ResumeTiming();
        if (RecoverInterruptedCommit(folder.Data(), folder.Archive()) && !NoUncommittedFiles(folder.Data()))
            MakePartBackup(folder.Data(), folder.Archive());
        PruneBackupZips(folder.Archive());
        state.PauseTiming();
        for (const auto& entry : std::filesystem::directory_iterator(folder.Archive()))
            archived += static_cast<int64_t>(entry.file_size());
        state.ResumeTiming();
    }
    state.counters["archive_bytes"] = benchmark::Counter(static_cast<double>(archived),
                                                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupBackupBeside200MBOfWaitingUploads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
