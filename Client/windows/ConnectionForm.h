#pragma once
// The connection window: the one modal window through which the client calls the server. A typed
// method per action stores the action's inputs, shows the window modally, and the window's timer
// runs exactly one numbered operation of the synchronisation manager, turns its exceptions into
// messages and closes; the method then reads the results back (or raises TCFDisconnected).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/Stream.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TAdressBook;
class TFileCollec;
class TObjectCollection;
class TSSOWebService;
class TSSOWebServiceCollec;
class TSurvey;
class TUserAccount;

// The action that ran in the connection window failed (its message was shown there).
class TCFDisconnected : public Exception {
public:
    TCFDisconnected() : Exception("TCFDisconnected") {}

protected:
    explicit TCFDisconnected(const std::string& message) : Exception(message) {}
};

// The window was closed (Escape) before its action started: nothing was asked of the server and
// nothing came back. Handled as a failed action that has nothing to show.
class TCFCancelled : public TCFDisconnected {
public:
    TCFCancelled() : TCFDisconnected("TCFCancelled") {}
};

// Texts of the window.
inline constexpr const char* NetworkCommunicationCaption = "Network Communication";
inline constexpr const char* RetryConnectionQuestion = "Server connection has failed. Try again?";
// Said before the message of a file of this computer that a server action could not write or read.
inline constexpr const char* LocalFileFailedMessage =
    "Tessaly could not write or read one of its files on this computer:";
inline constexpr const char* LockedAccountMessage =
    "Your account is already open on another workstation.\n\rYou may not connect to the same account from two "
    "workstations simultaneously.";
inline constexpr const char* AdminLockedAccountMessage =
    "Your account is locked by the administrator.\n\rContact your system administrator for more information.";
inline constexpr const char* AccountDeletedMessage =
    "Your account was manually deleted from the system.\n\rContact your system administrator or account manager "
    "for more information.";
inline constexpr const char* ExpiredAccountMessage =
    "Your user account has expired.  Please contact the Zorvex administrator.";

// What the login action gives back.
struct TConnectionLogin {
    std::unique_ptr<TUserAccount> Account; // nullptr when none came back
    bool LoginComplete = false;
    bool CollectorAccount = true; // false when the server refused the account's type
    bool Forced = false;
    bool MaxConnexionsReached = false;
    // No account because the login was not answered (the exchange failed on the way): why.
    std::string NotAnswered;
};

// The server operations the window runs, by the names of the synchronisation manager. The
// program's implementation forwards to a TComManager (ComManagerConnection.h); tests may
// give their own.
class IConnectionOperations {
public:
    virtual ~IConnectionOperations() = default;
    virtual bool DownloadLiveUpdate(int32_t kind, const std::string& language, const std::string& version,
                                    const std::string& hash, int32_t blockSize, TBytes& bytes) = 0;
    virtual TConnectionLogin LoginWithLinkedAccounts(const std::string& login, const std::string& password,
                                                     const std::string& serverURL, const TSSOWebService* service,
                                                     bool force, const std::vector<int32_t>& linkedKinds) = 0;
    virtual void ReleaseUserAccount() = 0;
    virtual int32_t SynchronizeRespondents(int32_t rootAccount, int32_t position, TAdressBook& book) = 0;
    virtual std::unique_ptr<TSurvey> GetSurveyWithImagesDocumentsAndCampaigns(
        int32_t rootAccount, int32_t survey, const std::vector<int32_t>& campaignIDs, const std::string& folder) = 0;
    virtual void PostAllRespondentStatusLogs(int32_t rootAccount, TSurvey& survey, bool flag, bool value) = 0;
    virtual int32_t SynchronizeRespondentStatuses(int32_t rootAccount, int32_t position,
                                                  const std::vector<int32_t>& campaignIDs, TAdressBook& book,
                                                  TSurvey& survey) = 0;
    // The collection's keys are account ids; each entry is filled with the server's account.
    virtual void GetUsersInformation(TObjectCollection& accounts) = 0;
    virtual std::string GetBaseURL() = 0;
    virtual void LoadAddressBook(TUserAccount& account) = 0;
    // Web resources: kind 1 fonts, 2 stars, 3 select2.
    virtual std::unique_ptr<TStringList> ResourceHashList(int kind) = 0;
    virtual std::unique_ptr<TFileCollec> DownloadResources(int kind, const std::string& bundle) = 0;
    virtual int32_t SendPasswordRecoveryEmail(const std::string& login, int32_t value, int32_t& lockMinutes) = 0;
    virtual std::string GetServerParams() = 0;
    // The session cookie of a single-sign-on login, sent with every later call (empty: none).
    virtual void SetSSOCookie(const std::string& name, const std::string& value) = 0;
    // Calls the commands make on the session without the window.
    virtual std::unique_ptr<TSSOWebServiceCollec> GetSSOWebServices() = 0;
    virtual void ReadUserAccountIDs(std::vector<int32_t>& ids) = 0;
    virtual void UpdateUserAccount(const TUserAccount& account) = 0;
};

class TConnectionForm;

// The window drawn on screen.
class IConnectionView {
public:
    virtual ~IConnectionView() = default;
    // Shows the window modally (always on top, centred on the main window); 10 ms later its timer
    // calls ActionTimer, whose end (FinishAction) closes the window and ends the modal loop.
    virtual void ShowModal(TConnectionForm& form) = 0;
    // The window's texts or bars changed: draw them now.
    virtual void Repaint(TConnectionForm& /*form*/) {}
    // Lets the application handle pending events (during long operations).
    virtual void ProcessMessages() {}
    virtual void SetBusyCursor(bool /*busy*/) {}
    virtual void Close(TConnectionForm& /*form*/) {}
};

