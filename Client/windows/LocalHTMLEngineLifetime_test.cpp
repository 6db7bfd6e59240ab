// The survey window's engine after its window closed: the survey it served may be freed at once (a
// synchronisation, an account deletion), and a survey read again is known by its id and version.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/BytesAndFiles.h"
#include "items/ImageContainers.h"
#include "items/ImageItems.h"
#include "items/PageItem.h"
#include "respondents/Campaign.h"
#include "respondents/RespondentStatus.h"
#include "styling/ImageAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/RawHttp.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// Survey `id` titled `title`: one page (10) showing its one picture.
std::unique_ptr<TSurvey> PictureSurvey(int32_t id, const std::string& title) {
    auto survey = std::make_unique<TSurvey>();
    survey->ID = id;
    survey->Title = title;
    survey->Languages().AddLanguage(1, "en", nullptr, "English");
    auto picture = std::make_unique<TImageContainer>();
    picture->LoadFromResource("default_image_desktop_png");
    picture->ImageId = 5;
    survey->Images().Add("5", picture.release());
    auto page = TPageItem::CreateForFormat(1, false);
    auto& image = AddItemTo(*page->TopContainer(), std::make_unique<TImageItem>(), {10, 10, 110, 60});
    AttrOrNew<TImageAttribute>(image, "TImageAttribute").ImageId = 5;
    auto node = std::make_unique<TSurveyLogicPage>(std::move(page));
    node->ID = 10;
    survey->LogicTree().ThenList().Add("10", node.release());
    return survey;
}

class SurveyLifetimeTest : public ::testing::Test {
protected:
    SurveyLifetimeTest() : status(1) {
        folder = fs::temp_directory_path() / ("oxbrow-lifetime-" + std::to_string(getpid()));
        fs::create_directories(folder);
        engine.StartServer(folder.string() + "/", "", 30000 + getpid() % 20000);
    }
    ~SurveyLifetimeTest() override {
        engine.StopServer();
        fs::remove_all(folder);
    }
    TRawHttpReply Get(const std::string& target) {
        const int port = engine.Server().Port();
        return Exchange(port, RawRequest(port, "GET", target, KeyLine(engine.Server())));
    }
    std::string PictureTarget(const TSurvey& survey) {
        return "/IM?ID=" + survey.Images().KeyAt(0);
    }

    fs::path folder;
    TCampaign campaign;
    TRespondentStatus status;
    TLocalHTMLEngine engine;
};

TEST_F(SurveyLifetimeTest, AClosedWindowReadsNothingOfItsSurveyAndKnowsASurveyByIdAndVersion) {
    auto first = PictureSurvey(12, "Pets");
    const std::string picture = PictureTarget(*first);
    engine.OpenSurvey(1, *first, campaign, status, false, false, -1);
    EXPECT_EQ(Get(picture).Status, 200);
    EXPECT_NE(Get("/W").Body.find("<title>Pets</title>"), std::string::npos);

    // The window closes, then the survey is freed: every path still answers, none reads it.
    engine.ForgetStatus();
    first.reset();
    const TRawHttpReply waiting = Get("/W");
    EXPECT_EQ(waiting.Status, 200);
    EXPECT_NE(waiting.Body.find("<title></title>"), std::string::npos) << waiting.Body;
    // A picture of the closed survey is not found; what needs the survey fails.
    EXPECT_EQ(Get(picture).Status, 404);
    for (const std::string& target : {std::string("/HS?IDPage=10"), std::string("/SFCSS?IDPage=10"),
                                     std::string("/HE?P=10&D=now"), std::string("/P?IDPage=10")})
        EXPECT_EQ(Get(target).Status, 500) << target;
    EXPECT_EQ(Get("/t.gif").Status, 200);

    // The same survey read again into a new object: its pages are not rendered again, and the
    // pages and pictures come from the new object.
    WriteTextFile("kept", (folder / "10.htm").string());
    auto again = PictureSurvey(12, "Pets again");
    engine.OpenSurvey(1, *again, campaign, status, false, false, -1);
    EXPECT_EQ(ReadTextFile((folder / "10.htm").string()), "kept");
    EXPECT_EQ(Get(PictureTarget(*again)).Status, 200);
    EXPECT_EQ(Get("/SFCSS?IDPage=10").Status, 200);
    EXPECT_NE(Get("/W").Body.find("<title>Pets again</title>"), std::string::npos);

    // Another survey, or another version of it, is prepared anew.
    engine.ForgetStatus();
    again.reset();
    auto other = PictureSurvey(13, "Colours");
    engine.OpenSurvey(1, *other, campaign, status, false, false, -1);
    EXPECT_NE(ReadTextFile((folder / "10.htm").string()), "kept");
    WriteTextFile("kept", (folder / "10.htm").string());
    engine.ForgetStatus();
    auto newer = PictureSurvey(13, "Colours");
    ++newer->Version;
    engine.OpenSurvey(1, *newer, campaign, status, false, false, -1);
    EXPECT_NE(ReadTextFile((folder / "10.htm").string()), "kept");
    engine.ForgetStatus();
}

} // namespace
} // namespace oxbrow
