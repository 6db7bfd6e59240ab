/*
 * Keeps a cross tab as two axis trees of elements plus its tests, a chart part and a table part,
 * and moves it between its save form, its copies and the survey. The work on elements gathers them
 * from both axes, X before Y, and acts on each; respondent counts, filter lookups and merged
 * questions come from the survey that fSurvey points to, and most of these paths do nothing or
 * return an empty result without one. Outside of cloning, the cross tab holds either a chart
 * property or a chart model, never both. A transposition merges the questions of several elements
 * into one question, selects its respondents and then groups the answers of the source questions.
 */
#include "analysis/DynamicCrossTab.h"

#include <algorithm>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "Commun/ValueStream.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabParts.h"
#include "analysis/CrossTabTrees.h"
#include "items/DrawingItem.h"
#include "styling/AttributeList.h"
#include "styling/AttributeViews.h"
#include "survey/ExpressionContext.h"

namespace oxbrow {

namespace {

// Registers the class during static initialisation, so that a cross tab can be made from its class
// name alone.
const TModelClassRegistrar registerCrossTab{
    {"TDynCrossTab", NewModelObject<TDynCrossTab>},
};

// The text of the population label: "Population: " and the population place-holder.
constexpr int PopulationLabelText = 157;

// The name of the question a transposition merges.
// The name of the question a transposition merges, in the interface language.
const std::string& TransposedQuestionName() {
    return ResourceTexts().CrossTabTexts[0];
}

// A stored test takes at least its key and its property list ("*" and the count).
constexpr int64_t MinTestSize = 6;

// Casts sideways from the model base to the save interface. The const is dropped so that one
// helper serves both saving and loading; a caller that loads must pass a part it may change, as
// LoadFromReader does with the objects it has just made.
IEncodedSerializable& Encoded(const TModelObject& part) {
    auto* encoded = dynamic_cast<IEncodedSerializable*>(const_cast<TModelObject*>(&part));
    if (encoded == nullptr) {
        throw Exception("The cross-tab part " + part.ClassName() + " has no save form");
    }
    return *encoded;
}

// Does the same for the view interfaces. The setters call it just for its exception, which turns
// away a part of the wrong kind before it is stored.
template <class View> View& ViewOf(const TModelObject& part) {
    auto* view = dynamic_cast<View*>(const_cast<TModelObject*>(&part));
    if (view == nullptr) {
        throw Exception("The cross-tab part " + part.ClassName() + " lacks its view");
    }
    return *view;
}

// Keeps the order of the nodes and drops those that are not elements, such as an axis that appears
// among its own nodes.
std::vector<TDynCrossElement*> ElementsOf(std::vector<TDynCrossTree*> nodes) {
    std::vector<TDynCrossElement*> elements;
    for (TDynCrossTree* node : nodes) {
        if (auto* element = dynamic_cast<TDynCrossElement*>(node)) {
            elements.push_back(element);
        }
    }
    return elements;
}

// Gives null when the object is not a drawing item, which is why the callers test the result.
TDrawingItem* AnswerAt(const TObjectCollection& answers, int position) {
    return dynamic_cast<TDrawingItem*>(answers.ObjectAt(position));
}

// The ids an answer's TAnswerIDListAttribute lists, or nullptr without one.
const TStringList* ListedAnswerIds(const TDrawingItem& answer) {
    // The pointer leads into the attribute, so it holds only while the answer keeps that
    // attribute.
    const auto* list =
        dynamic_cast<const IIdListView*>(answer.Attributes().FindAttribute("TAnswerIDListAttribute"));
    return list != nullptr ? &list->GetIdList() : nullptr;
}

// Whether the answer's TAnalysisAnswerGroupAttribute groups one of the ids.
bool GroupsAnyOf(const TDrawingItem& answer, const TStringList& ids) {
    const auto* group = dynamic_cast<const IAnswerGroupView*>(
        answer.Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
    if (group == nullptr) {
        return false;
    }
    for (int i = 0; i < group->OriginalAnswerCount(); ++i) {
        // The listed ids are texts, so each number is turned into decimal text and must match
        // exactly: 12 finds "12" but not "012".
        if (std::find(ids.begin(), ids.end(), IntToStr(group->OriginalAnswerId(i))) != ids.end()) {
            return true;
        }
    }
    return false;
}

// Carries over two of the flags; DisplayedOnly is left out because GetShowUnseenAsEmpty reads it
// for itself.
TFilterScope ScopeOf(const TAnalysisFilterFlags& flags) {
    return {flags.Scope, flags.IncludeOutOfQuota};
}

} // namespace

// Leaves the chart part and the table property null. Clone uses it to avoid making parts it would
// replace at once; whoever else calls it must set both before saving, since SaveToWriter
// dereferences them.
TDynCrossTab::TDynCrossTab(TBareKey)
    : PopulationLabel(ThreadTextA(PopulationLabelText)), fXAxis(std::make_unique<TDynCrossAxis>()),
      fYAxis(std::make_unique<TDynCrossAxis>()), fTests(std::make_unique<TObjectCollection>(1)),
      fResults(std::make_unique<TCrossTabResults>()) {}

// A new cross tab starts with a chart model; a chart property comes in through SetChartProperty,
// loading or cloning.
TDynCrossTab::TDynCrossTab() : TDynCrossTab(TBareKey{}) {
    fChartModel = MakeChartModel(DefaultChartModelClass);
    fTableProperty = MakeTableProperty();
}

TDynCrossTab::~TDynCrossTab() = default;

std::string TDynCrossTab::ClassName() const {
    return "TDynCrossTab";
}

// The checks come before any change, so an exception leaves the cross tab with the chart it had.
// Dropping the model afterwards keeps to one chart part, which SaveToWriter relies on to choose
// its branch.
void TDynCrossTab::SetChartProperty(std::unique_ptr<TModelObject> property) {
    if (property == nullptr) {
        throw Exception("A cross tab needs a chart property object");
    }
    ViewOf<IChartPropertyView>(*property);
    fChartProperty = std::move(property);
    fChartModel.reset();
}

// The mirror of SetChartProperty: once the new model has passed its checks, the chart property is
// dropped.
void TDynCrossTab::SetChartModel(std::unique_ptr<TModelObject> model) {
    if (model == nullptr) {
        throw Exception("A cross tab needs a chart model object");
    }
    ViewOf<IChartModelView>(*model);
    fChartModel = std::move(model);
    fChartProperty.reset();
}

void TDynCrossTab::SetTableProperty(std::unique_ptr<TModelObject> property) {
    if (property == nullptr) {
        throw Exception("A cross tab needs a table property object");
    }
    ViewOf<ITablePropertyView>(*property);
    fTableProperty = std::move(property);
}

// ---- Save form ----

void TDynCrossTab::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // The property list goes first because its flags tell the reader which parts follow. The order
    // after it is tests, X axis, Y axis, chart, table, and LoadFromReader must read in the same
    // order.
    TPropertyList properties;
    properties.SetInteger("M", M);
    properties.SetBoolean("A", UseSurveyFilter);
    properties.SetInteger("IF", FilterId);
    properties.SetBoolean("IR", Crossed);
    properties.SetBoolean("SR", ListOpenAnswers);
    properties.SetInteger("D", Decimals);
    properties.SetString("N", Name);
    properties.SetBoolean("Q", Weighted);
    properties.SetBoolean("QR", RoundWeighted);
    properties.SetInteger("GI", GroupingObjectId);
    // X, Y, T and S are constant because those parts are always written; C alone varies and tells
    // which of the two chart forms follows.
    properties.SetBoolean("X", true);
    properties.SetBoolean("Y", true);
    properties.SetBoolean("C", fChartProperty != nullptr);
    properties.SetBoolean("T", true);
    properties.SetBoolean("S", true);
    properties.SetInteger("DF", DynamicFilterId);
    properties.SetInteger("HS", HideSetting);
    properties.SetInteger("Z", SortByValue);
    properties.SetString("P", PopulationLabel);
    properties.SaveToWriter(writer);

