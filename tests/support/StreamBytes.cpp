/*
 * Makes value-stream bytes in two ways, by running real writers over a memory stream and by
 * appending type bytes and payloads by hand, and feeds bytes to real readers. The tag-form helpers
 * are layered on the value ones: WrittenEncoded goes through WrittenTags to WrittenValues, and
 * LoadEncoded through ReadTags to ReadValues, so those paths share one flush and one count of
 * unread bytes. WrittenObject and LoadObject go straight to the whole-object functions instead.
 */
#include "tests/support/StreamBytes.h"

#include <stdexcept>

#include "Commun/AnsiCoder.h"
#include "Commun/ObjectForms.h"
#include "Commun/Serializable.h"
#include "Commun/ValueStream.h"

namespace oxbrow::streambytes {

namespace {

constexpr int BufferSize = 1024;

// Lowest byte first: 300 in 4 bytes gives 44, 1, 0, 0. A negative number cast to unsigned by the
// caller keeps its two's complement bytes, so -2 in one byte gives 254.
void PutLE(TBytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

TBytes& Typed(TBytes& out, TValueType type, std::string_view text) {
    out.push_back(type);
    PutLE(out, static_cast<uint32_t>(text.size()), 4);
    return Raw(out, text);
}

} // namespace

TBytes WrittenEncoded(const IEncodedSerializable& object) {
    return WrittenTags([&](TAnsiEncodeWriter& writer) { object.SaveToWriter(writer); });
}

TBytes WrittenBinary(const IBinarySerializable& object) {
    return WrittenValues([&](TP_UTF8Writer& writer) { object.WriteBinary(writer); });
}

TBytes WrittenValues(const std::function<void(TP_UTF8Writer&)>& write, int bufferSize) {
    TMemoryStream stream;
    TP_UTF8Writer writer(stream, bufferSize);
    write(writer);
    // The bytes are taken while the writer is still alive, so whatever it holds in its buffer has
    // to reach the stream first.
    writer.FlushBuffer();
    return stream.Bytes();
}

TBytes WrittenTags(const std::function<void(TAnsiEncodeWriter&)>& write) {
    return WrittenValues([&](TP_UTF8Writer& values) {
        TAnsiEncodeWriter writer(values);
        write(writer);
    });
}

int64_t ReadValues(const TBytes& bytes, const std::function<void(TP_UTF8Reader&)>& read) {
    TMemoryStream stream(bytes);
    {
        // Released before the count: the reader sets the stream back to its last value.
        TP_UTF8Reader reader(stream, BufferSize);
        read(reader);
    }
    // Zero means that the reader used up all the bytes.
    return stream.GetSize() - stream.Position();
}

int64_t ReadTags(const TBytes& bytes, const std::function<void(TAnsiDecodeReader&)>& read) {
    return ReadValues(bytes, [&](TP_UTF8Reader& values) {
        TAnsiDecodeReader reader(values);
        read(reader);
    });
}

int64_t LoadEncoded(const TBytes& bytes, IEncodedSerializable& object,
                    const std::function<void(TAnsiDecodeReader&)>& after) {
    return ReadTags(bytes, [&](TAnsiDecodeReader& reader) {
        object.LoadFromReader(reader);
        // An empty std::function throws when called, so the default null must be tested for.
        if (after) {
            after(reader);
        }
    });
}

int64_t LoadBinary(const TBytes& bytes, IBinarySerializable& object) {
    return ReadValues(bytes, [&](TP_UTF8Reader& reader) { object.ReadBinary(reader); });
}

TBytes WrittenObject(const IEncodedSerializable& object) {
    TMemoryStream stream;
    SaveToWriterObject(stream, object, BufferSize);
    return stream.Bytes();
}

int64_t LoadObject(const TBytes& bytes, IEncodedSerializable& object) {
    TMemoryStream stream(bytes);
    LoadFromReaderObject(stream, object, BufferSize);
    return stream.GetSize() - stream.Position();
}

TBytes& Str(TBytes& out, std::string_view text) {
    // The length goes into a single byte: 256 would be cast to 0 and the text after it would be
    // read as further values.
    if (text.size() > 255) {
        throw std::invalid_argument("a short string holds at most 255 bytes");
    }
    out.push_back(vaString);
    out.push_back(static_cast<uint8_t>(text.size()));
    return Raw(out, text);
}

TBytes& LStr(TBytes& out, std::string_view text) {
    return Typed(out, vaLString, text);
}

TBytes& Utf8Str(TBytes& out, std::string_view utf8) {
    return Typed(out, vaUTF8String, utf8);
}

TBytes& Int(TBytes& out, int32_t value) {
    // The narrowest range is tried first: 127 takes one payload byte, 128 takes two (128, 0) and
    // 32768 takes four.
    if (value >= -128 && value <= 127) {
        out.push_back(vaInt8);
        PutLE(out, static_cast<uint32_t>(value), 1);
    } else if (value >= -32768 && value <= 32767) {
        out.push_back(vaInt16);
        PutLE(out, static_cast<uint32_t>(value), 2);
    } else {
        out.push_back(vaInt32);
        PutLE(out, static_cast<uint32_t>(value), 4);
    }
    return out;
}

TBytes& Float(TBytes& out, double value) {
    uint8_t extended[10];
    DoubleToExtended(value, extended);
    out.push_back(vaExtended);
    out.insert(out.end(), extended, extended + sizeof extended);
    return out;
}

TBytes& Bool(TBytes& out, bool value) {
    out.push_back(value ? vaTrue : vaFalse);
    return out;
}

TBytes& ListBegin(TBytes& out) {
    out.push_back(vaList);
    return out;
}

TBytes& ListEnd(TBytes& out) {
    out.push_back(vaNull);
    return out;
}

TBytes& LengthStr(TBytes& out, std::string_view text) {
    // The length is itself a typed integer, so the prefix grows with the text: 5 bytes of text get
    // a one-byte length, 200 bytes a two-byte one.
    return Raw(Int(out, static_cast<int32_t>(text.size())), text);
}

TBytes& Raw(TBytes& out, std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

TBytes& Raw(TBytes& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

TBytes Strs(std::initializer_list<std::string_view> texts) {
    TBytes out;
    for (std::string_view text : texts) {
        Str(out, text);
    }
    return out;
}

} // namespace oxbrow::streambytes
