// The top container: the page body as a positioned block, and as one table in HTML e-mails.
#include "items/TopContainer.h"

#include <gtest/gtest.h>

#include "items/AnswerItems.h"
#include "items/ImageItems.h"
#include "items/PageItem.h"
#include "styling/HtmlFragments.h"
#include "styling/LayoutAttributes.h"
#include "tests/support/FakeItemPage.h"

namespace oxbrow {
namespace {

// Counts overlapping matches, because each search resumes one character after the last hit. The
// count comes back as text, so the tests compare it with string literals such as "5".
std::string Count(const std::string& text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return std::to_string(n);
}

// The percentage is the cell width over the table width: 30 of 120 gives 25%, and 40 of 120 gives
// 33.3333333333333%, cut at 15 significant digits. A height of -1 drops the height part, while a
// height of 0 or more is written out. The last case has a table width of 0, where the share must
// come out as 0% and not as a division by zero.
TEST(TopContainerTest, GridCellsShareTheTableWidthWithoutDividingByZero) {
    EXPECT_EQ("width:25%; min-width:25%;max-width:30px; height:2px;min-width:1px;", GridCellWidthCss(30, 2, 120));
    EXPECT_EQ("width:0%; min-width:0%;max-width:0px; ", GridCellWidthCss(0, -1, 120));
    EXPECT_EQ("width:33.3333333333333%; min-width:33.3333333333333%;max-width:40px; min-width:1px;",
              GridCellWidthCss(40, -1, 120));
    EXPECT_EQ("width:0%; min-width:0%;max-width:10px; min-width:1px;", GridCellWidthCss(10, -1, 0));
    // Edges sort as numbers, also below zero and above 99999.
    const std::vector<int32_t> edges{-30, 0, 50, 100, 120000};
    // The result is a difference of list positions, not of pixels: -30 is at index 0 and 50 at
    // index 2, so the span is 2. If the edges were sorted as text, 100 and 120000 would come
    // before 50 and the spans would change.
    EXPECT_EQ(2, GridKeySpan(edges, -30, 50));
    EXPECT_EQ(4, GridKeySpan(edges, -30, 120000));
    EXPECT_EQ(1, GridKeySpan(edges, 50, 100));
}

// Sets up a page whose body has the given rectangle and border width. The item is handed over to
// the page, and top is a plain pointer into that tree, so it may be used only while the page
// lives. Html() asks for the e-mail form, neither static nor printed.
struct TMailPage {
    TMailPage(TRect body, int32_t borderWidth) {
        top = &AddItemTo(page, std::make_unique<TTopContainerItem>(), body);
        dynamic_cast<TBorderAttributeBase&>(*top->Attributes().FindAttribute("TBorderAttribute")).Width = borderWidth;
    }
    std::string Html() {
        std::string html;
        top->GetHtml(false, "", false, true, 0, 0, 0, html);
        return html;
    }
    TPageItem page;
    TTopContainerItem* top = nullptr;
};

// A body without children still has its own edges, columns 0 and 100 and rows 0 and 50, which make
// one grid cell of 100 by 50. The table is three rows: one that fixes the column widths, one body
// row and a closing row. The border width is 0, yet the border cells are still written at both
// ends of each row, with width 0.
TEST(TopContainerTest, AnEmptyBodyIsOneCellBetweenItsEdges) {
    TMailPage t({0, 0, 100, 50}, 0);
    const std::string start = "<td style=\"font-size: 0px;line-height:0px; ";
    const std::string edge = "width:0%; min-width:0%;max-width:0px; ";
    const std::string widthRow = BuildHtmlRow(start + edge + "height:0px;\" >&nbsp;</td>\r\n" + start +
                                              "width:100%; min-width:100%;max-width:100px; height:0px;min-width:1px;\" "
                                              ">&nbsp;</td>\r\n" +
                                              start + edge + "height:0px;\" >&nbsp;</td>\r\n");
    // The expected cell comes from the same helper the container is built on, so this pins the
    // arguments, spans of 1 by 1 and a size of 100 by 50, and not the helper's own HTML.
    const std::string empty = BuildHtmlCell("&nbsp;", 1, 1, t.top->Attributes(), 0x00FFFFFF, true, 100, 50, false);
    const std::string bodyRow = BuildHtmlRow("<td style=\"font-size: 0px;line-height:0px; " + edge +
                                             "\">&nbsp;</td>\r\n" + empty + "<td rowspan=\"1\"  " +
                                             "style=\"font-size: 0px;line-height:0px; " + edge + "\">&nbsp;</td>\r\n");
    const std::string bottomRow =
        BuildHtmlRow(start + edge + "height:0px;\" >&nbsp;</td>\r\n" + start +
                     "width:100%; min-width:100%;max-width:100px; height:0px;min-width:1px;\"  colspan=\"1\" "
                     ">&nbsp;</td>\r\n" +
                     start + edge + "height:0px;\" >&nbsp;</td>\r\n");
    EXPECT_EQ(BuildSurveyPageTable(widthRow + bodyRow + bottomRow + "\r\n", 100), t.Html());
}

// Four images cover the whole grid, so each body cell belongs to a child. The second image runs
// from row edge 0 (index 0) to 40 (index 2), which gives rowspan 2; the fourth runs from column
// edge 0 to 100, which gives colspan 2. The five rows are three body rows plus the width row and
// the bottom row.
TEST(TopContainerTest, ChildrenTakeTheCellsAtTheirCornersSpanningTheirEdges) {
    TMailPage t({0, 0, 100, 50}, 2);
    auto& border = dynamic_cast<TBorderAttributeBase&>(*t.top->Attributes().FindAttribute("TBorderAttribute"));
    border.Top = border.Left = true;
    border.Color = 0x000000FF;
    AddItemTo(*t.top, std::make_unique<TImageItem>(), {0, 0, 50, 20});
    AddItemTo(*t.top, std::make_unique<TImageItem>(), {50, 0, 100, 40});  // two rows high
    AddItemTo(*t.top, std::make_unique<TImageItem>(), {0, 20, 50, 40});   // shares the first one's left edge
    AddItemTo(*t.top, std::make_unique<TImageItem>(), {0, 40, 100, 50});  // two columns wide
    const std::string html = t.Html();
    // Columns 0, 50, 100 and rows 0, 20, 40, 50: three body rows.
    EXPECT_EQ("5", Count(html, "<tr>"));
    EXPECT_EQ("1", Count(html, "rowspan=\"2\""));
    EXPECT_EQ("2", Count(html, "colspan=\"2\"")); // the wide child's and the bottom row's
    EXPECT_EQ("1", Count(html, "<td rowspan=\"3\""));
    // No grid point is left to the body itself.
    EXPECT_EQ("0", Count(html, "\r\n&nbsp;\r\n"));
    // Border cells on the top and left sides carry the border colour; the right side's none.
    EXPECT_EQ("<td rowspan=\"3\"  style=", html.substr(html.find("<td rowspan=\"3\""), 23));
    // The table is 104 wide, the body's 100 plus a border of 2 on both sides, so a border cell
    // takes 2/104 = 1.92307692307692%. The colour 0x000000FF holds red in its low byte and is
    // therefore written as #FF0000.
    EXPECT_NE(std::string::npos, html.find("<td bgcolor=\"#FF0000\" style=\"font-size: 0px;line-height:0px; "
                                           "width:1.92307692307692%; min-width:1.92307692307692%;max-width:2px; "
                                           "min-width:1px;\">&nbsp;</td>"));
    EXPECT_NE(std::string::npos, html.find("max-width:104px"));
}

// Outside e-mails the body keeps its positioned frame. The content placeholder has to be replaced
// even when there are no children, or it would show up on the page.
TEST(TopContainerTest, PagesWriteTheBodyAsAPositionedBlock) {
    TPageItem page;
    auto& top = AddItemTo(page, std::make_unique<TTopContainerItem>(), {10, 10, 110, 60});
    std::string html;
    top.GetHtml(false, "", false, false, 0, 0, 0, html);
    EXPECT_NE(std::string::npos, html.find(" id=\"surveyPage\" "));
    EXPECT_EQ(std::string::npos, html.find("#CONTENT#"));
    EXPECT_TRUE(top.CanAcceptChild(TImageItem()));
    EXPECT_FALSE(top.CanAcceptChild(TCheckBoxItem()));
}

} // namespace
} // namespace oxbrow
