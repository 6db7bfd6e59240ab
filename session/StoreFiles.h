#pragma once
// Writing and reading the coded store files, and the pending status-log file of one campaign.
//
// A store file is a plain sequence of tag-form items written through the coded writer over a
// value writer with a 1024-byte buffer. A new version is written whole or not at all, so that a
// commit never swaps in a half-written file.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace oxbrow {

class TAnsiEncodeWriter;
class TAnsiDecodeReader;
class TLogRespondentStatus;
class TObjectCollection;

inline constexpr int StoreFileBufferSize = 1024;

// Writes the file anew through `write`; the file appears only once everything is written and
// flushed. Raises when it cannot be written; an existing file is then left as it was. The file is
// a new version: its bytes go on the disk with the commit that swaps it in (CommitNewFiles).
void WriteStoreFile(const std::string& path, const std::function<void(TAnsiEncodeWriter&)>& write);
// Opens the file for reading (once more after 50 ms when that fails; a second failure raises)
// and hands the reader to `read`.
void ReadStoreFile(const std::string& path, const std::function<void(TAnsiDecodeReader&)>& read);

// A keyed entry takes at least this many bytes: its key alone is a type byte and a length.
inline constexpr int64_t MinStoreItemSize = 2;

// The count a store file gives in text, checked against the bytes left in the reader for items
// of at least minItemSize bytes each: EReadError (before anything is made for the items) when
// they cannot fit, or when it is negative; EConvertError when the text is no number.
int32_t ReadStoreCount(TAnsiDecodeReader& reader, const std::string& text, int64_t minItemSize);

// The log file of campaign C of survey S of the account R, as a new version in the data folder:
// coded count n, then n times a coded entry key and the entry's tag form, in the log's order.
// The entries are the TLogRespondentStatus objects of the campaign's pending log, keyed by
// status id in decimal. Each entry that is not a deletion and carries a status has that status's
// uploaded files written to their ".tuf" files first.
void SaveStatusLogFile(const std::string& dataFolder, int32_t R, int32_t S, int32_t C,
                       const TObjectCollection& entries);

using TStatusLogEntries = std::vector<std::pair<std::string, std::unique_ptr<TLogRespondentStatus>>>;

// The current log file's pairs, in file order; each entry that is not a deletion and carries a
// status gets the content of that status's uploaded files from their ".tuf" files.
TStatusLogEntries LoadStatusLogFile(const std::string& dataFolder, int32_t R, int32_t S, int32_t C);

// How many entries the log file (by its full name) holds, each read whole. Raises when it cannot
// be read.
size_t CountStatusLogFileEntries(const std::string& path);
// The bare names of the ".tuf" files that the entries of a log file (any version, by its full
// name) refer to; empty when the file does not exist. Raises when it cannot be read.
std::set<std::string> UploadedFilesOfLogFile(const std::string& path, int32_t R, int32_t S, int32_t C);

} // namespace oxbrow
