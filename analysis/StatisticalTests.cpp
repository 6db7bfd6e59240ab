/*
 * Computes the statistical tests shown with a cross tab: chi-square on one or two variables,
 * analysis of variance, linear correlation and confidence intervals. A caller fills a test with
 * counts, groups or points, may drop rows and columns, and then calls Compute, which stores the
 * statistic, its critical value and its probabilities in the object. IsSignificant and
 * GetResultText work from those stored results, so they have meaning only after Compute, and
 * ConfidenceLevel must be set before it. Reset clears results for another run while the settings
 * stay. The vectors and matrices count from 1, and the distribution functions wrap Boost.Math.
 */
#include "analysis/StatisticalTests.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "Commun/Utils.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"

namespace oxbrow {

namespace {

// Registers a factory under each class name during static initialisation. CreateStatisticalTest at
// the end knows the same five names, so a new test class belongs in both places.
const TModelClassRegistrar registerTests{
    {"TConfidenceIntervalTest", NewModelObject<TConfidenceIntervalTest>},
    {"TUnivariateChi2Test", NewModelObject<TUnivariateChi2Test>},
    {"TANOVATest", NewModelObject<TANOVATest>},
    {"TCorrelationTest", NewModelObject<TCorrelationTest>},
    {"TBivariateChi2Test", NewModelObject<TBivariateChi2Test>},
};

// Numbers of the thread texts the tests write with.
constexpr int TextZeroCell = 115;
constexpr int TextUnderFive = 116;
constexpr int TextCochran = 117;
constexpr int TextAdvice = 118;
constexpr int TextBivariateSignificant = 119;
constexpr int TextBivariateNotSignificant = 120;
constexpr int TextResidualsBivariate = 122;
constexpr int TextTTest = 123;
constexpr int TextResidualsUnivariate = 124;
constexpr int TextAnovaSignificant = 125;
constexpr int TextAnovaNotSignificant = 126;
constexpr int TextCorrelationSignificant = 127;
constexpr int TextCorrelationNotSignificant = 128;
constexpr int TextRelationPerfect = 129; // then very strong, strong, average, weak, null
constexpr int TextUnivariateSignificant = 135;
constexpr int TextUnivariateNotSignificant = 136;

using boost::math::chi_squared_distribution;
using boost::math::fisher_f_distribution;
using boost::math::normal_distribution;
using boost::math::students_t_distribution;

// Widens byte by byte without decoding, so it is right for ASCII only, such as the number texts
// passed to it here.
std::u16string Wide(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Replaces one occurrence and leaves a text without the placeholder as it is, so a translated text
// may omit any of them.
void ReplaceFirst(std::u16string& text, std::u16string_view placeholder, std::u16string_view value) {
    const size_t at = text.find(placeholder);
    if (at != std::u16string::npos) {
        text.replace(at, placeholder.size(), value);
    }
}

// A number of a result text: with options in the survey language's number format, else rounded
// to roundDecimals and written as plain float text.
std::u16string FormatResultNumber(double value, int decimals, const TLinguisticOptions* options,
                                  int roundDecimals) {
    if (options != nullptr) {
        // A decimals argument from 0 to 10 wins, then the options' own count if it is in that
        // range, then 1. So -1 with an option of 3 gives 3 decimals, and 12 with an option of 20
        // gives 1.
        int count = 1;
        if (decimals >= 0 && decimals <= 10) {
            count = decimals;
        } else if (options->DecimalCount() >= 0 && options->DecimalCount() <= 10) {
            count = options->DecimalCount();
        }
        return FormatAnswerValue(FloatToStr(value), 2, *options, count);
    }
    return Wide(FloatToStr(SafeRoundToDecimals(roundDecimals, value)));
}

// The placeholders common to every text; RISK and ALPHA use riskDecimals without options.
void FillCommon(std::u16string& text, const TStatisticalTest& test, double score, int ddl, int decimals,
                const TLinguisticOptions* options, int riskDecimals) {
    // Both figures are percentages: a ConfidenceLevel of 0.95 fills #RISK with 95, and a
    // Probability of 0.97 fills #ALPHA with 3.
    ReplaceFirst(text, u"#RISK", FormatResultNumber(test.ConfidenceLevel * 100, decimals, options, riskDecimals));
    ReplaceFirst(text, u"#SCORE", FormatResultNumber(score, decimals, options, decimals));
    ReplaceFirst(text, u"#DDL", Wide(IntToStr(ddl)));
    ReplaceFirst(text, u"#ALPHA",
                 FormatResultNumber((1 - test.Probability) * 100, decimals, options, riskDecimals));
}

// Null for an empty axis and for a first child of another type; callers must check before using
// it.
const TDynCrossElement* FirstElementOf(const TDynCrossAxis& axis) {
    return axis.ChildCount() > 0 ? dynamic_cast<const TDynCrossElement*>(axis.ChildAt(0)) : nullptr;
}

std::u16string ElementName(const TDynCrossElement& element) {
    return MarkedToWide(element.GetName());
}

// The list's positions, last entry first.
template <class F> void ForEachListedFromLast(const TStringList* list, F&& f) {
    if (list == nullptr) {
        return;
    }
    // Going backwards keeps the positions still to come valid while the callback deletes. With an
    // ascending list "1", "3", position 3 goes first and 1 still means the same entry. This relies
    // on the list being in ascending order.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        int32_t position = 0;
        // Entries that are not whole numbers are skipped without an error.
        if (TryStrToInt(*it, position)) {
            f(position);
        }
    }
}

// Copies settings, not the counts, groups or points, so a clone has to be filled and computed
// anew. Without full, the critical value and the colours stay as a new test has them.
template <class T> std::unique_ptr<T> CloneWith(const TStatisticalTest& source, bool full) {
    auto copy = std::make_unique<T>();
    copy->Active = source.Active;
    copy->ConfidenceLevel = source.ConfidenceLevel;
    if (full) {
        copy->CriticalValue = source.CriticalValue;
        copy->LowerColor = source.LowerColor;
        copy->HigherColor = source.HigherColor;
    }
    return copy;
}

// Shared warnings of both chi-square tests over the counts.
std::u16string ChiSquareWarnings(const std::vector<double>& counts, bool noCells, bool withAdvice) {
    // The line break is there even when no warning follows, so the result is not empty in that
    // case.
    std::u16string text = u"\r\n";
    int underFive = 0;
    bool zero = false;
    for (double c : counts) {
        // A zero cell counts as one below five too, so it can trigger both warnings.
        underFive += c < 5 ? 1 : 0;
        zero = zero || c == 0;
    }
    bool appended = false;
    if (zero) {
        text += ThreadText(TextZeroCell);
        appended = true;
    }
    // The share must be above one fifth: 1 cell of 5 gives no warning, 2 of 9 do. The empty check
    // comes first to avoid dividing by zero, and noCells forces the warning when there is nothing
    // to count.
    if ((!counts.empty() && static_cast<double>(underFive) / counts.size() > 0.2) || noCells) {
        text += ThreadText(TextUnderFive);
        appended = true;
    }
    // The closing texts belong to the warnings above and appear only if at least one was added.
    if (appended) {
        text += ThreadText(TextCochran);
        if (withAdvice) {
            text += ThreadText(TextAdvice);
        }
        text += u"\r\n";
    }
    return text;
}

} // namespace

// ---- Vectors and matrices ----

double TStatVector::Get(int index) const {
    // Positions run from 1 to Count; reading outside gives 0, and Set ignores such positions.
    return index >= 1 && index <= Count() ? fValues[index - 1] : 0.0;
}

void TStatVector::Set(int index, double value) {
    if (index >= 1 && index <= Count()) {
        fValues[index - 1] = value;
        fTouched = true;
    }
}

void TStatVector::Append(double value) {
    // A vector whose single value was never set has that value replaced by the first append, so
    // appending 4 and 7 gives 4, 7 and not 0, 4, 7. After that, values are added at the end.
    if (!fTouched && fValues.size() == 1) {
        fValues[0] = value;
    } else {
        fValues.push_back(value);
    }
    // The mark also stops a first value that happens to be 0 from being overwritten by the next
    // append.
    fTouched = true;
}

void TStatVector::SetCount(int count) {
    // Counts below 1 are ignored. Growing adds zeros and keeps the old values, so a caller that
    // needs a cleared vector has to overwrite them itself. The vector is not marked as touched.
    if (count >= 1) {
        fValues.resize(static_cast<size_t>(count), 0.0);
    }
}

void TStatVector::Delete(int index) {
    // The last remaining value cannot be deleted, so deleting does not empty a vector.
    if (index >= 1 && index <= Count() && Count() > 1) {
        fValues.erase(fValues.begin() + (index - 1));
    }
}

double TStatVector::Sum() const {
    double sum = 0;
    for (double v : fValues) {
        sum += v;
    }
    return sum;
}

double TStatMatrix::Get(int row, int column) const {
    if (row < 1 || row > fRows || column < 1 || column > fColumns) {
        return 0.0;
    }
    // Values are stored row after row. With 3 columns, row 2 column 1 is at index (2 - 1) * 3 + 0
    // = 3.
    return fValues[static_cast<size_t>(row - 1) * fColumns + (column - 1)];
}

void TStatMatrix::Set(int row, int column, double value) {
    if (row >= 1 && row <= fRows && column >= 1 && column <= fColumns) {
        fValues[static_cast<size_t>(row - 1) * fColumns + (column - 1)] = value;
    }
}

void TStatMatrix::Resize(int rows, int columns) {
    fRows = std::max(0, rows);
    fColumns = std::max(0, columns);
    // Resizing clears everything; no old value is carried over to the new shape. Negative sizes
    // count as 0.
    fValues.assign(static_cast<size_t>(fRows) * fColumns, 0.0);
}

void TStatMatrix::DeleteRow(int row) {
    if (row < 1 || row > fRows) {
        return;
    }
    // A row is one contiguous block of fColumns values, so a single erase removes it.
    const auto first = fValues.begin() + static_cast<ptrdiff_t>(row - 1) * fColumns;
    fValues.erase(first, first + fColumns);
    --fRows;
}

void TStatMatrix::DeleteColumn(int column) {
    if (column < 1 || column > fColumns) {
        return;
    }
    // A column is scattered over the rows, so the values to keep are collected into a new array.
    std::vector<double> kept;
    kept.reserve(static_cast<size_t>(fRows) * (fColumns - 1));
    for (int r = 1; r <= fRows; ++r) {
        for (int c = 1; c <= fColumns; ++c) {
            if (c != column) {
                kept.push_back(Get(r, c));
            }
        }
    }
    // The count may drop only after the loop, since Get uses it to find the old positions.
    --fColumns;
    fValues = std::move(kept);
}

double TStatMatrix::Sum() const {
    double sum = 0;
    for (double v : fValues) {
        sum += v;
    }
    return sum;
}

// ---- Distributions ----

double NormalQuantile(double probability) {
    // Written as a negation so that a NaN is turned away too. At 0 and 1 the quantile would be
    // infinite.
    if (!(probability > 0 && probability < 1)) {
        return 0;
    }
    return boost::math::quantile(normal_distribution<double>(), probability);
}

double ChiSquareQuantile(double degreesOfFreedom, double probability) {
    // The 0 returned for less than one degree of freedom becomes the critical value, and
    // IsSignificant treats a critical value of 0 as no test.
    if (!(probability > 0 && probability < 1) || degreesOfFreedom < 1) {
        return 0;
    }
    return boost::math::quantile(chi_squared_distribution<double>(degreesOfFreedom), probability);
}

double ChiSquareDistribution(double degreesOfFreedom, double x) {
    // Matches ChiSquareUpperTail, which returns 1 in this case, so the two still add up to 1.
    if (degreesOfFreedom < 1) {
        return 0;
    }
    return boost::math::cdf(chi_squared_distribution<double>(degreesOfFreedom), std::max(0.0, x));
}

double ChiSquareUpperTail(double degreesOfFreedom, double x) {
    if (degreesOfFreedom < 1) {
        return 1;
    }
    // The complement computes the tail directly. Subtracting the distribution value from 1 would
    // lose the small tails of large statistics to rounding.
    return boost::math::cdf(boost::math::complement(chi_squared_distribution<double>(degreesOfFreedom),
                                                    std::max(0.0, x)));
}

double FQuantile(double df1, double df2, double probability) {
    // The F functions do not check their arguments. Boost by default throws on invalid ones, such
    // as 0 degrees of freedom, and the analysis of variance counts on that in its catch blocks.
    return boost::math::quantile(fisher_f_distribution<double>(df1, df2), probability);
}

double FDistribution(double df1, double df2, double x) {
    return boost::math::cdf(fisher_f_distribution<double>(df1, df2), x);
}

double FUpperTail(double df1, double df2, double x) {
    return boost::math::cdf(boost::math::complement(fisher_f_distribution<double>(df1, df2), x));
}

// Student's t-test for two samples with a common variance. For 1, 2, 3 against 2, 4, 6 the means
// are 2 and 4 and the deviations 1 and 2; with 4 degrees of freedom the pooled deviation is
// sqrt((2 * 1 + 2 * 4) / 4) = 1.58, and T is about -1.55.
TTTestResult PooledTTest(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty()) {
        throw Exception("The t-test needs two samples with values");
    }
    const auto meanAndSd = [](const std::vector<double>& s, double& mean, double& sd) {
        double sum = 0;
        for (double v : s) {
            sum += v;
        }
        mean = sum / static_cast<double>(s.size());
        sd = 0;
        if (s.size() >= 3) {
            double ss = 0;
            for (double v : s) {
                ss += (v - mean) * (v - mean);
            }
            sd = std::sqrt(ss / static_cast<double>(s.size() - 1));
        }
    };
    double m1 = 0, s1 = 0, m2 = 0, s2 = 0;
    meanAndSd(a, m1, s1);
    meanAndSd(b, m2, s2);
    const double n1 = static_cast<double>(a.size());
    const double n2 = static_cast<double>(b.size());
    const double df = n1 + n2 - 2;
    const double pooled = df > 0 ? std::sqrt(((n1 - 1) * s1 * s1 + (n2 - 1) * s2 * s2) / df) : 0;
    // Without spread T would divide by zero. The exception also covers two samples of one value
    // each, where no degree of freedom is left.
    if (!(pooled > 0)) {
        throw Exception("The t-test's pooled standard deviation is 0");
    }
    TTTestResult result;
    result.T = (m1 - m2) / (pooled * std::sqrt(1 / n1 + 1 / n2));
    result.DegreesOfFreedom = df;
    const students_t_distribution<double> law(df);
    // Takes the smaller tail, so the result does not depend on which sample has the higher mean
    // and is at most 0.5.
    result.OneTailProbability = std::min(boost::math::cdf(law, result.T),
                                         boost::math::cdf(boost::math::complement(law, result.T)));
    return result;
}

