#pragma once
// The everyday question classes on TQuestionItem: custom, multiple choice and single choice (each
// also with an other-answer box), single choice through a combo box and its cascading level, open
// text and open numeric, and the questions that are never shown (computed numeric, URL parameter,
// computed variable). Each family is what its constructor adds, the children it accepts and lets
// go, and its capabilities.
//
// The default constructor of each class is the one the item factory runs; the constructors with
// arguments are the designer's (a title, a number of answers, the options of a combo).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/StringList.h"
#include "items/QuestionItem.h"
#include "respondents/AnswerIntakeViews.h"

namespace oxbrow {

class TTextBoxItem;
class TComboBoxForSCCQIItem;
class TNonVisibleTextItem;

// Anchor, mandatory fields and display condition; every item but the drag-and-drop answers and
// drop areas.
class TCustomQuestionItem : public TQuestionItem {
public:
    explicit TCustomQuestionItem(bool withTitle = false);
    std::string ClassName() const override { return "TCustomQuestionItem"; }
    bool CanAcceptChild(const TDrawingItem& item) const override;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// Check boxes with the must-answer, number-of-choices, codes, condition, rotation and exclusive
// answer rules.
class TMultipleChoiceQuestionItem : public TQuestionItem {
public:
    explicit TMultipleChoiceQuestionItem(bool withTitle = false, int count = 0);
    std::string ClassName() const override { return "TMultipleChoiceQuestionItem"; }
    bool IsNumeric() const override { return IsCoded(); }
    // No drag-and-drop answer or drop area, no question and no answer but a check box.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    // A check box only while there is more than one.
    bool CanRemoveChild(const TDrawingItem& item) const override;
    std::unique_ptr<TDrawingItem> Clone() const override;

protected:
    struct TBareQuestion {};
    // The question base alone (with its title when asked): the variants add their own rules.
    TMultipleChoiceQuestionItem(TBareQuestion, bool withTitle);
    // A plain question's constructor alone.
    explicit TMultipleChoiceQuestionItem(TQuestionBaseOnly) {}
};

// The multiple-choice question with a text and a text box for another answer.
class TMultipleChoicePlusOtherQuestionItem : public TMultipleChoiceQuestionItem {
public:
    explicit TMultipleChoicePlusOtherQuestionItem(bool withTitle = false, int count = 0);
    std::string ClassName() const override { return "TMultipleChoicePlusOtherQuestionItem"; }
    // Its own single text box (when moved); others as multiple choice.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    // Never a text box.
    bool CanRemoveChild(const TDrawingItem& item) const override;
    // The first child whose class is exactly TTextBoxItem; nullptr when none.
    TTextBoxItem* GetOtherTextBox() const;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// Radio buttons with the must-answer, codes, condition, rotation and next-page rules.
class TSingleChoiceQuestionItem : public TQuestionItem {
public:
    explicit TSingleChoiceQuestionItem(bool withTitle = false, int count = 0);
    std::string ClassName() const override { return "TSingleChoiceQuestionItem"; }
    bool IsNumeric() const override { return IsCoded(); }
    bool HasSingleValue() const override { return true; }
    bool CanAcceptChild(const TDrawingItem& item) const override;
    bool CanRemoveChild(const TDrawingItem& item) const override;
    std::unique_ptr<TDrawingItem> Clone() const override;

protected:
    struct TBareQuestion {};
    // The question base alone (with its title when asked): the variants add their own rules.
    TSingleChoiceQuestionItem(TBareQuestion, bool withTitle);
    // A plain question's constructor alone.
    explicit TSingleChoiceQuestionItem(TQuestionBaseOnly) {}
};

class TSingleChoicePlusOtherQuestionItem : public TSingleChoiceQuestionItem {
public:
    explicit TSingleChoicePlusOtherQuestionItem(bool withTitle = false, int count = 0);
    std::string ClassName() const override { return "TSingleChoicePlusOtherQuestionItem"; }
    bool CanAcceptChild(const TDrawingItem& item) const override;
    bool CanRemoveChild(const TDrawingItem& item) const override;
    TTextBoxItem* GetOtherTextBox() const;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// One combo box whose options are hidden option items.
class TSingleChoiceComboQuestionItem : public TQuestionItem {
public:
    // CreatePlain: the question (with its title when asked) and the column types.
    explicit TSingleChoiceComboQuestionItem(bool withTitle = false);
    // Create: CreatePlain, the combo box, one option per entry (its text for the language), and
    // with withAttributes the rules of a combo question.
    TSingleChoiceComboQuestionItem(bool withTitle, const TWideStringList& options, std::string_view language,
                                   bool withAttributes);
    std::string ClassName() const override { return "TSingleChoiceComboQuestionItem"; }
    bool IsNumeric() const override { return IsCoded(); }
    bool HasSingleValue() const override { return true; }
    // No drop area or drag-and-drop rank question; every item that is no answer, every option and
    // multiple-image container, its own single combo box (when moved), no other answer.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    // Every child but the combo box.
    bool CanRemoveChild(const TDrawingItem& item) const override;
    // A new, non-owning collection of the options keyed by answer id text.
    std::unique_ptr<TObjectCollection> GetComboOptions() const;
    // The first combo box child; nullptr when none.
    TComboBoxForSCCQIItem* GetComboBox() const;
    // Exchanges the listed options by the shuffled list of the active rotation; the options go
    // after the other children in their new order.
    void RotateOptions();
    // A combo question rotates its options.
    void RotateAnswers() override { RotateOptions(); }
    std::unique_ptr<TDrawingItem> Clone() const override;

protected:
    void AddOptions(const TWideStringList& options, std::string_view language);
};

// One level of a cascading drop-downs question.
class TSingleChoiceCascadingComboQuestionItem : public TSingleChoiceComboQuestionItem,
                                                public ICascadingComboQuestionView {
public:
    // CreatePlain.
    explicit TSingleChoiceCascadingComboQuestionItem(bool withTitle = false);
    // Create: the combo question without its rules, then anchor, codes, next page and placeholder.
    TSingleChoiceCascadingComboQuestionItem(bool withTitle, std::string_view language,
                                            const TWideStringList& options);
    std::string ClassName() const override { return "TSingleChoiceCascadingComboQuestionItem"; }
    // The visible children stacked in bands of equal height (a multiple of 10) across the question.
    void Arrange() override;
    // The enclosing TCascadingDropdownsQuestionItem, or nullptr.
    const TDrawingItem* GetCascadingQuestion() const override;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// One text box.
class TOpenQuestionItem : public TQuestionItem {
public:
    explicit TOpenQuestionItem(bool withTitle = false);
    std::string ClassName() const override { return "TOpenQuestionItem"; }
    bool IsOpen() const override { return true; }
    bool HasSingleValue() const override { return true; }
    bool IsTextInput() const override { return true; }
    // Every item that is no answer, and its own single text box (when moved).
    bool CanAcceptChild(const TDrawingItem& item) const override;
    // Every child but a text box.
    bool CanRemoveChild(const TDrawingItem& item) const override;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// The open question whose text boxes take numbers.
class TOpenNumericQuestionItem : public TOpenQuestionItem {
public:
    explicit TOpenNumericQuestionItem(bool withTitle = false);
    std::string ClassName() const override { return "TOpenNumericQuestionItem"; }
    bool HasTextValue() const override { return false; }
    bool IsNumeric() const override { return true; }
    bool IsTextInput() const override { return false; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// The sum or mean of other questions; never shown.
class TComputedNumericQuestionItem : public TQuestionItem {
public:
    TComputedNumericQuestionItem();
    std::string ClassName() const override { return "TComputedNumericQuestionItem"; }
    bool IsRendered() const override { return false; }
    bool HasTextValue() const override { return false; }
    bool IsNumeric() const override { return true; }
    bool IsDerived() const override { return true; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// A value taken from a parameter of the survey link, held by its hidden text child; never shown.
class TURLParamQuestionItem : public TQuestionItem {
public:
    TURLParamQuestionItem();
    std::string ClassName() const override { return "TURLParamQuestionItem"; }
    bool IsRendered() const override { return false; }
    bool IsOpen() const override { return true; }
    // Child 0. Exception "Unexpected ChildItem while trying to retreive
    // TURLParamQuestionItem.GetNonVisibleTextItem, error : " + the failure's message.
    TNonVisibleTextItem* GetNonVisibleTextItem() const;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// The result of a formula; never shown. Its capabilities follow the formula's result kind.
class TComputedVariableQuestionItem : public TQuestionItem {
public:
    TComputedVariableQuestionItem();
    std::string ClassName() const override { return "TComputedVariableQuestionItem"; }
    bool IsRendered() const override { return false; }
    bool HasTextValue() const override { return ResultKind() == 0; }
    bool IsOpen() const override { return ResultKind() == 0; }
    bool IsNumeric() const override { return ResultKind() == 1; }
    bool IsDerived() const override { return true; }
    // "UH" after the question keys in the tag form only; absent reads as true.
    void WriteKeys(TPropertyList& properties) const override;
    std::function<void()> ParseKeys(const TPropertyList& properties) override;
    std::unique_ptr<TDrawingItem> Clone() const override;

    bool UH = false;

private:
    // The R of the formula of its TFormulaAttribute; -1 without one.
    int ResultKind() const;
};

} // namespace oxbrow
