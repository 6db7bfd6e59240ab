#pragma once
// A dashboard: a published web page set over one survey (header, footer, navigation of pages, a
// login form, and on each page a filter bar and a content area of lines holding elements). Every
// part is a node of one tree (TDashBoardTree) that saves itself in the tag form and writes its
// own HTML fragment; the hosting web server supplies the page around the fragments, the script
// functions they call and the values of the tags they leave for it.
//
// This header holds the tree node, the dashboard itself and the containers. Elements are in
// reporting/DashBoardElements.h, the factories, links and themes in reporting/DashBoardUtils.h.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/Serializable.h"
#include "Commun/StringList.h"
#include "Commun/Tree.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

class TAuthentication;
class TDashBoard;
class TDashBoardTheme;
class TDashBContNavigation;
class TDBCContent;
class TDBCFilters;
class TLinguisticOptions;
class TObjectCollection;
class TQuestionCollec;
class TRespondent;
class TSurvey;

// Print layout asked of a render.
struct TDashPrintOptions {
    bool Print = false;
};

// The arguments every node's Render passes on to its children.
struct TDashRenderArgs {
    bool DesignMode = false;   // design view: no click handlers, containers write only their shell
    bool LocalPreview = false; // content computed at once, pictures written to local files
    const TStringList* RequestValues = nullptr; // posted "name=value" lines, or none
    const TRespondent* Visitor = nullptr;       // the logged-in visitor, or none
    const TDashPrintOptions* PrintOptions = nullptr;

    bool Printing() const { return PrintOptions != nullptr && PrintOptions->Print; }
    bool ServerMode() const { return !DesignMode && !LocalPreview; }
};

// The base of every node of a dashboard. Children are owned, in order.
class TDashBoardTree : public TTree, public IEncodedSerializable {
public:
    TDashBoardTree();
    ~TDashBoardTree() override;

    // The child at a position as a dashboard node (every child is one).
    TDashBoardTree* Node(int position) const;

    virtual std::string GetHtmlId() const;
    virtual std::string GetHtmlClass() const;
    virtual std::string GetHtmlStyle(bool flag) const;
    // A new list; the address-book field indexes the node's filters compare with.
    virtual TStringList GetUsedAddressBookFields() const;
    // Whether a node may be placed directly inside this one.
    virtual bool Accepts(const TDashBoardTree& node) const;
    // Appends CR LF, two blanks per level and the class name; a container then its children's.
    virtual void Dump(std::string& lines, int level) const;
    // This node when its id matches, else the first match depth-first among the children.
    virtual TDashBoardTree* FindById(int32_t id);
    // With renewIds, a new id from the dashboard; then the children. `map` receives "old=new"
    // pairs of the analysis-tree nodes that elements copy.
    virtual void Relink(TStringList& map, bool renewIds, int32_t groupId);
    // A deep copy with the same id.
    virtual std::unique_ptr<TDashBoardTree> Clone() const = 0;
    virtual std::string Render(int indent, const TDashRenderArgs& args) const;
    virtual std::string CollectChildText() const;
    virtual void AfterLoad();
    virtual bool ContainsPersonalData() const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // Clears the target's children, then appends a clone of each own child.
    void CloneChildrenInto(TDashBoardTree& target) const;
    // The link when set; else this node when it is a dashboard; else the parent's.
    TDashBoard* GetDashBoard() const;
    TSurvey* GetSurvey() const;
    TQuestionCollec* GetQuestionItems() const;
    TObjectCollection* GetAnswerItems() const;
    void SetId(int32_t id) { Id = id; }
    // The kind of area the node sits in: the parent's class for the areas, a line's own kind.
    std::string ContainerKind() const;
    // The nearest page up the parents (this node included), or nullptr.
    const TDashBoardTree* FindPage() const;
    int32_t PageIdOf() const;
    // The sorted, unique address-book field indexes that the analysis filters of the ids compare
    // with, the visitor filter first added when the access settings filter by visitor.
    TStringList CollectFilterFields(std::vector<int32_t> filterIds) const;
    static bool IsFileElement(const TDashBoardTree& node);

