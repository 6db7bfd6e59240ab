/*
 * Flushes files and folders to disk with fsync, counting the calls and reporting folders to an
 * optional observer.
 */
#include "Commun/DiskSync.h"

#include <atomic>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace oxbrow {

namespace {

// Held while the observer runs, so an observer must not call SyncFolderOf or SetFolderSyncObserver
// itself.
std::mutex observerLock;
std::function<void(const std::string&)> folderObserver;
std::atomic<uint64_t> syncCount{0};

} // namespace

bool SyncDescriptor(int fd) {
    // Failed calls count too; relaxed order is enough, as no other data depends on the number.
    syncCount.fetch_add(1, std::memory_order_relaxed);
    return ::fsync(fd) == 0;
}

uint64_t DiskSyncCount() {
    return syncCount.load(std::memory_order_relaxed);
}

void SyncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "a/b" gives "a", "/b" gives "/" and "b" gives ".".
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        SyncDescriptor(fd);
        ::close(fd);
    }
    std::lock_guard<std::mutex> guard(observerLock);
    if (folderObserver)
        folderObserver(folder);
}

void SetFolderSyncObserver(std::function<void(const std::string& folder)> observer) {
    std::lock_guard<std::mutex> guard(observerLock);
    folderObserver = std::move(observer);
}

} // namespace oxbrow
