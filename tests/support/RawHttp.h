#pragma once
// A plain HTTP/1.1 exchange over a loopback socket, for tests of the local survey server: the
// request is sent byte for byte as written, and the reply is read until the server closes.
#include <string>
#include <string_view>

namespace oxbrow {

class TLocalServer;

struct TRawHttpReply {
    int Status = 0;
    std::string Head; // the status line and the header lines, each ending with CR LF
    std::string Body;
    bool HasHeader(std::string_view line) const;
};

// Sends the raw request bytes on a new connection to 127.0.0.1 and reads the reply.
TRawHttpReply Exchange(int port, const std::string& raw);

// A request with "Connection: close"; the Host header is the served one unless the extra lines
// give their own; a POST carries its Content-Length (and, unless withBody is false, its body).
std::string RawRequest(int port, std::string_view method, std::string_view target, std::string extraLines,
                       std::string_view body = {}, std::string_view contentType = {}, bool withBody = true);

// The header line that carries the server's key, as the browser the server let in sends it: a
// request's extra lines begin with it.
std::string KeyLine(const TLocalServer& server);

} // namespace oxbrow
