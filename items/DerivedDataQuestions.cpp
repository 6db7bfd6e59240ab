/*
 * Builds the two hidden question types and derives their names and capabilities from a number held
 * in an attribute. For derived data, CreateForKind writes the kind into the TDDAttribute that the
 * constructor added, then makes the answers that the kind's table row lists. GetName, IsOpen,
 * IsNumeric and the like read the kind back at each call, so changing the attribute later changes
 * what they return but leaves the answers as they were made. An address-book question works the
 * same way from its field number, unless CustomLabel makes it keep its own name.
 */
#include "items/DerivedDataQuestions.h"

#include "Commun/CodePage.h"
#include "Commun/RunTimeText.h"
#include "items/DerivedDataItems.h"
#include "items/InputAnswerItems.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "respondents/FieldView.h"
#include "styling/PageSettingAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerDerivedDataQuestions{
    {"TABQuestionItem", NewDrawingItem<TABQuestionItem>},
    {"TDiffDataQuestionItem", NewDrawingItem<TDiffDataQuestionItem>},
};
const TItemKindRegistrar derivedDataQuestionKinds{
    {"TABQuestionItem", IsItemOf<TABQuestionItem>},
    {"TDiffDataQuestionItem", IsItemOf<TDiffDataQuestionItem>},
};

// The answers each derived-data kind makes, in order (kind 11 makes one per entry).
const std::vector<uint8_t>& AnswerKindsOf(uint8_t kind) {
    // The lists are static because the function returns a reference to one of them, which must
    // outlive the call.
    static const std::vector<uint8_t> none;
    static const std::vector<uint8_t> yesScheduledNo{ddaYes, ddaScheduled, ddaNo};
    static const std::vector<uint8_t> yesPartiallyNo{ddaYes, ddaPartially, ddaNo};
    static const std::vector<uint8_t> yesNo{ddaYes, ddaNo};
    static const std::vector<uint8_t> date{ddaDate};
    static const std::vector<uint8_t> number{ddaNumeric};
    static const std::vector<uint8_t> text{ddaText};
    static const std::vector<uint8_t> devices{ddaDesktop, ddaTablet, ddaPhone, ddaOtherDevice};
    static const std::vector<uint8_t> bounces{ddaHardBounce, ddaSoftBounce, ddaNoBounce};
    static const std::vector<uint8_t> channels{ddaEmailChannel, ddaSmsChannel};
    // The position in the table is the kind, so a row left out or inserted shifts the ones after
    // it: index 24 gives the four devices, index 27 the three bounces. IsNumeric and IsDate repeat
    // the positions of number and date by hand and must change together with this table.
    static const std::vector<const std::vector<uint8_t>*> table{
        &yesScheduledNo, &date, &yesPartiallyNo, &date, &number, &yesNo, &yesNo, &date, &date, &yesNo, // 0-9
        &yesNo, &none, &text, &date, &number, &text, &text, &text, &text, &date,                        // 10-19
        &date, &date, &date, &date, &devices, &text, &text, &bounces, &text, &text,                     // 20-29
        &yesNo, &date, &channels, &channels, &text,                                                     // 30-34
    };
    // The table has 35 rows, so kinds 35 to 255 get the empty list instead of a read past the end.
    return kind < table.size() ? *table[kind] : none;
}

