/*
 * Steps through an item's children with iterators that are cached by kind and reused. The base
 * class keeps the position and reaches elements through the virtual Count and ElementAt, so the
 * visible-only iterator substitutes its own list and shares the stepping.
 */
#include "items/DrawingItemIterators.h"

#include "items/DrawingItem.h"

namespace oxbrow {

int TDrawingItemIterator::Count() const {
    return fItem != nullptr ? fItem->ChildCount() : 0;
}

TDrawingItem* TDrawingItemIterator::ElementAt(int position) const {
    return fItem->GetChild(position);
}

bool TDrawingItemIterator::MoveNext() {
    // With three children the position runs -1, 0, 1, 2 and then stays at 2; with none, -1 < -1
    // fails at once.
    if (fPosition < Count() - 1) {
        ++fPosition;
        return true;
    }
    return false;
}

TDrawingItem* TDrawingItemIterator::GetCurrent() const {
    if (fItem == nullptr || fPosition < 0 || fPosition >= Count()) {
        return nullptr;
    }
    return ElementAt(fPosition);
}

bool TPaintableDrawingItemIterator::MoveNext() {
    // The list must be filled before the base steps, because Count reads its size. Reset keeps it,
    // so later visibility changes go unseen here.
    if (!fBuilt && fItem != nullptr) {
        for (int i = 0; i < fItem->ChildCount(); ++i) {
            TDrawingItem* child = fItem->GetChild(i);
            if (child->IsVisible()) {
                fVisible.push_back(child);
            }
        }
        fBuilt = true;
    }
    return TDrawingItemIterator::MoveNext();
}

int TPaintableDrawingItemIterator::Count() const {
    return static_cast<int>(fVisible.size());
}

TDrawingItem* TPaintableDrawingItemIterator::ElementAt(int position) const {
    return fVisible[static_cast<size_t>(position)];
}

std::shared_ptr<IDrawingItemIterator> TDrawingItemIterators::GetIterator(std::string_view kindName,
                                                                         const TDrawingItem& item) {
    // Only the kind is compared, so a cache must serve a single item.
    for (const std::shared_ptr<IDrawingItemIterator>& iterator : fIterators) {
        if (iterator->GetKindName() == kindName) {
            return iterator;
        }
    }
    std::shared_ptr<IDrawingItemIterator> made;
    if (kindName == PaintableChildrenIterator) {
        made = std::make_shared<TPaintableDrawingItemIterator>(&item);
    } else {
        made = std::make_shared<TDrawingItemIterator>(&item);
    }
    fIterators.push_back(made);
    return made;
}

} // namespace oxbrow
