// The computation of a dynamic cross tab: size limits, phase 1 (the unfolded trees of both axes)
// and phase 2 (head cells, grid with its total accumulators, result tables, hiding, sorting and
// the significance tests).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "Commun/CodePage.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "Commun/Utils.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/CrossTabWarnings.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "analysis/TableProperty.h"
#include "analysis/UnfoldedTrees.h"
#include "items/DrawingItem.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

namespace {

// Numbers handed to ThreadTextA for the default labels of the "No Answers" leaf, the closing
// sub-total and the closing total. An element's own NoAnswerLabel takes the place of the first one
// when it is not empty.
constexpr int TextNoAnswers = 46;
constexpr int TextSubtotal = 47;
constexpr int TextTotal = 48;

// Size limits, exceeded only by a greater value, never by an equal one. A table of 400 by 250
// leaves has exactly 100000 cells and so stays within the critical limit, yet it is above
// WarningCells and raises the warning. The critical values are tested both on the estimate before
// the computation and on the trees while they grow.
constexpr int CriticalCells = 100000;
constexpr int CriticalAxis = 4000;
constexpr int WarningAxis = 2000;
constexpr int WarningCells = 50000;
// Element id of the leaf AddAxisTotal appends: that leaf sums up several elements, so it cannot
// carry the id of one of them.
constexpr int32_t AxisTotalId = 999999;

using TClock = std::chrono::steady_clock;

// Formats the time since start as hours, minutes, seconds and milliseconds. The minutes and
// seconds wrap at 60 and the hours do not: 3723045 ms gives 1 hour, 62 % 60 = 2 minutes, 3723 % 60
// = 3 seconds and 45 ms, so "01:02:03.045".
std::string ElapsedText(TClock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

// Asks the unfolding view of the item first and falls back to its plain answers when that view is
// missing or returns no list. An item with neither view gives an empty collection, so it simply
// has no answer leaves. CountAxisLeaves and AddQuestionNode both call this with the same choice of
// resultItems; if they differed, the size estimate would no longer match the tree that is built.
std::unique_ptr<TObjectCollection> ShownAnswersOf(const TDrawingItem& item, bool resultItems) {
    const auto* unfold = dynamic_cast<const IUnfoldQuestionView*>(&item);
    if (unfold != nullptr) {
        std::unique_ptr<TObjectCollection> list = resultItems ? unfold->GetResultItems() : unfold->GetShownAnswers();
        if (list != nullptr) {
            return list;
        }
    }
    if (const auto* question = dynamic_cast<const IAnalysisQuestionView*>(&item)) {
        return question->GetAnswers();
    }
    return std::make_unique<TObjectCollection>(0);
}

// A null item is accepted: the cast of a null pointer gives null, and the result is false. The
// other predicates on items below rely on the same behaviour.
bool UsesClasses(const TDrawingItem* item) {
    const auto* variable = dynamic_cast<const IAnalysisVariableView*>(item);
    return variable != nullptr && variable->UsesClasses();
}

// The question whose answers carry codes: the item itself, or for an analysis variable over a
// single source question (a variable never carries the codes itself) that source; nullptr.
const TDrawingItem* CodedQuestionOf(const TDrawingItem* item) {
    // Follows the chain of single sources until a coded question is met. A variable over a
    // variable over a coded question is resolved at depth 2. The bound of 16 steps makes the loop
    // end even if the sources form a ring, in which case the result is nullptr as for an uncoded
    // item.
    for (int depth = 0; item != nullptr && depth < 16; ++depth) {
        const auto* unfold = dynamic_cast<const IUnfoldQuestionView*>(item);
        if (unfold != nullptr && unfold->IsCoded()) {
            return item;
        }
        const auto* variable = dynamic_cast<const IAnalysisVariableView*>(item);
        // With several sources there is no single question whose codes could stand for the
        // variable, so the search ends here instead of picking one of them.
        if (variable == nullptr || variable->SourceCount() != 1) {
            return nullptr;
        }
        item = variable->GetSource(0);
    }
    return nullptr;
}

bool IsCodedItem(const TDrawingItem* item) {
    return CodedQuestionOf(item) != nullptr;
}

bool IsOpenItem(const TDrawingItem* item) {
    const auto* question = dynamic_cast<const IAnalysisQuestionView*>(item);
    return question != nullptr && question->IsOpenQuestion();
}

bool AllowsRepeats(const TDrawingItem* item) {
    const auto* unfold = dynamic_cast<const IUnfoldQuestionView*>(item);
    return unfold != nullptr && unfold->AllowsRepeats();
}

// Whether a set holds no distinct respondent.
bool IsEmptySet(TCampaignRSArray* set) {
    // A missing set does not count as empty, so pruning keeps a leaf that was never given a set.
    // HideEmptyRowsAndColumns decides the other way for cells: there a missing set is empty.
    return set != nullptr && set->GetTotalCount() == 0;
}

// The unfolded tree of one axis, built per computation.
class TUnfoldedTreeBuilder {
public:
    // Keeps references to both collections and to the cross tab, so these must outlive the
    // builder. BuildUnfoldedTrees meets this with a builder local to the call.
    TUnfoldedTreeBuilder(const TObjectCollection& questions, const TObjectCollection& answers, TDynCrossTab& crossTab)
        : fQuestions(questions), fAnswers(answers), fCrossTab(crossTab) {}

    // Builds the tree of one axis, element by element, under a fresh root. One builder serves both
    // axes in turn: fAxisLeaves starts again at 0, while fOverallLeaves keeps the count of the
    // axis built before, which lets CheckLimits estimate the cells of the whole table during the
    // second call.
    std::unique_ptr<TUnFolderTree> BuildAxis(TDynCrossAxis& axis, bool prune) {
        fAxisLeaves = 0;
        fPrune = prune;
        auto root = std::make_unique<TRootUfTree>();
        for (int i = 0; i < axis.ChildCount(); ++i) {
            if (auto* element = dynamic_cast<TDynCrossElement*>(axis.ChildAt(i))) {
                AddElement(*element, *root);
            }
        }
        // The axis total comes last because it is the union of the bases of the grand-total
        // questions already in the tree. The unchecked cast needs the first child of an axis with
        // a grand total to be an element.
        if (axis.HasGrandTotal()) {
            AddAxisTotal(*static_cast<TDynCrossElement*>(axis.ChildAt(0)), *root);
        }
        fOverallLeaves += fAxisLeaves;
        return root;
    }

private:
    // Adds one question with its leaves, then recurses into the nested elements under each of its
    // children, and last makes the question's own set and its closing total. The closing total has
    // to come after the nesting: added earlier, it would be among the children and receive nested
    // questions itself.
    void AddElement(TDynCrossElement& element, TUnFolderTree& parent) {
        TQuestionUfTree& q = AddQuestionNode(element, parent);
        // Empty answers are dropped before anything is nested under them, which spares the work of
        // unfolding branches without respondents and keeps the leaf count low enough for large but
        // sparse tables to pass CheckLimits.
        if (fPrune && PruneEmpty(q)) {
            parent.RemoveChild(&q);
            return;
        }
        // Checked after each question node rather than once at the end, so that a nesting that
        // multiplies out too far is stopped while the tree is still of moderate size.
        CheckLimits();
        if (element.ChildCount() > 0) {
            // The children are listed once, before the nesting starts, and the nested elements are
            // then all placed below the same nodes, side by side when there are several.
            std::vector<TUnFolderTree*> children;
            for (int i = 0; i < q.ChildCount(); ++i) {
                children.push_back(q.Child(i));
            }
            for (int n = 0; n < element.ChildCount(); ++n) {
                auto* nested = dynamic_cast<TDynCrossElement*>(element.ChildAt(n));
                if (nested == nullptr) {
                    continue;
                }
                for (TUnFolderTree* child : children) {
                    // A child was counted as a leaf when it was added and stops being one when a
                    // nested question stays under it. Three answers and a "No Answers" leaf count
                    // 4; if each receives a nested question with two answers, "No Answers" and a
                    // sub-total, the count becomes 4 + 4 * (4 - 1) = 16, and the closing total
                    // makes it 17. A nested question that was pruned away leaves the child a leaf,
                    // so nothing is taken off.
                    const bool wasLeaf = child->IsLeaf();
                    AddElement(*nested, *child);
                    if (wasLeaf && !child->IsLeaf()) {
                        --fAxisLeaves;
                    }
                }
            }
        }
        if (element.Transposed) {
            // Counted per source question: the question's set is the parent answer's (the
            // element's under any other parent).
            TUnFolderTree* parentNode = q.ParentNode();
            q.Respondents = CopyRespondentSet(parentNode != nullptr && parentNode->Kind() == TUfKind::Answer
                                                  ? parentNode->Respondents.get()
                                                  : element.Respondents());
        } else {
            // The union of its answer and numeric children and, unless excluded, of its
            // "No Answers" child.
            std::vector<const TCampaignRSArray*> parts;
            // Only the children's own sets are read, so what is nested below an answer does not
            // change the union. A hidden "No Answers" child is still a child and must be left out
            // here through ExcludeNoAnswer.
            for (int i = 0; i < q.ChildCount(); ++i) {
                TUnFolderTree* child = q.Child(i);
                const bool counts = child->Kind() == TUfKind::Answer || child->Kind() == TUfKind::AnswerNum ||
                                    (child->Kind() == TUfKind::NoAnswer && !q.ExcludeNoAnswer);
                if (counts) {
                    parts.push_back(child->Respondents.get());
                }
            }
            q.Respondents = UnionRespondentSets(parts);
        }
        // The base is read by the axis total and by the cells of transposed elements.
        if (q.GrandTotal || q.Transposed || fCrossTab.HasTransposedElement()) {
            q.ComputeQuestionBase();
        }
        // A grand-total question gets no closing total of its own: its base goes into the single
        // total that AddAxisTotal puts at the end of the axis.
        if (!element.GrandTotal) {
            AddClosingTotal(q);
        }
    }

    // Makes the node of a question in a fixed order: copy the element's settings, hang the node
    // into the tree, make the answer leaves, place the respondents in them, sort by count, and add
    // the "No Answers" leaf. Each of the later steps reads what an earlier one left in the node.
    TQuestionUfTree& AddQuestionNode(TDynCrossElement& element, TUnFolderTree& parent) {
        auto owned = std::make_unique<TQuestionUfTree>();
        TQuestionUfTree& q = *owned;
        TDrawingItem* item = element.QuestionItem();
        q.Element = &element;
        q.Label = item != nullptr ? item->GetName() : element.Name;
        q.ImageSource = item != nullptr ? GetItemImageSource(*item) : std::string();
        q.ExcludeNoAnswer = element.ExcludeNoAnswer;
        q.DisplayType = element.EffectiveDisplayType();
        q.Transposed = element.Transposed;
        q.GrandTotal = element.GrandTotal;
        q.SingleValued = element.IsSingleValued();
        q.NumericClasses = UsesClasses(item);
        // Classes and transposed elements rule out crossing by value: both are shown through
        // answer leaves, so NumericValues stays false for them even when the element is in numeric
        // mode.
        q.NumericValues = element.EffectiveNumericMode() && !q.NumericClasses && !element.Transposed;
        q.SortDirection = element.SortDirection;
        q.SortKind = element.SortKind;
        q.QuestionItem = item;
        q.NoAnswerLabel = element.NoAnswerLabel;
        q.NoAnswerPosition = element.NoAnswerPosition;
        // Visibility is inherited downwards while building, so whatever is nested under a hidden
        // "No Answers" leaf is hidden too, including its sub-totals.
        q.Visible = parent.Visible;
        const TFilterScope scope = element.GetEffectiveScope(fCrossTab);
        q.Scope = scope.Scope;
        q.IncludeOutOfQuota = scope.IncludeOutOfQuota;
        q.DisplayedOnly = element.IsDisplayedOnly(fCrossTab);
        // The question's own set is the union of its children's, made once they are filled; until
        // then the respondents placed are read from the element's set (PlaceRespondents).
        q.ElementId = element.Id;
        q.FlagW = element.FlagW || q.DisplayType == 1 || q.DisplayType == 3 || q.DisplayType == 4;

        // Open texts are listed when the table crosses two axes or was asked to list them.
        // CountAxisLeaves repeats these conditions for its estimate, so a change here has to be
        // made there as well.
        const bool listsOpen = fCrossTab.Crossed || fCrossTab.ListOpenAnswers;
        const bool numericCrossed = q.NumericValues && listsOpen;
        // A typed number crossed by its values is placed by the value, not listed by its texts
        // (by its text, every respondent who typed a number would miss the numeric node).
        const bool openByResults = IsOpenItem(item) && listsOpen && !q.NumericClasses && !IsCodedItem(item) &&
                                   !element.Transposed && !numericCrossed;
        if (item != nullptr) {
            MapQuestionItems(*item, openByResults, q.NumericClasses || element.Transposed, numericCrossed,
                             AllowsRepeats(item), q);
        }
        // The node joins its parent before its leaves are made, since PlaceRespondents needs the
        // depth and the parent's set. The reference q stays valid after the move because only the
        // ownership of the object changes hands.
        parent.Add(std::move(owned));

        // A number crossed by value gets one leaf for the whole question in place of a leaf per
        // answer, and no "No Answers" leaf beside it.
        if (numericCrossed) {
            AddNumericNode(q, element);
        } else if (item != nullptr) {
            std::unique_ptr<TObjectCollection> list = ShownAnswersOf(*item, openByResults);
            std::vector<TDrawingItem*> answers;
            for (int i = 0; i < list->Count(); ++i) {
                if (auto* answer = dynamic_cast<TDrawingItem*>(list->ObjectAt(i))) {
                    answers.push_back(answer);
                }
            }
            // Sorting by name orders the answers before their nodes exist, while sorting by count
            // (SortKind 1) has to wait until the respondents are placed. A direction other than 1
            // or 2 leaves the listed order.
            if (element.SortKind == 2 && (element.SortDirection == 1 || element.SortDirection == 2)) {
                const bool ascending = element.SortDirection == 1;
                // By the names' letters: each stored name read in UTF-8 first.
                std::vector<std::pair<std::string, TDrawingItem*>> named;
                named.reserve(answers.size());
                for (TDrawingItem* answer : answers) {
                    named.emplace_back(MarkedToUTF8(answer->GetName()), answer);
                }
                // Both directions use a strict comparison, so answers with equal names compare as
                // equal and the stable sort keeps them in their listed order, ascending and
                // descending alike.
                std::stable_sort(named.begin(), named.end(), [ascending](const auto& a, const auto& b) {
                    const int c = CompareText(a.first, b.first);
                    return ascending ? c < 0 : c > 0;
                });
                for (size_t k = 0; k < named.size(); ++k) {
                    answers[k] = named[k].second;
                }
            }
            for (TDrawingItem* answer : answers) {
                AddAnswerNode(q, answer);
            }
        }
        // Needs the answer leaves in place, and has to precede both steps below: the sort by count
        // reads the sizes of the answers' sets, and the "No Answers" leaf copies the set of the
        // unanswered.
        PlaceRespondents(q);
        if (element.SortKind == 1 && (element.SortDirection == 1 || element.SortDirection == 2)) {
            SortAnswerNodes(q, element.SortDirection == 1);
        }
        if (!element.GrandTotal && !numericCrossed) {
            AddNoAnswerNode(q, element);
        }
        return q;
    }

    // The fields every leaf copies from its question node.
    static void CopyFromQuestion(const TQuestionUfTree& q, TUnFolderTree& node) {
        // Labels, items and respondent sets are not copied; each kind of leaf sets these itself.
        // Visible is copied as a starting value that AddNoAnswerNode then narrows.
        node.DisplayType = q.DisplayType;
        node.Transposed = q.Transposed;
        node.GrandTotal = q.GrandTotal;
        node.ElementId = q.ElementId;
        node.Scope = q.Scope;
        node.IncludeOutOfQuota = q.IncludeOutOfQuota;
        node.DisplayedOnly = q.DisplayedOnly;
        node.SingleValued = q.SingleValued;
        node.Visible = q.Visible;
    }

    // Adds a leaf for one answer and enters it in the question's mapping. The set is created right
    // away, so an answer nobody chose has an empty set instead of none and can be recognised as
    // empty by the pruning.
    void AddAnswerNode(TQuestionUfTree& q, TDrawingItem* answer) {
        auto node = std::make_unique<TAnswerUfTree>();
        CopyFromQuestion(q, *node);
        node->AnswerItem = answer;
        node->Label = answer->GetName();
        node->ImageSource = GetItemImageSource(*answer);
        node->EnsureRespondents();
        // From here on the tree owns the node and the local pointer is empty, which is why the
        // mapping works with the pointer Add returns.
        TUnFolderTree* added = q.Add(std::move(node));
        MapAnswerItems(answer, *added, &fAnswers, q);
        ++fAxisLeaves;
    }

    // The single leaf of a question crossed by value. It takes the question's label and picture
    // since it stands for no particular answer, and it is mapped with a null answer for the same
    // reason.
    void AddNumericNode(TQuestionUfTree& q, TDynCrossElement& element) {
        auto node = std::make_unique<TAnswerNumUfTree>();
        CopyFromQuestion(q, *node);
        node->Label = q.Label;
        node->ImageSource = q.ImageSource;
        node->QuestionItem = q.QuestionItem;
        node->NumericMode = element.EffectiveNumericMode();
        node->NumericValues = node->NumericMode;
        node->EnsureRespondents();
        TUnFolderTree* added = q.Add(std::move(node));
        MapAnswerItems(nullptr, *added, &fAnswers, q);
        ++fAxisLeaves;
    }

    // The leaf is made even when the element excludes it; it is then merely hidden. It still
    // counts in fAxisLeaves, while CountAxisLeaves leaves an excluded one out, so the count during
    // building can be higher than the estimate.
    void AddNoAnswerNode(TQuestionUfTree& q, TDynCrossElement& element) {
        auto node = std::make_unique<TNoAnswerUfTree>();
        CopyFromQuestion(q, *node);
        node->QuestionItem = q.QuestionItem;
        node->Label = element.NoAnswerLabel.empty() ? ThreadTextA(TextNoAnswers) : element.NoAnswerLabel;
        node->Position = element.NoAnswerPosition;
        node->Visible = q.Visible && !q.ExcludeNoAnswer;
        node->FlagW = q.FlagW;
        // A copy, so that later changes to the leaf's set do not reach the question's list of
        // unanswered respondents.
        node->Respondents = CopyRespondentSet(q.Unanswered.get());
        q.Add(std::move(node));
        ++fAxisLeaves;
    }

    // The keys (campaign id, status id) of an element's respondents, made once per element.
    const std::unordered_set<uint64_t>& SelectedKeys(const TDynCrossElement& element) {
        // A nested element is unfolded once under each answer of its parent, so its keys are
        // gathered at the first request and reused: with ten parent answers its set is read once.
        // An element without a set gets an empty key set, and nothing is selected through it. The
        // returned reference survives later insertions, since the map does not move its elements.
        auto [it, made] = fSelectedKeys.try_emplace(&element);
        if (made && element.Respondents() != nullptr) {
            const TCampaignRSArray& selected = *element.Respondents();
            // The flat index runs across the campaigns of the set, and the first null marks its
            // end.
            for (int n = 0;; ++n) {
                const auto* status = static_cast<const TRespondentStatus*>(selected.GetByFlatIndex(n));
                if (status == nullptr) {
                    break;
                }
                it->second.insert(StatusKey(status->CampaignID, status->GetID()));
            }
        }
        return it->second;
    }

    static uint64_t StatusKey(int32_t campaignId, int32_t statusId) {
        // The campaign id fills the upper 32 bits and the status id the lower ones: campaign 3
        // with status 7 gives 3 * 4294967296 + 7 = 12884901895. The conversion to unsigned 32 bits
        // first keeps a negative status id from spreading its sign into the upper half and mixing
        // up the campaigns.
        return (static_cast<uint64_t>(static_cast<uint32_t>(campaignId)) << 32) | static_cast<uint32_t>(statusId);
    }

    // The entries of the parent answer's set whose respondent the nested element selected, in the
    // parent's order.
    std::unique_ptr<TCampaignRSArray> SelectedWithin(const TCampaignRSArray& parentSet, bool entries,
                                                     const TDynCrossElement& element) {
        // Walks the parent's set and keeps what the element's keys contain, which gives the
        // intersection at the cost of one lookup per entry. If the element selected respondents 2,
        // 4 and 6 and the parent answer holds 1, 2 and 4, the result is 2 and 4.
        const std::unordered_set<uint64_t>& keys = SelectedKeys(element);
        auto within = std::make_unique<TCampaignRSArray>(10, false, false);
        for (int n = 0;; ++n) {
            TModelObject* entry = parentSet.GetByFlatIndex(n);
            if (entry == nullptr) {
                break;
            }
            // In a transposed parent an entry is not itself a status, and casting it as one would
            // read the wrong object; StatusOfEntry finds the respondent behind it.
            const TRespondentStatus* status = entries ? StatusOfEntry(entry) : static_cast<TRespondentStatus*>(entry);
            if (keys.count(StatusKey(status->CampaignID, status->GetID())) != 0) {
                // The entry itself is stored, not the status found for the comparison, so the
                // result has the same kind of entries as the parent's set and can be read with the
                // same flag.
                within->Add(status->CampaignID, status->GetID(), false, entry);
            }
        }
        return within;
    }

    // Hands the respondents of the question to the mapping that fills the answer leaves. A
    // question directly under the root takes its element's whole set; a nested one takes the part
    // that falls within its parent answer. The set is walked campaign by campaign.
    void PlaceRespondents(TQuestionUfTree& q) {
        // A nested question places the respondents of its parent answer that its own element
        // selected: none from another answer, none its filters leave out.
        TUnFolderTree* parent = q.ParentNode();
        const TCampaignRSArray* set = q.Element->Respondents();
        std::unique_ptr<TCampaignRSArray> within;
        // The sets of transposed nodes hold respondent-and-question entries.
        bool entries = false;
        if (q.Depth() > 1 && parent != nullptr && parent->Respondents != nullptr) {
            entries = parent->Transposed;
            within = SelectedWithin(*parent->Respondents, entries, *q.Element);
            set = within.get();
        }
        const ICrossTabSurveyView* survey = fCrossTab.Survey();
        int32_t campaignId = 0;
        const TModelObject* campaign = nullptr;
        bool first = true;
        // An empty index stands in for a missing set, so the loop below runs zero times without a
        // case of its own.
        const TObjectArray& index = set != nullptr ? set->CampaignIndex() : fEmptyIndex;
        for (int c = 0; c < index.Count(); ++c) {
            const auto* statuses = static_cast<const TObjectArray*>(index.GetObject(c));
            // A whole campaign is first offered to the mapping by answer columns, and its
            // respondents are gone through one by one only when that declines.
            // Respondent-and-question entries are not offered, because the columns are worked
            // through with plain statuses.
            if (!entries && survey != nullptr) {
                const int32_t key = index.GetKey(c);
                if (MapCampaignByAnswerColumns(*statuses, key, q, q.DisplayedOnly, survey, survey->FindCampaign(key))) {
                    continue;
                }
            }
            for (int s = 0; s < statuses->Count(); ++s) {
                TModelObject* entry = statuses->GetObject(s);
                auto* status = entries ? StatusOfEntry(entry) : static_cast<TRespondentStatus*>(entry);
                // The campaign is looked up again only when the id changes from one respondent to
                // the next. The flag is needed for the very first respondent: campaignId starts at
                // 0, and a campaign with id 0 would otherwise keep the null pointer.
                if (first || status->CampaignID != campaignId) {
                    campaignId = status->CampaignID;
                    campaign = survey != nullptr ? survey->FindCampaign(campaignId) : nullptr;
                    first = false;
                }
                MapRespondentAnswers(*status, q, q.DisplayedOnly, survey, campaign);
            }
        }
        // No respondent was mapped in this case. The leaves are still given a set, because
        // IsEmptySet takes a missing one as not empty and pruning would keep them.
        if (set == nullptr || set->GetTotalCount() == 0) {
            for (int i = 0; i < q.ChildCount(); ++i) {
                q.Child(i)->EnsureRespondents();
            }
        }
    }

    // The count to sort by. Display types that are not based on a count give 0 for every answer;
    // all answers of a question share its display type, so all compare as equal and their order
    // stays as it was.
    static double SortValue(const TUnFolderTree& node) {
        const uint8_t type = node.DisplayType;
        if (type == 0 || type == 3 || type == 4 || type >= 10 || node.Respondents == nullptr) {
            return 0;
        }
        return node.Respondents->GetTotalCount();
    }

    // Exchanges neighbouring answers until a pass makes no exchange. Only the positions that hold
    // answers take part, so children of another kind keep their place. Counts of 5, 2 and 9 sorted
    // upwards become 2, 5, 9 in the first pass, and the second pass ends the loop. The strict
    // comparison keeps equal counts in order and is also what makes the loop end.
    static void SortAnswerNodes(TQuestionUfTree& q, bool ascending) {
        std::vector<int> positions;
        for (int i = 0; i < q.ChildCount(); ++i) {
            if (q.Child(i)->Kind() == TUfKind::Answer) {
                positions.push_back(i);
            }
        }
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (size_t k = 0; k + 1 < positions.size(); ++k) {
                const double a = SortValue(*q.Child(positions[k]));
                const double b = SortValue(*q.Child(positions[k + 1]));
                if (ascending ? b < a : b > a) {
                    // The children change places while the list of positions stays the same, so
                    // the positions remain valid for the comparisons that follow.
                    q.SwapChildren(positions[k], positions[k + 1]);
                    swapped = true;
                }
            }
        }
    }

    // Appends the leaf that closes the question: a total directly under the root, a sub-total
    // anywhere deeper. The leaf is made even when the table does not show totals, because
    // BuildGrid adds up the cells when it reaches such a leaf; without it the percentages would
    // have no denominator.
    void AddClosingTotal(TQuestionUfTree& q) {
        TUnFolderTree* parent = q.ParentNode();
        const TTableProperty* table = fCrossTab.GetTableProperty();
        std::unique_ptr<TUnFolderTree> node;
        if (parent != nullptr && parent->Kind() == TUfKind::Root) {
            node = std::make_unique<TTotalUfTree>();
            node->Label = ThreadTextA(TextTotal);
            // The total of a question crossed by value stays hidden, as the only leaf beside it
            // already covers the whole question.
            node->Visible = table != nullptr && table->ShowTotals && q.Visible && !q.NumericValues && !q.GrandTotal;
            node->QuestionItem = q.QuestionItem;
        } else {
            node = std::make_unique<TSubTotalUfTree>();
            node->Label = ThreadTextA(TextSubtotal);
            node->Visible = table != nullptr && table->ShowSubTotals && q.Visible;
            if (parent != nullptr && parent->Kind() == TUfKind::Answer) {
                node->AnswerItem = parent->AnswerItem;
            } else if (parent != nullptr && parent->Kind() == TUfKind::NoAnswer) {
                node->QuestionItem = parent->QuestionItem;
            } else {
                // A nested question can be closed only under an answer or a "No Answers" leaf.
                // Under another kind, such as the leaf of a number crossed by value, there is no
                // item the sub-total could refer to, and the computation stops with this
                // exception.
                throw Exception("Parent is not AnswerUft or NoANswerUft");
            }
        }
        node->DisplayType = q.DisplayType;
        node->DisplayedOnly = q.DisplayedOnly;
        node->IncludeOutOfQuota = q.IncludeOutOfQuota;
        node->Transposed = q.Transposed;
        node->GrandTotal = q.GrandTotal;
        node->ElementId = q.ElementId;
        node->SingleValued = q.SingleValued;
        node->Scope = q.Scope;
        // The set is shared with the question, not copied, so a change made through one of the two
        // shows in the other.
        node->Respondents = q.Respondents;
        if (node->Respondents == nullptr) {
            node->Respondents = CopyRespondentSet(nullptr);
        }
        q.Add(std::move(node));
        ++fAxisLeaves;
    }

    // Appends the one total of an axis whose elements share a grand total. Display type and filter
    // scope come from the first element and so apply to the total as a whole.
    void AddAxisTotal(TDynCrossElement& first, TUnFolderTree& root) {
        const TTableProperty* table = fCrossTab.GetTableProperty();
        auto node = std::make_unique<TTotalUfTree>();
        node->Label = ThreadTextA(TextTotal);
        node->Visible = table != nullptr && table->ShowTotals;
        node->DisplayType = first.EffectiveDisplayType();
        const TFilterScope scope = first.GetEffectiveScope(fCrossTab);
        node->Scope = scope.Scope;
        node->IncludeOutOfQuota = scope.IncludeOutOfQuota;
        node->Transposed = false;
        node->GrandTotal = true;
        node->ElementId = AxisTotalId;
        node->SingleValued = root.SingleValued;
        std::vector<const TCampaignRSArray*> parts;
        for (int i = 0; i < root.ChildCount(); ++i) {
            TUnFolderTree* child = root.Child(i);
            // The base of each grand-total question is added up, not its set of answered
            // respondents. AddElement has computed these bases before, since it does so for any
            // question marked GrandTotal.
            if (child->Kind() == TUfKind::Question && child->GrandTotal) {
                parts.push_back(static_cast<TQuestionUfTree*>(child)->Base.get());
            }
        }
        std::unique_ptr<TCampaignRSArray> set = UnionRespondentSets(parts);
        node->Respondents = std::move(set);
        root.Add(std::move(node));
    }

    void CheckLimits() const {
        const int a = fAxisLeaves;
        const int o = fOverallLeaves;
        // The product is formed in 64 bits so that it cannot overflow before it is compared.
        // During the first axis the other factor is 1, so there the axis limit decides first. With
        // 200 leaves on the first axis, 500 on the second give 100000 cells and pass, and 501 give
        // 100200 and stop the computation.
        if (static_cast<int64_t>(std::max(1, a)) * std::max(1, o) > CriticalCells || a > CriticalAxis) {
            throw TTCDCriticalLimitException();
        }
    }

    // Removes the empty children of the node (last first); true when all of them were empty.
    bool PruneEmpty(TUnFolderTree& node) {
        // Runs on a question before anything is nested under it, so the children it removes are
        // leaves that were each counted once in fAxisLeaves. Going from the last child to the
        // first keeps the indexes still to be visited unchanged by a removal.
        if (node.IsLeaf()) {
            return IsEmptySet(node.Respondents.get());
        }
        bool allEmpty = true;
        for (int i = node.ChildCount() - 1; i >= 0; --i) {
            TUnFolderTree* child = node.Child(i);
            if (PruneEmpty(*child)) {
                node.RemoveChild(child);
                --fAxisLeaves;
            } else {
                allEmpty = false;
            }
        }
        return allEmpty;
    }

    const TObjectCollection& fQuestions;
    const TObjectCollection& fAnswers;
    TDynCrossTab& fCrossTab;
    // Stands in for the campaign index of a missing set in PlaceRespondents.
    TObjectArray fEmptyIndex{0, 1, false, false};
    std::unordered_map<const TDynCrossElement*, std::unordered_set<uint64_t>> fSelectedKeys;
    // Leaves of the axis under construction, kept up to date on adding, pruning and nesting.
    int fAxisLeaves = 0;
    // Leaves of the axes already finished; 0 while the first one is built.
    int fOverallLeaves = 0;
    bool fPrune = false;
};

// Removes the empty subtrees (last child first) without leaf counting; true when the node is empty.
bool PruneTree(TUnFolderTree& node) {
    // Works on the finished tree, where nested questions and closing totals exist, and so also
    // removes answers whose whole nested branch is empty. The node passed in is never removed
    // itself, only reported; for the root that result is not used.
    if (node.IsLeaf()) {
        return IsEmptySet(node.Respondents.get());
    }
    bool allEmpty = true;
    for (int i = node.ChildCount() - 1; i >= 0; --i) {
        TUnFolderTree* child = node.Child(i);
        if (PruneTree(*child)) {
            node.RemoveChild(child);
        } else {
            allEmpty = false;
        }
    }
    return allEmpty;
}

// Inner nodes are visible exactly when a child is.
bool PropagateVisibility(TUnFolderTree& node) {
    if (node.IsLeaf()) {
        return node.Visible;
    }
    bool any = false;
    for (int i = 0; i < node.ChildCount(); ++i) {
        // The recursive call stands before the "or" on purpose: the other way round, the first
        // visible child would end the evaluation and the subtrees after it would keep outdated
        // flags.
        any = PropagateVisibility(*node.Child(i)) || any;
    }
    node.Visible = any;
    return any;
}

// Needs the indexes in ascending order and erases from the highest down, so an erased element does
// not shift those still to be erased. Erasing 1 and 3 from five values removes the fourth first
// and then the second. Indexes outside the row are skipped.
void EraseIndexes(std::vector<double>& row, const std::vector<int>& indexes) {
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (*it >= 0 && *it < static_cast<int>(row.size())) {
            row.erase(row.begin() + *it);
        }
    }
}

