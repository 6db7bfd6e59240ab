#pragma once
// Zip archives of the local store's data folder: the commit archive "BCK-QX_Tmp.zip" in the data
// folder, and the dated part and full backups "BCK-QX_yyyy-mm-dd-hh-mm-ss_<kind>.zip" in the
// archive folder, of which the nine most recent are kept.
#include <string>
#include <string_view>

#include "Commun/DateTime.h"

namespace oxbrow {

inline constexpr const char* BackupZipPrefix = "BCK-QX";
inline constexpr const char* CommitArchiveKind = "Tmp";
inline constexpr const char* PartBackupKind = "Part";
inline constexpr const char* FullBackupKind = "Full";
inline constexpr int MaxBackupZips = 9;

// "BCK-QX_" + kind + ".zip", or, dated, "BCK-QX_" + the time as "yyyy-mm-dd-hh-mm-ss" + "_" +
// kind + ".zip".
std::string BackupZipName(std::string_view kind, bool dated, TDateTime when);

// The uploaded files (".tuf") that an archive holds. Uploaded files are written once and stay in
// the data folder until the server has them; no backup removes them. So an archive that leaves
// the store's files where they are needs none of them (they are the bulk of the folder), and one
// that takes log files out of the store holds the files that those log files refer to.
enum class TArchivedUploads {
    auAll,            // every uploaded file of the folder
    auOfNewLogFiles,  // those the uncommitted ("NEW-") log files refer to and their current
                      // versions do not (all of a campaign whose new log file cannot be read)
    auNone,
};

// A new archive in the target folder holding every plain file of the data folder except those
// matching "*.zip", temporary files (IsStoreTemporaryFileName) and the uploaded files left out by
// `uploads`, under their bare names; returns its full name. The commit archive (not dated)
// replaces a file of its name; a dated archive never replaces an earlier one: when its name is
// taken it waits for the next second (ELocalStoreError after two seconds). Raises when the archive
// cannot be written.
std::string MakeBackupZip(const std::string& dataFolder, std::string_view kind,
                          const std::string& targetFolder, bool dated,
                          TArchivedUploads uploads = TArchivedUploads::auAll);

// A dated "Part" archive, then the uncommitted ("NEW-") ".srz" files are deleted. Of the uploaded
// files the archive holds those that only the deleted log files refer to: the others stay in the
// store with the committed log files.
void MakePartBackup(const std::string& dataFolder, const std::string& archiveFolder);
// A dated "Full" archive, then every ".srz" file is deleted (current, "~" and "NEW-" versions);
// keepCommitMarker spares "working.srz". Nothing is deleted when the archive cannot be written.
// The archive holds every uploaded file: no store file refers to them afterwards.
void MakeFullBackup(const std::string& dataFolder, const std::string& archiveFolder,
                    bool keepCommitMarker = false);

// Keeps the nine highest names (case-insensitive) of the archive folder's ".zip" files whose
// names contain neither "~" nor "NEW-", and deletes the others of them.
void PruneBackupZips(const std::string& archiveFolder);

} // namespace oxbrow
