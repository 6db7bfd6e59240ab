// The default analysis tree built for a survey of a model version older than 423.
#include "survey/SurveyModelUpgrade.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DisplayProperties.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/SavedCrossTab.h"
#include "items/AnalysisQuestions.h"
#include "items/DrawingItem.h"
#include "items/GroupQuestions.h"
#include "items/QuestionItem.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartModelFilling.h"
#include "reporting/ChartProperty.h"
#include "reporting/Reports.h"
#include "respondents/DataView.h"
#include "styling/IdListAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

// Names handed to AddVariableTables for the two sub-groups made under the analysis-variables
// group. A sub-group is created only when its collection has items.
constexpr const char* CalculatedVariablesGroup = "VarCalc#9#27";
constexpr const char* IndicatorsGroup = "INS#9#27";

// Every question item but the question groups (rank and picture groups included) and the cascading
// drop-downs gives a frequency table of its own.
bool IsSingleQuestion(const TDrawingItem& item) {
    return !IsItemOfClass(&item, "TGroupQuestionItem") && !IsItemOfClass(&item, "TCascadingDropdownsQuestionItem");
}

// What one run of the step works with.
class TModelUpgrade {
public:
    // Both arguments are kept by reference, so the object must not outlive them.
    // UpgradeSurveyModel uses it as a temporary within a single statement.
    TModelUpgrade(TSurvey& survey, const std::function<void()>& tick) : fSurvey(survey), fTick(tick) {
        fOptions.SetLanguagePreset(1);
    }

    // The order matters: fQuestions and fAnswers are dereferenced by every ComputeNode call, and
    // fFilter decides whether kept chart settings are looked up, so all three are set before any
    // table is built. SelectInReports comes last because it reads the maps, counts and group
    // pointers filled by the earlier steps.
    void Run() {
        TSurvey::TQuestionSources sources;
        // Wider than the sources AddQuestionTables asks for: this collection is what tables are
        // linked to and computed against, not the list of questions that get a table.
        sources.Pages = sources.NG = sources.UP = sources.CV = sources.AB = sources.DD = sources.ND = true;
        fQuestions = fSurvey.GetQuestionItems(sources);
        fAnswers = TSurvey::GetAnswerItemsOfQuestions(*fQuestions);
        fFilter = fSurvey.GetFirstAnalysisFilter();

        AddQuestionTables();
        // Without such a group no variable tables are made, and both sub-group pointers stay null,
        // which SelectInReports reads as nothing to select.
        TAnalysisTreeGroup* variables = FirstRootGroup(agkAnalysisVariables);
        if (variables != nullptr) {
            fCalculatedGroup = AddVariableTables(*variables, fSurvey.QuestionsCV(), CalculatedVariablesGroup);
            fIndicatorGroup = AddVariableTables(*variables, fSurvey.QuestionsNG(), IndicatorsGroup);
        }
        // With no old filter there are no data views or cross tabs to carry over, and the report
        // rubrics are left untouched. The tables built above remain.
        if (fFilter == nullptr) {
            return;
        }
        AddFilterDataViews();
        AddFilterCrossTabs();
        SelectInReports();
    }

private:
    // Calling an empty std::function throws std::bad_function_call, hence the test; callers may
    // pass no callback.
    void Tick() const {
        if (fTick) {
            fTick();
        }
    }

    TAnalysisTreeGroup& Root() const { return fSurvey.AnalysisTree(); }

    // Looks only at the direct children of the root and stops at the first match, whereas
    // LastRootGroupId keeps the last one. The two differ only if the root holds several groups of
    // the same kind.
    TAnalysisTreeGroup* FirstRootGroup(uint8_t kind) const {
        for (int i = 0; i < Root().ChildCount(); ++i) {
            auto* group = dynamic_cast<TAnalysisTreeGroup*>(Root().NodeAt(i));
            if (group != nullptr && group->Kind == kind) {
                return group;
            }
        }
        return nullptr;
    }

    // Gives -1 when no root group has the kind; selectGroup in SelectInReports takes that value as
    // "no group" and adds nothing.
    int32_t LastRootGroupId(uint8_t kind) const {
        int32_t id = -1;
        for (int i = 0; i < Root().ChildCount(); ++i) {
            const auto* group = dynamic_cast<const TAnalysisTreeGroup*>(Root().NodeAt(i));
            if (group != nullptr && group->Kind == kind) {
                id = group->ID;
            }
        }
        return id;
    }

