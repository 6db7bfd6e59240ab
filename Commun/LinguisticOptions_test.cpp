/*
 * Checks how a TLinguisticOptions turns stored dates, times and numbers into display text, and how
 * it is saved, read back and copied. Texts enter in one fixed form, day/month/year with a decimal
 * point, and the options decide order, separators, clock and rounding on the way out. Two kinds of
 * options are used: a preset, whose values replace the stored fields when a getter runs, and the
 * custom set DL 1, whose fields stay as set. Tests of the saved form therefore depend on whether a
 * getter has already been called.
 */
#include "Commun/LinguisticOptions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <thread>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/ResourceTexts.h"
#include "Commun/Stream.h"
#include "Commun/ThreadTexts.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

TLinguisticOptions WithPreset(uint8_t preset) {
    TLinguisticOptions options;
    options.SetLanguagePreset(preset);
    return options;
}

// A custom set: DL 1 with everything else at zero or empty.
TLinguisticOptions Custom() {
    // The encoded form is a star, the number of tags that follow, then the tags; here one tag.
    // Setters called on the result keep their effect because DL 1 has no preset to overwrite them.
    TLinguisticOptions options;
    LoadEncoded(Strs({"*", "1", "DL=1"}), options);
    return options;
}

// Day 5 and month 7 could each be either one, so a swapped order shows up in the result, and hour
// 14 tells the two clocks apart.
const char* const Afternoon = "05/07/2021 14:03:09";

} // namespace

TEST(LinguisticOptions, PresetsFormatDatesTimesAndNumbers) {
    struct Case {
        uint8_t preset;
        const char* dateTime; // FormatDate of Afternoon
        const char* date;     // FormatDate of its first 10 characters
        const char* morning;  // FormatTimeText of 09:30:00
        const char* pi;       // FormatNumberText of "3.14159" with ND
        const char* big;      // FormatNumberText of "-1234.5678" with 2 decimals
        const char* inputDate;
        const char* labels; // LanguageCode("xx")
    };
    // For preset 3 the month goes first and leading zeros go, so 05/07/2021 becomes 7/5/2021,
    // while hour 14 becomes 02 with PM: the hour keeps its zero.
    const Case cases[] = {
        {2, "05/07/2021 14:03:09", "05/07/2021", "09:30:00", "3,1", "-1234,57", "jj/mm/aaaa", "fr"},
        {3, "7/5/2021 02:03:09 PM", "7/5/2021", "09:30:00 AM", "3.1", "-1234.57", "mm/dd/yyyy", "en"},
        {4, "2021-07-05 14:03:09", "2021-07-05", "09:30:00", "3,1", "-1234,57", "jj/mm/aaaa", "fr"},
        {5, "05/07/2021 02:03:09 PM", "05/07/2021", "09:30:00 AM", "3.1", "-1234.57", "jj/mm/aaaa", "en"},
        {6, "05/07/2021 14:03:09", "05/07/2021", "09:30:00", "3.1", "-1234.57", "jj/mm/aaaa", "en"},
        {7, "05.07.2021 14:03:09", "05.07.2021", "09:30:00", "3,1", "-1234,57", "jj/mm/aaaa", "de"},
        {8, "05/07/2021 14:03:09", "05/07/2021", "09:30:00", "3,1", "-1234,57", "jj/mm/aaaa", "it"},
        // DL 0 takes the preset of the interface language, English here.
        {0, "7/5/2021 02:03:09 PM", "7/5/2021", "09:30:00 AM", "3.1", "-1234.57", "mm/dd/yyyy", "en"},
    };
    // The DL 0 row holds only under an English interface, so the test stops here under another one
    // rather than report misleading differences.
    ASSERT_EQ(InterfaceLanguageCode(), "en");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        const TLinguisticOptions options = WithPreset(c.preset);
        EXPECT_EQ(options.FormatDate(Afternoon), c.dateTime);
        // A text of just 10 characters has no time part, so neither a time nor the separator
        // before it is written.
        EXPECT_EQ(options.FormatDate("05/07/2021"), c.date);
        EXPECT_EQ(options.FormatTimeText("01/01/2000 09:30:00"), c.morning);
        // A decimal count of -1 means the options' own count, which is 1 in these presets: 3.14159
        // gives 3.1.
        EXPECT_EQ(options.FormatNumberText("3.14159", -1), c.pi);
        EXPECT_EQ(options.FormatNumberText("-1234.5678", 2), c.big);
        EXPECT_EQ(options.InputDateFormat(), c.inputDate);
        EXPECT_EQ(options.LanguageCode("xx"), c.labels);
        EXPECT_EQ(options.DecimalCount(), 1);
        // DL 0 still reads as 0 after the getters above have used the English values; the preset
        // it resolves to is not written back as the language.
        EXPECT_EQ(options.LanguagePreset(), c.preset);
        EXPECT_FALSE(options.TranslatedHeaders());
    }
}

