#include "respondents/LogRespondentStatus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "respondents/AnswerArrays.h"
#include "respondents/RespondentStatus.h"
#include "tests/support/CutReads.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// A log collection that frees the entries it holds when it goes, as the synchronisation does
// once it is done with a collection it read.
class TReadLog : public TLogRespondentStatusCollection {
public:
    ~TReadLog() override { ClearEntries(false, true, false); }
};

std::shared_ptr<TRespondentStatus> MakeStatus(int32_t id, int32_t campaignId) {
    auto status = std::make_shared<TRespondentStatus>(id);
    status->CampaignID = campaignId;
    status->InsertionDate = "202401311020";
    status->Answers().Add(10, 100 + id);
    status->OpenTexts().SetText(100 + id, "text " + IntToStr(id));
    status->NumericValues().Add(3, true, id * 1.5);
    return status;
}

// Campaign lists with the given numbers of entries (campaign ids 1, 2, ...), each entry an
// update of its own status, except every third one, a delete.
void Fill(TLogRespondentStatusCollection& log, const std::vector<int>& entryCounts) {
    int32_t statusId = 1;
    for (size_t c = 0; c < entryCounts.size(); ++c) {
        const auto campaignId = static_cast<int32_t>(c + 1);
        auto list = std::make_unique<TObjectCollection>(0);
        for (int e = 0; e < entryCounts[c]; ++e, ++statusId) {
            const bool remove = statusId % 3 == 0;
            auto entry = TLogRespondentStatus::CreateEntry(
                100 + statusId, statusId, campaignId, remove ? lsmDelete : lsmUpdate,
                remove ? nullptr : MakeStatus(statusId, campaignId));
            list->Add(IntToStr(statusId), entry.release());
        }
        log.Add(IntToStr(campaignId), list.release());
    }
}

TEST(LogRespondentStatusTest, DeleteEntryFormsAreFixed) {
    const auto entry = TLogRespondentStatus::CreateEntry(-1, 12, 3, lsmDelete, nullptr);
    EXPECT_EQ(WrittenBinary(*entry), (TBytes{2, 0xFF, 2, 12, 2, 3, 2, 2, 2, 0}));
    const TBytes tag{6,   1,   '*', 6, 1, '4', 6,   3,   'C', '=', '3', 6,   4,   'I',
                     '=', '-', '1', 6, 3, 'M', '=', '2', 6,   4,   'R', '=', '1', '2'};
    EXPECT_EQ(WrittenEncoded(*entry), tag);

    TLogRespondentStatus read;
    LoadEncoded(tag, read);
    EXPECT_EQ(read.LogID, -1);
    EXPECT_EQ(read.StatusID, 12);
    EXPECT_EQ(read.CampaignID, 3);
    EXPECT_EQ(read.Mode, lsmDelete);
    EXPECT_EQ(read.Status, nullptr);
}

TEST(LogRespondentStatusTest, StatusTravelsByModeInTheTagFormAndByPresenceInTheBinaryForm) {
    // A delete that still has a status: the tag form leaves it out, the binary form carries it.
    const auto entry = TLogRespondentStatus::CreateEntry(-1, 7, 2, lsmDelete, MakeStatus(7, 2));
    TLogRespondentStatus fromTag;
    LoadEncoded(WrittenEncoded(*entry), fromTag);
    EXPECT_EQ(fromTag.Status, nullptr);
    TLogRespondentStatus fromBinary;
    LoadBinary(WrittenBinary(*entry), fromBinary);
    ASSERT_NE(fromBinary.Status, nullptr);
    EXPECT_EQ(fromBinary.Status->GetID(), 7);
    EXPECT_EQ(fromBinary.Status->OpenTexts().GetText(107), "text 7");

    // An update carries its status in both forms; absent tags read as 0.
    entry->Mode = lsmUpdate;
    TLogRespondentStatus update;
    LoadEncoded(WrittenEncoded(*entry), update);
    ASSERT_NE(update.Status, nullptr);
    EXPECT_EQ(WrittenBinary(*update.Status), WrittenBinary(*entry->Status));

    // An insert or update without its status is the caller's error.
    const auto broken = TLogRespondentStatus::CreateEntry(-1, 8, 2, lsmInsert, nullptr);
    EXPECT_THROW(WrittenEncoded(*broken), Exception);
}

TEST(LogRespondentStatusTest, ACutEntryChangesNothing) {
    const auto entry = TLogRespondentStatus::CreateEntry(-1, 7, 2, lsmUpdate, MakeStatus(7, 2));
    const auto target = TLogRespondentStatus::CreateEntry(-1, 9, 3, lsmDelete, MakeStatus(9, 3));
    ExpectCutReadsChangeNothing(
        WrittenBinary(*entry), [&](const TBytes& bytes) { LoadBinary(bytes, *target); },
        [&] { return WrittenBinary(*target); }, 17);
    ExpectCutReadsChangeNothing(
        WrittenEncoded(*entry), [&](const TBytes& bytes) { LoadEncoded(bytes, *target); },
        [&] { return WrittenBinary(*target); }, 17);
}

TEST(LogRespondentStatusTest, EntrySharesTheCampaignsStatus) {
    // The campaign's collection and the pending entry hold the same status object.
    auto campaignStatus = MakeStatus(5, 1);
    const auto entry = TLogRespondentStatus::CreateEntry(-1, 5, 1, lsmInsert, campaignStatus);
    EXPECT_EQ(entry->Status.get(), campaignStatus.get());

    // Finishing the survey after the entry was made still reaches the server.
    campaignStatus->CurrentPage = PageSurveyFinished;
    campaignStatus->HasAnswered = true;
    // The campaign drops the status: the entry keeps it alive.
    campaignStatus.reset();
    TLogRespondentStatus sent;
    LoadBinary(WrittenBinary(*entry), sent);
    ASSERT_NE(sent.Status, nullptr);
    EXPECT_EQ(sent.Status->CurrentPage, PageSurveyFinished);
    EXPECT_TRUE(sent.Status->HasAnswered);

    // A copy of an entry holds a copy of the status.
    const auto copy = entry->Clone();
    ASSERT_NE(copy->Status, nullptr);
    EXPECT_NE(copy->Status.get(), entry->Status.get());
    EXPECT_EQ(WrittenBinary(*copy), WrittenBinary(*entry));
}

