/*
 * Implements a tree of survey pages: question pages and navigation pages are the leaves, and a
 * branch holds a condition with a then list and an else list of further nodes. Most calls on a
 * branch recurse into both lists and leave the work to the leaves, while a request for visible
 * pages follows the list its condition picks. Page nodes own their page items and branches own
 * their nodes; collections filled for callers borrow both. Light decides whether pages are saved
 * and read but is not stored, so writer and reader must agree on it.
 */
#include "survey/SurveyLogic.h"

#include <atomic>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/DrawingItem.h"
#include "survey/Filter.h"
#include "survey/LogicPageViews.h"
#include "survey/RandomRotatePages.h"

namespace oxbrow {

namespace {

// A node of a list takes at least its key, its class name and its property list ("*" and the
// count), each a string of two bytes or more.
constexpr int64_t MinNodeSize = 8;

// Branches save the ClassName of each child and loading looks that text up here, so every name
// must match what ClassName returns. A node class left out of this table could be written but not
// read back.
const TModelClassRegistrar registerLogicNodes{
    {"TSurveyLogicPage", NewModelObject<TSurveyLogicPage>},
    {"TSurveyLogicNavigationPage", NewModelObject<TSurveyLogicNavigationPage>},
    {"TSurveyLogicBranch", NewModelObject<TSurveyLogicBranch>},
};

// Null until a maker is installed. The default constructors of the page nodes test for that and
// then make a node without a page instead of raising.
std::atomic<TLogicPageItemMaker> pageItemMaker{nullptr};

// Being noreturn, it lets functions with a result, such as the branch's HoldsPage, end without a
// return statement.
[[noreturn]] void RaiseAbstractError() {
    throw Exception("Abstract Error");
}

// Gives nullptr both for a null item and for an item whose class does not offer the page
// interface, so callers need a single test.
const ILogicPageItem* PageView(const TDrawingItem* pageItem) {
    return dynamic_cast<const ILogicPageItem*>(pageItem);
}

// The decimal texts of the ids of the page's questions, in page order.
TStringList CollectQuestionIDs(const TDrawingItem* pageItem) {
    TStringList ids;
    if (const ILogicPageItem* page = PageView(pageItem)) {
        // Made with 0, the collection borrows the questions, which stay with their page; it lives
        // just long enough for the keys to be copied.
        TObjectCollection questions(0);
        page->CollectQuestions(questions, false);
        ids.reserve(static_cast<size_t>(questions.Count()));
        for (int i = 0; i < questions.Count(); ++i) {
            ids.push_back(questions.KeyAt(i));
        }
    }
    return ids;
}

// A new, empty node of the class stored under the exact name, or nullptr when the name is not
// one of the node classes.
std::unique_ptr<TSurveyLogic> CreateLogicNode(const std::string& className) {
    const TModelObjectFactory factory = FindModelClass(className);
    if (factory == nullptr) {
        return nullptr;
    }
    std::unique_ptr<TModelObject> object = factory();
    // The registry serves other model classes too, so a registered name may still give an object
    // that is not a node. That object is freed by its unique_ptr on the early return.
    auto* node = dynamic_cast<TSurveyLogic*>(object.get());
    if (node == nullptr) {
        return nullptr;
    }
    // Released after the cast has succeeded, so that the object has one owner at each return.
    object.release();
    return std::unique_ptr<TSurveyLogic>(node);
}

using TNodeList = std::vector<std::pair<std::string, std::unique_ptr<TSurveyLogic>>>;

// Replaces the content of an owning list: the old nodes go with Clear, then each new node passes
// to the list. An empty slot is added as a null object under its key, so positions and count match
// the stream.
void AddNodes(TObjectCollection& list, TNodeList& nodes) {
    list.Clear();
    for (auto& [key, node] : nodes) {
        list.Add(std::move(key), node.release());
    }
}

} // namespace

// ---------------------------------------------------------------------------------- page item maker

TLogicPageItemMaker SetLogicPageItemMaker(TLogicPageItemMaker maker) {
    // Gives back the maker that was installed before, so that a caller can put it back later.
    return pageItemMaker.exchange(maker);
}

bool HasLogicPageItemMaker() {
    return pageItemMaker.load() != nullptr;
}

std::unique_ptr<TDrawingItem> CreateLogicPageItem(int32_t pageFormat, bool navigation) {
    // Read once into a local, so that the pointer tested is the pointer called even if another
    // thread changes the maker in between.
    const TLogicPageItemMaker maker = pageItemMaker.load();
    if (maker == nullptr) {
        throw Exception("No page item class is installed for the survey logic");
    }
    return maker(pageFormat, navigation);
}

// Gives nullptr for an empty slot and for an object that is not a node. Lists may hold empty
// slots, stored as "nil", so the callers test the result.
TSurveyLogic* LogicNodeAt(const TObjectCollection& list, int position) {
    return dynamic_cast<TSurveyLogic*>(list.ObjectAt(position));
}

// ---------------------------------------------------------------------------------- every node

TSurveyLogic::~TSurveyLogic() = default;

void TSurveyLogic::WriteID(TP_UTF8Writer& writer) const {
    writer.WriteString(IntToStr(ID));
}

// Counterpart of WriteID, which stores the number as decimal text. ID is assigned after the text
// has been converted, so a conversion that throws leaves it unchanged.
void TSurveyLogic::ReadID(TP_UTF8Reader& reader) {
    ID = StrToInt(reader.ReadString());
}

// The part common to all nodes, written first in each save form. The question ids go into a single
// property as comma text, which LoadBase splits again.
void TSurveyLogic::SaveBase(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetBoolean("H", ProgressFlag);
    properties.SetString("Q", GetCommaText(QuestionIDs));
    properties.SaveToWriter(writer);
}

// Returns the fields instead of assigning them, so that LoadNode can read the rest of the node
// first and call SetBase once nothing is left to read. Absent properties give 0, false and an
// empty text.
TSurveyLogic::TBaseFields TSurveyLogic::LoadBase(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TBaseFields fields;
    fields.ID = properties.GetInteger("I", 0);
    fields.ProgressFlag = properties.GetBoolean("H", false);
    fields.QuestionIDs = ParseCommaText(properties.GetString("Q", ""));
    return fields;
}

void TSurveyLogic::SetBase(TBaseFields fields) {
    ID = fields.ID;
    ProgressFlag = fields.ProgressFlag;
    QuestionIDs = std::move(fields.QuestionIDs);
}

void TSurveyLogic::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveBase(writer);
}

