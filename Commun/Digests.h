#pragma once
// MD5 digests in upper-case hexadecimal and the HMAC-SHA256 signature of server messages.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace oxbrow {

class TStream;

using TMD5Digest = std::array<uint8_t, 16>;

TMD5Digest MD5OfBuffer(const void* buffer, size_t count);
TMD5Digest MD5OfText(std::string_view text);
// The digest of the stream's whole content, read from position 0; the position is restored
// afterwards, also when reading fails (the read error is passed on).
TMD5Digest MD5OfStream(TStream& stream);
std::string MD5DigestToHex(const TMD5Digest& digest); // 32 upper-case hexadecimal digits
// n = -1 gives all 32 digits, any other n the first n of them.
std::string MD5HexOfText(std::string_view text, int n = -1);
std::string MD5HexOfStream(TStream& stream, int n = -1);
// The digest of the text followed by the two numbers in decimal.
std::string MD5HexOfTextAndNumbers(int64_t first, int64_t second, std::string_view text);

// The key of every message signature: the server's key, handed to the client as a setting.
// It is never logged or shown. Starts empty.
void SetSigningKey(std::string key);
std::string SigningKey();

// Builds the signature of a message: HMAC-SHA256 (algorithm 0, the only one handled) of six
// parts, each followed by the separator, encoded in standard Base64 (44 characters).
class THmacSignatureBuilder {
public:
    THmacSignatureBuilder() = default;
    THmacSignatureBuilder& Algorithm(int code);
    THmacSignatureBuilder& DatePart(std::string text);
    THmacSignatureBuilder& Key(std::string text);
    THmacSignatureBuilder& DataPart(std::string text);
    // Raises "HMAC Algorithm not handled" for an algorithm other than 0.
    std::string Sign() const;
    // The joined text that Sign signs.
    std::string TextToSign() const;

private:
    char separator_ = '\n';
    int algorithm_ = 0;
    std::string key_;
    std::string datePart_;
    std::string dataPart_;
};

std::string RemoveLineBreaks(std::string_view text); // without any CR or LF
// The signature of the text (line breaks removed) under the signing key and today's local date;
// n = -1 gives the whole signature, any other n its first n characters.
std::string SignText(std::string_view text, int n = -1);
// SignText of the stream's whole content, taken from position 0.
std::string SignStream(TStream& stream, int n = -1);

} // namespace oxbrow
