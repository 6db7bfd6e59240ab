/*
 * Reads an HTTP/1.x request step by step from a growing buffer, and decodes the URL texts, query
 * strings and multipart bodies that such a request carries. Advance picks the reader by fState:
 * ReadHead looks for the blank line that ends the head, ParseHead checks and stores the head and
 * chooses how the body is framed, and ReadBody then collects a body of known length or a chunked
 * one. The offsets kept between calls are positions in the input, so successive calls must pass
 * the same bytes from the start with new ones appended. A failure stays until Reset. The decoding
 * functions keep no state and work on complete texts.
 */
#include "Client/windows/HttpRequestParser.h"

#include <algorithm>

#include "Commun/StringFunctions.h"

namespace oxbrow {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, so header names compare the same way under any locale and bytes above
// 127 must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

size_t FindText(std::string_view text, std::string_view what) {
    if (what.size() > text.size())
        return std::string_view::npos;
    for (size_t i = 0; i + what.size() <= text.size(); ++i)
        if (SameText(text.substr(i, what.size()), what))
            return i;
    return std::string_view::npos;
}

// A character of a method or header name.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The punctuation that may stand in a name besides letters and digits. Blanks and the colon
    // are not in it, which is what makes IsToken refuse "Host " in front of a colon.
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// Writes one to three bytes, enough for codes up to 0xFFFF, the largest that four hex digits give.
// 0x20AC becomes E2 82 AC: 0x20AC >> 12 is 2, the middle six bits are 2 and the low six are 0x2C.
void AppendUTF8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

bool THttpRequest::HasHeader(std::string_view name) const {
    for (const auto& header : Headers)
        if (SameText(header.first, name))
            return true;
    return false;
}

// The first header of that name wins. An absent header and one with an empty value both give an
// empty string; HasHeader tells them apart.
std::string THttpRequest::HeaderValue(std::string_view name) const {
    for (const auto& header : Headers)
        if (SameText(header.first, name))
            return header.second;
    return {};
}

// The result is a view into Target, valid only while Target is unchanged. Without a "?" find gives
// npos and substr keeps the whole target.
std::string_view THttpRequest::Path() const {
    std::string_view target = Target;
    return target.substr(0, target.find('?'));
}

// Splits at the first "?" only: "/a?b=1?c" has the path "/a" and the query "b=1?c". The text is
// still encoded; ParseQueryText decodes it.
std::string_view THttpRequest::Query() const {
    std::string_view target = Target;
    auto question = target.find('?');
    return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

THttpRequestParser::THttpRequestParser(size_t maxBodySize, size_t maxHeadSize)
    : fMaxBodySize(maxBodySize), fMaxHeadSize(maxHeadSize) {}

// The size limits are kept, everything read is dropped. The positions return to zero, so the next
// input must begin with the first byte of the next request.
void THttpRequestParser::Reset() {
    fState = TState::Head;
    fPosition = fHeadStart = fScan = fChunkLeft = fBodyStart = 0;
    fRequest = THttpRequest();
    fErrorStatus = 0;
    fErrorText.clear();
}

// Records the HTTP status and text of the refusal and returns Failed, so that a reader can leave
// with a single return. fRequest may be partly filled by then.
THttpRequestParser::TStep THttpRequestParser::Fail(int status, std::string text) {
    fState = TState::Error;
    fErrorStatus = status;
    fErrorText = std::move(text);
    return TStep::Failed;
}

// HeadRead is returned once, when the head is complete, even if no body follows; another call is
// needed to get Complete. After that, repeated calls give the same result without reading the
// input.
THttpRequestParser::TStep THttpRequestParser::Advance(std::string_view input) {
    switch (fState) {
    case TState::Head:
        return ReadHead(input);
    case TState::Done:
        return TStep::Complete;
    case TState::Error:
        return TStep::Failed;
    default:
        return ReadBody(input);
    }
}

THttpRequestParser::TStep THttpRequestParser::ReadHead(std::string_view input) {
    // Blank lines before a request line are skipped.
    if (fScan == fHeadStart) {
        // fScan equals fHeadStart until a first full line has been seen, so line breaks that
        // arrive in separate calls are skipped too. This also ensures that the head passed to
        // ParseHead holds at least one line, which its use of lines.front() relies on.
        while (fHeadStart < input.size() && (input[fHeadStart] == '\r' || input[fHeadStart] == '\n'))
            ++fHeadStart;
        fScan = fHeadStart;
    }
    // The blank lines count against the head's size, so that they cannot pile up.
    while (true) {
        // fScan is the start of the first line not yet complete; lines already passed are not
        // searched again when more input comes.
        auto end = input.find('\n', fScan);
        if (end == std::string_view::npos) {
            if (input.size() > fMaxHeadSize)
                return Fail(431, "Request header fields too large");
            return TStep::NeedMore;
        }
        if (end + 1 > fMaxHeadSize)
            return Fail(431, "Request header fields too large");
        // A line is blank when it is empty or a lone CR. With "GET / HTTP/1.1\r\nHost: a\r\n\r\n"
        // the line ends are found at 15, 24 and 26; at the last one fScan is 25 and holds the CR,
        // so the head is the first 25 bytes and the body starts at 27.
        bool blank = end == fScan || (end == fScan + 1 && input[fScan] == '\r');
        if (!blank) {
            fScan = end + 1;
            continue;
        }
        fPosition = end + 1;
        return ParseHead(input.substr(fHeadStart, fScan - fHeadStart));
    }
}

THttpRequestParser::TStep THttpRequestParser::ParseHead(std::string_view head) {
    std::vector<std::string_view> lines;
    while (!head.empty()) {
        auto end = head.find('\n');
        std::string_view line = head.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // One CR before the LF has been removed, so any other CR or a NUL inside the line refuses
        // the request. The length 2 is needed because the NUL would otherwise end the literal.
        if (line.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos)
            return Fail(400, "Bad request");
        lines.push_back(line);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    }

    // The request line: method, target, version, one blank between each.
    std::string_view requestLine = lines.front();
    // Splitting at the first and the last blank leaves any extra blank inside the target, where
    // the check below refuses it: "GET /a b HTTP/1.1" gives the target "/a b" and status 400.
    auto first = requestLine.find(' ');
    auto last = requestLine.rfind(' ');
    if (first == std::string_view::npos || first == last)
        return Fail(400, "Bad request");
    std::string_view method = requestLine.substr(0, first);
    std::string_view target = requestLine.substr(first + 1, last - first - 1);
    std::string_view version = requestLine.substr(last + 1);
    // Only targets that start with "/" are accepted, not a full URL or "*". The cast to unsigned
    // char lets bytes above 127 through where char is signed; without it they would count as less
    // than a blank.
    if (!IsToken(method) || target.empty() || target.front() != '/' ||
        std::any_of(target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 127; }))
        return Fail(400, "Bad request");
    // Checks the form first, so that nonsense gets 400 and a well-formed but unsupported version
    // such as HTTP/2.0 gets 505. The tests against 9 rule out the hex letters that HexDigitValue
    // also accepts.
    if (version.size() != 8 || version.compare(0, 5, "HTTP/") != 0 || version[6] != '.' || HexDigitValue(version[5]) < 0 ||
        HexDigitValue(version[5]) > 9 || HexDigitValue(version[7]) < 0 || HexDigitValue(version[7]) > 9)
        return Fail(400, "Bad request");
    if (version[5] != '1' || (version[7] != '0' && version[7] != '1'))
        return Fail(505, "HTTP version not supported");
    fRequest.Method = method;
    fRequest.Target = target;
    fRequest.MinorVersion = version[7] - '0';

    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        auto colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
            return Fail(400, "Bad request"); // also a folded line, which starts with a blank
        std::string_view value = TrimBlanks(line.substr(colon + 1));
        // Tabs are allowed inside a value. The test c >= 0 keeps bytes above 127 acceptable where
        // char is signed.
        if (std::any_of(value.begin(), value.end(), [](char c) { return (c >= 0 && c < ' ' && c != '\t') || c == 127; }))
            return Fail(400, "Bad request");
        fRequest.Headers.emplace_back(line.substr(0, colon), value);
    }

