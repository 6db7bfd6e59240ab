/*
 * These tests drive the answer functions over a TRespondentStatus and over question items built in
 * memory. The first group writes answers and open texts, then reads them back singly, per
 * question, or grouped for all questions. The next groups put attributes with their own messages
 * and codes on items and expect the checks to return true or false and fill a TAnswerCheckResult;
 * bounds or formats that cannot be read raise instead. ValidateQuestion runs the checks of single
 * answers before the question's own rules, while ranking is checked apart, over the grouped values
 * of several questions.
 */
#include "respondents/AnswerIntake.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "items/CascadingQuestion.h"
#include "items/DrawingItem.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/AnswerValues.h"
#include "respondents/RespondentStatus.h"
#include "styling/AttributeList.h"
#include "styling/IdListAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/ExpressionContext.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// ---------------------------------------------------------------------------------- items

// An answer of the stored class (an open text box unless told) added to the question.
TAnswerItem& AddAnswer(TDrawingItem& question, int32_t id, std::string_view className = "TTextBoxItem") {
    return AddTestAnswer(question, className, id, "");
}

// Puts a new attribute of the class on the item, in place of the one of the class it has.
template <class T> T& AddAttribute(TDrawingItem& item) {
    return PutTestAttribute(item, std::make_unique<T>());
}

// The message and the code 11 are fixed so that a test can tell this rule's refusal from others.
// The rule comes back by reference because some tests switch M off and on later.
TQuestionMustAnswerAttribute& AddMustAnswer(TDrawingItem& item) {
    auto& rule = AddAttribute<TQuestionMustAnswerAttribute>(item);
    rule.M = true;
    rule.E = "Please answer";
    rule.I = 11;
    return rule;
}

// Works for any attribute class whose ids are a string list in L, which is how plain, exclusive
// and drag-and-drop lists share it.
template <class List> List& AddIdList(TDrawingItem& item, TStringList ids) {
    auto& list = AddAttribute<List>(item);
    list.L = std::move(ids);
    return list;
}

// Keys come out in the collection's own order, so comparing them with a vector checks the order as
// well as the content.
std::vector<std::string> Keys(const TObjectCollection& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i) {
        keys.push_back(list.KeyAt(i));
    }
    return keys;
}

// A question value of (answer id, B, T) entries.
struct TEntry {
    int32_t ID;
    int32_t B;
    std::string T;
};

// Each entry is stored under the decimal text of its id, the key form the checks look up. The
// question value owns the new answers.
std::unique_ptr<TQuestionValue> ValueOf(std::initializer_list<TEntry> entries) {
    auto value = std::make_unique<TQuestionValue>();
    for (const TEntry& entry : entries) {
        value->Values().Add(IntToStr(entry.ID), new TAnswerValue(entry.B, entry.T));
    }
    return value;
}

// ---------------------------------------------------------------------------------- writes and reads

TEST(AnswerIntake, SetAnswerKeepsEachAnswerOnceAndListsTheQuestion) {
    TRespondentStatus status;
    SetAnswer(status, 9, 90);
    SetAnswer(status, 100, 1000);
    SetAnswer(status, 10, 100);
    SetAnswer(status, 10, 100);
    SetAnswer(status, 11, 100); // the answer belongs to question 10 already
    // Five writes leave three pairs, 90, 1000 and 100: the repeated write adds nothing, and the
    // last one cannot move answer 100 from question 10 to 11.
    EXPECT_EQ(status.Answers().Count(), 3);
    EXPECT_EQ(status.Answers().GetPair(status.Answers().IndexOfAnswer(100)).first, 10);
    EXPECT_TRUE(IsAnswerSelected(status, 100));
    EXPECT_FALSE(IsAnswerSelected(status, 101));
    // AQ in text order, each question once, even the refused one.
    EXPECT_EQ(status.AnsweredQuestions, (TStringList{"10", "100", "11", "9"}));
}

