/*
 * Checks request parsing, query decoding and multipart reading against literal bytes, so an
 * expected value can be traced by hand to the text it came from. Feed drives one parser through a
 * request cut in two and reduces the run to a TOutcome, which the table tests compare with their
 * rows. The pipelining test calls the parser itself, because it has to look between the steps and
 * carry one buffer across several requests. The decoding and multipart tests need no parser: they
 * call free functions, with Part building the body pieces.
 */
#include "Client/windows/HttpRequestParser.h"

#include <gtest/gtest.h>

namespace oxbrow {
namespace {

using TStep = THttpRequestParser::TStep;

// Feeds the first `split` bytes, then the rest, as a socket would hand them over. Gives the request
// and how many bytes were its own, or the failure's status.
struct TOutcome {
    THttpRequest Request;
    // Stays 0 unless the request completed, which tells a finished request from one that ran out
    // of bytes, as both leave ErrorStatus at 0.
    size_t Consumed = 0;
    int ErrorStatus = 0;
    bool HeadSeen = false;
};

// The small default body limit lets tests reach it with short texts. A split of 0 makes the first
// Advance see an empty input, and a split of raw.size() gives everything at once.
TOutcome Feed(std::string_view raw, size_t split, size_t maxBody = 1000, size_t maxHead = MaxRequestHeadSize) {
    THttpRequestParser parser(maxBody, maxHead);
    std::string input(raw.substr(0, split));
    TOutcome outcome;
    while (true) {
        TStep step = parser.Advance(input);
        if (step == TStep::NeedMore) {
            // Asking for more with all bytes given means the request is incomplete. Without this
            // return the loop would never end.
            if (input.size() == raw.size())
                return outcome; // nothing more will come
            // The whole text replaces the first piece instead of only the rest being passed,
            // because Advance expects the bytes it has already read to be still at the front. The
            // string may move its storage here, so the parser can rely on offsets but not on
            // pointers into the earlier input.
            input = raw;
        } else if (step == TStep::HeadRead) {
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
            // compile in a function returning TOutcome.
            EXPECT_FALSE(outcome.HeadSeen) << "head given twice";
            outcome.HeadSeen = true;
        } else if (step == TStep::Failed) {
            outcome.ErrorStatus = parser.ErrorStatus();
            return outcome;
        } else {
            // Copied out because Request() refers to a member of the local parser, which is gone
            // after the return.
            outcome.Request = parser.Request();
            outcome.Consumed = parser.Consumed();
            return outcome;
        }
    }
}

std::string Repeat(const std::string& text, size_t count) {
    std::string result;
    for (size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

// The rows fill these fields by position, so a field added or moved here must be moved in each row
// too. Neighbours of one type, such as target and body or the two flags, would swap without a
// compile error.
struct TRequestCase {
    const char* what;
    std::string raw;
    std::string method, target, body;
    bool keepAlive, expectsContinue;
    std::string host; // the Host header's value
};

TEST(HttpRequestParser, ReadsRequestsSplitAtEveryByte) {
    std::vector<TRequestCase> cases = {
        {"a get with a query, names in any case", "GET /HE?P=1&D=x HTTP/1.1\r\nhOsT:  127.0.0.1:80 \r\nAccept: */*\r\n\r\n",
         "GET", "/HE?P=1&D=x", "", true, false, "127.0.0.1:80"},
        {"blank lines before the request, bare line feeds", "\r\n\nHEAD /t.gif HTTP/1.1\nHost: h\n\n", "HEAD", "/t.gif", "",
         true, false, "h"},
        {"HTTP/1.0 closes", "GET / HTTP/1.0\r\nHost: h\r\n\r\n", "GET", "/", "", false, false, "h"},
        {"HTTP/1.0 kept alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\nHost: h\r\n\r\n", "GET", "/", "", true, false,
         "h"},
        {"a post with a length, closing",
         "POST /RMF?IDPage=3 HTTP/1.1\r\nHost: h\r\nContent-Length: 11\r\nConnection: TE, close\r\n\r\nId_3_4=a+b\n", "POST",
         "/RMF?IDPage=3", "Id_3_4=a+b\n", false, false, "h"},
        {"a chunked body with an extension and a trailer",
         "POST /HE HTTP/1.1\r\nTransfer-Encoding: Chunked\r\nHost: h\r\n\r\n4;x=y\r\nWiki\r\n7 \r\npedia\r\n\r\n1\r\n\n\r\n"
         "0\r\nX-Trailer: t\r\n\r\n",
         "POST", "/HE", "Wikipedia\r\n\n", true, false, "h"},
        {"a post waiting for 100-continue",
         "PUT /HE HTTP/1.1\r\nHost: h\r\nExpect: 100-Continue\r\nContent-Length: 3\r\n\r\nabc", "PUT", "/HE", "abc", true,
         true, "h"},
    };
    for (const auto& c : cases) {
        // The upper bound is inclusive, so the last round gives the request unsplit. The others
        // cut inside line breaks, chunk sizes and trailers, where a parser that forgets its place
        // would show it.
        for (size_t split = 0; split <= c.raw.size(); ++split) {
            TOutcome outcome = Feed(c.raw, split);
            SCOPED_TRACE(std::string(c.what) + ", split at " + std::to_string(split));
            // Fatal, so a refused request ends the test at its first bad split instead of failing
            // the checks below for each later one.
            ASSERT_EQ(outcome.ErrorStatus, 0);
            EXPECT_TRUE(outcome.HeadSeen);
            // The count covers all of the request's bytes: the 3 bytes of blank lines before HEAD
            // and the trailer after the last chunk are included.
            EXPECT_EQ(outcome.Consumed, c.raw.size());
            EXPECT_EQ(outcome.Request.Method, c.method);
            EXPECT_EQ(outcome.Request.Target, c.target);
            // In the chunked row the sizes 4, 7 and 1 give "Wiki", "pedia\r\n" and "\n". The line
            // break inside the second chunk is data, since the size and not the line end says
            // where a chunk stops.
            EXPECT_EQ(outcome.Request.Body, c.body);
            EXPECT_EQ(outcome.Request.KeepAlive, c.keepAlive);
            EXPECT_EQ(outcome.Request.ExpectsContinue, c.expectsContinue);
            // Asked for in capitals while the rows send "hOsT" or "Host", so the lookup must
            // ignore case. The first row also has blanks on both sides of the value, which must be
            // gone.
            EXPECT_EQ(outcome.Request.HeaderValue("HOST"), c.host);
        }
    }
}

TEST(HttpRequestParser, GivesTheHeadBeforeTheBodyAndReadsPipelinedRequestsInTurn) {
    std::string first = "POST /HE?P=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\n";
    THttpRequestParser parser(100);
    std::string input = first;
    EXPECT_EQ(parser.Advance(input), TStep::HeadRead);
    EXPECT_EQ(parser.Request().Path(), "/HE");
    EXPECT_EQ(parser.Request().Query(), "P=1");
    // The input ends exactly at the end of the head, so no byte lies beyond the read position.
    EXPECT_FALSE(parser.BodyStarted(input));
    EXPECT_EQ(parser.Advance(input), TStep::NeedMore);

    std::string second = "GET /HS?IDPage=2 HTTP/1.1\r\nHost: h\r\n\r\n";
    input += "a=b&c" + second + "GET /x";
    EXPECT_TRUE(parser.BodyStarted(input));
    // Complete comes without a second HeadRead, since the head was already given for this request.
    // The bytes of the two requests behind it must stay unread.
    ASSERT_EQ(parser.Advance(input), TStep::Complete);
    EXPECT_EQ(parser.Request().Body, "a=b&c");
    // Consumed() has to be used before Reset, as the count starts again with the next request.
    // Erasing too much or too little would make the second request begin at the wrong byte.
    input.erase(0, parser.Consumed());
    parser.Reset();
    EXPECT_EQ(parser.Advance(input), TStep::HeadRead);
    ASSERT_EQ(parser.Advance(input), TStep::Complete);
    EXPECT_EQ(parser.Request().Target, "/HS?IDPage=2");
    EXPECT_EQ(parser.Consumed(), second.size());
    input.erase(0, parser.Consumed());
    parser.Reset();
    EXPECT_EQ(parser.Advance(input), TStep::NeedMore);
    // What is left shows that the two erasures removed exactly the two finished requests and kept
    // the start of the third.
    EXPECT_EQ(input, "GET /x");
}

TEST(HttpRequestParser, RefusesMalformedAndOversizedRequests) {
    struct TCase {
        const char* what;
        std::string raw;
        int status;
    };
    std::string host = "Host: h\r\n";
    // Several rows sit right at a rule's edge. "3e8" is 1000, the whole body limit, so the chunk
    // of 1 after it is what fails. The two Host headers differ in case and have another header
    // between them. In the last row 100 bytes of data carry about 100,600 bytes of framing, more
    // than a head's 65,536 plus the data's size, so it fails though the data is far below the
    // limit.
    std::vector<TCase> cases = {
        {"no version", "GET /\r\n\r\n", 400},
        {"two blanks", "GET  / HTTP/1.1\r\n\r\n", 400},
        {"a target that is no path", "GET http://h/ HTTP/1.1\r\n\r\n", 400},
        {"another protocol", "GET / FTP/1.1\r\n\r\n", 400},
        {"a method that is no token", "G(T / HTTP/1.1\r\n\r\n", 400},
        {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", 505},
        {"a header without colon", "GET / HTTP/1.1\r\n" + host + "Broken\r\n\r\n", 400},
        {"a blank before the colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", 400},
        {"a folded header", "GET / HTTP/1.1\r\n" + host + "X: a\r\n b\r\n\r\n", 400},
        {"a NUL in a value", std::string("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 26), 400},
        {"a length that is no number", "POST / HTTP/1.1\r\nContent-Length: 1a\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        {"a length beside chunks", "POST / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"another transfer coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {"a length over the limit", "POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", 413},
        {"chunks over the limit", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n" + std::string(1000, 'a') +
                                      "\r\n1\r\n",
         413},
        {"a chunk size that is no number", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"a chunk without its line break", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", 400},
        {"a head over the limit, never ended", "GET / HTTP/1.1\r\nX: " + std::string(MaxRequestHeadSize, 'a'), 431},
        {"a head over the limit", "GET / HTTP/1.1\r\nX: " + std::string(MaxRequestHeadSize, 'a') + "\r\n\r\n", 431},
        {"two Host headers", "GET / HTTP/1.1\r\n" + host + "X: 1\r\nhost: evil.example\r\n\r\n", 400},
        {"blank lines over the head limit", Repeat("\r\n", MaxRequestHeadSize / 2) + "GET / HTTP/1.1\r\n" + host + "\r\n",
         431},
        {"blank lines over the head limit, never ended", Repeat("\r\n", MaxRequestHeadSize), 431},
        {"chunk framing far over the data", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                                Repeat("1;" + std::string(1000, 'e') + "\r\nx\r\n", 100) + "0\r\n\r\n",
         413},
    };
    for (const auto& c : cases) {
        // Split in the middle as well as whole: the same answer either way.
        for (size_t split : {c.raw.size(), c.raw.size() / 2}) {
            // An input that merely ran out would give status 0, so the "never ended" rows prove
            // that the limit is enforced without waiting for the end of the head.
            EXPECT_EQ(Feed(c.raw, split).ErrorStatus, c.status) << c.what << ", split at " << split;
        }
    }
    // A body of exactly the limit is taken.
    std::string atLimit = "POST / HTTP/1.1\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'b');
    // An unfinished or refused request would leave the body empty, so the size alone proves that
    // the limit itself is still allowed.
    EXPECT_EQ(Feed(atLimit, atLimit.size()).Request.Body.size(), 1000u);
}

TEST(HttpRequestParser, DecodesQueryTexts) {
    // "%u00e9" becomes the two UTF-8 bytes c3 a9. "%zz" has no hex digits and "%4" is one short at
    // the end of the text, so both stay as written.
    EXPECT_EQ(DecodeURLText("/a%20b+c%u00e9%zz%4", false), "/a b+c\xc3\xa9%zz%4");
    // The literal "+" turns into a blank but the one decoded from "%2B" does not, so the
    // replacement must not run over text that is already decoded.
    EXPECT_EQ(DecodeURLText("a+b%2B", true), "a b+");
    using TPairs = std::vector<std::pair<std::string, std::string>>;
    // "now" stays ahead of "later" because pairs of one name keep their order, so the sort has to
    // be stable. Capitals come before small letters, which puts "P" before "x".
    EXPECT_EQ(ParseQueryText("P=7&D=now&x=1&D=later"), (TPairs{{"D", "now"}, {"D", "later"}, {"P", "7"}, {"x", "1"}}));
    EXPECT_EQ(ParseQueryText("Id_3_4=a%20b+c&v=a=b&flag&&=lost&e="),
              (TPairs{{"Id_3_4", "a b c"}, {"e", ""}, {"flag", ""}, {"v", "a=b"}}));
    EXPECT_TRUE(ParseQueryText("").empty());
}

// The line break added after the content belongs to the delimiter that follows, so it must not
// appear in the parsed Content. The caller appends the closing "--b0--" itself.
std::string Part(std::string_view headers, std::string_view content) {
    return "--b0\r\n" + std::string(headers) + "\r\n\r\n" + std::string(content) + "\r\n";
}

TEST(HttpRequestParser, ReadsMultipartBodies) {
    // Content made to look like a delimiter: "--b0x" at a line start goes on after the boundary,
    // and the last "--b" is cut short just before the real one. The explicit length of 21 is
    // needed because the NUL would otherwise end the string.
    std::string file = std::string("\x89PNG\r\n\x1a\n\0\r\n--b0x\r\n--b", 21);
    std::string body = "a preamble\r\n" + Part("Content-Disposition: form-data; name=\"TQuestionItem\"", "12") +
                       Part("content-disposition: form-data; name=TTextBoxItemX12_13", " two\r\nlines ") +
                       Part("Content-Disposition: form-data; name=\"TUploadAnswerItemX12_14\"; filename=\"C:\\me\\a;b.png\"\r\n"
                            "Content-Type: image/png",
                            file) +
                       "--b0--\r\nan epilogue";
    std::vector<TMultipartPart> parts;
    ASSERT_TRUE(ParseMultipartBody(body, "multipart/form-data; boundary=\"b0\"", parts));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Name, "TQuestionItem");
    EXPECT_EQ(parts[0].Content, "12");
    EXPECT_TRUE(parts[0].ContentType.empty());
    EXPECT_EQ(parts[1].Name, "TTextBoxItemX12_13");
    EXPECT_EQ(parts[1].Content, " two\r\nlines ");
    EXPECT_EQ(parts[2].Name, "TUploadAnswerItemX12_14");
    // The ";" inside the quotes must not end the parameter, and the backslashes are kept rather
    // than read as escapes.
    EXPECT_EQ(parts[2].FileName, "C:\\me\\a;b.png");
    EXPECT_EQ(parts[2].ContentType, "image/png");
    EXPECT_EQ(parts[2].Content, file);

    std::string field = Part("Content-Disposition: form-data; name=\"a\"", "x");
    struct TCase {
        const char* what;
        std::string body, contentType;
    };
    std::vector<TCase> refused = {
        {"no boundary", field + "--b0--\r\n", "multipart/form-data"},
        {"another boundary", field + "--b0--\r\n", "multipart/form-data; boundary=b1"},
        {"no closing delimiter", field, "multipart/form-data; boundary=b0"},
        {"a part without name", Part("Content-Disposition: form-data; filename=\"f\"", "x") + "--b0--\r\n",
         "multipart/form-data; boundary=b0"},
        {"a part without head end", "--b0\r\nContent-Disposition: form-data; name=\"a\"\r\n",
         "multipart/form-data; boundary=b0"},
    };
    for (const auto& c : refused) {
        // parts still holds the three entries read above when the first row runs, so the check
        // below also proves that a refusal clears what the caller passed in.
        EXPECT_FALSE(ParseMultipartBody(c.body, c.contentType, parts)) << c.what;
        EXPECT_TRUE(parts.empty()) << c.what;
    }
}

TEST(HttpRequestParser, SkipsAttachmentPartsAndKeepsTheFields) {
    // An attachment by its disposition, and a part whose content type names its content.
    std::string body =
        Part("Content-Disposition: form-data; name=\"TQuestionItem\"", "12") +
        Part("Content-Disposition: attachment; filename=\"notes.txt\"\r\nContent-Type: text/plain",
             "attached") +
        Part("Content-Disposition: form-data; name=\"TTextBoxItemX12_13\"", "typed") +
        Part("Content-Type: application/pdf; name=\"a.pdf\"", "%PDF") + "--b0--\r\n";
    std::vector<TMultipartPart> parts;
    ASSERT_TRUE(ParseMultipartBody(body, "multipart/form-data; boundary=b0", parts));
    // The attachment lies between two fields, so skipping it must not stop the reading. The PDF
    // part has no Content-Disposition at all and would make the body fail if its Content-Type name
    // did not mark it as an attachment.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].Name, "TQuestionItem");
    EXPECT_EQ(parts[0].Content, "12");
    EXPECT_EQ(parts[1].Name, "TTextBoxItemX12_13");
    EXPECT_EQ(parts[1].Content, "typed");
}

} // namespace
} // namespace oxbrow
