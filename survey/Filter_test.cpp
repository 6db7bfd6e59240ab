/*
 * Exercises TFilter from parsing to storage. Most conditions are written as a line of words that
 * AddTokens turns into tokens, and Shape renders the resulting tree as text, so a case is just a
 * pair of strings. Parse reports only success or failure, so error messages are read through
 * SyntaxError, which calls ParseTokens directly. The storage tests compare a hand-built filter
 * with a fixed byte form and then damage that form in several ways.
 */
#include "survey/Filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "survey/EmailAlertStatus.h"
#include "survey/ExpressionContext.h"
#include "survey/Expressions.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnswers.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Fills a filter from words: "and" and "or" are operators, "(" and ")" parentheses, "T" an
// always-true operand, "F" a false one, "!" an operand that raises when evaluated, "?" a key
// without object; any other word is an operand labelled by the word (compared with nothing: false).
void AddTokens(TFilter& filter, const std::string& words) {
    // Words are split at white space, so parentheses must stand apart: "( a )" is three tokens,
    // "(a)" a single operand.
    std::istringstream in(words);
    std::string word;
    while (in >> word) {
        TModelObject* object = nullptr;
        if (word == "and" || word == "or") {
            object = new TComplexExpression(word == "and" ? 0 : 1);
        } else if (word == "(" || word == ")" || word == "?") {
            object = nullptr;
        } else if (word == "T") {
            object = new TAlwaysTrueExpression;
        } else if (word == "!") {
            auto* invalid = new TAnswerBoolExpression;
            // This operator is not valid for the expression, so evaluating it throws
            // EInvalidOperator; the short-circuit cases use it to detect an operand that should
            // have been skipped.
            invalid->Operator = GreaterThan;
            object = invalid;
        } else {
            auto* operand = new TAdressBookFieldExpression; // the empty field never contains its label
            operand->Operator = coContain;
            operand->Value = word;
            object = operand;
        }
        // The collection takes ownership of the raw pointer.
        filter.Tokens().Add(word, object);
    }
}

// The tree as text: operands by their label, nodes as "(left op right)".
std::string Shape(const TExpression* node) {
    // An absent child prints the same dash as an absent tree.
    if (node == nullptr) {
        return "-";
    }
    if (const auto* complex = dynamic_cast<const TComplexExpression*>(node)) {
        return "(" + Shape(complex->E1()) + (complex->Operator == 0 ? " and " : " or ") +
               Shape(complex->E2()) + ")";
    }
    if (const auto* operand = dynamic_cast<const TAdressBookFieldExpression*>(node)) {
        return operand->Value;
    }
    return dynamic_cast<const TAlwaysTrueExpression*>(node) != nullptr ? "T" : "!";
}

// GoogleTest builds a new fixture for each test, so questions added to the answers in one test are
// not seen by another.
class FilterTest : public ::testing::Test {
protected:
    bool Evaluate(const TFilter& filter) const { return filter.Evaluate(*answers.Context()); }

    // The syntax error that one level of parsing raises from the start, or "".
    static std::string SyntaxError(const TFilter& filter) {
        // Other exceptions pass through and fail the test. An unbalanced condition such as "( a"
        // gives "", because ParseTokens leaves the depth for its caller to judge.
        int position = 0;
        int depth = 0;
        try {
            filter.ParseTokens(position, depth);
        } catch (const EFilterSyntaxError& e) {
            return e.what();
        }
        return "";
    }

    TTestAnswers answers;
};

TEST_F(FilterTest, ParsesLeftToRightWithParenthesesGrouping) {
    // "a or b and c" is the case that would change if "and" bound tighter than "or". The empty
    // groups show that "( )" parses to no tree and adds nothing in front of an operand.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "-"},
        {"a", "a"},
        {"a and b or c", "((a and b) or c)"},
        {"a or b and c", "((a or b) and c)"},
        {"a and ( b or c )", "(a and (b or c))"},
        {"( a or b ) and ( c or d )", "((a or b) and (c or d))"},
        {"( ( a ) )", "a"},
        {"( )", "-"},
        {"( ) a", "a"},
    };
    for (const auto& [words, shape] : cases) {
        TFilter filter;
        AddTokens(filter, words);
        EXPECT_TRUE(filter.Parse()) << words;
        EXPECT_EQ(Shape(filter.Tree()), shape) << words;
        // Success does not imply a tree: the empty condition and "( )" parse but stay unparsed in
        // the sense of IsUnparsed.
        EXPECT_EQ(filter.IsUnparsed(), shape == "-") << words;
    }
}

