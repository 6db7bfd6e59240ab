/*
 * Creates attributes from their class names and carries whole lists of them through both stream
 * forms. A reader takes each class name, has the model class registry make the object, lets it
 * read its own body and gathers it in a local list, which is moved into the target at the end.
 * When an attribute is added, a unique_ptr holds it until the list has accepted the raw pointer,
 * and only then lets go.
 */
#include "styling/AttributeList.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// The least an attribute takes in either stream form: its class name as a string value.
constexpr int64_t MinAttributeSize = 2;

// The attribute class for a class name read from a stream.
std::unique_ptr<TAttribute> CreateStoredAttribute(const std::string& className) {
    // An unregistered name and a model class that is no attribute both give nullptr, so both end
    // in the same error.
    std::unique_ptr<TAttribute> attribute = CreateAttribute(className);
    if (attribute == nullptr) {
        throw EReadError("Unknown attribute class name in TAttributeList : " + className);
    }
    return attribute;
}

} // namespace

void TAttribute::ApplyToCanvas(TCanvas& /*canvas*/) const {}

std::unique_ptr<TAttribute> CreateAttribute(std::string_view className) {
    const TModelObjectFactory factory = FindModelClass(className);
    if (factory == nullptr) {
        return nullptr;
    }
    std::unique_ptr<TModelObject> object = factory();
    // The registry serves all model classes, so the type is checked here. When the cast fails, the
    // unique_ptr still owns the object and frees it.
    auto* attribute = dynamic_cast<TAttribute*>(object.get());
    if (attribute == nullptr) {
        return nullptr; // a model class, but no attribute
    }
    object.release();
    return std::unique_ptr<TAttribute>(attribute);
}

TAttributeList::TAttributeList() : TObjectCollection(1, false, true, false) {}

std::string TAttributeList::ClassName() const {
    return "TAttributeList";
}

TAttribute* TAttributeList::FindAttribute(std::string_view className) const {
    // The cast of a null pointer is null, so an absent key gives nullptr.
    return dynamic_cast<TAttribute*>(FindByKey(className));
}

TAttribute* TAttributeList::AttributeAt(int position) const {
    return dynamic_cast<TAttribute*>(ObjectAt(position));
}

TAttribute* TAttributeList::AddAttribute(std::unique_ptr<TAttribute> attribute) {
    std::string key = attribute->ClassName();
    TAttribute* added = attribute.get();
    Add(std::move(key), added);
    // Given up only after Add has returned; if Add throws, the attribute is still freed here.
    attribute.release();
    return added;
}

TAttribute* TAttributeList::ReplaceAttribute(std::unique_ptr<TAttribute> attribute) {
    const int at = IndexOf(attribute->ClassName());
    if (at < 0) {
        return AddAttribute(std::move(attribute));
    }
    // Noted beforehand, because release leaves the unique_ptr empty.
    TAttribute* placed = attribute.get();
    ReplaceAt(at, attribute.release());
    return placed;
}

void TAttributeList::CopyFrom(const TAttributeList& source) {
    // Without this check, Clear would free the very attributes that are to be cloned.
    if (&source == this) {
        return;
    }
    Clear();
    for (int i = 0; i < source.Count(); ++i) {
        std::unique_ptr<TAttribute> clone = source.AttributeAt(i)->Clone();
        Add(source.KeyAt(i), clone.get());
        clone.release();
    }
}

void TAttributeList::SaveToWriter(TAnsiEncodeWriter& writer) const {
    writer.WriteCodedString(IntToStr(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TAttribute* attribute = AttributeAt(i);
        // The name goes before the body, since the reader must create the object before it can
        // read its fields.
        writer.WriteCodedString(attribute->ClassName());
        attribute->SaveToWriter(writer);
    }
}

void TAttributeList::MoveAttributesFrom(TAttributeList& source) {
    if (&source == this) {
        return;
    }
    // Taken whole: one by one from the front would move the rest of the source each time.
    for (auto& [key, attribute] : source.ExtractAll())
        Add(std::move(key), attribute);
}

void TAttributeList::LoadFromReader(TAnsiDecodeReader& reader) {
    // Read aside: the list takes the attributes only once all of them were read.
    TAttributeList read;
    const int32_t count = StrToInt(reader.ReadCodedString());
    // Checked before the loop, so a damaged count is refused early: with 10 bytes left, 5
    // attributes of at least 2 bytes may fit, but 6 cannot.
    reader.Reader().CheckCount(count, MinAttributeSize);
    for (int32_t i = 0; i < count; ++i) {
        std::string className = reader.ReadCodedString();
        std::unique_ptr<TAttribute> attribute = CreateStoredAttribute(className);
        attribute->LoadFromReader(reader);
        // Added only after its body was read; the name is moved last because creating the object
        // needed it.
        read.Add(std::move(className), attribute.get());
        attribute.release();
    }
    MoveAttributesFrom(read);
}

void TAttributeList::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(Count());
    for (int i = 0; i < Count(); ++i) {
        const TAttribute* attribute = AttributeAt(i);
        writer.WriteString(attribute->ClassName());
        attribute->WriteBinary(writer);
    }
}

void TAttributeList::ReadBinary(TP_UTF8Reader& reader) {
    // Read aside: the list takes the attributes only once all of them were read.
    TAttributeList read;
    const int32_t count = reader.ReadInteger();
    reader.CheckCount(count, MinAttributeSize);
    for (int32_t i = 0; i < count; ++i) {
        std::string className = reader.ReadString();
        std::unique_ptr<TAttribute> attribute = CreateStoredAttribute(className);
        // If the body fails to read, the unique_ptr frees this attribute and the local list frees
        // the earlier ones.
        attribute->ReadBinary(reader);
        read.Add(std::move(className), attribute.get());
        attribute.release();
    }
    MoveAttributesFrom(read);
}

} // namespace oxbrow
