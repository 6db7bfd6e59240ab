/*
 * Exercises the memory, file and atomic streams through short write and read-back sequences in
 * which each step builds on the position or content left by the one before. The file tests work in
 * folders of their own under the test directory and remove them at the end. The last test watches
 * folder syncs through an observer to check when the new content is in place.
 */
#include "Commun/Stream.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Commun/DiskSync.h"
#include "Commun/Exception.h"

namespace oxbrow {

TEST(Stream, MemoryStreamReadsWritesAndSeeks) {
    TMemoryStream stream;
    stream.WriteBuffer("abc", 3);
    // Two past the end of 3 bytes is position 5, so the next write makes the size 6.
    stream.Seek(2, TSeekOrigin::soEnd);
    stream.WriteBuffer("z", 1); // a gap is filled with zeros
    EXPECT_EQ((TBytes{'a', 'b', 'c', 0, 0, 'z'}), stream.Bytes());
    EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EStreamError);

    stream.SetPosition(4);
    char out[4];
    EXPECT_EQ(2, stream.Read(out, 4));
    EXPECT_EQ(0, stream.Read(out, 4));
    stream.SetPosition(4);
    // With two bytes left, Read just returns 2, but ReadBuffer must deliver all four or raise.
    EXPECT_THROW(stream.ReadBuffer(out, 4), EStreamError);

    stream.SetSize(2);
    // The failed read had moved the position to 6; cutting the size to 2 brings it back to the new
    // end.
    EXPECT_EQ(2, stream.Position());
    TMemoryStream copy;
    // The source stands at its end here, so this works only because count 0 rewinds it first.
    EXPECT_EQ(2, copy.CopyFrom(stream, 0)); // count 0: the whole source from its start
    EXPECT_EQ((TBytes{'a', 'b'}), copy.Bytes());
}

TEST(Stream, FileStreamModes) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("stream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "f.bin").string();
    {
        TFileStream file(path, TFileMode::fmCreate);
        file.WriteBuffer("hello", 5);
        EXPECT_EQ(5, file.GetSize());
        file.SetSize(4);
        // Writing left the position at 5, past the new end.
        EXPECT_EQ(4, file.Position());
    }
    {
        // This mode keeps the content, so "!" follows the "hell" left by the cut.
        TFileStream file(path, TFileMode::fmOpenReadWrite);
        file.Seek(0, TSeekOrigin::soEnd);
        file.WriteBuffer("!", 1);
    }
    TMemoryStream memory;
    memory.LoadFromFile(path);
    EXPECT_EQ((TBytes{'h', 'e', 'l', 'l', '!'}), memory.Bytes());
    {
        TFileStream file(path, TFileMode::fmCreate); // empties the file
        EXPECT_EQ(0, file.GetSize());
    }
    memory.SaveToFile(path);
    TFileStream file(path, TFileMode::fmOpenRead);
    EXPECT_EQ(5, file.GetSize());
    // The descriptor is read-only, so the refusal comes from the system at the write.
    EXPECT_THROW(file.WriteBuffer("x", 1), EStreamError);
    EXPECT_THROW(TFileStream((dir / "missing").string(), TFileMode::fmOpenRead), EStreamError);
    EXPECT_THROW(TFileStream(dir.string(), TFileMode::fmOpenRead), EStreamError);
    std::filesystem::remove_all(dir);
}

TEST(Stream, AtomicFileIsSyncedWithItsFolderOnceInPlace) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("atomic-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "f.bin").string();
    // Written before the observer is set, so this sync is not recorded.
    WriteWholeFile(path, "old", 3);
    // What each folder sync found in place: the folder and the target's content.
    std::vector<std::string> synced;
    // Loading the target inside the observer shows whether the rename came before the folder sync:
    // "old" here would mean that it had not.
    SetFolderSyncObserver([&](const std::string& folder) {
        TMemoryStream content;
        content.LoadFromFile(path);
        synced.push_back(folder + " " + std::string(content.Bytes().begin(), content.Bytes().end()));
    });
    WriteWholeFile(path, "new", 3);
    {
        TAtomicFileStream abandoned(path); // never committed: nothing to put on the disk
        abandoned.WriteBuffer("lost", 4);
    }
    // The observer refers to local variables, so it must be removed before they go out of scope.
    SetFolderSyncObserver(nullptr);
    // Exactly one entry: the committed write syncs the folder once, and the abandoned file adds
    // none.
    EXPECT_EQ(synced, std::vector<std::string>{dir.string() + " new"});
    std::filesystem::remove_all(dir);
}

} // namespace oxbrow
