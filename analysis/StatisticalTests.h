#pragma once
// The significance tests a dynamic cross tab carries, keyed by class name: confidence interval of
// each answer's percentage, univariate chi-square against a uniform distribution, ANOVA of a
// numeric variable over the groups of a qualitative one, linear correlation of two numeric
// variables, and bivariate chi-square of independence. The cross-tab computation fills their data
// and calls Compute; the tests then give their verdict, their result sentence and the cells that
// lie significantly above or below expectation.
//
// Vectors and matrices are indexed from 1; an index outside the range reads 0 and a write there is
// ignored. A vector always holds at least one element.
//
// Save form (every test): a property list A (active), T (confidence level, float text), U (lower
// colour), O (higher colour), L (line width). Only these persist; every result is recomputed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"
#include "analysis/CrossTabViews.h"

namespace oxbrow {

class TDynCrossTab;
class TLinguisticOptions;

class TStatVector {
public:
    TStatVector() = default;
    int Count() const { return static_cast<int>(fValues.size()); }
    // 0 outside 1 .. Count.
    double Get(int index) const;
    // Ignored outside 1 .. Count.
    void Set(int index, double value);
    void Add(int index, double value) { Set(index, Get(index) + value); }
    // Appends a value (the vector grows by one, or the single untouched 0 is replaced).
    void Append(double value);
    // Keeps or pads with 0 to count elements; a count below 1 is ignored.
    void SetCount(int count);
    // Removes the element; the last element is never removed.
    void Delete(int index);
    // No element has been set since creation.
    bool Untouched() const { return !fTouched; }
    const std::vector<double>& Values() const { return fValues; }
    double Sum() const;

private:
    std::vector<double> fValues{0.0};
    bool fTouched = false;
};

class TStatMatrix {
public:
    int Rows() const { return fRows; }
    int Columns() const { return fColumns; }
    // 0 outside the range.
    double Get(int row, int column) const;
    void Set(int row, int column, double value);
    void Add(int row, int column, double value) { Set(row, column, Get(row, column) + value); }
    // Every element 0.
    void Resize(int rows, int columns);
    void DeleteRow(int row);
    void DeleteColumn(int column);
    double Sum() const;

private:
    int fRows = 0;
    int fColumns = 0;
    std::vector<double> fValues;
};

// The two-sample t-test with pooled variance: the statistic, its degrees of freedom and the smaller
// of the two tails of the Student distribution (one tail, not doubled). A sample's standard
// deviation has the n - 1 denominator but is taken as 0 below 3 values. Exception for an empty
// sample or a pooled standard deviation of 0.
struct TTTestResult {
    double T = 0;
    double DegreesOfFreedom = 0;
    double OneTailProbability = 1;
};
TTTestResult PooledTTest(const std::vector<double>& a, const std::vector<double>& b);

// Distribution helpers on the standard laws. The normal and chi-square quantiles give 0 when the
// probability is not strictly between 0 and 1 or the degrees of freedom are below 1; the F
// quantile and distribution raise for a degree of freedom of 0.
double NormalQuantile(double probability);
double ChiSquareQuantile(double degreesOfFreedom, double probability);
double ChiSquareDistribution(double degreesOfFreedom, double x);
double ChiSquareUpperTail(double degreesOfFreedom, double x);
double FQuantile(double df1, double df2, double probability);
double FDistribution(double df1, double df2, double x);
double FUpperTail(double df1, double df2, double x);

// Colour of no highlighting in both colours.
inline constexpr uint32_t NoHighlightColor = 0xFFFFFF;

class TStatisticalTest : public TModelObject, public IEncodedSerializable, public IStatisticalTestView {
public:
    ~TStatisticalTest() override;

    virtual bool IsSignificant() const = 0;
    virtual void Compute() = 0;
    // The result sentence; decimals as asked, options the survey language's number formats or
    // nullptr, the cross tab for the element names of the ANOVA and correlation texts.
    virtual std::u16string GetResultText(int decimals, const TLinguisticOptions* options,
                                         const TDynCrossTab* crossTab) const = 0;
    virtual std::unique_ptr<TStatisticalTest> Clone() const = 0;
    // Statistic, critical value and total back to 0; the data emptied.
    virtual void Reset() = 0;
    // Removes the hidden rows and columns (0-based decimal positions, last entry first); either
    // list may be nullptr.
    virtual void DropRowsAndColumns(const TStringList* columns, const TStringList* rows) = 0;

    std::unique_ptr<TModelObject> CloneTest() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // Cells (chi-square) or groups (ANOVA) are highlighted unless both colours are white.
    bool HighlightsCells() const { return !(LowerColor == NoHighlightColor && HigherColor == NoHighlightColor); }