    writer.WriteCodedString(IntToStr(fTests->Count()));
    for (int i = 0; i < fTests->Count(); ++i) {
        // The key is stored before the body because the reader picks the kind of test from it.
        writer.WriteCodedString(fTests->KeyAt(i));
        Encoded(*fTests->ObjectAt(i)).SaveToWriter(writer);
    }
    fXAxis->SaveToWriter(writer);
    fYAxis->SaveToWriter(writer);
    if (fChartProperty != nullptr) {
        Encoded(*fChartProperty).SaveToWriter(writer);
    } else {
        // A model is preceded by its class name, which the reader needs to create it; a chart
        // property has one fixed kind and goes without.
        writer.WriteCodedString(fChartModel->ClassName());
        Encoded(*fChartModel).SaveToWriter(writer);
    }
    Encoded(*fTableProperty).SaveToWriter(writer);
}

// A part whose flag is missing keeps its present object, except the chart: without the C flag a
// class name and a model are expected, so the chart is replaced either way.
void TDynCrossTab::LoadFromReader(TAnsiDecodeReader& reader) {
    // Everything is read aside and converted once the cross tab's data have been read to their
    // end; the cross tab changes only when all of it has been read.
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool hasX = properties.GetBoolean("X", false);
    const bool hasY = properties.GetBoolean("Y", false);
    const bool hasChartProperty = properties.GetBoolean("C", false);
    const bool hasTable = properties.GetBoolean("T", false);
    const bool hasTests = properties.GetBoolean("S", false);

    std::unique_ptr<TObjectCollection> tests;
    if (hasTests) {
        tests = std::make_unique<TObjectCollection>(1);
        const int32_t count = StrToInt(reader.ReadCodedString());
        // Measures the count against the least size of a test before the loop runs on it; 10
        // tests, for example, take at least 60.
        reader.Reader().CheckCount(count, MinTestSize);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            std::unique_ptr<TModelObject> test = MakeStatisticalTest(key);
            // A test of an unknown key is left out, but its property list must still be read, or
            // the next key would be taken from the middle of this body. The collection can then
            // hold fewer tests than the stored count, and the next save writes just those.
            if (test == nullptr) {
                TPropertyList dropped;
                dropped.LoadFromReader(reader);
                continue;
            }
            Encoded(*test).LoadFromReader(reader);
            // The collection becomes the owner. The release comes after Add, so that the test is
            // still freed if Add throws.
            tests->Add(std::move(key), test.get());
            test.release();
        }
    }
    std::unique_ptr<TDynCrossAxis> xAxis;
    if (hasX) {
        // Loads into a copy, so that an exception halfway through leaves the present axis as it
        // was.
        xAxis = fXAxis->CloneAxis();
        xAxis->LoadFromReader(reader);
    }
    std::unique_ptr<TDynCrossAxis> yAxis;
    if (hasY) {
        yAxis = fYAxis->CloneAxis();
        yAxis->LoadFromReader(reader);
    }
    std::unique_ptr<TModelObject> chart;
    if (hasChartProperty) {
        chart = MakeChartProperty();
    } else {
        // The argument takes the stored class name off the reader, so the reader then stands at
        // the model's body for the load below.
        chart = MakeChartModel(reader.ReadCodedString());
    }
    Encoded(*chart).LoadFromReader(reader);
    std::unique_ptr<TModelObject> table;
    if (hasTable) {
        // The copy is made from the present table property, which thereby decides the concrete
        // class that reads the data.
        table = ViewOf<ITablePropertyView>(*fTableProperty).CloneTableProperty();
        Encoded(*table).LoadFromReader(reader);
    }

