// Series of a browser chart and their values.
#include <cmath>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "reporting/ChartParts.h"
#include "styling/StoredFloat.h"

namespace oxbrow {

namespace {

// Puts a backslash before each double quote, so `a"b` becomes `a\"b`; other characters are copied
// as they are.
std::string EscapeQuotes(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// `what` must not be empty: an empty search text is found at every position and the loop would
// never end.
std::string ReplaceAllText(std::string text, std::string_view what, std::string_view by) {
    // The search resumes behind the inserted text. That matters when the replacement contains the
    // searched text, as with "Image" and "ImageJSON", which would otherwise be found again without
    // end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size())) {
        text.replace(at, what.size(), by);
    }
    return text;
}

// The inside of a single-quoted script string: JsQuote's escapes, with the quote that matters here.
std::string SingleQuoted(std::string_view text) {
    const std::string quoted = JsQuote(text, true);
    std::string out;
    // The bounds leave out the first and last characters, which are the double quotes around the
    // JsQuote result.
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\') {
            if (quoted[i + 1] != '"') { // a double quote needs no escape between single quotes
                out += '\\';
            }
            // The escaped character is taken together with its backslash, so the second half of an
            // escaped backslash is not read as the start of a new escape.
            out += quoted[++i];
            continue;
        }
        // A bare apostrophe would end the single-quoted string early, so it gets the backslash
        // that JsQuote had no reason to add.
        if (quoted[i] == '\'') {
            out += '\\';
        }
        out += quoted[i];
    }
    return out;
}

} // namespace

// Yields the properties of one point without the surrounding braces, because callers put a name or
// other entries in front of them. Value goes into the script as it stands, so it must already be
// valid there.
std::string TGraphValue::PointText() const {
    std::string text = "y:" + Value + ", ";
    if (!IsBlankText(Image)) {
        text += ReplaceAllText(Image, "Image", "ImageJSON");
    } else {
        text += "zorvexImage:\"\"";
    }
    int32_t number = 0;
    // A value that parses as the integer zero gets its data label switched off. When parsing
    // fails, the && stops before number is looked at.
    if (TryStrToInt(Value, number) && number == 0) {
        text += ", dataLabels:{enabled:false}";
    }
    return text;
}

// ---- TSerieAncestor ----

TSerieAncestor::TSerieAncestor() : Labels(std::make_unique<TLabels>()) {}

// The name is stored already HTML-encoded and on one line, so the script methods only have to
// quote it. The id is kept unchanged.
void TSerieAncestor::Init(std::string_view id, std::string_view name) {
    Id = std::string(id);
    Name = ReplaceLineBreaks(EncodeHtmlEntities(name), " ");
}

void TSerieAncestor::Init(std::string_view id, std::string_view name, int kind) {
    Init(id, name);
    Kind = kind;
}

void TSerieAncestor::Init(std::string_view id, std::string_view name, const TLabelsAncestor& labelsTemplate,
                          int kind) {
    Init(id, name, kind);
    // The clone replaces the labels made by the constructor, so their type now follows the
    // template. TSerieGauge and TSerieTreeMap override this step to keep their own label type.
    Labels = labelsTemplate.Clone();
}

// Joins the script lines into one object text. Note that noAnimation and settings come in the
// opposite order to ScriptLines.
std::string TSerieAncestor::SeriesObjectText(bool single, int index, bool noAnimation,
                                             const TChartScriptSettings& settings) const {
    const std::string lines = JoinLines(ScriptLines(single, index, settings, noAnimation), CommaCRLF);
    // A full stack has already wrapped each of its items in braces of its own, so another pair
    // here would nest several objects inside one. Three values therefore give three series
    // objects.
    if (dynamic_cast<const TSerieFullStack*>(this) != nullptr) {
        return lines;
    }
    return "{" + lines + "}";
}

