#pragma once
// The small blocks of a page that are neither questions nor answers: a Flash movie, a free
// HTML/script block, the progress bar and percentage, the print button, the current page number
// and the go-to-page link. What most of them show is left as serve-time tags the local server
// fills for the respondent's place in the survey; on paper (mode 1) they go empty or hidden.
#include <memory>
#include <string>
#include <string_view>

#include "items/DrawingItem.h"
#include "items/ImageItems.h"
#include "items/LinkButtons.h"

namespace oxbrow {

// Lock, anchor, flash, background, border and URL-location attributes.
class TFlashItem : public TDrawingItem {
public:
    TFlashItem();
    std::string ClassName() const override { return "TFlashItem"; }
    // "imtmp" + flash id + the movie's file extension (static), else "<#Image ID=" + id + ">".
    std::string GetFlashSource(bool isStatic) const;
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // The flash attribute takes the inner rectangle's size, then the children.
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    // An embed element in mode 0, a transparent picture of the same size otherwise.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// Lock, anchor, background, alignment, border and script attributes. Its content is the author's
// script as it is.
class TEmptyItem : public TDrawingItem {
public:
    TEmptyItem();
    std::string ClassName() const override { return "TEmptyItem"; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// Lock, anchor, background, border (all sides, width 1), progress colour and alignment (centre,
// middle). Nothing at all outside mode 0.
class TProgressBarItem : public TDrawingItem {
public:
    TProgressBarItem();
    std::string ClassName() const override { return "TProgressBarItem"; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// Lock, anchor, background, alignment, border, link and text attributes; the text "#%#" (static)
// or the progress tag and " %".
class TProgressPercentItem : public TDrawingItem {
public:
    TProgressPercentItem();
    std::string ClassName() const override { return "TProgressPercentItem"; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;

protected:
    // The block's text as HTML in a div with its text's element id.
    std::string TextContent(std::string_view utf8Text, bool isStatic, bool forEmail) const;
    // Paints the block with the text shown for the paint language.
    void PaintWithText(TCanvas& canvas, const TPaintOptions& options, std::string_view text);
};

// The percentage block's attributes; the text "#P#" (static), the printing tag (mode other than
// 0) or the current-page tag.
class TCurrentPageItem : public TProgressPercentItem {
public:
    std::string ClassName() const override { return "TCurrentPageItem"; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// The picture item's attributes and an action (1). A plain picture when static or printed
// (hidden), else an image input that posts the print action and so prints the page.
class TPrintButtonItem : public TBaseImageItem {
public:
    static constexpr int8_t PrintAction = 3;

    TPrintButtonItem();
    std::string ClassName() const override { return "TPrintButtonItem"; }
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// The link button's attributes with action 4 and a go-to-page attribute (-1).
class TGotoItem : public TCustomButtonItem {
public:
    TGotoItem();
    std::string ClassName() const override { return "TGotoItem"; }
    int32_t GetTargetPage() const;
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // A link attribute (added when missing) whose address calls GotoPage with the target page,
    // then the link button's preparation.
    void PrepareText(bool flag, bool forEmail, std::string_view language, std::string_view fallbackLanguage) override;
    // The link button's HTML with the target page in place of every "#IDPageOrIDDocument".
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

} // namespace oxbrow
