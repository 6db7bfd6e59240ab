/*
 * Keeps objects under integer keys in two parallel vectors, and groups such arrays by campaign in
 * a two-level map. Three pieces of state steer an array: fSorted selects binary search and
 * insertion in order, fAscending records that the keys are known to ascend strictly, and fCapacity
 * is a count kept beside the vectors' own room. Bulk additions take a short way to the end where
 * they can, with the result that single additions would give. A lookup can sort an array, so a
 * position found earlier may not survive a later lookup. The map hands its ownership and sorting
 * flags to the campaign arrays it makes.
 */
#include "respondents/ObjectArray.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Commun/Exception.h"
#include "respondents/IdArrayAlgorithms.h"

namespace oxbrow {

namespace {

// The constructor adds one growth step to the starting figure, so a campaign array begins at 1000
// + 1000 = 2000.
constexpr int kCampaignArrayCapacity = 1000;
constexpr int kCampaignArrayGrowth = 1000;
constexpr int kCampaignIndexGrowth = 10;

} // namespace

// ================================================================================ TObjectArray

TObjectArray::TObjectArray(int initialCapacity, int growthStep, bool ownsObjects, bool sorted)
    : fCapacity(std::max(initialCapacity, 0) + std::max(growthStep, 1)), fOwnsObjects(ownsObjects), fSorted(sorted),
      fGrowthStep(std::max(growthStep, 1)) {}

// An owning array must not hold the same object twice, nor one that something else frees: every
// pointer held is deleted here.
TObjectArray::~TObjectArray() {
    if (fOwnsObjects) {
        for (TModelObject* object : fObjects) {
            delete object;
        }
    }
}

std::string TObjectArray::ClassName() const {
    return "TObjectArray";
}

// Trusts the caller for the position and for uniqueness. fAscending survives only a key strictly
// between its neighbours: 5 between 3 and 7 keeps it, a second 3 clears it.
void TObjectArray::InsertAt(int position, int32_t key, TModelObject* object) {
    if (position == fCount) {
        fAscending = fAscending && (fCount == 0 || key > fKeys.back());
        fKeys.push_back(key);
        fObjects.push_back(object);
    } else {
        fAscending = fAscending && key < fKeys[static_cast<size_t>(position)] &&
                     (position == 0 || fKeys[static_cast<size_t>(position - 1)] < key);
        fKeys.insert(fKeys.begin() + position, key);
        fObjects.insert(fObjects.begin() + position, object);
    }
    ++fCount;
}

// False means that unique refused the key; the object was not stored and stays with the caller,
// even when the array owns its objects.
bool TObjectArray::Add(int32_t key, TModelObject* object, bool unique) {
    // Counted before the duplicate test, so a refused key can raise the capacity too. From 2000 it
    // goes up when 1999 entries are held.
    if (fCount + 1 >= fCapacity) {
        fCapacity += fGrowthStep;
    }
    int position = fCount;
    if (fSorted && (fCount == 0 || key > fKeys[static_cast<size_t>(fCount - 1)])) {
        // Past the last key: it goes to the end, as the search would find.
    } else if (fSorted) {
        // The search sets position on a miss as well, to the place that keeps the order. A
        // duplicate that is allowed goes in just before the equal key found.
        if (idarray::BinarySearch(fKeys, fCount, key, position) && unique) {
            return false;
        }
    } else if (unique && fAscending && (fCount == 0 || key > fKeys[static_cast<size_t>(fCount - 1)])) {
        // Keys standing in ascending order hold none above the last; the lookup the test below
        // makes would have sorted a large array, which leaves its order as it is.
        if (fCount > idarray::kAutoSortLimit) {
            fSorted = true;
        }
    } else {
        if (unique && Contains(key)) {
            return false;
        }
        // The test above may just have sorted the array.
        if (fSorted) {
            idarray::BinarySearch(fKeys, fCount, key, position);
        }
    }
    InsertAt(position, key, object);
    return true;
}

// Copies pointers, not objects. Two owning arrays are refused because both would delete the same
// objects.
void TObjectArray::AddAll(const TObjectArray& other, bool unique) {
    if (fOwnsObjects && other.fOwnsObjects) {
        throw Exception(
            "Trying to add objects to a collection which owns then from a collection which also owns them");
    }
    const bool wasSorted = fSorted;
    // With unique the array is sorted first, so that each Add can use binary search. Without it
    // the flag is dropped so that entries may go to the end, and the last SetSorted puts the order
    // back if there was one. An array that was unsorted keeps the sorted order after a unique
    // addition; only its flag is cleared.
    SetSorted(unique);
    if (!unique) {
        // Every entry goes to the end, as Add would put it one by one; the capacity grows by the
        // steps those additions would have taken.
        const int added = other.fCount;
        const int count = fCount + added;
        if (added > 0 && count >= fCapacity) {
            // Capacity 2000, step 1000 and count 3500 give 1500 / 1000 + 1 = 2 steps, hence 4000.
            const int steps = (count - fCapacity) / fGrowthStep + 1;
            fCapacity += steps * fGrowthStep;
        }
        if (added > 0) {
            fAscending = fAscending && other.fAscending && (fCount == 0 || other.fKeys.front() > fKeys.back());
            // A vector's insert must not be given a range of the same vector, hence the loop. The
            // number added was fixed beforehand, so it stops at the old end.
            if (&other == this) {
                fKeys.reserve(static_cast<size_t>(count));
                fObjects.reserve(static_cast<size_t>(count));
                for (int i = 0; i < added; ++i) {
                    fKeys.push_back(fKeys[static_cast<size_t>(i)]);
                    fObjects.push_back(fObjects[static_cast<size_t>(i)]);
                }
            } else {
                fKeys.insert(fKeys.end(), other.fKeys.begin(), other.fKeys.end());
                fObjects.insert(fObjects.end(), other.fObjects.begin(), other.fObjects.end());
            }
        }
        fCount = count;
        SetSorted(wasSorted);
        return;
    }
    // Taken before adding, so that an array can be added to itself.
    const std::vector<int32_t, TEntryAllocator<int32_t>> keys(other.fKeys.begin(), other.fKeys.end());
    const std::vector<TModelObject*, TEntryAllocator<TModelObject*>> objects(other.fObjects.begin(),
                                                                              other.fObjects.end());
    for (size_t i = 0; i < keys.size(); ++i) {
        Add(keys[i], objects[i], unique);
    }
    SetSorted(wasSorted);
}

// The short way inserts straight from the two pointers, so they must not point into this array's
// own vectors.
void TObjectArray::AddEntries(const int32_t* keys, TModelObject* const* objects, int count, bool unique) {
    if (count <= 0) {
        return;
    }
    // Whether the keys strictly ascend past the last one held.
    bool ascending = fCount == 0 || keys[0] > fKeys.back();
    // Equal neighbours end the run as well: 4, 7, 7 with unique goes through Add, which refuses
    // the second 7.
    for (int i = 1; ascending && i < count; ++i) {
        ascending = keys[i] > keys[i - 1];
    }
    // Added without unique, an unsorted array takes every entry at its end; otherwise entries go
    // there when their keys strictly ascend past the last one held (as Add finds, one by one, in
    // a sorted or ascending array; an unsorted one turns sorted once it holds more than the
    // auto-sort limit).
    const bool atEnd = (!fSorted && !unique) || ((fSorted || fAscending) && ascending);
    if (!atEnd) {
        for (int i = 0; i < count; ++i) {
            Add(keys[i], objects[i], unique);
        }
        return;
    }
    // One by one, the last Add would find fCount + count - 1 entries held, so that number and not
    // the new total is compared with the limit.
    if (unique && !fSorted && fCount + count - 1 > idarray::kAutoSortLimit) {
        fSorted = true;
    }
    // The capacity grows by the steps the additions would take one by one.
    const int total = fCount + count;
    if (total >= fCapacity) {
        fCapacity += ((total - fCapacity) / fGrowthStep + 1) * fGrowthStep;
    }
    fAscending = fAscending && ascending;
    fKeys.insert(fKeys.end(), keys, keys + count);
    fObjects.insert(fObjects.end(), objects, objects + count);
    fCount = total;
}

// The count is the total to make room for, not an addition to what is held. fCapacity does not
// change.
void TObjectArray::Reserve(int count) {
    if (count > 0) {
        fKeys.reserve(static_cast<size_t>(count));
        fObjects.reserve(static_cast<size_t>(count));
    }
}

// Not a pure lookup: above the limit it sorts the array for good, which moves entries and makes
// positions held by the caller stale.
int TObjectArray::IndexOf(int32_t key) {
    if (!fSorted && fCount > idarray::kAutoSortLimit) {
        Sort();
    }
    if (fSorted) {
        int position = -1;
        return idarray::BinarySearch(fKeys, fCount, key, position) ? position : -1;
    }
    return idarray::LinearSearch(fKeys, fCount, key);
}

TModelObject* TObjectArray::FindByKey(int32_t key) {
    const int position = IndexOf(key);
    return position >= 0 ? fObjects[position] : nullptr;
}

// The key stays. On false the new object remains the caller's; putting the same object back must
// not delete it, hence the comparison.
bool TObjectArray::ReplaceAt(int position, TModelObject* object) {
    if (position < 0 || position >= fCount) {
        return false;
    }
    TModelObject* previous = fObjects[position];
    fObjects[position] = object;
    if (fOwnsObjects && previous != object) {
        delete previous;
    }
    return true;
}

bool TObjectArray::Replace(int32_t key, TModelObject* object) {
    const int position = IndexOf(key);
    return position >= 0 && ReplaceAt(position, object);
}

void TObjectArray::DeleteAt(int position) {
    if (position < 0 || position >= fCount) {
        return;
    }
    TModelObject* removed = fObjects[position];
    fKeys.erase(fKeys.begin() + position);
    fObjects.erase(fObjects.begin() + position);
    --fCount;
    // Halved once less than a quarter is in use: with capacity 2000, going down to 499 entries
    // gives 1996 < 2000, hence 1000. The vectors keep their room.
    if (fCount * 4 < fCapacity) {
        fCapacity /= 2;
    }
    if (fOwnsObjects) {
        delete removed;
    }
}

// An unknown key gives -1, which DeleteAt ignores. Of several equal keys one entry goes.
void TObjectArray::Delete(int32_t key) {
    DeleteAt(IndexOf(key));
}

// The objects are moved out first, so the array is already empty while their destructors run. An
// empty array counts as ascending again; fSorted stays as it was.
void TObjectArray::Clear() {
    std::vector<TModelObject*, TEntryAllocator<TModelObject*>> objects;
    objects.swap(fObjects);
    fKeys.clear();
    fCount = 0;
    fAscending = true;
    if (fOwnsObjects) {
        for (TModelObject* object : objects) {
            delete object;
        }
    }
    // The room is kept.
    objects.clear();
    fObjects.swap(objects);
}

void TObjectArray::Sort() {
    if (fSorted) {
        return;
    }
    fSorted = true;
    // Keys already strictly ascending are in the order sorting gives them.
    if (fCount > 1 && !fAscending) {
        // The objects must follow each swap of keys, or the two vectors would no longer match by
        // position.
        auto swapObjects = [this](int i, int j) { std::swap(fObjects[i], fObjects[j]); };
        idarray::QuickSortKeys(fKeys, 0, fCount - 1, swapObjects);
    }
}

// Only the flag changes: entries keep their present order, and new ones go to the end.
void TObjectArray::Unsort() {
    fSorted = false;
}

void TObjectArray::SetSorted(bool sorted) {
    if (sorted) {
        Sort();
    } else {
        Unsort();
    }
}

// Sorts the array and leaves it sorted, because equal keys must be neighbours to be counted once:
// 3, 3, 5 gives 1 + 0 + 1 = 2.
int TObjectArray::GetDistinctKeyCount() {
    if (fCount == 0) {
        return 0;
    }
    Sort();
    int distinct = 1;
    for (int i = 0; i + 1 < fCount; ++i) {
        if (fKeys[i] != fKeys[i + 1]) {
            ++distinct;
        }
    }
    return distinct;
}

// ============================================================================ TCampaignRSArray

TCampaignRSArray::TCampaignRSArray(int initialCapacity, bool ownsStatuses, bool sorted)
    : fCampaignIndex(initialCapacity, kCampaignIndexGrowth, true, sorted), fOwnsStatuses(ownsStatuses),
      fSorted(sorted) {}

TCampaignRSArray::~TCampaignRSArray() = default;

std::string TCampaignRSArray::ClassName() const {
    return "TCampaignRSArray";
}

TObjectArray* TCampaignRSArray::CampaignArray(int position) const {
    // The index holds nothing but the campaign arrays that this map made.
    return static_cast<TObjectArray*>(fCampaignIndex.GetObject(position));
}

// The remembered pointer outlives growth and sorting of the index, which move pointers and not
// arrays, but not the freeing of the arrays: Clear has to drop it. A miss is not remembered.
TObjectArray* TCampaignRSArray::FindCampaign(int32_t campaignId) {
    // Statuses mostly come campaign after campaign: the last one found is tried first.
    if (fLastCampaign != nullptr && fLastCampaignId == campaignId) {
        return fLastCampaign;
    }
    auto* found = static_cast<TObjectArray*>(fCampaignIndex.FindByKey(campaignId));
    if (found != nullptr) {
        fLastCampaign = found;
        fLastCampaignId = campaignId;
    }
    return found;
}

// The new array takes the map's present flags. The index owns it once added, and needs no
// duplicate test since the lookup has just failed.
TObjectArray& TCampaignRSArray::FindOrMakeCampaign(int32_t campaignId) {
    if (TObjectArray* found = FindCampaign(campaignId)) {
        return *found;
    }
    auto made =
        std::make_unique<TObjectArray>(kCampaignArrayCapacity, kCampaignArrayGrowth, fOwnsStatuses, fSorted);
    TObjectArray& campaign = *made;
    fCampaignIndex.Add(campaignId, made.release(), false);
    return campaign;
}

void TCampaignRSArray::Add(int32_t campaignId, int32_t statusId, bool unique, TModelObject* status) {
    FindOrMakeCampaign(campaignId).Add(statusId, status, unique);
}

// A null array is ignored, but an empty one still creates its campaign; AddEntries with no entries
// does not.
void TCampaignRSArray::AddArray(int32_t campaignId, const TObjectArray* array, bool unique) {
    if (array) {
        FindOrMakeCampaign(campaignId).AddAll(*array, unique);
    }
}

void TCampaignRSArray::AddEntries(int32_t campaignId, const int32_t* keys, TModelObject* const* objects, int count,
                                  bool unique) {
    if (count > 0) {
        FindOrMakeCampaign(campaignId).AddEntries(keys, objects, count, unique);
    }
}

void TCampaignRSArray::AddAll(const TCampaignRSArray* other, bool unique) {
    if (!other) {
        return;
    }
    // Taken first, so that a map can be added to itself.
    std::vector<std::pair<int32_t, const TObjectArray*>> campaigns;
    for (int i = 0; i < other->GetCampaignCount(); ++i) {
        campaigns.emplace_back(other->fCampaignIndex.GetKey(i), other->CampaignArray(i));
    }
    for (const auto& [campaignId, array] : campaigns) {
        AddArray(campaignId, array, unique);
    }
}

// Sums the counts per campaign so that each array makes room once: 300 in one set and 200 in
// another reserve for 500. Status ids found in both sets are counted twice, so the room may exceed
// the need. Null sets are skipped.
void TCampaignRSArray::Reserve(const std::vector<const TCampaignRSArray*>& sets) {
    std::vector<std::pair<int32_t, int>> counts;
    for (const TCampaignRSArray* set : sets) {
        for (int i = 0; set != nullptr && i < set->GetCampaignCount(); ++i) {
            const int32_t campaignId = set->fCampaignIndex.GetKey(i);
            const int count = set->CampaignArray(i)->Count();
            auto found = std::find_if(counts.begin(), counts.end(),
                                      [campaignId](const auto& entry) { return entry.first == campaignId; });
            if (found == counts.end()) {
                counts.emplace_back(campaignId, count);
            } else {
                found->second += count;
            }
        }
    }
    for (const auto& [campaignId, count] : counts) {
        Reserve(campaignId, count);
    }
}

// Here count is what will be added, so the entries already held are included in the room asked
// for. A campaign not yet known is created.
void TCampaignRSArray::Reserve(int32_t campaignId, int count) {
    if (count > 0) {
        TObjectArray& array = FindOrMakeCampaign(campaignId);
        array.Reserve(array.Count() + count + 1);
    }
}

// Without the test for itself, Clear would empty the source as well. A null source leaves the map
// empty.
void TCampaignRSArray::Assign(const TCampaignRSArray* other, bool unique) {
    if (other == this) {
        return;
    }
    Clear();
    AddAll(other, unique);
}

void TCampaignRSArray::Clear() {
    fLastCampaign = nullptr;
    fCampaignIndex.Clear();
}

bool TCampaignRSArray::Contains(int32_t campaignId, int32_t statusId) {
    TObjectArray* campaign = FindCampaign(campaignId);
    return campaign && campaign->Contains(statusId);
}

// An unknown campaign or status is passed over without notice, and the new object then stays with
// the caller.
void TCampaignRSArray::ReplaceStatus(int32_t campaignId, int32_t statusId, TModelObject* status) {
    if (TObjectArray* campaign = FindCampaign(campaignId)) {
        campaign->Replace(statusId, status);
    }
}

int TCampaignRSArray::GetTotalCount() const {
    int total = 0;
    for (int i = 0; i < GetCampaignCount(); ++i) {
        total += CampaignArray(i)->Count();
    }
    return total;
}

// Distinct within each campaign: a status id found in two campaigns counts twice. The campaign
// arrays are left sorted.
int TCampaignRSArray::GetDistinctCount() {
    int total = 0;
    for (int i = 0; i < GetCampaignCount(); ++i) {
        total += CampaignArray(i)->GetDistinctKeyCount();
    }
    return total;
}

// Numbers the entries through the campaigns in index order. With campaigns of 3 and 2 entries, n =
// 4 becomes 4 - 3 = 1, the second entry of the second campaign. Sorting changes which entry a
// number means.
TModelObject* TCampaignRSArray::GetByFlatIndex(int n) const {
    if (n < 0) {
        return nullptr;
    }
    for (int i = 0; i < GetCampaignCount(); ++i) {
        const TObjectArray* campaign = CampaignArray(i);
        if (n < campaign->Count()) {
            return campaign->GetObject(n);
        }
        n -= campaign->Count();
    }
    return nullptr;
}

// The early return relies on campaigns made while fSorted is set being sorted from the start.
void TCampaignRSArray::Sort() {
    if (fSorted) {
        return;
    }
    for (int i = 0; i < GetCampaignCount(); ++i) {
        CampaignArray(i)->Sort();
    }
    fCampaignIndex.Sort();
    fSorted = true;
}

void TCampaignRSArray::Unsort() {
    if (!fSorted) {
        return;
    }
    for (int i = 0; i < GetCampaignCount(); ++i) {
        CampaignArray(i)->Unsort();
    }
    fCampaignIndex.Unsort();
    fSorted = false;
}

// Covers the arrays already there and, through the flag, those made later. From then on each
// status must stand in the map only once.
void TCampaignRSArray::SetOwnsStatuses() {
    for (int i = 0; i < GetCampaignCount(); ++i) {
        CampaignArray(i)->SetOwnsObjects();
    }
    fOwnsStatuses = true;
}

} // namespace oxbrow
