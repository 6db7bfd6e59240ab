// Data labels of a browser chart: the dataLabels object and the formatter functions.
#include "Commun/AnsiCoder.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "reporting/ChartParts.h"

namespace oxbrow {

namespace {

// Returns the text unchanged when the searched part does not occur.
std::string ReplaceFirst(std::string text, std::string_view what, std::string_view by) {
    const size_t at = text.find(what);
    if (at != std::string::npos) {
        text.replace(at, what.size(), by);
    }
    return text;
}

std::string ReplaceAll(std::string text, std::string_view what, std::string_view by) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // part is not replaced again and the loop ends.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size())) {
        text.replace(at, what.size(), by);
    }
    return text;
}

constexpr std::string_view FormatterTemplate = "formatter : function(){#CONTENT#}";
// The function returns a label only for points that have room for it: a sunburst arc longer than
// 10, or a treemap tile with a positive value, wider than 50 and higher than 20. The point with
// the id '*_*' gets none.
constexpr std::string_view TreemapFormatterTemplate =
    "formatter : function(){if(this.point.id != '*_*' && ((this.point.series.type === \"sunburst\" && "
    "this.point.innerArcLength > 10) || (this.point.series.type === \"treemap\"  && this.point.value > 0 && "
    "this.point.shapeArgs.width > 50 && this.point.shapeArgs.height > 20))){#CONTENT#}}";
// Ends without a semicolon so that a further operand can be appended, as the full-stack labels do
// for content style 4.
constexpr std::string_view ImageContent =
    "return '<img style=\"max-width:35px;\" src=\"' + this.point.zorvexImage+ '\" width=\"' + "
    "this.point.widthImage + '\" height=\"' + this.point.heightImage + '\">'";
constexpr std::string_view Dot = "\"<span style=\\\"color:\"+this.color+\"\\\">\\u25CF</span>\"";

// Callers that append the value to an image cut the first seven characters, the word "return" and
// its space, so the text must keep starting with them.
std::string ValueContent(const std::string& suffix) {
    return "return Highcharts.numberFormat(this.y,#NBDECIMAL#)+\"" + suffix + "\";";
}

// The content goes in first because the decimals marker is usually inside it. Only the first
// marker is filled, so a content may hold at most one.
std::string Filled(std::string_view pattern, const std::string& content, int decimals) {
    return ReplaceFirst(ReplaceFirst(std::string(pattern), "#CONTENT#", content), "#NBDECIMAL#", IntToStr(decimals));
}

} // namespace

// Copies the settings but not the class, so labels of one chart kind can be assigned to those of
// another, which then write them in their own format.
void TLabelsAncestor::AssignTo(TLabelsAncestor& target) const {
    target.Decimals = Decimals;
    target.ValueKind = ValueKind;
    target.Visible = Visible;
    target.Inside = Inside;
    target.MouseTracking = MouseTracking;
    target.ContentStyle = ContentStyle;
    target.TextStyle = TextStyle;
}

// Counts (kind 1) have no decimals unless the settings ask for them. Otherwise a value of 0 or
// more in Decimals wins, and a negative one falls back to the linguistic options, or to 1 without
// options.
int TLabelsAncestor::DecimalCount(const TChartScriptSettings& settings) const {
    if (ValueKind == 1 && !settings.DecimalsOnCounts) {
        return 0;
    }
    if (Decimals >= 0) {
        return Decimals;
    }
    return settings.Options != nullptr ? settings.Options->DecimalCount() : 1;
}

std::string TLabelsAncestor::ValueSuffix() const {
    switch (ValueKind) {
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return "%";
    default:
        return {};
    }
}

// Shared by the label classes: the casts pick out the entries that differ, and the virtual
// FormatterLine supplies the text part. Hidden labels still write "enabled : false".
std::string TLabelsAncestor::DataLabelsText(const TChartScriptSettings& settings) const {
    const bool pie = dynamic_cast<const TLabelsPie*>(this) != nullptr;
    const bool gauge = dynamic_cast<const TLabelsGauge*>(this) != nullptr;
    const bool treemap = dynamic_cast<const TLabelsTreemap*>(this) != nullptr;
    std::vector<std::string> entries;
    if (gauge) {
        // Moves the gauge label up by its own font size, so a size of 40 gives "y:-40". It is
        // written even when the label is hidden.
        entries.push_back("y:-" + IntToStr(TextStyle.Size));
    }
    if (Visible) {
        entries.emplace_back("enabled : true");
        if (pie) {
            // Pie labels take their place from a distance, where a negative value lies inside the
            // slice; the "inside" entry is for the other kinds and is left out for gauges and
            // treemaps.
            if (Inside) {
                entries.emplace_back("distance : -50");
            }
        } else if (!gauge && !treemap) {
            entries.push_back(std::string("inside : ") + (Inside ? "true" : "false"));
        }
        // Styles 3 and 4 produce an img tag in most label classes, which Highcharts renders only
        // with useHTML, whatever the settings say.
        if (settings.HtmlTexts || ContentStyle == 3 || ContentStyle == 4) {
            entries.emplace_back("useHTML :true");
        }
        entries.emplace_back("allowOverlap: true");
        entries.push_back("style: " + TextStyle.StyleText(false));
        entries.push_back(FormatterLine(settings));
    } else {
        entries.emplace_back("enabled : false");
    }
    return "dataLabels:{" + JoinLines(entries, CommaCRLF) + "}";
}

