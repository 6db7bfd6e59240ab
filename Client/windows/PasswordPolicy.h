#pragma once
// The password policy (minimum counts of lower-case, upper-case, digit and other characters and
// of the length) and the password input dialog that checks a new password against it live.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace oxbrow {

// Checks of the policy, as bits of a set.
enum TPasswordCheck : uint8_t { pcLowerCase = 0, pcUpperCase = 1, pcLength = 2, pcDigits = 3, pcOthers = 4 };
using TPasswordChecks = uint8_t;
constexpr TPasswordChecks PasswordCheckBit(TPasswordCheck check) { return TPasswordChecks(1u << check); }
inline constexpr int PasswordCheckCount = 5;

class TPasswordValidator {
public:
    // The defaults: one lower-case, one upper-case, one digit, one other character, 12 in all.
    TPasswordValidator() : TPasswordValidator(1, 1, 1, 1, 12) {}
    TPasswordValidator(int32_t minLowerCase, int32_t minUpperCase, int32_t minDigits, int32_t minOthers,
                       int32_t minLength);

    // The failed checks of a UTF-8 password (empty: valid). Also keeps the password's counts.
    TPasswordChecks Validate(std::string_view utf8Password);

    // The checks whose minimum is above 0.
    TPasswordChecks EnabledChecks() const { return enabled_; }
    int32_t Minimum(TPasswordCheck check) const { return minimum_[check]; }
    // The counts of the last validated password.
    int32_t Count(TPasswordCheck check) const { return count_[check]; }

private:
    std::array<int32_t, PasswordCheckCount> minimum_{};
    std::array<int32_t, PasswordCheckCount> count_{};
    TPasswordChecks enabled_ = 0;
};

// Message texts of the dialog.
inline constexpr const char* PasswordsDoNotMatchMessage = "Passwords do not match.";
inline constexpr const char* LoginCannotBeNullMessage = "Login cannot be null";
inline constexpr const char* PasswordNotSecureMessage = "The password does not meet security requirements.";
inline constexpr const char* IgnorePasswordRequirementsQuestion = "Ignore password security requirements?";

class TEditPasswordDialog;

// The window drawn on screen.
class IEditPasswordView {
public:
    virtual ~IEditPasswordView() = default;
    // Shows the dialog modally: typing calls SetPassword, SetConfirm and SetLogin, OK calls
    // OkClick, Cancel (also Escape and the close box) CancelClick. Returns once the dialog has a
    // modal result; reads rows, icons and visibility from the dialog.
    virtual void ShowModal(TEditPasswordDialog& dialog) = 0;
    // The dialog's state changed (an icon, a field emptied) while it is shown.
    virtual void Refresh(TEditPasswordDialog& /*dialog*/) {}
};

class TEditPasswordDialog {
public:
    explicit TEditPasswordDialog(IEditPasswordView& view);

    // Prepares the dialog for the policy, shows it and, on OK, gives the password without leading
    // and trailing blanks (UTF-8). strict: a password that fails the policy is never taken.
    bool Execute(TPasswordValidator& policy, bool strict, std::string& password);

    // Fields (UTF-8); each change validates the trimmed password again.
    void SetPassword(std::string_view utf8);
    void SetConfirm(std::string_view utf8);
    void SetLogin(std::string_view utf8);
    // OK: checks the fields in order and closes when they pass.
    void OkClick();
    void CancelClick();

    // The requirement rows, in the order lower case, upper case, length, digits, others.
    struct TRequirementRow {
        std::string Label;
        bool Visible = false;
        bool Met = false; // icon 0 when met, 1 when failed
    };
    const std::array<TRequirementRow, PasswordCheckCount>& Rows() const { return rows_; }
    int IconIndex(int row) const { return rows_[size_t(row)].Met ? 0 : 1; }

    const std::string& Caption() const { return caption_; }
    bool LoginRowVisible() const { return loginRowVisible_; }
    void SetLoginRowVisible(bool visible) { loginRowVisible_ = visible; }
    const std::string& Password() const { return password_; }
    const std::string& Confirm() const { return confirm_; }
    const std::string& Login() const { return login_; }
    int ModalResult() const { return modalResult_; }

private:
    void UpdateIcons();

    IEditPasswordView& view_;
    TPasswordValidator* policy_ = nullptr;
    bool strict_ = true;
    std::string caption_ = "Input password";
    std::array<TRequirementRow, PasswordCheckCount> rows_;
    bool loginRowVisible_ = false;
    std::string password_, confirm_, login_;
    int modalResult_ = 0;
};


} // namespace oxbrow
