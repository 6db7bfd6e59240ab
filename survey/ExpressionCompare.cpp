// The text and number comparisons shared by the condition expressions.
#include <cstddef>
#include <string>
#include <string_view>

#include "Commun/CodePage.h"
#include "survey/Expressions.h"

namespace oxbrow {

namespace {

// The capital of a letter of the Latin, Greek and Cyrillic alphabets (the letters a user's locale
// folds when it compares texts without regard to case); any other character as it is.
char16_t WideUpper(char16_t c) {
    if (c < 0x80) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<char16_t>(c - 32);
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: pairs capital/small, on even/odd codes except in the ranges where the
        // pairs start on an odd code.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) {
            return c;
        }
        if (oddPairs) {
            return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        }
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3CB) {
        return c == 0x3C2 ? char16_t{0x3A3} : static_cast<char16_t>(c - 32); // final sigma
    }
    switch (c) {
    case 0x3AC:
        return 0x386;
    case 0x3AD:
    case 0x3AE:
    case 0x3AF:
        return static_cast<char16_t>(c - 37);
    case 0x3CC:
        return 0x38C;
    case 0x3CD:
    case 0x3CE:
        return static_cast<char16_t>(c - 63);
    default:
        break;
    }
    if (c >= 0x430 && c <= 0x44F) {
        return static_cast<char16_t>(c - 32);
    }
    if (c >= 0x450 && c <= 0x45F) {
        return static_cast<char16_t>(c - 80);
    }
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF)) {
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x4C1 && c <= 0x4CE) {
        return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
    }
    return c;
}

bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (WideUpper(a[i]) != WideUpper(b[i])) {
            return false;
        }
    }
    return true;
}

// Without the characters of code 32 or less at both ends.
std::u16string_view TrimWide(std::u16string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] <= 32) {
        ++first;
    }
    while (last > first && text[last - 1] <= 32) {
        --last;
    }
    return text.substr(first, last - first);
}

// The capital of a Windows-1252 character (the code page's own letters only).
char AnsiUpper(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return static_cast<char>(c - 32);
    }
    switch (c) {
    case 0x9A: // s caron
    case 0x9C: // oe
    case 0x9E: // z caron
        return static_cast<char>(c - 16);
    case 0xFF: // y diaeresis
        return static_cast<char>(0x9F);
    default:
        return ch;
    }
}

// How the contains family sees a text: no-break spaces made blanks, the UTF-8 bytes trimmed, each
// byte taken as a code-page character and upper-cased.
std::string PrepareForContains(std::u16string_view text) {
    const std::string utf8 = WideToUtf8(ReplaceNoBreakSpaces(text));
    size_t first = 0;
    size_t last = utf8.size();
    while (first < last && static_cast<unsigned char>(utf8[first]) <= 32) {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(utf8[last - 1]) <= 32) {
        --last;
    }
    std::string prepared = utf8.substr(first, last - first);
    for (char& c : prepared) {
        c = AnsiUpper(c);
    }
    return prepared;
}

// An empty searched-for text is never found.
bool Contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

} // namespace

std::u16string ReplaceNoBreakSpaces(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c == 0xA0) {
            c = u' ';
        }
    }
    return out;
}

bool CompareTextValues(std::u16string_view actual, std::string_view value, TComparisonOperator op) {
    const std::u16string wideValue = MarkedToWide(value);
    switch (op) {
    case coEqual:
    case coEqualVisitorABField:
        return SameTextIgnoringCase(TrimWide(actual), TrimWide(wideValue));
    case coDifferent:
    case coDifferentVisitorABField:
        return !SameTextIgnoringCase(TrimWide(actual), TrimWide(wideValue));
    case coContain:
    case coContainVisitorABField:
        return Contains(PrepareForContains(actual), PrepareForContains(wideValue));
    case coDoesNotContain:
    case coDoesNotContainVisitorABField:
        return !Contains(PrepareForContains(actual), PrepareForContains(wideValue));
    case coContainedIN:
    case coContainedINVisitorABField:
        return Contains(PrepareForContains(wideValue), PrepareForContains(actual));
    case coNOTContainedIN:
    case coNOTContainedINVisitorABField:
        return !Contains(PrepareForContains(wideValue), PrepareForContains(actual));
    case coContainAnyText:
        return !TrimWide(actual).empty();
    case coDoesNotContainAnyText:
        return TrimWide(actual).empty();
    default:
        throw EInvalidOperator("Invalid Operator in Text comparison");
    }
}

bool CompareNumbers(uint8_t op, double actual, double value) {
    switch (op % 128) {
    case coLesserThanNum:
        return actual < value;
    case coLesserOrEqualThanNum:
        return actual <= value;
    case coGreaterThanNum:
        return actual > value;
    case coGreaterOrEqualThanNum:
        return actual >= value;
    case coEqualNum:
        return actual == value;
    case coDifferentNum:
        return actual != value;
    case coContainAnyNum:
        return true;
    case coDoesNotContainAnyNum:
        return false;
    default:
        throw EInvalidOperator("Invalid Operator in Numeric comparison");
    }
}

} // namespace oxbrow
