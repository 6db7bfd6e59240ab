#pragma once
// The main window's commands that talk to the server and the local store: "Connection" (log into
// an account not known on this workstation and load it), "&Surveys and Answers" (synchronise the
// selected account), the answer-only send, the choice of a known account (which loads its local
// data) and "Password Change". Every server call runs through the connection window; every local
// save ends with a commit of the data folder.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"

namespace oxbrow {

class IEditPasswordView;
class TConnectionForm;
class TOxbrowInfo;
class TPasswordDlg;
class TSSOWebServiceCollec;
class TUAInfo;
class TUserAccount;
class TUserAccountBackup;
class TSurveyBackup;
class TAdressBook;

// Messages of the commands.
inline constexpr const char* DataExecutionPreventionMessage =
    "Error in \"Data Execution Prevention\".\r\nPlease check your configuration and enable Tessaly on your "
    "computer.\r\n";
inline constexpr const char* NetworkProblemMessage =
    "A network problem has occurred. \r\nYour internet connection may have failed or the server may not be "
    "available. \r\nYou can continue working with the application.\r\nTry to synchronize Tessaly later.";
inline constexpr const char* AccountLockedMessage =
    "This account is locked. It might be in use at another workstation.\n\rRetry in a few minutes. If the "
    "problem is not resolved, contact the account manager.";
inline constexpr const char* InvalidLoginMessage = "Invalid login or password";
inline constexpr const char* LoginNotAnsweredMessage =
    "The server could not be reached to check the login: the exchange was cut or damaged on the way. Please try "
    "again later.";
// "Surveys and Answers", the answer-only send and "Password Change" on an account whose files
// could not be opened; the reason follows when it is known.
inline constexpr const char* UnopenedAccountMessage =
    "The files of this account could not be opened, so its answers cannot be sent and its surveys cannot be "
    "synchronised. Choose the account again to open them once the cause is mended.";
inline constexpr const char* NotCollectorMessage = "Logon refused\n\rThis account is not a Collector account.";
inline constexpr const char* ServerNotAccessibleMessage = "Server is not accessible.";
inline constexpr const char* AlreadyLoadedMessage = "Data for this account was already loaded by the user.";
inline constexpr const char* DeleteThisUserMessage = "Delete this user to perform this operation.";
inline constexpr const char* BackupUnreadableMessage = "Backup files cannot be read. Please restart the application ";
inline constexpr const char* MigrationQuestion =
    "Due to a software update, your data have to be synchronized. This operation may take a few minutes. If you "
    "don't proceed, the application will close. Do you want to proceed now?";
inline constexpr const char* StoreArchivedQuestion =
    "Tessaly has loaded a file backup.\r\nYou can now resume your work.\r\nWe recommend that you synchronize "
    "your account.";
// Opening an account whose status file of these surveys could not be read; the survey names follow.
inline constexpr const char* StatusFilesRepairedMessage =
    "The respondent statuses of these surveys were damaged on this computer. Their previous copy was read where "
    "there was one, and the answers not yet sent are kept. Synchronize the account to send them and to load the "
    "statuses again from the server:";
inline constexpr const char* PlaceholderPictureFile = "tmpFla.bmp";

// The main window's side of the commands.
class IAccountCommandsHost {
public:
    virtual ~IAccountCommandsHost() = default;
    virtual TOxbrowInfo& ClientInfo() = 0;
    // The selected known account, or nullptr.
    virtual TUAInfo* SelectedAccount() = 0;
    // The ids of the selected survey and campaign (-1, -1 without selection).
    virtual void SelectedSurveyAndCampaign(int32_t& surveyID, int32_t& campaignID) = 0;
    virtual void RefreshLists(TUAInfo* account, int32_t surveyID, int32_t campaignID) = 0;
    // Refills the account list and selects the account's entry.
    virtual void FillAccountListAndSelect(TUAInfo* account) = 0;
    virtual void DeselectAccount() = 0;
    virtual void SetAutoSaveAllowed(bool allowed) = 0;
    virtual void SetRebuildPages(bool rebuild) = 0;
    virtual void SetUseDataViews(bool use) = 0;
    virtual void ForgetShownCampaign() = 0;
    // The account's surveys are about to be freed and downloaded again: the window lets go of
    // every survey, campaign and status it shows (the command refills its lists afterwards).
    virtual void ReleaseSurveys() {}
    virtual void SetMigrationPending(bool pending) = 0;
    virtual void SetLiveUpdateRunning(bool running) = 0;
    virtual void CloseMainWindow() = 0;
    virtual void TerminateApplication() = 0;
};

// The picture that stands in for a flash animation in the survey pages: a 48 x 32 Windows
// bitmap, light grey inside a dark grey frame.
std::string FlashPlaceholderPicture();

// What the commands work with besides the windows.
struct TAccountCommandsSetup {
    std::string DataFolder; // the local store (ends with "/")
    std::string TempFolder; // "tmp/" (ends with "/")
    std::string ServerURL;
    std::string InstallationKey;
    std::string PlaceholderPicture = FlashPlaceholderPicture(); // the bytes of the flash placeholder picture
    // The synchronous probe: true when the server answered, else the error text.
    std::function<bool(std::string& errorText)> Probe;
    std::function<void(bool)> SetProbeAllowed;
    // Commits the data folder's "NEW-" files.
    std::function<void()> Commit;
    // The OpenSSL and program check of the live update (mode 0 or 1): true when the updater was
    // started (the window then closes); and whether the configuration switches it off.
    std::function<bool(int mode)> RefreshSSLLibraries;
    bool DisableLiveUpdate = false;
    // The user-guide check and the program check; the program check answers false when the client
    // is closing for the update.
    std::function<void()> CheckUserGuide;
    std::function<bool(int mode)> CheckProgram;
    // Brings the web resources of kinds 1, 2 and 3 up to date in the temporary folder.
    std::function<void()> SyncWebResources;
};

class TAccountCommands {
public:
    TAccountCommands(IAccountCommandsHost& host, TConnectionForm& connection, TPasswordDlg& login,
                     IEditPasswordView& passwordView, TAccountCommandsSetup setup);
    ~TAccountCommands();
    TAccountCommands(const TAccountCommands&) = delete;
    TAccountCommands& operator=(const TAccountCommands&) = delete;

