/*
 * Keeps the state of the login dialog and leaves the drawing to a view. Execute resets the state
 * and hands control to the view, which calls FormShow and then the event methods; those that
 * change what is drawn end in a Refresh. A successful end comes either from OkClick or from
 * BeforeNavigate, when the answer to a SAML post holds a session cookie. The chosen service and
 * the count of OK presses outlive a showing, so the next Execute on the same object depends on
 * them.
 */
#include "Client/windows/LoginDialog.h"

#include <algorithm>
#include <cctype>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/MessageBox.h"
#include "Client/windows/PasswordRecovery.h"
#include "Commun/CodePage.h"
#include "Commun/ResourceTexts.h"
#include "session/SingleSignOn.h"
#include "session/Workstation.h"
#include "session/ZorvSynaUtil.h"

namespace oxbrow {

namespace {

// The lambda takes an unsigned char because std::toupper is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return upper;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Upper(text.substr(0, prefix.size())) == Upper(prefix);
}

class TDefaultSAMLPost : public ISAMLPost {
public:
    bool Post(const TBrowserNavigation& navigation, TStringList& receivedCookies) override {
        std::unique_ptr<THTTPSend> client = CreateHTTPClient();
        // The navigation's headers go with the post, its content type among them.
        for (const std::string& header : navigation.Headers)
            if (!header.empty())
                client->Headers.push_back(header);
        client->Document = navigation.PostData;
        std::string response;
        // The client lives outside the try block so that its cookies can still be read in the
        // handler. Exceptions of other types pass on to the caller.
        try {
            SendHTTPPost(*client, navigation.URL, response);
        } catch (const EZorvSynaException&) {
            receivedCookies = client->ReceivedCookies;
            return true;
        }
        return false;
    }
};

} // namespace

ISAMLPost& DefaultSAMLPost() {
    static TDefaultSAMLPost post;
    return post;
}

TPasswordDlg::TPasswordDlg(IPasswordDlgView& view, TConnectionForm& connection, IPasswordRecoveryView& recoveryView)
    : view_(view), connection_(connection), recoveryView_(recoveryView) {}

bool TPasswordDlg::IsHTTPS() const { return StartsWithNoCase(serverAddress_, "HTTPS"); }

