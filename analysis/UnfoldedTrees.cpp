/*
 * Builds the nodes of unfolded cross-tab trees and sorts respondents into them. MapQuestionItems
 * runs first and lists the source questions of a question node with the way each is read;
 * MapAnswerItems then files the answers of a node under those questions by key, id or bounds.
 * MapRespondentAnswers takes one respondent through these entries into the nodes' Respondents sets
 * or the question's Unanswered set, and MapCampaignByAnswerColumns does the same for many statuses
 * at once, falling back on it where the columns do not suffice. ComputeQuestionBase reads the
 * filled sets, so it follows the placing. GetItemImageSource stands apart and finds an item's
 * picture.
 */
#include "analysis/UnfoldedTrees.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ParallelWork.h"
#include "Commun/RunTimeText.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/CrossTabViews.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "items/AnalysisSourceDepth.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerColumns.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/EntryMemory.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "styling/AnalysisAttributes.h"
#include "styling/AttributeList.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

namespace {

// The key of the junk category of an open-text variable.
const std::string JunkKey = std::string("\x07") + "_Junk_" + "\x07";

// Source questions read through the respondent-status lookups rather than from the answers.
bool IsLookedUpQuestion(const TDrawingItem* question) {
    // The result is kept as TMappedQI::LookedUp. It decides whether MapRespondentAnswers scans the
    // stored answer pairs or asks the survey, and it rules out the column route of
    // MapCampaignByAnswerColumns.
    return IsItemOfClass(question, "TComputedVariableQuestionItem") ||
           IsItemOfClass(question, "TComputedNumericQuestionItem") ||
           IsItemOfClass(question, "TABQuestionItem") || IsItemOfClass(question, "TDiffDataQuestionItem") ||
           IsItemOfClass(question, "TClassificationQuestionItem");
}

// Breaks are dropped, not replaced by a space: "a\r\nb" becomes "ab". Text keys and the respondent
// texts looked up by them both pass through here; treating one side differently would make
// multi-line answers miss their category.
std::string WithoutLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\n' && c != '\r') {
            out.push_back(c);
        }
    }
    return out;
}

// Adds the status to the set of the entry's node: with a source question key as a new
// respondent-and-question entry owned by the set, otherwise the status itself (once unless repeats).
void AddRespondent(const TMappedAI& entry, int32_t campaignId, TRespondentStatus& status, const int32_t* questionKey,
                   bool repeats) {
    // The set is made on first use, so a node that no respondent reaches may keep a null
    // Respondents.
    TCampaignRSArray& set = entry.Node->EnsureRespondents();
    if (questionKey != nullptr) {
        // Ownership is a property of the whole set and must be on before the first allocated entry
        // goes in. A set filled with source question keys therefore must not also receive bare
        // statuses, which belong to others.
        if (!set.OwnsStatuses()) {
            set.SetOwnsStatuses();
        }
        // No uniqueness is asked for, because the same respondent id may rightly occur once per
        // source question.
        set.Add(campaignId, status.GetID(), false, new TRSAndQUestionID(&status, *questionKey));
        return;
    }
    set.Add(campaignId, status.GetID(), !repeats, &status);
}

// Bounds are half-open and the first match in order of addition wins: with ranges 0 to 10 and 10
// to 20, the value 10 lands in the second and 20 in neither. Entries without bounds are passed
// over.
const TMappedAI* FindByBounds(const TMappedQI& mapped, double value) {
    for (const auto& entry : mapped.Entries()) {
        if (entry->HasBounds && entry->LowerBound <= value && value < entry->UpperBound) {
            return entry.get();
        }
    }
    return nullptr;
}

// The collection is keyed by the decimal text of the id. A missing collection, an unknown id and
// an object of another type all give null.
const TDrawingItem* FindAnswer(const TObjectCollection* answers, int32_t id) {
    return answers != nullptr ? dynamic_cast<const TDrawingItem*>(answers->FindByKey(IntToStr(id))) : nullptr;
}

// Adds the entry under its key and notes the source question on the node.
void RegisterEntry(TMappedQI& mapped, TUnFolderTree& node, TMappedAI entry) {
    // Several answers of one source question can lead to the same node, so the id is noted only
    // when it is not there yet.
    if (std::find(node.SourceQuestionIds.begin(), node.SourceQuestionIds.end(), mapped.QuestionId) ==
        node.SourceQuestionIds.end()) {
        node.SourceQuestionIds.push_back(mapped.QuestionId);
    }
    // The key is copied out first: reading entry.AnswerKey inside the call that also moves the
    // entry would depend on the order in which arguments are evaluated.
    std::string key = entry.AnswerKey;
    mapped.Add(std::move(key), std::move(entry));
}

// The answer a recoded answer stands for: its source answer, followed through further recoded
// answers; the answer itself when it is no recoded answer or its source is not among the answers.
TDrawingItem* RecodedSource(TDrawingItem* answer, const TObjectCollection* answers) {
    constexpr int MaxSteps = 100; // a chain that comes back on itself ends
    // With answer 5 recoded from 7, and 7 from a plain answer 9, the walk ends at 9. A source id
    // of 0 means no source, and a missing source leaves the last answer that was found.
    TDrawingItem* current = answer;
    for (int step = 0; step < MaxSteps; ++step) {
        const auto* recoded = dynamic_cast<const TRecodedAnswerItem*>(current);
        if (recoded == nullptr || recoded->SourceAnswerId == 0) {
            break;
        }
        auto* source = const_cast<TDrawingItem*>(FindAnswer(answers, recoded->SourceAnswerId));
        if (source == nullptr || source == current) {
            break;
        }
        current = source;
    }
    return current;
}

// Files an answer under the mapped question that is its parent, so MapQuestionItems must have run
// on the node before; an answer whose parent is not mapped is left out silently. The form of the
// key follows the question's kind and has to agree with what MapRespondentAnswers looks up for
// that kind.
void MapPlainAnswer(TDrawingItem* answer, TUnFolderTree& node, TQuestionUfTree& question) {
    TMappedQI* mapped = question.FindMapped(QuestionIdOf(answer->GetParent()));
    if (mapped == nullptr) {
        return;
    }
    TMappedAI entry{answer, &node, answer->GetName(), {}};
    if (mapped->Kind == mkOpenText) {
        entry.AnswerKey = WithoutLineBreaks(answer->GetName());
    } else if (mapped->Kind == mkStatusField) {
        // A campaign answer is keyed by its campaign id, the other status-field answers by their
        // text.
        const auto* kind =
            dynamic_cast<const TDDAnswerAttribute*>(answer->Attributes().FindAttribute("TDDAnswerAttribute"));
        // The campaign id form is the counterpart of the campaign branch in MapRespondentAnswers,
        // which looks up IntToStr(campaignId) and not the campaign's name.
        entry.AnswerKey = kind != nullptr && kind->DDT == 0 ? IntToStr(kind->IC) : WithoutLineBreaks(answer->GetName());
    } else {
        // The id is written as text, for example 12 as "12"; TMappedQI::Add turns it back into a
        // number so that FindById can reach the entry.
        entry.AnswerKey = IntToStr(AnswerIdOf(answer));
    }
    RegisterEntry(*mapped, node, std::move(entry));
}

} // namespace