// Turns the stored texts into numbers and leaves out those that are none. The sort is by number,
// which puts 9 before 10, and both EraseIndexes and the binary search in CompactResultTables
// depend on that order.
std::vector<int> ParseIndexes(const TStringList& list) {
    std::vector<int> indexes;
    for (const std::string& text : list) {
        int32_t value = 0;
        if (TryStrToInt(text, value)) {
            indexes.push_back(value);
        }
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

bool IsFirstNumeric(const TDynCrossAxis& axis) {
    const auto* element = axis.ChildCount() > 0 ? dynamic_cast<const TDynCrossElement*>(axis.ChildAt(0)) : nullptr;
    return element != nullptr && element->IsNumeric();
}

const TDynCrossElement* FirstChildElement(const TDynCrossAxis& axis) {
    return axis.ChildCount() > 0 ? dynamic_cast<const TDynCrossElement*>(axis.ChildAt(0)) : nullptr;
}

} // namespace

// ---- Entry point and limits ----

TTableProperty* TDynCrossTab::GetTableProperty() const {
    // Null when the stored property is missing or of another type; the code that builds totals
    // takes that as totals not shown.
    return dynamic_cast<TTableProperty*>(fTableProperty.get());
}

// Null for a test that is missing, of another type or switched off, so the caller can use the
// pointer alone to decide whether to gather data for it.
TStatisticalTest* TDynCrossTab::FindActiveTest(std::string_view className) const {
    auto* test = dynamic_cast<TStatisticalTest*>(fTests->FindByKey(className));
    return test != nullptr && test->Active ? test : nullptr;
}

// Runs the whole computation, or only the second phase when the trees are ready (State 2). The
// size is estimated first. A warning goes to the caller if wanted, before anything has been
// computed, so the caller can ask again with raiseWarnings off. The log returned is the one
// written by ComputeCells.
void TDynCrossTab::Compute(std::string& log, int32_t filterId, const TObjectCollection* questionItems,
                           const TObjectCollection* answerItems, bool raiseWarnings) {
    log.clear();
    if (State == 2) {
        ComputeCells(questionItems, answerItems);
        log = Log;
        return;
    }
    try {
        CheckCrossTabLimits();
    } catch (const TTCDWarningLimitException&) {
        if (raiseWarnings) {
            throw;
        }
    } catch (const TTCDCriticalLimitException&) {
        // A table estimated as too large is not refused at once: with empty rows and columns
        // hidden on both axes the builder prunes while it unfolds, and the real table may fit. The
        // setting stays changed after the call.
        HideSetting = 1;
    }
    try {
        ComputeCrossTab(filterId, questionItems, answerItems);
        ComputeCells(questionItems, answerItems);
    } catch (const TTCDCriticalLimitException&) {
        // Stopped as too large: no phase times, and none of an earlier run.
        ReleaseTrees();
        // The caller sees no exception in this case, only a state other than 3 and an empty log.
        State = 1;
        Log.clear();
    }
    log = Log;
}

// Estimates the leaves of an axis without unfolding it: the answers of an element plus its "No
// Answers", multiplied by the leaves nested below. Four answers with "No Answers" make 5, and a
// nested question with two answers and "No Answers" makes 3, together 15. Totals and sub-totals
// are not part of the estimate. A node that is not an element, such as the axis itself, gives the
// sum of its children.
int TDynCrossTab::CountAxisLeaves(const TDynCrossTree& node) const {
    const auto* element = dynamic_cast<const TDynCrossElement*>(&node);
    if (element == nullptr) {
        int sum = 0;
        for (int i = 0; i < node.ChildCount(); ++i) {
            sum += CountAxisLeaves(*node.ChildAt(i));
        }
        return sum;
    }
    int n = 0;
    if (const TDrawingItem* item = element->QuestionItem()) {
        // As the builder lists them: the result items of an open question in a table that crosses
        // or lists open answers, unless its typed numbers are crossed by value.
        const bool listsOpen = Crossed || ListOpenAnswers;
        const bool numericCrossed =
            listsOpen && element->EffectiveNumericMode() && !UsesClasses(item) && !element->Transposed;
        const bool openByResults = IsOpenItem(item) && listsOpen && !UsesClasses(item) &&
                                   !IsCodedItem(item) && !element->Transposed && !numericCrossed;
        n = ShownAnswersOf(*item, openByResults)->Count();
    }
    n += element->ExcludeNoAnswer ? 0 : 1;
    if (element->ChildCount() == 0) {
        return n;
    }
    // An element crossed by value has no answers that could be multiplied by what is nested under
    // it, so it adds nothing here.
    if (element->IsNumeric()) {
        return 0;
    }
    int result = 0;
    for (int i = 0; i < element->ChildCount(); ++i) {
        const int nested = CountAxisLeaves(*element->ChildAt(i));
        // The multiplication is done as repeated addition so that it can stop once the critical
        // axis size is reached; deep nestings would otherwise grow far beyond what an int can
        // hold.
        for (int k = 0; k < n; ++k) {
            result += nested;
            if (result >= CriticalAxis) {
                return result;
            }
        }
    }
    return result;
}

// Throws for the first limit exceeded. The critical limits are tested before the warnings, so a
// warning always means the table can still be computed. A table of 300 by 200 passes both axis
// limits and raises the cell warning with 60000 cells.
void TDynCrossTab::CheckCrossTabLimits() const {
    const int r = CountAxisLeaves(*fXAxis);
    const int c = CountAxisLeaves(*fYAxis);
    if (static_cast<int64_t>(r) * c > CriticalCells || r > CriticalAxis || c > CriticalAxis) {
        throw TTCDCriticalLimitException();
    }
    if (r > WarningAxis) {
        throw TTCDWarningLimitException("TCD Row number exceded warning value : " + IntToStr(WarningAxis));
    }
    if (c > WarningAxis) {
        throw TTCDWarningLimitException("TCD Column number exceded warning value : " + IntToStr(WarningAxis));
    }
    // An empty axis counts as one row or column here, so that a table with a single axis is
    // measured by its length instead of giving a product of 0.
    if (static_cast<int64_t>(std::max(1, r)) * std::max(1, c) > WarningCells) {
        throw TTCDWarningLimitException("TCD Cell number exceded warning value : " + IntToStr(WarningCells));
    }
}

// ---- Phase 1 ----

void TDynCrossTab::CollectComputationItems(const TObjectCollection* questionItems,
                                           const TObjectCollection* answerItems, TObjectCollection& questions,
                                           TObjectCollection& answers) const {
    // The caller's lists are used only when both are given; with one of them missing the other is
    // ignored and the survey is asked. CollectItems runs in either case.
    if (questionItems != nullptr && answerItems != nullptr) {
        for (int i = 0; i < questionItems->Count(); ++i) {
            questions.Add(questionItems->KeyAt(i), questionItems->ObjectAt(i));
        }
        for (int i = 0; i < answerItems->Count(); ++i) {
            answers.Add(answerItems->KeyAt(i), answerItems->ObjectAt(i));
        }
    } else if (fSurvey != nullptr) {
        fSurvey->CollectAnalysisItems(questions, answers);
    }
    CollectItems(questions, answers);
}

// First phase: gathers the items, unfolds both axes and prunes them. It ends in State 2, which is
// what ComputeCells requires. The filter id stays in effect across both phases and is reset to -1
// at the end of the second.
void TDynCrossTab::ComputeCrossTab(int32_t filterId, const TObjectCollection* questionItems,
                                   const TObjectCollection* answerItems) {
    FilterIdInEffect = filterId;
    TObjectCollection questions(0);
    TObjectCollection answers(0);
    CollectComputationItems(questionItems, answerItems, questions, answers);
    BuildUnfoldedTrees(questions, answers);
    PruneEmptyBranches();
    State = 2;
}

void TDynCrossTab::BuildUnfoldedTrees(const TObjectCollection& questions, const TObjectCollection& answers) {
    fResults->XTree.reset();
    fResults->YTree.reset();
    // The same builder is used for both axes on purpose, since it carries the leaf count of X into
    // the cell limit applied to Y.
    TUnfoldedTreeBuilder builder(questions, answers, *this);
    // HideSetting 1 hides empty rows and columns, 2 columns only and 3 rows only, so the X tree is
    // pruned for 1 and 2 and the Y tree for 1 and 3. The other methods of this class that test the
    // setting use the same meaning.
    fResults->XTree = builder.BuildAxis(*fXAxis, HideSetting == 1 || HideSetting == 2);
    fResults->YTree = builder.BuildAxis(*fYAxis, HideSetting == 1 || HideSetting == 3);
    fResults->XTree->NumberLeaves();
    fResults->YTree->NumberLeaves();
}

// The builder prunes each question before its nested ones are attached, so a second pass over the
// finished trees is needed for branches that turned out empty only later.
void TDynCrossTab::PruneEmptyBranches() {
    if ((HideSetting == 1 || HideSetting == 3) && fResults->YTree != nullptr) {
        PruneTree(*fResults->YTree);
    }
    if ((HideSetting == 1 || HideSetting == 2) && fResults->XTree != nullptr) {
        PruneTree(*fResults->XTree);
    }
    if (fResults->XTree != nullptr) {
        // Removed leaves leave gaps in the numbering, and BuildHeads derives the positions of the
        // heads from LeafIndex, so the leaves are numbered again.
        fResults->XTree->NumberLeaves();
    }
    if (fResults->YTree != nullptr) {
        fResults->YTree->NumberLeaves();
    }
}

// Heads and cells refer to nodes of these trees by plain pointers. Whatever still follows such a
// pointer, like the percentages of a frequency table, must have run before this call.
void TDynCrossTab::ReleaseTrees() {
    fResults->XTree.reset();
    fResults->YTree.reset();
    fXAxis->ClearResults();
    fYAxis->ClearResults();
}

void TDynCrossTab::ReleaseComputation() {
    fResults->ReleaseCells();
    fXAxis->ClearResults();
    fYAxis->ClearResults();
    State = 0;
}

// ---- Phase 2 ----

void TDynCrossTab::ComputeCells(const TObjectCollection* /*questionItems*/, const TObjectCollection* /*answerItems*/) {
    // Without finished trees there is nothing to compute. State 3 is refused as well, because the
    // trees were released at the end of the last run.
    if (State != 2) {
        return;
    }
    LogUnfoldedTrees();
    auto start = TClock::now();
    BuildCells();
    LogHeads();
    LogCells();
    std::string log = " Constructalltable :" + ElapsedText(start);
    // The active tests are emptied before BuildResultTables, which fills them with counts, groups
    // and points while it goes through the cells; a later reset would lose that data.
    for (int i = 0; i < fTests->Count(); ++i) {
        if (auto* test = dynamic_cast<TStatisticalTest*>(fTests->ObjectAt(i)); test != nullptr && test->Active) {
            test->Reset();
        }
    }
    start = TClock::now();
    BuildResultTables();
    if (!Crossed) {
        BuildFrequencyStatistics();
    }
    log += " resultarray:" + ElapsedText(start);
    // The order matters: CompactResultTables compares the tables with the full grid, so the grid
    // may lose its hidden cells only afterwards. The tests then drop the same rows and columns,
    // and the sort that follows works on positions without gaps.
    if (HideSetting != 0) {
        CompactResultTables();
        DeleteHiddenCells();
        DropHiddenFromTests();
    }
    SortResultsByValue();
    // Last, because the tests work on data from which hidden rows and columns are gone and whose
    // groups follow the sorted order.
    RunTests();
    Log = log;
    FilterIdInEffect = -1;
    // The hidden indexes refer to the grid as it was before the deletion and have been applied by
    // now; kept, they would point to the wrong rows in the next run.
    fResults->HiddenX.clear();
    fResults->HiddenY.clear();
    State = 3;
    ReleaseTrees();
}

void TDynCrossTab::LogUnfoldedTrees() const {
    // Leaves before any text is put together, as these dumps grow with the size of the table.
    if (!TLogUtil::IsEnabled(TLogLevel::Debug)) {
        return;
    }
    std::string text = "==========XUnfolderTre=========\n";
    const std::function<void(TUnFolderTree*, std::string&)> dump = [&](TUnFolderTree* node, std::string& out) {
        out += std::string(static_cast<size_t>(node->Depth() + 1), '\t') + "-Name:" + node->Label + "\n";
        for (int i = 0; i < node->ChildCount(); ++i) {
            dump(node->Child(i), out);
        }
    };
    if (fResults->XTree != nullptr) {
        dump(fResults->XTree.get(), text);
    }
    text += "==========YUnfolderTre=========\n";
    if (fResults->YTree != nullptr) {
        dump(fResults->YTree.get(), text);
    }
    TLogUtil::Log(TLogLevel::Debug, text);
}

void TDynCrossTab::LogHeads() const {
    if (!TLogUtil::IsEnabled(TLogLevel::Debug)) {
        return;
    }
    std::string text;
    const auto dump = [&text](const char* title, const std::vector<std::unique_ptr<TCellTab>>& heads) {
        text += title;
        for (const auto& head : heads) {
            text += "Name:" + head->Name + " | ColName:" + head->ColName + " | LineName:" + head->LineName +
                    " | X:" + IntToStr(head->X) + " | Y:" + IntToStr(head->Y) + "\n";
        }
    };
    dump("==========XHeads=========\n", fResults->XHeads);
    dump("==========YHeads=========\n", fResults->YHeads);
    TLogUtil::Log(TLogLevel::Debug, text);
}

void TDynCrossTab::LogCells() const {
    if (!TLogUtil::IsEnabled(TLogLevel::Debug)) {
        return;
    }
    std::string text;
    for (const std::vector<TCellTab*>& row : fResults->Grid) {
        std::string cells;
        for (const TCellTab* cell : row) {
            if (!cells.empty()) {
                cells += ",";
            }
            cells += cell->ColName + cell->LineName;
        }
        text += "[ " + cells + " ]\n";
    }
    TLogUtil::Log(TLogLevel::Debug, text);
}

void TDynCrossTab::BuildCells() {
    // Heads and grid both read the same visible leaves, so their positions agree. When
    // HideEmptyRowsAndColumns hides leaves it builds the heads of that axis again, while the grid
    // stays whole until DeleteHiddenCells.
    BuildHeads(true);
    BuildHeads(false);
    BuildGrid();
    if (HideSetting != 0) {
        HideEmptyRowsAndColumns();
    }
}

// Walks the tree from the root and makes a head for each visible answer, number, "No Answers",
// sub-total or total node. Question nodes make no head and take up no level, so the heads of
// nested answers stand directly below those of their parent answers.
void TDynCrossTab::BuildHeads(bool xAxis) {
    std::vector<std::unique_ptr<TCellTab>>& heads = xAxis ? fResults->XHeads : fResults->YHeads;
    heads.clear();
    TUnFolderTree* root = xAxis ? fResults->XTree.get() : fResults->YTree.get();
    if (root == nullptr) {
        return;
    }
    // Hidden leaves passed so far in the walk. Subtracted from the leaf number it gives the
    // position among the visible leaves: with leaf 1 of 0 to 3 hidden, leaf 3 is placed at 3 - 1 =
    // 2.
    int hidden = 0;
    const std::function<void(TUnFolderTree*, int)> walk = [&](TUnFolderTree* node, int level) {
        TCellKind kind = TCellKind::Head;
        bool makes = false;
        switch (node->Kind()) {
        case TUfKind::SubTotal:
            makes = node->Visible;
            kind = TCellKind::SubTotalHead;
            hidden += node->Visible ? 0 : 1;
            break;
        case TUfKind::Total:
            makes = node->Visible;
            kind = TCellKind::TotalHead;
            hidden += node->Visible ? 0 : 1;
            break;
        case TUfKind::Answer:
        case TUfKind::AnswerNum:
        case TUfKind::NoAnswer:
            makes = node->Visible;
            // A hidden answer that has children is not counted itself; its hidden leaves are
            // counted when the walk reaches them, and counting both would shift the following
            // heads too far.
            hidden += !node->Visible && node->IsLeaf() ? 1 : 0;
            break;
        default:
            break;
        }
        int childLevel = level;
        if (makes) {
            auto head = std::make_unique<TCellTab>(kind);
            head->Name = node->Label;
            const int position = node->LeafIndex - hidden;
            // On the X axis the position runs along X and the nesting level along Y; on the Y axis
            // the two are exchanged.
            head->X = xAxis ? position : level;
            head->Y = xAxis ? level : position;
            if (xAxis && node->Kind() == TUfKind::Answer) {
                head->Image = node->ImageSource;
            }
            if (xAxis && node->Kind() == TUfKind::NoAnswer) {
                const TUnFolderTree* parent = node->ParentNode();
                const TUnFolderTree* grand = parent != nullptr ? parent->ParentNode() : nullptr;
                head->Key = grand != nullptr ? IntToStr(grand->ElementId) : std::string();
            }
            // Used for heads of both axes, despite its name.
            head->XNode = node;
            heads.push_back(std::move(head));
            childLevel = level + 1;
        }
        for (int i = 0; i < node->ChildCount(); ++i) {
            walk(node->Child(i), childLevel);
        }
    };
    walk(root, 0);
}

// Makes a cell for each pair of leaves, hidden ones included, and links it to its row, column and
// grand total. Cells wait in a pending list for their row and one for their column; a total leaf
// takes the waiting cells into an accumulator and empties the list. With columns A, B, "No
// Answers" and Total, three cells wait when the Total is reached, and they become its cells and
// members.
void TDynCrossTab::BuildGrid() {
    TCrossTabResults& r = *fResults;
    r.Grid.clear();
    r.HiddenCells.clear();
    r.Cells.clear();
    r.Totals.clear();
    const std::vector<TUnFolderTree*> xLeaves = r.XTree->AllLeaves();
    const std::vector<TUnFolderTree*> yLeaves = r.YTree->AllLeaves();
    const size_t nx = xLeaves.size();
    struct TPending {
        TCellTab* Cell;
        int Index;
    };
    std::vector<std::vector<TPending>> columnPending(nx);
    std::vector<TCellTotal*> xAccumulators(nx, nullptr);
    // The accumulators are owned by the results and each is allocated on its own, so the plain
    // pointers kept in the cells stay valid while the list grows.
    const auto newTotal = [&r]() {
        r.Totals.push_back(std::make_unique<TCellTotal>());
        return r.Totals.back().get();
    };
    // The sets of the cells a closing accumulator takes (its members), reserved before they are
    // appended. Unweighted, the accumulator's set is complete once closed and the total cell shares
    // it; weighted, the accumulator's set is left for the weighted counting to fill with distinct
    // respondents, and the total cell takes the same union of its members' sets on its own, so that
    // a total is empty exactly when the cells it adds up are.
    std::vector<const TCampaignRSArray*> appended;
    const auto closeAccumulator = [this, &appended](TCellTotal& acc, TCellTab& cell) {
        std::shared_ptr<TCampaignRSArray> target = acc.Respondents;
        if (Weighted) {
            target = std::make_shared<TCampaignRSArray>(10, false, false);
        }
        target->Reserve(appended);
        for (const TCampaignRSArray* set : appended) {
            target->AddAll(set, false);
        }
        cell.Respondents = std::move(target);
    };
    // Whether a pending cell's set belongs in a total on a (sub-total or not) leaf.
    const auto belongs = [](const TPending& p, bool subTotalLeaf) {
        // On an ordinary leaf the sub-totals would count the answers beside them a second time and
        // are left out. Along a sub-total leaf the cells are sub-totals themselves, so these are
        // the ones to add. Index -1 marks a cell that is linked to the total but not added.
        return p.Index != -1 && (subTotalLeaf ? p.Cell->IsSubTotalKind() : !p.Cell->IsSubTotalKind());
    };
    // The leaves' sets stay as they are while the grid is built.
    TSetMembership membership;
    // The common respondents of the pairs are computed ahead, row by row: with 5 X leaves, the
    // pair in row 2 and column 3 is entry 2 * 5 + 3 = 13. If the list comes back empty, CreateCell
    // receives no prepared set.
    std::vector<std::unique_ptr<TCampaignRSArray>> common = IntersectGridSets(xLeaves, yLeaves);
    int gridRow = 0;
    for (size_t i = 0; i < yLeaves.size(); ++i) {
        TUnFolderTree* y = yLeaves[i];
        std::vector<TPending> rowPending;
        std::vector<TCellTab*> row;
        if (i == 0) {
            for (size_t j = 0; j < nx; ++j) {
                xAccumulators[j] = newTotal();
            }
        }
        int gridColumn = 0;
        for (size_t j = 0; j < nx; ++j) {
            TUnFolderTree* x = xLeaves[j];
            const bool visible = x->Visible && y->Visible;
            // A visible cell gets its place in the shown grid, a hidden one the plain numbers of
            // its leaves. Hidden cells are made all the same, since they take part in the totals.
            r.Cells.push_back(CreateCell(*x, *y, visible ? gridRow : static_cast<int>(i),
                                         visible ? gridColumn : static_cast<int>(j), &membership,
                                         common.empty() ? nullptr : std::move(common[i * nx + j])));
            TCellTab* cell = r.Cells.back().get();
            if (visible) {
                row.push_back(cell);
                ++gridColumn;
            } else {
                r.HiddenCells.push_back(cell);
            }
            if (!cell->IsTotal()) {
                // Where two sub-totals cross, or the cell is kept out of totals, the cell still
                // waits in both lists: it needs its links to the totals for percentages, but its
                // respondents must not be added.
                const int index = (x->IsSubTotal() && y->IsSubTotal()) || cell->KeptOutOfTotals ? -1 : 1;
                rowPending.push_back({cell, index});
                columnPending[j].push_back({cell, index});
                continue;
            }
            if (x->IsTotalKind()) {
                // Closes the grid row.
                TCellTotal* acc = newTotal();
                appended.clear();
                for (const TPending& p : rowPending) {
                    p.Cell->Totals[TotalY] = acc;
                    acc->Cells.push_back(p.Cell);
                    if (belongs(p, y->IsSubTotal()) && p.Cell->Respondents != nullptr) {
                        appended.push_back(p.Cell->Respondents.get());
                        acc->Members.push_back(p.Cell);
                    }
                }
                closeAccumulator(*acc, *cell);
                // Another question may follow on the same axis, and its total must take only the
                // cells after this one.
                rowPending.clear();
                cell->OwnTotal = acc;
                cell->Totals[TotalY] = acc;
                acc->Owner = cell;
                // Both leaves are totals, or Y belongs to a grand total, so this cell is the
                // corner of the table and its accumulator becomes the grand total. The cells of
                // the row get it directly. Those that are column totals pass it on to the cells of
                // their columns, which is how a cell in the middle of the table finds its grand
                // total.
                if (y->IsTotalKind() || y->Kind() == TUfKind::Root || y->GrandTotal) {
                    cell->Totals[TotalGrand] = acc;
                    for (TCellTab* listed : acc->Cells) {
                        listed->Totals[TotalGrand] = acc;
                        if (listed->IsTotal() && listed->Totals[TotalX] != nullptr) {
                            TCellTotal* columnTotal = listed->Totals[TotalX];
                            for (TCellTab* inColumn : columnTotal->Cells) {
                                inColumn->Totals[TotalGrand] = acc;
                            }
                            if (columnTotal->Owner != nullptr) {
                                columnTotal->Owner->Totals[TotalGrand] = acc;
                            }
                        }
                    }
                    // For the corner the accumulator of the row serves the column as well, so the
                    // cells above it have this one as column total, and the accumulator prepared
                    // for the column is not used.
                    cell->Totals[TotalX] = acc;
                    for (const TPending& p : columnPending[j]) {
                        p.Cell->Totals[TotalX] = acc;
                        p.Cell->Totals[TotalGrand] = acc;
                    }
                    columnPending[j].clear();
                }
                columnPending[j].push_back({cell, y->IsSubTotal() || cell->KeptOutOfTotals ? -1 : 1});
            } else {
                // A Y total leaf closes the grid column.
                TCellTotal* acc = xAccumulators[j];
                cell->Totals[TotalX] = acc;
                appended.clear();
                for (const TPending& p : columnPending[j]) {
                    p.Cell->Totals[TotalX] = acc;
                    acc->Cells.push_back(p.Cell);
                    if (belongs(p, x->IsSubTotal()) && p.Cell->Respondents != nullptr) {
                        appended.push_back(p.Cell->Respondents.get());
                        acc->Members.push_back(p.Cell);
                    }
                }
                closeAccumulator(*acc, *cell);
                columnPending[j].clear();
                cell->OwnTotal = acc;
                acc->Owner = cell;
                if (x->Kind() == TUfKind::Root || x->GrandTotal) {
                    cell->Totals[TotalGrand] = acc;
                    for (TCellTab* listed : acc->Cells) {
                        listed->Totals[TotalGrand] = acc;
                    }
                }
                // The next block of rows in this column starts with a fresh accumulator; the
                // closed one belongs to the cell just made.
                xAccumulators[j] = newTotal();
                // The column total waits in its row, so the corner adds up column totals. Columns
                // with 3 + 2 and 1 + 4 respondents give totals of 5 and 5 and a corner of 10.
                rowPending.push_back({cell, x->IsSubTotal() || cell->KeptOutOfTotals ? -1 : 1});
            }
        }
        // A hidden row is left out of the grid and does not advance gridRow, so the shown rows are
        // numbered without gaps.
        if (y->Visible) {
            r.Grid.push_back(std::move(row));
            ++gridRow;
        }
    }
}

// Finds the empty rows and columns of the grid and marks their leaves hidden. Both searches look
// at the whole grid, total cells included, before anything is hidden, so the indexes in HiddenX
// and HiddenY refer to the same full grid.
void TDynCrossTab::HideEmptyRowsAndColumns() {
    TCrossTabResults& r = *fResults;
    const auto isEmpty = [](const TCellTab* cell) {
        return cell->Respondents == nullptr || cell->Respondents->GetTotalCount() == 0;
    };
    std::vector<int> columns;
    std::vector<int> rows;
    const size_t columnCount = r.Grid.empty() ? 0 : r.Grid.front().size();
    if (HideSetting == 1 || HideSetting == 2) {
        for (size_t j = 0; j < columnCount; ++j) {
            bool empty = true;
            for (const auto& row : r.Grid) {
                empty = empty && (j >= row.size() || isEmpty(row[j]));
            }
            if (empty) {
                columns.push_back(static_cast<int>(j));
            }
        }
    }
    if (HideSetting == 1 || HideSetting == 3) {
        for (size_t i = 0; i < r.Grid.size(); ++i) {
            if (std::all_of(r.Grid[i].begin(), r.Grid[i].end(), isEmpty)) {
                rows.push_back(static_cast<int>(i));
            }
        }
    }
    const auto hide = [&](const std::vector<int>& list, TUnFolderTree& tree, bool xAxis, TStringList& hiddenList) {
        if (list.empty()) {
            return;
        }
        // Grid positions match the visible leaves in order. The list is taken once before the
        // first flag is cleared; taken again after each change it would be shorter and the next
        // index would hit a wrong leaf.
        const std::vector<TUnFolderTree*> visible = tree.VisibleLeaves();
        for (int index : list) {
            if (index < static_cast<int>(visible.size())) {
                visible[index]->Visible = false;
            }
            hiddenList.push_back(IntToStr(index));
        }
        // Answers whose nested leaves are now all hidden lose their own head as well, so the flags
        // go up the tree before the heads are built again.
        PropagateVisibility(tree);
        BuildHeads(xAxis);
    };
    hide(columns, *r.XTree, true, r.HiddenX);
    hide(rows, *r.YTree, false, r.HiddenY);
}

// ---- Result tables ----

void TDynCrossTab::BuildResultTables() {
    TCrossTabResults& r = *fResults;
    auto* bivariate = dynamic_cast<TBivariateChi2Test*>(FindActiveTest("TBivariateChi2Test"));
    auto* anova = dynamic_cast<TANOVATest*>(FindActiveTest("TANOVATest"));
    auto* correlation = dynamic_cast<TCorrelationTest*>(FindActiveTest("TCorrelationTest"));
    auto* univariate = dynamic_cast<TUnivariateChi2Test*>(FindActiveTest("TUnivariateChi2Test"));
    auto* confidence = dynamic_cast<TConfidenceIntervalTest*>(FindActiveTest("TConfidenceIntervalTest"));
    const int rows = static_cast<int>(r.Grid.size());
    const int columns = rows > 0 ? static_cast<int>(r.Grid.front().size()) : 0;
    // An empty grid gives tables of one zero, so readers always find a first row with a first
    // value.
    if (rows == 0 || columns == 0) {
        r.ValueTable.assign(1, std::vector<double>(1, 0.0));
        r.SecondTable.assign(1, std::vector<double>(1, 0.0));
        return;
    }
    const TTableProperty* table = GetTableProperty();
    const bool totals = table != nullptr && table->ShowTotals;
    TTCDResultTable values(rows, std::vector<double>(columns, 0.0));
    TTCDResultTable second;
    if (bivariate != nullptr) {
        // The tests work on the cells without totals, so the matrix is one row and one column
        // smaller when totals are shown.
        bivariate->Observed.Resize(totals ? rows - 1 : rows, totals ? columns - 1 : columns);
    }
    const int vectorLength = totals ? std::max(rows - 1, columns - 1) : std::max(rows, columns);
    if (univariate != nullptr) {
        univariate->Observed.SetCount(vectorLength);
    }
    if (confidence != nullptr) {
        confidence->Counts.SetCount(vectorLength);
    }
    if (anova != nullptr) {
        anova->Groups.clear();
    }
    if (correlation != nullptr) {
        correlation->Reset();
    }
    if (!Crossed) {
        // One row more than the grid, because the percentages of a frequency table stand in the
        // row below the counts.
        second.assign(rows + 1, std::vector<double>(columns, 0.0));
    }
    std::vector<std::vector<double>> weightedCounts(rows, std::vector<double>(columns, 0.0));
    const ICrossTabSurveyView* survey = fSurvey;
    const auto settingsOf = [&](const TCellTab& cell) {
        TCellValueSettings settings;
        settings.Survey = survey;
        settings.Weighted = Weighted;
        settings.Scope = cell.Scope;
        settings.IncludeOutOfQuota = cell.IncludeOutOfQuota;
        settings.DisplayedOnly = cell.DisplayedOnly;
        return settings;
    };
    // Rounds to whole numbers only in weighted tables that ask for it; other values pass through
    // unchanged.
    const auto roundIf = [this](double v) { return Weighted && RoundWeighted ? RoundToDecimals(0, v) : v; };
    // Weighted: the weight of each entry of a counted cell's set (the first weight when the cell
    // admits out-of-quota answers, else the second), made once per cell.
    std::unordered_map<const TCellTab*, std::vector<double>> entryWeights;
    const auto weightsOf = [&](const TCellTab& cell) -> const std::vector<double>& {
        // The weights stand in the order of the flat index, and the accumulation below pairs
        // weight n with entry n of the same set. Without a survey the list stays empty, and the
        // cell counts as 0.
        auto [it, made] = entryWeights.try_emplace(&cell);
        if (made && cell.Respondents != nullptr && survey != nullptr) {
            TCampaignRSArray& set = *cell.Respondents;
            for (int n = 0;; ++n) {
                const auto* status = static_cast<const TRespondentStatus*>(set.GetByFlatIndex(n));
                if (status == nullptr) {
                    break;
                }
                double first = 1, secondWeight = 1;
                survey->GetRespondentWeight(status->CampaignID, *status, cell.Scope, first, secondWeight);
                it->second.push_back(cell.IncludeOutOfQuota ? first : secondWeight);
            }
        }
        return it->second;
    };
    if (Weighted) {
        // Each accumulator sums the weights of the very entries its unweighted set would hold:
        // its members' (a total member standing for its own members), hidden cells included and
        // sub-totals left out as the unweighted count leaves them out.
        for (const auto& owned : r.Totals) {
            TCellTotal& acc = *owned;
            // Replaces total members by their own members until only plain cells are left. The
            // comparison with acc keeps an accumulator from being expanded into itself, which
            // would never end.
            std::vector<const TCellTab*> pending(acc.Members.begin(), acc.Members.end());
            while (!pending.empty()) {
                const TCellTab* member = pending.back();
                pending.pop_back();
                if (member->IsTotal()) {
                    if (member->OwnTotal != nullptr && member->OwnTotal != &acc) {
                        pending.insert(pending.end(), member->OwnTotal->Members.begin(),
                                       member->OwnTotal->Members.end());
                    }
                    continue;
                }
                if (member->Respondents == nullptr) {
                    continue;
                }
                const std::vector<double>& weights = weightsOf(*member);
                TCampaignRSArray& set = *member->Respondents;
                for (size_t n = 0; n < weights.size(); ++n) {
                    auto* status = static_cast<TRespondentStatus*>(set.GetByFlatIndex(static_cast<int>(n)));
                    // Responses add up the weight of each entry, respondents the weight of each
                    // person once. A person of weight 1.5 who is in two member cells adds 3 to the
                    // responses and 1.5 to the respondents. The set is filled here only to
                    // recognise who has been counted.
                    acc.WeightedResponses += weights[n];
                    if (!acc.Respondents->Contains(status->CampaignID, status->GetID())) {
                        acc.WeightedRespondents += weights[n];
                        acc.Respondents->Add(status->CampaignID, status->GetID(), false, status);
                    }
                }
            }
        }
    }

    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            TCellTab& cell = *r.Grid[i][j];
            const uint8_t type = cell.DisplayType;
            double value = 0;
            if (type == 3 || type == 4) {
                // For display type 3, a mean, and 4, a sum, the total reads what the cells before
                // it in the grid have added to its accumulator, so the cells must be gone through
                // in grid order. The mean is formed from the sums: 10 over 4 values and 20 over 6
                // give 30 / 10 = 3, not the mean of 2.5 and 3.33.
                if (cell.IsTotal()) {
                    const TCellTotal* acc = cell.OwnTotal;
                    if (acc != nullptr) {
                        value = type == 3 ? (acc->Count != 0 ? acc->Sum / acc->Count : 0) : acc->Sum;
                    }
                } else if (cell.Kind() == TCellKind::DoubleAnswerNum) {
                    // Two numbers crossed with each other have no cell value; the cell only
                    // supplies points to the correlation test. A respondent gives a point when
                    // both numbers are found and both xc and yc are 0, so the two series stay
                    // paired.
                    value = 0;
                    if (correlation != nullptr && cell.XItem != nullptr && cell.YItem != nullptr &&
                        cell.Respondents != nullptr && survey != nullptr) {
                        TCampaignRSArray& set = *cell.Respondents;
                        for (int n = 0;; ++n) {
                            auto* status = static_cast<TRespondentStatus*>(set.GetByFlatIndex(n));
                            if (status == nullptr) {
                                break;
                            }
                            const TModelObject* campaign = survey->FindCampaign(status->CampaignID);
                            double xv = 0, yv = 0;
                            int xc = 0, yc = 0;
                            if (survey->GetRespondentNumericValue(*status, *cell.XItem, cell.DisplayedOnly, campaign,
                                                                  xv, xc) &&
                                xc == 0 &&
                                survey->GetRespondentNumericValue(*status, *cell.YItem, cell.DisplayedOnly, campaign,
                                                                  yv, yc) &&
                                yc == 0) {
                                correlation->AddPoint(xv, yv);
                            }
                        }
                    }
                } else {
                    // The question whose numbers are summed: the numeric item of a numeric cell,
                    // or for an answer the question it belongs to.
                    TDrawingItem* item = cell.IsNumericKind()
                                             ? cell.NumericItem
                                             : (cell.AnswerItem != nullptr ? cell.AnswerItem->GetParent() : nullptr);
                    if (anova != nullptr && (item == nullptr || cell.IsSubTotalKind())) {
                        // The groups follow the grid positions (the report colours a cell by its
                        // position, hidden positions drop their group): a cell without values of its
                        // own holds an empty group, which the test leaves out.
                        anova->AddGroup();
                    }
                    if (item != nullptr) {
                        double count = 0;
                        // A sub-total passes no test, as it has already received its empty group
                        // above; passing it would add its values to the analysis a second time.
                        const double sum = SumCellValues(*item, cell.Respondents.get(), settingsOf(cell),
                                                         cell.IsSubTotalKind() ? nullptr : anova, count);
                        value = type == 3 ? (count != 0 ? sum / count : 0) : sum;
                        // Only the shown value is rounded. The accumulators receive the exact sum,
                        // so rounding errors do not pile up in the totals.
                        value = roundIf(value);
                        if (cell.Kind() != TCellKind::SubTotalNum) {
                            TCellTotal* x = cell.Totals[TotalX];
                            TCellTotal* y = cell.Totals[TotalY];
                            TCellTotal* g = cell.Totals[TotalGrand];
                            for (TCellTotal* acc : {x, y}) {
                                if (acc != nullptr) {
                                    acc->Sum += sum;
                                    acc->Count += count;
                                }
                            }
                            // In a corner the row or column accumulator can be the grand total
                            // itself, and adding to it again would double the sum.
                            if (g != nullptr && g != x && g != y && cell.Kind() != TCellKind::DoubleSubTotalNum) {
                                g->Sum += sum;
                                g->Count += count;
                            }
                        }
                    }
                }
            } else {
                if (!Weighted) {
                    // In an unweighted table a total counts the set of its accumulator, which
                    // BuildGrid filled from the member cells.
                    const TCampaignRSArray* set =
                        cell.IsTotal() && cell.OwnTotal != nullptr ? cell.OwnTotal->Respondents.get() : cell.Respondents.get();
                    value = set != nullptr ? set->GetTotalCount() : 0;
                } else if (cell.IsTotal()) {
                    value = cell.OwnTotal != nullptr ? cell.OwnTotal->WeightedResponses : 0;
                } else {
                    for (double weight : weightsOf(cell)) {
                        value += weight;
                    }
                }
                value = roundIf(value);
                // Totals are kept from the tests, as they would count each answer again. The
                // positions in the tests start at 1.
                if (!cell.IsTotal()) {
                    if (bivariate != nullptr) {
                        bivariate->Observed.Set(i + 1, j + 1, value);
                    }
                    if (univariate != nullptr) {
                        // These tests look at a list, which lies either along the row or down the
                        // column, so the larger of the two positions is the place in it: row 0,
                        // column 2 gives max(1, 3) = 3.
                        univariate->Observed.Set(std::max(i + 1, j + 1), value);
                    }
                    if (confidence != nullptr) {
                        confidence->Counts.Set(std::max(i + 1, j + 1), value);
                    }
                }
            }
            weightedCounts[i][j] = value;
            values[i][j] = value;
            if (!Crossed) {
                // The cell's count: a mean or a sum shown in the cell is no count.
                double count = value;
                if (!Weighted) {
                    const TCampaignRSArray* set =
                        cell.IsTotal() && cell.OwnTotal != nullptr ? cell.OwnTotal->Respondents.get() : cell.Respondents.get();
                    count = set != nullptr ? set->GetTotalCount() : 0;
                } else if (type == 3 || type == 4) {
                    count = 0;
                    if (cell.IsTotal()) {
                        count = cell.OwnTotal != nullptr ? cell.OwnTotal->WeightedResponses : 0;
                    } else {
                        for (double weight : weightsOf(cell)) {
                            count += weight;
                        }
                    }
                    count = roundIf(count);
                }
                second[i][j] = count;
                // The count is written to the row below as well, where the percentage step later
                // divides it. With one row, a count of 30 out of 120 ends as 30 in row 0 and 25 in
                // row 1.
                second[i + 1][j] = count;
            }
        }
    }

    // Percentages.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            TCellTab& cell = *r.Grid[i][j];
            const uint8_t type = cell.DisplayType;
            TCellTotal* acc = nullptr;
            bool respondents = false;
            // Types 2, 5 and 6 divide by the responses of the grand, column and row total, and 7,
            // 8 and 9 by the distinct respondents of the same totals. For 30 answers out of 60
            // given by 40 people the first group shows 50 and the second 75, so percentages by
            // respondents can add up to more than 100.
            switch (type) {
            case 2:
                acc = cell.Totals[TotalGrand];
                break;
            case 5:
                acc = cell.Totals[TotalX];
                break;
            case 6:
                acc = cell.Totals[TotalY];
                break;
            case 7:
                acc = cell.Totals[TotalGrand];
                respondents = true;
                break;
            case 8:
                acc = cell.Totals[TotalX];
                respondents = true;
                break;
            case 9:
                acc = cell.Totals[TotalY];
                respondents = true;
                break;
            default:
                break;
            }
            double denominator = 0;
            if (acc != nullptr) {
                if (!Weighted) {
                    denominator = respondents ? acc->Respondents->GetDistinctCount() : acc->Respondents->GetTotalCount();
                } else {
                    denominator = respondents ? acc->WeightedRespondents : acc->WeightedResponses;
                }
            }
            if (type == 2 || (type >= 5 && type <= 9)) {
                // A total without anyone in it gives 0 instead of a division by zero.
                values[i][j] = denominator != 0 ? values[i][j] / denominator * 100 : 0;
                values[i][j] = roundIf(values[i][j]);
                if (!Weighted && type == 7 && confidence != nullptr) {
                    confidence->Total = static_cast<int32_t>(Round(denominator));
                }
            } else if (!Crossed) {
                TCellTotal* grand = cell.Totals[TotalGrand];
                if (grand != nullptr) {
                    if (Weighted) {
                        denominator = grand->WeightedRespondents;
                    } else {
                        const bool single = cell.XNode != nullptr && cell.YNode != nullptr && cell.XNode->SingleValued &&
                                            cell.YNode->SingleValued;
                        denominator = single ? grand->Respondents->GetTotalCount() : grand->Respondents->GetDistinctCount();
                        if (!single && confidence != nullptr) {
                            confidence->Total = static_cast<int32_t>(denominator);
                        }
                    }
                }
            }
            if (!Crossed) {
                second[i + 1][j] = denominator != 0 ? second[i + 1][j] / denominator * 100 : 0;
            }
        }
    }
    r.ValueTable = std::move(values);
    r.SecondTable = std::move(second);
}

