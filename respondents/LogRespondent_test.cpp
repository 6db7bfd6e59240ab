/*
 * Tests the log of respondent changes: single entries, the collection that holds them, and reading
 * and writing both. FillLog builds a fixed log of one addition and one deletion, the tests send it
 * through a written form, and ExpectFilledLog checks what comes back. Entries and their respondent
 * records are plain pointers that ClearEntries frees on request, so each test must say who frees
 * what, mostly through a LogGuard.
 */
#include "respondents/LogRespondent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/Stream.h"
#include "respondents/Respondent.h"
#include "tests/support/CutReads.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Frees what a log read from a stream holds, entries and respondents alike.
struct LogGuard {
    // Declare the guard after the log it refers to: it is then destroyed first, while the log
    // still exists.
    TLogRespondentCollection& log;
    ~LogGuard() { log.ClearEntries(true, true); }
};

// Two entries keyed by their ids in decimal, with LastLogID equal to the higher one, 77. The
// record made here belongs to whoever clears the log.
void FillLog(TLogRespondentCollection& log) {
    log.Complete = false;
    log.LastLogID = 77;
    auto add = std::make_unique<TLogRespondent>();
    add->ID = 76;
    add->RespondentID = 5;
    add->Mode = lrmAdd;
    add->Respondent = new TRespondent();
    add->Respondent->ID = 5;
    add->Respondent->FirstName = "Eve";
    add->Respondent->SetCustomField(100, "last");
    log.Add("76", add.release());
    auto remove = std::make_unique<TLogRespondent>();
    remove->ID = 77;
    remove->RespondentID = 6;
    remove->Mode = lrmDelete;
    log.Add("77", remove.release());
}

// The ASSERT lines return from this helper only, not from the calling test; they keep the lines
// after them from using a missing entry or record.
void ExpectFilledLog(const TLogRespondentCollection& log) {
    EXPECT_FALSE(log.Complete);
    EXPECT_EQ(log.LastLogID, 77);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.KeyAt(0), "76");
    const TLogRespondent& add = log.EntryAt(0);
    EXPECT_EQ(add.ID, 76);
    EXPECT_EQ(add.RespondentID, 5);
    EXPECT_EQ(add.Mode, lrmAdd);
    ASSERT_NE(add.Respondent, nullptr);
    EXPECT_EQ(add.Respondent->FirstName, "Eve");
    EXPECT_EQ(add.Respondent->CustomField(100), "last");
    const TLogRespondent& remove = log.EntryAt(1);
    EXPECT_EQ(remove.Mode, lrmDelete);
    EXPECT_EQ(remove.RespondentID, 6);
    EXPECT_EQ(remove.Respondent, nullptr); // a deletion carries no record
}

TEST(LogRespondent, NewEntryAndLog) {
    TLogRespondent entry;
    EXPECT_EQ(entry.ID, -1);
    EXPECT_EQ(entry.RespondentID, -1);
    EXPECT_EQ(entry.Mode, 0);
    EXPECT_EQ(entry.Respondent, nullptr);
    TLogRespondentCollection log;
    EXPECT_TRUE(log.Complete);
    EXPECT_EQ(log.LastLogID, -1);
}

// 300 is 0x012C, written low byte first: 0x2C + 0x01 * 256 = 44 + 256. Nothing follows the mode,
// since a deletion has no record.
TEST(LogRespondent, DeletionBinaryFixedBytes) {
    TLogRespondent entry;
    entry.ID = 300;
    entry.RespondentID = 9;
    entry.Mode = lrmDelete;
    EXPECT_EQ(WrittenBinary(entry), (TBytes{3, 0x2C, 0x01, 2, 9, 2, 2}));
}

TEST(LogRespondent, CollectionRoundTripsInBothForms) {
    TLogRespondentCollection log;
    LogGuard guard{log};
    FillLog(log);

    {
        // Each form is read into a fresh collection, so the second check cannot pass on what the
        // first one left.
        TLogRespondentCollection back;
        LogGuard backGuard{back};
        LoadObject(WrittenObject(log), back);
        ExpectFilledLog(back);
    }
    {
        TLogRespondentCollection back;
        LogGuard backGuard{back};
        LoadBinary(WrittenBinary(log), back);
        ExpectFilledLog(back);
    }
}

TEST(LogRespondent, AFailedReadLeavesTheCollectionAsItWas) {
    TLogRespondentCollection log;
    LogGuard guard{log};
    FillLog(log);
    TLogRespondentCollection target;
    LogGuard targetGuard{target};
    target.Complete = true;
    target.LastLogID = 3;
    auto kept = std::make_unique<TLogRespondent>();
    kept->ID = 3;
    kept->Mode = lrmDelete;
    target.Add("3", kept.release());
    // The records of the entries read before the failure are freed with them (the sanitizer
    // build would report them).
    ExpectCutReadsChangeNothing(
        WrittenEncoded(log), [&](const TBytes& bytes) { LoadEncoded(bytes, target); },
        [&] { return WrittenBinary(target); }, 5);
    ExpectCutReadsChangeNothing(
        WrittenBinary(log), [&](const TBytes& bytes) { LoadBinary(bytes, target); },
        [&] { return WrittenBinary(target); }, 5);

    // One entry read over another: a cut form leaves its numbers, mode and record as they were.
    TLogRespondent& entry = target.EntryAt(0);
    // The entry now holds 3, 4 and a deletion against 76, 5 and an addition in the form read, so a
    // field overwritten too early shows in the bytes.
    entry.RespondentID = 4;
    ExpectCutReadsChangeNothing(
        WrittenEncoded(log.EntryAt(0)), [&](const TBytes& bytes) { LoadEncoded(bytes, entry); },
        [&] { return WrittenBinary(entry); }, 5);
    ExpectCutReadsChangeNothing(
        WrittenBinary(log.EntryAt(0)), [&](const TBytes& bytes) { LoadBinary(bytes, entry); },
        [&] { return WrittenBinary(entry); }, 5);
}

TEST(LogRespondent, ClearEntriesLeavesTheRecordsToTheCaller) {
    TLogRespondentCollection log;
    FillLog(log);
    // Taken before the clearing, because the entry that holds the pointer goes with it. From here
    // the unique_ptr frees the record, so ClearEntries must be told to leave it.
    std::unique_ptr<TRespondent> taken(log.EntryAt(0).Respondent); // as the address book takes it over
    log.ClearEntries(true, false);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(taken->FirstName, "Eve");

    FillLog(log);
    // The other way round: the records go and the entries stay, with their pointers reset so that
    // none refers to a freed record.
    log.ClearEntries(false, true);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.EntryAt(0).Respondent, nullptr);
    log.ClearEntries(true, false);
}

// Only a deletion may lack its record; a replacement without one must throw in either form.
TEST(LogRespondent, ChangeWithoutRecordIsRefused) {
    TLogRespondent entry;
    entry.Mode = lrmReplace;
    EXPECT_THROW(WrittenObject(entry), Exception);
    EXPECT_THROW(WrittenBinary(entry), Exception);
}

} // namespace
} // namespace oxbrow
