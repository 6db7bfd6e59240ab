/*
 * Pins down how TObjectArray and TCampaignRSArray order, find, grow, share and free their entries.
 * The stored objects are TTracked instances that raise a counter when destroyed, so ownership is
 * checked by comparing the counter before and after a scope ends, while order is checked by
 * reading the keys back by position. The order of steps inside a test matters, since a mere lookup
 * can sort an unsorted array of more than 2000 entries. Bulk additions are compared with a second
 * array filled one entry at a time. The campaign tests then check the same rules through the
 * two-level map.
 */
#include "respondents/ObjectArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "Commun/Exception.h"

namespace oxbrow {
namespace {

// Counts its own destruction.
class TTracked : public TModelObject {
public:
    // Without a counter the object only serves as an address to compare. With one, the int must
    // outlive the object, since the destructor writes through it.
    explicit TTracked(int* freed = nullptr) : fFreed(freed) {}
    ~TTracked() override {
        if (fFreed) {
            ++*fFreed;
        }
    }
    std::string ClassName() const override { return "TTracked"; }

private:
    int* fFreed;
};

// GetKey reads by position and does no lookup, so collecting the keys cannot set off the automatic
// sort.
std::vector<int32_t> KeysOf(const TObjectArray& array) {
    std::vector<int32_t> keys;
    for (int i = 0; i < array.Count(); ++i) {
        keys.push_back(array.GetKey(i));
    }
    return keys;
}

// With 10 and 100 the array starts at 110 slots; the 110th addition would fill the last one, so
// the capacity goes to 210.
TEST(TObjectArray, CapacityGrowthAndShrink) {
    struct Case {
        int initial;
        int step;
        int adds;
        int deletes;
        int expected;
    };
    const Case cases[] = {
        {10, 100, 0, 0, 110},     {10, 100, 109, 0, 110}, // one free slot left
        {10, 100, 110, 0, 210},                           // grown by the step
        {10, 10, 5, 1, 10},                               // 5 in 20, one deleted: 4 * 4 < 20
        {10, 10, 6, 1, 20},                               // 5 * 4 is not below 20
        {1000, 1000, 0, 0, 2000},
    };
    for (const Case& c : cases) {
        TObjectArray array(c.initial, c.step, false, false);
        for (int i = 0; i < c.adds; ++i) {
            array.Add(i, nullptr, false);
        }
        // No case deletes more than it adds, so position 0 is held at each deletion.
        for (int i = 0; i < c.deletes; ++i) {
            array.DeleteAt(0);
        }
        EXPECT_EQ(array.Capacity(), c.expected)
            << c.initial << "/" << c.step << "/" << c.adds << "/" << c.deletes;
    }
}

// Unique keys that keep ascending could be accepted by comparing with the last key alone. The
// outcome must still be the one a search would give, the automatic sort included.
TEST(TObjectArray, UniqueAdditionsInAscendingOrderBehaveAsTheLookupWould) {
    // Small: a held key is refused, other additions append.
    TObjectArray small(10, 10, false, false);
    for (int32_t key : {1, 2, 3}) {
        EXPECT_TRUE(small.Add(key, nullptr, true));
    }
    EXPECT_FALSE(small.Add(2, nullptr, true));
    // This repeated 1 ends the ascending run. From here on the last key proves nothing: 3 is
    // greater than the final 0 and is still refused below, because it stands at position 2.
    EXPECT_TRUE(small.Add(1, nullptr, false));
    EXPECT_TRUE(small.Add(0, nullptr, true));
    EXPECT_FALSE(small.Add(3, nullptr, true));
    EXPECT_EQ(KeysOf(small), (std::vector<int32_t>{1, 2, 3, 1, 0}));
    EXPECT_FALSE(small.Sorted());
    // Past 2000 entries the array turns sorted, as its lookup sorts it; later additions find
    // their place.
    TObjectArray large(10, 10, false, false);
    // 2002 is the smallest count that shows the sort: the lookup made by the last addition is the
    // first to see more than 2000 entries, namely 2001.
    for (int32_t key = 1; key <= 2002; ++key) {
        large.Add(key * 2, nullptr, true);
    }
    EXPECT_TRUE(large.Sorted());
    // 10 is held as 5 * 2. Then 0 goes to the front and 7 lands behind 0, 2, 4 and 6, at position
    // 4; the two accepted keys bring 2002 entries to 2004.
    EXPECT_FALSE(large.Add(10, nullptr, true));
    EXPECT_TRUE(large.Add(0, nullptr, false));
    EXPECT_TRUE(large.Add(7, nullptr, true));
    EXPECT_EQ(large.GetKey(0), 0);
    EXPECT_EQ(large.GetKey(4), 7);
    EXPECT_EQ(large.Count(), 2004);
}

TEST(TObjectArray, UnsortedRepeatedKeysAndDistinctCount) {
    TTracked a, b, c;
    TObjectArray array(10, 100, false, false);
    array.Add(5, &a, false);
    array.Add(3, &b, false);
    array.Add(5, &c, false);
    EXPECT_EQ(KeysOf(array), (std::vector<int32_t>{5, 3, 5}));
    // Two entries have key 5; unsorted, the lower position wins, so the object added first is
    // found.
    EXPECT_EQ(array.FindByKey(5), &a);
    EXPECT_EQ(array.IndexOf(4), -1);
    // Counting sorts the array as a side effect, so the insertion order has to be checked before
    // this call.
    EXPECT_EQ(array.GetDistinctKeyCount(), 2);
    EXPECT_TRUE(array.Sorted());
    EXPECT_EQ(KeysOf(array), (std::vector<int32_t>{3, 5, 5}));
    EXPECT_EQ(array.GetKey(-1), -1);
    EXPECT_EQ(array.GetObject(array.Count()), nullptr);
    EXPECT_EQ(TObjectArray(10, 10, false, false).GetDistinctKeyCount(), 0);
}

TEST(TObjectArray, SortedLookupsAndInsertionOfRepeatedKeys) {
    TTracked a, b, c, d;
    TObjectArray array(10, 100, false, true);
    array.Add(3, &c, false);
    array.Add(1, &a, false);
    array.Add(2, &b, false);
    array.Add(2, &d, false); // in front of the 2 the search meets
    EXPECT_EQ(KeysOf(array), (std::vector<int32_t>{1, 2, 2, 3}));
    EXPECT_EQ(array.GetObject(1), &d);
    EXPECT_EQ(array.GetObject(2), &b);
    // Halving over 4 entries meets position 1 first.
    EXPECT_EQ(array.IndexOf(2), 1);
    // Goes in front of the 2 at position 1 and gives 1, 2, 2, 2, 3. The middle has moved, so the
    // same lookup now meets another of the equal keys.
    array.Add(2, &a, false);
    // Over 5 entries, position 2.
    EXPECT_EQ(array.IndexOf(2), 2);
    EXPECT_FALSE(array.Add(3, &a, true));
    EXPECT_EQ(array.Count(), 5);
}

TEST(TObjectArray, UniqueAddSearchesOnlyEntriesInUse) {
    TTracked a;
    TObjectArray array(10, 100, false, false);
    array.Add(7, nullptr, false);
    // The free slots hold key 0 but are never searched.
    EXPECT_FALSE(array.Contains(0));
    // A false match on key 0 would refuse this addition, and the lookup below would not return the
    // object.
    EXPECT_TRUE(array.Add(0, &a, true));
    EXPECT_EQ(array.FindByKey(0), &a);
}

TEST(TObjectArray, RejectedUniqueAddLeavesTheObjectToTheCaller) {
    int freed = 0;
    // Outlives the array: had the refused addition taken it over, the array would have freed it
    // too and the counter would show 2. The counter is declared first because this object writes
    // to it at the end of the test.
    TTracked mine(&freed);
    {
        TObjectArray array(10, 100, true, false);
        array.Add(1, new TTracked(&freed), false);
        EXPECT_FALSE(array.Add(1, &mine, true));
        EXPECT_EQ(array.Count(), 1);
    }
    EXPECT_EQ(freed, 1); // only the array's own object
}

TEST(TObjectArray, AutoSortAbove2000Entries) {
    // The two sides of the limit: a lookup leaves 2000 entries as they are and sorts 2001.
    for (int held : {2000, 2001}) {
        TObjectArray array(10, 100, false, false);
        // Keys go in descending, so insertion order and key order differ and a sort becomes
        // visible.
        for (int i = held; i >= 1; --i) {
            array.Add(i * 2, nullptr, false);
        }
        EXPECT_FALSE(array.Sorted());
        // A lookup that finds nothing sorts just the same; the held keys are all positive and
        // even.
        EXPECT_EQ(array.FindByKey(-5), nullptr);
        EXPECT_EQ(array.Sorted(), held > 2000) << held;
        // A unique addition at that moment lands in key order, or last while unsorted.
        TTracked three;
        EXPECT_TRUE(array.Add(3, &three, true));
        EXPECT_EQ(array.GetKey(held > 2000 ? 1 : held), 3);
        // With 2000 held before, the array now has 2001 entries, so this lookup is the one that
        // sorts it. The position therefore had to be checked first.
        EXPECT_EQ(array.FindByKey(3), &three);
        for (int i = 1; i <= held; ++i) {
            ASSERT_TRUE(array.Contains(i * 2)) << held << " " << i;
        }
    }
}

TEST(TObjectArray, OwningModeFreesWhatItDrops) {
    int freed = 0;
    {
        TObjectArray array(10, 10, true, false);
        auto* kept = new TTracked(&freed);
        array.Add(1, kept, false);
        array.Add(2, new TTracked(&freed), false);
        array.Add(3, new TTracked(&freed), false);
        array.Add(4, new TTracked(&freed), false);

        // Storing the very object already there frees nothing.
        EXPECT_TRUE(array.ReplaceAt(0, kept));
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(array.FindByKey(1), kept);
        EXPECT_TRUE(array.Replace(1, kept));
        EXPECT_EQ(freed, 0);

        EXPECT_TRUE(array.Replace(2, new TTracked(&freed)));
        EXPECT_EQ(freed, 1);
        EXPECT_FALSE(array.Replace(9, nullptr));
        // Four entries are held, so 3 is the last valid position and 4 the first one outside.
        EXPECT_FALSE(array.ReplaceAt(4, nullptr));
        EXPECT_FALSE(array.ReplaceAt(-1, nullptr));

        array.Delete(3);
        EXPECT_EQ(freed, 2);
        array.Delete(99);
        array.DeleteAt(7);
        EXPECT_EQ(array.Count(), 3);
        array.Clear();
        // Two objects were freed before this point, and the three remaining entries go here.
        EXPECT_EQ(freed, 5);
        EXPECT_EQ(array.Capacity(), 10); // halved when 3 of 20 were left; Clear keeps it
        array.Add(5, new TTracked(&freed), false);
    }
    EXPECT_EQ(freed, 6); // freed with the array
}

TEST(TObjectArray, NotOwningDropsOnlyReferences) {
    int freed = 0;
    TTracked a(&freed), b(&freed);
    {
        TObjectArray array(10, 10, false, false);
        array.Add(1, &a, false);
        array.Add(2, &b, false);
        // The same object now stands at both positions, which only an array that does not own may
        // hold; an owning one would free it twice.
        array.ReplaceAt(0, &b);
        array.DeleteAt(0);
        array.Clear();
        array.Add(3, &a, false);
    }
    // Checked while both objects still live; their own destruction at the end of the test raises
    // the counter.
    EXPECT_EQ(freed, 0);
}

TEST(TObjectArray, AddAllWithoutUniqueGrowsAsAddingOneByOneWould) {
    TTracked a;
    struct Case {
        int initialCapacity, step, held, added;
    };
    // With 10 and 10 the capacity is 20: 19 additions fit, while 20, or 5 held and 15 added, leave
    // no free slot and give 30. With 0 and 1 it grows at each of the 7 additions, from 1 to 8.
    // With 3 held and 4500 added it takes three steps, from 2000 to 5000.
    const Case cases[] = {{10, 10, 0, 0}, {10, 10, 0, 19}, {10, 10, 0, 20}, {10, 10, 5, 15},
                          {10, 10, 5, 16}, {0, 1, 0, 7}, {1000, 1000, 1999, 1}, {1000, 1000, 3, 4500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.initialCapacity << "/" << c.step << "/" << c.held << "/" << c.added);
        TObjectArray source(10, 10, false, false);
        for (int i = 0; i < c.added; ++i) {
            // Descending keys make a stray sort or a changed order show up in the comparison.
            source.Add(c.added - i, &a, false);
        }
        TObjectArray bulk(c.initialCapacity, c.step, false, false);
        TObjectArray single(c.initialCapacity, c.step, false, false);
        for (int i = 0; i < c.held; ++i) {
            bulk.Add(-i, &a, false);
            single.Add(-i, &a, false);
        }
        // Room reserved beforehand changes neither the capacity nor the entries.
        TObjectArray reserved(c.initialCapacity, c.step, false, false);
        reserved.Reserve(c.held + c.added);
        EXPECT_EQ(reserved.Capacity(), TObjectArray(c.initialCapacity, c.step, false, false).Capacity());
        for (int i = 0; i < c.held; ++i) {
            reserved.Add(-i, &a, false);
        }
        TObjectArray entries(c.initialCapacity, c.step, false, false);
        for (int i = 0; i < c.held; ++i) {
            entries.Add(-i, &a, false);
        }
        // The pointers reach into the source's own memory, so nothing may be added to the source
        // while they are in use.
        entries.AddEntries(source.KeyData(), source.ObjectData(), source.Count());
        bulk.AddAll(source, false);
        reserved.AddAll(source, false);
        for (int i = 0; i < source.Count(); ++i) {
            single.Add(source.GetKey(i), source.GetObject(i), false);
        }
        EXPECT_EQ(bulk.Capacity(), single.Capacity());
        EXPECT_EQ(KeysOf(bulk), KeysOf(single));
        EXPECT_EQ(reserved.Capacity(), single.Capacity());
        EXPECT_EQ(KeysOf(reserved), KeysOf(single));
        EXPECT_EQ(entries.Capacity(), single.Capacity());
        EXPECT_EQ(KeysOf(entries), KeysOf(single));
    }
    // Unique entries: keys past the last one go to the end (an unsorted array grown past the
    // auto-sort limit turns sorted, as Add turns it); others are looked up one by one.
    struct UniqueCase {
        bool sorted;
        int held;
        std::vector<int32_t> keys;
    };
    // The held keys are 1 up to the held count. 5, 6, 9 can go to the end at once; in 5, 2, 9 the
    // 2 is refused, and in 6, 6, 7 the second 6. With 1999 held, the lookup for 3002 sees 2001
    // entries and sorts the array; with 1990 held the limit is not reached.
    const UniqueCase uniqueCases[] = {{false, 3, {5, 6, 9}}, {false, 3, {5, 2, 9}}, {false, 3, {6, 6, 7}},
                                      {true, 3, {1, 9, 4}}, {false, 1999, {3000, 3001, 3002}},
                                      {false, 1990, {3000, 3001}}};
    for (const UniqueCase& c : uniqueCases) {
        SCOPED_TRACE(testing::Message() << c.sorted << "/" << c.held << "/" << c.keys.size());
        TObjectArray single(10, 10, false, c.sorted);
        TObjectArray bulk(10, 10, false, c.sorted);
        for (int i = 0; i < c.held; ++i) {
            single.Add(i + 1, &a, true);
            bulk.Add(i + 1, &a, true);
        }
        std::vector<TModelObject*> objects(c.keys.size(), &a);
        for (int32_t key : c.keys) {
            single.Add(key, &a, true);
        }
        bulk.AddEntries(c.keys.data(), objects.data(), static_cast<int>(c.keys.size()), true);
        EXPECT_EQ(KeysOf(bulk), KeysOf(single));
        EXPECT_EQ(bulk.Capacity(), single.Capacity());
        EXPECT_EQ(bulk.Sorted(), single.Sorted());
    }
    // A sorted array places each entry as Add would.
    TObjectArray sorted(10, 10, false, true);
    sorted.Add(5, &a, false);
    const int32_t keys[] = {9, 1, 5};
    TModelObject* const objects[] = {&a, &a, &a};
    // 9, 1, 5 do not ascend, so each key has to find its own place around the 5 already held.
    sorted.AddEntries(keys, objects, 3);
    EXPECT_EQ(KeysOf(sorted), (std::vector<int32_t>{1, 5, 5, 9}));
}

TEST(TObjectArray, AddAll) {
    TTracked a, b, c;
    TObjectArray source(10, 10, false, false);
    source.Add(5, &a, false);
    source.Add(3, &b, false);
    source.Add(5, &c, false);

    // Unique into an unsorted receiver: key order, still flagged unsorted.
    TObjectArray unique(10, 10, false, false);
    unique.Add(9, &a, false);
    // The 5 and the 3 are placed in front of the 9, and the second 5 is refused as held.
    unique.AddAll(source, true);
    EXPECT_EQ(KeysOf(unique), (std::vector<int32_t>{3, 5, 9}));
    EXPECT_FALSE(unique.Sorted());

    // Not unique into a sorted receiver: sorted again afterwards.
    TObjectArray all(10, 10, false, true);
    all.Add(4, &a, false);
    all.AddAll(source, false);
    EXPECT_TRUE(all.Sorted());
    EXPECT_EQ(KeysOf(all), (std::vector<int32_t>{3, 4, 5, 5}));

    // Into itself.
    all.AddAll(all, false);
    EXPECT_EQ(all.Count(), 8);

    // Owning into owning raises before adding anything.
    int freed = 0;
    TObjectArray owner(10, 10, true, false);
    TObjectArray other(10, 10, true, false);
    other.Add(1, new TTracked(&freed), false);
    try {
        // Sharing the object would give it two owners that both free it, hence the exception
        // before the first addition.
        owner.AddAll(other, false);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(
            e.what(),
            "Trying to add objects to a collection which owns then from a collection which also owns them");
    }
    EXPECT_EQ(owner.Count(), 0);
}

// ---------------------------------------------------------------------------- TCampaignRSArray

TEST(TCampaignRSArray, GroupsStatusesByCampaign) {
    TTracked s[5];
    TCampaignRSArray map(10, false, false);
    // Campaign 20 comes first and stays first in the unsorted index. That fixes the flat order:
    // indexes 0 and 1 belong to campaign 20, 2 to 4 to campaign 10.
    map.Add(20, 1, true, &s[0]);
    map.Add(20, 2, true, &s[1]);
    map.Add(10, 7, true, &s[2]);
    map.Add(10, 8, true, &s[3]);
    map.Add(10, 9, true, &s[4]);
    map.Add(10, 9, true, &s[0]); // held: unchanged

    EXPECT_EQ(map.GetCampaignCount(), 2);
    EXPECT_EQ(map.GetTotalCount(), 5);
    struct Case {
        int n;
        TModelObject* expected;
    };
    const Case cases[] = {{0, &s[0]}, {1, &s[1]}, {2, &s[2]}, {4, &s[4]}, {5, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(map.GetByFlatIndex(c.n), c.expected) << c.n;
    }
    EXPECT_TRUE(map.Contains(10, 8));
    // Status 1 is held, but under campaign 20; a match needs both ids.
    EXPECT_FALSE(map.Contains(10, 1));
    EXPECT_FALSE(map.Contains(99, 1));

    // Status 8 is the second entry of campaign 10, which starts at flat index 2, so the change
    // shows at flat index 3.
    map.ReplaceStatus(10, 8, &s[0]);
    map.ReplaceStatus(99, 8, &s[1]); // unknown campaign: nothing
    EXPECT_EQ(map.GetByFlatIndex(3), &s[0]);

    // The campaign index is walked by position.
    const TObjectArray& index = map.CampaignIndex();
    EXPECT_EQ(index.GetKey(0), 20);
    const auto* campaign = static_cast<const TObjectArray*>(index.GetObject(1));
    // The 1000 + 1000 of a campaign array; the 10 given to the map does not size it.
    EXPECT_EQ(campaign->Capacity(), 2000);
    EXPECT_FALSE(campaign->OwnsObjects());

    // Sorting has to reach both levels, the index and each campaign array, and so does going back
    // to unsorted.
    map.Sort();
    EXPECT_TRUE(map.Sorted());
    EXPECT_EQ(index.GetKey(0), 10);
    EXPECT_TRUE(static_cast<const TObjectArray*>(index.GetObject(0))->Sorted());
    map.Unsort();
    EXPECT_FALSE(index.Sorted());
    EXPECT_FALSE(static_cast<const TObjectArray*>(index.GetObject(0))->Sorted());
}

TEST(TCampaignRSArray, ReservingMakesTheCampaignArraysInTheOrderAddingWould) {
    TTracked s;
    TCampaignRSArray first(10, false, false);
    first.Add(30, 1, false, &s);
    first.Add(10, 2, false, &s);
    TCampaignRSArray second(10, false, false);
    second.Add(20, 3, false, &s);
    second.Add(10, 4, false, &s);
    TCampaignRSArray reserved(10, false, false);
    // The first set brings campaigns 30 and 10; the second adds only 20, since 10 is already
    // there. The null set is passed over.
    reserved.Reserve({&first, nullptr, &second});
    reserved.Reserve(40, 0); // nothing: no array for campaign 40
    ASSERT_EQ(reserved.GetCampaignCount(), 3);
    EXPECT_EQ(reserved.CampaignIndex().GetKey(0), 30);
    EXPECT_EQ(reserved.CampaignIndex().GetKey(1), 10);
    EXPECT_EQ(reserved.CampaignIndex().GetKey(2), 20);
    EXPECT_EQ(reserved.GetTotalCount(), 0);
    EXPECT_EQ(static_cast<const TObjectArray*>(reserved.CampaignIndex().GetObject(1))->Capacity(), 2000);
}

TEST(TCampaignRSArray, MergeAssignAndDistinctCount) {
    TTracked s[4];
    TCampaignRSArray first(10, false, false);
    first.Add(1, 10, false, &s[0]);
    first.Add(1, 11, false, &s[1]);
    TCampaignRSArray second(10, false, false);
    second.Add(1, 11, false, &s[1]);
    second.Add(2, 20, false, &s[2]);

    // Unique: status 11 of campaign 1 is already held, so only campaign 2 with status 20 is new,
    // and 3 statuses result.
    first.Merge(&second);
    EXPECT_EQ(first.GetCampaignCount(), 2);
    EXPECT_EQ(first.GetTotalCount(), 3);

    // Not unique: both entries are added again, 3 + 2 = 5. Campaign 1 then holds 10, 11, 11 and
    // campaign 2 holds 20, 20, which makes 2 + 1 = 3 distinct.
    first.AddAll(&second, false);
    EXPECT_EQ(first.GetTotalCount(), 5);
    EXPECT_EQ(first.GetDistinctCount(), 3);
    first.AddAll(nullptr, false);
    // A null array must not leave an empty campaign 3 behind.
    first.AddArray(3, nullptr, false);
    EXPECT_EQ(first.GetCampaignCount(), 2);

    first.Assign(&second, true);
    EXPECT_EQ(first.GetTotalCount(), 2);
    // Clearing first would leave nothing to copy back, so assigning a map to itself has to keep
    // its entries.
    first.Assign(&first, true);
    EXPECT_EQ(first.GetTotalCount(), 2);
    first.Clear();
    EXPECT_EQ(first.GetCampaignCount(), 0);
    EXPECT_EQ(first.GetByFlatIndex(0), nullptr);
}

TEST(TCampaignRSArray, OwningStatuses) {
    int freed = 0;
    {
        TCampaignRSArray map(10, false, true);
        // This campaign array is made while the map does not own. The switch to owning must reach
        // it as well, or the later Clear would free one object instead of two.
        map.Add(1, 1, true, new TTracked(&freed));
        map.SetOwnsStatuses();
        map.Add(2, 1, true, new TTracked(&freed)); // a campaign array made later owns too
        EXPECT_TRUE(map.OwnsStatuses());

        // Adding from an owning map into an owning map raises.
        TCampaignRSArray other(10, true, true);
        other.Add(1, 2, true, new TTracked(&freed));
        EXPECT_THROW(map.Merge(&other), Exception);
        EXPECT_EQ(map.GetTotalCount(), 2);

        map.Clear();
        EXPECT_EQ(freed, 2);
        // Clear keeps the owning mode, so this status is freed with the map.
        map.Add(3, 1, true, new TTracked(&freed));
    }
    EXPECT_EQ(freed, 4); // the later one and the other map's
}

} // namespace
} // namespace oxbrow
