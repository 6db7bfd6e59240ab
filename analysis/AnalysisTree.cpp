/*
 * Implements the analysis tree: groups that nest, and leaf nodes that hold cross tabs, data views
 * or links to answer files. Groups place, find, copy and relink the nodes below them, while leaves
 * answer for their own content through the same virtual calls. Saving walks down the class chain
 * of a node, with the derived part written first and the base part with the children last; loading
 * has to repeat that exact order. CreateAnalysisTree turns the class name stored before a child
 * back into an object. A load fills a fresh node and swaps it in at the end, so a failed load
 * leaves the present tree as it was. Links to questions and files are resolved afterwards by
 * RelinkReferences.
 */
#include "analysis/AnalysisTree.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/StoredText.h"
#include "analysis/AnalysisTreeViews.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/CrossTabViews.h"
#include "analysis/DynamicCrossTab.h"
#include "items/DrawingItem.h"
#include "respondents/ServerRecordLists.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

// Nodes nested deeper than this in stored data are refused.
constexpr int MaxReadDepth = 100;

// The parts are created by registered class name and used through interfaces found with
// dynamic_cast, so their concrete types are not needed here.
constexpr const char* DataViewClass = "TDataView";
constexpr const char* TagCloudClass = "TTagCloudParams";

// A new part of the registered class, or nullptr while none is registered.
std::unique_ptr<TModelObject> NewRegisteredPart(const char* className) {
    if (FindModelClass(className) == nullptr) {
        return nullptr;
    }
    return CreateModelObject(className);
}

// A cross cast from the model object to its stream interface. A part without that interface stops
// the save or load with an exception, because skipping it would put reader and writer out of step.
IEncodedSerializable& AsEncoded(TModelObject& object) {
    auto* encoded = dynamic_cast<IEncodedSerializable*>(&object);
    if (encoded == nullptr) {
        throw Exception("Analysis tree part has no stream form: " + object.ClassName());
    }
    return *encoded;
}

// Gives nullptr both when there is no view and when the object does not implement
// IAnalysisTreeDataView, so a caller that assigns the result may lose a default view it had.
std::unique_ptr<TModelObject> CloneDataView(const TModelObject* dataView) {
    if (dataView == nullptr) {
        return nullptr;
    }
    const auto* view = dynamic_cast<const IAnalysisTreeDataView*>(dataView);
    return view != nullptr ? view->CloneDataView() : nullptr;
}

// The group keys and the per-language text each shows.
struct TGroupKeyText {
    std::string_view Key;
    // Counted from 1: GetName subtracts 1 before indexing ThreadTexts, so 54 reads element 53.
    int Text;
};

// A group whose Name equals one of these keys shows the text of the current interface language;
// the key itself is what gets stored.
constexpr TGroupKeyText GroupKeyTexts[] = {
    {"VP#9#27", 54},      {"Questions#9#27", 53}, {"VDD#9#27", 51},     {"ITables#9#27", 55},
    {"FI#9#27", 52},      {"VarCalc#9#27", 49},   {"INS#9#27", 50},
};

// The first source question of the first element's analysis question, or nullptr.
TDrawingItem* FirstSourceQuestion(const TDynCrossTab& crossTab) {
    const TDynCrossElement* element = crossTab.FirstElement();
    if (element == nullptr) {
        return nullptr;
    }
    const IAnalysisVariableView* variable = element->VariableView();
    if (variable == nullptr || variable->SourceCount() == 0) {
        return nullptr;
    }
    return variable->GetSource(0);
}

// The effective kind of a group: from the group up past dashboard sub-groups; -1 when none.
int EffectiveKind(const TAnalysisTree* node) {
    // A dashboard group below an agkDataViews group yields agkDataViews. A dashboard group with no
    // parent yields -1, which FindAcceptingGroup treats as fitting any kind.
    for (const TAnalysisTree* n = node; n != nullptr; n = n->ParentNode()) {
        const auto* group = dynamic_cast<const TAnalysisTreeGroup*>(n);
        if (group == nullptr) {
            continue;
        }
        if (group->Kind != agkDashboardGroup) {
            return group->Kind;
        }
    }
    return -1;
}

// The stem of a name for numbering: the text before a final "(n)", else the whole name.
std::string NameStem(const std::string& name) {
    if (name.empty() || name.back() != ')') {
        return name;
    }
    // For "Age(2)" the size is 6 and the bracket is at 3, so the text tested is 6 - 3 - 2 = 1
    // character from position 4, "2", and the stem is "Age". "Income (net)" holds no number and
    // stays whole.
    const size_t open = name.rfind('(');
    if (open == std::string::npos) {
        return name;
    }
    int32_t number = 0;
    if (!TryStrToInt(std::string_view(name).substr(open + 1, name.size() - open - 2), number)) {
        return name;
    }
    return name.substr(0, open);
}

// Compares the shown names, so a group stored under a key is matched by its translated text. Case
// counts.
bool ChildHasName(const TAnalysisTree& group, const std::string& name) {
    for (int i = 0; i < group.ChildCount(); ++i) {
        const TAnalysisTree* child = group.NodeAt(i);
        if (child != nullptr && child->GetName() == name) {
            return true;
        }
    }
    return false;
}

} // namespace

// ------------------------------------------------------------------------------- TAnalysisTree

