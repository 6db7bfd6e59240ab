#include "session/UserAccountBackup.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Commun/DiskSync.h"
#include "Commun/ObjectForms.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondent.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentCollecBackup.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusCollecBackup.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UploadedFile.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/OxbrowInfo.h"
#include "session/StatusLists.h"
#include "session/StoreBackup.h"
#include "styling/ImageAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "items/DerivedDataItems.h"
#include "items/DerivedDataQuestions.h"
#include "items/AnalysisQuestions.h"
#include "items/AnswerItems.h"
#include "items/ItemSupport.h"
#include "respondents/AnswerIntake.h"
#include "tests/support/LocalStoreFixture.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestPages.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;
using namespace streambytes;

constexpr const char* InstallationKey = "{0F4C1E2A-9B7D-4E31-A6C8-5D2B7F903E11}";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class UserAccountBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("oxbrow_uab_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        folder_ = dir_.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Account 7 (root) with survey 12, whose campaign 3 holds two statuses and a pending change.
    // accountID: a collector account's own id under root 7.
    std::unique_ptr<TUserAccountBackup> MakeStore(int32_t accountID = 7) {
        auto account = std::make_unique<TUserAccount>();
        account->Settings.I = accountID;
        account->Settings.R = 7;
        account->Settings.L = "alice";
        account->Settings.P = "Zq7-Secret-Pw";
        // Texts whose reader default differs from the constructor's: as a read account holds them.
        account->Settings.PP = "Password.htm";
        account->Settings.PIP = "PasswordInit.htm";
        account->Settings.WSGR = account->Settings.WSU = "KivoForms";
        account->SurveyHeaders.Add("12", new TSurveyHeader(12, nullptr, "Customers"));
        auto backup = TUserAccountBackup::CreateForAccount(folder_, std::move(account));

        auto survey = std::make_unique<TSurvey>();
        survey->ID = 12;
        auto* campaign = new TCampaign();
        campaign->Settings.ID = 3;
        campaign->Settings.Name = "Spring";
        survey->Campaigns().Add("3", campaign);
        bool olderThan423 = false; // a survey as the client holds it: brought to the current model
        survey->UpgradeToCurrentModel("en", "", olderThan423, true, {}, {}, {}, nullptr, false, "");
        auto surveyBackup = TSurveyBackup::CreateForSurvey(folder_, std::move(survey), backup->Account());
        surveyBackup->LoadRespondentStatuses(InstallationKey); // attaches the campaign's collection
        TCampaignStatuses& statuses = *campaign->RespondentStatuses();
        for (int32_t id : {4, 9}) {
            auto status = std::make_shared<TRespondentStatus>(id);
            status->InvitationScheduled = id == 9;
            status->ScheduledDate = "202405011200";
            statuses.AddStatus(status->GetIDText(), status);
        }
        campaign->LastStatusID = 9;
        auto entry = std::make_unique<TLogRespondentStatus>();
        entry->StatusID = 9;
        entry->CampaignID = 3;
        entry->Mode = lsmUpdate;
        entry->Status = statuses.FindStatus("9");
        campaign->PendingLog().Add("9", entry.release());
        backup->SurveyBackups.Add("12", surveyBackup.release());
        return backup;
    }

    // The tag forms of everything the store keeps, as text.
    static std::string Dump(const TUserAccountBackup& backup) {
        std::string dump = EncodedObjectToText(backup.Account(), 1024) + "\n";
        for (int i = 0; i < backup.SurveyBackups.Count(); ++i) {
            const auto& survey = dynamic_cast<const TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(i));
            dump += backup.SurveyBackups.KeyAt(i) + ": " + EncodedObjectToText(survey.Survey(), 1024) + "\n";
            dump += EncodedObjectToText(survey.StatusBackup(), 1024) + "\n";
            const TObjectCollection& campaigns = survey.Survey().Campaigns();
            for (int c = 0; c < campaigns.Count(); ++c) {
                const auto& campaign = dynamic_cast<const TCampaign&>(*campaigns.ObjectAt(c));
                dump += "campaign " + campaigns.KeyAt(c) + ": " + EncodedObjectToText(campaign, 1024) +
                        " last " + std::to_string(campaign.LastStatusID) + " statuses " +
                        std::to_string(campaign.RespondentStatuses()->Count()) + "\n";
                for (int e = 0; e < campaign.PendingLog().Count(); ++e)
                    dump += "pending " + campaign.PendingLog().KeyAt(e) + ": " +
                            EncodedObjectToText(dynamic_cast<const TLogRespondentStatus&>(
                                                    *campaign.PendingLog().ObjectAt(e)),
                                                1024) +
                            "\n";
            }
        }
        return dump;
    }

    // The store as a fresh start reads it.
    std::unique_ptr<TUserAccountBackup> Reload() {
        auto fresh = TUserAccountBackup::CreateForLogin(folder_, 7, 7);
        bool resynchronise = false;
        fresh->LoadFromFiles("", resynchronise, InstallationKey);
        return fresh;
    }
    static TCampaign& CampaignOf(const TUserAccountBackup& backup) {
        auto& survey = dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0));
        return dynamic_cast<TCampaign&>(*survey.Survey().Campaigns().FindByKey("3"));
    }

    fs::path dir_;
    std::string folder_;
};

