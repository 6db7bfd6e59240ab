#pragma once
// The axis and element trees of a dynamic cross tab. Each axis (X for the rows of the table, Y for
// its columns) is a tree with the axis node at its root and elements below it. An element stands
// for one analysis variable, an analysis question item that the element owns, with its display
// settings; an element placed under another one is crossed within each answer of its parent.
// Each element also selects the respondents it is computed on, through its filters.
//
// Save form of every node: its own part (an element: a property list of its tags, then its
// question item's body), then the part common to all nodes: a property list with C (true), the
// child count as a coded decimal string, and per child its class name (coded) and its save form.
// Reading creates the children by class name (CreateTDynCrossTree). A node keeps its children
// when C is absent or false. A child whose body does not read (a bad number, a missing R) is left
// out and the next one is read; broken stream data, an unknown class name and nesting deeper than
// MaxCrossTreeDepth end the whole read. A failed read leaves the node as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/Serializable.h"
#include "Commun/StringList.h"
#include "Commun/Tree.h"

namespace oxbrow {

class TCampaignRSArray;
class TDrawingItem;
class TDynCrossTab;
class ICrossTabSurveyView;
class IAnalysisQuestionView;
class IAnalysisVariableView;
struct TCrossTabSelection;
struct TFilterScope;

// Stored trees nested deeper than this many levels below the node read are refused.
inline constexpr int MaxCrossTreeDepth = 100;

class TDynCrossElement;

class TDynCrossTree : public TTree, public IEncodedSerializable {
public:
    ~TDynCrossTree() override;

    // ---- Tree ----
    // The child at the position; the list-index error outside 0 .. ChildCount - 1.
    virtual TDynCrossTree* ChildAt(int position) const;
    // The child's position, or -1.
    virtual int IndexOfChild(const TDynCrossTree* child) const;
    // nullptr at the root.
    TDynCrossTree* ParentNode() const;
    // Appends the child, which this node then owns; gives it back.
    TDynCrossTree* AddChild(std::unique_ptr<TDynCrossTree> child);
    // Removes and frees the child; its former position, or -1 when it is no child.
    int RemoveChild(TDynCrossTree* child);
    bool HasChildren() const { return ChildCount() >= 1; }

    // ---- Leaves and levels ----
    // The nodes without children under the node (the node itself when it has none).
    int LeafCount() const;
    // The leaf at a depth-first position; nullptr out of range.
    TDynCrossTree* LeafAt(int index) const;
    // Level 0 on this node, parent + 1 on every descendant.
    void NumberLevels();
    // The largest Level under and including the node.
    int MaxLevel() const;
    // The node and every descendant, depth first, each node before its children.
    std::vector<TDynCrossTree*> Nodes() const;
    // The leaves of the subtree, depth first.
    std::vector<TDynCrossTree*> Leaves() const;

    // ---- Questions on the tree ----
    // Exactly one leaf, and it is the axis itself.
    bool IsEmpty() const;
    // Exactly one leaf, an element not in (or in) effective numeric mode.
    bool IsSingleQualitativeElement() const;
    bool IsSingleNumericElement() const;
    // At least two children, each an element in effective numeric mode without children.
    bool HasOnlyNumericElements() const;
    // Some leaf is an element flagged Transposed.
    bool HasTransposedElement() const;
    // The first child is an element flagged GrandTotal.
    bool HasGrandTotal() const;
    // Appends, depth first, the DynamicFilterId of every element other than -1 as decimal text.
    void CollectDynamicFilterIds(TStringList& ids) const;
    // The first element of the subtree, depth first, that is a leaf flagged Transposed; nullptr.
    TDynCrossElement* FindTransposedElement();

    virtual bool IsSingleValued() const = 0;
    // Visits every descendant; no node keeps results of its own to clear.
    virtual void ClearResults();
    // A copy of the node and its subtree; elements keep their ids.
    virtual std::unique_ptr<TDynCrossTree> Clone() const = 0;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t Level = 0;                  // set by NumberLevels
    bool Flags[3] = {true, true, true}; // kept with the node; nothing reads them

protected:
    TDynCrossTree();

    // The node's own part of the save form, before the common part.
    virtual void SaveOwnPart(TAnsiEncodeWriter& writer) const;
    // Reads the node at the nesting depth (0 for the node LoadFromReader was called on).
    virtual void LoadNode(TAnsiDecodeReader& reader, int depth) = 0;

