/*
 * Converts between calendar fields and a double that counts days from 1899-12-30. Encoding sums
 * the days of the complete years and months before a date and adds the time as a fraction of a
 * day. Decoding goes through DateTimeToTimeStamp, so dates, times and weekdays rest on the same
 * rounding to whole milliseconds. The Try functions report bad fields by returning false, and
 * their counterparts turn that into EConvertError. Now reads a replaceable clock, and Date and
 * Time take their part of what it returns.
 */
#include "Commun/DateTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr int64_t DateDelta = 693594;

// Row 1 is for leap years; columns count months from 0.
constexpr int MonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// A date-time as whole days from 0001-01-01 (day 1) and milliseconds of the day. The value is
// rounded to the millisecond first; before 1899-12-30 the whole days count towards zero and the
// milliseconds are those of the absolute fraction.
struct TTimeStamp {
    int64_t Date;
    int64_t Time;
};

// For example, -1.25 gives -108000000 ms, a magnitude of one day and 21600000 ms, hence Date
// 693593 and Time 06:00.
TTimeStamp DateTimeToTimeStamp(TDateTime value) {
    const int64_t ms = Round(value * MSecsPerDay);
    if (ms < 0) {
        // Dividing the magnitude keeps the remainder positive; the remainder of a negative number
        // would be negative too.
        const int64_t magnitude = -ms;
        return {DateDelta - magnitude / MSecsPerDay, magnitude % MSecsPerDay};
    }
    return {DateDelta + ms / MSecsPerDay, ms % MSecsPerDay};
}

TDateTime SystemNow() {
    using namespace std::chrono;
    // One reading supplies both the seconds and the milliseconds, so they belong to the same
    // instant.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto msec = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0. A leap second can arrive as 60, which
    // EncodeDateTime would refuse, so it is held at 59.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(msec < 0 ? 0 : msec));
}

// Null selects SystemNow. Being atomic, it can be replaced while another thread calls Now.
std::atomic<TNowClock> NowClock{nullptr};

} // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) {
        return 0;
    }
    return MonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    // On refusal the output keeps its old value.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return false;
    }
    const int* table = MonthDays[IsLeapYear(year) ? 1 : 0];
    int64_t days = day;
    for (int m = 1; m < month; ++m) {
        days += table[m - 1];
    }
    // Complete years before this one, with their leap days. For 1900-01-01, y is 1899: 693135 +
    // 474 - 18 + 4 + 1 - 693594 = 2.
    const int64_t y = year - 1;
    date = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + days - DateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date)) {
        throw EConvertError("Invalid argument to date encode");
    }
    return date;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000) {
        return false;
    }
    // The sum is at most 86399999, which fits an int; the cast makes the division a floating-point
    // one.
    time = static_cast<double>(hour * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime time;
    if (!TryEncodeTime(hour, min, sec, msec, time)) {
        throw EConvertError("Invalid argument to time encode");
    }
    return time;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value) {
    TDateTime date;
    TDateTime time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time)) {
        return false;
    }
    // The time moves a negative date further from zero: day -1 at 06:00 is -1.25, whereas -0.75
    // would decode as 18:00 on the next day.
    value = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    TDateTime value;
    if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, value)) {
        const std::string text = IntToStr(year) + "/" + IntToStr(month) + "/" + IntToStr(day) + " " +
                                 IntToStr(hour) + ":" + IntToStr(min) + ":" + IntToStr(sec) + "." +
                                 IntToStr(msec);
        throw EConvertError("'" + text + "' is not a valid date and time");
    }
    return value;
}