TEST_F(UserAccountBackupTest, StoreCommittedIsReadBackIdenticalByAFreshProcess) {
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    for (const char* name : {"UA7.srz", "RB7.srz", "SRV7-12.srz", "RS7-12.srz", "LRS7-12-3.srz"})
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    EXPECT_TRUE(NoUncommittedFiles(folder_));
    const std::string expected = Dump(*store);
    EXPECT_NE(expected.find("Spring"), std::string::npos);

    // The account file never holds the password; it ends with the count of the respondent
    // changes and the two markers.
    const std::string accountFile = ReadFile(dir_ / "UA7.srz");
    EXPECT_EQ(accountFile.find("Zq7-Secret-Pw"), std::string::npos);
    const TBytes tail = Strs({"$0", "$MigratedRespStatsToV4", "$SynchronisedRespStatsV520"});
    ASSERT_GE(accountFile.size(), tail.size());
    EXPECT_EQ(TBytes(accountFile.end() - static_cast<long>(tail.size()), accountFile.end()), tail);

    const fs::path result = dir_ / "read.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        try {
            auto fresh = TUserAccountBackup::CreateForLogin(folder_, 7, 7);
            bool resynchronise = true;
            fresh->LoadFromFiles("", resynchronise, InstallationKey);
            std::ofstream out(result, std::ios::binary);
            out << (resynchronise ? "resync\n" : "") << Dump(*fresh);
        } catch (const std::exception& e) {
            std::ofstream(result) << "failed: " << e.what();
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(ReadFile(result), expected);
}

// The passwords of the accounts the account carries (its linked account, the accounts of its
// three lists, and theirs in turn) stay out of the account file as its own does.
TEST_F(UserAccountBackupTest, NoPasswordOfACarriedAccountGoesIntoTheAccountFile) {
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    TUserAccount& account = store->Account();
    const auto carried = [](int32_t id, const std::string& password) {
        auto linked = std::make_unique<TUserAccount>();
        linked->Settings.I = linked->Settings.R = id;
        linked->Settings.P = password;
        return linked;
    };
    auto inner = carried(11, "Zq-List-Inner-Pw");
    auto listed = carried(10, "Zq-List-C-Pw");
    listed->ListV.Add("11", inner.release());
    account.ListC.Add("10", listed.release());
    account.ListV.Add("12", carried(12, "Zq-List-V-Pw").release());
    account.ListCMA.Add("13", carried(13, "Zq-List-CMA-Pw").release());
    auto linked = carried(14, "Zq-Linked-Pw");
    linked->SetAddressBook(std::make_unique<TAdressBook>()); // the acting account's, as a read account has it
    account.SetLinkedAccount(std::move(linked));
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    const std::string accountFile = ReadFile(dir_ / "UA7.srz");
    for (const char* password :
         {"Zq7-Secret-Pw", "Zq-List-Inner-Pw", "Zq-List-C-Pw", "Zq-List-V-Pw", "Zq-List-CMA-Pw", "Zq-Linked-Pw"})
        EXPECT_EQ(accountFile.find(password), std::string::npos) << password;
    EXPECT_NE(accountFile.find("$11"), std::string::npos); // the accounts themselves are kept
    // The accounts in memory keep theirs.
    EXPECT_EQ(account.ListC.AccountAt(0).ListV.AccountAt(0).Settings.P, "Zq-List-Inner-Pw");
    EXPECT_EQ(account.LinkedAccount()->Settings.P, "Zq-Linked-Pw");
}

TEST_F(UserAccountBackupTest, OlderAccountFileAndMissingFiles) {
    // A count where "SeparatedAdressBook" stands, and no markers: no address book from the file,
    // migration and a full synchronisation asked for.
    TUserAccount account;
    account.Settings.I = 5;
    account.Settings.R = 5;
    account.Settings.L = "old";
    const TBytes bytes = [&] {
        TBytes all = WrittenEncoded(account);
        const TBytes count = Strs({"$0"});
        all.insert(all.end(), count.begin(), count.end());
        return all;
    }();
    std::ofstream(dir_ / "UA5.srz", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    auto backup = TUserAccountBackup::CreateForLogin(folder_, 5, 5);
    bool resynchronise = false;
    backup->LoadFromFiles("", resynchronise, InstallationKey);
    EXPECT_TRUE(resynchronise);
    EXPECT_TRUE(backup->NeedsStatusMigration());
    EXPECT_EQ(backup->Login(), "old");
    ASSERT_NE(backup->Account().AddressBook(), nullptr); // made when the file has none
    EXPECT_EQ(backup->Account().AddressBook()->Respondents, &backup->RespondentBook().Respondents);

    auto missing = TUserAccountBackup::CreateForLogin(folder_, 6, 6);
    try {
        missing->LoadFromFiles("", resynchronise, InstallationKey);
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "TUserAccountBackup.LoadFromFiles : " + folder_ + "UA6.srz not found");
    }
}

TEST_F(UserAccountBackupTest, LogFilesArchivesDeletionAndPendingLogs) {
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    EXPECT_TRUE(store->HasPendingLogs());
    // The auto-save writes only the log files.
    store->SaveLogFiles(InstallationKey);
    EXPECT_TRUE(fs::exists(dir_ / "NEW-LRS7-12-3.srz"));
    EXPECT_FALSE(fs::exists(dir_ / "NEW-UA7.srz"));
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);

    auto& survey = dynamic_cast<TSurveyBackup&>(*store->SurveyBackups.ObjectAt(0));
    const std::string sentLog = ReadFile(dir_ / "LRS7-12-3.srz");
    dynamic_cast<TCampaign&>(*survey.Survey().Campaigns().ObjectAt(0)).PendingLog().Clear();
    survey.ArchiveLogFiles();
    CommitNewFiles(folder_);
    const TBytes emptyLog = Strs({"$0"});
    EXPECT_EQ(ReadFile(dir_ / "LRS7-12-3.srz"), std::string(emptyLog.begin(), emptyLog.end()));
    EXPECT_EQ(ReadFile(dir_ / "~LRS7-12-3.srz"), sentLog);

    std::ofstream(dir_ / "7_12_3_9_1.tuf") << "upload";
    std::ofstream(dir_ / "8_12_3_9_1.tuf") << "other account";
    store->DeleteUploadedFiles();
    EXPECT_FALSE(fs::exists(dir_ / "7_12_3_9_1.tuf"));
    EXPECT_TRUE(fs::exists(dir_ / "8_12_3_9_1.tuf"));

    EXPECT_EQ(store->DeleteFiles(), "\r\n");
    for (const char* name : {"UA7.srz", "RB7.srz", "SRV7-12.srz", "RS7-12.srz"})
        EXPECT_FALSE(fs::exists(dir_ / name)) << name;
}

