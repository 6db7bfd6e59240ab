// The item classes with stream fields of their own, against fixed bytes in both forms, and a round
// trip of every class the item factory makes.
#include <gtest/gtest.h>

#include <functional>

#include "Commun/AnsiCoder.h"
#include "Commun/ModelObject.h"
#include "Commun/ValueStream.h"
#include "items/AnalysisItems.h"
#include "items/AnswerImage.h"
#include "items/DnDItems.h"
#include "items/EmailQuestionLink.h"
#include "items/ImageContainers.h"
#include "items/ImageItems.h"
#include "items/ItemFactory.h"
#include "items/ItemStreams.h"
#include "items/RatingItems.h"
#include "styling/ImageAttributes.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Makes an item without attributes, named "x", at the given rectangle. With the attributes
// cleared, the base record no longer depends on a class's defaults, and one expected byte sequence
// serves for all the classes tested here.
template <class T, class... Args> std::unique_ptr<T> Bare(TRect rect, Args&&... args) {
    auto item = std::make_unique<T>(std::forward<Args>(args)...);
    item->Attributes().Clear();
    item->Name = "x";
    item->Rect = rect;
    return item;
}

// Appends the base record in tag form to the tags a class writes before it. A record is "*", its
// field count and then its fields in key order, with true written as -1. The values match an item
// from Bare with the rectangle {1, 2, 3, 4}: L=1, T=2, R=3, B=4.
TBytes BaseTags(std::initializer_list<std::string_view> before) {
    TBytes out = Strs(before);
    const TBytes base = Strs({"*", "8", "A=-1", "B=4", "C=-1", "D=0", "L=1", "N=$x", "R=3", "T=2", "$0", "$0"});
    out.insert(out.end(), base.begin(), base.end());
    return out;
}

// The same base record in fixed-order form: the name, then integers without keys, with the
// rectangle as left, top, right, bottom. It appends to the given buffer and returns it, so the
// caller must have put the class's own fields there first.
TBytes& BaseBinary(TBytes& out) {
    Str(out, "x");
    for (int32_t value : {0, 1, 2, 3, 4, 0, 0}) {
        Int(out, value);
    }
    return out;
}

// Checks writing and reading separately against the fixed bytes, so an error made in both
// directions alike cannot cancel out. Loading goes into a new default item, and the check thus
// sees values that came from the stream.
template <class T> void ExpectBothForms(T& item, const TBytes& tags, const TBytes& binary,
                                        const std::function<void(const T&)>& check) {
    EXPECT_EQ(tags, WrittenEncoded(item));
    EXPECT_EQ(binary, WrittenBinary(item));
    auto fromTags = std::make_unique<T>();
    EXPECT_EQ(0, LoadEncoded(tags, *fromTags));
    check(*fromTags);
    auto fromBinary = std::make_unique<T>();
    EXPECT_EQ(0, LoadBinary(binary, *fromBinary));
    check(*fromBinary);
}

