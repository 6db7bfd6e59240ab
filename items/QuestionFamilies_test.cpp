// The question families: what each constructor adds, the children each accepts and lets go, their
// capabilities, the combo options and their rotation, the cascading level's bands, the computed
// variable's UH key, and every class through both stream forms.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ValueStream.h"
#include "items/AnswerItems.h"
#include "items/InputAnswerItems.h"
#include "items/ItemStreams.h"
#include "items/QuestionFamilies.h"
#include "items/TextItem.h"
#include "styling/LogicAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Formula.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Joins the attribute keys with single spaces in the order the collection holds them, so a
// comparison pins both which attributes a constructor adds and the order it adds them in. An item
// with no attributes gives an empty string.
std::string AttributeKeys(const TDrawingItem& item) {
    std::string text;
    for (int i = 0; i < item.Attributes().Count(); ++i) {
        text += (i > 0 ? " " : "") + item.Attributes().KeyAt(i);
    }
    return text;
}

// Lists the direct children only, in child order and by the name each object reports at run time,
// so a wrong subclass or a swapped position changes the text. Grandchildren do not appear.
std::string ChildClasses(const TDrawingItem& item) {
    std::string text;
    for (int i = 0; i < item.ChildCount(); ++i) {
        text += (i > 0 ? " " : "") + item.GetChild(i)->ClassName();
    }
    return text;
}

// Returns "?" when the attribute is absent, is of another type or holds no line, so a missing text
// shows up as a failed comparison instead of a read through a null pointer or past an empty list.
std::string FirstLine(const TDrawingItem& item) {
    const auto* text = dynamic_cast<const TTextAttributeBase*>(item.Attributes().FindAttribute("TTextAttribute"));
    return text != nullptr && !text->T.empty() ? text->T[0] : "?";
}

// Casting to a reference makes a wrong class throw std::bad_cast, which fails the test at once.
// The pointer must not be null, and the result lives only as long as the item the caller holds.
TQuestionItem& AsQuestion(const std::unique_ptr<TDrawingItem>& item) {
    return dynamic_cast<TQuestionItem&>(*item);
}

// What each class answers, made by the factory, before and after it gets a code.
TEST(QuestionFamiliesTest, CapabilitiesOfEveryFamily) {
    // One expected row per class. Flags has one letter per capability and must keep the order of
    // the flags array in the loop below, since the two are compared as plain strings.
    struct TRow {
        const char* Name;
        // rendered, badges, text value, open, numeric, own answers, date, single, text input, derived
        const char* Flags;
        const char* Columns; // SupportsFieldViewType of 4, 7, 8
        // True for the classes whose IsNumeric returns IsCoded(): not numeric when made, numeric
        // once a code is set. Rows with false get no check after the code is added.
        bool NumericWhenCoded;
    };
    // Reading a row by position: "TTTTFTFTTF" for TOpenQuestionItem means rendered, badges, text
    // value and open, not numeric, own answers, no date, then single value and text input, not
    // derived. A new family needs a row here and an entry in the stream test at the end.
    const TRow rows[] = {
        {"TQuestionItem", "TTTFFTFFFF", "TFF", false},
        {"TCustomQuestionItem", "TTTFFTFFFF", "TFT", false},
        {"TMultipleChoiceQuestionItem", "TTTFFTFFFF", "TFT", true},
        {"TMultipleChoicePlusOtherQuestionItem", "TTTFFTFFFF", "TTT", true},
        {"TSingleChoiceQuestionItem", "TTTFFTFTFF", "TFT", true},
        {"TSingleChoicePlusOtherQuestionItem", "TTTFFTFTFF", "TTT", true},
        {"TSingleChoiceComboQuestionItem", "TTTFFTFTFF", "TFT", true},
        {"TSingleChoiceCascadingComboQuestionItem", "TTTFFTFTFF", "TFF", true},
        {"TOpenQuestionItem", "TTTTFTFTTF", "TFF", false},
        {"TOpenNumericQuestionItem", "TTFTTTFTFF", "TFF", false},
        {"TComputedNumericQuestionItem", "FTFFTTFFFT", "TFF", false},
        {"TURLParamQuestionItem", "FTTTFTFFFF", "TFF", false},
        {"TComputedVariableQuestionItem", "FTTTFTFFFT", "TFF", false},
    };
    for (const TRow& row : rows) {
        // The factory runs the default constructor, so these are the answers of a question with no
        // title and no answers asked for.
        std::unique_ptr<TDrawingItem> made = CreateDrawingItem(row.Name);
        TQuestionItem& q = AsQuestion(made);
        EXPECT_EQ(row.Name, q.ClassName());
        const bool flags[] = {q.IsRendered(), q.ShowsBadges(),    q.HasTextValue(), q.IsOpen(),
                              q.IsNumeric(),  q.HasOwnAnswers(), q.IsDate(),       q.HasSingleValue(),
                              q.IsTextInput(), q.IsDerived()};
        std::string text;
        // Turns the ten booleans into the same T and F form as the row. A mismatch then prints
        // both strings, and the differing position tells which capability changed.
        for (bool flag : flags) {
            text += flag ? 'T' : 'F';
        }
        EXPECT_EQ(row.Flags, text) << row.Name;
        std::string columns;
        for (uint8_t type : {4, 7, 8}) {
            columns += q.SupportsFieldViewType(type) ? 'T' : 'F';
        }
        EXPECT_EQ(row.Columns, columns) << row.Name;
        // 9 follows IsNumeric whatever the set holds.
        EXPECT_EQ(q.IsNumeric(), q.SupportsFieldViewType(9)) << row.Name;
        // One entry is enough to make the question coded. The plain choice questions carry this
        // attribute from their constructor and still read as not numeric above, so it is the entry
        // that counts and not the attribute's presence.
        auto coded = std::make_unique<TQuestionCodedAttribute>();
        coded->SetCode(1, 5);
        // Taken out first so that the filled attribute is the only one under this key, whether or
        // not the constructor had added one of its own.
        q.Attributes().Remove("TQuestionCodedAttribute");
        q.Attributes().AddAttribute(std::move(coded));
        if (row.NumericWhenCoded) {
            EXPECT_TRUE(q.IsNumeric()) << row.Name;
            EXPECT_TRUE(q.HasNumericValue()) << row.Name;
        }
    }
}