TEST_F(FilterTest, InvalidConditionsGiveNoTree) {
    // The cases fail at different points. "a b", "a and or b", "a ( )" and the keys without object
    // raise inside ParseTokens; "and a", "a and" and "a and ( )" leave a node with a missing
    // child; the unbalanced ones end with a depth other than zero.
    for (const char* words : {"a b", "a and", "and a", "a and or b", "( a", "a )", ") a (", "a and ( )",
                              "a ( )", "?", "a and ?"}) {
        TFilter filter;
        // A valid condition is parsed first so that there is a tree to lose. Clearing the tokens
        // does not remove it, so the checks below prove that the failed Parse did.
        AddTokens(filter, "x");
        ASSERT_TRUE(filter.Parse());
        filter.Tokens().Clear();
        AddTokens(filter, words);
        EXPECT_FALSE(filter.Parse()) << words;
        EXPECT_TRUE(filter.IsUnparsed()) << words;
        EXPECT_TRUE(Evaluate(filter)) << words;
    }
}

TEST_F(FilterTest, SyntaxErrorsNameTheOffendingToken) {
    // For two operands in a row the position is already past the second one. In "a b c" it is 2
    // and names "c"; in "a b" it equals the count, so the last key is used; in "a ( b )" the whole
    // group has been consumed, which leaves ")".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a b c", "c"},     // two operands: the token after the second one
        {"a b", "b"},       // ... or the last one when the condition ends there
        {"a ( b )", ")"},   // the group ends the condition
        {"and or a", "or"}, // an operator after an incomplete one
        {"a ? b", "?"},     // a key without object
    };
    for (const auto& [words, message] : cases) {
        TFilter filter;
        AddTokens(filter, words);
        EXPECT_EQ(SyntaxError(filter), message) << words;
    }
    // An object that is no expression: the key as stored.
    TFilter filter;
    // The spaces show that the message carries the stored key, although the parser compares a
    // trimmed one.
    filter.Tokens().Add(" odd ", new TEmailAlertStatus);
    EXPECT_EQ(SyntaxError(filter), " odd ");
    EXPECT_FALSE(filter.Parse());
}

TEST_F(FilterTest, ParenthesisKeysAreTrimmedAndWinOverTheirObject) {
    TFilter filter;
    // Two groups are opened and two closed around a. Were the second "(" taken as its always-true
    // object, it would stand directly before a, and two operands in a row are an error.
    filter.Tokens().Add(" ( ", nullptr);
    filter.Tokens().Add("(", new TAlwaysTrueExpression); // a parenthesis, not an operand
    AddTokens(filter, "a");
    filter.Tokens().Add(")\t", nullptr);
    filter.Tokens().Add(")", nullptr);
    EXPECT_TRUE(filter.Parse());
    EXPECT_EQ(Shape(filter.Tree()), "a");
}

TEST_F(FilterTest, NestingBeyondTheLimitIsASyntaxError) {
    TFilter filter;
    std::string words;
    // With a limit of 200, the 201st "(" is met at depth 200 and refused, so the closing half is
    // never reached.
    for (int i = 0; i < 250; ++i) {
        words += "( ";
    }
    words += "a";
    for (int i = 0; i < 250; ++i) {
        words += " )";
    }
    AddTokens(filter, words);
    EXPECT_EQ(SyntaxError(filter), "(");
    EXPECT_FALSE(filter.Parse());
}

TEST_F(FilterTest, EvaluatesWithShortCircuit) {
    // "T or !" and "F and !" pass only if the right side is skipped, and "F and ( ! or T )" only
    // if a whole group is. "T or ! and F" is read as ((T or !) and F) and so is false; with the
    // usual precedence it would be true.
    const std::vector<std::pair<std::string, bool>> cases{
        {"T", true},
        {"F", false},
        {"T and F", false},
        {"F or T", true},
        {"T or !", true},
        {"F and !", false},
        {"F and ! or T", true},
        {"T or ! and F", false},
        {"F and ( ! or T )", false},
        {"T and ( F or T )", true},
    };
    for (const auto& [words, expected] : cases) {
        TFilter filter;
        AddTokens(filter, words);
        ASSERT_TRUE(filter.Parse()) << words;
        EXPECT_EQ(Evaluate(filter), expected) << words;
    }
    // The counterpart of the cases above: here the left side does not settle the result, so the
    // raising operand must be reached.
    TFilter raising;
    AddTokens(raising, "T and !");
    ASSERT_TRUE(raising.Parse());
    EXPECT_THROW(Evaluate(raising), EInvalidOperator);
}

