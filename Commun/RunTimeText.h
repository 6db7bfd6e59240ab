#pragma once
// The run time's text functions for numbers, with one process-wide format-settings object.
// Never the C locale: the decimal separator is the one set here ("." at start).
#include <cstdint>
#include <string>
#include <string_view>

#include "Commun/Exception.h"

namespace oxbrow {

// The floating-point errors of the run time.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

// "Invalid floating point operation": a value that cannot become an integer (too large, NaN).
class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

// "Floating point overflow": a result too large for a double.
class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ' ';
};

// The process-wide settings (set once at start; read everywhere).
TFormatSettings& FormatSettings();

std::string IntToStr(int64_t value);

// General float format, 15 significant digits: the value is rounded to 15 digits (half away from
// zero), trailing zeros dropped. Fixed notation ("123.45", "0.0001") while the decimal exponent
// lies in -4..14; otherwise exponent form ("1E20", "1.5E-7", "-1.23456789012346E-5").
// Zero of either sign gives "0"; infinities "INF" and "-INF"; not-a-number "NAN".
std::string FloatToStr(double value);
// The general number layout of those texts for a value's significant digits (no leading zero) and
// its decimal exponent: plain from 1E-4 to below 1E15, else one digit, the separator, the rest and
// "E" with the exponent.
std::string LayOutGeneralDigits(bool negative, const std::string& digits, int exponent, char separator);

// Integers: optional leading blanks, optional sign, decimal digits or a hexadecimal number behind
// "$" or "0x"; nothing may follow the digits. Out-of-range values are refused.
int32_t StrToInt(std::string_view text); // EConvertError "'x' is not a valid integer value"
int32_t StrToIntDef(std::string_view text, int32_t fallback);
bool TryStrToInt(std::string_view text, int32_t& value);
int64_t StrToInt64(std::string_view text); // EConvertError "'x' is not a valid integer value"
int64_t StrToInt64Def(std::string_view text, int64_t fallback);
bool TryStrToInt64(std::string_view text, int64_t& value);

// Floats: blanks around the number, optional sign, digits with the settings' decimal separator,
// optional exponent ("E" or "e", optional sign, digits). A value beyond the double range is refused.
double StrToFloat(std::string_view text); // EConvertError "'x' is not a valid floating point value"
double StrToFloatDef(std::string_view text, double fallback);
bool TryStrToFloat(std::string_view text, double& value);

int64_t Round(double value);             // ties to even; EInvalidOp outside the Int64 range or NaN
std::string Trim(std::string_view text); // removes characters of code 32 or below at both ends
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
int CompareText(std::string_view a, std::string_view b); // case-insensitive for ASCII letters
bool SameText(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view text); // ASCII letters only
std::string LowerCase(std::string_view text);

} // namespace oxbrow