// Each class in the hierarchy writes a record of its own, the most derived one first and the base
// record last. A star answer thus gives NB=4 in one record and IA=7 in the next, and the
// fixed-order form holds 4 and then 7.
TEST(WidgetItemStreamsTest, OwnFieldsBeforeTheBaseRecord) {
    auto container = Bare<TMultipleImageContainerItem>({1, 2, 3, 4});
    container->ImageNumber = 3;
    TBytes binary;
    Int(binary, 3);
    ExpectBothForms<TMultipleImageContainerItem>(*container, BaseTags({"*", "1", "IM=3"}), BaseBinary(binary),
                                                 [](const auto& back) { EXPECT_EQ(3, back.ImageNumber); });

    auto area = Bare<TDnDRankDropAreaItem>({1, 2, 3, 4});
    area->ID = 2;
    binary.clear();
    Int(binary, 2);
    ExpectBothForms<TDnDRankDropAreaItem>(*area, BaseTags({"*", "1", "ID=2"}), BaseBinary(binary),
                                          [](const auto& back) { EXPECT_EQ(2, back.ID); });

    auto star = Bare<TStarAnswerItem>({1, 2, 3, 4}, 4);
    star->SetAnswerId(7);
    binary.clear();
    Int(Int(binary, 4), 7);
    ExpectBothForms<TStarAnswerItem>(*star, BaseTags({"*", "1", "NB=4", "*", "1", "IA=7"}), BaseBinary(binary),
                                     [](const auto& back) {
                                         EXPECT_EQ(4, back.Value);
                                         EXPECT_EQ(7, back.GetAnswerId());
                                     });
    // A record without NB reads 0.
    TDigitalAnswerItem digital(5);
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "0", "*", "0", "*", "0"}), digital));
    EXPECT_EQ(0, digital.Value);

    auto analysis = Bare<TAnalysisAnswerItem>({1, 2, 3, 4});
    analysis->State = aasMerged;
    analysis->NumericClass = true;
    analysis->SetAnswerId(9);
    binary.clear();
    // The two forms order the fields differently: the fixed-order form has the state (2) before
    // the boolean, while the tag form sorts by key, with ON before VI.
    Int(Bool(Int(binary, 2), true), 9);
    ExpectBothForms<TAnalysisAnswerItem>(*analysis, BaseTags({"*", "2", "ON=-1", "VI=2", "*", "1", "IA=9"}),
                                         BaseBinary(binary), [](const auto& back) {
                                             EXPECT_EQ(aasMerged, back.State);
                                             EXPECT_TRUE(back.NumericClass);
                                             EXPECT_EQ(9, back.GetAnswerId());
                                         });

    auto recoded = Bare<TRecodedAnswerItem>({1, 2, 3, 4});
    recoded->SourceAnswerId = 5;
    recoded->SetAnswerId(6);
    binary.clear();
    Int(Int(binary, 5), 6);
    ExpectBothForms<TRecodedAnswerItem>(*recoded, BaseTags({"*", "1", "SID=5", "*", "1", "IA=6"}), BaseBinary(binary),
                                        [](const auto& back) { EXPECT_EQ(5, back.SourceAnswerId); });
}

// In tag form the link's own record follows the base record, but in the fixed-order form its
// question and pictures come before it. The expected bytes are therefore built in opposite orders.
TEST(WidgetItemStreamsTest, EmailLinkWritesItsBaseFirstAndMarksAMissingQuestion) {
    auto link = Bare<TEmailQuestionLink>({1, 2, 3, 4});
    auto image = std::make_unique<TAnswerImage>();
    image->AnswerId = 31;
    link->AddAnswerImage(std::move(image));
    // Without a question SQ is false and the fixed-order form has an empty class name.
    TBytes tags = BaseTags({});
    // SQ=0 says that no question follows, and AI=-1 that the pictures do. "$1" is their number,
    // followed by one record for the picture of answer 31.
    const TBytes rest = Strs({"*", "2", "AI=-1", "SQ=0", "$1", "*", "2", "A=31", "I=0"});
    tags.insert(tags.end(), rest.begin(), rest.end());
    EXPECT_EQ(tags, WrittenEncoded(*link));
    TBytes binary;
    Str(binary, "");
    Int(binary, 1);
    Int(binary, 31);
    // A picture without an image writes a default one in the fixed-order form.
    Int(binary, -1);
    Bool(binary, false);
    for (int32_t value : {0, 0, 0, 0}) {
        Int(binary, value);
    }
    Str(binary, "");
    BaseBinary(binary);
    EXPECT_EQ(binary, WrittenBinary(*link));

    TEmailQuestionLink fromTags;
    EXPECT_EQ(0, LoadEncoded(tags, fromTags));
    EXPECT_EQ(nullptr, fromTags.GetQuestion());
    ASSERT_EQ(1, fromTags.AnswerImages().Count());
    // Pictures are keyed by their answer id as text, not by position.
    EXPECT_EQ("31", fromTags.AnswerImages().KeyAt(0));
    TEmailQuestionLink fromBinary;
    EXPECT_EQ(0, LoadBinary(binary, fromBinary));
    EXPECT_EQ(nullptr, fromBinary.GetQuestion());
    EXPECT_EQ(1, fromBinary.AnswerImages().Count());

    // With a question: its class name and form follow the record.
    link->SetQuestion(Bare<TImageItem>({5, 6, 7, 8}));
    // The text is built with an explicit size because the bytes may contain zeros. The pointer and
    // the size come from two separate writings, which agree as long as writing leaves the link
    // unchanged.
    const std::string written(reinterpret_cast<const char*>(WrittenEncoded(*link).data()), WrittenEncoded(*link).size());
    const TBytes withQuestion = Strs({"*", "2", "AI=-1", "SQ=-1", "$TImageItem", "*", "8", "A=-1", "B=8"});
    EXPECT_NE(std::string::npos,
              written.find(std::string(reinterpret_cast<const char*>(withQuestion.data()), withQuestion.size())));
    TEmailQuestionLink back;
    EXPECT_EQ(0, LoadEncoded(WrittenEncoded(*link), back));
    ASSERT_NE(nullptr, back.GetQuestion());
    EXPECT_EQ((TRect{5, 6, 7, 8}), back.GetQuestion()->Rect);
    TEmailQuestionLink backBinary;
    EXPECT_EQ(0, LoadBinary(WrittenBinary(*link), backBinary));
    ASSERT_NE(nullptr, backBinary.GetQuestion());

    // A record without SQ keeps no question and still reads the pictures when AI is true.
    TBytes noSq = BaseTags({});
    const TBytes aiOnly = Strs({"*", "1", "AI=-1", "$1", "*", "2", "A=4", "I=0"});
    noSq.insert(noSq.end(), aiOnly.begin(), aiOnly.end());
    TEmailQuestionLink partial;
    EXPECT_EQ(0, LoadEncoded(noSq, partial));
    EXPECT_EQ(nullptr, partial.GetQuestion());
    EXPECT_EQ("4", partial.AnswerImages().KeyAt(0));
}

