/*
 * Checks the store files on real temporary folders: the exact bytes of a status log, its uploads
 * before and after the commit, and what remains when a write or an open fails. The first test
 * saves a log, compares it with bytes built by hand, commits and loads it back. The second
 * interrupts a rewrite and then looks at the whole folder, not just at the target file.
 */
#include "session/StoreFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/ObjectCollection.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UploadedFile.h"
#include "session/LocalStore.h"
#include "tests/support/LocalStoreFixture.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// A campaign's pending log; the entries are freed with it.
struct TPendingLog {
    TObjectCollection Entries{1};
};

TEST(StoreFiles, StatusLogFileBytesAndUploads) {
    storetest::TStoreFolders folders;
    TPendingLog log;
    auto status = std::make_shared<TRespondentStatus>(10);
    auto upload = std::make_unique<TUploadedFile>();
    const std::string picture = "picture bytes";
    upload->SetContent(std::span(reinterpret_cast<const uint8_t*>(picture.data()), picture.size()));
    status->GetOrCreateUploadedFiles().Add("12_3_4", upload.release());
    // Entry 10 is added before entry 9, so a writer that sorted by number would fail the
    // comparison below.
    log.Entries.Add("10", TLogRespondentStatus::CreateEntry(-1, 10, 3, lsmUpdate, status).release());
    // A deletion has no status, so this entry also covers the null pointer that saving must step
    // over.
    log.Entries.Add("9", TLogRespondentStatus::CreateEntry(-1, 9, 3, lsmDelete, nullptr).release());

    SaveStatusLogFile(folders.Data, 5, 12, 3, log.Entries);

    // The count comes first, then each key followed by its entry: two entries give "$2", and the
    // first key gives "$10".
    TBytes expected = Strs({"$2", "$10"});
    Raw(expected, WrittenEncoded(TLogRespondentStatusCollection::EntryAt(log.Entries, 0)));
    Str(expected, "$9");
    Raw(expected, WrittenEncoded(TLogRespondentStatusCollection::EntryAt(log.Entries, 1)));
    EXPECT_EQ(expected, LoadFileToBytes(folders.Data + "NEW-LRS5-12-3.srz", true));
    // The upload is written as a new version too, beside any committed one.
    const std::string tuf = UploadedFileName(folders.Data, 5, 12, 3, 10, "12_3_4");
    EXPECT_TRUE(std::filesystem::exists(UploadedFileNewVersion(tuf))) << tuf;
    EXPECT_FALSE(std::filesystem::exists(tuf)) << tuf;

    // LoadStatusLogFile opens the name without the "NEW-" prefix, so the new versions have to be
    // swapped in first.
    CommitNewFiles(folders.Data);
    TStatusLogEntries read = LoadStatusLogFile(folders.Data, 5, 12, 3);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("10", read[0].first);
    EXPECT_EQ(lsmUpdate, read[0].second->Mode);
    ASSERT_TRUE(read[0].second->Status && read[0].second->Status->UploadedFiles());
    const TUploadedFile& file = read[0].second->Status->UploadedFiles()->FileAt(0);
    // The loaded content is in compressed form and has to be unpacked before it can be compared
    // with the original bytes.
    EXPECT_EQ(DecompressBytes(file.Content), TBytes(picture.begin(), picture.end()));
    EXPECT_EQ("9", read[1].first);
    EXPECT_EQ(lsmDelete, read[1].second->Mode);
}

// A new version that fails part way is never left behind for the commit to swap in.
TEST(StoreFiles, NewVersionIsWrittenWholeOrNotAtAll) {
    storetest::TStoreFolders folders;
    const std::string path = folders.Data + "NEW-UA5.srz";
    WriteStoreFile(path, [](TAnsiEncodeWriter& writer) { writer.WriteCodedString("first"); });
    const TBytes first = LoadFileToBytes(path, true);

    EXPECT_THROW(WriteStoreFile(path,
                                [](TAnsiEncodeWriter& writer) {
                                    writer.WriteCodedString("second");
                                    // Thrown after "second" was handed to the writer, so the
                                    // failure comes part way through the content.
                                    throw Exception("stopped");
                                }),
                 Exception);
    EXPECT_EQ(first, LoadFileToBytes(path, true));
    // Comparing the complete folder listing also proves that no temporary file was left behind.
    EXPECT_EQ((std::map<std::string, std::string>{{"NEW-UA5.srz", std::string(first.begin(), first.end())}}),
              storetest::FolderFiles(folders.Data));

    std::string text;
    ReadStoreFile(path, [&](TAnsiDecodeReader& reader) { text = reader.ReadCodedString(); });
    EXPECT_EQ("first", text);
    storetest::TCrashingFileSystem noWaits;
    // Only "NEW-UA5.srz" exists, so both attempts to open "UA5.srz" fail. The wait between them
    // goes to the file system installed here, and the second failure reaches the caller.
    storetest::TFileSystemScope scope(noWaits);
    EXPECT_THROW(ReadStoreFile(folders.Data + "UA5.srz", [](TAnsiDecodeReader&) {}), EStreamError);
}

} // namespace
} // namespace oxbrow