// ---- Base ----

TStatisticalTest::~TStatisticalTest() = default;

std::unique_ptr<TModelObject> TStatisticalTest::CloneTest() const {
    return Clone();
}

void TStatisticalTest::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // Stores the settings alone; results are not saved and have to be computed again after
    // loading.
    TPropertyList properties;
    properties.SetBoolean("A", Active);
    properties.SetString("T", FloatToStr(ConfidenceLevel));
    properties.SetInteger("U", static_cast<int32_t>(LowerColor));
    properties.SetInteger("O", static_cast<int32_t>(HigherColor));
    properties.SetInteger("L", LineWidth);
    properties.SaveToWriter(writer);
}

void TStatisticalTest::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // All values go into locals before any member changes, so a level text that does not convert
    // leaves the test as it was.
    const bool active = properties.GetBoolean("A", false);
    const double level = StrToFloat(properties.GetString("T", "0.95"));
    const int32_t lower = properties.GetInteger("U", 0x9DDFFF);
    const int32_t higher = properties.GetInteger("O", 16771276);
    const int32_t width = properties.GetInteger("L", 1);
    Active = active;
    ConfidenceLevel = level;
    // The colours were saved through a signed integer; casting back restores the same 32 bits.
    LowerColor = static_cast<uint32_t>(lower);
    HigherColor = static_cast<uint32_t>(higher);
    LineWidth = width;
}

