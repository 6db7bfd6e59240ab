/*
 * Converts values to and from a compact tagged byte stream, and doubles to and from the 10-byte
 * extended format by bit manipulation. On the writing side, typed calls build a type byte and
 * payload and pass them through one buffer, which goes to the stream when it fills, on request or
 * at destruction. On the reading side, a buffer window between pos_ and end_ is refilled as it
 * empties, so the stream itself usually stands ahead of the reading point until the reader is
 * destroyed. Both classes hold the stream by reference and use it in their destructors, so it must
 * outlive them. The binary helpers at the end put a count or length first and check it against the
 * remaining bytes before allocating.
 */
#include "Commun/ValueStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"

namespace oxbrow {

namespace {

// Keeps the buffer from being empty whatever size is asked for: WriteType stores a byte right
// after a flush, and the reader takes an empty refill to mean the end of the data.
constexpr size_t MinBufferSize = 16;

// Being noreturn, these helpers can close a switch or a function that must return a value.
[[noreturn]] void RaiseTruncated() {
    throw EReadError("Stream read error: the data ends inside a value");
}

[[noreturn]] void RaiseWrongType(const char* expected, int found) {
    throw EReadError(std::string("Invalid property value: ") + expected +
                     " expected, the stream holds value type " + IntToStr(found));
}

[[noreturn]] void RaiseUnknownType(int found) {
    throw EReadError("Invalid stream data: unknown value type " + IntToStr(found));
}

// Stores just the low bytes of the value and drops the rest, so a negative number cast to unsigned
// keeps its two's complement form: -2 in one byte is FE, in two bytes FE FF.
void PutLE(uint8_t* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint64_t GetLE(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

// The loop variable is unsigned on purpose: where plain char is signed, bytes from 0x80 up would
// be negative and the comparison would miss them.
bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------- extended codec

namespace {

constexpr uint64_t DoubleFractionMask = (uint64_t{1} << 52) - 1;
// The extended format stores the leading 1 of the significand, which a normal double merely
// implies, so it is added on the way out and masked off on the way back.
constexpr uint64_t ExtendedIntegerBit = uint64_t{1} << 63;
constexpr int ExtendedBias = 16383;
constexpr int DoubleBias = 1023;

void PutExtended(uint8_t out[10], bool negative, int exponent, uint64_t significand) {
    PutLE(out, significand, 8);
    const uint16_t top = static_cast<uint16_t>((negative ? 0x8000 : 0) | (exponent & 0x7FFF));
    PutLE(out + 8, top, 2);
}

} // namespace

// Splits the double into sign, exponent and fraction and rebiases the exponent. Shifting the
// 52-bit fraction left by 11 places it directly below the explicit leading bit. For 1.0 the
// exponent 1023 becomes 16383 and the significand is just the leading bit. No bits are lost, so no
// rounding is needed here.
void DoubleToExtended(double value, uint8_t out[10]) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & DoubleFractionMask;
    if (exponent == 0x7FF) { // infinity or NaN (payload kept)
        PutExtended(out, negative, 0x7FFF, ExtendedIntegerBit | (fraction << 11));
    } else if (exponent != 0) {
        PutExtended(out, negative, exponent - DoubleBias + ExtendedBias,
                    ExtendedIntegerBit | (fraction << 11));
    } else if (fraction == 0) {
        PutExtended(out, negative, 0, 0);
    } else {
        // A denormal double is fraction * 2^-1074; the extended range holds it normalised.
        const int shift = std::countl_zero(fraction);
        // The shift moves the highest set bit to bit 63 and the exponent drops by the same amount.
        // For the smallest denormal, fraction 1, the shift is 63 and the exponent 16383 - 1074 =
        // 15309, which again stands for 2^-1074.
        PutExtended(out, negative, ExtendedBias + 63 - 1074 - shift, fraction << shift);
    }
}

// Normalises the significand, then picks the result by the true exponent of its leading bit:
// infinity above the double range, a rounded normal double within it, a rounded denormal or zero
// below it. The sign is kept in all of these cases.
double ExtendedToDouble(const uint8_t in[10]) {
    uint64_t significand = GetLE(in, 8);
    const auto top = static_cast<uint16_t>(GetLE(in + 8, 2));
    const uint64_t sign = static_cast<uint64_t>(top >> 15) << 63;
    const int exponent = top & 0x7FFF;

    if (exponent == 0x7FFF) {
        const uint64_t fraction = (significand & ~ExtendedIntegerBit) >> 11;
        if ((significand & ~ExtendedIntegerBit) == 0) {
            return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
        }
        // A NaN keeps as much of its payload as fits, and stays a NaN.
        return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52) |
                                     (fraction != 0 ? fraction : uint64_t{1} << 51));
    }
    // Must come before the normalisation: a zero significand has no leading bit, and its
    // countl_zero of 64 would be an invalid shift count.
    if (significand == 0) {
        return std::bit_cast<double>(sign);
    }
    // value = significand * 2^(e - 16383 - 63), with e = 1 for the extended denormals.
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    // For 1.0 this is 16383 - 16383 - 0 = 0. A significand whose leading bit is not at the top
    // lowers the result by the places it was shifted.
    const int unbiased = std::max(exponent, 1) - ExtendedBias - shift; // of the leading bit

