/*
 * Pins down how the logic attributes are stored and how they behave. The form tests write a built
 * attribute in a tag form and a binary form, compare both with fixed bytes, read those bytes into
 * a new attribute and write it once more, so an error in either direction shows. Further tests
 * cover absent tags, bodies that break off, and clones. The rest work on the attributes directly:
 * answer codes, references held in a condition's filter, and rotation. Tests that shuffle run
 * under a fixture that fixes the process clock, because the random seed depends on the time.
 */
#include "styling/LogicAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Random.h"
#include "Commun/RunTimeText.h"
#include "items/DrawingItem.h"
#include "survey/ExpressionContext.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Puts the parts end to end with nothing between them. That matches the stored layout, where a
// filter or formula body follows straight after the property list of its attribute.
TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The body of an empty filter.
const TBytes EmptyFilter = Strs({"*", "1", "C=-1", "$0"});

// Clone returns the base type, so ownership is moved by hand: the typed pointer is taken first,
// then the base pointer lets go, and the returned pointer becomes the sole owner. Without the
// release both would delete the same object.
template <class T> std::unique_ptr<T> CloneAs(const T& attribute) {
    std::unique_ptr<TAttribute> clone = attribute.Clone();
    auto* typed = dynamic_cast<T*>(clone.get());
    EXPECT_NE(typed, nullptr);
    clone.release();
    return std::unique_ptr<T>(typed);
}

// ---- Save forms against fixed bytes ----------------------------------------------------------

struct TFormCase {
    const char* Name;
    // A function rather than a ready object: the case list is built from a braced list, whose
    // elements are copied, and a unique_ptr cannot be copied.
    std::function<std::unique_ptr<TAttribute>()> Make;
    TBytes Tags;
    TBytes Binary;
};

// The table behind the round-trip test. Where the binary bytes are built by a lambda called on the
// spot, the helpers append to a named buffer and hand it on, so nested calls are read from the
// inside out: Str(Int(b, 1), "3,4") puts the number first and the text after it. To cover another
// attribute class, add an entry here; CreateAttribute must know its class name.
std::vector<TFormCase> FormCases() {
    return {
        {"coded",
         [] {
             auto a = std::make_unique<TQuestionCodedAttribute>();
             a->SetCode(12, 2.5);
             a->SetCode(-4, 1);
             return a;
         },
         Strs({"*", "2", "AA=-1", "C=$12=2.5,-4=1"}),
         [] {
             // The binary form carries no tags, so the order of the values alone gives them their
             // meaning: first the flag, then the codes as one comma-separated string.
             TBytes b;
             return Str(Bool(b, true), "12=2.5,-4=1");
         }()},
        {"condition",
         [] {
             auto a = std::make_unique<TQuestionConditionAttribute>();
             a->A = true;
             a->T = 5;
             return a;
         },
         Join({Strs({"*", "5", "A=-1", "C=-1", "H=-1", "T=5", "V=0"}), EmptyFilter}),
         [] {
             // Five tags in the tag form, but just four values stand before the filter here. The
             // filter body itself is the same in both forms.
             TBytes b;
             Bool(Bool(b, true), true);
             Bool(Int(b, 5), false);
             return Join({b, EmptyFilter});
         }()},
        {"image condition", [] { return std::make_unique<TMultipleImageConditionAttribute>(); },
         Join({Strs({"*", "2", "AC=-1", "DI=0"}), EmptyFilter}),
         [] {
             // Unlike the condition above, no "C" tag announces the filter; its body simply
             // follows the two values in both forms.
             TBytes b;
             Bool(Bool(b, true), false);
             return Join({b, EmptyFilter});
         }()},
        {"computed numeric",
         [] {
             auto a = std::make_unique<TQuestionComputedNumericAttribute>();
             a->O = 1;
             a->SetIdList({"3", "4"});
             return a;
         },
         Strs({"*", "2", "I=$3,4", "O=1"}),
         [] {
             TBytes b;
             Str(Int(b, 1), "3,4");
             return b;
         }()},
        {"formula", [] { return std::make_unique<TFormulaAttribute>(); },
         Strs({"*", "1", "F=-1", "*", "3", "F=", "FC=-1", "R=0", "$0"}),
         Strs({"*", "3", "F=", "FC=-1", "R=0", "$0"})},
        {"rotation",
         [] {
             auto a = std::make_unique<TRandomRotateChildAttribute>();
             a->A = true;
             a->S = {"7", "9"};
             return a;
         },
         Strs({"*", "2", "A=-1", "S=$7,9"}),
         [] {
             TBytes b;
             Str(Bool(b, true), "7,9");
             return b;
         }()},
        {"goto page", [] { return std::make_unique<TGotoPageAttribute>(); }, Strs({"*", "1", "GTP=-1"}),
         [] {
             TBytes b;
             return Int(b, -1);
         }()},
    };
}