// Widens the second table of a frequency table by the statistics of a coded question and fills
// them into row 0. Without a coded question the table keeps its width. It has to run before
// CompactResultTables, which expects the statistics at the end of the rows.
void TDynCrossTab::BuildFrequencyStatistics() {
    TCrossTabResults& r = *fResults;
    const int rows = static_cast<int>(r.Grid.size());
    const int columns = rows > 0 ? static_cast<int>(r.Grid.front().size()) : 0;
    if (rows == 0 || columns == 0) {
        r.SecondTable.assign(1, std::vector<double>(1, 0.0));
        return;
    }
    const auto* first = fXAxis->LeafCount() > 0 ? dynamic_cast<TDynCrossElement*>(fXAxis->LeafAt(0)) : nullptr;
    const TDrawingItem* codedQuestion = first != nullptr ? CodedQuestionOf(first->QuestionItem()) : nullptr;
    const bool coded = codedQuestion != nullptr;
    // Two columns after the values stay 0, then come sum and mean, and in unweighted tables also
    // median, standard deviation and variance. With 6 value columns the sum is in column 8, the
    // variance in column 12, and the row is 13 wide.
    const int extra = coded ? (Weighted ? 4 : 7) : 0;
    TTCDResultTable table(rows + 1, std::vector<double>(columns + extra, 0.0));
    for (int i = 0; i < rows && i + 1 < static_cast<int>(r.SecondTable.size()); ++i) {
        for (int j = 0; j < columns; ++j) {
            table[i][j] = r.SecondTable[i][j];
            table[i + 1][j] = r.SecondTable[i + 1][j];
        }
    }
    if (coded) {
        const TFilterScope scope = first->GetEffectiveScope(*this);
        TCellValueSettings settings;
        settings.Survey = fSurvey;
        settings.Weighted = Weighted;
        settings.Scope = scope.Scope;
        settings.IncludeOutOfQuota = scope.IncludeOutOfQuota;
        settings.DisplayedOnly = first->IsDisplayedOnly(*this);
        const TCellStatistics stats = ComputeCellStatistics(*codedQuestion, first->Respondents(), settings);
        table[0][columns + 2] = stats.Sum;
        table[0][columns + 3] = stats.Mean;
        if (!Weighted) {
            table[0][columns + 4] = stats.Median;
            table[0][columns + 5] = stats.StandardDeviation;
            table[0][columns + 6] = stats.Variance;
        }
    }
    r.SecondTable = std::move(table);
}

