#pragma once
// Value-stream bytes for tests: what an object writes in its tag form or its binary form, and the
// bytes of single values put together by hand, to compare with what was written or to feed a
// reader. The appenders write exactly the type byte and payload they are named for, whatever the
// writer would choose for that value.
//
//     using namespace oxbrow::streambytes;
//     TBytes expected;
//     Str(Str(expected, "*"), "1");
//     EXPECT_EQ(expected, WrittenEncoded(object));
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "Commun/Stream.h"

namespace oxbrow {

class IBinarySerializable;
class IEncodedSerializable;
class TAnsiDecodeReader;
class TAnsiEncodeWriter;
class TP_UTF8Reader;
class TP_UTF8Writer;

namespace streambytes {

// ---- What objects and writers write ----------------------------------------------------------

// What the object's SaveToWriter writes: its tag form without list markers around it.
TBytes WrittenEncoded(const IEncodedSerializable& object);
// What the object's WriteBinary writes.
TBytes WrittenBinary(const IBinarySerializable& object);
// What `write` puts through a value writer (buffered with bufferSize bytes), or through a
// tag-form writer over one.
TBytes WrittenValues(const std::function<void(TP_UTF8Writer&)>& write, int bufferSize = 1024);
TBytes WrittenTags(const std::function<void(TAnsiEncodeWriter&)>& write);

// The mirrors: `read` (or the object's LoadFromReader / ReadBinary) reads from the bytes through a
// value reader, or a tag-form reader over one. Each gives the number of bytes left unread.
int64_t ReadValues(const TBytes& bytes, const std::function<void(TP_UTF8Reader&)>& read);
int64_t ReadTags(const TBytes& bytes, const std::function<void(TAnsiDecodeReader&)>& read);
// LoadEncoded hands the reader on to `after`, when given, for what follows the object.
int64_t LoadEncoded(const TBytes& bytes, IEncodedSerializable& object,
                    const std::function<void(TAnsiDecodeReader&)>& after = nullptr);
int64_t LoadBinary(const TBytes& bytes, IBinarySerializable& object);

// The whole-object form that Commun/ObjectForms.h writes to files and streams: the tag form
// between list markers, and its mirror.
TBytes WrittenObject(const IEncodedSerializable& object);
int64_t LoadObject(const TBytes& bytes, IEncodedSerializable& object);

// ---- Values by hand (each appends to `out` and gives it back) --------------------------------

// Type 6: a 1-byte length, then the bytes (at most 255).
TBytes& Str(TBytes& out, std::string_view text);
// Type 12: a 4-byte length, then the bytes.
TBytes& LStr(TBytes& out, std::string_view text);
// Type 20: a 4-byte length, then the bytes as given (UTF-8).
TBytes& Utf8Str(TBytes& out, std::string_view utf8);
// Type 2, 3 or 4: the smallest that holds the value, as the writer chooses.
TBytes& Int(TBytes& out, int32_t value);
// Type 5: the 10-byte extended form of the value.
TBytes& Float(TBytes& out, double value);
// Type 9 or 8.
TBytes& Bool(TBytes& out, bool value);
// Type 1 and type 0.
TBytes& ListBegin(TBytes& out);
TBytes& ListEnd(TBytes& out);
// The binary form's length string: the length as an integer value, then the bytes.
TBytes& LengthStr(TBytes& out, std::string_view text);
// Bytes as they are, no type byte.
TBytes& Raw(TBytes& out, std::span<const uint8_t> bytes);
TBytes& Raw(TBytes& out, std::string_view bytes);

// Short strings (type 6), one after the other.
TBytes Strs(std::initializer_list<std::string_view> texts);

} // namespace streambytes
} // namespace oxbrow