// Runs the cases in one test; the trace adds the case name to a failure message, which would
// otherwise give only the line in the loop.
TEST(LogicAttributesForms, WriteFixedBytesAndReadThemBack) {
    for (const TFormCase& c : FormCases()) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TAttribute> attribute = c.Make();
        EXPECT_EQ(WrittenEncoded(*attribute), c.Tags);
        EXPECT_EQ(WrittenBinary(*attribute), c.Binary);

        // Each form read into a new attribute of the class writes the same bytes again.
        std::unique_ptr<TAttribute> fromTags = CreateAttribute(attribute->ClassName());
        // Stops the test here on a null result, since the next line dereferences the pointer.
        ASSERT_NE(fromTags, nullptr);
        EXPECT_EQ(LoadEncoded(c.Tags, *fromTags), 0);
        EXPECT_EQ(WrittenEncoded(*fromTags), c.Tags);
        std::unique_ptr<TAttribute> fromBinary = CreateAttribute(attribute->ClassName());
        EXPECT_EQ(LoadBinary(c.Binary, *fromBinary), 0);
        EXPECT_EQ(WrittenBinary(*fromBinary), c.Binary);

        // A clone writes what its source writes.
        EXPECT_EQ(WrittenEncoded(*attribute->Clone()), c.Tags);
    }
}

// Each attribute is first given values that differ from what the reader should leave behind. A
// reader that skipped absent tags instead of resetting them would therefore be noticed.
TEST(LogicAttributesForms, AbsentTagsTakeTheReaderDefaults) {
    const TBytes empty = Strs({"*", "0"});

    TQuestionCodedAttribute coded;
    coded.SetCode(1, 1);
    coded.AA = false;
    LoadEncoded(empty, coded);
    EXPECT_TRUE(coded.Codes.empty());
    // AA goes back to true, so its absence does not mean false, as it does for the other flags
    // checked in this test.
    EXPECT_TRUE(coded.AA);

    // A new condition has H on, T grey; read without the tags both are off / 0, and without "C" the
    // filter stays as it was.
    TQuestionConditionAttribute condition;
    condition.GetFilter().Tokens().Add("(", nullptr);
    EXPECT_EQ(LoadEncoded(empty, condition), 0);
    EXPECT_FALSE(condition.A);
    EXPECT_FALSE(condition.H);
    EXPECT_EQ(condition.T, 0);
    EXPECT_FALSE(condition.V);
    EXPECT_EQ(condition.Filter().Tokens().Count(), 1);

    TMultipleImageConditionAttribute image;
    // The filter body has to be supplied even with no tags at all, because this class reads it
    // without an announcing tag.
    EXPECT_EQ(LoadEncoded(Join({empty, EmptyFilter}), image), 0);
    EXPECT_FALSE(image.AC);
    EXPECT_FALSE(image.DI);

    TQuestionComputedNumericAttribute numeric;
    numeric.O = 1;
    numeric.SetIdList({"5"});
    LoadEncoded(empty, numeric);
    EXPECT_EQ(numeric.O, 0);
    EXPECT_EQ(numeric.Ids().Count(), 0);

    TRandomRotateChildAttribute rotation;
    rotation.A = true;
    rotation.S = {"1"};
    LoadEncoded(empty, rotation);
    EXPECT_FALSE(rotation.A);
    EXPECT_TRUE(rotation.S.empty());

    // A new goto attribute points nowhere (-1); read without "GTP" it holds 0.
    TGotoPageAttribute target;
    LoadEncoded(empty, target);
    EXPECT_EQ(target.GTP, 0);
    EXPECT_EQ(target.GetTargetPageID(), 0);

    // Without "F" the formula part is not read.
    TFormulaAttribute formula;
    EXPECT_EQ(LoadEncoded(empty, formula), 0);
}

