/*
 * Makes a part by its class name and reads, writes and copies it through its tag form. When the
 * registry knows the name, the part is a real object of that class; otherwise a generic body holds
 * the property list and, for a formula, the columns. Both are reached through the same serializing
 * interface, so the holder does not care which one it has. Loading and copying both build a new
 * part first and swap it in at the end.
 */
#include "styling/ModelPartHolder.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/Serializable.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// The least a formula column takes in the stream: an empty key and a property list of "*" and
// its count.
constexpr int64_t MinColumnSize = 6;

// Keeps a stored body as it was read, for a part class that is not registered.
class TStoredPartBody : public TModelObject, public IEncodedSerializable {
public:
    // Fills in the values of a new part, so that saving before any load still writes a complete
    // body. For a formula that is F, FC and R, then a column count of "$0".
    TStoredPartBody(std::string className, TModelPartLayout layout)
        : fClassName(std::move(className)), fLayout(layout) {
        if (fLayout == mplFieldView) {
            for (const char* tag : {"A", "I", "Q", "T", "W"}) {
                fProperties.SetInteger(tag, 0);
            }
        } else if (fLayout == mplCategory) {
            fProperties.SetString("T", "");
        } else {
            // A new formula: no lines, result kind 0, its columns announced and none.
            fProperties.SetString("F", "");
            fProperties.SetBoolean("FC", true);
            fProperties.SetInteger("R", 0);
        }
    }

    std::string ClassName() const override { return fClassName; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override {
        fProperties.SaveToWriter(writer);
        // The same test decides in LoadFromReader whether columns follow. The two must agree, or
        // the reader would take the next data for a column count.
        if (fLayout != mplFormula || !fProperties.GetBoolean("FC", false)) {
            return;
        }
        writer.WriteCodedString(IntToStr(static_cast<int64_t>(fColumns.size())));
        for (const auto& [key, column] : fColumns) {
            writer.WriteCodedString(key);
            column.SaveToWriter(writer);
        }
    }

    void LoadFromReader(TAnsiDecodeReader& reader) override {
        // Starts from an empty list, so a tag absent from the input stays absent when saved and
        // the constructor's values do not slip in.
        fProperties = TPropertyList();
        fColumns.clear();
        fProperties.LoadFromReader(reader);
        if (fLayout != mplFormula || !fProperties.GetBoolean("FC", false)) {
            return;
        }
        const int32_t count = StrToInt(reader.ReadCodedString());
        if (count < 0) {
            throw EReadError("Invalid column count in a stored formula");
        }
        // Checked before any column is read: at 6 bytes each, a count of 10 needs at least 60.
        reader.Reader().CheckCount(count, MinColumnSize);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            TPropertyList column;
            column.LoadFromReader(reader);
            fColumns.emplace_back(std::move(key), std::move(column));
        }
    }

private:
    std::string fClassName;
    TModelPartLayout fLayout;
    TPropertyList fProperties;
    // A vector of pairs keeps the columns in stored order, and repeated keys too.
    std::vector<std::pair<std::string, TPropertyList>> fColumns;
};

IEncodedSerializable& Encoded(TModelObject& part) {
    auto* encoded = dynamic_cast<IEncodedSerializable*>(&part);
    if (encoded == nullptr) {
        throw Exception("The class " + part.ClassName() + " has no tag form");
    }
    return *encoded;
}

} // namespace

// NewPart reads the name and the layout, so both members must stay declared before fPart.
TModelPartHolder::TModelPartHolder(std::string_view className, TModelPartLayout layout)
    : fClassName(className), fLayout(layout), fPart(NewPart()) {}

TModelPartHolder::~TModelPartHolder() = default;

std::unique_ptr<TModelObject> TModelPartHolder::NewPart() const {
    if (FindModelClass(fClassName) != nullptr) {
        return CreateModelObject(fClassName);
    }
    return std::make_unique<TStoredPartBody>(fClassName, fLayout);
}

void TModelPartHolder::SaveToWriter(TAnsiEncodeWriter& writer) const {
    Encoded(*fPart).SaveToWriter(writer);
}

void TModelPartHolder::LoadFromReader(TAnsiDecodeReader& reader) {
    // If reading throws, fPart is untouched. On success the old part is destroyed, so references
    // taken from Part() earlier are no longer valid.
    std::unique_ptr<TModelObject> part = NewPart();
    Encoded(*part).LoadFromReader(reader);
    fPart = std::move(part);
}

// The new part is made with this holder's class name and layout, not the source's, so the two
// should match.
void TModelPartHolder::CopyFrom(const TModelPartHolder& source) {
    TMemoryStream stream;
    {
        TP_UTF8Writer writer(stream, 4096);
        TAnsiEncodeWriter encoder(writer);
        source.SaveToWriter(encoder);
        // Pushes out what the encoder still buffers, before the stream is read back from its
        // start.
        encoder.FlushBuffer();
    }
    stream.SetPosition(0);
    TP_UTF8Reader reader(stream, 4096);
    TAnsiDecodeReader decoder(reader);
    LoadFromReader(decoder);
}

} // namespace oxbrow
