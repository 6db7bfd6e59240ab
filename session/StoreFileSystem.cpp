/*
 * Carries out the local store's file operations with POSIX calls and libzip, and keeps the pointer
 * that decides which implementation callers get. StoreFileSystem() hands out the object set by
 * SetStoreFileSystem, or the shared real one when none is set. Archives are built under a
 * temporary name, synced and renamed, while unpacking reads an entry fully into memory before a
 * file is written. Failures come back as false, as an empty list or as an exception, depending on
 * the operation; the sync helpers report none.
 */
#include "session/StoreFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "Commun/DiskSync.h"
#include "Commun/Stream.h"

namespace oxbrow {

namespace {

// zip_discard frees the handle without writing anything, so an exception in the middle of WriteZip
// drops the half-built archive. It also serves archives opened for reading, which have no changes
// to keep.
struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using TArchive = std::unique_ptr<zip_t, ArchiveDiscarder>;

// fsync of a file or folder by path; errors are left to the steps that follow.
void SyncPath(const std::string& path, bool folder) {
    int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return;
    SyncDescriptor(fd);
    ::close(fd);
}

std::string ZipErrorText(zip_t* archive) {
    const char* text = archive ? zip_strerror(archive) : nullptr;
    // The text belongs to the archive handle, so it is copied here before unwinding discards that
    // handle.
    return text ? std::string(text) : std::string("unknown error");
}

TArchive OpenForReading(const std::string& archivePath) {
    int error = 0;
    TArchive archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &error));
    if (!archive)
        throw EStoreZipError("Cannot open archive " + archivePath);
    return archive;
}

// The bytes of an archive without entries: the end-of-central-directory record alone.
constexpr uint8_t EmptyZip[22] = {'P', 'K', 5, 6};

