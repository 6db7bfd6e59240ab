// The synchronisation manager against the survey-server test double: status-log uploads in
// passes with their files in blocks, incremental and full status downloads, uploaded files in
// pieces, the survey and campaign caches, scheduling batches and the live-update refusal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "Commun/BytesAndFiles.h"
#include "Commun/Digests.h"
#include "Commun/DiskSync.h"
#include "Commun/IniFile.h"
#include "Commun/ObjectForms.h"
#include "Commun/RunTimeText.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/InvitationJobResults.h"
#include "respondents/LogRespondent.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UploadedFile.h"
#include "respondents/UserAccount.h"
#include "session/ComManager.h"
#include "session/SessionExceptions.h"
#include "session/SoapTransport.h"
#include "survey/PagesToPublish.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"
#include "tests/support/SurveyServerDouble.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::TSurveyServerDouble;

// The client side and the server double are given this same key, so what one end signs the other
// can check.
constexpr const char* Key = "S3N8C2V7B1M6X4Z9Q5W0E3R7T1Y8U2I6";

// One binary argument the server double recorded, with its bytes already turned back from the hex
// text the double reports.
struct TBlob {
    std::string Op, Param;
    TBytes Bytes;
};

// One server double serves the whole suite and is reset before each test, while the manager and
// its folder are made anew. Several tests call SetUp again in their body to start a fresh session
// per case. That second call does not clear resets_, steps_ and texts_, so a test that reads them
// after it must allow for what came before.
class ComManagerSyncTest : public ::testing::Test {
protected:
    // Runs once before the first test. The signing key is set before the double is built with the
    // same one.
    static void SetUpTestSuite() {
        SetSigningKey(Key);
        server_ = new TSurveyServerDouble(Key);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        SetSigningKey("");
    }

