/*
 * Runs the status list, the data-view list and the respondent search on campaigns and collections
 * built in memory, then reads back row texts, row order and log entries. Status sorts reorder a
 * separate collection of borrowed pointers keyed by status id, so its keys in sequence spell out
 * the resulting order. Sort tests pass their own TStatusListSort rather than the state the windows
 * share, so no direction or last column carries over from one test to another. Expected texts are
 * English, except in the last test, which chooses French in a process of its own.
 */
#include "session/StatusLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/LogRespondentStatus.h"
#include "Commun/CodePage.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"
#include "survey/Survey.h"
#include "items/AnalysisQuestions.h"
#include "survey/SurveyCollections.h"
#include "tests/clientqt/CampaignListQuestions.h"

namespace oxbrow {
namespace {

// The strings are taken by value and moved in. Callers store the result in a named local before
// use, because statuses and campaigns are then given its address, not a copy.
TRespondent MakeRespondent(int32_t id, std::string first, std::string surname, std::string email) {
    TRespondent r;
    r.ID = id;
    r.FirstName = std::move(first);
    r.Surname = std::move(surname);
    r.Email = std::move(email);
    return r;
}

// The pending log is keyed by the status id in decimal, the same key the tests pass to
// AddLogEntry. A missing entry comes back as null, which the deletion test relies on. The
// static_cast is unchecked, so it holds only while the log contains nothing but
// TLogRespondentStatus objects.
const TLogRespondentStatus* PendingEntry(const TCampaign& campaign, int32_t statusId) {
    return static_cast<const TLogRespondentStatus*>(campaign.PendingLog().FindByKey(std::to_string(statusId)));
}

// Tags run one ahead of positions: column 6 carries tag 7. The sort functions take the position,
// not the tag, so the two must not be mixed up.
TEST(StatusLists, ColumnsOfTheStatusList) {
    const auto columns = StatusListColumns();
    ASSERT_EQ(columns.size(), 7u);
    EXPECT_EQ(columns[0].Caption, "First Name Surname");
    EXPECT_EQ(columns[0].Width, 140);
    EXPECT_EQ(columns[6].Caption, "To be synchronized");
    EXPECT_EQ(columns[6].Width, 90);
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(columns[i].Tag, static_cast<int>(i) + 1);
}

TEST(StatusLists, RowsShowNamesInvitationsAnswersRemindersAndPendingChanges) {
    struct TCase {
        const char* name;
        uint8_t type;
        std::function<void(TRespondentStatus&)> set;
        bool pending;
        std::vector<std::string> row; // caption then the six columns
    };
    const TRespondent named = MakeRespondent(4, "Ann", "Lee", "ann@example.org");
    // A first name of one space and an empty surname leave no visible name, which forces the
    // caption to fall back to the e-mail further down.
    const TRespondent blank = MakeRespondent(5, " ", "", "bob@example.org");
    const std::vector<TCase> cases = {
        {"new status", 0, [](TRespondentStatus&) {}, false,
         {"Lee Ann", "No", "-", "No", "-", "0", "No"}},
        {"invited, partly answered, pending", 0,
         [](TRespondentStatus& s) {
             // The compact date runs year, month, day, hour, minute: 202401021530 is shown as
             // 02/01/2024 15:30:00, with the day first and the seconds filled in as 00.
             s.Invited = true;
             s.InvitationDate = "202401021530";
             // An answer date while HasAnswered is unset is what makes the answer column read
             // "Partially". The next case does the reverse, HasAnswered without a date, and gets
             // "Yes" with "-" as its date.
             s.AnswerDate = "202401031000";
             s.ReminderCount = 2;
         },
         true, {"Lee Ann", "Yes", "02/01/2024 15:30:00", "Partially", "03/01/2024 10:00:00", "2", "Yes"}},
        {"answered, both scheduled", 0,
         [](TRespondentStatus& s) {
             s.HasAnswered = true;
             // Invited stays unset here, so the scheduled flag alone turns the invitation column
             // to "Scheduled" and its date column shows ScheduledDate. The follow-up uses that
             // same date: in "1 (1 Scheduled 10/02/2024 12:00:00)" the first 1 is ReminderCount
             // and the part in brackets comes from FollowUpScheduled.
             s.InvitationScheduled = true;
             s.FollowUpScheduled = true;
             s.ScheduledDate = "202402101200";
             s.ReminderCount = 1;
         },
         false,
         {"Lee Ann", "Scheduled", "10/02/2024 12:00:00", "Yes", "-", "1 (1 Scheduled 10/02/2024 12:00:00)", "No"}},
        {"type 2 answers not applicable", 2, [](TRespondentStatus& s) { s.HasAnswered = true; }, false,
         {"Lee Ann", "No", "-", "Not applicable", "Not applicable", "0", "Not applicable"}},
        // The change an answer leaves beside the name would tell who answered.
        {"type 2, just answered", 2, [](TRespondentStatus& s) { s.HasAnswered = true; }, true,
         {"Lee Ann", "No", "-", "Not applicable", "Not applicable", "0", "Not applicable"}},
        {"semi-anonymous, just answered", 1, [](TRespondentStatus& s) { s.HasAnswered = true; }, true,
         {"Lee Ann", "No", "-", "Yes", "-", "0", "Yes"}},
        {"web form without shown fields", 3, [](TRespondentStatus&) {}, false,
         {"Unknown", "No", "-", "No", "-", "0", "No"}},
        {"web form with shown fields", 3, [](TRespondentStatus& s) { s.FieldsShown = true; }, false,
         {"Lee Ann", "No", "-", "No", "-", "0", "No"}},
    };
    // Each case gets a fresh campaign, so a log entry filed for one case can't mark the row of
    // another. The caption and sub-items are joined into one vector so that a single comparison
    // covers the number of columns as well as their texts.
    for (const TCase& c : cases) {
        TCampaign campaign;
        campaign.Settings.ID = 7;
        campaign.Settings.Type = c.type;
        auto status = std::make_shared<TRespondentStatus>(3, &named);
        c.set(*status);
        if (c.pending)
            campaign.AddLogEntry("3", TLogRespondentStatus::CreateEntry(-1, 3, 7, lsmUpdate, status));
        TListRow row;
        FillStatusListItem(campaign, *status, row);
        std::vector<std::string> texts{row.Caption};
        texts.insert(texts.end(), row.SubItems.begin(), row.SubItems.end());
        EXPECT_EQ(texts, c.row) << c.name;
        // The image follows the displayed text, not the log: the type 2 case with a pending entry
        // shows "Not applicable" and must therefore get image 0, or the icon would give away what
        // the text hides.
        EXPECT_EQ(row.ImageIndex, c.row.back() == "Yes" ? 1 : 0) << c.name;
        EXPECT_EQ(row.Status, status.get());
    }

    TCampaign campaign;
    TRespondentStatus blankName(1, &blank);
    TRespondentStatus noRespondent(2);
    // One row serves both fills, so the second fill must replace the caption left by the first. A
    // status without a respondent has neither name nor e-mail to show and ends at "Unknown".
    TListRow row;
    FillStatusListItem(campaign, blankName, row);
    EXPECT_EQ(row.Caption, "bob@example.org");
    FillStatusListItem(campaign, noRespondent, row);
    EXPECT_EQ(row.Caption, "Unknown");
}

TEST(StatusLists, AddingAndDeletingStatusesFilesTheirChanges) {
    TCampaign campaign;
    campaign.Settings.ID = 7;
    campaign.SetRespondentStatuses(new TCampaignStatuses, true);
    TRespondent old = MakeRespondent(1, "Old", "One", "old@example.org");
    // Status 9 goes straight into the collection without a log entry, so unlike the statuses
    // created below it has no pending insertion. That difference decides what its deletion leaves
    // in the log.
    campaign.RespondentStatuses()->AddStatus("9", std::make_shared<TRespondentStatus>(9, &old));
    campaign.LastStatusID = 9;

    const TRespondent a = MakeRespondent(21, "A", "Alpha", "a@example.org");
    const TRespondent b = MakeRespondent(22, "B", "Beta", "b@example.org");
    const TRespondent c = MakeRespondent(23, "C", "Gamma", "c@example.org");
    // With LastStatusID at 9 the call returns 10 and stores 10, so it reserves the id and a second
    // call would give 11. The statuses are then numbered from that id: three respondents take 10,
    // 11 and 12.
    EXPECT_EQ(NextStatusID(campaign), 10);
    EXPECT_EQ(campaign.LastStatusID, 10);
    const TRespondentStatus* last = AddRespondentStatuses({&a, &b, &c}, campaign, 10);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetID(), 12);
    for (int32_t id : {10, 11, 12}) {
        const auto status = campaign.RespondentStatuses()->FindStatus(std::to_string(id));
        ASSERT_TRUE(status) << id;
        // Respondents 21, 22 and 23 pair in order with statuses 10, 11 and 12, so the two ids
        // differ by 11 each time.
        EXPECT_EQ(status->RespondentID, 11 + id);
        const TLogRespondentStatus* entry = PendingEntry(campaign, id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->LogID, -1);
        EXPECT_EQ(entry->CampaignID, 7);
        EXPECT_EQ(entry->Mode, lsmInsert);
        // The entry and the campaign must hold the same object, not equal copies, so that a later
        // change to the status is also seen through its pending insertion.
        EXPECT_EQ(entry->Status.get(), status.get());
    }

