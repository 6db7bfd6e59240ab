// The field client's account commands without windows, for the synchronisation soak test
// (tests/soak/sync_soak_test.py). Each run is one start of the client on its program folder: the
// store check of the start-up, the main window's state and commands, the connection window's
// actions on the synchronisation manager, then the closing save.
//
//   sync_soak_driver seed <service address> <signing key> <folder>
//       the office's side (respondents and statuses through the service) and, printed as the
//       double's /control command, the survey, its campaigns and the collector account
//   sync_soak_driver <command> --root <folder> --server <service address> --key <signing key>
//                    [--seed <n>] [--new <n>] [--edit <n>] [--files <n>] [--round <n>]
//                    [--campaign <id>] [--status <id>]
//       connect   "Connection": logs in as the collector account and loads it
//       answer    offline answers through the main window: new statuses (some with an uploaded
//                 file), edits of listed statuses; then the auto-save. Prints one JSON line per
//                 answer given (the file's bytes go to <root>/given/<token>.bin)
//                 (--campaign <id>: new statuses in that campaign only)
//       delete    deletes status --status of campaign --campaign through the main window, offline;
//                 then the auto-save
//       sync      "&Surveys and Answers"
//       post      the answers-only send
//       dump      prints the store's statuses as JSON: their binary forms, their answers' texts
//                 and file keys, and the pending changes by campaign
// The message box answers "Try again?" with yes or no by the seed, and everything else with its
// first button.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Client/windows/AccountCommands.h"
#include "Client/windows/ClientStartup.h"
#include "Client/windows/ComManagerConnection.h"
#include "Client/windows/ConnectionForm.h"
#include "Client/windows/ConnectionProbe.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/MessageBox.h"
#include "Client/windows/PasswordPolicy.h"
#include "Client/windows/PasswordRecovery.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/Digests.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectForms.h"
#include "Commun/Stream.h"
#include "respondents/AddressBook.h"
#include "respondents/AnswerIntake.h"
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
#include "session/LocalStore.h"
#include "session/OxbrowInfo.h"
#include "session/SoapTransport.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"

using namespace oxbrow;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Respondents, statuses, survey and campaigns are all seeded under this account; the collector's
// settings carry it in R next to the collector's own ID in I.
constexpr int32_t Root = 7;
constexpr int32_t Collector = 40;
constexpr int32_t SurveyID = 12;
// Seed writes this login and password into the collector account, and TTypingLogin types the same
// pair at the dialog, so both sides must keep using these constants.
constexpr const char* CollectorLogin = "field";
constexpr const char* CollectorPassword = "Field-Pw-4471";
// The answers the survey window would record: the new status's own text, an edit's text, a file.
constexpr int32_t OpenQuestion = 2;
// A creation and an edit write to different answers of the same question, so Dump can show both
// texts of a status that was created and later edited.
constexpr int32_t CreatedAnswer = 201;
constexpr int32_t EditedAnswer = 202;
// The key under which a status holds its uploaded file. Answer replaces what is held under it, so
// repeated files do not pile up.
constexpr const char* FileField = "203";

// ---- the office's side

std::string CollectorText() {
    // Builds the collector account as the service would hand it out: the login, the header of
    // survey 12 and the right to campaigns 3 and 4.
    TUserAccount account(1);
    account.Settings.I = Collector;
    account.Settings.R = Root;
    account.Settings.L = CollectorLogin;
    account.Settings.P = CollectorPassword;
    account.Settings.CAA = true;
    account.SurveyHeaders.Add(std::to_string(SurveyID), new TSurveyHeader(SurveyID, nullptr, "Field soak"));
    account.AllowedSurveys.Add(std::to_string(SurveyID), nullptr);
    // These IDs and the names "Wave 3" and "Wave 4" have to match the campaigns that Seed creates.
    for (int32_t campaign : {3, 4})
        account.AllowedCampaigns().AddCampaign(SurveyID, campaign, "Wave " + std::to_string(campaign));
    return EncodedObjectToText(account, 1024);
}