TEST_F(FilterTest, UnparsedFiltersAreTrue) {
    TFilter filter;
    // A false operand makes the difference visible: the filter is true until it is parsed and
    // false afterwards.
    AddTokens(filter, "F");
    EXPECT_TRUE(filter.IsUnparsed());
    EXPECT_TRUE(Evaluate(filter));
    ASSERT_TRUE(filter.Parse());
    EXPECT_FALSE(Evaluate(filter));

    // The source has a tree at this point, yet its clone starts without one and must be parsed on
    // its own.
    const auto clone = filter.Clone();
    EXPECT_TRUE(clone->IsUnparsed());
    EXPECT_TRUE(Evaluate(*clone));
    ASSERT_TRUE(clone->Parse());
    EXPECT_FALSE(Evaluate(*clone));

    filter.ClearTree();
    EXPECT_TRUE(Evaluate(filter));
}

TEST_F(FilterTest, CloneCopiesKeysAndExpressions) {
    TFilter filter;
    AddTokens(filter, "( a or T ) and b");
    const auto clone = filter.Clone();
    ASSERT_EQ(clone->Tokens().Count(), filter.Tokens().Count());
    for (int i = 0; i < filter.Tokens().Count(); ++i) {
        EXPECT_EQ(clone->Tokens().KeyAt(i), filter.Tokens().KeyAt(i));
        const auto* source = dynamic_cast<const TExpression*>(filter.Tokens().ObjectAt(i));
        const auto* copy = dynamic_cast<const TExpression*>(clone->Tokens().ObjectAt(i));
        // Parentheses have no object, and neither must their copies.
        if (source == nullptr) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        // Different addresses prove a deep copy, which matters because each collection deletes its
        // own objects.
        EXPECT_NE(copy, source);
        // Operators are exempt from IsEqual and compared by class name only.
        EXPECT_TRUE(source->ClassName() == "TComplexExpression" || source->IsEqual(copy));
        EXPECT_EQ(copy->ClassName(), source->ClassName());
    }
}

TEST_F(FilterTest, LongChainsParseEvaluateAndFreeWithoutDeepRecursion) {
    TFilter filter;
    // Makes 50000 operands and 49999 operators, hence a left-leaning tree 49999 nodes deep. A
    // parse, evaluation or destruction that recursed once per node could exhaust the stack.
    for (int i = 0; i < 50000; ++i) {
        if (i > 0) {
            filter.Tokens().Add("and", new TComplexExpression(0));
        }
        filter.Tokens().Add("T", new TAlwaysTrueExpression);
    }
    ASSERT_TRUE(filter.Parse());
    EXPECT_TRUE(Evaluate(filter));
    // The new operator becomes the root, with the entire old chain as its left child and F on the
    // right, so the result turns false only after the chain has been evaluated. This Parse also
    // frees the first deep tree.
    filter.Tokens().Add("and", new TComplexExpression(0));
    AddTokens(filter, "F");
    ASSERT_TRUE(filter.Parse());
    EXPECT_FALSE(Evaluate(filter));
}