// A new computed variable answers as text and open, as its row in the table above shows, which is
// result kind 0. This test goes through the other two kinds.
TEST(QuestionFamiliesTest, ComputedVariablesAnswerByTheirFormulasResultKind) {
    TComputedVariableQuestionItem variable;
    // A reference into the variable's own attribute, not a copy. The capabilities read R again on
    // each call, so assigning it below changes the answers with no further step.
    auto& formula = dynamic_cast<TFormula&>(
        dynamic_cast<TFormulaAttribute&>(*variable.Attributes().FindAttribute("TFormulaAttribute")).Formula());
    formula.R = 1;
    EXPECT_TRUE(variable.IsNumeric());
    EXPECT_FALSE(variable.HasTextValue());
    EXPECT_FALSE(variable.IsOpen());
    EXPECT_TRUE(variable.IsComputedVariable());
    // Kind 2 matches neither the test for 0 nor the test for 1, so the variable is neither text
    // nor numeric.
    formula.R = 2;
    EXPECT_FALSE(variable.IsNumeric());
    EXPECT_FALSE(variable.HasTextValue());
}

TEST(QuestionFamiliesTest, ChoiceConstructorsAddTheirRulesAndAnswers) {
    // The title takes child 0 and moves the answers up by one: with three check boxes they are
    // children 1 to 3, which is why child 3 is the last box below.
    TMultipleChoiceQuestionItem multiple(true, 3);
    EXPECT_EQ("TLockAttribute TBackGroundAttribute TBorderAttribute TAnchorAttribute TQuestionMustAnswerAttribute "
              "TQuestionNbChoiceAttribute TQuestionCodedAttribute TQuestionConditionAttribute "
              "TRandomRotateChildAttribute TmultipleExclusiveChoiceQuestionAttribute",
              AttributeKeys(multiple));
    EXPECT_EQ("TTextItem TCheckBoxItem TCheckBoxItem TCheckBoxItem", ChildClasses(multiple));
    EXPECT_EQ("xxx", FirstLine(*multiple.GetChild(3)));

    // Without a title the answers start at child 0. Two radio buttons take 0 and 1, the
    // other-answer text takes 2 and its box takes 3. Compared with multiple choice, the rules lack
    // the number of choices and the exclusive answer, and add the next-page rule.
    TSingleChoicePlusOtherQuestionItem single(false, 2);
    EXPECT_EQ("TLockAttribute TBackGroundAttribute TBorderAttribute TAnchorAttribute TQuestionMustAnswerAttribute "
              "TQuestionCodedAttribute TQuestionConditionAttribute TRandomRotateChildAttribute "
              "TAnswerValidatesPageAttribute",
              AttributeKeys(single));
    EXPECT_EQ("TOptionButtonItem TOptionButtonItem TTextItem TTextBoxItem", ChildClasses(single));
    EXPECT_EQ("Autre :", FirstLine(*single.GetChild(2)));
    EXPECT_EQ(single.GetChild(3), single.GetOtherTextBox());

    // One check box puts the text at child 1 and the text box at child 2.
    TMultipleChoicePlusOtherQuestionItem other(false, 1);
    EXPECT_EQ("xxxx", FirstLine(*other.GetChild(1)));
    // A subclass of the text box is not the other box.
    other.RemoveChild(other.GetChild(2));
    // CanRemoveChild refuses a text box, yet RemoveChild called directly takes it out, so the
    // refusal is a rule for callers to ask about first. GetOtherTextBox searches the current
    // children and finds none of its class.
    EXPECT_EQ(nullptr, other.GetOtherTextBox());
}

