/*
 * Packs the data folder into zip archives and deletes store files once an archive holds them. Both
 * backups list the names to delete, call MakeBackupZip, and delete only after it returns, so an
 * exception while archiving leaves the store files in place. For a part backup, MakeBackupZip lets
 * UploadsOfNewLogFiles read the new log files to choose which uploads go in. Neither backup
 * prunes: the caller runs PruneBackupZips separately.
 */
#include "session/StoreBackup.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "Commun/RunTimeText.h"
#include "respondents/UploadedFile.h"
#include "session/LocalStore.h"
#include "session/StoreFileSystem.h"
#include "session/StoreFiles.h"

namespace oxbrow {

namespace {

std::string TwoDigits(int value) {
    std::string text = IntToStr(value);
    return text.size() < 2 ? "0" + text : text;
}

// Pads on the left, so 7 gives 0007. Fixed widths make dated names sort as text in time order,
// which PruneBackupZips relies on.
std::string FourDigits(int value) {
    std::string text = IntToStr(value);
    while (text.size() < 4)
        text = "0" + text;
    return text;
}

// The folder is joined to each name as it stands, so it must end with a separator. The spared name
// is compared exactly, case included.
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

// R, S and C of a log file's name ("LRS5-12-3.srz", after any version prefix); false for any other
// name.
bool ParseLogFileName(std::string_view name, int32_t& R, int32_t& S, int32_t& C) {
    const std::string_view prefix = LogFilePrefix;
    const std::string_view extension = StoreFileExtension;
    if (!name.starts_with(prefix) || !name.ends_with(extension))
        return false;
    // "LRS5-12-3.srz" leaves "5-12-3" here.
    std::string_view numbers = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    int32_t values[3];
    for (int i = 0; i < 3; ++i) {
        const size_t dash = i < 2 ? numbers.find('-') : numbers.size();
        // The last number takes all the remaining text, so a fourth part such as "3-4" is
        // rejected. Converting back to text also refuses spellings like "05", so each accepted
        // name has one form. The outputs are set only on success.
        if (dash == std::string_view::npos || !TryStrToInt(numbers.substr(0, dash), values[i]) ||
            IntToStr(values[i]) != numbers.substr(0, dash))
            return false;
        numbers = i < 2 ? numbers.substr(dash + 1) : std::string_view();
    }
    R = values[0];
    S = values[1];
    C = values[2];
    return true;
}

// The uploaded files of the folder that its uncommitted log files refer to and the current
// versions of those log files do not (those stay in the store). A new log file that cannot be read
// keeps every uploaded file of its campaign; a current one that cannot be read keeps none back.
std::set<std::string> UploadsOfNewLogFiles(const std::string& dataFolder, const std::vector<std::string>& names) {
    std::set<std::string> kept;
    for (const std::string& name : names) {
        int32_t R, S, C;
        // The minimum keeps substr from throwing on names shorter than the prefix, since the
        // prefix is tested only afterwards.
        const std::string current = name.substr(std::min(name.size(), std::string_view(NewVersionPrefix).size()));
        if (!name.starts_with(NewVersionPrefix) || !ParseLogFileName(current, R, S, C))
            continue;
        std::set<std::string> referred;
        try {
            referred = UploadedFilesOfLogFile(dataFolder + name, R, S, C);
        } catch (const std::exception&) {
            // The names matched here carry no version prefix; MakeBackupZip admits the "NEW-"
            // uploads by itself.
            const std::string campaign = UploadedFilesPrefix(R, S, C);
            for (const std::string& other : names)
                if (IsUploadedFileName(other) && other.starts_with(campaign))
                    referred.insert(other);
        }
        // The call finishes before the first erase, so a failed read leaves the whole set: the
        // archive then holds too much rather than too little.
        try {
            for (const std::string& staying : UploadedFilesOfLogFile(dataFolder + current, R, S, C))
                referred.erase(staying);
        } catch (const std::exception&) {
        }
        // Subtraction is done per log file before merging, so one campaign's committed file cannot
        // remove uploads another one needs.
        kept.insert(referred.begin(), referred.end());
    }
    return kept;
}

} // namespace

std::string BackupZipName(std::string_view kind, bool dated, TDateTime when) {
    std::string name = std::string(BackupZipPrefix) + "_";
    if (dated) {
        uint16_t year, month, day, hour, minute, second, msec;
        // Milliseconds are dropped, so two times within one second give the same name.
        DecodeDateTime(when, year, month, day, hour, minute, second, msec);
        name += FourDigits(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day) + "-" + TwoDigits(hour) +
                "-" + TwoDigits(minute) + "-" + TwoDigits(second) + "_";
    }
    return name + std::string(kind) + ".zip";
}

std::string MakeBackupZip(const std::string& dataFolder, std::string_view kind,
                          const std::string& targetFolder, bool dated, TArchivedUploads uploads) {
    TStoreFileSystem& files = StoreFileSystem();
    std::string path = targetFolder + BackupZipName(kind, dated, dated ? Now() : 0);
    if (dated) {
        // Two backups within one second would share a name; the earlier one is never replaced.
        for (int tries = 0; files.FileExists(path); ++tries) {
            // Twenty waits of 100 ms make the two seconds. Throwing here comes before any deletion
            // by the callers.
            if (tries == 20)
                throw ELocalStoreError("Cannot make the backup archive " + path + " : the name is taken");
            files.Sleep(100);
            path = targetFolder + BackupZipName(kind, dated, Now());
        }
    }
    const std::vector<std::string> present = files.ListFiles(dataFolder);
    std::set<std::string> uploadsKept;
    if (uploads == TArchivedUploads::auOfNewLogFiles)
        uploadsKept = UploadsOfNewLogFiles(dataFolder, present);
    std::vector<std::string> names;
    for (const std::string& name : present) {
        if (MatchesStoreMask(name, BackupZipMask) || IsStoreTemporaryFileName(name))
            continue;
        // The new versions of uploaded files are what the uncommitted log files refer to.
        const bool newUpload = IsUploadedFileName(name) && name.starts_with(NewVersionPrefix);
        // A committed upload passes under auAll or when it is in uploadsKept; a "NEW-" one also
        // passes under auOfNewLogFiles. Under auNone both are dropped. Names that are not uploads
        // are unaffected.
        if (IsUploadedFileName(name) && uploads != TArchivedUploads::auAll && uploadsKept.count(name) == 0 &&
            !(newUpload && uploads == TArchivedUploads::auOfNewLogFiles))
            continue;
        names.push_back(name);
    }
    files.WriteZip(path, dataFolder, names);
    // Done before returning, because the callers delete the originals next.
    files.FlushFolder(targetFolder);
    return path;
}

void MakePartBackup(const std::string& dataFolder, const std::string& archiveFolder) {
    // Listed before archiving, so a file that appears meanwhile is not deleted without having been
    // archived.
    const TStringList uncommitted = UncommittedFileNames(dataFolder);
    MakeBackupZip(dataFolder, PartBackupKind, archiveFolder, true, TArchivedUploads::auOfNewLogFiles);
    DeleteExisting(dataFolder, uncommitted);
}

void MakeFullBackup(const std::string& dataFolder, const std::string& archiveFolder, bool keepCommitMarker) {
    TStoreFileLists lists = ScanStoreFiles(dataFolder + StoreFileMask);
    // Only the uncommitted uploads are taken from this scan; committed ones are archived but stay
    // in the folder.
    const TStringList newUploads = ScanStoreFiles(dataFolder + UploadedFileMask).Uncommitted;
    MakeBackupZip(dataFolder, FullBackupKind, archiveFolder, true);
    // The marker is still archived; it is only left out of the deletions.
    const std::string spared = keepCommitMarker ? CommitMarkerFileName : "";
    DeleteExisting(dataFolder, lists.Previous, spared);
    DeleteExisting(dataFolder, lists.Current, spared);
    DeleteExisting(dataFolder, lists.Uncommitted, spared);
    // New uploads wait for a commit that will not come: a later commit must not swap them in.
    DeleteExisting(dataFolder, newUploads);
}

void PruneBackupZips(const std::string& archiveFolder) {
    TStringList names = ScanStoreFiles(archiveFolder + BackupZipMask).Current;
    if (static_cast<int>(names.size()) <= MaxBackupZips)
        return;
    // Descending order puts the oldest dated name last. Within one second "Part" ranks above
    // "Full", so the full backup goes first.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) > 0; });
    TStoreFileSystem& files = StoreFileSystem();
    while (static_cast<int>(names.size()) > MaxBackupZips) {
        const std::string path = archiveFolder + names.back();
        if (files.FileExists(path))
            files.DeleteFile(path);
        // Popped even when the file is already gone, so the loop always ends; ten names mean one
        // removal.
        names.pop_back();
    }
}

} // namespace oxbrow
