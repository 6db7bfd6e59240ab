/*
 * Checks an index that maps sub-question ids to answer ids, and each answer id to a list of
 * integers. The tests build an index from literal tables through Fill, run an operation and
 * flatten the result with ShapeOf, so that one comparison covers keys, values and stored order.
 * Lookups are checked against hand-made intersections, renumbering against the expected shape, and
 * the two stream forms against fixed bytes. Operations that fail are expected to leave the shape
 * as it was.
 */
#include "styling/CascadingQuestionIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/IntegerContainers.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Answer id -> the values of its list, in the order added.
using TKeyLists = std::vector<std::pair<int32_t, std::vector<int32_t>>>;
// Sub-question id -> its keys.
using TQuestionLists = std::vector<std::pair<int32_t, TKeyLists>>;

// Lists as the survey editor stores them: sorted, without repeats.
std::unique_ptr<TQuestionIndex> MakeQuestion(const TKeyLists& keys, bool sortedLists = true) {
    // The two list flags are passed as opposites: true and false for lists as the editor stores
    // them, false and true for a list that may be unsorted or hold repeats.
    auto question = std::make_unique<TQuestionIndex>();
    for (const auto& [key, values] : keys) {
        auto list = std::make_unique<TIntegerArrayList>(sortedLists, !sortedLists);
        for (int32_t v : values) {
            list->Add(v);
        }
        // The question takes the list over through release. A key already present has to be
        // accepted here, because the repeated-key test builds a sub-question that holds answer 5
        // twice.
        question->Entries().Add(key, list.release(), false);
    }
    return question;
}

void Fill(TCascadingQuestionIndex& index, const TQuestionLists& questions) {
    for (const auto& [id, keys] : questions) {
        index.AddQuestion(id, MakeQuestion(keys));
    }
}

std::vector<int32_t> Values(const TIntegerList& list) {
    std::vector<int32_t> values;
    for (int i = 0; i < list.Count(); ++i) {
        values.push_back(list.ValueAt(i));
    }
    return values;
}

std::vector<int32_t> Values(const TIntegerArrayList& list) {
    std::vector<int32_t> values;
    for (int i = 0; i < list.Count(); ++i) {
        values.push_back(list.ValueAt(i));
    }
    return values;
}

TIntegerList Ids(const std::vector<int32_t>& ids) {
    TIntegerList list;
    for (int32_t id : ids) {
        list.Add(id);
    }
    return list;
}

// The whole index as sub-question key -> (answer id -> values), in stored order.
using TShape = std::vector<std::pair<std::string, TKeyLists>>;

TShape ShapeOf(const TCascadingQuestionIndex& index) {
    TShape shape;
    for (int i = 0; i < index.Entries().Count(); ++i) {
        // The casts rely on the index holding TQuestionIndex objects whose entries are
        // TIntegerArrayList, which is what MakeQuestion puts there.
        const auto* question = static_cast<const TQuestionIndex*>(index.Entries().ObjectAt(i));
        TKeyLists keys;
        for (int k = 0; k < question->Entries().Count(); ++k) {
            keys.emplace_back(question->Entries().GetKey(k),
                              Values(*static_cast<TIntegerArrayList*>(question->Entries().GetObject(k))));
        }
        shape.emplace_back(index.Entries().KeyAt(i), keys);
    }
    return shape;
}

// ------------------------------------------------------------------------------------ Lookup

TEST(CascadingQuestionIndexTest, FindRowsIntersectsTheListsOfEveryGivenAnswer) {
    TCascadingQuestionIndex index;
    Fill(index, {{3, {{7, {20, 40}}}}});
    // Answer 5 stored unsorted, as a stream may hold it; answer 8 with a repeated value.
    TQuestionIndex* question = index.FindQuestion(3);
    auto unsorted = std::make_unique<TIntegerArrayList>(false, true);
    for (int32_t v : {30, 10, 20}) {
        unsorted->Add(v);
    }
    question->Entries().Add(5, unsorted.release(), false);
    auto repeated = std::make_unique<TIntegerArrayList>(false, true);
    for (int32_t v : {40, 40, 20}) {
        repeated->Add(v);
    }
    question->Entries().Add(8, repeated.release(), false);

    struct Case {
        std::vector<int32_t> AnswerIds;
        std::vector<int32_t> Rows;
    };
    // Answer 5 holds 10, 20, 30 and answer 7 holds 20, 40, so the two together leave 20 in either
    // order. An id without a list, such as 99, empties the result, and so does an empty set of
    // ids. Rows come back ascending and without repeats: 40, 40, 20 gives 20, 40.
    for (const Case& c :
         {Case{{5}, {10, 20, 30}}, Case{{5, 7}, {20}}, Case{{7, 5}, {20}}, Case{{8}, {20, 40}}, Case{{}, {}},
          Case{{5, 99}, {}}, Case{{99, 5}, {}}, Case{{5, 7, 8}, {20}}}) {
        SCOPED_TRACE(::testing::PrintToString(c.AnswerIds));
        std::unique_ptr<TIntegerList> rows = index.FindRows(3, Ids(c.AnswerIds));
        ASSERT_NE(nullptr, rows);
        EXPECT_EQ(c.Rows, Values(*rows));
    }
    // Null means that the sub-question is not indexed; an indexed one without a matching row gives
    // an empty list instead.
    EXPECT_EQ(nullptr, index.FindRows(4, Ids({5})));
}