    // The defaults given here stand in for settings the stored list lacks: -1 for the filter and
    // grouping ids means none, and a missing A means that the survey filter applies.
    const int32_t m = properties.GetInteger("M", 0);
    const bool useSurveyFilter = properties.GetBoolean("A", true);
    const int32_t filterId = properties.GetInteger("IF", -1);
    const bool crossed = properties.GetBoolean("IR", true);
    const bool listOpenAnswers = properties.GetBoolean("SR", false);
    const int32_t decimals = properties.GetInteger("D", 1);
    std::string name = properties.GetString("N", "");
    const bool weighted = properties.GetBoolean("Q", false);
    const bool roundWeighted = properties.GetBoolean("QR", false);
    const int32_t groupingObjectId = properties.GetInteger("GI", -1);
    const int32_t dynamicFilterId = properties.GetInteger("DF", -1);
    const auto hideSetting = static_cast<uint8_t>(properties.GetInteger("HS", 0));
    const auto sortByValue = static_cast<uint8_t>(properties.GetInteger("Z", 0));
    std::string populationLabel = properties.GetString("P", ThreadTextA(PopulationLabelText));

    // M is the last element id handed out, so restoring it lets NextElementId go on without
    // reusing ids: a stored 7 makes the next one 8.
    M = m;
    UseSurveyFilter = useSurveyFilter;
    FilterId = filterId;
    Crossed = crossed;
    ListOpenAnswers = listOpenAnswers;
    Decimals = decimals;
    Name = std::move(name);
    Weighted = weighted;
    RoundWeighted = roundWeighted;
    GroupingObjectId = groupingObjectId;
    DynamicFilterId = dynamicFilterId;
    HideSetting = hideSetting;
    SortByValue = sortByValue;
    PopulationLabel = std::move(populationLabel);
    // Null means that the flag was absent, and the present tests stay; the axes and the table
    // below follow the same rule.
    if (tests != nullptr) {
        fTests = std::move(tests);
    }
    if (xAxis != nullptr) {
        fXAxis = std::move(xAxis);
    }
    if (yAxis != nullptr) {
        fYAxis = std::move(yAxis);
    }
    if (hasChartProperty) {
        fChartProperty = std::move(chart);
        fChartModel.reset();
    } else {
        fChartModel = std::move(chart);
        fChartProperty.reset();
    }
    if (table != nullptr) {
        fTableProperty = std::move(table);
    }
}

