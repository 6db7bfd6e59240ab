/*
 * Writes and reads values as a flat run of strings, raw bytes and list markers by passing each
 * call on to a value writer or reader. Numbers travel as text, and an array is its item count
 * followed by its items. Nothing here records which kind of string was written, so a reader must
 * make the matching calls in the same order as the writer did.
 */
#include "Commun/AnsiCoder.h"

#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringCoding.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// The smallest string value: a type byte and a length byte.
constexpr int64_t MinStringSize = 2;

// Checks the count against the data left before a caller sizes a vector by it, so a damaged count
// fails here and not in a huge allocation. At MinStringSize bytes an item, a count of 10 needs at
// least 20 bytes.
int32_t ReadCount(TAnsiDecodeReader& coder) {
    const int32_t count = StrToInt(coder.ReadPlainString());
    coder.Reader().CheckCount(count, MinStringSize);
    return count;
}

} // namespace

// --------------------------------------------------------------------------- TAnsiEncodeWriter

TAnsiEncodeWriter::TAnsiEncodeWriter(TP_UTF8Writer& writer) : writer_(&writer) {}

// writer_ takes its address from owned_, not from the moved-from parameter; this relies on owned_
// being declared first in the class.
TAnsiEncodeWriter::TAnsiEncodeWriter(std::unique_ptr<TP_UTF8Writer> writer)
    : owned_(std::move(writer)), writer_(owned_.get()) {}

// Defined here because the header only forward-declares TP_UTF8Writer, and unique_ptr needs the
// complete type to free it.
TAnsiEncodeWriter::~TAnsiEncodeWriter() = default;

void TAnsiEncodeWriter::WritePlainString(std::string_view text) {
    writer_->WriteString(text);
}

void TAnsiEncodeWriter::WriteCodedString(std::string_view text) {
    writer_->WriteString(EncodeTextSafe(text));
}

void TAnsiEncodeWriter::WriteBytes(const void* buffer, int64_t count) {
    writer_->Write(buffer, count);
}

void TAnsiEncodeWriter::WriteListBegin() {
    writer_->WriteListBegin();
}

void TAnsiEncodeWriter::WriteListEnd() {
    writer_->WriteListEnd();
}

void TAnsiEncodeWriter::FlushBuffer() {
    writer_->FlushBuffer();
}

// The values 7 and -2 go out as three strings, "2", "7" and "-2"; an empty array is just "0".
void TAnsiEncodeWriter::WriteIntegerArray(std::span<const int32_t> values) {
    WritePlainString(IntToStr(static_cast<int64_t>(values.size())));
    for (int32_t v : values) {
        WritePlainString(IntToStr(v));
    }
}

void TAnsiEncodeWriter::WriteFloatArray(std::span<const double> values) {
    WritePlainString(IntToStr(static_cast<int64_t>(values.size())));
    for (double v : values) {
        WritePlainString(FloatToStr(v));
    }
}

// The count stays plain even though the items are coded, because ReadCount reads it with
// ReadPlainString.
void TAnsiEncodeWriter::WriteStringArray(std::span<const std::string> values) {
    WritePlainString(IntToStr(static_cast<int64_t>(values.size())));
    for (const std::string& v : values) {
        WriteCodedString(v);
    }
}

// --------------------------------------------------------------------------- TAnsiDecodeReader

TAnsiDecodeReader::TAnsiDecodeReader(TP_UTF8Reader& reader) : reader_(&reader) {}

TAnsiDecodeReader::TAnsiDecodeReader(std::unique_ptr<TP_UTF8Reader> reader)
    : owned_(std::move(reader)), reader_(owned_.get()) {}

TAnsiDecodeReader::~TAnsiDecodeReader() = default;

std::string TAnsiDecodeReader::ReadPlainString() {
    return reader_->ReadString();
}

std::string TAnsiDecodeReader::ReadCodedString() {
    return DecodeText(reader_->ReadString());
}

void TAnsiDecodeReader::ReadBytes(void* buffer, int64_t count) {
    reader_->Read(buffer, count);
}

void TAnsiDecodeReader::ReadListBegin() {
    reader_->ReadListBegin();
}

void TAnsiDecodeReader::ReadListEnd() {
    reader_->ReadListEnd();
}

std::vector<int32_t> TAnsiDecodeReader::ReadIntegerArray() {
    std::vector<int32_t> values(static_cast<size_t>(ReadCount(*this)));
    for (int32_t& v : values) {
        v = StrToInt(ReadPlainString());
    }
    return values;
}

std::vector<double> TAnsiDecodeReader::ReadFloatArray() {
    std::vector<double> values(static_cast<size_t>(ReadCount(*this)));
    for (double& v : values) {
        v = StrToFloat(ReadPlainString());
    }
    return values;
}

std::vector<std::string> TAnsiDecodeReader::ReadStringArray() {
    std::vector<std::string> values(static_cast<size_t>(ReadCount(*this)));
    for (std::string& v : values) {
        v = ReadCodedString();
    }
    return values;
}

} // namespace oxbrow