    if (unbiased > DoubleBias) {
        return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
    }
    if (unbiased >= 1 - DoubleBias) {
        // Normal double: keep 53 of the 64 bits, round to nearest, ties to even.
        uint64_t mantissa = significand >> 11;
        const uint64_t rest = significand & 0x7FF;
        // The 11 dropped bits are compared with 0x400, half a unit of the last kept bit. Exactly
        // half rounds up only when the mantissa is odd, which makes it even.
        if (rest > 0x400 || (rest == 0x400 && (mantissa & 1) != 0)) {
            ++mantissa;
        }
        int biased = unbiased + DoubleBias;
        // Rounding up a mantissa of all ones carries into bit 53. Halving it and raising the
        // exponent gives the same value, and for the largest exponent that step ends in infinity.
        if (mantissa == (uint64_t{1} << 53)) {
            mantissa >>= 1;
            ++biased;
            if (biased >= 0x7FF) {
                return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
            }
        }
        return std::bit_cast<double>(sign | (static_cast<uint64_t>(biased) << 52) |
                                     (mantissa & DoubleFractionMask));
    }
    // Below the normal range: count units of 2^-1074. The leading bit is worth 2^unbiased, so
    // the significand is shifted right by (-1074 - (unbiased - 63)) places.
    const int drop = -1074 - (unbiased - 63);
    // At a drop of 64 the leading bit is worth 2^-1075, exactly half the smallest denormal.
    // Anything further down is less than half and rounds to zero.
    if (drop > 64) {
        return std::bit_cast<double>(sign);
    }
    uint64_t units;
    uint64_t rest;
    uint64_t half;
    // Shifting a 64-bit value by 64 is undefined in C++, so this case is written out. A
    // significand of exactly 2^63 is a tie and goes to the even 0; a larger one rounds up to one
    // unit.
    if (drop == 64) {
        units = 0;
        rest = significand;
        half = uint64_t{1} << 63;
    } else {
        units = significand >> drop;
        rest = significand & ((uint64_t{1} << drop) - 1);
        half = uint64_t{1} << (drop - 1);
    }
    if (rest > half || (rest == half && (units & 1) != 0)) {
        ++units; // may carry into the smallest normal, which the bit pattern expresses as it is
    }
    return std::bit_cast<double>(sign | units);
}

// ------------------------------------------------------------------------------- TP_UTF8Writer

TP_UTF8Writer::TP_UTF8Writer(TStream& stream, int bufferSize)
    : stream_(stream), buffer_(std::max<size_t>(MinBufferSize, bufferSize > 0 ? bufferSize : 0)) {}

TP_UTF8Writer::~TP_UTF8Writer() {
    try {
        FlushBuffer();
    } catch (...) {
        // A destructor cannot report; writers that must know flush first.
    }
}

void TP_UTF8Writer::FlushBuffer() {
    if (used_ == 0) {
        return;
    }
    const size_t count = used_;
    // Cleared before the write, so that if WriteBuffer throws, a later flush or the destructor
    // does not send the same bytes a second time. The bytes of the failed write are no longer
    // held.
    used_ = 0;
    stream_.WriteBuffer(buffer_.data(), static_cast<int64_t>(count));
}

// Buffered bytes are flushed before anything that does not fit, which keeps the output in order.
// Data at least as large as the whole buffer then goes straight to the stream. With a 16-byte
// buffer holding 10, a Put of 11 flushes the 10 and buffers the 11, while a Put of 20 flushes and
// writes directly.
void TP_UTF8Writer::Put(const void* data, size_t count) {
    if (used_ + count > buffer_.size()) {
        FlushBuffer();
        if (count >= buffer_.size()) {
            stream_.WriteBuffer(data, static_cast<int64_t>(count));
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, data, count);
    used_ += count;
}

void TP_UTF8Writer::WriteType(TValueType type) {
    if (used_ >= buffer_.size()) {
        FlushBuffer();
    }
    buffer_[used_++] = type;
}

// The ranges are those of signed types, so 127 is stored as 02 7F, but 200 needs two payload
// bytes: 03 C8 00.
void TP_UTF8Writer::WriteInteger(int32_t value) {
    uint8_t bytes[5];
    int size;
    if (value >= -128 && value <= 127) {
        bytes[0] = vaInt8;
        size = 1;
    } else if (value >= -32768 && value <= 32767) {
        bytes[0] = vaInt16;
        size = 2;
    } else {
        bytes[0] = vaInt32;
        size = 4;
    }
    PutLE(bytes + 1, static_cast<uint32_t>(value), size);
    Put(bytes, static_cast<size_t>(size) + 1);
}

void TP_UTF8Writer::WriteBoolean(bool value) {
    WriteType(value ? vaTrue : vaFalse);
}

void TP_UTF8Writer::WriteFloat(double value) {
    uint8_t bytes[11];
    bytes[0] = vaExtended;
    DoubleToExtended(value, bytes + 1);
    Put(bytes, sizeof bytes);
}

// Text is taken to be in the 8-bit code page. Text with high bytes is converted, and marked as
// UTF-8 only if the conversion changed it; otherwise its bytes are stored as 8-bit text, which
// ReadString returns without conversion.
void TP_UTF8Writer::WriteString(std::string_view text) {
    std::string utf8;
    TValueType type;
    if (!IsAscii(text)) {
        utf8 = AnsiToUtf8(text);
        if (utf8 != text) {
            // The view now points into utf8, which is declared outside this block so that it lives
            // until the final Put.
            text = utf8;
            type = vaUTF8String;
        } else {
            type = text.size() <= 255 ? vaString : vaLString;
        }
    } else {
        type = text.size() <= 255 ? vaString : vaLString;
    }
    // Checked after the conversion, as the UTF-8 form can be longer than the text passed in. The
    // limit is that of the signed 32-bit length that ReadString expects.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw EStreamError("Stream write error: a string of more than 2 GB cannot be stored");
    }
    uint8_t head[5];
    head[0] = type;
    // The short form has a single length byte, hence the limit of 255; a text of 256 bytes takes
    // the 5-byte head.
    if (type == vaString) {
        head[1] = static_cast<uint8_t>(text.size());
        Put(head, 2);
    } else {
        PutLE(head + 1, text.size(), 4);
        Put(head, 5);
    }
    Put(text.data(), text.size());
}

void TP_UTF8Writer::WriteListBegin() {
    WriteType(vaList);
}

void TP_UTF8Writer::WriteListEnd() {
    WriteType(vaNull);
}

void TP_UTF8Writer::Write(const void* buffer, int64_t count) {
    if (count > 0) {
        Put(buffer, static_cast<size_t>(count));
    }
}

// ------------------------------------------------------------------------------- TP_UTF8Reader

TP_UTF8Reader::TP_UTF8Reader(TStream& stream, int bufferSize)
    : stream_(stream), buffer_(std::max<size_t>(MinBufferSize, bufferSize > 0 ? bufferSize : 0)) {}

// The stream has been read ahead to end_, so it is moved back by the unread bytes. With 16 bytes
// buffered and 6 consumed, it goes back 10, and whoever uses the stream next continues at the
// right place.
TP_UTF8Reader::~TP_UTF8Reader() {
    if (end_ > pos_) {
        try {
            stream_.Seek(-static_cast<int64_t>(end_ - pos_), TSeekOrigin::soCurrent);
        } catch (...) {
            // A destructor cannot report; the stream stays after the buffered bytes.
        }
    }
}

// Overwrites the buffer, so it may be called only when all buffered bytes are consumed. Both
// positions are reset before the read, so an exception from the stream leaves an empty window, not
// stale bytes. An end_ of 0 afterwards tells the caller that no data came.
void TP_UTF8Reader::Refill() {
    pos_ = 0;
    end_ = 0;
    const int64_t n = stream_.Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    end_ = n > 0 ? static_cast<size_t>(n) : 0;
}

uint8_t TP_UTF8Reader::ReadByte() {
    if (pos_ == end_) {
        Refill();
        if (end_ == 0) {
            RaiseTruncated();
        }
    }
    return buffer_[pos_++];
}

// Uses up the buffered bytes first, then fetches the rest either directly or through the buffer.
// If the data ends early, it raises after part of the output has been filled and those bytes
// consumed.
void TP_UTF8Reader::Take(void* out, size_t count) {
    auto* dst = static_cast<uint8_t*>(out);
    size_t avail = end_ - pos_;
    if (count <= avail) {
        std::memcpy(dst, buffer_.data() + pos_, count);
        pos_ += count;
        return;
    }
    std::memcpy(dst, buffer_.data() + pos_, avail);
    pos_ = end_;
    dst += avail;
    count -= avail;
    // A remainder as large as the buffer or larger is read straight into the destination, which
    // saves a copy. The loop is needed because a stream may return fewer bytes than asked for.
    if (count >= buffer_.size()) {
        pos_ = end_ = 0;
        while (count > 0) {
            const int64_t n = stream_.Read(dst, static_cast<int64_t>(count));
            if (n <= 0) {
                RaiseTruncated();
            }
            dst += n;
            count -= static_cast<size_t>(n);
        }
        return;
    }
    while (count > 0) {
        Refill();
        if (end_ == 0) {
            RaiseTruncated();
        }
        // A refill may bring less than is needed, or more; the surplus stays in the buffer for the
        // next call, since pos_ is set just after the part copied.
        const size_t n = std::min(count, end_);
        std::memcpy(dst, buffer_.data(), n);
        pos_ = n;
        dst += n;
        count -= n;
    }
}

// The stream's position is already past the buffered bytes, so these are added to what the stream
// itself has left. A position beyond the stream's size counts as nothing left.
int64_t TP_UTF8Reader::BytesLeft() {
    const int64_t streamLeft = stream_.GetSize() - stream_.Position();
    return static_cast<int64_t>(end_ - pos_) + std::max<int64_t>(0, streamLeft);
}

// Meant to be called before memory is allocated for count items. It divides the bytes available
// instead of multiplying the count, which could overflow: with 9 bytes left and items of 2, at
// most 9 / 2 = 4 fit and a count of 5 raises. The buffered bytes are tried first, to avoid asking
// the stream for its size.
void TP_UTF8Reader::CheckCount(int64_t count, int64_t minItemSize) {
    if (count < 0) {
        throw EReadError("Invalid stream data: negative count " + IntToStr(count));
    }
    minItemSize = std::max<int64_t>(minItemSize, 1);
    if (count == 0 || count <= static_cast<int64_t>(end_ - pos_) / minItemSize) {
        return;
    }
    const int64_t left = BytesLeft();
    if (count > left / minItemSize) {
        throw EReadError("Invalid stream data: " + IntToStr(count) + " items of " + IntToStr(minItemSize) +
                         " byte(s) or more cannot fit in the " + IntToStr(left) + " bytes left");
    }
}

std::string TP_UTF8Reader::TakeString(int64_t length) {
    if (length < 0) {
        throw EReadError("Invalid stream data: negative string length " + IntToStr(length));
    }
    // The length is compared with the data left before the string is allocated, so a false length
    // raises an error instead of claiming up to 2 GB.
    if (length > static_cast<int64_t>(end_ - pos_)) {
        const int64_t left = BytesLeft();
        if (length > left) {
            throw EReadError("Invalid stream data: a string of " + IntToStr(length) +
                             " bytes cannot fit in the " + IntToStr(left) + " bytes left");
        }
    }
    std::string text(static_cast<size_t>(length), '\0');
    Take(text.data(), text.size());
    return text;
}

// Refills if needed but leaves pos_ on the type byte. The list methods rely on this when they
// consume that byte with a plain ++pos_. At the end of the data it raises, and so does EndOfList,
// which calls it.
TValueType TP_UTF8Reader::NextValue() {
    if (pos_ == end_) {
        Refill();
        if (end_ == 0) {
            RaiseTruncated();
        }
    }
    return static_cast<TValueType>(buffer_[pos_]);
}

TValueType TP_UTF8Reader::ReadValue() {
    return static_cast<TValueType>(ReadByte());
}

bool TP_UTF8Reader::EndOfList() {
    return NextValue() == vaNull;
}

// The casts to signed types of the stored width restore the sign: the payload FF of a vaInt8 gives
// -1, not 255. For another type the type byte has been consumed when the error is raised, but its
// payload has not.
int32_t TP_UTF8Reader::ReadInteger() {
    const uint8_t type = ReadByte();
    uint8_t bytes[4];
    switch (type) {
    case vaInt8:
        Take(bytes, 1);
        return static_cast<int8_t>(bytes[0]);
    case vaInt16:
        Take(bytes, 2);
        return static_cast<int16_t>(GetLE(bytes, 2));
    case vaInt32:
        Take(bytes, 4);
        return static_cast<int32_t>(static_cast<uint32_t>(GetLE(bytes, 4)));
    default:
        RaiseWrongType("an integer", type);
    }
}

bool TP_UTF8Reader::ReadBoolean() {
    const uint8_t type = ReadByte();
    if (type == vaTrue) {
        return true;
    }
    if (type == vaFalse) {
        return false;
    }
    RaiseWrongType("a boolean", type);
}

double TP_UTF8Reader::ReadFloat() {
    const uint8_t type = ReadByte();
    uint8_t bytes[10];
    switch (type) {
    case vaExtended:
        Take(bytes, 10);
        return ExtendedToDouble(bytes);
    case vaInt8:
        Take(bytes, 1);
        return static_cast<int8_t>(bytes[0]);
    case vaInt16:
        Take(bytes, 2);
        return static_cast<int16_t>(GetLE(bytes, 2));
    case vaInt32:
        Take(bytes, 4);
        return static_cast<int32_t>(static_cast<uint32_t>(GetLE(bytes, 4)));
    case vaInt64:
        Take(bytes, 8);
        // A double holds integers exactly up to 2^53; larger 64-bit values may be rounded here.
        return static_cast<double>(static_cast<int64_t>(GetLE(bytes, 8)));
    default:
        RaiseWrongType("a float", type);
    }
}

std::string TP_UTF8Reader::ReadString() {
    const uint8_t type = ReadByte();
    uint8_t bytes[4];
    switch (type) {
    case vaString:
        return TakeString(ReadByte());
    case vaLString:
        Take(bytes, 4);
        // The length is read as signed, so one with the top bit set becomes negative and is
        // refused by TakeString.
        return TakeString(static_cast<int32_t>(static_cast<uint32_t>(GetLE(bytes, 4))));
    case vaUTF8String:
        Take(bytes, 4);
        return Utf8ToAnsi(TakeString(static_cast<int32_t>(static_cast<uint32_t>(GetLE(bytes, 4)))));
    case vaWString: {
        Take(bytes, 4);
        const int32_t units = static_cast<int32_t>(static_cast<uint32_t>(GetLE(bytes, 4)));
        // The length counts 2-byte units, so half the 32-bit maximum is the most whose byte size
        // still fits a signed 32-bit length.
        if (units < 0 || units > std::numeric_limits<int32_t>::max() / 2) {
            throw EReadError("Invalid stream data: wide string of " + IntToStr(units) + " characters");
        }
        const std::string raw = TakeString(int64_t{units} * 2);
        std::u16string wide(static_cast<size_t>(units), u'\0');
        for (size_t i = 0; i < wide.size(); ++i) {
            // Each unit is put together from its two bytes, which gives the same result whatever
            // the byte order of the machine.
            wide[i] = static_cast<char16_t>(GetLE(reinterpret_cast<const uint8_t*>(raw.data()) + 2 * i, 2));
        }
        return WideToAnsi(wide);
    }
    default:
        RaiseWrongType("a string", type);
    }
}

void TP_UTF8Reader::ReadListBegin() {
    const uint8_t type = NextValue();
    if (type == vaList) {
        ++pos_;
        return;
    }
    // The type was only peeked at, so SkipValue starts on the whole value. A caller that catches
    // the error finds the reader at the value after it.
    SkipValue();
    RaiseWrongType("a begin of list", type);
}

void TP_UTF8Reader::ReadListEnd() {
    const uint8_t type = NextValue();
    if (type == vaNull) {
        ++pos_;
        return;
    }
    SkipValue();
    RaiseWrongType("an end of list", type);
}

// Nested lists are followed with a depth counter, not recursion, so deep nesting does not use up
// the stack. For the bytes 01 02 05 00 the depth goes to 1, the integer is passed over, and the
// end mark brings it back to 0, which ends the loop. An end mark met at depth 0 counts as one
// value and is consumed.
void TP_UTF8Reader::SkipValue() {
    int64_t depth = 0;
    do {
        const uint8_t type = ReadByte();
        uint8_t bytes[4];
        int64_t skip = 0;
        switch (type) {
        case vaList:
            ++depth;
            break;
        case vaNull:
            if (depth > 0) {
                --depth;
            }
            break;
        case vaFalse:
        case vaTrue:
            break;
        case vaInt8:
            skip = 1;
            break;
        case vaInt16:
            skip = 2;
            break;
        case vaInt32:
            skip = 4;
            break;
        case vaInt64:
            skip = 8;
            break;
        case vaExtended:
            skip = 10;
            break;
        case vaString:
            skip = ReadByte();
            break;
        case vaLString:
        case vaUTF8String:
            Take(bytes, 4);
            skip = static_cast<int32_t>(static_cast<uint32_t>(GetLE(bytes, 4)));
            break;
        case vaWString:
            Take(bytes, 4);
            skip = int64_t{static_cast<int32_t>(static_cast<uint32_t>(GetLE(bytes, 4)))} * 2;
            break;
        default:
            RaiseUnknownType(type);
        }
        // A negative size comes from a 4-byte length with its top bit set. The stream is asked for
        // its size only when the value reaches beyond the buffer.
        if (skip < 0 || (skip > static_cast<int64_t>(end_ - pos_) && skip > BytesLeft())) {
            throw EReadError("Invalid stream data: a value of " + IntToStr(skip) +
                             " bytes goes beyond the end");
        }
        while (skip > 0) {
            if (pos_ == end_) {
                Refill();
                if (end_ == 0) {
                    RaiseTruncated();
                }
            }
            const size_t n = std::min(static_cast<size_t>(skip), end_ - pos_);
            pos_ += n;
            skip -= static_cast<int64_t>(n);
        }
    } while (depth > 0);
}

void TP_UTF8Reader::Read(void* buffer, int64_t count) {
    if (count <= 0) {
        return;
    }
    // Tested before any byte is taken, so a request for more than is left raises without moving
    // the reading point.
    if (count > static_cast<int64_t>(end_ - pos_) && count > BytesLeft()) {
        RaiseTruncated();
    }
    Take(buffer, static_cast<size_t>(count));
}

// ------------------------------------------------------------------------------- binary helpers

void WriteLengthString(TP_UTF8Writer& writer, std::string_view text) {
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw EStreamError("Stream write error: a string of more than 2 GB cannot be stored");
    }
    writer.WriteInteger(static_cast<int32_t>(text.size()));
    writer.Write(text.data(), static_cast<int64_t>(text.size()));
}

