/*
 * Checks the language and charset tables, the multilingual text with its two stored forms, and the
 * export of UTF-8 into a charset. The storage tests compare written output with hand-built bytes,
 * then load those bytes into a text that already has an entry, so that replacement and failure
 * both show. Several tests compare addresses rather than contents, because callers rely on getting
 * the entry's own list. The export tests go through the charset names and finish with the euro
 * placeholder that the Latin-1 route depends on.
 */
#include "Commun/Multilangues.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/Stream.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {

using namespace streambytes;

// Collection positions start at 0 but Index starts at 1, so the object at position 34 must carry
// Index 35. The casts rely on these collections holding only TLanguage and TCharSet objects
// respectively.
TEST(Multilangues, LanguageAndCharsetTables) {
    InitLanguageTables();
    const TObjectCollection& languages = LanguageTable();
    ASSERT_EQ(languages.Count(), 35);
    const auto* first = static_cast<const TLanguage*>(languages.ObjectAt(0));
    const auto* last = static_cast<const TLanguage*>(languages.ObjectAt(34));
    EXPECT_EQ(first->Index, 1);
    EXPECT_EQ(first->Code, "sq");
    EXPECT_EQ(first->Name, "Albanian");
    EXPECT_EQ(last->Index, 35);
    EXPECT_EQ(last->Code, "tr");
    EXPECT_EQ(languages.KeyAt(12), "fr");

    // Names follow the interface language, English here; codes compare exactly.
    EXPECT_EQ(LanguageNameOf("en"), "English");
    EXPECT_EQ(LanguageNameOf("no"), "Norwegian");
    EXPECT_EQ(LanguageNameOf("EN"), "");
    EXPECT_EQ(LanguageNameOf("xx"), "");

    const TObjectCollection& charsets = CharsetTable();
    ASSERT_EQ(charsets.Count(), 15);
    const auto* utf8 = static_cast<const TCharSet*>(charsets.ObjectAt(0));
    EXPECT_EQ(utf8->Name, "utf-8");
    EXPECT_EQ(utf8->Description, "Unicode, International - Asia");
    EXPECT_EQ(charsets.KeyAt(13), "Shift-JIS");
    EXPECT_EQ(static_cast<const TCharSet*>(charsets.ObjectAt(14))->Description, "Korean");
}

TEST(Multilangues, LanguagesKeepTheirOrderAndLookupsFallBack) {
    TMultiLingualText text;
    text.mSetStringList("fr", {"bonjour"});
    text.mSetStringList("en", {"hello", "world"});
    EXPECT_EQ(text.Languages(), (TStringList{"fr", "en"}));
    EXPECT_TRUE(text.HasLanguage("en"));
    EXPECT_FALSE(text.HasLanguage("EN"));

    // Starts at -1, which is none of the possible reports, so a call that failed to set it would
    // be noticed.
    int report = -1;
    const TStringList& asked = text.GetStringListWithFallbackEx("fr", "en", report);
    EXPECT_EQ(report, 0);
    EXPECT_EQ(&asked, &text.mGetStringList("fr")); // the entry's own list, not a copy

    const TStringList& fallback = text.GetStringListWithFallbackEx("de", "en", report);
    EXPECT_EQ(report, 1);
    EXPECT_EQ(&fallback, &text.mGetStringList("en"));

    // Neither "de" nor "it" is present, so the result must be the one shared list itself.
    // Comparing addresses tells it apart from some other list that merely happens to be empty.
    const TStringList& none = text.GetStringListWithFallbackEx("de", "it", report);
    EXPECT_EQ(report, 2);
    EXPECT_EQ(&none, &SharedEmptyLineList());
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(&text.GetStringListWithFallback("de", "it"), &SharedEmptyLineList());
}

