#pragma once
// The file-system operations of the local store, behind one small interface: listing a folder,
// deleting and renaming files, the empty commit marker, zip archives of a folder and their
// unpacking. The store reaches the file system only through StoreFileSystem(), so that tests can
// put a fake or a failing one in its place, and count or stop the steps that change files.
//
// Each step that changes a file is whole or not done at all, so a program stopped between two
// steps (or killed inside one) leaves at most a temporary file beside its target (see
// IsStoreTemporaryFileName). What goes on the disk when is the caller's to say: steps that make or
// rename names leave the folder's entries to FlushFolder, so that one folder sync puts the names
// of several steps on the disk together, and a rename leaves the file's bytes to SyncFile.
#include <string>
#include <vector>

#include "Commun/Exception.h"

namespace oxbrow {

// A zip archive that cannot be written, read or unpacked.
class EStoreZipError : public Exception {
public:
    using Exception::Exception;
};

class TStoreFileSystem {
public:
    virtual ~TStoreFileSystem() = default;

    // Bare names of the plain files directly inside the folder (no sub-folders), sorted by byte
    // value; empty when the folder cannot be read.
    virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // False when the file could not be deleted.
    virtual bool DeleteFile(const std::string& path) = 0;
    // Never replaces a file: false when the target exists or the rename fails. Puts nothing on
    // the disk: the caller syncs the file's bytes before (SyncFile) when they may not be there
    // yet, and the folder after (FlushFolder).
    virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
    // Creates the file empty (an existing one is emptied); its name goes on the disk with the
    // folder's next FlushFolder. Raises EStreamError when that fails.
    virtual void CreateEmptyFile(const std::string& path) = 0;
    // Puts the file's bytes on the disk (not its name). A file that cannot be opened is left to
    // the steps that follow.
    virtual void SyncFile(const std::string& path) = 0;
    // Puts the folder's entries (names made, renamed, removed) on the disk.
    virtual void FlushFolder(const std::string& folder) = 0;
    // A new zip archive in place of any file of that name, holding the named files of the base
    // folder under their bare names, at the default compression. The archive is written under
    // the temporary name archive + ".tmp", its bytes put on the disk, and then renamed: it
    // appears whole or not at all; its name goes on the disk with the folder's next FlushFolder.
    // EStoreZipError when it cannot be made.
    virtual void WriteZip(const std::string& archive, const std::string& baseFolder,
                          const std::vector<std::string>& names) = 0;
    // The entry names of an archive, as stored. Changes nothing. EStoreZipError when the archive
    // cannot be read.
    virtual std::vector<std::string> ZipEntryNames(const std::string& archive) = 0;
    // Unpacks one entry into the folder, replacing a file of the same name; the file appears whole
    // or not at all. The name must be a bare file name (see IsBareStoreFileName). EStoreZipError.
    virtual void ExtractZipEntry(const std::string& archive, const std::string& name,
                                 const std::string& folder) = 0;
    virtual void Sleep(int milliseconds) = 0;
};

// The file system in use: the real one unless a test has set another.
TStoreFileSystem& StoreFileSystem();
// nullptr puts the real file system back.
void SetStoreFileSystem(TStoreFileSystem* fileSystem);
// The real one (POSIX calls and libzip).
TStoreFileSystem& RealStoreFileSystem();

// A name that stays in the folder it is used in: not empty, not "." or "..", without "/", "\",
// ":" and control characters.
bool IsBareStoreFileName(const std::string& name);

// The temporary files that a stopped write leaves beside its target: names ending in ".tmp" (a
// file written whole, an archive before its rename) and archive names followed by more than
// ".zip" ("BCK-QX_Tmp.zip.tmp.Ab12Cd", the zip library's own). Never part of the store.
bool IsStoreTemporaryFileName(const std::string& name);

} // namespace oxbrow
