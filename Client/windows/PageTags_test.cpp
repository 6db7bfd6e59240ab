#include "Client/windows/PageTags.h"

#include <cstdio>

#include "Commun/Exception.h"
#include "Commun/StringList.h"

namespace oxbrow {
namespace {

// Writes each tag back as "[name|param;param]" so that the scan shows what it found.
std::string Echo(const TPageTag& tag) {
    std::string text = "[" + tag.Name + "|";
    for (size_t i = 0; i < tag.Params.size(); ++i)
        text += (i > 0 ? ";" : "") + tag.Params[i];
    return text + "]";
}

TEST(PageTags, ScansNamesAndParameters) {
    struct TCase {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"a<#Timer>b", "a[Timer|]b"},
        {"<input value=\"5\"<#checked ID=5>>", "<input value=\"5\"[checked|ID=5]>"},
        {"<#MLText IDML=12 ForJS=Yes  StripHTMLTags=\"Yes\">", "[MLText|IDML=12;ForJS=Yes;StripHTMLTags=Yes]"},
        {"<#CSSClass IDAnswer=3 SelectedClass=\"a > b\" UnSelectedClass=\"\">",
         "[CSSClass|IDAnswer=3;SelectedClass=a > b;UnSelectedClass=]"},
        {"<#a><#b>", "[a|][b|]"},
        {"no end <#Timer", "no end <#Timer"},
        {"<# >", "[|]"},
        {"x < # y <#", "x < # y <#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPageTags(c.text, Echo), c.expanded) << c.text;

    TPageTag tag{"t", {"ID=12", "X=", "ID=13"}};
    EXPECT_EQ(tag.Param("ID"), "12");
    EXPECT_TRUE(tag.Has("X"));
    EXPECT_FALSE(tag.Has("I"));
    EXPECT_EQ(tag.IntParam("ID"), 12);
    EXPECT_THROW(tag.IntParam("X"), EConvertError);
}

TEST(PageTags, ReplacementsAreWrappedAndNotScannedAgainInTheSamePass) {
    auto handler = [](const TPageTag& tag) {
        return tag.Name == "long" ? std::string(1100, 'x') : std::string("<#Transparent>");
    };
    EXPECT_EQ(ExpandPageTags("<#other>", handler), "<#Transparent>");
    std::string wrapped = ExpandPageTags("<#long>", handler);
    EXPECT_EQ(wrapped, std::string(1022, 'x') + "\r\n" + std::string(78, 'x') + "\r\n");
}

TEST(PageTags, WrapsLongLines) {
    EXPECT_EQ(WrapLongLines(std::string(1023, 'a')), std::string(1023, 'a'));
    EXPECT_EQ(WrapLongLines(std::string(1024, 'a')), std::string(1022, 'a') + "\r\n" + "aa\r\n");
    // A line of 1023 in a longer text stays whole; the text gets its line ends.
    EXPECT_EQ(WrapLongLines(std::string(1023, 'a') + "\n" + "b"), std::string(1023, 'a') + "\r\nb\r\n");
    // The first blank from position 900 on, within 123 characters, becomes the break.
    std::string line = std::string(950, 'a') + " " + std::string(200, 'b');
    EXPECT_EQ(WrapLongLines(line), std::string(950, 'a') + "\r\n" + std::string(200, 'b') + "\r\n");
    // A blank too far on: the break goes in before position 1023.
    line = std::string(1030, 'a') + " " + std::string(10, 'b');
    EXPECT_EQ(WrapLongLines(line), std::string(1022, 'a') + "\r\n" + std::string(8, 'a') + " " +
                                       std::string(10, 'b') + "\r\n");
}

// Lengths count characters and breaks fall between them: a text of Japanese (three bytes a
// character, no blanks) is measured and broken as one of ASCII is.
TEST(PageTags, WrapsLongLinesBetweenCharacters) {
    auto kana = [](size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "\xE3\x81\x82"; // U+3042
        return text;
    };
    EXPECT_EQ(WrapLongLines(kana(400)), kana(400)); // 1,200 bytes, 400 characters
    EXPECT_EQ(WrapLongLines(kana(1023)), kana(1023));
    EXPECT_EQ(WrapLongLines(kana(1100)), kana(1022) + "\r\n" + kana(78) + "\r\n");
    // Two-byte characters with blanks: the breaks fall where they fall in the same text of ASCII.
    const std::string ascii = std::string(950, 'a') + " " + std::string(950, 'a');
    std::string accents, expected;
    for (char c : ascii)
        accents += c == 'a' ? std::string("\xC3\xA9") : std::string(1, c);
    for (char c : WrapLongLines(ascii))
        expected += c == 'a' ? std::string("\xC3\xA9") : std::string(1, c);
    ASSERT_NE(WrapLongLines(ascii), ascii + "\r\n");
    EXPECT_TRUE(WrapLongLines(accents) == expected);
}

// A script's content and preformatted text are left whole: a break inside a string of a script
// ends the whole script, and one in preformatted text shows.
TEST(PageTags, LeavesScriptsAndPreformattedTextWhole) {
    const std::string alert = "alert('" + std::string(1015, 'm') + "');";
    const std::string text = std::string(600, 'p') + " " + std::string(600, 'q');
    auto handler = [&](const TPageTag& tag) { return tag.Name == "Error" ? alert : text; };
    const struct {
        std::string Page, Expected;
    } cases[] = {
        {"<script type=\"text/javascript\"><#Error></script>", "<script type=\"text/javascript\">" + alert + "</script>"},
        {"<SCRIPT>\r\n<#Error>\r\n</SCRIPT>", "<SCRIPT>\r\n" + alert + "\r\n</SCRIPT>"},
        {"<pre class=\"x\"><#Text></pre>", "<pre class=\"x\">" + text + "</pre>"},
        {"<pre><b><#Text></b></pre>", "<pre><b>" + text + "</b></pre>"},
        // After the element, wrapping goes on.
        {"<pre></pre><#Text>", "<pre></pre>" + WrapLongLines(text)},
        {"<script></script><#Error>", "<script></script>" + WrapLongLines(alert)},
    };
    ASSERT_NE(WrapLongLines(text), text);
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPageTags(c.Page, handler), c.Expected) << c.Page;
}

// "mot0001 mot0002 ..." up to the given number of words: a long answer with blanks in it.
std::string Words(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "%smot%04d", i > 1 ? " " : "", i);
        text += word;
    }
    return text;
}

