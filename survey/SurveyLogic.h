#pragma once
// The survey logic tree: which pages a respondent goes through, and in which order. The root is a
// branch whose condition is always true; a branch holds a then-list and an else-list of nodes and
// a condition that chooses one of them for a respondent; the leaves are question pages and
// navigation pages, each owning its page item. The order of the tree is the order of the survey:
// a branch's then-list comes before its else-list.
//
// A light node carries no page item: its page body is neither written nor read nor cloned. A
// branch passes its light flag to its children when it saves, loads or clones them, so the whole
// tree follows the root.
//
// Save form of a node: a property list {H, I, Q}, Q the question ids as comma-delimited text; then
// - a page or navigation page: the page item's tag form, unless light;
// - a branch: a property list {B, N, P, R, U} (B, R, U and P written true), the condition's body,
//   the then-list and the else-list (each: the node count as a coded string, then per node its key,
//   its class name, both coded strings, and its body), and the rotation groups (the count, then per
//   group its key and body).
// Loading reads the condition, each list and the groups only when its flag is true, and refuses a
// class name other than the three node classes, a count the data left cannot hold and branches
// nested more than 200 deep. A load that fails leaves the node as it was.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class IConditionQuestionItem;
class TDrawingItem;
class TExpressionContext;
class TFilter;
class TObjectCollection;
class TRandomRotatePagesCollec;
struct TSurveyLogicCheck;

// How deep branches may nest in stored data.
inline constexpr int MaxSurveyLogicDepth = 200;

class TSurveyLogic : public TModelObject, public IEncodedSerializable {
public:
    ~TSurveyLogic() override;

    // A page (or navigation page) whose id is the page id sets the name to its page item's name; a
    // branch asks its then-list, then its else-list, while the name is still empty.
    virtual void GetPageName(int32_t pageID, std::string& name) const = 0;
    // Checks the node and what lies below it, appending its findings (TSurveyLogicError) to the
    // check's errors; false exactly when a blocking finding was added. The position flags say
    // whether the node can be the first / last page a respondent sees; a question page sets
    // containsPage, a branch sets it from its lists. (SurveyLogicErrors.h)
    virtual bool Validate(TSurveyLogicCheck& check, bool inFirstPosition, bool inLastPosition,
                          bool& containsPage) = 0;
    // A branch's condition, or a node below it, refers to the question.
    virtual bool ReferencesQuestion(const IConditionQuestionItem& question) const = 0;
    // A question page holding this very page item below the node called (depth > 0).
    virtual bool ContainsPage(const TDrawingItem* pageItem, int depth) const = 0;
    // As ContainsPage for a question page; false for a navigation page; a branch raises Exception
    // "Abstract Error".
    virtual bool HoldsPage(const TDrawingItem* pageItem, int depth) const = 0;
    // Adds the id of every question page on the respondent's path, with no object: a branch parses
    // its condition and follows the list it chooses (an unparsable condition is true). Errors of the
    // evaluation propagate.
    virtual void CollectVisiblePages(TObjectCollection& target, const TExpressionContext& context) = 0;
    // Adds every page in tree order under its id, with the node (asNodes) or its page item;
    // navigation pages only when asked for.
    virtual void CollectPages(TObjectCollection& target, bool withNavigationPages, bool asNodes) = 0;
    // Page: same id and light flag, and a clone of the page item unless light. Navigation page: same
    // id and light flag, a clone of the page item. Branch: deep copy. H and Q are not copied.
    virtual std::unique_ptr<TSurveyLogic> Clone() const = 0;
    // Adds every page node in tree order under its id; navigation pages only when asked for.
    virtual void CollectNodes(TObjectCollection& target, bool withNavigationPages) = 0;
    // H from the page item: a question page holds a progress item; a navigation page has one among
    // the direct children of its top container. A branch refreshes all its nodes.
    virtual void UpdateProgressFlag() = 0;
    // Adds one per question page whose H is set.
    virtual void CountProgressPages(int& count) const = 0;
    // Q of every question page from its page item, even when light.
    virtual void RefreshQuestionIDs() = 0;
    // A question page: Q when light, else the ids of its page's questions in page order. Others
    // raise Exception "Abstract Error".
    virtual void GetQuestionIDs(TStringList& list) const = 0;
    // The node id as a decimal string value.
    virtual void WriteID(TP_UTF8Writer& writer) const;
    virtual void ReadID(TP_UTF8Reader& reader);

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t ID = 0;            // I: for a page node the page id used everywhere
    bool ProgressFlag = false; // H: the page shows a progress indicator
    TStringList QuestionIDs;   // Q: the page's question ids (decimal texts)
    bool Light = false;        // not stored

protected:
    TSurveyLogic() = default;

    // The body at a nesting depth (0 for the node that LoadFromReader is called on).
    virtual void LoadNode(TAnsiDecodeReader& reader, int depth) = 0;
    // The base property list.
    void SaveBase(TAnsiEncodeWriter& writer) const;
    struct TBaseFields {
        int32_t ID = 0;
        bool ProgressFlag = false;
        TStringList QuestionIDs;
    };
    static TBaseFields LoadBase(TAnsiDecodeReader& reader);
    void SetBase(TBaseFields fields);

    friend class TSurveyLogicBranch;
};

// The two nodes that own a page item.
class TSurveyLogicPageNode : public TSurveyLogic {
public:
    ~TSurveyLogicPageNode() override;

    // The page item, or nullptr (a light clone has none).
    TDrawingItem* PageItem() const { return fPageItem.get(); }
    void SetPageItem(std::unique_ptr<TDrawingItem> pageItem);

