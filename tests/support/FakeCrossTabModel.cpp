#include "tests/support/FakeCrossTabModel.h"

#include "Commun/AnsiCoder.h"
#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "analysis/CrossTabTrees.h"
#include "respondents/ObjectArray.h"
#include "styling/AnalysisAttributes.h"
#include "respondents/RespondentStatus.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {

namespace {

const TItemKindRegistrar fakeCrossTabKinds{
    {"TQuestionItem", IsItemOf<TFakeSourceQuestion>},
    {"TQuestionItem", IsItemOf<TFakeAnalysisQuestion>},
    {"TAnalysisQuestionItem", IsItemOf<TFakeAnalysisQuestion>},
    {"TAnswerItem", IsItemOf<TFakeAnswerItem>},
};

std::unique_ptr<TDrawingItem> NewFakeAnalysisQuestion() {
    return std::make_unique<TFakeAnalysisQuestion>();
}

std::unique_ptr<TModelObject> NewFakeChartModel(std::string_view className) {
    if (className != "TChartZorvexCommon" && className != "TChartZorvexPie") {
        return nullptr;
    }
    return std::make_unique<TFakeChartModel>(std::string(className));
}

std::unique_ptr<TModelObject> NewFakeChartProperty() {
    return std::make_unique<TFakeChartProperty>();
}

const TCrossTabPartMakers fakeMakers{NewFakeAnalysisQuestion, NewFakeChartModel, NewFakeChartProperty, nullptr,
                                     nullptr};

std::unique_ptr<TObjectCollection> AnswersOf(const TDrawingItem& question) {
    auto answers = std::make_unique<TObjectCollection>(0);
    for (int i = 0; i < question.ChildCount(); ++i) {
        if (auto* answer = dynamic_cast<TFakeAnswerItem*>(question.GetChild(i))) {
            answers->Add(IntToStr(answer->ID), answer);
        }
    }
    return answers;
}

void CopyChildren(const TDrawingItem& from, TDrawingItem& to) {
    for (int i = 0; i < from.ChildCount(); ++i) {
        to.AddChild(from.GetChild(i)->Clone().release());
    }
}

} // namespace

// ---- Items ----

TFakeAnswerItem::TFakeAnswerItem(int32_t id, std::string_view name) : ID(id) {
    Name = std::string(name);
}

std::unique_ptr<TDrawingItem> TFakeAnswerItem::Clone() const {
    auto copy = std::make_unique<TFakeAnswerItem>(ID, Name);
    copy->Merged = Merged;
    copy->Group = Group;
    copy->GroupedIds = GroupedIds;
    copy->Attributes().CopyFrom(Attributes());
    return copy;
}

TFakeSourceQuestion::TFakeSourceQuestion(int32_t id, std::string_view name) : ID(id) {
    Name = std::string(name);
}

std::unique_ptr<TDrawingItem> TFakeSourceQuestion::Clone() const {
    auto copy = std::make_unique<TFakeSourceQuestion>(ID, Name);
    copy->Numeric = Numeric;
    return copy;
}

std::unique_ptr<TObjectCollection> TFakeSourceQuestion::GetAnswers() const {
    return AnswersOf(*this);
}

TFakeAnalysisQuestion::TFakeAnalysisQuestion(int32_t id, std::string_view name) : ID(id) {
    Name = std::string(name);
}

std::unique_ptr<TDrawingItem> TFakeAnalysisQuestion::Clone() const {
    auto copy = std::make_unique<TFakeAnalysisQuestion>(ID, Name);
    copy->Qualitative = Qualitative;
    copy->Open = Open;
    copy->Numeric = Numeric;
    copy->SingleValued = SingleValued;
    copy->Classes = Classes;
    copy->Sources = Sources;
    CopyChildren(*this, *copy);
    return copy;
}

void TFakeAnalysisQuestion::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("N", Name);
    properties.SetInteger("QI", ID);
    properties.SaveToWriter(writer);
}

void TFakeAnalysisQuestion::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    Name = properties.GetString("N", "");
    ID = properties.GetInteger("QI", 0);
}

void TFakeAnalysisQuestion::SetQuestionId(int32_t id) {
    ID = id;
    ++SetQuestionIdCalls;
}

std::unique_ptr<TObjectCollection> TFakeAnalysisQuestion::GetAnswers() const {
    return AnswersOf(*this);
}

TDrawingItem* TFakeAnalysisQuestion::GetSource(int position) const {
    return position >= 0 && position < SourceCount() ? Sources[position] : nullptr;
}

std::unique_ptr<TDrawingItem> TFakeAnalysisQuestion::MergeAnswers(const TObjectCollection& answers,
                                                                  std::string_view name) {
    auto group = std::make_unique<TFakeAnswerItem>(0, name);
    group->Group = true;
    for (int i = 0; i < answers.Count(); ++i) {
        auto* answer = dynamic_cast<TFakeAnswerItem*>(answers.ObjectAt(i));
        answer->Merged = true;
        group->GroupedIds.push_back(answer->ID);
    }
    return group;
}

void TFakeAnalysisQuestion::UnmergeFirstGroupAnswer() {
    for (int i = 0; i < ChildCount(); ++i) {
        TFakeAnswerItem* group = AnswerChild(i);
        if (group == nullptr || !group->Group || group->Merged) {
            continue;
        }
        for (int j = 0; j < ChildCount(); ++j) {
            TFakeAnswerItem* answer = AnswerChild(j);
            for (int32_t id : group->GroupedIds) {
                if (answer != nullptr && answer->ID == id) {
                    answer->Merged = false;
                }
            }
        }
        RemoveChild(group);
        return;
    }
}

