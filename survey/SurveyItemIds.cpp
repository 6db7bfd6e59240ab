// Item ids: new question, answer and text ids for a subtree, with the attributes that name them.
#include <memory>
#include <string>

#include "Commun/IntegerContainers.h"
#include "Commun/RunTimeText.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "styling/AttributeList.h"
#include "styling/CascadingQuestionIndex.h"
#include "styling/IdListAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/Survey.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

namespace {

// Looks the attribute up by class name and then casts it. The result is null when the item has no
// such attribute or when it is not a T, so callers test it before use. The item is const, but the
// attribute found can be changed.
template <class T> T* Find(const TDrawingItem& item, const char* className) {
    return dynamic_cast<T*>(item.Attributes().FindAttribute(className));
}

bool IsQuestion(const TDrawingItem& item) {
    return IsItemOfClass(&item, "TQuestionItem");
}

bool IsAnswer(const TDrawingItem& item) {
    return IsItemOfClass(&item, "TAnswerItem");
}

// An item without a question id gives 0, which callers cannot tell apart from a stored id of 0.
int32_t QuestionIdOf(const TDrawingItem& item) {
    const auto* question = dynamic_cast<const IConditionQuestionItem*>(&item);
    return question != nullptr ? question->GetQuestionID() : 0;
}

int32_t AnswerIdOf(const TDrawingItem& item) {
    const auto* answer = dynamic_cast<const IAnswerIdView*>(&item);
    return answer != nullptr ? answer->GetAnswerId() : 0;
}

// Accepts null so that the result of FindCascadingDropdownsAncestor can be passed straight in. The
// index is part of the attribute and lives no longer than it does.
TCascadingQuestionIndex* CascadingIndexOf(const TDrawingItem* cascading) {
    if (cascading == nullptr) {
        return nullptr;
    }
    auto* attribute = Find<TCascadingQuestionAttribute>(*cascading, "TCascadingQuestionAttribute");
    return attribute != nullptr ? &attribute->Index() : nullptr;
}

// The map is optional, and without one the change is simply not noted. The key is the old id as
// text, the value the new id as a number: question 5 becoming 11 is stored as "5" with 11.
void Record(TIntegerMap* map, int32_t oldId, int32_t newId) {
    if (map != nullptr) {
        map->Add(IntToStr(oldId), newId);
    }
}

// A text id takes a new value, recorded in the map.
void RenewTextId(TSurvey& survey, int32_t& id, TIntegerMap* map) {
    // Read first, because id refers to the attribute's own field and the next line overwrites it.
    const int32_t old = id;
    id = survey.NewTextID();
    Record(map, old, id);
}

} // namespace

// The search starts at the parent, so an item is never its own ancestor here. With nested ones the
// nearest is returned, and null when there is none.
TDrawingItem* TSurvey::FindCascadingDropdownsAncestor(const TDrawingItem& item) {
    for (TDrawingItem* parent = item.GetParent(); parent != nullptr; parent = parent->GetParent()) {
        if (IsItemOfClass(parent, "TCascadingDropdownsQuestionItem")) {
            return parent;
        }
    }
    return nullptr;
}

