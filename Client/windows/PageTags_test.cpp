#include "Client/windows/PageTags.h"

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