    // The div shell: "#ID#", "#CLASS#", "#STYLE#" filled, "<#CONTENT>" left for the content.
    std::string RenderShell(int indent, bool hideClicks, bool styleFlag) const;
    // The dashboard's language for built-in texts ("en" without options).
    std::string LanguageCode() const;

    int32_t Id = 0;                     // i
    TDashBoard* DashBoardLink = nullptr; // set while the node is not in its dashboard's tree

protected:
    // A tree part as read, before the node takes it: its id and, when the record holds them, its
    // children.
    struct TTreePartRead {
        int32_t Id = 0;
        bool HasChildren = false;
        std::vector<std::unique_ptr<TDashBoardTree>> Children;
    };

    // The own property list and bodies of a class, written before the tree part and read in the
    // same order. Readers read their whole record aside (the tree part through ReadTreePart),
    // then check their keys, then take what they read: a record that fails changes nothing, and
    // a failure found in the keys comes once the record was consumed, so that the parent can go
    // on with the next entry.
    void SaveTreePart(TAnsiEncodeWriter& writer) const;
    void LoadTreePart(TAnsiDecodeReader& reader);
    static TTreePartRead ReadTreePart(TAnsiDecodeReader& reader);
    void TakeTreePart(TTreePartRead& read);

    // Counts one nested read in the depth of the tree being read on this thread, for as long as
    // it lives: a tree part, and a node that an element reads inside its own record (its title or
    // comment, a download element's text and picture). Past the limit it raises EReadError: a
    // stream nested that deep is damaged or hostile.
    class TNestedRead {
    public:
        TNestedRead();
        ~TNestedRead();
        TNestedRead(const TNestedRead&) = delete;
        TNestedRead& operator=(const TNestedRead&) = delete;
    };
};

