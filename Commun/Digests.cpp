#include "Commun/Digests.h"

#include <openssl/evp.h>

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

MdCtxPtr NewMD5Context() {
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        throw Exception("MD5 digest not available");
    return ctx;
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
    MdCtxPtr ctx = NewMD5Context();
    Update(ctx.get(), buffer, count);
    return Final(ctx.get());
}

TMD5Digest MD5OfText(std::string_view text) {
    return MD5OfBuffer(text.data(), text.size());
}

TMD5Digest MD5OfStream(TStream& stream) {
    MdCtxPtr ctx = NewMD5Context();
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
    const std::string text = TextToSign();
    if (algorithm_ != 0)
        throw Exception("HMAC Algorithm not handled");
    unsigned char mac[EVP_MAX_MD_SIZE];
    size_t length = 0;
    // HMAC accepts an empty key, but the library refuses a null pointer for it.
    static const unsigned char kNoKey = 0;
    const unsigned char* key = key_.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key_.data());
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key, key_.size(),
                  reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, sizeof mac,
                  &length) == nullptr ||
        length != 32)
        throw Exception("HMAC-SHA256 failed");
    return Base64(mac, length);
}

std::string RemoveLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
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
