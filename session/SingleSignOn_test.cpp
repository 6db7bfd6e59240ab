/*
 * Pins the exact save text of a service and of a collection, and checks that reading it gives the
 * same values back. One sample service with awkward characters feeds the tests on saving, copying
 * and collections, and a field-by-field comparison judges the results. Further cases feed short or
 * unreadable bodies and expect an exception with the object unchanged. The last test uses the
 * process-wide manager and so has to clear it again.
 */
#include "session/SingleSignOn.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"

namespace oxbrow {
namespace {

// Tags in the property list's sorted order; "&" escaped, a blank or a comma quoted.
constexpr const char* kServiceText =
    "*,13,AUTH=1,COOK=$sid,DEF=-1,DU=,\"HTTP=$a,\"\"b,c\"\"\",HU=&h&38;u,LOGPG=$https://idp.example/login,"
    "LOGPWD=$OK,MAL=,MAU=,OUTPG=,URL=$https://idp.example/ws,\"WSN=$Corp SSO\"";

// The comma in an HTTP entry and the ampersand in HU exercise the quoting and escaping; OUTPG, DU,
// MAU and MAL stay empty to show how an empty text is saved.
TSSOWebService SampleService() {
    TSSOWebService service;
    service.WSN = "Corp SSO";
    service.URL = "https://idp.example/ws";
    service.LOGPWD = "OK";
    service.LOGPG = "https://idp.example/login";
    service.COOK = "sid";
    service.HTTP = {"a", "b,c"};
    service.HU = "h&u";
    service.DEF = true;
    service.AUTH = 1;
    return service;
}

// Compares field by field so that a failure names the field; a field added to the class needs a
// line here, or its loss in a round trip goes unnoticed.
void ExpectSameService(const TSSOWebService& a, const TSSOWebService& b) {
    EXPECT_EQ(a.WSN, b.WSN);
    EXPECT_EQ(a.URL, b.URL);
    EXPECT_EQ(a.LOGPWD, b.LOGPWD);
    EXPECT_EQ(a.LOGPG, b.LOGPG);
    EXPECT_EQ(a.OUTPG, b.OUTPG);
    EXPECT_EQ(a.COOK, b.COOK);
    EXPECT_EQ(a.HTTP, b.HTTP);
    EXPECT_EQ(a.HU, b.HU);
    EXPECT_EQ(a.DU, b.DU);
    EXPECT_EQ(a.MAU, b.MAU);
    EXPECT_EQ(a.MAL, b.MAL);
    EXPECT_EQ(a.DEF, b.DEF);
    EXPECT_EQ(a.AUTH, b.AUTH);
}

TEST(SingleSignOn, ServiceSaveFormAndCopy) {
    const TSSOWebService service = SampleService();
    EXPECT_EQ(EncodedObjectToText(service, 1024), kServiceText);

    TSSOWebService read;
    EncodedObjectFromText(kServiceText, read, 1024);
    ExpectSameService(read, service);
    EXPECT_EQ(read.HTTP, (TStringList{"a", "b,c"})); // the entry with a comma comes back whole

    std::unique_ptr<TSSOWebService> copy = TSSOWebService::CopySSOWebService(service);
    ExpectSameService(*copy, service);
    copy->HTTP.push_back("more");
    copy->WSN = "Other";
    EXPECT_EQ(service.HTTP.size(), 2u);
    EXPECT_EQ(service.WSN, "Corp SSO");
}

TEST(SingleSignOn, DefaultsOfANewServiceAndOfAReadOne) {
    const TSSOWebService created;
    EXPECT_EQ(created.LOGPWD, "NO");
    EXPECT_EQ(EncodedObjectToText(created, 1024),
              "*,13,AUTH=0,COOK=,DEF=0,DU=,HTTP=,HU=,LOGPG=,LOGPWD=$NO,MAL=,MAU=,OUTPG=,URL=,WSN=");

    // Starts from a filled service, so the fields absent from the one-property text must be seen
    // to be reset.
    TSSOWebService read = SampleService();
    EncodedObjectFromText("*,1,WSN=$Only", read, 1024);
    EXPECT_EQ(read.WSN, "Only");
    EXPECT_EQ(read.LOGPWD, ""); // the reader's default, not the constructor's
    EXPECT_TRUE(read.HTTP.empty());
    EXPECT_FALSE(read.DEF);
    EXPECT_EQ(read.AUTH, 0);

    EXPECT_FALSE(created.UsesLoginAndPassword());
    EXPECT_FALSE(read.UsesLoginAndPassword());
    read.LOGPWD = "ok";
    EXPECT_TRUE(read.UsesLoginAndPassword());
}

TEST(SingleSignOn, CollectionSaveFormAndReading) {
    TSSOWebServiceCollec list;
    EXPECT_EQ(EncodedObjectToText(list, 1024), "*,1,C=-1,$0");

    auto service = std::make_unique<TSSOWebService>(SampleService());
    list.Add("Corp SSO", service.release());
    const std::string text = EncodedObjectToText(list, 1024);
    // The collection's text is its flag, the count 1 and the key, followed by the service's own
    // text unchanged; the key is quoted for its blank.
    EXPECT_EQ(text, std::string("*,1,C=-1,$1,\"$Corp SSO\",") + kServiceText);

    TSSOWebServiceCollec read;
    read.Add("stale", new TSSOWebService());
    EncodedObjectFromText(text, read, 1024);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.KeyAt(0), "Corp SSO");
    ASSERT_NE(read.FindService("Corp SSO"), nullptr);
    ExpectSameService(read.ServiceAt(0), SampleService());

