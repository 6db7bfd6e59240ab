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

namespace oxbrow {

class TQuestionCollec : public TObjectCollection {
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

} // namespace oxbrow
