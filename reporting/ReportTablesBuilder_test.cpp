// The report table builder over cross-tab results laid out by hand, written by the HTML writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Boxes.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "reporting/ReportTables.h"

namespace oxbrow {
namespace {

class ReportTablesBuilderTest : public ::testing::Test {
protected:
    void Head(std::vector<std::unique_ptr<TCellTab>>& heads, int x, int y, const std::string& name) {
        auto cell = std::make_unique<TCellTab>(TCellKind::Head);
        cell->X = x;
        cell->Y = y;
        cell->Name = name;
        heads.push_back(std::move(cell));
    }
    std::string Html(bool escape) { return HtmlOf(crossTab, escape); }
    static std::string HtmlOf(TDynCrossTab& crossTab, bool escape) {
        int headers = 0;
        int labels = 0;
        auto tables = BuildCrossTabTables(nullptr, &crossTab, nullptr, false, headers, labels, escape);
        return WriteHTMLTable(-1, *tables, crossTab.Weighted, "", "table_data", headers, labels);
    }

    // A computed frequency table of answers A, B, C counted 5, 5 and 20, with an active uniformity
    // test over them; the test is given back.
    const TUnivariateChi2Test& SkewedFrequencyTable() {
        auto& results = crossTab.Results();
        crossTab.Crossed = false;
        Head(results.XHeads, 0, 0, "A");
        Head(results.XHeads, 1, 0, "B");
        Head(results.XHeads, 2, 0, "C");
        results.Grid.push_back({});
        results.SecondTable = {{5, 5, 20}, {16.7, 16.7, 66.7}};
        auto test = std::make_unique<TUnivariateChi2Test>();
        test->Active = true;
        test->Observed.SetCount(3);
        test->Observed.Set(1, 5);
        test->Observed.Set(2, 5);
        test->Observed.Set(3, 20);
        test->Compute();
        const TUnivariateChi2Test& added = *test;
        crossTab.Tests().Add("TUnivariateChi2Test", test.release());
        crossTab.State = 3;
        return added;
    }

