#pragma once
// The parts of a slider question: TSliderAnswerItem (one position of the slider, a hidden radio
// input) and TSliderItem (the visible widget: the track, the cursor, one tick per position and the
// script that drives two sliders of the page's script library, one over the whole track until a
// position is picked, one over the positions afterwards).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "items/AnswerItems.h"

namespace oxbrow {

class TImageAttribute;

// Centred horizontally. Not laid out; rendered as its hidden radio input only.
class TSliderAnswerItem : public TSingleChoiceAnswerItem {
public:
    TSliderAnswerItem();
    std::string ClassName() const override { return "TSliderAnswerItem"; }
    // Border, background, then its text, or its picture when the display type asks for it.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return true; }
    // The hidden radio input (nothing when static or printed).
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // Its place among the question's slider answers, from 0; -1 without a question.
    int32_t GetPosition() const;
    // "<#SliderInitScript IDAnswer=a RankAnswer=position IDSlider=q>" CR LF.
    std::string GetInitScriptTag() const;
};

// The slider answers of a question, in child order.
int32_t CountSliderAnswers(const TDrawingItem& question);
// The three picture holders of a slider question (track, tick, cursor: children 1, 2, 3, or 2, 3, 4
// after a title); nullptr for a holder that is missing.
std::array<TDrawingItem*, 3> GetSliderImageItems(const TDrawingItem& question);

// Default attributes: anchor, background, border, lock. Lays itself out from its size and the
// number of positions; the layout is kept until the size changes or the question asks again.
class TSliderItem : public TDrawingItem {
public:
    TSliderItem();
    std::string ClassName() const override { return "TSliderItem"; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // The parent question; nullptr without one.
    TDrawingItem* GetQuestion() const { return GetParent(); }
    std::array<TDrawingItem*, 3> GetImageItems() const;
    int32_t CountAnswers() const;
    // The layout of the widget inside its border for its size and number of positions. Without
    // any position the track counts as one segment and no tick is drawn.
    void ComputeLayout();
    // Forgets the layout (the question's answers changed).
    void InvalidateLayout() { CachedWidth = -1; }

    int32_t Height = 0;
    int32_t Width = 0;
    int32_t CursorWidth = 0;
    int32_t StepWidth = 0;
    int32_t TrackWidth = 0;
    int32_t EndWidth = 0;
    int32_t Margin = 0;
    double Spacing = 0;
    int32_t Start = 0;
    int32_t CachedWidth = -1;
    int32_t CachedHeight = -1;

private:
    const TImageAttribute* ImageOf(int index) const;
};

} // namespace oxbrow
