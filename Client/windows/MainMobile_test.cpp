#include "Client/windows/MainMobile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "Client/windows/ConnectionProbe.h"
#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/MessageBox.h"
#include "Client/windows/SelectRespondent.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UploadedFile.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/OxbrowInfo.h"
#include "session/StoreFiles.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"
#include "tests/clientqt/CampaignListQuestions.h"
#include "tests/clientqt/OneCampaignStore.h"
#include "tests/support/LocalStoreFixture.h"
#include "tests/support/ScriptedMessages.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

TEST(MainActionRules, EachCommandFollowsItsRule) {
    // Fields: ready, connected, account, entry selected, entry is a campaign, CAA, selected rows.
    struct TCase {
        TMainActionState State;
        const char* Enabled; // one letter per command in TMainAction order: 1 enabled, . disabled
    };
    const TCase cases[] = {
        // Nothing known, not connected: the always-enabled four only.
        {{true, false, false, false, false, false, 0}, "........1111"},
        // No account known, connected: "Connection" too.
        {{true, true, false, false, false, false, 0}, "1.......1111"},
        // Account selected, disconnected: delete data and password change.
        {{true, false, true, false, false, false, 0}, "...1...11111"},
        // Account, connection, campaign with CAA, one row.
        {{true, true, true, true, true, true, 1}, "111111111111"},
        // The entry holds no campaign: Add, Modify and Delete stay off.
        {{true, true, true, true, false, true, 1}, "1111...11111"},
        // Without CAA no Add; two rows: Delete but not Modify.
        {{true, true, true, true, true, false, 2}, "1111..111111"},
        // The window is not ready (an account is being deleted).
        {{false, true, true, true, true, true, 1}, "........1111"},
    };
    for (const TCase& c : cases) {
        std::string got;
        for (int a = 0; a < maActionCount; ++a)
            got += MainActionEnabled(static_cast<TMainAction>(a), c.State) ? '1' : '.';
        EXPECT_EQ(got, c.Enabled) << "rows " << c.State.SelectedRows;
    }
}

TEST(MainActionRules, ThemesAndTheirMenuEntries) {
    const struct {
        int32_t Theme;
        const char* Pictures;
        int Menu;
    } cases[] = {{0, "white", -1}, {1, "blue", 0}, {3, "grey", 2}, {7, "green", 6}, {9, "blue", 0}, {-2, "blue", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ThemePictureSet(c.Theme), c.Pictures) << c.Theme;
        EXPECT_EQ(ThemeMenuIndex(c.Theme), c.Menu) << c.Theme;
    }
    EXPECT_EQ(ThemeMenuCaption(2), "Gray");
    EXPECT_EQ(ThemeOfMenuIndex(2), 3);
    EXPECT_EQ(CampaignTypeName(3), "Web Form Campaign");
}

class TAnsweringMessages : public IMessageBoxPort {
public:
    int LettersWidth() override { return 312; }
    int CharacterHeight() override { return 13; }
    void MeasureText(const std::u16string&, int, int& w, int& h) override { w = h = 10; }
    int ScreenWidth() override { return 1000; }
    std::string ApplicationTitle() override { return "Tessaly"; }
    uint16_t ShowModal(const TMessageWindowLayout& layout) override {
        std::string text;
        for (char16_t c : layout.Text)
            text += static_cast<char>(c);
        texts.push_back(text);
        if (escape)
            for (auto button = layout.Buttons.rbegin(); button != layout.Buttons.rend(); ++button)
                if (button->IsCancel)
                    return button->Result;
        return answer;
    }
    uint16_t answer = mrOk;
    bool escape = false; // Escape (or the box's own close button): the set's cancel button
    std::vector<std::string> texts;
};

struct TOpened {
    int32_t AccountID;
    int32_t StatusID;
    bool Rebuild;
    int32_t Upload;
};

// Account 7 (known as I 8, root 7) with survey 12: campaign 3 nominative with statuses 4 and 9
// (9 answered), campaign 5 a web form without statuses.
class MainMobileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("oxbrow_main_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        folder_ = dir_.string() + "/";
        previous_ = SetMessageBoxPort(&messages_);
        SetConnected(true);

        auto account = std::make_unique<TUserAccount>();
        account->Settings.I = 7;
        account->Settings.R = 7;
        account->Settings.L = "alice";
        account->Settings.CAA = true;
        account->Settings.US = 640;
        auto backup = TUserAccountBackup::CreateForAccount(folder_, std::move(account));
        auto survey = std::make_unique<TSurvey>();
        survey->ID = 12;
        survey->Name = "Customers";
        nominative_ = new TCampaign();
        nominative_->Settings.ID = 3;
        nominative_->Settings.Name = "Spring";
        survey->Campaigns().Add("3", nominative_);
        webForm_ = new TCampaign();
        webForm_->Settings.ID = 5;
        webForm_->Settings.Name = "Kiosk";
        webForm_->Settings.Type = ctWebForm;
        survey->Campaigns().Add("5", webForm_);
        for (TCampaign* c : {nominative_, webForm_})
            c->SetSurvey(survey.get());
        auto surveyBackup = TSurveyBackup::CreateForSurvey(folder_, std::move(survey), backup->Account());
        surveyBackup->LoadRespondentStatuses("key");
        for (int32_t id : {4, 9}) {
            auto status = std::make_shared<TRespondentStatus>(id);
            status->HasAnswered = id == 9;
            nominative_->RespondentStatuses()->AddStatus(status->GetIDText(), status);
        }
        nominative_->LastStatusID = 9;
        backup->SurveyBackups.Add("12", surveyBackup.release());

        TMainWindowCommands commands;
        commands.OpenSurvey = [this](int32_t accountID, TSurvey&, TCampaign&, TRespondentStatus& status, TUAInfo&,
                                     bool rebuild, int32_t upload) {
            opened_.push_back({accountID, status.GetID(), rebuild, upload});
        };
        Wire(commands);
        main_ = std::make_unique<TMainMobile>(folder_, std::move(commands));
        main_->FormCreate();
        auto* known = new TUAInfo(folder_, std::move(backup));
        known->I = 8;
        main_->ClientInfo().Accounts.Add("7", known);
        main_->FillAccountList();
        main_->SelectAccount(0);
    }
    // The chooser of "Add": the chosen respondents of the test.
    virtual void Wire(TMainWindowCommands& commands) {
        commands.SelectRespondents = [this](TUAInfo&, TCampaign&) { return chosen_; };
    }
    void TearDown() override {
        main_.reset();
        SetMessageBoxPort(previous_);
        SetConnected(false);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string folder_;
    TAnsweringMessages messages_;
    IMessageBoxPort* previous_ = nullptr;
    TCampaign* nominative_ = nullptr;
    TCampaign* webForm_ = nullptr;
    std::vector<TOpened> opened_;
    std::vector<const TRespondent*> chosen_;
    std::unique_ptr<TMainMobile> main_;
};