TEST(LogicAttributesForms, ByteTagsKeepTheLowByte) {
    TQuestionComputedNumericAttribute numeric;
    // 257 is 256 + 1, so keeping the low byte leaves 1.
    LoadEncoded(Strs({"*", "1", "O=257"}), numeric);
    EXPECT_EQ(numeric.O, 1);
}

// Loading must be all or nothing: values read before the failure may not reach the attribute.
TEST(LogicAttributesForms, ABodyThatFailsHalfWayLeavesTheAttributeAsItWas) {
    // "C" announces a filter that is cut short.
    TQuestionConditionAttribute condition;
    condition.A = false;
    condition.GetFilter().Tokens().Add("(", nullptr);
    // The first list is complete and says A=-1. The filter's own list follows, but the "$0" that
    // ends an empty filter is absent, so the read fails after A was already parsed. A must still
    // be false and the old token still there.
    EXPECT_THROW(LoadEncoded(Strs({"*", "2", "A=-1", "C=-1", "*", "1", "C=-1"}), condition), Exception);
    EXPECT_FALSE(condition.A);
    EXPECT_EQ(condition.Filter().Tokens().Count(), 1);

    // A formula body that ends inside its property list.
    TFormulaAttribute formula;
    const TBytes before = WrittenEncoded(formula);
    // The list promises three entries and holds one. The bytes written before the attempt serve as
    // the reference, since they cover the whole formula state.
    EXPECT_ANY_THROW(LoadEncoded(Strs({"*", "1", "F=-1", "*", "3", "F=$x"}), formula));
    EXPECT_EQ(WrittenEncoded(formula), before);
}

TEST(LogicAttributesForms, FormulaKeepsItsBodyThroughBothFormsAndClones) {
    // Two lines and a result kind, no column.
    const TBytes formulaBody = Strs({"*", "3", R"(F=$"a + 1","b * 2")", "FC=-1", "R=1", "$0"});
    TFormulaAttribute attribute;
    // The binary form is the formula body alone; the tag form below puts a one-entry list with
    // F=-1 in front of the same bytes.
    EXPECT_EQ(LoadBinary(formulaBody, attribute), 0);
    EXPECT_EQ(WrittenBinary(attribute), formulaBody);
    const TBytes tags = Join({Strs({"*", "1", "F=-1"}), formulaBody});
    EXPECT_EQ(WrittenEncoded(attribute), tags);

    std::unique_ptr<TAttribute> clone = attribute.Clone();
    // Compares addresses, not contents: a clone that shared the formula would still write equal
    // bytes, yet a change in one would show in the other.
    EXPECT_NE(&dynamic_cast<TFormulaAttribute&>(*clone).Formula(), &attribute.Formula());
    EXPECT_EQ(WrittenEncoded(*clone), tags);
    EXPECT_EQ(attribute.Formula().ClassName(), "TFormula");
}

