/*
 * Checks the connection window first alone, then as part of the whole client. The first tests
 * drive the form through a headless view that runs each action at once and a fake set of
 * operations, so the results, messages and counts can be compared exactly. The later ones put a
 * real synchronisation manager behind the form and let it talk to a survey-server double that can
 * be seeded, told to fail and asked which calls it received. The last of these go through the
 * account commands, with login windows that fill themselves in. A failed action leaves its mark in
 * the form's ConnectionOK, so the order of the actions in a test matters.
 */
#include "Client/windows/ConnectionForm.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Client/windows/AccountCommands.h"
#include "Client/windows/ComManagerConnection.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/PasswordPolicy.h"
#include "Client/windows/PasswordRecovery.h"
#include "session/OxbrowInfo.h"
#include "session/UserAccountBackup.h"
#include "respondents/UserAccount.h"
#include "Commun/Digests.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/ObjectForms.h"
#include "respondents/LogRespondent.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SurveyHeaders.h"
#include "session/StoreFiles.h"
#include "session/ComManager.h"
#include "session/Secure.h"
#include "session/SessionExceptions.h"
#include "session/SoapTransport.h"
#include "session/WebResources.h"
#include "survey/Survey.h"
#include "tests/support/FakeConnectionOperations.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SurveyServerDouble.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

using test::TFakeOperations;

// Records the display at each repaint.
class TRecordingView : public THeadlessConnectionView {
public:
    // The headless view runs the whole action inside this call, so when it returns the action has
    // ended and the form holds its results.
    void ShowModal(TConnectionForm& form) override {
        ++shows;
        THeadlessConnectionView::ShowModal(form);
    }
    // Only counts: there is no window to take down, and the count shows that an action ended even
    // when it ran no operation.
    void Close(TConnectionForm&) override { ++closes; }
    int shows = 0, closes = 0;
};

// Follows the bar of one action from start to finish, then the resets and the limits. Percentages
// are cut down to whole numbers, not rounded.
TEST(ConnectionForm, ProgressShowsWholePercentsAndEndsFull) {
    TRecordingView view;
    TConnectionForm form(view);
    form.StartProgress("Live Update", "Downloading...", 7);
    EXPECT_EQ(form.Caption(), "Live Update");
    // Starting already counts as one step: 1 of 7 is 14.28 percent, shown as 14.
    EXPECT_EQ(form.BarPosition(), 1);
    EXPECT_EQ(form.PercentText(), "14");
    EXPECT_TRUE(form.BusyCursor());
    form.StepProgress(1, "");
    form.StepProgress(1, "0.50 Mb");
    // Two more steps make 3 of 7, which is 42.86 percent; rounding would show 43.
    EXPECT_EQ(form.PercentText(), "42");
    EXPECT_EQ(form.SizeText(), "0.50 Mb");
    form.FinishAction();
    EXPECT_EQ(form.PercentText(), "100");
    // Finishing fills the bar wherever it stood, here from 3 to 7.
    EXPECT_EQ(form.BarPosition(), 7);
    EXPECT_FALSE(form.BusyCursor());
    EXPECT_EQ(view.closes, 1);
    form.ResetProgress(20, "");
    EXPECT_EQ(form.PercentText(), "0");
    EXPECT_EQ(form.BarPosition(), 0);
    EXPECT_EQ(form.BarMaximum(), 20);
    // An empty message in a reset keeps the text already shown.
    EXPECT_EQ(form.Message(), "Downloading...");
    // A negative maximum changes the message alone; the bar keeps its 20.
    form.ResetProgress(-1, "Other");
    EXPECT_EQ(form.BarMaximum(), 20);
    EXPECT_EQ(form.Message(), "Other");
    // 25 steps exceed the maximum of 20, and the text stops at 100 instead of showing 125.
    form.StepProgress(25, "");
    EXPECT_EQ(form.PercentText(), "100");
    // The whole percent, also where the quotient in binary floating point falls just below it.
    form.ResetProgress(50, "");
    // 29 / 50 * 100 computed in doubles gives 57.99999999999999, which cutting down would turn
    // into 57.
    form.StepProgress(29, "");
    EXPECT_EQ(form.PercentText(), "58");
}

