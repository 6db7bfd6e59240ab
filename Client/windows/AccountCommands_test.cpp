#include "Client/windows/AccountCommands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Client/windows/LoginDialog.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/PasswordPolicy.h"
#include "Client/windows/PasswordRecovery.h"
#include "Commun/GlobalConst.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondent.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusCollecBackup.h"
#include "respondents/SurveyHeaders.h"
#include "session/LocalStore.h"
#include "session/OxbrowInfo.h"
#include "session/StatusLists.h"
#include "session/StoreFiles.h"
#include "session/UserAccountBackup.h"
#include "styling/ImageResources.h"
#include "styling/Pictures.h"
#include "tests/support/FakeConnectionOperations.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;
constexpr const char* Key = "{0F4C1E2A-9B7D-4E31-A6C8-5D2B7F903E11}";

// Account 7 with survey 12 and its allowed campaign 3, as the server sends it (without them once
// the survey is withdrawn), and with survey 13 and its campaign 5 when asked.
std::unique_ptr<TUserAccount> ServerAccount(bool surveyWithdrawn = false, bool secondSurvey = false) {
    auto account = std::make_unique<TUserAccount>();
    account->Settings.I = account->Settings.R = 7;
    account->Settings.L = "alice";
    account->Settings.DV = true;
    if (!surveyWithdrawn) {
        account->SurveyHeaders.Add("12", new TSurveyHeader(12, nullptr, "Customers"));
        account->AllowedCampaigns().AddCampaign(12, 3, "Spring");
    }
    if (secondSurvey) {
        account->SurveyHeaders.Add("13", new TSurveyHeader(13, nullptr, "Staff"));
        account->AllowedCampaigns().AddCampaign(13, 5, "Autumn");
    }
    account->SetAddressBook(std::make_unique<TAdressBook>());
    return account;
}

// The account 9 whose address book account 7 shares.
std::unique_ptr<TUserAccount> LinkedAccount() {
    auto account = std::make_unique<TUserAccount>();
    account->Settings.I = account->Settings.R = 9;
    account->Settings.L = "office";
    account->SetAddressBook(std::make_unique<TAdressBook>());
    return account;
}

std::unique_ptr<TSurvey> ServerSurvey(int32_t id = 12, int32_t campaignID = 3) {
    auto survey = std::make_unique<TSurvey>();
    survey->ID = id;
    survey->Version = 500;
    auto* campaign = new TCampaign();
    campaign->Settings.ID = campaignID;
    campaign->Settings.BaseUrl = "https://forms.example/s" + std::to_string(id);
    survey->Campaigns().Add(std::to_string(campaignID), campaign);
    return survey;
}

// A server with account 7 ("alice", password "pw"): the survey download and the status download
// of the real manager answered here, with a log of the operations.
class TAccountServer : public test::TFakeOperations {
public:
    TConnectionLogin LoginWithLinkedAccounts(const std::string& login, const std::string& password,
                                             const std::string&, const TSSOWebService*, bool,
                                             const std::vector<int32_t>& kinds) override {
        Run();
        log.push_back("login " + login);
        EXPECT_EQ(kinds, std::vector<int32_t>{1});
        TConnectionLogin result;
        if (!notAnswered.empty()) {
            result.NotAnswered = notAnswered;
            return result;
        }
        if (login == "alice" && password == "pw") {
            result.Account = ServerAccount(surveyWithdrawn, secondSurvey);
            result.LoginComplete = !locked;
            if (sharesBook)
                result.Account->SharedAddressBooks.Add("9", nullptr);
            if (!carriedPassword.empty()) {
                result.Account->Settings.P = "pw-as-sent";
                auto carried = LinkedAccount();
                carried->Settings.P = carriedPassword;
                result.Account->ListV.Add("9", carried.release());
            }
        }
        return result;
    }
    void ReadUserAccountIDs(std::vector<int32_t>& ids) override { ids = {7, 9}; }
    std::unique_ptr<TSSOWebServiceCollec> GetSSOWebServices() override {
        if (servicesFail)
            throw Exception("transfer closed with 33 bytes remaining to read");
        if (servicesCut)
            throw Exception("The reply was cut after 120 bytes");
        return nullptr;
    }
    void GetUsersInformation(TObjectCollection& accounts) override {
        if (accounts.Count() > 0)
            log.push_back("linked " + std::to_string(accounts.Count()));
        for (int i = 0; i < accounts.Count(); ++i)
            if (accounts.KeyAt(i) == "9")
                accounts.ReplaceAt(i, LinkedAccount().release());
    }
    void ReleaseUserAccount() override { log.push_back("close"); }
    int32_t SynchronizeRespondents(int32_t root, int32_t position, TAdressBook&) override {
        log.push_back("address book " + std::to_string(root) + " from " + std::to_string(position));
        return 40;
    }
    std::unique_ptr<TSurvey> GetSurveyWithImagesDocumentsAndCampaigns(int32_t root, int32_t survey,
                                                                      const std::vector<int32_t>& campaigns,
                                                                      const std::string&) override {
        log.push_back("survey " + std::to_string(root) + "/" + std::to_string(survey) + " campaigns " +
                      std::to_string(campaigns.size()));
        if (survey == failingSurvey)
            throw Exception("Connection reset by peer");
        std::unique_ptr<TSurvey> sent = survey == 13 ? ServerSurvey(13, 5) : ServerSurvey();
        if (twoCampaigns) {
            auto* second = new TCampaign();
            second->Settings.ID = 4;
            sent->Campaigns().Add("4", second);
        }
        return sent;
    }
    // As the manager does: every pending entry is sent and leaves its log; without keeping the
    // statuses, the statuses of the entries leave their campaigns too.
    void PostAllRespondentStatusLogs(int32_t, TSurvey& survey, bool, bool keepStatuses) override {
        log.push_back("post " + std::to_string(survey.ID));
        for (int c = 0; c < survey.Campaigns().Count(); ++c) {
            auto& campaign = dynamic_cast<TCampaign&>(*survey.Campaigns().ObjectAt(c));
            TObjectCollection& pending = campaign.PendingLog();
            if (campaign.Settings.ID == failingCampaign && pending.Count() > 0)
                throw Exception("Connection reset by peer"); // the pass of that campaign fails
            for (int e = 0; e < pending.Count(); ++e)
                if (!keepStatuses && dynamic_cast<TLogRespondentStatus&>(*pending.ObjectAt(e)).Status)
                    campaign.RespondentStatuses()->ExtractStatus(pending.KeyAt(e));
            pending.Clear();
        }
    }
    int32_t SynchronizeRespondentStatuses(int32_t, int32_t position, const std::vector<int32_t>&, TAdressBook&,
                                          TSurvey& survey) override {
        log.push_back("statuses " + std::to_string(survey.ID) + " from " + std::to_string(position));
        if (statusesFail)
            throw Exception("Connection reset by peer");
        return 55;
    }
    void LoadAddressBook(TUserAccount& account) override { log.push_back("retrieve book " + account.Settings.L); }
    // The passwords an update carries: the account's, then those of its list V.
    void UpdateUserAccount(const TUserAccount& account) override {
        std::string passwords = account.Settings.P;
        for (int i = 0; i < account.ListV.Count(); ++i)
            passwords += " " + dynamic_cast<const TUserAccount&>(*account.ListV.ObjectAt(i)).Settings.P;
        updates.push_back(passwords);
    }
    std::vector<std::string> updates;
    std::string carriedPassword; // the login's account carries account 9 with this password
    std::vector<std::string> log;
    bool locked = false;
    bool surveyWithdrawn = false;
    bool sharesBook = false;
    bool statusesFail = false;
    bool twoCampaigns = false;     // the survey also has campaign 4
    bool secondSurvey = false;     // the account also lists survey 13 (campaign 5)
    int32_t failingSurvey = -1;    // the download of this survey fails
    int32_t failingCampaign = -1;  // the pass that sends this campaign's entries fails
    bool servicesFail = false;
    bool servicesCut = false;
    std::string notAnswered; // the login's exchange fails on the way
};

