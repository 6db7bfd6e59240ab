#pragma once
// Unfolded trees: to compute a cross tab, each axis is unfolded into a tree of rows (X) or columns
// (Y). Under a root there is a question node per element and, under each question node, one node
// per answer category, the "No Answers" row and a closing total (or sub-total inside a parent
// answer); a nested element gives question nodes inside each answer of its parent. Every node
// holds the respondents that fall into it.
//
// A question node knows its variable's source questions (mapped questions) and, for each, how an
// answer of that question finds its node (mapped answers); distributing a respondent walks them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Tree.h"

namespace oxbrow {

class TCampaignRSArray;
class TDrawingItem;
class TDynCrossElement;
class TObjectArray;
class TObjectCollection;
class TRespondentStatus;
class ICrossTabSurveyView;
class IUnfoldQuestionView;

enum class TUfKind : uint8_t { Root, Question, Answer, SubTotal, AnswerNum, NoAnswer, Total };

class TUnFolderTree : public TTree {
public:
    ~TUnFolderTree() override;
    std::string ClassName() const override;
    TUfKind Kind() const { return fKind; }

    TUnFolderTree* Child(int position) const;
    TUnFolderTree* ParentNode() const;
    // Appends the child (owned) and gives it back.
    TUnFolderTree* Add(std::unique_ptr<TUnFolderTree> child);

    // New lists of the leaves, depth first; VisibleLeaves skips leaves whose Visible is clear.
    std::vector<TUnFolderTree*> AllLeaves();
    std::vector<TUnFolderTree*> VisibleLeaves();
    // Numbers the leaves from 0 and gives every inner node the number of its first leaf.
    void NumberLeaves();
    // Number of ancestors.
    int Depth() const;
    // Children that are no sub-total, total or "No Answers" node.
    int AnswerCount() const;
    void MoveChild(int from, int to);
    bool IsLeaf() const { return ChildCount() == 0; }
    // The node lies at or under a "No Answers" node (the walk up stops at the root).
    bool UnderNoAnswer() const;
    bool IsTotalKind() const { return fKind == TUfKind::Total; }
    bool IsSubTotal() const { return fKind == TUfKind::SubTotal; }
    // Answer node or sub-total (which counts as an answer node in the cell rules).
    bool IsAnswerLike() const { return fKind == TUfKind::Answer || fKind == TUfKind::SubTotal; }

    // The node's set, made empty when missing.
    TCampaignRSArray& EnsureRespondents();

    std::string Label;
    std::string ImageSource;
    int32_t ElementId = 0;
    uint8_t DisplayType = 0;
    bool Transposed = false;
    bool GrandTotal = false;
    bool NumericValues = false;
    uint8_t Scope = 4;
    bool IncludeOutOfQuota = true;
    bool SingleValued = true;
    bool Visible = true;
    bool FlagW = true;
    bool DisplayedOnly = false;
    int LeafIndex = 0;
    // A closing total shares its question's set (neither is added to once made).
    std::shared_ptr<TCampaignRSArray> Respondents;
    // Answer and numeric nodes: the ids of the source questions whose answers lead to the node.
    std::vector<int32_t> SourceQuestionIds;

    // Answer (and sub-total) nodes: the answer item; sub-total, numeric, "No Answers" and total
    // nodes: the question item; none owned.
    TDrawingItem* AnswerItem = nullptr;
    TDrawingItem* QuestionItem = nullptr;
    int32_t Position = 0; // "No Answers" nodes: NI
    // Numeric nodes: the element's numeric mode and the sums of their values.
    bool NumericMode = false;
    double Sum = 0;
    double Count = 0;

protected:
    explicit TUnFolderTree(TUfKind kind);

private:
    TUfKind fKind;
};

class TRootUfTree : public TUnFolderTree {
public:
    TRootUfTree() : TUnFolderTree(TUfKind::Root) {}
};

class TAnswerUfTree : public TUnFolderTree {
public:
    TAnswerUfTree() : TUnFolderTree(TUfKind::Answer) {}

protected:
    explicit TAnswerUfTree(TUfKind kind) : TUnFolderTree(kind) {}
};

class TSubTotalUfTree : public TAnswerUfTree {
public:
    TSubTotalUfTree() : TAnswerUfTree(TUfKind::SubTotal) {}
};

class TAnswerNumUfTree : public TUnFolderTree {
public:
    TAnswerNumUfTree() : TUnFolderTree(TUfKind::AnswerNum) {}
};

class TNoAnswerUfTree : public TUnFolderTree {
public:
    TNoAnswerUfTree() : TUnFolderTree(TUfKind::NoAnswer) {}
};

class TTotalUfTree : public TUnFolderTree {
public:
    TTotalUfTree() : TUnFolderTree(TUfKind::Total) {}
};

// A respondent counted for one source question of a transposed variable: it stands for the status
// in the respondent sets of such nodes.
class TRSAndQUestionID : public TModelObject {
public:
    TRSAndQUestionID(TRespondentStatus* status, int32_t questionKey) : Status(status), QuestionKey(questionKey) {}
    std::string ClassName() const override { return "TRSAndQUestionID"; }