// Hours above 12 lose 12, so 13 gives 01 and 23 gives 11. Midnight stays 00 with AM and noon stays
// 12 with PM.
TEST(LinguisticOptions, TwelveHourClock) {
    const TLinguisticOptions us = WithPreset(3);
    const struct {
        const char* hours;
        const char* expected;
    } cases[] = {
        {"00", "00:15:30 AM"}, {"11", "11:15:30 AM"}, {"12", "12:15:30 PM"},
        {"13", "01:15:30 PM"}, {"23", "11:15:30 PM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(us.FormatTimeText(std::string("31/12/1999 ") + c.hours + ":15:30"), c.expected) << c.hours;
    }
}

TEST(LinguisticOptions, CustomDateOrdersAndHourFormats) {
    TLinguisticOptions options = Custom();
    options.SetDateSeparator(4);
    // The position in the table is the DF value. Orders 0 to 7 pair a four-digit with a two-digit
    // year, 8 drops leading zeros, and 9 lies outside the known orders, so the text comes back
    // with its own slashes.
    const char* const orders[] = {"05-07-2021", "05-07-21",   "07-05-2021", "07-05-21", "2021-07-05",
                                  "21-07-05",   "2021-05-07", "21-05-07",   "7-5-2021", "05/07/2021"};
    for (uint8_t df = 0; df <= 9; ++df) {
        options.SetDateOrder(df);
        EXPECT_EQ(options.FormatDateTimeText("05/07/2021", false), orders[df]) << static_cast<int>(df);
    }
    options.SetDateOrder(0);
    options.SetDateSeparator(9); // outside the separator table: no separator
    EXPECT_EQ(options.FormatDate("05/07/2021"), "05072021");
    EXPECT_EQ(options.FormatDate("5/7/2021"), "5/7/2021"); // shorter than 10 characters

    options.SetHourSeparator(1);
    // With the 24-hour clock the hour stays 14 even in the formats that add PM. Formats 2 and 3
    // drop the seconds, and 4 is out of range, which returns the whole input, date included.
    options.SetHour24(1);
    const char* const hourFormats[] = {"14.03.09 PM", "14.03.09", "14.03 PM", "14.03", Afternoon};
    for (uint8_t hf = 0; hf <= 4; ++hf) {
        options.SetHourFormat(hf);
        EXPECT_EQ(options.FormatTimeText(Afternoon), hourFormats[hf]) << static_cast<int>(hf);
    }
    options.SetHourFormat(3);
    options.SetTimeSuffix(" h");
    options.SetDateTimeSeparator(" - ");
    options.SetDateSeparator(0);
    // Date, joining text, time and suffix are put together in that order; format 3 leaves out the
    // seconds, so 14:03:09 gives 14.03 before the suffix.
    EXPECT_EQ(options.FormatDate(Afternoon), "05/07/2021 - 14.03 h");
    // Hours that are not a number leave the text as it is.
    EXPECT_EQ(options.FormatTimeText("05/07/2021 ab:03:09"), "05/07/2021 ab:03:09");
    // A time without seconds does not have the expected length, so it is left alone: even its
    // colon is not replaced by the dot.
    EXPECT_EQ(options.FormatTimeText("05/07/2021 14:03"), "05/07/2021 14:03");
}

TEST(LinguisticOptions, NumberTexts) {
    const TLinguisticOptions french = WithPreset(2);
    const TLinguisticOptions us = WithPreset(3);
    EXPECT_EQ(french.FormatNumberText("abc", -1), "0");
    EXPECT_EQ(french.FormatNumberText("3,5", -1), "0"); // a decimal comma is not read
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67; the expected 2.68 needs rounding on the decimal digits.
    EXPECT_EQ(us.FormatNumberText("2.675", 2), "2.68");
    // Trailing blanks and line ends do not stop the number from being read, and a half goes up:
    // 12.25 gives 12.3, not the even 12.2.
    EXPECT_EQ(us.FormatNumberText("12.25 \r\n", 1), "12.3");
    // The decimal count is an upper limit: no zeros are added to reach it.
    EXPECT_EQ(us.FormatNumberText("7", 3), "7");
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(us.FormatNumberText("-0.04", 1), "0");
    EXPECT_EQ(french.FormatNumberText("1e20", 0), "1E20");
    // 1.5e-7 is 0.00000015, which has 8 decimals, so rounding to 10 keeps it whole. Exponents are
    // written with a capital E and no plus sign.
    EXPECT_EQ(french.FormatNumberText("1.5e-7", 10), "1,5E-7");
    // Scaling by ten to the tenth would give 1e310, beyond the largest double.
    EXPECT_EQ(us.FormatNumberText("1e300", 10), "1E300"); // cannot be rounded: written as read

    TLinguisticOptions custom = Custom();
    custom.SetNumberSeparator(4);
    EXPECT_EQ(custom.FormatNumberText("3.25", 2), "3-25");
    custom.SetNumberSeparator(3);
    EXPECT_EQ(custom.DecimalSeparator(), ",");
    custom.SetNumberSeparator(9); // outside the table: the decimal point stays
    EXPECT_EQ(custom.FormatNumberText("3.25", 2), "3.25");
    EXPECT_EQ(custom.DecimalSeparator(), ".");
}

TEST(LinguisticOptions, RoundValue) {
    const TLinguisticOptions french = WithPreset(2);
    EXPECT_DOUBLE_EQ(french.RoundValue(-1, 2.25), 2.3);
    EXPECT_DOUBLE_EQ(french.RoundValue(2, 2.675), 2.68);
    EXPECT_DOUBLE_EQ(french.RoundValue(10, DBL_MAX), DBL_MAX);
    // The first argument is the answer type: type 2 is rounded, here with the preset's single
    // decimal, while type 3 passes through unchanged.
    EXPECT_DOUBLE_EQ(RoundAnswerValue(2, french, -1, 0.25), 0.3);
    EXPECT_DOUBLE_EQ(RoundAnswerValue(3, french, -1, 0.25), 0.25);
}

TEST(LinguisticOptions, SavedFormBytesAndReadBack) {
    TLinguisticOptions custom = Custom();
    custom.SetNumberSeparator(3);
    custom.SetDecimalCount(2);
    custom.SetDateOrder(5);
    // Tags are written in alphabetical order and all 11 are present, even those at zero or empty.
    const TBytes expected = Strs(
        {"*", "11", "DF=5", "DL=1", "DS=0", "H2F=0", "HF=0", "HS=0", "IDF=", "LL=0", "ND=2", "NS=3", "TH=0"});
    EXPECT_EQ(WrittenEncoded(custom), expected);

    // Starting from another preset makes a field that the load failed to replace visible in the
    // checks below.
    TLinguisticOptions back = WithPreset(7);
    back.SetDateTimeSeparator("T");
    LoadEncoded(expected, back);
    EXPECT_EQ(back.LanguagePreset(), 1);
    EXPECT_EQ(back.NumberSeparator(), 3);
    EXPECT_EQ(back.DecimalCount(), 2);
    EXPECT_EQ(back.DateOrder(), 5);
    EXPECT_EQ(back.InputDateFormat(), "");
    EXPECT_EQ(back.DateTimeSeparator(), "T"); // not part of the saved form
    EXPECT_EQ(WrittenEncoded(back), expected);

    // A preset's fields are saved as they stand until a getter applies the preset.
    TLinguisticOptions german;
    // NS=1 and TH=-1 differ from what preset 7 holds, so the two saved forms show whether the
    // preset has been applied yet.
    LoadEncoded(Strs({"*", "3", "DL=7", "NS=1", "TH=-1"}), german);
    EXPECT_EQ(WrittenEncoded(german), Strs({"*", "11", "DF=0", "DL=7", "DS=0", "H2F=0", "HF=0", "HS=0",
                                            "IDF=", "LL=0", "ND=0", "NS=1", "TH=-1"}));
    // This one getter call replaces all preset fields, not just NS: TH goes from -1 to 0 and IDF
    // is filled. Calling it before the first comparison would break that comparison.
    EXPECT_EQ(german.NumberSeparator(), 3);
    EXPECT_EQ(WrittenEncoded(german), Strs({"*", "11", "DF=0", "DL=7", "DS=1", "H2F=1", "HF=1", "HS=2",
                                            "IDF=$jj/mm/aaaa", "LL=7", "ND=1", "NS=3", "TH=0"}));
}

TEST(LinguisticOptions, ReadingKeepsTheLowByteAndDefaultsAbsentTags) {
    TLinguisticOptions options = Custom();
    // These three values are not the defaults, so the checks after the load prove that absent tags
    // were reset.
    options.SetDecimalCount(4);
    options.SetInputDateFormat("mm/dd/yyyy");
    options.SetTranslatedHeaders(true);
    // 257 is 256 + 1 and 259 is 256 + 3, so the low bytes are 1 and 3.
    LoadEncoded(Strs({"*", "2", "DL=257", "NS=259"}), options);
    EXPECT_EQ(options.LanguagePreset(), 1);
    EXPECT_EQ(options.NumberSeparator(), 3);
    EXPECT_EQ(options.DecimalCount(), 0);
    EXPECT_EQ(options.InputDateFormat(), "");
    EXPECT_FALSE(options.TranslatedHeaders());

    // A value that does not read, wherever it stands, leaves every option as it was.
    const TBytes kept = WrittenEncoded(options);
    for (const char* bad : {"DL=x", "ND=x", "LL=x", "TH=x"}) {
        // The unreadable tag comes after valid IDF and NS values, so applying tags one at a time
        // would leave those two changed.
        EXPECT_THROW(LoadEncoded(Strs({"*", "3", "IDF=$dd", "NS=5", bad}), options), EConvertError) << bad;
        EXPECT_EQ(WrittenEncoded(options), kept) << bad;
    }
}

TEST(LinguisticOptions, CreationAndCopies) {
    ASSERT_EQ(InterfaceLanguageCode(), "en");
    const TLinguisticOptions fresh;
    EXPECT_EQ(fresh.LanguagePreset(), 0);
    // New options have DL 0 and so show the values of preset 3 under an English interface.
    EXPECT_EQ(fresh.DateOrder(), 8);
    EXPECT_EQ(fresh.Hour24(), 0);
    EXPECT_EQ(fresh.LabelLanguage(), 3);
    EXPECT_EQ(fresh.DateTimeSeparator(), " ");

    // Codes are matched in lower case only; an unknown one gives 0.
    EXPECT_EQ(TLinguisticOptions::InterfacePreset("fr"), 2);
    EXPECT_EQ(TLinguisticOptions::InterfacePreset("en"), 3);
    EXPECT_EQ(TLinguisticOptions::InterfacePreset("de"), 7);
    EXPECT_EQ(TLinguisticOptions::InterfacePreset("it"), 8);
    EXPECT_EQ(TLinguisticOptions::InterfacePreset("es"), 0);
    EXPECT_EQ(TLinguisticOptions::InterfacePreset("EN"), 0);

    // A copy takes the source's values through its getters: the preset's, not the stored ones.
    TLinguisticOptions source;
    LoadEncoded(Strs({"*", "2", "DL=2", "NS=1"}), source);
    source.SetTimeSuffix(" h");
    const auto copy = CloneLinguisticOptions(source);
    EXPECT_EQ(WrittenEncoded(*copy), Strs({"*", "11", "DF=0", "DL=2", "DS=0", "H2F=1", "HF=1", "HS=2",
                                           "IDF=$jj/mm/aaaa", "LL=2", "ND=1", "NS=3", "TH=0"}));
    EXPECT_EQ(copy->TimeSuffix(), ""); // reading the source applied its preset, which empties it

    // With DL 1 the getters return the stored fields, so the joining text and suffix survive
    // assignment, unlike the preset case above.
    TLinguisticOptions custom = Custom();
    custom.SetDateTimeSeparator("T");
    custom.SetTimeSuffix("!");
    custom.SetLabelLanguage(4);
    TLinguisticOptions assigned;
    assigned = custom;
    EXPECT_EQ(assigned.LanguagePreset(), 1);
    EXPECT_EQ(assigned.LabelLanguage(), 4);
    EXPECT_EQ(assigned.DateTimeSeparator(), "T");
    EXPECT_EQ(assigned.TimeSuffix(), "!");
}

TEST(LinguisticOptions, LabelLanguagesAndDecimalCounts) {
    TLinguisticOptions options = Custom();
    const char* const codes[] = {"en", "en", "fr", "en", "fr", "en", "en", "de", "it", "en"};
    for (uint8_t ll = 0; ll <= 9; ++ll) {
        options.SetLabelLanguage(ll);
        EXPECT_EQ(options.LanguageCode("en"), codes[ll]) << static_cast<int>(ll);
    }
    options.SetLabelLanguage(0);
    // Label language 0 returns the caller's code. The loop cannot show this, since the code it
    // passes is itself "en".
    EXPECT_EQ(options.LanguageCode("pt"), "pt");

    // Counts from 0 to 10 are accepted. Outside that range the second argument is used, and if
    // that is out of range too, as with -1 and 11, the result is 1.
    EXPECT_EQ(NormalizeDecimalCount(12, 3), 3);
    EXPECT_EQ(NormalizeDecimalCount(-1, 11), 1);
    EXPECT_EQ(NormalizeDecimalCount(0, 5), 0);
    EXPECT_EQ(NormalizeDecimalCount(10, 5), 10);
}

TEST(LinguisticOptions, ThreadLanguageFollowsTheLabelLanguage) {
    std::string filled;
    // The language is set and read inside the same worker, and the join comes before the check, so
    // the string is complete when compared.
    std::thread worker([&] {
        WithPreset(7).ApplyThreadLanguage();
        filled = CurrentThreadLanguage();
    });
    worker.join();
    EXPECT_EQ(filled, "de");
}

TEST(LinguisticOptions, AnswerValues) {
    const TLinguisticOptions german = WithPreset(7);
    EXPECT_EQ(FormatAnswerValue("3.14159", 2, german, 2), u"3,14");
    EXPECT_EQ(FormatAnswerValue(Afternoon, 3, german, -1), u"05.07.2021 14:03:09");
    // Type 4 is not a known answer type, so the error text replaces the value whatever it holds.
    EXPECT_EQ(FormatAnswerValue("x", 4, german, -1), u"#ERROR#");
    // An unmarked text is read in the code page, where the byte E9 is one letter; a marked one is
    // decoded as UTF-8, so three bytes give the single euro sign.
    EXPECT_EQ(FormatAnswerValue("caf\xE9", 1, german, -1), u"caf\u00E9");
    EXPECT_EQ(FormatAnswerValue(MarkUTF8("\xE2\x82\xAC"), 1, german, -1), u"\u20AC");
    // Values taken from wide texts come marked: numbers and dates read the same.
    EXPECT_EQ(FormatAnswerValue(MarkUTF8("3.14159"), 2, german, 2), u"3,14");
    EXPECT_EQ(FormatAnswerValue(MarkUTF8(Afternoon), 3, german, -1), u"05.07.2021 14:03:09");
}

} // namespace oxbrow
