// The printable document of "/P": the pages of the respondent's path up to the asked one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/ObjectCollection.h"
#include "items/ItemSupport.h"
#include "items/PageBlocks.h"
#include "items/PageItem.h"
#include "respondents/RespondentStatus.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/TestPages.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// Counts the places where part begins. The search goes on one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PrintDocument, PrintsThePathUpToTheAskedPage) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("printdoc-" + std::to_string(getpid()));
    fs::create_directories(folder);
    TSurvey survey;
    survey.Title = "Visit";
    survey.Languages().AddLanguage(1, "en", nullptr, "English");
    // Four pages although the third is the last one asked for, so that printing too much would be
    // noticed.
    for (int32_t id : {1, 2, 3, 4}) {
        auto node = std::make_unique<TSurveyLogicPage>();
        node->ID = id;
        auto page = NewTestPage();
        // The question ids follow the page: 10, 20, 30 and 40. The checks below look for 30 and 40
        // to tell which pages were printed.
        AddPageQuestion(TopOf(*page), id * 10, "TOpenQuestionItem");
        if (id == 2) // the page scripts are loaded for it
            AddPageQuestion(TopOf(*page), 25, "TSliderQuestionItem");
        node->SetPageItem(std::move(page));
        // release() ends the test's ownership of the node, so it must be complete by now, with its
        // page set.
        survey.LogicTree().ThenList().Add(std::to_string(id), node.release());
    }
    TRespondentStatus status(1);
    status.CurrentPage = 3;
    TLocalHTMLEngine engine;
    auto& state = engine.RunState();
    state.TempFolder = folder.string() + "/";
    state.BaseAddress = "http://h/";
    // The engine's state holds plain pointers to the survey, its logic tree and the status. They
    // are declared before the engine and so are destroyed after it.
    state.Survey = &survey;
    state.Status = &status;
    state.LogicRoot = &survey.LogicTree();
    state.Questions = std::make_unique<TQuestionCollec>(0);
    state.Answers = std::make_unique<TObjectCollection>(0);

    TServerRequest request;
    request.Document = "/P";
    // P is the last page to print and D the time stamp; the end of the test leaves D out.
    request.QueryText = "P=3&D=now";
    TServerResponse response;
    engine.HandleRequest(request, response);
    // A reference into the response, not a copy: the checks on it must come before the response is
    // passed to HandleRequest again.
    const std::string& document = response.Content;
    EXPECT_EQ(response.CacheControl, "no-cache");
    // rfind with start position 0 can match at the very beginning alone, so this tests a prefix.
    EXPECT_EQ(document.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"", 0), 0u) << document;
    EXPECT_NE(document.find("<title>Visit</title>"), std::string::npos);
    EXPECT_NE(document.find("div.pb {page-break-after: always;}"), std::string::npos);
    EXPECT_NE(document.find("  var dndeffects=[];"), std::string::npos);
    EXPECT_NE(document.find("<img src=\"http://h/IM?ID=timer.gif\">"), std::string::npos);
    EXPECT_NE(document.find("<script type=\"text/javascript\">\r\nfunction initDnd() {\r\n};</script>\r\n"),
              std::string::npos);
    // Pages 1 to 3, two page breaks between them; page 4 is not printed.
    EXPECT_EQ(Count(document, "<div class=\"pb\">&nbsp;</div>"), 2u);
    EXPECT_NE(document.find("qid30q"), std::string::npos) << document;
    EXPECT_EQ(document.find("qid40q"), std::string::npos);
    // The printable pages hold the answers: no copy stays in the folder once they are served.
    EXPECT_FALSE(fs::exists(folder / "print.htm"));
    // The page scripts before jQuery, as on the pages; jQuery gives "$" back to them at once.
    const size_t pageScripts = document.find("ProtoScripta.js"), jquery = document.find("jquery.js");
    // Both positions must be real before they are compared: npos is the largest size_t, so a
    // missing jquery.js would pass the "less than" check.
    ASSERT_NE(pageScripts, std::string::npos);
    ASSERT_NE(jquery, std::string::npos);
    EXPECT_LT(pageScripts, jquery);
    // Searches for the script tag's end and the no-conflict script joined together. Finding them
    // at the same position as jquery.js means that nothing stands between them.
    EXPECT_EQ(document.find("jquery.js\"></script>" + std::string(TPageItem::JQueryNoConflictScript)), jquery);
    // A page address without its time stamp fails.
    request.QueryText = "P=3";
    EXPECT_THROW(engine.HandleRequest(request, response), EConvertError);
    fs::remove_all(folder);
}

