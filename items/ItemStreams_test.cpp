/*
 * Checks that item trees are written to exact bytes in both stream forms, read back equal, and
 * refused as a whole when the input is cut or wrong. One sample tree exists three times by hand,
 * as objects, as tag strings and as fixed-order values, and a text dump serves to compare trees. A
 * change to the tree has to be made in all of these and in the dump. The remaining tests feed
 * small handmade streams to the readers.
 */
#include "items/ItemStreams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/DrawingItem.h"
#include "items/PageBlocks.h"
#include "items/SliderItems.h"
#include "styling/AttributeList.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// ---- Test doubles ----

// An attribute with one integer: "V" in the tag form, an integer in the fixed-order form.
class TTestStreamAttribute : public TAttribute {
public:
    // Has to match the name registered below, since the streams carry this name and the reader
    // creates the attribute from it.
    std::string ClassName() const override { return "TTestStreamAttribute"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override {
        TPropertyList properties;
        properties.SetInteger("V", Value);
        properties.SaveToWriter(writer);
    }
    void LoadFromReader(TAnsiDecodeReader& reader) override {
        TPropertyList properties;
        properties.LoadFromReader(reader);
        // A record without V gives 0, whatever the value was before the read.
        Value = properties.GetInteger("V", 0);
    }
    void WriteBinary(TP_UTF8Writer& writer) const override { writer.WriteInteger(Value); }
    void ReadBinary(TP_UTF8Reader& reader) override { Value = reader.ReadInteger(); }
    std::unique_ptr<TAttribute> Clone() const override {
        return std::make_unique<TTestStreamAttribute>(*this);
    }
    int32_t Value = 0;
};

// Runs while the program starts, before any test, so the class name found in a stream can be
// turned into the double.
const TModelClassRegistrar registerStreamDoubles{
    {"TTestStreamAttribute", NewModelObject<TTestStreamAttribute>},
};

class ItemStreamsTest : public ::testing::Test {};

// An empty block without the attributes its constructor gives it.
TEmptyItem* AddBareBox(TDrawingItem& parent) {
    auto* box = new TEmptyItem;
    // The expected streams count the attributes, so one that the constructor adds would change the
    // bytes.
    box->Attributes().Clear();
    parent.AddChild(box);
    return box;
}

// ---- The sample tree ----

template <class T> T* AddItem(TDrawingItem& parent, TRect rect, std::string name) {
    // Keeps the attributes that the constructor of T sets; callers that need a bare item clear
    // them afterwards. The pointer returned is for filling in the item, which belongs to the tree.
    auto* child = new T;
    child->Rect = rect;
    child->Name = std::move(name);
    parent.AddChild(child);
    return child;
}

// "Page" (0, 0, 400, 300), D 1, attribute V 3, holding the answer "A" 17 at (10, 20, 100, 40) and
// an unnamed empty box that holds the answer -5.
std::unique_ptr<TDrawingItem> SampleTree() {
    auto page = std::make_unique<TEmptyItem>();
    // Cleared first, so that the test attribute added below is the only one and the attribute
    // count in the streams is exactly 1.
    page->Attributes().Clear();
    page->Name = "Page";
    page->Rect = {0, 0, 400, 300};
    page->D = 1;
    auto attribute = std::make_unique<TTestStreamAttribute>();
    attribute->Value = 3;
    page->Attributes().AddAttribute(std::move(attribute));
    auto* answer = AddItem<TSliderAnswerItem>(*page, {10, 20, 100, 40}, "A");
    answer->Attributes().Clear();
    answer->SetAnswerId(17);
    auto* box = AddBareBox(*page);
    answer = AddItem<TSliderAnswerItem>(*box, {}, "");
    answer->Attributes().Clear();
    // A negative id shows that the sign survives both forms. Its item sits a generation deeper
    // than the first answer, so nested children are covered too.
    answer->SetAnswerId(-5);
    return page;
}

// clang-format off
const TBytes SampleTags = Strs({
    "$TEmptyItem",
    "*", "8", "A=-1", "B=300", "C=-1", "D=1", "L=0", "N=$Page", "R=400", "T=0",
    "$1", "$TTestStreamAttribute", "*", "1", "V=3",
    "$2",
    "$TSliderAnswerItem",
    "*", "1", "IA=17",
    "*", "8", "A=-1", "B=40", "C=-1", "D=0", "L=10", "N=$A", "R=100", "T=20",
    "$0", "$0",
    "$TEmptyItem",
    "*", "8", "A=-1", "B=0", "C=-1", "D=0", "L=0", "N=", "R=0", "T=0",
    "$0", "$1",
    "$TSliderAnswerItem",
    "*", "1", "IA=-5",
    "*", "8", "A=-1", "B=0", "C=-1", "D=0", "L=0", "N=", "R=0", "T=0",
    "$0", "$0",
});
// clang-format on

TBytes& Ints(TBytes& out, std::initializer_list<int32_t> values) {
    for (int32_t value : values) {
        Int(out, value);
    }
    return out;
}

// The values carry no keys, so their order is all that gives them meaning: class name, for answers
// the answer id, then name, D, left, top, right, bottom, the attribute count with the attributes,
// and the child count with the children.
TBytes SampleBinary() {
    TBytes out;
    Str(out, "TEmptyItem");
    Str(out, "Page");
    Ints(out, {1, 0, 0, 400, 300, 1}); // D, the rectangle, one attribute
    Str(out, "TTestStreamAttribute");
    Ints(out, {3, 2}); // V, two children
    Str(out, "TSliderAnswerItem");
    // The answer id comes before the name, because an answer item writes it ahead of its base
    // part.
    Int(out, 17);
    Str(out, "A");
    Ints(out, {0, 10, 20, 100, 40, 0, 0});
    Str(out, "TEmptyItem");
    Str(out, "");
    // D, four edges and no attributes, all 0, then one child.
    Ints(out, {0, 0, 0, 0, 0, 0, 1});
    Str(out, "TSliderAnswerItem");
    Int(out, -5);
    Str(out, "");
    Ints(out, {0, 0, 0, 0, 0, 0, 0});
    return out;
}

// One line per item, depth first: class, name, D, rectangle, attributes, answer id.
std::string Dump(const TDrawingItem& item, const std::string& indent = "") {
    std::string text = indent + item.ClassName() + " '" + item.Name + "' D" + IntToStr(item.D) + " (" +
                       IntToStr(item.Rect.Left) + "," + IntToStr(item.Rect.Top) + "," +
                       IntToStr(item.Rect.Right) + "," + IntToStr(item.Rect.Bottom) + ")";
    for (int i = 0; i < item.Attributes().Count(); ++i) {
        const auto* attribute = dynamic_cast<const TTestStreamAttribute*>(item.Attributes().AttributeAt(i));
        // An attribute of another class shows as "?", so it makes the dump differ instead of
        // passing unnoticed.
        text += " " + item.Attributes().KeyAt(i) + "=" + (attribute ? IntToStr(attribute->Value) : "?");
    }
    if (const auto* answer = dynamic_cast<const TAnswerItem*>(&item)) {
        text += " IA" + IntToStr(answer->GetAnswerId());
    }
    text += "\n";
    for (int i = 0; i < item.ChildCount(); ++i) {
        // The parent link is not part of the text, so it is checked here for each child, in built
        // trees as well as in those read back.
        EXPECT_EQ(&item, item.GetChild(i)->GetParent());
        text += Dump(*item.GetChild(i), indent + "  ");
    }
    return text;
}

// Only the two answers end in an id, and the deeper indent of the last line shows that it is the
// box's child, not the page's.
const std::string SampleDump = "TEmptyItem 'Page' D1 (0,0,400,300) TTestStreamAttribute=3\n"
                               "  TSliderAnswerItem 'A' D0 (10,20,100,40) IA17\n"
                               "  TEmptyItem '' D0 (0,0,0,0)\n"
                               "    TSliderAnswerItem '' D0 (0,0,0,0) IA-5\n";

std::unique_ptr<TDrawingItem> LoadTags(const TBytes& bytes) {
    std::unique_ptr<TDrawingItem> item;
    EXPECT_EQ(0, ReadTags(bytes, [&](TAnsiDecodeReader& reader) { item = LoadItemWithClassName(reader); }));
    return item;
}

std::unique_ptr<TDrawingItem> LoadBinary(const TBytes& bytes) {
    std::unique_ptr<TDrawingItem> item;
    EXPECT_EQ(0, ReadValues(bytes, [&](TP_UTF8Reader& reader) { item = ReadItemWithClassName(reader); }));
    return item;
}

// ---- Tests ----

TEST_F(ItemStreamsTest, ATreeInBothFormsMatchesFixedBytesAndReadsBack) {
    const std::unique_ptr<TDrawingItem> tree = SampleTree();
    // Settles first that the handmade tree is the expected one, so that a later mismatch points at
    // the streams.
    ASSERT_EQ(SampleDump, Dump(*tree));
    EXPECT_EQ(SampleTags,
              WrittenTags([&](TAnsiEncodeWriter& writer) { SaveItemWithClassName(writer, *tree); }));
    EXPECT_EQ(SampleBinary(),
              WrittenValues([&](TP_UTF8Writer& writer) { WriteItemWithClassName(writer, *tree); }));

    // Reads the fixed bytes, not the ones just written: a mistake made alike in writer and reader
    // would cancel out in a plain round trip.
    const std::unique_ptr<TDrawingItem> fromTags = LoadTags(SampleTags);
    // Dump takes a reference, so a missing item has to end the test here.
    ASSERT_NE(nullptr, fromTags);
    EXPECT_EQ(SampleDump, Dump(*fromTags));
    const std::unique_ptr<TDrawingItem> fromBinary = LoadBinary(SampleBinary());
    ASSERT_NE(nullptr, fromBinary);
    EXPECT_EQ(SampleDump, Dump(*fromBinary));
}

TEST_F(ItemStreamsTest, AnswerKeysReadZeroWhenAbsentOrEmpty) {
    struct Case {
        TBytes Bytes;
        int32_t AnswerId;
    };
    for (const Case& c : {Case{Strs({"*", "1", "IA=17"}), 17}, Case{Strs({"*", "0"}), 0},
                          Case{Strs({"*", "1", "IA="}), 0}, Case{Strs({"*", "1", "X=4"}), 0}}) {
        // Starts at a value that no case expects, so a 0 can only come from the load.
        int32_t id = -1;
        ReadTags(c.Bytes, [&](TAnsiDecodeReader& reader) { id = LoadAnswerItemKeys(reader); });
        EXPECT_EQ(c.AnswerId, id);
    }
}

TEST_F(ItemStreamsTest, TruncatedOrBrokenInputIsRefusedAndNothingIsHandedBack) {
    // Every proper prefix of either form fails as a whole.
    for (size_t n = 0; n < SampleTags.size(); ++n) {
        // The assignment in the lambda happens only once the load has returned, so the pointer
        // stays null when the load throws.
        std::unique_ptr<TDrawingItem> item;
        EXPECT_THROW(ReadTags(TBytes(SampleTags.begin(), SampleTags.begin() + n),
                              [&](TAnsiDecodeReader& reader) { item = LoadItemWithClassName(reader); }),
                     EReadError)
            << n;
        EXPECT_EQ(nullptr, item);
    }
    const TBytes binary = SampleBinary();
    // Starts with the empty input and stops one short of the full one, so cuts inside a class name
    // are tried as well.
    for (size_t n = 0; n < binary.size(); ++n) {
        std::unique_ptr<TDrawingItem> item;
        EXPECT_THROW(ReadValues(TBytes(binary.begin(), binary.begin() + n),
                                [&](TP_UTF8Reader& reader) { item = ReadItemWithClassName(reader); }),
                     EReadError)
            << n;
        EXPECT_EQ(nullptr, item);
    }

    // An unknown class name, and an item whose own read fails, reach the caller; the item is freed.
    struct Case {
        TBytes Bytes;
        std::string Message;
    };
    // The second name differs from a known class only in its letter case, which is enough to make
    // it unknown. The third class exists but fails on its own left edge.
    for (const Case& c :
         {Case{Strs({"$TNoSuchItem", "*", "0"}),
               "Invalid pClassName in DrawingItem.CreateDrawingItem : TNoSuchItem"},
          Case{Strs({"$temptyitem", "*", "0"}),
               "Invalid pClassName in DrawingItem.CreateDrawingItem : temptyitem"},
          Case{Strs({"$TFlashItem", "*", "1", "L=bad"}), "'bad' is not a valid integer value"}}) {
        std::unique_ptr<TDrawingItem> item;
        // Caught by hand because the message is compared, and through the base class because the
        // cases do not all fail in the same way.
        try {
            ReadTags(c.Bytes, [&](TAnsiDecodeReader& reader) { item = LoadItemWithClassName(reader); });
            // Reached only when the load did not throw.
            ADD_FAILURE() << c.Message;
        } catch (const Exception& e) {
            EXPECT_EQ(c.Message, e.what());
        }
        EXPECT_EQ(nullptr, item);
    }
    // A text where the left edge's number should be.
    TBytes fussy;
    Str(fussy, "TFlashItem");
    Str(fussy, "");
    Int(fussy, 0);
    Str(fussy, "bad");
    // The rest of a complete item: top, right, bottom, and no attributes or children. Only the
    // text in place of the left edge is wrong.
    Ints(fussy, {0, 0, 0, 0, 0});
    std::unique_ptr<TDrawingItem> item;
    EXPECT_THROW(ReadValues(fussy, [&](TP_UTF8Reader& reader) { item = ReadItemWithClassName(reader); }),
                 EReadError);
    EXPECT_EQ(nullptr, item);
}

// The class name is passed in as an argument here, so the handmade streams begin directly with the
// item's own record.
TEST_F(ItemStreamsTest, ANewItemOfAGivenClassReadsItselfAndFailsWithAFailingChild) {
    // A child whose own read fails ends the read: what follows it cannot be trusted.
    // clang-format off
    const TBytes good = Strs({"*", "2", "A=-1", "C=-1", "$0", "$2",
                              "$TFlashItem", "*", "2", "A=-1", "N=$kept", "$0",
                              "$TSliderAnswerItem", "*", "1", "IA=4", "*", "1", "A=-1", "$0"});
    // Two sound children follow the broken one, and the child count of 3 includes it. The reader
    // must not skip ahead to them.
    const TBytes failing = Strs({"*", "2", "A=-1", "C=-1", "$0", "$3",
                                 "$TFlashItem", "*", "1", "L=bad",
                                 "$TFlashItem", "*", "2", "A=-1", "N=$kept", "$0",
                                 "$TSliderAnswerItem", "*", "1", "IA=4", "*", "1", "A=-1", "$0"});
    // clang-format on
    std::unique_ptr<TDrawingItem> item;
    EXPECT_EQ(0, ReadTags(good, [&](TAnsiDecodeReader& reader) {
                  item = LoadNewItem("TEmptyItem", reader);
              }));
    ASSERT_NE(nullptr, item);
    EXPECT_EQ("TEmptyItem '' D0 (0,0,0,0)\n"
              "  TFlashItem 'kept' D0 (0,0,0,0)\n"
              "  TSliderAnswerItem '' D0 (0,0,0,0) IA4\n",
              Dump(*item));
    // Without this the item of the first read would still be there, and the null check after the
    // failing read would not hold.
    item.reset();
    // The child's conversion error arrives with its own type, not wrapped in a read error by the
    // parent.
    EXPECT_THROW(ReadTags(failing, [&](TAnsiDecodeReader& reader) { item = LoadNewItem("TEmptyItem", reader); }),
                 EConvertError);
    EXPECT_EQ(nullptr, item);

    TBytes binary;
    // The answer id comes first, then the empty name, then seven zeros: D, four edges, the
    // attribute count and the child count.
    Ints(binary, {9});
    Str(binary, "");
    Ints(binary, {0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(0, ReadValues(binary, [&](TP_UTF8Reader& reader) {
                  item = ReadNewItem("TSliderAnswerItem", reader);
              }));
    EXPECT_EQ("TSliderAnswerItem '' D0 (0,0,0,0) IA9\n", Dump(*item));
}

} // namespace
} // namespace oxbrow
