/*
 * Builds small archives with libzip in scratch folders, unpacks them and looks at what lands on
 * disk. The name rules are tried alone first, then through whole archives, where one refused name
 * must leave nothing written. The last case feeds in paths that cannot be opened as a zip at all.
 */
#include "updater/ZipExtract.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <zip.h>

#include "updater/UpdaterTestSupport.h"

namespace oxbrow {

namespace fs = std::filesystem;
using test::ReadFileText;
using test::WriteFileText;

namespace {

struct TEntry {
    std::string Name, Content;
    zip_uint32_t UnixMode = 0; // 0: none recorded
};

void MakeZip(const fs::path& path, const std::vector<TEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(nullptr, archive);
    for (const TEntry& entry : entries) {
        // The final 0 leaves the content with the caller, and libzip reads it only in zip_close,
        // so the entries must outlive that call.
        zip_source_t* source = zip_source_buffer(archive, entry.Content.data(), entry.Content.size(), 0);
        zip_int64_t index = zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.Name;
        // The mode goes into the upper 16 bits, where EntryMode looks for it: 0100755 comes back
        // as 0755 after its mask.
        if (entry.UnixMode != 0)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (0100000 | entry.UnixMode) << 16);
    }
    ASSERT_EQ(0, zip_close(archive));
}

} // namespace

TEST(ZipExtract, EntryNamesThatLeaveTheFolderAreUnsafe) {
    // Dots count only as a whole part, hence "..a" and "a..b.txt" pass. "sub\\..\\a" would end up
    // inside the folder, yet it is refused because no ".." part is accepted.
    const std::pair<const char*, bool> cases[] = {
        {"a.txt", true},         {"sub/a.txt", true},    {"sub\\a.txt", true},  {"sub/", true},
        {"a..b.txt", true},      {"..a", true},          {"", false},           {"/etc/passwd", false},
        {"\\windows\\x", false}, {"C:/x", false},        {"c:x", false},        {"..", false},
        {"../a", false},         {"sub/../../a", false}, {"sub\\..\\a", false}, {"sub/..", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(safe, IsSafeZipEntryName(name)) << name;
}

TEST(ZipExtract, UnpacksEntriesReplacingFilesAndKeepingUnixModes) {
    test::TScratchFolder scratch;
    fs::path folder = scratch.Path() / "prog";
    WriteFileText(folder / "a.txt", "old");
    MakeZip(scratch.Path() / "u.zip",
            {{"a.txt", "new a"}, {"bin/tool", "#!", 0755}, {"doc\\readme.txt", "read me"}, {"empty/", ""}});

    ExtractZipArchive((scratch.Path() / "u.zip").string(), folder.string());

    EXPECT_EQ("new a", ReadFileText(folder / "a.txt"));
    EXPECT_EQ("#!", ReadFileText(folder / "bin" / "tool"));
    EXPECT_EQ(fs::perms(0755), fs::status(folder / "bin" / "tool").permissions());
    // The replaced file takes the mode of its new entry; without the fchmod it would keep the
    // private mode of the temporary file.
    EXPECT_EQ(fs::perms(0644), fs::status(folder / "a.txt").permissions());
    EXPECT_EQ("read me", ReadFileText(folder / "doc" / "readme.txt"));
    EXPECT_TRUE(fs::is_directory(folder / "empty"));
    size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        files += item.is_regular_file();
    // The three are a.txt, bin/tool and doc/readme.txt; folders are not counted, and a leftover
    // temporary would make four.
    EXPECT_EQ(3u, files); // no temporary file left behind
}

TEST(ZipExtract, AnUnsafeEntryRefusesTheWholeArchive) {
    for (const char* evil : {"../escaped.txt", "sub/../../escaped.txt", "..\\escaped.txt"}) {
        SCOPED_TRACE(evil);
        test::TScratchFolder scratch;
        fs::path folder = scratch.Path() / "prog";
        fs::create_directories(folder);
        // The good entry comes first on purpose: if names were checked only while unpacking,
        // first.txt would already exist when the bad one is met.
        MakeZip(scratch.Path() / "u.zip", {{"first.txt", "fine"}, {evil, "evil"}});
        try {
            ExtractZipArchive((scratch.Path() / "u.zip").string(), folder.string());
            ADD_FAILURE() << "extracted";
        } catch (const EZipError& error) {
            EXPECT_EQ(std::string("Unsafe zip entry refused : ") + evil, error.what());
        }
        EXPECT_FALSE(fs::exists(folder / "first.txt"));
        // From inside prog, all three names resolve to this one path next to it, so a single check
        // covers them.
        EXPECT_FALSE(fs::exists(scratch.Path() / "escaped.txt"));
    }
    test::TScratchFolder scratch;
    // An absolute entry name would replace the destination folder when the paths are joined, so
    // the file would land exactly here.
    std::string target = (scratch.Path() / "abs.txt").string();
    MakeZip(scratch.Path() / "u.zip", {{target, "evil"}});
    EXPECT_THROW(ExtractZipArchive((scratch.Path() / "u.zip").string(), (scratch.Path() / "prog").string()),
                 EZipError);
    EXPECT_FALSE(fs::exists(target));
}

TEST(ZipExtract, AFileThatIsNoArchiveRaises) {
    test::TScratchFolder scratch;
    WriteFileText(scratch.Path() / "not.zip", "plain text");
    // Both a file without zip structure and a missing one make zip_open return null, so they end
    // in the same exception.
    EXPECT_THROW(ExtractZipArchive((scratch.Path() / "not.zip").string(), scratch.Path().string()),
                 EZipError);
    EXPECT_THROW(ExtractZipArchive((scratch.Path() / "missing.zip").string(), scratch.Path().string()),
                 EZipError);
}

} // namespace oxbrow
