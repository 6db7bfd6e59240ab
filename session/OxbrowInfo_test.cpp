/*
 * Checks the written form of the client information, its reading back, what a refused read leaves
 * untouched, the step from save to commit, and the search for pending logs. AddAccount builds the
 * entries for all the tests, with real account, campaign and survey objects when an opened account
 * is wanted. Tests that touch the disk work in the folders of a TStoreFolders fixture, while the
 * others use "bck/" merely as a folder name.
 */
#include "session/OxbrowInfo.h"

#include <gtest/gtest.h>

#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "respondents/Campaign.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"
#include "tests/support/CutReads.h"
#include "tests/support/LocalStoreFixture.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Account 7 of root number 5 ("jdoe", acting for "boss"), opened or not; an opened one holds a
// survey whose campaign has a status change waiting to be sent, or none.
void AddAccount(TOxbrowInfo& info, bool opened, bool pending) {
    std::unique_ptr<TUserAccountBackup> backup;
    if (opened) {
        auto own = std::make_unique<TUserAccount>();
        own->Settings.I = 7;
        own->Settings.R = 5;
        own->Settings.L = "jdoe";
        auto linked = std::make_unique<TUserAccount>();
        linked->Settings.L = "boss";
        // The linked account is the active one afterwards, which is why LR is expected to be
        // "boss" while L stays "jdoe".
        own->SetLinkedAccount(std::move(linked));
        // The account is moved into the backup here, so the survey below has to reach it through
        // backup->Account().
        backup = TUserAccountBackup::CreateForAccount(info.DataFolder, std::move(own));
        auto campaign = std::make_unique<TCampaign>();
        if (pending)
            campaign->AddLogEntry("1", std::make_unique<TLogRespondentStatus>());
        auto survey = std::make_unique<TSurvey>();
        survey->Campaigns().Add("3", campaign.release());
        backup->SurveyBackups.Add(
            "9",
            TSurveyBackup::CreateForSurvey(info.DataFolder, std::move(survey), backup->Account()).release());
    }
    auto account = std::make_unique<TUAInfo>(info.DataFolder, std::move(backup));
    // Only an opened entry gets its numbers from the account, so its key is "5"; one that is not
    // opened keeps IR 0 and has the key "0".
    std::string key = std::to_string(account->IR);
    info.Accounts.Add(key, account.release());
}

TEST(OxbrowInfo, TagFormBytes) {
    TOxbrowInfo info("bck/");
    info.C = 2;
    AddAccount(info, true, false);
    // The number after each "*" counts the properties, which stand in alphabetical order although
    // the code sets "I" first. True is written as -1. "$1" is the account count and "$5" the key
    // of the one entry.
    TBytes expected =
        Strs({"*", "3", "C=2", "I=-1", "K=999", "$1", "$5", "*", "4", "I=7", "IR=5", "L=$jdoe", "LR=$boss"});
    EXPECT_EQ(expected, WrittenEncoded(info));

    TOxbrowInfo read("bck/");
    EXPECT_EQ(0, LoadEncoded(expected, read));
    EXPECT_EQ(2, read.C);
    EXPECT_EQ(999, read.K);
    ASSERT_EQ(1, read.Accounts.Count());
    EXPECT_EQ("5", read.Accounts.KeyAt(0));
    const auto* account = static_cast<const TUAInfo*>(read.Accounts.ObjectAt(0));
    EXPECT_EQ(7, account->I);
    EXPECT_EQ(5, account->IR);
    EXPECT_EQ("jdoe", account->L);
    EXPECT_EQ("boss", account->LR);
    // Reading never opens a store. The data folder is not in the form either: the entry takes it
    // from the list that reads it.
    EXPECT_EQ(nullptr, account->AccountBackup);
    EXPECT_EQ("bck/", account->DataFolder);
}

TEST(OxbrowInfo, WithoutAccountListTheKnownAccountsStay) {
    TOxbrowInfo info("bck/");
    AddAccount(info, false, false);
    // Only K is given, so C falls back to its default of 1, while the missing "I" keeps the
    // account.
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "1", "K=0"}), info));
    EXPECT_EQ(0, info.K);
    EXPECT_EQ(1, info.C);
    EXPECT_EQ(1, info.Accounts.Count());
}

TEST(OxbrowInfo, ARefusedFormKeepsTheNumbersAndAccounts) {
    TOxbrowInfo full("bck/");
    full.C = 2;
    full.K = 5;
    AddAccount(full, true, false);
    AddAccount(full, false, false);
    TOxbrowInfo info("bck/");
    info.C = 3;
    AddAccount(info, false, false);
    // The written form serves as a snapshot: comparing it covers C, K and the saved values of the
    // accounts in one step.
    const TBytes kept = WrittenEncoded(info);
    ExpectCutReadsChangeNothing(
        WrittenEncoded(full), [&](const TBytes& bytes) { LoadEncoded(bytes, info); },
        [&] { return WrittenEncoded(info); });
    // A file whose body reads but whose form is then refused changes nothing either.
    TBytes file;
    ListBegin(file);
    Raw(file, WrittenEncoded(full));
    // By the time this string is met, the body has already filled the object being read, so only
    // the separate object in LoadFromFile keeps the stored values unchanged.
    Str(file, "not the end");
    storetest::TStoreFolders folders;
    TOxbrowInfo stored(folders.Data);
    stored.C = 3;
    AddAccount(stored, false, false);
    SaveBytesToFile(file, folders.Data + ClientInfoFileName);
    EXPECT_ANY_THROW(stored.LoadFromFile());
    // Both objects have C 3 and one unopened account; their different data folders do not show, as
    // the folder is not written.
    EXPECT_EQ(WrittenEncoded(stored), kept);
    // A value of an account that does not read leaves it as it was.
    TUAInfo& account = *static_cast<TUAInfo*>(info.Accounts.ObjectAt(0));
    EXPECT_THROW(LoadEncoded(Strs({"*", "2", "I=8", "IR=x"}), account), EConvertError);
    EXPECT_EQ(kept, WrittenEncoded(info));
}

TEST(OxbrowInfo, SavedAsNewVersionAndReadAfterCommit) {
    storetest::TStoreFolders folders;
    TOxbrowInfo info(folders.Data);
    // Differs from the default 999, so the last checks can tell a file that was read from one that
    // was not.
    info.K = -1;
    AddAccount(info, false, false);
    info.SaveToFile();
    // False here means that the saved file is still waiting under its new-version name.
    EXPECT_FALSE(NoUncommittedFiles(folders.Data));

    TOxbrowInfo before(folders.Data);
    before.LoadFromFile(); // no "OXI.srz" yet: nothing read
    EXPECT_EQ(999, before.K);

    CommitNewFiles(folders.Data);
    TOxbrowInfo after(folders.Data);
    after.LoadFromFile();
    EXPECT_EQ(-1, after.K);
    EXPECT_EQ(1, after.Accounts.Count());
}

TEST(OxbrowInfo, UnsyncedAnswersOfOpenedAccounts) {
    EXPECT_FALSE(HasUnsyncedAnswers(nullptr));
    TOxbrowInfo info("bck/");
    AddAccount(info, false, false);
    AddAccount(info, true, false);
    // Neither an account without a store object nor an opened one with an empty log counts as
    // unsynced.
    EXPECT_FALSE(HasUnsyncedAnswers(&info));
    // One waiting status change in one opened account is enough to turn the answer.
    AddAccount(info, true, true);
    EXPECT_TRUE(HasUnsyncedAnswers(&info));
}

} // namespace
} // namespace oxbrow
