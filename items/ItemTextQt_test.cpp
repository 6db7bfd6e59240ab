// Item texts painted in the designer through the rich edit: the formatting of the stored text shows.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "Commun/Multilangues.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "styling/CairoCanvas.h"
#include "styling/FormattedText.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/ItemAttributes.h"

namespace oxbrow {
namespace {

// The first and last columns that are not white; -1 for a white picture.
std::pair<int, int> InkedColumns(const TCairoCanvas& canvas) {
    // Both stay -1 until ink is found, so a white picture gives {-1, -1} and not a column 0 that
    // would look painted.
    int first = -1;
    int last = -1;
    for (int x = 0; x < canvas.Width(); ++x) {
        for (int y = 0; y < canvas.Height(); ++y) {
            if (canvas.PixelAt(x, y) != RGBColor(255, 255, 255)) {
                first = first < 0 ? x : first;
                last = x;
                // One inked pixel settles the column, and since x only grows, the last assignment
                // leaves the rightmost inked column.
                break;
            }
        }
    }
    return {first, last};
}

TEST(ItemTextPainting, ParagraphAlignmentOfTheStoredTextShows) {
    std::pair<int, int> columns[3];
    const uint8_t alignments[] = {paLeft, paCenter, paRight};
    for (int i = 0; i < 3; ++i) {
        TPageItem page;
        auto* text = new TTextItem();
        text->Rect = {0, 0, 400, 60};
        page.AddChild(text);
        auto& attr = Attr<TTextAttributeBase>(*text, "TTextAttribute");
        const TStringList lines{"Hello"};
        // The same word goes in twice under "en": as plain text here and as formatted lines below,
        // where SetMask names alignment as the one paragraph attribute given.
        attr.PlainText().mSetStringList("en", lines);
        TRawParaAttributes paragraph;
        paragraph.SetMask = AttributeBit(pabAlignment);
        paragraph.Alignment = alignments[i];
        attr.FormattedText().GetText("en")->LoadFromUtf8Lines(lines, nullptr, &paragraph, nullptr);

        TCairoCanvas canvas(400, 60);
        TPaintOptions options;
        options.Language = "en";
        text->PaintText(canvas, {0, 0, 400, 60}, options);
        columns[i] = InkedColumns(canvas);
        // Stops when nothing was painted: a first column of -1 would pass the left check below,
        // which only asks for less than 40.
        ASSERT_GE(columns[i].first, 0) << i;
    }
    // The picture's middle is at 200, so the centred word must lie within 80 columns of it. The
    // last check keeps a wide word that starts near the centred one from passing as right-aligned.
    EXPECT_LT(columns[0].first, 40);                        // left
    EXPECT_GT(columns[1].first, 120);                       // centred
    EXPECT_LT(columns[1].second, 280);
    EXPECT_GT(columns[2].second, 340);                        // right
    EXPECT_GT(columns[2].first, columns[1].first + 60);
}

} // namespace
} // namespace oxbrow
