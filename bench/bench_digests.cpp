// The message signature and MD5 digests beside OpenSSL's EVP interface called directly for the
// same work: the algorithms fetched once, one context reused, the text fed as it is.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/params.h>

#include <string>
#include <string_view>

#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/Digests.h"
#include "Commun/GlobalConst.h"

namespace {

using namespace oxbrow;

// 256 bytes of a message with a few line breaks.
std::string Message256() {
    std::string text;
    while (text.size() < 256) {
        text += "<item id=\"42\">value</item>\r\n";
    }
    text.resize(256);
    return text;
}

const std::string& Key() {
    static const std::string key = "0123456789abcdef0123456789abcdef";
    return key;
}

void BM_SignText256(benchmark::State& state) {
    SetSigningKey(Key());
    const std::string text = Message256();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SignText(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SignText256);

// The anchor: HMAC-SHA256 of the same signed text (five separators, the date, the message
// without its line breaks) through one EVP_MAC context, then Base64.
void BM_SignText256ByEvp(benchmark::State& state) {
    const std::string text = Message256();
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_END};
    EVP_MAC_CTX_set_params(ctx, params);
    for (auto _ : state) {
        std::string signedText = "\n\n\n" + WideToAnsi(DateToString("dd/mm/yyyy", Now())) + "\n\n";
        for (char c : text) {
            if (c != '\r' && c != '\n') {
                signedText += c;
            }
        }
        signedText += '\n';
        unsigned char out[EVP_MAX_MD_SIZE];
        size_t length = 0;
        EVP_MAC_init(ctx, reinterpret_cast<const unsigned char*>(Key().data()), Key().size(), nullptr);
        EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(signedText.data()), signedText.size());
        EVP_MAC_final(ctx, out, &length, sizeof out);
        char base64[48];
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64), out, static_cast<int>(length));
        benchmark::DoNotOptimize(base64);
    }
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SignText256ByEvp);

void BM_MD5Of64(benchmark::State& state) {
    const std::string text(64, 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(MD5OfText(text));
    }
}
BENCHMARK(BM_MD5Of64);

void BM_MD5Of64ByEvp(benchmark::State& state) {
    const std::string text(64, 'x');
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    for (auto _ : state) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestInit_ex2(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, text.data(), text.size());
        EVP_DigestFinal_ex(ctx, out, &length);
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
}
BENCHMARK(BM_MD5Of64ByEvp);

} // namespace
