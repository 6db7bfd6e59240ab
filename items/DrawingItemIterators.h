#pragma once
// The iterators over an item's children and the cache of them that every item keeps: one iterator
// per kind, made on first use and dropped whenever the item's child list changes. Two kinds exist:
// over all children ("TDrawingItemIterator") and over the visible children
// ("TPaintableDrawingItemIterator", whose list is taken at its first MoveNext).
//
// Every user takes the iterator from the cache, loops while MoveNext answers true and calls Reset
// after the loop, also when it leaves early (TIteratorResetGuard), so the next user starts from
// the beginning. Loops over the same item and kind never nest.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

class TDrawingItem;

class IDrawingItemIterator {
public:
    virtual ~IDrawingItemIterator() = default;
    virtual void Reset() = 0;
    // Advances and answers true when there is a next element; false leaves the position.
    virtual bool MoveNext() = 0;
    // The element at the position; nullptr outside the elements or without an item.
    virtual TDrawingItem* GetCurrent() const = 0;
    virtual std::string GetKindName() const = 0;
};

// All children, as ChildCount and GetChild give them at each call. The item is not owned.
class TDrawingItemIterator : public IDrawingItemIterator {
public:
    explicit TDrawingItemIterator(const TDrawingItem* item) : fItem(item) {}
    void Reset() override { fPosition = -1; }
    bool MoveNext() override;
    TDrawingItem* GetCurrent() const override;
    std::string GetKindName() const override { return "TDrawingItemIterator"; }

protected:
    virtual int Count() const;
    virtual TDrawingItem* ElementAt(int position) const;

    const TDrawingItem* fItem;
    int fPosition = -1;
};

// The visible children, listed at the first MoveNext in child order and kept while the iterator
// lives.
class TPaintableDrawingItemIterator : public TDrawingItemIterator {
public:
    using TDrawingItemIterator::TDrawingItemIterator;
    bool MoveNext() override;
    std::string GetKindName() const override { return "TPaintableDrawingItemIterator"; }

protected:
    int Count() const override;
    TDrawingItem* ElementAt(int position) const override;

private:
    bool fBuilt = false;
    std::vector<TDrawingItem*> fVisible;
};

inline constexpr std::string_view AllChildrenIterator = "TDrawingItemIterator";
inline constexpr std::string_view PaintableChildrenIterator = "TPaintableDrawingItemIterator";

class TDrawingItemIterators {
public:
    // The first cached iterator of the kind (exact name); else a new one, cached: the paintable
    // kind for "TPaintableDrawingItemIterator", the all-children kind for any other name.
    std::shared_ptr<IDrawingItemIterator> GetIterator(std::string_view kindName, const TDrawingItem& item);
    // Releases the cache's references; a caller still holding an iterator keeps it working.
    void Clear() { fIterators.clear(); }
    size_t Count() const { return fIterators.size(); }

private:
    std::vector<std::shared_ptr<IDrawingItemIterator>> fIterators;
};

// Resets the iterator when the scope ends, however the loop over it is left.
class TIteratorResetGuard {
public:
    explicit TIteratorResetGuard(IDrawingItemIterator& iterator) : fIterator(iterator) {}
    ~TIteratorResetGuard() { fIterator.Reset(); }
    TIteratorResetGuard(const TIteratorResetGuard&) = delete;
    TIteratorResetGuard& operator=(const TIteratorResetGuard&) = delete;

private:
    IDrawingItemIterator& fIterator;
};

} // namespace oxbrow
