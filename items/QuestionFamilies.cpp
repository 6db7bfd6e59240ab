/*
 * Builds the survey's question kinds and guards what may be put into them or taken out.
 * Constructors give a question its attributes and starter answers; the accept and remove checks
 * then keep the children that the kind depends on, such as a last check box, the text box of an
 * open question or the box of a combo question. Derived kinds run the base constructor first and
 * adjust its result, and their checks treat their own special child before asking the base rule.
 * Registration tables tie class names to these types during static initialisation. Combo questions
 * can also reorder their options, and cascading ones lay out their visible children.
 */
#include "items/QuestionFamilies.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "items/AnswerItems.h"
#include "items/InputAnswerItems.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "items/TextItem.h"
#include "styling/IdListAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Formula.h"

namespace oxbrow {

namespace {

// Ties each class name to the function that creates the item. The name is a plain string that the
// compiler cannot check against the type beside it, so a renamed class needs both changed.
const TDrawingItemClassRegistrar registerQuestionFamilies{
    {"TCustomQuestionItem", NewDrawingItem<TCustomQuestionItem>},
    {"TMultipleChoiceQuestionItem", NewDrawingItem<TMultipleChoiceQuestionItem>},
    {"TMultipleChoicePlusOtherQuestionItem", NewDrawingItem<TMultipleChoicePlusOtherQuestionItem>},
    {"TSingleChoiceQuestionItem", NewDrawingItem<TSingleChoiceQuestionItem>},
    {"TSingleChoicePlusOtherQuestionItem", NewDrawingItem<TSingleChoicePlusOtherQuestionItem>},
    {"TSingleChoiceComboQuestionItem", NewDrawingItem<TSingleChoiceComboQuestionItem>},
    {"TSingleChoiceCascadingComboQuestionItem", NewDrawingItem<TSingleChoiceCascadingComboQuestionItem>},
    {"TOpenQuestionItem", NewDrawingItem<TOpenQuestionItem>},
    {"TOpenNumericQuestionItem", NewDrawingItem<TOpenNumericQuestionItem>},
    {"TComputedNumericQuestionItem", NewDrawingItem<TComputedNumericQuestionItem>},
    {"TURLParamQuestionItem", NewDrawingItem<TURLParamQuestionItem>},
    {"TComputedVariableQuestionItem", NewDrawingItem<TComputedVariableQuestionItem>},
};
// Holds the same twelve names as the table above, here with a type test for each; keep the two in
// step when a class is added.
const TItemKindRegistrar questionFamilyKinds{
    {"TCustomQuestionItem", IsItemOf<TCustomQuestionItem>},
    {"TMultipleChoiceQuestionItem", IsItemOf<TMultipleChoiceQuestionItem>},
    {"TMultipleChoicePlusOtherQuestionItem", IsItemOf<TMultipleChoicePlusOtherQuestionItem>},
    {"TSingleChoiceQuestionItem", IsItemOf<TSingleChoiceQuestionItem>},
    {"TSingleChoicePlusOtherQuestionItem", IsItemOf<TSingleChoicePlusOtherQuestionItem>},
    {"TSingleChoiceComboQuestionItem", IsItemOf<TSingleChoiceComboQuestionItem>},
    {"TSingleChoiceCascadingComboQuestionItem", IsItemOf<TSingleChoiceCascadingComboQuestionItem>},
    {"TOpenQuestionItem", IsItemOf<TOpenQuestionItem>},
    {"TOpenNumericQuestionItem", IsItemOf<TOpenNumericQuestionItem>},
    {"TComputedNumericQuestionItem", IsItemOf<TComputedNumericQuestionItem>},
    {"TURLParamQuestionItem", IsItemOf<TURLParamQuestionItem>},
    {"TComputedVariableQuestionItem", IsItemOf<TComputedVariableQuestionItem>},
};

// A new answer of the class with "xxx" as the first line of its text.
template <class T> TDrawingItem* NewPlaceholderAnswer() {
    // The unique_ptr owns the answer until the end, so an exception while the text is set does not
    // leak it.
    auto answer = std::make_unique<T>();
    if (auto* text = FindAttr<TTextAttributeBase>(*answer, "TTextAttribute")) {
        // A text without lines has no element 0 to write to, so one is added first.
        if (text->T.empty()) {
            text->T.emplace_back();
        }
        text->T[0] = "xxx";
    }
    // Ownership leaves as a raw pointer; the constructors below hand it straight to AddChild.
    return answer.release();
}

// Looks at direct children only; an answer nested deeper is not counted.
int CountChildrenOf(const TDrawingItem& item, std::string_view className) {
    int count = 0;
    for (int i = 0; i < item.ChildCount(); ++i) {
        if (IsItemOfClass(item.GetChild(i), className)) {
            ++count;
        }
    }
    return count;
}

// The choice questions' rule: no drag-and-drop answer of the family, no drop area, no question and
// no answer but the family's own.
bool AcceptsChoiceChild(const TDrawingItem& item, std::string_view dndAnswer, std::string_view ownAnswer) {
    // These refusals come first, so they hold whatever the answer test below would say.
    if (IsItemOfClass(&item, dndAnswer) || IsItemOfClass(&item, "TDnDDropAreaItem") ||
        IsItemOfClass(&item, "TQuestionItem")) {
        return false;
    }
    // Items that are not answers pass, for instance a text; among answers only the family's own
    // class does.
    return !IsItemOfClass(&item, "TAnswerItem") || IsItemOfClass(&item, ownAnswer);
}

// Compares the exact class name instead of using IsItemOfClass, so a text box of a derived class
// is passed over. Returns null when there is none, and the box still belongs to the question.
TTextBoxItem* FirstPlainTextBox(const TDrawingItem& question) {
    for (int i = 0; i < question.ChildCount(); ++i) {
        if (question.GetChild(i)->ClassName() == "TTextBoxItem") {
            return dynamic_cast<TTextBoxItem*>(question.GetChild(i));
        }
    }
    return nullptr;
}

} // namespace

// ---- Custom ----

TCustomQuestionItem::TCustomQuestionItem(bool withTitle) : TQuestionItem(withTitle) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMandatoryFieldsAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    IncludeFieldViewType(8);
}

