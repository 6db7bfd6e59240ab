#include "session/StoreBackup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Commun/ObjectCollection.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UploadedFile.h"
#include "session/LocalStore.h"
#include "session/StoreFiles.h"
#include "tests/support/LocalStoreFixture.h"

namespace oxbrow {
namespace {

using namespace storetest;
using TFiles = std::map<std::string, std::string>;

const TFiles Store = {
    {"UA5.srz", "ua"},          {"~UA5.srz", "ua-previous"},  {"NEW-UA5.srz", "ua-new"},
    {"NEW-OXI.srz", "oxi-new"}, {"5_12_3_7_k.tuf", "upload"}, {"old.zip", "z"},
};

void PutFiles(const std::string& folder, const TFiles& files) {
    for (const auto& [name, content] : files)
        PutFile(folder + name, content);
}

TFiles Without(TFiles files, std::initializer_list<const char*> names) {
    for (const char* name : names)
        files.erase(name);
    return files;
}

// A new log file of campaign 3 of survey 12 of account 5 whose entries carry an upload under the
// key "1" for each of the statuses.
void PutNewLogFileWithUploads(const std::string& folder, std::initializer_list<int32_t> statuses) {
    TObjectCollection entries(1);
    for (int32_t id : statuses) {
        auto status = std::make_shared<TRespondentStatus>(id);
        auto file = std::make_unique<TUploadedFile>();
        file->Content = {'p', 'i', 'c', static_cast<uint8_t>('0' + id)};
        status->GetOrCreateUploadedFiles().Add("1", file.release());
        entries.Add(std::to_string(id), TLogRespondentStatus::CreateEntry(-1, id, 3, lsmUpdate, status).release());
    }
    SaveStatusLogFile(folder, 5, 12, 3, entries);
}

// The part backup takes the uncommitted files out of the store: it holds them with the uploads that
// only the new log files refer to, and none of the uploads that stay in the store for the committed
// log files.
TEST(StoreBackup, PartBackupArchivesTheStoreFilesAndTheUploadsOnlyItsNewLogFilesReferTo) {
    TStoreFolders folders;
    PutNewLogFileWithUploads(folders.Data, {8});
    CommitNewFiles(folders.Data);
    PutFiles(folders.Data, Store);
    // The uploads are written beside the committed ones, as new versions.
    PutNewLogFileWithUploads(folders.Data, {8, 9});
    // A new log file that cannot be read keeps every upload of its campaign.
    PutFile(folders.Data + "NEW-LRS5-12-4.srz", "damaged");
    PutFile(folders.Data + "5_12_4_2_1.tuf", "campaign-4");
    const TFiles written = FolderFiles(folders.Data);
    ASSERT_EQ(1u, written.count("5_12_3_8_1.tuf"));
    ASSERT_EQ(1u, written.count("NEW-5_12_3_9_1.tuf"));
    MakePartBackup(folders.Data, folders.Archive);

    const TFiles archives = FolderFiles(folders.Archive);
    ASSERT_EQ(1u, archives.size());
    const std::string archive = folders.Archive + archives.begin()->first;
    EXPECT_EQ(Without(written, {"old.zip", "5_12_3_7_k.tuf", "5_12_3_8_1.tuf"}), ZipFiles(archive));
    EXPECT_EQ(Without(written, {"NEW-UA5.srz", "NEW-OXI.srz", "NEW-LRS5-12-3.srz", "NEW-LRS5-12-4.srz",
                                "NEW-5_12_3_8_1.tuf", "NEW-5_12_3_9_1.tuf"}),
              FolderFiles(folders.Data));
}

TEST(StoreBackup, FullBackupDropsEveryStoreFile) {
    TStoreFolders folders;
    PutFiles(folders.Data, Store);
    MakeFullBackup(folders.Data, folders.Archive);
    EXPECT_EQ(Without(Store, {"old.zip"}), ZipFiles(folders.Archive + "BCK-QX_2024-03-05-07-08-09_Full.zip"));
    EXPECT_EQ((TFiles{{"5_12_3_7_k.tuf", "upload"}, {"old.zip", "z"}}), FolderFiles(folders.Data));

    // An empty folder still gives a readable archive.
    std::filesystem::create_directory(folders.Root + "empty");
    std::string name = MakeBackupZip(folders.Root + "empty/", "Full", folders.Archive, true);
    EXPECT_TRUE(ZipFiles(name).empty());
}

// Two backups within one second must not share a name: the later one waits for the next second,
// and when the clock does not move it fails before it deletes anything.
TEST(StoreBackup, DatedArchiveNeverReplacesAnEarlierOne) {
    TStoreFolders folders;
    PutFiles(folders.Data, Store);
    TCrashingFileSystem noWaits;
    TFileSystemScope scope(noWaits);
    TStoreFolders::Frozen = true;
    const std::string first = MakeBackupZip(folders.Data, "Part", folders.Archive, true);
    EXPECT_EQ(folders.Archive + "BCK-QX_2024-03-05-07-08-09_Part.zip", first);
    PutFile(folders.Data + "UA5.srz", "ua-changed");

    EXPECT_THROW(MakePartBackup(folders.Data, folders.Archive), ELocalStoreError);
    EXPECT_EQ("ua", ZipFiles(first).at("UA5.srz"));
    EXPECT_TRUE(std::filesystem::exists(folders.Data + "NEW-UA5.srz"));

    TStoreFolders::Frozen = false;
    MakePartBackup(folders.Data, folders.Archive);
    EXPECT_EQ("ua", ZipFiles(first).at("UA5.srz"));
    EXPECT_EQ("ua-changed", ZipFiles(folders.Archive + "BCK-QX_2024-03-05-07-08-10_Part.zip").at("UA5.srz"));
}

TEST(StoreBackup, PruneKeepsTheNineHighestNames) {
    TStoreFolders folders;
    const std::vector<std::string> dated = {
        "BCK-QX_2024-01-01-10-00-00_Full.zip", "BCK-QX_2024-01-02-10-00-00_Part.zip",
        "bck-qx_2024-01-03-10-00-00_Part.zip", "BCK-QX_2024-01-04-10-00-00_Full.zip",
        "BCK-QX_2024-01-05-10-00-00_Part.zip", "BCK-QX_2024-01-06-10-00-00_Part.zip",
        "BCK-QX_2024-01-07-10-00-00_Part.zip", "BCK-QX_2024-01-08-10-00-00_Full.zip",
        "BCK-QX_2024-01-09-10-00-00_Part.zip",
    };
    for (const std::string& name : dated)
        PutFile(folders.Archive + name, "");
    for (const char* other : {"~BCK-QX_2000-01-01-00-00-00_Part.zip", "NEW-a.zip", "notes.txt"})
        PutFile(folders.Archive + other, "");

    PruneBackupZips(folders.Archive); // nine: nothing goes
    EXPECT_EQ(12u, FolderFiles(folders.Archive).size());

    PutFile(folders.Archive + "BCK-QX_2024-01-10-10-00-00_Part.zip", "");
    PruneBackupZips(folders.Archive);
    TFiles left = FolderFiles(folders.Archive);
    EXPECT_EQ(0u, left.count("BCK-QX_2024-01-01-10-00-00_Full.zip"));
    EXPECT_EQ(1u, left.count("bck-qx_2024-01-03-10-00-00_Part.zip"));
    EXPECT_EQ(1u, left.count("~BCK-QX_2000-01-01-00-00-00_Part.zip"));
    EXPECT_EQ(1u, left.count("NEW-a.zip"));
    EXPECT_EQ(12u, left.size());

    // Backups made by the store count alike.
    PutFile(folders.Root + "bck/UA5.srz", "ua");
    MakeFullBackup(folders.Data, folders.Archive);
    MakePartBackup(folders.Data, folders.Archive);
    PruneBackupZips(folders.Archive);
    left = FolderFiles(folders.Archive);
    EXPECT_EQ(0u, left.count("BCK-QX_2024-01-02-10-00-00_Part.zip"));
    EXPECT_EQ(0u, left.count("bck-qx_2024-01-03-10-00-00_Part.zip"));
    EXPECT_EQ(1u, left.count("BCK-QX_2024-03-05-07-08-09_Full.zip"));
    EXPECT_EQ(1u, left.count("BCK-QX_2024-03-05-07-08-10_Part.zip"));
}

} // namespace
} // namespace oxbrow
