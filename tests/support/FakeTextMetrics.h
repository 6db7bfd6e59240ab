#pragma once
// Text metrics with fixed widths, for tests: every character has a default width unless the
// table gives it its own. An 8-bit character is looked up by its byte value.
#include <map>

#include "Commun/TextMetrics.h"

namespace oxbrow {

class TFakeTextMetrics : public TTextMetrics {
public:
    explicit TFakeTextMetrics(int defaultWidth = 10) : defaultWidth_(defaultWidth) {}

    void SetCharWidth(char32_t c, int width) { widths_[c] = width; }
    int PixelsPerInch() const { return pixelsPerInch_; }

    void SetPixelsPerInch(int pixelsPerInch) override { pixelsPerInch_ = pixelsPerInch; }
    int TextWidth(std::string_view text) override;
    int WideTextWidth(std::u16string_view text) override;

private:
    int CharWidth(char32_t c) const;

    int defaultWidth_;
    int pixelsPerInch_ = 0;
    std::map<char32_t, int> widths_;
};

} // namespace oxbrow
