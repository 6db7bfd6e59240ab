#pragma once
// The main window without its widgets: the accounts known on this workstation, the surveys and
// campaigns of the selected account, the respondent statuses of the selected campaign, the
// enabling rule of every command, the respondent commands, the account deletion, the status bar,
// the colour themes, the auto-save and the closing. The Qt view shows this state and calls the
// handlers; the server commands, the respondent chooser and the survey window are reached
// through TMainWindowCommands.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "session/OxbrowInfo.h"
#include "session/StatusLists.h"

namespace oxbrow {

// The first lines of the delete warning of an account that could not be opened ("%d" stands for a
// number).
inline constexpr const char* UnopenedAccountFilesMessage = "The files of this account could not be opened.";
inline constexpr const char* UnopenedAccountChangesMessage =
    "They still hold %d change(s) of answers not synchronized with the server.";
inline constexpr const char* UnreadableLogFilesMessage =
    "%d file(s) of answers not synchronized with the server cannot be read.";

class TCampaign;
class TLocalHTMLEngine;
class TObjectCollection;
class TOxbrowInfo;
class TRespondent;
class TRespondentStatus;
class TSurvey;
class TUAInfo;
class TUserAccount;
class TUserAccountBackup;

// The delete question of a status list (code-page text): the list's question with its "%d" replaced
// by the count, or for a single status the question in the singular.
inline constexpr const char* DeleteOneStatusQuestion = "Delete the selected item and the corresponding answers?";
std::string DeleteStatusesQuestion(const std::string& question, size_t count);

// The closing save failed: the failures follow, then one of the two questions. Cancel (and
// Escape) keeps the program open; only Ignore closes it.
inline constexpr const char* ClosingSaveFailedMessage = "Tessaly could not save its files:";
inline constexpr const char* ClosingAnswersLostQuestion =
    "Cancel keeps Tessaly open: close it again once the disk has free space or the storage is back.\r\nIgnore "
    "closes it now: the answers given since the last save are lost.";
inline constexpr const char* ClosingListLostQuestion =
    "Cancel keeps Tessaly open: close it again once the disk has free space or the storage is back.\r\nIgnore "
    "closes it now: the answers are saved, but the changes to the list of accounts and to the settings are lost.";

// Shown at start when the client information's file could not be read; the file's name and the
// reason follow.
inline constexpr const char* ClientInfoDamagedMessage =
    "The list of accounts of this workstation could not be read. The accounts whose files are in the data "
    "folder are listed again; the damaged file was kept as:";
// The message of a damaged client information (UTF-8), "" when it was read.
std::string ClientInfoDamagedText(const TClientInfoRecovery& recovery);

enum TMainAction : uint8_t {
    maLoadNewAccountInfo,    // "Connection"
    maSynchronizeAllAccount, // "&Surveys and Answers"
    maPostAllLog,
    maDeleteAccountInfo,
    maNewRespondentStatus,
    maEditRespondentStatus,
    maDeleteRespondentStatus,
    maModifyOwnPassword,
    maWhichKB,
    maUILanguage,
    maHelpContent,
    maHelpAbout,
    maActionCount
};

// What the enabling rules look at.
struct TMainActionState {
    bool WindowReady = false;
    bool Connected = false;
    bool AccountSelected = false;
    bool CampaignSelected = false; // an entry of the survey-and-campaign list is selected
    bool EntryIsCampaign = false;  // the selected entry holds a campaign
    bool AccountMayAdd = false;    // the selected account's "CAA" flag
    int SelectedRows = 0;
};
bool MainActionEnabled(TMainAction action, const TMainActionState& state);
// The caption of a command (resource text).
std::string MainActionCaption(TMainAction action);
// The caption of the command's toolbar button: the synchronisation shows "Synchronization" there.
std::string MainActionToolbarCaption(TMainAction action);

// Colour themes: the toolbar's picture set of a stored value and the index of its menu entry
// (0 "Blue" .. 6 "Green"; -1 for the white set, which has none).
std::string ThemePictureSet(int32_t theme);
int ThemeMenuIndex(int32_t theme);
// The theme value of a menu entry.
int32_t ThemeOfMenuIndex(int index);
std::string ThemeMenuCaption(int index);
inline constexpr int ThemeMenuCount = 7;

// The status-bar text of a campaign type.
std::string CampaignTypeName(uint8_t type);

// One entry of the survey-and-campaign list.
struct TSurveyCampaignEntry {
    std::string Text; // UTF-8: "<survey> - <campaign> (Ids : <survey id>-<campaign id>)"
    TCampaign* Campaign = nullptr;
    int32_t SurveyID = -1;
    int32_t CampaignID = -1;
};
// The allowed campaigns of the account's loaded surveys, in survey order; web-form campaigns are
// left out when onlyUsable is set. `selected` is the entry of the requested pair, else 0 (-1 for
// an empty list).
std::vector<TSurveyCampaignEntry> FillSurveyCampaignCombo(const TUserAccountBackup& account, int32_t surveyID,
                                                          bool onlyUsable, int32_t campaignID, int& selected);

struct TMainStatusBar {
    std::array<std::string, 3> Texts;
    std::array<int, 4> Widths{};
    bool ConnectedIcon = false; // the "connection available" icon shown, else the "no connection" one
    bool PendingAnswers = false; // the panel "There are answers to be synchronized"
};

// The parts of the client the main window calls. Every member may be empty (the command then does
// nothing).
struct TMainWindowCommands {
    std::function<void()> LoadNewAccount;     // "Connection": log into an account and load it
    std::function<void()> SynchronizeAccount; // the selected account
    std::function<void()> PostAllLog;         // send the selected account's pending answers
    std::function<void()> ModifyOwnPassword;
    // The user chose a known account: load its data (its store object) when not loaded yet.
    std::function<void(TUAInfo&)> AccountChosen;
    // The respondent chooser for a campaign of the account: the chosen respondents (none on cancel).
    std::function<std::vector<const TRespondent*>(TUAInfo&, TCampaign&)> SelectRespondents;
    // Opens a status in the survey window, modally.
    std::function<void(int32_t accountID, TSurvey&, TCampaign&, TRespondentStatus&, TUAInfo&, bool rebuildPages,
                       int32_t maxUploadSize)>
        OpenSurvey;
    // The keyboard choice with the current one preselected: true for the virtual keyboard.
    std::function<bool(int32_t current)> ChooseKeyboard;
    // The interface-language choice: true when the user confirmed a language.
    std::function<bool()> ChooseLanguage;
    std::function<void()> LanguageUpdate; // the live-update check in language mode
    std::function<void()> OpenHelp;
    std::function<void()> ShowAbout;
};

class TMainMobile {
public:
    // The client information of the data folder's "bck/" (created empty; FormCreate loads it).
    TMainMobile(std::string backupFolder, TMainWindowCommands commands);
    ~TMainMobile();
    TMainMobile(const TMainMobile&) = delete;
    TMainMobile& operator=(const TMainMobile&) = delete;

