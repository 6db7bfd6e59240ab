/*
 * Cuts [0, count) into near-equal ranges, starts a thread for each but the first, and runs that
 * one on the calling thread. Every future is waited for before an exception leaves, and the
 * caller's own failure comes before those of the others.
 */
#include "Commun/ParallelWork.h"

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace oxbrow {

void ParallelRanges(size_t count, size_t minPerThread, const std::function<void(size_t from, size_t to)>& work) {
    const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    const size_t threads = std::min({MaxWorkThreads, cores, count / std::max<size_t>(1, minPerThread)});
    if (threads <= 1) {
        if (count > 0) {
            work(0, count);
        }
        return;
    }
    std::vector<std::future<void>> others;
    others.reserve(threads - 1);
    // For count 10 and 3 threads the bounds are 0, 3, 6, 10: no gap, no overlap.
    const auto bound = [count, threads](size_t t) { return count * t / threads; };
    for (size_t t = 1; t < threads; ++t) {
        others.push_back(std::async(std::launch::async, work, bound(t), bound(t + 1)));
    }
    std::exception_ptr failure;
    try {
        work(0, bound(1));
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<void>& other : others) {
        try {
            other.get();
        } catch (...) {
            if (failure == nullptr) {
                failure = std::current_exception();
            }
        }
    }
    if (failure != nullptr) {
        std::rethrow_exception(failure);
    }
}

} // namespace oxbrow
