#pragma once
// The chart-type gallery of the chart editor's "Change..." button: picture buttons of the chart
// types grouped under captions, the type of the series preselected, only the types that fit the
// chart's 2D or 3D view enabled; and the change of a series' class to the chosen type. The dialog
// itself is a view (ChartGalleryQt.cpp) over this controller.
#include <string>
#include <vector>

#include "reporting/ColorMenus.h"

namespace oxbrow {

class TChartSeries;
class TDesktopChart;

struct TGalleryItem {
    std::string Caption; // group captions only
    int Value = -1;      // the chart-type number; -1 for a caption
    int Picture = -1;    // index in the picture list; -1 for none
    bool Enabled = true;
    bool Selected = false;
    bool IsCaption() const { return Value == -1; }
};

class TKivoGallery {
public:
    // Fills the items, preselects the series' type and enables the items that fit the chart's view.
    TKivoGallery(const TDesktopChart& chart, const TChartSeries& series);

    std::string Caption;    // "Gallery"
    std::string OkText;     // "OK"
    std::string CancelText; // "Cancel"
    static constexpr int ClientWidth = 192;
    static constexpr int ClientHeight = 546;
    static constexpr int ButtonsPerRow = 4;
    static constexpr int ButtonMargin = 4;
    static constexpr int PictureSize = 38;
    // Holds the selection and border colours of the selector.
    TColorMenus ColorMenus1;
    std::vector<TGalleryItem> Items;

    // The series' chart-type number; 0 when its class or bar mode has none.
    int CurrentType() const { return fCurrentType; }
    // The chosen type: 0 until an item is chosen.
    int Chosen() const { return fChosen; }
    // The selector's current item becomes the choice (caption items and disabled items do not).
    void SelectOne(int itemIndex);

private:
    int fCurrentType = 0;
    int fChosen = 0;
};

// The chart-type number a series shows on a chart with or without 3D view; 0 for none.
int SeriesChartType(const TChartSeries& series, bool view3D);
// Changes the series' class to the one of the chart type (29, 31 and numbers without a class:
// unchanged); only the class changes. A line series then gets a visible line pen, width 1, in
// its colour.
void ChangeSeriesClass(TChartSeries& series, int chartType);

// The modal dialog of the gallery; true when it closed with OK.
class IChartGalleryView {
public:
    virtual ~IChartGalleryView() = default;
    virtual bool ShowModal(TKivoGallery& gallery) = 0;
};

// The chart editor's "Change..." button: nothing without a selected series; else the gallery is
// shown and, on OK, the series takes the chosen type's class.
void ChangeSeriesTypeClick(const TDesktopChart& chart, TChartSeries* selected, IChartGalleryView& view);

} // namespace oxbrow