// Looser than the choice questions: only the drag-and-drop answers and drop areas named here are
// refused, and ordinary answers of different classes may be mixed.
bool TCustomQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TDnDSingleChoiceAnswerItem") && !IsItemOfClass(&item, "TDnDDropAreaItem") &&
           !IsItemOfClass(&item, "TDnDMultipleChoiceAnswerItem");
}

// Each class here overrides this to start from its own type; an inherited version would turn the
// copy into the base class.
std::unique_ptr<TDrawingItem> TCustomQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TCustomQuestionItem>());
}

// ---- Multiple choice ----

TMultipleChoiceQuestionItem::TMultipleChoiceQuestionItem(bool withTitle, int count) : TQuestionItem(withTitle) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionNbChoiceAttribute>(*this);
    AddNewAttribute<TQuestionCodedAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    // A count of zero or less creates the question without any check box.
    for (int i = 0; i < count; ++i) {
        AddChild(NewPlaceholderAnswer<TCheckBoxItem>());
    }
    AddNewAttribute<TRandomRotateChildAttribute>(*this);
    AddNewAttribute<TmultipleExclusiveChoiceQuestionAttribute>(*this);
    IncludeFieldViewType(8);
}

// The unnamed tag argument only selects this overload. It skips the attributes and starter answers
// of the constructor above, so whoever uses it must add what the question needs.
TMultipleChoiceQuestionItem::TMultipleChoiceQuestionItem(TBareQuestion, bool withTitle) : TQuestionItem(withTitle) {
    IncludeFieldViewType(8);
}

