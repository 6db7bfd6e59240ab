/*
 * Checks the warning's texts, its HTML box and its page against exact strings. The fixture gives
 * each test its own template folder on disk and switches the thread to English, since the expected
 * texts are the English ones. Tests that need a template write it themselves; the fixture creates
 * only the empty WarningPage folder.
 */
#include "analysis/CrossTabWarnings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Commun/CodePage.h"
#include "Commun/ThreadTexts.h"

namespace oxbrow {
namespace {

class CrossTabWarningsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of one run do not share a template.
        folder = std::filesystem::temp_directory_path() /
                 ("oxbrow_warning_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "WarningPage");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // FormatForClient appends "WarningPage/warning.html" directly to its argument, so the folder
    // has to end with a separator.
    std::string Folder() const { return folder.string() + "/"; }

    std::filesystem::path folder;
    TThreadLanguageSwitch english{"en"};
};

// 7 stands for the kinds that have no text of their own.
TEST_F(CrossTabWarningsTest, MessagesByComputationState) {
    EXPECT_EQ(WideToUtf8(TShowableWarning::CreateForKind(1)->Message),
              "To display the data please reduce the number of responses by using analysis filters");
    EXPECT_EQ(WideToUtf8(TShowableWarning::CreateForKind(0)->Message), "The calculation was manually stopped by the user");
    EXPECT_EQ(WideToUtf8(TShowableWarning::CreateForKind(2)->Message), "The calculation was manually stopped by the user");
    EXPECT_EQ(WideToUtf8(TShowableWarning::CreateForKind(7)->Message),
              "An unknown error occurred during processing. Please contact support if this error reoccurs");
    EXPECT_EQ(TShowableWarning(u"Too big").AsStringObject()->Text, u"Too big");
}

TEST_F(CrossTabWarningsTest, RenderDivWithAndWithoutHeight) {
    const TShowableWarning warning(u"Caf\u00e9 <b>");
    EXPECT_EQ(warning.RenderDiv(0),
              "<div class=\"warning-main\" style=\"height:0px;line-height:0px;\"><div class=\"warning-container\">"
              "<div class=\"warning-image\"></div><div class=\"warning-message\">Caf\xC3\xA9 <b></div></div></div>");
    EXPECT_EQ(warning.RenderDiv(-1),
              "<div class=\"warning-main\"><div class=\"warning-container\"><div class=\"warning-image\"></div>"
              "<div class=\"warning-message\">Caf\xC3\xA9 <b></div></div></div>");
}

TEST_F(CrossTabWarningsTest, TheWarningPageHasItsFirstPlaceholderFilled) {
    // The lower-case placeholder comes first, so the match must ignore case, and the second one
    // must survive. The CRLF endings must vanish from the result.
    std::ofstream(folder / "WarningPage" / "warning.html") << "<html>\r\n<p>#message#</p>\r\n<p>#MESSAGE#</p></html>\r\n";
    const TShowableWarning warning(u"Trop grand \u00e9");
    EXPECT_EQ(warning.FormatForClient(Folder()),
              "<html><p>Trop grand \xC3\xA9</p><p>#MESSAGE#</p></html>");
}

TEST_F(CrossTabWarningsTest, AMissingTemplateGivesAnEmptyPage) {
    // No "nowhere" folder is created, so the open fails before a line is read.
    EXPECT_EQ(TShowableWarning(u"x").FormatForClient(Folder() + "nowhere/"), "");
}

} // namespace
} // namespace oxbrow
