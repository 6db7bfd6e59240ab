/*
 * Pins the text of outgoing requests, the redacted trace form and the reading or refusal of
 * replies, by comparing whole strings, fragments, decoded values and error messages. Requests run
 * from an operation description, a header and a value list to XML; replies run the other way, from
 * hand-written XML wrapped in a fixed envelope to the header, result and parameters. The tests
 * share constants and helper functions but no changing state, so they can run in any order. Most
 * use operations looked up by name, and two places build a small one of their own, "Probe", to
 * reach value types and combinations they need.
 */
#include "session/SoapEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace oxbrow {
namespace {

// Gives the tests a reference instead of a pointer that may be null. A name the lookup does not
// know ends the test with an exception naming it, rather than with a null dereference further on.
const TServiceOperation& Operation(std::string_view name) {
    const TServiceOperation* operation = FindServiceOperation(name);
    if (!operation)
        throw Exception("no operation " + std::string(name));
    return *operation;
}

// Serves two purposes: it wraps the hand-written replies, and it is the expected opening of a
// request in the GetBaseURL comparison. A change to the prologue that WriteSoapRequest writes
// therefore has to be made here too. The prefixes SOAP-ENV, SOAP-ENC, xsd and xsi are bound here,
// so reply bodies may use them freely; prefixes such as NS1, NS2 and m must be bound in the body
// itself.
constexpr std::string_view EnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
constexpr std::string_view EnvelopeClose = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// Inserts the body as it is, without escaping or checking it, so a test can pass several sibling
// elements, bytes that are not UTF-8, or nothing at all, which gives an empty Body.
std::string Reply(std::string_view body) {
    return std::string(EnvelopeOpen) + std::string(body) + std::string(EnvelopeClose);
}

// Sets three fields and leaves the rest at their defaults. The request still carries those, as
// ErrorNo 0 and as empty ErrorMessage and ServerDate elements.
TSecure SampleHeader() {
    TSecure header;
    header.IDUserAccount = 42;
    header.TransNum = 1187;
    // Hash takes a UTF-16 literal, while ErrorMessage and ServerDate take narrow ones; in the
    // request it becomes an ordinary xsd:string in UTF-8.
    header.Hash = u"0CC175B9C0F1B6A831C399E269772661";
    return header;
}

// Compares the complete request, so the order of elements and attributes, the namespace
// declarations and the absence of whitespace between elements are all fixed, not just the values.
TEST(SoapEnvelopeTest, RequestWithHeaderAndThreeParameterTypesIsExact) {
    const TSecure header = SampleHeader();
    const std::string request =
        WriteSoapRequest(Operation("PostSurvey"), &header, {int32_t{42}, TBytes{0x01, 0x02, 0xFF}, true});
    // The binary value can be checked by hand: 01 02 FF is 000000 010000 001011 111111 in groups
    // of six bits, which Base64 writes as "AQL/". Three bytes fill one group of four characters,
    // so no padding follows.
    EXPECT_EQ(request, "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
                       " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                       " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                       " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                       "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                       "<NS1:PostSurvey xmlns:NS1=\"urn:JaxelServer_5_13Intf-IJaxelServer_5_13\">"
                       "<pSec xsi:type=\"NS2:TSecure\" xmlns:NS2=\"urn:Secure\">"
                       "<IDUserAccount xsi:type=\"xsd:int\">42</IDUserAccount>"
                       "<TransNum xsi:type=\"xsd:int\">1187</TransNum>"
                       "<Hash xsi:type=\"xsd:string\">0CC175B9C0F1B6A831C399E269772661</Hash>"
                       "<ErrorNo xsi:type=\"xsd:int\">0</ErrorNo>"
                       "<ErrorMessage xsi:type=\"xsd:string\"></ErrorMessage>"
                       "<ServerDate xsi:type=\"xsd:string\"></ServerDate>"
                       "</pSec>"
                       "<pIDUserAccount xsi:type=\"xsd:int\">42</pIDUserAccount>"
                       "<pSurvey xsi:type=\"xsd:base64Binary\">AQL/</pSurvey>"
                       "<pPublish xsi:type=\"xsd:boolean\">true</pPublish>"
                       "</NS1:PostSurvey></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

TEST(SoapEnvelopeTest, RequestValueForms) {
    // Code-page text goes as UTF-8 with markup escaped and CR and other control characters as
    // references, a text behind the UTF-8 marker as its UTF-8; arrays in SOAP encoding; out
    // parameters are not sent.
    const TSecure header;
    // In the second text, byte E9 becomes C3 A9, CR becomes "&#13;" and LF stays. A bare CR would
    // be lost, because XML parsers turn CR LF into LF. Byte 07 is a marker only at the start of a
    // text: in the third value it stands in the middle and is sent as "&#7;", in the fourth it
    // leads, is dropped, and the bytes after it pass through unconverted, though "<" is still
    // escaped.
    const std::string login = WriteSoapRequest(
        Operation("GetUserAccount"), &header,
        {"a<b&c>d", "caf\xE9\r\n", "x\x07y", "\x07\xD0\x9A\xC3\xA9<", false, std::vector<int32_t>{1, -2},
         TSoapValue()});
    // The fragment runs without a gap from the first parameter to the operation's closing tag, so
    // it also proves the order of the parameters and that nothing is sent after the array.
    EXPECT_NE(login.find("<pLogin xsi:type=\"xsd:string\">a&lt;b&amp;c&gt;d</pLogin>"
                         "<pPassWord xsi:type=\"xsd:string\">caf\xC3\xA9&#13;\n</pPassWord>"
                         "<pConnectURL xsi:type=\"xsd:string\">x&#7;y</pConnectURL>"
                         "<pSelectedWS xsi:type=\"xsd:string\">\xD0\x9A\xC3\xA9&lt;</pSelectedWS>"
                         "<pForceConnection xsi:type=\"xsd:boolean\">false</pForceConnection>"
                         "<pAllowedUATypes xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:int[2]\">"
                         "<item>1</item><item>-2</item></pAllowedUATypes>"
                         "</NS1:GetUserAccount>"),
              std::string::npos)
        << login;
    EXPECT_EQ(login.find("pLoginHashed"), std::string::npos);

    // 45000.25 has an exact binary form, so the shortest text is also the exact one. The "<" at
    // the end of the searched text makes sure that no further digits follow.
    const std::string purge = WriteSoapRequest(Operation("GetCountRespondentStatusToPurge"), &header,
                                               {1, 2, 3, 45000.25, TSoapValue()});
    EXPECT_NE(purge.find("<pMaxPersonalDataExpiryDate xsi:type=\"xsd:double\">45000.25<"), std::string::npos);
    // NaN must appear in the spelling of XML Schema, with this capitalisation, whatever the C
    // library would print.
    const std::string nan = WriteSoapRequest(Operation("GetCountRespondentStatusToPurge"), &header,
                                             {1, 2, 3, std::nan(""), TSoapValue()});
    EXPECT_NE(nan.find("xsd:double\">NaN<"), std::string::npos);

    // With no header and no parameters the operation's element is still written as an opening and
    // a closing tag, not as a self-closed one. A null header is right here because the operation
    // takes none.
    EXPECT_EQ(
        WriteSoapRequest(Operation("GetBaseURL"), nullptr, {}),
        std::string(EnvelopeOpen) +
            "<NS1:GetBaseURL xmlns:NS1=\"urn:JaxelServer_5_13Intf-IJaxelServer_5_13\"></NS1:GetBaseURL>" +
            std::string(EnvelopeClose));
}

TEST(SoapEnvelopeTest, TraceFormKeepsTheFormAndNumbersOnly) {
    TSecure header;
    header.IDUserAccount = 42;
    header.TransNum = 1187;
    header.Hash = u"0123456789";
    // The input is a real request, so the trace is checked against what the writer produces,
    // including its type attributes, which decide how some values are treated.
    const std::string trace = SoapTraceText(WriteSoapRequest(
        Operation("GetUserAccount"), &header,
        {"alice", "Pw<secret>", "", "\x07\xD0\x9A", true, std::vector<int32_t>{1, -2}, TSoapValue()}));
    EXPECT_NE(trace.find("<IDUserAccount xsi:type=\"xsd:int\">42</IDUserAccount>"
                         "<TransNum xsi:type=\"xsd:int\">1187</TransNum>"
                         "<Hash xsi:type=\"xsd:string\">[10 bytes]</Hash>"),
              std::string::npos)
        << trace;
    // Lengths are those of the decoded text: "Pw<secret>" counts 10 bytes although its escaped
    // form in the request has 16. The marker byte of pSelectedWS was never sent, so 2 bytes
    // remain. An empty text has nothing to replace, and its element comes out self-closed.
    EXPECT_NE(trace.find("<pLogin xsi:type=\"xsd:string\">[5 bytes]</pLogin>"
                         "<pPassWord xsi:type=\"xsd:string\">[10 bytes]</pPassWord>"
                         "<pConnectURL xsi:type=\"xsd:string\"/>"
                         "<pSelectedWS xsi:type=\"xsd:string\">[2 bytes]</pSelectedWS>"
                         "<pForceConnection xsi:type=\"xsd:boolean\">true</pForceConnection>"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("<item>1</item><item>-2</item>"), std::string::npos) << trace;
    // Searches the whole trace, so a value that leaked into some other place than its own element
    // would be found as well.
    for (const char* kept : {"alice", "Pw", "secret", "0123456789", "\xD0\x9A"})
        EXPECT_EQ(trace.find(kept), std::string::npos) << kept;

    // For binary data the length is that of the Base64 text, not of the data: three bytes were
    // passed, and their four characters are counted.
    const std::string bytes = SoapTraceText(WriteSoapRequest(Operation("PostSurvey"), &header,
                                                             {int32_t{42}, TBytes{0x01, 0x02, 0xFF}, true}));
    EXPECT_NE(bytes.find("<pSurvey xsi:type=\"xsd:base64Binary\">[4 bytes]</pSurvey>"), std::string::npos) << bytes;
    EXPECT_EQ(SoapTraceText("<a>answer"), "[9 bytes that are no XML]");
    // Texts made of digits (a login, a code) are texts all the same, alone or in an array of texts.
    const std::string digits = SoapTraceText(WriteSoapRequest(
        Operation("GetUserAccount"), &header,
        {"20231234", "4711", "", "", false, std::vector<int32_t>{7}, TSoapValue()}));
    for (const char* kept : {"20231234", "4711"})
        EXPECT_EQ(digits.find(kept), std::string::npos) << kept << "\n" << digits;
    // The counterpart to the hidden digits: this array is declared as xsd:int, so its items stay
    // readable in the same trace.
    EXPECT_NE(digits.find("<item>7</item>"), std::string::npos) << digits;
    // The items carry no type of their own, and digits in an untyped element would be kept, so it
    // is the array type on the parent that makes them texts. It has this effect although the
    // prefix is bound to an arbitrary namespace here.
    const std::string texts = SoapTraceText(
        "<r xmlns:SOAP-ENC=\"e\" SOAP-ENC:arrayType=\"xsd:string[2]\"><item>2024</item><item>55</item></r>");
    EXPECT_EQ(texts, "<r xmlns:SOAP-ENC=\"e\" SOAP-ENC:arrayType=\"xsd:string[2]\"><item>[4 bytes]</item><item>[2 bytes]</item></r>");
    // Without a type, the form of the value decides. Numbers with sign, fraction or exponent, NaN
    // and truth values stay as they are.
    for (const char* number : {"1", "-2", "45000.25", "1E-5", "NaN", "false"})
        EXPECT_NE(SoapTraceText(std::string("<v>") + number + "</v>").find(number), std::string::npos) << number;
    // Near misses count as texts: a number must be complete and fill the whole element, so a lone
    // sign or point, an exponent without digits, hexadecimal and two numbers with a blank between
    // them are replaced.
    for (const char* text : {"12a", "-", ".", "1E", "0x1F", "1 2"})
        EXPECT_EQ(SoapTraceText(std::string("<v>") + text + "</v>").find(text), std::string::npos) << text;
}

TEST(SoapEnvelopeTest, RequestThatDoesNotFitTheOperationIsRefused) {
    const TSecure header;
    // Turns a refusal into its message so that the exact wording can be compared. When nothing is
    // thrown, the result is "no error", which makes the comparison fail with a readable text.
    const auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Exception& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { WriteSoapRequest(Operation("GetBaseURL"), &header, {}); }),
              "Service operation GetBaseURL takes no header");
    EXPECT_EQ(message([&] {
                  // The two values fit the operation, so the absent header is the one thing wrong.
                  WriteSoapRequest(Operation("GetSurvey"), nullptr, {1, 2});
              }),
              "Service operation GetSurvey takes the header first");
    EXPECT_EQ(message([&] { WriteSoapRequest(Operation("GetSurvey"), &header, {1}); }),
              "Service operation GetSurvey takes 2 parameters, not 1");
    EXPECT_EQ(message([&] {
                  // The text "2" is refused although it reads as a number: the writer checks the
                  // type of a value and does not convert it. The message names the parameter at
                  // fault, here the second.
                  WriteSoapRequest(Operation("GetSurvey"), &header, {1, "2"});
              }),
              "Service operation GetSurvey: parameter pIDSurvey must be integer, not text");
}

TEST(SoapEnvelopeTest, ReplyGivesResultOutParametersAndReplacedHeader) {
    // The header as an independent element behind a reference, the other values in place.
    const std::string xml = Reply(
        "<NS1:GetDocumentResponse xmlns:NS1=\"urn:JaxelServer_5_13Intf-IJaxelServer_5_13\">"
        "<return xsi:type=\"xsd:base64Binary\">AQL/\r\n</return>"
        "<pSec href=\"#1\"/>"
        "<pMimeType xsi:type=\"xsd:string\">application/pdf</pMimeType>"
        "<pFileSize xsi:type=\"xsd:int\"> 3 </pFileSize>"
        "<pFileName xsi:type=\"xsd:string\">r\xC3\xA9sum\xC3\xA9 \xE4\xB8\xAD&#13;\n.pdf</pFileName>"
        "</NS1:GetDocumentResponse>"
        "<NS2:TSecure id=\"1\" xsi:type=\"NS2:TSecure\" xmlns:NS2=\"urn:Secure\">"
        "<IDUserAccount xsi:type=\"xsd:int\">42</IDUserAccount><TransNum xsi:type=\"xsd:int\">1188</TransNum>"
        "<Hash xsi:type=\"xsd:string\">AB</Hash><ErrorNo xsi:type=\"xsd:int\">2</ErrorNo>"
        "<ErrorMessage xsi:type=\"xsd:string\">late</ErrorMessage>"
        "<ServerDate xsi:type=\"xsd:string\">2024-03-15</ServerDate></NS2:TSecure>");
    // Besides the reference, the reply has a line break after the Base64 text and blanks around
    // the integer 3. Both must be ignored, since layout inside such values carries no meaning.
    const TSoapReply reply = ReadSoapReply(Operation("GetDocument"), xml);

    TSecure expected;
    expected.IDUserAccount = 42;
    expected.TransNum = 1188;
    expected.Hash = u"AB";
    expected.ErrorNo = 2;
    expected.ErrorMessage = "late";
    expected.ServerDate = "2024-03-15";
    EXPECT_EQ(reply.Header, expected);
    EXPECT_EQ(reply.Result, TSoapValue(TBytes{0x01, 0x02, 0xFF}));
    // The list has a place for each parameter of the operation after the header, not just for the
    // three returned ones, so positions match those of a request. This is an ASSERT because the
    // lines below index into the list.
    ASSERT_EQ(reply.Params.size(), 6u);
    EXPECT_EQ(reply.Params[2], TSoapValue()); // an in parameter
    EXPECT_EQ(reply.Params[3].Text(), "application/pdf");
    EXPECT_EQ(reply.Params[4].Integer(), 3);
    // UTF-8 back to the code page; a character outside it becomes "?"; the escaped CR survives.
    EXPECT_EQ(reply.Params[5].Text(), "r\xE9sum\xE9 ?\r\n.pdf");
}

TEST(SoapEnvelopeTest, ReplyArraysNilValuesAndResultByPosition) {
    const std::string header = "<pSec><TransNum>7</TransNum></pSec>";
    // The response element is in a namespace other than the service's and is still accepted; its
    // local name, the operation's name with "Response" added, is what has to match. The nil item
    // keeps its place in the array and reads as 0, so the count stays 3.
    const TSoapReply ids = ReadSoapReply(
        Operation("ReadUserAccountIDs"),
        Reply("<m:ReadUserAccountIDsResponse xmlns:m=\"urn:x\">" + header +
              "<pIDs xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:int[3]\">"
              "<item>5</item><item>-6</item><item xsi:nil=\"true\"/></pIDs></m:ReadUserAccountIDsResponse>"));
    EXPECT_EQ(ids.Params[0].IntegerArray(), (std::vector<int32_t>{5, -6, 0}));
    EXPECT_EQ(ids.Header.TransNum, 7); // fields the reply leaves out keep their defaults
    EXPECT_EQ(ids.Header.IDUserAccount, 0);

    // A result not named "return" is the first accessor that is no parameter.
    const TSoapReply mappings = ReadSoapReply(
        Operation("GetSurveyMapping"),
        Reply("<m:GetSurveyMappingResponse xmlns:m=\"urn:x\">" + header +
              "<result "
              "SOAP-ENC:arrayType=\"xsd:string[2]\"><item>a,b</item><item><![CDATA[<c>]]></item></result>"
              "</m:GetSurveyMappingResponse>"));
    // The header comes first in this reply and is passed over when the result is sought. A CDATA
    // section gives its characters literally, so "<c>" arrives as text and not as an element.
    EXPECT_EQ(mappings.Result.TextArray(), (TStringList{"a,b", "<c>"}));

    const TSoapReply nil = ReadSoapReply(Operation("GetImagesCollecIDs"),
                                         Reply("<m:GetImagesCollecIDsResponse xmlns:m=\"urn:x\">" + header +
                                               "<return xsi:nil=\"true\"/></m:GetImagesCollecIDsResponse>"));
    // A nil result is an empty array of the declared type and not stNone, so callers can read it
    // as an array without a special case.
    EXPECT_EQ(nil.Result, TSoapValue(std::vector<int32_t>()));

    const TSoapReply blank = ReadSoapReply(
        Operation("GetBaseURL"),
        Reply("<m:GetBaseURLResponse xmlns:m=\"urn:x\"><return>  </return></m:GetBaseURLResponse>"));
    // Blanks are part of a text and must be kept, unlike those around an integer or inside Base64.
    EXPECT_EQ(blank.Result.Text(), "  ");
}

TEST(SoapEnvelopeTest, ReplyFloatsInTheirXmlForms) {
    // No operation returns a float; a row of our own checks the reader's forms.
    constexpr TServiceParameter parameters[] = {{"v", stFloat, pdOut}};
    // The operation takes no header and has no result, so its reply needs nothing but the value v.
    const TServiceOperation operation{"Probe", false, parameters, stNone};
    // The finite values have exact binary forms, which is why they can be compared for equality
    // below.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"45000.25", 45000.25}, {"-1.5E3", -1500}, {"+.5", 0.5}, {"INF", INFINITY}, {"-INF", -INFINITY}};
    for (const auto& c : cases) {
        const TSoapReply reply =
            ReadSoapReply(operation, Reply(std::string("<m:ProbeResponse xmlns:m=\"urn:x\"><v>") + c.text +
                                           "</v></m:ProbeResponse>"));
        EXPECT_EQ(reply.Params[0].Float(), c.value) << c.text;
    }
    // NaN is not equal to itself, so it needs a test of its own outside the table.
    EXPECT_TRUE(std::isnan(
        ReadSoapReply(operation, Reply("<m:ProbeResponse xmlns:m=\"urn:x\"><v>NaN</v></m:ProbeResponse>"))
            .Params[0]
            .Float()));
    // The C function strtod would accept the first three of these, so they guard against the
    // reader simply handing its text over to it. An empty element is no number either; it does not
    // read as 0.
    for (const char* bad : {"inf", "nan", "0x10", "1,5", ""}) {
        EXPECT_THROW(ReadSoapReply(operation, Reply(std::string("<m:ProbeResponse xmlns:m=\"urn:x\"><v>") +
                                                    bad + "</v></m:ProbeResponse>")),
                     ESOAPEnvelopeError)
            << bad;
    }
}

TEST(SoapEnvelopeTest, FaultBecomesRemotableException) {
    // The envelope prefix differs from that of the other replies, which shows that the envelope is
    // recognised by its namespace. The fault stands where the operation's response would be and
    // must be noticed before the response name is compared.
    const std::string xml =
        "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<env:Body><env:Fault><faultcode>env:Server</faultcode>"
        "<faultstring>Acc\xC3\xA8s refus\xC3\xA9</faultstring><faultactor>srv</faultactor>"
        "<detail><e>stack</e> trace</detail></env:Fault></env:Body></env:Envelope>";
    try {
        ReadSoapReply(Operation("GetReportCSS"), xml);
        FAIL() << "no fault raised";
    } catch (const ERemotableException& fault) {
        // The fault string is converted to the code page like any other text: C3 A8 becomes E8 and
        // C3 A9 becomes E9.
        EXPECT_STREQ(fault.what(), "Acc\xE8s refus\xE9");
        EXPECT_EQ(fault.FaultCode, "env:Server");
        EXPECT_EQ(fault.FaultActor, "srv");
        // The detail is reduced to its text: the content of the nested element and the text after
        // it are joined in document order, and the tags disappear.
        EXPECT_EQ(fault.FaultDetail, "stack trace");
    }
}

TEST(SoapEnvelopeTest, MalformedRepliesAreRefused) {
    const std::string open = "<m:GetDocumentResponse xmlns:m=\"urn:x\">";
    const std::string close = "</m:GetDocumentResponse>";
    const std::string header = "<pSec><TransNum>1</TransNum></pSec>";
    const std::string outs = "<pMimeType/><pFileSize>1</pFileSize><pFileName/>";
    const std::string good = Reply(open + header + outs + "<return>AQL/</return>" + close);
    // The cases below are variations of this reply. If it were refused itself, their refusals
    // would prove nothing about the changes they make.
    ASSERT_NO_THROW(ReadSoapReply(Operation("GetDocument"), good));

    // Far deeper than any reply: refused by its depth, with no recursion on the way.
    std::string deep;
    // At 700,000 bytes and 100,000 elements this stays well under the default size and element
    // limits, so depth is the limit it breaks.
    for (int i = 0; i < 100000; ++i)
        deep += "<d>";
    for (int i = 0; i < 100000; ++i)
        deep += "</d>";

    // Some cases also fix the order of checks. The "reference to zero" reply has no result either,
    // yet the character reference is reported, so references are checked before values are read.
    // The self-referring element would loop forever if chains were followed. 2147483648 is one
    // above the largest 32-bit integer, and 4294967297 is 2^32 + 1, which wraps to 1 in 32 bits.
    const struct {
        const char* name;
        std::string xml;
        const char* message;
    } cases[] = {
        {"not XML", "HTTP error", "not well-formed XML (No document element found at offset 10)"},
        {"cut short", good.substr(0, good.size() - 10), "not well-formed XML"},
        {"not UTF-8", Reply(open + header + outs + "<return>\xE9</return>" + close),
         "the reply is not UTF-8"},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" + good,
         "a document type declaration is not allowed"},
        {"external entity", "<!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + good,
         "a document type declaration is not allowed"},
        {"SOAP 1.2", "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
         "the document is not a SOAP 1.1 envelope"},
        {"no body", "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"/>",
         "the envelope has no Body"},
        {"empty body", Reply(""), "the Body is empty"},
        {"other operation", Reply("<m:GetImageResponse xmlns:m=\"urn:x\"/>"),
         "the Body holds GetImageResponse instead of GetDocumentResponse"},
        {"no header", Reply(open + outs + "<return/>" + close), "the header pSec is missing"},
        {"no out value", Reply(open + header + "<pMimeType/><pFileSize>1</pFileSize><return/>" + close),
         "the value pFileName is missing"},
        {"no result", Reply(open + header + outs + close), "the result is missing"},
        {"integer too large",
         Reply(open + header + "<pMimeType/><pFileSize>2147483648</pFileSize><pFileName/>" + "<return/>" +
               close),
         "the value of pFileSize is not a 32-bit integer: '2147483648'"},
        {"header not an integer",
         Reply(open + "<pSec><ErrorNo>x1</ErrorNo></pSec>" + outs + "<return/>" + close),
         "the value of ErrorNo is not a 32-bit integer: 'x1'"},
        {"bad Base64", Reply(open + header + outs + "<return>AQL</return>" + close),
         "the value of return is not Base64"},
        {"bad Base64 digit", Reply(open + header + outs + "<return>AQ*/</return>" + close),
         "the value of return is not Base64"},
        {"dangling reference", Reply(open + "<pSec href=\"#9\"/>" + outs + "<return/>" + close),
         "the reference #9 of pSec is missing"},
        {"reference chain",
         Reply(open + "<pSec href=\"#1\"/>" + outs + "<return/>" + close + "<s id=\"1\" href=\"#1\"/>"),
         "the reference #1 of pSec refers to another reference"},
        {"outside reference", Reply(open + "<pSec href=\"http://x/y\"/>" + outs + "<return/>" + close),
         "the value pSec refers outside the reply"},
        {"too deep", Reply(open + header + outs + "<return>" + deep + "</return>" + close),
         "elements are nested deeper than 32 levels"},
        // Character references that name no character (a 32-bit parser would take the last one
        // for U+0001).
        {"reference to zero", Reply(open + header + "<pMimeType>a&#0;b</pMimeType>" + outs + close),
         "the character reference '&#0;' names no character"},
        {"reference to a surrogate", Reply(open + header + outs + "<return a=\"&#xD800;\"/>" + close),
         "the character reference '&#xD800;' names no character"},
        {"reference above U+10FFFF", Reply(open + header + outs + "<return>&#x110000;</return>" + close),
         "the character reference '&#x110000;' names no character"},
        {"reference that wraps", Reply(open + header + outs + "<return>&#4294967297;</return>" + close),
         "the character reference '&#4294967297;' names no character"},
    };
    // A case that is accepted is recorded with its name and the loop goes on, so one run shows the
    // other failing cases too.
    for (const auto& c : cases) {
        try {
            ReadSoapReply(Operation("GetDocument"), c.xml);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ESOAPEnvelopeError& error) {
            const std::string expected = std::string("Invalid SOAP reply to GetDocument: ") + c.message;
            // Compares just the beginning of the message, which lets the "cut short" case leave
            // out the parser's own explanation and offset.
            EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected) << c.name;
        }
    }

