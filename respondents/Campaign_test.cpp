/*
 * Checks a campaign against forms written out by hand: saving must give the exact bytes, and
 * reading them must give the expected values, also for forms with tags left out or of an older
 * kind. The byte builders at the top feed the form tests, while two small makers of statuses and
 * log entries feed the tests of the pending log, the upload size and the applying of changes.
 * Those later tests rest on shared pointers, comparing objects and use counts to show who still
 * holds a status. Each test builds its own campaigns, so they can run in any order.
 */
#include "respondents/Campaign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "respondents/CampaignMessages.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/NavigationPage.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UploadedFile.h"
#include "styling/FormattedText.h"
#include "styling/RawAttributes.h"
#include "tests/support/ScopedModelClasses.h"
#include "tests/support/ServerRecordForms.h"

namespace oxbrow {
namespace {

using testing::ExpectCutsRefused;
using testing::LoadForm;
using testing::SaveForm;

// Begin of list, each string as a short string value, end of list.
TBytes FormOf(const std::vector<std::string>& strings) {
    // For the single string "I=3" the bytes are 1, 6, 3, the three characters and 0. The length
    // has one byte, so a string may have at most 255 characters; the cast would cut the length of
    // a longer one.
    TBytes bytes{1};
    for (const std::string& text : strings) {
        bytes.push_back(6);
        bytes.push_back(static_cast<uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    bytes.push_back(0);
    return bytes;
}

// A web-form campaign 7 "Main" following type 2, with one navigation page.
void FillCampaign(TCampaign& campaign) {
    // The page goes in under its PageID in decimal. The form stores no key for it, yet the
    // read-back test expects "5" again, so key and PageID must agree here.
    campaign.Settings.ID = 7;
    campaign.Settings.Name = "Main";
    campaign.Settings.Type = ctWebForm;
    campaign.Settings.WebFormType = 2;
    auto* page = new TNavigationPage;
    page->PageID = 5;
    page->N = 1;
    campaign.NavigationPages().Add("5", page);
}

// A property list opens with "*" and the number of its tags, here 11 from A to S, and the tags
// stand in alphabetical order. Whoever adds a tag must raise the count too. Only K differs between
// the three messages of a campaign.
std::vector<std::string> EMailStrings(int kind) {
    return {"*", "11", "A=-1", "B=", "BF=-1", "BL=", "BT=", "F=0", "G=0", "I=0", "K=" + std::to_string(kind),
            "L=", "S=", "$0"};
}
// Here the kind travels under BW instead of K, and the count is 6.
std::vector<std::string> SMSStrings(int kind) {
    return {"*", "6", "BF=-1", "BW=" + std::to_string(kind), "BZ=", "LS=", "MX=1", "SS=", "$0"};
}
// A rule is three property lists in a row, with three, two and one tags. Nothing in it depends on
// its position, so the same strings serve for all three rules.
std::vector<std::string> RuleStrings() {
    return {"*", "3", "CE=0", "CI=-1", "RT=0", "*", "2", "CF=-1", "CST=0", "*", "1", "C=-1", "$0"};
}

// The parts stand in the order in which a campaign saves them: its own 47 properties, three
// e-mails, the data view, the navigation pages, three SMS and three rules. I=7, N=$Main, T=3 and
// WA=2 come from FillCampaign; the test sets none of the other campaign tags, so a changed default
// for a new campaign shows up as a difference in bytes.
TBytes SmallCampaignForm() {
    std::vector<std::string> strings = {
        "*", "47", "A=0", "AEP=0", "AM=0", "AU=-1", "AUM=0", "AUT=0", "AW=", "B=0", "BU=", "C=$utf-8", "CC=0",
        "CL=0", "CU=0", "D=", "DF=-1", "F=", "FM=-1", "I=7", "IM=-1", "IPP=$PasswordInit.htm", "IU=-1", "L=0",
        "LP=$Login.htm", "N=$Main", "NVP=-1", "OI=0", "P=0", "PP=$Password.htm", "PQ=0", "PU=0", "SFM=-1",
        "SI=-1", "SIM=-1", "SM=", "SN=", "STM=-1", "T=3", "TM=-1", "U=0", "V=0", "W=", "WA=2", "X=", "Y=",
        "ZI=-1", "ZR=-1", "ZT=-1"};
    for (int kind = 0; kind < 3; ++kind) {
        auto mail = EMailStrings(kind);
        strings.insert(strings.end(), mail.begin(), mail.end());
    }
    // The data view of a new campaign.
    for (const char* text : {"*", "7", "C=-1", "D=-1", "I=0", "IDF=-1", "MF=-1", "N=", "S=1", "$0", "$0"})
        strings.emplace_back(text);
    // "$1" is the number of pages. The list of the page's two tags follows at once, with no key
    // string in between.
    for (const char* text : {"$1", "*", "2", "I=5", "N=1"})
        strings.emplace_back(text);
    for (int kind = 0; kind < 3; ++kind) {
        auto sms = SMSStrings(kind);
        strings.insert(strings.end(), sms.begin(), sms.end());
    }
    for (int kind = 0; kind < 3; ++kind) {
        auto rule = RuleStrings();
        strings.insert(strings.end(), rule.begin(), rule.end());
    }
    return FormOf(strings);
}



TEST(CampaignTest, SmallCampaignFormIsFixedAndReadsBack) {
    // Messages without body pages: the form of the campaign alone.
    const TScopedModelClasses noPages{{"TPageItem", nullptr}};
    TCampaign campaign;
    FillCampaign(campaign);
    const TBytes form = SmallCampaignForm();
    EXPECT_EQ(SaveForm(campaign), form);

    TCampaign read;
    LoadForm(form, read);
    EXPECT_EQ(read.Settings.ID, 7);
    EXPECT_EQ(read.Settings.Name, "Main");
    // Type 3 defers to WebFormType, so the 2 set by FillCampaign comes back and not the fallback
    // -1.
    EXPECT_EQ(read.GetEffectiveType(-1), 2);
    ASSERT_EQ(read.NavigationPages().Count(), 1);
    EXPECT_EQ(read.NavigationPages().KeyAt(0), "5");
    EXPECT_EQ(read.EMail(2).Kind, 2);
    EXPECT_EQ(read.SMS(1).Kind, 1);
    // Saving again covers the many tags that are not checked one by one above, and the clone has
    // to give the same bytes as well.
    EXPECT_EQ(SaveForm(read), form);
    EXPECT_EQ(SaveForm(*read.Clone()), form);

    // A cut form is refused and the campaign keeps what it held.
    ExpectCutsRefused(form, read);
}

TEST(CampaignTest, AbsentTagsTakeTheirReadingDefaults) {
    TCampaign fresh;
    // A new campaign and a form that lacks the tags have different defaults: utf-8 and AU on here,
    // iso-8859-1 and AU off after the reading below. The two sets must be kept apart.
    EXPECT_EQ(fresh.Settings.Charset, "utf-8");
    EXPECT_TRUE(fresh.Settings.AU);

    TCampaign read;
    // This value must not survive the loading. A missing tag sets the reading default and does not
    // leave what the campaign held before.
    read.Settings.Charset = "x";
    LoadForm(FormOf({"*", "1", "I=3"}), read);
    EXPECT_EQ(read.Settings.ID, 3);
    EXPECT_EQ(read.Settings.Charset, "iso-8859-1");
    EXPECT_TRUE(read.Settings.EditAfterCompletion);
    EXPECT_TRUE(read.Settings.B);
    EXPECT_TRUE(read.Settings.OI);
    EXPECT_TRUE(read.Settings.SI);
    EXPECT_TRUE(read.Settings.AEP);
    EXPECT_FALSE(read.Settings.AU);
    EXPECT_EQ(read.Settings.IU, -1);
    EXPECT_EQ(read.Settings.LoginPage, "Login.htm");
    // No body flags: the messages are those of a new campaign.
    EXPECT_EQ(read.EMail(1).Kind, 1);
    EXPECT_EQ(read.SMS(2).MX, 1);
}

TEST(CampaignTest, LegacyRAFlag) {
    struct Case {
        std::vector<std::string> tags;
        int aut, aum;
        bool cc, cl;
    };
    // The rows turn on whether AUM is stored. With RA but no AUM, as in the first three, AUM is
    // derived from the other tags and both CC and CL read as false, even where the form has -1 for
    // them. With AUM stored, as in the fourth, it is taken as it stands and both flags are kept.
    // Without RA, AUT stays 0.
    const Case cases[] = {
        {{"RA=-1", "T=0", "CC=0", "CL=-1"}, 1, 3, false, false},
        {{"RA=-1", "T=3", "CC=0", "CL=-1"}, 1, 0, false, false},
        {{"RA=-1", "T=3", "CC=-1"}, 1, 3, false, false},
        {{"RA=-1", "AUM=2", "CC=-1", "CL=-1"}, 1, 2, true, true},
        {{"CC=-1", "AUM=0"}, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> strings = {"*", std::to_string(c.tags.size())};
        strings.insert(strings.end(), c.tags.begin(), c.tags.end());
        TCampaign read;
        LoadForm(FormOf(strings), read);
        // The failure messages quote the first two tags, so each row above needs at least two.
        EXPECT_EQ(read.Settings.AUT, c.aut) << c.tags[0];
        EXPECT_EQ(read.Settings.AUM, c.aum) << c.tags[1];
        EXPECT_EQ(read.Settings.CC, c.cc);
        EXPECT_EQ(read.Settings.CL, c.cl);
    }
}

TEST(CampaignTest, EffectiveType) {
    struct Case {
        uint8_t type, webForm;
        int expected;
    };
    // Type 3 gives the web form type, types 1 and 0 give themselves, and type 4 gives the argument
    // 9.
    for (const Case& c : {Case{3, 2, 2}, Case{1, 2, 1}, Case{0, 0, 0}, Case{4, 1, 9}}) {
        TCampaign campaign;
        campaign.Settings.Type = c.type;
        campaign.Settings.WebFormType = c.webForm;
        EXPECT_EQ(campaign.GetEffectiveType(9), c.expected) << int(c.type);
    }
}

TEST(CampaignMessagesTest, MergeFieldTokenTable) {
    const auto& tokens = MergeFieldTokens();
    struct Case {
        int index;
        const char* token;
    };
    // A numbered field sits two places after its number: field 1 at index 3, field 10 at 12 and
    // field 100 at 102.
    for (const Case& c : {Case{0, "#flfcLink#"}, Case{1, "#flfcSurName#"}, Case{2, "#flfcFirstName#"},
                          Case{3, "#flfcField1#"}, Case{12, "#flfcField10#"}, Case{102, "#flfcField100#"},
                          Case{103, "#login#"}, Case{104, "#password#"}, Case{105, "#url#"},
                          Case{106, "#OptOutURL#"}})
        EXPECT_EQ(tokens[static_cast<size_t>(c.index)], c.token) << c.index;
}

TEST(CampaignMessagesTest, LegacyBodyMarksMergeFields) {
    // An e-mail stored without BF: its formatted body is built from the plain lines.
    TEMail mail;
    LoadForm(FormOf({"*", "2", "K=1", "B=Hi #flfcLink# #flfcField10# #flfcLink#"}), mail);
    EXPECT_EQ(mail.Kind, 1);
    const TFormattedText* text = mail.FormattedBody().FindText("xx");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->ParagraphCount(), 1);
    const auto& paragraph = text->ParagraphAt(0);
    // Runs: "Hi ", link, " ", field 10, " ", link, the line end.
    std::vector<std::pair<bool, int32_t>> marks; // merge field, colour
    // Only runs flagged as merge fields are collected, so three of the seven runs remain. The
    // first half of each pair is true only for bold and underline together.
    for (int i = 0; i < paragraph.RunCount(); ++i) {
        const TRawTextAttributes& attrs = paragraph.RunAt(i).Attributes();
        if (attrs.MergeField)
            marks.emplace_back(attrs.HasStyle(tsbBold) && attrs.HasStyle(tsbUnderline), attrs.Color);
    }
    ASSERT_EQ(marks.size(), 3u);
    // The link is set apart by style and colour, while the numbered field is merely flagged. The
    // second link shows that a repeated token is marked each time.
    EXPECT_EQ(marks[0], std::make_pair(true, int32_t{0xFF0000}));
    EXPECT_EQ(marks[1], std::make_pair(false, int32_t{0}));
    EXPECT_EQ(marks[2], std::make_pair(true, int32_t{0xFF0000}));
}

std::shared_ptr<TRespondentStatus> NewStatus(int32_t id) {
    return std::make_shared<TRespondentStatus>(id);
}

// Each entry is for campaign 7, the ID that the apply test gives its campaign. The status may be
// null, as in most of the delete entries below.
std::unique_ptr<TLogRespondentStatus> Entry(int32_t id, uint8_t mode, std::shared_ptr<TRespondentStatus> status) {
    return TLogRespondentStatus::CreateEntry(-1, id, 7, mode, std::move(status));
}

TEST(CampaignTest, PendingLogMergesChangesAndSharesStatuses) {
    TCampaign campaign;
    auto* statuses = new TCampaignStatuses;
    campaign.SetRespondentStatuses(statuses, true);
    auto status = NewStatus(4);
    statuses->AddStatus("4", status);

    campaign.AddLogEntry("4", Entry(4, lsmInsert, statuses->FindStatus("4")));
    // An update after a pending insert does not add a second entry: the one entry stays an insert,
    // because the status is still new as a whole.
    campaign.AddLogEntry("4", Entry(4, lsmUpdate, statuses->FindStatus("4")));
    ASSERT_EQ(campaign.PendingLog().Count(), 1);
    auto* pending = dynamic_cast<TLogRespondentStatus*>(campaign.PendingLog().ObjectAt(0));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->Mode, lsmInsert);
    EXPECT_EQ(pending->Status.get(), status.get()); // the campaign's own object

    // Deleted from the campaign, the status lives on for the entry.
    statuses->ExtractStatus("4");
    // Now neither the collection nor the test holds the status, so the next read works only
    // because the entry shares ownership of it.
    status.reset();
    EXPECT_EQ(pending->Status->GetID(), 4);

    // Insert followed by delete cancels out, and the log is empty again.
    campaign.AddLogEntry("4", Entry(4, lsmDelete, nullptr));
    EXPECT_EQ(campaign.PendingLog().Count(), 0);

    // Update followed by delete leaves one delete, unlike the insert above: a status that was only
    // updated existed before, so its removal still has to be recorded.
    campaign.AddLogEntry("5", Entry(5, lsmUpdate, NewStatus(5)));
    campaign.AddLogEntry("5", Entry(5, lsmDelete, nullptr));
    ASSERT_EQ(campaign.PendingLog().Count(), 1);
    EXPECT_EQ(dynamic_cast<TLogRespondentStatus&>(*campaign.PendingLog().ObjectAt(0)).Mode, lsmDelete);
}

TEST(CampaignTest, PendingUploadSizeRoundsHalvesToEven) {
    struct Case {
        int64_t bytes;
        int64_t kb;
    };
    // In units of 1024 bytes, 1536 is 1.5 and rounds up to 2, 2560 is 2.5 and rounds down to 2,
    // and 1500 is about 1.46 and gives 1.
    for (const Case& c : {Case{1536, 2}, Case{2560, 2}, Case{1500, 1}, Case{0, 0}}) {
        TCampaign campaign;
        auto status = NewStatus(1);
        auto* file = new TUploadedFile;
        file->StoredSize = static_cast<int32_t>(c.bytes);
        status->GetOrCreateUploadedFiles().Add("f", file);
        campaign.AddLogEntry("1", Entry(1, lsmUpdate, status));
        // A delete counts for nothing.
        auto deleted = NewStatus(2);
        deleted->GetOrCreateUploadedFiles().Add("g", new TUploadedFile);
        campaign.AddLogEntry("2", Entry(2, lsmDelete, deleted));
        EXPECT_EQ(campaign.GetPendingUploadSizeKB(), c.kb) << c.bytes;
    }
}

TEST(CampaignTest, ApplyRespondentStatusChanges) {
    TCampaign campaign;
    campaign.Settings.ID = 7;
    auto* statuses = new TCampaignStatuses;
    campaign.SetRespondentStatuses(statuses, true);
    auto old1 = NewStatus(1);
    auto old2 = NewStatus(2);
    statuses->AddStatus("1", old1);
    statuses->AddStatus("2", old2);

    auto new1 = NewStatus(1);
    auto new3 = NewStatus(3);
    TObjectCollection changes(1);
    changes.Add("a", Entry(1, lsmUpdate, new1).release());   // replaces 1
    changes.Add("b", Entry(2, lsmDelete, nullptr).release()); // removes 2
    changes.Add("c", Entry(3, lsmInsert, new3).release());   // adds 3
    changes.Add("d", Entry(3, lsmInsert, NewStatus(3)).release()); // 3 is there: nothing
    changes.Add("e", Entry(9, lsmDelete, nullptr).release()); // not in the campaign: nothing
    changes.Add("f", Entry(8, lsmInsert, nullptr).release()); // no status: skipped
    changes.Add("g", Entry(6, 5, NewStatus(6)).release());    // unknown mode: skipped

    std::vector<std::string> calls;
    TCampaignStatuses replaced;
    campaign.ApplyRespondentStatusChanges(
        changes,
        [&](const TRespondentStatus*, std::string_view action, int32_t statusId, int32_t campaignId, int32_t number) {
            calls.push_back(std::string(action) + " " + std::to_string(statusId) + " " + std::to_string(campaignId) +
                            " " + std::to_string(number));
        },
        [&](const TRespondentStatus* status, int mode) {
            calls.push_back("change " + std::to_string(status->GetID()) + " " + std::to_string(mode));
        },
        &replaced);

    // An update reports a Delete with 1, then an Insert with 0, then its change; a plain delete
    // reports 2. Entry "b" carries no status, yet its change call still receives one with id 2.
    // Entries "d" to "g" cause no call at all.
    EXPECT_EQ(calls, (std::vector<std::string>{"Delete 1 7 1", "Insert 1 7 0", "change 1 1", "Delete 2 7 2",
                                               "change 2 2", "Insert 3 7 0", "change 3 0"}));
    ASSERT_EQ(statuses->Count(), 2);
    EXPECT_EQ(statuses->FindStatus("1"), new1);
    EXPECT_EQ(statuses->FindStatus("3"), new3);
    EXPECT_EQ(statuses->FindStatus("2"), nullptr);
    ASSERT_EQ(replaced.Count(), 2);
    // The key joins status id and campaign id, so status 1 of campaign 7 is found under "1-7".
    EXPECT_EQ(replaced.FindStatus("1-7"), old1);
    EXPECT_EQ(replaced.FindStatus("2-7"), old2);

    // Without a collection for replaced statuses and without callbacks.
    TObjectCollection more(1);
    // The campaign holds new1 for status 1 at this point, so this update must let go of it; a
    // reference left behind would make the use count below 3.
    auto newer1 = NewStatus(1);
    more.Add("a", Entry(1, lsmUpdate, newer1).release());
    more.Add("b", Entry(3, lsmDelete, nullptr).release());
    more.Add("c", Entry(4, lsmUpdate, NewStatus(4)).release()); // absent: added
    campaign.ApplyRespondentStatusChanges(more, nullptr, nullptr, nullptr);
    EXPECT_EQ(statuses->FindStatus("1"), newer1);
    EXPECT_EQ(statuses->FindStatus("3"), nullptr);
    EXPECT_NE(statuses->FindStatus("4"), nullptr);
    EXPECT_EQ(new1.use_count(), 2); // held here and by its change entry only
    EXPECT_EQ(campaign.GetRespondentStatuses(), statuses);
}

}  // namespace
}  // namespace oxbrow