class TFakeHost : public IAccountCommandsHost {
public:
    explicit TFakeHost(const std::string& folder) : info(folder) {}
    TOxbrowInfo& ClientInfo() override { return info; }
    TUAInfo* SelectedAccount() override { return selected; }
    void SelectedSurveyAndCampaign(int32_t& s, int32_t& c) override { s = 12, c = 3; }
    void RefreshLists(TUAInfo* account, int32_t s, int32_t c) override {
        log.push_back("refresh " + (account ? account->L : std::string("-")) + " " + std::to_string(s) + " " +
                      std::to_string(c));
    }
    void FillAccountListAndSelect(TUAInfo* account) override {
        selected = account;
        log.push_back("select " + account->L);
    }
    void DeselectAccount() override { selected = nullptr; }
    void SetAutoSaveAllowed(bool allowed) override { autoSave = allowed; }
    void SetRebuildPages(bool rebuild) override { rebuildPages = rebuild; }
    void SetUseDataViews(bool use) override { dataViews = use; }
    void ForgetShownCampaign() override {}
    void ReleaseSurveys() override {
        // How many surveys the selected account still holds when the window is told.
        auto* backup = selected != nullptr ? dynamic_cast<TUserAccountBackup*>(selected->AccountBackup.get()) : nullptr;
        log.push_back("release " + std::to_string(backup != nullptr ? backup->SurveyBackups.Count() : 0));
    }
    void SetMigrationPending(bool pending) override { migration = pending; }
    void SetLiveUpdateRunning(bool) override {}
    void CloseMainWindow() override { log.push_back("close window"); }
    void TerminateApplication() override { log.push_back("terminate"); }

    TOxbrowInfo info;
    TUAInfo* selected = nullptr;
    std::vector<std::string> log;
    bool autoSave = true, rebuildPages = false, dataViews = false, migration = false;
};

// The main window itself as the commands' host.
class TMainWindowHost : public IAccountCommandsHost {
public:
    explicit TMainWindowHost(TMainMobile& main) : main(main) {}
    TOxbrowInfo& ClientInfo() override { return main.ClientInfo(); }
    TUAInfo* SelectedAccount() override { return main.SelectedAccount(); }
    void SelectedSurveyAndCampaign(int32_t& s, int32_t& c) override { main.SelectedSurveyAndCampaign(s, c); }
    void RefreshLists(TUAInfo* account, int32_t s, int32_t c) override { main.RefreshLists(account, s, c); }
    void FillAccountListAndSelect(TUAInfo* account) override {
        main.FillAccountList();
        main.SelectAccountEntry(account);
    }
    void DeselectAccount() override { main.SelectAccountEntry(nullptr); }
    void SetAutoSaveAllowed(bool allowed) override { main.SetAutoSaveAllowed(allowed); }
    void SetRebuildPages(bool rebuild) override { main.SetRebuildPages(rebuild); }
    void SetUseDataViews(bool use) override { main.SetUseDataViews(use); }
    void ForgetShownCampaign() override { main.ForgetShownCampaign(); }
    void ReleaseSurveys() override { main.ReleaseSurveys(); }
    void SetMigrationPending(bool pending) override { main.SetMigrationPending(pending); }
    void SetLiveUpdateRunning(bool running) override { main.SetLiveUpdateRunning(running); }
    void CloseMainWindow() override {}
    void TerminateApplication() override { ADD_FAILURE() << "terminated"; }
    TMainMobile& main;
};

// The connection window as the program shows it: the main window's idle update keeps running
// inside its modal loop, before and after each action.
class TIdleConnectionView : public THeadlessConnectionView {
public:
    void ShowModal(TConnectionForm& form) override {
        if (idle)
            idle();
        // Escape pressed before the action started: the window closes with its action not run.
        if (form.ActionCode != escapedCode)
            THeadlessConnectionView::ShowModal(form);
        if (idle)
            idle();
    }
    std::function<void()> idle;
    int escapedCode = -1;
};

class TTypingLoginView : public IPasswordDlgView {
public:
    void ShowModal(TPasswordDlg& dialog) override {
        dialog.FormShow();
        ++shows;
        if (typing.empty()) {
            dialog.CancelClick();
            return;
        }
        const auto [login, password] = typing.front();
        typing.erase(typing.begin());
        if (dialog.LoginEnabled())
            dialog.SetLogin(login);
        dialog.SetPassword(password);
        dialog.OkClick();
    }
    std::vector<std::pair<std::string, std::string>> typing; // then Cancel
    int shows = 0;
};

class TNoRecovery : public IPasswordRecoveryView {
    void ShowModal(TPasswordRecoveryForm& form) override { form.BtnCancelClick(); }
};
// Cancels, or confirms the password it is given.
class TNoPassword : public IEditPasswordView {
public:
    void ShowModal(TEditPasswordDialog& dialog) override {
        if (typed.empty()) {
            dialog.CancelClick();
            return;
        }
        dialog.SetPassword(typed);
        dialog.SetConfirm(typed);
        dialog.OkClick();
    }
    std::string typed;
};

class AccountCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("oxbrow_commands_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "bck");
        fs::create_directories(root_ / "tmp");
        data_ = (root_ / "bck").string() + "/";
        host_ = std::make_unique<TFakeHost>(data_);
        connection_.SetManager(&server_, false);
        TAccountCommandsSetup setup;
        setup.DataFolder = data_;
        setup.TempFolder = (root_ / "tmp").string() + "/";
        setup.ServerURL = "https://server/soap";
        setup.InstallationKey = Key;
        setup.Probe = [this](std::string& error) {
            error = probeError_;
            return probeError_.empty();
        };
        setup.SetProbeAllowed = [this](bool allowed) { probeAllowed_.push_back(allowed); };
        setup.Commit = [this] {
            ++commits_;
            if (!commitFault_.empty())
                throw Exception(commitFault_);
        };
        setup.CheckProgram = [this](int) { return !updaterStarted_; };
        setup_ = setup;
        commands_ = std::make_unique<TAccountCommands>(*host_, connection_, login_, passwordView_, setup);
    }
    void TearDown() override {
        commands_.reset();
        host_.reset();
        fs::remove_all(root_);
    }

    test::TScriptedMessages messages_;
    TAccountServer server_;
    TIdleConnectionView connectionView_;
    TConnectionForm connection_{connectionView_};
    TTypingLoginView loginView_;
    TNoRecovery recoveryView_;
    TPasswordDlg login_{loginView_, connection_, recoveryView_};
    TNoPassword passwordView_;
    std::unique_ptr<TFakeHost> host_;
    std::unique_ptr<TAccountCommands> commands_;
    TAccountCommandsSetup setup_;
    fs::path root_;
    std::string data_;
    std::string probeError_;
    bool updaterStarted_ = false;
    std::vector<bool> probeAllowed_;
    int commits_ = 0;
    std::string commitFault_;
};

