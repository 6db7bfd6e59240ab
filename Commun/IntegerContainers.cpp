/*
 * Implements the integer containers. TIntegerArrayList keeps its values at the front of one slot
 * array: adding first makes room, then appends or inserts by binary search, and a search may
 * itself turn a long unsorted list into a sorted one, so positions held across calls can go stale.
 * Both load methods read into locals and hand them to one checking method, which alone changes the
 * list. TIntegerMap boxes each integer and leaves keys and storage to an object collection, while
 * TIntegerList only adds a range check to a vector.
 */
#include "Commun/IntegerContainers.h"

#include <algorithm>
#include <limits>

#include "Commun/AnsiCoder.h"
#include "Commun/Boxes.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

constexpr int InitialCapacity = 10;
// Used when a loaded step is unusable. A new list takes its step from the member initialiser in
// the header, so the two values should change together.
constexpr int DefaultGrowthStep = 10;
// An unsorted list holding more values than this sorts itself when it is searched.
constexpr int AutoSortThreshold = 2000;

} // namespace

// --------------------------------------------------------------------------- TIntegerArrayList

TIntegerArrayList::TIntegerArrayList(bool sorted, bool allowDuplicates)
    : fSlots(InitialCapacity, 0), fSorted(sorted), fAllowDuplicates(allowDuplicates) {}

std::string TIntegerArrayList::ClassName() const {
    return "TIntegerArrayList";
}

// Needs the first fCount slots in ascending order. On a miss, lo is the first position holding a
// larger value: for 5 in {2, 4, 7}, lo goes from 0 to 2, hi drops to 1, and 2 is returned.
int TIntegerArrayList::Search(int32_t value, bool& found) const {
    int lo = 0;
    int hi = fCount - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (fSlots[mid] < value) {
            lo = mid + 1;
        } else if (fSlots[mid] > value) {
            hi = mid - 1;
        } else {
            found = true;
            return mid;
        }
    }
    found = false;
    return lo;
}

void TIntegerArrayList::GrowIfFull() {
    // With 10 slots the array grows to 20 when the tenth value is about to be added, since 9 + 1
    // >= 10. The sum is made in 64 bits so that it can pass the int32_t limit and be refused
    // instead of overflowing.
    if (fCount + 1 >= Capacity()) {
        const int64_t capacity = static_cast<int64_t>(fSlots.size()) + fGrowthStep;
        if (capacity > std::numeric_limits<int32_t>::max()) {
            throw EListError("List capacity out of bounds (" + IntToStr(capacity) + ")");
        }
        fSlots.resize(static_cast<size_t>(capacity), 0);
    }
}

void TIntegerArrayList::InsertSorted(int32_t value) {
    bool found = false;
    const int pos = Search(value, found);
    if (found && !fAllowDuplicates) {
        return;
    }
    // Shifts the tail one slot to the right, last value first because the ranges overlap. It
    // writes to slot fCount, so the caller must have run GrowIfFull before.
    std::copy_backward(fSlots.begin() + pos, fSlots.begin() + fCount, fSlots.begin() + fCount + 1);
    fSlots[pos] = value;
    ++fCount;
}

void TIntegerArrayList::SwitchToSorted() {
    fSorted = true;
    // Sorts the used slots only; including the free ones would mix their zeros with the values.
    std::sort(fSlots.begin(), fSlots.begin() + fCount);
}

void TIntegerArrayList::Add(int32_t value) {
    GrowIfFull();
    if (!fSorted && !fAllowDuplicates) {
        // The test may turn the list sorted, and then the value goes to its sorted place.
        if (IndexOf(value) >= 0) {
            return;
        }
    }
    // Read again after the test above, because IndexOf may just have set fSorted; appending then
    // would break the order that Search depends on.
    if (fSorted) {
        InsertSorted(value);
        return;
    }
    fSlots[fCount] = value;
    ++fCount;
}

