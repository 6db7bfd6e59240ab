#pragma once
// The items that show a picture: TImageItem (a picture block, optionally a link) and TButtonItem
// (a navigation button drawn as a picture whose action attribute says what it does), on
// TBaseImageItem.
#include <cstdint>
#include <memory>
#include <string>

#include "items/DrawingItem.h"

namespace oxbrow {

// Default attributes: lock, anchor, image, background, alignment (centre and middle), border.
class TBaseImageItem : public TDrawingItem {
public:
    TBaseImageItem();
    // The picture stretched into its place, the link mark and the lock mark.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // Fits the picture to the rectangle inside the border, then the children.
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
};

// Adds a TLinkAttribute.
class TImageItem : public TBaseImageItem {
public:
    TImageItem();
    std::string ClassName() const override { return "TImageItem"; }
    // The rectangle's height when the picture is stretched, else -1.
    int32_t GetContentHeight(const TRect& rect) const override;
    // The picture, inside its link when the link is active.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// Adds a TActionAttribute (action 1, the next page).
class TButtonItem : public TBaseImageItem {
public:
    TButtonItem();
    std::string ClassName() const override { return "TButtonItem"; }

    // "TButtonItemX" + action + ".x": the posted x coordinate of the clicked image input.
    static std::string GetClickFieldName(int8_t action);

    TMargins GetMargins() const override { return TMargins{3, 3, 3, 3}; }
    // An image input named "TButtonItemX" + action; in print mode a hidden plain picture.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

} // namespace oxbrow
