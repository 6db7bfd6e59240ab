/*
 * Holds uploaded files with their compressed content, carries them in text and binary form, and
 * keeps the content in one store file per upload. The text form can include the content; the
 * binary form has just the descriptive fields, and the content is then fetched from the store by
 * name. Store names are built from account, survey, campaign, status and the file's key, which
 * must consist of numbers joined by underscores. Saving writes beside the store file under a NEW-
 * name and notes the store path in the object; that note, dropped when the content is replaced,
 * lets a later save skip content already on disk.
 */
#include "respondents/UploadedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// Empty parts are kept: "3__5" gives "3", "" and "5", and an empty key gives one empty part. The
// views point into the key's characters, which must outlive the result.
std::vector<std::string_view> SplitKey(std::string_view key) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = key.find('_', start);
        if (end == std::string_view::npos) {
            parts.push_back(key.substr(start));
            return parts;
        }
        parts.push_back(key.substr(start, end - start));
        start = end + 1;
    }
}

// Whether the store file holds the file's content as it is: the file noted it was stored there,
// and the store file has the content's size and closing bytes (the zlib stream's checksum of the
// whole). One status and a few bytes read, never the whole file.
// Whether the file at `at` (the store file `path` itself unless given) holds the content of a
// file stored under `path`.
bool HoldsContent(const std::string& path, const TUploadedFile& file, const std::string& at = {}) {
    // Without the note of this very path the disk is not consulted, so a file that merely has the
    // same size and ending does not count as a match.
    if (file.StoredIn() != path || file.Content.empty())
        return false;
    const int fd = ::open((at.empty() ? path : at).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    uint8_t tail[8];
    const size_t size = file.Content.size();
    // Content shorter than the buffer is compared whole: with 5 bytes the read starts at offset 0,
    // with 1000 it covers the 8 bytes from 992.
    const size_t count = std::min(size, sizeof tail);
    // The order of the tests matters: size and file type are known to fit before the tail is read,
    // and the comparison runs only on a complete read, so no uninitialized bytes are looked at.
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) == size &&
                ::pread(fd, tail, count, static_cast<off_t>(size - count)) == static_cast<ssize_t>(count) &&
                std::memcmp(tail, file.Content.data() + (size - count), count) == 0;
    ::close(fd);
    return same;
}

bool IsFile(const std::string& path) {
    // The overload with an error code reports a failed status call without throwing, and such a
    // path counts as no file.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

// ------------------------------------------------------------------------------- TUploadedFile

std::string TUploadedFile::ClassName() const {
    return "TUploadedFile";
}

void TUploadedFile::SetContent(std::span<const uint8_t> bytes) {
    Content = CompressBytes(bytes);
    // The size kept is that of the compressed bytes, the same measure GetSize takes from the
    // content.
    StoredSize = static_cast<int32_t>(Content.size());
    // The store file named by the note may hold the former bytes; with the note gone, the next
    // save writes the new ones.
    fStoredIn.clear();
}

void TUploadedFile::SetContent(std::nullptr_t) {
    // StoredSize stays, so GetSize still reports the size after the content has been released.
    Content.clear();
    fStoredIn.clear();
}

int32_t TUploadedFile::GetSize() const {
    return Content.empty() ? StoredSize : static_cast<int32_t>(Content.size());
}

std::unique_ptr<TUploadedFile> TUploadedFile::Clone() const {
    return std::make_unique<TUploadedFile>(*this);
}

void TUploadedFile::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("F", StoredSize);
    properties.SetInteger("S", Status);
    properties.SetString("N", Name);
    properties.SetBoolean("D", WithContent);
    properties.SaveToWriter(writer);
    // The D property written above tells the reader whether a byte count and the raw bytes follow,
    // so the two must agree.
    if (WithContent) {
        writer.WriteCodedString(IntToStr(static_cast<int64_t>(Content.size())));
        writer.WriteBytes(Content.data(), static_cast<int64_t>(Content.size()));
    }
}

void TUploadedFile::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t storedSize = properties.GetInteger("F", 0);
    const auto status = static_cast<uint8_t>(properties.GetInteger("S", 0));
    std::string name = properties.GetString("N", "");
    const bool withContent = properties.GetBoolean("D", false);
    if (withContent) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        // The count comes from the data, so it is checked against the reader before a buffer of
        // that size is allocated.
        reader.Reader().CheckCount(count, 1);
        TBytes content(static_cast<size_t>(count));
        reader.ReadBytes(content.data(), count);
        Content = std::move(content);
    }
    StoredSize = storedSize;
    Status = status;
    Name = std::move(name);
    WithContent = withContent;
    // Loaded fields say nothing about a store file, so an earlier note must not make a save skip
    // its write.
    fStoredIn.clear();
}

