/*
 * Checks the page builder against complete expected texts and the onload splitter against a table
 * of attribute strings. The two page tests cover opposite settings: script tags without the Office
 * parts, and the Office parts without script tags. Each row of the table gives the input, the
 * script and the remaining attributes, and one loop runs them all.
 */
#include "styling/HtmlPageFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace oxbrow {
namespace {

// The title holds a byte outside ASCII and an ampersand, and both must come out unchanged, while
// the quotes and angle brackets become entities. extraHead has to land after the script tags and
// before the end of the head.
TEST(HtmlPageFrameTest, ServedPageWithScriptTags) {
    const std::string expected =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
        "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n"
        "<html <#LANG>>\r\n"
        "<head>\r\n"
        "<title>Caf\xE9 &quot;A&quot; &lt;b&gt; & c</title>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=<#Charset>\">\r\n"
        "<#ScriptEvalCondition>\r\n"
        "<#PrintScript>\r\n"
        "<#GotoScript>\r\n"
        "<#DownloadDocumentScript>\r\n"
        "<script src=\"x.js\"></script>\r\n"
        "</head>\r\n"
        "<body>\r\nB\r\n</body>\r\n"
        "</html>";
    EXPECT_EQ(BuildHtmlPage("<body>\r\nB\r\n</body>\r\n", "Caf\xE9 \"A\" <b> & c", false,
                            "<script src=\"x.js\"></script>\r\n", false),
              expected);
}

// extraHead has no line break here, so the CR LF that follows it in the expected text comes from
// the Office block. The closing html tag follows the body directly, since the builder adds no line
// break between them.
TEST(HtmlPageFrameTest, OfficeDocumentWithoutScripts) {
    const std::string expected =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
        "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\">\r\n"
        "<head>\r\n"
        "<title>Mail</title>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=<#Charset>\">\r\n"
        "<meta name=\"x\">"
        "\r\n"
        "<style type=\"text/css\">\r\n"
        "   table \r\n"
        "   {  \r\n"
        "     border-collapse: collapse;\r\n"
        "     table-layout: fixed;\r\n"
        "   }  \r\n"
        "</style> \r\n"
        "<!--[if gte mso 9]>\r\n"
        "<xml>\r\n"
        "  <o:OfficeDocumentSettings>\r\n"
        "    <o:AllowPNG/>\r\n"
        "    <o:PixelsPerInch>96</o:PixelsPerInch>\r\n"
        " </o:OfficeDocumentSettings>\r\n"
        "</xml>\r\n"
        "<![endif]-->\r\n"
        "</head>\r\n"
        "<body></body>"
        "</html>";
    EXPECT_EQ(BuildHtmlPage("<body></body>", "Mail", true, "<meta name=\"x\">", true), expected);
}

TEST(HtmlPageFrameTest, OnLoadTakenOutOfTheBodyAttributes) {
    struct TCase {
        const char* Text;
        const char* Script;
        const char* Rest;
    };
    // In the row with bgcolor the two blanks after the onload value disappear and the one before
    // it stays. The row holding only the word onload has no equals sign, so it counts as having no
    // attribute and comes back unchanged.
    const std::vector<TCase> cases{
        {"onload=\"init()\" class=\"x\"", "init()", "class=\"x\""},
        {"bgcolor=\"#FFF\" ONLOAD='start(1)'  text=\"red\"", "start(1)", "bgcolor=\"#FFF\" text=\"red\""},
        {"OnLoad = \"a();\r\nb();\" id=\"p\"", "a();b();", "id=\"p\""},
        // Attribute names inside the script or inside other words are not attributes.
        {"onload=\"redirect(); validate(); hideText()\" class=\"x\"", "redirect(); validate(); hideText()",
         "class=\"x\""},
        {"class=\"uponload\" data-onload=\"no()\" onload=\"go()\"", "go()",
         "class=\"uponload\" data-onload=\"no()\" "},
        {"onload=\"document.body.id='b'\" dir=\"ltr\"", "document.body.id='b'", "dir=\"ltr\""},
        // An attribute the list does not know is kept too.
        {"onload=\"x()\" style=\"margin:0\"", "x()", "style=\"margin:0\""},
        {"onload=\"init()", "init()", ""},
        {"onload=\"\" class=\"x\"", "", "class=\"x\""},
        // Unquoted: up to the next body attribute or the end.
        {"onload=init() class=main", "init() ", "class=main"},
        {"onload=showText(); go() dir=ltr", "showText(); go() ", "dir=ltr"},
        {"link=\"#00F\" onload=go()", "go()", "link=\"#00F\" "},
        // Without an onload attribute the body attributes stay as they are.
        {"class=\"main\"\r\nid=\"b\"", "", "class=\"main\"\r\nid=\"b\""},
        {"onload", "", "onload"},
        {"", "", ""},
    };
    for (const TCase& c : cases) {
        // Both outputs start with old text, so a path that forgets to write one of them fails,
        // also where an empty result is expected.
        std::string script = "old";
        std::string rest = "old";
        ExtractOnLoadAttribute(c.Text, script, rest);
        EXPECT_EQ(script, c.Script) << c.Text;
        EXPECT_EQ(rest, c.Rest) << c.Text;
    }
}

} // namespace
} // namespace oxbrow
