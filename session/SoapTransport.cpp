/*
 * Turns a SOAP envelope and a configured address into one HTTP POST and puts the reply's body into
 * a stream. SetURL splits the address and PrepareCall sets the action; Execute then goes through
 * BuildPost, the port's Post and Receive, and an exception on the way drops the connection before
 * it leaves. The cracked address and the last reply's signature and content type live in the
 * transport object, while the time-outs are shared by the process behind a mutex.
 */
#include "session/SoapTransport.h"

#include <algorithm>
#include <mutex>

#include "Commun/Digests.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "session/CurlHttpPort.h"

namespace oxbrow {

namespace {

constexpr const char* DefaultAgent = "Oxbrow";
constexpr size_t MaxContentTypeLength = 256;

std::mutex timeoutsMutex;
TInternetTimeouts processTimeouts;

// The cast keeps bytes above 127 from comparing as negative, and so being stripped, where char is
// signed. " sig\r\n" gives "sig".
std::string TrimBlanks(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return std::string(text.substr(first, last - first));
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && LowerCase(a) == LowerCase(b);
}

// The address cracked into its parts: only http and https, a host, an optional port
// 1..65535 and the request target (path and query; "/" when the address has none).
struct TCrackedURL {
    bool Valid = false;
    bool Secure = false;
    std::string Host;
    int Port = 0;
    std::string Path;
};

// Every early return leaves Valid false while Port or Host may already be filled, so Valid must be
// tested first.
TCrackedURL CrackURL(std::string_view url) {
    TCrackedURL cracked;
    const size_t separator = url.find("://");
    if (separator == std::string_view::npos)
        return cracked;
    const std::string scheme = LowerCase(url.substr(0, separator));
    if (scheme == "http") {
        cracked.Port = 80;
    } else if (scheme == "https") {
        cracked.Secure = true;
        cracked.Port = 443;
    } else {
        return cracked;
    }
    const std::string_view rest = url.substr(separator + 3);
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // User information is dropped here: "user:pw@host" leaves just the host.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);

    std::string_view portText;
    // An IPv6 host holds colons of its own, so only a ':' right after the ']' starts a port:
    // "[::1]:8443" gives "[::1]" and 8443.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return cracked;
        cracked.Host = std::string(authority.substr(0, close + 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return cracked;
            portText = after.substr(1);
        }
    } else {
        const size_t colon = authority.rfind(':');
        cracked.Host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos)
            portText = authority.substr(colon + 1);
    }
    if (cracked.Host.empty() || cracked.Host == "[]")
        return cracked;
    // A bare "host:" keeps the scheme's port. Five digits at most reach std::stoi, so it cannot
    // overflow before the range test.
    if (!portText.empty()) {
        if (portText.size() > 5 ||
            !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return cracked;
        const int port = std::stoi(std::string(portText));
        if (port < 1 || port > 65535)
            return cracked;
        cracked.Port = port;
    }

    // Without its fragment, "#top" leaves an empty tail and becomes "/"; "?q" becomes "/?q".
    if (const size_t hash = tail.find('#'); hash != std::string_view::npos)
        tail = tail.substr(0, hash);
    if (tail.empty())
        cracked.Path = "/";
    else if (tail.front() == '?')
        cracked.Path = "/" + std::string(tail);
    else
        cracked.Path = std::string(tail);
    cracked.Valid = true;
    return cracked;
}

} // namespace

bool THttpReply::FindHeader(std::string_view name, std::string& value) const {
    for (const auto& [headerName, headerValue] : Headers) {
        if (SameTextAscii(headerName, name)) {
            value = headerValue;
            return true;
        }
    }
    return false;
}

TInternetTimeouts GetInternetTimeouts() {
    std::lock_guard lock(timeoutsMutex);
    return processTimeouts;
}

void SetInternetTimeouts(const TInternetTimeouts& timeouts) {
    std::lock_guard lock(timeoutsMutex);
    processTimeouts = timeouts;
}

TInternetTimeouts EffectiveInternetTimeouts() {
    TInternetTimeouts timeouts = GetInternetTimeouts();
    if (timeouts.Connect <= 0)
        timeouts.Connect = DefaultConnectTimeoutMs;
    // One no-progress period serves both directions: Send 2000 and Receive 800 give 2000 for both.
    const int idle = std::max(timeouts.Send, timeouts.Receive);
    timeouts.Send = timeouts.Receive = idle > 0 ? idle : DefaultNoProgressTimeoutMs;
    return timeouts;
}

// A null port is replaced here because the other methods, the destructor included, use port_
// without testing it.
THTTPReqResp::THTTPReqResp(std::unique_ptr<IHttpPort> port)
    : Agent(DefaultAgent), port_(port ? std::move(port) : NewCurlHttpPort()) {}

THTTPReqResp::~THTTPReqResp() {
    port_->Disconnect();
}

// A bad address is not reported here: validScheme_ keeps the verdict and BuildPost raises the
// error at the next call. The open connection may lead to the former host, so it is dropped.
void THTTPReqResp::SetURL(std::string_view url) {
    userSetURL_ = !url.empty();
    url_ = std::string(url);
    const TCrackedURL cracked = CrackURL(url);
    validScheme_ = cracked.Valid;
    secure_ = cracked.Secure;
    host_ = cracked.Host;
    portNumber_ = cracked.Port;
    path_ = cracked.Path;
    port_->Disconnect();
}

void THTTPReqResp::PrepareCall(std::string_view actionPattern, std::string_view operationName) {
    constexpr std::string_view placeholder = "%operationName%";
    std::string action(actionPattern);
    // Only the first placeholder is replaced; a pattern without one is used unchanged.
    if (const size_t at = action.find(placeholder); at != std::string::npos)
        action.replace(at, placeholder.size(), operationName);
    SoapAction = std::move(action);
}

// With no action this gives a pair of quote characters, or a truly empty text when
// soNoValueForEmptySOAPAction is set.
std::string THTTPReqResp::ActionText() const {
    if (SoapAction.empty() && !(InvokeOptions & SOAPInvokeOption(soNoValueForEmptySOAPAction)))
        return "\"\"";
    return SoapAction;
}

std::string THTTPReqResp::SoapActionHeaderLine() const {
    if (InvokeOptions & SOAPInvokeOption(soNoSOAPActionHeader))
        return std::string();
    const std::string action = ActionText();
    if (action.empty())
        return "SOAPAction:";
    // The pair of quotes is sent as it stands; the last line would quote it again.
    if (action == "\"\"")
        return "SOAPAction: \"\"";
    return "SOAPAction: \"" + action + "\"";
}

void THTTPReqResp::RaiseConnectionError(const std::string& clientText) const {
    std::string text = clientText;
    // Client texts may end in line breaks, which would split the message.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    throw ESOAPHTTPException(text + " - URL:" + url_ + " - SOAPAction:" + ActionText(), 0,
                             THTTPFailure::Connection);
}