// Gives -1 for null as well as for an item without an answer id, because dynamic_cast on a null
// pointer yields null. Callers can pass the result of a lookup unchecked.
int32_t AnswerIdOf(const TDrawingItem* answer) {
    const auto* view = dynamic_cast<const IAnswerIdView*>(answer);
    return view != nullptr ? view->GetAnswerId() : -1;
}

// Follows the same convention as AnswerIdOf: null, such as the parent of a detached answer, or an
// item that is no question gives -1.
int32_t QuestionIdOf(const TDrawingItem* question) {
    const auto* view = dynamic_cast<const IConditionQuestionItem*>(question);
    return view != nullptr ? view->GetQuestionID() : -1;
}

// ---- Nodes ----

TUnFolderTree::TUnFolderTree(TUfKind kind) : TTree(0, true), fKind(kind) {}

TUnFolderTree::~TUnFolderTree() = default;

// The name follows fKind, not the C++ type, since one node class serves several kinds. The return
// after the switch is reached only by a value outside the listed kinds, so a new kind needs its
// own case.
std::string TUnFolderTree::ClassName() const {
    switch (fKind) {
    case TUfKind::Root:
        return "TRootUfTree";
    case TUfKind::Question:
        return "TQuestionUfTree";
    case TUfKind::Answer:
        return "TAnswerUfTree";
    case TUfKind::SubTotal:
        return "TSubTotalUfTree";
    case TUfKind::AnswerNum:
        return "TAnswerNumUfTree";
    case TUfKind::NoAnswer:
        return "TNoAnswerUfTree";
    case TUfKind::Total:
        return "TTotalUfTree";
    }
    return "TUnFolderTree";
}

// The cast is unchecked and relies on the children being TUnFolderTree nodes, which the parameter
// type of Add ensures. Code that adds through the base class has to keep to this.
TUnFolderTree* TUnFolderTree::Child(int position) const {
    return static_cast<TUnFolderTree*>(ChildAt(position));
}

// The unchecked cast rests on the same rule as Child: a node of this tree has a parent of the same
// class, or null at the top.
TUnFolderTree* TUnFolderTree::ParentNode() const {
    return static_cast<TUnFolderTree*>(Parent());
}

// Ownership passes from the smart pointer to the tree; the returned pointer is for further
// building and must not be deleted by the caller.
TUnFolderTree* TUnFolderTree::Add(std::unique_ptr<TUnFolderTree> child) {
    TUnFolderTree* raw = child.release();
    AddChild(raw);
    return raw;
}

namespace {
// A start node without children counts as a leaf itself and is collected. An explicit stack keeps
// deep trees from using up the call stack.
void CollectLeaves(TUnFolderTree* node, bool visibleOnly, std::vector<TUnFolderTree*>& out) {
    // Iterative depth-first walk, children in order.
    std::vector<TUnFolderTree*> stack{node};
    while (!stack.empty()) {
        TUnFolderTree* current = stack.back();
        stack.pop_back();
        if (current->IsLeaf()) {
            // Visible is tested on the leaf alone: hiding an inner node does not drop the leaves
            // below it, so whoever hides a branch must hide its leaves too.
            if (!visibleOnly || current->Visible) {
                out.push_back(current);
            }
            continue;
        }
        // Children are pushed last to first because the stack hands back the latest one first;
        // this yields the leaves from left to right.
        for (int i = current->ChildCount() - 1; i >= 0; --i) {
            stack.push_back(current->Child(i));
        }
    }
}
} // namespace

std::vector<TUnFolderTree*> TUnFolderTree::AllLeaves() {
    std::vector<TUnFolderTree*> leaves;
    CollectLeaves(this, false, leaves);
    return leaves;
}

std::vector<TUnFolderTree*> TUnFolderTree::VisibleLeaves() {
    std::vector<TUnFolderTree*> leaves;
    CollectLeaves(this, true, leaves);
    return leaves;
}

// Numbers the leaves from 0 in tree order, hidden ones included, and gives an inner node the index
// of its first leaf. For a root with A (leaves a1, a2) and a leaf B, root, A and a1 get 0, a2 gets
// 1 and B gets 2. The numbers go stale when children are added or moved.
void TUnFolderTree::NumberLeaves() {
    // The function returns the next free index, which is how one subtree tells its right neighbour
    // where to go on.
    const std::function<int(TUnFolderTree*, int)> number = [&](TUnFolderTree* node, int next) {
        node->LeafIndex = next;
        if (node->IsLeaf()) {
            return next + 1;
        }
        for (int i = 0; i < node->ChildCount(); ++i) {
            next = number(node->Child(i), next);
        }
        return next;
    };
    number(this, 0);
}

// Counts the ancestors, so the root has depth 0 and its children depth 1.
int TUnFolderTree::Depth() const {
    int depth = 0;
    for (const TTree* node = Parent(); node != nullptr; node = node->Parent()) {
        ++depth;
    }
    return depth;
}

// Looks at direct children only and counts by exclusion: a child of another kind, even a nested
// question, counts as one.
int TUnFolderTree::AnswerCount() const {
    int count = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        const TUfKind kind = Child(i)->Kind();
        count += kind == TUfKind::SubTotal || kind == TUfKind::Total || kind == TUfKind::NoAnswer ? 0 : 1;
    }
    return count;
}

// The target is the position after the move. Taking 0 to 2 in a, b, c first leaves b, c, and
// inserting at 2 then gives b, c, a. Positions outside the present children leave the order as it
// is.
void TUnFolderTree::MoveChild(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= ChildCount() || to >= ChildCount()) {
        return;
    }
    // The child is taken out before it is inserted again, so the valid range for the insertion is
    // one shorter; the largest permitted target then means appending at the end.
    TTree* child = ExtractChild(ChildAt(from));
    InsertChild(to, child);
}

