#pragma once
// What the answer getters of a respondent status (numbers, dates, texts, presence) and the field
// views read of the page items, whose classes live in the page item model. Each class named below
// implements its view; the getters find an item's kind with IsItemOfClass (items/DrawingItem.h)
// and read it through the view (an item that lacks the view counts as having none of what it
// gives). They also read, through views declared elsewhere:
// - the question id of a question item: IConditionQuestionItem (survey/ExpressionContext.h), and
//   whether it holds numeric values (HasNumericValue);
// - the answer id of an answer item: IAnswerIdView (items/ItemFactoryViews.h);
// - whether a question is open and whether it is qualitative: IAnalysisQuestionView
//   (analysis/CrossTabViews.h), which TQuestionItem implements;
// - whether a question is a date question: IAnswerIntakeQuestionView (respondents/AnswerIntakeViews.h);
// - the sources and classes of an analysis question: IAnalysisVariableView
//   (analysis/CrossTabViews.h).
// Attributes whose classes exist (TDDAttribute, TDDAnswerAttribute, TABFieldAttribute,
// TInputTextAttribute, TQuestionComputedNumericAttribute, TFormulaAttribute,
// THideCVErrorsAttribute, TTextAttribute, TAnalysisAnswerGroupAttribute,
// TAnalysisAnswerNumClassAttribute) are read directly from the item's attribute list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oxbrow {

class TCampaign;
class TDrawingItem;
class TObjectCollection;
class TRespondentStatus;

// TQuestionItem and every class derived from it: what a field view asks of its question.
class IFieldViewQuestionView {
public:
    // The question's data-type byte; 1 marks personal data (TQuestionItem.GetDataType).
    virtual uint8_t GetDataType() const = 0;
    // Whether the question can fill a column of the field-view type (1 .. 21):
    // TQuestionItem.SupportsFieldViewType.
    virtual bool SupportsFieldViewType(uint8_t fieldViewType) const = 0;

protected:
    ~IFieldViewQuestionView() = default;
};

// TAnalysisQuestionItem: its answers by state and whether its answers count mentions.
class IAnalysisAnswerStatesView {
public:
    // The G flag: the answers count mentions (a presence column shows the count).
    virtual bool CountsMentions() const = 0;
    // A new collection, not owning, of its analysis answers (result items excluded) that are
    // merged, hidden, group other analysis answers or are shown, as requested, keyed by answer id
    // text, in child order (TAnalysisQuestionItem.GetAnswersInStates).
    virtual std::unique_ptr<TObjectCollection> GetAnswersInStates(bool merged, bool hidden, bool groups,
                                                                  bool shown) const = 0;
    // A new collection, not owning, of its result items in the requested states, keyed by name
    // when keyedByName, else by answer id text (TAnalysisQuestionItem.GetResultItems).
    virtual std::unique_ptr<TObjectCollection> GetResultItems(bool keyedByName, bool numericClasses,
                                                              bool hidden, bool shown) const = 0;

protected:
    ~IAnalysisAnswerStatesView() = default;
};

// TAnalysisAnswerItem (and TAnalysisAnswerResultItem): whether it stands for a numeric class
// (TAnalysisAnswerItem.IsNumericClass). Its source answers (OA), the analysis answers it groups
// (AAI) and its bounds are read from its TAnalysisAnswerGroupAttribute and
// TAnalysisAnswerNumClassAttribute.
class IAnalysisAnswerView {
public:
    virtual bool IsNumericClass() const = 0;

protected:
    ~IAnalysisAnswerView() = default;
};

// TRecodedQuestionItem: the ids of its source questions, in order.
class IRecodedQuestionView {
public:
    virtual std::vector<int32_t> GetSourceQuestionIds() const = 0;

protected:
    ~IRecodedQuestionView() = default;
};

// TRecodedAnswerItem: SID, the id of its source answer; 0 when it has none.
class IRecodedAnswerView {
public:
    virtual int32_t GetSourceAnswerId() const = 0;

protected:
    ~IRecodedAnswerView() = default;
};

// TDnDRankQuestionItem: the drop area that holds an answer (FindDropAreaOfAnswer); nullptr when none.
class IDnDRankQuestionView {
public:
    virtual const TDrawingItem* FindDropAreaOfAnswer(const std::string& answerIdText) const = 0;

protected:
    ~IDnDRankQuestionView() = default;
};

// The analysis engine's mapping of an analysis question to a respondent's answer text
// (MapQuestionItems, MapAnswerItems and MapRespondentAnswers, with the mapping cached in the
// campaign's analysis mappings). The analysis engine installs it; while none is installed an
// analysis question gives no text (result false).
using TAnalysisAnswerTextMapper = bool (*)(TRespondentStatus& status, const TDrawingItem& analysisQuestion,
                                           const TObjectCollection& questions,
                                           const TObjectCollection& answers, TCampaign* campaign,
                                           bool skipUnanswered, std::u16string& text);
// Installs the mapper and returns the one installed before (nullptr: none).
TAnalysisAnswerTextMapper SetAnalysisAnswerTextMapper(TAnalysisAnswerTextMapper mapper);
TAnalysisAnswerTextMapper GetAnalysisAnswerTextMapper();

} // namespace oxbrow
