/*
 * Checks the survey window's own behaviour without Qt and without a running server, using a view
 * that records its calls and a message box that always answers OK. The fixture builds an account
 * store with one survey and two campaigns, and the tests open a status with OpenSurvey before they
 * choose campaigns, select rows and execute actions. Results are read from the window's rows and
 * columns, from the calls the view recorded and from the status held in the engine's run state.
 * What a page request would trigger is played by calling the functions of the engine's window port
 * directly.
 */
#include "Client/windows/SurveyWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/MessageBox.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UserAccount.h"
#include "session/OxbrowInfo.h"
#include "session/UserAccountBackup.h"
#include "session/Workstation.h"
#include "survey/Survey.h"
#include "survey/SurveyLanguages.h"
#include "tests/clientqt/CampaignListQuestions.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

TEST(SurveyActionRules, NewNeedsACampaignAndTheRightEditOneRowDeleteSome) {
    // The third value of a state is the number of selected rows. New needs both flags, as either
    // one alone gives "...". In the last case three rows without any flag still allow Delete, but
    // not Edit, which wants exactly one.
    const struct {
        TSurveyActionState State;
        const char* Enabled; // New, Edit, Delete
    } cases[] = {
        {{false, true, 0}, "..."}, {{true, false, 0}, "..."}, {{true, true, 0}, "1.."},
        {{true, true, 1}, "111"},  {{false, false, 3}, "..1"},
    };
    for (const auto& c : cases) {
        std::string got;
        // The loop counter is cast to the action, so the order of the enum decides which position
        // in the string stands for which action. Reordering the enum would shift the expected
        // texts.
        for (int a = 0; a < saActionCount; ++a)
            got += SurveyActionEnabled(static_cast<TSurveyAction>(a), c.State) ? '1' : '.';
        EXPECT_EQ(got, c.Enabled);
    }
}

// Takes the place of the real window and only notes what it is told: addresses and modal flags in
// order, closings and refreshes as counts. No page is loaded, so a test checks where the browser
// would have been sent.
class TFakeSurveyView : public ISurveyWindowView {
public:
    void Navigate(const std::string& address) override { addresses.push_back(address); }
    void ShowWindow(bool modal) override { shown.push_back(modal); }
    void CloseWindow() override { ++closed; }
    void Refresh() override { ++refreshed; }
    // Runs the function at once, so work the window posts is done by the time the call returns and
    // a test can check it on the next line without an event loop.
    void Post(std::function<void()> function) override { function(); }
    std::vector<std::string> addresses;
    std::vector<bool> shown;
    int closed = 0;
    int refreshed = 0;
};

// Lets code that shows a message box run without a screen: the measurements are fixed numbers, and
// each box is answered with OK, so a question before deleting counts as confirmed. The texts are
// kept in order for the tests.
class TOkMessages : public IMessageBoxPort {
public:
    int LettersWidth() override { return 312; }
    int CharacterHeight() override { return 13; }
    void MeasureText(const std::u16string&, int, int& w, int& h) override { w = h = 10; }
    int ScreenWidth() override { return 1000; }
    std::string ApplicationTitle() override { return "Tessaly"; }
    uint16_t ShowModal(const TMessageWindowLayout& layout) override {
        // The characters are copied one by one with no change of encoding, which suits the plain
        // ASCII texts compared in these tests.
        texts.emplace_back(layout.Text.begin(), layout.Text.end());
        return mrOk;
    }
    std::vector<std::string> texts;
};

