#pragma once
// An item's attribute by its stored class name, for the tests that read or set it.
#include <stdexcept>
#include <string>

#include "items/DrawingItem.h"
#include "items/ItemSupport.h"
#include "styling/AttributeList.h"

namespace oxbrow {

// The item's attribute stored under the key, as T; std::logic_error when the item has none of
// that name or it is no T.
template <class T> T& Attr(TDrawingItem& item, const char* key) {
    if (auto* found = FindAttr<T>(item, key))
        return *found;
    throw std::logic_error(std::string("the item has no attribute ") + key + " of the class asked for");
}

// The same, a new T being added first when the item has no attribute under the key.
template <class T> T& AttrOrNew(TDrawingItem& item, const char* key) {
    if (item.Attributes().FindAttribute(key) == nullptr)
        return AddNewAttribute<T>(item);
    return Attr<T>(item, key);
}

} // namespace oxbrow