TEST_F(AccountCommandsTest, LogInRetriesBadPasswordsAndReportsRefusals) {
    struct TCase {
        const char* name;
        std::vector<std::pair<std::string, std::string>> typing;
        bool locked;
        std::function<void()> fault;
        bool account;
        std::vector<std::string> messages;
        bool servicesFail; // the single-sign-on list cannot be read
    };
    const TCase cases[] = {
        {"cancelled", {}, false, nullptr, false, {}, false},
        {"wrong then right", {{"alice", "nope"}, {"alice", "pw"}}, false, nullptr, true, {InvalidLoginMessage}, false},
        {"locked", {{"alice", "pw"}}, true, nullptr, false, {AccountLockedMessage}, false},
        {"server down", {{"alice", "pw"}}, false, [] { throw Exception("Connection refused"); }, false,
         {"Connection refused", ServerNotAccessibleMessage}, false},
        {"no single-sign-on list", {{"alice", "pw"}}, false, nullptr, true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.shownMessages.clear();
        server_.log.clear();
        server_.locked = c.locked;
        server_.body = c.fault;
        server_.servicesFail = c.servicesFail;
        loginView_.typing = c.typing;
        std::unique_ptr<TUserAccount> account = commands_->LogIn("", false);
        EXPECT_EQ(account != nullptr, c.account);
        EXPECT_EQ(messages_.Texts(), c.messages);
        EXPECT_TRUE(connection_.ConnectionOK);
        if (c.account) {
            EXPECT_EQ(server_.log.back(), "retrieve book alice");
        }
    }
}

// A login whose exchange was damaged on the way is not a wrong password: it is said once, and the
// dialog is not shown again.
TEST_F(AccountCommandsTest, ALoginNotAnsweredIsNotAWrongPassword) {
    server_.notAnswered = "SOAP request was modified between client and server.";
    loginView_.typing = {{"alice", "pw"}, {"alice", "pw"}};
    EXPECT_EQ(commands_->LogIn("", false), nullptr);
    EXPECT_EQ(messages_.Texts(),
              std::vector<std::string>{std::string(LoginNotAnsweredMessage) + "\r\n" + server_.notAnswered});
    EXPECT_EQ(loginView_.shows, 1);
    EXPECT_TRUE(connection_.ConnectionOK);
}

TEST_F(AccountCommandsTest, ProbeFailureEndsTheCommandWithItsMessage) {
    for (const std::string error : {"EAccessViolation : DataExecutionPrevention", "ESocketError : refused"}) {
        messages_.shownMessages.clear();
        probeError_ = error;
        commands_->LoadNewAccountInfo();
        EXPECT_EQ(commands_->SynchronizeAccount(), false);
        ASSERT_EQ(messages_.Texts().size(), 2u);
        EXPECT_EQ(messages_.Texts()[0], error.find("DataExecution") != std::string::npos
                                            ? std::string(DataExecutionPreventionMessage)
                                            : std::string(NetworkProblemMessage) + "\r\n\r\n" + error);
        EXPECT_EQ(messages_.shownMessages[0].Kind, mtWarning);
    }
    EXPECT_EQ(loginView_.shows, 0);
    EXPECT_TRUE(probeAllowed_.empty());
}

TEST_F(AccountCommandsTest, CancelledConnectionChangesNothingAndLetsTheProbeRun) {
    commands_->LoadNewAccountInfo();
    EXPECT_EQ(loginView_.shows, 1);
    EXPECT_TRUE(host_->log.empty());
    EXPECT_EQ(host_->info.Accounts.Count(), 0);
    EXPECT_EQ(probeAllowed_, (std::vector<bool>{false, true}));
    EXPECT_TRUE(host_->autoSave);
    EXPECT_EQ(commits_, 0);
}

TEST_F(AccountCommandsTest, ConnectionLoadsANewAccountWithItsSurveysAndStatuses) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    EXPECT_TRUE(messages_.shownMessages.empty()) << messages_.Texts()[0];
    EXPECT_EQ(server_.log, (std::vector<std::string>{"login alice", "retrieve book alice", "address book 7 from -1",
                                                     "survey 7/12 campaigns 1", "statuses 12 from 0", "close"}));
    ASSERT_EQ(host_->info.Accounts.Count(), 1);
    EXPECT_EQ(host_->info.Accounts.KeyAt(0), "7");
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    EXPECT_EQ(known.L, "alice");
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    EXPECT_EQ(backup.RespondentLog().LastLogID, 40);
    ASSERT_EQ(backup.SurveyBackups.Count(), 1);
    auto& survey = dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0));
    EXPECT_EQ(survey.StatusBackup().IR, 55);
    auto& campaign = dynamic_cast<TCampaign&>(*survey.Survey().Campaigns().ObjectAt(0));
    EXPECT_NE(campaign.RespondentStatuses(), nullptr);
    // Brought to the current model without the upgrade steps the client leaves out.
    EXPECT_EQ(survey.Survey().Version, CurrentVersionNumber());
    EXPECT_EQ(campaign.Settings.BaseUrl, "https://forms.example/s12");
    EXPECT_EQ(host_->log, (std::vector<std::string>{"release 0", "select alice", "refresh alice -1 -1"}));
    EXPECT_TRUE(host_->dataViews);
    EXPECT_TRUE(fs::exists(data_ + "NEW-UA7.srz"));
    EXPECT_EQ(commits_, 1);
    EXPECT_EQ(probeAllowed_.back(), true);

    // The same account again: the message names the known login, nothing is loaded.
    server_.log.clear();
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Data for this account was already loaded by the "
                                                          "user. alice\n\rDelete this user to perform this operation."});
    EXPECT_EQ(server_.log, (std::vector<std::string>{"login alice", "retrieve book alice", "close"}));
    EXPECT_EQ(host_->info.Accounts.Count(), 1);
}

// The flash containers of the surveys an account loads get a real picture in place of the
// animation, as the program sets the commands up.
TEST(AccountCommandsSetupTest, TheFlashPlaceholderIsAPicture) {
    const TAccountCommandsSetup setup;
    std::unique_ptr<TGraphic> graphic = CreateGraphicForMimeType("image/bmp");
    ASSERT_NE(graphic, nullptr);
    LoadGraphicFromBytes(TBytes(setup.PlaceholderPicture.begin(), setup.PlaceholderPicture.end()), *graphic);
    EXPECT_EQ(graphic->Width(), 48);
    EXPECT_EQ(graphic->Height(), 32);
}

// Choosing an account whose files are open already lays out its campaigns with its own data-view
// setting, not with that of the account shown before.
TEST_F(AccountCommandsTest, ChoosingALoadedAccountTakesItsOwnDataViewSetting) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    auto& alice = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    ASSERT_NE(alice.AccountBackup, nullptr);
    host_->dataViews = false; // another account without data views was shown meanwhile
    commands_->AccountChosen(alice);
    EXPECT_TRUE(host_->dataViews);
}

// The known login named by the "already loaded" message is stored in the code page or marked:
// the message shows it as written.
TEST_F(AccountCommandsTest, AlreadyLoadedMessageNamesTheKnownLoginAsWritten) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    ASSERT_EQ(host_->info.Accounts.Count(), 1);
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    const struct {
        const char* Kind;
        std::string Stored;
        std::string Written;
    } logins[] = {
        {"code page", "h\xE9l\xE8ne", "h\xC3\xA9l\xC3\xA8ne"},
        {"marked", "\x07\xC3\x89lo\xC3\xAFse \xE2\x98\x95", "\xC3\x89lo\xC3\xAFse \xE2\x98\x95"},
        {"ASCII", "alice", "alice"},
    };
    for (const auto& login : logins) {
        SCOPED_TRACE(login.Kind);
        known.L = login.Stored;
        messages_.shownMessages.clear();
        loginView_.typing = {{"alice", "pw"}};
        commands_->LoadNewAccountInfo();
        EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Data for this account was already loaded by the user. " +
                                                              login.Written +
                                                              "\n\rDelete this user to perform this operation."});
    }
}

