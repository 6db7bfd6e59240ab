// The connection window, the password input dialog, the login dialog and the respondent chooser
// drawn with Qt: each is shown for real and driven through its widgets.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/PasswordPolicy.h"
#include "Client/windows/PasswordRecovery.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SelectRespondent.h"
#include "respondents/AddressBook.h"
#include "respondents/Respondent.h"
#include "session/SingleSignOn.h"
#include "tests/support/FakeConnectionOperations.h"
#include "tests/clientqt/QtLoginDialog.h"
#include "tests/clientqt/WhenShown.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SurveyServerDouble.h"

namespace oxbrow {
namespace {

// Looks through all descendants of parent, not only its direct children, and needs both the object
// name and the class T to match. A widget that was renamed or given another class therefore ends
// in an exception carrying its name instead of a null dereference.
template <class T> T& Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QLatin1String(name));
    if (child == nullptr)
        throw std::runtime_error(std::string("no widget ") + name);
    return *child;
}

// Counts the paint events of the connection window.
class TPaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    // Installed on the application, the filter sees the events of every widget, hence the check on
    // the object name. Child widgets such as the message label get paint events of their own,
    // which are not counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("ConnectionForm"))
            ++paints;
        // False passes the event on; returning true would swallow the paint that the test waits
        // for.
        return false;
    }
};

TEST(ClientWindowsQt, ConnectionWindowIsPaintedBeforeItsActionRunsAndCloses) {
    test::TScriptedMessages messages;
    auto view = CreateQtConnectionView();
    TConnectionForm form(*view);
    test::TFakeOperations operations;
    form.SetManager(&operations, false);
    TPaintCounter counter;
    qApp->installEventFilter(&counter);
    std::string shownMessage;
    // Starts at -1 so that a failure shows its cause: -1 means the action never ran, 0 that it ran
    // before any paint.
    int paintsBeforeAction = -1;
    // Runs inside the faked server call, while the window is still open. Its label has to be read
    // here, because the window is only reachable among the top-level widgets until the form is
    // done with it.
    operations.body = [&] {
        paintsBeforeAction = counter.paints;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("ConnectionForm"))
                shownMessage = Child<QLabel>(*widget, "LbMessage").text().toStdString();
    };
    EXPECT_EQ(form.ProbeServer(), "https://server/");
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(shownMessage, "Connecting...");
    EXPECT_EQ(operations.calls, 1);
    // The window showed its message before the server call held the event loop.
    EXPECT_GE(paintsBeforeAction, 1);
}

// Presses Escape in the connection window as soon as it is shown, before its action can start.
class TEscapeOnShow final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Posting queues the key until control is back in the event loop, so the show is handled
        // first; the queue takes ownership of the event and deletes it.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("ConnectionForm"))
            QCoreApplication::postEvent(watched, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        return false;
    }
};

TEST(ClientWindowsQt, EscapeBeforeTheActionStartsCancelsIt) {
    test::TScriptedMessages messages;
    auto view = CreateQtConnectionView();
    TConnectionForm form(*view);
    test::TFakeOperations operations;
    form.SetManager(&operations, false);
    TEscapeOnShow escape;
    qApp->installEventFilter(&escape);
    // The cancellation reaches the caller as an exception, with no server call made and no message
    // shown.
    EXPECT_THROW(form.ProbeServer(), TCFCancelled);
    qApp->removeEventFilter(&escape);
    EXPECT_EQ(operations.calls, 0);
    EXPECT_TRUE(messages.shownMessages.empty());
    // An override cursor left behind would stay on the whole application, since Qt keeps these on
    // a stack until each one is restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The next action runs.
    EXPECT_EQ(form.ProbeServer(), "https://server/");
    EXPECT_EQ(operations.calls, 1);
}

// The steps for the dialog are registered before Execute, because Execute returns only once the
// dialog has ended. The typed text has a blank at each end, 14 characters, and the 12 without them
// are expected back.
TEST(ClientWindowsQt, PasswordDialogTakesTheConfirmedPassword) {
    test::TScriptedMessages messages;
    auto view = CreateQtEditPasswordView();
    TEditPasswordDialog dialog(*view);
    TPasswordValidator policy;
    WhenShown("EditPasswordDialog", [](QWidget& window) {
        Child<QLineEdit>(window, "EdPassword").setText(QStringLiteral(" Abcdefghij1! "));
        Child<QLineEdit>(window, "EdConfirmPassword").setText(QStringLiteral(" Abcdefghij1! "));
        // The button is found by its exact caption. With a mnemonic, as in "&OK", nothing would be
        // clicked and the dialog would stay open.
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text() == QLatin1String("OK"))
                button->click();
    });
    std::string password;
    ASSERT_TRUE(dialog.Execute(policy, true, password));
    EXPECT_EQ(password, "Abcdefghij1!");
    EXPECT_TRUE(messages.shownMessages.empty());
}