bool TMultipleChoiceQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    return AcceptsChoiceChild(item, "TDnDMultipleChoiceAnswerItem", "TCheckBoxItem");
}

// The last check box cannot go. With two boxes the count is 2 and either may be removed; after
// that the count is 1, the test 1 > 1 fails and the other one stays. Items that are not check
// boxes are not held back.
bool TMultipleChoiceQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TCheckBoxItem") || CountChildrenOf(*this, "TCheckBoxItem") > 1;
}

std::unique_ptr<TDrawingItem> TMultipleChoiceQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TMultipleChoiceQuestionItem>());
}

// The base constructor has already added the check boxes, so the label and the text box are added
// after them. View type 7 is included on top of the 8 from the base.
TMultipleChoicePlusOtherQuestionItem::TMultipleChoicePlusOtherQuestionItem(bool withTitle, int count)
    : TMultipleChoiceQuestionItem(withTitle, count) {
    AddChild(NewPlaceholderText("xxxx").release());
    AddChild(new TTextBoxItem());
    IncludeFieldViewType(7);
}

// The text box has to be dealt with before the base rule, which lets through no answer class but
// the check box. HasSingleTextBox, given the candidate, decides whether it may come in.
bool TMultipleChoicePlusOtherQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    if (IsItemOfClass(&item, "TTextBoxItem")) {
        return HasSingleTextBox(&item);
    }
    return TMultipleChoiceQuestionItem::CanAcceptChild(item);
}

// The text box is refused whatever the number of boxes; other items fall to the base rule, which
// still protects the last check box.
bool TMultipleChoicePlusOtherQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TTextBoxItem") && TMultipleChoiceQuestionItem::CanRemoveChild(item);
}

// Callers must allow for null, since the search can end without a match.
TTextBoxItem* TMultipleChoicePlusOtherQuestionItem::GetOtherTextBox() const {
    return FirstPlainTextBox(*this);
}

std::unique_ptr<TDrawingItem> TMultipleChoicePlusOtherQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TMultipleChoicePlusOtherQuestionItem>());
}

// ---- Single choice ----

TSingleChoiceQuestionItem::TSingleChoiceQuestionItem(bool withTitle, int count) : TQuestionItem(withTitle) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionCodedAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    // As with check boxes, a count of zero or less adds no option button.
    for (int i = 0; i < count; ++i) {
        AddChild(NewPlaceholderAnswer<TOptionButtonItem>());
    }
    AddNewAttribute<TRandomRotateChildAttribute>(*this);
    AddNewAttribute<TAnswerValidatesPageAttribute>(*this);
    IncludeFieldViewType(8);
}

// Same purpose as the bare multiple-choice constructor: no attributes and no option buttons, only
// the view type.
TSingleChoiceQuestionItem::TSingleChoiceQuestionItem(TBareQuestion, bool withTitle) : TQuestionItem(withTitle) {
    IncludeFieldViewType(8);
}

bool TSingleChoiceQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    return AcceptsChoiceChild(item, "TDnDSingleChoiceAnswerItem", "TOptionButtonItem");
}

// Keeps at least one option button, by the same count as for check boxes; the count includes the
// item about to be removed.
bool TSingleChoiceQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TOptionButtonItem") || CountChildrenOf(*this, "TOptionButtonItem") > 1;
}

std::unique_ptr<TDrawingItem> TSingleChoiceQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TSingleChoiceQuestionItem>());
}

// The label and the text box follow the option buttons already made by the base constructor.
TSingleChoicePlusOtherQuestionItem::TSingleChoicePlusOtherQuestionItem(bool withTitle, int count)
    : TSingleChoiceQuestionItem(withTitle, count) {
    AddChild(NewPlaceholderText("Autre :").release());
    AddChild(new TTextBoxItem());
    IncludeFieldViewType(7);
}

