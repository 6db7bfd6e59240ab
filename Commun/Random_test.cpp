/*
 * Checks the generator against values worked out by hand, then its ranges, its repeatability, the
 * seeding from a clock and its behaviour under several threads. The seed and the clock belong to
 * the whole process, so the fixture saves the seed before each test and puts it back afterwards,
 * along with the system clock. Each test sets its own seed or clock first and does not depend on
 * the order in which the tests run.
 */
#include "Commun/Random.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace oxbrow {

namespace {

// Keeps the process-wide seed of the other tests untouched.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { saved = GetRandSeed(); }
    // Runs after a failed assertion too, so a broken test does not leave its seed or its fixed
    // clock to the next one.
    void TearDown() override {
        SetRandSeed(saved);
        // Null brings back the system clock; the fixture has no saved clock to restore.
        SetRandomizeClock(nullptr);
    }
    uint32_t saved = 0;
};

} // namespace

// Seed 12345, each draw stepping seed = seed * 134775813 + 1 (mod 2^32), then taking the high
// 32 bits of seed * n:
//   12345 * 134775813 + 1 = 1663807411486 = 387 * 2^32 + 1655067934  -> seed 1655067934
//     1655067934 * 10 = 16550679340, / 2^32 = 3.85                   -> 3
//   1655067934 * 134775813 + 1 mod 2^32 = 1242767767
//     1242767767 * 1000 / 2^32 = 289.35                              -> 289
//   1242767767 * 134775813 + 1 mod 2^32 = 342459380
//     342459380 / 2^32 = 0.0797350378707...                          -> float draw
//   342459380 * 134775813 + 1 mod 2^32 = 2377737157
//     2377737157 * 10 / 2^32 = 5.53                                  -> 5
TEST_F(RandomTest, DrawsFollowTheLinearCongruentialFormula) {
    SetRandSeed(12345);
    EXPECT_EQ(3, Random(10));
    // Reading the seed between draws shows that one draw makes one step and that reading makes
    // none.
    EXPECT_EQ(1655067934u, GetRandSeed());
    EXPECT_EQ(289, Random(1000));
    // Exact equality is sound here: the seed fits in a double and the divisor is a power of two,
    // so neither side is rounded.
    EXPECT_EQ(342459380.0 / 4294967296.0, Random());
    EXPECT_EQ(5, Random(10));
    EXPECT_EQ(2377737157u, GetRandSeed());
}

// Seed 0: the first step gives 1 (draw 1 * 100 >> 32 = 0), the second 134775814
// (134775814 * 100 / 2^32 = 3.14 -> 3); a float draw from seed 0 is 1 / 2^32.
TEST_F(RandomTest, FirstDrawsFromSeedZero) {
    SetRandSeed(0);
    EXPECT_EQ(0, Random(100));
    EXPECT_EQ(3, Random(100));
    // Set back to 0 because the two draws above moved the seed; the float draw is to be the first
    // step again.
    SetRandSeed(0);
    EXPECT_EQ(1.0 / 4294967296.0, Random());
    SetRandSeed(0);
    EXPECT_EQ(0, Random(0)); // a range of 0 still steps the seed
    EXPECT_EQ(1u, GetRandSeed());
}

TEST_F(RandomTest, DrawsStayInRangeAndTheSameSeedRepeats) {
    SetRandSeed(987654321);
    std::vector<int32_t> first;
    for (int i = 0; i < 1000; ++i) {
        const int32_t draw = Random(7);
        // The ASSERT forms end the test at the first bad draw, which avoids up to a thousand
        // repeated failures.
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, 7);
        first.push_back(draw);
        // The float draw sits between the whole draws, so the sequence recorded in first holds
        // only every second step.
        const double f = Random();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
    SetRandSeed(987654321);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(first[i], Random(7));
        // The result is dropped, but the call must stay: it makes the step that the float draw
        // made in the first loop. Without it the second Random(7) would already differ from the
        // recorded sequence.
        Random();
    }
}

TEST_F(RandomTest, RandomizeTakesTheLow32BitsOfTheClock) {
    // A lambda without captures converts to the plain function pointer that the clock is. Its
    // upper half, 0x12345678, must not reach the seed.
    SetRandomizeClock([]() -> uint64_t { return 0x1234567890ABCDEFull; });
    Randomize();
    EXPECT_EQ(0x90ABCDEFu, GetRandSeed());
}

TEST_F(RandomTest, ConcurrentDrawsEachStepTheSeedOnce) {
    // 4 threads of 5000 draws make 20000 steps in total.
    constexpr int Threads = 4, Draws = 5000;
    SetRandSeed(42);
    uint32_t expected = 42;
    for (int i = 0; i < Threads * Draws; ++i) {
        // The expected seed comes from the same number of steps made one after another. Which
        // thread makes a step does not matter, because the next seed depends only on the current
        // one. The unsigned arithmetic wraps at 2^32 like the generator's own.
        expected = expected * 134775813u + 1;
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < Draws; ++i) {
                // Only the step counts here, so the drawn number is ignored.
                Random(100);
            }
        });
    }
    for (std::thread& t : threads) {
        // All threads must have finished before the seed is read, or steps would still be missing.
        t.join();
    }
    // This generator passes through all 2^32 seeds before it repeats one, so a lost or doubled
    // step could not end on the expected seed by chance.
    EXPECT_EQ(expected, GetRandSeed());
}

} // namespace oxbrow