    // A new analysis question over the source, with new ids.
    std::unique_ptr<TAnalysisQuestionItem> AnalysisQuestionOver(TDrawingItem& source) const {
        std::unique_ptr<TAnalysisQuestionItem> question = TAnalysisQuestionItem::CreateFromQuestion(source);
        fSurvey.AssignNewItemIDs(*question);
        return question;
    }

    // Takes ownership of the question, so a caller that needs its name or its qualitative and
    // numeric traits must read them before the call.
    static void AddElement(TDynCrossTab& table, TDynCrossTree& axis, std::unique_ptr<TAnalysisQuestionItem> question,
                           bool numeric) {
        auto element = std::make_unique<TDynCrossElement>(std::move(question), numeric);
        element->Id = table.NextElementId();
        axis.AddChild(std::move(element));
    }

    // The chart setting an older survey kept for the question, or nullptr.
    const TGraphProperties* KeptChartSetting(const std::string& questionKey) const {
        // A missing result and a result of another class both end as nullptr through the cast.
        // fFilter must not be null here, so callers that can run without a filter test it first.
        // The pointer returned points into the filter's own result and is not a copy.
        const auto* result = dynamic_cast<const TQuestionComputedResult*>(fFilter->ComputedResults().FindByKey(questionKey));
        return result != nullptr ? &result->Graph : nullptr;
    }

    // Links the node's table to the survey, gathers its items into the step's tables, points its
    // questions at them and computes it; its chart follows the rows.
    void ComputeNode(TAnalysisTreeCrossTab& node) {
        // The node must already have its elements and its survey set. The table still holds its
        // computation on return, so callers can apply the chart setting before they call
        // ReleaseComputation.
        TDynCrossTab& table = node.CrossTab();
        table.CollectItems(*fQuestions, *fAnswers);
        node.RelinkReferences(*fQuestions, fNoFiles, false);
        // Required by Compute, but its text is not read afterwards and goes away with this call.
        std::string log;
        table.Compute(log, -1, fQuestions.get(), fAnswers.get(), false);
        if (auto* model = dynamic_cast<TChartZorvexAncestor*>(table.ChartModel())) {
            UpdateChartModelSeries(*model, &table, model->GetChartType(), &fOptions);
        }
    }

    // The chart setting (when there is one) takes the place of the table's chart, whose series are
    // then made anew.
    void ApplyChartSetting(TDynCrossTab& table, const TGraphProperties* setting, bool fullBars) {
        // The chart type is set before the model is fetched below, because setting it may replace
        // the table's chart; a model pointer taken earlier could be stale.
        if (setting != nullptr) {
            SetCrossTabChartType(*setting, table, fullBars);
        }
        // Runs even without a setting, so the series are refilled for the chart the table already
        // has. A table with no chart model, or one of another class, is left as it is.
        if (auto* model = dynamic_cast<TChartZorvexAncestor*>(table.ChartModel())) {
            FillChartModelSeries(*model, &table, model->GetChartType(), &fOptions);
        }
    }

    // Puts the node where its kind belongs; a node no group takes is dropped.
    void Place(std::unique_ptr<TAnalysisTree> node) {
        // PlaceNode receives the pointer by reference. If no group takes the node, it is still
        // owned by this parameter and destroyed on return, so callers must not touch the node
        // after calling Place.
        Root().PlaceNode(node, -1);
    }

    // One frequency table per page and URL-parameter question; one per question group over the
    // members it lists.
    void AddQuestionTables() {
        TSurvey::TQuestionSources sources;
        sources.Pages = sources.UP = true;
        const std::unique_ptr<TQuestionCollec> questions = fSurvey.GetQuestionItems(sources);
        // Counts every entry, groups included, whether or not it ends up with a table.
        // SelectInReports compares this total with the number of questions and parameters a rubric
        // lists.
        fQuestionsSeen = questions->Count();
        for (int i = 0; i < questions->Count(); ++i) {
            auto* question = dynamic_cast<TQuestionItem*>(questions->ObjectAt(i));
            if (question != nullptr) {
                if (IsSingleQuestion(*question)) {
                    AddFrequencyTable(questions->KeyAt(i), *question);
                } else {
                    // Cascading drop-downs also arrive here, but AddGroupTable turns them away
                    // with its class check, so they get no table.
                    AddGroupTable(*question, *questions);
                }
            }
            Tick();
        }
    }

