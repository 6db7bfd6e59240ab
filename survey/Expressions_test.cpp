/*
 * Tests how survey expressions are compared, evaluated against a respondent's answers, cloned,
 * compared with each other and stored. The first tests call the text and number comparisons
 * directly. The later ones set up an expression, pass it to the fixture's Evaluate, which builds a
 * context from the shared answers table, and check the result or the exception. Date tests add a
 * fixed clock, which has to be installed before a case computes dates from now. The last tests
 * write expressions to their keyed save form and read them back, including damaged forms that must
 * leave the target as it was.
 */
#include "survey/Expressions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "survey/ExpressionColumn.h"
#include "survey/ExpressionContext.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnswers.h"

namespace oxbrow {
namespace {

// Turns a raised EInvalidOperator into its message so that a test can compare the exact text.
// Other exception types are not caught here and fail the calling test; if nothing is raised, the
// returned text matches none of the expected messages.
std::string RaisedMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInvalidOperator& e) {
        return e.what();
    }
    return "(nothing raised)";
}

// ---- Text and number comparisons ------------------------------------------------------------

struct TTextCase {
    // The two sides differ in encoding: Actual is UTF-16, while Value holds bytes that are read as
    // code-page characters, or as UTF-8 when they start with the byte 07.
    std::u16string Actual;
    std::string Value;
    TComparisonOperator Op;
    bool Expected;
};

TEST(ExpressionCompareTest, TextOperators) {
    // The marked value "ABC " is split into two literals because a hex escape takes in all the hex
    // digits that follow it, so \x07ABC would be read as one escape. Ú and Ê match because the
    // upper-casing works on single bytes: Ú is C3 9A in UTF-8, and in a Windows code page such as
    // 1252 the byte 9A is š, whose capital is 8A, which gives C3 8A, the bytes of Ê. É is C3 89,
    // but é is C3 A9 and A9 is no letter there, so those two stay different.
    const std::vector<TTextCase> cases{
        // Equality: trimmed, case-insensitive, U+00A0 neither trimmed nor replaced.
        {u"  Paris ", "pARIS", coEqual, true},
        {u"Paris\u00A0", "Paris", coEqual, false},
        {u"\u00E9t\u00E9", "\xC9T\xC9", coEqual, true}, // code-page value, accented capitals
        {u"\u0436", "\x07\xD0\x96", coEqual, true},     // marked UTF-8 value, Cyrillic
        {u"abc",
         "\x07"
         "ABC ",
         coEqualVisitorABField, true}, // marked value, trimmed
        {u"Oui", "oui", coDifferent, false},
        {u"Oui", "non", coDifferentVisitorABField, true},
        // The contains family: prepared UTF-8 bytes, upper-cased as code-page characters.
        {u"Paris\u00A0", "Paris", coContain, true},
        {u"abc", "B", coContain, true},
        {u"\u00E9", "\xC9", coContain, false}, // é does not fold to É
        {u"\u00DA", "\xCA", coContain, true},  // Ú and Ê share a prepared form
        {u"abc", "", coContain, false},        // an empty text is never found
        {u"abc", "", coDoesNotContain, true},
        {u"abc", "bc", coDoesNotContainVisitorABField, false},
        {u"abc", "BC", coContainVisitorABField, true},
        {u"", "abc", coContainedIN, false},
        {u" b ", "ABC", coContainedIN, true},
        {u"b", "abc", coContainedINVisitorABField, true},
        {u"x", "abc", coNOTContainedIN, true},
        {u"b", "abc", coNOTContainedINVisitorABField, false},
        // Presence of text.
        {u" \t", "", coContainAnyText, false},
        {u" a", "", coContainAnyText, true},
        {u"  ", "x", coDoesNotContainAnyText, true},
        {u"\u00A0", "", coDoesNotContainAnyText, false},
    };
    for (const TTextCase& c : cases) {
        EXPECT_EQ(CompareTextValues(c.Actual, c.Value, c.Op), c.Expected)
            << "operator " << int(c.Op) << " value " << c.Value;
    }
}

// An operator that belongs to numbers or dates, or to nothing at all, has to raise rather than
// return false, since a false result would look like an ordinary mismatch.
TEST(ExpressionCompareTest, TextRefusesTheOtherOperators) {
    for (int op : {2, 3, 8, 12, 15, 24, 25, 34, 35, 200}) {
        EXPECT_EQ(RaisedMessage([op] { CompareTextValues(u"a", "a", static_cast<TComparisonOperator>(op)); }),
                  "Invalid Operator in Text comparison")
            << op;
    }
}

