#pragma once
// TTextItem: a block of formatted multilingual text on a page (question titles, page texts, the
// labels of sliders and scales). Also the merge-field helpers of every text-bearing item.
#include <memory>
#include <string>

#include "items/DrawingItem.h"
#include "styling/HtmlFragments.h"

namespace oxbrow {

class TMergeFieldAttribute;

// What the designer shows for the merge field of an upload question's own file.
inline constexpr std::string_view FileNameFieldText = "#File name#";

// The four numbers of the merge field's field view (type T, field order index I, question Q,
// answer A of its tag form).
TMergeFieldIds MergeFieldIdsOf(const TMergeFieldAttribute& mergeField);
// The item has a TMergeFieldAttribute whose A is set.
bool HasActiveMergeField(const TDrawingItem& item);

// Default attributes: lock, anchor, text, background, alignment (left and top), border, link,
// merge field. The stream forms are the item base's.
class TTextItem : public TDrawingItem {
public:
    TTextItem();
    std::string ClassName() const override { return "TTextItem"; }

    // "ML_" + the text attribute's id: the element that holds the text.
    std::string GetElementId() const;

    // Left 8 when the item is not the first child of a question, else 3; top 1, right 3, bottom 1.
    TMargins GetMargins() const override;
    // Prepares its text (PrepareText with its own flag), then the children.
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    // Frame, then the text's page tag (or its merge field) in a div "ML_" + id with the text's CSS.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

} // namespace oxbrow
