#pragma once
// Files that respondents upload through the file fields of survey pages: the record, its
// collection with their save forms, and the ".tuf" store that keeps each file's compressed bytes
// in a file of its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/Stream.h"

namespace oxbrow {

class TUploadedFile : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TUploadedFile() = default;

    std::string ClassName() const override;

    // The content becomes the zlib compression (level 9) of the bytes, and StoredSize its length.
    void SetContent(std::span<const uint8_t> bytes);
    // Empties the content; StoredSize stays.
    void SetContent(std::nullptr_t);
    // The content's length when there is content, else StoredSize.
    int32_t GetSize() const;
    std::unique_ptr<TUploadedFile> Clone() const;

    // The tag form carries the content when WithContent is set; the binary form never does.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    TBytes Content;           // the file's bytes compressed with zlib; empty while not loaded
    int32_t StoredSize = -1;  // F: the size of the compressed content
    uint8_t Status = 0;       // S: kept, copied, saved and sent as it is
    std::string Name;         // N: the file's name as the browser gave it
    bool WithContent = false; // D: the tag form carries the content

    // The store file that holds this content as it is (SaveUploadedFiles wrote it there or
    // LoadUploadedFiles read it from there); empty when none is known. Copies keep it; new content
    // (SetContent, LoadFromReader) forgets it.
    const std::string& StoredIn() const { return fStoredIn; }
    void NoteStoredIn(std::string path) const { fStoredIn = std::move(path); }

private:
    mutable std::string fStoredIn;
};

// Uploaded files keyed by the name of the page's file field that sent them.
class TUploadedFileCollec : public TObjectCollection, public IEncodedSerializable {
public:
    // Its users create it owning (ownership 1).
    explicit TUploadedFileCollec(uint8_t ownership = 1) : TObjectCollection(ownership) {}

    std::string ClassName() const override;

    // The file at a position; Exception when the object there is not a TUploadedFile.
    TUploadedFile& FileAt(int position) const;
    // The sum of GetSize over the files.
    int64_t GetTotalSize() const;

    // Writing first gives every file WithContent = WithContents. Reading adds the files read to
    // those already held.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool WithContents = false;
};

// A new owning collection with a Clone of each file under the same keys, in the same order.
std::unique_ptr<TUploadedFileCollec> CloneUploadedFiles(const TUploadedFileCollec& files);

// The count as a decimal string value, then each key as a string value and the file's binary form.
void WriteUploadedFilesBinary(TP_UTF8Writer& writer, const TUploadedFileCollec& files);
// Reads that form, adding each file under its key.
void ReadUploadedFilesBinary(TP_UTF8Reader& reader, TUploadedFileCollec& files);

// The three leading integers of a key made of numbers joined by "_"; parts after the third are
// ignored. False when there are fewer than three parts or one of them is not an integer.
bool ParseUploadKey(std::string_view key, int32_t& first, int32_t& second, int32_t& third);

// Whether the key can name a stored file: one or more runs of decimal digits joined by "_".
bool IsStorableUploadKey(std::string_view key);

// Whether a file name is that of a stored uploaded file (ends with ".tuf").
bool IsUploadedFileName(std::string_view name);

// What the names of one campaign's stored uploaded files begin with: the account, survey and
// campaign ids, each followed by "_" (so that campaign 3's names never begin like campaign 31's).
std::string UploadedFilesPrefix(int32_t accountId, int32_t surveyId, int32_t campaignId);

// The store file of a key: folder (ending with its separator), then the account, survey, campaign
// and respondent-status ids and the key joined by "_", then ".tuf". Exception for a key that
// IsStorableUploadKey refuses.
std::string UploadedFileName(const std::string& folder, int32_t accountId, int32_t surveyId,
                             int32_t campaignId, int32_t statusId, std::string_view key);

// The uncommitted version of a store file: "NEW-" before its bare name, as the local store names
// the versions its commit swaps in.
std::string UploadedFileNewVersion(const std::string& path);

// Writes the content of every file that has one as the new version of its store file
// (UploadedFileNewVersion, whole or not at all), beside the store file that a committed log file
// may still refer to: it takes the store file's name with the commit of the log file that refers
// to it, which also puts its bytes and its name on the disk. A file whose store file or new
// version already holds its content (StoredIn, with the same size and closing bytes on the disk)
// is not written again.
void SaveUploadedFiles(const TUploadedFileCollec& files, int32_t accountId, int32_t surveyId,
                       const std::string& folder, int32_t statusId, int32_t campaignId);
// Gives every file whose store file exists that file's bytes as content.
void LoadUploadedFiles(TUploadedFileCollec& files, int32_t accountId, int32_t surveyId,
                       const std::string& folder, int32_t statusId, int32_t campaignId);

} // namespace oxbrow
