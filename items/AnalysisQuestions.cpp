/*
 * Builds analysis and recoded questions from other questions, and merges, hides, orders and stores
 * their answers. Sources maps question id text to the question object: the factories fill in both,
 * while loading restores the keys with null objects. Capability checks such as IsOpen ask the
 * linked sources in turn, and a depth counter for the calling thread ends that recursion. Merging,
 * numeric classes and ordering work on the children, where State tells how an answer is shown, and
 * the OA and AAI ids tie it to source answers and to the members of a group.
 */
#include "items/AnalysisQuestions.h"

#include <algorithm>
#include <set>

#include "Commun/AnsiCoder.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisSourceDepth.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/AnalysisAttributes.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerAnalysisQuestions{
    {"TAnalysisQuestionItem", NewDrawingItem<TAnalysisQuestionItem>},
    {"TRecodedQuestionItem", NewDrawingItem<TRecodedQuestionItem>},
};
const TItemKindRegistrar analysisQuestionKinds{
    {"TAnalysisQuestionItem", IsItemOf<TAnalysisQuestionItem>},
    {"TRecodedQuestionItem", IsItemOf<TRecodedQuestionItem>},
};

// A question may fill a column of its answers only up to this many answers; the orderings work
// below it.
constexpr int AnswerLimit = 64;
// The view type that both question constructors switch on and that SupportsFieldViewType puts
// under extra conditions.
constexpr uint8_t FieldViewQuestionAnswers = 8;

const TAnalysisAnswerGroupAttribute* GroupOf(const TDrawingItem& item) {
    return FindAttr<const TAnalysisAnswerGroupAttribute>(item, "TAnalysisAnswerGroupAttribute");
}

// Gives a copy, so SortAnswersLikeSource can append further ids to the result without changing the
// attribute.
TStringList OriginalIdsOf(const TDrawingItem& item) {
    const TAnalysisAnswerGroupAttribute* group = GroupOf(item);
    return group != nullptr ? group->OA : TStringList{};
}

bool Contains(const TStringList& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// An analysis answer that is no result answer.
TAnalysisAnswerItem* PlainAnalysisAnswer(TDrawingItem* item) {
    // The cast also accepts result answers, since their class derives from TAnalysisAnswerItem, so
    // the class check has to rule them out. A null item gives null.
    auto* answer = dynamic_cast<TAnalysisAnswerItem*>(item);
    return answer != nullptr && !IsItemOfClass(answer, "TAnalysisAnswerResultItem") ? answer : nullptr;
}

std::vector<TDrawingItem*> SortedByPosition(const TObjectCollection& answers) {
    std::vector<TDrawingItem*> sorted;
    for (int i = 0; i < answers.Count(); ++i) {
        if (auto* answer = dynamic_cast<TDrawingItem*>(answers.ObjectAt(i))) {
            sorted.push_back(answer);
        }
    }
    // The sort is stable, so answers that compare as equal in position keep the order they have in
    // the collection.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TDrawingItem* a, const TDrawingItem* b) {
        return TSurvey::CompareDrawingItemPosition(*a, *b) < 0;
    });
    return sorted;
}

// The child is taken out first, so position counts among the children that remain. With A B C D,
// moving D to 1 gives A D B C, and moving A to 2 gives B C A D.
void MoveChildTo(TDrawingItem& parent, TDrawingItem* child, int position) {
    std::unique_ptr<TDrawingItem> taken = parent.ExtractChild(child);
    if (taken) {
        parent.InsertChild(position, taken.release());
    }
}

// Stores the number of sources and then their keys; the question objects are not written, which is
// why loading gives keys without objects.
void SaveSourceKeys(TAnsiEncodeWriter& writer, const TObjectCollection& sources) {
    writer.WriteCodedString(IntToStr(sources.Count()));
    for (int i = 0; i < sources.Count(); ++i) {
        writer.WriteCodedString(sources.KeyAt(i));
    }
}

