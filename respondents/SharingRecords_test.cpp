/*
 * Fixes the tag form of the sharing records by comparing saved bytes with hand-written tags, then
 * reads those bytes back into fresh objects. The list tests also cover how keys are made, that
 * reading adds to what a list holds, and who frees the records. The last test feeds in damaged
 * data and checks that the target keeps its earlier content. Each test builds its own objects, and
 * the only shared data is the constant two-account form.
 */
#include "respondents/SharingRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "tests/support/ServerRecordForms.h"

namespace oxbrow {
namespace {

using testing::EncodedForm;
using testing::ExpectCutsRefused;
using testing::LoadForm;
using testing::SaveForm;

// The caller gets a bare pointer and must hand it to an owning list, as the lists here built with
// true are; nothing else deletes it.
TSharedUserAccount* NewAccount(int32_t id, std::string name, uint8_t right) {
    auto* account = new TSharedUserAccount();
    account->IDUserAccount = id;
    account->UserAccountName = std::move(name);
    account->Right = right;
    return account;
}

// "*" opens a record and the next string counts its tags. The tags stand in alphabetical order (R,
// UA, UAN), not in the order of the fields, and text values carry a "$" that numbers lack.
const TBytes TwoAccounts = EncodedForm({"$2",                                      //
                                        "*", "3", "R=2", "UA=5", "UAN=$Ann",       //
                                        "*", "3", "R=0", "UA=7", "UAN=$Bob Lee"}); //

TEST(SharingRecordsTest, SharedUserAccountListFormIsFixedAndReadsBack) {
    TSharedUserAccountList list(true);
    list.Add("5", NewAccount(5, "Ann", 2));
    list.Add("7", NewAccount(7, "Bob Lee", 0));
    EXPECT_EQ(SaveForm(list), TwoAccounts);
    // In the one-line text form commas separate the strings, so the entry with a space in it, Bob
    // Lee's name, comes out in quotes.
    EXPECT_EQ(EncodedObjectToText(list, 1024), "$2,*,3,R=2,UA=5,UAN=$Ann,*,3,R=0,UA=7,\"UAN=$Bob Lee\"");

    TSharedUserAccountList read(true);
    EncodedObjectFromText(EncodedObjectToText(list, 1024), read, 1024);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.KeyAt(0), "5");
    EXPECT_EQ(read.KeyAt(1), "7");
    EXPECT_EQ(read.AccountAt(0).UserAccountName, "Ann");
    EXPECT_EQ(read.AccountAt(0).Right, 2);
    EXPECT_EQ(read.AccountAt(1).UserAccountName, "Bob Lee");
    EXPECT_EQ(SaveForm(read), TwoAccounts);
}

TEST(SharingRecordsTest, SharedUserAccountListReading) {
    // An empty reply.
    TSharedUserAccountList empty(true);
    LoadForm(EncodedForm({"$0"}), empty);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(SaveForm(empty), EncodedForm({"$0"}));

    // The list is not cleared; the same id twice is kept twice; R keeps its low byte; absent tags.
    TSharedUserAccountList list(true);
    list.Add("1", NewAccount(1, "Old", 1));
    // Three records follow the count: one with R and UA, one with UA alone, and one with no tags
    // at all. They land after the "Old" account, at positions 1 to 3.
    LoadForm(EncodedForm({"$3", "*", "2", "R=300", "UA=9", "*", "1", "UA=9", "*", "0"}), list);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.KeyAt(1), "9");
    EXPECT_EQ(list.KeyAt(2), "9");
    // 300 does not fit in eight bits: 300 - 256 = 44.
    EXPECT_EQ(list.AccountAt(1).Right, 44);
    EXPECT_EQ(list.AccountAt(1).UserAccountName, "");
    EXPECT_EQ(list.AccountAt(2).Right, 0);
    // A record without UA has id 0, and the key is made from the id, so it is filed under "0".
    EXPECT_EQ(list.KeyAt(3), "0");
    EXPECT_EQ(list.AccountAt(3).IDUserAccount, 0);
}

TEST(SharingRecordsTest, ListThatDoesNotOwnItsRecordsStillFreesWhatItRead) {
    // This record lives on the stack and outside the block, so it outlives the list; a list that
    // tried to delete it would corrupt memory.
    TSharedUserAccount kept;
    kept.IDUserAccount = 3;
    {
        TSharedUserAccountList list(false);
        list.Add("3", &kept);
        LoadForm(TwoAccounts, list);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.AccountAt(2).UserAccountName, "Bob Lee");
        list.Clear(); // refers only: frees nothing, and the records read stay valid until the end
    }
    EXPECT_EQ(kept.IDUserAccount, 3); // the record added from outside is not freed
}

