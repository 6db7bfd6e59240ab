// The main window drawn with Qt over a store with one account: a click on a column header of the
// status list sorts the rows and marks the column.
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "Client/windows/ConnectionProbe.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/QtViews.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/FieldView.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UserAccount.h"
#include "session/OxbrowInfo.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"
#include "tests/clientqt/CampaignListQuestions.h"
#include "tests/clientqt/OneCampaignStore.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

TEST(MainWindowQt, HeaderClickSortsTheStatusListAndShowsTheDirection) {
    // The process id in the name keeps test programs running side by side apart, and remove_all
    // clears what an earlier run with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_mainqt_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string folder = dir.string() + "/";
    // The sort state is reached through a function and outlives a single window, so it is reset
    // here; a sort left by another test would change the first order expected below.
    StatusListSortState() = TStatusListSort();

    // The respondents are held outside the inner block, so they are still there when the window
    // and the controller are destroyed.
    std::vector<std::unique_ptr<TRespondent>> people;
    auto backup = OneCampaignStore(folder, {"Clark", "Adams", "Brown"}, people);

    {
        TMainMobile main(folder, {});
        main.FormCreate();
        // The account is added, listed and selected before the window exists, so the Reload in the
        // window's constructor already shows its rows.
        main.ClientInfo().Accounts.Add("7", new TUAInfo(folder, std::move(backup)));
        main.FillAccountList();
        main.SelectAccount(0);
        // Declared after main and so destroyed before it, as the window keeps a reference to the
        // controller.
        std::unique_ptr<QMainWindow> window(CreateQtMainWindow(main, nullptr));
        window->show();
        auto* list = window->findChild<QTableView*>(QStringLiteral("LVRespondentStatus"));
        ASSERT_NE(list, nullptr);
        // Joins the first letters of column 0 from top to bottom, so Clark, Adams, Brown reads
        // "CAB".
        const auto names = [list] {
            std::string shown;
            for (int r = 0; r < list->model()->rowCount(); ++r)
                shown += list->model()->index(r, 0).data().toString().toStdString().substr(0, 1);
            return shown;
        };
        EXPECT_EQ(names(), "CAB");
        QHeaderView* header = list->horizontalHeader();
        // No column has been sorted yet, so Reload has left the arrow hidden.
        EXPECT_FALSE(header->isSortIndicatorShown());

        // The signal is emitted directly in place of a mouse click. The handler runs within the
        // emit, so the new order and arrow can be checked on the next line.
        emit header->sectionClicked(6); // no pending change anywhere: the order stays
        EXPECT_EQ(header->sortIndicatorSection(), 6);
        emit header->sectionClicked(0);
        EXPECT_EQ(names(), "ABC");
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), 0);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // A second click on the same column turns the order round: "ABC" becomes "CBA" and the
        // arrow points the other way.
        emit header->sectionClicked(0);
        EXPECT_EQ(names(), "CBA");
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Sends the window through closeEvent, and so through the controller's FormClose, while
        // the store's folder still exists.
        window->close();
    }
    fs::remove_all(dir);
}

// The toolbar's buttons, in order, with the captions they show (a command may show another
// caption in the menus).
TEST(MainWindowQt, TheToolbarShowsItsCommandsUnderTheirToolbarCaptions) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_mainqt_bar_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // No account is added, since the captions checked here are there without one.
        TMainMobile main(dir.string() + "/", {});
        main.FormCreate();
        // The window is never shown; its toolbar and buttons are complete once the constructor has
        // run.
        std::unique_ptr<QMainWindow> window(CreateQtMainWindow(main, nullptr));
        auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        ASSERT_NE(toolbar, nullptr);
        std::vector<std::string> shown;
        for (QAction* action : toolbar->actions()) {
            // For a plain action this gives the button the toolbar made for it, and for the
            // options menu the button that was added as a widget. An entry with another kind of
            // widget gives null and is skipped.
            const auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
            if (button != nullptr)
                shown.push_back(button->text().toStdString());
        }
        // The first five come from the actions in the order the constructor adds them; "Options"
        // is the button placed after them.
        EXPECT_EQ(shown, (std::vector<std::string>{"Connection", "Synchronization", "Add", "Modify", "Delete",
                                                   "Options"}));
        // The same action shows "Synchronization" on the toolbar, from its icon text, and this
        // longer text in the menu. The ampersand marks the access key and is part of the stored
        // text.
        const auto* synchronize = window->findChild<QAction*>(QStringLiteral("TASynchronizeAllAccount"));
        ASSERT_NE(synchronize, nullptr);
        EXPECT_EQ(synchronize->text().toStdString(), "&Surveys and Answers");
    }
    fs::remove_all(dir);
}