// Text boxes bypass the base rule, which accepts option buttons as its only answers.
bool TSingleChoicePlusOtherQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    if (IsItemOfClass(&item, "TTextBoxItem")) {
        return HasSingleTextBox(&item);
    }
    return TSingleChoiceQuestionItem::CanAcceptChild(item);
}

// Protects the text box outright and leaves the last option button to the base rule.
bool TSingleChoicePlusOtherQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TTextBoxItem") && TSingleChoiceQuestionItem::CanRemoveChild(item);
}

TTextBoxItem* TSingleChoicePlusOtherQuestionItem::GetOtherTextBox() const {
    return FirstPlainTextBox(*this);
}

std::unique_ptr<TDrawingItem> TSingleChoicePlusOtherQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TSingleChoicePlusOtherQuestionItem>());
}

// ---- Combo ----

TSingleChoiceComboQuestionItem::TSingleChoiceComboQuestionItem(bool withTitle) : TQuestionItem(withTitle) {
    IncludeFieldViewType(8);
}

// Passing false for withAttributes creates the box and options only, which lets the cascading
// question choose a different set of attributes.
TSingleChoiceComboQuestionItem::TSingleChoiceComboQuestionItem(bool withTitle, const TWideStringList& options,
                                                               std::string_view language, bool withAttributes)
    : TSingleChoiceComboQuestionItem(withTitle) {
    AddOptions(options, language);
    if (withAttributes) {
        AddNewAttribute<TAnchorAttribute>(*this);
        AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
        AddNewAttribute<TQuestionCodedAttribute>(*this);
        AddNewAttribute<TQuestionConditionAttribute>(*this);
        AddNewAttribute<TRandomRotateChildAttribute>(*this);
        AddNewAttribute<TSortListByLangAttribute>(*this);
        AddNewAttribute<TAnswerValidatesPageAttribute>(*this);
        AddNewAttribute<TInputStyleTextAttribute>(*this);
    }
}

// The options are added as children of the question beside the box, not inside it, which is why
// GetComboOptions and GetComboBox both search the question's own children.
void TSingleChoiceComboQuestionItem::AddOptions(const TWideStringList& options, std::string_view language) {
    AddChild(new TComboBoxForSCCQIItem());
    for (const std::u16string& entry : options) {
        auto option = std::make_unique<TNonVisibleComboOptionItem>();
        if (auto* text = FindAttr<TTextAttributeBase>(*option, "TTextAttribute")) {
            // The text is stored for the given language only. An option without a text attribute
            // is still added, just without its text.
            text->PlainText().mSetString(language, WideToMarkedUTF8(entry));
        }
        AddChild(option.release());
    }
}

// The order matters: the two drag-and-drop classes are refused first, then whatever is not an
// answer passes, together with any number of options and image containers. The box passes only if
// HasSingleComboForCombo agrees, and other answers are refused.
bool TSingleChoiceComboQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    if (IsItemOfClass(&item, "TDnDDropAreaItem") || IsItemOfClass(&item, "TDnDRankSingleChoiceQuestionItem")) {
        return false;
    }
    if (!IsItemOfClass(&item, "TAnswerItem") || IsItemOfClass(&item, "TNonVisibleComboOptionItem") ||
        IsItemOfClass(&item, "TMultipleImageContainerItem")) {
        return true;
    }
    if (IsItemOfClass(&item, "TComboBoxForSCCQIItem")) {
        return HasSingleComboForCombo(&item);
    }
    return false;
}

// Only the box is held; the options may be removed down to none.
bool TSingleChoiceComboQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TComboBoxForSCCQIItem");
}

// Keeps the options in child order under their answer id text. The collection is new on each call,
// but its entries point to the question's own children.
std::unique_ptr<TObjectCollection> TSingleChoiceComboQuestionItem::GetComboOptions() const {
    auto options = std::make_unique<TObjectCollection>(0);
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* option = dynamic_cast<TNonVisibleComboOptionItem*>(GetChild(i))) {
            options->Add(option->GetAnswerIdText(), option);
        }
    }
    return options;
}

