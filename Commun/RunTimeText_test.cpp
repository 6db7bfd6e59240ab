/*
 * Checks the number and text functions against fixed inputs and expected results, with tables
 * where many cases share one call. The refusal tests compare the whole exception message, then
 * check that the Def forms give the fallback and that the Try forms leave the caller's variable
 * alone. The decimal separator is state shared by the process, so the test that changes it does so
 * through a scope object, and the other float tests count on "." being in force.
 */
#include "Commun/RunTimeText.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace oxbrow {

namespace {

// Sets the process-wide decimal separator for one test and puts "." back afterwards.
class DecimalSeparatorScope {
public:
    // The former separator is not saved: the end of the scope writes ".", so an inner scope would
    // also end the setting of an outer one.
    explicit DecimalSeparatorScope(char separator) { FormatSettings().DecimalSeparator = separator; }
    // Runs even when an exception leaves the test, so later tests in the same process find "."
    // again.
    ~DecimalSeparatorScope() { FormatSettings().DecimalSeparator = '.'; }
};

} // namespace

TEST(RunTimeText, SettingsStartWithPointAndBlank) {
    EXPECT_EQ('.', FormatSettings().DecimalSeparator);
    EXPECT_EQ(' ', FormatSettings().ThousandSeparator);
}

TEST(RunTimeText, FloatToStrGeneralFormat) {
    struct Case {
        double value;
        const char* text;
    };
    // The notation follows from the rounded value: 999999999999999.9 has exponent 14, but rounding
    // to 15 digits carries it to 1 with exponent 15, which is past the fixed range and gives
    // "1E15".
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1, "-1"},
        {100, "100"},
        {0.5, "0.5"},
        {-1.5, "-1.5"},
        {123.456, "123.456"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e14, "100000000000000"},
        {999999999999999.0, "999999999999999"},
        {9999999999999998.0, "1E16"}, // rounds up to 15 digits of 9 and carries
        {999999999999999.9, "1E15"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-2.5e100, "-2.5E100"},
        {123456789012345678.0, "1.23456789012346E17"},
        {9007199254740993.0, "9.00719925474099E15"},
        {0.0001, "0.0001"}, // fixed down to an exponent of -4
        {0.000123, "0.000123"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {-1.2345678901234567e-5, "-1.23456789012346E-5"},
        {1234567890123.125, "1234567890123.13"}, // an exact tie at the 16th digit goes up
        {-1234567890123.125, "-1234567890123.13"},
        // Stored as 0.15469124889506249975...: taken to 18 digits first (...062500), so it rounds up.
        {0.1546912488950625, "0.154691248895063"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const Case& c : cases) {
        // FloatToStr returns a std::string, so this compares characters and not pointers.
        EXPECT_EQ(c.text, FloatToStr(c.value)) << c.text;
    }
}

TEST(RunTimeText, FloatTextUsesTheSettingsSeparator) {
    DecimalSeparatorScope comma(',');
    EXPECT_EQ("1,5", FloatToStr(1.5));
    EXPECT_EQ("1,5E-7", FloatToStr(1.5e-7));
    EXPECT_DOUBLE_EQ(1.5, StrToFloat("1,5"));
    // The set separator replaces the point and does not merely join it, so "1.5" is refused while
    // the comma is in force.
    EXPECT_THROW(StrToFloat("1.5"), EConvertError);
}

TEST(RunTimeText, FloatTextReadsBackToTheSameFifteenDigits) {
    for (double value : {0.1 + 0.2, 1.0 / 3, -1.2345678901234567e-5, 6.02214076e23, 1e-300, 2.5}) {
        const std::string text = FloatToStr(value);
        // Compares texts, not values: 1.0 / 3 is written with 15 digits and reads back as a
        // slightly different double, yet that double must give the same text again.
        EXPECT_EQ(text, FloatToStr(StrToFloat(text)));
    }
}

TEST(RunTimeText, StrToIntReadsDecimalAndHexadecimal) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Decimal digits must fit the signed range, while hexadecimal digits fill the bit pattern:
    // "$FFFFFFFF" is -1, but 2147483648 is refused. A sign stands before the "$", as in "-$10".
    const Case cases[] = {
        {"0", 0},
        {"123", 123},
        {"-123", -123},
        {"+7", 7},
        {"007", 7},
        {"  42", 42}, // leading blanks are skipped
        {"$FF", 255},
        {"$ff", 255},
        {"0x1A", 26},
        {"-$10", -16},
        {"$FFFFFFFF", -1}, // hexadecimal fills all 32 bits
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value, StrToInt(c.text)) << c.text;
    }
}

TEST(RunTimeText, StrToIntRefusesWithItsMessage) {
    // Blanks are accepted only in front, and a tab does not count as one. "$100000000" needs 33
    // bits, and the two long decimals lie one step outside the range at either end.
    for (const char* text : {"", " ", "-", "$", "12 ", "1 2", "1.5", "1e3", "abc", "$1G", "$100000000",
                             "2147483648", "-2147483649", "\t1"}) {
        // Caught by hand because the message is checked too: it must quote the input unchanged,
        // blanks included.
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ("'" + std::string(text) + "' is not a valid integer value", e.what());
        }
    }
    // The explicit length makes the zero byte part of the text. As a plain C string it would end
    // after "12" and be accepted.
    EXPECT_THROW(StrToInt(std::string("12\0", 3)), EConvertError);
    EXPECT_EQ(-5, StrToIntDef("x", -5));
    EXPECT_EQ(8, StrToIntDef("8", -5));
    int32_t value = 3;
    EXPECT_FALSE(TryStrToInt("9999999999", value));
    EXPECT_EQ(3, value);
}

