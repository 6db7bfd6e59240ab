/*
 * Supplies the functions, constants and type names that are built into survey scripts. A name is
 * looked up without regard to case in an index made from the Functions table, and the entry found
 * points to a function body that takes its arguments through pointers, returns a value and in some
 * cases assigns results back to the arguments. The bodies rest on the formatting and parsing
 * helpers above them, which follow the process's date formats and number separators. Text and
 * array growth is held to limits by CheckTextSize and CheckArraySize, and scans report their cost
 * through ChargeTextWork, so new code that builds or scans long texts should do the same.
 */
#include "survey/ScriptFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/GlobalConst.h"
#include "Commun/Random.h"
#include "Commun/RunTimeText.h"
#include "Commun/Utils.h"

namespace oxbrow::script_detail {

// A text of exactly MaxScriptText bytes still passes. The size is in bytes, not characters.
void CheckTextSize(size_t size) {
    if (size > MaxScriptText)
        throw EScriptLimitError("Script text too long");
}

// A negative count passes, so callers clear that up first, as fSetLength does by raising it to 0.
void CheckArraySize(int64_t items) {
    if (items > MaxArrayItems)
        throw EScriptLimitError("Array too large");
}

namespace {

using V = TScriptValue;

// Out of range is EInvalidOp here but EIntOverflow in IntegerArg, so the two are not
// interchangeable: a script sees a different error. The date and time parts and the digit count of
// RoundTo come this way.
int32_t ToInt32(const V& v) {
    int64_t i = v.AsInteger();
    if (i < INT32_MIN || i > INT32_MAX)
        throw EInvalidOp();
    return static_cast<int32_t>(i);
}

// An argument the function declares as Integer: a value outside the 32-bit range is the
// overflow error, never a wrapped or clipped number.
int64_t IntegerArg(const V& v) {
    const int64_t i = v.AsInteger();
    if (i < INT32_MIN || i > INT32_MAX)
        throw EIntOverflow();
    return i;
}

// Keeps results that are not finite out of scripts: the square root of -1 is NaN and raises
// EInvalidOp, while Exp(1000) is infinite and raises EOverflow.
V Checked(double d) {
    if (std::isnan(d))
        throw EInvalidOp();
    if (std::isinf(d))
        throw EOverflow();
    return V::Double(d);
}

// The first occurrence of the needle in the text at or after from (npos when none), in time linear
// in the text's length; the search counts as work of the run.
size_t FindText(const std::string& text, const std::string& needle, size_t from) {
    // Keeps the pointer and length below within the text; from may equal the size, which leaves an
    // empty rest to search.
    if (from > text.size())
        return std::string::npos;
    const void* at = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    const size_t found =
        at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string::npos;
    // A hit is charged up to the end of the match, a miss for the whole rest. Starting at 4 and
    // finding 3 bytes at 10 costs 10 - 4 + 3 = 9.
    ChargeTextWork(at ? found - from + needle.size() : text.size() - from);
    return found;
}

// Texts in a run are UTF-8 and their functions count characters: a byte that starts no well-formed
// sequence counts as one. The scans count as work of the run.

// The byte offset after the first `characters` characters (the text's size when it has fewer).
size_t CharOffset(std::string_view s, int64_t characters) {
    if (characters <= 0)
        return 0;
    // The size in bytes of the leading characters is the offset sought: one character of "éa"
    // gives 2. A count beyond the text gives the text's size, which callers use to mean "to the
    // end".
    const size_t at = Utf8Left(s, static_cast<size_t>(characters)).size();
    ChargeTextWork(at);
    return at;
}

int64_t CharCount(std::string_view s) {
    ChargeTextWork(s.size());
    return static_cast<int64_t>(Utf8CharacterCount(s));
}

// ---- Date-time texts ---------------------------------------------------------------------------

const char* const ShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Both day tables are indexed by DayOfWeek - 1, so Sunday has to stay first.
const char* const LongDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
// Both month tables are indexed by the month number less 1.
const char* const ShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const LongMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

// Puts count fill characters before the text in one move, the work charged to the run first.
void PadLeft(std::string& s, size_t count, char fill) {
    ChargeTextWork(count + s.size());
    CheckTextSize(count + s.size());
    s.insert(0, count, fill);
}

// Fills up with zeros to the width and never cuts: 7 in width 2 gives "07", 123 in width 2 stays
// "123".
std::string Pad(int value, int width) {
    std::string s = IntToStr(value);
    if (static_cast<int>(s.size()) < width)
        PadLeft(s, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

void FormatInto(std::string& out, std::string_view fmt, double value, int depth);

// One pattern of the date-time formatter; "m" right after an hour stands for minutes.
void FormatInto(std::string& out, std::string_view fmt, double value, int depth) {
    const TDateFormats& f = ProcessDateFormats();
    uint16_t y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    // Set by an hour run and cleared by the next run of "m"; separators and literals between them
    // leave it set. In "hh:mm mm" the first "mm" is therefore the minutes and the second the
    // month.
    bool afterHour = false;
    size_t i = 0;
    // Length of the run of one letter from i. Setting bit 0x20 makes capitals match, so "DD"
    // counts like "dd"; c must be given in lower case.
    auto count = [&](char c) {
        size_t n = 0;
        while (i + n < fmt.size() && (fmt[i + n] | 0x20) == c)
            ++n;
        return n;
    };
    // One character of the pattern may stand for a whole date and time: the text is held to the
    // longest a script may build as it grows.
    while (i < fmt.size()) {
        CheckTextSize(out.size());
        char c = fmt[i];
        char lc = static_cast<char>(c | 0x20);
        // Quoted text is copied without its quotes and not interpreted. A quote that is never
        // closed runs to the end of the pattern, and i then lands past the end, which stops the
        // loop.
        if (c == '\'' || c == '"') {
            size_t end = fmt.find(c, i + 1);
            if (end == std::string_view::npos)
                end = fmt.size();
            out.append(fmt.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == '/') {
            out += f.DateSeparator;
            ++i;
            continue;
        }
        if (c == ':') {
            out += f.TimeSeparator;
            ++i;
            continue;
        }
        size_t n;
        switch (lc) {
        case 'c':
            ++i;
            // The process's own formats may again contain "c", "t" or "ddddd". The depth rises by
            // one with each nested pattern, and at depth 2 these letters add nothing, so a format
            // that refers to itself still ends.
            if (depth < 2) {
                FormatInto(out, f.ShortDateFormat, value, depth + 1);
                // At exactly midnight just the date is shown. Milliseconds are not looked at, so
                // half a second past midnight also shows the date alone.
                if (h != 0 || mi != 0 || s != 0) {
                    out += ' ';
                    FormatInto(out, f.LongTimeFormat, value, depth + 1);
                }
            }
            continue;
        case 'd':
            // The run length picks the form: 1 or 2 the day number, 3 the short name, 4 the long
            // name, 5 the short date format, 6 or more the long one.
            n = count('d');
            if (n == 1 || n == 2)
                out += Pad(d, static_cast<int>(n));
            else if (n == 3)
                out += ShortDayNames[DayOfWeek(value) - 1];
            else if (n == 4)
                out += LongDayNames[DayOfWeek(value) - 1];
            else if (n == 5 && depth < 2)
                FormatInto(out, f.ShortDateFormat, value, depth + 1);
            else if (depth < 2)
                FormatInto(out, f.LongDateFormat, value, depth + 1);
            i += n;
            continue;
        case 'm':
            n = count('m');
            // Only one or two letters can mean minutes; "mmm" and longer are month names even
            // after an hour.
            if (afterHour && n <= 2)
                out += Pad(mi, static_cast<int>(n));
            else if (n <= 2)
                out += Pad(mo, static_cast<int>(n));
            else if (n == 3)
                out += ShortMonthNames[mo - 1];
            else
                out += LongMonthNames[mo - 1];
            afterHour = false;
            i += n;
            continue;
        case 'y':
            n = count('y');
            // One or two letters give the last two digits, three or more give four: 2009 becomes
            // "09" or "2009".
            out += n <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
            i += n;
            continue;
        case 'h':
            n = count('h');
            out += Pad(h, n >= 2 ? 2 : 1);
            afterHour = true;
            i += n;
            continue;
        case 'n':
            n = count('n');
            out += Pad(mi, n >= 2 ? 2 : 1);
            i += n;
            continue;
        case 's':
            n = count('s');
            out += Pad(s, n >= 2 ? 2 : 1);
            i += n;
            continue;
        case 'z':
            n = count('z');
            // Fewer than three letters leave the milliseconds unpadded: 5 ms is "5" with "z" and
            // "005" with "zzz".
            out += Pad(ms, n >= 3 ? 3 : 1);
            i += n;
            continue;
        case 't':
            n = count('t');
            if (depth < 2)
                FormatInto(out, n >= 2 ? f.LongTimeFormat : f.ShortTimeFormat, value, depth + 1);
            i += n;
            continue;
        default:
            // The character goes out as it stood, not lower-cased. Bytes of a longer UTF-8
            // character also pass through here one by one and so stay intact.
            out += c;
            ++i;
        }
    }
}

std::string FormatDateTimeText(std::string_view fmt, double value) {
    std::string out;
    // An empty format means the same as "c".
    FormatInto(out, fmt.empty() ? std::string_view("c") : fmt, value, 0);
    return out;
}

// Reads numbers separated by sep from text at pos.
bool ReadNumbers(std::string_view text, size_t& pos, char sep, int maxCount, std::vector<int>& numbers) {
    // Appends up to maxCount numbers to the list and leaves pos behind the last one and its
    // trailing spaces. With "/" and 3, the text "12 / 5/2009" gives 12, 5 and 2009. A number
    // missing at the start or after a separator gives false, while any other character just ends
    // the reading and is left to the caller.
    while (static_cast<int>(numbers.size()) < maxCount) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        size_t b = pos;
        // At most nine digits are taken so that stoi cannot overflow an int; a tenth is not a
        // separator and stays in the text.
        while (pos < text.size() && pos - b < 9 && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        if (b == pos)
            return false;
        numbers.push_back(std::stoi(std::string(text.substr(b, pos - b))));
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos < text.size() && text[pos] == sep) {
            ++pos;
        } else {
            break;
        }
    }
    return true;
}

// Needs two or three numbers, and leaves pos after them so that a time can follow. On false, pos
// may already have moved.
bool TryTextToDate(std::string_view text, size_t& pos, double& date) {
    const TDateFormats& f = ProcessDateFormats();
    std::vector<int> n;
    if (!ReadNumbers(text, pos, f.DateSeparator, 3, n) || n.size() < 2)
        return false;
    // The order of day, month and year follows the short date format.
    std::string order;
    // Takes each letter at its first appearance: "mm/dd/yyyy" gives "mdy". If one of the three is
    // absent, the order falls back to day, month, year.
    for (char c : f.ShortDateFormat) {
        char lc = static_cast<char>(c | 0x20);
        if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos)
            order += lc;
    }
    if (order.size() != 3)
        order = "dmy";
    int y = 0, m = 0, d = 0;
    // With two numbers the year is today's, and the other two keep their relative order: under
    // "mdy" the text 3/4 is month 3, day 4.
    if (n.size() == 2) {
        uint16_t cy, cm, cd;
        DecodeDate(Date(), cy, cm, cd);
        y = cy;
        std::string dm = order;
        dm.erase(dm.find('y'), 1);
        d = dm[0] == 'd' ? n[0] : n[1];
        m = dm[0] == 'd' ? n[1] : n[0];
    } else {
        for (size_t k = 0; k < 3; ++k) {
            (order[k] == 'd' ? d : order[k] == 'm' ? m : y) = n[k];
        }
        // A year below 100 is put in the current century, with no sliding window: while the year
        // is 2000 to 2099, 99 means 2099.
        if (y < 100 && text.substr(0, pos).find_first_of("0123456789") != std::string_view::npos) {
            uint16_t cy, cm, cd;
            DecodeDate(Date(), cy, cm, cd);
            y += cy / 100 * 100;
        }
    }
    return TryEncodeDate(y, m, d, date);
}

// One number is enough: missing minutes and seconds count as 0, so "7" is seven o'clock. On
// success pos stands at the first character that is not part of the time.
bool TryTextToTime(std::string_view text, size_t& pos, double& time) {
    std::vector<int> n;
    if (!ReadNumbers(text, pos, ProcessDateFormats().TimeSeparator, 3, n))
        return false;
    int ms = 0;
    // Milliseconds are accepted only after the seconds. The digits are a whole number of
    // milliseconds, not a decimal fraction, so ".5" is 5 ms and ".500" is 500 ms.
    if (n.size() == 3 && pos < text.size() && text[pos] == '.') {
        ++pos;
        std::vector<int> z;
        if (!ReadNumbers(text, pos, '\0', 1, z))
            return false;
        ms = z[0];
    }
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    int h = n[0];
    if (pos < text.size()) {
        std::string rest = UpperCase(text.substr(pos));
        // On the 12-hour clock 12 is first turned into 0, then PM adds 12: 12 AM becomes 0, 12 PM
        // becomes 12 and 3 PM becomes 15. Hours above 12 are refused with either mark. Any other
        // rest leaves pos where it is, and the callers then reject the text.
        if (rest == "AM" || rest == "PM") {
            if (h > 12)
                return false;
            if (h == 12)
                h = 0;
            if (rest == "PM")
                h += 12;
            pos = text.size();
        }
    }
    return TryEncodeTime(h, n.size() > 1 ? n[1] : 0, n.size() > 2 ? n[2] : 0, ms, time);
}

[[noreturn]] void DateError(std::string_view text, const char* what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

// The whole text has to be used up; anything but blanks after the date is an error. TextToTime
// keeps the same rule.
double TextToDate(std::string_view text) {
    size_t pos = 0;
    double d;
    if (!TryTextToDate(text, pos, d) || Trim(text.substr(pos)) != "")
        DateError(text, "date");
    return d;
}

double TextToTime(std::string_view text) {
    size_t pos = 0;
    double t;
    if (!TryTextToTime(text, pos, t) || Trim(text.substr(pos)) != "")
        DateError(text, "time");
    return t;
}

} // namespace

std::string DateTimeToText(double value) {
    return FormatDateTimeText("c", value);
}

double TextToDateTime(std::string_view text) {
    size_t pos = 0;
    double d = 0, t = 0;
    // The date separator decides: if it occurs anywhere, the text must start with a date and may
    // go on with a time; otherwise the whole text has to be a time, and the day part stays 0.
    bool hasDate = text.find(ProcessDateFormats().DateSeparator) != std::string_view::npos;
    if (hasDate) {
        if (!TryTextToDate(text, pos, d))
            DateError(text, "date and time");
        if (Trim(text.substr(pos)).empty())
            return d;
    }
    if (!TryTextToTime(text, pos, t) || !Trim(text.substr(pos)).empty())
        DateError(text, "date and time");
    // Before day 0 the fraction still counts the time forward within the day, so it is added to
    // the magnitude: day -1 at 6:00 is -1.25, not -0.75.
    return d < 0 ? d - t : d + t;
}

namespace {

// A date argument: a date-time value as it is, any other value through its text.
double DateArg(const V& v) {
    if (v.Kind() == V::vkDate || v.Kind() == V::vkDouble || v.Kind() == V::vkInteger)
        return v.AsDouble();
    return TextToDateTime(v.AsString());
}

// ---- Numbers as text ---------------------------------------------------------------------------

// The value with the decimals, halves rounded away from zero. More decimals than a whole number of
// 64 bits can scale to are beyond the rounding: the value's exact decimal digits are shown.
std::string FixedText(double value, int decimals, bool thousands) {
    double r = value;
    try {
        r = RoundToDecimals(decimals, value);
    } catch (const EInvalidOp&) {
    } catch (const EOverflow&) {
    }
    // A double has at most 309 digits before the point; the buffer takes every decimal asked for.
    const size_t size = 320 + static_cast<size_t>(std::max(decimals, 0));
    CheckTextSize(size);
    ChargeTextWork(size);
    std::string buffer(size, '\0');
    // The digits are made from the absolute value so that grouping below sees nothing but digits;
    // the sign comes back at the end.
    auto done = std::to_chars(buffer.data(), buffer.data() + size, std::fabs(r), std::chars_format::fixed,
                              decimals);
    std::string text(buffer.data(), done.ec == std::errc() ? done.ptr : buffer.data());
    size_t dot = text.find('.');
    std::string digits = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (thousands && FormatSettings().ThousandSeparator != '\0') {
        // Works from the right so that earlier positions stay valid: "1234567" becomes "1234,567"
        // and then "1,234,567". The loop stops above 0, so no separator leads the number.
        for (int k = static_cast<int>(digits.size()) - 3; k > 0; k -= 3)
            digits.insert(static_cast<size_t>(k), 1, FormatSettings().ThousandSeparator);
    }
    // The sign is taken from the rounded value, so -0.001 with two decimals is "0.00" without a
    // minus.
    std::string out = r < 0 ? "-" + digits : digits;
    if (decimals > 0)
        out += FormatSettings().DecimalSeparator + fraction;
    return out;
}

std::string FormatFloatText(std::string_view pattern, double value) {
    // Sections: positive;negative;zero.
    std::vector<std::string_view> sections;
    size_t b = 0;
    // Going one step past the last character closes the final section, so even an empty pattern
    // yields one section and sections[0] exists.
    for (size_t i = 0; i <= pattern.size(); ++i) {
        if (i == pattern.size() || pattern[i] == ';') {
            sections.push_back(pattern.substr(b, i - b));
            b = i + 1;
        }
    }
    std::string_view section = sections[0];
    // With a section of its own, a negative value is shown by magnitude and the section supplies
    // the sign: "0.0;(0.0)" turns -2.5 into "(2.5)". When that section is missing or empty, the
    // first one is used and the minus is kept.
    bool useNegative = value < 0 && sections.size() > 1 && !sections[1].empty();
    if (useNegative)
        section = sections[1];
    if (value == 0 && sections.size() > 2 && !sections[2].empty())
        section = sections[2];
    // With no section to follow, the value is shown in its general form.
    if (section.empty())
        return FloatToStr(value);
    int decimals = 0, requiredDecimals = 0, requiredWhole = 0;
    bool inDecimals = false, thousands = false;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '\'' || c == '"') {
            size_t end = section.find(c, i + 1);
            i = end == std::string_view::npos ? section.size() : end;
        } else if (c == '.') {
            inDecimals = true;
        } else if (c == ',') {
            thousands = true;
        } else if (c == '0' || c == '#') {
            // Decimal places run to the last placeholder, required ones to the last "0". For
            // "0.0#" this gives two decimals, one of them required, and one required whole digit.
            // A "#" before the point changes no count.
            if (inDecimals) {
                ++decimals;
                if (c == '0')
                    requiredDecimals = decimals;
            } else if (c == '0') {
                ++requiredWhole;
            }
        }
    }
    double shown = useNegative ? -value : value;
    std::string number = FixedText(shown, decimals, thousands);
    // The minus is set aside so that zeros for padding land between it and the digits.
    bool negative = !number.empty() && number[0] == '-';
    if (negative)
        number.erase(0, 1);
    size_t dot = number.find(FormatSettings().DecimalSeparator);
    if (decimals > 0) {
        // Zeros that "#" places produced are dropped: with "0.0#", "2.50" becomes "2.5". With
        // "0.##", "3.00" loses its zeros and then the bare separator, leaving "3".
        while (static_cast<int>(number.size() - dot - 1) > requiredDecimals && number.back() == '0')
            number.pop_back();
        if (number.back() == FormatSettings().DecimalSeparator)
            number.pop_back();
    }
    // Looked up again because the separator may just have been removed.
    dot = number.find(FormatSettings().DecimalSeparator);
    std::string whole = number.substr(0, dot);
    std::string rest = dot == std::string::npos ? "" : number.substr(dot);
    // Without a required whole digit a leading zero is left out, so 0.5 under "#.##" is ".5"; a
    // value that loses all its digits this way is shown as "0" further down.
    if (whole == "0" && requiredWhole == 0)
        whole.clear();
    // Thousands separators are in this text too, so only digits are counted towards the required
    // number.
    int digitsInWhole = static_cast<int>(
        std::count_if(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; }));
    if (digitsInWhole < requiredWhole)
        PadLeft(whole, static_cast<size_t>(requiredWhole - digitsInWhole), '0');
    // Literal text before the first placeholder and after the last one is kept.
    size_t first = section.find_first_of("0#.,"), last = section.find_last_of("0#.,");
    std::string prefix(first == std::string_view::npos ? section : section.substr(0, first));
    std::string suffix(last == std::string_view::npos ? "" : section.substr(last + 1));
    auto unquote = [](std::string s) {
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\'' || c == '"'; }), s.end());
        return s;
    };
    std::string body = whole + rest;
    if (body.empty())
        body = "0";
    // The minus stands before the literal prefix: -5 with the pattern "$0" gives "-$5".
    return (negative ? "-" : "") + unquote(prefix) + body + unquote(suffix);
}

