#pragma once
// The process-wide pseudo-random generator: a 32-bit linear congruential generator. Each draw
// first steps the seed (seed * 134775813 + 1 modulo 2^32); a draw below n is then the high 32 bits
// of seed * n, a float draw seed * 2^-32. The same seed always gives the same draws.
#include <cstdint>

namespace oxbrow {

uint32_t GetRandSeed();
void SetRandSeed(uint32_t seed);

// Seeds from the clock (the low 32 bits of its count).
void Randomize();
// The clock behind Randomize; nullptr restores the system's high-resolution clock.
using TRandomizeClock = uint64_t (*)();
void SetRandomizeClock(TRandomizeClock clock);

// A whole number from 0 to range - 1 (0 for a range of 0).
int32_t Random(int32_t range);
// A number in [0, 1).
double Random();

} // namespace oxbrow
