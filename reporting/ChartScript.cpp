/*
 * Turns chart values into script text and supplies the colours charts are drawn with. Strings,
 * numbers, colours and alignments become literals a browser can read, and colour names or
 * hexadecimal texts are read back into TColor. A TColor keeps red in its low byte while palette
 * and script texts are written RRGGBB, so the conversions swap red and blue. Palettes come from a
 * fixed table, parsed at each request, and from two replaceable lists, numbers 98 and 99, that
 * share one mutex.
 */
#include "reporting/ChartScript.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "styling/SystemColors.h"

namespace oxbrow {

// Returns the text with its surrounding quotes. Without toUtf8 the bytes are used as they stand,
// so the caller must pass text already in the script's encoding.
std::string JsQuote(std::string_view text, bool toUtf8) {
    const std::string source = toUtf8 ? MarkedToUTF8(text) : std::string(text);
    std::string out;
    out.reserve(source.size() + 2);
    out += '"';
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '<':
            // Only the backslash is added here; the slash follows on the next pass. "</script>"
            // becomes "<\/script>", which the script reads as the same string but which does not
            // end the script element in an HTML page.
            out += (i + 1 < source.size() && source[i + 1] == '/') ? "<\\" : "<";
            break;
        case '\xE2':
            // U+2028 and U+2029 end a line in older script engines.
            if (i + 2 < source.size() && source[i + 1] == '\x80' &&
                (source[i + 2] == '\xA8' || source[i + 2] == '\xA9')) {
                out += source[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
                // Skips the two bytes already covered by the escape; the loop itself steps over
                // the first.
                i += 2;
            } else {
                out += c;
            }
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string ColorToHex(TColor color) {
    const uint32_t word = static_cast<uint32_t>(ColorToRGB(color));
    // Exactly a #, six digits and the closing zero.
    char buffer[8];
    // The low byte is written first because it is red: 0x0000FF, clRed, gives #FF0000.
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", word & 0xFFu, (word >> 8) & 0xFFu, (word >> 16) & 0xFFu);
    return buffer;
}

std::string QuotedColor(TColor color) {
    return "\"" + ColorToHex(color) + "\"";
}

namespace {

struct TColorName {
    TColor Color;
    std::string_view Name;
};

// The values read 0xBBGGRR, so 0x000080 is a dark red and 0x800000 a dark blue. clNone and
// clDefault use bits above the 24 of a colour and cannot equal a plain RGB value. Both directions
// of the name conversion search this table first.
constexpr std::array<TColorName, 22> StandardColors{{
    {0x000000, "clBlack"},    {0x000080, "clMaroon"},     {0x008000, "clGreen"},    {0x008080, "clOlive"},
    {0x800000, "clNavy"},     {0x800080, "clPurple"},     {0x808000, "clTeal"},     {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},   {0x0000FF, "clRed"},        {0x00FF00, "clLime"},     {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},     {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},     {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"},    {0xA4A0A0, "clMedGray"},
    {0x1FFFFFFF, "clNone"},   {0x20000000, "clDefault"},
}};

} // namespace

// Tries the standard names, then the system names, and writes a number only when neither has the
// colour: an unnamed 0x123456 gives "$00123456".
std::string ColorToString(TColor color) {
    for (const TColorName& entry : StandardColors) {
        if (entry.Color == color) {
            return std::string(entry.Name);
        }
    }
    if (const std::string_view system = SystemColorName(color); !system.empty()) {
        return std::string(system);
    }
    char buffer[12];
    // The cast makes a negative colour print as its eight hexadecimal digits; with the $ and the
    // closing zero that takes 10 of the 12 bytes.
    std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<uint32_t>(color));
    return buffer;
}

bool TryStringToColor(std::string_view text, TColor& color) {
    for (const TColorName& entry : StandardColors) {
        if (SameText(entry.Name, text)) {
            color = entry.Color;
            return true;
        }
    }
    // Numbers are tried last, after both sets of names have failed.
    return TrySystemColorByName(text, color) || TryStrToInt(text, color);
}

TColor StringToColor(std::string_view text) {
    TColor color = 0;
    if (TryStringToColor(text, color)) {
        return color;
    }
    return StrToInt(text); // raises the conversion error
}

// Swaps the outer bytes and keeps the middle one: "DB001B" has red DB and blue 1B and gives
// 0x1B00DB. std::stoul throws when the text does not start with a number.
TColor RgbHexToColor(std::string_view rrggbb) {
    const uint32_t rgb = static_cast<uint32_t>(std::stoul(std::string(rrggbb), nullptr, 16));
    return static_cast<TColor>(((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16));
}

// The quotes are part of the result, ready to be put in a script. Any value other than 0, 1 or 2
// gives an empty text without quotes.
std::string AlignmentText(int alignment) {
    switch (alignment) {
    case 0:
        return "\"left\"";
    case 1:
        return "\"center\"";
    case 2:
        return "\"right\"";
    default:
        return {};
    }
}

// Kinds count from 1, hence the minus one. Several kinds share a name: 3 and 4 are both "line", 7
// and 8 both "pie". 0 and 14 are out of range and give an empty text.
std::string SeriesKindName(int kind) {
    static constexpr std::array<std::string_view, 13> names{"column", "bar",     "line",      "line",      "area",
                                                            "scatter", "pie",    "pie",       "spline",    "solidgauge",
                                                            "treemap", "sunburst", "item"};
    return kind >= 1 && kind <= 13 ? std::string(names[static_cast<size_t>(kind - 1)]) : std::string();
}

// The separator goes between lines only, so one line comes back as it is and no lines give an
// empty text.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += lines[i];
    }
    return out;
}

std::string ScriptFloat(double value) {
    // Infinities, NaN and zero leave here, so the code below can count on a finite number with a
    // first digit other than 0.
    if (!std::isfinite(value) || value == 0) {
        return FloatToStr(value);
    }
    // The fewest digits that read back as the same value (up to 17, where the number texts of the
    // process keep 15), laid out as those texts are: plain from 1E-4 to below 1E15, else with an
    // exponent. The script is read by a browser: always "." whatever the process's separator.
    char buffer[40];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer)); // "d[.ddd]e[+-]xx"
    const size_t e = text.find('e');
    std::string digits(1, text[0]);
    // A point is there only when e is not at index 1. 1234.5 is written "1.2345e+03" and gives the
    // digits 12345 with exponent 3; "5e-07" has the single digit 5.
    if (e > 1) {
        digits.append(text.substr(2, e - 2));
    }
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over together with the
    // e.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    return LayOutGeneralDigits(value < 0, digits, exponent, '.');
}