TComboBoxForSCCQIItem* TSingleChoiceComboQuestionItem::GetComboBox() const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* combo = dynamic_cast<TComboBoxForSCCQIItem*>(GetChild(i))) {
            return combo;
        }
    }
    return nullptr;
}

// Works in three steps: clean the stored id list, work out the full new order, then move the
// children. Options missing from the stored list keep their places, and the listed ones trade
// places among themselves.
void TSingleChoiceComboQuestionItem::RotateOptions() {
    auto* rotation = FindAttr<TRandomRotateChildAttribute>(*this, "TRandomRotateChildAttribute");
    // Without the attribute, or with its switch A off, the options stay as they are.
    if (rotation == nullptr || !rotation->A) {
        return;
    }
    const std::unique_ptr<TObjectCollection> options = GetComboOptions();
    // An id stands for the first option that carries it. Ids are looked up by hash: a long option
    // list must not be searched once per option.
    std::unordered_map<std::string, TModelObject*> firstById;
    for (int i = 0; i < options->Count(); ++i) {
        // emplace does not overwrite, which is what makes the first option with an id win.
        firstById.emplace(options->KeyAt(i), options->ObjectAt(i));
    }
    // The list keeps each option's id once: a stored list naming an option twice would give two
    // places to one option and none to another.
    TStringList listed;
    std::unordered_map<std::string, size_t> listedAt;
    for (const std::string& id : rotation->S) {
        // Ids that no option carries are dropped before they can take a place. listed.size() is
        // read before the push, so listedAt holds the index the id is about to get: a stored 3, 1,
        // 9, 3 with options 1, 2, 3 becomes 3, 1 with 3 at 0 and 1 at 1.
        if (firstById.contains(id) && listedAt.emplace(id, listed.size()).second) {
            listed.push_back(id);
        }
    }
    // The cleaned list is written back to the attribute, so the change outlasts this call. It must
    // be in place before the shuffle is asked for, because the places in listedAt refer to it.
    rotation->S = std::move(listed);
    const TStringList shuffled = rotation->GetShuffledList(GetQuestionID());
    std::vector<TDrawingItem*> order;
    const auto firstWithId = [&firstById](const std::string& id) {
        const auto found = firstById.find(id);
        if (found == firstById.end()) {
            // Reached when the shuffled list names an id that no option has. No child has been
            // moved at that point, so the children are left as they were.
            RaiseListIndexError(-1);
        }
        return found->second;
    };
    // A later option with the same id keeps its place, so every option is placed exactly once.
    for (int i = 0; i < options->Count(); ++i) {
        const auto at = listedAt.find(options->KeyAt(i));
        if (at == listedAt.end() || firstWithId(options->KeyAt(i)) != options->ObjectAt(i)) {
            order.push_back(dynamic_cast<TDrawingItem*>(options->ObjectAt(i)));
        } else {
            // The option's place in the stored list picks the entry of the shuffled list. With
            // options 1, 2, 3, stored ids 3, 1 and a shuffle of 1, 3, option 1 (place 1) gives way
            // to 3, option 2 is unlisted and stays, and option 3 (place 0) gives way to 1: the
            // order is 3, 2, 1. A shuffled list that is too short makes at() throw.
            order.push_back(dynamic_cast<TDrawingItem*>(firstWithId(shuffled.at(at->second))));
        }
    }
    // All options are taken out before the first goes back, so old and new positions never mix.
    // The unique_ptrs own them in between.
    std::vector<std::unique_ptr<TDrawingItem>> taken;
    for (TDrawingItem* option : order) {
        taken.push_back(ExtractChild(option));
    }
    for (std::unique_ptr<TDrawingItem>& option : taken) {
        AddChild(option.release());
    }
}

std::unique_ptr<TDrawingItem> TSingleChoiceComboQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TSingleChoiceComboQuestionItem>());
}