// Removes the hidden rows and columns from both tables. It reads the size of the grid to recognise
// tables that match it, so the one-value tables made for an empty grid are left alone.
void TDynCrossTab::CompactResultTables() {
    TCrossTabResults& r = *fResults;
    const bool columnsApply = HideSetting == 1 || HideSetting == 2;
    const bool rowsApply = HideSetting == 1 || HideSetting == 3;
    const std::vector<int> hiddenX = columnsApply ? ParseIndexes(r.HiddenX) : std::vector<int>();
    const std::vector<int> hiddenY = rowsApply ? ParseIndexes(r.HiddenY) : std::vector<int>();
    if (hiddenX.empty() && hiddenY.empty()) {
        return;
    }
    const int rows = static_cast<int>(r.Grid.size());
    if (r.ValueTable.size() == static_cast<size_t>(rows)) {
        for (auto it = hiddenY.rbegin(); it != hiddenY.rend(); ++it) {
            if (*it < static_cast<int>(r.ValueTable.size())) {
                r.ValueTable.erase(r.ValueTable.begin() + *it);
            }
        }
        for (auto& row : r.ValueTable) {
            EraseIndexes(row, hiddenX);
        }
    }
    if (!Crossed && r.SecondTable.size() == static_cast<size_t>(rows + 1)) {
        const size_t height = r.SecondTable.size();
        const size_t fullWidth = r.SecondTable.front().size();
        const size_t columns = r.Grid.empty() ? 0 : r.Grid.front().size();
        // The filled statistics, without the two zero columns before them. They are saved first
        // because erasing columns moves them. With 4 columns, a width of 11 and one hidden column,
        // they go from positions 6 to 10 to positions 5 to 9 of a row that is then 10 wide.
        const size_t statistics = fullWidth > columns ? (Weighted ? 2 : 5) : 0;
        std::vector<double> saved;
        for (size_t k = fullWidth - statistics; k < fullWidth; ++k) {
            saved.push_back(r.SecondTable[0][k]);
        }
        TTCDResultTable compacted(height, std::vector<double>(fullWidth, 0.0));
        size_t target = 0;
        for (int i = 0; i < rows; ++i) {
            if (std::binary_search(hiddenY.begin(), hiddenY.end(), i)) {
                continue;
            }
            compacted[target] = r.SecondTable[i];
            // The row below is copied along, since it holds the percentages belonging to the last
            // kept row; if another kept row follows, it overwrites this one.
            compacted[target + 1] = r.SecondTable[i + 1];
            ++target;
        }
        for (auto& row : compacted) {
            EraseIndexes(row, hiddenX);
            // Brings the rows to one common width after the erasing, so the saved statistics can
            // be put back counted from the end.
            row.resize(fullWidth - hiddenX.size(), 0.0);
        }
        if (statistics > 0 && !compacted.empty()) {
            auto& first = compacted[0];
            std::copy(saved.begin(), saved.end(), first.end() - static_cast<ptrdiff_t>(statistics));
        }
        r.SecondTable = std::move(compacted);
    }
}

