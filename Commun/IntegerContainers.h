#pragma once
// Containers of integers: TIntegerArrayList, a growable array kept sorted (binary search) or in
// insertion order, optionally refusing duplicates, saved in both save forms; TIntegerMap, string
// keys to integers; TIntegerList, a plain list of integers. The failed lookups of the last two
// raise TElementNotFoundException (Commun/Boxes.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TObjectCollection;

// A slot array whose first Count() slots hold the values and whose other slots hold 0. There is
// always at least one free slot: before an Add that would fill the last one, the array grows by
// the growth step; after a DeleteAt that leaves fewer than a quarter of the slots in use, it is
// halved. An unsorted list of more than 2000 values that is searched turns sorted for good.
class TIntegerArrayList : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    // Capacity 10, growth step 10, no values.
    explicit TIntegerArrayList(bool sorted = false, bool allowDuplicates = false);

    std::string ClassName() const override;

    // Sorted: inserted at its place (next to equal values when duplicates are allowed).
    // Unsorted: appended. Without duplicates, a value already present is not added.
    void Add(int32_t value);
    // Position of the value, or -1. In a sorted list, with repeated values, any one of them.
    int IndexOf(int32_t value);
    // EListError "Index out of bound <position>" outside 0 .. Count()-1.
    int32_t ValueAt(int position) const;
    // A position outside 0 .. Count()-1 is ignored.
    void DeleteAt(int position);
    // Deletes every occurrence of oldValue, adding newValue for each; nothing when they are equal.
    void ReplaceValue(int32_t oldValue, int32_t newValue);
    // No values; the capacity stays.
    void Clear();
    // Same flags, growth step, count, capacity and slots.
    std::unique_ptr<TIntegerArrayList> Clone() const;

    int Count() const { return fCount; }
    int Capacity() const { return static_cast<int>(fSlots.size()); }
    bool Sorted() const { return fSorted; }
    bool AllowDuplicates() const { return fAllowDuplicates; }
    int GrowthStep() const { return fGrowthStep; }

    // Binary form: count, capacity, sorted, growth step, allow duplicates, then the whole slot
    // array (capacity values, free slots included).
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // Tag form: property list CO, SI, SO, GB, AD, then the whole slot array as an integer array.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    // Position where the value was met, or where it would be inserted (found tells which).
    int Search(int32_t value, bool& found) const;
    void GrowIfFull();
    void InsertSorted(int32_t value);
    void SwitchToSorted();
    // Takes read fields after checking that they describe a usable list (EReadError otherwise).
    void Adopt(int32_t count, std::vector<int32_t> slots, bool sorted, int32_t growthStep,
               bool allowDuplicates);

    std::vector<int32_t> fSlots;
    int fCount = 0;
    bool fSorted;
    int fGrowthStep = 10;
    bool fAllowDuplicates;
};

// String keys (exact comparison) to integers, in insertion order. A key may be added twice; the
// lookups then follow TObjectCollection's rules for repeated keys.
class TIntegerMap {
public:
    TIntegerMap();
    ~TIntegerMap();
    TIntegerMap(TIntegerMap&&) noexcept;
    TIntegerMap& operator=(TIntegerMap&&) noexcept;
    TIntegerMap(const TIntegerMap&) = delete;
    TIntegerMap& operator=(const TIntegerMap&) = delete;

    void Add(std::string key, int32_t value);
    // Replaces the value of the key's first pair; an absent key raises the list-index error.
    void SetValue(std::string_view key, int32_t value);
    // TElementNotFoundException "Element for value <key> not found" for an absent key.
    int32_t ValueOf(std::string_view key) const;
    // A position out of range raises the list-index error.
    int32_t ValueAt(int position) const;
    bool ContainsKey(std::string_view key) const;
    int Count() const;
    const std::string& KeyAt(int position) const;

private:
    std::unique_ptr<TObjectCollection> fItems; // owns its TIntegerObject boxes
};

// A plain list of integers in insertion order.
class TIntegerList {
public:
    void Add(int32_t value) { fValues.push_back(value); }
    int Count() const { return static_cast<int>(fValues.size()); }
    // TElementNotFoundException "Element at index <position> not found" outside 0 .. Count()-1.
    int32_t ValueAt(int position) const;

private:
    std::vector<int32_t> fValues;
};

} // namespace oxbrow
