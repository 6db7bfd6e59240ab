/*
 * Passes a small sample object through each whole-object form (value stream, comma-delimited text,
 * zlib bytes, hexadecimal, files) and back, then checks the byte, text-file and hexadecimal
 * helpers. The sample can fail on demand and call a hook while it is being saved, which is how the
 * file tests provoke a failure in a chosen attempt and look into the folder in mid-save. The file
 * tests run on a fixture that gives each of them its own temporary folder, so counting the entries
 * there shows whether a save left anything behind.
 */
#include "Commun/ObjectForms.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/Serializable.h"
#include "Commun/ValueStream.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {

namespace fs = std::filesystem;
using namespace streambytes;

namespace {

// A small model object: a property list with an integer I and a text N, and a binary form.
struct TSample : IBinarySerializable, IEncodedSerializable {
    int32_t I = 0;
    std::string N;
    // Mutable, like saves, because SaveToWriter is const and still has to count its calls.
    mutable int failuresLeft = 0; // saving raises this many times, half-way through
    mutable int saves = 0;        // calls of SaveToWriter
    std::function<void()> onSave; // called at the start of each SaveToWriter

    void SaveToWriter(TAnsiEncodeWriter& writer) const override {
        ++saves;
        if (onSave) {
            onSave();
        }
        if (failuresLeft > 0) {
            --failuresLeft;
            writer.WritePlainString("half-written");
            // Flushed before raising, so that the partial text has left the writer's buffer and a
            // save that wrote straight into the target would visibly damage it.
            writer.FlushBuffer();
            throw EStreamError("disk full");
        }
        TPropertyList list;
        list.SetInteger("I", I);
        list.SetString("N", N);
        list.SaveToWriter(writer);
    }
    void LoadFromReader(TAnsiDecodeReader& reader) override {
        TPropertyList list;
        list.LoadFromReader(reader);
        // An absent entry gives 0 or an empty text instead of an error.
        I = list.GetInteger("I", 0);
        N = list.GetString("N", "");
    }
    void WriteBinary(TP_UTF8Writer& writer) const override {
        writer.WriteInteger(I);
        WriteLengthString(writer, N);
    }
    void ReadBinary(TP_UTF8Reader& reader) override {
        // The binary form carries no names, so the fields must be read in the order WriteBinary
        // wrote them.
        I = reader.ReadInteger();
        N = ReadLengthString(reader);
    }
};

TSample Sample(int32_t i, std::string n) {
    TSample s;
    s.I = i;
    s.N = std::move(n);
    return s;
}

class ObjectFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's folders.
        dir_ = fs::path(::testing::TempDir()) /
               ("objectforms-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Counts the direct entries of the folder, subfolders included, without descending into them.
    size_t FileCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }

    fs::path dir_;
};

} // namespace

TEST(ObjectForms, EncodedObjectBytes) {
    TMemoryStream stream;
    SaveToWriterObject(stream, Sample(5, "Home"), 1024);
    const TBytes expected = {1,   6, 1, '*', 6,   1,   '2', 6,   3,   'I', '=',
                             '5', 6, 7, 'N', '=', '$', 'H', 'o', 'm', 'e', 0};
    EXPECT_EQ(expected, stream.Bytes());

    stream.Write("tail", 4); // what follows the object stays for the next reader
    stream.SetPosition(0);
    TSample back;
    LoadFromReaderObject(stream, back, 1024);
    EXPECT_EQ(5, back.I);
    EXPECT_EQ("Home", back.N);
    // The 1024-byte buffer can take in "tail" as well, yet the position must end at 22, just after
    // the object, and not at 26.
    EXPECT_EQ(static_cast<int64_t>(expected.size()), stream.Position());
}

TEST(ObjectForms, TextFormJoinsTheStringsAsCommaDelimitedText) {
    EXPECT_EQ("*,2,I=5,N=$Home", EncodedObjectToText(Sample(5, "Home"), 1024));
    EXPECT_EQ("*,2,I=5,\"N=$My Home\"", EncodedObjectToText(Sample(5, "My Home"), 1024));
    // A string with a space, comma or quote is put in quotes as a whole, and its inner quotes are
    // doubled.
    EXPECT_EQ("*,2,I=-1,\"N=$say \"\"hi\"\", a,b\"",
              EncodedObjectToText(Sample(-1, "say \"hi\", a,b"), 1024));

    // Covers a plain text, one with a space, one with a quote and a comma, one with a non-ASCII
    // byte and a line break, and an empty one.
    for (const std::string& n : {std::string("Home"), std::string("My Home"), std::string("x\"y,z"),
                                 std::string("caf\xE9\r\nline"), std::string()}) {
        TSample back;
        EncodedObjectFromText(EncodedObjectToText(Sample(70000, n), 1024), back, 1024);
        EXPECT_EQ(70000, back.I);
        EXPECT_EQ(n, back.N);
    }
}