TAnalysisTree::TAnalysisTree() : TTree(0, true) {}

TAnalysisTree::~TAnalysisTree() = default;

// Gives nullptr for a child that is not a TAnalysisTree, which is why the loops over children test
// the result before using it.
TAnalysisTree* TAnalysisTree::NodeAt(int position) const {
    return dynamic_cast<TAnalysisTree*>(ChildAt(position));
}

TAnalysisTree* TAnalysisTree::ParentNode() const {
    return dynamic_cast<TAnalysisTree*>(Parent());
}

// Ownership passes to TTree as a raw pointer; the caller's pointer is empty afterwards.
void TAnalysisTree::AddChild(std::unique_ptr<TAnalysisTree> node) {
    TTree::AddChild(node.release());
}

// The position is clamped instead of refused: with 4 children, -3 inserts at 0 and 9 inserts at 4,
// the end.
void TAnalysisTree::InsertChild(int position, std::unique_ptr<TAnalysisTree> node) {
    TTree::InsertChild(std::clamp(position, 0, ChildCount()), node.release());
}

int TAnalysisTree::RemoveChild(TAnalysisTree* node) {
    return TTree::RemoveChild(node);
}

// The reverse of AddChild: the node leaves the tree and the returned pointer owns it.
std::unique_ptr<TAnalysisTree> TAnalysisTree::ExtractChild(TAnalysisTree* node) {
    return std::unique_ptr<TAnalysisTree>(dynamic_cast<TAnalysisTree*>(TTree::ExtractChild(node)));
}

// The answer is a pointer used as yes or no: this node when target is found below it, otherwise
// nullptr.
TAnalysisTree* TAnalysisTree::IsInSubtree(const TAnalysisTree* target) {
    return FindDescendant(target) != nullptr ? this : nullptr;
}

bool TAnalysisTree::IsOpenQuestion() const {
    return false;
}

std::string TAnalysisTree::GetKindName() const {
    return ClassName();
}

// The default for nodes without questions is nullptr, not an empty collection, so callers have to
// test it.
std::unique_ptr<TObjectCollection> TAnalysisTree::GetQuestionItems() const {
    return nullptr;
}

// The result tells the parent group whether to remove this node. A node without references asks to
// stay.
bool TAnalysisTree::RelinkReferences(const TObjectCollection&, const TObjectCollection&, bool) {
    return false;
}

// Finds the group that would take node when it is dropped on group. The answer comes in two parts:
// the return value says whether it is accepted, and out names the receiver, which can lie above
// the node that was passed in.
bool TAnalysisTree::FindAcceptingGroup(TAnalysisTree* group, TAnalysisTree* node, TAnalysisTreeGroup*& out) {
    if (group == nullptr || node == nullptr) {
        out = nullptr;
        return false;
    }
    // A node cannot be moved into its own subtree, as that would cut the branch off from the tree
    // in a loop. This exit leaves out unchanged, so callers set it to nullptr beforehand, as
    // PlaceNode does.
    if (node->IsInSubtree(group) != nullptr) {
        return false;
    }
    auto* g = dynamic_cast<TAnalysisTreeGroup*>(group);
    // Dropping on a leaf means dropping into the group that holds it, so the search climbs until
    // it meets a group or runs out of parents.
    if (g == nullptr) {
        return FindAcceptingGroup(group->ParentNode(), node, out);
    }
    if (dynamic_cast<TAnalysisTreeGroup*>(node) == nullptr) {
        // A leaf: the kinds must match; a dashboard sub-group answers as the groups above it.
        const int wanted = node->AcceptingKind();
        // Only the decision climbs, not the receiver. For a leaf wanting agkDataViews dropped on a
        // dashboard sub-group of an agkDataViews group, asked moves up to the outer group, its
        // kind matches, and out is still the sub-group g.
        const TAnalysisTree* asked = g;
        while (const auto* askedGroup = dynamic_cast<const TAnalysisTreeGroup*>(asked)) {
            if (askedGroup->Kind != agkDashboardGroup) {
                break;
            }
            asked = askedGroup->ParentNode();
        }
        // Null when the climb ended at the root or at a node that is not a group; the leaf is then
        // refused. A negative wanted kind is refused as well.
        const auto* decider = dynamic_cast<const TAnalysisTreeGroup*>(asked);
        const bool accepted = decider != nullptr && wanted >= 0 && decider->Kind == wanted;
        out = accepted ? g : nullptr;
        return accepted;
    }
    // A group may move only within its own kind. A dashboard group not yet in a tree has kind -1
    // and passes this test anywhere, but a group of kind agkFrequencyTables takes no sub-groups
    // directly.
    const int nodeKind = EffectiveKind(node);
    const int groupKind = EffectiveKind(g);
    const bool accepted = (nodeKind < 0 || nodeKind == groupKind) && g->Kind != agkFrequencyTables;
    out = accepted ? g : nullptr;
    return accepted;
}

void TAnalysisTree::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveParts(writer);
}

