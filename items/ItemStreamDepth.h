#pragma once
// Item trees are read and written by nested calls, one level per generation; stored pages are a
// handful of levels deep. A tree nested deeper than MaxItemTreeDepth is refused (EReadError when
// reading, EStreamError when writing) before the nesting can exhaust the stack, and every other
// walk of a tree that was read stays as shallow. Each item's base part counts one level, and so
// does every item read or written with its class name (a child, or a question another item holds
// outside its base part).
#include <string>

namespace oxbrow {

inline constexpr int MaxItemTreeDepth = 256;

// The levels of the item streams running on this thread.
extern thread_local int tItemStreamDepth;

template <class Error> class TItemDepthGuard {
public:
    TItemDepthGuard() {
        if (tItemStreamDepth >= MaxItemTreeDepth) {
            throw Error("Item tree nested deeper than " + std::to_string(MaxItemTreeDepth) + " levels");
        }
        ++tItemStreamDepth;
    }
    ~TItemDepthGuard() { --tItemStreamDepth; }
    TItemDepthGuard(const TItemDepthGuard&) = delete;
    TItemDepthGuard& operator=(const TItemDepthGuard&) = delete;
};

} // namespace oxbrow
