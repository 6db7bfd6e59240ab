/*
 * Builds the fixed answers of derived-data questions and works out the names they are shown under.
 * An answer has two names: CreateForKind stores the one it is given, while GetName reads the kind
 * from the attribute and looks up a text for kinds 1 to 16 at the time of the call. The stored
 * name is shown for listed answers and for answers without the attribute. The two registrars enter
 * the class under its name while the program's statics are set up.
 */
#include "items/DerivedDataItems.h"

#include "Commun/CodePage.h"
#include "Commun/ThreadTexts.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/PageSettingAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerDerivedDataAnswers{
    {"TDiffDataAnswerItem", NewDrawingItem<TDiffDataAnswerItem>},
};
const TItemKindRegistrar derivedDataAnswerKinds{
    {"TDiffDataAnswerItem", IsItemOf<TDiffDataAnswerItem>},
};

// The thread-text numbers of the shown names of answer kinds 1 to 16.
constexpr int ShownNameTexts[17] = {0, 35, 36, 28, 29, 26, 32, 60, 79, 80, 83, 84, 85, 86, 87, 89, 90};

std::string DeviceIcon(std::string_view code) {
    return "<span style=\"font-family:FontAwesomeSolid;font-size:40px\">" + std::string(code) + "</span>";
}

} // namespace

std::string DiffDataAnswerCreationName(uint8_t answerKind) {
    switch (answerKind) {
    case ddaNumeric:
    case ddaText:
        return "Value";
    case ddaDate:
        return "Date";
    case ddaYes:
        return "Yes";
    case ddaNo:
        return "No";
    case ddaScheduled:
        return "Scheduled";
    case ddaPartially:
        return "Partially";
    case ddaDesktop:
        return DeviceIcon("&#xf108;");
    case ddaTablet:
        return DeviceIcon("&#xf3fa;");
    case ddaPhone:
        return DeviceIcon("&#xf3cd;");
    case ddaOtherDevice:
        return "Other";
    case ddaHardBounce:
        return "Hard bounce";
    case ddaSoftBounce:
        return "Soft bounce";
    case ddaNoBounce:
        return "None";
    case ddaEmailChannel:
        return "Email";
    case ddaSmsChannel:
        return "SMS";
    default:
        return "";
    }
}

std::unique_ptr<TDiffDataAnswerItem> TDiffDataAnswerItem::CreateForKind(uint8_t answerKind, std::string_view name,
                                                                        int32_t value) {
    auto answer = std::make_unique<TDiffDataAnswerItem>();
    AddNewAttribute<TDDAnswerAttribute>(*answer, answerKind, value);
    answer->Name = std::string(name);
    return answer;
}

// The attribute's kind comes from a uint8_t, so -1 cannot be mistaken for a stored kind.
int TDiffDataAnswerItem::GetAnswerKind() const {
    const auto* kind = FindAttr<const TDDAnswerAttribute>(*this, "TDDAnswerAttribute");
    return kind != nullptr ? kind->DDT : -1;
}

std::string TDiffDataAnswerItem::GetName() const {
    const int kind = GetAnswerKind();
    // Kinds 0 and -1 must leave here: -1 would read before the start of ShownNameTexts, and slot 0
    // is a filler.
    if (kind == ddaListed || kind < 0) {
        return TDrawingItem::GetName();
    }
    // The table has indexes 0 to 16, so a kind such as 17 would read past its end.
    if (kind > ddaSmsChannel) {
        return "";
    }
    return WideToAnsi(ThreadText(ShownNameTexts[kind]));
}

std::unique_ptr<TDrawingItem> TDiffDataAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TDiffDataAnswerItem>());
}

} // namespace oxbrow