// Loading starts at depth 0; each branch passes depth + 1 to its children, which is how the
// nesting limit is counted.
void TSurveyLogic::LoadFromReader(TAnsiDecodeReader& reader) {
    LoadNode(reader, 0);
}

// ---------------------------------------------------------------------------------- page nodes

TSurveyLogicPageNode::TSurveyLogicPageNode(std::unique_ptr<TDrawingItem> pageItem)
    : fPageItem(std::move(pageItem)) {}

TSurveyLogicPageNode::~TSurveyLogicPageNode() = default;

// Takes ownership; the page held before is freed, so pointers obtained from it or from
// TopContainer become invalid.
void TSurveyLogicPageNode::SetPageItem(std::unique_ptr<TDrawingItem> pageItem) {
    fPageItem = std::move(pageItem);
}

// The first child of the page, or nullptr when there is no page or it has no children.
TDrawingItem* TSurveyLogicPageNode::TopContainer() const {
    if (fPageItem == nullptr || fPageItem->ChildCount() == 0) {
        return nullptr;
    }
    return fPageItem->GetChild(0);
}

// Leaves the name untouched unless this node has the id, is not light and has a page. The branch
// relies on this, as it searches on while the name is empty.
void TSurveyLogicPageNode::GetPageName(int32_t pageID, std::string& name) const {
    if (pageID == ID && !Light && fPageItem != nullptr) {
        name = fPageItem->GetName();
    }
}

bool TSurveyLogicPageNode::ReferencesQuestion(const IConditionQuestionItem&) const {
    return false;
}

void TSurveyLogicPageNode::CollectPages(TObjectCollection& target, bool withNavigationPages, bool asNodes) {
    if (IsNavigationPage() && !withNavigationPages) {
        return;
    }
    // The key is the decimal id. The cast gives both sides of the choice a common pointer type.
    // The target receives a borrowed pointer, which is null when pages are asked for and the node
    // has none.
    target.Add(IntToStr(ID), asNodes ? static_cast<TModelObject*>(this) : fPageItem.get());
}

void TSurveyLogicPageNode::CollectNodes(TObjectCollection& target, bool withNavigationPages) {
    if (IsNavigationPage() && !withNavigationPages) {
        return;
    }
    target.Add(IntToStr(ID), this);
}

