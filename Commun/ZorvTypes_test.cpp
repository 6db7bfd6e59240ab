/*
 * Pins the numeric values of the two shared enumerations, mostly at compile time, so that moving
 * an enumerator stops the build before stored numbers can change their meaning.
 */
#include "Commun/ZorvTypes.h"

#include <gtest/gtest.h>

namespace oxbrow {

// The operators are stored by ordinal: these positions may never move.
static_assert(sizeof(TComparisonOperator) == 1);
static_assert(coEqual == 0 && coDifferent == 1 && GreaterThan == 2 && LesserThan == 3);
static_assert(coLesserThanNum == 8 && coDoesNotContainAnyNum == 15 && coEqualVisitorABField == 16);
static_assert(coContainedIN == 20 && coNOTContainedINVisitorABField == 23 && coFakeBetweenNumEX == 25);
static_assert(coLessThanXDay == 26 && coCurrentDay == 28 && coCurrentSemester == 33);
// An enumerator inserted anywhere earlier pushes coUndefined past 35 and fails here.
static_assert(coLessThanXMonth == 34 && coUndefined == 35 && ComparisonOperatorCount == 36);
static_assert(pdtImpersonal == 0 && pdtPersonal == 1 && sizeof(TPersonalDataType) == 1);

TEST(ZorvTypes, OperatorsReadBackFromTheirStoredOrdinal) {
    const uint8_t stored = 27;
    EXPECT_EQ(coMoreThanXDay, static_cast<TComparisonOperator>(stored));
}

} // namespace oxbrow