    void AddFrequencyTable(const std::string& key, TQuestionItem& source) {
        std::unique_ptr<TAnalysisQuestionItem> question = AnalysisQuestionOver(source);
        auto owned = std::make_unique<TAnalysisTreeFrequencyTable>();
        TAnalysisTreeFrequencyTable& node = *owned;
        node.ID = fSurvey.NewAnalysisTreeID();
        // Recorded before the node is placed, so the id may belong to a node the tree refuses.
        // FindNode copes with that by looking the id up in the tree.
        fNodeOfQuestion[key] = node.ID;
        TDynCrossTab& table = node.CrossTab();
        table.ListOpenAnswers = IsItemOfClass(&source, "TURLParamQuestionItem");
        // ListOpenAnswers is part of the test, so only URL-parameter questions can be numeric
        // here. A non-qualitative page question with a numeric value gives true && true && false
        // and is added as non-numeric; the same traits on a URL parameter give true.
        const bool numeric = !question->IsQualitative() && question->HasNumericValue() && table.ListOpenAnswers;
        // Read now because the question is moved into the table's axis on the next line.
        const std::string name = question->GetName();
        AddElement(table, table.XAxis(), std::move(question), numeric);
        table.SetName(name);
        table.Crossed = false;
        std::unique_ptr<TAnalysisTree> placed = std::move(owned);
        // On refusal, placed still owns the node and destroys it on return, so node and table must
        // not be used past this point. On success the tree owns the same object and both
        // references stay valid.
        if (Root().PlaceNode(placed, -1) == nullptr) {
            return;
        }
        table.SetSurvey(&fSurvey);
        node.BuildDefaultDataView(fSurvey, nullptr);
        ComputeNode(node);
        // Without a filter the chart stays as ComputeNode left it. With one, the kept setting is
        // looked up by the question's id text, not by the collection key used for fNodeOfQuestion.
        if (fFilter != nullptr) {
            ApplyChartSetting(table, KeptChartSetting(source.GetQuestionIdText()), false);
        }
        // Comes last, once the chart series have been filled from the computed table.
        table.ReleaseComputation();
    }

    void AddGroupTable(TQuestionItem& group, const TObjectCollection& questions) {
        const auto* list =
            dynamic_cast<const TQuestionIDListAttribute*>(group.Attributes().FindAttribute("TQuestionIDListAttribute"));
        // A group with no id list, or an empty one, gives no table at all.
        if (!IsItemOfClass(&group, "TGroupQuestionItem") || list == nullptr || list->L.empty()) {
            return;
        }
        // Rank groups differ twice: their members are added as numeric elements, and the table
        // gets a display type of its own below instead of a transposed question.
        const bool rank = IsItemOfClass(&group, "TRankQuestionItem");
        auto owned = std::make_unique<TAnalysisTreeFrequencyTable>();
        TAnalysisTreeFrequencyTable& node = *owned;
        TDynCrossTab& table = node.CrossTab();
        for (const std::string& id : list->L) {
            // Members are searched among the page and URL-parameter questions only. An id not
            // found there is skipped, and the others keep the order of the list.
            if (auto* member = dynamic_cast<TDrawingItem*>(questions.FindByKey(id))) {
                AddElement(table, table.XAxis(), AnalysisQuestionOver(*member), rank);
            }
        }
        table.GroupingObjectId = group.GetQuestionId();
        table.SetSurvey(&fSurvey);
        table.SetName(group.GetName());
        table.Crossed = true;
        table.SetGroupingObject(dynamic_cast<IGroupingObjectView*>(&group));
        node.BuildDefaultDataView(fSurvey, nullptr);
        node.ID = fSurvey.NewAnalysisTreeID();
        if (rank) {
            table.SetDisplayType(4, false, false);
        } else {
            table.BuildTransposedQuestion(&group);
        }
        // Must be the last step, since the node may be destroyed by it. Unlike the single-question
        // tables, this one is placed without a call to ComputeNode.
        Place(std::move(owned));
    }

