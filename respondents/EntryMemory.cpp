/*
 * Hands out memory for entry arrays, keeping freed large blocks in lists by power-of-two size for
 * reuse. Requests under the threshold go straight to the heap. One lock guards the lists and their
 * byte total, and both calls work out the class from the byte count, so allocation and release
 * must agree on it.
 */
#include "respondents/EntryMemory.h"

#include <bit>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OXBROW_POISON(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define OXBROW_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
// Without the address sanitizer the macros just evaluate their arguments, which avoids
// unused-variable warnings.
#define OXBROW_POISON(block, bytes) ((void)(block), (void)(bytes))
#define OXBROW_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace oxbrow {

namespace {

// Kept blocks by size class: class c holds blocks of 2^c bytes.
constexpr int kClasses = 64;

struct TKeptBlocks {
    std::mutex Lock;
    std::vector<void*> Free[kClasses];
    // Equals the sum of the sizes of the blocks in Free; changed under Lock together with the
    // lists.
    size_t Bytes = 0;
};

TKeptBlocks& Kept() {
    // Never destroyed: sets freed while the program ends may still return their blocks.
    static TKeptBlocks* kept = new TKeptBlocks;
    return *kept;
}

int SizeClass(size_t bytes) {
    // The smallest c with 2^c >= bytes: 102400 gives class 17 (131072), while exactly 65536 stays
    // in class 16.
    return std::bit_width(bytes - 1);
}

} // namespace

void* AllocateEntryMemory(size_t bytes) {
    if (bytes < KeptEntryBlockBytes) {
        return ::operator new(bytes);
    }
    const int sizeClass = SizeClass(bytes);
    const size_t blockBytes = size_t{1} << sizeClass;
    TKeptBlocks& kept = Kept();
    {
        std::lock_guard<std::mutex> lock(kept.Lock);
        std::vector<void*>& free = kept.Free[sizeClass];
        if (!free.empty()) {
            void* block = free.back();
            free.pop_back();
            kept.Bytes -= blockBytes;
            // Unpoisons just the bytes asked for; the rest of the block stays poisoned from when
            // it was freed.
            OXBROW_UNPOISON(block, bytes);
            return block;
        }
    }
    void* block = ::operator new(blockBytes);
    // The room past the bytes asked for is not the caller's.
    OXBROW_POISON(static_cast<char*>(block) + bytes, blockBytes - bytes);
    return block;
}

void FreeEntryMemory(void* block, size_t bytes) noexcept {
    if (block == nullptr) {
        return;
    }
    if (bytes < KeptEntryBlockBytes) {
        ::operator delete(block);
        return;
    }
    const int sizeClass = SizeClass(bytes);
    const size_t blockBytes = size_t{1} << sizeClass;
    TKeptBlocks& kept = Kept();
    {
        std::lock_guard<std::mutex> lock(kept.Lock);
        if (kept.Bytes + blockBytes <= KeptEntryMemoryLimit) {
            try {
                kept.Free[sizeClass].push_back(block);
                // Added after push_back, which may throw, so the total never counts a block that
                // was not stored.
                kept.Bytes += blockBytes;
                OXBROW_POISON(block, blockBytes);
                return;
            } catch (const std::bad_alloc&) {
                // Not kept.
            }
        }
    }
    // The tail may still be poisoned from the allocation, so the whole block is opened before the
    // heap gets it back.
    OXBROW_UNPOISON(block, blockBytes);
    ::operator delete(block);
}

size_t KeptEntryMemory() {
    TKeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.Lock);
    return kept.Bytes;
}

} // namespace oxbrow