// Format: %[index:][-][width][.precision]type with the types d, u, e, f, g, n, m, p, s, x.
std::string FormatText(std::string_view fmt, const std::vector<V>& args) {
    std::string out;
    // The next argument to take. An explicit index moves it, and later specifiers go on from
    // there: "%1:s %s" uses arguments 1 and 2, counted from 0.
    size_t next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        if (++i >= fmt.size())
            throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        if (fmt[i] == '%') {
            out += '%';
            continue;
        }
        auto readNumber = [&](int& n) {
            bool any = false;
            n = 0;
            if (i < fmt.size() && fmt[i] == '*') {
                if (next >= args.size())
                    throw EConvertError("Format '" + std::string(fmt) +
                                        "' invalid or incompatible with argument");
                n = static_cast<int>(std::clamp<int64_t>(args[next++].AsInteger(), 0, 1000));
                ++i;
                return true;
            }
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                // Capped at each digit so that a long run of digits cannot overflow the int.
                n = std::min(n * 10 + (fmt[i] - '0'), 100000);
                ++i;
                any = true;
            }
            return any;
        };
        // A precision of -1 means none was given, which some types replace by a default. A point
        // without digits sets it to 0.
        int n = 0, width = 0, precision = -1;
        bool left = false;
        size_t save = i;
        // A leading number is an index only if a colon follows. Otherwise the position goes back
        // and the same digits are read as the width.
        if (readNumber(n) && i < fmt.size() && fmt[i] == ':') {
            next = static_cast<size_t>(n);
            ++i;
        } else {
            i = save;
        }
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        readNumber(width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            readNumber(precision);
        }
        if (i >= fmt.size() || next >= args.size())
            throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        const V& a = args[next++];
        char type = static_cast<char>(fmt[i] | 0x20);
        std::string s;
        switch (type) {
        case 'd':
        case 'u': {
            // A floating value is refused, not rounded, even when it is whole.
            if (a.Kind() != V::vkInteger && a.Kind() != V::vkBoolean)
                throw EConvertError("Format '" + std::string(fmt) +
                                    "' invalid or incompatible with argument");
            int64_t v = a.AsInteger();
            // The sign is cut from the text instead of negating the number, since the lowest
            // 64-bit integer has no positive counterpart. Precision counts digits without the
            // sign: -42 with precision 5 is "-00042".
            s = v < 0 ? IntToStr(v).substr(1) : IntToStr(v);
            if (precision > static_cast<int>(s.size()))
                PadLeft(s, static_cast<size_t>(precision) - s.size(), '0');
            if (v < 0)
                PadLeft(s, 1, '-');
            break;
        }
        case 'x': {
            // A negative number shows as its 64-bit two's complement, so -1 gives sixteen F's.
            // Digits come out lowest first and are reversed afterwards; the do loop runs once even
            // for 0, giving "0".
            uint64_t v = static_cast<uint64_t>(a.AsInteger());
            const char* hex = "0123456789ABCDEF";
            do {
                s += hex[v & 15];
                v >>= 4;
            } while (v);
            std::reverse(s.begin(), s.end());
            if (precision > static_cast<int>(s.size()))
                PadLeft(s, static_cast<size_t>(precision) - s.size(), '0');
            break;
        }
        case 'f':
        case 'n':
        case 'm':
            // Two decimals unless a precision is given, and 18 at most. Types "n" and "m" group
            // the thousands, "f" does not.
            s = FixedText(a.AsDouble(), precision < 0 ? 2 : std::min(precision, 18), type != 'f');
            break;
        case 'g':
            s = FloatToStr(a.AsDouble());
            break;
        case 'e': {
            double v = a.AsDouble();
            // The precision counts all the digits of the mantissa, one of which stands before the
            // point, hence p - 1 decimals below.
            int p = precision < 0 ? 15 : std::clamp(precision, 1, 18);
            // Zero has no logarithm, so its exponent is set to 0 directly.
            int e = v == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v))));
            double m = v / std::pow(10.0, e);
            std::string mant = FixedText(m, p - 1, false);
            // Rounding can lift the mantissa to 10, which needs the next exponent: 9.99 with
            // precision 2 first gives "10.0", then 0.999 with exponent 1 gives "1.0E+001".
            if (mant.find("10") == (mant[0] == '-' ? 1u : 0u) && std::fabs(RoundToDecimals(p - 1, m)) >= 10) {
                ++e;
                mant = FixedText(v / std::pow(10.0, e), p - 1, false);
            }
            s = mant + "E" + (e < 0 ? "-" : "+") + Pad(std::abs(e), 3);
            break;
        }
        case 's':
            s = a.AsString();
            // The precision is the greatest number of characters kept; going through CharOffset
            // means that a UTF-8 character is not split.
            if (precision >= 0)
                s.resize(CharOffset(s, precision));
            break;
        case 'p':
            s = IntToStr(a.AsInteger());
            break;
        default:
            throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        }
        // The width is in characters, so "é" in width 3 gets two spaces although it takes two
        // bytes. A text already as wide is left whole. Without a width the count is skipped, and
        // so is its charge.
        if (const int64_t length = width > 0 ? CharCount(s) : 0; length < width) {
            const size_t padding = static_cast<size_t>(width - length);
            if (left) {
                ChargeTextWork(padding);
                s.append(padding, ' ');
            } else {
                PadLeft(s, padding, ' ');
            }
        }
        out += s;
        CheckTextSize(out.size());
    }
    return out;
}

