#pragma once
// The file-system operations of the local store, behind one small interface: listing a folder,
// deleting and renaming files, the empty commit marker, zip archives of a folder and their
// unpacking. The store reaches the file system only through StoreFileSystem(), so that tests can
// put a fake or a failing one in its place.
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
    // Never replaces a file: false when the target exists or the rename fails.
    virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
    // Creates the file empty (an existing one is emptied) and puts it on the disk; raises
    // EStreamError when that fails.
    virtual void CreateEmptyFile(const std::string& path) = 0;
    // Puts the folder's entries (names made, renamed, removed) on the disk.
    virtual void FlushFolder(const std::string& folder) = 0;
    // A new zip archive in place of any file of that name, holding the named files of the base
    // folder under their bare names, at the default compression. The archive appears whole or
    // not at all. EStoreZipError when it cannot be made.
    virtual void WriteZip(const std::string& archive, const std::string& baseFolder,
                          const std::vector<std::string>& names) = 0;
    // Unpacks every entry into the folder, replacing files of the same names. Entry names must be
    // bare file names (see IsBareStoreFileName): one that is not refuses the whole archive before
    // anything is written. EStoreZipError.
    virtual void ExtractZip(const std::string& archive, const std::string& folder) = 0;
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

} // namespace oxbrow
