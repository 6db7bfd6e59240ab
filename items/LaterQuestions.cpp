/*
 * Builds slider, open date and rating questions out of child items and registers them by class
 * name, for creation and for class checks. The constructors add the children in a fixed order, and
 * Arrange of the slider relies on it by looking at the last child alone. The lookups walk the
 * children and count or collect just the answers of their own type, so a title or label in between
 * does not shift a position. CanAcceptChild and CanRemoveChild only say whether a change is
 * allowed; the caller makes it.
 */
#include "items/LaterQuestions.h"

#include "Commun/CodePage.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "items/DateItems.h"
#include "items/ImageContainers.h"
#include "items/InputAnswerItems.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "items/RatingItems.h"
#include "items/SliderItems.h"
#include "items/TextItem.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"

namespace oxbrow {

namespace {

// The slider is created through its TQuestionBaseOnly constructor, so the factory's item starts
// without the widget, holders and positions that the designer's constructor adds.
const TDrawingItemClassRegistrar registerLaterQuestions{
    {"TSliderQuestionItem", NewDrawingItemBy<TSliderQuestionItem, TQuestionBaseOnly>},
    {"TOpenDateQuestionItem", NewDrawingItem<TOpenDateQuestionItem>},
    {"TStarRatingQuestionItem", NewDrawingItem<TStarRatingQuestionItem>},
    {"TDigitalQuestionItem", NewDrawingItem<TDigitalQuestionItem>},
};
// TRatingQuestionItemBase appears here but not among the factories above: it can be asked for as a
// kind, while only its derived classes are created by name.
const TItemKindRegistrar laterQuestionKinds{
    {"TSliderQuestionItem", IsItemOf<TSliderQuestionItem>},
    {"TOpenDateQuestionItem", IsItemOf<TOpenDateQuestionItem>},
    {"TRatingQuestionItemBase", IsItemOf<TRatingQuestionItemBase>},
    {"TStarRatingQuestionItem", IsItemOf<TStarRatingQuestionItem>},
    {"TDigitalQuestionItem", IsItemOf<TDigitalQuestionItem>},
};

bool IsDropAreaOrQuestion(const TDrawingItem& item) {
    return IsItemOfClass(&item, "TDnDDropAreaItem") || IsItemOfClass(&item, "TQuestionItem");
}

} // namespace

// ---- TSliderQuestionItem ----

TSliderQuestionItem::TSliderQuestionItem() = default;

// The order of the AddChild calls is the layout of the question. With a title, three positions,
// labels and a picture area: title 0, widget 1, holders 2 to 4, positions 5 to 7, labels 8 to 10,
// picture area 11.
TSliderQuestionItem::TSliderQuestionItem(bool withTitle, int count, TImageContainer* track, TImageContainer* tick,
                                         TImageContainer* cursor, bool withLabels, bool withMultipleImage)
    : TSingleChoiceQuestionItem(TBareQuestion{}, withTitle) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionCodedAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    AddChild(new TSliderItem());
    // A holder is added even for a null picture, so that track, tick and cursor keep their places
    // among the three; the empty one just keeps its default image id.
    for (TImageContainer* picture : {track, tick, cursor}) {
        auto holder = std::make_unique<TNonVisibleImageItem>();
        if (auto* background = FindAttr<TBackGroundAttributeBase>(*holder, "TBackGroundAttribute")) {
            background->Transparent = true;
        }
        if (auto* image = FindAttr<TImageAttribute>(*holder, "TImageAttribute"); image != nullptr && picture != nullptr) {
            image->ImageId = picture->ImageId;
            image->SetContainer(picture);
        }
        AddChild(holder.release());
    }
    const auto placeholder = [](TDrawingItem& item) {
        if (auto* text = FindAttr<TTextAttributeBase>(item, "TTextAttribute")) {
            // T may hold no entry yet, and writing to T[0] would then be out of range.
            if (text->T.empty()) {
                text->T.emplace_back();
            }
            text->T[0] = "xxx";
        }
    };
    for (int i = 0; i < count; ++i) {
        auto answer = std::make_unique<TSliderAnswerItem>();
        placeholder(*answer);
        AddChild(answer.release());
    }
    // Labels follow after all the positions, not beside them, so label i belongs to position i by
    // order alone. Without labels the condition fails at once and the loop adds nothing.
    for (int i = 0; withLabels && i < count; ++i) {
        std::unique_ptr<TDrawingItem> label = NewPlaceholderText();
        if (auto* alignment = FindAttr<TAlignmentAttribute>(*label, "TAlignmentAttribute")) {
            // The alignments are separate flags, so the others are cleared before centre and
            // middle are set; otherwise two could hold at once.
            alignment->Left = alignment->Right = alignment->Justify = false;
            alignment->Top = alignment->Bottom = false;
            alignment->Center = alignment->Middle = true;
        }
        if (auto* text = FindAttr<TTextAttributeBase>(*label, "TTextAttribute")) {
            text->ParagraphDefaults().Alignment = paCenter;
        }
        AddChild(label.release());
    }
    // Must stay the last child added, because Arrange recognises a picture area only in that
    // place.
    if (withMultipleImage) {
        AddChild(new TMultipleImageContainerItem());
    }
    SetQuestionId(-1);
}

