/*
 * Runs the login dialog's logic without a window and checks what it decides and what it asks of
 * its view. A test stores its steps in the scripted view and then calls Execute; the view's
 * ShowModal plays those steps on the dialog as a user would, so they must be set before the call.
 * The dialog's state and the view's records are compared afterwards. The recovery form, the
 * connection operations and the message boxes are replaced by test doubles, while the SAML test
 * posts to a local server double.
 */
#include "Client/windows/LoginDialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "Client/windows/PasswordRecovery.h"
#include "Commun/Digests.h"
#include "session/SingleSignOn.h"
#include "tests/support/FakeConnectionOperations.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SurveyServerDouble.h"

namespace oxbrow {
namespace {

using TStep = std::function<void(TPasswordDlg&)>;

// Plays the window's part: ShowModal runs the steps in order and returns when one closes the
// dialog or none is left. The other methods only record what the dialog asked for, and the records
// add up over showings until a test clears them.
class TScriptedLoginView : public IPasswordDlgView {
public:
    void ShowModal(TPasswordDlg& dialog) override {
        dialog.FormShow();
        // Read after FormShow and before the first step, since a step may fire the timer and
        // enable OK again.
        okEnabledAtShow = dialog.OkEnabled();
        for (const auto& step : steps) {
            step(dialog);
            // A nonzero result means the dialog has closed, so the steps after it must not run.
            if (dialog.ModalResult() != 0)
                return;
        }
    }
    void ResizeAndCentre(int width, int height) override { sizes.push_back(std::to_string(width) + "x" + std::to_string(height)); }
    void EndBrowserSession() override { ++sessionsEnded; }
    void OpenInBrowser(const std::string& url) override { pages.push_back(url); }
    // No time passes here: the field holds the interval while the timer runs and 0 once it is
    // stopped, and a test calls TimerFired itself.
    void StartTimer(int ms) override { timer = ms; }
    void StopTimer() override { timer = 0; }

