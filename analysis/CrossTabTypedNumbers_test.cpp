// Cross tabs of a typed number in numeric mode: each respondent counts by the number typed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "analysis/TableProperty.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartModelFilling.h"
#include "reporting/ChartParts.h"
#include "reporting/ChartProperty.h"
#include "reporting/DesktopChart.h"
#include "reporting/DesktopChartFilling.h"
#include "reporting/ReportTables.h"
#include "respondents/AnswerIntake.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

// Question 10: a single choice of A (101) and B (102).
std::unique_ptr<TQuestionItem> ChoiceOfAB() {
    std::unique_ptr<TQuestionItem> choice = NewTestQuestion(10, "TSingleChoiceQuestionItem");
    AddTestAnswer(*choice, "TOptionButtonItem", 101, "A");
    AddTestAnswer(*choice, "TOptionButtonItem", 102, "B");
    return choice;
}

// Question 20: a typed number, its text box 201.
std::unique_ptr<TQuestionItem> TypedNumber() {
    std::unique_ptr<TQuestionItem> number = NewTestQuestion(20, "TOpenNumericQuestionItem");
    AddTestAnswer(*number, "TTextBoxItem", 201, "");
    return number;
}

TEST(CrossTabTypedNumbers, CrossedByValueEachCategoryTakesTheMeanOfTheNumbersTyped) {
    TThreadLanguageSwitch english("en");
    // Question 10 (A 101, B 102) by a variable over the typed number 20 (its text box 201).
    std::unique_ptr<TQuestionItem> choice = ChoiceOfAB();
    std::unique_ptr<TQuestionItem> number = TypedNumber();

    TSurvey survey;
    const struct {
        int32_t answer;
        const char* typed;
    } statuses[] = {{101, "4"}, {101, "6"}, {102, "10"}, {102, nullptr}, {0, "3"}, {101, "many"}};
    int32_t id = 0;
    for (const auto& s : statuses) {
        TRespondentStatus& status = AddTestStatus(survey, 1, ++id);
        if (s.answer != 0) {
            SetAnswer(status, 10, s.answer);
        }
        if (s.typed != nullptr) {
            SetOpenAnswer(status, 20, 201, s.typed);
        }
    }

    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(choice->Clone(), false));
    crossTab.YAxis().AddChild(
        std::make_unique<TDynCrossElement>(NewTestVariable(1020, "N", {number.get()}), true));
    crossTab.SelectRespondents(TCrossTabSelection{});
    std::string log;
    crossTab.Compute(log, -1, nullptr, nullptr, false);
    ASSERT_EQ(crossTab.State, 3) << log;
    // A: 4 and 6 (a text that is no number is left out); B: 10; no answer: 3.
    EXPECT_EQ(crossTab.Results().ValueTable, (TTCDResultTable{{5, 10, 3}}));
}

