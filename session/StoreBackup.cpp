#include "session/StoreBackup.h"

#include <algorithm>
#include <vector>

#include "Commun/RunTimeText.h"
#include "session/LocalStore.h"
#include "session/StoreFileSystem.h"

namespace oxbrow {

namespace {

std::string TwoDigits(int value) {
    std::string text = IntToStr(value);
    return text.size() < 2 ? "0" + text : text;
}

std::string FourDigits(int value) {
    std::string text = IntToStr(value);
    while (text.size() < 4)
        text = "0" + text;
    return text;
}

void DeleteExisting(const std::string& folder, const TStringList& names, const std::string& spared = {}) {
    TStoreFileSystem& files = StoreFileSystem();
    for (const std::string& name : names) {
        if (name == spared)
            continue;
        const std::string path = folder + name;
        if (files.FileExists(path))
            files.DeleteFile(path);
    }
}

} // namespace

std::string BackupZipName(std::string_view kind, bool dated, TDateTime when) {
    std::string name = std::string(BackupZipPrefix) + "_";
    if (dated) {
        uint16_t year, month, day, hour, minute, second, msec;
        DecodeDateTime(when, year, month, day, hour, minute, second, msec);
        name += FourDigits(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day) + "-" + TwoDigits(hour) +
                "-" + TwoDigits(minute) + "-" + TwoDigits(second) + "_";
    }
    return name + std::string(kind) + ".zip";
}

std::string MakeBackupZip(const std::string& dataFolder, std::string_view kind,
                          const std::string& targetFolder, bool dated) {
    TStoreFileSystem& files = StoreFileSystem();
    std::string path = targetFolder + BackupZipName(kind, dated, dated ? Now() : 0);
    if (dated) {
        // Two backups within one second would share a name; the earlier one is never replaced.
        for (int tries = 0; files.FileExists(path); ++tries) {
            if (tries == 20)
                throw ELocalStoreError("Cannot make the backup archive " + path + " : the name is taken");
            files.Sleep(100);
            path = targetFolder + BackupZipName(kind, dated, Now());
        }
    }
    std::vector<std::string> names;
    for (std::string& name : files.ListFiles(dataFolder))
        if (!MatchesStoreMask(name, BackupZipMask) && !IsStoreTemporaryFileName(name))
            names.push_back(std::move(name));
    files.WriteZip(path, dataFolder, names);
    return path;
}

void MakePartBackup(const std::string& dataFolder, const std::string& archiveFolder) {
    TStoreFileLists lists = ScanStoreFiles(dataFolder + StoreFileMask);
    MakeBackupZip(dataFolder, PartBackupKind, archiveFolder, true);
    DeleteExisting(dataFolder, lists.Uncommitted);
}

void MakeFullBackup(const std::string& dataFolder, const std::string& archiveFolder, bool keepCommitMarker) {
    TStoreFileLists lists = ScanStoreFiles(dataFolder + StoreFileMask);
    MakeBackupZip(dataFolder, FullBackupKind, archiveFolder, true);
    const std::string spared = keepCommitMarker ? CommitMarkerFileName : "";
    DeleteExisting(dataFolder, lists.Previous, spared);
    DeleteExisting(dataFolder, lists.Current, spared);
    DeleteExisting(dataFolder, lists.Uncommitted, spared);
}

void PruneBackupZips(const std::string& archiveFolder) {
    TStringList names = ScanStoreFiles(archiveFolder + BackupZipMask).Current;
    if (static_cast<int>(names.size()) <= MaxBackupZips)
        return;
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) > 0; });
    TStoreFileSystem& files = StoreFileSystem();
    while (static_cast<int>(names.size()) > MaxBackupZips) {
        const std::string path = archiveFolder + names.back();
        if (files.FileExists(path))
            files.DeleteFile(path);
        names.pop_back();
    }
}

} // namespace oxbrow
