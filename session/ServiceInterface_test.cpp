/*
 * Drives the service interface end to end over a scripted port, so envelopes, hooks and reply
 * parsing run for real while no network is touched. The fixture binds a service to a remote object
 * that owns the fake port and keeps a raw pointer to it for scripting replies and inspecting
 * posts. A test must queue one reply body for each call it expects to reach the port. The cases
 * cover address binding, header and value replacement, hooks, failures after sending and refusals
 * before it.
 */
#include "session/ServiceInterface.h"

#include <gtest/gtest.h>

#include "Commun/Digests.h"

#include "Commun/Stream.h"
#include "session/SoapEnvelope.h"
#include "session/SoapTransport.h"

namespace oxbrow {
namespace {

// Records each post and answers with the scripted replies in turn.
class FakePort : public IHttpPort {
public:
    THttpReply Post(const THttpPost& post) override {
        posts.push_back(post);
        THttpReply reply;
        // Statuses are optional: with none queued each reply is a 200, so only the failure case
        // has to script one.
        reply.Status = statuses.empty() ? 200 : statuses.front();
        reply.StatusText = "OK";
        reply.Headers = {{"Content-Type", "text/xml; charset=\"utf-8\""}};
        // Takes the oldest body and needs one to be there, since front() on an empty vector is
        // undefined.
        reply.Blocks = {bodies.front()};
        bodies.erase(bodies.begin());
        if (!statuses.empty())
            statuses.erase(statuses.begin());
        return reply;
    }
    void Disconnect() override {}

    // Joins the pieces of a post, so that a check sees the body as one text however it was split;
    // at() throws for a post that was not made.
    std::string Body(size_t index) const {
        std::string body;
        for (const std::string& piece : posts.at(index).Pieces)
            body += piece;
        return body;
    }

    std::vector<THttpPost> posts;
    std::vector<std::string> bodies;
    std::vector<int> statuses;
};

// The account travels in the return element, while the header and the out parameter follow as its
// siblings, named pSec and pLoginHashed.
std::string LoginReply(int transNum, std::string_view account) {
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body><NS1:GetUserAccountResponse "
           "xmlns:NS1=\"urn:JaxelServer_5_13Intf-IJaxelServer_5_13\">"
           "<return>" +
           std::string(account) + "</return><pSec><IDUserAccount>42</IDUserAccount><TransNum>" +
           std::to_string(transNum) +
           "</TransNum><Hash/><ErrorNo>0</ErrorNo></pSec><pLoginHashed>H4SH</pLoginHashed>"
           "</NS1:GetUserAccountResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// One value per parameter of GetUserAccount, seven in all; the last is an empty slot for the out
// parameter at index 6.
TSoapValues LoginValues() {
    return {"user", "secret", "", "", false, std::vector<int32_t>{0}, TSoapValue()};
}

class ServiceInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSigningKey("unit-test-key-0123456789ABCDEFGH");
        auto port = std::make_unique<FakePort>();
        // The raw pointer is taken before ownership moves into the remote object, and is usable as
        // long as that object lives.
        fake = port.get();
        remote = std::make_shared<THTTPRIO>(std::move(port));
        service = GetIJaxelServer_5_13(false, "http://survey.example/soap/IJaxelServer_5_13", remote);
    }

    // The key is set through a free function rather than held by the fixture, so it is replaced
    // here and does not carry over to later tests.
    void TearDown() override { SetSigningKey(""); }

