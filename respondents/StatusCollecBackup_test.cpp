/*
 * Checks that a backup survives its enciphered file, a plain file, the tag form and the binary
 * form, and that refused input changes nothing. Most tests start from Fill, which builds a known
 * backup, and end with ExpectFilled, which checks it by value and order; the two must be changed
 * together. Files go to a temporary folder made for each test and removed after it. The last test
 * compares the campaigns with those of a survey and checks the order of the callbacks.
 */
#include "respondents/StatusCollecBackup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/EncryptedFile.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;
using namespace streambytes;

class StatusCollecBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X in place, so it needs a modifiable string,
        // which afterwards holds the real path.
        std::string pattern = (fs::temp_directory_path() / "oxbrow-rscb-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // Campaign 12 comes before 5 and the higher id before the lower: 122, 121, then 52, 51. A form
    // that sorted its entries would therefore fail the order checks in ExpectFilled.
    static void Fill(TRespondentStatusCollecBackup& backup) {
        backup.IR = 4321;
        for (int campaign : {12, 5}) {
            TCampaignStatuses& statuses = backup.GetOrAddCampaign(std::to_string(campaign));
            for (int id : {campaign * 10 + 2, campaign * 10 + 1}) {
                auto status = std::make_shared<TRespondentStatus>(id);
                status->CampaignID = campaign;
                status->AnswerDate = "202403040506";
                status->Respondent().Email = "r" + std::to_string(id) + "@example.org";
                statuses.AddStatus(status->GetIDText(), status);
            }
        }
    }

    static void ExpectFilled(const TRespondentStatusCollecBackup& backup) {
        EXPECT_EQ(backup.IR, 4321);
        ASSERT_EQ(backup.Campaigns.Count(), 2);
        EXPECT_EQ(backup.Campaigns.KeyAt(0), "12");
        EXPECT_EQ(backup.Campaigns.KeyAt(1), "5");
        const TCampaignStatuses* five = backup.FindCampaign("5");
        ASSERT_NE(five, nullptr);
        ASSERT_EQ(five->Count(), 2);
        EXPECT_EQ(five->KeyAt(0), "52");
        // Position 1 holds the status added second, 5 * 10 + 1 = 51.
        const auto status = five->StatusAt(1);
        EXPECT_EQ(status->GetID(), 51);
        EXPECT_EQ(status->CampaignID, 5);
        EXPECT_EQ(status->AnswerDate, "202403040506");
        EXPECT_EQ(status->Respondent().Email, "r51@example.org");
    }

    fs::path folder_;
};

TEST_F(StatusCollecBackupTest, WrittenEncipheredAndReadBack) {
    TRespondentStatusCollecBackup backup;
    Fill(backup);
    backup.SaveToFile(Path("RS1-2.srz"), "account phrase");

    // The file is the enciphered form of exactly the encoded object: deciphering it with the
    // phrase's key gives the bytes of the plain encoded form.
    const TBytes file = LoadFileToBytes(Path("RS1-2.srz"), true);
    const TBytes plain = WrittenObject(backup);
    // The file is made of whole 16-byte blocks, two more than the full blocks in the plain form:
    // 100 plain bytes hold 6 full blocks, so the file would have 8, or 128 bytes.
    EXPECT_EQ(file.size(), 16 * (plain.size() / 16 + 2));
    EXPECT_EQ(CreateStreamCipher("account phrase")->Decipher(file), plain);
    // Sixteen bytes of the plain form are searched for in the file; getting file.end() back means
    // they do not appear there.
    EXPECT_EQ(std::search(file.begin(), file.end(), plain.begin() + 4, plain.begin() + 20), file.end());

    TRespondentStatusCollecBackup back;
    back.LoadFromFile(Path("RS1-2.srz"), "account phrase");
    ExpectFilled(back);

    // A wrong phrase does not decipher, and the plain reading of the file fails too.
    TRespondentStatusCollecBackup wrong;
    // A value Fill does not use, so that an IR taken from the file would show.
    wrong.IR = 9;
    EXPECT_THROW(wrong.LoadFromFile(Path("RS1-2.srz"), "other phrase"), Exception);
    EXPECT_EQ(wrong.IR, 9);
    EXPECT_EQ(wrong.Campaigns.Count(), 0);
}

