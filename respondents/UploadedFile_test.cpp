/*
 * Checks the uploaded-file record, its keyed collection and the store files against fixed bytes,
 * round trips and input cut short. The tests build files with compressed content, write them
 * through the stream helpers and read them back into fresh or already filled objects. The store
 * tests run in a temporary folder of their own, where saving leaves a "NEW-" file and the test
 * itself does the rename that belongs to the store's commit before it loads the content again.
 */
#include "respondents/UploadedFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"
#include "tests/support/CutReads.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;
using namespace streambytes;

TBytes Repeated(size_t count, uint8_t value) {
    return TBytes(count, value);
}

// Status 3 differs from the default 0, so a form that loses the status shows up in the round
// trips. Callers release the pointer into an owning collection.
std::unique_ptr<TUploadedFile> MakeFile(const std::string& name, const TBytes& bytes) {
    auto file = std::make_unique<TUploadedFile>();
    file->Name = name;
    file->Status = 3;
    file->SetContent(bytes);
    return file;
}

// With neither content nor a stored size, the size is the default -1. The 100000 equal bytes
// shrink to far less than 1000, so the upper bound proves that the compressed length is reported
// and not the original one.
TEST(UploadedFile, SizeFollowsTheCompressedContent) {
    TUploadedFile file;
    EXPECT_EQ(file.GetSize(), -1);
    const TBytes original = Repeated(100000, 'a');
    file.SetContent(original);
    EXPECT_EQ(file.StoredSize, static_cast<int32_t>(file.Content.size()));
    EXPECT_EQ(file.GetSize(), file.StoredSize);
    EXPECT_LT(file.GetSize(), 1000);
    EXPECT_EQ(DecompressBytes(file.Content), original);
    const int32_t size = file.GetSize();
    file.SetContent(nullptr);
    EXPECT_TRUE(file.Content.empty());
    EXPECT_EQ(file.GetSize(), size); // the header still reports the size
}

TEST(UploadedFile, BinaryFormFixedBytesAndNoContent) {
    TUploadedFile file;
    file.SetContent(Repeated(10, 'b'));
    // Replaces the size that SetContent computed, so that the expected bytes don't depend on the
    // length of zlib's output.
    file.StoredSize = 5;
    file.Status = 1;
    file.Name = "a.txt";
    // The pair 2, 5 carries StoredSize, 2, 1 the status, and 6, 5 comes before the five characters
    // of the name. No byte of the content appears.
    const TBytes expected{2, 5, 2, 1, 6, 5, 'a', '.', 't', 'x', 't', 8};
    EXPECT_EQ(WrittenBinary(file), expected);

    TUploadedFile back;
    LoadBinary(expected, back);
    EXPECT_TRUE(back.Content.empty());
    // With no content loaded, GetSize falls back to the StoredSize that was read.
    EXPECT_EQ(back.GetSize(), 5);
    EXPECT_EQ(back.Status, 1);
    EXPECT_EQ(back.Name, "a.txt");
}

// The target starts with values that all differ from the written ones, so a single member assigned
// before the read fails would change its binary form.
TEST(UploadedFile, ACutFormChangesNothing) {
    TUploadedFile file;
    file.SetContent(Repeated(10, 'b'));
    file.StoredSize = 5;
    file.Status = 1;
    file.Name = "a.txt";
    // Makes the encoded form carry the content, so that some of the cuts fall inside it.
    file.WithContent = true;
    TUploadedFile target;
    target.StoredSize = 9;
    target.Status = 2;
    target.Name = "kept.txt";
    ExpectCutReadsChangeNothing(
        WrittenBinary(file), [&](const TBytes& bytes) { LoadBinary(bytes, target); },
        [&] { return WrittenBinary(target); });
    ExpectCutReadsChangeNothing(
        WrittenEncoded(file), [&](const TBytes& bytes) { LoadEncoded(bytes, target); },
        [&] { return WrittenBinary(target); });
}

TEST(UploadedFile, EncodedFormCarriesTheContentOnlyWhenAsked) {
    TUploadedFileCollec files;
    // The name holds bytes above 127, which must come back from the encoded form unchanged.
    files.Add("1_2_3", MakeFile("photo \xE9t\xE9.jpg", Repeated(5000, 7)).release());
    files.Add("1_2_4", MakeFile("b.pdf", Repeated(10, 9)).release());
    // The collection's own flag must win: the first pass of the loop writes with WithContents
    // false, and this true has to be gone afterwards.
    files.FileAt(0).WithContent = true;

    for (bool withContents : {false, true}) {
        files.WithContents = withContents;
        const TBytes bytes = WrittenObject(files);
        // Writing changes the files held, although SaveToWriter is const on the collection.
        EXPECT_EQ(files.FileAt(0).WithContent, withContents);
        TUploadedFileCollec back;
        LoadObject(bytes, back);
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(back.KeyAt(1), "1_2_4");
        EXPECT_EQ(back.FileAt(0).Name, "photo \xE9t\xE9.jpg");
        EXPECT_EQ(back.FileAt(0).Status, 3);
        EXPECT_EQ(back.FileAt(0).StoredSize, files.FileAt(0).StoredSize);
        EXPECT_EQ(back.FileAt(0).Content, withContents ? files.FileAt(0).Content : TBytes{});
        // The totals agree in both passes, because a file read without content still reports its
        // StoredSize.
        EXPECT_EQ(back.GetTotalSize(), files.GetTotalSize());
    }
}

