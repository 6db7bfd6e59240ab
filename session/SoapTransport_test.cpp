/*
 * Checks the SOAP transport without a network: a fake port records each post and plays back a
 * prepared reply or error, so the tests compare exact headers, body pieces, messages and
 * disconnect counts. The fixture installs a fixed signing key and a fixed clock, which make the
 * signatures constant, and clears both afterwards because they are shared by the process. SetUp
 * already calls SetURL, so disconnect counts start at one. The time-outs are shared as well; tests
 * that change them put the old values back.
 */
#include "session/SoapTransport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Commun/BytesAndFiles.h"
#include "Commun/DateTime.h"
#include "Commun/Digests.h"
#include "Commun/Stream.h"

namespace oxbrow {
namespace {

constexpr const char* kActionPattern = "urn:JaxelServer_5_13Intf-IJaxelServer_5_13#%operationName%";
constexpr const char* kAction = "SOAPAction: \"urn:JaxelServer_5_13Intf-IJaxelServer_5_13#GetBaseURL\"";
constexpr const char* kRequest = "<?xml version=\"1.0\"?>\r\n<env:Envelope><GetBaseURL/></env:Envelope>\r\n";
// Computed once with: printf '\n\n\n15/03/2024\n\n%s\n' '<?xml version="1.0"?><env:Envelope>
// <GetBaseURL/></env:Envelope>' | openssl dgst -sha256 -hmac 'unit-test-key-0123456789ABCDEFGH'
// -binary | base64 (and the same for the reply body "<reply>ok</reply>").
constexpr const char* kRequestSignature = "SEsbOD3pI+KQZSc9SI0tJY5b0gm2kSDNvMZ5mq5Uou8=";
constexpr const char* kReplySignature = "nZ6GaBdi47QTvdshkdTEHSlAICcUpu3fffhQJNnCnM8=";

// The signed text holds the day, as the command above shows, so the signature constants fit 15
// March 2024 alone; the hour does not enter into it.
TDateTime FixedDay() {
    return EncodeDateTime(2024, 3, 15, 23, 59, 0, 0);
}

// Records each post, plays the scripted reply (or error) and reports each piece as sent.
class FakePort : public IHttpPort {
public:
    // The post is recorded before the error is thrown, so a failed call can still be inspected. On
    // an error no piece is reported, as if the connection had failed before the first one.
    THttpReply Post(const THttpPost& post) override {
        posts.push_back(post);
        if (!error.empty())
            throw EHttpPortError(error);
        if (post.OnPieceSent) {
            for (size_t i = 0; i < post.Pieces.size(); ++i)
                post.OnPieceSent(i);
        }
        return reply;
    }
    void Disconnect() override { ++disconnects; }

    std::vector<THttpPost> posts;
    THttpReply reply;
    // When not empty, Post throws it instead of returning reply.
    std::string error;
    int disconnects = 0;
};

// Makes a reply with Content-Type alone; a test that puts it in fake->reply thereby drops the
// signature header from SetUp and has to add one when it needs it.
THttpReply Reply(int status, std::string statusText, std::string contentType,
                 std::vector<std::string> blocks) {
    THttpReply reply;
    reply.Status = status;
    reply.StatusText = std::move(statusText);
    reply.Headers = {{"Content-Type", std::move(contentType)}};
    reply.Blocks = std::move(blocks);
    return reply;
}

class SoapTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSigningKey("unit-test-key-0123456789ABCDEFGH");
        SetNowClock(&FixedDay);
        auto port = std::make_unique<FakePort>();
        // The raw pointer is taken before the transport becomes the owner of the port; it stays
        // valid as long as transport lives.
        fake = port.get();
        fake->reply = Reply(200, "OK", "text/xml; charset=\"utf-8\"", {"<reply>", "ok</reply>"});
        fake->reply.Headers.emplace_back("X-Zorvex-Sec", std::string(" ") + kReplySignature + "\r\n");
        transport = std::make_unique<THTTPReqResp>(std::move(port));
        transport->SetURL("http://survey.example:8081/soap/IJaxelServer_5_13");
        transport->PrepareCall(kActionPattern, "GetBaseURL");
    }
    void TearDown() override {
        SetSigningKey("");
        SetNowClock(nullptr);
    }

