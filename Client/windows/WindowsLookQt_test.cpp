// How the client's windows look under a real display: dimmed commands, status-list headers that
// show their whole captions, questions in front of the connection window, dialogs the user cannot
// stretch.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/ConnectionProbe.h"
#include "Client/windows/InterfaceLanguage.h"
#include "Client/windows/KeyboardSelect.h"
#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/MessageBox.h"
#include "Client/windows/PasswordPolicy.h"
#include "Client/windows/PasswordRecovery.h"
#include "Client/windows/ProgressBarForm.h"
#include "Client/windows/PromptServerURL.h"
#include "Client/windows/SelectRespondent.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SurveyWindow.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UserAccount.h"
#include "session/OxbrowInfo.h"
#include "session/UserAccountBackup.h"
#include "session/SingleSignOn.h"
#include "survey/Survey.h"
#include "tests/clientqt/NoServerProbe.h"
#include "tests/clientqt/OneCampaignStore.h"
#include "tests/clientqt/QtLoginDialog.h"
#include "tests/clientqt/WhenShown.h"
#include "tests/support/FakeConnectionOperations.h"

// Sizes in failure messages as width x height.
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// How far the drawing of a widget strays from the background it stands on (the top-left pixel):
// the contrast of its caption.
int CaptionContrast(QWidget& widget) {
    const QImage image = widget.parentWidget()->grab(widget.geometry()).toImage();
    const QColor background = image.pixelColor(1, 1);
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            most = std::max(most, std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                      std::abs(c.blue() - background.blue()));
        }
    return most;
}

// A main window over a store with one account, survey 12 and campaign 3 holding two statuses.
class MainWindowLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("oxbrow_look_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string folder = dir_.string() + "/";
        // Its answer date is shown with its time.
        auto backup = OneCampaignStore(folder, {"Clark", "Adams"}, people_, "202612171252");
        main_ = std::make_unique<TMainMobile>(folder, TMainWindowCommands{});
        main_->FormCreate();
        main_->ClientInfo().Accounts.Add("7", new TUAInfo(folder, std::move(backup)));
        main_->FillAccountList();
        main_->SelectAccount(0);
        window_.reset(CreateQtMainWindow(*main_, nullptr));
    }
    void TearDown() override {
        window_.reset();
        main_.reset();
        fs::remove_all(dir_);
    }
    QToolButton& ToolButtonOf(const char* actionName) {
        auto* action = window_->findChild<QAction*>(QLatin1String(actionName));
        auto* toolbar = window_->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        return *static_cast<QToolButton*>(toolbar->widgetForAction(action));
    }

    fs::path dir_;
    std::vector<std::unique_ptr<TRespondent>> people_;
    std::unique_ptr<TMainMobile> main_;
    std::unique_ptr<QMainWindow> window_;
};

TEST_F(MainWindowLookTest, CommandsThatCannotRunLookDimmedInEveryTheme) {
    window_->show();
    SetConnected(false);
    QApplication::processEvents();
    QTimer::singleShot(300, qApp, [] { QApplication::exit(); });
    QApplication::exec(); // the idle update enables the commands
    QToolButton& connection = ToolButtonOf("TALoadNewAccountInfo"); // needs a connection
    QToolButton& add = ToolButtonOf("TANewRespondentStatus");       // needs the account's right to add
    QToolButton& options = *window_->findChild<QToolButton*>(QStringLiteral("TBOptions"));
    ASSERT_FALSE(connection.isEnabled());
    ASSERT_FALSE(add.isEnabled());
    ASSERT_TRUE(options.isEnabled());
    for (int theme : {0, 1, 4}) { // "Blue", "Black", "Pink"
        for (QAction* entry : window_->findChildren<QAction*>())
            if (entry->isCheckable() && entry->text() == QString::fromStdString(ThemeMenuCaption(theme)))
                entry->trigger();
        const int enabled = CaptionContrast(options);
        EXPECT_LT(CaptionContrast(connection), enabled * 3 / 4) << "theme " << theme;
        EXPECT_LT(CaptionContrast(add), enabled * 3 / 4) << "theme " << theme;
    }
    // The connection icon's hint is in the interface's language.
    auto* icon = window_->findChild<QLabel*>(QStringLiteral("ImgConnection"));
    EXPECT_EQ(icon->toolTip().toStdString(), "No connection available");
}

