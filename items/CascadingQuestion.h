#pragma once
// TCascadingDropdownsQuestionItem: chained drop-down lists, one per level (a single-choice combo
// question in the question's combo container); the options of each level depend on the choices
// made before it, as the question's cascading index allows.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "items/QuestionItem.h"
#include "respondents/AnswerIntakeViews.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

class TComboContainerItem;
class TIntegerList;
class TQuestionOptionsDTO;

// Fills no data-view column itself (its levels do).
class TCascadingDropdownsQuestionItem : public TQuestionItem,
                                        public ICascadingLastLevelView,
                                        public ICascadingDropdownsView {
public:
    TCascadingDropdownsQuestionItem();
    // The designer's: the question (with its title when asked), a combo container with the layout
    // (not 0: stacked), the cascading, must-answer and condition rules, then count levels "xx"
    // with centred combo boxes, numbered -1, -2, ...
    TCascadingDropdownsQuestionItem(bool withTitle, int count, uint8_t layout);
    std::string ClassName() const override { return "TCascadingDropdownsQuestionItem"; }

    // The base rule, and the rectangle must hold the last level when it is visible.
    bool CanSetRect(const TRect& rect) const override;
    bool HitTestsChildren() const override { return true; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    // A combo container only when it is its own single one; otherwise only texts.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    bool CanRemoveChild(const TDrawingItem& item) const override;
    // The cascading arrangement, then each combo container's.
    void Arrange() override;
    bool IsNumeric() const override { return false; }
    bool HasOwnAnswers() const override { return false; }
    bool HasSingleValue() const override { return true; }

    TComboContainerItem* GetComboContainer() const;
    // The levels that are cascading combo questions, keyed by question id text, in order; not
    // owning.
    std::unique_ptr<TObjectCollection> GetSubQuestions() const;
    // Exception "IDNotFound" when no level has the id; nullptr after the last.
    TDrawingItem* GetNextSubQuestion(int32_t questionId) const;
    // Exception "ID Not Found" when no level has the id; nullptr before the first.
    TDrawingItem* GetPreviousSubQuestion(int32_t questionId) const;
    // Every level after the one (in order) or before it (nearest first).
    std::unique_ptr<TObjectCollection> GetFollowingSubQuestions(int32_t questionId) const;
    std::unique_ptr<TObjectCollection> GetPrecedingSubQuestions(int32_t questionId) const;
    const TDrawingItem* GetLastSubQuestion() const override;
    // The options of the level that every one of the answer ids allows, its select's element id
    // and its placeholder.
    void FillQuestionOptions(const TDrawingItem& level, const TIntegerList& answerIds,
                             TQuestionOptionsDTO& options) const;

    void GetSubQuestions(TObjectCollection& target) const override;
};

} // namespace oxbrow