    // A sub-group of the analysis-variables group holding one table per item; nullptr when there
    // are no items.
    TAnalysisTreeGroup* AddVariableTables(TAnalysisTreeGroup& variables, TQuestionCollec& items,
                                          const char* groupName) {
        if (items.Count() == 0) {
            return nullptr;
        }
        auto ownedGroup = TAnalysisTreeGroup::CreateNamed(fSurvey.NewAnalysisTreeID(), groupName, agkDashboardGroup);
        TAnalysisTreeGroup& group = *ownedGroup;
        // The heap object does not move when its ownership passes to the parent, so group stays
        // valid for the loop and for the pointer returned. That pointer does not own the group.
        variables.AddChild(std::move(ownedGroup));
        for (int i = 0; i < items.Count(); ++i) {
            auto* item = dynamic_cast<TDrawingItem*>(items.ObjectAt(i));
            if (item != nullptr) {
                AddVariableTable(group, items.KeyAt(i), *item);
            }
            Tick();
        }
        return &group;
    }

    // Follows AddFrequencyTable, except that the node goes straight into the given group, so there
    // is no refusal to handle, and open answers are always listed.
    void AddVariableTable(TAnalysisTreeGroup& group, const std::string& key, TDrawingItem& item) {
        std::unique_ptr<TAnalysisQuestionItem> question = AnalysisQuestionOver(item);
        auto owned = std::make_unique<TAnalysisTreeAnalysisVariables>();
        TAnalysisTreeAnalysisVariables& node = *owned;
        node.ID = fSurvey.NewAnalysisTreeID();
        fNodeOfQuestion[key] = node.ID;
        TDynCrossTab& table = node.CrossTab();
        table.ListOpenAnswers = true;
        // No condition on the item's class here: any non-qualitative question with a numeric value
        // is added as numeric.
        const bool numeric = !question->IsQualitative() && question->HasNumericValue();
        const std::string name = question->GetName();
        AddElement(table, table.XAxis(), std::move(question), numeric);
        table.SetName(name);
        table.Crossed = false;
        group.AddChild(std::move(owned));
        table.SetSurvey(&fSurvey);
        node.BuildDefaultDataView(fSurvey, nullptr);
        ComputeNode(node);
        if (fFilter != nullptr) {
            // An item that is not a TQuestionItem has no id text to search by. It gets no kept
            // setting, yet ApplyChartSetting still refills its series.
            const auto* source = dynamic_cast<const TQuestionItem*>(&item);
            ApplyChartSetting(table, source != nullptr ? KeptChartSetting(source->GetQuestionIdText()) : nullptr,
                              false);
        }
        table.ReleaseComputation();
    }

    // A data-view node holding a copy of each data view of the old filter.
    void AddFilterDataViews() {
        TObjectCollection& views = fFilter->DataViews();
        for (int i = 0; i < views.Count(); ++i) {
            if (const auto* view = dynamic_cast<const TDataView*>(views.ObjectAt(i))) {
                auto node = std::make_unique<TAnalysisTreeDataView>();
                node->ID = fSurvey.NewAnalysisTreeID();
                std::unique_ptr<TDataView> copy = view->Clone();
                // Taken before the copy is handed to the node, and used only if the node was
                // placed; otherwise the copy is destroyed together with the node.
                TDataView& held = *copy;
                node->SetDataView(std::move(copy));
                std::unique_ptr<TAnalysisTree> placed = std::move(node);
                if (Root().PlaceNode(placed, -1) != nullptr) {
                    held.BuildDataViewToDisplay(&fSurvey, nullptr, nullptr, false);
                }
            }
            Tick();
        }
    }

    // The question a dimension of a saved cross tab stands for: the campaign item for the
    // campaigns, the address-book item of a respondent field, else its own question.
    TDrawingItem* DimensionSource(const TCrossedItem& dimension) const {
        switch (dimension.Kind) {
        case 2:
            return fSurvey.GetDiffDataQuestion(11);
        case 3:
            // Address-book keys run four above the field number: field 2 is looked up under "6". A
            // key that is not found gives nullptr.
            return dynamic_cast<TDrawingItem*>(fSurvey.AddressBookItems().FindByKey(IntToStr(dimension.FieldNumber + 4)));
        default:
            // May be null; AddInteractiveTable then leaves that axis without an element.
            return dimension.QuestionItem;
        }
    }

    // An interactive table for each saved cross tab of the old filter, crossing its two dimensions.
    void AddFilterCrossTabs() {
        TObjectCollection& crossTabs = fFilter->CrossTabs();
        for (int i = 0; i < crossTabs.Count(); ++i) {
            if (auto* saved = dynamic_cast<TCrossTab*>(crossTabs.ObjectAt(i))) {
                AddInteractiveTable(*saved);
            }
            Tick();
        }
    }

