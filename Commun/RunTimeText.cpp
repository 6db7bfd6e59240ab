/*
 * Converts numbers to and from text, and trims, compares and changes the case of byte strings.
 * Float output first reduces the value to at most 15 significant digits and a decimal exponent,
 * then lays these out in fixed or scientific form. Integer input for both widths runs through one
 * template; the Try functions return false on bad text, the Def functions return a fallback and
 * the plain ones throw EConvertError. Float text uses the decimal separator of the shared
 * FormatSettings object in both directions. Case handling changes ASCII letters only.
 */
#include "Commun/RunTimeText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace oxbrow {

namespace {

// The precision of the general float format.
constexpr int GeneralPrecision = 15;

// Unlike std::isdigit this does not depend on the locale and accepts negative char values, so
// bytes from 0x80 up can be passed as they are.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The decimal digits of a finite, non-zero magnitude rounded to 15 significant digits, trailing
// zeros dropped, with the decimal exponent of the first digit. The value is first taken to 18
// digits and then rounded half away from zero, as the run time's decimal conversion does.
void DecimalDigits(double magnitude, std::string& digits, int& exponent) {
    // The longest result, 18 digits with a point and an exponent such as "e-308", takes 25
    // characters, so the conversion cannot run out of room.
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    // buffer: "d.ddddddddddddddddde[+-]xx"
    digits.assign(1, buffer[0]);
    // Skips the point at index 1. The 'e' follows the 17 decimals at index 2 + 17 = 19.
    digits.append(buffer + 2, 17);
    const char* e = buffer + 19; // the 'e'
    // std::from_chars reads a minus sign but rejects a plus, so "e+05" is read from "05" and
    // "e-05" from "-05".
    std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);

