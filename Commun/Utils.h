#pragma once
// Decimal rounding of numbers and joining of path and address parts.
#include <string>
#include <string_view>

namespace oxbrow {

// Rounds to that many decimal places (a negative count is taken as its absolute value). A scaled
// value within a tiny relative distance of a half, as decimal halves stored inexactly in binary
// are, counts as that half; ties go away from zero. Infinities and NaN come back unchanged.
// EOverflow when scaling overflows; EInvalidOp when the scaled value is too large for an integer.
double RoundToDecimals(int decimals, double value);
// The same for values computed in extended precision (held as doubles here).
double RoundToDecimalsExt(int decimals, double value);
// RoundToDecimals; an invalid operation gives the value unchanged, an overflow still raises.
double SafeRoundToDecimals(int decimals, double value);
// RoundToDecimalsExt; an invalid operation or an overflow gives the value unchanged.
double SafeRoundToDecimalsExt(int decimals, double value);

// Paths and addresses; a separator is "\" or "/".
bool StartsWithSeparator(std::string_view text);
bool EndsWithSeparator(std::string_view text);
// The text followed by the separator, unless it already ends with a separator (either kind).
std::string AppendSeparator(std::string_view text, char separator);
// The two parts joined by exactly one separator: doubled separators between them collapse, a
// missing one is added, an empty or blank first part gets none. With trailing set, the result
// ends with a separator.
std::string JoinPath(std::string_view first, std::string_view second, bool trailing, char separator);

} // namespace oxbrow