    std::string Call(std::string_view request) {
        TMemoryStream response;
        transport->Execute(request, response);
        return StreamToString(response);
    }

    FakePort* fake = nullptr;
    std::unique_ptr<THTTPReqResp> transport;
};

TEST_F(SoapTransportTest, SignsTheRequestAndKeepsTheReplySignature) {
    EXPECT_EQ(Call(kRequest), "<reply>ok</reply>");
    ASSERT_EQ(fake->posts.size(), 1u);
    const THttpPost& post = fake->posts[0];
    EXPECT_FALSE(post.Secure);
    EXPECT_EQ(post.Host, "survey.example");
    EXPECT_EQ(post.Port, 8081);
    EXPECT_EQ(post.Path, "/soap/IJaxelServer_5_13");
    // The whole list is compared, so the order counts too: action, content type, signature.
    EXPECT_EQ(post.Headers, (std::vector<std::string>{kAction, "Content-Type: text/xml; charset=\"utf-8\"",
                                                      std::string("x-zorvex-sec: ") + kRequestSignature}));
    EXPECT_EQ(post.Pieces, std::vector<std::string>{kRequest});
    // The reply's header, found whatever its case, trimmed of blanks and the line end.
    EXPECT_EQ(transport->ReplySignature(), kReplySignature);
    EXPECT_EQ(transport->ContentType(), "text/xml; charset=\"utf-8\"");
    EXPECT_EQ(fake->disconnects, 1); // SetURL only: the connection stays open after a call
}

TEST_F(SoapTransportTest, ReplyCheckAcceptsOnlyTheBodyItsSignatureCovers) {
    TMemoryStream reply;
    reply.WriteBuffer("<reply>\r\nok</reply>", 19); // line breaks are not signed
    // Signing must start at the first byte whatever the position; here it stands inside the first
    // tag.
    reply.SetPosition(5);
    EXPECT_TRUE(ReplySignatureMatches(reply, kReplySignature));

    TMemoryStream tampered(TBytes{'<', 'r', 'e', 'p', 'l', 'y', '>', 'k', 'o'});
    EXPECT_FALSE(ReplySignatureMatches(tampered, kReplySignature));
    EXPECT_FALSE(ReplySignatureMatches(reply, ""));                                         // no header
    // The base64 form of a SHA-256 value has 44 characters; 43 leave out just the closing '=', and
    // even that must not match.
    EXPECT_FALSE(ReplySignatureMatches(reply, std::string(kReplySignature).substr(0, 43))); // cut
    EXPECT_FALSE(ReplySignatureMatches(reply, kRequestSignature));

    // A reply without the header leaves an empty signature, which matches nothing.
    fake->reply.Headers.pop_back();
    // SetUp added the signature header last, so pop_back removed that one and the content type
    // remains.
    EXPECT_EQ(Call(kRequest), "<reply>ok</reply>");
    EXPECT_EQ(transport->ReplySignature(), "");
}

TEST(SoapAddress, HttpsSwitchRule) {
    EXPECT_EQ(HttpsFormOfAddress("http://survey.example/soap"), "https://survey.example/soap");
    // A scheme in capitals is found too, and an explicit port stays as written: only the four
    // letters change.
    EXPECT_EQ(HttpsFormOfAddress("HTTP://survey.example:80/soap"), "https://survey.example:80/soap");
    EXPECT_FALSE(AddressIsHttps("http://survey.example/soap"));
    EXPECT_TRUE(AddressIsHttps("HTTPS://survey.example/soap"));
    EXPECT_TRUE(AddressIsHttps(HttpsFormOfAddress("Http://survey.example/soap")));
}

