// The survey window drawn with Qt, its web engine showing a page of the local survey server that
// holds widgets of both script libraries; the page's own messages come in the client's message box.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTableView>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/SurveyWindow.h"
#include "Commun/ObjectCollection.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/UserAccount.h"
#include "respondents/RespondentStatus.h"
#include "session/OxbrowInfo.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"
#include "tests/clientqt/WhenShown.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/surveyrun/SurveyRunFixture.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// The web resources a synchronisation brings, as the survey-server double hands them out.
void InstallWebResources(const fs::path& temp) {
    // The sources come from two places: libraries installed on the machine under
    // /usr/share/javascript, and the files kept under OXBROW_WEB_RESOURCES. The target paths are
    // relative to temp, which has to be the folder the test then hands to StartServer.
    const fs::path own = OXBROW_WEB_RESOURCES;
    const std::pair<fs::path, fs::path> files[] = {
        {"/usr/share/javascript/jquery/jquery.min.js", "StarsQuestions/js/jquery.js"},
        {own / "jquery.raty.js", "StarsQuestions/js/jquery.raty.js"},
        {"/usr/share/javascript/select2.js/select2.min.js", "select2/js/select2.min.js"},
        {own / "select2-fix-disable.js", "select2/js/select2-fix-disable.js"},
        {"/usr/share/javascript/select2.js/select2.min.css", "select2/css/select2.min.css"},
    };
    for (const auto& [source, target] : files) {
        // copy_file does not make missing folders, so the parent comes first; a folder that
        // already exists, as for the second file of StarsQuestions/js, is no error. Both calls
        // throw on failure, so a library that is not installed ends the test here and not later as
        // a puzzling blank page.
        fs::create_directories((temp / target).parent_path());
        fs::copy_file(source, temp / target, fs::copy_options::overwrite_existing);
    }
}

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 30000) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tried before the clock, so one that already holds returns true without
    // handling an event. The time is looked at only between tries: a condition that itself waits,
    // such as one calling RunInPage, can run past the limit.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        // Script results, page loads and window events arrive through this thread's event loop, so
        // a plain sleep here would keep most conditions from coming true. The 50 milliseconds cap
        // one round, so the condition is tried again soon even while events keep coming.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The script's result, run in the page once it has finished.
QVariant RunInPage(QWebEnginePage& page, const QString& script) {
    bool done = false;
    QVariant result;
    // runJavaScript returns at once and delivers the value later through the event loop. The
    // separate flag is needed because a script without a value gives an invalid QVariant, which
    // looks the same as no answer yet.
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one. After a timeout the caller gets an invalid QVariant, which reads
    // as false or as an empty string.
    EXPECT_TRUE(WaitFor([&] { return done; })) << script.toStdString();
    return result;
}