void TSurveyLogicPageNode::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveBase(writer);
    // Nothing in the stream says that the page was left out. A reader whose node is not light
    // would take the bytes that follow for a page.
    if (Light) {
        return;
    }
    if (fPageItem != nullptr) {
        fPageItem->SaveToWriter(writer);
    } else {
        // A node cloned light and then made whole has no page: it is written as an empty one, so
        // that what follows it in the stream still reads.
        CreateLogicPageItem(0, IsNavigationPage())->SaveToWriter(writer);
    }
}

// Reads into locals and assigns at the end, so that a failure in the page leaves the node as it
// was. A light node reads no page and keeps the one it may already have. The depth is ignored,
// since a page has no child nodes.
void TSurveyLogicPageNode::LoadNode(TAnsiDecodeReader& reader, int) {
    TBaseFields base = LoadBase(reader);
    std::unique_ptr<TDrawingItem> pageItem;
    if (!Light) {
        pageItem = CreateLogicPageItem(0, IsNavigationPage());
        pageItem->LoadFromReader(reader);
    }
    SetBase(std::move(base));
    if (pageItem != nullptr) {
        fPageItem = std::move(pageItem);
    }
}

// ---------------------------------------------------------------------------------- question page

TSurveyLogicPage::TSurveyLogicPage()
    : TSurveyLogicPageNode(HasLogicPageItemMaker() ? CreateLogicPageItem(0, false) : nullptr) {}

// Takes the page as given, null included, whereas the default constructor asks the maker for one.
// Clone uses this to make a light copy without a page.
TSurveyLogicPage::TSurveyLogicPage(std::unique_ptr<TDrawingItem> pageItem)
    : TSurveyLogicPageNode(std::move(pageItem)) {}

std::string TSurveyLogicPage::ClassName() const {
    return "TSurveyLogicPage";
}

// Compares addresses, not ids or contents, and a null item never matches, even on a node without a
// page. The depth must be above 0: asked directly with 0 a page answers false, while a branch
// asked with 0 passes 1 to its children.
bool TSurveyLogicPage::ContainsPage(const TDrawingItem* pageItem, int depth) const {
    return pageItem != nullptr && pageItem == PageItem() && depth > 0;
}

bool TSurveyLogicPage::HoldsPage(const TDrawingItem* pageItem, int depth) const {
    return ContainsPage(pageItem, depth);
}

void TSurveyLogicPage::CollectVisiblePages(TObjectCollection& target, const TExpressionContext&) {
    // The id is the whole result: the object is null, so callers must use the key and not the
    // object.
    target.Add(IntToStr(ID), nullptr);
}

std::unique_ptr<TSurveyLogic> TSurveyLogicPage::Clone() const {
    auto copy =
        std::make_unique<TSurveyLogicPage>(!Light && PageItem() != nullptr ? PageItem()->Clone() : nullptr);
    copy->ID = ID;
    copy->Light = Light;
    return copy;
}

// Stores whether the page has a progress item, for CountProgressPages to use later. A light node
// keeps the flag it was loaded with, since its page may be absent.
void TSurveyLogicPage::UpdateProgressFlag() {
    if (Light) {
        return;
    }
    const ILogicPageItem* page = PageView(PageItem());
    ProgressFlag = page != nullptr && page->HasProgressItem();
}

// Adds to the caller's counter, which must be set before the first call. It trusts the stored
// flag, so UpdateProgressFlag has to run after a page has changed.
void TSurveyLogicPage::CountProgressPages(int& count) const {
    if (ProgressFlag) {
        ++count;
    }
}

// Stores the ids so that a light save carries them and a light node can answer GetQuestionIDs
// without its page. With no page the list becomes empty.
void TSurveyLogicPage::RefreshQuestionIDs() {
    QuestionIDs = CollectQuestionIDs(PageItem());
}

// Replaces the caller's list. A light node gives the stored ids; any other reads them from the
// page, so they are current even when RefreshQuestionIDs has not run.
void TSurveyLogicPage::GetQuestionIDs(TStringList& list) const {
    list = Light ? QuestionIDs : CollectQuestionIDs(PageItem());
}

// ---------------------------------------------------------------------------------- navigation page

TSurveyLogicNavigationPage::TSurveyLogicNavigationPage()
    : TSurveyLogicPageNode(HasLogicPageItemMaker() ? CreateLogicPageItem(0, true) : nullptr) {}

