/*
 * Plays the survey's part for cross-tab tests: filters come from a map, respondent numbers from
 * settable fields, and new ids from two counters. Selections, counts and classification refreshes
 * each add a line to the log, so a test can check which calls were made and in what order. Making
 * or merging questions is not logged.
 */
#include "tests/support/FakeCrossTabModel.h"

#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/CrossTabTrees.h"
#include "items/AnswerItems.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

TFakeCrossTabSurvey::TFakeCrossTabSurvey() : fStatus(std::make_unique<TRespondentStatus>()) {}

TFakeCrossTabSurvey::~TFakeCrossTabSurvey() = default;

bool TFakeCrossTabSurvey::FindAnalysisFilter(int32_t id, TAnalysisFilterFlags& flags) const {
    auto it = Filters.find(id);
    if (it == Filters.end()) {
        return false;
    }
    // Written only when the filter exists; for an unknown id the caller's flags keep their value.
    flags = it->second;
    return true;
}

bool TFakeCrossTabSurvey::FindCurrentAnalysisFilter(TAnalysisFilterFlags& flags) const {
    // The initial current id is -1, so this finds nothing until a test sets the id or files a
    // filter under -1.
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
        // The entries differ only in their second number, which runs from 1 to
        // RespondentsPerElement. They share the one status object this survey owns, so the survey
        // must outlive the array.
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
    // An empty list returns before the counter is touched, so no question id is used up.
    if (questions.Count() == 0) {
        return nullptr;
    }
    auto merged = NewTestVariable(NextQuestionId++, "");
    for (int i = 0; i < questions.Count(); ++i) {
        const auto* question = dynamic_cast<const TAnalysisQuestionItem*>(questions.ObjectAt(i));
        // The null test sits in the loop condition, so an entry that is no analysis variable adds
        // no answers.
        for (int j = 0; question != nullptr && j < question->ChildCount(); ++j) {
            const auto* answer = dynamic_cast<const TAnalysisAnswerItem*>(question->GetChild(j));
            if (answer == nullptr || answer->State != aasShown) {
                continue;
            }
            // An id is taken only for a shown answer, so the new ids have no gaps. With the
            // counter at 100, shown answers 201 and 203 around a hidden 202 become 100 and 101,
            // and answerIds maps "201" to 100 and "203" to 101.
            const int32_t id = NextAnswerId++;
            AddTestAnalysisAnswer(*merged, id, answer->GetName(), {answer->GetAnswerIdText()});
            answerIds.Add(answer->GetAnswerIdText(), id);
        }
    }
    return merged;
}

void TFakeCrossTabSurvey::AssignNewItemIDs(TDrawingItem& subtree) {
    // Looks only at the item passed in, not at its children. The counter is shared with merging,
    // so the ids of both keep clear of each other.
    if (auto* answer = dynamic_cast<TAnswerItem*>(&subtree)) {
        answer->SetAnswerId(NextAnswerId++);
    }
}

} // namespace oxbrow
