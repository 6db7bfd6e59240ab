#include "Commun/CodePage.h"

#include <gtest/gtest.h>

namespace oxbrow {

namespace {

std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

} // namespace

TEST(CodePage, EveryByteRoundTripsThroughUtf8AndUtf16) {
    const std::string bytes = AllBytes();
    EXPECT_EQ(bytes, Utf8ToAnsi(AnsiToUtf8(bytes)));
    EXPECT_EQ(bytes, WideToAnsi(AnsiToWide(bytes)));
    EXPECT_EQ(bytes, WideToAnsi(Utf8ToWide(AnsiToUtf8(bytes))));
    EXPECT_EQ(AnsiToUtf8(bytes), WideToUtf8(AnsiToWide(bytes)));
    for (int b = 0; b < 256; ++b) { // one byte at a time too: no byte depends on its neighbours
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(one, Utf8ToAnsi(AnsiToUtf8(one))) << b;
        EXPECT_EQ(1u, AnsiToWide(one).size()) << b;
    }
}

TEST(CodePage, MapsBytesToTheirUnicodeCharacters) {
    struct Case {
        unsigned char byte;
        char16_t wide;
        const char* utf8;
    };
    const Case cases[] = {
        {0x41, u'A', "A"},          {0x80, 0x20AC, "\xE2\x82\xAC"}, // euro sign
        {0x81, 0x0081, "\xC2\x81"}, // the five undefined bytes keep their value
        {0x8D, 0x008D, "\xC2\x8D"}, {0x8F, 0x008F, "\xC2\x8F"},     {0x90, 0x0090, "\xC2\x90"},
        {0x9D, 0x009D, "\xC2\x9D"}, {0x92, 0x2019, "\xE2\x80\x99"}, // right single quotation mark
        {0x9F, 0x0178, "\xC5\xB8"}, {0xA0, 0x00A0, "\xC2\xA0"},     {0xE9, 0x00E9, "\xC3\xA9"},
        {0xFF, 0x00FF, "\xC3\xBF"},
    };
    for (const Case& c : cases) {
        const std::string ansi(1, static_cast<char>(c.byte));
        EXPECT_EQ(std::u16string(1, c.wide), AnsiToWide(ansi)) << int(c.byte);
        EXPECT_EQ(c.utf8, AnsiToUtf8(ansi)) << int(c.byte);
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ("a?b", WideToAnsi(u"a\u0100b"));
    EXPECT_EQ("a?b", WideToAnsi(u"a\U0001F600b")); // a surrogate pair is one character
    EXPECT_EQ("?", WideToAnsi(u"\u0080"));         // a control the code page does not hold
    EXPECT_EQ("\x80?", Utf8ToAnsi("\xE2\x82\xAC\xE4\xB8\xAD"));
}

TEST(CodePage, Utf8AndUtf16ConvertWithSurrogatesAndReplaceBadInput) {
    const std::string grin = "\xF0\x9F\x98\x80"; // U+1F600
    EXPECT_EQ(u"\U0001F600", Utf8ToWide(grin));
    EXPECT_EQ(grin, WideToUtf8(u"\U0001F600"));
    EXPECT_EQ(u"x\xFFFDy", Utf8ToWide("x\xC3y"));       // truncated sequence
    EXPECT_EQ(u"\xFFFD\xFFFD", Utf8ToWide("\xC0\xAF")); // overlong form: two bad bytes
    EXPECT_EQ(u"\xFFFD"
              u"a",
              Utf8ToWide("\xF0\x9F\x98"
                         "a"));                                                 // a cut-off run reads as one
    EXPECT_EQ("\xEF\xBF\xBD", WideToUtf8(std::u16string(1, char16_t(0xD800)))); // lone surrogate
}

TEST(CodePage, MarkerOperations) {
    const std::u16string wide = u"caf\u00E9 \u20AC \U0001F600";
    const std::string marked = WideToMarkedUTF8(wide);
    EXPECT_EQ("\x07"
              "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
              marked);
    EXPECT_EQ(wide, MarkedToWide(marked));
    EXPECT_EQ(marked.substr(1), MarkedToUTF8(marked));
    EXPECT_EQ(marked, MarkUTF8(MarkedToUTF8(marked)));
    EXPECT_EQ(marked.substr(1), StripUTF8Marker(marked));

    // Unmarked text is in the code page.
    EXPECT_EQ(u"caf\u00E9 \u20AC", MarkedToWide("caf\xE9 \x80"));
    EXPECT_EQ("caf\xC3\xA9", MarkedToUTF8("caf\xE9"));

    EXPECT_EQ(u"", MarkedToWide(""));
    EXPECT_EQ(u"", MarkedToWide("\x07"));
    EXPECT_EQ(u"", MarkedToWide("\x07"
                                "caf\xE9")); // not UTF-8 behind the marker
    EXPECT_EQ("", StripUTF8Marker(""));

    EXPECT_TRUE(HasUTF8Marker("abc\x07"));
    EXPECT_TRUE(HasUTF8Marker(marked));
    EXPECT_FALSE(HasUTF8Marker("abc"));
}

TEST(CodePage, ListsConvertEveryLineInOrder) {
    const TStringList lines = {"\x07"
                               "\xC3\xA9",
                               "\xE9", ""};
    EXPECT_EQ((TWideStringList{u"\u00E9", u"\u00E9", u""}), MarkedListToWideList(lines));
    EXPECT_EQ((TStringList{"\xC3\xA9", "\xC3\xA9", ""}), MarkedListToUTF8List(lines));
    EXPECT_EQ((TStringList{"\x07"
                           "a",
                           "\x07"}),
              UTF8ListToMarkedList({"a", ""}));
    EXPECT_EQ((TStringList{"\x07"
                           "\xC3\xA9",
                           "\x07"}),
              WideListToMarkedList({u"\u00E9", u""}));
}

TEST(CodePage, IsValidUTF8) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"caf\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true}, // U+10FFFF
        {"caf\xE9", false},         // code-page text
        {"\xC3", false},            // truncated
        {"\xF0\x9F\x98", false},
        {"\xC0\xAF", false},         // overlong "/"
        {"\xE0\x80\x80", false},     // overlong
        {"\xED\xA0\x80", false},     // encoded surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\x80", false},             // stray continuation byte
        {"\xFF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.valid, IsValidUTF8(c.text)) << c.text;
        if (c.valid) {
            EXPECT_EQ(c.text, WideToUtf8(Utf8ToWide(c.text)));
        } else {
            EXPECT_NE(c.text, WideToUtf8(Utf8ToWide(c.text)));
        }
    }
}

TEST(CodePage, MixedTextKeepsItsUtf8AndConvertsTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"Caf\xC3\xA9 \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"<title>\xC3\xA9t\xC3\xA9</title><img alt=\"\xE9t\xE9\">",
         "<title>\xC3\xA9t\xC3\xA9</title><img alt=\"\xC3\xA9t\xC3\xA9\">"},
        {"\x80\xA9", "\xE2\x82\xAC\xC2\xA9"},             // continuation bytes alone
        {"a\xE2\x82", "a\xC3\xA2\xE2\x80\x9A"},           // a sequence cut off by the end
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // a surrogate is not UTF-8
        {"", ""},
    };
    for (const auto& [mixed, utf8] : cases)
        EXPECT_EQ(MixedAnsiToUtf8(mixed), utf8) << mixed;
}

