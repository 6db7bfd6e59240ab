/*
 * Holds one abstract chart model and the classes for each kind of chart, which differ by
 * overriding small hooks. The base keeps the shared state and the list of series. One intermediate
 * class adds a legend, and the concrete classes add axes or 3D options. Calls on axes, categories
 * and the legend have defaults that do nothing or return null, so a caller can treat the kinds
 * alike as long as it tests the returned pointers. Saving and loading pass through SaveKindPart
 * and LoadKindPart, which each class with extra parts overrides as a pair.
 */
#pragma once
// The browser chart model: one chart drawn in a web browser, with its kind, series, axes,
// legend, labels, titles, colours and size; it writes the members of the chart library's options
// object and keeps itself in the tag form inside the cross tab that owns it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CrossTabViews.h"
#include "reporting/ChartParts.h"

namespace oxbrow {

// The parts are held by unique_ptr, so plain copying is deleted: a copy of the same class comes
// from Clone, and AssignTo carries settings into a model that may be of another class.
class TChartZorvexAncestor : public TChartPart, public IChartModelView {
public:
    TChartZorvexAncestor();
    ~TChartZorvexAncestor() override;
    TChartZorvexAncestor(const TChartZorvexAncestor&) = delete;
    TChartZorvexAncestor& operator=(const TChartZorvexAncestor&) = delete;

    // ---- Script ----
    // The top-level members of the options object, in order.
    virtual std::vector<std::string> BuildOptions(bool noAnimation, const TChartScriptSettings& settings) const;
    virtual std::vector<std::string> ChartLines() const;
    virtual std::vector<std::string> PlotOptionLines() const { return {}; }
    virtual std::vector<std::string> LegendLines() const { return {}; }
    virtual std::string SeriesText(bool noAnimation, const TChartScriptSettings& settings) const;
    // An empty model does not count as single: 0 series gives false, 1 gives true, 2 gives false.
    // TChartZorvexPoint replaces this test.
    virtual bool IsSingleSeries() const { return Series.size() == 1; }
    // "{" + the members joined by a comma and CR LF + "}": the whole options object.
    std::string OptionsObject(bool noAnimation, const TChartScriptSettings& settings) const;

    // ---- Identity, copies, kind ----
    virtual std::unique_ptr<TChartZorvexAncestor> Clone() const = 0;
    // The source is the object called and the target is the argument. ConvertChartModel calls it
    // on the old model with a freshly made one of another kind, so an override cannot assume that
    // the target has its own class.
    virtual void AssignTo(TChartZorvexAncestor& target) const;
    // Null means that the kind has no such axis. Pie, items and tree-map models keep both
    // defaults, and the gauge overrides just the Y side.
    virtual TAxe* XAxis() const { return nullptr; }
    virtual TAxe* YAxis() const { return nullptr; }
    // The axis is passed by value, so a kind that keeps this default destroys the axis it is given
    // instead of storing it.
    virtual void SetXAxis(std::unique_ptr<TAxe>) {}
    virtual void SetYAxis(std::unique_ptr<TAxe>) {}
    virtual void SetChartType(int) {}
    virtual void ClearCategories() {}
    virtual void AddCategory(std::string_view, std::string_view) {}
    // Stays null for the gauge and tree-map models, which derive directly from this class.
    virtual TLegend* GetLegend() const { return nullptr; }

    int GetSeriesType() const { return SeriesKind; }
    int GetChartType() const { return ChartType; }
    bool HasCustomTitle() const override { return CustomTitle; }
    // Replaces the title's lines by the text (code page) and sets its visibility.
    void SetTitle(std::string_view text, bool visible);
    // UpdateChartModelSeries takes a result of 0 or more as a position in Series and a negative
    // one as not found.
    int IndexOfSeries(std::string_view id) const;
    void SetDecimals(int decimals);
    int PropagateSeriesType();
    void ApplyLabelsToSeries();
    TColorArray PaletteColors() const;
    // Takes ownership and appends without looking for a series with the same id. The series object
    // itself does not move, so a reference taken before the call stays valid.
    void AddSeries(std::unique_ptr<TSerieAncestor> series) { Series.push_back(std::move(series)); }

