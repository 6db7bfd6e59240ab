/*
 * Computes how menus and tool bars are laid out and coloured, as lists of coloured rectangles and
 * as sizes and positions, without drawing anything. The gradient members choose between a
 * two-colour and a three-colour fill by biColor, and both fills cut the rectangle and mix the
 * colours with the same helpers. Those members read the colours set on the object at the time of
 * the call, while the measuring functions after them depend on their arguments alone.
 */
#include "reporting/ColorMenus.h"

#include <algorithm>
#include <cmath>

namespace oxbrow {

namespace {

// Red is in the lowest byte, so shifts 0, 8 and 16 give red, green and blue; bits above the third
// byte are ignored.
int Channel(TColor color, int shift) {
    return static_cast<int>((static_cast<uint32_t>(color) >> shift) & 0xFFu);
}

TColor FromChannels(int r, int g, int b) {
    auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return static_cast<TColor>(clamp(r) | (clamp(g) << 8) | (clamp(b) << 16));
}

// a * b / c rounded to the nearest whole number, halves away from zero.
int MulDiv(int a, int b, int c) {
    const int64_t product = static_cast<int64_t>(a) * b;
    // Division truncates toward zero, so half the divisor is added with the sign of the product: 5
    // / 2 gives 3 and -5 / 2 gives -3. The divisor must be positive.
    const int64_t half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// start + numerator * (end - start) / denominator, per channel.
TColor Step(TColor start, TColor end, int numerator, int denominator, bool rounded) {
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        const int s = Channel(start, 8 * i);
        const int e = Channel(end, 8 * i);
        // With a difference of 10 and a fraction of 2/3, rounding adds 7 and truncation adds 6.
        // The denominator must not be zero.
        channels[i] = s + (rounded ? MulDiv(numerator, e - s, denominator) : numerator * (e - s) / denominator);
    }
    return FromChannels(channels[0], channels[1], channels[2]);
}

TMenuRect Band(const TMenuRect& rect, bool vertical, int from, int to) {
    return vertical ? TMenuRect{rect.Left, rect.Top + from, rect.Right, rect.Top + to}
                    : TMenuRect{rect.Left + from, rect.Top, rect.Left + to, rect.Bottom};
}

} // namespace

std::vector<TGradientBand> BandedGradient(const TMenuRect& whole, TColor from, TColor to, bool vertical) {
    const TMenuRect rect{whole.Left, whole.Top, whole.Right - 1, whole.Bottom - 1};
    if (from == NoColor && to == NoColor) {
        return {};
    }
    const int extent = vertical ? rect.Height() : rect.Width();
    if (from == to || std::min(32, extent) < 2) {
        return {{rect, from}};
    }
    const int n = std::max(2, std::min(32, extent));
    const int size = extent / n;
    std::vector<TGradientBand> bands;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the first band exactly the start colour and the last exactly the
        // end colour.
        bands.push_back({Band(rect, vertical, i * size, (i + 1) * size), Step(from, to, i, n - 1, true)});
    }
    // Whole-number band sizes can leave a strip over: an extent of 100 gives 32 bands of 3 pixels,
    // and the remaining 96 to 100 continues in the end colour.
    if (extent % n != 0) {
        bands.push_back({Band(rect, vertical, n * size, extent), to});
    }
    return bands;
}

