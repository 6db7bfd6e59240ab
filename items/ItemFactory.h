#pragma once
// The item factory's table and the helpers of the same unit.
//
// Streams store every item by its class name, and CreateDrawingItem (items/DrawingItem.h) turns
// the name back into a new, empty item. The names it may turn back are a fixed table of the
// stored class names of concrete items; abstract bases and other classes are not among them.
// Each item class fills its row by registering, at namespace scope in its own .cpp, the function
// that makes it:
//
//     const TDrawingItemClassRegistrar registerTextItems{
//         {"TTextItem", NewDrawingItem<TTextItem>},
//         {"TImageOptionButtonItem", NewImageOptionButtonItem}, // made with an ancestor's defaults
//     };
//
// A name whose class has not registered is refused by CreateDrawingItem with its unknown-name
// error. The registrar refuses names that are not in the table.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "Commun/ModelObject.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TDrawingItem;

// The stored class names that CreateDrawingItem may accept, in the table's order.
std::span<const std::string_view> DrawingItemClassNames();
// Whether the exact name (case-sensitive, whole text) is one of them.
bool IsDrawingItemClassName(std::string_view name);

// The factory of a default-constructed item class, for registrations.
template <class T> std::unique_ptr<TModelObject> NewDrawingItem() {
    static_assert(std::is_base_of_v<TDrawingItem, T>, "NewDrawingItem makes drawing items only");
    return std::make_unique<T>();
}

// The factory of an item class made by the given constructor tag: where the stored class is made
// by an ancestor's constructor, the item gets that ancestor's defaults, not its own class's.
template <class T, class Tag> std::unique_ptr<TModelObject> NewDrawingItemBy() {
    static_assert(std::is_base_of_v<TDrawingItem, T>, "NewDrawingItemBy makes drawing items only");
    return std::make_unique<T>(Tag{});
}

struct TDrawingItemClassEntry {
    std::string_view Name;
    TModelObjectFactory Factory;
};

// Registers item factories under their stored class names when constructed; meant for
// namespace-scope constants. A name outside the table raises Exception "Not a stored drawing item
// class name: <name>"; a name registered before with another factory raises the registry's error.
class TDrawingItemClassRegistrar {
public:
    TDrawingItemClassRegistrar(std::initializer_list<TDrawingItemClassEntry> entries);
};

// The anchor of a question, "Q" and its question id, or of an answer, "A" and its answer id (ids
// in decimal). Exception "Invalid Param in DrawingItem.GetAnchorName" for any other item.
std::string GetAnchorName(const TDrawingItem& item);

// Adds to the ids, depth first in child order, the decimal image id of every picture the subtree
// uses: per item its web-2 normal, hover and selected input images, its image, its flash and its
// background picture, then the answer pictures of an e-mail question link. -1 is left out, and
// so is an id the list holds already.
void CollectImageIds(const TDrawingItem& item, TStringList& ids);

// Adds to the ids, depth first in child order, the id of every document container that the
// document attributes of the subtree refer to; -1 is left out, and so is an id the list holds.
void CollectDocumentIds(const TDrawingItem& item, TStringList& ids);

} // namespace oxbrow