TStringList LoadSourceKeys(TAnsiDecodeReader& reader) {
    // The count comes first, as text. A count of zero or less reads no key and gives an empty
    // list.
    const int32_t count = StrToInt(reader.ReadCodedString());
    TStringList keys;
    for (int32_t i = 0; i < count; ++i) {
        keys.push_back(reader.ReadCodedString());
    }
    return keys;
}

void WriteSourceKeys(TP_UTF8Writer& writer, const TObjectCollection& sources) {
    writer.WriteInteger(sources.Count());
    for (int i = 0; i < sources.Count(); ++i) {
        writer.WriteString(sources.KeyAt(i));
    }
}

TStringList ReadSourceKeys(TP_UTF8Reader& reader) {
    const int32_t count = reader.ReadInteger();
    TStringList keys;
    for (int32_t i = 0; i < count; ++i) {
        keys.push_back(reader.ReadString());
    }
    return keys;
}

// Replaces the whole collection. The null objects still count in Sources.Count(), but GetSource()
// returns null for them and LinkedSources() leaves them out until real questions are set.
void SetSourceKeys(TObjectCollection& sources, const TStringList& keys) {
    sources.Clear();
    for (const std::string& key : keys) {
        sources.Add(key, nullptr);
    }
}

// Takes the result answers that group no analysis answer out of the question while the scope
// lasts, and appends them again after all other children however the scope ends.
class TUngroupedResultsAside {
public:
    explicit TUngroupedResultsAside(TDrawingItem& question) : fQuestion(question) {
        // Runs from the back so that taking a child out does not shift the ones still to be
        // visited. Inserting at the front then restores their order: from A R1 B R2 first R2 and
        // then R1 is taken, fAside is R1 R2, and the question ends as A B R1 R2.
        for (int i = question.ChildCount() - 1; i >= 0; --i) {
            auto* result = dynamic_cast<TAnalysisAnswerResultItem*>(question.GetChild(i));
            if (result != nullptr && !result->HasSourceAnswers()) {
                fAside.insert(fAside.begin(), question.ExtractChild(result));
            }
        }
    }
    // Running this in the destructor brings the results back even when saving throws. release()
    // hands the ownership back to the question.
    ~TUngroupedResultsAside() {
        for (auto& result : fAside) {
            fQuestion.AddChild(result.release());
        }
    }
    // A copy would share the task of putting the results back, so copying is ruled out.
    TUngroupedResultsAside(const TUngroupedResultsAside&) = delete;
    TUngroupedResultsAside& operator=(const TUngroupedResultsAside&) = delete;

private:
    TDrawingItem& fQuestion;
    std::vector<std::unique_ptr<TDrawingItem>> fAside;
};

} // namespace

// ---- TAnalysisQuestionItem ----

TAnalysisQuestionItem::TAnalysisQuestionItem() {
    IncludeFieldViewType(FieldViewQuestionAnswers);
}

std::unique_ptr<TAnalysisQuestionItem> TAnalysisQuestionItem::CreateFromQuestion(TDrawingItem& source) {
    auto question = std::make_unique<TAnalysisQuestionItem>();
    const auto* sourceQuestion = dynamic_cast<const TQuestionItem*>(&source);
    // The source is linked at once, with its id as key, so the new question can answer capability
    // checks without a further step.
    question->Sources.Add(IntToStr(QuestionIdOf(&source)), &source);
    question->Name = source.GetName();
    const auto* analysisSource = dynamic_cast<const TAnalysisQuestionItem*>(&source);
    question->CountMode = analysisSource != nullptr && analysisSource->CountMode;
    if (sourceQuestion != nullptr) {
        const std::unique_ptr<TObjectCollection> answers = sourceQuestion->GetAnswers(true);
        for (TDrawingItem* answer : SortedByPosition(*answers)) {
            // This test has to come first, because a result answer is also a plain analysis answer
            // by inheritance. CreateFromResult takes over State and AAI, which CreateFromAnswer
            // does not.
            if (const auto* result = dynamic_cast<const TAnalysisAnswerResultItem*>(answer)) {
                question->AddChild(TAnalysisAnswerResultItem::CreateFromResult(*result).release());
            } else {
                question->AddChild(TAnalysisAnswerItem::CreateFromAnswer(*answer).release());
            }
        }
    }
    // UsesClasses() is true only if the attribute exists, so the result of FindAttribute can be
    // used without a null check.
    if (analysisSource != nullptr && analysisSource->UsesClasses()) {
        question->Attributes().AddAttribute(
            analysisSource->Attributes().FindAttribute("TAnalysisClassAttribute")->Clone());
    }
    return question;
}

