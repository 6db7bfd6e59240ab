// Survey-wide queries on the analysis tree and the application of downloaded visitor logs.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisTree.h"
#include "analysis/AnalysisTreeViews.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "items/QuestionItem.h"
#include "respondents/AnswerValues.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignMessages.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/ObjectArray.h"
#include "styling/AttributeList.h"
#include "styling/LogicAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/LogicPageViews.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "reporting/ReportVisitors.h"
#include "reporting/Reports.h"
#include "survey/Survey.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

namespace {

// Appends the pairs in source order without looking for duplicates; the target receives the same
// object pointers, not clones, so changing an item through the target changes the survey's own
// item.
void AddEntries(TObjectCollection& target, const TObjectCollection& source) {
    for (int i = 0; i < source.Count(); ++i) {
        target.Add(source.KeyAt(i), source.ObjectAt(i));
    }
}

// The items under their cached question ids.
void AddByQuestionId(TObjectCollection& target, const TObjectCollection& source) {
    for (int i = 0; i < source.Count(); ++i) {
        const auto* question = dynamic_cast<const IConditionQuestionItem*>(source.ObjectAt(i));
        // An object without the question interface keeps the key it had in its source, so no entry
        // is dropped for lack of an id.
        target.Add(question != nullptr ? IntToStr(question->GetQuestionID()) : source.KeyAt(i), source.ObjectAt(i));
    }
}

// A result indexed from the start; the index keeps the first pair of each key, so an id that two
// sources share finds the item of the earlier source.
std::unique_ptr<TObjectCollection> NewIndexedCollection() {
    return std::make_unique<TObjectCollection>(0, true, true, false);
}

} // namespace

// Switches on each source of survey items and leaves the analysis tree to the caller, because
// relinking needs the survey's items without the questions held by the tree.
TSurvey::TQuestionSources TSurvey::AllQuestionSources(bool withAnalysisTree) {
    TQuestionSources sources;
    sources.Pages = sources.NG = sources.UP = sources.CV = true;
    sources.AB = sources.DD = sources.ND = sources.LV = sources.CQ = true;
    sources.AnalysisTree = withAnalysisTree;
    return sources;
}

// Gathers the chosen sources into one indexed list. The order of the blocks below is also the
// precedence: when two sources share a key, a lookup finds the item added first, so a page
// question wins over an item with the same key from a later block. Moving a block changes which
// item such a lookup returns.
std::unique_ptr<TQuestionCollec> TSurvey::GetQuestionItems(const TQuestionSources& sources) const {
    auto questions = std::make_unique<TQuestionCollec>(0, true, true, false);
    if (sources.Pages) {
        const std::unique_ptr<TObjectCollection> pages = fLogicTree->GetPages(false, false);
        for (int p = 0; p < pages->Count(); ++p) {
            const auto* page = dynamic_cast<const ILogicPageItem*>(pages->ObjectAt(p));
            if (page == nullptr) {
                continue;
            }
            // Each page is collected and sorted on its own before it is appended, so page order
            // outranks position: a question at top 500 of the first page still precedes one at top
            // 20 of the second.
            TObjectCollection own(0);
            page->CollectQuestions(own, sources.OwnAnswersOnly);
            own.CustomSort([](const TObjectCollection& list, int first, int second) {
                const auto* a = dynamic_cast<const TDrawingItem*>(list.ObjectAt(first));
                const auto* b = dynamic_cast<const TDrawingItem*>(list.ObjectAt(second));
                return a != nullptr && b != nullptr ? CompareDrawingItemPosition(*a, *b) : 0;
            });
            AddEntries(*questions, own);
        }
    }
    if (sources.NG) {
        AddEntries(*questions, *fQuestionsNG);
    }
    if (sources.UP) {
        AddEntries(*questions, *fQuestionsUP);
    }
    if (sources.CV) {
        AddEntries(*questions, *fQuestionsCV);
    }
    // This source and the next are entered by question id, not by their stored keys, so that their
    // items can be looked up with the same kind of key as the other questions.
    if (sources.AB) {
        AddByQuestionId(*questions, *fAddressBookItems);
    }
    if (sources.DD) {
        AddByQuestionId(*questions, *fDiffDataItems);
    }
    if (sources.ND) {
        AddEntries(*questions, *fAnalysisItems);
    }
    if (sources.LV) {
        AddEntries(*questions, *fRecodedItems);
    }
    if (sources.CQ) {
        AddEntries(*questions, *fComputedItems);
    }
    // The tree comes last, so a question of the tree never hides a survey item with the same key.
    if (sources.AnalysisTree) {
        AddEntries(*questions, *GetAnalysisTreeQuestions());
    }
    return questions;
}

