#include "Client/windows/ServerAddressProbe.h"

#include "Client/windows/ComManagerConnection.h"
#include "Client/windows/ConnectionForm.h"
#include "Commun/RunTimeText.h"
#include "session/ComManager.h"
#include "session/SessionExceptions.h"
#include "session/SoapTransport.h"

namespace oxbrow {

namespace {

// The window's operations on the temporary manager; the probe's failure, which the window turns into
// its own disconnection, is kept for the prompt.
class TProbeOperations final : public TComManagerConnection {
public:
    TProbeOperations(TComManager& manager, TServerProbeReply& reply) : TComManagerConnection(manager), reply_(reply) {}
    std::string GetBaseURL() override {
        try {
            return TComManagerConnection::GetBaseURL();
        } catch (const TCMSignatureRefused& e) {
            reply_.SignatureRefused = true;
            reply_.Reason = Trim(e.what());
            throw;
        } catch (const ESOAPHTTPException& e) {
            reply_.HttpFailure = true;
            reply_.Reason = e.what();
            throw;
        } catch (const std::exception& e) {
            reply_.Reason = e.what();
            throw;
        }
    }

private:
    TServerProbeReply& reply_;
};

// Runs the base-address action on the window with the temporary manager, its error messages off;
// then the window has its earlier manager again, with its messages on and its connection usable.
std::string ProbeThroughWindow(TConnectionForm& connection, TComManager& manager, TServerProbeReply& reply) {
    TProbeOperations operations(manager, reply);
    IConnectionOperations* const previous = connection.Manager();
    const bool previousHTTPStatusErrors = connection.ShowHTTPStatusErrors;
    connection.SetManager(&operations, true);
    connection.ConnectionOK = true;
    connection.ShowErrors = false;
    std::string answer;
    try {
        answer = connection.ProbeServer();
    } catch (const std::exception&) {
        // The window's disconnection: the failure itself is in the reply.
    }
    connection.SetManager(previous, previousHTTPStatusErrors);
    connection.ConnectionOK = true;
    return answer;
}

} // namespace

TServerProbeReply TServerAddressProbe::ProbeServer(const std::string& serviceAddress, const std::string& configFile,
                                                   const std::string& section, bool proxySwitch) {
    TServerProbeReply reply;
    try {
        TComManager manager(serviceAddress, nullptr, proxySwitch, section, configFile);
        reply.Answer = connection_ != nullptr ? ProbeThroughWindow(*connection_, manager, reply) : manager.GetBaseURL();
        if (reply.SignatureRefused || reply.HttpFailure)
            return reply;
        // The call gives up quietly after its tries: its last error says why.
        if (reply.Answer.empty() && reply.Reason.empty())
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
