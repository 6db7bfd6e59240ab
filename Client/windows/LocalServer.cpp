#include "Client/windows/LocalServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Commun/CodePage.h"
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

std::string Dequoted(std::string_view text) {
    std::string result;
    for (char c : text)
        if (c != '"')
            result += c;
    return result;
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

struct TLocalServer::TImpl {
    TRequestHandler Handler;
    std::unique_ptr<httplib::Server> Server;
    std::thread Thread;
    std::mutex Lock;
    std::atomic<bool> Active{false};
    int Port = 0;
    std::string BaseAddress;
    std::vector<std::string> Hosts;   // Host header values served
    std::vector<std::string> Origins; // origins of the pages served

    void Configure(httplib::Server& server);
    bool Refused(const httplib::Request& request, httplib::Response& response) const;
    void Serve(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);
};

namespace {

void Refuse(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_header("Cache-Control", "no-cache");
    response.set_content(text, "text/plain");
}

} // namespace

bool TLocalServer::TImpl::Refused(const httplib::Request& request, httplib::Response& response) const {
    std::string length = request.get_header_value("Content-Length");
    if (!length.empty() && (length.size() > 12 || std::stoull("0" + length) > MaxRequestBodySize)) {
        Refuse(response, 413, "Request entity too large");
        return true;
    }
    std::string host = LowerCase(request.get_header_value("Host"));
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
    std::string fetchSite = request.get_header_value("Sec-Fetch-Site");
    bool crossSite = !fetchSite.empty() && fetchSite != "same-origin" && fetchSite != "none";
    if (request.has_header("Origin") && !sameOrigin(request.get_header_value("Origin"), false))
        crossSite = true;
    if (request.method == "POST" && !request.has_header("Origin") && request.has_header("Referer") &&
        !sameOrigin(request.get_header_value("Referer"), true))
        crossSite = true;
    if (crossSite) {
        Refuse(response, 403, "Cross-site request refused");
        return true;
    }
    return false;
}

void TLocalServer::TImpl::Serve(const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader* reader) {
    TServerRequest in;
    TObjectCollection uploads(1);
    in.Method = request.method;
    in.Document = request.path;
    auto question = request.target.find('?');
    if (question != std::string::npos)
        in.QueryText = request.target.substr(question + 1);
    for (const auto& [name, value] : request.params)
        in.Params.push_back(name + "=" + value);
    in.ContentType = request.get_header_value("Content-Type");
    in.UserAgent = request.get_header_value("User-Agent");
    in.Uploads = &uploads;

    // The body: read before the lock, so that a slow sender holds no other request up.
    if (reader != nullptr) {
        bool multipart = in.ContentType.find("multipart/form-data") != std::string::npos;
        std::string body;
        bool read = false;
        if (multipart) {
            httplib::MultipartFormDataItems parts;
            read = (*reader)(
                [&](const httplib::MultipartFormData& part) {
                    parts.push_back(part);
                    return true;
                },
                [&](const char* data, size_t length) {
                    parts.back().content.append(data, length);
                    return true;
                });
            if (!read) {
                Refuse(response, 400, "Malformed multipart body");
                return;
            }
            for (const auto& part : parts) {
                std::string fileName = Dequoted(part.filename);
                if (!part.content_type.empty() && !fileName.empty()) {
                    if (!IsFileFieldName(part.name)) {
                        Refuse(response, 400, "Bad file field name");
                        return;
                    }
                    auto file = std::make_unique<TUploadedFile>();
                    file->SetContent(std::span<const uint8_t>(
                        reinterpret_cast<const uint8_t*>(part.content.data()), part.content.size()));
                    file->Name = MarkUTF8(HtmlEntitiesToText(WithoutFolder(fileName)));
                    int position = uploads.IndexOf(part.name);
                    if (position >= 0)
                        uploads.Delete(position);
                    uploads.Add(part.name, file.release());
                } else {
                    in.Params.push_back(Dequoted(part.name) + "=" + Trim(part.content));
                }
            }
        } else {
            read = (*reader)([&](const char* data, size_t length) {
                if (body.size() + length > MaxRequestBodySize)
                    return false;
                body.append(data, length);
                return true;
            });
            if (!read) {
                Refuse(response, 413, "Request entity too large");
                return;
            }
            if (!body.empty()) {
                std::string text;
                for (char c : body)
                    if (c != '\0')
                        text += c;
                if (StartsWith(in.ContentType, "application/x-www-form-urlencoded")) {
                    httplib::Params form;
                    httplib::detail::parse_query_text(text, form);
                    for (const auto& [name, value] : form)
                        in.Params.push_back(name + "=" + value);
                }
                in.FormParams = "&" + text;
            }
        }
    }

    TServerResponse out;
    {
        std::lock_guard<std::mutex> guard(Lock);
        try {
            Handler(in, out);
        } catch (const std::exception& error) {
            out = TServerResponse();
            out.Status = 500;
            out.CacheControl = "no-cache";
            out.ContentType = "text/plain";
            out.Content = error.what();
        }
    }
    response.status = out.Status;
    if (!out.CacheControl.empty())
        response.set_header("Cache-Control", out.CacheControl);
    for (const auto& [name, value] : out.ExtraHeaders)
        response.set_header(name.c_str(), value);
    response.set_content(std::move(out.Content), out.ContentType.empty() ? "text/html" : out.ContentType.c_str());
}

void TLocalServer::TImpl::Configure(httplib::Server& server) {
    server.set_payload_max_length(MaxRequestBodySize);
    // Address reuse for a port left in TIME_WAIT, never a second listener on a port that is taken.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof yes);
    });
    server.set_keep_alive_max_count(1000);
    // A reply goes out in two writes (head, then body): without this the body waits for the
    // browser's delayed acknowledgement of the head, some 40 ms on every request.
    server.set_tcp_nodelay(true);
    // A kept-alive connection holds its thread between requests: enough threads for every
    // connection the browser and its views keep open (a browser keeps at most six per server),
    // so that none waits for another to close.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return Refused(request, response) ? httplib::Server::HandlerResponse::Handled
                                          : httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 413) {
            response.set_header("Cache-Control", "no-cache");
            response.set_content("Request entity too large", "text/plain");
        }
    });
    auto plain = [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, response, nullptr);
    };
    auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) { Serve(request, response, &reader); };
    server.Get(".*", plain);
    server.Post(".*", withBody);
    server.Put(".*", withBody);
}

