/*
 * Turns serializable objects into files, comma text, compressed bytes or hex, and most of these
 * forms back into objects. Two pairs of routines do the real work: one wraps an object's encoded
 * values in a list, the other lets the object read or write its binary data directly. The
 * remaining functions chain one of these pairs with a memory stream and a compression, text or
 * file step. Stream position matters throughout: the basic loaders read from where the stream
 * stands, while the compressed-stream and string-list readers rewind first.
 */
#include "Commun/ObjectForms.h"

#include <chrono>
#include <thread>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/Serializable.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

constexpr int StringListBufferSize = 1024;

TBytes WholeStream(TStream& stream) {
    stream.SetPosition(0);
    return ReadStreamToBytes(stream, 65536);
}

} // namespace

// The values pass through two layers: the object writes to the encoder, which writes to the value
// writer on the stream. The list marks must match the ones LoadFromReaderObject expects.
void SaveToWriterObject(TStream& stream, const IEncodedSerializable& object, int B) {
    TP_UTF8Writer values(stream, B);
    TAnsiEncodeWriter writer(values);
    writer.WriteListBegin();
    object.SaveToWriter(writer);
    writer.WriteListEnd();
    // Callers use the stream's contents as soon as this returns, so buffered output has to reach
    // it here.
    writer.FlushBuffer();
}

// Does not rewind: a caller that has just written the stream must set its position back first.
void LoadFromReaderObject(TStream& stream, IEncodedSerializable& object, int B) {
    TP_UTF8Reader values(stream, B);
    TAnsiDecodeReader reader(values);
    reader.ReadListBegin();
    object.LoadFromReader(reader);
    reader.ReadListEnd();
}

// Unlike the encoded form, no list marks surround the data, so WriteBinary and ReadBinary must
// agree between themselves on where it ends.
void WriteBinaryObject(TStream& stream, const IBinarySerializable& object, int B) {
    TP_UTF8Writer writer(stream, B);
    object.WriteBinary(writer);
    writer.FlushBuffer();
}

void ReadBinaryObject(TStream& stream, IBinarySerializable& object, int B) {
    TP_UTF8Reader reader(stream, B);
    object.ReadBinary(reader);
}

void SaveEncodedObjectToFile(const std::string& path, const IEncodedSerializable& object, int B) {
    // The whole save (the file made, the object written, the file put in place) is tried once more
    // after an error, from a new empty file; an error of the second try goes to the caller.
    const auto save = [&] {
        TAtomicFileStream file(path);
        SaveToWriterObject(file, object, B);
        // Reached only once the whole object is written; an exception while saving skips it.
        file.Commit();
    };
    // SaveToWriter may run twice for one call, so it must be able to start again from the
    // beginning.
    try {
        save();
    } catch (const std::exception&) {
        save();
    }
}

void LoadEncodedObjectFromFile(const std::string& path, IEncodedSerializable& object, int B) {
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
    } catch (const EStreamError&) {
        // Only a failed open is retried, once, after 50 ms. Loading stays outside the try, so a
        // decoding error reaches the caller at once and the object is never loaded twice.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        file = std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
    }
    LoadFromReaderObject(*file, object, B);
}

std::string EncodedObjectToText(const IEncodedSerializable& object, int B) {
    TMemoryStream stream;
    SaveToWriterObject(stream, object, B);
    // Works because the encoded form is itself a list of strings, which can be read back without
    // knowing the object.
    return GetCommaText(ReadStringListFromStream(stream));
}

void EncodedObjectFromText(std::string_view text, IEncodedSerializable& object, int B) {
    TMemoryStream stream;
    WriteStringListToStream(ParseCommaText(text), stream);
    LoadFromReaderObject(stream, object, B);
}

std::unique_ptr<TMemoryStream> EncodedObjectToCompressedStream(const IEncodedSerializable& object, int B) {
    return std::make_unique<TMemoryStream>(EncodedObjectToCompressedBytes(object, B));
}

void EncodedObjectFromCompressedStream(TStream& stream, IEncodedSerializable& object, int B) {
    EncodedObjectFromCompressedBytes(WholeStream(stream), object, B);
}

TBytes EncodedObjectToCompressedBytes(const IEncodedSerializable& object, int B) {
    TMemoryStream plain;
    SaveToWriterObject(plain, object, B);
    return CompressBytes(plain.Bytes());
}

void EncodedObjectFromCompressedBytes(std::span<const uint8_t> bytes, IEncodedSerializable& object, int B) {
    TMemoryStream plain(DecompressBytes(bytes));
    LoadFromReaderObject(plain, object, B);
}

std::unique_ptr<TMemoryStream> BinaryObjectToCompressedStream(const IBinarySerializable& object, int B) {
    return std::make_unique<TMemoryStream>(BinaryObjectToCompressedBytes(object, B));
}

void BinaryObjectFromCompressedStream(TStream& stream, IBinarySerializable& object, int B) {
    BinaryObjectFromCompressedBytes(WholeStream(stream), object, B);
}

TBytes BinaryObjectToCompressedBytes(const IBinarySerializable& object, int B) {
    TMemoryStream plain;
    WriteBinaryObject(plain, object, B);
    return CompressBytes(plain.Bytes());
}

void BinaryObjectFromCompressedBytes(std::span<const uint8_t> bytes, IBinarySerializable& object, int B) {
    TMemoryStream plain(DecompressBytes(bytes));
    ReadBinaryObject(plain, object, B);
}

std::string EncodedObjectToHex(const IEncodedSerializable& object, int B) {
    return BytesToHex(EncodedObjectToCompressedBytes(object, B));
}

TStringList ReadStringListFromStream(TStream& stream) {
    stream.SetPosition(0);
    TP_UTF8Reader reader(stream, StringListBufferSize);
    TStringList list;
    reader.ReadListBegin();
    // Testing for the end before each read lets an empty list give an empty result.
    while (!reader.EndOfList()) {
        list.push_back(reader.ReadString());
    }
    reader.ReadListEnd();
    return list;
}

void WriteStringListToStream(const TStringList& list, TStream& stream) {
    {
        TP_UTF8Writer writer(stream, StringListBufferSize);
        writer.WriteListBegin();
        for (const std::string& line : list) {
            writer.WriteString(line);
        }
        writer.WriteListEnd();
        writer.FlushBuffer();
    }
    // Rewinds so that EncodedObjectFromText can load straight away. Writing began at the stream's
    // current position, so pass a stream standing at its start.
    stream.SetPosition(0);
}

} // namespace oxbrow