    bool hasLength = false, hasHost = false, close = false, keepAlive = false;
    // The headers are interpreted only after all of them are stored, so fRequest.Headers also
    // holds those that have no effect here.
    for (const auto& [name, value] : fRequest.Headers) {
        if (SameText(name, "Host")) {
            // A second Host could name another site than the one checked.
            if (hasHost)
                return Fail(400, "Bad request");
            hasHost = true;
        } else if (SameText(name, "Content-Length")) {
            // Eighteen digits at most keep the number below the 64-bit limit, so stoull cannot
            // throw; signs and blanks are refused by the digit test. A repeated header is accepted
            // only with an equal value: 5 and 5 pass, 5 and 6 give 400.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return Fail(400, "Bad request");
            size_t length = std::stoull(value);
            if (hasLength && length != fRequest.ContentLength)
                return Fail(400, "Bad request");
            hasLength = true;
            fRequest.ContentLength = length;
        } else if (SameText(name, "Transfer-Encoding")) {
            // Chunked is the only coding ReadBody can undo, so another coding, a list of codings
            // or a second such header is refused.
            if (fRequest.Chunked || !SameText(value, "chunked"))
                return Fail(501, "Transfer coding not implemented");
            fRequest.Chunked = true;
        } else if (SameText(name, "Connection")) {
            // The value is a comma-separated list, as in "keep-alive, Upgrade". The flags add up
            // over the options and over repeated Connection headers.
            std::string_view rest = value;
            while (!rest.empty()) {
                auto comma = rest.find(',');
                std::string_view option = TrimBlanks(rest.substr(0, comma));
                close = close || SameText(option, "close");
                keepAlive = keepAlive || SameText(option, "keep-alive");
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        } else if (SameText(name, "Expect")) {
            fRequest.ExpectsContinue = fRequest.MinorVersion == 1 && SameText(value, "100-continue");
        }
    }
    // Two ways of framing the body could disagree on where it ends, and so on where the next
    // request begins.
    if (hasLength && fRequest.Chunked)
        return Fail(400, "Bad request");
    // A declared length is refused before any of the body is read. A chunked request has the
    // length 0 here; its size is checked chunk by chunk in ReadBody.
    if (fRequest.ContentLength > fMaxBodySize)
        return Fail(413, "Request entity too large");
    // "close" wins over "keep-alive". Otherwise HTTP/1.1 keeps the connection open by default, and
    // HTTP/1.0 only when asked.
    fRequest.KeepAlive = !close && (fRequest.MinorVersion == 1 || keepAlive);
    // With neither chunks nor a positive length the request is already complete.
    fState = fRequest.Chunked ? TState::ChunkSize : fRequest.ContentLength > 0 ? TState::Body : TState::Done;
    fBodyStart = fPosition;
    return TStep::HeadRead;
}

// Takes the line at fPosition without its line end and moves past it. When the line is not
// complete, it returns false and leaves fPosition and line alone, so the next call tries again
// from the same place. tooLong can be set with either result, which is why the callers test it
// first: an endless line is refused without waiting for its end.
bool THttpRequestParser::NextLine(std::string_view input, std::string_view& line, size_t limit, bool& tooLong) {
    auto end = input.find('\n', fPosition);
    if (end == std::string_view::npos) {
        tooLong = input.size() - fPosition > limit;
        return false;
    }
    line = input.substr(fPosition, end - fPosition);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    tooLong = line.size() > limit;
    fPosition = end + 1;
    return true;
}

THttpRequestParser::TStep THttpRequestParser::ReadBody(std::string_view input) {
    while (true) {
        switch (fState) {
        case TState::Body:
            // A body of known length is copied in one go once all of it has arrived; until then
            // nothing is consumed.
            if (input.size() - fPosition < fRequest.ContentLength)
                return TStep::NeedMore;
            fRequest.Body.assign(input.substr(fPosition, fRequest.ContentLength));
            fPosition += fRequest.ContentLength;
            fState = TState::Done;
            return TStep::Complete;
        // The bytes consumed since the head, less the data kept, are the framing. Chunks of one
        // byte, "1\r\nX\r\n", cost five bytes of framing each: with a head limit of 8000, n chunks
        // are refused once 5n > 8000 + n, that is after more than 2000 of them.
        case TState::ChunkSize: {
            // The chunk framing (size lines with their extensions, line ends) may not outgrow the
            // data it carries by more than a head's size.
            if (fPosition - fBodyStart - fRequest.Body.size() > fMaxHeadSize + fRequest.Body.size())
                return Fail(413, "Request entity too large");
            std::string_view line;
            bool tooLong = false;
            bool whole = NextLine(input, line, 1024, tooLong);
            if (tooLong)
                return Fail(400, "Bad request");
            if (!whole)
                return TStep::NeedMore;
            size_t digits = 0, size = 0;
            // Reads the size in hex: "1A;x=1" gives 1 * 16 + 10 = 26 and leaves ";x=1". Fifteen
            // digits stay below 2^60, so the sum cannot overflow 64 bits; leading zeros count as
            // digits.
            while (digits < line.size() && HexDigitValue(line[digits]) >= 0) {
                if (digits >= 15)
                    return Fail(413, "Request entity too large");
                size = size * 16 + static_cast<size_t>(HexDigitValue(line[digits++]));
            }
            std::string_view rest = TrimBlanks(line.substr(digits));
            // At least one digit is needed, and only an extension after ";" may follow; extensions
            // are ignored.
            if (digits == 0 || (!rest.empty() && rest.front() != ';'))
                return Fail(400, "Bad request");
            // Body never exceeds fMaxBodySize because each chunk passes this test before its data
            // is read, so the subtraction cannot wrap, while adding size to the length could.
            if (size > fMaxBodySize - fRequest.Body.size())
                return Fail(413, "Request entity too large");
            fChunkLeft = size;
            // From here fScan marks where the trailers would start, for the limit on their total
            // size. A chunk of size 0 ends the data.
            fScan = fPosition;
            fState = size == 0 ? TState::Trailers : TState::ChunkData;
            break;
        }
        case TState::ChunkData: {
            // Chunk data is taken as it arrives, and fChunkLeft remembers over calls how much is
            // still due.
            size_t available = std::min(fChunkLeft, input.size() - fPosition);
            fRequest.Body.append(input.substr(fPosition, available));
            fPosition += available;
            fChunkLeft -= available;
            if (fChunkLeft > 0)
                return TStep::NeedMore;
            fState = TState::ChunkEnd;
            break;
        }
        case TState::ChunkEnd:
            // The data must be followed directly by LF or CRLF. With a single byte present, a CR
            // may still become CRLF and waits for more, while any other byte fails at once.
            if (fPosition < input.size() && input[fPosition] == '\n') {
                fPosition += 1;
            } else if (input.size() - fPosition < 2) {
                if (fPosition < input.size() && input[fPosition] != '\r')
                    return Fail(400, "Bad request");
                return TStep::NeedMore;
            } else if (input.compare(fPosition, 2, "\r\n") == 0) {
                fPosition += 2;
            } else {
                return Fail(400, "Bad request");
            }
            fState = TState::ChunkSize;
            break;
        case TState::Trailers: {
            std::string_view line;
            bool tooLong = false;
            bool whole = NextLine(input, line, fMaxHeadSize, tooLong);
            // NextLine limits one line; this limits all trailer lines together, counted from
            // fScan.
            if (tooLong || fPosition - fScan > fMaxHeadSize)
                return Fail(431, "Request header fields too large");
            if (!whole)
                return TStep::NeedMore;
            // The blank line ends the request and leaves fPosition just after it. Trailer lines
            // before it are dropped, not added to Headers.
            if (line.empty()) {
                fState = TState::Done;
                return TStep::Complete;
            }
            break;
        }
        case TState::Done:
            return TStep::Complete;
        default:
            return TStep::Failed;
        }
    }
}

// Decodes %XX to one byte as it stands and %uXXXX to UTF-8: "%u00E9" gives the bytes C3 A9, "%E9"
// the single byte E9. An escape that is cut short or not hex is copied unchanged, so "100%" stays
// "100%". "+" becomes a blank only when plusIsBlank is set.
std::string DecodeURLText(std::string_view text, bool plusIsBlank) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 5 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'U')) {
            int a = HexDigitValue(text[i + 2]), b = HexDigitValue(text[i + 3]), d = HexDigitValue(text[i + 4]), e = HexDigitValue(text[i + 5]);
            if (a >= 0 && b >= 0 && d >= 0 && e >= 0) {
                AppendUTF8(result, static_cast<unsigned>(((a * 16 + b) * 16 + d) * 16 + e));
                i += 5;
                continue;
            }
        }
        if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            result += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            result += ' ';
        } else {
            result += c;
        }
    }
    return result;
}

