/*
 * Builds, judges, copies and stores the answers of analysis and recoded questions. Answers refer
 * to one another by id text and not by pointer: the group attribute holds source answer ids in OA
 * and grouped analysis answers in AAI, and the factory methods fill it. TNumericClassJudge
 * resolves the AAI ids against the children of one question, and IsNumericClass() builds such a
 * judge on the answer's parent. The save and load pairs put a class's own values ahead of those of
 * TAnswerItem, so both sides must keep the same order.
 */
#include "items/AnalysisItems.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/AnalysisAttributes.h"
#include "styling/DatePeriods.h"

namespace oxbrow {

namespace {

// Constructing this object and the next is what registers the classes, so it happens during static
// initialization. Both tables list the same three names, which are the strings that ClassName()
// returns.
const TDrawingItemClassRegistrar registerAnalysisAnswers{
    {"TAnalysisAnswerItem", NewDrawingItem<TAnalysisAnswerItem>},
    {"TAnalysisAnswerResultItem", NewDrawingItem<TAnalysisAnswerResultItem>},
    {"TRecodedAnswerItem", NewDrawingItem<TRecodedAnswerItem>},
};
const TItemKindRegistrar analysisAnswerKinds{
    {"TAnalysisAnswerItem", IsItemOf<TAnalysisAnswerItem>},
    {"TAnalysisAnswerResultItem", IsItemOf<TAnalysisAnswerResultItem>},
    {"TRecodedAnswerItem", IsItemOf<TRecodedAnswerItem>},
};

// A free function whose result is a TModelObject pointer. The strings turn into views for the
// length of the call, which is enough because CreateNumericClass copies them.
std::unique_ptr<TModelObject> NewNumericClassAnswer(int32_t code, const std::string& sourceId,
                                                    const std::string& name, double lower, double upper) {
    return TAnalysisAnswerItem::CreateNumericClass(code, sourceId, name, lower, upper);
}

// The variable exists so that its initializer runs and installs the factory; its value is not
// read, hence maybe_unused.
[[maybe_unused]] const bool numericClassFactoryInstalled = [] {
    SetNumericClassAnswerFactory(NewNumericClassAnswer);
    return true;
}();

// Null is a normal result here. A group that is present can still have an empty AAI, so callers
// that ask for grouped answers test both.
const TAnalysisAnswerGroupAttribute* GroupOf(const TDrawingItem& item) {
    return FindAttr<const TAnalysisAnswerGroupAttribute>(item, "TAnalysisAnswerGroupAttribute");
}

const TAnalysisAnswerNumClassAttribute* NumClassOf(const TDrawingItem& item) {
    return FindAttr<const TAnalysisAnswerNumClassAttribute>(item, "TAnalysisAnswerNumClassAttribute");
}

TAnalysisAnswerGroupAttribute& AddGroup(TDrawingItem& item) {
    return AddNewAttribute<TAnalysisAnswerGroupAttribute>(item);
}

} // namespace

// ---- TNumericClassJudge ----

TNumericClassJudge::TNumericClassJudge(const TDrawingItem* question) {
    // A null question leaves the map empty. emplace keeps an entry that is already there, so of
    // two children with id 7 the earlier one is found.
    for (int i = 0; question != nullptr && i < question->ChildCount(); ++i) {
        if (const auto* child = dynamic_cast<const TAnswerItem*>(question->GetChild(i))) {
            fAnswers.emplace(child->GetAnswerIdText(), child);
        }
    }
}

// Walks the groups depth first. A frame stands for one group and Next for the id being looked at;
// the group is true once Next reaches the end of its ids and false at the first member that does
// not hold. For AAI {4, 9}, where 4 has bounds and 9 names no answer, Next goes 0, 1, 2 and the
// group is true.
bool TNumericClassJudge::IsNumericClass(const TAnalysisAnswerItem* answer) {
    if (answer == nullptr) {
        return false;
    }
    if (NumClassOf(*answer) != nullptr) {
        return true;
    }
    const TAnalysisAnswerGroupAttribute* rootGroup = GroupOf(*answer);
    if (rootGroup == nullptr || rootGroup->AAI.empty()) {
        return false;
    }
    if (const auto found = fJudged.find(answer); found != fJudged.end()) {
        return found->second;
    }
    // Ids points into the answer's own attribute, so the AAI lists must not change during a
    // judgement. Verdicts kept in fJudged likewise fit the lists as they were read, so a judge
    // should not outlive a change of the groups.
    struct TFrame {
        const TAnalysisAnswerItem* Answer;
        const TStringList* Ids;
        size_t Next;
    };
    // The groups being judged; one met again comes back to itself.
    std::unordered_set<const TAnalysisAnswerItem*> open{answer};
    std::vector<TFrame> stack{{answer, &rootGroup->AAI, 0}};
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        if (frame.Next == frame.Ids->size()) {
            fJudged[frame.Answer] = true;
            // A finished group must leave open: the test below looks at open before fJudged, so a
            // group left in it would read as a cycle when another group lists it.
            open.erase(frame.Answer);
            stack.pop_back();
            continue;
        }
        const auto named = fAnswers.find((*frame.Ids)[frame.Next]);
        if (named == fAnswers.end()) {
            ++frame.Next;
            continue;
        }
        const auto* member = dynamic_cast<const TAnalysisAnswerItem*>(named->second);
        bool holds = false;
        if (member != nullptr && NumClassOf(*member) != nullptr) {
            holds = true;
        } else if (const TAnalysisAnswerGroupAttribute* group =
                       member != nullptr ? GroupOf(*member) : nullptr;
                   group != nullptr && !group->AAI.empty() && open.count(member) == 0) {
            if (const auto found = fJudged.find(member); found != fJudged.end()) {
                holds = found->second;
            } else {
                // Next stays where it is: after the member is popped, the parent looks at the same
                // id again and finds the verdict in fJudged. The push can move the stack's
                // storage, so frame must not be used after it.
                open.insert(member);
                stack.push_back({member, &group->AAI, 0});
                continue;
            }
        }
        if (holds) {
            ++frame.Next;
        } else {
            // One failing member settles the group. The parent then reads this false and fails
            // too, so the verdict travels up to the answer that was asked about.
            fJudged[frame.Answer] = false;
            open.erase(frame.Answer);
            stack.pop_back();
        }
    }
    return fJudged[answer];
}