// The file already held keeps the first position and the file read follows it.
TEST(UploadedFile, ReadingAddsToTheFilesHeld) {
    TUploadedFileCollec files;
    files.Add("5_6_7", MakeFile("x", Repeated(3, 1)).release());
    TUploadedFileCollec target;
    target.Add("1_1_1", MakeFile("held", Repeated(3, 2)).release());
    LoadObject(WrittenObject(files), target);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.KeyAt(0), "1_1_1");
    EXPECT_EQ(target.KeyAt(1), "5_6_7");

    // A list cut short, in either form, adds none of the files read before the cut.
    files.Add("5_6_8", MakeFile("y", Repeated(3, 4)).release());
    // The target's encoded form includes its count and keys, so even one file added before the cut
    // would make the comparison fail.
    ExpectCutReadsChangeNothing(
        WrittenEncoded(files), [&](const TBytes& bytes) { LoadEncoded(bytes, target); },
        [&] { return WrittenEncoded(target); });
    ExpectCutReadsChangeNothing(
        WrittenValues([&](TP_UTF8Writer& writer) { WriteUploadedFilesBinary(writer, files); }),
        [&](const TBytes& bytes) {
            ReadValues(bytes, [&](TP_UTF8Reader& reader) { ReadUploadedFilesBinary(reader, target); });
        },
        [&] { return WrittenEncoded(target); });
}

// A form that ends before its whole content must raise Exception and not yield a shorter content.
TEST(UploadedFile, ContentCountBeyondTheDataIsRefused) {
    TUploadedFile file;
    file.SetContent(Repeated(50, 4));
    file.WithContent = true;
    TBytes bytes = WrittenObject(file);
    bytes.resize(bytes.size() - 10); // cut inside the content
    TUploadedFile back;
    EXPECT_THROW(LoadObject(bytes, back), Exception);
}

TEST(UploadedFile, CloneAndBinaryCollection) {
    TUploadedFileCollec files;
    files.Add("9_8_7", MakeFile("one", Repeated(20, 1)).release());
    // The second key sorts before the first, so the checks on positions also show that insertion
    // order is kept.
    files.Add("9_8_6", MakeFile("two", Repeated(30, 2)).release());

    const std::unique_ptr<TUploadedFileCollec> copy = CloneUploadedFiles(files);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->KeyAt(1), "9_8_6");
    // Different addresses prove that the files themselves were cloned and not shared between two
    // owning collections.
    EXPECT_NE(&copy->FileAt(0), &files.FileAt(0));
    EXPECT_EQ(copy->FileAt(1).Content, files.FileAt(1).Content);
    EXPECT_EQ(copy->FileAt(1).Name, "two");

    const TBytes bytes =
        WrittenValues([&](TP_UTF8Writer& writer) { WriteUploadedFilesBinary(writer, files); });
    // The count is a decimal string value.
    EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 3), (TBytes{6, 1, '2'}));
    TUploadedFileCollec back;
    ReadValues(bytes, [&](TP_UTF8Reader& reader) { ReadUploadedFilesBinary(reader, back); });
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.KeyAt(0), "9_8_7");
    EXPECT_EQ(back.FileAt(1).GetSize(), files.FileAt(1).GetSize());
    // The binary form drops the content, yet the size above still matches because it travels as
    // StoredSize.
    EXPECT_TRUE(back.FileAt(1).Content.empty());
}

TEST(UploadedFile, ParseUploadKey) {
    struct Case {
        const char* key;
        bool ok;
        int32_t a, b, c;
    } cases[] = {
        {"12_345_6", true, 12, 345, 6},
        {"1_2_3_4", true, 1, 2, 3},
        {"0_0_0", true, 0, 0, 0},
        {"12_345", false, 0, 0, 0},
        {"12_ab_6", false, 0, 0, 0},
        {"../x", false, 0, 0, 0},
        {"1_a", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"1__2", false, 0, 0, 0},
        {"1_2_", false, 0, 0, 0},
        {"1_2_99999999999", false, 0, 0, 0},
    };
    // The outputs start at -7, a value no case expects, so a number that was never written is
    // noticed. When parsing fails, only the result is checked and the outputs are left open.
    for (const Case& c : cases) {
        int32_t a = -7, b = -7, x = -7;
        EXPECT_EQ(ParseUploadKey(c.key, a, b, x), c.ok) << c.key;
        if (c.ok) {
            EXPECT_EQ(a, c.a) << c.key;
            EXPECT_EQ(b, c.b) << c.key;
            EXPECT_EQ(x, c.c) << c.key;
        }
    }
}