    // Creation: the client information from its file, the account list; the window is ready.
    void FormCreate();
    // The survey window's engine, whose lock guards deleting a status it may have open.
    void SetSurveyEngine(TLocalHTMLEngine* engine) { engine_ = engine; }
    void SetInstallationKey(std::string key) { installationKey_ = std::move(key); }
    const std::string& InstallationKey() const { return installationKey_; }

    // ---- texts of the window
    static std::string Caption(); // "Zorvex Tessaly - v" and the version
    static std::string OptionsCaption();
    static std::string AppearanceCaption();
    static std::string MenuCaption(int index); // "&File", "Synchronization", "&Help"
    static std::string PendingAnswersCaption();
    static std::string ConnectionIconHint(bool connected);

    // ---- lists
    struct TAccountEntry {
        std::string Text; // UTF-8: "<L> (<LR>)"
        TUAInfo* Account = nullptr;
    };
    void FillAccountList();
    const std::vector<TAccountEntry>& AccountEntries() const { return accounts_; }
    int SelectedAccountIndex() const { return accountIndex_; }
    TUAInfo* SelectedAccount() const;
    // The account list's selection changed (-1: none): the account is loaded through the commands,
    // then its surveys and campaigns are listed with the first selected.
    void SelectAccount(int index);

    // Selects the account's entry (none for nullptr) as the commands do after a login: the account
    // is not loaded again.
    void SelectAccountEntry(TUAInfo* account);
    // The ids of the selected survey and campaign (-1, -1 without selection).
    void SelectedSurveyAndCampaign(int32_t& surveyID, int32_t& campaignID) const;
    void ForgetShownCampaign() { shownCampaign_ = nullptr; }
    // The account's surveys are about to be freed: the lists let go of every survey, campaign and
    // status they show (RefreshLists fills them again).
    void ReleaseSurveys();
    // The campaigns shown next are laid out by their data view (the account's DV flag).
    void SetUseDataViews(bool use) { useDataViews_ = use; }
    bool UseDataViews() const { return useDataViews_; }

    const std::vector<TSurveyCampaignEntry>& CampaignEntries() const { return campaigns_; }
    int SelectedCampaignIndex() const { return campaignIndex_; }
    TCampaign* SelectedCampaign() const;
    // The survey-and-campaign selection changed (-1: none).
    void SelectCampaign(int index);
    // Refills the survey-and-campaign list for an account (or none) keeping the given pair (-1:
    // the current one), then the status list.
    void RefreshLists(TUAInfo* account, int32_t surveyID, int32_t campaignID);
    // Re-sizes the status list to the campaign's statuses, keeping (or moving on from) the
    // selected row.
    void RefreshList(TCampaign* campaign, bool moveToNext);