// Survey 12 "Visit" with campaigns 3 and 6; the contact (c@example.org) has status 4 in
// campaign 3 and status 2 in campaign 6; someone else has status 9 in campaign 3.
class SurveyWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("oxbrow_sw_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        // The port is shared by the whole process while messages_ lives only as long as the
        // fixture, so the earlier port is kept and put back in TearDown.
        previous_ = SetMessageBoxPort(&messages_);
        // The folder is written into the run state directly, because no test here calls
        // StartServer.
        engine_.RunState().TempFolder = (dir_ / "tmp").string() + "/";

        auto account = std::make_unique<TUserAccount>();
        account->Settings.I = account->Settings.R = 7;
        account->Settings.CAA = true;
        // The account's backup has to exist before the survey's, which is created with the account
        // it holds.
        auto backup = TUserAccountBackup::CreateForAccount(dir_.string() + "/", std::move(account));
        auto survey = std::make_unique<TSurvey>();
        survey->ID = 12;
        survey->Name = "Visit";
        survey->Title = "Visit survey";
        survey->Languages().AddLanguage(1, "en", nullptr, "English");
        for (int32_t id : {3, 6}) {
            // The campaign is handed to the survey's list as a raw pointer; first_ and second_
            // only point to it and must not delete it.
            auto* campaign = new TCampaign();
            campaign->Settings.ID = id;
            campaign->Settings.Name = "C" + std::to_string(id);
            campaign->SetSurvey(survey.get());
            survey->Campaigns().Add(std::to_string(id), campaign);
            (id == 3 ? first_ : second_) = campaign;
        }
        // Taken before the survey is moved away. The move passes on ownership and leaves the
        // object in place, so the pointer stays valid for as long as known_ holds the store.
        survey_ = survey.get();
        auto surveyBackup = TSurveyBackup::CreateForSurvey(dir_.string() + "/", std::move(survey), backup->Account());
        surveyBackup->LoadRespondentStatuses("key");
        contact_.Email = "c@example.org";
        other_.Email = "o@example.org";
        // Campaign 3 gets two statuses of different people, so a list that failed to filter by
        // contact would show two rows where the tests expect one.
        Add(*first_, 4, contact_);
        Add(*first_, 9, other_);
        Add(*second_, 2, contact_);
        backup->SurveyBackups.Add("12", surveyBackup.release());
        known_ = std::make_unique<TUAInfo>(dir_.string() + "/", std::move(backup));

        window_.SetView(&view_);
    }
    void TearDown() override {
        SetMessageBoxPort(previous_);
        fs::remove_all(dir_);
    }
    static void Add(TCampaign& campaign, int32_t id, const TRespondent& who) {
        auto status = std::make_shared<TRespondentStatus>(id, &who);
        campaign.RespondentStatuses()->AddStatus(status->GetIDText(), status);
        // New statuses are numbered after this value, so it must not fall below an ID in use. With
        // status 2 added, campaign 6 stands at 2 and the window's New creates status 3. Taking the
        // maximum makes the order of adding irrelevant.
        campaign.LastStatusID = std::max(campaign.LastStatusID, id);
    }
    // The result is dereferenced unchecked, so the ID has to be one that was added before.
    TRespondentStatus& Status(TCampaign& campaign, const char* id) {
        return *campaign.RespondentStatuses()->FindStatus(id);
    }

    fs::path dir_;
    TOkMessages messages_;
    IMessageBoxPort* previous_ = nullptr;
    // window_ is built on engine_ and therefore has to be declared after it.
    TLocalHTMLEngine engine_;
    TSurveyWindow window_{engine_};
    TFakeSurveyView view_;
    TRespondent contact_, other_;
    TSurvey* survey_ = nullptr;
    TCampaign* first_ = nullptr;
    TCampaign* second_ = nullptr;
    std::unique_ptr<TUAInfo> known_;
};

// A page's "/KBUP" request reaches the window, which shows the on-screen keyboard in touch mode.
TEST_F(SurveyWindowTest, APagesKeyboardRequestShowsTheOnScreenKeyboard) {
    std::vector<std::string> started;
    // The recorder replaces the real launcher, so no program starts; returning true reports a
    // successful start.
    SetTouchKeyboardLauncher([&started](const std::string& program) {
        started.push_back(program);
        return true;
    });
    SetTouchKeyboardMode(true);
    // The function is there although no survey has been opened: the window has already connected
    // itself to the engine.
    const auto& show = engine_.WindowPort().ShowTouchKeyboard;
    ASSERT_TRUE(static_cast<bool>(show));
    show();
    SetTouchKeyboardMode(false);
    // With touch mode off the same request does nothing, so the list keeps the single entry from
    // the first call. Were the mode ignored, it would hold two.
    show();
    // The launcher refers to the local list and would outlive it, so it is taken out before the
    // test ends.
    SetTouchKeyboardLauncher(nullptr);
    EXPECT_EQ(started, std::vector<std::string>{DefaultTouchKeyboardCommand});
}

