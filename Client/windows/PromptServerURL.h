#pragma once
// The server-address prompt of the first start: cleans the typed address into the service
// address, asks the server for its base address and writes the configuration template.
#include <string>
#include <string_view>

namespace oxbrow {

inline constexpr const char* ServiceInterfacePath = "soap/IJaxelServer_5_13";
inline constexpr const char* PromptServerURLCaption = "Zorvex Server URL";
inline constexpr const char* PromptServerURLLabel = "Zorvex server URL:";
inline constexpr const char* PromptServerURLInitialText = "https://";
inline constexpr const char* PromptServerURLHelpMode2 =
    "Tessaly requires a Zorvex server to connect. Please enter your Zorvex server URL below.\r\n"
    "This URL is specified on the Tessaly download page.";
inline constexpr const char* IncorrectServerURLMessage = "The Zorvex server URL is incorrect.";
inline constexpr const char* SigningKeyRefusedMessage =
    "The Zorvex server refused the signing key.\r\nPlease check the signing key of the server.";
inline constexpr const char* PromptSigningKeyLabel = "Signing key:";
inline constexpr const char* MissingSigningKeyMessage = "Please enter the signing key of the Zorvex server.";
inline constexpr const char* CannotWriteConfigMessage =
    "Cannot write the configuration file in the Tessaly directory.\r\nPlease check the directory rights.";
// The connection window's answer when the probe met an access violation.
inline constexpr const char* AccessViolationAnswer = "EAccessViolation";

// The one template mode of the client.
inline constexpr int ClientTemplateMode = 2;

struct TServerProbeReply {
    bool HttpFailure = false;      // the service call failed at the HTTP level
    bool SignatureRefused = false; // the server refused the request's signature (the signing key)
    std::string Answer;       // the server's base address, or AccessViolationAnswer
    std::string Reason;       // why there is no answer (for the log)
};

// The server side of the prompt.
class IServerAddressProbe {
public:
    virtual ~IServerAddressProbe() = default;
    // With a temporary synchronisation manager on the service address (configuration file,
    // transaction-number section, proxy switch, no retry question) handed to the connection
    // window with HTTP status errors shown and its error messages off, asks for the server's base
    // address; afterwards frees the manager and switches the error messages on again.
    virtual TServerProbeReply ProbeServer(const std::string& serviceAddress, const std::string& configFile,
                                          const std::string& section, bool proxySwitch) = 0;
    virtual void TerminateApplication() = 0;
};

class TPromptServerURL;

// The window of the prompt.
class IPromptServerURLView {
public:
    virtual ~IPromptServerURLView() = default;
    // Shows the window modally; its OK button calls OkClick and closes when that returns true,
    // its Cancel button closes.
    virtual void ShowModal(TPromptServerURL& prompt) = 0;
};

class TPromptServerURL {
public:
    TPromptServerURL(IServerAddressProbe& probe, IPromptServerURLView& view);

    // Shows the prompt; true when the configuration file was written. When no signing key is
    // configured, the prompt also asks for it (AsksSigningKey).
    bool Execute(const std::string& configFile, const std::string& section, int templateMode,
                 bool proxySwitch);
    // The OK button with the edits' texts; true when the window is to close. The typed signing key
    // (when asked for) signs the probe and is written with the address to the [Security] section;
    // a refused probe leaves the key as it was and logs why.
    bool OkClick(std::string_view typedAddress, std::string_view typedSigningKey = {});
    bool AsksSigningKey() const { return asksSigningKey_; }

    const std::string& HelpText() const { return helpText_; }
    const std::string& BaseURL() const { return baseURL_; }
    bool ConfigWritten() const { return configWritten_; }
    bool CloseRequested() const { return closeRequested_; }

    // Removes CR and LF, then every character other than ASCII letters, digits and & + - . / : ? _
    static std::string CleanServerAddress(std::string_view typed);
    // The service address of a cleaned address: "http://" in front when it has no scheme, and
    // the service path behind when it does not hold it.
    static std::string ServiceAddressOf(std::string cleaned);

private:
    IServerAddressProbe& probe_;
    IPromptServerURLView& view_;
    std::string configFile_;
    std::string section_;
    int templateMode_ = ClientTemplateMode;
    bool proxySwitch_ = false;
    std::string helpText_;
    std::string serviceAddress_;
    std::string baseURL_;
    bool configWritten_ = false;
    bool closeRequested_ = false;
    bool asksSigningKey_ = false;
};

} // namespace oxbrow
