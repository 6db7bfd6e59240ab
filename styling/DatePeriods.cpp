/*
 * Cuts a span between two date-times into calendar periods and names each one. Incoming values are
 * turned into whole milliseconds, moved to a period edge, stepped from one edge to the next, and
 * turned back into date-times only for the results. The same edge arithmetic serves the full list
 * of periods and the reduced list used for very long spans. Labels follow the calling thread's
 * language and keys follow the process date formats, so the same span can give different texts
 * under other settings. Building answers goes through one factory pointer shared by the whole
 * program, which must be installed beforehand.
 */
#include "styling/DatePeriods.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"

namespace oxbrow {

namespace {

// Instants are handled as whole milliseconds from 1899-12-30 00:00, so that period edges are
// exact.
using TMs = int64_t;
constexpr TMs MsPerDay = 86400000;
constexpr TMs MsPerHour = 3600000;

// Stays null until SetNumericClassAnswerFactory is called; BuildDatePeriodAnswers checks it before
// each use.
TNumericClassAnswerFactory gAnswerFactory = nullptr;

// Rounds down where plain C++ division rounds towards zero. One millisecond before day 0, -1 /
// 86400000 gives 0 with a remainder, so the quotient becomes -1 and the instant falls on the day
// before.
TMs FloorDiv(TMs a, TMs b) {
    TMs q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Before 30 December 1899 a date-time value counts its days back and its time forward: -1.25 is
// 29 December 1899 at 06:00.
TMs ToMs(TDateTime value) {
    if (value >= 0) {
        return std::llround(value * static_cast<double>(MsPerDay));
    }
    // For -1.25 the day is -1 and the time is 0.25 of a day, which gives -86400000 + 21600000 =
    // -64800000. Scaling -1.25 directly would land on 28 December at 18:00 instead.
    const double day = std::trunc(value);
    return static_cast<TMs>(day) * MsPerDay + std::llround((day - value) * static_cast<double>(MsPerDay));
}

TDateTime FromMs(TMs ms) {
    if (ms >= 0) {
        return static_cast<double>(ms) / static_cast<double>(MsPerDay);
    }
    // Reverses ToMs: -64800000 floors to day -1 with 21600000 ms left over, and the fraction is
    // subtracted to give -1.25 again.
    const TMs day = FloorDiv(ms, MsPerDay);
    const TMs time = ms - day * MsPerDay;
    return static_cast<double>(day) - static_cast<double>(time) / static_cast<double>(MsPerDay);
}

// An instant broken into calendar fields plus the running day count. The fields and DayNumber
// describe the same day, and TimeOfDay stays within 0 to 86399999, also before 1899.
struct TParts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    TMs DayNumber = 0; // days from 1899-12-30
    TMs TimeOfDay = 0; // milliseconds since midnight
};

TParts Split(TMs ms) {
    TParts parts;
    parts.DayNumber = FloorDiv(ms, MsPerDay);
    parts.TimeOfDay = ms - parts.DayNumber * MsPerDay;
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    // Only the whole day number is passed, so the backward-running fractions of negative dates
    // play no part here.
    DecodeDate(static_cast<double>(parts.DayNumber), year, month, day);
    parts.Year = year;
    parts.Month = month;
    parts.Day = day;
    return parts;
}

TMs DateMs(int year, int month, int day) {
    return ToMs(EncodeDate(year, month, day));
}

// The first of the month month0 months after January of the year (month0 may pass 11).
TMs MonthStart(int year, int month0) {
    // Month 12 of 2024 becomes 2024 + 1 and month 0 + 1, that is 1 January 2025, so callers can
    // add months without handling the year end.
    return DateMs(year + month0 / 12, month0 % 12 + 1, 1);
}

// Months per period for the kinds grouped by months.
int MonthsPer(uint8_t kind) {
    switch (kind) {
    case dpkYear:
        return 12;
    case dpkSemester:
        return 6;
    case dpkQuarter:
        return 3;
    default:
        return 1;
    }
}

// The first instant of the period of the kind that holds the instant.
TMs PeriodStart(uint8_t kind, TMs ms) {
    const TParts p = Split(ms);
    switch (kind) {
    case dpkYear:
    case dpkSemester:
    case dpkQuarter:
    case dpkMonth: {
        const int per = MonthsPer(kind);
        // The integer division drops the months already passed in the period: November in quarters
        // is (11 - 1) / 3 * 3 = 9, counted from zero, hence 1 October.
        return MonthStart(p.Year, (p.Month - 1) / per * per);
    }
    case dpkWeek: {
        // Gives 0 for Monday up to 6 for Sunday. Adding 7 keeps the sum positive when the
        // remainder is negative: day 0 gives 12 % 7 = 5 (Saturday) and day -1 gives 11 % 7 = 4
        // (Friday).
        const TMs fromMonday = ((p.DayNumber % 7) + 7 + 5) % 7; // day 0 was a Saturday
        return (p.DayNumber - fromMonday) * MsPerDay;
    }
    case dpkDay:
        return p.DayNumber * MsPerDay;
    default: // dpkHour
        // TimeOfDay is never negative, so this moves back to the full hour on dates before 1899 as
        // well.
        return ms - p.TimeOfDay % MsPerHour;
    }
}

// The first instant of the period after the one that starts at start.
TMs NextPeriodStart(uint8_t kind, TMs start) {
    switch (kind) {
    case dpkYear:
    case dpkSemester:
    case dpkQuarter:
    case dpkMonth: {
        const TParts p = Split(start);
        // Months vary in length, so the step is made on the calendar: the quarter starting in
        // October gives 9 + 3 = 12, which MonthStart turns into January of the next year.
        return MonthStart(p.Year, p.Month - 1 + MonthsPer(kind));
    }
    case dpkWeek:
        return start + 7 * MsPerDay;
    case dpkDay:
        return start + MsPerDay;
    default:
        return start + MsPerHour;
    }
}

// Pads on the left with zeros up to the width; a longer number is kept whole.
std::string Digits(int value, int width) {
    std::string text = IntToStr(value);
    while (static_cast<int>(text.size()) < width) {
        text.insert(text.begin(), '0');
    }
    return text;
}

std::string Capitalised(std::string word) {
    // Only a plain a to z is raised; a word starting with any other character comes back
    // unchanged.
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') {
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    }
    return word;
}

// The ISO 8601 week number of the day: the week whose Thursday lies in the year it is counted in.
int IsoWeekNumber(TMs dayNumber) {
    const TMs fromMonday = ((dayNumber % 7) + 7 + 5) % 7;
    // Moving to the Thursday of the same week settles the year. For Sunday 3 January 2021 it is 31
    // December 2020, 365 days after 1 January 2020, and 365 / 7 + 1 gives week 53.
    const TMs thursday = dayNumber - fromMonday + 3;
    const TParts t = Split(thursday * MsPerDay);
    const TMs firstOfYear = FloorDiv(DateMs(t.Year, 1, 1), MsPerDay);
    return static_cast<int>((thursday - firstOfYear) / 7 + 1);
}

// A date or time format of the process ("dd/mm/yyyy", "hh:nn:ss", ...) applied to the parts:
// d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz; "/" and ":" give the process separators;
// text in quotes is copied. An "m" right after an hour stands for minutes.
std::string FormatParts(const std::string& format, const TParts& p) {
    const TDateFormats& formats = ProcessDateFormats();
    const int hour = static_cast<int>(p.TimeOfDay / MsPerHour);
    const int minute = static_cast<int>(p.TimeOfDay / 60000 % 60);
    const int second = static_cast<int>(p.TimeOfDay / 1000 % 60);
    const int msec = static_cast<int>(p.TimeOfDay % 1000);
    std::string out;
    bool afterHour = false;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        size_t run = 1;
        // A run is made of identical characters, case included, so "Dd" counts as two separate
        // runs of one.
        while (i + run < format.size() && (format[i + run] == c)) {
            ++run;
        }
        switch (lower) {
        case 'd':
            out += run >= 2 ? Digits(p.Day, 2) : IntToStr(p.Day);
            break;
        case 'm':
            if (afterHour) {
                out += run >= 2 ? Digits(minute, 2) : IntToStr(minute);
            } else {
                out += run >= 2 ? Digits(p.Month, 2) : IntToStr(p.Month);
            }
            break;
        case 'y':
            // One or two letters give the year within its century, 24 for 2024; three or more give
            // at least four digits.
            out += run >= 3 ? Digits(p.Year, 4) : Digits(p.Year % 100, 2);
            break;
        case 'h':
            out += run >= 2 ? Digits(hour, 2) : IntToStr(hour);
            break;
        case 'n':
            out += run >= 2 ? Digits(minute, 2) : IntToStr(minute);
            break;
        case 's':
            out += run >= 2 ? Digits(second, 2) : IntToStr(second);
            break;
        case 'z':
            out += run >= 3 ? Digits(msec, 3) : IntToStr(msec);
            break;
        case '/':
            out.append(run, formats.DateSeparator);
            break;
        case ':':
            out.append(run, formats.TimeSeparator);
            break;
        case '"':
        case '\'': {
            // Text whose quote is never closed is copied up to the end of the format. The continue
            // skips the hour tracking below, so in h'h'mm the mm still means minutes.
            const size_t close = format.find(c, i + 1);
            const size_t end = close == std::string::npos ? format.size() : close;
            out += format.substr(i + 1, end - i - 1);
            i = end == format.size() ? end : end + 1;
            continue;
        }
        default:
            out.append(run, c);
            break;
        }
        if (lower == 'h') {
            afterHour = true;
        } else if (lower != ':' && lower != ' ' && lower != 'm') {
            afterHour = false;
        }
        i += run;
    }
    return out;
}

