/*
 * Tests the bundle's text form, the name and path checks, and the synchronisation against a real
 * temporary folder. The fixture is itself the IWebResourceSource: a test fills list_, calls
 * SyncWebResources with the fixture as source, then looks at the files on disk and at downloads_,
 * which records the bundles asked for. Certain bundle names make Download return contents that
 * must be refused or that fail part way.
 */
#include "session/WebResources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Commun/BytesAndFiles.h"
#include "Commun/ObjectForms.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// A missing file reads as the empty text, so comparing with real content also proves that the file
// exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// "h1" and "body{}" compressed with zlib (made with Python's zlib module).
const TBytes HashBytes = {120, 156, 203, 48, 4, 0, 1, 3, 0, 154};
const TBytes CssBytes = {120, 156, 75, 202, 79, 169, 172, 174, 5, 0, 8, 235, 2, 167};

// Fills the collection directly, without LoadFromReader, so a "/" in a path is not changed by the
// reader and WriteFiles meets both separators.
std::unique_ptr<TFileCollec> Bundle(std::initializer_list<std::pair<std::string, TBytes>> files) {
    auto bundle = std::make_unique<TFileCollec>();
    for (const auto& [path, bytes] : files) {
        auto* file = new TByteArrayObject();
        file->Bytes = bytes;
        bundle->Add(path, file);
    }
    return bundle;
}

TEST(FileCollec, TextFormIsFixed) {
    TFileCollec files;
    // In order: one file, its path, the length 2, then the array with its own count 2 and the two
    // bytes.
    EncodedObjectFromText("$1,$css/a.css,$2,2,120,156", files, 1024);
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.KeyAt(0), "css\\a.css"); // "/" becomes "\"
    EXPECT_EQ(files.FileAt(0).Bytes, (TBytes{120, 156}));
    EXPECT_EQ(EncodedObjectToText(files, 1024), "$1,$css\\a.css,$2,2,120,156");
    // Each integer keeps its low byte.
    EncodedObjectFromText("$1,$f,$1,1,300", files, 1024);
    // 300 & 0xFF is 44. That position 0 now holds this file also shows that a second load replaces
    // the earlier content and does not add to it.
    EXPECT_EQ(files.FileAt(0).Bytes, (TBytes{44}));
}

TEST(FileCollec, UnsafePathsAndNames) {
    for (const char* path : {"a.css", "css\\a.css", "css/a.css", "a..b"})
        EXPECT_TRUE(IsSafeBundlePath(path)) << path;
    // The last two fail through an empty part: between the two slashes of "css//x" and after the
    // final separator of "a\".
    for (const char* path : {"", "\\a", "/etc/x", "C:\\x", "c:x", "..\\x", "css\\..\\..\\x", "css//x", "a\\"})
        EXPECT_FALSE(IsSafeBundlePath(path)) << path;
    for (const char* name : {"b1", "font-awesome 4"})
        EXPECT_TRUE(IsSafeBundleName(name)) << name;
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "C:", "a\nb"})
        EXPECT_FALSE(IsSafeBundleName(name)) << name;
}

class WebResourcesTest : public ::testing::Test, public IWebResourceSource {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs that happen at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("oxbrow_web_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The closing "/" is needed because SyncWebResources joins folder names by plain
        // concatenation.
        temp_ = dir_.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }

    TStringList HashList(int kind) override {
        EXPECT_EQ(kind, wrkFonts);
        return list_;
    }
    std::unique_ptr<TFileCollec> Download(int, const std::string& name) override {
        downloads_.push_back(name);
        // The harmless file stands first, so its absence afterwards proves that the paths are
        // checked before anything is written. From fonts/evil, the two ".." parts would lead to
        // dir_ itself.
        if (name == "evil")
            return Bundle({{"ok.css", CssBytes}, {"..\\..\\escaped.css", CssBytes}});
        // The hash comes first, then a file that is no zlib stream, or one whose place a folder holds.
        if (name == "broken")
            return Bundle({{"hash.txt", HashBytes}, {"a.css", {1, 2, 3}}});
        // Since "hash.txt" is put last, "d\a.css" is written first and creates the folder "d";
        // opening "d" as a file then fails.
        if (name == "blocked")
            return Bundle({{"hash.txt", HashBytes}, {"d\\a.css", CssBytes}, {"d", CssBytes}});
        return Bundle({{"hash.txt", HashBytes}, {"css/a.css", CssBytes}});
    }

    fs::path dir_;
    std::string temp_;
    TStringList list_;
    std::vector<std::string> downloads_;
};

TEST_F(WebResourcesTest, BundlesFollowTheServersList) {
    const fs::path fonts = dir_ / "fonts";
    fs::create_directories(fonts / "same");
    // The "\r" and the second line must be ignored for this bundle to count as unchanged.
    std::ofstream(fonts / "same" / "hash.txt") << "h1\r\nrest";
    fs::create_directories(fonts / "nohash");
    std::ofstream(fonts / "nohash" / "old.css") << "old";
    fs::create_directories(fonts / "stale");
    std::ofstream(fonts / "stale" / "x.css") << "x";
    fs::create_directories(fonts / "h2"); // named like a listed hash: kept

    // Five pairs and one entry left over: "same" has hash "h1", "nohash" has "h2", "new" has "h3",
    // "../up" has "h4", "evil" has "h5", and "odd" has none.
    list_ = {"same", "h1", "nohash", "h2", "new", "h3", "../up", "h4", "evil", "h5", "odd"};
    SyncWebResources(wrkFonts, temp_, *this);

    // Unchanged: no request. No hash file: downloaded again. Unsafe name: skipped. Odd last entry: ignored.
    EXPECT_EQ(downloads_, (std::vector<std::string>{"nohash", "new", "evil"}));
    EXPECT_EQ(ReadFile(fonts / "nohash" / "css" / "a.css"), "body{}");
    EXPECT_FALSE(fs::exists(fonts / "nohash" / "old.css"));
    // The text comes from the bundle's own file, "h1", and not from the listed "h3": the
    // synchronisation does not write the hash itself.
    EXPECT_EQ(ReadFile(fonts / "new" / "hash.txt"), "h1");
    // A bundle with a path that leaves its folder is refused whole.
    EXPECT_FALSE(fs::exists(fonts / "evil" / "ok.css"));
    EXPECT_FALSE(fs::exists(dir_ / "escaped.css"));
    EXPECT_FALSE(fs::exists(fonts / "stale"));
    EXPECT_TRUE(fs::exists(fonts / "h2"));
    // This is where "fonts/../up" would have ended.
    EXPECT_FALSE(fs::exists(dir_ / "up"));
}

TEST_F(WebResourcesTest, ABundleInstalledPartWayComesAgain) {
    const fs::path fonts = dir_ / "fonts";
    // The listed hash equals the one inside both bundles. Had "hash.txt" survived the failure, the
    // second run would find them up to date and download nothing.
    list_ = {"broken", "h1", "blocked", "h1"};
    SyncWebResources(wrkFonts, temp_, *this);
    EXPECT_FALSE(fs::exists(fonts / "broken" / "hash.txt"));
    EXPECT_FALSE(fs::exists(fonts / "blocked" / "hash.txt"));
    EXPECT_TRUE(fs::exists(fonts / "blocked" / "d" / "a.css")) << "the files before the failure stay";
    downloads_.clear();
    SyncWebResources(wrkFonts, temp_, *this);
    EXPECT_EQ(downloads_, (std::vector<std::string>{"broken", "blocked"}));
}

} // namespace
} // namespace oxbrow
