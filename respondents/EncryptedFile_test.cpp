/*
 * Checks the enciphered file format from outside as well as by round trip. Known answers, a bare
 * CBC deciphering and the openssl tool confirm key, layout and count byte without using Decipher,
 * while other tests cover refused files, the plain fallback and the retry on saving. The file
 * tests share a fixture that gives each its own temporary folder, where a count of the entries
 * reveals leftover temporary files. TTextObject supplies a form of known length and can be told to
 * fail while writing.
 */
#include "respondents/EncryptedFile.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "Commun/Serializable.h"
#include "Commun/Stream.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;
using namespace streambytes;

const char* const Phrase = "Oxbrow field store";
// printf %s 'Oxbrow field store' | openssl dgst -sha256, first 16 bytes.
const TCipherBlock PhraseKey{0x33, 0x27, 0x8c, 0x45, 0x4d, 0x97, 0xe4, 0x2f,
                             0x95, 0x7b, 0x77, 0xa6, 0x49, 0xd8, 0x42, 0x0f};
// The same bytes as PhraseKey, as text for the -K option of the openssl tool; the two must change
// together.
const char* const PhraseKeyHex = "33278c454d97e42f957b77a649d8420f";

// An object whose encoded form is its text as one short string: 4 + the text's length bytes.
class TTextObject : public IEncodedSerializable {
public:
    explicit TTextObject(std::string text = {}) : Text(std::move(text)) {}
    void SaveToWriter(TAnsiEncodeWriter& writer) const override {
        // Writes a partial string before throwing, so bytes carried over from a failed attempt
        // would show in the saved file. Failures counts down, so 1 makes the first attempt fail
        // and the second succeed.
        if (Failures > 0) {
            --Failures;
            writer.WritePlainString("partial form that must not reach the file");
            throw Exception("writing failed");
        }
        writer.WritePlainString(Text);
    }
    void LoadFromReader(TAnsiDecodeReader& reader) override { Text = reader.ReadPlainString(); }

    std::string Text;
    // Mutable because SaveToWriter is const yet has to count its failed attempts.
    mutable int Failures = 0;
};

// AES-128-CBC deciphering of everything after the first block, without any layout knowledge.
TBytes RawDecipher(const TBytes& file, const TCipherBlock& key) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(), file.data());
    // With padding left on, the library would hold back the last block, the very one whose count
    // byte the tests look at.
    EVP_CIPHER_CTX_set_padding(context, 0);
    // The file must hold at least the 16-byte initialisation block, or this subtraction wraps
    // around.
    TBytes plain(file.size() - 16);
    int length = 0;
    EVP_DecryptUpdate(context, plain.data(), &length, file.data() + 16, static_cast<int>(plain.size()));
    EVP_CIPHER_CTX_free(context);
    return plain;
}

class EncryptedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "oxbrow-enc-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs a writable string, which
        // afterwards holds the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // Counts whatever entries the folder holds, so a temporary file left by a save raises the
    // number.
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

std::string Hex(std::span<const uint8_t> bytes) {
    std::string text = BytesToHex(bytes);
    // Lower case matches the digests as openssl prints them. The cast to unsigned char keeps bytes
    // above 127 within what tolower accepts.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(EncryptedFile, KeyIsTheHeadOfTheSha256OfThePassPhrase) {
    EXPECT_EQ(PassPhraseKey(Phrase), PhraseKey);
    EXPECT_EQ(PassPhraseKey(Phrase), PassPhraseKey(std::string(Phrase)));
    // printf %s 'oxbrow field store' | openssl dgst -sha256
    EXPECT_EQ(Hex(PassPhraseKey("oxbrow field store")), "ce6fe72ac13cc94286ea6e73b8f11cfb");
    // Every byte counts, an embedded zero included.
    EXPECT_NE(PassPhraseKey(std::string_view("a\0b", 3)), PassPhraseKey("a"));
}