TEST_F(MainMobileTest, ListsTheAccountAndItsCampaigns) {
    ASSERT_EQ(main_->AccountEntries().size(), 1u);
    EXPECT_EQ(main_->AccountEntries()[0].Text, "alice (alice)");
    ASSERT_EQ(main_->CampaignEntries().size(), 2u);
    EXPECT_EQ(main_->CampaignEntries()[0].Text, "Customers - Spring (Ids : 12-3)");
    EXPECT_EQ(main_->SelectedCampaignIndex(), 0);
    EXPECT_EQ(main_->RowCount(), 2);
    EXPECT_EQ(main_->Columns().size(), 7u);
    EXPECT_EQ(main_->RowData(5).Caption, "");

    const TMainStatusBar bar = main_->StatusBar(600);
    EXPECT_EQ(bar.Texts[0], "Nominative Campaign");
    EXPECT_EQ(bar.Texts[1], "2 element(s)");
    EXPECT_EQ(bar.Texts[2], "0 selected element(s)");
    EXPECT_EQ(bar.Widths, (std::array<int, 4>{185, 185, 185, 45}));
    EXPECT_TRUE(bar.ConnectedIcon);

    // Refilling keeps the chosen pair, and the chosen row while the campaign still has it.
    main_->SelectCampaign(0);
    main_->SetSelectedRows({1});
    main_->RefreshLists(main_->SelectedAccount(), -1, -1);
    EXPECT_EQ(main_->SelectedRows(), std::vector<int>{1});
    main_->SelectCampaign(1);
    main_->RefreshLists(main_->SelectedAccount(), -1, -1);
    EXPECT_EQ(main_->SelectedCampaign(), webForm_);
}

TEST_F(MainMobileTest, AddOpensTheOnlyNewStatusWithTheRootAccountID) {
    main_->SetRebuildPages(true);
    main_->SelectCampaign(1); // web form: one status, no chooser
    ASSERT_TRUE(main_->Execute(maNewRespondentStatus));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].AccountID, 7);
    EXPECT_EQ(opened_[0].StatusID, 1);
    EXPECT_TRUE(opened_[0].Rebuild);
    EXPECT_EQ(opened_[0].Upload, 640);
    EXPECT_FALSE(main_->RebuildPages());
    EXPECT_EQ(webForm_->RespondentStatuses()->Count(), 1);
    EXPECT_EQ(webForm_->PendingLog().Count(), 1);

    // Two chosen respondents: two statuses with the next ids, none opened.
    TRespondent first, second;
    chosen_ = {&first, &second};
    main_->SelectCampaign(0);
    ASSERT_TRUE(main_->Execute(maNewRespondentStatus));
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(nominative_->RespondentStatuses()->Count(), 4);
    EXPECT_NE(nominative_->RespondentStatuses()->FindStatus("10"), nullptr);
    EXPECT_NE(nominative_->RespondentStatuses()->FindStatus("11"), nullptr);
    EXPECT_EQ(nominative_->LastStatusID, 11);
    EXPECT_EQ(main_->RowCount(), 4);
}

// The chooser as the program wires it: the dialog shows the acting account's address book (with
// the login columns by CUA), and the row chosen there becomes the new status, opened at once.
class MainMobileChooserTest : public MainMobileTest, public ISelectRespondentView {
protected:
    void Wire(TMainWindowCommands& commands) override { WireRespondentChooser(commands, *this); }
    void ShowModal(TSelectNewRespondent& dialog) override {
        ++shown_;
        columns_ = dialog.Columns().size();
        dialog.SelectGroup(1); // "Contact"
        if (dialog.RowCount() > 0)
            dialog.SetSelection({0});
        dialog.OkClick();
    }
    int shown_ = 0;
    size_t columns_ = 0;
    TObjectCollection respondents_{1};
};