TEST_F(UserAccountBackupTest, DamagedCountIsRefusedBeforeAnythingIsMadeForIt) {
    // A survey with one picture whose byte count is two thousand million; a log file whose entry
    // count is as large. Each is refused from the bytes left, not after asking for the memory.
    TSurvey pictured;
    pictured.ID = 12;
    pictured.Images().Add("1", new TImageContainer());
    TBytes survey = WrittenEncoded(pictured);
    Raw(survey, Strs({"$2000000000", "$0123456789"}));
    const std::pair<const char*, TBytes> damaged[] = {
        {"SRV7-12.srz", survey},
        {"LRS7-12-3.srz", Strs({"$2000000000", "$9"})},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        std::unique_ptr<TUserAccountBackup> store = MakeStore();
        store->SaveToFiles(InstallationKey, true);
        CommitNewFiles(folder_);
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        auto fresh = TUserAccountBackup::CreateForLogin(folder_, 7, 7);
        bool resynchronise = false;
        try {
            fresh->LoadFromFiles("", resynchronise, InstallationKey);
            ADD_FAILURE() << "nothing raised";
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find("2000000000 items"), std::string::npos) << e.what();
        }
    }
}

TEST_F(UserAccountBackupTest, SentLogIsArchivedOnlyByTheCommitOfItsStatuses) {
    const fs::path archive = dir_ / "archive";
    fs::create_directories(archive);
    const auto pendingAfterRestart = [&] {
        EXPECT_TRUE(RecoverInterruptedCommit(folder_, archive.string() + "/"));
        if (!NoUncommittedFiles(folder_))
            MakePartBackup(folder_, archive.string() + "/");
        auto fresh = TUserAccountBackup::CreateForLogin(folder_, 7, 7);
        bool resynchronise = false;
        fresh->LoadFromFiles("", resynchronise, InstallationKey);
        const auto& survey = dynamic_cast<const TSurveyBackup&>(*fresh->SurveyBackups.ObjectAt(0));
        const auto& campaign = dynamic_cast<const TCampaign&>(*survey.Survey().Campaigns().ObjectAt(0));
        return campaign.PendingLog().Count();
    };
    const fs::path upload = dir_ / "7_12_3_9_1.tuf";
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "stopped before the commit");
        std::unique_ptr<TUserAccountBackup> store = MakeStore();
        auto& survey = dynamic_cast<TSurveyBackup&>(*store->SurveyBackups.ObjectAt(0));
        auto& campaign = dynamic_cast<TCampaign&>(*survey.Survey().Campaigns().ObjectAt(0));
        auto file = std::make_unique<TUploadedFile>();
        file->Content = {'p', 'h', 'o', 't', 'o'};
        campaign.RespondentStatuses()->FindStatus("9")->GetOrCreateUploadedFiles().Add("1", file.release());
        store->SaveToFiles(InstallationKey, true);
        CommitNewFiles(folder_);
        // As a synchronisation does once the server took the pending change.
        campaign.PendingLog().Clear();
        survey.ArchiveLogFiles();
        store->DeleteUploadedFiles();
        store->SaveRespondentStatuses(InstallationKey);
        if (committed)
            CommitNewFiles(folder_);
        EXPECT_EQ(pendingAfterRestart(), committed ? 0 : 1);
        // The change still to send keeps its file; once the change is archived, the next
        // synchronisation removes it.
        EXPECT_TRUE(fs::exists(upload));
        store->DeleteUploadedFiles();
        EXPECT_EQ(fs::exists(upload), !committed);
    }
}

// A status file damaged in its middle: the start reads its previous version, or, without one, sets
// it aside and goes on without statuses. The pending change is kept either way and the account opens.
TEST_F(UserAccountBackupTest, ADamagedStatusFileGivesWayToItsPreviousVersionOrIsSetAside) {
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    // A second status file, with status 5 more: the first becomes its previous version.
    CampaignOf(*store).RespondentStatuses()->AddStatus("5", std::make_shared<TRespondentStatus>(5));
    store->SaveRespondentStatuses(InstallationKey);
    CommitNewFiles(folder_);
    store.reset();
    const fs::path current = dir_ / "RS7-12.srz";
    const fs::path previous = dir_ / "~RS7-12.srz";
    ASSERT_TRUE(fs::exists(previous));
    {
        std::fstream file(current, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(fs::file_size(current) / 2));
        file.write(std::string(21, '\xA5').data(), 21);
    }
    const auto statusIds = [](const TUserAccountBackup& backup) {
        std::vector<std::string> ids;
        const TCampaignStatuses& statuses = *CampaignOf(backup).RespondentStatuses();
        for (int i = 0; i < statuses.Count(); ++i)
            ids.push_back(statuses.KeyAt(i));
        std::sort(ids.begin(), ids.end());
        return ids;
    };

    std::unique_ptr<TUserAccountBackup> restored = Reload();
    ASSERT_EQ(restored->RepairedStatusFiles().size(), 1u);
    EXPECT_EQ(restored->RepairedStatusFiles()[0]->StatusFileRepair(), TSurveyBackup::sfrPreviousVersion);
    EXPECT_EQ(statusIds(*restored), (std::vector<std::string>{"4", "9"}));
    EXPECT_EQ(CampaignOf(*restored).PendingLog().Count(), 1);
    restored.reset();

    fs::remove(previous);
    std::unique_ptr<TUserAccountBackup> aside = Reload();
    ASSERT_EQ(aside->RepairedStatusFiles().size(), 1u);
    EXPECT_EQ(aside->RepairedStatusFiles()[0]->StatusFileRepair(), TSurveyBackup::sfrSetAside);
    EXPECT_EQ(statusIds(*aside), (std::vector<std::string>{"9"})) << "the pending change's status";
    EXPECT_EQ(CampaignOf(*aside).PendingLog().Count(), 1);
    EXPECT_FALSE(fs::exists(current));
    EXPECT_TRUE(fs::exists(current.string() + DamagedFileSuffix));
    aside.reset();
    EXPECT_TRUE(Reload()->RepairedStatusFiles().empty()) << "set aside once";
}