// Acts as an office client: logs in, posts the respondents and then the statuses that refer to
// them, and prints the rest of the seed as one JSON line. Standard output carries nothing else, so
// the caller can parse it whole.
int Seed(const std::string& service, const std::string& folder) {
    TComManager office(service, nullptr, false, "NumBackUp", folder + "/office.ini");
    TSOAPSecureManager::TLoginOutcome outcome;
    if (!office.LoginUserAccount("alice", "Zq7-Secret-Pw", outcome, {0, 1}, false, "", ""))
        throw Exception("the office login was refused");
    // Owns the respondents for the whole function. The log entries and the statuses below are
    // built from raw pointers to them, so this vector has to outlive both posts.
    std::vector<std::unique_ptr<TRespondent>> people;
    TLogRespondentCollection respondents;
    for (auto [id, name] : {std::pair{101, "Adeyemi"}, std::pair{102, "Brandt"}, std::pair{103, "Castillo"}}) {
        people.push_back(std::make_unique<TRespondent>());
        people.back()->ID = id;
        people.back()->Surname = name;
        auto* change = new TLogRespondent();
        change->RespondentID = id;
        change->Respondent = people.back().get();
        respondents.Add(std::to_string(id), change);
    }
    office.PostLogRespondent(Root, respondents);
    // The entries are cleared while people still holds the respondents they point to.
    respondents.ClearEntries(true, false);

    // The office's own statuses: 1 and 2 in campaign 3, 1 in campaign 4.
    TLogRespondentStatusCollection log;
    // Each pair is a campaign and its number of statuses. Status n belongs to people[n - 1], so
    // campaign 3 gets Adeyemi and Brandt, campaign 4 gets Adeyemi, and a count above 3 would read
    // past the vector.
    for (auto [campaign, count] : {std::pair{3, 2}, std::pair{4, 1}}) {
        auto* list = new TObjectCollection(1);
        for (int32_t id = 1; id <= count; ++id) {
            auto status = std::make_shared<TRespondentStatus>(id, people[id - 1].get());
            status->CampaignID = campaign;
            status->RespondentID = people[id - 1]->ID;
            // The text goes under CreatedAnswer, so Dump lists office statuses like collected
            // ones, for example "office-3-2" as the created text of status 2 in campaign 3.
            SetOpenAnswer(*status, OpenQuestion, CreatedAnswer, "office-" + std::to_string(campaign) + "-" +
                                                                   std::to_string(id));
            list->Add(std::to_string(id), TLogRespondentStatus::CreateEntry(-1, id, campaign, lsmInsert, status).release());
        }
        log.Add(std::to_string(campaign), list);
    }
    std::vector<int32_t> noCampaigns, noStatuses;
    office.PostLogRespondentStatus(Root, SurveyID, log, 1, false, noCampaigns, noStatuses, false);

    TSurvey survey;
    survey.ID = SurveyID;
    survey.Name = "Field soak";
    TAllowedCampaigns allowed;
    json campaigns = json::array();
    // Each campaign goes to two places: its full form to the campaigns list, and its name to the
    // allowed campaigns that answer GetAllSurveysCampaignNames below.
    for (int32_t id : {3, 4}) {
        TCampaign campaign;
        campaign.Settings.ID = id;
        campaign.Settings.Name = "Wave " + std::to_string(id);
        campaigns.push_back({{"account", Root}, {"survey", SurveyID}, {"id", id},
                             {"text", EncodedObjectToText(campaign, 1024)}});
        allowed.AddCampaign(SurveyID, id, campaign.Settings.Name);
    }
    // One encoded empty book serves both the root account and the collector.
    TAdressBook book;
    const std::string bookText = EncodedObjectToText(book, 1024);
    // The survey travels as hex of its compressed bytes, whereas campaigns, address books and
    // accounts travel as encoded text.
    json seed = {
        {"surveys", {{{"account", Root}, {"id", SurveyID}, {"hex", BytesToHex(EncodedObjectToCompressedBytes(survey, 1024))}}}},
        {"campaigns", campaigns},
        {"address_books", {{{"account", Root}, {"text", bookText}}, {{"account", Collector}, {"text", bookText}}}},
        {"accounts", {{{"id", Collector}, {"login", CollectorLogin}, {"password", CollectorPassword}, {"trans", 300},
                       {"text", CollectorText()}}}},
    };
    // dump() without an indent writes no line breaks, so the whole command stays on one line.
    std::cout << json{{"seed", seed}, {"replies", {{"GetAllSurveysCampaignNames", EncodedObjectToText(allowed, 1024)}}}}
                     .dump()
              << "\n";
    return 0;
}

