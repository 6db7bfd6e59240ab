/*
 * Checks the list conversions against literal texts, in both directions where a pair exists. The
 * comma-text table is run through the writer and back through the reader, so a change to the
 * quoting on one side alone shows up. Inputs the writer would not produce, such as an unclosed
 * quote, are checked on the reader alone.
 */
#include "Commun/StringList.h"

#include <gtest/gtest.h>

namespace oxbrow {

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
    struct Case {
        TStringList list;
        std::string text;
    };
    // The first two rows differ only in the quotes, which is what keeps an empty list and one
    // empty item apart. A line end inside an item is kept unchanged within the quotes.
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\"", "x,y"}, "\"say \"\"hi\"\"\",\"x,y\""},
        {{"a", ""}, "a,"},
        {{"line1\r\nline2"}, "\"line1\r\nline2\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, GetCommaText(c.list));
        EXPECT_EQ(c.list, ParseCommaText(c.text)) << c.text;
    }
}

TEST(StringList, ParseCommaTextSplitsAtBlanksAndKeepsATrailingEmptyItem) {
    EXPECT_EQ((TStringList{"a", "b", "c"}), ParseCommaText("a b,c"));
    EXPECT_EQ((TStringList{"a", ""}), ParseCommaText("a,"));
    EXPECT_EQ((TStringList{"unterminated"}), ParseCommaText("\"unterminated"));
    // A NUL is a control character like any other: skipped between items, never an empty item.
    EXPECT_EQ((TStringList{"a", "b"}), ParseCommaText(std::string_view("\0a\0 b", 5)));
    // With "/" as the delimiter, the comma inside the quotes is ordinary text. The blank after 05
    // is skipped and the "/" behind it belongs to the same separator, so no empty item arises
    // there; the final "/" does add one.
    EXPECT_EQ((TStringList{"12", "05", "a,b", ""}), ParseDelimitedText("12/05 /\"a,b\"/", '/'));
}

TEST(StringList, SplitLinesAcceptsEveryLineEnd) {
    // The first CR after "c" ends that line, and the following CR LF ends an empty one, hence the
    // fourth item.
    EXPECT_EQ((TStringList{"a", "b", "c", ""}), SplitLines("a\r\nb\nc\r\r\n"));
    EXPECT_EQ(TStringList{}, SplitLines(""));
    EXPECT_EQ("a\r\nb\r\n", LinesText({"a", "b"}));
}

} // namespace oxbrow