// The address is checked before its parts are used, the headers are made before OnBeforePost runs,
// and the body is read last. A throw here means that nothing was posted.
THttpPost THTTPReqResp::BuildPost(TStream& request) {
    if (!validScheme_) {
        throw ESOAPHTTPException("URL '" + url_ +
                                     "' incorrecte - supporte uniquement les sch\xE9mas 'http' et 'https'",
                                 0, THTTPFailure::Request);
    }
    THttpPost post;
    post.Secure = secure_;
    post.Host = host_;
    post.Port = portNumber_;
    post.Path = path_;
    post.Agent = Agent;

    // Values above 0 on this transport overwrite the process-wide ones and stay there after the
    // call, so they reach other transports too.
    TInternetTimeouts timeouts = GetInternetTimeouts();
    if (ConnectTimeout > 0)
        timeouts.Connect = ConnectTimeout;
    if (SendTimeout > 0)
        timeouts.Send = SendTimeout;
    if (ReceiveTimeout > 0)
        timeouts.Receive = ReceiveTimeout;
    SetInternetTimeouts(timeouts);

    if (std::string line = SoapActionHeaderLine(); !line.empty())
        post.Headers.push_back(std::move(line));
    post.Headers.push_back(UseUTF8InHeader ? "Content-Type: text/xml; charset=\"utf-8\""
                                           : "Content-Type: text/xml");
    // A signature made with an empty key is worth nothing: the call is refused before it goes.
    if (SigningKey().empty()) {
        throw ESOAPConfigurationError("No signing key is configured (the setting SigningKey of the section "
                                      "[Security]): the request to " +
                                      url_ + " cannot be signed");
    }
    try {
        post.Headers.push_back(std::string(SignatureHeaderName) + ": " + SignStream(request));
    } catch (const std::exception&) {
        // The request goes without its signature; the server refuses it.
    }
    if (!Cookie.empty())
        post.Headers.push_back("Cookie: " + Cookie);
    // Changing SoapAction, Agent or Cookie in the hook comes too late for this post, while
    // MaxSinglePostSize is still read below.
    if (OnBeforePost)
        OnBeforePost(*this);

    // Signing may have moved the stream, and the body must start at its first byte.
    request.SetPosition(0);
    const int64_t size = request.GetSize();
    // A body of exactly the limit goes whole, and OnPostingData is then not called.
    if (size > MaxSinglePostSize) {
        const int64_t pieceSize = std::max(MaxSinglePostSize, 0);
        std::vector<int64_t> ends;
        int64_t remaining = size;
        while (remaining > 0) {
            const int64_t wanted = std::min(pieceSize, remaining);
            std::string piece(static_cast<size_t>(wanted), '\0');
            // A limit of 0 or below makes wanted 0 and so read 0, which ends in the exception
            // instead of an endless loop.
            const int64_t read = wanted > 0 ? request.Read(piece.data(), wanted) : 0;
            if (read <= 0)
                throw ESOAPHTTPException("Requ\xEAte HTTP incorrecte : longueur de 0", 0, THTTPFailure::Request);
            // Read may deliver less than asked, so the piece shrinks to what came. ends keeps
            // running totals: 25 bytes in tens give 10, 20, 25.
            piece.resize(static_cast<size_t>(read));
            remaining -= read;
            ends.push_back(size - remaining);
            post.Pieces.push_back(std::move(piece));
        }
        post.OnPieceSent = [this, ends = std::move(ends), size](size_t piece) {
            if (OnPostingData && piece < ends.size())
                OnPostingData(ends[piece], size);
        };
    } else {
        std::string body(static_cast<size_t>(size), '\0');
        if (size > 0)
            request.ReadBuffer(body.data(), size);
        post.Pieces.push_back(std::move(body));
    }
    return post;
}