TEST(AnswerIntake, ABatchListsItsStatusesQuestionsAtOnceAsSetAnswerWould) {
    TRespondentStatus status;
    TRespondentStatus other;
    SetAnswer(status, 3, 30);
    SetAnswer(status, 10, 100);
    {
        // The batch lives in a block of its own because the listing happens when it is destroyed;
        // the expectations inside the block see the list as it was before.
        TAnsweredQuestionBatch batch(status);
        // Question 2 comes twice and question 10 is listed already, so the batch has to merge
        // without duplicates. The answer ids are 201, 21, 101, 21 and 111.
        for (int32_t question : {20, 2, 10, 2, 11})
            SetAnswer(status, question, question * 10 + 1);
        SetOpenAnswer(status, 4, 40, "mot");
        SetAnswer(other, 5, 50);
        EXPECT_EQ(status.AnsweredQuestions, (TStringList{"10", "3"})) << "listed when the batch ends";
        EXPECT_EQ(other.AnsweredQuestions, (TStringList{"5"})) << "another status is listed at once";
        // Only the list of questions waits for the batch; the pairs themselves can be read at
        // once. Answer 201 comes from question 20 in the loop, answer 40 from the open text.
        EXPECT_TRUE(IsAnswerSelected(status, 201) && IsAnswerSelected(status, 40));
    }
    // The order is that of texts, not numbers: "10" and "11" come before "2", and "20" before "3".
    EXPECT_EQ(status.AnsweredQuestions, (TStringList{"10", "11", "2", "20", "3", "4"}));
    // With the batch gone, a single write lists its question at once again.
    SetAnswer(status, 1, 1);
    EXPECT_EQ(status.AnsweredQuestions, (TStringList{"1", "10", "11", "2", "20", "3", "4"}));
}

TEST(AnswerIntake, OpenTextsChooseAndUnchooseTheirAnswer) {
    TRespondentStatus status;
    SetOpenAnswer(status, 20, 200, "hello");
    EXPECT_TRUE(IsAnswerSelected(status, 200));
    EXPECT_EQ(GetOpenAnswer(status, 200), "hello");
    EXPECT_EQ(status.AnsweredQuestions, (TStringList{"20"}));

    // A second text replaces the first and leaves the answer chosen, with B at 1.
    SetOpenAnswer(status, 20, 200, "bye");
    EXPECT_EQ(GetOpenAnswer(status, 200), "bye");
    std::unique_ptr<TAnswerValue> value = GetAnswerValue(status, 200);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->B, 1);
    EXPECT_EQ(value->T, "bye");

    // A lone "\x07" marker carries no text, so it counts as empty just like the empty string.
    // Emptying a stored text also removes the choice, hence the nullptr from GetAnswerValue.
    for (const std::string& empty : {std::string(), std::string("\x07")}) {
        SetOpenAnswer(status, 20, 201, "x");
        SetOpenAnswer(status, 20, 201, empty);
        EXPECT_FALSE(IsAnswerSelected(status, 201));
        EXPECT_EQ(GetOpenAnswer(status, 201), "");
        EXPECT_EQ(GetAnswerValue(status, 201), nullptr);
    }

    // An empty text on a chosen answer without text changes nothing.
    SetAnswer(status, 20, 202);
    // Unlike answer 201 above, answer 202 was chosen without a text, so there is no text to take
    // away and the choice stays.
    SetOpenAnswer(status, 20, 202, "");
    EXPECT_TRUE(IsAnswerSelected(status, 202));
    value = GetAnswerValue(status, 202);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->T, "");
}

TEST(AnswerIntake, ClearingRemovesPairsAndTextsButNotTheAnsweredList) {
    TRespondentStatus status;
    SetOpenAnswer(status, 20, 200, "a");
    SetAnswer(status, 20, 201);
    SetOpenAnswer(status, 20, 202, "c");
    SetOpenAnswer(status, 30, 300, "d");
    // Question 20 loses three pairs and two texts, since 201 had no text. Only answer 300 of
    // question 30 remains, yet "20" stays among the answered questions.
    ClearQuestion(status, 20);
    EXPECT_EQ(status.Answers().Count(), 1);
    EXPECT_EQ(status.OpenTexts().Count(), 1);
    EXPECT_EQ(GetOpenAnswer(status, 300), "d");
    EXPECT_EQ(status.AnsweredQuestions, (TStringList{"20", "30"}));
    ClearQuestion(status, 99); // nothing to clear

    // Clearing one answer takes its pair and its text together, so both lists end up empty.
    ClearAnswer(status, 300);
    EXPECT_EQ(status.Answers().Count(), 0);
    EXPECT_EQ(status.OpenTexts().Count(), 0);
}

