// Text style, titles and footer, legend and 3D options of a browser chart model.
#include "reporting/ChartParts.h"

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "styling/FormattedText.h"
#include "styling/FormattedTextHtml.h"
#include "styling/WebFonts.h"

namespace oxbrow {

namespace {

std::string Bool(bool value) {
    return value ? "true" : "false";
}

} // namespace

// ---- TOptionTextChart ----

std::string TOptionTextChart::StyleText(bool width) const {
    // Each entry is a complete key and value, and the separators come from JoinLines, so optional
    // entries can be appended below without any comma handling.
    std::vector<std::string> entries{
        "color :" + QuotedColor(Color),
        std::string("fontWeight :") + (Bold ? "\"bold\"" : "\"normal\""),
        std::string("fontStyle :") + (Italic ? "\"italic\"" : "\"normal\""),
        std::string("textDecoration : ") + (Underline ? "\"underline\"" : "\"none\""),
        "fontFamily :\"" + GetWebFonts().GetFamily(FontIndex) + "\"",
        "fontSize :\"" + IntToStr(Size) + "px\"",
    };
    if (width) {
        entries.emplace_back("width: 110");
    }
    // The entry is written only to switch the outline off. With TextOutline set, the key is left
    // out and the chart's own default applies.
    if (!TextOutline) {
        entries.emplace_back("textOutline:\"0px\"");
    }
    return "{" + JoinLines(entries, CommaCRLF) + "}";
}

void TOptionTextChart::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetBoolean("TS", TextOutline);
    list.SetInteger("FI", FontIndex);
    list.SetInteger("S", Size);
    list.SetBoolean("B", Bold);
    list.SetBoolean("I", Italic);
    list.SetBoolean("U", Underline);
    list.SetString("TC", ColorToString(Color));
    list.SaveToWriter(writer);
}

void TOptionTextChart::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    // The colour text is converted before any field is assigned, so if the conversion throws, the
    // style keeps its old values.
    const TColor color = StringToColor(list.GetString("TC", ""));
    TextOutline = list.GetBoolean("TS", false);
    FontIndex = list.GetInteger("FI", 0);
    // Missing keys give 0 or false, not the initial values of the class: a stored style without
    // "S" loads with Size 0, not 11.
    Size = list.GetInteger("S", 0);
    Bold = list.GetBoolean("B", false);
    Italic = list.GetBoolean("I", false);
    Underline = list.GetBoolean("U", false);
    Color = color;
}

// ---- TTextArea ----

TTextArea::TTextArea() : Formatted(std::make_unique<TFormattedText>("fr")) {}

// Defined here, where FormattedText.h is included, because deleting the object behind the
// Formatted pointer needs the complete type.
TTextArea::~TTextArea() = default;

std::string TTextArea::TextValue() const {
    // A hidden area still gives a valid empty script string, so both object texts can put it after
    // "text:" without testing Visible.
    if (!Visible) {
        return "\"\"";
    }
    // Works on a copy: Formatted is a pointer, so the const of this method would not stop
    // SetPlainText from changing the stored object.
    std::unique_ptr<TFormattedText> text = Formatted->Clone();
    text->SetPlainText(Utf8ToWide(JoinLines(Lines, ChartCRLF)), nullptr, nullptr, nullptr);
    std::string html = ToHtml(*text, hoEscape | hoNoWhitespaceMarkers);
    std::string flat;
    flat.reserve(html.size());
    for (size_t i = 0; i < html.size(); ++i) {
        // CR LF pairs in the generated HTML are dropped without a blank, so "a\r\nb" becomes "ab";
        // breaks in another form are left for ReplaceLineBreaks below. The length test keeps a CR
        // at the very end from reading past the string.
        if (html[i] == '\r' && i + 1 < html.size() && html[i + 1] == '\n') {
            ++i;
            continue;
        }
        flat += html[i];
    }
    return JsQuote(ReplaceLineBreaks(flat, " "), false);
}

std::string TTextArea::TitleObjectText() const {
    // TextValue returns HTML, so useHTML has to be on or the tags would show as text.
    return "{" + JoinLines({"align: " + AlignmentText(Alignment), "useHTML:true", "text:" + TextValue()}, CommaCRLF) +
           "}";
}

std::string TTextArea::CreditsObjectText() const {
    return "{" +
           JoinLines({"enabled:" + Bool(Visible), "href: \"\"", "position: { align:" + AlignmentText(Alignment) + "}",
                      "text:" + TextValue(), "style: { cursor: \"default\", fontSize: \"11px\" }"},
                     CommaCRLF) +
           "}";
}

void TTextArea::AssignTo(TTextArea& target) const {
    target.Visible = Visible;
    // The formatting is cloned, so the two areas never share one object and can be changed or
    // destroyed independently.
    target.Formatted = Formatted->Clone();
    target.Lines = Lines;
    target.Alignment = Alignment;
}

std::unique_ptr<TTextArea> TTextArea::Clone() const {
    // The copy constructor is deleted, so a copy is built empty and filled by AssignTo.
    auto copy = std::make_unique<TTextArea>();
    AssignTo(*copy);
    return copy;
}

std::unique_ptr<TTextArea> TFooterArea::Clone() const {
    // Builds a footer, not a plain area, so that ClassName stays right. The Visible value set by
    // its constructor is overwritten by AssignTo.
    auto copy = std::make_unique<TFooterArea>();
    AssignTo(*copy);
    return copy;
}

