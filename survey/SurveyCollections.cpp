/*
 * Makes an owning question collection let go of the objects it must not free: Clear asks CanFree
 * about each entry, extracts the refused ones and leaves the rest to the base class. The
 * destructor takes the same path.
 */
#include "survey/SurveyCollections.h"

#include "items/DrawingItem.h"

namespace oxbrow {

TQuestionCollec::TQuestionCollec(uint8_t ownership, bool buildIndexNow, bool caseSensitive,
                                 bool indexAcceptsDuplicates)
    : TObjectCollection(ownership, buildIndexNow, caseSensitive, indexAcceptsDuplicates) {}

TQuestionCollec::~TQuestionCollec() {
    // The base destructor applies the base rules only.
    Clear();
}

std::string TQuestionCollec::ClassName() const {
    return "TQuestionCollec";
}

bool TQuestionCollec::CanFree(TModelObject* object) const {
    if (IsItemOfClass(dynamic_cast<const TDrawingItem*>(object), "TSingleChoiceCascadingComboQuestionItem")) {
        return false;
    }
    return TObjectCollection::CanFree(object);
}

void TQuestionCollec::Clear() {
    if (OwnsObjects()) {
        // Runs from the last index down, since an extraction moves the later entries: taking out
        // entry 2 of 4 leaves entries 1 and 0 in place.
        for (int i = Count() - 1; i >= 0; --i) {
            if (!CanFree(ObjectAt(i))) {
                ExtractAt(i);
            }
        }
    }
    TObjectCollection::Clear();
}

TImageContainerCollec::~TImageContainerCollec() = default;

std::string TImageContainerCollec::ClassName() const {
    return "TImageContainerCollec";
}

TDocumentContainerCollec::~TDocumentContainerCollec() = default;

std::string TDocumentContainerCollec::ClassName() const {
    return "TDocumentContainerCollec";
}

} // namespace oxbrow