TEST_F(MainMobileChooserTest, AddAsksTheChooserForTheAccountsRespondents) {
    auto* ann = new TRespondent;
    ann->ID = 41;
    ann->FirstName = "Ann";
    respondents_.Add("41", ann);
    TUserAccount& user = dynamic_cast<TUserAccountBackup&>(*main_->SelectedAccount()->AccountBackup).Account();
    user.Settings.CUA = true;
    auto book = std::make_unique<TAdressBook>();
    book->Respondents = &respondents_;
    book->RefreshGroups();
    user.SetAddressBook(std::move(book));

    ASSERT_TRUE(main_->Execute(maNewRespondentStatus));
    EXPECT_EQ(shown_, 1);
    EXPECT_EQ(columns_, size_t(SelectRespondentColumnCount)); // with the login columns
    ASSERT_EQ(nominative_->RespondentStatuses()->Count(), 3);
    const auto added = nominative_->RespondentStatuses()->FindStatus("10");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->RespondentID, 41);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].StatusID, 10);
}

TEST_F(MainMobileTest, ModifyOpensWithTheAccountIDUnlessAnswersAreLocked) {
    main_->SetSelectedRows({1}); // status 9, answered; the campaign forbids modification
    ASSERT_TRUE(main_->Execute(maEditRespondentStatus));
    EXPECT_TRUE(opened_.empty());
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0], "Answer modification is not permitted in this campaign.");

    main_->SetSelectedRows({0}); // status 4, not answered
    ASSERT_TRUE(main_->Execute(maEditRespondentStatus));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].AccountID, 8);
    EXPECT_EQ(opened_[0].StatusID, 4);

    nominative_->Settings.EditAfterCompletion = true;
    main_->SetSelectedRows({1});
    ASSERT_TRUE(main_->Execute(maEditRespondentStatus));
    EXPECT_EQ(opened_.size(), 2u);

    main_->SetSelectedRows({0, 1}); // two rows: no Modify
    EXPECT_FALSE(main_->Execute(maEditRespondentStatus));
}

TEST_F(MainMobileTest, DeleteAsksWithTheCountAndForgetsTheOpenStatusUnderTheServerLock) {
    TRespondent a, b, c;
    chosen_ = {&a, &b, &c};
    ASSERT_TRUE(main_->Execute(maNewRespondentStatus)); // statuses 10, 11, 12
    TLocalHTMLEngine engine;
    main_->SetSurveyEngine(&engine);
    engine.RunState().Campaign = nominative_;
    engine.RunState().Status = nominative_->RespondentStatuses()->FindStatus("11").get();

    main_->SetSelectedRows({2, 3, 4});
    messages_.answer = mrCancel;
    ASSERT_TRUE(main_->Execute(maDeleteRespondentStatus));
    EXPECT_EQ(messages_.texts.back(), "Delete 3 selected items and the corresponding answers?");
    EXPECT_EQ(nominative_->RespondentStatuses()->Count(), 5);

    messages_.answer = mrOk;
    main_->SetSelectedRows({2, 3, 4});
    ASSERT_TRUE(main_->Execute(maDeleteRespondentStatus));
    EXPECT_EQ(nominative_->RespondentStatuses()->Count(), 2);
    EXPECT_EQ(main_->RowCount(), 2);
    EXPECT_EQ(engine.RunState().Status, nullptr);
    // The server's lock is free again.
    EXPECT_TRUE(engine.Server().Lock().try_lock());
    engine.Server().Lock().unlock();
}

// Add and Delete are committed before the window goes on: a kill right after either loses
// nothing; and a log file written this way is emptied by the next save once it was sent.
TEST_F(MainMobileTest, AddAndDeleteAreCommittedAtOnce) {
    const std::string log = folder_ + LogFileName(7, 12, 5);
    const auto committed = [&] {
        EXPECT_FALSE(fs::exists(folder_ + NewVersionName(LogFileName(7, 12, 5))));
        return fs::exists(log) ? CountStatusLogFileEntries(log) : size_t(99);
    };
    main_->SelectCampaign(1); // web form: one status, no chooser
    ASSERT_TRUE(main_->Execute(maNewRespondentStatus));
    EXPECT_EQ(committed(), 1u);

    main_->SetSelectedRows({0});
    ASSERT_TRUE(main_->Execute(maDeleteRespondentStatus)); // the insertion is cancelled
    EXPECT_EQ(webForm_->PendingLog().Count(), 0);
    EXPECT_EQ(committed(), 0u);

    ASSERT_TRUE(main_->Execute(maNewRespondentStatus));
    EXPECT_EQ(committed(), 1u);
    webForm_->PendingLog().Clear(); // as sending it does
    main_->SetAutoSaveAllowed(true);
    main_->AutoSave();
    EXPECT_EQ(committed(), 0u);
}

// A page's answer step changes the statuses and the pending answers from the server's thread:
// every read or change of them here waits for the server's lock.
TEST_F(MainMobileTest, StatusesAndPendingAnswersAreReadUnderTheServersLock) {
    TLocalHTMLEngine engine;
    main_->SetSurveyEngine(&engine);
    main_->SetSelectedRows({0});
    const std::pair<const char*, std::function<void()>> uses[] = {
        {"status bar", [this] { main_->StatusBar(600); }},
        {"row", [this] { main_->RowData(0); }},
        {"modify", [this] { main_->Execute(maEditRespondentStatus); }},
        {"account deletion", [this] { main_->Execute(maDeleteAccountInfo); }},
        {"add", [this] {
             main_->SelectCampaign(1);
             main_->Execute(maNewRespondentStatus);
         }},
    };
    messages_.answer = mrNo;
    for (const auto& [name, use] : uses) {
        SCOPED_TRACE(name);
        std::unique_lock<std::mutex> step(engine.Server().Lock());
        auto done = std::async(std::launch::async, use);
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        step.unlock();
        done.get();
    }
    EXPECT_EQ(opened_.size(), 2u);
    EXPECT_EQ(main_->AccountEntries().size(), 1u);
}

