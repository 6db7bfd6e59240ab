// Respondent selection: the respondents that pass every analysis filter of a sequence, with the
// shown-only restriction, and the number of respondents a cross tab is computed on.
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/ParallelWork.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisFiltersSequence.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/CrossTabViews.h"
#include "analysis/DynamicCrossTab.h"
#include "items/AnalysisSourceDepth.h"
#include "items/DrawingItem.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/EntryMemory.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "survey/ExpressionContext.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

namespace {

// The question was put to the respondent: an analysis question when one of its sources was, a
// question that is not rendered always, any other when its id is among the status's AQ.
bool WasShownItself(const TDrawingItem& question, const TRespondentStatus& status) {
    if (!question.IsRendered()) {
        return true;
    }
    const auto* item = dynamic_cast<const IConditionQuestionItem*>(&question);
    if (item == nullptr) {
        return false;
    }
    const std::string id = IntToStr(item->GetQuestionID());
    const TStringList& seen = status.AnsweredQuestions;
    return std::find(seen.begin(), seen.end(), id) != seen.end();
}

// The sources of analysis questions are followed level by level, each item once and no deeper
// than MaxSourceDepth, so that sources shared by many questions or naming each other in stored
// data cost one look each.
bool WasShown(const TDrawingItem* question, const TRespondentStatus& status) {
    std::vector<const TDrawingItem*> level{question};
    std::unordered_set<const TDrawingItem*> visited{question};
    for (int depth = 0; depth <= MaxSourceDepth && !level.empty(); ++depth) {
        std::vector<const TDrawingItem*> next;
        for (const TDrawingItem* item : level) {
            if (item == nullptr) {
                continue;
            }
            if (!IsItemOfClass(item, "TAnalysisQuestionItem")) {
                if (WasShownItself(*item, status)) {
                    return true;
                }
                continue;
            }
            const auto* variable = dynamic_cast<const IAnalysisVariableView*>(item);
            for (int i = 0; variable != nullptr && i < variable->SourceCount(); ++i) {
                const TDrawingItem* source = variable->GetSource(i);
                if (visited.insert(source).second) {
                    next.push_back(source);
                }
            }
        }
        level = std::move(next);
    }
    return false;
}

// The question the shown-only restriction checks: the given analysis question, else the survey's
// question of that id; nullptr when no check applies.
const TDrawingItem* QuestionToCheck(const TSurvey& survey, bool shownOnly, int32_t questionId,
                                    const TDrawingItem* analysisQuestion,
                                    std::unique_ptr<TQuestionCollec>& questions) {
    if (!shownOnly || questionId == -1) {
        return nullptr;
    }
    if (analysisQuestion != nullptr) {
        return analysisQuestion;
    }
    questions = survey.GetQuestionItems(TSurvey::AllQuestionSources(true));
    return dynamic_cast<const TDrawingItem*>(questions->FindByKey(IntToStr(questionId)));
}

// The question and answer items a filter evaluates its condition with, made once per selection
// and only when a filter must select again.
class TFilterItems {
public:
    explicit TFilterItems(const TSurvey& survey) : fSurvey(survey) {}