// Reverses WriteLengthString, whose output for "abc" is 02 03 61 62 63: an ordinary integer value,
// then the bytes with no code page conversion.
std::string ReadLengthString(TP_UTF8Reader& reader) {
    const int32_t length = reader.ReadInteger();
    if (length < 0) {
        throw EReadError("Invalid stream data: negative string length " + IntToStr(length));
    }
    reader.CheckCount(length, 1);
    std::string text(static_cast<size_t>(length), '\0');
    reader.Read(text.data(), length);
    return text;
}

void WriteIntegerArrayBinary(TP_UTF8Writer& writer, std::span<const int32_t> values) {
    writer.WriteInteger(static_cast<int32_t>(values.size()));
    for (int32_t v : values) {
        writer.WriteInteger(v);
    }
}

std::vector<int32_t> ReadIntegerArrayBinary(TP_UTF8Reader& reader) {
    const int32_t count = reader.ReadInteger();
    // The shortest stored integer is a type byte and one payload byte, hence 2. The call also
    // refuses a negative count, which the cast to size_t below would turn into a huge size.
    reader.CheckCount(count, 2);
    std::vector<int32_t> values(static_cast<size_t>(count));
    for (int32_t& v : values) {
        v = reader.ReadInteger();
    }
    return values;
}

void WriteFloatArrayBinary(TP_UTF8Writer& writer, std::span<const double> values) {
    writer.WriteInteger(static_cast<int32_t>(values.size()));
    for (double v : values) {
        writer.WriteFloat(v);
    }
}

std::vector<double> ReadFloatArrayBinary(TP_UTF8Reader& reader) {
    const int32_t count = reader.ReadInteger();
    // The minimum is 2 although WriteFloat writes 11 bytes, because ReadFloat also accepts
    // integers, the smallest of which takes 2.
    reader.CheckCount(count, 2);
    std::vector<double> values(static_cast<size_t>(count));
    for (double& v : values) {
        v = reader.ReadFloat();
    }
    return values;
}

void WriteStringArrayBinary(TP_UTF8Writer& writer, std::span<const std::string> values) {
    writer.WriteInteger(static_cast<int32_t>(values.size()));
    for (const std::string& v : values) {
        WriteLengthString(writer, v);
    }
}

std::vector<std::string> ReadStringArrayBinary(TP_UTF8Reader& reader) {
    const int32_t count = reader.ReadInteger();
    // An empty string takes 2 bytes, 02 00, as its length is stored as an integer value.
    reader.CheckCount(count, 2);
    std::vector<std::string> values(static_cast<size_t>(count));
    for (std::string& v : values) {
        v = ReadLengthString(reader);
    }
    return values;
}

} // namespace oxbrow
