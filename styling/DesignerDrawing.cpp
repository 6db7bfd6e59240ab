/*
 * Turns an item's alignment flags into pixel positions and paints on the canvas the caller passes
 * in. Both text entry points run through the template DrawLines, which takes its string operations
 * from TTextOps and spreads spare pixels over blanks with BlankWidening. The picture routines
 * fetch their graphic through PictureOf and give the canvas a rectangle to stretch it into.
 * Nothing is kept here between calls; what carries over is the canvas's own font, pen and brush,
 * which some routines put back and others leave changed.
 */
#include "styling/DesignerDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/Pictures.h"

namespace oxbrow {

namespace {

// The text whose height gives the line height.
constexpr std::string_view SampleText = "Chaine Quelconque";

const TGraphic* PictureOf(const TImageAttribute& imageAttr) {
    const TPicture* picture = imageAttr.GetPicture();
    return picture != nullptr ? picture->Graphic() : nullptr;
}

// Strings of either width, so that one routine serves both.
template <class S> struct TTextOps;

template <> struct TTextOps<std::string> {
    static std::string Marker() {
        return std::string(WrappedLineEndMarker.begin(), WrappedLineEndMarker.end());
    }
    static int32_t Width(TCanvas& canvas, const std::string& text) { return canvas.TextWidth(text); }
    static int32_t Height(TCanvas& canvas, const std::string& text) { return canvas.TextHeight(text); }
    static std::string Sample() { return std::string(SampleText); }
    static void Draw(TCanvas& canvas, const TRect& clip, int32_t x, int32_t y, const std::string& text) {
        canvas.TextRect(clip, x, y, text);
    }
    // The characters of the text one by one: of a marked text, each UTF-8 character behind its
    // own marker (a byte that starts no well-formed sequence stands alone); else each byte.
    static std::vector<std::string> Characters(const std::string& text) {
        std::vector<std::string> pieces;
        if (!text.empty() && text[0] == UTF8Marker) {
            const std::string_view utf8 = std::string_view(text).substr(1);
            for (size_t pos = 0; pos < utf8.size();) {
                // A byte that starts no sequence counts as length 1; without that floor pos would
                // stand still and the loop would not end.
                const size_t length = std::max<size_t>(Utf8SequenceLength(utf8, pos), 1);
                // Each piece gets the marker again, because it is measured and drawn as a text of
                // its own and would otherwise lose the sign that its bytes are UTF-8.
                pieces.push_back(MarkUTF8(utf8.substr(pos, length)));
                pos += length;
            }
            return pieces;
        }
        for (const char c : text) {
            pieces.emplace_back(1, c);
        }
        return pieces;
    }
};

template <> struct TTextOps<std::u16string> {
    static std::u16string Marker() { return std::u16string(WrappedLineEndMarker); }
    static int32_t Width(TCanvas& canvas, const std::u16string& text) { return canvas.WideTextWidth(text); }
    static int32_t Height(TCanvas& canvas, const std::u16string& text) { return canvas.WideTextHeight(text); }
    static std::u16string Sample() { return std::u16string(SampleText.begin(), SampleText.end()); }
    static void Draw(TCanvas& canvas, const TRect& clip, int32_t x, int32_t y, const std::u16string& text) {
        canvas.WideTextRect(clip, x, y, text);
    }
    // The characters of the text one by one, a surrogate pair kept whole.
    static std::vector<std::u16string> Characters(const std::u16string& text) {
        std::vector<std::u16string> pieces;
        for (size_t pos = 0; pos < text.size(); ++pos) {
            const bool pair = text[pos] >= 0xD800 && text[pos] <= 0xDBFF && pos + 1 < text.size() &&
                              text[pos + 1] >= 0xDC00 && text[pos + 1] <= 0xDFFF;
            pieces.push_back(text.substr(pos, pair ? 2 : 1));
            pos += pair ? 1 : 0;
        }
        return pieces;
    }
};

// The search resumes behind the inserted text, so a replacement is not scanned again. The searched
// string must not be empty, since find would then match at each position and the loop would not
// end.
template <class S> S ReplaceAll(S text, const S& what, const S& with) {
    size_t at = 0;
    while ((at = text.find(what, at)) != S::npos) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
    return text;
}

// The widening of each blank of a justified line: an even share, then the remainder one pixel at
// a time from index 0 and from half-way in turn.
std::vector<int32_t> BlankWidening(int32_t spare, int32_t blanks) {
    // Needs blanks above 0, which DrawLines makes sure of. A spare of 0 or less leaves each entry
    // 0, so an overfull line is not squeezed. Otherwise the entries add up to spare exactly: 11
    // pixels over 4 blanks give 2 each, then the 3 left go to indexes 0, 2 and 1, making 3, 3, 3,
    // 2.
    std::vector<int32_t> extra(static_cast<size_t>(blanks), 0);
    int64_t total = 0;
    for (int32_t i = 0; i < blanks; ++i) {
        if (total < spare) {
            extra[static_cast<size_t>(i)] = spare / blanks;
            total += spare / blanks;
        }
    }
    const int32_t half = blanks / 2;
    int32_t index = 0;
    while (total < spare) {
        ++extra[static_cast<size_t>(index)];
        ++total;
        if (total < spare && index + half < blanks) {
            ++extra[static_cast<size_t>(index + half)];
            ++total;
        }
        index = index < half ? index + 1 : 0;
        if (index >= blanks) {
            index = 0;
        }
    }
    return extra;
}

// wideClip: each piece clipped to its own box (the wide routine); else to the rectangle.
template <class S>
void DrawLines(const std::vector<S>& lines, const TRect& rect, const TAlignmentAttribute& alignment,
               TCanvas& canvas, bool wideClip) {
    using Ops = TTextOps<S>;
    // Set before anything is measured, since heights and widths depend on the font, and left at 96
    // on return.
    canvas.Font.PixelsPerInch = 96;
    const int32_t lineHeight = Ops::Height(canvas, Ops::Sample());
    const int32_t count = static_cast<int32_t>(lines.size());
    const int64_t total = static_cast<int64_t>(lineHeight) * count;
    int32_t y = rect.Top;
    // A block up to 2 pixels higher than the rectangle still counts as fitting; a higher one
    // starts at the top whatever the vertical flag.
    if (total < static_cast<int64_t>(RectHeight(rect)) + 3) {
        if (alignment.Middle) {
            y = static_cast<int32_t>(rect.Top + RectHeight(rect) / 2 - total / 2);
        } else if (alignment.Bottom) {
            y = static_cast<int32_t>(rect.Top + RectHeight(rect) - total - 3);
        }
    }
    const S marker = Ops::Marker();
    const S blank(1, static_cast<typename S::value_type>(' '));
    for (int32_t i = 0; i < count; ++i) {
        const S& line = lines[static_cast<size_t>(i)];
        // The marker becomes a blank before measuring, so that the line is placed by the width it
        // is drawn with; line keeps the marker for the test of a paragraph's end below.
        const S text = ReplaceAll(line, marker, blank);
        const int32_t width = Ops::Width(canvas, text);
        int32_t x = rect.Left;
        if (alignment.Center) {
            x = rect.Left + (rect.Right - rect.Left - width) / 2;
        } else if (alignment.Right) {
            x = rect.Right - width;
        }
        // Counting bytes is enough for UTF-8 too, as no multi-byte sequence contains the value of
        // a blank. Each blank drawn below takes one entry of extra.
        const int32_t blanks = static_cast<int32_t>(std::count(text.begin(), text.end(), blank[0]));
        // A line that ends a paragraph, the last line and a line without blanks keep their natural
        // width; the last test also keeps a count of 0 away from BlankWidening.
        const bool justified =
            alignment.Justify && line.find(marker) == S::npos && i != count - 1 && blanks > 0;
        if (justified) {
            // One pixel is held back, so a justified line ends just short of the right edge: 63
            // pixels less a 55-pixel text leave 7, not 8.
            const std::vector<int32_t> extra = BlankWidening(rect.Right - rect.Left - width - 1, blanks);
            size_t next = 0;
            for (const S& piece : Ops::Characters(text)) {
                const int32_t pieceWidth = Ops::Width(canvas, piece);
                const TRect clip = wideClip ? TRect{x, y, x + pieceWidth, y + lineHeight} : rect;
                Ops::Draw(canvas, clip, x, y, piece);
                // The last unit is tested because a marked piece carries the marker in front. The
                // widening is added after drawing, so it moves the pieces that follow and not the
                // blank's own box.
                if (piece.back() == blank[0]) { // a blank, marked or not
                    x += extra[next++];
                }
                x += pieceWidth;
            }
        } else {
            const TRect clip = wideClip ? TRect{x, y, x + width, y + lineHeight} : rect;
            Ops::Draw(canvas, clip, x, y, text);
        }
        y += lineHeight;
    }
}

} // namespace

void DrawTextLines(const TStringList& lines, const TRect& rect, const TAlignmentAttribute& alignment,
                   TCanvas& canvas) {
    DrawLines(lines, rect, alignment, canvas, false);
}

void DrawWideTextLines(const TWideStringList& lines, const TRect& rect, const TAlignmentAttribute& alignment,
                       TCanvas& canvas) {
    DrawLines(lines, rect, alignment, canvas, true);
}

TRect GetImageRect(const TImageAttribute& imageAttr, const TAlignmentAttribute& alignment,
                   const TRect& rect) {
    const TGraphic* picture = PictureOf(imageAttr);
    const int32_t pw = picture != nullptr ? picture->Width() : 0;
    const int32_t ph = picture != nullptr ? picture->Height() : 0;
    TRect result = rect;
    // Width and height are settled apart, so a picture too large on one axis is squeezed on that
    // axis alone: 10 by 6 in a space of 8 by 30 becomes 8 by 6. Without a picture or Stretch the
    // result is an empty rectangle at the aligned spot.
    if (!(pw >= RectWidth(rect) || imageAttr.Stretch)) {
        if (alignment.Center) {
            result.Left = rect.Left + (RectWidth(rect) - pw) / 2;
        } else if (alignment.Right) {
            result.Left = rect.Right - pw;
        }
        result.Right = result.Left + pw;
    }
    if (!(ph >= RectHeight(rect) || imageAttr.Stretch)) {
        if (alignment.Middle) {
            result.Top = rect.Top + (RectHeight(rect) - ph) / 2;
        } else if (alignment.Bottom) {
            result.Top = rect.Bottom - ph;
        }
        result.Bottom = result.Top + ph;
    }
    return result;
}

void SplitImageRect(const TRect& rect, int32_t boxWidth, int32_t boxHeight,
                    const TAlignmentAttribute& alignment, const TWeb2AppearanceAttribute* appearance,
                    TRect& boxRect, TRect& labelRect) {
    // The order of the cases decides: this flag beats the alignment, whatever it is. boxHeight
    // counts just for centre with top or bottom, boxWidth just for left or right, where the
    // vertical flag is not looked at.
    if (appearance != nullptr && appearance->D) {
        labelRect = rect;
        boxRect = TRect{};
    } else if (alignment.Center && alignment.Middle) {
        boxRect = rect;
        labelRect = TRect{};
    } else if (alignment.Center && alignment.Top) {
        boxRect = {rect.Left, rect.Top, rect.Right, rect.Top + boxHeight};
        labelRect = {rect.Left, rect.Top + boxHeight, rect.Right, rect.Bottom};
    } else if (alignment.Center && alignment.Bottom) {
        boxRect = {rect.Left, rect.Bottom - boxHeight, rect.Right, rect.Bottom};
        labelRect = {rect.Left, rect.Top, rect.Right, rect.Bottom - boxHeight};
    } else if (alignment.Left) {
        boxRect = {rect.Left, rect.Top, rect.Left + boxWidth, rect.Bottom};
        labelRect = {rect.Left + boxWidth, rect.Top, rect.Right, rect.Bottom};
    } else if (alignment.Right) {
        boxRect = {rect.Right - boxWidth, rect.Top, rect.Right, rect.Bottom};
        labelRect = {rect.Left, rect.Top, rect.Right - boxWidth, rect.Bottom};
    }
}

TPoint AlignBoxInRect(const TRect& rect, int32_t width, int32_t height,
                      const TAlignmentAttribute& alignment) {
    TPoint point;
    // The tests are independent, so if several flags of one axis are set the last one tested wins:
    // right over centre over left, bottom over middle over top.
    if (alignment.Left) {
        point.X = rect.Left;
    }
    if (alignment.Center) {
        point.X = rect.Left + (RectWidth(rect) - width) / 2;
    }
    if (alignment.Right) {
        point.X = rect.Right - width;
    }
    if (alignment.Top) {
        point.Y = rect.Top;
    }
    if (alignment.Middle) {
        point.Y = rect.Top + (RectHeight(rect) - height) / 2;
    }
    if (alignment.Bottom) {
        point.Y = rect.Bottom - height;
    }
    return point;
}

void DrawImageRepeated(const TImageAttribute& imageAttr, const TRect& rect, int32_t width, int32_t count,
                       double step, TCanvas& canvas) {
    const TGraphic* picture = PictureOf(imageAttr);
    if (picture == nullptr) {
        return;
    }
    // Rounded once and then added, so the copies stay evenly spaced in whole pixels: a step of
    // 10.5 puts three copies at 0, 10 and 20 from the left edge. Nothing stops the row at
    // rect.Right.
    const int32_t move = static_cast<int32_t>(Round(step));
    TRect box{rect.Left, rect.Top, rect.Left + width, rect.Bottom};
    for (int32_t i = 0; i < count; ++i) {
        canvas.StretchDraw(box, *picture);
        box.Left += move;
        box.Right += move;
    }
}

void DrawImageTiled(const TImageAttribute& imageAttr, const TRect& rect, TCanvas& canvas) {
    const TGraphic* picture = PictureOf(imageAttr);
    if (picture == nullptr) {
        return;
    }
    const int32_t w = picture->Width();
    if (w >= RectWidth(rect)) {
        canvas.StretchDraw(rect, *picture);
        return;
    }
    // A width of 0 would leave the tile in place and the loop below without an end.
    if (RectWidth(rect) <= 0 || w <= 0) {
        return;
    }
    TRect tile{rect.Left, rect.Top, rect.Left + w, rect.Bottom};
    while (tile.Right <= rect.Right) {
        canvas.StretchDraw(tile, *picture);
        tile.Left += w;
        tile.Right += w;
    }
    // No remainder when the width is a multiple of the tile's: 90 pixels take three tiles of 30,
    // while 100 leave a last piece from 90 to 100.
    if (tile.Left == rect.Right) {
        return;
    }
    tile.Right = rect.Right;
    canvas.StretchDraw(tile, *picture);
}

int32_t RectWidth(const TRect& rect) {
    return rect.Right - rect.Left;
}

int32_t RectHeight(const TRect& rect) {
    return rect.Bottom - rect.Top;
}

bool PointInRect(const TRect& rect, TPoint point) {
    return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top && point.Y < rect.Bottom;
}

bool RectContainsRect(const TRect& outer, const TRect& inner) {
    // Just the top-left corner goes through PointInRect; the far edges may coincide, because they
    // lie outside both rectangles. An empty outer rectangle therefore contains nothing, not even
    // itself.
    return PointInRect(outer, {inner.Left, inner.Top}) && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

bool RectsIntersect(const TRect& a, const TRect& b) {
    const int32_t left = std::max(a.Left, b.Left);
    const int32_t right = std::min(a.Right, b.Right);
    const int32_t top = std::max(a.Top, b.Top);
    const int32_t bottom = std::min(a.Bottom, b.Bottom);
    // The comparisons are strict: rectangles that merely touch do not intersect, and an empty one
    // intersects nothing.
    return left < right && top < bottom;
}

void DrawInputFrame(const TRect& rect, TCanvas& canvas) {
    canvas.Pen = TPen{RGBColor(204, 204, 204), psSolid, pmCopy};
    canvas.Brush = TBrush{RGBColor(255, 255, 255), bsSolid};
    canvas.RoundRect(rect, 10, 10);
}

void DrawScrollTrack(const TRect& rect, TCanvas& canvas) {
    canvas.Pen = TPen{RGBColor(231, 231, 231), psSolid, pmCopy};
    canvas.Brush = TBrush{RGBColor(240, 240, 240), bsSolid};
    canvas.Rectangle(rect);
    canvas.Pen.Color = RGBColor(227, 227, 227);
    canvas.Line({rect.Left, rect.Top}, {rect.Left, rect.Bottom});
    canvas.Pen.Color = RGBColor(231, 231, 231);
    canvas.Line({rect.Left + 1, rect.Top}, {rect.Left + 1, rect.Bottom - 4});
}

namespace {

// The arrow of a scroll button: a triangle 7 wide and 4 high, its top-left corner at (x, y).
void DrawArrow(int32_t x, int32_t y, bool up, TCanvas& canvas) {
    const TBrush kept = canvas.Brush;
    canvas.Brush = TBrush{RGBColor(96, 96, 96), bsSolid};
    for (int32_t row = 0; row < 4; ++row) {
        // Each row is 2 * half + 1 pixels wide: 1, 3, 5, 7 going down for the up arrow and the
        // reverse for the other, centred on x + 3.
        const int32_t half = up ? row : 3 - row;
        canvas.FillRect({x + 3 - half, y + row, x + 4 + half, y + row + 1});
    }
    canvas.Brush = kept;
}

} // namespace

void DrawScrollUpGlyph(int32_t x, int32_t y, TCanvas& canvas) {
    DrawArrow(x + 4, y + 6, true, canvas);
}

void DrawScrollDownGlyph(int32_t x, int32_t y, TCanvas& canvas) {
    DrawArrow(x + 4, y + 5, false, canvas);
}

void DrawLockMark(int32_t x, int32_t y, TCanvas& canvas) {
    const TColor kept = canvas.Brush.Color;
    const TBrushStyle keptStyle = canvas.Brush.Style;
    canvas.Brush.Style = bsSolid;
    // Each rectangle by two opposite corners, normalised.
    const auto fill = [&canvas](TColor colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        canvas.Brush.Color = colour;
        canvas.FillRect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    };
    const TColor red = RGBColor(255, 0, 0);
    const TColor white = RGBColor(255, 255, 255);
    // The order matters, as each fill covers part of an earlier one. For (20, 15) the red square
    // spans 11 to 20 across and the white one 12 to 19, which leaves a frame one pixel wide for
    // the letter's bars to go inside.
    fill(red, x, y, x - 9, y - 9);
    fill(white, x - 1, y - 1, x - 8, y - 8);
    fill(red, x - 7, y - 7, x - 2, y - 6);
    fill(red, x - 7, y - 5, x - 4, y - 4);
    fill(red, x - 7, y - 3, x - 2, y - 2);
    fill(red, x - 7, y - 7, x - 6, y - 2);
    canvas.Brush.Color = kept;
    canvas.Brush.Style = keptStyle;
}

void DrawProgressBar(const TRect& rect, TColor colour1, TColor colour2, bool firstOnly, TCanvas& canvas) {
    // Integer division would give a bar under 7 pixels wide no first part, hence the floor of 1;
    // 70 pixels give 10. The brush is left solid in the last colour used.
    const int32_t w1 = std::max((rect.Right - rect.Left) / 7, 1);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = colour1;
    canvas.FillRect({rect.Left, rect.Top, rect.Left + w1, rect.Bottom});
    if (!firstOnly) {
        canvas.Brush.Color = colour2;
        canvas.FillRect({rect.Left + w1, rect.Top, rect.Right, rect.Bottom});
    }
}

} // namespace oxbrow
