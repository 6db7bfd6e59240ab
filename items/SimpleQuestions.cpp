/*
 * Sets up two kinds of question whose behaviour comes mostly from the attributes and children
 * added in their constructors. The upload question creates its answer and a merge-field text at
 * once, and its accept and remove checks then guard that structure while the item tree is edited.
 * The classification question only adds its attribute and one more field view type.
 */
#include "items/SimpleQuestions.h"

#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "items/TextItem.h"
#include "items/UploadItems.h"
#include "respondents/FieldView.h"
#include "styling/AnalysisAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/ValidationAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerSimpleQuestions{
    {"TUploadQuestionItem", NewDrawingItem<TUploadQuestionItem>},
    {"TClassificationQuestionItem", NewDrawingItem<TClassificationQuestionItem>},
};
const TItemKindRegistrar simpleQuestionKinds{
    {"TUploadQuestionItem", IsItemOf<TUploadQuestionItem>},
    {"TClassificationQuestionItem", IsItemOf<TClassificationQuestionItem>},
};

// The merge-field type of a question's answer as text.
constexpr uint8_t FieldViewQuestion = 4;

} // namespace

// ---- TUploadQuestionItem ----

TUploadQuestionItem::TUploadQuestionItem(bool withTitle) : TQuestionItem(withTitle) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    AddNewAttribute<TQuestionFileTypeAttribute>(*this);
    AddChild(new TUploadAnswerItem());
    auto text = std::make_unique<TTextItem>();
    // Both lookups are guarded, so a text lacking either part is still added, just without being
    // tied to the question's answer.
    if (auto* mergeField = FindAttr<TMergeFieldAttribute>(*text, "TMergeFieldAttribute")) {
        mergeField->A = true;
        if (auto* fieldView = dynamic_cast<TFieldView*>(&mergeField->FieldView())) {
            fieldView->Type = FieldViewQuestion;
        }
    }
    // Ownership passes to the question here; the upload answer is already in place before the
    // text.
    AddChild(text.release());
}

std::unique_ptr<TDrawingItem> TUploadQuestionItem::Clone() const {
    auto copy = std::make_unique<TUploadQuestionItem>(false);
    return CloneInto(std::move(copy));
}

// Restricts answers only; titles, texts and other items pass at the first test.
bool TUploadQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    if (!IsItemOfClass(&item, "TAnswerItem")) {
        return true;
    }
    if (!IsItemOfClass(&item, "TUploadAnswerItem")) {
        return false;
    }
    for (int i = 0; i < ChildCount(); ++i) {
        const TDrawingItem* child = GetChild(i);
        // The item itself is left out of the search, so an upload answer already in the question
        // can be checked again without blocking itself.
        if (child != &item && IsItemOfClass(child, "TAnswerItem")) {
            return false;
        }
    }
    return true;
}

bool TUploadQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    // Other children, including the merge-field text, may be removed.
    return !IsItemOfClass(&item, "TUploadAnswerItem");
}

// ---- TClassificationQuestionItem ----

TClassificationQuestionItem::TClassificationQuestionItem() {
    AddNewAttribute<TQuestionClassificationAttribute>(*this);
    IncludeFieldViewType(8);
}

std::unique_ptr<TDrawingItem> TClassificationQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TClassificationQuestionItem>());
}

} // namespace oxbrow