    // Deleting a status inserted here drops its insertion; deleting an older one files a deletion.
    std::vector<int32_t> deleted{99};
    // The 99 already in the vector shows that ids are appended and earlier content kept. The
    // result is true because the current status, 11, is among the selected ones; the later call
    // deletes only 12 while 11 is named as current, and so returns false.
    EXPECT_TRUE(DeleteSelectedStatuses(campaign, {9, 11}, 11, deleted));
    EXPECT_EQ(deleted, (std::vector<int32_t>{99, 9, 11}));
    EXPECT_EQ(campaign.RespondentStatuses()->FindStatus("9"), nullptr);
    EXPECT_EQ(campaign.RespondentStatuses()->FindStatus("11"), nullptr);
    EXPECT_EQ(campaign.RespondentStatuses()->Count(), 2);
    EXPECT_EQ(PendingEntry(campaign, 11), nullptr);
    ASSERT_NE(PendingEntry(campaign, 9), nullptr);
    EXPECT_EQ(PendingEntry(campaign, 9)->Mode, lsmDelete);
    // A deletion entry carries no status, so code that walks the pending log has to check the mode
    // or the pointer before using Status.
    EXPECT_EQ(PendingEntry(campaign, 9)->Status, nullptr);
    EXPECT_FALSE(DeleteSelectedStatuses(campaign, {12}, 11, deleted));

