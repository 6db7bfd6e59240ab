// The default data view of an analysis-variables or frequency-table node: the columns that show,
// for each respondent, what the node's questions hold.
#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabViews.h"
#include "analysis/DynamicCrossTab.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/StatusValueViews.h"
#include "styling/AttributeList.h"
#include "styling/AnalysisAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

// Null, or an item without the question view, gives 0, so callers can pass a lookup's result or a
// missing source directly.
int32_t QuestionIdOf(const TModelObject* item) {
    const auto* question = dynamic_cast<const IConditionQuestionItem*>(item);
    return question != nullptr ? question->GetQuestionID() : 0;
}

// Gives 0 for an item without an answer id, the same value a column carries when it is tied to no
// single answer.
int32_t AnswerIdOf(const TModelObject* item) {
    const auto* answer = dynamic_cast<const IAnswerIdView*>(item);
    return answer != nullptr ? answer->GetAnswerId() : 0;
}

bool Supports(const TDrawingItem& question, uint8_t type) {
    const auto* view = dynamic_cast<const IFieldViewQuestionView*>(&question);
    return view != nullptr && view->SupportsFieldViewType(type);
}

bool IsDateQuestion(const TDrawingItem& question) {
    const auto* view = dynamic_cast<const IUnfoldQuestionView*>(&question);
    return view != nullptr && view->IsDateQuestion();
}

bool IsNumericQuestion(const TDrawingItem& question) {
    const auto* view = dynamic_cast<const IAnalysisQuestionView*>(&question);
    return view != nullptr && view->IsNumeric();
}

// Takes a pointer because a question may have no source; null counts as using no classes.
bool UsesClasses(const TDrawingItem* question) {
    const auto* view = dynamic_cast<const IAnalysisVariableView*>(question);
    return view != nullptr && view->UsesClasses();
}

// The analysis answers of the question that are shown, in child order.
std::unique_ptr<TObjectCollection> ShownAnswers(const TDrawingItem& question) {
    // The answer states decide when the question offers them. Otherwise whatever GetAnswers gives
    // is used, and a question with neither view yields an empty collection.
    if (const auto* states = dynamic_cast<const IAnalysisAnswerStatesView*>(&question)) {
        return states->GetAnswersInStates(false, false, false, true);
    }
    const auto* view = dynamic_cast<const IAnalysisQuestionView*>(&question);
    return view != nullptr ? view->GetAnswers() : std::make_unique<TObjectCollection>(0);
}

// The first source answer of an analysis answer (its group attribute's first original answer) is
// a text box or a combo box among the answers.
bool StandsForTypedAnswer(const TDrawingItem& answer, const TObjectCollection& answers) {
    // Only the first original answer decides, even when several are grouped. Its id becomes the
    // decimal key of the lookup: an analysis answer standing for text box 11 gives true, one
    // standing for option button 12 gives false.
    const auto* group = dynamic_cast<const IAnswerGroupView*>(
        answer.Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
    if (group == nullptr || group->OriginalAnswerCount() == 0) {
        return false;
    }
    const auto* source = dynamic_cast<const TDrawingItem*>(answers.FindByKey(IntToStr(group->OriginalAnswerId(0))));
    return IsItemOfClass(source, "TTextBoxItem") || IsItemOfClass(source, "TComboBoxItem");
}

} // namespace