// The date-time text of the instant: the short date, and the long time unless it is midnight.
std::string DateTimeText(TMs ms) {
    const TParts p = Split(ms);
    const TDateFormats& formats = ProcessDateFormats();
    std::string text = FormatParts(formats.ShortDateFormat, p);
    // One millisecond past midnight is enough to add the time.
    if (p.TimeOfDay != 0) {
        text += " " + FormatParts(formats.LongTimeFormat, p);
    }
    return text;
}

} // namespace

std::string GetDatePeriodLabel(uint8_t kind, TDateTime date) {
    const TParts p = Split(ToMs(date));
    const std::string year = Digits(p.Year, 4);
    switch (kind) {
    case dpkYear:
        return "Year " + year;
    case dpkSemester:
        return year + ": " + Capitalised(ThreadPeriodName(1)) + (p.Month <= 6 ? " 1" : " 2");
    case dpkQuarter:
        return year + " : " + Capitalised(ThreadPeriodName(2)) + " " + IntToStr((p.Month - 1) / 3 + 1);
    case dpkMonth:
        return year + "-" + Digits(p.Month, 2);
    case dpkWeek:
        return year + " : " + Capitalised(ThreadPeriodName(4)) + " " + IntToStr(IsoWeekNumber(p.DayNumber));
    case dpkDay:
        return year + "-" + Digits(p.Month, 2) + "-" + Digits(p.Day, 2);
    case dpkHour:
        return year + "-" + Digits(p.Month, 2) + "-" + Digits(p.Day, 2) + "  " +
               Digits(static_cast<int>(p.TimeOfDay / MsPerHour), 2) + "h";
    default:
        return {};
    }
}