// ---- the client's side

// The user at the message box: "Try again?" gets yes or no as the seed draws it.
class TSoakMessages final : public IMessageBoxPort {
public:
    // The generator is seeded once, so the same seed and the same order of questions give the same
    // answers.
    explicit TSoakMessages(uint32_t seed) : random_(seed) {}
    int LettersWidth() override { return 312; }
    int CharacterHeight() override { return 13; }
    // Fixed measurements stand in for a real screen and font, which lets the layout be computed
    // without a display.
    void MeasureText(const std::u16string&, int, int& w, int& h) override { w = h = 10; }
    int ScreenWidth() override { return 1000; }
    std::string ApplicationTitle() override { return "Tessaly"; }
    uint16_t ShowModal(const TMessageWindowLayout& layout) override {
        const std::string text = WideToUtf8(layout.Text);
        // Messages go to standard error because standard output is kept for the JSON lines.
        std::cerr << "message: " << text << "\n";
        // Only the retry question draws a number, so other messages do not shift the sequence. A
        // draw of 10 leaves 1 and means yes, a draw of 9 leaves 0 and means no; about two of three
        // answers are yes.
        if (text.find(RetryConnectionQuestion) != std::string::npos)
            return random_() % 3 != 0 ? mrYes : mrNo;
        return layout.Buttons.empty() ? mrOk : layout.Buttons.front().Result;
    }

private:
    std::mt19937 random_;
};

// Plays the user at the login dialog: it fills in the collector's login and password and confirms.
// A refused password can bring the dialog back, and the count of shows ends that loop.
class TTypingLogin final : public IPasswordDlgView {
public:
    void ShowModal(TPasswordDlg& dialog) override {
        dialog.FormShow();
        // Shows one to three type the password; the fourth cancels.
        if (++shows > 3) { // a refused password is not typed for ever
            dialog.CancelClick();
            return;
        }
        // The login is typed only when the dialog lets it be changed; otherwise the one already
        // there is kept.
        if (dialog.LoginEnabled())
            dialog.SetLogin(CollectorLogin);
        dialog.SetPassword(CollectorPassword);
        dialog.OkClick();
    }
    // Counts over the whole run and is never reset, so all logins of one start share the three
    // attempts.
    int shows = 0;
};
// Password recovery is cancelled as soon as it opens, so a run never waits for input there.
class TNoRecovery final : public IPasswordRecoveryView {
    void ShowModal(TPasswordRecoveryForm& form) override { form.BtnCancelClick(); }
};
class TNoPassword final : public IEditPasswordView {
    void ShowModal(TEditPasswordDialog& dialog) override { dialog.CancelClick(); }
};

// What the survey window does when the user answers: the step's answers, the file, the change
// recorded in the campaign's log with the live status.
struct TAnswering {
    // AnswerOffline fills this structure before it executes a command, because the window's
    // callbacks have no parameter for it: SelectRespondents and Answer read it from TRun.
    std::string Token;
    // Chooses between CreatedAnswer and EditedAnswer in Answer.
    bool Created = false;
    // Left empty when the answer brings no file; Answer then leaves the files the status already
    // holds untouched.
    TBytes File;
};

// THost keeps a reference to TRun while TRun owns a THost, so the method bodies that reach into
// the run come after both types.
struct TRun;

// Leads the account commands back to the main window. Nearly every method forwards to run_.Main,
// looked up at the time of the call, so the main window must exist before a command runs.
class THost final : public IAccountCommandsHost {
public:
    explicit THost(TRun& run) : run_(run) {}
    TOxbrowInfo& ClientInfo() override;
    TUAInfo* SelectedAccount() override;
    void SelectedSurveyAndCampaign(int32_t& surveyID, int32_t& campaignID) override;
    void RefreshLists(TUAInfo* account, int32_t surveyID, int32_t campaignID) override;
    void FillAccountListAndSelect(TUAInfo* account) override;
    void DeselectAccount() override;
    void SetAutoSaveAllowed(bool allowed) override;
    void SetRebuildPages(bool rebuild) override;
    void SetUseDataViews(bool use) override;
    void ForgetShownCampaign() override;
    void ReleaseSurveys() override;
    void SetMigrationPending(bool pending) override;
    // Nothing to show here, since Start disables the live update in the setup.
    void SetLiveUpdateRunning(bool) override {}
    void CloseMainWindow() override { std::cerr << "the main window closes\n"; }
    // Ends the process at once with code 1, without running destructors or exit handlers.
    void TerminateApplication() override { std::_Exit(1); }

private:
    TRun& run_;
};

