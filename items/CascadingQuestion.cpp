/*
 * Builds, edits and queries a question made of chained drop-downs. The levels are not direct
 * children: they sit in a combo container, and every query first collects them from there into a
 * fresh list in child order, then searches by question id or position. The cascading index is an
 * attribute of the question, so filling a level's options joins three sources: the index for the
 * allowed answer ids, the level's hidden options for their texts, and its combo box for the
 * element id.
 */
#include "items/CascadingQuestion.h"

#include <unordered_map>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/IntegerContainers.h"
#include "Commun/RunTimeText.h"
#include "items/CascadingItems.h"
#include "items/InputAnswerItems.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "items/QuestionFamilies.h"
#include "styling/CascadingOptionsJson.h"
#include "styling/CascadingQuestionIndex.h"
#include "styling/DesignerDrawing.h"
#include "styling/HtmlFragments.h"
#include "styling/IdListAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerCascadingQuestion{
    {"TCascadingDropdownsQuestionItem", NewDrawingItem<TCascadingDropdownsQuestionItem>},
};
const TItemKindRegistrar cascadingQuestionKind{
    {"TCascadingDropdownsQuestionItem", IsItemOf<TCascadingDropdownsQuestionItem>},
};

// The ArrangeChildren mode for this question; it places the direct children only.
constexpr uint8_t CascadingArrangement = 8;

// Gives 0 for null as well as for an item that is not an answer, so callers may pass the result of
// a failed search.
int32_t AnswerIdOf(const TDrawingItem* item) {
    const auto* answer = dynamic_cast<const TAnswerItem*>(item);
    return answer != nullptr ? answer->GetAnswerId() : 0;
}

} // namespace

// Leaves the question without a combo container or levels, which lets Clone() fill it from the
// source without ending up with two containers.
TCascadingDropdownsQuestionItem::TCascadingDropdownsQuestionItem() {
    ExcludeFieldViewType(4);
}

TCascadingDropdownsQuestionItem::TCascadingDropdownsQuestionItem(bool withTitle, int count, uint8_t layout)
    : TQuestionItem(withTitle) {
    ExcludeFieldViewType(4);
    // The question takes over the container in AddChild; the plain pointer is used afterwards just
    // to add the levels.
    auto* container = new TComboContainerItem(layout);
    AddChild(container);
    AddNewAttribute<TCascadingQuestionAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    for (int i = 0; i < count; ++i) {
        // The level stays in a unique_ptr until it is complete, so an exception on the way frees
        // it; release() then passes it to the container.
        auto level = std::make_unique<TSingleChoiceCascadingComboQuestionItem>(false, "", TWideStringList{});
        level->Name = "xx";
        if (TComboBoxForSCCQIItem* box = level->GetComboBox()) {
            if (auto* alignment = FindAttr<TAlignmentAttribute>(*box, "TAlignmentAttribute")) {
                // The five other flags are cleared as well as the two set, so that centre and
                // middle are the only ones left on.
                alignment->Left = alignment->Right = alignment->Justify = false;
                alignment->Top = alignment->Bottom = false;
                alignment->Center = alignment->Middle = true;
            }
        }
        // Each level needs an id of its own, since levels are looked up by it: a count of 3 gives
        // -1, -2 and -3.
        level->SetQuestionId(-(i + 1));
        container->AddChild(level.release());
    }
}

// Only the last level is measured. If it ends at 120, a rectangle ending at 100 is refused even
// when the base rule accepts it. Without levels, or with the last one hidden, the base rule alone
// decides.
bool TCascadingDropdownsQuestionItem::CanSetRect(const TRect& rect) const {
    if (!TQuestionItem::CanSetRect(rect)) {
        return false;
    }
    const TDrawingItem* last = GetLastSubQuestion();
    return last == nullptr || !last->IsVisible() || RectContainsRect(rect, last->GetAbsoluteRect());
}

std::unique_ptr<TDrawingItem> TCascadingDropdownsQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TCascadingDropdownsQuestionItem>());
}

// A second container is refused because the levels are read from the first one found, and those in
// another would be ignored.
bool TCascadingDropdownsQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    if (IsItemOfClass(&item, "TComboContainerItem")) {
        return HasSingleComboContainer(&item);
    }
    return IsItemOfClass(&item, "TTextItem");
}

