#pragma once
// Large computations (cross tabs over many statuses) share their independent work out over a few
// threads; small ones stay on the calling thread, where a thread would cost more than it saves.
#include <cstddef>
#include <functional>

namespace oxbrow {

// At most this many threads work on one computation, the caller's own among them.
inline constexpr size_t MaxWorkThreads = 4;

// Calls work(from, to) over consecutive ranges that together cover [0, count), each range at least
// minPerThread long: on the calling thread alone when count is below twice that or the machine has
// one core, else over up to MaxWorkThreads threads. Returns once every range is done; the first
// exception a range raised is then raised again.
void ParallelRanges(size_t count, size_t minPerThread, const std::function<void(size_t from, size_t to)>& work);

} // namespace oxbrow
