#include "survey/Formula.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "items/QuestionFamilies.h"
#include "respondents/AnswerIntake.h"
#include "respondents/FieldView.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "styling/LogicAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/FormulaColumn.h"
#include "survey/ScriptLanguage.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnswers.h"
#include "tests/support/FuzzTargets.h"
#include "tests/support/TestItemTables.h"

namespace oxbrow {

namespace {

using namespace streambytes;

TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Formulas over real field views of a respondent: typed numbers 12 and 13 (boxes 120, 130), an open
// question 40 (box 400), a computed variable 14 whose own formula divides by zero, and the
// respondent's surname.
class FormulaTest : public ::testing::Test {
protected:
    FormulaTest() {
        answers.AddOpenQuestion(12, {120}, "TOpenNumericQuestionItem");
        answers.AddOpenQuestion(13, {130}, "TOpenNumericQuestionItem");
        answers.AddOpenQuestion(40, {400});
        TQuestionItem& failing = answers.AddQuestion(14, "TComputedVariableQuestionItem");
        auto* attribute =
            dynamic_cast<TFormulaAttribute*>(failing.Attributes().FindAttribute("TFormulaAttribute"));
        auto& own = dynamic_cast<TFormula&>(attribute->Formula());
        own.F = {"1 / 0"};
        own.R = 1;
    }

    // A column of the type showing the cell text: a numeric-value column over the typed number
    // (its box holding the text, or no answer for an empty one), or the respondent's surname.
    std::unique_ptr<TFieldView> Column(uint8_t type, std::u16string cell, int32_t question = 12) {
        if (type != fvtNumericValue) {
            answers.Status.Respondent().Surname = WideToMarkedUTF8(cell);
            return std::make_unique<TFieldView>(type, 0, 0, 0);
        }
        if (cell.empty())
            answers.Clear(question);
        else
            answers.Write(question, question * 10, WideToUtf8(cell));
        return std::make_unique<TFieldView>(type, 3, question, 0);
    }

    // Evaluates as text: "code:text".
    std::string Text(TFormula& formula, bool skip = false) {
        int code = -1;
        std::u16string text;
        formula.EvaluateAsText(&answers.Status, nullptr, answers.Items.Questions, answers.Items.Answers, skip,
                               code, text);
        return std::to_string(code) + ":" + WideToUtf8(text);
    }
    std::pair<int, double> Number(TFormula& formula) {
        int code = -1;
        double number = -1;
        formula.EvaluateAsNumber(&answers.Status, nullptr, answers.Items.Questions, answers.Items.Answers,
                                 false, code, number);
        return {code, number};
    }

