/*
 * Makes the cells of a cross tab from pairs of axis tree nodes and works out which respondents
 * each cell holds and what their values add up to. CreateCell settles a cell's class, names,
 * display settings and items, then takes its respondents from the per-question rules or from an
 * intersection of the two nodes' sets. IntersectGridSets can compute those intersections ahead
 * over several threads. Unions and intersections go campaign by campaign over arrays in ascending
 * key order, so sets are sorted before they are walked. TSetMembership keeps bit forms of such
 * arrays, which must be prepared before several threads read them. The value functions at the end
 * read a finished set through the survey.
 */
#include "analysis/CrossTabCells.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "Commun/ParallelWork.h"
#include "Commun/RunTimeText.h"
#include "Commun/StoredText.h"
#include "analysis/CrossTabViews.h"
#include "analysis/StatisticalTests.h"
#include "analysis/UnfoldedTrees.h"
#include "items/DrawingItem.h"
#include "respondents/EntryMemory.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

namespace {

bool IsAnswerNode(const TUnFolderTree& node) {
    return node.Kind() == TUfKind::Answer;
}

// Label path: the node's label preceded by the labels of its answer and "No Answers" ancestors
// (every second ancestor from the grandparent), each followed by " / ".
std::string LabelPath(const TUnFolderTree& node) {
    std::string path = node.Label;
    const TUnFolderTree* parent = node.ParentNode();
    const TUnFolderTree* ancestor = parent != nullptr ? parent->ParentNode() : nullptr;
    // Answers and questions alternate on the way up, so a step of two levels meets answers. An
    // answer "Yes" under a question under the answer "Men" gives "Men / Yes"; the walk ends at the
    // first ancestor of another kind.
    while (ancestor != nullptr && (ancestor->IsAnswerLike() || ancestor->Kind() == TUfKind::NoAnswer)) {
        path = JoinStoredTexts({ancestor->Label, " / ", path});
        const TUnFolderTree* up = ancestor->ParentNode();
        ancestor = up != nullptr ? up->ParentNode() : nullptr;
    }
    return path;
}

// Question path: the label of the parent question preceded by those of the outer question nodes.
std::string QuestionPath(const TUnFolderTree& node) {
    // A node that does not stand directly under a question has no question path and gives an empty
    // text.
    const TUnFolderTree* question = node.ParentNode();
    if (question == nullptr || question->Kind() != TUfKind::Question) {
        return {};
    }
    std::string path = question->Label;
    const TUnFolderTree* answer = question->ParentNode();
    const TUnFolderTree* outer = answer != nullptr ? answer->ParentNode() : nullptr;
    while (outer != nullptr && outer->Kind() == TUfKind::Question) {
        path = JoinStoredTexts({outer->Label, " / ", path});
        answer = outer->ParentNode();
        outer = answer != nullptr ? answer->ParentNode() : nullptr;
    }
    return path;
}

TDrawingItem* QuestionOfAnswer(const TUnFolderTree& node) {
    return node.AnswerItem != nullptr ? node.AnswerItem->GetParent() : nullptr;
}

// A sub-total's question: the question item of a sub-total under "No Answers" (its grandparent),
// else the question of its answer.
TDrawingItem* SubTotalQuestion(const TUnFolderTree& node) {
    const TUnFolderTree* parent = node.ParentNode();
    const TUnFolderTree* grand = parent != nullptr ? parent->ParentNode() : nullptr;
    if (grand != nullptr && grand->Kind() == TUfKind::NoAnswer) {
        return node.QuestionItem;
    }
    return node.AnswerItem != nullptr ? QuestionOfAnswer(node) : node.QuestionItem;
}

// The order of the tests decides whose item a total shows: a numeric node on the other axis comes
// first, then the answer rules with X as the total, then with Y as the total, and last the total's
// own question. When both nodes are totals and no rule applied, X supplies the item unless Y has
// display type 3 or 4.
TDrawingItem* TotalItemFor(const TUnFolderTree& x, const TUnFolderTree& y) {
    if (x.IsTotalKind() && y.Kind() == TUfKind::AnswerNum) {
        return y.QuestionItem;
    }
    if (y.IsTotalKind() && x.Kind() == TUfKind::AnswerNum) {
        return x.QuestionItem;
    }
    // The total's rules against an answer (a sub-total counting as one) of the other axis.
    const auto answerRules = [](const TUnFolderTree& total, const TUnFolderTree& other) -> TDrawingItem* {
        if (other.IsAnswerLike() && (total.DisplayType == 3 || total.DisplayType == 4)) {
            return total.QuestionItem;
        }
        if (other.IsSubTotal()) {
            return SubTotalQuestion(other);
        }
        if (IsAnswerNode(other)) {
            return QuestionOfAnswer(other);
        }
        // Null means that no rule applied, so the caller goes on to its next test.
        return nullptr;
    };
    if (x.IsTotalKind()) {
        if (TDrawingItem* item = answerRules(x, y)) {
            return item;
        }
    }
    if (y.IsTotalKind()) {
        if (TDrawingItem* item = answerRules(y, x)) {
            return item;
        }
    }
    if (x.IsTotalKind() && y.IsTotalKind() && (y.DisplayType == 3 || y.DisplayType == 4)) {
        return y.QuestionItem;
    }
    return x.IsTotalKind() ? x.QuestionItem : y.QuestionItem;
}

// The status of an entry of a respondent set.
TRespondentStatus* StatusOf(TModelObject* entry) {
    // The cast is unchecked: the entry must be a status itself. Respondent-and-question entries
    // have to be turned into their status first, as StatusesOf does.
    return static_cast<TRespondentStatus*>(entry);
}

} // namespace

TCellTab::TCellTab(TCellKind kind) : fKind(kind) {}

TCellTab::~TCellTab() = default;

std::string TCellTab::ClassName() const {
    switch (fKind) {
    case TCellKind::Answer:
        return "TAnswerCT";
    case TCellKind::SubTotal:
        return "TSubtotalCT";
    case TCellKind::AnswerNum:
        return "TAnswerNumCT";
    case TCellKind::SubTotalNum:
        return "TSubtotalNumCT";
    case TCellKind::DoubleSubTotalNum:
        return "TDoubleSubtotalNumCT";
    case TCellKind::DoubleAnswerNum:
        return "TDoubleAnswerNumCT";
    case TCellKind::NoAnswer:
        return "TNoAnswerCT";
    case TCellKind::Total:
        return "TTotalCT";
    case TCellKind::Head:
        return "THeadCT";
    case TCellKind::TotalHead:
        return "TTotHeadCT";
    case TCellKind::SubTotalHead:
        return "TSubTotHeadCT";
    }
    return "TCellTab";
}

bool TCellTab::IsSubTotalKind() const {
    return fKind == TCellKind::SubTotal || fKind == TCellKind::SubTotalNum || fKind == TCellKind::DoubleSubTotalNum;
}