TSurveyLogicNavigationPage::TSurveyLogicNavigationPage(std::unique_ptr<TDrawingItem> pageItem)
    : TSurveyLogicPageNode(std::move(pageItem)) {}

std::string TSurveyLogicNavigationPage::ClassName() const {
    return "TSurveyLogicNavigationPage";
}

// Navigation pages are not part of the question flow: they are never found here, add nothing to
// the visible pages and do not count towards progress.
bool TSurveyLogicNavigationPage::ContainsPage(const TDrawingItem*, int) const {
    return false;
}

bool TSurveyLogicNavigationPage::HoldsPage(const TDrawingItem*, int) const {
    return false;
}

void TSurveyLogicNavigationPage::CollectVisiblePages(TObjectCollection&, const TExpressionContext&) {}

std::unique_ptr<TSurveyLogic> TSurveyLogicNavigationPage::Clone() const {
    auto copy =
        std::make_unique<TSurveyLogicNavigationPage>(PageItem() != nullptr ? PageItem()->Clone() : nullptr);
    copy->ID = ID;
    copy->Light = Light;
    return copy;
}

void TSurveyLogicNavigationPage::UpdateProgressFlag() {
    if (Light) {
        return;
    }
    // Cleared first, so the flag also falls when a progress item has been removed. The search
    // covers the direct children of the top container and goes no deeper.
    ProgressFlag = false;
    const TDrawingItem* container = TopContainer();
    for (int i = 0; container != nullptr && i < container->ChildCount(); ++i) {
        const TDrawingItem* child = container->GetChild(i);
        if (IsItemOfClass(child, "TProgressPercentItem") || IsItemOfClass(child, "TProgressBarItem")) {
            ProgressFlag = true;
            return;
        }
    }
}

// Adds nothing even when ProgressFlag is set; the flag of a navigation page is kept for its own
// use and its save form.
void TSurveyLogicNavigationPage::CountProgressPages(int&) const {}

void TSurveyLogicNavigationPage::RefreshQuestionIDs() {}

// Raises instead of giving an empty list, so callers must not ask a navigation page for questions;
// the branch does the same.
void TSurveyLogicNavigationPage::GetQuestionIDs(TStringList&) const {
    RaiseAbstractError();
}

// ---------------------------------------------------------------------------------- branch

TSurveyLogicBranch::TSurveyLogicBranch()
    : fCondition(std::make_unique<TFilter>()), fThenList(std::make_unique<TObjectCollection>(1)),
      fElseList(std::make_unique<TObjectCollection>(1)),
      fRotationGroups(std::make_unique<TRandomRotatePagesCollec>()) {}

TSurveyLogicBranch::~TSurveyLogicBranch() = default;

std::string TSurveyLogicBranch::ClassName() const {
    return "TSurveyLogicBranch";
}

// The caller owns the collection but not its content: it is made with 0, and the pointers are
// valid as long as the nodes of this branch and their pages live.
std::unique_ptr<TObjectCollection> TSurveyLogicBranch::GetPages(bool withNavigationPages, bool asNodes) {
    auto pages = std::make_unique<TObjectCollection>(0);
    CollectPages(*pages, withNavigationPages, asNodes);
    return pages;
}

void TSurveyLogicBranch::GetPageName(int32_t pageID, std::string& name) const {
    for (const TObjectCollection* list : {fThenList.get(), fElseList.get()}) {
        // The name must be empty on entry, because a name already set ends both loops before any
        // node is asked. The first node that fills it ends the search.
        for (int i = 0; i < list->Count() && name.empty(); ++i) {
            if (const TSurveyLogic* node = LogicNodeAt(*list, i)) {
                node->GetPageName(pageID, name);
            }
        }
    }
}

// True when the branch's own condition or, through the recursion, the condition of a nested branch
// uses the question. Page nodes answer false.
bool TSurveyLogicBranch::ReferencesQuestion(const IConditionQuestionItem& question) const {
    if (fCondition->ReferencesQuestion(question)) {
        return true;
    }
    for (const TObjectCollection* list : {fThenList.get(), fElseList.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            const TSurveyLogic* node = LogicNodeAt(*list, i);
            if (node != nullptr && node->ReferencesQuestion(question)) {
                return true;
            }
        }
    }
    return false;
}

