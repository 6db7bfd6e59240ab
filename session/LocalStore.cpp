#include "session/LocalStore.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Commun/RunTimeText.h"
#include "session/StoreBackup.h"
#include "session/StoreFileSystem.h"

namespace oxbrow {

namespace {

// ASCII letters only, whatever the locale.
char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

bool MatchesStoreMask(std::string_view name, std::string_view mask) {
    size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && Folded(mask[m]) == Folded(name[n])))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::string StoreFileName(std::string_view prefix, std::initializer_list<int64_t> numbers) {
    std::string name(prefix);
    bool first = true;
    for (int64_t number : numbers) {
        if (!first)
            name += '-';
        name += IntToStr(number);
        first = false;
    }
    return name + StoreFileExtension;
}

std::string AccountFileName(int32_t R) {
    return StoreFileName(AccountFilePrefix, {R});
}
std::string RespondentBookFileName(int32_t R) {
    return StoreFileName(RespondentBookFilePrefix, {R});
}
std::string SurveyFileName(int32_t R, int32_t S) {
    return StoreFileName(SurveyFilePrefix, {R, S});
}
std::string StatusFileName(int32_t R, int32_t S) {
    return StoreFileName(StatusFilePrefix, {R, S});
}
std::string LogFileName(int32_t R, int32_t S, int32_t C) {
    return StoreFileName(LogFilePrefix, {R, S, C});
}
std::string SurveyCacheFileName(int32_t A, int32_t S) {
    return StoreFileName(SurveyCacheFilePrefix, {A, S});
}
std::string CampaignCacheFileName(int32_t A, int32_t S, int32_t C) {
    return StoreFileName(CampaignCacheFilePrefix, {A, S, C});
}
std::string PostedInsertionsFileName(int32_t R, int32_t S) {
    return StoreFileName(PostedInsertionsFilePrefix, {R, S});
}

std::string NewVersionName(std::string_view name) {
    return NewVersionPrefix + std::string(name);
}
std::string PreviousVersionName(std::string_view name) {
    return PreviousVersionPrefix + std::string(name);
}

std::string RespondentBookPassPhrase(std::string_view installationKey, int32_t R) {
    return std::string(installationKey) + IntToStr(R);
}

std::string StatusFilePassPhrase(std::string_view installationKey, int32_t R, int32_t S) {
    return std::string(installationKey) + IntToStr(R) + "-" + IntToStr(S);
}

TStoreFileLists ScanStoreFiles(const std::string& folderAndMask) {
    size_t slash = folderAndMask.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : folderAndMask.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? folderAndMask : folderAndMask.substr(slash + 1);
    TStoreFileLists lists;
    for (std::string& name : StoreFileSystem().ListFiles(folder)) {
        if (!MatchesStoreMask(name, mask))
            continue;
        if (Contains(name, PreviousVersionPrefix))
            lists.Previous.push_back(std::move(name));
        else if (Contains(name, NewVersionPrefix))
            lists.Uncommitted.push_back(std::move(name));
        else
            lists.Current.push_back(std::move(name));
    }
    return lists;
}

TStringList UncommittedFileNames(const std::string& dataFolder) {
    TStringList names = ScanStoreFiles(dataFolder + StoreFileMask).Uncommitted;
    for (std::string& name : ScanStoreFiles(dataFolder + UploadedFileMask).Uncommitted)
        names.push_back(std::move(name));
    return names;
}

bool NoUncommittedFiles(const std::string& dataFolder) {
    return UncommittedFileNames(dataFolder).empty();
}

bool DeleteStoreFileSettled(const std::string& path) {
    TStoreFileSystem& files = StoreFileSystem();
    if (files.FileExists(path))
        files.DeleteFile(path);
    // A deletion that took effect needs no time to settle: only a file still there is waited for.
    if (!files.FileExists(path))
        return true;
    files.Sleep(25);
    if (files.FileExists(path))
        files.DeleteFile(path);
    return !files.FileExists(path);
}

namespace {

// Only names that begin with the prefix are versions written by the store.
bool IsWrittenVersionName(const std::string& name) {
    return name.compare(0, std::char_traits<char>::length(NewVersionPrefix), NewVersionPrefix) == 0;
}

// The names a swap of the new version "NEW-B" touches: itself, B and "~B".
std::vector<std::string> SwappedNames(const std::string& newName) {
    const std::string base = newName.substr(std::char_traits<char>::length(NewVersionPrefix));
    return {newName, base, PreviousVersionName(base)};
}

// One commit at a time in the process, whichever thread asks for it.
std::mutex commitLock;

// CommitNewFiles, the commit lock held by the caller.
void CommitHeld(const std::string& dataFolder);

} // namespace

void CommitNewFiles(const std::string& dataFolder) {
    std::lock_guard<std::mutex> guard(commitLock);
    CommitHeld(dataFolder);
}

void CommitNewFilesWrittenBy(const std::string& dataFolder, const std::function<bool()>& write) {
    std::lock_guard<std::mutex> guard(commitLock);
    if (write())
        CommitHeld(dataFolder);
}

namespace {

void CommitHeld(const std::string& dataFolder) {
    TStoreFileSystem& files = StoreFileSystem();
    const TStringList uncommitted = UncommittedFileNames(dataFolder);
    const std::string marker = dataFolder + CommitMarkerFileName;
    const std::string archive = dataFolder + CommitArchiveFileName;

    // The commit archive brings back what the swap replaces, and only that: each new version with
    // its current and "~" versions as they are now (uploaded files written since the last commit
    // included). The other files of the folder are not touched by the commit and are left out, so
    // that its cost does not grow with the store.
    std::vector<std::string> swapped;
    for (const std::string& name : uncommitted)
        if (IsWrittenVersionName(name))
            for (const std::string& touched : SwappedNames(name))
                if (files.FileExists(dataFolder + touched))
                    swapped.push_back(touched);

    // A commit archive without its marker is what a commit leaves when it stops between removing
    // the two: it no longer matches the folder, and it must not stand beside the new marker while
    // the new archive is being made.
    if (!files.FileExists(marker) && files.FileExists(archive) && !files.DeleteFile(archive))
        throw ELocalStoreError("Cannot delete the old commit archive " + archive);

    // Until the archive stands whole beside the marker nothing is swapped, so a marker alone
    // means that the files are as they were (see RecoverInterruptedCommit).
    files.CreateEmptyFile(marker);
    try {
        files.WriteZip(archive, dataFolder, swapped);
    } catch (const Exception&) {
        DeleteStoreFileSettled(marker);
        throw;
    }

    // One barrier before anything is swapped: the new versions' bytes (their writers leave them
    // to this commit), then in one folder sync the names of the marker, the archive and of every
    // file written since the last commit (uploaded files included). A power cut from here on
    // finds the marker beside a whole archive.
    for (const std::string& name : uncommitted)
        if (IsWrittenVersionName(name) && files.FileExists(dataFolder + name))
            files.SyncFile(dataFolder + name);
    files.FlushFolder(dataFolder);

    for (const std::string& name : uncommitted) {
        if (!IsWrittenVersionName(name))
            continue;
        const std::string base = name.substr(4);
        const std::string current = dataFolder + base;
        const std::string previous = dataFolder + PreviousVersionName(base);
        const std::string written = dataFolder + name;
        if (files.FileExists(previous) && !files.DeleteFile(previous))
            throw ELocalStoreError("Cannot delete " + previous);
        if (files.FileExists(current) && !files.RenameFile(current, previous))
            throw ELocalStoreError("Cannot rename " + current + " to " + previous);
        if (files.FileExists(written) && !files.RenameFile(written, current))
            throw ELocalStoreError("Cannot rename " + written + " to " + current);
    }
    // The swapped names are on the disk before the marker goes: from here on the commit is done,
    // whatever a power cut keeps of the removals below (a marker alone, or the marker with its
    // archive, are recovered to the same files).
    files.FlushFolder(dataFolder);

    // The archive stays as long as the marker does: the marker goes first, then the archive.
    if (!DeleteStoreFileSettled(marker))
        throw ELocalStoreError("Cannot delete the commit marker " + marker);
    DeleteStoreFileSettled(archive);
}

} // namespace

void RemoveStoreTemporaryFiles(const std::string& folder) {
    TStoreFileSystem& files = StoreFileSystem();
    for (const std::string& name : files.ListFiles(folder))
        if (IsStoreTemporaryFileName(name))
            files.DeleteFile(folder + name);
}

namespace {

// The commit archive's files back in the data folder, after a full backup has taken the present
// ones away. False when the archive cannot be read or holds a name that is no bare file name;
// nothing has been deleted then.
bool RestoreCommitArchive(const std::string& dataFolder, const std::string& archiveFolder,
                          const std::string& archive) {
    TStoreFileSystem& files = StoreFileSystem();
    std::vector<std::string> names;
    try {
        names = files.ZipEntryNames(archive);
    } catch (const Exception&) {
        return false;
    }
    for (const std::string& name : names)
        if (!IsBareStoreFileName(name))
            return false;
    // The present files go to a dated full backup first. The marker stays until the commit below,
    // so that a stop from here on is recovered again at the next start.
    // Uploaded files stay out: the restore below leaves them where they are.
    MakeBackupZip(dataFolder, FullBackupKind, archiveFolder, true, TArchivedUploads::auNone);
    // What the commit touched goes back to what the archive holds: each new version it holds with
    // its current and "~" versions. Those the archive lacks did not exist when the commit began.
    // An archive that holds more than that (the whole folder) puts the rest back as it held it.
    std::set<std::string> held(names.begin(), names.end());
    for (const std::string& name : names)
        if (IsWrittenVersionName(name) &&
            (MatchesStoreMask(name, StoreFileMask) || MatchesStoreMask(name, UploadedFileMask)))
            for (const std::string& touched : SwappedNames(name))
                if (held.count(touched) == 0 && files.FileExists(dataFolder + touched))
                    files.DeleteFile(dataFolder + touched);
    for (const std::string& name : names)
        if (!IsStoreTemporaryFileName(name) && !MatchesStoreMask(name, BackupZipMask))
            files.ExtractZipEntry(archive, name, dataFolder);
    return true;
}

} // namespace

bool RecoverInterruptedCommit(const std::string& dataFolder, const std::string& archiveFolder) {
    TStoreFileSystem& files = StoreFileSystem();
    const std::string marker = dataFolder + CommitMarkerFileName;
    const std::string archive = dataFolder + CommitArchiveFileName;
    RemoveStoreTemporaryFiles(dataFolder);
    RemoveStoreTemporaryFiles(archiveFolder);

    if (!files.FileExists(marker)) {
        // An archive without its marker is left by a commit that had swapped everything in.
        if (files.FileExists(archive))
            files.DeleteFile(archive);
        return true;
    }
    if (!files.FileExists(archive)) {
        // The commit stopped before its archive stood whole, so before it swapped anything: the
        // files are as they were, the new versions still waiting under their prefix.
        DeleteStoreFileSettled(marker);
        return true;
    }

    bool restored = false;
    try {
        restored = RestoreCommitArchive(dataFolder, archiveFolder, archive);
    } catch (const EStoreZipError&) {
        restored = false;
    }
    if (!restored) {
        // An archive that cannot be restored: what the folder holds goes to a full backup, the
        // archive is deleted and the marker stays, so that the start-up empties the store.
        MakeFullBackup(dataFolder, archiveFolder, true);
        if (files.FileExists(archive))
            files.DeleteFile(archive);
        return false;
    }
    // The folder now holds what the commit archive held; the commit replaces the archive by one
    // of the same content before it swaps anything.
    CommitNewFiles(dataFolder);
    return true;
}

} // namespace oxbrow