// Takes the hidden cells out of the grid and keeps them in HiddenCells, as accumulators still
// refer to them. Rows go first and whole, from the last to the first, and the columns are then
// taken from the rows that are left.
void TDynCrossTab::DeleteHiddenCells() {
    TCrossTabResults& r = *fResults;
    const bool columnsApply = HideSetting == 1 || HideSetting == 2;
    const bool rowsApply = HideSetting == 1 || HideSetting == 3;
    const std::vector<int> hiddenX = columnsApply ? ParseIndexes(r.HiddenX) : std::vector<int>();
    const std::vector<int> hiddenY = rowsApply ? ParseIndexes(r.HiddenY) : std::vector<int>();
    for (auto it = hiddenY.rbegin(); it != hiddenY.rend(); ++it) {
        if (*it < static_cast<int>(r.Grid.size())) {
            r.HiddenCells.insert(r.HiddenCells.end(), r.Grid[*it].begin(), r.Grid[*it].end());
            r.Grid.erase(r.Grid.begin() + *it);
        }
    }
    for (auto& row : r.Grid) {
        for (auto it = hiddenX.rbegin(); it != hiddenX.rend(); ++it) {
            if (*it < static_cast<int>(row.size())) {
                r.HiddenCells.push_back(row[*it]);
                row.erase(row.begin() + *it);
            }
        }
    }
    // The cells keep their grid positions.
    for (size_t i = 0; i < r.Grid.size(); ++i) {
        for (size_t j = 0; j < r.Grid[i].size(); ++j) {
            // In cells X is the row and Y the column, which is not how the heads use these two
            // fields.
            r.Grid[i][j]->X = static_cast<int>(i);
            r.Grid[i][j]->Y = static_cast<int>(j);
        }
    }
}