// Changes the clone, or looks at the objects inside it, to prove that nothing mutable is shared
// with the source.
TEST(LogicAttributesForms, ClonesAreIndependent) {
    TQuestionConditionAttribute condition;
    condition.A = true;
    auto expression = std::make_unique<TAnswerBoolExpression>();
    expression->SetQuestionID(3);
    condition.GetFilter().Tokens().Add("q3", expression.release());
    auto conditionClone = CloneAs(condition);
    EXPECT_TRUE(conditionClone->A);
    ASSERT_EQ(conditionClone->Filter().Tokens().Count(), 1);
    // Equal counts would also be found if the token list were copied with its pointers, so the
    // expression objects themselves must differ.
    EXPECT_NE(conditionClone->Filter().Tokens().ObjectAt(0), condition.Filter().Tokens().ObjectAt(0));
    conditionClone->GetFilter().Tokens().Clear();
    EXPECT_EQ(condition.Filter().Tokens().Count(), 1);

    TRandomRotateChildAttribute rotation;
    rotation.S = {"1", "2"};
    auto rotationClone = CloneAs(rotation);
    rotationClone->S.push_back("3");
    EXPECT_EQ(rotation.S.size(), 2U);

    TQuestionComputedNumericAttribute numeric;
    numeric.SetIdList({"4"});
    numeric.Ids().ReplaceAt(0, &numeric); // a cached item is not copied
    auto numericClone = CloneAs(numeric);
    EXPECT_EQ(numericClone->IdList(), TStringList{"4"});
    // The id is copied as text while its object slot starts out null. The attribute's own address
    // was used above merely as some pointer that is not null.
    EXPECT_EQ(numericClone->Ids().ObjectAt(0), nullptr);
}

// ---- Codes -----------------------------------------------------------------------------------

TEST(QuestionCodedAttribute, SetGetAndReplaceCodes) {
    TQuestionCodedAttribute coded;
    EXPECT_FALSE(coded.HasCodes());
    coded.SetCode(12, 2.5);
    coded.SetCode(13, 1);
    coded.SetCode(12, 4); // keeps its place
    // Codes are kept as "id=value" strings in the order they were first set. Setting 12 again
    // rewrites its entry where it stands.
    EXPECT_EQ(coded.Codes, (TStringList{"12=4", "13=1"}));
    EXPECT_TRUE(coded.HasCodes());
    EXPECT_EQ(coded.Count(), 2);
    EXPECT_DOUBLE_EQ(coded.GetCode(12), 4);
    EXPECT_FALSE(coded.HasCode(14));
    EXPECT_FALSE(coded.HasCode(1)); // "1" is no prefix match of "12" or "13"

    // Moving a value to another answer id removes the old entry and appends a new one, so the
    // order changes: 12=4, 13=1 becomes 13=1, 40=4.
    coded.ReplaceAnswerID(12, 40);
    EXPECT_EQ(coded.Codes, (TStringList{"13=1", "40=4"}));
    coded.ReplaceAnswerID(99, 41); // no value: nothing changes
    EXPECT_EQ(coded.Count(), 2);
}

TEST(QuestionCodedAttribute, MissingAndBrokenCodes) {
    TQuestionCodedAttribute coded;
    // Three kinds of entry: no value, a value that is no number, and a good one. The first counts
    // as having no code at all, while the second is found but cannot be converted, hence the
    // different exceptions below.
    coded.Codes = {"5=", "6=abc", "7=1.5"};
    EXPECT_FALSE(coded.HasCode(5));
    try {
        coded.GetCode(5);
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        FAIL();
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Unexpected IDAnswerItem in TQuestionCodedAttribute.GetCode");
    }
    EXPECT_THROW(coded.GetCode(6), EConvertError);
    // A value that is no number goes with its entry and is not moved.
    coded.ReplaceAnswerID(6, 60);
    EXPECT_EQ(coded.Codes, (TStringList{"5=", "7=1.5"}));

    // Codes stored by a process with a decimal comma read as well.
    coded.Codes.push_back("8=2,75");
    EXPECT_DOUBLE_EQ(coded.GetCode(8), 2.75);
    EXPECT_DOUBLE_EQ(coded.GetCode(7), 1.5);
    // The value is written anew when it moves, so the stored comma turns into a point.
    coded.ReplaceAnswerID(8, 80);
    EXPECT_EQ(coded.Codes.back(), "80=2.75");
}

// ---- Condition -------------------------------------------------------------------------------

