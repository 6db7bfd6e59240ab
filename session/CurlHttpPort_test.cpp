/*
 * Drives the libcurl port through THTTPReqResp against small servers on real loopback sockets, so
 * that bytes, connections and time-outs are those of a true transfer. Each server listens in its
 * constructor, runs one thread that accepts clients, and joins it in its destructor. The tests
 * read the port number from the server, make the call, then compare the reply or the error text,
 * and in some cases what the server saw. Servers are declared before the transport that uses them,
 * so the client's connection is closed before the server waits for its thread.
 */
#include "session/CurlHttpPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "Commun/BytesAndFiles.h"
#include "Commun/DateTime.h"
#include "Commun/Digests.h"
#include "Commun/Stream.h"
#include "session/SoapTransport.h"

namespace oxbrow {
namespace {

// A one-thread HTTP/1.1 server on 127.0.0.1 that answers each request, in order, with the next
// scripted reply, and keeps each connection open for further requests.
class LoopbackServer {
public:
    // The socket listens before the constructor returns, so a client can connect at once; the
    // kernel queues it until the thread accepts.
    explicit LoopbackServer(std::vector<std::string> replies) : replies_(std::move(replies)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free one, which getsockname then reports; tests running
        // side by side don't collide.
        address.sin_port = 0;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0)
            throw std::runtime_error("loopback server: cannot listen");
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, because Run uses the listener.
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackServer() {
        // Wakes a thread that waits in accept, which close alone need not do. A thread waiting in
        // read goes on only when its client closes the connection.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }

    int Port() const { return port_; }
    int Connections() const { return connections_; }
    std::vector<std::string> Requests() {
        // The server thread may be adding a request meanwhile, so a copy is made under the lock.
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Serves one client at a time. `next` runs on across connections, so a client that reconnects
    // gets the reply after the last one sent; the thread ends when the script is used up.
    void Run() {
        size_t next = 0;
        while (next < replies_.size()) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            ++connections_;
            // Holds what has been read but not yet answered; one read may bring part of a request
            // or more than one.
            std::string buffer;
            while (next < replies_.size()) {
                const size_t headEnd = buffer.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    size_t length = 0;
                    // Found only in this exact spelling, and only inside the head, so the same
                    // words in a body don't count; the value begins 16 characters on. Without the
                    // header the body is taken as empty.
                    const size_t at = buffer.find("Content-Length: ");
                    if (at != std::string::npos && at < headEnd)
                        length = std::stoul(buffer.substr(at + 16));
                    // The 4 is the blank line's "\r\n\r\n". With the head ending at 200 and a
                    // length of 53, the request is whole at 257 bytes.
                    if (buffer.size() >= headEnd + 4 + length) {
                        {
                            std::lock_guard lock(mutex_);
                            // Recorded before the reply goes out, so a client that has its reply
                            // will find its request in Requests().
                            requests_.push_back(buffer.substr(0, headEnd + 4 + length));
                        }
                        buffer.erase(0, headEnd + 4 + length);
                        const std::string& reply = replies_[next++];
                        (void)!write(client, reply.data(), reply.size());
                        // Looks at the buffer again before reading: the next request may be there
                        // already, and a read would then wait for nothing.
                        continue;
                    }
                }
                char chunk[4096];
                // 0 means that the client closed the connection; the outer loop then accepts
                // another.
                const ssize_t n = read(client, chunk, sizeof chunk);
                if (n <= 0)
                    break;
                buffer.append(chunk, static_cast<size_t>(n));
            }
            close(client);
        }
    }