TEST_F(MainMobileTest, StoreIsCommittedWhileThePagesAreServed) {
    TLocalHTMLEngine engine;
    main_->SetSurveyEngine(&engine);
    // Whether the server's lock was free, as a page request would find it, while each commit
    // archive was being made.
    struct TLockProbe : storetest::TCrashingFileSystem {
        std::mutex* ServerLock = nullptr;
        std::vector<bool> Free;
        void WriteZip(const std::string& archive, const std::string& baseFolder,
                      const std::vector<std::string>& names) override {
            bool free = false;
            std::thread([&] {
                free = ServerLock->try_lock();
                if (free)
                    ServerLock->unlock();
            }).join();
            Free.push_back(free);
            TCrashingFileSystem::WriteZip(archive, baseFolder, names);
        }
    } probe;
    probe.ServerLock = &engine.Server().Lock();
    {
        storetest::TFileSystemScope scope(probe);
        main_->SetAutoSaveAllowed(true);
        main_->AutoSave();
        SetConnected(false);
        main_->FormClose();
    }
    EXPECT_EQ(probe.Free, (std::vector<bool>{true, true}));
    EXPECT_TRUE(fs::exists(dir_ / "OXI.srz"));
}

// The auto-save commits while the pages are served, and a page's step commits what it writes:
// a step that comes while the auto-save commits (here: replacing status 9's uploaded file, then
// stopped in its own commit as a killed program would be) never has its log file committed
// without the file it refers to. What the disk holds is the step before, whole, or this one.
TEST_F(MainMobileTest, AStepDuringTheAutoSavesCommitIsNotCommittedHalf) {
    TLocalHTMLEngine engine;
    main_->SetSurveyEngine(&engine);
    TRespondentStatus& status = *nominative_->RespondentStatuses()->FindStatus("9");
    const auto answer = [&](const char* name) { // the step: the file of question 1, logged and kept
        auto file = std::make_unique<TUploadedFile>();
        file->Name = name;
        file->Content.assign(name, name + std::strlen(name));
        TUploadedFileCollec& files = status.GetOrCreateUploadedFiles();
        if (files.IndexOf("1") >= 0)
            files.Delete(files.IndexOf("1"));
        files.Add("1", file.release());
        nominative_->AddLogEntry(
            "9", TLogRespondentStatus::CreateEntry(-1, 9, 3, lsmUpdate,
                                                   nominative_->RespondentStatuses()->FindStatus("9")));
        main_->KeepCampaignChanges(*nominative_);
    };
    {
        std::lock_guard<std::mutex> guard(engine.Server().Lock());
        answer("one.jpg");
    }
    const fs::path written = dir_ / "NEW-7_12_3_9_1.tuf";
    struct TStepDuringCommit : storetest::TCrashingFileSystem {
        std::function<void()> Hook; // once, inside the auto-save's commit
        std::thread::id Step;       // the step's commit stops (a kill)
        void SyncFile(const std::string& path) override {
            if (auto hook = std::exchange(Hook, nullptr))
                hook();
            TCrashingFileSystem::SyncFile(path);
        }
        void CreateEmptyFile(const std::string& path) override {
            if (std::this_thread::get_id() == Step)
                throw storetest::TSimulatedCrash{};
            TCrashingFileSystem::CreateEmptyFile(path);
        }
    } fileSystem;
    std::thread step;
    std::promise<std::thread::id> started;
    fileSystem.Hook = [&] {
        step = std::thread([&] {
            started.set_value(std::this_thread::get_id());
            std::lock_guard<std::mutex> guard(engine.Server().Lock());
            try {
                answer("two.jpg");
            } catch (const storetest::TSimulatedCrash&) {
            }
        });
        fileSystem.Step = started.get_future().get();
        // Long enough for the step to write its files when nothing holds it back.
        for (int i = 0; i < 50 && !fs::exists(written); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    {
        storetest::TFileSystemScope scope(fileSystem);
        main_->SetAutoSaveAllowed(true);
        main_->AutoSave();
        step.join();
    }
    const TStatusLogEntries log = LoadStatusLogFile(folder_, 7, 12, 3);
    ASSERT_EQ(log.size(), 1u);
    const TUploadedFile& kept = log[0].second->Status->UploadedFiles()->FileAt(0);
    EXPECT_EQ(std::string(kept.Content.begin(), kept.Content.end()), kept.Name);
}

TEST_F(MainMobileTest, DeleteAccountRemovesItFromTheWorkstation) {
    messages_.answer = mrNo;
    ASSERT_TRUE(main_->Execute(maDeleteAccountInfo));
    EXPECT_EQ(main_->AccountEntries().size(), 1u);

    messages_.answer = mrYes;
    messages_.texts.clear();
    ASSERT_TRUE(main_->Execute(maDeleteAccountInfo));
    EXPECT_EQ(messages_.texts.front(), "Deleting user. Continue?");
    EXPECT_TRUE(main_->AccountEntries().empty());
    EXPECT_EQ(main_->ClientInfo().Accounts.Count(), 0);
    EXPECT_TRUE(main_->WindowReady());
    EXPECT_TRUE(main_->CampaignEntries().empty());
    // The list without the account is committed at once: the account's files are already gone,
    // and a start after a kill must not list it again.
    EXPECT_FALSE(fs::exists(dir_ / "NEW-OXI.srz"));
    TOxbrowInfo restarted(folder_);
    restarted.LoadFromFile();
    EXPECT_EQ(restarted.Accounts.Count(), 0);
    EXPECT_TRUE(fs::exists(dir_ / "OXI.srz"));
}

// Lists account 8 ("bob"), whose store could not be opened.
TUAInfo* AddUnopenedAccount(TMainMobile& main, const std::string& folder) {
    auto* unopened = new TUAInfo(folder, nullptr);
    unopened->I = unopened->IR = 8;
    unopened->L = unopened->LR = "bob";
    main.ClientInfo().Accounts.Add("8", unopened);
    return unopened;
}

// An account whose files cannot be read stays selected but unopened: the lists show nothing (not
// what the account chosen before holds), and deleting it takes the files it can name.
TEST_F(MainMobileTest, AnAccountThatCannotBeOpenedStaysSelectedWithEmptyLists) {
    TMainWindowCommands commands;
    commands.AccountChosen = [](TUAInfo& account) {
        if (account.AccountBackup == nullptr)
            throw EReadError("Stream read error");
    };
    TMainMobile main(folder_, std::move(commands));
    main.FormCreate();
    std::vector<std::unique_ptr<TRespondent>> people;
    main.ClientInfo().Accounts.Add("7", new TUAInfo(folder_, OneCampaignStore(folder_, {"Clark"}, people)));
    TUAInfo* damaged = AddUnopenedAccount(main, folder_);
    main.FillAccountList();
    main.SelectAccount(0);
    ASSERT_EQ(main.RowCount(), 1);

    EXPECT_THROW(main.SelectAccount(1), EReadError);
    EXPECT_EQ(main.SelectedAccount(), damaged);
    EXPECT_TRUE(main.CampaignEntries().empty());
    EXPECT_EQ(main.SelectedCampaign(), nullptr);
    EXPECT_EQ(main.RowCount(), 0);
    EXPECT_TRUE(main.Enabled(maDeleteAccountInfo));

    std::ofstream(dir_ / "UA8.srz") << "damaged";
    messages_.answer = mrYes;
    ASSERT_TRUE(main.Execute(maDeleteAccountInfo));
    EXPECT_FALSE(fs::exists(dir_ / "UA8.srz"));
    ASSERT_EQ(main.AccountEntries().size(), 1u);
    EXPECT_EQ(main.AccountEntries()[0].Account->L, "alice");
}

// An account whose files could not be opened: the delete warning says what its log files still
// hold; "No" leaves every file as it is (they are read again when the account is opened), "Yes"
// takes every file of the account, in every version, and nothing of another account.
TEST_F(MainMobileTest, AnAccountThatCannotBeOpenedIsDeletedOnlyAfterTheWarningAndWithAllItsFiles) {
    TMainWindowCommands commands;
    commands.AccountChosen = [](TUAInfo& account) {
        if (account.AccountBackup == nullptr)
            throw EReadError("Stream read error");
    };
    TMainMobile main(folder_, std::move(commands));
    main.FormCreate();
    AddUnopenedAccount(main, folder_);
    main.FillAccountList();
    EXPECT_THROW(main.SelectAccount(0), EReadError);

    // Account 8: a damaged account file and status file, a log file holding an answer not sent,
    // one that cannot be read, versions, an upload and a cache. Account 80 and the client's own
    // files stay.
    TObjectCollection entries(1);
    entries.Add("50", TLogRespondentStatus::CreateEntry(-1, 50, 3, lsmInsert, std::make_shared<TRespondentStatus>(50))
                          .release());
    SaveStatusLogFile(folder_, 8, 12, 3, entries);
    fs::rename(dir_ / "NEW-LRS8-12-3.srz", dir_ / "LRS8-12-3.srz");
    const std::vector<std::string> ofAccount8 = {"UA8.srz", "SRV8-12.srz", "RS8-12.srz", "~LRS8-12-3.srz",
                                                 "NEW-RB8.srz", "8_12_3_50_1.tuf", "C8-12-3.srz", "S8-12.srz",
                                                 "LRS8-12-4.srz", "RS8-12.srz.damaged"};
    for (const std::string& name : ofAccount8)
        std::ofstream(dir_ / name) << "damaged";
    for (const char* name : {"UA80.srz", "LRS80-12-3.srz", "80_12_3_50_1.tuf", "OXI.srz", "UA8.txt"})
        std::ofstream(dir_ / name) << "kept";
    const auto files = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = files();

    messages_.answer = mrNo;
    messages_.texts.clear();
    ASSERT_TRUE(main.Execute(maDeleteAccountInfo));
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0].rfind("The files of this account could not be opened.\n\r"
                                       "They still hold 1 change(s) of answers not synchronized with the server.\n\r",
                                       0),
              0u)
        << messages_.texts[0];
    EXPECT_NE(messages_.texts[0].find("1 file(s) of answers not synchronized with the server cannot be read."),
              std::string::npos);
    EXPECT_NE(messages_.texts[0].find("Caution: Answers were not synchronized"), std::string::npos);
    EXPECT_EQ(before, files());
    EXPECT_EQ(main.ClientInfo().Accounts.Count(), 1);

    messages_.answer = mrYes;
    ASSERT_TRUE(main.Execute(maDeleteAccountInfo));
    EXPECT_EQ(main.ClientInfo().Accounts.Count(), 0);
    std::set<std::string> left = files(), expected = before;
    // The client information, committed without the account; the commit kept the one before.
    EXPECT_EQ(left.count("NEW-OXI.srz"), 0u);
    left.erase("~OXI.srz");
    expected.erase("LRS8-12-3.srz");
    for (const std::string& name : ofAccount8)
        expected.erase(name);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(left.count("UA80.srz") + left.count("80_12_3_50_1.tuf") + left.count("UA8.txt"), 3u);
}

