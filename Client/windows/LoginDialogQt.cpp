// The login dialog drawn with Qt widgets; single-sign-on services that sign in through a browser
// show their pages in an embedded web view. The post of a SAML assertion is not let through: a
// script in each page hands the form's fields over, and the dialog posts them itself.
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineCookieStore>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "Client/windows/EventGuard.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

// The console message that hands a post over: the marker, a blank, then {"url": .., "body": ..}.
constexpr const char* HandOverMarker = "oxbrow-saml-post";

// Every form posted to a ".../SAML2/POST" address is not sent: its address and its fields, encoded
// as the browser would send them, are handed over as a console message (the web view gives no
// post data with a navigation).
constexpr const char* HandOverScript = R"JS(
(function () {
  function samlTarget(form) {
    var action = form.action || '';
    return action.toUpperCase().endsWith('/SAML2/POST');
  }
  function handOver(form) {
    var body = new URLSearchParams(new FormData(form)).toString();
    console.info('oxbrow-saml-post ' + JSON.stringify({url: form.action, body: body}));
  }
  var submit = HTMLFormElement.prototype.submit;
  HTMLFormElement.prototype.submit = function () {
    if (samlTarget(this)) { handOver(this); return; }
    return submit.call(this);
  };
  document.addEventListener('submit', function (event) {
    if (samlTarget(event.target)) { event.preventDefault(); handOver(event.target); }
  }, true);
})();
)JS";

// Brings the web view's events to TPasswordDlg::BeforeNavigate by two routes: ordinary
// navigations, known by address only, and SAML posts, which arrive with their body as a console
// message from the injected script. After a cancelled navigation or a handed-over post, handled_
// lets the view close the dialog if it now has its result.
class TLoginPage : public QWebEnginePage {
public:
    TLoginPage(QWebEngineProfile* profile, QObject* parent, TPasswordDlg& dialog, std::function<void()> handled)
        : QWebEnginePage(profile, parent), dialog_(dialog), handled_(std::move(handled)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        TBrowserNavigation navigation;
        navigation.URL = url.toString().toStdString();
        bool cancelled = false;
        // When GuardEvent answers false the navigation is refused too, rather than let through
        // undecided.
        if (!GuardEvent("Sign-in page", [&] { cancelled = dialog_.BeforeNavigate(navigation); }))
            cancelled = true;
        // Runs from the event loop, after this call has returned to the web engine. With the page
        // as context, the call is dropped if the page is destroyed first.
        if (cancelled)
            QTimer::singleShot(0, this, handled_);
        return !cancelled;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        // Must stay equal to the text the script writes, blank included. Console messages that do
        // not start with it are ignored.
        const QString marker = QString::fromLatin1(HandOverMarker) + QLatin1Char(' ');
        if (!message.startsWith(marker))
            return;
        // Text that is not valid JSON gives an empty object, hence an empty address, which
        // BeforeNavigate turns down without posting.
        const QJsonObject post = QJsonDocument::fromJson(message.mid(marker.size()).toUtf8()).object();
        TBrowserNavigation navigation;
        navigation.URL = post.value(QStringLiteral("url")).toString().toStdString();
        navigation.PostData = post.value(QStringLiteral("body")).toString().toStdString();
        // The script encodes the fields with URLSearchParams, so the matching content type has to
        // be stated here; the default post copies it to the HTTP client.
        navigation.Headers = {"Content-Type: application/x-www-form-urlencoded"};
        // Posted (and any message shown) once the web engine's call has returned.
        QTimer::singleShot(0, this, [this, navigation] {
            // Works on the lambda's own copy of the navigation, as the local one is gone by then.
            // The answer is not needed: the script has already held back the browser's own post.
            GuardEvent("Sign-in page", [&] { dialog_.BeforeNavigate(navigation); });
            handled_();
        });
    }

private:
    TPasswordDlg& dialog_;
    std::function<void()> handled_;
};

