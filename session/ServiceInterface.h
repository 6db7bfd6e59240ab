#pragma once
// The survey service as the client calls it: the remote-interface object that carries calls over
// the signed HTTP transport, the service interface bound to an address, and its getter.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "session/Secure.h"
#include "session/SoapValue.h"

namespace oxbrow {

class IHttpPort;
class THTTPReqResp;
class TStream;
struct TServiceOperation;

// The remote-interface object: writes each call as a SOAP envelope, hands it to its transport and
// reads the reply. One object with its transport serves a whole session.
class THTTPRIO {
public:
    // Without a port, the transport uses the libcurl client.
    explicit THTTPRIO(std::unique_ptr<IHttpPort> port = nullptr);
    virtual ~THTTPRIO();
    THTTPRIO(const THTTPRIO&) = delete;
    THTTPRIO& operator=(const THTTPRIO&) = delete;

    THTTPReqResp& HTTPWebNode() { return *transport_; }

    // The SOAP address; setting it drops the transport's open connection.
    void SetURL(std::string_view url);
    const std::string& URL() const;

    // Where a WSDL document would describe the service. Stored only: calls always go to URL.
    std::string WSDLLocation;
    std::string Service;
    std::string Port;

    // Called with the operation's name and the request (the UTF-8 envelope) just before it is
    // sent; the handler may change the text.
    std::function<void(const std::string& methodName, std::string& request)> OnBeforeExecute;
    // Called with the operation's name and the reply's body (from its start) before it is read.
    std::function<void(const std::string& methodName, TStream& response)> OnAfterExecute;

    // One call: the request of the operation with the header and the values, the transport's
    // exchange, then the reply. On success the reply's header replaces *header, out and in-out
    // values replace theirs in params, and the result is returned. A SOAP fault raises
    // ERemotableException, an unreadable reply ESOAPEnvelopeError, the transport its own errors;
    // then header and params are left as they were.
    TSoapValue Invoke(const TServiceOperation& operation, TSecure* header, TSoapValues& params);

protected:
    // The before- and after-execute steps; by default they call the handlers above.
    virtual void DoBeforeExecute(const std::string& methodName, TStream& request);
    virtual void DoAfterExecute(const std::string& methodName, TStream& response);

private:
    std::unique_ptr<THTTPReqResp> transport_;
};

// The service interface IJaxelServer_5_13. Operations are called by name with the values of
// their parameters after the header, in the operation's order (see ServiceOperations.h).
class IJaxelServer_5_13 {
public:
    virtual ~IJaxelServer_5_13() = default;

    // An operation that takes the header: pSec goes out and the reply's header replaces it.
    TSoapValue Call(std::string_view operation, TSecure& pSec, TSoapValues& params) {
        return Invoke(operation, &pSec, params);
    }
    TSoapValue Call(std::string_view operation, TSecure& pSec, TSoapValues&& params) {
        return Invoke(operation, &pSec, params);
    }
    // One of the operations without header.
    TSoapValue Call(std::string_view operation, TSoapValues& params) {
        return Invoke(operation, nullptr, params);
    }
    TSoapValue Call(std::string_view operation, TSoapValues&& params) {
        return Invoke(operation, nullptr, params);
    }

    // Exception for an unknown operation, a header given to an operation without one (or none to
    // one with), or values that do not fit the operation's parameters.
    virtual TSoapValue Invoke(std::string_view operation, TSecure* pSec, TSoapValues& params) = 0;
};

inline constexpr std::string_view DefaultJaxelServerHost = "http://localhost:8081";
inline constexpr std::string_view JaxelServerSoapPath =
    "/JaxelServer.JaxelServer_5_13/soap/IJaxelServer_5_13";
inline constexpr std::string_view JaxelServerWsdlPath =
    "/JaxelServer.JaxelServer_5_13/wsdl/IJaxelServer_5_13";

// Binds the interface to a service address on a remote-interface object (a new one when none is
// given; the interface keeps it alive). An empty address is the default location on the local
// machine. UseWSDL false sets the object's URL to the address (dropping the open connection);
// true sets its WSDL location, service and port instead.
std::shared_ptr<IJaxelServer_5_13> GetIJaxelServer_5_13(bool UseWSDL, std::string Addr,
                                                        std::shared_ptr<THTTPRIO> RemoteObject = nullptr);

} // namespace oxbrow