// The node itself is tested as well as its ancestors. The walk stops at the root, or at the top of
// a subtree that has no root yet.
bool TUnFolderTree::UnderNoAnswer() const {
    for (const TUnFolderTree* node = this; node != nullptr && node->Kind() != TUfKind::Root;
         node = node->ParentNode()) {
        if (node->Kind() == TUfKind::NoAnswer) {
            return true;
        }
    }
    return false;
}

// A null Respondents means that nothing has been placed yet, and readers such as
// ComputeQuestionBase test for it. The creation is not synchronised, which is why
// MapCampaignByAnswerColumns uses threads only when the sets exist beforehand.
TCampaignRSArray& TUnFolderTree::EnsureRespondents() {
    if (Respondents == nullptr) {
        Respondents = std::make_unique<TCampaignRSArray>(10, false, false);
    }
    return *Respondents;
}

// ---- Mapped items ----

// Keys are texts: a stored text in the code page and the same text marked as UTF-8 are one key.
namespace {
// Add and Find both convert through here, so a key is compared in one form however it was stored.
// The junk key skips the conversion on both sides and stays byte for byte the same.
std::string TextKey(std::string_view key) {
    return key == JunkKey ? std::string(key) : MarkedToUTF8(key);
}
} // namespace

void TMappedQI::Add(std::string key, TMappedAI entry) {
    key = TextKey(key);
    // The entry goes on the heap because both indexes hold plain pointers to it; these stay valid
    // when fEntries grows.
    auto owned = std::make_unique<TMappedAI>(std::move(entry));
    TMappedAI* raw = owned.get();
    fEntries.push_back(std::move(owned));
    int32_t id = 0;
    // A key that reads as a whole number is indexed by id as well, whatever the kind of the
    // question. An open-text category "12" is thus also found by FindById(12), so callers should
    // use that lookup for answer ids only.
    if (!key.empty() && TryStrToInt(key, id)) {
        fById[id].push_back(raw);
    }
    // Entries sharing a key are kept side by side, since one answer may lead to several nodes;
    // Find returns them together.
    fByKey.emplace(std::move(key), raw);
}

// Converts the text as Add did and returns the entries filed under it, or an empty list when there
// are none. The pointers belong to this object.
std::vector<TMappedAI*> TMappedQI::Find(std::string_view key) const {
    std::vector<TMappedAI*> found;
    const auto [first, last] = fByKey.equal_range(TextKey(key));
    for (auto it = first; it != last; ++it) {
        found.push_back(it->second);
    }
    // Keep the order of addition.
    std::sort(found.begin(), found.end(), [this](TMappedAI* a, TMappedAI* b) {
        // The position is searched from the start of fEntries at each comparison. That costs
        // little while few entries share a key, but grows quickly with many duplicates in a long
        // list.
        const auto position = [this](TMappedAI* e) {
            return std::find_if(fEntries.begin(), fEntries.end(), [e](const auto& p) { return p.get() == e; }) -
                   fEntries.begin();
        };
        return position(a) < position(b);
    });
    return found;
}

// Hands out the index's own list without copying, in order of addition, or null for an unknown id.
// A later Add of the same id lengthens that very list, so do not add while walking it.
const std::vector<TMappedAI*>* TMappedQI::FindById(int32_t id) const {
    const auto it = fById.find(id);
    return it != fById.end() ? &it->second : nullptr;
}

// Both sets exist from the start, so MapRespondentAnswers can write to Unanswered without testing
// it.
TQuestionUfTree::TQuestionUfTree()
    : TUnFolderTree(TUfKind::Question), Base(std::make_unique<TCampaignRSArray>(10, false, false)),
      Unanswered(std::make_unique<TCampaignRSArray>(10, false, false)) {}

TQuestionUfTree::~TQuestionUfTree() = default;

// Returns the first question with the id, or null. MapOneQuestionItem asks here before adding,
// which is what keeps the list free of repeated ids.
TMappedQI* TQuestionUfTree::FindMapped(int32_t questionId) const {
    for (const auto& mapped : fMapped) {
        if (mapped->QuestionId == questionId) {
            return mapped.get();
        }
    }
    return nullptr;
}

// The reference stays good when further questions are added, because the list holds pointers and
// the objects themselves do not move.
TMappedQI& TQuestionUfTree::AddMapped(std::unique_ptr<TMappedQI> mapped) {
    fMapped.push_back(std::move(mapped));
    return *fMapped.back();
}

void TQuestionUfTree::ComputeQuestionBase() {
    // A fresh set replaces the old one, so a repeated call does not add to earlier results;
    // pointers taken from the former Base are no longer valid afterwards.
    Base = std::make_unique<TCampaignRSArray>(10, false, false);
    if (Transposed) {
        // A transposed question takes its base from outside, not from its children: from the
        // answer it is nested under, else from its element. With neither at hand the base stays
        // empty.
        const TUnFolderTree* parent = ParentNode();
        const TCampaignRSArray* source = parent != nullptr && parent->Kind() == TUfKind::Answer
                                             ? parent->Respondents.get()
                                             : (Element != nullptr ? Element->Respondents() : nullptr);
        if (source != nullptr) {
            Base->AddAll(source, false);
        }
        return;
    }
    for (int i = 0; i < ChildCount(); ++i) {
        TUnFolderTree* child = Child(i);
        // Totals and sub-totals do not count towards the base. The no-answer node does unless
        // ExcludeNoAnswer is set, so changing that flag calls for a new computation.
        const bool counts = child->Kind() == TUfKind::Answer || child->Kind() == TUfKind::AnswerNum ||
                            (child->Kind() == TUfKind::NoAnswer && !ExcludeNoAnswer);
        if (counts && child->Respondents != nullptr) {
            Base->AddAll(child->Respondents.get(), false);
        }
    }
}

