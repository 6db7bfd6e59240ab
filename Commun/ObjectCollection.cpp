/*
 * Keeps an ordered list of key and object pairs, with an optional hash index that speeds up
 * lookups by key. The list is the authority: methods change it first and then bring the index into
 * step. Each pair gets a serial number when it is added, and this number ties it to its index
 * entry even after positions shift. Extracting hands objects back to the caller, while deleting,
 * clearing and replacing free them when the collection owns its objects.
 */
#include "Commun/ObjectCollection.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "Commun/Exception.h"

namespace oxbrow {

namespace {

constexpr int AutoIndexThreshold = 50;

// The serial tells apart pairs that share both key and object. No position is stored, so inserting
// or sorting does not make an entry stale.
struct TIndexEntry {
    TModelObject* Object;
    uint64_t Serial;
};

// The pairs of one key in index order, stored last first: back() is the entry a lookup meets.
// Without duplicates a run holds one entry.
using TRun = std::vector<TIndexEntry>;

// Hashing a string_view, together with the transparent equal_to, lets a lookup run without
// building a std::string for the key.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

} // namespace

// The index: the runs of pairs by key, keys compared byte for byte. It is hashed rather than
// kept in key order, since only lookups ever read it.
struct TObjectCollection::TIndex {
    bool AcceptDuplicates;
    std::unordered_map<std::string, TRun, KeyHash, std::equal_to<>> Runs;
};

[[noreturn]] void RaiseListIndexError(int position) {
    throw EListError("List index out of bounds (" + std::to_string(position) + ")");
}

TObjectCollection::TObjectCollection(uint8_t ownership, bool buildIndexNow, bool caseSensitive,
                                     bool indexAcceptsDuplicates)
    : fOwnership(ownership) {
    (void)caseSensitive; // keys always compare exactly
    if (buildIndexNow)
        BuildIndex(indexAcceptsDuplicates);
}

TObjectCollection::~TObjectCollection() {
    Clear();
}

std::string TObjectCollection::ClassName() const {
    return "TObjectCollection";
}

void TObjectCollection::CheckPosition(int position) const {
    if (position < 0 || position >= Count())
        RaiseListIndexError(position);
}

void TObjectCollection::IndexAdd(const TPair& pair) {
    auto it = fIndex->Runs.find(pair.Key);
    if (it == fIndex->Runs.end())
        fIndex->Runs.emplace(pair.Key, TRun{{pair.Object, pair.Serial}});
    else if (fIndex->AcceptDuplicates)
        it->second.push_back({pair.Object, pair.Serial}); // first of its run
    // Without duplicates the index keeps the pair it already holds for the key.
}

// The pair must already be out of fItems when this runs; otherwise the search for a successor
// could choose the removed pair again.
void TObjectCollection::IndexRemove(const TPair& removed) {
    auto it = fIndex->Runs.find(removed.Key);
    if (it == fIndex->Runs.end())
        return;
    TRun& run = it->second;
    auto entry = std::find_if(run.begin(), run.end(),
                              [&](const TIndexEntry& e) { return e.Serial == removed.Serial; });
    if (entry == run.end())
        return; // a pair the index never held (a repeated key in an index without duplicates)
    run.erase(entry);
    if (!fIndex->AcceptDuplicates) {
        // The index stands for the first pair added with the key: take the earliest one left.
        const TPair* first = nullptr;
        for (const TPair& pair : fItems)
            if (pair.Key == removed.Key && (first == nullptr || pair.Serial < first->Serial))
                first = &pair;
        if (first != nullptr)
            run.push_back({first->Object, first->Serial});
    }
    if (run.empty())
        fIndex->Runs.erase(it);
}

// Matches by serial, because the index may stand for a different pair with the same key; in that
// case it must stay as it is.
void TObjectCollection::IndexReplace(const TPair& pair) {
    auto it = fIndex->Runs.find(pair.Key);
    if (it == fIndex->Runs.end())
        return;
    for (TIndexEntry& entry : it->second)
        if (entry.Serial == pair.Serial) {
            entry.Object = pair.Object;
            return;
        }
}

// The 51st pair triggers the index. BuildIndex reads the whole list, including the new pair, so
// that pair is indexed once: either by IndexAdd or by the build.
void TObjectCollection::Add(std::string key, TModelObject* object) {
    fItems.push_back({std::move(key), object, fNextSerial++});
    if (fIndex)
        IndexAdd(fItems.back());
    if (Count() > AutoIndexThreshold && !fIndex)
        BuildIndex(true);
}

void TObjectCollection::AddAll(const TObjectCollection& other) {
    if (&other == this) {
        // Adding a collection to itself adds each pair present at the start once.
        const int count = Count();
        // Goes by position up to the starting count, since Add may reallocate fItems, which would
        // invalidate iterators, and would also keep moving the end.
        for (int i = 0; i < count; ++i)
            Add(fItems[i].Key, fItems[i].Object);
        return;
    }
    for (const TPair& pair : other.fItems)
        Add(pair.Key, pair.Object);
}

// Copies keys and pointers, not the objects. Without the check for itself, Clear would empty the
// source before it is read.
void TObjectCollection::Assign(const TObjectCollection& other) {
    if (&other == this)
        return;
    Clear();
    for (const TPair& pair : other.fItems)
        Add(pair.Key, pair.Object);
}

// A position equal to Count() appends. The new pair takes the next serial wherever it lands, so
// serials follow the order of adding and not the list order. Unlike Add, this does not start an
// index.
void TObjectCollection::Insert(int position, std::string key, TModelObject* object) {
    if (position < 0 || position > Count())
        RaiseListIndexError(position);
    auto it = fItems.insert(fItems.begin() + position, TPair{std::move(key), object, fNextSerial++});
    if (fIndex)
        IndexAdd(*it);
}

const std::string& TObjectCollection::KeyAt(int position) const {
    CheckPosition(position);
    return fItems[position].Key;
}

TModelObject* TObjectCollection::ObjectAt(int position) const {
    CheckPosition(position);
    return fItems[position].Object;
}

// Scans the list even when there is an index, because the index holds no positions. With repeated
// keys it gives the first in list order.
int TObjectCollection::IndexOf(std::string_view key) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].Key == key)
            return static_cast<int>(i);
    return -1;
}