TEST_F(UserAccountBackupTest, MergeServerAccountAndAddressBookGroups) {
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    TUserAccount server;
    server.Settings.I = 7;
    server.Settings.R = 7;
    server.Settings.CAA = true;
    server.SurveyHeaders.Add("44", new TSurveyHeader(44, nullptr, "New"));
    server.AllowedCampaigns().AddCampaign(44, 2, "Summer");
    server.SetAddressBook(std::make_unique<TAdressBook>());
    auto* extra = new TGroup(server.AddressBook()->NextGroupId());
    extra->Name = "Members";
    server.AddressBook()->Root().GroupAt(0)->AddChild(extra);

    store->MergeServerAccount(server);
    EXPECT_EQ(store->Account().SurveyHeaders.Count(), 1);
    EXPECT_EQ(store->Account().SurveyHeaders.KeyAt(0), "44");
    EXPECT_EQ(store->SurveyBackups.Count(), 0); // survey 12 went with its header
    EXPECT_TRUE(store->Account().AllowedCampaigns().IsAllowed(44, 2));
    EXPECT_TRUE(store->Account().Settings.CAA);

    // The copies are bound to the respondents held here at once: a synchronisation that stops
    // before its address-book step leaves no group empty.
    auto* held = new TRespondent();
    held->ID = 101;
    held->ListStatus = rlsContact;
    store->Account().AddressBook()->Respondents->Add("101", held);
    extra->Kind = gkUser;
    extra->Members.Add("101", nullptr);

    store->CopyAddressBookGroups(server);
    const TGroup& copied = store->Account().AddressBook()->Root();
    EXPECT_NE(&copied, &server.AddressBook()->Root());
    ASSERT_NE(copied.GroupAt(0), nullptr);
    ASSERT_EQ(copied.GroupAt(0)->ChildCount(), 1);
    EXPECT_EQ(copied.GroupAt(0)->GroupAt(0)->Name, "Members");
    for (const TGroup* group : {copied.GroupAt(0), copied.GroupAt(0)->GroupAt(0)}) {
        ASSERT_EQ(group->Members.Count(), 1) << group->Name;
        EXPECT_EQ(group->Members.ObjectAt(0), held) << group->Name;
    }
}

// A status created here (10), posted by a synchronisation whose reply was lost, then deleted here:
// only the pending deletion names it when the program starts again, and its id stays given out.
TEST_F(UserAccountBackupTest, IdOfAStatusOnlyAPendingDeletionNamesIsNotGivenOutAgain) {
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    TCampaign& campaign = CampaignOf(*store);
    campaign.AddLogEntry("10", TLogRespondentStatus::CreateEntry(-1, 10, 3, lsmDelete, nullptr));
    store->SaveLogFiles(InstallationKey);
    CommitNewFiles(folder_);
    store.reset();
    EXPECT_EQ(NextStatusID(CampaignOf(*Reload())), 11);
}

