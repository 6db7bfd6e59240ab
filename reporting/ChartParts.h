/*
 * Turns a browser chart held as a tree of parts into script option text, and saves and restores
 * that tree. Public fields hold the state, const text methods read it, and SaveToWriter and
 * LoadFromReader must agree on keys and order. Axes and series own their labels through base class
 * pointers, so virtual Clone methods and creation by class name keep the concrete class. Variants
 * differ by their constructor defaults and by overriding hooks such as ScriptLines or AddDataLine.
 * Series gather their points in Values before their text is built from them.
 */
#pragma once
// The parts a browser chart model holds: text style, titles and footer, legend, 3D options
// (ChartParts.cpp), data labels (ChartLabels.cpp), axes (ChartAxes.cpp) and series
// (ChartSeries.cpp). Each writes its own object of the chart's options and its own save form.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"
#include "reporting/ChartScript.h"

namespace oxbrow {

// A forward declaration is enough because only a unique_ptr to it is held here; the constructor
// and destructor of TTextArea are defined in the .cpp for that reason.
class TFormattedText;

// A chart part made by its stored class name; Exception
// "Invalid pClassName in ChartStockClasses.FactoryObjectChart : <name>" for any other name.
std::unique_ptr<TModelObject> FactoryObjectChart(std::string_view className);
// The same, checked to be of the class T (the same exception otherwise).
template <class T> std::unique_ptr<T> FactoryObjectChartOf(std::string_view className);
// The noreturn mark lets FactoryObjectChartOf end with this call without returning a value.
[[noreturn]] void RaiseInvalidChartClass(std::string_view className);

// Joins the model object base, the type FactoryObjectChart returns, with the encoded save form, so
// one class hierarchy serves both creation by name and loading.
class TChartPart : public TModelObject, public IEncodedSerializable {};

// ---- Text style, titles, footer, legend, 3D ----

class TOptionTextChart : public TChartPart {
public:
    std::string ClassName() const override { return "TOptionTextChart"; }
    // "{color :..., fontWeight :..., ...}"; "width: 110" with the width flag.
    std::string StyleText(bool width) const;
    // All fields are plain values, so the generated copy constructor makes a full, independent
    // copy.
    std::unique_ptr<TOptionTextChart> Clone() const { return std::make_unique<TOptionTextChart>(*this); }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The letters beside the fields, here and in the classes below, are the keys of the save form.
    // Renaming a field is harmless, but changing its key makes stored charts lose the value.
    bool TextOutline = false; // TS
    int32_t FontIndex = 0;    // FI
    int32_t Size = 11;        // S
    bool Bold = false;        // B
    bool Italic = false;      // I
    bool Underline = false;   // U
    TColor Color = 0;         // TC
};

// Lines holds the words and Formatted the formatting applied to them; TextValue brings the two
// together. The same area can be written as a title object or as a credits object.
class TTextArea : public TChartPart {
public:
    TTextArea();
    ~TTextArea() override;
    // Copying is closed off because the area owns its formatting through a pointer; use Clone for
    // a new object or AssignTo for an existing one.
    TTextArea(const TTextArea&) = delete;
    TTextArea& operator=(const TTextArea&) = delete;
    std::string ClassName() const override { return "TTextArea"; }

    std::string TitleObjectText() const;
    std::string CreditsObjectText() const;
    std::string TextValue() const;
    void AssignTo(TTextArea& target) const;
    // Virtual, so a footer held through a TTextArea pointer is copied as a footer.
    virtual std::unique_ptr<TTextArea> Clone() const;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool Visible = false;   // V
    TStringList Lines;      // C: UTF-8, stored joined by CR LF
    uint8_t Alignment = 1;  // A
    // Set by the constructor and used without a null test by TextValue, AssignTo, SaveToWriter and
    // LoadFromReader, so it must never be reset to null.
    std::unique_ptr<TFormattedText> Formatted;
};

// Differs from its base only in its class name and in starting visible; fields and save form are
// the same.
class TFooterArea : public TTextArea {
public:
    TFooterArea() { Visible = true; }
    std::string ClassName() const override { return "TFooterArea"; }
    std::unique_ptr<TTextArea> Clone() const override;
};

class TLegend : public TChartPart {
public:
    std::string ClassName() const override { return "TLegend"; }
    std::string LegendBody(bool imageItems) const;
    // ItemStyle is held by value, so the copy constructor copies it along and nothing is shared.
    std::unique_ptr<TLegend> Clone() const { return std::make_unique<TLegend>(*this); }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Sets the three values that belong together and leaves Floating alone. Place(1, 2, 1) gives a
    // vertical legend at the middle right, and LegendBody then also adds the fixed item width, as
    // it does for horizontal 0 and 2.
    void Place(uint8_t vertical, uint8_t horizontal, uint8_t layout) {
        VerticalPosition = vertical;
        HorizontalPosition = horizontal;
        Layout = layout;
    }