    // A web-form campaign keeps no respondent id.
    TCampaign webForm;
    webForm.Settings.Type = 3;
    // A null respondent is accepted and still takes an id, so the last status is 2 and two
    // insertions are filed. No status collection was set on this campaign beforehand, yet the
    // created statuses can be looked up in it afterwards.
    const TRespondentStatus* anonymous = AddRespondentStatuses({&a, nullptr}, webForm, 1);
    EXPECT_EQ(anonymous->GetID(), 2);
    EXPECT_EQ(webForm.RespondentStatuses()->FindStatus("1")->RespondentID, 0);
    EXPECT_EQ(webForm.PendingLog().Count(), 2);
}

TEST(StatusLists, PendingChangesSortLastAscendingAndStatusesAreFoundByExactEmail) {
    TCampaign campaign;
    campaign.SetRespondentStatuses(new TCampaignStatuses, true);
    const TRespondent x = MakeRespondent(1, "X", "X", "x@example.org");
    const TRespondent upper = MakeRespondent(2, "Y", "Y", "X@example.org");
    AddRespondentStatuses({&x, &upper, &x}, campaign, 1); // all pending
    // Creating the statuses filed an insertion for each of them. The log is emptied so that the
    // one entry added next leaves status 2 as the only pending one, which the comparisons need.
    campaign.PendingLog().Clear();
    const auto pending = campaign.RespondentStatuses()->FindStatus("2");
    campaign.AddLogEntry("2", TLogRespondentStatus::CreateEntry(-1, 2, 0, lsmUpdate, pending));
    const auto one = campaign.RespondentStatuses()->FindStatus("1");
    // Worked through: the second status is pending, giving 0, and the first is not, giving 1, so 0
    // - 1 = -1, times direction 1 is negative. Direction -1 turns it into +1, swapping the
    // arguments gives 1 - 0 = 1, and a status compared with itself gives 1 - 1 = 0.
    EXPECT_LT(CompareByPendingLog(campaign, one.get(), pending.get(), 1), 0);
    EXPECT_GT(CompareByPendingLog(campaign, one.get(), pending.get(), -1), 0);
    EXPECT_GT(CompareByPendingLog(campaign, pending.get(), one.get(), 1), 0);
    EXPECT_EQ(CompareByPendingLog(campaign, one.get(), one.get(), 1), 0);

    TObjectCollection found;
    // The leftover entry proves that the search empties the collection first; were it kept, the
    // count below would be 3.
    found.Add("stale", nullptr);
    FindStatusesOfRespondent(found, campaign, "x@example.org", 1);
    ASSERT_EQ(found.Count(), 2);
    EXPECT_EQ(found.KeyAt(0), "0");
    EXPECT_EQ(found.KeyAt(1), "2");
    EXPECT_EQ(found.ObjectAt(1), campaign.RespondentStatuses()->FindStatus("3").get());
}

// A blank e-mail is no one's address: it finds only the same address-book entry's statuses, and
// nothing for a contact without one (an anonymous web-form contact).
TEST(StatusLists, ABlankEmailFindsOnlyTheSameRespondent) {
    TCampaign campaign;
    campaign.SetRespondentStatuses(new TCampaignStatuses, true);
    const TRespondent ann = MakeRespondent(4, "Ann", "Lee", "");
    const TRespondent bob = MakeRespondent(5, "Bob", "Ray", " ");
    // The UTF-8 marker with nothing after it is an empty text in its marked form, so this e-mail
    // counts as blank just like "" and " ".
    const TRespondent marked = MakeRespondent(6, "Cy", "Fox", "\x07");
    const TRespondent anonymous = MakeRespondent(0, "", "", "");
    const TRespondent mailed = MakeRespondent(7, "Di", "Orr", "di@example.org");
    // The positions matter below: ann is at 0 and 2, bob at 1, marked at 3, anonymous at 4 and 6,
    // mailed at 5.
    AddRespondentStatuses({&ann, &bob, &ann, &marked, &anonymous, &mailed, &anonymous}, campaign, 1);
    // Returns the keys found, each followed by a space, so that one string comparison checks both
    // which statuses were found and their order. The collection is built with 0 because the
    // statuses belong to the campaign.
    const auto keys = [&campaign](std::string_view email, int32_t id) {
        TObjectCollection found(0);
        FindStatusesOfRespondent(found, campaign, email, id);
        std::string text;
        for (int i = 0; i < found.Count(); ++i)
            text += found.KeyAt(i) + " ";
        return text;
    };
    EXPECT_EQ(keys("", 4), "0 2 ");
    EXPECT_EQ(keys(" ", 5), "1 ");
    EXPECT_EQ(keys("\x07", 6), "3 ");
    // Positions 4 and 6 have both id 0 and a blank e-mail, yet nothing is found: id 0 is shared by
    // contacts without an address-book entry, so matching on it would lump unrelated people
    // together.
    EXPECT_EQ(keys("", 0), "");
    EXPECT_EQ(keys("", 99), "");
    // An address finds its statuses whatever the respondent's id, in either stored form.
    EXPECT_EQ(keys("di@example.org", 0), "5 ");
    // The literal is split in two because a hex escape takes in every hex digit that follows:
    // written as one, the "d" of "di" would become part of the escape and change the first
    // character.
    EXPECT_EQ(keys("\x07" "di@example.org", 7), "5 ");
}

// Where a list hides whether and when its respondents answered, it hides the pending change beside
// them too, and does not sort by it: the status list of an anonymous campaign, the data-view list of
// a campaign whose answers follow the anonymous type.
TEST(StatusLists, ListsThatHideAnswersHideThePendingChange) {
    TSurvey survey;
    auto* campaign = new TCampaign();
    campaign->Settings.ID = 3;
    campaign->SetSurvey(&survey);
    survey.Campaigns().Add("3", campaign);
    auto* statuses = new TCampaignStatuses();
    campaign->SetRespondentStatuses(statuses, true);
    const TRespondent ann = MakeRespondent(4, "Ann", "Lee", "ann@example.org");
    // Holds plain pointers to statuses that the campaign keeps alive through shared pointers.
    // Clearing and refilling it between sorts therefore costs no status.
    TObjectCollection shown(0);
    for (int32_t id : {1, 2, 3}) {
        auto status = std::make_shared<TRespondentStatus>(id, &ann);
        statuses->AddStatus(std::to_string(id), status);
        shown.Add(std::to_string(id), status.get());
    }
    // Only status 1 is pending, so an ascending sort by pending change moves it behind the others
    // and gives "231". Where the change is hidden the rows count as equal and must stay at "123".
    campaign->AddLogEntry("1", TLogRespondentStatus::CreateEntry(-1, 1, 3, lsmUpdate, statuses->FindStatus("1")));
    // With a single displayed column, at index 0, index 1 already lies past the data view and
    // means "To be synchronized".
    campaign->DataView().Displayed.Add("0", new TFieldView(fvtRespondent, 106, 0, 0));
    std::vector<TListColumn> dataColumns;
    std::unique_ptr<TObjectCollection> answers, questions;
    SetupDataViewListColumns(dataColumns, survey, *campaign, answers, questions);
    const auto order = [&shown] {
        std::string keys;
        for (int i = 0; i < shown.Count(); ++i)
            keys += shown.KeyAt(i);
        return keys;
    };
    // The two lists follow different rules: a web-form campaign with WebFormType 2 hides the
    // change in the data-view list but still shows it in the status list. Hence one expected flag
    // per list.
    const struct {
        uint8_t Type, WebFormType;
        bool StatusListHides, DataViewListHides;
    } cases[] = {
        {ctNominative, 0, false, false},  {ctSemiAnonymous, 0, false, false}, {ctAnonymous, 0, true, true},
        {ctWebForm, 2, false, true},      {ctWebForm, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.WebFormType));
        campaign->Settings.Type = c.Type;
        campaign->Settings.WebFormType = c.WebFormType;
        TListRow row;
        FillStatusListItem(*campaign, *statuses->FindStatus("1"), row);
        EXPECT_EQ(row.SubItems.back(), c.StatusListHides ? "Not applicable" : "Yes");
        EXPECT_EQ(row.ImageIndex, c.StatusListHides ? 0 : 1);
        FillDataViewListItem(*campaign, *statuses->FindStatus("1"), row, *answers, *questions);
        EXPECT_EQ(row.SubItems.back(), c.DataViewListHides ? "Not applicable" : "Yes");
        EXPECT_EQ(row.ImageIndex, c.DataViewListHides ? 0 : 1);

        std::vector<TListColumn> columns = StatusListColumns();
        TStatusListSort state;
        SortStatusListByColumn(columns, 6, *campaign, shown, state);
        EXPECT_EQ(order(), c.StatusListHides ? "123" : "231");
        // Sorting reorders the collection in place, so it is put back to 1, 2, 3 before the next
        // sort. Otherwise a sort that rightly changes nothing would inherit the order of the
        // previous one.
        shown.Clear();
        for (const char* key : {"1", "2", "3"})
            shown.Add(key, statuses->FindStatus(key).get());
        // A fresh state has last column 0 and the click is on column 1, so it counts as a first
        // click and sorts ascending.
        TStatusListSort dataState;
        SortDataViewListByColumn(dataColumns, 1, *campaign, shown, survey, dataState);
        EXPECT_EQ(order(), c.DataViewListHides ? "123" : "231");
        shown.Clear();
        for (const char* key : {"1", "2", "3"})
            shown.Add(key, statuses->FindStatus(key).get());
    }
}