TFakeAnswerItem& TFakeAnalysisQuestion::AddAnswer(int32_t id, std::string_view name) {
    auto answer = std::make_unique<TFakeAnswerItem>(id, name);
    TFakeAnswerItem& added = *answer;
    AddChild(answer.release());
    return added;
}

TFakeAnswerItem* TFakeAnalysisQuestion::AnswerChild(int position) const {
    return dynamic_cast<TFakeAnswerItem*>(GetChild(position));
}

// ---- Survey ----

TFakeCrossTabSurvey::TFakeCrossTabSurvey() : fStatus(std::make_unique<TRespondentStatus>()) {}

TFakeCrossTabSurvey::~TFakeCrossTabSurvey() = default;

bool TFakeCrossTabSurvey::FindAnalysisFilter(int32_t id, TAnalysisFilterFlags& flags) const {
    auto it = Filters.find(id);
    if (it == Filters.end()) {
        return false;
    }
    flags = it->second;
    return true;
}

bool TFakeCrossTabSurvey::FindCurrentAnalysisFilter(TAnalysisFilterFlags& flags) const {
    return FindAnalysisFilter(CurrentFilterId, flags);
}

std::unique_ptr<TCampaignRSArray>
TFakeCrossTabSurvey::SelectElementRespondents(const TDynCrossTab&, const TDynCrossElement& element,
                                              const TCrossTabSelection& selection, int32_t questionId,
                                              const TDrawingItem*) {
    Log.push_back("select element " + IntToStr(element.Id) + " question " + IntToStr(questionId) +
                  " filter " + IntToStr(selection.FilterId));
    auto respondents = std::make_unique<TCampaignRSArray>(10, false, false);
    for (int i = 0; i < RespondentsPerElement; ++i) {
        respondents->Add(1, i + 1, true, fStatus.get());
    }
    return respondents;
}

int TFakeCrossTabSurvey::CountCrossTabRespondents(const TDynCrossTab&, const TCrossTabSelection& selection) {
    Log.push_back("count filter " + IntToStr(selection.FilterId));
    return Population;
}

void TFakeCrossTabSurvey::RefreshClassifications(const TObjectCollection& classificationQuestions) {
    std::string line = "classify";
    for (int i = 0; i < classificationQuestions.Count(); ++i) {
        line += " " + classificationQuestions.KeyAt(i);
    }
    Log.push_back(line);
}

std::unique_ptr<TDrawingItem> TFakeCrossTabSurvey::CreateAnalysisQuestion(const TDrawingItem& question) {
    std::unique_ptr<TDrawingItem> copy = question.Clone();
    copy->SetName(question.GetName() + " (relinked)");
    return copy;
}

std::unique_ptr<TDrawingItem>
TFakeCrossTabSurvey::MergeIntoAnalysisQuestion(const TObjectCollection& questions, TIntegerMap& answerIds) {
    if (questions.Count() == 0) {
        return nullptr;
    }
    auto merged = std::make_unique<TFakeAnalysisQuestion>(NextQuestionId++);
    for (int i = 0; i < questions.Count(); ++i) {
        const auto* question = dynamic_cast<const TFakeAnalysisQuestion*>(questions.ObjectAt(i));
        for (int j = 0; question != nullptr && j < question->ChildCount(); ++j) {
            const TFakeAnswerItem* answer = question->AnswerChild(j);
            if (answer == nullptr || answer->Group) {
                continue;
            }
            TFakeAnswerItem& copy = merged->AddAnswer(NextAnswerId++, answer->Name);
            auto group = std::make_unique<TAnalysisAnswerGroupAttribute>();
            group->AddOriginalAnswer(IntToStr(answer->ID));
            copy.Attributes().AddAttribute(std::move(group));
            answerIds.Add(IntToStr(answer->ID), copy.ID);
        }
    }
    return merged;
}

void TFakeCrossTabSurvey::AssignNewItemIDs(TDrawingItem& subtree) {
    if (auto* answer = dynamic_cast<TFakeAnswerItem*>(&subtree)) {
        answer->ID = NextAnswerId++;
    }
}

// ---- Parts ----

void TFakeChartModel::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("N", Title);
    properties.SaveToWriter(writer);
}

void TFakeChartModel::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    Title = properties.GetString("N", "");
}

std::unique_ptr<TModelObject> TFakeChartModel::CloneChartModel() const {
    return std::make_unique<TFakeChartModel>(*this);
}

void TFakeChartProperty::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("Nt", Title);
    properties.SetBoolean("Pt", TitleFixed);
    properties.SaveToWriter(writer);
}

void TFakeChartProperty::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    Title = properties.GetString("Nt", "");
    TitleFixed = properties.GetBoolean("Pt", false);
}

std::unique_ptr<TModelObject> TFakeChartProperty::CloneChartProperty() const {
    return std::make_unique<TFakeChartProperty>(*this);
}


TFakeCrossTabPartsScope::TFakeCrossTabPartsScope() : fPrevious(SetCrossTabPartMakers(&fakeMakers)) {}

TFakeCrossTabPartsScope::~TFakeCrossTabPartsScope() {
    SetCrossTabPartMakers(fPrevious);
}

} // namespace oxbrow