// Runs one failing action per kind of exception and then checks the state it leaves behind: the
// form refuses further actions until its caller sets ConnectionOK again.
TEST(ConnectionForm, ExceptionsBecomeMessagesAndLaterActionsEndAtOnce) {
    struct TCase {
        const char* name;
        std::function<void()> raise;
        bool showHTTPStatus;
        std::string message; // empty: none shown
    };
    // The exception's own text reaches the user only for some kinds: the locked account appends it
    // to the fixed message, the bad hash and the plain exception show it alone, and the three
    // cases raised with "x" drop it. The 404 is listed twice because its message depends on the
    // flag given to SetManager; the action fails either way.
    const TCase cases[] = {
        {"locked", [] { throw TCMLockedAccount("UserAccount Locked"); }, false,
         std::string(LockedAccountMessage) + "\n\rMessage : UserAccount Locked"},
        {"admin locked", [] { throw TCMAdminLockedAccount("x"); }, false, AdminLockedAccountMessage},
        {"deleted", [] { throw TCMUserAccountDeleted("x"); }, false, AccountDeletedMessage},
        {"expired", [] { throw TCMExpiredAccount("x"); }, false,
         "Your user account has expired.  Please contact the Zorvex administrator."},
        {"bad hash", [] { throw TCMBadHashException("SOAP request was modified"); }, false,
         "SOAP request was modified"},
        {"http shown", [] { throw ESOAPHTTPException("Not Found ", 404); }, true,
         "The server answered with an error (HTTP 404)."},
        {"http silent", [] { throw ESOAPHTTPException("Not Found ", 404); }, false, ""},
        {"other", [] { throw Exception("Disk full"); }, false, "Disk full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages, view, operations and form are new for each case, so the counts below start at
        // zero and a failed form does not carry over.
        test::TScriptedMessages messages;
        TRecordingView view;
        TFakeOperations operations;
        TConnectionForm form(view);
        form.SetManager(&operations, c.showHTTPStatus);
        operations.body = c.raise;
        EXPECT_THROW(form.ProbeServer(), TCFDisconnected);
        EXPECT_FALSE(form.ConnectionOK);
        EXPECT_FALSE(form.TimerEnabled());
        if (c.message.empty()) {
            EXPECT_TRUE(messages.shownMessages.empty());
        } else {
            ASSERT_EQ(messages.shownMessages.size(), 1u);
            EXPECT_EQ(messages.shownMessages[0].Text, c.message);
            EXPECT_EQ(messages.shownMessages[0].Kind, mtError);
            EXPECT_EQ(messages.shownMessages[0].Results, std::vector<uint16_t>{mrOk});
        }
        // The next action shows nothing, runs nothing and raises at once.
        EXPECT_THROW(form.CloseConnection(), TCFDisconnected);
        // The count stays at 1: the second action was refused before it reached the operations.
        EXPECT_EQ(operations.calls, 1);
        EXPECT_EQ(messages.shownMessages.size(), c.message.empty() ? 0u : 1u);
        // The refused action still showed its window and closed it, hence two closes for one call.
        EXPECT_EQ(view.closes, 2);
        // Set again by the caller, actions run.
        form.ConnectionOK = true;
        // The exception set in body hit the first call only, so this one succeeds without clearing
        // it.
        EXPECT_EQ(form.ProbeServer(), "https://server/");
    }
}

TEST(ConnectionForm, ErrorsAreSilentWhileMessagesAreOff) {
    test::TScriptedMessages messages;
    TRecordingView view;
    TFakeOperations operations;
    TConnectionForm form(view);
    form.SetManager(&operations, true);
    // Must come after SetManager, which turns the messages on. The action still raises, so silence
    // does not hide the failure from the caller.
    form.ShowErrors = false;
    operations.body = [] { throw TCMAdminLockedAccount("x"); };
    EXPECT_THROW(form.ProbeServer(), TCFDisconnected);
    EXPECT_TRUE(messages.shownMessages.empty());
}

// Losing the survey's lock is not treated as a broken connection: the exception passes through
// with its own type, and the form stays usable.
TEST(ConnectionForm, LostSurveyLockRaisesWithoutMessageAndLaterActionsRun) {
    test::TScriptedMessages messages;
    TRecordingView view;
    TFakeOperations operations;
    TConnectionForm form(view);
    form.SetManager(&operations, false);
    operations.body = [] { throw UnlockedFromSruveyException("unlocked"); };
    EXPECT_THROW(form.CloseConnection(), UnlockedFromSruveyException);
    EXPECT_TRUE(form.ConnectionOK);
    // StillLocked tells of the last action only. It is false here, and the next action that runs
    // without losing the lock leaves it true again.
    EXPECT_FALSE(form.StillLocked);
    EXPECT_TRUE(messages.shownMessages.empty());
    EXPECT_NO_THROW(form.CloseConnection());
    EXPECT_TRUE(form.StillLocked);
    EXPECT_EQ(operations.calls, 2);
}

// A code with no operation behind it is a success that does nothing: no call, no message, no
// exception.
TEST(ConnectionForm, CodesWithoutOperationCloseAtOnce) {
    test::TScriptedMessages messages;
    TRecordingView view;
    TFakeOperations operations;
    TConnectionForm form(view);
    form.SetManager(&operations, false);
    for (uint8_t code : {uint8_t(40), uint8_t(110), uint8_t(111), uint8_t(200)})
        EXPECT_NO_THROW(form.RunAction(code));
    form.GetHighchartsHashList();
    EXPECT_EQ(operations.calls, 0);
    // Four codes from the loop plus the one method call, each of which opened and closed the
    // window.
    EXPECT_EQ(view.closes, 5);
    EXPECT_TRUE(messages.shownMessages.empty());
}

// Runs several typed methods in a row on one form, so it also shows that the inputs and results of
// one action do not disturb the next.
TEST(ConnectionForm, TypedActionsCarryTheirInputsAndResults) {
    TRecordingView view;
    TFakeOperations operations;
    TConnectionForm form(view);
    form.SetManager(&operations, false);
    TConnectionLogin login = form.Login("joe", "pw", "https://s", nullptr, false, {1});
    ASSERT_TRUE(login.Account);
    EXPECT_TRUE(login.LoginComplete);
    // The login kept is that of the account that came back, which differs here from the typed
    // "joe" so that the two cannot be confused.
    EXPECT_EQ(form.LoginText(), "joe!");
    EXPECT_EQ(form.Message(), "Verifying login and password");

    const auto update = form.LiveUpdate(2, "en", "--", "", 4096);
    EXPECT_TRUE(update.Found);
    EXPECT_EQ(update.Bytes, (TBytes{1, 2, 3}));
    EXPECT_EQ(form.Caption(), "Live Update");

    int32_t minutes = 0;
    // The result comes back by value and the minutes through the reference; both have to be copied
    // out of the finished action.
    EXPECT_EQ(form.RecoverPassword("joe", 2, minutes), 3);
    EXPECT_EQ(minutes, 9);

    // The fake answers with the kind it was asked for, which proves that each method reaches its
    // own resource: 2 for stars, 3 for select2.
    EXPECT_EQ(*form.GetStarsHashList(), (TStringList{"kind", "2"}));
    EXPECT_EQ(*form.GetSelect2HashList(), (TStringList{"kind", "3"}));
    EXPECT_TRUE(form.DownloadFontFiles("b"));

    TSurvey survey;
    form.SaveCampaigns(7, survey, true, false, 30);
    EXPECT_TRUE(operations.postedWithFlag);
    EXPECT_EQ(form.BarMaximum(), 30);
    // The flag chooses the code: true gives 24, false would give 23.
    EXPECT_EQ(form.ActionCode, 24);
    // This code has no typed method, so it is run by number and its result is read from
    // ServerParams.
    form.RunAction(117);
    EXPECT_EQ(form.ServerParams(), TStringList{"params"});
}

// The window over the program's synchronisation manager against the survey-server double.
class ConnectionFormServerTest : public ::testing::Test {
protected:
    // The client signs with this key and the double is built with the same one; the two must stay
    // equal.
    static constexpr const char* Key = "K7Q2M9X4B8N3V6C1Z5L0P2R8T4Y6W9A3";
    // One double serves the whole suite. Tests stay independent because SetUp resets it before
    // each of them.
    static void SetUpTestSuite() {
        SetSigningKey(Key);
        server_ = new test::TSurveyServerDouble(Key);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        SetSigningKey("");
    }
    // The folder name holds the process id, so test programs running side by side do not share
    // files. Tests of one process do share the path, which is why it is emptied first; this also
    // removes what an interrupted run left.
    void SetUp() override {
        SetSigningKey(Key);
        server_->Reset();
        dir_ = fs::temp_directory_path() / ("oxbrow_connection_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SetInternetTimeouts({2000, 2000, 2000});
    }
    // Puts the default timeouts back, since the shortened ones are set outside the fixture and
    // would otherwise outlast it.
    void TearDown() override {
        SetInternetTimeouts({});
        fs::remove_all(dir_);
    }

    static test::TSurveyServerDouble* server_;
    fs::path dir_;
};

test::TSurveyServerDouble* ConnectionFormServerTest::server_ = nullptr;

TEST_F(ConnectionFormServerTest, LoginProbeAndRecoveryThroughTheWindow) {
    test::TScriptedMessages messages;
    TComManager manager(server_->ServiceURL(), TConnectionForm::AskRetryConnection, false, "NumBackUp",
                        (dir_ / "kivoscope.ini").string());
    TComManagerConnection operations(manager);
    THeadlessConnectionView view;
    TConnectionForm form(view);
    // The callbacks hold the form by reference while the manager is destroyed after it, so no
    // operation may run on the manager once the form is gone.
    manager.SetProgressCallbacks(
        [&](int maximum, const std::string& message) { form.ConnectionResetProgress(maximum, message); },
        [&](int step, const std::string& size) { form.ConnectionStepProgress(step, size); });
    form.SetManager(&operations, true);

    // A refused password is an answer, not a failure: nothing is raised or shown, and the form
    // stays ready, so the next login runs without resetting ConnectionOK.
    TConnectionLogin wrong = form.Login("alice", "not-the-password", server_->ServiceURL(), nullptr, false, {1});
    EXPECT_FALSE(wrong.Account);
    EXPECT_FALSE(wrong.LoginComplete);

    TConnectionLogin login = form.Login("alice", "Zq7-Secret-Pw", server_->ServiceURL(), nullptr, false, {1});
    ASSERT_TRUE(login.Account);
    EXPECT_TRUE(login.LoginComplete);
    EXPECT_TRUE(login.CollectorAccount);
    EXPECT_EQ(login.Account->Settings.I, 7);
    EXPECT_EQ(form.LoginText(), "alice");
    EXPECT_FALSE(form.ProbeServer().empty());

    // A locked account reported by the server: the message, then every action ends at once
    // without calling the server.
    server_->Inject(R"({"op": "ReleaseUserAccount", "kind": "errorno", "no": 1})");
    // Compared further down with the calls after the failure, to show that the failing action did
    // reach the server while the one after it did not.
    const std::string before = server_->Calls();
    EXPECT_THROW(form.CloseConnection(), TCFDisconnected);
    ASSERT_EQ(messages.shownMessages.size(), 1u);
    // A result of 0 means the text starts with the fixed message; what the server added after it
    // is left unchecked.
    EXPECT_EQ(messages.shownMessages[0].Text.rfind(LockedAccountMessage, 0), 0u);
    const std::string afterFailure = server_->Calls();
    EXPECT_THROW(form.ProbeServer(), TCFDisconnected);
    EXPECT_EQ(server_->Calls(), afterFailure);
    EXPECT_NE(afterFailure, before);
    EXPECT_EQ(messages.shownMessages.size(), 1u);
}

// "Forgot your password" against the server: the link is sent for a known login; a request that
// fails says why once, and the login that follows reaches the server and logs in.
class TConfirmingRecoveryView : public IPasswordRecoveryView {
    // Confirms as soon as it is shown, so ForgotPasswordClick runs to its end without a user.
    void ShowModal(TPasswordRecoveryForm& form) override { form.BtnOKClick(); }
};
// Dismisses the login window if it is ever shown; the test calls the dialog's handlers directly.
class TCancelledLoginView : public IPasswordDlgView {
    void ShowModal(TPasswordDlg& dialog) override { dialog.CancelClick(); }
};

TEST_F(ConnectionFormServerTest, AFailedPasswordRecoveryLeavesTheNextLoginUntouched) {
    test::TScriptedMessages messages;
    TComManager manager(server_->ServiceURL(), TConnectionForm::AskRetryConnection, false, "NumBackUp",
                        (dir_ / "kivoscope.ini").string());
    TComManagerConnection operations(manager);
    THeadlessConnectionView view;
    TConnectionForm form(view);
    form.SetManager(&operations, false);
    TCancelledLoginView loginView;
    TConfirmingRecoveryView recoveryView;
    TPasswordDlg dialog(loginView, form, recoveryView);
    dialog.SetLogin("alice");

    dialog.ForgotPasswordClick();
    ASSERT_EQ(messages.shownMessages.size(), 1u);
    EXPECT_EQ(messages.shownMessages[0].Kind, mtInformation);

    // The server cannot be reached, and the user does not try again.
    server_->Inject(R"({"op": "SendPasswordRecoveryEmail", "kind": "500", "times": 20})");
    // Answers No to the question put by AskRetryConnection, so the request is given up while the
    // fault is still in place.
    messages.answers.push_back(mrNo);
    dialog.ForgotPasswordClick();
    server_->Control(R"({"clear_faults": true})");
    const size_t afterFailure = messages.shownMessages.size();
    ASSERT_GT(afterFailure, 1u);
    // Starts at 1 because message 0 is the confirmation of the first, successful request. None of
    // the later ones may claim that a link was sent.
    for (size_t i = 1; i < afterFailure; ++i)
        EXPECT_NE(messages.shownMessages[i].Kind, mtInformation) << messages.Texts()[i];

    // ConnectionOK is not set by the test here, so this login passes only if the failed recovery
    // did not leave the form refusing actions.
    TConnectionLogin login = form.Login("alice", "Zq7-Secret-Pw", server_->ServiceURL(), nullptr, false, {1});
    ASSERT_TRUE(login.Account);
    EXPECT_TRUE(login.LoginComplete);
    EXPECT_EQ(messages.shownMessages.size(), afterFailure);
}

// The account commands on the real manager: "Connection" as alice loads her account.
class TAliceLoginView : public IPasswordDlgView {
public:
    void ShowModal(TPasswordDlg& dialog) override {
        dialog.FormShow();
        // The first showing fills in the login; any further one cancels. If the login were refused
        // and the window shown again, the test would end with a failure instead of asking forever.
        if (shows++ > 0) {
            dialog.CancelClick();
            return;
        }
        dialog.SetLogin("alice");
        dialog.SetPassword("Zq7-Secret-Pw");
        dialog.OkClick();
    }
    int shows = 0;
};
class TNoRecoveryView : public IPasswordRecoveryView {
    void ShowModal(TPasswordRecoveryForm& form) override { form.BtnCancelClick(); }
};
class TNoPasswordView : public IEditPasswordView {
    void ShowModal(TEditPasswordDialog& dialog) override { dialog.CancelClick(); }
};
// The least the account commands need from the main window: it owns the client's account list and
// remembers the account selected last. The other notifications are ignored.
class THost : public IAccountCommandsHost {
public:
    explicit THost(const std::string& folder) : info(folder) {}
    TOxbrowInfo& ClientInfo() override { return info; }
    TUAInfo* SelectedAccount() override { return selected; }
    void SelectedSurveyAndCampaign(int32_t& s, int32_t& c) override { s = c = -1; }
    void RefreshLists(TUAInfo*, int32_t, int32_t) override {}
    void FillAccountListAndSelect(TUAInfo* account) override { selected = account; }
    void DeselectAccount() override {}
    void SetAutoSaveAllowed(bool) override {}
    void SetRebuildPages(bool) override {}
    void SetUseDataViews(bool) override {}
    void ForgetShownCampaign() override {}
    void SetMigrationPending(bool) override {}
    void SetLiveUpdateRunning(bool) override {}
    void CloseMainWindow() override {}
    void TerminateApplication() override {}
    TOxbrowInfo info;
    TUAInfo* selected = nullptr;
};

// The account commands over the survey-server double, as the program wires them, with the
// given login window.
struct TCommandsOverServer {
    // Static, because the constructor calls it in its initialiser list, before the object is
    // complete.
    static TAccountCommandsSetup Setup(const std::string& url, const std::string& data, const std::string& key) {
        TAccountCommandsSetup setup;
        setup.DataFolder = data;
        setup.TempFolder = data;
        setup.ServerURL = url;
        // Without a key the setup keeps its own default instead of being given an empty one.
        if (!key.empty())
            setup.InstallationKey = key;
        setup.DisableLiveUpdate = true;
        return setup;
    }
    // The folder must end with a slash, as file names are appended to it directly.
    TCommandsOverServer(const std::string& url, const std::string& data, IPasswordDlgView& loginView,
                        const std::string& installationKey = "")
        : manager(url, TConnectionForm::AskRetryConnection, false, "NumBackUp", data + "kivoscope.ini"),
          operations(manager), form(view), login(loginView, form, recoveryView), host(data),
          commands(host, form, login, passwordView, Setup(url, data, installationKey)) {
        form.SetManager(&operations, true);
    }

    // Members are built in this order, whatever the initialiser list says, and each may use only
    // those above it: the operations need the manager, the form its view, the login dialog the
    // form, and the commands nearly all of them. Moving one up would hand out a reference to an
    // object not yet built.
    TComManager manager;
    TComManagerConnection operations;
    THeadlessConnectionView view;
    TConnectionForm form;
    TNoRecoveryView recoveryView;
    TPasswordDlg login;
    TNoPasswordView passwordView;
    THost host;
    TAccountCommands commands;
};

TEST_F(ConnectionFormServerTest, ConnectionCommandLoadsTheAccountFromTheServer) {
    test::TScriptedMessages messages;
    // Alice's address book on the server: an empty one.
    TAdressBook book;
    // The encoded text goes inside a JSON string, so quotes and backslashes get a backslash in
    // front: a"b becomes a\"b.
    std::string bookText = EncodedObjectToText(book, 1024);
    std::string escaped;
    for (char c : bookText)
        escaped += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    server_->Control(R"({"seed": {"address_books": [{"account": 7, "text": ")" + escaped + R"("}]}})");
    // And no respondents: one complete, empty page.
    TLogRespondentCollection page;
    server_->Control(R"({"queue": {"GetRespondent": [{"hex": ")" +
                     BytesToHex(BinaryObjectToCompressedBytes(page, 1024)) + R"("}]}})");
    const std::string data = dir_.string() + "/";
    TAliceLoginView loginView;
    TCommandsOverServer stack(server_->ServiceURL(), data, loginView, "{0F4C1E2A-9B7D-4E31-A6C8-5D2B7F903E11}");
    THost& host = stack.host;
    TConnectionForm& form = stack.form;
    TAccountCommands& commands = stack.commands;

    commands.LoadNewAccountInfo();
    // The part after << is evaluated only when the check fails, so Texts()[0] is not read from an
    // empty list.
    EXPECT_TRUE(messages.shownMessages.empty()) << messages.Texts()[0] << " after " << server_->Calls();
    ASSERT_EQ(host.info.Accounts.Count(), 1);
    // Accounts are keyed by their id written as text; the same 7 appears in the file name checked
    // below.
    EXPECT_EQ(host.info.Accounts.KeyAt(0), "7");
    ASSERT_NE(host.selected, nullptr);
    EXPECT_EQ(host.selected->L, "alice");
    EXPECT_TRUE(fs::exists(data + "NEW-UA7.srz"));
    const std::string calls = server_->Calls();
    // The colon ends the operation's name, so a longer name that starts the same way does not
    // count as a match.
    for (const char* operation : {"GetSSOWebServices:", "GetUserAccount:", "GetUserAdressBook:", "ReleaseUserAccount:"})
        EXPECT_NE(calls.find(operation), std::string::npos) << operation << " in " << calls;
    EXPECT_TRUE(form.ConnectionOK);
}