// Everything one start of the client owns. Members are destroyed in reverse order, so the order of
// declaration matters: Commands goes before the Host, Login and Connection it refers to, Login
// before its views, and Operations before the Manager it works on.
struct TRun {
    std::string Root, Data, Temp, Archive;
    std::unique_ptr<TComManager> Manager;
    std::unique_ptr<TComManagerConnection> Operations;
    THeadlessConnectionView ConnectionView;
    std::unique_ptr<TConnectionForm> Connection;
    TTypingLogin LoginView;
    TNoRecovery RecoveryView;
    TNoPassword PasswordView;
    std::unique_ptr<TPasswordDlg> Login;
    std::unique_ptr<TMainMobile> Main;
    std::unique_ptr<THost> Host;
    std::unique_ptr<TAccountCommands> Commands;
    TAnswering Answering;
};

TOxbrowInfo& THost::ClientInfo() { return run_.Main->ClientInfo(); }
TUAInfo* THost::SelectedAccount() { return run_.Main->SelectedAccount(); }
void THost::SelectedSurveyAndCampaign(int32_t& s, int32_t& c) { run_.Main->SelectedSurveyAndCampaign(s, c); }
void THost::RefreshLists(TUAInfo* account, int32_t s, int32_t c) { run_.Main->RefreshLists(account, s, c); }
void THost::FillAccountListAndSelect(TUAInfo* account) {
    // The list is rebuilt first, so that the account is then selected among the current entries.
    run_.Main->FillAccountList();
    run_.Main->SelectAccountEntry(account);
}
void THost::DeselectAccount() { run_.Main->SelectAccountEntry(nullptr); }
void THost::SetAutoSaveAllowed(bool allowed) { run_.Main->SetAutoSaveAllowed(allowed); }
void THost::SetRebuildPages(bool rebuild) { run_.Main->SetRebuildPages(rebuild); }
void THost::SetUseDataViews(bool use) { run_.Main->SetUseDataViews(use); }
void THost::ForgetShownCampaign() { run_.Main->ForgetShownCampaign(); }
// Surveys are let go by refreshing the lists with no account and -1 for both survey and campaign.
void THost::ReleaseSurveys() { run_.Main->RefreshLists(nullptr, -1, -1); }
void THost::SetMigrationPending(bool pending) { run_.Main->SetMigrationPending(pending); }

// Stands for the survey window. The main window reaches it through OpenSurvey while it executes
// the new or the edit command, so the status is answered and logged before Execute returns.
void Answer(TRun& run, TCampaign& campaign, TRespondentStatus& status) {
    TAnswering& answering = run.Answering;
    // The token is the answer's text: "r5n0" goes to answer 201 for a new status, "r5e2" to answer
    // 202 for an edit.
    SetOpenAnswer(status, OpenQuestion, answering.Created ? CreatedAnswer : EditedAnswer, answering.Token);
    if (!answering.File.empty()) {
        auto file = std::make_unique<TUploadedFile>();
        file->Name = answering.Token + ".bin";
        file->SetContent(answering.File);
        TUploadedFileCollec& files = status.GetOrCreateUploadedFiles();
        // A file already held under the key is removed before the new one is added, so the key
        // stays unique.
        const int held = files.IndexOf(FileField);
        if (held >= 0)
            files.Delete(held);
        files.Add(FileField, file.release());
    }
    status.CurrentPage = 10;
    // The status parameter is a plain reference, while the log entry takes a shared pointer. The
    // campaign's own one is looked up, so the entry refers to the live status.
    std::shared_ptr<TRespondentStatus> live = campaign.RespondentStatuses()->FindStatus(status.GetIDText());
    // The change is logged as an update for new and edited statuses alike.
    campaign.AddLogEntry(status.GetIDText(),
                         TLogRespondentStatus::CreateEntry(-1, status.GetID(), campaign.Settings.ID, lsmUpdate, live));
}

