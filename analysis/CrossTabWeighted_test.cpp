// Weighted cross tabs against unweighted ones, the frequency statistics of a coded question, the
// leaf estimate of a table that lists open answers, a nested element with its own filter, and
// answers sorted by name or count.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringList.h"
#include "Commun/ThreadTexts.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "analysis/TableProperty.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "reporting/ReportTables.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/Quotas.h"
#include "respondents/RespondentStatus.h"
#include "styling/LogicAttributes.h"
#include "survey/Survey.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

constexpr int32_t CampaignId = 5;

// Three single-choice questions: A (10: A1 to A3), B (20: B1 to B3), C (30: C1, C2); A3 and B3 are
// chosen by nobody. Every respondent weighs 1.
class TUnitWeightSurvey : public TSurvey {
public:
    void GetRespondentWeight(int32_t, const TRespondentStatus&, uint8_t, double& first,
                             double& second) const override {
        first = second = 1;
    }
};

class CrossTabWeighted : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto [id, prefix, count] : {std::tuple{10, "A", 3}, {20, "B", 3}, {30, "C", 2}}) {
            std::unique_ptr<TQuestionItem> question = NewTestQuestion(id, "TSingleChoiceQuestionItem");
            question->SetName(prefix);
            for (int a = 1; a <= count; ++a) {
                Answers.Add(IntToStr(id * 10 + a), &AddTestAnswer(*question, "TOptionButtonItem", id * 10 + a,
                                                                  prefix + std::to_string(a)));
            }
            QuestionTable.Add(IntToStr(id), question.get());
            Questions.push_back(std::move(question));
        }
        // A, B, C chosen: C left out by the last two.
        const int chosen[][3] = {{1, 1, 1}, {1, 2, 2}, {2, 1, 1}, {2, 2, 1},
                                 {2, 2, 2}, {1, 1, 1}, {2, 1, 0}, {1, 2, 0}};
        int32_t id = 0;
        for (const auto& row : chosen) {
            TRespondentStatus& status = AddTestStatus(survey, CampaignId, ++id);
            for (int q = 0; q < 3; ++q) {
                if (row[q] != 0) {
                    SetAnswer(status, (q + 1) * 10, (q + 1) * 100 + row[q]);
                }
            }
        }
    }

    TQuestionItem& Question(int32_t id) { return *Questions[static_cast<size_t>(id / 10 - 1)]; }

    // An analysis variable over the question, one answer per source answer.
    std::unique_ptr<TDrawingItem> Variable(int32_t id) {
        TQuestionItem& source = Question(id);
        auto variable = NewTestVariable(id + 1000, source.GetName(), {&source});
        for (int i = 0; i < source.ChildCount(); ++i) {
            const int32_t answer = id * 10 + i + 1;
            AddTestAnalysisAnswer(*variable, 1000 + answer, source.GetChild(i)->GetName(),
                                  {IntToStr(answer)});
        }
        return variable;
    }

    static TDynCrossElement& Add(TDynCrossTree& parent, std::unique_ptr<TDrawingItem> item) {
        return static_cast<TDynCrossElement&>(
            *parent.AddChild(std::make_unique<TDynCrossElement>(std::move(item), false)));
    }

    void Compute(TDynCrossTab& crossTab) {
        crossTab.SetSurvey(&survey);
        crossTab.SelectRespondents(TCrossTabSelection{});
        std::string log;
        crossTab.Compute(log, -1, &QuestionTable, &Answers, false);
        ASSERT_EQ(crossTab.State, 3) << log;
    }

    static TStringList Names(const std::vector<std::unique_ptr<TCellTab>>& heads) {
        TStringList names;
        for (const auto& head : heads) {
            names.push_back(head->Name);
        }
        return names;
    }

    std::vector<std::unique_ptr<TQuestionItem>> Questions;
    TObjectCollection QuestionTable{0};
    TObjectCollection Answers{0};
    TUnitWeightSurvey survey;
    TThreadLanguageSwitch english{"en"};
};

