/*
 * Keeps one seed for the whole process and derives both whole and fractional draws from it. Each
 * draw steps the seed exactly once through NextSeed and then scales the new value, so the two
 * kinds of draw share one sequence and their order matters for a repeatable run. Seed and clock
 * are atomics, so threads may draw, seed and change the clock without a lock. With several threads
 * the sequence of seeds is still fixed, but which thread gets which step is not.
 */
#include "Commun/Random.h"

#include <atomic>
#include <chrono>

namespace oxbrow {

namespace {

// Unsigned 32-bit, so the multiplication in NextSeed wraps modulo 2^32 as the generator requires.
constexpr uint32_t Multiplier = 134775813; // 0x08088405

// Without Randomize or SetRandSeed a process starts from 0 and draws the same numbers on each run.
std::atomic<uint32_t> RandSeed{0};
// Null means that Randomize uses SystemCounter.
std::atomic<TRandomizeClock> RandomizeClock{nullptr};

// Steps the seed and returns the new one; concurrent draws each get their own step.
uint32_t NextSeed() {
    // Relaxed order is enough: the seed is the only value shared, and no other data is handed over
    // through it.
    uint32_t seed = RandSeed.load(std::memory_order_relaxed);
    uint32_t next;
    // When another thread has changed the seed in between, the exchange fails and loads the
    // current value into seed, so next is worked out again from it. A separate load and store
    // could give two threads the same draw.
    do {
        next = seed * Multiplier + 1;
    } while (!RandSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    return next;
}

// Mixes the count of the steady clock with that of the calendar clock, so the seed depends on
// both.
uint64_t SystemCounter() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

} // namespace

uint32_t GetRandSeed() {
    return RandSeed.load(std::memory_order_relaxed);
}

void SetRandSeed(uint32_t seed) {
    RandSeed.store(seed, std::memory_order_relaxed);
}

void Randomize() {
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it
    // meanwhile.
    const TRandomizeClock clock = RandomizeClock.load();
    // The cast keeps the low 32 bits, the part of a clock count that changes fastest.
    SetRandSeed(static_cast<uint32_t>(clock ? clock() : SystemCounter()));
}

// Takes effect at the next Randomize; the current seed is left alone.
void SetRandomizeClock(TRandomizeClock clock) {
    RandomizeClock.store(clock);
}

int32_t Random(int32_t range) {
    // Two 32-bit factors always fit in 64 bits. The seed is below 2^32, so the high half is below
    // range: seed 1655067934 with range 10 gives 16550679340, whose high half is 3.
    const uint64_t product = static_cast<uint64_t>(NextSeed()) * static_cast<uint32_t>(range);
    return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}

double Random() {
    // A 32-bit seed converts to double exactly, and scaling by a power of two loses nothing. The
    // largest seed, 4294967295, therefore stays just below 1.
    return static_cast<double>(NextSeed()) * (1.0 / 4294967296.0);
}

} // namespace oxbrow