TEST(RunTimeText, StrToInt64CoversTheWholeRange) {
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), StrToInt64("9223372036854775807"));
    EXPECT_EQ(std::numeric_limits<int64_t>::min(), StrToInt64("-9223372036854775808"));
    EXPECT_EQ(-1, StrToInt64("$FFFFFFFFFFFFFFFF"));
    // 4294967296 is 2^32, the first value that a result cut to 32 bits would turn into 0.
    EXPECT_EQ(4294967296LL, StrToInt64("4294967296"));
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    // One digit more than the 16 that fill 64 bits, so it is refused instead of losing its top
    // bit.
    EXPECT_THROW(StrToInt64("$10000000000000000"), EConvertError);
    EXPECT_EQ(1, StrToInt64Def("1x", 1));
}

TEST(RunTimeText, StrToFloatAcceptsBlanksAndExponents) {
    struct Case {
        const char* text;
        double value;
    };
    // Digits may be absent on one side of the separator but not on both. A value too small for a
    // double becomes 0, as with "1E-400", while one too large is refused in the next test.
    const Case cases[] = {
        {"1.5", 1.5},
        {"  1.5  ", 1.5},
        {"-2", -2},
        {"+3.25", 3.25},
        {".5", 0.5},
        {"5.", 5},
        {"1E3", 1000},
        {"1e-3", 0.001},
        {"-1.5E+2", -150},
        {"0.1", 0.1},
        {"1E-400", 0},
        {"00012", 12},
        {"4.94065645841247E-324", std::numeric_limits<double>::denorm_min()},
    };
    for (const Case& c : cases) {
        // Exact equality, with no tolerance: "0.1" must give the very double that the compiler
        // makes of 0.1.
        EXPECT_EQ(c.value, StrToFloat(c.text)) << c.text;
    }
    // -0.0 and 0.0 compare equal, so the kept sign shows only in the sign bit.
    EXPECT_TRUE(std::signbit(StrToFloat("-0")));
}

TEST(RunTimeText, StrToFloatRefusesWithItsMessage) {
    // The texts that FloatToStr gives for infinities and not-a-number do not read back. "1 000"
    // fails although the blank is the thousand separator, and "1,5" fails because "." is in force.
    for (const char* text : {"",    " ",    ".",   "-",   "abc", "1,5",   "1.5x", "1E",    "1E+",  "E5",
                             "INF", "-INF", "NAN", "inf", "nan", "1E400", "0x10", "1 000", "1..2", "\t1"}) {
        try {
            StrToFloat(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ("'" + std::string(text) + "' is not a valid floating point value", e.what());
        }
    }
    EXPECT_EQ(2.5, StrToFloatDef("x", 2.5));
    double value = 7;
    EXPECT_FALSE(TryStrToFloat("1e999", value));
    // The 7 set before the call shows that a refused text does not touch the output.
    EXPECT_EQ(7, value);
}

TEST(RunTimeText, RoundTiesToEven) {
    struct Case {
        double value;
        int64_t rounded;
    };
    // At 4503599627370497 (2^52 + 1) doubles have no fractions left. Rounding by adding 0.5 and
    // cutting would go wrong here, because the sum itself rounds to 4503599627370498.
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999999, 2},
        {2.5000001, 3},
        {-2.5000001, -3},
        {0.0, 0},
        {4503599627370497.0, 4503599627370497},
        {-9223372036854775808.0, INT64_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rounded, Round(c.value)) << c.value;
    }
    // 2^63 is the first double above the Int64 range, whereas -2^63 in the table still fits.
    EXPECT_THROW(Round(9223372036854775808.0), EInvalidOp);
    EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(Round(std::numeric_limits<double>::infinity()), EInvalidOp);
}

TEST(RunTimeText, TrimRemovesControlsAndBlanksOnly) {
    EXPECT_EQ("a b", Trim("\t\r\n a b \x01\x1F "));
    EXPECT_EQ("a b \n", TrimLeft(" \ta b \n"));
    EXPECT_EQ(" \ta b", TrimRight(" \ta b \n"));
    // Where char is signed, code 160 is a negative number, so a signed comparison with 32 would
    // trim it.
    EXPECT_EQ("\xA0x\xA0", Trim("\xA0x\xA0")); // a no-break space (code 160) is kept
    EXPECT_EQ("", Trim(" \t "));
}

TEST(RunTimeText, CompareTextIgnoresAsciiCaseOnly) {
    EXPECT_EQ(0, CompareText("Hello", "hELLO"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("ab", "A"), 0);
    // The raw codes would order them the other way: 'a' is 97, '_' is 95 and 'A' is 65.
    EXPECT_LT(CompareText("a", "_"), 0); // letters compare as upper case: 'A' < '_'
    EXPECT_NE(0, CompareText("\xE9", "\xC9"));
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_EQ("ABC\xE9", UpperCase("abc\xE9"));
    EXPECT_EQ("abc\xC9", LowerCase("ABC\xC9"));
}

TEST(RunTimeText, IntToStr) {
    EXPECT_EQ("0", IntToStr(0));
    EXPECT_EQ("-42", IntToStr(-42));
    // The lowest value has no positive counterpart in int64_t, so its digits cannot come from
    // simply negating it.
    EXPECT_EQ("-9223372036854775808", IntToStr(INT64_MIN));
}

} // namespace oxbrow