TEST_F(FilterTest, IsValidForChecksAnswerExpressionsAgainstTheQuestions) {
    // Three kinds of question cover the branches of the check: a choice question 10 with answer
    // 100, a numeric one 20 with answer 200, and a computed variable 30 without answers.
    TQuestionItem& choice = answers.AddChoiceQuestion(10, {100});
    answers.AddOpenQuestion(20, {200}, "TOpenNumericQuestionItem");
    answers.AddQuestion(30, "TComputedVariableQuestionItem");
    const TObjectCollection& questions = answers.Items.Questions;

    // Builds a filter with a single token and does not parse it, as IsValidFor does that itself.
    const auto with = [](std::unique_ptr<TAnswerExpression> expression, int32_t question, int32_t answer) {
        expression->SetQuestionID(question);
        expression->SetAnswerID(answer);
        auto filter = std::make_unique<TFilter>();
        filter->Tokens().Add("x", expression.release());
        return filter;
    };
    EXPECT_TRUE(with(std::make_unique<TAnswerBoolExpression>(), 10, 100)->IsValidFor(questions));
    EXPECT_FALSE(with(std::make_unique<TAnswerBoolExpression>(), 10, 101)->IsValidFor(questions));
    // No question 11 exists, so the lookup fails before any answer is considered.
    EXPECT_FALSE(with(std::make_unique<TAnswerBoolExpression>(), 11, 100)->IsValidFor(questions));
    // Answer 0 does not exist on question 20, but a numeric expression is accepted on the question
    // alone.
    EXPECT_TRUE(with(std::make_unique<TAnswerNumericExpression>(), 20, 0)->IsValidFor(questions));
    EXPECT_FALSE(with(std::make_unique<TAnswerNumericExpression>(), 10, 100)->IsValidFor(questions));
    EXPECT_TRUE(with(std::make_unique<TAnswerTextExpression>(), 30, 0)->IsValidFor(questions));
    // Only text expressions are excused from the answer check on a computed variable; a date
    // expression still has to find answer 0 and does not.
    EXPECT_FALSE(with(std::make_unique<TAnswerDateExpression>(), 30, 0)->IsValidFor(questions));
    // The excuse for text depends on the question: on an ordinary one the answer is looked up, and
    // 100 is there.
    EXPECT_TRUE(with(std::make_unique<TAnswerTextExpression>(), 10, 100)->IsValidFor(questions));

    // Once the answer is removed from its question, the condition on it no longer holds.
    auto filter = with(std::make_unique<TAnswerBoolExpression>(), 10, 100);
    // The filter itself is unchanged; the result differs because the question table is consulted
    // anew on each call.
    choice.ClearChildren();
    EXPECT_FALSE(filter->IsValidFor(questions));

    // Address-book expressions are not checked; a condition that does not parse is not valid.
    TFilter other;
    AddTokens(other, "a or T");
    EXPECT_TRUE(other.IsValidFor(questions));
    // Tokens are appended, so the condition is now "a or T or", whose last operator lacks an
    // operand.
    AddTokens(other, "or");
    EXPECT_FALSE(other.IsValidFor(questions));
}

TEST_F(FilterTest, ReferencesQuestionThroughAnswersAndColumns) {
    const auto question = NewTestQuestion(42);
    TFilter filter;
    AddTokens(filter, "a or T");
    EXPECT_FALSE(filter.ReferencesQuestion(*question));

    auto* column = new TOneColumnViewExpression;
    QuestionColumn(column->Column(), 42);
    // The filter is not parsed at any point here; references are found in the tokens alone.
    filter.Tokens().Add("c", column);
    EXPECT_TRUE(filter.ReferencesQuestion(*question));

    // This local filter hides the fixture member of the same name.
    TFilter answers;
    auto* hidden = new TAnswerTextExpression;
    hidden->SetQuestionID(42);
    answers.Tokens().Add("(", hidden); // a parenthesis key is skipped
    EXPECT_FALSE(answers.ReferencesQuestion(*question));
    auto* text = new TAnswerTextExpression;
    text->SetQuestionID(42);
    answers.Tokens().Add(" ( ", text); // compared untrimmed: an ordinary token
    EXPECT_TRUE(answers.ReferencesQuestion(*question));
}

// ---- Save form ------------------------------------------------------------------------------

// clang-format off
TBytes SmallFilterBytes() {
    // Coded strings begin with "$". A property list is "*", the number of its entries, then the
    // entries, with true written as -1. After the list holding C come the token count 5 and, per
    // token, its key, its class name or nil, and the body of the expression.
    return Strs({"*", "1", "C=-1", "$5",
                 "$(", "$nil",
                 "$q1", "$TAnswerBoolExpression", "*", "1", "O=0", "*", "2", "A=34", "Q=12", "*", "1", "V=-1",
                 "$ou", "$TComplexExpression", "*", "3", "E1=-1", "E2=-1", "O=1", "$nil", "$nil",
                 "", "$TAlwaysTrueExpression",
                 "$)", "$nil"});
}
// clang-format on

std::unique_ptr<TFilter> SmallFilter() {
    auto filter = std::make_unique<TFilter>();
    // Must stay in step with SmallFilterBytes: question 12 and answer 34 appear there as Q=12 and
    // A=34, the true value as V=-1, and the or operator as O=1.
    filter->Tokens().Add("(", nullptr);
    auto* chosen = new TAnswerBoolExpression;
    chosen->SetQuestionID(12);
    chosen->SetAnswerID(34);
    chosen->Value = true;
    filter->Tokens().Add("q1", chosen);
    filter->Tokens().Add("ou", new TComplexExpression(1));
    filter->Tokens().Add("", new TAlwaysTrueExpression);
    filter->Tokens().Add(")", nullptr);
    return filter;
}