    // Index 15 is the 16th digit. It alone decides, since the digits behind it cannot turn less
    // than half into half or more.
    const bool up = digits[GeneralPrecision] >= '5';
    digits.resize(GeneralPrecision);
    if (up) {
        // The carry runs left over nines: "199999999999999" becomes "200000000000000". If all 15
        // are nines, i ends at -1 and the digits become a 1 with 14 zeros, one decimal exponent
        // higher.
        int i = GeneralPrecision - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    // A non-zero digit exists because the magnitude is not zero. Zero would leave an empty string
    // here, so FloatToStr handles it beforehand.
    const size_t last = digits.find_last_not_of('0');
    digits.resize(last + 1);
}

// Integer text as the run time reads it: leading blanks, then an optional sign, then decimal
// digits or hexadecimal digits behind "$", "x", "X", "0x" or "0X"; nothing after the digits.
// Hexadecimal numbers may use all bits of the type (so "$FFFFFFFF" is -1 for 32 bits).
template <typename T> bool ParseInteger(std::string_view text, T& value) {
    using U = std::make_unsigned_t<T>;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Blank text, a lone sign and a prefix without digits fail here. A plain "0" does not, because
    // it counts as part of a prefix only before an x.
    if (i >= n) {
        return false;
    }
    U magnitude = 0;
    if (hex) {
        for (; i < n; ++i) {
            const char c = AsciiUpper(text[i]);
            unsigned digit;
            if (IsDigit(c)) {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            // The shift pushes out the top four bits, so they must still be clear: for 32 bits,
            // magnitude may be at most 0x0FFFFFFF. Leading zeros are not limited.
            if (magnitude > (std::numeric_limits<U>::max() >> 4)) {
                return false;
            }
            magnitude = static_cast<U>((magnitude << 4) | digit);
        }
    } else {
        // The negative range reaches one further: 2147483648 against 2147483647 for 32 bits.
        const U limit = negative ? static_cast<U>(std::numeric_limits<T>::max()) + 1
                                 : static_cast<U>(std::numeric_limits<T>::max());
        for (; i < n; ++i) {
            if (!IsDigit(text[i])) {
                return false;
            }
            const auto digit = static_cast<unsigned>(text[i] - '0');
            // Tests magnitude * 10 + digit > limit without overflowing. With limit 2147483647 and
            // magnitude 214748364, digit 7 passes because (limit - 7) / 10 is 214748364; digit 8
            // fails because the quotient drops to 214748363.
            if (magnitude > (limit - digit) / 10) {
                return false;
            }
            magnitude = static_cast<U>(magnitude * 10 + digit);
        }
    }
    // Negating in the unsigned type wraps, so the lowest value needs no special case, and
    // "-$FFFFFFFF" gives 1 for 32 bits. value is written only here, so a failed parse leaves it as
    // it was.
    value = static_cast<T>(negative ? static_cast<U>(U(0) - magnitude) : magnitude);
    return true;
}

[[noreturn]] void InvalidInteger(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace

// One mutable object for the process. Only its creation is synchronised, so callers must not
// change it while another thread converts floats.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

std::string IntToStr(int64_t value) {
    // The longest text, "-9223372036854775808", has 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// digits has no point, must not be empty, and its first digit is worth 10^exponent: "12345" with
// exponent 3 is 1234.5.
std::string LayOutGeneralDigits(bool negative, const std::string& digits, int exponent, char separator) {
    const int count = static_cast<int>(digits.size());
    std::string out;
    if (negative) {
        out += '-';
    }
    // Exponents -4 to 14 are written out: 0.0001 stays fixed, while 0.00001 becomes "1E-5" and
    // 10^15 becomes "1E15".
    if (exponent >= GeneralPrecision || exponent < -4) {
        out += digits[0];
        if (count > 1) {
            out += separator;
            out.append(digits, 1);
        }
        out += 'E';
        out += IntToStr(exponent);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        // Missing whole digits are filled with zeros and no separator follows: "12" with exponent
        // 4 gives "12000".
        if (count <= whole) {
            out += digits;
            out.append(static_cast<size_t>(whole - count), '0');
        } else {
            out.append(digits, 0, static_cast<size_t>(whole));
            out += separator;
            out.append(digits, static_cast<size_t>(whole));
        }
    } else {
        out += '0';
        out += separator;
        // Exponent -3 needs two zeros behind the separator, so "5" ends as 0.005.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

std::string FloatToStr(double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    // Negative zero compares equal to 0 as well and so loses its sign.
    if (value == 0) {
        return "0";
    }
    std::string digits;
    int exponent = 0;
    DecimalDigits(std::fabs(value), digits, exponent);
    const char separator = FormatSettings().DecimalSeparator;
    return LayOutGeneralDigits(value < 0, digits, exponent, separator);
}

bool TryStrToInt(std::string_view text, int32_t& value) {
    return ParseInteger(text, value);
}

bool TryStrToInt64(std::string_view text, int64_t& value) {
    return ParseInteger(text, value);
}

int32_t StrToInt(std::string_view text) {
    // Stays unset when parsing fails, but that path throws, so it is never returned unset.
    int32_t value;
    if (!ParseInteger(text, value)) {
        InvalidInteger(text);
    }
    return value;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
    int32_t value;
    return ParseInteger(text, value) ? value : fallback;
}

int64_t StrToInt64(std::string_view text) {
    int64_t value;
    if (!ParseInteger(text, value)) {
        InvalidInteger(text);
    }
    return value;
}

int64_t StrToInt64Def(std::string_view text, int64_t fallback) {
    int64_t value;
    return ParseInteger(text, value) ? value : fallback;
}

// Checks the form of the text while building a copy for std::from_chars, and tracks the decimal
// exponent of the first non-zero digit to tell overflow from underflow later. Blanks may stand at
// both ends, whereas integer text allows them only in front. value is unchanged on failure.
bool TryStrToFloat(std::string_view text, double& value) {
    const char separator = FormatSettings().DecimalSeparator;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    // The number is copied with "." as separator for the conversion engine.
    std::string number;
    number.reserve(n - i);
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        // A plus is left out of the copy because std::from_chars rejects it in front of a number.
        if (text[i] == '-') {
            number += '-';
        }
        ++i;
    }
    int digitCount = 0;
    int leadingExponent = 0; // decimal exponent of the first non-zero digit, without the E part
    bool seenNonZero = false;
    int integerDigits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++digitCount, ++integerDigits) {
        number += text[i];
        if (!seenNonZero && text[i] != '0') {
            // Restarts the count; the loop step then counts this digit itself, so "00123" ends
            // with 3 integer digits and exponent 2.
            seenNonZero = true;
            leadingExponent = 0;
            integerDigits = 0;
        }
    }
    if (seenNonZero) {
        leadingExponent = integerDigits - 1;
    }
    if (i < n && text[i] == separator) {
        number += '.';
        ++i;
        // Decimals count down from -1, so the 5 in 0.005 gets exponent -3.
        int position = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++digitCount) {
            number += text[i];
            --position;
            if (!seenNonZero && text[i] != '0') {
                seenNonZero = true;
                leadingExponent = position;
            }
        }
    }
    // One digit on either side of the separator is enough, but a lone separator or sign fails.
    if (digitCount == 0) {
        return false;
    }
    long long exponentPart = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        number += 'e';
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '-' || text[i] == '+')) {
            negativeExponent = text[i] == '-';
            number += text[i];
            ++i;
        }
        const size_t start = i;
        for (; i < n && IsDigit(text[i]); ++i) {
            number += text[i];
            // Stops growing at six digits, so a long exponent cannot overflow; the copy still
            // receives each digit.
            if (exponentPart < 100000) {
                exponentPart = exponentPart * 10 + (text[i] - '0');
            }
        }
        if (i == start) {
            return false;
        }
        if (negativeExponent) {
            exponentPart = -exponentPart;
        }
    }
    while (i < n && text[i] == ' ') {
        ++i;
    }
    if (i != n) {
        return false;
    }
    double result = 0;
    const auto parsed =
        std::from_chars(number.data(), number.data() + number.size(), result, std::chars_format::general);
    if (parsed.ec == std::errc::result_out_of_range) {
        // The same error code stands for too large and too small. "1E400" gives 0 + 400 and fails;
        // "1E-400" gives 0 - 400 and becomes zero with its sign kept.
        if (!seenNonZero || leadingExponent + exponentPart >= 0) {
            return false; // beyond the double range
        }
        result = number[0] == '-' ? -0.0 : 0.0; // too small: zero
    } else if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) {
        return false;
    }
    if (std::isinf(result)) {
        return false;
    }
    value = result;
    return true;
}

