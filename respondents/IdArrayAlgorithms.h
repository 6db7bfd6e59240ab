#pragma once
// The search and sort shared by the id-keyed arrays (answer arrays, object arrays): parallel
// arrays whose entries are looked up by a signed 32-bit key.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace oxbrow::idarray {

// An unsorted array holding more than this many entries is sorted at its next lookup.
constexpr int kAutoSortLimit = 2000;

// Moves the entries at position .. count - 1 up by one slot; the slot at count must exist.
template <class Values> void OpenSlot(Values& values, int position, int count) {
    std::move_backward(values.begin() + position, values.begin() + count, values.begin() + count + 1);
}

// Moves the entries after position down by one slot, over the entry at position.
template <class Values> void CloseSlot(Values& values, int position, int count) {
    std::move(values.begin() + position + 1, values.begin() + count, values.begin() + position);
}

// Each takes a std::vector of the values, whatever its allocator.

// Binary search over keys[0 .. count - 1]. On a hit, position is the first matching entry
// that the halving meets (not necessarily the lowest of a run of equal keys) and the result
// is true; otherwise position is where the key would be inserted.
template <class Keys> bool BinarySearch(const Keys& keys, int count, int32_t key, int& position) {
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (keys[mid] < key) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (keys[mid] == key) {
                position = mid;
                return true;
            }
        }
    }
    position = lo;
    return false;
}

// Lowest position of the key among keys[0 .. count - 1], or -1.
template <class Keys> int LinearSearch(const Keys& keys, int count, int32_t key) {
    for (int i = 0; i < count; ++i) {
        if (keys[i] == key) {
            return i;
        }
    }
    return -1;
}

// Quicksort of keys[lo .. hi] with the pivot in the middle of the range; swapCompanions(i, j)
// exchanges the other fields of entries i and j whenever their keys are exchanged. Equal keys
// end in no defined order. Recurses into the smaller part only, so the depth stays logarithmic.
template <class Keys, class SwapCompanions>
void QuickSortKeys(Keys& keys, int lo, int hi, SwapCompanions& swapCompanions) {
    while (lo < hi) {
        int i = lo;
        int j = hi;
        const int32_t pivot = keys[lo + (hi - lo) / 2];
        do {
            while (keys[i] < pivot) {
                ++i;
            }
            while (keys[j] > pivot) {
                --j;
            }
            if (i <= j) {
                if (i != j) {
                    std::swap(keys[i], keys[j]);
                    swapCompanions(i, j);
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) {
                QuickSortKeys(keys, lo, j, swapCompanions);
            }
            lo = i;
        } else {
            if (i < hi) {
                QuickSortKeys(keys, i, hi, swapCompanions);
            }
            hi = j;
        }
    }
}

} // namespace oxbrow::idarray
