/*
 * Builds, queries, copies and stores the trees that describe the axes of a cross tab, where a node
 * without children is a leaf and stands for one row or column group. Most queries are small
 * visitors handed to one depth-first walk, so they agree on the order of nodes and leaves. An
 * element adds a question item and display settings, and derives its effective numeric mode and
 * display type from the item's sources. Storage is recursive: a node writes its own part, then its
 * children, each preceded by its class name. Loading mirrors that order but reads into temporaries
 * first and changes the node after the whole subtree has been read.
 */
#include "analysis/CrossTabTrees.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ModelObject.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "analysis/CrossTabParts.h"
#include "analysis/CrossTabViews.h"
#include "analysis/DynamicCrossTab.h"
#include "items/DrawingItem.h"
#include "respondents/ObjectArray.h"
#include "survey/ExpressionContext.h"

namespace oxbrow {

namespace {

// A stored child takes at least its class name and the common part's property list ("*", the
// count, C), each a string of two bytes or more.
constexpr int64_t MinChildSize = 8;

// Pairs a stored class name with the function that creates an empty node of that class.
struct TTreeClassEntry {
    std::string_view Name;
    std::unique_ptr<TDynCrossTree> (*Make)();
};

// Returns the node through the base type, so that each instantiation has the one signature that
// TTreeClassEntry::Make can point to.
template <class T> std::unique_ptr<TDynCrossTree> MakeTreeNode() {
    return std::make_unique<T>();
}

// The names must equal what ClassName() gives for each class, since SaveChildPart writes that text
// and CreateTDynCrossTree looks it up here.
constexpr std::array<TTreeClassEntry, 2> TreeClasses = {{
    {"TDynCrossAxis", MakeTreeNode<TDynCrossAxis>},
    {"TDynCrossElement", MakeTreeNode<TDynCrossElement>},
}};

// Registers the same classes with the general model class registry. It is separate from
// TreeClasses, so a new node class that must be known to both needs an entry in each.
const TModelClassRegistrar registerCrossTrees{
    {"TDynCrossAxis", NewModelObject<TDynCrossAxis>},
    {"TDynCrossElement", NewModelObject<TDynCrossElement>},
};

// Visits the subtree depth first, each node before its children, until the visitor gives false;
// gives false when it stopped early. Walks with its own stack, whatever the depth.
template <class Visit> bool WalkDepthFirst(TDynCrossTree* root, Visit&& visit) {
    // The root is visited before the loop because the loop visits children alone; a visitor that
    // refuses the root ends the walk here.
    if (!visit(root)) {
        return false;
    }
    // Each entry holds a node and the position of its next child to visit. For a root with
    // children A (a1, a2) and B the visits are root, A, a1, a2, B.
    std::vector<std::pair<TDynCrossTree*, int>> stack;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        // Node and position are copied out because the emplace_back below may move the stack's
        // storage, which would leave a reference into it dangling.
        TDynCrossTree* node = stack.back().first;
        const int next = stack.back().second;
        if (next >= node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        // Advanced before the child is pushed, while the parent is still the top entry; afterwards
        // back() would be the child, and the parent would visit the same child again.
        ++stack.back().second;
        TDynCrossTree* child = node->ChildAt(next);
        if (!visit(child)) {
            return false;
        }
        stack.emplace_back(child, 0);
    }
    return true;
}

// Lets the const queries share the walk, which takes a mutable root. Visitors passed from const
// methods must therefore read the nodes and not change them.
TDynCrossTree* Mutable(const TDynCrossTree* node) {
    return const_cast<TDynCrossTree*>(node);
}

const TDynCrossElement* AsElement(const TDynCrossTree* node) {
    return dynamic_cast<const TDynCrossElement*>(node);
}

} // namespace

// Gives a new node of the named class, owned by the caller. The comparison is exact, and an
// unknown name raises EReadError rather than giving null, so callers need no null check.
std::unique_ptr<TDynCrossTree> CreateTDynCrossTree(std::string_view className) {
    for (const TTreeClassEntry& entry : TreeClasses) {
        if (entry.Name == className) {
            return entry.Make();
        }
    }
    throw EReadError("Invalid ClassName in TCDClass.CreateTDynCrossTree : " + std::string(className));
}

// ---- TDynCrossTree ----

TDynCrossTree::TDynCrossTree() : TTree(0, true) {}

TDynCrossTree::~TDynCrossTree() = default;

// The static_cast is unchecked and holds because AddChild accepts nothing but TDynCrossTree nodes;
// adding another kind of node through TTree would break it.
TDynCrossTree* TDynCrossTree::ChildAt(int position) const {
    return static_cast<TDynCrossTree*>(TTree::ChildAt(position));
}

int TDynCrossTree::IndexOfChild(const TDynCrossTree* child) const {
    return TTree::IndexOfChild(child);
}

TDynCrossTree* TDynCrossTree::ParentNode() const {
    return static_cast<TDynCrossTree*>(Parent());
}

// Ownership passes from the unique_ptr to the tree. The returned pointer is for access and must
// not be deleted by the caller.
TDynCrossTree* TDynCrossTree::AddChild(std::unique_ptr<TDynCrossTree> child) {
    TDynCrossTree* added = child.release();
    TTree::AddChild(added);
    return added;
}

int TDynCrossTree::RemoveChild(TDynCrossTree* child) {
    return TTree::RemoveChild(child);
}

// The start node counts too when it has no children, so the result is at least 1, even for an
// empty axis. IsEmpty depends on this.
int TDynCrossTree::LeafCount() const {
    int count = 0;
    WalkDepthFirst(Mutable(this), [&count](TDynCrossTree* node) {
        if (!node->HasChildren()) {
            ++count;
        }
        return true;
    });
    return count;
}

// Leaves are numbered from 0 in depth-first order, the same order as in Leaves(). A negative
// index, or one at or past LeafCount(), gives null.
TDynCrossTree* TDynCrossTree::LeafAt(int index) const {
    if (index < 0) {
        return nullptr;
    }
    TDynCrossTree* found = nullptr;
    int position = 0;
    WalkDepthFirst(Mutable(this), [&](TDynCrossTree* node) {
        if (node->HasChildren()) {
            return true;
        }
        // The position advances at leaves alone, inner nodes having returned above. For leaves a1,
        // a2, B and index 2, the first two raise it to 2 and B matches, which stops the walk.
        if (position++ == index) {
            found = node;
            return false;
        }
        return true;
    });
    return found;
}

// The node it is called on gets level 0 even if it has a parent itself. Since the walk reaches a
// parent before its children, the parent's level is already up to date when a child reads it.
void TDynCrossTree::NumberLevels() {
    WalkDepthFirst(this, [this](TDynCrossTree* node) {
        node->Level = node == this ? 0 : node->ParentNode()->Level + 1;
        return true;
    });
}

// Reads the stored levels without renumbering, so after a change to the tree NumberLevels has to
// run first for the result to reflect the new shape.
int TDynCrossTree::MaxLevel() const {
    int level = Level;
    WalkDepthFirst(Mutable(this), [&level](TDynCrossTree* node) {
        level = std::max<int>(level, node->Level);
        return true;
    });
    return level;
}

std::vector<TDynCrossTree*> TDynCrossTree::Nodes() const {
    std::vector<TDynCrossTree*> nodes;
    WalkDepthFirst(Mutable(this), [&nodes](TDynCrossTree* node) {
        nodes.push_back(node);
        return true;
    });
    return nodes;
}

std::vector<TDynCrossTree*> TDynCrossTree::Leaves() const {
    std::vector<TDynCrossTree*> leaves;
    WalkDepthFirst(Mutable(this), [&leaves](TDynCrossTree* node) {
        if (!node->HasChildren()) {
            leaves.push_back(node);
        }
        return true;
    });
    return leaves;
}

// LeafCount() is 1 for a bare axis, as the axis is then its own leaf. The type check tells this
// from a tree with one element, whose single leaf is a TDynCrossElement.
bool TDynCrossTree::IsEmpty() const {
    return LeafCount() == 1 && dynamic_cast<const TDynCrossAxis*>(LeafAt(0)) != nullptr;
}

// The single leaf may lie at any depth: an axis holding one element that holds one nested element
// is judged by the nested one. The test is the absence of effective numeric mode;
// TDynCrossElement::IsQualitative is stricter and is not consulted.
bool TDynCrossTree::IsSingleQualitativeElement() const {
    const TDynCrossElement* leaf = LeafCount() == 1 ? AsElement(LeafAt(0)) : nullptr;
    return leaf != nullptr && !leaf->EffectiveNumericMode();
}

bool TDynCrossTree::IsSingleNumericElement() const {
    const TDynCrossElement* leaf = LeafCount() == 1 ? AsElement(LeafAt(0)) : nullptr;
    return leaf != nullptr && leaf->EffectiveNumericMode();
}

// Looks at the direct children and needs at least two of them; a lone numeric element is the case
// of IsSingleNumericElement. One child that is an axis, is not numeric or has children of its own
// makes the answer false.
bool TDynCrossTree::HasOnlyNumericElements() const {
    if (ChildCount() < 2) {
        return false;
    }
    for (int i = 0; i < ChildCount(); ++i) {
        const TDynCrossElement* element = AsElement(ChildAt(i));
        if (element == nullptr || !element->EffectiveNumericMode() || element->HasChildren()) {
            return false;
        }
    }
    return true;
}

bool TDynCrossTree::HasTransposedElement() const {
    return Mutable(this)->FindTransposedElement() != nullptr;
}

// Gives the first transposed leaf in depth-first order, or null. An element with the flag set but
// with children below it is passed over.
TDynCrossElement* TDynCrossTree::FindTransposedElement() {
    TDynCrossElement* found = nullptr;
    WalkDepthFirst(this, [&found](TDynCrossTree* node) {
        auto* element = dynamic_cast<TDynCrossElement*>(node);
        if (element != nullptr && !element->HasChildren() && element->Transposed) {
            found = element;
            return false;
        }
        return true;
    });
    return found;
}

// Just the first direct child is examined; a GrandTotal flag further along or deeper does not
// count.
bool TDynCrossTree::HasGrandTotal() const {
    const TDynCrossElement* first = ChildCount() > 0 ? AsElement(ChildAt(0)) : nullptr;
    return first != nullptr && first->GrandTotal;
}

// Appends to the list without clearing it or removing duplicates, so two elements with the same
// filter id give two entries. The id -1 means no dynamic filter and is skipped.
void TDynCrossTree::CollectDynamicFilterIds(TStringList& ids) const {
    WalkDepthFirst(Mutable(this), [&ids](TDynCrossTree* node) {
        const TDynCrossElement* element = AsElement(node);
        if (element != nullptr && element->DynamicFilterId != -1) {
            ids.push_back(IntToStr(element->DynamicFilterId));
        }
        return true;
    });
}

void TDynCrossTree::ClearResults() {
    for (int i = 0; i < ChildCount(); ++i) {
        ChildAt(i)->ClearResults();
    }
}

// The order of the two parts is the stored format: LoadNode reads the own part before the child
// part, so both sides must change together.
void TDynCrossTree::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveOwnPart(writer);
    SaveChildPart(writer);
}

