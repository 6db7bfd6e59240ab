#include "respondents/EntryMemory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "respondents/ObjectArray.h"

namespace oxbrow {
namespace {

TEST(EntryMemory, LargeBlocksFreedAreHandedOutAgain) {
    void* block = AllocateEntryMemory(100 * 1024);
    std::memset(block, 1, 100 * 1024);
    // Measured once the block is out (earlier computations may have left blocks of its class).
    const size_t before = KeptEntryMemory();
    FreeEntryMemory(block, 100 * 1024);
    EXPECT_EQ(KeptEntryMemory(), before + 128 * 1024); // kept whole, by its size class
    // Any request of the same class takes it back (the last one freed first).
    void* again = AllocateEntryMemory(80 * 1024);
    EXPECT_EQ(again, block);
    EXPECT_EQ(KeptEntryMemory(), before);
    FreeEntryMemory(again, 80 * 1024);

    // Small blocks go back to the heap.
    const size_t kept = KeptEntryMemory();
    FreeEntryMemory(AllocateEntryMemory(1024), 1024);
    EXPECT_EQ(KeptEntryMemory(), kept);
}

TEST(EntryMemory, LargeSetsGiveTheirMemoryBackToTheKeptBlocks) {
    size_t during = 0;
    {
        TCampaignRSArray set(10, false, false);
        set.Reserve(1, 40000);
        for (int32_t id = 1; id <= 40000; ++id) {
            set.Add(1, id, false, nullptr);
        }
        during = KeptEntryMemory();
    }
    EXPECT_EQ(KeptEntryMemory(), during + 256 * 1024 + 512 * 1024); // the keys' and the objects' blocks
}

} // namespace
} // namespace oxbrow