TEST_F(SurveyWindowTest, OpensTheStatusWithTheContactsOtherAnswers) {
    window_.OpenSurvey(7, *survey_, *first_, Status(*first_, "4"), true, true, true, known_.get(), true, 200);
    EXPECT_EQ(window_.Caption(), "Visit survey");
    ASSERT_EQ(view_.shown, std::vector<bool>{true});
    ASSERT_EQ(view_.addresses.size(), 1u);
    EXPECT_NE(view_.addresses[0].find("HE?P="), std::string::npos);
    EXPECT_TRUE(window_.PanelButtonVisible());
    // The entries follow the survey's campaigns: index 0 is campaign 3, from which the status was
    // opened, and index 1 is campaign 6.
    ASSERT_EQ(window_.CampaignEntries().size(), 2u);
    EXPECT_EQ(window_.ChosenCampaignIndex(), 0);
    EXPECT_EQ(window_.RowCount(), 1); // the contact's own status only
    EXPECT_EQ(window_.Columns().at(3).Caption, "Has Responded");

    // The other campaign: New adds a status for the contact there and opens it, not modally.
    window_.ChooseCampaign(1);
    EXPECT_EQ(window_.RowCount(), 1);
    // New takes the contact from the open survey. The campaign's last ID is 2, so the new status
    // gets 3, the count goes from 1 to 2, and one change waits in the log.
    ASSERT_TRUE(window_.Execute(saNewRespondentStatus));
    EXPECT_EQ(window_.RowCount(), 2);
    EXPECT_EQ(second_->RespondentStatuses()->Count(), 2);
    EXPECT_EQ(engine_.RunState().Status, second_->RespondentStatuses()->FindStatus("3").get());
    EXPECT_EQ(view_.shown.back(), false);
    EXPECT_EQ(second_->PendingLog().Count(), 1);

    // A web-form campaign shows no panel.
    first_->Settings.Type = ctWebForm;
    // The arguments still ask for the other answers, as before; the campaign's type alone now
    // keeps the button away.
    window_.OpenSurvey(7, *survey_, *first_, Status(*first_, "9"), true, false, true, known_.get(), true, 200);
    EXPECT_FALSE(window_.PanelButtonVisible());
    window_.FormClose();
    // Closing must clear the pointer, or the engine would go on referring to a status that may be
    // deleted later.
    EXPECT_EQ(engine_.RunState().Status, nullptr);
}

// A finish beside the contact's other answers keeps the window open: the refreshed list takes the
// place of the page, and the interviewer opens the next answer from it.
TEST_F(SurveyWindowTest, AFinishLeavesTheContactsOtherAnswersToGoOnWith) {
    window_.OpenSurvey(7, *survey_, *first_, Status(*first_, "4"), true, false, true, known_.get(), true,
                       200);
    EXPECT_TRUE(window_.PageShown());
    EXPECT_FALSE(window_.ListShown()); // the panel is closed
    window_.ChooseCampaign(1);
    // The status goes into the campaign behind the window's back, so the list can show two rows
    // only if the finish reads it again.
    Add(*second_, 5, contact_); // by the time of the finish, another answer of the contact there
    // Opening and choosing have refreshed the view already, so the count is noted here and only
    // its growth is checked.
    const int refreshed = view_.refreshed;
    engine_.WindowPort().ShowOtherAnswers();
    EXPECT_EQ(view_.closed, 0);
    EXPECT_GT(view_.refreshed, refreshed);
    EXPECT_FALSE(window_.PageShown());
    EXPECT_TRUE(window_.ListShown());
    EXPECT_EQ(window_.RowCount(), 2);
    // Row 1 is the status just added, as the rows run 2 and then 5; editing it brings the page
    // back in place of the list.
    window_.SetSelectedRows({1});
    ASSERT_TRUE(window_.Execute(saEditRespondentStatus));
    EXPECT_EQ(engine_.RunState().Status, second_->RespondentStatuses()->FindStatus("5").get());
    EXPECT_TRUE(window_.PageShown());
    window_.FormClose();
}

TEST_F(SurveyWindowTest, AnAccountWithDataViewsListsTheContactByTheCampaignsDataView) {
    // This one field is the whole data view of the first campaign. The width of 77 is an arbitrary
    // mark: finding it again shows that the column was laid out from this field.
    auto name = std::make_unique<TFieldView>(fvtRespondent, 0, 0, 0);
    name->Width = 77;
    first_->DataView().Displayed.Add("0", name.release());
    Status(*first_, "4").Respondent().Surname = "Okafor";
    // The store holds the backup through a more general type, so a cast is needed to reach the
    // account; on a reference it throws if the type does not fit. The flag is set before opening,
    // which chooses the columns.
    dynamic_cast<TUserAccountBackup&>(*known_->AccountBackup).Account().Settings.DV = true;
    window_.OpenSurvey(7, *survey_, *first_, Status(*first_, "4"), true, false, true, known_.get(), true, -1);
    // One column comes from the data view, and the window adds the synchronisation column behind
    // it.
    ASSERT_EQ(window_.Columns().size(), 2u);
    EXPECT_EQ(window_.Columns()[0].Width, 77);
    EXPECT_EQ(window_.Columns()[1].Caption, "To be synchronized");
    ASSERT_EQ(window_.RowCount(), 1);
    EXPECT_EQ(window_.RowData(0).Caption, "Okafor");

    // Each campaign is laid out by its own data view (the second has none: one is built).
    window_.ChooseCampaign(1);
    // Seven is the number of the plain status columns, so any other count shows that a data view
    // is in use. The exact count is left open, since it depends on the view that is built.
    EXPECT_NE(window_.Columns().size(), 7u);
    EXPECT_EQ(window_.Columns().back().Caption, "To be synchronized");
    window_.FormClose();

    // An account without the flag gets the status columns.
    dynamic_cast<TUserAccountBackup&>(*known_->AccountBackup).Account().Settings.DV = false;
    window_.OpenSurvey(7, *survey_, *first_, Status(*first_, "4"), true, false, true, known_.get(), true, -1);
    EXPECT_EQ(window_.Columns().size(), 7u);
    // The first column is the row's caption and the others are its subitems, so seven columns go
    // with six subitems.
    EXPECT_EQ(window_.RowData(0).SubItems.size(), 6u);
}