// Draws the state of TPasswordDlg and sends the user's actions back to it. The widgets are built
// anew for each ShowModal and belong to a QDialog on its stack, so their pointers hold only while
// dialog_ is set. Calls may also come before the window exists: the size and the timer delay are
// then remembered and applied once it does.
class TQtPasswordDlgView final : public IPasswordDlgView {
public:
    void ShowModal(TPasswordDlg& form) override {
        QDialog dialog(QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("PasswordDlg"));
        dialog.setWindowTitle(WordedCaption(LoginDialogCaption));
        dialog_ = &dialog;
        auto* layout = new QVBoxLayout(&dialog);
        fields_ = new QWidget(&dialog);
        auto* fieldsLayout = new QVBoxLayout(fields_);
        fieldsLayout->addWidget(new QLabel(WordedCaption(LoginDialogExplanation), fields_));
        fieldsLayout->addWidget(new QLabel(WordedCaption("User login:"), fields_));
        login_ = new QLineEdit(QString::fromStdString(form.Login()), fields_);
        login_->setObjectName(QStringLiteral("EdLogin"));
        // Qt counts UTF-16 units, the controller characters, so a character outside the basic
        // plane uses up two of the 255 here and one there.
        login_->setMaxLength(int(LoginFieldMaxLength));
        fieldsLayout->addWidget(login_);
        fieldsLayout->addWidget(new QLabel(WordedCaption("Password"), fields_));
        password_ = new QLineEdit(fields_);
        password_->setObjectName(QStringLiteral("EdPassword"));
        password_->setEchoMode(QLineEdit::Password);
        password_->setMaxLength(int(LoginFieldMaxLength));
        fieldsLayout->addWidget(password_);
        layout->addWidget(fields_);
        OnFieldEntered(login_, [&form] { form.EnterField(); });
        OnFieldEntered(password_, [&form] { form.EnterField(); });

        profile_ = new QWebEngineProfile(&dialog); // off the record: nothing kept on disk
        QWebEngineScript script;
        script.setSourceCode(QString::fromLatin1(HandOverScript));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation); // before the page's own scripts
        // The script replaces HTMLFormElement.prototype.submit, which the page's own scripts see
        // only if it runs in their world; an isolated one would leave their submit() calls
        // untouched.
        script.setWorldId(QWebEngineScript::MainWorld);
        // The form with the assertion may sit in a frame.
        script.setRunsOnSubFrames(true);
        profile_->scripts()->insert(script);
        browser_ = new QWebEngineView(&dialog);
        browser_->setObjectName(QStringLiteral("AuthenticationBrowser"));
        // The view is the page's parent, so deleting browser_ deletes the page as well.
        browser_->setPage(new TLoginPage(profile_, browser_, form, [this, &form] { CloseWhenDone(form); }));
        browser_->setVisible(false);
        layout->addWidget(browser_, 1);

        services_ = new QWidget(&dialog);
        services_->setObjectName(QStringLiteral("pnlWS"));
        auto* servicesLayout = new QVBoxLayout(services_);
        servicesLayout->addWidget(new QLabel(WordedCaption("Authentication:"), services_));
        combo_ = new QComboBox(services_);
        combo_->setObjectName(QStringLiteral("cbServicesWeb"));
        servicesLayout->addWidget(combo_);
        layout->addWidget(services_);

        // The caption is escaped because the label reads its text as HTML.
        forgot_ = new QLabel(
            QStringLiteral("<a href=\"#\">%1</a>").arg(WordedCaption("Forgot your password").toHtmlEscaped()),
            &dialog);
        forgot_->setObjectName(QStringLiteral("lbForgotPassword"));
        layout->addWidget(forgot_);
        auto* buttons = new QHBoxLayout();
        ok_ = new QPushButton(WordedCaption("OK"), &dialog);
        ok_->setObjectName(QStringLiteral("BtnOK"));
        ok_->setDefault(true);
        auto* cancel = new QPushButton(WordedCaption("Cancel"), &dialog);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        buttons->addStretch(1);
        buttons->addWidget(ok_);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        timer_ = new QTimer(&dialog);
        timer_->setSingleShot(true);