bool TCellTab::IsNumericKind() const {
    return fKind == TCellKind::AnswerNum || fKind == TCellKind::SubTotalNum ||
           fKind == TCellKind::DoubleSubTotalNum || fKind == TCellKind::DoubleAnswerNum;
}

// The set exists from the start, so adding to a total needs no null test.
TCellTotal::TCellTotal() : Respondents(std::make_unique<TCampaignRSArray>(10, false, false)) {}

TCellTotal::~TCellTotal() = default;

TCrossTabResults::TCrossTabResults() = default;

TCrossTabResults::~TCrossTabResults() = default;

// The cells go before the trees, because CreateCell leaves in each cell the addresses of its two
// nodes.
void TCrossTabResults::ReleaseCells() {
    Grid.clear();
    HiddenCells.clear();
    Cells.clear();
    XHeads.clear();
    YHeads.clear();
    Totals.clear();
    XTree.reset();
    YTree.reset();
}

// The tests run from the strongest kind to the weakest, and their order matters: a total against
// anything is a total cell, and a sub-total outranks a numeric or "No Answers" node. The NoAnswer
// class needs both nodes to be of that kind; "No Answers" against a plain answer falls through to
// Answer.
TCellKind CellClassFor(const TUnFolderTree& x, const TUnFolderTree& y) {
    const bool xSub = x.IsSubTotal();
    const bool ySub = y.IsSubTotal();
    // A sub-total with a question item of its own makes the cell numeric. Against another
    // sub-total it gives DoubleSubTotalNum and against a plain answer SubTotalNum, where a
    // sub-total without the item would give SubTotal.
    const bool xSubUnderNone = xSub && x.QuestionItem != nullptr;
    const bool ySubUnderNone = ySub && y.QuestionItem != nullptr;
    if (x.IsTotalKind() || y.IsTotalKind()) {
        return TCellKind::Total;
    }
    if (xSub && ySub && (xSubUnderNone || ySubUnderNone)) {
        return TCellKind::DoubleSubTotalNum;
    }
    if ((xSub || ySub) && (x.Kind() == TUfKind::AnswerNum || y.Kind() == TUfKind::AnswerNum || xSubUnderNone ||
                           ySubUnderNone)) {
        return TCellKind::SubTotalNum;
    }
    if (xSub || ySub) {
        return TCellKind::SubTotal;
    }
    if (x.Kind() == TUfKind::NoAnswer && y.Kind() == TUfKind::NoAnswer) {
        return TCellKind::NoAnswer;
    }
    if (x.Kind() == TUfKind::AnswerNum && y.Kind() == TUfKind::AnswerNum) {
        return TCellKind::DoubleAnswerNum;
    }
    if (x.Kind() == TUfKind::AnswerNum || y.Kind() == TUfKind::AnswerNum) {
        return TCellKind::AnswerNum;
    }
    return TCellKind::Answer;
}

namespace {

// The kind is tested before the static cast, which makes no check of its own. Null stands for a
// node at the top or under something other than a question.
TQuestionUfTree* ParentQuestion(const TUnFolderTree& node) {
    TUnFolderTree* parent = node.ParentNode();
    return parent != nullptr && parent->Kind() == TUfKind::Question ? static_cast<TQuestionUfTree*>(parent) : nullptr;
}

// The question keeps ownership of the base. A null result means different things to the callers'
// helpers: StatusesWithin takes it as no limit, AllStatusesOf as an empty set.
TCampaignRSArray* ParentBase(const TUnFolderTree& node) {
    TQuestionUfTree* question = ParentQuestion(node);
    return question != nullptr ? question->Base.get() : nullptr;
}

bool IsTotalOrSubTotal(const TUnFolderTree& node) {
    return node.IsTotalKind() || node.IsSubTotal();
}

// The total directly below the axis root spans the whole axis, so PerQuestionCellSet gives its
// cell the other node's full set.
bool IsRootTotal(const TUnFolderTree& node) {
    const TUnFolderTree* parent = node.ParentNode();
    return node.IsTotalKind() && parent != nullptr && parent->Kind() == TUfKind::Root;
}

// A new set of the statuses the kept entries stand for (respondent-and-question entries replaced
// by their status), in the set's order.
template <class TKeep> std::unique_ptr<TCampaignRSArray> StatusesOf(const TCampaignRSArray* set, TKeep keep) {
    auto result = std::make_unique<TCampaignRSArray>(10, false, false);
    if (set == nullptr) {
        return result;
    }
    const TObjectArray& index = set->CampaignIndex();
    for (int c = 0; c < index.Count(); ++c) {
        const int32_t campaign = index.GetKey(c);
        const auto* statuses = static_cast<const TObjectArray*>(index.GetObject(c));
        for (int s = 0; s < statuses->Count(); ++s) {
            TModelObject* entry = statuses->GetObject(s);
            // The filter gets the entry as stored, before it is replaced by its status, because
            // the grand-total filter below reads the question key, which the status does not
            // carry.
            if (keep(campaign, statuses->GetKey(s), entry)) {
                result->Add(campaign, statuses->GetKey(s), false, StatusOfEntry(entry));
            }
        }
    }
    return result;
}

std::unique_ptr<TCampaignRSArray> AllStatusesOf(const TCampaignRSArray* set) {
    return StatusesOf(set, [](int32_t, int32_t, TModelObject*) { return true; });
}

// The entries of the set whose status lies in the base (every entry without a base).
std::unique_ptr<TCampaignRSArray> StatusesWithin(const TCampaignRSArray* set, TCampaignRSArray* base) {
    return StatusesOf(set, [base](int32_t campaign, int32_t status, TModelObject*) {
        return base == nullptr || base->Contains(campaign, status);
    });
}

// Two nodes neither of which is a total or a grand total: the entries of the node that counts per
// source question whose status lies in the other's set (the common respondents when both count
// so), so that a respondent counts once per source question that reached the node.
std::unique_ptr<TCampaignRSArray> CommonEntries(TUnFolderTree& x, TUnFolderTree& y) {
    // Equal keys pair off one to one in the intersection: a status held twice on one side and once
    // on the other comes out once.
    if (x.Transposed && y.Transposed) {
        return AllStatusesOf(IntersectSorted(y.Respondents.get(), x.Respondents.get()).get());
    }
    TUnFolderTree& counted = x.Transposed ? x : y;
    TUnFolderTree& other = &counted == &x ? y : x;
    // Put in order before StatusesWithin looks up each counted entry in this set.
    if (other.Respondents != nullptr) {
        other.Respondents->Sort();
    }
    return StatusesWithin(counted.Respondents.get(), other.Respondents != nullptr ? other.Respondents.get() : nullptr);
}

// The set of a cell one of whose nodes counts per source question.
std::unique_ptr<TCampaignRSArray> PerQuestionCellSet(TUnFolderTree& x, TUnFolderTree& y) {
    // "No Answers" against the axis root: the no-answer node's own entries; against a node of a
    // question, as two answer nodes below (that question's unanswered respondents would not
    // depend on the no-answer node at all).
    if (x.Kind() == TUfKind::NoAnswer || y.Kind() == TUfKind::NoAnswer) {
        // When both nodes are "No Answers", X is taken as the one and Y as the other.
        TUnFolderTree& none = x.Kind() == TUfKind::NoAnswer ? x : y;
        TUnFolderTree& other = &none == &x ? y : x;
        if (ParentQuestion(other) == nullptr) {
            return AllStatusesOf(none.Respondents.get());
        }
        return CommonEntries(x, y);
    }
    if (IsTotalOrSubTotal(x) || IsTotalOrSubTotal(y)) {
        // Tested before the other total rules, since a root total sets no limit. With root totals
        // on both axes the entries are Y's.
        if (IsRootTotal(x) || IsRootTotal(y)) {
            return AllStatusesOf(IsRootTotal(x) ? y.Respondents.get() : x.Respondents.get());
        }
        if (IsTotalOrSubTotal(x) && IsTotalOrSubTotal(y)) {
            // Between two totals or sub-totals the cell holds the base of the question that counts
            // per source question; X's base is taken when both do.
            return AllStatusesOf(x.Transposed ? ParentBase(x) : ParentBase(y));
        }
        // A per-question total or sub-total against another kind of node: the base of its
        // question, limited to the base of the other node's question. If the other node has no
        // question base, nothing is cut off.
        for (TUnFolderTree* node : {&x, &y}) {
            if (node->Transposed && IsTotalOrSubTotal(*node)) {
                TUnFolderTree& other = node == &x ? y : x;
                return StatusesWithin(ParentBase(*node), ParentBase(other));
            }
        }
        // From here the node that counts per source question is not itself a total or sub-total,
        // so the total on the other axis takes over that node's entries as they are.
        if (y.Transposed) {
            return AllStatusesOf(y.Respondents.get());
        }
        if (x.Transposed && IsTotalOrSubTotal(y)) {
            return AllStatusesOf(x.Respondents.get());
        }
        return std::make_unique<TCampaignRSArray>(10, false, false);
    }
    if (x.Kind() == TUfKind::Answer && y.Kind() == TUfKind::Answer && (x.GrandTotal || y.GrandTotal)) {
        // The other node's entries that the grand-total answer's question holds, counted for one of
        // the source questions of that answer.
        TUnFolderTree& grand = y.GrandTotal ? y : x;
        TUnFolderTree& other = &grand == &y ? x : y;
        TCampaignRSArray* base = ParentBase(grand);
        // Held by reference, which suffices because the filter runs to its end within this call,
        // while the node exists.
        const std::vector<int32_t>& sources = grand.SourceQuestionIds;
        return StatusesOf(other.Respondents.get(), [base, &sources](int32_t campaign, int32_t status,
                                                                    TModelObject* entry) {
            if (base != nullptr && !base->Contains(campaign, status)) {
                return false;
            }
            // A plain status has no question key and passes. With sources 7 and 9, an entry
            // reached through question 7 stays and one reached through question 8 is left out.
            const auto* perQuestion = dynamic_cast<const TRSAndQUestionID*>(entry);
            return perQuestion == nullptr ||
                   std::find(sources.begin(), sources.end(), perQuestion->QuestionKey) != sources.end();
        });
    }
    return CommonEntries(x, y);
}

} // namespace