    TRespondentStatus* Status; // not owned
    int32_t QuestionKey;
};

// The status an entry of a respondent set stands for: the entry itself, or the status of a
// respondent-and-question entry.
TRespondentStatus* StatusOfEntry(TModelObject* entry);

// One answer (or class) of a source question and the node it leads to.
struct TMappedAI {
    TDrawingItem* AnswerItem = nullptr; // not owned unless OwnedItem holds it
    TUnFolderTree* Node = nullptr;      // not owned
    std::string AnswerLabel;
    std::string AnswerKey;
    // Class bounds (value ranges).
    bool HasBounds = false;
    double LowerBound = 0;
    double UpperBound = 0;
    // A result answer made for the registration, owned.
    std::shared_ptr<TDrawingItem> OwnedItem{};
};

// How an answer of a source question finds its node.
enum TMappingKind : uint8_t {
    mkAnswerId = 0,
    mkOpenText = 1,
    mkValueRange = 2,
    mkNumericValue = 3,
    mkStatusField = 4,
    mkClassification = 5,
};

// One source question of a question node's variable.
class TMappedQI {
public:
    TDrawingItem* Question = nullptr; // not owned
    int32_t QuestionId = -1;
    uint8_t Kind = mkAnswerId;
    bool AllowRepeats = false;
    // The question's values come through the respondent-status lookups, not from the answers.
    bool LookedUp = false;
    const IUnfoldQuestionView* Unfold = nullptr; // the question's unfolding view, if any

    void Add(std::string key, TMappedAI entry);
    // Every entry under the key (duplicates allowed), in order of addition.
    std::vector<TMappedAI*> Find(std::string_view key) const;
    // The entries registered under an integer key, quickly.
    const std::vector<TMappedAI*>* FindById(int32_t id) const;
    const std::vector<std::unique_ptr<TMappedAI>>& Entries() const { return fEntries; }
    TMappedAI* First() const { return fEntries.empty() ? nullptr : fEntries.front().get(); }

private:
    std::vector<std::unique_ptr<TMappedAI>> fEntries;
    std::unordered_multimap<std::string, TMappedAI*> fByKey;
    std::unordered_map<int32_t, std::vector<TMappedAI*>> fById;
};

class TQuestionUfTree : public TUnFolderTree {
public:
    TQuestionUfTree();
    ~TQuestionUfTree() override;

    // The mapped question of a source question id, or nullptr.
    TMappedQI* FindMapped(int32_t questionId) const;
    TMappedQI& AddMapped(std::unique_ptr<TMappedQI> mapped);
    const std::vector<std::unique_ptr<TMappedQI>>& Mapped() const { return fMapped; }

    // Base: with per-source-question counting a copy of the parent answer node's set (of the
    // element's set under any other parent); otherwise every answer child (not a sub-total),
    // numeric child and, unless ExcludeNoAnswer, the "No Answers" child add their sets.
    void ComputeQuestionBase();

    std::unique_ptr<TCampaignRSArray> Base;
    std::unique_ptr<TCampaignRSArray> Unanswered;
    // The respondent-and-question entries of Unanswered (per-source-question counting), owned.
    std::vector<std::unique_ptr<TRSAndQUestionID>> PerQuestionEntries;
    bool ExcludeNoAnswer = false;
    uint8_t SortDirection = 0;
    uint8_t SortKind = 0;
    bool NumericClasses = false;
    std::string NoAnswerLabel;
    int32_t NoAnswerPosition = 0;
    TDynCrossElement* Element = nullptr; // not owned

private:
    std::vector<std::unique_ptr<TMappedQI>> fMapped;
};

// Builds the mapped questions of a question node: an analysis variable maps each of its sources;
// every other item is mapped itself. The flags choose the kind (open text, value ranges, one
// numeric value); repeats is the variable's "G" flag.
void MapQuestionItems(const TDrawingItem& question, bool openText, bool ranges, bool numeric, bool repeats,
                      TQuestionUfTree& node);

// Registers the node of an answer (nullptr: the single node of a numeric element) in the mapped
// question of the answer's source question. answers: the survey's answer items by decimal id.
void MapAnswerItems(TDrawingItem* answer, TUnFolderTree& node, const TObjectCollection* answers,
                    TQuestionUfTree& question);

// Distributes one respondent over the answer nodes of the question node; true when it was
// reached by some source question. A respondent reached nowhere goes to Unanswered. A transposed
// node counts per source question: each addition is a respondent-and-question entry, and a source
// question that reaches the respondent nowhere puts such an entry into Unanswered. With answerText
// given, it receives the labels of the answers reached, each once, joined by line feeds.
bool MapRespondentAnswers(TRespondentStatus& status, TQuestionUfTree& question, bool displayedOnly,
                          const ICrossTabSurveyView* survey, const TModelObject* campaign,
                          std::string* answerText = nullptr);

// Distributes the statuses of one campaign's array in a plain respondent set (statuses, not
// respondent-and-question entries, all of that campaign) over the question node, as
// MapRespondentAnswers does each of them, reading their answers from the campaign's answer
// columns (respondents/AnswerColumns.h); a status the columns do not give is read itself. False,
// and nothing done, when the columns cannot serve the node: a transposed node, a source question
// not read by answer id or shown-only counting that depends on the status.
bool MapCampaignByAnswerColumns(const TObjectArray& statuses, int32_t campaignId, TQuestionUfTree& question,
                                bool displayedOnly, const ICrossTabSurveyView* survey, const TModelObject* campaign);

// The decimal key of an answer item's id, or -1.
int32_t AnswerIdOf(const TDrawingItem* answer);
// The picture source of a question or answer item (empty without a picture). An analysis answer
// without a picture of its own takes the picture of the source answers it groups: within the
// first source question (of fewer than 30 children) that yields one, the last grouped answer looked
// at. Exception for an item that is neither a question nor an answer.
std::string GetItemImageSource(const TDrawingItem& item);
int32_t QuestionIdOf(const TDrawingItem* question);

} // namespace oxbrow
