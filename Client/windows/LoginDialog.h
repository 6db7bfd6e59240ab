#pragma once
// The login dialog: the login and password of a survey-server account, or a sign-in through one of
// the server's single-sign-on services, in an embedded browser for the services that need one.
// For those it takes over the browser's post of the SAML assertion, sends it with the client's own
// HTTP client (certificates always checked) and keeps the session cookie of the answer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/StringList.h"

namespace oxbrow {

class TConnectionForm;
class TSSOWebService;
class TSSOWebServiceCollec;
class IPasswordRecoveryView;

// The first entry of the service list: the server's own login and password.
inline constexpr const char* BuiltInServiceName = "KivoForms";
inline constexpr const char* LoginDialogCaption = "Connection";
inline constexpr const char* LoginDialogExplanation = "Enter your login and password to connect";
inline constexpr const char* BrowserServiceNeedsHttpsMessage =
    "The \"%s\" authentication method is not available.\r\nA secure HTTPS connection must be used to connect to "
    "the server.\r\nPlease select another authentication method, or contact your administrator.";
inline constexpr const char* SessionCookieNotFoundMessage = "Login failed: Shibboleth session cookie not found";
inline constexpr const char* SessionCookiePrefix = "_shibsession_";
inline constexpr size_t LoginFieldMaxLength = 255;
inline constexpr int LoginBrowserWidth = 800;
inline constexpr int LoginBrowserHeight = 600;
inline constexpr int LoginOkThrottleMs = 30000;
// More OK presses than this in a run disable OK for a while at each showing.
inline constexpr int LoginOkPressesBeforeThrottle = 4;

class TPasswordDlg;

// A navigation the embedded browser is about to make.
struct TBrowserNavigation {
    std::string URL;
    TStringList Headers; // "Name: value" lines
    std::string PostData;
};

// The window drawn on screen, with its embedded browser.
class IPasswordDlgView {
public:
    virtual ~IPasswordDlgView() = default;
    // Shows the dialog modally: calls FormShow first; typing calls SetLogin/SetPassword, the
    // services list SelectService, OK OkClick, Cancel (Escape, close box) CancelClick, the link
    // ForgotPasswordClick, the timer TimerFired, and each navigation of the browser BeforeNavigate
    // (which cancels it when it answers true). Returns once the dialog has a modal result.
    virtual void ShowModal(TPasswordDlg& dialog) = 0;
    // The dialog's state changed: fields, panels, buttons, visibility.
    virtual void Refresh(TPasswordDlg& /*dialog*/) {}
    virtual void ResizeAndCentre(int /*width*/, int /*height*/) {}
    // Drops the browser's session cookies.
    virtual void EndBrowserSession() {}
    // The address in UTF-8.
    virtual void OpenInBrowser(const std::string& /*url*/) {}
    virtual void StartTimer(int /*ms*/) {}
    virtual void StopTimer() {}
};

// Posts the browser's SAML form with the client's HTTP client; gives the cookies the answer set
// when the post ended with the HTTP client's error (a redirect included), nothing when it
// completed. Replaceable for tests.
class ISAMLPost {
public:
    virtual ~ISAMLPost() = default;
    virtual bool Post(const TBrowserNavigation& navigation, TStringList& receivedCookies) = 0;
};
// The post through CreateHTTPClient and SendHTTPPost.
ISAMLPost& DefaultSAMLPost();

class TPasswordDlg {
public:
    TPasswordDlg(IPasswordDlgView& view, TConnectionForm& connection, IPasswordRecoveryView& recoveryView);

    // The services offered (not owned; nullptr: none), as the login loop reads them from the server.
    void SetServices(const TSSOWebServiceCollec* services) { services_ = services; }

    // Shows the dialog for the server address; the modal result (mrOk, mrCancel).
    int Execute(const std::string& serverAddress, bool showRegistration);
    bool IsHTTPS() const;

    // ---- Events.
    void FormShow();
    void SelectService(int index);
    void OkClick();
    void CancelClick();
    void TimerFired();
    void ForgotPasswordClick();
    // True: the browser's navigation is cancelled (the dialog posted it itself).
    bool BeforeNavigate(const TBrowserNavigation& navigation);
    void EnterField();
    void SetLogin(std::string_view text);
    void SetPassword(std::string_view text);
    void SetLoginEnabled(bool enabled) { loginEnabledByCaller_ = enabled; }
    void SetSAMLPost(ISAMLPost* post) { samlPost_ = post; }

    // ---- What the caller reads afterwards.
    const std::string& Login() const { return login_; }
    const std::string& Password() const { return password_; }
    const std::string& ChosenService() const { return chosenService_; }
    const std::string& SSOUser() const { return ssoUser_; }
    const std::string& SSOToken() const { return ssoToken_; }

    // ---- State the view draws.
    int ModalResult() const { return modalResult_; }
    const std::vector<std::string>& ServiceNames() const { return serviceNames_; }
    int SelectedService() const { return selected_; }
    bool BrowserVisible() const { return browser_; }
    bool OkVisible() const { return !browser_; }
    bool OkEnabled() const { return okEnabled_; }
    bool FieldsVisible() const { return !browser_; }
    bool LoginEnabled() const { return credentials_ && loginEnabledByCaller_; }
    bool PasswordEnabled() const { return credentials_; }
    bool ForgotPasswordVisible() const { return forgotVisible_; }
    bool ForgotPasswordEnabled() const { return forgotEnabled_; }
    bool ServicesPanelVisible() const { return servicesPanel_; }
    bool RegistrationVisible() const { return registration_; }
    int OkPresses() const { return okPresses_; }
    // The dialog's size: its design size, less the services panel when that is hidden.
    int Height() const { return height_; }
    int MinHeight() const { return minHeight_; }

    static constexpr int DesignWidth = 380;
    static constexpr int DesignHeight = 260;
    static constexpr int ServicesPanelHeight = 41;

private:
    const TSSOWebService* FindService(std::string_view name) const;

    IPasswordDlgView& view_;
    TConnectionForm& connection_;
    IPasswordRecoveryView& recoveryView_;
    ISAMLPost* samlPost_ = nullptr;
    const TSSOWebServiceCollec* services_ = nullptr;

    std::string serverAddress_;
    std::string chosenService_;
    std::string ssoUser_, ssoToken_;
    std::string login_, password_;
    int okPresses_ = 0;
    int modalResult_ = 0;
    std::vector<std::string> serviceNames_;
    int selected_ = 0;
    bool browser_ = false;
    bool okEnabled_ = true;
    bool credentials_ = true;
    bool loginEnabledByCaller_ = true;
    bool forgotVisible_ = true;
    bool forgotEnabled_ = true;
    bool servicesPanel_ = true;
    bool registration_ = false;
    int height_ = DesignHeight;
    int minHeight_ = DesignHeight;
};

} // namespace oxbrow
