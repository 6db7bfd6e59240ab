#pragma once
// Classes of a date question's analysis by period: the answers of a date range grouped by year,
// semester, quarter, month, week (Monday first, ISO 8601 numbers), day or hour. Each class is an
// analysis answer standing for a numeric class whose bounds are the period's first and last
// instant (date-time values, days from 1899-12-30 with a fraction), labelled with a short name.
//
// The periods of a range tile it at millisecond steps: a period's upper bound is the next
// period's start less one millisecond, so every instant lies in exactly one period.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Commun/DateTime.h"

namespace oxbrow {

class TModelObject;
class TObjectCollection;

enum TDatePeriodKind : uint8_t {
    dpkYear,
    dpkSemester,
    dpkQuarter,
    dpkMonth,
    dpkWeek,
    dpkDay,
    dpkHour,
};

// The label of the period of the kind that holds the date: "Year 2024", "2024: Semester 2",
// "2024 : Quarter 4", "2024-03", "2024 : Week 1", "2024-03-01", "2024-03-01  10h", the words in
// the calling thread's language with a capital first letter. Another kind gives "".
std::string GetDatePeriodLabel(uint8_t kind, TDateTime date);

// The date at midnight.
TDateTime DateOnly(TDateTime date);

// Makes one analysis answer that stands for a numeric class: the code and source id of the
// analysis question, the label, and the bounds. The item model installs the real one when the
// program starts (the analysis answer's numeric-class constructor); the caller owns what it
// returns. Installing gives the factory installed before (nullptr: none).
using TNumericClassAnswerFactory = std::unique_ptr<TModelObject> (*)(int32_t code,
                                                                     const std::string& sourceId,
                                                                     const std::string& name, double lower,
                                                                     double upper);
TNumericClassAnswerFactory SetNumericClassAnswerFactory(TNumericClassAnswerFactory factory);

// One period of a range: its first and last instant, its label and its key text.
struct TDatePeriod {
    TDateTime Start = 0;
    TDateTime Last = 0;
    std::string Label;
    std::string Key;
};

// The periods of the kind from the one holding firstDate to the one holding lastDate (lastDate
// taken 5 minutes later when both are equal), in order; none when lastDate's period comes before
// firstDate's, or for another kind. The key is the start written as date and time text in the
// process formats (the time left out at midnight).
std::vector<TDatePeriod> GetDatePeriods(uint8_t kind, TDateTime firstDate, TDateTime lastDate);

// Periods over one range beyond which GetDatePeriodsHolding builds only the periods that hold a
// date: as many as a cross tab shows rows before it warns.
inline constexpr size_t MaxDatePeriods = 2000;

// The periods of GetDatePeriods over the range when they are at most MaxDatePeriods; otherwise
// only those of them that hold one of the dates (in order, each once), so that one date far off
// (a mistyped year) gives one more period, not every period up to it.
std::vector<TDatePeriod> GetDatePeriodsHolding(uint8_t kind, TDateTime firstDate, TDateTime lastDate,
                                               const std::vector<TDateTime>& dates);

// The classes of GetDatePeriods as analysis answers under the periods' keys, made by the installed
// factory with the source id in decimal. The collection does not own the answers: the caller
// frees them and the collection. Raises Exception when no factory is installed.
std::unique_ptr<TObjectCollection> BuildDatePeriodAnswers(int32_t code, int32_t sourceId, uint8_t kind,
                                                          TDateTime firstDate, TDateTime lastDate);

} // namespace oxbrow