TEST(ExpressionCompareTest, NumberOperators) {
    struct TCase {
        int Op;
        double Actual;
        double Value;
        bool Expected;
    };
    // The high bit of the operator byte is ignored here: 8 + 128 behaves as 8 and 12 + 128 as 12.
    // Equality has no tolerance, so 0.1 + 0.2, which is 0.30000000000000004 in a double, differs
    // from 0.3. For 14 and 15 the expected results do not follow from comparing the two values: a
    // number that is given counts as present, even 0.
    const std::vector<TCase> cases{
        {8, 1, 2, true},       {8, 2, 2, false},
        {9, 2, 2, true},       {9, 3, 2, false},
        {10, 3, 2, true},      {10, 2, 2, false},
        {11, 2, 2, true},      {11, 1, 2, false},
        {12, 2, 2, true},      {12, 0.1 + 0.2, 0.3, false},
        {13, 1, 2, true},      {13, 2, 2, false},
        {14, 0, 5, true},      {15, 5, 5, false},
        {8 + 128, 1, 2, true}, {12 + 128, 2, 2, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(CompareNumbers(static_cast<uint8_t>(c.Op), c.Actual, c.Value), c.Expected) << c.Op;
    }
    // Dropping the high bit does not rescue 255, which becomes 127 and is still invalid. The
    // values 7 and 16 sit just outside the valid range 8 to 15.
    for (int op : {0, 7, 16, 127, 255}) {
        EXPECT_EQ(RaisedMessage([op] { CompareNumbers(static_cast<uint8_t>(op), 1, 1); }),
                  "Invalid Operator in Numeric comparison")
            << op;
    }
}

// The replacement is one for one and does not trim: the no-break space at the end becomes an
// ordinary space and stays in the text.
TEST(ExpressionCompareTest, ReplaceNoBreakSpaces) {
    EXPECT_EQ(ReplaceNoBreakSpaces(u"a\u00A0b\u00A0"), u"a b ");
    EXPECT_EQ(ReplaceNoBreakSpaces(u"plain"), u"plain");
}

// ---- Expressions against a respondent -------------------------------------------------------

// Question 10 is a choice between answers 100 and 101; 20 takes a number (box 200), 30 a date
// (box 300), 40 two texts (boxes 400, 401) and 42 one (box 420).
class ExpressionTest : public ::testing::Test {
protected:
    // Builds the question table but writes no answers, so each test starts with nothing chosen or
    // filled in. The class name given for 20 and 30 makes their boxes numeric and date items.
    ExpressionTest() {
        answers.AddChoiceQuestion(10, {100, 101});
        answers.AddOpenQuestion(20, {200}, "TOpenNumericQuestionItem");
        answers.AddOpenQuestion(30, {300}, "TOpenDateQuestionItem");
        answers.AddOpenQuestion(40, {400, 401});
        answers.AddOpenQuestion(42, {420});
    }

    // For the respondent of the test's answers, or for the status given (nullptr: none).
    bool Evaluate(const TExpression& expression) const { return expression.Evaluate(*answers.Context()); }
    bool Evaluate(const TExpression& expression, const TRespondentStatus* status) const {
        return expression.Evaluate(*answers.Context(status));
    }

    // GoogleTest creates a new fixture object for each test, so answers written in one test do not
    // reach the next. Within a test they stay until they are cleared.
    TTestAnswers answers;
};

TEST_F(ExpressionTest, AddressBookFieldReadsTheRespondentCopy) {
    TRespondent respondent;
    respondent.MobilePhone = "+33 6 12";
    respondent.SetCustomField(5, "Lyon");
    respondent.SetCustomField(100, "\x07\xC3\xA9t\xC3\xA9"); // marked UTF-8
    const TRespondentStatus status(1, &respondent);

    TAdressBookFieldExpression field;
    // One expression object serves all the calls, so the lambda sets number, operator and value
    // each time and nothing is left over from the previous check. Passing nullptr evaluates
    // without a respondent.
    const auto check = [&](int32_t number, TComparisonOperator op, const std::string& value,
                           const TRespondentStatus* on) {
        field.FieldNumber = number;
        field.Operator = op;
        field.Value = value;
        return Evaluate(field, on);
    };
    // Field number 0 reads the mobile phone here, while 5 and 100 read the custom fields set under
    // those numbers.
    EXPECT_TRUE(check(0, coContain, "33 6", &status));
    EXPECT_TRUE(check(5, coEqual, "lyon", &status));
    EXPECT_TRUE(check(100, coEqual, "\xC9T\xC9", &status));
    EXPECT_TRUE(check(150, coDoesNotContainAnyText, "", &status)); // no such field: empty text
    // Without a respondent the field is empty.
    EXPECT_FALSE(check(5, coContainAnyText, "", nullptr));
    EXPECT_TRUE(check(5, coDoesNotContainAnyText, "", nullptr));
    EXPECT_TRUE(check(5, coEqual, "", nullptr));
    // The operator is checked even though the value is empty: an order comparison on a text field
    // raises the same message as the direct text comparison.
    EXPECT_EQ(RaisedMessage([&] { check(5, GreaterThan, "", &status); }),
              "Invalid Operator in Text comparison");
}

TEST_F(ExpressionTest, VisitorFieldPlaceholderHoldsForThreeOperatorsOnly) {
    TRespondent respondent;
    respondent.SetCustomField(1, "abc");
    const TRespondentStatus status(1, &respondent);
    // This respondent's field contains the placeholder's text, which gives the does-not-contain
    // operator below a case where it must be false.
    TRespondent holding;
    holding.SetCustomField(1, "x-9432687105");
    const TRespondentStatus holder(2, &holding);

    TAdressBookFieldExpression field;
    field.FieldNumber = 1;
    field.Value = std::string(VisitorFieldPlaceholder);
    // With these three operators the placeholder makes the expression true whatever the field
    // holds: "abc" neither equals, contains nor is contained in it, yet each evaluation succeeds.
    for (auto op : {coEqualVisitorABField, coContainVisitorABField, coContainedINVisitorABField}) {
        field.Operator = op;
        EXPECT_TRUE(IsVisitorFieldPlaceholder(field));
        EXPECT_TRUE(Evaluate(field, &status)) << int(op);
    }
    field.Operator = coDoesNotContainVisitorABField; // compared like any value
    EXPECT_FALSE(IsVisitorFieldPlaceholder(field));
    EXPECT_TRUE(Evaluate(field, &status));
    EXPECT_FALSE(Evaluate(field, &holder));
    field.Operator = coContainVisitorABField;
    field.Value = "-9432687105"; // without the marker it is an ordinary value
    EXPECT_FALSE(Evaluate(field, &status));

    // The rule covers column expressions too. No question is set on this column, so the result
    // comes from the placeholder and not from a matching cell text.
    TOneColumnViewExpression column;
    column.Operator = coContainVisitorABField;
    column.Value = std::string(VisitorFieldPlaceholder);
    EXPECT_TRUE(Evaluate(column));
    EXPECT_FALSE(IsVisitorFieldPlaceholder(TAnswerTextExpression{}));
}

TEST_F(ExpressionTest, AnswerBoolComparesTheSelectionFlag) {
    answers.Choose(10, 100);
    TAnswerBoolExpression expression;
    expression.SetQuestionID(10);
    struct TCase {
        int32_t Answer;
        TComparisonOperator Op;
        bool V;
        bool Expected;
    };
    // The expression compares two flags, whether the answer is chosen and V. For 101, which is not
    // chosen, equal to false is true and different from true is also true.
    const std::vector<TCase> cases{
        {100, coEqual, true, true},
        {100, coDifferent, true, false},
        {101, coEqual, true, false},
        {101, coEqual, false, true},
        {101, coDifferent, true, true},
        {999, coEqual, false, true}, // an answer missing from the table is not chosen
    };
    for (const TCase& c : cases) {
        expression.SetAnswerID(c.Answer);
        expression.Operator = c.Op;
        expression.Value = c.V;
        EXPECT_EQ(Evaluate(expression), c.Expected) << c.Answer << " " << int(c.Op) << " " << c.V;
    }
    // A missing question counts as not chosen, so comparing with true gives false instead of
    // raising. An unsupported operator still raises in that situation.
    expression.SetQuestionID(11); // not in the table
    expression.SetAnswerID(100);
    expression.Operator = coEqual;
    expression.Value = true;
    EXPECT_FALSE(Evaluate(expression));
    expression.Operator = GreaterThan;
    EXPECT_EQ(RaisedMessage([&] { Evaluate(expression); }), "Invalid Operator in TAnswerBoolExpression");
}

// The answer's own text is preferred, and the whole question's text is the fallback when the
// answer ID names no item. Box 400 does not contain "question", but the fallback finds it because
// it takes in box 401.
TEST_F(ExpressionTest, AnswerTextReadsTheAnswerOrTheWholeQuestion) {
    answers.Write(40, 400, "answer text");
    answers.Write(40, 401, "question text");
    TAnswerTextExpression expression;
    expression.Operator = coContain;
    expression.SetQuestionID(40);
    expression.SetAnswerID(400);
    expression.Value = "ANSWER";
    EXPECT_TRUE(Evaluate(expression));
    expression.Value = "question"; // the other box's text
    EXPECT_FALSE(Evaluate(expression));
    expression.SetAnswerID(555); // not an answer item: the question's text
    EXPECT_TRUE(Evaluate(expression));
    expression.SetQuestionID(11); // no question: the empty text
    expression.Operator = coDoesNotContainAnyText;
    EXPECT_TRUE(Evaluate(expression));
}

TEST_F(ExpressionTest, AnswerNumericNeedsAValueExceptForPresence) {
    TAnswerNumericExpression expression;
    expression.SetQuestionID(20);
    expression.N = "2.5";
    struct TCase {
        int Op;
        std::optional<double> Number;
        bool Expected;
    };
    // A missing number makes a comparison false, including 13, "different": no value is not
    // treated as a value that differs. Only 15, which tests for absence, is then true. A written 0
    // counts as present, so 14 is true for it and 15 false.
    const std::vector<TCase> cases{
        {8, 2.0, true},
        {8, 3.0, false},
        {9, 2.5, true},
        {10, 3.0, true},
        {11, 2.0, false},
        {12, 2.5, true},
        {13, 2.5, false},
        {14, 0.0, true},
        {15, 0.0, false},
        {12, std::nullopt, false},
        {13, std::nullopt, false},
        {14, std::nullopt, false},
        {15, std::nullopt, true},
    };
    for (const TCase& c : cases) {
        // Clearing first keeps the number of the previous case from answering for a case that has
        // none.
        answers.Clear(20);
        if (c.Number) {
            answers.Write(20, 200, FloatToStr(*c.Number));
        }
        expression.Operator = static_cast<TComparisonOperator>(c.Op);
        EXPECT_EQ(Evaluate(expression), c.Expected) << c.Op;
    }
    // N is converted only when there is a value.
    expression.N = "abc";
    expression.Operator = coEqualNum;
    answers.Clear(20);
    EXPECT_FALSE(Evaluate(expression));
    answers.Write(20, 200, "1");
    EXPECT_THROW(Evaluate(expression), EConvertError);
    // Here 136, which is 8 + 128, is refused, although the direct number comparison accepts it as
    // 8. The expression checks the whole operator byte before any comparison that drops the high
    // bit.
    for (int op : {0, 7, 16, 136}) {
        expression.Operator = static_cast<TComparisonOperator>(op);
        EXPECT_EQ(RaisedMessage([&] { Evaluate(expression); }),
                  "Invalid Operator in TAnswerNumericExpression");
    }
}

// ---- Dates ----------------------------------------------------------------------------------

TDateTime testNow = 0;
TDateTime TestNow() {
    return testNow;
}

class DateExpressionTest : public ExpressionTest {
protected:
    void SetUp() override {
        testNow = EncodeDateTime(2024, 5, 15, 14, 30, 0, 0); // a Wednesday
        SetNowClock(TestNow);
    }
    // The clock is global to the process, so it has to be removed after each test or the fixed
    // time would leak into tests that run later.
    void TearDown() override { SetNowClock(nullptr); }

    // Evaluates a date operator against a single date answer. Earlier dates are cleared on each
    // call, so the calls are independent of one another; an empty date leaves the question
    // unanswered.
    bool Check(int op, const std::string& n, std::optional<TDateTime> date) {
        answers.Clear(30);
        if (date) {
            answers.WriteDate(30, 300, *date);
        }
        // The date is read from the question's date box.
        TAnswerDateExpression expression;
        expression.SetQuestionID(30);
        expression.SetAnswerID(300);
        expression.Operator = static_cast<TComparisonOperator>(op);
        expression.N = n;
        return Evaluate(expression);
    }
};

TDateTime At(int y, int m, int d, int h = 0, int n = 0) {
    return EncodeDateTime(y, m, d, h, n, 0, 0);
}

// A fixed date is passed in N as the text of its day number, with the time of day as the fraction.
// This is the form that operators 8 to 13 convert back.
std::string Num(TDateTime value) {
    return FloatToStr(value);
}

TEST_F(DateExpressionTest, ComparisonsWithAFixedDate) {
    struct TCase {
        int Op;
        std::string N;
        std::optional<TDateTime> Date;
        bool Expected;
    };
    const std::string may10 = Num(At(2024, 5, 10));
    const std::vector<TCase> cases{
        {8, may10, At(2024, 5, 9, 23), true},
        {8, may10, At(2024, 5, 10), false},
        {9, may10, At(2024, 5, 10), true},
        {10, may10, At(2024, 5, 10, 0, 1), true},
        {11, may10, At(2024, 5, 9), false},
        {8, may10, std::nullopt, false},
        // Equality drops the respondent's time of day and the hour of N.
        {12, may10, At(2024, 5, 10, 16, 45), true},
        {12, Num(At(2024, 5, 10, 12)), At(2024, 5, 10, 16, 45), true},
        {12, Num(At(2024, 5, 10, 12, 30)), At(2024, 5, 10, 16, 45), false}, // N keeps its minutes
        {12, may10, At(2024, 5, 11), false},
        {13, may10, At(2024, 5, 11), true},
        {13, may10, std::nullopt, false},
        {14, "", At(2024, 5, 11), true},
        {14, "", std::nullopt, false},
        {15, "", std::nullopt, true},
    };
    // The three equality cases on 10 May differ in what is left of N. The answer of 16:45 is cut
    // to midnight. N at 12:00 loses its hour and also becomes midnight, so they match; N at 12:30
    // becomes 00:30, so they do not.
    for (const TCase& c : cases) {
        EXPECT_EQ(Check(c.Op, c.N, c.Date), c.Expected) << c.Op << " " << c.N;
    }
}

TEST_F(DateExpressionTest, PeriodsRelativeToNow) {
    struct TCase {
        int Op;
        std::string N;
        std::optional<TDateTime> Date;
        bool Expected;
    };
    // The dates built from testNow are computed here, after SetUp has set it. For operator 34, 40
    // days are 40 / 30.4375 = 1.31, so 1 whole month, which is less than 2; 70 days are 2.30, so 2
    // whole months, which is not. For operator 27, 1.5 days count as 1 whole day, which is not
    // more than 1.
    const std::vector<TCase> cases{
        // 26 / 27: whole days between now and a date not after now.
        {26, "1", At(2024, 5, 15, 9), true},
        {26, "1", testNow - 1.0, false},
        {26, "1", At(2024, 5, 15, 15), false}, // later than now
        {27, "1", testNow - 3.0, true},
        {27, "1", testNow - 1.5, false},
        {27, "1", testNow + 3.0, false},
        {26, "1", std::nullopt, false},
        // 34: whole months of 30.4375 days.
        {34, "2", testNow - 40.0, true},
        {34, "2", testNow - 70.0, false},
        // 28: the day of now moved back n days.
        {28, "0", At(2024, 5, 15, 1), true},
        {28, "0", At(2024, 5, 14, 23), false},
        {28, "1", At(2024, 5, 14, 23), true},
        {28, "0", At(2023, 5, 16), false}, // same day of the year, another year
        // 29: the ISO week of now moved back n weeks.
        {29, "0", At(2024, 5, 13), true},
        {29, "0", At(2024, 5, 19, 23), true},
        {29, "0", At(2024, 5, 20), false},
        {29, "1", At(2024, 5, 8), true},
        // 30, 31: month and year.
        {30, "0", At(2024, 5, 1), true},
        {30, "0", At(2024, 4, 30), false},
        {30, "1", At(2024, 4, 30), true},
        {31, "0", At(2024, 1, 1), true},
        {31, "1", At(2023, 12, 31), true},
        {31, "1", At(2024, 12, 31), false},
        // 32, 33: quarters and halves of the year.
        {32, "0", At(2024, 4, 1), true},
        {32, "0", At(2024, 6, 30), true},
        {32, "0", At(2024, 3, 31), false},
        {32, "0", At(2023, 5, 1), false},
        {32, "1", At(2024, 3, 31), true},
        {32, "2", At(2023, 12, 1), true},
        {33, "0", At(2024, 1, 1), true},
        {33, "0", At(2024, 7, 1), false},
        {33, "1", At(2023, 7, 1), true},
        {28, "0", std::nullopt, false},
        {32, "0", std::nullopt, false},
    };
    // Quarters and halves first move now back by 3 or 6 months per unit and then compare the
    // period and its year. With n = 2, operator 32 goes from 15 May 2024 to 15 November 2023, so 1
    // December 2023 is in the same quarter. With n = 1, operator 33 reaches the same November day,
    // and 1 July 2023 is in its half-year.
    for (const TCase& c : cases) {
        EXPECT_EQ(Check(c.Op, c.N, c.Date), c.Expected) << c.Op << " " << c.N;
    }
}

TEST_F(DateExpressionTest, MonthsBackKeepTheDayOrTakeTheLastOne) {
    // February 2024 has 29 days, so one month back from 31 March must stop at 29 February. If the
    // extra days ran over into March, the check with 10 February would fail.
    testNow = At(2024, 3, 31, 10);
    EXPECT_TRUE(Check(30, "1", At(2024, 2, 10)));
    EXPECT_TRUE(Check(32, "1", At(2023, 12, 31))); // 31 March less 3 months: 31 December
}

TEST_F(DateExpressionTest, WeeksAcrossTheTurnOfTheYearBelongToTheirIsoYear) {
    // This day is a Tuesday, and its week runs from Monday 30 December to Sunday 5 January.
    // Pairing the week number with the calendar year would give week 1 of 2024 and wrongly accept
    // 2 January 2024.
    testNow = At(2024, 12, 31, 10); // ISO week 1 of 2025
    EXPECT_TRUE(Check(29, "0", At(2025, 1, 2)));
    EXPECT_TRUE(Check(29, "0", At(2024, 12, 30)));
    EXPECT_FALSE(Check(29, "0", At(2024, 1, 2))); // week 1 of 2024
}

TEST_F(DateExpressionTest, ConversionOfNAndInvalidOperators) {
    // N is read only with a date, except for the quarter and half-year, whose month comes first.
    EXPECT_FALSE(Check(28, "x", std::nullopt));
    EXPECT_FALSE(Check(26, "x", std::nullopt));
    EXPECT_THROW(Check(32, "x", std::nullopt), EConvertError);
    EXPECT_THROW(Check(33, "1.5", std::nullopt), EConvertError); // an integer for 28 to 33
    EXPECT_THROW(Check(28, "x", At(2024, 5, 15)), EConvertError);
    // Operator 26 accepts a fraction in N: 1.2 days count as 1 whole day, which is less than 1.5.
    // If N were cut to 1, the result would be false.
    EXPECT_TRUE(Check(26, "1.5", testNow - 1.2));
    // The operator 4 is valid for text, where it means contain, but is refused for a date. A valid
    // date and N are supplied so that nothing else can raise first.
    for (int op : {0, 4, 16, 24, 25, 35}) {
        EXPECT_EQ(RaisedMessage([&] { Check(op, "0", At(2024, 5, 15)); }),
                  "Invalid Operator in TAnswerDateExpression")
            << op;
    }
}

// ---- Columns, and/or nodes, clones, the factory ----------------------------------------------

TEST_F(ExpressionTest, ColumnComparesItsCellTextAndOwnsItsColumn) {
    answers.Write(42, 420, "Grenoble");
    TOneColumnViewExpression expression;
    // The expression owns a column object from the start, and this call sets up that object in
    // place through the reference instead of handing over a new one.
    QuestionColumn(expression.Column(), 42);
    expression.Operator = coContain;
    expression.Value = "noble";
    EXPECT_TRUE(Evaluate(expression));

    const auto clone = expression.Clone();
    const auto& copy = static_cast<const TOneColumnViewExpression&>(*clone);
    // The clone needs a column of its own with the same settings; if both used one object,
    // changing the column of one expression would change the other.
    EXPECT_NE(&copy.Column(), &expression.Column());
    EXPECT_EQ(copy.Column().GetQuestionID(), 42);
    EXPECT_TRUE(Evaluate(copy));
    // Equal only to an expression that holds the very same column.
    EXPECT_TRUE(expression.IsEqual(&expression));
    EXPECT_FALSE(expression.IsEqual(&copy));
}

TEST_F(ExpressionTest, ComplexNodesShortCircuit) {
    TAnswerBoolExpression invalid; // raises when evaluated
    invalid.Operator = GreaterThan;
    // Builds a node whose right side raises as soon as it is evaluated. A node that returns a
    // result therefore proves that the right side was skipped. Operator 0 is "and", 1 is "or".
    const auto node = [&](uint8_t op, bool left) {
        auto complex = std::make_unique<TComplexExpression>(op);
        if (left) {
            complex->SetE1(std::make_unique<TAlwaysTrueExpression>());
        } else {
            auto no = std::make_unique<TAnswerBoolExpression>();
            no->Value = true; // answer 0 of question 0 is never chosen
            complex->SetE1(std::move(no));
        }
        // The node takes ownership of its children, so each one gets its own copy of the raising
        // expression.
        complex->SetE2(invalid.Clone());
        return complex;
    };
    EXPECT_FALSE(Evaluate(*node(0, false)));
    EXPECT_TRUE(Evaluate(*node(1, true)));
    EXPECT_THROW(Evaluate(*node(0, true)), EInvalidOperator);
    EXPECT_THROW(Evaluate(*node(1, false)), EInvalidOperator);

    // With "and" and a true left side the right side is needed, and an absent one raises instead
    // of counting as true or false.
    TComplexExpression incomplete(0);
    incomplete.SetE1(std::make_unique<TAlwaysTrueExpression>());
    EXPECT_THROW(Evaluate(incomplete), Exception);
}

TEST_F(ExpressionTest, IsEqualComparesClassAndFields) {
    TAnswerTextExpression a;
    a.SetQuestionID(1);
    a.Value = "x";
    const auto b = a.Clone();
    EXPECT_TRUE(a.IsEqual(b.get()));
    EXPECT_FALSE(a.IsEqual(nullptr));
    TAnswerFloatExpression asFloat;
    asFloat.SetQuestionID(1);
    EXPECT_FALSE(a.IsEqual(&asFloat));
    // Equality of expressions compares the stored value exactly, so "x" and "X" differ here even
    // though the coEqual operator would treat them as the same text.
    static_cast<TAnswerTextExpression&>(*b).Value = "X";
    EXPECT_FALSE(a.IsEqual(b.get()));

    TAdressBookFieldExpression f;
    f.B = 3;
    const auto g = f.Clone();
    EXPECT_TRUE(f.IsEqual(g.get()));
    static_cast<TAdressBookFieldExpression&>(*g).B = 4;
    EXPECT_FALSE(f.IsEqual(g.get()));

    TComplexExpression x(1), y(1);
    EXPECT_FALSE(x.IsEqual(&y)); // absent children make nodes unequal
    x.SetE1(std::make_unique<TAlwaysTrueExpression>());
    // Cloning a node copies its children, and equality descends into them, so the clone is equal
    // although its children are different objects. The node y has the same operator and left side
    // and differs only on the right.
    x.SetE2(a.Clone());
    const auto z = x.Clone();
    EXPECT_TRUE(x.IsEqual(z.get()));
    y.SetE1(std::make_unique<TAlwaysTrueExpression>());
    y.SetE2(std::make_unique<TAlwaysTrueExpression>());
    EXPECT_FALSE(x.IsEqual(&y));
}

// Cloning this class yields a plain TSimpleExpression, which keeps the operator but has no place
// for the question or N. Code that needs those two after a clone must not rely on such an object.
TEST_F(ExpressionTest, BaseClassesCloneAsASimpleExpressionAndDoNotEvaluate) {
    TAnswerFloatExpression number;
    number.Operator = coGreaterThanNum;
    number.SetQuestionID(10);
    number.N = "3";
    const auto clone = number.Clone();
    EXPECT_EQ(clone->ClassName(), "TSimpleExpression");
    EXPECT_EQ(static_cast<const TSimpleExpression&>(*clone).Operator, coGreaterThanNum);
    EXPECT_THROW(Evaluate(number), Exception);
    EXPECT_THROW(Evaluate(*clone), Exception);
}

TEST_F(ExpressionTest, FactoryMakesEveryStoredClassByExactName) {
    // The name TAnswerListExpression is still accepted on reading but produces the text class, so
    // the object reports a different class name from the one requested.
    const std::vector<std::pair<std::string, std::string>> names{
        {"TAlwaysTrueExpression", "TAlwaysTrueExpression"},
        {"TAdressBookFieldExpression", "TAdressBookFieldExpression"},
        {"TAnswerBoolExpression", "TAnswerBoolExpression"},
        {"TAnswerTextExpression", "TAnswerTextExpression"},
        {"TAnswerListExpression", "TAnswerTextExpression"},
        {"TAnswerFloatExpression", "TAnswerFloatExpression"},
        {"TComplexExpression", "TComplexExpression"},
        {"TOneColumnViewExpression", "TOneColumnViewExpression"},
        {"TAnswerDateExpression", "TAnswerDateExpression"},
        {"TAnswerNumericExpression", "TAnswerNumericExpression"},
    };
    for (const auto& [name, made] : names) {
        const auto expression = CreateExpressionByClassName(name);
        ASSERT_NE(expression, nullptr) << name;
        EXPECT_EQ(expression->ClassName(), made);
    }
    // Names are matched with case, and the base classes cannot be created by name. A refusal is a
    // null pointer, not an exception, so the caller has to test for it.
    for (const char* name : {"TSimpleExpression", "TAnswerExpression", "talwaystrueexpression", "nil", "",
                             "TObjectCollection"}) {
        EXPECT_EQ(CreateExpressionByClassName(name), nullptr) << name;
    }
}

// ---- Save form ------------------------------------------------------------------------------

using streambytes::LoadEncoded;
using streambytes::Strs;
using streambytes::WrittenEncoded;

TEST_F(ExpressionTest, SaveFormsAreTheClassLevelsInOrder) {
    TAdressBookFieldExpression field;
    field.Operator = coContain;
    field.FieldNumber = 3;
    field.Value = "x&y";
    field.B = -1;
    // Each class level writes a star, its number of keys and then the keys in alphabetical order,
    // with the base level first. Text with a special character takes the & form, where the
    // ampersand itself is written as its character code 38.
    EXPECT_EQ(WrittenEncoded(field), Strs({"*", "1", "O=4", "*", "3", "A=3", "B=-1", "V=&x&38;y"}));

    TAnswerBoolExpression chosen;
    chosen.SetQuestionID(12);
    chosen.SetAnswerID(34);
    chosen.Value = true;
    // Three levels appear here: the operator, the answer and question IDs, and the value. True is
    // stored as -1.
    EXPECT_EQ(WrittenEncoded(chosen), Strs({"*", "1", "O=0", "*", "2", "A=34", "Q=12", "*", "1", "V=-1"}));

    TAnswerNumericExpression number;
    number.Operator = coEqualNum;
    number.SetQuestionID(7);
    number.N = "1.5";
    EXPECT_EQ(WrittenEncoded(number), Strs({"*", "1", "O=12", "*", "2", "A=0", "Q=7", "*", "1", "N=$1.5"}));

    TOneColumnViewExpression column;
    QuestionColumn(column.Column(), 9);
    column.Value = "v";
    column.I = 2;
    EXPECT_EQ(WrittenEncoded(column), Strs({"*", "1", "O=0", "*", "3", "D=-1", "F=$v", "I=2", // own levels
                                            "*", "5", "A=0", "I=0", "Q=9", "T=4", "W=0"}));   // the column

    TComplexExpression node(1);
    node.SetE1(std::make_unique<TAlwaysTrueExpression>());
    // Both children are flagged with -1 although the second is absent; it is written as the name
    // "nil". The reader can therefore expect one class name per flag. The first child adds nothing
    // after its name because its own form is empty.
    EXPECT_EQ(WrittenEncoded(node),
              Strs({"*", "3", "E1=-1", "E2=-1", "O=1", "$TAlwaysTrueExpression", "$nil"}));

    EXPECT_TRUE(WrittenEncoded(TAlwaysTrueExpression{}).empty());
}

TEST_F(ExpressionTest, SaveFormsReadBack) {
    std::vector<std::unique_ptr<TExpression>> saved;
    {
        auto field = std::make_unique<TAdressBookFieldExpression>();
        field->Operator = coNOTContainedIN;
        field->FieldNumber = 100;
        field->Value = "\x07\xC3\xA9";
        field->B = 7;
        saved.push_back(std::move(field));
        auto text = std::make_unique<TAnswerTextExpression>();
        text->SetQuestionID(5);
        text->SetAnswerID(6);
        text->Value = "a,b";
        saved.push_back(std::move(text));
        auto date = std::make_unique<TAnswerDateExpression>();
        date->Operator = coCurrentWeek;
        date->N = "2";
        saved.push_back(std::move(date));
        auto node = std::make_unique<TComplexExpression>(0);
        // Indexes 0 and 1 depend on the order of the pushes above. Clones are used because the
        // list keeps its own objects for the loop that follows.
        node->SetE1(saved[0]->Clone());
        node->SetE2(saved[1]->Clone());
        saved.push_back(std::move(node));
    }
    for (const auto& expression : saved) {
        const auto read = CreateExpressionByClassName(expression->ClassName());
        EXPECT_EQ(LoadEncoded(WrittenEncoded(*expression), *read), 0);
        EXPECT_TRUE(expression->IsEqual(read.get())) << expression->ClassName();
    }

    // This class is checked field by field and left out of the loop above: IsEqual demands the
    // very same column object, so an expression read back would not be equal to the one saved.
    TOneColumnViewExpression column;
    QuestionColumn(column.Column(), 9);
    column.Value = "v";
    column.I = 2;
    TOneColumnViewExpression readColumn;
    LoadEncoded(WrittenEncoded(column), readColumn);
    EXPECT_EQ(readColumn.Column().GetQuestionID(), 9);
    EXPECT_EQ(readColumn.Value, "v");
    EXPECT_EQ(readColumn.I, 2);
}

TEST_F(ExpressionTest, LoadingDefaultsAndDecimalCommas) {
    TAnswerNumericExpression number;
    // The operator 300 does not fit in a byte and is reduced by 256 to 44, without an error. The
    // answer level has zero keys, so its IDs take the default 0, and the decimal comma in N
    // becomes a point.
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "O=300", "*", "0", "*", "1", "N=$1,5"}), number), 0);
    EXPECT_EQ(number.Operator, 44); // kept in one byte
    EXPECT_EQ(number.GetQuestionID(), 0);
    EXPECT_EQ(number.GetQuestionIDText(), "0");
    EXPECT_EQ(number.N, "1.5");

    // Without D the column's body is not read.
    TOneColumnViewExpression column;
    EXPECT_EQ(LoadEncoded(Strs({"*", "0", "*", "1", "F=$x"}), column), 0);
    EXPECT_EQ(column.Value, "x");
    // A key of its own, or of the column's body, that does not read leaves the whole expression
    // as it was.
    const TBytes kept = WrittenEncoded(column);
    // The three forms fail at different depths: at a later key of the expression's own level, at
    // the flag D, and inside the column's body after the expression's own keys have been read
    // without error.
    for (const auto& own : {Strs({"*", "2", "F=$y", "I=x"}), Strs({"*", "2", "D=x", "F=$y"}),
                            Strs({"*", "2", "D=-1", "F=$y", "*", "2", "I=x", "T=7"})}) {
        // A readable operator level comes before the bad part. The operator staying at coEqual
        // shows that levels already read are held back until the whole form has been read.
        TBytes form = Strs({"*", "1", "O=4"});
        form.insert(form.end(), own.begin(), own.end());
        EXPECT_THROW(LoadEncoded(form, column), EConvertError);
        EXPECT_EQ(column.Operator, coEqual);
        EXPECT_EQ(column.Value, "x");
        EXPECT_EQ(WrittenEncoded(column), kept);
    }

    // Children are read only when flagged; "nil" leaves them absent.
    TComplexExpression node;
    EXPECT_EQ(LoadEncoded(Strs({"*", "2", "E1=-1", "O=1", "$nil"}), node), 0);
    EXPECT_EQ(node.Operator, 1);
    EXPECT_EQ(node.E1(), nullptr);
    EXPECT_EQ(node.E2(), nullptr);
}