// With every weight 1 a weighted table is the unweighted one: totals kept when empty rows or
// columns are hidden, sub-totals counted once in the row and grand totals, in every display type.
TEST_F(CrossTabWeighted, WithUnitWeightsEveryTableIsTheUnweightedOne) {
    const struct {
        const char* name;
        bool nested;
        uint8_t hide;
        uint8_t type;
    } cases[] = {
        {"totals, empty rows and columns hidden", false, 1, 1},
        {"totals, empty rows hidden", false, 2, 1},
        {"totals, empty columns hidden", false, 3, 1},
        {"nested, hidden, percentages", true, 1, 2},
        {"nested sub-totals, counts", true, 0, 1},
        {"nested sub-totals, % of all", true, 0, 2},
        {"nested sub-totals, row %", true, 0, 5},
        {"nested sub-totals, column %", true, 0, 6},
        {"nested sub-totals, % of respondents", true, 0, 7},
        {"nested sub-totals, row % of respondents", true, 0, 8},
        {"nested sub-totals, column % of respondents", true, 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct TTable {
            TStringList x, y;
            TTCDResultTable values;
        } tables[2];
        for (bool weighted : {false, true}) {
            TDynCrossTab crossTab;
            TDynCrossElement& rows = Add(crossTab.XAxis(), Variable(10));
            if (c.nested) {
                Add(rows, Variable(30));
            }
            Add(crossTab.YAxis(), Variable(20));
            crossTab.SetDisplayType(c.type, false, false);
            auto& table = dynamic_cast<TTableProperty&>(crossTab.TableProperty());
            table.ShowTotals = true;
            table.ShowSubTotals = c.nested;
            crossTab.HideSetting = c.hide;
            crossTab.Weighted = weighted;
            Compute(crossTab);
            tables[weighted] = {Names(crossTab.Results().XHeads), Names(crossTab.Results().YHeads),
                                crossTab.Results().ValueTable};
        }
        EXPECT_EQ(tables[1].x, tables[0].x);
        EXPECT_EQ(tables[1].y, tables[0].y);
        EXPECT_EQ(tables[1].values, tables[0].values);
        EXPECT_EQ(tables[0].x.back(), "Total");
        EXPECT_EQ(tables[0].y.back(), "Total");
    }
}

// A frequency table of a variable over a coded question (codes 1, 2, 5) carries its statistics,
// and the report shows them below the answers as statistics.
TEST_F(CrossTabWeighted, ACodedQuestionsFrequencyTableCarriesItsStatistics) {
    // Question 50 on a page, answered S1 by the first four respondents and S2 by the others.
    auto& coded = dynamic_cast<TQuestionItem&>(AddSurveyPageItem(survey, "TSingleChoiceQuestionItem"));
    coded.ClearChildren();
    coded.SetQuestionId(50);
    coded.SetName("S");
    for (int a = 1; a <= 3; ++a) {
        Answers.Add(IntToStr(500 + a), &AddTestAnswer(coded, "TOptionButtonItem", 500 + a, "S" + std::to_string(a)));
    }
    QuestionTable.Add("50", &coded);
    auto& codes = PutTestAttribute(coded, std::make_unique<TQuestionCodedAttribute>());
    codes.SetCode(501, 1);
    codes.SetCode(502, 2);
    codes.SetCode(503, 5);
    // As once the survey is loaded: the codes reach the respondents' values through its code table.
    survey.BuildAnswerCodeTable();
    const std::vector<TRespondentStatus*> statuses = survey.GetAllRespondentStatuses();
    for (size_t k = 0; k < statuses.size(); ++k) {
        SetAnswer(*statuses[k], 50, k < 4 ? 501 : 502);
    }
    const auto variable = [&coded] {
        auto made = NewTestVariable(1050, "S", {&coded});
        for (int a = 1; a <= 3; ++a) {
            AddTestAnalysisAnswer(*made, 1500 + a, "S" + std::to_string(a), {IntToStr(500 + a)});
        }
        return made;
    };
    // Four respondents chose S1 (code 1) and four S2 (code 2); with empty answers hidden the
    // statistics follow the answers left.
    for (auto [weighted, hide] : {std::pair{false, 0}, {true, 0}, {false, 1}, {true, 1}}) {
        SCOPED_TRACE(std::to_string(weighted) + " hide " + std::to_string(hide));
        TDynCrossTab crossTab;
        crossTab.Crossed = false;
        crossTab.Weighted = weighted;
        crossTab.HideSetting = static_cast<uint8_t>(hide);
        crossTab.Decimals = 2;
        Add(crossTab.XAxis(), variable());
        Compute(crossTab);
        const std::vector<double>& first = crossTab.Results().SecondTable.at(0);
        const size_t answers = crossTab.Results().Grid.at(0).size(); // S1, S2, S3, No Answers
        ASSERT_EQ(answers, hide != 0 ? 2u : 4u);
        const std::vector<double> statistics(first.begin() + static_cast<std::ptrdiff_t>(answers),
                                             first.end());
        // Two columns left at 0, then sum and mean (unweighted also median, deviation, variance).
        ASSERT_EQ(statistics.size(), weighted ? 4u : 7u);
        EXPECT_EQ(statistics[0], 0);
        EXPECT_EQ(statistics[1], 0);
        EXPECT_DOUBLE_EQ(statistics[2], 12);
        EXPECT_DOUBLE_EQ(statistics[3], 1.5);
        if (!weighted) {
            EXPECT_DOUBLE_EQ(statistics[4], 1.5);
            EXPECT_NEAR(statistics[5], 0.5345, 1e-4); // sample deviation and variance
            EXPECT_NEAR(statistics[6], 0.2857, 1e-4);
        }
        int headers = 0;
        int labels = 0;
        const auto rows = BuildCrossTabTables(nullptr, &crossTab, nullptr, false, headers, labels, false);
        TStringList lines;
        for (int i = 0; i < rows->Count(); ++i) {
            if (const auto* row = dynamic_cast<const TReportTableRow*>(rows->ObjectAt(i))) {
                std::string line;
                for (const std::string& cell : row->Cells) {
                    line += cell + "|";
                }
                lines.push_back(line);
            }
        }
        TStringList expected{"Labels|Number of answers|Percentages|", "S1|4|50 %|", "S2|4|50 %|"};
        if (hide == 0) {
            expected.insert(expected.end(), {"S3|0|0 %|", "No Answers|0|0 %|"});
        }
        expected.insert(expected.end(), {"Sum|12||", "Mean|1.5||"});
        if (!weighted) {
            expected.insert(expected.end(), {"Median|1.5||", "Standard deviation|0.53||", "Variance|0.29||"});
        }
        EXPECT_EQ(lines, expected);
    }
}

// The confidence interval of each answer stands on the answer's own row.
TEST_F(CrossTabWeighted, TheConfidenceIntervalOfEachAnswerStandsOnItsRow) {
    TDynCrossTab crossTab;
    crossTab.Crossed = false;
    crossTab.Decimals = 2;
    auto& rows = Add(crossTab.XAxis(), Variable(30));
    rows.ExcludeNoAnswer = true;
    auto test = std::make_unique<TConfidenceIntervalTest>();
    test->Active = true;
    crossTab.Tests().Add("TConfidenceIntervalTest", test.release());
    Compute(crossTab);
    int headers = 0;
    int labels = 0;
    const auto table = BuildCrossTabTables(nullptr, &crossTab, nullptr, false, headers, labels, false);
    // C1 by 4 of 6, C2 by 2 of 6.
    const auto cell = [&table](int row, int column) {
        return dynamic_cast<const TReportTableRow&>(*table->ObjectAt(row))
            .Cells.at(static_cast<size_t>(column));
    };
    EXPECT_EQ(cell(1, 0), "C1");
    EXPECT_EQ(cell(1, 3).substr(0, 9), "66.67 % \xB1");
    EXPECT_EQ(cell(2, 0), "C2");
    EXPECT_EQ(cell(2, 3).substr(0, 9), "33.33 % \xB1");
}

// The leaf estimate counts an open variable's values wherever the builder lists them: crossed,
// or listing open answers.
TEST_F(CrossTabWeighted, TheLeafEstimateCountsTheValuesOfAListedOpenVariable) {
    std::unique_ptr<TQuestionItem> open = NewTestQuestion(40, "TOpenQuestionItem");
    AddTestAnswer(*open, "TTextBoxItem", 401, "");
    // The variable as built from the question: the text box's answer, then the values computed.
    const auto listing = [&open](int values, bool crossed, bool listsOpen) {
        auto variable = NewTestVariable(1040, "Open", {open.get()});
        AddTestAnalysisAnswer(*variable, 1401, "", {"401"});
        for (int v = 0; v < values; ++v) {
            variable->AddChild(
                TAnalysisAnswerResultItem::CreateForCode(0, "value " + std::to_string(v)).release());
        }
        auto crossTab = std::make_unique<TDynCrossTab>();
        crossTab->Crossed = crossed;
        crossTab->ListOpenAnswers = listsOpen;
        Add(crossTab->XAxis(), std::move(variable));
        return crossTab;
    };
    // Five values and "No Answers" when crossed or listing; the text box's answer otherwise.
    for (auto [crossed, listsOpen, leaves] :
         {std::tuple{true, false, 6}, {false, true, 6}, {false, false, 2}}) {
        auto crossTab = listing(5, crossed, listsOpen);
        EXPECT_EQ(crossTab->CountAxisLeaves(crossTab->XAxis()), leaves) << crossed << listsOpen;
    }
    // 4,001 values pass the critical limit before building: empty rows and columns are hidden from
    // then on.
    auto crossTab = listing(4001, false, true);
    crossTab->SetSurvey(&survey);
    crossTab->SelectRespondents(TCrossTabSelection{});
    std::string log;
    crossTab->Compute(log, -1, &QuestionTable, &Answers, false);
    EXPECT_EQ(crossTab->HideSetting, 1);
}

// A frequency table of a typed number shown as a mean or a sum counts its respondents in the
// second table, weighted as unweighted, its values listed one by one or not.
TEST(CrossTabWeightedNumbers, WithUnitWeightsTheCountsOfAMeanOrASumAreTheUnweightedOnes) {
    TThreadLanguageSwitch english("en");
    std::unique_ptr<TQuestionItem> number = NewTestQuestion(50, "TOpenNumericQuestionItem");
    AddTestAnswer(*number, "TTextBoxItem", 501, "");
    TObjectCollection questions(0);
    questions.Add("50", number.get());
    TObjectCollection answers(0);
    answers.Add("501", number->GetChild(0));
    TUnitWeightSurvey survey;
    const char* const typed[] = {"4", "6", "10", "20"};
    int32_t id = 0;
    for (const char* value : typed) {
        SetOpenAnswer(AddTestStatus(survey, CampaignId, ++id), 50, 501, value);
    }
    const auto table = [&](uint8_t type, bool listed, bool weighted) {
        auto variable = NewTestVariable(1050, "Number", {number.get()});
        AddTestAnalysisAnswer(*variable, 1501, "", {"501"});
        if (listed) {
            for (const char* value : typed) {
                variable->AddChild(TAnalysisAnswerResultItem::CreateForCode(0, value).release());
            }
        }
        TDynCrossTab crossTab;
        crossTab.Crossed = false;
        crossTab.ListOpenAnswers = listed;
        crossTab.Weighted = weighted;
        crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(std::move(variable), true));
        static_cast<TDynCrossElement*>(crossTab.XAxis().ChildAt(0))->DisplayType = type;
        crossTab.SetSurvey(&survey);
        crossTab.SelectRespondents(TCrossTabSelection{});
        std::string log;
        crossTab.Compute(log, -1, &questions, &answers, false);
        EXPECT_EQ(crossTab.State, 3) << log;
        return std::pair{crossTab.Results().ValueTable, crossTab.Results().SecondTable};
    };
    for (uint8_t type : {3, 4}) {
        for (bool listed : {true, false}) {
            SCOPED_TRACE(std::to_string(type) + (listed ? " listed" : ""));
            const auto plain = table(type, listed, false);
            const auto weighted = table(type, listed, true);
            EXPECT_EQ(weighted.first, plain.first);
            EXPECT_EQ(weighted.second, plain.second);
            // The number's row holds the four respondents, 100 %.
            ASSERT_FALSE(plain.second.empty());
            EXPECT_EQ(plain.second[0][0], 4);
            EXPECT_EQ(plain.second[1][0], 100);
        }
    }
}

