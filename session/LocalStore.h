#pragma once
// The local store of the field client: the ".srz" files of the data folder, their names, and the
// one-step commit that swaps written "NEW-" versions in, keeping the replaced versions under "~".
// A commit runs under the marker "working.srz" and the commit archive "BCK-QX_Tmp.zip", so that
// an interrupted commit is undone and done again at the next start.
//
// Folder texts end with their separator ("/"). File names are bare names inside the data folder.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Commun/Exception.h"
#include "Commun/StringList.h"

namespace oxbrow {

// A step of a commit that could not be done; the marker and the commit archive are left for the
// recovery at the next start.
class ELocalStoreError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* StoreFileExtension = ".srz";
inline constexpr const char* NewVersionPrefix = "NEW-";
inline constexpr const char* PreviousVersionPrefix = "~";
inline constexpr const char* ClientInfoFileName = "OXI.srz";
inline constexpr const char* CommitMarkerFileName = "working.srz";
inline constexpr const char* CommitArchiveFileName = "BCK-QX_Tmp.zip";
inline constexpr const char* StoreFileMask = "*.srz";
inline constexpr const char* BackupZipMask = "*.zip";
// Uploaded files are written as new versions too ("NEW-" before the bare name), which the commit
// swaps in with the store files.
inline constexpr const char* UploadedFileMask = "*.tuf";

// Prefixes of the store files. R: the account's root number; S: survey id; C: campaign id;
// A: the account id under which the synchronisation manager was called.
inline constexpr const char* AccountFilePrefix = "UA";        // R
inline constexpr const char* RespondentBookFilePrefix = "RB"; // R, enciphered
inline constexpr const char* SurveyFilePrefix = "SRV";        // R, S
inline constexpr const char* StatusFilePrefix = "RS";         // R, S, enciphered
inline constexpr const char* LogFilePrefix = "LRS";           // R, S, C
inline constexpr const char* SurveyCacheFilePrefix = "S";     // A, S
inline constexpr const char* CampaignCacheFilePrefix = "C";   // A, S, C
// The new statuses of survey S that a synchronisation posted (or is posting) and whose log files
// still hold their insertions: written and put on the disk before the post, emptied by the commit
// of the log files written after it.
inline constexpr const char* PostedInsertionsFilePrefix = "PST"; // R, S

// The prefix, the numbers in decimal joined by "-", and ".srz": StoreFileName("SRV", {5, 12})
// is "SRV5-12.srz".
std::string StoreFileName(std::string_view prefix, std::initializer_list<int64_t> numbers);
std::string AccountFileName(int32_t R);
std::string RespondentBookFileName(int32_t R);
std::string SurveyFileName(int32_t R, int32_t S);
std::string StatusFileName(int32_t R, int32_t S);
std::string LogFileName(int32_t R, int32_t S, int32_t C);
std::string SurveyCacheFileName(int32_t A, int32_t S);
std::string CampaignCacheFileName(int32_t A, int32_t S, int32_t C);
std::string PostedInsertionsFileName(int32_t R, int32_t S);
// "NEW-" + name: the written, uncommitted version; "~" + name: the version the last commit replaced.
std::string NewVersionName(std::string_view name);
std::string PreviousVersionName(std::string_view name);

// The pass phrases of the enciphered files, built for each call and never kept: the
// per-installation key followed by R (respondent book), and further by "-" and S (status file).
std::string RespondentBookPassPhrase(std::string_view installationKey, int32_t R);
std::string StatusFilePassPhrase(std::string_view installationKey, int32_t R, int32_t S);

struct TStoreFileLists {
    TStringList Previous;    // names containing "~"
    TStringList Uncommitted; // else names containing "NEW-"
    TStringList Current;     // the rest
};

// "*" matches any run of characters, "?" one character; the rest compares case-insensitively.
bool MatchesStoreMask(std::string_view name, std::string_view mask);

// The plain files of the folder whose names match the mask ("*.srz", "*.zip"; "*" and "?" match
// case-insensitively), in listing order. folderAndMask is the folder text followed by the mask.
TStoreFileLists ScanStoreFiles(const std::string& folderAndMask);

// The names of the data folder's ".srz" and ".tuf" files that contain "NEW-", in listing order
// (store files first): the versions a commit swaps in.
TStringList UncommittedFileNames(const std::string& dataFolder);
// True when no ".srz" or ".tuf" name of the data folder contains "NEW-".
bool NoUncommittedFiles(const std::string& dataFolder);

// Swaps in every "NEW-" version of the data folder: the marker, then the commit archive (each
// "NEW-B" with its B and "~B" as they are; nothing else of the folder), then for each new version
// B: "~B" deleted, B renamed "~B", "NEW-B" renamed B; then the marker and the archive are removed,
// in that order. When the archive cannot be made the marker is removed again and the error
// raised: nothing was swapped. A later step that fails raises ELocalStoreError and leaves the
// marker and the archive in place for RecoverInterruptedCommit. One commit runs at a time in the
// process; the callers' own locks need not be held while it runs.
void CommitNewFiles(const std::string& dataFolder);
// Runs the writer and, when it gives true, CommitNewFiles, with no other commit of the process
// in between: a commit asked for meanwhile (by another thread) waits, so that it never takes
// half of what the writer writes. The writer's failure is raised and nothing is committed then.
void CommitNewFilesWrittenBy(const std::string& dataFolder, const std::function<bool()>& write);

// At start, before anything else reads the store. Removes the temporary files that stopped
// writes left in both folders, then: no marker: true (a commit archive left without its marker
// is deleted); a marker without the commit archive: the commit stopped before it swapped
// anything, so the marker is deleted and the result is true; a marker with its archive: the
// present files go to a dated full backup, the files the commit touched come back as the archive
// holds them (B and "~B" that the archive lacks beside its "NEW-B" are deleted; the other files
// of the folder stay) and the commit is done again; true. False only when the archive cannot be
// read or holds a name that would leave the folder: the present files then go to a full backup,
// the archive is deleted and the marker stays. Stopped at any point, it is done again at the next
// start.
bool RecoverInterruptedCommit(const std::string& dataFolder, const std::string& archiveFolder);

// Deletes the folder's temporary files (IsStoreTemporaryFileName).
void RemoveStoreTemporaryFiles(const std::string& folder);

// Deletes the file when it exists; when it is still there, waits 25 ms and deletes it again; true
// when it is gone.
bool DeleteStoreFileSettled(const std::string& path);

} // namespace oxbrow