TEST(ClientWindowsQt, LoginDialogTakesTheTypedLogin) {
    test::TScriptedMessages messages;
    TQtLoginDialog login;
    TPasswordDlg& dialog = login.Dialog;
    WhenShown("PasswordDlg", [](QWidget& window) {
        // No services were set on this dialog, so the panel stays hidden and the choice falls to
        // the built-in service, as checked at the end.
        EXPECT_FALSE(Child<QWidget>(window, "pnlWS").isVisible());
        Child<QLineEdit>(window, "EdLogin").setText(QStringLiteral("alice"));
        Child<QLineEdit>(window, "EdPassword").setText(QStringLiteral("secret"));
        Child<QPushButton>(window, "BtnOK").click();
    });
    EXPECT_EQ(dialog.Execute("https://server/soap", false), 1);
    EXPECT_EQ(dialog.Login(), "alice");
    EXPECT_EQ(dialog.Password(), "secret");
    EXPECT_EQ(dialog.ChosenService(), BuiltInServiceName);
}

TEST(ClientWindowsQt, RespondentChooserSortsByHeaderAndReturnsTheSelection) {
    TAdressBook book;
    std::vector<std::unique_ptr<TRespondent>> people;
    TGroup& contacts = *book.Root().GroupAt(0);
    for (const char* name : {"Zoe", "Anna", "Max"}) {
        auto person = std::make_unique<TRespondent>();
        // Taken before the person joins the list, so the IDs run from 1: Zoe 1, Anna 2, Max 3.
        person->ID = int32_t(people.size()) + 1;
        person->FirstName = name;
        // The group gets a plain pointer, keyed by the ID as text. This has to come before the
        // move below, which leaves person null.
        contacts.Members.Add(std::to_string(person->ID), person.get());
        people.push_back(std::move(person));
    }
    auto view = CreateQtSelectRespondentView();
    TSelectNewRespondent dialog(*view);
    std::vector<std::string> shown;
    WhenShown("SelectNewRespondent", [&](QWidget& window) {
        auto& groups = Child<QComboBox>(window, "CBGroups");
        // Setting the index in code does not emit activated, which Qt keeps for a choice by the
        // user, so the signal is emitted by hand. The header click further down is imitated in the
        // same way.
        groups.setCurrentIndex(1);
        emit groups.activated(1);
        auto& list = Child<QTreeWidget>(window, "LVRespondent");
        emit list.header()->sectionClicked(1); // first name, ascending
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            shown.push_back(list.topLevelItem(i)->text(1).toStdString());
        // Sorted, row 2 is Zoe; in the order of insertion it would be Max. Getting Zoe back shows
        // that the selection follows the sorted rows.
        list.topLevelItem(2)->setSelected(true);
        Child<QPushButton>(window, "BtnOK").click();
    });
    const auto chosen = dialog.Execute(book, nullptr, true, false, nullptr, false);
    EXPECT_EQ(shown, (std::vector<std::string>{"Anna", "Max", "Zoe"}));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]->FirstName, "Zoe");
}

// The identity provider's page (served by the survey-server double) posts its assertion as soon as
// it loads: the dialog takes the post over, sends it itself and ends with the session cookie.
TEST(ClientWindowsQt, LoginDialogTakesOverTheAssertionPostOfTheBrowser) {
    test::TSurveyServerDouble server("K7Q2M9X4B8N3V6C1Z5L0P2R8T4Y6W9A3");
    test::TScriptedMessages messages;
    TQtLoginDialog login;
    TPasswordDlg& dialog = login.Dialog;
    TSSOWebServiceCollec services;
    auto campus = std::make_unique<TSSOWebService>();
    campus->WSN = "Campus";
    campus->AUTH = 1;
    campus->LOGPG = server.BaseURL() + "/idp/login";
    services.Add("Campus", campus.release());
    dialog.SetServices(&services);
    // Ends the dialog should the hand-over never come.
    QTimer::singleShot(30000, qApp, [] {
        // Only a visible dialog is rejected. The lambda captures nothing, so a timer that fires
        // after the test has ended touches none of its locals.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("PasswordDlg") && widget->isVisible())
                static_cast<QDialog*>(widget)->reject();
    });
    EXPECT_EQ(dialog.Execute("https://server/soap", false), 1);
    EXPECT_EQ(dialog.ChosenService(), "Campus");
    // The session cookie comes back in two parts, its name as the user and its value as the token.
    EXPECT_EQ(dialog.SSOUser(), "_shibsession_7361");
    EXPECT_EQ(dialog.SSOToken(), "TOKEN-UEFC");
    EXPECT_TRUE(messages.shownMessages.empty());
    // The page was fetched by the browser; the assertion was posted once, by the dialog.
    const std::string calls = server.Calls();
    EXPECT_NE(calls.find("GET /idp/login"), std::string::npos) << calls;
    // The second search starts one character after the first hit, so it finds a repeated post and
    // not the same one again.
    const size_t post = calls.find("POST /Shibboleth.sso/SAML2/POST");
    ASSERT_NE(post, std::string::npos) << calls;
    EXPECT_EQ(calls.find("POST /Shibboleth.sso/SAML2/POST", post + 1), std::string::npos) << calls;
}

} // namespace
} // namespace oxbrow
