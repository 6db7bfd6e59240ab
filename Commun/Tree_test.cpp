/*
 * Checks the ownership, order and search rules of the tree node with nodes that write their id to
 * a list when destroyed, so the order of frees can be compared as well as the fact. Children are
 * mostly allocated with new and handed to an owning root, which frees them when the test ends;
 * nodes on the stack are used where nothing may free them. The list has to be declared before the
 * nodes, since they still write to it while going out of scope. A subclass that hides its last
 * child covers the operations that go by the virtual child count.
 */
#include "Commun/Tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Commun/Exception.h"

namespace oxbrow {
namespace {

// A node that records its own destruction.
struct Node : TTree {
    Node(int id, std::vector<int>* freed, bool ownsChildren = true)
        : TTree(0, ownsChildren), Id(id), Freed(freed) {}
    // Runs before the base destructor, which frees the children, so a node's id is recorded ahead
    // of those below it.
    ~Node() override { Freed->push_back(Id); }
    int Id;
    std::vector<int>* Freed;
};

// The cast is unchecked, so every node passed in has to be a Node or derived from it. Null gives
// -1.
int IdOf(TTree* node) {
    return node == nullptr ? -1 : static_cast<Node*>(node)->Id;
}

std::vector<int> ChildIds(TTree& node) {
    std::vector<int> ids;
    // Goes by the virtual count, so a child that a subclass hides is left out of the result.
    for (int i = 0; i < node.ChildCount(); ++i)
        ids.push_back(IdOf(node.ChildAt(i)));
    return ids;
}

TEST(Tree, OwningNodeFreesItsSubtree) {
    std::vector<int> freed;
    auto root = std::make_unique<Node>(0, &freed);
    EXPECT_EQ(nullptr, root->Parent());
    Node* a = new Node(1, &freed);
    Node* b = new Node(2, &freed);
    EXPECT_EQ(0, root->AddChild(a));
    EXPECT_EQ(1, root->AddChild(b));
    a->AddChild(new Node(11, &freed));
    a->AddChild(new Node(12, &freed));
    b->AddChild(new Node(21, &freed));
    EXPECT_EQ(root.get(), a->Parent());
    EXPECT_EQ(a, a->ChildAt(1)->Parent());

    // Deleting a child frees it and its own children.
    root->DeleteChildAt(0);
    // Node 1 records itself, then its destructor queues 12 and 11 and takes them from the back,
    // which frees 11 before 12.
    EXPECT_EQ((std::vector<int>{1, 11, 12}), freed);
    EXPECT_EQ((std::vector<int>{2}), ChildIds(*root));

    // A node is not its own child, so the lookup gives -1 and nothing is freed.
    EXPECT_EQ(-1, root->RemoveChild(root.get()));
    // Node 2 moved from position 1 to 0 when node 1 was deleted.
    EXPECT_EQ(0, root->RemoveChild(b));
    EXPECT_EQ((std::vector<int>{1, 11, 12, 2, 21}), freed);

    root->AddChild(new Node(3, &freed));
    root->AddChild(new Node(4, &freed));
    root->ClearChildren();
    EXPECT_EQ(0, root->ChildCount());
    root->AddChild(new Node(5, &freed));
    root.reset();
    EXPECT_EQ((std::vector<int>{1, 11, 12, 2, 21, 3, 4, 0, 5}), freed);
}

TEST(Tree, DeepChainsAreFreedAndSearchedWithoutRecursion) {
    // Deep enough to overflow the stack of a recursive walk.
    constexpr int depth = 300000;
    std::vector<int> freed;
    // Room for the whole chain up front, so that the list does not grow while the nodes are being
    // freed.
    freed.reserve(depth + 1);
    auto root = std::make_unique<Node>(0, &freed);
    TTree* last = root.get();
    for (int i = 1; i <= depth; ++i) {
        auto* node = new Node(i, &freed);
        last->AddChild(node);
        last = node;
    }
    EXPECT_EQ(last, root->FindDescendant(last));
    // Being outside the tree, it forces the search through the entire chain. Its own id reaches
    // the list only at the end of the scope, after the count has been checked.
    Node stranger(-1, &freed);
    EXPECT_EQ(nullptr, root->FindDescendant(&stranger));
    root.reset();
    ASSERT_EQ(static_cast<size_t>(depth + 1), freed.size());
    EXPECT_EQ(0, freed.front());
    EXPECT_EQ(depth, freed.back());
    EXPECT_TRUE(std::is_sorted(freed.begin(), freed.end())); // each node before its children
}

TEST(Tree, NonOwningNodeFreesNothing) {
    std::vector<int> freed;
    // Lives on the stack, so a root that tried to free it would be deleting memory that never came
    // from new.
    Node child(1, &freed);
    {
        // With ownership off, removal, clearing and the root's own destruction are tried in turn,
        // and the child is put back in between.
        Node root(0, &freed, false);
        root.AddChild(&child);
        root.RemoveChild(&child);
        root.AddChild(&child);
        root.ClearChildren();
        root.AddChild(&child);
    }
    // Only the root's id is there; the child is still alive and records itself when the test ends.
    EXPECT_EQ((std::vector<int>{0}), freed);
}

TEST(Tree, ExtractedChildIsARootAgainAndNotFreed) {
    std::vector<int> freed;
    Node root(0, &freed);
    Node other(9, &freed);
    Node* a = new Node(1, &freed);
    Node* b = new Node(2, &freed);
    root.AddChild(a);
    other.AddChild(b);

    // An extracted node belongs to the caller, so a smart pointer holds it until release hands it
    // back to the tree.
    std::unique_ptr<TTree> taken(root.ExtractChild(a));
    EXPECT_EQ(a, taken.get());
    EXPECT_EQ(nullptr, a->Parent());
    EXPECT_EQ(0, root.ChildCount());
    EXPECT_TRUE(freed.empty());

    // A node that is not a child of this one is left where it is.
    EXPECT_EQ(nullptr, root.ExtractChild(b));
    EXPECT_EQ(&other, b->Parent());
    EXPECT_EQ(1, other.ChildCount());

    // Attached again, it has a parent again.
    root.InsertChild(0, taken.release());
    EXPECT_EQ(&root, a->Parent());
}

TEST(Tree, InsertAndPositionRules) {
    std::vector<int> freed;
    Node root(0, &freed);
    for (int id : {1, 2, 3})
        root.AddChild(new Node(id, &freed));
    // Position 99 is cut down to the child count, 3, so node 4 goes to the end. Node 5 then goes
    // in at 1 and pushes 2, 3 and 4 back by one.
    root.InsertChild(99, new Node(4, &freed));
    root.InsertChild(1, new Node(5, &freed));
    EXPECT_EQ((std::vector<int>{1, 5, 2, 3, 4}), ChildIds(root));

    // The message has to match exactly, including the refused position in parentheses.
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    // Must not end up attached, because the owning root would later delete a stack object. The
    // insert at -1 raises its error before the list is touched, as the checks after the loop
    // confirm.
    Node loose(6, &freed);
    const Case cases[] = {
        {"List index out of bounds (-1)", [&] { root.InsertChild(-1, &loose); }},
        {"List index out of bounds (5)", [&] { root.ChildAt(5); }},
        {"List index out of bounds (-1)", [&] { root.ChildAt(-1); }},
        {"List index out of bounds (5)", [&] { root.DeleteChildAt(5); }},
    };
    for (const Case& test : cases) {
        try {
            test.call();
            // Records the failure without stopping, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << test.message;
        } catch (const EListError& e) {
            EXPECT_STREQ(test.message, e.what());
        }
    }
    EXPECT_EQ(nullptr, loose.Parent());
    EXPECT_EQ(5, root.ChildCount());
    EXPECT_EQ(-1, root.IndexOfChild(&loose));
}

TEST(Tree, SwapAndSortChildren) {
    std::vector<int> freed;
    Node root(0, &freed);
    for (int id : {3, 1, 2})
        root.AddChild(new Node(id, &freed));

    // Three requests that change nothing: equal positions, a position equal to the child count,
    // and one below 0.
    root.SwapChildren(1, 1);
    root.SwapChildren(0, root.ChildCount());
    root.SwapChildren(-1, 2);
    EXPECT_EQ((std::vector<int>{3, 1, 2}), ChildIds(root));
    // The positions may come in either order; they are sorted into low and high before the
    // exchange.
    root.SwapChildren(2, 0);
    EXPECT_EQ((std::vector<int>{2, 1, 3}), ChildIds(root));
    EXPECT_EQ(&root, root.ChildAt(0)->Parent());

    // A comparison that finds everything equal changes nothing and stops after one pass.
    int calls = 0;
    root.SortChildren([&](TTree*, TTree*) {
        ++calls;
        return 0;
    });
    // Three children make two neighbouring pairs, and a pass without a swap ends the sort.
    EXPECT_EQ(2, calls);
    EXPECT_EQ((std::vector<int>{2, 1, 3}), ChildIds(root));

    // Equal children keep their order: sort by id / 10.
    root.ClearChildren();
    for (int id : {21, 12, 20, 11, 10})
        root.AddChild(new Node(id, &freed));
    // Integer division puts the ids in groups 2, 1, 2, 1, 1. Neighbours swap only when the first
    // is strictly greater, so 12, 11, 10 keep their order and 21 stays ahead of 20.
    root.SortChildren([](TTree* a, TTree* b) { return IdOf(a) / 10 - IdOf(b) / 10; });
    EXPECT_EQ((std::vector<int>{12, 11, 10, 21, 20}), ChildIds(root));
}

// A node that shows all its children but the last one.
struct HidesLastChild : Node {
    using Node::Node;
    // The lower limit keeps an empty node at 0 instead of -1.
    int ChildCount() const override { return std::max(0, TTree::ChildCount() - 1); }
};

TEST(Tree, InsertSwapAndSortGoByTheVirtualChildCount) {
    std::vector<int> freed;
    HidesLastChild root(0, &freed);
    for (int id : {3, 1, 2, 0})
        root.AddChild(new Node(id, &freed));
    ASSERT_EQ(3, root.ChildCount());

    // Position 3 holds the hidden node 0 but is not below the count of 3, so nothing is exchanged.
    root.SwapChildren(0, 3);
    // 99 becomes 3, the number of children shown, so node 4 lands before the hidden node 0, which
    // moves to position 4.
    root.InsertChild(99, new Node(4, &freed));
    EXPECT_EQ((std::vector<int>{3, 1, 2, 4}), ChildIds(root));
    // ChildAt checks against the real list and not the virtual count, so the hidden child can
    // still be read.
    EXPECT_EQ(0, IdOf(root.ChildAt(4)));

    // Node 0 would come first if it were compared; it stays last because the sort stops at the
    // count.
    root.SortChildren([](TTree* a, TTree* b) { return IdOf(a) - IdOf(b); });
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), ChildIds(root));
    EXPECT_EQ(0, IdOf(root.ChildAt(4)));
}