void TDynCrossTree::LoadFromReader(TAnsiDecodeReader& reader) {
    LoadNode(reader, 0);
}

// Nodes without data of their own write nothing here, which is why TDynCrossAxis::LoadNode starts
// directly with the child part.
void TDynCrossTree::SaveOwnPart(TAnsiEncodeWriter&) const {}

void TDynCrossTree::SaveChildPart(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // C is set even when there are no children. ReadChildPart takes a missing C as no child part
    // at all, which has a different effect from a count of 0.
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(ChildCount()));
    for (int i = 0; i < ChildCount(); ++i) {
        const TDynCrossTree* child = ChildAt(i);
        // The class name goes before the child's data because the reader has to create the node
        // before it can let it read.
        writer.WriteCodedString(child->ClassName());
        child->SaveToWriter(writer);
    }
}

// Reads the stored children into a separate part and leaves this node as it is. If a read throws,
// the children built so far are freed with the part. LoadNode and this method call each other, one
// round per tree level, with depth counting the rounds.
TDynCrossTree::TChildPart TDynCrossTree::ReadChildPart(TAnsiDecodeReader& reader, int depth) {
    TChildPart part;
    TPropertyList properties;
    properties.LoadFromReader(reader);
    part.Present = properties.GetBoolean("C", false);
    if (!part.Present) {
        return part;
    }
    const int32_t count = StrToInt(reader.ReadCodedString());
    // The count comes from the stream, so it is checked against the smallest possible child size
    // before any node is created.
    reader.Reader().CheckCount(count, MinChildSize);
    // Bounds the recursion. A node at depth MaxCrossTreeDepth can still be read if it is
    // childless; a count above 0 there ends the read.
    if (count > 0 && depth >= MaxCrossTreeDepth) {
        throw EReadError("Cross-tab tree nested too deeply");
    }
    for (int32_t i = 0; i < count; ++i) {
        const std::string className = reader.ReadCodedString();
        std::unique_ptr<TDynCrossTree> child = CreateTDynCrossTree(className);
        // A child that fails ends the whole read: the stream is then somewhere inside its bytes.
        child->LoadNode(reader, depth + 1);
        part.Children.push_back(std::move(child));
    }
    return part;
}

