#pragma once
// Test helpers for the local store: a temporary data folder and archive folder, files by name,
// the content of zip archives, a clock that moves one second at each reading, and a file system
// that stops at a chosen step as a crashing program would.
#include <map>
#include <string>
#include <vector>

#include "session/StoreFileSystem.h"

namespace oxbrow::storetest {

// Not an Exception, so that no handler of the store catches it.
struct TSimulatedCrash {};

// The real file system, recording each step that changes something ("create working.srz",
// "zip BCK-QX_Tmp.zip", "delete ~UA5.srz", "rename UA5.srz ~UA5.srz", "extract BCK-QX_Tmp.zip");
// the step numbered CrashAt (from 1) throws TSimulatedCrash before it is done. Sleeps are skipped.
class TCrashingFileSystem : public TStoreFileSystem {
public:
    int CrashAt = 0; // 0: never
    // A file of this bare name is never deleted: DeleteFile gives false.
    std::string FailDeleteOf;
    std::vector<std::string> Steps;

    std::vector<std::string> ListFiles(const std::string& folder) override;
    bool FileExists(const std::string& path) override;
    bool DeleteFile(const std::string& path) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    void CreateEmptyFile(const std::string& path) override;
    void FlushFolder(const std::string& folder) override;
    void WriteZip(const std::string& archive, const std::string& baseFolder,
                  const std::vector<std::string>& names) override;
    void ExtractZip(const std::string& archive, const std::string& folder) override;
    void Sleep(int milliseconds) override;

private:
    void Step(std::string text);
};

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
    TStoreFolders();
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