    void Select(TAnalysisFilter& filter) {
        if (!filter.NeedsSelection) {
            return;
        }
        if (fQuestions == nullptr) {
            fQuestions = fSurvey.GetQuestionItems(TSurvey::AllQuestionSources(false));
            fAnswers = TSurvey::GetAnswerItemsOfQuestions(*fQuestions);
        }
        filter.SelectRespondents(fQuestions.get(), fAnswers.get(), false, false);
    }

private:
    const TSurvey& fSurvey;
    std::unique_ptr<TQuestionCollec> fQuestions;
    std::unique_ptr<TObjectCollection> fAnswers;
};

// An array of entries filled in place (not zeroed first), in kept entry memory.
template <class T> class TFilledEntries {
public:
    explicit TFilledEntries(size_t count) : fData(TEntryAllocator<T>().allocate(count)), fCount(count) {}
    ~TFilledEntries() { TEntryAllocator<T>().deallocate(fData, fCount); }
    TFilledEntries(const TFilledEntries&) = delete;
    TFilledEntries& operator=(const TFilledEntries&) = delete;
    T* Data() const { return fData; }
    T& operator[](size_t i) const { return fData[i]; }

private:
    T* fData;
    size_t fCount;
};

// The campaigns' status collections and where each one's statuses begin among all of them, when
// every collection is a campaign's own (statuses only); else none.
struct TStatusSources {
    std::vector<const TObjectCollection*> Collections;
    std::vector<size_t> Starts; // one more than Collections: the last is the count of all
};

TStatusSources OwnStatusCollections(const TSurvey& survey) {
    TStatusSources sources;
    sources.Collections = survey.RespondentStatusCollections();
    size_t start = 0;
    for (const TObjectCollection* own : sources.Collections) {
        if (dynamic_cast<const TCampaignStatuses*>(own) == nullptr) {
            return {};
        }
        sources.Starts.push_back(start);
        start += static_cast<size_t>(own->Count());
    }
    sources.Starts.push_back(start);
    return sources;
}

// Every respondent status of every campaign, grouped by campaign id.
std::unique_ptr<TCampaignRSArray> AllStatusesArray(const TSurvey& survey) {
    // Campaigns' own collections are read in place; others (which may hold other objects) through
    // the checked list of their statuses.
    const TStatusSources sources = OwnStatusCollections(survey);
    const bool own = !sources.Starts.empty();
    const std::vector<TRespondentStatus*> checked = own ? std::vector<TRespondentStatus*>()
                                                        : survey.GetAllRespondentStatuses();
    const size_t count = own ? sources.Starts.back() : checked.size();
    // Each status's campaign id and id, read once: over many statuses the reading (one status after
    // another in memory, the next ones fetched ahead) is shared out over several threads.
    TFilledEntries<int32_t> campaigns(count);
    TFilledEntries<int32_t> keys(count);
    TFilledEntries<TModelObject*> objects(count);
    const auto take = [&](size_t i, TRespondentStatus* status) {
        campaigns[i] = status->CampaignID;
        keys[i] = status->GetID();
        objects[i] = status;
    };
    constexpr size_t Ahead = 16;
    const auto read = [&](size_t from, size_t to) {
        if (!own) {
            for (size_t i = from; i < to; ++i) {
                if (i + Ahead < to) {
                    __builtin_prefetch(checked[i + Ahead]);
                }
                take(i, checked[i]);
            }
            return;
        }
        size_t c = static_cast<size_t>(std::upper_bound(sources.Starts.begin(), sources.Starts.end(), from) -
                                       sources.Starts.begin()) - 1;
        for (size_t i = from; i < to; ++c) {
            const TObjectCollection& statuses = *sources.Collections[c];
            const size_t start = sources.Starts[c];
            const size_t end = std::min(to, sources.Starts[c + 1]);
            for (; i < end; ++i) {
                if (i + Ahead < end) {
                    __builtin_prefetch(statuses.ObjectAt(static_cast<int>(i + Ahead - start)));
                }
                take(i, static_cast<TRespondentStatus*>(statuses.ObjectAt(static_cast<int>(i - start))));
            }
        }
    };
    ParallelRanges(count, 32768, read);
    // A run of statuses of one campaign goes in at once.
    auto all = std::make_unique<TCampaignRSArray>(10, false, false);
    size_t run = 0;
    for (size_t i = 1; i <= count; ++i) {
        if (i == count || campaigns[i] != campaigns[run]) {
            all->AddEntries(campaigns[run], keys.Data() + run, objects.Data() + run, static_cast<int>(i - run));
            run = i;
        }
    }
    return all;
}

// The number of respondent statuses of every campaign.
int CountAllStatuses(const TSurvey& survey) {
    const TStatusSources sources = OwnStatusCollections(survey);
    return static_cast<int>(!sources.Starts.empty() ? sources.Starts.back()
                                                     : survey.GetAllRespondentStatuses().size());
}

// The single source question of an element's variable, or nullptr.
const TDrawingItem* SingleSource(const TDynCrossElement* element) {
    const IAnalysisVariableView* variable = element != nullptr ? element->VariableView() : nullptr;
    return variable != nullptr && variable->SourceCount() == 1 ? variable->GetSource(0) : nullptr;
}

int32_t QuestionIdOf(const TDrawingItem* item) {
    const auto* question = dynamic_cast<const IConditionQuestionItem*>(item);
    return question != nullptr ? question->GetQuestionID() : -1;
}

} // namespace

