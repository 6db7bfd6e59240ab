// The item classes of the page: both stream forms against fixed bytes, a round trip of every
// class through the factory, and refused reads that leave every class's item as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/ValueStream.h"
#include "items/AnswerImage.h"
#include "items/AnswerItems.h"
#include "items/Containers.h"
#include "items/ImageItems.h"
#include "items/InputAnswerItems.h"
#include "items/ItemFactory.h"
#include "items/ItemStreams.h"
#include "items/QuestionItem.h"
#include "items/TextItem.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/CutReads.h"
#include "tests/support/FuzzTargets.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Makes an item with a known name and rectangle for comparison with fixed bytes. The constructor's
// attributes are cleared, so the attribute count in the record is 0 and the expected bytes don't
// depend on a class's defaults.
template <class T> std::unique_ptr<T> Bare(const char* name, TRect rect) {
    auto item = std::make_unique<T>();
    item->Attributes().Clear();
    item->Name = name;
    item->Rect = rect;
    return item;
}

// Appends one base record of the fixed-order form to the bytes passed in: the name, then D, Left,
// Top, Right, Bottom, the attribute count and the child count. Whatever has to stand before the
// record, such as an answer id or a child's class name, is already in out, which is taken by value
// and returned.
TBytes BaseBinary(TBytes out, const char* name, std::initializer_list<int32_t> dRectCounts) {
    Str(out, name);
    for (int32_t value : dRectCounts) {
        Int(out, value);
    }
    return out;
}

TEST(ItemClassStreamsTest, AnAnswerWritesItsIdBeforeTheBaseRecord) {
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have two
    // different types, and the braced list needs a single one.
    for (auto make : {+[] { return std::unique_ptr<TAnswerItem>(Bare<TCheckBoxItem>("Yes", {10, 20, 110, 40})); },
                      +[] { return std::unique_ptr<TAnswerItem>(Bare<TNonVisibleTextItem>("Yes", {10, 20, 110, 40})); }}) {
        std::unique_ptr<TAnswerItem> answer = make();
        answer->SetAnswerId(7);
        // A star and a count open each group of keys: one key for the answer id, then eight of the
        // base record in alphabetical order. The last two entries are the attribute count and the
        // child count, both 0.
        const TBytes tags = Strs({"*", "1", "IA=7", "*", "8", "A=-1", "B=40", "C=-1", "D=0", "L=10", "N=$Yes",
                                  "R=110", "T=20", "$0", "$0"});
        EXPECT_EQ(tags, WrittenEncoded(*answer));
        TBytes id;
        const TBytes binary = BaseBinary(Int(id, 7), "Yes", {0, 10, 20, 110, 40, 0, 0});
        EXPECT_EQ(binary, WrittenBinary(*answer));

        std::unique_ptr<TAnswerItem> back = make();
        EXPECT_EQ(0, LoadEncoded(tags, *back));
        EXPECT_EQ(7, back->GetAnswerId());
        EXPECT_EQ("7", back->GetAnswerIdText());
        // A new item is made, so that the id and rectangle checked below can't be left over from
        // the tag read.
        back = make();
        EXPECT_EQ(0, LoadBinary(binary, *back));
        EXPECT_EQ(7, back->GetAnswerId());
        EXPECT_EQ((TRect{10, 20, 110, 40}), back->Rect);
    }
    // Without IA the id is 0.
    TCheckBoxItem box;
    // The id is set to 4 first, so the 0 expected below must come from the read and not from a new
    // item's default.
    box.SetAnswerId(4);
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "0", "*", "0"}), box));
    EXPECT_EQ(0, box.GetAnswerId());
    EXPECT_EQ(18, box.Attributes().Count()); // without A the constructor's attributes stay
}

