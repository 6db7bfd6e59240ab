/*
 * Adds up one width per code unit with no kerning, so "ab" at the default 10 gives 20 and empty
 * text gives 0.
 */
#include "tests/support/FakeTextMetrics.h"

namespace oxbrow {

int TFakeTextMetrics::CharWidth(char32_t c) const {
    const auto found = widths_.find(c);
    return found == widths_.end() ? defaultWidth_ : found->second;
}

int TFakeTextMetrics::TextWidth(std::string_view text) {
    int width = 0;
    for (char c : text) {
        // Without the cast a byte such as 0xE9 could turn negative and miss its table entry.
        width += CharWidth(static_cast<unsigned char>(c));
    }
    return width;
}

int TFakeTextMetrics::WideTextWidth(std::u16string_view text) {
    int width = 0;
    for (char16_t c : text) {
        width += CharWidth(c);
    }
    return width;
}

} // namespace oxbrow