TLocalServer::TLocalServer(TRequestHandler handler) : fImpl(std::make_unique<TImpl>()) {
    fImpl->Handler = std::move(handler);
}

TLocalServer::~TLocalServer() { Stop(); }

void TLocalServer::Start(std::string_view localURL, int port) {
    Stop();
    std::string local = Trim(localURL);
    if (local.empty())
        local = DefaultLocalURL;
    std::string lastFailure;
    for (int tries = 0; tries < 100; ++tries) {
        auto server = std::make_unique<httplib::Server>();
        fImpl->Configure(*server);
        int candidate = port + tries;
        if (candidate <= 0 || candidate > 65535 || !server->bind_to_port("127.0.0.1", candidate)) {
            lastFailure = "ESocketBindError Could not bind socket to 127.0.0.1:" + std::to_string(candidate) +
                          ". Address already in use.";
            continue;
        }
        fImpl->Port = candidate;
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
        fImpl->Server = std::move(server);
        httplib::Server* running = fImpl->Server.get();
        fImpl->Thread = std::thread([running] { running->listen_after_bind(); });
        // stop() does nothing before the accept loop runs: wait for it.
        while (!running->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fImpl->Active = true;
        return;
    }
    throw ESocketBindError(lastFailure);
}

void TLocalServer::Stop() {
    if (fImpl->Server) {
        fImpl->Server->stop();
        if (fImpl->Thread.joinable())
            fImpl->Thread.join();
        fImpl->Server.reset();
    }
    fImpl->Active = false;
}

bool TLocalServer::Active() const { return fImpl->Active; }
int TLocalServer::Port() const { return fImpl->Port; }
const std::string& TLocalServer::BaseAddress() const { return fImpl->BaseAddress; }
std::mutex& TLocalServer::Lock() { return fImpl->Lock; }

} // namespace oxbrow