TEST(ItemClassStreamsTest, TextPictureAndBarItemsWriteTheBaseFormOnly) {
    auto bar = Bare<TNavigationBarItem>("Bar", {0, 400, 600, 440});
    // AddChild takes a raw pointer and the bar owns the child from then on, hence release().
    bar->AddChild(Bare<TButtonItem>("", {}).release());
    bar->AddChild(Bare<TTextItem>("T", {1, 2, 3, 4}).release());
    bar->AddChild(Bare<TImageItem>("", {}).release());
    // clang-format off
    const TBytes tags = Strs({
        "*", "8", "A=-1", "B=440", "C=-1", "D=0", "L=0", "N=$Bar", "R=600", "T=400", "$0", "$3",
        "$TButtonItem", "*", "8", "A=-1", "B=0", "C=-1", "D=0", "L=0", "N=", "R=0", "T=0", "$0", "$0",
        "$TTextItem", "*", "8", "A=-1", "B=4", "C=-1", "D=0", "L=1", "N=$T", "R=3", "T=2", "$0", "$0",
        "$TImageItem", "*", "8", "A=-1", "B=0", "C=-1", "D=0", "L=0", "N=", "R=0", "T=0", "$0", "$0",
    });
    // clang-format on
    EXPECT_EQ(tags, WrittenEncoded(*bar));
    // The last number is the child count. Three children follow, each as its class name and then a
    // complete base record, so a record's length depends on what is nested in it.
    TBytes binary = BaseBinary({}, "Bar", {0, 0, 400, 600, 440, 0, 3});
    binary = BaseBinary(Str(binary, "TButtonItem"), "", {0, 0, 0, 0, 0, 0, 0});
    binary = BaseBinary(Str(binary, "TTextItem"), "T", {0, 1, 2, 3, 4, 0, 0});
    binary = BaseBinary(Str(binary, "TImageItem"), "", {0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(binary, WrittenBinary(*bar));

    TNavigationBarItem back;
    EXPECT_EQ(0, LoadBinary(binary, back));
    // This has to be an ASSERT: the next line uses child 1 and must not run if the read gave fewer
    // children.
    ASSERT_EQ(3, back.ChildCount());
    EXPECT_EQ("TTextItem", back.GetChild(1)->ClassName());
    EXPECT_EQ(0, LoadEncoded(tags, back));
    EXPECT_EQ((TRect{1, 2, 3, 4}), back.GetChild(1)->Rect);
}

TEST(ItemClassStreamsTest, AnswerImagesInBothForms) {
    TAnswerImage image;
    image.AnswerId = 3;
    auto picture = std::make_unique<TImageAttribute>();
    picture->ImageId = 12;
    picture->Width = 40;
    picture->Height = 30;
    picture->AltText = "pic";
    image.SetImage(std::move(picture));
    // I=-1 is a true flag and says that the picture's own group of seven keys follows. Keys are
    // sorted by name, so H comes before W.
    const TBytes tags = Strs({"*", "2", "A=3", "I=-1", "*", "7", "A=$pic", "H=30", "I=12", "IH=0", "IW=0", "S=0",
                              "W=40"});
    EXPECT_EQ(tags, WrittenEncoded(image));
    // The fixed-order form has no flag and no key names here: answer id 3 is followed directly by
    // image id 12, a boolean, width, height, two zeros and the alternative text. Width comes
    // before height, unlike in the tag form.
    TBytes binary;
    Int(binary, 3);
    Int(binary, 12);
    Bool(binary, false);
    for (int32_t v : {40, 30, 0, 0}) {
        Int(binary, v);
    }
    Str(binary, "pic");
    EXPECT_EQ(binary, WrittenBinary(image));

    TAnswerImage back;
    EXPECT_EQ(0, LoadEncoded(tags, back));
    ASSERT_NE(nullptr, back.GetImage());
    EXPECT_EQ(12, back.GetImage()->ImageId);
    EXPECT_EQ(3, back.AnswerId);
    TAnswerImage fixed;
    EXPECT_EQ(0, LoadBinary(binary, fixed));
    EXPECT_EQ(40, fixed.GetImage()->Width);
    EXPECT_EQ("pic", fixed.GetImage()->AltText);
    // Without A the answer id is -1; with I false nothing follows.
    TAnswerImage bare;
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "1", "I=0"}), bare));
    EXPECT_EQ(-1, bare.AnswerId);
    EXPECT_EQ(nullptr, bare.GetImage());
}

// One line per item, depth first: class, name, rectangle, answer id and attribute keys.
std::string Dump(const TDrawingItem& item, const std::string& indent = "") {
    // Left and Bottom stand for the rectangle in this text.
    std::string text = indent + item.ClassName() + " '" + item.Name + "' " + std::to_string(item.Rect.Left) + "," +
                       std::to_string(item.Rect.Bottom);
    if (const auto* answer = dynamic_cast<const TAnswerItem*>(&item)) {
        text += " IA" + answer->GetAnswerIdText();
    }
    // Keys are taken in list order, so attributes that come back in another order make the texts
    // differ, as a lost one does.
    for (int i = 0; i < item.Attributes().Count(); ++i) {
        text += " " + item.Attributes().KeyAt(i);
    }
    text += "\n";
    for (int i = 0; i < item.ChildCount(); ++i) {
        // The deeper indent puts the nesting into the text: a child that ends up under another
        // parent changes its line.
        text += Dump(*item.GetChild(i), indent + "  ");
    }
    return text;
}