// --------------------------------------------------------------------------------- Renumbering

TEST(CascadingQuestionIndexTest, ChangeQuestionIdMovesTheEntryToTheEndUnderTheNewKey) {
    TCascadingQuestionIndex index;
    Fill(index, {{3, {{5, {10}}}}, {4, {{6, {11}}}}});
    // The entry leaves its first place and joins the end, so 4 now comes first. Its answer lists
    // go with it unchanged.
    index.ChangeQuestionID(3, 9);
    EXPECT_EQ((TShape{{"4", {{6, {11}}}}, {"9", {{5, {10}}}}}), ShapeOf(index));

    index.ChangeQuestionID(77, 78); // not indexed: nothing
    EXPECT_EQ((TShape{{"4", {{6, {11}}}}, {"9", {{5, {10}}}}}), ShapeOf(index));
}

TEST(CascadingQuestionIndexTest, ChangeQuestionIdToAHeldIdFailsAndChangesNothing) {
    TCascadingQuestionIndex index;
    Fill(index, {{3, {{5, {10}}}}, {4, {{6, {11}}}}});
    const TShape before = ShapeOf(index);
    // The new id is checked before the old one is looked up: 77 is not indexed, yet 77 to 4 fails
    // because 4 is held. Renaming 3 to itself fails for the same reason.
    for (auto [oldId, newId] : {std::pair{3, 4}, std::pair{3, 3}, std::pair{77, 4}}) {
        try {
            index.ChangeQuestionID(oldId, newId);
            // ADD_FAILURE records the miss without leaving the loop, so the remaining pairs are
            // still tried.
            ADD_FAILURE() << "no error for " << oldId << " -> " << newId;
        } catch (const Exception& e) {
            EXPECT_EQ("Cannot change question ID in index. Question ID " + std::to_string(newId) +
                          " already exist",
                      std::string(e.what()));
        }
    }
    EXPECT_EQ(before, ShapeOf(index));
}

TEST(CascadingQuestionIndexTest, ReplaceAnswerIdRenamesKeysAndValuesInEverySubQuestion) {
    TCascadingQuestionIndex index;
    Fill(index, {{3, {{1, {5, 30}}, {5, {10, 20}}, {8, {2}}}}, {4, {{5, {40}}, {6, {1, 5, 9}}}}});
    // Id 5 occurs both as a key and as a list value, and both become 7. In sub-question 4 the
    // renamed key moves behind 6, while 1, 5, 9 turns into 1, 7, 9 in place.
    index.ReplaceAnswerID(5, 7);
    // The renamed key takes its sorted place; a sorted list stays sorted.
    EXPECT_EQ((TShape{{"3", {{1, {7, 30}}, {7, {10, 20}}, {8, {2}}}}, {"4", {{6, {1, 7, 9}}, {7, {40}}}}}),
              ShapeOf(index));
    // The same id on both sides is accepted here although 7 is held, unlike in ChangeQuestionID.
    index.ReplaceAnswerID(7, 7);
    EXPECT_EQ("3", index.Entries().KeyAt(0));
    EXPECT_EQ(3, index.FindQuestion(3)->Entries().Count());
}

TEST(CascadingQuestionIndexTest, ReplaceAnswerIdOnARepeatedKeyFailsAndChangesNothing) {
    // A key held twice, and keys held for both ids (re-keying would hold 7 twice); the
    // sub-question that fails comes after one that could be renumbered.
    for (const auto& [questions, message] :
         {std::pair{TQuestionLists{{3, {{1, {5}}}}, {4, {{5, {10}}, {5, {20}}}}}, "Duplicate value in index key 5"},
          std::pair{TQuestionLists{{3, {{1, {5}}}}, {4, {{5, {10}}, {7, {20}}}}},
                    "Duplicate value in index key 7"}}) {
        TCascadingQuestionIndex index;
        Fill(index, questions);
        // Sub-question 3 comes first and holds a value 5 that could be renamed. It stays 5 in the
        // expected shape, so all sub-questions have to be checked before the first one is changed.
        const TShape before = ShapeOf(index);
        try {
            index.ReplaceAnswerID(5, 7);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(message, std::string(e.what()));
        }
        EXPECT_EQ(before, ShapeOf(index));
    }
}

