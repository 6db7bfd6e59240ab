#pragma once
// The forms of a whole model object: the encoded object (begin of list, its SaveToWriter, end of
// list), the binary object (its WriteBinary alone), their zlib-compressed byte arrays, the
// comma-delimited text form and the hexadecimal form; and the files that hold them.
// B is the buffer size of the value writer or reader.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Commun/Stream.h"
#include "Commun/StringList.h"

namespace oxbrow {

class IEncodedSerializable;
class IBinarySerializable;

// At the stream's position. The writers flush before they return.
void SaveToWriterObject(TStream& stream, const IEncodedSerializable& object, int B);
void LoadFromReaderObject(TStream& stream, IEncodedSerializable& object, int B);
void WriteBinaryObject(TStream& stream, const IBinarySerializable& object, int B);
void ReadBinaryObject(TStream& stream, IBinarySerializable& object, int B);

// Replaces the file, whole or not at all. When any step fails (making the new file, writing the
// object, putting the file in place), the whole save is done once more from an empty file; a
// second failure goes to the caller (the old file is then left as it was).
void SaveEncodedObjectToFile(const std::string& path, const IEncodedSerializable& object, int B);
// When the file cannot be opened, tries once more after 50 ms.
void LoadEncodedObjectFromFile(const std::string& path, IEncodedSerializable& object, int B);

// The strings of the encoded object joined as comma-delimited text, and back.
std::string EncodedObjectToText(const IEncodedSerializable& object, int B);
void EncodedObjectFromText(std::string_view text, IEncodedSerializable& object, int B);

// zlib level 9. The streams are read from position 0; a new stream is at position 0.
std::unique_ptr<TMemoryStream> EncodedObjectToCompressedStream(const IEncodedSerializable& object, int B);
void EncodedObjectFromCompressedStream(TStream& stream, IEncodedSerializable& object, int B);
TBytes EncodedObjectToCompressedBytes(const IEncodedSerializable& object, int B);
void EncodedObjectFromCompressedBytes(std::span<const uint8_t> bytes, IEncodedSerializable& object, int B);
std::unique_ptr<TMemoryStream> BinaryObjectToCompressedStream(const IBinarySerializable& object, int B);
void BinaryObjectFromCompressedStream(TStream& stream, IBinarySerializable& object, int B);
TBytes BinaryObjectToCompressedBytes(const IBinarySerializable& object, int B);
void BinaryObjectFromCompressedBytes(std::span<const uint8_t> bytes, IBinarySerializable& object, int B);

// Upper-case hexadecimal text of EncodedObjectToCompressedBytes.
std::string EncodedObjectToHex(const IEncodedSerializable& object, int B);

// From position 0: begin of list, strings up to the end-of-list marker, end of list.
TStringList ReadStringListFromStream(TStream& stream);
// Begin of list, every line as a string value, end of list; then back to position 0.
void WriteStringListToStream(const TStringList& list, TStream& stream);

} // namespace oxbrow