namespace {

// The sets of a sequence's filters in ascending order of size (equal sizes keep their sequence
// order), and whether one of the filters counts unseen answers as empty.
struct TFilterSets {
    std::vector<std::unique_ptr<TCampaignRSArray>> Sets;
    bool ShownOnly = false;
};

TFilterSets CollectFilterSets(const TSurvey& survey, const TObjectCollection& sequence) {
    TFilterItems items(survey);
    TFilterSets result;
    std::vector<std::unique_ptr<TCampaignRSArray>>& sets = result.Sets;
    for (int i = 0; i < sequence.Count(); ++i) {
        auto* filter = dynamic_cast<TAnalysisFilter*>(sequence.ObjectAt(i));
        if (filter == nullptr) {
            continue;
        }
        items.Select(*filter);
        const TObjectCollection* selection = filter->Selection();
        if (selection == nullptr) {
            continue;
        }
        auto set = std::make_unique<TCampaignRSArray>(10, false, false);
        for (int s = 0; s < selection->Count(); ++s) {
            if (auto* status = dynamic_cast<TRespondentStatus*>(selection->ObjectAt(s))) {
                set->Add(status->CampaignID, status->GetID(), false, status);
            }
        }
        result.ShownOnly = result.ShownOnly || filter->DisplayedOnly;
        const int size = set->GetTotalCount();
        const auto larger = std::find_if(sets.begin(), sets.end(), [size](const auto& held) {
            return held->GetTotalCount() > size;
        });
        sets.insert(larger, std::move(set));
    }
    return result;
}

// The respondents of the smallest set that every other set holds, with the shown-only check.
std::unique_ptr<TCampaignRSArray> IntersectFilterSets(const TSurvey& survey, TFilterSets& filters,
                                                      int32_t questionId, const TDrawingItem* analysisQuestion) {
    std::vector<std::unique_ptr<TCampaignRSArray>>& sets = filters.Sets;
    for (const auto& set : sets) {
        set->Sort();
    }
    std::unique_ptr<TQuestionCollec> questions;
    const TDrawingItem* question = QuestionToCheck(survey, filters.ShownOnly, questionId, analysisQuestion, questions);

    TCampaignRSArray& smallest = *sets.front();
    auto result = std::make_unique<TCampaignRSArray>(smallest.GetCampaignCount(), false, false);
    for (int n = 0;; ++n) {
        auto* status = static_cast<TRespondentStatus*>(smallest.GetByFlatIndex(n));
        if (status == nullptr) {
            break;
        }
        if (question != nullptr && !WasShown(question, *status)) {
            continue;
        }
        const bool inEvery = std::all_of(sets.begin() + 1, sets.end(), [status](const auto& other) {
            return other->Contains(status->CampaignID, status->GetID());
        });
        if (inEvery) {
            result->Add(status->CampaignID, status->GetID(), false, status);
        }
    }
    return result;
}

} // namespace

std::unique_ptr<TCampaignRSArray> TSurvey::SelectRespondentArray(const TObjectCollection& sequence,
                                                                 int32_t questionId,
                                                                 const TDrawingItem* analysisQuestion) {
    TFilterSets filters = CollectFilterSets(*this, sequence);
    if (filters.Sets.empty()) {
        if (fAllStatusesHolds == 0) {
            return AllStatusesArray(*this);
        }
        if (fAllStatuses == nullptr) {
            fAllStatuses = AllStatusesArray(*this);
        }
        return CopyRespondentSet(fAllStatuses.get());
    }
    return IntersectFilterSets(*this, filters, questionId, analysisQuestion);
}

void TSurvey::HoldAllStatusesSelection(bool hold) {
    fAllStatusesHolds = std::max(0, fAllStatusesHolds + (hold ? 1 : -1));
    if (fAllStatusesHolds == 0) {
        fAllStatuses.reset();
    }
}

std::unique_ptr<TObjectCollection> TSurvey::SelectRespondents(const TObjectCollection& filters, int32_t questionId,
                                                              const TDrawingItem* analysisQuestion) {
    TFilterItems items(*this);
    bool shownOnly = false;
    // The filters' selections in ascending order of size, each with the index it had before.
    struct TSelection {
        TObjectCollection* List;
        bool HadIndex;
    };
    std::vector<TSelection> selections;
    for (int i = 0; i < filters.Count(); ++i) {
        auto* filter = dynamic_cast<TAnalysisFilter*>(filters.ObjectAt(i));
        if (filter == nullptr) {
            continue;
        }
        items.Select(*filter);
        // The selection stays the filter's; only its index is built here, and dropped again.
        auto* selection = const_cast<TObjectCollection*>(filter->Selection());
        if (selection == nullptr) {
            continue;
        }
        const bool hadIndex = selection->HasIndex();
        if (!hadIndex) {
            selection->BuildIndex(false);
        }
        shownOnly = shownOnly || filter->DisplayedOnly;
        const int size = selection->Count();
        const auto larger = std::find_if(selections.begin(), selections.end(),
                                         [size](const TSelection& held) { return held.List->Count() > size; });
        selections.insert(larger, TSelection{selection, hadIndex});
    }

    auto result = std::make_unique<TObjectCollection>(0, true, true, false);
    if (selections.empty()) {
        for (TRespondentStatus* status : GetAllRespondentStatuses()) {
            result->Add(IntToStr(status->CampaignID) + "_" + status->GetIDText(), status);
        }
        return result;
    }
    std::unique_ptr<TQuestionCollec> questions;
    const TDrawingItem* question = QuestionToCheck(*this, shownOnly, questionId, analysisQuestion, questions);
    const TObjectCollection& smallest = *selections.front().List;
    for (int i = 0; i < smallest.Count(); ++i) {
        const std::string& key = smallest.KeyAt(i);
        auto* status = dynamic_cast<TRespondentStatus*>(smallest.FindByKey(key));
        if (status == nullptr || result->ContainsKey(key)) {
            continue;
        }
        if (question != nullptr && !WasShown(question, *status)) {
            continue;
        }
        const bool inEvery = std::all_of(selections.begin() + 1, selections.end(),
                                         [&key](const TSelection& other) { return other.List->ContainsKey(key); });
        if (inEvery) {
            result->Add(key, status);
        }
    }
    for (const TSelection& selection : selections) {
        if (!selection.HadIndex) {
            selection.List->DropIndex();
        }
    }
    return result;
}