    TTestAnswers answers;
};

} // namespace

TEST_F(FormulaTest, AFormulaWithoutColumnsBuildsAFunctionWithoutParameters) {
    TFormula formula;
    formula.F = {"1+2"};
    EXPECT_EQ("function __f__  : Variant;\r\nbegin\r\nResult :=1+2;\r\nend;\r\nbegin\r\nend.\r\n",
              formula.BuildScriptText());
    EXPECT_FALSE(formula.Compiled());
    auto [code, number] = Number(formula);
    EXPECT_EQ(0, code);
    EXPECT_EQ(3, number);
    EXPECT_TRUE(formula.Compiled());
}

TEST_F(FormulaTest, ColumnTagsBecomeParameters) {
    TFormula formula;
    formula.AddColumn("a", Column(9, u"4"));
    answers.Status.Respondent().Surname = "x";
    formula.AddColumn("b", std::make_unique<TFieldView>(fvtRespondent, 0, 7, 8));
    const std::string tag0 =
        "<#MergeField FieldViewType=9 FieldOrderIndex=3 IDQuestionItem=12 IDAnswerItem=0>";
    const std::string tag1 =
        "<#MergeField FieldViewType=1 FieldOrderIndex=0 IDQuestionItem=7 IDAnswerItem=8>";
    EXPECT_EQ(tag0, MergeFieldTag(static_cast<const TFormulaColumn&>(*formula.Columns().ObjectAt(0))));
    formula.F = {tag0 + " * 2", tag1 + " + Text(" + tag0 + ")"};
    EXPECT_EQ("function __f__ (const v0, v1 : Variant) : Variant;\r\nbegin\r\nResult :=v0 * 2;\r\n"
              "Result :=v1 + Text(v0);\r\nend;\r\nbegin\r\nend.\r\n",
              formula.BuildScriptText());
    // The last assignment gives the result; the numeric column came in as a number.
    EXPECT_EQ("0:x4", Text(formula));
}

TEST_F(FormulaTest, ColumnValuesAreNumbersOnlyForNumericColumnsWithText) {
    TFormula formula;
    formula.AddColumn("n", Column(9, u"2.5"));
    formula.AddColumn("t", Column(1, u"2.5"));
    formula.AddColumn("e", Column(9, u"", 13));
    formula.F = {"Text(VarType(v0)) + ' ' + Text(VarType(v1)) + ' ' + Text(VarType(v2))"};
    EXPECT_EQ("0:5 256 256", Text(formula));
    // Texts travel as UTF-8 and come back as wide text.
    TFormula utf;
    utf.AddColumn("t", Column(1, u"\u00e9t\u00e9"));
    utf.F = {"v0 + '!'"};
    EXPECT_EQ("0:\u00e9t\u00e9!", Text(utf));
}

// A stored line in the code page, marked or in ASCII meets the column values (UTF-8) as one text,
// and the text functions count its characters.
TEST_F(FormulaTest, StoredLinesOfEitherFormMeetTheColumnTexts) {
    const struct {
        const char* Line;
        std::u16string Cell;
        const char* Expected;
    } cases[] = {
        {"'Tr\xE8s bien'", u"", "0:Tr\u00e8s bien"},
        {"\x07'Tr\xC3\xA8s bien'", u"", "0:Tr\u00e8s bien"},
        {"IF(v0 = '\xE9t\xE9', 'yes', 'no')", u"\u00e9t\u00e9", "0:yes"},
        {"\x07IF(v0 = '\xC3\xA9t\xC3\xA9', 'yes', 'no')", u"\u00e9t\u00e9", "0:yes"},
        {"IF(v0 = 'ete', 'yes', 'no')", u"\u00e9t\u00e9", "0:no"},
        {"LEFT(v0, 1) + '|' + RIGHT(v0, 1) + '|' + Text(Length(v0))", u"\u00e9t\u00e9", "0:\u00e9|\u00e9|3"},
        {"Extract(v0, 1, 1) + Copy('\xE0\xE9', 2, 1)", u"\u00e9t\u00e9", "0:t\u00e9"},
    };
    for (const auto& c : cases) {
        TFormula formula;
        formula.AddColumn("t", Column(1, c.Cell));
        formula.F = {c.Line};
        EXPECT_EQ(Text(formula), c.Expected) << c.Line;
    }
}

TEST_F(FormulaTest, FailuresBecomeStatusCodes) {
    // A numeric column whose text is not a number: the computed variable's own failure.
    EXPECT_EQ(u"#DIV#", TFieldView(fvtNumericValue, 3, 14, 0)
                            .GetFormulaCellText(nullptr, &answers.Status, answers.Items.Questions,
                                                answers.Items.Answers, false));
    struct TCase {
        std::u16string Cell;
        uint8_t Type;
        int32_t Question;
        std::string Line;
        std::string Expected;
    } cases[] = {
        {u"0", 9, 12, "10 / v0", "2:"},
        {u"0", 9, 12, "10 div v0", "2:"},
        {u"", 9, 14, "v0 + 1", "3:"},   // a numeric column showing "#DIV#"
        {u"abc", 1, 0, "v0 * 2", "3:"}, // a text that does not convert in an operation
        {u"1", 1, 0, "1 +", "4:"},      // does not compile
        {u"1", 1, 0, "Sqrt(-1)", "5:"}, // any other error
        {u"1", 1, 0, "AddYear('09/06/2024', 9223372036854775807)", "5:"}, // an argument out of range
        {u"1", 1, 0, "VarArrayCreate([0, 1], varVariant)", "3:"}, // the result does not convert to text
    };
    for (const TCase& c : cases) {
        TFormula formula;
        formula.AddColumn("c", Column(c.Type, c.Cell, c.Question));
        formula.F = {c.Line};
        EXPECT_EQ(c.Expected, Text(formula)) << c.Line;
    }
    TFormula text;
    text.F = {"'abc'"};
    EXPECT_EQ(std::make_pair(3, 0.0), Number(text));
    TFormula numeric;
    numeric.F = {"'1.5'"};
    EXPECT_EQ(std::make_pair(0, 1.5), Number(numeric));
}

TEST_F(FormulaTest, AFailedCompilationIsTriedAgainAtTheNextEvaluation) {
    TFormula formula;
    formula.F = {"1 +"};
    EXPECT_EQ("4:", Text(formula));
    EXPECT_FALSE(formula.Compiled());
    formula.F = {"1 + 1"};
    EXPECT_EQ("0:2", Text(formula));
    // Once compiled, the script stays as it is.
    formula.F = {"5"};
    EXPECT_EQ("0:2", Text(formula));
}

TEST_F(FormulaTest, SkipUnansweredReachesTheColumns) {
    TFormula formula;
    formula.AddColumn("c", std::make_unique<TFieldView>(fvtQuestion, 0, 40, 0));
    formula.F = {"v0 + '.'"};
    answers.Write(40, 400, "x");
    EXPECT_EQ("0:x.", Text(formula, true));
    // The text stays in the status, but the question is no longer listed as answered.
    answers.Status.AnsweredQuestions.clear();
    EXPECT_EQ("0:x.", Text(formula, false));
    EXPECT_EQ("0:.", Text(formula, true));
}

TEST_F(FormulaTest, SaveFormAndReadBack) {
    TFormula formula;
    formula.F = {"v0 + 1", "IF(v0 > 1, 'a b', 'c')"};
    formula.R = 2;
    formula.AddColumn("k1", Column(9, u"7"));

    TBytes expected;
    Str(expected, "*");
    Str(expected, "3");
    Str(expected, "F=$\"v0 + 1\",\"IF(v0 > 1, 'a b', 'c')\"");
    Str(expected, "FC=-1");
    Str(expected, "R=2");
    Str(expected, "$1");
    Str(expected, "$k1");
    for (const char* part : {"*", "5", "A=0", "I=3", "Q=12", "T=9", "W=95"})
        Str(expected, part);
    EXPECT_EQ(expected, WrittenEncoded(formula));

    TFormula loaded;
    EXPECT_EQ(0, LoadEncoded(expected, loaded));
    EXPECT_EQ(formula.F, loaded.F);
    EXPECT_EQ(2, loaded.R);
    ASSERT_EQ(1, loaded.Columns().Count());
    EXPECT_EQ("k1", loaded.Columns().KeyAt(0));
    EXPECT_EQ("<#MergeField FieldViewType=9 FieldOrderIndex=3 IDQuestionItem=12 IDAnswerItem=0>",
              MergeFieldTag(static_cast<const TFormulaColumn&>(*loaded.Columns().ObjectAt(0))));
    EXPECT_FALSE(loaded.Compiled());
    EXPECT_EQ("0:a b", Text(loaded));

    // Without FC the columns are not read.
    TBytes noColumns;
    Str(Str(Str(noColumns, "*"), "1"), "F=$2");
    TFormula partial;
    partial.AddColumn("old", Column(1, u"x"));
    EXPECT_EQ(0, LoadEncoded(noColumns, partial));
    EXPECT_EQ(TStringList{"2"}, partial.F);
    EXPECT_EQ(0, partial.R);
    EXPECT_EQ(1, partial.Columns().Count());

    // A malformed stream raises.
    TBytes bad;
    Str(Str(Str(bad, "*"), "1"), "FC=-1");
    Str(bad, "$x");
    TFormula broken;
    EXPECT_THROW(LoadEncoded(bad, broken), EConvertError);
    // ... and leaves the formula read into as it was, whichever part of it does not read.
    for (const TBytes& damaged :
         {bad, Join({Strs({"*", "3", "F=$2", "FC=-1", "R=3", "$2", "$a"}), Strs({"*", "1", "T=9", "$b"}),
                     Strs({"*", "2", "I=x", "T=9"})})}) {
        const TBytes kept = WrittenEncoded(partial);
        EXPECT_THROW(LoadEncoded(damaged, partial), EConvertError);
        EXPECT_EQ(kept, WrittenEncoded(partial));
    }
}

TEST_F(FormulaTest, ColumnsReadAsFieldViewsKeepTheirStoredBody) {
    const TBytes body = Join({Strs({"*", "3", "F=$1+2", "FC=-1", "R=1", "$1", "$col"}),
                              Strs({"*", "5", "A=4", "I=2", "Q=12", "T=9", "W=95"})});
    TFormula formula;
    EXPECT_EQ(0, LoadEncoded(body, formula));
    EXPECT_EQ(body, WrittenEncoded(formula));
    EXPECT_EQ("<#MergeField FieldViewType=9 FieldOrderIndex=2 IDQuestionItem=12 IDAnswerItem=4>",
              MergeFieldTag(static_cast<const TFormulaColumn&>(*formula.Columns().ObjectAt(0))));
    EXPECT_EQ(body, WrittenEncoded(*formula.Clone()));

    // A column count that the data cannot hold, or a negative one, is refused before reading.
    TFormula tooMany;
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "FC=-1", "$1000000"}), tooMany), EReadError);
    TFormula negative;
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "FC=-1", "$-1"}), negative), EReadError);

    // Without a column class installed, a formula with columns cannot be read.
    const TFormulaColumnFactory installed = SetFormulaColumnFactory(nullptr);
    TFormula orphan;
    try {
        LoadEncoded(body, orphan);
        ADD_FAILURE() << "read without a column class";
    } catch (const Exception& e) {
        EXPECT_STREQ("No field view class is installed for TFormula", e.what());
    }
    SetFormulaColumnFactory(installed);
}

