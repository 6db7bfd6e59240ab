#pragma once
// The single-instance lock of the client, which stands in for its named semaphore: a file named
// from the semaphore name in a per-user folder, held with flock while the client runs. The lock
// goes when the process ends, however it ends.
#include <string>

namespace oxbrow {

// "<folder>/<semaphore name>.lock"; a "/" in the name becomes "_", so the file stays in the folder.
std::string InstanceLockPath(const std::string& folder, const std::string& semaphoreName);

// True while a process holds the lock of this file; a missing file is not held.
bool IsInstanceLocked(const std::string& lockPath);

// Takes the lock (creating the file and its folder) for the object's lifetime.
class TInstanceLock {
public:
    explicit TInstanceLock(const std::string& lockPath);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // False when another process holds the lock (or the file cannot be made).
    bool Acquired() const { return Handle >= 0; }
    // Not acquired because the lock file could not be made or opened (a folder that cannot be
    // written): the system's reason, else empty (another process holds it).
    const std::string& CannotCreate() const { return CreateError; }

private:
    int Handle = -1;
    std::string CreateError;
};

} // namespace oxbrow
