/*
 * Unpacks zip archives in two passes over one open handle: first every entry name is read and
 * checked, then the entries are written one by one. Archive and entry handles sit in unique_ptrs,
 * so an exception thrown at any step still releases them. Each file goes through a temporary
 * neighbour that is filled, given its mode, flushed and renamed. Zip and file failures surface as
 * EZipError, and entries written before such a failure stay in place.
 */
#include "updater/ZipExtract.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "updater/PosixPorts.h"

namespace oxbrow {

namespace fs = std::filesystem;

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

std::string WithSlashes(std::string name) {
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// Mode of an unpacked file: the entry's own permission bits when a Unix system made it, never
// writable by others.
mode_t EntryMode(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // The Unix mode sits in the upper 16 bits. The mask drops the file type, the set-id bits
        // and write access for group and others: 0100775 becomes 0755, 0666 becomes 0644. A result
        // of 0 falls through to the default.
        mode_t mode = (attributes >> 16) & 0755;
        if (mode != 0)
            return mode;
    }
    return 0644;
}

// Writes the entry beside its destination and renames it into place, so that a file being
// replaced (even the archive itself) is never truncated while it is read.
void WriteEntry(zip_t* archive, zip_uint64_t index, const std::string& name, const fs::path& destination) {
    std::error_code error;
    fs::create_directories(destination.parent_path(), error);
    if (error)
        throw EZipError("Cannot create folder : " + destination.parent_path().string());
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        throw EZipError("Cannot read zip entry : " + name);
    // mkstemp fills in the X's of this very string, which is then the name to rename or unlink.
    // Staying in the destination's folder keeps the rename within one file system.
    std::string temporary = destination.string() + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw EZipError("Cannot write : " + destination.string());
    // From here on a failure only clears this flag, so that one path below closes the descriptor
    // and removes the temporary file before throwing.
    bool written = true;
    std::vector<char> buffer(65536);
    for (;;) {
        zip_int64_t count = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (count < 0) {
            written = false;
            break;
        }
        if (count == 0)
            break;
        // write may take fewer bytes than asked: if a first call takes 40000 of 65536, the next
        // round offers the remaining 25536.
        for (zip_int64_t done = 0; done < count;) {
            ssize_t n = ::write(fd, buffer.data() + done, static_cast<size_t>(count - done));
            if (n <= 0) {
                written = false;
                break;
            }
            done += n;
        }
        if (!written)
            break;
    }
    // mkstemp creates the file for its owner alone, so the mode must be set; fchmod applies it
    // exactly, whatever the umask.
    if (written)
        written = ::fchmod(fd, EntryMode(archive, index)) == 0;
    // The bytes reach the disk before the name does, and the name before the caller goes on.
    if (written)
        written = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        written = false;
    if (written)
        written = ::rename(temporary.c_str(), destination.c_str()) == 0;
    if (!written) {
        ::unlink(temporary.c_str());
        throw EZipError("Cannot write : " + destination.string());
    }
    if (!SyncToDisk(destination.parent_path().string(), true))
        throw EZipError("Cannot write : " + destination.string());
}

} // namespace

bool IsSafeZipEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::string path = WithSlashes(name);
    size_t start = 0;
    // Whole parts are compared, so "..a" passes. In "sub/../../a" the second part spans positions
    // 4 to 6 and is refused. A trailing slash gives a last, empty part, which passes.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

namespace {

using TArchive = std::unique_ptr<zip_t, ArchiveCloser>;

// The open archive and its entry names, every one of them checked.
TArchive OpenChecked(const std::string& archivePath, std::vector<std::string>& names) {
    int code = 0;
    TArchive archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &code));
    if (!archive)
        throw EZipError("Cannot open zip archive : " + archivePath);
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr)
            throw EZipError("Cannot read zip entry : " + std::to_string(i));
        if (!IsSafeZipEntryName(name))
            throw EZipError(std::string("Unsafe zip entry refused : ") + name);
        // The position in names equals the entry's index in the archive; ExtractZipArchive relies
        // on this to open the right entry.
        names.emplace_back(name);
    }
    return archive;
}

} // namespace

void CheckZipArchive(const std::string& archivePath) {
    std::vector<std::string> names;
    OpenChecked(archivePath, names);
}

void ExtractZipArchive(const std::string& archivePath, const std::string& folder) {
    std::vector<std::string> names;
    TArchive archive = OpenChecked(archivePath, names);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Joining with an absolute path would drop the folder altogether; the name check has ruled
        // that out by now.
        fs::path destination = fs::path(folder) / WithSlashes(name);
        // back() needs a non-empty name, which the check guarantees. A trailing separator of
        // either kind marks a folder entry.
        if (name.back() == '/' || name.back() == '\\') {
            std::error_code error;
            fs::create_directories(destination, error);
            if (error)
                throw EZipError("Cannot create folder : " + destination.string());
            continue;
        }
        WriteEntry(archive.get(), static_cast<zip_uint64_t>(i), name, destination);
    }
}

} // namespace oxbrow