// Respondents keyed by e-mail order of insertion; e-mail is field 3.
std::unique_ptr<TObjectCollection> EmailRespondents(std::initializer_list<const char*> emails) {
    // Built with 1, the collection takes over the respondents created with new below; nothing else
    // in the tests deletes them.
    auto respondents = std::make_unique<TObjectCollection>(1);
    int32_t id = 1;
    for (const char* email : emails) {
        auto* r = new TRespondent();
        r->ID = id++;
        r->Email = email;
        respondents->Add(std::to_string(r->ID), r);
    }
    return respondents;
}

std::string EmailAt(const TObjectCollection& respondents, int position) {
    // The cast to a reference throws std::bad_cast for an object of another type, so a wrong entry
    // fails the test instead of being read as a respondent.
    return dynamic_cast<const TRespondent&>(*respondents.ObjectAt(position)).Email;
}

TEST(StatusLists, SorterAndFinderSortsOnceAndFindsTheFirstMatchShorteningTheText) {
    auto respondents = EmailRespondents({"dan@x", "ann@x", "bob@x", "ann@y", "anna@x", "carl@x", "ann@z"});
    TListViewState view;
    // The header image starts on the "Name" column, so the sort has to both clear it there and set
    // it on "E-mail" to pass.
    view.Columns = {{"Name", 100, 1, 1}, {"E-mail", 100, 2, -1}};
    TSorterAndFinder finder;
    // Both values lie outside 0 to 106 and are ignored. Returning to "no sort field" is done
    // through ClearSortField, not by setting -1.
    finder.SetSortField(107);
    finder.SetSortField(-1);
    EXPECT_EQ(finder.SortField, -1);

    // With index -1 the column is looked up by its caption, so the caption passed here must match
    // the one in the view.
    finder.SortByColumn(3, "E-mail", -1, *respondents, view, false, u"");
    EXPECT_EQ(finder.SortField, 3);
    EXPECT_EQ(view.Columns[0].ImageIndex, -1);
    EXPECT_EQ(view.Columns[1].ImageIndex, 1);
    EXPECT_EQ(EmailAt(*respondents, 0), "ann@x");
    EXPECT_EQ(view.Refreshes, 1);
    // Field 3 is already the sort field, so the call returns before doing anything and the refresh
    // count stays at 1.
    finder.SortByColumn(3, "E-mail", -1, *respondents, view, false, u""); // already sorted: nothing
    EXPECT_EQ(view.Refreshes, 1);

    // The expected positions refer to the sorted list. "ann" fits positions 0 to 3 and the first
    // wins; "bobby" is cut to "bobb", then "bob", and lands on 4; "anz" is cut to "an" and lands
    // on 0. "zed" loses all its characters without a match and leaves nothing selected.
    struct TCase {
        std::u16string Text;
        std::vector<int> Selected;
    };
    // Sorted: ann@x ann@y ann@z anna@x bob@x carl@x dan@x.
    for (const TCase& c : {TCase{u"ann", {0}}, TCase{u"ANNA", {3}}, TCase{u"c", {5}}, TCase{u"bobby", {4}},
                           TCase{u"anz", {0}}, TCase{u"zed", {}}, TCase{u"", {}}}) {
        finder.FindText(3, "E-mail", *respondents, view, c.Text);
        // Copying the 16-bit characters into a narrow string only suits the ASCII texts used here;
        // it serves as the failure label, not as part of the check.
        EXPECT_EQ(view.Selected, c.Selected) << std::string(c.Text.begin(), c.Text.end());
    }
    // This reads the effect of the last case, the empty text, which shows the first item. Adding a
    // case after it could change the value.
    EXPECT_EQ(view.ShownItem, 0);

    // A search on another field sorts by it first.
    TSorterAndFinder other;
    // The new finder has no sort field yet, so FindText must sort by field 3 before searching.
    // That puts "amy@x" at 0 and "zoe@x" at 1, which is where "zo" is then found.
    TListViewState plain;
    plain.Columns = {{"E-mail", 100, 1, -1}};
    auto unsorted = EmailRespondents({"zoe@x", "amy@x"});
    other.FindText(3, "E-mail", *unsorted, plain, u"zo");
    EXPECT_EQ(EmailAt(*unsorted, 0), "amy@x");
    EXPECT_EQ(plain.Selected, (std::vector<int>{1}));
}