// Typing in the login window: the fields hold UTF-8, as the window gives them.
class TTypedLoginView : public IPasswordDlgView {
public:
    void ShowModal(TPasswordDlg& dialog) override {
        dialog.FormShow();
        if (shows++ > 0) {
            dialog.CancelClick();
            return;
        }
        // Read after FormShow has filled the field and before the next line overwrites it.
        shownLogin = dialog.Login();
        dialog.SetLogin(login);
        dialog.SetPassword(password);
        dialog.OkClick();
    }
    std::string login, password, shownLogin;
    int shows = 0;
};

// An accented login and password typed in the window reach the server in the code page, so the
// account logs in; a known account's stored login is shown in the field in its own characters.
TEST_F(ConnectionFormServerTest, AccentedLoginAndPasswordLogIn) {
    test::TScriptedMessages messages;
    server_->Control(R"({"seed": {"accounts": [{"id": 31, "login": "Jos\u00e9", "password": "Caf\u00e9-Pw-2291",
                     "trans": 100, "text": "*,5,I=31,L=&Jos&233;,NHC=-1,P=&Caf&233;-Pw-2291,R=31,$0"}]}})");
    TAdressBook book;
    std::string bookText = EncodedObjectToText(book, 1024);
    std::string escaped;
    for (char c : bookText)
        escaped += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    server_->Control(R"({"seed": {"address_books": [{"account": 31, "text": ")" + escaped + R"("}]}})");
    const std::string data = dir_.string() + "/";
    TTypedLoginView loginView;
    loginView.login = "Jos\xC3\xA9";
    loginView.password = "Caf\xC3\xA9-Pw-2291";
    TCommandsOverServer stack(server_->ServiceURL(), data, loginView);
    TAccountCommands& commands = stack.commands;

    // The stored login is passed in the code page, where the letter is the single byte E9; the
    // window must show it as the two UTF-8 bytes C3 A9, and the account returned holds E9 again.
    const std::unique_ptr<TUserAccount> account = commands.LogIn("Jos\xE9", false);
    EXPECT_EQ(loginView.shownLogin, "Jos\xC3\xA9");
    ASSERT_TRUE(account) << (messages.Texts().empty() ? server_->Calls() : messages.Texts()[0]);
    EXPECT_EQ(account->Settings.I, 31);
    EXPECT_EQ(account->Settings.L, "Jos\xE9");
}