TEST(QuestionFamiliesTest, ChildrenAcceptedAndReleased) {
    TMultipleChoiceQuestionItem multiple(false, 1);
    // These four are candidates that CanAcceptChild is asked about; none is added to a question,
    // so they can live on the stack and serve several questions in turn.
    TCheckBoxItem box;
    TOptionButtonItem radio;
    TTextItem text;
    TQuestionItem inner;
    EXPECT_TRUE(multiple.CanAcceptChild(box));
    EXPECT_TRUE(multiple.CanAcceptChild(text));
    EXPECT_FALSE(multiple.CanAcceptChild(radio));
    EXPECT_FALSE(multiple.CanAcceptChild(inner));
    // The last check box stays; with two, either may go.
    EXPECT_FALSE(multiple.CanRemoveChild(*multiple.GetChild(0)));
    // The count decides, not the position: the same child 0 that was held as the only check box
    // may go once a second one stands beside it.
    multiple.AddChild(new TCheckBoxItem());
    EXPECT_TRUE(multiple.CanRemoveChild(*multiple.GetChild(0)));

    // The mirror image of multiple choice: radio buttons in, check boxes out, and the last radio
    // button stays.
    TSingleChoiceQuestionItem single(false, 1);
    EXPECT_TRUE(single.CanAcceptChild(radio));
    EXPECT_FALSE(single.CanAcceptChild(box));
    EXPECT_FALSE(single.CanRemoveChild(*single.GetChild(0)));

    // The plus-other box: never released; a text box is accepted only as its own single box.
    TSingleChoicePlusOtherQuestionItem plus(false, 2);
    // The question's own box and a stranger are of the same class, so the two answers below can
    // differ only because the rule looks at which object it is given, not at its type alone.
    TTextBoxItem* own = plus.GetOtherTextBox();
    TTextBoxItem stranger;
    EXPECT_FALSE(plus.CanRemoveChild(*own));
    EXPECT_TRUE(plus.CanAcceptChild(*own));
    EXPECT_FALSE(plus.CanAcceptChild(stranger));
    EXPECT_TRUE(plus.CanRemoveChild(*plus.GetChild(2))); // the "Autre :" text

    // The title is child 0 and the text box child 1. Only the title may be removed, while the box
    // is still accepted back so that it can be moved inside its question.
    TOpenQuestionItem open(true);
    TDrawingItem* openBox = open.GetChild(1);
    EXPECT_FALSE(open.CanRemoveChild(*openBox));
    EXPECT_TRUE(open.CanRemoveChild(*open.GetChild(0)));
    EXPECT_TRUE(open.CanAcceptChild(*openBox));
    EXPECT_FALSE(open.CanAcceptChild(stranger));
    EXPECT_FALSE(open.CanAcceptChild(box));
    EXPECT_TRUE(open.CanAcceptChild(text));

    // The custom question takes both a loose check box and a whole question, the latter refused by
    // multiple choice above.
    TCustomQuestionItem custom;
    EXPECT_TRUE(custom.CanAcceptChild(box));
    EXPECT_TRUE(custom.CanAcceptChild(inner));
}