    bool Active = false;
    double ConfidenceLevel = 0.95;
    double CriticalValue = 0;
    // The statistic's distribution function at the statistic.
    double Probability = 0;
    // 1 - Probability, computed without cancellation (the p-value).
    double UpperTail = 1;
    int32_t Total = 0;
    uint32_t LowerColor = 0x9DDFFF;
    uint32_t HigherColor = 16771276;
    int32_t LineWidth = 1;

protected:
    TStatisticalTest() = default;
    // Copies Active and ConfidenceLevel, and with full also CriticalValue and the colours.
    void CopySettingsTo(TStatisticalTest& target, bool full) const;
    // z: the normal quantile at (T + 1) / 2.
    double CriticalZ() const;
};

class TBivariateChi2Test : public TStatisticalTest {
public:
    std::string ClassName() const override { return "TBivariateChi2Test"; }
    bool IsSignificant() const override;
    void Compute() override;
    std::u16string GetResultText(int decimals, const TLinguisticOptions* options,
                                 const TDynCrossTab* crossTab) const override;
    std::unique_ptr<TStatisticalTest> Clone() const override;
    void Reset() override;
    void DropRowsAndColumns(const TStringList* columns, const TStringList* rows) override;
    // (columns - 1) x (rows - 1) of Observed; -1 without a matrix.
    int GetDegreesOfFreedom() const;
    std::u16string GetWarnings(bool withAdvice) const;

    TStatMatrix Observed;
    TStatMatrix Expected; // after Compute: the square roots of the expected counts
    TStatMatrix Residuals;
    double ChiSquare = 0;
    double CriticalResidual = 0;
};

class TUnivariateChi2Test : public TStatisticalTest {
public:
    std::string ClassName() const override { return "TUnivariateChi2Test"; }
    bool IsSignificant() const override;
    void Compute() override;
    std::u16string GetResultText(int decimals, const TLinguisticOptions* options,
                                 const TDynCrossTab* crossTab) const override;
    std::unique_ptr<TStatisticalTest> Clone() const override;
    void Reset() override;
    void DropRowsAndColumns(const TStringList* columns, const TStringList* rows) override;
    int GetDegreesOfFreedom() const;
    std::u16string GetWarnings(bool withAdvice) const;

    TStatVector Observed;
    TStatVector Expected;
    TStatVector Residuals;
    double ChiSquare = 0;
    double CriticalResidual = 0;
};

class TANOVATest : public TStatisticalTest {
public:
    std::string ClassName() const override { return "TANOVATest"; }
    bool IsSignificant() const override;
    // A failing per-group t-test leaves the test not significant (F 0, critical value 0).
    void Compute() override;
    std::u16string GetResultText(int decimals, const TLinguisticOptions* options,
                                 const TDynCrossTab* crossTab) const override;
    std::unique_ptr<TStatisticalTest> Clone() const override;
    void Reset() override;
    void DropRowsAndColumns(const TStringList* columns, const TStringList* rows) override;

    // Appends a new empty group under the decimal text of the current group count.
    TStatVector& AddGroup();
    int GroupCount() const { return static_cast<int>(Groups.size()); }

    // One value vector per answer group, in order; the keys are the group numbers as text.
    std::vector<std::pair<std::string, TStatVector>> Groups;
    TStatVector Deviations;
    int32_t BetweenDF = 0;
    int32_t WithinDF = 0;
    double BetweenMeanSquare = 0;
    double WithinMeanSquare = 0;
    double FValue = 0;
};

class TCorrelationTest : public TStatisticalTest {
public:
    std::string ClassName() const override { return "TCorrelationTest"; }
    bool IsSignificant() const override;
    // Two points (no degree of freedom left) leave the test not significant.
    void Compute() override;
    std::u16string GetResultText(int decimals, const TLinguisticOptions* options,
                                 const TDynCrossTab* crossTab) const override;
    std::unique_ptr<TStatisticalTest> Clone() const override;
    void Reset() override;
    void DropRowsAndColumns(const TStringList*, const TStringList*) override {}

    void AddPoint(double x, double y);
    // (0, 0) outside 0 .. PointCount - 1.
    std::pair<double, double> GetPoint(int index) const;
    int PointCount() const { return static_cast<int>(fPoints.size()); }

    double R = 0;
    double Slope = 0;
    double Intercept = 0;
    double FValue = 0;

private:
    std::vector<std::pair<double, double>> fPoints;
    double fSumX = 0, fSumY = 0, fSumXX = 0, fSumYY = 0, fSumXY = 0;
};

class TConfidenceIntervalTest : public TStatisticalTest {
public:
    std::string ClassName() const override { return "TConfidenceIntervalTest"; }
    // No verdict: never significant.
    bool IsSignificant() const override { return false; }
    void Compute() override;
    std::u16string GetResultText(int, const TLinguisticOptions*, const TDynCrossTab*) const override { return {}; }
    std::unique_ptr<TStatisticalTest> Clone() const override;
    void Reset() override;
    void DropRowsAndColumns(const TStringList* columns, const TStringList* rows) override;

    TStatVector Counts; // percentages after Compute
    TStatVector HalfWidths;
};

// A new test of one of the five classes (exact name); nullptr for any other name.
std::unique_ptr<TStatisticalTest> CreateStatisticalTest(std::string_view className);

} // namespace oxbrow