// An absent code and an entry without lines behave differently: the first leaves the caller's
// "kept" alone, the second overwrites it with the empty text.
TEST(Multilangues, SingleTextAccess) {
    TMultiLingualText text;
    std::string result = "kept";
    text.mGetString("de", result);
    EXPECT_EQ(result, "kept");

    text.mSetStringList("it", {});
    text.mGetString("it", result);
    EXPECT_EQ(result, "");
    // Replacing the first line of an entry without lines fails and changes nothing.
    try {
        text.mSetString("it", "ciao");
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (0)");
    }
    // The entry for "it" is still there after the error, since an absent code would make
    // mGetStringList throw here.
    EXPECT_TRUE(text.mGetStringList("it").empty());

    text.mSetString("en", "first");
    text.mGetStringList("en").push_back("second"); // callers change the entry in place
    text.mSetString("en", "new first");
    EXPECT_EQ(text.mGetStringList("en"), (TStringList{"new first", "second"}));
    EXPECT_EQ(text.mGetString("en"), "new first");
    EXPECT_EQ(text.Languages(), (TStringList{"it", "en"})); // no second entry for "en"
}

TEST(Multilangues, MissingLanguageRaisesWithTheCode) {
    TMultiLingualText text;
    text.mSetString("fr", "x");
    try {
        text.mGetStringList("de");
        FAIL() << "no error";
    } catch (const ELanguageNotFound& e) {
        EXPECT_STREQ(e.what(), "de not found in TMultiLingualText.mGetStringList");
    }
}

// Each line is a hard case for a delimited text: a blank, an empty line, the separator, quotes, a
// line break inside a line, and an empty line at the end. A list with one empty line and a list
// with no lines must also stay distinct.
TEST(Multilangues, LinesAreCopiedWholeThroughTheirDelimitedText) {
    const TStringList awkward = {"a b", "", "x,y", "say \"hi\"", "line\r\nbreak", " ", ""};
    TMultiLingualText text;
    TStringList mine = awkward;
    text.mSetStringList("en", mine);
    mine.clear(); // the caller keeps its own list
    EXPECT_EQ(text.mGetStringList("en"), awkward);

    text.mSetStringList("fr", {""});
    text.mSetStringList("de", {});
    EXPECT_EQ(text.mGetStringList("fr"), TStringList{""});
    EXPECT_TRUE(text.mGetStringList("de").empty());

    const auto copy = text.Clone();
    EXPECT_EQ(copy->Languages(), (TStringList{"en", "fr", "de"}));
    EXPECT_EQ(copy->mGetStringList("en"), awkward);
    // Changing the clone must not reach the source, which shows that the lines were copied and not
    // shared.
    copy->mSetString("en", "changed");
    EXPECT_EQ(text.mGetString("en"), "a b");
}

// Only the end of a language's whole text is trimmed. In "en" the empty line and the tab line come
// after "a", so they vanish along with its two blanks. In "fr" the blank after " keep " survives
// because another line follows it.
TEST(Multilangues, TrimRightAllDropsTrailingBlanksAndLineEnds) {
    TMultiLingualText text;
    text.mSetStringList("en", {"a  ", "", "\t"});
    text.mSetStringList("fr", {" keep ", "b \t"});
    text.mSetStringList("de", {});
    text.TrimRightAll();
    EXPECT_EQ(text.mGetStringList("en"), TStringList{"a"});
    EXPECT_EQ(text.mGetStringList("fr"), (TStringList{" keep ", "b"}));
    EXPECT_TRUE(text.mGetStringList("de").empty());
}