bool TSurveyLogicBranch::ContainsPage(const TDrawingItem* pageItem, int depth) const {
    for (const TObjectCollection* list : {fElseList.get(), fThenList.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            const TSurveyLogic* node = LogicNodeAt(*list, i);
            // One level deeper for each branch passed, which is what makes the depth test of the
            // pages succeed inside a branch.
            if (node != nullptr && node->ContainsPage(pageItem, depth + 1)) {
                return true;
            }
        }
    }
    return false;
}

bool TSurveyLogicBranch::HoldsPage(const TDrawingItem*, int) const {
    RaiseAbstractError();
}

void TSurveyLogicBranch::CollectVisiblePages(TObjectCollection& target, const TExpressionContext& context) {
    // Parsed before each evaluation, so that changes to the tokens since the last call are taken
    // into account.
    fCondition->Parse();
    // One list is followed and the other skipped whole, nested branches included. With a true
    // condition, a then list of pages 4 and 7 and an else list of page 9, the target receives the
    // keys 4 and 7.
    const TObjectCollection& list = fCondition->Evaluate(context) ? *fThenList : *fElseList;
    for (int i = 0; i < list.Count(); ++i) {
        if (TSurveyLogic* node = LogicNodeAt(list, i)) {
            node->CollectVisiblePages(target, context);
        }
    }
}

// Ignores the condition and walks both lists, so it gives the pages that could be shown, then list
// first, where CollectVisiblePages gives those of one path.
void TSurveyLogicBranch::CollectPages(TObjectCollection& target, bool withNavigationPages, bool asNodes) {
    for (const TObjectCollection* list : {fThenList.get(), fElseList.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (TSurveyLogic* node = LogicNodeAt(*list, i)) {
                node->CollectPages(target, withNavigationPages, asNodes);
            }
        }
    }
}

std::unique_ptr<TSurveyLogic> TSurveyLogicBranch::Clone() const {
    auto copy = std::make_unique<TSurveyLogicBranch>();
    copy->Name = Name;
    copy->ID = ID;
    copy->Light = Light;
    copy->fCondition = fCondition->Clone();
    copy->fRotationGroups = CopyRandomRotatePagesCollec(*fRotationGroups);
    const std::pair<const TObjectCollection*, TObjectCollection*> lists[] = {
        {fThenList.get(), copy->fThenList.get()},
        {fElseList.get(), copy->fElseList.get()},
    };
    for (const auto& [source, target] : lists) {
        for (int i = 0; i < source->Count(); ++i) {
            std::unique_ptr<TSurveyLogic> clone;
            if (TSurveyLogic* node = LogicNodeAt(*source, i)) {
                // Light is handed down to the source's own children before they are cloned, so the
                // setting of this branch governs the whole subtree and replaces what the children
                // had.
                node->Light = Light;
                clone = node->Clone();
            }
            // Added through get and released afterwards, so that the clone is still freed if Add
            // throws. An empty slot is copied as a null under the same key.
            target->Add(source->KeyAt(i), clone.get());
            clone.release();
        }
    }
    return copy;
}

// Gathers the page nodes of the whole subtree; the branch itself is not added, nor are nested
// branches.
void TSurveyLogicBranch::CollectNodes(TObjectCollection& target, bool withNavigationPages) {
    for (const TObjectCollection* list : {fThenList.get(), fElseList.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (TSurveyLogic* node = LogicNodeAt(*list, i)) {
                node->CollectNodes(target, withNavigationPages);
            }
        }
    }
}

// Passes the call down and leaves the branch's own flag alone. Run it before CountProgressPages,
// which adds up the flags found in the leaves.
void TSurveyLogicBranch::UpdateProgressFlag() {
    for (const TObjectCollection* list : {fThenList.get(), fElseList.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (TSurveyLogic* node = LogicNodeAt(*list, i)) {
                node->UpdateProgressFlag();
            }
        }
    }
}

void TSurveyLogicBranch::CountProgressPages(int& count) const {
    for (const TObjectCollection* list : {fThenList.get(), fElseList.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (const TSurveyLogic* node = LogicNodeAt(*list, i)) {
                node->CountProgressPages(count);
            }
        }
    }
}

// Refreshes the lists of the pages below; the branch's own QuestionIDs stay unchanged.
void TSurveyLogicBranch::RefreshQuestionIDs() {
    for (const TObjectCollection* list : {fThenList.get(), fElseList.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (TSurveyLogic* node = LogicNodeAt(*list, i)) {
                node->RefreshQuestionIDs();
            }
        }
    }
}

