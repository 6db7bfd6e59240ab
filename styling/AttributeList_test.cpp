/*
 * Tests how an attribute list is written to and read from its two stream forms, and how it looks
 * up, replaces and copies entries. Small attribute classes are registered with the model factory,
 * because reading a list creates each entry from the class name held in the data. Helpers run an
 * object through a memory stream in either form, and the expected bytes are spelled out by hand,
 * so a change of format fails even when writing and reading still agree. One fixed pair of
 * attributes runs through the helpers and byte samples, so these must change together.
 */
#include "styling/AttributeList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"
#include "tests/support/CutReads.h"

namespace oxbrow {
namespace {

using streambytes::ExpectCutReadsChangeNothing;

// ---- Test attributes ----

// A colour and a flag: tag form "C" (int, absent 0) and "F" (bool, absent false); fixed-order form
// colour, flag.
class TTestColourAttribute : public TAttribute {
public:
    // The list writes this name before the object's data and the factory looks it up on reading,
    // so it must equal the name in the registrar below.
    std::string ClassName() const override { return "TTestColourAttribute"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override {
        TPropertyList properties;
        properties.SetInteger("C", Colour);
        properties.SetBoolean("F", Flag);
        properties.SaveToWriter(writer);
    }
    void LoadFromReader(TAnsiDecodeReader& reader) override {
        TPropertyList properties;
        properties.LoadFromReader(reader);
        // An absent tag sets the default given here rather than leaving the field alone: without C
        // a new object goes from 0x00E8E8E8 to 0, without F from true to false.
        Colour = properties.GetInteger("C", 0);
        Flag = properties.GetBoolean("F", false);
    }
    void WriteBinary(TP_UTF8Writer& writer) const override {
        writer.WriteInteger(Colour);
        writer.WriteBoolean(Flag);
    }
    void ReadBinary(TP_UTF8Reader& reader) override {
        // This form holds no names, so the values must be read in the order in which WriteBinary
        // puts them.
        Colour = reader.ReadInteger();
        Flag = reader.ReadBoolean();
    }
    std::unique_ptr<TAttribute> Clone() const override {
        return std::make_unique<TTestColourAttribute>(*this);
    }

    int32_t Colour = 0x00E8E8E8;
    bool Flag = true;
};

// A text: tag form "N" (text); fixed-order form the text.
class TTestNoteAttribute : public TAttribute {
public:
    std::string ClassName() const override { return "TTestNoteAttribute"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override {
        TPropertyList properties;
        properties.SetString("N", Note);
        properties.SaveToWriter(writer);
    }
    void LoadFromReader(TAnsiDecodeReader& reader) override {
        TPropertyList properties;
        properties.LoadFromReader(reader);
        Note = properties.GetString("N", "");
    }
    void WriteBinary(TP_UTF8Writer& writer) const override { writer.WriteString(Note); }
    void ReadBinary(TP_UTF8Reader& reader) override { Note = reader.ReadString(); }
    std::unique_ptr<TAttribute> Clone() const override { return std::make_unique<TTestNoteAttribute>(*this); }

    std::string Note;
};

// A model class that is no attribute.
class TTestNotAnAttribute : public TModelObject {
public:
    std::string ClassName() const override { return "TTestNotAnAttribute"; }
};

// Runs while the program's static objects are built, so before the tests. TTestNotAnAttribute is
// registered too, so that its refusal comes from its type and not from a name the factory doesn't
// know.
const TModelClassRegistrar registerTestAttributes{
    {"TTestColourAttribute", NewModelObject<TTestColourAttribute>},
    {"TTestNoteAttribute", NewModelObject<TTestNoteAttribute>},
    {"TTestNotAnAttribute", NewModelObject<TTestNotAnAttribute>},
};

// ---- Bytes ----

// Strings of type 6 (one length byte).
void AddStr(TBytes& out, std::string_view text) {
    out.push_back(6);
    // The length goes into one byte, so a text may have at most 255 bytes. "$0" becomes 6, 2 and
    // the two characters.
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

TBytes Strs(std::initializer_list<std::string_view> texts) {
    TBytes out;
    for (std::string_view text : texts) {
        AddStr(out, text);
    }
    return out;
}

TBytes TagBytes(const IEncodedSerializable& object) {
    TMemoryStream stream;
    {
        TP_UTF8Writer writer(stream, 1024);
        TAnsiEncodeWriter encoder(writer);
        object.SaveToWriter(encoder);
        // The encoder is flushed while the writer below it still exists; the bytes are taken from
        // the stream only after both are gone.
        encoder.FlushBuffer();
    }
    return stream.Bytes();
}

void LoadTags(const TBytes& bytes, IEncodedSerializable& object) {
    TMemoryStream stream(bytes);
    TP_UTF8Reader reader(stream, 1024);
    TAnsiDecodeReader decoder(reader);
    object.LoadFromReader(decoder);
}

TBytes BinaryBytes(const IBinarySerializable& object) {
    TMemoryStream stream;
    {
        TP_UTF8Writer writer(stream, 1024);
        object.WriteBinary(writer);
        writer.FlushBuffer();
    }
    return stream.Bytes();
}

void LoadBinary(const TBytes& bytes, IBinarySerializable& object) {
    TMemoryStream stream(bytes);
    TP_UTF8Reader reader(stream, 1024);
    object.ReadBinary(reader);
}

// A colour 200 with the flag off, then the note "a&b".
void FillTwo(TAttributeList& list) {
    auto colour = std::make_unique<TTestColourAttribute>();
    colour->Colour = 200;
    colour->Flag = false;
    list.AddAttribute(std::move(colour));
    auto note = std::make_unique<TTestNoteAttribute>();
    note->Note = "a&b";
    list.AddAttribute(std::move(note));
}

// The count, then for each attribute its class name, a star, the number of tags and the tags
// themselves. A text value starts with $ when plain and with & when characters in it are encoded:
// a&b becomes &a&38;b, 38 being the code of the ampersand.
const TBytes TwoTagBytes = Strs(
    {"$2", "$TTestColourAttribute", "*", "2", "C=200", "F=0", "$TTestNoteAttribute", "*", "1", "N=&a&38;b"});

TBytes TwoBinaryBytes() {
    TBytes out;
    // Integers start with a type byte: 2 for a one-byte integer, here the count 2, and 3 for a
    // two-byte integer with the low byte first. A signed byte ends at 127, so 200 is stored as 3,
    // 200, 0.
    out.insert(out.end(), {2, 2});
    AddStr(out, "TTestColourAttribute");
    out.insert(out.end(), {3, 200, 0, 8}); // 200 needs two bytes; false
    AddStr(out, "TTestNoteAttribute");
    AddStr(out, "a&b");
    return out;
}

// A failed ASSERT leaves only this function; the calling test goes on with its next line.
void ExpectTwo(const TAttributeList& list) {
    ASSERT_EQ(2, list.Count());
    EXPECT_EQ("TTestColourAttribute", list.KeyAt(0));
    EXPECT_EQ("TTestNoteAttribute", list.KeyAt(1));
    auto* colour = dynamic_cast<TTestColourAttribute*>(list.FindAttribute("TTestColourAttribute"));
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(200, colour->Colour);
    EXPECT_FALSE(colour->Flag);
    auto* note = dynamic_cast<TTestNoteAttribute*>(list.FindAttribute("TTestNoteAttribute"));
    ASSERT_NE(nullptr, note);
    EXPECT_EQ("a&b", note->Note);
}

// ---- Stream forms ----

TEST(AttributeListTest, EmptyListWritesOnlyItsCount) {
    TAttributeList list;
    EXPECT_EQ(Strs({"$0"}), TagBytes(list));
    EXPECT_EQ((TBytes{2, 0}), BinaryBytes(list));

    TAttributeList fromTags;
    LoadTags(Strs({"$0"}), fromTags);
    EXPECT_EQ(0, fromTags.Count());
    TAttributeList fromBinary;
    LoadBinary(TBytes{2, 0}, fromBinary);
    EXPECT_EQ(0, fromBinary.Count());
}

TEST(AttributeListTest, BothFormsMatchFixedBytesAndReadBackThroughTheFactory) {
    TAttributeList list;
    FillTwo(list);
    EXPECT_EQ(TwoTagBytes, TagBytes(list));
    EXPECT_EQ(TwoBinaryBytes(), BinaryBytes(list));

    TAttributeList fromTags;
    LoadTags(TwoTagBytes, fromTags);
    ExpectTwo(fromTags);
    TAttributeList fromBinary;
    LoadBinary(TwoBinaryBytes(), fromBinary);
    ExpectTwo(fromBinary);
}

TEST(AttributeListTest, ReadingAppendsAndGivesAbsentTagsTheirReaderDefaults) {
    TAttributeList list;
    list.AddAttribute(std::make_unique<TTestNoteAttribute>());
    // A colour body without tags: colour 0 and flag false, not the constructor's values.
    LoadTags(Strs({"$1", "$TTestColourAttribute", "*", "0"}), list);
    ASSERT_EQ(2, list.Count());
    EXPECT_EQ("TTestNoteAttribute", list.KeyAt(0));
    auto* colour = dynamic_cast<TTestColourAttribute*>(list.AttributeAt(1));
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(0, colour->Colour);
    EXPECT_FALSE(colour->Flag);
}

TEST(AttributeListTest, AClassNameTwiceGivesTwoEntriesAndLookupFindsTheFirst) {
    TAttributeList list;
    LoadTags(
        Strs({"$2", "$TTestNoteAttribute", "*", "1", "N=$one", "$TTestNoteAttribute", "*", "1", "N=$two"}),
        list);
    ASSERT_EQ(2, list.Count());
    EXPECT_EQ("one", dynamic_cast<TTestNoteAttribute*>(list.FindAttribute("TTestNoteAttribute"))->Note);
}

// A list that already holds one note attribute ("kept").
void FillKept(TAttributeList& list) {
    auto note = std::make_unique<TTestNoteAttribute>();
    note->Note = "kept";
    list.AddAttribute(std::move(note));
}

TEST(AttributeListTest, UnknownClassNameFailsNamingTheClassAndAddsNothing) {
    struct Case {
        const char* Name;
        std::string Stored;
    };
    TAttributeList kept;
    FillKept(kept);
    // The expected bytes come from a separate list filled the same way, so the comparison covers
    // the kept note's text as well as the number of entries.
    const TBytes before = TagBytes(kept);
    for (const Case& c : {Case{"unknown", "TNoSuchAttribute"}, Case{"other case", "TTestnoteAttribute"},
                          Case{"not an attribute", "TTestNotAnAttribute"}, Case{"empty", ""}}) {
        SCOPED_TRACE(c.Name);
        TAttributeList list;
        FillKept(list);
        // The bad name stands second, behind a valid note, so the error comes when one attribute
        // has already been read. The joined name is a temporary string that lives until Strs has
        // copied it.
        const TBytes bytes =
            Strs({"$2", "$TTestNoteAttribute", "*", "0", c.Stored.empty() ? "" : "$" + c.Stored, "*", "0"});
        try {
            LoadTags(bytes, list);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ("Unknown attribute class name in TAttributeList : " + c.Stored, std::string(e.what()));
        }
        EXPECT_EQ(before, TagBytes(list)) << "the attribute read before the failure is not added";
    }

    TBytes binary{2, 1};
    AddStr(binary, "TNoSuchAttribute");
    TAttributeList list;
    EXPECT_THROW(LoadBinary(binary, list), EReadError);
    EXPECT_EQ(0, list.Count());
}

TEST(AttributeListTest, BadCountsAndTruncatedDataAreRefusedAndChangeNothing) {
    TAttributeList list;
    // Text that is no number fails in the conversion with EConvertError; a readable number that is
    // impossible as a count fails with EReadError.
    EXPECT_THROW(LoadTags(Strs({"$x"}), list), EConvertError);
    EXPECT_THROW(LoadTags(Strs({""}), list), EConvertError);
    // A count that the data left cannot hold, negative or huge.
    EXPECT_THROW(LoadTags(Strs({"$-1"}), list), EReadError);
    // Type 4 starts a four-byte integer, low byte first: 0x7FFFFFFF, or 2147483647 entries, with
    // no byte left to hold them.
    EXPECT_THROW(LoadBinary(TBytes{4, 0xFF, 0xFF, 0xFF, 0x7F}, list), EReadError);

    // Every proper prefix of both forms fails and leaves the list as it was.
    FillKept(list);
    // The list holds the note "kept" here, so a cut read that emptied the list or replaced its
    // entry would show as well as one that added something.
    ExpectCutReadsChangeNothing(
        TwoTagBytes, [&](const TBytes& cut) { LoadTags(cut, list); }, [&] { return TagBytes(list); });
    ExpectCutReadsChangeNothing(
        TwoBinaryBytes(), [&](const TBytes& cut) { LoadBinary(cut, list); }, [&] { return BinaryBytes(list); });
}

// ---- Factory, lookup and copy ----

TEST(AttributeListTest, CreateAttributeMakesOnlyRegisteredAttributeClasses) {
    std::unique_ptr<TAttribute> colour = CreateAttribute("TTestColourAttribute");
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ("TTestColourAttribute", colour->ClassName());
    EXPECT_EQ(0x00E8E8E8, dynamic_cast<TTestColourAttribute&>(*colour).Colour);
    // An unusable name gives a null pointer here and no exception; the EReadError expected above
    // comes from reading a list.
    EXPECT_EQ(nullptr, CreateAttribute("TTestColourattribute"));
    EXPECT_EQ(nullptr, CreateAttribute("TTestNotAnAttribute"));
    EXPECT_EQ(nullptr, CreateAttribute(""));
}

TEST(AttributeListTest, LookupIsExactAndRemoveReplaceExtractGoByClassName) {
    TAttributeList list;
    FillTwo(list);
    EXPECT_EQ(nullptr, list.FindAttribute("TTestcolourAttribute"));
    EXPECT_EQ(nullptr, list.FindAttribute("TTestColourAttribute "));

    auto replacement = std::make_unique<TTestColourAttribute>();
    replacement->Colour = 7;
    // release() hands over the raw pointer, since the list owns it from here on. The new entry
    // takes the old one's place, which the index 0 below checks.
    list.Replace("TTestColourAttribute", replacement.release()); // the old one is freed
    EXPECT_EQ(7, dynamic_cast<TTestColourAttribute*>(list.FindAttribute("TTestColourAttribute"))->Colour);
    EXPECT_EQ(0, list.IndexOf("TTestColourAttribute"));

    // Extract takes the entry out without freeing it and leaves ownership to the caller, so the
    // pointer goes straight into a unique_ptr.
    std::unique_ptr<TModelObject> extracted(list.Extract("TTestNoteAttribute"));
    EXPECT_NE(nullptr, extracted);
    EXPECT_FALSE(list.ContainsKey("TTestNoteAttribute"));
    list.Remove("TTestColourAttribute");
    EXPECT_EQ(0, list.Count());
}

TEST(AttributeListTest, CopyHoldsClonesInTheSourceOrder) {
    TAttributeList source;
    FillTwo(source);
    TAttributeList target;
    target.AddAttribute(std::make_unique<TTestColourAttribute>()); // freed by the copy
    target.AddAttribute(std::make_unique<TTestColourAttribute>());
    target.CopyFrom(source);
    ExpectTwo(target);
    // Different pointers show that the target holds clones; with shared ones both lists would free
    // the same object.
    EXPECT_NE(source.AttributeAt(0), target.AttributeAt(0));

    dynamic_cast<TTestNoteAttribute*>(target.FindAttribute("TTestNoteAttribute"))->Note = "changed";
    EXPECT_EQ("a&b", dynamic_cast<TTestNoteAttribute*>(source.FindAttribute("TTestNoteAttribute"))->Note);

    // A copy that cleared the target first would here destroy the entries it still had to clone.
    target.CopyFrom(target); // a copy onto itself changes nothing
    EXPECT_EQ(2, target.Count());
}

// A long list read aside moves into the list at once (moved one by one from the front, 100,000
// attributes took seconds).
TEST(AttributeListTest, ALongListIsReadInOnePass) {
    constexpr int Count = 100000;
    TAttributeList written;
    for (int i = 0; i < Count; ++i) {
        auto attribute = std::make_unique<TTestColourAttribute>();
        // Each colour holds its own index, so the checks of the first and last entries, 0 and
        // 99999, show that the order survived too.
        attribute->Colour = i;
        written.AddAttribute(std::move(attribute));
    }
    TAttributeList read;
    LoadTags(TagBytes(written), read);
    ASSERT_EQ(Count, read.Count());
    EXPECT_EQ(0, dynamic_cast<TTestColourAttribute*>(read.AttributeAt(0))->Colour);
    EXPECT_EQ(Count - 1, dynamic_cast<TTestColourAttribute*>(read.AttributeAt(Count - 1))->Colour);
}

} // namespace
} // namespace oxbrow