// Gives the decoded pairs ordered by name; the stable sort keeps values of the same name in the
// order they were sent. "b=2&a=1&b=1&=x&c" gives a=1, b=2, b=1 and c with an empty value; "=x" has
// no name and is skipped.
std::vector<std::pair<std::string, std::string>> ParseQueryText(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        auto amp = text.find('&');
        std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        // Splitting comes before decoding, so an encoded "&" or "=" (%26, %3D) stays part of its
        // name or value.
        auto equal = piece.find('=');
        if (equal == 0 || piece.empty())
            continue;
        pairs.emplace_back(DecodeURLText(piece.substr(0, equal), true),
                           equal == std::string_view::npos ? std::string() : DecodeURLText(piece.substr(equal + 1), true));
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return pairs;
}

namespace {

// The parameters of a Content-Disposition after its kind: name=value or name="value", each
// after a ";"; a quoted value runs to the next quote (browsers send a quote in a name as %22).
void ReadDispositionParameters(std::string_view text, TMultipartPart& part, bool& hasName) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ';' || IsBlank(text[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && text[i] != '=' && text[i] != ';')
            ++i;
        std::string_view name = TrimBlanks(text.substr(start, i - start));
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && IsBlank(text[i]))
                ++i;
            if (i < text.size() && text[i] == '"') {
                // A quoted value may hold ";", as in filename="a;b.txt". Without a closing quote
                // it runs to the end of the text; i then passes the end, which stops the loop.
                auto close = text.find('"', i + 1);
                size_t end = close == std::string_view::npos ? text.size() : close;
                value = text.substr(i + 1, end - i - 1);
                i = end + 1;
            } else {
                start = i;
                while (i < text.size() && text[i] != ';')
                    ++i;
                value = TrimBlanks(text.substr(start, i - start));
            }
        }
        // hasName records that the parameter was there, even with an empty value. When a parameter
        // is repeated, the last one counts.
        if (SameText(name, "name")) {
            part.Name = std::move(value);
            hasName = true;
        } else if (SameText(name, "filename")) {
            part.FileName = std::move(value);
        }
    }
}

} // namespace

