#pragma once
// TTopContainerItem: the page body, the one child of a page, holding every block and question of
// the page. Pages write it as a free-position container with the element id "surveyPage"; HTML
// e-mails, which cannot position blocks, get it as one table whose columns and rows are the
// distinct edges of its children, each child in the cell at its top-left corner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "items/Containers.h"

namespace oxbrow {

class TTopContainerItem : public TFreePositionContainerItem {
public:
    // The container's attributes and an inactive TRandomRotateChildAttribute.
    TTopContainerItem();
    std::string ClassName() const override { return "TTopContainerItem"; }

    // The container's painting, its border, and the designer's dot grid when GridStep is above 0.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool CanAcceptChild(const TDrawingItem& item) const override;
    bool CanRemoveChild(const TDrawingItem& /*item*/) const override { return true; }

    int32_t GridStep = 0; // the designer's dot grid; not stored, not copied

private:
    void GetEmailTable(bool isStatic, bool responsive, uint8_t mode, std::string& html);
};

// The grid columns (or rows) between two edges of a sorted edge list: the index of `to` less the
// index of `from` (an edge not in the list counts as index -1).
int32_t GridKeySpan(const std::vector<int32_t>& keys, int32_t from, int32_t to);
// The style of a grid cell: "width:P%; min-width:P%;max-width:Wpx; " with P the width's share of
// the table width in percent (0 for a table without width), "height:Hpx;" unless the height is
// -1, and "min-width:1px;" for a width above 0.
std::string GridCellWidthCss(int32_t width, int32_t height, int32_t tableWidth);

} // namespace oxbrow