// With several sources the answers follow one another source by source, in the order GetAnswers
// gives them and without sorting by position. Result answers become plain analysis answers here,
// unlike in CreateFromQuestion. An empty list gives a question with neither sources nor answers.
std::unique_ptr<TAnalysisQuestionItem>
TAnalysisQuestionItem::CreateFromQuestions(const std::vector<TDrawingItem*>& sources) {
    auto question = std::make_unique<TAnalysisQuestionItem>();
    for (TDrawingItem* source : sources) {
        question->Sources.Add(IntToStr(QuestionIdOf(source)), source);
    }
    if (!sources.empty()) {
        question->Name = sources.front()->GetName();
    }
    for (TDrawingItem* source : sources) {
        const auto* sourceQuestion = dynamic_cast<const TQuestionItem*>(source);
        if (sourceQuestion == nullptr) {
            continue;
        }
        const std::unique_ptr<TObjectCollection> answers = sourceQuestion->GetAnswers(true);
        for (int i = 0; i < answers->Count(); ++i) {
            if (const auto* answer = dynamic_cast<const TDrawingItem*>(answers->ObjectAt(i))) {
                question->AddChild(TAnalysisAnswerItem::CreateFromAnswer(*answer).release());
            }
        }
    }
    return question;
}

namespace {

// How many capability checks of analysis questions the calling thread has nested, each asking its
// sources in turn.
thread_local int sourceDepth = 0;

// Counts one level for as long as the object lives, so every way out of a check, an exception
// included, counts it down again. A copy would count down without having counted up, so copying is
// deleted.
struct TSourceDepth {
    TSourceDepth() { ++sourceDepth; }
    ~TSourceDepth() { --sourceDepth; }
    TSourceDepth(const TSourceDepth&) = delete;
    TSourceDepth& operator=(const TSourceDepth&) = delete;
};

} // namespace

// Expects the caller to hold a TSourceDepth. Questions whose sources lead back to themselves would
// otherwise ask one another without end; beyond MaxSourceDepth the list is empty, and the check
// answers as if no source were linked. The list holds nothing but TQuestionItem objects, so the
// reference casts in the callers cannot fail.
std::vector<TDrawingItem*> TAnalysisQuestionItem::LinkedSources() const {
    std::vector<TDrawingItem*> linked;
    if (sourceDepth > MaxSourceDepth) {
        return linked;
    }
    for (int i = 0; i < Sources.Count(); ++i) {
        if (auto* source = dynamic_cast<TQuestionItem*>(Sources.ObjectAt(i))) {
            linked.push_back(source);
        }
    }
    return linked;
}

// Position counts over all keys, linked or not, so it can differ from an index into
// LinkedSources(). Null means out of range, not linked, or no drawing item.
TDrawingItem* TAnalysisQuestionItem::GetSource(int position) const {
    return position >= 0 && position < Sources.Count() ? dynamic_cast<TDrawingItem*>(Sources.ObjectAt(position))
                                                       : nullptr;
}

void TAnalysisQuestionItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // SI tells the reader that a list of source keys follows the record; LoadFromReader reads that
    // list only when it is set.
    properties.SetBoolean("SI", true);
    properties.SetBoolean("G", CountMode);
    properties.SaveToWriter(writer);
    SaveSourceKeys(writer, Sources);
    // Saving really changes the children for a while, although the method is const. The object
    // must therefore not be a true constant, and nothing else may read its children meanwhile.
    // Afterwards the results without grouped answers stand last.
    auto& self = const_cast<TAnalysisQuestionItem&>(*this);
    // Has to be created before the base class writes, and it lives until the method returns.
    const TUngroupedResultsAside aside(self);
    TQuestionItem::SaveToWriter(writer);
}

void TAnalysisQuestionItem::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool countMode = properties.GetBoolean("G", false);
    const bool withSources = properties.GetBoolean("SI", false);
    const TStringList keys = withSources ? LoadSourceKeys(reader) : TStringList{};
    TQuestionItem::LoadFromReader(reader);
    CountMode = countMode;
    // Without SI in the record the present sources stay as they are; with it they are replaced,
    // even by an empty list.
    if (withSources) {
        SetSourceKeys(Sources, keys);
    }
}

void TAnalysisQuestionItem::WriteBinary(TP_UTF8Writer& writer) const {
    // The key list has no flag in this form: it is always written and always read. The children
    // stay in place here, with no results set aside.
    writer.WriteBoolean(CountMode);
    WriteSourceKeys(writer, Sources);
    TQuestionItem::WriteBinary(writer);
}

void TAnalysisQuestionItem::ReadBinary(TP_UTF8Reader& reader) {
    const bool countMode = reader.ReadBoolean();
    const TStringList keys = ReadSourceKeys(reader);
    TQuestionItem::ReadBinary(reader);
    // The members change after the base part has been read, so an exception there leaves CountMode
    // and Sources untouched.
    CountMode = countMode;
    SetSourceKeys(Sources, keys);
}

std::unique_ptr<TDrawingItem> TAnalysisQuestionItem::Clone() const {
    auto copy = std::make_unique<TAnalysisQuestionItem>();
    copy->Sources.AddAll(Sources);
    copy->CountMode = CountMode;
    return CloneInto(std::move(copy));
}

bool TAnalysisQuestionItem::UsesClasses() const {
    const auto* classes = FindAttr<const TAnalysisClassAttribute>(*this, "TAnalysisClassAttribute");
    // An attribute whose CA is 0 counts the same as no attribute.
    return classes != nullptr && classes->CA != 0;
}

bool TAnalysisQuestionItem::HasTextValue() const {
    const TSourceDepth nested;
    const std::vector<TDrawingItem*> sources = LinkedSources();
    if (sources.empty()) {
        return false;
    }
    // One source decides by its own answer, and classes turn a no into a yes. Several sources give
    // true without being asked, and none gives false.
    if (sources.size() == 1) {
        return dynamic_cast<const TQuestionItem&>(*sources[0]).HasTextValue() || UsesClasses();
    }
    return true;
}

bool TAnalysisQuestionItem::IsOpen() const {
    const TSourceDepth nested;
    const std::vector<TDrawingItem*> sources = LinkedSources();
    // An open numeric source stops being open once classes are used, while an open source that is
    // not numeric stays open. IsNumeric() adds a nesting level of its own and is asked last, when
    // the other conditions already hold.
    return sources.size() == 1 && dynamic_cast<const TQuestionItem&>(*sources[0]).IsOpen() &&
           !(UsesClasses() && IsNumeric());
}

bool TAnalysisQuestionItem::IsNumeric() const {
    const TSourceDepth nested;
    const std::vector<TDrawingItem*> sources = LinkedSources();
    // Classes do not matter here: a question with classes on a numeric source is still numeric,
    // which IsOpen() relies on.
    return sources.size() == 1 && dynamic_cast<const TQuestionItem&>(*sources[0]).IsNumeric();
}

bool TAnalysisQuestionItem::IsDate() const {
    const TSourceDepth nested;
    const std::vector<TDrawingItem*> sources = LinkedSources();
    return sources.size() == 1 && dynamic_cast<const TQuestionItem&>(*sources[0]).IsDate();
}

