/*
 * Writes an HTTP request as text and carries out one exchange with a server on the loopback
 * address. RawRequest composes the bytes, and Exchange sends them unchanged, reads until the
 * connection ends and splits the reply at the first blank line. Nothing is decoded, so a chunked
 * body would keep its chunk sizes.
 */
#include "tests/support/RawHttp.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Client/windows/LocalServer.h"

namespace oxbrow {

bool TRawHttpReply::HasHeader(std::string_view line) const {
    // The added CR LF ties the match to a line's end; letter case and spacing must agree.
    return Head.find(std::string(line) + "\r\n") != std::string::npos;
}

TRawHttpReply Exchange(int port, const std::string& raw) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Returned as it is, with Status 0, when connecting fails or the reply has no complete head.
    TRawHttpReply reply;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return reply;
    }
    for (size_t sent = 0; sent < raw.size();) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error instead of SIGPIPE, and a reply already sent can still be read.
        ssize_t n = send(s, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(s);
    auto headEnd = text.find("\r\n\r\n");
    if (text.size() < 12 || headEnd == std::string::npos)
        return reply;
    // In "HTTP/1.1 200" the code starts at offset 9 and ends at 12, the least length accepted
    // above.
    reply.Status = std::stoi(text.substr(9, 3));
    // The extra 2 keeps the last header's CR LF, which HasHeader needs; the body starts after all
    // four bytes.
    reply.Head = text.substr(0, headEnd + 2);
    reply.Body = text.substr(headEnd + 4);
    return reply;
}

std::string RawRequest(int port, std::string_view method, std::string_view target, std::string extraLines,
                       std::string_view body, std::string_view contentType, bool withBody) {
    std::string raw = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    if (extraLines.find("Host:") == std::string::npos)
        raw += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    raw += extraLines;
    if (!contentType.empty())
        raw += "Content-Type: " + std::string(contentType) + "\r\n";
    // The length is announced even when withBody is false, so a test can promise a body that does
    // not follow.
    if (method == "POST")
        raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // Exchange reads until the server closes, so a kept-open connection would leave it waiting.
    raw += "Connection: close\r\n\r\n";
    if (withBody)
        raw += body;
    return raw;
}

std::string KeyLine(const TLocalServer& server) { return "Cookie: " + server.KeyCookie() + "\r\n"; }

} // namespace oxbrow