TEST(SharingRecordsTest, ShareHistoryListIsKeyedByStreamPosition) {
    TShareHistoryList list;
    // The middle record has no tags but still takes key "1", which shows that keys follow the
    // position and not the content.
    LoadForm(EncodedForm({"$3", "*", "2", "MD=$x", "UAN=$Zed", "*", "0", "*", "1", "UAN=$Ann"}), list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.KeyAt(0), "0");
    EXPECT_EQ(list.KeyAt(1), "1");
    EXPECT_EQ(list.KeyAt(2), "2");
    EXPECT_EQ(list.RecordAt(0).UserAccountName, "Zed");
    EXPECT_EQ(list.RecordAt(0).ModificationDate, "x");
    EXPECT_EQ(list.RecordAt(1).UserAccountName, "");

    TShareHistoryList one;
    auto* record = new TShareHistoryRecord();
    record->UserAccountName = "Ann";
    record->ModificationDate = "2019-01-31 10:00";
    one.Add("0", record);
    const TBytes form = EncodedForm({"$1", "*", "2", "MD=$2019-01-31 10:00", "UAN=$Ann"});
    EXPECT_EQ(SaveForm(one), form);
    TShareHistoryList read;
    LoadForm(form, read);
    EXPECT_EQ(SaveForm(read), form);
}

TEST(SharingRecordsTest, ShareLockRecordForm) {
    TShareLockRecord lock;
    // Unset fields are still written, so the tag count stays 3. An empty text has nothing after
    // "=", not even the "$".
    EXPECT_EQ(SaveForm(lock), EncodedForm({"*", "3", "LD=", "UA=0", "UAN="}));
    lock.IDUserAccount = 12;
    lock.UserAccountName = "Caf\xE9"; // Windows-1252 e acute
    lock.LockDate = "201901311000";
    // A character outside ASCII changes the marker from "$" to "&" and is written as its decimal
    // code: 0xE9 is 233, hence "&233;".
    const TBytes form = EncodedForm({"*", "3", "LD=$201901311000", "UA=12", "UAN=&Caf&233;"});
    EXPECT_EQ(SaveForm(lock), form);
    TShareLockRecord read;
    LoadForm(form, read);
    EXPECT_EQ(read.IDUserAccount, 12);
    EXPECT_EQ(read.UserAccountName, "Caf\xE9");
    EXPECT_EQ(read.LockDate, "201901311000");
}

TEST(SharingRecordsTest, BadDataIsRefusedAndAddsNothing) {
    TSharedUserAccountList accounts(true);
    accounts.Add("1", NewAccount(1, "Old", 1));
    ExpectCutsRefused(TwoAccounts, accounts);
    // A count that is no number fails in the conversion, while one that is a number but cannot be
    // right, such as 99999 or -1 below, is a read error.
    EXPECT_THROW(LoadForm(EncodedForm({"$two"}), accounts), EConvertError);
    // A count of more records than the data left can hold.
    EXPECT_THROW(LoadForm(EncodedForm({"$99999", "*", "0"}), accounts), EReadError);
    EXPECT_THROW(LoadForm(EncodedForm({"$-1"}), accounts), EReadError);
    // Only the "Old" account is left, so none of the refused forms above added a record.
    EXPECT_EQ(accounts.Count(), 1);

    TShareHistoryList history;
    ExpectCutsRefused(EncodedForm({"$2", "*", "1", "UAN=$A", "*", "1", "UAN=$B"}), history);
    EXPECT_EQ(history.Count(), 0);

    TShareLockRecord lock;
    lock.LockDate = "kept";
    ExpectCutsRefused(EncodedForm({"*", "3", "LD=$1", "UA=2", "UAN=$3"}), lock);
    // LD is good here and only UA fails to convert. The lock date still reads "kept" afterwards,
    // so no field may be assigned before all of them have converted.
    EXPECT_THROW(LoadForm(EncodedForm({"*", "2", "LD=$new", "UA=x"}), lock), EConvertError);
    EXPECT_EQ(lock.LockDate, "kept");
}

} // namespace
} // namespace oxbrow