// Brings the client up on its folder. The order matters: folders, store check, manager and
// dialogs, main window, account commands, and only then the selection of an account, which needs
// all of them.
void Start(TRun& run, const std::map<std::string, std::string>& options) {
    run.Root = options.at("--root");
    // Later paths are made by plain concatenation, so the root must end in a slash: "/x/c" becomes
    // "/x/c/" and the data folder "/x/c/bck/".
    if (run.Root.back() != '/')
        run.Root += '/';
    run.Data = run.Root + "bck/";
    run.Temp = run.Root + "tmp/";
    run.Archive = run.Root + "archive/";
    for (const std::string& folder : {run.Data, run.Temp, run.Archive, run.Root + "given/"})
        fs::create_directories(folder);
    // The check runs before the main window is created on the same data folder, so the window
    // meets the store as the check left it.
    const TStoreCheck check = CheckLocalStore(run.Data, run.Archive);
    if (check.StoreArchived || check.StoreUnusable)
        std::cerr << "store check: archived " << check.StoreArchived << " unusable " << check.StoreUnusable << "\n";

    run.Manager = std::make_unique<TComManager>(options.at("--server"), TConnectionForm::AskRetryConnection, false,
                                                "NumBackUp", run.Root + "client.ini");
    run.Operations = std::make_unique<TComManagerConnection>(*run.Manager);
    run.Connection = std::make_unique<TConnectionForm>(run.ConnectionView);
    // The form gets a plain pointer; run.Operations keeps the ownership and must outlive its use.
    run.Connection->SetManager(run.Operations.get(), false);
    run.Login = std::make_unique<TPasswordDlg>(run.LoginView, *run.Connection, run.RecoveryView);

    TMainWindowCommands commands;
    // These callbacks capture the run and look up run.Commands only when called. Commands is
    // created further down, after the main window, so none of them may fire before that.
    commands.AccountChosen = [&run](TUAInfo& account) { run.Commands->AccountChosen(account); };
    commands.LoadNewAccount = [&run] { run.Commands->LoadNewAccountInfo(); };
    commands.SynchronizeAccount = [&run] { run.Commands->SynchronizeAccount(); };
    commands.PostAllLog = [&run] { run.Commands->PostAllLogs(); };
    // Plays the choice of a respondent for a new status. The pick comes from the token's hash
    // rather than from the random generator, so it does not disturb the draws in AnswerOffline; a
    // hash of 11 over 3 respondents picks entry 2.
    commands.SelectRespondents = [&run](TUAInfo& account, TCampaign&) {
        std::vector<const TRespondent*> chosen;
        auto* backup = dynamic_cast<TUserAccountBackup*>(account.AccountBackup.get());
        const TAdressBook* book = backup != nullptr ? backup->Account().GetActiveAccount().AddressBook() : nullptr;
        if (book != nullptr && book->Respondents != nullptr && book->Respondents->Count() > 0) {
            const int pick = static_cast<int>(std::hash<std::string>{}(run.Answering.Token) %
                                              static_cast<size_t>(book->Respondents->Count()));
            chosen.push_back(dynamic_cast<const TRespondent*>(book->Respondents->ObjectAt(pick)));
        } else {
            // Without a loaded backup or a filled address book the result holds one null entry,
            // not an empty list.
            chosen.push_back(nullptr);
        }
        return chosen;
    };
    // No window opens: Answer does its work inside the callback, and the other arguments are not
    // needed.
    commands.OpenSurvey = [&run](int32_t, TSurvey&, TCampaign& campaign, TRespondentStatus& status, TUAInfo&, bool,
                                 int32_t) { Answer(run, campaign, status); };
    run.Main = std::make_unique<TMainMobile>(run.Data, commands);
    // The key is the same in every run, so repeated starts on a folder present one installation.
    // The setup below reads it back from the main window.
    run.Main->SetInstallationKey("{5C0A4B1E-0D3F-4A8E-9C21-7E6B5D4F3A20}");
    run.Main->FormCreate();

    TAccountCommandsSetup setup;
    setup.DataFolder = run.Data;
    setup.TempFolder = run.Temp;
    setup.ServerURL = options.at("--server");
    setup.InstallationKey = run.Main->InstallationKey();
    setup.Commit = [&run] { CommitNewFiles(run.Data); };
    setup.DisableLiveUpdate = true;
    // The commands are given a reference to the host, so it has to be created first.
    run.Host = std::make_unique<THost>(run);
    run.Commands = std::make_unique<TAccountCommands>(*run.Host, *run.Connection, *run.Login, run.PasswordView,
                                                      std::move(setup));
    // On a new folder there is no account yet and nothing is selected until connect has loaded
    // one. With a stored account the selection waits until here because it may call AccountChosen,
    // which uses run.Commands.
    if (!run.Main->AccountEntries().empty())
        run.Main->SelectAccount(0);
    run.Main->SetAutoSaveAllowed(true);
}

