#include "Client/windows/ServerAddressProbe.h"

#include "Commun/RunTimeText.h"
#include "session/ComManager.h"
#include "session/SessionExceptions.h"
#include "session/SoapTransport.h"

namespace oxbrow {

TServerProbeReply TServerAddressProbe::ProbeServer(const std::string& serviceAddress, const std::string& configFile,
                                                   const std::string& section, bool proxySwitch) {
    TServerProbeReply reply;
    try {
        TComManager manager(serviceAddress, nullptr, proxySwitch, section, configFile);
        reply.Answer = manager.GetBaseURL();
        // The call gives up quietly after its tries: its last error says why.
        if (reply.Answer.empty())
            reply.Reason = !manager.LastErrorMessage.empty() ? manager.LastErrorMessage
                                                             : std::string("the server gave no base address");
    } catch (const TCMSignatureRefused& e) {
        reply.SignatureRefused = true;
        reply.Reason = Trim(e.what());
    } catch (const ESOAPHTTPException& e) {
        reply.HttpFailure = true;
        reply.Reason = e.what();
    } catch (const std::exception& e) {
        reply.Reason = e.what();
    }
    return reply;
}

} // namespace oxbrow
