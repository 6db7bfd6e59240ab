/*
 * Checks the text helpers by running literal inputs through them and comparing whole results. The
 * larger tests keep a local table of cases and one loop, so a new case is one more row, and the
 * failure message carries the input because the rows share one assertion. Cutting functions take
 * their text by reference, return the head and leave the rest in the argument; Cut turns that pair
 * into a TCut so that both halves are compared at once. Width tests measure with a fake canvas of
 * fixed character widths, which makes each limit countable by hand, while the last test measures
 * with real Pango fonts and therefore compares widths with one another.
 */
#include "Commun/StringFunctions.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"
#include "Commun/TextMetrics.h"
#include "tests/support/FakeTextMetrics.h"

namespace oxbrow {

namespace {

// Both halves of one cut. The defaulted comparison needs head and rest to match, so a cut that
// returns the right head but loses or keeps a blank in the rest still fails.
struct TCut {
    std::string head;
    std::string rest;
    bool operator==(const TCut&) const = default;
};

// Google Test finds this operator through the namespace of TCut and prints a failed cut as
// [head|rest], which makes blanks at either edge visible.
std::ostream& operator<<(std::ostream& os, const TCut& c) {
    return os << '[' << c.head << "|" << c.rest << ']';
}

// The text is taken by value because the cutter changes its argument: after the call this copy
// holds the rest. The limit is pixels or characters, depending on the cutter. With
// CutHtmlTextToLength, "Hello big world" and 8 give the head "Hello" and leave "big world" in
// text.
template <class Cutter> TCut Cut(std::string text, int limit, Cutter cutter) {
    std::string head = cutter(text, limit);
    return {head, text};
}

} // namespace

TEST(StringFunctions, EscapingTable) {
    struct Case {
        const char* function;
        // A plain function pointer lets one table hold the helpers that share this signature.
        // ReplaceNbsp takes a second argument and is therefore checked after the loop.
        std::string (*escape)(std::string_view);
        std::string text;
        std::string expected;
    };
    // Rules the rows pin down: the HTML pair leaves ampersands alone, so "&amp;lt;" does not
    // decode any further. EscapeJavaScript also escapes the slash, because a literal "</script>"
    // would end the script element around it, and the backslashes it inserts are not escaped
    // again. NormalizeNbsp turns a run into alternating blanks and references, beginning with a
    // blank; "&nbsp" without its semicolon stays. Literals such as "\x93" "b" are split because a
    // hex escape swallows every hex digit that follows it.
    const Case cases[] = {
        {"EncodeHtmlEntities", EncodeHtmlEntities, "a \"b\" <c> &amp; &",
         "a &quot;b&quot; &lt;c&gt; &amp; &"},
        {"TextToHtmlEntities", TextToHtmlEntities, "<\">", "&lt;&quot;&gt;"},
        {"DecodeHtmlEntities", DecodeHtmlEntities, "&quot;x&quot; &lt;&gt; &amp;lt;", "\"x\" <> &amp;lt;"},
        {"HtmlEntitiesToText", HtmlEntitiesToText, "&lt;b&gt;", "<b>"},
        {"EscapeJavaScript", EscapeJavaScript, "it's \"x\" a/b", "it\\'s \\\"x\\\" a\\/b"},
        {"EscapeJavaScript", EscapeJavaScript, "</script>", "<\\/script>"},
        {"EscapeJavaScript", EscapeJavaScript, "C:\\dir\\", "C:\\\\dir\\\\"},
        {"EscapeJavaScript", EscapeJavaScript, "\\\";alert(1)//", "\\\\\\\";alert(1)\\/\\/"},
        {"EscapeJavaScript", EscapeJavaScript, "one\r\ntwo\n", "one\\r\\ntwo\\n"},
        {"EscapeXml", EscapeXml, "<a href=\"x\">&amp;</a>",
         "&#x3C;a href=&#x22;x&#x22;&#x3E;&amp;&#x3C;/a&#x3E;"},
        {"HexEscapeQuotes", HexEscapeQuotes, "'a' \"b\"", "\\x27a\\x27 \\x22b\\x22"},
        {"HexEscapeAngles", HexEscapeAngles, "<b>x</b>", "\\x3Cb\\x3Ex\\x3C/b\\x3E"},
        {"NormalizeNbsp", NormalizeNbsp, "&nbsp;&nbsp;&nbsp;", " &nbsp; "},
        {"NormalizeNbsp", NormalizeNbsp, "a&nbsp;&nbsp;&nbsp;&nbsp;b&nbsp;c&nbsp", "a &nbsp; &nbsp;b c&nbsp"},
        {"FoldTypographyUTF8", FoldTypographyUTF8,
         "It\xE2\x80\x99s\xE2\x80\xA6 a\xE2\x80\x93"
         "b\xE2\x80\x94"
         "c \xC3\xA9",
         "It's... a-b-c \xC3\xA9"},
        {"FoldTypography", FoldTypography,
         "It\x92s\x85 a\x96"
         "b\x97"
         "c \xE9",
         "It's... a-b-c \xE9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.escape(c.text)) << c.function << " of " << c.text;
    }
    // The named and the numeric reference for a no-break space are both replaced.
    EXPECT_EQ("a b c", ReplaceNbsp("a&nbsp;b&#160;c", " "));
}

TEST(StringFunctions, StripHtmlTagsKeepsLineStructure) {
    struct Case {
        std::string html;
        std::string text;
    };
    // A lower-case paragraph end followed by more text becomes "<br />", while the last one leaves
    // nothing behind, and line ends after it go too. Matching is case-sensitive: "<P>" and "<SUP>"
    // are dropped like other tags, whereas "<sup>" and "<sub>" survive. A "<" with no ">" after it
    // is ordinary text, but in "a<b<c>d" the removal runs from the first "<" to the ">", giving
    // "ad".
    const Case cases[] = {
        {"<p>one</p><p>two</p>", "one<br />two"},
        {"<p>a</p>\r\n<p>b</p>\r\n", "a<br />\r\nb"},
        {"  <p>a <b>bold</b></p>\r\n", "a bold"},
        {"a<sup>2</sup> <SUP>3</SUP> H<sub>2</sub>O <SUB>x</SUB>", "a<sup>2</sup> 3 H<sub>2</sub>O x"},
        {"<P>x</P><P>y</P>", "xy"},
        {"x < y", "x < y"},
        {"a<b<c>d", "ad"},
        {"<br><span class=\"k\">t</span>", "t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, StripHtmlTags(c.html)) << c.html;
    }
}

TEST(StringFunctions, CutTextToWidthBreaksAtBlanksAndPunctuation) {
    TFakeTextMetrics canvas(10); // every character 10 pixels unless set
    // Binds the canvas so that the three-argument function fits the two-argument call in Cut. The
    // text must stay a reference here, or the rest would never reach Cut.
    auto cut = [&](std::string& text, int width) { return CutTextToWidth(text, width, canvas); };
    struct Case {
        std::string text;
        int width;
        TCut expected;
    };
    // With 10 pixels a character, width 75 admits "Hello w" (70), and the cut then goes back to
    // the blank, which belongs to neither half. A comma stays with the head: "one," takes 40 of
    // 45. The closing quote of the 80-pixel text say "hi" stays with the head too, although the
    // width is 75. A word without a break point is cut where it stops fitting, so "abcdefgh" at 35
    // gives three characters.
    const Case cases[] = {
        {"abc", 31, {"abc", ""}},
        {"abc", 30, {"ab", "c"}}, // an exact fit is not narrower than the width
        {"Hello world again", 75, {"Hello", "world again"}},
        {"ab   cd", 35, {"ab", "cd"}},
        {"one,two", 45, {"one,", "two"}},
        {"say \"hi\"", 75, {"say \"hi\"", ""}},
        {"abcdefgh", 35, {"abc", "defgh"}},
        {"abc", 5, {"", ""}}, // the first character does not fit: dropped
        {"", 10, {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Cut(c.text, c.width, cut)) << c.text << " in " << c.width;
    }
    // The test sets no resolution itself, so this checks the one in force on the canvas once the
    // cuts are done.
    EXPECT_EQ(96, canvas.PixelsPerInch());

    // Measured in pixels, not characters.
    TFakeTextMetrics narrow(20);
    // With i at 2, the blank at 10 and W at the default 20, "ii ii" measures 18 and "ii ii W"
    // measures 48, so a width of 40 cuts at the second blank. Counting 40 / 20 = 2 characters
    // instead would stop after the first "ii".
    narrow.SetCharWidth('i', 2);
    narrow.SetCharWidth(' ', 10);
    std::string text = "ii ii WW";
    EXPECT_EQ("ii ii", CutTextToWidth(text, 40, narrow));
    EXPECT_EQ("WW", text);

    // A text with UTF-8 behind the marker is cut between characters, and head and rest both keep
    // the marker.
    const Case marked[] = {
        {"\x07" "Caf\xC3\xA9 cr\xC3\xA8me", 55, {"\x07" "Caf\xC3\xA9", "\x07" "cr\xC3\xA8me"}},
        {"\x07" "\xC3\xA9\xC3\xA8\xC3\xAA", 25, {"\x07" "\xC3\xA9\xC3\xA8", "\x07" "\xC3\xAA"}},
        {"\x07" "\xC3\xA9t\xC3\xA9", 31, {"\x07" "\xC3\xA9t\xC3\xA9", ""}},
        {"\x07" "\xC3\xA9t\xC3\xA9", 5, {"", ""}},
    };
    // The marker takes no width and a two-byte letter counts as one character: "\xC3\xA9\xC3\xA8"
    // measures 20 and fits in 25, which it would not do if the marker added 10. When not even one
    // character fits, head and rest are both empty and carry no marker.
    for (const Case& c : marked) {
        EXPECT_EQ(c.expected, Cut(c.text, c.width, cut)) << c.text << " in " << c.width;
    }
}

TEST(StringFunctions, WrapWideLinesToWidthMarksEveryLineEnd) {
    TFakeTextMetrics canvas(10);
    // The wide cut follows the same rule as the 8-bit one: the three letters and the blank measure
    // 40, the "l" would make 50, and the blank at the break is dropped.
    std::u16string wide = u"\u00E9t\u00E9 long";
    EXPECT_EQ(u"\u00E9t\u00E9", CutWideTextToWidth(wide, 45, canvas));
    EXPECT_EQ(u"long", wide);

    // The end mark is added to the last piece of each source line, so "Hello" without it continues
    // in "world", which has it. An empty source line still yields one entry holding just the mark.
    const TWideStringList wrapped = WrapWideLinesToWidth({u"Hello world", u"", u"ab"}, 75, canvas);
    EXPECT_EQ((TWideStringList{u"Hello", u"world#E0l_l0E#", u"#E0l_l0E#", u"ab#E0l_l0E#"}), wrapped);
    // No character fits in 5 pixels, so the text is dropped, but the line keeps its place in the
    // result through its end mark.
    EXPECT_EQ((TWideStringList{u"#E0l_l0E#"}), WrapWideLinesToWidth({u"abc"}, 5, canvas));
}

TEST(StringFunctions, CuttingToALength) {
    struct Case {
        const char* function;
        // The text is a non-const reference: the function returns the head and shortens its
        // argument to the rest.
        std::string (*cut)(std::string&, int);
        std::string text;
        int length;
        TCut expected;
    };
    // Html cuts keep tags and references whole: limit 10 falls inside "</b>", so the head grows to
    // 11 characters, and limit 4 falls inside "&nbsp;", so the cut moves before it and the rest
    // starts after the blanks. Text cuts treat markup as plain characters and can split a
    // reference, as in "ab&n". List cuts keep the separator with the head even one past the limit:
    // "ab;" for 2. Length 0 empties the rest as well; otherwise a caller cutting until nothing is
    // left would never finish.
    const Case cases[] = {
        {"Html", CutHtmlTextToLength, "short", 10, {"short", ""}},
        {"Html", CutHtmlTextToLength, "short", 5, {"short", ""}},
        {"Html", CutHtmlTextToLength, "Hello big world", 8, {"Hello", "big world"}},
        {"Html", CutHtmlTextToLength, "<b>bold</b>text", 10, {"<b>bold</b>", "text"}},
        {"Html", CutHtmlTextToLength, "ab&nbsp;  cd ef", 4, {"ab", "cd ef"}},
        {"Html", CutHtmlTextToLength, "abcdefgh", 3, {"abc", "defgh"}},
        {"Html", CutHtmlTextToLength, "abcdefgh", 0, {"", ""}},
        {"Text", CutTextToLength, "Hi, how are you", 5, {"Hi,", "how are you"}},
        {"Text", CutTextToLength, "it's fine", 3, {"it'", "s fine"}},
        {"Text", CutTextToLength, "a<b>c", 3, {"a<b", ">c"}},
        {"Text", CutTextToLength, "ab&nbsp;cd", 4, {"ab&n", "bsp;cd"}},
        {"Text", CutTextToLength, "abc", 0, {"", ""}},
        {"List", CutListTextToLength, "a, b; c d", 3, {"a,", "b; c d"}},
        {"List", CutListTextToLength, "ab;cd", 2, {"ab;", "cd"}},
        {"List", CutListTextToLength, "abc def", 4, {"abc ", "def"}},
        {"List", CutListTextToLength, "abc", 0, {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Cut(c.text, c.length, c.cut))
            << c.function << ": " << c.text << " to " << c.length;
    }
    // "one two" is exactly 7 characters and fits, unlike an exact fit in pixels. The empty line is
    // kept as a line of its own.
    EXPECT_EQ((TStringList{"one two", "three", "", "x"}), WrapLinesToLength({"one two three", "", "x"}, 7));
}

TEST(StringFunctions, LineBreaks) {
    struct Case {
        std::string text;
        std::string replaced;
    };
    // CR LF counts as one break, and so does a pair of LFs. Three LFs are therefore a pair and a
    // single one, giving two breaks, and CR LF CR LF gives two as well. A lone CR or LF is one
    // break, also at the end of the text.
    const Case cases[] = {
        {"a\r\nb", "a|b"},
        {"a\n\nb", "a|b"},
        {"a\r\n\r\nb", "a||b"},
        {"a\n\n\nb", "a||b"},
        {"a\rb\n", "a|b|"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.replaced, ReplaceLineBreaks(c.text, "|")) << c.text;
    }
    // An empty replacement joins the lines; the wide version treats the LF pair as one break too,
    // though that does not show in the result here.
    EXPECT_EQ(u"abc", ReplaceLineBreaksW(u"a\r\nb\n\nc", u""));

    // Breaks go between the pieces: seven characters in threes give two breaks, and six give one
    // with none at the end.
    EXPECT_EQ("abc\r\ndef\r\ng", InsertLineBreaks("abcdefg", 3));
    EXPECT_EQ("abc\r\ndef", InsertLineBreaks("abcdef", 3));
    // Existing line ends are kept as boundaries and normalised to CR LF, so "xy" is not filled up
    // from the next line. Each resulting line is closed, including the last, which had no line end
    // in the input.
    EXPECT_EQ("abc\r\ndef\r\ng\r\nxy\r\nabc\r\n", BreakLongLines("abcdefg\r\nxy\nabc", 3));

    // The line feed is left out when there is nothing before it, so joining in a loop can start
    // from an empty text.
    EXPECT_EQ(u"b", JoinWithLineFeed(u"", u"b"));
    EXPECT_EQ(u"a\nb", JoinWithLineFeed(u"a", u"b"));
    EXPECT_EQ("a\r\nb\r\n", ListText({"a", "b"}));
    const TStringList list{"a", "b"};
    EXPECT_EQ("a, b", JoinList(&list, ", "));
    // The pointer form accepts null and treats it like an empty list.
    EXPECT_EQ("", JoinList(nullptr, ", "));
    EXPECT_EQ("", JoinList(TStringList{}, ", "));
}

TEST(StringFunctions, SmallFunctions) {
    EXPECT_FALSE(IsDigitsOnly(" 12"));
    // An empty text does not count as digits, although it does count as blank further down.
    EXPECT_FALSE(IsDigitsOnly(""));
    EXPECT_FALSE(IsDigitsOnly("1a"));
    EXPECT_TRUE(IsDigitsOnly("0123"));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsNotBlank(" x "));

    // Asking for more characters than there are returns the whole text instead of failing.
    EXPECT_EQ("abc", RightText("abc", 5));
    EXPECT_EQ("bc", RightText("abc", 2));
    EXPECT_EQ("abc", LeftText("abc", 5));
    EXPECT_EQ(255u, TruncateTo255(std::string(300, 'x')).size());
    EXPECT_EQ("", DropFirstChar(""));
    EXPECT_EQ("", DropLastChar(""));
    EXPECT_EQ("ab", DropLastChar("abc"));
    // The split is at the first separator, so later ones remain in the second part.
    EXPECT_EQ("a", TextBefore("a=b=c", "="));
    EXPECT_EQ("b=c", TextAfter("a=b=c", "="));
    // Without a separator both parts are empty, so TextBefore does not fall back to the whole
    // text.
    EXPECT_EQ("", TextBefore("abc", "="));
    EXPECT_EQ("", TextAfter("abc", "="));
    EXPECT_EQ(" a", TrimRightText(" a \t\r\n"));
    EXPECT_EQ("d", DefaultIfEmpty("", "d"));
    EXPECT_EQ("b", IfThenText(false, "a", "b"));
    EXPECT_EQ("aab aab", StringReplaceAll("ab ab", "a", "aa")); // the inserted text is not searched again
    // An empty search text matches nothing and leaves the input as it is.
    EXPECT_EQ("ab", StringReplaceAll("ab", "", "x"));

    EXPECT_EQ("255", HexToDecimalText("FF"));
    EXPECT_EQ("2147483647", HexToDecimalText("7FFFFFFF"));
    // The 32 bits are read as a signed number, so values from 80000000 upwards come out negative.
    EXPECT_EQ("-1", HexToDecimalText("FFFFFFFF"));
    // Hex 100000010 needs 33 bits; the top bit is lost and hex 10, which is 16, remains.
    EXPECT_EQ("16", HexToDecimalText("100000010")); // wraps at 32 bits
    // No digits at all means zero, whereas a character that is not a hex digit throws.
    EXPECT_EQ("0", HexToDecimalText(""));
    EXPECT_THROW(HexToDecimalText("1G"), EConvertError);
}

// Real widths depend on the fonts installed on the machine, so apart from the empty text the test
// checks order and equality and names no pixel counts.
TEST(TextMetrics, PangoWidthsArePositiveAndGrowWithTheText) {
    TPangoTextMetrics metrics(TFontSpec{"Liberation Sans", 10, false, false});
    metrics.SetPixelsPerInch(96);
    const int one = metrics.TextWidth("W");
    const int two = metrics.TextWidth("WW");
    const int three = metrics.TextWidth("WW W");
    EXPECT_GT(one, 0);
    EXPECT_GT(two, one);
    EXPECT_GT(three, two);
    EXPECT_EQ(0, metrics.TextWidth(""));
    // The same three letters as code-page bytes and as UTF-16 must measure alike, which checks
    // that both conversions to UTF-8 agree.
    EXPECT_EQ(metrics.TextWidth("\xE9t\xE9"), metrics.WideTextWidth(u"\u00E9t\u00E9"));
}

} // namespace oxbrow
