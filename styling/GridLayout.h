#pragma once
// Page sizes and the layout grid. A survey keeps its page size as one 32-bit page-format value:
// bits 0-3 the preset number, bits 4-17 a custom height and bits 18-31 a custom width in pixels
// (used by preset 7). Items are placed on a grid of 10 pixels.
#include <cstdint>

namespace oxbrow {

inline constexpr int32_t LayoutGrid = 10;

// The preset number: the low four bits.
int32_t GetPageFormatPreset(uint32_t value);
// The page width in pixels (0 for the presets without a size).
int32_t GetPageFormatWidth(uint32_t value);
// The page height in pixels; 500 whenever fixedHeight, whatever the preset.
int32_t GetPageFormatHeight(uint32_t value, bool fixedHeight);

// n div 10 * 10, truncating toward zero (-15 gives -10).
int32_t RoundDownToGrid(int32_t n);
// The grid cells n pixels take: n div 10, plus one when n mod 10 is above 0.
int32_t CountGridUnits(int32_t n);
// The width of each of count cells sharing total: total div count, at least minSize, at most
// maxSize (minSize wins), on the grid. No cells (count 0 or below) have width 0.
int32_t GetColumnWidth(int32_t total, int32_t count, int32_t minSize, int32_t maxSize);
// The distance between the starts of neighbouring cells when count cells of size share total:
// size plus the spare space per gap (none when negative), on the grid. A single cell (count 1
// or below) has no gap: its pitch is its size on the grid.
int32_t GetColumnPitch(int32_t total, int32_t count, int32_t size);

} // namespace oxbrow