TEST(Multilangues, TagFormBytesAndReadBack) {
    TMultiLingualText text;
    text.mSetStringList("en", {"a b", ""});
    // After the leading flag and marker values come the entry count 1, the code and the delimited
    // text. The comma at the end of that text stands for the second, empty line; without it the
    // list would come back with one line.
    const TBytes expected = Strs({"*", "1", "S=-1", "*", "1", "en", "$\"a b\","});
    EXPECT_EQ(WrittenEncoded(text), expected);

    TMultiLingualText back;
    back.mSetString("xx", "dropped");
    LoadEncoded(expected, back);
    EXPECT_EQ(back.Languages(), TStringList{"en"});
    EXPECT_EQ(back.mGetStringList("en"), (TStringList{"a b", ""}));

    // Characters that need escaping travel in the "&" coding.
    TMultiLingualText accented;
    accented.mSetString("fr", "\xE9t\xE9");
    // The first "&" selects the coding, and each byte 0xE9 is then written as its decimal value:
    // 233 between "&" and ";".
    EXPECT_EQ(WrittenEncoded(accented), Strs({"*", "1", "S=-1", "*", "1", "fr", "&&233;t&233;"}));
}

TEST(Multilangues, TagFormReadsTheOlderLayout) {
    // A coded count in place of "*", then coded codes and coded delimited texts.
    const TBytes older = Strs({"*", "1", "S=-1", "$2", "$fr", "$bonjour", "$en", "$hello,\"big world\""});
    TMultiLingualText text;
    LoadEncoded(older, text);
    EXPECT_EQ(text.Languages(), (TStringList{"fr", "en"}));
    EXPECT_EQ(text.mGetStringList("fr"), TStringList{"bonjour"});
    EXPECT_EQ(text.mGetStringList("en"), (TStringList{"hello", "big world"}));
}

// A flag of "0" says that no entries follow. The load must stop right there, leaving "next" for
// whoever reads after it, and must not clear the existing entry.
TEST(Multilangues, TagFormWithoutTheFlagReadsNothingMore) {
    TMultiLingualText text;
    text.mSetString("en", "stays");
    const TBytes bytes = Strs({"*", "0", "next"});
    LoadEncoded(bytes, text, [](TAnsiDecodeReader& reader) { EXPECT_EQ(reader.ReadPlainString(), "next"); });
    EXPECT_EQ(text.Languages(), TStringList{"en"});
    EXPECT_EQ(text.mGetString("en"), "stays");
}

// Entries may be replaced only once the whole input has been read. A count that is no number, one
// larger than the data, a negative one and a cut second entry must each throw with "en" still in
// place.
TEST(Multilangues, TagFormThatFailsKeepsTheEntries) {
    TMultiLingualText text;
    text.mSetString("en", "kept");
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "S=-1", "*", "two"}), text), EConvertError);
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "S=-1", "*", "99"}), text), EReadError);
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "S=-1", "*", "-1"}), text), EReadError);
    // Cut after the first entry.
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "S=-1", "*", "2", "fr", "$un", "de"}), text), EReadError);
    EXPECT_EQ(text.Languages(), TStringList{"en"});
    EXPECT_EQ(text.mGetString("en"), "kept");
}

TEST(Multilangues, BinaryFormBytesAndReadBack) {
    TMultiLingualText text;
    text.mSetStringList("en", {"a b", ""});
    // The line is the single code-page byte 0xE9 in memory, is written as the two UTF-8 bytes C3
    // A9, and must come back as 0xE9.
    text.mSetString("fr", "\xE9");
    // Count 2 as a 1-byte integer; the "fr" text is written as UTF-8 (type 20, 4-byte length).
    TBytes expected{2, 2};
    Raw(Raw(expected, Strs({"en", "\"a b\",", "fr"})), TBytes{20, 2, 0, 0, 0, 0xC3, 0xA9});
    EXPECT_EQ(WrittenBinary(text), expected);

    TMultiLingualText back;
    back.mSetString("xx", "dropped");
    LoadBinary(expected, back);
    EXPECT_EQ(back.Languages(), (TStringList{"en", "fr"}));
    EXPECT_EQ(back.mGetStringList("en"), (TStringList{"a b", ""}));
    EXPECT_EQ(back.mGetString("fr"), "\xE9");

    // Data that ends inside the entries fails and leaves the text as it was.
    TMultiLingualText cut;
    cut.mSetString("xx", "kept");
    // Announces two entries but stops after the code "fr", so the failure comes when one entry has
    // already been read completely.
    TBytes cutShort{2, 2};
    Raw(cutShort, Strs({"en", "x", "fr"}));
    EXPECT_THROW(LoadBinary(cutShort, cut), EReadError);
    EXPECT_EQ(cut.Languages(), TStringList{"xx"});
    EXPECT_EQ(cut.mGetString("xx"), "kept");
}