int TIntegerArrayList::IndexOf(int32_t value) {
    // A list of exactly 2000 values is still scanned in order; at 2001 it is sorted, which moves
    // values to new positions.
    if (!fSorted && fCount > AutoSortThreshold) {
        SwitchToSorted();
    }
    if (fSorted) {
        bool found = false;
        const int pos = Search(value, found);
        return found ? pos : -1;
    }
    const auto end = fSlots.begin() + fCount;
    const auto it = std::find(fSlots.begin(), end, value);
    return it == end ? -1 : static_cast<int>(it - fSlots.begin());
}

int32_t TIntegerArrayList::ValueAt(int position) const {
    if (position < 0 || position >= fCount) {
        throw EListError("Index out of bound " + IntToStr(position));
    }
    return fSlots[position];
}

void TIntegerArrayList::DeleteAt(int position) {
    if (position < 0 || position >= fCount) {
        return;
    }
    std::copy(fSlots.begin() + position + 1, fSlots.begin() + fCount, fSlots.begin() + position);
    // Free slots must stay 0, since both save forms write the whole array.
    fSlots[fCount - 1] = 0;
    --fCount;
    // With 20 slots, a deletion that leaves 4 values gives 16 < 20 and halves the array to 10. The
    // values left always fit in the half that is kept.
    if (fCount * 4 < Capacity()) {
        fSlots.resize(fSlots.size() / 2);
    }
}

void TIntegerArrayList::ReplaceValue(int32_t oldValue, int32_t newValue) {
    // Without this test the loop below would never end, as each round would add back the value it
    // had just deleted.
    if (oldValue == newValue) {
        return;
    }
    // Searches afresh each round because DeleteAt and Add move values. In an unsorted list the new
    // value goes to the end, not to the old place: with duplicates allowed, replacing 5 by 9 in
    // {5, 3, 5} gives {3, 9, 9}. Without duplicates, a newValue already present is not added again
    // and the list gets shorter.
    for (int pos = IndexOf(oldValue); pos >= 0; pos = IndexOf(oldValue)) {
        DeleteAt(pos);
        Add(newValue);
    }
}

void TIntegerArrayList::Clear() {
    std::fill(fSlots.begin(), fSlots.begin() + fCount, 0);
    fCount = 0;
}

std::unique_ptr<TIntegerArrayList> TIntegerArrayList::Clone() const {
    return std::make_unique<TIntegerArrayList>(*this);
}

void TIntegerArrayList::Adopt(int32_t count, std::vector<int32_t> slots, bool sorted, int32_t growthStep,
                              bool allowDuplicates) {
    // The slot array read is the capacity; the count must lie within it. A stored list may fill
    // its array (the next Add grows it first), but it may not claim more values than it holds.
    if (count < 0 || static_cast<size_t>(count) > slots.size()) {
        // Thrown before any field is assigned, so a rejected load leaves the list as it was.
        throw EReadError("Invalid stream data: an integer list of " + IntToStr(count) + " values in " +
                         IntToStr(static_cast<int64_t>(slots.size())) + " slots");
    }
    fSlots = std::move(slots);
    fCount = count;
    fSorted = sorted;
    // A growth step below 1 (an absent tag reads as 0) could never make room: use the usual one.
    fGrowthStep = growthStep >= 1 ? growthStep : DefaultGrowthStep;
    fAllowDuplicates = allowDuplicates;
}

// The order of the fields is the format: ReadBinary must take them in the same sequence.
void TIntegerArrayList::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(fCount);
    writer.WriteInteger(Capacity());
    writer.WriteBoolean(fSorted);
    writer.WriteInteger(fGrowthStep);
    writer.WriteBoolean(fAllowDuplicates);
    WriteIntegerArrayBinary(writer, fSlots);
}