    const std::vector<TListColumn>& Columns() const { return columns_; }
    int RowCount() const { return rowCount_; }
    // The row of an index; an index out of range, or any error while filling, gives an empty row.
    TListRow RowData(int index) const;
    // A click on a column header: with a campaign selected its statuses are sorted by the column
    // (the clicked column gets the header image) and the list is drawn again.
    void ColumnClick(int column);
    void SetSelectedRows(std::vector<int> rows);
    const std::vector<int>& SelectedRows() const { return selectedRows_; }
    // Bumped whenever the lists change, so that a view knows when to read them again.
    uint64_t Revision() const { return revision_; }

    // ---- commands
    TMainActionState ActionState() const;
    bool Enabled(TMainAction action) const { return MainActionEnabled(action, ActionState()); }
    // Runs the command when it is enabled; false when it was not.
    bool Execute(TMainAction action);

    TMainStatusBar StatusBar(int statusBarWidth) const;

    // Themes: the stored value, and a choice from the "Appearance" menu.
    int32_t Theme() const;
    void ChooseTheme(int menuIndex);

    // The keyboard choice at the end of the deferred start-up step (only when never asked).
    void AskKeyboardAtStart();

    // ---- timers and closing
    bool AutoSaveAllowed() const { return autoSaveAllowed_; }
    void SetAutoSaveAllowed(bool allowed) { autoSaveAllowed_ = allowed; }
    // The auto-save: pending logs of every loaded account, the client information, commit. Every
    // step is tried; the failures are raised together at the end.
    void AutoSave();
    // The auto-save timer's handler: AutoSave, its failure logged and shown; never raises.
    void TiASTimerTimer();
    // Closing the window: the question about unsent answers, then the saves and the commit. Every
    // save is tried and the commit runs. When something could not be saved, the user is told what
    // and asked whether to keep the window open (nothing in memory is lost, and closing again
    // tries again): false then, and the window stays open; true when it may close.
    bool FormClose();
    // What a step, a new or a deleted status changed in the campaign is put on the disk and
    // committed before the client goes on: the campaign's log file alone (with the uploaded files
    // it refers to), in the account that holds it. The caller holds the page server's lock.
    void KeepCampaignChanges(const TCampaign& campaign);

    bool WindowReady() const { return windowReady_; }
    bool RebuildPages() const { return rebuildPages_; }
    void SetRebuildPages(bool value) { rebuildPages_ = value; }
    bool MigrationPending() const { return migrationPending_; }
    void SetMigrationPending(bool value) { migrationPending_ = value; }
    bool LiveUpdateRunning() const { return liveUpdateRunning_; }
    void SetLiveUpdateRunning(bool value) { liveUpdateRunning_ = value; }
    TOxbrowInfo& ClientInfo() const { return *info_; }
    // What creation found of the client information's file (damaged: the list was made again
    // from the data folder); ClientInfoDamagedText says it to the user.
    const TClientInfoRecovery& ClientInfoRecovery() const { return clientInfoRecovery_; }
    const std::string& BackupFolder() const { return backupFolder_; }

private:
    void AddStatuses();
    void EditStatus();
    void DeleteStatuses();
    void DeleteAccount();
    // The body of the auto-save, whether or not it is allowed now.
    void SaveAndCommit();
    void ChooseKeyboard();
    void ChooseLanguage();
    void OpenStatus(int32_t accountID, TCampaign& campaign, TRespondentStatus& status);
    TRespondentStatus* StatusAt(int index) const;
    static TUserAccountBackup* LoadedBackup(const TUAInfo* account);
    // The page server's lock (none without a survey window): a page's answer step changes the
    // statuses and pending logs shown here from the server's thread. Never held across a dialog.
    std::unique_lock<std::mutex> PageServerLock() const;

    std::string backupFolder_;
    TMainWindowCommands commands_;
    std::unique_ptr<TOxbrowInfo> info_;
    TClientInfoRecovery clientInfoRecovery_;
    TLocalHTMLEngine* engine_ = nullptr;
    std::string installationKey_;
    std::vector<TAccountEntry> accounts_;
    int accountIndex_ = -1;
    std::vector<TSurveyCampaignEntry> campaigns_;
    int campaignIndex_ = -1;
    TCampaign* shownCampaign_ = nullptr;
    std::vector<TListColumn> columns_;
    // The question and answer items of the shown campaign's survey, for its data-view columns.
    std::unique_ptr<TObjectCollection> dataViewAnswers_;
    std::unique_ptr<TObjectCollection> dataViewQuestions_;
    int rowCount_ = 0;
    std::vector<int> selectedRows_;
    uint64_t revision_ = 0;
    bool windowReady_ = false;
    bool autoSaveAllowed_ = false;
    bool rebuildPages_ = false;
    bool migrationPending_ = false;
    bool liveUpdateRunning_ = false;
    bool useDataViews_ = false;
    bool autoSaveReporting_ = false;
};

} // namespace oxbrow