    bool Visible = true;               // V
    // Colours each name like its series; has no effect when LegendBody is called with imageItems.
    bool SeriesColors = false;         // CS
    // 0 top, 1 middle, 2 bottom.
    uint8_t VerticalPosition = 2;      // VP
    // 0 left, 1 center, 2 right.
    uint8_t HorizontalPosition = 1;    // HP
    uint8_t Floating = 1;              // RP: 0 floating, 1 not
    // 0 horizontal, 1 vertical.
    uint8_t Layout = 0;                // L
    int32_t BorderWidth = 0;           // BS
    TColor BorderColor = 0;            // BC
    bool Shadow = false;               // S
    TOptionTextChart ItemStyle;
};

class TOption3D : public TChartPart {
public:
    TOption3D() = default;
    // Beta comes before alpha, while OptionsText writes alpha first: TOption3D(true, 20, 10) gives
    // "alpha: 10, beta: 20".
    TOption3D(bool enabled, int32_t beta, int32_t alpha) : Enabled(enabled), Beta(beta), Alpha(alpha) {}
    std::string ClassName() const override { return "TOption3D"; }
    std::string OptionsText() const;
    std::unique_ptr<TOption3D> Clone() const { return std::make_unique<TOption3D>(*this); }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool Enabled = false; // E
    int32_t Beta = 0;     // A
    int32_t Alpha = 0;    // B
};

// ---- Data labels ----

class TLabelsAncestor : public TChartPart {
public:
    // The two formatters and Clone are left to the derived classes; the fields and their save form
    // are shared by all label classes here.
    virtual std::string FormatterLine(const TChartScriptSettings& settings) const = 0;
    virtual std::string TooltipFormatter(const TChartScriptSettings& settings) const = 0;
    virtual std::unique_ptr<TLabelsAncestor> Clone() const = 0;
    void AssignTo(TLabelsAncestor& target) const;
    int DecimalCount(const TChartScriptSettings& settings) const;
    std::string ValueSuffix() const;
    std::string DataLabelsText(const TChartScriptSettings& settings) const;
    // An empty result stands for no entry, since only switching tracking off has to be written.
    std::string MouseTrackingLine() const { return MouseTracking ? std::string() : "enableMouseTracking: false"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t Decimals = -1;      // D
    uint8_t ValueKind = 0;      // P
    bool Visible = true;        // V
    bool Inside = false;        // C
    bool MouseTracking = true;  // MT
    uint8_t ContentStyle = 0;   // ST
    TOptionTextChart TextStyle;
};

class TLabels : public TLabelsAncestor {
public:
    std::string ClassName() const override { return "TLabels"; }
    std::string FormatterLine(const TChartScriptSettings& settings) const override;
    std::string TooltipFormatter(const TChartScriptSettings& settings) const override;
    std::unique_ptr<TLabelsAncestor> Clone() const override;
};

class TLabelsFullStack : public TLabels {
public:
    std::string ClassName() const override { return "TLabelsFullStack"; }
    std::string FormatterLine(const TChartScriptSettings& settings) const override;
    std::string TooltipFormatter(const TChartScriptSettings& settings) const override;
    std::unique_ptr<TLabelsAncestor> Clone() const override;
};

class TLabelsPie : public TLabels {
public:
    std::string ClassName() const override { return "TLabelsPie"; }
    std::string FormatterLine(const TChartScriptSettings& settings) const override;
    std::string TooltipFormatter(const TChartScriptSettings& settings) const override;
    std::unique_ptr<TLabelsAncestor> Clone() const override;
};

class TLabelsGauge : public TLabels {
public:
    // Set in the body because TextStyle belongs to a base class and cannot be named in the
    // initializer list. It replaces the usual size of 11.
    TLabelsGauge() { TextStyle.Size = 40; }
    std::string ClassName() const override { return "TLabelsGauge"; }
    std::string FormatterLine(const TChartScriptSettings& settings) const override;
};

class TLabelsTreemap : public TLabels {
public:
    // Only the starting value differs from the other labels, where ContentStyle begins at 0.
    TLabelsTreemap() { ContentStyle = 1; }
    std::string ClassName() const override { return "TLabelsTreemap"; }
    std::string FormatterLine(const TChartScriptSettings& settings) const override;
    std::string TooltipFormatter(const TChartScriptSettings& settings) const override;
};

// ---- Axes ----

struct TGraphCategorie {
    // Already finished HTML, so encoding it again would show the entities as text.
    std::string Name;  // HTML-encoded, line breaks as blanks
    std::string Image; // a server image tag or empty
};

// A coloured band from From to To. It is no TChartPart and has no save methods of its own, so the
// axis owning the bands has to store them.
class TRangeColor {
public:
    double From = 0; // M
    double To = 0;   // X
    TColor Color = 0; // C
};

class TAxeLabels : public TChartPart {
public:
    std::string ClassName() const override { return "TAxeLabels"; }
    virtual std::unique_ptr<TAxeLabels> Clone() const { return std::make_unique<TAxeLabels>(*this); }
    // Copies the field values only; the target keeps its class. Assigning gauge labels to a plain
    // TAxeLabels passes on size 17, but ClassName still gives "TAxeLabels".
    void AssignTo(TAxeLabels& target) const {
        target.Enabled = Enabled;
        target.Style = Style;
    }
    std::string ObjectText(const TChartScriptSettings& settings) const;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool Enabled = true; // AL
    TOptionTextChart Style;
};

class TAxeLabelsGauge : public TAxeLabels {
public:
    TAxeLabelsGauge() { Style.Size = 17; }
    std::string ClassName() const override { return "TAxeLabelsGauge"; }
    // Without this override a gauge's labels would be copied as plain TAxeLabels and lose their
    // class name. Copy construction does not run the constructor body above, so a size changed to
    // 20 stays 20 in the copy.
    std::unique_ptr<TAxeLabels> Clone() const override { return std::make_unique<TAxeLabelsGauge>(*this); }
};

class TAxe : public TChartPart {
public:
    TAxe();
    std::string ClassName() const override { return "TAxe"; }
    // The hook by which the axis classes below vary their output; ObjectText is not virtual.
    virtual std::vector<std::string> ScriptLines(const TChartScriptSettings& settings, int axisArgument) const;
    // Tests for a missing list, not for an empty one: after ClearCategories this returns false
    // although there are no entries.
    bool HasNoCategories() const { return Categories == nullptr; }
    std::string CategoriesText() const;
    // Always leaves an empty list in place, even where there was none before, and so moves the
    // axis out of the state HasNoCategories reports.
    void ClearCategories() { Categories = std::make_unique<std::vector<TGraphCategorie>>(); }
    void AddCategory(std::string_view name, std::string_view image);
    std::string ObjectText(const TChartScriptSettings& settings, int axisArgument) const;
    // The target arrives as TAxe, so an override with fields of its own has to cast it before it
    // can reach them.
    virtual void AssignTo(TAxe& target) const;
    virtual std::unique_ptr<TAxe> Clone() const;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::unique_ptr<std::vector<TGraphCategorie>> Categories; // none, or the list in order
    // The derived constructors that set another name do so after this initial value is in place.
    std::string Name = "axis";  // NA
    bool Visible = false;       // VA
    // Each automatic flag is separate from its number below, so 0 remains an ordinary value for a
    // limit and is no mark for automatic.
    bool AutoMin = true;        // AM
    bool AutoMax = true;        // AA
    bool AutoInterval = true;   // AI
    double Minimum = 0;         // SM
    double Maximum = 0;         // SX
    double Interval = 0;        // SI
    bool Grid = true;           // G
    // All three colour bytes are equal, a light grey in either byte order.
    TColor GridColor = 0xCECECE; // C
    // Held by base pointer so that gauge labels fit as well. This pointer and Categories leave
    // TAxe without a copy constructor, so Clone cannot simply copy construct as the label classes
    // do.
    std::unique_ptr<TAxeLabels> Labels;
    uint8_t CategoryContent = 1; // CCT
};

// Adds a title with its own visibility, alignment and style to the plain axis. Since it has fields
// of its own, it overrides AssignTo and both save methods as well as Clone.
class TAxeCommon : public TAxe {
public:
    TAxeCommon() { Name = "yAxis"; }
    std::string ClassName() const override { return "TAxeCommon"; }
    std::vector<std::string> ScriptLines(const TChartScriptSettings& settings, int axisArgument) const override;
    void AssignTo(TAxe& target) const override;
    std::unique_ptr<TAxe> Clone() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool TitleVisible = false;  // VT
    std::string TitleText;      // T
    uint8_t TitleAlignment = 1; // A
    TOptionTextChart TitleStyle;
};

// Adds no fields, so AssignTo and the save methods are inherited and only the script lines and
// Clone differ. A new axis class with fields of its own would need all of them.
class TAxeCommonX : public TAxeCommon {
public:
    TAxeCommonX();
    std::string ClassName() const override { return "TAxeCommonX"; }
    std::vector<std::string> ScriptLines(const TChartScriptSettings& settings, int axisArgument) const override;
    std::unique_ptr<TAxe> Clone() const override;
};

// Derives from TAxeCommon and not from TAxeCommonX, so changes to the script lines of the latter
// do not reach it.
class TAxeCommonXToFullBarChart : public TAxeCommon {
public:
    TAxeCommonXToFullBarChart();
    std::string ClassName() const override { return "TAxeCommonXToFullBarChart"; }
    std::vector<std::string> ScriptLines(const TChartScriptSettings& settings, int axisArgument) const override;
    std::unique_ptr<TAxe> Clone() const override;
};

// Derives straight from TAxe and therefore has no title fields.
class TAxePolar : public TAxe {
public:
    TAxePolar() { Name = "yAxis"; }
    std::string ClassName() const override { return "TAxePolar"; }
    std::vector<std::string> ScriptLines(const TChartScriptSettings& settings, int axisArgument) const override;
    std::unique_ptr<TAxe> Clone() const override;
};

class TAxePolarX : public TAxePolar {
public:
    // Runs after the TAxePolar constructor, so Name already holds "yAxis" when this body starts.
    TAxePolarX();
    std::string ClassName() const override { return "TAxePolarX"; }
    std::vector<std::string> ScriptLines(const TChartScriptSettings& settings, int axisArgument) const override;
    std::unique_ptr<TAxe> Clone() const override;
};

class TAxeGauge : public TAxe {
public:
    TAxeGauge() = default;             // the plain axis: name "axis", no range, no bands
    // Marked explicit so that a plain number is never turned into an axis by an implicit
    // conversion.
    explicit TAxeGauge(int chartType); // "yAxis", range and bands of the chart type
    std::string ClassName() const override { return "TAxeGauge"; }
    std::vector<std::string> ScriptLines(const TChartScriptSettings& settings, int axisArgument) const override;
    void AssignTo(TAxe& target) const override;
    std::unique_ptr<TAxe> Clone() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // Kept in addition to the inherited Minimum and Maximum, which have their own keys SM and SX.
    int32_t GaugeMin = 0; // M
    int32_t GaugeMax = 0; // X
    std::unique_ptr<std::vector<TRangeColor>> Bands; // RC; none, or keyed "0", "1", ... in order
};

// ---- Series ----

struct TGraphValue {
    std::string Value;
    std::string Image;
    std::string Label; // HTML-encoded
    std::string PointText() const;
};

struct TSerieItem {
    // The unique_ptr below makes an item movable but not copyable, so copying a series means
    // copying its items one by one, each with a new point.
    std::string Text;
    std::unique_ptr<TGraphValue> Point;
};

class TSerieAncestor : public TChartPart {
public:
    TSerieAncestor();
    void Init(std::string_view id, std::string_view name);
    void Init(std::string_view id, std::string_view name, int kind);
    // Only this overload is virtual, so a series class that needs its own setup overrides this
    // one. The template is passed as const and is not altered by the call.
    virtual void Init(std::string_view id, std::string_view name, const TLabelsAncestor& labelsTemplate, int kind);