// The contact's other answers are listed as the campaign's respondent list: no answers in a
// semi-anonymous or anonymous campaign, no identity in a web form that follows the anonymous type.
TEST_F(SurveyWindowTest, TheContactsAnswersInAnAnonymousCampaignStayHidden) {
    AddCampaignListQuestions(*survey_);
    ShowCampaignListColumns(*first_);
    AnswerCampaignListQuestions(Status(*first_, "4"), 3, "34");
    Status(*first_, "4").FieldsShown = true;
    dynamic_cast<TUserAccountBackup&>(*known_->AccountBackup).Account().Settings.DV = true;
    window_.OpenSurvey(7, *survey_, *first_, Status(*first_, "4"), true, false, true, known_.get(), true, -1);
    // The caption fills column 0, so column 2 matches the subitem at index 1, the "34" in the row
    // checked below.
    ASSERT_EQ(window_.Columns().size(), 4u);
    EXPECT_EQ(window_.Columns()[2].Caption, "Age > Numeric value");
    ASSERT_EQ(window_.RowCount(), 1);
    // The row is fetched again on each call, so a changed campaign type shows without opening the
    // survey again. A missing subitem makes at throw and the test fail.
    const auto row = [this] {
        const TListRow shown = window_.RowData(0);
        return shown.Caption + "|" + shown.SubItems.at(0) + "|" + shown.SubItems.at(1);
    };
    EXPECT_EQ(row(), "c@example.org|Red|34");
    first_->Settings.Type = 1;
    EXPECT_EQ(row(), "c@example.org|Not applicable|Not applicable");
    // Here the contact's address gives way to "Anonymous" as well, whereas the change before hid
    // only the answers.
    first_->Settings.Type = ctWebForm;
    first_->Settings.WebFormType = 2;
    EXPECT_EQ(row(), "Anonymous|Not applicable|Not applicable");
    window_.FormClose();
}

TEST_F(SurveyWindowTest, DeletingTheOpenStatusShowsTheBlankPicture) {
    window_.OpenSurvey(7, *survey_, *second_, Status(*second_, "2"), true, false, true, known_.get(), true, -1);
    // The list is set to campaign 6, where the open status 2 is the only row, so row 0 below is
    // the status the engine is showing.
    window_.ChooseCampaign(1);
    ASSERT_EQ(window_.RowCount(), 1);
    window_.SetSelectedRows({0});
    // The action asks first and goes on only after OK, which the message port gives. As the
    // deleted status is the open one, the engine has to drop it and the browser has to leave its
    // page.
    ASSERT_TRUE(window_.Execute(saDeleteRespondentStatus));
    EXPECT_EQ(messages_.texts.back(), "Delete the selected item and the corresponding answers?");
    EXPECT_EQ(engine_.RunState().Status, nullptr);
    EXPECT_EQ(view_.addresses.back(), "t.gif"); // the server was not started: no base address
    EXPECT_FALSE(window_.PageShown());
    EXPECT_TRUE(window_.ListShown());
    EXPECT_EQ(window_.RowCount(), 0);
    EXPECT_EQ(second_->RespondentStatuses()->Count(), 0);

    // A finished status of a campaign that forbids changes is not opened again.
    window_.ChooseCampaign(0);
    Status(*first_, "4").HasAnswered = true;
    window_.SetSelectedRows({0});
    const size_t shown = view_.shown.size();
    // Execute returns true although nothing is opened, so the result alone does not tell; the
    // message and the unchanged number of shown windows do.
    ASSERT_TRUE(window_.Execute(saEditRespondentStatus));
    EXPECT_EQ(messages_.texts.back(), "Answer modification is not permitted in this campaign.");
    EXPECT_EQ(view_.shown.size(), shown);

    // A request's finish closes the window through the main thread.
    engine_.WindowPort().CloseWindow();
    // The closing is already counted here because the fake view runs posted functions at once;
    // with a real window it would come later, through the event loop.
    EXPECT_EQ(view_.closed, 1);
}

} // namespace
} // namespace oxbrow
