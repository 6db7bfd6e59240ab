// The standard field items every survey holds (one address-book question per respondent field and
// one derived-data question per status field) and the upgrade steps that work on question items.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisTree.h"
#include "items/AnalysisQuestions.h"
#include "items/DerivedDataItems.h"
#include "items/DerivedDataQuestions.h"
#include "items/ItemSupport.h"
#include "respondents/Campaign.h"
#include "respondents/FieldView.h"
#include "styling/ImageAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

// The order in which the derived-data items are made.
constexpr uint8_t DiffDataKindOrder[] = {11, 0,  1,  5,  30, 27, 28, 29, 6,  8,  2,  3,  7,  4,  9,  10, 12, 13,
                                         14, 15, 16, 17, 18, 20, 31, 19, 21, 22, 23, 24, 26, 25, 32, 33, 34};

// Fields run from 0 to 107. The number is stored in the uint8_t AB of the field attribute, so a
// count above 256 would make two fields share a value.
constexpr int AddressBookFieldCount = 108;

} // namespace

// The key is the decimal field number, so field 12 is held under "12". ItemKey rebuilds the same
// key from AB when a survey is loaded, which is why an item that came from the stream is found
// here and kept.
void TSurvey::AddAddressBookItem(int field) {
    const std::string key = IntToStr(field);
    if (fAddressBookItems->ContainsKey(key)) {
        return;
    }
    auto item = std::make_unique<TABQuestionItem>();
    const std::string name = WideToAnsi(GetDataViewFieldHeader(field, true));
    item->SetName(name);
    // The first child, where there is one, carries the same name as the item, so the two must be
    // set together.
    if (item->ChildCount() > 0) {
        item->GetChild(0)->SetName(name);
    }
    FindAttr<TABFieldAttribute>(*item, "TABFieldAttribute")->AB = static_cast<uint8_t>(field);
    AssignNewItemIDs(*item, nullptr, false, nullptr);
    fAddressBookItems->Add(key, item.release());
}

// Works like AddAddressBookItem, with the kind as key. The int8_t type matters: ItemKey casts DD
// to int8_t too, so both sides produce the same text for a kind.
void TSurvey::AddDiffDataItem(int8_t kind) {
    const std::string key = IntToStr(kind);
    if (fDiffDataItems->ContainsKey(key)) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> campaigns;
    for (int i = 0; i < fCampaigns->Count(); ++i) {
        // A campaign read from the survey stream has a key but a null object. It is still passed
        // on, with an empty name.
        const auto* campaign = dynamic_cast<const TCampaign*>(fCampaigns->ObjectAt(i));
        campaigns.emplace_back(fCampaigns->KeyAt(i), campaign != nullptr ? campaign->Settings.Name : std::string());
    }
    std::unique_ptr<TDiffDataQuestionItem> item =
        TDiffDataQuestionItem::CreateForKind(static_cast<uint8_t>(kind), campaigns);
    const auto* attribute = FindAttr<const TDDAttribute>(*item, "TDDAttribute");
    // The heading is looked up by the kind the new item carries in its attribute, not by the
    // parameter.
    item->SetName(WideToAnsi(GetDataViewFieldHeader(static_cast<int8_t>(attribute->DD), false)));
    AssignNewItemIDs(*item, nullptr, false, nullptr);
    // Taken before release() empties the pointer. The collection owns the item from then on, and
    // the reference stays usable for the picture step.
    TDiffDataQuestionItem& added = *item;
    fDiffDataItems->Add(key, item.release());
    if (kind == 24) {
        SetDeviceImages(added);
    }
}

