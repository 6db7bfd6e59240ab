/*
 * Checks the binary value format by comparing what TP_UTF8Writer produces with literal bytes and
 * by reading those bytes back through TP_UTF8Reader. A value starts with a type byte, and the
 * numbers after it are stored low byte first. Other tests feed hand-made, damaged or cut input and
 * expect EReadError instead of a wrong value. The readers mostly get a 16-byte buffer, so longer
 * values have to cross its edge. The two AnsiCoder tests cover the text coding laid over the same
 * values.
 */
#include "Commun/ValueStream.h"

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/Stream.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {

namespace {

using namespace streambytes;

// The 255, 256 and 300 character strings below exceed these 64 bytes, so the compared bytes come
// from both the buffered and the direct path.
TBytes Written(const std::function<void(TP_UTF8Writer&)>& write) {
    return WrittenValues(write, 64); // small enough that long values bypass the buffer
}

// Type and length bytes, then the text.
TBytes Cat(TBytes head, std::string_view tail) {
    // Raw appends to the vector it is given. head is a copy taken by value, so the caller's bytes
    // stay as they were.
    return Raw(head, tail);
}

// Doubles are compared by bit pattern where == is too weak: it calls 0.0 and -0.0 equal, and a NaN
// unequal to itself.
uint64_t Bits(double d) {
    return std::bit_cast<uint64_t>(d);
}

// Builds the ten bytes by hand: the 64-bit significand low byte first, then 16 bits with the sign
// on top and an exponent biased by 16383. The value is significand * 2^(exponent - 16383 - 63), so
// 1 << 63 with 0x3FFF gives 1.0.
double ExtendedOf(uint64_t significand, uint16_t signAndExponent) {
    uint8_t raw[10];
    for (int i = 0; i < 8; ++i) {
        raw[i] = static_cast<uint8_t>(significand >> (8 * i));
    }
    raw[8] = static_cast<uint8_t>(signAndExponent);
    raw[9] = static_cast<uint8_t>(signAndExponent >> 8);
    return ExtendedToDouble(raw);
}

} // namespace

// Types 2, 3 and 4 carry one, two and four signed bytes. The cases sit on both sides of each
// limit: 127 fits one byte, while 128 needs two because 0x80 alone reads back as -128.
TEST(ValueStream, IntegersTakeTheSmallestWidthThatHoldsThem) {
    struct Case {
        int32_t value;
        TBytes bytes;
    };
    const Case cases[] = {
        {0, {2, 0x00}},
        {127, {2, 0x7F}},
        {128, {3, 0x80, 0x00}},
        {-128, {2, 0x80}},
        {-129, {3, 0x7F, 0xFF}},
        {32767, {3, 0xFF, 0x7F}},
        {32768, {4, 0x00, 0x80, 0x00, 0x00}},
        {-32768, {3, 0x00, 0x80}},
        {-32769, {4, 0xFF, 0x7F, 0xFF, 0xFF}},
        {std::numeric_limits<int32_t>::min(), {4, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes, Written([&](TP_UTF8Writer& w) { w.WriteInteger(c.value); })) << c.value;
        // The reader gets the literal bytes, not the writer's output, so matching mistakes in the
        // two cannot cancel out.
        TMemoryStream stream(c.bytes);
        TP_UTF8Reader reader(stream, 16);
        EXPECT_EQ(c.value, reader.ReadInteger());
    }
}

// Type 5 is followed by ten bytes. For -2.5 = -1.25 * 2^1 the significand starts with 0xA0, and
// the exponent 16383 + 1 = 0x4000 with the sign bit gives 0xC000, stored as 00 C0. The smallest
// denormal, 2^-1074, becomes a normalized value with exponent 16383 - 1074 = 0x3BCD.
TEST(ValueStream, FloatsAreTenByteExtendedValues) {
    struct Case {
        double value;
        TBytes bytes;
    };
    const Case cases[] = {
        {1.0, {5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {-2.5, {5, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
        {0.1, {5, 0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
        {std::numeric_limits<double>::denorm_min(), {5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}},
        {-0.0, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
        {INFINITY, {5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes, Written([&](TP_UTF8Writer& w) { w.WriteFloat(c.value); })) << c.value;
        TMemoryStream stream(c.bytes);
        TP_UTF8Reader reader(stream, 16);
        EXPECT_EQ(Bits(c.value), Bits(reader.ReadFloat())) << c.value;
    }
}

// Stored doubles must come back bit for bit. The fixed list holds the edges that random patterns
// rarely hit: both zeros, infinities, NaNs with their sign and payload, the largest and smallest
// normal values, and denormals.
TEST(ValueStream, EveryDoubleGoesThroughTheExtendedCodecUnchanged) {
    std::vector<uint64_t> patterns = {
        Bits(0.0),
        Bits(-0.0),
        Bits(INFINITY),
        Bits(-INFINITY),
        0x7FF8000000000000,
        0xFFF0000000000001,
        Bits(std::numeric_limits<double>::max()),
        Bits(std::numeric_limits<double>::min()),
        0x000FFFFFFFFFFFFF,
        0x8000000000000001,
        0x0000000000000002,
        0x0008000000000000,
    };
    // A fixed seed makes a failure repeatable. It must not be zero, because the shifts and xors
    // below would then yield zero forever.
    uint64_t seed = 0x9E3779B97F4A7C15;
    for (int i = 0; i < 20000; ++i) { // random bit patterns over the whole range
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        patterns.push_back(seed);
    }
    for (uint64_t bits : patterns) {
        uint8_t raw[10];
        DoubleToExtended(std::bit_cast<double>(bits), raw);
        EXPECT_EQ(bits, Bits(ExtendedToDouble(raw))) << std::hex << bits;
    }
}

// Ten-byte values can be larger, smaller and finer than a double can hold. Overflow gives
// infinity, underflow gives zero, both with the sign kept, and the bits that do not fit are
// rounded to nearest, ties to even.
TEST(ValueStream, ExtendedValuesOutsideTheDoubleRangeRoundSensibly) {
    // The top significand bit is the explicit leading 1, so this alone stands for 1.0 times the
    // power of two.
    const uint64_t one = uint64_t{1} << 63;
    EXPECT_EQ(INFINITY, ExtendedOf(one, 0x7FFE)); // far too large
    EXPECT_EQ(-INFINITY, ExtendedOf(one, 0xFFFE));
    EXPECT_EQ(Bits(0.0), Bits(ExtendedOf(one, 0x0001))); // far too small
    EXPECT_EQ(Bits(-0.0), Bits(ExtendedOf(one, 0x8001)));
    // 0x43FE is exponent 1023, the highest a double has. Rounding the all-ones significand carries
    // into 2^1024, which no longer fits.
    EXPECT_EQ(INFINITY, ExtendedOf(~uint64_t{0}, 0x43FE)); // rounds up past DBL_MAX
    // The set bit lies among the 11 that a double drops. Simply cutting them off would leave a
    // zero fraction, which is infinity and not NaN.
    EXPECT_TRUE(std::isnan(ExtendedOf(one | 1, 0x7FFF)));  // NaN payload below double's bits
    // 2^-1075 is half the smallest denormal: a tie, rounded to even (zero); a bit more rounds up.
    EXPECT_EQ(Bits(0.0), Bits(ExtendedOf(one, 16383 - 1075)));
    EXPECT_EQ(uint64_t{1}, Bits(ExtendedOf(one | 1, 16383 - 1075)));
    // The value lies halfway between patterns 1 and 2, and 2 is the even one.
    EXPECT_EQ(uint64_t{2}, Bits(ExtendedOf(one | (one >> 1), 16383 - 1074))); // 1.5 units: tie to even
    // In the normal range: 1 + 2^-53 is a tie (to 1), 1 + 3 * 2^-54 rounds up.
    EXPECT_EQ(1.0, ExtendedOf(one | (uint64_t{1} << 10), 0x3FFF));
    // One step of a double near 1.0 is 2^11 = 2048 in this significand. 3 << 9 is 1536, three
    // quarters of a step, so it rounds up; the 1 << 10 above is exactly half.
    EXPECT_EQ(std::nextafter(1.0, 2.0), ExtendedOf(one | (uint64_t{3} << 9), 0x3FFF));
    // The leading bit is not set here: 3 * 2^(63 - 63) is 3.0, so the reader must not take that
    // bit for granted.
    EXPECT_EQ(3.0, ExtendedOf(uint64_t{3}, 16383 + 63)); // an unnormal reads by its value
}

// Type 6 has a one-byte length and type 12 a four-byte one, so the form changes between 255 and
// 256 characters. Text with characters beyond ASCII goes out as UTF-8 under type 20 and comes back
// in the code page.
TEST(ValueStream, StringsChooseShortLongOrUTF8Form) {
    const std::string s255(255, 'a');
    const std::string s256(256, 'b');
    struct Case {
        std::string text;
        TBytes bytes;
    };
    // The type 20 length counts UTF-8 bytes, not characters: in the last case three letters, two
    // bytes for 0xE9 and three for 0x80 make 8.
    const Case cases[] = {
        {"", {6, 0}},
        {"Home", Cat({6, 4}, "Home")},
        {s255, Cat({6, 255}, s255)},
        {s256, Cat({12, 0x00, 0x01, 0, 0}, s256)},
        {"\xE9", {20, 2, 0, 0, 0, 0xC3, 0xA9}},
        {"caf\xE9\x80", Cat({20, 8, 0, 0, 0}, "caf\xC3\xA9\xE2\x82\xAC")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes, Written([&](TP_UTF8Writer& w) { w.WriteString(c.text); })) << c.text;
        TMemoryStream stream(c.bytes);
        TP_UTF8Reader reader(stream, 16);
        EXPECT_EQ(c.text, reader.ReadString());
    }
}

TEST(ValueStream, ReaderAcceptsTheReadOnlyTypes) {
    // The length after type 18 counts 16-bit units, so 2 stands for four bytes of text.
    TMemoryStream stream(TBytes{18, 2,    0,    0,    0,    0xE9, 0x00, 0x41, 0x00, // wide "éA"
                                19, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // 2^32 as Int64
                                2,  7});
    TP_UTF8Reader reader(stream, 16);
    EXPECT_EQ("\xE9"
              "A",
              reader.ReadString());
    // ReadFloat also takes integer types and widens them; 2^32 is exact in a double.
    EXPECT_EQ(4294967296.0, reader.ReadFloat());
    EXPECT_EQ(7.0, reader.ReadFloat()); // a float read where an integer was written
}

// The markers are single bytes with no payload: 1 opens a list, 0 closes it, 8 is false and 9 is
// true.
TEST(ValueStream, BooleansListsAndEndOfList) {
    const TBytes bytes = Written([](TP_UTF8Writer& w) {
        w.WriteListBegin();
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteListEnd();
    });
    EXPECT_EQ((TBytes{1, 9, 8, 0}), bytes);
    TMemoryStream stream(bytes);
    TP_UTF8Reader reader(stream, 16);
    reader.ReadListBegin();
    EXPECT_FALSE(reader.EndOfList());
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    // EndOfList looks at the next type byte without consuming it, so ReadListEnd must still follow
    // to take the 0.
    EXPECT_TRUE(reader.EndOfList());
    reader.ReadListEnd();
}

// The readers do not convert between unrelated types: text is not parsed as a number, and a
// boolean is neither text nor a float.
TEST(ValueStream, AValueOfAnotherTypeRaisesTheReadError) {
    struct Case {
        TBytes bytes;
        std::function<void(TP_UTF8Reader&)> read;
    };
    const Case cases[] = {
        {{2, 5}, [](TP_UTF8Reader& r) { r.ReadBoolean(); }}, // no silent false with a byte left behind
        {{6, 1, 'x'}, [](TP_UTF8Reader& r) { r.ReadInteger(); }},
        {{9}, [](TP_UTF8Reader& r) { r.ReadString(); }},
        {{8}, [](TP_UTF8Reader& r) { r.ReadFloat(); }},
        {{0}, [](TP_UTF8Reader& r) { r.ReadListBegin(); }},
        {{7, 1, 'x'}, [](TP_UTF8Reader& r) { r.SkipValue(); }}, // a type the format does not have
    };
    for (const Case& c : cases) {
        TMemoryStream stream(c.bytes);
        TP_UTF8Reader reader(stream, 16);
        // The cast prints the type byte as a number; a uint8_t would be streamed as a character.
        EXPECT_THROW(c.read(reader), EReadError) << int(c.bytes[0]);
    }
}

// The bytes are a list holding "ab" and an empty list, then the integer 9. ReadListEnd meets the
// opening 1, skips through the matching 0 and throws. The reader is then at a value boundary, so
// the next read gives 9 and not the middle of the list.
TEST(ValueStream, AListMarkerOfTheWrongTypeSkipsThatValueWhole) {
    TMemoryStream stream(TBytes{1, 6, 2, 'a', 'b', 1, 0, 0, 2, 9});
    TP_UTF8Reader reader(stream, 16);
    EXPECT_THROW(reader.ReadListEnd(), EReadError) << "the nested list is skipped with it";
    EXPECT_EQ(9, reader.ReadInteger());
}

// The values are picked for their forms: a four-byte integer, a float, and short, long and UTF-8
// strings. The cuts therefore fall inside type bytes, lengths and payloads.
TEST(ValueStream, TruncatedInputRaisesTheReadErrorAtEveryCut) {
    const TBytes whole = Written([](TP_UTF8Writer& w) {
        w.WriteListBegin();
        w.WriteInteger(100000);
        w.WriteFloat(0.5);
        w.WriteString("abc");
        w.WriteString(std::string(300, 'z'));
        w.WriteString("\xE9t\xE9");
        w.WriteListEnd();
    });
    // The complete stream is left out, since it reads without error. At the longest cut only the
    // closing 0 is missing, and ReadListEnd has to notice that.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TMemoryStream stream(TBytes(whole.begin(), whole.begin() + cut));
        TP_UTF8Reader reader(stream, 16);
        EXPECT_THROW(
            {
                reader.ReadListBegin();
                reader.ReadInteger();
                reader.ReadFloat();
                reader.ReadString();
                reader.ReadString();
                reader.ReadString();
                reader.ReadListEnd();
            },
            EReadError)
            << "cut at " << cut;
    }
}

// A length is checked against the bytes that remain. Trusting the first case would mean asking for
// 2 GB on behalf of six bytes of input.
TEST(ValueStream, LengthsAndCountsBeyondTheDataAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        TBytes bytes;
        std::function<void(TP_UTF8Reader&)> read;
    };
    // Lengths are signed, so four 0xFF bytes mean -1, and so does the count 0xFF in the string
    // array. The wide string claims 2^30 units; doubled to bytes that is 2^31, one more than a
    // signed 32-bit number holds.
    const Case cases[] = {
        {"long string", {12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, [](TP_UTF8Reader& r) { r.ReadString(); }},
        {"negative length", {12, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, [](TP_UTF8Reader& r) { r.ReadString(); }},
        {"utf-8 string", {20, 0x00, 0x00, 0x00, 0x40}, [](TP_UTF8Reader& r) { r.ReadString(); }},
        {"wide string", {18, 0x00, 0x00, 0x00, 0x40, 'a', 0}, [](TP_UTF8Reader& r) { r.ReadString(); }},
        {"skipped string", {12, 0x00, 0x00, 0x00, 0x40}, [](TP_UTF8Reader& r) { r.SkipValue(); }},
        {"length string", {4, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, [](TP_UTF8Reader& r) { ReadLengthString(r); }},
        {"integer array",
         {4, 0x00, 0x00, 0x00, 0x10, 2, 1},
         [](TP_UTF8Reader& r) { ReadIntegerArrayBinary(r); }},
        {"float array", {4, 0x00, 0x00, 0x00, 0x10}, [](TP_UTF8Reader& r) { ReadFloatArrayBinary(r); }},
        {"string array", {2, 0xFF}, [](TP_UTF8Reader& r) { ReadStringArrayBinary(r); }},
        {"raw bytes",
         {1, 2, 3},
         [](TP_UTF8Reader& r) {
             // Raw bytes have no length of their own: eight are asked for and three exist. The
             // read must throw and not return a partly filled buffer.
             uint8_t out[8];
             r.Read(out, 8);
         }},
    };
    for (const Case& c : cases) {
        TMemoryStream stream(c.bytes);
        TP_UTF8Reader reader(stream, 16);
        EXPECT_THROW(c.read(reader), EReadError) << c.what;
    }
}

// A reader may fetch more than it hands out, so on destruction it moves the stream back over the
// unread part. Another reader can then carry on from there.
TEST(ValueStream, AReleasedReaderLeavesTheStreamJustAfterTheLastValueConsumed) {
    TMemoryStream stream;
    {
        // All 53 bytes fit in this buffer, so the inner block matters: the writer has to be
        // destroyed, and so flushed, before the stream is read.
        TP_UTF8Writer writer(stream, 1024);
        writer.WriteInteger(1);
        writer.WriteString("first");
        writer.WriteInteger(2);
        writer.WriteString(std::string(40, 'x'));
    }
    stream.SetPosition(0);
    {
        TP_UTF8Reader reader(stream, 1024); // buffers the whole stream
        EXPECT_EQ(1, reader.ReadInteger());
        EXPECT_EQ("first", reader.ReadString());
    }
    // Two bytes for the integer, and seven for "first": type, length and five characters. Without
    // the move back the position would be 53, the end of the stream.
    EXPECT_EQ(2 + 7, stream.Position());
    {
        TP_UTF8Reader reader(stream, 16); // a small buffer: long values are read past it
        EXPECT_EQ(2, reader.ReadInteger());
        EXPECT_EQ(std::string(40, 'x'), reader.ReadString());
    }
    EXPECT_EQ(stream.GetSize(), stream.Position());
}

// These helpers write a count as an ordinary integer value and then the elements. Integers and
// floats keep their type bytes, while strings are a length and raw bytes.
TEST(ValueStream, BinaryFormHelpers) {
    const std::vector<int32_t> ints = {0, -1, 70000};
    const std::vector<double> floats = {0.25, -3.0};
    const std::vector<std::string> texts = {"", "x\xE9"};
    const TBytes bytes = Written([&](TP_UTF8Writer& w) {
        WriteLengthString(w, "ab");
        WriteIntegerArrayBinary(w, ints);
        WriteFloatArrayBinary(w, floats);
        WriteStringArrayBinary(w, texts);
    });
    // The length string: an integer value and the raw bytes, no type byte before them.
    EXPECT_EQ((TBytes{2, 2, 'a', 'b', 2, 3, 2, 0, 2, 0xFF, 4, 0x70, 0x11, 0x01, 0x00}),
              TBytes(bytes.begin(), bytes.begin() + 15));
    // The count 2, then length 0 for the empty text, then length 2 with 'x' and 0xE9. The code
    // page byte is stored as it is, not turned into UTF-8.
    EXPECT_EQ((TBytes{2, 2, 2, 0, 2, 2, 'x', 0xE9}), TBytes(bytes.end() - 8, bytes.end()));
    TMemoryStream stream(bytes);
    TP_UTF8Reader reader(stream, 16);
    EXPECT_EQ("ab", ReadLengthString(reader));
    EXPECT_EQ(ints, ReadIntegerArrayBinary(reader));
    EXPECT_EQ(floats, ReadFloatArrayBinary(reader));
    EXPECT_EQ(texts, ReadStringArrayBinary(reader));
}

// The coder writes everything except raw bytes as strings, numbers and array counts included. The
// test pins the exact strings first and then reads them back in the same order.
TEST(AnsiCoder, CodedStringsArraysAndBytes) {
    TMemoryStream stream;
    {
        // An owned value writer is flushed and freed with the coder.
        TAnsiEncodeWriter writer(std::make_unique<TP_UTF8Writer>(stream, 64));
        writer.WriteCodedString("");
        writer.WriteCodedString("a&b");
        writer.WritePlainString("$raw");
        writer.WriteIntegerArray(std::vector<int32_t>{});
        writer.WriteIntegerArray(std::vector<int32_t>{-5, 300});
        writer.WriteFloatArray(std::vector<double>{0.1, 1e20});
        writer.WriteStringArray(std::vector<std::string>{"Home", ""});
        writer.WriteBytes("\x01\x02", 2);
    }
    // "a&b" is marked by a leading & and its own & becomes &38;. Array texts get a leading $,
    // while an empty one stays empty. WritePlainString adds nothing, so the $ of "$raw" belongs to
    // the text and comes back with it.
    TBytes expected =
        Strs({"", "&a&38;b", "$raw", "0", "2", "-5", "300", "2", "0.1", "1E20", "2", "$Home", ""});
    // WriteBytes puts out neither type nor length, so the two bytes simply end the stream and the
    // reader must know how many to ask for.
    Raw(expected, "\x01\x02");
    EXPECT_EQ(expected, stream.Bytes());

    stream.SetPosition(0);
    TP_UTF8Reader values(stream, 64);
    TAnsiDecodeReader reader(values);
    EXPECT_EQ("", reader.ReadCodedString());
    EXPECT_EQ("a&b", reader.ReadCodedString());
    EXPECT_EQ("$raw", reader.ReadPlainString());
    EXPECT_TRUE(reader.ReadIntegerArray().empty());
    EXPECT_EQ((std::vector<int32_t>{-5, 300}), reader.ReadIntegerArray());
    EXPECT_EQ((std::vector<double>{0.1, 1e20}), reader.ReadFloatArray());
    EXPECT_EQ((std::vector<std::string>{"Home", ""}), reader.ReadStringArray());
    uint8_t raw[2];
    reader.ReadBytes(raw, 2);
    EXPECT_EQ(2, raw[1]);
}

// Two different failures: a count that is not a number is a conversion error, while a well-formed
// count with too little data behind it is a read error.
TEST(AnsiCoder, ArrayCountsAreCheckedAgainstTheData) {
    EXPECT_THROW(ReadTags(Strs({"1x0"}), [](TAnsiDecodeReader& r) { r.ReadIntegerArray(); }), EConvertError);
    EXPECT_THROW(ReadTags(Strs({"999999999", "1"}), [](TAnsiDecodeReader& r) { r.ReadStringArray(); }),
                 EReadError);
}

} // namespace oxbrow