// With repeated keys, an index that accepts duplicates answers with the pair it took in last,
// while the scan answers with the first in list order.
TModelObject* TObjectCollection::FindByKey(std::string_view key) const {
    if (fIndex) {
        auto it = fIndex->Runs.find(key);
        return it == fIndex->Runs.end() ? nullptr : it->second.back().Object;
    }
    int position = IndexOf(key);
    return position < 0 ? nullptr : fItems[position].Object;
}

bool TObjectCollection::ContainsKey(std::string_view key) const {
    if (fIndex)
        return fIndex->Runs.find(key) != fIndex->Runs.end();
    return IndexOf(key) >= 0;
}

void TObjectCollection::ReplaceAt(int position, TModelObject* object) {
    CheckPosition(position);
    TPair& pair = fItems[position];
    TModelObject* old = pair.Object;
    pair.Object = object;
    if (fIndex)
        IndexReplace(pair);
    // Putting the same object back must not free it, hence the comparison with the old pointer.
    if (OwnsObjects() && old != nullptr && old != object)
        delete old;
}

// An unknown key gives position -1, which ReplaceAt turns into an EListError.
void TObjectCollection::Replace(std::string_view key, TModelObject* object) {
    ReplaceAt(IndexOf(key), object);
}

// A position outside the list gives nullptr instead of an error. Extract and Remove build on this:
// an unknown key arrives as -1 and nothing happens.
TModelObject* TObjectCollection::ExtractAt(int position) {
    if (position < 0 || position >= Count())
        return nullptr;
    TPair removed = std::move(fItems[position]);
    fItems.erase(fItems.begin() + position);
    if (fIndex)
        IndexRemove(removed);
    return removed.Object;
}

TModelObject* TObjectCollection::Extract(std::string_view key) {
    return ExtractAt(IndexOf(key));
}