TEST(LogRespondentStatusCollectionTest, CompressedByteArrayRoundTrip) {
    TReadLog log;
    Fill(log, {2, 0, 5});
    log.Complete = false;
    log.LastLogID = 4711;
    EXPECT_EQ(log.GetEntryCount(), 7);

    const TBytes bytes = log.ToCompressedBytes();
    TReadLog read;
    read.FromCompressedBytes(bytes);
    EXPECT_FALSE(read.Complete);
    EXPECT_EQ(read.LastLogID, 4711);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.KeyAt(2), "3");
    EXPECT_EQ(read.GetEntryCount(), 7);
    const TObjectCollection& third = *read.CampaignListAt(2);
    EXPECT_EQ(third.KeyAt(0), "3");
    EXPECT_EQ(TLogRespondentStatusCollection::EntryAt(third, 0).Status, nullptr) << "status 3 was deleted";
    EXPECT_EQ(TLogRespondentStatusCollection::EntryAt(third, 1).Status->NumericValues().GetValue(3), 6.0);
    EXPECT_EQ(WrittenBinary(read), WrittenBinary(log));
    EXPECT_EQ(read.ToCompressedBytes(), bytes);
}

TEST(LogRespondentStatusCollectionTest, TagFormRoundTripAndAListWithoutC) {
    TReadLog log;
    Fill(log, {3, 1});
    log.LastLogID = 12;
    const TBytes tag = WrittenEncoded(log);
    TReadLog read;
    LoadEncoded(tag, read);
    EXPECT_TRUE(read.Complete);
    EXPECT_EQ(read.LastLogID, 12);
    EXPECT_EQ(read.GetEntryCount(), 4);
    EXPECT_EQ(WrittenEncoded(read), tag);

    // Without C the content stays; E and L come from the list (false and 0 when absent).
    TPropertyList properties;
    properties.SetInteger("X", 1);
    LoadEncoded(WrittenTags([&](TAnsiEncodeWriter& writer) { properties.SaveToWriter(writer); }), read);
    EXPECT_FALSE(read.Complete);
    EXPECT_EQ(read.LastLogID, 0);
    EXPECT_EQ(read.GetEntryCount(), 4);
}

TEST(LogRespondentStatusCollectionTest, CutShortFormIsRefusedAndTheCollectionUnchanged) {
    TReadLog incoming;
    Fill(incoming, {2});
    const TBytes bytes = WrittenBinary(incoming);
    const TBytes tag = WrittenEncoded(incoming);

    TReadLog log;
    Fill(log, {1, 1});
    log.LastLogID = 77;
    const TModelObject* firstList = log.ObjectAt(0);
    const TBytes before = WrittenBinary(log);
    for (size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_THROW(LoadBinary(TBytes(bytes.begin(), bytes.begin() + static_cast<long>(length)), log),
                     EReadError)
            << "cut at " << length;
    }
    // The tag form is refused the same way (a cut inside a text may end in a conversion error).
    for (size_t length = 0; length < tag.size(); length += 7) {
        EXPECT_THROW(LoadEncoded(TBytes(tag.begin(), tag.begin() + static_cast<long>(length)), log),
                     Exception)
            << "cut at " << length;
    }
    EXPECT_EQ(WrittenBinary(log), before);
    EXPECT_EQ(log.ObjectAt(0), firstList);
    EXPECT_EQ(log.LastLogID, 77);

    // A whole form replaces the lists (the entries of the former ones are the caller's).
    log.ClearEntries(false, true, false);
    LoadBinary(bytes, log);
    EXPECT_EQ(WrittenBinary(log), bytes);
}

TEST(LogRespondentStatusCollectionTest, ClearEntriesAndSorting) {
    TLogRespondentStatusCollection log;
    auto status = MakeStatus(10, 1);
    auto list = std::make_unique<TObjectCollection>(0);
    list->Add("10", TLogRespondentStatus::CreateEntry(-1, 10, 1, lsmUpdate, status).release());
    list->Add("9", TLogRespondentStatus::CreateEntry(-1, 9, 1, lsmDelete, nullptr).release());
    list->CustomSort(CompareLogEntriesByStatusID);
    EXPECT_EQ(list->KeyAt(0), "9");
    EXPECT_EQ(list->KeyAt(1), "10");
    log.Add("1", list.release());

    // Dropping the statuses leaves the campaign's own status alive.
    log.ClearEntries(false, false, true);
    EXPECT_EQ(TLogRespondentStatusCollection::EntryAt(*log.CampaignListAt(0), 1).Status, nullptr);
    EXPECT_EQ(status.use_count(), 1);
    EXPECT_EQ(log.GetEntryCount(), 2);

    // Freeing entries and lists keeps the campaign keys, without lists.
    log.ClearEntries(true, true, false);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.KeyAt(0), "1");
    EXPECT_EQ(log.CampaignListAt(0), nullptr);
    EXPECT_EQ(log.GetEntryCount(), 0);
    EXPECT_EQ(WrittenBinary(log), (TBytes{9, 2, 0xFF, 2, 1, 6, 1, '1', 2, 0}));
}

} // namespace
} // namespace oxbrow