// ---- TAnalysisAnswerItem ----

std::unique_ptr<TAnalysisAnswerItem> TAnalysisAnswerItem::CreateFromAnswer(const TDrawingItem& source) {
    // The source's State is not taken over: the copy starts as aasShown, even when the source is
    // hidden or merged.
    auto answer = std::make_unique<TAnalysisAnswerItem>();
    answer->Name = source.GetName();
    const auto* sourceAnswer = dynamic_cast<const TAnswerItem*>(&source);
    // An item that is no TAnswerItem has no answer id to give, so OA gets "0" and still has one
    // entry.
    AddGroup(*answer).OA.push_back(sourceAnswer != nullptr ? sourceAnswer->GetAnswerIdText() : "0");
    const auto* analysis = dynamic_cast<const TAnalysisAnswerItem*>(&source);
    if (analysis != nullptr && analysis->IsNumericClass()) {
        const TAnalysisAnswerNumClassAttribute* bounds = NumClassOf(*analysis);
        // A class that groups others gets a fresh bounds attribute instead of copied bounds. Its
        // presence alone makes the copy a numeric class, which the copy could not be through its
        // members because its AAI is empty.
        if (analysis->HasSourceAnswers() || bounds == nullptr) {
            AddNewAttribute<TAnalysisAnswerNumClassAttribute>(*answer);
        } else {
            answer->Attributes().AddAttribute(bounds->Clone());
        }
    }
    return answer;
}

std::unique_ptr<TAnalysisAnswerItem> TAnalysisAnswerItem::CreateMerged(const TStringList& analysisIds,
                                                                       const TStringList& sourceIds) {
    // The grouped answers are not touched here; TAnalysisQuestionItem::MergeAnswers sets their
    // State before it calls this.
    auto answer = std::make_unique<TAnalysisAnswerItem>();
    auto& group = AddGroup(*answer);
    group.OA = sourceIds;
    group.AAI = analysisIds;
    return answer;
}

std::unique_ptr<TAnalysisAnswerItem> TAnalysisAnswerItem::CreateNumericClass(int32_t code, std::string_view sourceId,
                                                                             std::string_view name, double lower,
                                                                             double upper) {
    auto answer = std::make_unique<TAnalysisAnswerItem>();
    // The flag and the bounds attribute are separate: IsNumericClass() goes by the attribute added
    // below and does not read the flag.
    answer->NumericClass = true;
    answer->Name = std::string(name);
    auto& group = AddGroup(*answer);
    group.OA.push_back(IntToStr(code));
    group.SID = std::string(sourceId);
    AddNewAttribute<TAnalysisAnswerNumClassAttribute>(*answer, lower, upper);
    return answer;
}

void TAnalysisAnswerItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("VI", State);
    properties.SetBoolean("ON", NumericClass);
    properties.SaveToWriter(writer);
    TAnswerItem::SaveToWriter(writer);
}

void TAnalysisAnswerItem::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const auto state = static_cast<uint8_t>(properties.GetInteger("VI", 0));
    const bool numericClass = properties.GetBoolean("ON", false);
    TAnswerItem::LoadFromReader(reader);
    // Set after the base part has been read, so an exception there leaves State and NumericClass
    // as they were.
    State = state;
    NumericClass = numericClass;
}

