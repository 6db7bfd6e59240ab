// The automatic layout of a container's children on the 10-pixel grid
// (TFreePositionContainerItem::ArrangeChildren).
#include <vector>

#include "items/Containers.h"
#include "styling/GridLayout.h"

namespace oxbrow {

namespace {

// Short form for the grid rounding used throughout: 45 becomes 40. Sizes rounded this way never
// exceed the room they were computed from.
int32_t G(int32_t n) {
    return RoundDownToGrid(n);
}

// The child's four absolute edges, set in the order top, left, bottom, right.
void Place(TDrawingItem& child, int32_t top, int32_t left, int32_t bottom, int32_t right) {
    child.SetAbsoluteTop(top);
    child.SetAbsoluteLeft(left);
    child.SetAbsoluteBottom(bottom);
    child.SetAbsoluteRight(right);
}

// The same with the bottom given as a height below the top read back once set.
void PlaceHigh(TDrawingItem& child, int32_t top, int32_t left, int32_t height, int32_t right) {
    child.SetAbsoluteTop(top);
    child.SetAbsoluteLeft(left);
    // The height is counted from the top the child reports, not from the one asked for, so the
    // child keeps its height even if the two differ.
    child.SetAbsoluteBottom(child.GetAbsoluteRect().Top + height);
    child.SetAbsoluteRight(right);
}

// Top, then the bottom as a height below the top read back, then left and right.
void PlaceTopFirst(TDrawingItem& child, int32_t top, int32_t height, int32_t left, int32_t right) {
    child.SetAbsoluteTop(top);
    child.SetAbsoluteBottom(child.GetAbsoluteRect().Top + height);
    child.SetAbsoluteLeft(left);
    child.SetAbsoluteRight(right);
}

// Collects the visible children in child order. The pointers are borrowed from the item.
std::vector<TDrawingItem*> VisibleChildren(const TDrawingItem& item) {
    std::vector<TDrawingItem*> children;
    for (int i = 0; i < item.ChildCount(); ++i) {
        if (item.GetChild(i)->IsVisible()) {
            children.push_back(item.GetChild(i));
        }
    }
    return children;
}

// Modes 0 and 7: one child under the other.
void ArrangeList(TDrawingItem& item, const TRect& a, bool uploadsTaller) {
    const std::vector<TDrawingItem*> children = VisibleChildren(item);
    const int32_t n = static_cast<int32_t>(children.size());
    // The division needs at least one visible child, which ArrangeChildren checks before calling.
    // With a height of 200 and four children, (200 - 20) / 4 = 45 gives a step of 40, so the tops
    // lie at 10, 50, 90 and 130.
    const int32_t step = G((a.Bottom - a.Top - 20) / n);
    int32_t extra = 0;
    int32_t k = 0;
    for (TDrawingItem* child : children) {
        const bool upload = uploadsTaller && IsItemOfClass(child, "TUploadAnswerItem");
        PlaceTopFirst(*child, a.Top + 10 + k * step + extra, upload ? 30 : 20, a.Left + 10, a.Right - 10);
        if (upload) {
            // An upload answer is 30 high instead of 20, so the children after it start 10 lower.
            extra = 10;
        }
        ++k;
    }
}

// Mode 1: a row of columns, a title first taking three columns (one in a combo question).
void ArrangeRow(TDrawingItem& item, const TRect& a, bool title) {
    const int32_t w = a.Right - a.Left;
    int32_t n = item.VisibleChildCount();
    if (n == 0) {
        n = 1;
    }
    int32_t col = 0;
    int32_t x = a.Left + 10;
    int start = 0;
    if (title) {
        // The title replaces one column by u columns, hence n + u - 1 in all. With four visible
        // children, u = 3 and a width of 620, there are 6 columns of 100: the title runs from 10
        // to 310 and the others follow from 310.
        const int32_t u = IsItemOfClass(&item, "TSingleChoiceComboQuestionItem") ? 1 : 3;
        if (n + u - 1 == 0) {
            return;
        }
        col = G((w - 20) / (n + u - 1));
        Place(*item.GetChild(0), a.Top, a.Left + 10, a.Bottom, a.Left + u * col + 10);
        x = a.Left + u * col + 10;
        start = 1;
    } else {
        col = G((w - 20) / n);
    }
    for (int i = start; i < item.ChildCount(); ++i) {
        TDrawingItem& child = *item.GetChild(i);
        // A hidden child takes no column: x moves on only after a visible one, in line with the
        // visible count that the width was divided by.
        if (child.IsVisible()) {
            Place(child, a.Top, x, a.Bottom, x + col);
            x += col;
        }
    }
}

// Modes 2 and 3: a slider with its title, labels and (mode 3) picture area.
void ArrangeSlider(TDrawingItem& item, const TRect& a, bool title, bool pictureArea) {
    const int32_t w = a.Right - a.Left;
    const int32_t h = a.Bottom - a.Top;
    int32_t x_count = 0;
    for (int i = 0; i < item.ChildCount(); ++i) {
        // Every text item counts as a label at first; the title is a text item too and is taken
        // off again below.
        if (IsItemOfClass(item.GetChild(i), "TTextItem")) {
            ++x_count;
        }
    }
    if (title) {
        --x_count;
    }
    const int32_t labelCount = x_count;
    std::vector<TDrawingItem*> labels;
    // The labels are looked for only from this index on. With a title and three labels the search
    // starts at child 7.
    for (int i = labelCount + (title ? 4 : 3); i >= 0 && i < item.ChildCount(); ++i) {
        if (IsItemOfClass(item.GetChild(i), "TTextItem")) {
            labels.push_back(item.GetChild(i));
        }
    }
    int32_t v = 0;
    int32_t sliderWidth = G(w - 20);
    if (labelCount > 0) {
        // Leaves 20 for the margins and 10 for each label and one more. For a width of 400 and
        // three labels, (400 - 40 - 20) / 3 = 113 gives labels of 110 and a slider of 330 + 20 +
        // 20 = 370. Labels start 20 right of the slider's left edge, so the last one ends exactly
        // at the slider's right edge.
        v = G((w - (labelCount + 1) * 10 - 20) / labelCount);
        sliderWidth = G(labelCount * v + (labelCount - 1) * 10 + 20);
    }
    // The rows of fixed height: the slider, plus one for a title and one for labels. The picture
    // area of mode 3 is not among them.
    const int32_t rows = title && labelCount > 0 ? 3 : (!title && labelCount <= 0 ? 1 : 2);
    const int32_t x0 = a.Left + 10;
    const int sliderIndex = title ? 1 : 0;
    // Leaves before anything is moved when there is no child to be the slider.
    if (sliderIndex >= item.ChildCount()) {
        return;
    }
    TDrawingItem& slider = *item.GetChild(sliderIndex);
    const auto placeLabels = [&](int32_t y) {
        int32_t x = a.Left + 30;
        for (TDrawingItem* label : labels) {
            PlaceHigh(*label, y, x, 20, x + v);
            x += v + 10;
        }
    };
    if (!pictureArea) {
        // The free height is shared among the rows. For 150 and three rows the gap is (150 - 60) /
        // 3 = 30, so the rows start at 10, 60 and 110. When the gap rounds to less than 10, the
        // top margin is dropped as well.
        const int32_t gap = G((h - rows * 20) / rows);
        int32_t y = a.Top + (gap >= 10 ? 10 : 0);
        if (title) {
            PlaceHigh(*item.GetChild(0), y, x0, 20, x0 + sliderWidth);
            y += 20 + gap;
        }
        if (labelCount > 0) {
            placeLabels(y);
            y += 20 + gap;
        }
        PlaceHigh(slider, y, x0, 20, x0 + sliderWidth);
        return;
    }
    // The picture area gets what the rows, each 20 high with 10 after it, and a margin of 20
    // leave. For a height of 300 and three rows it is 190: title at 10, picture from 40 to 230,
    // labels at 240, slider from 270 to 290.
    const int32_t s = G(h - rows * 30 - 20);
    int32_t y = a.Top + (s >= 10 ? 10 : 0);
    if (title) {
        PlaceHigh(*item.GetChild(0), y, x0, 20, x0 + sliderWidth);
        y += 30;
    }
    // The last child is taken as the picture area, whatever its class.
    PlaceHigh(*item.GetChild(item.ChildCount() - 1), y, x0, s, x0 + sliderWidth);
    y += s + 10;
    if (labelCount > 0) {
        placeLabels(y);
        y += 30;
    }
    PlaceHigh(slider, y, x0, 20, x0 + sliderWidth);
}

// Mode 4: the answers in a column at the left, the drop area beside them.
void ArrangeDragAndDrop(TDrawingItem& item, const TRect& a, bool title) {
    const int32_t n = item.ChildCount();
    const int32_t h = a.Bottom - a.Top;
    // One child is the drop area, so n - 1 rows share the height: the answers and, if present, the
    // title. With one child there are none, and the test avoids a division by zero. For a height
    // of 200 and five children the gap is (200 - 80) / 4 = 30.
    const int32_t gap = n == 1 ? 0 : G((h - (n - 1) * 20) / (n - 1));
    const int32_t col = G((a.Right - a.Left - 30) / 2);
    const int32_t x1 = a.Left + 10;
    const int32_t x2 = a.Left + col + 20;
    const int32_t r2 = a.Left + 2 * col + 20;
    int32_t y = a.Top + 10;
    int start = 1;
    if (title) {
        if (n < 2) {
            return;
        }
        PlaceHigh(*item.GetChild(0), y, x1, 20, r2);
        start = 2;
        y += gap + 20;
    }
    for (int i = start; i < n; ++i) {
        PlaceHigh(*item.GetChild(i), y, x1, 20, x1 + col);
        // y stays on the last answer, because the drop area below takes its bottom from it.
        if (i < n - 1) {
            y += gap + 20;
        }
    }
    // Puts the drop area level with the first answer: under a title that is 10 + 20 + gap, so 60
    // with a gap of 30. Its bottom, y + 20, is that of the last answer.
    const int32_t dropTop = title ? a.Top + gap + 30 : a.Top + 10;
    Place(*item.GetChild(title ? 1 : 0), dropTop, x2, y + 20, r2);
}

// Mode 5: the title, then the text box with the calendar picture at its right.
void ArrangeDate(TDrawingItem& item, const TRect& a) {
    if (item.ChildCount() < 3) {
        return;
    }
    // For a height of 100 and a width of 300, q is 20 and s is 280. The title starts at 10 and the
    // second line at 50, where the text box runs from 10 to 260 and the picture from 270 to 290.
    const int32_t q = G((a.Bottom - a.Top - 30) / 3);
    const int32_t s = G(a.Right - a.Left - 20);
    const int32_t x = a.Left + 10;
    const int32_t y = a.Top + 10;
    PlaceHigh(*item.GetChild(0), y, x, 20, x + s);
    const int32_t y2 = y + 20 + q;
    PlaceHigh(*item.GetChild(1), y2, x, 20, x + s - 30);
    PlaceHigh(*item.GetChild(2), y2, x + s - 20, 20, x + s);
}

// Mode 6: the picture answers side by side under a strip for the other children.
void ArrangePictures(TDrawingItem& item, const TRect& a) {
    bool other = false;
    for (int i = 0; i < item.ChildCount(); ++i) {
        other = other || !IsItemOfClass(item.GetChild(i), "TAnswerItem");
    }
    // At most one child is expected to be something other than an answer; it takes the strip of 20
    // at the top and no column.
    const int32_t n = other ? item.ChildCount() - 1 : item.ChildCount();
    const int32_t f = other ? 20 : 0;
    if (n <= 0) {
        return;
    }
    const int32_t w = a.Right - a.Left;
    const int32_t h = a.Bottom - a.Top;
    // Takes off the gaps of 10 between the pictures, then cuts each width down to a multiple of
    // ten: for a width of 400 and three pictures, 380 / 10 / 3 = 12.67 gives 120.
    const auto col = static_cast<int32_t>(static_cast<double>(w - (n - 1) * 10) / 10 / n) * 10;
    int32_t k = 0;
    for (int i = 0; i < item.ChildCount(); ++i) {
        TDrawingItem& child = *item.GetChild(i);
        if (IsItemOfClass(&child, "TAnswerItem")) {
            child.SetAbsoluteTop(a.Top + f);
            child.SetAbsoluteBottom(child.GetAbsoluteRectInsideBorder().Top + h - f);
            // The first picture starts at the left edge, each later one 10 after the inner right
            // edge of the child before it. This needs that child to be placed already, so the loop
            // must go in child order.
            child.SetAbsoluteLeft(k == 0 || i == 0 ? a.Left
                                                   : item.GetChild(i - 1)->GetAbsoluteRectInsideBorder().Right + 10);
            child.SetAbsoluteRight(child.GetAbsoluteRectInsideBorder().Left + col);
            ++k;
        } else {
            child.SetAbsoluteTop(a.Top);
            child.SetAbsoluteLeft(a.Left);
            child.SetAbsoluteRight(a.Right);
            child.SetAbsoluteBottom(a.Top + f);
        }
    }
}

// Mode 8: a text at the top, the combo container under it.
void ArrangeCascading(TDrawingItem& item, const TRect& a) {
    int32_t offset = 0;
    const std::shared_ptr<IDrawingItemIterator> children = item.Iterators().GetIterator(PaintableChildrenIterator, item);
    TIteratorResetGuard reset(*children);
    while (children->MoveNext()) {
        TDrawingItem& child = *children->GetCurrent();
        if (IsItemOfClass(&child, "TTextItem")) {
            PlaceTopFirst(child, a.Top + 10, 20, a.Left + 10, a.Right - 10);
            const TRect inside = child.GetAbsoluteRectInsideBorder();
            // Without a border the text is 20 high, so the offset becomes 30 and the container
            // starts at 40, 10 below the text. The offset stays 0 until a text has been met, so
            // the text must come before the container.
            offset = inside.Bottom - inside.Top + 10;
        } else {
            child.SetAbsoluteTop(a.Top + offset + 10);
            child.SetAbsoluteBottom(a.Bottom - 10);
            child.SetAbsoluteLeft(a.Left + 10);
            child.SetAbsoluteRight(a.Right - 10);
        }
    }
}

} // namespace

void TFreePositionContainerItem::ArrangeChildren(uint8_t mode) {
    // The later code relies on these checks: GetChild(0) needs a child, and the list modes divide
    // by the number of visible children.
    if (ChildCount() == 0 || IsItemOfClass(this, "TDnDRankSingleChoiceQuestionItem") || VisibleChildCount() == 0) {
        return;
    }
    // Taken once as a copy, so the modes all work from the container's edges as they were before
    // any child moved.
    const TRect a = GetAbsoluteRect();
    const bool title = IsItemOfClass(GetChild(0), "TTextItem");
    switch (mode) {
    case 0:
        ArrangeList(*this, a, true);
        break;
    case 1:
        ArrangeRow(*this, a, title);
        break;
    case 2:
    case 3:
        ArrangeSlider(*this, a, title, mode == 3);
        break;
    case 4:
        ArrangeDragAndDrop(*this, a, title);
        break;
    case 5:
        ArrangeDate(*this, a);
        break;
    case 6:
        ArrangePictures(*this, a);
        break;
    case 7:
        ArrangeList(*this, a, false);
        break;
    case 8:
        ArrangeCascading(*this, a);
        break;
    // An unknown mode moves nothing here, but the rating step below still runs.
    default:
        break;
    }
    // Runs after the switch because it builds on the first child's final place and overrides what
    // the mode gave the second. It writes Rect directly, in coordinates that count from this
    // container's top: in a container 200 high whose first child ends at 30, the rating goes from
    // 40 to 190.
    if (ChildCount() > 1 && IsItemOfClass(GetChild(1), "TRatingContainerItem")) {
        const TRect first = GetChild(0)->Rect;
        TRect& rating = GetChild(1)->Rect;
        rating.Left = first.Left;
        rating.Right = first.Right;
        rating.Top = first.Bottom + 10;
        rating.Bottom = Rect.Bottom - Rect.Top - 10;
    }
}

} // namespace oxbrow