    // IChartModelView: the title follows the owner's name.
    std::unique_ptr<TModelObject> CloneChartModel() const override { return Clone(); }
    void SetTitleText(std::string_view text) override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The value 2 makes TChartZorvexCommon swap the places of its category and value axes. Filling
    // also hands this value to Init for each series made from a row.
    int32_t SeriesKind = 1;       // T
    int32_t ChartType = 1;        // UI
    bool CustomTitle = false;     // TC
    int32_t Id = -1;              // I
    int32_t Width = 600;          // W
    int32_t Height = 440;         // H
    // A series created during an update is initialised from these labels. After a change here,
    // ApplyLabelsToSeries brings the existing series into line.
    std::unique_ptr<TLabelsAncestor> ChartLabels;
    TColorArray OwnColors;        // PC, CI<n>
    int32_t Palette = 32;         // PI
    TColor BackgroundColor = 0;   // BC
    bool TransparentBackground = true; // BT
    bool BorderVisible = false;   // BV
    TColor BorderColor = 0;       // C
    int32_t BorderWidth = 1;      // BS
    std::unique_ptr<TTextArea> Title;
    std::unique_ptr<TTextArea> Subtitle;
    // Must be set before UpdateChartModelSeries runs, since that function reads Footer->Visible
    // without a null test.
    std::unique_ptr<TTextArea> Footer;
    std::vector<std::unique_ptr<TSerieAncestor>> Series; // SC; keyed by their ids, in insertion order
    bool CH = false;              // CH

protected:
    // The part of the save form that comes before the legend and the base part.
    virtual void SaveKindPart(TAnsiEncodeWriter&) const {}
    // Has to read back what SaveKindPart wrote, in the same order, because the legend and the base
    // part follow in the same stream.
    virtual void LoadKindPart(TAnsiDecodeReader&) {}
    // Takes what a whole read put into a model of the same class (read is left empty).
    virtual void TakeRead(TChartZorvexAncestor& read);
    virtual bool HasColorsMember() const { return true; }
    virtual bool HasSubtitleMember() const { return true; }
    // Receives the member list by reference, so an override can add to it. The gauge model
    // overrides it.
    virtual void AfterSeriesMembers(std::vector<std::string>&) const {}
    int SeriesIndex(size_t position) const;
    // True in TChartZorvexCommon for series kind 2 with stacking, and in TChartZorvexFullStack for
    // series kind 2 alone.
    virtual bool HasReversedSeriesIndexes() const { return false; }

private:
    void ReadWhole(TAnsiDecodeReader& reader);
};

// Creates its legend in the constructor, so GetLegend is non-null on a new model of a derived
// class.
class TChartZorvexAncestorWithLegend : public TChartZorvexAncestor {
public:
    TChartZorvexAncestorWithLegend() : Legend(std::make_unique<TLegend>()) {}
    TLegend* GetLegend() const override { return Legend.get(); }
    void AssignTo(TChartZorvexAncestor& target) const override;

