#pragma once
// What every writer of a browser chart shares: the settings passed down, the quoting of texts,
// colours as "#RRGGBB" and as stored colour texts, alignments, series-kind names, and the colour
// tables of the numbered palettes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

class TLinguisticOptions;

using TColor = int32_t;
using TColorArray = std::vector<TColor>;

// Taken by value by every writer and passed down unchanged.
struct TChartScriptSettings {
    const TLinguisticOptions* Options = nullptr; // default decimals of formatted numbers; may be null
    bool DecimalsOnCounts = false;               // when false, counts are formatted without decimals
    bool HtmlTexts = false;                      // names are HTML-encoded: decode them, render as HTML
    bool ImageCategories = false;                // set by an axis whose categories are images
};


inline constexpr std::string_view ChartCRLF = "\r\n";
inline constexpr std::string_view CommaCRLF = ",\r\n";

// A JavaScript string literal in double quotes: the text (with toUtf8, a stored text first turned
// into UTF-8 by MarkedToUTF8) with the double quote, the backslash, CR, LF, U+2028, U+2029 escaped
// and "</" written "<\/", so that no text can leave its string or close the page's script element.
std::string JsQuote(std::string_view text, bool toUtf8);

// "#RRGGBB" of the colour word (red in the low byte), upper-case hexadecimal, no quotes.
std::string ColorToHex(TColor color);
// The same in double quotes.
std::string QuotedColor(TColor color);
// The stored colour text: a standard colour's identifier ("clBlack", ...) where the colour has
// one, else "$" and eight hexadecimal digits (00BBGGRR).
std::string ColorToString(TColor color);
// Either form back; EConvertError "'<text>' is not a valid integer value" for anything else.
TColor StringToColor(std::string_view text);
bool TryStringToColor(std::string_view text, TColor& color);
// A colour word from "RRGGBB" written as in the palette tables.
TColor RgbHexToColor(std::string_view rrggbb);

// "left", "center", "right" (0, 1, 2) in double quotes; empty for any other value.
std::string AlignmentText(int alignment);
// The browser chart library's type name of a series kind 1..13; empty for any other.
std::string SeriesKindName(int kind);

std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator);
// The shortest decimal text of a value as the script writes it ("30", "-100", "0.5").
std::string ScriptFloat(double value);

// ---- Palettes ----

inline constexpr int FixedPaletteCount = 36;
// The colour table of fixed palette 0..35, in the order series take them; empty for any other.
TColorArray GetPaletteColors(int index);
// The 38 palette names (36 fixed, then "Awareness" and "RainbowSweet").
const std::vector<std::string>& PaletteNames();
// The current lists that palettes 98 and 99 stand for (process-wide, last replacement wins).
TColorArray GetRuntimePaletteColors(int index);
void SetPalette98Colors(const TColorArray& colors);
void SetPalette99Colors(const TColorArray& colors);
// The colours a chart takes for a palette number: 0..35 the fixed table, 98 and 99 the current
// run-time lists, any other number none (the library's default colours).
TColorArray ChartPaletteColors(int index);

} // namespace oxbrow
