#pragma once
// What the answer checks read of the question items, whose classes live in the page item model.
// Each class named below implements its view; the checks find an item's kind with IsItemOfClass
// and read it through its view (an item that does not implement the view counts as having none of
// what it gives). Ids of items are read through IConditionQuestionItem (survey/ExpressionContext.h)
// for questions and IAnswerIdView (items/ItemFactoryViews.h) for answers.

namespace oxbrow {

class TDrawingItem;
class TObjectCollection;

// TQuestionItem and every class derived from it.
class IAnswerIntakeQuestionView {
public:
    // An open date question, a derived-data question of a date kind, or an analysis question over
    // one date question (TQuestionItem.IsDateQuestion).
    virtual bool IsDateQuestion() const = 0;
    // Adds the question's selectable answer items (not analysis result items, combo boxes, hidden
    // texts or rating containers) keyed by the decimal text of their answer id, in child order
    // (TQuestionItem.GetSelectableAnswers).
    virtual void CollectSelectableAnswers(TObjectCollection& target) const = 0;

protected:
    ~IAnswerIntakeQuestionView() = default;
};

// TSingleChoiceCascadingComboQuestionItem: one level of a cascading drop-downs question.
class ICascadingComboQuestionView {
public:
    // The enclosing TCascadingDropdownsQuestionItem, or nullptr.
    virtual const TDrawingItem* GetCascadingQuestion() const = 0;

protected:
    ~ICascadingComboQuestionView() = default;
};

// TCascadingDropdownsQuestionItem: the container of the levels.
class ICascadingLastLevelView {
public:
    // Its last sub-question, or nullptr when it has none.
    virtual const TDrawingItem* GetLastSubQuestion() const = 0;

protected:
    ~ICascadingLastLevelView() = default;
};

} // namespace oxbrow
