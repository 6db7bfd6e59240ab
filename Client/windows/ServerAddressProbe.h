#pragma once
// The server side of the first-start prompt: a temporary synchronisation manager on the typed
// address asks the server for its base address.
#include <functional>
#include <string>

#include "Client/windows/PromptServerURL.h"

namespace oxbrow {

class TServerAddressProbe final : public IServerAddressProbe {
public:
    // `terminate` ends the program (the answer of an access violation).
    explicit TServerAddressProbe(std::function<void()> terminate) : terminate_(std::move(terminate)) {}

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
};

} // namespace oxbrow