// The closing of the main window, offline (nothing is offered to send).
void Close(TRun& run) {
    // The sync and post commands set this flag to true, so it has to be cleared before the window
    // closes.
    SetConnected(false);
    run.Main->FormClose();
}

// Returns the loaded backup of the selected account, which keeps the ownership. It throws when no
// account is selected or its backup is not a TUserAccountBackup, so callers need no null check.
TUserAccountBackup& Store(TRun& run) {
    TUAInfo* account = run.Main->SelectedAccount();
    auto* backup = account != nullptr ? dynamic_cast<TUserAccountBackup*>(account->AccountBackup.get()) : nullptr;
    if (backup == nullptr)
        throw Exception("no account is loaded");
    return *backup;
}

// Gives an object's binary form as hex, so that two stores can be compared status by status as
// plain text.
std::string BinaryHex(const IBinarySerializable& object) {
    TMemoryStream stream;
    WriteBinaryObject(stream, object, 1024);
    return BytesToHex(stream.Bytes());
}

// Turns a campaign ID into its position in the main window's list, which is what SelectCampaign
// expects. With campaigns 3 and 4 listed in that order, ID 4 gives 1; an unlisted ID throws.
int CampaignIndex(const TMainMobile& main, int32_t campaignID) {
    const auto& entries = main.CampaignEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].CampaignID == campaignID)
            return static_cast<int>(i);
    throw Exception("campaign " + std::to_string(campaignID) + " is not listed");
}