TDateTime DateOnly(TDateTime date) {
    // The time is dropped on the floored day number, so dates before 1899 go to the midnight that
    // begins their own day.
    return FromMs(Split(ToMs(date)).DayNumber * MsPerDay);
}

TNumericClassAnswerFactory SetNumericClassAnswerFactory(TNumericClassAnswerFactory factory) {
    // Handing back the previous factory lets a caller swap one in for a while and restore the old
    // one afterwards.
    return std::exchange(gAnswerFactory, factory);
}

std::vector<TDatePeriod> GetDatePeriods(uint8_t kind, TDateTime firstDate, TDateTime lastDate) {
    std::vector<TDatePeriod> periods;
    // Needed before any stepping, because PeriodStart and NextPeriodStart treat every unknown kind
    // as hours.
    if (kind > dpkHour) {
        return periods;
    }
    const TMs first = ToMs(firstDate);
    TMs last = ToMs(lastDate);
    // Compared after rounding, so values that fall on the same millisecond count as equal. The
    // added minutes can cross an edge: 31 December at 23:57 taken by year gives two periods.
    if (first == last) {
        last += 5 * 60000;
    }
    // The last millisecond of the final period. From 15 January to 3 March by month this is the
    // end of 31 March; the loop adds January, February and March, then stops as April's end lies
    // beyond it.
    const TMs end = NextPeriodStart(kind, PeriodStart(kind, last)) - 1;
    TMs start = PeriodStart(kind, first);
    TMs upper = NextPeriodStart(kind, start) - 1;
    while (upper <= end) {
        periods.push_back(
            {FromMs(start), FromMs(upper), GetDatePeriodLabel(kind, FromMs(start)), DateTimeText(start)});
        start = upper + 1;
        upper = NextPeriodStart(kind, start) - 1;
    }
    return periods;
}