// Reads into a new node of the same class and swaps at the end. If anything throws on the way, the
// half-read node is destroyed and this one keeps its fields and children.
void TAnalysisTree::LoadFromReader(TAnsiDecodeReader& reader) {
    std::unique_ptr<TAnalysisTree> read = CreateAnalysisTree(ClassName());
    read->LoadParts(reader, 0);
    if (!read->fChildrenRead) {
        // HC false: the present children stay.
        for (TTree* child : TTree::ExtractChildren()) {
            read->TTree::AddChild(child);
        }
    }
    // The virtual call swaps the fields of the whole class chain. The old content ends up in read
    // and is freed with it.
    SwapContents(*read);
}

// Writes the property list, then the child count, then for each child its class name followed by
// its own parts. Overrides write their data first and call this last.
void TAnalysisTree::SaveParts(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetBoolean("HC", true);
    properties.SetInteger("IP", IP);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, ChildCount());
    for (int i = 0; i < ChildCount(); ++i) {
        const TAnalysisTree* child = NodeAt(i);
        if (child == nullptr) {
            // Skipping the child is not possible here: the count is already in the stream and the
            // reader will expect that many records.
            throw Exception("Analysis tree child cannot be stored: " + ChildAt(i)->ClassName());
        }
        writer.WriteCodedString(child->ClassName());
        child->SaveParts(writer);
    }
}

// The depth grows by one per level of children; overrides pass it on unchanged, since they read
// the same node. The root is at 0, so a node at depth 100 is still read and one at 101 is refused,
// which bounds the recursion on damaged data.
void TAnalysisTree::LoadParts(TAnsiDecodeReader& reader, int depth) {
    if (depth > MaxReadDepth) {
        throw EReadError("Analysis tree nested too deeply");
    }
    TPropertyList properties;
    properties.LoadFromReader(reader);
    ID = properties.GetInteger("I", -1);
    IP = properties.GetInteger("IP", -1);
    // Tells LoadFromReader whether the stream held a child list at all. A list with count 0 does
    // replace the present children; a missing list does not.
    fChildrenRead = properties.GetBoolean("HC", false);
    if (!fChildrenRead) {
        return;
    }
    ClearChildren();
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    for (int32_t i = 0; i < count; ++i) {
        // Any failure of a child (an unknown class name, a bad value or count, a stream cut
        // short or nested too deeply) ends the reading: the stream is then somewhere inside the
        // child's bytes, and what follows cannot be trusted.
        std::unique_ptr<TAnalysisTree> child = CreateAnalysisTree(reader.ReadCodedString());
        child->LoadParts(reader, depth + 1);
        AddChild(std::move(child));
    }
}

// Overrides cast other to their own class, so both nodes must be of the same class; a mismatch
// throws std::bad_cast.
void TAnalysisTree::SwapContents(TAnalysisTree& other) {
    std::swap(ID, other.ID);
    std::swap(IP, other.IP);
    // Both lists are taken out before anything is added back. Adding earlier would mix the two
    // sets, and the second extraction would return children that had just been moved.
    const std::vector<TTree*> mine = TTree::ExtractChildren();
    const std::vector<TTree*> theirs = other.TTree::ExtractChildren();
    for (TTree* child : theirs) {
        TTree::AddChild(child);
    }
    for (TTree* child : mine) {
        other.TTree::AddChild(child);
    }
}

// -------------------------------------------------------------------------- TAnalysisTreeGroup

TAnalysisTreeGroup::TAnalysisTreeGroup() = default;

// Builds a group without a dashboard link; PlaceInDashboardGroup sets the flag and the dashboard
// ID afterwards.
std::unique_ptr<TAnalysisTreeGroup> TAnalysisTreeGroup::CreateNamed(int32_t id, std::string name,
                                                                    uint8_t kind) {
    auto group = std::make_unique<TAnalysisTreeGroup>();
    group->ID = id;
    group->Name = std::move(name);
    group->Kind = kind;
    group->DashboardFlag = false;
    group->DashboardID = 0;
    return group;
}

std::string TAnalysisTreeGroup::ClassName() const {
    return "TAnalysisTreeGroup";
}

std::string TAnalysisTreeGroup::GetName() const {
    // The name of a dashboard group comes from outside and is shown as it stands, even if it
    // happens to equal a key.
    if (Kind != agkDashboardGroup) {
        for (const TGroupKeyText& key : GroupKeyTexts) {
            if (Name == key.Key) {
                return InterfaceResources().ThreadTexts[static_cast<size_t>(key.Text - 1)];
            }
        }
    }
    return Name;
}

bool TAnalysisTreeGroup::CanDelete() const {
    return Kind == agkDashboardGroup;
}

bool TAnalysisTreeGroup::CanCopy() const {
    if (Kind != agkDashboardGroup) {
        return false;
    }
    // The nearest group above that is not a dashboard group decides, and the search stops there.
    // Nested dashboard groups are passed over, and a dashboard group without such a parent cannot
    // be copied.
    for (const TAnalysisTree* n = ParentNode(); n != nullptr; n = n->ParentNode()) {
        const auto* group = dynamic_cast<const TAnalysisTreeGroup*>(n);
        if (group != nullptr && group->Kind != agkDashboardGroup) {
            return group->Kind == agkAnalysisVariables || group->Kind == agkDataViews ||
                   group->Kind == agkInteractiveTables || group->Kind == agkIndividualAnswerFiles;
        }
    }
    return false;
}

bool TAnalysisTreeGroup::CanEdit() const {
    return Kind == agkDashboardGroup;
}