// Copies the parts deeply but shares the survey and the grouping object, so renaming a grouped
// copy renames the object the original also shows. Population is not carried over;
// SelectRespondents sets it.
std::unique_ptr<TDynCrossTab> TDynCrossTab::Clone() const {
    auto copy = std::make_unique<TDynCrossTab>(TBareKey{});
    copy->M = M;
    copy->UseSurveyFilter = UseSurveyFilter;
    copy->FilterId = FilterId;
    copy->Name = Name;
    copy->Crossed = Crossed;
    copy->ListOpenAnswers = ListOpenAnswers;
    copy->Decimals = Decimals;
    copy->Weighted = Weighted;
    copy->RoundWeighted = RoundWeighted;
    copy->GroupingObjectId = GroupingObjectId;
    copy->DynamicFilterId = DynamicFilterId;
    copy->HideSetting = HideSetting;
    copy->SortByValue = SortByValue;
    copy->PopulationLabel = PopulationLabel;
    copy->FilterIdInEffect = FilterIdInEffect;
    copy->fSurvey = fSurvey;
    copy->fGroupingObject = fGroupingObject;
    if (fChartProperty != nullptr) {
        copy->fChartProperty = ViewOf<IChartPropertyView>(*fChartProperty).CloneChartProperty();
    } else {
        copy->fChartModel = ViewOf<IChartModelView>(*fChartModel).CloneChartModel();
    }
    copy->fTableProperty = ViewOf<ITablePropertyView>(*fTableProperty).CloneTableProperty();
    copy->fXAxis = fXAxis->CloneAxis();
    copy->fYAxis = fYAxis->CloneAxis();
    for (int i = 0; i < fTests->Count(); ++i) {
        std::unique_ptr<TModelObject> test = ViewOf<IStatisticalTestView>(*fTests->ObjectAt(i)).CloneTest();
        copy->fTests->Add(fTests->KeyAt(i), test.get());
        test.release();
    }
    return copy;
}

// ---- Names ----

TDynCrossElement* TDynCrossTab::FirstElement() const {
    // Tries the X axis first. A first leaf that is not an element makes the cast fail and passes
    // the search to the Y axis; the result is null when neither axis begins with an element.
    if (auto* element = dynamic_cast<TDynCrossElement*>(fXAxis->LeafAt(0))) {
        return element;
    }
    return dynamic_cast<TDynCrossElement*>(fYAxis->LeafAt(0));
}

namespace {

// The first source question of the element's variable, when it is a question item.
TDrawingItem* FirstSourceQuestion(const TDynCrossElement* element) {
    // Looks at source 0 alone, even when the variable has several, and copes with a null element,
    // so callers can pass FirstElement straight in.
    const IAnalysisVariableView* variable = element != nullptr ? element->VariableView() : nullptr;
    TDrawingItem* source =
        variable != nullptr && variable->SourceCount() > 0 ? variable->GetSource(0) : nullptr;
    return IsItemOfClass(source, "TQuestionItem") ? source : nullptr;
}

} // namespace

// The name has three homes, tried in order: the source question when the tab is not crossed, the
// grouping object when one is set and linked, and else the tab's own Name. SetName must choose by
// the same tests, or a name set would not be the name read back.
std::string TDynCrossTab::GetName() const {
    if (!Crossed) {
        const TDrawingItem* source = FirstSourceQuestion(FirstElement());
        return source != nullptr ? source->GetName() : std::string();
    }
    if (GroupingObjectId != -1 && fGroupingObject != nullptr) {
        return fGroupingObject->GetName();
    }
    return Name;
}

// Writes to the place GetName reads from, so renaming an uncrossed tab renames the survey question
// itself. The chart title follows, unless a chart property has its title fixed.
void TDynCrossTab::SetName(std::string_view text) {
    if (!Crossed) {
        if (TDrawingItem* source = FirstSourceQuestion(FirstElement())) {
            source->SetName(text);
        }
    } else if (GroupingObjectId != -1 && fGroupingObject != nullptr) {
        fGroupingObject->SetName(text);
    } else {
        Name = std::string(text);
    }
    if (fChartModel != nullptr) {
        ViewOf<IChartModelView>(*fChartModel).SetTitleText(text);
    } else {
        auto& property = ViewOf<IChartPropertyView>(*fChartProperty);
        if (!property.IsTitleFixed()) {
            property.SetTitle(text);
        }
    }
}

