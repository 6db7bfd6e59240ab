/*
 * Builds column views by hand, expands, sorts, streams, clones and prunes them, and compares the
 * outcome with short strings such as "5/20,10/20" or "1423". The fixture holds a survey, separate
 * question and answer tables and one campaign. Most tests pass those tables in, while the page
 * order test builds a survey with a real page and passes null tables. The sorting tests keep
 * respondents in an owning vector and sort a second list that points to them, so the vector keeps
 * its order while the list changes.
 */
#include "respondents/DataView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"
#include "styling/AnalysisAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

using namespace streambytes;

std::string U8(const std::u16string& text) {
    return WideToUtf8(text);
}

// A survey's items: address-book fields 106, 1, 2, 3, 107, 14, 15, 4 and 20 (in the survey's
// address-book items), a plain and a plus-other choice question, an open numeric, an open date, a
// text question and a group question, and a campaign with statuses.
class DataViewTest : public ::testing::Test {
protected:
    // The fixed words of cells and headers in English, whatever the interface texts hold.
    void SetUp() override { SwitchThreadLanguage("en"); }
    // Undoes the switch to English, so that tests run later on the same thread do not inherit it.
    void TearDown() override { RestoreThreadLanguage(); }
    DataViewTest() {
        // Ids are given in the order of the field list: 106 gets 1001, 1 gets 1002, and so on to
        // 20, which gets 1009. The expected column strings depend on this, so a field inserted in
        // the middle shifts the ids after it.
        int32_t id = 1000;
        for (int field : {106, 1, 2, 3, 107, 14, 15, 4, 20}) {
            // The survey owns its address-book items.
            auto item = NewTestQuestion(++id, "TABQuestionItem");
            item->SetName("AB" + std::to_string(field));
            PutTestAttribute(*item, std::make_unique<TABFieldAttribute>()).AB = static_cast<uint8_t>(field);
            // The key is the field number, not the item's id: field 14 is stored under "14" while
            // its id is 1006.
            survey.AddressBookItems().Add(std::to_string(field), item.release());
        }
        auto& single = items.AddQuestion("TSingleChoiceQuestionItem", 10, "Size");
        AddTestAnswer(single, "TOptionButtonItem", 101, "S");
        AddTestAnswer(single, "TOptionButtonItem", 102, "L");
        auto& other = items.AddQuestion("TSingleChoicePlusOtherQuestionItem", 11, "Pet");
        AddTestAnswer(other, "TOptionButtonItem", 111, "Cat");
        AddTestAnswer(other, "TTextBoxItem", 112, "Other");
        auto& number = items.AddQuestion("TOpenNumericQuestionItem", 12, "Age");
        AddTestAnswer(number, "TTextBoxItem", 121, "");
        items.AddQuestion("TOpenDateQuestionItem", 13, "Birth");
        items.AddQuestion("TOpenQuestionItem", 14, "Comment");
        items.AddQuestion("TGroupQuestionItem", 15, "Grid");
        // Has to follow the answers it indexes. The date test adds an answer to question 13 later
        // and therefore calls it again.
        items.IndexAnswers();
        survey.Campaigns().Add("3", &campaign);
        campaign.Settings.ID = 3;
    }
    // The campaign is a fixture member, not a heap object, and being declared after the survey it
    // is destroyed before it. Taking it out here, before any member goes, keeps the survey from
    // ending with a pointer to a dead campaign.
    ~DataViewTest() override { survey.Campaigns().Extract("3"); }

    std::string Headers(const TDataView& view) {
        std::string all;
        for (int i = 0; i < view.Displayed.Count(); ++i) {
            if (i > 0)
                all += "|";
            all += U8(view.GetColumnHeader(i, true, &items.Questions, &items.Answers, nullptr, false, true));
        }
        return all;
    }
    // Writes each column as type/question id, so "6/11,10/11" is two columns of question 11.
    // Answer ids are left out; a test that cares which answer a column shows must read AnswerID
    // itself.
    std::string Types(const TDataView& view) {
        std::string all;
        for (int i = 0; i < view.Displayed.Count(); ++i)
            all += (i > 0 ? "," : "") + std::to_string(view.DisplayedAt(i).Type) + "/" +
                   std::to_string(view.DisplayedAt(i).QuestionID);
        return all;
    }

    TSurvey survey;
    TTestItemTables items;
    TCampaign campaign;
};

