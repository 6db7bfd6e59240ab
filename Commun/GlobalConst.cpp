/*
 * Converts version texts and dates, and builds links that end in an MD5 check. The date readers
 * cut a text into numbers, let the encoding functions judge them, and report an unreadable text by
 * a zero date or false, while an unknown format name raises. The link builders copy their prefix
 * from shared, mutex-guarded storage and pass it to BuildSignedList, so SetSignedLinkPrefixes has
 * to run first for its prefixes to count in the check.
 */
#include "Commun/GlobalConst.h"

#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Digests.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringList.h"

namespace oxbrow {

namespace {

// Copy semantics of the run time: characters from a 0-based start, as many as there are.
std::string_view Part(std::string_view text, size_t start, size_t count) {
    // substr raises out_of_range for a start past the end; a short text gives an empty part
    // instead.
    if (start >= text.size())
        return {};
    return text.substr(start, count);
}

// Turns the EConvertError of StrToInt into an empty optional, so that callers test a result
// instead of catching.
std::optional<int> ReadInt(std::string_view text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

std::string Pad(int value, size_t width) {
    std::string s = IntToStr(value);
    // Only adds zeros: 5 at width 2 gives "05", a wider number keeps all its digits and a negative
    // one is left alone.
    if (value >= 0 && s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

struct LinkPrefixes {
    std::mutex mutex;
    std::string p;
    std::string sf;
};

// Built on first use, which the language makes thread-safe, so the mutex exists before any caller
// locks it.
LinkPrefixes& Prefixes() {
    static LinkPrefixes prefixes;
    return prefixes;
}

std::string JoinZ(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += 'z';
        out += items[i];
    }
    return out;
}

} // namespace

int CurrentVersionNumber() {
    return VersionTextToNumber(ProgramVersion);
}

// Drops the dots and reads the rest as one number. Other characters stay in, so "14.x" reaches
// StrToInt as "14x" and raises.
int VersionTextToNumber(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != '.')
            digits += c;
    return StrToInt(digits);
}

bool HasThousandOffset(int n) {
    return n > 999;
}

// Takes off a single thousand: 1005 gives 5, but 2005 gives 1005.
int RemoveThousandOffset(int n) {
    return n > 999 ? n - 1000 : n;
}

std::string TwoDigitText(int n) {
    return n <= 9 ? "0" + IntToStr(n) : IntToStr(n);
}

// Seconds are dropped, not rounded: 09:05:42 ends in "0905". The fixed widths matter because the
// readers cut the text by position.
std::string DateTimeToCompact(TDateTime value) {
    uint16_t year, month, day, hour, min, sec, msec;
    DecodeDateTime(value, year, month, day, hour, min, sec, msec);
    return Pad(year, 4) + Pad(month, 2) + Pad(day, 2) + Pad(hour, 2) + Pad(min, 2);
}

TDateTime CompactToDateTime(std::string_view text) {
    if (text.empty() || text == NoCompactDate)
        return 0;
    const std::optional<int> year = ReadInt(Part(text, 0, 4));
    const std::optional<int> month = ReadInt(Part(text, 4, 2));
    const std::optional<int> day = ReadInt(Part(text, 6, 2));
    const std::optional<int> hour = ReadInt(Part(text, 8, 2));
    // In a twelve-character text the last two characters are those at offset 10.
    const std::optional<int> minute = ReadInt(text.size() >= 2 ? text.substr(text.size() - 2) : text);
    if (!year || !month || !day || !hour || !minute)
        return 0;
    TDateTime value = 0;
    // Parts that read as numbers can still form no date, such as 30 February or hour 24; they are
    // refused here.
    if (!TryEncodeDateTime(*year, *month, *day, *hour, *minute, 0, 0, value))
        return 0;
    return value;
}

// Looks digits up in a table instead of calling StrToInt, so a bad text costs no raised and caught
// exception.
TDateTime FastCompactToDateTime(std::string_view text) {
    static const std::array<int8_t, 256> kDigit = [] {
        std::array<int8_t, 256> table{};
        table.fill(-1);
        for (int c = '0'; c <= '9'; ++c)
            table[static_cast<size_t>(c)] = static_cast<int8_t>(c - '0');
        return table;
    }();
    if (text.size() != 12 || text == NoCompactDate)
        return 0;
    int d[12];
    for (size_t i = 0; i < 12; ++i) {
        // The cast keeps the index within 0 to 255; a plain char above 127 can be negative.
        d[i] = kDigit[static_cast<unsigned char>(text[i])];
        if (d[i] < 0)
            return 0;
    }
    const int year = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
    TDateTime value = 0;
    if (!TryEncodeDateTime(year, d[4] * 10 + d[5], d[6] * 10 + d[7], d[8] * 10 + d[9], d[10] * 10 + d[11], 0,
                           0, value))
        return 0;
    return value;
}

// Only moves characters about, checking neither digits nor ranges. The seconds are a fixed "00"
// because the compact form has none.
std::string CompactToDisplay(std::string_view text) {
    if (text.empty() || text == NoCompactDate)
        return "-";
    if (text.size() < 12)
        return std::string();
    std::string out;
    out.reserve(19);
    out.append(text.substr(6, 2)).append("/").append(text.substr(4, 2)).append("/").append(text.substr(0, 4));
    out.append(" ").append(text.substr(8, 2)).append(":").append(text.substr(10, 2)).append(":00");
    return out;
}

std::u16string CompactToDisplayW(bool flag, std::string_view text) {
    if (!flag)
        return u"-";
    uint16_t year, month, day, hour, min, sec, msec;
    // A text that cannot be read gives 0 here and is shown as 30/12/1899 00:00:00; only the flag
    // leads to "-".
    DecodeDateTime(CompactToDateTime(text), year, month, day, hour, min, sec, msec);
    const std::string shown = Pad(day, 2) + "/" + Pad(month, 2) + "/" + Pad(year, 4) + " " + Pad(hour, 2) +
                              ":" + Pad(min, 2) + ":" + Pad(sec, 2);
    return AnsiToWide(shown);
}

std::u16string DateToString(std::string_view format, TDateTime date) {
    uint16_t year, month, day;
    DecodeDate(date, year, month, day);
    std::string text;
    if (format == "jj/mm/aaaa" || format == "dd/mm/yyyy")
        text = TwoDigitText(day) + "/" + TwoDigitText(month) + "/" + TwoDigitText(year);
    else if (format == "mm/jj/aaaa" || format == "mm/dd/yyyy")
        text = TwoDigitText(month) + "/" + TwoDigitText(day) + "/" + TwoDigitText(year);
    else
        throw Exception("Invalid Date Format in GlobalConst.DateToString");
    return AnsiToWide(text);
}

bool CheckDateFormat(std::string_view text, std::string_view format, TDateTime& date) {
    const bool dayFirst = format == "jj/mm/aaaa";
    const bool monthFirst = format == "mm/dd/yyyy";
    // Raised before the try block; inside it, the catch below would turn a wrong format name into
    // false.
    if (!dayFirst && !monthFirst && !format.empty())
        throw Exception("Invalid Date Format in GlobalConst.CheckDateFormat");
    try {
        if (text.size() == 12 && AllDigits(text)) {
            // The optionals are dereferenced untested because the text is known to be twelve
            // digits.
            const int year = *ReadInt(text.substr(0, 4));
            const int month = *ReadInt(text.substr(4, 2));
            const int day = *ReadInt(text.substr(6, 2));
            if (IsValidDate(year, month, day)) {
                date = FastCompactToDateTime(text);
                return true;
            }
        }
        const TStringList items = ParseDelimitedText(text, '/');
        // A year under four characters is refused, so "1/2/24" is not read as the year 24.
        if (items.size() < 3 || items[2].size() < 4)
            return false;
        // Without an order a "/" date cannot be read.
        if (format.empty())
            return false;
        const std::optional<int> first = ReadInt(items[0]);
        const std::optional<int> second = ReadInt(items[1]);
        const std::optional<int> year = ReadInt(items[2]);
        if (!first || !second || !year)
            return false;
        TDateTime value = 0;
        // The encoder takes the month before the day, so for "15/03/2024" in day-first order the
        // second item, 3, goes in first. It fills a local value, which leaves date unchanged on
        // failure.
        if (!TryEncodeDate(*year, dayFirst ? *second : *first, dayFirst ? *first : *second, value))
            return false;
        date = value;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsValidDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1)
        return false;
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return day <= 30;
    case 2: {
        // The limit of years 0 to 2999 applies to February alone: 10 March 3000 is valid, 10
        // February 3000 is not.
        if (year < 0 || year > 2999)
            return false;
        return day <= (IsLeapYear(year) ? 29 : 28);
    }
    default:
        return day <= 31;
    }
}

// Hands out the one shared object itself, so a change made through the reference is seen by every
// later caller.
TDateFormats& ProcessDateFormats() {
    static TDateFormats formats;
    return formats;
}

void SetProcessDateFormats() {
    ProcessDateFormats() = TDateFormats{};
}

// Both prefixes change under one lock.
void SetSignedLinkPrefixes(std::string pLinkPrefix, std::string sfLinkPrefix) {
    LinkPrefixes& prefixes = Prefixes();
    std::lock_guard<std::mutex> lock(prefixes.mutex);
    prefixes.p = std::move(pLinkPrefix);
    prefixes.sf = std::move(sfLinkPrefix);
}

std::string BuildSignedList(std::string_view prefix, int64_t a, int64_t b, int64_t c, int64_t d, int64_t e) {
    std::vector<std::string> items = {IntToStr(a), IntToStr(b), IntToStr(c), IntToStr(d), IntToStr(e)};
    // The "z" keeps neighbours apart: 1, 23 and 12, 3 would otherwise hash alike. The check is
    // added to the items only afterwards, so it does not cover itself.
    std::string check = std::string(prefix) + JoinZ(items);
    items.push_back(MD5HexOfText(check, 10));
    return JoinZ(items);
}

// The base address comes before the last number here, but after all five in BuildSignedSFLink.
std::string BuildSignedPLink(int64_t a, int64_t b, int64_t c, int64_t d, std::string_view baseAddress,
                             int64_t e) {
    std::string prefix;
    {
        LinkPrefixes& prefixes = Prefixes();
        std::lock_guard<std::mutex> lock(prefixes.mutex);
        // Copied under the lock, so the hashing runs without holding it.
        prefix = prefixes.p;
    }
    return std::string(baseAddress) + "/P" + "?" + "P" + "=" + BuildSignedList(prefix, a, b, c, d, e);
}

std::string BuildSignedSFList(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e) {
    std::string prefix;
    {
        LinkPrefixes& prefixes = Prefixes();
        std::lock_guard<std::mutex> lock(prefixes.mutex);
        prefix = prefixes.sf;
    }
    return BuildSignedList(prefix, a, b, c, d, e);
}

std::string BuildSignedSFLink(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e,
                              std::string_view baseAddress) {
    return std::string(baseAddress) + "/SF" + "?" + "P" + "=" + BuildSignedSFList(a, b, c, d, e);
}

} // namespace oxbrow