        QObject::connect(login_, &QLineEdit::textChanged, &dialog, [&form](const QString& t) { form.SetLogin(t.toStdString()); });
        QObject::connect(password_, &QLineEdit::textChanged, &dialog,
                         [&form](const QString& t) { form.SetPassword(t.toStdString()); });
        QObject::connect(ok_, &QPushButton::clicked, &dialog, [&] { form.OkClick(); CloseWhenDone(form); });
        // The button, Escape and the close box all end in QDialog::rejected, so CancelClick is
        // connected once, to that signal.
        QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] { dialog.reject(); });
        QObject::connect(&dialog, &QDialog::rejected, &dialog, [&form] { form.CancelClick(); });
        QObject::connect(forgot_, &QLabel::linkActivated, &dialog,
                         [&form] { GuardEvent("Password recovery", [&form] { form.ForgotPasswordClick(); }); });
        QObject::connect(timer_, &QTimer::timeout, &dialog, [&form] { form.TimerFired(); });
        QObject::connect(browser_, &QWebEngineView::urlChanged, &dialog, [&] { CloseWhenDone(form); });

        // The controller may have asked for the timer before the dialog existed (Execute starts it
        // before showing): it runs from now on.
        if (timerPending_ > 0)
            timer_->start(timerPending_);

        filling_ = true;
        // Needs every widget above in place, since it calls back into ResizeAndCentre, Refresh and
        // perhaps OpenInBrowser. It also builds the service names, so the list can be filled only
        // afterwards.
        form.FormShow();
        // Same order as ServiceNames, so that a combo index can go to SelectService unchanged.
        for (const std::string& name : form.ServiceNames())
            combo_->addItem(QString::fromStdString(MarkedToUTF8(name)));
        combo_->setCurrentIndex(form.SelectedService());
        filling_ = false;
        // The activated signal comes from the user's choice, not from setCurrentIndex, so filling
        // the list does not select a service a second time.
        QObject::connect(combo_, &QComboBox::activated, &dialog, [&form, this](int index) {
            if (!filling_)
                GuardEvent("Authentication choice", [&form, index] { form.SelectService(index); });
            CloseWhenDone(form);
        });
        Refresh(form);
        login_->setFocus();
        // A result may already be there after FormShow. An accept() made before exec() would not
        // keep exec() from opening the window, hence the test.
        if (form.ModalResult() == 0)
            dialog.exec();
        if (timerPending_ > 0)
            timer_->stop();
        // From here on, calls that reach the view during the teardown find no dialog and leave the
        // widgets alone. Most widget pointers keep their old values after the return, so code
        // using them must test dialog_ first.
        dialog_ = nullptr;
        // The page goes before its profile.
        delete browser_;
        browser_ = nullptr;
        delete profile_;
        profile_ = nullptr;
        timerPending_ = 0;
    }
    void Refresh(TPasswordDlg& form) override {
        if (dialog_ == nullptr)
            return;
        // Writing only a differing text keeps the cursor where the user is typing, as setText
        // moves it to the end. It also stops the round trip through textChanged and SetLogin.
        if (login_->text().toStdString() != form.Login())
            login_->setText(QString::fromStdString(form.Login()));
        // The password is only ever cleared from here, never written back into the field.
        if (form.Password().empty())
            password_->clear();
        fields_->setVisible(form.FieldsVisible());
        login_->setEnabled(form.LoginEnabled());
        password_->setEnabled(form.PasswordEnabled());
        browser_->setVisible(form.BrowserVisible());
        ok_->setVisible(form.OkVisible());
        ok_->setEnabled(form.OkEnabled());
        forgot_->setVisible(form.ForgotPasswordVisible());
        forgot_->setEnabled(form.ForgotPasswordEnabled());
        services_->setVisible(form.ServicesPanelVisible());
        // Last, because the minimum size depends on which widgets are now visible.
        KeepSize();
    }
    void ResizeAndCentre(int width, int height) override {
        size_ = QSize(width, height);
        if (dialog_ == nullptr)
            return;
        // The size is set before the move, which centres by it: 380 x 219 on a 1920 x 1080 screen
        // at the origin goes to (959 - 189, 539 - 109) = (770, 430).
        KeepSize();
        if (QScreen* screen = dialog_->screen())
            dialog_->move(screen->geometry().center() - dialog_->rect().center());
    }
    void EndBrowserSession() override {
        if (profile_ != nullptr && dialog_ != nullptr)
            profile_->cookieStore()->deleteSessionCookies();
    }
    void OpenInBrowser(const std::string& url) override {
        if (browser_ != nullptr)
            browser_->setUrl(QUrl(QString::fromStdString(url)));
    }
    void StartTimer(int ms) override {
        timerPending_ = ms;
        // Both tests are needed: after a showing timer_ still holds the address of a destroyed
        // timer, and only dialog_ tells. With no window, ShowModal starts the timer from
        // timerPending_.
        if (timer_ != nullptr && dialog_ != nullptr)
            timer_->start(ms);
    }
    void StopTimer() override {
        timerPending_ = 0;
        if (timer_ != nullptr && dialog_ != nullptr)
            timer_->stop();
    }

private:
    void CloseWhenDone(TPasswordDlg& form) {
        // Handles the successful end only; a cancel closes the window through reject().
        if (dialog_ != nullptr && form.ModalResult() == 1)
            dialog_->accept();
    }
    // Fixed at the controller's size, or larger where what the dialog shows needs more room.
    void KeepSize() {
        if (dialog_ == nullptr || !size_.isValid())
            return;
        // Drops the layout's cached sizes, so that widgets just shown or hidden count. With 380 x
        // 219 asked for and a minimum of 400 x 200, the dialog becomes 400 x 219.
        dialog_->layout()->invalidate();
        dialog_->setFixedSize(size_.expandedTo(dialog_->layout()->totalMinimumSize()));
    }

    QDialog* dialog_ = nullptr;
    QWidget* fields_ = nullptr;
    QWidget* services_ = nullptr;
    QLineEdit* login_ = nullptr;
    QLineEdit* password_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLabel* forgot_ = nullptr;
    QPushButton* ok_ = nullptr;
    QTimer* timer_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    QWebEngineView* browser_ = nullptr;
    // The size the controller gives the dialog; the user cannot drag its frame.
    QSize size_;
    // Delay in milliseconds last asked for, 0 when none; TimerFired brings it back to 0 through
    // StopTimer, and so does the end of ShowModal.
    int timerPending_ = 0;
    bool filling_ = false;
};

} // namespace

// The caller owns the view and can show it repeatedly, one showing at a time.
std::unique_ptr<IPasswordDlgView> CreateQtPasswordDlgView() { return std::make_unique<TQtPasswordDlgView>(); }

} // namespace oxbrow
