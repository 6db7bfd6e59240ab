/*
 * Holds freely placed items and writes them for the page, for e-mail or for the designer. Ordinary
 * HTML comes from the base class, while e-mail gets a table, since positions have to be expressed
 * there as rows and columns. For that, the left, right, top and bottom edges of the container and
 * its children become the grid lines, and a child's cell spans the grid steps between its own
 * edges. The grid is worked out anew on each call and nothing of it is kept.
 */
#include "items/TopContainer.h"

#include <algorithm>

#include "Commun/RunTimeText.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/DesignerDrawing.h"
#include "styling/GridLayout.h"
#include "styling/HtmlFragments.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerTopContainer{{"TTopContainerItem", NewDrawingItem<TTopContainerItem>}};
const TItemKindRegistrar topContainerKinds{{"TTopContainerItem", IsItemOf<TTopContainerItem>}};

// Adds the edge unless the list holds it already.
void AddEdge(std::vector<int32_t>& edges, int32_t value) {
    // A linear search, because the list is still unsorted while edges are being gathered.
    if (std::find(edges.begin(), edges.end(), value) == edges.end()) {
        edges.push_back(value);
    }
}

int32_t IndexOfEdge(const std::vector<int32_t>& keys, int32_t value) {
    const auto at = std::find(keys.begin(), keys.end(), value);
    return at == keys.end() ? -1 : static_cast<int32_t>(at - keys.begin());
}

// Empty when the side is off or the border has no width, so the cell then carries no colour
// attribute.
std::string BorderColorAttr(bool on, const TBorderAttributeBase& border) {
    return on && border.Width > 0 ? HtmlBgColorAttr(border.Color, false) : "";
}

// The attribute with the blank that parts it from the next one, or nothing.
std::string SpacedAttr(const std::string& attribute) {
    return attribute.empty() ? attribute : attribute + " ";
}

// Leaves the style attribute open: the caller appends more CSS and must write the closing quote.
// The zero font size and line height keep the blank in the cell from forcing a row up to the
// height of a text line.
constexpr std::string_view GridCellStart = "<td style=\"font-size: 0px;line-height:0px; ";

} // namespace

// With keys 0, 50, 300, 600, the span from 50 to 600 is 3 - 1 = 2 columns. Both values must be in
// keys; a missing one counts as index -1 and distorts the result.
int32_t GridKeySpan(const std::vector<int32_t>& keys, int32_t from, int32_t to) {
    return IndexOfEdge(keys, to) - IndexOfEdge(keys, from);
}

// A width of 150 in a table of 600 gives 25 percent with a maximum of 150px. The cast keeps the
// division from being done in integers, which would give 0, and a table width of 0 yields 0
// percent. A height of -1 means that no height is written.
std::string GridCellWidthCss(int32_t width, int32_t height, int32_t tableWidth) {
    const double percent = tableWidth != 0 ? static_cast<double>(width) / tableWidth * 100 : 0.0;
    const std::string p = FloatToStr(percent);
    std::string css = "width:" + p + "%; min-width:" + p + "%;max-width:" + IntToStr(width) + "px; ";
    if (height != -1) {
        css += "height:" + IntToStr(height) + "px;";
    }
    // Comes after the percentage min-width on purpose of order: in CSS the later declaration wins,
    // so a cell with a width may shrink down to 1px.
    if (width > 0) {
        css += "min-width:1px;";
    }
    return css;
}

TTopContainerItem::TTopContainerItem() {
    AddNewAttribute<TRandomRotateChildAttribute>(*this);
}

bool TTopContainerItem::CanAcceptChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TAnswerItem");
}

std::unique_ptr<TDrawingItem> TTopContainerItem::Clone() const {
    auto copy = std::make_unique<TTopContainerItem>();
    Assign(*copy);
    CopyChildren(*copy);
    return copy;
}

void TTopContainerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TFreePositionContainerItem::PaintItem(canvas, options);
    const auto* border = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute");
    const TRect r = GetAbsoluteRectInsideBorder();
    if (border != nullptr && border->Width > 0) {
        border->Paint(border->GetOuterRect(border->GetInnerRect(r)), canvas);
    }
    // Besides meaning no grid, this guards the loops below, which would never end with a step of
    // 0.
    if (GridStep <= 0) {
        return;
    }
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = 0x00808080;
    const auto dot = [&canvas](int32_t x, int32_t y) { canvas.FillRect({x, y, x + 1, y + 1}); };
    for (int32_t x = r.Left; x <= r.Right; x += GridStep) {
        for (int32_t y = r.Top; y <= r.Bottom; y += GridStep) {
            dot(x + 20, y + 20);
            for (int32_t d = 1; d <= 2; ++d) {
                // The mark grows with the step: up to 20 it is a single dot, above 20 a cross of 5
                // dots, above 60 a cross of 9. A step of 30, for example, passes for d = 1 but not
                // for d = 2.
                if ((d == 1 && GridStep > 20) || (d == 2 && GridStep > 60)) {
                    dot(x + 20 - d, y + 20);
                    dot(x + 20 + d, y + 20);
                    dot(x + 20, y + 20 - d);
                    dot(x + 20, y + 20 + d);
                }
            }
        }
    }
}

void TTopContainerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                                int32_t colSpan, int32_t rowSpan, std::string& html) {
    // The table is built without title, colSpan and rowSpan, which are dropped on this path.
    if (forEmail) {
        GetEmailTable(isStatic, responsive, mode, html);
        return;
    }
    TFreePositionContainerItem::GetHtml(isStatic, title, responsive, false, mode, colSpan, rowSpan, html);
    ReplaceFirst(html, "#CONTENT#", "");
}

