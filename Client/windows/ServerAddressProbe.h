#pragma once
// The server side of the first-start prompt: a temporary synchronisation manager on the typed
// address asks the server for its base address, through the connection window when it has one
// (its progress shows "Connecting...", its own error messages stay off: the prompt says why).
#include <functional>
#include <string>

#include "Client/windows/PromptServerURL.h"

namespace oxbrow {

class TConnectionForm;

class TServerAddressProbe final : public IServerAddressProbe {
public:
    // `terminate` ends the program (the answer of an access violation). The connection window (not
    // owned; nullptr: none) runs the probe and gets its earlier manager and settings back after it.
    explicit TServerAddressProbe(std::function<void()> terminate, TConnectionForm* connection = nullptr)
        : terminate_(std::move(terminate)), connection_(connection) {}

    // The manager's HTTP failure sets HttpFailure, the server's refusal of the request's signature
    // SignatureRefused; any failure, or an empty answer, gives its reason.
    TServerProbeReply ProbeServer(const std::string& serviceAddress, const std::string& configFile,
                                  const std::string& section, bool proxySwitch) override;
    void TerminateApplication() override {
        if (terminate_)
            terminate_();
    }

private:
    std::function<void()> terminate_;
    TConnectionForm* connection_;
};

} // namespace oxbrow