    // Control characters travel as references; inside CDATA and comments nothing is a reference.
    const TSoapReply controls =
        ReadSoapReply(Operation("GetDocument"),
                      Reply(open + header + "<pMimeType>&#7;&#x1F;<![CDATA[&#0;]]><!-- &#0; --></pMimeType>" +
                            "<pFileSize>1</pFileSize><pFileName>&#x10FFFF;</pFileName><return/>" + close));
    // The two references become bytes 07 and 1F, the CDATA section contributes the four characters
    // "&#0;" unchanged, and the comment contributes nothing.
    EXPECT_EQ(controls.Params[3].Text(), "\x07\x1F&#0;");
    EXPECT_EQ(controls.Params[5].Text(), "?"); // U+10FFFF has no code-page character

    TSoapReaderLimits limits;
    // One byte less than the reply has, so the limit is tested right at its edge.
    limits.MaxBytes = good.size() - 1;
    EXPECT_THROW(ReadSoapReply(Operation("GetDocument"), good, limits), ESOAPEnvelopeError);
    limits = TSoapReaderLimits();
    // The reply has nine elements, counting Envelope and Body.
    limits.MaxElements = 5;
    EXPECT_THROW(ReadSoapReply(Operation("GetDocument"), good, limits), ESOAPEnvelopeError);
}

