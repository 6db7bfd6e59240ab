#pragma once
// The progress of the local store's reads and writes of an account.
#include <cstdint>

namespace oxbrow {

// The program's progress window as the store drives it while it reads or writes an account.
class IStoreProgress {
public:
    virtual ~IStoreProgress() = default;
    virtual void StartProgress(int64_t maximum) = 0;
    virtual void StepProgress(int64_t steps) = 0;
    virtual void StopProgress() = 0;
};

// The window (not owned; nullptr: none) that reads and writes of accounts report to, when they run
// on the thread that installs it (the window's own).
void SetStoreProgress(IStoreProgress* progress);

} // namespace oxbrow
