/*
 * Fixes the saved form of reports, rubrics and access settings by comparing whole sequences of
 * coded strings, and checks what reading gives back. In the expected bytes a property list is an
 * asterisk, an entry count and that many name=value entries in name order, with -1 for true and 0
 * for false. Hand-written short lists stand for older documents and show which values apply when
 * an entry is absent. The remaining tests cover a refused read and copying.
 */
#include "reporting/Reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "reporting/Authentication.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// The rubric bodies of a new HTML report, in their order.
// clang-format off
TBytes NewRubricBytes() {
    return Strs({"$4",
        "$TFrontPageRubric", "*", "1", "S=-1", "*", "2", "I=-1", "U=-1",
        "$TDescriptionRubric", "*", "5", "C=", "D=", "M=0", "N=0", "Y=-1", "*", "2", "I=-1", "U=-1",
        "$TQuestionVariablesRubric", "*", "15", "AT=-1", "ATP=-1", "C=-1", "CC=0", "CV=-1", "D=-1", "IC=-1",
            "N=-1", "O=0", "P=0", "PC=-1", "QC=-1", "S=0", "TT=0", "VC=-1",
            "$0", "$0", "$0", "$0", "$0", "$0", "$0", "*", "2", "I=0", "U=-1",
        "$TReportDynRubric", "*", "3", "AO=-1", "U=0", "W=0",
            "*", "10", "A=0", "C=-1", "F=0", "I=-1", "L=$Login.htm", "M=0", "S=", "T=1", "U=0", "V=0",
            "*", "2", "I=0", "U=-1"});
}
// clang-format on

TEST(ReportsTest, NewHtmlReportWritesItsRubricsInOrder) {
    THTMLReport report;
    report.ID = 5;
    report.Name = "Rep";
    // A new report already has linguistic options. Removing them gives LO=0, so the BU list
    // follows the rubrics directly in the expected bytes.
    report.SetOptions(nullptr);
    TBytes expected = Strs({"*", "15", "A=", "BC=-1", "C=0", "D=-1", "G=", "H=", "HP=-1", "I=0", "L=", "LO=0",
                            "M=$Rep", "R=5", "T=", "U=", "Z=0"});
    Raw(expected, NewRubricBytes());
    Raw(expected, Strs({"*", "1", "BU="}));
    EXPECT_EQ(WrittenEncoded(report), expected);

    // This report starts with four rubrics and its own options, so a count of 4 shows that the
    // read rubrics replace the existing ones, and a null Options() that LO=0 removes them.
    THTMLReport read;
    EXPECT_EQ(LoadEncoded(expected, read), 0);
    EXPECT_EQ(read.ID, 5);
    EXPECT_EQ(read.Options(), nullptr);
    ASSERT_EQ(read.Rubrics().Count(), 4);
    EXPECT_EQ(read.Rubrics().KeyAt(3), "TReportDynRubric");
    EXPECT_EQ(WrittenEncoded(read), expected);
}

TEST(ReportsTest, WordReportWritesItsOwnListFirstAndKeepsItsOptions) {
    TMSWReport report;
    report.GFlag = false;
    const TBytes written = WrittenEncoded(report);
    // Only the start is compared, because the base values, rubrics and options follow it.
    const TBytes head = Strs({"*", "1", "G=0", "*", "15"});
    ASSERT_GE(written.size(), head.size());
    EXPECT_EQ(TBytes(written.begin(), written.begin() + static_cast<long>(head.size())), head);

    TMSWReport read;
    read.GFlag = true;
    EXPECT_EQ(LoadEncoded(written, read), 0);
    EXPECT_FALSE(read.GFlag);
    EXPECT_TRUE(read.Z);
    ASSERT_NE(read.Options(), nullptr);
    EXPECT_EQ(read.Rubrics().Count(), 3);
}

TEST(ReportsTest, AReportWithoutHPKeepsBUAndReadsNoBUList) {
    THTMLReport report;
    report.BU = "kept";
    // HP, BC and LO are all absent and count as false, so the input ends after the base list. BU
    // still ends empty, not at the value set above.
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "R=2"}), report), 0);
    EXPECT_EQ(report.ID, 2);
    EXPECT_EQ(report.BU, "");
    EXPECT_EQ(report.Options(), nullptr);
    EXPECT_EQ(report.Rubrics().Count(), 4); // BC false: the rubrics stay
}

