#include "Commun/Digests.h"
#include "Commun/LogUtil.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <mutex>
#include <vector>

#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/Stream.h"

namespace oxbrow {

namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

struct MdFree {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct MacFree {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};
using MacCtxPtr = std::unique_ptr<EVP_MAC_CTX, MacCtxFree>;

// The algorithms are fetched from the library once per process (the first call, under the
// initialisation lock of the local statics) and kept until the end; each thread keeps its own
// contexts and resets them for every digest or signature.
const EVP_MD* MD5Algorithm() {
    static const std::unique_ptr<EVP_MD, MdFree> md(EVP_MD_fetch(nullptr, "MD5", nullptr));
    if (!md)
        throw Exception("MD5 digest not available");
    return md.get();
}

EVP_MAC* HmacAlgorithm() {
    static const std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac)
        throw Exception("HMAC-SHA256 failed");
    return mac.get();
}

// This thread's MD5 context, ready for a new digest.
EVP_MD_CTX* NewMD5Context() {
    thread_local MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex2(ctx.get(), MD5Algorithm(), nullptr) != 1)
        throw Exception("MD5 digest not available");
    return ctx.get();
}

// This thread's HMAC context, set to SHA-256 once.
EVP_MAC_CTX* HmacSha256Context() {
    thread_local MacCtxPtr ctx = [] {
        MacCtxPtr made(EVP_MAC_CTX_new(HmacAlgorithm()));
        char digest[] = "SHA256";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_END};
        if (made && EVP_MAC_CTX_set_params(made.get(), params) != 1)
            made.reset();
        return made;
    }();
    if (!ctx)
        throw Exception("HMAC-SHA256 failed");
    return ctx.get();
}

void Update(EVP_MD_CTX* ctx, const void* data, size_t count) {
    if (count > 0 && EVP_DigestUpdate(ctx, data, count) != 1)
        throw Exception("MD5 digest failed");
}

TMD5Digest Final(EVP_MD_CTX* ctx) {
    TMD5Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx, digest.data(), &length) != 1 || length != digest.size())
        throw Exception("MD5 digest failed");
    return digest;
}

// The first n characters; -1 keeps the whole text, n below -1 gives nothing.
std::string Cut(std::string text, int n) {
    if (n == -1)
        return text;
    if (n <= 0)
        return std::string();
    if (static_cast<size_t>(n) < text.size())
        text.resize(static_cast<size_t>(n));
    return text;
}

std::string Base64(const unsigned char* data, size_t count) {
    std::string out(4 * ((count + 2) / 3) + 1, '\0');
    int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(count));
    out.resize(written < 0 ? 0 : static_cast<size_t>(written));
    return out;
}

// The whole content of a stream from position 0, its position restored afterwards.
template <typename Sink> void ReadWhole(TStream& stream, Sink&& sink) {
    const int64_t saved = stream.Position();
    try {
        const int64_t size = stream.GetSize();
        stream.SetPosition(0);
        std::vector<uint8_t> block(4096);
        int64_t total = 0;
        while (total < size) {
            const int64_t got = stream.Read(block.data(), static_cast<int64_t>(block.size()));
            if (got <= 0)
                break;
            sink(block.data(), static_cast<size_t>(got));
            total += got;
        }
    } catch (...) {
        stream.SetPosition(saved);
        throw;
    }
    stream.SetPosition(saved);
}

std::mutex& KeyMutex() {
    static std::mutex m;
    return m;
}

std::string& KeyValue() {
    static std::string key;
    return key;
}

} // namespace

TMD5Digest MD5OfBuffer(const void* buffer, size_t count) {
    EVP_MD_CTX* ctx = NewMD5Context();
    Update(ctx, buffer, count);
    return Final(ctx);
}

TMD5Digest MD5OfText(std::string_view text) {
    return MD5OfBuffer(text.data(), text.size());
}