// Writes the property list first and the text style behind it; LoadFromReader has to read them in
// the same order.
void TLabelsAncestor::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetBoolean("V", Visible);
    list.SetInteger("P", ValueKind);
    list.SetBoolean("C", Inside);
    list.SetBoolean("MT", MouseTracking);
    list.SetInteger("ST", ContentStyle);
    list.SetInteger("D", Decimals);
    list.SaveToWriter(writer);
    TextStyle.SaveToWriter(writer);
}

void TLabelsAncestor::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    Visible = list.GetBoolean("V", false);
    ValueKind = static_cast<uint8_t>(list.GetInteger("P", 0));
    Inside = list.GetBoolean("C", false);
    MouseTracking = list.GetBoolean("MT", false);
    ContentStyle = static_cast<uint8_t>(list.GetInteger("ST", 0));
    // A missing entry gives 0 decimals, not the negative value that would select the linguistic
    // options.
    Decimals = list.GetInteger("D", 0);
    TextStyle.LoadFromReader(reader);
}

// ---- TLabels ----

std::string TLabels::FormatterLine(const TChartScriptSettings& settings) const {
    const std::string s = ValueSuffix();
    std::string content;
    switch (ContentStyle) {
    case 0:
        content = ValueContent(s);
        break;
    case 1:
        content = "return this.x;";
        break;
    case 2:
        content = "return this.x+ \" \"+Highcharts.numberFormat(this.y, #NBDECIMAL#)+\"" + s + "\";";
        break;
    case 3:
    // The plain labels treat style 4 like style 3: the image alone, without the value.
    case 4:
        content = std::string(ImageContent);
        break;
    default:
        break; // no content: an empty function
    }
    return Filled(FormatterTemplate, content, DecimalCount(settings));
}

std::string TLabels::TooltipFormatter(const TChartScriptSettings& settings) const {
    const std::string s = ValueSuffix();
    // With HTML texts the names are decoded by the he library in the browser, so that entities
    // appear as characters.
    const std::string category = settings.HtmlTexts ? "he.decode(this.category)" : "this.category";
    const std::string series = settings.HtmlTexts ? "he.decode(this.series.name)" : "this.series.name";
    const std::string number = "+\": \"+Highcharts.numberFormat(this.y,#NBDECIMAL#)+\"" + s + "\";";
    // Chooses which name stands before the value. With both names present, a chart of one series
    // shows the category and a chart of several shows the series name. With one of them empty, the
    // other is shown.
    const std::string text =
        "function () {if((this.category !=\"\") && (this.series.name !=\"\")){if(this.series.chart.series.length "
        "==1){return " +
        std::string(Dot) + "+" + category + number + "}else{return " + std::string(Dot) + "+" + series + number +
        "}}else{if(this.series.name ==\"\"){return " + std::string(Dot) + "+" + category + number + "}else{return " +
        std::string(Dot) + "+" + series + number + "}}}";
    // The number part occurs in all four branches, so every marker has to be replaced, not just
    // the first.
    return ReplaceAll(text, "#NBDECIMAL#", IntToStr(DecimalCount(settings)));
}

std::unique_ptr<TLabelsAncestor> TLabels::Clone() const {
    auto copy = std::make_unique<TLabels>();
    AssignTo(*copy);
    return copy;
}

// ---- TLabelsFullStack ----

std::string TLabelsFullStack::FormatterLine(const TChartScriptSettings& settings) const {
    const std::string s = ValueSuffix();
    std::string content;
    // Differs from TLabels in naming the series instead of the x value, and in adding the value to
    // the image for style 4.
    switch (ContentStyle) {
    case 0:
        content = ValueContent(s);
        break;
    case 1:
        content = "return this.series.name;";
        break;
    case 2:
        content = "return this.series.name+ \" \"+Highcharts.numberFormat(this.y, #NBDECIMAL#)+\"" + s + "\";";
        break;
    case 3:
        content = std::string(ImageContent);
        break;
    case 4:
        // Without its leading "return " the value becomes the second operand: return '<img ...>' +
        // Highcharts.numberFormat(...).
        content = std::string(ImageContent) + " + " + ValueContent(s).substr(7);
        break;
    default:
        break;
    }
    return Filled(FormatterTemplate, content, DecimalCount(settings));
}