void TUploadedFile::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(StoredSize);
    writer.WriteInteger(Status);
    writer.WriteString(Name);
    // The flag is written but no content follows it, unlike in the text form.
    writer.WriteBoolean(WithContent);
}

void TUploadedFile::ReadBinary(TP_UTF8Reader& reader) {
    // Read aside: a failed read leaves the file as it was.
    const int32_t storedSize = reader.ReadInteger();
    const auto status = static_cast<uint8_t>(reader.ReadInteger());
    std::string name = reader.ReadString();
    // This is the last read, and the assignments after it cannot throw, so the four members change
    // together or not at all.
    WithContent = reader.ReadBoolean();
    StoredSize = storedSize;
    Status = status;
    Name = std::move(name);
}

// ------------------------------------------------------------------------- TUploadedFileCollec

std::string TUploadedFileCollec::ClassName() const {
    return "TUploadedFileCollec";
}

TUploadedFile& TUploadedFileCollec::FileAt(int position) const {
    // The cast gives null for a null entry as well as for an object of another type; both end in
    // the exception.
    auto* file = dynamic_cast<TUploadedFile*>(ObjectAt(position));
    if (file == nullptr) {
        throw Exception("No uploaded file under the key \"" + KeyAt(position) + "\"");
    }
    return *file;
}

int64_t TUploadedFileCollec::GetTotalSize() const {
    int64_t total = 0;
    for (int i = 0; i < Count(); ++i) {
        total += FileAt(i).GetSize();
    }
    return total;
}

void TUploadedFileCollec::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // This pass changes the held files although the method is const, and the flag stays set
    // afterwards. It also runs FileAt on all entries before the first output, so an entry of the
    // wrong type throws before anything is written.
    for (int i = 0; i < Count(); ++i) {
        FileAt(i).WithContent = WithContents;
    }
    writer.WriteCodedString(IntToStr(Count()));
    for (int i = 0; i < Count(); ++i) {
        writer.WriteCodedString(KeyAt(i));
        FileAt(i).SaveToWriter(writer);
    }
}

namespace {

using TReadFiles = std::vector<std::pair<std::string, std::unique_ptr<TUploadedFile>>>;

// Adds the files read whole to those held.
void AddReadFiles(TUploadedFileCollec& files, TReadFiles& read) {
    for (auto& [key, file] : read) {
        // The raw pointer passes to the collection here; until then the unique_ptr frees the file
        // if reading stops halfway.
        files.Add(std::move(key), file.release());
    }
}

} // namespace

void TUploadedFileCollec::LoadFromReader(TAnsiDecodeReader& reader) {
    // Read aside: a failed read adds nothing.
    const int32_t count = StrToInt(reader.ReadCodedString());
    TReadFiles read;
    // The list grows as entries arrive, so a large count alone allocates nothing, and a count of
    // zero or less reads no entries.
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto file = std::make_unique<TUploadedFile>();
        file->LoadFromReader(reader);
        read.emplace_back(std::move(key), std::move(file));
    }
    AddReadFiles(*this, read);
}

std::unique_ptr<TUploadedFileCollec> CloneUploadedFiles(const TUploadedFileCollec& files) {
    auto copy = std::make_unique<TUploadedFileCollec>(1);
    for (int i = 0; i < files.Count(); ++i) {
        copy->Add(files.KeyAt(i), files.FileAt(i).Clone().release());
    }
    return copy;
}

void WriteUploadedFilesBinary(TP_UTF8Writer& writer, const TUploadedFileCollec& files) {
    // The count goes out as a string, not as an integer value, and ReadUploadedFilesBinary expects
    // it that way.
    writer.WriteString(IntToStr(files.Count()));
    for (int i = 0; i < files.Count(); ++i) {
        const TUploadedFile& file = files.FileAt(i);
        writer.WriteString(files.KeyAt(i));
        file.WriteBinary(writer);
    }
}

void ReadUploadedFilesBinary(TP_UTF8Reader& reader, TUploadedFileCollec& files) {
    const int32_t count = StrToInt(reader.ReadString());
    TReadFiles read;
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadString();
        auto file = std::make_unique<TUploadedFile>();
        file->ReadBinary(reader);
        read.emplace_back(std::move(key), std::move(file));
    }
    AddReadFiles(files, read);
}

// ------------------------------------------------------------------------------ Keys and store

bool ParseUploadKey(std::string_view key, int32_t& first, int32_t& second, int32_t& third) {
    const std::vector<std::string_view> parts = SplitKey(key);
    // Parts after the third are ignored: "12_5_3_9" yields 12, 5 and 3.
    if (parts.size() < 3) {
        return false;
    }
    int32_t values[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!TryStrToInt(parts[i], values[i])) {
            return false;
        }
    }
    // The results are assigned after all three parts have parsed, so a refused key leaves the
    // caller's variables untouched.
    first = values[0];
    second = values[1];
    third = values[2];
    return true;
}

