/*
 * Drives the integer containers through their public methods and checks the values, their order
 * and, for the array list, the storage size. The growth and ordering cases sit in a table of Op
 * steps, built with Adds and Range, replayed on a new list per row and compared through ValuesOf.
 * The stream tests share ThreeSevenTagForm and ThreeSevenBinaryForm, the two stored forms of the
 * list that ThreeSeven builds, so a change to the stored layout has to be made in both helpers.
 * Map and list lookups close the set, with the exception type and text that a failed lookup
 * raises.
 */
#include "Commun/IntegerContainers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Commun/Boxes.h"
#include "Commun/Exception.h"
#include "Commun/Stream.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Reads through Count and ValueAt alone, so the free slots behind the last value never enter a
// comparison. Capacity therefore needs its own check.
std::vector<int32_t> ValuesOf(const TIntegerArrayList& list) {
    std::vector<int32_t> values;
    for (int i = 0; i < list.Count(); ++i) {
        values.push_back(list.ValueAt(i));
    }
    return values;
}

// Both ends are included: Range(2, 5) gives 2, 3, 4, 5. A first above the last gives an empty
// vector.
std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> values;
    for (int32_t v = first; v <= last; ++v) {
        values.push_back(v);
    }
    return values;
}

// One step of a scripted use of a list.
struct Op {
    enum Kind { Add, Delete, Clear } kind;
    // The value for Add and the position for Delete. Clear does not read it, so the default lets a
    // step be written as {Op::Clear}.
    int32_t arg = 0;
};

std::vector<Op> Adds(const std::vector<int32_t>& values) {
    std::vector<Op> ops;
    for (int32_t v : values) {
        ops.push_back({Op::Add, v});
    }
    return ops;
}