bool TAnalysisQuestionItem::HasSingleValue() const {
    const TSourceDepth nested;
    const std::vector<TDrawingItem*> sources = LinkedSources();
    return sources.size() == 1 && dynamic_cast<const TQuestionItem&>(*sources[0]).HasSingleValue();
}

bool TAnalysisQuestionItem::IsTextInput() const {
    const TSourceDepth nested;
    const std::vector<TDrawingItem*> sources = LinkedSources();
    return sources.size() == 1 && dynamic_cast<const TQuestionItem&>(*sources[0]).IsTextInput();
}

uint8_t TAnalysisQuestionItem::GetDataType() const {
    const TSourceDepth nested;
    const std::vector<TDrawingItem*> sources = LinkedSources();
    // With several sources the first linked one decides; without a linked source the base class
    // answers.
    return sources.empty() ? TQuestionItem::GetDataType()
                           : dynamic_cast<const TQuestionItem&>(*sources[0]).GetDataType();
}

bool TAnalysisQuestionItem::SupportsFieldViewType(uint8_t type) const {
    const TSourceDepth nested;
    const bool own = TQuestionItem::SupportsFieldViewType(type);
    if (type == FieldViewQuestionAnswers) {
        // Exactly 64 children still pass and 65 do not, whereas the two orderings already stop at
        // 64.
        if (!own || IsNumeric() || IsDate() || ChildCount() > AnswerLimit) {
            return false;
        }
        // IsDate() above is false as soon as there are several sources, so each source is asked
        // here as well. Without linked sources the loop has nothing to object to.
        for (TDrawingItem* source : LinkedSources()) {
            const auto& question = dynamic_cast<const TQuestionItem&>(*source);
            if (question.IsOpen() || question.IsDate() || IsItemOfClass(source, "TURLParamQuestionItem") ||
                IsItemOfClass(source, "TComputedVariableQuestionItem") ||
                IsItemOfClass(source, "TSingleChoiceComboQuestionItem")) {
                return false;
            }
        }
        return true;
    }
    // These two view types need classes in addition to the support of the base class.
    if (type == 9 || type == 12) {
        return own && UsesClasses();
    }
    return own;
}

// The flags add up: an answer is taken when one of the wanted conditions holds. groups looks at
// AAI and not at State, so a group that is itself merged is returned for groups even when merged
// is false. The keys are answer ids, which lets SortAnswersLikeSource look up members by id.
std::unique_ptr<TObjectCollection> TAnalysisQuestionItem::GetAnswersInStates(bool merged, bool hidden, bool groups,
                                                                             bool shown) const {
    auto answers = std::make_unique<TObjectCollection>(0);
    for (int i = 0; i < ChildCount(); ++i) {
        TAnalysisAnswerItem* answer = PlainAnalysisAnswer(GetChild(i));
        if (answer == nullptr) {
            continue;
        }
        if ((merged && answer->State == aasMerged) || (hidden && answer->State == aasHidden) ||
            (groups && answer->HasSourceAnswers()) || (shown && answer->State == aasShown)) {
            answers->Add(answer->GetAnswerIdText(), answer);
        }
    }
    return answers;
}

int TAnalysisQuestionItem::CountNumericClasses() const {
    // One judge serves the whole loop, so the map of answers is built once and a group shared by
    // others is judged once. Result answers are counted too.
    TNumericClassJudge judge(this);
    int count = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        const auto* answer = dynamic_cast<const TAnalysisAnswerItem*>(GetChild(i));
        if (answer != nullptr && judge.IsNumericClass(answer)) {
            ++count;
        }
    }
    return count;
}