    void AddInteractiveTable(TCrossTab& saved) {
        // Done before DimensionSource reads the dimensions. It acts on the filter's own cross tab,
        // not on a copy.
        saved.LinkToSurvey(&fSurvey, *fQuestions);
        auto owned = std::make_unique<TAnalysisTreeInteractiveTable>();
        TAnalysisTreeInteractiveTable& node = *owned;
        node.ID = fSurvey.NewAnalysisTreeID();
        fNodeOfCrossTab[saved.Id] = node.ID;
        TDynCrossTab& table = node.CrossTab();
        table.SetName(saved.Name);
        table.Crossed = true;
        // The first dimension goes on the X axis and the second on the Y axis. The loop treats
        // them alike, so swapping them here would transpose every table.
        const std::pair<const TCrossedItem*, TDynCrossTree*> dimensions[] = {{&saved.First, &table.XAxis()},
                                                                            {&saved.Second, &table.YAxis()}};
        for (const auto& [dimension, axis] : dimensions) {
            TDrawingItem* source = DimensionSource(*dimension);
            if (source == nullptr) {
                continue;
            }
            std::unique_ptr<TAnalysisQuestionItem> question = AnalysisQuestionOver(*source);
            const bool byValue = dimension->Kind == 4;
            const bool qualitative = question->IsQualitative();
            // Kind 4 makes the element numeric whatever the question is. Otherwise it is numeric
            // only when the question is not qualitative and has a numeric value: a qualitative
            // question of kind 0 gives false, and of kind 4 gives true.
            const bool numeric = qualitative ? byValue : question->HasNumericValue() || byValue;
            AddElement(table, *axis, std::move(question), numeric);
        }
        std::unique_ptr<TAnalysisTree> placed = std::move(owned);
        if (Root().PlaceNode(placed, -1) == nullptr) {
            return;
        }
        table.SetSurvey(&fSurvey);
        ComputeNode(node);
        // The setting comes from the saved cross tab itself rather than from KeptChartSetting, so
        // one is always applied. This is also the only caller that can ask for full bars.
        ApplyChartSetting(table, &saved.Graph, !saved.Graph.P);
        table.ReleaseComputation();
    }

    // The node of the key in the map, when the tree holds it.
    TAnalysisTree* FindNode(const std::map<std::string, int32_t>& map, const std::string& key) const {
        // Ids are noted before placement, so a known key may lead to an id absent from the tree.
        // Searching the tree each time avoids keeping pointers to destroyed nodes.
        const auto it = map.find(key);
        return it != map.end() ? Root().FindNodeById(it->second) : nullptr;
    }

