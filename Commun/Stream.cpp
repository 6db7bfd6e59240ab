/*
 * Provides byte streams over a growable array and over a POSIX file descriptor. The exact reads
 * and writes, the copy and the default size query rest on the virtual Read, Write and Seek, so
 * they work on either store. The atomic stream is a file stream opened on a temporary file:
 * callers write to it, then Commit renames it over the target, and without a successful Commit the
 * destructor deletes it. Refused system calls become exceptions that carry the text of errno.
 */
#include "Commun/Stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Commun/DiskSync.h"
#include "Commun/Exception.h"
#include "Commun/StreamErrors.h"

namespace oxbrow {

namespace {

// Reads errno at the moment of the call, so the message must be built right after the failed
// system call, before anything else can set errno.
std::string Reason() {
    return std::strerror(errno);
}

std::string CannotCreate(const std::string& path) {
    return "Cannot create file \"" + path + "\". " + Reason();
}

std::string CannotOpen(const std::string& path) {
    return "Cannot open file \"" + path + "\". " + Reason();
}

} // namespace

// ---------------------------------------------------------------------------------------- TStream

int64_t TStream::GetSize() {
    // The size is found by moving to the end, so the old position is noted first and restored
    // afterwards. At position 3 of 10 bytes, the seeks go to 3, 10 and back to 3.
    const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int64_t n = Read(out, count);
        // Read may deliver less than asked, so only a result of 0 or below ends the loop early.
        // The bytes read until then stay in the buffer and the position stays moved.
        if (n <= 0) {
            throw EStreamError("Stream read error");
        }
        out += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        const int64_t n = Write(in, count);
        // A write that makes no progress has to raise here, or the loop would never end.
        if (n <= 0) {
            throw EStreamError("Stream write error");
        }
        in += n;
        count -= n;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Count 0 stands for the whole source, so a caller whose computed length can be 0 must skip
    // the call to copy nothing. An empty source leaves count at 0 and returns 0.
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    const int64_t total = count;
    // Copies in blocks of at most 65536 bytes: 150000 bytes go as 65536, 65536 and 18928.
    std::vector<uint8_t> block(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(count, 1), 65536)));
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(block.size()));
        // Raises when the source ends before count bytes; blocks already copied remain in this
        // stream.
        source.ReadBuffer(block.data(), n);
        WriteBuffer(block.data(), n);
        count -= n;
    }
    return total;
}

// ---------------------------------------------------------------------------------- TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    const int64_t size = GetSize();
    // The position may lie past the end after a Seek; reading there counts as the end and is no
    // error.
    if (count <= 0 || pos_ >= size) {
        return 0;
    }
    const int64_t n = std::min(count, size - pos_);
    std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) {
        return 0;
    }
    const int64_t end = pos_ + count;
    if (end > GetSize()) {
        if (end > static_cast<int64_t>(data_.capacity())) {
            // Grow geometrically: many small writes stay linear in total.
            data_.reserve(
                static_cast<size_t>(std::max<int64_t>(end, static_cast<int64_t>(data_.capacity()) * 2)));
        }
        // resize fills the new bytes with zeros, and that is what fills a gap. With 3 bytes and
        // position 5, writing 1 byte makes end 6, and bytes 3 and 4 stay zero.
        data_.resize(static_cast<size_t>(end));
    }
    std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning:
        base = 0;
        break;
    case TSeekOrigin::soCurrent:
        base = pos_;
        break;
    case TSeekOrigin::soEnd:
        base = GetSize();
        break;
    }
    const int64_t target = base + offset;
    // Tested before pos_ changes, so a refused move leaves the position as it was.
    if (target < 0) {
        throw EStreamError("Invalid stream position");
    }
    pos_ = target;
    return pos_;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) {
        throw EStreamError("Invalid stream size");
    }
    data_.resize(static_cast<size_t>(size));
    // Shrinking pulls the position back to the new end; growing adds zeros and leaves the position
    // alone.
    pos_ = std::min(pos_, size);
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
    TFileStream file(path, TFileMode::fmOpenRead);
    // Collected apart from data_, so a read error halfway keeps the stream's former content and
    // position. Reading runs until nothing more comes and does not depend on a size asked
    // beforehand.
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (;;) {
        const int64_t n = file.Read(block, sizeof block);
        if (n <= 0) {
            break;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    data_ = std::move(bytes);
    pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) const {
    // Saves all the bytes, wherever the position stands.
    WriteWholeFile(path, data_.data(), static_cast<int64_t>(data_.size()));
}

// ------------------------------------------------------------------------------------ TFileStream

TFileStream::TFileStream(const std::string& path, TFileMode mode) : path_(path) {
    switch (mode) {
    case TFileMode::fmCreate:
        // The system narrows the 0666 by the process's umask, and O_CLOEXEC keeps the descriptor
        // out of programs started later. Failure is handled here because creating has its own
        // message.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            throw EFOpenError(CannotCreate(path));
        }
        break;
    case TFileMode::fmOpenRead:
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        break;
    case TFileMode::fmOpenReadWrite:
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        break;
    }
    if (fd_ < 0) {
        throw EFOpenError(CannotOpen(path));
    }
    struct stat st {};
    // The system lets a folder be opened for reading and would fail only at the first read, so
    // folders are refused here.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        // The destructor does not run when this constructor throws, so the descriptor is closed
        // here. errno is set by hand because no call failed with the reason that the message
        // should give.
        fd_ = -1;
        errno = EISDIR;
        throw EFOpenError(CannotOpen(path));
    }
}

