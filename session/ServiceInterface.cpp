/*
 * Carries a named service operation from the caller to an HTTP exchange and back. The binding
 * looks the name up in the operation table and passes the entry to the shared remote object, which
 * writes the envelope, runs the before hook, lets the transport exchange the streams, runs the
 * after hook and parses the reply. The caller's header and values are written to only after
 * parsing has succeeded. The getter chooses the address and ties a binding to the remote object.
 */
#include "session/ServiceInterface.h"

#include "Commun/Exception.h"
#include "Commun/Stream.h"
#include "session/ServiceOperations.h"
#include "session/SoapEnvelope.h"
#include "session/SoapTransport.h"

namespace oxbrow {

namespace {

// Reads from the start whatever the current position, and rewinds so that the next reader also
// gets the whole stream.
std::string StreamText(TStream& stream) {
    stream.SetPosition(0);
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    if (!text.empty())
        stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    stream.SetPosition(0);
    return text;
}

// The interface over one remote-interface object.
class TJaxelServerBinding : public IJaxelServer_5_13 {
public:
    explicit TJaxelServerBinding(std::shared_ptr<THTTPRIO> remoteObject)
        : remoteObject_(std::move(remoteObject)) {}

    TSoapValue Invoke(std::string_view operation, TSecure* pSec, TSoapValues& params) override {
        const TServiceOperation* found = FindServiceOperation(operation);
        // An unknown name stops here, before an envelope is written or a hook runs.
        if (!found)
            throw Exception("Unknown service operation " + std::string(operation));
        return remoteObject_->Invoke(*found, pSec, params);
    }

private:
    std::shared_ptr<THTTPRIO> remoteObject_;
};

} // namespace

THTTPRIO::THTTPRIO(std::unique_ptr<IHttpPort> port)
    : transport_(std::make_unique<THTTPReqResp>(std::move(port))) {}

THTTPRIO::~THTTPRIO() = default;

void THTTPRIO::SetURL(std::string_view url) {
    transport_->SetURL(url);
}

const std::string& THTTPRIO::URL() const {
    return transport_->URL();
}

void THTTPRIO::DoBeforeExecute(const std::string& methodName, TStream& request) {
    if (!OnBeforeExecute)
        return;
    std::string text = StreamText(request);
    OnBeforeExecute(methodName, text);
    // Emptied first, because a handler may shorten the text and the old tail would otherwise
    // follow it.
    request.SetSize(0);
    request.SetPosition(0);
    if (!text.empty())
        request.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    request.SetPosition(0);
}

void THTTPRIO::DoAfterExecute(const std::string& methodName, TStream& response) {
    response.SetPosition(0);
    if (OnAfterExecute)
        OnAfterExecute(methodName, response);
    response.SetPosition(0);
}

TSoapValue THTTPRIO::Invoke(const TServiceOperation& operation, TSecure* header, TSoapValues& params) {
    const std::string methodName(operation.Name);
    const std::string envelope = WriteSoapRequest(operation, header, params);

    TMemoryStream request;
    request.WriteBuffer(envelope.data(), static_cast<int64_t>(envelope.size()));
    request.SetPosition(0);
    transport_->PrepareCall(JaxelServerActionPattern, methodName);
    DoBeforeExecute(methodName, request);

    TMemoryStream response;
    transport_->Execute(request, response);
    DoAfterExecute(methodName, response);

    // Taken after the hook, so a change the hook makes to the stream is what gets parsed.
    const std::vector<uint8_t>& body = response.Bytes();
    TSoapReply reply =
        ReadSoapReply(operation, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    if (header)
        *header = std::move(reply.Header);
    // Values match parameters by index: for GetUserAccount only index 6 is replaced, while 0 to 5
    // keep what the caller sent.
    for (size_t i = 0; i < params.size(); ++i) {
        if (operation.Parameters[i].Direction != pdIn)
            params[i] = std::move(reply.Params[i]);
    }
    // A member of a local is not moved implicitly, so without std::move the result would be
    // copied.
    return std::move(reply.Result);
}

std::shared_ptr<IJaxelServer_5_13> GetIJaxelServer_5_13(bool UseWSDL, std::string Addr,
                                                        std::shared_ptr<THTTPRIO> RemoteObject) {
    if (Addr.empty())
        Addr = std::string(DefaultJaxelServerHost) +
               std::string(UseWSDL ? JaxelServerWsdlPath : JaxelServerSoapPath);
    if (!RemoteObject)
        RemoteObject = std::make_shared<THTTPRIO>();
    if (UseWSDL) {
        RemoteObject->WSDLLocation = Addr;
        RemoteObject->Service = std::string(JaxelServerInterfaceName) + "service";
        RemoteObject->Port = std::string(JaxelServerInterfaceName) + "Port";
    } else {
        RemoteObject->SetURL(Addr);
    }
    return std::make_shared<TJaxelServerBinding>(std::move(RemoteObject));
}

} // namespace oxbrow