TEST(PageTags, LeavesLongValuesAndTextAreaContentsWhole) {
    const std::string answer = Words(190); // 1,519 characters
    ASSERT_NE(WrapLongLines(answer), answer);
    auto handler = [&answer](const TPageTag&) { return answer; };
    // Where the answer is an attribute value or a text area's content, the browser would keep every
    // break: the answer comes back as it went out.
    for (std::string page : {"<input type=\"text\" value=\"<#text ID=9>\"  name=\"TTextBoxItemX3_9\">",
                             "<input value='<#text ID=9>'>",
                             "<textarea name=\"TTextAreaItemX3_6\" onClick=\"f('>')\" ><#text ID=6></textarea>",
                             "<TEXTAREA>a <b>\n<#text ID=6></Textarea >"}) {
        std::string expected = page;
        expected.replace(expected.find("<#text"), 12, answer);
        EXPECT_EQ(ExpandPageTags(page, handler), expected) << page;
    }
    // Its line breaks stay as they were, with no line end added.
    auto lines = [&answer](const TPageTag&) { return answer + "\n" + answer + "\r\n\r\n"; };
    EXPECT_EQ(ExpandPageTags("<textarea><#t></textarea>", lines),
              "<textarea>" + answer + "\n" + answer + "\r\n\r\n</textarea>");

    // Elsewhere it is still broken; a script's or a comment's quotes open no value.
    std::string wrapped = WrapLongLines(answer);
    for (std::string page : {"<p class=\"a\"><#text ID=9></p>", "<script>var s = \"<a x='\";</script><#text ID=9>",
                             "<!-- <a title=\" --><#text ID=9>", "<textarea></textarea><#text ID=9>"}) {
        std::string expected = page;
        expected.replace(expected.find("<#text"), 12, wrapped);
        EXPECT_EQ(ExpandPageTags(page, handler), expected) << page;
    }

    // A replacement that holds markup is broken after the value that the break would fall in.
    std::string tag = "<span title=\"" + std::string(1100, 'a') + "\">x";
    EXPECT_EQ(WrapLongLines(tag), tag.substr(0, 1114) + "\r\n>x\r\n");
    // A value that a replacement opens ends where the page closes it.
    auto opens = [](const TPageTag&) { return std::string("\" title=\"") + std::string(1100, 'a'); };
    EXPECT_EQ(ExpandPageTags("<img src=\"<#Opens>\">", opens),
              "<img src=\"\" title=\"" + std::string(1100, 'a') + "\">");
}

TEST(PageTags, ReadsTextFullOfUnclosedTagsInOnePass) {
    // Each "<#" below would be read to the end of the text if every one were scanned anew.
    std::string text;
    for (int i = 0; i < 400000; ++i)
        text += "<#a ";
    EXPECT_EQ(ExpandPageTags(text, Echo), text);
    std::string names(400000, '#');
    for (size_t i = 0; i < names.size(); i += 2)
        names[i] = '<';
    EXPECT_EQ(ExpandPageTags(names, Echo), names);
    std::string quoted;
    for (int i = 0; i < 200000; ++i)
        quoted += "<#a x=\"";
    EXPECT_EQ(ExpandPageTags(quoted, Echo), quoted);
}

TEST(PageTags, ReplacesIdTagsAndRecognisesOldBrowsers) {
    EXPECT_EQ(ReplaceIDTags("<#IDUserAccount>/<#IDSurvey>/<#IDCampaign>/<#IDRespondentStatus>/<#IDPage> IDPage", 1,
                            2, true, 5, 4, 3),
              "1/2/3/4/5 IDPage");
    EXPECT_EQ(ReplaceIDTags("IDSurvey-IDPage", 1, 2, false, 5, 4, 3), "2-5");
    EXPECT_TRUE(IsOldBrowser("Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)"));
    EXPECT_TRUE(IsOldBrowser("Mozilla/5.0 (compatible; Konqueror/3.5)"));
    EXPECT_FALSE(IsOldBrowser("Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0 Safari/537.36"));
}

} // namespace
} // namespace oxbrow
