// A server-address probe for window tests that only show the server-address prompt: no server is
// ever asked, and the program is never ended.
#pragma once

#include <string>

#include "Client/windows/PromptServerURL.h"

namespace oxbrow {

class TNoProbe final : public IServerAddressProbe {
public:
    TServerProbeReply ProbeServer(const std::string&, const std::string&, const std::string&, bool) override {
        return {};
    }
    void TerminateApplication() override {}
};

} // namespace oxbrow
