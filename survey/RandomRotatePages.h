#pragma once
// The random rotation groups of pages that a logic branch holds: each group lists its pages by
// template id, in template order (T) and in the order of its last shuffle (S).
//
// Save form of a group: one property list {N, T, S}, T and S as comma-delimited texts. Save form
// of a collection of its own: a property list {B true}, the group count as a coded string, then
// per group its key as a coded string and its body.
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TRandomRotatePages : public TModelObject, public IEncodedSerializable {
public:
    std::string ClassName() const override;

    // A new group with the same N and T; S empty.
    std::unique_ptr<TRandomRotatePages> Copy() const;

    // {N, T, S}; missing tags read as empty values.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string Name;        // N
    TStringList TemplateIDs; // T: template page ids (decimal texts), in template order
    TStringList ShuffledIDs; // S: the same ids in the order of the last shuffle; empty until shuffled
};

// The groups of a branch, owning them, keyed as written.
class TRandomRotatePagesCollec : public TObjectCollection, public IEncodedSerializable {
public:
    TRandomRotatePagesCollec();
    std::string ClassName() const override;

    // The group at the position (the list-index error outside 0 .. Count - 1).
    TRandomRotatePages* GroupAt(int position) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Without B nothing more is read. Otherwise the groups are read and replace the collection's;
    // a failure leaves the collection as it was.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The groups without their property list: the count as a coded string, then per group its key
    // as a coded string and its body (the part a logic branch writes). Reading replaces the groups
    // and refuses a count the data left cannot hold; a failure leaves the collection as it was.
    void SaveGroups(TAnsiEncodeWriter& writer) const;
    void LoadGroups(TAnsiDecodeReader& reader);
};

// A new collection with a Copy of each group under the same key.
std::unique_ptr<TRandomRotatePagesCollec>
CopyRandomRotatePagesCollec(const TRandomRotatePagesCollec& collection);

} // namespace oxbrow
