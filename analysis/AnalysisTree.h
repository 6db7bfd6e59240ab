#pragma once
// The analysis tree of a survey: the catalogue of its analysis objects. Its nodes are groups and
// leaves (cross tabs, frequency tables, analysis-variable tables, interactive tables, data views and
// individual-answer files); each leaf sits in a group of a fixed kind, and below such a group a
// dashboard may own a sub-group (kind 5) holding the copies of the objects it shows. Every node has
// an integer id, unique within its survey and drawn from the survey's analysis-tree counter, and
// owns its children in order.
//
// Save form of a node: the property list of its most derived class and the bodies that class
// announces, then the part of each base class down to TAnalysisTree, whose part is a property list
// (I, HC true, IP), the child count as a coded string and per child its class name (coded) and save
// form. Reading is all or nothing: a node whose read fails is left as it was. A child that cannot
// be read (broken data, an unknown class name, nesting deeper than 100) fails the whole read,
// since what follows it cannot be found again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/Serializable.h"
#include "Commun/Tree.h"

namespace oxbrow {

class TDynCrossTab;
class TModelObject;
class TObjectCollection;
class TSurvey;

// Group kinds (AT), as stored.
enum TAnalysisGroupKind : uint8_t {
    agkRoot = 0,                  // the root; accepts no leaf
    agkAnalysisVariables = 1,     // "VP#9#27"
    agkFrequencyTables = 2,       // "Questions#9#27"
    agkDataViews = 3,             // "VDD#9#27"
    agkInteractiveTables = 4,     // "ITables#9#27"
    agkDashboardGroup = 5,        // a dashboard's sub-group inside a group of another kind
    agkIndividualAnswerFiles = 6, // "FI#9#27"
};

class TAnalysisTreeGroup;

// The base of every node.
class TAnalysisTree : public TTree, public IEncodedSerializable {
public:
    ~TAnalysisTree() override;

    // ---- Tree ----
    // The child at the position as a node (nullptr for a child that is no analysis node); a
    // position out of range raises the list-index error.
    TAnalysisTree* NodeAt(int position) const;
    // The parent node, or nullptr at a root.
    TAnalysisTree* ParentNode() const;
    // Appends the node, which this node then owns.
    void AddChild(std::unique_ptr<TAnalysisTree> node);
    // Inserts at the position, clamped to the child count.
    void InsertChild(int position, std::unique_ptr<TAnalysisTree> node);
    // Removes and frees the child; its former position, or -1 when it is no child.
    int RemoveChild(TAnalysisTree* node);
    // Detaches the child without freeing it; nullptr when it is no child.
    std::unique_ptr<TAnalysisTree> ExtractChild(TAnalysisTree* node);
    // The node itself when it is the target or the target lies in its subtree, else nullptr.
    TAnalysisTree* IsInSubtree(const TAnalysisTree* target);

    // ---- Node ----
    virtual std::string GetName() const = 0;
    virtual void SetName(std::string_view name) = 0;
    virtual bool CanDelete() const = 0;
    virtual bool CanCopy() const = 0;
    virtual bool CanEdit() const = 0;
    // False, except for a frequency table on a single open question.
    virtual bool IsOpenQuestion() const;
    // The class name; analysis-variables and frequency-table nodes answer the class name of the
    // first source question of their first element's analysis question.
    virtual std::string GetKindName() const;
    // A copy that keeps the node id (whoever inserts it gives it a new one).
    virtual std::unique_ptr<TAnalysisTree> Clone() const = 0;
    // A new collection, not owning, of the analysis question items the node's cross tab uses,
    // keyed by item id; a group merges its children's in child order; nullptr for data views and
    // individual-answer files.
    virtual std::unique_ptr<TObjectCollection> GetQuestionItems() const;
    // Re-points references at the current objects (questions and individual-answers exports keyed
    // by decimal id); true when the node must be removed.
    virtual bool RelinkReferences(const TObjectCollection& questions, const TObjectCollection& files,
                                  bool keepMissing);
    // Brings the names taken from the survey up to date (questions and answers keyed by decimal
    // id). Groups pass it on; data views and export nodes have none.
    virtual void RefreshTexts(const TObjectCollection& questions, const TObjectCollection& answers);
    // Brings the node in line with the survey's current questions (keyed by decimal id; the node's
    // own analysis questions and answers are added to them). tick, when set, is called before each
    // child of a group; position receives where a frequency table's question stands in questions;
    // with order, the entries the node takes from questions keep their key and lose their object.
    // withLoginAndPassword goes to the data views rebuilt. True when the node is obsolete; a group
    // removes and frees such children (and their entries in both collections).
    virtual bool UpdateFromSurvey(TSurvey& survey, TObjectCollection& questions, bool withLoginAndPassword,
                                  const std::function<void()>& tick, int& position, bool order,
                                  TObjectCollection& answers);
    // The group kind that takes this node (1, 2, 3, 4 or 6), or -1 for groups and plain cross tabs.
    virtual int AcceptingKind() const { return -1; }