    std::vector<TStep> steps;
    std::vector<std::string> sizes, pages;
    int sessionsEnded = 0;
    int timer = 0;
    bool okEnabledAtShow = false;
};

// Notes the login the recovery form was opened with before typing another over it, then presses OK
// so that the request is sent within the same call.
class TTypingRecoveryView : public IPasswordRecoveryView {
public:
    void ShowModal(TPasswordRecoveryForm& form) override {
        loginShown = form.Login();
        form.SetLogin("joe");
        form.BtnOKClick();
    }
    std::string loginShown;
};

// Builds one service with a login page for the browser and one that takes typed credentials.
// release() hands each object over to the collection. Campus must stay first: a test changes it
// through ServiceAt(0).
std::unique_ptr<TSSOWebServiceCollec> Services() {
    auto services = std::make_unique<TSSOWebServiceCollec>();
    auto campus = std::make_unique<TSSOWebService>();
    campus->WSN = "Campus";
    campus->AUTH = 1;
    campus->LOGPG = "https://idp.example/login";
    auto directory = std::make_unique<TSSOWebService>();
    directory->WSN = "Directory";
    directory->LOGPWD = "ok";
    services->Add("Campus", campus.release());
    services->Add("Directory", directory.release());
    return services;
}

// The order of the members matters: the views and the connection are built before the dialog that
// receives them. The services reach the dialog only when a test calls SetServices.
struct TLoginFixture {
    test::TScriptedMessages messages;
    TScriptedLoginView view;
    TTypingRecoveryView recoveryView;
    THeadlessConnectionView connectionView;
    TConnectionForm connection{connectionView};
    test::TFakeOperations operations;
    TPasswordDlg dialog{view, connection, recoveryView};
    std::unique_ptr<TSSOWebServiceCollec> services = Services();
    TLoginFixture() { connection.SetManager(&operations, false); }
};

TEST(LoginDialog, ShowingChoosesTheServiceAndItsControls) {
    struct TCase {
        const char* name;
        bool withServices;
        const char* server;
        const char* chosenBefore; // chosen at an earlier showing, "" for none
        const char* selected;
        bool browser, credentials, forgot, panel;
    };
    // In the second row, for example, https with services and no earlier choice selects Campus:
    // the browser shows, OK is hidden, the password is disabled and the panel is visible. The
    // third row writes the scheme in capitals, so its case must not matter.
    const TCase cases[] = {
        {"no services", false, "http://s", "", "KivoForms", false, true, true, false},
        {"https: browser service first", true, "https://s", "", "Campus", true, false, false, true},
        {"http: built-in login", true, "HTTP://s", "", "KivoForms", false, true, true, true},
        {"kept choice", true, "https://s", "Directory", "Directory", false, true, false, true},
        {"kept built-in choice", true, "https://s", "KivoForms", "KivoForms", false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each row, since the dialog remembers the chosen service between
        // showings.
        TLoginFixture f;
        if (c.withServices)
            f.dialog.SetServices(f.services.get());
        // An earlier showing picks the service by its place in the list and cancels: the choice
        // must be kept even though the login was given up.
        if (*c.chosenBefore) {
            f.view.steps = {[&](TPasswordDlg& d) {
                const auto& names = d.ServiceNames();
                d.SelectService(int(std::find(names.begin(), names.end(), c.chosenBefore) - names.begin()));
                d.CancelClick();
            }};
            f.dialog.Execute(c.server, false);
            f.view.steps.clear();
            // Over https the earlier showing first opens the Campus page, before the other service
            // is picked; only the pages of the next showing are to be compared.
            f.view.pages.clear();
        }
        // With no steps nothing sets a modal result, and Execute must report that as a cancel.
        EXPECT_EQ(f.dialog.Execute(c.server, false), mrCancel);
        EXPECT_EQ(f.dialog.ChosenService(), c.selected);
        EXPECT_EQ(f.dialog.BrowserVisible(), c.browser);
        EXPECT_EQ(f.dialog.OkVisible(), !c.browser);
        EXPECT_EQ(f.dialog.PasswordEnabled(), c.credentials);
        EXPECT_EQ(f.dialog.ForgotPasswordVisible(), c.forgot);
        EXPECT_EQ(f.dialog.ServicesPanelVisible(), c.panel);
        EXPECT_EQ(f.dialog.Height(), c.panel ? TPasswordDlg::DesignHeight
                                             : TPasswordDlg::DesignHeight - TPasswordDlg::ServicesPanelHeight);
        EXPECT_EQ(f.view.pages, c.browser ? std::vector<std::string>{"https://idp.example/login"}
                                          : std::vector<std::string>{});
        EXPECT_TRUE(f.messages.shownMessages.empty());
    }
}

TEST(LoginDialog, BrowserServiceOverHttpWarnsAndStaysOpen) {
    TLoginFixture f;
    f.dialog.SetServices(f.services.get());
    // Entry 1 of the dialog's list is Campus, although it is entry 0 of the collection. Over http
    // the showing starts on the built-in login, so a login can be typed before the switch.
    f.view.steps = {[](TPasswordDlg& d) { d.SetLogin("typed"); }, [](TPasswordDlg& d) { d.SelectService(1); }};
    f.dialog.Execute("http://s", false);
    ASSERT_EQ(f.messages.Texts().size(), 1u);
    EXPECT_EQ(f.messages.Texts()[0], "The \"Campus\" authentication method is not available.\r\nA secure HTTPS "
                                     "connection must be used to connect to the server.\r\nPlease select another "
                                     "authentication method, or contact your administrator.");
    EXPECT_EQ(f.messages.shownMessages[0].Kind, mtWarning);
    EXPECT_EQ(f.view.pages, std::vector<std::string>{"https://idp.example/login"});
    EXPECT_EQ(f.view.sessionsEnded, 1);
    EXPECT_EQ(f.view.sizes.back(), "800x600");
    // No typed credentials for this service: the fields were emptied.
    EXPECT_EQ(f.dialog.Login(), "");
}

// Both forms must give the same address: the single byte F4 becomes C3 B4, while the marked text
// loses its leading 07 and keeps its other bytes.
TEST(LoginDialog, TheBrowserOpensTheLoginPageAsItsUTF8Address) {
    // The login page is a stored text: in the code page or marked UTF-8.
    for (const char* stored :
         {"https://idp.example/connexion?r\xF4le=1", "\x07https://idp.example/connexion?r\xC3\xB4le=1"}) {
        SCOPED_TRACE(stored);
        TLoginFixture f;
        f.services->ServiceAt(0).LOGPG = stored;
        f.dialog.SetServices(f.services.get());
        f.dialog.Execute("https://s", false);
        EXPECT_EQ(f.view.pages, std::vector<std::string>{"https://idp.example/connexion?r\xC3\xB4le=1"});
    }
}

// Each accented letter takes two bytes, so a limit counted in bytes would cut the text at half its
// length. The login loses only the "x"; the password, one character too long because of the "p",
// loses its last letter whole, hence the 2 bytes taken off.
TEST(LoginDialog, FieldsKeepTheirLimitInCharacters) {
    TLoginFixture f;
    std::string accents;
    for (size_t i = 0; i < LoginFieldMaxLength; ++i)
        accents += "\xC3\xA9";
    f.dialog.SetLogin(accents + "x");
    f.dialog.SetPassword("p" + accents);
    EXPECT_EQ(f.dialog.Login(), accents);
    EXPECT_EQ(f.dialog.Password(), "p" + accents.substr(0, accents.size() - 2));
}

// The count of presses lives in the dialog and carries over from one Execute to the next.
TEST(LoginDialog, AfterFiveOkPressesEachShowingDisablesOkForThirtySeconds) {
    TLoginFixture f;
    f.view.steps = {[](TPasswordDlg& d) { d.OkClick(); }};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f.dialog.Execute("https://s", false), mrOk);
        EXPECT_TRUE(f.view.okEnabledAtShow);
    }
    // The sixth showing: OK does nothing until the timer fires; Cancel works.
    f.view.steps = {[](TPasswordDlg& d) { d.OkClick(); }, [](TPasswordDlg& d) { d.CancelClick(); }};
    EXPECT_EQ(f.dialog.Execute("https://s", false), mrCancel);
    EXPECT_FALSE(f.view.okEnabledAtShow);
    EXPECT_EQ(f.view.timer, LoginOkThrottleMs);
    // The seventh showing is throttled too. Firing the timer enables OK and stops the timer, so
    // the press that follows is accepted.
    f.view.steps = {[](TPasswordDlg& d) { d.TimerFired(); }, [](TPasswordDlg& d) { d.OkClick(); }};
    EXPECT_EQ(f.dialog.Execute("https://s", false), mrOk);
    EXPECT_EQ(f.view.timer, 0);
    // Five presses and the one after the timer: the press made while OK was disabled is not
    // counted.
    EXPECT_EQ(f.dialog.OkPresses(), 6);
}

TEST(LoginDialog, ForgotPasswordSendsTheRequestAndShowsTheOutcome) {
    TLoginFixture f;
    // The login typed in the window (UTF-8) reaches the recovery form in the code page it holds.
    f.view.steps = {[](TPasswordDlg& d) { d.SetLogin("Jos\xC3\xA9"); },
                    [](TPasswordDlg& d) { d.ForgotPasswordClick(); }};
    f.dialog.Execute("https://s", false);
    // The two UTF-8 bytes C3 A9 have become the single byte E9.
    EXPECT_EQ(f.recoveryView.loginShown, "Jos\xE9");
    EXPECT_EQ(f.operations.calls, 1);
    // The fake answers 3 with a lock-out of 9 minutes: the lock-out wins and disables the link.
    ASSERT_EQ(f.messages.Texts().size(), 1u);
    EXPECT_EQ(f.messages.Texts()[0], "Password recovery request has been jailed for 9 minutes. You have to close "
                                     "the application and retry when the delay is over.");
    EXPECT_EQ(f.messages.shownMessages[0].Kind, mtInformation);
    EXPECT_FALSE(f.dialog.ForgotPasswordEnabled());
}

// The SAML post goes through the client's HTTP client to a service provider (the survey-server
// double's ".../SAML2/POST" page).
class LoginDialogSAMLTest : public ::testing::Test {
protected:
    // One server is started for the whole suite and shared by its tests through the static
    // pointer.
    static void SetUpTestSuite() { server_ = new test::TSurveyServerDouble("K7Q2M9X4B8N3V6C1Z5L0P2R8T4Y6W9A3"); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static test::TSurveyServerDouble* server_;
};

test::TSurveyServerDouble* LoginDialogSAMLTest::server_ = nullptr;

TEST_F(LoginDialogSAMLTest, SessionCookieOfTheAnswerEndsTheDialog) {
    TLoginFixture f;
    f.dialog.SetServices(f.services.get());
    // Each flag starts at the opposite of what is expected, so a step that never ran fails the
    // test.
    bool otherCancelled = true, samlCancelled = false, emptyCancelled = false;
    const std::string acs = server_->BaseURL() + "/Shibboleth.sso/SAML2/POST";
    // Three navigations in turn: another page is let through, a post without SAMLResponse is
    // cancelled but leaves the dialog open, and a post with one is cancelled and closes the dialog
    // with mrOk.
    f.view.steps = {
        [&](TPasswordDlg& d) { otherCancelled = d.BeforeNavigate({server_->BaseURL() + "/idp/page", {}, ""}); },
        [&](TPasswordDlg& d) {
            emptyCancelled = d.BeforeNavigate(
                {acs, {"Content-Type: application/x-www-form-urlencoded"}, "RelayState=x"});
        },
        [&](TPasswordDlg& d) {
            // The value is form-encoded, %2B standing for a plus sign. Its last four characters
            // come back in the token checked below, which ties the token to this post.
            samlCancelled = d.BeforeNavigate(
                {acs, {"Content-Type: application/x-www-form-urlencoded"}, "SAMLResponse=PHNhbWw%2BAbCd"});
        }};
    EXPECT_EQ(f.dialog.Execute("https://s", false), mrOk);
    EXPECT_FALSE(otherCancelled);
    EXPECT_TRUE(emptyCancelled);
    EXPECT_TRUE(samlCancelled);
    // The post without an assertion was refused without a session cookie.
    EXPECT_EQ(f.messages.Texts(), std::vector<std::string>{SessionCookieNotFoundMessage});
    EXPECT_EQ(f.dialog.SSOUser(), "_shibsession_7361");
    EXPECT_EQ(f.dialog.SSOToken(), "TOKEN-AbCd");
    EXPECT_EQ(f.dialog.ChosenService(), "Campus");
}

} // namespace
} // namespace oxbrow
