#pragma once
// The run time's text functions for numbers, with one process-wide format-settings object.
// Never the C locale: the decimal separator is the one set here ("." at start).
#include <cstdint>
#include <string>
#include <string_view>

namespace oxbrow {

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ' ';
};

// The process-wide settings (set once at start; read everywhere).
TFormatSettings& FormatSettings();

std::string IntToStr(int64_t value);
// General float format: shortest text with up to 15 significant digits; exponent form
// ("1E20", "1.5E-7") for very large and very small magnitudes.
std::string FloatToStr(double value);
int32_t StrToInt(std::string_view text);                 // EConvertError "'x' is not a valid integer value"
int32_t StrToIntDef(std::string_view text, int32_t fallback);
int64_t StrToInt64(std::string_view text);
double StrToFloat(std::string_view text);                // EConvertError "'x' is not a valid floating point value"
double StrToFloatDef(std::string_view text, double fallback);
bool TryStrToFloat(std::string_view text, double& value);
int64_t Round(double value);                             // ties to even
std::string Trim(std::string_view text);                 // removes characters of code 32 or below at both ends
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
int CompareText(std::string_view a, std::string_view b); // case-insensitive for ASCII letters
bool SameText(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view text);            // ASCII letters only
std::string LowerCase(std::string_view text);

} // namespace oxbrow