TEST(CascadingQuestionIndexTest, CloneIsIndependentAndKeepsTheOrder) {
    TCascadingQuestionIndex index;
    Fill(index, {{4, {{5, {10, 20}}}}, {3, {{6, {11}}}}});
    std::unique_ptr<TCascadingQuestionIndex> clone = index.Clone();
    EXPECT_EQ(ShapeOf(index), ShapeOf(*clone));
    // One change reaches a value deep inside a list and the other an outer key, so a copy that
    // shared either level with the original would show up below.
    clone->ReplaceAnswerID(10, 12);
    clone->ChangeQuestionID(4, 9);
    EXPECT_EQ((TShape{{"4", {{5, {10, 20}}}}, {"3", {{6, {11}}}}}), ShapeOf(index));
}

// ---------------------------------------------------------------------------------- Streams

// Sub-question 3: answer 5 allows 10 and 20 (a sorted list of capacity 10, growth step 10).
TBytes ListTagBytes() {
    // Five tags follow the star, then the slot count 10 and ten slots. CO=2 marks the first two
    // slots as used; the other eight are written as zeros.
    return Strs({"*", "5", "AD=0", "CO=2", "GB=10", "SI=10", "SO=-1", "10", "10", "20", "0", "0", "0", "0",
                 "0", "0", "0", "0"});
}

TBytes TagBytes() {
    TBytes out = Strs({"$1", "$3", "$1", "$5"});
    return Raw(out, ListTagBytes());
}

TBytes BinaryBytes() {
    TBytes out = Strs({"1", "3", "1", "5"});
    // The same list without tags: the order of the fields alone tells them apart. The last 10
    // before the values is again the slot count.
    Int(Int(out, 2), 10);
    Bool(out, true);
    Int(out, 10);
    Bool(out, false);
    Int(out, 10);
    for (int32_t v : {10, 20, 0, 0, 0, 0, 0, 0, 0, 0}) {
        Int(out, v);
    }
    return out;
}

TEST(CascadingQuestionIndexTest, BothFormsMatchFixedBytesAndReadBackAppending) {
    TCascadingQuestionIndex index;
    Fill(index, {{3, {{5, {10, 20}}}}});
    EXPECT_EQ(TagBytes(), WrittenEncoded(index));
    EXPECT_EQ(BinaryBytes(), WrittenBinary(index));

    // Sub-question 4 is already in the index before the read, so finding it first shows that
    // reading appends and does not replace.
    const TShape expected{{"4", {{1, {2}}}}, {"3", {{5, {10, 20}}}}};
    TCascadingQuestionIndex fromTags;
    Fill(fromTags, {{4, {{1, {2}}}}});
    EXPECT_EQ(0, LoadEncoded(TagBytes(), fromTags));
    EXPECT_EQ(expected, ShapeOf(fromTags));
    TCascadingQuestionIndex fromBinary;
    Fill(fromBinary, {{4, {{1, {2}}}}});
    EXPECT_EQ(0, LoadBinary(BinaryBytes(), fromBinary));
    EXPECT_EQ(expected, ShapeOf(fromBinary));

    // The list read back still answers lookups.
    std::unique_ptr<TIntegerList> rows = fromTags.FindRows(3, Ids({5}));
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ((std::vector<int32_t>{10, 20}), Values(*rows));
}

TEST(CascadingQuestionIndexTest, AFailedReadKeepsNothingOfTheBody) {
    struct Case {
        const char* Name;
        TBytes Bytes;
        bool Conversion;
    };
    // The count promises two sub-questions. The first is complete and readable and the second has
    // a bad key, so the good one must be dropped as well.
    TBytes secondKeyBad = Strs({"$2", "$3", "$1", "$5"});
    Raw(secondKeyBad, ListTagBytes());
    for (std::string_view text : {"$three", "$0"}) {
        Str(secondKeyBad, text);
    }
    TBytes answerKeyBad = Strs({"$1", "$3", "$1", "$five"});
    Raw(answerKeyBad, ListTagBytes());
    const std::vector<Case> cases{
        {"count not a number", Strs({"$one"}), true},
        {"second sub-question key not a number", secondKeyBad, true},
        {"answer key not a number", answerKeyBad, true},
        {"count beyond the data", Strs({"$1000", "$3", "$0"}), false},
        {"data ends inside the list", Strs({"$1", "$3", "$1", "$5", "*", "1", "CO=0"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCascadingQuestionIndex index;
        Fill(index, {{4, {{1, {2}}}}});
        // Text that is not a number must raise EConvertError; for data that runs out, an exception
        // of any type will do.
        if (c.Conversion) {
            EXPECT_THROW(LoadEncoded(c.Bytes, index), EConvertError);
        } else {
            EXPECT_ANY_THROW(LoadEncoded(c.Bytes, index));
        }
        EXPECT_EQ((TShape{{"4", {{1, {2}}}}}), ShapeOf(index));
    }
}

} // namespace
} // namespace oxbrow