    // ---- Accepting ----
    // Whether the group (or, for a leaf, its parent) may hold the node; out receives the group
    // that takes it (nullptr on a refusal, unchanged when the group lies in the node's subtree).
    // A node with no group to ask is refused.
    static bool FindAcceptingGroup(TAnalysisTree* group, TAnalysisTree* node, TAnalysisTreeGroup*& out);

    // ---- Save form ----
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t ID = -1; // I
    int32_t IP = -1; // IP: kept with the node, no other use

protected:
    TAnalysisTree();

    // This class's part of the save form, each class writing its own and then its base's.
    virtual void SaveParts(TAnsiEncodeWriter& writer) const;
    virtual void LoadParts(TAnsiDecodeReader& reader, int depth);
    // Exchanges every stored value and the children with a node of the same class.
    virtual void SwapContents(TAnalysisTree& other);

private:
    bool fChildrenRead = true; // the last read read the children (HC)
};

class TAnalysisTreeGroup : public TAnalysisTree {
public:
    // Kind 0, an empty name, FD false, FI -1.
    TAnalysisTreeGroup();
    // A group with the id, name and kind; FD false, FI 0.
    static std::unique_ptr<TAnalysisTreeGroup> CreateNamed(int32_t id, std::string name, uint8_t kind);

    std::string ClassName() const override;
    // A stored name that is one of the seven group keys shows that key's text in the interface
    // language, except on a dashboard sub-group; any other name shows as stored.
    std::string GetName() const override;
    void SetName(std::string_view name) override { Name = std::string(name); }
    bool CanDelete() const override;
    bool CanCopy() const override;
    bool CanEdit() const override;
    std::unique_ptr<TAnalysisTree> Clone() const override;
    std::unique_ptr<TObjectCollection> GetQuestionItems() const override;
    // Removes and frees every child that answers true; answers false.
    bool RelinkReferences(const TObjectCollection& questions, const TObjectCollection& files,
                          bool keepMissing) override;
    void RefreshTexts(const TObjectCollection& questions, const TObjectCollection& answers) override;
    // Each child in turn; an obsolete child is removed and freed. The frequency-tables group then
    // orders its children by the positions they reported (children without one last, ties in
    // their present order). Always false.
    bool UpdateFromSurvey(TSurvey& survey, TObjectCollection& questions, bool withLoginAndPassword,
                          const std::function<void()>& tick, int& position, bool order,
                          TObjectCollection& answers) override;

    // Puts the node under the first child of this (root) group that accepts it, at the position
    // (when not -1 and not beyond the receiver's child count) or at the end; gives the receiver.
    // When no child accepts it, nullptr, and the node stays with the caller.
    TAnalysisTreeGroup* PlaceNode(std::unique_ptr<TAnalysisTree>& node, int position);
    // Puts the node into the dashboard's sub-group of the first child of this (root) group whose
    // kind takes the node, creating the sub-group (a fresh id from the survey) when missing; the
    // node's name is made unique among the sub-group's children. nullptr, with the node left with
    // the caller, when no group takes it.
    TAnalysisTreeGroup* PlaceInDashboardGroup(std::unique_ptr<TAnalysisTree>& node, int32_t dashboardId,
                                              std::string_view dashboardName, TSurvey& survey);
    // The leaves of the subtree whose class name is the name (every leaf when empty), depth first,
    // keyed by the decimal node id; the collection does not own them.
    std::unique_ptr<TObjectCollection> CollectNodes(std::string_view className) const;
    // The first node of the subtree with the id (groups included), children before their
    // siblings' subtrees; nullptr when none.
    TAnalysisTree* FindNodeById(int32_t id) const;