TEST(ObjectForms, CompressedAndHexFormsRoundTrip) {
    const TSample sample = Sample(-123456, "caf\xE9 & cr\xE8me");
    const TBytes packed = EncodedObjectToCompressedBytes(sample, 1024);
    ASSERT_GE(packed.size(), 2u);
    // 78 DA is the zlib header for the highest compression setting, so these two bytes also pin
    // the level.
    EXPECT_EQ(0x78, packed[0]);
    EXPECT_EQ(0xDA, packed[1]);
    TSample back;
    EncodedObjectFromCompressedBytes(packed, back, 1024);
    EXPECT_EQ(sample.N, back.N);

    const std::string hex = EncodedObjectToHex(sample, 1024);
    EXPECT_EQ("78DA", hex.substr(0, 4));
    EXPECT_EQ(BytesToHex(packed), hex);
    TSample fromHex;
    EncodedObjectFromCompressedBytes(HexToBytes(hex), fromHex, 1024);
    EXPECT_EQ(sample.I, fromHex.I);

    std::unique_ptr<TMemoryStream> stream = EncodedObjectToCompressedStream(sample, 1024);
    EXPECT_EQ(0, stream->Position());
    // Left at the end on purpose: the reader has to go back to position 0 by itself.
    stream->Seek(0, TSeekOrigin::soEnd);
    TSample fromStream;
    EncodedObjectFromCompressedStream(*stream, fromStream, 1024);
    EXPECT_EQ(sample.N, fromStream.N);

    TSample binary;
    BinaryObjectFromCompressedBytes(BinaryObjectToCompressedBytes(sample, 64), binary, 64);
    EXPECT_EQ(sample.N, binary.N);
    std::unique_ptr<TMemoryStream> binaryStream = BinaryObjectToCompressedStream(sample, 64);
    TSample binaryBack;
    BinaryObjectFromCompressedStream(*binaryStream, binaryBack, 64);
    EXPECT_EQ(sample.I, binaryBack.I);
}

TEST(ObjectForms, DamagedCompressedDataRaisesTheReadError) {
    const TBytes packed = EncodedObjectToCompressedBytes(Sample(5, std::string(200, 'q')), 1024);
    TBytes flipped = packed;
    // XOR with a non-zero value is certain to change the byte.
    flipped[flipped.size() / 2] ^= 0x5A;
    // Cuts off the four-byte zlib checksum and the last byte of the compressed data before it.
    const TBytes truncated(packed.begin(), packed.end() - 5);
    for (const TBytes& bad : {flipped, truncated, TBytes{}, TBytes{0x78, 0xDA}}) {
        TSample back;
        EXPECT_THROW(EncodedObjectFromCompressedBytes(bad, back, 1024), EReadError);
    }
    // Well-formed zlib around a value stream that is not the object: nine entries announced, none there.
    TBytes notTheObject;
    ListEnd(Raw(ListBegin(notTheObject), Strs({"*", "9"})));
    TSample back;
    EXPECT_THROW(EncodedObjectFromCompressedBytes(CompressBytes(notTheObject), back, 1024), EReadError);
}

TEST(ObjectForms, StringListStreams) {
    // The 300-character line is too long for a length held in one byte, so it needs another string
    // form than the short lines.
    const TStringList lines = {"", "a", "caf\xE9", std::string(300, 'z')};
    TMemoryStream stream;
    WriteStringListToStream(lines, stream);
    EXPECT_EQ(0, stream.Position());
    EXPECT_EQ(1, stream.Bytes().front());
    EXPECT_EQ(0, stream.Bytes().back());
    stream.Seek(0, TSeekOrigin::soEnd);
    EXPECT_EQ(lines, ReadStringListFromStream(stream));
}

