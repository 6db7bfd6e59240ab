/*
 * Checks MD5 digests, their hexadecimal text and the HMAC-SHA256 message signature against fixed
 * expected values. The stream tests compare a stream's digest with that of the same bytes given as
 * text, and check the position left behind after success and after a failed read. The signature
 * tests depend on two pieces of process-wide state, the signing key and the clock, because
 * SignText reads both; their fixture sets them before each test and resets them afterwards.
 */
#include "Commun/Digests.h"

#include <gtest/gtest.h>

#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/Stream.h"

namespace oxbrow {
namespace {

TDateTime FixedDay() {
    return EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);
}
TDateTime NextDay() {
    return EncodeDateTime(2024, 3, 16, 8, 0, 0, 0);
}

// Signing key and clock for the signature tests; both restored afterwards.
class SignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSigningKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
        // The date is part of the signed text, so a signature equals a constant only while the
        // clock is pinned.
        SetNowClock(&FixedDay);
    }
    void TearDown() override {
        SetSigningKey("");
        SetNowClock(nullptr);
    }
};

TEST(MD5Test, KnownDigestsInUpperCaseHex) {
    EXPECT_EQ(MD5HexOfText(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5HexOfText("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5HexOfText("abc", 10), "900150983C");
    EXPECT_EQ(MD5HexOfText("abc", 0), "");
    // A length beyond the 32 digits returns them all, as Cut only ever shortens.
    EXPECT_EQ(MD5HexOfText("abc", 40), "900150983CD24FB0D6963F7D28E17F72");
    // The text followed by the first, then the second number: "abc123".
    EXPECT_EQ(MD5HexOfTextAndNumbers(12, 3, "abc"), "E99A18C428CB38D5F260853678922E03");
    const TMD5Digest digest = MD5OfBuffer("abc", 3);
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
}

TEST(MD5Test, StreamIsHashedWholeFromStartAndKeepsItsPosition) {
    // 10000 bytes exceed the 4096-byte block of ReadWhole, so the digest is fed by at least three
    // reads.
    std::string text(10000, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    TMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
    stream.SetPosition(5000);
    EXPECT_EQ(MD5HexOfStream(stream), MD5HexOfText(text));
    EXPECT_EQ(stream.Position(), 5000);
    EXPECT_EQ(MD5HexOfStream(stream, 10), MD5HexOfText(text, 10));
}

// A stream whose reads fail after the first block.
class FailingStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    int64_t Read(void* buffer, int64_t count) override {
        if (reads_++ > 0)
            throw EStreamError("read failed");
        return TMemoryStream::Read(buffer, count);
    }

private:
    int reads_ = 0;
};

TEST(MD5Test, ReadErrorPassesOnWithPositionRestored) {
    // 9000 bytes cannot arrive in one block, so a second read is needed and meets the error.
    FailingStream stream(std::vector<uint8_t>(9000, 1));
    stream.SetPosition(123);
    EXPECT_THROW(MD5OfStream(stream), EStreamError);
    EXPECT_EQ(stream.Position(), 123);
}

TEST(HmacSignatureTest, BuilderSignsTheSixJoinedParts) {
    THmacSignatureBuilder builder;
    builder.Algorithm(0)
        .DatePart("15/03/2024")
        .Key("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")
        .DataPart("line oneline two");
    // Empty parts still bring their separator: three before the date, and one more after the
    // date's own.
    EXPECT_EQ(builder.TextToSign(), "\n\n\n15/03/2024\n\nline oneline two\n");
    // Computed independently: the HMAC-SHA256 of that text under that key, in Base64.
    EXPECT_EQ(builder.Sign(), "IoX5gRfjoBp73pk4faslAxCMeIHnS8GUFntd0oILErA=");
    // 32 bytes make 4 * ((32 + 2) / 3) = 44 characters.
    EXPECT_EQ(builder.Sign().size(), 44u);
}

TEST(HmacSignatureTest, UnknownAlgorithmRaises) {
    THmacSignatureBuilder builder;
    // Algorithm only stores the code; the refusal comes when Sign runs.
    builder.Algorithm(1).Key("k");
    try {
        builder.Sign();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "HMAC Algorithm not handled");
    }
}

TEST(HmacSignatureTest, RemoveLineBreaksDropsEveryCrAndLf) {
    EXPECT_EQ(RemoveLineBreaks("a\r\nb\rc\nd"), "abcd");
}

TEST_F(SignatureTest, SignTextUsesTodaysDateAndIgnoresLineBreaks) {
    EXPECT_EQ(SignText("line one\r\nline two"), "IoX5gRfjoBp73pk4faslAxCMeIHnS8GUFntd0oILErA=");
    EXPECT_EQ(SignText("line oneline two"), SignText("line one\r\nline two"));
    EXPECT_EQ(SignText("line one\r\nline two", 8), "IoX5gRfj");
    // Only the date part changes, from 15/03/2024 to 16/03/2024.
    SetNowClock(&NextDay);
    EXPECT_EQ(SignText("line one\r\nline two"), "Gz0srWfUpPSsHV47I1aDRRbDH0Q6fNR9ZCEAu60g0BA=");
}

TEST_F(SignatureTest, SignStreamSignsTheWholeContentFromTheStart) {
    const std::string text = "line one\r\nline two";
    TMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
    // From the end there is nothing left to read, so a matching signature shows that the content
    // is taken from position 0.
    stream.Seek(0, TSeekOrigin::soEnd);
    EXPECT_EQ(SignStream(stream), "IoX5gRfjoBp73pk4faslAxCMeIHnS8GUFntd0oILErA=");
    EXPECT_EQ(SignStream(stream, 4), "IoX5");
}

} // namespace
} // namespace oxbrow