TEST_F(UserAccountBackupTest, StatusIdsGivenOutAreNeverGivenOutAgainAfterTheStatusesLeft) {
    // Statuses 4 and 9 are held, 9 is the last id given out. A new status takes 10; a
    // synchronisation sends 9 and 10 and drops them (or every status of the campaign), the
    // download then fails and the statuses are saved as they are: the next start goes on at 11.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every status left" : "the sent statuses left");
        std::unique_ptr<TUserAccountBackup> store = MakeStore();
        store->SaveToFiles(InstallationKey, true);
        CommitNewFiles(folder_);
        TCampaign& campaign = CampaignOf(*store);
        const TRespondent* none = nullptr;
        AddRespondentStatuses({none}, campaign, NextStatusID(campaign));
        store->SaveLogFiles(InstallationKey);
        CommitNewFiles(folder_);

        campaign.PendingLog().Clear();
        for (const char* id : {"9", "10"})
            campaign.RespondentStatuses()->ExtractStatus(id);
        if (all)
            campaign.RespondentStatuses()->ExtractStatus("4");
        store->SaveRespondentStatuses(InstallationKey);
        auto& survey = dynamic_cast<TSurveyBackup&>(*store->SurveyBackups.ObjectAt(0));
        survey.ArchiveLogFiles();
        CommitNewFiles(folder_);
        store.reset();

        std::unique_ptr<TUserAccountBackup> fresh = Reload();
        TCampaign& reloaded = CampaignOf(*fresh);
        EXPECT_EQ(reloaded.RespondentStatuses()->Count(), all ? 0 : 1);
        EXPECT_EQ(NextStatusID(reloaded), 11);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

TEST_F(UserAccountBackupTest, StatusFileOfAnOlderLayoutAndDamagedIdsInIt) {
    // A status file without the ids given out reads as before: the highest id held counts.
    TRespondentStatusCollecBackup older;
    older.IR = 3;
    older.GetOrAddCampaign("3").AddStatus("6", std::make_shared<TRespondentStatus>(6));
    EXPECT_EQ(EncodedObjectToText(older, 1024).find("LS="), std::string::npos);
    older.LastStatusIDs = {{"3", 14}, {"8", 2}};
    const std::string text = EncodedObjectToText(older, 1024);
    EXPECT_NE(text.find("LS=$3:14;8:2"), std::string::npos) << text;

    TRespondentStatusCollecBackup read;
    EncodedObjectFromText(text, read, 1024);
    EXPECT_EQ(read.LastStatusIDs, older.LastStatusIDs);
    EXPECT_EQ(read.IR, 3);

    // A damaged list is refused whole: the backup keeps what it held.
    std::string damaged = text;
    damaged.replace(damaged.find("3:14"), 4, "3:1?");
    EXPECT_THROW(EncodedObjectFromText(damaged, read, 1024), Exception);
    EXPECT_EQ(read.LastStatusIDs, older.LastStatusIDs);
    EXPECT_EQ(read.Campaigns.Count(), 1);
}

TEST_F(UserAccountBackupTest, PendingCopyWinsOverTheStatusFileAtTheNextStart) {
    // A new status 10 is written to the status file by a failed synchronisation while its
    // insertion is still pending; answered further, only its log file is saved again.
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    TCampaign& campaign = CampaignOf(*store);
    const TRespondent* none = nullptr;
    TRespondentStatus* added = AddRespondentStatuses({none}, campaign, NextStatusID(campaign));
    added->CurrentPage = 11;
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    added->CurrentPage = 12;
    added->HasAnswered = true;
    // The update of 9 is pending as well, with a newer copy than the status file's.
    campaign.RespondentStatuses()->FindStatus("9")->CurrentPage = 13;
    store->SaveLogFiles(InstallationKey);
    CommitNewFiles(folder_);
    store.reset();

    std::unique_ptr<TUserAccountBackup> fresh = Reload();
    TCampaign& reloaded = CampaignOf(*fresh);
    for (const auto& [id, page] : {std::pair{"10", 12}, std::pair{"9", 13}}) {
        SCOPED_TRACE(id);
        const std::shared_ptr<TRespondentStatus> held = reloaded.RespondentStatuses()->FindStatus(id);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->CurrentPage, page);
        // The list and the pending change share one status: the next answer changes both.
        const auto* entry = dynamic_cast<const TLogRespondentStatus*>(reloaded.PendingLog().FindByKey(id));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Status, held);
    }
    EXPECT_TRUE(reloaded.RespondentStatuses()->FindStatus("10")->HasAnswered);
}

TEST_F(UserAccountBackupTest, SeenQuestionListsAreRebuiltWhenTheMigrationMarkerIsMissing) {
    // Survey 12 has one page (10) holding question 90001; status 4 reached the end of the survey,
    // status 9 (pending) never started. Both hold a stale list.
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    auto& survey = dynamic_cast<TSurveyBackup&>(*store->SurveyBackups.ObjectAt(0));
    TDrawingItem& text = AddSurveyPageItem(survey.Survey(), "TTextItem");
    AddPageQuestion(dynamic_cast<TDrawingItem&>(*text.Parent()), 90001);
    TCampaign& campaign = CampaignOf(*store);
    for (const char* id : {"4", "9"})
        campaign.RespondentStatuses()->FindStatus(id)->AnsweredQuestions = {"99998", "99999"};
    campaign.RespondentStatuses()->FindStatus("4")->AnswerDate = "202403150905";
    campaign.RespondentStatuses()->FindStatus("4")->HasAnswered = true;
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    store.reset();

    // With the marker the lists stay as stored.
    EXPECT_EQ(CampaignOf(*Reload()).RespondentStatuses()->FindStatus("4")->AnsweredQuestions,
              (TStringList{"99998", "99999"}));

    // Without it (a file written before the lists were kept) they are rebuilt.
    const std::string accountFile = ReadFile(dir_ / "UA7.srz");
    const TBytes tail = Strs({"$MigratedRespStatsToV4", "$SynchronisedRespStatsV520"});
    const TBytes kept = Strs({"$SynchronisedRespStatsV520"});
    std::ofstream(dir_ / "UA7.srz", std::ios::binary | std::ios::trunc)
        << accountFile.substr(0, accountFile.size() - tail.size())
        << std::string(kept.begin(), kept.end());
    std::unique_ptr<TUserAccountBackup> migrated = Reload();
    EXPECT_TRUE(migrated->NeedsStatusMigration());
    TCampaign& reloaded = CampaignOf(*migrated);
    // The list holds the questions of the pages seen (none before an answer date), then the
    // questions no page renders; the stale ids are gone.
    const auto listed = [&](const char* status, const char* question) {
        const TStringList& list = reloaded.RespondentStatuses()->FindStatus(status)->AnsweredQuestions;
        return std::find(list.begin(), list.end(), question) != list.end();
    };
    EXPECT_TRUE(listed("4", "90001"));
    EXPECT_FALSE(listed("9", "90001"));
    for (const char* status : {"4", "9"})
        for (const char* stale : {"99998", "99999"})
            EXPECT_FALSE(listed(status, stale)) << status << " " << stale;
    const auto* pending = dynamic_cast<const TLogRespondentStatus*>(reloaded.PendingLog().FindByKey("9"));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->Status, reloaded.RespondentStatuses()->FindStatus("9"));
}

