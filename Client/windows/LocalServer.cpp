#include "Client/windows/LocalServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "Client/windows/HttpRequestParser.h"
#include "Commun/CodePage.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "respondents/UploadedFile.h"

namespace oxbrow {

namespace {

const char* const DefaultLocalURL = "http://127.0.0.1";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// "host:port" of a base address "scheme://host:port/".
std::string HostOfAddress(std::string_view address) {
    auto scheme = address.find("://");
    std::string_view rest = scheme == std::string_view::npos ? address : address.substr(scheme + 3);
    auto slash = rest.find('/');
    if (slash != std::string_view::npos)
        rest = rest.substr(0, slash);
    return std::string(rest);
}

// The file name without the folder path the browser may send.
std::string WithoutFolder(std::string_view name) {
    auto cut = name.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

// The query parameter that carries the run's key in the entry address.
const char* const KeyParameter = "Key";

// A new key for a run of the server: 32 bytes of the system's randomness, in hexadecimal.
std::string NewKey() {
    unsigned char bytes[32];
    for (size_t got = 0; got < sizeof bytes;) {
        ssize_t count = getrandom(bytes + got, sizeof bytes - got, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            throw Exception(std::string("No random bytes for the local survey server's key: ") + std::strerror(errno));
        got += static_cast<size_t>(count);
    }
    static const char digits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : bytes) {
        key += digits[byte >> 4];
        key += digits[byte & 15];
    }
    return key;
}

// The given text is the key, compared in a time that does not depend on where they differ.
bool IsKey(std::string_view given, const std::string& key) {
    if (key.empty() || given.size() != key.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < key.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ key[i]);
    return difference == 0;
}

} // namespace

std::string TServerRequest::Param(std::string_view name) const {
    for (const auto& line : Params) {
        if (line.size() > name.size() && line[name.size()] == '=' && line.compare(0, name.size(), name) == 0)
            return line.substr(name.size() + 1);
    }
    return {};
}

bool IsFileFieldName(std::string_view name) {
    size_t position = 0;
    while (position < name.size() && name[position] != 'X')
        ++position;
    if (position == 0 || position >= name.size())
        return false;
    for (size_t i = 0; i < position; ++i) {
        char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    int numbers = 0;
    size_t i = position + 1;
    while (true) {
        size_t start = i;
        while (i < name.size() && IsDigit(name[i]))
            ++i;
        if (i == start || i - start > 9)
            return false;
        ++numbers;
        if (i == name.size())
            break;
        if (name[i] != '_')
            return false;
        ++i;
    }
    return numbers >= 2;
}

namespace {

using TClock = std::chrono::steady_clock;

// After the last reply of a connection that closes, what the client still sends is read and
// dropped for at most this long, so that the reply is not lost to a reset.
constexpr auto LingerTimeout = std::chrono::seconds(2);
// With no descriptor left for a new connection and none of its own to give up, the server stops
// taking connections for this long (the waiting connection would keep the listener ready).
constexpr auto AcceptPause = std::chrono::milliseconds(100);
// A connection that has sent nothing for this long since it opened (or since its last reply) is
// idle; before, its request may be on its way.
constexpr auto FreshTime = std::chrono::seconds(1);
// Reads of one connection in a row before the others get their turn.
constexpr int ReadsPerTurn = 16;

// Once the server stops, the connections it has open are still served (a browser may ask for
// what the last page needs on a connection it keeps), each closed after this long without a
// request, all of them at the latest after StopLimit.
constexpr auto StopQuiet = std::chrono::seconds(1);
constexpr auto StopLimit = std::chrono::seconds(5);

// Identifiers of the loop's event sources; connections count on from FirstConnectionID.
constexpr uint64_t WakeID = 0;
constexpr uint64_t ListenerID = 1;
constexpr uint64_t FirstConnectionID = 2;

const char* ReasonOf(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 405: return "Method Not Allowed";
    case 413: return "Request entity too large";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

// A header text without line breaks, so that no value can add a header line of its own.
std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            line += c;
    return line;
}

void Refuse(TServerResponse& response, int status, const std::string& text) {
    response = TServerResponse();
    response.Status = status;
    response.CacheControl = "no-cache";
    response.ContentType = "text/plain";
    response.Content = text;
}

struct TConnection {
    TConnection(int fd, uint64_t id) : Fd(fd), ID(id), Parser(MaxRequestBodySize) {}

    int Fd;
    uint64_t ID;
    uint32_t Events = EPOLLIN; // what the loop waits for
    TClock::time_point LastActivity = TClock::now();
    // When the connection began to wait for its next request: its opening or the end of its last reply.
    TClock::time_point Since = LastActivity;
    // The span in which the current body's progress is judged: its start, and the bytes read
    // on the connection by then.
    TClock::time_point WindowStart;
    uint64_t WindowReceived = 0;
    uint64_t Received = 0; // bytes read on the connection
    std::string Input; // bytes read and not yet taken by a request; at most what one request may take
    THttpRequestParser Parser;
    bool HeadDone = false; // the head of the current request is read
    // The reply going out: its head, then its body; Sent bytes of the two are written.
    std::string OutHead, OutBody;
    size_t Sent = 0;
    bool CloseAfterReply = false;
    bool Lingering = false; // the last reply is sent: what comes in is dropped until the client closes
    bool Dead = false;      // to be closed once the event is handled
    // A refusal decided on the head of a request without body, sent once the request is complete.
    bool HasRefusal = false;
    TServerResponse Refusal;

    bool Pending() const { return !OutHead.empty(); }
    // The bytes of the request not yet complete (and of any after it): those read, and what a
    // chunked body has decoded of them.
    size_t Held() const { return Input.size() + (HeadDone ? Parser.Request().Body.size() : 0); }
};

} // namespace

struct TLocalServer::TImpl {
    TRequestHandler Handler;
    TLocalServerLimits Limits;
    std::thread Thread;
    std::mutex Lock;
    std::atomic<bool> Active{false};
    int Port = 0;
    std::string BaseAddress;
    std::vector<std::string> Hosts;   // Host header values served
    std::vector<std::string> Origins; // origins of the pages served
    std::string Key;                  // the run's key
    std::string CookieName;           // of the cookie that carries it
    bool RefusalLogged = false;       // a request without the key was logged in this run

    // The event loop's own; touched by the loop's thread only while it runs.
    int ListenFd = -1, EpollFd = -1, WakeFd = -1;
    std::unordered_map<uint64_t, std::unique_ptr<TConnection>> Connections;
    uint64_t NextID = FirstConnectionID;
    bool AcceptPaused = false;
    TClock::time_point AcceptResume;
    std::atomic<size_t> Unfinished{0}, PeakUnfinished{0};

    void Run();
    void Accept();
    // Closes the connection whose closing cuts least (TLocalServerLimits::MaxConnections); false
    // when every connection is receiving a body, or there is none.
    bool GiveWay();
    void Watch(TConnection& connection, uint32_t events);
    void OnReadable(TConnection& connection);
    void OnWritable(TConnection& connection);
    void Process(TConnection& connection);
    void Flush(TConnection& connection);
    void Send(TConnection& connection, TServerResponse& response, const THttpRequest& request, bool close);
    void SendFailure(TConnection& connection);
    void CloseConnection(uint64_t id);
    void CloseAll();
    // What the connections hold of unfinished requests, all together.
    size_t Held() const;
    // What a connection holding that much takes of the common room, beyond its own share.
    size_t RoomTaken(size_t held) const { return held > Limits.ConnectionShare ? held - Limits.ConnectionShare : 0; }
    size_t RoomTaken() const;
    // The connection needs more of the common room than is left: the other connection that takes
    // the most of it is answered 503 and closed, when it takes more than an even part of the room
    // (the room divided among the connections that take some, this one included) and this one
    // takes less. False when no connection gives way: this one is then the one answered.
    bool MakeRoomFor(const TConnection& waiting);
    void NoteHeld();

    bool Refused(const THttpRequest& request, TServerResponse& response);
    // The request carries the run's key in its cookie.
    bool CarriesKey(const THttpRequest& request) const;
    // A GET or HEAD of the entry address: the answer that sets the cookie and sends the browser on
    // to the address without the key. False for any other request.
    bool Entry(const THttpRequest& request, TServerResponse& response) const;
    void Serve(const THttpRequest& request, TServerResponse& response);
};

bool TLocalServer::TImpl::CarriesKey(const THttpRequest& request) const {
    for (const auto& [name, value] : request.Headers) {
        if (LowerCase(name) != "cookie")
            continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            auto end = rest.find(';');
            std::string_view pair = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            while (!pair.empty() && pair.front() == ' ')
                pair.remove_prefix(1);
            auto equals = pair.find('=');
            if (equals != std::string_view::npos && pair.substr(0, equals) == CookieName &&
                IsKey(pair.substr(equals + 1), Key))
                return true;
        }
    }
    return false;
}

bool TLocalServer::TImpl::Entry(const THttpRequest& request, TServerResponse& response) const {
    if (request.Method != "GET" && request.Method != "HEAD")
        return false;
    const std::string prefix = std::string(KeyParameter) + "=";
    std::string_view query = request.Query();
    std::string rest;
    bool found = false;
    while (true) {
        auto end = query.find('&');
        std::string_view piece = query.substr(0, end);
        if (StartsWith(piece, prefix) && IsKey(piece.substr(prefix.size()), Key))
            found = true;
        else if (!piece.empty())
            rest += (rest.empty() ? "" : "&") + std::string(piece);
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    if (!found)
        return false;
    response = TServerResponse();
    response.Status = 303;
    response.CacheControl = "no-store";
    response.ContentType = "text/plain";
    response.ExtraHeaders = {{"Location", std::string(request.Path()) + (rest.empty() ? "" : "?" + rest)},
                             {"Set-Cookie", CookieName + "=" + Key + "; Path=/; HttpOnly; SameSite=Strict"}};
    return true;
}

bool TLocalServer::TImpl::Refused(const THttpRequest& request, TServerResponse& response) {
    std::string host = LowerCase(request.HeaderValue("Host"));
    bool hostServed = false;
    for (const auto& served : Hosts)
        hostServed = hostServed || host == served;
    if (!hostServed) {
        Refuse(response, 421, "Host not served");
        return true;
    }
    auto sameOrigin = [this](const std::string& address, bool prefixOnly) {
        std::string lower = LowerCase(address);
        for (const auto& origin : Origins) {
            if (lower == origin || (prefixOnly && StartsWith(lower, origin + "/")))
                return true;
        }
        return false;
    };
    std::string fetchSite = request.HeaderValue("Sec-Fetch-Site");
    bool crossSite = !fetchSite.empty() && fetchSite != "same-origin" && fetchSite != "none";
    if (request.HasHeader("Origin") && !sameOrigin(request.HeaderValue("Origin"), false))
        crossSite = true;
    if (request.Method == "POST" && !request.HasHeader("Origin") && request.HasHeader("Referer") &&
        !sameOrigin(request.HeaderValue("Referer"), true))
        crossSite = true;
    if (crossSite) {
        Refuse(response, 403, "Cross-site request refused");
        return true;
    }
    if (Entry(request, response))
        return true;
    if (!CarriesKey(request)) {
        // Whoever sent it learns nothing, not even why.
        Refuse(response, 403, "");
        if (!RefusalLogged) {
            RefusalLogged = true;
            RootLog(TLogLevel::Warn, "Local survey server: a request without the survey window's key was refused");
        }
        return true;
    }
    return false;
}

void TLocalServer::TImpl::Serve(const THttpRequest& request, TServerResponse& out) {
    TServerRequest in;
    TObjectCollection uploads(1);
    in.Method = request.Method;
    in.Document = DecodeURLText(request.Path(), false);
    in.QueryText = request.Query();
    for (const auto& [name, value] : ParseQueryText(in.QueryText))
        in.Params.push_back(name + "=" + value);
    in.ContentType = request.HeaderValue("Content-Type");
    in.UserAgent = request.HeaderValue("User-Agent");
    in.Uploads = &uploads;

    if (in.ContentType.find("multipart/form-data") != std::string::npos) {
        std::vector<TMultipartPart> parts;
        if (!ParseMultipartBody(request.Body, in.ContentType, parts)) {
            Refuse(out, 400, "Malformed multipart body");
            return;
        }
        for (auto& part : parts) {
            if (!part.ContentType.empty() && !part.FileName.empty()) {
                if (!IsFileFieldName(part.Name)) {
                    Refuse(out, 400, "Bad file field name");
                    return;
                }
                auto file = std::make_unique<TUploadedFile>();
                file->SetContent(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(part.Content.data()),
                                                          part.Content.size()));
                file->Name = MarkUTF8(HtmlEntitiesToText(WithoutFolder(part.FileName)));
                int position = uploads.IndexOf(part.Name);
                if (position >= 0)
                    uploads.Delete(position);
                uploads.Add(part.Name, file.release());
            } else {
                in.Params.push_back(part.Name + "=" + Trim(part.Content));
            }
        }
    } else if (!request.Body.empty()) {
        std::string text;
        text.reserve(request.Body.size());
        for (char c : request.Body)
            if (c != '\0')
                text += c;
        if (StartsWith(in.ContentType, "application/x-www-form-urlencoded")) {
            for (const auto& [name, value] : ParseQueryText(text))
                in.Params.push_back(name + "=" + value);
        }
        in.FormParams = "&" + text;
    }

    std::lock_guard<std::mutex> guard(Lock);
    try {
        Handler(in, out);
    } catch (const ENotFound&) {
        Refuse(out, 404, "Not found");
    } catch (const std::exception& error) {
        RootLog(TLogLevel::Error, "Local survey server: " + in.Document + ": " + error.what());
        Refuse(out, 500, "Request failed");
    } catch (...) {
        Refuse(out, 500, "Request failed");
    }
}

void TLocalServer::TImpl::Watch(TConnection& connection, uint32_t events) {
    if (connection.Events == events)
        return;
    connection.Events = events;
    epoll_event event{};
    event.events = events;
    event.data.u64 = connection.ID;
    epoll_ctl(EpollFd, EPOLL_CTL_MOD, connection.Fd, &event);
}

void TLocalServer::TImpl::Flush(TConnection& connection) {
    while (connection.Pending()) {
        iovec parts[2];
        int count = 0;
        size_t headSize = connection.OutHead.size();
        if (connection.Sent < headSize)
            parts[count++] = {connection.OutHead.data() + connection.Sent, headSize - connection.Sent};
        size_t bodySent = connection.Sent > headSize ? connection.Sent - headSize : 0;
        if (bodySent < connection.OutBody.size())
            parts[count++] = {connection.OutBody.data() + bodySent, connection.OutBody.size() - bodySent};
        if (count == 0) {
            connection.OutHead.clear();
            connection.OutBody = std::string();
            connection.Sent = 0;
            connection.Since = TClock::now();
            break;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        ssize_t written = sendmsg(connection.Fd, &message, MSG_NOSIGNAL);
        if (written > 0) {
            connection.Sent += static_cast<size_t>(written);
            connection.LastActivity = TClock::now();
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Watch(connection, EPOLLOUT);
            return;
        } else {
            connection.Dead = true;
            return;
        }
    }
    if (connection.CloseAfterReply) {
        shutdown(connection.Fd, SHUT_WR);
        connection.Lingering = true;
        connection.Input = std::string();
        connection.Parser.Reset();
        connection.HeadDone = false;
    }
    Watch(connection, EPOLLIN);
}

void TLocalServer::TImpl::Send(TConnection& connection, TServerResponse& response, const THttpRequest& request,
                               bool close) {
    std::string head = "HTTP/1.1 " + std::to_string(response.Status) + " " +
                       (response.Reason.empty() ? std::string(ReasonOf(response.Status)) : OneLine(response.Reason)) +
                       "\r\n";
    if (!response.CacheControl.empty())
        head += "Cache-Control: " + OneLine(response.CacheControl) + "\r\n";
    for (const auto& [name, value] : response.ExtraHeaders)
        head += OneLine(name) + ": " + OneLine(value) + "\r\n";
    head += "Content-Type: " + (response.ContentType.empty() ? std::string("text/html") : OneLine(response.ContentType)) +
            "\r\nContent-Length: " + std::to_string(response.Content.size()) + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    else if (request.MinorVersion == 0)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";
    connection.OutHead = std::move(head);
    if (request.Method != "HEAD")
        connection.OutBody = std::move(response.Content);
    connection.Sent = 0;
    connection.CloseAfterReply = close;
    Flush(connection);
}

void TLocalServer::TImpl::SendFailure(TConnection& connection) {
    TServerResponse response;
    Refuse(response, connection.Parser.ErrorStatus(), connection.Parser.ErrorText());
    Send(connection, response, connection.Parser.Request(), true);
}

// Reads and answers the requests in the connection's input, one after the other, until one is
// incomplete or a reply waits to be written.
void TLocalServer::TImpl::Process(TConnection& connection) {
    while (!connection.Pending() && !connection.CloseAfterReply && !connection.Dead) {
        switch (connection.Parser.Advance(connection.Input)) {
        case THttpRequestParser::TStep::NeedMore:
            return;
        case THttpRequestParser::TStep::Failed:
            SendFailure(connection);
            return;
        case THttpRequestParser::TStep::HeadRead: {
            connection.HeadDone = true;
            connection.WindowStart = TClock::now();
            connection.WindowReceived = connection.Received;
            const THttpRequest& request = connection.Parser.Request();
            if (Refused(request, connection.Refusal)) {
                // A refused body is never read: the reply goes out at once and the connection closes.
                if (request.HasBody()) {
                    Send(connection, connection.Refusal, request, true);
                    return;
                }
                connection.HasRefusal = true;
            } else if (request.ExpectsContinue && request.HasBody() && !connection.Parser.BodyStarted(connection.Input)) {
                connection.OutHead = "HTTP/1.1 100 Continue\r\n\r\n";
                connection.Sent = 0;
                Flush(connection);
            }
            break;
        }
        case THttpRequestParser::TStep::Complete: {
            THttpRequest request = std::move(connection.Parser.Request());
            connection.Input.erase(0, connection.Parser.Consumed());
            connection.Parser.Reset();
            connection.HeadDone = false;
            TServerResponse response;
            if (connection.HasRefusal) {
                response = std::move(connection.Refusal);
                connection.HasRefusal = false;
            } else {
                Serve(request, response);
            }
            Send(connection, response, request, !request.KeepAlive);
            break;
        }
        }
    }
}

void TLocalServer::TImpl::OnReadable(TConnection& connection) {
    char buffer[65536];
    bool ended = false;
    // The input never holds more than one request may take: the parser has finished or refused a
    // request before that. What the client sends beyond waits in the socket.
    const size_t limit = connection.Parser.MaxRequestBytes();
    bool busy = false;
    for (int reads = 0; reads < ReadsPerTurn; ++reads) {
        size_t room = sizeof buffer;
        if (!connection.Lingering) {
            if (connection.Input.size() >= limit)
                break;
            room = std::min(room, limit - connection.Input.size());
            // Its own share, and what the other connections leave of the common room.
            size_t left = 0;
            do {
                const size_t others = RoomTaken() - RoomTaken(connection.Held());
                const size_t may = Limits.ConnectionShare +
                                   (others < Limits.MaxUnfinishedBytes ? Limits.MaxUnfinishedBytes - others : 0);
                const size_t held = connection.Held();
                left = held < may ? may - held : 0;
                // A chunked body holds its bytes twice: as read, and decoded.
                if (connection.HeadDone && connection.Parser.Request().Chunked)
                    left /= 2;
            } while (left == 0 && MakeRoomFor(connection));
            if (left == 0) {
                busy = true;
                break;
            }
            room = std::min(room, left);
        }
        ssize_t count = recv(connection.Fd, buffer, room, 0);
        if (count > 0) {
            // A lingering connection's time runs from its last reply, whatever the client sends.
            if (!connection.Lingering) {
                connection.LastActivity = TClock::now();
                connection.Input.append(buffer, static_cast<size_t>(count));
                connection.Received += static_cast<uint64_t>(count);
            }
            if (static_cast<size_t>(count) < room)
                break;
        } else if (count == 0) {
            ended = true;
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else {
            connection.Dead = true;
            return;
        }
    }
    if (connection.Lingering) {
        connection.Dead = ended;
        return;
    }
    Process(connection);
    if (!connection.Pending() && !connection.CloseAfterReply && !connection.Dead && connection.Input.size() >= limit) {
        TServerResponse response;
        Refuse(response, 413, "Request entity too large");
        Send(connection, response, connection.Parser.Request(), true);
    } else if (busy && !connection.Pending() && !connection.CloseAfterReply && !connection.Dead) {
        // The unfinished requests of all connections hold what they may: this one cannot go on.
        TServerResponse response;
        Refuse(response, 503, "Server busy");
        Send(connection, response, connection.Parser.Request(), true);
    }
    if (ended && !connection.Dead) {
        // The client sent all it will: what it asked for is answered, then the connection closes.
        if (connection.Pending()) {
            connection.CloseAfterReply = true;
            Watch(connection, EPOLLOUT);
        } else {
            connection.Dead = true;
        }
    }
}

void TLocalServer::TImpl::OnWritable(TConnection& connection) {
    Flush(connection);
    if (!connection.Dead && !connection.Pending() && !connection.Lingering)
        Process(connection);
}

bool TLocalServer::TImpl::MakeRoomFor(const TConnection& waiting) {
    size_t takers = 1;
    TConnection* largest = nullptr;
    for (auto& [id, connection] : Connections) {
        if (connection.get() == &waiting || connection->Lingering || connection->Pending() || connection->Dead)
            continue;
        const size_t taken = RoomTaken(connection->Held());
        if (taken == 0)
            continue;
        ++takers;
        if (largest == nullptr || taken > RoomTaken(largest->Held()))
            largest = connection.get();
    }
    const size_t even = Limits.MaxUnfinishedBytes / takers;
    if (largest == nullptr || RoomTaken(largest->Held()) <= even || RoomTaken(waiting.Held()) >= even)
        return false;
    TConnection& giving = *largest;
    TServerResponse response;
    Refuse(response, 503, "Server busy");
    Send(giving, response, giving.Parser.Request(), true);
    // Its request is given up at once, whether or not the reply could go out whole yet.
    giving.Input = std::string();
    giving.Parser.Reset();
    giving.HeadDone = false;
    giving.HasRefusal = false;
    if (giving.Dead)
        CloseConnection(giving.ID);
    return true;
}

bool TLocalServer::TImpl::GiveWay() {
    // What closing the connection would cut: nothing (no request under way, a lingering
    // connection); a head that has begun; perhaps a request on its way (a connection that has sent
    // nothing since it opened or had its last reply a moment ago); a reply going out. -1 for a body
    // coming in, never cut for another connection.
    const auto now = TClock::now();
    auto stake = [now](const TConnection& connection) {
        if (connection.Lingering || connection.Dead)
            return 0;
        if (connection.HeadDone)
            return -1;
        if (connection.Pending())
            return 3;
        if (!connection.Input.empty())
            return 1;
        return now - connection.Since < FreshTime ? 2 : 0;
    };
    TConnection* chosen = nullptr;
    int chosenStake = 0;
    for (auto& [id, connection] : Connections) {
        const int own = stake(*connection);
        if (own < 0)
            continue;
        if (chosen == nullptr || own < chosenStake ||
            (own == chosenStake && (connection->Since < chosen->Since ||
                                    (connection->Since == chosen->Since && id < chosen->ID)))) {
            chosen = connection.get();
            chosenStake = own;
        }
    }
    if (chosen == nullptr)
        return false;
    CloseConnection(chosen->ID);
    return true;
}

void TLocalServer::TImpl::Accept() {
    bool madeRoom = false;
    while (true) {
        int fd = accept4(ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // No descriptor left (the system says so before it looks for a connection): when
                // one waits, one of the server's own connections gives way, once; else the listener
                // rests, since the connection waiting on it keeps it ready.
                pollfd waiting{ListenFd, POLLIN, 0};
                if (poll(&waiting, 1, 0) <= 0)
                    return;
                if (!madeRoom && GiveWay()) {
                    madeRoom = true;
                    continue;
                }
                epoll_event event{};
                event.data.u64 = ListenerID;
                epoll_ctl(EpollFd, EPOLL_CTL_MOD, ListenFd, &event);
                AcceptPaused = true;
                AcceptResume = TClock::now() + AcceptPause;
            }
            return;
        }
        madeRoom = false;
        if (Connections.size() >= Limits.MaxConnections && !GiveWay()) {
            // Every connection is receiving a body: none is cut for the new one, which is closed.
            close(fd);
            continue;
        }
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        uint64_t id = NextID++;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        if (epoll_ctl(EpollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
            close(fd);
            continue;
        }
        Connections.emplace(id, std::make_unique<TConnection>(fd, id));
    }
}

void TLocalServer::TImpl::CloseConnection(uint64_t id) {
    auto found = Connections.find(id);
    if (found == Connections.end())
        return;
    epoll_ctl(EpollFd, EPOLL_CTL_DEL, found->second->Fd, nullptr);
    close(found->second->Fd);
    Connections.erase(found);
}

size_t TLocalServer::TImpl::Held() const {
    size_t total = 0;
    for (const auto& [id, connection] : Connections)
        total += connection->Held();
    return total;
}

size_t TLocalServer::TImpl::RoomTaken() const {
    size_t total = 0;
    for (const auto& [id, connection] : Connections)
        total += RoomTaken(connection->Held());
    return total;
}

void TLocalServer::TImpl::NoteHeld() {
    size_t total = Held();
    Unfinished = total;
    if (total > PeakUnfinished)
        PeakUnfinished = total;
}

void TLocalServer::TImpl::CloseAll() {
    for (auto& [id, connection] : Connections)
        close(connection->Fd);
    Connections.clear();
}

void TLocalServer::TImpl::Run() {
    epoll_event events[64];
    auto lastSweep = TClock::now();
    // Timeouts are looked at every second, or more often when a limit is shorter than four.
    const auto shortest = std::min({Limits.HeadTimeout, Limits.IdleTimeout, Limits.BodyTimeout});
    const TClock::duration sweep =
        std::clamp<TClock::duration>(shortest / 4, std::chrono::milliseconds(20), std::chrono::seconds(1));
    const int sweepMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sweep).count());
    bool stopping = false;
    TClock::time_point stopTime;
    while (true) {
        int wait = stopping ? 100 : Connections.empty() ? -1 : sweepMs;
        if (AcceptPaused && !stopping) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(AcceptResume - TClock::now()).count();
            wait = static_cast<int>(std::clamp<long long>(left + 1, 0, wait < 0 ? 1000 : wait));
        }
        int count = epoll_wait(EpollFd, events, 64, wait);
        if (count < 0 && errno != EINTR)
            return;
        if (AcceptPaused && !stopping && TClock::now() >= AcceptResume) {
            AcceptPaused = false;
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = ListenerID;
            epoll_ctl(EpollFd, EPOLL_CTL_MOD, ListenFd, &event);
        }
        for (int i = 0; i < count; ++i) {
            uint64_t id = events[i].data.u64;
            if (id == WakeID) {
                uint64_t value = 0;
                [[maybe_unused]] ssize_t read = ::read(WakeFd, &value, sizeof value);
                if (!stopping) {
                    stopping = true;
                    stopTime = TClock::now();
                    epoll_ctl(EpollFd, EPOLL_CTL_DEL, ListenFd, nullptr);
                    close(ListenFd);
                    ListenFd = -1;
                }
                continue;
            }
            if (id == ListenerID) {
                Accept();
                continue;
            }
            auto found = Connections.find(id);
            if (found == Connections.end())
                continue;
            TConnection& connection = *found->second;
            uint32_t happened = events[i].events;
            if (connection.Pending() && (happened & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
                OnWritable(connection);
            else if (happened & (EPOLLIN | EPOLLERR | EPOLLHUP))
                OnReadable(connection);
            if (connection.Dead)
                CloseConnection(id);
        }
        NoteHeld();
        auto now = TClock::now();
        if (!stopping && now - lastSweep < sweep)
            continue;
        lastSweep = now;
        std::vector<uint64_t> expired, stalled;
        for (const auto& [id, connection] : Connections) {
            // A body is judged by its progress over each span, not by the idle time.
            const bool inBody = !connection->Lingering && !connection->Pending() && connection->HeadDone;
            bool over = stopping ? now - std::max(connection->LastActivity, stopTime) >= StopQuiet ||
                                       now - stopTime >= StopLimit
                                 : !inBody && now - connection->LastActivity >
                                                  (connection->Lingering ? TClock::duration(LingerTimeout)
                                                                         : TClock::duration(Limits.IdleTimeout));
            // A head that trickles in resets no clock.
            if (!connection->Lingering && !connection->Pending() && !connection->HeadDone &&
                now - connection->Since > Limits.HeadTimeout)
                over = true;
            if (over) {
                expired.push_back(id);
            } else if (!stopping && inBody && now - connection->WindowStart >= Limits.BodyTimeout) {
                const double seconds = std::chrono::duration<double>(now - connection->WindowStart).count();
                const uint64_t brought = connection->Received - connection->WindowReceived;
                if (static_cast<double>(brought) < static_cast<double>(Limits.MinBodyRate) * seconds) {
                    stalled.push_back(id);
                } else {
                    connection->WindowStart = now;
                    connection->WindowReceived = connection->Received;
                }
            }
        }
        for (uint64_t id : expired)
            CloseConnection(id);
        for (uint64_t id : stalled) {
            TConnection& connection = *Connections.at(id);
            TServerResponse response;
            Refuse(response, 408, "Request timeout");
            Send(connection, response, connection.Parser.Request(), true);
            if (connection.Dead)
                CloseConnection(id);
        }
        NoteHeld();
        if (stopping && Connections.empty())
            return;
    }
}

TLocalServer::TLocalServer(TRequestHandler handler, TLocalServerLimits limits) : fImpl(std::make_unique<TImpl>()) {
    fImpl->Handler = std::move(handler);
    fImpl->Limits = limits;
}

TLocalServer::~TLocalServer() { Stop(); }

namespace {

// A listening socket on 127.0.0.1 at that port, or -1. Address reuse for a port left in
// TIME_WAIT, never a second listener on a port that is taken.
int Listen(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, SOMAXCONN) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void TLocalServer::Start(std::string_view localURL, int port) {
    Stop();
    std::string local = Trim(localURL);
    if (local.empty())
        local = DefaultLocalURL;
    std::string lastFailure;
    for (int tries = 0; tries < 100; ++tries) {
        int candidate = port + tries;
        int listener = candidate <= 0 || candidate > 65535 ? -1 : Listen(candidate);
        if (listener < 0) {
            lastFailure = "ESocketBindError Could not bind socket to 127.0.0.1:" + std::to_string(candidate) +
                          ". Address already in use.";
            continue;
        }
        fImpl->Port = candidate;
        try {
            fImpl->Key = NewKey();
        } catch (...) {
            close(listener);
            throw;
        }
        fImpl->CookieName = std::string(KeyParameter) + std::to_string(candidate);
        fImpl->RefusalLogged = false;
        fImpl->BaseAddress = local + ":" + std::to_string(candidate) + "/";
        std::string portText = ":" + std::to_string(candidate);
        fImpl->Hosts = {"127.0.0.1" + portText};
        fImpl->Origins = {"http://127.0.0.1" + portText};
        std::string configured = LowerCase(HostOfAddress(fImpl->BaseAddress));
        if (configured != fImpl->Hosts.front()) {
            fImpl->Hosts.push_back(configured);
            auto scheme = local.find("://");
            fImpl->Origins.push_back(LowerCase(scheme == std::string::npos ? "http://" + configured
                                                                           : local.substr(0, scheme + 3) + configured));
        }
        fImpl->ListenFd = listener;
        fImpl->AcceptPaused = false;
        fImpl->EpollFd = epoll_create1(EPOLL_CLOEXEC);
        fImpl->WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = ListenerID;
        epoll_ctl(fImpl->EpollFd, EPOLL_CTL_ADD, listener, &event);
        event.data.u64 = WakeID;
        epoll_ctl(fImpl->EpollFd, EPOLL_CTL_ADD, fImpl->WakeFd, &event);
        TImpl* impl = fImpl.get();
        fImpl->Thread = std::thread([impl] { impl->Run(); });
        fImpl->Active = true;
        return;
    }
    throw ESocketBindError(lastFailure);
}

void TLocalServer::Stop() {
    if (fImpl->Thread.joinable()) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(fImpl->WakeFd, &one, sizeof one);
        fImpl->Thread.join();
    }
    fImpl->CloseAll();
    for (int* fd : {&fImpl->ListenFd, &fImpl->EpollFd, &fImpl->WakeFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    fImpl->Active = false;
}

bool TLocalServer::Active() const { return fImpl->Active; }
int TLocalServer::Port() const { return fImpl->Port; }
const std::string& TLocalServer::BaseAddress() const { return fImpl->BaseAddress; }

std::string TLocalServer::EntryAddress(std::string_view address) const {
    return std::string(address) + (address.find('?') == std::string_view::npos ? "?" : "&") + KeyParameter + "=" +
           fImpl->Key;
}

std::string TLocalServer::KeyCookie() const { return fImpl->CookieName + "=" + fImpl->Key; }
std::mutex& TLocalServer::Lock() { return fImpl->Lock; }
size_t TLocalServer::UnfinishedBytes() const { return fImpl->Unfinished; }
size_t TLocalServer::PeakUnfinishedBytes() const { return fImpl->PeakUnfinished; }

} // namespace oxbrow