// Joins the answers in question order; an answer id that occurs under two questions resolves to
// the answer of the earlier one.
std::unique_ptr<TObjectCollection> TSurvey::GetAnswerItemsOfQuestions(const TObjectCollection& questions) {
    std::unique_ptr<TObjectCollection> answers = NewIndexedCollection();
    for (int i = 0; i < questions.Count(); ++i) {
        TModelObject* object = questions.ObjectAt(i);
        // A null entry ends the whole walk, whereas an object without the question view is merely
        // passed over.
        if (object == nullptr) {
            break;
        }
        if (const auto* question = dynamic_cast<const IAnalysisQuestionView*>(object)) {
            AddEntries(*answers, *question->GetAnswers());
        }
    }
    return answers;
}

std::unique_ptr<TObjectCollection> TSurvey::GetAllAnswerItems(bool withAnalysisTree) const {
    return GetAnswerItemsOfQuestions(*GetQuestionItems(AllQuestionSources(withAnalysisTree)));
}

// Scans the direct children of each question in list order and returns the first match, or null
// when there is none. Deeper descendants are not searched.
TDrawingItem* TSurvey::FindAnswerItemByID(const TObjectCollection& questions, int32_t answerId) {
    for (int i = 0; i < questions.Count(); ++i) {
        const auto* question = dynamic_cast<const TDrawingItem*>(questions.ObjectAt(i));
        if (question == nullptr) {
            continue;
        }
        for (int c = 0; c < question->ChildCount(); ++c) {
            TDrawingItem* child = question->GetChild(c);
            const auto* answer = dynamic_cast<const IAnswerIdView*>(child);
            // The id alone is not enough: the child must also be of the answer class, so another
            // kind of child that exposes the same id is passed over.
            if (answer != nullptr && IsItemOfClass(child, "TAnswerItem") && answer->GetAnswerId() == answerId) {
                return child;
            }
        }
    }
    return nullptr;
}

// Filters the list by class and keeps its order and keys; URL parameters are counted here along
// with the two computed classes.
std::unique_ptr<TObjectCollection> TSurvey::GetComputedQuestionItems(const TObjectCollection& questions) {
    std::unique_ptr<TObjectCollection> computed = NewIndexedCollection();
    for (int i = 0; i < questions.Count(); ++i) {
        const auto* item = dynamic_cast<const TDrawingItem*>(questions.ObjectAt(i));
        if (IsItemOfClass(item, "TComputedNumericQuestionItem") || IsItemOfClass(item, "TComputedVariableQuestionItem") ||
            IsItemOfClass(item, "TURLParamQuestionItem")) {
            computed->Add(questions.KeyAt(i), questions.ObjectAt(i));
        }
    }
    return computed;
}

// Orders items as they are read: by top edge, then by left edge. An item at top 10, left 200 comes
// before one at top 30, left 5, and equal corners give 0. The result is -1, 0 or 1, as the sorts
// of page questions and of answers expect.
int TSurvey::CompareDrawingItemPosition(const TDrawingItem& a, const TDrawingItem& b) {
    const TDrawingItem* first = &a;
    const TDrawingItem* second = &b;
    // Two invisible items under different parents compare as their parents: a loop up the trees.
    for (;;) {
        const bool firstVisible = first->IsVisible();
        const bool secondVisible = second->IsVisible();
        if (firstVisible && secondVisible) {
            const TRect r1 = first->GetAbsoluteRectInsideBorder();
            const TRect r2 = second->GetAbsoluteRectInsideBorder();
            if (r1.Top != r2.Top) {
                return r1.Top < r2.Top ? -1 : 1;
            }
            if (r1.Left != r2.Left) {
                return r1.Left < r2.Left ? -1 : 1;
            }
            return 0;
        }
        // With only one of the two visible, the invisible one goes first, whatever its rectangle
        // or parent.
        if (!firstVisible && secondVisible) {
            return -1;
        }
        if (firstVisible && !secondVisible) {
            return 1;
        }
        const TDrawingItem* firstParent = first->GetParent();
        const TDrawingItem* secondParent = second->GetParent();
        // Reaching the top of either tree without a decision counts as a tie; this also ends the
        // loop, since each round climbs one level.
        if (firstParent == nullptr || secondParent == nullptr) {
            return 0;
        }
        // Hidden siblings have no useful position to compare, so their order among the parent's
        // children decides.
        if (firstParent == secondParent) {
            const int p1 = firstParent->IndexOfChild(first);
            const int p2 = firstParent->IndexOfChild(second);
            return p1 < p2 ? -1 : p1 > p2 ? 1 : 0;
        }
        // The next round tests the parents afresh: two hidden items inside visible groups are
        // ordered by the rectangles of those groups.
        first = firstParent;
        second = secondParent;
    }
}

