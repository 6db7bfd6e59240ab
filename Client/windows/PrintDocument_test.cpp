// The printable document of "/P": the pages of the respondent's path up to the asked one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/ObjectCollection.h"
#include "items/PageItem.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestPages.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PrintDocument, PrintsThePathUpToTheAskedPage) {
    fs::path folder = fs::temp_directory_path() / ("printdoc-" + std::to_string(getpid()));
    fs::create_directories(folder);
    TSurvey survey;
    survey.Title = "Visit";
    survey.Languages().AddLanguage(1, "en", nullptr, "English");
    for (int32_t id : {1, 2, 3, 4}) {
        auto node = std::make_unique<TSurveyLogicPage>();
        node->ID = id;
        auto page = NewTestPage();
        AddPageQuestion(TopOf(*page), id * 10, "TOpenQuestionItem");
        node->SetPageItem(std::move(page));
        survey.LogicTree().ThenList().Add(std::to_string(id), node.release());
    }
    TRespondentStatus status(1);
    status.CurrentPage = 3;
    TLocalHTMLEngine engine;
    auto& state = engine.RunState();
    state.TempFolder = folder.string() + "/";
    state.BaseAddress = "http://h/";
    state.Survey = &survey;
    state.Status = &status;
    state.LogicRoot = &survey.LogicTree();
    state.Questions = std::make_unique<TQuestionCollec>(0);
    state.Answers = std::make_unique<TObjectCollection>(0);

    TServerRequest request;
    request.Document = "/P";
    request.QueryText = "P=3&D=now";
    TServerResponse response;
    engine.HandleRequest(request, response);
    const std::string& document = response.Content;
    EXPECT_EQ(response.CacheControl, "no-cache");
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
    EXPECT_TRUE(fs::exists(folder / "print.htm"));
    // A page address without its time stamp fails.
    request.QueryText = "P=3";
    EXPECT_THROW(engine.HandleRequest(request, response), EConvertError);
    fs::remove_all(folder);
}

} // namespace
} // namespace oxbrow