void THTTPReqResp::Receive(const THttpReply& reply, TStream& response) {
    std::string signature;
    // Stored ahead of the status and content-type tests, so a refused reply replaces the former
    // signature too.
    replySignature_ =
        reply.FindHeader(SignatureHeaderName, signature) ? TrimBlanks(signature) : std::string();

    // 500 passes because SOAP over HTTP carries faults with that status; a redirect such as 302 is
    // refused, not followed.
    if (reply.Status > 299 && reply.Status != 500) {
        throw ESOAPHTTPException(reply.StatusText + " (" + IntToStr(reply.Status) + ") - '" + url_ + "'",
                                 reply.Status);
    }

    std::string contentType;
    reply.FindHeader("Content-Type", contentType);
    contentType_ = contentType.substr(0, std::min(contentType.size(), MaxContentTypeLength));

    int64_t read = 0;
    for (const std::string& block : reply.Blocks) {
        if (block.empty())
            continue;
        response.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
        read += static_cast<int64_t>(block.size());
        if (OnReceivingData)
            OnReceivingData(static_cast<int64_t>(block.size()), read);
    }

    // The whole value is compared, so "text/html; charset=utf-8" is let through. By now the body
    // is already in the response stream, even when this throws.
    if (SameTextAscii(contentType_, "text/plain") || SameTextAscii(contentType_, "text/html")) {
        throw ESOAPHTTPException("Contenu re\xE7u du param\xE8tre de type de contenu incorrect : " +
                                     contentType_ + " - SOAP s'attend \xE0 \"text/xml\"",
                                 reply.Status > 299 ? reply.Status : 0);
    }
}

void THTTPReqResp::Execute(TStream& request, TStream& response) {
    try {
        const THttpPost post = BuildPost(request);
        THttpReply reply;
        try {
            reply = port_->Post(post);
        } catch (const EHttpPortError& error) {
            RaiseConnectionError(error.what());
        }
        Receive(reply, response);
    } catch (...) {
        // Part of a failed exchange could still be on the connection, so the next call must not
        // reuse it.
        port_->Disconnect();
        throw;
    }
}

void THTTPReqResp::Execute(std::string_view request, TStream& response) {
    TMemoryStream stream;
    if (!request.empty())
        stream.WriteBuffer(request.data(), static_cast<int64_t>(request.size()));
    Execute(stream, response);
}

std::unique_ptr<TMemoryStream> THTTPReqResp::Execute(TStream& request) {
    auto response = std::make_unique<TMemoryStream>();
    Execute(request, *response);
    // Writing left the position at the end; the caller reads from the start.
    response->SetPosition(0);
    return response;
}

bool ReplySignatureMatches(TStream& reply, std::string_view replySignature) {
    // The comparison is exact, case included; the empty test comes first and spares the signing.
    return !replySignature.empty() && SignStream(reply) == replySignature;
}

bool AddressIsHttps(std::string_view url) {
    return LowerCase(url).find("https") != std::string::npos;
}

std::string HttpsFormOfAddress(std::string_view url) {
    std::string address(url);
    // The offset found in the lower-case copy is used on the original, so the rest keeps its case.
    const size_t at = LowerCase(url).find("http");
    if (at != std::string::npos)
        address.replace(at, 4, "https");
    return address;
}

} // namespace oxbrow