TEST(QuestionFamiliesTest, OpenNumericBoxesTakeNumbers) {
    TOpenNumericQuestionItem numeric(true);
    // Stops the test when the layout differs, because the next statement relies on child 1 being
    // the text box.
    ASSERT_EQ("TTextItem TTextBoxItem", ChildClasses(numeric));
    // The numeric setting sits on the text box and not on the question, so it is read from the
    // child's attributes.
    const auto& input =
        dynamic_cast<const TInputTextAttribute&>(*numeric.GetChild(1)->Attributes().FindAttribute("TInputTextAttribute"));
    EXPECT_EQ(TInputTextAttribute::InputNumeric, input.I);
    EXPECT_FALSE(input.CT);
    EXPECT_FALSE(input.M);
}

TEST(QuestionFamiliesTest, ComboOptionsAndTheirRotation) {
    // The combo box is child 0 and option n of the list is child n, so the four colours are
    // children 1 to 4.
    TSingleChoiceComboQuestionItem combo(false, {u"Rouge", u"Vert", u"Bleu", u"Gris"}, "fr", true);
    EXPECT_EQ("TComboBoxForSCCQIItem TNonVisibleComboOptionItem TNonVisibleComboOptionItem "
              "TNonVisibleComboOptionItem TNonVisibleComboOptionItem",
              ChildClasses(combo));
    EXPECT_EQ("TLockAttribute TBackGroundAttribute TBorderAttribute TAnchorAttribute TQuestionMustAnswerAttribute "
              "TQuestionCodedAttribute TQuestionConditionAttribute TRandomRotateChildAttribute "
              "TSortListByLangAttribute TAnswerValidatesPageAttribute TInputStyleTextAttribute",
              AttributeKeys(combo));
    const auto& text =
        dynamic_cast<const TTextAttributeBase&>(*combo.GetChild(2)->Attributes().FindAttribute("TTextAttribute"));
    // Child 2 holds the second entry. The hex escape ends before V only because V is not a hex
    // digit; with "Bleu" the B and the l would not be split this way, since B would be taken into
    // the escape.
    EXPECT_EQ("\x07Vert", text.PlainText().mGetString("fr"));
    // Option ids become 11 to 14, each 10 plus its child index, so an id read later tells where
    // the option stood before the rotation.
    for (int i = 1; i <= 4; ++i) {
        dynamic_cast<TAnswerItem&>(*combo.GetChild(i)).SetAnswerId(10 + i);
    }
    // The collection holds the four options without the combo box, keyed by the answer id as text.
    // It does not own them, so it must not be used after the combo is gone.
    std::unique_ptr<TObjectCollection> options = combo.GetComboOptions();
    ASSERT_EQ(4, options->Count());
    EXPECT_EQ("11", options->KeyAt(0));
    EXPECT_EQ(combo.GetChild(0), combo.GetComboBox());
    EXPECT_FALSE(combo.CanRemoveChild(*combo.GetChild(0)));
    EXPECT_TRUE(combo.CanRemoveChild(*combo.GetChild(1)));
    TNonVisibleComboOptionItem option;
    TOptionButtonItem radio;
    EXPECT_TRUE(combo.CanAcceptChild(option));
    EXPECT_FALSE(combo.CanAcceptChild(radio));
    EXPECT_TRUE(combo.CanAcceptChild(*combo.GetChild(0)));
    // A second combo box is refused although the question's own was just accepted: the own one is
    // only being moved, and the question keeps a single combo box.
    TComboBoxForSCCQIItem second;
    EXPECT_FALSE(combo.CanAcceptChild(second));

    // Two of four listed (and one id that is no option): the unlisted keep their places.
    auto& rotation =
        dynamic_cast<TRandomRotateChildAttribute&>(*combo.Attributes().FindAttribute("TRandomRotateChildAttribute"));
    rotation.S = {"12", "99", "14"};
    combo.RotateOptions(); // inactive: nothing
    EXPECT_EQ((TStringList{"12", "99", "14"}), rotation.S);
    rotation.A = true;
    combo.RotateAnswers();
    // The id without an option is dropped from the list, but the rest stays in listed order
    // whichever way the options were drawn, as the either-or check below allows.
    EXPECT_EQ((TStringList{"12", "14"}), rotation.S);
    // Holds the combo by reference and looks the child up on each call, so it reports the order
    // after the rotation.
    auto idAt = [&combo](int i) { return dynamic_cast<TAnswerItem&>(*combo.GetChild(i)).GetAnswerId(); };
    EXPECT_EQ(5, combo.ChildCount());
    EXPECT_EQ("TComboBoxForSCCQIItem", combo.GetChild(0)->ClassName());
    // Options 11 and 13 are not listed and keep places 1 and 3. Options 12 and 14 share places 2
    // and 4 between them, in either order.
    EXPECT_EQ(11, idAt(1));
    EXPECT_EQ(13, idAt(3));
    EXPECT_TRUE((idAt(2) == 12 && idAt(4) == 14) || (idAt(2) == 14 && idAt(4) == 12));
}