// Without byName the key is the index among all children, so the keys can have gaps: for children
// A, R, B, R they are "1" and "3". A result hidden by the numeric classes is taken only through
// grouping.
std::unique_ptr<TObjectCollection> TAnalysisQuestionItem::GetResultItems(bool byName, bool grouping, bool shown,
                                                                         bool hidden) const {
    auto results = std::make_unique<TObjectCollection>(0);
    for (int i = 0; i < ChildCount(); ++i) {
        auto* result = dynamic_cast<TAnalysisAnswerResultItem*>(GetChild(i));
        if (result == nullptr) {
            continue;
        }
        if ((grouping && result->HasSourceAnswers()) || (shown && result->State == aasShown) ||
            (hidden && result->State == aasHidden)) {
            results->Add(byName ? result->GetName() : IntToStr(i), result);
        }
    }
    return results;
}

std::unique_ptr<TObjectCollection> TAnalysisQuestionItem::GetResultItems() const {
    return GetResultItems(false, false, true, false);
}

// Marks the named answers as merged and returns the group without adding it; the caller has to
// make it a child. AAI keeps the order of answerIds, while OA follows the order of the children.
// With child 1 (OA 10), child 2 (OA 11) and the ids {2, 1}, AAI is {2, 1} and OA is {10, 11}. An
// id without a matching child stays in AAI but adds nothing to OA.
std::unique_ptr<TAnalysisAnswerItem> TAnalysisQuestionItem::MergeAnswers(std::string_view name,
                                                                         const TStringList& answerIds) {
    TStringList sourceIds;
    for (int i = 0; i < ChildCount(); ++i) {
        auto* answer = dynamic_cast<TAnalysisAnswerItem*>(GetChild(i));
        if (answer == nullptr) {
            continue;
        }
        for (const std::string& id : answerIds) {
            if (id == answer->GetAnswerIdText()) {
                answer->State = aasMerged;
                // Takes the OA ids and not the answer's own id, so merging a group passes on the
                // source answers that the group stands for.
                const TStringList original = OriginalIdsOf(*answer);
                sourceIds.insert(sourceIds.end(), original.begin(), original.end());
            }
        }
    }
    std::unique_ptr<TAnalysisAnswerItem> group = TAnalysisAnswerItem::CreateMerged(answerIds, sourceIds);
    group->Name = std::string(name);
    return group;
}

std::unique_ptr<TDrawingItem> TAnalysisQuestionItem::MergeAnswers(const TObjectCollection& answers,
                                                                  std::string_view name) {
    TStringList ids;
    for (int i = 0; i < answers.Count(); ++i) {
        if (const auto* answer = dynamic_cast<const TAnswerItem*>(answers.ObjectAt(i))) {
            ids.push_back(answer->GetAnswerIdText());
        }
    }
    return MergeAnswers(name, ids);
}

// Shows the direct members again and then drops the group. A member that is itself a group comes
// back as a group, and its own members stay merged. The state before merging is not kept, so an
// answer that was hidden then comes back as shown.
void TAnalysisQuestionItem::UnmergeAnswers(TAnalysisAnswerItem* group) {
    if (group == nullptr) {
        return;
    }
    const TAnalysisAnswerGroupAttribute* attribute = GroupOf(*group);
    const TStringList grouped = attribute != nullptr ? attribute->AAI : TStringList{};
    for (int i = 0; i < ChildCount(); ++i) {
        auto* answer = dynamic_cast<TAnalysisAnswerItem*>(GetChild(i));
        // The State test leaves alone a member that is no longer merged, such as one that has been
        // hidden since.
        if (answer != nullptr && answer->State == aasMerged && Contains(grouped, answer->GetAnswerIdText())) {
            answer->State = aasShown;
        }
    }
    RemoveChild(group);
}

void TAnalysisQuestionItem::UnmergeFirstGroupAnswer() {
    for (int i = 0; i < ChildCount(); ++i) {
        TAnalysisAnswerItem* answer = PlainAnalysisAnswer(GetChild(i));
        // A merged group belongs to another group and is passed over, so the outer one goes first.
        // If G2 groups G1, one call dissolves G2 and shows G1, and the next can dissolve G1.
        if (answer != nullptr && answer->State != aasMerged && answer->HasSourceAnswers()) {
            UnmergeAnswers(answer);
            // The children have just changed, so the loop must not go on.
            return;
        }
    }
}

