#pragma once
// The cells of a computed cross tab: one body cell per pair of an X leaf and a Y leaf of the
// unfolded trees, the head cells of both axes, the total accumulators that rows, columns and the
// whole grid add up into, and the per-cell statistics (sums of numeric values, plain or weighted,
// and for a one-variable table sum, mean, median, standard deviation and variance).
//
// What a computation leaves behind (TCrossTabResults) belongs to its cross tab and lives until
// the next computation or the cross tab's release.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Commun/StringList.h"

namespace oxbrow {

class TCampaignRSArray;
class TDrawingItem;
class TANOVATest;
class TModelObject;
class TObjectArray;
class TUnFolderTree;
class ICrossTabSurveyView;

enum class TCellKind : uint8_t {
    Answer,             // TAnswerCT
    SubTotal,           // TSubtotalCT
    AnswerNum,          // TAnswerNumCT
    SubTotalNum,        // TSubtotalNumCT
    DoubleSubTotalNum,  // TDoubleSubtotalNumCT
    DoubleAnswerNum,    // TDoubleAnswerNumCT
    NoAnswer,           // TNoAnswerCT
    Total,              // TTotalCT
    Head,               // THeadCT
    TotalHead,          // TTotHeadCT
    SubTotalHead,       // TSubTotHeadCT
};

struct TCellTotal;

class TCellTab {
public:
    explicit TCellTab(TCellKind kind);
    ~TCellTab();
    TCellTab(const TCellTab&) = delete;
    TCellTab& operator=(const TCellTab&) = delete;

    TCellKind Kind() const { return fKind; }
    std::string ClassName() const;
    bool IsTotal() const { return fKind == TCellKind::Total; }
    // TSubtotalCT, TSubtotalNumCT and TDoubleSubtotalNumCT.
    bool IsSubTotalKind() const;
    bool IsNumericKind() const;

    int X = 0; // grid row: position of the Y leaf
    int Y = 0; // grid column: position of the X leaf
    std::string Name;
    std::string Image;
    std::string ColName;
    std::string ColImage;
    std::string LineName;
    std::string LineImage;
    std::string Key;
    bool Percent = false;
    bool SingleValued = false;
    uint8_t Scope = 4;
    bool IncludeOutOfQuota = true;
    bool DisplayedOnly = false;
    uint8_t DisplayType = 1;
    uint8_t NoAnswerFlag = 0;
    // A total cell shares its accumulator's set once that set is complete (it is never added to
    // afterwards).
    std::shared_ptr<TCampaignRSArray> Respondents;
    // X total, Y total, grand total (not owned).
    TCellTotal* Totals[3] = {nullptr, nullptr, nullptr};
    // The accumulator a total cell owns (not owned by the cell).
    TCellTotal* OwnTotal = nullptr;

    TDrawingItem* AnswerItem = nullptr;  // answer and sub-total cells
    TDrawingItem* NumericItem = nullptr; // numeric-answer cells
    TDrawingItem* XItem = nullptr;       // numeric-by-numeric cells
    TDrawingItem* YItem = nullptr;
    TDrawingItem* TotalItem = nullptr;   // total cells

    // The two nodes the cell was made of (valid while the unfolded trees live).
    TUnFolderTree* XNode = nullptr;
    TUnFolderTree* YNode = nullptr;
    bool KeptOutOfTotals = false;

private:
    TCellKind fKind;
};

enum : int { TotalX = 0, TotalY = 1, TotalGrand = 2 };

struct TCellTotal {
    TCellTotal();
    ~TCellTotal();
    double WeightedResponses = 0;
    double WeightedRespondents = 0;
    double Count = 0;
    double Sum = 0;
    TCellTab* Owner = nullptr;
    std::vector<TCellTab*> Cells;
    // The cells whose sets the accumulator adds up (a total cell standing for its own
    // accumulator's members): those of Cells that are neither kept out of totals nor sub-totals
    // where the closing leaf is none (sub-totals only where it is one).
    std::vector<TCellTab*> Members;
    std::shared_ptr<TCampaignRSArray> Respondents;
};

// The keys of the campaign arrays of respondent sets as bits over their range, made when first
// asked for and kept while one grid of cells is built (the sets must not change meanwhile): an
// intersection then tests one side's keys against the other's bits instead of walking both.
class TSetMembership {
public:
    TSetMembership();
    ~TSetMembership();
    TSetMembership(const TSetMembership&) = delete;
    TSetMembership& operator=(const TSetMembership&) = delete;