TEST(QuestionConditionAttribute, ReferencesAnyQuestion) {
    // Two models, one with question 3 and one with question 8, and a filter that refers to
    // question 3: only the first may match, and only while the condition is active.
    TTestItemTables model;
    model.Add(NewTestQuestion(3));
    TTestItemTables others;
    others.Add(NewTestQuestion(8));

    TQuestionConditionAttribute condition;
    auto expression = std::make_unique<TAnswerBoolExpression>();
    expression->SetQuestionID(3);
    condition.GetFilter().Tokens().Add("q3", expression.release());

    EXPECT_FALSE(condition.ReferencesAnyQuestion(&model.Questions)); // not active
    condition.A = true;
    EXPECT_TRUE(condition.ReferencesAnyQuestion(&model.Questions));
    EXPECT_FALSE(condition.ReferencesAnyQuestion(&others.Questions));
    EXPECT_FALSE(condition.ReferencesAnyQuestion(nullptr));

    // Found through the view under its class name.
    TAttributeList list;
    // The list takes ownership of what it is given, so it gets a clone and the local condition
    // remains usable.
    list.AddAttribute(condition.Clone());
    // The list returns the attribute base, and the view is a separate interface, so it is reached
    // by a dynamic cast, which gives null if the class does not implement it.
    auto* view = dynamic_cast<IQuestionConditionView*>(list.FindAttribute("TQuestionConditionAttribute"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsActive());
    EXPECT_EQ(view->GetFilter().Tokens().Count(), 1);
}

// ---- Random rotation -------------------------------------------------------------------------

// 10:05:03.250: 303250 ms since the start of the hour.
TDateTime FixedNow() {
    return EncodeDateTime(2026, 3, 4, 10, 5, 3, 250);
}

// The clock function is shared by the whole process. TearDown runs even after a failed assertion,
// so the fixed time does not carry over into later tests.
class RandomRotation : public ::testing::Test {
protected:
    void SetUp() override { SetNowClock(FixedNow); }
    void TearDown() override { SetNowClock(nullptr); }
};

TEST_F(RandomRotation, ShuffledListHoldsEveryIdOnceAfterReseeding) {
    TRandomRotateChildAttribute rotation;
    EXPECT_TRUE(rotation.GetShuffledList(7).empty());
    // The seed is the argument times the milliseconds since the hour began: 5 * 60000 + 3 * 1000 +
    // 250 = 303250, and 7 * 303250 = 2122750. It is set even when there is nothing to shuffle.
    EXPECT_EQ(GetRandSeed(), 7U * 303250U);

    rotation.S = {"1", "2", "3", "4", "5", "6"};
    // -3 * 303250 is -909750, which as an unsigned 32-bit number is 4294057546.
    TStringList shuffled = rotation.GetShuffledList(-3); // the product wraps in 32 bits
    // The ids in S are already in ascending order, so sorting the result makes the two lists
    // comparable and shows lost or doubled ids.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, rotation.S);

    // The same seed at the same time gives the same order.
    EXPECT_EQ(rotation.GetShuffledList(5), rotation.GetShuffledList(5));
}

TEST_F(RandomRotation, ReplaceIdAppendsTheNewId) {
    TRandomRotateChildAttribute rotation;
    rotation.S = {"3", "4"};
    // The old id is removed and the new one goes to the end, not into the old place. An id that is
    // not in the list, such as 5 below, adds nothing.
    rotation.ReplaceID(3, 8);
    EXPECT_EQ(rotation.S, (TStringList{"4", "8"}));
    rotation.ReplaceID(5, 9);
    EXPECT_EQ(rotation.S, (TStringList{"4", "8"}));
}

// An option button of the single-choice question; its id is also its name.
TDrawingItem& AddOption(TQuestionItem& question, int32_t id, const TRect& rect) {
    TAnswerItem& answer = AddTestAnswer(question, "TOptionButtonItem", id, IntToStr(id));
    answer.Rect = rect;
    return answer;
}

TEST_F(RandomRotation, ShuffleItemsMovesItemsAmongTheRectanglesInTheNewOrder) {
    const auto question = NewTestQuestion(1, "TSingleChoiceQuestionItem");
    for (int i = 0; i < 5; ++i) {
        // Both position and height depend on i, so no two rectangles are equal: option 3 gets top
        // 60 and bottom 73. An item in the wrong slot cannot go unnoticed.
        AddOption(*question, i, {0, i * 20, 100, i * 20 + 10 + i});
    }
    std::vector<TRect> slots;
    TObjectCollection items(0);
    question->CollectSelectableAnswers(items);
    // The rectangles must be recorded before the shuffle, because it changes the items themselves.
    for (int i = 0; i < items.Count(); ++i) {
        slots.push_back(dynamic_cast<TDrawingItem*>(items.ObjectAt(i))->GetAbsoluteRect());
    }

    TRandomRotateChildAttribute::ShuffleItems(items, 11);
    ASSERT_EQ(items.Count(), 5);
    std::vector<std::string> keys;
    for (int k = 0; k < items.Count(); ++k) {
        auto* item = dynamic_cast<TDrawingItem*>(items.ObjectAt(k));
        EXPECT_EQ(items.KeyAt(k), item->Name); // keys travel with their items
        // After the shuffle the item at index k lies in the rectangle that was k-th before, so the
        // slots keep their order and the items change places.
        EXPECT_EQ(item->GetAbsoluteRect(), slots[static_cast<size_t>(k)]);
        keys.push_back(items.KeyAt(k));
    }
    // The new order itself is not checked, only that the five keys are all still there.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(question->ChildCount(), 5); // the children stay where they are
}

TEST(RandomRotateChildAttribute, CanRotateAnswersDropsIdsThatAreNoLongerAnswers) {
    const auto owned = NewTestQuestion(1, "TSingleChoiceQuestionItem");
    TQuestionItem& question = *owned;
    // Options 10 and 11 are both 50 by 20 at different heights on the page, while 12 is 80 wide.
    // Size decides whether they can change places; position does not.
    AddOption(question, 10, {0, 0, 50, 20});
    AddOption(question, 11, {0, 30, 50, 50});
    AddOption(question, 12, {0, 60, 80, 80});

    TRandomRotateChildAttribute rotation;
    rotation.A = true;
    rotation.S = {"10", "99", "11"};
    // Through the view (as the logic checks read it) S stays as it is.
    const IRandomRotateChildView& view = rotation;
    EXPECT_TRUE(view.CanRotateAnswers(question));
    EXPECT_EQ(rotation.S.size(), 3U);
    // Called on the attribute itself, the same question also tidies S: 99 is no answer of the
    // question and is removed.
    EXPECT_TRUE(rotation.CanRotateAnswers(question));
    EXPECT_EQ(rotation.S, (TStringList{"10", "11"}));

    rotation.S.push_back("12"); // wider than the others
    EXPECT_FALSE(rotation.CanRotateAnswers(question));
    // A single id has no other size to disagree with, so the wide option passes on its own; an
    // empty list passes too.
    rotation.S = {"12"};
    EXPECT_TRUE(rotation.CanRotateAnswers(question));
    rotation.S.clear();
    EXPECT_TRUE(rotation.CanRotateAnswers(question));
}

TEST(RandomRotateChildAttribute, CanRotateQuestionsChecksTheQuestionsOfThePage) {
    const std::unique_ptr<TPageItem> pageItem = NewTestPage();
    TPageItem& page = *pageItem;
    AddPageQuestion(TopOf(page), 3).Rect = {0, 0, 200, 50};
    AddPageQuestion(TopOf(page), 4).Rect = {0, 60, 200, 110};
    // This question is 80 high, the other two are 50; the widths are equal, so height alone makes
    // the difference.
    AddPageQuestion(TopOf(page), 5).Rect = {0, 120, 200, 200};

    TRandomRotateChildAttribute rotation;
    rotation.S = {"3", "7", "4"};
    // No question 7 was added to the page, so its id is dropped, and the remaining two have the
    // same size.
    EXPECT_TRUE(rotation.CanRotateQuestions(page));
    EXPECT_EQ(rotation.S, (TStringList{"3", "4"}));
    rotation.S.push_back("5");
    EXPECT_FALSE(rotation.CanRotateQuestions(page));
    // A refusal because of size removes nothing: all three ids belong to questions of the page.
    EXPECT_EQ(rotation.S.size(), 3U);
}

} // namespace
} // namespace oxbrow
