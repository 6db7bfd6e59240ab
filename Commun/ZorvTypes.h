#pragma once
// Enumerations shared by the whole system. Both are stored and exchanged as their ordinal
// values, so the order of the enumerators never changes.
#include <cstdint>

namespace oxbrow {

// The operators that filters, survey logic, data views and quotas compare with.
enum TComparisonOperator : uint8_t {
    coEqual,                        // 0
    coDifferent,                    // 1
    GreaterThan,                    // 2
    LesserThan,                     // 3
    coContain,                      // 4
    coDoesNotContain,               // 5
    coContainAnyText,               // 6
    coDoesNotContainAnyText,        // 7
    coLesserThanNum,                // 8
    coLesserOrEqualThanNum,         // 9
    coGreaterThanNum,               // 10
    coGreaterOrEqualThanNum,        // 11
    coEqualNum,                     // 12
    coDifferentNum,                 // 13
    coContainAnyNum,                // 14
    coDoesNotContainAnyNum,         // 15
    coEqualVisitorABField,          // 16
    coDifferentVisitorABField,      // 17
    coContainVisitorABField,        // 18
    coDoesNotContainVisitorABField, // 19
    coContainedIN,                  // 20
    coContainedINVisitorABField,    // 21
    coNOTContainedIN,               // 22
    coNOTContainedINVisitorABField, // 23
    coFakeBetweenNumIN,             // 24
    coFakeBetweenNumEX,             // 25
    coLessThanXDay,                 // 26
    coMoreThanXDay,                 // 27
    coCurrentDay,                   // 28
    coCurrentWeek,                  // 29
    coCurrentMonth,                 // 30
    coCurrentYear,                  // 31
    coCurrentTrimester,             // 32
    coCurrentSemester,              // 33
    coLessThanXMonth,               // 34
    coUndefined                     // 35, always last
};

// Number of comparison operators (coEqual .. coUndefined).
inline constexpr int ComparisonOperatorCount = static_cast<int>(coUndefined) + 1;

// The personal-data class of a field.
enum TPersonalDataType : uint8_t {
    pdtImpersonal, // 0
    pdtPersonal    // 1
};

} // namespace oxbrow