TEST(CrossTabTypedNumbers, TheMeanTestsGroupsFollowTheGridPastSubTotals) {
    TThreadLanguageSwitch english("en");
    // Question 10 (A 101, B 102) nested in itself, by the typed number 20: A's numbers are low,
    // B's high, so that both groups differ from the whole.
    std::unique_ptr<TQuestionItem> choice = ChoiceOfAB();
    std::unique_ptr<TQuestionItem> number = TypedNumber();
    TSurvey survey;
    int32_t id = 0;
    for (const char* typed : {"1", "2", "1", "2", "1", "2", "30", "31", "30", "31", "30", "31"}) {
        TRespondentStatus& status = AddTestStatus(survey, 1, ++id);
        SetAnswer(status, 10, id <= 6 ? 101 : 102);
        SetOpenAnswer(status, 20, 201, typed);
    }
    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    auto& outer = static_cast<TDynCrossElement&>(
        *crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(choice->Clone(), false)));
    outer.ExcludeNoAnswer = true;
    auto& inner = static_cast<TDynCrossElement&>(
        *outer.AddChild(std::make_unique<TDynCrossElement>(choice->Clone(), false)));
    inner.ExcludeNoAnswer = true;
    crossTab.YAxis().AddChild(
        std::make_unique<TDynCrossElement>(NewTestVariable(1020, "N", {number.get()}), true));
    dynamic_cast<TTableProperty&>(crossTab.TableProperty()).ShowSubTotals = true;
    auto test = std::make_unique<TANOVATest>();
    test->Active = true;
    TANOVATest& anova = *test;
    crossTab.Tests().Add(anova.ClassName(), test.release());
    crossTab.SelectRespondents(TCrossTabSelection{});
    std::string log;
    crossTab.Compute(log, -1, nullptr, nullptr, false);
    ASSERT_EQ(crossTab.State, 3) << log;
    ASSERT_TRUE(anova.Active);
    ASSERT_TRUE(anova.IsSignificant());

    // Each position's group: below the whole where the cell's mean is low, above where it is
    // high, none on a sub-total or an empty cell. A > A, A > B, A sub-total, B > A, B > B, B
    // sub-total.
    const std::vector<TCellTab*>& row = crossTab.Results().Grid.at(0);
    ASSERT_EQ(row.size(), 6u);
    const std::vector<int> signs{-1, 0, 0, 0, 1, 0};
    for (size_t x = 0; x < row.size(); ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(row[x]->IsSubTotalKind(), x == 2 || x == 5);
        const int position = static_cast<int>(x) + 1;
        const double deviation = position <= anova.Deviations.Count() ? anova.Deviations.Get(position) : 0;
        EXPECT_EQ((deviation > 0) - (deviation < 0), signs[x]);
    }
}

TEST(CrossTabTypedNumbers, SortedByValueEachChartSeriesShowsItsOwnCategory) {
    TThreadLanguageSwitch english("en");
    // The typed number 20 by question 10 (A 101, B 102): one row per category, A's mean 5, B's 10.
    std::unique_ptr<TQuestionItem> choice = ChoiceOfAB();
    std::unique_ptr<TQuestionItem> number = TypedNumber();
    TSurvey survey;
    int32_t id = 0;
    for (const auto& [answer, typed] : {std::pair{101, "4"}, {101, "6"}, {102, "10"}}) {
        TRespondentStatus& status = AddTestStatus(survey, 1, ++id);
        SetAnswer(status, 10, answer);
        SetOpenAnswer(status, 20, 201, typed);
    }
    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    crossTab.XAxis().AddChild(
        std::make_unique<TDynCrossElement>(NewTestVariable(1020, "N", {number.get()}), true));
    auto& rows = static_cast<TDynCrossElement&>(
        *crossTab.YAxis().AddChild(std::make_unique<TDynCrossElement>(choice->Clone(), false)));
    rows.ExcludeNoAnswer = true;
    crossTab.SelectRespondents(TCrossTabSelection{});

    // The chart was made while the table was in answer order, then the table is sorted.
    const auto seriesValues = [&](TChartZorvexAncestor& model) {
        std::vector<std::pair<std::string, std::string>> seen;
        for (const auto& series : model.Series) {
            seen.emplace_back(series->Name, series->AddDataLine());
        }
        return seen;
    };
    TChartZorvexCommon model;
    std::string log;
    crossTab.Compute(log, -1, nullptr, nullptr, false);
    ASSERT_EQ(crossTab.State, 3) << log;
    FillChartModelSeries(model, &crossTab, 1, nullptr);
    const auto inAnswerOrder = seriesValues(model);
    ASSERT_EQ(inAnswerOrder.size(), 2u);
    EXPECT_EQ(inAnswerOrder[0].first, "A");
    // A point chart draws each category's respondents' own numbers.
    crossTab.SetChartProperty(std::make_unique<TChartProperty>());
    const auto pointsOf = [&] {
        TDesktopChart chart;
        RebuildChartSeries(chart, &crossTab, 29, false, 0, false, false, nullptr);
        std::vector<std::pair<std::string, std::vector<double>>> seen;
        for (const auto& series : chart.Series) {
            seen.emplace_back(series->Title, std::vector<double>());
            for (const TChartPoint& point : series->Points) {
                seen.back().second.push_back(point.Y);
            }
        }
        return seen;
    };
    const auto pointsInAnswerOrder = pointsOf();
    ASSERT_EQ(pointsInAnswerOrder.size(), 2u);

    for (const uint8_t order : {uint8_t{2}, uint8_t{1}}) {
        SCOPED_TRACE(order);
        crossTab.SortByValue = order;
        crossTab.Compute(log, -1, nullptr, nullptr, false);
        ASSERT_EQ(crossTab.State, 3) << log;
        EXPECT_EQ(crossTab.Results().Grid.at(0).at(0)->ColName, order == 2 ? "B" : "A");
        UpdateChartModelSeries(model, &crossTab, 1, nullptr);
        auto updated = seriesValues(model);
        auto points = pointsOf();
        ASSERT_EQ(updated.size(), 2u);
        ASSERT_EQ(points.size(), 2u);
        // Each category's series shows that category's mean and its points, in the table's order.
        if (order == 2) {
            std::swap(updated[0], updated[1]);
            std::swap(points[0], points[1]);
        }
        EXPECT_EQ(updated, inAnswerOrder);
        EXPECT_EQ(points, pointsInAnswerOrder);
    }
}