// All the children shown come out at once, in order, as roots; one kept out of the count stays.
TEST(Tree, ExtractChildrenTakesTheShownChildrenInOrder) {
    std::vector<int> freed;
    HidesLastChild root(0, &freed);
    for (int id : {1, 2, 3})
        root.AddChild(new Node(id, &freed));
    std::vector<TTree*> taken = root.ExtractChildren();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(IdOf(taken[0]), 1);
    EXPECT_EQ(IdOf(taken[1]), 2);
    EXPECT_EQ(taken[0]->Parent(), nullptr);
    // The hidden child has moved from position 2 to 0 and still belongs to the root, which frees
    // it after the last check.
    EXPECT_EQ(3, IdOf(root.ChildAt(0)));
    // The root gave these up, so the test has to free them itself.
    for (TTree* child : taken)
        delete child;
    EXPECT_EQ((std::vector<int>{1, 2}), freed);
}

TEST(Tree, FindDescendantSearchesDepthFirst) {
    std::vector<int> freed;
    Node root(0, &freed);
    Node* a = new Node(1, &freed);
    Node* b = new Node(2, &freed);
    root.AddChild(a);
    root.AddChild(b);
    Node* deep = new Node(11, &freed);
    a->AddChild(deep);
    Node* other = new Node(21, &freed);
    b->AddChild(other);

    EXPECT_EQ(&root, root.FindDescendant(&root));
    EXPECT_EQ(deep, root.FindDescendant(deep));
    EXPECT_EQ(other, root.FindDescendant(other));
    // The search goes downwards only, so it finds neither a node under a sibling nor, in the next
    // check, an ancestor.
    EXPECT_EQ(nullptr, a->FindDescendant(other));
    EXPECT_EQ(nullptr, deep->FindDescendant(&root));
}

} // namespace
} // namespace oxbrow
