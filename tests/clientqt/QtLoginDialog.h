// The login dialog drawn with Qt, over a connection window that shows nothing.
#pragma once

#include <memory>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/PasswordRecovery.h"
#include "Client/windows/QtViews.h"

namespace oxbrow {

struct TQtLoginDialog {
    std::unique_ptr<IPasswordDlgView> View = CreateQtPasswordDlgView();
    std::unique_ptr<IPasswordRecoveryView> RecoveryView = CreateQtPasswordRecoveryView();
    THeadlessConnectionView ConnectionView;
    TConnectionForm Connection{ConnectionView};
    TPasswordDlg Dialog{*View, Connection, *RecoveryView};
};

} // namespace oxbrow