TEST_F(StatusCollecBackupTest, PlainFileReadThroughTheFallbackAndBinaryForm) {
    TRespondentStatusCollecBackup backup;
    Fill(backup);
    // Written without enciphering, so the phrase given to the load below plays no part in the
    // result.
    SaveEncodedObjectToFile(Path("plain.srz"), backup, 1024);
    TRespondentStatusCollecBackup back;
    back.LoadFromFile(Path("plain.srz"), "any phrase");
    ExpectFilled(back);

    TRespondentStatusCollecBackup binary;
    EXPECT_EQ(LoadBinary(WrittenBinary(backup), binary), 0);
    ExpectFilled(binary);

    // A binary form cut short leaves the backup as it was.
    TBytes cut = WrittenBinary(backup);
    // The cut falls at the very end, after the first campaign has been read whole. The target is
    // already filled, so campaigns added or cleared too early would break the expected count of 2.
    cut.resize(cut.size() - 3);
    EXPECT_ANY_THROW(LoadBinary(cut, binary));
    ExpectFilled(binary);
}

TEST_F(StatusCollecBackupTest, FormWithoutCampaignsTakesOnlyIR) {
    TRespondentStatusCollecBackup backup;
    Fill(backup);
    // "*", one entry: IR=77 (no C).
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "IR=77"}), backup), 0);
    EXPECT_EQ(backup.IR, 77);
    // The form has no C, so both campaigns from Fill stay while IR goes from 4321 to 77.
    EXPECT_EQ(backup.Campaigns.Count(), 2);
    // A form cut inside the second campaign keeps everything as it was.
    TBytes cut = WrittenEncoded(backup);
    cut.resize(cut.size() - 10);
    TRespondentStatusCollecBackup other;
    // The cut form carries IR 77, so a value of 1 afterwards shows that not even the leading
    // property list was applied.
    other.IR = 1;
    EXPECT_ANY_THROW(LoadEncoded(cut, other));
    EXPECT_EQ(other.IR, 1);
    EXPECT_EQ(other.Campaigns.Count(), 0);
}

TEST_F(StatusCollecBackupTest, RefusedFileLeavesTheBackupAsItWas) {
    // Files whose body reads but whose form is then refused: the older form (IR alone) or the
    // full form, each followed by a string where the list end belongs.
    TRespondentStatusCollecBackup full;
    Fill(full);
    // The full body has the same campaigns as the backup it is loaded into, so only IR can tell
    // them apart: 77 or 55 would betray a refused body, 4321 is the value to keep.
    full.IR = 55;
    const TBytes bodies[] = {Strs({"*", "1", "IR=77"}), WrittenEncoded(full)};
    for (const TBytes& body : bodies) {
        TBytes file;
        ListBegin(file);
        Raw(file, body);
        Str(file, "not the end");
        SaveBytesToFile(file, Path("refused.srz"));
        // Filled afresh for each body, so one case cannot hide a change made by the other.
        TRespondentStatusCollecBackup backup;
        Fill(backup);
        EXPECT_ANY_THROW(backup.LoadFromFile(Path("refused.srz"), "any phrase"));
        ExpectFilled(backup);
    }
}

TEST_F(StatusCollecBackupTest, SyncCampaignsAddsAndDropsByTheSurveysCampaigns) {
    TRespondentStatusCollecBackup backup;
    for (const char* id : {"1", "2", "3", "4"})
        backup.GetOrAddCampaign(id);
    TSurvey survey;
    // The campaigns may be null because SyncCampaigns looks only at the survey's keys.
    survey.Campaigns().Add("1", nullptr);
    survey.Campaigns().Add("4", nullptr);
    survey.Campaigns().Add("9", nullptr);
    std::vector<std::string> calls;
    backup.SyncCampaigns(survey, [&](std::string_view action, int32_t id) {
        calls.push_back(std::string(action) + " " + std::to_string(id));
    });
    // Additions come first, in the survey's order. The list is then 1, 2, 3, 4, 9 and is walked
    // from its end, so 3 is dropped before 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"AddCampaign 9", "DeleteCampaign 3", "DeleteCampaign 2"}));
    ASSERT_EQ(backup.Campaigns.Count(), 3);
    EXPECT_EQ(backup.Campaigns.KeyAt(0), "1");
    EXPECT_EQ(backup.Campaigns.KeyAt(1), "4");
    EXPECT_EQ(backup.Campaigns.KeyAt(2), "9");
    EXPECT_EQ(backup.FindCampaign("9")->Count(), 0);
}

} // namespace
} // namespace oxbrow
