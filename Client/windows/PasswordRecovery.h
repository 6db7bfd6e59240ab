#pragma once
// The password recovery window: asks for the login of a user who forgot the password. The login
// dialog opens it and, on OK, has the server send a reset link for the login typed.
#include <cstdint>
#include <string>
#include <string_view>

#include "Client/windows/MessageBoxPort.h"

namespace oxbrow {

// Modal results of the window are the message box's button results (mrNone, mrOk, mrCancel).

inline constexpr int PasswordRecoveryWidth = 306;
inline constexpr int PasswordRecoveryHeight = 162;
inline constexpr size_t PasswordRecoveryLoginMaxLength = 255;
// The modification type of a recovery request.
inline constexpr int32_t PasswordRecoveryModificationType = 2;

class TPasswordRecoveryForm;

// The window drawn on screen.
class IPasswordRecoveryView {
public:
    virtual ~IPasswordRecoveryView() = default;
    // Shows the window modally with the focus in the login field; OK (also Enter) calls
    // BtnOKClick, Cancel (also Escape and closing the window) BtnCancelClick; typing calls
    // SetLogin. Returns when the form has a modal result.
    virtual void ShowModal(TPasswordRecoveryForm& form) = 0;
};

class TPasswordRecoveryForm {
public:
    explicit TPasswordRecoveryForm(IPasswordRecoveryView& view);

    // Takes the texts from the interface language's resource texts.
    void FormCreate();
    // Empties the modal result, shows the window and returns its modal result.
    int ShowModalAndFocus();
    void BtnOKClick() { modalResult_ = mrOk; }
    void BtnCancelClick() { modalResult_ = mrCancel; }

    // The login field, in the code page: at most 255 characters (a longer text is cut).
    void SetLogin(std::string_view text);
    const std::string& Login() const { return login_; }

    int ModalResult() const { return modalResult_; }
    const std::string& Caption() const { return caption_; }
    const std::string& HeaderText() const { return header_; }
    const std::string& LoginLabel() const { return loginLabel_; }
    const std::string& OKText() const { return okText_; }
    const std::string& CancelText() const { return cancelText_; }

private:
    IPasswordRecoveryView& view_;
    std::string caption_ = "Reset your password";
    std::string header_ = "Enter your login and we will send you a link to reset your password.";
    std::string loginLabel_ = "User Login";
    std::string okText_ = "OK";
    std::string cancelText_ = "Cancel";
    std::string login_;
    int modalResult_ = mrNone;
};

// What the login dialog tells the user after a recovery request: the server's result and the
// lock-out minutes it sent back. A lock-out also disables the "Forgot your password" link.
struct TPasswordRecoveryOutcome {
    std::string Message;
    bool DisableLink = false;
};
TPasswordRecoveryOutcome PasswordRecoveryOutcome(int32_t result, int32_t lockMinutesRemaining);

} // namespace oxbrow
