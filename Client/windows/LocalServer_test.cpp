/*
 * Runs TLocalServer on loopback ports and talks to it over real sockets, checking who is let in,
 * how requests are read and answered, and what gives way when limits are reached. The handlers
 * here either record what reached them or echo parts of the request, so a test can tell a refusal
 * before the handler from an answer by it. Simple cases send one request through Exchange, while
 * kept-alive, pipelined and stalled traffic goes through TClientConnection, which controls each
 * byte sent. A server must be started before its port or key line is asked for, and both must be
 * asked for again after a restart. First ports are mostly derived from the process id, so that
 * test processes running side by side seldom meet.
 */
#include "Client/windows/LocalServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <fstream>
#include <sstream>

#include <atomic>
#include <thread>

#include "Commun/BytesAndFiles.h"
#include "Commun/ObjectCollection.h"
#include "respondents/UploadedFile.h"
#include "tests/support/RawHttp.h"

namespace oxbrow {
namespace {

// What the handler saw of one request.
struct TSeen {
    // FormParams arrives with a leading "&" whenever there is a body, which is why the tests
    // expect one character more than they posted.
    std::string Document, Query, FormParams;
    TStringList Params;
    std::vector<std::pair<std::string, std::string>> Files; // field name, name N
    // Runs parallel to Files: entry i holds the unpacked bytes of file i.
    std::vector<std::string> FileBytes;
};

// The handler records each request and then answers by its path, so a test can check the reply and
// also whether the handler ran at all. The member seen is declared before server on purpose: it
// exists before the handler can be called and is destroyed after the server.
class LocalServerTest : public ::testing::Test {
protected:
    LocalServerTest()
        : server([this](TServerRequest& request, TServerResponse& response) {
              TSeen one{request.Document, request.QueryText, request.FormParams, request.Params, {}, {}};
              for (int i = 0; i < request.Uploads->Count(); ++i) {
                  auto& file = static_cast<TUploadedFile&>(*request.Uploads->ObjectAt(i));
                  one.Files.emplace_back(request.Uploads->KeyAt(i), file.Name);
                  // An upload's content is held compressed, so it must be unpacked before a test
                  // can compare it with the bytes it posted.
                  TBytes bytes = DecompressBytes(file.Content);
                  one.FileBytes.emplace_back(bytes.begin(), bytes.end());
              }
              // Recorded before the throws below, so a request that ends in an error still counts
              // as having reached the handler.
              seen.push_back(one);
              // These two paths stand for a handler that fails. Both messages name a file, which
              // lets a test show that the text of an exception stays out of the reply.
              if (request.Document == "/fail")
                  throw Exception("Cannot open file /home/someone/tmp/fonts/iconvel/iconvel.eot");
              if (request.Document == "/missing")
                  throw ENotFound("No file fonts/iconvel/iconvel.eot");
              response.Content = "handled";
              response.CacheControl = "no-cache";
          }) {
        // The number is only where the search for a free port begins: process 12345 starts at
        // 24000 + 12345 = 36345 and may end up higher. Tests must therefore ask server.Port() and
        // not work the port out themselves.
        server.Start("", 24000 + getpid() % 20000);
    }

    // The key line is read from the server for each call, so the helper still works after a
    // restart has changed the key. Lines in extraLines follow it and must each end with CRLF.
    TRawHttpReply Get(std::string_view target, std::string extraLines = {}) {
        return Exchange(server.Port(), RawRequest(server.Port(), "GET", target, KeyLine(server) + extraLines));
    }
    TRawHttpReply Post(std::string_view target, std::string_view body, std::string_view contentType,
                    std::string extraLines = {}) {
        return Exchange(server.Port(),
                        RawRequest(server.Port(), "POST", target, KeyLine(server) + extraLines, body, contentType));
    }

