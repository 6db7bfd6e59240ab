/*
 * Runs the password validator against sample passwords, then drives the input dialog as a user
 * would. Execute hands control to the view's ShowModal, so TTypingPasswordView plays the user
 * there: it works through a list of steps that fill the fields and press OK, and the test then
 * looks at the result, the rows and the messages. Message boxes go to a TScriptedMessages object,
 * which records the texts and supplies the answers, so it is created before the dialog runs.
 */
#include "Client/windows/PasswordPolicy.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/ScriptedMessages.h"

namespace oxbrow {
namespace {

constexpr TPasswordChecks Bit(TPasswordCheck check) { return PasswordCheckBit(check); }

TEST(PasswordValidator, DefaultPolicyFailsTheRulesAPasswordBreaks) {
    struct TCase {
        const char* password;
        TPasswordChecks failed;
    };
    // The exact set of failed checks is compared, so a check that fails without reason shows up
    // too. "Abcdefghij1" has 11 characters and no special one, hence two bits; the last row is 3
    // plain characters and 3 euro signs, 6 characters in 12 bytes.
    const TCase cases[] = {
        {"Abcdefghij1!", 0},
        {"Abcdefghij1", TPasswordChecks(Bit(pcLength) | Bit(pcOthers))},
        {"abcdefghij1!", Bit(pcUpperCase)},
        // An accented capital is an "other" character, not an upper-case one.
        {"\xC3\x89" "bcdefghij1!", Bit(pcUpperCase)},
        {"ABCDEFGHIJ1!", Bit(pcLowerCase)},
        // Accented lower-case letters count as lower case (the upper-casing changes them) and as others.
        {"A" "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "1x", 0},
        {"", TPasswordChecks(Bit(pcLowerCase) | Bit(pcUpperCase) | Bit(pcLength) | Bit(pcDigits) | Bit(pcOthers))},
        // Twelve UTF-16 characters, not twelve bytes.
        {"Ab1\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", Bit(pcLength)},
    };
    for (const auto& c : cases) {
        TPasswordValidator policy;
        EXPECT_EQ(policy.Validate(c.password), c.failed) << c.password;
    }
}

TEST(PasswordValidator, CountsAndEnabledChecks) {
    // The arguments run lower, upper, digits, others, length, while the enum puts length before
    // digits: here 2 lower-case letters, 3 digits and 4 characters in all.
    TPasswordValidator policy(2, 0, 3, 0, 4);
    EXPECT_EQ(policy.EnabledChecks(), TPasswordChecks(Bit(pcLowerCase) | Bit(pcDigits) | Bit(pcLength)));
    // No upper-case or other minimum: those never fail.
    EXPECT_EQ(policy.Validate("ab123"), 0);
    // One lower-case letter of 2, two digits of 3 and three characters of 4: every enabled check
    // misses by one.
    EXPECT_EQ(policy.Validate("a12"), TPasswordChecks(Bit(pcLowerCase) | Bit(pcDigits) | Bit(pcLength)));
    // The accented letter counts both as lower case and as other, so the four class counts add up
    // to 7 for 6 characters.
    policy.Validate("Xy\xC3\xA9-42");
    EXPECT_EQ(policy.Count(pcLength), 6);
    EXPECT_EQ(policy.Count(pcLowerCase), 2);
    EXPECT_EQ(policy.Count(pcUpperCase), 1);
    EXPECT_EQ(policy.Count(pcDigits), 2);
    EXPECT_EQ(policy.Count(pcOthers), 2);
}

// Types into the dialog and presses OK until it closes (or the steps run out, then Cancel).
class TTypingPasswordView : public IEditPasswordView {
public:
    void ShowModal(TEditPasswordDialog& dialog) override {
        // A copy, since Rows() gives a reference whose icons change with the typing that follows.
        rowsAtShow = dialog.Rows();
        for (const auto& step : steps) {
            step(dialog);
            if (dialog.ModalResult() != 0)
                return;
        }
        // Without a modal result the view would break its contract; Cancel makes Execute return
        // false.
        dialog.CancelClick();
    }
    std::vector<std::function<void(TEditPasswordDialog&)>> steps;
    std::array<TEditPasswordDialog::TRequirementRow, PasswordCheckCount> rowsAtShow;
};

std::function<void(TEditPasswordDialog&)> Type(std::string password, std::string confirm) {
    // Captures by copy: the step runs later, inside ShowModal, when these parameters are gone.
    return [=](TEditPasswordDialog& d) {
        d.SetPassword(password);
        d.SetConfirm(confirm);
        d.OkClick();
    };
}

TEST(EditPasswordDialog, RowsShowTheEnabledRulesWithTheirMinimumsAndIcons) {
    test::TScriptedMessages messages;
    TTypingPasswordView view;
    TEditPasswordDialog dialog(view);
    TPasswordValidator policy(1, 0, 2, 1, 8);
    std::string password;
    view.steps = {[](TEditPasswordDialog& d) { d.SetPassword("abcdefgh"); }};
    EXPECT_FALSE(dialog.Execute(policy, true, password));
    EXPECT_EQ(view.rowsAtShow[pcLowerCase].Label, "At least 1 lowercase character(s)");
    EXPECT_EQ(view.rowsAtShow[pcLength].Label, "At least 8 character(s) in total");
    EXPECT_EQ(view.rowsAtShow[pcDigits].Label, "At least 2 digit(s)");
    EXPECT_EQ(view.rowsAtShow[pcOthers].Label, "At least 1 special character(s)");
    EXPECT_FALSE(view.rowsAtShow[pcUpperCase].Visible);
    EXPECT_TRUE(view.rowsAtShow[pcLowerCase].Visible);
    EXPECT_FALSE(view.rowsAtShow[pcLength].Met); // validated once, on the empty password
    EXPECT_FALSE(dialog.LoginRowVisible());
    // After typing "abcdefgh": lower case and length met, digits and others failed.
    EXPECT_EQ(dialog.IconIndex(pcLowerCase), 0);
    // Eight letters against a minimum of 8: reaching the minimum is enough.
    EXPECT_EQ(dialog.IconIndex(pcLength), 0);
    EXPECT_EQ(dialog.IconIndex(pcDigits), 1);
    EXPECT_EQ(dialog.IconIndex(pcOthers), 1);
}

TEST(EditPasswordDialog, OkChecksMatchThenPolicyAndReturnsTheTrimmedPassword) {
    test::TScriptedMessages messages;
    TTypingPasswordView view;
    TEditPasswordDialog dialog(view);
    TPasswordValidator policy;
    std::string password;
    // The fields are compared as typed, so the first pair differs by its blanks alone. The third
    // pair matches with them, and trimming then takes the 14 characters down to 12.
    view.steps = {Type(" Abcdefghij1! ", "Abcdefghij1!"), // blanks differ: a mismatch
                  Type("abcdefghij1!", "abcdefghij1!"),   // no capital: refused in strict mode
                  Type(" Abcdefghij1! ", " Abcdefghij1! ")};
    ASSERT_TRUE(dialog.Execute(policy, true, password));
    EXPECT_EQ(password, "Abcdefghij1!");
    // Exactly two messages: a mismatch stops OK before the policy is looked at, and the accepted
    // third try shows none.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{PasswordsDoNotMatchMessage, PasswordNotSecureMessage}));
    EXPECT_EQ(messages.shownMessages[0].Kind, mtError);
}

TEST(EditPasswordDialog, NotStrictAsksWhetherToIgnoreTheRules) {
    test::TScriptedMessages messages;
    // The answers are used in order: No keeps the dialog open, so the second step asks again, and
    // Yes takes the password.
    messages.answers = {mrNo, mrYes};
    TTypingPasswordView view;
    TEditPasswordDialog dialog(view);
    TPasswordValidator policy;
    std::string password;
    view.steps = {Type("short", "short"), Type("short", "short")};
    ASSERT_TRUE(dialog.Execute(policy, false, password));
    EXPECT_EQ(password, "short");
    ASSERT_EQ(messages.shownMessages.size(), 2u);
    EXPECT_EQ(messages.shownMessages[0].Text, "The password does not meet security requirements.\r\n\r\n"
                                              "Ignore password security requirements?");
    EXPECT_EQ(messages.shownMessages[0].Kind, mtWarning);
    EXPECT_EQ(messages.shownMessages[0].Results, (std::vector<uint16_t>{mrYes, mrNo}));
}

TEST(EditPasswordDialog, ShownLoginRowMustNotBeBlank) {
    test::TScriptedMessages messages;
    TTypingPasswordView view;
    TEditPasswordDialog dialog(view);
    // With all minimums at 0 even the empty password passes, which leaves the login as the one
    // thing that can stop OK.
    TPasswordValidator policy(0, 0, 0, 0, 0);
    std::string password;
    view.steps = {[](TEditPasswordDialog& d) {
                      d.SetLoginRowVisible(true);
                      d.SetLogin("  ");
                      d.OkClick();
                  },
                  [](TEditPasswordDialog& d) {
                      d.SetLogin("joe");
                      d.OkClick();
                  }};
    ASSERT_TRUE(dialog.Execute(policy, true, password));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{LoginCannotBeNullMessage});
}

} // namespace
} // namespace oxbrow
