/*
 * Checks that a derived exception is caught as the general class with its message intact.
 */
#include "Commun/Exception.h"

#include <gtest/gtest.h>

namespace oxbrow {

TEST(Exception, CarriesItsMessageAndDerivesFromTheGeneralClass) {
    try {
        throw EReadError("bad value");
    } catch (const Exception& e) {
        EXPECT_STREQ("bad value", e.what());
    }
}

} // namespace oxbrow