TEST(AnswerIntake, QuestionValuesAreOrderedByAnswerId) {
    TRespondentStatus status;
    SetAnswer(status, 5, 12);
    SetAnswer(status, 6, 1);
    SetOpenAnswer(status, 5, 3, "three");
    SetAnswer(status, 4, 2);
    SetAnswer(status, 5, 7);

    std::unique_ptr<TQuestionValue> value = GetQuestionValue(status, 5, false);
    ASSERT_NE(value, nullptr);
    // The ids are ordered as numbers; as texts, "12" would come before "3".
    EXPECT_EQ(Keys(value->Values()), (std::vector<std::string>{"3", "7", "12"}));
    EXPECT_EQ(value->AnswerAt(0).B, 1);
    EXPECT_EQ(value->AnswerAt(0).T, "three");
    EXPECT_EQ(value->AnswerAt(1).T, "");
    // The pairs went in for questions 5, 6, 5, 4 and 5, yet after the read the list reports itself
    // sorted by question.
    EXPECT_TRUE(status.Answers().SortedByQuestion());

    // The last argument decides what a question without answers gives: nullptr for false, an empty
    // value for true.
    EXPECT_EQ(GetQuestionValue(status, 8, false), nullptr);
    value = GetQuestionValue(status, 8, true);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Values().Count(), 0);
}

TEST(AnswerIntake, BuildQuestionValuesGroupsByQuestionAndSkipsIdsBelowOne) {
    TRespondentStatus status;
    SetAnswer(status, 6, 61);
    SetAnswer(status, 0, 1);
    SetOpenAnswer(status, 5, 51, "text");
    SetAnswer(status, -2, 2);
    SetAnswer(status, 6, 62);
    std::unique_ptr<TObjectCollection> values = BuildQuestionValues(status);
    // The answers of questions 0 and -2 are left out, and the remaining questions come in order
    // although 6 was written first.
    ASSERT_EQ(Keys(*values), (std::vector<std::string>{"5", "6"}));
    const auto& five = dynamic_cast<const TQuestionValue&>(*values->ObjectAt(0));
    EXPECT_EQ(Keys(five.Values()), (std::vector<std::string>{"51"}));
    EXPECT_EQ(five.AnswerAt(0).T, "text");
    const auto& six = dynamic_cast<const TQuestionValue&>(*values->ObjectAt(1));
    EXPECT_EQ(six.Values().Count(), 2);
}

// ---------------------------------------------------------------------------------- open answers