void TSurveyLogicBranch::GetQuestionIDs(TStringList&) const {
    RaiseAbstractError();
}

void TSurveyLogicBranch::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveBase(writer);
    TPropertyList properties;
    properties.SetString("N", Name);
    // These four flags tell the reader which parts follow: B the condition, R the then list, U the
    // else list and P the rotation groups. All are written here, so all are true, and the parts
    // must keep this order.
    properties.SetBoolean("B", true);
    properties.SetBoolean("R", true);
    properties.SetBoolean("U", true);
    properties.SetBoolean("P", true);
    properties.SaveToWriter(writer);
    fCondition->SaveToWriter(writer);
    for (const TObjectCollection* list : {fThenList.get(), fElseList.get()}) {
        writer.WriteCodedString(IntToStr(list->Count()));
        for (int i = 0; i < list->Count(); ++i) {
            writer.WriteCodedString(list->KeyAt(i));
            TSurveyLogic* node = LogicNodeAt(*list, i);
            if (node == nullptr) {
                // The key has already been written and the slot is part of the count, so an empty
                // slot needs this mark in place of a class name; nothing else follows for it.
                writer.WriteCodedString("nil");
                continue;
            }
            // The child has to be saved in the same form as this branch, since the reader hands
            // its own Light down to every node it makes.
            node->Light = Light;
            writer.WriteCodedString(node->ClassName());
            node->SaveToWriter(writer);
        }
    }
    fRotationGroups->SaveGroups(writer);
}

void TSurveyLogicBranch::LoadNode(TAnsiDecodeReader& reader, int depth) {
    // Bounds the recursion, so that a damaged stream cannot nest branches until the stack runs
    // out. A branch at exactly the maximum depth is still read.
    if (depth > MaxSurveyLogicDepth) {
        throw EReadError("Survey logic branches nested too deeply");
    }
    // Everything is read aside first, so that a failure leaves the branch as it was.
    TBaseFields base = LoadBase(reader);
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string name = properties.GetString("N", "");
    // A flag that is absent reads as false. The part is then not expected in the stream, and the
    // branch keeps what it has.
    const bool hasCondition = properties.GetBoolean("B", false);
    const bool hasThenList = properties.GetBoolean("R", false);
    const bool hasElseList = properties.GetBoolean("U", false);
    const bool hasGroups = properties.GetBoolean("P", false);

    std::unique_ptr<TFilter> condition;
    if (hasCondition) {
        // A stored condition without its C tag leaves the condition as it was.
        condition = fCondition->Clone();
        condition->LoadFromReader(reader);
    }
    const auto loadList = [&](TNodeList& nodes) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        // Checks the announced count against the least size of a node before the loop, so that an
        // absurd number is refused early and not met by endless reading.
        reader.Reader().CheckCount(count, MinNodeSize);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            const std::string className = reader.ReadCodedString();
            std::unique_ptr<TSurveyLogic> node;
            if (className != "nil") {
                node = CreateLogicNode(className);
                if (node == nullptr) {
                    throw EReadError("Unknown survey logic class in stream: " + className);
                }
                // Must be set before LoadNode, which uses it to decide whether a page follows in
                // the stream.
                node->Light = Light;
                node->LoadNode(reader, depth + 1);
            }
            nodes.emplace_back(std::move(key), std::move(node));
        }
    };
    TNodeList thenNodes;
    TNodeList elseNodes;
    // Then list, else list and groups are read in the order SaveToWriter wrote them. Both lists
    // wait in locals, whose unique_ptrs free the nodes if a later read throws.
    if (hasThenList) {
        loadList(thenNodes);
    }
    if (hasElseList) {
        loadList(elseNodes);
    }
    auto groups = std::make_unique<TRandomRotatePagesCollec>();
    if (hasGroups) {
        groups->LoadGroups(reader);
    }

    // Reading is over and the results are put in place. Each part replaces the old one if its flag
    // was set, while the base fields and the name are replaced in every case.
    SetBase(std::move(base));
    Name = std::move(name);
    if (hasCondition) {
        fCondition = std::move(condition);
    }
    if (hasThenList) {
        AddNodes(*fThenList, thenNodes);
    }
    if (hasElseList) {
        AddNodes(*fElseList, elseNodes);
    }
    if (hasGroups) {
        fRotationGroups = std::move(groups);
    }
}

} // namespace oxbrow
