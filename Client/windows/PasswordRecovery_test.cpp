/*
 * Tests the recovery form without a screen, and the mapping from the server's reply to a message.
 * TScriptedView stands in for the window: ShowModalAndFocus calls its ShowModal, which runs the
 * script the test has set, and the form's result and login are checked afterwards.
 */
#include "Client/windows/PasswordRecovery.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace oxbrow {
namespace {

// Types into the login field, then presses a key or a button.
class TScriptedView : public IPasswordRecoveryView {
public:
    void ShowModal(TPasswordRecoveryForm& form) override {
        ++shown;
        // The script must be set before the form is shown: calling an empty std::function throws.
        script(form);
    }
    std::function<void(TPasswordRecoveryForm&)> script;
    int shown = 0;
};

TEST(PasswordRecovery, TextsComeFromTheResourceTexts) {
    TScriptedView view;
    TPasswordRecoveryForm form(view);
    // Until FormCreate runs, the form shows its built-in texts.
    EXPECT_EQ(form.Caption(), "Reset your password");
    EXPECT_EQ(form.LoginLabel(), "User Login");
    form.FormCreate();
    EXPECT_EQ(form.Caption(), "Forgot your Password");
    EXPECT_EQ(form.HeaderText(), "Enter your login and we will send you a link to reset your password.");
    // Differs from the built-in label by one small letter, which proves that the text was
    // replaced.
    EXPECT_EQ(form.LoginLabel(), "User login");
    EXPECT_EQ(form.OKText(), "OK");
    EXPECT_EQ(form.CancelText(), "Cancel");
}

TEST(PasswordRecovery, OkConfirmsCancelOrClosingCancelsAndTheLoginIsCutAt255) {
    TScriptedView view;
    TPasswordRecoveryForm form(view);
    view.script = [](TPasswordRecoveryForm& f) {
        // 300 characters go in and the first 255 stay.
        f.SetLogin(std::string(300, 'a'));
        f.BtnOKClick();
    };
    EXPECT_EQ(form.ShowModalAndFocus(), mrOk);
    EXPECT_EQ(form.Login(), std::string(255, 'a'));

    view.script = [](TPasswordRecoveryForm& f) { f.BtnCancelClick(); };
    EXPECT_EQ(form.ShowModalAndFocus(), mrCancel);
    // Sets no result at all; the form then turns mrNone into mrCancel.
    view.script = [](TPasswordRecoveryForm&) {}; // closed by its close box
    EXPECT_EQ(form.ShowModalAndFocus(), mrCancel);
    // One showing for each of the three calls on the same form, whose result is emptied each time.
    EXPECT_EQ(view.shown, 3);
}

TEST(PasswordRecovery, OutcomesOfARecoveryRequest) {
    const struct {
        int32_t result;
        int32_t lockMinutes;
        const char* message;
        // Results 0 and 2 share a text. -1 with -5 minutes shows that a negative time is no
        // lock-out, and 0 with 15 minutes that a lock-out hides the result and disables the link.
        bool disableLink;
    } cases[] = {
        {0, 0, "If your login exists an email containing a reset link will be sent to your email address.", false},
        {2, 0, "If your login exists an email containing a reset link will be sent to your email address.", false},
        {1, 0, "The User Account has no email address. Please contact your administrator.", false},
        {3, 0, "The email address linked to the specified user account is unreachable.", false},
        {4, 0, "Unknown result", false},
        {-1, -5, "Unknown result", false},
        {0, 15,
         "Password recovery request has been jailed for 15 minutes. You have to close the application and retry "
         "when the delay is over.",
         true},
    };
    for (const auto& c : cases) {
        const TPasswordRecoveryOutcome outcome = PasswordRecoveryOutcome(c.result, c.lockMinutes);
        // A failure names its case as result/minutes, for example "0/15".
        EXPECT_EQ(outcome.Message, c.message) << c.result << "/" << c.lockMinutes;
        EXPECT_EQ(outcome.DisableLink, c.disableLink) << c.result << "/" << c.lockMinutes;
    }
}

} // namespace
} // namespace oxbrow
