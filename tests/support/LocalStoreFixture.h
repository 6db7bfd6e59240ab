#pragma once
// Test helpers for the local store: a temporary data folder and archive folder, files by name,
// the content of zip archives, a clock that moves one second at each reading, and a file system
// that stops at a chosen step as a crashing program would.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session/StoreFileSystem.h"

namespace oxbrow::storetest {

// Not an Exception, so that no handler of the store catches it.
struct TSimulatedCrash {};

// The real file system, recording each step that changes something ("create working.srz",
// "zip BCK-QX_Tmp.zip", "delete ~UA5.srz", "rename UA5.srz ~UA5.srz",
// "extract BCK-QX_Tmp.zip UA5.srz"); the step numbered CrashAt (from 1) throws TSimulatedCrash
// before it is done, or, with Kill, ends the process with SIGKILL there. Sleeps are skipped.
class TCrashingFileSystem : public TStoreFileSystem {
public:
    int CrashAt = 0; // 0: never
    bool Kill = false;
    // A file of this bare name is never deleted: DeleteFile gives false.
    std::string FailDeleteOf;
    std::vector<std::string> Steps;

    std::vector<std::string> ListFiles(const std::string& folder) override;
    bool FileExists(const std::string& path) override;
    bool DeleteFile(const std::string& path) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    void CreateEmptyFile(const std::string& path) override;
    void SyncFile(const std::string& path) override;
    void FlushFolder(const std::string& folder) override;
    void WriteZip(const std::string& archive, const std::string& baseFolder,
                  const std::vector<std::string>& names) override;
    std::vector<std::string> ZipEntryNames(const std::string& archive) override;
    void ExtractZipEntry(const std::string& archive, const std::string& name,
                         const std::string& folder) override;
    void Sleep(int milliseconds) override;

private:
    void Step(std::string text);
};

// Runs the work in a child process (fork) with the file system in place, and waits for it. The
// child ends with _exit: 0 when the work returned, 3 when it raised. Gives the wait status.
int RunInChild(TStoreFileSystem& fileSystem, const std::function<void()>& work);

// A folder in memory (/dev/shm) when the system has one, else the temporary folder: for tests
// that write the store many times and need no disk (a killed process loses nothing that was
// written; only a lost machine needs the writes on the disk).
std::string MemoryFolder();

// Puts the file system in place for its lifetime.
class TFileSystemScope {
public:
    explicit TFileSystemScope(TStoreFileSystem& fileSystem) { SetStoreFileSystem(&fileSystem); }
    ~TFileSystemScope() { SetStoreFileSystem(nullptr); }
    TFileSystemScope(const TFileSystemScope&) = delete;
    TFileSystemScope& operator=(const TFileSystemScope&) = delete;
};

// A fresh temporary folder with "bck/" and "archive/" in it, removed afterwards; while it lives
// the clock reads 2024-03-05 07:08:09 and moves one second at each reading (Frozen stops it).
class TStoreFolders {
public:
    // In the system's temporary folder, or under the given one.
    explicit TStoreFolders(const std::string& base = {});
    ~TStoreFolders();
    TStoreFolders(const TStoreFolders&) = delete;
    TStoreFolders& operator=(const TStoreFolders&) = delete;

    std::string Root, Data, Archive; // each ends with "/"
    static bool Frozen;
};

void PutFile(const std::string& path, const std::string& content);
std::string FileText(const std::string& path);
// Bare names of the folder's plain files with their contents.
std::map<std::string, std::string> FolderFiles(const std::string& folder);
// Entry names of a zip archive with their contents.
std::map<std::string, std::string> ZipFiles(const std::string& archive);
// A zip archive holding the given entries, names as given.
void PutZip(const std::string& archive, const std::map<std::string, std::string>& entries);

} // namespace oxbrow::storetest