// The base constructor has included view type 8, so it can be taken out only here, after it has
// run.
TSingleChoiceCascadingComboQuestionItem::TSingleChoiceCascadingComboQuestionItem(bool withTitle)
    : TSingleChoiceComboQuestionItem(withTitle) {
    ExcludeFieldViewType(8);
}

// Passes false so that the base adds the box and options without its own attributes; the shorter
// set below replaces them, without the must-answer, condition, rotation and sorting ones. Note
// that language and options stand in the opposite order to the base constructor.
TSingleChoiceCascadingComboQuestionItem::TSingleChoiceCascadingComboQuestionItem(bool withTitle,
                                                                                 std::string_view language,
                                                                                 const TWideStringList& options)
    : TSingleChoiceComboQuestionItem(withTitle, options, language, false) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionCodedAttribute>(*this);
    AddNewAttribute<TAnswerValidatesPageAttribute>(*this);
    AddNewAttribute<TPlaceHolderTextAttribute>(*this);
    ExcludeFieldViewType(8);
}

// Stacks the paintable children from the top of the question's rectangle in bands of equal height,
// each over the full width.
void TSingleChoiceCascadingComboQuestionItem::Arrange() {
    const std::shared_ptr<IDrawingItemIterator> children =
        Iterators().GetIterator(PaintableChildrenIterator, *this);
    std::vector<TDrawingItem*> visible;
    {
        // The children are collected first and the guard's block closed, so the iteration is over
        // before any child gets a new rectangle.
        TIteratorResetGuard reset(*children);
        while (children->MoveNext()) {
            visible.push_back(children->GetCurrent());
        }
    }
    if (visible.empty()) {
        return; // nothing to place, and no band to divide into
    }
    const TRect a = GetAbsoluteRect();
    const double height = a.Bottom - a.Top;
    // The share of each child is rounded down to a multiple of 10. A height of 95 with two
    // children gives 47.5, so bands of 40, and the last 15 units stay empty. A share below 10
    // gives a band of 0.
    const int32_t band =
        static_cast<int32_t>(std::floor(height / static_cast<double>(visible.size()) / 10)) * 10;
    int32_t top = a.Top;
    for (TDrawingItem* child : visible) {
        child->SetAbsoluteRect(TRect{a.Left, top, a.Right, top + band});
        top += band;
    }
}

// Climbs the parents and returns the nearest match, or null when the question does not stand
// inside a cascading question.
const TDrawingItem* TSingleChoiceCascadingComboQuestionItem::GetCascadingQuestion() const {
    for (const TDrawingItem* node = GetParent(); node != nullptr; node = node->GetParent()) {
        if (IsItemOfClass(node, "TCascadingDropdownsQuestionItem")) {
            return node;
        }
    }
    return nullptr;
}

std::unique_ptr<TDrawingItem> TSingleChoiceCascadingComboQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TSingleChoiceCascadingComboQuestionItem>());
}

// ---- Open ----

TOpenQuestionItem::TOpenQuestionItem(bool withTitle) : TQuestionItem(withTitle) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    AddChild(new TTextBoxItem());
}

// Whatever is not an answer is accepted, while the only answer class allowed is the text box, and
// then only if HasSingleTextBox agrees.
bool TOpenQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    if (!IsItemOfClass(&item, "TAnswerItem")) {
        return true;
    }
    return IsItemOfClass(&item, "TTextBoxItem") && HasSingleTextBox(&item);
}

// Together with the constructor, which adds the box, this keeps the question from losing its only
// kind of answer.
bool TOpenQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TTextBoxItem");
}

std::unique_ptr<TDrawingItem> TOpenQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TOpenQuestionItem>());
}