// Points stored question references at the current items by looking up their keys. With
// keepMissing set, a reference whose key is not found keeps its old pointer; otherwise it is
// removed or set to null, depending on the list.
void TSurvey::RelinkQuestionReferences(bool keepMissing) {
    ReleaseItemTables();
    // The tree's own questions are left out of the lookup, because the tree is itself relinked
    // against this list at the end.
    TQuestionSources sources = AllQuestionSources(false);
    const std::unique_ptr<TQuestionCollec> questions = GetQuestionItems(sources);
    const auto relink = [&](TObjectCollection& items, bool deleteMissing) {
        for (int i = 0; i < items.Count(); ++i) {
            auto* view = dynamic_cast<IAnalysisSourcesView*>(items.ObjectAt(i));
            if (view == nullptr) {
                continue;
            }
            TObjectCollection& list = view->SourceQuestions();
            // Runs backwards because entries may be deleted on the way: deleting index 1 of three
            // moves the last entry to index 1, and that entry has already been handled.
            for (int s = list.Count() - 1; s >= 0; --s) {
                TModelObject* current = questions->FindByKey(list.KeyAt(s));
                if (current != nullptr) {
                    list.ReplaceAt(s, current);
                } else if (!keepMissing) {
                    if (deleteMissing) {
                        list.Delete(s);
                    } else {
                        list.ReplaceAt(s, nullptr);
                    }
                }
            }
        }
    };
    // The two lists treat a lost source differently. With sources 10, 20, 30 and question 20 gone,
    // an analysis item is left with 10, 30, while a recoded item keeps 10, null, 30, so its
    // remaining sources stay at their positions.
    relink(*fAnalysisItems, true);
    relink(*fRecodedItems, false);
    fAnalysisTree->RelinkReferences(*questions, *fIndividualAnswersFiles, keepMissing);
}

// Rebuilds the table of numeric codes for the page questions and hands it to the campaigns. Only
// questions with a numeric value and a coded attribute contribute.
void TSurvey::BuildAnswerCodeTable() {
    fAnswerCodeTable.reset();
    TQuestionSources pagesOnly;
    pagesOnly.Pages = true;
    const std::unique_ptr<TQuestionCollec> questions = GetQuestionItems(pagesOnly);
    auto table = std::make_unique<TObjectArray>(questions->Count(), 10, true, false);
    for (int i = 0; i < questions->Count(); ++i) {
        const auto* item = dynamic_cast<const TDrawingItem*>(questions->ObjectAt(i));
        const auto* question = dynamic_cast<const IConditionQuestionItem*>(item);
        if (item == nullptr || question == nullptr || !question->HasNumericValue()) {
            continue;
        }
        const auto* coded =
            dynamic_cast<const TQuestionCodedAttribute*>(item->Attributes().FindAttribute("TQuestionCodedAttribute"));
        if (coded == nullptr) {
            continue;
        }
        for (int c = 0; c < item->ChildCount(); ++c) {
            const auto* answer = dynamic_cast<const IAnswerIdView*>(item->GetChild(c));
            // An answer without a code gets no entry, so a missing key stays distinct from a code
            // of 0.
            if (answer != nullptr && coded->HasCode(answer->GetAnswerId())) {
                table->Add(answer->GetAnswerId(), new TDoubleVal(coded->GetCode(answer->GetAnswerId())), false);
            }
        }
        // The code held under -1 belongs to the question as a whole and is stored under the
        // negated question id: for question 10 it goes under -10, apart from the positive answer
        // ids in the same table.
        if (coded->HasCode(-1)) {
            table->Add(-question->GetQuestionID(), new TDoubleVal(coded->GetCode(-1)), false);
        }
    }
    fAnswerCodeTable = std::move(table);
    // Campaigns receive a plain pointer to the table the survey holds. The reset at the start
    // dropped the previous table, so every rebuild must end by giving them the new one.
    for (int i = 0; i < fCampaigns->Count(); ++i) {
        if (auto* campaign = dynamic_cast<TCampaign*>(fCampaigns->ObjectAt(i))) {
            campaign->SetAnswerCodeTable(fAnswerCodeTable.get());
            campaign->SetSurvey(this);
        }
    }
}

// Replaces a null result with an empty list, so callers can dereference it without a check.
std::unique_ptr<TObjectCollection> TSurvey::GetAnalysisTreeQuestions() const {
    std::unique_ptr<TObjectCollection> questions = fAnalysisTree->GetQuestionItems();
    return questions != nullptr ? std::move(questions) : std::make_unique<TObjectCollection>(0);
}

// Walks the tree depth first with an explicit stack, each entry holding a node and the index of
// its next child. A parent is listed before its children: a root over A, which holds B, and then C
// yields A, B, C. The root itself is not tested.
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
        // The index is advanced before the child is pushed, since pushing can reallocate the stack
        // and invalidate the references to its top entry.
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
        // Descends whether or not the child was collected, so wanted nodes inside unwanted groups
        // are still reached.
        stack.emplace_back(child, 0);
    }
    return nodes;
}