    std::vector<TSeen> seen;
    TLocalServer server;
};

TEST_F(LocalServerTest, BindsTheNextFreePortAndBuildsTheBaseAddress) {
    EXPECT_EQ(server.BaseAddress(), "http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    TLocalServer second([](TServerRequest&, TServerResponse& response) { response.Content = "second"; });
    // The address is given with spaces and a scheme, and the expected base address shows both
    // taken care of. The port asked for is the one the first server holds, so the second has to
    // move on to a higher one.
    second.Start("  http://localhost ", server.Port());
    EXPECT_GT(second.Port(), server.Port());
    std::string port = std::to_string(second.Port());
    EXPECT_EQ(second.BaseAddress(), "http://localhost:" + port + "/");
    // The configured name is served as well as the loopback address.
    for (std::string host : {"localhost:" + port, "127.0.0.1:" + port}) {
        // The key line comes from the second server, since a key belongs to one server's run and
        // the first server's would be refused here.
        auto reply =
            Exchange(second.Port(), RawRequest(second.Port(), "GET", "/x", KeyLine(second) + "Host: " + host + "\r\n"));
        EXPECT_EQ(reply.Status, 200) << host;
        EXPECT_EQ(reply.Body, "second");
    }
}

// Holds 100 ports in a row so that each attempt to bind fails, then frees the last one and starts
// again. This fixes both ends of the search: the first port asked for and the 99 after it.
TEST(LocalServerPorts, FailsWithTheLastBindFailureWhenAHundredPortsAreTaken) {
    std::vector<int> sockets;
    // Kept apart from base because the loop adds 100 to base once more before it notices that the
    // run is complete.
    int first = 0;
    // Find a run of 100 ports this test can hold.
    for (int base = 41000 + getpid() % 1000 * 20; sockets.size() < 100 && base < 65000; base += 100) {
        for (int s : sockets)
            close(s);
        // One taken port spoils the whole run, so the sockets of a partial run are given back
        // before the next hundred is tried. With process id 12345 the first run starts at 41000 +
        // 345 * 20 = 47900 and the next at 48000.
        sockets.clear();
        first = base;
        for (int port = base; port < base + 100; ++port) {
            int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // A socket that fails here is not yet in the list, so it is closed on the spot. The
            // break leaves fewer than 100 sockets, which sends the outer loop on to the next run.
            if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 1) != 0) {
                close(s);
                break;
            }
            sockets.push_back(s);
        }
    }
    ASSERT_EQ(sockets.size(), 100u);
    TLocalServer server([](TServerRequest&, TServerResponse&) {});
    try {
        server.Start("", first);
        FAIL() << "started on " << server.Port();
    } catch (const ESocketBindError& error) {
        // The error names the last port tried and not the first: for a run starting at 47900 it is
        // 47999.
        EXPECT_EQ(std::string(error.what()),
                  "ESocketBindError Could not bind socket to 127.0.0.1:" + std::to_string(first + 99) +
                      ". Address already in use.");
    }
    EXPECT_FALSE(server.Active());
    // With only the hundredth port free, the same server object must be able to start after its
    // failure and must reach as far as first + 99.
    close(sockets.back());
    sockets.pop_back();
    server.Start("", first);
    EXPECT_EQ(server.Port(), first + 99);
    for (int s : sockets)
        close(s);
}

// Each request carries the right key, so the header under test alone decides the outcome. A wrong
// Host is answered 421, a wrong origin, referer or fetch site 403, and in neither case may the
// handler run.
TEST_F(LocalServerTest, RefusesForeignHostsAndOtherSitesBeforeAnyHandler) {
    std::string port = std::to_string(server.Port());
    std::string own = "http://127.0.0.1:" + port;
    struct TCase {
        const char* what;
        std::string lines;
        bool post;
        int status;
    };
    std::vector<TCase> cases = {
        {"a rebound name", "Host: evil.example:" + port + "\r\n", false, 421},
        {"another port", "Host: 127.0.0.1:1\r\n", true, 421},
        {"no host", "Host: \r\n", false, 421},
        {"another origin", "Origin: http://evil.example\r\n", true, 403},
        {"an opaque origin", "Origin: null\r\n", true, 403},
        {"another page's post", "Referer: http://evil.example/form.html\r\n", true, 403},
        {"a longer port", "Referer: " + own + "0/HE\r\n", true, 403},
        {"a cross-site fetch", "Sec-Fetch-Site: cross-site\r\n", false, 403},
        {"the page's own post", "Origin: " + own + "\r\nSec-Fetch-Site: same-origin\r\n", true, 200},
        {"the page's own referer", "Referer: " + own + "/HE?P=1\r\n", true, 200},
        {"the window's own navigation", "Sec-Fetch-Site: none\r\n", false, 200},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that the count below speaks of this request alone: 1 if the
        // handler ran, 0 if the request was refused before it.
        seen.clear();
        auto reply = c.post ? Post("/HE?P=1&D=x", "TButtonItemX2.x=1", "application/x-www-form-urlencoded", c.lines)
                            : Get("/HE?P=1&D=x", c.lines);
        EXPECT_EQ(reply.Status, c.status) << c.what;
        EXPECT_EQ(seen.size(), c.status == 200 ? 1u : 0u) << c.what;
    }
}

// Follows the key from the entry address to the cookie and then to its end at a restart. Requests
// are built here without the Get and Post helpers, since those would add the right key to each
// one.
TEST_F(LocalServerTest, ServesOnlyTheBrowserItLetIn) {
    const std::string base = server.BaseAddress();
    const std::string entry = server.EntryAddress(base + "HE?P=1&D=18/12/2026%2010:00:00");
    ASSERT_EQ(entry.rfind(base, 0), 0u);
    // The base address ends in a slash, which a request target needs at its front, so it is put
    // back after the base is cut off.
    const std::string entryTarget = "/" + entry.substr(base.size());
    const std::string cookie = server.KeyCookie();
    // The cookie has the form name=key, and the name carries the port, as the cases below show.
    // Only the 64 characters after the first "=" are the key.
    const std::string key = cookie.substr(cookie.find('=') + 1);
    ASSERT_EQ(key.size(), 64u);

    // The entry address sets the key's cookie and sends the browser on without the key.
    auto opened = Exchange(server.Port(), RawRequest(server.Port(), "GET", entryTarget, {}));
    // The redirect goes to the same address with the key taken out, so the key does not stay in
    // the address the browser ends up on. The handler is not called for this step, which is why
    // seen is still empty below.
    EXPECT_EQ(opened.Status, 303);
    EXPECT_TRUE(opened.HasHeader("Location: /HE?P=1&D=18/12/2026%2010:00:00")) << opened.Head;
    EXPECT_TRUE(opened.HasHeader("Set-Cookie: " + cookie + "; Path=/; HttpOnly; SameSite=Strict")) << opened.Head;
    EXPECT_TRUE(opened.HasHeader("Cache-Control: no-store"));
    EXPECT_EQ(opened.Body, "");
    EXPECT_TRUE(seen.empty());

    // A plain client beside the window sends none of a browser's headers: without the key it is
    // refused with nothing to read, and no handler runs, whatever it sends.
    std::string port = std::to_string(server.Port());
    std::string otherKey = key;
    // Changes a single character to one it surely is not, so the other key has the right length
    // and differs from the real one only at its start.
    otherKey[0] = otherKey[0] == 'a' ? 'b' : 'a';
    struct TCase {
        const char* what;
        std::string target, lines;
        bool post;
        int status;
    };
    // The right key counts only under the cookie name with this server's port, at full length, or
    // in an address that is fetched with GET. Posting the entry address is refused although its
    // key is right. The last case shows that the cookie is found between others.
    std::vector<TCase> cases = {
        {"no key", "/HE?P=1&D=x", "", false, 403},
        {"a post without key", "/HE?P=1&D=x", "", true, 403},
        {"another key", "/HE?P=1&D=x", "Cookie: Key" + port + "=" + otherKey + "\r\n", true, 403},
        {"the key under another port's name", "/HE?P=1&D=x", "Cookie: Key1=" + key + "\r\n", false, 403},
        {"the key cut short", "/IM?ID=cr.png", "Cookie: Key" + port + "=" + key.substr(1) + "\r\n", false, 403},
        {"another key in the address", "/HE?P=1&D=x&Key=" + otherKey, "", false, 403},
        {"the entry address posted", entryTarget, "", true, 403},
        {"the key among other cookies", "/HE?P=1&D=x", "Cookie: a=b; " + cookie + "; c=d\r\n", true, 200},
    };
    for (const auto& c : cases) {
        seen.clear();
        auto raw = c.post ? RawRequest(server.Port(), "POST", c.target, c.lines, "TButtonItemX2.x=1",
                                       "application/x-www-form-urlencoded")
                          : RawRequest(server.Port(), "GET", c.target, c.lines);
        auto reply = Exchange(server.Port(), raw);
        EXPECT_EQ(reply.Status, c.status) << c.what;
        EXPECT_EQ(seen.size(), c.status == 200 ? 1u : 0u) << c.what;
        // A refusal carries no text at all, so a client without the key learns nothing beyond the
        // status.
        if (c.status == 403) {
            EXPECT_EQ(reply.Body, "") << c.what;
        }
    }

    // Each run of the server has a key of its own: the last one's lets nobody in.
    int first = server.Port();
    // Stopping and starting the same object makes a new key. The old cookie is then refused, while
    // Get passes because it asks the server for its key line again.
    server.Stop();
    server.Start("", first);
    EXPECT_NE(server.KeyCookie(), cookie);
    seen.clear();
    EXPECT_EQ(Exchange(server.Port(), RawRequest(server.Port(), "GET", "/HE?P=1&D=x", "Cookie: " + cookie + "\r\n")).Status,
              403);
    EXPECT_EQ(Get("/HE?P=1&D=x").Status, 200);
    EXPECT_EQ(seen.size(), 1u);
}

// Tests both sides of the limit: a body of exactly MaxRequestBodySize bytes is taken and one byte
// more is refused. The count of seen requests stays at 1, so the larger one never reached the
// handler.
TEST_F(LocalServerTest, TakesBodiesUpToTenMebibytes) {
    std::string body(MaxRequestBodySize, 'a');
    auto accepted = Post("/RMF?IDPage=3", body, "text/plain");
    EXPECT_EQ(accepted.Status, 200);
    ASSERT_EQ(seen.size(), 1u);
    // The extra character is the "&" put in front of the form text. A plain text body goes into
    // FormParams just as a form body does.
    EXPECT_EQ(seen[0].FormParams.size(), MaxRequestBodySize + 1);
    EXPECT_EQ(seen[0].Query, "IDPage=3");

    body += 'a';
    auto refused = Exchange(server.Port(), RawRequest(server.Port(), "POST", "/RMF?IDPage=3", KeyLine(server), body,
                                                      "text/plain", false));
    EXPECT_EQ(refused.Status, 413);
    EXPECT_EQ(refused.Body, "Request entity too large");
    EXPECT_TRUE(refused.HasHeader("Cache-Control: no-cache"));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LocalServerTest, ReadsFormBodiesIntoParameters) {
    // The NUL is added as a character of its own, because inside a string literal it would end the
    // text and the "2" after it would be lost.
    std::string body = std::string("Id_3_4=a%20b&x=1") + '\0' + "2";
    auto reply = Post("/HE?P=7&D=now", body, "application/x-www-form-urlencoded");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_TRUE(reply.HasHeader("Cache-Control: no-cache"));
    EXPECT_TRUE(reply.HasHeader("Content-Type: text/html"));
    ASSERT_EQ(seen.size(), 1u);
    // The NUL is dropped, so "x=1", NUL, "2" becomes "x=12". FormParams keeps the percent escapes
    // as they were sent, whereas Params below holds the decoded "a b".
    EXPECT_EQ(seen[0].FormParams, "&Id_3_4=a%20b&x=12");
    // The query's parameters are expected ahead of the body's, with D before P although the query
    // names P first.
    EXPECT_EQ(seen[0].Params, (TStringList{"D=now", "P=7", "Id_3_4=a b", "x=12"}));
}

// A multipart body as a browser sends it.
std::string Part(std::string_view disposition, std::string_view type, std::string_view content) {
    // The boundary is fixed, so a test must name XyZ in its content type. The closing "--XyZ--" is
    // left to the caller, which lets a test send a body without one.
    std::string part = "--XyZ\r\nContent-Disposition: form-data; " + std::string(disposition) + "\r\n";
    if (!type.empty())
        part += "Content-Type: " + std::string(type) + "\r\n";
    // The empty line ends the part's headers. The CRLF after the content belongs to the delimiter
    // that follows and is not part of the value.
    return part + "\r\n" + std::string(content) + "\r\n";
}

TEST_F(LocalServerTest, ReadsMultipartFieldsAndFiles) {
    // Bytes chosen to trip a careless reader: line ends, a NUL, and a "--XyY-" that starts like
    // the delimiter but differs in its third letter. The file must come back with all of them.
    std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(1, '\0') + "\r\n--XyY-";
    std::string body = Part("name=\"TQuestionItem\"", "", "12") +
                       Part("name=\"TTextBoxItemX12_13\"", "", "  .starts with a dot\r\nand a second line \r\n") +
                       Part("name=\"TUploadAnswerItemX12_14\"; filename=\"C:\\Users\\me\\caf\xc3\xa9 &lt;1&gt;.png\"",
                            "image/png", bytes) +
                       Part("name=\"TUploadAnswerItemX12_15\"; filename=\"\"", "application/octet-stream", "") +
                       "--XyZ--\r\n";
    auto reply = Post("/HE?P=1&D=x", body, "multipart/form-data; boundary=XyZ");
    EXPECT_EQ(reply.Status, 200);
    ASSERT_EQ(seen.size(), 1u);
    // The text field loses the blanks and line ends around it but keeps the line break inside. A
    // file input left empty arrives as an empty parameter, whereas the one with a file name
    // appears under Files and not here.
    EXPECT_EQ(seen[0].Params, (TStringList{"D=x", "P=1", "TQuestionItem=12",
                                           "TTextBoxItemX12_13=.starts with a dot\r\nand a second line",
                                           "TUploadAnswerItemX12_15="}));
    ASSERT_EQ(seen[0].Files.size(), 1u);
    EXPECT_EQ(seen[0].Files[0].first, "TUploadAnswerItemX12_14");
    // The directory part is cut off and the escaped angle brackets are decoded. The literal is
    // split after "\x07" because c, a and f are hex digits and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(seen[0].Files[0].second, "\x07" "caf\xc3\xa9 <1>.png");
    EXPECT_EQ(seen[0].FileBytes[0], bytes);
}

TEST_F(LocalServerTest, RefusesBadMultipartBodiesAndFileFieldNames) {
    // Each name breaks the accepted shape in its own way: a path, no second number, nothing after
    // the underscore, no text before the X, a letter among the digits, a space. The two names
    // checked at the end show what does pass.
    for (std::string name : {"../x", "TUploadAnswerItemX12", "TUploadAnswerItemX12_", "X12_3", "TUploadAnswerItemX1a_2",
                             "TUpload AnswerItemX1_2"}) {
        std::string body = Part("name=\"" + name + "\"; filename=\"a.txt\"", "text/plain", "x") + "--XyZ--\r\n";
        auto reply = Post("/HE?P=1&D=x", body, "multipart/form-data; boundary=XyZ");
        EXPECT_EQ(reply.Status, 400) << name;
        EXPECT_EQ(reply.Body, "Bad file field name");
    }
    // The body stops after its only part without a closing delimiter, so it counts as cut short
    // and is refused whole instead of being read as far as it goes.
    auto unterminated = Post("/HE?P=1&D=x", Part("name=\"a\"", "", "no end"), "multipart/form-data; boundary=XyZ");
    EXPECT_EQ(unterminated.Status, 400);
    auto noBoundary = Post("/HE?P=1&D=x", "x", "multipart/form-data");
    EXPECT_EQ(noBoundary.Status, 400);
    // Covers all eight posts above: six bad names, one unfinished body and one without a boundary.
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(IsFileFieldName("TUploadAnswerItemX12_14"));
    EXPECT_TRUE(IsFileFieldName("TUploadAnswerItemX1_2_3"));
}

TEST_F(LocalServerTest, AnswersAFailedHandlerWithoutItsMessage) {
    // The message may name a local file: it never reaches the browser.
    auto reply = Get("/fail");
    EXPECT_EQ(reply.Status, 500);
    EXPECT_EQ(reply.Body, "Request failed");
    // ENotFound is told apart from other exceptions and gives 404, but here too the text is a
    // fixed one and not the message.
    auto missing = Get("/missing");
    EXPECT_EQ(missing.Status, 404);
    EXPECT_EQ(missing.Body, "Not found");
}

// Sends four requests at once from four threads and has the handler watch for company. Handlers
// may thus rely on not running beside each other within one server.
TEST(LocalServerLock, HandlesRequestsOneAfterTheOther) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    TLocalServer server([&](TServerRequest&, TServerResponse& response) {
        // The increment gives the new count in one atomic step, so of two handlers running
        // together at least one sees 2.
        if (++inside > 1)
            overlapped = true;
        // Without this pause a handler could be over before the next request arrives, and the test
        // would pass even if nothing kept them apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --inside;
        response.Content = "ok";
    });
    server.Start("", 26000 + getpid() % 20000);
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // Each thread only counts its success, and the check follows after the joins. The
            // count of 4 also shows that the handler really ran, since a server that answered
            // nobody would show no overlap either.
            if (Exchange(server.Port(), RawRequest(server.Port(), "GET", "/HE", KeyLine(server))).Body == "ok")
                ++answered;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(answered, 4);
    EXPECT_FALSE(overlapped);
}

} // namespace
} // namespace oxbrow