TEST_F(SoapTransportTest, AddressesAreCrackedIntoHostPortAndTarget) {
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        int port;
        const char* path;
    };
    // The cases cover, in turn, a fragment cut and a query kept, user information dropped with
    // default port 80 and "/", a bracketed IPv6 host with a port, and a query straight after the
    // port, which gains a leading slash.
    const Case cases[] = {
        {"https://survey.example/soap/IJ?x=1#top", true, "survey.example", 443, "/soap/IJ?x=1"},
        {"HTTP://user:pw@survey.example", false, "survey.example", 80, "/"},
        {"https://[::1]:8443/a", true, "[::1]", 8443, "/a"},
        {"http://127.0.0.1:21000?q", false, "127.0.0.1", 21000, "/?q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        transport->SetURL(c.url);
        EXPECT_TRUE(transport->UserSetURL());
        // The cracked parts are private to the transport, so a post is needed to see them.
        Call(kRequest);
        const THttpPost& post = fake->posts.back();
        EXPECT_EQ(post.Secure, c.secure);
        EXPECT_EQ(post.Host, c.host);
        EXPECT_EQ(post.Port, c.port);
        EXPECT_EQ(post.Path, c.path);
    }
    // One from SetUp and four from the loop; the successful calls add none.
    EXPECT_EQ(fake->disconnects, 5); // every SetURL drops the connection
}

TEST_F(SoapTransportTest, AddressOtherThanHttpIsRefused) {
    // A wrong scheme, no scheme, an empty host, a port above 65535 and no text at all end in the
    // same error, because the message does not tell the causes apart.
    for (const char* url :
         {"ftp://survey.example/soap", "survey.example/soap", "http://:80/soap", "http://h:99999/", ""}) {
        SCOPED_TRACE(url);
        transport->SetURL(url);
        try {
            Call(kRequest);
            ADD_FAILURE() << "no error";
        } catch (const ESOAPHTTPException& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("URL '") + url +
                          "' incorrecte - supporte uniquement les sch\xE9mas 'http' et 'https'");
            EXPECT_EQ(e.StatusCode(), 0);
        }
    }
    // The last address tried was the empty one, the single kind that counts as not set.
    EXPECT_FALSE(transport->UserSetURL());
    EXPECT_TRUE(fake->posts.empty());
}

TEST_F(SoapTransportTest, SoapActionAndContentTypeLines) {
    struct Case {
        const char* action;
        TSOAPInvokeOptions options;
        bool utf8;
        std::vector<std::string> headers;
    };
    // An empty action is sent as a pair of quotes by default and with no value under the first
    // option; the third case leaves the header out and drops the charset from the content type.
    const Case cases[] = {
        {"",
         SOAPInvokeOption(soAutoCheckAccessPointViaUDDI),
         true,
         {"SOAPAction: \"\"", "Content-Type: text/xml; charset=\"utf-8\""}},
        {"",
         SOAPInvokeOption(soNoValueForEmptySOAPAction),
         true,
         {"SOAPAction:", "Content-Type: text/xml; charset=\"utf-8\""}},
        {"urn:x#Op", SOAPInvokeOption(soNoSOAPActionHeader), false, {"Content-Type: text/xml"}},
    };
    for (const Case& c : cases) {
        transport->SoapAction = c.action;
        transport->InvokeOptions = c.options;
        transport->UseUTF8InHeader = c.utf8;
        Call(kRequest);
        std::vector<std::string> headers = fake->posts.back().Headers;
        // One header more than listed: the signature, which comes after the others and is the same
        // in all cases, since the headers are not part of what is signed.
        ASSERT_EQ(headers.size(), c.headers.size() + 1);
        EXPECT_EQ(headers.back(), std::string("x-zorvex-sec: ") + kRequestSignature);
        headers.pop_back();
        EXPECT_EQ(headers, c.headers);
    }
}

TEST_F(SoapTransportTest, LargeBodyGoesInPiecesOfMaxSinglePostSize) {
    std::vector<std::pair<int64_t, int64_t>> progress;
    transport->OnPostingData = [&](int64_t sent, int64_t total) { progress.emplace_back(sent, total); };
    // With a limit of 10, 25 bytes split into 10, 10 and 5, and the progress shows running totals,
    // not piece sizes.
    transport->MaxSinglePostSize = 10;

    const std::string body = "0123456789abcdefghijKLMNO"; // 25 bytes
    Call(body);
    EXPECT_EQ(fake->posts.back().Pieces, (std::vector<std::string>{"0123456789", "abcdefghij", "KLMNO"}));
    EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{10, 25}, {20, 25}, {25, 25}}));
    // Signed over the whole body, not per piece.
    TMemoryStream whole(TBytes(body.begin(), body.end()));
    EXPECT_EQ(fake->posts.back().Headers.back(), "x-zorvex-sec: " + SignStream(whole));

    progress.clear();
    Call(body.substr(0, 10)); // exactly the limit: one send
    EXPECT_EQ(fake->posts.back().Pieces, std::vector<std::string>{"0123456789"});
    // Ten bytes are not above the limit, so the body goes whole and no progress callback is
    // attached to the post.
    EXPECT_TRUE(progress.empty());
}