TEST_F(ObjectFiles, EncodedObjectFilesAreReplacedWholeOrNotAtAll) {
    const std::string path = Path("object.srz");
    // The first object is far longer than the second, so an overwrite in place would leave a tail
    // of L's behind.
    SaveEncodedObjectToFile(path, Sample(1, std::string(5000, 'L')), 1024);
    SaveEncodedObjectToFile(path, Sample(2, "short"), 1024);
    TSample back;
    LoadEncodedObjectFromFile(path, back, 1024);
    EXPECT_EQ(2, back.I);
    EXPECT_EQ("short", back.N);

    // A first failure is followed by a clean second attempt.
    TSample once = Sample(3, "again");
    once.failuresLeft = 1;
    SaveEncodedObjectToFile(path, once, 16);
    LoadEncodedObjectFromFile(path, back, 16);
    EXPECT_EQ(3, back.I);

    // A second failure is reported, and the old file stays as it was.
    TSample twice = Sample(4, "lost");
    // One failure for each of the two attempts, so none is left to succeed.
    twice.failuresLeft = 2;
    EXPECT_THROW(SaveEncodedObjectToFile(path, twice, 16), EStreamError);
    LoadEncodedObjectFromFile(path, back, 1024);
    EXPECT_EQ(3, back.I);
    EXPECT_EQ(1u, FileCount()) << "no temporary file is left behind";

    EXPECT_THROW(SaveEncodedObjectToFile(Path("missing/object.srz"), back, 1024), EStreamError);
    EXPECT_THROW(LoadEncodedObjectFromFile(Path("absent.srz"), back, 1024), EStreamError);
}

TEST_F(ObjectFiles, APassingFaultOfTheFileItselfIsTriedAgain) {
    const std::string path = Path("object.srz");
    TSample back;

    // The file cannot be put in place the first time: a folder stands under its name until the
    // second write.
    fs::create_directory(path);
    TSample blocked = Sample(5, "placed");
    blocked.onSave = [&] {
        // saves is raised before onSave runs, so it is 2 during the second attempt. The first
        // attempt writes the object in full and fails only when putting it in place; the folder
        // goes before the second gets that far.
        if (blocked.saves == 2) {
            fs::remove(path);
        }
    };
    SaveEncodedObjectToFile(path, blocked, 1024);
    LoadEncodedObjectFromFile(path, back, 1024);
    EXPECT_EQ(5, back.I);

    // The new file cannot be made the first time: every name the next temporary file could take
    // is in use (the names are learnt from a save in progress).
    std::smatch number;
    std::string temporary;
    TSample probe = Sample(0, "probe");
    probe.onSave = [&] {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().extension() == ".tmp") {
                temporary = entry.path().filename().string();
            }
        }
    };
    SaveEncodedObjectToFile(Path("probe.srz"), probe, 1024);
    const std::regex pattern(R"(^probe\.srz\.~(\d+)-(\d+)\.tmp$)");
    // number refers into temporary rather than copying it, so temporary must stay unchanged until
    // the last use of number below.
    ASSERT_TRUE(std::regex_match(temporary, number, pattern)) << temporary;
    // Relies on the second number in the name rising by one with each temporary file: if the probe
    // got 7, the names 8 to 107 are taken.
    const unsigned next = static_cast<unsigned>(std::stoul(number[2].str())) + 1;
    std::vector<std::string> taken;
    for (unsigned i = next; i < next + 100; ++i) {
        taken.push_back(path + ".~" + number[1].str() + "-" + std::to_string(i) + ".tmp");
        std::ofstream(taken.back()).put('x');
    }
    TSample created = Sample(6, "created");
    SaveEncodedObjectToFile(path, created, 1024);
    // Only the second try reached SaveToWriter; a count of 2 would mean that the first had already
    // made its file.
    EXPECT_EQ(1, created.saves) << "the first try ended before the object was written";
    LoadEncodedObjectFromFile(path, back, 1024);
    EXPECT_EQ(6, back.I);
    for (const std::string& name : taken) {
        fs::remove(name);
    }
}

TEST_F(ObjectFiles, TextAndByteFiles) {
    // The explicit length keeps the zero byte inside the text; without it the string would end
    // there.
    const std::string text = std::string("line 1\r\n\xE9\0end", 12);
    WriteTextFile(text, Path("a.txt"));
    // Written a second time with the doubled text: appending would leave three copies, replacing
    // leaves two.
    WriteTextFile(text + text, Path("a.txt"));
    EXPECT_EQ(text + text, ReadTextFile(Path("a.txt")));
    // A missing text file reads as empty, whereas LoadFileToBytes below raises for a missing file.
    EXPECT_EQ("", ReadTextFile(Path("missing.txt")));
    EXPECT_THROW(WriteTextFile(text, Path("no/such/dir.txt")), EStreamError);

    SaveBytesToFile(TBytes{1, 2, 3}, Path("b.bin"));
    EXPECT_EQ((TBytes{1, 2, 3}), LoadFileToBytes(Path("b.bin"), true));
    EXPECT_EQ((TBytes{1, 2, 3}), LoadFileToBytes(Path("b.bin"), false));
    std::ofstream(Path("empty.bin")).close();
    EXPECT_TRUE(LoadFileToBytes(Path("empty.bin"), true).empty());
    EXPECT_THROW(LoadFileToBytes(Path("none.bin"), true), EStreamError);
    // Longer than any read block; and a file whose size says nothing of its text.
    std::string large(200001, 'a');
    // Scattered digits make a lost, repeated or swapped block show up, which a run of equal
    // letters would hide.
    for (size_t i = 0; i < large.size(); i += 997)
        large[i] = static_cast<char>('0' + i % 10);
    WriteTextFile(large, Path("large.txt"));
    EXPECT_EQ(large, ReadTextFile(Path("large.txt")));
    EXPECT_EQ(TBytes(large.begin(), large.end()), LoadFileToBytes(Path("large.txt"), true));
    // Linux reports size 0 for this file although it has text, so the reader must go on to the end
    // of the data instead of trusting the size.
    EXPECT_NE(ReadTextFile("/proc/self/status").find("Name:"), std::string::npos);
    // a.txt, b.bin, empty.bin and large.txt; the failed reads and writes created nothing.
    EXPECT_EQ(4u, FileCount());
}