TEST(CodePage, Utf8SequenceLengthAtAPosition) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE9\xE2\x82";
    struct Case {
        size_t pos;
        size_t length;
    };
    const Case cases[] = {
        {0, 1},  {1, 2},  {2, 0},  // a continuation byte starts nothing
        {3, 3},  {6, 4},  {10, 0}, // code-page byte
        {11, 0},                   // cut off by the end
        {13, 0}, {99, 0},          // at or past the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.length, Utf8SequenceLength(text, c.pos)) << c.pos;
    }
    EXPECT_EQ(0u, Utf8SequenceLength("\xE0\x80\x80", 0)); // overlong
    EXPECT_EQ(0u, Utf8SequenceLength("\xED\xA0\x80", 0)); // surrogate
    EXPECT_EQ(0u, Utf8SequenceLength("\xF4\x90\x80\x80", 0));
    EXPECT_EQ(4u, Utf8SequenceLength("\xF4\x8F\xBF\xBF", 0));
}

TEST(CodePage, LeftCharactersNeverCutsInsideACharacter) {
    // 3,000 "é" and 4,999 "a" then an emoji: counted in characters.
    std::string accents;
    for (int i = 0; i < 3000; ++i)
        accents += "\xC3\xA9";
    EXPECT_EQ(Utf8Left(accents, 5000), accents);
    EXPECT_EQ(Utf8Left(accents, 2), "\xC3\xA9\xC3\xA9");
    const std::string emoji = std::string(4999, 'a') + "\xF0\x9F\x98\x80" + "b";
    EXPECT_EQ(Utf8Left(emoji, 5000), std::string(4999, 'a') + "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8Left(emoji, 4999), std::string(4999, 'a'));
    // A byte that starts no sequence is one character.
    EXPECT_EQ(Utf8Left("\xE9\xE9x", 2), "\xE9\xE9");
    EXPECT_EQ(Utf8Left("a\xE2\x82", 2), "a\xE2");

    // Model texts: a marked text keeps its marker and counts the characters after it; a code-page
    // text counts bytes.
    EXPECT_EQ(LeftCharacters("\x07" + accents, 3), "\x07\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(LeftCharacters("\xE9t\xE9 ici", 3), "\xE9t\xE9");
    EXPECT_EQ(LeftCharacters("", 3), "");
}

} // namespace oxbrow
