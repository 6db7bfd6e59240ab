#pragma once
// The two save contracts of model classes: the fixed-order binary form, written field by field
// as typed values, and the tag form (a property list, then the nested parts). A class that has
// both lists IBinarySerializable first.

namespace oxbrow {

class TP_UTF8Writer;
class TP_UTF8Reader;
class TAnsiEncodeWriter;
class TAnsiDecodeReader;

class IBinarySerializable {
public:
    virtual ~IBinarySerializable() = default;
    virtual void WriteBinary(TP_UTF8Writer& writer) const = 0;
    virtual void ReadBinary(TP_UTF8Reader& reader) = 0;
};

class IEncodedSerializable {
public:
    virtual ~IEncodedSerializable() = default;
    virtual void SaveToWriter(TAnsiEncodeWriter& writer) const = 0;
    virtual void LoadFromReader(TAnsiDecodeReader& reader) = 0;
};

} // namespace oxbrow