// The descriptor now belongs to this object, and the destructor closes it.
TFileStream::TFileStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

TFileStream::~TFileStream() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, out + done, static_cast<size_t>(count - done));
        if (n < 0) {
            // A signal interrupted the call before any byte was moved, so the same read is
            // repeated.
            if (errno == EINTR) {
                continue;
            }
            throw EInOutError("Stream read error: \"" + path_ + "\". " + Reason());
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        // The system may take only part, for instance on a nearly full disk; the next round then
        // writes the rest or gets the reason for the refusal.
        const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw EInOutError("Stream write error: \"" + path_ + "\". " + Reason());
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = SEEK_SET;
    if (origin == TSeekOrigin::soCurrent) {
        whence = SEEK_CUR;
    } else if (origin == TSeekOrigin::soEnd) {
        whence = SEEK_END;
    }
    const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        throw EInOutError("Invalid stream position: \"" + path_ + "\". " + Reason());
    }
    return static_cast<int64_t>(pos);
}

// Asks the descriptor, so unlike the inherited version it never moves the position.
int64_t TFileStream::GetSize() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        throw EInOutError("Stream read error: \"" + path_ + "\". " + Reason());
    }
    return static_cast<int64_t>(st.st_size);
}

void TFileStream::SetSize(int64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        throw EInOutError("Stream write error: \"" + path_ + "\". " + Reason());
    }
    // ftruncate does not move the position. After 5 bytes are written and the size is set to 4,
    // the position would stay at 5, and the next write would leave a zero byte at 4.
    if (Position() > size) {
        Seek(size, TSeekOrigin::soBeginning);
    }
}

void TFileStream::FlushToDisk() {
    // EINVAL and EROFS are how fsync reports a file that does not support syncing, so they are
    // passed over and other failures raise.
    if (!SyncDescriptor(fd_) && errno != EINVAL && errno != EROFS) {
        throw EInOutError("Stream write error: \"" + path_ + "\". " + Reason());
    }
}

// ------------------------------------------------------------------------------ TAtomicFileStream

namespace {

// Creates a new, unused temporary file beside the target; gives its descriptor and name.
std::pair<int, std::string> CreateTemporaryBeside(const std::string& target) {
    // Shared by all threads, so with the process id each call tries a different name: for "f.bin"
    // in process 812 the first is "f.bin.~812-0.tmp". The file must be in the target's folder
    // because rename cannot cross file systems.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tempPath =
            target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        // O_EXCL refuses a name that already exists, such as a leftover of an earlier process with
        // the same id; EEXIST then leads to the next number.
        const int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return {fd, std::move(tempPath)};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw EFOpenError(CannotCreate(target));
}

} // namespace

// Delegates so that the temporary file exists before the base is built, since the base needs both
// its descriptor and its name.
TAtomicFileStream::TAtomicFileStream(const std::string& path)
    : TAtomicFileStream(path, CreateTemporaryBeside(path)) {}

TAtomicFileStream::TAtomicFileStream(const std::string& path, std::pair<int, std::string> temporary)
    : TFileStream(temporary.first, std::move(temporary.second)), target_(path) {}

TAtomicFileStream::~TAtomicFileStream() {
    // Also reached when Commit failed. The base destructor closes the descriptor afterwards, which
    // is fine because POSIX lets an open file be unlinked.
    if (!committed_) {
        ::unlink(FileName().c_str());
    }
}

void TAtomicFileStream::Restart() {
    SetSize(0);
    Seek(0, TSeekOrigin::soBeginning);
}

void TAtomicFileStream::Commit(TCommitSync sync) {
    // The bytes must be on the disk before the rename; otherwise a power cut could leave the
    // target's name on a file with missing content.
    if (sync != TCommitSync::csNone)
        FlushToDisk();
    struct stat st {};
    // Done before the rename, so the target never appears with other permissions. The mask drops
    // the file type: 0100640 becomes 0640. Without an existing target, the temporary file keeps
    // the permissions it was created with.
    if (::stat(target_.c_str(), &st) == 0) {
        ::chmod(FileName().c_str(), st.st_mode & 07777);
    }
    if (::rename(FileName().c_str(), target_.c_str()) != 0) {
        throw EFOpenError(CannotCreate(target_));
    }
    // Set only after the rename: on failure the destructor still removes the temporary file, and
    // on success that name no longer exists.
    committed_ = true;
    // The new name is on the disk too: after a power cut the target is the new file or the old one,
    // never missing or empty.
    if (sync == TCommitSync::csFileAndFolder)
        SyncFolderOf(target_);
}

void WriteWholeFile(const std::string& path, const void* data, int64_t count, TCommitSync sync) {
    // If writing or committing raises before the rename, leaving this scope deletes the temporary
    // file and the old content stays.
    TAtomicFileStream file(path);
    file.WriteBuffer(data, count);
    file.Commit(sync);
}

} // namespace oxbrow