// Switches between the classes and the other answers. With on, a plain answer goes from aasShown
// to aasHiddenByNumClasses and a class comes back the other way; calling it with false reverses
// both. Answers in the states aasHidden and aasMerged are not touched, so hiding by hand survives
// the switch.
void TAnalysisQuestionItem::ShowNumericClasses(bool on) {
    // Every answer, result answers included: a computed answer is no numeric class.
    TNumericClassJudge judge(this);
    for (int i = 0; i < ChildCount(); ++i) {
        auto* answer = dynamic_cast<TAnalysisAnswerItem*>(GetChild(i));
        if (answer == nullptr) {
            continue;
        }
        const bool numericClass = judge.IsNumericClass(answer);
        if (numericClass == on && answer->State == aasHiddenByNumClasses) {
            answer->State = aasShown;
        } else if (numericClass != on && answer->State == aasShown) {
            answer->State = aasHiddenByNumClasses;
        }
    }
}

void TAnalysisQuestionItem::ClearResultItems(bool all) {
    // Runs from the back because a removal shifts the later children. Unless all is set, results
    // that group answers stay.
    for (int i = ChildCount() - 1; i >= 0; --i) {
        auto* result = dynamic_cast<TAnalysisAnswerResultItem*>(GetChild(i));
        if (result != nullptr && (all || !result->HasSourceAnswers())) {
            RemoveChild(result);
        }
    }
    // Set even when there was nothing to remove.
    ResultsDirty = true;
}

// Puts the shown answers into the order of the source's answers. For each source answer in turn,
// the first shown child standing for it moves to that answer's index. With source answers 10, 11,
// 12 and children X (12), Y (10), Z (11), the first step gives Y X Z and the second Y Z X.
void TAnalysisQuestionItem::SortAnswersLikeSource() {
    const auto* source = dynamic_cast<const TQuestionItem*>(GetSource(0));
    // The limits on both sides keep these nested loops small; 64 children are already too many.
    if (source == nullptr || !source->HasTextValue() || ChildCount() >= AnswerLimit) {
        return;
    }
    const std::unique_ptr<TObjectCollection> sourceAnswers = source->GetAnswers(false);
    if (sourceAnswers->Count() >= AnswerLimit) {
        return;
    }
    const std::vector<TDrawingItem*> ordered = SortedByPosition(*sourceAnswers);
    const std::unique_ptr<TObjectCollection> mergedAnswers = GetAnswersInStates(true, false, false, false);
    // The last source answer gets no step of its own; its child stays where the earlier moves
    // leave it.
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        const auto* sourceAnswer = dynamic_cast<const TAnswerItem*>(ordered[i]);
        if (sourceAnswer == nullptr) {
            continue;
        }
        for (int c = 0; c < ChildCount(); ++c) {
            auto* child = dynamic_cast<TAnalysisAnswerItem*>(GetChild(c));
            if (child == nullptr || child->State != aasShown) {
                continue;
            }
            TStringList ids = OriginalIdsOf(*child);
            // The OA ids of the merged members are added to those of the group, so the group is
            // also found through a source answer that only a member names.
            if (const TAnalysisAnswerGroupAttribute* group = GroupOf(*child)) {
                for (const std::string& id : group->AAI) {
                    if (const auto* merged = dynamic_cast<const TDrawingItem*>(mergedAnswers->FindByKey(id))) {
                        const TStringList more = OriginalIdsOf(*merged);
                        ids.insert(ids.end(), more.begin(), more.end());
                    }
                }
            }
            if (Contains(ids, sourceAnswer->GetAnswerIdText())) {
                MoveChildTo(*this, child, static_cast<int>(i));
                // The move has changed the list being walked, and one child is enough for each
                // source answer.
                break;
            }
        }
    }
}