// The cell owns its respondent set but merely points to the two nodes, so the trees must outlive
// it. A set given as common is used where a plain intersection would be computed; for a total or a
// per-question node it is dropped. A total cell between two nodes that do not count per question
// leaves here with no set assigned.
std::unique_ptr<TCellTab> CreateCell(TUnFolderTree& xNode, TUnFolderTree& yNode, int x, int y,
                                     TSetMembership* membership, std::unique_ptr<TCampaignRSArray> common) {
    auto cell = std::make_unique<TCellTab>(CellClassFor(xNode, yNode));
    const bool yRoot = yNode.Kind() == TUfKind::Root;
    const bool xRoot = xNode.Kind() == TUfKind::Root;
    cell->ColName = LabelPath(yNode);
    // The Y node's image is preferred and X's stands in when Y is the root or has none. LineImage
    // below turns the preference round, and ColImage knows Y alone.
    cell->Image = !yRoot && !yNode.ImageSource.empty() ? yNode.ImageSource : xNode.ImageSource;
    cell->ColImage = yRoot ? std::string() : yNode.ImageSource;
    cell->LineImage = !xRoot && !xNode.ImageSource.empty() ? xNode.ImageSource : yNode.ImageSource;
    // A Y node without any label, which a root can be, leaves the column unnamed, so the question
    // path of the X node names it instead.
    if (cell->ColName.empty()) {
        cell->ColName = QuestionPath(xNode);
    }
    cell->LineName = LabelPath(xNode);
    if (xNode.UnderNoAnswer() || yNode.UnderNoAnswer()) {
        // Two visible nodes give 0. With at least one hidden, the flag is 1 if both nodes have
        // FlagW set, and that value keeps the cell out of the totals.
        cell->NoAnswerFlag = xNode.Visible && yNode.Visible ? 0 : (xNode.FlagW && yNode.FlagW ? 1 : 0);
    }
    cell->KeptOutOfTotals = cell->NoAnswerFlag == 1;
    // Nodes other than answers give -1, so that the key has the same number of parts for every
    // pair of nodes.
    const auto answerId = [](const TUnFolderTree& node) {
        return IsAnswerNode(node) && node.AnswerItem != nullptr ? AnswerIdOf(node.AnswerItem) : -1;
    };
    // For a column "Men", elements 4 and 7, answer 101 on X and a sub-total on Y, the key is
    // "Men_4_7_101_-1".
    cell->Key = cell->ColName + "_" + IntToStr(xNode.ElementId) + "_" + IntToStr(yNode.ElementId) + "_" +
                IntToStr(answerId(xNode)) + "_" + IntToStr(answerId(yNode));
    // The nodes' settings combine towards the stricter: the lower scope wins, single values and
    // out-of-quota respondents need the consent of both nodes, and one node suffices to restrict
    // the cell to displayed items.
    cell->Scope = std::min(xNode.Scope, yNode.Scope);
    cell->SingleValued = xNode.SingleValued && yNode.SingleValued;
    cell->IncludeOutOfQuota = xNode.IncludeOutOfQuota && yNode.IncludeOutOfQuota;
    cell->DisplayedOnly = xNode.DisplayedOnly || yNode.DisplayedOnly;
    cell->X = x;
    cell->Y = y;
    const auto either = [&](uint8_t type) { return xNode.DisplayType == type || yNode.DisplayType == type; };
    uint8_t type = 1;
    // The list order is the precedence, with 1 left when neither node has a listed type. Types 2
    // and 4 give 4, which is no percentage; types 5 and 2 give 2, which is one.
    for (uint8_t candidate : {3, 4, 2, 5, 6, 7, 8, 9}) {
        if (either(candidate)) {
            type = candidate;
            break;
        }
    }
    cell->DisplayType = type;
    cell->Percent = type == 2 || (type >= 5 && type <= 9);

    const auto isNumeric = [](const TUnFolderTree& n) { return n.Kind() == TUfKind::AnswerNum; };
    const auto isTotalish = [](const TUnFolderTree& n) { return n.IsSubTotal() || n.IsTotalKind(); };
    switch (cell->Kind()) {
    case TCellKind::Answer:
    case TCellKind::SubTotal:
        // Against a total or sub-total the answer comes from the other node. Without the first two
        // tests, a sub-total on X that counts as an answer would win over the real answer on Y.
        // Between two plain answers X supplies the item.
        if ((xNode.IsAnswerLike() || isNumeric(xNode)) && isTotalish(yNode)) {
            cell->AnswerItem = xNode.AnswerItem;
        } else if (isTotalish(xNode) && (yNode.IsAnswerLike() || isNumeric(yNode))) {
            cell->AnswerItem = yNode.AnswerItem;
        } else if (xNode.IsAnswerLike()) {
            cell->AnswerItem = xNode.AnswerItem;
        } else if (yNode.IsAnswerLike()) {
            cell->AnswerItem = yNode.AnswerItem;
        }
        break;
    case TCellKind::Total:
        cell->TotalItem = TotalItemFor(xNode, yNode);
        break;
    case TCellKind::AnswerNum:
    case TCellKind::SubTotalNum:
    case TCellKind::DoubleSubTotalNum:
        // Of two sub-totals, X supplies the numeric item if its display type is 3 or 4, otherwise
        // Y does. In other pairs a numeric node comes before a sub-total, whose question is the
        // last resort.
        if (xNode.IsSubTotal() && yNode.IsSubTotal()) {
            cell->NumericItem = xNode.DisplayType == 3 || xNode.DisplayType == 4 ? xNode.QuestionItem : yNode.QuestionItem;
        } else if (isNumeric(xNode)) {
            cell->NumericItem = xNode.QuestionItem;
        } else if (isNumeric(yNode)) {
            cell->NumericItem = yNode.QuestionItem;
        } else if (xNode.IsSubTotal()) {
            cell->NumericItem = SubTotalQuestion(xNode);
        } else if (yNode.IsSubTotal()) {
            cell->NumericItem = SubTotalQuestion(yNode);
        }
        break;
    case TCellKind::DoubleAnswerNum:
        cell->XItem = xNode.QuestionItem;
        cell->YItem = yNode.QuestionItem;
        break;
    default:
        break;
    }
    // This test comes before the one for totals, so a total cell does get a set when one of its
    // nodes counts per source question.
    if (xNode.Transposed || yNode.Transposed) {
        cell->Respondents = PerQuestionCellSet(xNode, yNode);
    } else if (!cell->IsTotal()) {
        // Y's set is passed first, as IntersectGridSets does: on equal sizes the entries are taken
        // from the first set, so a ready-made set and one computed here hold the same entries.
        cell->Respondents = common != nullptr
                                ? std::move(common)
                                : IntersectSorted(yNode.Respondents.get(), xNode.Respondents.get(), membership);
    }
    cell->XNode = &xNode;
    cell->YNode = &yNode;
    return cell;
}