// The ids appear in the name as account 7, survey 30, campaign 5 and status 812, followed by the
// key. A lone "3" is storable although ParseUploadKey needs three parts.
TEST(UploadedFile, StoreFileNameAcceptsOnlyNumbersJoinedByUnderscores) {
    EXPECT_EQ(UploadedFileName("/data/acc/", 7, 30, 5, 812, "12_345_6"), "/data/acc/7_30_5_812_12_345_6.tuf");
    for (const char* key : {"12_345_6", "3", "1_2_3_4"}) {
        EXPECT_TRUE(IsStorableUploadKey(key)) << key;
    }
    for (const char* key : {"../x", "1_a", "", "1__2", "_1", "1_", "1/2_3", "1_2_3_..", " 1_2_3", "-1_2_3",
                            "1_2_3\n", "1\\2"}) {
        EXPECT_FALSE(IsStorableUploadKey(key)) << key;
        EXPECT_THROW(UploadedFileName("/data/", 1, 2, 3, 4, key), Exception) << key;
    }
}

// Gives each test a new folder and removes it with all its files afterwards.
class UploadedFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The string must be writable, because mkdtemp replaces the X characters in place and the
        // result is the folder's real name.
        std::string pattern = (fs::temp_directory_path() / "oxbrow-tuf-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The name builder expects a folder that ends with its separator.
        folder_ = pattern + "/";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string folder_;
};

TEST_F(UploadedFileStoreTest, SavesAndLoadsContentsByName) {
    TUploadedFileCollec files;
    files.Add("12_345_6", MakeFile("a.png", Repeated(400, 'p')).release());
    auto header = std::make_unique<TUploadedFile>();
    header->StoredSize = 17;
    files.Add("12_345_7", header.release()); // no content: writes nothing
    // An older store file that a save without content must leave as it is.
    SaveBytesToFile(TBytes{'o', 'l', 'd'}, folder_ + "7_30_5_812_12_345_7.tuf");

    // Here the status id 812 comes before the campaign id 5, whereas the file name has the
    // campaign first: "7_30_5_812_".
    SaveUploadedFiles(files, 7, 30, folder_, 812, 5);
    // Written as the new version, which the store's commit renames.
    EXPECT_FALSE(fs::exists(folder_ + "7_30_5_812_12_345_6.tuf"));
    EXPECT_EQ(LoadFileToBytes(folder_ + "NEW-7_30_5_812_12_345_6.tuf", true), files.FileAt(0).Content);
    EXPECT_EQ(LoadFileToBytes(folder_ + "7_30_5_812_12_345_7.tuf", true), (TBytes{'o', 'l', 'd'}));
    // Stands in for the commit, since loading looks for the final name.
    fs::rename(folder_ + "NEW-7_30_5_812_12_345_6.tuf", folder_ + "7_30_5_812_12_345_6.tuf");

    TUploadedFileCollec back;
    back.Add("12_345_6", std::make_unique<TUploadedFile>().release());
    back.Add("12_345_7", std::make_unique<TUploadedFile>().release());
    back.Add("12_345_8", MakeFile("kept", Repeated(5, 'k')).release()); // no store file
    const TBytes kept = back.FileAt(2).Content;
    LoadUploadedFiles(back, 7, 30, folder_, 812, 5);
    EXPECT_EQ(back.FileAt(0).Content, files.FileAt(0).Content);
    // These three bytes are no zlib data: loading takes the file's bytes as they are, without
    // decompressing them.
    EXPECT_EQ(back.FileAt(1).Content, (TBytes{'o', 'l', 'd'}));
    EXPECT_EQ(back.FileAt(2).Content, kept);
}

// The good key comes first on purpose: a save that checked each key just before writing its file
// would already have left one behind.
TEST_F(UploadedFileStoreTest, KeyThatCouldSteerThePathIsRefused) {
    fs::create_directory(folder_ + "sub");
    TUploadedFileCollec files;
    files.Add("1_2_3", MakeFile("fine", Repeated(4, 1)).release());
    files.Add("../../escape", MakeFile("evil", Repeated(4, 2)).release());
    EXPECT_THROW(SaveUploadedFiles(files, 7, 30, folder_ + "sub/", 812, 5), Exception);
    // Nothing was written, neither the good file nor anything outside the folder.
    EXPECT_TRUE(fs::is_empty(folder_ + "sub"));
    // The one entry allowed here is "sub" itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    EXPECT_THROW(LoadUploadedFiles(files, 7, 30, folder_ + "sub/", 812, 5), Exception);
}

} // namespace
} // namespace oxbrow
