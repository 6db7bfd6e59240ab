/*
 * Writes and reads the store's coded files, and on top of that the status log of one campaign with
 * its uploaded files. WriteStoreFile and ReadStoreFile set up the stream and the coding layers and
 * hand them to a callback that knows the content. Saving produces new versions, which become
 * current through a separate commit, while LoadStatusLogFile reads the current names. Uploads live
 * in files of their own, so a log can be read, counted or searched for upload names without
 * loading their content.
 */
#include "session/StoreFiles.h"

#include "Commun/AnsiCoder.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UploadedFile.h"
#include "session/LocalStore.h"
#include "session/StoreFileSystem.h"

namespace oxbrow {

namespace {

// Saving, loading and listing share this test, so they agree on which entries have upload files.
// Status may be null and is checked before it is used.
bool CarriesUploads(const TLogRespondentStatus& entry) {
    return entry.Mode != lsmDelete && entry.Status && entry.Status->UploadedFiles();
}

} // namespace

void WriteStoreFile(const std::string& path, const std::function<void(TAnsiEncodeWriter&)>& write) {
    // If the callback throws, Commit is not reached and the target stays as it was.
    TAtomicFileStream stream(path);
    {
        TP_UTF8Writer values(stream, StoreFileBufferSize);
        TAnsiEncodeWriter writer(values);
        write(writer);
        // The coded text must reach the stream before the commit; the inner block then ends both
        // writers while the stream still exists.
        writer.FlushBuffer();
    }
    // Nothing relies on a new version before the commit that swaps it in, which puts its bytes and
    // its name on the disk first.
    stream.Commit(TCommitSync::csNone);
}

int32_t ReadStoreCount(TAnsiDecodeReader& reader, const std::string& text, int64_t minItemSize) {
    const int32_t count = StrToInt(text);
    reader.Reader().CheckCount(count, minItemSize);
    return count;
}

void ReadStoreFile(const std::string& path, const std::function<void(TAnsiDecodeReader&)>& read) {
    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
    } catch (const EStreamError&) {
        // The wait goes through the replaceable file system, so a test can avoid it. Only opening
        // is retried; an error raised while reading goes straight to the caller.
        StoreFileSystem().Sleep(50);
        stream = std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
    }
    TP_UTF8Reader values(*stream, StoreFileBufferSize);
    TAnsiDecodeReader reader(values);
    read(reader);
}

void SaveStatusLogFile(const std::string& dataFolder, int32_t R, int32_t S, int32_t C,
                       const TObjectCollection& entries) {
    // Uploads come first: if one cannot be written, the exception leaves no new log version that
    // refers to it.
    for (int i = 0; i < entries.Count(); ++i) {
        const TLogRespondentStatus& entry = TLogRespondentStatusCollection::EntryAt(entries, i);
        if (CarriesUploads(entry))
            SaveUploadedFiles(*entry.Status->UploadedFiles(), R, S, dataFolder, entry.StatusID, C);
    }
    WriteStoreFile(dataFolder + NewVersionName(LogFileName(R, S, C)), [&](TAnsiEncodeWriter& writer) {
        writer.WriteCodedString(IntToStr(entries.Count()));
        for (int i = 0; i < entries.Count(); ++i) {
            writer.WriteCodedString(entries.KeyAt(i));
            TLogRespondentStatusCollection::EntryAt(entries, i).SaveToWriter(writer);
        }
    });
}

namespace {

// Reads the entries without their upload content, which is enough for counting and for collecting
// names.
TStatusLogEntries ReadStatusLogEntries(const std::string& path) {
    TStatusLogEntries entries;
    ReadStoreFile(path, [&](TAnsiDecodeReader& reader) {
        const int32_t count = ReadStoreCount(reader, reader.ReadCodedString(), MinStoreItemSize);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            auto entry = std::make_unique<TLogRespondentStatus>();
            entry->LoadFromReader(reader);
            // A vector of pairs keeps the file's order, and would keep a repeated key as well.
            entries.emplace_back(std::move(key), std::move(entry));
        }
    });
    return entries;
}

} // namespace

TStatusLogEntries LoadStatusLogFile(const std::string& dataFolder, int32_t R, int32_t S, int32_t C) {
    TStatusLogEntries entries = ReadStatusLogEntries(dataFolder + LogFileName(R, S, C));
    for (auto& [key, entry] : entries)
        if (CarriesUploads(*entry))
            LoadUploadedFiles(*entry->Status->UploadedFiles(), R, S, dataFolder, entry->StatusID, C);
    return entries;
}

size_t CountStatusLogFileEntries(const std::string& path) { return ReadStatusLogEntries(path).size(); }

std::set<std::string> UploadedFilesOfLogFile(const std::string& path, int32_t R, int32_t S, int32_t C) {
    std::set<std::string> names;
    // A missing log means no uploads; without this test ReadStoreFile would wait, try again and
    // raise.
    if (!StoreFileSystem().FileExists(path))
        return names;
    for (const auto& [key, entry] : ReadStatusLogEntries(path)) {
        if (!CarriesUploads(*entry))
            continue;
        const TUploadedFileCollec& files = *entry->Status->UploadedFiles();
        for (int i = 0; i < files.Count(); ++i)
            if (IsStorableUploadKey(files.KeyAt(i)))
                names.insert(UploadedFileName("", R, S, C, entry->StatusID, files.KeyAt(i)));
    }
    return names;
}

} // namespace oxbrow