namespace {

// The question itself, unless the node maps it already.
void MapOneQuestionItem(const TDrawingItem& question, bool openText, bool ranges, bool numeric, bool repeats,
                        TQuestionUfTree& node) {
    // A question reached by two paths, for example as a source of two variables, is mapped once; a
    // second mapping would place its respondents twice. The first one also fixes the kind.
    const int32_t id = QuestionIdOf(&question);
    if (node.FindMapped(id) != nullptr) {
        return;
    }
    const auto* capabilities = dynamic_cast<const IAnalysisQuestionView*>(&question);
    const auto* unfold = dynamic_cast<const IUnfoldQuestionView*>(&question);
    const bool d = unfold != nullptr && unfold->IsDateQuestion();
    const bool n = capabilities != nullptr && capabilities->IsNumeric();
    const bool q = capabilities != nullptr && capabilities->IsQualitative();
    const bool diff = IsItemOfClass(&question, "TDiffDataQuestionItem");
    auto mapped = std::make_unique<TMappedQI>();
    mapped->Question = const_cast<TDrawingItem*>(&question);
    mapped->QuestionId = id;
    mapped->AllowRepeats = repeats;
    mapped->LookedUp = IsLookedUpQuestion(&question);
    mapped->Unfold = unfold;
    // The order of the tests decides between overlapping flags. With ranges and numeric both set,
    // a numeric question that is not qualitative becomes mkValueRange, while a qualitative one
    // goes on to mkNumericValue. For a TDiffDataQuestionItem openText is ignored, and without a
    // date or numeric reading it ends as mkStatusField.
    if (!diff && openText) {
        mapped->Kind = mkOpenText;
    } else if (ranges && (diff ? (d || n) : (d || (n && !q)))) {
        mapped->Kind = mkValueRange;
    } else if (numeric && (!diff || (n && !ranges))) {
        mapped->Kind = mkNumericValue;
    } else if (IsItemOfClass(&question, "TClassificationQuestionItem")) {
        mapped->Kind = mkClassification;
    } else if (diff) {
        mapped->Kind = mkStatusField;
    } else {
        mapped->Kind = mkAnswerId;
    }
    node.AddMapped(std::move(mapped));
}

// The sources of analysis variables and recoded questions are followed each once and no deeper
// than MaxSourceDepth, so that sources naming each other in stored data end.
void MapQuestionItemsOnce(const TDrawingItem& question, bool openText, bool ranges, bool numeric, bool repeats,
                          TQuestionUfTree& node, std::unordered_set<const TDrawingItem*>& entered, int depth) {
    const bool followsSources = IsItemOfClass(&question, "TAnalysisQuestionItem") ||
                                dynamic_cast<const TRecodedQuestionItem*>(&question) != nullptr;
    // Only questions that lead to others are checked here, and a question that is refused is not
    // mapped at all. Plain questions need no such guard, as they end the descent and
    // MapOneQuestionItem rejects repeats.
    if (followsSources && (depth > MaxSourceDepth || !entered.insert(&question).second)) {
        return;
    }
    if (IsItemOfClass(&question, "TAnalysisQuestionItem")) {
        if (const auto* variable = dynamic_cast<const IAnalysisVariableView*>(&question);
            variable != nullptr && variable->SourceCount() > 0) {
            // An analysis variable with sources is replaced by them and gets no mapping of its
            // own. One without sources falls through and is mapped like any other question.
            for (int i = 0; i < variable->SourceCount(); ++i) {
                if (const TDrawingItem* source = variable->GetSource(i)) {
                    MapQuestionItemsOnce(*source, openText, ranges, numeric, repeats, node, entered, depth + 1);
                }
            }
            return;
        }
    }
    if (const auto* recoded = dynamic_cast<const TRecodedQuestionItem*>(&question)) {
        // Respondents answer the sources of a recoded question; it is mapped after them.
        for (int i = 0; i < recoded->Sources.Count(); ++i) {
            const auto* source = dynamic_cast<const TDrawingItem*>(recoded->Sources.ObjectAt(i));
            // Because the sources go first, the front of the mapped list is normally a source and
            // not the recoded question. This matters to MapAnswerItems and ResultAnswerSource,
            // which fall back on the front entry.
            if (source != nullptr && source != &question) {
                MapQuestionItemsOnce(*source, openText, ranges, numeric, repeats, node, entered, depth + 1);
            }
        }
    }
    MapOneQuestionItem(question, openText, ranges, numeric, repeats, node);
}

} // namespace

void MapQuestionItems(const TDrawingItem& question, bool openText, bool ranges, bool numeric, bool repeats,
                      TQuestionUfTree& node) {
    // The set of entered questions lasts for one call. Repeats between calls on the same node are
    // caught by FindMapped instead, so calling again for a further question adds to the list.
    std::unordered_set<const TDrawingItem*> entered;
    MapQuestionItemsOnce(question, openText, ranges, numeric, repeats, node, entered, 0);
}