// A null set gives an empty set and not null, so the result can be used without a test.
std::unique_ptr<TCampaignRSArray> CopyRespondentSet(const TCampaignRSArray* set) {
    auto copy = std::make_unique<TCampaignRSArray>(10, false, false);
    if (set != nullptr) {
        copy->AddAll(set, false);
    }
    return copy;
}

namespace {

// Equal neighbours pass: the merge drops repeats itself and merely needs that keys do not fall.
// Empty arrays and arrays of one key pass as well.
bool KeysAscend(const TObjectArray& statuses) {
    for (int s = 1; s < statuses.Count(); ++s) {
        if (statuses.GetKey(s) < statuses.GetKey(s - 1)) {
            return false;
        }
    }
    return true;
}

// The union of sets whose campaign arrays all hold their keys in ascending order: per campaign, a
// merge of those arrays that keeps the first of equal entries (the earlier set's, then the earlier
// position's), which is what a stable sort of all entries followed by dropping repeats keeps.
std::unique_ptr<TCampaignRSArray> MergeAscendingSets(const std::vector<const TCampaignRSArray*>& sets) {
    std::vector<int32_t> campaigns;
    int64_t entries = 0;
    for (const TCampaignRSArray* set : sets) {
        const TObjectArray& index = set->CampaignIndex();
        for (int c = 0; c < index.Count(); ++c) {
            campaigns.push_back(index.GetKey(c));
            entries += static_cast<const TObjectArray*>(index.GetObject(c))->Count();
        }
    }
    // Sorted and without repeats, each campaign is merged once, and the result receives its
    // campaigns in ascending order.
    std::sort(campaigns.begin(), campaigns.end());
    campaigns.erase(std::unique(campaigns.begin(), campaigns.end()), campaigns.end());
    struct THead {
        const int32_t* Keys;
        TModelObject* const* Objects;
        int Position;
        int Count;
    };
    // Each campaign is merged on its own (several at once over many entries), then the merged
    // entries go into the union campaign by campaign.
    struct TMerged {
        // The sum of the entries of all heads, repeats included, hence an upper bound for the
        // merged count.
        int Room = 0;
        TEntryVector<int32_t> Keys;
        TEntryVector<TModelObject*> Objects;
    };
    // Each campaign has a slot of its own, so threads can fill different slots without a lock.
    std::vector<TMerged> merged(campaigns.size());
    const auto merge = [&](size_t from, size_t to) {
        std::vector<THead> heads;
        // Entries by their key's place over the keys' range (read only where taken says so).
        TEntryAllocator<TModelObject*> placesMemory;
        // Raw memory kept across the campaigns of one range and grown on demand. Each call of
        // merge has its own, so threads do not share it.
        TModelObject** places = nullptr;
        size_t placesSize = 0;
        std::vector<uint64_t> taken;
        for (size_t m = from; m < to; ++m) {
            const int32_t campaign = campaigns[m];
            TEntryVector<int32_t>& keys = merged[m].Keys;
            TEntryVector<TModelObject*>& objects = merged[m].Objects;
            heads.clear();
            for (const TCampaignRSArray* set : sets) {
                const TObjectArray& index = set->CampaignIndex();
                for (int c = 0; c < index.Count(); ++c) {
                    const auto* statuses = static_cast<const TObjectArray*>(index.GetObject(c));
                    // Heads are gathered in the order of the sets, on which the rule that the
                    // earlier set's entry stays depends. Empty arrays are left out, so the first
                    // and last key of each head can be read.
                    if (index.GetKey(c) == campaign && statuses->Count() > 0) {
                        heads.push_back({statuses->KeyData(), statuses->ObjectData(), 0, statuses->Count()});
                    }
                }
            }
            int room = 0;
            for (const THead& head : heads) {
                room += head.Count;
            }
            merged[m].Room = room;
            keys.reserve(static_cast<size_t>(room));
            objects.reserve(static_cast<size_t>(room));
            // The walk further down compares all heads at each step, so its cost grows with their
            // number; filling a table does not have that cost.
            if (heads.size() > 2) {
                // Many heads whose keys interleave: each entry is put in its key's place over the
                // keys' range unless that place is taken (the first entry stays), then the range
                // is read in order.
                int32_t low = heads[0].Keys[0];
                int32_t high = heads[0].Keys[heads[0].Count - 1];
                for (const THead& head : heads) {
                    low = std::min(low, head.Keys[0]);
                    high = std::max(high, head.Keys[head.Count - 1]);
                }
                // Computed in 64 bits, as the distance between two 32-bit keys can exceed 32 bits.
                const int64_t range = int64_t{high} - low + 1;
                // The table is used while the keys lie close enough together. With 1000 entries
                // the range may be at most 16 * 1000 + 65536 = 81536 places; wider ranges go to
                // the walk.
                if (range <= int64_t{16} * room + 65536) {
                    const auto size = static_cast<size_t>(range);
                    if (placesSize < size) {
                        if (places != nullptr) {
                            // The size must be the one given to allocate. Nothing is copied over,
                            // because the places are filled anew for each campaign.
                            placesMemory.deallocate(places, placesSize);
                        }
                        places = placesMemory.allocate(size);
                        placesSize = size;
                    }
                    // Resetting the bits is enough: places may still hold entries of an earlier
                    // campaign, but they are not read where the bit is 0.
                    taken.assign((size + 63) / 64, 0);
                    for (const THead& head : heads) {
                        for (int i = 0; i < head.Count; ++i) {
                            // With a lowest key of 40, key 105 has offset 65, which is bit 1 of
                            // word 1.
                            const auto offset = static_cast<size_t>(int64_t{head.Keys[i]} - low);
                            uint64_t& word = taken[offset / 64];
                            const uint64_t bit = uint64_t{1} << (offset % 64);
                            if ((word & bit) == 0) {
                                word |= bit;
                                places[offset] = head.Objects[i];
                            }
                        }
                    }
                    for (size_t w = 0; w < taken.size(); ++w) {
                        // Each pass takes the lowest set bit and clears it, so the keys come out
                        // ascending without a sort. A word with bits 1 and 3 set gives offset 1,
                        // then 3.
                        for (uint64_t word = taken[w]; word != 0; word &= word - 1) {
                            const size_t offset = w * 64 + static_cast<size_t>(std::countr_zero(word));
                            keys.push_back(static_cast<int32_t>(low + static_cast<int64_t>(offset)));
                            objects.push_back(places[offset]);
                        }
                    }
                    continue;
                }
            }
            while (!heads.empty()) {
                size_t best = 0;
                int32_t key = heads[0].Keys[heads[0].Position];
                for (size_t h = 1; h < heads.size(); ++h) {
                    const int32_t candidate = heads[h].Keys[heads[h].Position];
                    // The strict comparison leaves a tie with the earlier head, so the earlier
                    // set's entry is written first and the later one is dropped as a repeat.
                    if (candidate < key) {
                        best = h;
                        key = candidate;
                    }
                }
                THead& head = heads[best];
                // The first head holding the least key advances alone over the keys it holds below
                // the other heads' least (the common run of disjoint sets).
                int32_t bound = INT32_MAX;
                for (size_t h = 0; h < heads.size(); ++h) {
                    if (h != best) {
                        bound = std::min(bound, heads[h].Keys[heads[h].Position]);
                    }
                }
                // At least one entry is taken in each round, even when another head holds the same
                // key, so the outer loop ends. With heads 1, 2, 9 and 5, the first round takes 1
                // and 2 and stops before 9.
                do {
                    const int32_t at = head.Keys[head.Position];
                    // Keys come out in ascending order, so comparing with the last one written
                    // finds every repeat, within one array as well as between sets.
                    if (keys.empty() || at != keys.back()) {
                        keys.push_back(at);
                        objects.push_back(head.Objects[head.Position]);
                    }
                    ++head.Position;
                } while (head.Position < head.Count && head.Keys[head.Position] < bound);
                if (head.Position == head.Count) {
                    // Erasing keeps the remaining heads in the order of the sets; moving the last
                    // head into the gap would break the rule for ties.
                    heads.erase(heads.begin() + static_cast<std::ptrdiff_t>(best));
                }
            }
        }
        if (places != nullptr) {
            placesMemory.deallocate(places, placesSize);
        }
    };
    // Below this many entries in all, the threads would cost more than they save.
    constexpr int64_t SharedFrom = 32768;
    if (entries >= SharedFrom) {
        ParallelRanges(campaigns.size(), 1, merge);
    } else {
        merge(0, campaigns.size());
    }
    auto result = std::make_unique<TCampaignRSArray>(10, false, false);
    // One thread fills the result after the merging, because all campaigns go into the same set.
    for (size_t m = 0; m < campaigns.size(); ++m) {
        result->Reserve(campaigns[m], merged[m].Room);
        result->AddEntries(campaigns[m], merged[m].Keys.data(), merged[m].Objects.data(),
                           static_cast<int>(merged[m].Keys.size()));
        // Releases this campaign's buffers before the next one is copied, so that the merged
        // entries do not all stand in memory twice.
        merged[m] = TMerged{};
    }
    return result;
}

} // namespace