// Every header shows its whole caption, and a wide list gives its first column what the others
// leave (all but 750 pixels in the main window, all but 730 in the survey window).
void ExpectWholeCaptions(QHeaderView& header) {
    ASSERT_GT(header.count(), 0);
    for (int c = 0; c < header.count(); ++c) {
        const QString caption = header.model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header.sectionSize(c), header.fontMetrics().horizontalAdvance(caption) + 8)
            << caption.toStdString();
    }
}

// A status list also keeps each cell whole, on one line (an answer date is neither broken in two
// nor cut).
void ExpectWholeCaptions(QTableView& list) {
    ExpectWholeCaptions(*list.horizontalHeader());
    EXPECT_FALSE(list.wordWrap());
    const QFontMetrics metrics(list.font());
    for (int r = 0; r < list.model()->rowCount(); ++r)
        for (int c = 0; c < list.model()->columnCount(); ++c) {
            const QString text = list.model()->index(r, c).data().toString();
            EXPECT_GE(list.columnWidth(c), metrics.horizontalAdvance(text) + 6) << text.toStdString();
        }
}

TEST_F(MainWindowLookTest, StatusListHeadersAreWholeAndTheFirstColumnTakesTheRoom) {
    window_->resize(1300, 700);
    window_->show();
    QApplication::processEvents();
    auto& list = *window_->findChild<QTableView*>(QStringLiteral("LVRespondentStatus"));
    ASSERT_GT(list.width(), 800);
    ExpectWholeCaptions(list);
    EXPECT_EQ(list.columnWidth(0), list.width() - 750);
    // Also after the list is laid out anew for another campaign, and when the window grows.
    main_->SelectCampaign(0);
    window_->resize(1500, 700);
    QApplication::processEvents();
    QTimer::singleShot(300, qApp, [] { QApplication::exit(); });
    QApplication::exec();
    ExpectWholeCaptions(list);
    EXPECT_EQ(list.columnWidth(0), list.width() - 750);
}

TEST(SurveyWindowLook, ContactListHeadersAreWholeAndTheFirstColumnTakesTheRoom) {
    TLocalHTMLEngine engine;
    TSurveyWindow window(engine);
    auto view = CreateQtSurveyWindowView(window);
    auto& dialog = dynamic_cast<QDialog&>(*view);
    dialog.resize(1200, 800);
    auto* label = dialog.findChild<QPushButton*>(QStringLiteral("LbSetSurvey"));
    window.TogglePanel();
    view->Refresh();
    dialog.show();
    label->show();
    dialog.findChild<QWidget*>(QStringLiteral("PSetSurvey"))->show();
    QApplication::processEvents();
    view->Refresh();
    auto& list = *dialog.findChild<QTableView*>(QStringLiteral("LVRespondentStatus"));
    ASSERT_GT(list.width(), 780);
    ExpectWholeCaptions(list);
    EXPECT_EQ(list.columnWidth(0), list.width() - 730);
    dialog.hide();
}