TEST(ReportsTest, OlderDynamicRubricCarriesItsSettingsAndMaybeAFilter) {
    TBytes filter = Strs({"*", "1", "C=-1", "$1", "$k", "$TAlwaysTrueExpression"});
    // There is no AO entry here, so the login page and filter id stand in the rubric's own list
    // and the filter comes between that list and the base one.
    TBytes withFilter = Strs({"*", "3", "L=$In.htm", "I=7", "W=-1"});
    Raw(withFilter, filter);
    Raw(withFilter, Strs({"*", "2", "I=-1", "U=0"}));
    TReportDynRubric rubric;
    EXPECT_EQ(LoadEncoded(withFilter, rubric), 0);
    EXPECT_TRUE(rubric.W);
    EXPECT_EQ(rubric.Access().LoginPage, "In.htm");
    EXPECT_EQ(rubric.GetFilterId(), 7);
    EXPECT_EQ(rubric.Access().Kind, 1);
    ASSERT_NE(rubric.GetFilter(), nullptr);
    EXPECT_EQ(rubric.GetFilter()->Tokens().KeyAt(0), "k");

    TReportDynRubric without;
    // U=0 in the own list means no filter follows. The first input leaves U out and does carry
    // one.
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "U=0", "*", "0"}), without), 0);
    EXPECT_EQ(without.GetFilter(), nullptr);
    EXPECT_EQ(without.GetFilterId(), -1);
}

TEST(ReportsTest, UnknownRubricRefusesTheReadAndLeavesTheReport) {
    THTMLReport report;
    report.Name = "before";
    // The new name comes before the unknown class name, so a read that stored values as it went
    // would already have changed Name when it throws.
    const TBytes bytes = Strs({"*", "3", "BC=-1", "M=$after", "R=9", "$1", "$TOtherRubric"});
    EXPECT_THROW(LoadEncoded(bytes, report), EReadError);
    EXPECT_EQ(report.Name, "before");
    EXPECT_EQ(report.Rubrics().Count(), 4);
}

TEST(ReportsTest, CopyKeepsRubricsInOrderWithSwitchesAndLists) {
    THTMLReport report;
    report.ID = 3;
    // G gets a value here so that the empty G expected in the copy proves it was left out.
    report.G = "not copied";
    report.BU = "bu";
    auto& variables = dynamic_cast<TQuestionVariablesRubric&>(*report.FindRubric("TQuestionVariablesRubric"));
    variables.QuestionIds().Add("12", nullptr);
    variables.AnalysisTreeNodes().Add("4", nullptr);
    variables.S = true;
    report.DynRubric()->W = true;
    report.DynRubric()->I = true;

    const std::unique_ptr<TReport> copy = report.Clone();
    auto& html = dynamic_cast<THTMLReport&>(*copy);
    EXPECT_EQ(html.ID, 3);
    EXPECT_EQ(html.G, "");
    EXPECT_EQ(html.BU, "bu");
    ASSERT_EQ(html.Rubrics().Count(), 4);
    const auto& copied = dynamic_cast<TQuestionVariablesRubric&>(*html.FindRubric("TQuestionVariablesRubric"));
    EXPECT_TRUE(copied.S);
    EXPECT_EQ(copied.List(0).KeyAt(0), "12");
    EXPECT_EQ(copied.List(5).KeyAt(0), "4");
    EXPECT_TRUE(html.DynRubric()->W);
    EXPECT_FALSE(html.DynRubric()->I); // a copied dynamic rubric keeps a new one's base values
    ASSERT_NE(html.Options(), nullptr);
    EXPECT_EQ(html.Options()->LanguagePreset(), 1);
}

TEST(ReportsTest, AccessSettingsDefaultsAndClone) {
    TAuthentication read(2);
    // An empty list does not keep the constructed values: Kind goes from 2 to 1 and the login page
    // becomes empty. The second object, never read into, shows what the constructor sets.
    EXPECT_EQ(LoadEncoded(Strs({"*", "0"}), read), 0);
    EXPECT_EQ(read.Kind, 1);
    EXPECT_EQ(read.LoginPage, "");
    EXPECT_FALSE(read.C);

    TAuthentication dashboard(2);
    EXPECT_TRUE(dashboard.C);
    EXPECT_EQ(dashboard.LoginPage, "Login.htm");
    EXPECT_EQ(dashboard.Clone()->Kind, 2);
}

} // namespace
} // namespace oxbrow