int AnswerOffline(TRun& run, const std::map<std::string, std::string>& options) {
    // A generator apart from the one in TSoakMessages, though both start from --seed, so questions
    // asked on the way do not change the answers given.
    std::mt19937 random(static_cast<uint32_t>(std::stoul(options.at("--seed"))));
    const int fresh = std::stoi(options.at("--new"));
    const int edits = std::stoi(options.at("--edit"));
    int files = std::stoi(options.at("--files"));
    const std::string round = options.at("--round");
    TMainMobile& main = *run.Main;
    // This also protects the remainder by the number of campaigns below from a division by zero.
    if (main.CampaignEntries().empty())
        throw Exception("no campaign is listed");
    const int32_t only = std::stoi(options.at("--campaign"));
    std::vector<json> given;
    // New statuses come first, then edits. With --new 2 --edit 1 --round 5 the tokens are r5n0,
    // r5n1 and r5e2, and the edit may hit a status created just before.
    for (int n = 0; n < fresh + edits; ++n) {
        const bool create = n < fresh;
        // The draw is made even when --campaign overrides it, so the option does not remove a
        // number from the sequence.
        main.SelectCampaign(static_cast<int>(random() % main.CampaignEntries().size()));
        if (create && only != 0)
            main.SelectCampaign(CampaignIndex(main, only));
        TCampaign* campaign = main.SelectedCampaign();
        // Clears the previous answer's file, which would otherwise be attached to the next answer
        // as well.
        run.Answering = {};
        run.Answering.Token = "r" + round + (create ? "n" : "e") + std::to_string(n);
        run.Answering.Created = create;
        if (create) {
            // Only new statuses use up the file count, from the first on: --new 3 --files 1 gives
            // a file to the first one only.
            if (files-- > 0) {
                // Sizes across the block and group limits; bytes that do not compress.
                const size_t size = 1000 + random() % 420000;
                run.Answering.File.resize(size);
                for (uint8_t& byte : run.Answering.File)
                    byte = static_cast<uint8_t>(random());
                // The bytes are written before the command runs, so a file can be in given/
                // although its answer was never committed; the printed lines decide. The temporary
                // stream is closed at the end of the statement.
                std::ofstream(run.Root + "given/" + run.Answering.Token + ".bin", std::ios::binary)
                    .write(reinterpret_cast<const char*>(run.Answering.File.data()),
                           static_cast<std::streamsize>(run.Answering.File.size()));
            }
            // Execute calls SelectRespondents and OpenSurvey on the way, so both read the
            // Answering prepared above.
            if (!main.Execute(maNewRespondentStatus))
                throw Exception("a status cannot be added");
            // The main window is expected to leave the new status selected; its row is the way to
            // find it.
            TRespondentStatus* status = main.SelectedRows().empty()
                                            ? nullptr
                                            : dynamic_cast<TRespondentStatus*>(
                                                  campaign->RespondentStatuses()->ObjectAt(main.SelectedRows().front()));
            // A status can exist without having been answered, so its ID must also be in the
            // campaign's pending log.
            if (status == nullptr || campaign->PendingLog().IndexOf(status->GetIDText()) < 0)
                throw Exception("the new status was not answered");
            given.push_back({{"kind", "new"}, {"campaign", campaign->Settings.ID}, {"status", status->GetID()},
                             {"token", run.Answering.Token}, {"file", !run.Answering.File.empty()}});
        } else {
            const int rows = main.RowCount();
            // A campaign without statuses has nothing to edit. The turn is skipped without a line,
            // so fewer edits than --edit may be printed.
            if (rows == 0)
                continue;
            const int row = static_cast<int>(random() % static_cast<uint32_t>(rows));
            main.SetSelectedRows({row});
            // The row number serves as the index into the campaign's statuses too, so rows and
            // statuses must be in the same order.
            auto* status = dynamic_cast<TRespondentStatus*>(campaign->RespondentStatuses()->ObjectAt(row));
            if (status == nullptr || !main.Execute(maEditRespondentStatus))
                throw Exception("a status cannot be edited");
            given.push_back({{"kind", "edit"}, {"campaign", campaign->Settings.ID}, {"status", status->GetID()},
                             {"token", run.Answering.Token}});
        }
    }
    // Saving and closing both come before the first line is printed, so an exception up to here
    // leaves standard output empty.
    main.AutoSave();
    Close(run);
    // Only what the auto-save committed counts as given.
    for (const json& line : given)
        std::cout << line.dump() << "\n";
    return 0;
}

// Deletes one status the way a user would: select the campaign, select the row, execute the
// command. Campaign and status are looked up by ID, and a missing one throws before anything
// changes.
int DeleteOffline(TRun& run, const std::map<std::string, std::string>& options) {
    TMainMobile& main = *run.Main;
    main.SelectCampaign(CampaignIndex(main, std::stoi(options.at("--campaign"))));
    TCampaign* campaign = main.SelectedCampaign();
    const int row = campaign->RespondentStatuses()->IndexOf(options.at("--status"));
    if (row < 0)
        throw Exception("status " + options.at("--status") + " is not listed");
    main.SetSelectedRows({row});
    // The command's result alone is not enough: the status must also be gone from the campaign's
    // list.
    if (!main.Execute(maDeleteRespondentStatus) || campaign->RespondentStatuses()->IndexOf(options.at("--status")) >= 0)
        throw Exception("the status was not deleted");
    main.AutoSave();
    Close(run);
    return 0;
}