    std::unique_ptr<TLegend> Legend;

protected:
    void TakeRead(TChartZorvexAncestor& read) override;
};

// Chart with a category axis and a value axis. ConvertChartModel picks it for types 1 to 4, 6 to
// 9, 16 to 19 and 31.
class TChartZorvexCommon : public TChartZorvexAncestorWithLegend {
public:
    TChartZorvexCommon();
    std::string ClassName() const override { return "TChartZorvexCommon"; }
    std::vector<std::string> ChartLines() const override;
    std::vector<std::string> PlotOptionLines() const override;
    std::vector<std::string> LegendLines() const override;
    std::unique_ptr<TChartZorvexAncestor> Clone() const override;
    void AssignTo(TChartZorvexAncestor& target) const override;
    // The two axis members stay where they are, and SeriesKind decides which one is seen as X.
    // With SeriesKind 1, X is CategoryAxis and Y is ValueAxis; with SeriesKind 2 it is the
    // reverse.
    TAxe* XAxis() const override { return SeriesKind == 2 ? ValueAxis.get() : CategoryAxis.get(); }
    TAxe* YAxis() const override { return SeriesKind == 2 ? CategoryAxis.get() : ValueAxis.get(); }
    // The flag mirrors the getters: with SeriesKind 2 the X axis goes to the value place,
    // otherwise to the category place. SeriesKind must therefore be settled before axes are set,
    // or they land in the other place.
    void SetXAxis(std::unique_ptr<TAxe> axis) override { PlaceAxis(std::move(axis), SeriesKind == 2); }
    void SetYAxis(std::unique_ptr<TAxe> axis) override { PlaceAxis(std::move(axis), SeriesKind != 2); }
    void SetChartType(int chartType) override;
    // CategoryAxis is used without a null test here and in AddCategory, so it must be present
    // while the model is being filled.
    void ClearCategories() override { CategoryAxis->ClearCategories(); }
    void AddCategory(std::string_view name, std::string_view image) override { CategoryAxis->AddCategory(name, image); }

    std::unique_ptr<TAxe> CategoryAxis;
    std::unique_ptr<TAxe> ValueAxis;
    TOption3D Options3D;
    bool Stacking = false; // S

protected:
    void SaveKindPart(TAnsiEncodeWriter& writer) const override;
    void LoadKindPart(TAnsiDecodeReader& reader) override;
    void TakeRead(TChartZorvexAncestor& read) override;
    bool HasReversedSeriesIndexes() const override { return SeriesKind == 2 && Stacking; }
    virtual bool AcceptsCategoryAxis(const TAxe& axis) const;
    void PlaceAxis(std::unique_ptr<TAxe> axis, bool valuePlace);
};

// Point chart, type 29, whose rows are filled as TSerieScatter. It inherits both axes but has its
// own rule for what counts as a single series.
class TChartZorvexPoint : public TChartZorvexCommon {
public:
    std::string ClassName() const override { return "TChartZorvexPoint"; }
    std::unique_ptr<TChartZorvexAncestor> Clone() const override;
    void SetChartType(int chartType) override;
    bool IsSingleSeries() const override;
};

// Full-stack chart, types 11 to 14. It restricts the category axis through its own
// AcceptsCategoryAxis.
class TChartZorvexFullStack : public TChartZorvexCommon {
public:
    TChartZorvexFullStack();
    std::string ClassName() const override { return "TChartZorvexFullStack"; }
    std::unique_ptr<TChartZorvexAncestor> Clone() const override;
    void AssignTo(TChartZorvexAncestor& target) const override;
    void SetChartType(int chartType) override;
    // Filling calls ClearCategories for this kind too, so the empty body leaves the category axis
    // untouched by a fill.
    void ClearCategories() override {}
    void AddCategory(std::string_view, std::string_view) override {}

protected:
    bool HasReversedSeriesIndexes() const override { return SeriesKind == 2; }
    bool AcceptsCategoryAxis(const TAxe& axis) const override;
};

// Polar chart, types 33 to 35. Its X and Y axes do not change places with SeriesKind, unlike those
// of TChartZorvexCommon.
class TChartZorvexPolar : public TChartZorvexAncestorWithLegend {
public:
    TChartZorvexPolar();
    std::string ClassName() const override { return "TChartZorvexPolar"; }
    std::vector<std::string> ChartLines() const override;
    std::vector<std::string> LegendLines() const override { return {Legend->LegendBody(false)}; }
    std::unique_ptr<TChartZorvexAncestor> Clone() const override;
    void AssignTo(TChartZorvexAncestor& target) const override;
    TAxe* XAxis() const override { return CategoryAxis.get(); }
    TAxe* YAxis() const override { return ValueAxis.get(); }
    void SetXAxis(std::unique_ptr<TAxe> axis) override;
    void SetYAxis(std::unique_ptr<TAxe> axis) override;
    void SetChartType(int chartType) override;
    void ClearCategories() override { CategoryAxis->ClearCategories(); }
    void AddCategory(std::string_view name, std::string_view image) override { CategoryAxis->AddCategory(name, image); }