    void GetPageName(int32_t pageID, std::string& name) const override;
    bool ReferencesQuestion(const IConditionQuestionItem& question) const override;
    void CollectPages(TObjectCollection& target, bool withNavigationPages, bool asNodes) override;
    void CollectNodes(TObjectCollection& target, bool withNavigationPages) override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;

protected:
    explicit TSurveyLogicPageNode(std::unique_ptr<TDrawingItem> pageItem);
    virtual bool IsNavigationPage() const = 0;
    // The top container (the page item's first child), or nullptr.
    TDrawingItem* TopContainer() const;
    // Reads the base part and, unless light, the page body into a new page item.
    void LoadNode(TAnsiDecodeReader& reader, int depth) override;

private:
    std::unique_ptr<TDrawingItem> fPageItem;
};

// A question page.
class TSurveyLogicPage : public TSurveyLogicPageNode {
public:
    // With an empty page item of page format 0 when the page item model is installed, else none.
    TSurveyLogicPage();
    // With the page item given (may be nullptr).
    explicit TSurveyLogicPage(std::unique_ptr<TDrawingItem> pageItem);

    std::string ClassName() const override;
    bool Validate(TSurveyLogicCheck& check, bool inFirstPosition, bool inLastPosition,
                  bool& containsPage) override;
    bool ContainsPage(const TDrawingItem* pageItem, int depth) const override;
    bool HoldsPage(const TDrawingItem* pageItem, int depth) const override;
    void CollectVisiblePages(TObjectCollection& target, const TExpressionContext& context) override;
    std::unique_ptr<TSurveyLogic> Clone() const override;
    void UpdateProgressFlag() override;
    void CountProgressPages(int& count) const override;
    void RefreshQuestionIDs() override;
    void GetQuestionIDs(TStringList& list) const override;

protected:
    bool IsNavigationPage() const override { return false; }
};

// A navigation page: may hold no button, progress indicator or question, and is never on a
// respondent's path.
class TSurveyLogicNavigationPage : public TSurveyLogicPageNode {
public:
    // With an empty navigation page item of page format 0 when the page item model is installed.
    TSurveyLogicNavigationPage();
    explicit TSurveyLogicNavigationPage(std::unique_ptr<TDrawingItem> pageItem);

    std::string ClassName() const override;
    bool Validate(TSurveyLogicCheck& check, bool inFirstPosition, bool inLastPosition,
                  bool& containsPage) override;
    bool ContainsPage(const TDrawingItem* pageItem, int depth) const override;
    bool HoldsPage(const TDrawingItem* pageItem, int depth) const override;
    void CollectVisiblePages(TObjectCollection& target, const TExpressionContext& context) override;
    std::unique_ptr<TSurveyLogic> Clone() const override;
    void UpdateProgressFlag() override;
    void CountProgressPages(int& count) const override;
    void RefreshQuestionIDs() override;
    void GetQuestionIDs(TStringList& list) const override;

protected:
    bool IsNavigationPage() const override { return true; }
};

class TSurveyLogicBranch : public TSurveyLogic {
public:
    // An empty condition, empty lists and no rotation groups.
    TSurveyLogicBranch();
    ~TSurveyLogicBranch() override;

    std::string ClassName() const override;

    TFilter& Condition() { return *fCondition; } // B
    const TFilter& Condition() const { return *fCondition; }
    // R and U: the nodes (TSurveyLogic), owned, each under the key stored with it.
    TObjectCollection& ThenList() { return *fThenList; }
    const TObjectCollection& ThenList() const { return *fThenList; }
    TObjectCollection& ElseList() { return *fElseList; }
    const TObjectCollection& ElseList() const { return *fElseList; }
    // P: the random rotation groups of pages.
    TRandomRotatePagesCollec& RotationGroups() { return *fRotationGroups; }
    const TRandomRotatePagesCollec& RotationGroups() const { return *fRotationGroups; }

    // A new collection, owned by the caller and not owning its objects: every page of the tree in
    // tree order, keyed by page id, holding the page items or (asNodes) the page nodes.
    std::unique_ptr<TObjectCollection> GetPages(bool withNavigationPages, bool asNodes);

    void GetPageName(int32_t pageID, std::string& name) const override;
    bool Validate(TSurveyLogicCheck& check, bool inFirstPosition, bool inLastPosition,
                  bool& containsPage) override;
    bool ReferencesQuestion(const IConditionQuestionItem& question) const override;
    bool ContainsPage(const TDrawingItem* pageItem, int depth) const override;
    bool HoldsPage(const TDrawingItem* pageItem, int depth) const override;
    void CollectVisiblePages(TObjectCollection& target, const TExpressionContext& context) override;
    void CollectPages(TObjectCollection& target, bool withNavigationPages, bool asNodes) override;
    std::unique_ptr<TSurveyLogic> Clone() const override;
    void CollectNodes(TObjectCollection& target, bool withNavigationPages) override;
    void UpdateProgressFlag() override;
    void CountProgressPages(int& count) const override;
    void RefreshQuestionIDs() override;
    void GetQuestionIDs(TStringList& list) const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;

    std::string Name; // N

protected:
    void LoadNode(TAnsiDecodeReader& reader, int depth) override;

private:
    std::unique_ptr<TFilter> fCondition;
    std::unique_ptr<TObjectCollection> fThenList;
    std::unique_ptr<TObjectCollection> fElseList;
    std::unique_ptr<TRandomRotatePagesCollec> fRotationGroups;
};

// The node at the position of a branch's list, or nullptr when the entry holds no node.
TSurveyLogic* LogicNodeAt(const TObjectCollection& list, int position);

} // namespace oxbrow