// ---- Palettes ----

namespace {

struct TPaletteEntry {
    std::string_view Name;
    std::string_view Colors;
};

// A palette's position is its number, so a row added in the middle would renumber all later ones,
// among them 32, the palette of new chart properties. ParseColors relies on six digits and one
// blank for each colour. In the name split into two literals, the split keeps the final e from
// being read as part of the \xE9 escape.
constexpr std::array<TPaletteEntry, FixedPaletteCount> FixedPalettes{{
    {"TeeChart", "0000FF FF0000 00FF00 FFCC00 404040 FFFF00 FF00C0 FFFFFF"},
    {"Victorian", "5DA5A1 C45331 E79609 F6E84A B1A2A7 C9A784 8C7951 D8CDB7 086553 F7D87B 016484"},
    {"Web", "FFA500 0000CE 00CE00 FFFF40 40FFFF FF40FF FF4000 8080A5 808040"},
    {"Modern", "FF9966 FF6666 99CCFF 669966 CCCC99 9966CC CC6666 FFCC99 9966FF CCCCCC 66FFCC 6699FF 996699 CCCCFF"},
    {"Win. XP", "829BFE FCD124 7CBC0D FD852F FDFEFC E24E21 2938D6 B79400 5A8600 D24600 D3E5FA D8D8D8 5F717B"},
    {"Office 2007", "4572A7 AA4643 89A54E 71508F 4198AF DB843D 93A9CF D19392 B9CD96"},
    {"Multi 1", "F3F4F8 E7E4A1 CBBC54 E77327 D9381E AD2617 FEB4CC D43B6A A62B31 190C04"},
    {"Multi 2", "AE0000 FFCE0A 4572A7 FF8000 8C08CE CE52BB 5EB2A2 CE000E 08B293 0052B2"},
    {"Multi 3", "FF0066 00CC99 6633CC 00CCFF FF0000 009966 006699 9966FF CCFF66"},
    {"Multi vert", "07565B 39747A 6B9591 97BEA9 D4B4AD EDE290 EFB03F"},
    {"Multi Violet", "A33F7D C8BCD4 FDF3FC EDD6EB B57899 CAD5D7"},
    {"D\xE9grad\xE9 Rouge", "843533 963D3B A64441 B34A47 C0504D CA7E7D D49D9C DDB6B5 E6CBCA"},
    {"D\xE9grad\xE9 Bleu", "345082 3C6494 436FA3 4978B1 4F81BD 7E9BC8 9DB1D2 B6C3DC CBD4E5"},
    {"D\xE9grad\xE9 Emeraude", "3988A3 448FA8 5398AF 62A1B6 71AABD 80B3C4 8FBCCB 9EC5D2 ADCED9 BCD7E0 CEE2E8 E1EDF1 FBFDFD"},
    {"D\xE9grad\xE9 Vert", "1B8270 2C8C7A 419788 56A395 6BAEA2 7CB7AD 8DC1B7 ABD1CA C4DFDA D5E8E4 E6F1EF FBFDFC"},
    {"D\xE9grad\xE9 Jaune", "FFCF48 FFD255 FFD663 FFD970 FFDD7D FFE08B FFE498 FFE7A5 FFECB6 FFEFC3 FFF3D0 FFF6DE FFFBEE"},
    {"D\xE9grad\xE9 Orange", "FFB653 FFBB60 FFC16C FFC679 FFCB85 FFD295 FFD9A4 FFDFB4 FFE4C0 FFEBD0 FFF3E3 FFF8EF FFFEFC"},
    {"D\xE9grad\xE9 Violet", "91539F 9B63A8 A573B1 AC7DB6 B68CBF C09CC8 CAACD1 D4BCDA DECCE2 E7D9EA F1E9F3 F7F2F8 FDFCFD"},
    {"D\xE9grad\xE9 Gris", "999999 A0A0A0 AAAAAA AFAFAF B9B9B9 C0C0C0 C9C9C9 D2D2D2 DADADA E1E1E1 E9E9E9 F4F4F4 FDFDFD"},
    {"Multi Pastel", "659ACC EFC0CA E59975 C9A87F B77A65 C39875 9D8488 C1AFA1 BED8CB C03E58 F9C5DB D3BCCC 6B3A58"},
    {"Rouge", "DB001B"},
    {"Jaune", "F6D106"},
    {"Vert", "339966"},
    {"Bleu soutenu", "00629D"},
    {"Bleu clair", "4488C9"},
    {"Orange soutenu", "FF6B00"},
    {"Orange clair", "F79729"},
    {"Violet", "AA4D87"},
    {"Personnalis\xE9" "e", "5B8700 7CBC0D DB843D AA4644 396CA1"},
    {"DashBoard", "30A443 78B442 B1A2A7 ED7D31 EF4836 4472C4"},
    {"Satisfaction 1", "85C6A9 DDE9CA F3A108 F27405 D93D04"},
    {"Satisfaction 2", "74A286 9EC7BE F2CFA5 CD6C57 864838"},
    {"Satisfaction 3", "5B9BD5 ED7D31 A5A5A5 FFC000 4472C4 70AD47"},
    {"Satisfaction 4", "C970E2 6DDC30 40ABF8 F3CC00 9F845D F82469 F89600"},
    {"Office 2013", "D83571 F42370 ED6798 F874A5 F0A0BE"},
    {"Cloud", "2B97C5 6BDB2F FFE303 F14B25 FFAA22"},
}};

TColorArray ParseColors(std::string_view text) {
    TColorArray colors;
    // Each step covers six digits and one blank, and the last colour needs no blank after it. A
    // text of 13 characters gives the colours at 0 and 7; an empty one gives none.
    for (size_t p = 0; p + 6 <= text.size(); p += 7) {
        colors.push_back(RgbHexToColor(text.substr(p, 6)));
    }
    return colors;
}

struct TRuntimePalettes {
    // Guards both lists; every function that reads or replaces one of them takes it.
    std::mutex Lock;
    // The starting colours, in use until SetPalette98Colors or SetPalette99Colors replaces them.
    TColorArray P98 = ParseColors("000000 222222 444444 666666 888888 AAAAAA BBBBBB CCCCCC DDDDDD EEEEEE");
    TColorArray P99 = ParseColors("008000 FFFF00 FF0000 0000FF 808080 00FF00 800080 FF00FF C0DCC0 FFFFFF");
};

TRuntimePalettes& RuntimePalettes() {
    static TRuntimePalettes palettes;
    return palettes;
}

} // namespace