TEST(BytesAndFiles, HexadecimalText) {
    EXPECT_EQ("0A", ByteToHex(10));
    EXPECT_EQ("", BytesToHex(TBytes{}));
    EXPECT_EQ("00FF7F10", BytesToHex(TBytes{0x00, 0xFF, 0x7F, 0x10}));
    EXPECT_EQ((TBytes{0xAB, 0x01}), HexToBytes("AB01F")) << "a last odd digit is ignored";
    EXPECT_EQ((TBytes{0xAB}), HexToBytes("ab"));
    EXPECT_THROW(HexToBytes("0G"), EConvertError);
    EXPECT_EQ(255, HexToInt("FF"));
    // Eight digits fill all 32 bits, so the top bit becomes the sign.
    EXPECT_EQ(-1, HexToInt("FFFFFFFF"));
    EXPECT_EQ(0, HexToInt(""));
}

// A few bytes that inflate without end are refused at the limit, not followed until memory runs
// out; data up to the limit inflates whole.
TEST(BytesAndFiles, InflatingStopsAtTheLimit) {
    // 8 << 20 is 8388608 zero bytes, which deflate shrinks about a thousandfold.
    const TBytes zeros(8 << 20);
    const TBytes bomb = CompressBytes(zeros);
    ASSERT_LT(bomb.size(), 64u << 10);
    EXPECT_EQ(zeros, DecompressBytes(bomb, zeros.size()));
    try {
        // One byte short of the data, which gives the 8388607 in the message; the exact size just
        // above still passes.
        DecompressBytes(bomb, zeros.size() - 1);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ("Decompression error: the data inflates beyond 8388607 bytes", e.what());
    }
    EXPECT_THROW(DecompressBytes(bomb, 1000), EReadError);
    EXPECT_GE(MaxDecompressedBytes, size_t{1} << 30);
}

TEST(BytesAndFiles, ByteArrays) {
    EXPECT_TRUE(DecompressBytes(CompressBytes(TBytes{})).empty());
    TBytes big(100000);
    for (size_t i = 0; i < big.size(); ++i) {
        // The remainder stays within 0 to 250 and so fits a byte; the pattern repeats every 251
        // bytes.
        big[i] = static_cast<uint8_t>(i * 7 % 251);
    }
    EXPECT_EQ(big, DecompressBytes(CompressBytes(big)));

    EXPECT_EQ((TBytes{2, 3}), DropFirstAndLastByte(TBytes{1, 2, 3, 4}));
    EXPECT_TRUE(DropFirstAndLastByte(TBytes{1}).empty());

    TBytes target = {9};
    // A count of 0 takes everything from the start index on, here 1, 2, 3; the next call takes two
    // bytes from index 1, here 2, 3.
    AppendBytes(target, TBytes{1, 2, 3}, 0, 0);
    AppendBytes(target, TBytes{1, 2, 3}, 1, 2);
    EXPECT_EQ((TBytes{9, 1, 2, 3, 2, 3}), target);
    // Index 2 plus 5 bytes runs past the three there are, which raises instead of being cut short.
    EXPECT_THROW(AppendBytes(target, TBytes{1, 2, 3}, 2, 5), EListError);
    EXPECT_THROW(AppendBytes(target, TBytes{1, 2, 3}, -1, 1), EListError);

    TMemoryStream stream;
    WriteBytesToStream(TBytes{'a', 'b', 'c'}, stream);
    EXPECT_EQ("abc", StreamToString(stream));
    stream.SetPosition(1);
    EXPECT_EQ((TBytes{'b', 'c'}), ReadStreamToBytes(stream, 1));
}

} // namespace oxbrow