std::string TLabelsFullStack::TooltipFormatter(const TChartScriptSettings& settings) const {
    const std::string series = settings.HtmlTexts ? "he.decode(this.series.name)" : "this.series.name";
    return ReplaceAll("function () {return \"<span style=\\\"color:\" + this.color + \"\\\">\\u25CF</span>\" +" +
                          series + " + \": \" + Highcharts.numberFormat(this.y,  #NBDECIMAL# ) + \"" + ValueSuffix() +
                          "\";}",
                      "#NBDECIMAL#", IntToStr(DecimalCount(settings)));
}

std::unique_ptr<TLabelsAncestor> TLabelsFullStack::Clone() const {
    auto copy = std::make_unique<TLabelsFullStack>();
    AssignTo(*copy);
    return copy;
}

// ---- TLabelsPie ----

std::string TLabelsPie::FormatterLine(const TChartScriptSettings& settings) const {
    const std::string s = ValueSuffix();
    std::string format;
    // Pies use a Highcharts format string instead of a function. Style 2 with one decimal and a
    // percent kind gives "{point.name} {y:.1f}%".
    switch (ContentStyle) {
    case 0:
        format = "{y:.#NBDECIMAL#f}" + s;
        break;
    case 1:
        format = "{point.name}";
        break;
    case 2:
        format = "{point.name} {y:.#NBDECIMAL#f}" + s;
        break;
    case 3:
        format = "<img style=\"max-width:35px;\" src=\"{point.zorvexImage}\" width=\"{point.widthImage}\" >";
        break;
    case 4:
        format = "<img style=\"max-width:35px;\" src=\"{point.zorvexImage}\" width=\"{point.widthImage}\" > "
                 "{point.name} {y:.#NBDECIMAL#f}" +
                 s;
        break;
    default:
        break;
    }
    return ReplaceFirst("format : " + JsQuote(format, true), "#NBDECIMAL#", IntToStr(DecimalCount(settings)));
}

std::string TLabelsPie::TooltipFormatter(const TChartScriptSettings& settings) const {
    const std::string series = settings.HtmlTexts ? "he.decode(this.series.name)" : "this.series.name";
    return ReplaceAll("function () {return \"<span style=\\\"color:\" + this.color + \"\\\">\\u25CF</span>\" +" +
                          series + " + \": \" + Highcharts.numberFormat(this.y,  #NBDECIMAL# ) + \"" + ValueSuffix() +
                          "\";}",
                      "#NBDECIMAL#", IntToStr(DecimalCount(settings)));
}

std::unique_ptr<TLabelsAncestor> TLabelsPie::Clone() const {
    auto copy = std::make_unique<TLabelsPie>();
    AssignTo(*copy);
    return copy;
}

// ---- TLabelsGauge, TLabelsTreemap ----

std::string TLabelsGauge::FormatterLine(const TChartScriptSettings& settings) const {
    // A gauge shows its value whatever ContentStyle says.
    return Filled(FormatterTemplate, ValueContent(ValueSuffix()), DecimalCount(settings));
}

std::string TLabelsTreemap::FormatterLine(const TChartScriptSettings& settings) const {
    const std::string s = ValueSuffix();
    // Treemap points carry their number in value, not in y as the other chart kinds do.
    const std::string value = "return Highcharts.numberFormat(this.point.value,#NBDECIMAL#)+\"" + s + "\";";
    const std::string image = "return '<img style=\"max-width:35px;\" src=\"' + this.point.zorvexImage + '\">';";
    std::string content;
    switch (ContentStyle) {
    case 0:
        content = value;
        break;
    case 1:
        content = "return this.point.name";
        break;
    case 2:
        content = "return this.point.name + \" \" + Highcharts.numberFormat(this.point.value,#NBDECIMAL#) +\"" + s +
                  "\"";
        break;
    case 3:
        content = image;
        break;
    case 4:
        // Drops the semicolon that ends the image statement and the "return " that starts the
        // value, so both form one expression. Leaving either in would break the script.
        content = image.substr(0, image.size() - 1) + " + " + value.substr(7);
        break;
    default:
        break;
    }
    return Filled(TreemapFormatterTemplate, content, DecimalCount(settings));
}

std::string TLabelsTreemap::TooltipFormatter(const TChartScriptSettings& settings) const {
    const std::string name = settings.HtmlTexts ? "he.decode(this.name)" : "this.name";
    // Here "this" is the point itself. The point with the id '*_*', which gets no data label,
    // shows its bare name without dot or value.
    return ReplaceAll("function () {if(this.id != '*_*' ){return \"<span style=\\\"color:\"+this.color+\"\\\">"
                      "\\u25CF</span>\"+" +
                          name + "+\": \"+Highcharts.numberFormat(this.value,#NBDECIMAL#)+\"" + ValueSuffix() +
                          "\";}else{return this.name}}",
                      "#NBDECIMAL#", IntToStr(DecimalCount(settings)));
}

} // namespace oxbrow