TEST_F(DataViewTest, BuiltAgainstAFixtureSurvey) {
    struct TCase {
        uint8_t Type;
        int Question;
        bool LoginAndPassword;
        const char* Types;
    };
    // Question 10 has option buttons alone, so fvtQuestionWithOther yields one column; question 11
    // also has text box 112, which adds a column of type 10. Without login and password, items
    // 1006 and 1007 (fields 14 and 15) drop out. With these tables, group question 15 is listed
    // among the closed questions but not among all questions.
    const TCase cases[] = {
        {fvtAllRespondentFields, 0, false, "4/1001,4/1002,4/1003,4/1004,4/1005,4/1008,4/1009"},
        {fvtAllRespondentFields, 0, true, "4/1001,4/1002,4/1003,4/1004,4/1005,4/1006,4/1007,4/1008,4/1009"},
        {fvtQuestionWithOther, 10, false, "6/10"},
        {fvtQuestionWithOther, 11, false, "6/11,10/11"},
        {fvtQuestionAnswers, 11, false, "5/11,10/11"},
        {fvtAllQuestions, 0, false, "4/10,4/11,9/12,12/13,4/14"},
        {fvtAllOpenQuestions, 0, false, "9/12,12/13,4/14"},
        {fvtAllClosedQuestions, 0, false, "4/10,4/11,4/15"},
        {fvtAllNumericQuestions, 0, false, "9/12"},
        {fvtAllDateQuestions, 0, false, "12/13"},
        {fvtRespondent, 0, false, "1/0"},
    };
    for (const TCase& c : cases) {
        TDataView view;
        view.AddDefinition(
            std::make_unique<TFieldView>(c.Type, c.Type == fvtRespondent ? 3 : 0, c.Question, 0));
        view.BuildDataViewToDisplay(&survey, &items.Questions, &items.Answers, c.LoginAndPassword);
        EXPECT_EQ(Types(view), c.Types) << int(c.Type) << " " << c.Question;
    }

    // An analysis variable lists its shown answers only: a hidden group answer has no column; an
    // answer standing for a typed answer shows the text.
    auto variable = NewTestVariable(20, "Size again", {&items.Question(10)});
    AddTestAnalysisAnswer(*variable, 201, "S", {"101"});
    AddTestAnalysisAnswer(*variable, 202, "Other", {"112"});
    // The third answer refers to its two siblings by id and is then hidden. The variable thus has
    // three answers but gives two columns: 5/20 for 201, and 10/20 for 202, whose source 112 is a
    // text box.
    TAnalysisAnswerItem& hidden = AddTestAnalysisAnswer(*variable, 203, "Both", {"101", "102"});
    dynamic_cast<TAnalysisAnswerGroupAttribute&>(*hidden.Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"))
        .AAI = {"201", "202"};
    hidden.State = aasHidden;
    items.Add(std::move(variable));
    TDataView analysis;
    analysis.AddDefinition(std::make_unique<TFieldView>(fvtQuestionAnswers, 0, 20, 0));
    analysis.BuildDataViewToDisplay(&survey, &items.Questions, &items.Answers, false);
    EXPECT_EQ(Types(analysis), "5/20,10/20");

    // Three definitions give four headers, since question 11 expands in place to its own column
    // and one for its typed answer. The order of the definitions is kept.
    TDataView mixed;
    mixed.AddDefinition(std::make_unique<TFieldView>(fvtRespondent, 106, 0, 0));
    mixed.AddDefinition(std::make_unique<TFieldView>(fvtQuestionWithOther, 0, 11, 0));
    mixed.AddDefinition(std::make_unique<TFieldView>(fvtNumericValue, 0, 12, 0));
    mixed.BuildDataViewToDisplay(&survey, &items.Questions, &items.Answers, false);
    EXPECT_EQ(Headers(mixed), "First Name Surname|Pet|Pet > Other|Age > Numeric value");

    // These types are refused as definitions, though fvtAnswerText is valid as a displayed column:
    // the sorting test puts one straight into Displayed.
    for (uint8_t type : {fvtAnswerLabels, fvtAnswerText, fvtPersonalData}) {
        TDataView bad;
        bad.AddDefinition(std::make_unique<TFieldView>(type, 0, 10, 0));
        // Caught by hand because the message is compared as well as the type. FAIL leaves the
        // whole test at the first type that does not throw.
        try {
            bad.BuildDataViewToDisplay(&survey, &items.Questions, &items.Answers, false);
            FAIL() << int(type);
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Unexpected FieldViewType in BuildDataViewToDisplay");
        }
    }
}

// Given only the survey, the view reads the survey's own tables: a question's answers come in page
// order (not child order), and a group question, whose answers belong to its rows, is not listed.
TEST(DataViewSurveyTablesTest, OnlyTheSurveyGivenReadsItsOwnTables) {
    TSurvey survey;
    auto page = std::make_unique<TSurveyLogicPage>();
    page->ID = 10;
    TDrawingItem& item = *page->PageItem();
    item.Rect = {0, 0, 500, 500};
    TopOf(item).Rect = {0, 0, 500, 500};
    TQuestionItem& size = AddPageQuestion(TopOf(item), 1, "TSingleChoiceQuestionItem");
    size.Rect = {10, 10, 400, 200};
    // Added first but placed lower, at 100 against 50 for answer 12. Child order would give 11
    // then 12, page order gives 12 then 11, so the two can be told apart.
    AddTestAnswer(size, "TOptionButtonItem", 11, "S").Rect = {20, 100, 200, 120};
    AddTestAnswer(size, "TOptionButtonItem", 12, "L").Rect = {20, 50, 200, 70};
    AddPageQuestion(TopOf(item), 2, "TGroupQuestionItem").Rect = {10, 250, 400, 400};
    survey.LogicTree().ThenList().Add("10", page.release());

    TDataView view;
    view.AddDefinition(std::make_unique<TFieldView>(fvtQuestionAnswers, 0, 1, 0));
    view.AddDefinition(std::make_unique<TFieldView>(fvtAllClosedQuestions, 0, 0, 0));
    view.BuildDataViewToDisplay(&survey, nullptr, nullptr, false);
    std::string columns;
    for (int i = 0; i < view.Displayed.Count(); ++i) {
        const TFieldView& column = view.DisplayedAt(i);
        columns += (i > 0 ? "," : "") + std::to_string(column.Type) + "/" +
                   std::to_string(column.QuestionID) + "/" + std::to_string(column.AnswerID);
    }
    // The first two columns come from the question's answers, the last from the closed questions.
    // Group question 2, were it listed, would add a column after 4/1/0.
    EXPECT_EQ(columns, "5/1/12,5/1/11,4/1/0");
}

TEST_F(DataViewTest, StreamFormAndClone) {
    TDataView view;
    view.ID = 8;
    view.Name = "List";
    view.Direction = -1;
    view.FilterID = 4;
    view.AddDefinition(std::make_unique<TFieldView>(fvtCampaign, 0, 0, 0), "k");
    view.BuildDataViewToDisplay(nullptr, nullptr, nullptr, false);
    // The 7 counts the properties that follow, which are in name order. In C, D and MF the -1
    // stands for true, while in S it is the direction itself.
    TBytes expected = Strs({"*", "7", "C=-1", "D=-1", "I=8", "IDF=4", "MF=-1", "N=$List", "S=-1"});
    // Definitions come first, then displayed columns. Both hold the same column, as fvtCampaign
    // expands to itself even without a survey, but the key "k" stays with the definition and the
    // displayed column has an empty one.
    for (int list = 0; list < 2; ++list) {
        Str(expected, "$1");
        Str(expected, list == 0 ? "$k" : "");
        const TBytes column = Strs({"*", "5", "A=0", "I=0", "Q=0", "T=2", "W=95"});
        expected.insert(expected.end(), column.begin(), column.end());
    }
    EXPECT_EQ(WrittenEncoded(view), expected);

    TDataView back;
    EXPECT_EQ(LoadEncoded(expected, back), 0);
    EXPECT_EQ(WrittenEncoded(back), expected);
    // Without S the direction is 0; a clone has id 0 and direction 1.
    TDataView plain;
    // With neither C nor D present no list is read, so the data may end right after the single
    // property.
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "N=$x"}), plain), 0);
    EXPECT_EQ(plain.Direction, 0);
    EXPECT_EQ(plain.FilterID, -1);
    // The source has id 8 and direction -1, so 0 and 1 here show that neither is copied.
    const auto clone = view.Clone();
    EXPECT_EQ(clone->ID, 0);
    EXPECT_EQ(clone->Direction, 1);
    EXPECT_EQ(clone->Name, "List");
    EXPECT_EQ(clone->Definitions.KeyAt(0), "k");
    // A form cut inside the displayed columns leaves the view as it was.
    TBytes cut = expected;
    // The cut falls in the last column, when the properties and the definitions have already been
    // read. None of that may reach the view before the rest has loaded.
    cut.resize(cut.size() - 5);
    EXPECT_ANY_THROW(LoadEncoded(cut, back));
    EXPECT_EQ(back.Name, "List");
    EXPECT_EQ(back.Displayed.Count(), 1);
    // ... and so does a value that does not read, whichever it is.
    for (const char* bad : {"S=x", "MF=x", "IDF=x"}) {
        // I=9 and N=Other are valid and come before the bad value, so a loader that assigned
        // fields as it read them would leave id 9 behind. Comparing the full written form catches
        // a change in any streamed field.
        EXPECT_THROW(LoadEncoded(Strs({"*", "3", "I=9", "N=$Other", bad}), back), EConvertError) << bad;
        EXPECT_EQ(WrittenEncoded(back), expected) << bad;
    }
}