// Replaces the children by those of the part. A part that is not present keeps the current
// children, while one that is present with a count of 0 removes them all.
void TDynCrossTree::CommitChildPart(TChildPart& part) {
    if (!part.Present) {
        return;
    }
    ClearChildren();
    for (std::unique_ptr<TDynCrossTree>& child : part.Children) {
        AddChild(std::move(child));
    }
    part.Children.clear();
}

// Appends deep copies, so the target should start without children, as the fresh copies made by
// CloneAxis and CloneElement do.
void TDynCrossTree::CloneChildrenInto(TDynCrossTree& target) const {
    for (int i = 0; i < ChildCount(); ++i) {
        target.AddChild(ChildAt(i)->Clone());
    }
}

// ---- TDynCrossAxis ----

TDynCrossAxis::TDynCrossAxis() = default;

std::string TDynCrossAxis::ClassName() const {
    return "TDynCrossAxis";
}

std::unique_ptr<TDynCrossTree> TDynCrossAxis::Clone() const {
    return CloneAxis();
}

// Copies the children and nothing else; levels are not carried over, so NumberLevels has to run on
// the copy before MaxLevel is used.
std::unique_ptr<TDynCrossAxis> TDynCrossAxis::CloneAxis() const {
    auto copy = std::make_unique<TDynCrossAxis>();
    CloneChildrenInto(*copy);
    return copy;
}

