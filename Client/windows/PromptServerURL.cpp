/*
 * Asks for the server address, and for the signing key if none is set, and writes the client's
 * configuration file once the server has answered. Execute stores the settings and shows the view;
 * OkClick then cleans the typed address, completes it to the service address and probes it. The
 * reply decides whether the dialog stays open with a message, ends the application or closes. The
 * key is global state shared with the probe, so OkClick sets it before the call and puts the old
 * one back if no usable answer comes.
 */
#include "Client/windows/PromptServerURL.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Client/windows/ConfigFile.h"
#include "Client/windows/MessageBox.h"
#include "Commun/Digests.h"
#include "Commun/LogUtil.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

// A fixed list of ASCII characters, independent of the locale; blanks, "=", "%", quotes and line
// breaks are not in it.
bool AllowedAddressCharacter(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '&':
    case '+':
    case '-':
    case '.':
    case '/':
    case ':':
    case '?':
    case '_':
        return true;
    default:
        return false;
    }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

TPromptServerURL::TPromptServerURL(IServerAddressProbe& probe, IPromptServerURLView& view)
    : probe_(probe), view_(view) {}

// Drops characters that are not allowed instead of refusing the text: "my host" becomes "myhost".
std::string TPromptServerURL::CleanServerAddress(std::string_view typed) {
    std::string cleaned;
    cleaned.reserve(typed.size());
    for (char c : typed) {
        // The last character is checked like every other: a blank or "=" left at the end would
        // otherwise reach the configuration file.
        if (AllowedAddressCharacter(c)) {
            cleaned += c;
        }
    }
    return cleaned;
}

std::string TPromptServerURL::ServiceAddressOf(std::string cleaned) {
    if (!StartsWith(cleaned, "http://") && !StartsWith(cleaned, "https://")) {
        cleaned.insert(0, "http://");
    }
    if (cleaned.find(ServiceInterfacePath) == std::string::npos) {
        if (cleaned.empty() || cleaned.back() != '/') {
            cleaned += '/';
        }
        cleaned += ServiceInterfacePath;
    }
    return cleaned;
}

bool TPromptServerURL::Execute(const std::string& configFile, const std::string& section, int templateMode,
                               bool proxySwitch) {
    configFile_ = configFile;
    section_ = section;
    templateMode_ = templateMode;
    proxySwitch_ = proxySwitch;
    helpText_ = templateMode == ClientTemplateMode ? PromptServerURLHelpMode2 : "";
    // Decided once per showing; OkClick relies on it to know whether the typed key counts.
    asksSigningKey_ = SigningKey().empty();
    view_.ShowModal(*this);
    return configWritten_;
}

bool TPromptServerURL::OkClick(std::string_view typedAddress, std::string_view typedSigningKey) {
    std::string signingKey;
    if (asksSigningKey_) {
        signingKey = Trim(std::string(typedSigningKey));
        // The key goes into one line of the configuration file.
        if (signingKey.empty() || std::any_of(signingKey.begin(), signingKey.end(),
                                              [](char c) { return static_cast<unsigned char>(c) < 32; })) {
            ShowMessageDialog(InterfaceText(MissingSigningKeyMessage), mtInformation, mbOKSet);
            return false;
        }
        // Done before the key is used, since a refusal further down writes to the log.
        AddLogSecret(signingKey);
    }
    serviceAddress_ = ServiceAddressOf(CleanServerAddress(typedAddress));
    const std::string previousKey = SigningKey();
    if (asksSigningKey_)
        SetSigningKey(signingKey);
    // The new key is already in place here, so the address and the key are tried together.
    const TServerProbeReply reply = probe_.ProbeServer(serviceAddress_, configFile_, section_, proxySwitch_);
    const bool answered = !reply.HttpFailure && !reply.Answer.empty() && reply.Answer != AccessViolationAnswer;
    if (!answered) {
        // Lets the next try start from the key that was set before this one.
        SetSigningKey(previousKey);
        RootLog(TLogLevel::Warn, "The server address " + serviceAddress_ + " was refused: " +
                                     (reply.Reason.empty() ? std::string("no answer") : reply.Reason));
    }
    // Comes before the HttpFailure case, so a reply with both flags gets the message about the key
    // and not the one about the address.
    if (reply.SignatureRefused) {
        // The address is right: the server answered, and refused the key.
        ShowMessageDialog(InterfaceText(SigningKeyRefusedMessage), mtInformation, mbOKSet);
    } else if (reply.HttpFailure) {
        ShowMessageDialog(InterfaceText(IncorrectServerURLMessage), mtInformation, mbOKSet);
    } else if (reply.Answer == AccessViolationAnswer) {
        serviceAddress_.clear();
        probe_.TerminateApplication();
        return true;
    } else if (!reply.Answer.empty()) {
        baseURL_ = reply.Answer;
        // Success means a written file: only the client's template mode carries a template.
        configWritten_ = false;
        // In other template modes the dialog still closes, but without a written file, and Execute
        // returns false.
        if (templateMode_ == ClientTemplateMode && !configFile_.empty() && !serviceAddress_.empty()) {
            try {
                std::error_code ignored;
                // AppendLine adds to what is there, so an old file has to go first. If there is
                // none, that is no error.
                std::filesystem::remove(configFile_, ignored);
                AppendLine(configFile_, ConfigTemplate(serviceAddress_));
                if (asksSigningKey_) {
                    // The key signs every request: the file that holds it is for its owner only,
                    // before the key is in it.
                    std::filesystem::permissions(configFile_, std::filesystem::perms::owner_read |
                                                                  std::filesystem::perms::owner_write);
                    AppendLine(configFile_, "");
                    AppendLine(configFile_, std::string("[") + ConfigSectionSecurity + "]");
                    AppendLine(configFile_, "SigningKey=" + signingKey);
                }
                configWritten_ = true;
            } catch (const std::exception&) {
                // A failed write leaves configWritten_ false; the dialog closes all the same.
                ShowMessageDialog(InterfaceText(CannotWriteConfigMessage), mtError, mbOKSet);
            }
        }
        closeRequested_ = true;
    } else {
        ShowMessageDialog(InterfaceText(IncorrectServerURLMessage), mtInformation, mbOKSet);
    }
    serviceAddress_.clear();
    // False keeps the dialog open for another try.
    return closeRequested_;
}

} // namespace oxbrow