// The copy keeps the ID of the source and is not attached to a tree. Since children are cloned
// through this same method, nested groups get the "copy of" text in their names too.
std::unique_ptr<TAnalysisTree> TAnalysisTreeGroup::Clone() const {
    auto copy = std::make_unique<TAnalysisTreeGroup>();
    copy->ID = ID;
    copy->Kind = Kind;
    copy->DashboardFlag = DashboardFlag;
    copy->DashboardID = DashboardID;
    copy->Name = JoinStoredTexts({InterfaceText(CopyOfText), Name});
    for (int i = 0; i < ChildCount(); ++i) {
        if (const TAnalysisTree* child = NodeAt(i)) {
            copy->AddChild(child->Clone());
        }
    }
    return copy;
}

std::unique_ptr<TObjectCollection> TAnalysisTreeGroup::GetQuestionItems() const {
    auto items = std::make_unique<TObjectCollection>(0);
    for (int i = 0; i < ChildCount(); ++i) {
        const TAnalysisTree* child = NodeAt(i);
        if (child == nullptr) {
            continue;
        }
        // Leaves without questions return nullptr and add nothing; nested groups return what they
        // gathered from below.
        if (std::unique_ptr<TObjectCollection> own = child->GetQuestionItems()) {
            items->AddAll(*own);
        }
    }
    return items;
}

bool TAnalysisTreeGroup::RelinkReferences(const TObjectCollection& questions, const TObjectCollection& files,
                                          bool keepMissing) {
    // Runs backwards because a removal shifts the positions after it; going forwards would skip
    // the next child.
    for (int i = ChildCount() - 1; i >= 0; --i) {
        TAnalysisTree* child = NodeAt(i);
        if (child != nullptr && child->RelinkReferences(questions, files, keepMissing)) {
            RemoveChild(child);
        }
    }
    // A group stays even when relinking has emptied it.
    return false;
}

// Tries the direct children in order and uses the first that leads to an accepting group. The node
// is moved only on success; when nullptr is returned, the caller still owns it.
TAnalysisTreeGroup* TAnalysisTreeGroup::PlaceNode(std::unique_ptr<TAnalysisTree>& node, int position) {
    for (int i = 0; i < ChildCount(); ++i) {
        TAnalysisTreeGroup* receiver = nullptr;
        if (FindAcceptingGroup(NodeAt(i), node.get(), receiver) && receiver != nullptr) {
            // Any position outside the receiver, including -1, means append. With 2 children,
            // position 2 inserts at the end and 3 falls through to AddChild.
            if (position != -1 && position >= 0 && position <= receiver->ChildCount()) {
                receiver->InsertChild(position, std::move(node));
            } else {
                receiver->AddChild(std::move(node));
            }
            return receiver;
        }
    }
    return nullptr;
}

// Puts the node into the sub-group of one dashboard, below the first child group whose kind
// matches the node, and creates that sub-group when needed. As in PlaceNode, the caller keeps the
// node when nullptr is returned.
TAnalysisTreeGroup* TAnalysisTreeGroup::PlaceInDashboardGroup(std::unique_ptr<TAnalysisTree>& node,
                                                              int32_t dashboardId,
                                                              std::string_view dashboardName, TSurvey& survey) {
    const int wanted = node->AcceptingKind();
    for (int i = 0; i < ChildCount(); ++i) {
        auto* group = dynamic_cast<TAnalysisTreeGroup*>(NodeAt(i));
        if (group == nullptr || wanted < 0 || group->Kind != wanted) {
            continue;
        }
        TAnalysisTreeGroup* sub = nullptr;
        for (int c = 0; c < group->ChildCount() && sub == nullptr; ++c) {
            auto* candidate = dynamic_cast<TAnalysisTreeGroup*>(group->NodeAt(c));
            // The match is on flag and dashboard ID, not on the name, so a renamed dashboard still
            // finds its group.
            if (candidate != nullptr && candidate->DashboardFlag && candidate->DashboardID == dashboardId) {
                sub = candidate;
            }
        }
        if (sub == nullptr) {
            // A tree ID is drawn from the survey only when a group is really created.
            auto created = CreateNamed(survey.NewAnalysisTreeID(), std::string(dashboardName), agkDashboardGroup);
            created->DashboardFlag = true;
            created->DashboardID = dashboardId;
            // The raw pointer is taken before the move; it stays valid because the tree then owns
            // the same object.
            sub = created.get();
            group->AddChild(std::move(created));
        }
        // Also refreshes a sub-group that was found, so it follows a renamed dashboard.
        sub->Name = std::string(dashboardName);
        const std::string present = node->GetName();
        if (ChildHasName(*sub, present)) {
            const std::string stem = NameStem(present);
            // Numbering restarts at 1 from the stem and takes the first free number. Placing
            // "Age(1)" where "Age(1)" exists gives stem "Age", finds "Age(1)" taken and uses
            // "Age(2)", not "Age(1)(1)".
            for (int n = 1;; ++n) {
                std::string candidate = stem + "(" + IntToStr(n) + ")";
                if (!ChildHasName(*sub, candidate)) {
                    node->SetName(candidate);
                    break;
                }
            }
        }
        sub->AddChild(std::move(node));
        return sub;
    }
    return nullptr;
}