    // An empty list read back is empty; a body without C leaves the entries alone.
    EncodedObjectFromText("*,1,C=-1,$0", read, 1024);
    EXPECT_EQ(read.Count(), 0);
    read.Add("kept", new TSSOWebService());
    EncodedObjectFromText("*,0", read, 1024);
    EXPECT_EQ(read.Count(), 1);

    // A body cut short, or whose count the data left cannot hold, raises the reader's error and
    // leaves the list as it was.
    for (const char* body : {"*,1,C=-1,$2,$a,*,1,WSN=$a", "*,1,C=-1,$2000000000", "*,1,C=-1,$-1", "*,1,C=-1,$x"}) {
        SCOPED_TRACE(body);
        // The bodies are, in turn: two services announced but one given, a count far beyond the
        // data, a negative count, and a count that is no number.
        EXPECT_THROW(EncodedObjectFromText(body, read, 1024), Exception);
        ASSERT_EQ(read.Count(), 1);
        EXPECT_EQ(read.KeyAt(0), "kept");
    }
    // A service whose flag or kind does not read keeps its values.
    TSSOWebService& kept = read.ServiceAt(0);
    kept.WSN = "kept";
    for (const char* body : {"*,2,DEF=x,WSN=$new", "*,2,AUTH=x,WSN=$new"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(EncodedObjectFromText(body, kept, 1024), Exception);
        // WSN itself is readable in both bodies, so its old value shows that nothing was assigned
        // before the bad value raised the error.
        EXPECT_EQ(kept.WSN, "kept");
    }
}

TEST(SingleSignOn, ManagerHoldsTheCurrentList) {
    TSSOManager& manager = SSOManager();
    EXPECT_EQ(&manager, &SSOManager());
    auto first = std::make_unique<TSSOWebServiceCollec>();
    first->Add("A", new TSSOWebService());
    manager.SetList(std::move(first));
    ASSERT_NE(manager.List(), nullptr);
    EXPECT_EQ(manager.List()->Count(), 1);
    manager.SetList(std::make_unique<TSSOWebServiceCollec>()); // the former list is freed
    EXPECT_EQ(manager.List()->Count(), 0);
    // The manager outlives the test, so the list is taken out again for whatever runs next in the
    // process.
    manager.SetList(nullptr);
}

} // namespace
} // namespace oxbrow
