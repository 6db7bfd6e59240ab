#pragma once
// The score answers of a rating question (TRatingAnswerItemBase: TStarAnswerItem, TDigitalAnswerItem,
// one per score value) and the rating containers that show the scale: TRatingContainerItem writes a
// hidden select list of the scores and the script of the rating widget bound to it;
// TStarsContainerItem (stars) and TDigitalContainerItem (numbered cells) add their style attribute,
// their style rules and their designer painting.
#include <cstdint>
#include <memory>
#include <string>

#include "items/AnswerItems.h"

namespace oxbrow {

class TDigitalQuestionAttribute;
class TStarRatingQuestionAttribute;

// Value: the score the answer stands for (0 after the plain constructor). Neither laid out nor
// written: the container shows the scores.
class TRatingAnswerItemBase : public TAnswerItem {
public:
    TRatingAnswerItemBase() = default;
    explicit TRatingAnswerItemBase(int32_t value) : Value(value) {}

    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    // Tag form: a record {NB} before the answer's; fixed-order form: the value first.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    int32_t Value = 0; // NB
};

class TStarAnswerItem : public TRatingAnswerItemBase {
public:
    using TRatingAnswerItemBase::TRatingAnswerItemBase;
    std::string ClassName() const override { return "TStarAnswerItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

class TDigitalAnswerItem : public TRatingAnswerItemBase {
public:
    using TRatingAnswerItemBase::TRatingAnswerItemBase;
    std::string ClassName() const override { return "TDigitalAnswerItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// Default attributes: lock, border, anchor, background, alignment (centre and middle).
class TRatingContainerItem : public TAnswerItem {
public:
    TRatingContainerItem();
    // The widget's div, the hidden select of the scores and the widget's script.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    bool IsCode() const override { return false; }
    bool IsSelectable() const override { return false; }

    // The parent rating question's score answers whose value is not 0; 0 without such a parent.
    int32_t GetRatingCount() const;

protected:
    virtual bool IsDigital() const = 0;
};

// Adds a TStarRatingQuestionAttribute.
class TStarsContainerItem : public TRatingContainerItem {
public:
    TStarsContainerItem();
    std::string ClassName() const override { return "TStarsContainerItem"; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // The container's HTML, then the star style registered for the widget.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    using TDrawingItem::GetDisplayRect;
    // The box of the first star, whatever the index.
    TRect GetDisplayRect(int index) const;

    // The IB letter once per star answer of the question.
    std::string GetStarsText() const;
    // Lowers the font height by 10 from the item's height until the stars fit inside the border.
    void FitFont(TCanvas& canvas) const;

protected:
    bool IsDigital() const override { return false; }
};

// Adds a TDigitalQuestionAttribute.
class TDigitalContainerItem : public TRatingContainerItem {
public:
    TDigitalContainerItem();
    std::string ClassName() const override { return "TDigitalContainerItem"; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // The container's HTML with the zero cell's option, then the digital style registered.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    using TDrawingItem::GetDisplayRect;
    // The first cell moved right by index cells.
    TRect GetDisplayRect(int index) const;

    // GetRatingCount, plus 1 with a zero cell.
    int32_t GetCellCount() const;
    // The smaller of the inner height - 2 and rnd((inner width - 2 n) / n); 0 without cells.
    int32_t GetCellSize() const;
    // A square of that size, the row of cells centred inside the border.
    TRect GetFirstCellRect() const;

protected:
    bool IsDigital() const override { return true; }
};

} // namespace oxbrow