// A question asked while the connection window (which stays on top) runs its action belongs to
// that window and stays on top as well, so that it is never hidden behind it.
TEST(ConnectionWindowLook, ItsRetryQuestionComesInFront) {
    auto messages = CreateQtMessageBoxPort();
    IMessageBoxPort* previous = SetMessageBoxPort(messages.get());
    auto view = CreateQtConnectionView();
    TConnectionForm form(*view);
    test::TFakeOperations operations;
    form.SetManager(&operations, false);
    bool asked = false;
    QWidget* connectionWindow = nullptr;
    QWidget* question = nullptr;
    bool questionOnTop = false;
    operations.body = [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("ConnectionForm") && widget->isVisible())
                connectionWindow = widget;
        auto* timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget != connectionWindow && qobject_cast<QDialog*>(widget) != nullptr && widget->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    question = widget;
                    questionOnTop = widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                                    widget->windowHandle() != nullptr && connectionWindow != nullptr &&
                                    widget->windowHandle()->transientParent() == connectionWindow->windowHandle();
                    static_cast<QDialog*>(widget)->reject();
                    return;
                }
        });
        timer->start();
        asked = TConnectionForm::AskRetryConnection("The server did not answer.");
    };
    form.ProbeServer();
    SetMessageBoxPort(previous);
    ASSERT_NE(connectionWindow, nullptr);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(questionOnTop);
    EXPECT_FALSE(asked);
}