void TAnalysisAnswerItem::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(State);
    writer.WriteBoolean(NumericClass);
    TAnswerItem::WriteBinary(writer);
}

void TAnalysisAnswerItem::ReadBinary(TP_UTF8Reader& reader) {
    // The values carry no names in this form, so the reads must match WriteBinary in order and
    // type.
    const auto state = static_cast<uint8_t>(reader.ReadInteger());
    const bool numericClass = reader.ReadBoolean();
    TAnswerItem::ReadBinary(reader);
    State = state;
    NumericClass = numericClass;
}

std::unique_ptr<TDrawingItem> TAnalysisAnswerItem::Clone() const {
    return CloneAnalysis(std::make_unique<TAnalysisAnswerItem>());
}

bool TAnalysisAnswerItem::HasSourceAnswers() const {
    const TAnalysisAnswerGroupAttribute* group = GroupOf(*this);
    return group != nullptr && !group->AAI.empty();
}

bool TAnalysisAnswerItem::IsNumericClass() const {
    // Each call maps the parent's answers anew, so a loop over many answers should share one
    // judge, as CountNumericClasses does.
    return TNumericClassJudge(GetParent()).IsNumericClass(this);
}

double TAnalysisAnswerItem::LowerBound() const {
    const TAnalysisAnswerNumClassAttribute* bounds = NumClassOf(*this);
    // A group that is a numeric class through its members may have no bounds of its own; both
    // bounds then read 0, just like a real bound of 0.
    return bounds != nullptr ? bounds->LB : 0;
}

double TAnalysisAnswerItem::UpperBound() const {
    const TAnalysisAnswerNumClassAttribute* bounds = NumClassOf(*this);
    return bounds != nullptr ? bounds->UB : 0;
}

TStringList TAnalysisAnswerItem::GetSourceAnswerIds() const {
    const TAnalysisAnswerGroupAttribute* group = GroupOf(*this);
    return group != nullptr ? group->OA : TStringList{};
}

// ---- TAnalysisAnswerResultItem ----

std::unique_ptr<TAnalysisAnswerResultItem>
TAnalysisAnswerResultItem::CreateFromResult(const TAnalysisAnswerItem& source) {
    auto answer = std::make_unique<TAnalysisAnswerResultItem>();
    answer->Name = source.GetName();
    auto& group = AddGroup(*answer);
    if (const TAnalysisAnswerGroupAttribute* sourceGroup = GroupOf(source)) {
        group.AAI = sourceGroup->AAI;
    }
    group.OA.push_back(source.GetAnswerIdText());
    answer->State = source.State;
    return answer;
}

std::unique_ptr<TAnalysisAnswerResultItem> TAnalysisAnswerResultItem::CreateForCode(int32_t code,
                                                                                    std::string_view name) {
    auto answer = std::make_unique<TAnalysisAnswerResultItem>();
    answer->Name = std::string(name);
    AddGroup(*answer).OA.push_back(IntToStr(code));
    return answer;
}

std::unique_ptr<TAnalysisAnswerResultItem>
TAnalysisAnswerResultItem::CreateForCodeWithAnswers(int32_t code, std::string_view name,
                                                    const TStringList& analysisIds) {
    auto answer = CreateForCode(code, name);
    // Used without a null check because CreateForCode has just added the attribute.
    FindAttr<TAnalysisAnswerGroupAttribute>(*answer, "TAnalysisAnswerGroupAttribute")->AAI = analysisIds;
    return answer;
}

std::unique_ptr<TDrawingItem> TAnalysisAnswerResultItem::Clone() const {
    auto copy = std::make_unique<TAnalysisAnswerResultItem>();
    copy->State = State;
    return CloneAs(std::move(copy));
}

bool TAnalysisAnswerResultItem::HasSourceAnswers() const {
    const TAnalysisAnswerGroupAttribute* group = GroupOf(*this);
    return group != nullptr && !group->AAI.empty();
}

// ---- TRecodedAnswerItem ----

std::unique_ptr<TDrawingItem> TRecodedAnswerItem::Clone() const {
    auto copy = std::make_unique<TRecodedAnswerItem>();
    copy->SourceAnswerId = SourceAnswerId;
    return CloneAs(std::move(copy));
}

void TRecodedAnswerItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("SID", SourceAnswerId);
    properties.SaveToWriter(writer);
    TAnswerItem::SaveToWriter(writer);
}

void TRecodedAnswerItem::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A record without SID gives 0, the same value a new item has.
    const int32_t source = properties.GetInteger("SID", 0);
    TAnswerItem::LoadFromReader(reader);
    SourceAnswerId = source;
}

void TRecodedAnswerItem::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(SourceAnswerId);
    TAnswerItem::WriteBinary(writer);
}

void TRecodedAnswerItem::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t source = reader.ReadInteger();
    TAnswerItem::ReadBinary(reader);
    SourceAnswerId = source;
}

} // namespace oxbrow