std::vector<std::pair<std::string, TModelObject*>> TObjectCollection::ExtractFirst(int count) {
    // The count is forced into range: with 60 pairs, -3 takes none and 80 takes 60.
    const size_t n = static_cast<size_t>(std::clamp(count, 0, Count()));
    std::vector<std::pair<std::string, TModelObject*>> pairs;
    pairs.reserve(n);
    // When the whole list goes, the index can be emptied at once instead of entry by entry.
    if (n == fItems.size()) {
        for (TPair& pair : fItems)
            pairs.emplace_back(std::move(pair.Key), pair.Object);
        fItems.clear();
        if (fIndex)
            fIndex->Runs.clear();
        return pairs;
    }
    std::vector<TPair> removed(std::make_move_iterator(fItems.begin()),
                               std::make_move_iterator(fItems.begin() + static_cast<std::ptrdiff_t>(n)));
    fItems.erase(fItems.begin(), fItems.begin() + static_cast<std::ptrdiff_t>(n));
    if (fIndex) {
        // The index entries of the removed pairs go; an index without duplicates then stands for
        // the earliest pair left of each key it lost, found in one pass over the rest.
        std::unordered_map<std::string_view, const TPair*> lost;
        // The views in lost point at the keys inside removed, so those keys may be moved out only
        // after this block is done. If a key occurs twice among the removed pairs, the second
        // finds no run in an index without duplicates and is skipped.
        for (const TPair& pair : removed) {
            auto it = fIndex->Runs.find(pair.Key);
            if (it == fIndex->Runs.end())
                continue;
            TRun& run = it->second;
            auto entry = std::find_if(run.begin(), run.end(),
                                      [&](const TIndexEntry& e) { return e.Serial == pair.Serial; });
            if (entry == run.end())
                continue;
            run.erase(entry);
            if (run.empty())
                fIndex->Runs.erase(it);
            if (!fIndex->AcceptDuplicates)
                lost.emplace(pair.Key, nullptr);
        }
        if (!lost.empty()) {
            for (const TPair& pair : fItems) {
                auto it = lost.find(pair.Key);
                if (it != lost.end() && (it->second == nullptr || pair.Serial < it->second->Serial))
                    it->second = &pair;
            }
            for (const auto& [key, first] : lost)
                if (first != nullptr)
                    fIndex->Runs[first->Key].push_back({first->Object, first->Serial});
        }
    }
    for (TPair& pair : removed)
        pairs.emplace_back(std::move(pair.Key), pair.Object);
    return pairs;
}

// The pairs leave the list before the first object is freed. An object that CanFree refuses is
// still dropped from the list, but not deleted.
void TObjectCollection::DeleteFirst(int count) {
    for (const auto& [key, object] : ExtractFirst(count))
        if (OwnsObjects() && object != nullptr && CanFree(object))
            delete object;
}

// Ownership passes without freeing: the source lets go of its pairs, and they get new serials
// here.
void TObjectCollection::TakeAll(TObjectCollection& source) {
    if (&source == this)
        return;
    for (auto& [key, object] : source.ExtractAll())
        Add(std::move(key), object);
}

void TObjectCollection::Delete(int position) {
    TModelObject* object = ExtractAt(position);
    if (OwnsObjects() && object != nullptr && CanFree(object))
        delete object;
}

void TObjectCollection::Remove(std::string_view key) {
    Delete(IndexOf(key));
}

bool TObjectCollection::CanFree(TModelObject*) const {
    return true;
}

// The index is emptied but kept, so its rule on duplicates still holds for pairs added later.
void TObjectCollection::Clear() {
    if (OwnsObjects())
        for (const TPair& pair : fItems)
            if (pair.Object != nullptr && CanFree(pair.Object))
                delete pair.Object;
    fItems.clear();
    if (fIndex)
        fIndex->Runs.clear();
}

// An existing index stays as it is, even if it was built with the other rule on duplicates;
// DropIndex must come first to change that. After a drop, the next Add that leaves more than 50
// pairs builds one that accepts duplicates.
void TObjectCollection::BuildIndex(bool acceptDuplicates) {
    if (fIndex)
        return;
    fIndex = std::make_unique<TIndex>();
    fIndex->AcceptDuplicates = acceptDuplicates;
    fIndex->Runs.reserve(fItems.size());
    for (const TPair& pair : fItems)
        IndexAdd(pair);
}

void TObjectCollection::DropIndex() {
    fIndex.reset();
}

// Pairs with equal keys keep their relative order. The index needs no update, as it refers to
// serials and not positions.
void TObjectCollection::Sort() {
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const TPair& a, const TPair& b) { return a.Key < b.Key; });
}

void TObjectCollection::CustomSort(const TCollectionCompare& compare) {
    // Sort positions against the unchanged list, then move the pairs into their new order.
    // A merge sort never reads outside the range, whatever the comparison returns.
    std::vector<int> order(fItems.size());
    std::iota(order.begin(), order.end(), 0);
    // The comparison receives positions, so fItems must not move until sorting ends. An order of
    // 2, 0, 1 then puts the pair from position 2 first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<TPair> sorted;
    sorted.reserve(fItems.size());
    for (int position : order)
        sorted.push_back(std::move(fItems[position]));
    fItems = std::move(sorted);
}

} // namespace oxbrow
