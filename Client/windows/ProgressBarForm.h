/*
 * Connects the store's progress calls to a window behind an interface. StartProgress sets the
 * range and shows the window, StepProgress moves the bar by a relative amount, and StopProgress
 * hides it; the accessors give the values last sent to the view.
 */
#pragma once
// The progress window of the local store: a bar, its percentage, shown while the store reads and
// writes.
#include <cstdint>
#include <string>

#include "session/StoreProgress.h"

namespace oxbrow {

inline constexpr const char* ProgressWindowCaption = "Work in progress.";

class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void ShowWindow() = 0; // not modal
    virtual void HideWindow() = 0;
    virtual void SetBar(int64_t position, int64_t maximum) = 0;
    virtual void SetPercent(const std::string& percent) = 0;
    virtual void Repaint() = 0;
};

class TProgressBarForm final : public IStoreProgress {
public:
    // Keeps a reference: the view must outlive the form.
    explicit TProgressBarForm(IProgressView& view) : view_(view) {}

    void StartProgress(int64_t maximum) override;
    void StepProgress(int64_t steps) override;
    void StopProgress() override;

    const std::string& Caption() const { return caption_; }
    int64_t Position() const { return position_; }
    int64_t Maximum() const { return maximum_; }
    const std::string& Percent() const { return percent_; }

private:
    IProgressView& view_;
    std::string caption_ = ProgressWindowCaption;
    int64_t position_ = 0;
    // Not negative; the position stays between 0 and this.
    int64_t maximum_ = 0;
    std::string percent_ = "0";
};

} // namespace oxbrow
