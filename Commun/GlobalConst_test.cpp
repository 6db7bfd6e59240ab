/*
 * Pins the results of the number helpers, the compact and "/" dates, the process date formats and
 * the signed links. Most tests compare fixed inputs with literal results, with tables for the many
 * unreadable dates. The date formats and link prefixes are process-wide, so the tests that change
 * them finish with them back at their defaults.
 */
#include "Commun/GlobalConst.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"

namespace oxbrow {
namespace {

TEST(GlobalConstTest, VersionAndNumberHelpers) {
    EXPECT_EQ(CurrentVersionNumber(), 1403);
    EXPECT_EQ(VersionTextToNumber("14.0.3"), 1403);
    EXPECT_THROW(VersionTextToNumber("14.x"), EConvertError);
    // 999 and 1000 are the two sides of the limit, so a change from > to >= would show here.
    EXPECT_TRUE(HasThousandOffset(1000));
    EXPECT_FALSE(HasThousandOffset(999));
    EXPECT_EQ(RemoveThousandOffset(1000), 0);
    EXPECT_EQ(RemoveThousandOffset(999), 999);
    EXPECT_EQ(TwoDigitText(7), "07");
    EXPECT_EQ(TwoDigitText(12), "12");
}

TEST(CompactDateTest, RoundTripAndDisplay) {
    const TDateTime value = EncodeDateTime(2024, 3, 15, 9, 5, 0, 0);
    // The 42 seconds are lost in the compact form, which is why the value read back is compared
    // with 09:05:00.
    EXPECT_EQ(DateTimeToCompact(EncodeDateTime(2024, 3, 15, 9, 5, 42, 0)), "202403150905");
    EXPECT_DOUBLE_EQ(CompactToDateTime("202403150905"), value);
    EXPECT_DOUBLE_EQ(FastCompactToDateTime("202403150905"), value);
    EXPECT_EQ(CompactToDisplay("202403150905"), "15/03/2024 09:05:00");
    EXPECT_EQ(CompactToDisplayW(true, "202403150905"), u"15/03/2024 09:05:00");
    EXPECT_EQ(CompactToDisplayW(false, "202403150905"), u"-");
    // Zero is 30 December 1899 at midnight, the very text that NoCompactDate holds.
    EXPECT_EQ(DateTimeToCompact(0), "189912300000");
}

// Both readers must agree on every text here, although one goes through StrToInt and the other
// through a digit table. A case added for one is checked on the other too.
TEST(CompactDateTest, UnreadableTextsGiveNoDate) {
    struct Case {
        const char* text;
    } cases[] = {
        {""},             // no date
        {"189912300000"}, // no date
        {"2024031509ab"}, // letters
        {"202402300905"}, // 30 February
        {"202413010905"}, // month 13
        {"202403152405"}, // hour 24
        {"20240315"},     // too short
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompactToDateTime(c.text), 0) << c.text;
        EXPECT_EQ(FastCompactToDateTime(c.text), 0) << c.text;
    }
    // The display tells no date, shown as "-", from a text that is too short, shown as empty.
    EXPECT_EQ(CompactToDisplay(""), "-");
    EXPECT_EQ(CompactToDisplay("189912300000"), "-");
    EXPECT_EQ(CompactToDisplay("2024"), "");
}

// 5 March is used because day and month are both below 13: swapped, they would still form a valid
// date and only the text reveals the order.
TEST(DateFormatTest, DateToStringInBothOrders) {
    const TDateTime date = EncodeDate(2024, 3, 5);
    EXPECT_EQ(DateToString("jj/mm/aaaa", date), u"05/03/2024");
    EXPECT_EQ(DateToString("dd/mm/yyyy", date), u"05/03/2024");
    EXPECT_EQ(DateToString("mm/dd/yyyy", date), u"03/05/2024");
    EXPECT_EQ(DateToString("mm/jj/aaaa", date), u"03/05/2024");
    try {
        // The message is compared as well as the type, since Exception is the general class and
        // other failures derive from it.
        DateToString("yyyy-mm-dd", date);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Date Format in GlobalConst.DateToString");
    }
}

TEST(DateFormatTest, CheckDateFormatTable) {
    // A date that no case yields, so an output left alone can be told from one that was set to
    // zero.
    const TDateTime unchanged = -12345;
    struct Case {
        const char* text;
        const char* format;
        bool ok;
        TDateTime date; // the date read, or unchanged
    } cases[] = {
        {"15/03/2024", "jj/mm/aaaa", true, EncodeDate(2024, 3, 15)},
        {"03/15/2024", "mm/dd/yyyy", true, EncodeDate(2024, 3, 15)},
        {"02/29/2024", "mm/dd/yyyy", true, EncodeDate(2024, 2, 29)},
        {"29/02/2023", "jj/mm/aaaa", false, unchanged}, // no 29 February in 2023
        {"31/04/2024", "jj/mm/aaaa", false, unchanged}, // no 31 April
        {"1/2/24", "jj/mm/aaaa", false, unchanged},     // year shorter than four characters
        {"15/03", "jj/mm/aaaa", false, unchanged},      // fewer than three items
        {"aa/03/2024", "jj/mm/aaaa", false, unchanged},
        {"15/03/2024 10:30", "jj/mm/aaaa", true, EncodeDate(2024, 3, 15)},
        {"202403150905", "jj/mm/aaaa", true, EncodeDateTime(2024, 3, 15, 9, 5, 0, 0)},
        {"202403150905", "", true, EncodeDateTime(2024, 3, 15, 9, 5, 0, 0)},
        {"202402300905", "jj/mm/aaaa", false, unchanged}, // compact 30 February
        {"15/03/2024", "", false, unchanged},             // a "/" date needs an order
        {"", "jj/mm/aaaa", false, unchanged},
    };
    for (const Case& c : cases) {
        // Set again for each case, or a date read by an earlier one would hide a wrong write.
        TDateTime date = unchanged;
        EXPECT_EQ(CheckDateFormat(c.text, c.format, date), c.ok) << c.text << " " << c.format;
        EXPECT_DOUBLE_EQ(date, c.date) << c.text << " " << c.format;
    }
    TDateTime date = 0;
    try {
        // DateToString accepts "dd/mm/yyyy", but CheckDateFormat takes only "jj/mm/aaaa" for day
        // first and raises even though the text itself is readable.
        CheckDateFormat("15/03/2024", "dd/mm/yyyy", date);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Date Format in GlobalConst.CheckDateFormat");
    }
}

TEST(DateFormatTest, IsValidDate) {
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
    EXPECT_FALSE(IsValidDate(2023, 2, 29));
    // 1900 is divisible by 100 but not by 400, so it is no leap year, while 2000 is one.
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    // This pair pins that the upper year limit holds for February only.
    EXPECT_FALSE(IsValidDate(3000, 2, 10));
    EXPECT_TRUE(IsValidDate(3000, 3, 10));
    EXPECT_FALSE(IsValidDate(2024, 6, 31));
    EXPECT_TRUE(IsValidDate(2024, 7, 31));
    EXPECT_FALSE(IsValidDate(2024, 0, 1));
    EXPECT_FALSE(IsValidDate(2024, 1, 0));
}

TEST(DateFormatTest, ProcessDateFormats) {
    // Changes a field first, so that the test fails if the reset does nothing.
    ProcessDateFormats().ShortDateFormat = "yyyy-mm-dd";
    SetProcessDateFormats();
    const TDateFormats& f = ProcessDateFormats();
    EXPECT_EQ(f.DateSeparator, '/');
    EXPECT_EQ(f.ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(f.LongDateFormat, "dddd d MMMM yyyy");
    EXPECT_EQ(f.TimeSeparator, ':');
    EXPECT_EQ(f.TimeAMString, "");
    EXPECT_EQ(f.ShortTimeFormat, "hh:mm");
    EXPECT_EQ(f.LongTimeFormat, "hh:mm:ss");
}

TEST(SignedLinkTest, LinksCarryTheCheckOfTheirPrefix) {
    SetSignedLinkPrefixes("plinkprefixabcdef", "sfprefixabcde");
    // Check values computed independently: MD5 of "plinkprefixabcdef1z2z3z4z5" and of
    // "sfprefixabcde10z-20z30z40z50", first ten hexadecimal digits.
    EXPECT_EQ(BuildSignedPLink(1, 2, 3, 4, "https://host/app", 5),
              "https://host/app/P?P=1z2z3z4z5zF55B4B4160");
    // The negative number keeps its minus sign both in the list and in the text that is hashed.
    EXPECT_EQ(BuildSignedSFList(10, -20, 30, 40, 50), "10z-20z30z40z50z922444E307");
    EXPECT_EQ(BuildSignedSFLink(10, -20, 30, 40, 50, "https://host"),
              "https://host/SF?P=10z-20z30z40z50z922444E307");
    // Puts the shared prefixes back to empty so that they do not carry over into other tests.
    SetSignedLinkPrefixes("", "");
}

} // namespace
} // namespace oxbrow
