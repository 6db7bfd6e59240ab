// A dashboard cross-tab element's chart exported as a JPEG picture drawn by Qt Charts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "Commun/Stream.h"
#include "analysis/CrossTabCells.h"
#include "analysis/DynamicCrossTab.h"
#include "reporting/ChartPicture.h"
#include "reporting/ChartProperty.h"
#include "reporting/ChartScript.h"
#include "reporting/DashBoardResults.h"
#include "styling/PictureCodecs.h"

using namespace oxbrow;

namespace {

// Two rows of two answer cells, laid out as a computation leaves them.
std::unique_ptr<TDynCrossTab> ComputedCrossTab() {
    auto crossTab = std::make_unique<TDynCrossTab>();
    crossTab->SetChartProperty(std::make_unique<TChartProperty>());
    auto& results = crossTab->Results();
    for (const char* rowName : {"Paris", "Lyon"}) {
        std::vector<TCellTab*> row;
        for (const char* answer : {"Yes", "No"}) {
            auto cell = std::make_unique<TCellTab>(TCellKind::Answer);
            cell->Key = std::string("k") + rowName;
            cell->ColName = rowName;
            cell->LineName = answer;
            // The raw pointer is taken before the move: Cells owns the cell, and the grid row only
            // points to it.
            row.push_back(cell.get());
            results.Cells.push_back(std::move(cell));
        }
        results.Grid.push_back(row);
    }
    results.ValueTable = {{12, 30}, {20, 15}};
    crossTab->State = 3;
    return crossTab;
}

// The two colours have opposite byte orders: a pixel keeps red in bits 16 to 23, a palette colour
// in its low byte. So pixel 0xFF3366CC matches colour 0xCC6633 exactly. Each channel is compared
// separately.
bool Near(uint32_t argb, uint32_t bgr, int tolerance) {
    const int r = static_cast<int>((argb >> 16) & 0xFF), g = static_cast<int>((argb >> 8) & 0xFF),
              b = static_cast<int>(argb & 0xFF);
    const int er = static_cast<int>(bgr & 0xFF), eg = static_cast<int>((bgr >> 8) & 0xFF),
              eb = static_cast<int>((bgr >> 16) & 0xFF);
    return std::abs(r - er) <= tolerance && std::abs(g - eg) <= tolerance && std::abs(b - eb) <= tolerance;
}

} // namespace

TEST(ChartPictureQt, TheElementsChartIsDrawnAtTheAskedSizeInItsPaletteColours) {
    TDBETCD element(13);
    element.OwnCrossTab = ComputedCrossTab();
    // The expected sizes keep the 800 by 580 proportion that -1 gives: 400 * 580 / 800 = 290, and
    // 10 * 580 / 800 = 7.25, which becomes 7.
    for (const auto& [asked, width, height] : {std::tuple{400, 400, 290}, {-1, 800, 580}, {10, 10, 7}}) {
        const std::unique_ptr<TMemoryStream> stream = element.ExportChart(asked);
        ASSERT_NE(stream, nullptr) << asked;
        const TDecodedPicture picture = DecodeJpeg(stream->Bytes());
        EXPECT_EQ(picture.Width, width) << asked;
        EXPECT_EQ(picture.Height, height) << asked;
        // The colours are counted at one size only; at 10 by 7 there are just 70 pixels, fewer
        // than the count asked for below.
        if (asked == 400) {
            // The first series' bars in the first colour of the property's palette.
            const uint32_t first = static_cast<uint32_t>(GetPaletteColors(32).front());
            int matching = 0;
            for (uint32_t pixel : picture.Pixels) {
                // Palette 32 starts with 5B9BD5, so a pixel counts when its red is within 12 of
                // 5B, its green of 9B and its blue of D5. The tolerance leaves room for JPEG loss.
                matching += Near(pixel, first, 12) ? 1 : 0;
            }
            // The picture has 400 * 290 = 116000 pixels, so the bars need to cover only a small
            // part of it.
            EXPECT_GT(matching, 200);
        }
    }
}