// The text laid into an edit mask: each mask character that stands for an input character takes
// the next one; literals stay; "\" makes the next mask character a literal; the mask's sections
// after ";" are ignored.
std::string FormatMaskTextOf(std::string_view mask, std::string_view value) {
    // When the mask has no ";" find gives npos, and substr then keeps all of it.
    std::string_view m = mask.substr(0, mask.find(';'));
    std::string out;
    size_t v = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        // One whole character of the mask or of the value at a time.
        const auto character = [](std::string_view text, size_t at) {
            const size_t length = Utf8SequenceLength(text, at);
            return text.substr(at, length == 0 ? 1 : length);
        };
        // The step covers the literal, and the loop's own increment covers the backslash. A
        // backslash at the very end has nothing to escape and is kept as a plain literal.
        if (c == '\\' && i + 1 < m.size()) {
            const std::string_view literal = character(m, i + 1);
            out += literal;
            i += literal.size();
        } else if (std::string_view("09#LlAaCc").find(c) != std::string_view::npos) {
            // Input characters are taken in order without a check against the kind the mask asks
            // for; when they run out, spaces fill the places. The mask "00/00" lays out "1234" as
            // "12/34" and "123" as "12/3 ".
            if (v < value.size()) {
                const std::string_view taken = character(value, v);
                out += taken;
                v += taken.size();
            } else {
                out += ' ';
            }
        } else if (c == '>' || c == '<' || c == '!') {
            continue;
        } else {
            const std::string_view literal = character(m, i);
            out += literal;
            i += literal.size() - 1;
        }
    }
    return out;
}