TEST(Multilangues, ExportToCharsets) {
    // This one text shows how the routes differ. For iso-8859-1 the curly quote turns into an
    // apostrophe and the euro sign into byte 0x80; for iso-8859-15 the quote becomes '?' and the
    // euro sign is that charset's own byte 0xA4.
    const std::string quoteEAcuteEuro = "\xE2\x80\x99\xC3\xA9\xE2\x82\xAC"; // ’ é €
    struct Case {
        const char* charset;
        std::string utf8;
        std::string expected;
    };
    // Some literals are split in two because a hex escape takes in as many hex digits as follow:
    // "\xFF" directly before "b" would be read as one longer escape. The utf-8 row ends in a byte
    // that is not UTF-8 and expects it back unchanged.
    const Case cases[] = {
        {"iso-8859-1", quoteEAcuteEuro, "'\xE9\x80"},
        {"iso-8859-1", "\xE2\x80\x98x\xE2\x80\x99", "'x'"},
        {"iso-8859-1", "\xE2\x80\x9Cq\xE2\x80\x9D", "?q?"},          // curly double quotes: not in Latin-1
        {"iso-8859-9", "\xC4\x9F\xC3\xA9\xE2\x82\xAC", "\xF0\xE9?"}, // ğ é, no euro sign in ISO-8859-9
        {"iso-8859-15", quoteEAcuteEuro, "?\xE9\xA4"},
        {"iso-8859-2",
         "a\xFF"
         "b\xC5\x82",
         "a?b\xB3"},                                   // a byte that is not UTF-8 becomes '?'
        {"WINDOWS-1251", "\xD0\x96\xC3\xA9", "\xC6?"}, // Ж é
        {"WINDOWS-1253", "\xE2\x82\xAC", "\x80"},
        {"GB2312", "\xE4\xB8\xAD", "\xD6\xD0"},                        // 中
        {"Shift-JIS", "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"}, // 日本
        {"euc-kr", "\xED\x95\x9C", "\xC7\xD1"},                        // 한
        {"utf-8", quoteEAcuteEuro + "\xFF", quoteEAcuteEuro + "\xFF"},
        {"iso-8859-1", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTF8StringToCharset(c.utf8, c.charset), c.expected) << c.charset << " " << c.utf8;
    }
}

TEST(Multilangues, ExportToAnUnknownCharsetFails) {
    // "ISO-8859-1" is the converter's spelling and not the table's, so it must be refused like an
    // unknown or empty name.
    for (const char* name : {"ISO-8859-1", "latin1", ""}) {
        try {
            UTF8StringToCharset("x", name);
            FAIL() << name;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Unexpected Charset (") + name + ") in Multilangues.UTF8StringToCharset");
        }
    }
}

// The placeholder has to pass through the charset conversion unaltered, hence letters and digits
// only. Doubling the prepared text checks that more than the first placeholder is restored.
TEST(Multilangues, EuroPlaceholderIsPlainAsciiAndComesBackAsByte128) {
    const std::string prepared = PrepareLatin1Export("1\xE2\x82\xAC");
    ASSERT_GT(prepared.size(), 1u);
    for (char c : prepared)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << prepared;
    EXPECT_EQ(RestoreEuroSign(prepared + prepared), "1\x80"
                                                    "1\x80");
    EXPECT_EQ(RestoreEuroSign("no euro"), "no euro");
}

} // namespace oxbrow