TEST(SurveyWindowQt, ShowsBothScriptLibrariesAndThePagesMessagesInTheClientsBox) {
    // The process ID keeps test processes running side by side out of each other's folders; what
    // an earlier process with the same ID left behind is removed first.
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_swqt_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "tmp");
    InstallWebResources(dir / "tmp");
    std::vector<std::string> errors;
    // The observer belongs to the class and not to one window, and it refers to the local list. It
    // is therefore set before the window exists and taken out only after the inner block has
    // destroyed the window, so errors during closing are counted too.
    TSurveyWindow::SetPageErrorObserver([&errors](const std::string& text) { errors.push_back(text); });
    {
        std::unique_ptr<TSurvey> survey = BuildMixedWidgetSurvey();
        // The cast gives null for a missing key as well as for an object of another type, so one
        // check covers both.
        auto* campaign = dynamic_cast<TCampaign*>(survey->Campaigns().FindByKey("3"));
        ASSERT_NE(campaign, nullptr);
        auto status = std::make_shared<TRespondentStatus>(5);

        TLocalHTMLEngine engine;
        engine.SetScriptResourceFile(OXBROW_PROTOSCRIPTA);
        // The port is derived from the process ID and lies between 20000 and 39999, so parallel
        // runs seldom meet: process 45123 gives 20000 + 5123 = 25123. The folder is passed with
        // its closing slash.
        engine.StartServer((dir / "tmp").string() + "/", "", 20000 + ::getpid() % 20000);
        TSurveyWindow window(engine);
        std::unique_ptr<ISurveyWindowView> view = CreateQtSurveyWindowView(window);
        window.OpenSurvey(7, *survey, *campaign, *status, false, true, false, nullptr, false, -1);
        // The browser is found through Qt's object names, not through the view. The names of the
        // top-level window and of the web view are thus part of what these tests rely on; renaming
        // either leaves the pointer null.
        QWebEngineView* browser = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (browser == nullptr && top->objectName() == QStringLiteral("LocalHTMLEngine"))
                browser = top->findChild<QWebEngineView*>(QStringLiteral("EmbeddedWB1"));
        ASSERT_NE(browser, nullptr);
        // The address is tested along with the ready state because a new web view's empty document
        // also counts as complete. Each round runs the script afresh, since a navigation replaces
        // the document.
        ASSERT_TRUE(WaitFor([&] {
            return RunInPage(*browser->page(), QStringLiteral("document.readyState == 'complete' &&"
                                                              " location.href.indexOf('HE?P=10') >= 0"))
                .toBool();
        }));
        // The window's browser was let in by the key, which neither the address shown nor the
        // page's scripts can read.
        EXPECT_EQ(RunInPage(*browser->page(), QStringLiteral("[location.href.indexOf('Key'),"
                                                             " document.cookie.indexOf('Key')].join(' ')"))
                      .toString()
                      .toStdString(),
                  "-1 -1");
        // The page's scripts have run: Prototype owns "$", jQuery's widgets are there.
        EXPECT_TRUE(WaitFor([&] {
            // These elements are built by script and are not in the page as served, so a complete
            // document does not yet mean they are there. Waiting for both also shows that each
            // library found its widget.
            return RunInPage(*browser->page(),
                             QStringLiteral("document.querySelector('#rating23 .raty-mark') != null"
                                            " && document.querySelector('.select2-container') != null"))
                .toBool();
        }));
        // The last value is the point of the check: jQuery is defined, yet "$" is something else.
        // Loaded without giving "$" back, jQuery would make the comparison true and break page
        // scripts written for Prototype.
        EXPECT_EQ(
            RunInPage(*browser->page(),
                      QStringLiteral("[typeof Draggable, typeof Control.Slider, typeof jQuery.fn.raty,"
                                     " typeof jQuery.fn.select2, window.$ === window.jQuery].join(' ')"))
                .toString()
                .toStdString(),
            "function function function function false");

        // The page's own messages: in the client's message box, titled by the survey.
        test::TScriptedMessages messages;
        // The answers are used up in the order the boxes appear: the alert takes the first mrOk,
        // "Keep it?" the second and so returns true, and "Really?" gets mrCancel and returns
        // false. That yields the joined "true false".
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
        // An alert offers OK alone, while a confirm offers OK and Cancel, in this order.
        EXPECT_EQ(messages.shownMessages[0].Results, std::vector<uint16_t>{mrOk});
        EXPECT_EQ(messages.shownMessages[1].Results, (std::vector<uint16_t>{mrOk, mrCancel}));

        // The window with its browser goes first and the server after it, so the page is gone
        // before its server stops. Both are finished while the survey, campaign and status they
        // work on are still alive.
        view->CloseWindow();
        view.reset();
        engine.StopServer();
    }
    TSurveyWindow::SetPageErrorObserver(nullptr);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front());
    fs::remove_all(dir);
}

// A survey shown in the real survey window, its pages served by the local survey server from a
// folder of its own.
class SurveyWindowShown : public testing::Test {
protected:
    void SetUp() override {
        // The test's name joins the process ID because the tests of this fixture run in one
        // process and would otherwise share a folder, also with the test above.
        dir_ = fs::temp_directory_path() / ("oxbrow_swqt_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        engine_.SetScriptResourceFile(OXBROW_PROTOSCRIPTA);
        // The offset of 7 gives another port than the test above: process 45123 gets 25130 here
        // and 25123 there. The fixture's own tests share one port, so each has to stop its server
        // before the next one starts.
        engine_.StartServer((dir_ / "tmp").string() + "/", "", 20000 + (::getpid() + 7) % 20000);
        TSurveyWindow::SetPageErrorObserver([this](const std::string& text) { errors_.push_back(text); });
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion, when the view may not have been made yet,
        // and after a test that has already closed and reset it; both leave null here.
        if (view_ != nullptr)
            view_->CloseWindow();
        view_.reset();
        engine_.StopServer();
        TSurveyWindow::SetPageErrorObserver(nullptr);
        // Checked only after the window and the server are gone, so page errors raised while
        // closing fail the test as well.
        EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front());
        fs::remove_all(dir_);
    }

