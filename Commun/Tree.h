#pragma once
// TTree: the node base of every tree of the model. A node is a root from its creation until
// it is attached to a parent, and again once it is extracted. A node created to own its
// children frees them when they are deleted or removed and when the node itself is freed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Commun/ModelObject.h"

namespace oxbrow {

class TTree;

// Comparison for SortChildren: negative, 0 or positive.
using TTreeCompare = std::function<int(TTree* first, TTree* second)>;

class TTree : public TModelObject {
public:
    explicit TTree(int32_t tag = 0, bool ownsChildren = true);
    ~TTree() override;
    TTree(const TTree&) = delete;
    TTree& operator=(const TTree&) = delete;

    std::string ClassName() const override;

    int32_t Tag() const { return fTag; }
    // nullptr while the node is a root.
    TTree* Parent() const { return fRoot ? nullptr : fParent; }

    // The number of children the node shows. InsertChild, SortChildren and SwapChildren go by
    // it, so a subclass that counts otherwise keeps the children beyond its count out of them.
    virtual int ChildCount() const;
    // A position out of range raises the list-index error.
    TTree* ChildAt(int position) const;
    // Appends the child and attaches it to this node; returns its position.
    int AddChild(TTree* child);
    // Inserts at the smaller of the position and ChildCount; a negative position raises the
    // list-index error.
    void InsertChild(int position, TTree* child);
    int IndexOfChild(const TTree* child) const;
    // Removes the child at the position, freeing it when this node owns its children.
    void DeleteChildAt(int position);
    // Removes the child (freed when owned) and returns its former position, or -1 when it is
    // not a child of this node.
    int RemoveChild(TTree* child);
    void ClearChildren();
    // Detaches the child without freeing it and makes it a root again; the caller takes it.
    // Returns nullptr, and changes nothing, when it is not a child of this node.
    TTree* ExtractChild(TTree* child);
    // Detaches every child the node shows (ChildCount of them, from the first), in order, as
    // ExtractChild does each; the caller takes them.
    std::vector<TTree*> ExtractChildren();
    // This node when it is the target, else the first hit of a depth-first search.
    TTree* FindDescendant(const TTree* target);

    // Bubble sort (equal children keep their order).
    void SortChildren(const TTreeCompare& compare);
    // Exchanges two children; nothing happens when a position is below 0 or not below
    // ChildCount, or both are equal.
    void SwapChildren(int a, int b);

private:
    int Size() const { return static_cast<int>(fChildren.size()); }
    void Attach(TTree* child);

    bool fRoot = true;
    TTree* fParent = nullptr;
    std::vector<TTree*> fChildren;
    bool fOwnsChildren;
    int32_t fTag;
};

} // namespace oxbrow