// The files that could not be deleted are named as the system names them: a data folder whose
// name is not plain ASCII reads the same in the message.
TEST(MainMobileFiles, TheUndeletableFilesOfADeletedAccountAreNamedAsTheyAre) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_main_\xC3\xA9t\xC3\xA9_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string folder = dir.string() + "/";
    std::ofstream(dir / "UA8.srz") << "damaged";
    storetest::TCrashingFileSystem files;
    files.FailDeleteOf = "UA8.srz";
    {
        test::TScriptedMessages messages;
        messages.answers = {mrYes, mrOk};
        SetConnected(true);
        TMainMobile main(folder, {});
        main.FormCreate();
        AddUnopenedAccount(main, folder);
        main.FillAccountList();
        main.SelectAccount(0);
        {
            storetest::TFileSystemScope scope(files);
            ASSERT_TRUE(main.Execute(maDeleteAccountInfo));
        }
        SetConnected(false);
        ASSERT_EQ(messages.Texts().size(), 2u);
        EXPECT_EQ(messages.Texts()[1].rfind("The following files cannot be deleted.", 0), 0u) << messages.Texts()[1];
        EXPECT_NE(messages.Texts()[1].find("\r\n" + folder + "UA8.srz\r\n"), std::string::npos) << messages.Texts()[1];
    }
    fs::remove_all(dir);
}

