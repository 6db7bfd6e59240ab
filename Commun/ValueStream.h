#pragma once
// The value stream: the byte format under every stored and exchanged object. Each value is one
// type byte and its payload, little-endian. TP_UTF8Writer writes it, TP_UTF8Reader reads it back
// without trusting it: a value of another type, a length or count the data cannot hold, or data
// that ends inside a value raises EReadError.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

class TStream;

enum TValueType : uint8_t {
    vaNull = 0, // end of list
    vaList = 1, // begin of list
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5, // 80-bit extended float, 10 bytes
    vaString = 6,   // 1-byte length, 8-bit text
    vaFalse = 8,
    vaTrue = 9,
    vaLString = 12,    // 4-byte length, 8-bit text
    vaWString = 18,    // 4-byte count of UTF-16 units (read only)
    vaInt64 = 19,      // read only, where a float is read
    vaUTF8String = 20, // 4-byte length, UTF-8
};

// The 10-byte 80-bit extended format (64-bit significand with explicit leading bit, 15-bit
// exponent biased by 16383, sign in the top bit of the last byte), converted bit by bit.
// Every double, denormals, signed zeros, infinities and NaNs included, goes there and back
// unchanged; an extended beyond the double range reads as an infinity or rounds to a denormal
// or zero (round to nearest, ties to even).
void DoubleToExtended(double value, uint8_t out[10]);
double ExtendedToDouble(const uint8_t in[10]);

class TP_UTF8Writer {
public:
    // Writes at the stream's position through a buffer of bufferSize bytes.
    TP_UTF8Writer(TStream& stream, int bufferSize);
    // Writes out what is buffered; call FlushBuffer first to see a write error.
    ~TP_UTF8Writer();
    TP_UTF8Writer(const TP_UTF8Writer&) = delete;
    TP_UTF8Writer& operator=(const TP_UTF8Writer&) = delete;

    void WriteInteger(int32_t value); // type 2, 3 or 4, the smallest that holds it
    void WriteBoolean(bool value);    // type 9 or 8
    void WriteFloat(double value);    // type 5
    // Type 6 or 12 for a text of characters below 128, else type 20 with its UTF-8 form.
    void WriteString(std::string_view text);
    void WriteListBegin();
    void WriteListEnd();
    void Write(const void* buffer, int64_t count); // raw bytes, no type byte
    void FlushBuffer();

private:
    void WriteType(TValueType type);
    void Put(const void* data, size_t count);

    TStream& stream_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
};

class TP_UTF8Reader {
public:
    // Reads from the stream's position through a buffer of bufferSize bytes.
    TP_UTF8Reader(TStream& stream, int bufferSize);
    // Sets the stream back to just after the last value consumed.
    ~TP_UTF8Reader();
    TP_UTF8Reader(const TP_UTF8Reader&) = delete;
    TP_UTF8Reader& operator=(const TP_UTF8Reader&) = delete;

    int32_t ReadInteger();    // types 2, 3, 4
    bool ReadBoolean();       // types 8, 9
    double ReadFloat();       // type 5, or an integer of type 2, 3, 4 or 19
    std::string ReadString(); // types 6, 12 as they are; 18, 20 converted to the code page
    // Expect type 1 / type 0; another value is skipped whole before EReadError is raised.
    void ReadListBegin();
    void ReadListEnd();
    bool EndOfList();                       // whether the next type byte is 0, without consuming it
    TValueType NextValue();                 // the next type byte, not consumed
    TValueType ReadValue();                 // the next type byte, consumed
    void SkipValue();                       // the next value whole (a list with everything up to its end)
    void Read(void* buffer, int64_t count); // raw bytes

    // Bytes left between the reading point and the end of the stream.
    int64_t BytesLeft();
    // EReadError unless count items of at least minItemSize bytes each can still follow.
    void CheckCount(int64_t count, int64_t minItemSize);

private:
    uint8_t ReadByte();
    void Take(void* out, size_t count);
    void Refill();
    std::string TakeString(int64_t length);

    TStream& stream_;
    std::vector<uint8_t> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
};

// The binary form's helpers, on the value writer and reader directly.
void WriteLengthString(TP_UTF8Writer& writer, std::string_view text); // integer length, raw bytes
std::string ReadLengthString(TP_UTF8Reader& reader);
void WriteIntegerArrayBinary(TP_UTF8Writer& writer, std::span<const int32_t> values);
std::vector<int32_t> ReadIntegerArrayBinary(TP_UTF8Reader& reader);
void WriteFloatArrayBinary(TP_UTF8Writer& writer, std::span<const double> values);
std::vector<double> ReadFloatArrayBinary(TP_UTF8Reader& reader);
void WriteStringArrayBinary(TP_UTF8Writer& writer, std::span<const std::string> values);
std::vector<std::string> ReadStringArrayBinary(TP_UTF8Reader& reader);

} // namespace oxbrow