    // Opens the status of campaign 3 of the survey, not modal; the browser on its first page.
    void Open(std::unique_ptr<TSurvey> survey, bool showOtherAnswers) {
        // The fixture keeps the survey alive for the whole test; campaign_ only points into it.
        survey_ = std::move(survey);
        campaign_ = dynamic_cast<TCampaign*>(survey_->Campaigns().FindByKey("3"));
        ASSERT_NE(campaign_, nullptr);
        view_ = CreateQtSurveyWindowView(window_);
        window_.OpenSurvey(7, *survey_, *campaign_, status_, false, true, showOtherAnswers, nullptr, false, -1);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (shown_ == nullptr && top->objectName() == QStringLiteral("LocalHTMLEngine"))
                shown_ = top;
        ASSERT_NE(shown_, nullptr);
        browser_ = shown_->findChild<QWebEngineView*>(QStringLiteral("EmbeddedWB1"));
        ASSERT_NE(browser_, nullptr);
        // Waiting for the button lets a test click straight after Open; a script run earlier would
        // find no element and fail in the page.
        ASSERT_TRUE(PageHas("document.getElementsByName('TButtonItemX1').length > 0"));
    }
    // Waits until the script is true in the survey page once it has loaded.
    bool PageHas(const char* script, QWebEngineView* browser = nullptr) {
        // Without a browser given, the survey's own is asked; the print test passes the browser of
        // the printed pages instead.
        QWebEnginePage& page = *(browser != nullptr ? browser : browser_)->page();
        return WaitFor([&] {
            // The brackets round the script keep an "||" inside it from escaping the ready check,
            // because "&&" binds more tightly. The script is evaluated only once the document is
            // complete, so it may reach for elements freely.
            return RunInPage(page, QStringLiteral("document.readyState == 'complete' && (%1)").arg(script)).toBool();
        });
    }
    // Returns when the script has finished, not when the page it leads to has loaded. After a
    // click that posts the form, wait with PageHas or WaitFor before looking at the result.
    void Run(const char* script) { RunInPage(*browser_->page(), QString::fromUtf8(script)); }
    std::vector<QWidget*> PageWindows() const {
        std::vector<QWidget*> found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("PageWindow") && top->isVisible())
                found.push_back(top);
        return found;
    }

    // The order of these members sets their lifetimes: window_ is built on engine_ and must follow
    // it, and view_, made from window_, is destroyed before both. The survey and the status come
    // earlier and so outlast all three.
    fs::path dir_;
    std::vector<std::string> errors_;
    std::unique_ptr<TSurvey> survey_;
    TCampaign* campaign_ = nullptr;
    // This status is not added to the campaign's list; the window gets it directly, and the tests
    // read the posted answers straight from it.
    TRespondentStatus status_{5};
    TLocalHTMLEngine engine_;
    TSurveyWindow window_{engine_};
    std::unique_ptr<ISurveyWindowView> view_;
    QWidget* shown_ = nullptr;
    QWebEngineView* browser_ = nullptr;
};