void TDynCrossTab::DropHiddenFromTests() {
    TCrossTabResults& r = *fResults;
    // A null list tells the test that nothing is dropped in that direction, according to the hide
    // setting.
    const TStringList* columns = HideSetting == 1 || HideSetting == 2 ? &r.HiddenX : nullptr;
    const TStringList* rows = HideSetting == 1 || HideSetting == 3 ? &r.HiddenY : nullptr;
    for (int i = 0; i < fTests->Count(); ++i) {
        if (auto* test = dynamic_cast<TStatisticalTest*>(fTests->ObjectAt(i)); test != nullptr && test->Active) {
            test->DropRowsAndColumns(columns, rows);
        }
    }
}

// ---- Sorting by value ----

bool TDynCrossTab::CanSortByValue() const {
    // Sorting by value needs exactly one value per entry. That is given by a list of numeric
    // elements with the other axis empty, or by one qualitative element crossed with one numeric
    // element, on either side.
    const auto numericList = [](const TDynCrossAxis& axis) { return axis.HasOnlyNumericElements(); };
    if ((numericList(*fXAxis) && fYAxis->IsEmpty()) || (numericList(*fYAxis) && fXAxis->IsEmpty())) {
        return true;
    }
    return (fXAxis->IsSingleQualitativeElement() && fYAxis->IsSingleNumericElement()) ||
           (fYAxis->IsSingleQualitativeElement() && fXAxis->IsSingleNumericElement());
}