namespace oxbrow {
namespace {

std::string Repeat(const std::string& text, size_t count) {
    std::string result;
    for (size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

// One kept-alive connection of a test: the bytes go out as written, the replies are read one by
// one by their Content-Length. A read waits at most ten seconds.
class TClientConnection {
public:
    // A constructor cannot report a failed connection through an assertion that returns, so the
    // result is left in Connected for the test to judge. The receive timeout is set before
    // connecting and turns a server that stays silent into a failed read instead of a test that
    // hangs.
    explicit TClientConnection(int port) : fSocket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{10, 0};
        setsockopt(fSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        Connected = connect(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TClientConnection() { close(fSocket); }
    // The object owns its socket, and a copy would close the same descriptor a second time.
    TClientConnection(const TClientConnection&) = delete;
    TClientConnection& operator=(const TClientConnection&) = delete;

    void Send(std::string_view bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            // May take fewer bytes than offered, hence the loop. MSG_NOSIGNAL makes a closed
            // connection show up as an error, where a SIGPIPE would end the whole test process.
            ssize_t n = send(fSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            // A failure here leaves Send but not the test that called it, so such a test goes on
            // to its next line.
            ASSERT_GT(n, 0);
            sent += static_cast<size_t>(n);
        }
    }
    // The next reply; Status 0 when the connection ends first. A reply to HEAD has no body.
    TRawHttpReply Read(bool headOnly = false) {
        TRawHttpReply reply;
        size_t headEnd;
        // Bytes left over from an earlier read are searched first, so replies that arrived
        // together are handed out one at a time without touching the socket.
        while ((headEnd = fBuffered.find("\r\n\r\n")) == std::string::npos)
            if (!Receive())
                return reply;
        // Two of the four bytes are kept so that the last header line has its line end like the
        // others.
        reply.Head = fBuffered.substr(0, headEnd + 2);
        // "HTTP/1.1 " takes up nine characters, so the three digits of the status start at index
        // 9.
        reply.Status = std::stoi(reply.Head.substr(9, 3));
        size_t length = 0;
        // Without a Content-Length the body counts as empty, which suits an interim 100 reply. For
        // HEAD the length is announced but no such bytes follow, and waiting for them would run
        // into the timeout. The 16 is the length of "Content-Length: " with its blank.
        if (auto at = reply.Head.find("Content-Length: "); at != std::string::npos && !headOnly)
            length = std::stoul(reply.Head.substr(at + 16));
        while (fBuffered.size() < headEnd + 4 + length)
            if (!Receive())
                return TRawHttpReply();
        reply.Body = fBuffered.substr(headEnd + 4, length);
        // Removes just this reply: the head, its empty line of four bytes and the body. Whatever
        // follows is the start of the next one.
        fBuffered.erase(0, headEnd + 4 + length);
        return reply;
    }
    // The server closed the connection, with nothing more sent.
    bool Closed() { return fBuffered.empty() && !Receive() && fBuffered.empty(); }
    // The server closes the connection within that time (a read that merely times out is no close).
    bool ClosedWithin(std::chrono::milliseconds time) {
        // Waits with poll and not with Receive, because Receive gives the same answer for a
        // timeout as for a close.
        pollfd ready{fSocket, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(time.count())) <= 0)
            return false;
        char byte;
        // Zero is an orderly close and -1 a reset, and both count as closed. A byte that does
        // arrive is taken off the socket without going into fBuffered, so a reply cannot be read
        // properly afterwards.
        return recv(fSocket, &byte, 1, MSG_DONTWAIT) <= 0;
    }
    int Socket() const { return fSocket; }
    // Sends without waiting; false once the connection is gone.
    bool TrySend(std::string_view bytes) {
        // May send only part of the bytes and does not say how many, which is enough for the
        // single bytes and short heads it is used for.
        return send(fSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
    }

    bool Connected = false;

private:
    // Adds what has arrived, up to 64 KiB, to fBuffered. A false stands for a close, an error and
    // the ten-second timeout alike.
    bool Receive() {
        char buffer[65536];
        ssize_t n = recv(fSocket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        fBuffered.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int fSocket;
    // Received but not yet handed out by Read, so it may hold the beginning of later replies.
    std::string fBuffered;
};

// A server whose handler answers the method, the path and the form text, or, for "/big", 16 MiB
// of a counted pattern.
class LocalServerHttpTest : public ::testing::Test {
protected:
    LocalServerHttpTest()
        : server([](TServerRequest& request, TServerResponse& response) {
              if (request.Document == "/big") {
                  response.Content = BigContent();
                  return;
              }
              // The blank before the form text is there even when there is none, hence expected
              // bodies such as "GET /a " with a blank at the end.
              response.Content = request.Method + " " + request.Document + " " + request.FormParams;
          },
          // Stalled connections here must outlive a slow run (a loaded machine, the sanitizers);
          // the time limits themselves are tested apart.
          TLocalServerLimits{.HeadTimeout = std::chrono::seconds(60),
                             .IdleTimeout = std::chrono::seconds(60),
                             .BodyTimeout = std::chrono::seconds(60)}) {
        server.Start("", 28000 + getpid() % 20000);
        // Both lines end with CRLF, so a test writes the request line, then host, then further
        // headers, and one more CRLF to end the head.
        host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n" + KeyLine(server);
    }

    static std::string BigContent() {
        std::string content(16 << 20, ' ');
        // The pattern repeats after 23 letters. As 23 shares no factor with the powers of two
        // usual for buffers, a block sent twice or left out would shift the letters and show up in
        // the comparison.
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>('a' + i % 23);
        return content;
    }

    TLocalServer server;
    std::string host; // the Host line, and the line with the server's key
};

TEST_F(LocalServerHttpTest, KeepsConnectionsAliveAndAnswersPipelinedRequestsInOrder) {
    TClientConnection connection(server.Port());
    ASSERT_TRUE(connection.Connected);
    // Three requests in one write: a get, a chunked post, a head.
    connection.Send("GET /a?x=1 HTTP/1.1\r\n" + host + "\r\n" + "POST /b HTTP/1.1\r\n" + host +
                    "Transfer-Encoding: chunked\r\n\r\n2\r\nx=\r\n1\r\n1\r\n0\r\n\r\n" + "HEAD /c HTTP/1.1\r\n" + host +
                    "\r\n");
    auto first = connection.Read();
    EXPECT_EQ(first.Status, 200);
    // The query is in neither the path nor the form text, so "x=1" does not appear here.
    EXPECT_EQ(first.Body, "GET /a ");
    EXPECT_TRUE(first.HasHeader("Content-Type: text/html"));
    // Under HTTP/1.1 a connection stays open unless told otherwise, so the reply need not mention
    // it.
    EXPECT_EQ(first.Head.find("Connection:"), std::string::npos);
    // The chunks "x=" and "1" are joined to "x=1" without their framing, and the "&" is put in
    // front as for a body sent in one piece.
    EXPECT_EQ(connection.Read().Body, "POST /b &x=1");
    // Read must be told that this is a reply to HEAD, as it would otherwise wait for the eight
    // bytes the length announces.
    auto head = connection.Read(true);
    EXPECT_EQ(head.Status, 200);
    EXPECT_TRUE(head.HasHeader("Content-Length: 8")) << head.Head; // "HEAD /c ", never sent
    // The same connection serves on; "Connection: close" ends it after the reply.
    connection.Send("GET /d HTTP/1.1\r\n" + host + "\r\n");
    EXPECT_EQ(connection.Read().Body, "GET /d ");
    connection.Send("GET /e HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
    auto last = connection.Read();
    EXPECT_EQ(last.Body, "GET /e ");
    EXPECT_TRUE(last.HasHeader("Connection: close"));
    EXPECT_TRUE(connection.Closed());

    // HTTP/1.0 closes unless asked to keep the connection.
    TClientConnection old(server.Port());
    old.Send("GET /f HTTP/1.0\r\n" + host + "Connection: keep-alive\r\n\r\n");
    auto kept = old.Read();
    EXPECT_EQ(kept.Body, "GET /f ");
    EXPECT_TRUE(kept.HasHeader("Connection: keep-alive"));
    old.Send("GET /g HTTP/1.0\r\n" + host + "\r\n");
    EXPECT_EQ(old.Read().Body, "GET /g ");
    EXPECT_TRUE(old.Closed());
}

// A client that asks first sends its body only after a 100, so a refusal can be given from the
// head alone. The three bodies here are one that is wanted, one announced as too large and one for
// a foreign host.
TEST_F(LocalServerHttpTest, AsksForTheBodyOnlyWhenItWillBeTaken) {
    TClientConnection connection(server.Port());
    connection.Send("POST /h HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 3\r\n\r\n");
    auto interim = connection.Read();
    EXPECT_EQ(interim.Status, 100);
    // An interim reply is a head and nothing more. The real answer follows on the same connection
    // once the three announced bytes have come.
    EXPECT_EQ(interim.Head, "HTTP/1.1 100 Continue\r\n");
    connection.Send("a=b");
    EXPECT_EQ(connection.Read().Body, "POST /h &a=b");

    // Too large, or from another host: the final answer at once, and the connection closes.
    connection.Send("POST /h HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: " +
                    std::to_string(MaxRequestBodySize + 1) + "\r\n\r\n");
    // Not one byte of this body has been sent: the Content-Length alone, one above the limit,
    // decides.
    auto large = connection.Read();
    EXPECT_EQ(large.Status, 413);
    EXPECT_TRUE(large.HasHeader("Cache-Control: no-cache"));
    EXPECT_EQ(large.Body, "Request entity too large");
    EXPECT_TRUE(connection.Closed());
    TClientConnection foreign(server.Port());
    // There is no key line in this request either, and the answer is still 421 and not 403, so the
    // host is checked ahead of the key.
    foreign.Send("POST /h HTTP/1.1\r\nHost: evil.example\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
    auto refused = foreign.Read();
    EXPECT_EQ(refused.Status, 421);
    EXPECT_EQ(refused.Body, "Host not served");
    EXPECT_TRUE(foreign.Closed());
}

TEST_F(LocalServerHttpTest, AnswersBadRequestsWithAnErrorAndCloses) {
    struct TCase {
        std::string raw;
        int status;
        const char* body;
    };
    // The last two cases stay within what a naive count would allow. The blank lines add up to
    // 80,000 bytes without a single header. The chunks carry only 200 bytes of body but 200 * 1007
    // = 201,400 bytes on the wire, so the framing has to be counted too.
    for (const auto& c : std::vector<TCase>{
             {"GET /\r\n\r\n", 400, "Bad request"},
             {"GET / HTTP/1.1\r\n" + host + "X: " + std::string(70000, 'a') + "\r\n\r\n", 431,
              "Request header fields too large"},
             {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip\r\n\r\n", 501, "Transfer coding not implemented"},
             // A second Host is never taken for the one checked.
             {"GET / HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n", 400, "Bad request"},
             // Neither blank lines nor chunk framing can make a request hold more than its limits.
             {Repeat("\r\n", 40000), 431, "Request header fields too large"},
             {"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n" +
                  Repeat("1;" + std::string(1000, 'e') + "\r\nx\r\n", 200) + "0\r\n\r\n",
              413, "Request entity too large"},
         }) {
        // Each case needs a connection of its own, since each ends with the server closing it.
        TClientConnection connection(server.Port());
        connection.Send(c.raw);
        auto reply = connection.Read();
        EXPECT_EQ(reply.Status, c.status);
        EXPECT_EQ(reply.Body, c.body);
        EXPECT_TRUE(reply.HasHeader("Connection: close"));
        EXPECT_TRUE(connection.Closed());
    }
}

// Clients stall at three points, within a head, within a body and before reading a reply, and two
// more disappear. As handlers run one at a time, a server that waited for a client while holding
// that turn would block the request sent in the middle.
TEST_F(LocalServerHttpTest, StalledAndVanishedClientsHoldNoOtherRequestUp) {
    std::string big = "GET /big HTTP/1.1\r\n" + host + "\r\n";
    TClientConnection halfHead(server.Port()), halfBody(server.Port()), unread(server.Port());
    // Cut in the middle of the name "Host:", so the server has to join the two pieces when the
    // rest arrives below.
    halfHead.Send("GET /a HTTP/1.1\r\nHo");
    halfBody.Send("POST /b HTTP/1.1\r\n" + host + "Content-Length: 100\r\n\r\n0123456789");
    unread.Send(big); // a reply far larger than the socket buffers, not read yet
    {
        // The inner block ends the connection at once: its destructor closes the socket while the
        // large reply is still on its way, and in the next block while 96 bytes of the body are
        // missing.
        TClientConnection vanishing(server.Port());
        vanishing.Send(big);
    }
    {
        TClientConnection vanishing(server.Port());
        vanishing.Send("POST /b HTTP/1.1\r\n" + host + "Content-Length: 100\r\n\r\n0123");
    }
    auto reply = Exchange(server.Port(), RawRequest(server.Port(), "GET", "/c", KeyLine(server)));
    EXPECT_EQ(reply.Body, "GET /c ");
    // The reply left waiting is finished when the client reads, byte for byte.
    auto late = unread.Read();
    EXPECT_EQ(late.Status, 200);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 16 MiB strings on a failure.
    EXPECT_TRUE(late.Body == BigContent());
    // The stalled requests go on where they stopped.
    halfHead.Send("st: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n" + KeyLine(server) + "\r\n");
    EXPECT_EQ(halfHead.Read().Body, "GET /a ");
    halfBody.Send(std::string(90, 'x'));
    // The 10 bytes sent earlier and these 90 make up the 100 announced, so the reply has 9 + 100 =
    // 109 characters.
    EXPECT_EQ(halfBody.Read().Body.size(), std::string("POST /b &").size() + 100);
}

TEST_F(LocalServerHttpTest, StopClosesEveryConnectionAndStartServesAgain) {
    TClientConnection idle(server.Port());
    idle.Send("GET /a HTTP/1.1\r\n" + host + "\r\n");
    EXPECT_EQ(idle.Read().Body, "GET /a ");
    int port = server.Port();
    server.Stop();
    EXPECT_FALSE(server.Active());
    // The reply was read in full before the stop, so nothing is buffered and the next read shows
    // the close itself.
    EXPECT_TRUE(idle.Closed());
    EXPECT_FALSE(TClientConnection(port).Connected);
    server.Start("", port);
    EXPECT_TRUE(server.Active());
    EXPECT_EQ(server.Port(), port);
    // The key line is asked for anew because the restart changed the key. The member host still
    // holds the old one and would be refused.
    EXPECT_EQ(Exchange(port, RawRequest(port, "GET", "/b", KeyLine(server))).Body, "GET /b ");
}

TEST(LocalServerLimits, DropsTricklingHeadsAndMakesRoomForNewConnections) {
    using namespace std::chrono_literals;
    // The limits are given by position: four connections, then two seconds, well below the six
    // seconds the loop further down allows for the drop.
    TLocalServer server([](TServerRequest& request, TServerResponse& response) { response.Content = request.Document; },
                        TLocalServerLimits{4, 2000ms});
    server.Start("", 30000 + getpid() % 20000);
    std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n" + KeyLine(server);

    // A byte every 200 ms never lets the head end: the connection is dropped all the same.
    TClientConnection trickling(server.Port());
    trickling.Send("GET /t HTTP/1.1\r\nX-Slow: ");
    bool dropped = false;
    for (auto until = std::chrono::steady_clock::now() + 6s; !dropped && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(200ms);
        // The first send after the server has closed may still succeed, since the reset comes back
        // only in answer to it. The drop can thus be noticed one round late.
        dropped = !trickling.TrySend("a");
    }
    EXPECT_TRUE(dropped);

    // Past four connections, the one waiting longest gives way; each new one is served.
    std::vector<std::unique_ptr<TClientConnection>> waiting;
    // The pauses give the connections a clear order of age, on which the choice of the one to
    // close depends. Only the request line is sent, so all of them wait within their heads.
    for (int i = 0; i < 6; ++i) {
        waiting.push_back(std::make_unique<TClientConnection>(server.Port()));
        waiting.back()->Send("GET /w" + std::to_string(i) + " HTTP/1.1\r\n");
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(Exchange(server.Port(), RawRequest(server.Port(), "GET", "/new", KeyLine(server))).Body, "/new");
    // Six waiting connections and the new one make seven, three more than the cap of four, so
    // numbers 0, 1 and 2 have to go.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(waiting[i]->ClosedWithin(2s)) << i;
    // The newest of the six has kept its place, and the rest of its head completes the request
    // begun above.
    waiting[5]->Send(host + "\r\n");
    EXPECT_EQ(waiting[5]->Read().Body, "/w5");
}

// Past the connection cap, idle connections give way first, before a head that has begun; a body
// coming in is never cut for another connection.
TEST(LocalServerLimits, IdleConnectionsGiveWayBeforeAnUploadIsCut) {
    using namespace std::chrono_literals;
    auto handler = [](TServerRequest& request, TServerResponse& response) {
        response.Content = request.Document + " " + std::to_string(request.FormParams.size());
    };
    // Times of a minute keep the time limits out of this test, so a connection that closes did so
    // because of the cap.
    TLocalServer server(handler, TLocalServerLimits{.HeadTimeout = 60s, .IdleTimeout = 60s, .BodyTimeout = 60s});
    server.Start("", 40000 + getpid() % 20000);
    const int port = server.Port();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" + KeyLine(server);

    // A respondent's upload is under way (20 KB of 200 KB), and a request whose head has begun.
    TClientConnection upload(port), halfHead(port);
    upload.Send("POST /HE HTTP/1.1\r\n" + host + "Content-Length: 200000\r\n\r\n" + std::string(20000, 'u'));
    halfHead.Send("GET /half HTTP/1.1\r\n");
    // Waits until the server itself has counted the 20,000 bytes. Without that the flood below
    // could arrive while the upload is not yet known as a body under way.
    for (auto until = std::chrono::steady_clock::now() + 5s;
         server.UnfinishedBytes() < 20000 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(server.UnfinishedBytes(), 20000u);
    // A local process opens 70 connections and sends nothing: 62 fill the server's 64, eight more
    // come once those have been idle for a while.
    std::vector<std::unique_ptr<TClientConnection>> idle;
    for (int i = 0; i < 70; ++i) {
        if (i == 62)
            std::this_thread::sleep_for(1500ms);
        idle.push_back(std::make_unique<TClientConnection>(port));
        ASSERT_TRUE(idle.back()->Connected);
    }
    upload.Send(std::string(180000, 'u'));
    const TRawHttpReply taken = upload.Read();
    EXPECT_EQ(taken.Status, 200);
    // 200,000 bytes and the leading "&" give 200,001, so nothing of the upload was lost during the
    // flood.
    EXPECT_EQ(taken.Body, "/HE 200001");
    halfHead.Send(host + "\r\n");
    EXPECT_EQ(halfHead.Read().Body, "/half 0");
    // Of 72 connections, the eight idle ones that waited longest were closed.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(idle[i]->ClosedWithin(2s)) << i;
    // Marks the other end of the range: 72 connections less the cap of 64 make 8, so number 8 must
    // still be open.
    EXPECT_FALSE(idle[8]->ClosedWithin(100ms));

    // When every connection is receiving a body, the new connection is the one closed.
    TLocalServer small(handler, TLocalServerLimits{.MaxConnections = 3, .HeadTimeout = 60s, .IdleTimeout = 60s,
                                                   .BodyTimeout = 60s});
    // The next port may be taken, in which case the server moves on. That is why the lines below
    // ask small.Port().
    small.Start("", port + 1);
    const std::string smallHost = "Host: 127.0.0.1:" + std::to_string(small.Port()) + "\r\n" + KeyLine(small);
    std::vector<std::unique_ptr<TClientConnection>> uploads;
    for (int i = 0; i < 3; ++i) {
        uploads.push_back(std::make_unique<TClientConnection>(small.Port()));
        uploads.back()->Send("POST /up HTTP/1.1\r\n" + smallHost + "Content-Length: 1000\r\n\r\n" +
                             std::string(100, 'u'));
    }
    for (auto until = std::chrono::steady_clock::now() + 5s;
         small.UnfinishedBytes() < 300 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    TClientConnection late(small.Port());
    EXPECT_TRUE(late.ClosedWithin(2s));
    // The three uploads must still be whole after the late connection was turned away: 100 + 900
    // bytes and the "&" make 1001.
    for (auto& connection : uploads) {
        connection->Send(std::string(900, 'u'));
        EXPECT_EQ(connection->Read().Body, "/up 1001");
    }
}

TEST(LocalServerLimits, DropsStalledBodiesAndCapsWhatUnfinishedRequestsHold) {
    using namespace std::chrono_literals;
    // The common room is 1,048,576 bytes and a connection's own share 16,384.
    constexpr size_t Cap = 1 << 20, Share = 16 << 10;
    TLocalServer server([](TServerRequest& request, TServerResponse& response) {
                            response.Content = request.Document + " " + std::to_string(request.FormParams.size());
                        },
                        TLocalServerLimits{.MaxConnections = 64,
                                           .HeadTimeout = 10s,
                                           .IdleTimeout = 10s,
                                           .BodyTimeout = 800ms,
                                           .MaxUnfinishedBytes = Cap,
                                           .ConnectionShare = Share});
    server.Start("", 34000 + getpid() % 20000);
    const int port = server.Port();
    std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" + KeyLine(server);

    // Hostile clients: each announces 400 KB, sends all but 100 bytes of it, then trickles. Past
    // what the cap holds, they are turned away at once.
    std::vector<std::unique_ptr<TClientConnection>> slow;
    int busy = 0;
    // Two bodies of 399,900 bytes fit into the room, and a third would bring the total to
    // 1,199,700. At least five of the eight must therefore be turned away.
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<TClientConnection>(port));
        slow.back()->TrySend("POST /slow HTTP/1.1\r\n" + host + "Content-Length: 400000\r\n\r\n");
        std::string part(399900, 'x');
        for (size_t sent = 0; sent < part.size();) {
            // Send would report a failure here, but a connection the server refuses midway is
            // expected, so the loop simply stops.
            ssize_t n = send(slow.back()->Socket(), part.data() + sent, part.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        std::this_thread::sleep_for(30ms);
    }
    std::this_thread::sleep_for(200ms);
    for (auto& connection : slow) {
        pollfd ready{connection->Socket(), POLLIN, 0};
        // The poll without waiting picks the connections that already have an answer. Reading from
        // one still in progress would cost the full ten seconds.
        if (poll(&ready, 1, 0) > 0 && connection->Read().Status == 503)
            ++busy;
    }
    EXPECT_GE(busy, 5);
    // Nine shares on top of the cap make 1,196,032 bytes, still less than three of the slow bodies
    // would need.
    EXPECT_LE(server.PeakUnfinishedBytes(), Cap + 9 * Share);
    // A respondent's request still goes through.
    EXPECT_EQ(Exchange(port, RawRequest(port, "GET", "/HE", KeyLine(server))).Body, "/HE 0");

    // A byte every 100 ms is too slow a body: it is answered 408.
    std::vector<TRawHttpReply> replies;
    // At one byte in 100 ms a connection sends about 30 bytes in three seconds, while each body
    // lacks 100. None can complete, so the room is freed only by the server giving up on them.
    for (auto until = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < until;) {
        for (auto& connection : slow)
            connection->TrySend("x");
        std::this_thread::sleep_for(100ms);
        if (server.UnfinishedBytes() == 0)
            break;
    }
    EXPECT_EQ(server.UnfinishedBytes(), 0u);
    // The server lets go of a body before its 408 reaches the client: wait for each reply (the
    // connections turned away earlier are closed, and answer at once).
    int timedOut = 0;
    for (auto& connection : slow) {
        pollfd ready{connection->Socket(), POLLIN, 0};
        if (poll(&ready, 1, 2000) > 0 && connection->Read().Status == 408)
            ++timedOut;
    }
    // Each of the eight must have been told why: 503 for want of room or 408 for being too slow.
    // One closed without an answer would be missing from the sum.
    EXPECT_EQ(timedOut + busy, 8);
    EXPECT_LE(server.PeakUnfinishedBytes(), Cap + 9 * Share);

    // A body that comes in steadily is taken, the largest the cap allows included.
    std::string body(Cap - 1000, 'b');
    auto taken = Exchange(port, RawRequest(port, "POST", "/HE", KeyLine(server), body, "text/plain"));
    EXPECT_EQ(taken.Status, 200);
    EXPECT_EQ(taken.Body, "/HE " + std::to_string(body.size() + 1));
}

// Four connections announce bodies far larger than the common room, fill it between them and then
// dribble a byte at a time: a respondent's upload still gets through, since a connection holding
// more than an even part of the room gives way to one that needs some.
TEST(LocalServerLimits, ConnectionsFillingTheCommonRoomGiveWayToAnUpload) {
    using namespace std::chrono_literals;
    constexpr size_t Cap = 1 << 20, Share = 16 << 10;
    // The minimum rate of 1 lets the dribbled bytes below count as progress. The four connections
    // are then not dropped as stalled, and the upload can get in only if one of them gives way.
    TLocalServer server([](TServerRequest& request, TServerResponse& response) {
                            response.Content = request.Document + " " + std::to_string(request.FormParams.size());
                        },
                        TLocalServerLimits{.MaxConnections = 64,
                                           .HeadTimeout = 10s,
                                           .IdleTimeout = 10s,
                                           .BodyTimeout = 10s,
                                           .MinBodyRate = 1,
                                           .MaxUnfinishedBytes = Cap,
                                           .ConnectionShare = Share});
    server.Start("", 38000 + getpid() % 20000);
    const int port = server.Port();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" + KeyLine(server);

    std::vector<std::unique_ptr<TClientConnection>> hostile;
    // Four times 250,000 bytes leave 48,576 of the room free, too little for the upload of 150,000
    // even with its own share of 16,384.
    for (int i = 0; i < 4; ++i) {
        hostile.push_back(std::make_unique<TClientConnection>(port));
        hostile.back()->Send("POST /slow HTTP/1.1\r\n" + host + "Content-Length: 10000000\r\n\r\n");
        hostile.back()->Send(std::string(250000, 'x'));
    }
    for (auto until = std::chrono::steady_clock::now() + 2s;
         server.UnfinishedBytes() < 4 * 250000 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(20ms);
    ASSERT_GE(server.UnfinishedBytes(), 4u * 250000u);

    std::atomic<bool> done{false};
    // Keeps the four connections active during the upload. No assertion that returns may be put
    // between this line and the join, since destroying a thread that was not joined ends the
    // process.
    std::thread dribbling([&] {
        while (!done) {
            for (auto& connection : hostile)
                connection->TrySend("x");
            std::this_thread::sleep_for(100ms);
        }
    });
    const std::string upload(150000, 'u');
    const TRawHttpReply taken = Exchange(port, RawRequest(port, "POST", "/HE", KeyLine(server), upload, "text/plain"));
    done = true;
    // The thread uses the same connections as the loop below, so it has to end before they are
    // read.
    dribbling.join();
    EXPECT_EQ(taken.Status, 200);
    EXPECT_EQ(taken.Body, "/HE " + std::to_string(upload.size() + 1));
    int gaveWay = 0;
    for (auto& connection : hostile) {
        pollfd ready{connection->Socket(), POLLIN, 0};
        if (poll(&ready, 1, 0) > 0 && connection->Read().Status == 503)
            ++gaveWay;
    }
    // One is enough: its 250,000 bytes and the 48,576 still free leave ample room for the upload.
    EXPECT_GE(gaveWay, 1);
    EXPECT_LE(server.PeakUnfinishedBytes(), Cap + 6 * Share);
}

TEST(LocalServerLimits, JudgesABodyByItsProgressNotByOneDeadline) {
    using namespace std::chrono_literals;
    TLocalServer server([](TServerRequest& request, TServerResponse& response) {
                            response.Content = request.Document + " " + request.FormParams;
                        },
                        TLocalServerLimits{.MaxConnections = 64,
                                           .HeadTimeout = 10s,
                                           .IdleTimeout = 300ms,
                                           .BodyTimeout = 600ms,
                                           .MinBodyRate = 1000});
    server.Start("", 36000 + getpid() % 20000);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n" + KeyLine(server);

    // A slow upload: 1,000 bytes every 400 ms, pausing longer than the idle time and lasting five
    // times the span; it keeps up its rate, so it is taken whole.
    TClientConnection slow(server.Port());
    slow.Send("POST /slow HTTP/1.1\r\n" + host + "Content-Length: 8000\r\n\r\n");
    std::string body;
    // The parts take 3.2 seconds in all, with gaps above the idle time of 300 ms but below the
    // body time of 600 ms. A different letter for each part makes a lost or swapped one visible.
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(400ms);
        const std::string part(1000, static_cast<char>('a' + i));
        slow.Send(part);
        body += part;
    }
    const TRawHttpReply taken = slow.Read();
    EXPECT_EQ(taken.Status, 200);
    EXPECT_TRUE(taken.Body == "/slow &" + body) << taken.Body.size();

    // A body that stops is answered, not dropped without a word.
    TClientConnection stopped(server.Port());
    // Only 100 of the 1000 bytes are ever sent, and the read below waits for the server to give
    // up.
    stopped.Send("POST /stopped HTTP/1.1\r\n" + host + "Content-Length: 1000\r\n\r\n" + std::string(100, 'x'));
    const TRawHttpReply refused = stopped.Read();
    EXPECT_EQ(refused.Status, 408);
    EXPECT_EQ(refused.Body, "Request timeout");
    // The server notes what it holds just after the reply has gone out.
    for (auto until = std::chrono::steady_clock::now() + 2s;
         server.UnfinishedBytes() != 0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(server.UnfinishedBytes(), 0u);
}

TEST(LocalServerLimits, ConnectionsThatFillTheCommonRoomHoldNoOrdinaryPostUp) {
    using namespace std::chrono_literals;
    // The share is 131,072 bytes here, so an ordinary post fits into it without needing any of the
    // common room.
    constexpr size_t Cap = 1 << 20, Share = 128 << 10;
    TLocalServer server([](TServerRequest& request, TServerResponse& response) {
                            response.Content = request.Document + " " + std::to_string(request.FormParams.size());
                        },
                        TLocalServerLimits{.MaxConnections = 64,
                                           .HeadTimeout = 60s,
                                           .IdleTimeout = 60s,
                                           .BodyTimeout = 60s,
                                           .MaxUnfinishedBytes = Cap,
                                           .ConnectionShare = Share});
    server.Start("", 38000 + getpid() % 20000);
    const int port = server.Port();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" + KeyLine(server);
    // Four clients each hold a quarter of the room in bodies they never finish.
    std::vector<std::unique_ptr<TClientConnection>> hogs;
    for (int i = 0; i < 4; ++i) {
        hogs.push_back(std::make_unique<TClientConnection>(port));
        // Each sends 262,044 of 300,000 bytes. Together they come to 1,048,176, just 400 short of
        // the whole room.
        hogs.back()->Send("POST /hog HTTP/1.1\r\n" + host + "Content-Length: 300000\r\n\r\n" +
                          std::string(Cap / 4 - 100, 'h'));
    }
    for (auto until = std::chrono::steady_clock::now() + 5s;
         server.UnfinishedBytes() < 4 * (Cap / 4 - 100) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(server.UnfinishedBytes(), 4 * (Cap / 4 - 100));
    // A respondent's post of 100,000 bytes comes within its connection's own share.
    const TRawHttpReply post =
        Exchange(port, RawRequest(port, "POST", "/HE", KeyLine(server), std::string(100000, 'p'), "text/plain"));
    EXPECT_EQ(post.Status, 200);
    // The post of 100,000 bytes stays below the share of 131,072 and is taken while the room is as
    // good as full.
    EXPECT_EQ(post.Body, "/HE 100001");
    EXPECT_LE(server.PeakUnfinishedBytes(), Cap + 5 * Share);
}

// Clock ticks of CPU time a process has used.
long CpuTicks(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The second field is the command name in parentheses, which may itself contain blanks or a
    // bracket. Searching for the last ")" and skipping it and the blank after it puts the next
    // read at field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    // Counts fields as the proc manual does, from 1: number 14 is the time spent in user mode and
    // 15 the time in the kernel.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stol(field);
        if (i == 15)
            system = std::stol(field);
    }
    return user + system;
}

// Linux shows each open descriptor of the process as an entry in this folder. Reading the folder
// opens one more, which is closed again and so left out of the result.
int OpenDescriptors() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr)
            ++count;
        closedir(folder);
    }
    return count - 3; // ".", ".." and the folder's own
}

TEST(LocalServerLimits, ServesOnWhenTricklingClientsTakeEveryDescriptor) {
    using namespace std::chrono_literals;
    // The server runs in a child process with few descriptors: 256 (beyond the connection cap), then
    // barely more than it needs to start (below it).
    for (int spare : {0, 12}) {
        // The child sends its port and then its key line through toParent. Nothing is ever written
        // to fromParent: closing it is the sign for the child to end.
        int toParent[2], fromParent[2];
        ASSERT_EQ(pipe(toParent), 0);
        ASSERT_EQ(pipe(fromParent), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(toParent[0]);
            // The child must give up its copy of the writing end, or its read at the end would
            // never see the pipe closed.
            close(fromParent[1]);
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            // Only the soft limit is lowered. In the second round the server has to make do with
            // 12 descriptors beyond those already open, its listening socket included.
            limit.rlim_cur = spare == 0 ? 256 : static_cast<rlim_t>(OpenDescriptors() + spare);
            setrlimit(RLIMIT_NOFILE, &limit);
            TLocalServer server([](TServerRequest&, TServerResponse& response) { response.Content = "served"; });
            server.Start("", 32000 + getpid() % 20000);
            int port = server.Port();
            // The port goes first because its size is fixed: the parent reads exactly that many
            // bytes and leaves the key line in the pipe.
            [[maybe_unused]] ssize_t written = write(toParent[1], &port, sizeof port);
            const std::string key = KeyLine(server);
            written = write(toParent[1], key.data(), key.size());
            char byte;
            // Blocks until the parent closes its end, which keeps the server running for as long
            // as the parent tests it.
            [[maybe_unused]] ssize_t read = ::read(fromParent[0], &byte, 1);
            // Leaves without running destructors or exit handlers, so the child does not carry on
            // with the rest of the tests as a second copy of the program.
            _exit(0);
        }
        // With the parent's copy of the writing end closed, a child that dies early makes the
        // reads below fail, where they would otherwise wait without end.
        close(toParent[1]);
        close(fromParent[0]);
        int port = 0;
        ASSERT_EQ(read(toParent[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
        char key[256];
        // The bytes are not ended by a NUL, so keySize has to go along wherever the buffer is
        // used.
        const ssize_t keySize = read(toParent[0], key, sizeof key);
        ASSERT_GT(keySize, 0);

        std::vector<std::unique_ptr<TClientConnection>> trickling;
        // More connections than the 256 descriptors of the first round, let alone the few of the
        // second. TrySend is used because the server may already have dropped some.
        for (int i = 0; i < 300; ++i) {
            trickling.push_back(std::make_unique<TClientConnection>(port));
            trickling.back()->TrySend("GET / HTTP/1.1\r\nX-Slow: ");
        }
        // Each sends a byte every half second from now on, so that no idle time ever runs out.
        std::atomic<bool> done{false};
        std::thread trickle([&] {
            while (!done) {
                for (auto& connection : trickling)
                    connection->TrySend("a");
                std::this_thread::sleep_for(500ms);
            }
        });
        std::this_thread::sleep_for(500ms);
        long before = CpuTicks(child);
        std::this_thread::sleep_for(1s);
        long used = CpuTicks(child) - before;
        // With the usual 100 ticks a second this allows fewer than 25 over the second measured. A
        // loop that kept waking for a connection it has no descriptor to accept would use up far
        // more.
        EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 4) << "the server keeps busy with nothing to do, spare " << spare;

        TClientConnection respondent(port);
        respondent.Send("GET /HE HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
                        std::string(key, static_cast<size_t>(keySize)) + "\r\n");
        auto reply = respondent.Read();
        EXPECT_EQ(reply.Status, 200) << "spare " << spare;
        EXPECT_EQ(reply.Body, "served");
        done = true;
        // Joined before the connections go out of scope at the end of the round, as the thread is
        // still sending on them.
        trickle.join();

        // Has to come before waitpid: the child ends only when this pipe closes, and the parent
        // would otherwise wait for it forever.
        close(fromParent[1]);
        close(toParent[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // A normal exit with status 0 shows that the child reached its last line and did not crash
        // while short of descriptors.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

} // namespace
} // namespace oxbrow