// Copies the same settings as CloneWith, but into an existing test that may be of another class.
// Keep the two in step.
void TStatisticalTest::CopySettingsTo(TStatisticalTest& target, bool full) const {
    target.Active = Active;
    target.ConfidenceLevel = ConfidenceLevel;
    if (full) {
        target.CriticalValue = CriticalValue;
        target.LowerColor = LowerColor;
        target.HigherColor = HigherColor;
    }
}

double TStatisticalTest::CriticalZ() const {
    // Splits the risk over both tails: a level of 0.95 asks for the quantile at 0.975, about 1.96.
    return NormalQuantile((ConfidenceLevel + 1) / 2);
}

// ---- Bivariate chi-square ----

bool TBivariateChi2Test::IsSignificant() const {
    // A critical value of 0 means that nothing was computed or that no degree of freedom is left,
    // and must not count as exceeded.
    return CriticalValue > 0 && ChiSquare > CriticalValue;
}

int TBivariateChi2Test::GetDegreesOfFreedom() const {
    // Without this check an empty table would give (-1) * (-1) = 1, a seemingly valid degree of
    // freedom.
    if (Observed.Rows() == 0 && Observed.Columns() == 0) {
        return -1;
    }
    return (Observed.Columns() - 1) * (Observed.Rows() - 1);
}

