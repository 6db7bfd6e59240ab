/*
 * Turns painting into lines of text that a test can compare with an expected list. Drawing calls
 * append to the list in the order they arrive, while measuring calls answer from fixed metrics and
 * leave no trace.
 */
#include "tests/support/FakeItemPage.h"

#include "Commun/CodePage.h"
#include "Commun/RunTimeText.h"
#include "items/AnswerItems.h"
#include "styling/LayoutAttributes.h"
#include "survey/LogicPageViews.h"

namespace oxbrow {

// Gives the edges, not a size: left 5, top 2, right 105 and bottom 22 read "5,2,105,22".
std::string RectText(const TRect& rect) {
    return IntToStr(rect.Left) + "," + IntToStr(rect.Top) + "," + IntToStr(rect.Right) + "," + IntToStr(rect.Bottom);
}

void TRecordingItemCanvas::Rectangle(const TRect& rect) {
    // The colours are read at the time of the call, so a later change of pen or brush does not
    // alter lines already recorded.
    Calls.push_back("Rectangle " + RectText(rect) + " pen " + IntToStr(Pen.Color) + " brush " +
                    IntToStr(Brush.Color));
}

void TRecordingItemCanvas::RoundRect(const TRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
    Calls.push_back("RoundRect " + RectText(rect) + " " + IntToStr(ellipseWidth) + "x" + IntToStr(ellipseHeight) +
                    " pen " + IntToStr(Pen.Color));
}

void TRecordingItemCanvas::FillRect(const TRect& rect) {
    Calls.push_back("FillRect " + RectText(rect) + " " + IntToStr(Brush.Color));
}

void TRecordingItemCanvas::Line(TPoint from, TPoint to) {
    Calls.push_back("Line " + IntToStr(from.X) + "," + IntToStr(from.Y) + " " + IntToStr(to.X) + "," + IntToStr(to.Y));
}

void TRecordingItemCanvas::StretchDraw(const TRect& rect, const TGraphic&) {
    // Only the target rectangle is kept; two different pictures drawn in the same place give equal
    // lines.
    Calls.push_back("Picture " + RectText(rect));
}

int32_t TRecordingItemCanvas::TextWidth(std::string_view text) {
    return Metrics.TextWidth(text);
}

int32_t TRecordingItemCanvas::TextHeight(std::string_view) {
    return 16;
}

int32_t TRecordingItemCanvas::WideTextWidth(std::u16string_view text) {
    return Metrics.WideTextWidth(text);
}

int32_t TRecordingItemCanvas::WideTextHeight(std::u16string_view) {
    return 16;
}

void TRecordingItemCanvas::TextRect(const TRect& clip, int32_t x, int32_t y, std::string_view text) {
    // Both text calls convert to UTF-8 and use the same layout, so the record does not show which
    // of them was used. "Red" at 5,2 reads "Text 5,2 in 0,0,100,20 'Red'".
    Calls.push_back("Text " + IntToStr(x) + "," + IntToStr(y) + " in " + RectText(clip) + " '" + AnsiToUtf8(text) +
                    "'");
}

void TRecordingItemCanvas::WideTextRect(const TRect& clip, int32_t x, int32_t y, std::u16string_view text) {
    Calls.push_back("Text " + IntToStr(x) + "," + IntToStr(y) + " in " + RectText(clip) + " '" + WideToUtf8(text) +
                    "'");
}

} // namespace oxbrow