// A stored rotation list that names an option twice, or two options stored with one id: every
// option keeps exactly one place, whatever the draw.
TEST(QuestionFamiliesTest, ComboRotationWithRepeatedIdsPlacesEachOptionOnce) {
    // OptionIds are given to children 1 to 4 in order, Listed is the stored rotation list, and
    // Kept is what that list must read after the rotation.
    struct TCase {
        std::vector<int32_t> OptionIds;
        TStringList Listed;
        TStringList Kept;
    };
    // In the first case the second "12" and the second "14" go, and first appearances keep their
    // order: 12, 14, 11. In the second case the list has no repeat, but two options carry id 12,
    // so one listed id matches two children.
    const TCase cases[] = {
        {{11, 12, 13, 14}, {"12", "14", "12", "11", "14"}, {"12", "14", "11"}},
        {{11, 12, 12, 14}, {"12", "14", "11"}, {"12", "14", "11"}},
    };
    for (const TCase& c : cases) {
        for (int32_t seed = 1; seed <= 12; ++seed) {
            // A fresh combo for each run, since a rotation both reorders the children and rewrites
            // the list.
            TSingleChoiceComboQuestionItem combo(false, {u"A", u"B", u"C", u"D"}, "fr", true);
            combo.SetQuestionId(seed);
            for (int i = 1; i <= 4; ++i) {
                dynamic_cast<TAnswerItem&>(*combo.GetChild(i))
                    .SetAnswerId(c.OptionIds[static_cast<size_t>(i - 1)]);
            }
            // Compares the option objects by address, because ids cannot tell the two options
            // numbered 12 apart. A multiset also counts, so an option placed twice or lost makes
            // the two differ.
            std::multiset<TDrawingItem*> before;
            for (int i = 1; i <= 4; ++i) {
                before.insert(combo.GetChild(i));
            }
            auto& rotation = dynamic_cast<TRandomRotateChildAttribute&>(
                *combo.Attributes().FindAttribute("TRandomRotateChildAttribute"));
            rotation.A = true;
            rotation.S = c.Listed;
            combo.RotateOptions();
            EXPECT_EQ(c.Kept, rotation.S);
            ASSERT_EQ(5, combo.ChildCount()) << seed;
            EXPECT_EQ("TComboBoxForSCCQIItem", combo.GetChild(0)->ClassName());
            std::multiset<TDrawingItem*> after;
            for (int i = 1; i <= 4; ++i) {
                after.insert(combo.GetChild(i));
            }
            EXPECT_EQ(before, after) << seed;
            // Only the first case has an option 13. It is not in the list, so it must still be
            // child 3 after any draw.
            if (c.OptionIds[2] == 13) {
                EXPECT_EQ(13, dynamic_cast<TAnswerItem&>(*combo.GetChild(3)).GetAnswerId()) << seed;
            }
        }
    }
}

