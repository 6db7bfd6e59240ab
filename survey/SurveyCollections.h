#pragma once
// The collection classes that only the survey document uses.
//
// TQuestionCollec holds question items keyed by the decimal text of their question id. The
// single-choice combo questions that a cascading drop-downs question derives stand in the same
// collection as the question that made them, but belong to it: the collection never frees them.
//
// TImageContainerCollec and TDocumentContainerCollec behave as the base collection; they tell the
// survey's image containers and document containers apart by type.
#include <cstdint>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TQuestionCollec : public TObjectCollection, public IEncodedSerializable {
public:
    explicit TQuestionCollec(uint8_t ownership = 1, bool buildIndexNow = false, bool caseSensitive = true,
                             bool indexAcceptsDuplicates = false);
    ~TQuestionCollec() override;

    std::string ClassName() const override;

    // False for a TSingleChoiceCascadingComboQuestionItem (or a class derived from it); otherwise
    // as the base collection.
    bool CanFree(TModelObject* object) const override;
    // In owning mode first removes, without freeing, every entry whose object may not be freed;
    // then clears as the base collection, which frees the rest.
    void Clear() override;

    // A property list with B true; "*" and the plain decimal count of all entries (the derived
    // cascading combo questions included); then for every entry that is not a
    // TSingleChoiceCascadingComboQuestionItem its key and class name, both plain, and its item
    // stream.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Reads that layout, or the older one (the first string, coded, is the count, followed by
    // coded key, coded class name and item stream per entry). A cascading drop-downs question
    // brings its derived combo questions, each under its own key, and they count toward the total.
    // Without B nothing more is read. All or nothing: a failed read leaves the collection as it
    // was.
    void LoadFromReader(TAnsiDecodeReader& reader) override;
};

class TImageContainerCollec : public TObjectCollection {
public:
    using TObjectCollection::TObjectCollection;
    ~TImageContainerCollec() override;

    std::string ClassName() const override;
};

class TDocumentContainerCollec : public TObjectCollection {
public:
    using TObjectCollection::TObjectCollection;
    ~TDocumentContainerCollec() override;

    std::string ClassName() const override;
};

class TAnsiEncodeWriter;
class TAnsiDecodeReader;

// The document-container stream that the local store writes beside the survey: the count (coded),
// then per entry its key (coded, the document id) and the container's stream with its content.
void WriteDocumentContainers(const TDocumentContainerCollec& documents, TAnsiEncodeWriter& writer);
// Appends the containers read, each under its key; all or nothing.
void ReadDocumentContainers(TDocumentContainerCollec& documents, TAnsiDecodeReader& reader);

} // namespace oxbrow
