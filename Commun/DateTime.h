#pragma once
// Dates and times as TDateTime: a double counting days from 1899-12-30 00:00, the fraction being
// the time of day. Before that day the whole part counts backwards while the fraction is still
// the time of day (-1.25 is 1899-12-29 06:00).
#include <cstdint>

namespace oxbrow {

using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = 24 * 60 * 60 * 1000;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month); // 0 for a month outside 1..12

// Years 1..9999. EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
// Date and time together (the time counts towards the day's end also before 1899-12-30).
// EConvertError "'y/m/d h:n:s.z' is not a valid date and time".
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

// The value is first rounded to the millisecond. A date before 0001-01-01 decodes as 0/0/0.
void DecodeDate(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime time, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);
void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& min, uint16_t& sec, uint16_t& msec);
int DayOfWeek(TDateTime date); // 1 Sunday .. 7 Saturday
// The date `months` calendar months later (earlier when negative): the same day, or the last day
// of the target month when that is shorter; the time of day kept. EConvertError "Invalid argument
// to date encode" when the result falls outside years 1..9999.
TDateTime IncMonth(TDateTime value, int64_t months);

// The local date and time, to the millisecond, from the current clock.
TDateTime Now();
TDateTime Date(); // today at 00:00
TDateTime Time(); // the time of day alone

// The clock behind Now, Date and Time; nullptr restores the system's local clock (tests set a fixed one).
using TNowClock = TDateTime (*)();
void SetNowClock(TNowClock clock);

} // namespace oxbrow
