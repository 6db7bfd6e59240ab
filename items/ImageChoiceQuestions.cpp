/*
 * Builds choice questions whose answers are pictures, on top of the plain question classes. Each
 * constructor runs a loop of count steps and takes the picture and the name for each step from two
 * parallel lists, which may be shorter than count. The single and multiple forms add their rule
 * attributes themselves, around the answers, while the matrix form gets its rules from the group
 * constructor and adds only its rows.
 */
#include "items/ImageChoiceQuestions.h"

#include "items/ImageChoiceAnswers.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/ValidationAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerImageChoiceQuestions{
    {"TSingleChoiceImageQuestionItem", NewDrawingItem<TSingleChoiceImageQuestionItem>},
    {"TMultipleChoiceImageQuestionItem", NewDrawingItem<TMultipleChoiceImageQuestionItem>},
    {"TGroupImageQuestionItem", NewDrawingItem<TGroupImageQuestionItem>},
    {"TGroupImageAnswerItem", NewDrawingItem<TGroupImageAnswerItem>},
};
const TItemKindRegistrar imageChoiceQuestionKinds{
    {"TSingleChoiceImageQuestionItem", IsItemOf<TSingleChoiceImageQuestionItem>},
    {"TMultipleChoiceImageQuestionItem", IsItemOf<TMultipleChoiceImageQuestionItem>},
    {"TGroupImageQuestionItem", IsItemOf<TGroupImageQuestionItem>},
    {"TGroupImageAnswerItem", IsItemOf<TGroupImageAnswerItem>},
};

// A negative index becomes a huge size_t in the cast and so also gives no picture.
TImageContainer* ImageAt(const std::vector<TImageContainer*>& images, int i) {
    return static_cast<size_t>(i) < images.size() ? images[static_cast<size_t>(i)] : nullptr;
}

// No list at all and a list that is too short differ: the first gives "xxx", the second an empty
// name, which the answer constructors ignore. With count 3 and two names, the third answer keeps
// its default name.
std::string NameAt(const TStringList* names, int i) {
    if (names == nullptr) {
        return "xxx";
    }
    return static_cast<size_t>(i) < names->size() ? (*names)[static_cast<size_t>(i)] : std::string();
}

// Attributes are added in a fixed order, with the number-of-choices rule, when wanted, between
// must-answer and codes. Keep the order when adding a rule.
void AddQuestionRules(TDrawingItem& question, bool choiceCount) {
    AddNewAttribute<TAnchorAttribute>(question);
    AddNewAttribute<TQuestionMustAnswerAttribute>(question);
    if (choiceCount) {
        AddNewAttribute<TQuestionNbChoiceAttribute>(question);
    }
    AddNewAttribute<TQuestionCodedAttribute>(question);
    AddNewAttribute<TQuestionConditionAttribute>(question);
}

} // namespace

TSingleChoiceImageQuestionItem::TSingleChoiceImageQuestionItem(bool withTitle, int count,
                                                               const std::vector<TImageContainer*>& images,
                                                               const TStringList* names, bool framed)
    : TSingleChoiceQuestionItem(TBareQuestion{}, withTitle) {
    AddQuestionRules(*this, false);
    // count decides how many answers there are, not the lists: count 4 with two pictures gives
    // four answers, the last two without a picture.
    for (int i = 0; i < count; ++i) {
        AddChild(new TImageOptionButtonItem(ImageAt(images, i), framed, NameAt(names, i)));
    }
    AddNewAttribute<TRandomRotateChildAttribute>(*this);
}

void TSingleChoiceImageQuestionItem::Arrange() {
    // Inside a matrix image question the answers are left where they are.
    if (!IsItemOfClass(GetParent(), "TGroupImageQuestionItem")) {
        ArrangeChildren(6);
    }
}

std::unique_ptr<TDrawingItem> TSingleChoiceImageQuestionItem::Clone() const {
    // The target has no title and no answers, as its default constructor uses count 0, so
    // CloneInto starts from an empty question.
    return CloneInto(std::make_unique<TSingleChoiceImageQuestionItem>());
}

TMultipleChoiceImageQuestionItem::TMultipleChoiceImageQuestionItem(bool withTitle, int count,
                                                                   const std::vector<TImageContainer*>& images,
                                                                   const TStringList* names, bool framed)
    : TMultipleChoiceQuestionItem(TBareQuestion{}, withTitle) {
    AddQuestionRules(*this, true);
    for (int i = 0; i < count; ++i) {
        AddChild(new TImageCheckBoxItem(ImageAt(images, i), framed, NameAt(names, i)));
    }
    AddNewAttribute<TRandomRotateChildAttribute>(*this);
    // Added after the rotation attribute, as the last of the question's attributes.
    AddNewAttribute<TmultipleExclusiveChoiceQuestionAttribute>(*this);
}

std::unique_ptr<TDrawingItem> TMultipleChoiceImageQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TMultipleChoiceImageQuestionItem>());
}

TGroupImageAnswerItem::TGroupImageAnswerItem(bool full, std::string_view name, TImageContainer* image)
    : TGroupAnswerItem(full) {
    // Without a picture the row stays a plain group row: display type and alignment are not
    // touched. SetUpImageAnswer differs here, as it sets both even without a picture.
    if (image != nullptr) {
        if (auto* type = FindAttr<TFormFieldDisplayTypeAttribute>(*this, "TFormFieldDisplayTypeAttribute")) {
            type->DT = 1;
        }
        if (auto* picture = FindAttr<TImageAttribute>(*this, "TImageAttribute")) {
            picture->ImageId = image->ImageId;
            picture->SetContainer(image);
            picture->Stretch = false;
        }
        SetCentredAlignment();
    }
    if (!name.empty()) {
        Name = std::string(name);
    }
}

std::unique_ptr<TDrawingItem> TGroupImageAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TGroupImageAnswerItem>());
}

// The group constructor without rows gives the rules in their order (the rows are children and
// take no place among them).
TGroupImageQuestionItem::TGroupImageQuestionItem(bool withTitle, int count, const std::vector<TImageContainer*>& images,
                                                 const TStringList* names, bool multiple)
    : TGroupQuestionItem(withTitle, 0, multiple) {
    // The base was given 0 rows, so the picture rows added here are not mixed with plain ones.
    for (int i = 0; i < count; ++i) {
        AddChild(new TGroupImageAnswerItem(true, NameAt(names, i), ImageAt(images, i)));
    }
}

std::unique_ptr<TDrawingItem> TGroupImageQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TGroupImageQuestionItem>());
}

} // namespace oxbrow