void TDynCrossAxis::LoadNode(TAnsiDecodeReader& reader, int depth) {
    TChildPart part = ReadChildPart(reader, depth);
    CommitChildPart(part);
}

// ---- TDynCrossElement ----

TDynCrossElement::TDynCrossElement(std::unique_ptr<TDrawingItem> questionItem, bool numericMode)
    : TDynCrossElement(TBareKey{},
                       questionItem != nullptr ? std::move(questionItem) : MakeAnalysisQuestionItem(),
                       numericMode) {}

// Takes the item as it is, null included, whereas the public constructor replaces null by a new
// analysis question item. The display type starts in agreement with the mode: 3 for numeric,
// otherwise 1.
TDynCrossElement::TDynCrossElement(TBareKey, std::unique_ptr<TDrawingItem> questionItem, bool numericMode)
    : DisplayType(numericMode ? 3 : 1), NumericMode(numericMode), fQuestionItem(std::move(questionItem)) {
    // Uses the member because the parameter has been moved from in the initializer list and is
    // null by now.
    Name = fQuestionItem != nullptr ? fQuestionItem->GetName() : std::string();
}

TDynCrossElement::~TDynCrossElement() = default;

std::string TDynCrossElement::ClassName() const {
    return "TDynCrossElement";
}

void TDynCrossElement::SetQuestionItem(std::unique_ptr<TDrawingItem> item) {
    fQuestionItem = std::move(item);
}

// Null both when there is no item and when the item does not implement the interface, so callers
// need a single check. VariableView works the same way.
IAnalysisQuestionView* TDynCrossElement::QuestionView() const {
    return dynamic_cast<IAnalysisQuestionView*>(fQuestionItem.get());
}

IAnalysisVariableView* TDynCrossElement::VariableView() const {
    return dynamic_cast<IAnalysisVariableView*>(fQuestionItem.get());
}