// The base constructor has already made the text box, so it is only switched to numeric input
// here. This happens once: a box added later is not touched, and one without the input attribute
// is left as it is.
TOpenNumericQuestionItem::TOpenNumericQuestionItem(bool withTitle) : TOpenQuestionItem(withTitle) {
    for (int i = 0; i < ChildCount(); ++i) {
        if (!IsItemOfClass(GetChild(i), "TTextBoxItem")) {
            continue;
        }
        if (auto* input = FindAttr<TInputTextAttribute>(*GetChild(i), "TInputTextAttribute")) {
            input->CT = false;
            input->SetInputType(TInputTextAttribute::InputNumeric);
        }
    }
}

std::unique_ptr<TDrawingItem> TOpenNumericQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TOpenNumericQuestionItem>());
}

// ---- Questions never shown ----

TComputedNumericQuestionItem::TComputedNumericQuestionItem() {
    AddNewAttribute<TQuestionComputedNumericAttribute>(*this);
}

std::unique_ptr<TDrawingItem> TComputedNumericQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TComputedNumericQuestionItem>());
}

TURLParamQuestionItem::TURLParamQuestionItem() {
    // GetNonVisibleTextItem reads child 0 and nothing else, so this text must remain the first
    // child.
    AddChild(new TNonVisibleTextItem());
    IncludeFieldViewType(8);
}

// Never returns null: a missing or wrong first child ends in an exception.
TNonVisibleTextItem* TURLParamQuestionItem::GetNonVisibleTextItem() const {
    try {
        if (ChildCount() == 0) {
            // Thrown inside the try on purpose, as is the typecast failure below, so that the
            // handler can put the reason after the common message, as in "error : List index out
            // of bounds (0)".
            throw Exception("List index out of bounds (0)");
        }
        auto* text = dynamic_cast<TNonVisibleTextItem*>(GetChild(0));
        if (text == nullptr) {
            throw Exception("Invalid class typecast");
        }
        return text;
    } catch (const std::exception& failure) {
        throw Exception(std::string("Unexpected ChildItem while trying to retreive "
                                    "TURLParamQuestionItem.GetNonVisibleTextItem, error : ") +
                        failure.what());
    }
}

std::unique_ptr<TDrawingItem> TURLParamQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TURLParamQuestionItem>());
}

TComputedVariableQuestionItem::TComputedVariableQuestionItem() {
    AddNewAttribute<TFormulaAttribute>(*this);
    AddNewAttribute<THideCVErrorsAttribute>(*this);
}

// Returns -1 both when the formula attribute is missing and when its formula is not a TFormula, so
// callers cannot tell the two cases apart.
int TComputedVariableQuestionItem::ResultKind() const {
    const auto* attribute = FindAttr<const TFormulaAttribute>(*this, "TFormulaAttribute");
    if (attribute == nullptr) {
        return -1;
    }
    const auto* formula = dynamic_cast<const TFormula*>(&attribute->Formula());
    return formula != nullptr ? formula->R : -1;
}

void TComputedVariableQuestionItem::WriteKeys(TPropertyList& properties) const {
    TQuestionItem::WriteKeys(properties);
    properties.SetBoolean("UH", UH);
}

// Reading and applying are separate: the values are read now, and the item's fields change only
// when the returned function runs. A missing UH counts as true.
std::function<void()> TComputedVariableQuestionItem::ParseKeys(const TPropertyList& properties) {
    std::function<void()> applyBase = TQuestionItem::ParseKeys(properties);
    const bool uh = properties.GetBoolean("UH", true);
    // The function captures this, so it must not be run after the item is gone. The base values
    // are applied before UH.
    return [this, applyBase = std::move(applyBase), uh] {
        applyBase();
        UH = uh;
    };
}

std::unique_ptr<TDrawingItem> TComputedVariableQuestionItem::Clone() const {
    auto copy = std::make_unique<TComputedVariableQuestionItem>();
    // UH is a plain field of this class, so it is copied by hand before CloneInto takes over; a
    // further field of this kind would need its own line here and in the key methods above.
    copy->UH = UH;
    return CloneInto(std::move(copy));
}

} // namespace oxbrow