// Brings element names back in line with their questions. An element with several sources has no
// single name to take and is skipped, and KeepName counts only in a crossed tab.
void TDynCrossTab::RefreshElementNames() {
    for (TDynCrossElement* element : Elements()) {
        const IAnalysisVariableView* variable = element->VariableView();
        if (variable == nullptr || variable->SourceCount() != 1 || (Crossed && element->KeepName)) {
            continue;
        }
        const TDrawingItem* source = variable->GetSource(0);
        if (source == nullptr) {
            continue;
        }
        const std::string name = source->GetName();
        element->Name = name;
        element->QuestionItem()->SetName(name);
        const IAnalysisQuestionView* question = element->QuestionView();
        // An element shown as a grand total also passes the name to its first answer, so the
        // answer's label and the question agree.
        if (element->GrandTotal && question != nullptr) {
            std::unique_ptr<TObjectCollection> answers = question->GetAnswers();
            if (answers->Count() > 0 && AnswerAt(*answers, 0) != nullptr) {
                AnswerAt(*answers, 0)->SetName(name);
            }
        }
    }
}

// ---- Filters ----

std::unique_ptr<TObjectCollection> TDynCrossTab::CheckFilterIds(const ICrossTabSurveyView* survey,
                                                                int32_t extraId) {
    // Serves as a set of keys; the objects stay null.
    auto ids = std::make_unique<TObjectCollection>(0);
    // The key test keeps an id once however many elements use it: a tab and two elements filtered
    // by 5 give a single "5".
    const auto list = [&ids](int32_t id) {
        std::string key = IntToStr(id);
        if (!ids->ContainsKey(key)) {
            ids->Add(std::move(key), nullptr);
        }
    };
    // Takes the id by reference, because a filter the survey does not know is cleared to -1 in the
    // tab or element itself. Without a survey nothing can be looked up, so the ids are kept and
    // listed as they are.
    const auto check = [&](int32_t& id) {
        if (id == -1) {
            return;
        }
        TAnalysisFilterFlags flags;
        if (survey != nullptr && !survey->FindAnalysisFilter(id, flags)) {
            id = -1;
            return;
        }
        list(id);
    };
    check(FilterId);
    check(DynamicFilterId);
    for (TDynCrossElement* element : Elements()) {
        check(element->FilterId);
        check(element->DynamicFilterId);
    }
    // The extra id is listed under the same rule, but the caller's value is not changed when the
    // filter is unknown.
    TAnalysisFilterFlags flags;
    if (extraId != -1 && (survey == nullptr || survey->FindAnalysisFilter(extraId, flags))) {
        list(extraId);
    }
    return ids;
}

