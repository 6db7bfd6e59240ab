#include "session/LocalStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <signal.h>
#include <sys/wait.h>

#include "session/StoreBackup.h"
#include "session/StoreFileSystem.h"
#include "tests/support/LocalStoreFixture.h"

namespace oxbrow {
namespace {

using namespace storetest;
using TFiles = std::map<std::string, std::string>;

// A store with a current, a previous and a new version of the account file, a new survey file
// without a current one, the client information, an uploaded file and an archive of the user's
// that no store archive takes in.
const TFiles Initial = {
    {"UA5.srz", "ua-current"}, {"~UA5.srz", "ua-previous"},
    {"NEW-UA5.srz", "ua-new"}, {"NEW-SRV5-12.srz", "srv-new"},
    {"OXI.srz", "oxi"},        {"5_12_3_7_k.tuf", "upload"},
    {"keep.ZIP", "zip"},
};
const TFiles Committed = {
    {"UA5.srz", "ua-new"}, {"~UA5.srz", "ua-current"},   {"SRV5-12.srz", "srv-new"},
    {"OXI.srz", "oxi"},    {"5_12_3_7_k.tuf", "upload"}, {"keep.ZIP", "zip"},
};

TFiles With(TFiles files, const TFiles& more) {
    for (const auto& [name, content] : more)
        files[name] = content;
    return files;
}

void PutFiles(const std::string& folder, const TFiles& files) {
    for (const auto& [name, content] : files)
        PutFile(folder + name, content);
}

std::vector<std::string> ZipsOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [name, content] : FolderFiles(folder))
        names.push_back(name);
    return names;
}