std::unique_ptr<TObjectCollection> TSurvey::SelectRespondentsByFilterIDs(const std::vector<int32_t>& ids,
                                                                         int32_t questionId,
                                                                         TAnalysisFilter* extraFilter,
                                                                         const TDrawingItem* analysisQuestion) {
    TObjectCollection filters(0);
    for (int32_t id : ids) {
        std::string key = IntToStr(id);
        if (TModelObject* filter = fAnalysisFilters->FindByKey(key)) {
            filters.Add(std::move(key), filter);
        }
    }
    if (extraFilter != nullptr) {
        filters.Add("-1", extraFilter);
    }
    return SelectRespondents(filters, questionId, analysisQuestion);
}

int TSurvey::CountCrossTabRespondents(const TDynCrossTab* crossTab, const TDynCrossElement* element,
                                      TModelObject* extraFilter, int32_t dynamicFilterId, bool dynamic,
                                      int32_t filterId) {
    // Only counted: with no filter set, every status counts and no set is made.
    const auto count = [this](const TObjectCollection& sequence, int32_t questionId) {
        TFilterSets filters = CollectFilterSets(*this, sequence);
        if (filters.Sets.empty()) {
            return fAllStatuses != nullptr ? fAllStatuses->GetTotalCount() : CountAllStatuses(*this);
        }
        return IntersectFilterSets(*this, filters, questionId, nullptr)->GetTotalCount();
    };
    if (crossTab == nullptr) {
        return count(*TAnalysisFiltersSequence::CreateForFilter(fAnalysisFilters.get(), CurrentAnalysisFilterID),
                     -1);
    }
    if (!crossTab->UseSurveyFilter) {
        dynamic = false;
        filterId = -1;
    } else if (filterId == -1) {
        filterId = CurrentAnalysisFilterID;
    }
    if (!crossTab->Crossed) {
        const auto* first = dynamic_cast<const TDynCrossElement*>(
            crossTab->XAxis().LeafCount() > 0 ? crossTab->XAxis().LeafAt(0) : nullptr);
        const auto sequence = TAnalysisFiltersSequence::CreateFromIds(
            fAnalysisFilters.get(), filterId, crossTab->FilterId, -1, dynamicFilterId, dynamic, extraFilter);
        return count(*sequence, QuestionIdOf(SingleSource(first)));
    }
    const int32_t elementFilterId = element != nullptr ? element->FilterId : -1;
    const auto sequence = TAnalysisFiltersSequence::CreateFromIds(
        fAnalysisFilters.get(), filterId, crossTab->FilterId, elementFilterId, dynamicFilterId, dynamic, extraFilter);
    if (element != nullptr) {
        return count(*sequence, QuestionIdOf(SingleSource(element)));
    }
    const auto displayedOnly = [this](int32_t id) {
        const auto* filter = dynamic_cast<const TAnalysisFilter*>(fAnalysisFilters->FindByKey(IntToStr(id)));
        return id != -1 && filter != nullptr && filter->DisplayedOnly;
    };
    if (!displayedOnly(filterId) && !displayedOnly(crossTab->FilterId)) {
        return count(*sequence, -1);
    }
    // Answers to questions not shown count as empty: the respondents of the table are those its
    // rows and its columns hold.
    const auto merged = [](const TDynCrossTree& axis) {
        std::vector<const TCampaignRSArray*> sets;
        for (const TDynCrossTree* leaf : axis.Leaves()) {
            if (const auto* leafElement = dynamic_cast<const TDynCrossElement*>(leaf)) {
                sets.push_back(leafElement->Respondents());
            }
        }
        return UnionRespondentSets(sets);
    };
    std::unique_ptr<TCampaignRSArray> x = merged(crossTab->XAxis());
    std::unique_ptr<TCampaignRSArray> y = merged(crossTab->YAxis());
    const int xSize = x->GetTotalCount();
    const int ySize = y->GetTotalCount();
    if (xSize == 0 && ySize == 0) {
        return count(*sequence, -1);
    }
    if (xSize == 0 || ySize == 0) {
        return xSize + ySize;
    }
    return IntersectRespondentSets(x.get(), y.get())->GetTotalCount();
}

} // namespace oxbrow