// ---- Function bodies ---------------------------------------------------------------------------

#define ARG(i) (*args[i])

V fIntToStr(const TBuiltinArgs& args) {
    return V::String(IntToStr(ARG(0).AsInteger()));
}
V fFloatToStr(const TBuiltinArgs& args) {
    return V::String(FloatToStr(ARG(0).AsDouble()));
}
V fDateToStr(const TBuiltinArgs& args) {
    return V::String(FormatDateTimeText(ProcessDateFormats().ShortDateFormat, DateArg(ARG(0))));
}
V fTimeToStr(const TBuiltinArgs& args) {
    return V::String(FormatDateTimeText(ProcessDateFormats().LongTimeFormat, DateArg(ARG(0))));
}
V fDateTimeToStr(const TBuiltinArgs& args) {
    return V::String(DateTimeToText(DateArg(ARG(0))));
}
// Null gets a case of its own and becomes the empty string; other values take their usual text.
V fVarToStr(const TBuiltinArgs& args) {
    return ARG(0).Kind() == V::vkNull ? V::String("") : V::String(ARG(0).AsString());
}
V fStrToInt(const TBuiltinArgs& args) {
    return V::Integer(StrToInt(ARG(0).AsString()));
}
V fStrToInt64(const TBuiltinArgs& args) {
    return V::Integer(StrToInt64(ARG(0).AsString()));
}
V fStrToFloat(const TBuiltinArgs& args) {
    return V::Double(StrToFloat(ARG(0).AsString()));
}
V fStrToDate(const TBuiltinArgs& args) {
    return V::Date(TextToDate(ARG(0).AsString()));
}
V fStrToTime(const TBuiltinArgs& args) {
    return V::Date(TextToTime(ARG(0).AsString()));
}
V fStrToDateTime(const TBuiltinArgs& args) {
    return V::Date(TextToDateTime(ARG(0).AsString()));
}
V fFormat(const TBuiltinArgs& args) {
    ChargeWork(ARG(1).Items().size());
    // A second argument that is not an array is wrapped as the single item, so a lone value can be
    // given without brackets.
    std::vector<V> items = ARG(1).Kind() == V::vkArray ? ARG(1).Items() : std::vector<V>{ARG(1)};
    return V::String(FormatText(ARG(0).AsString(), items));
}
V fFormatFloat(const TBuiltinArgs& args) {
    return V::String(FormatFloatText(ARG(0).AsString(), ARG(1).AsDouble()));
}
V fFormatDateTime(const TBuiltinArgs& args) {
    return V::String(FormatDateTimeText(ARG(0).AsString(), DateArg(ARG(1))));
}
V fFormatMaskText(const TBuiltinArgs& args) {
    return V::String(FormatMaskTextOf(ARG(0).AsString(), ARG(1).AsString()));
}
V fEncodeDate(const TBuiltinArgs& args) {
    return V::Date(EncodeDate(ToInt32(ARG(0)), ToInt32(ARG(1)), ToInt32(ARG(2))));
}
// Assigning to ARG(1) to ARG(3) writes the results through the argument pointers. The table marks
// such arguments by bits, the first argument being the lowest: 0b1110 here means the second to the
// fourth. A body that starts or stops writing to an argument needs its mask changed as well.
V fDecodeDate(const TBuiltinArgs& args) {
    uint16_t y, m, d;
    DecodeDate(DateArg(ARG(0)), y, m, d);
    ARG(1) = V::Integer(y);
    ARG(2) = V::Integer(m);
    ARG(3) = V::Integer(d);
    return V();
}
V fEncodeTime(const TBuiltinArgs& args) {
    return V::Date(EncodeTime(ToInt32(ARG(0)), ToInt32(ARG(1)), ToInt32(ARG(2)), ToInt32(ARG(3))));
}
V fDecodeTime(const TBuiltinArgs& args) {
    uint16_t h, m, s, ms;
    DecodeTime(DateArg(ARG(0)), h, m, s, ms);
    ARG(1) = V::Integer(h);
    ARG(2) = V::Integer(m);
    ARG(3) = V::Integer(s);
    ARG(4) = V::Integer(ms);
    return V();
}
V fDate(const TBuiltinArgs&) {
    return V::Date(Date());
}
V fTime(const TBuiltinArgs&) {
    return V::Date(Time());
}
V fNowValue(const TBuiltinArgs&) {
    return V::Date(Now());
}
V fDayOfWeek(const TBuiltinArgs& args) {
    return V::Integer(DayOfWeek(DateArg(ARG(0))));
}
V fIsLeapYear(const TBuiltinArgs& args) {
    return V::Boolean(IsLeapYear(ToInt32(ARG(0))));
}
V fDaysInMonth(const TBuiltinArgs& args) {
    return V::Integer(DaysInMonth(ToInt32(ARG(0)), ToInt32(ARG(1))));
}
// Arrays give their number of items; other values give the number of characters, not bytes, in
// their text.
V fLength(const TBuiltinArgs& args) {
    if (ARG(0).Kind() == V::vkArray)
        return V::Integer(static_cast<int64_t>(ARG(0).Items().size()));
    if (ARG(0).Kind() == V::vkString)
        return V::Integer(CharCount(ARG(0).StringRef()));
    return V::Integer(CharCount(ARG(0).AsString()));
}
// The byte range of count characters from the 1-based index, as the run time's Copy and Delete
// take them; empty when the index is past the end or the count is not positive.
std::pair<size_t, size_t> CharRange(std::string_view s, int64_t index, int64_t count) {
    // An index below 1 counts as 1. The end is measured from the beginning, so index and count are
    // never added and cannot overflow. In "héllo", index 2 with count 3 gives bytes 1 to 5, which
    // is "éll".
    const size_t begin = CharOffset(s, std::max<int64_t>(index, 1) - 1);
    if (begin >= s.size() || count <= 0)
        return {begin, begin};
    return {begin, begin + CharOffset(s.substr(begin), count)};
}
std::string CopyOf(const std::string& s, int64_t index, int64_t count) {
    const auto [begin, end] = CharRange(s, index, count);
    return s.substr(begin, end - begin);
}
V fCopy(const TBuiltinArgs& args) {
    return V::String(CopyOf(ARG(0).AsString(), ARG(1).AsInteger(), ARG(2).AsInteger()));
}
V fPos(const TBuiltinArgs& args) {
    std::string sub = ARG(0).AsString(), s = ARG(1).AsString();
    // An empty text to look for is reported as not found.
    if (sub.empty())
        return V::Integer(0);
    size_t p = FindText(s, sub, 0);
    // The byte position is turned into a character position counted from 1: "l" in "héllo" is
    // found at byte 3, two characters precede it, and the result is 3. 0 means not found.
    return V::Integer(p == std::string::npos ? 0 : CharCount(std::string_view(s).substr(0, p)) + 1);
}
std::string Deleted(const std::string& s, int64_t index, int64_t count) {
    // Unlike Copy, which takes an index below 1 as 1, deleting with such an index changes nothing.
    if (index < 1)
        return s;
    const auto [begin, end] = CharRange(s, index, count);
    std::string r = s;
    r.erase(begin, end - begin);
    return r;
}
V fDelete(const TBuiltinArgs& args) {
    ARG(0) = V::String(Deleted(ARG(0).AsString(), ARG(1).AsInteger(), ARG(2).AsInteger()));
    return V();
}
V fDeleteStr(const TBuiltinArgs& args) {
    return fDelete(args);
}
// The text to insert is the first argument and the variable that receives it the second. An index
// below 1 inserts at the start, and one past the end appends, because CharOffset stops at the
// text's size.
V fInsert(const TBuiltinArgs& args) {
    std::string s = ARG(1).AsString(), sub = ARG(0).AsString();
    const size_t at = CharOffset(s, std::max<int64_t>(ARG(2).AsInteger(), 1) - 1);
    CheckTextSize(s.size() + sub.size());
    s.insert(at, sub);
    ARG(1) = V::String(std::move(s));
    return V();
}
V fUppercase(const TBuiltinArgs& args) {
    return V::String(UpperCase(ARG(0).AsString()));
}
V fLowercase(const TBuiltinArgs& args) {
    return V::String(LowerCase(ARG(0).AsString()));
}
V fTrim(const TBuiltinArgs& args) {
    return V::String(Trim(ARG(0).AsString()));
}
// Lower-cases everything, then capitalises a letter at the start or after a space, hyphen or
// apostrophe: "NEW-york" becomes "New-York". Only a to z are raised here, so an accented first
// letter stays as LowerCase left it.
V fNameCase(const TBuiltinArgs& args) {
    std::string s = LowerCase(ARG(0).AsString());
    bool start = true;
    for (char& c : s) {
        if (start && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        start = c == ' ' || c == '-' || c == '\'';
    }
    return V::String(std::move(s));
}
V fCompareText(const TBuiltinArgs& args) {
    return V::Integer(CompareText(ARG(0).AsString(), ARG(1).AsString()));
}
// Chr and Ord go between a character and its code in the code page (its Unicode value when the
// code page has no code for it).
V fChr(const TBuiltinArgs& args) {
    // Only the low eight bits count: 321 is taken as 65 and gives "A".
    return V::String(AnsiToUtf8(std::string(1, static_cast<char>(ARG(0).AsInteger() & 0xFF))));
}
V fOrd(const TBuiltinArgs& args) {
    if (ARG(0).Kind() == V::vkString) {
        // Only the first character matters, and an empty string gives 0. A leading byte that
        // starts no valid sequence is returned as its own value.
        const std::string s = ARG(0).AsString();
        if (s.empty())
            return V::Integer(0);
        const size_t length = Utf8SequenceLength(s, 0);
        if (length == 0)
            return V::Integer(static_cast<unsigned char>(s[0]));
        const std::u16string wide = Utf8ToWide(s.substr(0, length));
        const std::string ansi = WideToAnsi(wide);
        // A "?" can mean that the code page lacks the character, so it is accepted as a code only
        // when the character really is a question mark.
        if (ansi.size() == 1 && (ansi != "?" || wide == u"?"))
            return V::Integer(static_cast<unsigned char>(ansi[0]));
        const char32_t high = wide[0];
        // Two UTF-16 units form one code point: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. A single unit is the value itself.
        return V::Integer(wide.size() == 2 ? 0x10000 + ((high - 0xD800) << 10) + (wide[1] - 0xDC00) : high);
    }
    if (ARG(0).Kind() == V::vkBoolean)
        return V::Integer(ARG(0).AsBoolean() ? 1 : 0);
    return V::Integer(ARG(0).AsInteger());
}
V fSetLength(const TBuiltinArgs& args) {
    int64_t n = ARG(1).AsInteger();
    if (n < 0)
        n = 0;
    if (ARG(0).Kind() == V::vkArray) {
        CheckArraySize(n);
        // Negative when the array shrinks. The memory is reserved before the resize, so a refusal
        // leaves the array as it was, and the same amount is then charged to the array itself.
        const int64_t growth = (n - static_cast<int64_t>(ARG(0).Items().size())) * ItemBytes;
        ReserveMemory(growth);
        ARG(0).MutableItems().resize(static_cast<size_t>(n));
        ChargeGrowth(ARG(0), growth);
    } else {
        // A character takes at least one byte, so a length over the limit can be refused before
        // any other work. The check further down uses the actual bytes.
        CheckTextSize(static_cast<size_t>(n));
        std::string s = ARG(0).AsString();
        const size_t kept = CharOffset(s, n);
        // The text is cut when it has more than n characters. Otherwise CharOffset has reached its
        // end, and the missing characters, possibly none, are added as spaces.
        if (kept < s.size()) {
            s.resize(kept);
        } else {
            const int64_t padding = n - CharCount(s);
            CheckTextSize(s.size() + static_cast<size_t>(padding));
            s.append(static_cast<size_t>(padding), ' ');
        }
        ARG(0) = V::String(std::move(s));
    }
    return V();
}
V fRound(const TBuiltinArgs& args) {
    return V::Integer(Round(ARG(0).AsDouble()));
}
V fTrunc(const TBuiltinArgs& args) {
    double d = std::trunc(ARG(0).AsDouble());
    // The upper bound is excluded because 2^63 is exact as a double but one too large for the
    // integer. Written as a negated range test, the condition also catches NaN, for which both
    // comparisons are false.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        throw EInvalidOp();
    return V::Integer(static_cast<int64_t>(d));
}
V fInt(const TBuiltinArgs& args) {
    return V::Double(std::trunc(ARG(0).AsDouble()));
}
// The sign is kept: -2.5 gives -0.5.
V fFrac(const TBuiltinArgs& args) {
    double d = ARG(0).AsDouble();
    return V::Double(d - std::trunc(d));
}
V fSqrt(const TBuiltinArgs& args) {
    return Checked(std::sqrt(ARG(0).AsDouble()));
}
V fAbs(const TBuiltinArgs& args) {
    // The lowest 64-bit integer has no positive counterpart, so it goes on to the floating result.
    if (ARG(0).Kind() == V::vkInteger && ARG(0).AsInteger() != INT64_MIN)
        return V::Integer(std::abs(ARG(0).AsInteger()));
    return V::Double(std::fabs(ARG(0).AsDouble()));
}
V fSin(const TBuiltinArgs& args) {
    return Checked(std::sin(ARG(0).AsDouble()));
}
V fCos(const TBuiltinArgs& args) {
    return Checked(std::cos(ARG(0).AsDouble()));
}
V fArcTan(const TBuiltinArgs& args) {
    return Checked(std::atan(ARG(0).AsDouble()));
}
V fTan(const TBuiltinArgs& args) {
    return Checked(std::tan(ARG(0).AsDouble()));
}
V fExp(const TBuiltinArgs& args) {
    return Checked(std::exp(ARG(0).AsDouble()));
}
V fLn(const TBuiltinArgs& args) {
    double d = ARG(0).AsDouble();
    // Tested before the logarithm, since log(0) is minus infinity and Checked would then report an
    // overflow instead of an invalid operation.
    if (d <= 0)
        throw EInvalidOp();
    return Checked(std::log(d));
}
V fPi(const TBuiltinArgs&) {
    return V::Double(3.141592653589793238);
}
V fInc(const TBuiltinArgs& args) {
    // The step is optional, in line with the table's one to two arguments. On overflow the error
    // is raised before the assignment, so the variable keeps its value.
    int64_t by = args.size() > 1 ? ARG(1).AsInteger() : 1, r;
    if (__builtin_add_overflow(ARG(0).AsInteger(), by, &r))
        throw EIntOverflow();
    ARG(0) = V::Integer(r);
    return V();
}
V fDec(const TBuiltinArgs& args) {
    int64_t by = args.size() > 1 ? ARG(1).AsInteger() : 1, r;
    if (__builtin_sub_overflow(ARG(0).AsInteger(), by, &r))
        throw EIntOverflow();
    ARG(0) = V::Integer(r);
    return V();
}
// Ends the call with an exception that carries the script's own text.
V fRaiseException(const TBuiltinArgs& args) {
    throw Exception(ARG(0).AsString());
}
// Accepts its argument and does nothing with it, so a script that calls it just goes on.
V fShowMessage(const TBuiltinArgs&) {
    return V();
}
V fRandomize(const TBuiltinArgs&) {
    Randomize();
    return V();
}
// True for a text that converts to a 32-bit integer; the number itself is discarded.
V fValidInt(const TBuiltinArgs& args) {
    int32_t i;
    return V::Boolean(TryStrToInt(ARG(0).AsString(), i));
}
V fValidFloat(const TBuiltinArgs& args) {
    double d;
    return V::Boolean(TryStrToFloat(ARG(0).AsString(), d));
}
// Runs the same conversion as StrToDate and turns its conversion error into False, so the two
// agree on what a date is. Other exceptions pass through.
V fValidDate(const TBuiltinArgs& args) {
    try {
        TextToDate(ARG(0).AsString());
        return V::Boolean(true);
    } catch (const EConvertError&) {
        return V::Boolean(false);
    }
}
V fVarArrayCreate(const TBuiltinArgs& args) {
    const std::vector<V>& bounds = ARG(0).Items();
    if (bounds.size() < 2)
        throw Exception("Invalid argument");
    // The first argument holds the lowest and the highest index.
    const int64_t low = bounds[0].AsInteger(), high = bounds[1].AsInteger();
    int64_t count;
    // At this point count is the highest index less the lowest, one below the number of items:
    // bounds 1 and 5 give 4 and so five items, indexed from 1. A difference of -1 is allowed and
    // makes an empty array. The subtraction is checked because extreme bounds could overflow it.
    if (__builtin_sub_overflow(high, low, &count) || count < -1 || count >= MaxArrayItems)
        throw EScriptLimitError("Array too large");
    ReserveMemory((count + 1) * ItemBytes);
    return V::Array(std::vector<V>(static_cast<size_t>(count + 1)), low);
}
// The codes agree with the var constants in the Constants table, so a script can compare the
// result with varInteger or varString. An array gives 8192 | 12 = 8204, which is varArray combined
// with varVariant.
V fVarType(const TBuiltinArgs& args) {
    switch (ARG(0).Kind()) {
    case V::vkEmpty:
        return V::Integer(0);
    case V::vkNull:
        return V::Integer(1);
    case V::vkBoolean:
        return V::Integer(11);
    case V::vkInteger:
        return V::Integer(3);
    case V::vkDouble:
        return V::Integer(5);
    case V::vkDate:
        return V::Integer(7);
    case V::vkString:
        return V::Integer(256);
    case V::vkArray:
        return V::Integer(8192 | 12);
    }
    return V::Integer(0);
}

// -- formula functions --

// The condition of IF: a string counts as true only when it is exactly "1".
bool FormulaCondition(const V& v) {
    // Empty, null and array values are false, and so is a text such as "True". A value that cannot
    // be turned into a Boolean also counts as false, so IF raises no error over its condition.
    switch (v.Kind()) {
    case V::vkEmpty:
    case V::vkNull:
    case V::vkArray:
        return false;
    case V::vkString:
        return v.AsString() == "1";
    default:
        try {
            return v.AsBoolean();
        } catch (const std::exception&) {
            return false;
        }
    }
}
// Both results arrive as finished values in args; this only chooses between them.
V fIF(const TBuiltinArgs& args) {
    return FormulaCondition(ARG(0)) ? ARG(1) : ARG(2);
}
V fRIGHT(const TBuiltinArgs& args) {
    std::string s = ARG(0).AsString();
    const int64_t length = CharCount(s);
    // Held between 0 and the length, so asking for more than there is returns the whole text and a
    // negative count returns nothing. The first length - n characters are then skipped.
    const int64_t n = std::clamp<int64_t>(IntegerArg(ARG(1)), 0, length);
    return V::String(s.substr(CharOffset(s, length - n)));
}
V fLEFT(const TBuiltinArgs& args) {
    std::string s = ARG(0).AsString();
    const int64_t n = std::max<int64_t>(IntegerArg(ARG(1)), 0);
    return V::String(s.substr(0, CharOffset(s, n)));
}
V fSUBSTITUTE(const TBuiltinArgs& args) {
    std::string s = ARG(0).AsString(), from = ARG(1).AsString(), to = ARG(2).AsString();
    // An empty search text would match at the same place again and again, so the text is returned
    // unchanged.
    if (from.empty())
        return V::String(s);
    std::string out;
    size_t p = 0;
    // The search goes on behind the replaced piece and never looks into the replacement, so
    // turning "a" into "aa" in "aba" ends with "aabaa".
    for (size_t f; (f = FindText(s, from, p)) != std::string::npos; p = f + from.size()) {
        ChargeWork(1); // each replacement is a search and a copy, however short the text it skips
        out.append(s, p, f - p);
        out += to;
        CheckTextSize(out.size());
    }
    out.append(s, p);
    return V::String(std::move(out));
}
V fExtract(const TBuiltinArgs& args) {
    std::string s = ARG(0).AsString();
    int64_t begin = IntegerArg(ARG(1));
    if (begin < 0)
        begin = 0;
    // The start counts from 0 here but from 1 in CopyOf, hence the added 1: start 2 and length 3
    // in "abcdef" give "cde".
    return V::String(CopyOf(s, begin + 1, IntegerArg(ARG(2))));
}
V fRoundTo(const TBuiltinArgs& args) {
    return V::Double(RoundToDecimalsExt(ToInt32(ARG(1)), ARG(0).AsDouble()));
}
V fRandom(const TBuiltinArgs& args) {
    // The bound is a 32-bit integer: 0 .. 2^31 - 1 draws from a range of up to 2^31 numbers.
    const int64_t max = ARG(0).AsInteger();
    if (max > INT32_MAX || max < INT32_MIN)
        throw EIntOverflow();
    // A negative bound is answered with 0 and draws no random number.
    if (max < 0)
        return V::Integer(0);
    // The added 1 makes the bound itself a possible result. It is done unsigned because INT32_MAX
    // + 1 does not fit a signed 32-bit integer; the range then travels as a bit pattern through
    // the signed parameter, and the result is read back as unsigned.
    const uint32_t range = static_cast<uint32_t>(max) + 1u;
    return V::Integer(static_cast<uint32_t>(Random(static_cast<int32_t>(range))));
}
V fPower(const TBuiltinArgs& args) {
    double b = ARG(0).AsDouble(), e = ARG(1).AsDouble();
    // Zero to a negative power is reported as a division by zero, before pow can return infinity.
    // Other impossible cases, such as a negative base with a fractional exponent, give NaN and are
    // caught by Checked.
    if (b == 0 && e < 0)
        throw EZeroDivide();
    return Checked(std::pow(b, e));
}
struct TParts {
    uint16_t Y, Mo, D, H, Mi, S, Ms;
};
// Goes through DateArg, so the functions that read a single part accept a date, a number or a text
// alike.
TParts PartsOf(const V& v) {
    TParts p{};
    DecodeDateTime(DateArg(v), p.Y, p.Mo, p.D, p.H, p.Mi, p.S, p.Ms);
    return p;
}
V fYear(const TBuiltinArgs& args) {
    return V::Integer(PartsOf(ARG(0)).Y);
}
V fMonth(const TBuiltinArgs& args) {
    return V::Integer(PartsOf(ARG(0)).Mo);
}
V fDayMonth(const TBuiltinArgs& args) {
    return V::Integer(PartsOf(ARG(0)).D);
}
V fHour(const TBuiltinArgs& args) {
    return V::Integer(PartsOf(ARG(0)).H);
}
V fMinute(const TBuiltinArgs& args) {
    return V::Integer(PartsOf(ARG(0)).Mi);
}
V fSecond(const TBuiltinArgs& args) {
    return V::Integer(PartsOf(ARG(0)).S);
}
int IsoDayOfWeek(double date) {
    // DayOfWeek counts from Sunday as 1: Sunday gives 6 % 7 + 1 = 7 and Monday 7 % 7 + 1 = 1.
    return (DayOfWeek(date) + 5) % 7 + 1;
} // Monday 1 .. Sunday 7
V fDayWeek(const TBuiltinArgs& args) {
    return V::Integer(IsoDayOfWeek(DateArg(ARG(0))));
}
V fDayYear(const TBuiltinArgs& args) {
    // The time of day is removed so that the difference below is a whole number of days. 1 January
    // gives 1 and 1 February 31 + 1 = 32.
    double d = std::floor(DateArg(ARG(0)));
    TParts p = PartsOf(V::Date(d));
    return V::Integer(static_cast<int64_t>(d - EncodeDate(p.Y, 1, 1)) + 1);
}
V fWeek(const TBuiltinArgs& args) {
    // The ISO week holds the Thursday of the date's week.
    double d = std::floor(DateArg(ARG(0)));
    // The year is then taken from this Thursday, not from the date itself. A 1 January that falls
    // on a Friday has 5 as its day, so its Thursday is the day before, and the date belongs to the
    // last week of the old year.
    double thursday = d - IsoDayOfWeek(d) + 4;
    uint16_t y, m, day;
    DecodeDate(thursday, y, m, day);
    // Whole weeks from 1 January to the Thursday, plus one: a Thursday on 4 January is 3 days on,
    // and 3 / 7 + 1 = 1.
    return V::Integer(static_cast<int64_t>(thursday - EncodeDate(y, 1, 1)) / 7 + 1);
}
V fDuration(const TBuiltinArgs& args) {
    // The second argument less the first. The difference in days is passed to the date-time
    // formatter, so the result is a text in that form and not a number.
    return V::String(DateTimeToText(DateArg(ARG(1)) - DateArg(ARG(0))));
}
V fNow(const TBuiltinArgs&) {
    return V::String(DateTimeToText(Now()));
}
V fAddYear(const TBuiltinArgs& args) {
    // The argument is limited to 32 bits, so twelve times its value is computed in 64 bits without
    // overflow.
    return V::Date(IncMonth(DateArg(ARG(0)), IntegerArg(ARG(1)) * 12));
}
V fAddMonth(const TBuiltinArgs& args) {
    return V::Date(IncMonth(DateArg(ARG(0)), IntegerArg(ARG(1))));
}
V fAddDay(const TBuiltinArgs& args) {
    // A date-time value counts days, so whole days are added as they are and the time of day is
    // kept.
    return V::Date(DateArg(ARG(0)) + static_cast<double>(IntegerArg(ARG(1))));
}
V fAddHour(const TBuiltinArgs& args) {
    // Hours are added as a fraction of a day: 6 hours are 0.25. A negative number goes back in
    // time.
    return V::Date(DateArg(ARG(0)) + static_cast<double>(IntegerArg(ARG(1))) / HoursPerDay);
}
V fAddMinute(const TBuiltinArgs& args) {
    return V::Date(DateArg(ARG(0)) + static_cast<double>(IntegerArg(ARG(1))) / MinsPerDay);
}
V fText(const TBuiltinArgs& args) {
    return V::String(ARG(0).AsString());
}
V fReal(const TBuiltinArgs& args) {
    return V::Double(ARG(0).AsDouble());
}
// Goes through Round, whereas Trunc drops the decimals.
V fInteger(const TBuiltinArgs& args) {
    return V::Integer(Round(ARG(0).AsDouble()));
}

#undef ARG

// ---- The table ---------------------------------------------------------------------------------

// In registration order: a later entry of the same name hides an earlier one.
const TBuiltinFunction Functions[] = {
    // The engine's standard functions.
    {"IntToStr", "", 1, 1, 0, "ctConv", "", fIntToStr},
    {"FloatToStr", "", 1, 1, 0, "ctConv", "", fFloatToStr},
    {"DateToStr", "", 1, 1, 0, "ctConv", "", fDateToStr},
    {"TimeToStr", "", 1, 1, 0, "ctConv", "", fTimeToStr},
    {"DateTimeToStr", "", 1, 1, 0, "ctConv", "", fDateTimeToStr},
    {"VarToStr", "", 1, 1, 0, "ctConv", "", fVarToStr},
    {"StrToInt", "", 1, 1, 0, "ctConv", "", fStrToInt},
    {"StrToInt64", "", 1, 1, 0, "ctConv", "", fStrToInt64},
    {"StrToFloat", "", 1, 1, 0, "ctConv", "", fStrToFloat},
    {"StrToDate", "", 1, 1, 0, "ctConv", "", fStrToDate},
    {"StrToTime", "", 1, 1, 0, "ctConv", "", fStrToTime},
    {"StrToDateTime", "", 1, 1, 0, "ctConv", "", fStrToDateTime},
    {"Format", "", 2, 2, 0, "ctFormat", "", fFormat},
    {"FormatFloat", "", 2, 2, 0, "ctFormat", "", fFormatFloat},
    {"FormatDateTime", "", 2, 2, 0, "ctFormat", "", fFormatDateTime},
    {"FormatMaskText", "", 2, 2, 0, "ctFormat", "", fFormatMaskText},
    {"EncodeDate", "", 3, 3, 0, "ctDate", "", fEncodeDate},
    {"DecodeDate", "", 4, 4, 0b1110, "ctDate", "", fDecodeDate},
    {"EncodeTime", "", 4, 4, 0, "ctDate", "", fEncodeTime},
    {"DecodeTime", "", 5, 5, 0b11110, "ctDate", "", fDecodeTime},
    {"Date", "", 0, 0, 0, "ctDate", "", fDate},
    {"Time", "", 0, 0, 0, "ctDate", "", fTime},
    {"Now", "", 0, 0, 0, "ctDate", "", fNowValue},
    {"DayOfWeek", "", 1, 1, 0, "ctDate", "", fDayOfWeek},
    {"IsLeapYear", "", 1, 1, 0, "ctDate", "", fIsLeapYear},
    {"DaysInMonth", "", 2, 2, 0, "ctDate", "", fDaysInMonth},
    {"Length", "", 1, 1, 0, "ctString", "", fLength},
    {"Copy", "", 3, 3, 0, "ctString", "", fCopy},
    {"Pos", "", 2, 2, 0, "ctString", "", fPos},
    {"Delete", "", 3, 3, 0b1, "ctString", "", fDelete},
    {"DeleteStr", "", 3, 3, 0b1, "ctString", "", fDeleteStr},
    {"Insert", "", 3, 3, 0b10, "ctString", "", fInsert},
    {"Uppercase", "", 1, 1, 0, "ctString", "", fUppercase},
    {"Lowercase", "", 1, 1, 0, "ctString", "", fLowercase},
    {"Trim", "", 1, 1, 0, "ctString", "", fTrim},
    {"NameCase", "", 1, 1, 0, "ctString", "", fNameCase},
    {"CompareText", "", 2, 2, 0, "ctString", "", fCompareText},
    {"Chr", "", 1, 1, 0, "ctString", "", fChr},
    {"Ord", "", 1, 1, 0, "ctString", "", fOrd},
    {"SetLength", "", 2, 2, 0b1, "ctString", "", fSetLength},
    {"Round", "", 1, 1, 0, "ctMath", "", fRound},
    {"Trunc", "", 1, 1, 0, "ctMath", "", fTrunc},
    {"Int", "", 1, 1, 0, "ctMath", "", fInt},
    {"Frac", "", 1, 1, 0, "ctMath", "", fFrac},
    {"Sqrt", "", 1, 1, 0, "ctMath", "", fSqrt},
    {"Abs", "", 1, 1, 0, "ctMath", "", fAbs},
    {"Sin", "", 1, 1, 0, "ctMath", "", fSin},
    {"Cos", "", 1, 1, 0, "ctMath", "", fCos},
    {"ArcTan", "", 1, 1, 0, "ctMath", "", fArcTan},
    {"Tan", "", 1, 1, 0, "ctMath", "", fTan},
    {"Exp", "", 1, 1, 0, "ctMath", "", fExp},
    {"Ln", "", 1, 1, 0, "ctMath", "", fLn},
    {"Pi", "", 0, 0, 0, "ctMath", "", fPi},
    {"Inc", "", 1, 2, 0b1, "ctOther", "", fInc},
    {"Dec", "", 1, 2, 0b1, "ctOther", "", fDec},
    {"RaiseException", "", 1, 1, 0, "ctOther", "", fRaiseException},
    {"ShowMessage", "", 1, 1, 0, "ctOther", "", fShowMessage},
    {"Randomize", "", 0, 0, 0, "ctOther", "", fRandomize},
    {"ValidInt", "", 1, 1, 0, "ctOther", "", fValidInt},
    {"ValidFloat", "", 1, 1, 0, "ctOther", "", fValidFloat},
    {"ValidDate", "", 1, 1, 0, "ctOther", "", fValidDate},
    {"VarArrayCreate", "", 2, 2, 0, "ctOther", "", fVarArrayCreate},
    {"VarType", "", 1, 1, 0, "ctOther", "", fVarType},
    // The formula functions, each under its English and its French name.
    {"IF", "SI", 3, 3, 0, "ctOther",
     "function IF(const pBool : Boolean; const pvar1, pvar2 : variant): Variant;", fIF},
    {"RIGHT", "DROITE", 2, 2, 0, "ctString",
     "function RIGHT(const AText: String; const ACount: Integer): String; ", fRIGHT},
    {"LEFT", "GAUCHE", 2, 2, 0, "ctString",
     "function LEFT(const AText: String; const ACount: Integer): String; ", fLEFT},
    {"SUBSTITUTE", "REMPLACER", 3, 3, 0, "ctString",
     "function SUBSTITUTE (const pString, pOldString, pNewString : string) : string;", fSUBSTITUTE},
    {"Extract", "Extrait", 3, 3, 0, "ctString",
     "function Extract(const pString : string; const pBegin, pNbChar : integer) : string;", fExtract},
    {"RoundTo", "ArrondiA", 2, 2, 0, "ctMath",
     "function RoundTo(const AValue: Double; const ADigit: integer): Double;", fRoundTo},
    {"Random", "Hasard", 1, 1, 0, "ctMath", "function Random(const pMaxValue : integer) : integer;", fRandom},
    {"Power", "Puissance", 2, 2, 0, "ctMath", "function Power(const Base, Exponent: Extended): Extended;",
     fPower},
    {"Year", "Annee", 1, 1, 0, "ctDate", "function Year(const AValue: string): integer;", fYear},
    {"Month", "Mois", 1, 1, 0, "ctDate", "function Month(const AValue: string): integer;", fMonth},
    {"Week", "Semaine", 1, 1, 0, "ctDate", "function Week(const AValue: string): integer;", fWeek},
    {"DayYear", "JourAnnee", 1, 1, 0, "ctDate", "function DayYear(const AValue: string): integer;", fDayYear},
    {"DayMonth", "JourMois", 1, 1, 0, "ctDate", "function DayMonth(const AValue: string): integer;",
     fDayMonth},
    {"DayWeek", "JourSemaine", 1, 1, 0, "ctDate", "function DayWeek(const AValue: string): integer;",
     fDayWeek},
    {"Hour", "Heure", 1, 1, 0, "ctDate", "function Hour(const AValue: string): integer;", fHour},
    {"Minute", "", 1, 1, 0, "ctDate", "function Minute(const AValue: string): integer;", fMinute},
    {"Second", "Seconde", 1, 1, 0, "ctDate", "function Second(const AValue: string): integer;", fSecond},
    {"Duration", "Duree", 2, 2, 0, "ctDate",
     "function Duration(const pBeginDate, pEndDate : string): string;", fDuration},
    {"Now", "Maintenant", 0, 0, 0, "ctDate", "function Now : string;", fNow},
    {"AddYear", "AjouteAnnee", 2, 2, 0, "ctDate",
     "function AddYear(const pDate : string; const AValue : integer) : string;", fAddYear},
    {"AddMonth", "AjouteMois", 2, 2, 0, "ctDate",
     "function AddMonth(const pDate : string; const AValue : integer) : string;", fAddMonth},
    {"AddDay", "AjouteJour", 2, 2, 0, "ctDate",
     "function AddDay(const pDate : string; const AValue : integer) : string;", fAddDay},
    {"AddHour", "AjouteHeure", 2, 2, 0, "ctDate",
     "function AddHour(const pDate : string; const AValue : integer) : string;", fAddHour},
    {"AddMinute", "AjouteMinute", 2, 2, 0, "ctDate",
     "function AddMinute(const pDate : string; const AValue : integer) : string;", fAddMinute},
    {"Text", "Texte", 1, 1, 0, "ctConv", "function Text(const pValue : Variant): Variant;", fText},
    {"Real", "Reel", 1, 1, 0, "ctConv", "function Real(const pValue : Variant): Variant;", fReal},
    {"Integer", "Entier", 1, 1, 0, "ctConv", "function Integer(const pValue : Variant): Variant;", fInteger},
    // Handled by the string functions' code.
    {"Majuscule", "", 1, 1, 0, "ctString", "function Majuscule(s: String): String", fUppercase},
    {"Minuscule", "", 1, 1, 0, "ctString", "function Minuscule(s: String): String", fLowercase},
    {"Longueur", "", 1, 1, 0, "ctString", "function Longueur(s: String): Integer", fLength},
    {"Position", "", 2, 2, 0, "ctString", "function Position(substr, s: String): Integer", fPos},
    {"TrimSpace", "", 1, 1, 0, "ctString", "function TrimSpace(s: String): String", fTrim},
    {"SupprEspace", "", 1, 1, 0, "ctString", "function SupprEspace(s: String): String", fTrim},
};

// An index entry that also records which of a function's two names led to it; BuiltinDeclaration
// needs this to show the name that was asked for.
struct TEntry {
    const TBuiltinFunction* Function;
    bool French;
};

// Built once, on the first call, with lower-cased names as keys. Assigning through the brackets
// lets a later table entry replace an earlier one: "Now" is listed twice, and the entry that
// returns a text is the one found. Adding a row with a name already in use therefore changes which
// body scripts call.
const std::map<std::string, TEntry>& FunctionIndex() {
    static const std::map<std::string, TEntry> index = [] {
        std::map<std::string, TEntry> m;
        for (const TBuiltinFunction& f : Functions) {
            m[LowerCase(f.Name)] = {&f, false};
            if (!f.FrenchName.empty())
                m[LowerCase(f.FrenchName)] = {&f, true};
        }
        return m;
    }();
    return index;
}

struct TConstantEntry {
    std::string_view Name;
    int Kind; // 0 integer, 1 boolean, 2 null
    int64_t Value;
};

// Searched from the top without regard to case. The numeric codes have to stay in step with those
// fVarType returns.
const TConstantEntry Constants[] = {
    {"True", 1, 1},
    {"False", 1, 0},
    {"Vrai", 1, 1},
    {"Faux", 1, 0},
    {"nil", 2, 0},
    {"Null", 2, 0},
    {"varEmpty", 0, 0},
    {"varNull", 0, 1},
    {"varSmallint", 0, 2},
    {"varInteger", 0, 3},
    {"varSingle", 0, 4},
    {"varDouble", 0, 5},
    {"varCurrency", 0, 6},
    {"varDate", 0, 7},
    {"varOleStr", 0, 8},
    {"varDispatch", 0, 9},
    {"varError", 0, 10},
    {"varBoolean", 0, 11},
    {"varVariant", 0, 12},
    {"varUnknown", 0, 13},
    {"varShortInt", 0, 16},
    {"varByte", 0, 17},
    {"varWord", 0, 18},
    {"varLongWord", 0, 19},
    {"varInt64", 0, 20},
    {"varStrArg", 0, 72},
    {"varString", 0, 256},
    {"varAny", 0, 257},
    {"varTypeMask", 0, 4095},
    {"varArray", 0, 8192},
    {"varByRef", 0, 16384},
};

// Each name stands for the kind of value that FindTypeName hands back as the initial one.
struct TTypeEntry {
    std::string_view Name;
    int Kind; // 0 integer, 1 float, 2 boolean, 3 string, 4 variant
};

const TTypeEntry Types[] = {
    {"Byte", 0},    {"Word", 0},  {"Integer", 0},     {"Longint", 0}, {"Cardinal", 0}, {"TColor", 0},
    {"Boolean", 2}, {"Real", 1},  {"Single", 1},      {"Double", 1},  {"Extended", 1}, {"Currency", 1},
    {"TDate", 1},   {"TTime", 1}, {"TDateTime", 1},   {"Char", 3},    {"String", 3},   {"Variant", 4},
    {"Pointer", 4}, {"Array", 4}, {"Constructor", 4},
};

} // namespace

