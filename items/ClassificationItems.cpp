/*
 * Makes the invisible classification answer creatable by class name and recognisable by kind, and
 * clones it through CloneAs.
 */
#include "items/ClassificationItems.h"

#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/AnalysisAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerClassificationAnswers{
    {"TClassificationAnswerItem", NewDrawingItem<TClassificationAnswerItem>},
};
const TItemKindRegistrar classificationAnswerKinds{
    {"TClassificationAnswerItem", IsItemOf<TClassificationAnswerItem>},
};

} // namespace

TClassificationAnswerItem::TClassificationAnswerItem() {
    // Added in the constructor, so factory-built answers and the blank target in Clone both start
    // with it.
    AddNewAttribute<TAnswerClassificationAttribute>(*this);
}

std::unique_ptr<TDrawingItem> TClassificationAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TClassificationAnswerItem>());
}

} // namespace oxbrow