// Sorting and typing use one key: a login, e-mail or name finds its respondent whether it is stored
// in the code page, behind the UTF-8 marker or in plain ASCII.
TEST(StatusLists, SearchFindsEveryRespondentTheSortPlacedWhateverItsStoredForm) {
    const struct {
        int Field;
        void (*Set)(TRespondent&, std::string);
    } fields[] = {
        {14, [](TRespondent& r, std::string t) { r.Login = std::move(t); }},
        {3, [](TRespondent& r, std::string t) { r.Email = std::move(t); }},
        {1, [](TRespondent& r, std::string t) { r.FirstName = std::move(t); }},
    };
    // After the marker the bytes are UTF-8, so C3 AB is one letter, while a lone F6 is a letter of
    // the code page. The search narrows between bounds and so depends on the sorted order: sorting
    // by raw bytes but comparing decoded text would place the marked entries where the search
    // doesn't look.
    const struct {
        const char* Stored;
        std::u16string Typed;
    } texts[] = {
        {"\x07zo\xC3\xAB", u"z"},         // marked: zo\u00EB
        {"\x07\xC3\x89lise", u"\u00C9l"}, // marked, beginning outside ASCII
        {"\xF6rjan", u"\u00F6r"},          // code page: \u00F6rjan
        {"adam", u"AD"},                   // ASCII, typed in capitals
        {"bea", u"b"},
    };
    for (const auto& field : fields) {
        TObjectCollection respondents(1);
        for (const auto& t : texts) {
            auto r = std::make_unique<TRespondent>();
            field.Set(*r, t.Stored);
            // The stored bytes also serve as the key, so after sorting the key at the selected
            // position tells which text was found.
            respondents.Add(t.Stored, r.release());
        }
        // A new finder for each field starts without a sort field. The first search below sorts
        // the respondents; the following ones use that order.
        TSorterAndFinder finder;
        TListViewState view;
        view.Columns = {{"Column", 100, 1, -1}};
        for (const auto& t : texts) {
            finder.FindText(field.Field, "Column", respondents, view, t.Typed);
            // Stops the test when nothing is selected, because the next line reads Selected[0].
            ASSERT_EQ(view.Selected.size(), 1u) << field.Field << " " << t.Stored;
            EXPECT_EQ(respondents.KeyAt(view.Selected[0]), t.Stored) << field.Field;
        }
    }
}

TEST(StatusLists, StatusListSortsByTheClickedColumnAndReversesOnASecondClick) {
    TCampaign campaign;
    campaign.Settings.ID = 3;
    auto* statuses = new TCampaignStatuses();
    campaign.SetRespondentStatuses(statuses, true);
    TObjectCollection shown(0);
    for (int32_t id : {1, 2, 3}) {
        auto status = std::make_shared<TRespondentStatus>(id);
        // The counts become 1, 5 and 3 for statuses 1, 2 and 3, so the order by reminders differs
        // from the order by id and a sort that did nothing would be noticed.
        status->ReminderCount = id == 2 ? 5 : id;
        statuses->AddStatus(std::to_string(id), status);
        shown.Add(std::to_string(id), status.get());
    }
    campaign.AddLogEntry("2", TLogRespondentStatus::CreateEntry(-1, 2, 3, lsmUpdate, statuses->FindStatus("2")));
    std::vector<TListColumn> columns = StatusListColumns();
    TStatusListSort state;
    const auto order = [&shown] {
        std::vector<std::string> keys;
        for (int i = 0; i < shown.Count(); ++i)
            keys.push_back(shown.KeyAt(i));
        return keys;
    };

    // "To be synchronized": ascending puts the statuses without pending changes first.
    SortStatusListByColumn(columns, 6, campaign, shown, state);
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "3", "2"}));
    EXPECT_EQ(columns[6].ImageIndex, 3);
    // The same column again: the direction turns to -1, the pending status 2 comes first and the
    // header image changes from 3 to 2.
    SortStatusListByColumn(columns, 6, campaign, shown, state);
    EXPECT_EQ(order().front(), "2");
    EXPECT_EQ(columns[6].ImageIndex, 2);
    EXPECT_EQ(state.Direction, -1);
    // Another column: +1, and the previous column loses its image. Reminders: larger counts first.
    SortStatusListByColumn(columns, 5, campaign, shown, state);
    EXPECT_EQ(columns[6].ImageIndex, -1);
    EXPECT_EQ(columns[5].ImageIndex, 3);
    // The direction is back to +1, and on this column that means counts 5, 3, 1, hence statuses 2,
    // 3, 1. Reminders run from large to small even in the ascending direction.
    EXPECT_EQ(order(), (std::vector<std::string>{"2", "3", "1"}));
}

TEST(StatusLists, DataViewListColumnsRowsAndSorting) {
    TSurvey survey;
    survey.ID = 12;
    auto* campaign = new TCampaign();
    campaign->Settings.ID = 3;
    campaign->SetSurvey(&survey);
    survey.Campaigns().Add("3", campaign);
    auto* statuses = new TCampaignStatuses();
    campaign->SetRespondentStatuses(statuses, true);
    TDataView& view = campaign->DataView();
    // Held in a unique_ptr until its width is set, then released to the data view. The width of 77
    // must reappear in the list column built from it.
    auto reminders = std::make_unique<TFieldView>(fvtRespondentStatus, 4, 0, 0);
    reminders->Width = 77;
    view.Displayed.Add("0", reminders.release());
    TObjectCollection shown(0);
    for (int32_t id : {1, 2}) {
        auto status = std::make_shared<TRespondentStatus>(id);
        status->ReminderCount = id;
        statuses->AddStatus(std::to_string(id), status);
        shown.Add(std::to_string(id), status.get());
    }
    campaign->AddLogEntry("1", TLogRespondentStatus::CreateEntry(-1, 1, 3, lsmUpdate, statuses->FindStatus("1")));

    std::vector<TListColumn> columns;
    std::unique_ptr<TObjectCollection> answers, questions;
    SetupDataViewListColumns(columns, survey, *campaign, answers, questions);
    // One displayed field plus "To be synchronized" makes two columns, and the tags continue from
    // one to the other as 1 and 2.
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].Width, 77);
    EXPECT_EQ(columns[0].Tag, 1);
    EXPECT_EQ(columns[1].Caption, "To be synchronized");
    EXPECT_EQ(columns[1].Tag, 2);

    TListRow row;
    FillDataViewListItem(*campaign, *statuses->FindStatus("1"), row, *answers, *questions);
    EXPECT_EQ(row.SubItems.back(), "Yes");
    EXPECT_EQ(row.ImageIndex, 1);

    TStatusListSort state;
    SortDataViewListByColumn(columns, 1, *campaign, shown, survey, state); // past the data view: pending
    EXPECT_EQ(shown.KeyAt(0), "2");
    EXPECT_EQ(columns[1].ImageIndex, 3);
    SortDataViewListByColumn(columns, 0, *campaign, shown, survey, state); // reminders, larger first
    EXPECT_EQ(shown.KeyAt(0), "2");
    EXPECT_EQ(columns[1].ImageIndex, -1);
    // A status field that the status ordering does not know ("Time taken") keeps the order.
    view.Displayed.Add("1", new TFieldView(fvtRespondentStatus, 14, 0, 0));
    // The data view has gained a second field since the columns were built, so index 1 no longer
    // means the pending change but this status field. What an index means is decided from the data
    // view at the time of the click.
    EXPECT_NO_THROW(SortDataViewListByColumn(columns, 1, *campaign, shown, survey, state));
    EXPECT_EQ(shown.KeyAt(0), "2");
    // The unknown field is removed first so that the next one takes position 1, the column clicked
    // below.
    view.Displayed.Delete(1);
    view.Displayed.Add("1", new TFieldView(fvtQuestionWithOther, 0, 5, 0));
    // Written out as try and catch because the message itself is checked, not just that something
    // is thrown; FAIL covers the case where the sort returns normally.
    try {
        SortDataViewListByColumn(columns, 1, *campaign, shown, survey, state);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unexpected FieldViewType in TSurveyMDIChild.LVDetailColumnClick");
    }
}