void TTextArea::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetBoolean("V", Visible);
    list.SetString("C", JoinLines(Lines, ChartCRLF));
    list.SetInteger("A", Alignment);
    list.SaveToWriter(writer);
    // The formatting follows the property list in the same stream, so LoadFromReader has to read
    // the two in this order.
    Formatted->SaveToWriter(writer);
}

void TTextArea::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    Visible = list.GetBoolean("V", false);
    Lines = SplitLines(list.GetString("C", ""));
    Alignment = static_cast<uint8_t>(list.GetInteger("A", 0));
    // Loads into the existing object, which the constructor has made; Formatted must not be null
    // here.
    Formatted->LoadFromReader(reader);
}

// ---- TLegend ----

std::string TLegend::LegendBody(bool imageItems) const {
    // The order of both tables fixes the meaning of the stored numbers. With the initial values,
    // horizontal 1 gives "center" and vertical 2 gives "bottom".
    static const char* const horizontal[] = {"\"left\"", "\"center\"", "\"right\""};
    static const char* const vertical[] = {"\"top\"", "\"middle\"", "\"bottom\""};
    std::vector<std::string> entries{
        std::string("align:") + (HorizontalPosition <= 2 ? horizontal[HorizontalPosition] : ""),
        "borderColor:" + QuotedColor(BorderColor),
        "borderWidth: " + IntToStr(BorderWidth),
        "enabled:" + Bool(Visible),
        std::string("floating:") + (Floating == 0 ? "true" : Floating == 1 ? "false" : ""),
        std::string("layout:") + (Layout == 0 ? "\"horizontal\"" : Layout == 1 ? "\"vertical\"" : ""),
        "shadow:" + Bool(Shadow),
        std::string("verticalAlign:") + (VerticalPosition <= 2 ? vertical[VerticalPosition] : ""),
        "itemStyle:" + ItemStyle.StyleText(HorizontalPosition == 0 || HorizontalPosition == 2),
    };
    // Both branches write labelFormatter, so only one may run; images take priority over
    // SeriesColors. The symbol is reduced to 1 by 1 because the image stands in front of the name
    // instead.
    if (imageItems) {
        entries.emplace_back("useHTML: true");
        entries.emplace_back("symbolWidth: 1");
        entries.emplace_back("symbolHeight: 1");
        entries.emplace_back("labelFormatter:function () {return \"<img style=\\\"max-width:14px\\\" src=\\\"\" + "
                             "this.zorvexImage + \"\\\"> \" + this.name}");
    } else if (SeriesColors) {
        entries.emplace_back("labelFormatter: function () {return \"<span style=\\\"color:\"+this.color+\"\\\">\"+ "
                             "this.name + \"</span>\";}");
    }
    // Returns bare entries without the braces that StyleText adds, so the result is not an object
    // by itself.
    return JoinLines(entries, CommaCRLF);
}

void TLegend::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetBoolean("V", Visible);
    list.SetBoolean("CS", SeriesColors);
    list.SetInteger("VP", VerticalPosition);
    list.SetInteger("HP", HorizontalPosition);
    list.SetInteger("RP", Floating);
    list.SetInteger("L", Layout);
    list.SetInteger("BS", BorderWidth);
    list.SetString("BC", ColorToString(BorderColor));
    list.SetBoolean("S", Shadow);
    list.SaveToWriter(writer);
    // The item style writes its own property list after the legend's. Its "S" and "B" keys
    // therefore do not clash with the legend's keys.
    ItemStyle.SaveToWriter(writer);
}

void TLegend::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    BorderColor = StringToColor(list.GetString("BC", ""));
    Visible = list.GetBoolean("V", false);
    SeriesColors = list.GetBoolean("CS", false);
    // The casts to uint8_t keep the low 8 bits only, so a stored 256 would load as 0.
    VerticalPosition = static_cast<uint8_t>(list.GetInteger("VP", 0));
    HorizontalPosition = static_cast<uint8_t>(list.GetInteger("HP", 0));
    Floating = static_cast<uint8_t>(list.GetInteger("RP", 0));
    Layout = static_cast<uint8_t>(list.GetInteger("L", 0));
    BorderWidth = list.GetInteger("BS", 0);
    Shadow = list.GetBoolean("S", false);
    ItemStyle.LoadFromReader(reader);
}

// ---- TOption3D ----

std::string TOption3D::OptionsText() const {
    // The angles are left out when 3D is off, but they stay in the object and are still saved.
    if (!Enabled) {
        return "{enabled: false}";
    }
    return "{enabled: true, alpha: " + IntToStr(Alpha) + ", beta: " + IntToStr(Beta) + ", depth: 50}";
}

void TOption3D::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList list;
    list.SetBoolean("E", Enabled);
    // The key letters are crossed: "A" holds Beta and "B" holds Alpha. LoadFromReader reads them
    // the same way, so changing one side alone would swap the angles of stored charts.
    list.SetInteger("A", Beta);
    list.SetInteger("B", Alpha);
    list.SaveToWriter(writer);
}

void TOption3D::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList list;
    list.LoadFromReader(reader);
    Enabled = list.GetBoolean("E", false);
    Beta = list.GetInteger("A", 0);
    Alpha = list.GetInteger("B", 0);
}

} // namespace oxbrow