TEST_F(DataViewTest, SortRowsByTextAndNumberAndRowValues) {
    // The vector owns the statuses; the list, made with 0, just points to them and is destroyed
    // first.
    std::vector<std::unique_ptr<TRespondentStatus>> statuses;
    TObjectCollection list(0);
    const char* ages[] = {"10", "9", "2", ""};
    const char* others[] = {"a", "B", "c", "b"};
    for (int i = 0; i < 4; ++i) {
        auto status = std::make_unique<TRespondentStatus>(i + 1);
        // No campaign is passed to SortRows below, so each status's campaign is looked up in the
        // survey by this id.
        status->CampaignID = 3;
        status->Memoize = false;
        // The fourth respondent gets no age answer at all, rather than an empty one.
        if (*ages[i])
            SetOpenAnswer(*status, 12, 121, ages[i]);
        SetOpenAnswer(*status, 11, 112, others[i]);
        list.Add(status->GetIDText(), status.get());
        statuses.push_back(std::move(status));
    }
    TDataView view;
    // Filled directly, without definitions or a rebuild, so that column 0 is the age and column 1
    // the typed text. The collection owns the new objects.
    view.Displayed.Add("", new TFieldView(fvtNumericValue, 0, 12, 0));
    view.Displayed.Add("", new TFieldView(fvtAnswerText, 0, 11, 112));
    auto order = [&] {
        std::string ids;
        for (int i = 0; i < list.Count(); ++i)
            ids += list.KeyAt(i);
        return ids;
    };
    // Direction 1 puts the largest number first. The numeric flag matters: compared as texts, "10"
    // would come before "2" and "9".
    view.SortRows(list, survey, items.Questions, items.Answers, 0, 1, dmSurveyPage, true, false);
    EXPECT_EQ(order(), "1234"); // 10, 9, 2, then the empty cell read as 0
    view.SortRows(list, survey, items.Questions, items.Answers, 0, -1, dmSurveyPage, true, false);
    EXPECT_EQ(order(), "4321");
    view.SortRows(list, survey, items.Questions, items.Answers, 1, 1, dmSurveyPage, false, false);
    EXPECT_EQ(order(), "1423"); // "a", then "b" and "B" tie (kept in their order "4321"), "c"
    // Starts from "1423". Direction -1 reverses the comparison, not the list, so the tied
    // respondents 4 and 2 stay in that order; a plain reversal would give "3241".
    view.SortRows(list, survey, items.Questions, items.Answers, 1, -1, dmSurveyPage, false, false);
    EXPECT_EQ(order(), "3421");

    TWideStringList row;
    TLinguisticOptions options;
    view.GetRowValues(&campaign, statuses[0].get(), items.Questions, items.Answers, dmSurveyPage, row, false,
                      nullptr, -1, true);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(U8(row[0]), "10");
    EXPECT_EQ(U8(row[1]), "a");
    // The result follows the columns, not the argument: 12 comes before 11, and 13 is dropped
    // because no column reads it.
    TStringList used = view.GetUsedQuestionIDs({"11", "12", "13"});
    EXPECT_EQ(used, (TStringList{"12", "11"}));
}