std::unique_ptr<TDrawingItem> TSliderQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TSliderQuestionItem>());
}

bool TSliderQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    if (IsDropAreaOrQuestion(item)) {
        return false;
    }
    // Reads as "if it is an answer, it must be a slider answer": an option button is refused,
    // while a text, being no answer, is taken.
    return !IsItemOfClass(&item, "TAnswerItem") || IsItemOfClass(&item, "TSliderAnswerItem");
}

// Although const and a question by name, this has an effect: each slider widget among the children
// drops its layout on every call, even when the removal is then refused.
bool TSliderQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* slider = dynamic_cast<TSliderItem*>(GetChild(i))) {
            slider->InvalidateLayout();
        }
    }
    if (IsItemOfClass(&item, "TSliderItem")) {
        return false;
    }
    if (IsItemOfClass(&item, "TSliderAnswerItem")) {
        // The count still includes the item asked about, so 2 allows the removal and leaves one,
        // while 1 refuses it.
        return CountSliderAnswers() > 1;
    }
    return true;
}

void TSliderQuestionItem::Arrange() {
    // The count is tested first, so that a question without children never asks for child -1.
    const bool pictureArea =
        ChildCount() > 0 && IsItemOfClass(GetChild(ChildCount() - 1), "TMultipleImageContainerItem");
    ArrangeChildren(pictureArea ? 3 : 2);
}

int32_t TSliderQuestionItem::CountSliderAnswers() const {
    // The qualification reaches the free function; the bare name would find this member and call
    // itself without end.
    return oxbrow::CountSliderAnswers(*this);
}

std::string TSliderQuestionItem::GetAnswerControlId(int32_t position, bool asElementId) const {
    int32_t at = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        const auto* answer = dynamic_cast<const TSliderAnswerItem*>(GetChild(i));
        if (answer == nullptr) {
            continue;
        }
        // The counter moves on slider answers only, so position is 0-based among them. For
        // question 7 with answers 30 and 31, position 1 gives "Id_7_31" or "31"; a negative
        // position matches nothing.
        if (at++ == position) {
            return asElementId ? "Id_" + GetQuestionIdText() + "_" + answer->GetAnswerIdText()
                               : answer->GetAnswerIdText();
        }
    }
    return "";
}

// The inverse of GetAnswerControlId, counting the same way: the result can be passed there as
// position, and -1 yields the empty text. With duplicate ids the first one wins.
int32_t TSliderQuestionItem::GetAnswerPosition(int32_t answerId) const {
    int32_t at = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        const auto* answer = dynamic_cast<const TSliderAnswerItem*>(GetChild(i));
        if (answer == nullptr) {
            continue;
        }
        if (answer->GetAnswerId() == answerId) {
            return at;
        }
        ++at;
    }
    return -1;
}

// ---- TOpenDateQuestionItem ----

TOpenDateQuestionItem::TOpenDateQuestionItem(bool withTitle, TImageContainer* picture, std::string_view language)
    : TOpenQuestionItem(withTitle) {
    // The box is found by class, since a title may stand before it.
    for (int i = 0; i < ChildCount(); ++i) {
        if (!IsItemOfClass(GetChild(i), "TTextBoxItem")) {
            continue;
        }
        if (auto* input = FindAttr<TInputTextAttribute>(*GetChild(i), "TInputTextAttribute")) {
            input->CT = false;
            input->SetInputType(TInputTextAttribute::InputDate);
        }
    }
    AddChild(new TCalendarImageItem(picture));
    AddNewAttribute<TCalendarAttribute>(*this);
    std::vector<TCalendarTextItem*> texts;
    // 21 is 12 months, 7 weekdays and 2 buttons. The vector keeps their pointers so that the
    // naming below can index from 0, whether or not a title shifts the children.
    for (int i = 0; i < 21; ++i) {
        auto* text = new TCalendarTextItem();
        AddChild(text);
        texts.push_back(text);
    }
    // Leaves after the texts were added, so the children are the same in number and order with or
    // without a language.
    if (language.empty()) {
        return;
    }
    const TResourceTexts& resources = ResourceTexts();
    for (int month = 0; month < 12; ++month) {
        texts[static_cast<size_t>(month)]->SetText(AnsiToWide(resources.MonthNames[static_cast<size_t>(month)]),
                                                   language);
    }
    for (int day = 0; day < 7; ++day) {
        // Weekdays start after the 12 months: day 0 goes to place 12 and day 6 to 18, which leaves
        // 19 and 20 for the buttons.
        texts[static_cast<size_t>(12 + day)]->SetText(
            AnsiToWide(resources.WeekdayAbbreviations[static_cast<size_t>(day)]), language);
    }
    texts[19]->SetText(AnsiToWide(resources.CalendarButtons[0]), language);
    texts[20]->SetText(AnsiToWide(resources.CalendarButtons[1]), language);
}