// Runs through the factory's own list of names, so a newly registered class is covered without a
// change here. It compares written bytes instead of fields, which needs no knowledge of what a
// class stores.
TEST(WidgetItemStreamsTest, EveryStoredClassTravelsWholeInBothForms) {
    const auto throughTags = [](const TDrawingItem& item) {
        const TBytes tags = WrittenTags([&](TAnsiEncodeWriter& writer) { SaveItemWithClassName(writer, item); });
        std::unique_ptr<TDrawingItem> back;
        ReadTags(tags, [&](TAnsiDecodeReader& reader) { back = LoadItemWithClassName(reader); });
        return back;
    };
    const auto tagsOf = [](const TDrawingItem& item) {
        return WrittenTags([&](TAnsiEncodeWriter& writer) { SaveItemWithClassName(writer, item); });
    };
    const auto binaryOf = [](const TDrawingItem& item) {
        return WrittenValues([&](TP_UTF8Writer& writer) { WriteItemWithClassName(writer, item); });
    };
    for (std::string_view name : DrawingItemClassNames()) {
        std::unique_ptr<TDrawingItem> made = CreateDrawingItem(name);
        made->Name = "n" + std::string(name);
        made->Rect = {1, 2, 30, 40};
        // An id other than the default makes a lost answer id show up in the comparison.
        if (auto* answer = dynamic_cast<TAnswerItem*>(made.get())) {
            answer->SetAnswerId(17);
        }
        // Once read, an item writes what it read (a reader may complete what it reads).
        const std::unique_ptr<TDrawingItem> item = throughTags(*made);
        ASSERT_NE(nullptr, item) << name;
        EXPECT_EQ(name, item->ClassName());
        // The baseline is taken from the item that was already read once. Tags, fixed-order bytes
        // and the clone are then all compared with what this same item writes.
        const TBytes tags = tagsOf(*item);
        const std::unique_ptr<TDrawingItem> fromTags = throughTags(*item);
        EXPECT_EQ(tags, tagsOf(*fromTags)) << name;
        const TBytes binary = binaryOf(*item);
        std::unique_ptr<TDrawingItem> fromBinary;
        ReadValues(binary, [&](TP_UTF8Reader& reader) { fromBinary = ReadItemWithClassName(reader); });
        ASSERT_NE(nullptr, fromBinary) << name;
        EXPECT_EQ(binary, binaryOf(*fromBinary)) << name;
        // A clone must write the same tags as its source, so a stored field that Clone forgets to
        // copy fails here as soon as its value differs from the default.
        EXPECT_EQ(tags, tagsOf(*item->Clone())) << name;
    }
}

} // namespace
} // namespace oxbrow