    FakePort* fake = nullptr;
    std::shared_ptr<THTTPRIO> remote;
    std::shared_ptr<IJaxelServer_5_13> service;
};

TEST_F(ServiceInterfaceTest, GetterBindsAddressOrDefaultLocation) {
    EXPECT_EQ(remote->URL(), "http://survey.example/soap/IJaxelServer_5_13");
    const auto local = std::make_shared<THTTPRIO>();
    GetIJaxelServer_5_13(false, "", local);
    EXPECT_EQ(local->URL(), "http://localhost:8081/JaxelServer.JaxelServer_5_13/soap/IJaxelServer_5_13");

    const auto described = std::make_shared<THTTPRIO>();
    GetIJaxelServer_5_13(true, "", described);
    EXPECT_EQ(described->WSDLLocation,
              "http://localhost:8081/JaxelServer.JaxelServer_5_13/wsdl/IJaxelServer_5_13");
    EXPECT_EQ(described->Service, "IJaxelServer_5_13service");
    EXPECT_EQ(described->Port, "IJaxelServer_5_13Port");
    // Binding by WSDL leaves the call address alone, so it is still empty on a new object.
    EXPECT_EQ(described->URL(), "");

    EXPECT_NE(GetIJaxelServer_5_13(false, "http://x/"), nullptr); // a new remote object of its own
}

TEST_F(ServiceInterfaceTest, CallSendsActionAndReplyHeaderReplacesTheClients) {
    fake->bodies = {LoginReply(1187, "L=user"), LoginReply(1190, "L=user")};
    TSecure secure;
    secure.Hash = u"ABC";
    TSoapValues values = LoginValues();

    const TSoapValue account = service->Call("GetUserAccount", secure, values);
    ASSERT_EQ(fake->posts.size(), 1u);
    // This reference holds only until the next call, whose push_back may reallocate the vector;
    // the later check therefore goes through Body(1).
    const THttpPost& post = fake->posts[0];
    EXPECT_EQ(post.Host, "survey.example");
    EXPECT_EQ(post.Path, "/soap/IJaxelServer_5_13");
    EXPECT_EQ(post.Headers.at(0),
              "SOAPAction: \"urn:JaxelServer_5_13Intf-IJaxelServer_5_13#GetUserAccount\"");
    // The reply has already overwritten the caller's header, so the expected request is built from
    // a fresh one with the same hash.
    TSecure sent;
    sent.Hash = u"ABC";
    EXPECT_EQ(fake->Body(0), WriteSoapRequest(*FindServiceOperation("GetUserAccount"), &sent, LoginValues()));

    EXPECT_EQ(account.Text(), "L=user");
    EXPECT_EQ(values[6].Text(), "H4SH");
    EXPECT_EQ(values[0].Text(), "user"); // in values stay
    EXPECT_EQ(secure.IDUserAccount, 42);
    EXPECT_EQ(secure.TransNum, 1187);
    EXPECT_EQ(secure.Hash, u""); // the whole header is the reply's

    // The next call sends the number the reply brought.
    service->Call("GetUserAccount", secure, LoginValues());
    EXPECT_NE(fake->Body(1).find("<TransNum xsi:type=\"xsd:int\">1187</TransNum>"), std::string::npos);
    EXPECT_EQ(secure.TransNum, 1190);
}

TEST_F(ServiceInterfaceTest, ExecuteHooksSeeAndMayChangeTheTraffic) {
    fake->bodies = {LoginReply(5, "A")};
    std::vector<std::string> seen;
    remote->OnBeforeExecute = [&](const std::string& method, std::string& request) {
        seen.push_back(method);
        // The two added characters must arrive at the end of the posted body, which shows that the
        // edited text was written back to the request.
        request += "\r\n";
    };
    remote->OnAfterExecute = [&](const std::string& method, TStream& response) {
        std::string text(static_cast<size_t>(response.GetSize()), '\0');
        response.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
        seen.push_back(method + ":" + text.substr(0, 5));
    };
    TSecure secure;
    service->Call("GetUserAccount", secure, LoginValues());
    // The order proves that the before hook ran first, and the five characters that the reply was
    // handed over from its start.
    EXPECT_EQ(seen, (std::vector<std::string>{"GetUserAccount", "GetUserAccount:<?xml"}));
    EXPECT_EQ(fake->Body(0).substr(fake->Body(0).size() - 2), "\r\n");
}

TEST_F(ServiceInterfaceTest, FailedCallsLeaveHeaderAndValuesAlone) {
    TSecure secure;
    secure.TransNum = 9;
    TSoapValues values = LoginValues();

    // A fault in a status-500 reply.
    fake->statuses = {500};
    fake->bodies = {
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><e:Fault>"
        "<faultcode>e:Server</faultcode><faultstring>boom</faultstring></e:Fault></e:Body></e:Envelope>"};
    EXPECT_THROW(service->Call("GetUserAccount", secure, values), ERemotableException);

    // A hook that refuses the reply before it is read.
    fake->bodies = {LoginReply(10, "A")};
    // Throws after the exchange but before parsing, so the reply's number 10 must not reach the
    // header.
    remote->OnAfterExecute = [](const std::string&, TStream&) { throw Exception("reply refused"); };
    EXPECT_THROW(service->Call("GetUserAccount", secure, values), Exception);
    // Removed so that the next failure comes from parsing; the queued 500 was used up by the first
    // call, so this reply has status 200.
    remote->OnAfterExecute = nullptr;

    // A reply that is not the operation's.
    fake->bodies = {"<html>proxy error</html>"};
    EXPECT_THROW(service->Call("GetUserAccount", secure, values), ESOAPEnvelopeError);

    EXPECT_EQ(secure.TransNum, 9);
    EXPECT_EQ(values[6], TSoapValue());
}

TEST_F(ServiceInterfaceTest, CallsThatDoNotFitTheInterfaceAreRefusedBeforeSending) {
    TSecure secure;
    EXPECT_THROW(service->Call("GetUsrAccount", secure, {}), Exception);
    // This operation has no parameters, so the empty list fits and the header alone is the reason
    // for the refusal.
    EXPECT_THROW(service->Call("GetBaseURL", secure, {}), Exception);
    // Picks the overload without header, which an operation flagged as taking one must refuse.
    EXPECT_THROW(service->Call("GetUserAccount", {}), Exception);
    EXPECT_TRUE(fake->posts.empty());
}

} // namespace
} // namespace oxbrow
