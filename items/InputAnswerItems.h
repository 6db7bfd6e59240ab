#pragma once
// The answers that are not choice buttons: the text box (one line or several), the combo boxes
// (TComboBoxItem with its own option list, TComboBoxForSCCQIItem, the select element of a
// single-choice combo question whose options the serving code fills) and the hidden answers that
// are stored and posted but never drawn.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "items/AnswerItems.h"

namespace oxbrow {

// The most characters a respondent may type in a text box or text area: the served control holds
// him to it (LimitTypedText of the page script, counting as the answer step counts) and the answer
// step keeps no more of a posted value.
inline constexpr size_t MaxTypedAnswerLength = 5000;

// Default attributes: anchor, lock, input text (TInputTextAttribute; its M makes a textarea).
class TTextBoxItem : public TAnswerItem {
public:
    TTextBoxItem();
    std::string ClassName() const override { return "TTextBoxItem"; }

    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // An input that blocks the Enter key, or a textarea; in print mode the printed value.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsDraggable() const override { return false; }
};

// Default attributes: anchor, lock, background, alignment (centre and middle), border.
class TBaseComboBoxItem : public TAnswerItem {
public:
    static constexpr int32_t ControlHeight = 22; // the drawn combo box
    static constexpr int32_t MaxHeight = 40;     // stacked combos (cascading layout)
    static constexpr int32_t MaxWidth = 200;     // combos side by side
    static constexpr int32_t MinHeight = 20;
    static constexpr int32_t MinWidth = 20;

    TBaseComboBoxItem();
    // The box drawn at the alignment's height, with the question's placeholder in it.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    bool IsSelectable() const override { return false; }
    bool IsDraggable() const override { return false; }
};

// Adds a TAnswerListAttribute: the option texts.
class TComboBoxItem : public TBaseComboBoxItem {
public:
    TComboBoxItem();
    std::string ClassName() const override { return "TComboBoxItem"; }
    // A select with an empty first option and the list's options (or, in a sorted combo question,
    // the serving code's sorted options).
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

class TComboBoxForSCCQIItem : public TBaseComboBoxItem {
public:
    std::string ClassName() const override { return "TComboBoxForSCCQIItem"; }
    // An empty select that select2 fills: from the serving code's tag, or with no data on a
    // static page; the question's input style becomes select2's rules.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsCode() const override { return false; }
    bool IsSelectable() const override { return false; }
};

// No attributes; never drawn or written.
class TNonVisibleTextItem : public TAnswerItem {
public:
    std::string ClassName() const override { return "TNonVisibleTextItem"; }
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsSelectable() const override { return false; }
    bool IsDraggable() const override { return false; }
};

// An option of a combo question: a TTextAttribute whose plain text is its HTML.
class TNonVisibleComboOptionItem : public TAnswerItem {
public:
    TNonVisibleComboOptionItem();
    std::string ClassName() const override { return "TNonVisibleComboOptionItem"; }
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    // Copies the plain text of the language (else the fallback's) unchanged as the language's HTML.
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    void PrepareText(bool /*flag*/, bool /*forEmail*/, std::string_view /*language*/,
                     std::string_view /*fallbackLanguage*/) override {}
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsDraggable() const override { return false; }
};

} // namespace oxbrow
