#pragma once
// Small block items that are not questions: TCustomButtonItem, the base of the link buttons of a
// page (a text or a picture that acts as a link, stopped while the question holding it is hidden
// by its condition), TDownloadDocumentItem (a link button that downloads a survey document) and
// TBlankItem (an empty spacer block).
#include <cstdint>
#include <memory>
#include <string>

#include "items/DrawingItem.h"

namespace oxbrow {

// Default attributes: anchor, lock, text (underlined, blue), background, alignment (left, top),
// border, display type (0 the text, 1 the picture), image, action (1) and link.
class TCustomButtonItem : public TDrawingItem {
public:
    TCustomButtonItem();

    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    bool HasActiveLink() const override { return true; }
    // The text prepared, and the picture fitted inside the border when it is shown.
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    // Inside a question with a display condition the link's click script stops the link while the
    // condition hides the question; the link never writes a target.
    void PrepareText(bool flag, bool forEmail, std::string_view language, std::string_view fallbackLanguage) override;
    // The text's tag (display type 0) or the picture inside its link (1), named class name + "X" +
    // action + "_#IDPageOrIDDocument" for the subclass to fill.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
};

// Action 5 and a TDocumentAttribute (document id -1).
class TDownloadDocumentItem : public TCustomButtonItem {
public:
    TDownloadDocumentItem();
    std::string ClassName() const override { return "TDownloadDocumentItem"; }

    // The button's painting and the download mark at the top-right corner.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // The link's address calls DownloadDocument with the document id.
    void PrepareText(bool flag, bool forEmail, std::string_view language, std::string_view fallbackLanguage) override;
    // The button's HTML with the document id in place of every "#IDPageOrIDDocument".
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // The document attribute's id; -1 without one.
    int32_t GetDocumentId() const;
};

// Default attributes: anchor, background, alignment (left, top), border.
class TBlankItem : public TDrawingItem {
public:
    TBlankItem();
    std::string ClassName() const override { return "TBlankItem"; }
    // The frame alone.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

} // namespace oxbrow