void TSurvey::SetDeviceImages(TDrawingItem& deviceItem) {
    // Pictures take ids from the owner's function; without one the answers keep theirs.
    if (NewMultipleImageIDFunction == nullptr) {
        return;
    }
    auto* item = dynamic_cast<TDiffDataQuestionItem*>(&deviceItem);
    if (item == nullptr) {
        return;
    }
    const std::pair<uint8_t, const char*> pictures[] = {{8, "default_image_desktop_png"},
                                                        {9, "default_image_tablet_png"},
                                                        {10, "default_image_smartphone_png"}};
    for (const auto& [answerKind, resource] : pictures) {
        TDiffDataAnswerItem* answer = item->FindAnswerByKind(answerKind);
        // An answer kind the item lacks is skipped, and no image is added to the survey for it.
        if (answer == nullptr) {
            continue;
        }
        TImageContainer& container = AddImageFromResource(resource);
        auto image = std::make_unique<TImageAttribute>();
        image->ImageId = container.ImageId;
        image->SetContainer(&container);
        // The old picture attribute goes first, so that the answer ends up with the new one in its
        // place.
        if (answer->Attributes().FindAttribute("TImageAttribute") != nullptr) {
            answer->Attributes().Remove("TImageAttribute");
        }
        answer->Attributes().AddAttribute(std::move(image));
    }
}

// Makes 108 address-book items and 35 derived-data items. Keys already in use are skipped, so a
// second call adds nothing.
void TSurvey::CreateStandardFieldItems() {
    for (int field = 0; field < AddressBookFieldCount; ++field) {
        AddAddressBookItem(field);
    }
    for (uint8_t kind : DiffDataKindOrder) {
        AddDiffDataItem(static_cast<int8_t>(kind));
    }
}

// Both collections must be empty: a single item in either one stops the step. Like the other
// upgrade steps here, it compares Version but does not raise it.
void TSurvey::CreateStandardItemsIfMissing(int32_t version) {
    if (Version < version && fAddressBookItems->Count() == 0 && fDiffDataItems->Count() == 0) {
        CreateStandardFieldItems();
    }
}

void TSurvey::AddDerivedDataKind12(int32_t version) {
    if (Version < version) {
        AddDiffDataItem(12);
    }
}

void TSurvey::RefreshNumericClasses(int32_t version) {
    if (Version >= version) {
        return;
    }
    // Hands each question its own current setting, so the choice stays the same while
    // ShowNumericClasses runs again. Objects of other classes are passed over.
    const auto refresh = [](TModelObject* object) {
        if (auto* question = dynamic_cast<TAnalysisQuestionItem*>(object)) {
            question->ShowNumericClasses(question->UsesClasses());
        }
    };
    for (int i = 0; i < fAnalysisItems->Count(); ++i) {
        refresh(fAnalysisItems->ObjectAt(i));
    }
    const std::unique_ptr<TObjectCollection> tree = GetAnalysisTreeQuestions();
    for (int i = 0; i < tree->Count(); ++i) {
        refresh(tree->ObjectAt(i));
    }
}

void TSurvey::RenumberDuplicateQuestions(int32_t version) {
    if (Version >= version) {
        return;
    }
    TQuestionSources sources;
    sources.Pages = sources.NG = sources.UP = sources.CV = sources.AB = sources.DD = sources.ND = true;
    sources.AnalysisTree = true;
    const std::unique_ptr<TQuestionCollec> questions = GetQuestionItems(sources);
    const auto isStandard = [](const TDrawingItem* item) {
        return IsItemOfClass(item, "TABQuestionItem") || IsItemOfClass(item, "TDiffDataQuestionItem");
    };
    // Maps an id to the item that keeps it. Say a standard item S and then a page question P both
    // have id 5: P takes over the entry and S is renumbered. In the opposite order P stays and S
    // is renumbered as the later one. Two non-standard items sharing an id are both left alone.
    std::map<int32_t, TDrawingItem*> first;
    for (int i = 0; i < questions->Count(); ++i) {
        auto* item = dynamic_cast<TDrawingItem*>(questions->ObjectAt(i));
        if (item == nullptr) {
            continue;
        }
        const int32_t id = QuestionIdOf(item);
        const auto [found, added] = first.emplace(id, item);
        // The same object can be met twice in the collected list. That is no duplicate, and
        // renumbering it would change an id that is in proper use.
        if (added || found->second == item) {
            continue;
        }
        if (isStandard(item)) {
            AssignNewItemIDs(*item, nullptr, false, nullptr);
        } else if (isStandard(found->second)) {
            // The entry is switched to the later item before the earlier one gets its new id, so a
            // third item with this id is compared with the one that still has it.
            TDrawingItem* earlier = found->second;
            found->second = item;
            AssignNewItemIDs(*earlier, nullptr, false, nullptr);
        }
    }
}

} // namespace oxbrow
