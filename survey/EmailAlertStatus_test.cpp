/*
 * Pins the exact bytes of the binary form and checks how both stored forms load back, fill in
 * defaults and behave when a read fails. The streambytes helpers turn a status into bytes and
 * bytes into a status, so the tests go through the save and load methods.
 */
#include "survey/EmailAlertStatus.h"

#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/Stream.h"
#include "tests/support/CutReads.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

TEST(EmailAlertStatusTest, BinaryFormIsFixedAndReadBack) {
    TEmailAlertStatus status;
    status.I = 300;
    status.S = 7;
    status.D = "202401311020";
    // 300 is 0x012C and is stored low byte first, 2C 01, after a 3; the state 7 takes one byte
    // after a 2; the text follows a 6 and its length, 12.
    const TBytes expected{3,   0x2C, 0x01, 2,   7,   6,   12,  '2', '0', '2',
                          '4', '0',  '1',  '3', '1', '1', '0', '2', '0'};
    EXPECT_EQ(WrittenBinary(status), expected);

    TEmailAlertStatus read;
    LoadBinary(expected, read);
    EXPECT_EQ(read.I, 300);
    EXPECT_EQ(read.S, 7);
    EXPECT_EQ(read.D, "202401311020");
    const auto copy = read.Clone();
    EXPECT_EQ(copy->I, 300);
    EXPECT_EQ(copy->S, 7);
    EXPECT_EQ(copy->D, "202401311020");
}

TEST(EmailAlertStatusTest, ACutBinaryFormChangesNothing) {
    TEmailAlertStatus status;
    status.I = 300;
    status.S = 7;
    status.D = "202401311020";
    TEmailAlertStatus target;
    target.I = 1;
    target.S = 2;
    target.D = "kept";
    ExpectCutReadsChangeNothing(
        WrittenBinary(status), [&](const TBytes& bytes) { LoadBinary(bytes, target); },
        [&] { return WrittenBinary(target); });
    // The target is again captured in its binary form, so I, S and D are all compared although the
    // bytes loaded here are the encoded form.
    ExpectCutReadsChangeNothing(
        WrittenEncoded(status), [&](const TBytes& bytes) { LoadEncoded(bytes, target); },
        [&] { return WrittenBinary(target); });
    // A state that does not read leaves the number as it was.
    EXPECT_THROW(LoadEncoded(Strs({"*", "2", "I=9", "S=x"}), target), EConvertError);
    EXPECT_EQ(target.I, 1);
}

TEST(EmailAlertStatusTest, TagFormDefaultsAndKeepsTheLowByteOfTheState) {
    const auto read = [](const TPropertyList& properties) {
        TEmailAlertStatus status;
        // The fields start away from their defaults, so the zeros and the empty text expected
        // below can only come from the load.
        status.I = 5;
        status.S = 5;
        status.D = "x";
        LoadEncoded(WrittenTags([&](TAnsiEncodeWriter& writer) { properties.SaveToWriter(writer); }), status);
        return status;
    };
    const TEmailAlertStatus empty = read(TPropertyList{});
    EXPECT_EQ(empty.I, 0);
    EXPECT_EQ(empty.S, 0);
    EXPECT_EQ(empty.D, "");

    TPropertyList properties;
    properties.SetInteger("I", 9);
    properties.SetInteger("S", 300);
    properties.SetString("D", "202401311020");
    const TEmailAlertStatus stored = read(properties);
    EXPECT_EQ(stored.I, 9);
    // 300 is 256 + 44, and only the 44 fits in the 8 bits of S.
    EXPECT_EQ(stored.S, 44);
    EXPECT_EQ(stored.D, "202401311020");
}

} // namespace
} // namespace oxbrow