    // ---- The commands (the main window's handlers).
    void LoadNewAccountInfo();      // "Connection"
    bool SynchronizeAccount();      // "&Surveys and Answers": true when the account was synchronised
    bool PostAllLogs();             // sends the answers only; always false
    void AccountChosen(TUAInfo& account);
    void ModifyOwnPassword();       // "Password Change"

    // ---- Their steps.
    bool CheckLiveUpdate(int mode);
    // The account the user logged into (owned by the caller), or nullptr.
    std::unique_ptr<TUserAccount> LogIn(const std::string& login, bool fixed);
    void DownloadAccountSurveys(TUserAccountBackup& backup);
    void LoadLinkedAccounts(TUserAccountBackup& backup);
    void SendAccountAnswers(TUserAccountBackup& backup, bool downloadStatuses);
    // Sends the survey's pending changes and uploads; statuses created here leave the campaigns,
    // to come back with the next status download.
    void SendSurveyAnswers(TSurveyBackup& surveyBackup, int32_t root);
    // The survey's status download, after its pending changes are sent: a download may replace
    // the statuses they belong to and empty the pending log.
    void SynchronizeSurveyStatuses(TSurveyBackup& surveyBackup, int32_t root, const std::vector<int32_t>& campaignIDs,
                                   TAdressBook& book);

    bool LiveUpdateChecked = false;
    bool UpdateClosing = false;
    bool PasswordChangeRequested = false;
    bool PasswordReceived = false;
    bool StoreArchived = false;
    bool MigrationPending = false;

private:
    struct TCommandEnd;
    bool ProbeOrSay();
    void SetProbeAllowed(bool allowed);
    void Commit();
    void CheckLiveUpdateOnce();
    static TUserAccountBackup* Backup(TUAInfo& account);
    void LoadLinkedAccountsFromStore(TUserAccountBackup& backup);
    // The stores of the linked accounts the account lists, written as new versions beside its own.
    void SaveLinkedAccounts(const TUserAccountBackup& owner);
    std::string WritePlaceholder();
    // True (after saying why) when the selected account is known but its files were not opened:
    // a server command then has nothing to send nor to keep what it would bring.
    bool SaysUnopened();

    IAccountCommandsHost& host_;
    TConnectionForm& connection_;
    TPasswordDlg& login_;
    IEditPasswordView& passwordView_;
    TAccountCommandsSetup setup_;
    // The account as the server sent it at the login of a password change (with the passwords of
    // the accounts it carries, which the store does not keep); never logged nor stored.
    std::unique_ptr<TUserAccount> receivedAccount_;
    // The store objects of the linked accounts, by the root number of the account that lists them.
    std::vector<std::pair<int32_t, std::unique_ptr<TUserAccountBackup>>> linked_;
    // Why opening each account (by its root number) failed last.
    std::map<int32_t, std::string> openFailures_;
};

} // namespace oxbrow
