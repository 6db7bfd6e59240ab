// The survey window drawn with Qt, its web engine showing a page of the local survey server that
// holds widgets of both script libraries; the page's own messages come in the client's message box.
#include <QApplication>
#include <QElapsedTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SurveyWindow.h"
#include "Commun/ObjectCollection.h"
#include "respondents/Campaign.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/surveyrun/SurveyRunFixture.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// The web resources a synchronisation brings, as the survey-server double hands them out.
void InstallWebResources(const fs::path& temp) {
    const fs::path own = OXBROW_WEB_RESOURCES;
    const std::pair<fs::path, fs::path> files[] = {
        {"/usr/share/javascript/jquery/jquery.min.js", "StarsQuestions/js/jquery.js"},
        {own / "jquery.raty.js", "StarsQuestions/js/jquery.raty.js"},
        {"/usr/share/javascript/select2.js/select2.min.js", "select2/js/select2.min.js"},
        {own / "select2-fix-disable.js", "select2/js/select2-fix-disable.js"},
        {"/usr/share/javascript/select2.js/select2.min.css", "select2/css/select2.min.css"},
    };
    for (const auto& [source, target] : files) {
        fs::create_directories((temp / target).parent_path());
        fs::copy_file(source, temp / target, fs::copy_options::overwrite_existing);
    }
}

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The script's result, run in the page once it has finished.
QVariant RunInPage(QWebEnginePage& page, const QString& script) {
    bool done = false;
    QVariant result;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; })) << script.toStdString();
    return result;
}

TEST(SurveyWindowQt, ShowsBothScriptLibrariesAndThePagesMessagesInTheClientsBox) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_swqt_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "tmp");
    InstallWebResources(dir / "tmp");
    std::vector<std::string> errors;
    TSurveyWindow::SetPageErrorObserver([&errors](const std::string& text) { errors.push_back(text); });
    {
        std::unique_ptr<TSurvey> survey = BuildMixedWidgetSurvey();
        auto* campaign = dynamic_cast<TCampaign*>(survey->Campaigns().FindByKey("3"));
        ASSERT_NE(campaign, nullptr);
        auto status = std::make_shared<TRespondentStatus>(5);

        TLocalHTMLEngine engine;
        engine.SetScriptResourceFile(OXBROW_PROTOSCRIPTA);
        engine.StartServer((dir / "tmp").string() + "/", "", 20000 + ::getpid() % 20000);
        TSurveyWindow window(engine);
        std::unique_ptr<ISurveyWindowView> view = CreateQtSurveyWindowView(window);
        window.OpenSurvey(7, *survey, *campaign, *status, false, true, false, nullptr, false, -1);
        QWebEngineView* browser = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (browser == nullptr && top->objectName() == QStringLiteral("LocalHTMLEngine"))
                browser = top->findChild<QWebEngineView*>(QStringLiteral("EmbeddedWB1"));
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(WaitFor([&] {
            return RunInPage(*browser->page(), QStringLiteral("document.readyState == 'complete' &&"
                                                              " location.href.indexOf('HE?P=10') >= 0"))
                .toBool();
        }));
        // The page's scripts have run: Prototype owns "$", jQuery's widgets are there.
        EXPECT_TRUE(WaitFor([&] {
            return RunInPage(*browser->page(),
                             QStringLiteral("document.querySelector('#rating23 .raty-mark') != null"
                                            " && document.querySelector('.select2-container') != null"))
                .toBool();
        }));
        EXPECT_EQ(
            RunInPage(*browser->page(),
                      QStringLiteral("[typeof Draggable, typeof Control.Slider, typeof jQuery.fn.raty,"
                                     " typeof jQuery.fn.select2, window.$ === window.jQuery].join(' ')"))
                .toString()
                .toStdString(),
            "function function function function false");

        // The page's own messages: in the client's message box, titled by the survey.
        test::TScriptedMessages messages;
        messages.answers = {mrOk, mrOk, mrCancel};
        EXPECT_EQ(RunInPage(*browser->page(),
                            QStringLiteral("alert('Please enter a number from 0 to 20');"
                                           " [confirm('Keep it?'), confirm('Really?')].join(' ')"))
                      .toString()
                      .toStdString(),
                  "true false");
        ASSERT_EQ(messages.shownMessages.size(), 3u);
        EXPECT_EQ(messages.Texts(),
                  (std::vector<std::string>{"Please enter a number from 0 to 20", "Keep it?", "Really?"}));
        for (const auto& shown : messages.shownMessages)
            EXPECT_EQ(shown.Caption, "Mixed widgets");
        EXPECT_EQ(messages.shownMessages[0].Results, std::vector<uint16_t>{mrOk});
        EXPECT_EQ(messages.shownMessages[1].Results, (std::vector<uint16_t>{mrOk, mrCancel}));

        view->CloseWindow();
        view.reset();
        engine.StopServer();
    }
    TSurveyWindow::SetPageErrorObserver(nullptr);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front());
    fs::remove_all(dir);
}

} // namespace
} // namespace oxbrow