// An empty table or a total of 0 returns before the statistic is set, so results of an earlier run
// remain unless Reset was called.
void TBivariateChi2Test::Compute() {
    const int rows = Observed.Rows();
    const int columns = Observed.Columns();
    if (rows == 0 || columns == 0) {
        return;
    }
    Total = static_cast<int32_t>(Round(Observed.Sum()));
    if (Total <= 0) {
        return;
    }
    // One entry more than needed, so the totals can be indexed from 1 like the matrix; entry 0 is
    // unused.
    std::vector<double> rowTotals(rows + 1, 0.0), columnTotals(columns + 1, 0.0);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            rowTotals[r] += Observed.Get(r, c);
            columnTotals[c] += Observed.Get(r, c);
        }
    }
    Expected.Resize(rows, columns);
    Residuals.Resize(rows, columns);
    ChiSquare = 0;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            // The count expected if rows and columns were independent. For the rows 10, 20 and 20,
            // 10 it is 30 * 30 / 60 = 15 in each cell, the statistic is 4 * 25 / 15 = 6.67, and
            // with 1 degree of freedom the critical value at 0.95 is 3.84: significant.
            const double e = rowTotals[r] * columnTotals[c] / Total;
            const double o = Observed.Get(r, c);
            // An empty row or column makes the expected count 0; such a cell adds nothing and
            // keeps the residual 0 set by Resize.
            if (e != 0) {
                ChiSquare += (o - e) * (o - e) / e;
                Residuals.Set(r, c, (o - e) / std::sqrt(e));
            }
            // Holds the square root of the expected count, the divisor of the residual: 3.87 for
            // 15, not 15 itself.
            Expected.Set(r, c, std::sqrt(e));
        }
    }
    CriticalResidual = CriticalZ();
    const int df = GetDegreesOfFreedom();
    CriticalValue = ChiSquareQuantile(df, ConfidenceLevel);
    Probability = ChiSquareDistribution(df, ChiSquare);
    UpperTail = ChiSquareUpperTail(df, ChiSquare);
}

std::u16string TBivariateChi2Test::GetResultText(int decimals, const TLinguisticOptions* options,
                                                 const TDynCrossTab*) const {
    const bool significant = IsSignificant();
    std::u16string text = ThreadText(significant ? TextBivariateSignificant : TextBivariateNotSignificant);
    // Runs before the residual text is appended, so placeholders in that later text are not
    // filled.
    FillCommon(text, *this, ChiSquare, GetDegreesOfFreedom(), decimals, options, decimals);
    if (significant && HighlightsCells()) {
        bool beyond = false;
        // Both loops stop at the first cell beyond the limit, since the text says no more than
        // that such cells exist. A significant test may have none: in a table of 10, 20 and 20, 10
        // the residuals are 1.29, below 1.96.
        for (int r = 1; r <= Residuals.Rows() && !beyond; ++r) {
            for (int c = 1; c <= Residuals.Columns() && !beyond; ++c) {
                beyond = std::fabs(Residuals.Get(r, c)) > CriticalResidual;
            }
        }
        if (beyond) {
            text += ThreadText(TextResidualsBivariate);
        }
    }
    return text;
}