int32_t TDynCrossElement::QuestionId() const {
    const auto* question = dynamic_cast<const IConditionQuestionItem*>(fQuestionItem.get());
    return question != nullptr ? question->GetQuestionID() : -1;
}

std::string TDynCrossElement::GetName() const {
    return fQuestionItem != nullptr ? fQuestionItem->GetName() : Name;
}

// With an item, its name is changed and the field Name stays untouched; GetName follows the same
// preference.
void TDynCrossElement::SetName(std::string_view text) {
    if (fQuestionItem != nullptr) {
        fQuestionItem->SetName(text);
    } else {
        Name = std::string(text);
    }
}

// A true result also proves that VariableView() is not null. EffectiveNumericMode and
// EffectiveDisplayType rely on this when they use the view without a check.
bool TDynCrossElement::HasSingleSourceOf(std::string_view className) const {
    const IAnalysisVariableView* variable = VariableView();
    return variable != nullptr && variable->SourceCount() == 1 &&
           IsItemOfClass(variable->GetSource(0), className);
}

// The item's source takes precedence over the stored flag. A single computed variable without
// classes is numeric if its source is, and a single numeric analysis question is numeric unless it
// is also qualitative. Other cases fall back to NumericMode.
bool TDynCrossElement::EffectiveNumericMode() const {
    const IAnalysisVariableView* variable = VariableView();
    const IAnalysisQuestionView* question = QuestionView();
    if (HasSingleSourceOf("TComputedVariableQuestionItem") && !variable->UsesClasses()) {
        const auto* source = dynamic_cast<const IAnalysisQuestionView*>(variable->GetSource(0));
        return source != nullptr && source->IsNumeric();
    }
    if (HasSingleSourceOf("TAnalysisQuestionItem") && question != nullptr && question->IsNumeric()) {
        return !question->IsQualitative();
    }
    return NumericMode;
}

// Gives the stored display type unless it contradicts the effective mode. Numeric without classes
// and DisplayType 1 becomes 3, or stays 1 when transposed; not numeric and DisplayType 4 becomes
// 1; numeric with classes keeps 1. Elements without such a single source keep the stored type
// unchecked.
uint8_t TDynCrossElement::EffectiveDisplayType() const {
    const bool numeric = EffectiveNumericMode();
    bool fits = true;
    if (HasSingleSourceOf("TComputedVariableQuestionItem") || HasSingleSourceOf("TAnalysisQuestionItem")) {
        const bool meanOrSum = DisplayType == 3 || DisplayType == 4;
        const bool classes = VariableView()->UsesClasses();
        fits = !((numeric && !classes && !meanOrSum) || (!numeric && meanOrSum));
    }
    if (fits) {
        return DisplayType;
    }
    return numeric && !Transposed ? 3 : 1;
}

// Open questions count as well. An element in numeric mode still qualifies when its variable uses
// classes, because the classes then serve as answers.
bool TDynCrossElement::IsQualitative() const {
    const IAnalysisQuestionView* question = QuestionView();
    if (question == nullptr || !(question->IsQualitative() || question->IsOpenQuestion())) {
        return false;
    }
    const IAnalysisVariableView* variable = VariableView();
    return !EffectiveNumericMode() || (variable != nullptr && variable->UsesClasses());
}

bool TDynCrossElement::IsSingleValued() const {
    const IAnalysisQuestionView* question = QuestionView();
    return question != nullptr && question->IsSingleValued();
}

// Types 3 and 4, the mean or sum types of EffectiveDisplayType, need a numeric element; other
// types need a qualitative one.
bool TDynCrossElement::AllowsDisplayType(uint8_t type) const {
    return type == 3 || type == 4 ? IsNumeric() : IsQualitative();
}

void TDynCrossElement::SelectRespondents(const TDynCrossTab& crossTab, const TCrossTabSelection& selection,
                                         const TDrawingItem* questionItem) {
    // Cleared first, so that without a survey the element is left with no selection instead of one
    // from an earlier computation.
    fRespondents.reset();
    if (ICrossTabSurveyView* survey = crossTab.Survey()) {
        fRespondents =
            survey->SelectElementRespondents(crossTab, *this, selection, QuestionId(), questionItem);
    }
}