// A message's lines start at the margin whichever way its text breaks them.
TEST(MessageBoxLook, EveryLineStartsAtTheMargin) {
    auto messages = CreateQtMessageBoxPort();
    IMessageBoxPort* previous = SetMessageBoxPort(messages.get());
    std::vector<std::string> shown;
    for (const char* text : {"Delete this account?\n\rContinue?", "Saved.\r\n\r\nContinue?", "One\rTwo"}) {
        WhenShown("MessageForm", [&shown](QWidget& window) {
            for (QLabel* label : window.findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    shown.push_back(label->text().toStdString());
            DismissShown(window);
        });
        ShowMessageDialog(text, mtWarning, mbOKSet);
    }
    SetMessageBoxPort(previous);
    EXPECT_EQ(shown, (std::vector<std::string>{"Delete this account?\nContinue?", "Saved.\n\nContinue?", "One\nTwo"}));
}

// The respondent chooser's columns are as wide as its list says, and never narrower than their
// captions.
TEST(RespondentChooserLook, HeadersAreWhole) {
    TAdressBook book;
    TRespondent person;
    person.ID = 1;
    person.FirstName = "Anna";
    book.Root().GroupAt(0)->Members.Add("1", &person);
    auto view = CreateQtSelectRespondentView();
    TSelectNewRespondent chooser(*view);
    bool looked = false;
    WhenShown("SelectNewRespondent", [&](QWidget& window) {
        auto& list = *window.findChild<QTreeWidget*>(QStringLiteral("LVRespondent"));
        ExpectWholeCaptions(*list.header());
        for (size_t c = 0; c < chooser.Columns().size(); ++c)
            EXPECT_GE(list.header()->sectionSize(int(c)), chooser.Columns()[c].Width) << c;
        looked = true;
        static_cast<QDialog&>(window).reject();
    });
    chooser.Execute(book, nullptr, true, false, nullptr, false);
    EXPECT_TRUE(looked);
}

// A dialog has a dialog frame: it keeps the size of what it shows, and the window manager, told
// that its smallest and largest sizes are one, draws no resize handle along its bottom edge.
struct TShownSize {
    std::string Name;
    QSize Size, Minimum, Maximum, Needed;
    int TitleWidth = 0; // of its title's text
};

TShownSize SizeOf(QWidget& window) {
    QWindow* handle = window.windowHandle();
    return {window.objectName().toStdString(),
            window.size(),
            handle != nullptr ? handle->minimumSize() : QSize(),
            handle != nullptr ? handle->maximumSize() : QSize(),
            window.minimumSizeHint(),
            window.fontMetrics().horizontalAdvance(window.windowTitle())};
}

// Notes the size of the visible window of that name once shown, then closes it.
void NoteAndClose(const char* name, std::vector<TShownSize>& shown) {
    WhenShown(name, [&shown](QWidget& window) {
        shown.push_back(SizeOf(window));
        DismissShown(window);
    });
}

TEST(DialogLook, EveryDialogKeepsTheSizeOfWhatItShows) {
    auto messagePort = CreateQtMessageBoxPort();
    IMessageBoxPort* previous = SetMessageBoxPort(messagePort.get());
    std::vector<TShownSize> shown;

    NoteAndClose("MessageForm", shown);
    ShowMessageDialog("Answer modification is not permitted in this campaign.", mtWarning, mbOKSet);

    auto keyboardView = CreateQtKeyboardSelectView();
    TVirtKeybForm keyboard(*keyboardView);
    NoteAndClose("VirtKeybForm", shown);
    keyboard.Execute(0);

    auto languageView = CreateQtLanguageSelectView();
    NoteAndClose("LanguageForm", shown);
    languageView->ShowModal({{"ENU", "English"}, {"FRA", "Fran\xc3\xa7" "ais"}}, 0);

    NoteAndClose("AboutBox", shown);
    ShowQtAboutBox();
    // Not modal: it is shown from the event loop.
    for (int waited = 0; shown.size() < 4 && waited < 5000; waited += 20) {
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
    }

    auto passwordView = CreateQtEditPasswordView();
    TEditPasswordDialog password(*passwordView);
    TPasswordValidator policy;
    std::string typed;
    NoteAndClose("EditPasswordDialog", shown);
    password.Execute(policy, true, typed);

    TNoProbe probe;
    auto promptView = CreateQtPromptServerURLView();
    TPromptServerURL prompt(probe, *promptView);
    NoteAndClose("PromptServerURL", shown);
    promptView->ShowModal(prompt);

    auto recoveryView = CreateQtPasswordRecoveryView();
    TPasswordRecoveryForm recovery(*recoveryView);
    NoteAndClose("PasswordRecoveryForm", shown);
    recovery.ShowModalAndFocus();

    // The login dialog takes the sizes its controller gives it: its design size, and the browser's
    // 800 x 600 for a sign-in in the browser.
    TQtLoginDialog login;
    NoteAndClose("PasswordDlg", shown);
    login.Dialog.Execute("https://server/soap", false);
    TSSOWebServiceCollec services;
    auto campus = std::make_unique<TSSOWebService>();
    campus->WSN = "Campus";
    campus->AUTH = 1;
    campus->LOGPG = "about:blank";
    services.Add("Campus", campus.release());
    TQtLoginDialog browserLogin;
    browserLogin.Dialog.SetServices(&services);
    NoteAndClose("PasswordDlg", shown);
    browserLogin.Dialog.Execute("https://server/soap", false);

    auto progressView = CreateQtProgressView();
    TProgressBarForm progress(*progressView);
    progress.StartProgress(10);
    QSize atStart;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ProgressBarForm") && widget->isVisible())
            atStart = widget->size();
    progress.StepProgress(10);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ProgressBarForm") && widget->isVisible())
            shown.push_back(SizeOf(*widget));
    progress.StopProgress();
    SetMessageBoxPort(previous);

    const std::vector<std::string> expected = {"MessageForm",   "VirtKeybForm",         "LanguageForm",
                                               "AboutBox",      "EditPasswordDialog",   "PromptServerURL",
                                               "PasswordRecoveryForm", "PasswordDlg", "PasswordDlg",
                                               "ProgressBarForm"};
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const TShownSize& s = shown[i];
        EXPECT_EQ(s.Name, expected[i]);
        EXPECT_EQ(s.Minimum, s.Size) << s.Name;
        EXPECT_EQ(s.Maximum, s.Size) << s.Name;
        // Nothing in it is squeezed below what it needs, and its title shows whole beside the
        // frame's icon and buttons.
        EXPECT_EQ(s.Size.expandedTo(s.Needed), s.Size) << s.Name;
        EXPECT_GE(s.Size.width(), s.TitleWidth + 100) << s.Name;
    }
    EXPECT_EQ(shown[8].Size, QSize(800, 600));
    // "100" takes no more room than "0" did.
    EXPECT_EQ(shown[9].Size, atStart);
}

} // namespace
} // namespace oxbrow