std::vector<TDatePeriod> GetDatePeriodsHolding(uint8_t kind, TDateTime firstDate, TDateTime lastDate,
                                               const std::vector<TDateTime>& dates) {
    if (kind > dpkHour) {
        return {};
    }
    TMs last = ToMs(lastDate);
    if (ToMs(firstDate) == last) {
        // Must match the adjustment in GetDatePeriods, so that the count and the filter below work
        // on the same span it would build.
        last += 5 * 60000;
    }
    const TMs end = NextPeriodStart(kind, PeriodStart(kind, last)) - 1;
    const TMs begin = PeriodStart(kind, ToMs(firstDate));
    // Counted no further than the limit: the range alone may span millions of periods.
    size_t count = 0;
    for (TMs start = begin; NextPeriodStart(kind, start) - 1 <= end && count <= MaxDatePeriods;
         start = NextPeriodStart(kind, start)) {
        ++count;
    }
    // The count stops at MaxDatePeriods + 1, so reaching that value only means "too many". Within
    // the limit the dates are ignored and empty periods are included.
    if (count <= MaxDatePeriods) {
        return GetDatePeriods(kind, firstDate, lastDate);
    }
    std::vector<TMs> starts;
    starts.reserve(dates.size());
    for (const TDateTime date : dates) {
        const TMs start = PeriodStart(kind, ToMs(date));
        // Dates whose period lies outside the span are left out, as GetDatePeriods would not have
        // produced that period.
        if (start >= begin && NextPeriodStart(kind, start) - 1 <= end) {
            starts.push_back(start);
        }
    }
    // Sorting puts the result in time order and brings equal starts together, which std::unique
    // needs since it removes only neighbouring duplicates.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<TDatePeriod> periods;
    periods.reserve(starts.size());
    for (const TMs start : starts) {
        const TMs upper = NextPeriodStart(kind, start) - 1;
        periods.push_back(
            {FromMs(start), FromMs(upper), GetDatePeriodLabel(kind, FromMs(start)), DateTimeText(start)});
    }
    return periods;
}

std::unique_ptr<TObjectCollection> BuildDatePeriodAnswers(int32_t code, int32_t sourceId, uint8_t kind,
                                                          TDateTime firstDate, TDateTime lastDate) {
    if (gAnswerFactory == nullptr) {
        throw Exception("No analysis answer factory is installed for the date periods");
    }
    const std::vector<TDatePeriod> periods = GetDatePeriods(kind, firstDate, lastDate);
    const std::string source = IntToStr(sourceId);
    // Owns the answers while they are being made, so if the factory throws part way the earlier
    // ones are freed.
    std::vector<std::unique_ptr<TModelObject>> made;
    made.reserve(periods.size());
    for (const TDatePeriod& period : periods) {
        made.push_back(gAnswerFactory(code, source, period.Label, period.Start, period.Last));
    }
    auto answers = std::make_unique<TObjectCollection>(0, false, true, false);
    for (size_t i = 0; i < periods.size(); ++i) {
        // Both lists share the same index, so each answer goes in under the key of its own period.
        // Ownership is released here because the caller has to free the answers.
        answers->Add(periods[i].Key, made[i].release());
    }
    return answers;
}

} // namespace oxbrow
