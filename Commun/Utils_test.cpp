#include "Commun/Utils.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Commun/RunTimeText.h"

namespace oxbrow {

TEST(Utils, RoundToDecimalsTakesStoredHalvesAsHalves) {
    struct Case {
        int decimals;
        double value;
        double rounded;
    };
    const Case cases[] = {
        {2, 2.675, 2.68}, // stored as 2.67499999999999982...
        {2, 1.005, 1.01}, // stored as 1.00499999999999989...
        {2, -1.005, -1.01}, {2, 8.325, 8.33}, {1, 0.35, 0.4},     {3, 1.0005, 1.001},
        {0, 2.5, 3},                                           // ties go away from zero
        {0, -2.5, -3},      {0, 0.5, 1},      {-1, 1.25, 1.3}, // a negative count is taken as its absolute
                                                               // value
        {2, 1.004, 1.0},    {2, 1.234, 1.23}, {2, -1.236, -1.24}, {4, 12.0, 12.0},
        {0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rounded, RoundToDecimals(c.decimals, c.value)) << c.decimals << " " << c.value;
        EXPECT_EQ(c.rounded, RoundToDecimalsExt(c.decimals, c.value)) << c.decimals << " " << c.value;
    }
}

TEST(Utils, RoundToDecimalsLeavesInfinitiesAndNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(inf, RoundToDecimals(2, inf));
    EXPECT_EQ(-inf, RoundToDecimals(2, -inf));
    EXPECT_TRUE(std::isnan(RoundToDecimals(2, std::numeric_limits<double>::quiet_NaN())));
}

TEST(Utils, RoundingErrorsAndTheSafeForms) {
    // Too large to scale to an integer (whether the scaled value still fits a double or not):
    // invalid operation, which both safe forms absorb.
    for (const double value : {1e300, 1e307, -1e307, 1.7e308}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(RoundToDecimals(2, value), EInvalidOp);
        EXPECT_EQ(value, SafeRoundToDecimals(2, value));
        EXPECT_EQ(value, SafeRoundToDecimalsExt(2, value));
    }
    EXPECT_EQ(0.5, SafeRoundToDecimals(400, 0.5));
    // Scaling beyond even the extended range: overflow, which only the extended safe form absorbs.
    EXPECT_THROW(RoundToDecimals(5000, 1e300), EOverflow);
    EXPECT_THROW(SafeRoundToDecimals(5000, 1e300), EOverflow);
    EXPECT_EQ(1e300, SafeRoundToDecimalsExt(5000, 1e300));
    EXPECT_EQ(2.68, SafeRoundToDecimals(2, 2.675));
}

TEST(Utils, JoinPath) {
    struct Case {
        const char* first;
        const char* second;
        bool trailing;
        char separator;
        const char* joined;
    };
    const Case cases[] = {
        {"a\\", "\\b", false, '\\', "a\\b"}, {"a", "b", true, '/', "a/b/"},
        {"", "b", false, '\\', "b"},         {"a/", "b", false, '\\', "a/b"},
        {"a", "b", false, '\\', "a\\b"},     {"a", "/b", false, '\\', "a/b"},
        {"a/", "\\\\b", false, '/', "a/b"}, // every doubled separator collapses
        {"  ", "b", false, '/', "  b"},     // a blank first part gets no separator
        {"", "b", true, '/', "b/"},          {"a/", "", true, '\\', "a/"},
        {"a", "", false, '/', "a/"},         {"http://host", "path/", true, '/', "http://host/path/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.joined, JoinPath(c.first, c.second, c.trailing, c.separator))
            << c.first << " + " << c.second;
    }
}

TEST(Utils, SeparatorTests) {
    EXPECT_EQ("x/", AppendSeparator("x/", '\\'));
    EXPECT_EQ("x\\", AppendSeparator("x", '\\'));
    EXPECT_EQ("/", AppendSeparator("", '/'));
    EXPECT_TRUE(StartsWithSeparator("\\a"));
    EXPECT_TRUE(StartsWithSeparator("/a"));
    EXPECT_FALSE(StartsWithSeparator(""));
    EXPECT_TRUE(EndsWithSeparator("a/"));
    EXPECT_FALSE(EndsWithSeparator("a"));
}

} // namespace oxbrow