TEST(AnswerIntake, OpenAnswerChecksNumbersAndDates) {
    TLinguisticOptions usOptions;
    // These options serve the rows without a format of their own: "03/15/2024" reads as month
    // first, while "15/03/2024" fails because there is no month 15.
    usOptions.SetLanguagePreset(1);
    usOptions.SetInputDateFormat("mm/dd/yyyy");

    // A row holds the settings put on the answer, the value handed in, and the expected outcome.
    // An empty TAfter means the text left in the value is not compared. Code also serves as the
    // index of the expected check further down.
    struct Case {
        int32_t Type;
        std::string IN, AN, ID, AD, F;
        bool DateQuestion;
        const TLinguisticOptions* Options;
        int32_t B;
        std::string T;
        bool Valid;
        std::string Message;
        int32_t Code;
        std::string TAfter;
    };
    // A format in F wins over the options, so "15/03/2024" passes with this one even when
    // usOptions is given. ID and AD are the lower and upper date bounds, both inclusive: with
    // 202403150000 in both, 15/03/2024 still passes. They count minutes too, so 202403150930 is
    // refused against an upper bound of 202403150900.
    const std::string jj = "jj/mm/aaaa";
    // The marker may stand before a number and is kept: marker plus "4,5" becomes marker plus
    // "4.5", which is then refused against the upper bound 4. The comma is rewritten even when the
    // answer is refused.
    const std::string marker = "\x07";
    // clang-format off
    const Case cases[] = {
        // numbers
        {1, "2", "", "", "", "", false, nullptr, 1, "1,5", false, "out of range", 1, "1.5"},
        {1, "", "", "", "", "", false, nullptr, 1, "abc", false, "not a number", 2, "abc"},
        {1, " ", "", "", "", "", false, nullptr, 1, "", false, "not a number", 2, ""},
        {1, "", " \t", "", "", "", false, nullptr, 1, "-12", true, "", 0, "-12"},
        {1, "1", "5", "", "", "", false, nullptr, 1, "7", false, "out of range", 1, "7"},
        {1, "1,5", "5", "", "", "", false, nullptr, 1, "3,0", true, "", 0, "3.0"},
        {1, "", "4", "", "", "", false, nullptr, 1, marker + "4,5", false, "out of range", 1, marker + "4.5"},
        {1, "", "", "", "", "", false, nullptr, 0, "abc", true, "", 0, "abc"},
        {0, "", "", "", "", "", false, nullptr, 1, "abc", true, "", 0, "abc"},
        // dates of a question that is not a date question
        {2, "", "", "", "", jj, false, nullptr, 1, "15/03/2024", true, "", 0, "15/03/2024"},
        {2, "", "", "", "", jj, false, nullptr, 1, "31/02/2024", false, "not a date", 4, "31/02/2024"},
        {2, "", "", "202403200000", "", jj, false, nullptr, 1, "15/03/2024", false, "date out of range", 3, ""},
        {2, "", "", "", "202403100000", jj, false, nullptr, 1, "15/03/2024", false, "date out of range", 3, ""},
        {2, "", "", "202403150000", "202403150000", jj, false, nullptr, 1, "15/03/2024", true, "", 0, ""},
        {2, "", "", "", "", "", false, nullptr, 1, "202403151200", true, "", 0, ""},
        {2, "", "", "", "", "", false, &usOptions, 1, "03/15/2024", true, "", 0, ""},
        {2, "", "", "", "", "", false, &usOptions, 1, "15/03/2024", false, "not a date", 4, ""},
        {2, "", "", "", "", jj, false, &usOptions, 1, "15/03/2024", true, "", 0, ""},
        // dates of a date question: the stored form is taken when the format does not read
        {2, "", "", "", "", jj, true, nullptr, 1, "15/03/2024", true, "", 0, ""},
        {2, "", "", "", "", jj, true, nullptr, 2, "15/03/2024", false, "not a date", 4, ""},
        {2, "", "", "", "", jj, true, nullptr, 2, "202403150930", true, "", 0, ""},
        {2, "", "", "", "202403150900", jj, true, nullptr, 2, "202403150930", false, "date out of range", 3, ""},
        {2, "", "", "", "", "", true, &usOptions, 1, "202403150930", true, "", 0, ""},
        {2, "", "", "", "", "", true, &usOptions, 2, "202403150930", false, "not a date", 4, ""},
    };
    // clang-format on
    int row = 0;
    // The row number, counted from 0, is added to each expectation so that a failure names its row
    // in the table.
    for (const Case& c : cases) {
        const auto questionItem =
            NewTestQuestion(7, c.DateQuestion ? "TOpenDateQuestionItem" : "TOpenQuestionItem");
        TQuestionItem& question = *questionItem;
        TAnswerItem& answer = AddAnswer(question, 70);
        auto& input = AddAttribute<TInputTextAttribute>(answer);
        input.I = static_cast<uint8_t>(c.Type);
        input.IN = c.IN;
        input.AN = c.AN;
        input.ID = c.ID;
        input.AD = c.AD;
        input.F = c.F;
        // Each check gets a message and a code of its own, so a row proves which check refused and
        // not merely that one did.
        input.CN = "out of range";
        input.FN = "not a number";
        input.CD = "date out of range";
        input.FD = "not a date";
        input.ICN = 1;
        input.IFN = 2;
        input.ICD = 3;
        input.IFD = 4;
        // The check may rewrite the text, for example "1,5" to "1.5", so the value must be a
        // changeable copy and the table stays as it is.
        TAnswerValue value(c.B, c.T);
        // The result starts with leftovers to show that the check overwrites them: a passing row
        // must end with an empty message, code 0 and acNone.
        TAnswerCheckResult result{"stale", "stale", 99, acFileSize, "stale"};
        EXPECT_EQ(ValidateOpenAnswer(value, answer, c.Options, result), c.Valid) << row;
        EXPECT_EQ(result.Message, c.Message) << row;
        EXPECT_EQ(result.Code, c.Code) << row;
        // Which check refused, for the program's own words (the codes above are one per check).
        const TAnswerCheck checks[] = {acNone, acNumberRange, acNumber, acDateRange, acDate};
        EXPECT_EQ(result.Check, checks[c.Code]) << row;
        // For a text that is no date, Detail gives the expected format. It is compared only when
        // the row sets F, since otherwise the format does not come from the row.
        if (c.Code == 4 && !c.F.empty()) {
            EXPECT_EQ(result.Detail, c.F) << row;
        }
        // The anchor is "A" plus the answer id and is set whether the answer passes or not.
        EXPECT_EQ(result.Anchor, "A70") << row;
        if (!c.TAfter.empty()) {
            EXPECT_EQ(value.T, c.TAfter) << row;
        }
        ++row;
    }
}

