/*
 * Checks class names against the table of stored names, passes item factories on to the model
 * class registry, and gathers anchors and ids from item trees. Items and attributes are reached
 * through small view interfaces, found by dynamic_cast. The collectors handle an item first and
 * then its children, adding to one list shared by the whole walk.
 */
#include "items/ItemFactory.h"

#include <algorithm>
#include <array>

#include "Commun/Documents.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "styling/AttributeList.h"
#include "survey/ExpressionContext.h"

namespace oxbrow {

namespace {

// The attributes whose pictures an item uses, in the order they are listed.
constexpr std::array<std::string_view, 6> ImageAttributeKeys{{
    "TWeb2InputImageNormalAttribute",
    "TWeb2InputImageHoverAttribute",
    "TWeb2InputImageSelectedAttribute",
    "TImageAttribute",
    "TFlashAttribute",
    "TBackGroundAttributeImage",
}};

// Null both when the item has no attribute under the key and when the attribute doesn't offer the
// view, so callers need one check.
template <class View> const View* FindAttributeView(const TDrawingItem& item, std::string_view key) {
    return dynamic_cast<const View*>(item.Attributes().FindAttribute(key));
}

// Ids are compared as text. With 5 in the list, adding 5, -1 and 7 leaves 5 and 7, in order of
// first use.
void AddIdOnce(TStringList& ids, std::string id) {
    if (id != "-1" && std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(std::move(id));
    }
}

} // namespace

bool IsDrawingItemClassName(std::string_view name) {
    const std::span<const std::string_view> names = DrawingItemClassNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TDrawingItemClassRegistrar::TDrawingItemClassRegistrar(
    std::initializer_list<TDrawingItemClassEntry> entries) {
    // Entries are handled one by one, so those before a refused name stay registered when the
    // exception is raised.
    for (const TDrawingItemClassEntry& entry : entries) {
        if (!IsDrawingItemClassName(entry.Name)) {
            throw Exception("Not a stored drawing item class name: " + std::string(entry.Name));
        }
        RegisterModelClass(entry.Name, entry.Factory);
    }
}

std::string GetAnchorName(const TDrawingItem& item) {
    if (IsItemOfClass(&item, "TQuestionItem")) {
        // If the class matches but the view is missing, control falls through to the exception at
        // the end.
        if (const auto* question = dynamic_cast<const IConditionQuestionItem*>(&item)) {
            return "Q" + IntToStr(question->GetQuestionID());
        }
    } else if (IsItemOfClass(&item, "TAnswerItem")) {
        if (const auto* answer = dynamic_cast<const IAnswerIdView*>(&item)) {
            return "A" + IntToStr(answer->GetAnswerId());
        }
    }
    throw Exception("Invalid Param in DrawingItem.GetAnchorName");
}

void CollectImageIds(const TDrawingItem& item, TStringList& ids) {
    for (std::string_view key : ImageAttributeKeys) {
        if (const IImageIdView* image = FindAttributeView<IImageIdView>(item, key)) {
            AddIdOnce(ids, IntToStr(image->GetImageId()));
        }
    }
    if (IsItemOfClass(&item, "TEmailQuestionLink")) {
        if (const auto* link = dynamic_cast<const IImageIdListView*>(&item)) {
            for (std::string& id : link->GetImageIds()) {
                AddIdOnce(ids, std::move(id));
            }
        }
    }
    // Children come after the item's own pictures, which fixes the order of the list.
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectImageIds(*item.GetChild(i), ids);
    }
}

void CollectDocumentIds(const TDrawingItem& item, TStringList& ids) {
    if (const IDocumentView* document = FindAttributeView<IDocumentView>(item, "TDocumentAttribute")) {
        document->GetDocument().CollectIds(ids);
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectDocumentIds(*item.GetChild(i), ids);
    }
}

} // namespace oxbrow