TEST_F(UserAccountBackupTest, AnalysisItemsTakeTheirResultsFromTheAnswersWhenTheStoreIsRead) {
    // Survey 12 asks open question 40 (text box 41) on its page; its analysis item over that
    // question is stored without results. Status 4 answered "a", status 9 "b".
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    TSurvey& survey = dynamic_cast<TSurveyBackup&>(*store->SurveyBackups.ObjectAt(0)).Survey();
    auto& open = dynamic_cast<TQuestionItem&>(AddSurveyPageItem(survey, "TOpenQuestionItem"));
    open.SetQuestionId(40);
    for (int i = 0; i < open.ChildCount(); ++i)
        if (auto* box = dynamic_cast<TAnswerItem*>(open.GetChild(i)))
            box->SetAnswerId(41);
    std::unique_ptr<TAnalysisQuestionItem> item = TAnalysisQuestionItem::CreateFromQuestion(open);
    item->SetQuestionId(70);
    survey.AnalysisItems().Add("70", item.release());
    TCampaign& campaign = CampaignOf(*store);
    SetOpenAnswer(*campaign.RespondentStatuses()->FindStatus("4"), 40, 41, "a");
    SetOpenAnswer(*campaign.RespondentStatuses()->FindStatus("9"), 40, 41, "b");
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    store.reset();

    std::unique_ptr<TUserAccountBackup> reloaded = Reload();
    const TSurvey& read = dynamic_cast<TSurveyBackup&>(*reloaded->SurveyBackups.ObjectAt(0)).Survey();
    const auto* analysis = dynamic_cast<const TAnalysisQuestionItem*>(read.AnalysisItems().FindByKey("70"));
    ASSERT_NE(analysis, nullptr);
    std::vector<std::string> results;
    for (int i = 0; i < analysis->ChildCount(); ++i)
        if (IsItemOfClass(analysis->GetChild(i), "TAnalysisAnswerResultItem"))
            results.push_back(analysis->GetChild(i)->GetName());
    EXPECT_EQ(results, (std::vector<std::string>{"a", "b"}));
}

TEST_F(UserAccountBackupTest, RespondentChangeLogIsReadBackWithTheAccount) {
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    auto* added = new TLogRespondent();
    added->ID = 31;
    added->RespondentID = 101;
    added->Respondent = new TRespondent();
    added->Respondent->ID = 101;
    added->Respondent->Surname = "Brandt";
    store->RespondentLog().Add("101", added);
    auto* removed = new TLogRespondent();
    removed->ID = 32;
    removed->RespondentID = 102;
    removed->Mode = lrmDelete;
    store->RespondentLog().Add("102", removed);
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    store.reset();

    std::unique_ptr<TUserAccountBackup> fresh = Reload();
    TLogRespondentCollection& log = fresh->RespondentLog();
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.KeyAt(0), "101");
    ASSERT_NE(log.EntryAt(0).Respondent, nullptr);
    EXPECT_EQ(log.EntryAt(0).Respondent->Surname, "Brandt");
    EXPECT_EQ(log.EntryAt(1).RespondentID, 102);
    EXPECT_EQ(log.EntryAt(1).Mode, lrmDelete);
}