TEST(LocalStoreNames, FileNamesAndPassPhrases) {
    struct Case {
        std::string actual, expected;
    };
    const Case cases[] = {
        {SurveyFileName(5, 12), "SRV5-12.srz"},
        {AccountFileName(5), "UA5.srz"},
        {RespondentBookFileName(5), "RB5.srz"},
        {StatusFileName(5, 12), "RS5-12.srz"},
        {LogFileName(5, 12, 3), "LRS5-12-3.srz"},
        {SurveyCacheFileName(7, 12), "S7-12.srz"},
        {CampaignCacheFileName(7, 12, 3), "C7-12-3.srz"},
        {NewVersionName("UA5.srz"), "NEW-UA5.srz"},
        {PreviousVersionName("OXI.srz"), "~OXI.srz"},
        {RespondentBookPassPhrase("{0A1B2C3D-0000-1111-2222-333344445555}", 5),
         "{0A1B2C3D-0000-1111-2222-333344445555}5"},
        {StatusFilePassPhrase("{0A1B2C3D-0000-1111-2222-333344445555}", 5, 12),
         "{0A1B2C3D-0000-1111-2222-333344445555}5-12"},
        {BackupZipName("Tmp", false, 0), "BCK-QX_Tmp.zip"},
        {BackupZipName("Part", true, EncodeDateTime(2024, 3, 5, 7, 8, 9, 600)),
         "BCK-QX_2024-03-05-07-08-09_Part.zip"},
        {BackupZipName("Full", true, EncodeDateTime(2023, 12, 31, 23, 59, 0, 0)),
         "BCK-QX_2023-12-31-23-59-00_Full.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.actual);
}

TEST(LocalStoreNames, ScanSortsNamesIntoThreeLists) {
    TStoreFolders folders;
    PutFiles(folders.Data, {{"~UA5.srz", ""},
                            {"NEW-UA5.srz", ""},
                            {"UA5.srz", ""},
                            {"~NEW-X.srz", ""},
                            {"OXI.SRZ", ""},
                            {"a.tuf", ""},
                            {"srz", ""}});
    std::filesystem::create_directory(folders.Data + "dir.srz");

    TStoreFileLists lists = ScanStoreFiles(folders.Data + "*.srz");
    EXPECT_EQ((TStringList{"~NEW-X.srz", "~UA5.srz"}), lists.Previous);
    EXPECT_EQ((TStringList{"NEW-UA5.srz"}), lists.Uncommitted);
    EXPECT_EQ((TStringList{"OXI.SRZ", "UA5.srz"}), lists.Current);
    EXPECT_FALSE(NoUncommittedFiles(folders.Data));
    std::filesystem::remove(folders.Data + "NEW-UA5.srz");
    EXPECT_TRUE(NoUncommittedFiles(folders.Data));

    EXPECT_TRUE(MatchesStoreMask("BCK-QX_Tmp.zip", "*.zip"));
    EXPECT_FALSE(MatchesStoreMask("a.zip.tmp", "*.zip"));
}

TEST(LocalStoreCommit, SwapsNewVersionsInStepByStep) {
    TStoreFolders folders;
    PutFiles(folders.Data, Initial);
    TCrashingFileSystem recorder;
    {
        TFileSystemScope scope(recorder);
        CommitNewFiles(folders.Data);
    }
    EXPECT_EQ((std::vector<std::string>{"create working.srz", "zip BCK-QX_Tmp.zip",
                                        "rename NEW-SRV5-12.srz SRV5-12.srz", "delete ~UA5.srz",
                                        "rename UA5.srz ~UA5.srz", "rename NEW-UA5.srz UA5.srz",
                                        "delete working.srz", "delete BCK-QX_Tmp.zip"}),
              recorder.Steps);
    EXPECT_EQ(Committed, FolderFiles(folders.Data));
    EXPECT_TRUE(ZipsOf(folders.Archive).empty());
}

TEST(LocalStoreCommit, WithoutNewVersionsStillRunsUnderMarkerAndArchive) {
    TStoreFolders folders;
    PutFiles(folders.Data, Committed);
    TCrashingFileSystem recorder;
    {
        TFileSystemScope scope(recorder);
        CommitNewFiles(folders.Data);
    }
    EXPECT_EQ((std::vector<std::string>{"create working.srz", "zip BCK-QX_Tmp.zip", "delete working.srz",
                                        "delete BCK-QX_Tmp.zip"}),
              recorder.Steps);
    EXPECT_EQ(Committed, FolderFiles(folders.Data));
}

// A commit stopped before each of its steps, then the next start.
TEST(LocalStoreCommit, StopAtEachStepIsRecoveredAtNextStart) {
    for (int crashAt = 1; crashAt <= 8; ++crashAt) {
        SCOPED_TRACE("stopped at step " + std::to_string(crashAt));
        TStoreFolders folders;
        PutFiles(folders.Data, Initial);
        TCrashingFileSystem crashing;
        crashing.CrashAt = crashAt;
        {
            TFileSystemScope scope(crashing);
            EXPECT_THROW(CommitNewFiles(folders.Data), TSimulatedCrash);
        }
        if (crashAt >= 3 && crashAt <= 7) {
            // The commit archive holds what the swap touches as it was when the commit began, and
            // nothing the commit leaves alone (client information, uploaded files).
            EXPECT_EQ((TFiles{{"NEW-SRV5-12.srz", "srv-new"},
                              {"NEW-UA5.srz", "ua-new"},
                              {"UA5.srz", "ua-current"},
                              {"~UA5.srz", "ua-previous"}}),
                      ZipFiles(folders.Data + "BCK-QX_Tmp.zip"));
        }

        bool usable = RecoverInterruptedCommit(folders.Data, folders.Archive);
        std::vector<std::string> zips = ZipsOf(folders.Archive);
        if (crashAt == 1) {
            // No marker yet: the store is usable, the new versions wait for the part backup.
            EXPECT_TRUE(usable);
            EXPECT_EQ(Initial, FolderFiles(folders.Data));
            EXPECT_FALSE(NoUncommittedFiles(folders.Data));
            EXPECT_TRUE(zips.empty());
        } else if (crashAt == 2) {
            // A marker without its archive: nothing was swapped, the marker goes and the files stay.
            EXPECT_TRUE(usable);
            EXPECT_EQ(Initial, FolderFiles(folders.Data));
            EXPECT_TRUE(zips.empty());
        } else if (crashAt <= 7) {
            // Undone from the archive and committed again; the stopped state went to a full backup.
            EXPECT_TRUE(usable);
            EXPECT_EQ(Committed, FolderFiles(folders.Data));
            ASSERT_EQ(1u, zips.size());
            EXPECT_NE(std::string::npos, zips[0].find("_Full.zip"));
            EXPECT_EQ(1u, ZipFiles(folders.Archive + zips[0]).count("working.srz"));
            // The uploaded file stayed in the store, and out of that backup.
            EXPECT_EQ(0u, ZipFiles(folders.Archive + zips[0]).count("5_12_3_7_k.tuf"));
        } else {
            // The marker was gone: committed; the archive left over goes at the start.
            EXPECT_TRUE(usable);
            EXPECT_EQ(Committed, FolderFiles(folders.Data));
            EXPECT_TRUE(zips.empty());
        }
    }
}

// A recovery stopped before each of its steps is recovered again at the following start.
TEST(LocalStoreCommit, StopDuringRecoveryIsRecoveredAgain) {
    // The commit stops after the survey file and the deletion of ~UA5.srz.
    auto stopCommit = [](const TStoreFolders& folders) {
        PutFiles(folders.Data, Initial);
        TCrashingFileSystem crashing;
        crashing.CrashAt = 5;
        TFileSystemScope scope(crashing);
        EXPECT_THROW(CommitNewFiles(folders.Data), TSimulatedCrash);
    };
    int steps = 0;
    {
        TStoreFolders folders;
        stopCommit(folders);
        TCrashingFileSystem recorder;
        TFileSystemScope scope(recorder);
        EXPECT_TRUE(RecoverInterruptedCommit(folders.Data, folders.Archive));
        EXPECT_EQ(Committed, FolderFiles(folders.Data));
        // The full backup; the swapped survey file, which did not exist when the commit began,
        // deleted; each archived file put back one by one; then the commit. The files the commit
        // does not touch are left alone.
        const std::vector<std::string> expected = {
            "zip BCK-QX_2024-03-05-07-08-09_Full.zip",
            "delete SRV5-12.srz",
            "extract BCK-QX_Tmp.zip NEW-SRV5-12.srz",
            "extract BCK-QX_Tmp.zip NEW-UA5.srz",
            "extract BCK-QX_Tmp.zip UA5.srz",
            "extract BCK-QX_Tmp.zip ~UA5.srz",
            "create working.srz",
            "zip BCK-QX_Tmp.zip",
            "rename NEW-SRV5-12.srz SRV5-12.srz",
            "delete ~UA5.srz",
            "rename UA5.srz ~UA5.srz",
            "rename NEW-UA5.srz UA5.srz",
            "delete working.srz",
            "delete BCK-QX_Tmp.zip",
        };
        EXPECT_EQ(expected, recorder.Steps);
        steps = static_cast<int>(recorder.Steps.size());
    }
    for (int crashAt = 1; crashAt <= steps; ++crashAt) {
        SCOPED_TRACE("recovery stopped at step " + std::to_string(crashAt));
        TStoreFolders folders;
        stopCommit(folders);
        TCrashingFileSystem stopping;
        stopping.CrashAt = crashAt;
        {
            TFileSystemScope scope(stopping);
            EXPECT_THROW(RecoverInterruptedCommit(folders.Data, folders.Archive), TSimulatedCrash);
        }
        EXPECT_TRUE(RecoverInterruptedCommit(folders.Data, folders.Archive));
        EXPECT_EQ(Committed, FolderFiles(folders.Data));
    }
}

// A commit stopped in the middle of its swap by an earlier version of the program, whose archive
// held the whole folder, is still undone and done again.
TEST(LocalStoreRecovery, ArchiveOfTheWholeFolderIsRestoredToo) {
    TStoreFolders folders;
    TFiles archived = With(Initial, {{"working.srz", ""}});
    archived.erase("keep.ZIP");
    PutZip(folders.Data + "BCK-QX_Tmp.zip", archived);
    PutFiles(folders.Data, {{"SRV5-12.srz", "srv-new"},
                            {"UA5.srz", "ua-current"},
                            {"NEW-UA5.srz", "ua-new"},
                            {"OXI.srz", "oxi"},
                            {"5_12_3_7_k.tuf", "upload"},
                            {"keep.ZIP", "zip"},
                            {"working.srz", ""}});
    EXPECT_TRUE(RecoverInterruptedCommit(folders.Data, folders.Archive));
    EXPECT_EQ(Committed, FolderFiles(folders.Data));
}

// A commit archive left over from a commit that stopped after removing its marker must not be
// restored when a later commit stops before its own archive is made.
TEST(LocalStoreCommit, LeftOverArchiveIsNeverRestored) {
    TStoreFolders folders;
    PutFiles(folders.Data, Initial);
    TCrashingFileSystem crashing;
    crashing.CrashAt = 8; // the left-over archive holds the folder before the first commit
    {
        TFileSystemScope scope(crashing);
        EXPECT_THROW(CommitNewFiles(folders.Data), TSimulatedCrash);
    }
    PutFile(folders.Data + "NEW-UA5.srz", "ua-newer");
    TCrashingFileSystem second;
    second.CrashAt = 3;
    {
        TFileSystemScope scope(second);
        EXPECT_THROW(CommitNewFiles(folders.Data), TSimulatedCrash);
    }
    EXPECT_EQ((std::vector<std::string>{"delete BCK-QX_Tmp.zip", "create working.srz", "zip BCK-QX_Tmp.zip"}),
              second.Steps);
    // The marker stands alone: nothing was swapped, the newer version still waits.
    EXPECT_TRUE(RecoverInterruptedCommit(folders.Data, folders.Archive));
    EXPECT_EQ(With(Committed, {{"NEW-UA5.srz", "ua-newer"}}), FolderFiles(folders.Data));
    EXPECT_TRUE(ZipsOf(folders.Archive).empty());
}

// A step that fails is raised, never passed over, and leaves what the recovery needs.
TEST(LocalStoreCommit, FailedStepRaisesAndIsRecoveredAtNextStart) {
    struct Case {
        const char* undeletable;
        const char* accountFileLeft; // the current version stays whole either way
    };
    for (const Case& c : {Case{"~UA5.srz", "ua-current"}, Case{"working.srz", "ua-new"}}) {
        SCOPED_TRACE(c.undeletable);
        TStoreFolders folders;
        PutFiles(folders.Data, Initial);
        TCrashingFileSystem failing;
        failing.FailDeleteOf = c.undeletable;
        {
            TFileSystemScope scope(failing);
            EXPECT_THROW(CommitNewFiles(folders.Data), ELocalStoreError);
        }
        EXPECT_EQ(c.accountFileLeft, FileText(folders.Data + "UA5.srz"));
        EXPECT_TRUE(std::filesystem::exists(folders.Data + "working.srz"));
        EXPECT_TRUE(std::filesystem::exists(folders.Data + "BCK-QX_Tmp.zip"));
        EXPECT_TRUE(RecoverInterruptedCommit(folders.Data, folders.Archive));
        EXPECT_EQ(Committed, FolderFiles(folders.Data));
    }
}

TEST(LocalStoreRecovery, WithoutMarkerNothingIsDone) {
    TStoreFolders folders;
    PutFiles(folders.Data, Initial);
    TCrashingFileSystem recorder;
    TFileSystemScope scope(recorder);
    EXPECT_TRUE(RecoverInterruptedCommit(folders.Data, folders.Archive));
    EXPECT_TRUE(recorder.Steps.empty());
}

// An archive whose entry would leave the data folder is refused whole: nothing is unpacked, the
// archive is removed and the marker stays, so the start-up empties the store after a backup.
TEST(LocalStoreRecovery, ArchiveWithUnsafeNameIsRefused) {
    for (const char* unsafe :
         {"../evil.srz", "/tmp/evil.srz", "sub/evil.srz", "..\\evil.srz", "c:evil.srz"}) {
        SCOPED_TRACE(unsafe);
        TStoreFolders folders;
        PutFiles(folders.Data, Committed);
        PutFile(folders.Data + "working.srz", "");
        PutZip(folders.Data + "BCK-QX_Tmp.zip", {{"OXI.srz", "from-archive"}, {unsafe, "evil"}});

        EXPECT_FALSE(RecoverInterruptedCommit(folders.Data, folders.Archive));
        EXPECT_FALSE(std::filesystem::exists(folders.Root + "evil.srz"));
        EXPECT_FALSE(std::filesystem::exists(folders.Data + "OXI.srz"));
        EXPECT_FALSE(std::filesystem::exists(folders.Data + "BCK-QX_Tmp.zip"));
        EXPECT_TRUE(std::filesystem::exists(folders.Data + "working.srz"));
        // The files were kept in the full backup taken before the restore.
        std::vector<std::string> zips = ZipsOf(folders.Archive);
        ASSERT_EQ(1u, zips.size());
        EXPECT_EQ("oxi", ZipFiles(folders.Archive + zips[0]).at("OXI.srz"));
    }
    for (const char* bare : {"UA5.srz", "~UA5.srz", "NEW-OXI.srz", "5_12_3_7_k.tuf", "a..b"})
        EXPECT_TRUE(IsBareStoreFileName(bare)) << bare;
    for (const char* unsafe : {"", ".", "..", "a/b", "a\\b", "c:x", "a\nb"})
        EXPECT_FALSE(IsBareStoreFileName(unsafe)) << unsafe;
}

// An archive that breaks while its files are put back: what came back goes to a second full
// backup, the archive is deleted, the marker stays and the start-up empties the store.
TEST(LocalStoreRecovery, ArchiveThatBreaksWhileRestoredIsGivenUp) {
    struct TBrokenEntry : TCrashingFileSystem {
        void ExtractZipEntry(const std::string& archive, const std::string& name,
                             const std::string& folder) override {
            if (name == "UA5.srz")
                throw EStoreZipError("Cannot read UA5.srz in archive " + archive);
            TCrashingFileSystem::ExtractZipEntry(archive, name, folder);
        }
    } broken;
    TStoreFolders folders;
    PutFiles(folders.Data, Committed);
    PutFile(folders.Data + "working.srz", "");
    PutZip(folders.Data + "BCK-QX_Tmp.zip", {{"OXI.srz", "oxi-archived"}, {"UA5.srz", "ua-archived"}});
    {
        TFileSystemScope scope(broken);
        EXPECT_FALSE(RecoverInterruptedCommit(folders.Data, folders.Archive));
    }
    EXPECT_EQ((TFiles{{"5_12_3_7_k.tuf", "upload"}, {"keep.ZIP", "zip"}, {"working.srz", ""}}),
              FolderFiles(folders.Data));
    const std::vector<std::string> zips = ZipsOf(folders.Archive);
    ASSERT_EQ(2u, zips.size());
    EXPECT_EQ("ua-new", ZipFiles(folders.Archive + zips[0]).at("UA5.srz"));       // the folder as found
    EXPECT_EQ("oxi-archived", ZipFiles(folders.Archive + zips[1]).at("OXI.srz")); // what came back
}

// A commit whose archive cannot be made has swapped nothing: its marker goes and the error is raised.
TEST(LocalStoreCommit, ArchiveThatCannotBeMadeLeavesTheFilesAsTheyWere) {
    struct TNoZips : TCrashingFileSystem {
        void WriteZip(const std::string& archive, const std::string&,
                      const std::vector<std::string>&) override {
            throw EStoreZipError("Cannot write archive " + archive + " : No space left on device");
        }
    } noZips;
    TStoreFolders folders;
    PutFiles(folders.Data, Initial);
    {
        TFileSystemScope scope(noZips);
        EXPECT_THROW(CommitNewFiles(folders.Data), EStoreZipError);
    }
    EXPECT_EQ(Initial, FolderFiles(folders.Data));
    EXPECT_TRUE(RecoverInterruptedCommit(folders.Data, folders.Archive));
    EXPECT_EQ(Initial, FolderFiles(folders.Data));
}

// What stopped writes leave behind: a file written whole, the archive before its rename, and the
// zip library's own files beside it.
const TFiles Leftovers = {
    {"NEW-UA5.srz.~4242-0.tmp", "ua-ha"},
    {"BCK-QX_Tmp.zip.tmp", "PK"},
    {"BCK-QX_Tmp.zip.tmp.Xy12Ab", "PK"},
    {"BCK-QX_Tmp.zip.Q9w8E7", "PK"},
};

TEST(LocalStoreRecovery, TemporaryFilesAreNeverArchivedAndGoAtStart) {
    for (const auto& [name, content] : Leftovers)
        EXPECT_TRUE(IsStoreTemporaryFileName(name)) << name;
    for (const char* name :
         {"UA5.srz", "~UA5.srz", "BCK-QX_Tmp.zip", "notes.tmpl", "5_12_3_7_k.tuf", "a.zip.b"})
        EXPECT_FALSE(IsStoreTemporaryFileName(name)) << name;

    TStoreFolders folders;
    PutFiles(folders.Data, With(Initial, Leftovers));
    const std::string staleBackup = "BCK-QX_2024-03-05-07-08-00_Full.zip.tmp.Ab12Cd";
    PutFile(folders.Archive + staleBackup, "PK");
    PutFile(folders.Archive + "notes.txt", "mine");

    TFiles archivable = Initial;
    archivable.erase("keep.ZIP");
    EXPECT_EQ(archivable, ZipFiles(MakeBackupZip(folders.Data, "Tmp", folders.Root, false)));
    EXPECT_EQ(archivable, ZipFiles(MakeBackupZip(folders.Data, "Part", folders.Root, true)));

    EXPECT_TRUE(RecoverInterruptedCommit(folders.Data, folders.Archive));
    EXPECT_EQ(Initial, FolderFiles(folders.Data));
    EXPECT_EQ((TFiles{{"notes.txt", "mine"}}), FolderFiles(folders.Archive));
}

// ---- Killed processes -------------------------------------------------------------------------

// Runs the work in a child process that is killed (SIGKILL) just before its file-changing step
// `step`; fails unless the child died there.
void RunKilled(const std::function<void()>& work, int step) {
    TCrashingFileSystem killing;
    killing.CrashAt = step;
    killing.Kill = true;
    const int status = RunInChild(killing, work);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
}

std::string Listing(const TFiles& files) {
    std::string text;
    for (const auto& [name, content] : files)
        text += name + "=" + content + " ";
    return text;
}

// A fresh process starts on the folders: its recovery must find the complete old store or the
// complete new one, and no temporary file may have reached a backup.
void ExpectOldOrNewAtStart(const TStoreFolders& folders) {
    TCrashingFileSystem noWaits;
    TFileSystemScope scope(noWaits);
    EXPECT_TRUE(RecoverInterruptedCommit(folders.Data, folders.Archive));
    const TFiles found = FolderFiles(folders.Data);
    EXPECT_TRUE(found == Initial || found == Committed) << Listing(found);
    for (const auto& [zip, content] : FolderFiles(folders.Archive))
        for (const auto& [entry, bytes] : ZipFiles(folders.Archive + zip))
            EXPECT_FALSE(IsStoreTemporaryFileName(entry)) << zip << " holds " << entry;
}

// Every file-changing step of a commit is killed in a child process, and so is every step of the
// recovery that follows a commit killed in the middle of its swap (and of the recoveries of one or
// two steps); the next start always finds the old or the new store whole.
TEST(LocalStoreKill, KilledAtEveryStepOfCommitAndRecovery) {
    const auto commit = [](const TStoreFolders& folders) {
        return [&folders] { CommitNewFiles(folders.Data); };
    };
    const auto recover = [](const TStoreFolders& folders) {
        return [&folders] { RecoverInterruptedCommit(folders.Data, folders.Archive); };
    };
    size_t commitSteps = 0;
    {
        TStoreFolders folders(MemoryFolder());
        PutFiles(folders.Data, Initial);
        TCrashingFileSystem recorder;
        TFileSystemScope scope(recorder);
        CommitNewFiles(folders.Data);
        commitSteps = recorder.Steps.size();
    }
    ASSERT_EQ(8u, commitSteps);
    constexpr int midSwap = 5; // the survey file swapped, the account file not yet
    int recoveriesKilled = 0;
    for (int commitKill = 1; commitKill <= static_cast<int>(commitSteps); ++commitKill) {
        SCOPED_TRACE("commit killed at step " + std::to_string(commitKill));
        // The folders as the killed commit left them, to start each recovery from.
        TFiles data, archives;
        {
            TStoreFolders folders(MemoryFolder());
            PutFiles(folders.Data, Initial);
            RunKilled(commit(folders), commitKill);
            data = FolderFiles(folders.Data);
            archives = FolderFiles(folders.Archive);
        }
        const auto leftByTheCommit = [&](const TStoreFolders& folders) {
            PutFiles(folders.Data, data);
            PutFiles(folders.Archive, archives);
        };
        size_t recoverySteps = 0;
        {
            TStoreFolders folders(MemoryFolder());
            leftByTheCommit(folders);
            TCrashingFileSystem recorder;
            {
                TFileSystemScope scope(recorder);
                RecoverInterruptedCommit(folders.Data, folders.Archive);
            }
            recoverySteps = recorder.Steps.size();
            ExpectOldOrNewAtStart(folders); // and a second start changes nothing
        }
        if (commitKill != midSwap && recoverySteps > 2)
            continue;
        for (int recoveryKill = 1; recoveryKill <= static_cast<int>(recoverySteps); ++recoveryKill) {
            SCOPED_TRACE("recovery killed at step " + std::to_string(recoveryKill));
            TStoreFolders folders(MemoryFolder());
            leftByTheCommit(folders);
            RunKilled(recover(folders), recoveryKill);
            ++recoveriesKilled;
            ExpectOldOrNewAtStart(folders);
        }
    }
    EXPECT_GE(recoveriesKilled, 14); // at least each step of the recovery from the middle of the swap
}

} // namespace
} // namespace oxbrow