    uint8_t Kind = agkRoot;     // AT
    std::string Name;           // GN: a standard group's key, or the name shown
    bool DashboardFlag = false; // FD: a dashboard's sub-group
    int32_t DashboardID = -1;   // FI: the dashboard of a sub-group

protected:
    void SaveParts(TAnsiEncodeWriter& writer) const override;
    void LoadParts(TAnsiDecodeReader& reader, int depth) override;
    void SwapContents(TAnalysisTree& other) override;
};

// A node holding a cross tab and a data view (both owned).
class TAnalysisTreeCrossTab : public TAnalysisTree {
public:
    // A new cross tab and a new data view (none while no data view class is registered).
    TAnalysisTreeCrossTab();
    ~TAnalysisTreeCrossTab() override;

    std::string ClassName() const override;
    std::string GetName() const override;
    void SetName(std::string_view name) override;
    bool CanDelete() const override { return true; }
    bool CanCopy() const override { return true; }
    bool CanEdit() const override { return true; }
    std::unique_ptr<TAnalysisTree> Clone() const override;
    std::unique_ptr<TObjectCollection> GetQuestionItems() const override;
    // Each source of each analysis question is re-pointed at the question of the same key; a
    // source whose key is missing is deleted unless keepMissing. A frequency table with a group id
    // also re-points its cross tab's group object. True when a source was deleted.
    bool RelinkReferences(const TObjectCollection& questions, const TObjectCollection& files,
                          bool keepMissing) override;
    // Element names, the chart title and the names of the analysis answers from their sources.
    void RefreshTexts(const TObjectCollection& questions, const TObjectCollection& answers) override;
    // Sources checked, analysis answers matched again with the source answers (lost ones removed,
    // new ones added with new ids), the data view rebuilt, and the cross tab rebuilt from its
    // source when its questions changed under a transposition or a question group.
    bool UpdateFromSurvey(TSurvey& survey, TObjectCollection& questions, bool withLoginAndPassword,
                          const std::function<void()>& tick, int& position, bool order,
                          TObjectCollection& answers) override;
    // A frequency table on a question group gets a new cross tab over the group's present members
    // (settings, chart and table property kept); any other node transposes its other axis again
    // into its transposed element.
    void RebuildFromSource(TSurvey& survey);
    // For a node wrapping a dashboard's cross tab: the sources that are analysis questions are
    // computed, the node updated, its questions computed; those the collection lacks are added,
    // with their answers.
    void CollectQuestions(TSurvey& survey, TObjectCollection& questions, TObjectCollection& answers);

    TDynCrossTab& CrossTab() const { return *fCrossTab; }
    void SetCrossTab(std::unique_ptr<TDynCrossTab> crossTab);
    // Analysis-variables and frequency-table nodes only: both column lists of the data view start
    // again with the campaign and the respondent's full name (the survey's status-field item 11
    // and address-book item "0"), then take the columns of the node's questions. The answers a
    // question's answers stand for are looked up among the answers given, else the survey's.
    void BuildDefaultDataView(const TSurvey& survey, const TObjectCollection* answers);
    // The data view (a TDataView), or nullptr.
    TModelObject* DataView() const { return fDataView.get(); }
    void SetDataView(std::unique_ptr<TModelObject> dataView);

protected:
    void SaveParts(TAnsiEncodeWriter& writer) const override;
    void LoadParts(TAnsiDecodeReader& reader, int depth) override;
    void SwapContents(TAnalysisTree& other) override;
    // Copies the cross tab (and the data view when withDataView) into the target.
    void CopyCrossTabTo(TAnalysisTreeCrossTab& target, bool withDataView) const;
    // The data view's save form announced by the flag (its own flag written false without one).
    void SaveDataView(TAnsiEncodeWriter& writer) const;
    std::unique_ptr<TModelObject> LoadDataView(TAnsiDecodeReader& reader) const;

    std::unique_ptr<TDynCrossTab> fCrossTab;
    std::unique_ptr<TModelObject> fDataView;
};

class TAnalysisTreeAnalysisVariables : public TAnalysisTreeCrossTab {
public:
    std::string ClassName() const override;
    std::string GetKindName() const override;
    std::unique_ptr<TAnalysisTree> Clone() const override;
    int AcceptingKind() const override { return agkAnalysisVariables; }

protected:
    void SaveParts(TAnsiEncodeWriter& writer) const override;
    void LoadParts(TAnsiDecodeReader& reader, int depth) override;
};

class TAnalysisTreeFrequencyTable : public TAnalysisTreeCrossTab {
public:
    // Also new tag-cloud settings (none while no class is registered under "TTagCloudParams").
    TAnalysisTreeFrequencyTable();
    ~TAnalysisTreeFrequencyTable() override;