std::vector<std::string> TSerieAncestor::ScriptLines(bool single, int index, const TChartScriptSettings& settings,
                                                     bool noAnimation) const {
    std::vector<std::string> lines;
    // Empty entries are dropped here, since joining them would leave a stray comma in the object.
    // This lets the parts called below return an empty text when they have nothing to say.
    auto add = [&lines](std::string entry) {
        if (!entry.empty()) {
            lines.push_back(std::move(entry));
        }
    };
    add("index :" + IntToStr(index));
    if (noAnimation) {
        add("animation : false");
    }
    if (IsColorByPoint(single)) {
        add("colorByPoint: true");
    }
    add("name:" + JsQuote(Name, true));
    add("type:\"" + SeriesKindName(Kind) + "\"");
    // AddDataLine is overridden by several kinds, so this one call brings in the data format of
    // the actual series while the rest of the list stays shared.
    add(AddDataLine());
    add(Labels->DataLabelsText(settings));
    add(Labels->MouseTrackingLine());
    if (Kind == 3) {
        add("marker:{enabled : false}");
    }
    add(ZIndexLine());
    add(TooltipText(settings));
    return lines;
}

std::string TSerieAncestor::ZIndexLine() const {
    return "zIndex:" + IntToStr(ZIndex);
}

std::string TSerieAncestor::TooltipText(const TChartScriptSettings& settings) const {
    return "tooltip:{" + JoinLines(AddTooltipLines(settings), CommaCRLF) + "}";
}

std::vector<std::string> TSerieAncestor::AddTooltipLines(const TChartScriptSettings& settings) const {
    // The two format texts are blanked so that the tooltip content comes from the pointFormatter
    // added below.
    std::vector<std::string> lines{"pointFormat :\"\"", "headerFormat:\"\""};
    if (Labels != nullptr) {
        lines.push_back("pointFormatter:" + Labels->TooltipFormatter(settings));
    }
    return lines;
}

std::string TSerieAncestor::AddDataLine() const {
    std::vector<std::string> items;
    for (const TSerieItem& item : Values) {
        // An item with a point becomes an object in braces. One without is written as its bare
        // text, which is how a scatter item such as [1,2] ends up as an array element.
        items.push_back(item.Point != nullptr ? "{" + item.Point->PointText() + "}" : EncodeHtmlEntities(item.Text));
    }
    return "data:[" + JoinLines(items, CommaCRLF) + "]";
}

// Points get colours of their own only when single is true and the kind is not 3, 4, 5 or 9. Kind
// 1 with single set gives true, kind 3 gives false.
bool TSerieAncestor::IsColorByPoint(bool single) const {
    return single && Kind != 3 && Kind != 4 && Kind != 5 && Kind != 9;
}

// Only the label is encoded here. The item text must arrive in its final form, and value and image
// are stored as given, so each AddValue variant decides on their encoding itself.
void TSerieAncestor::AppendPoint(std::string text, std::string_view value, std::string_view image,
                                 std::string_view label) {
    Values.push_back({std::move(text), std::make_unique<TGraphValue>(TGraphValue{
                                           std::string(value), std::string(image), EncodeHtmlEntities(label)})});
}

void TSerieAncestor::AddValue(std::string_view value, std::string_view image, std::string_view label) {
    AppendPoint(EncodeHtmlEntities(value), value, image, label);
}

// Copies the settings but not Values. The labels are written into the object the target already
// owns, so a target with pie or gauge labels keeps that label type.
void TSerieAncestor::AssignTo(TSerieAncestor& target) const {
    target.Name = Name;
    target.Id = Id;
    target.ZIndex = ZIndex;
    Labels->AssignTo(*target.Labels);
    target.Kind = Kind;
}

std::unique_ptr<TSerieAncestor> TSerieAncestor::Clone() const {
    // TSerie, TSeriePolar and TSerieCorrelation: a plain series with the item texts.
    auto copy = std::make_unique<TSerie>();
    for (const TSerieItem& item : Values) {
        // Only the text is carried over. With a null Point, the base AddDataLine takes its
        // bare-text branch for the copied items.
        copy->Values.push_back({item.Text, nullptr});
    }
    copy->Name = Name;
    copy->Id = Id;
    copy->ZIndex = ZIndex;
    copy->Labels = Labels->Clone();
    copy->Kind = Kind;
    return copy;
}

// Writes the property list first and the labels after it, and LoadFromReader must read in that
// same order. Values are not part of the stored form.
void TSerieAncestor::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetString("N", Name);
    list.SetString("I", Id);
    list.SetInteger("ZI", ZIndex);
    list.SetInteger("GT", Kind);
    list.SaveToWriter(writer);
    Labels->SaveToWriter(writer);
}