TEST_F(SurveyWindowShown, PrintShowsThePrintablePagesInAWindowOfTheirOwnAndTheSurveyGoesOnToItsEnd) {
    Open(BuildPrintSurvey(), false);
    // The value is set and the button clicked in one script, so the answer is in the form when the
    // click sends it.
    Run("document.getElementsByName('TTextBoxItemX2_201')[0].value = 'Rex';"
        " document.getElementsByName('TButtonItemX3')[0].click();");
    // The printable pages, with the answer typed before the print.
    ASSERT_TRUE(WaitFor([&] { return PageWindows().size() == 1; }));
    auto* printed = PageWindows().front()->findChild<QWebEngineView*>(QStringLiteral("PageBrowser"));
    ASSERT_NE(printed, nullptr);
    EXPECT_TRUE(PageHas("location.href.indexOf('/P?P=10') >= 0 && document.body.innerHTML.indexOf('Rex') >= 0",
                        printed));
    // Printing has already stored the answer in the status, before the survey moves on. The stored
    // form is one leading byte 0x07 followed by the text, so four bytes are compared.
    EXPECT_EQ(GetOpenAnswer(status_, 201), "\x07" "Rex");

    // The survey page posts into its own window again: next page, then the finish.
    EXPECT_TRUE(PageHas("document.forms[0].target == ''"));
    // A target left on the form after printing would send this post to another window, and the
    // second page's button would never show up in the survey's browser.
    Run("document.getElementsByName('TButtonItemX1')[0].click();");
    ASSERT_TRUE(PageHas("document.getElementsByName('TButtonItemX2').length > 0"));
    // The status follows the page shown: the print came from page 10, and the next page is 20.
    EXPECT_EQ(status_.CurrentPage, 20);
    Run("document.querySelector('input[type=checkbox]').click();"
        " document.getElementsByName('TButtonItemX2')[0].click();");
    // The pointer is read after the finish has closed the window. This relies on the window being
    // hidden, not deleted, for as long as view_ lives.
    ASSERT_TRUE(WaitFor([&] { return !shown_->isVisible(); }));
    EXPECT_TRUE(status_.HasAnswered);
    EXPECT_EQ(GetOpenAnswer(status_, 201), "\x07" "Rex");
    EXPECT_TRUE(IsAnswerSelected(status_, 501));
    // The printed pages went with the survey window.
    EXPECT_TRUE(WaitFor([&] { return PageWindows().empty(); }));
}

