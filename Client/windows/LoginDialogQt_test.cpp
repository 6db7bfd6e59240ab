// The login dialog drawn with Qt, shown again and again as the login loop does.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/PasswordRecovery.h"
#include "Client/windows/QtViews.h"
#include "tests/clientqt/QtLoginDialog.h"
#include "tests/clientqt/WhenShown.h"
#include "tests/support/ScriptedMessages.h"

namespace oxbrow {
namespace {

QPushButton& OkButton(QWidget& window) {
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("BtnOK"));
    if (ok == nullptr)
        throw std::runtime_error("no OK button");
    return *ok;
}

// After five OK presses in a run, each showing starts with OK disabled, and the dialog's own timer
// gives it back 30 seconds later (here: once that timer is found running, it is made to fire now).
TEST(LoginDialogQt, OkComesBackAfterTheThrottle) {
    test::TScriptedMessages messages;
    TQtLoginDialog login;
    TPasswordDlg& dialog = login.Dialog;
    for (int press = 1; press <= 5; ++press) {
        WhenShown("PasswordDlg", [](QWidget& window) {
            EXPECT_TRUE(OkButton(window).isEnabled());
            OkButton(window).click();
        });
        ASSERT_EQ(dialog.Execute("https://server/soap", false), 1) << press;
    }

    bool disabledAtFirst = false;
    int throttle = 0;
    WhenShown("PasswordDlg", [&](QWidget& window) {
        disabledAtFirst = !OkButton(window).isEnabled();
        for (QTimer* timer : window.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            if (timer->isActive()) {
                throttle = timer->interval();
                timer->start(0);
            }
        // OK is pressed once it is enabled again; should it never be, the dialog is cancelled.
        auto* poll = new QTimer(&window);
        int ticks = 0;
        QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, ticks]() mutable {
            if (OkButton(window).isEnabled()) {
                poll->stop();
                OkButton(window).click();
            } else if (++ticks > 100) {
                poll->stop();
                static_cast<QDialog&>(window).reject();
            }
        });
        poll->start(20);
    });
    EXPECT_EQ(dialog.Execute("https://server/soap", false), 1);
    EXPECT_TRUE(disabledAtFirst);
    EXPECT_EQ(throttle, LoginOkThrottleMs);
}

} // namespace
} // namespace oxbrow
