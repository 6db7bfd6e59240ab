#include "respondents/FieldView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "items/AnalysisQuestions.h"
#include "items/AnalysisSourceDepth.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "respondents/Campaign.h"
#include "respondents/ObjectArray.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"
#include "styling/PageSettingAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Expressions.h"
#include "survey/Formula.h"
#include "survey/Survey.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestItemTables.h"

namespace oxbrow {
namespace {

using namespace streambytes;

std::string U8(const std::u16string& text) {
    return WideToUtf8(text);
}

class FieldViewTest : public ::testing::Test {
protected:
    // The fixed words of cells and headers in English, whatever the interface texts hold.
    void SetUp() override { SwitchThreadLanguage("en"); }
    void TearDown() override { RestoreThreadLanguage(); }
    FieldViewTest() : codes(10, 10, true, false), status(5) {
        auto& colours = items.AddQuestion("TMultipleChoiceQuestionItem", 10, "Colours");
        AddTestAnswer(colours, "TCheckBoxItem", 101, "Red");
        AddTestAnswer(colours, "TCheckBoxItem", 9, "Blue");
        AddTestAnswer(colours, "TCheckBoxItem", 103, "Green");
        auto& number = items.AddQuestion("TOpenNumericQuestionItem", 30, "Age");
        AddTestAnswer(number, "TTextBoxItem", 301, "");
        auto& date = items.AddQuestion("TOpenDateQuestionItem", 90, "Birth");
        auto input = std::make_unique<TInputTextAttribute>();
        input->I = TInputTextAttribute::InputDate;
        PutTestAttribute(AddTestAnswer(date, "TTextBoxItem", 901, ""), std::move(input));
        auto& email = items.AddQuestion("TABQuestionItem", 80, "e-mail");
        PutTestAttribute(email, std::make_unique<TABFieldAttribute>()).AB = 3;
        auto& reminders = items.AddQuestion("TDiffDataQuestionItem", 70, "Reminders");
        PutTestAttribute(reminders, std::make_unique<TDDAttribute>()).DD = 4;
        items.IndexAnswers();

        campaign.Settings.ID = 3;
        campaign.Settings.Name = "Spring";
        codes.Add(101, new TDoubleVal(2), false);
        codes.Add(9, new TDoubleVal(3), false);
        campaign.SetAnswerCodeTable(&codes);
        survey.RGPDProperties.DRP = 24;

        SetAnswer(status, 10, 101);
        SetAnswer(status, 10, 9);
        SetOpenAnswer(status, 30, 301, "42");
        SetOpenAnswer(status, 90, 901, "202403050000");
        status.RespondentID = 77;
        status.ReminderCount = 2;
        status.Memoize = false;
        status.Respondent().Email = "ann@example.org";
        status.Respondent().FirstName = "Ann";
        status.Respondent().Surname = "Lee";
    }

    std::string Cell(uint8_t type, int index, int question, int answer, uint8_t mode = dmSurveyPage,
                     bool showPersonal = true, TRespondentStatus* which = nullptr) {
        TFieldView column(type, index, question, answer);
        uint8_t valueType = 0;
        const std::u16string text =
            column.GetValues(&campaign, which != nullptr ? which : &status, items.Questions, items.Answers,
                             mode, valueType, &survey, false, false, showPersonal);
        return std::to_string(valueType) + ":" + U8(text);
    }