void TDynCrossElement::SetRespondents(std::unique_ptr<TCampaignRSArray> respondents) {
    fRespondents = std::move(respondents);
}

// Gives the default scope when the element has no filter (-1), there is no survey, or the survey
// does not know the filter id.
TFilterScope TDynCrossElement::GetFilterScope(const ICrossTabSurveyView* survey) const {
    TAnalysisFilterFlags flags;
    if (FilterId == -1 || survey == nullptr || !survey->FindAnalysisFilter(FilterId, flags)) {
        return {};
    }
    return {flags.Scope, flags.IncludeOutOfQuota};
}

// Combines the cross tab's two scopes with the element's own into the most restrictive one: the
// lowest Scope wins, and out-of-quota respondents stay in when all three include them. Scopes 2, 1
// and 2 give 1.
TFilterScope TDynCrossElement::GetEffectiveScope(const TDynCrossTab& crossTab) const {
    const TFilterScope scopes[3] = {crossTab.GetFilterScope(), crossTab.GetOwnFilterScope(),
                                    GetFilterScope(crossTab.Survey())};
    TFilterScope effective = scopes[0];
    for (const TFilterScope& scope : scopes) {
        effective.Scope = std::min(effective.Scope, scope.Scope);
        effective.IncludeOutOfQuota = effective.IncludeOutOfQuota && scope.IncludeOutOfQuota;
    }
    return effective;
}

// The cross tab's setting decides first, even for an element without a filter; otherwise the flag
// of the element's filter does.
bool TDynCrossElement::IsDisplayedOnly(const TDynCrossTab& crossTab) const {
    if (crossTab.GetShowUnseenAsEmpty()) {
        return true;
    }
    const ICrossTabSurveyView* survey = crossTab.Survey();
    TAnalysisFilterFlags flags;
    return FilterId != -1 && survey != nullptr && survey->FindAnalysisFilter(FilterId, flags) &&
           flags.DisplayedOnly;
}

// Clearing GrandTotal at the end makes a second call do nothing, so the variable's first group
// answer is not unmerged twice.
void TDynCrossElement::DissolveGroupAnswer() {
    if (!GrandTotal) {
        return;
    }
    if (IAnalysisVariableView* variable = VariableView()) {
        variable->UnmergeFirstGroupAnswer();
    }
    GrandTotal = false;
}

std::unique_ptr<TDynCrossTree> TDynCrossElement::Clone() const {
    return CloneElement();
}

// Copies the settings, the question item and the children deeply. The selected respondents are not
// copied, so SelectRespondents has to run on the copy.
std::unique_ptr<TDynCrossElement> TDynCrossElement::CloneElement() const {
    auto copy = std::make_unique<TDynCrossElement>(
        TBareKey{}, fQuestionItem != nullptr ? fQuestionItem->Clone() : nullptr, NumericMode);
    copy->Id = Id;
    copy->FilterId = FilterId;
    // Needed although the constructor sets Name, since that takes the item's name, which can
    // differ from the field.
    copy->Name = Name;
    copy->SortDirection = SortDirection;
    copy->SortKind = SortKind;
    copy->ExcludeNoAnswer = ExcludeNoAnswer;
    copy->FlagA = FlagA;
    copy->Ratio = Ratio;
    copy->DisplayType = DisplayType;
    copy->Transposed = Transposed;
    copy->GrandTotal = GrandTotal;
    // Goes through the same text form as SaveOwnPart and LoadNode, so the copy's list matches that
    // of an element saved and read back.
    copy->AnswerIdTexts = SplitLines(LinesText(AnswerIdTexts));
    copy->NoAnswerLabel = NoAnswerLabel;
    copy->NoAnswerPosition = NoAnswerPosition;
    copy->FlagW = FlagW;
    copy->KeepName = KeepName;
    copy->DynamicFilterId = DynamicFilterId;
    copy->UseAlternateExtraFilter = UseAlternateExtraFilter;
    CloneChildrenInto(*copy);
    return copy;
}

