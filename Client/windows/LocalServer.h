#pragma once
// The local survey server: an HTTP server on the loopback address whose every request is handed,
// under one lock, to the survey window's handler.
//
// Only the browser the server's owner lets in is served. Each run of the server (each Start) draws a
// key of its own; the owner hands its browser the entry address (EntryAddress), which carries the key
// in its query: the server answers it with the key in a cookie (HttpOnly, SameSite=Strict, Path=/)
// and sends the browser on to the same address without the key. Every other request must carry that
// cookie.
//
// Before a handler runs, the server refuses (and changes nothing for):
// - a request without the run's key: 403 with no content, its body never read;
// - a request whose Host header is not the address and port it serves (another site reaching the
//   loopback server through a name of its own);
// - a request from another site's page: an Origin other than the server's own, a post whose
//   Referer is another address, or one the browser marks as cross-site;
// - a body over 10,485,760 bytes (413 "Request entity too large"), a chunked body whose framing
//   outgrows its data, a head over 65,536 bytes (blank lines before it included), two Host headers;
// - a multipart body that does not parse, and a file field whose name is not the file control's
//   name (a class name, "X", then decimal numbers joined by "_");
// - a body that has not come in whole within its deadline (408), and a request that would take the
//   bytes held for unfinished requests over their cap (503).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TObjectCollection;

// The largest request body handled, in bytes.
inline constexpr size_t MaxRequestBodySize = 10485760;

// No port of the range could be bound.
class ESocketBindError : public Exception {
public:
    using Exception::Exception;
};

// What a handler throws for a resource it does not have: answered 404 "Not found". Any other
// failure of a handler is answered 500 "Request failed": its message (which may name a local file)
// goes to the log, never to the browser.
class ENotFound : public Exception {
public:
    using Exception::Exception;
};

// One request as the handlers see it.
struct TServerRequest {
    std::string Method;
    std::string Document;  // the path, e.g. "/HE"
    std::string QueryText; // the raw query, without "?"
    // Decoded parameters, each a name=value line: the query's, then those of a form body
    // (url-encoded or the fields of a multipart body).
    TStringList Params;
    // "&" and the text of a body that is not multipart (NUL bytes dropped); empty without body.
    std::string FormParams;
    std::string ContentType;
    std::string UserAgent;
    // Files of a multipart body (TUploadedFile, owned) keyed by their field name; never null
    // while a handler runs.
    TObjectCollection* Uploads = nullptr;

    // The value of the first parameter of that name; empty when there is none.
    std::string Param(std::string_view name) const;
};

// What a handler answers. An empty content type sends "text/html".
struct TServerResponse {
    int Status = 200;
    std::string Reason;
    std::string CacheControl;
    std::string ContentType;
    std::string Content;
    std::vector<std::pair<std::string, std::string>> ExtraHeaders;
};

using TRequestHandler = std::function<void(TServerRequest&, TServerResponse&)>;

// What the clients of the server may hold of it.
struct TLocalServerLimits {
    // Connections open at once. One more closes the connection whose closing cuts least: one with
    // no request under way (that has sent nothing for a second since it opened or since its last
    // reply went out, or is done with its last reply), else one halfway through the head of a
    // request, else one that has sent nothing yet for less than a second (its request may be on its
    // way), else one whose reply is going out; among those, the one that has waited longest. A
    // connection whose request body is coming in is never closed for another: when every
    // connection is receiving a body, the new one is closed. A new connection that finds no
    // descriptor left makes room the same way, and without any connection to close the server
    // stops taking new ones for a moment.
    size_t MaxConnections = 64;
    // The time within which the head of a request must have come in, counted from the opening of
    // the connection or the end of its last reply, however steadily its bytes arrive.
    std::chrono::milliseconds HeadTimeout{10000};
    // A connection that shows no progress for this long (idle between requests, halfway through
    // its head, or not reading its reply) is closed.
    std::chrono::milliseconds IdleTimeout{5000};
    // A body is judged by its progress, however long it takes as a whole: in every span of this
    // length from the end of its head, it must bring at least MinBodyRate bytes a second on
    // average. One that does not (one that stops altogether included) is answered 408 "Request
    // timeout" and the connection closed.
    std::chrono::milliseconds BodyTimeout{30000};
    size_t MinBodyRate = 4096;
    // What all connections together may hold of requests that have not come in whole (heads,
    // bodies, and what a chunked body has decoded so far), in bytes, beyond each connection's own
    // share: the first ConnectionShare bytes of each connection's unfinished request are its own,
    // so that connections that fill the common room hold no other client's ordinary posts up. The
    // room is shared among the connections that want it: when a connection needs more than is
    // left, one that takes more than an even part of the room (divided among all that take some,
    // the one in need included) while the one in need takes less is answered 503 and closed
    // first, the largest first; else the one in need is answered 503 and closed. So no few
    // connections can keep the room to themselves. The default room leaves space for three
    // requests of the largest size.
    size_t MaxUnfinishedBytes = 32 * 1024 * 1024;
    size_t ConnectionShare = 256 * 1024;
};

class TLocalServer {
public:
    explicit TLocalServer(TRequestHandler handler, TLocalServerLimits limits = {});
    // Stops the server (as Stop).
    ~TLocalServer();
    TLocalServer(const TLocalServer&) = delete;
    TLocalServer& operator=(const TLocalServer&) = delete;

    // Listens on 127.0.0.1 at the first port of port, port + 1, ... port + 99 that binds. The base
    // address is the local address (blanks trimmed; "http://127.0.0.1" when empty), ":", the port
    // and "/". ESocketBindError with the class name and message of the last failure when none binds.
    void Start(std::string_view localURL, int port);
    // Stops listening at once. What comes on the connections still open is answered until each has
    // been quiet for a second (five seconds at the most); then they are closed and the thread joined.
    void Stop();
    bool Active() const;
    int Port() const;
    const std::string& BaseAddress() const;
    // The address that lets the owner's browser in: the address given (one the server serves) with
    // the run's key added as the query parameter "Key". Empty keys before the first Start.
    std::string EntryAddress(std::string_view address) const;
    // The cookie that carries the run's key, as "name=value"; its name holds the port, so that the
    // servers of two runs never share one.
    std::string KeyCookie() const;

    // The one lock every request holds from its first step to its last; the main thread takes it
    // for its own work on the open survey.
    std::mutex& Lock();

    // The bytes of unfinished requests the server holds now, and the most it held since it started.
    size_t UnfinishedBytes() const;
    size_t PeakUnfinishedBytes() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
};

// Whether a multipart file field's name is a control name: letters, "X", then decimal numbers
// joined by "_" (at least two).
bool IsFileFieldName(std::string_view name);

} // namespace oxbrow