namespace {

// The mapped question of a result answer's source: the first source of its analysis variable
// that the node maps, else the mapped question of its parent, else the node's first.
TMappedQI* ResultAnswerSource(const TDrawingItem& answer, TQuestionUfTree& question) {
    const TDrawingItem* parent = answer.GetParent();
    // The parent may be null here: the cast then gives null and QuestionIdOf gives -1, which leads
    // on to the last fallback.
    if (const auto* variable = dynamic_cast<const IAnalysisVariableView*>(parent)) {
        for (int i = 0; i < variable->SourceCount(); ++i) {
            if (TMappedQI* mapped = question.FindMapped(QuestionIdOf(variable->GetSource(i)))) {
                return mapped;
            }
        }
    }
    if (TMappedQI* mapped = question.FindMapped(QuestionIdOf(parent))) {
        return mapped;
    }
    // Null comes back only when the node maps no question, and MapResultAnswer then adds nothing.
    return question.Mapped().empty() ? nullptr : question.Mapped().front().get();
}

void MapResultAnswer(TDrawingItem* answer, TUnFolderTree& node, const TObjectCollection* answers,
                     TQuestionUfTree& question) {
    TMappedQI* mapped = ResultAnswerSource(*answer, question);
    if (mapped == nullptr) {
        return;
    }
    const auto* group =
        dynamic_cast<const IAnswerGroupView*>(answer->Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
    // Without a group the answer is filed under its own text, unlike a plain answer of an
    // mkAnswerId question, which is filed under its id.
    if (group == nullptr || group->AnalysisAnswerCount() == 0) {
        TMappedAI entry{answer, &node, answer->GetName(), WithoutLineBreaks(answer->GetName())};
        RegisterEntry(*mapped, node, std::move(entry));
        return;
    }
    // A result answer grouping others: one new result answer per grouped answer, keyed by the
    // grouped answer's text so that the respondents giving it are reached.
    for (int i = 0; i < group->AnalysisAnswerCount(); ++i) {
        const int32_t id = group->AnalysisAnswerId(i);
        const TDrawingItem* listed = FindAnswer(answers, id);
        // An id that is not among the answers still gets an entry, with its number as label and
        // key. Grouping 3 ("Yes") and an unknown 8 gives entries keyed "Yes" and "8", both leading
        // to the same node.
        const std::string name = listed != nullptr ? listed->GetName() : IntToStr(id);
        std::shared_ptr<TDrawingItem> made = TAnalysisAnswerResultItem::CreateForCode(id, name);
        TMappedAI entry{made.get(), &node, name, listed != nullptr ? WithoutLineBreaks(name) : IntToStr(id)};
        // The entry refers to the new item by a plain pointer, so it must also share its
        // ownership; otherwise the item would be gone at the end of this pass of the loop.
        entry.OwnedItem = std::move(made);
        RegisterEntry(*mapped, node, std::move(entry));
    }
}

} // namespace

// Files an answer under the question's mapped sources so that respondents giving it reach the
// node. Grouped answers are spread over several entries with the same node. It needs the list made
// by MapQuestionItems, and answers whose question is not in it are dropped.
void MapAnswerItems(TDrawingItem* answer, TUnFolderTree& node, const TObjectCollection* answers,
                    TQuestionUfTree& question) {
    if (answer == nullptr) {
        // A node without an answer item, such as one for a numeric value, gets an entry under the
        // first source with the node's label and an empty key. For mkNumericValue placing goes by
        // the first entry, not by key.
        if (!question.Mapped().empty()) {
            RegisterEntry(*question.Mapped().front(), node, TMappedAI{nullptr, &node, node.Label, {}});
        }
        return;
    }
    if (IsItemOfClass(answer, "TAnalysisAnswerResultItem")) {
        MapResultAnswer(answer, node, answers, question);
        return;
    }
    // Respondents give the source answer and not the recoded one, so the entry takes the key and
    // parent of the source while the node stays that of the recoded answer.
    answer = RecodedSource(answer, answers);
    if (IsItemOfClass(answer, "TAnalysisAnswerItem")) {
        const auto* group =
            dynamic_cast<const IAnswerGroupView*>(answer->Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
        const auto* numericClass = dynamic_cast<const INumericClassView*>(answer);
        const bool isClass = numericClass != nullptr && numericClass->IsNumericClass();
        // A numeric class is grouped by its analysis answer ids, another analysis answer by its
        // original ids. The loop below must read the same list that was counted here.
        const int listed = group == nullptr ? 0 : isClass ? group->AnalysisAnswerCount() : group->OriginalAnswerCount();
        if (listed > 0) {
            for (int i = 0; i < listed; ++i) {
                const int32_t id = isClass ? group->AnalysisAnswerId(i) : group->OriginalAnswerId(i);
                auto* source = const_cast<TDrawingItem*>(FindAnswer(answers, id));
                // An answer that lists itself is passed over; for a numeric class it would
                // otherwise call this function on itself without end.
                if (source == nullptr || source == answer) {
                    continue;
                }
                if (isClass) {
                    // Grouped classes go through the whole function so that each brings its own
                    // bounds: a class joining 0 to 10 and 20 to 30 gives the node two entries, and
                    // 15 stays outside.
                    MapAnswerItems(source, node, answers, question);
                } else {
                    // A grouped original answer is filed directly, after following recodings; a
                    // group within it is not opened.
                    MapPlainAnswer(RecodedSource(source, answers), node, question);
                }
            }
            // Once a list exists it alone decides. If none of its ids can be found, the node gets
            // no entry, and the answer itself is not tried in their place.
            return;
        }
        // A class without a list is one interval, filed under the first source with no key;
        // FindByBounds is its way of being reached.
        if (isClass) {
            if (!question.Mapped().empty()) {
                TMappedAI entry{answer, &node, answer->GetName(), {}};
                entry.HasBounds = true;
                entry.LowerBound = numericClass->LowerBound();
                entry.UpperBound = numericClass->UpperBound();
                RegisterEntry(*question.Mapped().front(), node, std::move(entry));
            }
            return;
        }
    }
    MapPlainAnswer(answer, node, question);
}

// Undoes the wrapping done by AddRespondent, so that readers can treat both sorts of set alike.
// The wrapper must be tested first, because the cast after it is unchecked and holds only for a
// bare status.
TRespondentStatus* StatusOfEntry(TModelObject* entry) {
    if (auto* perQuestion = dynamic_cast<TRSAndQUestionID*>(entry)) {
        return perQuestion->Status;
    }
    return static_cast<TRespondentStatus*>(entry);
}

// Places one respondent and tells whether an entry was reached. Each mapped question is read by
// its kind, and whatever reaches nothing goes to Unanswered: per source question when Transposed,
// else once when no source was reached. Calling it twice for the same status adds repeats in the
// sets that permit them. When answerText is given, it receives the distinct labels reached, one to
// a line.
bool MapRespondentAnswers(TRespondentStatus& status, TQuestionUfTree& question, bool displayedOnly,
                          const ICrossTabSurveyView* survey, const TModelObject* campaign, std::string* answerText) {
    const int32_t campaignId = status.CampaignID;
    const bool perQuestion = question.Transposed;
    bool reachedAny = false;
    std::vector<const TMappedAI*> labelled;
    const TQuestionAnswerValues& pairs = status.Answers();
    for (const auto& mappedPtr : question.Mapped()) {
        TMappedQI& mapped = *mappedPtr;
        const int32_t qid = mapped.QuestionId;
        bool reached = false;
        const auto reach = [&](const TMappedAI& entry, bool repeats) {
            AddRespondent(entry, campaignId, status, perQuestion ? &qid : nullptr, repeats);
            reached = true;
            // An entry can be reached more than once, for instance by repeated answers, but its
            // label is noted at the first time, which also fixes the order of the labels.
            if (answerText != nullptr && std::find(labelled.begin(), labelled.end(), &entry) == labelled.end()) {
                labelled.push_back(&entry);
            }
        };
        const auto reachByText = [&](const std::string& text) {
            std::vector<TMappedAI*> entries = mapped.Find(WithoutLineBreaks(text));
            // A text without a category goes to the junk entry if the question has one; without it
            // nothing is reached and the respondent may end in Unanswered.
            if (entries.empty()) {
                entries = mapped.Find(JunkKey);
            }
            for (TMappedAI* entry : entries) {
                reach(*entry, false);
            }
        };
        const auto placeByValue = [&](double value) {
            if (mapped.Kind == mkValueRange) {
                // A value outside the ranges reaches nothing, which has the same effect as no
                // answer.
                if (const TMappedAI* entry = FindByBounds(mapped, value)) {
                    reach(*entry, false);
                }
            } else if (mapped.Kind == mkNumericValue && mapped.First() != nullptr) {
                // Here the value plays no part: the node gathers those who have a number, so the
                // first entry takes them.
                reach(*mapped.First(), false);
            }
        };
        if (!mapped.LookedUp) {
            const IUnfoldQuestionView* unfold = mapped.Unfold;
            const bool dateInput = unfold != nullptr && unfold->IsDateQuestion();
            // A respondent can have several pairs for one question; mkNumericValue counts the
            // first and ignores the rest.
            bool firstSelected = true;
            for (int i = 0; i < pairs.Count(); ++i) {
                const auto [pairQuestion, answerId] = pairs.GetPair(i);
                if (pairQuestion != qid) {
                    continue;
                }
                switch (mapped.Kind) {
                case mkAnswerId: {
                    // With displayedOnly an answer counts if its question was put to the
                    // respondent or is not rendered at all. The binary search needs
                    // AnsweredQuestions sorted by CompareText; under another order, question ids
                    // that are present could be missed.
                    const bool shown = !displayedOnly || (unfold != nullptr && !unfold->IsRendered()) ||
                                       std::binary_search(status.AnsweredQuestions.begin(),
                                                          status.AnsweredQuestions.end(), IntToStr(qid),
                                                          [](const std::string& a, const std::string& b) {
                                                              return CompareText(a, b) < 0;
                                                          });
                    const std::vector<TMappedAI*>* entries = mapped.FindById(answerId);
                    if (shown && entries != nullptr) {
                        for (TMappedAI* entry : *entries) {
                            // With AllowRepeats two selected answers that lead to the same node
                            // count twice there; without it the respondent is held once.
                            reach(*entry, mapped.AllowRepeats);
                        }
                    }
                    break;
                }
                case mkOpenText:
                    // A date input stores a compact date; its categories name it in the display form.
                    if (dateInput) {
                        reachByText(CompactToDisplay(Trim(status.OpenTexts().GetText(answerId))));
                    } else {
                        reachByText(status.OpenTexts().GetText(answerId));
                    }
                    break;
                case mkValueRange: {
                    // A text that is no number (no date, for a date input) is skipped; it does not
                    // end the computation.
                    const std::string& text = status.OpenTexts().GetText(answerId);
                    double value = 0;
                    if (dateInput) {
                        value = CompactToDateTime(Trim(text));
                        // The value 0 stands for a text that is no date, so it is skipped and not
                        // matched against the bounds.
                        if (value != 0) {
                            placeByValue(value);
                        }
                    } else if (TryStrToFloat(MarkedToUTF8(text), value)) {
                        placeByValue(value);
                    }
                    break;
                }
                case mkNumericValue:
                    if (firstSelected) {
                        // The 0 is a filler, as placeByValue does not look at the value for this
                        // kind.
                        placeByValue(0);
                    }
                    break;
                default:
                    break;
                }
                firstSelected = false;
            }
        } else if (survey != nullptr) {
            // A looked-up question depends on the survey. With a null survey none of these cases
            // runs, and the respondent is treated as not having answered it.
            switch (mapped.Kind) {
            case mkOpenText: {
                std::string text;
                if (survey->GetRespondentText(status, *mapped.Question, displayedOnly, campaign, text)) {
                    reachByText(text);
                }
                break;
            }
            case mkValueRange:
            case mkNumericValue: {
                double value = 0;
                int code = 0;
                // Both a successful lookup and a code of 0 are needed before the value is placed;
                // otherwise the question counts as not reached.
                if (survey->GetRespondentNumericValue(status, *mapped.Question, displayedOnly, campaign, value,
                                                      code) &&
                    code == 0) {
                    placeByValue(value);
                }
                break;
            }
            case mkStatusField: {
                // The campaign field by the campaign id, date fields in the display form, the others
                // by their text.
                const auto* field =
                    dynamic_cast<const TDDAttribute*>(mapped.Question->Attributes().FindAttribute("TDDAttribute"));
                if (field != nullptr && field->DD == 11) {
                    // Matches the keys that MapPlainAnswer wrote from campaign ids, so renaming a
                    // campaign does not affect the match. No lookup is needed, as the status
                    // carries its campaign id.
                    reachByText(IntToStr(campaignId));
                    break;
                }
                std::string text;
                if (survey->GetRespondentText(status, *mapped.Question, displayedOnly, campaign, text)) {
                    const bool date = mapped.Unfold != nullptr && mapped.Unfold->IsDateQuestion();
                    reachByText(date ? CompactToDisplay(Trim(text)) : text);
                }
                break;
            }
            case mkClassification:
                for (const auto& entry : mapped.Entries()) {
                    // The answer's id serves as the key into the respondent's numeric values, and
                    // a value above 0 means belonging to that class. One respondent can reach
                    // several classes. An entry without an answer item has id -1 and is skipped.
                    const int32_t id = AnswerIdOf(entry->AnswerItem);
                    if (id >= 0 && status.NumericValues().GetValue(id) > 0) {
                        reach(*entry, false);
                    }
                }
                break;
            default:
                break;
            }
        }
        // With two sources of which one is answered, the respondent appears under the answer's
        // node for the first and in Unanswered for the second.
        if (perQuestion && !reached) {
            // PerQuestionEntries owns these wrappers while Unanswered merely refers to them, so
            // the list must not be cleared before the set. The wrappers in the nodes' sets are
            // owned by those sets instead.
            question.PerQuestionEntries.push_back(std::make_unique<TRSAndQUestionID>(&status, qid));
            question.Unanswered->Add(campaignId, status.GetID(), false, question.PerQuestionEntries.back().get());
        }
        reachedAny = reachedAny || reached;
    }
    // Without transposing, one reached source is enough to count as answered, and the status
    // itself is added at most once.
    if (!perQuestion && !reachedAny) {
        question.Unanswered->Add(campaignId, status.GetID(), true, &status);
    }
    if (answerText != nullptr) {
        // The labels are stored texts: each is compared and joined as text, and the whole is
        // marked when any of them is.
        answerText->clear();
        // The two lists run in step: seen has the converted texts for comparing, stored the labels
        // as they were kept.
        std::vector<std::string> seen;
        std::vector<const std::string*> stored;
        bool marked = false;
        for (const TMappedAI* entry : labelled) {
            std::string text = MarkedToUTF8(entry->AnswerLabel);
            // Comparing after the conversion makes the same label, stored once marked and once in
            // the code page, appear a single time.
            if (std::find(seen.begin(), seen.end(), text) != seen.end()) {
                continue;
            }
            seen.push_back(std::move(text));
            stored.push_back(&entry->AnswerLabel);
            marked = marked || (!entry->AnswerLabel.empty() && entry->AnswerLabel.front() == UTF8Marker);
        }
        // One marked label turns the whole result into UTF-8: the marker stands once at the front
        // and the converted forms follow. If none is marked, the stored bytes are joined
        // unchanged.
        if (marked) {
            *answerText += UTF8Marker;
        }
        for (size_t i = 0; i < seen.size(); ++i) {
            if (i > 0) {
                *answerText += "\n";
            }
            *answerText += marked ? seen[i] : *stored[i];
        }
    }
    return reachedAny;
}

// Places a campaign's statuses through columns holding one answer id per status and question. A
// false result comes before a set is touched, so the caller can still place the statuses one by
// one. A true result means that they have been placed, including those read by
// MapRespondentAnswers.
bool MapCampaignByAnswerColumns(const TObjectArray& statuses, int32_t campaignId, TQuestionUfTree& question,
                                bool displayedOnly, const ICrossTabSurveyView* survey, const TModelObject* campaign) {
    // Transposed questions need an entry per source question, which the steps below do not make.
    if (question.Transposed || question.Mapped().empty() || statuses.Count() == 0) {
        return false;
    }
    // Every source question must be read by answer id, and shown or not alike.
    std::vector<int32_t> questionIds;
    for (const auto& mapped : question.Mapped()) {
        // With displayedOnly a rendered question may be shown to some respondents and not to
        // others, which the columns do not tell; such a question is left to the slower way.
        const bool shownAlike = !displayedOnly || (mapped->Unfold != nullptr && !mapped->Unfold->IsRendered());
        if (mapped->Kind != mkAnswerId || mapped->LookedUp || !shownAlike) {
            return false;
        }
        questionIds.push_back(mapped->QuestionId);
    }
    const auto* holder = dynamic_cast<const ICampaignStatusesView*>(campaign);
    const auto* collection =
        holder != nullptr ? dynamic_cast<const TCampaignStatuses*>(holder->GetRespondentStatuses()) : nullptr;
    if (collection == nullptr) {
        return false;
    }
    // The shared pointer is held to the end of the function, because the sources keep plain
    // pointers into its columns.
    const std::shared_ptr<const TAnswerColumns> columns = collection->AnswerColumns().Get(*collection, questionIds);

    // The sets the answers lead to must exist before the statuses are shared out over threads
    // (each thread only reads the tree); a question that would make one while placing is placed on
    // one thread.
    bool shared = question.Unanswered != nullptr;
    for (const auto& mapped : question.Mapped()) {
        for (const auto& entry : mapped->Entries()) {
            shared = shared && entry->Node != nullptr && entry->Node->Respondents != nullptr;
        }
    }

    // Per source question, the sets an answer id leads to, found once per answer id: ids near the
    // first one met in a table, the others in a map.
    struct TSource {
        const TMappedQI* Mapped = nullptr;
        const int32_t* Column = nullptr;
        bool Unique = true;
    };
    std::vector<TSource> sources;
    for (const auto& mapped : question.Mapped()) {
        TSource& source = sources.emplace_back();
        source.Mapped = mapped.get();
        source.Column = columns->Column(mapped->QuestionId);
        // Mirrors the uniqueness that AddRespondent derives from AllowRepeats, so both routes fill
        // the sets alike.
        source.Unique = !mapped->AllowRepeats;
    }

    // What one range of statuses does to the sets, in order: runs of entries for one set each, and
    // the statuses the columns do not give (read themselves when their turn comes).
    struct TStep {
        TCampaignRSArray* Set = nullptr; // nullptr: place Status the slow way
        bool Unique = false;
        TEntryVector<int32_t> Keys;
        TEntryVector<TModelObject*> Objects;
        TModelObject* Status = nullptr;
    };
    const auto place = [&](size_t from, size_t to, std::vector<TStep>& steps) {
        // What reaches each set is kept apart, in order, and becomes a step before a status read
        // itself and at the end.
        struct TPending {
            TCampaignRSArray* Set = nullptr;
            bool Unique = false;
            TEntryVector<int32_t> Keys;
            TEntryVector<TModelObject*> Objects;
        };
        std::vector<TPending> pending;
        const auto slotOf = [&pending](TCampaignRSArray* set) {
            // Slots are appended and not removed, so an index stays valid while the vector grows;
            // a reference to an element would not.
            for (size_t i = 0; i < pending.size(); ++i) {
                if (pending[i].Set == set) {
                    return static_cast<int>(i);
                }
            }
            pending.emplace_back();
            pending.back().Set = set;
            return static_cast<int>(pending.size() - 1);
        };
        const auto flush = [&steps](TPending& p) {
            if (p.Keys.empty()) {
                return;
            }
            TStep& step = steps.emplace_back();
            step.Set = p.Set;
            step.Unique = p.Unique;
            step.Keys = std::move(p.Keys);
            step.Objects = std::move(p.Objects);
            // Moved-from vectors have no promised content, so they are cleared before the slot is
            // used again. Its set and uniqueness remain.
            p.Keys.clear();
            p.Objects.clear();
        };
        const auto push = [&flush](TPending& p, bool unique, int32_t key, TModelObject* object) {
            // A step carries one uniqueness flag for its whole run. When the same set is reached
            // with the other setting, the run gathered so far is closed first, which keeps the
            // order.
            if (!p.Keys.empty() && p.Unique != unique) {
                flush(p);
            }
            p.Unique = unique;
            p.Keys.push_back(key);
            p.Objects.push_back(object);
        };
        constexpr int32_t NearIds = 4096;
        struct TTargets {
            int32_t Base = 0;
            std::vector<int> Near; // index into Slots + 1; 0 while not looked up
            std::unordered_map<int32_t, int> Far;
            std::vector<std::vector<int>> Slots;
        };
        std::vector<TTargets> targets(sources.size());
        // Returns a reference into a list that the next lookup for the same source may move;
        // finish with it before asking again.
        const auto targetsOf = [&](size_t m, int32_t answerId) -> const std::vector<int>& {
            TTargets& t = targets[m];
            int* held = nullptr;
            if (t.Near.empty()) {
                // The window is centred on the first id met: with 5000 the base is 2952 and the
                // table covers 2952 to 7047. Ids outside go to the map.
                t.Base = answerId - NearIds / 2;
                t.Near.assign(NearIds, 0);
            }
            // The difference is taken in 64 bits, since ids far apart could overflow 32 bits and
            // seem to lie within the table.
            const int64_t offset = int64_t{answerId} - t.Base;
            if (offset >= 0 && offset < NearIds) {
                held = &t.Near[static_cast<size_t>(offset)];
            } else {
                held = &t.Far[answerId];
            }
            // The table holds the slot list's index plus one, leaving 0 for an id not met yet. An
            // id that leads nowhere gets an empty list, so it is not searched for again.
            if (*held == 0) {
                std::vector<int> slots;
                if (const std::vector<TMappedAI*>* entries = sources[m].Mapped->FindById(answerId)) {
                    for (const TMappedAI* entry : *entries) {
                        // On several threads this only reads, because the check before has found
                        // the sets in place; on one thread it may create them.
                        slots.push_back(slotOf(&entry->Node->EnsureRespondents()));
                    }
                }
                t.Slots.push_back(std::move(slots));
                *held = static_cast<int>(t.Slots.size());
            }
            return t.Slots[static_cast<size_t>(*held - 1)];
        };

        const int32_t* keys = statuses.KeyData();
        TModelObject* const* objects = statuses.ObjectData();
        const int unanswered = slotOf(question.Unanswered.get());
        int hint = static_cast<int>(from);
        for (size_t s = from; s < to; ++s) {
            const int32_t statusId = keys[s];
            TModelObject* object = objects[s];
            const int at = columns->Locate(statusId, object, hint);
            bool read = at >= 0;
            // A column has room for one answer, so a status with several for even one source is
            // read the slow way for all of them.
            for (size_t m = 0; read && m < sources.size(); ++m) {
                read = sources[m].Column[at] != TAnswerColumns::SeveralAnswers;
            }
            if (!read) {
                // Everything gathered is written out before the status that is read itself;
                // otherwise later respondents could enter a set ahead of it.
                for (TPending& p : pending) {
                    flush(p);
                }
                // The step's null Set marks it as a status to read when its turn comes.
                steps.emplace_back().Status = object;
                continue;
            }
            bool reached = false;
            for (size_t m = 0; m < sources.size(); ++m) {
                const int32_t answerId = sources[m].Column[at];
                if (answerId == TAnswerColumns::NoAnswer) {
                    continue;
                }
                for (const int slot : targetsOf(m, answerId)) {
                    push(pending[static_cast<size_t>(slot)], sources[m].Unique, statusId, object);
                    reached = true;
                }
            }
            // An answer id without entries leaves the status unreached, just like no answer. It is
            // added as unique, as MapRespondentAnswers does.
            if (!reached) {
                push(pending[static_cast<size_t>(unanswered)], true, statusId, object);
            }
        }
        for (TPending& p : pending) {
            flush(p);
        }
    };

    // Ranges of many statuses are placed on several threads, then their steps taken in order:
    // the sets come out as if the statuses were placed one after another.
    const size_t count = static_cast<size_t>(statuses.Count());
    std::mutex rangesLock;
    std::vector<std::pair<size_t, std::vector<TStep>>> done;
    const auto placeRange = [&](size_t from, size_t to) {
        std::vector<TStep> steps;
        place(from, to, steps);
        // The lock covers the shared list alone; the placing before it works on the range's own
        // steps.
        const std::lock_guard<std::mutex> guard(rangesLock);
        done.emplace_back(from, std::move(steps));
    };
    if (shared) {
        ParallelRanges(count, 16384, placeRange);
    } else {
        placeRange(0, count);
    }
    // Threads finish in no fixed order, and the start of a range restores it.
    std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // From here on a single thread works, and this is where the sets receive their entries, so
    // they need no locks of their own.
    for (auto& [from, steps] : done) {
        for (TStep& step : steps) {
            if (step.Set == nullptr) {
                MapRespondentAnswers(*static_cast<TRespondentStatus*>(step.Status), question, displayedOnly, survey,
                                     campaign);
            } else {
                // The campaignId passed in is used for the whole run, while MapRespondentAnswers
                // takes it from the status; the statuses must therefore belong to that campaign.
                step.Set->AddEntries(campaignId, step.Keys.data(), step.Objects.data(),
                                     static_cast<int>(step.Keys.size()), step.Unique);
            }
        }
    }
    return true;
}

// ---- Pictures ----

namespace {

// The item's picture attribute when it holds a picture: every answer carries the attribute, most
// with no picture in it (image id -1), and those count as having none.
const TImageAttribute* ImageAttributeOf(const TDrawingItem& item) {
    const auto* image = dynamic_cast<const TImageAttribute*>(item.Attributes().FindAttribute("TImageAttribute"));
    return image != nullptr && image->ImageId != -1 ? image : nullptr;
}

// The picture of a grouped source answer, for an analysis answer without its own.
const TImageAttribute* GroupedAnswerImage(const TDrawingItem& answer) {
    const auto* group = dynamic_cast<const IAnswerGroupView*>(
        answer.Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
    const auto* variable = dynamic_cast<const IAnalysisVariableView*>(answer.GetParent());
    // Without a group, or with a parent that is no analysis variable, there is no source answer to
    // borrow a picture from.
    if (group == nullptr || variable == nullptr) {
        return nullptr;
    }
    const auto grouped = [group](int32_t id) {
        for (int i = 0; i < group->OriginalAnswerCount(); ++i) {
            if (group->OriginalAnswerId(i) == id) {
                return true;
            }
        }
        return false;
    };
    constexpr int MaxSearchedAnswers = 30;
    for (int s = 0; s < variable->SourceCount(); ++s) {
        const TDrawingItem* source = variable->GetSource(s);
        // Sources with 30 or more children are passed over, so one with 29 is still searched.
        if (source == nullptr || source->ChildCount() >= MaxSearchedAnswers) {
            continue;
        }
        const TImageAttribute* image = nullptr;
        for (int i = 0; i < source->ChildCount(); ++i) {
            const TDrawingItem* child = source->GetChild(i);
            const auto* id = dynamic_cast<const IAnswerIdView*>(child);
            if (id != nullptr && grouped(id->GetAnswerId())) {
                image = ImageAttributeOf(*child);
            }
        }
        // The first source that yields a picture ends the search, so the order of the variable's
        // sources matters.
        if (image != nullptr) {
            return image;
        }
    }
    return nullptr;
}

} // namespace

// A question offers its own picture only; an answer falls back on a grouped source answer. An item
// of another class raises an exception, so callers must check the class first.
std::string GetItemImageSource(const TDrawingItem& item) {
    const TImageAttribute* image = nullptr;
    if (IsItemOfClass(&item, "TQuestionItem")) {
        image = ImageAttributeOf(item);
    } else if (IsItemOfClass(&item, "TAnswerItem")) {
        image = ImageAttributeOf(item);
        if (image == nullptr) {
            image = GroupedAnswerImage(item);
        }
    } else {
        throw Exception("Can't getImage attribute from something else than question or answerItem");
    }
    // The image may be null at this point, when neither the item nor a grouped answer has a
    // picture, and is passed on as such.
    return GetImageSource(image, false);
}

} // namespace oxbrow