    // The common part read aside: whether C announced the children, and the children read.
    struct TChildPart {
        bool Present = false;
        std::vector<std::unique_ptr<TDynCrossTree>> Children;
    };
    static TChildPart ReadChildPart(TAnsiDecodeReader& reader, int depth);
    // Replaces the children by those read when C announced them.
    void CommitChildPart(TChildPart& part);
    void CloneChildrenInto(TDynCrossTree& target) const;

private:
    void SaveChildPart(TAnsiEncodeWriter& writer) const;
};

class TDynCrossAxis : public TDynCrossTree {
public:
    TDynCrossAxis();
    std::string ClassName() const override;
    bool IsSingleValued() const override { return true; }
    std::unique_ptr<TDynCrossTree> Clone() const override;
    std::unique_ptr<TDynCrossAxis> CloneAxis() const;

protected:
    void LoadNode(TAnsiDecodeReader& reader, int depth) override;
};

class TDynCrossElement : public TDynCrossTree {
public:
    // An element on the item (a new empty analysis question item when nullptr), in numeric mode
    // or not: display type 3 in numeric mode, else 1; Name the item's name.
    explicit TDynCrossElement(std::unique_ptr<TDrawingItem> questionItem = nullptr, bool numericMode = false);
    ~TDynCrossElement() override;

private:
    struct TBareKey {};

public:
    // An element on the item as given, nullptr included; for the element's own copies.
    TDynCrossElement(TBareKey, std::unique_ptr<TDrawingItem> questionItem, bool numericMode);

    std::string ClassName() const override;

    // ---- The variable ----
    // The analysis question item (owned), or nullptr.
    TDrawingItem* QuestionItem() const { return fQuestionItem.get(); }
    // Replaces the item; the old one is freed.
    void SetQuestionItem(std::unique_ptr<TDrawingItem> item);
    // The item through its views; nullptr without item or view.
    IAnalysisQuestionView* QuestionView() const;
    IAnalysisVariableView* VariableView() const;
    // The item's question id; -1 without item.
    int32_t QuestionId() const;

    // The item's name when there is an item, else Name; setting goes to the item (its name rule)
    // when there is one, else to Name.
    std::string GetName() const;
    void SetName(std::string_view text);

    // ---- Capabilities ----
    bool IsQualitative() const;
    bool IsNumeric() const { return !IsQualitative(); }
    bool EffectiveNumericMode() const;
    uint8_t EffectiveDisplayType() const;
    // The item is single-valued.
    bool IsSingleValued() const override;
    // Types 3 and 4 only on numeric elements, the others only on qualitative ones.
    bool AllowsDisplayType(uint8_t type) const;

    // ---- Respondents and filters ----
    // Frees the previous Respondents and selects them again through the cross tab's survey
    // (nullptr without a survey).
    void SelectRespondents(const TDynCrossTab& crossTab, const TCrossTabSelection& selection,
                           const TDrawingItem* questionItem);
    TCampaignRSArray* Respondents() const { return fRespondents.get(); }
    void SetRespondents(std::unique_ptr<TCampaignRSArray> respondents);
    // The scope of the element's filter; 4 and true without filter or when the survey lacks it.
    TFilterScope GetFilterScope(const ICrossTabSurveyView* survey) const;
    // The smallest of the scopes of the cross tab's survey filter, its own filter and the element's
    // filter; out-of-quota respondents only when all three include them.
    TFilterScope GetEffectiveScope(const TDynCrossTab& crossTab) const;
    // The cross tab's filters count unseen answers as empty, or the element's filter does.
    bool IsDisplayedOnly(const TDynCrossTab& crossTab) const;
    // With GrandTotal: the question's group answer of an earlier transposition is undone; then
    // GrandTotal is cleared.
    void DissolveGroupAnswer();

    std::unique_ptr<TDynCrossTree> Clone() const override;
    std::unique_ptr<TDynCrossElement> CloneElement() const;

    int32_t Id = -1;                      // I
    int32_t FilterId = -1;                // AF
    std::string Name;                     // N
    uint8_t SortDirection = 0;            // O: 1 ascending, 2 descending
    uint8_t SortKind = 0;                 // C: 1 by value, 2 by label
    bool ExcludeNoAnswer = false;         // E
    bool FlagA = false;                   // A: stored and copied
    double Ratio = 1.0;                   // R: stored and copied
    uint8_t DisplayType = 1;              // U
    bool Transposed = false;              // T
    bool NumericMode = false;             // M
    bool GrandTotal = false;              // GT
    TStringList AnswerIdTexts;            // TA: stored and copied
    std::string NoAnswerLabel;            // L
    int32_t NoAnswerPosition = 0;         // NI
    bool FlagW = true;                    // W
    bool KeepName = false;                // H
    int32_t DynamicFilterId = -1;         // DF
    bool UseAlternateExtraFilter = false; // V

protected:
    void SaveOwnPart(TAnsiEncodeWriter& writer) const override;
    void LoadNode(TAnsiDecodeReader& reader, int depth) override;

private:
    // Exactly one source, of the class named (a computed-variable or an analysis question).
    bool HasSingleSourceOf(std::string_view className) const;

    std::unique_ptr<TDrawingItem> fQuestionItem;
    std::unique_ptr<TCampaignRSArray> fRespondents;
};

// A new TDynCrossAxis or TDynCrossElement; EReadError "Invalid ClassName in
// TCDClass.CreateTDynCrossTree : <name>" for any other name.
std::unique_ptr<TDynCrossTree> CreateTDynCrossTree(std::string_view className);

} // namespace oxbrow