double StrToFloat(std::string_view text) {
    double value;
    if (!TryStrToFloat(text, value)) {
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return value;
}

double StrToFloatDef(std::string_view text, double fallback) {
    double value;
    return TryStrToFloat(text, value) ? value : fallback;
}

// Rounds halves to the even neighbour: 2.5 has the even floor 2 and stays there, 3.5 goes to 4,
// and -2.5 has the odd floor -3 and goes up to -2.
int64_t Round(double value) {
    if (!std::isfinite(value)) {
        throw EInvalidOp();
    }
    double rounded = std::floor(value);
    const double fraction = value - rounded; // exact
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0)) {
        rounded += 1;
    }
    // -2^63 fits int64_t but 2^63 does not, hence the uneven comparisons. Casting a double outside
    // the range would be undefined.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) {
        throw EInvalidOp();
    }
    return static_cast<int64_t>(rounded);
}

// Removes bytes 0 to 32, so tabs and line ends go too. Without the unsigned cast, bytes from 0x80
// up would be negative where char is signed and be trimmed as well.
std::string Trim(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

std::string TrimLeft(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') {
        ++first;
    }
    return std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
    size_t last = text.size();
    while (last > 0 && static_cast<unsigned char>(text[last - 1]) <= ' ') {
        --last;
    }
    return std::string(text.substr(0, last));
}

// Compares upper-cased bytes as unsigned values, so '_' (95) sorts after 'a', which counts as 'A'
// (65). If one text begins with the other, the shorter comes first; only the sign of the result
// carries the order.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const int cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb) {
            return ca - cb;
        }
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = AsciiUpper(c);
    }
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = AsciiLower(c);
    }
    return out;
}

} // namespace oxbrow
