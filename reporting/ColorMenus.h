#pragma once
// TColorMenus: the colours with which menus and tool bars of a form are painted (gradient image
// column and selection boxes in menus, gradient tool-bar backgrounds and tool buttons with
// rounded outlines), the menus and tool bars it paints, and the geometry of that painting: the
// gradient bands, item sizes, text and arrow positions. Drawing the bands and shapes is left to
// the toolkit view.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reporting/ChartScript.h"

namespace oxbrow {

// The platform's colours by role.
inline constexpr TColor SystemButtonFace = 0xF0F0F0;
inline constexpr TColor SystemActiveCaption = 0xD1B499; // RRGGBB 99B4D1
inline constexpr TColor NoColor = 0x1FFFFFFF;           // "no colour"

struct TMenuRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TMenuRect&) const = default;
};

// One band of a gradient fill.
struct TGradientBand {
    TMenuRect Rect;
    TColor Color = 0;
    bool operator==(const TGradientBand&) const = default;
};

// Banded fill (two colours): the rectangle less its last column and row; nothing when both
// colours are NoColor; one band when they are equal or fewer than 2 bands are asked; else n =
// max(2, min(32, extent)) bands and the rest of the extent in the end colour.
std::vector<TGradientBand> BandedGradient(const TMenuRect& rect, TColor from, TColor to, bool vertical);
// Three-colour fill: 86 bands, k = 0, 3, ..., 255; a horizontal fill ends with a line in
// borderColor along the right edge (given as the last band, one pixel wide).
std::vector<TGradientBand> ThreeColorGradient(const TMenuRect& rect, TColor from, TColor middle, TColor to,
                                              bool vertical, TColor borderColor);

// An opaque menu or tool bar of a form the component paints; cleared when it is destroyed.
using TMenuHandle = const void*;

class TColorMenus {
public:
    TColorMenus();

    // ---- Menus and tool bars painted (references, cleared by Notification) ----
    TMenuHandle MainMenu = nullptr;
    TMenuHandle MenuDisabledImageList = nullptr;
    TMenuHandle PopupMenus[6] = {};
    TMenuHandle ToolBars[8] = {};         // ToolBar, ToolBar1 .. ToolBar7
    TMenuHandle ImportantToolBars[3] = {}; // ImportantToolBar, ImportantToolBar1, ImportantToolBar2
    // A referenced menu or tool bar was destroyed: every property naming it is cleared.
    void Notification(TMenuHandle removed);

    // ---- Colours ----
    TColor MenuColor = SystemButtonFace;
    TColor MenuItemColor = 0xFFFFFF;
    TColor MenuBorderColor = 0x808080;
    TColor GradientColor = SystemButtonFace, GradientMiddleColor = SystemButtonFace, GradientColorTo = SystemButtonFace;
    TColor SelectedColor, SelectedMiddleColor, SelectedColorTo;
    TColor CheckedColor = SystemButtonFace, CheckedMiddleColor = SystemButtonFace, CheckedColorTo = SystemButtonFace;
    TColor SelectedOutLine = SystemActiveCaption;
    TColor ToolBarColor, ToolBarMiddleColor, ToolBarColorTo;
    TColor ToolBarBorderColor;
    bool biColor = false;
    bool TransparentToolBarBck = false;

    int RoundingValue() const { return fRoundingValue; }
    // Taken only when it is 0 to 19.
    void SetRoundingValue(int value);

    // ---- Geometry ----
    // The selected and checked gradients (vertical; banded with biColor, else three-colour).
    std::vector<TGradientBand> SelectedGradient(const TMenuRect& rect) const;
    std::vector<TGradientBand> CheckedGradient(const TMenuRect& rect) const;
    std::vector<TGradientBand> ToolBarBackground(const TMenuRect& rect) const;
    // The two inner outlines of an important tool button: the border colour moved one third and
    // two thirds of the way to F4F4F0.
    TColor ImportantOutline(int step) const;

private:
    int fRoundingValue = 2;
};

// Measure handler: the width and height of a menu item (not a top-level bar item). The text is the
// caption, then two blanks and the shortcut when there is one; imageWidth < 0: no image list.
struct TMenuItemSize {
    int Width = 0, Height = 0;
};
TMenuItemSize MeasureMenuItem(int width, int height, int textWidth, int imageWidth);

// The caption without its "&" characters.
std::string MenuCaption(std::string_view caption);
// An item whose caption is "File" and whose rectangle is wider than 100 pixels is not painted.
bool SkipMenuItem(std::string_view caption, const TMenuRect& rect);
// The width of the image column: the image-list width + 8, or 22 without an image list.
int ImageColumnWidth(int imageWidth);
// Where an item's text starts.
struct TMenuPoint {
    int X = 0, Y = 0;
    bool operator==(const TMenuPoint&) const = default;
};
TMenuPoint MenuTextPosition(const TMenuRect& item, int textWidth, int textHeight, bool barItem, int imageWidth);

// The x range and y of a tool button's drop-down arrow's first line.
struct TArrowPlace {
    int Left = 0, Right = 0, Y = 0;
    bool operator==(const TArrowPlace&) const = default;
};
TArrowPlace DropDownArrow(const TMenuRect& button);

} // namespace oxbrow