// Two thousand references to one element of a thousand bytes: a reply of 40 KB that reads as
// 2 MB of values. The values count against the reply's byte limit as if written out.
TEST(SoapEnvelopeTest, ReferencesCountAgainstTheReplyLimits) {
    std::string items;
    for (int i = 0; i < 2000; ++i)
        items += "<item href=\"#big\"/>";
    const std::string xml = Reply("<m:GetSurveyMappingResponse xmlns:m=\"urn:x\"><pSec/>"
                                  "<result SOAP-ENC:arrayType=\"xsd:string[2000]\">" +
                                  items + "</result></m:GetSurveyMappingResponse><s id=\"big\">" +
                                  std::string(1000, 'x') + "</s>");
    ASSERT_LT(xml.size(), 50000u);

    // Under the default limits the same reply is accepted, so sharing an element between many
    // references is not an error in itself.
    const TSoapReply reply = ReadSoapReply(Operation("GetSurveyMapping"), xml);
    ASSERT_EQ(reply.Result.TextArray().size(), 2000u);
    EXPECT_EQ(reply.Result.TextArray()[1999], std::string(1000, 'x'));

    TSoapReaderLimits limits;
    // The XML is far below this limit of 1,048,576 bytes; the 2000 expansions of 1000 bytes come
    // to 2,000,000 and exceed it. The refusal therefore depends on counting what the references
    // expand to.
    limits.MaxBytes = 1 << 20;
    try {
        ReadSoapReply(Operation("GetSurveyMapping"), xml, limits);
        FAIL() << "accepted";
    } catch (const ESOAPEnvelopeError& error) {
        EXPECT_STREQ(error.what(),
                     "Invalid SOAP reply to GetSurveyMapping: its values, with their references "
                     "expanded, exceed 1048576 bytes");
    }

    // Three values referring to one array of 600 items read 1800 items from about 1200 tags.
    constexpr TServiceParameter parameters[] = {
        {"a", stIntegerArray, pdOut}, {"b", stIntegerArray, pdOut}, {"c", stIntegerArray, pdOut}};
    const TServiceOperation threeArrays{"Probe", false, parameters, stNone};
    std::string numbers;
    for (int i = 0; i < 600; ++i)
        numbers += "<i>7</i>";
    const std::string shared = Reply("<m:ProbeResponse xmlns:m=\"urn:x\"><a href=\"#n\"/><b href=\"#n\"/>"
                                     "<c href=\"#n\"/></m:ProbeResponse><n id=\"n\">" +
                                     numbers + "</n>");
    EXPECT_EQ(ReadSoapReply(threeArrays, shared).Params[2].IntegerArray().size(), 600u);
    // Starts again from the defaults, so that the lowered byte limit plays no part in the next
    // check.
    limits = TSoapReaderLimits();
    // The document itself has 607 elements and would pass. Two of the arrays make 1200 items,
    // still within the limit, and the third brings them to 1800.
    limits.MaxElements = 1500;
    try {
        ReadSoapReply(threeArrays, shared, limits);
        FAIL() << "accepted";
    } catch (const ESOAPEnvelopeError& error) {
        EXPECT_STREQ(
            error.what(),
            "Invalid SOAP reply to Probe: its values, with their references expanded, exceed 1500 elements");
    }
}

} // namespace
} // namespace oxbrow
