/*
 * Tests the date conversions against known day numbers, then by encoding fields and decoding them
 * again. Decoded gathers the seven output fields so that a result can be compared and printed as
 * one value. The edges covered include leap days, month ends, the limits of years 1 and 9999, and
 * the days around 1899-12-30, where the sign changes. The clock test replaces state shared by the
 * whole process and puts the system clock back before it ends.
 */
#include "Commun/DateTime.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"

namespace oxbrow {

namespace {

// Fields stand in the argument order of EncodeDateTime, so a braced list reads as a date followed
// by a time. The defaulted comparison covers all seven.
struct Decoded {
    uint16_t year, month, day, hour, min, sec, msec;
    bool operator==(const Decoded&) const = default;
};

Decoded DecodeAll(TDateTime value) {
    Decoded d{};
    DecodeDateTime(value, d.year, d.month, d.day, d.hour, d.min, d.sec, d.msec);
    return d;
}

// Lets a failed EXPECT_EQ show the date fields in readable form.
std::ostream& operator<<(std::ostream& os, const Decoded& d) {
    return os << d.year << "-" << d.month << "-" << d.day << " " << d.hour << ":" << d.min << ":" << d.sec
              << "." << d.msec;
}

} // namespace

TEST(DateTime, EncodeDateCountsDaysFrom18991230) {
    struct Case {
        int year, month, day;
        double value;
    };
    // 1900-03-01 is 61 because 1900 has no leap day: 2 + 31 + 28. The first and last supported
    // days are here too.
    const Case cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 29, -1},  {1900, 1, 1, 2},
        {1900, 3, 1, 61},    {2000, 1, 1, 36526}, {2024, 2, 29, 45351},
        {2024, 3, 1, 45352}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        // Exact comparison works because whole day numbers of this size are represented exactly in
        // a double.
        EXPECT_EQ(c.value, EncodeDate(c.year, c.month, c.day)) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(DateTime, InvalidDatesAndTimesAreRefused) {
    // 1900 is divisible by 100 but not by 400, so its 29 February is refused; years 0 and 10000
    // lie just outside the range.
    for (auto [y, m, d] : {std::tuple{2023, 2, 29},
                           {1900, 2, 29},
                           {0, 1, 1},
                           {10000, 1, 1},
                           {2024, 13, 1},
                           {2024, 0, 1},
                           {2024, 4, 31},
                           {2024, 1, 0}}) {
        // An arbitrary starting value, which shows that a refused call leaves its output alone.
        TDateTime date = 7;
        EXPECT_FALSE(TryEncodeDate(y, m, d, date));
        EXPECT_EQ(7, date);
        try {
            EncodeDate(y, m, d);
            // Reached only when nothing was thrown. The explicit try block is there to check the
            // message as well as the type.
            ADD_FAILURE() << y << "-" << m << "-" << d;
        } catch (const EConvertError& e) {
            EXPECT_STREQ("Invalid argument to date encode", e.what());
        }
    }
    // The upper limits are exclusive: each of the first four cases has one field exactly at its
    // limit.
    for (auto [h, n, s, ms] :
         {std::tuple{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}}) {
        try {
            EncodeTime(h, n, s, ms);
            ADD_FAILURE() << h << ":" << n << ":" << s << "." << ms;
        } catch (const EConvertError& e) {
            EXPECT_STREQ("Invalid argument to time encode", e.what());
        }
    }
    EXPECT_THROW(EncodeDateTime(2023, 2, 29, 0, 0, 0, 0), EConvertError);
}

TEST(DateTime, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    // A century year not divisible by 400 is a common year, unlike 2000 above.
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(29, DaysInMonth(2024, 2));
    EXPECT_EQ(28, DaysInMonth(1900, 2));
    EXPECT_EQ(31, DaysInMonth(2023, 12));
    EXPECT_EQ(30, DaysInMonth(2023, 4));
    EXPECT_EQ(0, DaysInMonth(2023, 13));
}

TEST(DateTime, EncodeTimeIsTheFractionOfTheDay) {
    // These times are binary fractions, so exact equality holds without a tolerance.
    EXPECT_EQ(0.5, EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(0.25, EncodeTime(6, 0, 0, 0));
    EXPECT_EQ(0.0, EncodeTime(0, 0, 0, 0));
    EXPECT_EQ(45351.75, EncodeDateTime(2024, 2, 29, 18, 0, 0, 0));
    // Before 1899-12-30 the time of day still counts towards the day's end.
    EXPECT_EQ(-1.25, EncodeDateTime(1899, 12, 29, 6, 0, 0, 0));
}

TEST(DateTime, DecodeReadsBackWhatEncodeWrote) {
    // 2000-12-31 ends a 400-year cycle and so takes both correction branches of DecodeDate. The
    // case in year 1 is a single millisecond into the first supported day.
    const Decoded cases[] = {
        {1899, 12, 30, 0, 0, 0, 0},     {2024, 2, 29, 13, 45, 30, 123}, {1899, 12, 29, 6, 0, 0, 0},
        {1600, 2, 29, 12, 34, 56, 789}, {1, 1, 1, 0, 0, 0, 1},          {9999, 12, 31, 23, 59, 59, 999},
        {2000, 12, 31, 0, 0, 0, 500},   {1900, 3, 1, 23, 0, 0, 0},
    };
    for (const Decoded& c : cases) {
        const TDateTime value = EncodeDateTime(c.year, c.month, c.day, c.hour, c.min, c.sec, c.msec);
        // A time such as 12:34:56.789 has no exact binary fraction; the rounding to milliseconds
        // in decoding absorbs the difference.
        EXPECT_EQ(c, DecodeAll(value));
    }
    // One whole day back plus a quarter day of time: 06:00 on the 29th, not 18:00.
    EXPECT_EQ((Decoded{1899, 12, 29, 6, 0, 0, 0}), DecodeAll(-1.25));
    // -0.5 and 0.5 are both noon of 1899-12-30: the whole part counts towards zero.
    EXPECT_EQ((Decoded{1899, 12, 30, 12, 0, 0, 0}), DecodeAll(-0.5));
    // Rounding to the millisecond may carry into the next day.
    EXPECT_EQ((Decoded{1899, 12, 31, 0, 0, 0, 0}), DecodeAll(0.9999999999));
    // Before 0001-01-01 there is no date.
    EXPECT_EQ((Decoded{0, 0, 0, 0, 0, 0, 0}), DecodeAll(-693594));
}

TEST(DateTime, EveryDayOfFourCenturiesRoundTrips) {
    // Advances together with d in the inner loop, so a skipped or repeated day number shows at
    // once. The range has negative and positive values, as it crosses 1899-12-30.
    int day = static_cast<int>(EncodeDate(1800, 1, 1));
    for (int year = 1800; year < 2200; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int d = 1; d <= DaysInMonth(year, month); ++d, ++day) {
                // ASSERT stops at the first mismatch; one wrong day would otherwise make a long
                // run of later days fail too.
                ASSERT_EQ(day, EncodeDate(year, month, d));
                uint16_t y, m, dd;
                DecodeDate(day, y, m, dd);
                ASSERT_EQ(year, y);
                ASSERT_EQ(month, m);
                ASSERT_EQ(d, dd);
            }
        }
    }
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
    EXPECT_EQ(7, DayOfWeek(0));                       // 1899-12-30 was a Saturday
    // Day 45351 + 693594 = 738945 leaves remainder 4 when divided by 7, and adding 1 gives 5.
    EXPECT_EQ(5, DayOfWeek(EncodeDate(2024, 2, 29))); // a Thursday
    EXPECT_EQ(1, DayOfWeek(EncodeDate(2024, 3, 3)));
}