// The files of an account deleted from the workstation are still in the data folder: a damaged
// status file and a log file holding an answer not sent. "Connection" with that account sends the
// answer before the status download (a whole one: the position was in the damaged file), so the
// server holds it and the download brings it back instead of replacing it.
TEST_F(ConnectionFormServerTest, AnswersReplayedFromLeftoverFilesReachTheServerBeforeTheDownload) {
    test::TScriptedMessages messages;
    const std::string data = dir_.string() + "/";
    // The leftover files are found by these numbers: the log file's name carries 7-12-3 and the
    // status file's 7-12.
    constexpr int32_t Root = 7, Collector = 40, SurveyID = 12, CampaignID = 3;
    // The office: respondent 101 and, in campaign 3 of survey 12, status 1 for him, not answered.
    TRespondent respondent;
    {
        // The office has a manager and settings file of its own, and both its session and its
        // collections end with this block, before the collector's client starts.
        TComManager office(server_->ServiceURL(), nullptr, false, "NumBackUp", data + "office.ini");
        TSOAPSecureManager::TLoginOutcome outcome;
        ASSERT_TRUE(office.LoginUserAccount("alice", "Zq7-Secret-Pw", outcome, {0, 1}, false, "", ""));
        respondent.ID = 101;
        respondent.Surname = "Adeyemi";
        TLogRespondentCollection changes;
        auto* change = new TLogRespondent();
        change->RespondentID = 101;
        // Points to the test's respondent, declared outside the block because the answered status
        // further down refers to it too.
        change->Respondent = &respondent;
        changes.Add("101", change);
        office.PostLogRespondent(Root, changes);
        changes.ClearEntries(true, false);
        TLogRespondentStatusCollection log;
        auto* list = new TObjectCollection(1);
        auto status = std::make_shared<TRespondentStatus>(1, &respondent);
        status->CampaignID = CampaignID;
        status->RespondentID = 101;
        // The list takes raw pointers, hence the release. The log has two levels: campaign id "3"
        // leads to a list in which status id "1" leads to the entry.
        list->Add("1", TLogRespondentStatus::CreateEntry(-1, 1, CampaignID, lsmInsert, status).release());
        log.Add("3", list);
        std::vector<int32_t> noCampaigns, noStatuses;
        office.PostLogRespondentStatus(Root, SurveyID, log, 1, false, noCampaigns, noStatuses, false);
    }
    // The survey, its campaign and the collector account "field" that may use it.
    TSurvey survey;
    survey.ID = SurveyID;
    TCampaign campaign;
    campaign.Settings.ID = CampaignID;
    campaign.Settings.Name = "Field run";
    TUserAccount account(1);
    account.Settings.I = Collector;
    account.Settings.R = Root;
    account.Settings.L = "field";
    account.Settings.P = "Field-Pw-4471";
    account.SurveyHeaders.Add("12", new TSurveyHeader(SurveyID, nullptr, "Pets"));
    account.AllowedSurveys.Add("12", nullptr);
    account.AllowedCampaigns().AddCampaign(SurveyID, CampaignID, "Field run");
    // Served as the canned reply to GetAllSurveysCampaignNames; it names the same campaign as the
    // account's own list.
    TAllowedCampaigns allowed;
    allowed.AddCampaign(SurveyID, CampaignID, "Field run");
    TAdressBook book;
    // Unlike the escaping in the tests above, this adds the surrounding quotes as well, so the
    // result is a complete JSON string.
    const auto quoted = [](const std::string& text) {
        std::string escaped;
        for (char c : text)
            escaped += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
        return "\"" + escaped + "\"";
    };
    server_->Control(R"({"seed": {"surveys": [{"account": 7, "id": 12, "hex": ")" +
                     BytesToHex(EncodedObjectToCompressedBytes(survey, 1024)) +
                     R"("}], "campaigns": [{"account": 7, "survey": 12, "id": 3, "text": )" +
                     quoted(EncodedObjectToText(campaign, 1024)) + R"(}], "address_books": [{"account": 7, "text": )" +
                     quoted(EncodedObjectToText(book, 1024)) + R"(}, {"account": 40, "text": )" +
                     quoted(EncodedObjectToText(book, 1024)) +
                     R"(}], "accounts": [{"id": 40, "login": "field", "password": "Field-Pw-4471", "trans": 300, "text": )" +
                     quoted(EncodedObjectToText(account, 1024)) + R"(}]}, "replies": {"GetAllSurveysCampaignNames": )" +
                     quoted(EncodedObjectToText(allowed, 1024)) + "}}");

    // Left in the data folder: status 1 answered, in a log file, and a damaged status file.
    TObjectCollection entries(1);
    // The same status 1 as the office posted, but answered and logged as an update. This
    // difference is what the final check looks for.
    auto answered = std::make_shared<TRespondentStatus>(1, &respondent);
    answered->CampaignID = CampaignID;
    answered->RespondentID = 101;
    answered->HasAnswered = true;
    entries.Add("1", TLogRespondentStatus::CreateEntry(-1, 1, CampaignID, lsmUpdate, answered).release());
    SaveStatusLogFile(data, Root, SurveyID, CampaignID, entries);
    // The log was saved under a name starting with NEW-; the test gives it the name without that
    // prefix. A missing file would make the rename throw, so a changed naming rule shows up here.
    fs::rename(data + "NEW-LRS7-12-3.srz", data + "LRS7-12-3.srz");
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the command reads the folder.
    std::ofstream(data + "RS7-12.srz", std::ios::binary) << std::string("\xB4\x01\x02\x03", 4);

    // The office posted statuses too; were its calls kept, the search below would find that post
    // and the order check would prove nothing.
    server_->Control(R"({"forget_calls": true})"); // the office's calls
    TTypedLoginView loginView;
    loginView.login = "field";
    loginView.password = "Field-Pw-4471";
    TCommandsOverServer stack(server_->ServiceURL(), data, loginView, "{0F4C1E2A-9B7D-4E31-A6C8-5D2B7F903E11}");
    stack.commands.LoadNewAccountInfo();
    EXPECT_TRUE(messages.shownMessages.empty()) << messages.Texts()[0] << " after " << server_->Calls();
    ASSERT_EQ(stack.host.info.Accounts.Count(), 1);
    EXPECT_TRUE(fs::exists(data + "RS7-12.srz.damaged"));
    const std::string calls = server_->Calls();
    const size_t posted = calls.find("PostLogRespondentStatus:");
    const size_t counted = calls.find("GetCountRespondentStatus:");
    ASSERT_NE(posted, std::string::npos) << calls;
    ASSERT_NE(counted, std::string::npos) << calls;
    // The list of calls is one text in order of arrival, so a smaller position means an earlier
    // call. Counting first would mean that the download began before the answer was sent.
    EXPECT_LT(posted, counted) << calls;

    // The casts are to references, so an object of another type throws and fails the test instead
    // of giving a null pointer.
    auto& known = dynamic_cast<TUAInfo&>(*stack.host.info.Accounts.ObjectAt(0));
    ASSERT_NE(known.AccountBackup, nullptr);
    auto& backup = dynamic_cast<TUserAccountBackup&>(*known.AccountBackup);
    TSurvey& filed = dynamic_cast<TSurveyBackup&>(*backup.SurveyBackups.ObjectAt(0)).Survey();
    auto& held = dynamic_cast<TCampaign&>(*filed.Campaigns().FindByKey("3"));
    // Nothing is left waiting: the replayed answer was posted and taken out of the log.
    EXPECT_EQ(held.PendingLog().Count(), 0);
    ASSERT_NE(held.RespondentStatuses()->FindStatus("1"), nullptr);
    // The office left this status unanswered on the server, so it can be true here only if the
    // answer from the log file survived the download.
    EXPECT_TRUE(held.RespondentStatuses()->FindStatus("1")->HasAnswered);
}

} // namespace
} // namespace oxbrow
