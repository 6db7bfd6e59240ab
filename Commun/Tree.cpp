#include "Commun/Tree.h"

#include <algorithm>
#include <utility>

#include "Commun/ObjectCollection.h"

namespace oxbrow {

TTree::TTree(int32_t tag, bool ownsChildren) : fOwnsChildren(ownsChildren), fTag(tag) {}

TTree::~TTree() {
    if (fOwnsChildren)
        for (TTree* child : fChildren)
            delete child;
}

std::string TTree::ClassName() const {
    return "TTree";
}

int TTree::ChildCount() const {
    return Size();
}

TTree* TTree::ChildAt(int position) const {
    if (position < 0 || position >= Size())
        RaiseListIndexError(position);
    return fChildren[position];
}

void TTree::Attach(TTree* child) {
    child->fParent = this;
    child->fRoot = false;
}

int TTree::AddChild(TTree* child) {
    fChildren.push_back(child);
    Attach(child);
    return Size() - 1;
}

void TTree::InsertChild(int position, TTree* child) {
    if (position < 0)
        RaiseListIndexError(position);
    position = std::min(position, ChildCount());
    if (position > Size())
        RaiseListIndexError(position);
    fChildren.insert(fChildren.begin() + position, child);
    Attach(child);
}

int TTree::IndexOfChild(const TTree* child) const {
    auto it = std::find(fChildren.begin(), fChildren.end(), child);
    return it == fChildren.end() ? -1 : static_cast<int>(it - fChildren.begin());
}

void TTree::DeleteChildAt(int position) {
    TTree* child = ChildAt(position);
    fChildren.erase(fChildren.begin() + position);
    if (fOwnsChildren)
        delete child;
}

int TTree::RemoveChild(TTree* child) {
    int position = IndexOfChild(child);
    if (position >= 0)
        DeleteChildAt(position);
    return position;
}

void TTree::ClearChildren() {
    while (!fChildren.empty())
        DeleteChildAt(0);
}

TTree* TTree::ExtractChild(TTree* child) {
    int position = IndexOfChild(child);
    if (position < 0)
        return nullptr;
    fChildren.erase(fChildren.begin() + position);
    child->fRoot = true; // the stored parent stays, but Parent() gives nullptr
    return child;
}

TTree* TTree::FindDescendant(const TTree* target) {
    if (this == target)
        return this;
    for (TTree* child : fChildren)
        if (child != nullptr)
            if (TTree* hit = child->FindDescendant(target))
                return hit;
    return nullptr;
}

void TTree::SortChildren(const TTreeCompare& compare) {
    const int passes = ChildCount();
    for (int pass = 0; pass < passes; ++pass) {
        bool swapped = false;
        for (int i = 0; i + 1 < ChildCount(); ++i)
            if (compare(ChildAt(i), ChildAt(i + 1)) > 0) {
                SwapChildren(i, i + 1);
                swapped = true;
            }
        if (!swapped)
            break;
    }
}

void TTree::SwapChildren(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    if (hi >= ChildCount() || lo < 0 || lo == hi)
        return;
    ChildAt(hi); // a count of a subclass's own beyond the list raises the list-index error
    std::swap(fChildren[lo], fChildren[hi]);
    Attach(fChildren[lo]);
    Attach(fChildren[hi]);
}

} // namespace oxbrow
