/*
 * Feeds small data sets, workable by hand, to the significance tests and compares statistics,
 * verdicts and result sentences with known values. The usual path is to fill the data, call
 * Compute, then read results, because the statistics and the verdict come from that call. Cases
 * about wording or rounding set the result fields directly and skip Compute, so they exercise the
 * text alone. The last case covers the property list, creation by class name and the removal of
 * hidden rows and columns.
 */
#include "analysis/StatisticalTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Commun/CodePage.h"
#include "Commun/ThreadTexts.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnalysisItems.h"

namespace oxbrow {
namespace {

using namespace crosstabbytes;
using namespace streambytes;

std::string Text(const std::u16string& wide) {
    return WideToUtf8(wide);
}

class StatisticalTestsTest : public ::testing::Test {
protected:
    // Expected sentences below are literal English, so the thread language has to stay English for
    // as long as each test's fixture lives.
    TThreadLanguageSwitch english{"en"};
};

TEST_F(StatisticalTestsTest, BivariateChiSquareOfATwoByTwoTable) {
    TBivariateChi2Test test;
    test.Observed.Resize(2, 2);
    test.Observed.Set(1, 1, 10);
    test.Observed.Set(1, 2, 20);
    test.Observed.Set(2, 1, 30);
    test.Observed.Set(2, 2, 40);
    test.Compute();
    EXPECT_EQ(test.Total, 100);
    // Expected holds the square roots of 12, 18 / 28, 42.
    EXPECT_NEAR(test.Expected.Get(1, 1) * test.Expected.Get(1, 1), 12, 1e-9);
    EXPECT_NEAR(test.Expected.Get(2, 2) * test.Expected.Get(2, 2), 42, 1e-9);
    // Row totals 30 and 70 and column totals 40 and 60 put each count 2 away from its expected
    // value: 4/12 + 4/18 + 4/28 + 4/42 = 0.7937.
    EXPECT_NEAR(test.ChiSquare, 0.7937, 5e-5);
    EXPECT_EQ(test.GetDegreesOfFreedom(), 1);
    // With one degree of freedom chi-square is the square of a standard normal, so this limit is
    // the next one squared: 1.959964 x 1.959964 = 3.8415.
    EXPECT_NEAR(test.CriticalValue, 3.8415, 5e-5);
    EXPECT_NEAR(test.CriticalResidual, 1.959964, 1e-6);
    EXPECT_FALSE(test.IsSignificant());
    EXPECT_EQ(Text(test.GetResultText(2, nullptr, nullptr)),
              "Dependence between the two variables is not significant:\r\n"
              "The dependence hypothesis is rejected at a threshold of 95%.\r\n"
              "The chi-square score is 0.79 for a degree of freedom of 1. The probability of committing the "
              "alpha error is 37.3%.\r\n");
}

TEST_F(StatisticalTestsTest, ChiSquareWarningsFollowCochransCriterion) {
    TBivariateChi2Test none;
    // Without a matrix there is nothing to check, yet a message must still come back rather than
    // an empty string.
    EXPECT_EQ(Text(none.GetWarnings(false)), "\r\n" + ThreadTextA(116) + ThreadTextA(117) + "\r\n");

    TBivariateChi2Test fine;
    fine.Observed.Resize(1, 2);
    fine.Observed.Set(1, 1, 10);
    fine.Observed.Set(1, 2, 12);
    // No count is 0 or below 5, so only the line break remains, even though advice is requested.
    EXPECT_EQ(Text(fine.GetWarnings(true)), "\r\n");

    // A zero and 2 of 5 counts below 5 (40 %).
    TUnivariateChi2Test sparse;
    sparse.Observed.SetCount(5);
    const double counts[] = {0, 3, 10, 12, 9};
    for (int i = 0; i < 5; ++i) {
        sparse.Observed.Set(i + 1, counts[i]);
    }
    const std::string problems = "\r\nNote: One or more cells have a zero value.\r\n"
                                 "Note: More than 20% of the table cells have a value of less than 5. \r\n"
                                 "According to Cochran's criterion, this invalidates the results of the test you "
                                 "are performing.\r\n";
    EXPECT_EQ(Text(sparse.GetWarnings(false)), problems + "\r\n");
    // The advice flag changes only the ending: the blank line gives way to the advice, and both
    // notes stay the same.
    EXPECT_EQ(Text(sparse.GetWarnings(true)),
              problems + "(You can group/hide some answer items so that your Chi-square result is valid)..\r\n");
}

TEST_F(StatisticalTestsTest, UniformAnswersAndASingleAnswer) {
    TUnivariateChi2Test uniform;
    uniform.Observed.SetCount(4);
    for (int i = 1; i <= 4; ++i) {
        uniform.Observed.Set(i, 25);
    }
    uniform.Compute();
    // Each expected count is 100 / 4 = 25, equal to the observed one, so the sum is exactly 0 and
    // needs no tolerance.
    EXPECT_EQ(uniform.ChiSquare, 0);
    EXPECT_FALSE(uniform.IsSignificant());
    EXPECT_EQ(Text(uniform.GetResultText(1, nullptr, nullptr)).rfind("Data distribution is uniform.\r\n", 0), 0u);

    TUnivariateChi2Test single;
    // A new vector already holds one element, so index 1 can be written without SetCount.
    single.Observed.Set(1, 40);
    single.Compute();
    EXPECT_EQ(single.GetDegreesOfFreedom(), 0);
    // The chi-square quantile gives 0 below one degree of freedom, so a statistic of 0 meets a
    // limit of 0 and must not count as significant.
    EXPECT_EQ(single.CriticalValue, 0);
    EXPECT_FALSE(single.IsSignificant());
}

TEST_F(StatisticalTestsTest, ConstantButDifferentGroupsAreSignificant) {
    TANOVATest test;
    for (double value : {2.0, 5.0, 9.0}) {
        TStatVector& group = test.AddGroup();
        for (int i = 0; i < 3; ++i) {
            // The first Append replaces the initial 0. If that 0 stayed, each group would hold
            // four values and WithinDF would be 12 - 3 = 9 instead of 6.
            group.Append(value);
        }
    }
    test.Compute();
    // Nothing varies inside the groups, so the F ratio would divide by 0. F stays 0, and a
    // Probability of 1 carries the significant verdict.
    EXPECT_EQ(test.FValue, 0);
    EXPECT_EQ(test.Probability, 1);
    EXPECT_TRUE(test.IsSignificant());
    EXPECT_EQ(test.BetweenDF, 2);
    EXPECT_EQ(test.WithinDF, 6);
}

TEST_F(StatisticalTestsTest, AnAnovaWhoseTTestFailsIsNotSignificant) {
    // All values equal: the t-tests' pooled deviation is 0.
    TANOVATest test;
    for (int g = 0; g < 2; ++g) {
        TStatVector& group = test.AddGroup();
        for (int i = 0; i < 3; ++i) {
            group.Append(4);
        }
    }
    // PooledTTest raises an exception here; Compute has to contain it and leave a negative
    // verdict.
    EXPECT_NO_THROW(test.Compute());
    EXPECT_FALSE(test.IsSignificant());
}

TEST_F(StatisticalTestsTest, PointsOnALineArePerfectlyCorrelated) {
    TCorrelationTest test;
    for (int x = 1; x <= 5; ++x) {
        test.AddPoint(x, 2 * x + 1);
    }
    test.Compute();
    EXPECT_NEAR(test.R, 1, 1e-12);
    EXPECT_NEAR(test.Slope, 2, 1e-12);
    EXPECT_NEAR(test.Intercept, 1, 1e-12);
    // An exact fit leaves no residual to divide by, so F is 0 here too and Probability 1 marks the
    // result as significant.
    EXPECT_EQ(test.FValue, 0);
    EXPECT_EQ(test.Probability, 1);
    EXPECT_TRUE(test.IsSignificant());
    EXPECT_NE(Text(test.GetResultText(2, nullptr, nullptr)).find("variables is perfect;"), std::string::npos);
    // Points are numbered from 0, unlike the vectors, so index 5 is already one past the last of
    // five.
    EXPECT_EQ(test.GetPoint(0), std::make_pair(1.0, 3.0));
    EXPECT_EQ(test.GetPoint(5), std::make_pair(0.0, 0.0));
    EXPECT_EQ(test.GetPoint(-1), std::make_pair(0.0, 0.0));

    TCorrelationTest two;
    two.AddPoint(1, 1);
    two.AddPoint(2, 3);
    // Two points leave 2 - 2 = 0 degrees of freedom, for which the F functions raise; Compute must
    // not let that escape.
    EXPECT_NO_THROW(two.Compute());
    EXPECT_FALSE(two.IsSignificant());
}

TEST_F(StatisticalTestsTest, RelationWordsByTheCoefficient) {
    const struct {
        double R;
        const char* Word;
    } cases[] = {{0, "null"}, {0.2, "weak"}, {-0.5, "average"}, {0.8, "strong"}, {0.9, "very strong"}};
    for (const auto& c : cases) {
        TCorrelationTest test;
        test.R = c.R;
        // The words before and the semicolon after pin the whole term, so "strong" cannot pass by
        // matching inside "very strong". The -0.5 case shows that the sign does not affect the
        // word.
        EXPECT_NE(Text(test.GetResultText(1, nullptr, nullptr)).find(std::string("variables is ") + c.Word + ";"),
                  std::string::npos)
            << c.R;
    }
}

TEST_F(StatisticalTestsTest, NumbersAreRoundedAsEachTestAsks) {
    TBivariateChi2Test bivariate;
    bivariate.Probability = 0.95433;
    bivariate.ChiSquare = 1.23456;
    const std::string b = Text(bivariate.GetResultText(0, nullptr, nullptr));
    EXPECT_NE(b.find("score is 1 for"), std::string::npos);
    // The error is 1 - 0.95433 = 4.567%, taken from Probability since UpperTail is still 1 here.
    // This text rounds it to the requested 0 decimals, while the univariate one below keeps 4.57%.
    EXPECT_NE(b.find("alpha error is 5%"), std::string::npos);
    TUnivariateChi2Test univariate;
    univariate.Probability = 0.95433;
    univariate.ChiSquare = 1.23456;
    const std::string u = Text(univariate.GetResultText(0, nullptr, nullptr));
    EXPECT_NE(u.find("score is 1 for"), std::string::npos);
    EXPECT_NE(u.find("alpha error is 4.57%"), std::string::npos);
}

TEST_F(StatisticalTestsTest, ConfidenceIntervalsOfPercentages) {
    TConfidenceIntervalTest test;
    test.Counts.SetCount(2);
    test.Counts.Set(1, 30);
    test.Counts.Set(2, 70);
    test.Compute();
    EXPECT_EQ(test.Total, 100);
    // Compute replaces the counts with percentages; a total of 100 makes both read 30.
    EXPECT_NEAR(test.Counts.Get(1), 30, 1e-9);
    // 1.96 x sqrt(0.3 x 0.7 / 100) = 0.0898, or 8.98 points. The product is the same for 70%,
    // hence equal widths.
    EXPECT_NEAR(test.HalfWidths.Get(1), 8.98, 5e-3);
    EXPECT_NEAR(test.HalfWidths.Get(2), 8.98, 5e-3);
    EXPECT_TRUE(test.GetResultText(1, nullptr, nullptr).empty());
}

TEST_F(StatisticalTestsTest, SaveFormDefaultsAndHiddenRows) {
    TANOVATest test;
    test.Active = true;
    // Colours are written as decimal numbers: 10346495 is the default lower colour 0x9DDFFF.
    EXPECT_EQ(WrittenEncoded(test), Cat({Props({"A=-1", "L=1", "O=16771276", "T=$0.95", "U=10346495"})}));
    TANOVATest read;
    EXPECT_EQ(LoadEncoded(Props({"A=-1", "U=5"}), read), 0);
    EXPECT_TRUE(read.Active);
    // T is absent from the loaded list, so the confidence level keeps its default.
    EXPECT_EQ(read.ConfidenceLevel, 0.95);
    EXPECT_EQ(read.LowerColor, 5u);
    EXPECT_EQ(CreateStatisticalTest("TMysteryTest"), nullptr);
    EXPECT_EQ(CreateStatisticalTest("TCorrelationTest")->ClassName(), "TCorrelationTest");

    TBivariateChi2Test bivariate;
    bivariate.Observed.Resize(3, 3);
    bivariate.Observed.Set(3, 3, 9);
    bivariate.Observed.Set(1, 3, 7);
    // Positions count from 0 while the matrix counts from 1. Dropping columns 0 and 1 and row 1
    // keeps column 3 and rows 1 and 3, so (1,3) moves to (1,1) and (3,3) to (2,1). Entries are
    // taken last first, because removing column 0 first would shift the others.
    const TStringList columns{"0", "1"};
    const TStringList rows{"1"};
    bivariate.DropRowsAndColumns(&columns, &rows);
    ASSERT_EQ(bivariate.Observed.Rows(), 2);
    ASSERT_EQ(bivariate.Observed.Columns(), 1);
    EXPECT_EQ(bivariate.Observed.Get(1, 1), 7);
    EXPECT_EQ(bivariate.Observed.Get(2, 1), 9);
    bivariate.Reset();
    EXPECT_EQ(bivariate.GetDegreesOfFreedom(), -1);
}

} // namespace
} // namespace oxbrow