TEST_F(FormulaTest, CloneCopiesLinesKindAndColumnsButNotTheScript) {
    TFormula formula;
    formula.F = {"v0 * 3"};
    formula.R = 1;
    formula.AddColumn("k", Column(9, u"2"));
    EXPECT_EQ("0:6", Text(formula));
    std::unique_ptr<TFormula> copy = formula.Clone();
    EXPECT_FALSE(copy->Compiled());
    EXPECT_EQ(formula.F, copy->F);
    EXPECT_EQ(1, copy->R);
    ASSERT_EQ(1, copy->Columns().Count());
    EXPECT_EQ("k", copy->Columns().KeyAt(0));
    EXPECT_NE(formula.Columns().ObjectAt(0), copy->Columns().ObjectAt(0));
    EXPECT_EQ("0:6", Text(*copy));
}

TEST_F(FormulaTest, GetTextAndSetText) {
    TFormula formula;
    formula.SetText("1\r\n2");
    EXPECT_EQ((TStringList{"1", "2"}), formula.F);
    EXPECT_EQ("1\r\n2\r\n", formula.GetText());
}

TEST_F(FormulaTest, RegisteredInTheClassRegistry) {
    std::unique_ptr<TModelObject> object = CreateModelObject("TFormula");
    ASSERT_NE(nullptr, dynamic_cast<TFormula*>(object.get()));
    EXPECT_EQ("TFormula", object->ClassName());
}