TEST(AnswerIntake, OpenAnswerRaisesForBoundsAndFormatsThatDoNotRead) {
    const auto questionItem = NewTestQuestion(7, "TOpenQuestionItem");
    TQuestionItem& question = *questionItem;
    TAnswerItem& answer = AddAnswer(question, 70);
    auto& input = AddAttribute<TInputTextAttribute>(answer);
    TAnswerCheckResult result;
    TAnswerValue value(1, "3");

    input.I = TInputTextAttribute::InputNumeric;
    // The value 3 is a good number, so the exception comes from the bound: a setting that does not
    // read raises and is not reported as a wrong answer.
    input.AN = "five";
    EXPECT_THROW(ValidateOpenAnswer(value, answer, nullptr, result), EConvertError);

    input.I = TInputTextAttribute::InputDate;
    // The table's "jj/mm/aaaa" is accepted in F, but this spelling is not, and it raises even
    // though the date itself would fit.
    input.F = "dd/mm/yyyy";
    value.T = "15/03/2024";
    // A try block is used instead of EXPECT_THROW so that the text of the exception can be
    // compared too; ADD_FAILURE reports a call that returns normally.
    try {
        ValidateOpenAnswer(value, answer, nullptr, result);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Date Format in GlobalConst.CheckDateFormat");
    }

    // Without input settings every answer passes.
    TAnswerItem& plain = AddAnswer(question, 71);
    value.T = "anything";
    EXPECT_TRUE(ValidateOpenAnswer(value, plain, nullptr, result));
    EXPECT_EQ(result.Anchor, "A71");
}

// ---------------------------------------------------------------------------------- questions

class QuestionCheckTest : public ::testing::Test {
protected:
    // The value is kept in the fixture because the check may rewrite its texts and tests look at
    // them afterwards. The result is reused from call to call, so what an earlier refusal left
    // must be cleared by the next check.
    bool Check(TQuestionItem& q, std::initializer_list<TEntry> entries) {
        value = ValueOf(entries);
        return ValidateQuestion(*value, q, pageQuestions, nullptr, result);
    }
    void ExpectFailure(const std::string& message, int32_t code, const std::string& anchor) {
        EXPECT_EQ(result.Message, message);
        EXPECT_EQ(result.Code, code);
        EXPECT_EQ(result.Anchor, anchor);
    }

    TObjectCollection pageQuestions{0};
    std::unique_ptr<TQuestionValue> value;
    TAnswerCheckResult result;
};

