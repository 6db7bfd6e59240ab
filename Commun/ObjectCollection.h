#pragma once
// TObjectCollection: objects stored under 8-bit string keys, kept in the order they were
// added, with an index of the keys that the collection builds for itself once it holds more
// than 50 pairs. Keys always compare exactly, byte by byte (case-sensitive, no locale).
//
// Objects are raw pointers to model objects (nullptr allowed). A collection created with
// ownership 1 frees the objects it deletes, clears and replaces; with ownership 0 it only
// refers to them. An owning collection must not hold the same object under two pairs.
//
// Subclasses may override Clear and CanFree to keep some objects alive. The base destructor
// can only apply the base rules, so a subclass that overrides either calls Clear() in its own
// destructor.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Commun/ModelObject.h"

namespace oxbrow {

// Raises EListError "List index out of bounds (<position>)".
[[noreturn]] void RaiseListIndexError(int position);

class TObjectCollection;

// Comparison for CustomSort: receives the collection and two of its positions (the
// collection is not changed while it sorts) and returns a negative number, 0 or a positive one.
using TCollectionCompare = std::function<int(const TObjectCollection& list, int first, int second)>;

class TObjectCollection : public TModelObject {
public:
    // ownership: 1 owns the objects, 0 only refers to them. buildIndexNow builds the index at
    // once with indexAcceptsDuplicates; caseSensitive has no effect (keys compare exactly).
    explicit TObjectCollection(uint8_t ownership = 0, bool buildIndexNow = false, bool caseSensitive = true,
                               bool indexAcceptsDuplicates = false);
    ~TObjectCollection() override;
    TObjectCollection(const TObjectCollection&) = delete;
    TObjectCollection& operator=(const TObjectCollection&) = delete;

    std::string ClassName() const override;

    int Count() const { return static_cast<int>(fItems.size()); }

    void Add(std::string key, TModelObject* object);
    // Adds every pair of the other collection in its order; the objects are shared.
    void AddAll(const TObjectCollection& other);
    // Clear, then Add of every pair of the other collection.
    void Assign(const TObjectCollection& other);
    // Position 0 .. Count; never builds an index.
    void Insert(int position, std::string key, TModelObject* object);

    const std::string& KeyAt(int position) const;
    TModelObject* ObjectAt(int position) const;

    // Position of the first pair with the key in insertion order, or -1 (never uses the index).
    int IndexOf(std::string_view key) const;
    // The object found through the index when there is one, else the first pair's; nullptr
    // when the key is absent.
    TModelObject* FindByKey(std::string_view key) const;
    bool ContainsKey(std::string_view key) const;

    // Stores another object at the position; in owning mode the object stored there before is
    // freed (without asking CanFree) unless it is the very object given.
    void ReplaceAt(int position, TModelObject* object);
    // ReplaceAt at IndexOf(key); an absent key raises the list-index error for -1.
    void Replace(std::string_view key, TModelObject* object);

    // Removes the pair and returns its object without freeing it; nullptr and no change for a
    // position out of range or an absent key.
    TModelObject* ExtractAt(int position);
    TModelObject* Extract(std::string_view key);
    // Removes the first count pairs (all of them when count is Count or more) and gives them in
    // order, each key with its object, freeing none: a run of pairs moves aside at once, where
    // ExtractAt(0) again and again would move the rest of the collection each time.
    std::vector<std::pair<std::string, TModelObject*>> ExtractFirst(int count);
    std::vector<std::pair<std::string, TModelObject*>> ExtractAll() { return ExtractFirst(Count()); }
    // ExtractFirst, then frees each object in order as Delete would.
    void DeleteFirst(int count);
    // Appends every pair of the other collection in its order and leaves that one empty; the
    // objects move, nothing is freed.
    void TakeAll(TObjectCollection& source);
    // ExtractAt, then frees the object in owning mode when CanFree allows it.
    void Delete(int position);
    void Remove(std::string_view key);

    // May Delete and Clear free this object.
    virtual bool CanFree(TModelObject* object) const;
    // In owning mode frees, in order, every object that CanFree allows; then empties the
    // collection. An existing index stays, empty.
    virtual void Clear();

    void BuildIndex(bool acceptDuplicates);
    void DropIndex();
    bool HasIndex() const { return fIndex != nullptr; }

    // Orders the pairs by key in exact byte order (the index is not touched).
    void Sort();
    void CustomSort(const TCollectionCompare& compare);

protected:
    uint8_t Ownership() const { return fOwnership; }
    bool OwnsObjects() const { return fOwnership == 1; }

private:
    // Each pair carries a serial number drawn when it is added, so that the index entry of a
    // pair is known exactly even when keys and objects repeat.
    struct TPair {
        std::string Key;
        TModelObject* Object;
        uint64_t Serial;
    };
    struct TIndex;

    void CheckPosition(int position) const;
    void IndexAdd(const TPair& pair);
    void IndexRemove(const TPair& removed);
    void IndexReplace(const TPair& pair);

    std::vector<TPair> fItems;
    std::unique_ptr<TIndex> fIndex; // the sorted index, or none
    uint64_t fNextSerial = 0;
    uint8_t fOwnership;
};

} // namespace oxbrow