TEST_F(FormulaTest, ErrorTextFollowsTheItemsHideErrorsAttribute) {
    // An item without the attribute gets one, UDC false, and shows the error tokens.
    TComputedVariableQuestionItem shown;
    TAttributeList& own = shown.Attributes();
    own.Delete(own.IndexOf("THideCVErrorsAttribute"));
    const int without = own.Count();
    const char16_t* tokens[] = {u"", u"#REF#", u"#DIV#", u"#CONVERT#", u"#SCRIPT#", u"#UNKNOWN#", u""};
    for (int code = 0; code <= 6; ++code)
        EXPECT_EQ(tokens[code], FormulaErrorText(shown, code)) << code;
    ASSERT_EQ(without + 1, own.Count());
    auto* added =
        dynamic_cast<THideCVErrorsAttribute*>(shown.Attributes().FindAttribute("THideCVErrorsAttribute"));
    ASSERT_NE(nullptr, added);
    EXPECT_FALSE(added->HE);
    EXPECT_FALSE(added->UDC);
    // HE with UDC: "0" for a numeric item, nothing otherwise; without UDC the attribute's text.
    for (bool numeric : {true, false}) {
        TComputedVariableQuestionItem item; // numeric when its formula gives a number
        auto* formula =
            dynamic_cast<TFormulaAttribute*>(item.Attributes().FindAttribute("TFormulaAttribute"));
        ASSERT_NE(nullptr, formula);
        dynamic_cast<TFormula&>(formula->Formula()).R = numeric ? 1 : 0;
        auto hide = std::make_unique<THideCVErrorsAttribute>();
        hide->HE = true;
        hide->UDC = true;
        THideCVErrorsAttribute& attribute = PutTestAttribute(item, std::move(hide));
        const int count = item.Attributes().Count();
        EXPECT_EQ(numeric ? u"0" : u"", FormulaErrorText(item, 2));
        attribute.UDC = false;
        attribute.PEC = u"n/a";
        EXPECT_EQ(u"n/a", FormulaErrorText(item, 2));
        EXPECT_EQ(count, item.Attributes().Count());
    }
}