// An analysis question shows what it analyses: the list of a campaign whose answers are
// semi-anonymous or anonymous hides an analysis of an answer as it hides the answer, an analysis of
// a status field as it hides that field, and an analysis of several sources when it hides any of
// them, whichever comes last.
TEST(StatusLists, AnAnalysisIsHiddenWhereWhatItAnalysesIs) {
    TSurvey survey;
    survey.ID = 12;
    AddCampaignListQuestions(survey);
    survey.AddDiffDataItem(0);  // is invited
    survey.AddDiffDataItem(2);  // has answered
    survey.AddDiffDataItem(16); // respondent's URL
    survey.AddDiffDataItem(18); // user agent
    const std::unique_ptr<TQuestionCollec> sources =
        survey.GetQuestionItems(TSurvey::AllQuestionSources(false));
    // Finds the question that stands for a status field by the field's number. It works only for
    // the fields added to the survey above; for another item type the cast would give null.
    auto statusField = [&](int8_t kind) {
        return dynamic_cast<TQuestionItem*>(survey.GetDiffDataQuestion(kind));
    };
    auto* colour = dynamic_cast<TQuestionItem*>(sources->FindByKey("10"));
    // The order of these five lists is the order of the expected cells further down. The third one
    // mixes an answer with a status field, to show that one hidden source is enough to hide the
    // whole analysis.
    const std::vector<std::vector<TDrawingItem*>> analysed = {
        {colour}, {statusField(2)}, {colour, statusField(0)}, {statusField(18)}, {statusField(16)}};
    auto* campaign = new TCampaign();
    campaign->Settings.ID = 3;
    campaign->Settings.BaseUrl = "https://survey.example/";
    campaign->SetSurvey(&survey);
    survey.Campaigns().Add("3", campaign);
    // The respondent field takes column 0 and so becomes the caption. The analyses added next fill
    // the sub-items from 0 on, and the pending change comes after them, hence one more sub-item
    // than expected cells.
    campaign->DataView().Displayed.Add("0", new TFieldView(fvtRespondent, 106, 0, 0));
    // Ids 70 to 74 link three things: the question id of the analysis, its key in the survey and
    // the id in the field view. They have to agree for the column to find its analysis.
    int32_t id = 70;
    for (const std::vector<TDrawingItem*>& from : analysed) {
        std::unique_ptr<TAnalysisQuestionItem> analysis = TAnalysisQuestionItem::CreateFromQuestions(from);
        analysis->SetQuestionId(id);
        survey.AnalysisItems().Add(std::to_string(id), analysis.release());
        campaign->DataView().Displayed.Add(std::to_string(id), new TFieldView(fvtQuestion, 0, id, 0));
        ++id;
    }
    const TRespondent zed = MakeRespondent(1, "Zed", "Young", "zed@example.org");
    AddRespondentStatuses({&zed}, *campaign, 1);
    TRespondentStatus& status = *campaign->RespondentStatuses()->FindStatus("1");
    AnswerCampaignListQuestions(status, 3, "40");
    status.HasAnswered = true;
    status.UserAgent = "Agent/1.0";
    // The result answers of the open analyses (one per value the respondents gave).
    for (int i = 0; i < survey.AnalysisItems().Count(); ++i)
        survey.ComputeAnalysisItem(dynamic_cast<TDrawingItem&>(*survey.AnalysisItems().ObjectAt(i)), nullptr,
                                   nullptr);
    // Read before the loop changes the campaign's type, since the campaign is passed in and the
    // text is wanted as shown with nothing hidden. The check that follows keeps the comparison
    // from passing on an empty text.
    const std::string shownURL = WideToUtf8(
        GetStatusFieldText(status, 16, campaign, dmAnalysis)); // how a named campaign's list reads it
    ASSERT_FALSE(shownURL.empty());
    const std::string na = "Not applicable";
    // "Red\nNo" is the two-source analysis: the colour, then the invitation, which was never set.
    // Under type 1 the answered flag and the user agent stay visible while the colour, the mix
    // containing it and the URL are hidden; under type 2 all five cells are.
    const struct {
        uint8_t Type;
        std::vector<std::string> Cells; // colour, answered, colour and invited, agent, URL
    } cases[] = {{0, {"Red", "Yes", "Red\nNo", "Agent/1.0", shownURL}},
                 {1, {na, "Yes", na, "Agent/1.0", na}},
                 {2, {na, na, na, na, na}}};
    for (const auto& c : cases) {
        campaign->Settings.Type = c.Type;
        std::vector<TListColumn> columns;
        std::unique_ptr<TObjectCollection> answers, questions;
        SetupDataViewListColumns(columns, survey, *campaign, answers, questions);
        TListRow row;
        FillDataViewListItem(*campaign, status, row, *answers, *questions);
        EXPECT_EQ(row.Caption, "Zed Young") << int(c.Type);
        ASSERT_EQ(row.SubItems.size(), c.Cells.size() + 1) << int(c.Type);
        for (size_t i = 0; i < c.Cells.size(); ++i)
            EXPECT_EQ(row.SubItems[i], c.Cells[i]) << int(c.Type) << " column " << i + 1;
    }
}

