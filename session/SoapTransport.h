#pragma once
// The HTTP transport under the survey service: posts each SOAP envelope with its signature
// header "x-zorvex-sec", keeps the reply's signature header for the session's check, and raises
// the transport errors. The HTTP client itself stands behind IHttpPort (libcurl in the program,
// a fake in tests).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Commun/Exception.h"

namespace oxbrow {

class TStream;
class TMemoryStream;

// Where an HTTP exchange failed: the request could not be made, no reply came (the connection
// could not be made or was lost), or the server's reply was an error or no SOAP reply.
enum class THTTPFailure : uint8_t { Request, Connection, Reply };

// A failed HTTP exchange. StatusCode is the HTTP status of a refused reply, 0 when the failure
// is not an HTTP status.
class ESOAPHTTPException : public Exception {
public:
    explicit ESOAPHTTPException(const std::string& message, int statusCode = 0,
                                THTTPFailure failure = THTTPFailure::Reply)
        : Exception(message), statusCode_(statusCode), failure_(failure) {}
    int StatusCode() const { return statusCode_; }
    THTTPFailure Failure() const { return failure_; }

private:
    int statusCode_;
    THTTPFailure failure_;
};

// A step of the HTTP client failed; the message is the client's own error text.
class EHttpPortError : public Exception {
public:
    using Exception::Exception;
};

// The transport cannot make a call as configured (no signing key).
class ESOAPConfigurationError : public Exception {
public:
    using Exception::Exception;
};

// Time-outs of the HTTP client in milliseconds, process-wide; 0 leaves the client's default.
// Send and Receive bound the time without progress: the longer of the two is the period in which
// the request and the reply together must move at least 1024 bytes.
struct TInternetTimeouts {
    int Connect = 0;
    int Send = 0;
    int Receive = 0;
};
TInternetTimeouts GetInternetTimeouts();
void SetInternetTimeouts(const TInternetTimeouts& timeouts);

// The client's defaults, in force wherever a time-out is 0.
inline constexpr int DefaultConnectTimeoutMs = 30000;
inline constexpr int DefaultNoProgressTimeoutMs = 60000;
// The process-wide time-outs with the defaults in place of 0: what the HTTP client applies.
// Send and Receive both hold the no-progress period.
TInternetTimeouts EffectiveInternetTimeouts();

// One POST as the transport hands it to the HTTP client.
struct THttpPost {
    bool Secure = false; // https: the server's certificate and host name are always verified
    std::string Host;    // as written in the address (an IPv6 host keeps its brackets)
    int Port = 80;
    std::string Path; // the request target
    std::string Agent;
    // "Name: value" lines in the order they are sent; "Name:" sends the header with no value.
    std::vector<std::string> Headers;
    // The body in the pieces it is written in (one piece when it goes whole); the total is
    // announced as the content length.
    std::vector<std::string> Pieces;
    // Called after each piece has been handed to the connection, with its index.
    std::function<void(size_t piece)> OnPieceSent;
};

struct THttpReply {
    int Status = 0;
    std::string StatusText;
    std::vector<std::pair<std::string, std::string>> Headers; // name and value, as received
    std::vector<std::string> Blocks;                          // the body, block by block