// Null sets are passed over, and no sets at all give an empty union. One campaign array out of
// order sends all sets down the sorting path, which keeps the same entries as the merge: of equal
// campaign and status, the earliest set's.
std::unique_ptr<TCampaignRSArray> UnionRespondentSets(const std::vector<const TCampaignRSArray*>& sets) {
    std::vector<const TCampaignRSArray*> present;
    bool ascending = true;
    for (const TCampaignRSArray* set : sets) {
        if (set == nullptr) {
            continue;
        }
        present.push_back(set);
        const TObjectArray& index = set->CampaignIndex();
        for (int c = 0; c < index.Count() && ascending; ++c) {
            ascending = KeysAscend(*static_cast<const TObjectArray*>(index.GetObject(c)));
        }
    }
    if (ascending) {
        return MergeAscendingSets(present);
    }
    struct TEntry {
        int32_t Campaign;
        int32_t Status;
        TModelObject* Object;
    };
    std::vector<TEntry> entries;
    for (const TCampaignRSArray* set : present) {
        const TObjectArray& index = set->CampaignIndex();
        for (int c = 0; c < index.Count(); ++c) {
            const auto* statuses = static_cast<const TObjectArray*>(index.GetObject(c));
            for (int s = 0; s < statuses->Count(); ++s) {
                entries.push_back({index.GetKey(c), statuses->GetKey(s), statuses->GetObject(s)});
            }
        }
    }
    // The sort must be stable: entries were gathered set by set, and the first of equal ones is
    // kept below.
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        return a.Campaign != b.Campaign ? a.Campaign < b.Campaign : a.Status < b.Status;
    });
    auto result = std::make_unique<TCampaignRSArray>(10, false, false);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Repeats are neighbours after the sort, so a look at the entry before is enough.
        if (i > 0 && entries[i].Campaign == entries[i - 1].Campaign && entries[i].Status == entries[i - 1].Status) {
            continue;
        }
        result->Add(entries[i].Campaign, entries[i].Status, false, entries[i].Object);
    }
    return result;
}