// Replays the entries in log order on the visitor list of the report or dashboard each one names.
// The log is not const because inserted and updated visitors are moved out of their entries.
void TSurvey::ApplyReportVisitorLogs(TLogReportVisitorCollection& log) {
    for (int i = 0; i < log.Count(); ++i) {
        TLogReportVisitor* entry = log.EntryAt(i);
        if (entry == nullptr) {
            continue;
        }
        const std::string target = IntToStr(entry->TargetID);
        TObjectCollection* visitors = nullptr;
        // A report takes precedence over a dashboard with the same id. If the report has no
        // dynamic rubric, the entry is skipped and no dashboard is tried.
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
            // An insert for a visitor already listed changes nothing, so replaying it does not
            // create a duplicate or overwrite newer data.
            if (position < 0 && entry->Visitor() != nullptr) {
                visitors->Add(key, entry->TakeVisitor().release());
            }
            break;
        case rvlUpdate:
            // An update replaces the visitor in place, keeping its position, and never adds one
            // that is absent.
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

// ---- Answers in page order, layouts and downloaded status logs ----

namespace oxbrow {

// Returns the answers in reading order under their original keys; an item that is not a question
// gives an empty list.
std::unique_ptr<TObjectCollection> TSurvey::GetSortedAnswerItems(const TDrawingItem& question, bool codesOnly) {
    std::unique_ptr<TObjectCollection> sorted = NewIndexedCollection();
    const auto* item = dynamic_cast<const TQuestionItem*>(&question);
    if (item == nullptr) {
        return sorted;
    }
    const std::unique_ptr<TObjectCollection> answers = item->GetAnswers(codesOnly);
    // Sorts positions instead of the answers themselves, so that each key stays with its object
    // when the result is filled.
    std::vector<int> order(static_cast<size_t>(answers->Count()));
    for (int i = 0; i < answers->Count(); ++i) {
        order[static_cast<size_t>(i)] = i;
    }
    // A pair with an object that is not a drawing item counts as equal, and the stable sort leaves
    // equal answers in their original order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto* first = dynamic_cast<const TDrawingItem*>(answers->ObjectAt(a));
        const auto* second = dynamic_cast<const TDrawingItem*>(answers->ObjectAt(b));
        return first != nullptr && second != nullptr && CompareDrawingItemPosition(*first, *second) < 0;
    });
    for (int position : order) {
        sorted->Add(answers->KeyAt(position), answers->ObjectAt(position));
    }
    return sorted;
}

// Prepares each page once per survey language and then the campaign mails. Skipping the pages, or
// having no languages, leaves out only the first part; the progress flag and the mails are still
// updated.
void TSurvey::UpdateItemLayouts(TCanvas* canvas, bool skipPages) {
    if (!skipPages && fLanguages->Languages().Count() > 0) {
        const std::string fallback = fLanguages->GetDefaultLanguageKey();
        const std::unique_ptr<TObjectCollection> pages = fLogicTree->GetPages(true, false);
        for (int p = 0; p < pages->Count(); ++p) {
            auto* page = dynamic_cast<TDrawingItem*>(pages->ObjectAt(p));
            for (int l = 0; page != nullptr && l < fLanguages->Languages().Count(); ++l) {
                page->PrepareTree(canvas, fLanguages->Languages().KeyAt(l), fallback, false, false);
            }
        }
    }
    fLogicTree->UpdateProgressFlag();
    for (int c = 0; c < fCampaigns->Count(); ++c) {
        auto* campaign = dynamic_cast<TCampaign*>(fCampaigns->ObjectAt(c));
        // Covers mail kinds 0 to 2; a kind without a body page is skipped.
        for (int kind = 0; campaign != nullptr && kind < 3; ++kind) {
            if (TDrawingItem* body = campaign->EMail(kind).BodyPage()) {
                body->PrepareTree(canvas, "xx", "xx", true, false);
            }
        }
    }
}

// Each log list is keyed by campaign. Changes for a campaign the survey does not hold are passed
// over, and the rest are applied by the campaign itself, which receives the callbacks and the
// replaced statuses unchanged.
void TSurvey::ApplyRespondentStatusLogs(const TLogRespondentStatusCollection& logs,
                                        const TStatusInsertDeleteCallback& onInsertDelete,
                                        const TStatusChangeCallback& onChange, TCampaignStatuses* replaced) {
    for (int i = 0; i < logs.Count(); ++i) {
        auto* campaign = dynamic_cast<TCampaign*>(fCampaigns->FindByKey(logs.KeyAt(i)));
        const TObjectCollection* changes = logs.CampaignListAt(i);
        if (campaign != nullptr && changes != nullptr) {
            campaign->ApplyRespondentStatusChanges(*changes, onInsertDelete, onChange, replaced);
        }
    }
}

} // namespace oxbrow