TEST(EncryptedFile, KnownAnswerUnderAFixedInitialisationBlock) {
    // openssl enc -aes-128-cbc -nopad -K <key> -iv 000102..0f over "0123456789abcdef", then
    // "X", 14 zero bytes and the count 1.
    const std::string content = "0123456789abcdefX";
    // A fixed block makes the output repeatable; the other overload draws a random one, so its
    // bytes cannot be compared with a constant.
    const TCipherBlock iv{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The initialisation block leads the file in clear, followed by 32 enciphered bytes for the 17
    // of content: 48 in total.
    TBytes expected(iv.begin(), iv.end());
    expected.insert(expected.end(), {0x87, 0x78, 0x80, 0x44, 0xa6, 0xeb, 0x74, 0xea, 0x13, 0x72, 0xbf,
                                     0xc4, 0x8c, 0x6f, 0x5e, 0xc5, 0x1c, 0xf2, 0x04, 0x37, 0x32, 0xe4,
                                     0xd4, 0x72, 0xcb, 0x50, 0xb1, 0xb5, 0x83, 0x59, 0x7f, 0xb8});
    const TStreamCipher cipher(PhraseKey);
    const TBytes file = cipher.Encipher(TBytes(content.begin(), content.end()), iv);
    EXPECT_EQ(file, expected);
    const TBytes back = cipher.Decipher(file);
    EXPECT_EQ(std::string(back.begin(), back.end()), content);
}

TEST(EncryptedFile, LengthAndCountByteAroundBlockBoundaries) {
    const TStreamCipher cipher(PhraseKey);
    struct Case {
        size_t formSize;
        size_t fileSize;
        // The sizes sit on both sides of each step: 15 bytes still fit in one block beside the
        // count, while 16 open a further block with count 0.
        uint8_t count;
    } cases[] = {{0, 32, 0},  {1, 32, 1},  {15, 32, 15}, {16, 48, 0}, {31, 48, 15},
                 {32, 64, 0}, {33, 64, 1}, {47, 64, 15}, {48, 80, 0}};
    for (const Case& c : cases) {
        TBytes content(c.formSize);
        // The bytes run from 0xA0 to at most 0xCF, none of them zero, so content cannot be
        // mistaken for the zero filling.
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<uint8_t>(0xA0 + i);
        const TBytes file = cipher.Encipher(content);
        ASSERT_EQ(file.size(), c.fileSize) << c.formSize;
        const TBytes plain = RawDecipher(file, PhraseKey);
        EXPECT_EQ(plain.back(), c.count) << c.formSize;
        // The content, then zeros up to the count byte.
        EXPECT_TRUE(std::equal(content.begin(), content.end(), plain.begin())) << c.formSize;
        // Stops short of the count byte. For 15 bytes of content the range is empty and passes;
        // for 16 it covers 15 zeros.
        EXPECT_TRUE(std::all_of(plain.begin() + static_cast<long>(c.formSize), plain.end() - 1,
                                [](uint8_t b) { return b == 0; }))
            << c.formSize;
        EXPECT_EQ(cipher.Decipher(file), content) << c.formSize;
    }
}

TEST_F(EncryptedFileTest, SavedObjectsReadBackAndDifferInTheirFirstBlock) {
    // A form of 33 bytes: file of 64 bytes with the count 1.
    const TTextObject object(std::string(29, 'q'));
    ASSERT_EQ(WrittenObject(object).size(), 33u);
    SaveEncryptedObject(Path("a.srz"), object, Phrase, 1024);
    SaveEncryptedObject(Path("b.srz"), object, Phrase, 1024);
    const TBytes a = LoadFileToBytes(Path("a.srz"), true);
    const TBytes b = LoadFileToBytes(Path("b.srz"), true);
    ASSERT_EQ(a.size(), 64u);
    EXPECT_EQ(RawDecipher(a, PhraseKey).back(), 1);
    // Compares just the initialisation blocks: the same object saved twice must get two different
    // random ones.
    EXPECT_FALSE(std::equal(a.begin(), a.begin() + 16, b.begin()));

    for (const char* name : {"a.srz", "b.srz"}) {
        TTextObject back;
        LoadEncryptedObject(Path(name), back, Phrase, 1024);
        EXPECT_EQ(back.Text, object.Text);
    }
    EXPECT_EQ(FileCount(), 2u); // no temporary file left behind
}

TEST_F(EncryptedFileTest, OpensslCommandLineDeciphersOurFile) {
    if (std::system("openssl version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "openssl command-line tool not available";
    }
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow, and
    // the next letter is one. The byte 0xE9 also checks that text outside ASCII passes through
    // unchanged.
    const TTextObject object("Donn\xE9"
                             "es personnelles: Jean Dupont, 12 rue des Lilas");
    SaveEncryptedObject(Path("r.srz"), object, Phrase, 1024);
    const TBytes file = LoadFileToBytes(Path("r.srz"), true);
    // The tool takes the initialisation block through -iv, so the body is written without its
    // first 16 bytes.
    SaveBytesToFile(std::span(file).subspan(16), Path("body.bin"));

    const std::string command = "openssl enc -d -aes-128-cbc -nopad -K " + std::string(PhraseKeyHex) +
                                " -iv " + Hex(std::span(file).first(16)) + " -in '" + Path("body.bin") +
                                "' -out '" + Path("plain.bin") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    TBytes expected = WrittenObject(object);
    // Taken before the resize, which changes the size it is computed from.
    const uint8_t count = static_cast<uint8_t>(expected.size() % 16);
    expected.resize((expected.size() / 16 + 1) * 16, 0);
    expected.back() = count;
    EXPECT_EQ(LoadFileToBytes(Path("plain.bin"), true), expected);
}

TEST_F(EncryptedFileTest, ShortOrTamperedFilesAreRefused) {
    const TTextObject object(std::string(40, 'z'));
    SaveEncryptedObject(Path("good.srz"), object, Phrase, 1024);
    const TBytes good = LoadFileToBytes(Path("good.srz"), true);

    TBytes tampered = good;
    // In CBC a bit flipped in one enciphered block flips the same bit of the next plain block. The
    // form has 44 bytes, so the count 12 becomes 140 and is refused; the scrambled block before it
    // is not looked at.
    tampered[tampered.size() - 17] ^= 0x80; // flips the high bit of the final block's count byte
    std::vector<std::pair<const char*, TBytes>> cases = {
        {"empty", {}},
        {"one block", TBytes(good.begin(), good.begin() + 16)},
        {"40 bytes", TBytes(good.begin(), good.begin() + 40)},
        {"tail cut", TBytes(good.begin(), good.end() - 1)},
        {"count above 15", tampered},
    };
    for (const auto& [name, bytes] : cases) {
        SaveBytesToFile(bytes, Path("bad.srz"));
        TTextObject back;
        try {
            LoadEncryptedObject(Path("bad.srz"), back, Phrase, 1024);
            ADD_FAILURE() << name;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid file format") << name;
        }
    }
}

TEST_F(EncryptedFileTest, WrongPassPhraseNeverReadsBack) {
    const TTextObject object("secret");
    SaveEncryptedObject(Path("r.srz"), object, Phrase, 1024);
    TTextObject back;
    // The phrase differs in the case of one letter. Refusal may come from the count byte or from
    // decoding the form, so the test accepts any Exception.
    EXPECT_THROW(LoadEncryptedObject(Path("r.srz"), back, "oxbrow field store", 1024), Exception);
    // A missing file fails on both opening attempts, and the stream error of the second arrives
    // unchanged.
    EXPECT_THROW(LoadEncryptedObject(Path("missing.srz"), back, Phrase, 1024), EStreamError);
}

TEST_F(EncryptedFileTest, PlainFileIsReadThroughTheFallback) {
    const TTextObject object("written before enciphering");
    SaveEncodedObjectToFile(Path("plain.srz"), object, 1024);
    TTextObject back;
    EXPECT_THROW(LoadEncryptedObject(Path("plain.srz"), back, Phrase, 1024), Exception);
    LoadEncryptedOrPlainObject(Path("plain.srz"), back, Phrase, 1024);
    EXPECT_EQ(back.Text, object.Text);

    // Enciphered files still go the enciphered way; a file that reads neither way raises.
    SaveEncryptedObject(Path("enc.srz"), object, Phrase, 1024);
    TTextObject other;
    LoadEncryptedOrPlainObject(Path("enc.srz"), other, Phrase, 1024);
    EXPECT_EQ(other.Text, object.Text);
    // Three bytes are too short for the enciphered layout and must also fail as a plain form, so
    // the error comes from the fallback.
    SaveBytesToFile(TBytes{1, 2, 3}, Path("junk.srz"));
    EXPECT_THROW(LoadEncryptedOrPlainObject(Path("junk.srz"), other, Phrase, 1024), Exception);
}

TEST_F(EncryptedFileTest, SaveRetriesOnceFromAFreshStart) {
    TTextObject object("complete form");
    // The first attempt throws after writing its partial string; the second writes 4 + 13 = 17
    // bytes, hence a file of 48.
    object.Failures = 1;
    SaveEncryptedObject(Path("r.srz"), object, Phrase, 1024);
    TTextObject back;
    LoadEncryptedObject(Path("r.srz"), back, Phrase, 1024);
    EXPECT_EQ(back.Text, "complete form");
    EXPECT_EQ(LoadFileToBytes(Path("r.srz"), true).size(), 48u); // 17-byte form, nothing of the failed try
}

TEST_F(EncryptedFileTest, FailedSaveRaisesAndLeavesTheOldFile) {
    SaveEncryptedObject(Path("r.srz"), TTextObject("old"), Phrase, 1024);
    const TBytes before = LoadFileToBytes(Path("r.srz"), true);

    TTextObject failing("new");
    // Two failures use up the first attempt and its one repetition.
    failing.Failures = 2;
    EXPECT_THROW(SaveEncryptedObject(Path("r.srz"), failing, Phrase, 1024), Exception);
    EXPECT_EQ(LoadFileToBytes(Path("r.srz"), true), before);
    EXPECT_EQ(FileCount(), 1u);

    // The two attempts above counted Failures down to 0, so it must be set again or this save
    // would succeed.
    failing.Failures = 2;
    EXPECT_THROW(SaveEncryptedObject(Path("fresh.srz"), failing, Phrase, 1024), Exception);
    EXPECT_FALSE(fs::exists(Path("fresh.srz")));
    EXPECT_EQ(FileCount(), 1u);

    EXPECT_THROW(SaveEncryptedObject(Path("no-such-folder/r.srz"), TTextObject("x"), Phrase, 1024),
                 EStreamError);
}

} // namespace
} // namespace oxbrow