// Bit i of Words stands for the key First + i. Count, First and Last also serve to recognise
// whether the bits still belong to the array they were made from. A default value fits an empty
// array.
struct TSetMembership::TBits {
    int Count = 0;
    int32_t First = 0;
    int32_t Last = -1;
    std::vector<uint64_t> Words;
    // Stays false for an empty array, for keys that repeat or fall, and for keys spread too
    // thinly; the intersection then walks both arrays instead.
    bool Usable = false;
};

struct TSetMembership::TImpl {
    // Keyed by the array's address, so an array has to stay where it is between preparing and
    // reading.
    std::unordered_map<const TObjectArray*, TBits> Bits;
    // Once prepared, the bits are only read (by several threads at once).
    bool Prepared = false;
};

TSetMembership::TSetMembership() : fImpl(std::make_unique<TImpl>()) {}

TSetMembership::~TSetMembership() = default;

namespace {

// The end keys are compared after the counts agree and are not zero, so keys of an empty array are
// not read. The cost is the same for any length.
bool IsCurrent(const TSetMembership::TBits& bits, const TObjectArray& array) {
    const int count = array.Count();
    const int32_t* keys = array.KeyData();
    return bits.Count == count && (count == 0 || (bits.First == keys[0] && bits.Last == keys[count - 1]));
}

} // namespace

// The sets must differ from each other: an array given twice could be queued twice, and two
// threads would then fill the same bits. IntersectGridSets removes repeats before it calls this.
void TSetMembership::Prepare(const std::vector<const TCampaignRSArray*>& sets) {
    std::vector<std::pair<const TObjectArray*, TBits*>> arrays;
    for (const TCampaignRSArray* set : sets) {
        if (set == nullptr) {
            continue;
        }
        const TObjectArray& index = set->CampaignIndex();
        for (int c = 0; c < index.Count(); ++c) {
            const auto* array = static_cast<const TObjectArray*>(index.GetObject(c));
            // Addresses of values in the map stay valid while more are added, so they can be
            // collected here and filled afterwards by the threads.
            const auto [at, added] = fImpl->Bits.try_emplace(array);
            if (added || !IsCurrent(at->second, *array)) {
                arrays.emplace_back(array, &at->second);
            }
        }
    }
    ParallelRanges(arrays.size(), 1, [&arrays](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            MakeBits(*arrays[i].first, *arrays[i].second);
        }
    });
    // Set last: from here on BitsOf looks up without adding to the map, which lets several threads
    // call it together.
    fImpl->Prepared = true;
}

const TSetMembership::TBits* TSetMembership::BitsOf(const TObjectArray& array) {
    if (fImpl->Prepared) {
        const auto at = fImpl->Bits.find(&array);
        // An array that was not prepared, or no longer matches, gives null, which costs the caller
        // speed but does not change its result.
        return at != fImpl->Bits.end() && at->second.Usable && IsCurrent(at->second, array) ? &at->second : nullptr;
    }
    // Before preparation a missing entry is created and filled on first use. This changes the map,
    // so it is for one thread at a time.
    TBits& bits = fImpl->Bits[&array];
    if (!IsCurrent(bits, array)) {
        MakeBits(array, bits);
    }
    return bits.Usable ? &bits : nullptr;
}

void TSetMembership::MakeBits(const TObjectArray& array, TBits& bits) {
    const int count = array.Count();
    const int32_t* keys = array.KeyData();
    // Starting from the defaults means that each way out below leaves Usable false unless the bits
    // were really made.
    bits = TBits{};
    bits.Count = count;
    if (count > 0) {
        bits.First = keys[0];
        bits.Last = keys[count - 1];
        const int64_t range = int64_t{bits.Last} - bits.First + 1;
        bool ascending = range > 0;
        for (int i = 1; ascending && i < count; ++i) {
            // The order must be strict, because one bit cannot stand for two equal keys.
            ascending = keys[i] > keys[i - 1];
        }
        // Bits pay while they take no more room than the keys' objects (64 bits a key).
        if (ascending && range <= int64_t{64} * count + 65536) {
            // Keys 10, 12 and 75 span 66 values, so (66 + 63) / 64 = 2 words are needed; key 75
            // has offset 65 and sets bit 1 of the second word.
            bits.Words.assign(static_cast<size_t>((range + 63) / 64), 0);
            for (int i = 0; i < count; ++i) {
                const auto offset = static_cast<uint64_t>(int64_t{keys[i]} - bits.First);
                bits.Words[offset / 64] |= uint64_t{1} << (offset % 64);
            }
            bits.Usable = true;
        }
    }
}