    std::vector<std::string> replies_;
    int listener_ = -1;
    int port_ = 0;
    // Counted by the server thread and read by the test, hence atomic.
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// `headers` is empty or has "\r\n" after each of its lines. The computed length tells the client
// where the body ends, since the connection stays open.
std::string HttpReply(const std::string& statusLine, const std::string& headers, const std::string& body) {
    return statusLine + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// A clock that stands still, so a value computed from the time is the same in the call and in the
// later check.
TDateTime FixedDay() {
    return EncodeDateTime(2024, 3, 15, 12, 0, 0, 0);
}

class CurlHttpPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSigningKey("unit-test-key-0123456789ABCDEFGH");
        SetNowClock(&FixedDay);
    }
    // The key and the clock are set through free functions and would outlast the fixture, so each
    // test undoes them.
    void TearDown() override {
        SetSigningKey("");
        SetNowClock(nullptr);
    }
};

// Three posts on one transport: a body sent in pieces, a short one, and one answered with 404.
TEST_F(CurlHttpPortTest, PostsOverOneKeptConnectionAndReadsTheReply) {
    const std::string body = "<reply>ok</reply>";
    LoopbackServer server({
        HttpReply("HTTP/1.1 200 OK", "Content-Type: text/xml; charset=\"utf-8\"\r\nx-zorvex-sec:  sig== \r\n",
                  body),
        HttpReply("HTTP/1.1 200 OK", "Content-Type: text/xml\r\n", "<second/>"),
        HttpReply("HTTP/1.1 404 Not Found", "Content-Type: text/html\r\n", "<html/>"),
    });
    THTTPReqResp transport(NewCurlHttpPort());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/soap/IJ";
    transport.SetURL(url);
    transport.SoapAction = "";
    // Makes the port send a header without a value, the case for which CurlHeaderLine writes a
    // semicolon.
    transport.InvokeOptions = SOAPInvokeOption(soNoValueForEmptySOAPAction); // an empty header line
    transport.MaxSinglePostSize = 16;

    // 5 + 40 + 8 bytes; at 16 a piece that is three full pieces and one of 5.
    const std::string request = "<env>" + std::string(40, 'x') + "</env>\r\n"; // 53 bytes, 4 pieces
    int pieces = 0;
    transport.OnPostingData = [&](int64_t, int64_t) { ++pieces; };
    TMemoryStream response;
    transport.Execute(request, response);
    EXPECT_EQ(StreamToString(response), body);
    // The scripted value has blanks on both sides, and none may be left.
    EXPECT_EQ(transport.ReplySignature(), "sig==");
    EXPECT_EQ(pieces, 4);

    TMemoryStream second;
    transport.Execute("<again/>", second);
    EXPECT_EQ(StreamToString(second), "<second/>");

    try {
        TMemoryStream third;
        transport.Execute("<gone/>", third);
        FAIL() << "no error";
    } catch (const ESOAPHTTPException& e) {
        // The port returns the 404 as a normal reply; the exception comes from the transport, with
        // the status text the port parsed.
        EXPECT_EQ(std::string(e.what()), "Not Found (404) - '" + url + "'");
        EXPECT_EQ(e.StatusCode(), 404);
    }
    // A single accept for three posts shows that resetting the handle between them keeps the
    // connection, a 404 being no reason to drop it before the end.
    EXPECT_EQ(server.Connections(), 1);

    const std::vector<std::string> requests = server.Requests();
    // Stops the test here if a request is absent, as the next line indexes the list.
    ASSERT_EQ(requests.size(), 3u);
    const std::string& first = requests[0];
    EXPECT_EQ(first.rfind("POST /soap/IJ HTTP/1.1\r\n", 0), 0u) << first;
    // The signature is computed over the whole body, although the body travelled in four pieces.
    TMemoryStream signedBody(TBytes(request.begin(), request.end()));
    // The leading line break ties the match to the start of a line, and the one right after the
    // colon shows that the value is empty.
    const size_t action = first.find("\r\nSOAPAction:\r\n");
    const size_t type = first.find("\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n");
    const size_t signature = first.find("\r\nx-zorvex-sec: " + SignStream(signedBody) + "\r\n");
    ASSERT_NE(action, std::string::npos) << first;
    ASSERT_NE(type, std::string::npos) << first;
    ASSERT_NE(signature, std::string::npos) << first;
    // The positions come from one string, so comparing them checks the order of the header lines.
    EXPECT_LT(action, type);
    EXPECT_LT(type, signature);
    EXPECT_NE(first.find("\r\nContent-Length: 53\r\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("Expect:"), std::string::npos) << first;
    // The server cut the record at the announced length, so its tail must be the body, byte for
    // byte.
    EXPECT_EQ(first.substr(first.size() - request.size()), request);
}

TEST_F(CurlHttpPortTest, RefusedConnectionIsAConnectionError) {
    int port = 0;
    {
        // With no replies scripted the thread ends at once, and the destructor closes the port
        // whose number was just read.
        LoopbackServer closed({}); // listens, then closes: nothing is there any more
        port = closed.Port();
    }
    THTTPReqResp transport;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/soap";
    transport.SetURL(url);
    // The operation name takes the placeholder's place, as the message checked below shows.
    transport.PrepareCall("urn:x#%operationName%", "GetBaseURL");
    TMemoryStream response;
    try {
        transport.Execute("<x/>", response);
        FAIL() << "no error";
    } catch (const ESOAPHTTPException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(" - URL:" + url + " - SOAPAction:urn:x#GetBaseURL"), std::string::npos)
            << message;
        // No response arrived, so there is no HTTP status to report.
        EXPECT_EQ(e.StatusCode(), 0);
    }
}

// A server on 127.0.0.1 that accepts one connection and then, for at most eight seconds, sends
// nothing (period 0) or one byte every period.
class StallingServer {
public:
    // The port in the zeroed address is 0, so here too the kernel picks one.
    explicit StallingServer(int periodMs) : periodMs_(periodMs) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0)
            throw std::runtime_error("stalling server: cannot listen");
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~StallingServer() {
        // Set before the join, so the thread leaves after its current sleep instead of staying for
        // the full eight seconds.
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int Port() const { return port_; }

private:
    void Run() {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            // With MSG_NOSIGNAL a client that has gone makes send fail; otherwise SIGPIPE could
            // end the whole test program.
            if (periodMs_ > 0 && send(client, "H", 1, MSG_NOSIGNAL) != 1)
                break;
            // The silent server sleeps in steps of 50 ms so that it notices stop_ soon.
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs_ > 0 ? periodMs_ : 50));
        }
        close(client);
    }