TEST_F(MainMobileTest, ClosingWhileDisconnectedNeverAsksAboutUnsentAnswers) {
    TRespondent a;
    chosen_ = {&a};
    ASSERT_TRUE(main_->Execute(maNewRespondentStatus)); // a pending insert
    messages_.texts.clear();
    SetConnected(false);
    main_->FormClose();
    EXPECT_TRUE(messages_.texts.empty());
    EXPECT_FALSE(main_->AutoSaveAllowed());
    EXPECT_TRUE(fs::exists(dir_ / "OXI.srz"));

    SetConnected(true);
    main_->FormClose();
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0].substr(0, 46), "Some answers are not synched with your mobile.");
}

// The client information cannot be written (its folder is gone): the auto-save and the closing
// still write and commit the answers, and say what failed; the timer's handler never raises.
TEST_F(MainMobileTest, AnUnwritableFileNeverStopsTheOtherSaves) {
    TRespondent a;
    chosen_ = {&a};
    ASSERT_TRUE(main_->Execute(maNewRespondentStatus)); // a pending insert
    main_->ClientInfo().DataFolder = (dir_ / "gone" / "").string();
    main_->SetAutoSaveAllowed(true);
    messages_.texts.clear();
    main_->TiASTimerTimer();
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0].rfind("Saving the client information: ", 0), 0u) << messages_.texts[0];
    EXPECT_TRUE(fs::exists(dir_ / LogFileName(7, 12, 3)));
    EXPECT_FALSE(fs::exists(dir_ / NewVersionName(LogFileName(7, 12, 3))));
    EXPECT_TRUE(main_->AutoSaveAllowed());

    const auto savedSize = fs::file_size(dir_ / LogFileName(7, 12, 3));
    ASSERT_TRUE(main_->Execute(maNewRespondentStatus)); // a second pending insert
    SetConnected(false);
    messages_.texts.clear();
    messages_.answer = mrIgnore; // close all the same
    EXPECT_TRUE(main_->FormClose());
    ASSERT_EQ(messages_.texts.size(), 1u);
    // The answers were committed: only the list and the settings are lost.
    const std::string failed = std::string(ClosingSaveFailedMessage) + "\r\nSaving the client information: ";
    EXPECT_EQ(messages_.texts[0].rfind(failed, 0), 0u) << messages_.texts[0];
    EXPECT_NE(messages_.texts[0].find(ClosingListLostQuestion), std::string::npos);
    EXPECT_NE(fs::file_size(dir_ / LogFileName(7, 12, 3)), savedSize);
    EXPECT_FALSE(fs::exists(dir_ / NewVersionName(LogFileName(7, 12, 3))));
}