// Does the same for a question made from an analysis or a recoded question; another kind of source
// changes nothing. The children are matched by their own OA alone, without looking into groups or
// at State. This works because CreateFromAnswer puts the id of the source's answer into OA.
void TAnalysisQuestionItem::SortAnswersLikeDerivedSource() {
    if (Sources.Count() != 1) {
        return;
    }
    TDrawingItem* source = GetSource(0);
    std::vector<const TAnswerItem*> order;
    if (const auto* analysis = dynamic_cast<const TAnalysisQuestionItem*>(source)) {
        if (!analysis->HasTextValue() || ChildCount() >= AnswerLimit) {
            return;
        }
        // The order is that of the source's children as they stand, so an earlier sorting of the
        // source carries over. Answers that are hidden or merged there give no position.
        for (int i = 0; i < analysis->ChildCount(); ++i) {
            const auto* answer = dynamic_cast<const TAnalysisAnswerItem*>(analysis->GetChild(i));
            if (answer != nullptr && answer->State == aasShown) {
                order.push_back(answer);
            }
        }
        if (order.size() >= static_cast<size_t>(AnswerLimit)) {
            return;
        }
    } else if (const auto* recoded = dynamic_cast<const TRecodedQuestionItem*>(source)) {
        const std::unique_ptr<TObjectCollection> answers = recoded->GetAnswers(true);
        for (int i = 0; i < answers->Count(); ++i) {
            if (const auto* answer = dynamic_cast<const TAnswerItem*>(answers->ObjectAt(i))) {
                order.push_back(answer);
            }
        }
    } else {
        return;
    }
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        for (int c = 0; c < ChildCount(); ++c) {
            TDrawingItem* child = GetChild(c);
            if (Contains(OriginalIdsOf(*child), order[i]->GetAnswerIdText())) {
                MoveChildTo(*this, child, static_cast<int>(i));
                break;
            }
        }
    }
}

// ---- TRecodedQuestionItem ----

TRecodedQuestionItem::TRecodedQuestionItem() {
    IncludeFieldViewType(FieldViewQuestionAnswers);
}

void TRecodedQuestionItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // Marks the key list in the same way as in TAnalysisQuestionItem, so the reader knows that it
    // follows.
    properties.SetBoolean("SI", true);
    properties.SaveToWriter(writer);
    SaveSourceKeys(writer, Sources);
    TQuestionItem::SaveToWriter(writer);
}

void TRecodedQuestionItem::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool withSources = properties.GetBoolean("SI", false);
    const TStringList keys = withSources ? LoadSourceKeys(reader) : TStringList{};
    TQuestionItem::LoadFromReader(reader);
    // A record without SI leaves the present sources alone.
    if (withSources) {
        SetSourceKeys(Sources, keys);
    }
}

void TRecodedQuestionItem::WriteBinary(TP_UTF8Writer& writer) const {
    WriteSourceKeys(writer, Sources);
    TQuestionItem::WriteBinary(writer);
}

void TRecodedQuestionItem::ReadBinary(TP_UTF8Reader& reader) {
    const TStringList keys = ReadSourceKeys(reader);
    TQuestionItem::ReadBinary(reader);
    // Done last, so an exception while the base part is read leaves the old sources in place.
    SetSourceKeys(Sources, keys);
}

std::unique_ptr<TDrawingItem> TRecodedQuestionItem::Clone() const {
    auto copy = std::make_unique<TRecodedQuestionItem>();
    copy->Sources.AddAll(Sources);
    return CloneInto(std::move(copy));
}

// Reads the ids from the keys, so it also works after loading, when no source object is linked
// yet. A key that is no number gives 0, which keeps the positions in line with Sources.
std::vector<int32_t> TRecodedQuestionItem::GetSourceQuestionIds() const {
    std::vector<int32_t> ids;
    for (int i = 0; i < Sources.Count(); ++i) {
        ids.push_back(StrToIntDef(Sources.KeyAt(i), 0));
    }
    return ids;
}

} // namespace oxbrow