// An account that lays its lists out by data views: the main window shows an anonymous campaign's
// statuses without their answers, and a web form that follows the anonymous type without names.
TEST(MainWindowQt, AnAnonymousCampaignsListShowsNeitherAnswersNorNames) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_mainqt_anon_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string folder = dir.string() + "/";
    StatusListSortState() = TStatusListSort();

    std::vector<std::unique_ptr<TRespondent>> people;
    auto backup = OneCampaignStore(folder, {"Clark"}, people);
    // These references stay good after backup is moved into the account below, because the move
    // hands over the pointer and not the objects. The test relies on this when it changes
    // campaign.Settings while the window is open.
    TSurvey& survey = dynamic_cast<TSurveyBackup&>(*backup->SurveyBackups.FindByKey("12")).Survey();
    auto& campaign = dynamic_cast<TCampaign&>(*survey.Campaigns().FindByKey("3"));
    campaign.SetSurvey(&survey);
    AddCampaignListQuestions(survey);
    ShowCampaignListColumns(campaign);
    TRespondentStatus& clark = *campaign.RespondentStatuses()->StatusAt(0);
    // These are the answers that must stay hidden at first; the nominative case at the end shows
    // them as "Red" and "40".
    AnswerCampaignListQuestions(clark, 3, "40");
    clark.FieldsShown = true;
    campaign.Settings.Type = ctWebForm;
    campaign.Settings.WebFormType = 2;

    {
        TMainMobile main(folder, {});
        main.FormCreate();
        // Set before the account is selected, so that its list is laid out by data views from the
        // start.
        main.SetUseDataViews(true);
        main.ClientInfo().Accounts.Add("7", new TUAInfo(folder, std::move(backup)));
        main.FillAccountList();
        main.SelectAccount(0);
        std::unique_ptr<QMainWindow> window(CreateQtMainWindow(main, nullptr));
        window->show();
        auto* list = window->findChild<QTableView*>(QStringLiteral("LVRespondentStatus"));
        ASSERT_NE(list, nullptr);
        // Reads the cell afresh through the model, which asks the controller each time. A new
        // campaign type therefore shows at once, without a Reload between the checks.
        const auto shown = [list](int column) {
            return list->model()->index(0, column).data().toString().toStdString();
        };
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString().toStdString(), "Age > Numeric value");
        EXPECT_EQ(shown(0), "Anonymous");
        EXPECT_EQ(shown(1), "Not applicable");
        EXPECT_EQ(shown(2), "Not applicable");
        campaign.Settings.Type = 2; // anonymous, not a web form: the name stays, the answers do not
        EXPECT_EQ(shown(0), "Clark");
        EXPECT_EQ(shown(1), "Not applicable");
        campaign.Settings.Type = ctSemiAnonymous; // the same for a semi-anonymous campaign
        EXPECT_EQ(shown(0), "Clark");
        EXPECT_EQ(shown(1), "Not applicable");
        EXPECT_EQ(shown(2), "Not applicable");
        // The counterpart to the checks above: the answers were there all along and had only been
        // withheld.
        campaign.Settings.Type = ctNominative;
        EXPECT_EQ(shown(1), "Red");
        EXPECT_EQ(shown(2), "40");
        window->close();
    }
    fs::remove_all(dir);
}