    std::string ClassName() const override;
    bool CanDelete() const override { return false; }
    bool CanCopy() const override { return false; }
    bool IsOpenQuestion() const override;
    std::string GetKindName() const override;
    std::unique_ptr<TAnalysisTree> Clone() const override;
    int AcceptingKind() const override { return agkFrequencyTables; }

    TModelObject* TagCloudParams() const { return fTagCloud.get(); }
    void SetTagCloudParams(std::unique_ptr<TModelObject> params);

protected:
    void SaveParts(TAnsiEncodeWriter& writer) const override;
    void LoadParts(TAnsiDecodeReader& reader, int depth) override;
    void SwapContents(TAnalysisTree& other) override;

private:
    std::unique_ptr<TModelObject> fTagCloud;
};

class TAnalysisTreeInteractiveTable : public TAnalysisTreeCrossTab {
public:
    std::string ClassName() const override;
    std::unique_ptr<TAnalysisTree> Clone() const override;
    int AcceptingKind() const override { return agkInteractiveTables; }
};

class TAnalysisTreeDataView : public TAnalysisTree {
public:
    TAnalysisTreeDataView();
    ~TAnalysisTreeDataView() override;

    std::string ClassName() const override;
    std::string GetName() const override;
    void SetName(std::string_view name) override;
    bool CanDelete() const override { return true; }
    bool CanCopy() const override { return true; }
    bool CanEdit() const override { return true; }
    std::unique_ptr<TAnalysisTree> Clone() const override;
    int AcceptingKind() const override { return agkDataViews; }
    // Columns whose question or answer is gone are dropped, the displayed ones rebuilt; false.
    bool UpdateFromSurvey(TSurvey& survey, TObjectCollection& questions, bool withLoginAndPassword,
                          const std::function<void()>& tick, int& position, bool order,
                          TObjectCollection& answers) override;

    TModelObject* DataView() const { return fDataView.get(); }
    void SetDataView(std::unique_ptr<TModelObject> dataView);

protected:
    void SaveParts(TAnsiEncodeWriter& writer) const override;
    void LoadParts(TAnsiDecodeReader& reader, int depth) override;
    void SwapContents(TAnalysisTree& other) override;

private:
    std::unique_ptr<TModelObject> fDataView;
};

class TAnalysisTreeIndividualAnswerFile : public TAnalysisTree {
public:
    TAnalysisTreeIndividualAnswerFile();

    std::string ClassName() const override;
    // The linked file's name; empty, and renaming ignored, while unlinked.
    std::string GetName() const override;
    void SetName(std::string_view name) override;
    bool CanDelete() const override { return true; }
    bool CanCopy() const override { return true; }
    bool CanEdit() const override { return true; }
    std::unique_ptr<TAnalysisTree> Clone() const override;
    std::unique_ptr<TObjectCollection> GetQuestionItems() const override { return nullptr; }
    // Links to the file under its id; true when there is none.
    bool RelinkReferences(const TObjectCollection& questions, const TObjectCollection& files,
                          bool keepMissing) override;
    int AcceptingKind() const override { return agkIndividualAnswerFiles; }
    // As a data view, on the linked export's data view; false.
    bool UpdateFromSurvey(TSurvey& survey, TObjectCollection& questions, bool withLoginAndPassword,
                          const std::function<void()>& tick, int& position, bool order,
                          TObjectCollection& answers) override;

    // The linked export (TIndividualAnswersFile), not owned, or nullptr.
    TModelObject* File() const { return fFile; }
    void SetFile(TModelObject* file) { fFile = file; }

    int32_t FileID = -1; // ID

protected:
    void SaveParts(TAnsiEncodeWriter& writer) const override;
    void LoadParts(TAnsiDecodeReader& reader, int depth) override;
    void SwapContents(TAnalysisTree& other) override;

private:
    TModelObject* fFile = nullptr;
};

// A new empty node of one of the seven class names (exact); Exception "Invalid ClassName in
// AnalysisTree.CreateAnalysisTree : <name>" for any other.
std::unique_ptr<TAnalysisTree> CreateAnalysisTree(std::string_view className);

// The resource text that heads the name of a copied group (in the interface language).
inline constexpr std::string_view CopyOfText = "Copy of";

} // namespace oxbrow