// The date columns that an expansion makes carry no answer: they read the date question's own
// text box, show its date and sort by it.
TEST_F(DataViewTest, ExpandedDateColumnsShowAndSortByTheDate) {
    // Marks the text box as a date input; the fixture gives question 13 no answer of its own.
    auto input = std::make_unique<TInputTextAttribute>();
    input->I = TInputTextAttribute::InputDate;
    PutTestAttribute(AddTestAnswer(items.Question(13), "TTextBoxItem", 131, ""), std::move(input));
    items.IndexAnswers();
    std::vector<std::unique_ptr<TRespondentStatus>> statuses;
    TObjectCollection list(0);
    // Year, month, day and four more digits: "202403050000" is shown as 05/03/2024. The empty
    // entry stores no answer, and its cell reads "-".
    const char* dates[] = {"202403050000", "202301010000", "", "202512240000"};
    for (int i = 0; i < 4; ++i) {
        auto status = std::make_unique<TRespondentStatus>(i + 1);
        status->CampaignID = 3;
        status->Memoize = false;
        if (*dates[i])
            SetOpenAnswer(*status, 13, 131, dates[i]);
        list.Add(status->GetIDText(), status.get());
        statuses.push_back(std::move(status));
    }
    for (const uint8_t type : {fvtAllQuestions, fvtAllOpenQuestions, fvtAllDateQuestions}) {
        SCOPED_TRACE(int(type));
        TDataView view;
        view.AddDefinition(std::make_unique<TFieldView>(type, 0, 0, 0));
        view.BuildDataViewToDisplay(&survey, &items.Questions, &items.Answers, false);
        // The date column's place depends on the definition: index 3 among all questions, 1 among
        // the open ones, 0 among the date ones. It is therefore searched for by question id.
        int column = -1;
        for (int i = 0; i < view.Displayed.Count(); ++i)
            if (view.DisplayedAt(i).QuestionID == 13)
                column = i;
        ASSERT_GE(column, 0);
        ASSERT_EQ(view.DisplayedAt(column).Type, fvtDateValue);
        uint8_t valueType = 0;
        EXPECT_EQ(U8(view.GetCellValue(&campaign, statuses[0].get(), column, items.Questions, items.Answers,
                                       dmRespondentList, valueType, false, true)),
                  "05/03/2024");
        EXPECT_EQ(valueType, vtDate);
        EXPECT_EQ(U8(view.GetCellValue(&campaign, statuses[2].get(), column, items.Questions, items.Answers,
                                       dmRespondentList, valueType, false, true)),
                  "-");
        // Dates ascend for direction 1, unlike numbers, so the respondent without a date comes
        // first here, whereas the one without an age came last.
        view.SortRows(list, survey, items.Questions, items.Answers, column, 1, dmRespondentList, false, true);
        std::string ids;
        for (int i = 0; i < list.Count(); ++i)
            ids += list.KeyAt(i);
        EXPECT_EQ(ids, "3214"); // no date, 2023, 2024, 2025
        list.Sort(); // back to the id order for the next view
    }
}

