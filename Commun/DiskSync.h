#pragma once
// Putting bytes and names on the disk: after a file was made, renamed or removed in a folder, its
// name (not only its bytes) survives a power cut once the folder itself was synced. Every fsync of
// the programs' own files goes through SyncDescriptor, which counts them.
#include <cstdint>
#include <functional>
#include <string>

namespace oxbrow {

// fsync of an open file or folder; false (errno set) when it failed.
bool SyncDescriptor(int fd);

// The number of fsync calls made through SyncDescriptor since the program started (all threads).
uint64_t DiskSyncCount();

// fsync of the folder that holds the path ("." for a bare name). Errors are left to the steps
// that follow, as a rename that took place stays in place.
void SyncFolderOf(const std::string& path);

// For tests: called with each folder synced, once its sync returned. An empty function removes it.
void SetFolderSyncObserver(std::function<void(const std::string& folder)> observer);

} // namespace oxbrow