std::unique_ptr<TDrawingItem> TOpenDateQuestionItem::Clone() const {
    // The default constructor already builds the box, the picture and the 21 texts, so the copy
    // reaches CloneInto with 23 children and not empty.
    auto copy = std::make_unique<TOpenDateQuestionItem>();
    return CloneInto(std::move(copy));
}

// Months count from 1: without a title, month 1 is child 2, right after the box and the picture.
TDrawingItem* TOpenDateQuestionItem::GetMonthNameItem(int month) const {
    return GetDateMonthNameItem(*this, month);
}

TDrawingItem* TOpenDateQuestionItem::GetDayNameItem(int day) const {
    return GetDateDayNameItem(*this, day);
}

TDrawingItem* TOpenDateQuestionItem::GetTodayButtonItem() const {
    return GetDateTodayButtonItem(*this);
}

TDrawingItem* TOpenDateQuestionItem::GetCloseButtonItem() const {
    return GetDateCloseButtonItem(*this);
}

// ---- Rating questions ----

std::unique_ptr<TObjectCollection> TRatingQuestionItemBase::GetRatingAnswers(bool byValue, bool all) const {
    auto answers = std::make_unique<TObjectCollection>(0);
    for (int i = 0; i < ChildCount(); ++i) {
        auto* answer = dynamic_cast<TRatingAnswerItemBase*>(GetChild(i));
        // A score of 0 is left out unless all are wanted: of the values 0 to 3, three remain.
        if (answer == nullptr || (!all && answer->Value == 0)) {
            continue;
        }
        answers->Add(byValue ? IntToStr(answer->Value) : answer->GetAnswerIdText(), answer);
    }
    return answers;
}

TDrawingItem* TRatingQuestionItemBase::FindRatingAnswer(std::string_view key, bool byValue) const {
    // Searches with all set, so an answer of value 0 is found too. The collection lives only for
    // this statement, but it does not own the answers, so the returned child outlives it.
    return dynamic_cast<TDrawingItem*>(GetRatingAnswers(byValue, true)->FindByKey(key));
}

TDrawingItem* TRatingQuestionItemBase::GetRatingContainer() const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (IsItemOfClass(GetChild(i), "TRatingContainerItem")) {
            return GetChild(i);
        }
    }
    return nullptr;
}

// The checks run from special to general: the question's own container is decided by
// singleContainer alone, then answers of another class are refused, then anything but a question
// or drop area is taken. A star answer offered to a digital question fails at the second check.
bool TRatingQuestionItemBase::AcceptsRatingChild(const TDrawingItem& item, const char* containerClass,
                                                 const char* answerClass, bool singleContainer) const {
    if (IsItemOfClass(&item, containerClass)) {
        return singleContainer;
    }
    if (IsItemOfClass(&item, "TAnswerItem") && !IsItemOfClass(&item, answerClass)) {
        return false;
    }
    return !IsDropAreaOrQuestion(item);
}

std::unique_ptr<TDrawingItem> TStarRatingQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TStarRatingQuestionItem>());
}

bool TStarRatingQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    // The item itself is passed to the container check, which runs before the call whatever class
    // the item has.
    return AcceptsRatingChild(item, "TStarsContainerItem", "TStarAnswerItem", HasSingleStarsContainer(&item));
}

bool TStarRatingQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    // Only the container is held; unlike the slider, even the last answer may go.
    return !IsItemOfClass(&item, "TStarsContainerItem");
}

std::unique_ptr<TDrawingItem> TDigitalQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TDigitalQuestionItem>());
}

bool TDigitalQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    return AcceptsRatingChild(item, "TDigitalContainerItem", "TDigitalAnswerItem", HasSingleDigitalContainer(&item));
}

bool TDigitalQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TDigitalContainerItem");
}

} // namespace oxbrow