// The data folder cannot be written (here a file stands in its place, as when the storage is
// gone): the closing says so and keeps the window open when asked, nothing in memory lost; once
// the folder is back, closing again saves everything.
TEST_F(MainMobileTest, AClosingSaveThatFailsKeepsTheWindowOpenUntilItSucceeds) {
    TRespondent a;
    chosen_ = {&a};
    ASSERT_TRUE(main_->Execute(maNewRespondentStatus)); // a pending insert
    ASSERT_EQ(nominative_->PendingLog().Count(), 1);
    const fs::path aside = dir_.string() + "-aside";
    fs::remove_all(aside);
    fs::rename(dir_, aside);
    std::ofstream(dir_) << "not a folder";
    SetConnected(false);
    main_->SetAutoSaveAllowed(true);
    // The message names the login as written, whatever its stored form.
    dynamic_cast<TUAInfo&>(*main_->ClientInfo().Accounts.ObjectAt(0)).L = "andr\xE9";
    messages_.escape = true; // a question closed without an answer keeps the window open too
    EXPECT_FALSE(main_->FormClose());
    messages_.escape = false;
    messages_.texts.clear();
    messages_.answer = mrCancel; // keep it open
    EXPECT_FALSE(main_->FormClose());
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0].rfind(ClosingSaveFailedMessage, 0), 0u) << messages_.texts[0];
    EXPECT_NE(messages_.texts[0].find("Saving the account andr\xE9: A file could not be written."), // Latin-1 here
              std::string::npos)
        << messages_.texts[0];
    EXPECT_NE(messages_.texts[0].find(ClosingAnswersLostQuestion), std::string::npos);
    EXPECT_TRUE(main_->AutoSaveAllowed());
    EXPECT_EQ(nominative_->PendingLog().Count(), 1);
    EXPECT_EQ(main_->RowCount(), 3);

    fs::remove(dir_);
    fs::rename(aside, dir_);
    messages_.texts.clear();
    EXPECT_TRUE(main_->FormClose());
    EXPECT_TRUE(messages_.texts.empty());
    EXPECT_TRUE(fs::exists(dir_ / ClientInfoFileName));
    EXPECT_GT(fs::file_size(dir_ / LogFileName(7, 12, 3)), 4u);
    EXPECT_FALSE(fs::exists(dir_ / NewVersionName(LogFileName(7, 12, 3))));
}

// Three statuses whose order differs for every column of the status list: X (Clark, not invited,
// answered, one reminder, a pending change), Y (Adams, invited on the 5th, not answered, none),
// Z (Brown, invited on the 2nd, partly answered, two reminders).
class MainMobileSortTest : public MainMobileTest {
protected:
    void SetUp() override {
        MainMobileTest::SetUp();
        StatusListSortState() = TStatusListSort();
        TCampaignStatuses& statuses = *nominative_->RespondentStatuses();
        statuses.Clear();
        struct TPerson {
            int32_t ID;
            const char* Surname;
            const char* InvitationDate;
            bool Answered;
            const char* AnswerDate;
            int Reminders;
        };
        for (const TPerson& p : {TPerson{21, "Clark", "", true, "202403010900", 1},
                                 TPerson{22, "Adams", "202401050800", false, "", 0},
                                 TPerson{23, "Brown", "202401020800", false, "202404010900", 2}}) {
            respondents_.push_back(std::make_unique<TRespondent>());
            respondents_.back()->ID = p.ID;
            respondents_.back()->Surname = p.Surname;
            auto status = std::make_shared<TRespondentStatus>(p.ID, respondents_.back().get(), -1, 0);
            status->Invited = *p.InvitationDate != '\0';
            status->InvitationDate = p.InvitationDate;
            status->HasAnswered = p.Answered;
            status->AnswerDate = p.AnswerDate;
            status->ReminderCount = p.Reminders;
            statuses.AddStatus(status->GetIDText(), status);
        }
        nominative_->AddLogEntry("21", TLogRespondentStatus::CreateEntry(-1, 21, 3, lsmUpdate, statuses.FindStatus("21")));
    }
    // The first letter of each row's surname, top to bottom.
    std::string Order() const {
        std::string order;
        for (int i = 0; i < main_->RowCount(); ++i)
            order += main_->RowData(i).Status->Respondent().Surname == "Clark"   ? 'X'
                     : main_->RowData(i).Status->Respondent().Surname == "Adams" ? 'Y'
                                                                                   : 'Z';
        return order;
    }
    std::vector<std::unique_ptr<TRespondent>> respondents_;
};

TEST_F(MainMobileSortTest, EachColumnSortsByTheFieldItShows) {
    main_->SelectCampaign(0);
    ASSERT_EQ(Order(), "XYZ");
    const struct {
        int Column;
        const char* Ascending;
    } cases[] = {
        {1, "ZYX"}, // "Is Invited": the invited first, earlier invitations first
        {2, "XZY"}, // "Invitation Date"
        {3, "XYZ"}, // "Has Responded": answered, then no answer date, then partly
        {4, "YXZ"}, // "Answer Date"
        {5, "ZXY"}, // "Reminders": more reminders first
        {0, "YZX"}, // "First Name Surname"
        {6, "YZX"}, // "To be synchronized": the pending change last (the order stays otherwise)
    };
    int previous = -1;
    for (const auto& c : cases) {
        const uint64_t revision = main_->Revision();
        main_->ColumnClick(c.Column);
        EXPECT_EQ(Order(), c.Ascending) << "column " << c.Column;
        EXPECT_GT(main_->Revision(), revision);
        EXPECT_EQ(main_->Columns()[size_t(c.Column)].ImageIndex, 3) << c.Column;
        if (previous >= 0) {
            EXPECT_EQ(main_->Columns()[size_t(previous)].ImageIndex, -1) << previous;
        }
        previous = c.Column;
    }
    // The same column again: descending, with the other image.
    main_->ColumnClick(5);
    main_->ColumnClick(5);
    EXPECT_EQ(Order(), "YXZ");
    EXPECT_EQ(main_->Columns()[5].ImageIndex, 2);

    // Without a campaign nothing is sorted.
    main_->SelectCampaign(-1);
    main_->ColumnClick(1);
    EXPECT_EQ(StatusListSortState().LastColumn, 5);
}

