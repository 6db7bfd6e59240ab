/*
 * Runs one server operation at a time behind a modal progress window. A typed method such as Login
 * puts its arguments into the shared TFields, starts the progress display and calls RunAction,
 * which arms a timer flag and shows the view. The view calls back ActionTimer, whose RunOperation
 * picks the server call by ActionCode and leaves its results in the same fields. Failures cross
 * the modal window as the flags ConnectionOK and StillLocked, which RunAction turns into
 * exceptions again. SetManager has to supply the operations first.
 */
#include "Client/windows/ConnectionForm.h"

#include "Client/windows/MessageBox.h"
#include <algorithm>

#include "Commun/CodePage.h"
#include "Commun/LogUtil.h"
#include "Commun/StreamErrors.h"
#include "Commun/ResourceTexts.h"
#include "respondents/UserAccount.h"
#include "session/SessionExceptions.h"
#include "session/SoapTransport.h"
#include "session/UserFailureText.h"
#include "session/WebResources.h"
#include "survey/Survey.h"

namespace oxbrow {

// One instance serves all actions and keeps its values between them, so a typed method sets what
// its case in RunOperation reads, and clears old results where they could be mistaken for new
// ones.
struct TConnectionForm::TFields {
    // Inputs.
    int32_t Kind = 0;
    std::string Language, Version, Text;
    int32_t BlockSize = 0;
    std::string Login, Password, ServerURL;
    const TSSOWebService* Service = nullptr;
    bool Force = false;
    std::vector<int32_t> LinkedKinds;
    int32_t RootAccount = 0, Position = 0, SurveyID = 0;
    // The raw pointers here refer to the caller's objects and own nothing. They are good only
    // while the call that set them is running, which suffices because RunAction returns after the
    // window has closed.
    TAdressBook* Book = nullptr;
    std::vector<int32_t> CampaignIDs;
    std::string Folder;
    TSurvey* Survey = nullptr;
    bool Value = false;
    TObjectCollection* Accounts = nullptr;
    TUserAccount* Account = nullptr;
    std::string Bundle;
    int32_t RecoveryValue = 0;
    int32_t LockMinutes = 0;
    // Results.
    bool Found = false;
    TBytes Bytes;
    TConnectionLogin LoginResult;
    int32_t NewPosition = 0;
    std::unique_ptr<TSurvey> SurveyResult;
    std::string BaseURL;
    std::unique_ptr<TFileCollec> Files;
    std::unique_ptr<TStringList> Hashes;
    int32_t Result = 0;
};

// Without a window there is no timer to wait for: the action runs at once, inside this call, and
// the form is finished when it returns.
void THeadlessConnectionView::ShowModal(TConnectionForm& form) {
    if (form.TimerEnabled())
        form.ActionTimer();
}

// The view is the caller's and is used by every action, so it has to outlive the form.
TConnectionForm::TConnectionForm(IConnectionView& view)
    : view_(view), serverParams_(std::make_unique<TStringList>()), fields_(std::make_unique<TFields>()) {}

// Defined here because deleting fields_ needs the complete TFields, which this file alone defines.
TConnectionForm::~TConnectionForm() = default;

// Switches the error dialogs on again, whatever ShowErrors was before. The operations stay the
// caller's and have to live as long as actions are run.
void TConnectionForm::SetManager(IConnectionOperations* operations, bool showHTTPStatusErrors) {
    operations_ = operations;
    ShowHTTPStatusErrors = showHTTPStatusErrors;
    ShowErrors = true;
}

// Blocks until the window has closed. A normal return means that the operation ran and its results
// may be read from fields_; each other outcome leaves by an exception, so typed methods need no
// check of their own.
int TConnectionForm::RunAction(uint8_t code) {
    ActionCode = code;
    timerEnabled_ = true;
    view_.ShowModal(*this);
    // ActionTimer clears the flag as its first step, so a flag still set means that the window
    // closed before the action began.
    const bool started = !timerEnabled_;
    timerEnabled_ = false;
    if (!started) {
        // Closed before its action started: the action did not run, and nothing it would give
        // back is there to read.
        busy_ = false;
        view_.SetBusyCursor(false);
        throw TCFCancelled();
    }
    // A lost connection is tested first and wins over an unlocked survey. ActionTimer does not set
    // ConnectionOK back to true, so once it is false later actions end here too, until it is set
    // again.
    if (!ConnectionOK)
        throw TCFDisconnected();
    if (!StillLocked)
        throw UnlockedFromSruveyException("UnlockedFromSurvey");
    return mrOk;
}

namespace {

// A text of the window in the interface language; the window shows UTF-8, the translations are
// Windows-1252.
std::string Shown(const std::string& english) {
    // A text without translation comes back unchanged and is already UTF-8. Converting it as well
    // would spoil the ellipsis in "Retrieving address book": its three bytes would become three
    // separate characters.
    const std::string text = InterfaceText(english);
    return text == english ? text : AnsiToUtf8(text);
}

} // namespace

void TConnectionForm::StartProgress(const std::string& caption, const std::string& message, int maximum) {
    busy_ = true;
    view_.SetBusyCursor(true);
    caption_ = Shown(caption);
    message_ = Shown(message);
    barMaximum_ = hiddenMaximum_ = maximum;
    barPosition_ = hiddenPosition_ = 0;
    // The first step is taken at once, so the bar does not start empty: with a maximum of 2 it
    // shows 50, with 7 it shows 14.
    StepProgress(1, "");
    view_.Repaint(*this);
}

// Lets one operation start a new stage of the display. A maximum of -1 keeps the present one and
// an empty message keeps the present text.
void TConnectionForm::ResetProgress(int maximum, const std::string& message) {
    // A failure in the display is swallowed here, so that it cannot break off the server operation
    // that reports its progress.
    try {
        barPosition_ = 0;
        if (maximum != -1)
            barMaximum_ = maximum;
        if (!message.empty())
            message_ = Shown(message);
    } catch (...) {
    }
    percent_ = "0";
    view_.Repaint(*this);
}

void TConnectionForm::StepProgress(int steps, const std::string& sizeText) {
    try {
        // The upper bound is kept at 0 or more because std::clamp is undefined when its upper
        // bound lies below the lower one.
        barPosition_ = std::clamp(barPosition_ + steps, 0, std::max(barMaximum_, 0));
        // This branch also takes a maximum of 0, so the division below never has 0 as its divisor.
        if (barPosition_ >= barMaximum_)
            percent_ = "100";
        else
            // In integers: in binary floating point some quotients fall just below their whole
            // percent (29 of 50 would show 57).
            percent_ = std::to_string(int64_t{barPosition_} * 100 / barMaximum_);
        sizeText_ = sizeText;
        view_.Repaint(*this);
    } catch (...) {
    }
}

// For use while an operation is running: the operation holds up the window's thread, so pending
// messages are handled only when it lets them through here.
void TConnectionForm::ConnectionStepProgress(int steps, const std::string& sizeText) {
    StepProgress(steps, sizeText);
    view_.ProcessMessages();
}

void TConnectionForm::FinishAction() {
    busy_ = false;
    view_.SetBusyCursor(false);
    // Adds the whole hidden maximum and relies on the clamp in StepProgress: from 1 of 2 the sum
    // is 3, cut to 2, and the bar shows 100.
    StepProgress(hiddenMaximum_ - hiddenPosition_, sizeText_);
    timerEnabled_ = false;
    // Closing comes last, since it lets ShowModal return and RunAction go on to read the flags.
    view_.Close(*this);
}

// The error text has to be UTF-8 already, as only the question is converted here. Any answer other
// than Yes counts as no.
bool TConnectionForm::AskRetryConnection(const std::string& errorText) {
    return ShowMessageDialog(errorText + "\n\r" + "\n\r" + AnsiToUtf8(InterfaceText(RetryConnectionQuestion)), mtError,
                             mbYesNoSet, true) == mrYes;
}

// With ShowErrors off the dialog is left out, but the handlers in ActionTimer still set their
// flags, so the caller gets its exception all the same.
void TConnectionForm::ShowError(const std::string& text, bool textIsUtf8) {
    if (ShowErrors)
        ShowMessageDialog(text, mtError, mbOKSet, textIsUtf8);
}

void TConnectionForm::ActionTimer() {
    // Cleared before anything else: it tells RunAction that the action began, and a view that asks
    // TimerEnabled will not start it a second time while messages are handled during the
    // operation.
    timerEnabled_ = false;
    StillLocked = true;
    // After an earlier failure the server is not called again; the window closes and RunAction
    // reports the disconnection.
    if (!ConnectionOK) {
        FinishAction();
        return;
    }
    // The first handler that fits is taken, so the specific types have to stand before
    // std::exception. None of them rethrows: the outcome is kept in the flags until the window is
    // closed.
    try {
        RunOperation();
    } catch (const TCMLockedAccount& e) {
        ShowError(InterfaceText(LockedAccountMessage) + "\n\r" + "Message : " + e.Message());
        ConnectionOK = false;
    } catch (const TCMAdminLockedAccount&) {
        ShowError(InterfaceText(AdminLockedAccountMessage));
        ConnectionOK = false;
    } catch (const ESOAPHTTPException& e) {
        // Said as the user meets it (the server's error, the lost connection); the transport's
        // own text, with the address, goes to the log.
        RootLog(TLogLevel::Error, std::string("Connection action ") + std::to_string(ActionCode) + ": " + e.what() +
                                      "status : " + std::to_string(e.StatusCode()));
        // ShowHTTPStatusErrors silences only the dialog; the log entry and the disconnected state
        // follow in either case.
        if (ShowHTTPStatusErrors)
            ShowError(UserFailureText(e), true);
        ConnectionOK = false;
    } catch (const TCMUserAccountDeleted&) {
        ShowError(InterfaceText(AccountDeletedMessage));
        ConnectionOK = false;
    } catch (const TCMExpiredAccount&) {
        ShowError(InterfaceText(ExpiredAccountMessage));
        ConnectionOK = false;
    } catch (const TCMBadHashException& e) {
        ShowError(e.Message());
        ConnectionOK = false;
    } catch (const UnlockedFromSruveyException&) {
        // The connection itself is still good, so ConnectionOK is left alone and no dialog
        // appears; RunAction raises the exception anew for the caller.
        StillLocked = false;
    } catch (const std::exception& e) {
        RootLog(TLogLevel::Error, std::string("Connection action ") + std::to_string(ActionCode) + ": " + e.what());
        // A file of this computer is named as such, never taken for the server; the failure is
        // said as the user meets it, with the detail in the log.
        if (IsLocalFileFailure(e))
            ShowError(AnsiToUtf8(InterfaceText(LocalFileFailedMessage)) + "\n\r" + UserFailureText(e), true);
        else
            ShowError(UserFailureText(e), true);
        ConnectionOK = false;
    }
    // Reached after success and after each handled failure alike; without it the window would stay
    // open and RunAction would not return.
    FinishAction();
}

// Maps ActionCode to its server call. The pointers a case dereferences are not tested, so a code
// may be run only through a typed method that has set them.
void TConnectionForm::RunOperation() {
    TFields& f = *fields_;
    if (operations_ == nullptr)
        throw Exception("No server connection");
    IConnectionOperations& op = *operations_;
    switch (ActionCode) {
    case 0:
        f.Found = op.DownloadLiveUpdate(f.Kind, f.Language, f.Version, f.Text, f.BlockSize, f.Bytes);
        break;
    case 1:
        f.LoginResult = op.LoginWithLinkedAccounts(f.Login, f.Password, f.ServerURL, f.Service, f.Force, f.LinkedKinds);
        break;
    case 3:
        op.ReleaseUserAccount();
        break;
    case 6:
        f.NewPosition = op.SynchronizeRespondents(f.RootAccount, f.Position, *f.Book);
        break;
    case 7:
        f.SurveyResult = op.GetSurveyWithImagesDocumentsAndCampaigns(f.RootAccount, f.SurveyID, f.CampaignIDs, f.Folder);
        break;
    case 23:
    // Both codes make the same call; the code itself carries the boolean, true for 24 and false
    // for 23.
    case 24:
        op.PostAllRespondentStatusLogs(f.RootAccount, *f.Survey, ActionCode == 24, f.Value);
        break;
    case 27:
        f.NewPosition = op.SynchronizeRespondentStatuses(f.RootAccount, f.Position, f.CampaignIDs, *f.Book, *f.Survey);
        break;
    case 51:
        op.GetUsersInformation(*f.Accounts);
        break;
    case 61:
        f.BaseURL = op.GetBaseURL();
        break;
    case 69:
        op.LoadAddressBook(*f.Account);
        break;
    // In the resource cases the number passed selects the set: 1 for codes 113 and 114, 2 for 115
    // and 116, 3 for 120 and 121. The order differs: 113 fetches files and 114 hashes, but 115
    // fetches hashes and 116 files.
    case 113:
        f.Files = op.DownloadResources(1, f.Bundle);
        break;
    case 114:
        f.Hashes = op.ResourceHashList(1);
        break;
    case 115:
        f.Hashes = op.ResourceHashList(2);
        break;
    case 116:
        f.Files = op.DownloadResources(2, f.Bundle);
        break;
    case 117:
        // Appended, not replaced, so each run adds one more entry to the list.
        serverParams_->push_back(op.GetServerParams());
        break;
    case 118:
        f.Result = op.SendPasswordRecoveryEmail(f.Login, f.RecoveryValue, f.LockMinutes);
        break;
    case 120:
        f.Hashes = op.ResourceHashList(3);
        break;
    case 121:
        f.Files = op.DownloadResources(3, f.Bundle);
        break;
    default:
        // Codes the client never asks for (or that run no operation).
        break;
    }
}

// ---- Typed actions.

TConnectionForm::TLiveUpdateResult TConnectionForm::LiveUpdate(int32_t kind, const std::string& language,
                                                               const std::string& md5, const std::string& text,
                                                               int32_t blockSize) {
    TFields& f = *fields_;
    f.Kind = kind;
    f.Language = language;
    f.Version = md5;
    f.Text = text;
    f.BlockSize = blockSize;
    // Cleared beforehand, so that a Found or Bytes left by an earlier update cannot be taken for
    // this one's.
    f.Found = false;
    f.Bytes.clear();
    StartProgress("Live Update", "Downloading...", 7);
    RunAction(0);
    TLiveUpdateResult result;
    result.Found = f.Found;
    result.Bytes = std::move(f.Bytes);
    // A moved-from container is valid but its contents are unspecified; clearing makes it
    // certainly empty.
    f.Bytes.clear();
    return result;
}

TConnectionLogin TConnectionForm::Login(const std::string& login, const std::string& password,
                                        const std::string& serverURL, const TSSOWebService* service, bool forced,
                                        const std::vector<int32_t>& linkedKinds) {
    TFields& f = *fields_;
    f.Login = login;
    f.Password = password;
    f.ServerURL = serverURL;
    f.Service = service;
    f.Force = forced;
    f.LinkedKinds = linkedKinds;
    f.LoginResult = TConnectionLogin();
    StartProgress(NetworkCommunicationCaption, "Verifying login and password", 2);
    // The form outlives the call, so the password is dropped from the shared fields on both ways
    // out, and on failure the result as well.
    try {
        RunAction(1);
    } catch (...) {
        f.Password.clear();
        f.LoginResult = TConnectionLogin();
        throw;
    }
    f.Password.clear();
    // login_ changes only when the result holds an account; otherwise it keeps its former value.
    if (f.LoginResult.Account)
        login_ = f.LoginResult.Account->Settings.L;
    return std::move(f.LoginResult);
}

void TConnectionForm::CloseConnection() {
    StartProgress(NetworkCommunicationCaption, "Closing connection", 2);
    RunAction(3);
}

int32_t TConnectionForm::SynchronizeAddressBook(int32_t rootAccount, int32_t position, TAdressBook& book) {
    TFields& f = *fields_;
    f.RootAccount = rootAccount;
    f.Position = f.NewPosition = position;
    f.Book = &book;
    StartProgress(NetworkCommunicationCaption, "Address Book synchronization", 2);
    // A cancelled or failed action leaves by an exception here, so the caller receives no new
    // position and still has its old one.
    RunAction(6);
    return f.NewPosition;
}

std::unique_ptr<TSurvey> TConnectionForm::OpenSurvey(int32_t rootAccount, int32_t survey,
                                                     const std::vector<int32_t>& campaignIDs,
                                                     const std::string& dataFolder) {
    TFields& f = *fields_;
    f.RootAccount = rootAccount;
    f.SurveyID = survey;
    f.CampaignIDs = campaignIDs;
    f.Folder = dataFolder;
    f.SurveyResult.reset();
    StartProgress(NetworkCommunicationCaption, "Opening", 4);
    RunAction(7);
    // A field, unlike a local variable, is not moved by itself on return, and a unique_ptr cannot
    // be copied. Ownership goes to the caller and the field is left null.
    return std::move(f.SurveyResult);
}

// The flag does not travel in the fields: it chooses between codes 24 and 23, and RunOperation
// turns the code back into a boolean. The value goes through f.Value.
void TConnectionForm::SaveCampaigns(int32_t rootAccount, TSurvey& survey, bool flag, bool value, int progressMaximum) {
    TFields& f = *fields_;
    f.RootAccount = rootAccount;
    f.Survey = &survey;
    f.Value = value;
    StartProgress(NetworkCommunicationCaption, "Saving campaign", progressMaximum);
    RunAction(flag ? 24 : 23);
}

// Works like SynchronizeAddressBook, but the book and the survey are both the caller's objects and
// both are handed to the operation to work on.
int32_t TConnectionForm::SynchronizeInvitationsAndResponses(int32_t rootAccount, int32_t position,
                                                            const std::vector<int32_t>& campaignIDs,
                                                            TAdressBook& book, TSurvey& survey) {
    TFields& f = *fields_;
    f.RootAccount = rootAccount;
    f.Position = f.NewPosition = position;
    f.CampaignIDs = campaignIDs;
    f.Book = &book;
    f.Survey = &survey;
    StartProgress(NetworkCommunicationCaption, "Invitation and response synchronization", 3);
    RunAction(27);
    return f.NewPosition;
}

void TConnectionForm::LoadSharedAddressBooks(TObjectCollection& linkedAccounts) {
    fields_->Accounts = &linkedAccounts;
    StartProgress(NetworkCommunicationCaption, "Loading shared address books", 2);
    RunAction(51);
}

std::string TConnectionForm::ProbeServer() {
    fields_->BaseURL.clear();
    StartProgress(NetworkCommunicationCaption, "Connecting...", 2);
    RunAction(61);
    return fields_->BaseURL;
}

void TConnectionForm::RetrieveAddressBook(TUserAccount& account) {
    fields_->Account = &account;
    StartProgress(NetworkCommunicationCaption, "Retrieving address book\xE2\x80\xA6", 2);
    RunAction(69);
}

// The code has to be one whose case in RunOperation fills Files, as 113, 116 and 121 do; the
// resource set follows from the code alone.
std::unique_ptr<TFileCollec> TConnectionForm::DownloadFiles(uint8_t code, const std::string& bundle) {
    fields_->Bundle = bundle;
    fields_->Files.reset();
    StartProgress(NetworkCommunicationCaption, "Retrieval of the dashboard skins", 3);
    RunAction(code);
    return std::move(fields_->Files);
}

std::unique_ptr<TStringList> TConnectionForm::HashList(uint8_t code) {
    fields_->Hashes.reset();
    StartProgress(NetworkCommunicationCaption, "Retrieval of the dashboard skins", 3);
    RunAction(code);
    return std::move(fields_->Hashes);
}

// Each wrapper below fixes the code for one set. The number has to agree with the case in
// RunOperation, since nothing else ties a method to its resources.
std::unique_ptr<TFileCollec> TConnectionForm::DownloadFontFiles(const std::string& bundle) { return DownloadFiles(113, bundle); }
std::unique_ptr<TFileCollec> TConnectionForm::DownloadStarsFiles(const std::string& bundle) { return DownloadFiles(116, bundle); }
std::unique_ptr<TFileCollec> TConnectionForm::DownloadSelect2Files(const std::string& bundle) { return DownloadFiles(121, bundle); }
std::unique_ptr<TStringList> TConnectionForm::GetFontsHashList() { return HashList(114); }
std::unique_ptr<TStringList> TConnectionForm::GetStarsHashList() { return HashList(115); }
std::unique_ptr<TStringList> TConnectionForm::GetSelect2HashList() { return HashList(120); }
void TConnectionForm::DownloadHighchartsFiles(const std::string& bundle) { DownloadFiles(110, bundle); }
void TConnectionForm::GetHighchartsHashList() { HashList(111); }

int32_t TConnectionForm::RecoverPassword(const std::string& login, int32_t value, int32_t& lockMinutes) {
    TFields& f = *fields_;
    f.Login = login;
    f.RecoveryValue = value;
    f.LockMinutes = lockMinutes;
    f.Result = 0;
    StartProgress(NetworkCommunicationCaption, NetworkCommunicationCaption, 2);
    RunAction(118);
    // Copied back only after RunAction has returned normally, so on a failure or a cancelled
    // window the caller's variable keeps the value it came with.
    lockMinutes = f.LockMinutes;
    return f.Result;
}

} // namespace oxbrow