std::unique_ptr<TStatisticalTest> TBivariateChi2Test::Clone() const {
    return CloneWith<TBivariateChi2Test>(*this, true);
}

void TBivariateChi2Test::Reset() {
    ChiSquare = 0;
    CriticalValue = 0;
    Total = 0;
    Probability = 0;
    UpperTail = 1;
    Observed.Resize(0, 0);
    Expected.Resize(0, 0);
    Residuals.Resize(0, 0);
}

void TBivariateChi2Test::DropRowsAndColumns(const TStringList* columns, const TStringList* rows) {
    // Listed positions count from 0, the matrix from 1. Call this before Compute, which takes
    // totals and degrees of freedom from what is left.
    ForEachListedFromLast(columns, [this](int32_t position) { Observed.DeleteColumn(position + 1); });
    ForEachListedFromLast(rows, [this](int32_t position) { Observed.DeleteRow(position + 1); });
}

std::u16string TBivariateChi2Test::GetWarnings(bool withAdvice) const {
    // With no table at all, the warning about small counts is forced.
    if (Observed.Rows() == 0 && Observed.Columns() == 0) {
        return ChiSquareWarnings({}, true, withAdvice);
    }
    std::vector<double> counts;
    for (int r = 1; r <= Observed.Rows(); ++r) {
        for (int c = 1; c <= Observed.Columns(); ++c) {
            counts.push_back(Observed.Get(r, c));
        }
    }
    return ChiSquareWarnings(counts, counts.empty(), withAdvice);
}

// ---- Univariate chi-square ----

bool TUnivariateChi2Test::IsSignificant() const {
    return CriticalValue > 0 && ChiSquare > CriticalValue;
}

int TUnivariateChi2Test::GetDegreesOfFreedom() const {
    // A single category leaves 0 degrees of freedom; the critical value is then 0 and the test not
    // significant.
    return Observed.Count() - 1;
}

void TUnivariateChi2Test::Compute() {
    const int n = Observed.Count();
    Total = static_cast<int32_t>(Round(Observed.Sum()));
    if (Total <= 0) {
        return;
    }
    // Tests against an even spread over all categories. Counts 10, 20, 30 give an expected 20 each
    // and a statistic of 5 + 0 + 5 = 10, above the critical 5.99 for 2 degrees of freedom. The
    // outer residuals are -2.24 and 2.24, beyond 1.96.
    const double e = static_cast<double>(Total) / n;
    Expected.SetCount(n);
    Residuals.SetCount(n);
    ChiSquare = 0;
    for (int i = 1; i <= n; ++i) {
        const double o = Observed.Get(i);
        ChiSquare += e != 0 ? (o - e) * (o - e) / e : 0;
        Residuals.Set(i, e != 0 ? (o - e) / std::sqrt(e) : 0);
        Expected.Set(i, std::sqrt(e));
    }
    CriticalResidual = CriticalZ();
    const int df = GetDegreesOfFreedom();
    CriticalValue = ChiSquareQuantile(df, ConfidenceLevel);
    Probability = ChiSquareDistribution(df, ChiSquare);
    UpperTail = ChiSquareUpperTail(df, ChiSquare);
}

std::u16string TUnivariateChi2Test::GetResultText(int decimals, const TLinguisticOptions* options,
                                                  const TDynCrossTab*) const {
    const bool significant = IsSignificant();
    std::u16string text = ThreadText(significant ? TextUnivariateSignificant : TextUnivariateNotSignificant);
    // Without options, risk and alpha are rounded to 2 decimals, while the score follows the
    // caller's decimals.
    FillCommon(text, *this, ChiSquare, GetDegreesOfFreedom(), decimals, options, 2);
    if (significant && HighlightsCells()) {
        // One category beyond the limit is enough for the text, so the search ends there.
        for (int i = 1; i <= Residuals.Count(); ++i) {
            if (std::fabs(Residuals.Get(i)) > CriticalResidual) {
                text += ThreadText(TextResidualsUnivariate);
                break;
            }
        }
    }
    return text;
}

std::unique_ptr<TStatisticalTest> TUnivariateChi2Test::Clone() const {
    return CloneWith<TUnivariateChi2Test>(*this, true);
}

void TUnivariateChi2Test::Reset() {
    ChiSquare = 0;
    CriticalValue = 0;
    Total = 0;
    Probability = 0;
    UpperTail = 1;
}

void TUnivariateChi2Test::DropRowsAndColumns(const TStringList* columns, const TStringList* rows) {
    // The vector has a single direction, so both lists act on it; if both are given, the row
    // positions apply to what the column list has left.
    ForEachListedFromLast(columns, [this](int32_t position) { Observed.Delete(position + 1); });
    ForEachListedFromLast(rows, [this](int32_t position) { Observed.Delete(position + 1); });
}

std::u16string TUnivariateChi2Test::GetWarnings(bool withAdvice) const {
    return ChiSquareWarnings(Observed.Values(), false, withAdvice);
}

