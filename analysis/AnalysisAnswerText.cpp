// The text of an analysis question for one respondent: the respondent placed over the question's
// answers as a cross tab places it, with the mapping of each analysis question built once and kept
// in the campaign's analysis mappings. Installed into the status values when the program starts.
#include <memory>
#include <string>

#include "Commun/CodePage.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/CrossTabViews.h"
#include "analysis/UnfoldedTrees.h"
#include "items/DrawingItem.h"
#include "respondents/Campaign.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValueViews.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

// The answers a mapping places respondents on: the shown answers (and classes), or, for an open
// question read by its typed texts, its result items.
std::unique_ptr<TObjectCollection> AnswersToMap(const TDrawingItem& item, bool resultItems) {
    if (const auto* unfold = dynamic_cast<const IUnfoldQuestionView*>(&item)) {
        std::unique_ptr<TObjectCollection> list =
            resultItems ? unfold->GetResultItems() : unfold->GetShownAnswers();
        if (list != nullptr)
            return list;
    }
    if (const auto* question = dynamic_cast<const IAnalysisQuestionView*>(&item))
        return question->GetAnswers();
    return std::make_unique<TObjectCollection>(0);
}

std::unique_ptr<TQuestionUfTree> BuildMapping(const TDrawingItem& item, const TObjectCollection& answers) {
    const auto* question = dynamic_cast<const IAnalysisQuestionView*>(&item);
    const auto* variable = dynamic_cast<const IAnalysisVariableView*>(&item);
    const auto* unfold = dynamic_cast<const IUnfoldQuestionView*>(&item);
    const bool open = question != nullptr && question->IsOpenQuestion();
    const bool classes = variable != nullptr && variable->UsesClasses();
    const bool numericPlain =
        question != nullptr && question->IsNumeric() && !question->IsQualitative() && !classes && !open;
    auto mapping = std::make_unique<TQuestionUfTree>();
    mapping->QuestionItem = const_cast<TDrawingItem*>(&item);
    MapQuestionItems(item, open && !classes, classes, numericPlain,
                     unfold != nullptr && unfold->AllowsRepeats(), *mapping);
    std::unique_ptr<TObjectCollection> list = AnswersToMap(item, open && !classes);
    if (numericPlain && list->Count() == 0) {
        TUnFolderTree* node = mapping->Add(std::make_unique<TAnswerNumUfTree>());
        node->EnsureRespondents();
        MapAnswerItems(nullptr, *node, &answers, *mapping);
    }
    for (int i = 0; i < list->Count(); ++i) {
        auto* answer = dynamic_cast<TDrawingItem*>(list->ObjectAt(i));
        if (answer == nullptr)
            continue;
        auto node = std::make_unique<TAnswerUfTree>();
        node->AnswerItem = answer;
        node->Label = answer->GetName();
        node->EnsureRespondents();
        TUnFolderTree* added = mapping->Add(std::move(node));
        MapAnswerItems(answer, *added, &answers, *mapping);
    }
    return mapping;
}

// The respondent sets a placement fills are only read for the text: emptied after each one, so
// that a mapping kept for the campaign does not grow with every cell shown.
void ForgetPlacements(TQuestionUfTree& mapping) {
    for (int i = 0; i < mapping.ChildCount(); ++i)
        if (TUnFolderTree* node = mapping.Child(i); node != nullptr && node->Respondents != nullptr)
            node->Respondents->Clear();
    mapping.Unanswered->Clear();
    mapping.PerQuestionEntries.clear();
}

bool MapAnalysisAnswerText(TRespondentStatus& status, const TDrawingItem& analysisQuestion,
                           const TObjectCollection& /*questions*/, const TObjectCollection& answers,
                           TCampaign* campaign, bool skipUnanswered, std::u16string& text) {
    text.clear();
    if (campaign == nullptr)
        return false;
    // A mapping holds the question's answers: it stands for the child list it was built over, and
    // one built over an earlier list (result answers computed again and the old ones freed) goes.
    const std::string prefix = IntToStr(QuestionIdOf(&analysisQuestion)) + ":";
    const std::string key = prefix + IntToStr(static_cast<int64_t>(analysisQuestion.ChildrenGeneration()));
    TObjectCollection& mappings = campaign->AnalysisMappings();
    auto* mapping = dynamic_cast<TQuestionUfTree*>(mappings.FindByKey(key));
    if (mapping == nullptr) {
        for (int i = mappings.Count() - 1; i >= 0; --i)
            if (mappings.KeyAt(i).starts_with(prefix))
                mappings.Delete(i);
        std::unique_ptr<TQuestionUfTree> built = BuildMapping(analysisQuestion, answers);
        mapping = built.get();
        mappings.Add(key, built.release());
    }
    std::string labels;
    const bool found =
        MapRespondentAnswers(status, *mapping, skipUnanswered, campaign->Survey(), campaign, &labels);
    ForgetPlacements(*mapping);
    text = MarkedToWide(labels);
    return found;
}

const bool installed = (SetAnalysisAnswerTextMapper(&MapAnalysisAnswerText), true);

} // namespace

} // namespace oxbrow