TEST(CrossTabTypedNumbers, SortedByValueAFrequencyTablesReportRowsKeepTheirOwnCounts) {
    TThreadLanguageSwitch english("en");
    // Two typed numbers side by side: N1 typed by three respondents (mean 2), N2 by one (50).
    std::unique_ptr<TQuestionItem> first = NewTestQuestion(20, "TOpenNumericQuestionItem");
    AddTestAnswer(*first, "TTextBoxItem", 201, "");
    std::unique_ptr<TQuestionItem> second = NewTestQuestion(30, "TOpenNumericQuestionItem");
    AddTestAnswer(*second, "TTextBoxItem", 301, "");
    TSurvey survey;
    int32_t id = 0;
    for (const auto& [one, other] : {std::pair{"1", "50"}, {"2", ""}, {"3", ""}}) {
        TRespondentStatus& status = AddTestStatus(survey, 1, ++id);
        SetOpenAnswer(status, 20, 201, one);
        if (*other != '\0') {
            SetOpenAnswer(status, 30, 301, other);
        }
    }
    // Label and number of answers of each report row below the titles.
    const auto reportRows = [&](uint8_t order) {
        TDynCrossTab crossTab;
        crossTab.SetSurvey(&survey);
        crossTab.Crossed = false;
        crossTab.ListOpenAnswers = true;
        crossTab.XAxis().AddChild(
            std::make_unique<TDynCrossElement>(NewTestVariable(1020, "N1", {first.get()}), true));
        crossTab.XAxis().AddChild(
            std::make_unique<TDynCrossElement>(NewTestVariable(1030, "N2", {second.get()}), true));
        crossTab.SortByValue = order;
        crossTab.SelectRespondents(TCrossTabSelection{});
        std::string log;
        crossTab.Compute(log, -1, nullptr, nullptr, false);
        EXPECT_EQ(crossTab.State, 3) << log;
        int headers = 0;
        int labels = 0;
        const auto tables = BuildCrossTabTables(&survey, &crossTab, nullptr, false, headers, labels, false);
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 1; tables != nullptr && i < tables->Count(); ++i) { // row 0 holds the titles
            if (const auto* row = dynamic_cast<const TReportTableRow*>(tables->ObjectAt(i))) {
                rows.emplace_back(row->Cells.at(0), row->Cells.at(1));
            }
        }
        return rows;
    };
    using TRows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(reportRows(0), (TRows{{"N1", "3"}, {"N2", "1"}}));
    EXPECT_EQ(reportRows(2), (TRows{{"N2", "1"}, {"N1", "3"}}));
    EXPECT_EQ(reportRows(1), (TRows{{"N1", "3"}, {"N2", "1"}}));
}

} // namespace
} // namespace oxbrow
