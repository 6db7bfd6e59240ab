/*
 * Offers the chart types as a list of captioned picture items and applies the picked one to a
 * series. ChangeSeriesTypeClick builds a TKivoGallery, whose constructor marks the type that
 * SeriesChartType derives from the series and the view. The dialog passes picks in through
 * SelectOne, and ChangeSeriesClass receives the stored choice after OK. The series itself stays
 * untouched until that last step.
 */
#include "reporting/ChartGallery.h"

#include <algorithm>

#include "Commun/ResourceTexts.h"
#include "reporting/DesktopChart.h"
#include "reporting/DesktopChartFilling.h"

namespace oxbrow {

namespace {

// Positions in ChartDialogTexts: three dialog texts, then the group captions from index 3 on, so
// the seven groups below use indexes 3 to 9.
enum : size_t { TextGallery, TextOk, TextCancel, FirstGroupText };

struct TGroup {
    size_t Text;
    std::vector<std::pair<int, int>> Items; // value, picture
};

const TGroup Groups[] = {
    {FirstGroupText + 0, {{6, 18}, {7, 19}, {8, 21}, {9, 22}}},
    {FirstGroupText + 1, {{1, 1}, {2, 2}, {3, 4}, {4, 5}}},
    {FirstGroupText + 2, {{11, 3}, {12, 6}, {13, 20}, {14, 23}}},
    {FirstGroupText + 3, {{16, 7}, {17, 8}, {18, 9}}},
    {FirstGroupText + 4, {{20, 10}, {21, 11}, {22, 12}, {23, 13}, {24, 14}, {25, 15}, {26, 16}, {27, 17}}},
    {FirstGroupText + 5, {{33, 26}, {34, 27}, {35, 0}}},
    {FirstGroupText + 6, {{29, 24}, {31, 25}}},
};

// The types left enabled in a 3D view; in 2D exactly these are disabled.
bool Is3DType(int type) {
    for (const int t : {3, 4, 8, 9, 12, 14, 18, 21, 23, 25, 27}) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

} // namespace

// Bars need class, MultiBar and view together: a horizontal stacked bar gives 9 in 3D and 7 in a
// flat view. A result of 0 means that no type number fits, as for another MultiBar value.
int SeriesChartType(const TChartSeries& series, bool view3D) {
    auto pick = [view3D](int threeD, int flat) { return view3D ? threeD : flat; };
    switch (series.Class) {
    case TSeriesClass::Bar:
    case TSeriesClass::HorizBar: {
        const bool horizontal = series.Class == TSeriesClass::HorizBar;
        switch (series.MultiBar) {
        case TMultiBar::Side:
            return horizontal ? pick(8, 6) : pick(3, 1);
        case TMultiBar::Stacked:
            return horizontal ? pick(9, 7) : pick(4, 2);
        case TMultiBar::SelfStack:
            return horizontal ? pick(14, 13) : pick(12, 11);
        default:
            return 0;
        }
    }
    case TSeriesClass::Line:
        return view3D ? 18 : series.PointsVisible ? 17 : 16;
    case TSeriesClass::Radar:
        return series.PointsVisible ? 34 : series.Transparency == 100 ? 33 : 35;
    case TSeriesClass::Donut:
        return series.ExplodeBiggest <= 0 ? pick(25, 24) : pick(27, 26);
    case TSeriesClass::Pie:
        return series.ExplodeBiggest <= 0 ? pick(21, 20) : pick(23, 22);
    case TSeriesClass::Bubble:
        return 31;
    case TSeriesClass::Point:
        return 29;
    }
    return 0;
}

TKivoGallery::TKivoGallery(const TDesktopChart& chart, const TChartSeries& series) {
    const auto& texts = ResourceTexts().ChartDialogTexts;
    Caption = texts[TextGallery];
    OkText = texts[TextOk];
    CancelText = texts[TextCancel];
    for (const TGroup& group : Groups) {
        TGalleryItem caption;
        caption.Caption = texts[group.Text];
        caption.Enabled = false;
        Items.push_back(caption);
        for (const auto& [value, picture] : group.Items) {
            TGalleryItem item;
            item.Value = value;
            item.Picture = picture;
            Items.push_back(item);
        }
    }
    fCurrentType = SeriesChartType(series, chart.View3D);
    for (TGalleryItem& item : Items) {
        if (item.IsCaption()) {
            continue;
        }
        // A current type of 0 means none, so nothing is preselected.
        item.Selected = fCurrentType != 0 && item.Value == fCurrentType;
        // Both sides are booleans, so an item is enabled when type and view agree: in a 3D view
        // type 3 is enabled and type 1 is not.
        item.Enabled = chart.View3D == Is3DType(item.Value);
    }
}

// A rejected index leaves both the earlier choice and the highlighted item as they were; an
// accepted one moves the highlight to that single item.
void TKivoGallery::SelectOne(int itemIndex) {
    if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= Items.size()) {
        return;
    }
    const TGalleryItem& item = Items[static_cast<size_t>(itemIndex)];
    if (item.IsCaption() || !item.Enabled) {
        return;
    }
    fChosen = item.Value;
    for (size_t i = 0; i < Items.size(); ++i) {
        Items[i].Selected = static_cast<int>(i) == itemIndex;
    }
}

void ChangeSeriesClass(TChartSeries& series, int chartType) {
    TSeriesClass kind;
    if (chartType != 29 && chartType != 31 && SeriesClassForType(chartType, kind)) {
        series.Class = kind;
    }
    // Tested after the class change, so a series that already was a line has its pen reset too.
    if (series.Class == TSeriesClass::Line) {
        series.LinePen.Reset(series.Color, true);
    }
}

void ChangeSeriesTypeClick(const TDesktopChart& chart, TChartSeries* selected, IChartGalleryView& view) {
    if (selected == nullptr) {
        return;
    }
    TKivoGallery gallery(chart, *selected);
    if (view.ShowModal(gallery)) {
        ChangeSeriesClass(*selected, gallery.Chosen());
    }
}

} // namespace oxbrow