// The root of one dashboard.
class TDashBoard : public TDashBoardTree,
                   public ISurveyPartView,
                   public IDashboardImagesView,
                   public IDashboardVisitorsView {
public:
    // Header, footer, navigation and login element (id -1); access settings of kind 2; options
    // with DL 1 and TH set.
    TDashBoard();
    ~TDashBoard() override;

    std::string ClassName() const override { return "TDashBoard"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;

    int32_t NewElementId() { return ++LastElementId; }
    TDashBContNavigation* GetNavigation() const;
    int32_t GetFirstPageId() const;
    const TDashBoardTheme* GetTheme() const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // ISurveyPartView
    int32_t GetPartID() const override { return DashBoardId; }
    void SetSurvey(TSurvey* survey) override;
    // IDashboardImagesView
    void LinkImages(const TObjectCollection& images) override;
    void CollectImageIds(std::vector<std::string>& ids) const override;
    // IDashboardVisitorsView
    TObjectCollection& Visitors() override;

    TSurvey* Survey() const { return fSurvey; }
    TQuestionCollec* Questions() const { return fQuestions.get(); }
    TObjectCollection* Answers() const { return fAnswers.get(); }
    TAuthentication* Access() const { return fAccess.get(); }
    TLinguisticOptions* Options() const { return fOptions.get(); }

    int32_t DashBoardId = 0;   // I
    int32_t LastElementId = 0; // E
    int32_t P = 0;             // P: kept
    std::string T;             // T: kept
    int32_t ActivePageId = 0;  // A
    std::string fn;            // fn: kept
    std::string B;             // B: kept
    bool W = false;            // W: kept
    std::string U;             // U: kept
    std::string Name;          // N
    int32_t AnalysisFilterId = -1; // Y
    std::string ThemeName;     // TI
    std::string S;             // S: kept

private:
    TSurvey* fSurvey = nullptr;
    std::unique_ptr<TQuestionCollec> fQuestions;
    std::unique_ptr<TObjectCollection> fAnswers;
    std::unique_ptr<TAuthentication> fAccess;
    std::unique_ptr<TLinguisticOptions> fOptions;
};

// ---- Containers ----

class TDBEElement;

class TDashBoardTreeContainer : public TDashBoardTree {
public:
    void Dump(std::string& lines, int level) const override;
    std::string GetHtmlId() const override;
    std::string GetHtmlClass() const override;
    std::string GetHtmlStyle(bool flag) const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;

    // Fills an empty container with its preset items.
    virtual void AddDefaultItems(int layout);
    virtual std::string GetItemPrefix() const = 0;
    // Places the element at the line that the item name encodes. Takes the element (and gives
    // true) when it was placed; leaves it with the caller otherwise.
    virtual bool AddItemAt(std::string_view itemName, std::unique_ptr<TDashBoardTree>& element);
    // Every child is an empty container.
    bool IsEmpty() const;

protected:
    // The base HTML: the shell with the rendered children put before its "<#CONTENT>".
    std::string RenderChildren(int indent, const TDashRenderArgs& args) const;
    // A clone of the same class, same id and children.
    template <class T> std::unique_ptr<TDashBoardTree> CloneAs() const {
        auto copy = std::make_unique<T>();
        copy->Id = Id;
        CloneChildrenInto(*copy);
        return copy;
    }
};

class TDashBContHeadFoot : public TDashBoardTreeContainer {
public:
    bool Accepts(const TDashBoardTree& node) const override;
};

class TDBCHeader : public TDashBContHeadFoot {
public:
    std::string ClassName() const override { return "TDBCHeader"; }
    std::string GetItemPrefix() const override { return "TDBCHeader"; }
    std::unique_ptr<TDashBoardTree> Clone() const override { return CloneAs<TDBCHeader>(); }
    void AddDefaultItems(int layout) override;
};

class TDBCFooter : public TDashBContHeadFoot {
public:
    std::string ClassName() const override { return "TDBCFooter"; }
    std::string GetItemPrefix() const override { return "foot"; }
    std::unique_ptr<TDashBoardTree> Clone() const override { return CloneAs<TDBCFooter>(); }
    void AddDefaultItems(int layout) override;
};

class TDashBContNavigation : public TDashBoardTreeContainer {
public:
    std::string ClassName() const override { return "TDashBContNavigation"; }
    std::string GetItemPrefix() const override { return "navi"; }
    std::unique_ptr<TDashBoardTree> Clone() const override { return CloneAs<TDashBContNavigation>(); }
    // Navigation lines only.
    bool Accepts(const TDashBoardTree& node) const override;
};

class TDBCLineNav : public TDashBoardTreeContainer {
public:
    std::string ClassName() const override { return "TDBCLineNav"; }
    std::string GetItemPrefix() const override { return "lina"; }
    std::unique_ptr<TDashBoardTree> Clone() const override { return CloneAs<TDBCLineNav>(); }
    std::string GetHtmlClass() const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
};

class TDashBContPage : public TDashBoardTree {
public:
    // A content area, then a filter bar.
    TDashBContPage();
    std::string ClassName() const override { return "TDashBContPage"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool Accepts(const TDashBoardTree& node) const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TDBCContent* GetContent() const;
    TDBCFilters* GetFilters() const;
    void SetContent(std::unique_ptr<TDBCContent> content);
    void SetFilters(std::unique_ptr<TDBCFilters> filters);

    int32_t PageId = 0; // P
    std::string Name;   // N
};

class TDBCContent : public TDashBoardTreeContainer {
public:
    std::string ClassName() const override { return "TDBCContent"; }
    std::string GetItemPrefix() const override { return "content"; }
    std::unique_ptr<TDashBoardTree> Clone() const override { return CloneAs<TDBCContent>(); }
    bool Accepts(const TDashBoardTree& node) const override;
    void AddDefaultItems(int layout) override;
};

class TDBCFilters : public TDashBoardTreeContainer {
public:
    std::string ClassName() const override { return "TDBCFilters"; }
    std::string GetItemPrefix() const override { return "filter"; }
    std::unique_ptr<TDashBoardTree> Clone() const override { return CloneAs<TDBCFilters>(); }
    bool Accepts(const TDashBoardTree& node) const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
};

class TDBCLine : public TDashBoardTreeContainer {
public:
    std::string ClassName() const override { return "TDBCLine"; }
    std::string GetItemPrefix() const override { return "lig"; }
    std::unique_ptr<TDashBoardTree> Clone() const override { return CloneAs<TDBCLine>(); }
    std::string GetHtmlId() const override;
    bool Accepts(const TDashBoardTree& node) const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    bool AddItemAt(std::string_view itemName, std::unique_ptr<TDashBoardTree>& element) override;
};

} // namespace oxbrow
