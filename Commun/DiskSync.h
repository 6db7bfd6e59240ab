#pragma once
// Putting a folder's entries on the disk: after a file was made, renamed or removed in it, its
// name (not only its bytes) survives a power cut once the folder itself was synced.
#include <functional>
#include <string>

namespace oxbrow {

// fsync of the folder that holds the path ("." for a bare name). Errors are left to the steps
// that follow, as a rename that took place stays in place.
void SyncFolderOf(const std::string& path);

// For tests: called with each folder synced, once its sync returned. An empty function removes it.
void SetFolderSyncObserver(std::function<void(const std::string& folder)> observer);

} // namespace oxbrow