void TDynCrossElement::SaveOwnPart(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", Id);
    properties.SetInteger("AF", FilterId);
    properties.SetString("N", Name);
    properties.SetInteger("O", SortDirection);
    // This C does not clash with the C of SaveChildPart, which belongs to a separate property
    // list.
    properties.SetInteger("C", SortKind);
    properties.SetBoolean("E", ExcludeNoAnswer);
    properties.SetBoolean("A", FlagA);
    properties.SetString("R", FloatToStr(Ratio));
    properties.SetInteger("U", DisplayType);
    properties.SetBoolean("T", Transposed);
    properties.SetBoolean("M", NumericMode);
    properties.SetBoolean("GT", GrandTotal);
    properties.SetString("TA", LinesText(AnswerIdTexts));
    // Tells LoadNode whether the item's data follow the list; without it the reader could not tell
    // the item from the child part.
    properties.SetBoolean("Q", fQuestionItem != nullptr);
    properties.SetString("L", NoAnswerLabel);
    properties.SetInteger("NI", NoAnswerPosition);
    properties.SetBoolean("W", FlagW);
    properties.SetBoolean("H", KeepName);
    properties.SetInteger("DF", DynamicFilterId);
    properties.SetBoolean("V", UseAlternateExtraFilter);
    properties.SaveToWriter(writer);
    if (fQuestionItem != nullptr) {
        fQuestionItem->SaveToWriter(writer);
    }
}

void TDynCrossElement::LoadNode(TAnsiDecodeReader& reader, int depth) {
    // Everything is read aside first; the values are converted once the element's data have been
    // read to their end, so that a bad value leaves the reader at the next stored node.
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::unique_ptr<TDrawingItem> item;
    if (properties.GetBoolean("Q", false)) {
        // Reading into a clone keeps the current item intact if the read fails, while still
        // starting from the same kind of item.
        item = fQuestionItem != nullptr ? fQuestionItem->Clone() : MakeAnalysisQuestionItem();
        item->LoadFromReader(reader);
    }
    TChildPart part = ReadChildPart(reader, depth);

    // The defaults apply to keys missing from the list: -1 stands for no filter in AF and DF, and
    // W is true when absent.
    const int32_t id = properties.GetInteger("I", 0);
    const int32_t filterId = properties.GetInteger("AF", -1);
    std::string name = properties.GetString("N", "");
    const auto sortDirection = static_cast<uint8_t>(properties.GetInteger("O", 0));
    const auto sortKind = static_cast<uint8_t>(properties.GetInteger("C", 0));
    const bool excludeNoAnswer = properties.GetBoolean("E", false);
    const bool flagA = properties.GetBoolean("A", false);
    const double ratio = StrToFloat(properties.GetString("R", ""));
    const auto displayType = static_cast<uint8_t>(properties.GetInteger("U", 0));
    const bool transposed = properties.GetBoolean("T", false);
    const bool numericMode = properties.GetBoolean("M", false);
    const bool grandTotal = properties.GetBoolean("GT", false);
    TStringList answerIdTexts = SplitLines(properties.GetString("TA", ""));
    std::string noAnswerLabel = properties.GetString("L", "");
    const int32_t noAnswerPosition = properties.GetInteger("NI", 0);
    const bool flagW = properties.GetBoolean("W", true);
    const bool keepName = properties.GetBoolean("H", false);
    const int32_t dynamicFilterId = properties.GetInteger("DF", -1);
    const bool useAlternate = properties.GetBoolean("V", false);

    // The conversions are done, so a bad value has thrown before this point and left the element's
    // settings, item and children as they were.
    Id = id;
    FilterId = filterId;
    Name = std::move(name);
    SortDirection = sortDirection;
    SortKind = sortKind;
    ExcludeNoAnswer = excludeNoAnswer;
    FlagA = flagA;
    Ratio = ratio;
    DisplayType = displayType;
    Transposed = transposed;
    NumericMode = numericMode;
    GrandTotal = grandTotal;
    AnswerIdTexts = std::move(answerIdTexts);
    NoAnswerLabel = std::move(noAnswerLabel);
    NoAnswerPosition = noAnswerPosition;
    FlagW = flagW;
    KeepName = keepName;
    DynamicFilterId = dynamicFilterId;
    UseAlternateExtraFilter = useAlternate;
    // Stored data without an item leave the current one in place instead of removing it.
    if (item != nullptr) {
        fQuestionItem = std::move(item);
    }
    CommitChildPart(part);
}

} // namespace oxbrow