// Builds a new list at each call, so the caller may change what it gets. A number outside the
// table gives an empty list, so check it before taking a first colour.
TColorArray GetPaletteColors(int index) {
    if (index < 0 || index >= FixedPaletteCount) {
        return {};
    }
    return ParseColors(FixedPalettes[static_cast<size_t>(index)].Colors);
}

const std::vector<std::string>& PaletteNames() {
    // Built once at the first call and not changed afterwards, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const TPaletteEntry& entry : FixedPalettes) {
            list.emplace_back(entry.Name);
        }
        // The two added names come after those of the fixed palettes. Their positions are
        // therefore past the range GetPaletteColors accepts, and it returns no colours for them.
        list.emplace_back("Awareness");
        list.emplace_back("RainbowSweet");
        return list;
    }();
    return names;
}

// Returns a copy made while the lock is held, so a replacement on another thread cannot change the
// list the caller is using.
TColorArray GetRuntimePaletteColors(int index) {
    TRuntimePalettes& palettes = RuntimePalettes();
    std::lock_guard<std::mutex> guard(palettes.Lock);
    if (index == 98) {
        return palettes.P98;
    }
    if (index == 99) {
        return palettes.P99;
    }
    return {};
}

// Replaces the whole list, whatever its length. Lists handed out earlier are copies and keep the
// old colours.
void SetPalette98Colors(const TColorArray& colors) {
    TRuntimePalettes& palettes = RuntimePalettes();
    std::lock_guard<std::mutex> guard(palettes.Lock);
    palettes.P98 = colors;
}

void SetPalette99Colors(const TColorArray& colors) {
    TRuntimePalettes& palettes = RuntimePalettes();
    std::lock_guard<std::mutex> guard(palettes.Lock);
    palettes.P99 = colors;
}

// One entry point for both sources: 98 and 99 go to the replaceable lists, every other number to
// the fixed table. A number that belongs to neither gives an empty list.
TColorArray ChartPaletteColors(int index) {
    if (index == 98 || index == 99) {
        return GetRuntimePaletteColors(index);
    }
    return GetPaletteColors(index);
}

} // namespace oxbrow