void DecodeDate(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day) {
    int64_t t = DateTimeToTimeStamp(date).Date;
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    // Days in 1, 4, 100 and 400 years: 365, 1461, 36524 and 146097.
    constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    // From here the count is zero-based, so the divisions give complete periods.
    --t;
    int64_t y = 1 + (t / D400) * 400;
    t %= D400;
    int64_t i = t / D100;
    int64_t d = t % D100;
    // The last day of a 400-year cycle divides to a fifth century: for 2000-12-31 the rest is
    // 146096, and 146096 / 36524 is 4. It belongs to the fourth, so one century goes back into d.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    y += (d / D4) * 4;
    d %= D4;
    i = d / D1;
    d %= D1;
    // Likewise, 31 December of a leap year has d = 1460 within its four years, which would start a
    // fifth year.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    const int* table = MonthDays[IsLeapYear(static_cast<int>(y)) ? 1 : 0];
    int m = 0;
    while (d >= table[m]) {
        d -= table[m];
        ++m;
    }
    year = static_cast<uint16_t>(y);
    month = static_cast<uint16_t>(m + 1);
    day = static_cast<uint16_t>(d + 1);
}

void DecodeTime(TDateTime time, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
    const int64_t ms = DateTimeToTimeStamp(time).Time;
    hour = static_cast<uint16_t>(ms / 3600000);
    min = static_cast<uint16_t>(ms / 60000 % 60);
    sec = static_cast<uint16_t>(ms / 1000 % 60);
    msec = static_cast<uint16_t>(ms % 1000);
}

void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& min, uint16_t& sec, uint16_t& msec) {
    // Both calls round the same value, so a carry past midnight shows in the date and in the time.
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime date) {
    // Day 1 is a Monday and gives 2; 1899-12-30 is day 693594, remainder 6, and gives 7.
    return static_cast<int>(DateTimeToTimeStamp(date).Date % 7 + 1);
}

TDateTime IncMonth(TDateTime value, int64_t months) {
    uint16_t year, month, day;
    DecodeDate(value, year, month, day);
    // Any shift beyond the span of years 1..9999 gives a refused year; cut it there so that the
    // sum cannot overflow.
    constexpr int64_t MonthSpan = int64_t{10000} * 12;
    // Months are counted from year 0, with January as 0. One month before January 2024 is 24288 -
    // 1 = 24287, which splits into 2023 and 11, December.
    const int64_t total = int64_t{year} * 12 + (month - 1) + std::clamp(months, -MonthSpan, MonthSpan);
    int64_t newYear = total / 12;
    int64_t newMonth = total % 12;
    // Division truncates towards zero, so a negative total needs its month brought back to 0..11
    // and its year lowered.
    if (newMonth < 0) {
        newMonth += 12;
        --newYear;
    }
    // A year outside 1..9999 is brought to 0 or 10000, which EncodeDate refuses.
    const int y = static_cast<int>(std::clamp<int64_t>(newYear, 0, 10000));
    const int m = static_cast<int>(newMonth) + 1;
    // A value before 0001-01-01 decodes with day 0, so EncodeDate refuses it whatever the shift.
    const TDateTime date = EncodeDate(y, m, std::min<int>(day, DaysInMonth(y, m)));
    const TDateTime time = std::fabs(value - std::trunc(value));
    // The sign follows the new date, since the shift may cross 1899-12-30: 30.25 less one month
    // gives day -1 and so -1.25.
    return date >= 0 ? date + time : date - time;
}

TDateTime Now() {
    // Loaded once, so the pointer tested is the one called, even if SetNowClock runs in between.
    const TNowClock clock = NowClock.load();
    return clock ? clock() : SystemNow();
}

TDateTime Date() {
    uint16_t year, month, day;
    DecodeDate(Now(), year, month, day);
    return EncodeDate(year, month, day);
}

// Date and Time read the clock separately, so two calls around midnight can describe different
// days; a single Now gives both parts together.
TDateTime Time() {
    uint16_t hour, min, sec, msec;
    DecodeTime(Now(), hour, min, sec, msec);
    return EncodeTime(hour, min, sec, msec);
}

void SetNowClock(TNowClock clock) {
    NowClock.store(clock);
}

} // namespace oxbrow