// Splits a body into its form fields. The result is all or nothing: on false, parts is empty.
// Attached files are checked like fields but not returned, so true with no parts is possible.
bool ParseMultipartBody(std::string_view body, std::string_view contentType, std::vector<TMultipartPart>& parts) {
    parts.clear();
    auto at = FindText(contentType, "boundary=");
    if (at == std::string_view::npos)
        return false;
    std::string_view boundary = contentType.substr(at + 9);
    // For a quoted boundary such as "ab" in quotes, the closing quote is at 3 and the length taken
    // is 2. An unclosed quote gives an empty boundary, which is refused below.
    if (!boundary.empty() && boundary.front() == '"')
        boundary = boundary.substr(1, boundary.find('"', 1) == std::string_view::npos ? 0 : boundary.find('"', 1) - 1);
    else
        boundary = TrimBlanks(boundary.substr(0, boundary.find(';')));
    if (boundary.empty())
        return false;
    const std::string delimiter = "--" + std::string(boundary);
    // After the start of the body, a delimiter counts only at the beginning of a line. The line
    // break before it belongs to the delimiter, not to the content.
    const std::string inner = "\r\n" + delimiter;

    // The end of a delimiter line starting at `from` (just after the delimiter): the position after
    // its line break, the size of the body for the closing one, npos when it is no delimiter line.
    auto delimiterEnd = [&body](size_t from, bool& closing) -> size_t {
        // The closing delimiter has "--" after the boundary; whatever follows it is ignored.
        closing = body.compare(from, 2, "--") == 0;
        if (closing)
            return body.size();
        while (from < body.size() && IsBlank(body[from]))
            ++from;
        return body.compare(from, 2, "\r\n") == 0 ? from + 2 : std::string_view::npos;
    };
    // The next delimiter line from `from`: where its line break before it starts.
    auto nextDelimiter = [&](size_t from, size_t& after, bool& closing) -> size_t {
        // A match that only begins like the delimiter is passed over: with the boundary "ab", a
        // content line "--abc" does not end the part.
        for (auto found = body.find(inner, from); found != std::string_view::npos; found = body.find(inner, found + 1)) {
            after = delimiterEnd(found + inner.size(), closing);
            if (after != std::string_view::npos)
                return found;
        }
        return std::string_view::npos;
    };

    size_t position = 0;
    bool closing = false;
    // A delimiter at the very start has no line break before it, so it is tested apart. Otherwise
    // the text before the first delimiter line is skipped.
    if (body.compare(0, delimiter.size(), delimiter) == 0)
        position = delimiterEnd(delimiter.size(), closing);
    else if (nextDelimiter(0, position, closing) == std::string_view::npos)
        return false;
    while (position != std::string_view::npos && !closing) {
        TMultipartPart part;
        bool hasName = false, formData = false, attachment = false;
        while (true) {
            // Each part has its own header lines, up to an empty one; position then stands at the
            // first byte of the content.
            auto end = body.find("\r\n", position);
            if (end == std::string_view::npos)
                return parts.clear(), false;
            std::string_view line = body.substr(position, end - position);
            position = end + 2;
            if (line.empty())
                break;
            auto colon = line.find(':');
            if (colon == std::string_view::npos)
                return parts.clear(), false;
            std::string_view name = TrimBlanks(line.substr(0, colon));
            std::string_view value = TrimBlanks(line.substr(colon + 1));
            if (SameText(name, "Content-Disposition")) {
                auto semicolon = value.find(';');
                const std::string_view kind = TrimBlanks(value.substr(0, semicolon));
                // The kind is taken from the last Content-Disposition of the part, but once a part
                // is marked as an attachment it stays one.
                formData = SameText(kind, "form-data");
                attachment = attachment || SameText(kind, "attachment");
                if (semicolon != std::string_view::npos)
                    ReadDispositionParameters(value.substr(semicolon + 1), part, hasName);
            } else if (SameText(name, "Content-Type")) {
                part.ContentType = value;
                // A content type that names its content marks an attached file, not a form field.
                auto semicolon = value.find(';');
                if (semicolon != std::string_view::npos) {
                    // The parameters are read into a throwaway part, so that a name in the content
                    // type does not replace the field's name. Other parameters, such as charset,
                    // do not mark an attachment.
                    TMultipartPart typeParameters;
                    bool named = false;
                    ReadDispositionParameters(value.substr(semicolon + 1), typeParameters, named);
                    attachment = attachment || named;
                }
            }
        }
        // A part that is not an attachment must be form-data with a name; one part that is neither
        // refuses the whole body.
        if (!attachment && (!formData || !hasName))
            return parts.clear(), false;
        size_t after = 0;
        auto end = nextDelimiter(position, after, closing);
        if (end == std::string_view::npos)
            return parts.clear(), false;
        if (!attachment) {
            // For "hello\r\n--ab" the content is "hello": end is the position of the line break.
            part.Content = body.substr(position, end - position);
            parts.push_back(std::move(part));
        }
        position = after;
    }
    // Reached with npos when the body starts with the delimiter text but the rest of that line
    // does not fit a delimiter line.
    if (position == std::string_view::npos)
        return parts.clear(), false;
    return true;
}

} // namespace oxbrow
