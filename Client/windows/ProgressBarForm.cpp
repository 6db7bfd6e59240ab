/*
 * Keeps the position, maximum and percentage of the progress window and passes each change to the
 * view, then repaints it.
 */
#include "Client/windows/ProgressBarForm.h"

#include <algorithm>

#include "Commun/RunTimeText.h"

namespace oxbrow {

void TProgressBarForm::StartProgress(int64_t maximum) {
    maximum_ = std::max<int64_t>(maximum, 0);
    position_ = 0;
    percent_ = "0";
    view_.SetBar(position_, maximum_);
    view_.SetPercent(percent_);
    view_.ShowWindow();
    view_.Repaint();
}

void TProgressBarForm::StepProgress(int64_t steps) {
    // The bar stays within its range.
    position_ = std::clamp<int64_t>(position_ + steps, 0, maximum_);
    // Whole percent, rounded down: 1 of 3 gives 33. A maximum of 0 gives 100 and avoids a division
    // by zero.
    percent_ = position_ >= maximum_ ? "100" : IntToStr(position_ * 100 / maximum_);
    view_.SetBar(position_, maximum_);
    view_.SetPercent(percent_);
    view_.Repaint();
}

void TProgressBarForm::StopProgress() {
    view_.HideWindow();
}

} // namespace oxbrow