TEST_F(FormulaTest, TwoThreadsEvaluateOneFormulaAtOnce) {
    TFormula formula;
    formula.AddColumn("a", Column(9, u"21"));
    formula.F = {"v0 * 2 + Length(Text(v0))"};
    // Each thread evaluates for a respondent of its own, over the same survey tables.
    TRespondentStatus one(1), two(2);
    for (TRespondentStatus* status : {&one, &two})
        SetOpenAnswer(*status, 12, 120, "21");
    std::atomic<int> wrong{0};
    auto run = [&](const TRespondentStatus* status) {
        for (int i = 0; i < 300; ++i) {
            int code = -1;
            double number = 0;
            formula.EvaluateAsNumber(status, nullptr, answers.Items.Questions, answers.Items.Answers, false,
                                     code, number);
            if (code != 0 || number != 44)
                ++wrong;
        }
    };
    std::thread first(run, &one), second(run, &two);
    first.join();
    second.join();
    EXPECT_EQ(0, wrong.load());
}

// A computed variable that reads itself, directly or through another, ends with code 5 at once,
// whichever column reads it and on however many threads; a formula that only reads such a
// variable is not part of the loop and gets the variable's error text.
TEST_F(FormulaTest, AFormulaThatReadsItselfEndsWithCodeFive) {
    const auto variable = [&](int32_t id, const char* line, uint8_t readType, int32_t reads) -> TFormula& {
        TQuestionItem& item = answers.AddQuestion(id, "TComputedVariableQuestionItem");
        auto& formula = dynamic_cast<TFormula&>(
            dynamic_cast<TFormulaAttribute&>(*item.Attributes().FindAttribute("TFormulaAttribute")).Formula());
        formula.F = {line};
        formula.R = 1;
        formula.AddColumn("c", std::make_unique<TFieldView>(readType, 0, reads, 0));
        return formula;
    };
    TFormula& self = variable(15, "v0 + 1", fvtNumericValue, 15);
    TFormula& selfText = variable(16, "v0", fvtQuestion, 16);
    TFormula& first = variable(17, "v0 * 2", fvtNumericValue, 18);
    TFormula& second = variable(18, "v0 + 1", fvtQuestion, 17);
    for (TFormula* formula : {&self, &selfText, &first, &second}) {
        EXPECT_EQ(Text(*formula), "5:");
        EXPECT_EQ(Number(*formula).first, 5);
    }
    TFormula reader;
    reader.AddColumn("c", std::make_unique<TFieldView>(fvtQuestion, 0, 15, 0));
    reader.F = {"v0"};
    EXPECT_EQ(Text(reader), "0:#UNKNOWN#");

    // Two threads entering the loop from either end: each ends, with code 5.
    TRespondentStatus one(1), two(2);
    std::atomic<int> wrong{0};
    auto run = [&](TFormula* formula, const TRespondentStatus* status) {
        for (int i = 0; i < 200; ++i) {
            int code = -1;
            double number = 0;
            formula->EvaluateAsNumber(status, nullptr, answers.Items.Questions, answers.Items.Answers, false,
                                      code, number);
            if (code != 5)
                ++wrong;
        }
    };
    std::thread left(run, &first, &one), right(run, &second, &two);
    left.join();
    right.join();
    EXPECT_EQ(0, wrong.load());
}