TStringList TDynCrossTab::GetDynamicFilterIds() const {
    TStringList ids;
    if (DynamicFilterId != -1) {
        ids.push_back(IntToStr(DynamicFilterId));
    }
    fXAxis->CollectDynamicFilterIds(ids);
    fYAxis->CollectDynamicFilterIds(ids);
    // std::unique removes only neighbours that are equal, so the sort must come first and agree
    // with SameText on what is equal. The order is that of texts, not of numbers: "10" comes
    // before "9".
    std::sort(ids.begin(), ids.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    ids.erase(std::unique(ids.begin(), ids.end(),
                          [](const std::string& a, const std::string& b) { return SameText(a, b); }),
              ids.end());
    return ids;
}

// FilterIdInEffect names the filter to use, with -1 standing for the survey's current one. An
// empty scope is returned when the survey filter is off, no survey is linked or the filter is not
// found.
TFilterScope TDynCrossTab::GetFilterScope() const {
    TAnalysisFilterFlags flags;
    if (!UseSurveyFilter || fSurvey == nullptr) {
        return {};
    }
    const bool found = FilterIdInEffect == -1 ? fSurvey->FindCurrentAnalysisFilter(flags)
                                              : fSurvey->FindAnalysisFilter(FilterIdInEffect, flags);
    return found ? ScopeOf(flags) : TFilterScope{};
}

// Concerns the tab's own filter and therefore ignores UseSurveyFilter.
TFilterScope TDynCrossTab::GetOwnFilterScope() const {
    TAnalysisFilterFlags flags;
    if (FilterId == -1 || fSurvey == nullptr || !fSurvey->FindAnalysisFilter(FilterId, flags)) {
        return {};
    }
    return ScopeOf(flags);
}

// One filter with DisplayedOnly is enough: the survey filter is asked first, if it is in use, and
// then the tab's own.
bool TDynCrossTab::GetShowUnseenAsEmpty() const {
    if (fSurvey == nullptr) {
        return false;
    }
    TAnalysisFilterFlags flags;
    if (UseSurveyFilter) {
        const bool found = FilterIdInEffect == -1 ? fSurvey->FindCurrentAnalysisFilter(flags)
                                                  : fSurvey->FindAnalysisFilter(FilterIdInEffect, flags);
        if (found && flags.DisplayedOnly) {
            return true;
        }
    }
    // Wipes what the first lookup wrote, so that the second filter is judged by its own flags.
    flags = {};
    return FilterId != -1 && fSurvey->FindAnalysisFilter(FilterId, flags) && flags.DisplayedOnly;
}

// ---- Elements ----

std::vector<TDynCrossElement*> TDynCrossTab::Elements() const {
    // X elements come before Y elements. The collecting methods depend on this order, since they
    // keep the first item found for a key.
    std::vector<TDynCrossElement*> elements = ElementsOf(fXAxis->Nodes());
    std::vector<TDynCrossElement*> yElements = ElementsOf(fYAxis->Nodes());
    elements.insert(elements.end(), yElements.begin(), yElements.end());
    return elements;
}

// An element that does not allow the type keeps the one it has, but still receives the W flag. The
// value of w matters only when setW is true.
void TDynCrossTab::SetDisplayType(uint8_t type, bool setW, bool w) {
    for (TDynCrossElement* element : Elements()) {
        if (element->AllowsDisplayType(type)) {
            element->DisplayType = type;
        }
        if (setW) {
            element->FlagW = w;
        }
    }
}

// Runs in a fixed order: classification questions are refreshed first, then the elements select
// their respondents, and the population is counted last.
void TDynCrossTab::SelectRespondents(const TCrossTabSelection& selection) {
    const std::vector<TDynCrossElement*> elements = Elements();
    if (fSurvey != nullptr) {
        // Keyed by question id, so a classification question used by several elements is refreshed
        // once.
        TObjectCollection classifications(0);
        for (TDynCrossElement* element : elements) {
            const IAnalysisVariableView* variable = element->VariableView();
            for (int i = 0; variable != nullptr && i < variable->SourceCount(); ++i) {
                TDrawingItem* source = variable->GetSource(i);
                const auto* question = dynamic_cast<const IConditionQuestionItem*>(source);
                if (!IsItemOfClass(source, "TClassificationQuestionItem") || question == nullptr) {
                    continue;
                }
                std::string key = IntToStr(question->GetQuestionID());
                if (!classifications.ContainsKey(key)) {
                    classifications.Add(std::move(key), source);
                }
            }
        }
        if (classifications.Count() > 0) {
            fSurvey->RefreshClassifications(classifications);
        }
    }
    // The elements and the count without a filter all take every status: the set is made once.
    struct THold {
        // Ties the hold to the scope, so the survey is released from it even when an element's
        // selection throws. Copying is barred because a copy would end the hold a second time.
        ICrossTabSurveyView* Survey;
        explicit THold(ICrossTabSurveyView* survey) : Survey(survey) {
            if (Survey != nullptr) {
                Survey->HoldAllStatusesSelection(true);
            }
        }
        ~THold() {
            if (Survey != nullptr) {
                Survey->HoldAllStatusesSelection(false);
            }
        }
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;
    } hold(fSurvey);
    for (TDynCrossElement* element : elements) {
        element->SelectRespondents(*this, selection, nullptr);
    }
    // The hold is still in force here, as it ends when the method returns, so the count shares the
    // same set of statuses.
    Population = fSurvey != nullptr ? fSurvey->CountCrossTabRespondents(*this, selection) : 0;
}

// The elements go on owning their question items, so the collection passed in must not own its
// objects. Of several elements with the same question id, the first one supplies the item.
void TDynCrossTab::CollectQuestionItems(TObjectCollection& questions) const {
    for (TDynCrossElement* element : Elements()) {
        if (element->QuestionItem() == nullptr) {
            continue;
        }
        std::string key = IntToStr(element->QuestionId());
        if (!questions.ContainsKey(key)) {
            questions.Add(std::move(key), element->QuestionItem());
        }
    }
}

void TDynCrossTab::CollectItems(TObjectCollection& questions, TObjectCollection& answers) const {
    CollectQuestionItems(questions);
    for (TDynCrossElement* element : Elements()) {
        const IAnalysisQuestionView* question = element->QuestionView();
        if (question == nullptr) {
            continue;
        }
        // The collection goes away at the end of each round while its answers are handed on, so
        // they must belong to the question and not to this list.
        std::unique_ptr<TObjectCollection> own = question->GetAnswers();
        for (int i = 0; i < own->Count(); ++i) {
            if (!answers.ContainsKey(own->KeyAt(i))) {
                answers.Add(own->KeyAt(i), own->ObjectAt(i));
            }
        }
    }
}

// Counts up before returning, so the first id is 1 when M is 0. M is saved and cloned, which keeps
// ids from being repeated later.
int32_t TDynCrossTab::NextElementId() {
    return ++M;
}

void TDynCrossTab::RelinkQuestionItems() {
    if (fSurvey == nullptr) {
        return;
    }
    for (TDynCrossElement* element : Elements()) {
        if (element->QuestionItem() == nullptr) {
            continue;
        }
        // The survey makes a new item from the old one; if it returns null, the element keeps what
        // it has.
        if (std::unique_ptr<TDrawingItem> fresh = fSurvey->CreateAnalysisQuestion(*element->QuestionItem())) {
            element->SetQuestionItem(std::move(fresh));
        }
    }
}

bool TDynCrossTab::HasTransposedElement() const {
    return fXAxis->HasTransposedElement() || fYAxis->HasTransposedElement();
}

// ---- Transposition ----

void TDynCrossTab::GroupMergedAnswers(TDrawingItem& merged, const TDrawingItem* answerItem) {
    // Adds group answers to a merged question in one of two ways. With an answer item, each of its
    // children that lists answer ids defines a group; without one, answers with the same label are
    // grouped. The callers have already made sure that fSurvey is set.
    auto* question = dynamic_cast<IAnalysisQuestionView*>(&merged);
    auto* variable = dynamic_cast<IAnalysisVariableView*>(&merged);
    if (question == nullptr || variable == nullptr) {
        return;
    }
    // Listed once before any group is added, so the loops work on the answers the question started
    // with.
    const std::unique_ptr<TObjectCollection> answers = question->GetAnswers();
    const auto addGroup = [&](const TObjectCollection& group, std::string_view name) {
        std::unique_ptr<TDrawingItem> groupAnswer = variable->MergeAnswers(group, name);
        if (groupAnswer == nullptr) {
            return;
        }
        // The group gets its ids before it joins the question; AddChild then takes ownership,
        // hence the release after it.
        fSurvey->AssignNewItemIDs(*groupAnswer);
        merged.AddChild(groupAnswer.get());
        groupAnswer.release();
    };
    if (answerItem != nullptr) {
        for (int i = 0; i < answerItem->ChildCount(); ++i) {
            const TDrawingItem* row = answerItem->GetChild(i);
            const TStringList* ids = ListedAnswerIds(*row);
            if (ids == nullptr) {
                continue;
            }
            TObjectCollection group(0);
            for (int j = 0; j < answers->Count(); ++j) {
                TDrawingItem* answer = AnswerAt(*answers, j);
                // Nothing marks an answer as used here, so one answer can belong to the groups of
                // several rows.
                if (answer != nullptr && GroupsAnyOf(*answer, *ids)) {
                    group.Add(answers->KeyAt(j), answer);
                }
            }
            // A row that matches no answer produces no group.
            if (group.Count() > 0) {
                addGroup(group, row->GetName());
            }
        }
        return;
    }
    // Marks answers already placed in an earlier group. With the labels Yes, No, Yes, the first
    // round groups positions 0 and 2 and marks 2, the second groups position 1 alone, and the
    // third is skipped, which leaves two groups. A label found once still gets a group of its own.
    std::vector<bool> taken(static_cast<size_t>(answers->Count()), false);
    for (int i = 0; i < answers->Count(); ++i) {
        TDrawingItem* first = AnswerAt(*answers, i);
        if (taken[i] || first == nullptr) {
            continue;
        }
        const std::string name = first->GetName();
        // Labels are compared as texts, whichever of them is stored marked.
        const std::string text = MarkedToUTF8(name);
        TObjectCollection group(0);
        group.Add(answers->KeyAt(i), first);
        for (int j = i + 1; j < answers->Count(); ++j) {
            TDrawingItem* other = AnswerAt(*answers, j);
            if (!taken[j] && other != nullptr && MarkedToUTF8(other->GetName()) == text) {
                group.Add(answers->KeyAt(j), other);
                taken[j] = true;
            }
        }
        addGroup(group, name);
    }
}

void TDynCrossTab::GroupTransposedSources(std::span<TDynCrossElement* const> sources,
                                          const TIntegerMap& answerIds) {
    // Runs last in a transposition, when answerIds links the key of a source answer to its id in
    // the merged question. Each source element notes those ids as texts, then has its answers
    // merged into one.
    for (TDynCrossElement* element : sources) {
        const IAnalysisQuestionView* question = element->QuestionView();
        if (question == nullptr) {
            continue;
        }
        const std::unique_ptr<TObjectCollection> answers = question->GetAnswers();
        element->AnswerIdTexts.clear();
        for (int i = 0; i < answers->Count(); ++i) {
            // Answers without an entry are passed over, so positions in AnswerIdTexts need not
            // match positions in the answer list.
            if (answerIds.ContainsKey(answers->KeyAt(i))) {
                element->AnswerIdTexts.push_back(IntToStr(answerIds.ValueOf(answers->KeyAt(i))));
            }
        }
        IAnalysisVariableView* variable = element->VariableView();
        if (variable == nullptr || answers->Count() == 0) {
            continue;
        }
        // One answer, named after the question, stands for the whole source question; this goes
        // with the GrandTotal flag the callers set on the element.
        std::unique_ptr<TDrawingItem> group =
            variable->MergeAnswers(*answers, element->QuestionItem()->GetName());
        if (group != nullptr) {
            fSurvey->AssignNewItemIDs(*group);
            element->QuestionItem()->AddChild(group.get());
            group.release();
        }
    }
}

void TDynCrossTab::BuildTransposedQuestion(const TDrawingItem* answerItem) {
    if (fSurvey == nullptr) {
        return;
    }
    // X is the source when it has several leaves or when Y holds no element, which shows as no
    // leaves or as the axis being its own leaf. X with 1 leaf and Y with 3 makes Y the source; X
    // with 2 and Y with 3 makes it X.
    const bool xIsSource =
        fXAxis->LeafCount() > 1 || fYAxis->LeafCount() == 0 || fYAxis->LeafAt(0) == fYAxis.get();
    TDynCrossAxis& source = xIsSource ? *fXAxis : *fYAxis;
    TDynCrossAxis& target = xIsSource ? *fYAxis : *fXAxis;

    std::vector<TDynCrossElement*> sources;
    TObjectCollection questions(0);
    for (TDynCrossElement* element : ElementsOf(source.Leaves())) {
        element->GrandTotal = true;
        if (element->QuestionItem() != nullptr) {
            questions.Add(IntToStr(element->QuestionId()), element->QuestionItem());
        }
        sources.push_back(element);
        element->AnswerIdTexts.clear();
    }
    TIntegerMap answerIds;
    // Fills answerIds as well, which GroupTransposedSources needs at the end.
    std::unique_ptr<TDrawingItem> merged = fSurvey->MergeIntoAnalysisQuestion(questions, answerIds);
    if (merged == nullptr) {
        return;
    }
    merged->SetName(TransposedQuestionName());
    GroupMergedAnswers(*merged, answerItem);

    auto element = std::make_unique<TDynCrossElement>(std::move(merged), false);
    element->Transposed = true;
    element->DisplayType = 1;
    const std::vector<TDynCrossTree*> leaves = target.Leaves();
    // The new element hangs below the last leaf of the target axis. The unique_ptr is given away
    // here, so later steps use the pointer that AddChild returns.
    auto* added = static_cast<TDynCrossElement*>(leaves.back()->AddChild(std::move(element)));
    added->Id = NextElementId();
    // Selects for the new element alone, with an empty selection, and does not recount the
    // population.
    added->SelectRespondents(*this, TCrossTabSelection{}, nullptr);
    GroupTransposedSources(sources, answerIds);
}

// Does what BuildTransposedQuestion does, but puts the merged question into an element that
// already exists. The target keeps its place in the tree and its id, so no new id is drawn.
void TDynCrossTab::TransposeElements(TDynCrossElement& target, std::span<TDynCrossElement* const> elements) {
    if (fSurvey == nullptr) {
        return;
    }
    TObjectCollection questions(0);
    for (TDynCrossElement* element : elements) {
        // Comes before the merge because an earlier GroupTransposedSources may have left a group
        // answer in this question.
        element->DissolveGroupAnswer();
        element->GrandTotal = true;
        element->AnswerIdTexts.clear();
        if (IAnalysisQuestionView* question = element->QuestionView()) {
            // Gives the question the element's id, so that it agrees with the key it is filed
            // under below.
            question->SetQuestionId(element->QuestionId());
        }
        if (element->QuestionItem() != nullptr) {
            questions.Add(IntToStr(element->QuestionId()), element->QuestionItem());
        }
    }
    TIntegerMap answerIds;
    std::unique_ptr<TDrawingItem> merged = fSurvey->MergeIntoAnalysisQuestion(questions, answerIds);
    if (merged == nullptr) {
        return;
    }
    merged->SetName(TransposedQuestionName());
    // No answer item is passed, so the merged answers are grouped by label.
    GroupMergedAnswers(*merged, nullptr);
    target.SetQuestionItem(std::move(merged));
    target.Transposed = true;
    target.NumericMode = false;
    target.DisplayType = 1;
    target.SelectRespondents(*this, TCrossTabSelection{}, nullptr);
    // Must follow the merge: the group answers it adds to the source questions would otherwise be
    // merged along with the real ones.
    GroupTransposedSources(elements, answerIds);
}

} // namespace oxbrow