    TThreadLanguageSwitch english{"en"};
    TDynCrossTab crossTab;
};

const std::string Row = "   <tr class=\"\">\r\n";
const std::string RowEnd = "   </tr>\r\n";

std::string Cell(const std::string& text, bool numeric = false) {
    return std::string("       <td width=\"33%\" class=\"") + (numeric ? " numericCell" : "") + "\">&nbsp;" + text +
           "</td>\r\n";
}

// A frequency table of one question with three answers, the second named with markup.
TEST_F(ReportTablesBuilderTest, FrequencyTableWithPopulation) {
    auto& results = crossTab.Results();
    crossTab.Crossed = false;
    crossTab.Decimals = 1;
    crossTab.PopulationLabel = "Population: #POPSIZE#";
    crossTab.Population = 10;
    Head(results.XHeads, 0, 0, "Yes");
    Head(results.XHeads, 1, 0, "No <b>");
    Head(results.XHeads, 2, 0, "Maybe");
    results.Grid.push_back({});
    results.SecondTable = {{5, 3, 2}, {50, 30, 20}};
    crossTab.State = 3;
    EXPECT_EQ(Html(true), "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"table_data\">\r\n" + Row +
                              Cell("Labels") + Cell("Number of answers") + Cell("Percentages") + RowEnd + Row +
                              Cell("Yes") + Cell("5", true) + Cell("50 %", true) + RowEnd + Row + Cell("No &lt;b&gt;") +
                              Cell("3", true) + Cell("30 %", true) + RowEnd + Row + Cell("Maybe") + Cell("2", true) +
                              Cell("20 %", true) + RowEnd + "</table>\r\n" +
                              "<div class=\"\"> Population: 10<br /><br /></div>");
}

// Two answers by two groups: heads above and beside, a percentage cell, a double-numeric cell
// left empty, the weighting note; then the same cross tab before its computation.
TEST_F(ReportTablesBuilderTest, CrossedTableAndStates) {
    auto& results = crossTab.Results();
    crossTab.Weighted = true;
    crossTab.Decimals = 1;
    crossTab.PopulationLabel = "N=#POPSIZE#";
    crossTab.Population = 7;
    Head(results.XHeads, 0, 0, "Yes");
    Head(results.XHeads, 1, 0, "No");
    Head(results.YHeads, 0, 0, "Men");
    Head(results.YHeads, 0, 1, "Women");
    std::vector<TCellTab*> cells;
    for (TCellKind kind : {TCellKind::Answer, TCellKind::Answer, TCellKind::Answer, TCellKind::DoubleAnswerNum}) {
        results.Cells.push_back(std::make_unique<TCellTab>(kind));
        cells.push_back(results.Cells.back().get());
    }
    cells[1]->DisplayType = 2;
    results.Grid = {{cells[0], cells[1]}, {cells[2], cells[3]}};
    results.ValueTable = {{1.5, 2}, {3, 4}};
    crossTab.State = 3;
    int headers = 0;
    int labels = 0;
    const auto tables = BuildCrossTabTables(nullptr, &crossTab, nullptr, false, headers, labels, false);
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(Html(false), "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"table_data\">\r\n" + Row +
                               Cell("") + Cell("Men") + Cell("Women") + RowEnd + Row + Cell("Yes") +
                               Cell("1.5", true) + Cell("3", true) + RowEnd + Row + Cell("No") + Cell("2 %", true) +
                               Cell("", true) + RowEnd + "</table>\r\n" + "<div class=\"\"> * Adjusted</div>" +
                               "<div class=\"\"> N=7<br /><br /></div>");

    crossTab.State = 1;
    const auto error = BuildCrossTabTables(nullptr, &crossTab, nullptr, false, headers, labels, true);
    ASSERT_EQ(error->Count(), 2);
    EXPECT_EQ(error->KeyAt(0), "");
    EXPECT_EQ(error->KeyAt(1), "ERROR");
    EXPECT_EQ(static_cast<TStringObject*>(error->ObjectAt(1))->UTF8Text(),
              "To display the data please reduce the number of responses by using analysis filters");
    EXPECT_EQ(BuildCrossTabTables(nullptr, nullptr, nullptr, false, headers, labels, true), nullptr);
}

// A frequency table whose last answer lies far above a uniform spread (counts 5, 5, 20: residuals
// -1.58, -1.58 and 3.16 against 1.96): the last count is coloured, and the test's sentence follows
// (chi-square 15 for 2 degrees of freedom, an alpha error of 0.0553 % rounded to 2 decimals).
TEST_F(ReportTablesBuilderTest, UniformityTestMarksTheLastAnswerToo) {
    crossTab.Decimals = 1;
    crossTab.PopulationLabel = "N=#POPSIZE#";
    crossTab.Population = 30;
    ASSERT_TRUE(SkewedFrequencyTable().IsSignificant());
    EXPECT_EQ(Html(false),
              "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"table_data\">\r\n" + Row +
                  Cell("Labels") + Cell("Number of answers") + Cell("Percentages") + RowEnd + Row + Cell("A") +
                  Cell("5", true) + Cell("16.7 %", true) + RowEnd + Row + Cell("B") + Cell("5", true) +
                  Cell("16.7 %", true) + RowEnd + Row + Cell("C") +
                  "       <td width=\"33%\" class=\" numericCell\" style=\"background-color:#CCE8FF\">&nbsp;20 </td>\r\n" +
                  Cell("66.7 %", true) + RowEnd + "</table>\r\n" + "<div class=\"\"> N=30<br /><br /></div>" +
                  "<div class=\"\"> The data distribution is not uniform.<br />"
                  "It differs significantly from a uniform distribution at the 95% threshold.<br />"
                  "The chi-square score is 15 for a degree of freedom of 2. The probability of committing the alpha "
                  "error is 0.06%.<br />"
                  "Pearson residuals make it possible to highlight cells with values that are significantly "
                  "<b><font color=\"#CCE8FF\">higher</font></b> or <b><font color=\"#FFDF9D\">lower</font></b> "
                  "than expected values.<br /><br /></div>");
}

// In French the test's sentence says "supérieures" and "inférieures": the inflected words are coloured
// whole and no colour mark is left in the note.
TEST_F(ReportTablesBuilderTest, InflectedWordsOfTheTestNoteAreColouredWithoutTheirMarks) {
    TThreadLanguageSwitch french{"fr"};
    SkewedFrequencyTable();
    const std::string html = Html(false);
    EXPECT_NE(html.find("significativement <b><font color=\"#CCE8FF\">sup\xC3\xA9rieures</font></b> ou "
                        "<b><font color=\"#FFDF9D\">inf\xC3\xA9rieures</font></b> aux"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("#16771276"), std::string::npos);
    EXPECT_EQ(html.find("#10346495"), std::string::npos);
}

// A test colour stored as a system colour (the desktop's highlight) colours the cell and the word as
// that colour, with no mark left behind.
TEST_F(ReportTablesBuilderTest, ASystemColourOfATestIsWrittenAsItsColour) {
    auto& test = const_cast<TUnivariateChi2Test&>(SkewedFrequencyTable());
    test.HigherColor = static_cast<uint32_t>(-16777203);
    const std::string html = Html(false);
    EXPECT_NE(html.find("style=\"background-color:#3399FF\">&nbsp;20 </td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<b><font color=\"#3399FF\">higher</font></b>"), std::string::npos) << html;
    EXPECT_EQ(html.find("4278190093"), std::string::npos) << html;
}

// An answer or group named with a number sign and a number ("Room #12") is written as named: only
// value cells carry colour marks.
TEST_F(ReportTablesBuilderTest, NamesHoldingANumberSignAreWrittenAsNamed) {
    struct TCase {
        std::string Name;
        std::string Shown;
    };
    const TCase cases[] = {
        {"Room #12", "Room #12"},
        {"#5", "#5"},
        {"\x07\xC3\x89tage #3", "\xC3\x89tage #3"},
        {"Pi\xE8" "ce #12", "Pi\xC3\xA8" "ce #12"},
        {"Floor # 2", "Floor # 2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown);
        TDynCrossTab table;
        auto& results = table.Results();
        table.Crossed = false;
        table.Decimals = 1;
        Head(results.XHeads, 0, 0, c.Name);
        Head(results.XHeads, 1, 0, "B");
        results.Grid.push_back({});
        results.SecondTable = {{5, 5}, {50, 50}};
        table.State = 3;
        const std::string html = HtmlOf(table, true);
        EXPECT_NE(html.find(Row + Cell(c.Shown) + Cell("5", true)), std::string::npos) << html;
        EXPECT_EQ(html.find("background-color"), std::string::npos) << html;
    }
    // A group of the second axis, in the header row of a crossed table.
    auto& results = crossTab.Results();
    Head(results.XHeads, 0, 0, "Yes");
    Head(results.YHeads, 0, 0, "Group #1");
    Head(results.YHeads, 0, 1, "Group #2");
    results.Cells.push_back(std::make_unique<TCellTab>(TCellKind::Answer));
    results.Cells.push_back(std::make_unique<TCellTab>(TCellKind::Answer));
    results.Grid = {{results.Cells[0].get()}, {results.Cells[1].get()}};
    results.ValueTable = {{1}, {2}};
    crossTab.State = 3;
    const std::string html = Html(true);
    EXPECT_NE(html.find(Row + Cell("") + Cell("Group #1") + Cell("Group #2") + RowEnd), std::string::npos)
        << html;
    EXPECT_EQ(html.find("background-color"), std::string::npos) << html;
}

// A cell that two tests mark (the association of both axes and the spread over the groups) takes the
// first test's colour; neither mark is left in its text.
TEST_F(ReportTablesBuilderTest, ACellMarkedByTwoTestsTakesTheFirstColour) {
    auto& results = crossTab.Results();
    Head(results.XHeads, 0, 0, "Yes");
    Head(results.XHeads, 1, 0, "No");
    Head(results.YHeads, 0, 0, "Men");
    Head(results.YHeads, 0, 1, "Women");
    for (int i = 0; i < 4; ++i) {
        results.Cells.push_back(std::make_unique<TCellTab>(TCellKind::Answer));
    }
    results.Grid = {{results.Cells[0].get(), results.Cells[1].get()},
                    {results.Cells[2].get(), results.Cells[3].get()}};
    results.ValueTable = {{40, 2}, {2, 40}};
    auto association = std::make_unique<TBivariateChi2Test>();
    association->Active = true;
    association->Observed.Resize(2, 2);
    association->Observed.Set(1, 1, 40);
    association->Observed.Set(1, 2, 2);
    association->Observed.Set(2, 1, 2);
    association->Observed.Set(2, 2, 40);
    association->Compute();
    association->LowerColor = 255; // red
    auto spread = std::make_unique<TUnivariateChi2Test>();
    spread->Active = true;
    spread->Observed.SetCount(2);
    spread->Observed.Set(1, 40);
    spread->Observed.Set(2, 4);
    spread->Compute();
    ASSERT_TRUE(association->IsSignificant());
    ASSERT_TRUE(spread->IsSignificant());
    crossTab.Tests().Add("TBivariateChi2Test", association.release());
    crossTab.Tests().Add("TUnivariateChi2Test", spread.release());
    crossTab.State = 3;
    const std::string html = Html(true);
    EXPECT_NE(html.find("style=\"background-color:#CCE8FF\">&nbsp;40 </td>"), std::string::npos) << html;
    EXPECT_NE(html.find("style=\"background-color:#FF0000\">&nbsp;2 </td>"), std::string::npos) << html;
    EXPECT_EQ(html.find("numericCell\">&nbsp;40"), std::string::npos) << html;
    EXPECT_EQ(html.find(" #"), std::string::npos) << html;
}

} // namespace
} // namespace oxbrow