    // The question-and-variable rubric of every report selects the nodes made for what it listed:
    // a whole group when it listed everything the group holds, the group as partly selected when
    // it listed some of it.
    void SelectInReports() {
        const int32_t questionsGroup = LastRootGroupId(agkFrequencyTables);
        const int32_t variablesGroup = LastRootGroupId(agkAnalysisVariables);
        const int32_t tablesGroup = LastRootGroupId(agkInteractiveTables);
        // Rekeyed by text so that selectListed can use one map type for cross tabs and questions
        // alike.
        std::map<std::string, int32_t> crossTabNodes;
        for (const auto& [id, node] : fNodeOfCrossTab) {
            crossTabNodes[IntToStr(id)] = node;
        }
        const int indicators = fSurvey.QuestionsNG().Count();
        const int variables = fSurvey.QuestionsCV().Count();
        const int savedTables = fFilter->CrossTabs().Count();

        TObjectCollection& reports = fSurvey.Reports();
        for (int r = 0; r < reports.Count(); ++r) {
            const auto* report = dynamic_cast<const TReport*>(reports.ObjectAt(r));
            auto* rubric = report != nullptr
                               ? dynamic_cast<TQuestionVariablesRubric*>(report->FindRubric("TQuestionVariablesRubric"))
                               : nullptr;
            if (rubric == nullptr) {
                continue;
            }
            // These are the rubric's own collections, so every Add below changes the report
            // directly.
            TObjectCollection& selected = rubric->AnalysisTreeNodes();
            TObjectCollection& partly = rubric->PartlySelectedGroups();
            // Keys with no node in the tree are passed over silently, but they still count in the
            // totals given to selectGroup.
            const auto selectListed = [&](const TObjectCollection& keys, const std::map<std::string, int32_t>& map) {
                for (int k = 0; k < keys.Count(); ++k) {
                    if (TAnalysisTree* node = FindNode(map, keys.KeyAt(k))) {
                        selected.Add(IntToStr(node->ID), node);
                    }
                }
            };
            // Compares counts, not ids. With 5 items in the group, 5 listed selects it whole and 2
            // listed marks it partly selected. With 0 items and 0 listed, neither happens, since
            // an empty group never counts as whole. Groups are entered by id only, with no object.
            const auto selectGroup = [&](int32_t groupId, int whole, int listed, bool some) {
                if (groupId == -1) {
                    return;
                }
                if (whole != 0 && whole == listed) {
                    selected.Add(IntToStr(groupId), nullptr);
                } else if (some) {
                    partly.Add(IntToStr(groupId), nullptr);
                }
            };
            const TObjectCollection& questionIds = rubric->QuestionIds();
            const TObjectCollection& parameterIds = rubric->URLParamIds();
            const TObjectCollection& indicatorIds = rubric->IndicatorIds();
            const TObjectCollection& variableIds = rubric->ComputedVariableIds();
            const TObjectCollection& crossTabIds = rubric->CrossTabIds();

            selectListed(questionIds, fNodeOfQuestion);
            selectListed(parameterIds, fNodeOfQuestion);
            // Questions and parameters share one group, so their counts are added: with 12
            // questions seen, 9 questions and 3 parameters listed select the whole group.
            selectGroup(questionsGroup, fQuestionsSeen, questionIds.Count() + parameterIds.Count(),
                        questionIds.Count() > 0 || parameterIds.Count() > 0);
            selectListed(indicatorIds, fNodeOfQuestion);
            selectGroup(fIndicatorGroup != nullptr ? fIndicatorGroup->ID : -1, indicators, indicatorIds.Count(),
                        indicatorIds.Count() > 0);
            selectListed(variableIds, fNodeOfQuestion);
            selectGroup(fCalculatedGroup != nullptr ? fCalculatedGroup->ID : -1, variables, variableIds.Count(),
                        variableIds.Count() > 0);
            selectListed(crossTabIds, crossTabNodes);
            // The parent of both sub-groups is whole only when both lists are complete. With 4
            // variables and 3 indicators, listing 4 and 2 gives 6 against 7: the variables'
            // sub-group is whole while the parent is only partly selected.
            selectGroup(variablesGroup, variables + indicators, indicatorIds.Count() + variableIds.Count(),
                        indicatorIds.Count() > 0 || variableIds.Count() > 0);
            selectGroup(tablesGroup, savedTables, crossTabIds.Count(), crossTabIds.Count() > 0);
        }
    }

    TSurvey& fSurvey;
    const std::function<void()>& fTick;
    TLinguisticOptions fOptions;
    // Filled at the start of Run and kept until the end, because each computed table is linked to
    // these same questions and answers.
    std::unique_ptr<TQuestionCollec> fQuestions;
    std::unique_ptr<TObjectCollection> fAnswers;
    // Stays empty; it only fills the collection argument that RelinkReferences expects.
    TObjectCollection fNoFiles{0};
    TAnalysisFilter* fFilter = nullptr;
    int fQuestionsSeen = 0;
    std::map<std::string, int32_t> fNodeOfQuestion; // question key -> its node's id
    std::map<int32_t, int32_t> fNodeOfCrossTab;     // saved cross tab id -> its node's id
    // Point into the survey's tree, which owns the groups. Each stays null when the root has no
    // analysis-variables group or the matching collection is empty.
    TAnalysisTreeGroup* fCalculatedGroup = nullptr;
    TAnalysisTreeGroup* fIndicatorGroup = nullptr;
};

} // namespace

void UpgradeSurveyModel(TSurvey& survey, int32_t version, const std::function<void()>& tick) {
    // An equal version counts as up to date: with 423 given, a survey at 422 is upgraded and one
    // at 423 is not. Survey.Version is not assigned here, so a second call builds the nodes again
    // unless it was raised in between.
    if (survey.Version >= version) {
        return;
    }
    TModelUpgrade(survey, tick).Run();
}

} // namespace oxbrow