// Without its container the question would have no levels and nowhere to put them, so only other
// children may be removed.
bool TCascadingDropdownsQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TComboContainerItem");
}

void TCascadingDropdownsQuestionItem::Arrange() {
    // Must come before the loop: this step sets the container's rectangle, which the container
    // then divides between its levels.
    ArrangeChildren(CascadingArrangement);
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* container = dynamic_cast<TComboContainerItem*>(GetChild(i))) {
            container->Arrange();
        }
    }
}

TComboContainerItem* TCascadingDropdownsQuestionItem::GetComboContainer() const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* container = dynamic_cast<TComboContainerItem*>(GetChild(i))) {
            return container;
        }
    }
    return nullptr;
}

// Appends to the target without clearing it. A question without a container adds nothing, and a
// child of another class is passed over. Two levels with the same id are both added under equal
// keys, so callers go by position.
void TCascadingDropdownsQuestionItem::GetSubQuestions(TObjectCollection& target) const {
    const TComboContainerItem* container = GetComboContainer();
    for (int i = 0; container != nullptr && i < container->ChildCount(); ++i) {
        TDrawingItem* level = container->GetChild(i);
        if (IsItemOfClass(level, "TSingleChoiceCascadingComboQuestionItem")) {
            target.Add(IntToStr(QuestionIdOf(level)), level);
        }
    }
}

std::unique_ptr<TObjectCollection> TCascadingDropdownsQuestionItem::GetSubQuestions() const {
    auto levels = std::make_unique<TObjectCollection>(0);
    GetSubQuestions(*levels);
    return levels;
}

// Takes the first level with the id, while GetPreviousSubQuestion takes the last. With the ids -1,
// -2, -3, -2, both return the -3 level when asked about -2.
TDrawingItem* TCascadingDropdownsQuestionItem::GetNextSubQuestion(int32_t questionId) const {
    const std::unique_ptr<TObjectCollection> levels = GetSubQuestions();
    for (int i = 0; i < levels->Count(); ++i) {
        if (QuestionIdOf(dynamic_cast<TDrawingItem*>(levels->ObjectAt(i))) == questionId) {
            return i + 1 < levels->Count() ? dynamic_cast<TDrawingItem*>(levels->ObjectAt(i + 1)) : nullptr;
        }
    }
    // The text differs from the "ID Not Found" of the backward search, and the tests compare both
    // literally.
    throw Exception("IDNotFound");
}

TDrawingItem* TCascadingDropdownsQuestionItem::GetPreviousSubQuestion(int32_t questionId) const {
    const std::unique_ptr<TObjectCollection> levels = GetSubQuestions();
    for (int i = levels->Count() - 1; i >= 0; --i) {
        if (QuestionIdOf(dynamic_cast<TDrawingItem*>(levels->ObjectAt(i))) == questionId) {
            return i > 0 ? dynamic_cast<TDrawingItem*>(levels->ObjectAt(i - 1)) : nullptr;
        }
    }
    throw Exception("ID Not Found");
}

// Both walks go by position from the level GetNextSubQuestion or GetPreviousSubQuestion would
// start from, so that two levels stored with the same id cannot send them round for ever.
std::unique_ptr<TObjectCollection> TCascadingDropdownsQuestionItem::GetFollowingSubQuestions(int32_t questionId) const {
    const std::unique_ptr<TObjectCollection> levels = GetSubQuestions();
    // A position, where -1 means not found yet; it has nothing to do with the negative question
    // ids. The search ends at the first match. An unknown id throws, but the last level gives an
    // empty collection.
    int from = -1;
    for (int i = 0; i < levels->Count() && from < 0; ++i) {
        if (QuestionIdOf(dynamic_cast<TDrawingItem*>(levels->ObjectAt(i))) == questionId) {
            from = i;
        }
    }
    if (from < 0) {
        throw Exception("IDNotFound");
    }
    auto following = std::make_unique<TObjectCollection>(0);
    for (int i = from + 1; i < levels->Count(); ++i) {
        following->Add(levels->KeyAt(i), levels->ObjectAt(i));
    }
    return following;
}