// Both lists are refilled inside the existing view object, so pointers to the view stay valid
// across a rebuild. A node of another class, or one without a data view, returns before anything
// is cleared.
void TAnalysisTreeCrossTab::BuildDefaultDataView(const TSurvey& survey, const TObjectCollection* answers) {
    auto* view = dynamic_cast<TDataView*>(fDataView.get());
    if (view == nullptr || (ClassName() != "TAnalysisTreeAnalysisVariables" &&
                            ClassName() != "TAnalysisTreeFrequencyTable")) {
        return;
    }
    view->Definitions.Clear();
    view->Displayed.Clear();
    // Each list gets its own TFieldView object, so the two never share a column.
    const auto both = [view](uint8_t type, int32_t questionId, int32_t answerId = 0) {
        view->AddDefinition(std::make_unique<TFieldView>(type, 0, questionId, answerId));
        view->Displayed.Add("", new TFieldView(type, 0, questionId, answerId));
    };
    // The campaign, then the respondent's full name.
    both(fvtQuestion, QuestionIdOf(survey.GetDiffDataQuestion(11)));
    // Were this item no question, the column would still be added, with question id 0. The
    // fallback test further down counts on exactly two fixed columns.
    both(fvtQuestion, QuestionIdOf(survey.AddressBookItems().FindByKey("0")));

    std::unique_ptr<TObjectCollection> surveyAnswers;
    // The survey's answers are fetched at most once, and only if a typed-answer check needs them
    // while the caller gave none. surveyAnswers is declared outside the lambda so that the
    // returned reference stays valid.
    const auto answerTable = [&]() -> const TObjectCollection& {
        if (answers != nullptr) {
            return *answers;
        }
        if (surveyAnswers == nullptr) {
            surveyAnswers = survey.GetAllAnswerItems(false);
        }
        return *surveyAnswers;
    };

    const std::unique_ptr<TObjectCollection> questions = GetQuestionItems();
    // A lone question is spread over answer or value columns; with several, each gets at most one
    // question column.
    const bool single = questions->Count() == 1;
    for (int q = 0; q < questions->Count(); ++q) {
        const auto* question = dynamic_cast<const TDrawingItem*>(questions->ObjectAt(q));
        if (question == nullptr) {
            continue;
        }
        const int32_t questionId = QuestionIdOf(question);
        const auto* variable = dynamic_cast<const IAnalysisVariableView*>(question);
        const TDrawingItem* source = variable != nullptr && variable->SourceCount() > 0 ? variable->GetSource(0) : nullptr;
        if (single) {
            if (Supports(*question, fvtQuestionAnswers)) {
                // The definitions take one column for the whole question, while the displayed list
                // takes one per shown answer. Question 30 with shown answers 31 and 32 gives one
                // definition and two displayed columns.
                view->AddDefinition(std::make_unique<TFieldView>(fvtQuestionAnswers, 0, questionId, 0));
                const std::unique_ptr<TObjectCollection> shown = ShownAnswers(*question);
                for (int a = 0; a < shown->Count(); ++a) {
                    const auto* answer = dynamic_cast<const TDrawingItem*>(shown->ObjectAt(a));
                    if (answer == nullptr) {
                        continue;
                    }
                    // The date test comes first, so a date question never needs the answer table.
                    const bool typed = !IsDateQuestion(*question) && StandsForTypedAnswer(*answer, answerTable());
                    view->Displayed.Add("", new TFieldView(typed ? fvtAnswerText : fvtAnswer, 0, questionId,
                                                           AnswerIdOf(answer)));
                }
            } else if (IsItemOfClass(source, "TSingleChoiceComboQuestionItem")) {
                // The column refers to the source question here, not to the analysis question
                // built on it.
                both(fvtQuestion, QuestionIdOf(source));
            } else if (!IsItemOfClass(source, "TOpenQuestionItem") && !IsNumericQuestion(*question) &&
                       !IsDateQuestion(*question)) {
                // Open, numeric and date questions are left out here; the value columns or the
                // fallback below serve them.
                both(fvtQuestion, questionId);
            }
        }
        // The source's classes matter, not the question's own: a variable that groups a plain
        // number into classes still shows the number's value.
        if (single && !UsesClasses(source)) {
            for (uint8_t type : {fvtDateValue, fvtNumericValue}) {
                if (Supports(*question, type)) {
                    both(type, questionId);
                }
            }
        }
        // For a lone question this is the fallback: a count of 2 means only the campaign and name
        // columns are displayed, for instance when all its answers are hidden. Without that check,
        // a question already given columns would get another.
        if (source != nullptr && !IsItemOfClass(source, "TRecodedQuestionItem") &&
            (!single || view->Displayed.Count() == 2)) {
            both(fvtQuestion, fCrossTab->GroupingObjectId == -1 ? questionId : QuestionIdOf(source));
        }
    }
}

} // namespace oxbrow