    int periodMs_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A server that never answers, or answers one byte every half second, is cut off after the
// no-progress time-out; a connection that is never accepted, after the connect time-out.
TEST_F(CurlHttpPortTest, StalledServersAreCutOff) {
    const TInternetTimeouts saved = GetInternetTimeouts();
    // Makes one call with the given time-outs and returns its error text.
    const auto call = [](int port, int connectMs, int receiveMs) {
        THTTPReqResp transport(NewCurlHttpPort());
        transport.SetURL("http://127.0.0.1:" + std::to_string(port) + "/soap");
        transport.ConnectTimeout = connectMs;
        transport.ReceiveTimeout = receiveMs;
        const auto start = std::chrono::steady_clock::now();
        // Remains if the call succeeds, so the comparisons of the message fail then.
        std::string message = "no error";
        try {
            TMemoryStream response;
            transport.Execute("<x/>", response);
        } catch (const ESOAPHTTPException& e) {
            message = e.what();
        }
        // Leaves room above the time-outs because libcurl may make progress calls only about once
        // a second while idle. It is well under the eight seconds after which the stalling server
        // would hang up by itself.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << message;
        return message;
    };
    // Silence and a trickle must end alike: a byte every 500 ms never comes near 1024 in a period
    // of 300 ms.
    for (int period : {0, 500}) {
        SCOPED_TRACE("a byte every " + std::to_string(period) + " ms");
        StallingServer server(period);
        const std::string message = call(server.Port(), 0, 300);
        EXPECT_EQ(message.rfind("Operation timed out: fewer than 1024 bytes in 300 ms - URL:", 0), 0u)
            << message;
    }

    // A listener whose queue is full drops the handshake of every further connection.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nothing accepts from this listener, so the fillers stay in its queue, which a backlog of 0
    // keeps as short as the system allows.
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, since a connect that finds the queue full would otherwise hold up the test
        // itself.
        fillers.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        (void)connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // The 5000 ms of the no-progress watch exceed the 4 seconds that `call` allows, so only the
    // connect time-out of 200 ms can end this in time.
    const std::string message = call(ntohs(address.sin_port), 200, 5000);
    // libcurl words it "Connection timeout after 200 ms" or "... after 201 ms: Timeout was reached".
    EXPECT_NE(message.find("imeout"), std::string::npos) << message;
    EXPECT_NE(message.find(" ms"), std::string::npos) << message;
    for (int filler : fillers)
        close(filler);
    close(listener);
    // The time-outs are read and set through free functions, so the values found at the start are
    // put back for later tests.
    SetInternetTimeouts(saved);
}

// A server on 127.0.0.1 that announces a body of `size` bytes and sends it as fast as it is taken.
class FloodServer {
public:
    explicit FloodServer(size_t size) : size_(size) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0)
            throw std::runtime_error("flood server: cannot listen");
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~FloodServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        // Sent() may have joined the thread already, and a second join would throw.
        if (thread_.joinable())
            thread_.join();
    }
    int Port() const { return port_; }
    // The body bytes handed to the connection, once the client has gone.
    size_t Sent() {
        // Waits until the client has closed the connection or taken the whole body. After the
        // join, sent_ can be read without a lock. To be called once only.
        thread_.join();
        return sent_;
    }

private:
    void Run() {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(size_) +
            "\r\n\r\n";
        // The body is sent only if the complete head was taken.
        if (send(client, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
            const std::string block(65536, 'x');
            while (sent_ < size_) {
                // Blocks when the socket buffers are full, so sent_ runs ahead of what the client
                // has read by no more than those buffers hold. The minimum trims the last block to
                // the announced size.
                const ssize_t n =
                    send(client, block.data(), std::min(block.size(), size_ - sent_), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent_ += static_cast<size_t>(n);
            }
        }
        close(client);
    }

    size_t size_;
    // Not atomic: the thread alone writes it, and the test reads it after the join.
    size_t sent_ = 0;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The limit holds while the reply arrives: the client stops reading long before the body's end.
TEST_F(CurlHttpPortTest, ReplyOverTheLimitIsRefusedWhileItArrives) {
    // 64 MiB are announced against a limit of 1 MiB, so an early stop stands out clearly.
    FloodServer server(size_t{64} << 20);
    THTTPReqResp transport(NewCurlHttpPort(size_t{1} << 20));
    transport.SetURL("http://127.0.0.1:" + std::to_string(server.Port()) + "/soap");
    try {
        TMemoryStream response;
        transport.Execute("<x/>", response);
        FAIL() << "no error";
    } catch (const ESOAPHTTPException& e) {
        // Searching from position 0 backwards tests for a prefix; "1 MiB" is how SizeText writes
        // the limit of 1048576 bytes.
        EXPECT_EQ(std::string(e.what()).rfind("The server's reply is larger than 1 MiB - URL:", 0), 0u)
            << e.what();
    }
    // The refused transfer has closed its connection although the transport still exists, so the
    // server's thread ends. Bytes waiting in socket buffers count as sent, hence a bound of 32 MiB
    // and not one close to the limit.
    EXPECT_LT(server.Sent(), size_t{32} << 20);
}

} // namespace
} // namespace oxbrow