// Collects the nodes that are not groups, keyed by their ID as text; an empty className takes
// every class. Groups are walked through but not collected, even when their own class name is
// asked for.
std::unique_ptr<TObjectCollection> TAnalysisTreeGroup::CollectNodes(std::string_view className) const {
    auto nodes = std::make_unique<TObjectCollection>(0);
    // Depth first without recursion: a stack of (group, next child position).
    std::vector<std::pair<const TAnalysisTree*, int>> stack{{this, 0}};
    while (!stack.empty()) {
        auto& [group, next] = stack.back();
        if (next >= group->ChildCount()) {
            stack.pop_back();
            continue;
        }
        // The position is advanced before a push below, because emplace_back may move the stack's
        // storage and leave group and next dangling. Neither is used after the push.
        TAnalysisTree* child = group->NodeAt(next++);
        if (child == nullptr) {
            continue;
        }
        if (dynamic_cast<TAnalysisTreeGroup*>(child) != nullptr) {
            stack.emplace_back(child, 0);
        } else if (className.empty() || child->ClassName() == className) {
            nodes->Add(IntToStr(child->ID), child);
        }
    }
    return nodes;
}

// Tests each child before going down into it and returns the first match. This group itself is not
// tested, and only groups are searched further.
TAnalysisTree* TAnalysisTreeGroup::FindNodeById(int32_t id) const {
    for (int i = 0; i < ChildCount(); ++i) {
        TAnalysisTree* child = NodeAt(i);
        if (child == nullptr) {
            continue;
        }
        if (child->ID == id) {
            return child;
        }
        if (const auto* group = dynamic_cast<const TAnalysisTreeGroup*>(child)) {
            if (TAnalysisTree* found = group->FindNodeById(id)) {
                return found;
            }
        }
    }
    return nullptr;
}

void TAnalysisTreeGroup::SaveParts(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("AT", Kind);
    properties.SetString("GN", Name);
    properties.SetBoolean("FD", DashboardFlag);
    properties.SetInteger("FI", DashboardID);
    properties.SaveToWriter(writer);
    TAnalysisTree::SaveParts(writer);
}

// Reads in the order SaveParts wrote: the group's own list, then the base list and the children.
// Missing properties take the defaults given here.
void TAnalysisTreeGroup::LoadParts(TAnsiDecodeReader& reader, int depth) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    Kind = static_cast<uint8_t>(properties.GetInteger("AT", 0));
    Name = properties.GetString("GN", "");
    DashboardFlag = properties.GetBoolean("FD", false);
    DashboardID = properties.GetInteger("FI", -1);
    TAnalysisTree::LoadParts(reader, depth);
}

void TAnalysisTreeGroup::SwapContents(TAnalysisTree& other) {
    // The reference cast comes before the swaps, so a node of the wrong class throws while both
    // are still unchanged.
    auto& group = dynamic_cast<TAnalysisTreeGroup&>(other);
    std::swap(Kind, group.Kind);
    std::swap(Name, group.Name);
    std::swap(DashboardFlag, group.DashboardFlag);
    std::swap(DashboardID, group.DashboardID);
    TAnalysisTree::SwapContents(other);
}

// ----------------------------------------------------------------------- TAnalysisTreeCrossTab

TAnalysisTreeCrossTab::TAnalysisTreeCrossTab()
    : fCrossTab(std::make_unique<TDynCrossTab>()), fDataView(NewRegisteredPart(DataViewClass)) {}

TAnalysisTreeCrossTab::~TAnalysisTreeCrossTab() = default;

std::string TAnalysisTreeCrossTab::ClassName() const {
    return "TAnalysisTreeCrossTab";
}

std::string TAnalysisTreeCrossTab::GetName() const {
    return fCrossTab->GetName();
}

void TAnalysisTreeCrossTab::SetName(std::string_view name) {
    fCrossTab->SetName(name);
}

// Refusing nullptr keeps fCrossTab set at all times; the other methods use it without a test.
void TAnalysisTreeCrossTab::SetCrossTab(std::unique_ptr<TDynCrossTab> crossTab) {
    if (crossTab == nullptr) {
        throw Exception("An analysis tree node needs a cross tab");
    }
    fCrossTab = std::move(crossTab);
}

void TAnalysisTreeCrossTab::SetDataView(std::unique_ptr<TModelObject> dataView) {
    fDataView = std::move(dataView);
}

// Without withDataView the target keeps the view its constructor made. With it, that view is
// replaced by the clone, which is nullptr when the source has none.
void TAnalysisTreeCrossTab::CopyCrossTabTo(TAnalysisTreeCrossTab& target, bool withDataView) const {
    target.ID = ID;
    target.fCrossTab = fCrossTab->Clone();
    if (withDataView) {
        target.fDataView = CloneDataView(fDataView.get());
    }
}

std::unique_ptr<TAnalysisTree> TAnalysisTreeCrossTab::Clone() const {
    auto copy = std::make_unique<TAnalysisTreeCrossTab>();
    CopyCrossTabTo(*copy, false);
    return copy;
}

std::unique_ptr<TObjectCollection> TAnalysisTreeCrossTab::GetQuestionItems() const {
    auto items = std::make_unique<TObjectCollection>(0);
    fCrossTab->CollectQuestionItems(*items);
    return items;
}