// Works from the top down: the item takes its own id, then each child is renumbered by a recursive
// call, and after each child this item's attributes are changed to the child's new id. Either map
// may be null. Both are shared by the whole subtree, so they end up holding each recorded change
// in it.
void TSurvey::AssignNewItemIDs(TDrawingItem& item, TIntegerMap* questionIds, bool multipleImages,
                               TIntegerMap* answerIds) {
    auto* coded = Find<TQuestionCodedAttribute>(item, "TQuestionCodedAttribute");
    auto* mandatory = Find<TQuestionMandatoryFieldsAttribute>(item, "TQuestionMandatoryFieldsAttribute");
    auto* rotation = Find<TRandomRotateChildAttribute>(item, "TRandomRotateChildAttribute");
    auto* exclusive =
        Find<TmultipleExclusiveChoiceQuestionAttribute>(item, "TmultipleExclusiveChoiceQuestionAttribute");
    auto* sortByLanguage = Find<TSortListByLangAttribute>(item, "TSortListByLangAttribute");

    // The item's own id.
    if (IsQuestion(item)) {
        // The old id has to be read before the setter runs, since both the map and the cascading
        // index look the question up by it.
        const int32_t old = QuestionIdOf(item);
        const int32_t id = NewQuestionID();
        Record(questionIds, old, id);
        if (auto* setter = dynamic_cast<IAnalysisQuestionView*>(&item)) {
            setter->SetQuestionId(id);
        }
        if (IsItemOfClass(&item, "TSingleChoiceComboQuestionItem")) {
            // The index sits on an ancestor and names its combo questions by id, so it must be
            // updated here, while both ids are known.
            if (TCascadingQuestionIndex* index = CascadingIndexOf(FindCascadingDropdownsAncestor(item))) {
                index->ChangeQuestionID(old, id);
            }
        }
    } else if (IsAnswer(item)) {
        const int32_t old = AnswerIdOf(item);
        const int32_t id = NewAnswerID();
        Record(answerIds, old, id);
        if (auto* setter = dynamic_cast<IAnswerIdSetterView*>(&item)) {
            setter->SetAnswerId(id);
        }
        // An answer at any depth below a cascading question is covered, because the ancestor
        // search climbs all parents.
        if (TCascadingQuestionIndex* index = CascadingIndexOf(FindCascadingDropdownsAncestor(item))) {
            index->ReplaceAnswerID(old, id);
        }
    } else if (IsItemOfClass(&item, "TDnDRankDropAreaItem")) {
        if (auto* area = dynamic_cast<IItemIdView*>(&item)) {
            const int32_t old = area->GetItemId();
            // Drop areas draw from the same counter as answers and are recorded in the same map,
            // so an area and an answer renumbered here get different ids.
            const int32_t id = NewAnswerID();
            Record(answerIds, old, id);
            area->SetItemId(id);
        }
    }

    // The children, and the attributes of this item that name them.
    const bool rotates = IsQuestion(item) || IsItemOfClass(&item, "TTopContainerItem");
    bool lastNamed = false;
    for (int i = 0; i < item.ChildCount(); ++i) {
        TDrawingItem& child = *item.GetChild(i);
        const bool answer = IsAnswer(child);
        const bool question = !answer && IsQuestion(child);
        // Must come before the recursive call, which gives the child its new id. The id is read
        // again afterwards: for an answer going from 2 to 22, old is 2 and id is 22.
        const int32_t old = answer ? AnswerIdOf(child) : question ? QuestionIdOf(child) : 0;
        AssignNewItemIDs(child, questionIds, multipleImages, answerIds);
        lastNamed = answer || question;
        if (!lastNamed) {
            // Other children are already done, with everything below them, by the recursive call.
            // They have no question or answer id that an attribute here could name.
            continue;
        }
        const int32_t id = answer ? AnswerIdOf(child) : QuestionIdOf(child);
        if (coded != nullptr) {
            coded->ReplaceAnswerID(old, id);
        }
        if (mandatory != nullptr) {
            mandatory->ReplaceQuestionID(old, id);
        }
        if (rotation != nullptr) {
            // The ids in the rotation attribute are replaced only on questions and top containers.
            if (rotates) {
                rotation->ReplaceID(old, id);
            }
            if (exclusive != nullptr) {
                exclusive->ReplaceAnswerID(old, id);
            }
        }
    }
    if (sortByLanguage != nullptr && answerIds != nullptr && lastNamed) {
        // The remap works from the old and new pairs in the map, which is why it waits until the
        // children are done and needs a map from the caller.
        sortByLanguage->RemapAnswerIDs(*answerIds);
    }

    // The images of a single-choice question.
    if (IsItemOfClass(&item, "TSingleChoiceQuestionItem")) {
        for (int i = 0; i < item.ChildCount(); ++i) {
            TDrawingItem* child = item.GetChild(i);
            if (IsItemOfClass(child, "TMultipleImageContainerItem")) {
                if (auto* container = dynamic_cast<IItemIdView*>(child)) {
                    // These ids come from a third counter and go into neither map.
                    container->SetItemId(NewMultipleImageID());
                }
            }
        }
        if (auto* owner = dynamic_cast<IMultipleImagesOwnerView*>(&item)) {
            // Comes after the loop, so that the rebuild finds the containers with their new ids.
            owner->RebuildMultipleImages(multipleImages);
        }
    }
}