// A web-form campaign's list shows "Unknown" for the fields of a respondent who has not shown them,
// and so an analysis of such a field too.
TEST(StatusLists, AnAnalysisOfARespondentFieldIsUnknownWhereTheFieldIs) {
    TSurvey survey;
    survey.ID = 12;
    AddCampaignListQuestions(survey);
    survey.AddAddressBookItem(3); // e-mail
    auto* email = dynamic_cast<TDrawingItem*>(survey.AddressBookItems().FindByKey("3"));
    std::unique_ptr<TAnalysisQuestionItem> analysis = TAnalysisQuestionItem::CreateFromQuestions({email});
    analysis->SetQuestionId(70);
    survey.AnalysisItems().Add("70", analysis.release());
    auto* campaign = new TCampaign();
    campaign->Settings.ID = 3;
    campaign->Settings.Type = ctWebForm;
    campaign->SetSurvey(&survey);
    survey.Campaigns().Add("3", campaign);
    // Column 0 shows the e-mail field directly and column 1 shows the analysis of it, so each row
    // can be checked for the two agreeing.
    campaign->DataView().Displayed.Add("0", new TFieldView(fvtRespondent, 3, 0, 0));
    campaign->DataView().Displayed.Add("1", new TFieldView(fvtQuestion, 0, 70, 0));
    const TRespondent zed = MakeRespondent(1, "Zed", "Young", "zed@example.org");
    AddRespondentStatuses({&zed}, *campaign, 1);
    TRespondentStatus& status = *campaign->RespondentStatuses()->FindStatus("1");
    // The analysis is computed once, before the loop switches FieldsShown. The change to "Unknown"
    // must therefore come from the status when the row is filled, not from recomputing the
    // analysis.
    survey.ComputeAnalysisItem(dynamic_cast<TDrawingItem&>(*survey.AnalysisItems().ObjectAt(0)), nullptr, nullptr);
    for (const bool shown : {true, false}) {
        status.FieldsShown = shown;
        const std::string expected = shown ? "zed@example.org" : "Unknown";
        std::vector<TListColumn> columns;
        std::unique_ptr<TObjectCollection> answers, questions;
        SetupDataViewListColumns(columns, survey, *campaign, answers, questions);
        TListRow row;
        FillDataViewListItem(*campaign, status, row, *answers, *questions);
        EXPECT_EQ(row.Caption, expected);
        EXPECT_EQ(row.SubItems.at(0), expected);
    }
}

// A list that hides a column's values behind "Anonymous", "Unknown" or "Not applicable" orders its
// rows by what it shows, so that the order tells nothing the cells hide; that holds for statuses
// added on this machine too, which carry no campaign id of their own.
TEST(StatusLists, HiddenColumnsSortByWhatTheListShows) {
    TSurvey survey;
    survey.ID = 12;
    AddCampaignListQuestions(survey);
    survey.AddDiffDataItem(3); // answer date
    const int32_t answerDate =
        dynamic_cast<const TQuestionItem&>(*survey.GetDiffDataQuestion(3)).GetQuestionId();
    auto* campaign = new TCampaign();
    campaign->Settings.ID = 3;
    campaign->SetSurvey(&survey);
    survey.Campaigns().Add("3", campaign);
    // The six columns reach values by different routes: a respondent field, a status field, a
    // numeric value, a date value, a question and an answer. Each kind sorts in its own way, so
    // each has to respect the hiding separately.
    TDataView& view = campaign->DataView();
    view.Displayed.Add("0", new TFieldView(fvtRespondent, 106, 0, 0));
    view.Displayed.Add("1", new TFieldView(fvtRespondentStatus, 3, 0, 0));
    view.Displayed.Add("2", new TFieldView(fvtNumericValue, 0, 12, 0));
    view.Displayed.Add("3", new TFieldView(fvtDateValue, 0, answerDate, 0));
    view.Displayed.Add("4", new TFieldView(fvtQuestion, 0, answerDate, 0));
    view.Displayed.Add("5", new TFieldView(fvtAnswer, 0, answerDate, 0));
    // Zed comes first; every real value puts Amy first on a first click.
    const TRespondent zed = MakeRespondent(1, "Zed", "Young", "zed@example.org");
    const TRespondent amy = MakeRespondent(2, "Amy", "Abel", "amy@example.org");
    AddRespondentStatuses({&zed, &amy}, *campaign, 1);
    // Amy has the earlier name, the larger age (34 against 7) and the earlier date (1 against 10
    // December). A sort that used the real values would bring key "2" to the front, which is what
    // the order check looks for.
    for (auto [id, age, date] : {std::tuple{"1", "7", "202612100000"}, std::tuple{"2", "34", "202612010000"}}) {
        TRespondentStatus& status = *campaign->RespondentStatuses()->FindStatus(id);
        AnswerCampaignListQuestions(status, 0, age); // no campaign id, as a status added here
        status.HasAnswered = true;
        status.AnswerDate = date;
    }
    const struct {
        uint8_t Type, WebFormType;
        bool FieldsShown;
        std::vector<int> HiddenColumns;
    } cases[] = {
        {ctWebForm, 2, true, {0, 1, 2, 3, 4, 5}}, // identities "Anonymous", answers "Not applicable"
        {2, 0, true, {1, 2, 3, 4, 5}},             // names shown, answers "Not applicable"
        {ctWebForm, 0, false, {0}},             // names "Unknown"
    };
    for (const auto& c : cases) {
        campaign->Settings.Type = c.Type;
        campaign->Settings.WebFormType = c.WebFormType;
        for (const char* id : {"1", "2"})
            campaign->RespondentStatuses()->FindStatus(id)->FieldsShown = c.FieldsShown;
        std::vector<TListColumn> columns;
        std::unique_ptr<TObjectCollection> answers, questions;
        SetupDataViewListColumns(columns, survey, *campaign, answers, questions);
        for (int column : c.HiddenColumns) {
            SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.WebFormType) + " column " +
                         std::to_string(column));
            TObjectCollection shown(0);
            for (const char* id : {"1", "2"})
                shown.Add(id, campaign->RespondentStatuses()->FindStatus(id).get());
            TListRow first, second;
            FillDataViewListItem(*campaign, *campaign->RespondentStatuses()->FindStatus("1"), first, *answers,
                                 *questions);
            FillDataViewListItem(*campaign, *campaign->RespondentStatuses()->FindStatus("2"), second, *answers,
                                 *questions);
            // Column 0 is the caption and column n is sub-item n - 1, the same mapping the list
            // uses.
            const auto cell = [column](const TListRow& row) {
                return column == 0 ? row.Caption : row.SubItems[static_cast<size_t>(column - 1)];
            };
            // Guards the meaning of the order check: only when both rows show the same text does
            // keeping Zed first prove that nothing hidden influenced the sort.
            ASSERT_EQ(cell(first), cell(second)); // the list shows the same text in both rows
            TStatusListSort state;
            // The default last column is 0, so a first click on column 0 would pass for a second
            // one and reverse the direction. With -1 no column matches and each sort runs
            // ascending.
            state.LastColumn = -1; // a first click: ascending
            SortDataViewListByColumn(columns, column, *campaign, shown, survey, state);
            EXPECT_EQ(shown.KeyAt(0), "1");
        }
    }

    // The status list: "Unknown" names and "Not applicable" answers keep their order too.
    std::vector<TListColumn> columns = StatusListColumns();
    // Columns 3 and 4 are the answer and its date, column 0 the name. WebFormType isn't set in
    // this loop and keeps the 0 left by the last case above.
    const struct {
        uint8_t Type;
        bool FieldsShown;
        std::vector<int> HiddenColumns;
    } statusCases[] = {{2, true, {3, 4}}, {ctWebForm, false, {0}}};
    for (const auto& c : statusCases) {
        campaign->Settings.Type = c.Type;
        for (const char* id : {"1", "2"})
            campaign->RespondentStatuses()->FindStatus(id)->FieldsShown = c.FieldsShown;
        for (int column : c.HiddenColumns) {
            SCOPED_TRACE("status list " + std::to_string(c.Type) + " column " + std::to_string(column));
            TObjectCollection shown(0);
            for (const char* id : {"1", "2"})
                shown.Add(id, campaign->RespondentStatuses()->FindStatus(id).get());
            TStatusListSort state;
            state.LastColumn = -1;
            SortStatusListByColumn(columns, column, *campaign, shown, state);
            EXPECT_EQ(shown.KeyAt(0), "1");
        }
    }
}