TEST(DateTime, IncMonthKeepsTheDayWhereTheMonthHasItAndTheTimeOfDay) {
    struct Case {
        Decoded from;
        int months;
        Decoded to;
    };
    // The shift of -17 crosses a year boundary: May 2024 is month 24292, and 24275 is 2022 * 12 +
    // 11, December 2022. Month-end cases show the day being shortened.
    const Case cases[] = {
        {{2024, 1, 15, 13, 45, 30, 123}, 1, {2024, 2, 15, 13, 45, 30, 123}},
        {{2024, 1, 31, 8, 0, 0, 0}, 1, {2024, 2, 29, 8, 0, 0, 0}}, // leap year
        {{2023, 1, 31, 8, 0, 0, 0}, 1, {2023, 2, 28, 8, 0, 0, 0}},
        {{2024, 3, 31, 0, 0, 0, 0}, -1, {2024, 2, 29, 0, 0, 0, 0}},
        {{2024, 1, 15, 0, 0, 0, 0}, -1, {2023, 12, 15, 0, 0, 0, 0}},
        {{2024, 5, 10, 0, 0, 0, 0}, -17, {2022, 12, 10, 0, 0, 0, 0}},
        {{2024, 11, 30, 23, 59, 59, 999}, 3, {2025, 2, 28, 23, 59, 59, 999}},
        {{2024, 2, 29, 12, 0, 0, 0}, 12, {2025, 2, 28, 12, 0, 0, 0}},
        {{2024, 12, 31, 0, 0, 0, 0}, 0, {2024, 12, 31, 0, 0, 0, 0}},
        {{1899, 12, 29, 6, 0, 0, 0}, 1, {1900, 1, 29, 6, 0, 0, 0}},  // from before 1899-12-30
        {{1900, 1, 29, 6, 0, 0, 0}, -1, {1899, 12, 29, 6, 0, 0, 0}}, // to before it
    };
    for (const Case& c : cases) {
        const Decoded& f = c.from;
        const TDateTime value = EncodeDateTime(f.year, f.month, f.day, f.hour, f.min, f.sec, f.msec);
        // Comparing decoded fields checks to the millisecond, so tiny differences from taking the
        // fraction off and adding it back do not matter.
        EXPECT_EQ(c.to, DecodeAll(IncMonth(value, c.months))) << c.from << " + " << c.months;
    }
    // Start and result both lie before 1899-12-30: -31.25 becomes -1.25, with the quarter day
    // still subtracted.
    EXPECT_EQ(-1.25, IncMonth(EncodeDateTime(1899, 11, 29, 6, 0, 0, 0), 1));
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    // One month before January of year 1 falls in year 0, which is refused.
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 31), -1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(2024, 1, 1), INT64_MIN), EConvertError);
    // Adding this shift unlimited would overflow; IncMonth cuts it to 120000 months, which still
    // leads past year 9999.
    EXPECT_THROW(IncMonth(EncodeDate(2024, 1, 1), INT64_MAX), EConvertError);
}

TEST(DateTime, NowComesFromTheClock) {
    // A lambda without captures converts to the plain function pointer that SetNowClock takes.
    SetNowClock([] { return 45351.75; });
    EXPECT_EQ(45351.75, Now());
    EXPECT_EQ(45351, Date());
    EXPECT_EQ(0.75, Time());
    // The clock is global, so leaving the fixed one in place would affect any test that runs later
    // in the process.
    SetNowClock(nullptr);
    const TDateTime now = Now();
    // The real time is unknown here, so only wide bounds are checked; they require the machine's
    // clock to be set between 2020 and 2200.
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_LT(now, EncodeDate(2200, 1, 1));
}

} // namespace oxbrow
