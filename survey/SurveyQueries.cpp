// Survey-wide queries on the analysis tree and the application of downloaded visitor logs.
#include <memory>
#include <utility>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisTree.h"
#include "reporting/ReportVisitors.h"
#include "reporting/Reports.h"
#include "survey/Survey.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

std::unique_ptr<TObjectCollection> TSurvey::GetAnalysisTreeQuestions() const {
    std::unique_ptr<TObjectCollection> questions = fAnalysisTree->GetQuestionItems();
    return questions != nullptr ? std::move(questions) : std::make_unique<TObjectCollection>(0);
}

std::unique_ptr<TObjectCollection> TSurvey::CollectAnalysisTreeNodes(bool dataViews, bool frequencyTables,
                                                                     bool analysisVariables,
                                                                     bool interactiveTables) const {
    auto nodes = std::make_unique<TObjectCollection>(0);
    std::vector<std::pair<const TAnalysisTree*, int>> stack{{fAnalysisTree.get(), 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        TAnalysisTree* child = node->NodeAt(next++);
        if (child == nullptr) {
            continue;
        }
        const int kind = child->AcceptingKind();
        if ((dataViews && kind == agkDataViews) || (frequencyTables && kind == agkFrequencyTables) ||
            (analysisVariables && kind == agkAnalysisVariables) ||
            (interactiveTables && kind == agkInteractiveTables)) {
            nodes->Add(IntToStr(child->ID), child);
        }
        stack.emplace_back(child, 0);
    }
    return nodes;
}

void TSurvey::ApplyReportVisitorLogs(TLogReportVisitorCollection& log) {
    for (int i = 0; i < log.Count(); ++i) {
        TLogReportVisitor* entry = log.EntryAt(i);
        if (entry == nullptr) {
            continue;
        }
        const std::string target = IntToStr(entry->TargetID);
        TObjectCollection* visitors = nullptr;
        if (const auto* report = dynamic_cast<const THTMLReport*>(fReports->FindByKey(target))) {
            if (TReportDynRubric* rubric = report->DynRubric()) {
                visitors = &rubric->Visitors();
            }
        } else if (fReports->FindByKey(target) == nullptr) {
            if (auto* dashboard = dynamic_cast<IDashboardVisitorsView*>(fDashboards->FindByKey(target))) {
                visitors = &dashboard->Visitors();
            }
        }
        if (visitors == nullptr) {
            continue;
        }
        const std::string key = IntToStr(entry->VisitorID);
        const int position = visitors->IndexOf(key);
        switch (entry->Kind) {
        case rvlInsert:
            if (position < 0 && entry->Visitor() != nullptr) {
                visitors->Add(key, entry->TakeVisitor().release());
            }
            break;
        case rvlUpdate:
            if (position >= 0 && entry->Visitor() != nullptr) {
                visitors->ReplaceAt(position, entry->TakeVisitor().release());
            }
            break;
        case rvlDelete:
            if (position >= 0) {
                visitors->Delete(position);
            }
            break;
        default:
            break;
        }
    }
}

} // namespace oxbrow