TEST_F(FilterTest, SaveFormIsFixedAndReadsBack) {
    const auto filter = SmallFilter();
    EXPECT_EQ(WrittenEncoded(*filter), SmallFilterBytes());

    TFilter read;
    // Starts from a parsed filter with other content, so that loading has both tokens and a tree
    // to replace.
    AddTokens(read, "F");
    ASSERT_TRUE(read.Parse());
    EXPECT_EQ(LoadEncoded(SmallFilterBytes(), read), 0);
    EXPECT_TRUE(read.IsUnparsed()); // loading drops the tree
    ASSERT_EQ(read.Tokens().Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(read.Tokens().KeyAt(i), filter->Tokens().KeyAt(i));
        const auto* expected = dynamic_cast<const TExpression*>(filter->Tokens().ObjectAt(i));
        const auto* actual = dynamic_cast<const TExpression*>(read.Tokens().ObjectAt(i));
        // A nil token must come back as a null object, not merely as something that is no
        // expression.
        if (expected == nullptr) {
            EXPECT_EQ(read.Tokens().ObjectAt(i), nullptr) << i;
        } else {
            ASSERT_NE(actual, nullptr) << i;
            EXPECT_EQ(actual->ClassName(), expected->ClassName()) << i;
            EXPECT_TRUE(expected->ClassName() == "TComplexExpression" || expected->IsEqual(actual)) << i;
        }
    }
    // Token 2 is the operator. It has to return without children, since ParseTokens fills them in
    // on a clone.
    const auto* node = dynamic_cast<const TComplexExpression*>(read.Tokens().ObjectAt(2));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Operator, 1);
    EXPECT_EQ(node->E1(), nullptr);
    EXPECT_EQ(node->E2(), nullptr);
    ASSERT_TRUE(read.Parse());
    // The always-true operand on the right of the or decides the result, whatever q1 yields.
    EXPECT_TRUE(Evaluate(read));
}

TEST_F(FilterTest, LoadingWithoutCLeavesTheFilterAsItWas) {
    TFilter filter;
    AddTokens(filter, "a");
    ASSERT_TRUE(filter.Parse());
    // A property list without entries: C is missing and counts as false, so loading returns before
    // it clears anything.
    const TBytes bytes = Strs({"*", "0"});
    EXPECT_EQ(LoadEncoded(bytes, filter), 0);
    EXPECT_EQ(filter.Tokens().Count(), 1);
    EXPECT_FALSE(filter.IsUnparsed());
}

TEST_F(FilterTest, DamagedInputIsRefusedAndLeavesNoTokens) {
    const TBytes bytes = SmallFilterBytes();
    // Cut anywhere before the end (a cut after C=-1 leaves the count unread).
    for (size_t size = 0; size < bytes.size(); ++size) {
        TFilter read;
        AddTokens(read, "a");
        const TBytes cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_THROW(LoadEncoded(cut, read), Exception) << size;
        // Shorter cuts fail while the property list is being read, before the clearing, so nothing
        // is claimed about the tokens there.
        if (size >= 12) { // the property list was read: the tokens were cleared
            EXPECT_EQ(read.Tokens().Count(), 0) << size;
        }
    }
    const auto load = [](const TBytes& damaged) {
        TFilter read;
        LoadEncoded(damaged, read);
    };
    // Announces 99999999 tokens but supplies one.
    const TBytes huge = Strs({"*", "1", "C=-1", "$99999999", "$a", "$nil"});
    EXPECT_THROW(load(huge), EReadError);
    const TBytes negative = Strs({"*", "1", "C=-1", "$-1"});
    EXPECT_THROW(load(negative), EReadError);
    // The class name is well formed but does not belong to an expression.
    const TBytes unknown = Strs({"*", "1", "C=-1", "$1", "$a", "$TPageItem", "*", "0"});
    EXPECT_THROW(load(unknown), EReadError);
    // Text that is not a number fails in the conversion, before the count check, hence the
    // different exception type.
    const TBytes notANumber = Strs({"*", "1", "C=-1", "$x"});
    EXPECT_THROW(load(notANumber), EConvertError);
}

} // namespace
} // namespace oxbrow