// A stream whose size promises four bytes more than it can deliver.
class ShortStream : public TStream {
public:
    explicit ShortStream(std::string data) : data_(std::move(data)) {}
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(data_.size()) - pos_);
        std::copy_n(data_.data() + pos_, n, static_cast<char*>(buffer));
        pos_ += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const int64_t size = static_cast<int64_t>(data_.size());
        const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                             : origin == TSeekOrigin::soCurrent ? pos_
                                                                : size;
        pos_ = std::clamp<int64_t>(base + offset, 0, size);
        return pos_;
    }
    int64_t GetSize() override { return static_cast<int64_t>(data_.size()) + 4; }
    void SetSize(int64_t) override {}

private:
    std::string data_;
    int64_t pos_ = 0;
};

TEST_F(SoapTransportTest, PieceThatReadsNothingFails) {
    // The stream announces 10 bytes and holds 6. Pieces of 4 and 2 are read, 4 bytes remain, and
    // the third read returns 0, which must raise the error instead of looping.
    transport->MaxSinglePostSize = 4;
    ShortStream request(std::string(6, 'x'));
    TMemoryStream response;
    try {
        transport->Execute(request, response);
        FAIL() << "no error";
    } catch (const ESOAPHTTPException& e) {
        EXPECT_STREQ(e.what(), "Requ\xEAte HTTP incorrecte : longueur de 0");
    }
    EXPECT_TRUE(fake->posts.empty());
    // The second disconnect comes from the failure, though the port was never asked to post.
    EXPECT_EQ(fake->disconnects, 2);
}

TEST_F(SoapTransportTest, ReplyStatusesAndContentTypes) {
    std::vector<std::pair<int64_t, int64_t>> progress;
    transport->OnReceivingData = [&](int64_t block, int64_t read) { progress.emplace_back(block, read); };

    // A SOAP fault comes with status 500 and is read like any reply.
    fake->reply = Reply(500, "Internal Server Error", "text/xml", {"<Fault/>"});
    fake->reply.Headers.emplace_back("x-zorvex-sec", "sig");
    EXPECT_EQ(Call(kRequest), "<Fault/>");
    EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{8, 8}}));

    // The content-type test takes the whole value.
    fake->reply = Reply(200, "OK", "text/html; charset=utf-8", {"<x/>"});
    EXPECT_EQ(Call(kRequest), "<x/>");

    struct Case {
        THttpReply reply;
        const char* message;
        int status;
    };
    // Status is tested ahead of content type, so the 404 with an HTML page gives the status
    // message, and a 302 is an error as well. Upper-case TEXT/HTML is recognised yet quoted as
    // received. A bad content type under status 200 reports code 0.
    const Case cases[] = {
        {Reply(404, "Not Found", "text/html", {"<html/>"}),
         "Not Found (404) - 'http://survey.example:8081/soap/IJaxelServer_5_13'", 404},
        {Reply(302, "Found", "text/xml", {}),
         "Found (302) - 'http://survey.example:8081/soap/IJaxelServer_5_13'", 302},
        {Reply(200, "OK", "TEXT/HTML", {"<html/>"}),
         "Contenu re\xE7u du param\xE8tre de type de contenu incorrect : TEXT/HTML - SOAP s'attend \xE0 "
         "\"text/xml\"",
         0},
        {Reply(200, "OK", "text/plain", {"oops"}),
         "Contenu re\xE7u du param\xE8tre de type de contenu incorrect : text/plain - SOAP s'attend \xE0 "
         "\"text/xml\"",
         0},
        // A server error that is no SOAP fault keeps its status.
        {Reply(500, "Internal Server Error", "text/plain", {"boom"}),
         "Contenu re\xE7u du param\xE8tre de type de contenu incorrect : text/plain - SOAP s'attend \xE0 "
         "\"text/xml\"",
         500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fake->reply = c.reply;
        fake->reply.Headers.emplace_back("x-zorvex-sec", "refused-reply");
        const int disconnects = fake->disconnects;
        try {
            Call(kRequest);
            ADD_FAILURE() << "no error";
        } catch (const ESOAPHTTPException& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.StatusCode(), c.status);
            EXPECT_EQ(e.Failure(), THTTPFailure::Reply);
        }
        EXPECT_EQ(fake->disconnects, disconnects + 1);
        EXPECT_EQ(transport->ReplySignature(), "refused-reply"); // read before anything else
    }
}