// Holds no state, so one shared instance serves all callers. Folder and name are joined without a
// separator: a folder argument must be empty or end in a slash.
class TRealStoreFileSystem final : public TStoreFileSystem {
public:
    std::vector<std::string> ListFiles(const std::string& folder) override {
        std::vector<std::string> names;
        // opendir fails on an empty path, so an empty folder is turned into the current directory,
        // which matches what folder + name means further down.
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir)
            return names;
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat info;
            // lstat does not follow links, so a symbolic link is left out even when it points to a
            // plain file. An entry that vanished since readdir fails the call and is skipped.
            if (::lstat((folder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
                names.push_back(std::move(name));
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    bool FileExists(const std::string& path) override {
        struct stat info;
        // Anything but a folder counts, including a symbolic link whose target is gone. The
        // fallback in RenameFile needs that, since rename would replace such a link.
        return ::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    }

    bool DeleteFile(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

    bool RenameFile(const std::string& from, const std::string& to) override {
        // With RENAME_NOREPLACE the kernel checks the target and renames in one step; an existing
        // target gives EEXIST, which ends in false below.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the no-replace flag: the store runs alone on its folder.
        if (FileExists(to))
            return false;
        return ::rename(from.c_str(), to.c_str()) == 0;
    }

    void CreateEmptyFile(const std::string& path) override {
        // An empty file has no bytes to put on the disk; its name goes with the folder's next sync.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            throw EStreamError("Cannot create file \"" + path + "\". " + std::strerror(errno));
        if (::close(fd) != 0)
            throw EStreamError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    }

    void SyncFile(const std::string& path) override { SyncPath(path, false); }

    void FlushFolder(const std::string& folder) override { SyncPath(folder.empty() ? "." : folder, true); }

    void WriteZip(const std::string& archivePath, const std::string& baseFolder,
                  const std::vector<std::string>& names) override {
        // The temporary file lies beside its target, so the rename stays within one file system,
        // and its ending lets IsStoreTemporaryFileName recognise a leftover.
        const std::string temporary = archivePath + ".tmp";
        if (names.empty()) {
            // libzip writes no file for an archive without entries; this one is written whole.
            try {
                WriteWholeFile(archivePath, EmptyZip, sizeof EmptyZip, TCommitSync::csFile);
            } catch (const Exception& e) {
                throw EStoreZipError("Cannot write archive " + archivePath + " : " + e.what());
            }
            return;
        }
        int error = 0;
        // ZIP_TRUNCATE ignores what a stopped earlier run left under the temporary name; without
        // it those entries would be carried into the new archive.
        TArchive archive(zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
        if (!archive)
            throw EStoreZipError("Cannot create archive " + archivePath);
        for (const std::string& name : names) {
            std::string source = baseFolder + name;
            // This only describes the source: libzip reads the file during zip_close. The files
            // must stay in place until then, and a read error may surface there rather than here.
            zip_source_t* data = zip_source_file(archive.get(), source.c_str(), 0, 0);
            if (!data)
                throw EStoreZipError("Cannot add " + source + " to " + archivePath + " : " +
                                     ZipErrorText(archive.get()));
            // On success the archive owns the source; on failure it is still ours and must be
            // freed. ZIP_FL_OVERWRITE makes a name given twice replace its earlier entry instead
            // of failing.
            if (zip_file_add(archive.get(), name.c_str(), data, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE) < 0) {
                zip_source_free(data);
                throw EStoreZipError("Cannot add " + source + " to " + archivePath + " : " +
                                     ZipErrorText(archive.get()));
            }
        }
        // libzip writes a file of its own beside the temporary one and renames it, without
        // putting it on the disk: that is done here, before the archive takes its real name.
        if (zip_close(archive.get()) != 0)
            throw EStoreZipError("Cannot write archive " + archivePath + " : " + ZipErrorText(archive.get()));
        // A successful zip_close has already freed the handle, so the holder must let go of it or
        // it would be freed twice. After a failed close the handle is still valid and the holder
        // discards it.
        archive.release();
        SyncPath(temporary, false);
        if (::rename(temporary.c_str(), archivePath.c_str()) != 0) {
            // unlink may change errno, so the reason for the failed rename is saved first.
            const int reason = errno;
            ::unlink(temporary.c_str());
            throw EStoreZipError("Cannot write archive " + archivePath + " : " + std::strerror(reason));
        }
    }

    std::vector<std::string> ZipEntryNames(const std::string& archivePath) override {
        TArchive archive = OpenForReading(archivePath);
        const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
        std::vector<std::string> names;
        for (zip_int64_t i = 0; i < count; ++i) {
            // Raw names come back byte for byte, without conversion. ExtractZipEntry looks names
            // up with the same flag, so a name from this list finds its entry.
            const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            if (!raw)
                throw EStoreZipError("Cannot read the entries of archive " + archivePath);
            names.emplace_back(raw);
        }
        return names;
    }

    void ExtractZipEntry(const std::string& archivePath, const std::string& name,
                         const std::string& folder) override {
        // The name is appended to the folder as it stands, so it is checked first: "../x" contains
        // a slash and is refused before the archive is opened.
        if (!IsBareStoreFileName(name))
            throw EStoreZipError("Unsafe entry name in archive " + archivePath + " : " + name);
        TArchive archive = OpenForReading(archivePath);
        const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_ENC_RAW);
        if (index < 0)
            throw EStoreZipError("No entry " + name + " in archive " + archivePath);
        // Declared after the archive and therefore destroyed before it, so the entry is closed
        // while its archive still exists.
        std::unique_ptr<zip_file_t, EntryCloser> entry(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
        if (!entry)
            throw EStoreZipError("Cannot read " + name + " in archive " + archivePath + " : " +
                                 ZipErrorText(archive.get()));
        TBytes bytes;
        uint8_t block[65536];
        for (;;) {
            // Gives the number of bytes read, 0 at the end and a negative value on error. Since
            // nothing is written until the loop ends, a damaged entry leaves an existing target
            // file untouched.
            zip_int64_t got = zip_fread(entry.get(), block, sizeof block);
            if (got < 0)
                throw EStoreZipError("Cannot read " + name + " in archive " + archivePath);
            if (got == 0)
                break;
            bytes.insert(bytes.end(), block, block + got);
        }
        try {
            WriteWholeFile(folder + name, bytes.data(), static_cast<int64_t>(bytes.size()));
        } catch (const Exception& e) {
            throw EStoreZipError("Cannot unpack " + name + " from " + archivePath + " : " + e.what());
        }
        // Unlike WriteZip, this puts the new name on the disk itself, without waiting for
        // FlushFolder.
        SyncPath(folder.empty() ? "." : folder, true);
    }

    void Sleep(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

// Not owned: whoever sets it keeps the object alive until another one, or nullptr, is set.
TStoreFileSystem* currentFileSystem = nullptr;

} // namespace

TStoreFileSystem& RealStoreFileSystem() {
    // Built on first use, so it is ready even for a call made while other static objects are being
    // initialised.
    static TRealStoreFileSystem real;
    return real;
}

TStoreFileSystem& StoreFileSystem() {
    return currentFileSystem ? *currentFileSystem : RealStoreFileSystem();
}

void SetStoreFileSystem(TStoreFileSystem* fileSystem) {
    currentFileSystem = fileSystem;
}

bool IsStoreTemporaryFileName(const std::string& name) {
    constexpr std::string_view tmp = ".tmp";
    // The length is compared first because the subtraction would wrap for a name shorter than four
    // characters, and compare would then throw.
    if (name.size() >= tmp.size() && name.compare(name.size() - tmp.size(), tmp.size(), tmp) == 0)
        return true;
    const size_t zip = name.find(".zip.");
    // The second dot matters: "BCK-A.zip" is a finished archive and gives false, while
    // "BCK-A.zip.tmp.x1" gives true. rfind with position 0 tests for the prefix alone.
    return zip != std::string::npos && name.rfind("BCK-", 0) == 0;
}

bool IsBareStoreFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // As unsigned values the bytes of UTF-8 letters are 128 or more and pass; as signed ones they
    // would be negative and fall under the control-character test.
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':')
            return false;
    return true;
}

} // namespace oxbrow