namespace {

// The common entries of two sorted campaign arrays, the objects taken from the first one's
// entries. Equal keys pair off one to one as the walk meets them.
void IntersectCampaignArrays(const TObjectArray& from, const TObjectArray& other, TSetMembership* membership,
                             TEntryVector<int32_t>& keys, TEntryVector<TModelObject*>& objects) {
    // The caller passes the same two vectors for each campaign, so the last campaign's entries
    // must go first.
    keys.clear();
    objects.clear();
    const int32_t* kf = from.KeyData();
    TModelObject* const* of = from.ObjectData();
    const int nf = from.Count();
    const int32_t* ko = other.KeyData();
    const int no = other.Count();
    if (nf == 0 || no == 0) {
        return;
    }
    // With the other side's keys as bits, each key of this side is tested once; repeated keys
    // would pair off differently, so a repeat sends the campaign back to the walk.
    if (const TSetMembership::TBits* bits = membership != nullptr ? membership->BitsOf(other) : nullptr) {
        bool repeated = false;
        for (int i = 1; i < nf && !repeated; ++i) {
            // In a sorted array repeats are neighbours. Keys 5, 5 against a single 5 would both
            // pass the bit test, whereas the walk pairs off one of them.
            repeated = kf[i] == kf[i - 1];
        }
        if (!repeated) {
            // Every key is written at the next place and kept there only when the bits hold it:
            // no branch on the outcome, which is as good as random.
            keys.resize(static_cast<size_t>(nf));
            objects.resize(static_cast<size_t>(nf));
            int32_t* outKeys = keys.data();
            TModelObject** outObjects = objects.data();
            const uint64_t* words = bits->Words.data();
            const int64_t first = bits->First;
            const auto range = static_cast<uint64_t>(int64_t{bits->Last} - first + 1);
            size_t n = 0;
            for (int i = 0; i < nf; ++i) {
                const int32_t key = kf[i];
                // A key below the first one turns into a huge unsigned number, so the single
                // comparison with the range rejects keys on both sides. With first 10 and range
                // 66, key 7 is outside and so is key 76.
                const auto offset = static_cast<uint64_t>(int64_t{key} - first);
                const bool inside = offset < range;
                // A key outside reads word 0 instead of one beyond the end; usable bits have at
                // least one word. The mask with inside then makes the outcome 0.
                const uint64_t at = inside ? offset : 0;
                const uint64_t held = (words[at / 64] >> (at % 64)) & static_cast<uint64_t>(inside);
                // The place written is at most i, hence within the room made above. A key that is
                // not held is overwritten by the next one.
                outKeys[n] = key;
                outObjects[n] = of[i];
                n += held;
            }
            // Cuts off the unused room, along with a rejected key that may stand just after the
            // last match.
            keys.resize(n);
            objects.resize(n);
            return;
        }
    }
    keys.reserve(static_cast<size_t>(std::min(nf, no)));
    objects.reserve(static_cast<size_t>(std::min(nf, no)));
    // Keys 3, 5, 5, 8 against 5, 8 give 5 and 8: the first 5 uses up the other side's, and the
    // second is passed over as smaller than 8.
    int i = 0;
    int j = 0;
    // The walk steps without branching on which side is behind; matches are the rare case.
    while (i < nf && j < no) {
        const int32_t x = kf[i];
        const int32_t y = ko[j];
        if (x == y) {
            keys.push_back(x);
            objects.push_back(of[i]);
            ++i;
            ++j;
            continue;
        }
        // The keys differ here, so exactly one of the two positions moves.
        i += static_cast<int>(x < y);
        j += static_cast<int>(y < x);
    }
}

} // namespace

// A null set sets no limit: the result is a copy of the other set, or an empty set when both are
// null. Both sets are sorted in place, so threads that share sets need them sorted beforehand.
std::unique_ptr<TCampaignRSArray> IntersectSorted(TCampaignRSArray* a, TCampaignRSArray* b,
                                                  TSetMembership* membership) {
    if (a == nullptr || b == nullptr) {
        return CopyRespondentSet(a != nullptr ? a : b);
    }
    a->Sort();
    b->Sort();
    // Objects come from the set with fewer entries, the first one on equal sizes. The choice is
    // made once for the whole set, so the entries of all campaigns come from the same side.
    const bool fromA = a->GetTotalCount() <= b->GetTotalCount();
    auto result = std::make_unique<TCampaignRSArray>(10, false, false);
    const TObjectArray& ia = a->CampaignIndex();
    const TObjectArray& ib = b->CampaignIndex();
    TEntryVector<int32_t> keys;
    TEntryVector<TModelObject*> objects;
    int pa = 0;
    int pb = 0;
    while (pa < ia.Count() && pb < ib.Count()) {
        const int32_t ca = ia.GetKey(pa);
        const int32_t cb = ib.GetKey(pb);
        if (ca < cb) {
            ++pa;
            continue;
        }
        if (cb < ca) {
            ++pb;
            continue;
        }
        const auto* sa = static_cast<const TObjectArray*>(ia.GetObject(pa));
        const auto* sb = static_cast<const TObjectArray*>(ib.GetObject(pb));
        // The side that supplies the entries goes first; bits are sought for the other side.
        IntersectCampaignArrays(fromA ? *sa : *sb, fromA ? *sb : *sa, membership, keys, objects);
        result->AddEntries(ca, keys.data(), objects.data(), static_cast<int>(keys.size()));
        ++pa;
        ++pb;
    }
    return result;
}

// Gives an empty vector when the work is too small to share, so the caller must test for that.
// Otherwise there is one place per pair, rows of Y leaves by columns of X leaves: with 3 X leaves,
// Y leaf 1 and X leaf 2 meet at 1 * 3 + 2 = 5. Places of total cells and of per-question nodes
// stay null.
std::vector<std::unique_ptr<TCampaignRSArray>> IntersectGridSets(const std::vector<TUnFolderTree*>& xLeaves,
                                                                 const std::vector<TUnFolderTree*>& yLeaves) {
    // Below this many keys tested in all, the threads would cost more than they save.
    constexpr int64_t SharedFrom = 262144;
    struct TPair {
        size_t At;
        TUnFolderTree* X;
        TUnFolderTree* Y;
    };
    std::vector<TPair> pairs;
    int64_t work = 0;
    for (size_t i = 0; i < yLeaves.size(); ++i) {
        for (size_t j = 0; j < xLeaves.size(); ++j) {
            TUnFolderTree* x = xLeaves[j];
            TUnFolderTree* y = yLeaves[i];
            if (x->Transposed || y->Transposed || CellClassFor(*x, *y) == TCellKind::Total) {
                continue;
            }
            pairs.push_back({i * xLeaves.size() + j, x, y});
            if (x->Respondents != nullptr && y->Respondents != nullptr) {
                // An intersection tests each key of its smaller side once, so the smaller count
                // measures its work. A pair with a null set is merely copied and adds nothing.
                work += std::min(x->Respondents->GetTotalCount(), y->Respondents->GetTotalCount());
            }
        }
    }
    std::vector<std::unique_ptr<TCampaignRSArray>> common;
    if (work < SharedFrom) {
        return common;
    }
    // Sorted and with their bits made beforehand, the sets are only read while the threads work.
    for (const auto* leaves : {&xLeaves, &yLeaves}) {
        for (TUnFolderTree* leaf : *leaves) {
            if (leaf->Respondents != nullptr) {
                leaf->Respondents->Sort();
            }
        }
    }
    // Bits are read of the larger side of each intersection (the X leaf's on equal sizes).
    std::vector<const TCampaignRSArray*> tested;
    for (const TPair& pair : pairs) {
        const TCampaignRSArray* y = pair.Y->Respondents.get();
        const TCampaignRSArray* x = pair.X->Respondents.get();
        if (x != nullptr && y != nullptr) {
            // This must follow the choice in IntersectSorted, which gets Y first and tests against
            // the bits of the other, larger set. Bits made for the wrong side would not be found,
            // and the slower walk would run.
            tested.push_back(y->GetTotalCount() <= x->GetTotalCount() ? x : y);
        }
    }
    // A leaf takes part in many pairs, and Prepare needs each set once.
    std::sort(tested.begin(), tested.end());
    tested.erase(std::unique(tested.begin(), tested.end()), tested.end());
    TSetMembership membership;
    membership.Prepare(tested);
    // Sized before the threads start, so that each writes to its own places while the vector stays
    // put.
    common.resize(xLeaves.size() * yLeaves.size());
    ParallelRanges(pairs.size(), 1, [&](size_t from, size_t to) {
        for (size_t p = from; p < to; ++p) {
            common[pairs[p].At] = IntersectSorted(pairs[p].Y->Respondents.get(), pairs[p].X->Respondents.get(),
                                                  &membership);
        }
    });
    return common;
}

