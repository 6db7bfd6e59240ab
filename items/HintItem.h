#pragma once
// THintItem: a small picture on a page that shows a hint box while the mouse is over it. Its HTML
// is a fixed template whose "{$" name "}" placeholders the item fills from its THintAttribute,
// picture and link; static, e-mail and printable renderings keep only the linked picture. The
// page carries the hint boxes' style block in its head and the server serves their script.
#include <memory>
#include <string>
#include <string_view>

#include "items/ImageItems.h"

namespace oxbrow {

class THintItem : public TBaseImageItem {
public:
    // The picture item's attributes, then a TLinkAttribute and a THintAttribute.
    THintItem();
    std::string ClassName() const override { return "THintItem"; }

    // Prepares the hint's own text for the language, then the picture as the picture item does.
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    void PrepareText(bool flag, bool forEmail, std::string_view language, std::string_view fallbackLanguage) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // A descendant of the item (children first, depth first) is a hint item.
    static bool PageHasHint(const TDrawingItem& item);
    // The style element of the hint boxes, ending with CR LF.
    static std::string GetHintStyle();
    // AlignHintBox, AutoAlignHintBox and SetKivoHintVisible.
    static std::string GetHintScript();
};

// Replaces every "{$" + name + "}" of the text by the value.
void ReplaceHintPlaceholder(std::string& text, std::string_view name, std::string_view value);
// Takes the pop-up box and the mouse handlers out of a filled hint template.
void StripHintBox(std::string& text);

} // namespace oxbrow