// Builds the table from the top down: a row that fixes the column widths, one row per vertical
// grid step, then the bottom border. The border takes a column of its own on either side, so a
// full row covers nX + 1 columns.
void TTopContainerItem::GetEmailTable(bool isStatic, bool responsive, uint8_t mode, std::string& html) {
    html.clear();
    // Stands in for a missing border with width 0, so the code below needs no null tests.
    TBorderAttributeBase noBorder;
    noBorder.Width = 0;
    const auto* found = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute");
    const TBorderAttributeBase& border = found != nullptr ? *found : noBorder;
    const int32_t bw = border.Width;
    const TRect own = GetAbsoluteRect();
    const int32_t tableWidth = (own.Right - own.Left) + 2 * bw;

    // 1. The edges, kept as numbers and sorted numerically.
    std::vector<int32_t> xs{own.Left, own.Right};
    std::vector<int32_t> ys{own.Top, own.Bottom};
    // Hidden children add their edges too, although itemAt skips them; the grid is then finer, but
    // their area is filled as empty container space. A container from 0 to 600 with a child from
    // 50 to 300 gives the x edges 0, 50, 300, 600.
    for (int i = 0; i < ChildCount(); ++i) {
        const TRect r = GetChild(i)->GetAbsoluteRect();
        AddEdge(xs, r.Left);
        AddEdge(xs, r.Right);
        AddEdge(ys, r.Top);
        AddEdge(ys, r.Bottom);
    }
    // Sorting has to precede all use of the edges: neighbours are subtracted to get widths, and
    // index differences serve as spans.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    const auto nX = static_cast<int32_t>(xs.size());
    const auto nY = static_cast<int32_t>(ys.size());

    // 2. The width row.
    std::string cells;
    // Index -1 is the left border and nX - 1 the right one. For edges 0, 50, 300, 600 and a border
    // of 2 the widths are 2, 50, 250, 300, 2.
    for (int32_t i = -1; i <= nX - 1; ++i) {
        const int32_t width = (i == -1 || i == nX - 1) ? bw : xs[i + 1] - xs[i];
        cells += std::string(GridCellStart) + GridCellWidthCss(width, bw, tableWidth) + "\" ";
        if (bw > 0) {
            cells += BorderColorAttr(i == -1 ? border.Top && border.Left : border.Top, border);
        }
        cells += ">&nbsp;</td>\r\n";
    }
    std::string rows = BuildHtmlRow(cells);

    // 3. The body rows. The item at a grid point is the last child whose rectangle holds it.
    const auto itemAt = [this](int32_t x, int32_t y) -> TDrawingItem* {
        // The container itself means that no child is there. The loop runs on after a hit, so of
        // overlapping children the later one wins.
        TDrawingItem* hit = this;
        for (int i = 0; i < ChildCount(); ++i) {
            TDrawingItem* child = GetChild(i);
            if (child->IsVisible() && PointInRect(child->GetAbsoluteRect(), TPoint{x, y})) {
                hit = child;
            }
        }
        return hit;
    };
    const TRect inside = GetAbsoluteRectInsideBorder();
    for (int32_t i = 0; i <= nY - 2; ++i) {
        cells = "<td " + SpacedAttr(BorderColorAttr(border.Left, border)) + "style=\"font-size: 0px;line-height:0px; " +
                GridCellWidthCss(bw, -1, tableWidth) + "\">&nbsp;</td>\r\n";
        // A row without children has nothing to hold it open, so its empty cells get the row's
        // height; in other rows they pass -1.
        bool rowEmpty = true;
        for (int32_t j = 0; j <= nX - 2; ++j) {
            if (itemAt(xs[j], ys[i]) != this) {
                rowEmpty = false;
                break;
            }
        }
        for (int32_t j = 0; j <= nX - 2; ++j) {
            TDrawingItem* item = itemAt(xs[j], ys[i]);
            if (item == this) {
                cells += BuildHtmlCell("&nbsp;", 1, 1, Attributes(), GetEffectiveBackgroundColor(*this), true,
                                       inside.Right - inside.Left, rowEmpty ? ys[i + 1] - ys[i] : -1, isStatic);
                continue;
            }
            const TRect r = item->GetAbsoluteRect();
            // An item is written once, at the grid point of its top left corner. The other points
            // it covers add no cell, because the spans already take up their place; an extra one
            // would push the row out of line.
            if (r.Left == xs[j] && r.Top == ys[i]) {
                std::string itemHtml;
                // Passes true for forEmail, so a nested container builds its own table the same
                // way. The output goes to a separate string, since GetHtml may clear it, as this
                // method does with html.
                item->GetHtml(isStatic, "", responsive, true, mode, GridKeySpan(xs, r.Left, r.Right),
                              GridKeySpan(ys, r.Top, r.Bottom), itemHtml);
                cells += itemHtml;
            }
        }
        // The right border is a single cell in the first body row that reaches down over all nY -
        // 1 of them, whereas the left border gets a cell per row.
        if (i == 0) {
            cells += "<td rowspan=\"" + IntToStr(nY - 1) + "\" " + BorderColorAttr(border.Right, border) +
                     " style=\"font-size: 0px;line-height:0px; " + GridCellWidthCss(bw, -1, tableWidth) +
                     "\">&nbsp;</td>\r\n";
        }
        rows += BuildHtmlRow(cells);
    }

    // 4. The bottom row.
    cells.clear();
    // Three cells cover the whole width: the middle one spans nX - 1 columns, so four x edges give
    // 1 + 3 + 1 = 5, matching the width row.
    const int32_t widths[3] = {border.Left ? bw : 0, CountGridUnits(inside.Right - inside.Left) * 10,
                               border.Right ? bw : 0};
    // A corner is coloured only if both sides that meet there are on.
    const bool colours[3] = {border.Bottom && border.Left, border.Bottom, border.Bottom && border.Right};
    for (int j = 0; j < 3; ++j) {
        cells += std::string(GridCellStart) + GridCellWidthCss(widths[j], bw, tableWidth) + "\" ";
        if (j == 1) {
            cells += " colspan=\"" + IntToStr(nX - 1) + "\" ";
        }
        if (bw > 0) {
            cells += " " + BorderColorAttr(colours[j], border);
        }
        cells += ">&nbsp;</td>\r\n";
    }
    rows += BuildHtmlRow(cells) + "\r\n";

    // 5.
    html = BuildSurveyPageTable(rows, tableWidth);
}

} // namespace oxbrow