// Mirrors SaveToWriter. The defaults given here are an empty text or 0, and Values stays as it
// was.
void TSerieAncestor::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    Name = list.GetString("N", "");
    Id = list.GetString("I", "");
    ZIndex = list.GetInteger("ZI", 0);
    Kind = list.GetInteger("GT", 0);
    Labels->LoadFromReader(reader);
}

// ---- Kinds ----

std::vector<std::string> TSeriePolar::ScriptLines(bool single, int index, const TChartScriptSettings& settings,
                                                  bool noAnimation) const {
    std::vector<std::string> lines = TSerieAncestor::ScriptLines(single, index, settings, noAnimation);
    lines.emplace_back("pointPlacement: \"on\"");
    return lines;
}

void TSerieScatter::ClearValues() {
    TSerieAncestor::ClearValues();
    // The range starts inverted, with the minimum at 2^63 and the maximum at -2^63, so the first
    // point added replaces both ends.
    MinX = 9.223372036854775808e18;
    MaxX = -9.223372036854775808e18;
}

void TSerieScatter::AddPoint(std::string_view x, std::string_view y) {
    const double value = StoredTextToFloat(x);
    // Two separate tests rather than an else, because the first point has to set both ends: after
    // x = 5 alone, MinX and MaxX are both 5. Only x is tracked, not y.
    if (value > MaxX) {
        MaxX = value;
    }
    if (value < MinX) {
        MinX = value;
    }
    Values.push_back({"[" + std::string(x) + "," + std::string(y) + "]", nullptr});
}

std::unique_ptr<TSerieAncestor> TSerieScatter::Clone() const {
    auto copy = std::make_unique<TSerieScatter>();
    AssignTo(*copy);
    return copy;
}

// The range goes in front of the base data, so LoadFromReader has to take its own list from the
// reader before calling the base.
void TSerieScatter::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetString("M", StoredFloatToText(MinX));
    list.SetString("X", StoredFloatToText(MaxX));
    list.SaveToWriter(writer);
    TSerieAncestor::SaveToWriter(writer);
}

void TSerieScatter::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    // Held in locals until the base load is through; if that throws, the old range is still in
    // place.
    const double minimum = StoredTextToFloat(list.GetString("M", ""));
    const double maximum = StoredTextToFloat(list.GetString("X", ""));
    TSerieAncestor::LoadFromReader(reader);
    MinX = minimum;
    MaxX = maximum;
}

TSerieCorrelation::TSerieCorrelation() {
    // These defaults live in the Labels object, so an Init that swaps in a template's clone
    // replaces them as well.
    Labels->Visible = false;
    Labels->MouseTracking = false;
}

std::vector<std::string> TSerieCorrelation::ScriptLines(bool single, int index, const TChartScriptSettings& settings,
                                                        bool noAnimation) const {
    std::vector<std::string> lines = TSerieAncestor::ScriptLines(single, index, settings, noAnimation);
    lines.push_back("color:" + QuotedColor(Color));
    lines.push_back("lineWidth:" + IntToStr(LineWidth));
    return lines;
}

void TSerieCorrelation::AddPoint(std::string_view x, std::string_view y) {
    Values.push_back({"[" + std::string(x) + "," + std::string(y) + "]", nullptr});
}

void TSerieCorrelation::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetString("C", ColorToString(Color));
    list.SetInteger("L", LineWidth);
    list.SaveToWriter(writer);
    TSerieAncestor::SaveToWriter(writer);
}

// Reads its own list before the base data, matching the order in SaveToWriter, and sets the
// members only once the base load has succeeded.
void TSerieCorrelation::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    const TColor color = StringToColor(list.GetString("C", ""));
    const int32_t width = list.GetInteger("L", 0);
    TSerieAncestor::LoadFromReader(reader);
    Color = color;
    LineWidth = width;
}

TSerieFullStack::TSerieFullStack() {
    Labels = std::make_unique<TLabelsFullStack>();
}

void TSerieFullStack::AddValue(std::string_view value, std::string_view image, std::string_view label) {
    // The label becomes the item text because ScriptLines uses it as the name of a whole series.
    // Quotes in the value are escaped here, as PointText later writes the value without quoting
    // it.
    AppendPoint(EncodeHtmlEntities(label), EscapeQuotes(value), image, label);
}