// A computation stopped as too large gives no phase times, not those of the run before.
TEST_F(CrossTabWeighted, AComputationStoppedAsTooLargeGivesNoLog) {
    TDynCrossTab crossTab;
    Add(crossTab.XAxis(), Variable(10));
    Compute(crossTab);
    EXPECT_NE(crossTab.Log, "");
    // Rows of 4,001 values that each hold a respondent cannot be pruned away.
    std::unique_ptr<TQuestionItem> open = NewTestQuestion(40, "TOpenQuestionItem");
    AddTestAnswer(*open, "TTextBoxItem", 401, "");
    QuestionTable.Add("40", open.get());
    Answers.Add("401", open->GetChild(0));
    auto variable = NewTestVariable(1040, "Open", {open.get()});
    AddTestAnalysisAnswer(*variable, 1401, "", {"401"});
    for (int v = 0; v < 4001; ++v) {
        const std::string value = "value " + std::to_string(v);
        SetOpenAnswer(AddTestStatus(survey, CampaignId, 100 + v), 40, 401, value);
        variable->AddChild(TAnalysisAnswerResultItem::CreateForCode(0, value).release());
    }
    crossTab.XAxis().ClearChildren();
    crossTab.Crossed = false;
    crossTab.ListOpenAnswers = true;
    Add(crossTab.XAxis(), std::move(variable));
    crossTab.SelectRespondents(TCrossTabSelection{});
    std::string log = "left over";
    crossTab.Compute(log, -1, &QuestionTable, &Answers, false);
    EXPECT_EQ(crossTab.State, 1);
    EXPECT_EQ(log, "");
}

