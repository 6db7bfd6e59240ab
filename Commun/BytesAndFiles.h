#pragma once
// Byte arrays, zlib compression, hexadecimal text and whole-file reads and writes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Commun/Stream.h"

namespace oxbrow {

// The whole content from position 0 as 8-bit text.
std::string StreamToString(TStream& stream);
// Writes the bytes at the stream's position.
void WriteBytesToStream(std::span<const uint8_t> bytes, TStream& stream);
// Reads from the stream's position to its end, blockSize bytes at a time.
TBytes ReadStreamToBytes(TStream& stream, int blockSize);

// Creates or replaces the file with the bytes, whole or not at all; EStreamError on failure.
void SaveBytesToFile(std::span<const uint8_t> bytes, const std::string& path);
// The whole file; opened for reading only when readOnly is set, else for reading and writing
// (so that a read-only file fails to open). EStreamError when it cannot be opened or read.
TBytes LoadFileToBytes(const std::string& path, bool readOnly);

// zlib format (header and Adler-32 trailer) at the highest level, 9.
TBytes CompressBytes(std::span<const uint8_t> bytes);
// The most bytes DecompressBytes gives unless told otherwise: more is no data of ours, but a few
// bytes of a damaged or hostile stream that would inflate until memory runs out.
inline constexpr size_t MaxDecompressedBytes = size_t{1} << 30;
// Inflates a zlib stream; EReadError for damaged or truncated data, and for data that inflates
// beyond the limit (nothing more is inflated then).
TBytes DecompressBytes(std::span<const uint8_t> bytes, size_t limit = MaxDecompressedBytes);

// The bytes without the first and the last; empty for fewer than two bytes.
TBytes DropFirstAndLastByte(std::span<const uint8_t> bytes);
// Appends count bytes of source from start (count 0: from start to the end of source);
// EListError for a range outside the source.
void AppendBytes(TBytes& target, std::span<const uint8_t> source, int start, int count);

// Upper-case hexadecimal, two digits per byte.
std::string ByteToHex(uint8_t value);
std::string BytesToHex(std::span<const uint8_t> bytes);
// One byte per pair of digits (either case); a last odd digit is ignored. EConvertError for a
// character that is not a hexadecimal digit.
TBytes HexToBytes(std::string_view text);
// The value of hexadecimal digits through HexToDecimalText: 32-bit, wrapping ("FFFFFFFF" is -1);
// EConvertError likewise.
int32_t HexToInt(std::string_view text);

// Creates or replaces the file with the text, whole or not at all. When the file cannot be
// created, tries once more after 100 ms; EStreamError when that fails too.
void WriteTextFile(std::string_view text, const std::string& path);
// The whole file as text; when it cannot be opened, tries once more after 100 ms; the empty
// text when that fails too.
std::string ReadTextFile(const std::string& path);

} // namespace oxbrow