// ---- ANOVA ----

TStatVector& TANOVATest::AddGroup() {
    // Groups are named by their position, "0", "1" and so on. Fill the returned vector before
    // adding the next group, as growing the list may move it.
    Groups.emplace_back(IntToStr(static_cast<int64_t>(Groups.size())), TStatVector());
    return Groups.back().second;
}

bool TANOVATest::IsSignificant() const {
    // The second case stands for groups that differ while no value varies within its group. F
    // cannot be computed then, and Compute leaves FValue 0 with Probability 1 as the sign of it.
    return (CriticalValue > 0 && FValue > CriticalValue) ||
           (Probability == 1 && FValue == 0 && BetweenMeanSquare != 0);
}

void TANOVATest::Compute() {
    BetweenDF = 0;
    WithinDF = 0;
    BetweenMeanSquare = 0;
    WithinMeanSquare = 0;
    FValue = 0;
    // Groups whose cell had no value are left out.
    std::vector<const TStatVector*> groups;
    std::vector<int> positions;
    for (size_t j = 0; j < Groups.size(); ++j) {
        if (!Groups[j].second.Untouched()) {
            groups.push_back(&Groups[j].second);
            // Remembers each kept group's place in Groups, counted from 1, so its deviation lands
            // in the right slot although others were left out.
            positions.push_back(static_cast<int>(j) + 1);
        }
    }
    // There is a slot for each group, including those left out. SetCount ignores 0 and keeps old
    // values, hence the minimum of 1 and the loop that clears them.
    Deviations.SetCount(std::max<int>(1, static_cast<int>(Groups.size())));
    for (int j = 1; j <= Deviations.Count(); ++j) {
        Deviations.Set(j, 0);
    }
    if (groups.size() < 2) {
        return;
    }
    std::vector<double> all;
    std::vector<double> means;
    for (const TStatVector* g : groups) {
        means.push_back(g->Sum() / g->Count());
        all.insert(all.end(), g->Values().begin(), g->Values().end());
        WithinDF += g->Count() - 1;
    }
    BetweenDF = static_cast<int32_t>(groups.size()) - 1;
    Total = static_cast<int32_t>(all.size());
    double grand = 0;
    for (double v : all) {
        grand += v;
    }
    grand /= static_cast<double>(all.size());
    double ssb = 0, ssw = 0;
    for (size_t j = 0; j < groups.size(); ++j) {
        // Splits the variation into between and within groups. For 1, 2, 3 and 4, 5, 6 the grand
        // mean is 3.5, ssb is 3 * 2.25 * 2 = 13.5 and ssw is 2 + 2 = 4. With 1 and 4 degrees of
        // freedom F is 13.5 / 1 = 13.5, above the critical 7.71.
        ssb += groups[j]->Count() * (means[j] - grand) * (means[j] - grand);
        for (double v : groups[j]->Values()) {
            ssw += (v - means[j]) * (v - means[j]);
        }
    }
    try {
        for (size_t j = 0; j < groups.size(); ++j) {
            // Each group is compared with all values, its own included. A difference that is not
            // clear at the chosen level is stored as 0; otherwise the sign tells whether the group
            // lies above or below the grand mean. In the example of 1, 2, 3 against 1 to 6, T is
            // about -1.27, too weak, so 0 is stored.
            const TTTestResult t = PooledTTest(groups[j]->Values(), all);
            Deviations.Set(positions[j], t.OneTailProbability < 1 - ConfidenceLevel ? means[j] - grand : 0);
        }
    } catch (const std::exception&) {
        // A group the t-test cannot compare: the whole test is left not significant.
        for (int j = 1; j <= Deviations.Count(); ++j) {
            // Groups handled before the failing one may already have a deviation, so all are
            // cleared again.
            Deviations.Set(j, 0);
        }
        CriticalValue = 0;
        Probability = 0;
        UpperTail = 1;
        return;
    }
    BetweenMeanSquare = BetweenDF != 0 ? ssb / BetweenDF : ssb;
    // With one value in each group no degree of freedom is left within them, and the sum is used
    // undivided.
    WithinMeanSquare = WithinDF != 0 ? ssw / WithinDF : ssw;
    try {
        CriticalValue = FQuantile(BetweenDF, WithinDF, ConfidenceLevel);
    } catch (const std::exception&) {
        CriticalValue = 1;
    }
    try {
        // Thrown to share the catch below with errors from Boost, so both end in the same marker
        // values that IsSignificant looks for.
        if (WithinMeanSquare == 0) {
            throw std::domain_error("no within-group variation");
        }
        FValue = BetweenMeanSquare / WithinMeanSquare;
        Probability = FDistribution(BetweenDF, WithinDF, FValue);
        UpperTail = FUpperTail(BetweenDF, WithinDF, FValue);
    } catch (const std::exception&) {
        FValue = 0;
        Probability = 1;
        UpperTail = 0;
    }
}