// Reads the loaded store and prints it as one JSON line. It neither saves nor closes the window.
int Dump(TRun& run) {
    TUserAccountBackup& backup = Store(run);
    json out = {{"statuses", json::object()}, {"pending", 0}};
    for (int i = 0; i < backup.SurveyBackups.Count(); ++i) {
        const auto& survey = dynamic_cast<const TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(i)).Survey();
        for (int c = 0; c < survey.Campaigns().Count(); ++c) {
            const auto& campaign = dynamic_cast<const TCampaign&>(*survey.Campaigns().ObjectAt(c));
            // "pending" is the sum over all campaigns: 2 changes in campaign 3 and 1 in campaign 4
            // give 3 here, and 2 and 1 in "pending_by_campaign".
            out["pending"] = out["pending"].get<int>() + campaign.PendingLog().Count();
            out["pending_by_campaign"][std::to_string(campaign.Settings.ID)] = campaign.PendingLog().Count();
            out["last"][std::to_string(campaign.Settings.ID)] = campaign.LastStatusID;
            // A campaign may have no status collection; its pending count and last ID are still
            // printed.
            if (const TCampaignStatuses* statuses = campaign.RespondentStatuses())
                for (int s = 0; s < statuses->Count(); ++s) {
                    const TRespondentStatus& status = *statuses->StatusAt(s);
                    // Status IDs repeat between campaigns, so the key joins both: "3-1" and "4-1"
                    // are different statuses.
                    const std::string key = std::to_string(campaign.Settings.ID) + "-" + std::to_string(status.GetID());
                    out["statuses"][key] = BinaryHex(status);
                    json files = json::array();
                    if (const TUploadedFileCollec* uploaded = status.UploadedFiles())
                        for (int f = 0; f < uploaded->Count(); ++f)
                            files.push_back(uploaded->KeyAt(f));
                    out["texts"][key] = {{"created", GetOpenAnswer(status, CreatedAnswer)},
                                         {"edited", GetOpenAnswer(status, EditedAnswer)},
                                         {"files", files}};
                }
        }
    }
    std::cout << out.dump() << "\n";
    return 0;
}

} // namespace

// Runs one command and turns its outcome into the exit code: 0 for success, 1 for a failed command
// or any standard exception, whose text goes to standard error.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        InitLanguageTables();
        // The seed command takes its values by position and needs no client folder, so it is
        // handled before the options are read.
        if (arguments.size() == 4 && arguments[0] == "seed") {
            SetSigningKey(arguments[2]);
            return Seed(arguments[1], arguments[3]);
        }
        // A command followed by name and value pairs always makes an odd count: "sync" with
        // --root, --server and --key is 7 arguments.
        if (arguments.empty() || arguments.size() % 2 == 0)
            throw Exception("usage: sync_soak_driver connect|answer|delete|sync|post|dump --root <folder> --server <url> "
                            "--key <key> [--seed <n>] [--new <n>] [--edit <n>] [--files <n>] [--round <n>]");
        // --root, --server and --key have no default, so at() throws when one is missing. A
        // campaign of 0 means no restriction. An unknown option is stored and ignored.
        std::map<std::string, std::string> options{{"--seed", "1"}, {"--new", "0"}, {"--edit", "0"},
                                                   {"--files", "0"}, {"--round", "0"}, {"--campaign", "0"},
                                                   {"--status", "0"}};
        for (size_t i = 1; i + 1 < arguments.size(); i += 2)
            options[arguments[i]] = arguments[i + 1];
        SetSigningKey(options.at("--key"));
        // Declared before the run, so it is destroyed after it; the message box port keeps only a
        // pointer to it.
        TSoakMessages messages(static_cast<uint32_t>(std::stoul(options.at("--seed"))));
        // Set before Start, so that messages shown while starting are answered too.
        SetMessageBoxPort(&messages);
        TRun run;
        Start(run, options);
        const std::string& command = arguments[0];
        int code = 0;
        if (command == "connect") {
            SetConnected(true);
            run.Main->Execute(maLoadNewAccountInfo);
            Close(run);
            // Success is judged by whether an account is now listed, not by what Execute returned.
            code = run.Main->AccountEntries().empty() ? 1 : 0;
        } else if (command == "answer") {
            code = AnswerOffline(run, options);
        } else if (command == "sync" || command == "post") {
            SetConnected(true);
            const bool done = run.Main->Execute(command == "sync" ? maSynchronizeAllAccount : maPostAllLog);
            // The window is closed, and so saved, after a failed exchange as well; the failure
            // shows only in the exit code.
            Close(run);
            code = done ? 0 : 1;
        } else if (command == "delete") {
            code = DeleteOffline(run, options);
        } else if (command == "dump") {
            code = Dump(run);
        } else {
            throw Exception("unknown command " + command);
        }
        // The commands refer to the host and the dialogs, so they are released first, while the
        // message box can still answer.
        run.Commands.reset();
        SetMessageBoxPort(nullptr);
        return code;
    } catch (const std::exception& e) {
        std::cerr << "sync_soak_driver: " << e.what() << "\n";
        return 1;
    }
}