    std::string SeriesObjectText(bool single, int index, bool noAnimation, const TChartScriptSettings& settings) const;
    // This and the virtual methods after it are the points where series classes differ;
    // SeriesObjectText and AddTooltipLines are not virtual.
    virtual std::vector<std::string> ScriptLines(bool single, int index, const TChartScriptSettings& settings,
                                                 bool noAnimation) const;
    virtual std::string ZIndexLine() const;
    virtual std::string TooltipText(const TChartScriptSettings& settings) const;
    virtual std::string AddDataLine() const;
    virtual bool IsColorByPoint(bool single) const;
    std::vector<std::string> AddTooltipLines(const TChartScriptSettings& settings) const;

    // Empties Values only. A series that derives other state from its points has to override this
    // to reset that too, as TSerieScatter does.
    virtual void ClearValues() { Values.clear(); }
    virtual void AddValue(std::string_view value, std::string_view image, std::string_view label);
    virtual void AssignTo(TSerieAncestor& target) const;
    virtual std::unique_ptr<TSerieAncestor> Clone() const;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::vector<TSerieItem> Values;
    // One byte E9 followed by "r" is not valid UTF-8, so this name is in a single-byte ANSI code
    // page, unlike the UTF-8 lines of TTextArea. The escape ends before "r" because that is no hex
    // digit.
    std::string Name = "S\xE9rie"; // N
    std::string Id;                // I
    int32_t ZIndex = 1;            // ZI
    std::unique_ptr<TLabelsAncestor> Labels;
    int32_t Kind = 2;              // GT

protected:
    // Takes the text by value so that a string built by the caller can be moved in instead of
    // copied.
    void AppendPoint(std::string text, std::string_view value, std::string_view image, std::string_view label);
};

class TSerie : public TSerieAncestor {
public:
    std::string ClassName() const override { return "TSerie"; }
};

class TSeriePolar : public TSerieAncestor {
public:
    std::string ClassName() const override { return "TSeriePolar"; }
    std::vector<std::string> ScriptLines(bool single, int index, const TChartScriptSettings& settings,
                                         bool noAnimation) const override;
};

class TSerieScatter : public TSerieAncestor {
public:
    std::string ClassName() const override { return "TSerieScatter"; }
    // Overridden because the inherited version knows nothing of MinX and MaxX, which describe the
    // points being removed.
    void ClearValues() override;
    // Ignores its arguments: a scatter point needs an x and a y, so points have to come through
    // AddPoint. Code that fills a series only through the base class adds nothing here.
    void AddValue(std::string_view, std::string_view, std::string_view) override {}
    void AddPoint(std::string_view x, std::string_view y);
    std::unique_ptr<TSerieAncestor> Clone() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The range starts inside out, at plus and minus 2 to the power 63, so the first x compared
    // replaces both ends: x = 5 is below MinX and above MaxX, and both become 5. MinX above MaxX
    // means that there is no point yet.
    double MinX = 9.223372036854775808e18;  // M
    double MaxX = -9.223372036854775808e18; // X
};

class TSerieCorrelation : public TSerieAncestor {
public:
    TSerieCorrelation();
    std::string ClassName() const override { return "TSerieCorrelation"; }
    std::vector<std::string> ScriptLines(bool single, int index, const TChartScriptSettings& settings,
                                         bool noAnimation) const override;
    // A fixed high value that leaves the ZIndex field unused, so the line lies above series with
    // the usual index of 1.
    std::string ZIndexLine() const override { return "zIndex:1111"; }
    // Does nothing, as in TSerieScatter; the line is fed by AddPoint.
    void AddValue(std::string_view, std::string_view, std::string_view) override {}
    void AddPoint(std::string_view x, std::string_view y);
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TColor Color = 0xBB0000; // C
    int32_t LineWidth = 2;   // L
};

class TSerieFullStack : public TSerieAncestor {
public:
    TSerieFullStack();
    std::string ClassName() const override { return "TSerieFullStack"; }
    std::vector<std::string> ScriptLines(bool single, int index, const TChartScriptSettings& settings,
                                         bool noAnimation) const override;
    // Colours go by point only for a lone series holding exactly one value; with two values, or
    // with several series, the result is false.
    bool IsColorByPoint(bool single) const override { return single && Values.size() == 1; }
    void AddValue(std::string_view value, std::string_view image, std::string_view label) override;
    std::unique_ptr<TSerieAncestor> Clone() const override;
};

class TSeriePie : public TSerieAncestor {
public:
    TSeriePie();
    std::string ClassName() const override { return "TSeriePie"; }
    std::string AddDataLine() const override;
    // Slices are told apart by colour, so this holds whether or not the pie is the only series.
    bool IsColorByPoint(bool) const override { return true; }
    void AddValue(std::string_view value, std::string_view image, std::string_view label) override;
    std::unique_ptr<TSerieAncestor> Clone() const override;
};

class TSerieItems : public TSerieAncestor {
public:
    TSerieItems();
    std::string ClassName() const override { return "TSerieItems"; }
    std::string AddDataLine() const override;
    // Off in all cases, even for a single series.
    bool IsColorByPoint(bool) const override { return false; }
    std::unique_ptr<TSerieAncestor> Clone() const override;
};

class TSerieGauge : public TSerieAncestor {
public:
    TSerieGauge();
    std::string ClassName() const override { return "TSerieGauge"; }
    // Declaring this overload hides the two shorter Init forms for calls made on a TSerieGauge;
    // they can still be called through a TSerieAncestor reference. The same goes for
    // TSerieTreeMap.
    void Init(std::string_view id, std::string_view name, const TLabelsAncestor& labelsTemplate, int kind) override;
    // A gauge has no tooltip text, whatever the settings say.
    std::string TooltipText(const TChartScriptSettings&) const override { return {}; }
    void AddValue(std::string_view value, std::string_view image, std::string_view label) override;
    void AssignTo(TSerieAncestor& target) const override;
    std::unique_ptr<TSerieAncestor> Clone() const override;
};

class TSerieTreeMap : public TSerieAncestor {
public:
    TSerieTreeMap();
    std::string ClassName() const override { return "TSerieTreeMap"; }
    void Init(std::string_view id, std::string_view name, const TLabelsAncestor& labelsTemplate, int kind) override;
    std::vector<std::string> ScriptLines(bool single, int index, const TChartScriptSettings& settings,
                                         bool noAnimation) const override;
    std::string AddDataLine() const override;
    // A method of its own and not an override of AddValue, so callers need the concrete class to
    // reach it.
    void AddTreeData(std::string_view data, std::string_view image, std::string_view label);
    std::unique_ptr<TSerieAncestor> Clone() const override;
};

template <class T> std::unique_ptr<T> FactoryObjectChartOf(std::string_view className) {
    std::unique_ptr<TModelObject> made = FactoryObjectChart(className);
    // The cast accepts T and classes derived from it: asking for TAxe with "TAxeGauge" succeeds,
    // while "TLegend" gives null and ends in the exception.
    if (auto* typed = dynamic_cast<T*>(made.get())) {
        // Ownership is given up only after the cast has succeeded. Releasing earlier would leak an
        // object of the wrong class; as it is, made still owns that object and frees it when the
        // exception leaves the function.
        made.release();
        return std::unique_ptr<T>(typed);
    }
    RaiseInvalidChartClass(className);
}

} // namespace oxbrow