TEST_F(AccountCommandsTest, SynchronisationTellsTheWindowBeforeTheShownSurveysAreFreed) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    host_->selected = &dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    // The window is told while the account still holds the survey, also when the server no longer
    // lists it (the merge frees it before the surveys come again).
    for (const bool withdrawn : {false, true}) {
        SCOPED_TRACE(withdrawn ? "survey withdrawn" : "survey kept");
        server_.surveyWithdrawn = withdrawn;
        host_->log.clear();
        loginView_.typing = {{"alice", "pw"}};
        EXPECT_TRUE(commands_->SynchronizeAccount());
        EXPECT_EQ(host_->log.front(), "release 1");
        EXPECT_EQ(host_->log.back(), "refresh alice 12 3");
    }
}

// The idle update reads the selected campaign, its pending answers and its rows while every
// action runs: none of them may be one that the command has freed.
TEST_F(AccountCommandsTest, TheMainWindowReadsNothingFreedWhileACommandRuns) {
    TMainMobile main(data_, {});
    main.FormCreate();
    TMainWindowHost host(main);
    commands_ = std::make_unique<TAccountCommands>(host, connection_, login_, passwordView_, setup_);
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    TCampaign* campaign = main.SelectedCampaign();
    ASSERT_NE(campaign, nullptr);
    // A status from the server and one made here (which leaves the campaign once sent).
    campaign->RespondentStatuses()->AddStatus("4", std::make_shared<TRespondentStatus>(4));
    campaign->LastStatusID = 4;
    const TRespondent* none = nullptr;
    AddRespondentStatuses({none}, *campaign, NextStatusID(*campaign));
    main.RefreshList(campaign, false);
    ASSERT_EQ(main.RowCount(), 2);
    int reads = 0;
    connectionView_.idle = [&] {
        main.StatusBar(900);
        main.ActionState();
        for (int r = 0; r < main.RowCount(); ++r)
            main.RowData(r);
        ++reads;
    };
    loginView_.typing = {{"alice", "pw"}};
    commands_->PostAllLogs();
    EXPECT_EQ(main.RowCount(), 1);
    // The server no longer lists the survey whose campaign the window shows.
    server_.surveyWithdrawn = true;
    loginView_.typing = {{"alice", "pw"}};
    EXPECT_TRUE(commands_->SynchronizeAccount());
    EXPECT_GT(reads, 10);
    EXPECT_TRUE(main.CampaignEntries().empty());
    EXPECT_EQ(main.SelectedCampaign(), nullptr);
    EXPECT_EQ(main.RowCount(), 0);
    connectionView_.idle = nullptr;
    commands_.reset();
}

TEST_F(AccountCommandsTest, SynchronisationStopsBeforeLoginWhenTheUpdaterStarted) {
    updaterStarted_ = true;
    EXPECT_FALSE(commands_->SynchronizeAccount());
    EXPECT_TRUE(commands_->UpdateClosing);
    EXPECT_TRUE(commands_->LiveUpdateChecked);
    EXPECT_EQ(loginView_.shows, 0);
}

TEST_F(AccountCommandsTest, SentInsertionsLeaveTheListUntilTheStatusesComeBack) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    host_->selected = &known;
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    auto& survey = dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0));
    auto& campaign = dynamic_cast<TCampaign&>(*survey.Survey().Campaigns().ObjectAt(0));
    for (int32_t id : {5, 6}) {
        auto status = std::make_shared<TRespondentStatus>(id);
        campaign.RespondentStatuses()->AddStatus(status->GetIDText(), status);
    }
    auto entry = std::make_unique<TLogRespondentStatus>();
    entry->StatusID = 6;
    entry->CampaignID = 3;
    entry->Mode = lsmInsert;
    entry->Status = campaign.RespondentStatuses()->FindStatus("6");
    campaign.PendingLog().Add("6", entry.release());

    server_.log.clear();
    loginView_.typing = {{"alice", "pw"}};
    EXPECT_FALSE(commands_->PostAllLogs());
    EXPECT_EQ(server_.log, (std::vector<std::string>{"login alice", "retrieve book alice", "post 12",
                                                     "statuses 12 from 55", "close"}));
    EXPECT_NE(campaign.RespondentStatuses()->FindStatus("5"), nullptr);
    EXPECT_EQ(campaign.RespondentStatuses()->FindStatus("6"), nullptr);
    EXPECT_EQ(host_->log.back(), "refresh alice -1 -1");
    EXPECT_TRUE(host_->autoSave);
}

// The connection window closed by Escape before its action started is a cancel: nothing is said,
// no login is taken for a refused one, and statuses not sent stay listed and pending.
TEST_F(AccountCommandsTest, AConnectionWindowEscapedBeforeItsActionIsACancel) {
    connectionView_.escapedCode = 1; // the login
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    EXPECT_TRUE(messages_.shownMessages.empty()) << messages_.Texts()[0];
    EXPECT_EQ(host_->info.Accounts.Count(), 0);
    EXPECT_TRUE(server_.log.empty());
    EXPECT_TRUE(connection_.ConnectionOK);

    connectionView_.escapedCode = -1;
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    host_->selected = &known;
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    TSurvey& survey = dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey();
    auto& campaign = dynamic_cast<TCampaign&>(*survey.Campaigns().ObjectAt(0));
    auto status = std::make_shared<TRespondentStatus>(6);
    campaign.RespondentStatuses()->AddStatus("6", status);
    campaign.AddLogEntry("6", TLogRespondentStatus::CreateEntry(-1, 6, 3, lsmInsert, status));

    connectionView_.escapedCode = 23; // sending the campaign's changes
    for (const bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "Surveys and Answers" : "answers only");
        server_.log.clear();
        loginView_.typing = {{"alice", "pw"}};
        EXPECT_FALSE(sync ? commands_->SynchronizeAccount() : commands_->PostAllLogs());
        EXPECT_TRUE(messages_.shownMessages.empty()) << messages_.Texts()[0];
        EXPECT_EQ(std::find(server_.log.begin(), server_.log.end(), "post 12"), server_.log.end());
        TCampaign& now = dynamic_cast<TCampaign&>(
            *dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey().Campaigns().ObjectAt(0));
        EXPECT_NE(now.RespondentStatuses()->FindStatus("6"), nullptr);
        EXPECT_EQ(now.PendingLog().Count(), 1);
        EXPECT_TRUE(host_->autoSave);
    }
}

TEST_F(AccountCommandsTest, SentChangesKeepTheirStatusesWhenTheStatusDownloadFails) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    host_->selected = &known;
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    auto& campaign = dynamic_cast<TCampaign&>(
        *dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey().Campaigns().ObjectAt(0));
    // Status 5 came from the server and was answered here; status 6 was made here.
    auto answered = std::make_shared<TRespondentStatus>(5);
    campaign.RespondentStatuses()->AddStatus("5", answered);
    campaign.AddLogEntry("5", TLogRespondentStatus::CreateEntry(-1, 5, 3, lsmUpdate, answered));
    campaign.LastStatusID = 5;
    const TRespondent* none = nullptr;
    AddRespondentStatuses({none}, campaign, NextStatusID(campaign));

    server_.statusesFail = true;
    loginView_.typing = {{"alice", "pw"}};
    commands_->PostAllLogs();
    EXPECT_EQ(server_.log.back(), "statuses 12 from 55");
    EXPECT_EQ(campaign.PendingLog().Count(), 0);
    EXPECT_EQ(campaign.RespondentStatuses()->FindStatus("5"), answered);
    EXPECT_EQ(campaign.RespondentStatuses()->FindStatus("6"), nullptr);
}