    TTestItemTables items;
    TObjectArray codes;
    TCampaign campaign;
    TSurvey survey;
    TRespondentStatus status;
};

TEST_F(FieldViewTest, HeaderOfEachKind) {
    struct TCase {
        uint8_t Type;
        int Index, Question, Answer;
        bool WithName, PlainDiffData, WithSuffix;
        const char* Expected;
    };
    const TCase cases[] = {
        {fvtRespondent, 0, 0, 0, false, false, false, "Surname First Name"},
        {fvtRespondent, 4, 0, 0, false, false, false, "Field 1"},
        {fvtRespondent, 16, 0, 0, false, false, false, "Field 11"},
        {fvtRespondent, 107, 0, 0, false, false, false, "Mobile phone"},
        {fvtCampaign, 0, 0, 0, false, false, false, "Campaign"},
        {fvtRespondentStatus, 11, 0, 0, false, false, false, ""},
        {fvtRespondentStatus, 14, 0, 0, false, false, false, "Time taken (min)"},
        {fvtQuestion, 0, 10, 0, false, false, false, "Colours"},
        {fvtAnswerLabels, 0, 10, 0, false, false, false, "Colours"},
        {fvtAnswer, 0, 10, 101, true, false, false, "Colours > Red"},
        {fvtAnswerText, 0, 10, 101, false, false, false, "Red"},
        // The text box of question 30 has an empty name stored behind the UTF-8 marker.
        {fvtAnswerText, 0, 30, 301, false, false, false, "Age"},
        {fvtAnswer, 0, 30, 301, true, false, false, "Age > "},
        {fvtNumericValue, 0, 30, 0, true, false, true, "Age > Numeric value"},
        {fvtNumericValue, 0, 30, 0, true, false, false, "Age"},
        {fvtNumericValue, 0, 30, 0, false, false, false, "Numeric value"},
        {fvtDateValue, 0, 90, 0, false, false, false, "Date value"},
        {fvtNumericValue, 0, 70, 0, false, true, false, "Reminders"},
        {fvtIdentifier, 0, 0, 0, false, false, false, "IDCampaign"},
        {fvtIdentifier, 1, 0, 0, false, false, false, "IDRS"},
        {fvtIdentifier, 2, 0, 0, false, false, false, "IDRespondent"},
        {fvtEmpty, 0, 0, 0, false, false, false, ""},
        {fvtTitle, 0, 0, 4, false, false, false, ""},
    };
    dynamic_cast<TDrawingItem&>(*items.Answers.FindByKey("301")).SetName("\x07");
    for (const TCase& c : cases) {
        TFieldView column(c.Type, c.Index, c.Question, c.Answer);
        EXPECT_EQ(U8(column.GetHeader(c.WithName, &items.Questions, &items.Answers, nullptr, c.PlainDiffData,
                                      c.WithSuffix)),
                  c.Expected)
            << int(c.Type) << " " << c.Index;
    }
    EXPECT_EQ(U8(GetStatusFieldHeader(11)), "Campaign");
    EXPECT_EQ(U8(GetDataViewFieldHeader(4, true)), "Field 1");
    EXPECT_EQ(U8(GetDataViewFieldHeader(27, false)), "Bounce Status");
    EXPECT_EQ(U8(GetRespondentFieldHeader(108)), "");

    // Widths follow the header's length; a respondent index outside 0 .. 107 raises (read as a
    // signed byte), and so does a group kind.
    EXPECT_EQ(TFieldView(fvtRespondent, 0, 0, 0).Width, 140);
    EXPECT_EQ(TFieldView(fvtRespondent, 1, 0, 0).Width, 95);
    EXPECT_EQ(TFieldView(fvtQuestion, 0, 10, 0).Width, 95);
    try {
        TFieldView(fvtRespondent, 200, 0, 0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unexpected FieldOrderIndex in fvtRespondent TDataView.GetHeader -56");
    }
    EXPECT_THROW(
        TFieldView(fvtAllQuestions, 0, 0, 0).GetHeader(false, nullptr, nullptr, nullptr, false, false),
        Exception);
}

TEST_F(FieldViewTest, CellOfEachKind) {
    struct TCase {
        uint8_t Type;
        int Index, Question, Answer;
        const char* Expected; // value type, ":", text
    };
    const TCase cases[] = {
        {fvtRespondent, 3, 0, 0, "1:ann@example.org"},
        {fvtRespondent, 106, 0, 0, "1:Ann Lee"},
        {fvtCampaign, 0, 0, 0, "1:Spring"},
        {fvtQuestion, 0, 10, 0, "1:Red\nBlue"}, // answer-id text order: "101" before "9"
        {fvtAnswer, 0, 10, 101, "2:1"},
        {fvtAnswer, 0, 10, 103, "1:"},
        {fvtAnswerLabels, 0, 10, 0, "1:Blue\nRed"}, // the order of the status's answers
        {fvtNumericValue, 0, 10, 0, "2:5"},
        {fvtNumericValue, 0, 30, 0, "2:42"},
        {fvtNumericValue, 0, 70, 0, "2:2"},
        {fvtAnswerText, 0, 30, 301, "1:42"},
        {fvtAnswerText, 0, 90, 901, "1:05/03/2024"},
        {fvtIdentifier, 0, 0, 0, "1:3"},
        {fvtIdentifier, 1, 0, 0, "1:5"},
        {fvtIdentifier, 2, 0, 0, "1:77"},
        {fvtDateValue, 0, 90, 901, "3:05/03/2024"},
        {fvtDateValue, 0, 90, 0, "3:05/03/2024"}, // as an expansion makes it: the question's text box
        {fvtDateValue, 0, 30, 0, "1:Not a Date !"},
        {fvtEmpty, 0, 0, 0, "1:"},
        {fvtTitle, 0, 0, 12, "1:12"},
        {fvtPersonalData, 4, 0, 0, "1:24"},
        {fvtQuestionAnswers, 0, 10, 0, "4:"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Cell(c.Type, c.Index, c.Question, c.Answer), c.Expected)
            << int(c.Type) << " " << c.Question;
    // A stored date reads the same in the code page and behind the UTF-8 marker, in every column.
    for (const char* stored : {"202403050000", "\x07" "202403050000"}) {
        ClearQuestion(status, 90);
        SetOpenAnswer(status, 90, 901, stored);
        for (uint8_t type : {fvtQuestion, fvtAnswerText})
            EXPECT_EQ(Cell(type, 0, 90, 901), "1:05/03/2024") << int(type) << " " << stored + 1;
    }
}

// A status-field column shows what the derived-data question of the same kind shows, dates as
// date texts and an empty date as "-".
TEST_F(FieldViewTest, StatusFieldCellsReadLikeTheirDerivedDataQuestions) {
    status.AnswerDate = "202401161010";
    struct TCase {
        uint8_t CampaignType;
        int Index;
        uint8_t Mode;
        const char* Expected;
    };
    const TCase cases[] = {
        {ctNominative, 2, dmSurveyPage, "1:Partially"},
        {ctNominative, 4, dmRespondentList, "1:2"},
        {ctNominative, 3, dmRespondentList, "1:16/01/2024 10:10:00"},
        {ctNominative, 8, dmAnalysis, "1:-"},
        {ctNominative, 12, dmAnalysis, "1:3_5"},
        {ctAnonymous, 3, dmRespondentList, "1:Not applicable"},
        {ctAnonymous, 3, dmAnalysis, "1:16/01/2024 10:10:00"},
        {ctAnonymous, 12, dmAnalysis, "1:Anonymous"},
    };
    for (const TCase& c : cases) {
        campaign.Settings.Type = c.CampaignType;
        EXPECT_EQ(Cell(fvtRespondentStatus, c.Index, 0, 0, c.Mode), c.Expected)
            << int(c.CampaignType) << " " << c.Index << " " << int(c.Mode);
    }
}

// The status fields an anonymous campaign's list hides (who answered, and when) stay hidden in
// every column that reads them, the one-answer column of their derived-data question too.
TEST_F(FieldViewTest, AnAnonymousListHidesWhoAnsweredInEveryColumnOfTheStatusField) {
    auto& answered = items.AddQuestion("TDiffDataQuestionItem", 72, "Has answered");
    PutTestAttribute(answered, std::make_unique<TDDAttribute>()).DD = 2;
    PutTestAttribute(AddTestAnswer(answered, "TDiffDataAnswerItem", 721, "Yes"),
                     std::make_unique<TDDAnswerAttribute>(3, 0));
    auto& answerDate = items.AddQuestion("TDiffDataQuestionItem", 73, "Answer date");
    PutTestAttribute(answerDate, std::make_unique<TDDAttribute>()).DD = 3;
    items.IndexAnswers();
    status.HasAnswered = true;
    status.AnswerDate = "202401161010";
    struct TCase {
        uint8_t CampaignType;
        uint8_t Type;
        int Question, Answer;
        const char* Expected;
    };
    const TCase cases[] = {
        {ctNominative, fvtAnswer, 72, 721, "2:1"},
        {ctSemiAnonymous, fvtAnswer, 72, 721, "2:1"},
        {ctAnonymous, fvtAnswer, 72, 721, "1:Not applicable"},
        {ctAnonymous, fvtQuestion, 72, 0, "1:Not applicable"},
        {ctAnonymous, fvtAnswer, 73, 0, "1:Not applicable"},
        {ctAnonymous, fvtDateValue, 73, 0, "1:Not applicable"},
        // Reminders are not hidden.
        {ctAnonymous, fvtQuestion, 70, 0, "1:2"},
    };
    for (const TCase& c : cases) {
        campaign.Settings.Type = c.CampaignType;
        EXPECT_EQ(Cell(c.Type, 0, c.Question, c.Answer, dmRespondentList), c.Expected)
            << int(c.CampaignType) << " " << int(c.Type) << " " << c.Question;
    }
    // Outside the list the fields read as they are.
    campaign.Settings.Type = ctAnonymous;
    EXPECT_EQ(Cell(fvtAnswer, 0, 72, 721, dmSurveyPage), "2:1");
}

// An analysis whose sources cannot all be read (none, one no longer linked, a cycle, a chain of
// analyses too deep to follow) is hidden in an anonymous or semi-anonymous campaign's list, since
// what it shows cannot be told; one that reaches only a status field the list shows is shown
// through any number of analyses and cycles. A named campaign's list hides none of them.
TEST_F(FieldViewTest, AnAnonymousListHidesAnAnalysisWhoseSourcesCannotBeTold) {
    auto analysis = [&](int32_t id) -> TAnalysisQuestionItem& {
        return dynamic_cast<TAnalysisQuestionItem&>(items.AddQuestion("TAnalysisQuestionItem", id, "Analysis"));
    };
    TDrawingItem& reminders = items.Question(70);
    analysis(40);                                           // no source
    analysis(41).Sources.Add("999", nullptr);               // a source no longer linked
    auto& inner = analysis(42);                             // reminders, through an analysis
    inner.Sources.Add("70", &reminders);
    analysis(43).Sources.Add("42", &inner);
    auto& loop = analysis(44);                              // a cycle that reaches reminders
    auto& back = analysis(45);
    loop.Sources.Add("45", &back);
    back.Sources.Add("44", &loop);
    back.Sources.Add("70", &reminders);
    analysis(46).Sources.Add("46", &items.Question(46));    // a cycle alone
    int32_t deepest = 70;                                   // a chain too deep to follow
    for (int32_t id = 500; id < 500 + MaxSourceDepth + 2; ++id) {
        analysis(id).Sources.Add(std::to_string(deepest), &items.Question(deepest));
        deepest = id;
    }
    items.IndexAnswers();
    const std::string na = "1:Not applicable";
    const struct {
        int32_t Question;
        bool Hidden;
    } cases[] = {{40, true}, {41, true}, {43, false}, {44, false}, {46, true}, {deepest, true}};
    for (const auto& c : cases) {
        for (uint8_t type : {ctNominative, ctSemiAnonymous, ctAnonymous}) {
            campaign.Settings.Type = type;
            const std::string cell = Cell(fvtQuestion, 0, c.Question, 0, dmRespondentList);
            if (c.Hidden && type != ctNominative)
                EXPECT_EQ(cell, na) << c.Question << " " << int(type);
            else
                EXPECT_NE(cell, na) << c.Question << " " << int(type);
        }
    }
}

// Questions derived from the respondent's answers (recoded answers, classes) read "Not applicable"
// in the list of a campaign whose answers are anonymous, as the answers they come from do.
TEST_F(FieldViewTest, AnAnonymousListHidesAnswersBehindTheQuestionsDerivedFromThem) {
    auto& recoded =
        dynamic_cast<TRecodedQuestionItem&>(items.AddQuestion("TRecodedQuestionItem", 60, "Recoded"));
    recoded.Sources.Add("10", &items.Question(10));
    auto& classes = items.AddQuestion("TClassificationQuestionItem", 40, "Classes");
    AddTestAnswer(classes, "TCheckBoxItem", 401, "Young");
    items.IndexAnswers();
    SetNumericValue(status, 401, 1);
    struct TCase {
        uint8_t CampaignType;
        uint8_t Mode;
        const char* Recoded;
        const char* Classes;
    };
    const TCase cases[] = {
        {ctNominative, dmRespondentList, "1:Blue\nRed", "1:Young"},
        {ctSemiAnonymous, dmRespondentList, "1:Not applicable", "1:Not applicable"},
        {ctAnonymous, dmRespondentList, "1:Not applicable", "1:Not applicable"},
        {ctAnonymous, dmAnalysis, "1:Blue\nRed", "1:Young"},
    };
    for (const TCase& c : cases) {
        campaign.Settings.Type = c.CampaignType;
        SCOPED_TRACE(std::to_string(c.CampaignType) + " " + std::to_string(c.Mode));
        EXPECT_EQ(Cell(fvtQuestion, 0, 60, 0, c.Mode), c.Recoded);
        EXPECT_EQ(Cell(fvtQuestion, 0, 40, 0, c.Mode), c.Classes);
    }
}

// Every column that reads an answer shows "Not applicable" in the list of a campaign whose answers
// are semi-anonymous or anonymous, whatever the kind of column.
TEST_F(FieldViewTest, EveryAnswerColumnOfAnAnonymousListReadsNotApplicable) {
    struct TColumn {
        uint8_t Type;
        int Question, Answer;
    };
    const TColumn columns[] = {
        {fvtQuestion, 90, 0},    {fvtAnswer, 10, 101},      {fvtAnswerLabels, 10, 0},
        {fvtNumericValue, 30, 0}, {fvtAnswerText, 90, 901}, {fvtDateValue, 90, 0},
    };
    for (uint8_t type : {ctSemiAnonymous, ctAnonymous}) {
        campaign.Settings.Type = type;
        for (const TColumn& c : columns)
            EXPECT_EQ(Cell(c.Type, 0, c.Question, c.Answer, dmRespondentList), "1:Not applicable")
                << int(type) << " " << int(c.Type);
    }
    campaign.Settings.Type = ctNominative;
    EXPECT_EQ(Cell(fvtDateValue, 0, 90, 0, dmRespondentList), "3:05/03/2024");
}

TEST_F(FieldViewTest, UnknownAnonymousNotApplicableAndMaskedRules) {
    // A web-form campaign answering like an anonymous one.
    campaign.Settings.Type = ctWebForm;
    campaign.Settings.WebFormType = 2;
    status.FieldsShown = true;
    EXPECT_EQ(Cell(fvtRespondent, 3, 0, 0, dmRespondentList), "1:Anonymous");
    EXPECT_EQ(Cell(fvtQuestion, 0, 10, 0, dmRespondentList), "1:Not applicable");
    EXPECT_EQ(Cell(fvtRespondent, 3, 0, 0, dmSurveyPage), "1:ann@example.org");
    EXPECT_EQ(Cell(fvtQuestion, 0, 10, 0, dmSurveyPage), "1:Red\nBlue");
    status.FieldsShown = false;
    EXPECT_EQ(Cell(fvtRespondent, 1, 0, 0, dmRespondentList), "1:Unknown");
    EXPECT_EQ(Cell(fvtRespondent, 1, 0, 0, dmAnalysis), "1:Unknown");

    // Blank names show the e-mail in the list.
    campaign.Settings.Type = ctNominative;
    status.Respondent().FirstName.clear();
    status.Respondent().Surname.clear();
    EXPECT_EQ(Cell(fvtRespondent, 0, 0, 0, dmRespondentList), "1:ann@example.org");
    EXPECT_EQ(Cell(fvtRespondent, 0, 0, 0, dmSurveyPage), "1:");

    // A personal question is masked in analysis outputs and the list unless personal data are shown.
    items.Question(10).SetDataType(1);
    EXPECT_EQ(Cell(fvtQuestion, 0, 10, 0, dmAnalysis, false), "1:*****");
    EXPECT_EQ(Cell(fvtNumericValue, 0, 10, 0, dmRespondentList, false), "1:*****");
    EXPECT_EQ(Cell(fvtQuestion, 0, 10, 0, dmAnalysis, true), "1:Red\nBlue");
    EXPECT_EQ(Cell(fvtQuestion, 0, 10, 0, dmSurveyPage, false), "1:Red\nBlue");
    // A column whose question is missing gives no text where the rule applies.
    EXPECT_EQ(Cell(fvtQuestion, 0, 55, 0, dmAnalysis, false), "1:");
    EXPECT_EQ(Cell(fvtAnswerLabels, 0, 55, 0, dmRespondentList, false), "1:");
}

// The respondent-id column names the address-book entry: it is hidden where the identity fields
// are, while the campaign and status ids stay.
TEST_F(FieldViewTest, TheRespondentIdIsHiddenWhereTheIdentityIs) {
    const struct {
        uint8_t Type, WebFormType;
        bool FieldsShown;
        uint8_t Mode;
        const char* RespondentId;
    } cases[] = {
        {ctNominative, 0, false, dmAnalysis, "1:77"},
        {ctNominative, 0, false, dmRespondentList, "1:77"},
        {ctSemiAnonymous, 0, false, dmAnalysis, "1:Anonymous"},
        {ctSemiAnonymous, 0, false, dmRespondentList, "1:77"},
        {ctAnonymous, 0, false, dmAnalysis, "1:Anonymous"},
        {ctAnonymous, 0, false, dmSurveyPage, "1:77"},
        {ctWebForm, 2, true, dmAnalysis, "1:Anonymous"},
        {ctWebForm, 2, true, dmRespondentList, "1:Anonymous"},
        {ctWebForm, 0, true, dmRespondentList, "1:77"},
        {ctWebForm, 0, false, dmAnalysis, "1:Unknown"},
        {ctWebForm, 2, false, dmRespondentList, "1:Unknown"},
        {ctWebForm, 2, false, dmSurveyPage, "1:77"},
    };
    for (const auto& c : cases) {
        campaign.Settings.Type = c.Type;
        campaign.Settings.WebFormType = c.WebFormType;
        status.FieldsShown = c.FieldsShown;
        const std::string trace = std::to_string(c.Type) + "/" + std::to_string(c.WebFormType) + " mode " +
                                  std::to_string(c.Mode) + (c.FieldsShown ? " shown" : "");
        EXPECT_EQ(Cell(fvtIdentifier, 2, 0, 0, c.Mode), c.RespondentId) << trace;
        EXPECT_EQ(Cell(fvtIdentifier, 1, 0, 0, c.Mode), "1:5") << trace;
        EXPECT_EQ(Cell(fvtIdentifier, 0, 0, 0, c.Mode), "1:3") << trace;
    }
}

TEST_F(FieldViewTest, StreamFormCloneAndColumnFactories) {
    TFieldView column(fvtAnswer, 2, 10, 101);
    column.Width = 120;
    const TBytes expected = Strs({"*", "5", "A=101", "I=2", "Q=10", "T=5", "W=120"});
    EXPECT_EQ(WrittenEncoded(column), expected);
    TFieldView back;
    EXPECT_EQ(LoadEncoded(expected, back), 0);
    EXPECT_EQ(back.Type, fvtAnswer);
    EXPECT_EQ(back.Width, 120);
    EXPECT_EQ(WrittenEncoded(*column.Clone()), expected);
    TFieldView empty;
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "T=9"}), empty), 0);
    EXPECT_EQ(empty.QuestionID, 0);

    // Conditions and formulas make their columns as field views.
    EXPECT_EQ(CreateFormulaColumn()->ClassName(), "TFieldView");
    EXPECT_EQ(CreateExpressionColumn()->ClassName(), "TFieldView");
    TFieldView numeric(fvtNumericValue, 0, 30, 0);
    EXPECT_EQ(U8(numeric.GetFormulaCellText(&campaign, &status, items.Questions, items.Answers, false)),
              "42");
}

} // namespace
} // namespace oxbrow
