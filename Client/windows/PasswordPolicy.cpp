/*
 * Counts the kinds of characters in a password against configured minimums, and runs the dialog in
 * which a user enters a new one. Execute fills the requirement rows and hands control to the view,
 * whose setter calls refresh the rows through UpdateIcons. OkClick applies the same Validate and
 * records the outcome in modalResult_, which Execute reads once ShowModal returns. The policy is
 * borrowed for that one call: policy_ is set at its start and cleared at its end.
 */
#include "Client/windows/PasswordPolicy.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "Client/windows/MessageBox.h"
#include "Commun/CodePage.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

// Unicode upper-casing of one UTF-16 unit, independent of the process's locale.
char16_t UnicodeUpper(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c; // half of a pair: no case of its own
    // Created on the first non-ASCII character and kept for later calls. If it can't be created,
    // such characters come back unchanged and so don't count as lower case.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (utf8 == locale_t(0))
        return c;
    const wint_t upper = towupper_l(wint_t(c), utf8);
    return upper <= 0xFFFF ? char16_t(upper) : c;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

} // namespace

TPasswordValidator::TPasswordValidator(int32_t minLowerCase, int32_t minUpperCase, int32_t minDigits,
                                       int32_t minOthers, int32_t minLength) {
    minimum_[pcLowerCase] = minLowerCase;
    minimum_[pcUpperCase] = minUpperCase;
    minimum_[pcLength] = minLength;
    minimum_[pcDigits] = minDigits;
    minimum_[pcOthers] = minOthers;
    // A minimum of zero or less leaves its check disabled, so it can't fail and its row stays
    // hidden.
    for (int check = 0; check < PasswordCheckCount; ++check)
        if (minimum_[size_t(check)] > 0)
            enabled_ |= PasswordCheckBit(TPasswordCheck(check));
}

// Length is in UTF-16 units, so a character outside the 16-bit range counts as two. The classes
// can overlap: a non-ASCII lower-case letter counts as lower case and also as other, while only A
// to Z count as upper case. For "Abé1!" the counts are length 5, lower 2, upper 1, digits 1 and
// others 5 - 1 - 2 = 2.
TPasswordChecks TPasswordValidator::Validate(std::string_view utf8Password) {
    const std::u16string text = Utf8ToWide(utf8Password);
    int32_t lower = 0, upper = 0, digits = 0, letters = 0;
    for (char16_t c : text) {
        if (UnicodeUpper(c) != c)
            ++lower;
        if (c >= u'A' && c <= u'Z')
            ++upper;
        if (c >= u'0' && c <= u'9')
            ++digits;
        if (IsAsciiLetter(c))
            ++letters;
    }
    const auto length = int32_t(text.size());
    count_[pcLength] = length;
    count_[pcLowerCase] = lower;
    count_[pcUpperCase] = upper;
    count_[pcDigits] = digits;
    count_[pcOthers] = length - digits - letters;
    TPasswordChecks failed = 0;
    for (int check = 0; check < PasswordCheckCount; ++check) {
        const auto bit = PasswordCheckBit(TPasswordCheck(check));
        if ((enabled_ & bit) && count_[size_t(check)] < minimum_[size_t(check)])
            failed |= bit;
    }
    return failed;
}

TEditPasswordDialog::TEditPasswordDialog(IEditPasswordView& view) : view_(view) {}

bool TEditPasswordDialog::Execute(TPasswordValidator& policy, bool strict, std::string& password) {
    policy_ = &policy;
    strict_ = strict;
    const auto& texts = ResourceTexts().PasswordRequirementTexts;
    for (int row = 0; row < PasswordCheckCount; ++row) {
        std::string label = texts[size_t(row)];
        const size_t at = label.find("%s");
        if (at != std::string::npos)
            label.replace(at, 2, std::to_string(policy.Minimum(TPasswordCheck(row))));
        rows_[size_t(row)].Label = std::move(label);
        rows_[size_t(row)].Visible = (policy.EnabledChecks() & PasswordCheckBit(TPasswordCheck(row))) != 0;
    }
    // Cleared before UpdateIcons, so the rows first show how an empty password fares.
    password_.clear();
    confirm_.clear();
    loginRowVisible_ = false;
    modalResult_ = mrNone;
    UpdateIcons();
    view_.ShowModal(*this);
    policy_ = nullptr;
    // Without an accepted OK the caller's password is left untouched.
    if (modalResult_ != mrOk)
        return false;
    // Validation also works on the trimmed text, so what was checked is what is returned.
    password = Trim(password_);
    return true;
}

void TEditPasswordDialog::UpdateIcons() {
    if (policy_ == nullptr)
        return;
    const TPasswordChecks failed = policy_->Validate(Trim(password_));
    for (int row = 0; row < PasswordCheckCount; ++row)
        rows_[size_t(row)].Met = (failed & PasswordCheckBit(TPasswordCheck(row))) == 0;
    view_.Refresh(*this);
}

void TEditPasswordDialog::SetPassword(std::string_view utf8) {
    password_ = std::string(utf8);
    UpdateIcons();
}

void TEditPasswordDialog::SetConfirm(std::string_view utf8) { confirm_ = std::string(utf8); }

void TEditPasswordDialog::SetLogin(std::string_view utf8) {
    login_ = std::string(utf8);
    UpdateIcons();
}

void TEditPasswordDialog::OkClick() {
    // Compared untrimmed: a trailing blank in just one of the fields is a mismatch.
    if (password_ != confirm_) {
        ShowMessageDialog(InterfaceText(PasswordsDoNotMatchMessage), mtError, mbOKSet);
        return;
    }
    if (loginRowVisible_ && Trim(login_).empty()) {
        ShowMessageDialog(InterfaceText(LoginCannotBeNullMessage), mtError, mbOKSet);
        return;
    }
    if (policy_ == nullptr || policy_->Validate(Trim(password_)) == 0) {
        modalResult_ = mrOk;
        return;
    }
    // A strict policy can't be overridden; otherwise the user may accept a failing password by
    // answering yes, and any other answer leaves modalResult_ as it was.
    if (strict_) {
        ShowMessageDialog(InterfaceText(PasswordNotSecureMessage), mtError, mbOKSet);
        return;
    }
    const std::string question = InterfaceText(PasswordNotSecureMessage) + "\r\n\r\n" +
                                 InterfaceText(IgnorePasswordRequirementsQuestion);
    if (ShowMessageDialog(question, mtWarning, mbYesNoSet) == mrYes)
        modalResult_ = mrOk;
}

void TEditPasswordDialog::CancelClick() { modalResult_ = mrCancel; }

} // namespace oxbrow