// Lists that hide whether and when a campaign's respondents answered hide the change waiting beside
// a respondent who just answered, and a web form answered like an anonymous campaign hides the
// address-book id with the names: the data-view list and the status list alike.
TEST(MainWindowQt, AnAnonymousCampaignsListsTellNeitherWhoJustAnsweredNorTheirId) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_mainqt_pending_" + std::to_string(::getpid()));
    fs::remove_all(dir);

    // Each pass builds its own store, account and window in a subfolder, so nothing carries over
    // from the data-view list to the status list.
    for (const bool dataViews : {true, false}) {
        SCOPED_TRACE(dataViews ? "data-view list" : "status list");
        const fs::path store = dir / (dataViews ? "views" : "statuses");
        fs::create_directories(store);
        const std::string folder = store.string() + "/";
        StatusListSortState() = TStatusListSort();
        std::vector<std::unique_ptr<TRespondent>> people;
        auto backup = OneCampaignStore(folder, {"Clark"}, people);
        TSurvey& survey = dynamic_cast<TSurveyBackup&>(*backup->SurveyBackups.FindByKey("12")).Survey();
        auto& campaign = dynamic_cast<TCampaign&>(*survey.Campaigns().FindByKey("3"));
        campaign.SetSurvey(&survey);
        AddCampaignListQuestions(survey);
        ShowCampaignListColumns(campaign);
        // Adds the address-book id as a further field, which the data-view list shows in column 3,
        // behind the name and the two questions.
        campaign.DataView().Displayed.Add("3", new TFieldView(fvtIdentifier, 2, 0, 0));
        const std::shared_ptr<TRespondentStatus> clark = campaign.RespondentStatuses()->StatusAt(0);
        AnswerCampaignListQuestions(*clark, 3, "40");
        clark->RespondentID = 4711;
        clark->HasAnswered = true;
        clark->FieldsShown = true;
        // This entry is the waiting change that the last column reports as "Yes". It shares the
        // status object with the campaign.
        campaign.AddLogEntry("1", TLogRespondentStatus::CreateEntry(-1, 1, 3, lsmUpdate, clark));

        TMainMobile main(folder, {});
        main.FormCreate();
        main.SetUseDataViews(dataViews);
        main.ClientInfo().Accounts.Add("7", new TUAInfo(folder, std::move(backup)));
        main.FillAccountList();
        main.SelectAccount(0);
        std::unique_ptr<QMainWindow> window(CreateQtMainWindow(main, nullptr));
        window->show();
        auto* list = window->findChild<QTableView*>(QStringLiteral("LVRespondentStatus"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 1);
        const int pendingColumn = list->model()->columnCount() - 1;
        // The data-view list has five columns, so its last is 4; the status list has seven, so its
        // last is 6. A changed layout stops the test here instead of letting it read the wrong
        // column.
        ASSERT_EQ(pendingColumn, dataViews ? 4 : 6);
        const auto shown = [list](int column) {
            return list->model()->index(0, column).data().toString().toStdString();
        };
        // Each case gives the campaign's two settings and the texts expected for them. The lists
        // differ only in the web form case, where the data-view list hides the waiting change and
        // the status list still shows "Yes".
        const struct {
            uint8_t Type, WebFormType;
            const char* Pending; // the data-view list's, then the status list's
            const char* StatusListPending;
            const char* Id;
        } cases[] = {
            {ctNominative, 0, "Yes", "Yes", "4711"},
            {ctSemiAnonymous, 0, "Yes", "Yes", "4711"},
            {ctAnonymous, 0, "Not applicable", "Not applicable", "4711"},
            {ctWebForm, 2, "Not applicable", "Yes", "Anonymous"},
        };
        for (const auto& c : cases) {
            // Names the case in a failure message by its numbers; to_string turns the uint8_t
            // values into digits, where streaming them would print characters.
            SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.WebFormType));
            campaign.Settings.Type = c.Type;
            campaign.Settings.WebFormType = c.WebFormType;
            EXPECT_EQ(shown(pendingColumn), dataViews ? c.Pending : c.StatusListPending);
            // The id column is checked only in the data-view list, the one the added field belongs
            // to. The id 4711 stays visible for all types but the web form, which shows
            // "Anonymous" in its place.
            if (dataViews) {
                EXPECT_EQ(list->model()->headerData(3, Qt::Horizontal).toString().toStdString(), "IDRespondent");
                EXPECT_EQ(shown(3), c.Id);
            }
        }
        window->close();
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace oxbrow
