/*
 * Tests the drawing item base class through small attributes and items defined here, which hold
 * fixed answers instead of real styling. The stream tests compare an item tree with hand-written
 * bytes in two forms, a tag form of named properties and a fixed-order form, and then feed damaged
 * bytes to the readers. The tree, geometry, painting and query tests build items with AddBox,
 * attach attributes with Put under the key that the item looks up, and check the results. Parents
 * own their children, so the raw pointers from these helpers last only as long as the tree does.
 */
#include "items/DrawingItem.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"
#include "items/InputAnswerItems.h"
#include "items/PageBlocks.h"
#include "items/PageItem.h"
#include "items/QuestionItem.h"
#include "styling/AttributeList.h"
#include "styling/AttributeViews.h"
#include "styling/Canvas.h"
#include "tests/support/ScopedModelClasses.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// ---- Test attributes ----

// Attributes whose streams are not under test.
template <class Self> class TPlainAttribute : public TAttribute {
public:
    void SaveToWriter(TAnsiEncodeWriter&) const override {}
    void LoadFromReader(TAnsiDecodeReader&) override {}
    void WriteBinary(TP_UTF8Writer&) const override {}
    void ReadBinary(TP_UTF8Reader&) override {}
    // The cast to the deriving class makes the copy carry that class's own fields, such as the
    // anchor flags, without a Clone in each one.
    std::unique_ptr<TAttribute> Clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

// The flags are given in the order left, right, top, bottom, so {false, true, true, false} means
// right and top.
class TTestAnchorAttribute : public TPlainAttribute<TTestAnchorAttribute>, public IAnchorView {
public:
    explicit TTestAnchorAttribute(TAnchorFlags flags) : Flags(flags) {}
    std::string ClassName() const override { return "TTestAnchorAttribute"; }
    TAnchorFlags GetAnchorFlags() const override { return Flags; }
    TAnchorFlags Flags;
};

// In the sides handed in, the second flag is left, the fourth is right and the last number is the
// width: {false, true, false, false, 3} is a left side 3 wide.
class TTestBorderAttribute : public TPlainAttribute<TTestBorderAttribute>, public IBorderView {
public:
    explicit TTestBorderAttribute(TBorderSides sides) : Sides(sides) {}
    std::string ClassName() const override { return "TTestBorderAttribute"; }
    TBorderSides GetBorderSides() const override { return Sides; }
    TBorderSides Sides;
};

class TTestBackgroundAttribute : public TPlainAttribute<TTestBackgroundAttribute>, public IBackgroundView {
public:
    explicit TTestBackgroundAttribute(bool transparent) : Transparent(transparent) {}
    std::string ClassName() const override { return "TTestBackgroundAttribute"; }
    bool IsTransparent() const override { return Transparent; }
    bool Transparent;
};

class TTestIdListAttribute : public TPlainAttribute<TTestIdListAttribute>, public IIdListView {
public:
    explicit TTestIdListAttribute(TStringList ids) : Ids(std::move(ids)) {}
    std::string ClassName() const override { return "TTestIdListAttribute"; }
    const TStringList& GetIdList() const override { return Ids; }
    TStringList Ids;
};

// Streamed attributes: an integer under "V", and a link address under "U".
class TTestTagAttribute : public TAttribute {
public:
    std::string ClassName() const override { return "TTestTagAttribute"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override {
        TPropertyList properties;
        properties.SetInteger("V", Value);
        properties.SaveToWriter(writer);
    }
    void LoadFromReader(TAnsiDecodeReader& reader) override {
        TPropertyList properties;
        properties.LoadFromReader(reader);
        // A stream without "V" gives 0, not the 1 that a new object starts with.
        Value = properties.GetInteger("V", 0);
    }
    // No key goes into this form, so reader and writer must agree on the order and type of the
    // values.
    void WriteBinary(TP_UTF8Writer& writer) const override { writer.WriteInteger(Value); }
    void ReadBinary(TP_UTF8Reader& reader) override { Value = reader.ReadInteger(); }
    std::unique_ptr<TAttribute> Clone() const override { return std::make_unique<TTestTagAttribute>(*this); }
    int32_t Value = 1;
};

class TTestLinkAttribute : public TAttribute, public ILinkView {
public:
    std::string ClassName() const override { return "TTestLinkAttribute"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override {
        TPropertyList properties;
        properties.SetString("U", Url);
        properties.SaveToWriter(writer);
    }
    void LoadFromReader(TAnsiDecodeReader& reader) override {
        TPropertyList properties;
        properties.LoadFromReader(reader);
        Url = properties.GetString("U", "");
    }
    void WriteBinary(TP_UTF8Writer& writer) const override { writer.WriteString(Url); }
    void ReadBinary(TP_UTF8Reader& reader) override { Url = reader.ReadString(); }
    std::unique_ptr<TAttribute> Clone() const override { return std::make_unique<TTestLinkAttribute>(*this); }
    bool IsActive() const override { return !Trim(Url).empty(); }
    std::string Url;
};

// ---- Test items ----

// A plain item that logs its painting: a class of its own, never stored.
class TTestBoxItem : public TDrawingItem {
public:
    std::string ClassName() const override { return "TTestBoxItem"; }
    // Assign fills its argument from this item. Visible and Log belong to this class and are not
    // handed over here, so a clone is visible and logs nothing.
    std::unique_ptr<TDrawingItem> Clone() const override {
        auto clone = std::make_unique<TTestBoxItem>();
        Assign(*clone);
        return clone;
    }
    bool IsVisible() const override { return Visible; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override {
        if (Log != nullptr) {
            Log->push_back(Name + ".item");
        }
        TDrawingItem::PaintItem(canvas, options);
    }
    void PaintOverlay(TCanvas& canvas, const TPaintOptions& options) override {
        if (Log != nullptr) {
            Log->push_back(Name + ".overlay");
        }
        TDrawingItem::PaintOverlay(canvas, options);
    }

    bool Visible = true;
    // Not owned; null turns logging off. The list must outlive any painting.
    std::vector<std::string>* Log = nullptr;
};

// Set up before the first test here runs, so that a reader can make an attribute from the class
// name in the stream. The names must equal what ClassName() returns, since those are the names
// found in the stored bytes.
const TModelClassRegistrar registerTestAttributes{
    {"TTestTagAttribute", NewModelObject<TTestTagAttribute>},
    {"TTestLinkAttribute", NewModelObject<TTestLinkAttribute>},
};

class DrawingItemStreamTest : public ::testing::Test {};

// ---- Helpers ----

// Puts the attribute under the key, in place of the one the item has there.
template <class T> T* Put(TDrawingItem& item, const std::string& key, std::unique_ptr<T> attribute) {
    // Taken before release(), which leaves the unique_ptr empty. The list owns the attribute from
    // then on, and the returned pointer lets a test change it later.
    T* raw = attribute.get();
    if (const int at = item.Attributes().IndexOf(key); at >= 0) {
        item.Attributes().Delete(at);
    }
    // The key is passed in because the test classes have other names than the ones items look up:
    // a TTestAnchorAttribute goes under "TAnchorAttribute".
    item.Attributes().Add(key, attribute.release());
    return raw;
}

void Anchor(TDrawingItem& item, TAnchorFlags flags) {
    Put(item, "TAnchorAttribute", std::make_unique<TTestAnchorAttribute>(flags));
}

// Stores the rectangle as given, without going through SetAbsoluteRect: for a child without
// anchors it counts from the parent's top-left corner. The parent takes over the new item.
template <class T = TTestBoxItem> T* AddBox(TDrawingItem& parent, TRect rect, std::string name = "") {
    auto* child = new T;
    child->Rect = rect;
    child->Name = std::move(name);
    parent.AddChild(child);
    return child;
}

// A string is the byte 6, one length byte and the text: "Box" becomes 6, 3, 'B', 'o', 'x'. The
// length has a single byte, so the text may hold at most 255 characters.
void AddStr(TBytes& out, std::string_view text) {
    out.push_back(6);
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
        // Without the flush, bytes still held by the encoder would be missing from the stream.
        encoder.FlushBuffer();
    }
    return stream.Bytes();
}

// Each call stacks a new reader and decoder on the bytes, so neither carries state from one load
// to the next. Errors go to the caller, and bytes left over after the object are not checked.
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

// ---- Streams ----

// "Box" at (10, 20, 110, 70), D 5, a tag attribute 7 and a link "x", and one empty child at
// (1, 2, 3, 4).
std::unique_ptr<TDrawingItem> StreamSample() {
    auto item = std::make_unique<TEmptyItem>();
    // Drops what the constructor made, so the expected bytes depend only on the lines below.
    item->Attributes().Clear();
    item->Name = "Box";
    item->Rect = {10, 20, 110, 70};
    item->D = 5;
    item->ExtraValue = 99; // never stored
    auto tag = std::make_unique<TTestTagAttribute>();
    tag->Value = 7;
    item->Attributes().AddAttribute(std::move(tag));
    auto link = std::make_unique<TTestLinkAttribute>();
    link->Url = "x";
    item->Attributes().AddAttribute(std::move(link));
    auto child = std::make_unique<TEmptyItem>();
    child->Attributes().Clear();
    child->Rect = {1, 2, 3, 4};
    item->AddChild(child.release());
    return item;
}

// Each record opens with "*" and the number of its properties, here 8, in alphabetical order. A
// and C set to -1 announce the attributes and the children, and each of these lists starts with
// its count. A name that is not empty has "$" in front, as do class names and list counts. The
// outermost item has no class name in the data: the caller has to create it.
const TBytes SampleTags = Strs({
    "*",     "8",
    "A=-1",  "B=70",
    "C=-1",  "D=5",
    "L=10",  "N=$Box",
    "R=110", "T=20", // base record
    "$2",    "$TTestTagAttribute",
    "*",     "1",
    "V=7",   "$TTestLinkAttribute",
    "*",     "1",
    "U=$x",                   // attributes
    "$1",    "$TEmptyItem", // children
    "*",     "8",
    "A=-1",  "B=4",
    "C=-1",  "D=0",
    "L=1",   "N=",
    "R=3",   "T=2",
    "$0",    "$0", // the child
});

// Nothing is named here, so position alone tells the values apart. Each integer is the byte 2
// followed by its value, {2, 110} for the right edge, and each attribute is its class name
// followed by its content.
TBytes SampleBinary() {
    TBytes out;
    AddStr(out, "Box");
    out.insert(out.end(), {2, 5, 2, 10, 2, 20, 2, 110, 2, 70, 2, 2}); // D, L, T, R, B, 2 attributes
    AddStr(out, "TTestTagAttribute");
    out.insert(out.end(), {2, 7});
    AddStr(out, "TTestLinkAttribute");
    AddStr(out, "x");
    out.insert(out.end(), {2, 1}); // 1 child
    AddStr(out, "TEmptyItem");
    AddStr(out, "");
    // D 0, the edges 1, 2, 3 and 4, no attributes and no children: the child ends with both counts
    // even when they are 0.
    out.insert(out.end(), {2, 0, 2, 1, 2, 2, 2, 3, 2, 4, 2, 0, 2, 0});
    return out;
}

void ExpectSample(const TDrawingItem& item) {
    EXPECT_EQ("TEmptyItem", item.ClassName());
    EXPECT_EQ("Box", item.Name);
    EXPECT_EQ((TRect{10, 20, 110, 70}), item.Rect);
    EXPECT_EQ(5, item.D);
    EXPECT_EQ(0u, item.ExtraValue);
    // Stops this helper when the count is wrong, before the lines below reach into the list; the
    // calling test goes on.
    ASSERT_EQ(2, item.Attributes().Count());
    EXPECT_EQ("TTestTagAttribute", item.Attributes().KeyAt(0));
    EXPECT_EQ(7, dynamic_cast<TTestTagAttribute&>(*item.Attributes().AttributeAt(0)).Value);
    EXPECT_EQ("x",
              dynamic_cast<TTestLinkAttribute&>(*item.Attributes().FindAttribute("TTestLinkAttribute")).Url);
    ASSERT_EQ(1, item.ChildCount());
    const TDrawingItem* child = item.GetChild(0);
    EXPECT_EQ("TEmptyItem", child->ClassName());
    EXPECT_EQ((TRect{1, 2, 3, 4}), child->Rect);
    // The parent is not in the bytes; the reader has to set it when it attaches the child.
    EXPECT_EQ(&item, child->GetParent());
}

TEST_F(DrawingItemStreamTest, BothFormsMatchFixedBytesAndReadBackThroughTheFactory) {
    const std::unique_ptr<TDrawingItem> sample = StreamSample();
    // Fixed bytes catch a change made to the writer and the reader alike, which a write followed
    // by a read would not notice.
    EXPECT_EQ(SampleTags, TagBytes(*sample));
    EXPECT_EQ(SampleBinary(), BinaryBytes(*sample));

    std::unique_ptr<TDrawingItem> fromTags = CreateDrawingItem("TEmptyItem");
    LoadTags(SampleTags, *fromTags);
    ExpectSample(*fromTags);
    std::unique_ptr<TDrawingItem> fromBinary = CreateDrawingItem("TEmptyItem");
    LoadBinary(SampleBinary(), *fromBinary);
    ExpectSample(*fromBinary);
}

TEST_F(DrawingItemStreamTest, TagRecordWithoutAAndCKeepsWhatTheConstructorMade) {
    // A go-to button comes with the attributes of its constructor; a child is added.
    TGotoItem item;
    AddBox(item, {});
    const int madeAttributes = item.Attributes().Count();
    // With no attributes from the constructor, the later check that they are kept would compare
    // two empty lists and show nothing.
    ASSERT_GT(madeAttributes, 0);
    item.D = 9;
    item.Rect = {3, 3, 3, 3};
    LoadTags(Strs({"*", "2", "L=5", "N=$n"}), item);
    EXPECT_EQ("n", item.Name);
    EXPECT_EQ((TRect{5, 0, 0, 0}), item.Rect); // absent edges and D read as 0
    EXPECT_EQ(0, item.D);
    EXPECT_EQ(madeAttributes, item.Attributes().Count());
    EXPECT_EQ(1, item.ChildCount());

    // With A and C the stored ones replace them; the fixed-order form always replaces them.
    LoadTags(Strs({"*", "2", "A=-1", "C=-1", "$0", "$0"}), item);
    EXPECT_EQ(0, item.Attributes().Count());
    EXPECT_EQ(0, item.ChildCount());
    TGotoItem binary;
    AddBox(binary, {});
    // An empty name, then seven zeros: D, four edges and the two counts, which this form holds in
    // each record.
    LoadBinary(TBytes{6, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0}, binary);
    EXPECT_EQ(0, binary.Attributes().Count());
    EXPECT_EQ(0, binary.ChildCount());
}

TEST_F(DrawingItemStreamTest, AChildWhoseOwnReadFailsEndsTheWholeReadAndChangesNothing) {
    // Once a child's read has failed, the stream is somewhere inside its bytes: reading its
    // siblings from there would take a grandchild for a sibling and report success.
    struct Case {
        const char* Name;
        // In the first case "$x" stands in place of the box's child count. A reader that went on
        // from there would take the next "$TEmptyItem", which is the inner item, as the root's
        // second child.
        TBytes Tags;
    };
    // clang-format off
    const Case cases[] = {
        {"a damaged child count one level down turns [box[inner], sibling] into [inner]",
         Strs({"*", "1", "C=-1", "$2", "$TEmptyItem", "*", "1", "C=-1", "$x", "$TEmptyItem", "*", "0",
               "$TGotoItem", "*", "0"})},
        {"an unknown class below the first child",
         Strs({"*", "1", "C=-1", "$3", "$TEmptyItem", "*", "2", "C=-1", "N=$lost", "$1", "$TNoSuchItem",
               "$TEmptyItem", "*", "1", "N=$next", "$TGotoItem", "*", "0"})},
        {"a bad number in a child's record",
         Strs({"*", "1", "C=-1", "$2", "$TEmptyItem", "*", "1", "L=bad", "$TGotoItem", "*", "0"})},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestBoxItem item;
        item.Name = "kept";
        AddBox(item, {1, 1, 2, 2}, "old");
        EXPECT_THROW(LoadTags(c.Tags, item), Exception);
        EXPECT_EQ("kept", item.Name);
        ASSERT_EQ(1, item.ChildCount());
        EXPECT_EQ("old", item.GetChild(0)->Name);
    }

    // Stops short of the child count, so that each use can append its own: 2 for the root, 1 for
    // the first child, 0 for the last.
    const TBytes record{6, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0}; // no name, D, rectangle, no attributes
    TBytes binary = record;
    binary.insert(binary.end(), {2, 2}); // 2 children
    AddStr(binary, "TEmptyItem");
    binary.insert(binary.end(), record.begin(), record.end());
    binary.insert(binary.end(), {2, 1});
    // The first child fails here. What follows is a complete TEmptyItem, so a reader that carried
    // on would take it as the root's second child and end without an error.
    AddStr(binary, "TNoSuchItem");
    AddStr(binary, "TEmptyItem");
    binary.insert(binary.end(), record.begin(), record.end());
    binary.insert(binary.end(), {2, 0});
    TTestBoxItem fromBinary;
    AddBox(fromBinary, {1, 1, 2, 2}, "old");
    EXPECT_THROW(LoadBinary(binary, fromBinary), Exception);
    ASSERT_EQ(1, fromBinary.ChildCount());
    EXPECT_EQ("old", fromBinary.GetChild(0)->Name);
}

TEST_F(DrawingItemStreamTest, UnknownChildClassEndsTheReadAndChangesNothing) {
    // Even a registered item class is refused by CreateDrawingItem when its name is not a stored
    // one; one of the cases below uses this entry.
    const TScopedModelClasses outside{{"TTestOutsideItem", NewModelObject<TTestBoxItem>}};
    TTestBoxItem item;
    item.Name = "kept";
    try {
        LoadTags(Strs({"*", "2", "C=-1", "N=$new", "$2", "$TEmptyItem", "*", "0", "$TNoSuchItem", "*", "0"}), item);
        // The message has to be compared, which EXPECT_THROW does not do, so the path where
        // nothing is thrown must be reported by hand.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ("Invalid pClassName in DrawingItem.CreateDrawingItem : TNoSuchItem", std::string(e.what()));
    }
    EXPECT_EQ(0, item.ChildCount()) << "the child read before the failure is not attached";
    // The record gave N=$new before the second child failed, so the new name must not have reached
    // the item by then.
    EXPECT_EQ("kept", item.Name);

    struct Case {
        const char* Name;
        const char* Message;
    };
    for (const Case& c :
         {Case{"ttestboxitem", "Invalid pClassName in DrawingItem.CreateDrawingItem : ttestboxitem"},
          Case{"TTestTagAttribute", // a model class, but no item
               "Invalid pClassName in DrawingItem.CreateDrawingItem : TTestTagAttribute"},
          Case{"TTestOutsideItem", // an item class, but not a stored name
               "Invalid pClassName in DrawingItem.CreateDrawingItem : TTestOutsideItem"},
          Case{"", "Invalid pClassName in DrawingItem.CreateDrawingItem : "}}) {
        try {
            CreateDrawingItem(c.Name);
            ADD_FAILURE() << c.Name;
        } catch (const Exception& e) {
            EXPECT_EQ(c.Message, std::string(e.what()));
        }
    }
}

TEST_F(DrawingItemStreamTest, TruncatedOrBrokenDataIsRefused) {
    // Every proper prefix of both forms fails, also those that end inside the child, whose
    // failure would otherwise be taken as the child's own.
    for (size_t n = 0; n < SampleTags.size(); ++n) {
        // A new item for each length, from no bytes at all to one byte short of the whole; the
        // full data is read in the test that matches both forms.
        TTestBoxItem item;
        EXPECT_THROW(LoadTags(TBytes(SampleTags.begin(), SampleTags.begin() + n), item), EReadError) << n;
    }
    const TBytes binary = SampleBinary();
    for (size_t n = 0; n < binary.size(); ++n) {
        TTestBoxItem item;
        EXPECT_THROW(LoadBinary(TBytes(binary.begin(), binary.begin() + n), item), EReadError) << n;
    }
    // Counts the data cannot hold, and a count that is no number.
    TTestBoxItem item;
    EXPECT_THROW(LoadTags(Strs({"*", "1", "C=-1", "$1000"}), item), EReadError);
    EXPECT_THROW(LoadTags(Strs({"*", "1", "C=-1", "$-1"}), item), EReadError);
    // Text that is no number fails in the conversion, hence another exception than for a count
    // that is a number but impossible.
    EXPECT_THROW(LoadTags(Strs({"*", "1", "C=-1", "$x"}), item), EConvertError);
    // An unknown attribute class inside a child cannot be read past: the whole read fails.
    EXPECT_THROW(LoadTags(Strs({"*", "1", "C=-1", "$1", "$TEmptyItem", "*", "1", "A=-1", "$1",
                                "$TNoSuchAttribute", "*", "0"}),
                          item),
                 EReadError);
}

// A chain of `levels` items, each the only child of the one before, in the tag form.
TBytes NestedTags(int levels) {
    TBytes out;
    // Each repeat is an item's record and child count followed by the class name of the next item,
    // whose record opens the next repeat. For 3 levels that makes two repeats and the closing
    // record, with two class names, as the root's is left out.
    const TBytes level = Strs({"*", "1", "C=-1", "$1", "$TEmptyItem"});
    for (int i = 1; i < levels; ++i) {
        out.insert(out.end(), level.begin(), level.end());
    }
    const TBytes last = Strs({"*", "1", "C=-1", "$0"});
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

// The same chain in the fixed-order form.
TBytes NestedBinary(int levels) {
    TBytes out;
    for (int i = 1; i <= levels; ++i) {
        AddStr(out, "");
        // D, four edges and no attributes, then one child, or 0 at the last level.
        out.insert(out.end(), {2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, static_cast<uint8_t>(i < levels ? 1 : 0)});
        if (i < levels) {
            AddStr(out, "TEmptyItem");
        }
    }
    return out;
}

int Depth(const TDrawingItem& root) {
    int depth = 1;
    // A loop, so that a deep tree costs no stack; a root without children counts as 1.
    for (const TDrawingItem* item = &root; item->ChildCount() > 0; item = item->GetChild(0)) {
        ++depth;
    }
    return depth;
}

TEST_F(DrawingItemStreamTest, TreesNestedPastTheLimitAreRefusedAndDeepTreesFreed) {
    // 256 levels read; one more is refused as broken data, in both forms, and so is a stream deep
    // enough to exhaust the stack of an unchecked reader.
    TTestBoxItem fromTags;
    LoadTags(NestedTags(256), fromTags);
    EXPECT_EQ(256, Depth(fromTags));
    TTestBoxItem fromBinary;
    LoadBinary(NestedBinary(256), fromBinary);
    EXPECT_EQ(256, Depth(fromBinary));
    for (int levels : {257, 60000}) {
        TTestBoxItem tags;
        EXPECT_THROW(LoadTags(NestedTags(levels), tags), EReadError) << levels;
        TTestBoxItem binary;
        EXPECT_THROW(LoadBinary(NestedBinary(levels), binary), EReadError) << levels;
    }
    // A reader refused once reads again from the top.
    TTestBoxItem again;
    // LoadTags makes a new reader, so this fails if a nesting count outlived the refused reads
    // above: even one level left over would push 256 past the limit.
    LoadTags(NestedTags(256), again);
    EXPECT_EQ(256, Depth(again));

    // A tree built deeper than that is not written, and it is freed without recursion.
    auto root = std::make_unique<TTestBoxItem>();
    TDrawingItem* last = root.get();
    // The root is level 1, so this adds 256 items and ends at 257 levels, one more than the
    // readers take.
    for (int i = 1; i < 257; ++i) {
        last = AddBox(*last, {});
    }
    EXPECT_THROW(TagBytes(*root), EStreamError);
    EXPECT_THROW(BinaryBytes(*root), EStreamError);
    for (int i = 257; i < 250000; ++i) {
        last = AddBox(*last, {});
    }
    // Frees 250000 levels. One nested call per level could exhaust the stack and end the whole
    // test program, so getting past this line is the check.
    root.reset();
}

// ---- Tree ----

TEST(DrawingItemTreeTest, InsertExtractRemoveAndAncestors) {
    TPageItem page;
    TTestBoxItem* container = AddBox(page, {});
    TTestBoxItem* a = AddBox(*container, {}, "a");
    AddBox(*container, {}, "b");

    auto* c = new TTestBoxItem;
    c->Name = "c";
    // An index past the end appends: with a and b there, c gets index 2.
    container->InsertChild(99, c);
    EXPECT_EQ(2, container->IndexOfChild(c));
    EXPECT_EQ(container, c->GetParent());
    EXPECT_EQ(&page, c->GetPage());
    EXPECT_EQ(&page, c->GetRoot());
    EXPECT_EQ(nullptr, page.GetPage()); // never the item itself
    EXPECT_EQ(nullptr, page.GetParent());

    std::unique_ptr<TDrawingItem> extracted = container->ExtractChild(a);
    // a stays valid because `extracted` owns it now; the checks below still use it.
    ASSERT_EQ(a, extracted.get());
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_EQ(nullptr, a->GetPage());
    EXPECT_EQ(a, a->GetRoot());
    EXPECT_EQ(-1, container->IndexOfChild(a));
    EXPECT_EQ(nullptr, container->ExtractChild(a));

    // c must not be used after this. With a gone, c stood at index 1 behind b.
    EXPECT_EQ(1, container->RemoveChild(c)); // freed
    EXPECT_EQ(1, container->ChildCount());
    EXPECT_EQ("b", container->GetChild(0)->GetName());
}

TEST(DrawingItemTreeTest, AssignCopiesSettingsAndClonesAttributesButNoChildren) {
    TTestBoxItem source;
    source.Name = "s";
    source.Rect = {1, 2, 3, 4};
    source.D = 7;
    source.ExtraValue = 8;
    source.Attributes().AddAttribute(std::make_unique<TTestTagAttribute>());
    AddBox(source, {});

    TTestBoxItem target;
    target.Attributes().AddAttribute(std::make_unique<TTestLinkAttribute>());
    // Copies from `source` into `target`, not the other way round. The link attribute in target
    // has to go, as the list is replaced and not merged.
    source.Assign(target);
    EXPECT_EQ("s", target.Name);
    EXPECT_EQ(source.Rect, target.Rect);
    EXPECT_EQ(7, target.D);
    EXPECT_EQ(8u, target.ExtraValue);
    EXPECT_FALSE(target.HasAttribute("TTestLinkAttribute"));
    ASSERT_TRUE(target.HasAttribute("TTestTagAttribute"));
    // Different objects: each list owns its attributes, so a shared one would have two owners.
    EXPECT_NE(source.Attributes().AttributeAt(0), target.Attributes().AttributeAt(0));
    EXPECT_EQ(0, target.ChildCount());

    std::unique_ptr<TDrawingItem> clone = source.Clone();
    EXPECT_EQ("TTestBoxItem", clone->ClassName());
    EXPECT_EQ(1, clone->Attributes().Count());
}

TEST(DrawingItemTreeTest, SetNameFoldsTypographyAndCutsTo255) {
    struct Case {
        std::string Given;
        std::string Stored;
    };
    // The bytes are typographic marks in Windows-1252: 0x92 an apostrophe, 0x85 an ellipsis, 0x96
    // and 0x97 dashes. The last case shows the order of the steps: 254 letters and "..." make 257
    // characters, and the cut to 255 keeps one dot. Cutting first would let all 257 through.
    for (const Case& c :
         {Case{"It\x92s\x85 \x96 \x97", "It's... - -"}, Case{std::string(300, 'a'), std::string(255, 'a')},
          Case{std::string(254, 'a') + "\x85", std::string(254, 'a') + "."}}) {
        TTestBoxItem item;
        item.SetName(c.Given);
        EXPECT_EQ(c.Stored, item.GetName());
    }
}

TEST(DrawingItemTreeTest, LinkIsActiveWhenItsAddressIsNotBlank) {
    TTestBoxItem item;
    EXPECT_FALSE(item.HasActiveLink());
    auto* link = Put(item, "TLinkAttribute", std::make_unique<TTestLinkAttribute>());
    // Changed through the pointer after the attribute was attached, so the item cannot rely on a
    // result from the time it was added.
    link->Url = " \t";
    EXPECT_FALSE(item.HasActiveLink());
    link->Url = "http://a";
    EXPECT_TRUE(item.HasActiveLink());
}

// ---- Geometry ----

TEST(DrawingItemGeometryTest, ARootKeepsItsStoredRectangle) {
    TTestBoxItem root;
    Anchor(root, {false, true, false, true}); // anchors have no effect at a root
    root.Rect = {10, 20, 110, 70};
    EXPECT_EQ(root.Rect, root.GetAbsoluteRect());
    root.SetAbsoluteRect({1, 2, 3, 4});
    EXPECT_EQ((TRect{1, 2, 3, 4}), root.Rect);
    EXPECT_EQ(2, root.GetAbsoluteWidth());
}

TEST(DrawingItemGeometryTest, AnchorsPlaceAChildAgainstItsParentsEdges) {
    // Edges anchored to the near side, and those of a child without the attribute, count from the
    // parent's left or top. With the far side alone anchored, both edges are distances from it:
    // for "right only", 500 - 50 = 450 and 500 - 10 = 490. With both sides anchored, each edge
    // counts from its own side: for "all four", left 100 + 10 = 110 and right 500 - 30 = 470. With
    // neither, the stored numbers are absolute.
    struct Case {
        const char* Name;
        bool HasAnchor;
        TAnchorFlags Flags;
        TRect Stored;
        TRect Absolute;
    };
    // The parent lies at (100, 50, 500, 350).
    const Case cases[] = {
        {"no anchor attribute", false, {}, {10, 20, 60, 40}, {110, 70, 160, 90}},
        {"left and top", true, {true, false, true, false}, {10, 20, 60, 40}, {110, 70, 160, 90}},
        {"right only", true, {false, true, true, false}, {50, 20, 10, 40}, {450, 70, 490, 90}},
        {"all four", true, {true, true, true, true}, {10, 20, 30, 40}, {110, 70, 470, 310}},
        {"bottom only", true, {true, false, false, true}, {10, 60, 50, 20}, {110, 290, 150, 330}},
        {"none", true, {false, false, false, false}, {5, 6, 7, 8}, {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestBoxItem parent;
        parent.Rect = {100, 50, 500, 350};
        TTestBoxItem* child = AddBox(parent, c.Stored);
        if (c.HasAnchor) {
            Anchor(*child, c.Flags);
        }
        EXPECT_EQ(c.Absolute, child->GetAbsoluteRect());
        // Cleared first, so that the comparison cannot pass on the value left from before. Going
        // back is the inverse: for "bottom only", 350 - 290 = 60 and 350 - 330 = 20.
        child->Rect = {};
        child->SetAbsoluteRect(c.Absolute);
        EXPECT_EQ(c.Stored, child->Rect);
        child->Rect = {};
        // The single-edge setters must reach the same result when the edges arrive one by one, the
        // others still being 0 at the start.
        child->SetAbsoluteLeft(c.Absolute.Left);
        child->SetAbsoluteTop(c.Absolute.Top);
        child->SetAbsoluteRight(c.Absolute.Right);
        child->SetAbsoluteBottom(c.Absolute.Bottom);
        EXPECT_EQ(c.Stored, child->Rect);
    }
}

TEST(DrawingItemGeometryTest, ParentMovesCarryAnchoredChildrenAndLeaveUnanchoredOnes) {
    TTestBoxItem parent;
    parent.Rect = {100, 50, 500, 350};
    TTestBoxItem* right = AddBox(parent, {50, 0, 10, 20});
    Anchor(*right, {false, true, true, false});
    TTestBoxItem* loose = AddBox(parent, {120, 60, 140, 80});
    Anchor(*loose, {false, false, false, false});
    TTestBoxItem* plain = AddBox(parent, {10, 10, 30, 30});
    plain->SetAnchoredMode(false); // anchoring off: from the top-left corner

    // Only the parent is written; the children's places are worked out from its new edges: 630 -
    // 50 = 580 and 630 - 10 = 620 for `right`, 130 + 10 = 140 and 80 + 10 = 90 for `plain`.
    parent.Rect = {130, 80, 630, 380}; // moved by (30, 30) and 100 wider
    EXPECT_EQ((TRect{580, 80, 620, 100}), right->GetAbsoluteRect());
    EXPECT_EQ(40, right->GetAbsoluteWidth());
    EXPECT_EQ((TRect{120, 60, 140, 80}), loose->GetAbsoluteRect());
    EXPECT_EQ((TRect{140, 90, 160, 110}), plain->GetAbsoluteRect());
}

TEST(DrawingItemGeometryTest, EdgesOnAParentQuestionsBorderMoveInside) {
    // An edge moves in by the border width only if it lies on a side that has a border. At the
    // bottom right, 200 - 2 = 198 and 100 - 2 = 98, while left 150 and top 80 stay.
    struct Case {
        const char* Name;
        TBorderSides Border;
        TRect Child;
        TRect Inside;
    };
    // The question lies at (0, 0, 200, 100).
    const Case cases[] = {
        {"touching top and left", {true, true, true, true, 2}, {0, 0, 50, 20}, {2, 2, 50, 20}},
        {"away from the edges", {true, true, true, true, 2}, {10, 10, 50, 20}, {10, 10, 50, 20}},
        {"touching bottom and right", {true, true, true, true, 2}, {150, 80, 200, 100}, {150, 80, 198, 98}},
        {"left side only", {false, true, false, false, 3}, {0, 0, 50, 20}, {3, 0, 50, 20}},
        {"width 0", {true, true, true, true, 0}, {0, 0, 50, 20}, {0, 0, 50, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuestionItem question;
        question.Rect = {0, 0, 200, 100};
        Put(question, "TBorderAttribute", std::make_unique<TTestBorderAttribute>(c.Border));
        TTestBoxItem* child = AddBox(question, c.Child);
        EXPECT_EQ(c.Inside, child->GetAbsoluteRectInsideBorder());
        EXPECT_EQ(c.Inside, child->GetDisplayRect());
        // The inset is kept apart from the plain absolute rectangle, whose edges stay on the
        // border.
        EXPECT_EQ(c.Child, child->GetAbsoluteRect());
    }

    // Only a question's border counts, and a question without one has none.
    TTestBoxItem box;
    box.Rect = {0, 0, 200, 100};
    Put(box, "TBorderAttribute",
        std::make_unique<TTestBorderAttribute>(TBorderSides{true, true, true, true, 2}));
    EXPECT_EQ((TRect{0, 0, 50, 20}), AddBox(box, {0, 0, 50, 20})->GetAbsoluteRectInsideBorder());
    TQuestionItem bare;
    bare.Rect = {0, 0, 200, 100};
    EXPECT_EQ((TRect{0, 0, 50, 20}), AddBox(bare, {0, 0, 50, 20})->GetAbsoluteRectInsideBorder());
}

TEST(DrawingItemGeometryTest, SwitchingAnchoredModeKeepsEveryAbsoluteEdge) {
    TTestBoxItem root;
    root.Rect = {100, 50, 500, 350};
    // With the anchors below it lies at left 100 + 20 = 120, right 500 - 40 = 460, top 350 - 60 =
    // 290 and bottom 350 - 30 = 320.
    TQuestionItem* question = AddBox<TQuestionItem>(root, {20, 60, 40, 30});
    Anchor(*question, {true, true, false, true});
    Put(*question, "TBorderAttribute",
        std::make_unique<TTestBorderAttribute>(TBorderSides{true, true, true, true, 2}));
    // Lies at (420, 290, 450, 320), on the question's top and bottom border. An edge converted
    // through the inset rectangle would end up 2 off.
    TTestBoxItem* inner = AddBox(*question, {40, 0, 10, 0});
    Anchor(*inner, {false, true, true, true});

    const TRect questionBefore = question->GetAbsoluteRect();
    const TRect innerBefore = inner->GetAbsoluteRect();
    const TRect storedBefore = inner->Rect;
    // Set on the root but checked on the grandchild: the mode has to reach the whole tree.
    root.SetAnchoredMode(false);
    EXPECT_FALSE(inner->GetAnchoredMode());
    EXPECT_EQ(questionBefore, question->GetAbsoluteRect());
    EXPECT_EQ(innerBefore, inner->GetAbsoluteRect());
    root.SetAnchoredMode(true);
    EXPECT_EQ(questionBefore, question->GetAbsoluteRect());
    EXPECT_EQ(innerBefore, inner->GetAbsoluteRect());
    // The stored numbers must come back too, or switching back and forth could let them drift.
    EXPECT_EQ(storedBefore, inner->Rect);
}

TEST(DrawingItemGeometryTest, CanSetRect) {
    TTestBoxItem parent;
    parent.Rect = {0, 0, 300, 300};
    TTestBoxItem* item = AddBox(parent, {100, 100, 200, 200});
    AddBox(*item, {10, 10, 20, 20}); // at (110, 110, 120, 120)
    AddBox(parent, {0, 0, 50, 50});  // a sibling
    TTestBoxItem* hidden = AddBox(parent, {250, 250, 300, 300});
    hidden->Visible = false;

    EXPECT_TRUE(item->CanSetRect({100, 100, 200, 200}));
    // Meets the sibling at 50 and covers the hidden one from (250, 250) to (260, 260).
    EXPECT_TRUE(item->CanSetRect({50, 50, 260, 260}))
        << "touches the sibling without overlapping; hidden ones count not";
    EXPECT_FALSE(item->CanSetRect({49, 49, 200, 200})) << "overlaps the sibling";
    EXPECT_TRUE(item->CanSetRect({110, 110, 120, 120})) << "holds the child exactly";
    EXPECT_FALSE(item->CanSetRect({111, 100, 200, 200})) << "cuts the child";
    EXPECT_FALSE(item->CanSetRect({100, 100, 119, 200})) << "cuts the child";

    TTestBoxItem* narrow = AddBox(parent, {60, 0, 68, 50}); // 8 wide
    // The target is 30 wide and clear of the siblings, so it is the item's present 8-wide
    // rectangle that brings the refusal.
    EXPECT_FALSE(narrow->CanSetRect({60, 0, 90, 50}));
    narrow->Visible = false;
    // While the item is hidden, neither its width nor the sibling at (0, 0, 50, 50) counts.
    EXPECT_TRUE(narrow->CanSetRect({0, 0, 1, 1}));
}

TEST(DrawingItemGeometryTest, HitTestFindsTheLastVisibleChildUnderThePoint) {
    TTestBoxItem parent;
    parent.Rect = {0, 0, 100, 100};
    TTestBoxItem* a = AddBox(parent, {10, 10, 60, 60});
    TTestBoxItem* b = AddBox(parent, {40, 40, 90, 90});
    // Last and as large as the parent, so it would win each hit inside if hidden children were not
    // skipped.
    AddBox(parent, {0, 0, 100, 100})->Visible = false;

    EXPECT_EQ(b, parent.HitTest({50, 50}));
    EXPECT_EQ(a, parent.HitTest({20, 20}));
    EXPECT_EQ(&parent, parent.HitTest({95, 95}));
    EXPECT_EQ(&parent, parent.HitTest({0, 0}));
    EXPECT_EQ(nullptr, parent.HitTest({100, 50})); // right and bottom lie outside
    EXPECT_EQ(nullptr, parent.HitTest({50, -1}));
}

// ---- Painting ----

class TRecordingCanvas : public TCanvas {
public:
    // Keeps copies of the pen and brush style as they were during the call, since the pen is set
    // back afterwards.
    struct Call {
        std::string Shape;
        TRect Rect;
        TPen Pen;
        TBrushStyle BrushStyle;
        int32_t EllipseWidth;
        int32_t EllipseHeight;
    };
    void Rectangle(const TRect& rect) override {
        Calls.push_back({"Rectangle", rect, Pen, Brush.Style, 0, 0});
    }
    void RoundRect(const TRect& rect, int32_t w, int32_t h) override {
        Calls.push_back({"RoundRect", rect, Pen, Brush.Style, w, h});
    }
    std::vector<Call> Calls;
};

TEST(DrawingItemPaintTest, DesignFrameUnlessAFullBorderOrABackgroundShowsTheItem) {
    struct Case {
        const char* Name;
        bool HasBorder;
        TBorderSides Border;
        int Background; // -1 none, 0 transparent, 1 opaque
        bool Frame;
    };
    // The frame goes away for a border with all four sides and a width above 0, or for a
    // background that is not transparent. A missing side or a width of 0 is enough to bring it
    // back.
    const Case cases[] = {
        {"nothing", false, {}, -1, true},
        {"full border", true, {true, true, true, true, 1}, -1, false},
        {"border without its right side", true, {true, true, true, false, 1}, -1, true},
        {"full border of width 0", true, {true, true, true, true, 0}, -1, true},
        {"transparent background", false, {}, 0, true},
        {"opaque background", false, {}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuestionItem question;
        question.Rect = {0, 0, 200, 100};
        // The item below touches this border with its left edge at 0, so its frame must start at
        // 2; its other edges are clear of the border.
        Put(question, "TBorderAttribute",
            std::make_unique<TTestBorderAttribute>(TBorderSides{true, true, true, true, 2}));
        TTestBoxItem* item = AddBox(question, {0, 10, 50, 40});
        if (c.HasBorder) {
            Put(*item, "TBorderAttribute", std::make_unique<TTestBorderAttribute>(c.Border));
        }
        if (c.Background >= 0) {
            Put(*item, "TBackGroundAttribute", std::make_unique<TTestBackgroundAttribute>(c.Background == 0));
        }
        TRecordingCanvas canvas;
        item->PaintItem(canvas, TPaintOptions{});
        if (!c.Frame) {
            EXPECT_TRUE(canvas.Calls.empty());
            continue;
        }
        ASSERT_EQ(1u, canvas.Calls.size());
        const TRecordingCanvas::Call& call = canvas.Calls[0];
        EXPECT_EQ("Rectangle", call.Shape);
        EXPECT_EQ((TRect{2, 10, 50, 40}), call.Rect); // inside the question's border
        EXPECT_EQ(RGBColor(215, 215, 215), call.Pen.Color);
        EXPECT_EQ(psDot, call.Pen.Style);
        EXPECT_EQ(pmNotXor, call.Pen.Mode);
        EXPECT_EQ(bsClear, call.BrushStyle);
        // The pen is back to solid and copy mode, so the frame does not change how the next shape
        // is drawn.
        EXPECT_EQ(psSolid, canvas.Pen.Style);
        EXPECT_EQ(pmCopy, canvas.Pen.Mode);
    }

    TRecordingCanvas canvas;
    TDrawingItem::DrawDesignFrame(canvas, {1, 2, 3, 4}, psSolid, true);
    ASSERT_EQ(1u, canvas.Calls.size());
    EXPECT_EQ("RoundRect", canvas.Calls[0].Shape);
    EXPECT_EQ(5, canvas.Calls[0].EllipseWidth);
    EXPECT_EQ(3, canvas.Calls[0].EllipseHeight);
}

TEST(DrawingItemPaintTest, PaintPaintsTheVisibleChildrenItemThenOverlay) {
    std::vector<std::string> log;
    TTestBoxItem parent;
    for (const char* name : {"a", "hidden", "b"}) {
        TTestBoxItem* child = AddBox(parent, {0, 0, 10, 10}, name);
        child->Log = &log;
        child->Visible = std::string(name) != "hidden";
    }
    TRecordingCanvas canvas;
    parent.Paint(canvas, TPaintOptions{});
    EXPECT_EQ((std::vector<std::string>{"a.item", "a.overlay", "b.item", "b.overlay"}), log);
    // One design frame for each visible child, as a bare box has neither border nor background.
    // The parent adds none of its own through Paint.
    EXPECT_EQ(2u, canvas.Calls.size());
    EXPECT_EQ(2, parent.VisibleChildCount());
}

// ---- Queries ----

TEST(DrawingItemQueryTest, StyleKindAndSingleChildTests) {
    TTestBoxItem box;
    EXPECT_EQ(-1, box.GetStyleKind());
    const std::unique_ptr<TQuestionItem> dateQuestion = NewTestQuestion(1, "TOpenDateQuestionItem");
    TQuestionItem& date = *dateQuestion;
    TTextBoxItem* dateBox = AddBox<TTextBoxItem>(date, {});
    // The same class gives 2 inside a date question and 8 inside a plain box below, so the kind
    // depends on the parent as well.
    EXPECT_EQ(2, dateBox->GetStyleKind());
    EXPECT_EQ(7, date.GetStyleKind()); // a container (questions included)
    TTextBoxItem* plainBox = AddBox<TTextBoxItem>(box, {});
    EXPECT_EQ(8, plainBox->GetStyleKind());

    TTestBoxItem* other = AddBox(box, {});
    EXPECT_TRUE(box.HasSingleTextBox(other)); // the child's own class is not looked at
    EXPECT_FALSE(box.HasSingleTextBox(dateBox)) << "not a child";
    AddBox<TTextBoxItem>(box, {});
    EXPECT_FALSE(box.HasSingleTextBox(plainBox)) << "two text boxes";
}

TEST(DrawingItemQueryTest, GroupLookups) {
    TPageItem page;
    TTestBoxItem* container = AddBox(page, {});
    // A question without an id list, ahead of the group, which the search has to pass over.
    AddBox<TQuestionItem>(*container, {});
    TQuestionItem* group = NewTestQuestion(0, "TGroupQuestionItem").release();
    container->AddChild(group);
    Put(*group, "TQuestionIDListAttribute", std::make_unique<TTestIdListAttribute>(TStringList{"5", "12"}));

    // The group is two levels below the page, so the search has to go down through the container.
    EXPECT_EQ(group, TDrawingItem::FindGroupQuestionFor(&page, 12, true, false));
    EXPECT_EQ(nullptr, TDrawingItem::FindGroupQuestionFor(&page, 7, false, false));
    EXPECT_EQ(nullptr, TDrawingItem::FindGroupQuestionFor(&page, 12, false, true)) << "not a rank question";
    EXPECT_TRUE(TDrawingItem::IsListedInGroupTree(&page, 5, false));
    EXPECT_FALSE(TDrawingItem::IsListedInGroupTree(&page, 5, true));

    TObjectCollection questions;
    // The collection is searched instead of the page: 12 is not found until the group itself is
    // added.
    questions.Add("1", container->GetChild(0));
    EXPECT_FALSE(TDrawingItem::IsListedInGroups(questions, 12, false));
    questions.Add("2", group);
    EXPECT_TRUE(TDrawingItem::IsListedInGroups(questions, 12, false));
}

} // namespace
} // namespace oxbrow