// Points the cross tab at the question objects of the given collection, matched by key. Without
// keepMissing, one source that cannot be found is enough to return true, and the parent group then
// removes the whole node.
bool TAnalysisTreeCrossTab::RelinkReferences(const TObjectCollection& questions, const TObjectCollection&,
                                             bool keepMissing) {
    bool deleted = false;
    TObjectCollection own(0);
    fCrossTab->CollectQuestionItems(own);
    for (int q = 0; q < own.Count(); ++q) {
        auto* sources = dynamic_cast<IAnalysisSourcesView*>(own.ObjectAt(q));
        if (sources == nullptr) {
            continue;
        }
        TObjectCollection& list = sources->SourceQuestions();
        // Backwards, so that deleting an entry does not shift those still to be visited.
        for (int s = list.Count() - 1; s >= 0; --s) {
            const int position = questions.IndexOf(list.KeyAt(s));
            if (position >= 0) {
                list.ReplaceAt(s, questions.ObjectAt(position));
            } else if (!keepMissing) {
                list.Delete(s);
                deleted = true;
            }
        }
    }
    // Done here for the derived frequency table only. The stored ID is resolved to an object, and
    // -1 means no grouping; an ID that is not found, or an object of another kind, sets the
    // grouping object to nullptr.
    if (dynamic_cast<const TAnalysisTreeFrequencyTable*>(this) != nullptr && fCrossTab->GroupingObjectId != -1) {
        TModelObject* group = questions.FindByKey(IntToStr(fCrossTab->GroupingObjectId));
        fCrossTab->SetGroupingObject(dynamic_cast<IGroupingObjectView*>(group));
    }
    return deleted;
}

// Writes nothing for a missing view, so the caller must first store a flag that tells the reader
// whether a view follows.
void TAnalysisTreeCrossTab::SaveDataView(TAnsiEncodeWriter& writer) const {
    if (fDataView != nullptr) {
        AsEncoded(*fDataView).SaveToWriter(writer);
    }
}

// Returns a new object instead of filling fDataView, so the member changes only after the whole
// view has been read.
std::unique_ptr<TModelObject> TAnalysisTreeCrossTab::LoadDataView(TAnsiDecodeReader& reader) const {
    std::unique_ptr<TModelObject> dataView = CreateModelObject(DataViewClass);
    AsEncoded(*dataView).LoadFromReader(reader);
    return dataView;
}

void TAnalysisTreeCrossTab::SaveParts(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("CT", true);
    properties.SaveToWriter(writer);
    fCrossTab->SaveToWriter(writer);
    TAnalysisTree::SaveParts(writer);
}

// The cross tab is read in place, which is harmless to the visible tree because LoadFromReader
// works on a fresh node.
void TAnalysisTreeCrossTab::LoadParts(TAnsiDecodeReader& reader, int depth) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (properties.GetBoolean("CT", false)) {
        fCrossTab->LoadFromReader(reader);
    }
    TAnalysisTree::LoadParts(reader, depth);
}

void TAnalysisTreeCrossTab::SwapContents(TAnalysisTree& other) {
    auto& node = dynamic_cast<TAnalysisTreeCrossTab&>(other);
    std::swap(fCrossTab, node.fCrossTab);
    std::swap(fDataView, node.fDataView);
    TAnalysisTree::SwapContents(other);
}

// -------------------------------------------------------------- TAnalysisTreeAnalysisVariables

std::string TAnalysisTreeAnalysisVariables::ClassName() const {
    return "TAnalysisTreeAnalysisVariables";
}

// Names the node after the class of its first source question, and falls back to its own class
// name when the cross tab has no element, variable or source.
std::string TAnalysisTreeAnalysisVariables::GetKindName() const {
    const TDrawingItem* source = FirstSourceQuestion(*fCrossTab);
    return source != nullptr ? source->ClassName() : ClassName();
}

std::unique_ptr<TAnalysisTree> TAnalysisTreeAnalysisVariables::Clone() const {
    auto copy = std::make_unique<TAnalysisTreeAnalysisVariables>();
    CopyCrossTabTo(*copy, true);
    return copy;
}

// The full order for this node is the AV list, the data view if present, the CT list, the cross
// tab, the base list and the children. LoadParts depends on it byte for byte.
void TAnalysisTreeAnalysisVariables::SaveParts(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("AV", fDataView != nullptr);
    properties.SaveToWriter(writer);
    SaveDataView(writer);
    TAnalysisTreeCrossTab::SaveParts(writer);
}

void TAnalysisTreeAnalysisVariables::LoadParts(TAnsiDecodeReader& reader, int depth) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // When the flag is false nothing is read and the view made by the constructor stays.
    if (properties.GetBoolean("AV", false)) {
        fDataView = LoadDataView(reader);
    }
    TAnalysisTreeCrossTab::LoadParts(reader, depth);
}

// ----------------------------------------------------------------- TAnalysisTreeFrequencyTable

TAnalysisTreeFrequencyTable::TAnalysisTreeFrequencyTable() : fTagCloud(NewRegisteredPart(TagCloudClass)) {}

TAnalysisTreeFrequencyTable::~TAnalysisTreeFrequencyTable() = default;

std::string TAnalysisTreeFrequencyTable::ClassName() const {
    return "TAnalysisTreeFrequencyTable";
}