// The left script is taken by value and extended, so chained sums in the case table run from left
// to right and leave shared pieces unchanged.
std::vector<Op> operator+(std::vector<Op> a, const std::vector<Op>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The expected capacities follow two rules. Add makes room first, ten slots at a time, when the
// coming value would take the last free slot: with 9 values in 10 slots the next Add gives 20.
// DeleteAt halves the array when the values left fill less than a quarter of it: 2 left in 10
// slots give 5, while 5 left in 20 keep 20.
TEST(IntegerArrayList, CapacityGrowthShrinkAndOrderingRules) {
    struct Case {
        const char* name;
        bool sorted;
        bool duplicates;
        std::vector<Op> ops;
        std::vector<int32_t> values;
        int capacity;
    };
    const Op del0{Op::Delete, 0};
    // Two rows worked through: twenty Adds take the capacity from 10 to 20 to 30, Clear keeps 30,
    // and after five new values one delete leaves 4, which is under 7.5, so 15 remain. Three
    // values deleted one by one take 10 slots to 5, 2 and 1, and the next Add then needs 1 + 10 =
    // 11.
    const std::vector<Case> cases = {
        {"a new list", false, false, {}, {}, 10},
        {"nine values fit the ten slots", false, false, Adds(Range(1, 9)), Range(1, 9), 10},
        {"the tenth value grows the array first", false, false, Adds(Range(1, 10)), Range(1, 10), 20},
        {"a refused value grows the array all the same", false, false, Adds(Range(1, 9)) + Adds({5}),
         Range(1, 9), 20},
        {"a delete leaving under a quarter halves", false, false,
         Adds(Range(1, 20)) + std::vector<Op>{{Op::Clear}} + Adds(Range(1, 5)) + std::vector<Op>{del0},
         Range(2, 5), 15},
        {"exactly a quarter in use keeps the capacity", false, false,
         Adds(Range(1, 10)) + std::vector<Op>{del0, del0, del0, del0, del0}, Range(6, 10), 20},
        {"clear keeps the capacity", false, false, Adds(Range(1, 20)) + std::vector<Op>{{Op::Clear}}, {}, 30},
        {"shrinking down to one slot",
         false,
         false,
         Adds({1, 2, 3}) + std::vector<Op>{del0, del0, del0},
         {},
         1},
        {"and growing again from there",
         false,
         false,
         Adds({1, 2, 3}) + std::vector<Op>{del0, del0, del0} + Adds({4}),
         {4},
         11},
        {"a delete out of range is ignored",
         false,
         false,
         Adds({1, 2}) + std::vector<Op>{{Op::Delete, 2}, {Op::Delete, -1}},
         {1, 2},
         10},
        {"a middle delete closes the gap",
         false,
         false,
         Adds({1, 2, 3}) + std::vector<Op>{{Op::Delete, 1}},
         {1, 3},
         5},
        {"unsorted keeps insertion order and refuses a repeat", false, false, Adds({5, 1, 5}), {5, 1}, 10},
        {"unsorted with duplicates keeps the repeat", false, true, Adds({5, 1, 5}), {5, 1, 5}, 10},
        {"sorted inserts in order", true, false, Adds({5, 1, 3, -7}), {-7, 1, 3, 5}, 10},
        {"sorted refuses a repeat", true, false, Adds({5, 1, 5}), {1, 5}, 10},
        {"sorted with duplicates puts the copy beside",
         true,
         true,
         Adds({5, 1, 5, 3, 1}),
         {1, 1, 3, 5, 5},
         10},
    };
    for (const Case& c : cases) {
        TIntegerArrayList list(c.sorted, c.duplicates);
        // The steps of a row run on one list and only the end state is compared, so a rule about a
        // state in between needs a row of its own that stops there.
        for (const Op& op : c.ops) {
            switch (op.kind) {
            case Op::Add:
                list.Add(op.arg);
                break;
            case Op::Delete:
                list.DeleteAt(op.arg);
                break;
            case Op::Clear:
                list.Clear();
                break;
            }
        }
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the name
        // tells which row it was.
        EXPECT_EQ(c.values, ValuesOf(list)) << c.name;
        EXPECT_EQ(c.capacity, list.Capacity()) << c.name;
        EXPECT_EQ(c.sorted, list.Sorted()) << c.name;
    }
}

// A search that finds more than 2000 values sorts the list for good. Add searches only when
// repeats are refused, and it does so before the new value is placed, so the count that matters is
// the one before the Add.
TEST(IntegerArrayList, AnUnsortedListOfMoreThan2000ValuesTurnsSortedWhenSearched) {
    // Descending values, so that the switch visibly reorders them.
    TIntegerArrayList list(false, false);
    for (int32_t v = 2001; v >= 1; --v) {
        list.Add(2 * v);
    }
    ASSERT_EQ(2001, list.Count());
    EXPECT_FALSE(list.Sorted()); // the 2001st Add searched 2000 values only

    list.Add(3); // the search before placing it sorts the list; 3 then goes to its place
    EXPECT_TRUE(list.Sorted());
    ASSERT_EQ(2002, list.Count());
    // Sorting turned 4002, 4000, ..., 2 into 2, 4, ..., 4002. The new 3 lands at position 1 and
    // moves the rest up by one, which puts 4002 at position 2001.
    EXPECT_EQ(2, list.ValueAt(0));
    EXPECT_EQ(3, list.ValueAt(1));
    EXPECT_EQ(4, list.ValueAt(2));
    EXPECT_EQ(4002, list.ValueAt(2001));
    EXPECT_EQ(2, list.IndexOf(4));

    // Exactly 2000 values stay unsorted; lists accepting duplicates do not search on Add.
    TIntegerArrayList small(false, false);
    TIntegerArrayList withRepeats(false, true);
    for (int32_t v = 2000; v >= 1; --v) {
        small.Add(v);
        withRepeats.Add(v);
    }
    withRepeats.Add(7);
    // The 1 was added last of 2000 descending values, so position 1999 shows that the search left
    // the order alone.
    EXPECT_EQ(1999, small.IndexOf(1));
    EXPECT_FALSE(small.Sorted());
    EXPECT_FALSE(withRepeats.Sorted());
    EXPECT_EQ(7, withRepeats.ValueAt(2000));
    EXPECT_EQ(0, withRepeats.IndexOf(1)); // this search sorts it
    EXPECT_TRUE(withRepeats.Sorted());
}

TEST(IntegerArrayList, LookupsReplaceAndClone) {
    TIntegerArrayList list(false, true);
    for (int32_t v : {1, 2, 1, 3}) {
        list.Add(v);
    }
    EXPECT_EQ(-1, list.IndexOf(0)); // the free slots hold 0 but are not searched
    EXPECT_EQ(0, list.IndexOf(1));
    try {
        // A position equal to Count is already out of range, even though the array has free slots
        // there.
        list.ValueAt(4);
        FAIL() << "ValueAt(Count) must raise";
    } catch (const EListError& e) {
        EXPECT_STREQ("Index out of bound 4", e.what());
    }
    EXPECT_THROW(list.ValueAt(-1), EListError);

    // Replacing a value by itself must change nothing; the usual way of replacing would move both
    // 1s to the end.
    list.ReplaceValue(1, 1);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 1, 3}), ValuesOf(list));
    // Every 1 is taken out and a 9 is added for each, so the unsorted list ends with the two new
    // values instead of keeping their old positions.
    list.ReplaceValue(1, 9);
    EXPECT_EQ((std::vector<int32_t>{2, 3, 9, 9}), ValuesOf(list));

    TIntegerArrayList unique(true, false);
    for (int32_t v : {1, 2, 3}) {
        unique.Add(v);
    }
    unique.ReplaceValue(1, 3); // the new value is refused: the old one just goes
    EXPECT_EQ((std::vector<int32_t>{2, 3}), ValuesOf(unique));

    const auto clone = list.Clone();
    EXPECT_EQ(ValuesOf(list), ValuesOf(*clone));
    EXPECT_EQ(list.Capacity(), clone->Capacity());
    EXPECT_FALSE(clone->Sorted());
    EXPECT_TRUE(clone->AllowDuplicates());
    EXPECT_EQ(10, clone->GrowthStep());
    // An Add to the clone must not show in the source, which proves that the two do not share
    // their array.
    clone->Add(4);
    EXPECT_EQ(4, list.Count());
}

