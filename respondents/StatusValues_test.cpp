#include "respondents/StatusValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/GlobalConst.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "respondents/Campaign.h"
#include "respondents/ObjectArray.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "styling/AnalysisAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/ValidationAttributes.h"
#include "tests/support/TestItemTables.h"

namespace oxbrow {
namespace {

std::string U8(const std::u16string& text) {
    return WideToUtf8(text);
}

// One survey's items, one campaign with answer codes and one status that answered some of them.
class StatusValuesTest : public ::testing::Test {
protected:
    // The fixed words of cells and headers in English, whatever the interface texts hold.
    void SetUp() override { SwitchThreadLanguage("en"); }
    void TearDown() override { RestoreThreadLanguage(); }
    StatusValuesTest() : codes(10, 10, true, false), status(5) {
        auto& colours = items.AddQuestion("TMultipleChoiceQuestionItem", 10, "Colours");
        AddTestAnswer(colours, "TCheckBoxItem", 101, "Red");
        AddTestAnswer(colours, "TCheckBoxItem", 102, "Blue");
        AddTestAnswer(colours, "TCheckBoxItem", 103, "Green");
        auto& size = items.AddQuestion("TSingleChoiceQuestionItem", 20, "Size");
        AddTestAnswer(size, "TOptionButtonItem", 201, "Small");
        for (int id : {30, 31, 32, 50}) {
            auto& open = items.AddQuestion("TOpenNumericQuestionItem", id, "N" + std::to_string(id));
            AddTestAnswer(open, "TTextBoxItem", id * 10 + 1, "");
        }
        auto& mean = items.AddQuestion("TComputedNumericQuestionItem", 40, "Mean");
        auto computed = std::make_unique<TQuestionComputedNumericAttribute>();
        computed->SetIdList({"30", "31", "50"});
        computed->O = 1;
        meanAttribute = &PutTestAttribute(mean, std::move(computed));
        auto& text = items.AddQuestion("TOpenQuestionItem", 60, "Comment");
        AddTestAnswer(text, "TTextBoxItem", 601, "");
        auto& reminders = items.AddQuestion("TDiffDataQuestionItem", 70, "Reminders");
        PutTestAttribute(reminders, std::make_unique<TDDAttribute>()).DD = 4;
        auto& taken = items.AddQuestion("TDiffDataQuestionItem", 71, "Time taken");
        PutTestAttribute(taken, std::make_unique<TDDAttribute>()).DD = 14;
        auto& answered = items.AddQuestion("TDiffDataQuestionItem", 72, "Has answered");
        PutTestAttribute(answered, std::make_unique<TDDAttribute>()).DD = 2;
        for (auto [id, kind] : {std::pair{721, 3}, std::pair{722, 4}, std::pair{723, 6}}) {
            auto& answer = AddTestAnswer(answered, "TDiffDataAnswerItem", id, "");
            PutTestAttribute(answer, std::make_unique<TDDAnswerAttribute>(kind, 0));
        }
        auto& email = items.AddQuestion("TABQuestionItem", 80, "e-mail");
        PutTestAttribute(email, std::make_unique<TABFieldAttribute>()).AB = 3;
        auto& date = items.AddQuestion("TOpenDateQuestionItem", 90, "Birth");
        auto& dateBox = AddTestAnswer(date, "TTextBoxItem", 901, "");
        auto input = std::make_unique<TInputTextAttribute>();
        input->I = TInputTextAttribute::InputDate;
        PutTestAttribute(dateBox, std::move(input));
        items.IndexAnswers();

        codes.Add(101, new TDoubleVal(2), false);
        codes.Add(102, new TDoubleVal(3), false);
        codes.Add(-10, new TDoubleVal(9), false);
        codes.Add(-20, new TDoubleVal(7), false);
        campaign.Settings.ID = 3;
        campaign.Settings.Name = "Spring";
        campaign.SetAnswerCodeTable(&codes);

        SetAnswer(status, 10, 101);
        SetAnswer(status, 10, 102);
        SetOpenAnswer(status, 30, 301, "4");
        SetOpenAnswer(status, 31, 311, "abc");
        SetOpenAnswer(status, 32, 321, "3,25");
        SetOpenAnswer(status, 50, 501, "6");
        SetOpenAnswer(status, 60, 601, "  Fine\r\n");
        SetOpenAnswer(status, 90, 901, "202403050000");
        status.ReminderCount = 2;
        status.FollowUpScheduled = true;
        status.FollowUpDates = {"202405061530", "202405071530", "202405081530"};
        status.AnswerStartDate = "202401011000";
        status.AnswerDate = "202401011045";
        status.Respondent().Email = "ann@example.org";
        status.CampaignID = 3;
    }