std::vector<TGradientBand> ThreeColorGradient(const TMenuRect& whole, TColor from, TColor middle, TColor to,
                                              bool vertical, TColor borderColor) {
    const TMenuRect rect{whole.Left, whole.Top, whole.Right - 1, whole.Bottom - 1};
    const int extent = vertical ? rect.Height() : rect.Width();
    std::vector<TGradientBand> bands;
    for (int k = 0; k <= 255; k += 3) {
        const TColor color = k < 128 ? Step(from, middle, k, 255, false) : Step(middle, to, k, 255, false);
        // A band's end is computed by the same expression as the next band's start, so rounding
        // leaves no gaps; on a small extent some bands are empty.
        bands.push_back({Band(rect, vertical, k * extent / 256, (k + 3) * extent / 256), color});
    }
    if (!vertical) {
        bands.push_back({{rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, borderColor});
    }
    return bands;
}

TColorMenus::TColorMenus() {
    // The selection and tool-bar colours have no initialiser in the class, so they must be set
    // here. Three equal selection colours make a flat fill until one is changed.
    const TColor selected = RgbHexToColor("CDE2F7");
    SelectedColor = SelectedMiddleColor = SelectedColorTo = selected;
    ToolBarColor = selected;
    ToolBarMiddleColor = RgbHexToColor("7693F3");
    ToolBarColorTo = RgbHexToColor("D0E0EE");
    ToolBarBorderColor = RgbHexToColor("727272");
}

void TColorMenus::Notification(TMenuHandle removed) {
    if (removed == nullptr) {
        return;
    }
    // Compares addresses only and frees nothing; a handle held in several slots is cleared from
    // each.
    auto clear = [removed](TMenuHandle& handle) {
        if (handle == removed) {
            handle = nullptr;
        }
    };
    clear(MainMenu);
    clear(MenuDisabledImageList);
    for (TMenuHandle& handle : PopupMenus) {
        clear(handle);
    }
    for (TMenuHandle& handle : ToolBars) {
        clear(handle);
    }
    for (TMenuHandle& handle : ImportantToolBars) {
        clear(handle);
    }
}

void TColorMenus::SetRoundingValue(int value) {
    // A value outside the range leaves the previous one in place, so 20 on a new object keeps 2.
    if (value >= 0 && value <= 19) {
        fRoundingValue = value;
    }
}

std::vector<TGradientBand> TColorMenus::SelectedGradient(const TMenuRect& rect) const {
    return biColor ? BandedGradient(rect, SelectedColor, SelectedColorTo, true)
                   : ThreeColorGradient(rect, SelectedColor, SelectedMiddleColor, SelectedColorTo, true, MenuBorderColor);
}

std::vector<TGradientBand> TColorMenus::CheckedGradient(const TMenuRect& rect) const {
    return biColor ? BandedGradient(rect, CheckedColor, CheckedColorTo, true)
                   : ThreeColorGradient(rect, CheckedColor, CheckedMiddleColor, CheckedColorTo, true, MenuBorderColor);
}

std::vector<TGradientBand> TColorMenus::ToolBarBackground(const TMenuRect& rect) const {
    if (TransparentToolBarBck) {
        return {};
    }
    if (biColor) {
        return BandedGradient(rect, ToolBarColor, ToolBarColorTo, true);
    }
    // The fill drops the last column and row of its rectangle. The extra row makes up for that,
    // and the two extra columns carry the fill one pixel past the right edge.
    const TMenuRect widened{rect.Left, rect.Top, rect.Right + 2, rect.Bottom + 1};
    return ThreeColorGradient(widened, ToolBarColor, ToolBarMiddleColor, ToolBarColorTo, true, MenuBorderColor);
}

TColor TColorMenus::ImportantOutline(int step) const {
    const TColor target = RgbHexToColor("F4F4F0");
    // Step 0 gives the border colour itself and step 3 the target; fractions are cut off, so red
    // 114 becomes 157 at step 1.
    return Step(ToolBarBorderColor, target, step, 3, false);
}

TMenuItemSize MeasureMenuItem(int width, int height, int textWidth, int imageWidth) {
    TMenuItemSize size;
    // The passed width is a minimum. A text of 100 with 16-pixel images needs 156, and the final 4
    // make it 160.
    size.Width = std::max(width, textWidth + (imageWidth >= 0 ? imageWidth + 40 : 56)) + 4;
    size.Height = height + 5;
    return size;
}

std::string MenuCaption(std::string_view caption) {
    std::string result;
    for (const char c : caption) {
        if (c != '&') {
            result += c;
        }
    }
    return result;
}

bool SkipMenuItem(std::string_view caption, const TMenuRect& rect) {
    // The marker is removed first, so "&File" matches too; the comparison is case-sensitive, and a
    // width of exactly 100 is not skipped.
    return MenuCaption(caption) == "File" && rect.Width() > 100;
}

int ImageColumnWidth(int imageWidth) {
    return imageWidth >= 0 ? imageWidth + 8 : 22;
}

TMenuPoint MenuTextPosition(const TMenuRect& item, int textWidth, int textHeight, bool barItem, int imageWidth) {
    auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    TMenuPoint point;
    // Each half is rounded separately, halves upward: height 24 and text height 13 give 12 - 7 -
    // 2, so the text starts 3 below the item's top.
    point.Y = round(item.Height() / 2.0) + item.Top - round(textHeight / 2.0) - 2;
    if (barItem) {
        point.X = item.Left + item.Width() / 2 - textWidth / 2;
    } else {
        const int d = ImageColumnWidth(imageWidth);
        // The gap after the image column is a quarter of its width: without an image list 22 + 6
        // puts the text at 28.
        point.X = item.Left + round(d / 4.0) + d;
    }
    return point;
}

TArrowPlace DropDownArrow(const TMenuRect& button) {
    auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    const int width = button.Width();
    TArrowPlace place;
    // Up to a width of 31 the arrow scales with the button, so width 24 gives 17 to 21. From 32 on
    // it keeps a fixed span of 6, starting 12 from the right edge.
    if (round(width * 5 / 24.0) < 7) {
        place.Left = button.Left + round(width * 17 / 24.0);
        place.Right = button.Left + round(width * 22 / 24.0) - 1;
    } else {
        place.Left = button.Left + width - 12;
        place.Right = button.Left + width - 6;
    }
    place.Y = button.Top + round(button.Height() * 7 / 16.0);
    return place;
}

} // namespace oxbrow