namespace {

// Renews the texts of this item and then those of its children. The map belongs to the parent: an
// item records its own changes there and gives its children a different map or none, so a map
// covers direct children only and never grandchildren.
void RenewTextIds(TSurvey& survey, TDrawingItem& item, TIntegerMap* map) {
    if (auto* text = Find<TTextAttributeBase>(item, "TTextAttribute")) {
        RenewTextId(survey, text->ID, map);
    }
    if (auto* mustAnswer = Find<TQuestionMustAnswerAttribute>(item, "TQuestionMustAnswerAttribute")) {
        RenewTextId(survey, mustAnswer->I, map);
    }
    if (auto* choices = Find<TQuestionNbChoiceAttribute>(item, "TQuestionNbChoiceAttribute")) {
        RenewTextId(survey, choices->D, map);
    }
    if (auto* mandatory = Find<TQuestionMandatoryFieldsAttribute>(item, "TQuestionMandatoryFieldsAttribute")) {
        RenewTextId(survey, mandatory->I, map);
    }
    if (auto* input = Find<TInputTextAttribute>(item, "TInputTextAttribute")) {
        // The order of this list fixes which message gets which number. With the counter at 7, ICN
        // takes 8, IFN 9, ICD 10 and IFD 11.
        for (int32_t* id : {&input->ICN, &input->IFN, &input->ICD, &input->IFD}) {
            RenewTextId(survey, *id, map);
        }
    }
    if (auto* hint = Find<THintAttribute>(item, "THintAttribute")) {
        // The hint holds a text attribute of its own, and the id to renew is in there. A hint text
        // of another type has no such id and is passed over.
        if (auto* inner = dynamic_cast<TTextAttributeBase*>(&hint->Text())) {
            RenewTextId(survey, inner->ID, map);
        }
    }
    if (auto* placeholder = Find<TPlaceHolderTextAttribute>(item, "TPlaceHolderTextAttribute")) {
        RenewTextId(survey, placeholder->X, map);
    }
    if (auto* fileType = Find<TQuestionFileTypeAttribute>(item, "TQuestionFileTypeAttribute")) {
        RenewTextId(survey, fileType->I, map);
        RenewTextId(survey, fileType->X, map);
    }
    auto* sortByLanguage = Find<TSortListByLangAttribute>(item, "TSortListByLangAttribute");
    // Only an item that sorts its children by language needs their old text ids. For others the
    // children get null, and their changes are not recorded.
    std::unique_ptr<TIntegerMap> childMap = sortByLanguage != nullptr ? std::make_unique<TIntegerMap>() : nullptr;
    for (int i = 0; i < item.ChildCount(); ++i) {
        RenewTextIds(survey, *item.GetChild(i), childMap.get());
    }
    if (sortByLanguage != nullptr) {
        // The map exists here because it was made under the same condition, and it is complete
        // because all children have been visited.
        sortByLanguage->RemapTextIDs(*childMap);
    }
}

} // namespace

void TSurvey::AssignNewTextIDs(TDrawingItem& item) {
    // The top item has no parent that could name its texts, so it starts without a map.
    RenewTextIds(*this, item, nullptr);
}

} // namespace oxbrow