bool KindIn(int kind, std::initializer_list<int> kinds) {
    for (int k : kinds) {
        if (k == kind) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- TABQuestionItem ----

TABQuestionItem::TABQuestionItem() {
    AddChild(new TNonVisibleTextItem());
    AddNewAttribute<TABFieldAttribute>(*this);
}

int TABQuestionItem::AddressBookField() const {
    const auto* field = FindAttr<const TABFieldAttribute>(*this, "TABFieldAttribute");
    return field != nullptr ? field->AB : 0;
}

std::string TABQuestionItem::GetName() const {
    if (CustomLabel) {
        return TQuestionItem::GetName();
    }
    // The header is looked up at each call and so follows the thread's language. The second
    // argument is true for address-book fields and false for derived-data fields, which have their
    // own numbering.
    return WideToAnsi(GetDataViewFieldHeader(AddressBookField(), true));
}

void TABQuestionItem::AfterRead() {
    // GetChild(0) is reached only when there is a child, as a question that was read may have
    // none.
    if (ChildCount() > 0) {
        GetChild(0)->Name = WideToAnsi(GetDataViewFieldHeader(AddressBookField(), true));
    }
}

std::unique_ptr<TDrawingItem> TABQuestionItem::Clone() const {
    auto copy = std::make_unique<TABQuestionItem>();
    // CustomLabel is a plain member and not an attribute, so it is carried over here by hand.
    copy->CustomLabel = CustomLabel;
    return CloneInto(std::move(copy));
}

// ---- TDiffDataQuestionItem ----

TDiffDataQuestionItem::TDiffDataQuestionItem() {
    AddNewAttribute<TDDAttribute>(*this);
}

std::unique_ptr<TDiffDataQuestionItem>
TDiffDataQuestionItem::CreateForKind(uint8_t kind, const std::vector<std::pair<std::string, std::string>>& entries) {
    auto question = std::make_unique<TDiffDataQuestionItem>();
    // The result is used without a null check because the constructor has just added this
    // attribute.
    FindAttr<TDDAttribute>(*question, "TDDAttribute")->DD = kind;
    if (kind == 11) {
        for (const auto& [key, name] : entries) {
            // The key becomes the answer's value: the entry {"40", "Autumn"} gives a listed answer
            // named Autumn with value 40. AddChild takes a raw pointer, hence the release.
            question->AddChild(TDiffDataAnswerItem::CreateForKind(ddaListed, name, StrToInt(key)).release());
        }
        return question;
    }
    for (uint8_t answerKind : AnswerKindsOf(kind)) {
        // The fixed answers get -1 as their value, since there is no entry id to store.
        question->AddChild(
            TDiffDataAnswerItem::CreateForKind(answerKind, DiffDataAnswerCreationName(answerKind), -1).release());
    }
    return question;
}

int TDiffDataQuestionItem::GetKind() const {
    const auto* kind = FindAttr<const TDDAttribute>(*this, "TDDAttribute");
    return kind != nullptr ? kind->DD : 0;
}

std::string TDiffDataQuestionItem::GetName() const {
    return WideToAnsi(GetDataViewFieldHeader(GetKind(), false));
}

bool TDiffDataQuestionItem::HasTextValue() const {
    // Kinds 4 and 14 are the numeric ones, so this is the exact opposite of IsNumeric.
    return GetKind() != 4 && GetKind() != 14;
}

bool TDiffDataQuestionItem::IsOpen() const {
    const int kind = GetKind();
    // Being open is independent of being numeric: 14 lies in the range 12 to 23 and is open, while
    // 4 is numeric but not open.
    return KindIn(kind, {1, 3, 7, 8, 25, 26, 28, 29, 31}) || (kind >= 12 && kind <= 23);
}

bool TDiffDataQuestionItem::IsNumeric() const {
    return GetKind() == 4 || GetKind() == 14;
}

bool TDiffDataQuestionItem::IsDate() const {
    const int kind = GetKind();
    return KindIn(kind, {1, 3, 7, 8, 13, 31}) || (kind >= 19 && kind <= 23);
}

std::unique_ptr<TDrawingItem> TDiffDataQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TDiffDataQuestionItem>());
}

TDiffDataAnswerItem* TDiffDataQuestionItem::FindAnswerByKind(uint8_t answerKind) const {
    for (int i = 0; i < ChildCount(); ++i) {
        auto* answer = dynamic_cast<TDiffDataAnswerItem*>(GetChild(i));
        // An answer without the attribute reports -1, which equals no uint8_t, so it is passed
        // over like a child of another type.
        if (answer != nullptr && answer->GetAnswerKind() == answerKind) {
            return answer;
        }
    }
    return nullptr;
}

} // namespace oxbrow
