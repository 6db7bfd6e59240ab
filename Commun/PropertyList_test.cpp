/*
 * Checks the property list from both ends: lists filled by the setters are saved and compared as
 * strings, and lists loaded from hand-made strings are read by the getters. The helpers wrap the
 * byte stream, so a test states only the strings it expects or supplies. The cases cover the tag
 * order, the coding of texts, the defaults, both stored layouts, refused duplicates and damaged
 * data, including what a list still holds after a failure.
 */
#include "Commun/PropertyList.h"

#include <functional>

#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/Stream.h"
#include "Commun/StringList.h"
#include "Commun/ValueStream.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {

namespace {

using namespace streambytes;

// The strings that the list writes.
TStringList Saved(const TPropertyList& list) {
    // Reads until no byte is left instead of trusting the stored count, so surplus output would
    // show up in the comparison.
    TStringList strings;
    ReadValues(WrittenTags([&](TAnsiEncodeWriter& writer) { list.SaveToWriter(writer); }),
               [&](TP_UTF8Reader& reader) {
                   while (reader.BytesLeft() > 0) {
                       strings.push_back(reader.ReadString());
                   }
               });
    return strings;
}

// A list read from the given bytes.
TPropertyList Loaded(const TBytes& bytes) {
    // An exception raised while loading passes through to the caller, which lets the damage tests
    // wrap this call in EXPECT_THROW.
    TPropertyList list;
    ReadTags(bytes, [&](TAnsiDecodeReader& reader) { list.LoadFromReader(reader); });
    return list;
}

// A list read from the given strings, each stored as a short string value.
TPropertyList Loaded(std::initializer_list<std::string_view> strings) {
    return Loaded(Strs(strings));
}

// Returns the message so that a test can compare its exact text. The closing value differs from
// every message expected here, so an action that wrongly succeeds fails the comparison.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no exception)";
}

} // namespace

TEST(PropertyList, SavesTheMarkerTheCountAndTheEntriesInTagOrder) {
    TPropertyList list;
    // The tags are set out of order on purpose, so the setters have to insert as well as append.
    list.SetString("N", "Home");
    list.SetInteger("I", 5);
    list.SetInteger("ab", -12);
    list.SetBoolean("B2", true);
    list.SetBoolean("B10", false);
    list.SetString("E", "");
    list.SetString("Q", "a&b");
    list.SetInteger("A", 0);
    // "ab" follows "A" because case is ignored and the shorter tag goes first; "B10" precedes "B2"
    // because "1" sorts before "2". The empty text leaves nothing after "E=", and in "&a&38;b" the
    // 38 is the character code of "&".
    EXPECT_EQ((TStringList{"*", "8", "A=0", "ab=-12", "B10=0", "B2=-1", "E=", "I=5", "N=$Home", "Q=&a&38;b"}),
              Saved(list));
}

TEST(PropertyList, TagOrderPutsDigitsBeforeLettersAndPrefixesFirst) {
    TPropertyList list;
    // "b" goes in first and sorts last, so each later tag needs the search for its place. "A1"
    // comes before "AB" because digits weigh less than letters, and "_" comes before "9" as a
    // sign.
    for (const char* tag : {"b", "AB", "A", "9", "A1", "_"}) {
        list.SetInteger(tag, 1);
    }
    EXPECT_EQ((TStringList{"*", "6", "_=1", "9=1", "A=1", "A1=1", "AB=1", "b=1"}), Saved(list));
}

TEST(PropertyList, GettersDecodeAndFallBackToTheDefault) {
    // The entries are not in tag order, so this also shows that loading sorts a list that was
    // stored unsorted.
    const TPropertyList list =
        Loaded({"*", "8", "I=-7", "E=", "T=$a=b", "Q=&a&38;b", "P=plain", "B1=1", "B0=0", "BT=tRUE"});
    // The lower-case "i" finds the entry stored as "I".
    EXPECT_EQ(-7, list.GetInteger("i", 3));
    EXPECT_EQ(3, list.GetInteger("E", 3)) << "an empty value reads as the default";
    EXPECT_EQ(3, list.GetInteger("missing", 3));
    EXPECT_EQ("dflt", list.GetString("E", "dflt"));
    EXPECT_EQ("a=b", list.GetString("T", ""));
    EXPECT_EQ("a&b", list.GetString("Q", ""));
    EXPECT_EQ("plain", list.GetString("P", ""));
    // "1", "0" and "tRUE" are spellings that loading accepts although SetBoolean writes "-1" for
    // true.
    EXPECT_TRUE(list.GetBoolean("B1", false));
    EXPECT_FALSE(list.GetBoolean("B0", true));
    EXPECT_TRUE(list.GetBoolean("BT", false));
    EXPECT_TRUE(list.GetBoolean("missing", true));
    EXPECT_TRUE(list.HasTag("t"));
    EXPECT_FALSE(list.HasTag("X"));
    // The default does not cover a value that is present but unreadable.
    EXPECT_THROW(list.GetInteger("P", 0), EConvertError);
    EXPECT_EQ("'plain' is not a valid boolean value", MessageOf([&] { list.GetBoolean("P", false); }));
}

TEST(PropertyList, ReadsTheOlderLayoutWithoutTheMarker) {
    // A coded count, then coded entries whose values are plain text.
    const TPropertyList old = Loaded({"3", "I=5", "\"N=My Home\"", "$S=$x"});
    EXPECT_EQ(5, old.GetInteger("I", 0));
    EXPECT_EQ("My Home", old.GetString("N", ""));
    EXPECT_EQ("x", old.GetString("S", "")) << "an old value that starts with $ is decoded";
    EXPECT_FALSE(old.GetBoolean("B", false));

    const TPropertyList coded = Loaded({"$*", "1", "I=2"}); // a coded marker is the current layout
    EXPECT_EQ(2, coded.GetInteger("I", 0));
}

TEST(PropertyList, DuplicateTagsAreRefused) {
    TPropertyList list;
    list.SetString("ma", "first");
    // The message names the refused spelling "MA", not the stored "ma".
    EXPECT_EQ("Duplicate TAG in Property List : MA", MessageOf([&] { list.SetInteger("MA", 1); }));
    EXPECT_EQ("first", list.GetString("MA", ""));

    // Declared outside the action so that its contents can be examined after the exception.
    TPropertyList loaded;
    EXPECT_EQ("DupError in StringList", MessageOf([&] {
                  // "A" and "X" are added before "x" is refused as equal to "X", which explains
                  // the two entries counted below. The count of 3 is correct, so only the
                  // duplicate can fail.
                  ReadTags(Strs({"*", "3", "A=1", "X=1", "x=2"}),
                           [&](TAnsiDecodeReader& reader) { loaded.LoadFromReader(reader); });
              }));
    EXPECT_EQ(2u, loaded.List().Count()) << "the entries read before stay";
}

TEST(PropertyList, DamagedStreamsRaiseTheReadError) {
    EXPECT_THROW(Loaded({"*", "5", "A=1"}), EReadError);   // fewer entries than counted
    EXPECT_THROW(Loaded({"*", "2000000000"}), EReadError); // a count the data cannot hold
    // The count string is readable but is not a number, hence the conversion error and not the
    // read error.
    EXPECT_THROW(Loaded({"*", "two"}), EConvertError);

    // Marker and count are valid here, so the failure comes from the type of the value in the
    // entry's place.
    TBytes integerEntry = Strs({"*", "1"});
    Int(integerEntry, 5); // an integer where an entry belongs
    EXPECT_THROW(Loaded(integerEntry), EReadError);
}

} // namespace oxbrow
