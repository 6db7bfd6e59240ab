#pragma once
// Memory for the entry arrays of object arrays (respondent sets). A computation over many
// statuses makes and drops sets of millions of entries; large blocks freed here are kept and
// handed out again, so that the next sets reuse memory already mapped in rather than fault in
// fresh pages. Small blocks go to the heap as usual.
#include <cstddef>
#include <vector>

namespace oxbrow {

// Blocks of at least this many bytes are kept when freed.
inline constexpr size_t KeptEntryBlockBytes = size_t{64} * 1024;
// At most this many bytes of freed blocks are kept; beyond it they go back to the system.
inline constexpr size_t KeptEntryMemoryLimit = size_t{256} * 1024 * 1024;

// Thread-safe. FreeEntryMemory takes the byte count given to AllocateEntryMemory.
void* AllocateEntryMemory(size_t bytes);
void FreeEntryMemory(void* block, size_t bytes) noexcept;
// The bytes of freed blocks kept now.
size_t KeptEntryMemory();

template <class T> struct TEntryAllocator {
    using value_type = T;

    TEntryAllocator() = default;
    template <class U> TEntryAllocator(const TEntryAllocator<U>&) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(AllocateEntryMemory(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { FreeEntryMemory(block, count * sizeof(T)); }

    template <class U> bool operator==(const TEntryAllocator<U>&) const noexcept { return true; }
};

// Scratch arrays of entries (keys, objects) that a computation fills and drops.
template <class T> using TEntryVector = std::vector<T, TEntryAllocator<T>>;

} // namespace oxbrow