    struct TBits;
    // The bits of a campaign array whose keys strictly ascend; nullptr when they do not, or when
    // they spread too thinly over their range for bits to pay.
    const TBits* BitsOf(const TObjectArray& array);
    // Makes the bits of every campaign array of the sets now (over several threads). From then on
    // BitsOf only reads, so that intersections may run on several threads at once; arrays not
    // prepared have no bits.
    void Prepare(const std::vector<const TCampaignRSArray*>& sets);

private:
    static void MakeBits(const TObjectArray& array, TBits& bits);

    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
};

// The class of the cell of two nodes.
TCellKind CellClassFor(const TUnFolderTree& x, const TUnFolderTree& y);
// A new cell of the two nodes with X = x and Y = y; the membership, when given, speeds up the
// intersections of the grid being built.
// The intersection of the two nodes' sets, when made ahead (IntersectGridSets), is given as common.
std::unique_ptr<TCellTab> CreateCell(TUnFolderTree& xNode, TUnFolderTree& yNode, int x, int y,
                                     TSetMembership* membership = nullptr,
                                     std::unique_ptr<TCampaignRSArray> common = nullptr);
// The intersections the body cells of a grid are made of (a cell of two leaves, neither of them
// transposed, that is no total), at [y * xLeaves.size() + x], nullptr for the other cells. Made
// ahead over several threads when the grid is large; for a smaller grid none are (an empty
// vector) and each cell makes its own. The leaves' sets come out sorted.
std::vector<std::unique_ptr<TCampaignRSArray>> IntersectGridSets(const std::vector<TUnFolderTree*>& xLeaves,
                                                                 const std::vector<TUnFolderTree*>& yLeaves);

// New sets. Nil rules: either nullptr gives a copy of the other (empty when both are).
std::unique_ptr<TCampaignRSArray> IntersectSorted(TCampaignRSArray* a, TCampaignRSArray* b,
                                                  TSetMembership* membership = nullptr);
std::unique_ptr<TCampaignRSArray> IntersectRespondentSets(TCampaignRSArray* a, TCampaignRSArray* b);
std::unique_ptr<TCampaignRSArray> CopyRespondentSet(const TCampaignRSArray* set);
// A new set holding each respondent of the sets once, sorted by campaign and status id.
std::unique_ptr<TCampaignRSArray> UnionRespondentSets(const std::vector<const TCampaignRSArray*>& sets);

// Settings a numeric sum or statistic reads.
struct TCellValueSettings {
    const ICrossTabSurveyView* Survey = nullptr;
    bool Weighted = false;
    uint8_t Scope = 4;
    bool IncludeOutOfQuota = true;
    bool DisplayedOnly = false;
};

// Sum of the item's values over the respondents; count is the number of values (or the total
// weight when weighted). With an ANOVA test the values form a new group of it.
double SumCellValues(const TDrawingItem& item, TCampaignRSArray* respondents, const TCellValueSettings& settings,
                     TANOVATest* anova, double& count);

struct TCellStatistics {
    double Sum = 0;
    double Mean = 0;
    double Median = 0;
    double StandardDeviation = 0;
    double Variance = 0;
};
TCellStatistics ComputeCellStatistics(const TDrawingItem& item, TCampaignRSArray* respondents,
                                      const TCellValueSettings& settings);

// A sub-total cell is shown only with sub-totals shown (VS), a total cell only with totals (VT).
bool IsCellVisible(const TCellTab& cell, bool showTotals, bool showSubTotals);
int MaxCellX(const std::vector<TCellTab*>& cells);
int MaxCellY(const std::vector<TCellTab*>& cells);

using TTCDResultTable = std::vector<std::vector<double>>;

// Everything a computation builds and leaves for the consumers.
struct TCrossTabResults {
    TCrossTabResults();
    ~TCrossTabResults();

    std::unique_ptr<TUnFolderTree> XTree;
    std::unique_ptr<TUnFolderTree> YTree;
    std::vector<std::unique_ptr<TCellTab>> XHeads;
    std::vector<std::unique_ptr<TCellTab>> YHeads;
    // Every body cell; the grid and the hidden cells refer to them.
    std::vector<std::unique_ptr<TCellTab>> Cells;
    // [grid row (visible Y leaf)][grid column (visible X leaf)].
    std::vector<std::vector<TCellTab*>> Grid;
    std::vector<TCellTab*> HiddenCells;
    std::vector<std::unique_ptr<TCellTotal>> Totals;
    TTCDResultTable ValueTable;
    TTCDResultTable SecondTable;
    TStringList HiddenY;
    TStringList HiddenX;

    // Frees the trees and the cells; the result tables stay.
    void ReleaseCells();
};

} // namespace oxbrow