    std::unique_ptr<TAxe> CategoryAxis; // TAxePolarX
    std::unique_ptr<TAxe> ValueAxis;    // TAxePolar

protected:
    void SaveKindPart(TAnsiEncodeWriter& writer) const override;
    void LoadKindPart(TAnsiDecodeReader& reader) override;
    void TakeRead(TChartZorvexAncestor& read) override;
};

// Pie chart, types 20 to 27. It has no axes, and its 3D options are the whole of its kind part in
// the save form.
class TChartZorvexPie : public TChartZorvexAncestorWithLegend {
public:
    TChartZorvexPie();
    std::string ClassName() const override { return "TChartZorvexPie"; }
    std::vector<std::string> ChartLines() const override;
    std::vector<std::string> PlotOptionLines() const override;
    std::vector<std::string> LegendLines() const override { return {Legend->LegendBody(false)}; }
    std::unique_ptr<TChartZorvexAncestor> Clone() const override;
    void AssignTo(TChartZorvexAncestor& target) const override;
    void SetChartType(int chartType) override;

    TOption3D Options3D{false, 10, 0};

protected:
    void SaveKindPart(TAnsiEncodeWriter& writer) const override { Options3D.SaveToWriter(writer); }
    void LoadKindPart(TAnsiDecodeReader& reader) override { Options3D.LoadFromReader(reader); }
    void TakeRead(TChartZorvexAncestor& read) override;
};

// Item chart, type 42. It adds no saved state beyond the legend and the base.
class TChartZorvexItems : public TChartZorvexAncestorWithLegend {
public:
    TChartZorvexItems();
    std::string ClassName() const override { return "TChartZorvexItems"; }
    std::vector<std::string> LegendLines() const override { return {Legend->LegendBody(true)}; }
    std::unique_ptr<TChartZorvexAncestor> Clone() const override;
    void SetChartType(int chartType) override;
};

// Gauge chart, types 36 to 39, with a single axis on the Y side and no legend.
class TChartZorvexGauge : public TChartZorvexAncestor {
public:
    // Starts as type 36, the first of the gauge types.
    TChartZorvexGauge() : TChartZorvexGauge(36) {}
    explicit TChartZorvexGauge(int chartType);
    std::string ClassName() const override { return "TChartZorvexGauge"; }
    std::vector<std::string> PlotOptionLines() const override { return {"dataLabels:{y:-10,borderWidth:0}"}; }
    std::unique_ptr<TChartZorvexAncestor> Clone() const override;
    void AssignTo(TChartZorvexAncestor& target) const override;
    TAxe* YAxis() const override { return GaugeAxis.get(); }
    void SetYAxis(std::unique_ptr<TAxe> axis) override;
    void SetChartType(int chartType) override;

    std::unique_ptr<TAxe> GaugeAxis; // TAxeGauge

protected:
    // Saving and loading both go straight through GaugeAxis, so it must not be null at either
    // time.
    void SaveKindPart(TAnsiEncodeWriter& writer) const override { GaugeAxis->SaveToWriter(writer); }
    void LoadKindPart(TAnsiDecodeReader& reader) override { GaugeAxis->LoadFromReader(reader); }
    void TakeRead(TChartZorvexAncestor& read) override;
    bool HasColorsMember() const override { return false; }
    bool HasSubtitleMember() const override { return false; }
    void AfterSeriesMembers(std::vector<std::string>& members) const override;
};

// Tree-map chart, types 40 and 41, without axes or legend. It builds its series text itself.
class TChartZorvexTreeMap : public TChartZorvexAncestor {
public:
    TChartZorvexTreeMap();
    explicit TChartZorvexTreeMap(int chartType);
    std::string ClassName() const override { return "TChartZorvexTreeMap"; }
    std::string SeriesText(bool noAnimation, const TChartScriptSettings& settings) const override;
    std::unique_ptr<TChartZorvexAncestor> Clone() const override;
    void SetChartType(int chartType) override;

protected:
    bool HasColorsMember() const override { return false; }
};

} // namespace oxbrow
