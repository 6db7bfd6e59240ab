#pragma once
// TChartProperty: the desktop chart of a cross tab: a main chart that the filling fills, a
// template chart whose single series carries the look every filled series copies, the palette,
// theme, chart type, size, title and colour list.
//
// Save form: one property list: Ch and GCh (the two charts in text form, as upper-case
// hexadecimal, two digits per byte; the pending texts while pending), P, T, G, W, H, Gm, Gs, Pt,
// Nt, then Pc and Pi0.. the colours. Loading keeps Ch and GCh as pending texts; RestoreCharts
// rebuilds the charts.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "analysis/CrossTabViews.h"
#include "reporting/DesktopChart.h"

namespace oxbrow {

// The process-wide chart colour list new chart properties copy.
TColorArray& GlobalChartColors();

class TChartProperty : public TModelObject, public IEncodedSerializable, public IChartPropertyView {
public:
    TChartProperty();
    ~TChartProperty() override;

    std::string ClassName() const override { return "TChartProperty"; }
    std::unique_ptr<TModelObject> CloneChartProperty() const override;
    bool IsTitleFixed() const override { return TitleFixed; }
    void SetTitle(std::string_view text) override;
    std::unique_ptr<TChartProperty> Clone() const;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool IsPending() const { return !PendingMain.empty(); }
    // Rebuilds the charts from the pending texts (EReadError for a text that is no chart).
    void RestoreCharts();
    // Width W and height H (600 and 440, stored back, when negative).
    void ApplySize(TDesktopChart* chart);
    void SetColorEachPoint(bool flag);

    std::unique_ptr<TDesktopChart> MainChart;     // Ch
    std::unique_ptr<TDesktopChart> TemplateChart; // GCh
    TColorArray Colors;
    TColorArray StoredColors;
    int32_t Palette = 32;   // P
    int32_t Theme = 14;     // T
    int32_t ChartType = 8;  // G
    int32_t Width = 600;    // W
    int32_t Height = 440;   // H
    bool ApplyMarks = true; // Gm
    bool ApplyStyle = true; // Gs
    bool TitleFixed = false; // Pt
    std::string PendingTitle; // Nt
    std::string PendingMain;     // Ch as read, until RestoreCharts
    std::string PendingTemplate; // GCh as read

private:
    void NewMainChart();
    void NewTemplateChart();
};

class TDynCrossTab;
class TGraphProperties;

// The chart type of a question's graph settings (graph type 0 pie, 1 line, 2 bars, 3 horizontal
// bars; the 3D flag): 20/21, 16/18, 1/3, 6/8; with fullBars graph types 2 and 3 give 3 and 4.
// 0 for any other graph type.
int GraphChartType(const TGraphProperties& settings, bool fullBars);
// A chart model of that chart type (converted from the cross tab's model, or from a new one)
// takes the place of the cross tab's chart; nothing changes for a graph type without one.
void SetCrossTabChartType(const TGraphProperties& settings, TDynCrossTab& crossTab, bool fullBars);
// With a chart property: its template series colours each point exactly when the Y axis is empty
// or holds one numeric element.
void UpdateColorEachPoint(TDynCrossTab& crossTab);

} // namespace oxbrow