TEST_F(SoapTransportTest, ClientFailureNamesAddressAndAction) {
    // The line end must not show up in the middle of the message built from this text.
    fake->error = "Couldn't connect to server\r\n";
    try {
        Call(kRequest);
        FAIL() << "no error";
    } catch (const ESOAPHTTPException& e) {
        // The action appears without quotes here, unlike in the header line.
        EXPECT_EQ(std::string(e.what()),
                  "Couldn't connect to server - URL:http://survey.example:8081/soap/IJaxelServer_5_13 - "
                  "SOAPAction:urn:JaxelServer_5_13Intf-IJaxelServer_5_13#GetBaseURL");
        EXPECT_EQ(e.StatusCode(), 0);
        EXPECT_EQ(e.Failure(), THTTPFailure::Connection);
    }
    EXPECT_EQ(fake->disconnects, 2);
}

// A call without a signing key is refused before anything is sent.
TEST_F(SoapTransportTest, EmptySigningKeyIsAConfigurationError) {
    // Replaces the key from SetUp. The address is valid, so the refusal comes from the key test,
    // which follows the address test.
    SetSigningKey("");
    try {
        Call(kRequest);
        FAIL() << "no error";
    } catch (const ESOAPConfigurationError& e) {
        EXPECT_STREQ(e.what(),
                     "No signing key is configured (the setting SigningKey of the section [Security]): "
                     "the request to http://survey.example:8081/soap/IJaxelServer_5_13 cannot be signed");
    }
    EXPECT_TRUE(fake->posts.empty());
}

// The HTTP client always applies a connect and a no-progress time-out, its defaults where the
// settings are 0.
TEST(SoapTimeOuts, DefaultsStandInForZero) {
    // The EXPECT checks do not leave the test when they fail, so the restore at the end is
    // reached.
    const TInternetTimeouts saved = GetInternetTimeouts();
    SetInternetTimeouts({0, 0, 0});
    TInternetTimeouts applied = EffectiveInternetTimeouts();
    EXPECT_EQ(applied.Connect, 30000);
    EXPECT_EQ(applied.Receive, 60000);
    EXPECT_EQ(applied.Send, 60000);
    // Send is the longer of the two here, so Receive reports 2000 and not its own 800.
    SetInternetTimeouts({500, 2000, 800});
    applied = EffectiveInternetTimeouts();
    EXPECT_EQ(applied.Connect, 500);
    EXPECT_EQ(applied.Receive, 2000);
    SetInternetTimeouts(saved);
}

TEST_F(SoapTransportTest, TimeOutsAboveZeroBecomeProcessWide) {
    const TInternetTimeouts saved = GetInternetTimeouts();
    // Receive is set beforehand to show that a call keeps it; ConnectTimeout alone is above 0 on
    // the transport.
    SetInternetTimeouts({0, 0, 500000});
    transport->ConnectTimeout = 3000;
    Call(kRequest);
    const TInternetTimeouts now = GetInternetTimeouts();
    EXPECT_EQ(now.Connect, 3000);
    EXPECT_EQ(now.Send, 0);
    EXPECT_EQ(now.Receive, 500000); // a transport value of 0 leaves the setting alone
    SetInternetTimeouts(saved);
}

} // namespace
} // namespace oxbrow