// A nested element places the respondents of each answer of its parent that it selected itself:
// its filter keeping fewer respondents than an answer holds brings in none from another answer,
// and one keeping more leaves out those it does not keep.
TEST_F(CrossTabWeighted, ANestedElementCountsTheRespondentsOfItsParentAnswerThatItSelects) {
    // A1 is chosen by 1, 2, 6, 8 and A2 by 3, 4, 5, 7; B1 by 1, 3, 6, 7 and B2 by 2, 4, 5, 8.
    auto filter = std::make_unique<TAnalysisFilter>();
    filter->Id = 3;
    filter->Scope = 1; // those who completed
    filter->SetSurvey(&survey);
    TAnalysisFilter& kept = *filter;
    survey.AnalysisFilters().Add("3", filter.release());
    const struct {
        int32_t completed; // respondents 1 to this one completed
        double a1b1, a1b2, a2b1, a2b2;
    } cases[] = {
        {3, 1, 1, 1, 0}, // fewer than either answer holds
        {5, 1, 1, 1, 2}, // more than either answer holds
        {8, 2, 2, 2, 2}, // everyone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.completed);
        for (TRespondentStatus* status : survey.GetAllRespondentStatuses()) {
            status->HasAnswered = status->GetID() <= c.completed;
        }
        kept.NeedsSelection = true;
        TDynCrossTab crossTab;
        TDynCrossElement& rows = Add(crossTab.XAxis(), Variable(10));
        Add(rows, Variable(20)).FilterId = 3;
        Compute(crossTab);
        std::map<std::string, double> values;
        const auto& grid = crossTab.Results().Grid.at(0);
        for (size_t j = 0; j < grid.size(); ++j) {
            values[grid[j]->LineName] = crossTab.Results().ValueTable.at(0).at(j);
        }
        EXPECT_EQ(values["A1 / B1"], c.a1b1);
        EXPECT_EQ(values["A1 / B2"], c.a1b2);
        EXPECT_EQ(values["A2 / B1"], c.a2b1);
        EXPECT_EQ(values["A2 / B2"], c.a2b2);
    }
}