// Returns null for an unknown name. The pointer leads into the static table, so it stays valid and
// must not be deleted. Either language's name finds the same entry.
const TBuiltinFunction* FindBuiltinFunction(std::string_view name) {
    const auto& index = FunctionIndex();
    auto it = index.find(LowerCase(name));
    return it == index.end() ? nullptr : it->second.Function;
}

std::string BuiltinDeclaration(std::string_view name) {
    const auto& index = FunctionIndex();
    auto it = index.find(LowerCase(name));
    // A function without a declaration text gives the same empty result as an unknown name, so
    // this cannot be used to test whether a function exists.
    if (it == index.end() || it->second.Function->Declaration.empty())
        return {};
    std::string decl(it->second.Function->Declaration);
    if (it->second.French) {
        const TBuiltinFunction& f = *it->second.Function;
        // Declarations are stored with the English name, and its first occurrence is replaced:
        // asking for "gauche" returns a declaration that begins "function GAUCHE(".
        size_t at = decl.find(f.Name);
        if (at != std::string::npos)
            decl.replace(at, f.Name.size(), f.FrenchName);
    }
    return decl;
}

// On false the value is left as the caller set it, unlike FindTypeName, which resets its result.
bool FindBuiltinConstant(std::string_view name, TScriptValue& value) {
    for (const TConstantEntry& c : Constants) {
        if (SameText(c.Name, name)) {
            value = c.Kind == 0 ? V::Integer(c.Value) : c.Kind == 1 ? V::Boolean(c.Value != 0) : V::Null();
            return true;
        }
    }
    return false;
}

bool FindTypeName(std::string_view name, TScriptValue& initial) {
    for (const TTypeEntry& t : Types) {
        if (SameText(t.Name, name)) {
            // Gives a starting value of the right kind: 0 for "Byte", 0.0 for "TDate", False for
            // "Boolean", "" for "Char". Names of kind 4, such as "Variant" or "Array", start
            // empty.
            initial = t.Kind == 0   ? V::Integer(0)
                      : t.Kind == 1 ? V::Double(0)
                      : t.Kind == 2 ? V::Boolean(false)
                      : t.Kind == 3 ? V::String("")
                                    : V();
            return true;
        }
    }
    // An unknown type name also yields an empty value, so the result can be used even when the
    // answer is false.
    initial = V();
    return false;
}

} // namespace oxbrow::script_detail