TEST_F(MainMobileSortTest, AnAccountWithDataViewsShowsAndSortsTheCampaignsDataView) {
    auto name = std::make_unique<TFieldView>(fvtRespondent, 0, 0, 0);
    name->Width = 77;
    nominative_->DataView().Displayed.Add("0", name.release());
    main_->SetUseDataViews(true);
    main_->SelectCampaign(0);
    ASSERT_EQ(main_->Columns().size(), 2u);
    EXPECT_EQ(main_->Columns()[0].Width, 77);
    EXPECT_EQ(main_->Columns()[1].Caption, "To be synchronized");
    const TListRow row = main_->RowData(0); // X: a pending change
    EXPECT_EQ(row.Caption, "Clark");
    EXPECT_EQ(row.SubItems, std::vector<std::string>{"Yes"});

    main_->ColumnClick(1); // past the data view: the pending change last
    EXPECT_EQ(Order(), "YZX");
    main_->ColumnClick(0); // the column's field: the name
    EXPECT_EQ(Order(), "YZX");
    EXPECT_EQ(main_->Columns()[0].ImageIndex, 3);
    main_->ColumnClick(0);
    EXPECT_EQ(Order(), "XZY");
    EXPECT_EQ(main_->Columns()[0].ImageIndex, 2);

    // Without data views the campaign gets the status columns again.
    main_->SetUseDataViews(false);
    main_->SelectCampaign(0);
    EXPECT_EQ(main_->Columns().size(), 7u);
    EXPECT_EQ(main_->RowData(0).SubItems.size(), 6u);
}

// The data-view list is the campaign's respondent list: a semi-anonymous or anonymous campaign shows
// no answers beside the names, a web form that follows the anonymous type shows no identity either,
// and a numeric column sorts what it shows, not the answers it hides. Headers name the question.
TEST_F(MainMobileTest, TheDataViewListKeepsAnonymousCampaignsAnonymous) {
    AddCampaignListQuestions(*nominative_->Survey());
    ShowCampaignListColumns(*nominative_);
    TCampaignStatuses& statuses = *nominative_->RespondentStatuses();
    statuses.Clear();
    TRespondent ann, bo;
    ann.FirstName = "Ann";
    ann.Surname = "Lee";
    bo.Email = "\x07" "bo@example.org"; // no name: the list shows the e-mail (stored behind the marker)
    for (const auto& [id, who, age] : {std::tuple{21, &bo, "7"}, std::tuple{22, &ann, "34"}}) {
        auto status = std::make_shared<TRespondentStatus>(id, who, -1, 0);
        AnswerCampaignListQuestions(*status, 3, age);
        status->FieldsShown = true;
        statuses.AddStatus(status->GetIDText(), status);
    }
    main_->SetUseDataViews(true);
    const auto row = [this](int index) {
        const TListRow shown = main_->RowData(index);
        std::string text = shown.Caption;
        for (size_t i = 0; i + 1 < shown.SubItems.size(); ++i) // without "To be synchronized"
            text += "|" + shown.SubItems[i];
        return text;
    };
    const struct {
        uint8_t Type, WebFormType;
        bool FieldsShown;
        const char* Bo;
        const char* Ann;
        int32_t FirstByAge; // the first row after a click on the age column: larger numbers first
    } cases[] = {
        {ctNominative, 0, true, "bo@example.org|Red|7", "Ann Lee|Red|34", 22},
        {1, 0, true, "bo@example.org|Not applicable|Not applicable", "Ann Lee|Not applicable|Not applicable", 21},
        {2, 0, true, "bo@example.org|Not applicable|Not applicable", "Ann Lee|Not applicable|Not applicable", 21},
        {ctWebForm, 2, true, "Anonymous|Not applicable|Not applicable", "Anonymous|Not applicable|Not applicable",
         21},
        {ctWebForm, 1, true, "bo@example.org|Not applicable|Not applicable", "Ann Lee|Not applicable|Not applicable",
         21},
        {ctWebForm, 2, false, "Unknown|Not applicable|Not applicable", "Unknown|Not applicable|Not applicable", 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.WebFormType));
        nominative_->Settings.Type = c.Type;
        nominative_->Settings.WebFormType = c.WebFormType;
        statuses.Sort(); // by id: Bo, then Ann
        for (int i = 0; i < statuses.Count(); ++i)
            statuses.StatusAt(i)->FieldsShown = c.FieldsShown;
        StatusListSortState() = TStatusListSort();
        main_->SelectCampaign(0);
        ASSERT_EQ(main_->Columns().size(), 4u);
        EXPECT_EQ(main_->Columns()[1].Caption, "Colour");
        EXPECT_EQ(main_->Columns()[2].Caption, "Age > Numeric value");
        EXPECT_EQ(row(0), c.Bo);
        EXPECT_EQ(row(1), c.Ann);
        main_->ColumnClick(2);
        EXPECT_EQ(main_->RowData(0).Status->GetID(), c.FirstByAge);
    }
}

} // namespace
} // namespace oxbrow
