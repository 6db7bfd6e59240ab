#include "Commun/Utils.h"

#include <cmath>
#include <cstdlib>

#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

// The largest relative error of a double that holds a decimal value: its own representation
// error plus that of the scaling product, each at most half a unit in the last place.
constexpr double MaxRelativeError = 2.3e-16;
// The decimal exponent of the largest extended-precision value (about 1.19e4932).
constexpr double MaxExtendedExponent = 4932;

double DecimalRound(int decimals, double value) {
    if (!std::isfinite(value) || value == 0) {
        return value;
    }
    const long long places = std::llabs(static_cast<long long>(decimals));
    double scale = 1;
    for (long long k = 0; k < places && std::isfinite(scale); ++k) {
        scale *= 10;
    }
    const double scaled = value * scale;
    if (!std::isfinite(scaled)) {
        // Beyond the double range yet far inside the extended one: the scaled value is merely too
        // large to become an integer. Only beyond the extended range is it an overflow.
        if (std::log10(std::fabs(value)) + static_cast<double>(places) > MaxExtendedExponent) {
            throw EOverflow();
        }
        throw EInvalidOp();
    }
    if (std::fabs(scaled) >= 9223372036854775808.0) {
        throw EInvalidOp(); // too large to become an integer
    }
    const double tolerance = std::fabs(scaled) * MaxRelativeError;
    double whole = std::trunc(scaled);
    const double fraction = std::fabs(scaled - whole);
    if (fraction >= 0.5 - tolerance) {
        whole += scaled < 0 ? -1 : 1; // halves (and what binary stores near them) go away from zero
    }
    return whole / scale;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > ' ') {
            return false;
        }
    }
    return true;
}

} // namespace

double RoundToDecimals(int decimals, double value) {
    return DecimalRound(decimals, value);
}

double RoundToDecimalsExt(int decimals, double value) {
    return DecimalRound(decimals, value);
}

double SafeRoundToDecimals(int decimals, double value) {
    try {
        return RoundToDecimals(decimals, value);
    } catch (const EInvalidOp&) {
        return value;
    }
}

double SafeRoundToDecimalsExt(int decimals, double value) {
    try {
        return RoundToDecimalsExt(decimals, value);
    } catch (const EInvalidOp&) {
        return value;
    } catch (const EOverflow&) {
        return value;
    }
}

bool StartsWithSeparator(std::string_view text) {
    return !text.empty() && IsSeparator(text.front());
}

bool EndsWithSeparator(std::string_view text) {
    return !text.empty() && IsSeparator(text.back());
}

std::string AppendSeparator(std::string_view text, char separator) {
    std::string out(text);
    if (!EndsWithSeparator(text)) {
        out += separator;
    }
    return out;
}

std::string JoinPath(std::string_view first, std::string_view second, bool trailing, char separator) {
    while (EndsWithSeparator(first) && StartsWithSeparator(second)) {
        second.remove_prefix(1);
    }
    std::string out(first);
    if (!IsBlank(first) && !EndsWithSeparator(first) && !StartsWithSeparator(second)) {
        out += separator;
    }
    out += second;
    return trailing ? AppendSeparator(out, separator) : out;
}

} // namespace oxbrow