    // The value of the first header of that name (compared case-insensitively).
    bool FindHeader(std::string_view name, std::string& value) const;
};

// The HTTP client: one open connection kept between posts.
class IHttpPort {
public:
    virtual ~IHttpPort() = default;
    // Connects when no connection is open, sends the request and reads the whole reply.
    // EHttpPortError when a step of the client fails; exceptions of OnPieceSent pass through.
    virtual THttpReply Post(const THttpPost& post) = 0;
    // Drops the open connection, if any; the next post opens a new one.
    virtual void Disconnect() = 0;
};

// Options of a call, a bit mask over these values.
enum TSOAPInvokeOption : uint8_t {
    soNoValueForEmptySOAPAction = 0,
    soNoSOAPActionHeader = 1,
    soAutoCheckAccessPointViaUDDI = 2, // kept for its default; no address lookup is made
};
using TSOAPInvokeOptions = uint8_t;
constexpr TSOAPInvokeOptions SOAPInvokeOption(TSOAPInvokeOption option) {
    return static_cast<TSOAPInvokeOptions>(1u << option);
}

inline constexpr const char* SignatureHeaderName = "x-zorvex-sec";

class THTTPReqResp {
public:
    // Without a port, the libcurl client.
    explicit THTTPReqResp(std::unique_ptr<IHttpPort> port = nullptr);
    ~THTTPReqResp();
    THTTPReqResp(const THTTPReqResp&) = delete;
    THTTPReqResp& operator=(const THTTPReqResp&) = delete;

    // Sets and cracks the service address and drops the open connection. An address whose
    // scheme is not http or https is refused when a call is made.
    void SetURL(std::string_view url);
    const std::string& URL() const { return url_; }
    bool UserSetURL() const { return userSetURL_; }

    // Before every call: the action is the pattern with the operation's name in place of
    // "%operationName%". Calls are plain SOAP.
    void PrepareCall(std::string_view actionPattern, std::string_view operationName);

    // One call: sends the request (read from its first byte) and appends the reply's body to
    // the response stream. The connection stays open for the next call; after any failure it
    // is dropped and the error passes on. Without a signing key (SetSigningKey) nothing is sent:
    // ESOAPConfigurationError.
    void Execute(TStream& request, TStream& response);
    void Execute(std::string_view request, TStream& response);
    std::unique_ptr<TMemoryStream> Execute(TStream& request);

    // "SOAPAction:" and its value as the header is sent; empty when no header is sent.
    std::string SoapActionHeaderLine() const;

    // The value of the last reply's signature header, trimmed; empty when it had none.
    const std::string& ReplySignature() const { return replySignature_; }
    // The content type of the last reply, at most 256 characters.
    const std::string& ContentType() const { return contentType_; }

    std::string SoapAction;
    std::string Agent;
    bool UseUTF8InHeader = true;
    TSOAPInvokeOptions InvokeOptions = SOAPInvokeOption(soAutoCheckAccessPointViaUDDI);
    int ConnectTimeout = 0; // milliseconds; 0 = not set
    int SendTimeout = 0;
    int ReceiveTimeout = 0;
    int MaxSinglePostSize = 32768; // a larger body is written in pieces of at most this size
    // "name=value" sent as the Cookie header of every call when not empty (the single-sign-on
    // session's cookie).
    std::string Cookie;

    std::function<void(THTTPReqResp& transport)> OnBeforePost;        // after the headers are made
    std::function<void(int64_t sent, int64_t total)> OnPostingData;   // after each piece
    std::function<void(int64_t block, int64_t read)> OnReceivingData; // after each reply block

private:
    std::string ActionText() const;
    THttpPost BuildPost(TStream& request);
    void Receive(const THttpReply& reply, TStream& response);
    [[noreturn]] void RaiseConnectionError(const std::string& clientText) const;

    std::unique_ptr<IHttpPort> port_;
    std::string url_;
    bool userSetURL_ = false;
    bool validScheme_ = false;
    bool secure_ = false;
    std::string host_;
    int portNumber_ = 0;
    std::string path_;
    std::string replySignature_;
    std::string contentType_;
};

// The session's reply check: whether the signature of the reply's whole content, read from its
// start, equals the signature the reply carried. An empty carried signature never matches.
bool ReplySignatureMatches(TStream& reply, std::string_view replySignature);

// Whether the service address counts as https for the reply check: its lower-case form
// contains "https".
bool AddressIsHttps(std::string_view url);
// The address a session moves to when a reply over http does not verify: the first "http",
// in any case, replaced by "https".
std::string HttpsFormOfAddress(std::string_view url);

} // namespace oxbrow
