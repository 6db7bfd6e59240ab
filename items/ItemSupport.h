#pragma once
// Small helpers the item classes share: finding an attribute of a known class, the page's style
// engine and the parent question's views, and replacing the first occurrence of a placeholder.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "items/DrawingItem.h"
#include "items/PageItemViews.h"
#include "styling/AttributeList.h"
#include "survey/ExpressionContext.h"

namespace oxbrow {

// The attribute under the key when it is of class T (or derived), else nullptr.
template <class T> T* FindAttr(const TDrawingItem& item, std::string_view key) {
    return dynamic_cast<T*>(item.Attributes().FindAttribute(key));
}

class TAlignmentAttribute;

// The item's TAlignmentAttribute, or an alignment with no flag set when it has none.
const TAlignmentAttribute& AlignmentOf(const TDrawingItem& item);
// An 8-bit model text (code page, or UTF-8 after the marker) as a wide text.
std::u16string ModelTextToWide(std::string_view text);

// Replaces the first occurrence of `from` (case-sensitive); false when there is none.
inline bool ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) {
        return false;
    }
    text.replace(at, from.size(), to);
    return true;
}

// The style engine of the page above the item; nullptr without a page.
inline TCSSStyleEngine* PageStyleEngine(const TDrawingItem& item) {
    auto* page = dynamic_cast<IItemPageView*>(item.GetPage());
    return page != nullptr ? &page->GetStyleEngine() : nullptr;
}

// The item's question (its parent) when it is a TQuestionItem, else nullptr.
inline TDrawingItem* ParentQuestion(const TDrawingItem& item) {
    TDrawingItem* parent = item.GetParent();
    return IsItemOfClass(parent, "TQuestionItem") ? parent : nullptr;
}

// The question id of a question item; 0 for anything else.
inline int32_t QuestionIdOf(const TDrawingItem* question) {
    const auto* view = dynamic_cast<const IConditionQuestionItem*>(question);
    return view != nullptr ? view->GetQuestionID() : 0;
}

inline const IQuestionItemView* QuestionViewOf(const TDrawingItem* question) {
    return dynamic_cast<const IQuestionItemView*>(question);
}

// Adds a new attribute of class T (constructed with the arguments) and gives it.
template <class T, class... Args> T& AddNewAttribute(TDrawingItem& item, Args&&... args) {
    auto attribute = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *attribute;
    item.Attributes().AddAttribute(std::move(attribute));
    return result;
}

// Designer painting shared by the boxed items: the TBorderAttribute around the inside-border
// rectangle, the TBackGroundAttribute's brush filling the rectangle inside the border, which is
// returned.
TRect PaintBorderAndBackground(const TDrawingItem& item, TCanvas& canvas);
// The lock mark at the bottom-right corner of the inside-border rectangle, when the item's lock
// level is 1 and the options ask for locks.
void PaintLockMark(const TDrawingItem& item, TCanvas& canvas, const TPaintOptions& options);

} // namespace oxbrow