// True only for exactly one source question: a variable built from two sources does not count as
// open, whatever its question view says.
bool TAnalysisTreeFrequencyTable::IsOpenQuestion() const {
    const TDynCrossElement* element = fCrossTab->FirstElement();
    if (element == nullptr) {
        return false;
    }
    const IAnalysisVariableView* variable = element->VariableView();
    const IAnalysisQuestionView* question = element->QuestionView();
    return variable != nullptr && question != nullptr && variable->SourceCount() == 1 && question->IsOpenQuestion();
}

std::string TAnalysisTreeFrequencyTable::GetKindName() const {
    const TDrawingItem* source = FirstSourceQuestion(*fCrossTab);
    return source != nullptr ? source->ClassName() : ClassName();
}

void TAnalysisTreeFrequencyTable::SetTagCloudParams(std::unique_ptr<TModelObject> params) {
    fTagCloud = std::move(params);
}

// Copies the data view and the tag cloud settings as well. Settings that do not implement
// ITagCloudParamsView leave the copy with none.
std::unique_ptr<TAnalysisTree> TAnalysisTreeFrequencyTable::Clone() const {
    auto copy = std::make_unique<TAnalysisTreeFrequencyTable>();
    CopyCrossTabTo(*copy, true);
    const auto* tagCloud = dynamic_cast<const ITagCloudParamsView*>(fTagCloud.get());
    copy->fTagCloud = tagCloud != nullptr ? tagCloud->CloneTagCloudParams() : nullptr;
    return copy;
}

// One list carries both flags, and the two parts follow in the order data view, tag cloud. Either
// can be absent without disturbing the other.
void TAnalysisTreeFrequencyTable::SaveParts(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("FT", fDataView != nullptr);
    properties.SetBoolean("TG", fTagCloud != nullptr);
    properties.SaveToWriter(writer);
    SaveDataView(writer);
    if (fTagCloud != nullptr) {
        AsEncoded(*fTagCloud).SaveToWriter(writer);
    }
    TAnalysisTreeCrossTab::SaveParts(writer);
}

void TAnalysisTreeFrequencyTable::LoadParts(TAnsiDecodeReader& reader, int depth) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (properties.GetBoolean("FT", false)) {
        fDataView = LoadDataView(reader);
    }
    if (properties.GetBoolean("TG", false)) {
        std::unique_ptr<TModelObject> tagCloud = CreateModelObject(TagCloudClass);
        AsEncoded(*tagCloud).LoadFromReader(reader);
        // Assigned only after a complete read, replacing the settings the constructor made.
        fTagCloud = std::move(tagCloud);
    }
    TAnalysisTreeCrossTab::LoadParts(reader, depth);
}

void TAnalysisTreeFrequencyTable::SwapContents(TAnalysisTree& other) {
    std::swap(fTagCloud, dynamic_cast<TAnalysisTreeFrequencyTable&>(other).fTagCloud);
    TAnalysisTreeCrossTab::SwapContents(other);
}

// --------------------------------------------------------------- TAnalysisTreeInteractiveTable

std::string TAnalysisTreeInteractiveTable::ClassName() const {
    return "TAnalysisTreeInteractiveTable";
}

std::unique_ptr<TAnalysisTree> TAnalysisTreeInteractiveTable::Clone() const {
    auto copy = std::make_unique<TAnalysisTreeInteractiveTable>();
    CopyCrossTabTo(*copy, false);
    // CopyCrossTabTo does not carry IP, so it is copied here.
    copy->IP = IP;
    // Drops the view that came with construction: a copy of this class starts without one, even if
    // the source has a view.
    copy->fDataView.reset();
    return copy;
}

// ----------------------------------------------------------------------- TAnalysisTreeDataView

TAnalysisTreeDataView::TAnalysisTreeDataView() : fDataView(NewRegisteredPart(DataViewClass)) {}

TAnalysisTreeDataView::~TAnalysisTreeDataView() = default;

std::string TAnalysisTreeDataView::ClassName() const {
    return "TAnalysisTreeDataView";
}

// The name belongs to the data view, not to the node. Without a usable view it is empty, and
// SetName then has no effect.
std::string TAnalysisTreeDataView::GetName() const {
    const auto* view = dynamic_cast<const IAnalysisTreeDataView*>(fDataView.get());
    return view != nullptr ? view->GetName() : std::string();
}

void TAnalysisTreeDataView::SetName(std::string_view name) {
    if (auto* view = dynamic_cast<IAnalysisTreeDataView*>(fDataView.get())) {
        view->SetName(name);
    }
}

void TAnalysisTreeDataView::SetDataView(std::unique_ptr<TModelObject> dataView) {
    fDataView = std::move(dataView);
}

std::unique_ptr<TAnalysisTree> TAnalysisTreeDataView::Clone() const {
    auto copy = std::make_unique<TAnalysisTreeDataView>();
    copy->ID = ID;
    copy->IP = IP;
    copy->fDataView = CloneDataView(fDataView.get());
    return copy;
}

void TAnalysisTreeDataView::SaveParts(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("DV", fDataView != nullptr);
    properties.SaveToWriter(writer);
    if (fDataView != nullptr) {
        AsEncoded(*fDataView).SaveToWriter(writer);
    }
    TAnalysisTree::SaveParts(writer);
}

