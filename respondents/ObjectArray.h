#pragma once
// TObjectArray maps signed 32-bit keys to model objects, for lookups by numeric id that stay
// fast over many thousands of entries; TCampaignRSArray is a set of respondent statuses grouped
// by campaign id.
//
// A TObjectArray keeps parallel arrays of keys and objects, and a capacity that grows by its
// step whenever an addition would leave no free slot (the memory follows the entries). Sorted,
// keys ascend and lookups are binary searches that return the first equal key the halving
// meets; unsorted, entries
// stand in insertion order and lookups return the lowest position. An unsorted array of more
// than 2000 entries is sorted at its next lookup and stays sorted. Owning, the array frees
// every object it drops (it must then not hold one object twice).
#include <cstdint>
#include <string>
#include <vector>

#include "Commun/ModelObject.h"
#include "respondents/EntryMemory.h"

namespace oxbrow {

class TObjectArray : public TModelObject {
public:
    // Capacity at creation is initialCapacity + growthStep; a full array grows by growthStep.
    TObjectArray(int initialCapacity, int growthStep, bool ownsObjects, bool sorted);
    ~TObjectArray() override;
    TObjectArray(const TObjectArray&) = delete;
    TObjectArray& operator=(const TObjectArray&) = delete;

    std::string ClassName() const override;

    int Count() const { return fCount; }
    int Capacity() const { return fCapacity; }
    bool Sorted() const { return fSorted; }
    bool OwnsObjects() const { return fOwnsObjects; }

    // With unique set, a held key leaves the array unchanged and the object stays the caller's
    // (the result is then false). Sorted, a repeated key goes in front of the one found.
    bool Add(int32_t key, TModelObject* object, bool unique);
    // Adds every entry of the other array, in its order, with the objects shared. Exception
    // when both arrays own their objects. With unique set the additions run in sorted mode;
    // the array's own mode is restored afterwards (the order it got is kept).
    void AddAll(const TObjectArray& other, bool unique);
    // Makes room in memory for that many entries in all, so that adding up to them moves nothing;
    // the capacity the array reports does not change.
    void Reserve(int count);
    // Adds the entries in their order, as Add would one by one; keys that strictly ascend past the
    // last one held (or any keys, added without unique to an unsorted array) go to the end at once.
    void AddEntries(const int32_t* keys, TModelObject* const* objects, int count, bool unique = false);

    int IndexOf(int32_t key);
    bool Contains(int32_t key) { return IndexOf(key) >= 0; }
    TModelObject* FindByKey(int32_t key);

    // nullptr outside 0 .. Count - 1
    TModelObject* GetObject(int position) const {
        return position >= 0 && position < fCount ? fObjects[static_cast<size_t>(position)] : nullptr;
    }
    // The keys and objects in use, Count() of each, for walks over whole arrays.
    const int32_t* KeyData() const { return fKeys.data(); }
    TModelObject* const* ObjectData() const { return fObjects.data(); }
    // -1 outside the range
    int32_t GetKey(int position) const {
        return position >= 0 && position < fCount ? fKeys[static_cast<size_t>(position)] : -1;
    }

    // False outside the range. Owning, the object stored before is freed unless it is the very
    // object given.
    bool ReplaceAt(int position, TModelObject* object);
    // False when the key is not held.
    bool Replace(int32_t key, TModelObject* object);
    // Frees the object when owning; the capacity halves when count * 4 < capacity.
    void DeleteAt(int position);
    void Delete(int32_t key);
    // Frees (owning) or drops every entry; capacity and mode kept.
    void Clear();

    void Sort();
    void Unsort();
    void SetSorted(bool sorted);
    // The array owns its objects from now on.
    void SetOwnsObjects() { fOwnsObjects = true; }
    // Sorts the array, then counts its different keys.
    int GetDistinctKeyCount();

private:
    void InsertAt(int position, int32_t key, TModelObject* object);

    // Exactly the entries in use; the capacity is kept as a count (memory grows as needed).
    std::vector<int32_t, TEntryAllocator<int32_t>> fKeys;
    std::vector<TModelObject*, TEntryAllocator<TModelObject*>> fObjects;
    int fCount = 0;
    int fCapacity;
    // The keys stand in strictly ascending order (known without a look at them).
    bool fAscending = true;
    bool fOwnsObjects;
    bool fSorted;
    int fGrowthStep;
};

// Campaign id -> a TObjectArray of the campaign's respondent statuses keyed by status id. The
// campaign index owns the campaign arrays; each campaign array is made on first use (initial
// capacity 1000, growth step 1000), owning its statuses when the map owns statuses and sorted
// when the map is sorted.
class TCampaignRSArray : public TModelObject {
public:
    TCampaignRSArray(int initialCapacity, bool ownsStatuses, bool sorted);
    ~TCampaignRSArray() override;
    TCampaignRSArray(const TCampaignRSArray&) = delete;
    TCampaignRSArray& operator=(const TCampaignRSArray&) = delete;

    std::string ClassName() const override;

    // Walk the map through it: GetKey and GetObject by position (each object a TObjectArray).
    const TObjectArray& CampaignIndex() const { return fCampaignIndex; }
    bool Sorted() const { return fSorted; }
    bool OwnsStatuses() const { return fOwnsStatuses; }

    void Add(int32_t campaignId, int32_t statusId, bool unique, TModelObject* status);
    // TObjectArray::AddAll of the array into the campaign's array; nothing for nullptr.
    void AddArray(int32_t campaignId, const TObjectArray* array, bool unique);
    // TObjectArray::AddEntries into the campaign's array (made when missing); nothing for a count
    // of 0 or less.
    void AddEntries(int32_t campaignId, const int32_t* keys, TModelObject* const* objects, int count,
                    bool unique = false);
    // AddArray of every campaign of the other map, in its index order; nothing for nullptr.
    void AddAll(const TCampaignRSArray* other, bool unique);
    // Makes room in memory for the entries of the sets, campaign by campaign (see
    // TObjectArray::Reserve); the campaign arrays are made as adding would make them.
    void Reserve(const std::vector<const TCampaignRSArray*>& sets);
    // The same for one campaign; nothing happens for a count of 0 or less.
    void Reserve(int32_t campaignId, int count);
    void Merge(const TCampaignRSArray* other) { AddAll(other, true); }
    // Clear, then AddAll.
    void Assign(const TCampaignRSArray* other, bool unique);
    // Frees every campaign array (and the statuses of those that own them).
    void Clear();

    bool Contains(int32_t campaignId, int32_t statusId);
    void ReplaceStatus(int32_t campaignId, int32_t statusId, TModelObject* status);

    int GetCampaignCount() const { return fCampaignIndex.Count(); }
    int GetTotalCount() const;
    // Sum of the campaign arrays' distinct key counts (which leaves each of them sorted).
    int GetDistinctCount();
    // The n-th status over the campaign arrays in index order; nullptr past the end or below 0.
    TModelObject* GetByFlatIndex(int n) const;

    void Sort();
    void Unsort();
    void SetOwnsStatuses();

private:
    TObjectArray* CampaignArray(int position) const;
    TObjectArray* FindCampaign(int32_t campaignId);
    TObjectArray& FindOrMakeCampaign(int32_t campaignId);

    TObjectArray fCampaignIndex;
    // The campaign array found last (cleared with the index; campaign arrays are never removed
    // otherwise).
    TObjectArray* fLastCampaign = nullptr;
    int32_t fLastCampaignId = 0;
    bool fOwnsStatuses;
    bool fSorted;
};

} // namespace oxbrow
