/*
 * Checks the script engine from the outside: script text goes into a TScript, and the value,
 * compile error or raised message that comes out is compared with expected text. Eval wraps one
 * expression in a function, CompileError stops after compiling, RunError runs the main block, and
 * Call runs a named function under a chosen work limit. These helpers turn failures into text, so
 * one string comparison covers success and error alike. Each helper call builds its own TScript,
 * so globals and compiled trees do not pass between checks. The clock and the random seed belong
 * to the process, and a test that changes them has to put them back.
 */
#include "survey/ScriptLanguage.h"

#include <gtest/gtest.h>

#include <chrono>

#include "Commun/DateTime.h"
#include "Commun/Random.h"
#include "survey/ScriptFunctions.h"

namespace oxbrow {

namespace {

// Compiles a script with the given lines.
bool CompileLines(TScript& script, const std::string& text) {
    // Lines() gives a reference to the script's own list, so this assignment replaces the whole
    // source text instead of adding to it.
    script.Lines() = SplitLines(text);
    // On false, the reason and the position stay in the script object, so callers must read
    // ErrorText and ErrorPos from the same object.
    return script.Compile();
}

// The text of an expression's value, "compile: <error>" or "error: <message>".
std::string Eval(const std::string& expression) {
    // A new object for every expression: the fixed name __f__ can be reused, and nothing one case
    // declares is visible to the next.
    TScript script;
    // The expression is pasted in as it stands, followed by ";" and a line break. The break
    // matters: in a case ending in a // comment, the comment swallows the ";" but stops at the
    // line end, and the last statement before end needs no ";".
    if (!CompileLines(script,
                      "function __f__  : Variant;\nbegin\nResult :=" + expression + ";\nend;\nbegin\nend."))
        return "compile: " + script.ErrorText();
    // AsString is inside the try as well, so a failure while turning the result into text is
    // reported like a failure of the run itself.
    try {
        return script.CallFunction("__f__", {}).AsString();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

// The compile error of a whole script ("" when it compiles).
std::string CompileError(const std::string& text) {
    // The conditional yields a std::string of its own, so the error text is copied out before the
    // local script is destroyed.
    TScript script;
    return CompileLines(script, text) ? "" : script.ErrorText();
}

// The message raised by running a whole script's main block.
std::string RunError(const std::string& text) {
    // Messages come back without the "error: " prefix that Eval and Call add, so expected texts
    // for this helper are the bare message. Only a compile failure is marked.
    TScript script;
    if (!CompileLines(script, text))
        return "compile: " + script.ErrorText();
    try {
        // Execute runs the main block only. A function declared in the text runs just when that
        // block calls it, which is why the recursion check has f(0) between begin and end.
        script.Execute();
    } catch (const std::exception& e) {
        return e.what();
    }
    // A run that ends normally needs a text of its own, or it could not be told from an exception
    // with an empty message.
    return "(no exception)";
}

// Both pointers refer to string literals, which live as long as the program, so the rows need no
// copies.
struct TCase {
    const char* Expression;
    const char* Expected;
};

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
// expression shows which row failed, since the line reported is the same for the whole table.
void CheckCases(std::initializer_list<TCase> cases) {
    for (const TCase& c : cases)
        EXPECT_EQ(c.Expected, Eval(c.Expression)) << c.Expression;
}

// The milliseconds are zero, so the texts made from this moment have no fraction to round: it
// shows as 05/03/2024 14:07:09.
TDateTime FixedNow() {
    return EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
}

} // namespace

// Some rows tell grouping apart: 2-3-4 is -5 from the left but would be 3 from the right, and
// 10/4*2 is 5 rather than 1.25. The sign of mod follows the dividend, so -7 mod 3 is -1. An
// integer sum past the 64-bit range goes on as a double instead of raising, unlike Inc.
TEST(ScriptLanguage, ArithmeticPrecedenceStringsAndComparisons) {
    // Logical operators work bitwise on integers and logically on booleans: 6 and 3 is 110 and
    // 011, giving 010 or 2, 6 xor 3 gives 101 or 5, and not 0 sets every bit, giving -1. With +,
    // two texts are joined, but a text and a number are added, so '1' + 2 is 3.
    CheckCases({
        {"1+2", "3"},
        {"2+3*4", "14"},
        {"(2+3)*4", "20"},
        {"2-3-4", "-5"},
        {"-3+1", "-2"},
        {"7/2", "3.5"},
        {"10/4*2", "5"},
        {"7 div 2", "3"},
        {"-7 mod 3", "-1"},
        {"1 + 2 * 3 - 4 / 2", "5"},
        {"$FF", "255"},
        {"1.5e2", "150"},
        {"0.1 + 0.2", "0.3"},
        {"9223372036854775807 + 1", "9.22337203685478E18"},
        {"'ab' + 'cd'", "abcd"},
        {"'it''s'", "it's"},
        {"'1' + 2", "3"},
        {"1 < 2", "True"},
        {"'a' < 'b'", "True"},
        {"'abc' = 'abc'", "True"},
        {"'10' = 10", "True"},
        {"2 <> 2", "False"},
        {"3 >= 3", "True"},
        {"3 <= 2", "False"},
        {"1 + 1 > 1", "True"},
        {"(1 = 1) and (2 = 3)", "False"},
        {"(1 = 1) et (2 = 2)", "True"},
        {"(1 = 2) or (2 = 2)", "True"},
        {"(1 = 2) ou (2 = 2)", "True"},
        {"1 OU 0", "1"},
        {"1 OR 0", "1"},
        {"6 ET 3", "2"},
        {"6 AND 3", "2"},
        {"not True", "False"},
        {"NON (1 = 2)", "True"},
        {"not 0", "-1"},
        {"non 0", "-1"},
        {"6 xor 3", "5"},
        {"1 shl 4", "16"},
        {"256 shr 4", "16"},
        {"3 in [1, 2, 3]", "True"},
        {"5 in [1..4]", "False"},
        {"Vrai", "True"},
        {"Faux", "False"},
        {"varString", "256"},
        {"<#MergeField x=1>", "#MergeField x=1"},
        {"{comment} 1 (* another *) + 1 // line", "2"},
    });
}

// The date rows rely on the process's formats being day/month/year with a point as decimal
// separator. Nothing here sets them, so a change of those defaults breaks these expectations
// without any change in the functions.
TEST(ScriptLanguage, FormulaFunctionsUnderBothNames) {
    // Neighbouring functions differ on purpose in the expected values. RoundTo takes halves away
    // from zero (2.5 to 3, -2.5 to -3) while Integer takes them to even (2.5 to 2, 3.5 to 4).
    // Extract counts from 0, so start 2 in 'abcdef' is c. DayWeek numbers Sunday 7 where DayOfWeek
    // gives 1. As a condition, the text 'True' picks the second value although the boolean True
    // picks the first. AddYear and AddMonth fall back to the last day of a shorter month.
    CheckCases({
        {"IF(1 > 0, 'a', 'b')", "a"},
        {"SI(0, 1, 2)", "2"},
        {"SI('0', 1, 2)", "2"},
        {"SI('oui', 1, 2)", "2"},
        {"SI('1', 1, 2)", "1"},
        {"IF('True', 1, 2)", "2"},
        {"IF(True, 1, 2)", "1"},
        {"IF(Null, 1, 2)", "2"},
        {"RIGHT('abcdef', 2)", "ef"},
        {"DROITE('abc', 9)", "abc"},
        {"LEFT('abcdef', 2)", "ab"},
        {"GAUCHE('abcdef', 0)", ""},
        {"SUBSTITUTE('a-b-c', '-', '+')", "a+b+c"},
        {"REMPLACER('aAa', 'a', 'x')", "xAx"},
        {"Extract('abcdef', 2, 3)", "cde"},
        {"Extrait('abc', 5, 2)", ""},
        {"RoundTo(2.5, 0)", "3"},
        {"ArrondiA(-2.5, 0)", "-3"},
        {"RoundTo(1.005, 2)", "1.01"},
        {"Integer(2.5)", "2"},
        {"Entier(3.5)", "4"},
        {"Integer('2.5')", "2"},
        {"Real('1.5') + 1", "2.5"},
        {"Reel(2)", "2"},
        {"Text(12) + 'x'", "12x"},
        {"Texte(1.5)", "1.5"},
        {"Power(2, 10)", "1024"},
        {"Puissance(9, 0.5)", "3"},
        {"Year('25/12/2024')", "2024"},
        {"Annee('25/12/2024 13:45:30')", "2024"},
        {"Month('25/12/2024')", "12"},
        {"Mois('05/03/2024')", "3"},
        {"Week('01/01/2021')", "53"},
        {"Semaine('04/01/2021')", "1"},
        {"DayYear('31/12/2024')", "366"},
        {"JourAnnee('01/02/2023')", "32"},
        {"DayMonth('25/12/2024')", "25"},
        {"JourMois('05/03/2024')", "5"},
        {"DayWeek('22/12/2024')", "7"},
        {"JourSemaine('23/12/2024')", "1"},
        {"DayOfWeek(StrToDate('22/12/2024'))", "1"},
        {"Hour('25/12/2024 13:45:30')", "13"},
        {"Heure('25/12/2024 08:05')", "8"},
        {"Minute('25/12/2024 13:45:30')", "45"},
        {"Second('25/12/2024 13:45:30')", "30"},
        {"Seconde('25/12/2024 13:45')", "0"},
        {"Duration('01/01/2024', '01/01/2024')", "30/12/1899"},
        {"Duree('01/01/2024 10:00:00', '01/01/2024 12:30:00')", "30/12/1899 02:30:00"},
        {"AddYear('29/02/2024', 1)", "28/02/2025"},
        {"AjouteAnnee('15/06/2024', -2)", "15/06/2022"},
        {"AddMonth('31/01/2024', 1)", "29/02/2024"},
        {"AjouteMois('15/01/2024', -1)", "15/12/2023"},
        {"AddDay('31/12/2024', 1)", "01/01/2025"},
        {"AjouteJour('01/03/2024', -1)", "29/02/2024"},
        {"AddHour('01/01/2024 23:00:00', 2)", "02/01/2024 01:00:00"},
        {"AjouteHeure('01/01/2024', 1)", "01/01/2024 01:00:00"},
        {"AddMinute('01/01/2024', 90)", "01/01/2024 01:30:00"},
        {"AjouteMinute('01/01/2024 00:30', -30)", "01/01/2024"},
        {"Year(AddDay('31/12/2024', 1))", "2025"},
        {"Majuscule('abc')", "ABC"},
        {"Minuscule('ABC')", "abc"},
        {"Longueur('abcd')", "4"},
        {"Position('b', 'abc')", "2"},
        {"Pos('b', 'abc')", "2"},
        {"Position('z', 'abc')", "0"},
        {"TrimSpace('  x  ')", "x"},
        {"SupprEspace(' y ')", "y"},
    });
}

// Now yields text, not a date-time: adding 'x' joins the two, where a date-time operand would call
// for a numeric conversion of 'x'. Date and Time still go through DateToStr and TimeToStr.
TEST(ScriptLanguage, NowIsTheFormulaFunctionGivingText) {
    // The replacement clock serves the whole process, so it also reaches the separate scripts that
    // the Eval calls below create.
    SetNowClock(FixedNow);
    EXPECT_EQ("05/03/2024 14:07:09", Eval("Now"));
    EXPECT_EQ("05/03/2024 14:07:09", Eval("Maintenant"));
    EXPECT_EQ("05/03/2024 14:07:09x", Eval("Now + 'x'"));
    EXPECT_EQ("05/03/2024", Eval("DateToStr(Date)"));
    EXPECT_EQ("14:07:09", Eval("TimeToStr(Time)"));
    // Without this reset, later tests in the same process would still see the fixed moment. The
    // checks above are EXPECTs, which do not leave the test on a mismatch, so the line is reached
    // after a failed comparison too.
    SetNowClock(nullptr);
}

// Copy counts from 1, unlike Extract: start 2 and length 3 in 'abcdef' give bcd, and a start of 0
// is taken as the first character. VarArrayCreate takes inclusive bounds, so [0, 4] has 5 items. A
// time alone carries day zero and therefore prints with 30/12/1899. A second section in a
// FormatFloat pattern formats negatives without adding a minus, so -5 becomes (5).
TEST(ScriptLanguage, EngineStandardFunctions) {
    CheckCases({
        {"IntToStr(5) + 'x'", "5x"},
        {"FloatToStr(0.5)", "0.5"},
        {"VarToStr(Null)", ""},
        {"StrToInt('12') + 1", "13"},
        {"StrToInt64('10000000000')", "10000000000"},
        {"StrToFloat('1.5') * 2", "3"},
        {"DateToStr(EncodeDate(2024, 3, 5))", "05/03/2024"},
        {"TimeToStr(EncodeTime(7, 8, 9, 0))", "07:08:09"},
        {"DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0))", "05/03/2024 07:08:09"},
        {"StrToDate('05/03/2024')", "05/03/2024"},
        {"StrToTime('07:08')", "30/12/1899 07:08:00"},
        {"StrToDateTime('05/03/2024 07:08:09')", "05/03/2024 07:08:09"},
        {"Format('%d-%s-%.2f|%5s|%-3d|', [1, 'a', 2.5, 'ab', 7])", "1-a-2.50|   ab|7  |"},
        {"Format('%x %e', [255, 1234.5])", "FF 1.23450000000000E+003"},
        {"FormatFloat('0.00', 3.14159)", "3.14"},
        {"FormatFloat('#,##0', 1234567)", "1 234 567"},
        {"FormatFloat('0.##', 2.5)", "2.5"},
        {"FormatFloat('0;(0)', -5)", "(5)"},
        {"FormatDateTime('yyyy-mm-dd hh:nn', EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 0, 0))",
         "2024-03-05 07:08"},
        {"FormatDateTime('dddd d mmmm yy', EncodeDate(2024, 3, 5))", "Tuesday 5 March 24"},
        {"FormatMaskText('000-000;0;_', '123456')", "123-456"},
        {"IsLeapYear(2024)", "True"},
        {"DaysInMonth(2023, 2)", "28"},
        {"Length('abc')", "3"},
        {"Copy('abcdef', 2, 3)", "bcd"},
        {"Copy('abc', 0, 2)", "ab"},
        {"Uppercase('aB')", "AB"},
        {"Lowercase('aB')", "ab"},
        {"Trim(' a ')", "a"},
        {"NameCase('jean DUPONT')", "Jean Dupont"},
        {"CompareText('a', 'A')", "0"},
        {"Chr(65)", "A"},
        {"Ord('A')", "65"},
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Trunc(-2.7)", "-2"},
        {"Int(2.7)", "2"},
        {"Frac(2.5)", "0.5"},
        {"Sqrt(16)", "4"},
        {"Abs(-3)", "3"},
        {"Abs(-2.5)", "2.5"},
        {"Sin(0)", "0"},
        {"Cos(0)", "1"},
        {"ArcTan(0)", "0"},
        {"Tan(0)", "0"},
        {"Exp(0)", "1"},
        {"Ln(1)", "0"},
        {"Round(Pi * 100)", "314"},
        {"ValidInt('12')", "True"},
        {"ValidFloat('x')", "False"},
        {"ValidDate('31/02/2024')", "False"},
        {"ValidDate('29/02/2024')", "True"},
        {"VarType('a')", "256"},
        {"VarType(1)", "3"},
        {"Length(VarArrayCreate([0, 4], varVariant))", "5"},
    });
}

// One script is compiled once and called several times, so the global Total and the array Names
// belong to the same object in all the calls below.
TEST(ScriptLanguage, StatementsDeclarationsAndVariableParameters) {
    TScript script;
    // ASSERT ends the test here when the text does not compile, since the calls below would then
    // have nothing to run. The streamed text and position tell which part of the script was
    // refused.
    ASSERT_TRUE(CompileLines(script, R"(program Test;
const Base = 10;
var Total : Integer;
    Names : array [3] of String;

procedure Add(var Into : Integer; const Amount : Integer);
begin
  Into := Into + Amount;
end;

function Sum(n : Integer) : Integer;
var i : Integer;
begin
  Total := 0;
  for i := 1 to n do Add(Total, i);
  Result := Total;
end;

function Fact(n : Integer) : Integer;
begin
  ifpascal n <= 1 then Fact := 1 else Fact := n * Fact(n - 1);
end;

function Steps : String;
var i, j : Integer; s : String; y, m, d : Integer;
begin
  s := '';
  i := 0;
  while i < 10 do
  begin
    Inc(i);
    ifpascal i mod 2 = 0 then continue;
    ifpascal i > 7 then break;
    s := s + IntToStr(i);
  end;
  repeat Dec(i, 3) until i < 0;
  s := s + '|' + IntToStr(i);
  for j := 3 downto 1 do s := s + IntToStr(j);
  case j of
    0: s := s + '|zero';
    1..2: s := s + '|small';
  else s := s + '|other';
  end;
  try
    j := 1 div 0;
  except
    s := s + '|' + ExceptionClassName + ':' + ExceptionMessage;
  end;
  try
    s := s + '|try';
  finally
    s := s + '|finally';
  end;
  Delete(s, 1, 1);
  Insert('<', s, 1);
  DecodeDate(EncodeDate(2024, 3, 5), y, m, d);
  s := s + '|' + IntToStr(y * 10000 + m * 100 + d);
  Names[2] := 'two';
  s := s + '|' + Names[2] + IntToStr(Length(Names)) + Names[2][1];
  Result := s;
  exit;
  Result := 'not reached';
end;

begin
end.)")) << script.ErrorText()
         << " at " << script.ErrorPos();
    // The script declares Sum, so calling it as "sum" shows that names are matched without regard
    // to case. Add receives Total as a variable parameter, and the additions of 1 to 10 must reach
    // the global itself to give 55.
    EXPECT_EQ("55", script.CallFunction("sum", {TScriptValue::Integer(10)}).AsString());
    EXPECT_EQ("120", script.CallFunction("Fact", {TScriptValue::Integer(5)}).AsString());
    // The while loop appends 1, 3, 5 and 7, skips even values by continue and breaks at i = 9.
    // Repeat then takes i through 6, 3 and 0 to -3. The countdown appends 321 and leaves j at 1,
    // so the case picks small. Delete removes the leading 1 and Insert puts < there. The date
    // packs as 2024 * 10000 + 3 * 100 + 5, and Names[2] adds two, the length 3 and its first
    // letter t. The exit keeps the last assignment from running.
    EXPECT_EQ("<357|-3321|small|EDivByZero:Division by zero|try|finally|20240305|two3t",
              script.CallFunction("Steps", {}).AsString());
    // Sum sets Total to 0 before adding, so the earlier call with 10 leaves no trace: 1 + 2 + 3 +
    // 4 is 10.
    EXPECT_EQ("10", script.CallFunction("Sum", {TScriptValue::Integer(4)}).AsString());
}

// The "error: " prefix is part of what is checked: these scripts must compile, and even a constant
// 1/0 may fail only when it runs. Division by / and by div raise different exceptions with
// different messages, and 0/0 counts as a division by zero, not as an invalid operation.
TEST(ScriptLanguage, ErrorsOfARunCarryThePlatformMessages) {
    CheckCases({
        {"1/0", "error: Floating point division by zero"},
        {"0/0", "error: Floating point division by zero"},
        {"1 div 0", "error: Division by zero"},
        {"1 mod 0", "error: Division by zero"},
        {"'a' + 1", "error: Could not convert variant of type (String) into type (Double)"},
        {"IF(1, 'a', 'b') * 2", "error: Could not convert variant of type (String) into type (Double)"},
        {"StrToInt('x')", "error: 'x' is not a valid integer value"},
        {"StrToFloat('x')", "error: 'x' is not a valid floating point value"},
        {"Year('x')", "error: 'x' is not a valid date and time"},
        {"StrToDate('31/02/2024')", "error: '31/02/2024' is not a valid date"},
        {"Sqrt(-1)", "error: Invalid floating point operation"},
        {"Ln(0)", "error: Invalid floating point operation"},
        {"Power(0, -1)", "error: Floating point division by zero"},
        {"Exp(1000)", "error: Floating point overflow"},
        {"Integer(1e300)", "error: Invalid floating point operation"},
        {"Format('%d', ['x'])", "error: Format '%d' invalid or incompatible with argument"},
    });
    // The text given to RaiseException must arrive unchanged, with no class name or position
    // added.
    EXPECT_EQ("custom", RunError("begin RaiseException('custom') end."));
}

// The wording is compared exactly, quotes included, so rephrasing a parser message breaks these
// checks. Apart from the expressions passed to Eval, the scripts are whole programs broken at one
// point, and the expected message names the token missing there.
TEST(ScriptLanguage, CompileErrorsUseTheParserTexts) {
    EXPECT_EQ("compile: Expression expected", Eval("1 +"));
    EXPECT_EQ("compile: ')' expected", Eval("(1 + 2"));
    EXPECT_EQ("compile: Undeclared identifier: 'foo'", Eval("foo"));
    // Argument counts of built-in functions are settled while compiling, so a wrong count is
    // reported even if the call would never run.
    EXPECT_EQ("compile: Not enough actual parameters", Eval("RIGHT('a')"));
    EXPECT_EQ("compile: Too many actual parameters", Eval("Pi(1)"));
    EXPECT_EQ("';' expected", CompileError("var x : Integer begin end."));
    EXPECT_EQ("'BEGIN' expected", CompileError("const c = 1; end."));
    EXPECT_EQ("'=' expected", CompileError("const c : 1; begin end."));
    EXPECT_EQ("':' expected", CompileError("var x Integer; begin end."));
    EXPECT_EQ("Identifier expected", CompileError("function (x : Integer) : Integer; begin end; begin end."));
    EXPECT_EQ("'END' expected", CompileError("begin ShowMessage('a')"));
    EXPECT_EQ("'.' expected", CompileError("begin end"));
    EXPECT_EQ("'THEN' expected", CompileError("begin ifpascal 1 > 0 ShowMessage('a') end."));
    EXPECT_EQ("'DO' expected", CompileError("begin while False ShowMessage('a') end."));
    EXPECT_EQ("'UNTIL' expected", CompileError("begin repeat ShowMessage('a') end."));
    EXPECT_EQ("'TO' or 'DOWNTO' expected",
              CompileError("var i : Integer; begin for i := 1 ShowMessage('a') end."));
    EXPECT_EQ("'OF' expected", CompileError("begin case 1 ShowMessage('a') end end."));
    EXPECT_EQ("'FINALLY' or 'EXCEPT' expected", CompileError("begin try ShowMessage('a') end end."));
    EXPECT_EQ("']' expected", CompileError("begin ShowMessage([1, 2) end."));
    EXPECT_EQ("Statement expected", CompileError("begin ) end."));
    // An opening < where a value is expected starts a text that runs up to >, as in <#MergeField
    // x=1>. Here the closing > is absent, so the error asks for it and not for an expression.
    EXPECT_EQ("'>' expected", CompileError("begin ShowMessage(<abc) end."));
    // if is not a keyword: as a statement it is the IF function without its arguments.
    EXPECT_NE("", CompileError("var x : Integer; begin if 1 > 0 then x := 1 end."));
    // The empty string is CompileError's sign of success. This is the same statement as the one
    // refused above, with only the keyword changed.
    EXPECT_EQ("", CompileError("var x : Integer; begin IFPASCAL 1 > 0 THEN x := 1 end."));
    // Scripts never read unit files.
    EXPECT_EQ("Unit files are not supported", CompileError("uses 'other.pas'; begin end."));

    // The script is kept here instead of using CompileError because the position is needed too,
    // and the helper returns only the text.
    TScript script;
    EXPECT_FALSE(CompileLines(script, "begin\n  x := 1;\nend."));
    EXPECT_EQ("Undeclared identifier: 'x'", script.ErrorText());
    // Line and column both count from 1: x is on the second line, after two spaces, so it is at
    // column 3.
    EXPECT_EQ("2:3", script.ErrorPos());
}

// These runs use the default limits. Each script is built to meet one particular limit well before
// the others, so the message shows which guard stopped it.
TEST(ScriptLanguage, LimitsStopRunawayScripts) {
    // The loop body is empty, so the steps counted must come from the loop itself and not from
    // statements inside it.
    EXPECT_EQ("Script step limit exceeded", RunError("begin while True do ; end."));
    // If the script's except block could catch the limit error, the outer loop would simply start
    // the inner one again and the run would never end.
    EXPECT_EQ("Script step limit exceeded",
              RunError("begin while True do try while True do ; except end; end."));
    // The recursion has no end condition. It reaches the nesting limit of 4000 long before the
    // limit of 1,000,000 steps and calls, hence this message and not the step one.
    EXPECT_EQ("Script nesting too deep",
              RunError("function f(n : Integer) : Integer; begin Result := f(n + 1); end;\nbegin f(0) end."));
    // The length doubles on each pass: after 24 passes it is 2^24, exactly 16 MiB, and the 25th
    // would go over. The 40 passes asked for are therefore never completed.
    EXPECT_EQ("Script text too long",
              RunError("var s : String; i : Integer; begin s := 'x'; for i := 1 to 40 do s := s + s; end."));
    // A thousand nested parentheses are refused while compiling, as the prefix shows, so
    // evaluation never has to walk them.
    EXPECT_EQ("compile: Expression too deeply nested",
              Eval(std::string(1000, '(') + "1" + std::string(1000, ')')));
    // The bounds ask for 100,000,001 items where a million is the most, and the size has to be
    // refused rather than allocated.
    EXPECT_EQ("Array too large",
              RunError("var a : Variant; begin a := VarArrayCreate([0, 100000000], varVariant) end."));
}

// The value of one function of a whole script, "compile: <error>" or "error: <message>"; a run's
// work limit may be lowered to keep a test short.
std::string Call(const std::string& text, const std::string& function, uint64_t workLimit = 50000000) {
    TScript script;
    // The limit is set before the run starts. The parameter's default equals the class's own, so a
    // call that omits it behaves like an untouched TScript.
    script.SetWorkLimit(workLimit);
    if (!CompileLines(script, text))
        return "compile: " + script.ErrorText();
    try {
        // The function is called without arguments, so anything it needs has to be written into
        // the script text.
        return script.CallFunction(function, {}).AsString();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

// In these scripts an index or argument changes the very array that is being addressed. The rule
// checked is that items are looked up again after such side effects, so a vanished item gives an
// index error and a moved one is still found.
TEST(ScriptLanguage, NothingAScriptDoesReachesFreedStorage) {
    const std::string globals = R"(var m : array[2, 2] of Variant;
function Shrink : Integer; begin SetLength(m, 0); Result := 1; end;
function Grow : Integer; begin SetLength(m, 50); Result := 1; end;
)";
    // An index expression that resizes the array the designator walks.
    EXPECT_EQ("error: Index out of bounds (0)",
              Call(globals + "function F : Variant; begin Result := m[0][Shrink]; end; begin end.", "F"));
    // The index reported is 0, the first one, although Shrink returned 1. That fixes the order:
    // both index expressions run first, and only then is the array walked, by which time m is
    // empty and m[0] is already gone.
    EXPECT_EQ("error: Index out of bounds (0)",
              Call(globals + "function F : Variant; begin m[0, Shrink] := 7; end; begin end.", "F"));
    // Growing m to 50 items may move its storage, but m[0] still exists. The 7 must land in its
    // item 1 in the array as it is after the call, where the second read finds it.
    EXPECT_EQ(
        "7", Call(globals + "function F : Variant; begin m[0][Grow] := 7; Result := m[0][1]; end; begin end.",
                  "F"));
    // A built-in's variable argument whose storage a later argument frees or moves.
    const std::string insert = "function F : Variant; begin Result := VarArrayCreate([0, 2], varVariant); "
                               "Result[0] := 'ab'; Insert('x', Result[0], SetLength(Result, %)); "
                               "Result := Result[0] + IntToStr(Length(Result)); end; begin end.";
    // Each call works on a copy of the template, so the % stays available for the next one. The
    // template must contain exactly one %, because only the first is replaced and the result of
    // find is not tested.
    auto with = [&](const char* n) {
        std::string text = insert;
        text.replace(text.find('%'), 1, n);
        return Call(text, "F");
    };
    // SetLength is the third argument, evaluated after Result[0] has been named as the text to
    // change. With length 0 that item no longer exists, so Insert must fail instead of writing to
    // the old place.
    EXPECT_EQ("error: Index out of bounds (0)", with("0"));
    // With length 9 the item survives the resize, so Insert changes it where it now lives: ab
    // becomes xab, followed by the new length 9.
    EXPECT_EQ("xab9", with("9"));
    // Output arguments that overlap: the whole array, then one of its items.
    EXPECT_EQ("error: Index out of bounds (0)",
              Call("function F : Variant; var a : Variant; begin a := VarArrayCreate([0, 2], varVariant); "
                   "DecodeDate(EncodeDate(2024, 3, 5), a, a[0], a[1]); end; begin end.",
                   "F"));
    // A variable parameter bound to an item that the callee frees.
    EXPECT_EQ("error: Index out of bounds (1)",
              Call("var a : array[3] of Integer;\n"
                   "procedure Clear(var x : Integer); begin SetLength(a, 0); x := 1; end;\n"
                   "function F : Integer; begin Clear(a[1]); end; begin end.",
                   "F"));
    // Arrays nested a million deep are freed without deep recursion.
    EXPECT_EQ("done",
              Call("function F : Variant; var a, b : Variant; i : Integer; begin "
                   "for i := 1 to 100000 do begin b := VarArrayCreate([0, 0], varVariant); b[0] := a; "
                   "a := b; end; Result := 'done'; end; begin end.",
                   "F"));
}

// The first script makes arrays of 900,001 items, about 14.4 MB at 16 bytes an item. Nine fit into
// 128 MiB and the tenth does not, although each is below the million items allowed for one array.
// In the second, three dimensions of 1000 are each harmless alone but multiply to a billion items.
TEST(ScriptLanguage, ARunHasOneMemoryBudget) {
    // Many arrays of a size each allowed alone.
    EXPECT_EQ(
        "error: Script memory limit exceeded",
        Call("function F : Integer; var k : Integer; a : array[10] of Variant; begin for k := 0 to 9 do "
             "a[k] := VarArrayCreate([0, 900000], varVariant); Result := 0; end; begin end.",
             "F"));
    // Dimensions multiply.
    EXPECT_EQ(
        "error: Script memory limit exceeded",
        Call("function F : Integer; var a : array[1000, 1000, 1000] of Integer; begin Result := 0; end; "
             "begin end.",
             "F"));
    // Texts count too, and what a run freed counts no more.
    const std::string texts =
        "function F : Integer; var k : Integer; s : String; a : array[17] of String; begin "
        "SetLength(s, 8000000); for k := 0 to 16 do % := s + IntToStr(k); "
        "Result := Length(a[0]) + Length(s); end; begin end.";
    // The same loop is run with two targets, so the only difference between the two results is
    // whether the earlier texts are still held.
    auto with = [&](const char* target) {
        std::string text = texts;
        text.replace(text.find('%'), 1, target);
        return Call(text, "F");
    };
    // Storing into a[k] keeps every text. With s itself that would be 18 texts of 8 MB, some 144
    // MB, which is past the budget of about 134 MB.
    EXPECT_EQ("error: Script memory limit exceeded", with("a[k]"));
    // Storing into a[0] lets the previous text go on every pass, so the total made is the same but
    // little is held at once. The result is 8,000,000 for s plus 8,000,002 for the last text,
    // which ends in 16.
    EXPECT_EQ("16000002", with("a[0]"));
}

// The first script stays just inside three limits: 999,000 of 1,000,000 steps, 15,984,000 bytes of
// a 16 MiB text, and the work limit. The last holds only if an append to an unshared text is
// charged for the 16 new bytes, not for the whole text.
TEST(ScriptLanguage, ARunsCostIsBoundedByTheWorkItDoes) {
    // The issue's case within the default limits: appending to a text its variable alone holds
    // copies nothing.
    EXPECT_EQ("15984000",
              Call("function F : Integer; var k : Integer; s : String; begin s := ''; "
                   "for k := 1 to 999000 do s := s + '0123456789abcdef'; Result := Length(s); end; "
                   "begin end.",
                   "F"));
    // The work limit lowered to 2,000,000 units (32 MB of text): sharing the text makes each
    // append copy it, and copies count.
    constexpr uint64_t limit = 2000000;
    // While t also holds the text, append number k copies about 16 * k bytes, or k units. The sum
    // reaches 2,000,000 near k = 2000, far short of the step limit. The message speaks of steps
    // although it is the work limit that ends the run.
    EXPECT_EQ("error: Script step limit exceeded",
              Call("function F : Integer; var k : Integer; s, t : String; begin s := ''; "
                   "for k := 1 to 999000 do begin t := s; s := s + '0123456789abcdef'; end; end; begin end.",
                   "F", limit));
    // Searching and comparing long texts counts.
    EXPECT_EQ("error: Script step limit exceeded",
              Call("function F : Integer; var k : Integer; s : String; begin SetLength(s, 4000000); "
                   "Result := 0; for k := 1 to 1000 do Result := Result + Pos('y', s); end; begin end.",
                   "F", limit));
    // Both variables share one text after t := s, and the comparison must be charged at its full
    // length all the same. Were sharing to make it free, the loop would finish and return 1000.
    EXPECT_EQ(
        "error: Script step limit exceeded",
        Call("function F : Integer; var k : Integer; s, t : String; begin SetLength(s, 4000000); t := s; "
             "Result := 0; for k := 1 to 1000 do ifpascal s = t then Inc(Result); end; begin end.",
             "F", limit));
    // So does every node a loop step may evaluate (both branches of an if count).
    std::string big = "1";
    // Each pass doubles the expression, so 12 passes give 4096 ones joined by 4095 additions, more
    // than 8000 nodes, while the nesting grows by only one level per pass.
    for (int i = 0; i < 12; ++i)
        big = "(" + big + " + " + big + ")";
    // The condition is always true, so the large expression is never evaluated, and 100,000 steps
    // are well inside the step limit. Only charging for it on every pass, over 800 million units
    // in all, brings the default work limit into play.
    EXPECT_EQ("error: Script step limit exceeded",
              Call("function F : Integer; var k : Integer; begin for k := 1 to 100000 do "
                   "ifpascal k > 0 then Result := k else Result := " +
                       big + "; end; begin end.",
                   "F"));
}

// Precision counts digits without the sign, so %.5d turns -42 into -00042, and it never shortens:
// %.1d leaves 123 whole. Width is applied afterwards with spaces, so %8.3d first makes 007 and
// then fills up to 8 places.
TEST(ScriptLanguage, PaddingIsBuiltInOneMoveAndCharged) {
    CheckCases({
        {"Format('%.5d|%.6x|%.1d|%8.3d|%-6.4x|', [-42, 255, 123, 7, 10])", "-00042|0000FF|123|     007|000A  |"},
        {"FormatFloat('00000.0', 3.14)", "00003.1"},
        {"FormatFloat('000', -7)", "-007"},
    });
    // A thousand paddings of 100,000 characters each for %x and %d, and ten of a million zeros
    // for a pattern passed in: 210 MB of text, done long before the hang guard even in a
    // checked build, and charged.
    const std::string text =
        "function F(p : String) : Integer; var k : Integer; begin Result := 0; "
        "for k := 1 to 10 do Result := Result + Length(FormatFloat(p, -k)); "
        "for k := 1 to 1000 do Result := Result + Length(Format('%.99999x', [k])) + "
        "Length(Format('%.99999d', [k])); end; begin end.";
    // The pattern is passed as an argument, which keeps a million zeros out of the script source
    // and leaves only the formatting to be measured.
    const std::vector<TScriptValue> pattern{TScriptValue::String(std::string(1000000, '0'))};
    TScript script;
    ASSERT_TRUE(CompileLines(script, text));
    // The clock starts after compilation, so only the run is timed.
    const auto start = std::chrono::steady_clock::now();
    // Each of the ten FormatFloat results is a million digits plus a minus sign, since -k is
    // negative. The other 2000 texts have 99,999 digits each, as no k up to 1000 needs more than
    // the padding gives.
    EXPECT_EQ(10 * 1000001 + 2000 * 99999, script.CallFunction("F", pattern).AsInteger());
    // The bound is wide on purpose: it is there to catch padding whose cost grows with the square
    // of the length, not to measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    // 210 MB is some 27 million units of work: a lower limit stops the run.
    TScript limited;
    // Ten million units cover 160 MB at 16 bytes a unit, less than the 210 MB produced, so
    // charging for each text once is already enough to stop this run.
    limited.SetWorkLimit(10000000);
    ASSERT_TRUE(CompileLines(limited, text));
    EXPECT_THROW(limited.CallFunction("F", pattern), EScriptLimitError);
}

// Zeros in the pattern are padded out and # places are dropped when empty, so 0.25 with 400 #
// signs stays 0.25. The last row shows a whole part beyond 2^53: neighbouring doubles there are 16
// apart, so the literal ending in 678 is stored as the value ending in 680.
TEST(ScriptLanguage, FormatFloatShowsEveryDecimalAsked) {
    // Past the decimals a rounding can scale to, the value's own digits; zeros beyond them.
    const std::string many(400, '0');
    // Patterns and expected texts are std::string because they are assembled at run time from
    // repeated zeros, unlike the literal-only rows of TCase.
    const struct {
        std::string Pattern;
        double Value;
        std::string Expected;
    } cases[] = {
        {"0." + std::string(20, '0'), 1.5, "1.5" + std::string(19, '0')},
        {"0." + many, 1.5, "1.5" + std::string(399, '0')},
        {"0." + many, 0, "0." + many},
        {"0." + many, -0.25, "-0.25" + std::string(398, '0')},
        {"0." + std::string(400, '#'), 0.25, "0.25"},
        {"0.00", 123456789012345678.0, "123456789012345680.00"},
    };
    for (const auto& c : cases) {
        TScript script;
        // Pattern and value go in as arguments, so the double reaches FormatFloat exactly and does
        // not pass through the script's own number parsing.
        ASSERT_TRUE(CompileLines(script, "function F(p : String; v : Double) : Variant; begin "
                                         "Result := FormatFloat(p, v); end; begin end."));
        // On a failure only the first 24 characters of the pattern are shown, since some patterns
        // are over 400 characters long.
        EXPECT_EQ(c.Expected, script.CallFunction("F", {TScriptValue::String(c.Pattern), TScriptValue::Double(c.Value)})
                                  .AsString())
            << c.Pattern.substr(0, 24) << " " << c.Value;
    }
}

// The output can be far longer than the pattern, so checking the length of the pattern alone would
// not keep the text within its limit.
TEST(ScriptLanguage, ADateTimePatternBuildsNoTextLongerThanAScriptMay) {
    // Each "c" stands for a date and a time: a million of them would make 19 MB.
    TScript script;
    ASSERT_TRUE(CompileLines(script, "function F(p : String) : Variant; begin Result := "
                                     "Length(FormatDateTime(p, EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0))); "
                                     "end; begin end."));
    // This moment formats as 05/03/2024 07:08:09, which is 19 characters, so a thousand of them
    // give exactly 19,000 with nothing in between.
    EXPECT_EQ(19 * 1000, script.CallFunction("F", {TScriptValue::String(std::string(1000, 'c'))}).AsInteger());
    // The same script now asks for 19,000,000 characters, above the 16,777,216 of 16 MiB. The
    // check is on the exception type, which sets a limit apart from an ordinary formatting error.
    EXPECT_THROW(script.CallFunction("F", {TScriptValue::String(std::string(1000000, 'c'))}), EScriptLimitError);
}

// Charged by length alone, one pass over this text would be 1,000,000 / 16 = 62,500 units, far
// below the lowered limit. It takes a charge for every replacement to get past 500,000.
TEST(ScriptLanguage, EachReplacementCountsAsWork) {
    // A million one-character replacements in a text of a million characters: a million units of
    // work at least, past a limit of half a million.
    const std::string text = "function F(s : String) : Integer; begin Result := "
                             "Length(SUBSTITUTE(s, 'a', 'b')); end; begin end.";
    const std::vector<TScriptValue> input{TScriptValue::String(std::string(1000000, 'a'))};
    TScript script;
    ASSERT_TRUE(CompileLines(script, text));
    // Each a is replaced by one b, so the length stays a million. This first run shows that the
    // script is fine under the default limit.
    EXPECT_EQ(1000000, script.CallFunction("F", input).AsInteger());
    TScript limited;
    limited.SetWorkLimit(500000);
    ASSERT_TRUE(CompileLines(limited, text));
    EXPECT_THROW(limited.CallFunction("F", input), EScriptLimitError);
}

// Two shapes are kept apart: constructs that truly nest are refused with an error, while long flat
// chains of indexes or statements must still compile and run.
TEST(ScriptLanguage, NestedInputIsRefusedOrWalkedWithoutDeepRecursion) {
    // An index path as long as the text allows: each index of a character is again a character.
    std::string path;
    // The chain has 200,000 links, far more than the 4000 nested evaluations a run may have, so it
    // can only succeed if its links are walked one after another.
    for (int i = 0; i < 200000; ++i)
        path += "[1]";
    EXPECT_EQ("a", Call("function F : Variant; var s : String; begin s := 'a'; Result := s" + path +
                            "; end; begin end.",
                        "F"));
    // Routines declared inside each other, and array dimensions, nest as deep as expressions may.
    std::string routines = "function __f__ : Variant;\n";
    // No procedure gets a body before the next one starts, so each is declared inside the previous
    // one and the depth grows with every pass.
    for (int i = 0; i < 30000; ++i)
        routines += "procedure p" + std::to_string(i) + "; ";
    EXPECT_EQ("Expression too deeply nested", CompileError(routines + "begin end."));
    std::string dimensions = "var a : array[1";
    for (int i = 0; i < 100000; ++i)
        dimensions += ", 1";
    EXPECT_EQ("Expression too deeply nested", CompileError(dimensions + "] of Integer;\nbegin end."));
    // Declared sizes start at index 0, so 0, 1, 2, 3 and 4 are the last items of dimensions sized
    // 1 to 5. Writing with commas and reading with separate brackets must reach the same item.
    EXPECT_EQ("7", Call("function F : Variant; var a : array[1, 2, 3, 4, 5] of Integer; begin "
                        "a[0, 1, 2, 3, 4] := 7; Result := a[0][1][2][3][4]; end; begin end.",
                        "F"));
    // A script of 100,000 statements compiles in time linear in its length.
    std::string statements = "function F : Variant; var x : Integer; begin x := 0";
    // Every added statement raises x by one, so the result also proves that none of the 100,000
    // was lost.
    for (int i = 0; i < 100000; ++i)
        statements += "; x := x + 1";
    // Unlike the padding test, this interval includes compilation, because Call does both, and the
    // time to compile is the point here.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("100000", Call(statements + "; Result := x; end; begin end.", "F"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// A variable parameter must refer to the caller's own item, also inside an array, and not to a
// copy that is dropped when the call returns.
TEST(ScriptLanguage, VariableParametersReachTheArgumentItself) {
    const std::string bump = "var a : array[3] of Integer; g : Variant;\n"
                             "procedure Bump(var x : Integer); begin x := x + 1; end;\n";
    EXPECT_EQ(
        "6", Call(bump + "function F : Integer; begin a[1] := 5; Bump(a[1]); Result := a[1]; end; begin end.",
                  "F"));
    // The array is made at run time and held in a Variant, so binding to its item cannot rely on a
    // declared array type: 2 becomes 3 in place.
    EXPECT_EQ("3",
              Call(bump + "function F : Integer; begin g := VarArrayCreate([0, 1], varVariant); g[1] := 2; "
                          "Bump(g[1]); Result := g[1]; end; begin end.",
                   "F"));
    // A constant has nothing that can be written to, so it is refused as a variable argument while
    // compiling, before Bump could change it.
    EXPECT_EQ(
        "compile: Variable required",
        Call(bump + "const C = 5; function F : Integer; begin Bump(C); Result := C; end; begin end.", "F"));
    // The same rule holds for a built-in that changes its argument, not only for procedures
    // declared in the script.
    EXPECT_EQ("compile: Variable required",
              Call("const C = 5; function F : Integer; begin Inc(C); Result := C; end; begin end.", "F"));
}

// A declared low bound travels with the array: indexes are checked against it and errors name the
// index as the script wrote it, while Length counts items.
TEST(ScriptLanguage, ArrayRangesKeepTheirLowBound) {
    // The range -1..1 holds three items. The minus sign has to work both inside the brackets and
    // as the subtraction after them, where 3 - 4 gives -1.
    EXPECT_EQ("3|3|-1",
              Call("function F : String; var a : array[-1..1] of Integer; begin a[-1] := 3; "
                   "Result := IntToStr(a[-1]) + '|' + IntToStr(Length(a)) + '|' + IntToStr(a[-1] - 4); end; "
                   "begin end.",
                   "F"));
    // Index 0 would be valid in a plain array of three but lies below the low bound 1. The script
    // catches the error itself and keeps the text it had already put into Result.
    EXPECT_EQ("3|error",
              Call("function F : String; var a : array[1..3] of Integer; begin a[3] := 1; "
                   "Result := IntToStr(Length(a)); try a[0] := 1; except Result := Result + '|error'; end; "
                   "end; begin end.",
                   "F"));
    // Each dimension keeps a bound of its own: 2 and 6 are the last items of 1..2 and 5..6. One
    // index alone, as in a[1], gives an inner array of two items.
    EXPECT_EQ("2|2|7",
              Call("function F : String; var a : array[1..2, 5..6] of Integer; begin a[2, 6] := 7; "
                   "Result := IntToStr(Length(a)) + '|' + IntToStr(Length(a[1])) + '|' + IntToStr(a[2][6]); "
                   "end; begin end.",
                   "F"));
    // Bounds 2 to 5 make four items. The message must say 6, the index used in the script, and not
    // the offset 4 from the first item.
    EXPECT_EQ("error: Index out of bounds (6)", Call("function F : Integer; var a : Variant; begin a := "
                                                     "VarArrayCreate([2, 5], varVariant); a[2] := 1; "
                                                     "Result := Length(a) + a[2]; a[6] := 0; end; begin end.",
                                                     "F"));
}

TEST(ScriptLanguage, IntegerOverflowOfIncDecAndRandomRaises) {
    // The text put in place of % begins with the starting value of i and may go on with further
    // statements after a semicolon.
    const std::string inc = "function F : Integer; var i : Integer; begin i := %; end; begin end.";
    auto with = [&](const std::string& body) {
        std::string text = inc;
        text.replace(text.find('%'), 1, body);
        return Call(text, "F");
    };
    EXPECT_EQ("error: Integer overflow", with("9223372036854775807; Inc(i)"));
    // The lowest 64-bit integer is -9223372036854775808, so this start is one above it and taking
    // away 2 goes one too far.
    EXPECT_EQ("error: Integer overflow", with("-9223372036854775807; Dec(i, 2)"));
    // Subtracting the lowest integer is the case where negating the step first would itself
    // overflow: 1 minus -2^63 is 2^63 + 1. That integer is written as a subtraction because
    // 9223372036854775808 alone does not fit in 64 bits.
    EXPECT_EQ("error: Integer overflow", with("1; Dec(i, -9223372036854775807 - 1)"));
    EXPECT_EQ("error: Integer overflow", Eval("Random(9223372036854775807)"));
    // The argument is 2^31, one more than the largest 32-bit integer, which is accepted below. A
    // negative range does not raise but gives 0.
    EXPECT_EQ("error: Integer overflow", Eval("Random(2147483648)"));
    EXPECT_EQ("0", Eval("Random(-5)"));
    // The generator is shared by the process, so its seed is kept here and put back at the end,
    // leaving the draws of other tests as they were.
    const uint32_t saved = GetRandSeed();
    SetRandSeed(7);
    const std::string top = Eval("Random(2147483647)");
    // Should the call fail, the text would start with "error:" and stoll would throw, so the test
    // cannot pass by mistake.
    EXPECT_LE(0, std::stoll(top));
    EXPECT_GE(2147483647, std::stoll(top));
    SetRandSeed(saved);
}

// The formula functions take 32-bit Integer arguments: a value outside that range is the overflow,
// never a wrapped or clipped count.
TEST(ScriptLanguage, IntegerArgumentsOutsideTheirRangeRaiseTheOverflow) {
    // The rows sit at the edges: 2147483648 and -2147483649 are the first values outside the
    // range, and both ends of it are accepted further down. 4294967296 is 2^32 and would become 0
    // if cut to 32 bits, quietly adding no minutes. Format is not bound by this range and prints
    // the lowest 64-bit integer.
    CheckCases({
        {"AddYear('09/06/2024', 9223372036854775807)", "error: Integer overflow"},
        {"AjouteAnnee('09/06/2024', -2147483649)", "error: Integer overflow"},
        {"AddMonth('09/06/2024', 2147483648)", "error: Integer overflow"},
        {"AddDay('09/06/2024', 9223372036854775807)", "error: Integer overflow"},
        {"AddHour('09/06/2024', -9223372036854775807)", "error: Integer overflow"},
        {"AddMinute('09/06/2024', 4294967296)", "error: Integer overflow"},
        {"Extract('abc', 9223372036854775807, 2)", "error: Integer overflow"},
        {"Extract('abc', 1, 9223372036854775807)", "error: Integer overflow"},
        {"RIGHT('abc', 2147483648)", "error: Integer overflow"},
        {"LEFT('abc', -9223372036854775807 - 1)", "error: Integer overflow"},
        // Inside the range nothing changes.
        {"Extract('abc', 2147483647, 2)", ""},
        {"Extract('abcdef', -2147483648, 2)", "ab"},
        {"LEFT('abc', 2147483647)", "abc"},
        {"RIGHT('abc', -2147483648)", ""},
        {"Format('%d', [-9223372036854775807 - 1])", "-9223372036854775808"},
    });
}

TEST(ScriptLanguage, GrammarDesignatorsParametersAndInitialisers) {
    // Characters are numbered from 1, and assigning to one changes the text in place without
    // altering its length.
    EXPECT_EQ("Pack",
              Call("function F : String; var s : String; begin s := 'Jack'; s[1] := 'P'; Result := s; end; "
                   "begin end.",
                   "F"));
    // Position 5 is directly after the last character. Writing there raises an error and does not
    // extend the text.
    EXPECT_EQ(
        "error: Index out of bounds (5)",
        Call("function F : String; var s : String; begin s := 'Jack'; s[5] := 'P'; end; begin end.", "F"));
    // An index may follow a call directly, so the value need not be stored in a variable first.
    EXPECT_EQ("2", Eval("IntToStr(123)[2]"));
    EXPECT_EQ("c", Eval("Copy('abc', 1, 3)[3]"));
    // The bracketed list becomes the array parameter, and its items are read from index 0 up to
    // Length(a) - 1.
    EXPECT_EQ("6", Call("function Total(a : array of Integer) : Integer; var i : Integer; begin Result := 0; "
                        "for i := 0 to Length(a) - 1 do Result := Result + a[i]; end;\n"
                        "function F : Integer; begin Result := Total([1, 2, 3]); end; begin end.",
                        "F"));
    // Inside nested routines the name of the enclosing function still stands for its result. Inner
    // sets it to 42, Inner2 overwrites it with 7 while its own result is 1, and the outer body
    // adds 1, giving 8.
    EXPECT_EQ("8", Call("function Outer : Integer;\n"
                        "  procedure Inner; begin Outer := 42; end;\n"
                        "  function Inner2 : Integer; begin Outer := 7; Inner2 := 1; end;\n"
                        "begin Inner; ifpascal Inner2 = 1 then Result := Result + 1; end;\n"
                        "begin end.",
                        "Outer"));
    // One initialiser serves every name in the list, and each variable gets its own value:
    // doubling a to 10 leaves b at 5.
    EXPECT_EQ("10|5", Call("function F : String; var a, b : Integer = 5; begin a := a * 2; "
                           "Result := IntToStr(a) + '|' + IntToStr(b); end; begin end.",
                           "F"));
}

// Random and Hasard must draw from one sequence that lives outside the scripts, since each Eval
// here uses a script object of its own.
TEST(ScriptLanguage, RandomAndHasardDrawFromTheProcessGenerator) {
    const uint32_t saved = GetRandSeed();
    SetRandSeed(42);
    // The expected numbers depend on the order of these calls, because every draw moves the shared
    // generator on. An extra draw in between would change the values that follow.
    EXPECT_EQ("3", Eval("Random(10)"));
    EXPECT_EQ("9", Eval("Hasard(10)"));
    EXPECT_EQ("2", Eval("Random(10)"));
    // An empty range gives 0 and does not raise an error.
    EXPECT_EQ("0", Eval("Hasard(0)"));
    SetRandSeed(saved);
}

TEST(ScriptLanguage, DeclarationsAreRegisteredUnderBothNames) {
    using script_detail::BuiltinDeclaration;
    // The lookup ignores case, but the answer has the registered spelling and spacing, including
    // the space at the end, and the whole text is compared.
    EXPECT_EQ("function DROITE(const AText: String; const ACount: Integer): String; ",
              BuiltinDeclaration("droite"));
    EXPECT_EQ("function RIGHT(const AText: String; const ACount: Integer): String; ",
              BuiltinDeclaration("RIGHT"));
    EXPECT_EQ("function Maintenant : string;", BuiltinDeclaration("Maintenant"));
    EXPECT_EQ("function Now : string;", BuiltinDeclaration("now"));
}

// Texts in a run are UTF-8: every function that counts, cuts or indexes a text counts characters,
// never cuts inside one, and goes between a character and its code-page code.
TEST(ScriptLanguage, TextFunctionsCountCharacters) {
    // In UTF-8 é takes two bytes and 日 three, so counting bytes would give 5 for 'été' instead of
    // 3. Widths and precisions in Format count characters as well: é in %-4s gets three spaces.
    // Chr and Ord use the code page where it has the character (€ is 128), while 日 gives its
    // Unicode number 26085. Uppercase leaves é as it is.
    CheckCases({
        {"Length('été')", "3"},
        {"Length('日本')", "2"},
        {"LEFT('été', 1)", "é"},
        {"GAUCHE('été', 9)", "été"},
        {"RIGHT('été', 1)", "é"},
        {"DROITE('àbé', 2)", "bé"},
        {"Copy('àbécd', 3, 2)", "éc"},
        {"Extract('àbécd', 2, 3)", "écd"},
        {"Extrait('é', 1, 2)", ""},
        {"Pos('c', 'àéc')", "3"},
        {"Position('é', 'aé')", "2"},
        {"Format('%-4s|%3s|%.1s', ['é', 'à', 'été'])", "é   |  à|é"},
        {"FormatMaskText('0-0;0;_', 'éà')", "é-à"},
        {"Chr(233)", "é"},
        {"Chr(128)", "€"},
        {"Ord('é')", "233"},
        {"Ord('€')", "128"},
        {"Ord('日')", "26085"},
        {"Uppercase('éa')", "éA"},
    });
    // Indexing, Delete, Insert and SetLength (cutting and padding) by characters.
    EXPECT_EQ("è|bé|aéc|à|é  |éxz",
              Call("function F : String; var s, d, i, l, p : String; begin s := 'àèbé'; "
                   "d := s; Delete(d, 1, 2); i := 'aé'; Insert('c', i, 3); l := s; SetLength(l, 1); "
                   "p := 'é'; SetLength(p, 3); Result := s[2] + '|' + d + '|' + i + '|' + l + '|' + p + '|'; "
                   "s := 'àyz'; s[1] := 'é'; s[2] := 'x'; Result := Result + s; end; begin end.",
                   "F"));
}

} // namespace oxbrow
