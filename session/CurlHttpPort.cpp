/*
 * Sends HTTP POSTs through one libcurl easy handle and returns each reply's status, headers and
 * body blocks. Post sets the options afresh, then curl_easy_perform calls back into ReadBody,
 * ReadHeader, WriteBody and WatchProgress, which share one TExchange on Post's stack. A callback
 * that fails stores its exception there and returns a value that aborts the transfer; Post raises
 * it after curl_easy_perform has returned, so it doesn't unwind through libcurl's C code. No lock
 * guards the handle, so calls of Post and Disconnect on one object must not overlap. The cancel
 * flag is atomic and may be set from another thread.
 */
#include "session/CurlHttpPort.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include "session/SoapTransport.h"

namespace oxbrow {

namespace {

void GlobalInit() {
    // Ports may be built on several threads at once; call_once makes the others wait until the
    // first initialisation has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using TSlistPtr = std::unique_ptr<curl_slist, TSlistFree>;

// The state of one post, seen by the callbacks.
struct TExchange {
    // Borrowed: ReadBody copies straight out of its pieces, so the post must outlive the transfer.
    const THttpPost* Post = nullptr;
    // Piece and Offset mark the next byte to send; Offset stays below the size of the current
    // piece, or is 0.
    size_t Piece = 0;
    size_t Offset = 0;
    THttpReply Reply;
    size_t Received = 0;      // body bytes so far
    size_t MaxReplyBytes = 0; // refused beyond
    std::exception_ptr Error; // an exception of a callback, raised again after the transfer
    // The no-progress watch: bytes sent and received when the current period began.
    bool HeadersEnded = false; // the blank line after the final response's headers arrived
    int NoProgressMs = 0;
    std::chrono::steady_clock::time_point PeriodStart;
    curl_off_t PeriodBytes = 0;
    const std::atomic<bool>* Cancel = nullptr; // the post ends when it is set
};

// A period of the no-progress time-out must move at least this many bytes, both ways together:
// a server that sends a byte now and then is cut off like one that sends nothing.
constexpr curl_off_t MinProgressBytes = 1024;

// libcurl calls this during the whole transfer, also while nothing moves; a non-zero result aborts
// it.
int WatchProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto& exchange = *static_cast<TExchange*>(user);
    if (exchange.Cancel != nullptr && exchange.Cancel->load()) {
        exchange.Error = std::make_exception_ptr(EHttpPortError("The call was cancelled"));
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t moved = received + sent;
    // Bytes are tested before time, so a late call that finds enough bytes starts a new period
    // instead of failing. Smaller amounts add up within a period: 600 bytes and then 500 make 1100
    // and restart the clock.
    if (moved - exchange.PeriodBytes >= MinProgressBytes) {
        exchange.PeriodBytes = moved;
        exchange.PeriodStart = now;
        return 0;
    }
    if (now - exchange.PeriodStart < std::chrono::milliseconds(exchange.NoProgressMs))
        return 0;
    exchange.Error = std::make_exception_ptr(EHttpPortError("Operation timed out: fewer than " +
                                                            std::to_string(MinProgressBytes) + " bytes in " +
                                                            std::to_string(exchange.NoProgressMs) + " ms"));
    return 1;
}

// "256 MiB" for a whole number of MiB, else the bytes.
std::string SizeText(size_t bytes) {
    // 1048576 gives "1 MiB", 1500000 gives "1500000 bytes".
    constexpr size_t MiB = size_t{1} << 20;
    return bytes % MiB == 0 ? std::to_string(bytes / MiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// Hands out bytes of a single piece per call, so a block may be shorter than libcurl's buffer;
// libcurl just asks again.
size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<TExchange*>(user);
    try {
        const auto& pieces = exchange.Post->Pieces;
        // Returning 0 would tell libcurl that the body has ended, so empty pieces are passed over
        // here; OnPieceSent is not called for them.
        while (exchange.Piece < pieces.size() && pieces[exchange.Piece].empty())
            ++exchange.Piece;
        if (exchange.Piece >= pieces.size())
            return 0;
        const std::string& piece = pieces[exchange.Piece];
        const size_t n = std::min(size * count, piece.size() - exchange.Offset);
        std::memcpy(buffer, piece.data() + exchange.Offset, n);
        exchange.Offset += n;
        if (exchange.Offset == piece.size()) {
            // The position moves on before the handler runs. The handler learns that libcurl has
            // taken the piece, not that the server has received it.
            const size_t done = exchange.Piece++;
            exchange.Offset = 0;
            if (exchange.Post->OnPieceSent)
                exchange.Post->OnPieceSent(done);
        }
        return n;
    } catch (...) {
        exchange.Error = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
}

// libcurl takes a result other than the number of bytes offered as a failure, so the 0 returned
// after an exception stops the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<TExchange*>(user);
    const size_t n = size * count;
    try {
        // Compares with the room left, so that no sum can overflow and the subtraction can't wrap.
        // With a limit of 1048576 and 1040000 received, 8576 bytes still fit and 8577 are refused.
        if (n > exchange.MaxReplyBytes - std::min(exchange.Received, exchange.MaxReplyBytes))
            throw EHttpPortError("The server's reply is larger than " + SizeText(exchange.MaxReplyBytes));
        exchange.Received += n;
        // Each delivery becomes a block of its own, which spares growing and copying one large
        // buffer.
        exchange.Reply.Blocks.emplace_back(data, n);
    } catch (...) {
        exchange.Error = std::current_exception();
        return 0;
    }
    return n;
}

// Turns the "\r\n" that ends the headers into an empty string, which is how ReadHeader recognises
// it.
std::string TrimLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return std::string(text);
}

// Each header line of each response; a status line starts a new response (after an interim
// "100 Continue" only the final one is kept).
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<TExchange*>(user);
    const size_t n = size * count;
    try {
        const std::string line = TrimLineEnd(std::string_view(data, n));
        THttpReply& reply = exchange.Reply;
        if (line.empty()) {
            exchange.HeadersEnded = true;
        } else if (line.rfind("HTTP/", 0) == 0) {
            // The blank line of an interim response has set this already; left true, it would let
            // a final response cut off in its headers pass as complete.
            exchange.HeadersEnded = false;
            reply.Headers.clear();
            reply.StatusText.clear();
            reply.Status = 0;
            // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, giving the code "404" and
            // the text "Not Found". Without a second space the text stays empty.
            const size_t first = line.find(' ');
            if (first != std::string::npos) {
                const size_t second = line.find(' ', first + 1);
                const std::string code = line.substr(
                    first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
                // At most three digits reach std::stoi, so it can neither fail nor overflow; for
                // other codes Status stays 0.
                if (!code.empty() && code.size() <= 3 &&
                    std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    reply.Status = std::stoi(code);
                if (second != std::string::npos)
                    reply.StatusText = line.substr(second + 1);
            }
        } else if (const size_t colon = line.find(':');
                   colon != std::string::npos && colon > 0 && line.front() != ' ' && line.front() != '\t') {
            // Only blanks before the value are skipped; those after it remain. A line that begins
            // with a blank, or has no name before its colon, doesn't get here and is dropped.
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
                ++valueStart;
            // A repeated header gets an entry for each occurrence, in order of arrival, with the
            // name spelled as the server sent it.
            reply.Headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
    } catch (...) {
        exchange.Error = std::current_exception();
        return 0;
    }
    return n;
}

// libcurl drops a header given as "Name:"; "Name;" sends it with no value.
std::string CurlHeaderLine(const std::string& line) {
    // "SOAPAction:" becomes "SOAPAction;", which libcurl sends as "SOAPAction:"; a line with a
    // value, or without a colon, passes unchanged.
    const size_t colon = line.find(':');
    if (colon != std::string::npos && line.find_first_not_of(" \t", colon + 1) == std::string::npos)
        return line.substr(0, colon) + ";";
    return line;
}

// Owns the easy handle and, through it, the kept connection. The handle is made by the first Post
// and again by the first one after a Disconnect.
class TCurlHttpPort final : public IHttpPort {
public:
    TCurlHttpPort(size_t maxReplyBytes, std::shared_ptr<const std::atomic<bool>> cancel)
        : maxReplyBytes_(maxReplyBytes), cancel_(std::move(cancel)) {
        GlobalInit();
    }
    ~TCurlHttpPort() override { Disconnect(); }

    // Returns a reply for every HTTP status, 404 included; it throws when the transfer itself
    // fails, is cancelled or breaks a limit.
    THttpReply Post(const THttpPost& post) override {
        if (curl_ == nullptr) {
            curl_ = curl_easy_init();
            if (curl_ == nullptr)
                throw EHttpPortError("The HTTP client could not be started");
        } else {
            curl_easy_reset(curl_); // keeps the open connection
        }

        // libcurl keeps only a pointer to this list, so it has to live until the transfer is over.
        TSlistPtr headers;
        for (const std::string& line : post.Headers)
            Append(headers, CurlHeaderLine(line));
        // Given to libcurl without CurlHeaderLine on purpose: here the empty value must remove
        // libcurl's own header, not send an empty one.
        Append(headers, "Expect:"); // the body follows the headers at once
        Append(headers, "Accept:");

        // Path follows the port directly, so it has to begin with a slash.
        const std::string url = std::string(post.Secure ? "https://" : "http://") + post.Host + ":" +
                                std::to_string(post.Port) + post.Path;
        // Announced as the Content-Length, so it must equal what ReadBody will deliver.
        curl_off_t total = 0;
        for (const std::string& piece : post.Pieces)
            total += static_cast<curl_off_t>(piece.size());

        const TInternetTimeouts timeouts = EffectiveInternetTimeouts();
        TExchange exchange;
        exchange.Post = &post;
        exchange.MaxReplyBytes = maxReplyBytes_;
        // One watch covers both directions, so the longer time-out applies: Send 200 and Receive
        // 300 give 300 ms.
        exchange.NoProgressMs = std::max(timeouts.Send, timeouts.Receive);
        // Set before the transfer starts, so time spent connecting counts as well.
        exchange.PeriodStart = std::chrono::steady_clock::now();
        exchange.Cancel = cancel_.get();
        char errorText[CURL_ERROR_SIZE] = {};
        // The handle keeps the options between posts: none may point at this frame's objects.
        struct TDetach {
            // Declared after headers, exchange and errorText, hence destroyed before them: the
            // pointers are cleared while their targets still exist, also when Set or a rethrow
            // leaves Post early.
            CURL* Curl;
            ~TDetach() {
                curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, nullptr);
                curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, nullptr);
                curl_easy_setopt(Curl, CURLOPT_READDATA, nullptr);
                curl_easy_setopt(Curl, CURLOPT_WRITEDATA, nullptr);
                curl_easy_setopt(Curl, CURLOPT_HEADERDATA, nullptr);
                curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, nullptr);
            }
        } detach{curl_};

        Set(CURLOPT_ERRORBUFFER, errorText);
        // Keeps libcurl from using signals for its time-outs, which would disturb a program with
        // several threads.
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_URL, url.c_str());
        Set(CURLOPT_PROTOCOLS_STR, "http,https");
        Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // A redirect comes back to the caller as an ordinary 3xx reply.
        Set(CURLOPT_FOLLOWLOCATION, 0L);
        Set(CURLOPT_SSL_VERIFYPEER, 1L);
        Set(CURLOPT_SSL_VERIFYHOST, 2L);
        Set(CURLOPT_USERAGENT, post.Agent.c_str());
        Set(CURLOPT_POST, 1L);
        // With a size but no CURLOPT_POSTFIELDS, libcurl fetches the body from the read callback.
        Set(CURLOPT_POSTFIELDSIZE_LARGE, total);
        Set(CURLOPT_READFUNCTION, &ReadBody);
        Set(CURLOPT_READDATA, &exchange);
        Set(CURLOPT_WRITEFUNCTION, &WriteBody);
        Set(CURLOPT_WRITEDATA, &exchange);
        Set(CURLOPT_HEADERFUNCTION, &ReadHeader);
        Set(CURLOPT_HEADERDATA, &exchange);
        Set(CURLOPT_HTTPHEADER, headers.get());
        // Both time-outs are always in force: a server that never answers must not hold the
        // session for ever.
        Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.Connect));
        // Progress calls are off by default; without this line neither the cancel flag nor the
        // no-progress time-out would work.
        Set(CURLOPT_NOPROGRESS, 0L);
        Set(CURLOPT_XFERINFOFUNCTION, &WatchProgress);
        Set(CURLOPT_XFERINFODATA, &exchange);