int TPasswordDlg::Execute(const std::string& serverAddress, bool showRegistration) {
    registration_ = showRegistration;
    password_.clear();
    serverAddress_ = serverAddress;
    modalResult_ = mrNone;
    // Execute never resets okPresses_, so presses add up over successive showings: after four OK
    // is still enabled, after the fifth the next showing starts with it disabled for 30000 ms.
    if (okPresses_ > LoginOkPressesBeforeThrottle) {
        okEnabled_ = false;
        view_.StartTimer(LoginOkThrottleMs);
    } else {
        okEnabled_ = true;
    }
    view_.ShowModal(*this);
    // A view that returns without any result counts as a cancel.
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

// Null stands for the built-in login as well as for an unknown name; SelectService tells them
// apart by comparing the name.
const TSSOWebService* TPasswordDlg::FindService(std::string_view name) const {
    if (services_ == nullptr || name.empty() || name == BuiltInServiceName)
        return nullptr;
    return services_->FindService(name);
}

void TPasswordDlg::FormShow() {
    serviceNames_.assign(1, BuiltInServiceName);
    if (services_ != nullptr)
        for (int i = 0; i < services_->Count(); ++i)
            serviceNames_.push_back(services_->ServiceAt(i).WSN);
    // Entry 0 is the built-in login, so service i sits at i + 1. The AUTH 1 preselection needs an
    // empty chosenService_, which SelectService fills, so it works at the first showing only;
    // later ones look for the previous choice and fall back to 0 if it has gone. The loop runs on
    // after a match, so the last one wins.
    int selection = 0;
    if (services_ != nullptr)
        for (int i = 0; i < services_->Count(); ++i) {
            const TSSOWebService& service = services_->ServiceAt(i);
            if ((service.AUTH == 1 && chosenService_.empty() && IsHTTPS()) ||
                (!chosenService_.empty() && service.WSN == chosenService_))
                selection = i + 1;
        }
    servicesPanel_ = serviceNames_.size() > 1;
    // Set before SelectService, which passes height_ to the view: 260 with the panel, 260 - 41 =
    // 219 without.
    minHeight_ = height_ = servicesPanel_ ? DesignHeight : DesignHeight - ServicesPanelHeight;
    SelectService(selection);
}

void TPasswordDlg::SelectService(int index) {
    if (index < 0 || index >= int(serviceNames_.size()))
        index = 0;
    selected_ = index;
    chosenService_ = serviceNames_[size_t(index)];
    const TSSOWebService* service = FindService(chosenService_);
    browser_ = service != nullptr && service->AUTH == 1;
    forgotVisible_ = chosenService_ == BuiltInServiceName;
    // With no service found, the fields stay usable for the built-in login alone.
    credentials_ = service == nullptr ? chosenService_ == BuiltInServiceName : service->UsesLoginAndPassword();
    if (!credentials_) {
        login_.clear();
        password_.clear();
    }
    if (browser_) {
        view_.ResizeAndCentre(LoginBrowserWidth, LoginBrowserHeight);
        // The cookies go before the page is opened, so that an earlier session is not picked up by
        // the new sign-in.
        view_.EndBrowserSession();
        view_.OpenInBrowser(MarkedToUTF8(service->LOGPG));
        view_.Refresh(*this);
        if (!IsHTTPS()) {
            // The interface text and the stored service name are each converted, then joined.
            std::string message = AnsiToUtf8(InterfaceText(BrowserServiceNeedsHttpsMessage));
            message.replace(message.find("%s"), 2, MarkedToUTF8(chosenService_));
            ShowMessageDialog(message, mtWarning, mbOKSet, true);
        }
    } else {
        view_.ResizeAndCentre(DesignWidth, height_);
        view_.Refresh(*this);
    }
}

void TPasswordDlg::OkClick() {
    // A press while OK is disabled neither counts nor closes the dialog.
    if (!okEnabled_)
        return;
    ++okPresses_;
    modalResult_ = mrOk;
}

void TPasswordDlg::CancelClick() { modalResult_ = mrCancel; }

void TPasswordDlg::TimerFired() {
    okEnabled_ = true;
    view_.StopTimer();
    view_.Refresh(*this);
}

void TPasswordDlg::EnterField() { ShowTouchKeyboard(); }

// The fields hold UTF-8 text: the limit counts characters.
void TPasswordDlg::SetLogin(std::string_view text) { login_ = std::string(Utf8Left(text, LoginFieldMaxLength)); }

void TPasswordDlg::SetPassword(std::string_view text) {
    password_ = std::string(Utf8Left(text, LoginFieldMaxLength));
}

void TPasswordDlg::ForgotPasswordClick() {
    TPasswordRecoveryForm recovery(recoveryView_);
    recovery.FormCreate();
    recovery.SetLogin(Utf8ToAnsi(login_)); // the recovery form holds the code page
    if (recovery.ShowModalAndFocus() != mrOk)
        return;
    int32_t minutes = 0;
    int32_t result = 0;
    try {
        result = connection_.RecoverPassword(recovery.Login(), PasswordRecoveryModificationType, minutes);
    } catch (const TCFDisconnected&) {
        // Cancelled before it was sent, or the connection window has said why; the login that
        // follows runs as any other.
        connection_.ConnectionOK = true;
        return;
    }
    const TPasswordRecoveryOutcome outcome = PasswordRecoveryOutcome(result, minutes);
    // A positive wait makes the message informative whatever the result: result 1 with 10 minutes
    // is information, result 1 with 0 minutes an error.
    const bool information = minutes > 0 || result == 0 || result == 2;
    ShowMessageDialog(outcome.Message, information ? mtInformation : mtError, mbOKSet);
    if (outcome.DisableLink) {
        // Nothing sets this back to true, so the link stays disabled for the life of this object.
        forgotEnabled_ = false;
        view_.Refresh(*this);
    }
}

bool TPasswordDlg::BeforeNavigate(const TBrowserNavigation& navigation) {
    const std::string upper = Upper(navigation.URL);
    static constexpr std::string_view SAMLPost = "/SAML2/POST";
    // The length test comes first because the subtraction would wrap around on a shorter address.
    // The match is on the end of the address, in any case: ".../saml2/post" is taken,
    // ".../SAML2/POST?x=1" is not.
    if (upper.size() < SAMLPost.size() || upper.compare(upper.size() - SAMLPost.size(), SAMLPost.size(), SAMLPost) != 0)
        return false;
    ISAMLPost& post = samlPost_ != nullptr ? *samlPost_ : DefaultSAMLPost();
    TStringList cookies;
    // The post completed without the client's error, so there are no cookies to read: the
    // navigation is still cancelled and the dialog stays open.
    if (!post.Post(navigation, cookies))
        return true;
    bool found = false;
    for (const std::string& cookie : cookies) {
        const size_t equals = cookie.find('=');
        const std::string name = cookie.substr(0, equals);
        if (name.rfind(SessionCookiePrefix, 0) == 0) {
            ssoUser_ = name;
            // "_shibsession_ab=x=y" gives the user "_shibsession_ab" and the token "x=y". Without
            // the npos test, a cookie lacking "=" would yield its whole text as token, since npos
            // + 1 is 0.
            ssoToken_ = equals == std::string::npos ? std::string() : cookie.substr(equals + 1);
            found = true;
        }
    }
    if (found)
        modalResult_ = mrOk;
    else if (modalResult_ != mrOk)
        ShowMessageDialog(InterfaceText(SessionCookieNotFoundMessage), mtError, mbOKSet);
    return true;
}

} // namespace oxbrow