TEST_F(ExpressionTest, LoadingRefusesUnknownChildrenAndEndlessNesting) {
    // A child of an unknown class is an error, unlike "nil", because the reader cannot tell where
    // the body of an unknown class would end.
    TComplexExpression node;
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "E1=-1", "$TMystery"}), node), EReadError);

    // Each pass wraps the current tree in a new parent, so after the loop this variable holds the
    // outermost of 301 nodes. Reading recurses once per level, and the depth limit stops a form
    // like this before it can exhaust the stack.
    auto deepest = std::make_unique<TComplexExpression>(0);
    for (int i = 0; i < 300; ++i) {
        auto parent = std::make_unique<TComplexExpression>(0);
        parent->SetE1(std::move(deepest));
        deepest = std::move(parent);
    }
    TComplexExpression read;
    EXPECT_THROW(LoadEncoded(WrittenEncoded(*deepest), read), EReadError);
    // The guard is released after the failure: a shallow node reads again.
    TComplexExpression shallow;
    EXPECT_NO_THROW(LoadEncoded(Strs({"*", "1", "O=1"}), shallow));
}

TEST_F(ExpressionTest, TruncatedBodiesAreRefusedAndChangeNothing) {
    // Every cut of a body made of several records fails, and the expression read into keeps
    // what it held.
    TAnswerBoolExpression chosen;
    chosen.Operator = coDifferent;
    chosen.SetQuestionID(12);
    chosen.SetAnswerID(13);
    chosen.Value = true;
    auto text = std::make_unique<TAnswerTextExpression>();
    text->Operator = coDifferent;
    text->SetQuestionID(5);
    text->SetAnswerID(6);
    text->Value = "v";
    auto number = std::make_unique<TAnswerNumericExpression>();
    number->Operator = coDifferent;
    number->SetQuestionID(7);
    number->N = "2.5";
    auto field = std::make_unique<TAdressBookFieldExpression>();
    field->Operator = coDifferent;
    field->FieldNumber = 4;
    field->Value = "w";
    std::vector<std::unique_ptr<TExpression>> held;
    held.push_back(chosen.Clone());
    held.push_back(std::move(text));
    held.push_back(std::move(number));
    held.push_back(std::move(field));
    auto node = std::make_unique<TComplexExpression>(1);
    node->SetE1(held[0]->Clone());
    node->SetE2(held[3]->Clone());
    held.push_back(std::move(node));
    for (const auto& expression : held) {
        // Read over an expression of the same class holding other values.
        const auto other = CreateExpressionByClassName(expression->ClassName());
        // The complete form is loaded first, which fills all the levels of the target, and then
        // some fields are changed. The snapshot has to be taken after those changes, since it is
        // the state that failed loads must preserve.
        ASSERT_EQ(LoadEncoded(WrittenEncoded(*expression), *other), 0);
        if (auto* simple = dynamic_cast<TSimpleExpression*>(other.get())) {
            simple->Operator = coEqual;
        } else if (auto* complex = dynamic_cast<TComplexExpression*>(other.get())) {
            complex->Operator = 0;
            complex->SetE1(std::make_unique<TAlwaysTrueExpression>());
        }
        if (auto* withAnswer = dynamic_cast<TAnswerExpression*>(other.get())) {
            withAnswer->SetQuestionID(99);
        }
        const TBytes kept = WrittenEncoded(*other);
        const TBytes bytes = WrittenEncoded(*expression);
        // Tries each length from 0 to one byte short of the full form, so cuts fall inside keys,
        // between keys and between levels. An empty body has to be refused as well.
        for (size_t size = 0; size < bytes.size(); ++size) {
            EXPECT_THROW(LoadEncoded(TBytes(bytes.begin(), bytes.begin() + static_cast<long>(size)), *other),
                         Exception)
                << expression->ClassName() << " " << size;
            // Checked after each cut because the same target is used for all of them; a change
            // made by one failed load would otherwise be carried into the following ones.
            EXPECT_EQ(WrittenEncoded(*other), kept) << expression->ClassName() << " " << size;
        }
    }

    // A child whose flag is absent is absent after the load, also when read over a node that had one.
    TComplexExpression filled(1);
    filled.SetE1(std::make_unique<TAlwaysTrueExpression>());
    filled.SetE2(std::make_unique<TAlwaysTrueExpression>());
    // The flag E2 is missing from this form, so the load has to remove the second child the node
    // already had; merging the form into the old content would leave it in place.
    EXPECT_EQ(LoadEncoded(Strs({"*", "2", "E1=-1", "O=0", "$TAlwaysTrueExpression"}), filled), 0);
    EXPECT_EQ(filled.Operator, 0);
    EXPECT_NE(filled.E1(), nullptr);
    EXPECT_EQ(filled.E2(), nullptr);
}

} // namespace
} // namespace oxbrow