TEST_F(QuestionCheckTest, AnswersAreCheckedFirstThenTheRules) {
    const auto qItem = NewTestQuestion(5, "TMultipleChoiceQuestionItem");
    TQuestionItem& q = *qItem;
    AddAnswer(q, 51, "TCheckBoxItem");
    auto& numeric = AddAttribute<TInputTextAttribute>(AddAnswer(q, 52));
    numeric.I = TInputTextAttribute::InputNumeric;
    numeric.FN = "not a number";
    numeric.IFN = 2;
    AddMustAnswer(q);

    // The failing answer 52 gives the anchor "A52"; when the answers pass, the anchor names the
    // question, "Q5".
    EXPECT_FALSE(Check(q, {{51, 1, ""}, {52, 1, "x"}}));
    ExpectFailure("not a number", 2, "A52");
    // An entry that is no answer of the question is not checked against the answers' settings.
    EXPECT_TRUE(Check(q, {{51, 1, ""}, {99, 1, "x"}}));
    ExpectFailure("", 0, "Q5");
    EXPECT_TRUE(Check(q, {{52, 1, "4,5"}}));
    EXPECT_EQ(value->AnswerAt(0).T, "4.5"); // the checked form is kept

    // Must answer: an answer of the question with B other than 0.
    EXPECT_FALSE(Check(q, {}));
    ExpectFailure("Please answer", 11, "Q5");
    // Neither entry satisfies the rule: answer 51 has B at 0, and 99 is chosen but is no answer of
    // this question.
    EXPECT_FALSE(Check(q, {{51, 0, ""}, {99, 1, ""}}));
    ExpectFailure("Please answer", 11, "Q5");
}

TEST_F(QuestionCheckTest, MustAnswerIsSkippedForGroupsAndRankedQuestions) {
    const auto groupItem = NewTestQuestion(6, "TGroupQuestionItem");
    TQuestionItem& group = *groupItem;
    AddMustAnswer(group);
    // The group question carries the same rule and has no answer, yet it passes.
    EXPECT_TRUE(Check(group, {}));

    const auto rankedItem = NewTestQuestion(7, "TSingleChoiceQuestionItem");
    TQuestionItem& ranked = *rankedItem;
    AddAnswer(ranked, 71);
    auto& rule = AddMustAnswer(ranked);
    // The attribute alone requires nothing; its M must be true as well.
    rule.M = false;
    EXPECT_TRUE(Check(ranked, {}));
    rule.M = true;
    EXPECT_FALSE(Check(ranked, {}));

    const auto rankItem = NewTestQuestion(8, "TRankQuestionItem");
    TQuestionItem& rank = *rankItem;
    AddIdList<TQuestionIDListAttribute>(rank, {"7"});
    // The same empty value that was refused just above now passes, because a rank question on the
    // page lists question 7. The page list gets a plain pointer, and rankItem goes on owning the
    // question.
    pageQuestions.Add("8", &rank);
    EXPECT_TRUE(Check(ranked, {}));
}

TEST_F(QuestionCheckTest, TheLastCascadingLevelTakesTheContainersRule) {
    // Two levels in the container's combo container.
    TCascadingDropdownsQuestionItem container(false, 2, 0);
    container.SetQuestionId(30);
    AddMustAnswer(container);
    const std::unique_ptr<TObjectCollection> levels = container.GetSubQuestions();
    ASSERT_EQ(levels->Count(), 2);
    // The levels come in order, so position 1 is the last level, the one that answers for the
    // whole container.
    auto& first = dynamic_cast<TQuestionItem&>(*levels->ObjectAt(0));
    auto& last = dynamic_cast<TQuestionItem&>(*levels->ObjectAt(1));
    first.SetQuestionId(31);
    last.SetQuestionId(32);
    AddAnswer(first, 310, "TOptionButtonItem");
    AddAnswer(last, 320, "TOptionButtonItem");

    EXPECT_TRUE(Check(first, {}));
    EXPECT_FALSE(Check(last, {}));
    // The message and the code come from the container's rule, but the anchor points to the level
    // that was checked, Q32 and not Q30.
    ExpectFailure("Please answer", 11, "Q32");
    EXPECT_TRUE(Check(last, {{320, 1, ""}}));
}