TEST_F(AccountCommandsTest, SentAnswersStayTheLocalCopyWhenTheStatusDownloadFailsAfterThem) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    host_->selected = &known;
    const auto campaignOf = [&known]() -> TCampaign& {
        auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
        return dynamic_cast<TCampaign&>(
            *dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey().Campaigns().ObjectAt(0));
    };
    // Status 5 as the last download left it, committed; then answered here.
    auto answered = std::make_shared<TRespondentStatus>(5);
    answered->CurrentPage = 2;
    campaignOf().RespondentStatuses()->AddStatus("5", answered);
    dynamic_cast<TUserAccountBackup&>(*known.AccountBackup).SaveToFiles(Key, true);
    CommitNewFiles(data_);
    answered->CurrentPage = 7;
    answered->HasAnswered = true;
    campaignOf().AddLogEntry("5", TLogRespondentStatus::CreateEntry(-1, 5, 3, lsmUpdate, answered));

    server_.statusesFail = true;
    loginView_.typing = {{"alice", "pw"}};
    EXPECT_FALSE(commands_->SynchronizeAccount());
    EXPECT_EQ(server_.log.back(), "statuses 12 from 55");
    const std::shared_ptr<TRespondentStatus> held = campaignOf().RespondentStatuses()->FindStatus("5");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->CurrentPage, 7);

    // The next start holds the sent answers too, with nothing left to send.
    CommitNewFiles(data_);
    auto fresh = TUserAccountBackup::CreateForLogin(data_, 7, 7);
    bool resynchronise = false;
    fresh->LoadFromFiles("", resynchronise, Key);
    auto& reloaded = dynamic_cast<TCampaign&>(
        *dynamic_cast<TSurveyBackup&>(*fresh->SurveyBackups.ObjectAt(0)).Survey().Campaigns().ObjectAt(0));
    ASSERT_NE(reloaded.RespondentStatuses()->FindStatus("5"), nullptr);
    EXPECT_EQ(reloaded.RespondentStatuses()->FindStatus("5")->CurrentPage, 7);
    EXPECT_TRUE(reloaded.RespondentStatuses()->FindStatus("5")->HasAnswered);
    EXPECT_EQ(reloaded.PendingLog().Count(), 0);
}

// The surveys come again one after the other: when one of them cannot be downloaded, those not yet
// replaced stay as they were held, with their statuses, so that the lists still show them and the
// interviewer works on them offline; the store keeps them for the next start too.
TEST_F(AccountCommandsTest, ASurveyThatCannotComeAgainStaysAsItWasHeld) {
    server_.secondSurvey = true;
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    host_->selected = &known;
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    ASSERT_EQ(backup.SurveyBackups.Count(), 2);
    const auto statusOf = [](const TUserAccountBackup& account,
                             const char* survey) -> std::shared_ptr<TRespondentStatus> {
        const auto* held = dynamic_cast<const TSurveyBackup*>(account.SurveyBackups.FindByKey(survey));
        if (held == nullptr)
            return nullptr;
        const auto* campaign = dynamic_cast<const TCampaign*>(held->Survey().Campaigns().ObjectAt(0));
        return campaign->RespondentStatuses() != nullptr ? campaign->RespondentStatuses()->FindStatus("5")
                                                         : nullptr;
    };
    // Status 5 of survey 13, answered here and kept.
    auto answered = std::make_shared<TRespondentStatus>(5);
    answered->CurrentPage = 7;
    dynamic_cast<TCampaign&>(
        *dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.FindByKey("13")).Survey().Campaigns().ObjectAt(0))
        .RespondentStatuses()
        ->AddStatus("5", answered);
    backup.SaveToFiles(Key, true);
    CommitNewFiles(data_);

    for (const int32_t failing : {13, 12}) {
        SCOPED_TRACE("survey " + std::to_string(failing) + " fails");
        server_.failingSurvey = failing;
        loginView_.typing = {{"alice", "pw"}};
        EXPECT_FALSE(commands_->SynchronizeAccount());
        ASSERT_EQ(backup.SurveyBackups.Count(), 2);
        EXPECT_EQ(backup.SurveyBackups.KeyAt(0), "12");
        EXPECT_EQ(backup.SurveyBackups.KeyAt(1), "13");
        ASSERT_NE(statusOf(backup, "13"), nullptr);
        EXPECT_EQ(statusOf(backup, "13")->CurrentPage, 7);
        int selected = -1;
        EXPECT_EQ(FillSurveyCampaignCombo(backup, 13, false, 5, selected).size(), 2u);
        EXPECT_EQ(selected, 1);
    }
    // Saved as the auto-save saves, and read at the next start.
    backup.SaveLogFiles(Key);
    CommitNewFiles(data_);
    auto fresh = TUserAccountBackup::CreateForLogin(data_, 7, 7);
    bool resynchronise = false;
    fresh->LoadFromFiles("", resynchronise, Key);
    ASSERT_EQ(fresh->SurveyBackups.Count(), 2);
    ASSERT_NE(statusOf(*fresh, "13"), nullptr);
    EXPECT_EQ(statusOf(*fresh, "13")->CurrentPage, 7);

    // Once both come again, the statuses held go with them.
    server_.failingSurvey = -1;
    loginView_.typing = {{"alice", "pw"}};
    EXPECT_TRUE(commands_->SynchronizeAccount());
    ASSERT_NE(statusOf(backup, "13"), nullptr);
    EXPECT_EQ(statusOf(backup, "13")->CurrentPage, 7);
}

TEST_F(AccountCommandsTest, AcceptedCampaignIsNotSentAgainWhenALaterPassFails) {
    server_.twoCampaigns = true;
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    host_->selected = &known;
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    server_.failingCampaign = 4;
    for (const bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "Surveys and Answers" : "answers only");
        // Status 1 of each campaign answered here, and auto-saved.
        TSurvey& survey = dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey();
        for (const char* id : {"3", "4"}) {
            auto& campaign = dynamic_cast<TCampaign&>(*survey.Campaigns().FindByKey(id));
            std::shared_ptr<TRespondentStatus> status = campaign.RespondentStatuses()->FindStatus("1");
            if (!status) {
                status = std::make_shared<TRespondentStatus>(1);
                campaign.RespondentStatuses()->AddStatus("1", status);
            }
            campaign.AddLogEntry("1", TLogRespondentStatus::CreateEntry(-1, 1, campaign.Settings.ID, lsmUpdate, status));
        }
        backup.SaveLogFiles(Key);
        CommitNewFiles(data_);
        loginView_.typing = {{"alice", "pw"}};
        if (sync)
            commands_->SynchronizeAccount();
        else
            commands_->PostAllLogs();
        CommitNewFiles(data_);
        // A restart right after the command: campaign 3 was sent, campaign 4 is still to send.
        auto fresh = TUserAccountBackup::CreateForLogin(data_, 7, 7);
        bool resynchronise = false;
        fresh->LoadFromFiles("", resynchronise, Key);
        const TSurvey& reloaded = dynamic_cast<TSurveyBackup&>(*fresh->SurveyBackups.ObjectAt(0)).Survey();
        EXPECT_EQ(dynamic_cast<TCampaign&>(*reloaded.Campaigns().FindByKey("3")).PendingLog().Count(), 0);
        EXPECT_EQ(dynamic_cast<TCampaign&>(*reloaded.Campaigns().FindByKey("4")).PendingLog().Count(), 1);
    }
}