// Follows the same pattern as the cross tab nodes: the flag decides whether a view is in the
// stream, and the member is replaced only once the view has been read.
void TAnalysisTreeDataView::LoadParts(TAnsiDecodeReader& reader, int depth) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (properties.GetBoolean("DV", false)) {
        std::unique_ptr<TModelObject> dataView = CreateModelObject(DataViewClass);
        AsEncoded(*dataView).LoadFromReader(reader);
        fDataView = std::move(dataView);
    }
    TAnalysisTree::LoadParts(reader, depth);
}

void TAnalysisTreeDataView::SwapContents(TAnalysisTree& other) {
    std::swap(fDataView, dynamic_cast<TAnalysisTreeDataView&>(other).fDataView);
    TAnalysisTree::SwapContents(other);
}

// ----------------------------------------------------------- TAnalysisTreeIndividualAnswerFile

TAnalysisTreeIndividualAnswerFile::TAnalysisTreeIndividualAnswerFile() = default;

std::string TAnalysisTreeIndividualAnswerFile::ClassName() const {
    return "TAnalysisTreeIndividualAnswerFile";
}

// The name comes from the linked file and is empty until RelinkReferences has found it. SetName
// likewise renames the file itself, so the change shows in every node linked to it.
std::string TAnalysisTreeIndividualAnswerFile::GetName() const {
    const auto* file = dynamic_cast<const IIndividualAnswersFileView*>(fFile);
    return file != nullptr ? file->GetName() : std::string();
}

void TAnalysisTreeIndividualAnswerFile::SetName(std::string_view name) {
    if (auto* file = dynamic_cast<IIndividualAnswersFileView*>(fFile)) {
        file->SetName(name);
    }
}

std::unique_ptr<TAnalysisTree> TAnalysisTreeIndividualAnswerFile::Clone() const {
    auto copy = std::make_unique<TAnalysisTreeIndividualAnswerFile>();
    copy->ID = ID;
    copy->FileID = FileID;
    // The pointer is shared, not cloned: both nodes refer to the same file object, which neither
    // of them frees.
    copy->fFile = fFile;
    return copy;
}

// Looks the file up by the stored ID. Unlike in the cross tab nodes, keepMissing is ignored: a
// missing file returns true, and the parent group removes the node.
bool TAnalysisTreeIndividualAnswerFile::RelinkReferences(const TObjectCollection&, const TObjectCollection& files,
                                                         bool) {
    fFile = files.FindByKey(IntToStr(FileID));
    return fFile == nullptr;
}

void TAnalysisTreeIndividualAnswerFile::SaveParts(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("ID", FileID);
    properties.SaveToWriter(writer);
    TAnalysisTree::SaveParts(writer);
}

void TAnalysisTreeIndividualAnswerFile::LoadParts(TAnsiDecodeReader& reader, int depth) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    FileID = properties.GetInteger("ID", -1);
    // Only the ID is stored, so a loaded node has no file until it is relinked.
    fFile = nullptr;
    TAnalysisTree::LoadParts(reader, depth);
}

void TAnalysisTreeIndividualAnswerFile::SwapContents(TAnalysisTree& other) {
    auto& node = dynamic_cast<TAnalysisTreeIndividualAnswerFile&>(other);
    std::swap(FileID, node.FileID);
    std::swap(fFile, node.fFile);
    TAnalysisTree::SwapContents(other);
}

// --------------------------------------------------------------------------------- The factory

namespace {

// Gives the constructors one common signature, so that the table below can hold them as plain
// function pointers.
template <class T> std::unique_ptr<TAnalysisTree> NewNode() {
    return std::make_unique<T>();
}

struct TNodeClass {
    std::string_view Name;
    std::unique_ptr<TAnalysisTree> (*Make)();
};

// Each name must equal what ClassName() of that class returns, since SaveParts writes that text
// and loading looks it up here. A new node class needs a row, or its saved nodes cannot be read
// back.
constexpr TNodeClass NodeClasses[] = {
    {"TAnalysisTreeGroup", NewNode<TAnalysisTreeGroup>},
    {"TAnalysisTreeCrossTab", NewNode<TAnalysisTreeCrossTab>},
    {"TAnalysisTreeAnalysisVariables", NewNode<TAnalysisTreeAnalysisVariables>},
    {"TAnalysisTreeFrequencyTable", NewNode<TAnalysisTreeFrequencyTable>},
    {"TAnalysisTreeInteractiveTable", NewNode<TAnalysisTreeInteractiveTable>},
    {"TAnalysisTreeDataView", NewNode<TAnalysisTreeDataView>},
    {"TAnalysisTreeIndividualAnswerFile", NewNode<TAnalysisTreeIndividualAnswerFile>},
};

} // namespace

// Matches the exact name, case included. An unknown name throws, which ends a running load,
// because the length of the unknown record cannot be told and the rest of the stream cannot be
// found.
std::unique_ptr<TAnalysisTree> CreateAnalysisTree(std::string_view className) {
    for (const TNodeClass& nodeClass : NodeClasses) {
        if (nodeClass.Name == className) {
            return nodeClass.Make();
        }
    }
    throw Exception("Invalid ClassName in AnalysisTree.CreateAnalysisTree : " + std::string(className));
}

} // namespace oxbrow