TEST_F(QuestionCheckTest, NumberOfChoicesAndMandatoryFields) {
    const auto qItem = NewTestQuestion(5, "TMultipleChoiceQuestionItem");
    TQuestionItem& q = *qItem;
    for (int32_t id : {51, 52, 53}) {
        AddAnswer(q, id, "TCheckBoxItem");
    }
    auto& choices = AddAttribute<TQuestionNbChoiceAttribute>(q);
    // A is the highest number of choices. Three chosen answers exceed 2; the next call passes
    // because 53 has B at 0 and is not counted.
    choices.A = "2";
    choices.E = "Wrong number of choices";
    choices.D = 12;
    EXPECT_FALSE(Check(q, {{51, 1, ""}, {52, 1, ""}, {53, 1, ""}}));
    ExpectFailure("Wrong number of choices", 12, "Q5");
    EXPECT_TRUE(Check(q, {{51, 1, ""}, {52, 1, ""}, {53, 0, ""}}));

    // One chosen answer is exclusive: the count is not checked.
    AddIdList<TmultipleExclusiveChoiceQuestionAttribute>(q, {"53"});
    EXPECT_TRUE(Check(q, {{51, 1, ""}, {52, 1, ""}, {53, 1, ""}}));

    choices.I = " 2 ";
    choices.A = "";
    EXPECT_FALSE(Check(q, {{51, 1, ""}}));
    ExpectFailure("Wrong number of choices", 12, "Q5");
    EXPECT_FALSE(Check(q, {}));
    choices.I = "two";
    EXPECT_THROW(Check(q, {{51, 1, ""}}), EConvertError);
    // With both bounds empty the count rule lets everything pass, so the calls below depend on the
    // mandatory fields alone.
    choices.I = "";

    auto& mandatory = AddAttribute<TQuestionMandatoryFieldsAttribute>(q);
    mandatory.Ids().Add("52", nullptr);
    mandatory.Ids().Add("99", nullptr); // no answer of the question
    mandatory.E = "Fill the fields";
    mandatory.I = 13;
    // Answer 52 is present but has B at 0, which does not count as filled. Once it is chosen the
    // question passes, although 99 can never be filled.
    EXPECT_FALSE(Check(q, {{51, 1, ""}, {52, 0, ""}}));
    ExpectFailure("Fill the fields", 13, "Q5");
    EXPECT_TRUE(Check(q, {{52, 1, ""}}));

    // A group question has neither rule.
    const auto groupItem = NewTestQuestion(6, "TGroupQuestionItem");
    TQuestionItem& group = *groupItem;
    AddAnswer(group, 61);
    // With nothing chosen, either rule would refuse if it applied to a group, so passing proves
    // that both are skipped.
    AddAttribute<TQuestionNbChoiceAttribute>(group).I = "1";
    AddAttribute<TQuestionMandatoryFieldsAttribute>(group).Ids().Add("61", nullptr);
    EXPECT_TRUE(Check(group, {}));
}

TEST_F(QuestionCheckTest, UploadsMustHaveAnAcceptedFileType) {
    const auto uploadItem = NewTestQuestion(9, "TUploadQuestionItem");
    TQuestionItem& upload = *uploadItem;
    AddAnswer(upload, 90, "TUploadAnswerItem");
    auto& types = AddAttribute<TQuestionFileTypeAttribute>(upload);
    // C switches the check on; with C false at the end of the test, "photo.jpg" passes against the
    // same list.
    types.C = true;
    types.E = {"*.pdf", "*.DOC", "*.tar gz"};
    types.I = 14;

    // Letter case does not matter: "report.doc" fits "*.DOC", and "Report.PDF" fits "*.pdf" at the
    // end of a path with a space in it.
    EXPECT_TRUE(Check(upload, {{90, 1, "report.doc"}}));
    EXPECT_TRUE(Check(upload, {{90, 1, "C:\\My Files\\Report.PDF"}}));
    EXPECT_TRUE(Check(upload, {}));
    // Only the last extension of the file name counts: ".pdf" in a folder name does not help, and
    // "archive.pdf.zip" is a zip.
    for (const std::string name : {"photo.jpg", "C:\\dir.pdf\\file", "archive.pdf.zip"}) {
        EXPECT_FALSE(Check(upload, {{90, 1, name}})) << name;
        // The message is the list of accepted types joined by commas, and the one containing a
        // space is put in quotes.
        ExpectFailure("*.pdf,*.DOC,\"*.tar gz\"", 14, "Q9");
    }
    types.C = false;
    EXPECT_TRUE(Check(upload, {{90, 1, "photo.jpg"}}));
}