TEST(QuestionFamiliesTest, CascadingLevelsStackTheirChildrenInBands) {
    TSingleChoiceCascadingComboQuestionItem level(false, "en", {u"A", u"B"});
    // A cascading level carries fewer rules than the combo question above: no must-answer,
    // condition, rotation or sorting, but a placeholder text.
    EXPECT_EQ("TLockAttribute TBackGroundAttribute TBorderAttribute TAnchorAttribute TQuestionCodedAttribute "
              "TAnswerValidatesPageAttribute TPlaceHolderTextAttribute",
              AttributeKeys(level));
    EXPECT_EQ(nullptr, level.GetCascadingQuestion());
    level.Rect = {20, 30, 220, 95};
    auto* text = new TTextItem();
    // Inserting at 0 pushes the combo box to child 1, so the text gets the upper band and the
    // combo box the lower one.
    level.InsertChild(0, text);
    level.Arrange(); // two visible children (the options are hidden): bands of Floor(65 / 2 / 10) x 10 = 30
    EXPECT_EQ((TRect{20, 30, 220, 60}), text->GetAbsoluteRect());
    // The second band starts where the first ends, at 30 + 30 = 60. The two bands fill 60 of the
    // 65 units of height, and the last 5 stay empty because the band height is rounded down to a
    // multiple of 10.
    EXPECT_EQ((TRect{20, 60, 220, 90}), level.GetChild(1)->GetAbsoluteRect());
    // No visible child: nothing is placed.
    TSingleChoiceCascadingComboQuestionItem empty;
    empty.Rect = {0, 0, 100, 100};
    empty.Arrange();
    // The default constructor adds no combo box, so there are no visible children to divide the
    // height by, and Arrange has to return without placing or adding one.
    EXPECT_EQ(0, empty.ChildCount());
}

TEST(QuestionFamiliesTest, TheComputedVariableKeepsUHInTheTagFormOnly) {
    TComputedVariableQuestionItem fresh;
    EXPECT_FALSE(fresh.UH);
    TComputedVariableQuestionItem variable;
    // Clearing the attributes keeps the constructor's own out of both streams, so the expected
    // bytes below list only the keys of the item itself.
    variable.Attributes().Clear();
    variable.SetQuestionId(3);
    variable.UH = true;
    // Each "*" is followed by the number of keys in its group: 3 for DT, IQ and UH, then 8 for A
    // to T. UH comes right after the question's own keys, and true is written as -1.
    const TBytes tags = Strs({"*", "3", "DT=0", "IQ=3", "UH=-1", "*", "8", "A=-1", "B=0", "C=-1", "D=0", "L=0",
                              "N=", "R=0", "T=0", "$0", "$0"});
    EXPECT_EQ(tags, WrittenEncoded(variable));
    TBytes binary;
    Int(binary, 3);
    Int(binary, 0);
    Str(binary, "");
    // UH is true on this variable, yet after the id come only zeros and an empty string: the
    // binary form does not carry it.
    for (int32_t value : {0, 0, 0, 0, 0, 0, 0}) {
        Int(binary, value);
    }
    EXPECT_EQ(binary, WrittenBinary(variable));
    TComputedVariableQuestionItem back;
    // A new object starts with UH false, but loading a key group without UH sets it to true. The
    // second load, into the same object, shows that a stored 0 sets it back to false.
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "1", "IQ=3", "*", "0"}), back));
    EXPECT_TRUE(back.UH); // absent: true
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "1", "UH=0", "*", "0"}), back));
    EXPECT_FALSE(back.UH);
    // Set to true before cloning because false is the member's initial value: a Clone that left UH
    // out would otherwise go unnoticed.
    back.UH = true;
    EXPECT_TRUE(dynamic_cast<TComputedVariableQuestionItem&>(*back.Clone()).UH);
}

TEST(QuestionFamiliesTest, TheUrlParameterValueIsItsFirstChild) {
    TURLParamQuestionItem parameter;
    EXPECT_EQ(parameter.GetChild(0), parameter.GetNonVisibleTextItem());
    // With no children, fetching child 0 fails, and the getter must report that failure under its
    // own message.
    parameter.ClearChildren();
    try {
        parameter.GetNonVisibleTextItem();
        FAIL() << "no error";
    } catch (const std::exception& error) {
        // rfind with start position 0 can match only at the beginning, so this checks the prefix
        // and leaves the text of the underlying failure open.
        EXPECT_EQ(0, std::string(error.what())
                         .rfind("Unexpected ChildItem while trying to retreive "
                                "TURLParamQuestionItem.GetNonVisibleTextItem, error : ",
                                0))
            << error.what();
    }
}