TMD5Digest MD5OfStream(TStream& stream) {
    // Its own context: the stream's reader may itself take digests on this thread.
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex2(ctx.get(), MD5Algorithm(), nullptr) != 1)
        throw Exception("MD5 digest not available");
    ReadWhole(stream, [&](const uint8_t* data, size_t count) { Update(ctx.get(), data, count); });
    return Final(ctx.get());
}

std::string MD5DigestToHex(const TMD5Digest& digest) {
    return BytesToHex(digest);
}

std::string MD5HexOfText(std::string_view text, int n) {
    return Cut(MD5DigestToHex(MD5OfText(text)), n);
}

std::string MD5HexOfStream(TStream& stream, int n) {
    return Cut(MD5DigestToHex(MD5OfStream(stream)), n);
}

std::string MD5HexOfTextAndNumbers(int64_t first, int64_t second, std::string_view text) {
    std::string all(text);
    all += std::to_string(first);
    all += std::to_string(second);
    return MD5HexOfText(all, -1);
}

void SetSigningKey(std::string key) {
    AddLogSecret(key); // the key never reaches a log line
    std::lock_guard<std::mutex> lock(KeyMutex());
    KeyValue() = std::move(key);
}

std::string SigningKey() {
    std::lock_guard<std::mutex> lock(KeyMutex());
    return KeyValue();
}

THmacSignatureBuilder& THmacSignatureBuilder::Algorithm(int code) {
    algorithm_ = code;
    return *this;
}

THmacSignatureBuilder& THmacSignatureBuilder::DatePart(std::string text) {
    datePart_ = std::move(text);
    return *this;
}

THmacSignatureBuilder& THmacSignatureBuilder::Key(std::string text) {
    key_ = std::move(text);
    return *this;
}

THmacSignatureBuilder& THmacSignatureBuilder::DataPart(std::string text) {
    dataPart_ = std::move(text);
    return *this;
}

std::string THmacSignatureBuilder::TextToSign() const {
    // Six parts, each followed by the separator; only the date and the data parts are ever set.
    const std::string parts[6] = {std::string(), std::string(), std::string(),
                                  datePart_,     std::string(), dataPart_};
    std::string joined;
    joined.reserve(datePart_.size() + dataPart_.size() + 6);
    for (const std::string& part : parts) {
        joined += part;
        joined += separator_;
    }
    return joined;
}

std::string THmacSignatureBuilder::Sign() const {
    if (algorithm_ != 0)
        throw Exception("HMAC Algorithm not handled");
    EVP_MAC_CTX* ctx = HmacSha256Context();
    // A null key would make the context keep the key of its previous message: an empty key is
    // given as an empty text that is there.
    static const unsigned char kNoKey = 0;
    const unsigned char* key = key_.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key_.data());
    // The text of TextToSign, fed part by part instead of joined.
    const std::string_view parts[6] = {{}, {}, {}, datePart_, {}, dataPart_};
    bool done = EVP_MAC_init(ctx, key, key_.size(), nullptr) == 1;
    for (std::string_view part : parts) {
        done = done &&
               (part.empty() ||
                EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(part.data()), part.size()) == 1) &&
               EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(&separator_), 1) == 1;
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (!done || EVP_MAC_final(ctx, mac, &length, sizeof mac) != 1 || length != 32)
        throw Exception("HMAC-SHA256 failed");
    return Base64(mac, length);
}

std::string RemoveLineBreaks(std::string_view text) {
    // One pass: every character is copied, and the end moves on past those that are kept.
    std::string out(text.size(), '\0');
    char* end = out.data();
    for (char c : text) {
        *end = c;
        end += (c != '\r' && c != '\n') ? 1 : 0;
    }
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

std::string SignText(std::string_view text, int n) {
    THmacSignatureBuilder builder;
    builder.Algorithm(0)
        .DatePart(WideToAnsi(DateToString("dd/mm/yyyy", Now())))
        .Key(SigningKey())
        .DataPart(RemoveLineBreaks(text));
    return Cut(builder.Sign(), n);
}

std::string SignStream(TStream& stream, int n) {
    return SignText(StreamToString(stream), n);
}

} // namespace oxbrow