    TQuestionItem& Q(int id) { return items.Question(id); }
    const TDrawingItem& A(int id) {
        return *dynamic_cast<TDrawingItem*>(items.Answers.FindByKey(std::to_string(id)));
    }

    std::string Number(int id, bool skip = false) {
        double value = 0;
        bool hasValue = false;
        int type = 0;
        const bool found = GetQuestionNumericValue(status, &Q(id), items.Questions, items.Answers, &campaign,
                                                   skip, value, hasValue, type);
        return std::string(found ? "F" : "-") + (hasValue ? "H" : "-") + " " +
               U8(AnsiToWide(FloatToStr(value)));
    }
    std::string QText(int id, uint8_t mode = dmAnalysis) {
        std::u16string text;
        const bool result =
            GetQuestionText(status, Q(id), items.Questions, mode, false, &campaign, items.Answers, text);
        return (result ? "" : "!") + U8(text);
    }

    TTestItemTables items;
    TObjectArray codes;
    TCampaign campaign;
    TRespondentStatus status;
    TQuestionComputedNumericAttribute* meanAttribute = nullptr;
};

TEST_F(StatusValuesTest, NumberAndTextOfEachQuestionKind) {
    struct TCase {
        int Question;
        const char* Number; // found, has value, value
        const char* Text;
    };
    const TCase cases[] = {
        {10, "FH 5", "Red\nBlue"}, // codes 2 + 3; names in answer-id order
        {20, "F- 7", "!"},         // no answer: the question's own code, no value
        {30, "FH 4", "4"},
        {31, "-- 0", "abc"},     // does not read as a number
        {32, "FH 3.25", "3,25"}, // "," read as "."
        {40, "FH 5", "!"},       // mean of 4 and 6 (31 has no value)
        {60, "-- 0", "Fine"},    // trimmed
        {70, "FH 2", "2 (+3 Scheduled 06/05/2024 15:30:00)"},
        {71, "FH 45", "45"},
        {72, "FH 0", "Partially"},
        {80, "-- 0", "ann@example.org"},
        {90, "-- 0", "202403050000"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Number(c.Question), c.Number) << c.Question;
        EXPECT_EQ(QText(c.Question), c.Text) << c.Question;
    }
    meanAttribute->O = 0;
    status.Memoize = false;
    EXPECT_EQ(Number(40), "FH 10");

    // A multiple-choice question with neither answers nor a code of its own.
    ClearQuestion(status, 10);
    codes.Delete(-10);
    EXPECT_EQ(Number(10), "-- 0");
}

TEST_F(StatusValuesTest, SkipUnansweredAndDates) {
    // 30 has a value but is not in AQ when rendered and skipped.
    status.Memoize = false;
    status.AnsweredQuestions = {"10"};
    EXPECT_EQ(Number(30, true), "-- 0");
    EXPECT_EQ(Number(30, false), "FH 4");

    TDateTime date = 0;
    EXPECT_TRUE(GetQuestionDateValue(status, &Q(90), &A(901), false, items.Questions, items.Answers,
                                     &campaign, date));
    EXPECT_EQ(date, EncodeDate(2024, 3, 5));
    EXPECT_FALSE(GetQuestionDateValue(status, &Q(30), &A(301), false, items.Questions, items.Answers,
                                      &campaign, date));
    EXPECT_EQ(date, 0);
    // A diff-data date field: answer date (kind 3).
    auto& answerDate = items.AddQuestion("TDiffDataQuestionItem", 73, "Answer date");
    PutTestAttribute(answerDate, std::make_unique<TDDAttribute>()).DD = 3;
    EXPECT_TRUE(GetQuestionDateValue(status, &answerDate, nullptr, false, items.Questions, items.Answers,
                                     &campaign, date));
    EXPECT_EQ(date, EncodeDateTime(2024, 1, 1, 10, 45, 0, 0));

    EXPECT_EQ(MinutesBetweenCompactDates("202401011000", "202401011000"), 1);
    EXPECT_EQ(MinutesBetweenCompactDates("", "202401011000"), 0);
    EXPECT_EQ(MinutesBetweenCompactDates("202401011045", "202401011000"), 45);
}

TEST_F(StatusValuesTest, MemoKeepsEachKindOfResultApart) {
    EXPECT_EQ(Number(30), "FH 4");
    // The answer changes; the memoized number stays.
    ClearQuestion(status, 30);
    SetOpenAnswer(status, 30, 301, "8");
    EXPECT_EQ(Number(30), "FH 4");
    ASSERT_NE(status.MemoizedResults(), nullptr);
    const int entries = status.MemoizedResults()->Count();

    // A text result and a numeric result of the same question each find their own slot, and
    // repeated lookups add nothing.
    // The variable has lost its formula, so its text is the reference error.
    auto& variable = items.AddQuestion("TComputedVariableQuestionItem", 95, "V");
    variable.Attributes().Remove("TFormulaAttribute");
    std::u16string text;
    EXPECT_EQ(GetComputedText(status, variable, &campaign, false, items.Questions, items.Answers, text), 1);
    for (int i = 0; i < 3; ++i) {
        double value = 0;
        bool has = false;
        int type = 0;
        GetQuestionNumericValue(status, &variable, items.Questions, items.Answers, &campaign, false, value,
                                has, type);
        GetComputedText(status, variable, &campaign, false, items.Questions, items.Answers, text);
    }
    EXPECT_EQ(status.MemoizedResults()->Count(), entries + 1);
    auto* memo = dynamic_cast<TMemoizedResults*>(status.MemoizedResults()->FindByKey(95));
    ASSERT_NE(memo, nullptr);
    EXPECT_NE(memo->Number, nullptr);
    EXPECT_NE(memo->Text, nullptr);

    // A clone starts without memo.
    EXPECT_EQ(status.Clone()->MemoizedResults(), nullptr);
}

TEST_F(StatusValuesTest, PresenceOfAnswers) {
    int counter = 0;
    auto has = [&](int question, int answer) {
        return HasAnswerItem(status, Q(question), A(answer), false, &campaign, items.Answers, items.Questions,
                             counter);
    };
    EXPECT_TRUE(has(10, 101));
    EXPECT_FALSE(has(10, 103));
    EXPECT_TRUE(has(60, 601));
    EXPECT_EQ(counter, 2);
    // Has answered, status partly answered (not H, answer date set): only "Partially".
    EXPECT_FALSE(has(72, 721));
    EXPECT_FALSE(has(72, 722));
    EXPECT_TRUE(has(72, 723));
    status.AnswerDate.clear();
    EXPECT_TRUE(has(72, 722));

    // A date input holding a stored date is present and shows as a short date.
    EXPECT_TRUE(has(90, 901));
    for (const char* stored : {"202403050000", "\x07" "202403050000"}) {
        ClearQuestion(status, 90);
        SetOpenAnswer(status, 90, 901, stored);
        const auto value = GetAnswerValue(status, 901);
        EXPECT_EQ(U8(FormatDateAnswerText(u"x", *value, A(901))), "05/03/2024") << stored + 1;
    }

    // A numeric class [10, 20) of an analysis question over the open numeric question 30.
    auto& analysis =
        dynamic_cast<TAnalysisQuestionItem&>(items.AddQuestion("TAnalysisQuestionItem", 500, "Classes"));
    analysis.Sources.Add("30", &Q(30));
    auto& tens =
        dynamic_cast<TAnalysisAnswerItem&>(AddTestAnswer(analysis, "TAnalysisAnswerItem", 5001, "10-20"));
    tens.NumericClass = true;
    PutTestAttribute(tens, std::make_unique<TAnalysisAnswerNumClassAttribute>(10, 20));
    status.Memoize = false;
    for (auto [text, present] : {std::pair{"10", true}, std::pair{"19.5", true}, std::pair{"20", false}}) {
        ClearQuestion(status, 30);
        SetOpenAnswer(status, 30, 301, text);
        EXPECT_EQ(
            HasAnswerItem(status, analysis, tens, false, &campaign, items.Answers, items.Questions, counter),
            present)
            << text;
    }
}

// Sources that refer back to themselves, twice at every level, or that fan out by twos over a long
// chain: each item is computed once per evaluation, a loop gives no value, and nothing needs the
// memo (the page runner turns it off).
TEST_F(StatusValuesTest, SourcesThatLoopBackOrRepeatAreWalkedOnce) {
    status.Memoize = false;
    auto computedOver = [&](int id, TStringList ids) {
        auto& item = items.AddQuestion("TComputedNumericQuestionItem", id, "C" + std::to_string(id));
        auto attribute = std::make_unique<TQuestionComputedNumericAttribute>();
        attribute->SetIdList(ids);
        PutTestAttribute(item, std::move(attribute));
    };
    // A total that lists itself twice, then 30 (4).
    computedOver(41, {"41", "41", "30"});
    EXPECT_EQ(Number(41), "FH 4");
    // Two totals that list each other twice.
    computedOver(42, {"43", "43", "30"});
    computedOver(43, {"42", "42", "50"});
    EXPECT_EQ(Number(42), "FH 16"); // 43 gives 6 (42 loops back), twice, and 4
    // A chain of 60 items each listing the next one twice, ending at 30: 2^60 paths, 61 items.
    for (int k = 0; k < 60; ++k)
        computedOver(1000 + k, {std::to_string(1001 + k), std::to_string(1001 + k)});
    computedOver(1060, {"30"});
    double value = 0;
    bool has = false;
    int type = 0;
    EXPECT_TRUE(GetQuestionNumericValue(status, &Q(1000), items.Questions, items.Answers, &campaign, false, value,
                                        has, type));
    EXPECT_EQ(value, 4 * std::ldexp(1.0, 60));

    // An analysis answer whose originals name itself twice before a chosen answer (Red).
    auto& groups =
        dynamic_cast<TAnalysisQuestionItem&>(items.AddQuestion("TAnalysisQuestionItem", 510, "Groups"));
    groups.Sources.Add("10", &Q(10));
    auto& self = AddTestAnswer(groups, "TAnalysisAnswerItem", 5101, "Self");
    auto& originals = PutTestAttribute(self, std::make_unique<TAnalysisAnswerGroupAttribute>());
    originals.AddOriginalAnswers({"5101", "5101", "101"});
    // An analysis question whose sources are itself, twice, and the e-mail field, with an answer
    // that stands for itself.
    auto& echo = dynamic_cast<TAnalysisQuestionItem&>(items.AddQuestion("TAnalysisQuestionItem", 520, "Echo"));
    echo.Sources.Add("520", &echo);
    echo.Sources.Add("520", &echo);
    echo.Sources.Add("80", &Q(80));
    auto& echoed = AddTestAnswer(echo, "TAnalysisAnswerItem", 5201, "Echoed");
    PutTestAttribute(echoed, std::make_unique<TAnalysisAnswerGroupAttribute>()).AddOriginalAnswer("5201");
    items.IndexAnswers();

    int counter = 0;
    EXPECT_TRUE(HasAnswerItem(status, groups, self, false, &campaign, items.Answers, items.Questions, counter));
    originals.OA.pop_back();
    EXPECT_FALSE(HasAnswerItem(status, groups, self, false, &campaign, items.Answers, items.Questions, counter));
    std::u16string text;
    EXPECT_TRUE(GetAnswerText(status, echo, echoed, false, &campaign, items.Answers, items.Questions, text));
    EXPECT_EQ(U8(text), "ann@example.org");
}

TEST_F(StatusValuesTest, DiffDataTextsByCampaignAndMode) {
    auto& id = items.AddQuestion("TDiffDataQuestionItem", 74, "Unique ID");
    PutTestAttribute(id, std::make_unique<TDDAttribute>()).DD = 12;
    auto& page = items.AddQuestion("TDiffDataQuestionItem", 75, "Page");
    PutTestAttribute(page, std::make_unique<TDDAttribute>()).DD = 15;
    campaign.Settings.Type = ctSemiAnonymous;
    EXPECT_EQ(QText(74, dmAnalysis), "Anonymous");
    EXPECT_EQ(QText(74, dmRespondentList), "3_5");
    status.CurrentPage = PageSurveyFinished;
    EXPECT_EQ(QText(75), "Survey finished");
    status.CurrentPage = PageNotStarted;
    EXPECT_EQ(QText(75), "");
    // The respondent's links under a base address stored in the code page or behind the marker.
    auto& link = items.AddQuestion("TDiffDataQuestionItem", 76, "URL");
    PutTestAttribute(link, std::make_unique<TDDAttribute>()).DD = 16;
    for (auto [stored, shown] : {std::pair{"http://caf\xE9.example", "http://caf\xC3\xA9.example/SF?P="},
                                 std::pair{"\x07http://\xCF\x89.example", "http://\xCF\x89.example/SF?P="}}) {
        campaign.Settings.BaseUrl = stored;
        EXPECT_EQ(QText(76, dmAnalysis).rfind(shown, 0), 0u) << QText(76, dmAnalysis);
    }
    // The e-mail of an anonymous campaign in analysis outputs.
    campaign.Settings.Type = ctAnonymous;
    EXPECT_EQ(QText(80, dmAnalysis), "Anonymous");
    EXPECT_EQ(QText(72, dmRespondentList), "Not applicable");
}

TEST(StatusFollowUps, JobLinesAndNumericValues) {
    TRespondentStatus status;
    status.FollowUpJobs = {"12=34", "x=5"};
    status.FollowUpInvitationIDs = {"77"};
    EXPECT_EQ(GetScheduledFollowUpCount(status), 2);
    EXPECT_EQ(GetFollowUpJobDate(status, 0), 12);
    EXPECT_EQ(GetFollowUpJobTime(status, 0), 34);
    EXPECT_EQ(GetFollowUpJobDate(status, 1), -1);
    EXPECT_EQ(GetFollowUpJobDate(status, 2), -1);
    EXPECT_EQ(GetFollowUpInvitationID(status, 0), 77);
    EXPECT_EQ(GetFollowUpInvitationID(status, 1), -1);

    SetNumericValue(status, 4, 2);
    SetNumericValue(status, 4, 9);
    EXPECT_EQ(GetNumericValue(status, 4), 2);
    DeleteNumericValue(status, 4);
    EXPECT_EQ(GetNumericValue(status, 4), -1);
    SetNumericValue(status, 4, 9);
    EXPECT_EQ(GetNumericValue(status, 4), 9);
    EXPECT_TRUE(IsNumericValuePositive(status, 4));
}

} // namespace
} // namespace oxbrow