// A synchronisation stopped after the server took its post and before its commit: the next start
// reads the new status it posted as one the server may hold (an update), so that deleting it sends
// the deletion instead of cancelling an insertion. The commit of the log files written after the
// post ends that: a later new status is an insertion again.
TEST_F(AccountCommandsTest, NewStatusPostedBeforeAStopIsHeldByTheServerAtTheNextStart) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    CommitNewFiles(data_);
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    host_->selected = &known;
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    TSurvey& survey = dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey();
    auto& campaign = dynamic_cast<TCampaign&>(*survey.Campaigns().FindByKey("3"));
    const auto answerNew = [&](int32_t id) {
        auto status = std::make_shared<TRespondentStatus>(id);
        campaign.RespondentStatuses()->AddStatus(std::to_string(id), status);
        campaign.AddLogEntry(std::to_string(id), TLogRespondentStatus::CreateEntry(-1, id, 3, lsmInsert, status));
        backup.SaveLogFiles(Key);
        CommitNewFiles(data_);
    };
    // The mode of the pending entry of the status at a start, -1 when none is pending.
    const auto modeAtStart = [&](int32_t id) {
        auto fresh = TUserAccountBackup::CreateForLogin(data_, 7, 7);
        bool resynchronise = false;
        fresh->LoadFromFiles("", resynchronise, Key);
        const TSurvey& reloaded = dynamic_cast<TSurveyBackup&>(*fresh->SurveyBackups.ObjectAt(0)).Survey();
        const TObjectCollection& log = dynamic_cast<TCampaign&>(*reloaded.Campaigns().FindByKey("3")).PendingLog();
        const auto* entry = dynamic_cast<const TLogRespondentStatus*>(log.FindByKey(std::to_string(id)));
        return entry != nullptr ? static_cast<int>(entry->Mode) : -1;
    };
    answerNew(50);
    EXPECT_EQ(modeAtStart(50), lsmInsert);
    loginView_.typing = {{"alice", "pw"}};
    commands_->PostAllLogs(); // the server takes the post; the program stops before the commit
    EXPECT_EQ(commits_, 2);
    EXPECT_EQ(modeAtStart(50), lsmUpdate);

    CommitNewFiles(data_); // the commit after the post
    EXPECT_EQ(modeAtStart(50), -1);
    answerNew(51);
    EXPECT_EQ(modeAtStart(51), lsmInsert);
}

// The files of an account deleted from the workstation are still in the data folder: a damaged
// status file and a log file holding a change not sent. Logging into that account again adds it:
// the damaged file is set aside, and the change is sent before the status download (a whole one:
// the position was in the damaged file), which would otherwise replace it.
TEST_F(AccountCommandsTest, LoginOverLeftoverFilesSetsTheDamagedOnesAsideAndKeepsTheChanges) {
    TObjectCollection entries(1);
    auto answered = std::make_shared<TRespondentStatus>(5);
    answered->HasAnswered = true;
    entries.Add("5", TLogRespondentStatus::CreateEntry(-1, 5, 3, lsmUpdate, answered).release());
    SaveStatusLogFile(data_, 7, 12, 3, entries);
    fs::rename(data_ + "NEW-LRS7-12-3.srz", data_ + "LRS7-12-3.srz");
    std::ofstream(data_ + "RS7-12.srz", std::ios::binary) << std::string("\xB4\x01\x02\x03", 4);

    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    EXPECT_TRUE(messages_.shownMessages.empty()) << messages_.Texts()[0];
    ASSERT_EQ(host_->info.Accounts.Count(), 1);
    EXPECT_FALSE(fs::exists(data_ + "RS7-12.srz"));
    EXPECT_TRUE(fs::exists(data_ + "RS7-12.srz.damaged"));
    auto& backup = dynamic_cast<TUserAccountBackup&>(*dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0)).AccountBackup);
    TSurvey& survey = dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey();
    auto& campaign = dynamic_cast<TCampaign&>(*survey.Campaigns().FindByKey("3"));
    const auto posted = std::find(server_.log.begin(), server_.log.end(), "post 12");
    EXPECT_LT(posted, std::find(server_.log.begin(), server_.log.end(), "statuses 12 from 0"));
    EXPECT_EQ(campaign.PendingLog().Count(), 0);
    ASSERT_TRUE(campaign.RespondentStatuses()->FindStatus("5"));
    EXPECT_TRUE(campaign.RespondentStatuses()->FindStatus("5")->HasAnswered);
    EXPECT_EQ(CountStatusLogFileEntries(data_ + "NEW-LRS7-12-3.srz"), 0u);
}

TEST_F(AccountCommandsTest, StatusIdsGivenOutSurviveTheSurveysComingAgainFromTheServer) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    host_->selected = &known;
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    const auto campaignOf = [&backup]() -> TCampaign& {
        return dynamic_cast<TCampaign&>(
            *dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey().Campaigns().ObjectAt(0));
    };
    TCampaign& before = campaignOf();
    before.LastStatusID = 9;
    const TRespondent* none = nullptr;
    AddRespondentStatuses({none}, before, NextStatusID(before));

    // Status 10 is sent, then the campaign comes again without it and its statuses do not.
    for (const bool downloadFails : {true, false}) {
        SCOPED_TRACE(downloadFails ? "download failed" : "download done");
        server_.statusesFail = downloadFails;
        loginView_.typing = {{"alice", "pw"}};
        commands_->SynchronizeAccount();
        TCampaign& after = campaignOf();
        EXPECT_EQ(after.RespondentStatuses()->FindStatus("10"), nullptr);
        EXPECT_EQ(after.LastStatusID, 10);
    }
    // What the store keeps for the next start says so too.
    CommitNewFiles(data_);
    auto fresh = TUserAccountBackup::CreateForLogin(data_, 7, 7);
    bool resynchronise = false;
    fresh->LoadFromFiles("", resynchronise, Key);
    auto& reloaded = dynamic_cast<TCampaign&>(
        *dynamic_cast<TSurveyBackup&>(*fresh->SurveyBackups.ObjectAt(0)).Survey().Campaigns().ObjectAt(0));
    EXPECT_EQ(NextStatusID(reloaded), 11);
}

TEST_F(AccountCommandsTest, LinkedAccountsAreStoredWithTheirOwnerAndAMissingOneIsLoadedAgain) {
    server_.sharesBook = true;
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    EXPECT_NE(std::find(server_.log.begin(), server_.log.end(), "linked 1"), server_.log.end());
    EXPECT_TRUE(fs::exists(data_ + "NEW-UA9.srz"));
    EXPECT_TRUE(fs::exists(data_ + "NEW-UA7.srz"));
    CommitNewFiles(data_);

    // A store written before linked accounts were kept: the account still opens, without the
    // shared address book, and says why in the log.
    fs::remove(data_ + "UA9.srz");
    const auto chosen = [&] {
        // A new start: new commands, the known account not loaded yet.
        commands_ = nullptr;
        TAccountCommandsSetup setup;
        setup.DataFolder = data_;
        setup.TempFolder = (root_ / "tmp").string() + "/";
        setup.InstallationKey = Key;
        setup.Commit = [this] { CommitNewFiles(data_); };
        commands_ = std::make_unique<TAccountCommands>(*host_, connection_, login_, passwordView_, setup);
        auto owned = std::make_unique<TUAInfo>(data_, nullptr);
        owned->I = owned->IR = 7;
        owned->L = "alice";
        TUAInfo& entry = *owned;
        host_->info.Accounts.Clear();
        host_->info.Accounts.Add("7", owned.release());
        host_->selected = &entry;
        commands_->AccountChosen(entry);
        return &entry;
    };
    TUAInfo* entry = chosen();
    EXPECT_EQ(std::find(host_->log.begin(), host_->log.end(), "terminate"), host_->log.end());
    ASSERT_NE(entry->AccountBackup, nullptr);
    auto& backup = dynamic_cast<TUserAccountBackup&>(*entry->AccountBackup);
    TObjectCollection& shared = backup.Account().GetActiveAccount().SharedAddressBooks;
    ASSERT_EQ(shared.Count(), 1);
    EXPECT_EQ(shared.KeyAt(0), "9");
    EXPECT_NE(shared.ObjectAt(0), nullptr);

    // The next synchronisation brings it back, and the start after it finds it.
    loginView_.typing = {{"alice", "pw"}};
    EXPECT_TRUE(commands_->SynchronizeAccount());
    EXPECT_TRUE(fs::exists(data_ + "UA9.srz"));
    entry = chosen();
    auto& again = dynamic_cast<TUserAccountBackup&>(*entry->AccountBackup);
    auto* linked = dynamic_cast<TUserAccount*>(again.Account().GetActiveAccount().SharedAddressBooks.ObjectAt(0));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->Settings.L, "office");
}