std::u16string TANOVATest::GetResultText(int decimals, const TLinguisticOptions* options,
                                         const TDynCrossTab* crossTab) const {
    const bool significant = IsSignificant();
    std::u16string text = ThreadText(significant ? TextAnovaSignificant : TextAnovaNotSignificant);
    if (crossTab != nullptr) {
        const TDynCrossElement* x = FirstElementOf(crossTab->XAxis());
        const TDynCrossElement* y = FirstElementOf(crossTab->YAxis());
        // The X axis is asked first, and Y only if X does not fit; the same goes for the numeric
        // element. Without a cross tab these two placeholders stay in the text.
        if (x != nullptr && x->IsQualitative()) {
            ReplaceFirst(text, u"#QUALIT", ElementName(*x));
        } else if (y != nullptr && y->IsQualitative()) {
            ReplaceFirst(text, u"#QUALIT", ElementName(*y));
        }
        if (x != nullptr && x->EffectiveNumericMode()) {
            ReplaceFirst(text, u"#QUANTI", ElementName(*x));
        } else if (y != nullptr && y->EffectiveNumericMode()) {
            ReplaceFirst(text, u"#QUANTI", ElementName(*y));
        }
    }
    FillCommon(text, *this, FValue, BetweenDF + WithinDF, decimals, options, 2);
    if (significant && HighlightsCells()) {
        for (int j = 1; j <= Deviations.Count(); ++j) {
            // Compute leaves 0 for groups that do not stand out, so any other value means the
            // extra text applies.
            if (Deviations.Get(j) != 0) {
                text += ThreadText(TextTTest);
                break;
            }
        }
    }
    return text;
}

std::unique_ptr<TStatisticalTest> TANOVATest::Clone() const {
    return CloneWith<TANOVATest>(*this, true);
}

void TANOVATest::Reset() {
    FValue = 0;
    CriticalValue = 0;
    Total = 0;
    Probability = 0;
    UpperTail = 1;
    Groups.clear();
}

void TANOVATest::DropRowsAndColumns(const TStringList* columns, const TStringList* rows) {
    const auto drop = [this](int32_t position) {
        // Positions count from 0 here, and unlike the vectors' Delete, erase does not tolerate one
        // outside the list.
        if (position >= 0 && position < GroupCount()) {
            Groups.erase(Groups.begin() + position);
        }
    };
    ForEachListedFromLast(columns, drop);
    ForEachListedFromLast(rows, drop);
}

// ---- Correlation ----

void TCorrelationTest::AddPoint(double x, double y) {
    // The running sums must match the points, as Compute takes its means from them; add points
    // through this method only.
    fPoints.emplace_back(x, y);
    fSumX += x;
    fSumY += y;
    fSumXX += x * x;
    fSumYY += y * y;
    fSumXY += x * y;
}

std::pair<double, double> TCorrelationTest::GetPoint(int index) const {
    // Points are numbered from 0, unlike the vectors and matrices. Outside the range the origin is
    // returned, which looks like a real point, so check PointCount first.
    if (index < 0 || index >= PointCount()) {
        return {0.0, 0.0};
    }
    return fPoints[index];
}

bool TCorrelationTest::IsSignificant() const {
    // The second case is a perfect correlation, for which Compute stores FValue 0 and Probability
    // 1 because F would be infinite. After Reset Probability is 0, so an empty test does not
    // match.
    return (CriticalValue > 0 && FValue > CriticalValue) || (Probability == 1 && FValue == 0);
}

void TCorrelationTest::Compute() {
    R = 0;
    Slope = 0;
    Intercept = 0;
    FValue = 0;
    const int count = PointCount();
    if (count < 2) {
        return;
    }
    Total = count;
    const double n = count;
    // Centred sums from the means, which keeps large values exact enough.
    const double meanX = fSumX / n;
    const double meanY = fSumY / n;
    double sxx = 0, syy = 0, sxy = 0;
    for (const auto& [x, y] : fPoints) {
        // For the points (1, 2), (2, 4), (3, 5) the sums are sxx 2, syy 4.67 and sxy 3. That gives
        // slope 1.5, intercept 0.67 and R 0.98. F is 27, but with 1 and 1 degrees of freedom the
        // critical value is about 161, so this is not significant.
        sxx += (x - meanX) * (x - meanX);
        syy += (y - meanY) * (y - meanY);
        sxy += (x - meanX) * (y - meanY);
    }
    // If all x are equal no slope can be computed, and slope and intercept stay 0.
    if (sxx != 0) {
        Slope = sxy / sxx;
        Intercept = meanY - Slope * meanX;
    }
    if (count > 2 && fSumXX > 0 && fSumYY > 0 && sxx != 0 && syy != 0) {
        // Rounding can push the quotient slightly past 1, which would make 1 - R * R negative
        // further down.
        R = std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
    }
    // Two points still get their line, computed above, but R stays 0 and there is nothing to test.
    if (count - 2 < 1) {
        // No degree of freedom left: the test stays not significant.
        CriticalValue = 0;
        Probability = 0;
        UpperTail = 1;
        return;
    }
    CriticalValue = FQuantile(1, n - 2, ConfidenceLevel);
    try {
        // F would divide by zero here, so the perfect case goes to the catch and gets its marker
        // values.
        if (std::fabs(R) >= 1) {
            throw std::domain_error("perfect correlation");
        }
        FValue = R * R * (n - 2) / (1 - R * R);
        Probability = FDistribution(1, n - 2, FValue);
        UpperTail = FUpperTail(1, n - 2, FValue);
    } catch (const std::exception&) {
        FValue = 0;
        Probability = 1;
        UpperTail = 0;
    }
}