// Sorts the entries by their value but leaves heads and cells where they are: names, values, keys
// and respondent sets are copied into entries, sorted, and written back to the positions in order.
// Values 5, 2 and 9 sorted upwards put the name and value of the second entry in the first place,
// then the first, then the third.
void TDynCrossTab::SortResultsByValue() {
    if (SortByValue == 0 || !CanSortByValue()) {
        return;
    }
    TCrossTabResults& r = *fResults;
    const bool byX = fYAxis->IsEmpty() || fYAxis->IsSingleNumericElement();
    std::vector<std::unique_ptr<TCellTab>>& heads = byX ? r.XHeads : r.YHeads;
    struct TSortEntry {
        int Index;
        std::string Name;
        double Value;
        std::string Key;
        std::shared_ptr<TCampaignRSArray> Respondents;
    };
    const auto valueAt = [&r, byX](int index) -> double {
        if (byX) {
            return !r.ValueTable.empty() && index < static_cast<int>(r.ValueTable[0].size()) ? r.ValueTable[0][index] : 0;
        }
        return index < static_cast<int>(r.ValueTable.size()) && !r.ValueTable[index].empty() ? r.ValueTable[index][0] : 0;
    };
    // The grid cell that carries the entry's name: its key names the entry for the charts and its
    // respondents give the entry's points, so both move with the name.
    const auto gridCellAt = [&r, byX](int index) -> TCellTab* {
        if (byX) {
            return !r.Grid.empty() && index < static_cast<int>(r.Grid[0].size()) ? r.Grid[0][index] : nullptr;
        }
        return index < static_cast<int>(r.Grid.size()) && !r.Grid[index].empty() ? r.Grid[index][0] : nullptr;
    };
    std::vector<TCellTab*> sortable;
    std::vector<TSortEntry> entries;
    for (const auto& head : heads) {
        // Totals and sub-totals take no part and so keep their place and their value.
        if (head->Kind() == TCellKind::TotalHead || head->Kind() == TCellKind::SubTotalHead) {
            continue;
        }
        const int index = byX ? head->X : head->Y;
        sortable.push_back(head.get());
        const TCellTab* cell = gridCellAt(index);
        entries.push_back({index, head->Name, valueAt(index), cell != nullptr ? cell->Key : std::string(),
                           cell != nullptr ? cell->Respondents : nullptr});
    }
    const int direction = SortByValue == 1 ? 1 : -1;
    // Entries with equal values may end up in either order, as this sort is not stable.
    std::sort(entries.begin(), entries.end(), [direction](const TSortEntry& a, const TSortEntry& b) {
        return direction > 0 ? a.Value < b.Value : a.Value > b.Value;
    });
    // A frequency table's counts and percentages stand beside each entry's value: they move with it.
    const TTCDResultTable counts = byX && !Crossed ? r.SecondTable : TTCDResultTable();
    auto* anova = dynamic_cast<TANOVATest*>(FindActiveTest("TANOVATest"));
    std::vector<std::pair<std::string, TStatVector>> groups;
    for (size_t k = 0; k < entries.size() && k < sortable.size(); ++k) {
        TCellTab* head = sortable[k];
        const int target = byX ? head->X : head->Y;
        head->Name = entries[k].Name;
        if (byX) {
            if (!r.ValueTable.empty() && target < static_cast<int>(r.ValueTable[0].size())) {
                r.ValueTable[0][target] = entries[k].Value;
            }
            if (TCellTab* cell = gridCellAt(target)) {
                cell->LineName = entries[k].Name;
            }
            for (size_t row = 0; row < counts.size(); ++row) {
                if (target < static_cast<int>(counts[row].size()) &&
                    entries[k].Index < static_cast<int>(counts[row].size())) {
                    r.SecondTable[row][target] = counts[row][entries[k].Index];
                }
            }
        } else {
            if (target < static_cast<int>(r.ValueTable.size()) && !r.ValueTable[target].empty()) {
                r.ValueTable[target][0] = entries[k].Value;
            }
            if (TCellTab* cell = gridCellAt(target)) {
                cell->ColName = entries[k].Name;
            }
        }
        if (TCellTab* cell = gridCellAt(target); cell != nullptr && gridCellAt(entries[k].Index) != nullptr) {
            cell->Key = entries[k].Key;
            cell->Respondents = entries[k].Respondents;
        }
        if (anova != nullptr && entries[k].Index < anova->GroupCount()) {
            groups.push_back(anova->Groups[entries[k].Index]);
        }
    }
    // The new order is taken over only if it covers every group; with a part of them, groups would
    // be lost from the test.
    if (anova != nullptr && groups.size() == static_cast<size_t>(anova->GroupCount())) {
        anova->Groups = std::move(groups);
    }
}