// Unlike the items from Bare, these keep the attributes of their constructors, so the round trip
// covers those too. The expected text is taken before anything is written, and both forms, as well
// as a clone, are compared with it.
TEST(ItemClassStreamsTest, EveryClassTravelsWholeInBothForms) {
    auto bar = std::make_unique<TNavigationBarItem>();
    bar->Name = "bar";
    bar->Rect = {0, 0, 600, 40};
    int32_t id = 1;
    for (const char* name : {"TTextItem", "TOptionButtonItem", "TCheckBoxItem", "TTextBoxItem", "TComboBoxItem",
                             "TComboBoxForSCCQIItem", "TNonVisibleTextItem", "TNonVisibleComboOptionItem",
                             "TImageItem", "TButtonItem", "TNavigationBarItem"}) {
        std::unique_ptr<TDrawingItem> item = CreateDrawingItem(name);
        EXPECT_EQ(name, item->ClassName());
        item->Name = std::string("n") + name;
        // The running number gives each item its own values. TCheckBoxItem is third, so it gets
        // the rectangle 3, 6, 9, 12 and answer id 103, and its line shows 3,12 IA103.
        item->Rect = {id, id * 2, id * 3, id * 4};
        if (auto* answer = dynamic_cast<TAnswerItem*>(item.get())) {
            answer->SetAnswerId(100 + id);
        }
        ++id;
        bar->AddChild(item.release());
    }
    const std::string expected = Dump(*bar);
    // The class name is written before the bar's record as well, so on reading the outermost item
    // is made from its name just like the children.
    const TBytes tags = WrittenTags([&](TAnsiEncodeWriter& writer) { SaveItemWithClassName(writer, *bar); });
    std::unique_ptr<TDrawingItem> fromTags;
    ReadTags(tags, [&](TAnsiDecodeReader& reader) { fromTags = LoadItemWithClassName(reader); });
    ASSERT_NE(nullptr, fromTags);
    EXPECT_EQ(expected, Dump(*fromTags));
    const TBytes binary = WrittenValues([&](TP_UTF8Writer& writer) { WriteItemWithClassName(writer, *bar); });
    std::unique_ptr<TDrawingItem> fromBinary;
    ReadValues(binary, [&](TP_UTF8Reader& reader) { fromBinary = ReadItemWithClassName(reader); });
    ASSERT_NE(nullptr, fromBinary);
    EXPECT_EQ(expected, Dump(*fromBinary));
    // And a clone keeps them too.
    EXPECT_EQ(expected, Dump(*bar->Clone()));
}


