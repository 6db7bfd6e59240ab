#pragma once
// HTTP/1.x requests read from bytes as they arrive: the request line and header lines, then a
// body of a Content-Length or in chunks. A request with two Host headers is refused (400). The parser never blocks and never reads a byte past
// its request, so pipelined requests follow one another in the same buffer. Also the decoding of
// query texts and multipart form bodies.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oxbrow {

// The largest request head (request line and header lines, and any blank lines before them) read,
// in bytes.
inline constexpr size_t MaxRequestHeadSize = 65536;

struct THttpRequest {
    std::string Method;
    std::string Target; // as sent: the path and the query
    int MinorVersion = 1; // HTTP/1.0 or HTTP/1.1
    std::vector<std::pair<std::string, std::string>> Headers; // names as sent, values trimmed
    bool Chunked = false;
    size_t ContentLength = 0; // of a body that is not chunked
    bool KeepAlive = true;        // the connection stays open after the reply
    bool ExpectsContinue = false; // "Expect: 100-continue"
    std::string Body;             // without the chunk framing

    bool HasHeader(std::string_view name) const;
    // The value of the first header of that name (any case); empty when there is none.
    std::string HeaderValue(std::string_view name) const;
    // A body follows the head.
    bool HasBody() const { return Chunked || ContentLength > 0; }
    // The path of the target before any "?", and the query after it.
    std::string_view Path() const;
    std::string_view Query() const;
};

class THttpRequestParser {
public:
    enum class TStep {
        NeedMore, // every byte given is read; the request goes on in later bytes
        HeadRead, // the head is complete (given once per request, before its body)
        Complete, // the request is complete; Consumed() bytes of the input were its own
        Failed    // the bytes are no request: ErrorStatus() and ErrorText() say why
    };

    explicit THttpRequestParser(size_t maxBodySize, size_t maxHeadSize = MaxRequestHeadSize);

    // The most bytes one request may take before the parser has finished it or failed: the head,
    // the body, and a chunked body's framing (at most the data's size and a head's size more)
    // and trailers.
    size_t MaxRequestBytes() const { return 4 * fMaxHeadSize + 2 * fMaxBodySize + 2048; }

    // Reads on in input, which holds the bytes given before and any new ones after them (the
    // caller never removes bytes of the current request). After Complete, Reset before the next.
    TStep Advance(std::string_view input);
    // Starts on the next request; the bytes of the last one must have been removed from the input.
    void Reset();

    const THttpRequest& Request() const { return fRequest; }
    THttpRequest& Request() { return fRequest; }
    size_t Consumed() const { return fPosition; }
    // The body's bytes given so far are all in the input (a head with "Expect: 100-continue"
    // whose body is already on its way needs no interim answer).
    bool BodyStarted(std::string_view input) const { return input.size() > fPosition; }
    int ErrorStatus() const { return fErrorStatus; }
    const std::string& ErrorText() const { return fErrorText; }

private:
    enum class TState { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Error };

    TStep Fail(int status, std::string text);
    TStep ReadHead(std::string_view input);
    TStep ParseHead(std::string_view head);
    TStep ReadBody(std::string_view input);
    // The next line from fPosition without its line break, or false when it is not complete.
    bool NextLine(std::string_view input, std::string_view& line, size_t limit, bool& tooLong);

    size_t fMaxBodySize;
    size_t fMaxHeadSize;
    TState fState = TState::Head;
    size_t fPosition = 0;  // first byte not yet read
    size_t fHeadStart = 0; // first byte of the request line (blank lines before it skipped)
    size_t fScan = 0;      // where the search for the head's end goes on
    size_t fChunkLeft = 0;
    size_t fBodyStart = 0; // first byte after the head
    THttpRequest fRequest;
    int fErrorStatus = 0;
    std::string fErrorText;
};

// Percent escapes decoded ("%41", and "%u" with four hex digits as UTF-8); "+" is a blank when
// plusIsBlank. A "%" that starts no escape stays as it is.
std::string DecodeURLText(std::string_view text, bool plusIsBlank);

// The name/value pairs of a query or url-encoded form text, decoded, sorted by name (pairs of one
// name keep their order). A pair without "=" has an empty value; the value is all after the
// first "="; pieces with an empty name are dropped.
std::vector<std::pair<std::string, std::string>> ParseQueryText(std::string_view text);

struct TMultipartPart {
    std::string Name;     // the "name" parameter, without its quotes
    std::string FileName; // the "filename" parameter, without its quotes; empty when there is none
    std::string ContentType; // empty when the part has no Content-Type
    std::string Content;
};

// The parts of a multipart/form-data body whose boundary the content type gives. Attachment parts
// (a Content-Disposition of "attachment", or a Content-Type with a name parameter) are skipped.
// False (and nothing in parts) when the boundary is missing, another part is not "form-data" or
// has no name, or the closing delimiter is missing.
bool ParseMultipartBody(std::string_view body, std::string_view contentType, std::vector<TMultipartPart>& parts);

} // namespace oxbrow