TEST_F(DataViewTest, RemoveMissingColumnsAndPersonalData) {
    TDataView view;
    view.AddDefinition(std::make_unique<TFieldView>(fvtQuestion, 0, 10, 0));
    view.AddDefinition(std::make_unique<TFieldView>(fvtQuestion, 0, 99, 0));
    view.AddDefinition(std::make_unique<TFieldView>(fvtAllQuestions, 0, 0, 0));
    view.AddDefinition(std::make_unique<TFieldView>(fvtAnswerLabels, 0, 10, 0));
    view.Displayed.Add("", new TFieldView(fvtAnswer, 0, 10, 101));
    view.Displayed.Add("", new TFieldView(fvtAnswer, 0, 10, 999));
    view.Displayed.Add("", new TFieldView(fvtQuestionAnswers, 0, 10, 0));
    // Of the definitions, question 99 does not exist and fvtAnswerLabels goes although question 10
    // does; fvtAllQuestions names no question and stays. Of the displayed columns, the one for
    // answer 101 stays, while unknown answer 999 and the fvtQuestionAnswers column, which has
    // answer 0, go.
    view.RemoveMissingColumns(items.Questions, items.Answers);
    EXPECT_EQ(view.Definitions.Count(), 2);
    EXPECT_EQ(view.DefinitionAt(1).Type, fvtAllQuestions);
    ASSERT_EQ(view.Displayed.Count(), 1);
    EXPECT_EQ(view.DisplayedAt(0).AnswerID, 101);

    EXPECT_FALSE(view.ContainsPersonalData(items.Questions));
    // The view is not rebuilt after this change: the remaining definition of question 10 is
    // checked against the question's current data type.
    items.Question(10).SetDataType(1);
    EXPECT_TRUE(view.ContainsPersonalData(items.Questions));
}

} // namespace
} // namespace oxbrow