// The list 3, 7 in a new unsorted list without duplicates (capacity 10).
TIntegerArrayList ThreeSeven() {
    TIntegerArrayList list(false, false);
    list.Add(3);
    list.Add(7);
    return list;
}

TBytes ThreeSevenTagForm() {
    // After the mark come the number of tags, the tags themselves, the number of slots and then
    // every slot. The eight zeros added below are the free slots, which are stored too.
    TBytes b = Strs({"*", "5", "AD=0", "CO=2", "GB=10", "SI=10", "SO=0", "10", "3", "7"});
    for (int i = 0; i < 8; ++i) {
        Str(b, "0");
    }
    return b;
}

const TBytes ThreeSevenBinaryForm = {
    2, 2,                                                              // count
    2, 10,                                                             // capacity
    8,                                                                 // not sorted
    2, 10,                                                             // growth step
    8,                                                                 // no duplicates
    2, 10, 2, 3, 2, 7, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, // the ten slots
};

TEST(IntegerArrayList, BothStreamFormsHaveFixedBytesAndReadBack) {
    const TIntegerArrayList list = ThreeSeven();
    EXPECT_EQ(ThreeSevenTagForm(), WrittenEncoded(list));
    EXPECT_EQ(ThreeSevenBinaryForm, WrittenBinary(list));

    for (bool binary : {false, true}) {
        // The target starts out different in every respect: sorted, accepting duplicates, and
        // grown to 40 slots by its 30 values. A field that loading failed to replace would
        // therefore show.
        TIntegerArrayList read(true, true);
        for (int v = 0; v < 30; ++v) {
            read.Add(v);
        }
        if (binary) {
            LoadBinary(ThreeSevenBinaryForm, read);
        } else {
            LoadEncoded(ThreeSevenTagForm(), read);
        }
        EXPECT_EQ((std::vector<int32_t>{3, 7}), ValuesOf(read));
        EXPECT_EQ(10, read.Capacity());
        EXPECT_EQ(10, read.GrowthStep());
        EXPECT_FALSE(read.Sorted());
        EXPECT_FALSE(read.AllowDuplicates());
    }

    // A sorted list with duplicates and a growth step of its own keeps them through both forms.
    TIntegerArrayList sorted(true, true);
    // The values need different widths and one is negative, so both forms have to keep size and
    // sign. The repeated 5 shows that loading does not drop duplicates.
    for (int32_t v : {5, -300, 70000, 5}) {
        sorted.Add(v);
    }
    TIntegerArrayList viaTags(false, false);
    TIntegerArrayList viaBinary(false, false);
    LoadEncoded(WrittenEncoded(sorted), viaTags);
    LoadBinary(WrittenBinary(sorted), viaBinary);
    for (const TIntegerArrayList* read : {&viaTags, &viaBinary}) {
        EXPECT_EQ((std::vector<int32_t>{-300, 5, 5, 70000}), ValuesOf(*read));
        EXPECT_TRUE(read->Sorted());
        EXPECT_TRUE(read->AllowDuplicates());
    }
}

