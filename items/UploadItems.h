#pragma once
// The answer of an upload question: TUploadAnswerItem renders the file input whose file the page
// posts with its form.
#include <memory>
#include <string>

#include "items/AnswerItems.h"

namespace oxbrow {

// Default attributes: lock, anchor.
class TUploadAnswerItem : public TAnswerItem {
public:
    TUploadAnswerItem();
    std::string ClassName() const override { return "TUploadAnswerItem"; }
    // A framed box with the upload mark in its centre.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // The file input named as the answer posts; printed: the stored file name.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

} // namespace oxbrow