// Stricter than ParseUploadKey about characters, as a minus sign, slash or dot is refused, but not
// about the number of parts: "12_5" passes here and fails there. An empty key fails through its
// one empty part.
bool IsStorableUploadKey(std::string_view key) {
    for (std::string_view part : SplitKey(key)) {
        if (part.empty()) {
            return false;
        }
        for (char c : part) {
            if (c < '0' || c > '9') {
                return false;
            }
        }
    }
    return true;
}

namespace {

constexpr std::string_view UploadedFileExtension = ".tuf";

} // namespace

bool IsUploadedFileName(std::string_view name) {
    // The bare extension is not a name. A NEW- version does match, since it keeps the same ending.
    return name.size() > UploadedFileExtension.size() && name.ends_with(UploadedFileExtension);
}

std::string UploadedFilesPrefix(int32_t accountId, int32_t surveyId, int32_t campaignId) {
    // The closing underscore separates campaign 3 from campaign 31: "7_12_3_" does not begin a
    // name that starts with "7_12_31_".
    return IntToStr(accountId) + "_" + IntToStr(surveyId) + "_" + IntToStr(campaignId) + "_";
}

std::string UploadedFileNewVersion(const std::string& path) {
    // The mark goes before the last path component, so the new version stays in the same folder:
    // "store/7_12.tuf" becomes "store/NEW-7_12.tuf". A path without a slash gets it at the front.
    const size_t slash = path.find_last_of('/');
    const size_t bare = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, bare) + "NEW-" + path.substr(bare);
}

std::string UploadedFileName(const std::string& folder, int32_t accountId, int32_t surveyId,
                             int32_t campaignId, int32_t statusId, std::string_view key) {
    if (!IsStorableUploadKey(key)) {
        throw Exception("Invalid uploaded file key \"" + std::string(key) +
                        "\": only numbers joined by \"_\" can name a stored file");
    }
    // The folder is put in front as it stands and has to end with its slash. Folder "store/",
    // account 7, survey 12, campaign 3, status 0 and key "4_1_2" give "store/7_12_3_0_4_1_2.tuf".
    return folder + UploadedFilesPrefix(accountId, surveyId, campaignId) + IntToStr(statusId) + "_" +
           std::string(key) + std::string(UploadedFileExtension);
}

// Status comes before campaign in this parameter list, but after it in UploadedFileName; both are
// int32_t, so a swap would compile and produce wrong names.
void SaveUploadedFiles(const TUploadedFileCollec& files, int32_t accountId, int32_t surveyId,
                       const std::string& folder, int32_t statusId, int32_t campaignId) {
    // Every name is checked before anything is written.
    std::vector<std::pair<std::string, const TUploadedFile*>> targets;
    for (int i = 0; i < files.Count(); ++i) {
        const auto* file = dynamic_cast<const TUploadedFile*>(files.ObjectAt(i));
        // Files without content are passed over, so one whose bytes were not loaded does not
        // overwrite its store file with nothing.
        if (file != nullptr && !file->Content.empty()) {
            targets.emplace_back(
                UploadedFileName(folder, accountId, surveyId, campaignId, statusId, files.KeyAt(i)), file);
        }
    }
    for (const auto& [path, file] : targets) {
        const std::string written = UploadedFileNewVersion(path);
        // The content may already be in the store file or still waiting in its NEW- version from
        // an earlier save; in both cases nothing is written.
        if (HoldsContent(path, *file) || HoldsContent(path, *file, written))
            continue;
        // Never over the store file itself: until the commit, a committed log file may refer to
        // the content it holds (an earlier upload under the same question).
        WriteWholeFile(written, file->Content.data(), static_cast<int64_t>(file->Content.size()), TCommitSync::csNone);
        // The note carries the final path, not the NEW- one, because HoldsContent compares against
        // the final path wherever it looks for the bytes.
        file->NoteStoredIn(path);
    }
}

void LoadUploadedFiles(TUploadedFileCollec& files, int32_t accountId, int32_t surveyId,
                       const std::string& folder, int32_t statusId, int32_t campaignId) {
    std::vector<std::pair<std::string, TUploadedFile*>> sources;
    for (int i = 0; i < files.Count(); ++i) {
        if (auto* file = dynamic_cast<TUploadedFile*>(files.ObjectAt(i))) {
            // All names are built first, so a key that cannot name a file throws before any
            // content is replaced.
            sources.emplace_back(
                UploadedFileName(folder, accountId, surveyId, campaignId, statusId, files.KeyAt(i)), file);
        }
    }
    for (const auto& [path, file] : sources) {
        // An entry without a store file keeps the content it had, and this is not reported as an
        // error.
        if (IsFile(path)) {
            file->Content = LoadFileToBytes(path, true);
            // Content just read matches the store file, so saving it again under the same name
            // needs no write.
            file->NoteStoredIn(path);
        }
    }
}

} // namespace oxbrow