std::u16string TCorrelationTest::GetResultText(int decimals, const TLinguisticOptions* options,
                                               const TDynCrossTab* crossTab) const {
    std::u16string text = ThreadText(IsSignificant() ? TextCorrelationSignificant : TextCorrelationNotSignificant);
    const TDynCrossElement* x = crossTab != nullptr ? FirstElementOf(crossTab->XAxis()) : nullptr;
    const TDynCrossElement* y = crossTab != nullptr ? FirstElementOf(crossTab->YAxis()) : nullptr;
    // Appends the equation of the line to the message, in the form y = slope x name + intercept.
    // Without a cross tab the names are empty and the numbers still appear.
    text += y != nullptr ? ElementName(*y) : std::u16string();
    text += u" = ";
    text += FormatResultNumber(Slope, decimals, options, decimals);
    text += u" x ";
    text += x != nullptr ? ElementName(*x) : std::u16string();
    text += u" + ";
    text += FormatResultNumber(Intercept, decimals, options, decimals);
    text += u"\r\n";
    const double r = std::fabs(R);
    // The default is kept for values above 0.8 and below 1. The upper limits belong to the weaker
    // class: 0.2 is weak, 0.5 average and 0.8 strong; just 0 is null and 1 perfect.
    int relation = TextRelationPerfect + 1; // very strong
    if (r == 0) {
        relation = TextRelationPerfect + 5;
    } else if (r <= 0.2) {
        relation = TextRelationPerfect + 4;
    } else if (r <= 0.5) {
        relation = TextRelationPerfect + 3;
    } else if (r <= 0.8) {
        relation = TextRelationPerfect + 2;
    } else if (r >= 1) {
        relation = TextRelationPerfect;
    }
    ReplaceFirst(text, u"#RELATION", ThreadText(relation));
    // The score shown is R, not F, and the degrees of freedom are passed as 0.
    FillCommon(text, *this, R, 0, decimals, options, 2);
    return text;
}

std::unique_ptr<TStatisticalTest> TCorrelationTest::Clone() const {
    auto copy = CloneWith<TCorrelationTest>(*this, true);
    // CloneWith does not copy the line width, so it is added here.
    copy->LineWidth = LineWidth;
    return copy;
}

void TCorrelationTest::Reset() {
    R = 0;
    FValue = 0;
    CriticalValue = 0;
    Total = 0;
    Probability = 0;
    UpperTail = 1;
    fPoints.clear();
    // The sums have to go with the points, or the next means would include the old ones.
    fSumX = fSumY = fSumXX = fSumYY = fSumXY = 0;
}

// ---- Confidence interval ----

void TConfidenceIntervalTest::Compute() {
    // A total set beforehand is kept, so the shares can refer to a base other than the sum of the
    // counts.
    if (Total <= 0) {
        Total = static_cast<int32_t>(Round(Counts.Sum()));
    }
    if (Total <= 0) {
        return;
    }
    const double z = CriticalZ();
    HalfWidths.SetCount(Counts.Count());
    for (int i = 1; i <= Counts.Count(); ++i) {
        // A count of 40 in a total of 100 gives p = 0.4 and, at 0.95, a half-width of 1.96 * 100 *
        // sqrt(0.24 / 100) = 9.6 percentage points.
        const double p = Counts.Get(i) / Total;
        HalfWidths.Set(i, z * 100 * std::sqrt(p * (1 - p) / Total));
        // The count is replaced by its percentage, so Counts has to be filled again before another
        // Compute.
        Counts.Set(i, p * 100);
    }
}

std::unique_ptr<TStatisticalTest> TConfidenceIntervalTest::Clone() const {
    return CloneWith<TConfidenceIntervalTest>(*this, false);
}

void TConfidenceIntervalTest::Reset() {
    CriticalValue = 0;
    Total = 0;
    Probability = 0;
    UpperTail = 1;
}

void TConfidenceIntervalTest::DropRowsAndColumns(const TStringList* columns, const TStringList* rows) {
    ForEachListedFromLast(columns, [this](int32_t position) { Counts.Delete(position + 1); });
    ForEachListedFromLast(rows, [this](int32_t position) { Counts.Delete(position + 1); });
}

// Names must match exactly, case included. An unknown one gives null and no exception, so the
// caller has to check.
std::unique_ptr<TStatisticalTest> CreateStatisticalTest(std::string_view className) {
    if (className == "TConfidenceIntervalTest") {
        return std::make_unique<TConfidenceIntervalTest>();
    }
    if (className == "TUnivariateChi2Test") {
        return std::make_unique<TUnivariateChi2Test>();
    }
    if (className == "TANOVATest") {
        return std::make_unique<TANOVATest>();
    }
    if (className == "TCorrelationTest") {
        return std::make_unique<TCorrelationTest>();
    }
    if (className == "TBivariateChi2Test") {
        return std::make_unique<TBivariateChi2Test>();
    }
    return nullptr;
}

} // namespace oxbrow