std::unique_ptr<TObjectCollection> TCascadingDropdownsQuestionItem::GetPrecedingSubQuestions(int32_t questionId) const {
    const std::unique_ptr<TObjectCollection> levels = GetSubQuestions();
    int from = -1;
    // Searches from the end, so the last level with the id is the start. With -1, -2, -3, -2,
    // asking about -2 gives -3, -2, -1.
    for (int i = levels->Count() - 1; i >= 0 && from < 0; --i) {
        if (QuestionIdOf(dynamic_cast<TDrawingItem*>(levels->ObjectAt(i))) == questionId) {
            from = i;
        }
    }
    if (from < 0) {
        throw Exception("ID Not Found");
    }
    auto preceding = std::make_unique<TObjectCollection>(0);
    for (int i = from - 1; i >= 0; --i) {
        preceding->Add(levels->KeyAt(i), levels->ObjectAt(i));
    }
    return preceding;
}

// Works on the collected levels, so a child of another class at the end of the container is not
// returned. The pointer outlives the list, which does not own the levels.
const TDrawingItem* TCascadingDropdownsQuestionItem::GetLastSubQuestion() const {
    const std::unique_ptr<TObjectCollection> levels = GetSubQuestions();
    return levels->Count() > 0 ? dynamic_cast<const TDrawingItem*>(levels->ObjectAt(levels->Count() - 1)) : nullptr;
}

// Fills in the element id and the placeholder first, then appends one entry for each allowed
// answer id that has an option in the level. Nothing already in the options is cleared, so callers
// start with an empty object.
void TCascadingDropdownsQuestionItem::FillQuestionOptions(const TDrawingItem& level, const TIntegerList& answerIds,
                                                          TQuestionOptionsDTO& options) const {
    const int32_t levelId = QuestionIdOf(&level);
    std::unique_ptr<TIntegerList> allowed;
    // Without the attribute the allowed list stays null, which further down counts the same as an
    // empty one.
    if (auto* cascading = FindAttr<TCascadingQuestionAttribute>(*this, "TCascadingQuestionAttribute")) {
        allowed = cascading->Index().FindRows(levelId, answerIds);
    }
    const TDrawingItem* box = nullptr;
    for (int i = 0; i < level.ChildCount() && box == nullptr; ++i) {
        if (IsItemOfClass(level.GetChild(i), "TComboBoxForSCCQIItem")) {
            box = level.GetChild(i);
        }
    }
    // Level -2 with a box of answer id 70 gives "Id_-2_70"; without a box the last part is 0.
    options.tagIDQuestion = "Id_" + IntToStr(levelId) + "_" + IntToStr(AnswerIdOf(box));
    const auto* placeholder = FindAttr<const TPlaceHolderTextAttribute>(level, "TPlaceHolderTextAttribute");
    // A placeholder attribute gives a text tag built from its text id, otherwise the level's plain
    // name is used.
    options.placeholder = placeholder != nullptr ? BuildMLTextTag(placeholder->X, mltForJSON) : level.GetName();
    // Comes after the two fields above, so that a level with nothing to offer still has its
    // element id and placeholder.
    if (allowed == nullptr || allowed->Count() == 0) {
        return;
    }
    // The level's options by answer id, the first one of an id kept, found once for all the
    // allowed ids (a scan of the level per allowed id grows with their product).
    std::unordered_map<int32_t, const TDrawingItem*> byId;
    for (int c = 0; c < level.ChildCount(); ++c) {
        const TDrawingItem* option = level.GetChild(c);
        if (IsItemOfClass(option, "TNonVisibleComboOptionItem")) {
            byId.emplace(AnswerIdOf(option), option);
        }
    }
    // The order of the output is that of the allowed ids, not of the level's children. Allowed 21,
    // 23, 24 with options 21, 22, 23 gives 21 and 23: 24 has no option and 22 is not allowed.
    for (int i = 0; i < allowed->Count(); ++i) {
        const int32_t id = allowed->ValueAt(i);
        const auto found = byId.find(id);
        if (found == byId.end()) {
            continue;
        }
        const auto* text = FindAttr<const TTextAttributeBase>(*found->second, "TTextAttribute");
        // Added only once an option is found, so a skipped id leaves no empty entry behind.
        TOptionDTO& dto = options.options.Add();
        dto.id = id;
        // An option without a text attribute is still listed, with a tag for text id 0.
        dto.text = AnsiToWide(BuildMLTextTag(text != nullptr ? text->ID : 0, mltForJSON));
    }
}

} // namespace oxbrow