// One line per item, depth first: class, name, ids and attribute keys.
std::string Dump(const TDrawingItem& item, const std::string& indent = "") {
    // Of the rectangle only the left edge is written. What is not put into this text is not
    // compared by the stream test, so a newly stored field has to be added here to be covered.
    std::string text = indent + item.ClassName() + " '" + item.Name + "' " + std::to_string(item.Rect.Left);
    // The casts let one function serve all items: a question adds its id, data type and column
    // types, an answer adds its id, and anything else goes straight to its attribute keys.
    if (const auto* question = dynamic_cast<const TQuestionItem*>(&item)) {
        text += " Q" + question->GetQuestionIdText() + " DT" + std::to_string(question->GetDataType());
        for (uint8_t type : {4, 7, 8}) {
            text += question->SupportsFieldViewType(type) ? " +" : " -";
        }
    }
    if (const auto* answer = dynamic_cast<const TAnswerItem*>(&item)) {
        text += " A" + answer->GetAnswerIdText();
    }
    text += " [" + AttributeKeys(item) + "]\n";
    // Two more spaces per level make the nesting part of the text, so a child that comes back
    // under the wrong parent changes the result.
    for (int i = 0; i < item.ChildCount(); ++i) {
        text += Dump(*item.GetChild(i), indent + "  ");
    }
    return text;
}

TEST(QuestionFamiliesTest, EveryClassTravelsWholeInBothFormsAndClones) {
    std::vector<std::unique_ptr<TQuestionItem>> questions;
    questions.push_back(std::make_unique<TQuestionItem>(true));
    questions.push_back(std::make_unique<TCustomQuestionItem>(true));
    questions.push_back(std::make_unique<TMultipleChoiceQuestionItem>(true, 2));
    questions.push_back(std::make_unique<TMultipleChoicePlusOtherQuestionItem>(true, 2));
    questions.push_back(std::make_unique<TSingleChoiceQuestionItem>(true, 2));
    questions.push_back(std::make_unique<TSingleChoicePlusOtherQuestionItem>(true, 2));
    questions.push_back(
        std::make_unique<TSingleChoiceComboQuestionItem>(true, TWideStringList{u"a", u"b"}, "en", true));
    questions.push_back(
        std::make_unique<TSingleChoiceCascadingComboQuestionItem>(true, "en", TWideStringList{u"c"}));
    questions.push_back(std::make_unique<TOpenQuestionItem>(true));
    questions.push_back(std::make_unique<TOpenNumericQuestionItem>(true));
    questions.push_back(std::make_unique<TComputedNumericQuestionItem>());
    questions.push_back(std::make_unique<TURLParamQuestionItem>());
    questions.push_back(std::make_unique<TComputedVariableQuestionItem>());
    int32_t id = 1;
    for (std::unique_ptr<TQuestionItem>& question : questions) {
        question->SetQuestionId(id);
        // Alternates between 1 and 0, so both values pass through the streams across the list.
        question->SetDataType(static_cast<uint8_t>(id % 2));
        question->Name = "q" + std::to_string(id);
        question->Rect.Left = id;
        // Direct children that are answers get the question number times 100 plus their index. The
        // third question has its title at 0, so its two check boxes become 301 and 302.
        for (int i = 0; i < question->ChildCount(); ++i) {
            if (auto* answer = dynamic_cast<TAnswerItem*>(question->GetChild(i))) {
                answer->SetAnswerId(id * 100 + i);
            }
        }
        ++id;
        // Taken after all fields are set; this one text is the reference for the tag form, the
        // binary form and the clone.
        const std::string expected = Dump(*question);
        // The class name goes in front of the item's own data, which lets the loader create the
        // right class without being told which one to expect.
        const TBytes tags = WrittenTags([&](TAnsiEncodeWriter& writer) { SaveItemWithClassName(writer, *question); });
        std::unique_ptr<TDrawingItem> fromTags;
        ReadTags(tags, [&](TAnsiDecodeReader& reader) { fromTags = LoadItemWithClassName(reader); });
        ASSERT_NE(nullptr, fromTags);
        EXPECT_EQ(expected, Dump(*fromTags));
        const TBytes binary = WrittenValues([&](TP_UTF8Writer& writer) { WriteItemWithClassName(writer, *question); });
        std::unique_ptr<TDrawingItem> fromBinary;
        ReadValues(binary, [&](TP_UTF8Reader& reader) { fromBinary = ReadItemWithClassName(reader); });
        ASSERT_NE(nullptr, fromBinary);
        EXPECT_EQ(expected, Dump(*fromBinary));
        // The clone is compared last, after both writers have run on the same question, and the
        // temporary lives until the comparison is done.
        EXPECT_EQ(expected, Dump(*question->Clone()));
    }
}

} // namespace
} // namespace oxbrow
