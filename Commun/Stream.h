#pragma once
// Byte streams: the abstract stream, a growable memory stream, a file stream and a file that is
// written whole or not at all.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace oxbrow {

// A byte array as the model passes it around.
using TBytes = std::vector<uint8_t>;

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t GetSize();
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    // Reads or writes exactly count bytes, or raises EStreamError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source's position (the whole source from 0 when count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    // A position before the start raises EStreamError; one past the end is allowed (a write
    // there fills the gap with zeros).
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;
    void Clear();

    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t>& Bytes() { return data_; }
    void LoadFromFile(const std::string& path);
    // Written whole or not at all (see TAtomicFileStream).
    void SaveToFile(const std::string& path) const;

private:
    std::vector<uint8_t> data_;
    int64_t pos_ = 0;
};

enum class TFileMode { fmCreate, fmOpenRead, fmOpenReadWrite };

class TFileStream : public TStream {
public:
    // fmCreate creates the file or empties an existing one. EStreamError when it cannot open:
    // 'Cannot create file "<path>". <reason>' or 'Cannot open file "<path>". <reason>'.
    TFileStream(const std::string& path, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    int64_t Read(void* buffer, int64_t count) override; // EStreamError on an input-output error
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override;
    void SetSize(int64_t size) override;
    // Asks the system to put the written bytes on the disk.
    void FlushToDisk();
    const std::string& FileName() const { return path_; }

protected:
    // Takes over an open descriptor.
    TFileStream(int fd, std::string path);

private:
    int fd_ = -1;
    std::string path_;
};

// What TAtomicFileStream::Commit puts on the disk before it returns: the bytes and then the new
// name (the folder's entries), the bytes only (the caller syncs the folder later, together with
// other names), or nothing (the caller puts the bytes and the name on the disk itself before
// anything relies on them).
enum class TCommitSync { csFileAndFolder, csFile, csNone };

// A file written whole or not at all: the bytes go to a new temporary file in the target's
// folder, and Commit puts it in place of the target in one step (keeping an existing target's
// permissions). Destroyed without Commit, the temporary file is removed and the target is left
// as it was.
class TAtomicFileStream : public TFileStream {
public:
    // EStreamError 'Cannot create file "<path>". <reason>' when the temporary file cannot be made.
    explicit TAtomicFileStream(const std::string& path);
    ~TAtomicFileStream() override;
    // Empties the temporary file, for a fresh start.
    void Restart();
    // Flushes to disk (as asked) and renames over the target; EStreamError when that fails.
    void Commit(TCommitSync sync = TCommitSync::csFileAndFolder);

private:
    TAtomicFileStream(const std::string& path, std::pair<int, std::string> temporary);
    std::string target_;
    bool committed_ = false;
};

// Writes the bytes into the file through a TAtomicFileStream, committed with the given sync.
void WriteWholeFile(const std::string& path, const void* data, int64_t count,
                    TCommitSync sync = TCommitSync::csFileAndFolder);

} // namespace oxbrow