// Differs from IntersectSorted in that the smaller set is left unsorted: its entries are looked up
// one by one in the larger, and the result receives them in the smaller set's order. Null sets are
// treated alike in both.
std::unique_ptr<TCampaignRSArray> IntersectRespondentSets(TCampaignRSArray* a, TCampaignRSArray* b) {
    if (a == nullptr || b == nullptr) {
        return CopyRespondentSet(a != nullptr ? a : b);
    }
    TCampaignRSArray* smaller = a->GetTotalCount() <= b->GetTotalCount() ? a : b;
    TCampaignRSArray* larger = smaller == a ? b : a;
    larger->Sort();
    auto result = std::make_unique<TCampaignRSArray>(10, false, false);
    // The flat index runs over all campaigns, and a null entry marks the end.
    for (int n = 0;; ++n) {
        TModelObject* entry = smaller->GetByFlatIndex(n);
        if (entry == nullptr) {
            break;
        }
        // The lookup uses the campaign and id the status itself carries, so the entries must be
        // statuses.
        TRespondentStatus* status = StatusOf(entry);
        if (larger->Contains(status->CampaignID, status->GetID())) {
            result->Add(status->CampaignID, status->GetID(), false, entry);
        }
    }
    return result;
}

namespace {

// Walks the statuses of a set in flat order with their campaign (looked up again only when the
// campaign id changes).
template <class F> void ForEachStatus(TCampaignRSArray& set, const ICrossTabSurveyView* survey, F&& f) {
    const TObjectArray& index = set.CampaignIndex();
    for (int c = 0; c < index.Count(); ++c) {
        const auto* statuses = static_cast<const TObjectArray*>(index.GetObject(c));
        const TModelObject* campaign = survey != nullptr ? survey->FindCampaign(index.GetKey(c)) : nullptr;
        for (int s = 0; s < statuses->Count(); ++s) {
            f(*StatusOf(statuses->GetObject(s)), campaign);
        }
    }
}

} // namespace

// Gives the sum, and through count the divisor for a mean: the number of values, or the sum of
// weights when weighted. Values 4 and 10 with weights 0.5 and 2 give 2 + 20 = 22 and a count of
// 2.5.
double SumCellValues(const TDrawingItem& item, TCampaignRSArray* respondents, const TCellValueSettings& settings,
                     TANOVATest* anova, double& count) {
    count = 0;
    double sum = 0;
    // The group is opened before the early return, so a cell without respondents still has its
    // group in the test.
    TStatVector* group = anova != nullptr ? &anova->AddGroup() : nullptr;
    if (respondents == nullptr || settings.Survey == nullptr) {
        return 0;
    }
    ForEachStatus(*respondents, settings.Survey, [&](TRespondentStatus& status, const TModelObject* campaign) {
        double value = 0;
        int code = 0;
        if (!settings.Survey->GetRespondentNumericValue(status, item, settings.DisplayedOnly, campaign, value, code) ||
            code != 0) {
            return;
        }
        if (group != nullptr) {
            // The test receives the value as answered, without its weight, in weighted cross tabs
            // too.
            group->Append(value);
        }
        if (!settings.Weighted) {
            sum += value;
            count += 1;
            return;
        }
        double first = 1;
        double second = 1;
        settings.Survey->GetRespondentWeight(status.CampaignID, status, settings.Scope, first, second);
        // The survey fills in two weights; the first applies when out-of-quota respondents are
        // included, the second when they are not.
        const double weight = settings.IncludeOutOfQuota ? first : second;
        sum += value * weight;
        count += weight;
    });
    return sum;
}

TCellStatistics ComputeCellStatistics(const TDrawingItem& item, TCampaignRSArray* respondents,
                                      const TCellValueSettings& settings) {
    TCellStatistics result;
    if (respondents == nullptr || settings.Survey == nullptr) {
        return result;
    }
    std::vector<double> values;
    double weights = 0;
    ForEachStatus(*respondents, settings.Survey, [&](TRespondentStatus& status, const TModelObject* campaign) {
        double value = 0;
        int code = 0;
        // Here a value counts whatever its code is, whereas SumCellValues skips those with a code
        // other than 0.
        if (!settings.Survey->GetRespondentNumericValue(status, item, settings.DisplayedOnly, campaign, value, code)) {
            return;
        }
        if (!settings.Weighted) {
            values.push_back(value);
            return;
        }
        double first = 1;
        double second = 1;
        settings.Survey->GetRespondentWeight(status.CampaignID, status, settings.Scope, first, second);
        const double weight = settings.IncludeOutOfQuota ? first : second;
        // The product is stored, so Sum below is already the weighted sum; the weights are added
        // up apart for the mean.
        values.push_back(value * weight);
        weights += weight;
    });
    if (values.empty()) {
        return result;
    }
    for (double v : values) {
        result.Sum += v;
    }
    // Weighted cells get a sum and a mean and keep the defaults for variance, deviation and
    // median. Weights that add up to 0 give a mean of 0 instead of a division by zero.
    if (settings.Weighted) {
        result.Mean = weights != 0 ? result.Sum / weights : 0;
        return result;
    }
    const size_t n = values.size();
    result.Mean = result.Sum / static_cast<double>(n);
    // With one value the divisor n - 1 would be 0, so variance and deviation keep their defaults.
    // Values 2, 4 and 9 have mean 5 and squares 9 + 1 + 16 = 26, hence a variance of 13.
    if (n >= 2) {
        double ss = 0;
        for (double v : values) {
            ss += (v - result.Mean) * (v - result.Mean);
        }
        result.Variance = ss / static_cast<double>(n - 1);
        result.StandardDeviation = std::sqrt(result.Variance);
    }
    // The median needs the values in order. An odd count takes the middle one; an even count takes
    // the mean of the middle two, so 1, 3, 4, 10 gives 3.5.
    std::sort(values.begin(), values.end());
    result.Median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return result;
}

bool IsCellVisible(const TCellTab& cell, bool showTotals, bool showSubTotals) {
    if (cell.Kind() == TCellKind::SubTotal || cell.Kind() == TCellKind::SubTotalNum) {
        return showSubTotals;
    }
    if (cell.IsTotal()) {
        return showTotals;
    }
    return true;
}

// No cells give -1, so that the result plus 1 is the number of columns in that case too.
int MaxCellX(const std::vector<TCellTab*>& cells) {
    int max = -1;
    for (const TCellTab* cell : cells) {
        max = std::max(max, cell->X);
    }
    return max;
}

// Rows are treated like the columns above, with -1 for no cells.
int MaxCellY(const std::vector<TCellTab*>& cells) {
    int max = -1;
    for (const TCellTab* cell : cells) {
        max = std::max(max, cell->Y);
    }
    return max;
}

} // namespace oxbrow