// What the lists show in the interface language that differs from the French wording; empty when
// all is French.
std::vector<std::string> NonFrenchListTexts() {
    // Differences are collected rather than checked with EXPECT, because this runs in the child
    // process of the death test, where a failed expectation would not reach the parent.
    std::vector<std::string> wrong;
    auto expect = [&wrong](const std::string& shown, const std::string& wanted) {
        if (shown != wanted)
            wrong.push_back(shown + " instead of " + wanted);
    };
    const auto columns = StatusListColumns();
    expect(columns[0].Caption, "Pr\u00E9nom Nom");
    expect(columns[3].Caption, "A r\u00E9pondu");
    expect(columns[6].Caption, "\u00C0 synchroniser");

    TCampaign campaign;
    campaign.Settings.ID = 3;
    const TRespondent lee = MakeRespondent(4, "Ann", "Lee", "ann@example.org");
    TRespondentStatus status(1, &lee, -1, 0);
    status.AnswerDate = "202612171252";
    status.FollowUpScheduled = true;
    status.ScheduledDate = "202612180900";
    TListRow row;
    FillStatusListItem(campaign, status, row);
    expect(row.SubItems[0], "Non");
    expect(row.SubItems[2], "Partiellement");
    // The cut counts bytes: "0 (1 " takes 5, "Planifi" 7, the accented letter 2 in UTF-8 and the
    // space 1, which makes 15. The formatted date after it is left out of the comparison.
    expect(row.SubItems[4].substr(0, 15), "0 (1 Planifi\u00E9 ");
    campaign.Settings.Type = 2;
    FillStatusListItem(campaign, status, row);
    expect(row.SubItems[2], "Non applicable");
    // The same status is refilled under type 3. Its FieldsShown flag was never set, so the name
    // gives way to "Unknown", here in French.
    campaign.Settings.Type = 3;
    FillStatusListItem(campaign, status, row);
    expect(row.Caption, "Inconnu");

    TSurvey survey;
    auto* surveyCampaign = new TCampaign();
    surveyCampaign->SetSurvey(&survey);
    survey.Campaigns().Add("3", surveyCampaign);
    surveyCampaign->SetRespondentStatuses(new TCampaignStatuses(), true);
    surveyCampaign->DataView().Displayed.Add("0", new TFieldView(fvtRespondentStatus, 4, 0, 0));
    auto pending = std::make_shared<TRespondentStatus>(1);
    surveyCampaign->RespondentStatuses()->AddStatus("1", pending);
    surveyCampaign->AddLogEntry("1", TLogRespondentStatus::CreateEntry(-1, 1, 3, lsmUpdate, pending));
    std::vector<TListColumn> viewColumns;
    std::unique_ptr<TObjectCollection> answers, questions;
    SetupDataViewListColumns(viewColumns, survey, *surveyCampaign, answers, questions);
    expect(viewColumns.back().Caption, "\u00C0 synchroniser");
    FillDataViewListItem(*surveyCampaign, *pending, row, *answers, *questions);
    expect(row.SubItems.back(), "Oui");

    return wrong;
}

// The lists follow the interface language: a fresh process that chooses French before reading any
// text shows French captions and values in both lists.
TEST(StatusListsDeathTest, CaptionsAndValuesFollowTheInterfaceLanguage) {
    // The threadsafe style starts the test program anew for the child instead of continuing from a
    // fork. Texts that earlier tests have already read in English are therefore not carried over,
    // and the language can be chosen first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 when all texts are French, 1 when some differ,
    // with each difference printed to stderr, and 2 when French could not be selected. It has to
    // end with std::exit, since a body that merely returned would fail the check.
    EXPECT_EXIT(
        {
            if (!SelectInterfaceLanguage("fr"))
                std::exit(2);
            const std::vector<std::string> wrong = NonFrenchListTexts();
            for (const std::string& w : wrong)
                std::fprintf(stderr, "%s\n", w.c_str());
            std::exit(wrong.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace oxbrow
