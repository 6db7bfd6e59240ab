#include "session/OxbrowInfo.h"

#include <gtest/gtest.h>

#include "session/LocalStore.h"
#include "tests/support/LocalStoreFixture.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

class TFakeAccountBackup : public IUserAccountBackup {
public:
    explicit TFakeAccountBackup(bool pending) : pending_(pending) {}
    int32_t AccountID() const override { return 7; }
    int32_t RootNumber() const override { return 5; }
    std::string Login() const override { return "jdoe"; }
    std::string ActiveAccountLogin() const override { return "boss"; }
    bool HasPendingLogs() const override { return pending_; }

private:
    bool pending_;
};

void AddAccount(TOxbrowInfo& info, bool opened, bool pending) {
    auto account = std::make_unique<TUAInfo>(
        info.DataFolder, opened ? std::make_unique<TFakeAccountBackup>(pending) : nullptr);
    std::string key = std::to_string(account->IR);
    info.Accounts.Add(key, account.release());
}

TEST(OxbrowInfo, TagFormBytes) {
    TOxbrowInfo info("bck/");
    info.C = 2;
    AddAccount(info, true, false);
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
    EXPECT_EQ(nullptr, account->AccountBackup);
    EXPECT_EQ("bck/", account->DataFolder);
}

TEST(OxbrowInfo, WithoutAccountListTheKnownAccountsStay) {
    TOxbrowInfo info("bck/");
    AddAccount(info, false, false);
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "1", "K=0"}), info));
    EXPECT_EQ(0, info.K);
    EXPECT_EQ(1, info.C);
    EXPECT_EQ(1, info.Accounts.Count());
}

TEST(OxbrowInfo, SavedAsNewVersionAndReadAfterCommit) {
    storetest::TStoreFolders folders;
    TOxbrowInfo info(folders.Data);
    info.K = -1;
    AddAccount(info, false, false);
    info.SaveToFile();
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
    EXPECT_FALSE(HasUnsyncedAnswers(&info));
    AddAccount(info, true, true);
    EXPECT_TRUE(HasUnsyncedAnswers(&info));
}

} // namespace
} // namespace oxbrow