// Emits one complete series object per item instead of a list of properties, which is why
// SeriesObjectText adds no braces. The index is not used.
std::vector<std::string> TSerieFullStack::ScriptLines(bool single, int, const TChartScriptSettings& settings,
                                                      bool noAnimation) const {
    std::vector<std::string> lines;
    const bool byPoint = IsColorByPoint(single);
    for (const TSerieItem& item : Values) {
        std::vector<std::string> entries;
        entries.push_back("{name:" + JsQuote(item.Text, true));
        entries.push_back("type:\"" + SeriesKindName(Kind) + "\"");
        entries.push_back("data:[{" + (item.Point != nullptr ? item.Point->PointText() : std::string()) + "}]");
        entries.push_back(Labels->DataLabelsText(settings));
        entries.push_back(std::string("colorByPoint: ") + (byPoint ? "true" : "false"));
        if (!Labels->MouseTracking) {
            entries.emplace_back("enableMouseTracking: false");
        }
        entries.emplace_back("pointWidth: 200");
        if (Kind == 3) {
            entries.emplace_back("marker:{enabled : false}");
        }
        if (noAnimation) {
            entries.emplace_back("animation : false");
        }
        entries.push_back(ZIndexLine());
        // This entry closes the brace opened by the name entry, so new properties must be added
        // before it.
        entries.push_back(TooltipText(settings) + "}");
        lines.push_back(JoinLines(entries, CommaCRLF));
    }
    return lines;
}

std::unique_ptr<TSerieAncestor> TSerieFullStack::Clone() const {
    auto copy = std::make_unique<TSerieFullStack>();
    // The copy carries the settings and labels but starts without values, as AssignTo leaves them
    // out.
    AssignTo(*copy);
    return copy;
}

TSeriePie::TSeriePie() {
    Labels = std::make_unique<TLabelsPie>();
}

void TSeriePie::AddValue(std::string_view value, std::string_view image, std::string_view label) {
    // The label, freed of line breaks and encoded, becomes the slice name that AddDataLine quotes.
    // The value loses its line breaks too, since PointText writes it unquoted.
    AppendPoint(EncodeHtmlEntities(ReplaceLineBreaks(label, " ")), ReplaceLineBreaks(value, " "), image, label);
}

std::string TSeriePie::AddDataLine() const {
    std::vector<std::string> items;
    for (const TSerieItem& item : Values) {
        items.push_back("{name: " + JsQuote(item.Text, true) + ",\r\n" +
                        (item.Point != nullptr ? item.Point->PointText() : std::string()) + "}");
    }
    return "data: [" + JoinLines(items, ",") + "]";
}

std::unique_ptr<TSerieAncestor> TSeriePie::Clone() const {
    auto copy = std::make_unique<TSeriePie>();
    AssignTo(*copy);
    return copy;
}

TSerieItems::TSerieItems() {
    Labels = std::make_unique<TLabelsPie>();
}

std::string TSerieItems::AddDataLine() const {
    std::vector<std::string> items;
    for (const TSerieItem& item : Values) {
        const TGraphValue empty;
        // Items without a point fall back to an empty one, so the entries below need no null
        // checks.
        const TGraphValue& point = item.Point != nullptr ? *item.Point : empty;
        double number = 0;
        TryStoredTextToFloat(point.Value, number);
        // 2.5 becomes 2 and 3.5 becomes 4 in the default rounding mode.
        const double rounded = std::nearbyint(number); // halves to the even neighbour
        std::string text = "{name: " + JsQuote(point.Label, true) + ",\r\n";
        text += "y: " + ScriptFloat(rounded) + ",\r\n";
        text += "zorvexImage: " + JsQuote(point.Image, true) + ",\r\n";
        text += "marker: {symbol: '" + SingleQuoted("url(" + point.Image + ")") + "'}\r\n";
        // Tests the unrounded number: 0.4 is drawn as 0 but keeps its data label.
        if (number == 0) {
            text += ", dataLabels:{enabled:false}";
        }
        items.push_back(text + "}");
    }
    return "data: [" + JoinLines(items, ",") + "]";
}

std::unique_ptr<TSerieAncestor> TSerieItems::Clone() const {
    auto copy = std::make_unique<TSerieItems>();
    AssignTo(*copy);
    return copy;
}