TEST_F(SurveyWindowShown, ADocumentOfThePageIsSavedWhereTheUserSays) {
    Open(BuildPrintSurvey(), false);
    const fs::path target = dir_ / "saved leaflet.txt";
    std::string suggested;
    // The reaction is set up before the click, so that it is in place whenever the dialog appears.
    WhenShown("SaveDocumentDialog", [&](QWidget& window) {
        auto& dialog = dynamic_cast<QFileDialog&>(window);
        // The dialog's own proposal is read before the test selects its file, which would
        // overwrite it. Asking for value(0) gives an empty string when nothing is proposed, where
        // an index would fail.
        suggested = fs::path(dialog.selectedFiles().value(0).toStdString()).filename().string();
        dialog.selectFile(QString::fromStdString(target.string()));
        // accept is protected in QFileDialog, but as a slot it can be called by name.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    Run("document.querySelector('a[href*=DownloadDocument]').click();");
    // The file is opened anew on every call. While it is missing the result is empty, and while it
    // is half written the result is too short, so the wait below ends only when the whole text is
    // there.
    const auto saved = [&] {
        std::ifstream in(target, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_TRUE(WaitFor([&] { return saved() == PrintSurveyLeafletText; })) << saved();
    EXPECT_EQ(suggested, "leaflet.txt");
    // The page stays, and leads on.
    EXPECT_TRUE(PageHas("document.getElementsByName('TButtonItemX1').length > 0"));
    EXPECT_TRUE(PageWindows().empty());
}

TEST_F(SurveyWindowShown, TheOtherAnswersPanelOpensAt400PixelsAndKeepsItsHeight) {
    Open(BuildPrintSurvey(), true);
    auto* label = shown_->findChild<QPushButton*>(QStringLiteral("LbSetSurvey"));
    auto* panel = shown_->findChild<QWidget*>(QStringLiteral("Panel2"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(panel, nullptr);
    // The height is polled because it may change only after the event loop has run. Five seconds
    // are enough for a change on screen and let a failure show sooner than the default thirty.
    const auto heightBecomes = [&](auto condition) {
        return WaitFor([&] { return condition(panel->height()); }, 5000);
    };
    // The closed height is measured and not fixed, as it may vary with fonts and style; only the
    // bound of 150 is asserted. The third click then shows that closing did not alter the height
    // used for opening.
    const int closed = panel->height();
    EXPECT_LT(closed, 150);
    label->click();
    EXPECT_TRUE(heightBecomes([](int h) { return h == 400; })) << panel->height();
    label->click();
    EXPECT_TRUE(heightBecomes([&](int h) { return h == closed; })) << panel->height();
    label->click();
    EXPECT_TRUE(heightBecomes([](int h) { return h == 400; })) << panel->height();
}

// The other answers of the contact whose survey is open: respondents without an e-mail are told
// apart by their address-book entry, so the list holds the contact's own statuses only; and where
// the campaign hides whether its respondents answered, it hides the change waiting beside them too.
TEST_F(SurveyWindowShown, TheOtherAnswersListHoldsOnlyTheContactsStatusesAndHidesWhoJustAnswered) {
    const std::string folder = (dir_ / "store").string() + "/";
    fs::create_directories(folder);
    auto account = std::make_unique<TUserAccount>();
    account->Settings.I = account->Settings.R = 7;
    account->Settings.L = "alice";
    auto backup = TUserAccountBackup::CreateForAccount(folder, std::move(account));
    auto surveyBackup = TSurveyBackup::CreateForSurvey(folder, BuildPrintSurvey(), backup->Account());
    surveyBackup->LoadRespondentStatuses("key");
    TSurvey& survey = surveyBackup->Survey();
    auto& campaign = dynamic_cast<TCampaign&>(*survey.Campaigns().FindByKey("3"));
    // With no e-mail on any of the four, only the ID can tell them apart. Opening Clark's status 1
    // must list statuses 1 and 3, both with ID 41, and leave out Adams with 42 and Nobody with 0:
    // two rows.
    const struct {
        int32_t ID;
        const char* Surname;
    } contacts[] = {{41, "Clark"}, {42, "Adams"}, {41, "Clark"}, {0, "Nobody"}};
    std::vector<std::unique_ptr<TRespondent>> people;
    for (const auto& contact : contacts) {
        people.push_back(std::make_unique<TRespondent>());
        people.back()->ID = contact.ID;
        people.back()->Surname = contact.Surname;
        // The size is taken after the push, so the statuses are numbered 1 to 4 in the order of
        // the table.
        auto status = std::make_shared<TRespondentStatus>(int32_t(people.size()), people.back().get(), -1, 0);
        campaign.RespondentStatuses()->AddStatus(status->GetIDText(), status);
    }
    // release passes on the pointer and the object stays where it is, so the references to the
    // survey and the campaign remain valid. From the next line on, info holds the whole store.
    backup->SurveyBackups.Add("12", surveyBackup.release());
    TUAInfo info(folder, std::move(backup));
    const std::shared_ptr<TRespondentStatus> clark = campaign.RespondentStatuses()->FindStatus("1");
    clark->HasAnswered = true;
    // The change waiting for status 1 is what makes column 6 of its row read "Yes".
    campaign.AddLogEntry("1", TLogRespondentStatus::CreateEntry(-1, 1, 3, lsmUpdate, clark));

    // The steps of Open are repeated here because Open would take ownership of the survey, which
    // in this test belongs to the store.
    view_ = CreateQtSurveyWindowView(window_);
    window_.OpenSurvey(7, survey, campaign, *clark, false, true, true, &info, true, -1);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (shown_ == nullptr && top->objectName() == QStringLiteral("LocalHTMLEngine"))
            shown_ = top;
    ASSERT_NE(shown_, nullptr);
    browser_ = shown_->findChild<QWebEngineView*>(QStringLiteral("EmbeddedWB1"));
    ASSERT_NE(browser_, nullptr);
    ASSERT_TRUE(PageHas("document.getElementsByName('TButtonItemX1').length > 0"));
    auto* list = shown_->findChild<QTableView*>(QStringLiteral("LVRespondentStatus"));
    ASSERT_NE(list, nullptr);
    const auto cell = [list](int row, int column) {
        return list->model()->index(row, column).data().toString().toStdString();
    };
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "Clark");
    EXPECT_EQ(cell(1, 0), "Clark");
    EXPECT_EQ(cell(0, 6), "Yes");
    // The type changes while the window is open and nothing is refreshed: the model works out each
    // cell when asked, so the same cells now hide both the answer state in column 3 and the
    // waiting change in column 6.
    campaign.Settings.Type = ctAnonymous;
    EXPECT_EQ(cell(0, 3), "Not applicable");
    EXPECT_EQ(cell(0, 6), "Not applicable");

    // The window lets go of the survey before the store that holds it goes.
    view_->CloseWindow();
    // This cannot be left to TearDown, since info is a local of this test and is gone by then.
    // TearDown finds view_ null and skips the closing.
    view_.reset();
}

} // namespace
} // namespace oxbrow
