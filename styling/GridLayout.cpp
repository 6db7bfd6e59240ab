/*
 * Decodes the packed page-format value into pixel sizes and does the integer arithmetic that sets
 * cells on the layout grid. The width and height readers take the preset number first, then read
 * either the custom bits or the preset table. The column functions share a total among cells and
 * round their result down with RoundDownToGrid.
 */
#include "styling/GridLayout.h"

#include <algorithm>

namespace oxbrow {

namespace {

struct TPageSize {
    int32_t Width;
    int32_t Height;
};

// Width and height of the presets 0-15; preset 7 takes its size from the value itself.
constexpr TPageSize PresetSizes[16] = {
    {760, 420}, {1024, 744}, {600, 500}, {640, 480}, {680, 1020}, {680, 970}, {700, 910}, {0, 0},
    {320, 480}, {0, 0},      {0, 0},     {0, 0},     {0, 0},      {0, 0},     {0, 0},     {0, 0},
};

constexpr int32_t CustomPreset = 7;

} // namespace

int32_t GetPageFormatPreset(uint32_t value) {
    // The mask keeps the result in 0-15, so it can index PresetSizes without a range check.
    return static_cast<int32_t>(value & 0x0F);
}

int32_t GetPageFormatWidth(uint32_t value) {
    const int32_t preset = GetPageFormatPreset(value);
    if (preset == CustomPreset) {
        return static_cast<int32_t>((value >> 18) & 0x3FFF);
    }
    return PresetSizes[preset].Width;
}

int32_t GetPageFormatHeight(uint32_t value, bool fixedHeight) {
    if (fixedHeight) {
        return 500;
    }
    const int32_t preset = GetPageFormatPreset(value);
    if (preset == CustomPreset) {
        return static_cast<int32_t>((value >> 4) & 0x3FFF);
    }
    return PresetSizes[preset].Height;
}

int32_t RoundDownToGrid(int32_t n) {
    return n / LayoutGrid * LayoutGrid;
}

int32_t CountGridUnits(int32_t n) {
    // The remainder of a negative n is 0 or below, so nothing is added: -15 gives -1.
    return n / LayoutGrid + (n % LayoutGrid > 0 ? 1 : 0);
}

int32_t GetColumnWidth(int32_t total, int32_t count, int32_t minSize, int32_t maxSize) {
    if (count <= 0) {
        return 0;
    }
    const int32_t share = total / count;
    if (share > maxSize) {
        return RoundDownToGrid(maxSize);
    }
    return RoundDownToGrid(std::max(share, minSize));
}

int32_t GetColumnPitch(int32_t total, int32_t count, int32_t size) {
    if (count <= 1) {
        return RoundDownToGrid(size);
    }
    // Computed in 64 bits because count * size can exceed 32 bits.
    const int64_t spare = (static_cast<int64_t>(total) - static_cast<int64_t>(count) * size) / (count - 1);
    return RoundDownToGrid(static_cast<int32_t>(size + std::max<int64_t>(spare, 0)));
}

} // namespace oxbrow