// The page file and the printable document carry the survey's UTF-8 texts (title, head and body
// scripts, a script item) once converted, beside a text the page holds in the code page.
TEST(PrintDocument, PagesCarryTheAuthorsTextsAsWritten) {
    fs::path folder = fs::temp_directory_path() / ("pagetexts-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The literals are written as UTF-8 bytes, so the test does not depend on the encoding of its
    // source. The cup sign lies outside Latin-1, which makes a loss in conversion visible.
    const std::string title = "Caf\xC3\xA9 \xE2\x98\x95";
    const std::string headScript = "<script>var head = '\xC3\x89t\xC3\xA9';</script>";
    const std::string bodyScript = "data-note=\"\xC3\xA0 bient\xC3\xB4t\"";
    // The last sign takes four bytes in UTF-8 and two units in UTF-16, so a conversion that
    // handles single units would break it.
    const std::string itemScript = "<b id=\"s\">\xE2\x82\xAC \xF0\x9F\x98\x80</b>";
    TSurvey survey;
    // The survey gets the marked form of each text, while the checks look for the plain one: the
    // mark must not stand between the tags and the text.
    survey.Title = MarkUTF8(title);
    survey.Languages().AddLanguage(1, "en", nullptr, "English");
    auto node = std::make_unique<TSurveyLogicPage>();
    node->ID = 1;
    auto page = NewTestPage();
    // The attribute is used without a null check, so the test relies on NewTestPage supplying it.
    FindAttr<THeadScriptAttribute>(*page, "THeadScriptAttribute")->HS = MarkUTF8(headScript);
    FindAttr<TBodyScriptAttribute>(*page, "TBodyScriptAttribute")->BS = MarkUTF8(bodyScript);
    auto& item = AddItemTo(TopOf(*page), std::make_unique<TEmptyItem>(), {10, 10, 200, 40});
    FindAttr<TScriptAttribute>(item, "TScriptAttribute")->S = MarkUTF8(itemScript);
    node->SetPageItem(std::move(page));
    survey.LogicTree().ThenList().Add("1", node.release());
    TRespondentStatus status(1);
    status.CurrentPage = 1;
    TLocalHTMLEngine engine;
    auto& state = engine.RunState();
    state.TempFolder = folder.string() + "/";
    state.BaseAddress = "http://h/";
    state.Status = &status;
    state.LogicRoot = &survey.LogicTree();
    state.Questions = std::make_unique<TQuestionCollec>(0);
    state.Answers = std::make_unique<TObjectCollection>(0);
    // Here the survey goes in as an argument and the page files are written ahead of any request.
    engine.PreparePages(survey);

    // The file of page 1, read back from the temporary folder as raw text.
    const std::string file = ReadTextFile((folder / "1.htm").string());
    EXPECT_NE(file.find("<title>" + title + "</title>"), std::string::npos) << file;
    EXPECT_NE(file.find(headScript), std::string::npos) << file;
    EXPECT_NE(file.find(bodyScript), std::string::npos) << file;
    EXPECT_NE(file.find(itemScript), std::string::npos) << file;

    // The same page once more, now through the printable document, which must carry the same title
    // and item script.
    TServerRequest request;
    request.Document = "/P";
    request.QueryText = "P=1&D=now";
    TServerResponse response;
    engine.HandleRequest(request, response);
    EXPECT_NE(response.Content.find("<title>" + title + "</title>"), std::string::npos) << response.Content;
    EXPECT_NE(response.Content.find(itemScript), std::string::npos) << response.Content;
    fs::remove_all(folder);
}

} // namespace
} // namespace oxbrow
