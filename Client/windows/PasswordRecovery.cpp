/*
 * Holds the state of the password recovery window and turns the server's reply into a message.
 * FormCreate replaces the built-in texts with those of the interface language, ShowModalAndFocus
 * lets the view drive the form until it has a result, and PasswordRecoveryOutcome works on its own
 * afterwards, from the reply alone.
 */
#include "Client/windows/PasswordRecovery.h"

#include "Commun/ResourceTexts.h"

namespace oxbrow {

namespace {

// Positions in PasswordRecoveryTexts: the order here must match the order of that table.
enum : size_t {
    prtHeader,
    prtCaption,
    prtCancel,
    prtOK,
    prtLogin,
    prtJailed,
    prtLinkSent,
    prtNoAddress,
    prtUnreachable,
    prtUnknown,
};

const std::string& Text(size_t index) { return ResourceTexts().PasswordRecoveryTexts[index]; }

} // namespace

TPasswordRecoveryForm::TPasswordRecoveryForm(IPasswordRecoveryView& view) : view_(view) {}

void TPasswordRecoveryForm::FormCreate() {
    header_ = Text(prtHeader);
    caption_ = Text(prtCaption);
    cancelText_ = Text(prtCancel);
    okText_ = Text(prtOK);
    loginLabel_ = Text(prtLogin);
}

int TPasswordRecoveryForm::ShowModalAndFocus() {
    modalResult_ = mrNone;
    view_.ShowModal(*this);
    // A view that returns without pressing a button counts as Cancel.
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

void TPasswordRecoveryForm::SetLogin(std::string_view text) {
    login_ = std::string(text.substr(0, PasswordRecoveryLoginMaxLength));
}

TPasswordRecoveryOutcome PasswordRecoveryOutcome(int32_t result, int32_t lockMinutesRemaining) {
    TPasswordRecoveryOutcome outcome;
    // A lock-out outranks the result: result 0 with 15 minutes gives the jailed text, not the link
    // text.
    if (lockMinutesRemaining > 0) {
        outcome.Message = Text(prtJailed);
        const size_t at = outcome.Message.find("%d");
        if (at != std::string::npos)
            outcome.Message.replace(at, 2, std::to_string(lockMinutesRemaining));
        outcome.DisableLink = true;
        return outcome;
    }
    switch (result) {
    case 0:
    case 2:
        outcome.Message = Text(prtLinkSent);
        break;
    case 1:
        outcome.Message = Text(prtNoAddress);
        break;
    case 3:
        outcome.Message = Text(prtUnreachable);
        break;
    default:
        outcome.Message = Text(prtUnknown);
        break;
    }
    return outcome;
}

} // namespace oxbrow
