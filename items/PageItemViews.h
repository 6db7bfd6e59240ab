#pragma once
// What the items of a page read of the page item and of their question, whose classes come with
// the page and question units. TPageItem implements IItemPageView; TQuestionItem (and every class
// derived from it) implements IQuestionItemView, and gives its question id through
// IConditionQuestionItem (survey/ExpressionContext.h). The items find the page with GetPage and
// their question as their parent, and read them through these views; a page or question that
// does not implement its view counts as missing.
#include <cstdint>
#include <string>
#include <string_view>

namespace oxbrow {

class TCSSStyleEngine;
class TDrawingItem;

// TPageItem: the page's CSS style engine, which the items fill while they write their HTML.
class IItemPageView {
public:
    virtual TCSSStyleEngine& GetStyleEngine() = 0;

protected:
    ~IItemPageView() = default;
};

// TQuestionItem.
class IQuestionItemView {
public:
    // The script an answer of the question runs when chosen: the next-page or close-survey call
    // of an active TAnswerValidatesPageAttribute, else empty (TQuestionItem.GetValidatePageScript).
    virtual std::string GetValidatePageScript(std::string_view control) const = 0;
    // The answer's position among the question's children whose TWeb2AppearanceAttribute has S or
    // B set, from 0; -1 when it is not among them (TQuestionItem.GetAppearanceIndex).
    virtual int32_t GetAppearanceIndex(const TDrawingItem& answer) const = 0;
    // The image-choice variants answer true (TQuestionItem.IsImageChoice).
    virtual bool IsImageChoice() const = 0;

protected:
    ~IQuestionItemView() = default;
};

// The drag-and-drop questions (single choice, multiple choice, rank, rank single choice): their
// part of the page's start-up script (TPageItem.GetInitPageScript). The slider and drag-and-drop
// answers give their replay tags through their own classes.
class IPageStartupScriptItem {
public:
    // Appends the item's drop functions to `functions` and its init lines or replay tag to `body`;
    // true when the page's walk goes on into the item's children, false when the item stands for
    // its subtree.
    virtual bool AppendStartupScripts(std::string& functions, std::string& body) const = 0;

protected:
    ~IPageStartupScriptItem() = default;
};

} // namespace oxbrow