void TIntegerArrayList::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t count = reader.ReadInteger();
    // The call has to stay even though its result is dropped, or the next read would start at the
    // wrong field.
    reader.ReadInteger(); // the capacity: the array read below is what counts
    const bool sorted = reader.ReadBoolean();
    const int32_t growthStep = reader.ReadInteger();
    const bool allowDuplicates = reader.ReadBoolean();
    Adopt(count, ReadIntegerArrayBinary(reader), sorted, growthStep, allowDuplicates);
}

void TIntegerArrayList::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("CO", fCount);
    properties.SetInteger("SI", Capacity());
    properties.SetBoolean("SO", fSorted);
    properties.SetInteger("GB", fGrowthStep);
    properties.SetBoolean("AD", fAllowDuplicates);
    properties.SaveToWriter(writer);
    writer.WriteIntegerArray(fSlots);
}

void TIntegerArrayList::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // SI is not consulted, as the array's own length gives the capacity. The array must be read
    // after the property list, the order in which SaveToWriter puts them.
    const int32_t count = properties.GetInteger("CO", 0);
    const bool sorted = properties.GetBoolean("SO", false);
    const int32_t growthStep = properties.GetInteger("GB", 0);
    const bool allowDuplicates = properties.GetBoolean("AD", false);
    Adopt(count, reader.ReadIntegerArray(), sorted, growthStep, allowDuplicates);
}

// --------------------------------------------------------------------------------- TIntegerMap

TIntegerMap::TIntegerMap() : fItems(std::make_unique<TObjectCollection>(1, false, true, false)) {}

// Defined here and not in the header, where TObjectCollection is only declared and unique_ptr
// could not delete it. A moved-from map has no collection left, so it may only be destroyed or
// assigned to.
TIntegerMap::~TIntegerMap() = default;
TIntegerMap::TIntegerMap(TIntegerMap&&) noexcept = default;
TIntegerMap& TIntegerMap::operator=(TIntegerMap&&) noexcept = default;

void TIntegerMap::Add(std::string key, int32_t value) {
    auto box = std::make_unique<TIntegerObject>(value);
    fItems->Add(std::move(key), box.get());
    // Ownership is given up only once the collection has accepted the box; if Add throws, the
    // unique_ptr still frees it.
    box.release();
}

void TIntegerMap::SetValue(std::string_view key, int32_t value) {
    auto box = std::make_unique<TIntegerObject>(value);
    fItems->Replace(key, box.get());
    // Released last for the same reason as in Add: the error for an absent key must not leak the
    // new box.
    box.release();
}

int32_t TIntegerMap::ValueOf(std::string_view key) const {
    const TModelObject* box = fItems->FindByKey(key);
    if (box == nullptr) {
        throw TElementNotFoundException("Element for value " + std::string(key) + " not found");
    }
    // The unchecked cast holds because Add and SetValue are the only ways in, and both store a
    // TIntegerObject.
    return static_cast<const TIntegerObject*>(box)->Value;
}

int32_t TIntegerMap::ValueAt(int position) const {
    const TModelObject* box = fItems->ObjectAt(position);
    if (box == nullptr) {
        throw TElementNotFoundException("Element at index " + IntToStr(position) + " not found");
    }
    return static_cast<const TIntegerObject*>(box)->Value;
}

bool TIntegerMap::ContainsKey(std::string_view key) const {
    return fItems->ContainsKey(key);
}

int TIntegerMap::Count() const {
    return fItems->Count();
}

const std::string& TIntegerMap::KeyAt(int position) const {
    return fItems->KeyAt(position);
}

// -------------------------------------------------------------------------------- TIntegerList

int32_t TIntegerList::ValueAt(int position) const {
    // The check is made on the signed position, before the cast, which would turn -1 into a huge
    // index.
    if (position < 0 || position >= Count()) {
        throw TElementNotFoundException("Element at index " + IntToStr(position) + " not found");
    }
    return fValues[static_cast<size_t>(position)];
}

} // namespace oxbrow