TEST_F(UserAccountBackupTest, ChangesSentOrCancelledDoNotComeBackAtTheNextStart) {
    // Status 9's update is pending in the committed log file, then sent: the campaign's pending
    // log is empty. Or a status 10 is added here (a pending insertion, committed by the
    // auto-save) and deleted again, also after a failed synchronisation wrote the status file
    // while the insertion was pending. Only the auto-save commits afterwards: the next start
    // holds neither the sent change nor the deleted status.
    enum TStep { Send9, AddAndDelete10, StatusFileBetween };
    for (const TStep step : {Send9, AddAndDelete10, StatusFileBetween}) {
        SCOPED_TRACE(step);
        std::unique_ptr<TUserAccountBackup> store = MakeStore();
        store->SaveToFiles(InstallationKey, true);
        CommitNewFiles(folder_);
        TCampaign& campaign = CampaignOf(*store);
        campaign.PendingLog().Delete(campaign.PendingLog().IndexOf("9"));
        if (step != Send9) {
            const TRespondent* none = nullptr;
            AddRespondentStatuses({none}, campaign, NextStatusID(campaign));
            store->SaveLogFiles(InstallationKey);
            CommitNewFiles(folder_);
        }
        if (step == StatusFileBetween) {
            store->SaveRespondentStatuses(InstallationKey);
            CommitNewFiles(folder_);
            // Nothing is lost by it: the insertion is still there at a restart.
            std::unique_ptr<TUserAccountBackup> between = Reload();
            const TCampaign& read = CampaignOf(*between);
            const auto* entry = dynamic_cast<const TLogRespondentStatus*>(read.PendingLog().FindByKey("10"));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->Mode, lsmInsert);
            EXPECT_EQ(entry->Status, read.RespondentStatuses()->FindStatus("10"));
        }
        if (step != Send9) {
            campaign.AddLogEntry("10", TLogRespondentStatus::CreateEntry(-1, 10, 3, lsmDelete, nullptr));
            campaign.RespondentStatuses()->ExtractStatus("10");
        }
        ASSERT_EQ(campaign.PendingLog().Count(), 0);
        store->SaveLogFiles(InstallationKey);
        CommitNewFiles(folder_);
        store.reset();

        std::unique_ptr<TUserAccountBackup> fresh = Reload();
        TCampaign& reloaded = CampaignOf(*fresh);
        EXPECT_EQ(reloaded.PendingLog().Count(), 0);
        EXPECT_EQ(reloaded.RespondentStatuses()->FindStatus("10"), nullptr);
        EXPECT_NE(reloaded.RespondentStatuses()->FindStatus("9"), nullptr);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

TEST_F(UserAccountBackupTest, UploadedFilesOfACollectorAccountAreDeletedByTheRootNumber) {
    // Collector 40 under root 7: its files carry the root number, as they are written.
    std::unique_ptr<TUserAccountBackup> store = MakeStore(40);
    std::ofstream(dir_ / "7_12_3_9_1.tuf") << "sent";
    std::ofstream(dir_ / "7_12_31_9_1.tuf") << "campaign 31 is none of this survey's";
    std::ofstream(dir_ / "40_12_3_9_1.tuf") << "root 40 is another account";
    store->DeleteUploadedFiles();
    EXPECT_FALSE(fs::exists(dir_ / "7_12_3_9_1.tuf"));
    EXPECT_TRUE(fs::exists(dir_ / "7_12_31_9_1.tuf"));
    EXPECT_TRUE(fs::exists(dir_ / "40_12_3_9_1.tuf"));
}

// An auto-save beside uploads waiting to be sent writes only the uploads that changed: one already
// in its file (written by an earlier save or read at the start) stays as it is, a new upload under
// the same question replaces it, and a file that went missing is written again.
TEST_F(UserAccountBackupTest, AutoSaveWritesOnlyTheUploadsThatChanged) {
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    TRespondentStatus& status = *CampaignOf(*store).RespondentStatuses()->FindStatus("9");
    const auto upload = [&](std::string content) {
        auto file = std::make_unique<TUploadedFile>();
        file->Content.assign(content.begin(), content.end());
        TUploadedFileCollec& files = status.GetOrCreateUploadedFiles();
        if (files.IndexOf("1") >= 0)
            files.Delete(files.IndexOf("1"));
        files.Add("1", file.release());
    };
    const fs::path path = dir_ / "7_12_3_9_1.tuf";
    const auto fileId = [&] {
        struct stat info {};
        EXPECT_EQ(0, ::stat(path.c_str(), &info));
        return std::to_string(info.st_ino) + "/" + std::to_string(info.st_mtim.tv_nsec);
    };
    upload("photo-one");
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    const std::string written = fileId();

    store->SaveLogFiles(InstallationKey);
    CommitNewFiles(folder_);
    EXPECT_EQ(written, fileId()) << "an unchanged upload was written again";

    upload("photo-two"); // the respondent chose another file for the same question
    store->SaveLogFiles(InstallationKey);
    // Beside the committed file until the commit: the committed log file refers to that one.
    EXPECT_EQ("photo-one", ReadFile(path));
    EXPECT_EQ("photo-two", ReadFile(dir_ / "NEW-7_12_3_9_1.tuf"));
    store->SaveLogFiles(InstallationKey);
    CommitNewFiles(folder_);
    EXPECT_EQ("photo-two", ReadFile(path));
    EXPECT_FALSE(fs::exists(dir_ / "NEW-7_12_3_9_1.tuf"));

    fs::remove(path);
    store->SaveLogFiles(InstallationKey);
    CommitNewFiles(folder_);
    EXPECT_EQ("photo-two", ReadFile(path));

    // Read at the start, the upload is in its file already.
    std::unique_ptr<TUserAccountBackup> reloaded = Reload();
    const std::string loaded = fileId();
    reloaded->SaveLogFiles(InstallationKey);
    EXPECT_EQ(loaded, fileId()) << "an upload read from its file was written again";
    EXPECT_EQ("photo-two", ReadFile(path));
}

// The save that follows each answered page and its commit put every file they write on the disk
// once, and the folder's names once more; not each file and each name apart.
TEST_F(UserAccountBackupTest, AnsweredPageIsSyncedOncePerFileWrittenAndOnceMore) {
    std::unique_ptr<TUserAccountBackup> store = MakeStore();
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    TCampaign& campaign = CampaignOf(*store);
    std::shared_ptr<TRespondentStatus> status = campaign.RespondentStatuses()->FindStatus("9");
    struct TCase {
        const char* what;
        const char* upload; // a new file posted with the page, or none
        uint64_t filesWritten; // the new log file, the commit's marker and archive, the upload
    };
    for (const TCase& c : {TCase{"answers only", nullptr, 3}, TCase{"a new upload", "photo", 4},
                           TCase{"the same upload again", nullptr, 3}}) {
        SCOPED_TRACE(c.what);
        if (c.upload != nullptr) {
            auto file = std::make_unique<TUploadedFile>();
            file->Content.assign(c.upload, c.upload + std::strlen(c.upload));
            status->GetOrCreateUploadedFiles().Add("1", file.release());
        }
        campaign.AddLogEntry("9", TLogRespondentStatus::CreateEntry(-1, 9, 3, lsmUpdate, status));
        const uint64_t before = DiskSyncCount();
        store->SaveLogFiles(InstallationKey);
        CommitNewFiles(folder_);
        EXPECT_LE(DiskSyncCount() - before, c.filesWritten + 1);
    }
    // The auto-save (the log files and the client information) and the save that ends a
    // synchronisation (every file of the account): the commit syncs each file it swaps in, and
    // no writer syncs one before it.
    TOxbrowInfo info(folder_);
    uint64_t before = DiskSyncCount();
    store->SaveLogFiles(InstallationKey);
    info.SaveToFile();
    CommitNewFiles(folder_);
    EXPECT_LE(DiskSyncCount() - before, 4u + 1) << "auto-save: log, client information, marker, archive";
    before = DiskSyncCount();
    store->SaveToFiles(InstallationKey, true);
    CommitNewFiles(folder_);
    EXPECT_LE(DiskSyncCount() - before, 7u + 1)
        << "synchronisation: account, respondent book, survey, status, log, marker, archive";
    EXPECT_EQ(1u, Reload()->SurveyBackups.Count());
}

// Status 9's upload under the question "1" is replaced (file A committed, file B saved with the
// next answered page): B is written beside A and takes its name only with the commit of the log
// file that refers to it. A start after that save, or after its commit killed at any step, reads
// the upload's record with its own file, never A's record with B's bytes; the part backup of a
// save that was never committed keeps B.
TEST_F(UserAccountBackupTest, ReplacedUploadTakesItsNameOnlyWithTheCommit) {
    const auto bytesOf = [](size_t size, uint32_t seed) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        return bytes;
    };
    const fs::path archive = dir_ / "archive";
    // The folder as the save left it: A committed, B written, not committed. Gives the stored sizes
    // of A and B.
    const auto saveBeforeCommit = [&]() -> std::pair<int32_t, int32_t> {
        fs::remove_all(dir_);
        fs::create_directories(archive);
        std::unique_ptr<TUserAccountBackup> store = MakeStore();
        TRespondentStatus& status = *CampaignOf(*store).RespondentStatuses()->FindStatus("9");
        const auto upload = [&](const std::vector<uint8_t>& bytes) {
            auto file = std::make_unique<TUploadedFile>();
            file->SetContent(bytes);
            const int32_t size = file->StoredSize;
            TUploadedFileCollec& files = status.GetOrCreateUploadedFiles();
            if (files.IndexOf("1") >= 0)
                files.Delete(files.IndexOf("1"));
            files.Add("1", file.release());
            return size;
        };
        const int32_t a = upload(bytesOf(3000, 1));
        store->SaveToFiles(InstallationKey, true);
        CommitNewFiles(folder_);
        const int32_t b = upload(bytesOf(5000, 2));
        store->SaveLogFiles(InstallationKey);
        return {a, b};
    };
    // The start of the program, then the upload's record and the size of the bytes read for it.
    const auto start = [&]() -> std::pair<int32_t, size_t> {
        if (RecoverInterruptedCommit(folder_, archive.string() + "/") && !NoUncommittedFiles(folder_))
            MakePartBackup(folder_, archive.string() + "/");
        std::unique_ptr<TUserAccountBackup> reloaded = Reload();
        const TUploadedFileCollec* files =
            CampaignOf(*reloaded).RespondentStatuses()->FindStatus("9")->UploadedFiles();
        if (files == nullptr || files->IndexOf("1") < 0)
            return {-1, 0};
        const TUploadedFile& file = files->FileAt(files->IndexOf("1"));
        return {file.StoredSize, file.Content.size()};
    };

    {
        SCOPED_TRACE("stopped before the commit");
        const auto [a, b] = saveBeforeCommit();
        ASSERT_NE(a, b);
        EXPECT_EQ((std::pair<int32_t, size_t>{a, static_cast<size_t>(a)}), start());
        std::map<std::string, std::string> kept;
        for (const auto& [zip, content] : storetest::FolderFiles(archive.string() + "/"))
            kept = storetest::ZipFiles(archive.string() + "/" + zip);
        ASSERT_EQ(1u, kept.count("NEW-7_12_3_9_1.tuf")) << "the part backup lost the new upload";
        EXPECT_EQ(static_cast<size_t>(b), kept["NEW-7_12_3_9_1.tuf"].size());
    }
    bool completed = false;
    for (int step = 1; !completed && step < 40; ++step) {
        SCOPED_TRACE("commit killed at step " + std::to_string(step));
        const auto [a, b] = saveBeforeCommit();
        storetest::TCrashingFileSystem killing;
        killing.CrashAt = step;
        killing.Kill = true;
        const int status = storetest::RunInChild(killing, [this] { CommitNewFiles(folder_); });
        completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(completed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << "wait status " << status;
        const auto [record, read] = start();
        EXPECT_EQ(static_cast<size_t>(record), read) << "the record of one file met the bytes of the other";
        EXPECT_TRUE(record == a || record == b) << record;
        if (completed) {
            EXPECT_EQ(b, record);
        }
    }
    EXPECT_TRUE(completed);
}

// A survey that the store holds gets its new picture ids from the store: the device answers of the
// derived-data device item get their pictures, under ids above those the survey holds.
TEST(SurveyBackupPictureIds, TheStoreGivesNewPictureIdsAboveTheSurveysOwn) {
    TUserAccount account;
    auto survey = std::make_unique<TSurvey>();
    survey->ID = 61;
    TSurvey& held = *survey;
    const auto backup = TSurveyBackup::CreateForSurvey("/nonexistent/", std::move(survey), account);
    EXPECT_EQ(held.AddImageFromResource("default_image_desktop_png").ImageId, 1);
    held.AddDiffDataItem(24);
    const auto* device = dynamic_cast<const TDiffDataQuestionItem*>(held.DiffDataItems().FindByKey("24"));
    ASSERT_NE(device, nullptr);
    std::vector<int32_t> ids;
    for (const uint8_t kind : {8, 9, 10}) {
        const TDiffDataAnswerItem* answer = device->FindAnswerByKind(kind);
        ASSERT_NE(answer, nullptr);
        const auto* picture = dynamic_cast<const TImageAttribute*>(answer->Attributes().FindAttribute("TImageAttribute"));
        ids.push_back(picture != nullptr ? picture->ImageId : -1);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3})); // the desktop picture is the one already held
    EXPECT_EQ(held.Images().Count(), 3);
    EXPECT_EQ(held.NewMultipleImageID(), 4);
}

} // namespace
} // namespace oxbrow