TEST_F(FormulaTest, RoutinesDeclaredInsideEachOtherEndWithTheScriptCode) {
    // A line may close the function and declare routines: 30,000 nested in each other.
    std::string line = "1; end; ";
    for (int i = 0; i < 30000; ++i)
        line += "procedure p" + std::to_string(i) + "; ";
    TFormula formula;
    formula.F = {line};
    EXPECT_EQ("4:", Text(formula));
}

TEST_F(FormulaTest, ManyColumnsBuildTheScriptInTimeLinearInItsText) {
    TFormula formula;
    std::string line = "0";
    for (int32_t n = 0; n < 20000; ++n) {
        formula.AddColumn("c" + std::to_string(n), std::make_unique<TFieldView>(fvtRespondent, 0, n, 0));
        line += " + " + MergeFieldTag(static_cast<const TFormulaColumn&>(*formula.Columns().ObjectAt(n)));
    }
    formula.F = {line, line};
    const auto start = std::chrono::steady_clock::now();
    const std::string text = formula.BuildScriptText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(std::string::npos, text.find("<#MergeField"));
    EXPECT_NE(std::string::npos, text.find("Result :=0 + v0 + v1 + v2 + "));
    EXPECT_NE(std::string::npos, text.find(", v19999 : Variant) : Variant;"));
}

TEST_F(FormulaTest, TagBeginningsFarFromAnyEndBuildTheScriptInOnePass) {
    // 50,000 tag beginnings, the first ">" after all of them, and one real tag at the end.
    TFormula formula;
    formula.AddColumn("c", std::make_unique<TFieldView>(fvtRespondent, 0, 7, 0));
    const std::string tag = MergeFieldTag(static_cast<const TFormulaColumn&>(*formula.Columns().ObjectAt(0)));
    std::string line = "'";
    for (int i = 0; i < 50000; ++i)
        line += "<#MergeField";
    line += ">' + " + tag;
    formula.F = {line};
    const auto start = std::chrono::steady_clock::now();
    const std::string text = formula.BuildScriptText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)); // hang guard
    EXPECT_NE(std::string::npos, text.find("<#MergeField>' + v0;"));
}

TEST(FormulaFuzzTarget, EveryRunOfItsSeedsEndsWithinItsBounds) {
    // Seeds of the fuzz target over formula texts, each whole and cut: what a line may build,
    // nest, repeat and call, against the limits that stop it.
    std::string parentheses = std::string(5000, '(') + "1" + std::string(5000, ')');
    std::string indexes = "'a'; Result := Result";
    for (int i = 0; i < 50000; ++i)
        indexes += "[1]";
    const std::string seeds[] = {
        "1+2",
        "IF(1 > 0, 'a', 'b')\nSI(0, 1, 2)",
        "1 div 0",
        "__f__ + 1",
        "''; while True do Result := Result + Result + 'x'",
        "0; while True do ;",
        "0; while Result < 1000 do Result := Result + Length(Format('%.99999x', [Result])) div 99999",
        "FormatFloat('" + std::string(100000, '0') + "', 1)",
        "Format('%.100000000d|%*d', [1, 5000000, 2])",
        "VarArrayCreate([0, 999999], varVariant); Result := VarArrayCreate([0, 999999], varVariant)",
        "1; end; procedure p; var a : array[1000, 1000] of Variant; begin end; function g : Integer; begin Result := 0",
        parentheses,
        indexes,
        "{ (* ' <",
    };
    for (const std::string& seed : seeds) {
        for (size_t cut : {seed.size(), seed.size() / 2, seed.size() - 1}) {
            const auto* data = reinterpret_cast<const uint8_t*>(seed.data());
            EXPECT_TRUE(fuzz::FormulaRunsWithinItsBounds(data, cut)) << seed.substr(0, 80) << " " << cut;
        }
    }
}

} // namespace oxbrow