// Answers sorted by their names compare the names' letters, whichever form stores them (the code
// page, or UTF-8 behind the marker), without regard to case; sorted by their counts, equal counts
// keep their order.
TEST_F(CrossTabWeighted, AnswersSortByTheLettersOfTheirNamesOrByTheirCounts) {
    const std::string zurich = "Zurich";
    const std::string lodz = "\x07\xC5\x81\xC3\xB3" "d\xC5\xBA"; // marked UTF-8
    const std::string berlin = "berlin";
    const std::string evian = "\xC9vian"; // the code page
    auto& city = dynamic_cast<TQuestionItem&>(AddSurveyPageItem(survey, "TSingleChoiceQuestionItem"));
    city.ClearChildren();
    city.SetQuestionId(60);
    city.SetName("City");
    const std::string names[] = {zurich, lodz, berlin, evian};
    for (int a = 0; a < 4; ++a) {
        Answers.Add(IntToStr(601 + a), &AddTestAnswer(city, "TOptionButtonItem", 601 + a, names[a]));
    }
    QuestionTable.Add("60", &city);
    // Zurich 1, Lodz 3, berlin 3, Evian 1.
    const int chosen[] = {601, 602, 602, 602, 603, 603, 603, 604};
    const std::vector<TRespondentStatus*> statuses = survey.GetAllRespondentStatuses();
    for (size_t k = 0; k < statuses.size(); ++k) {
        SetAnswer(*statuses[k], 60, chosen[k]);
    }
    const struct {
        uint8_t kind, direction;
        TStringList order;
    } cases[] = {
        {2, 1, {berlin, zurich, evian, lodz}},
        {2, 2, {lodz, evian, zurich, berlin}},
        {1, 1, {zurich, evian, lodz, berlin}},
        {1, 2, {lodz, berlin, zurich, evian}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.direction));
        TDynCrossTab crossTab;
        auto variable = NewTestVariable(1060, "City", {&city});
        for (int a = 0; a < 4; ++a) {
            AddTestAnalysisAnswer(*variable, 1601 + a, names[a], {IntToStr(601 + a)});
        }
        TDynCrossElement& rows = Add(crossTab.XAxis(), std::move(variable));
        rows.SortKind = c.kind;
        rows.SortDirection = c.direction;
        rows.ExcludeNoAnswer = true;
        Compute(crossTab);
        EXPECT_EQ(Names(crossTab.Results().XHeads), c.order);
    }
}

} // namespace
} // namespace oxbrow

