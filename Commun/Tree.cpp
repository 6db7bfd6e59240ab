#include "Commun/Tree.h"

#include <algorithm>
#include <utility>

#include "Commun/ObjectCollection.h"

namespace oxbrow {

TTree::TTree(int32_t tag, bool ownsChildren) : fOwnsChildren(ownsChildren), fTag(tag) {}

namespace {

// The nodes still to free while a subtree is being freed on this thread, last to free first.
thread_local std::vector<TTree*>* tPendingFrees = nullptr;

} // namespace

// A subtree is freed without recursion, however deep it is: the outermost node being freed keeps
// a list of the nodes still to free, and every node freed meanwhile hands its children to that
// list instead of freeing them itself. Each node is still freed before its children, and the
// children in order, so the order of frees is that of a depth-first walk.
TTree::~TTree() {
    if (!fOwnsChildren || fChildren.empty())
        return;
    for (TTree* child : fChildren)
        if (child != nullptr)
            child->fRoot = true; // its parent is going: it must not be reached through the child
    if (tPendingFrees != nullptr) {
        tPendingFrees->insert(tPendingFrees->end(), fChildren.rbegin(), fChildren.rend());
        return;
    }
    std::vector<TTree*> pending(fChildren.rbegin(), fChildren.rend());
    tPendingFrees = &pending;
    while (!pending.empty()) {
        TTree* node = pending.back();
        pending.pop_back();
        delete node;
    }
    tPendingFrees = nullptr;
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
    // Taken out whole, then freed in order.
    std::vector<TTree*> children;
    children.swap(fChildren);
    if (fOwnsChildren)
        for (TTree* child : children)
            delete child;
}

TTree* TTree::ExtractChild(TTree* child) {
    int position = IndexOfChild(child);
    if (position < 0)
        return nullptr;
    fChildren.erase(fChildren.begin() + position);
    child->fRoot = true; // the stored parent stays, but Parent() gives nullptr
    return child;
}

std::vector<TTree*> TTree::ExtractChildren() {
    const auto shown = static_cast<std::ptrdiff_t>(std::clamp(ChildCount(), 0, Size()));
    std::vector<TTree*> children(fChildren.begin(), fChildren.begin() + shown);
    fChildren.erase(fChildren.begin(), fChildren.begin() + shown);
    for (TTree* child : children)
        if (child != nullptr)
            child->fRoot = true;
    return children;
}

TTree* TTree::FindDescendant(const TTree* target) {
    // Depth first, each node before its children, without recursion.
    std::vector<TTree*> pending{this};
    while (!pending.empty()) {
        TTree* node = pending.back();
        pending.pop_back();
        if (node == nullptr)
            continue;
        if (node == target)
            return node;
        pending.insert(pending.end(), node->fChildren.rbegin(), node->fChildren.rend());
    }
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
