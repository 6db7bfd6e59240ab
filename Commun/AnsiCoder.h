#pragma once
// The tag form's writer and reader: only strings (plain or coded), raw bytes and list markers,
// over a value writer or reader that they either borrow or own.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

class TP_UTF8Writer;
class TP_UTF8Reader;

class TAnsiEncodeWriter {
public:
    // Writes through a value writer that the caller keeps.
    explicit TAnsiEncodeWriter(TP_UTF8Writer& writer);
    // Writes through a value writer that it frees with itself.
    explicit TAnsiEncodeWriter(std::unique_ptr<TP_UTF8Writer> writer);
    ~TAnsiEncodeWriter();
    TAnsiEncodeWriter(const TAnsiEncodeWriter&) = delete;
    TAnsiEncodeWriter& operator=(const TAnsiEncodeWriter&) = delete;

    void WritePlainString(std::string_view text);
    void WriteCodedString(std::string_view text); // EncodeTextSafe of the text; empty stays empty
    void WriteBytes(const void* buffer, int64_t count);
    void WriteListBegin();
    void WriteListEnd();
    void FlushBuffer();
    // The count, then each item, all as plain strings (decimal / general float text).
    void WriteIntegerArray(std::span<const int32_t> values);
    void WriteFloatArray(std::span<const double> values);
    // The count as a plain string, then each text as a coded string.
    void WriteStringArray(std::span<const std::string> values);

    TP_UTF8Writer& Writer() { return *writer_; }

private:
    std::unique_ptr<TP_UTF8Writer> owned_;
    TP_UTF8Writer* writer_;
};

class TAnsiDecodeReader {
public:
    // Reads through a value reader that the caller keeps.
    explicit TAnsiDecodeReader(TP_UTF8Reader& reader);
    // Reads through a value reader that it frees with itself.
    explicit TAnsiDecodeReader(std::unique_ptr<TP_UTF8Reader> reader);
    ~TAnsiDecodeReader();
    TAnsiDecodeReader(const TAnsiDecodeReader&) = delete;
    TAnsiDecodeReader& operator=(const TAnsiDecodeReader&) = delete;

    std::string ReadPlainString();
    std::string ReadCodedString(); // the stored string through DecodeText
    void ReadBytes(void* buffer, int64_t count);
    void ReadListBegin();
    void ReadListEnd();
    // A plain count, then that many items. EConvertError for a text that is not a number,
    // EReadError for a count that the data left cannot hold.
    std::vector<int32_t> ReadIntegerArray();
    std::vector<double> ReadFloatArray();
    std::vector<std::string> ReadStringArray();

    TP_UTF8Reader& Reader() { return *reader_; }

private:
    std::unique_ptr<TP_UTF8Reader> owned_;
    TP_UTF8Reader* reader_;
};

} // namespace oxbrow