        const CURLcode code = curl_easy_perform(curl_);
        // Looked at before the code, which after a callback's abort holds only libcurl's general
        // error and not the cause.
        if (exchange.Error)
            std::rethrow_exception(exchange.Error);
        if (code != CURLE_OK)
            throw EHttpPortError(errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
        // libcurl takes a reply cut off inside its headers for a whole reply without body.
        if (!exchange.HeadersEnded)
            throw EHttpPortError("The connection was closed before the reply's headers ended");
        // libcurl's number replaces the one parsed by ReadHeader; if it has none, the parsed one
        // stays.
        long status = 0;
        if (curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
            exchange.Reply.Status = static_cast<int>(status);
        return std::move(exchange.Reply);
    }

    // Closes the kept connection too. It may be called repeatedly, or before the first Post.
    void Disconnect() override {
        if (curl_ != nullptr) {
            curl_easy_cleanup(curl_);
            curl_ = nullptr;
        }
    }

private:
    // curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
    // expects: hence 1L and the casts to long.
    template <class T> void Set(CURLoption option, T value) {
        const CURLcode code = curl_easy_setopt(curl_, option, value);
        if (code != CURLE_OK)
            throw EHttpPortError(curl_easy_strerror(code));
    }

    static void Append(TSlistPtr& list, const std::string& line) {
        // On failure the old list is untouched and still owned by `list`.
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown == nullptr)
            throw EHttpPortError("Out of memory");
        // The grown list contains the old nodes, so ownership is given up first; reset alone would
        // free them.
        list.release();
        list.reset(grown);
    }

    CURL* curl_ = nullptr;
    size_t maxReplyBytes_;
    // Shared, so the flag outlives a post that reads it through a raw pointer. Null means that
    // posts can't be cancelled; a flag left set ends later posts as well.
    std::shared_ptr<const std::atomic<bool>> cancel_;
};

} // namespace

std::unique_ptr<IHttpPort> NewCurlHttpPort(size_t maxReplyBytes, std::shared_ptr<const std::atomic<bool>> cancel) {
    return std::make_unique<TCurlHttpPort>(maxReplyBytes, std::move(cancel));
}

} // namespace oxbrow