// The view without a screen: runs the action at once.
class THeadlessConnectionView : public IConnectionView {
public:
    void ShowModal(TConnectionForm& form) override;
};

class TConnectionForm {
public:
    TConnectionForm(IConnectionView& view);
    ~TConnectionForm();
    TConnectionForm(const TConnectionForm&) = delete;
    TConnectionForm& operator=(const TConnectionForm&) = delete;

    // The operations (not owned) and whether HTTP-level failures are shown with their status; error
    // messages are shown from now on.
    void SetManager(IConnectionOperations* operations, bool showHTTPStatusErrors);
    IConnectionOperations* Manager() const { return operations_; }

    // Runs one action: shows the window, which runs the code's operation. Raises TCFCancelled when
    // the window closed before the action started, TCFDisconnected when the action failed (or an
    // earlier one did), UnlockedFromSruveyException when the survey's lock was taken away.
    int RunAction(uint8_t code);

    // Progress display.
    void StartProgress(const std::string& caption, const std::string& message, int maximum);
    void ResetProgress(int maximum, const std::string& message);
    void StepProgress(int steps, const std::string& sizeText);
    void FinishAction();
    // The timer's handler: runs the requested action.
    void ActionTimer();

    // The callbacks handed to the synchronisation manager.
    void ConnectionResetProgress(int maximum, const std::string& message) { ResetProgress(maximum, message); }
    void ConnectionStepProgress(int steps, const std::string& sizeText);
    // Shows the error with the retry question; true for Yes.
    static bool AskRetryConnection(const std::string& errorText);

    // ---- Typed actions (codes in brackets).
    struct TLiveUpdateResult {
        bool Found = false;
        TBytes Bytes;
        bool DEPFailure = false; // memory-protection failure of the download: never met here
    };
    TLiveUpdateResult LiveUpdate(int32_t kind, const std::string& language, const std::string& md5,
                                 const std::string& text, int32_t blockSize); // 0
    TConnectionLogin Login(const std::string& login, const std::string& password, const std::string& serverURL,
                           const TSSOWebService* service, bool forced,
                           const std::vector<int32_t>& linkedKinds); // 1
    void CloseConnection();                                          // 3
    int32_t SynchronizeAddressBook(int32_t rootAccount, int32_t position, TAdressBook& book); // 6
    std::unique_ptr<TSurvey> OpenSurvey(int32_t rootAccount, int32_t survey, const std::vector<int32_t>& campaignIDs,
                                        const std::string& dataFolder); // 7
    // 23, or 24 with the flag; the progress maximum is the campaigns' pending log entries plus the
    // kilobytes of their pending uploaded files.
    void SaveCampaigns(int32_t rootAccount, TSurvey& survey, bool flag, bool value, int progressMaximum);
    int32_t SynchronizeInvitationsAndResponses(int32_t rootAccount, int32_t position,
                                               const std::vector<int32_t>& campaignIDs, TAdressBook& book,
                                               TSurvey& survey);   // 27
    void LoadSharedAddressBooks(TObjectCollection& linkedAccounts); // 51
    std::string ProbeServer();                                      // 61: the base address
    void RetrieveAddressBook(TUserAccount& account);                // 69
    std::unique_ptr<TFileCollec> DownloadFontFiles(const std::string& bundle);    // 113
    std::unique_ptr<TFileCollec> DownloadStarsFiles(const std::string& bundle);   // 116
    std::unique_ptr<TFileCollec> DownloadSelect2Files(const std::string& bundle); // 121
    std::unique_ptr<TStringList> GetFontsHashList();                              // 114
    std::unique_ptr<TStringList> GetStarsHashList();                              // 115
    std::unique_ptr<TStringList> GetSelect2HashList();                            // 120
    void DownloadHighchartsFiles(const std::string& bundle);                      // 110: no operation
    void GetHighchartsHashList();                                                 // 111: no operation
    int32_t RecoverPassword(const std::string& login, int32_t value, int32_t& lockMinutes); // 118

    // ---- State.
    bool ConnectionOK = true;
    bool StillLocked = true;
    bool ShowErrors = false;
    bool ShowHTTPStatusErrors = false;
    uint8_t ActionCode = 0;
    bool TimerEnabled() const { return timerEnabled_; }
    const TStringList& ServerParams() const { return *serverParams_; }
    // The window's login: the account's login after a login action.
    const std::string& LoginText() const { return login_; }

    // ---- Display.
    const std::string& Caption() const { return caption_; }
    const std::string& Message() const { return message_; }
    const std::string& PercentText() const { return percent_; }
    const std::string& SizeText() const { return sizeText_; }
    int BarPosition() const { return barPosition_; }
    int BarMaximum() const { return barMaximum_; }
    bool BusyCursor() const { return busy_; }

private:
    void RunOperation();
    void ShowError(const std::string& text, bool textIsUtf8 = false);
    std::unique_ptr<TFileCollec> DownloadFiles(uint8_t code, const std::string& bundle);
    std::unique_ptr<TStringList> HashList(uint8_t code);

    IConnectionView& view_;
    IConnectionOperations* operations_ = nullptr;
    bool timerEnabled_ = false;
    std::unique_ptr<TStringList> serverParams_;

    std::string caption_ = NetworkCommunicationCaption;
    std::string message_;
    std::string percent_ = "0";
    std::string sizeText_;
    int barPosition_ = 0, barMaximum_ = 100;   // the visible bar
    int hiddenPosition_ = 0, hiddenMaximum_ = 100; // the action's own maximum and position
    bool busy_ = false;

    // Inputs and results of the current action.
    struct TFields;
    std::unique_ptr<TFields> fields_;
    std::string login_;
};

} // namespace oxbrow