TEST(ItemClassStreamsTest, ARefusedReadLeavesAnItemOfEveryClassAsItWas) {
    // The form read is another item of the same class, with other values and a child; every cut of
    // it is refused, and the item read into keeps its saved form in both forms.
    int classes = 0;
    for (std::string_view name : DrawingItemClassNames()) {
        std::unique_ptr<TDrawingItem> item;
        std::unique_ptr<TDrawingItem> other;
        try {
            item = CreateDrawingItem(name);
            other = CreateDrawingItem(name);
        } catch (const Exception&) {
            continue; // a table name whose class is not built yet
        }
        SCOPED_TRACE(std::string(name));
        ++classes;
        item->Name = "kept";
        item->Rect = {1, 2, 3, 4};
        other->Name = "other name";
        other->D = 7;
        other->Rect = {10, 20, 300, 400};
        other->AddChild(Bare<TTextItem>("child", {5, 6, 7, 8}).release());
        // Joins both saved forms of the item into one value, so a change that shows in either of
        // them is noticed. It is computed anew at each call, from the item's state at that moment.
        const auto forms = [&] {
            TBytes both = WrittenEncoded(*item);
            Raw(both, WrittenBinary(*item));
            return both;
        };
        const TBytes encoded = WrittenEncoded(*other);
        const TBytes binary = WrittenBinary(*other);
        // The last argument grows with the length of the form and is at least 1: 1 for fewer than
        // 12 bytes, 51 for 600 bytes.
        ExpectCutReadsChangeNothing(
            encoded, [&](const TBytes& cut) { LoadEncoded(cut, *item); }, forms, 1 + encoded.size() / 12);
        ExpectCutReadsChangeNothing(
            binary, [&](const TBytes& cut) { LoadBinary(cut, *item); }, forms, 1 + binary.size() / 12);
        // Stops at the first class with a failure, so that the classes after it don't add failures
        // of their own.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    // Classes that can't be made are skipped above, so without this minimum the test would pass
    // even if nearly all were missing. The table holds 87 names.
    EXPECT_GT(classes, 60);
}


TEST(ItemClassStreamsTest, AQuestionKeyThatIsNotANumberLeavesTheQuestionAsItWas) {
    // A whole record whose question keys hold a value that does not read: refused before the
    // question takes the base record, for every question class and each of its keys.
    const std::pair<std::string_view, std::string_view> broken[] = {
        {"IQ=123", "IQ=1x3"}, {"DT=1", "DT=x"}, {"CL=-1", "CL=xx"}, {"UH=0", "UH=x"}};
    int questions = 0;
    for (std::string_view name : DrawingItemClassNames()) {
        std::unique_ptr<TDrawingItem> item;
        std::unique_ptr<TDrawingItem> other;
        try {
            item = CreateDrawingItem(name);
            other = CreateDrawingItem(name);
        } catch (const Exception&) {
            continue;
        }
        auto* question = dynamic_cast<TQuestionItem*>(other.get());
        if (question == nullptr) {
            continue;
        }
        SCOPED_TRACE(std::string(name));
        ++questions;
        // Gives the four keys known values, so that their text can be found in the written record.
        // A true boolean is written as -1 and a false one as 0, which is why the patterns are
        // CL=-1 and UH=0.
        question->ReadKeys([] {
            TPropertyList keys;
            keys.SetInteger("IQ", 123);
            keys.SetInteger("DT", 1);
            keys.SetBoolean("CL", true);
            keys.SetBoolean("UH", false);
            return keys;
        }());
        other->Name = "other name";
        other->Rect = {10, 20, 300, 400};
        other->AddChild(Bare<TTextItem>("child", {5, 6, 7, 8}).release());
        item->Name = "kept";
        item->Rect = {1, 2, 3, 4};
        const TBytes before = WrittenEncoded(*item);
        const TBytes whole = WrittenEncoded(*other);
        int tried = 0;
        for (const auto& [good, bad] : broken) {
            const auto at = std::search(whole.begin(), whole.end(), good.begin(), good.end());
            // Not every class has to write all four keys; a pattern that isn't found is passed
            // over and doesn't count as tried.
            if (at == whole.end()) {
                continue;
            }
            ++tried;
            TBytes form = whole;
            // A good text and its bad one have the same length, such as IQ=123 and IQ=1x3, so the
            // bytes are replaced in place and the rest of the record doesn't move. Each round
            // starts from a new copy and thus has one broken value.
            std::copy(bad.begin(), bad.end(), form.begin() + (at - whole.begin()));
            EXPECT_THROW(LoadEncoded(form, *item), Exception) << bad;
            EXPECT_EQ(before, WrittenEncoded(*item)) << bad;
        }
        // Without this, a class in whose record no pattern was found would pass untested.
        EXPECT_GE(tried, 2);
        // The whole record still reads.
        EXPECT_EQ(0, LoadEncoded(whole, *item));
        // The cast is to a reference, so an item that is no question would raise std::bad_cast
        // here instead of giving a null pointer.
        EXPECT_EQ(123, dynamic_cast<TQuestionItem&>(*item).GetQuestionId());
    }
    EXPECT_GT(questions, 30);
}

TEST(ItemClassStreamsTest, TheFuzzTargetsFindNoRefusedReadThatChangedItsObject) {
    // Seeds of the fuzz targets: for every class and form, a base record cut after the name, D,
    // Left and Top (8 bytes of the fixed-order form), and cuts of a text item's tag form; for the
    // attribute list, every cut of a list of two attributes in both forms.
    TBytes binaryCut;
    Int(Int(Int(Str(binaryCut, ""), 0), 0), 0);
    // Pins the length that the cuts are computed from: 8 bytes give cuts after 2, 4 and 7.
    ASSERT_EQ(8u, binaryCut.size());
    auto text = Bare<TTextItem>("T", {1, 2, 3, 4});
    text->Attributes().AddAttribute(std::make_unique<TAnchorAttribute>());
    const TBytes tags = WrittenEncoded(*text);
    // Runs through all values of the input's first byte. Its lowest bit picks the form here, 1 for
    // fixed order and 0 for tags, and has to agree with how the target reads that byte.
    for (int selector = 0; selector < 256; ++selector) {
        const bool binary = (selector & 1) != 0;
        const TBytes& form = binary ? binaryCut : tags;
        for (size_t cut : {form.size() / 3, form.size() / 2, form.size() - 1}) {
            TBytes input{static_cast<uint8_t>(selector)};
            input.insert(input.end(), form.begin(), form.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_TRUE(fuzz::ItemFormsKeepRefusedItems(input.data(), input.size())) << selector << " " << cut;
        }
    }
    TAttributeList list;
    list.AddAttribute(std::make_unique<TAnchorAttribute>());
    list.AddAttribute(std::make_unique<TTextAttribute>());
    for (uint8_t form : {0, 1}) {
        const TBytes whole = form == 1 ? WrittenBinary(list) : WrittenEncoded(list);
        // The cut stays below the full size, so the complete list is not among the inputs. Cut 0
        // leaves just the byte that names the form.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            TBytes input{form};
            input.insert(input.end(), whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_TRUE(fuzz::AttributeListFormsKeepRefusedLists(input.data(), input.size())) << cut;
        }
    }
}

} // namespace
} // namespace oxbrow