TSerieGauge::TSerieGauge() {
    Labels = std::make_unique<TLabelsGauge>();
    Kind = 10;
}

void TSerieGauge::Init(std::string_view id, std::string_view name, const TLabelsAncestor& labelsTemplate, int kind) {
    TSerieAncestor::Init(id, name, kind);
    auto labels = std::make_unique<TLabelsGauge>();
    // Copying the template into new gauge labels keeps their type. The size must be set after
    // this, or the template's size would overwrite it.
    labelsTemplate.AssignTo(*labels);
    labels->TextStyle.Size = 40;
    Labels = std::move(labels);
}

void TSerieGauge::AddValue(std::string_view value, std::string_view, std::string_view) {
    // A gauge shows one value: after 42, a later 50 is ignored until Values is emptied. Image and
    // label are not used.
    if (Values.empty()) {
        Values.push_back({std::string(value), nullptr});
    }
}

void TSerieGauge::AssignTo(TSerieAncestor& target) const {
    TSerieAncestor::AssignTo(target);
    // Init may have stored another kind in this series, so the target is forced back to 10 after
    // the base has copied Kind.
    target.Kind = 10;
}

std::unique_ptr<TSerieAncestor> TSerieGauge::Clone() const {
    auto copy = std::make_unique<TSerieGauge>();
    AssignTo(*copy);
    return copy;
}

TSerieTreeMap::TSerieTreeMap() {
    Labels = std::make_unique<TLabelsTreemap>();
    Kind = 11;
}

void TSerieTreeMap::Init(std::string_view id, std::string_view name, const TLabelsAncestor& labelsTemplate,
                         int kind) {
    TSerieAncestor::Init(id, name, kind);
    auto labels = std::make_unique<TLabelsTreemap>();
    labelsTemplate.AssignTo(*labels);
    // Set after AssignTo, which would otherwise bring back the template's content style.
    labels->ContentStyle = 1;
    Labels = std::move(labels);
}

std::vector<std::string> TSerieTreeMap::ScriptLines(bool single, int index, const TChartScriptSettings& settings,
                                                    bool noAnimation) const {
    std::vector<std::string> lines = TSerieAncestor::ScriptLines(single, index, settings, noAnimation);
    lines.emplace_back("allowDrillToNode: true");
    lines.emplace_back("cursor: 'pointer'");
    // Kinds 11 and 12 add their own level settings; any other kind gets just the two lines above.
    if (Kind == 11) {
        lines.emplace_back("layoutAlgorithm: 'squarified'");
        lines.emplace_back("alternateStartingDirection: true");
        if (Labels->Visible) {
            lines.push_back("levels: [{level: 1,dataLabels: {enabled: true,verticalAlign: \"top\",align:\"left\", "
                            "style:{fontSize:'" +
                            IntToStr(static_cast<int64_t>(std::floor(Labels->TextStyle.Size * 1.4))) + "px'} }}]");
        } else {
            lines.emplace_back("levels:[{level:1,dataLabels:{enabled:false}}]");
        }
    } else if (Kind == 12) {
        lines.emplace_back(Labels->Visible ? "levels:[{level:2,colorByPoint:true},{level:3,colorVariation:{key:'"
                                             "brightness',to:-0.5}},{level:4,colorVariation:{key:'brightness',to:0.5}}]"
                                           : "levels:[{level:1,dataLabels:{enabled:false}}]");
    }
    return lines;
}

std::string TSerieTreeMap::AddDataLine() const {
    std::vector<std::string> items;
    for (const TSerieItem& item : Values) {
        // Item texts are written unencoded, unlike in the base, because AddTreeData stores data
        // that is already script text and encoding would change its quotes.
        items.push_back(item.Text);
    }
    return "data:[" + JoinLines(items, CommaCRLF) + "]";
}

void TSerieTreeMap::AddTreeData(std::string_view data, std::string_view image, std::string_view label) {
    AppendPoint(std::string(data), data, image, label);
}

std::unique_ptr<TSerieAncestor> TSerieTreeMap::Clone() const {
    auto copy = std::make_unique<TSerieTreeMap>();
    AssignTo(*copy);
    return copy;
}

} // namespace oxbrow
