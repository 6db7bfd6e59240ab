#pragma once
// The attributes of a page item: one object per setting (border, background, text, alignment,
// validation, logic, ...), each of a subclass of TAttribute, kept by a TAttributeList under the
// attribute's exact class name.
//
// Every attribute class registers a factory under its class name in the model class registry
// (Commun/ModelObject.h); CreateAttribute and the list's readers rebuild attributes through it.
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TCanvas;

// The base of every attribute. Its lifetime follows its owner: the list that holds it, or the
// attribute that holds it as a part.
class TAttribute : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    // Sets the canvas's brush from the attribute. Only the background attributes and the
    // progress colour have a brush to give; every other attribute leaves the canvas as it is.
    virtual void ApplyToCanvas(TCanvas& canvas) const;

    // Tag form: the attribute's property list and its parts. Reading gives every field whose tag
    // is absent the value its class names for an absent tag.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override = 0;
    void LoadFromReader(TAnsiDecodeReader& reader) override = 0;
    // Fixed-order form: the fields in their class's order, as typed values.
    void WriteBinary(TP_UTF8Writer& writer) const override = 0;
    void ReadBinary(TP_UTF8Reader& reader) override = 0;

    // A new attribute of the same class with equal values; the caller owns it.
    virtual std::unique_ptr<TAttribute> Clone() const = 0;
};

// A new attribute of the class registered under the exact name, with its constructor's defaults;
// nullptr for a name that names no attribute class.
std::unique_ptr<TAttribute> CreateAttribute(std::string_view className);

// The attributes of one item, in insertion order, keyed by class name (exact, case-sensitive),
// owning them. One attribute per class name: the list does not enforce it, the items keep it by
// looking up before adding. Insertion order is the order of both stream forms.
class TAttributeList : public TObjectCollection, public IBinarySerializable, public IEncodedSerializable {
public:
    TAttributeList();
    std::string ClassName() const override;

    // The attribute under the class name, or nullptr.
    TAttribute* FindAttribute(std::string_view className) const;
    // The attribute at the position (the list-index error outside 0 .. Count - 1).
    TAttribute* AttributeAt(int position) const;
    // Appends the attribute under its own class name; the list takes it.
    TAttribute* AddAttribute(std::unique_ptr<TAttribute> attribute);
    // Puts the attribute in the place of the one under its class name (freeing that one), so that
    // the list keeps its order; appends it when the list has none.
    TAttribute* ReplaceAttribute(std::unique_ptr<TAttribute> attribute);

    // Clears this list (freeing its attributes), then adds a clone of each attribute of the source,
    // in the source's order, under the source's key.
    void CopyFrom(const TAttributeList& source);
    // Appends the source's attributes, in its order and under its keys, and leaves it empty.
    void MoveAttributesFrom(TAttributeList& source);

    // Tag form: the count as a coded decimal string, then per attribute its class name as a coded
    // string and its tag-form body. Fixed-order form: the count as an integer, then per attribute
    // its class name as a string and its fixed-order body. The readers append to the list (the
    // owner clears it first) and refuse a count the data left cannot hold; a count that is not a
    // number raises EConvertError. A class name that names no attribute class raises EReadError
    // "Unknown attribute class name in TAttributeList : <name>": the body that follows cannot be
    // skipped. A read that fails adds nothing: the attributes are added only once all of them
    // were read.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
};

} // namespace oxbrow