TEST(IntegerArrayList, StoredDataThatCannotBeALastingListIsRefusedOrMended) {
    // Truncated anywhere: the read error.
    const TBytes tags = ThreeSevenTagForm();
    // Each proper prefix is tried, from no data at all to one byte short, so no field may be
    // filled with a default when the data ends early.
    for (size_t cut = 0; cut < tags.size(); ++cut) {
        TIntegerArrayList read;
        EXPECT_THROW(LoadEncoded(TBytes(tags.begin(), tags.begin() + cut), read), EReadError)
            << "cut at " << cut;
    }
    for (size_t cut = 0; cut < ThreeSevenBinaryForm.size(); ++cut) {
        TIntegerArrayList read;
        EXPECT_THROW(
            LoadBinary(TBytes(ThreeSevenBinaryForm.begin(), ThreeSevenBinaryForm.begin() + cut), read),
            EReadError)
            << "cut at " << cut;
    }

    // A count beyond the slots read, or negative: the read error, and the list is unchanged.
    for (int32_t count : {11, -1}) {
        TBytes binary = ThreeSevenBinaryForm;
        // The second byte holds the count. Both stored forms keep fewer than 11 slots, ten here
        // and two in the tag form, so 11 points past the slots; -1 becomes 0xFF in this byte.
        binary[1] = static_cast<uint8_t>(count);
        TBytes encoded;
        for (const std::string& s :
             std::vector<std::string>{"*", "2", "CO=" + std::to_string(count), "GB=10", "2", "1", "2"}) {
            Str(encoded, s);
        }
        TIntegerArrayList list = ThreeSeven();
        EXPECT_THROW(LoadBinary(binary, list), EReadError) << count;
        EXPECT_THROW(LoadEncoded(encoded, list), EReadError) << count;
        EXPECT_EQ((std::vector<int32_t>{3, 7}), ValuesOf(list));
    }

    // An array count beyond the data left is refused before anything is allocated.
    TBytes huge = ThreeSevenBinaryForm;
    // The first eight bytes are the fields before the slots. What follows replaces the slot count
    // with a very large one that has no slots behind it.
    huge.resize(8);
    for (uint8_t b : {4, 0xFF, 0xFF, 0xFF, 0x7F}) {
        huge.push_back(b);
    }
    TIntegerArrayList list;
    EXPECT_THROW(LoadBinary(huge, list), EReadError);

    // A full array (count = capacity) without a growth step: the next Add still makes room.
    LoadEncoded(Strs({"*", "1", "CO=2", "2", "4", "8"}), list);
    // Capacity comes from the two slots read, and the absent growth step falls back to 10. That is
    // why the Add below gives 2 + 10 = 12 slots.
    EXPECT_EQ(2, list.Capacity());
    EXPECT_EQ(10, list.GrowthStep());
    list.Add(9);
    EXPECT_EQ((std::vector<int32_t>{4, 8, 9}), ValuesOf(list));
    EXPECT_EQ(12, list.Capacity());
    list.DeleteAt(0);
    EXPECT_EQ((std::vector<int32_t>{8, 9}), ValuesOf(list));
}

TEST(IntegerMap, LookupsByKeyAndPosition) {
    TIntegerMap map;
    map.Add("a", 1);
    map.Add("b", 2);
    EXPECT_EQ(2, map.Count());
    EXPECT_EQ(2, map.ValueOf("b"));
    EXPECT_EQ(1, map.ValueAt(0));
    EXPECT_EQ("b", map.KeyAt(1));
    EXPECT_TRUE(map.ContainsKey("a"));
    EXPECT_FALSE(map.ContainsKey("A"));

    map.SetValue("a", 5);
    EXPECT_EQ(5, map.ValueOf("a"));
    EXPECT_EQ(2, map.Count());

    map.Add("a", 6); // a repeated key: without an index the first pair answers
    EXPECT_EQ(3, map.Count());
    EXPECT_EQ(5, map.ValueOf("a"));

    try {
        map.ValueOf("zz");
        FAIL() << "an absent key must raise";
    } catch (const TElementNotFoundException& e) {
        EXPECT_STREQ("Element for value zz not found", e.what());
    }
    // Writing to an absent key raises instead of adding a pair; only Add makes new entries.
    EXPECT_THROW(map.SetValue("zz", 1), EListError);
    EXPECT_THROW(map.ValueAt(3), EListError);
    EXPECT_THROW(map.KeyAt(-1), EListError);
}

TEST(IntegerList, ValuesByPosition) {
    TIntegerList list;
    list.Add(4);
    list.Add(-8);
    EXPECT_EQ(2, list.Count());
    EXPECT_EQ(-8, list.ValueAt(1));
    // The positions just outside both ends, for a list of two values. Here the error is
    // TElementNotFoundException with its own text.
    for (int position : {-1, 2}) {
        try {
            list.ValueAt(position);
            FAIL() << position;
        } catch (const TElementNotFoundException& e) {
            EXPECT_EQ("Element at index " + std::to_string(position) + " not found", e.what());
        }
    }
}

} // namespace
} // namespace oxbrow