// ---- Tests ----

bool TDynCrossTab::IsTestApplicable(int kind) const {
    TObjectCollection questions(0);
    CollectQuestionItems(questions);
    const TDynCrossElement* x = FirstChildElement(*fXAxis);
    const TDynCrossElement* y = FirstChildElement(*fYAxis);
    if (kind == 0 || kind == 1) {
        if (questions.Count() != 1) {
            return false;
        }
        const TDynCrossElement* only = x != nullptr ? x : y;
        return only != nullptr && only->IsQualitative();
    }
    if (questions.Count() != 2 || x == nullptr || y == nullptr) {
        return false;
    }
    const bool xNumeric = IsFirstNumeric(*fXAxis);
    const bool yNumeric = IsFirstNumeric(*fYAxis);
    switch (kind) {
    case 2:
        return xNumeric != yNumeric;
    case 3:
        return xNumeric && yNumeric;
    case 4:
        return !xNumeric && !yNumeric && !x->Transposed && !y->Transposed;
    default:
        return false;
    }
}

// Switches off active tests that do not fit the layout and runs the rest. The switch is stored in
// the test, so it stays off for later computations until it is set again. A test whose class is
// not in the list is run without this check.
void TDynCrossTab::RunTests() {
    static constexpr std::pair<std::string_view, int> kinds[] = {
        {"TConfidenceIntervalTest", 0}, {"TUnivariateChi2Test", 1}, {"TANOVATest", 2},
        {"TCorrelationTest", 3},        {"TBivariateChi2Test", 4},
    };
    for (int i = 0; i < fTests->Count(); ++i) {
        auto* test = dynamic_cast<TStatisticalTest*>(fTests->ObjectAt(i));
        if (test == nullptr || !test->Active) {
            continue;
        }
        for (const auto& [name, kind] : kinds) {
            if (test->ClassName() == name) {
                test->Active = IsTestApplicable(kind);
            }
        }
        if (!test->Active) {
            continue;
        }
        try {
            test->Compute();
        } catch (const std::exception&) {
            // A test that cannot be computed is reported not significant; the table stands.
            test->Reset();
        }
    }
}

} // namespace oxbrow