// A linked account whose store cannot be read is a missing copy of the server's book: the account
// opens, and its list of linked accounts holds only live accounts, also when opening it ran a full
// synchronisation that had filled the list already (the respondent chooser reads every entry).
TEST_F(AccountCommandsTest, ALinkedAccountWhoseStoreCannotBeReadLeavesTheAccountOpenWithLiveBooks) {
    server_.sharesBook = true;
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    CommitNewFiles(data_);
    const std::string owner = data_ + "UA7.srz";
    const std::string linkedFile = data_ + "UA9.srz";
    const std::string wholeOwner = data_ + "whole7.srz";
    const std::string wholeLinked = data_ + "whole9.srz";
    fs::copy_file(owner, wholeOwner);
    fs::copy_file(linkedFile, wholeLinked);
    const struct {
        const char* Name;
        bool Resynchronise; // the owner's file lacks its resynchronisation marker
        const char* LinkedLogin;
    } cases[] = {
        {"opened with a full synchronisation", true, "office"},
        {"opened from the store", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(owner);
        fs::remove(linkedFile);
        fs::copy_file(wholeOwner, owner);
        fs::copy_file(wholeLinked, linkedFile);
        fs::resize_file(linkedFile, fs::file_size(wholeLinked) / 2);
        if (c.Resynchronise) {
            const TBytes marker = streambytes::Strs({"$SynchronisedRespStatsV520"});
            fs::resize_file(owner, fs::file_size(wholeOwner) - marker.size());
            loginView_.typing = {{"alice", "pw"}};
        }
        commands_ = std::make_unique<TAccountCommands>(*host_, connection_, login_, passwordView_, setup_);
        TUAInfo entry(data_, nullptr);
        entry.I = entry.IR = 7;
        entry.L = "alice";
        host_->selected = &entry;
        messages_.shownMessages.clear();
        EXPECT_NO_THROW(commands_->AccountChosen(entry));
        ASSERT_NE(entry.AccountBackup, nullptr);
        auto& backup = dynamic_cast<TUserAccountBackup&>(*entry.AccountBackup);
        TObjectCollection& shared = backup.Account().GetActiveAccount().SharedAddressBooks;
        ASSERT_EQ(shared.Count(), 1);
        auto* linked = dynamic_cast<TUserAccount*>(shared.ObjectAt(0));
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(linked->Settings.L, c.LinkedLogin);
        host_->selected = nullptr;
        commands_.reset();
    }
}

// The first login, answers, a synchronisation that fails, then the program killed: the next start
// knows the account. And a workstation whose list lost an account (a store written before the
// list was saved with it) opens the account's files at its next login, answers and all.
TEST_F(AccountCommandsTest, AnAccountIsListedFromItsFirstCommitAndItsFilesAreOpenedAtTheNextLogin) {
    setup_.Commit = [this] { CommitNewFiles(data_); };
    commands_ = std::make_unique<TAccountCommands>(*host_, connection_, login_, passwordView_, setup_);
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    auto& known = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    host_->selected = &known;
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    auto& campaign = dynamic_cast<TCampaign&>(
        *dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey().Campaigns().ObjectAt(0));
    const TRespondent* none = nullptr;
    AddRespondentStatuses({none}, campaign, NextStatusID(campaign));
    server_.failingCampaign = 3;
    loginView_.typing = {{"alice", "pw"}};
    EXPECT_FALSE(commands_->SynchronizeAccount());
    const std::string log = data_ + LogFileName(7, 12, 3);
    ASSERT_TRUE(fs::exists(log));
    const auto logSize = fs::file_size(log);

    // Killed here: the next start reads the committed list.
    {
        TOxbrowInfo next(data_);
        next.LoadFromFile();
        ASSERT_EQ(next.Accounts.IndexOf("7"), 0);
        EXPECT_EQ(dynamic_cast<TUAInfo&>(*next.Accounts.ObjectAt(0)).L, "alice");
    }

    // A list without the account: "Connection" opens its files instead of making a new store.
    fs::remove(data_ + ClientInfoFileName);
    commands_.reset();
    host_ = std::make_unique<TFakeHost>(data_);
    commands_ = std::make_unique<TAccountCommands>(*host_, connection_, login_, passwordView_, setup_);
    server_.log.clear();
    messages_.shownMessages.clear();
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    EXPECT_TRUE(messages_.shownMessages.empty()) << messages_.Texts()[0];
    EXPECT_EQ(server_.log, (std::vector<std::string>{"login alice", "retrieve book alice", "close"}));
    EXPECT_EQ(fs::file_size(log), logSize);
    ASSERT_EQ(host_->info.Accounts.Count(), 1);
    auto& opened = dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    EXPECT_EQ(host_->selected, &opened);
    EXPECT_EQ(opened.L, "alice");
    ASSERT_NE(opened.AccountBackup, nullptr);
    EXPECT_TRUE(opened.AccountBackup->HasPendingLogs());
    TOxbrowInfo listed(data_);
    listed.LoadFromFile();
    EXPECT_EQ(listed.Accounts.IndexOf("7"), 0);

    // The kept answer goes at the next synchronisation.
    server_.failingCampaign = -1;
    server_.log.clear();
    loginView_.typing = {{"alice", "pw"}};
    EXPECT_TRUE(commands_->SynchronizeAccount());
    EXPECT_NE(std::find(server_.log.begin(), server_.log.end(), "post 12"), server_.log.end());
    EXPECT_FALSE(opened.AccountBackup->HasPendingLogs());
}

// An account whose files could not be opened has nothing to send and nowhere to keep what the
// server would bring: the server commands say why instead of asking for the password for nothing.
TEST_F(AccountCommandsTest, ServerCommandsOnAnUnopenedAccountSayWhy) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    CommitNewFiles(data_);
    fs::resize_file(data_ + "UA7.srz", 9);
    TUAInfo entry(data_, nullptr);
    entry.I = entry.IR = 7;
    entry.L = "alice";
    EXPECT_THROW(commands_->AccountChosen(entry), std::exception);
    ASSERT_EQ(entry.AccountBackup, nullptr);
    host_->selected = &entry;
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Surveys and Answers", [this] { EXPECT_FALSE(commands_->SynchronizeAccount()); }},
        {"Sending the answers", [this] { commands_->PostAllLogs(); }},
        {"Password Change", [this] { commands_->ModifyOwnPassword(); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        messages_.shownMessages.clear();
        loginView_.shows = 0;
        loginView_.typing = {{"alice", "pw"}};
        run();
        ASSERT_EQ(messages_.Texts().size(), 1u);
        EXPECT_EQ(messages_.Texts()[0].rfind(std::string(UnopenedAccountMessage) + "\r\n", 0), 0u)
            << messages_.Texts()[0];
        EXPECT_GT(messages_.Texts()[0].size(), std::string(UnopenedAccountMessage).size() + 2);
        EXPECT_EQ(loginView_.shows, 0);
    }
}

// After a restart the accounts an account carries come back from the store without their
// passwords: a password change sends them as the server gave them, never blank.
TEST_F(AccountCommandsTest, APasswordChangeAfterARestartKeepsTheCarriedAccountsPasswords) {
    server_.carriedPassword = "Carried-Pw-5521";
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    CommitNewFiles(data_);
    TUAInfo entry(data_, nullptr);
    entry.I = entry.IR = 7;
    entry.L = "alice";
    commands_->AccountChosen(entry);
    auto* backup = dynamic_cast<TUserAccountBackup*>(entry.AccountBackup.get());
    ASSERT_NE(backup, nullptr);
    ASSERT_EQ(backup->Account().ListV.Count(), 1);
    EXPECT_EQ(dynamic_cast<TUserAccount&>(*backup->Account().ListV.ObjectAt(0)).Settings.P, "");

    host_->selected = &entry;
    passwordView_.typed = "New-Pw-2024-xyz";
    loginView_.typing = {{"alice", "pw"}};
    commands_->ModifyOwnPassword();
    EXPECT_EQ(server_.updates, std::vector<std::string>{"New-Pw-2024-xyz Carried-Pw-5521"});
    EXPECT_EQ(backup->Account().Settings.P, "") << "the local copy keeps no password";
}

// A client information cut in half: the start keeps it aside, lists again the accounts whose files
// are in the data folder (not the store of the linked account it holds for one of them), and the
// list made again is the one the next start reads.
TEST_F(AccountCommandsTest, ADamagedClientInformationIsKeptAsideAndTheAccountsFoundAgain) {
    setup_.Commit = [this] { CommitNewFiles(data_); };
    commands_ = std::make_unique<TAccountCommands>(*host_, connection_, login_, passwordView_, setup_);
    server_.sharesBook = true;
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    ASSERT_TRUE(fs::exists(data_ + "UA9.srz"));
    const std::string file = data_ + ClientInfoFileName;
    fs::resize_file(file, fs::file_size(file) / 2);
    const auto readAll = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string damaged = readAll(file);

    TMainMobile main(data_, {});
    main.FormCreate();
    const TClientInfoRecovery& recovery = main.ClientInfoRecovery();
    EXPECT_TRUE(recovery.Damaged);
    EXPECT_EQ(recovery.KeptAs, file + ".damaged");
    EXPECT_FALSE(recovery.Reason.empty());
    ASSERT_EQ(main.AccountEntries().size(), 1u);
    EXPECT_EQ(main.AccountEntries()[0].Text, "alice (alice)");
    const TUAInfo& found = *main.AccountEntries()[0].Account;
    EXPECT_EQ(found.I, 7);
    EXPECT_EQ(found.IR, 7);
    EXPECT_EQ(readAll(recovery.KeptAs), damaged);
    const std::string text = ClientInfoDamagedText(recovery);
    EXPECT_EQ(text.rfind(std::string(ClientInfoDamagedMessage) + "\r\n" + recovery.KeptAs + "\r\n", 0), 0u) << text;

    TMainMobile next(data_, {});
    next.FormCreate();
    EXPECT_FALSE(next.ClientInfoRecovery().Damaged);
    ASSERT_EQ(next.AccountEntries().size(), 1u);
    EXPECT_EQ(ClientInfoDamagedText(next.ClientInfoRecovery()), "");
}

// Only a file that cannot be opened (or a failing disk) ends the program, after a second try; a
// damaged file leaves the account unopened with the failure's message, the program running.
TEST_F(AccountCommandsTest, ADamagedAccountFileLeavesTheAccountUnopened) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    CommitNewFiles(data_);
    const std::string file = data_ + "UA7.srz";
    const std::string whole = data_ + "whole.srz";
    fs::copy_file(file, whole);
    const struct {
        const char* Name;
        std::function<void()> Damage;
        bool Ends;
    } cases[] = {
        {"truncated", [&] { fs::resize_file(file, fs::file_size(whole) / 2); }, false},
        {"cut after its first bytes", [&] { fs::resize_file(file, 9); }, false},
        {"cannot be opened", [&] { fs::remove(file), fs::create_symlink(data_ + "gone.srz", file); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(file);
        fs::copy_file(whole, file);
        c.Damage();
        TUAInfo entry(data_, nullptr);
        entry.I = entry.IR = 7;
        entry.L = "alice";
        host_->log.clear();
        host_->autoSave = false;
        messages_.shownMessages.clear();
        if (c.Ends) {
            commands_->AccountChosen(entry);
            EXPECT_EQ(messages_.Texts(), std::vector<std::string>{BackupUnreadableMessage});
            EXPECT_EQ(host_->log, std::vector<std::string>{"terminate"});
        } else {
            EXPECT_THROW(commands_->AccountChosen(entry), std::exception);
            EXPECT_TRUE(messages_.shownMessages.empty());
            EXPECT_TRUE(host_->log.empty());
            EXPECT_TRUE(host_->autoSave);
        }
        EXPECT_EQ(entry.AccountBackup, nullptr);
        EXPECT_FALSE(fs::exists(root_ / "tmp" / PlaceholderPictureFile));
    }
}

// The list of single-sign-on services is read outside the connection window: a cut reply leaves
// the server's own login, and the login goes on.
TEST_F(AccountCommandsTest, ACutServiceListLeavesTheServersOwnLogin) {
    server_.servicesCut = true;
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    EXPECT_TRUE(messages_.shownMessages.empty()) << messages_.Texts()[0];
    EXPECT_EQ(login_.ServiceNames(), std::vector<std::string>{BuiltInServiceName});
    EXPECT_EQ(host_->info.Accounts.Count(), 1);
}

// A failure that is not the connection window's (here the local store's commit) ends no command
// and no program: it is shown once, and the probe and the auto-save run again.
TEST_F(AccountCommandsTest, AnyOtherFailureIsShownAndTheCommandEnds) {
    loginView_.typing = {{"alice", "pw"}};
    commands_->LoadNewAccountInfo();
    host_->selected = &dynamic_cast<TUAInfo&>(*host_->info.Accounts.ObjectAt(0));
    commitFault_ = "Cannot rename NEW-UA7.srz";
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Connection", [this] { commands_->LoadNewAccountInfo(); }},
        {"Surveys and Answers", [this] { commands_->SynchronizeAccount(); }},
        {"Sending the answers", [this] { commands_->PostAllLogs(); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        messages_.shownMessages.clear();
        probeAllowed_.clear();
        host_->autoSave = false;
        loginView_.typing = {{"alice", "pw"}};
        EXPECT_NO_THROW(run());
        std::vector<std::string> shown = messages_.Texts();
        // "Connection" first says that the account is known already.
        if (!shown.empty() && shown.front().rfind("Data for this account", 0) == 0)
            shown.erase(shown.begin());
        EXPECT_EQ(shown, std::vector<std::string>{commitFault_});
        EXPECT_EQ(messages_.shownMessages.back().Kind, mtError);
        ASSERT_FALSE(probeAllowed_.empty());
        EXPECT_TRUE(probeAllowed_.back());
        EXPECT_TRUE(host_->autoSave);
        EXPECT_TRUE(connection_.ConnectionOK);
    }
}

} // namespace
} // namespace oxbrow