    // The order matters: the server is reset first, so that queued replies, injected faults and
    // recorded calls of an earlier case cannot reach the new manager, whose login is the first
    // traffic it makes.
    void SetUp() override {
        SetSigningKey(Key);
        server_->Reset();
        // The process id and the test name keep two runs or two tests apart. A second SetUp within
        // one test gives the same path again, which is why the folder is emptied before it is
        // created.
        dir_ = fs::temp_directory_path() / ("oxbrow_sync_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Fixed timeouts bound how long a test waits for a reply that does not come. TearDown puts
        // a default-constructed value back for the tests that follow.
        SetInternetTimeouts({2000, 2000, 2000});
        // The manager keeps its transaction numbers in the NumBackUp section of this ini file,
        // inside the test's own folder.
        manager_ = std::make_unique<TComManager>(server_->ServiceURL(), nullptr, false, "NumBackUp",
                                                 (dir_ / "client.ini").string());
        TSOAPSecureManager::TLoginOutcome outcome;
        // Throwing here makes googletest fail the test and skip its body, instead of running it
        // with a session that was not opened. Within a test body the same throw ends the test.
        if (!manager_->LoginUserAccount("alice", "Zq7-Secret-Pw", outcome, {0, 1}, false, "", ""))
            throw Exception("login refused");
        // The callbacks are set after the login, so its progress is not counted and the totals
        // hold only what the test itself starts.
        manager_->SetProgressCallbacks([this](int maximum, const std::string&) { resets_.push_back(maximum); },
                                       [this](int step, const std::string& text) {
                                           steps_ += step;
                                           texts_.push_back(text);
                                       });
    }
    // The manager goes first because ending it writes the ini file, which lies in the folder
    // removed below.
    void TearDown() override {
        manager_.reset();
        SetInternetTimeouts({});
        fs::remove_all(dir_);
    }

    // Takes a JSON array of replies, handed out in call order to that operation. A reply may hold
    // a result, output values by parameter name and a hex body.
    void Queue(const std::string& op, const json& replies) {
        server_->Control(json{{"queue", {{op, replies}}}}.dump());
    }
    // Builds a queued reply with a binary body, and with output values when the call has some
    // beside the body.
    static json HexReply(const TBytes& bytes, json outs = json::object()) {
        return json{{"hex", BytesToHex(bytes)}, {"outs", std::move(outs)}};
    }
    // The calls of one operation with their values, in order.
    std::vector<json> ArgsOf(const std::string& op) {
        std::vector<json> found;
        const json all = json::parse(server_->Control(R"({"args": true})"));
        // A recorded call is a pair, the operation name and then an object of its values by
        // parameter name. The list starts at the last reset, so a test that makes several calls
        // without a reset sees them add up.
        for (const json& call : all["args"])
            if (call[0] == op)
                found.push_back(call[1]);
        return found;
    }
    // Does for binary arguments what ArgsOf does for plain ones: fetches everything recorded,
    // keeps one operation in call order and decodes its hex.
    std::vector<TBlob> BlobsOf(const std::string& op) {
        std::vector<TBlob> found;
        const json all = json::parse(server_->Control(R"({"blobs": true})"));
        for (const json& blob : all["blobs"])
            if (blob[0] == op)
                found.push_back({blob[0], blob[1], HexToBytes(std::string(blob[2]))});
        return found;
    }

    // Owned by the suite as a plain pointer, made in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static TSurveyServerDouble* server_;
    fs::path dir_;
    std::unique_ptr<TComManager> manager_;
    // The maximum given at each start of a progress count, in order.
    std::vector<int> resets_;
    // The sum of the steps reported, over every progress count since the fixture was built.
    int64_t steps_ = 0;
    std::vector<std::string> texts_;
};

TSurveyServerDouble* ComManagerSyncTest::server_ = nullptr;

// A survey with campaigns of the given ids, each with an owned status collection.
std::unique_ptr<TSurvey> SurveyWithCampaigns(std::initializer_list<int32_t> ids) {
    auto survey = std::make_unique<TSurvey>();
    survey->ID = 12;
    for (int32_t id : ids) {
        auto campaign = std::make_unique<TCampaign>();
        campaign->Settings.ID = id;
        campaign->SetRespondentStatuses(new TCampaignStatuses(), true);
        // The campaign points back at its survey without owning it, while the survey takes the
        // campaign through the release below. The survey must therefore outlive any use of its
        // campaigns.
        campaign->SetSurvey(survey.get());
        // The key is the id as decimal text, the form CampaignOf looks up.
        survey->Campaigns().Add(IntToStr(id), campaign.release());
    }
    return survey;
}

// The id must be one the survey was built with, because the found object is dereferenced without a
// check. An object of another class would raise std::bad_cast.
TCampaign& CampaignOf(TSurvey& survey, int32_t id) {
    return dynamic_cast<TCampaign&>(*survey.Campaigns().FindByKey(IntToStr(id)));
}

// Inserts n statuses from the first id into the campaign, each with a pending insertion entry.
void AddPendingStatuses(TCampaign& campaign, int32_t first, int n) {
    // The ids run from first up to but not including first + n: 1001 with 150 gives 1001 to 1150.
    for (int32_t id = first; id < first + n; ++id) {
        auto status = std::make_shared<TRespondentStatus>(id);
        campaign.RespondentStatuses()->AddStatus(IntToStr(id), status);
        // The pending entry shares the status object held by the campaign, so a file added to the
        // status later is seen through the entry too. The log id is -1 here, whereas the entries
        // in pages from the server carry numbers of their own.
        campaign.AddLogEntry(IntToStr(id),
                             TLogRespondentStatus::CreateEntry(-1, id, campaign.Settings.ID, lsmInsert, status));
    }
}

// A file whose stored (compressed) content is exactly n bytes.
std::unique_ptr<TUploadedFile> FileOfSize(size_t n, uint8_t fill) {
    // StoredSize is set to match the content by hand. The fill byte lets a test tell whose bytes
    // arrived in a block.
    auto file = std::make_unique<TUploadedFile>();
    file->Content.assign(n, fill);
    file->StoredSize = static_cast<int32_t>(n);
    file->Name = "f.bin";
    return file;
}

// Decodes a log the client sent. The caller should hand the result to a TLogGuard, which clears
// the entries read.
std::unique_ptr<TLogRespondentStatusCollection> ReadStatusLog(const TBytes& bytes) {
    auto log = std::make_unique<TLogRespondentStatusCollection>();
    log->FromCompressedBytes(bytes);
    return log;
}

// Clears the entries of a decoded log at the end of the scope. The destructor's body runs before
// its members are destroyed, so the collection is still whole when its entries go. An empty
// pointer is accepted.
struct TLogGuard {
    std::unique_ptr<TLogRespondentStatusCollection> Log;
    ~TLogGuard() {
        if (Log)
            Log->ClearEntries(true, true, false);
    }
};

// There are 450 entries in all. The first pass takes 200 of campaign 3, the second its last 100
// and the first 100 of campaign 4, and the third the remaining 50. A pass is thus filled across
// campaigns rather than cut at each one.
TEST_F(ComManagerSyncTest, StatusLogsGoInPassesOfTwoHundredAndLeaveThePendingLogs) {
    auto survey = SurveyWithCampaigns({3, 4});
    AddPendingStatuses(CampaignOf(*survey, 3), 1, 300);
    AddPendingStatuses(CampaignOf(*survey, 4), 1001, 150);

    // The last argument is the choice to keep the statuses sent; with false they leave the
    // campaign once their pass is accepted.
    manager_->PostAllRespondentStatusLogs(7, *survey, false, false);

    const std::vector<TBlob> posts = BlobsOf("PostLogRespondentStatus");
    ASSERT_EQ(posts.size(), 3u);
    std::vector<std::pair<std::string, int>> passes[3];
    for (int p = 0; p < 3; ++p) {
        TLogGuard log{ReadStatusLog(posts[p].Bytes)};
        for (int c = 0; c < log.Log->Count(); ++c)
            passes[p].emplace_back(log.Log->KeyAt(c), log.Log->CampaignListAt(c)->Count());
    }
    using P = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(passes[0], (P{{"3", 200}}));
    EXPECT_EQ(passes[1], (P{{"3", 100}, {"4", 100}}));
    EXPECT_EQ(passes[2], (P{{"4", 50}}));
    // Each pass carries its own key, never 0 nor 65535.
    for (const json& args : ArgsOf("PostLogRespondentStatus")) {
        EXPECT_GE(args["pKey"].get<int>(), 1);
        EXPECT_LE(args["pKey"].get<int>(), 65534);
    }
    // Without keep statuses the statuses sent are gone with their entries.
    EXPECT_EQ(CampaignOf(*survey, 3).PendingLog().Count(), 0);
    EXPECT_EQ(CampaignOf(*survey, 4).PendingLog().Count(), 0);
    EXPECT_EQ(CampaignOf(*survey, 3).RespondentStatuses()->Count(), 0);
    // Progress moves one step per entry sent: 300 + 150.
    EXPECT_EQ(steps_, 450);
}

// Every call of a session gives a new transaction number, which a stopped program must find at its
// next login: the calls keep it beside the ini file without a sync, and the ini file is written
// and synced once, when the session's manager ends.
TEST_F(ComManagerSyncTest, TransactionNumbersOfASessionAreSyncedOnceWhenItEnds) {
    auto survey = SurveyWithCampaigns({3, 4});
    AddPendingStatuses(CampaignOf(*survey, 3), 1, 300);
    AddPendingStatuses(CampaignOf(*survey, 4), 301, 150);
    // The counter runs on from earlier work, the login included, so differences are compared and
    // not its value.
    const uint64_t before = DiskSyncCount();
    manager_->PostAllRespondentStatusLogs(7, *survey, false, false);
    EXPECT_EQ(DiskSyncCount() - before, 0u) << "the ini file was synced during the session";
    // Both numbers are copied now because the manager, and Secure with it, is gone when the ini
    // file is checked below.
    const int32_t id = manager_->Secure->IDUserAccount;
    const int32_t last = manager_->Secure->TransNum;
    ASSERT_GT(last, 0);
    // A program stopped now starts with the last number.
    EXPECT_EQ(TTransNumBackUp((dir_ / "client.ini").string(), "NumBackUp").ReadTransNum(id), last);

    const uint64_t ending = DiskSyncCount();
    // Ending the manager is what moves the number into the ini file; the file kept beside it is
    // then removed, as checked below.
    manager_.reset();
    EXPECT_EQ(DiskSyncCount() - ending, 1u);
    EXPECT_FALSE(fs::exists(dir_ / "client.ini.transnum"));
    TIniFile ini((dir_ / "client.ini").string());
    EXPECT_EQ(ini.ReadInteger("NumBackUp", std::to_string(id), 0), last);
}

TEST_F(ComManagerSyncTest, OneCampaignWithKeptStatusesAndAFailedPassThatKeepsItsEntries) {
    auto survey = SurveyWithCampaigns({3, 4});
    AddPendingStatuses(CampaignOf(*survey, 3), 1, 5);
    AddPendingStatuses(CampaignOf(*survey, 4), 101, 5);
    std::vector<int32_t> statusIDs, campaignIDs;

    // The fault is set for nine calls so that a repeated try inside the same pass meets it as
    // well.
    server_->Inject(R"({"op": "PostLogRespondentStatus", "kind": "fault", "message": "refused", "times": 9})");
    // The last two arguments limit the upload to campaign 4; the fourth, true, keeps the statuses
    // after they are sent.
    EXPECT_THROW(manager_->PostRespondentStatusLogs(7, *survey, false, true, statusIDs, campaignIDs, true, 4),
                 std::exception);
    // An entry leaves the pending log only after its pass succeeded, so a refused pass can be sent
    // again in full.
    EXPECT_EQ(CampaignOf(*survey, 4).PendingLog().Count(), 5);

    // The old manager must end before SetUp runs. SetUp builds the new manager before its
    // assignment would destroy the old one, and the old one would then write its number into the
    // ini file the new session is already using. The survey lives outside the manager, so its
    // pending entries carry over to the new session.
    manager_ = nullptr;
    SetUp();
    // The reply names statuses in two parallel lists, campaign ids and status ids. They reach the
    // caller through the two vectors: 101 and 102, both of campaign 4.
    Queue("PostLogRespondentStatus", json::array({json{{"outs", {{"pCampaignIDs", {4, 4}}, {"pRSIDs", {101, 102}}}}}}));
    manager_->PostRespondentStatusLogs(7, *survey, false, true, statusIDs, campaignIDs, true, 4);
    EXPECT_EQ(CampaignOf(*survey, 4).PendingLog().Count(), 0);
    EXPECT_EQ(CampaignOf(*survey, 4).RespondentStatuses()->Count(), 5); // kept
    EXPECT_EQ(CampaignOf(*survey, 3).PendingLog().Count(), 5);          // another campaign: untouched
    EXPECT_EQ(statusIDs, (std::vector<int32_t>{101, 102}));
    EXPECT_EQ(campaignIDs, (std::vector<int32_t>{4, 4}));
}

TEST_F(ComManagerSyncTest, ANewStatusTheServerMayHoldIsDeletedThereOnceDeletedHere) {
    // Status 50 (with a file) is new here; its pass fails before the batch is posted (its upload
    // refused), at the post (refused by the server in a SOAP fault, the reply lost, the reply cut
    // half-way) or after a first try whose reply was lost (the retry refused). The status is
    // deleted here next: what the server may hold is deleted there by the next synchronisation,
    // and a batch it refused or never got leaves nothing to send (its entry stays an insertion).
    struct TCase {
        const char* name;
        const char* fault;
        // Whether the batch could have been stored by the server before the client saw the
        // failure.
        bool serverMayHold;
    } cases[] = {
        {"upload refused", R"({"op": "PostBlocUploadedFileHeader", "kind": "fault", "message": "refused", "times": 9})",
         false},
        {"post refused", R"({"op": "PostLogRespondentStatus", "kind": "fault", "message": "refused", "times": 9})",
         false},
        {"reply lost", R"({"op": "PostLogRespondentStatus", "kind": "drop", "after": 0, "times": 9})", true},
        {"reply cut", R"({"op": "PostLogRespondentStatus", "kind": "drop", "after": 300, "times": 9})", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager_ = nullptr;
        SetUp();
        auto survey = SurveyWithCampaigns({3});
        TCampaign& campaign = CampaignOf(*survey, 3);
        AddPendingStatuses(campaign, 50, 1);
        // The file makes this pass upload something before it posts the batch, which is what lets
        // the first case fail ahead of the post.
        campaign.RespondentStatuses()->FindStatus("50")->GetOrCreateUploadedFiles().Add("77", FileOfSize(1000, 1).release());
        server_->Inject(c.fault);
        EXPECT_THROW(manager_->PostAllRespondentStatusLogs(7, *survey, false, true), std::exception);
        // The double lists what it stored under account-survey and then campaign-status, so 7-12
        // and 3-50 mean status 50 of campaign 3 in survey 12 of account 7.
        const json held = json::parse(server_->Control(R"({"holdings": true})"))["holdings"]["statuses"];
        // The first test must come before the lookup: reading a missing key of a const JSON object
        // with [] is undefined behaviour.
        EXPECT_EQ(held.contains("7-12") && held["7-12"].contains("3-50"), c.serverMayHold);
        ASSERT_EQ(campaign.PendingLog().Count(), 1);
        // The mode of the pending entry is how the client remembers the doubt. After a lost or cut
        // reply the insertion becomes an update, since the server may have the status; after a
        // plain refusal it stays an insertion.
        EXPECT_EQ(dynamic_cast<TLogRespondentStatus&>(*campaign.PendingLog().ObjectAt(0)).Mode,
                  c.serverMayHold ? lsmUpdate : lsmInsert);

        // Adding a deletion merges with the entry already pending. Over an insertion the two
        // cancel out and nothing is left to send; over an update one entry stays, so that the
        // server is told.
        campaign.AddLogEntry("50", TLogRespondentStatus::CreateEntry(-1, 50, 3, lsmDelete, nullptr));
        campaign.RespondentStatuses()->ExtractStatus("50");
        ASSERT_EQ(campaign.PendingLog().Count(), c.serverMayHold ? 1 : 0);

        // Faults are lifted without a reset, so the server still holds what it stored in the
        // failed pass and the deletion has something to act on.
        server_->Control(R"({"clear_faults": true})");
        manager_->PostAllRespondentStatusLogs(7, *survey, false, true);
        EXPECT_EQ(campaign.PendingLog().Count(), 0);
        const json after = json::parse(server_->Control(R"({"holdings": true})"))["holdings"]["statuses"];
        // The status must be gone in each case, whether it was deleted there or was not stored at
        // all.
        EXPECT_FALSE(after.contains("7-12") && after["7-12"].contains("3-50"));
    }
}

TEST_F(ComManagerSyncTest, UploadedFilesGoFirstInGroupsAndBlocks) {
    auto survey = SurveyWithCampaigns({3});
    TCampaign& campaign = CampaignOf(*survey, 3);
    AddPendingStatuses(campaign, 10, 3);
    // Status 10: one file of 2,500,000 bytes; status 11: three of 400,000; status 12: one
    // without content.
    campaign.RespondentStatuses()->FindStatus("10")->GetOrCreateUploadedFiles().Add("77", FileOfSize(2500000, 1).release());
    // The three files total 1,200,000 bytes. Two of them, 800,000, travel as one group and the
    // third goes in a group of its own.
    auto& three = campaign.RespondentStatuses()->FindStatus("11")->GetOrCreateUploadedFiles();
    for (const char* key : {"81", "82", "83"})
        three.Add(key, FileOfSize(400000, 2).release());
    // A file without content has nothing to send, so it adds neither a header nor a block; the
    // header count below shows it.
    auto empty = std::make_unique<TUploadedFile>();
    campaign.RespondentStatuses()->FindStatus("12")->GetOrCreateUploadedFiles().Add("90", empty.release());

    manager_->PostAllRespondentStatusLogs(7, *survey, false, false);

    const std::vector<json> headers = ArgsOf("PostBlocUploadedFileHeader");
    ASSERT_EQ(headers.size(), 3u); // 2,500,000 alone, 800,000, 400,000
    // A header names its files by campaign, a 0, the file's key and the status, so 3_0_77_10 is
    // file 77 of status 10. File 82 is expected in the second header and file 83 is not, which
    // shows where the group was cut.
    EXPECT_NE(std::string(headers[0]["pSerialized"]).find("3_0_77_10"), std::string::npos);
    EXPECT_NE(std::string(headers[1]["pSerialized"]).find("3_0_82_11"), std::string::npos);
    EXPECT_EQ(std::string(headers[1]["pSerialized"]).find("3_0_83_11"), std::string::npos);

    // All statuses here fit in one pass, so there is one batch key, and the last block of each
    // group must carry it. The blocks before it carry -1.
    const int key = ArgsOf("PostLogRespondentStatus").at(0)["pKey"];
    std::vector<std::pair<int, int>> blocks;
    for (const json& args : ArgsOf("PostBlocUploadedFile"))
        blocks.emplace_back(args["pBlocBA"], args["pKey"]);
    // A block holds at most 300,000 bytes and does not reach over the end of a group. The first
    // file gives eight full blocks, 2,400,000 bytes, and one of 100,000.
    const std::vector<std::pair<int, int>> expected = {
        {300000, -1}, {300000, -1}, {300000, -1}, {300000, -1}, {300000, -1}, {300000, -1},
        {300000, -1}, {300000, -1}, {100000, key},                   // the 2,500,000 bytes
        {300000, -1}, {300000, -1}, {200000, key},                   // 800,000
        {300000, -1}, {100000, key}};                                // 400,000
    EXPECT_EQ(blocks, expected);
    // The blocks carry the files' bytes in order.
    const std::vector<TBlob> sent = BlobsOf("PostBlocUploadedFile");
    // Index 9 is the first block after the nine of the large file. Its bytes must be the 2s of
    // status 11 and not the 1s of status 10.
    EXPECT_EQ(sent[9].Bytes, TBytes(300000, 2));
    // The progress text counts the megabytes sent out of the pending total.
    EXPECT_EQ(texts_.back(), "3.53 Mb uploaded out of 3.53 Mb");
}

TEST_F(ComManagerSyncTest, BlockWhoseReplyIsLostEndsThePassAndTheNextPassSendsTheFileOnce) {
    auto survey = SurveyWithCampaigns({3});
    TCampaign& campaign = CampaignOf(*survey, 3);
    AddPendingStatuses(campaign, 10, 1);
    std::unique_ptr<TUploadedFile> file = FileOfSize(700000, 5);
    // The bytes depend on their position, so that a block sent twice or out of place changes the
    // MD5. Byte 0 is 0, for example, while byte 300,000, the first of the second block, is 76.
    for (size_t i = 0; i < file->Content.size(); ++i)
        file->Content[i] = static_cast<uint8_t>(i * 7 + i / 1000);
    // The digest is taken now, since the next line gives the file away to the status.
    const std::string md5 = MD5DigestToHex(MD5OfBuffer(file->Content.data(), file->Content.size()));
    campaign.RespondentStatuses()->FindStatus("10")->GetOrCreateUploadedFiles().Add("77", file.release());

    // The server takes the first block, and its reply never arrives.
    server_->Inject(R"({"op": "PostBlocUploadedFile", "kind": "drop", "after": 0, "times": 1})");
    EXPECT_THROW(manager_->PostAllRespondentStatusLogs(7, *survey, false, false), std::exception);
    // The block is not tried again within the pass: the server already took it, and a second copy
    // would shift the bytes after it.
    EXPECT_EQ(ArgsOf("PostBlocUploadedFile").size(), 1u);
    // The batch is posted after its files, so a failed upload keeps it from going out and the
    // entry stays pending.
    EXPECT_TRUE(ArgsOf("PostLogRespondentStatus").empty());
    EXPECT_EQ(campaign.PendingLog().Count(), 1);

    // The new pass starts the file again from its first byte and does not go on from the block the
    // server took.
    manager_->PostAllRespondentStatusLogs(7, *survey, false, false);
    EXPECT_EQ(campaign.PendingLog().Count(), 0);
    const json uploads = json::parse(server_->Control(R"({"holdings": true})"))["holdings"]["uploads"];
    // The two uploads are recorded apart, so the first block of the abandoned one does not end up
    // in the second: 300,000 + 300,000 + 100,000 is the whole file.
    ASSERT_EQ(uploads.size(), 2u); // the abandoned pass, then the whole one
    EXPECT_EQ(uploads[0]["blocks"], json::array({300000}));
    EXPECT_EQ(uploads[1]["blocks"], json::array({300000, 300000, 100000}));
    EXPECT_EQ(uploads[1]["md5"], md5);
}

TEST_F(ComManagerSyncTest, IncrementalStatusDownloadMergesEveryPageAndFetchesFiveHundredAtATime) {
    auto survey = SurveyWithCampaigns({3});
    TCampaign& campaign = CampaignOf(*survey, 3);
    // Status 5 is held here beforehand, so its deletion by the server can be seen at the end.
    campaign.RespondentStatuses()->AddStatus("5", std::make_shared<TRespondentStatus>(5));

    // Builds one page of the server's log for campaign 3. The entries carry a log id, a status id
    // and a mode, but no status object, because the log says what changed and the content is
    // fetched afterwards.
    const auto page = [](bool end, int32_t last, const std::vector<std::tuple<int32_t, int32_t, uint8_t>>& entries) {
        TLogRespondentStatusCollection log;
        log.Complete = end;
        log.LastLogID = last;
        auto* list = new TObjectCollection(1);
        for (auto [logID, status, mode] : entries)
            list->Add(IntToStr(status), TLogRespondentStatus::CreateEntry(logID, status, 3, mode, nullptr).release());
        log.Add("3", list);
        return log.ToCompressedBytes();
    };
    std::vector<std::tuple<int32_t, int32_t, uint8_t>> many;
    // Ids 2000 to 3233 are 1,234 statuses. With 5 and 7 there are 1,236 to fetch, hence the
    // requests of 500, 500 and 236 below. Status 7 counts once although it has three entries.
    for (int32_t id = 2000; id < 3234; ++id)
        many.emplace_back(1002, id, lsmUpdate);
    // Status 7 inserted then deleted keeps its deletion; a later update does not replace it. The
    // last page's entries are merged too.
    many.emplace_back(1003, 7, lsmInsert);
    many.emplace_back(1004, 7, lsmDelete);
    // The server's log starts at 900, before the last applied id 1000, and ends at 1010. The
    // client can therefore catch up from the log and needs no full download.
    Queue("GetFirstIDLogRespondentStatus", json::array({json{{"result", 900}, {"outs", {{"pHasResult", true}}}}}));
    Queue("GetLastIDLogRespondentStatus", json::array({json{{"result", 1010}, {"outs", {{"pHasResult", true}}}}}));
    Queue("GetLogRespondentStatus",
          json::array({HexReply(page(false, 1005, many)), HexReply(page(true, 1010, {{1006, 7, lsmUpdate}, {1009, 5, lsmDelete}}))}));
    // The statuses the server gives back: status 5 deleted.
    TLogRespondentStatusCollection those;
    // The deletion sits in the third reply, so it takes effect only if the replies are applied up
    // to the last one.
    auto* list = new TObjectCollection(1);
    list->Add("5", TLogRespondentStatus::CreateEntry(1009, 5, 3, lsmDelete, nullptr).release());
    those.Add("3", list);
    Queue("GetThoseRespondentStatus", json::array({HexReply(TLogRespondentStatusCollection().ToCompressedBytes()),
                                                   HexReply(TLogRespondentStatusCollection().ToCompressedBytes()),
                                                   HexReply(those.ToCompressedBytes())}));

    // The value returned is the server's last log id, the position the next synchronisation starts
    // from.
    EXPECT_EQ(manager_->SynchronizeRespondentStatuses(7, 1000, nullptr, nullptr, *survey), 1010);

    const std::vector<TBlob> requests = BlobsOf("GetThoseRespondentStatus");
    ASSERT_EQ(requests.size(), 3u);
    std::vector<int> sizes;
    // The guard is a temporary that lasts until the end of this statement, so the entries are
    // counted before they are cleared.
    for (const TBlob& request : requests)
        sizes.push_back(TLogGuard{ReadStatusLog(request.Bytes)}.Log->GetEntryCount());
    EXPECT_EQ(sizes, (std::vector<int>{500, 500, 236}));
    // Sorted by status id: 5 and 7 lead the first request; 7 stays a deletion.
    TLogGuard first{ReadStatusLog(requests[0].Bytes)};
    // This reference points into the log owned by the guard above and is valid only while that
    // guard is in scope.
    const TObjectCollection& entries = *first.Log->CampaignListAt(0);
    EXPECT_EQ(TLogRespondentStatusCollection::EntryAt(entries, 0).StatusID, 5);
    EXPECT_EQ(TLogRespondentStatusCollection::EntryAt(entries, 1).StatusID, 7);
    EXPECT_EQ(TLogRespondentStatusCollection::EntryAt(entries, 1).Mode, lsmDelete);
    EXPECT_EQ(campaign.RespondentStatuses()->FindStatus("5"), nullptr);
    // The second page is asked from 1005, the last id the first page gave, and not from the
    // position the call started with.
    EXPECT_EQ(ArgsOf("GetLogRespondentStatus").at(1)["pLastIDLogRespStat"], 1005);
}

TEST_F(ComManagerSyncTest, FullReloadChoiceAndPagesThatDoNotMoveForward) {
    // The log serves only if the server has a first id, that id lies below the last applied one,
    // the last id is not behind it and the gap is under 70,000. Against 1000, a first id of 1000
    // is too late, a last id of 70,999 leaves 69,999 and passes, 71,000 leaves 70,000 and does
    // not, and 999 is behind.
    struct TCase {
        int32_t First;
        bool HasResult;
        int32_t Last;
        bool Incremental;
    };
    // Last applied 1000.
    for (const TCase& c : {TCase{1000, true, 1200, false}, TCase{900, true, 70999, true},
                           TCase{900, true, 71000, false}, TCase{900, false, 1200, false},
                           TCase{900, true, 999, false}}) {
        SCOPED_TRACE(c.First);
        server_->Reset();
        manager_ = nullptr;
        SetUp();
        auto survey = SurveyWithCampaigns({3});
        Queue("GetFirstIDLogRespondentStatus",
              json::array({json{{"result", c.First}, {"outs", {{"pHasResult", c.HasResult}}}}}));
        Queue("GetLastIDLogRespondentStatus", json::array({json{{"result", c.Last}, {"outs", {{"pHasResult", true}}}}}));
        // An empty page whose last id is already the server's, so the incremental way ends after
        // one call.
        TLogRespondentStatusCollection end;
        end.LastLogID = c.Last;
        Queue("GetLogRespondentStatus", json::array({HexReply(end.ToCompressedBytes())}));
        // A count of 0 gives the full download no page to ask for, so its choice shows in this
        // call alone.
        Queue("GetCountRespondentStatus", json::array({json{{"result", 0}}}));
        manager_->SynchronizeRespondentStatuses(7, 1000, nullptr, nullptr, *survey);
        // The two ways are told apart by the operation each one calls; exactly one of the two must
        // have been used.
        EXPECT_EQ(ArgsOf("GetLogRespondentStatus").size(), c.Incremental ? 1u : 0u);
        EXPECT_EQ(ArgsOf("GetCountRespondentStatus").size(), c.Incremental ? 0u : 1u);
    }

    // A log page without its end flag that does not move the position, and a full download whose
    // pages are empty without their end flag, raise instead of asking again for ever.
    manager_ = nullptr;
    SetUp();
    auto survey = SurveyWithCampaigns({3});
    TLogRespondentStatusCollection stuck;
    stuck.Complete = false;
    // The same id the download below starts from, so following this page would repeat the same
    // request.
    stuck.LastLogID = 1000;
    Queue("GetLogRespondentStatus", json::array({HexReply(stuck.ToCompressedBytes())}));
    EXPECT_THROW(manager_->DownloadRespondentStatusLogs(7, 1000, 1100, "", nullptr, *survey), Exception);
    stuck.LastLogID = 0;
    // A count above zero makes the download expect pages, and the one it gets is empty and not
    // marked as the end.
    Queue("GetCountRespondentStatus", json::array({json{{"result", 10}}}));
    Queue("GetRespondentStatus", json::array({HexReply(stuck.ToCompressedBytes())}));
    std::vector<std::string> notes;
    EXPECT_THROW(manager_->DownloadAllRespondentStatuses(
                     7, 1100, "", [&](const TRespondentStatus*, std::string_view action, int32_t, int32_t, int32_t) {
                         // The action is a string_view, so its text is copied into the list and
                         // does not depend on the caller's memory after the call.
                         notes.emplace_back(action);
                     },
                     *survey),
                 Exception);
    // The listener is told that everything is deleted before the first page is read. No status
    // follows, because the page held none before the download raised.
    EXPECT_EQ(notes, (std::vector<std::string>{"DeleteAll"}));
}

// A respondent download that fails part way: the whole download puts back the respondents it had
// set aside, the changes applied stay (their position is not kept, so they come again). Either
// way the groups refer only to the respondents the book holds, since the respondent chooser reads
// every member.
TEST_F(ComManagerSyncTest, AFailedRespondentDownloadLeavesNoGroupMemberFreed) {
    struct TCase {
        const char* Name;
        // With 0 the download is whole; with 10, below the last applied 20, the changes since then
        // are read from the log.
        int32_t First; // the server's first respondent log id; last applied 20
        const char* FailingOp;
        uint8_t Mode;  // of the first page's entry
        bool KeepsOld; // the book holds the record it had
    };
    for (const TCase& c : {TCase{"whole download", 0, "GetRespondent", 0, true},
                           TCase{"changes", 10, "GetLogRespondent", 1, false}}) {
        SCOPED_TRACE(c.Name);
        server_->Reset();
        manager_ = nullptr;
        SetUp();
        TObjectCollection respondents(1);
        // The address is kept to recognise this object later. In the second case the download may
        // have freed it by then, so it is compared and not read.
        auto* held = new TRespondent();
        held->ID = 101;
        respondents.Add("101", held);
        TAdressBook book;
        // The book refers to the collection without taking it over here. The collection is
        // declared first and so outlives the book.
        book.Respondents = &respondents;
        // Fills the groups from the respondents, so a member refers to the held object before the
        // download begins.
        book.RefreshGroups();

        TLogRespondentCollection page;
        // Without the end flag the client asks for another page, and that is the call made to
        // fail.
        page.Complete = false;
        page.LastLogID = 21;
        auto* change = new TLogRespondent();
        change->ID = 21;
        change->RespondentID = 101;
        change->Mode = c.Mode;
        change->Respondent = new TRespondent();
        change->Respondent->ID = 101;
        page.Add("101", change);
        const TBytes pageBytes = BinaryObjectToCompressedBytes(page, 1024);
        // The entries are cleared by hand once they are encoded; the replies use the bytes alone.
        page.ClearEntries(true, true);

        // Replies are queued for both ways. The first id decides which of them are used, and the
        // same page serves as a page of respondents or of changes.
        Queue("GetFirstIDLogRespondent", json::array({json{{"result", c.First}}}));
        Queue("GetLastIDLogRespondent", json::array({json{{"result", 30}}}));
        Queue("GetCountRespondent", json::array({json{{"result", 5}}}));
        Queue("GetLogRespondent", json::array({HexReply(pageBytes)}));
        Queue("GetRespondent", json::array({HexReply(pageBytes)}));
        // The page after the first one does not come.
        server_->Inject(
            json{{"op", c.FailingOp}, {"kind", "fault"}, {"message", "gone"}, {"skip", 1}, {"times", 9}}
                .dump());
        EXPECT_THROW(manager_->SynchronizeRespondents(7, 20, book), std::exception);
        ASSERT_EQ(respondents.Count(), 1);
        // After the failed whole download the very same object is back in the book. After the
        // failed changes another object with the same id has taken its place.
        EXPECT_EQ(respondents.ObjectAt(0) == held, c.KeepsOld);
        // Walks the group tree from the root with a list of groups still to visit, which reaches
        // the nested groups without recursion.
        std::vector<TGroup*> groups{&book.Root()};
        int members = 0;
        while (!groups.empty()) {
            TGroup* group = groups.back();
            groups.pop_back();
            // A member must be the same object the book holds under that key, not merely one with
            // the same id; a pointer left from a replaced respondent would differ.
            for (int i = 0; i < group->Members.Count(); ++i, ++members)
                EXPECT_EQ(group->Members.ObjectAt(i), respondents.FindByKey(group->Members.KeyAt(i)))
                    << group->Name << " " << group->Members.KeyAt(i);
            for (int i = 0; i < group->ChildCount(); ++i)
                groups.push_back(group->GroupAt(i));
        }
        // Counting the members keeps the loop from passing on empty groups.
        EXPECT_EQ(members, 1);
    }
}

// A whole respondent download over a large address book moves the respondents held aside at once
// (one by one from the front took minutes at this size) and lets them go once the server's list
// is in.
TEST_F(ComManagerSyncTest, AWholeRespondentDownloadSetsALargeBookAsideAtOnce) {
    // Large enough for a move that shifts the remaining list at each step to show in the running
    // time.
    constexpr int Held = 200000;
    TObjectCollection respondents(1);
    for (int i = 1; i <= Held; ++i) {
        auto* respondent = new TRespondent();
        respondent->ID = i;
        respondents.Add(IntToStr(i), respondent);
    }
    TAdressBook book;
    book.Respondents = &respondents;

    TLogRespondentCollection page;
    page.Complete = true;
    page.LastLogID = 3;
    auto* entry = new TLogRespondent();
    entry->ID = 3;
    // Id 7 is also among the respondents held, so the server's record must replace the old one and
    // not stand beside it.
    entry->RespondentID = 7;
    entry->Mode = 0;
    entry->Respondent = new TRespondent();
    entry->Respondent->ID = 7;
    page.Add("7", entry);
    const TBytes pageBytes = BinaryObjectToCompressedBytes(page, 1024);
    page.ClearEntries(true, true);

    // With 0 as both the first id and the last applied one, the whole list is downloaded.
    Queue("GetFirstIDLogRespondent", json::array({json{{"result", 0}}}));
    Queue("GetLastIDLogRespondent", json::array({json{{"result", 3}}}));
    Queue("GetCountRespondent", json::array({json{{"result", 1}}}));
    Queue("GetRespondent", json::array({HexReply(pageBytes)}));
    EXPECT_EQ(manager_->SynchronizeRespondents(7, 0, book), 3);
    // Of the 200,000 held, none stays but the one the server lists.
    ASSERT_EQ(respondents.Count(), 1);
    EXPECT_EQ(respondents.KeyAt(0), "7");
}

// A whole status download that fails part way leaves the campaigns as they were, statuses and
// pending entries alike: the pages already applied are not the server's whole list.
TEST_F(ComManagerSyncTest, AFailedWholeStatusDownloadLeavesTheCampaignsAsTheyWere) {
    struct TCase {
        const char* FailingOp;
        // With 0 the download fails at the count, before any page; with 1 the first page is
        // applied and the second call fails.
        int Skip; // calls that go through first
    };
    for (const TCase& c : {TCase{"GetCountRespondentStatus", 0}, TCase{"GetRespondentStatus", 1}}) {
        SCOPED_TRACE(c.FailingOp);
        server_->Reset();
        manager_ = nullptr;
        SetUp();
        auto survey = SurveyWithCampaigns({3});
        TCampaign& campaign = CampaignOf(*survey, 3);
        // A second reference to the status is kept, so the check at the end can ask for the same
        // object and not an equal one.
        const auto kept = std::make_shared<TRespondentStatus>(1);
        campaign.RespondentStatuses()->AddStatus("1", kept);
        // Status 2 also has a pending insertion, which the server does not know. Losing it would
        // lose work not yet sent.
        AddPendingStatuses(campaign, 2, 1);
        const std::shared_ptr<TRespondentStatus> pending = campaign.RespondentStatuses()->FindStatus("2");

        TLogRespondentStatusCollection page;
        page.Complete = false;
        auto* list = new TObjectCollection(1);
        // Status 4 exists only in the server's page, so finding it afterwards would mean that a
        // part of the failed download was left in place.
        list->Add("4", TLogRespondentStatus::CreateEntry(1001, 4, 3, lsmInsert,
                                                         std::make_shared<TRespondentStatus>(4))
                           .release());
        page.Add("3", list);
        // Without a first id the log cannot be used, which leads to the whole download.
        Queue("GetFirstIDLogRespondentStatus",
              json::array({json{{"result", 0}, {"outs", {{"pHasResult", false}}}}}));
        Queue("GetLastIDLogRespondentStatus",
              json::array({json{{"result", 1010}, {"outs", {{"pHasResult", true}}}}}));
        Queue("GetCountRespondentStatus", json::array({json{{"result", 10}}}));
        Queue("GetRespondentStatus", json::array({HexReply(page.ToCompressedBytes())}));
        server_->Inject(
            json{{"op", c.FailingOp}, {"kind", "fault"}, {"message", "gone"}, {"skip", c.Skip}, {"times", 9}}
                .dump());
        EXPECT_THROW(manager_->SynchronizeRespondentStatuses(7, 1000, nullptr, nullptr, *survey),
                     std::exception);

        TCampaignStatuses& statuses = *campaign.RespondentStatuses();
        ASSERT_EQ(statuses.Count(), 2);
        EXPECT_EQ(statuses.FindStatus("1"), kept);
        EXPECT_EQ(statuses.FindStatus("2"), pending);
        EXPECT_EQ(statuses.FindStatus("4"), nullptr);
        ASSERT_EQ(campaign.PendingLog().Count(), 1);
        // The restored entry and the campaign must share one status object again, or later changes
        // to the status would not go out with the entry.
        EXPECT_EQ(dynamic_cast<TLogRespondentStatus&>(*campaign.PendingLog().ObjectAt(0)).Status, pending);
    }
}

TEST_F(ComManagerSyncTest, UploadedFilesComeInPiecesAndGroupsWithEveryLengthChecked) {
    TBytes content(650000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7);
    // The description travels apart from the content: size and name go as text in an output value,
    // the bytes in the reply's body.
    TUploadedFile record;
    record.StoredSize = 650000;
    record.Name = "photo.jpg";
    const std::string meta = EncodedObjectToText(record, 1024);
    // Puts one file on the server. The piece value caps how many bytes one reply may carry; with 0
    // the replies are as long as asked.
    const auto seed = [&](int piece) {
        server_->Control(json{{"seed",
                               {{"files", json::array({json{{"account", 7}, {"survey", 12}, {"campaign", 3}, {"status", 10},
                                                             {"item", 44}, {"hex", BytesToHex(content)},
                                                             {"meta", meta}, {"piece", piece}}})}}}}
                             .dump());
    };
    seed(0);
    // A running byte count taken by reference and shared by the downloads of this test.
    double running = 0;
    std::unique_ptr<TUploadedFile> file = manager_->DownloadUploadedFile(7, 12, "", running, 650000, 3, 10, 44);
    EXPECT_EQ(file->Content, content);
    EXPECT_EQ(file->Name, "photo.jpg");
    std::vector<std::pair<int, int>> pieces;
    for (const json& args : ArgsOf("GetUploadedFile"))
        pieces.emplace_back(args["pOffset"], args["pLength"]);
    // The last piece asks for just what is missing: 650,000 - 600,000.
    EXPECT_EQ(pieces, (std::vector<std::pair<int, int>>{{0, 300000}, {300000, 300000}, {600000, 50000}}));

    // A server that sends less than asked: the next piece starts where the bytes stopped.
    server_->Reset();
    manager_ = nullptr;
    SetUp();
    seed(250000);
    file = manager_->DownloadUploadedFile(7, 12, "", running, 650000, 3, 10, 44);
    EXPECT_EQ(file->Content, content);
    pieces.clear();
    for (const json& args : ArgsOf("GetUploadedFile"))
        pieces.emplace_back(args["pOffset"], args["pLength"]);
    // Offsets follow the bytes received, lengths what is still missing. At 250,000 there are
    // 400,000 left, so a full 300,000 is asked; at 500,000 only 150,000 are left.
    EXPECT_EQ(pieces, (std::vector<std::pair<int, int>>{{0, 300000}, {250000, 300000}, {500000, 150000}}));

    // More bytes than asked, or a file that ends early, is refused.
    Queue("GetUploadedFile", json::array({HexReply(TBytes(300001, 0), {{"pFUSerialized", meta}})}));
    EXPECT_THROW(manager_->DownloadUploadedFile(7, 12, "", running, 650000, 3, 10, 44), Exception);
    // The first piece is right, and the empty second one comes with 350,000 bytes still missing.
    // Raising here also avoids asking for the same offset without end.
    Queue("GetUploadedFile", json::array({HexReply(TBytes(300000, 0), {{"pFUSerialized", meta}}),
                                          HexReply(TBytes(), {{"pFUSerialized", meta}})}));
    EXPECT_THROW(manager_->DownloadUploadedFile(7, 12, "", running, 650000, 3, 10, 44), Exception);

    // Three wanted files of 100,000 bytes: two in one getFileCollec call, the third alone.
    server_->Reset();
    manager_ = nullptr;
    SetUp();
    TUploadedFileCollec wanted;
    // The keys are campaign, status and question item, so the third file is asked for as item 43
    // when it travels alone.
    for (const char* key : {"3_10_41", "3_10_42", "3_10_43"}) {
        auto want = std::make_unique<TUploadedFile>();
        // The sizes must be known beforehand: a group reply is one run of bytes without marks, and
        // it is cut by them.
        want->StoredSize = 100000;
        wanted.Add(key, want.release());
    }
    TBytes two(200000, 5);
    // The first 100,000 bytes are 5s and the rest 6s, so a cut at the wrong place would mix the
    // two files.
    std::fill(two.begin() + 100000, two.end(), 6);
    Queue("getFileCollec", json::array({HexReply(two)}));
    TUploadedFile third;
    third.StoredSize = 100000;
    const std::string thirdMeta = EncodedObjectToText(third, 1024);
    Queue("GetUploadedFile", json::array({HexReply(TBytes(100000, 9), {{"pFUSerialized", thirdMeta}})}));
    std::unique_ptr<TUploadedFileCollec> files = manager_->DownloadUploadedFiles(7, 12, wanted);
    ASSERT_EQ(files->Count(), 3);
    EXPECT_EQ(files->FileAt(0).Content, TBytes(100000, 5));
    EXPECT_EQ(files->FileAt(1).Content, TBytes(100000, 6));
    EXPECT_EQ(files->FileAt(2).Content, TBytes(100000, 9));
    EXPECT_EQ(ArgsOf("GetUploadedFile").at(0)["pIDQuestionItem"], 43);
    // A group reply of the wrong length is refused.
    Queue("getFileCollec", json::array({HexReply(TBytes(199999, 5))}));
    // The two files should fill 200,000 bytes. With 199,999 the cut could not be right for both,
    // so nothing is returned.
    EXPECT_THROW(manager_->DownloadUploadedFiles(7, 12, wanted), Exception);
}

TEST_F(ComManagerSyncTest, SurveysAndCampaignsComeFromTheCacheWhenTheirDigestsMatch) {
    TSurvey original;
    original.ID = 12;
    original.Name = "Satisfaction";
    const TBytes bytes = EncodedObjectToCompressedBytes(original, 1024);
    server_->Control(json{{"seed", {{"surveys", json::array({json{{"account", 7}, {"id", 12}, {"hex", BytesToHex(bytes)}}})}}}}.dump());
    const std::string cache = (dir_ / "cache").string();
    fs::create_directories(cache);

    std::unique_ptr<TSurvey> first = manager_->GetASurvey(7, 12, cache);
    EXPECT_EQ(first->Name, "Satisfaction");
    EXPECT_EQ(first->IDUA, 7); // no owner in the survey: the account's
    // Nothing is cached yet, and a digest is sent for comparison all the same.
    EXPECT_EQ(ArgsOf("VerifySurveyHash").at(0)["pHash"], "D41D8CD98F00B204E9800998ECF8427E");
    // The cache file is named after the account and the survey, and holds the compressed survey as
    // hex text.
    EXPECT_EQ(ReadTextFile(cache + "/S7-12.srz"), BytesToHex(bytes));

    std::unique_ptr<TSurvey> second = manager_->GetASurvey(7, 12, cache);
    EXPECT_EQ(second->Name, "Satisfaction");
    EXPECT_EQ(ArgsOf("GetSurvey").size(), 1u); // the second came from the cache

    // A stale cache costs a download; an empty cache folder reads and writes nothing.
    WriteTextFile("00", cache + "/S7-12.srz");
    manager_->GetASurvey(7, 12, cache);
    EXPECT_EQ(ArgsOf("GetSurvey").size(), 2u);
    // Without a cache folder the call goes to the server, even though the file written before is
    // still there.
    manager_->GetASurvey(7, 12, "");
    EXPECT_EQ(ArgsOf("GetSurvey").size(), 3u);

    // A campaign the same way; posting it again sends nothing while the digests agree.
    TCampaign campaign;
    campaign.Settings.ID = 3;
    campaign.Settings.Name = "Wave 1";
    const std::string text = EncodedObjectToText(campaign, 1024);
    server_->Control(json{{"seed", {{"campaigns", json::array({json{{"account", 7}, {"survey", 12}, {"id", 3}, {"text", text}}})}}}}.dump());
    EXPECT_EQ(manager_->GetACampaign(7, 12, cache, 3)->Settings.Name, "Wave 1");
    EXPECT_EQ(manager_->GetACampaign(7, 12, cache, 3)->Settings.Name, "Wave 1");
    EXPECT_EQ(ArgsOf("GetCampaign").size(), 1u);
    // The campaign is a local object and the collection takes over what it is given, so a clone
    // goes in.
    second->Campaigns().Add("3", campaign.Clone().release());
    // Both digests agree with the server's, so neither the campaign nor the sequence numbers are
    // sent.
    manager_->PostSurveyWithImagesDocumentsAndCampaigns(7, *second, cache, false);
    EXPECT_EQ(ArgsOf("PostCampaign").size(), 0u);
    EXPECT_EQ(ArgsOf("InitializeDocumentSeqID").size(), 0u);
    // Called directly, the two operations do reach the server. For this survey the document number
    // starts at -1 and the image number at 0.
    manager_->InitializeDocumentSeqID(7, *second);
    manager_->InitializeImageSeqID(7, *second);
    EXPECT_EQ(ArgsOf("InitializeDocumentSeqID").at(0)["pDocumentSeqID"], -1);
    EXPECT_EQ(ArgsOf("InitializeImageSeqID").at(0)["pImageSeqID"], 0);
}

TEST_F(ComManagerSyncTest, SchedulingInBatchesAndStatusFlagsTwoHundredAtATime) {
    TObjectCollection statuses(1);
    // 401 statuses make two batches of 200 and one of a single status.
    for (int32_t id = 1; id <= 401; ++id) {
        auto* status = new TRespondentStatus(id);
        status->CampaignID = 7;
        statuses.Add(IntToStr(id), status);
    }
    TComManager::TScheduleValues values;
    values.FromEmailName = "Survey team";
    int32_t batches = 0, scheduled = 0;
    // The first reply names the job the batches belong to; the batches after it must send these
    // ids back.
    Queue("ScheduleInviteFollowUp", json::array({json{{"outs", {{"pIDJobDate", 31}, {"pIDJobTime", 32}}}}}));
    EXPECT_EQ(manager_->ScheduleInviteFollowUp(7, 12, 7, nullptr, -1, "202401020304", values, statuses, batches, scheduled), 0);
    EXPECT_EQ(batches, 3);
    EXPECT_EQ(scheduled, 401);
    const std::vector<json> calls = ArgsOf("ScheduleInviteFollowUp");
    ASSERT_EQ(calls.size(), 3u);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(calls[b]["pBatchNumber"], b + 1);
        EXPECT_EQ(calls[b]["pNBBatch"], 3);
        EXPECT_EQ(calls[b]["PlanningDate"], "202401020304");
        // The campaign list has one element more than the status list, the campaign of the call at
        // its end: 201 for 200 statuses, and 2 in the last batch.
        EXPECT_EQ(calls[b]["pCampaignArray"].size(), calls[b]["pRespondentStatusArray"].size() + 1);
        EXPECT_EQ(calls[b]["pCampaignArray"].back(), 7);
    }
    EXPECT_EQ(calls[2]["pRespondentStatusArray"], json::array({401}));
    // With -1 the first batch says that there is no job yet.
    EXPECT_EQ(calls[0]["pIDJobDate"], -1);
    EXPECT_EQ(calls[1]["pIDJobDate"], 31); // carried from the first reply
    // The scheduling is closed once, after the last batch, under the job the first reply gave.
    EXPECT_EQ(ArgsOf("FinalizeScheduling").at(0)["pIDJobDate"], 31);

    // Nothing to schedule and no instant result: no call at all.
    TObjectCollection none(1);
    EXPECT_EQ(manager_->ScheduleInviteFollowUp(7, 12, 7, nullptr, -1, "", values, none, batches, scheduled), 0);
    // The one call counted is still that of the first scheduling, since the server was not reset
    // in between.
    EXPECT_EQ(ArgsOf("FinalizeScheduling").size(), 1u);

    // SetCanView: 200 entries in one call, 201 in two (200 and 1).
    for (int n : {200, 201}) {
        server_->Reset();
        manager_ = nullptr;
        SetUp();
        TObjectCollection entries(1);
        auto* list = new TObjectCollection(1);
        for (int32_t id = 1; id <= n; ++id)
            list->Add(IntToStr(id), TLogRespondentStatus::CreateEntry(-1, id, 3, lsmUpdate,
                                                                      std::make_shared<TRespondentStatus>(id))
                                        .release());
        entries.Add("3", list);
        manager_->SetCanView(7, 12, true, entries);
        std::vector<int> sizes;
        for (const TBlob& blob : BlobsOf("SetCanView")) {
            TLogGuard log{ReadStatusLog(blob.Bytes)};
            sizes.push_back(log.Log->GetEntryCount());
            // The entries above carry a status object, but the ones sent do not: the flag needs
            // the ids, not the content.
            EXPECT_FALSE(TLogRespondentStatusCollection::EntryAt(*log.Log->CampaignListAt(0), 0).Status);
        }
        EXPECT_EQ(sizes, (n == 200 ? std::vector<int>{200} : std::vector<int>{200, 1}));
    }
}

TEST_F(ComManagerSyncTest, ChangedPagesAreDeletedAndPublishedAgainFiveAtATime) {
    TSurvey survey;
    survey.ID = 12;
    survey.Title = "Visitors";
    survey.InitDefaultLanguage("en");
    // Twelve pages, 10 to 21.
    for (int32_t id = 10; id < 22; ++id) {
        auto page = std::make_unique<TSurveyLogicPage>();
        page->ID = id;
        survey.LogicTree().ThenList().Add(IntToStr(id), page.release());
    }
    // The server holds page 10 as it is here, page 11 with another fingerprint and a page 99
    // that is gone here.
    std::unique_ptr<TObjectCollection> pages = survey.LogicTree().GetPages(true, false);
    TPagesToPublish mine(true);
    mine.AddPages(*pages, survey.Title);
    const std::string same = dynamic_cast<const TPageTORepublish&>(*mine.Pages().FindByKey("10")).H;
    // The server answers with one page to a line, the id and its value joined by an equals sign.
    Queue("GetPublishedPagesHash", json::array({json{{"result", "10=" + same + "\r\n11=0123\r\n99=4567\r\n"}}}));

    manager_->PublishChangedPages(7, survey);

    // Pages gone from the survey come first in the list, then the changed ones. Page 11 is deleted
    // here and published again below.
    EXPECT_EQ(ArgsOf("DeletePublishedPages").at(0)["pPageTODelete"], "99,11");
    std::vector<std::vector<std::string>> published;
    for (const TBlob& blob : BlobsOf("PublishPages")) {
        TPagesToPublish sent(true);
        EncodedObjectFromCompressedBytes(blob.Bytes, sent, 1024);
        EXPECT_EQ(sent.S, "Visitors");
        published.emplace_back();
        for (int i = 0; i < sent.Pages().Count(); ++i)
            published.back().push_back(sent.Pages().KeyAt(i));
    }
    using L = std::vector<std::vector<std::string>>;
    // Page 10 is unchanged and stays out. Pages 12 to 21 are unknown to the server and go with
    // page 11, which makes eleven pages: 5, 5 and 1.
    EXPECT_EQ(published, (L{{"11", "12", "13", "14", "15"}, {"16", "17", "18", "19", "20"}, {"21"}}));
}

TEST_F(ComManagerSyncTest, LinkedAccountsOfARootAccountComeFiveAtATime) {
    // Encodes a list of accounts as the server would send it, from pairs of id and kind.
    const auto accounts = [](std::initializer_list<std::pair<int32_t, uint8_t>> list) {
        TUserAccountCollection collection;
        for (auto [id, type] : list) {
            auto* account = new TUserAccount(type);
            account->Settings.I = id;
            account->Settings.U = type;
            collection.Add(IntToStr(id), account);
        }
        return EncodedObjectToText(collection, 1024);
    };
    // Seven ids are asked for in two calls, of five and of two.
    Queue("GetUserAccountLinkedUAIds", json::array({json{{"result", "21,22,23,24,25,26,27"}}}));
    Queue("GetLinkedUserAccounts", json::array({json{{"result", accounts({{21, 1}, {22, 2}, {23, 4}, {24, 3}, {25, 1}})}},
                                                json{{"result", accounts({{26, 2}, {27, 4}})}}}));
    TSOAPSecureManager::TLoginOutcome outcome;
    std::unique_ptr<TUserAccount> account =
        manager_->LoginWithLinkedAccounts("alice", "Zq7-Secret-Pw", outcome, {0, 1}, false, nullptr, "");
    ASSERT_TRUE(account);
    std::vector<std::string> calls;
    for (const json& args : ArgsOf("GetLinkedUserAccounts"))
        calls.push_back(args["FKIDList"]);
    EXPECT_EQ(calls, (std::vector<std::string>{"21,22,23,24,25", "26,27"}));
    // Kind 1 goes to list C, kind 2 to list V, kind 4 to list CMA; kind 3 is not kept. The saved
    // account keeps them where they were filed.
    const auto keys = [](const TUserAccountCollection& list) {
        std::vector<std::string> result;
        for (int i = 0; i < list.Count(); ++i)
            result.push_back(list.KeyAt(i));
        return result;
    };
    using K = std::vector<std::string>;
    TUserAccount saved(0);
    // The account is encoded and read back, so the checks below also cover what would be stored.
    EncodedObjectFromText(EncodedObjectToText(*account, 1024), saved, 1024);
    for (const TUserAccount* kept : {account.get(), &saved}) {
        EXPECT_EQ(keys(kept->ListC), (K{"21", "25"}));
        EXPECT_EQ(keys(kept->ListV), (K{"22", "26"}));
        EXPECT_EQ(keys(kept->ListCMA), (K{"23", "27"}));
    }
    EXPECT_EQ(resets_.back(), 10); // seven ids + 3
}

TEST_F(ComManagerSyncTest, LiveUpdateIsRefusedWithoutHttps) {
    TBytes file{1, 2};
    // A try block is used instead of EXPECT_THROW because the message has to be read as well.
    try {
        manager_->DownloadLiveUpdate(2, "en", "ABC", "", 300000, file);
        FAIL() << "no refusal";
    } catch (const ELiveUpdateRefused& e) {
        EXPECT_NE(std::string(e.what()).find("https"), std::string::npos);
    }
    // The two bytes given at the start are gone, so a caller cannot take old content for a
    // downloaded file.
    EXPECT_TRUE(file.empty());
    // The refusal comes before any request is made.
    EXPECT_EQ(ArgsOf("SafeLiveUpdate").size(), 0u);
}

} // namespace
} // namespace oxbrow