// ---------------------------------------------------------------------------------- ranking

TEST(AnswerIntake, RankingNeedsExactlyOneLinkedAnswerPerRankedItem) {
    // Rank question 40 ranks items 41 and 42; each is linked to the answers of one rank level.
    const auto rankItem = NewTestQuestion(40, "TRankQuestionItem");
    TQuestionItem& rank = *rankItem;
    auto& mustAnswer = AddMustAnswer(rank);
    AddIdList<TAnswerIDListAttribute>(AddAnswer(rank, 41, "TOptionButtonItem"), {"411", "412"});
    AddIdList<TAnswerIDListAttribute>(AddAnswer(rank, 42, "TOptionButtonItem"), {"421", "422"});

    TRespondentStatus status;
    // One answer is chosen for each ranked item, 411 for item 41 and 422 for item 42, as the rule
    // demands.
    SetAnswer(status, 401, 411);
    SetAnswer(status, 402, 422);
    std::unique_ptr<TObjectCollection> values = BuildQuestionValues(status);
    TAnswerCheckResult result{"", "stale", 0, acFileSize, "stale"};
    EXPECT_TRUE(ValidateRanking(rank, *values, result));
    EXPECT_EQ(result.Anchor, "");

    SetAnswer(status, 402, 421); // item 42 now has two linked answers chosen
    // The grouped values do not follow later writes to the status, so they are built again after
    // each change.
    values = BuildQuestionValues(status);
    EXPECT_FALSE(ValidateRanking(rank, *values, result));
    EXPECT_EQ(result.Message, "Please answer");
    EXPECT_EQ(result.Code, 11);
    EXPECT_EQ(result.Anchor, "");

    ClearQuestion(status, 402); // item 42 has none
    values = BuildQuestionValues(status);
    EXPECT_FALSE(ValidateRanking(rank, *values, result));

    // Without the must-answer rule an incomplete ranking passes, even though item 42 still has no
    // answer.
    mustAnswer.M = false;
    EXPECT_TRUE(ValidateRanking(rank, *values, result));

    // A drag-and-drop rank question reads the drag-and-drop lists; B must be exactly 1.
    const auto dndItem = NewTestQuestion(50, "TDnDRankQuestionItem");
    TQuestionItem& dnd = *dndItem;
    AddMustAnswer(dnd);
    TAnswerItem& item = AddAnswer(dnd, 51, "TDnDRankOptionButtonItem");
    // The two lists hold different ids on purpose: 511 is chosen with B at 1, so reading the plain
    // list would let the first check pass.
    AddIdList<TAnswerIDListAttribute>(item, {"511"});
    AddIdList<TDnDRankAnswerIDListAttribute>(item, {"512"});
    TObjectCollection dndValues(1);
    dndValues.Add("501", ValueOf({{511, 1, ""}, {512, 2, ""}}).release());
    EXPECT_FALSE(ValidateRanking(dnd, dndValues, result));
    // Position 1 is answer 512. Its B of 2 would count as chosen elsewhere but not here; set to 1,
    // it completes the ranking.
    dynamic_cast<TQuestionValue&>(*dndValues.ObjectAt(0)).AnswerAt(1).B = 1;
    EXPECT_TRUE(ValidateRanking(dnd, dndValues, result));
}

} // namespace
} // namespace oxbrow
