/*
 * Pins down how result counts are held, summed, merged, copied and streamed for channels 0, 1 and
 * 2. SaveForm turns a result into its tag form and EncodedForm builds the expected one from listed
 * values, so comparing the two checks the counts and their order at once. LoadForm goes the other
 * way and feeds a hand-written form to a result. The tests share no state, as each builds its own
 * results.
 */
#include "respondents/InvitationJobResults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "tests/support/ServerRecordForms.h"

namespace oxbrow {
namespace {

using testing::EncodedForm;
using testing::ExpectCutsRefused;
using testing::LoadForm;
using testing::SaveForm;

TEST(InvitationJobResultsTest, NewResultIsEmpty) {
    TInvitationJobProcessingResult result;
    for (int channel : {0, 1, 2}) {
        for (int code : {0, 1, 255}) {
            EXPECT_EQ(result.GetCount(channel, static_cast<uint8_t>(code)), 0);
        }
    }
    EXPECT_EQ(result.GetTotalForCode1(), 0);
    // An empty result still writes one code count per channel, hence three zeros.
    EXPECT_EQ(SaveForm(result), EncodedForm({"$0", "$0", "$0"}));
}

TEST(InvitationJobResultsTest, FormListsChannelOneThenTwoThenZero) {
    TInvitationJobProcessingResult result;
    result.AddCount(0, 1, 3);
    result.AddCount(1, 4, 7);
    result.AddCount(1, 0, -2);
    result.AddCount(2, 255, 12000);
    // Channel 1 lists code 4 before code 0 because the map keeps the order of entry, not numeric
    // order.
    const TBytes form = EncodedForm({"$2", "$4", "$7", "$0", "$-2", // channel 1
                                     "$1", "$255", "$12000",        // channel 2
                                     "$1", "$1", "$3"});            // channel 0
    EXPECT_EQ(SaveForm(result), form);

    TInvitationJobProcessingResult read;
    LoadForm(form, read);
    EXPECT_EQ(read.GetCount(0, 1), 3);
    EXPECT_EQ(read.GetCount(1, 4), 7);
    EXPECT_EQ(read.GetCount(1, 0), -2);
    EXPECT_EQ(read.GetCount(2, 255), 12000);
    EXPECT_EQ(SaveForm(read), form);

    // The reply form of the server: the compressed encoded object.
    TInvitationJobProcessingResult reply;
    EncodedObjectFromCompressedBytes(EncodedObjectToCompressedBytes(result, 1024), reply, 1024);
    EXPECT_EQ(SaveForm(reply), form);
}

TEST(InvitationJobResultsTest, OrderOfTheFormIsFixed) {
    // Codes meant for channel 0 but listed first land in channel 1.
    TInvitationJobProcessingResult result;
    // The first "$1" says that channel 1 has one code, "$1" and "$9" are that code and its count,
    // and the two zeros leave channels 2 and 0 empty.
    LoadForm(EncodedForm({"$1", "$1", "$9", "$0", "$0"}), result);
    EXPECT_EQ(result.GetCount(1, 1), 9);
    EXPECT_EQ(result.GetCount(0, 1), 0);
}

TEST(InvitationJobResultsTest, ReadingAddsToTheMaps) {
    TInvitationJobProcessingResult result;
    result.AddCount(1, 2, 5);
    // Code 300 keeps its low byte (44); a code read twice is held twice and the first one counts.
    LoadForm(EncodedForm({"$3", "$300", "$1", "$2", "$6", "$44", "$8", "$0", "$0"}), result);
    // 300 - 256 = 44, so channel 1 now holds 2:5, 44:1, 2:6, 44:8 in that order, and a lookup
    // stops at the first match.
    EXPECT_EQ(result.GetCount(1, 44), 1);
    EXPECT_EQ(result.GetCount(1, 2), 5);
    EXPECT_EQ(result.Map(1).Count(), 4);
    EXPECT_EQ(result.Map(1).KeyAt(1), "44");
}

TEST(InvitationJobResultsTest, AddSumsAndClone) {
    TInvitationJobProcessingResult total;
    total.AddCount(0, 1, 2);
    TInvitationJobProcessingResult batch;
    batch.AddCount(0, 1, 3);
    batch.AddCount(1, 9, 4);
    batch.AddCount(1, 1, 10);
    batch.AddCount(2, 1, 100);
    total.Add(batch);
    EXPECT_EQ(total.GetCount(0, 1), 5);
    EXPECT_EQ(total.GetCount(1, 9), 4);
    EXPECT_EQ(total.GetCountForCode1(1), 10);
    // Code 1 now counts 5 in channel 0 (2 + 3), 10 in channel 1 and 100 in channel 2.
    EXPECT_EQ(total.GetTotalForCode1(), 115);
    // 10 for code 1, 4 for code 9, and nothing for the absent code 200.
    EXPECT_EQ(total.SumCodes(1, {1, 9, 200}), 14);
    const std::vector<uint8_t> codes{9, 9};
    // A code listed twice is summed twice: 4 + 4.
    EXPECT_EQ(total.SumCodes(1, codes), 8);
    // New codes keep the other result's order.
    EXPECT_EQ(total.Map(1).KeyAt(0), "9");
    EXPECT_EQ(total.Map(1).KeyAt(1), "1");

    // Adding a result to itself must double its counts although the maps read are the ones being
    // changed: 5 becomes 10.
    total.Add(total);
    EXPECT_EQ(total.GetCount(0, 1), 10);

    const auto copy = total.Clone();
    EXPECT_EQ(SaveForm(*copy), SaveForm(total));
    copy->AddCount(0, 1, 1);
    EXPECT_EQ(total.GetCount(0, 1), 10);
}

TEST(InvitationJobResultsTest, CountsNeitherWrapNorOverflowTheirSums) {
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    TInvitationJobProcessingResult result;
    result.AddCount(0, 1, Max);
    result.AddCount(0, 1, 1);
    EXPECT_EQ(result.GetCount(0, 1), Max);
    result.AddCount(1, 1, Max);
    result.AddCount(2, 1, Max);
    // Three times 2147483647 is 6442450941, which only a 64-bit sum can hold.
    EXPECT_EQ(result.GetTotalForCode1(), 3 * static_cast<int64_t>(Max));
    result.AddCount(2, 7, std::numeric_limits<int32_t>::min());
    result.AddCount(2, 7, -1);
    EXPECT_EQ(result.GetCount(2, 7), std::numeric_limits<int32_t>::min());
}

TEST(InvitationJobResultsTest, UnsupportedChannelType) {
    TInvitationJobProcessingResult result;
    for (int channel : {3, -1}) {
        for (int operation = 0; operation < 5; ++operation) {
            try {
                switch (operation) {
                case 0:
                    result.GetCount(channel, 1);
                    break;
                case 1:
                    result.AddCount(channel, 1, 1);
                    break;
                case 2:
                    // An empty code list would sum to 0 without touching a map, so this shows that
                    // the channel is checked even then.
                    result.SumCodes(channel, {});
                    break;
                case 3:
                    result.GetCountForCode1(channel);
                    break;
                default:
                    result.Map(channel);
                    break;
                }
                // Reached only when the call returned instead of raising.
                ADD_FAILURE() << "operation " << operation << " accepted channel " << channel;
            } catch (const Exception& error) {
                EXPECT_STREQ(error.what(), "Unsupported channel type");
            }
        }
    }
    // The refused AddCount calls must not have entered anything in a channel.
    EXPECT_EQ(SaveForm(result), EncodedForm({"$0", "$0", "$0"}));
}

TEST(InvitationJobResultsTest, BadDataIsRefusedAndChangesNothing) {
    TInvitationJobProcessingResult result;
    result.AddCount(2, 1, 1);
    ExpectCutsRefused(EncodedForm({"$1", "$4", "$7", "$0", "$1", "$1", "$3"}), result);
    EXPECT_THROW(LoadForm(EncodedForm({"$1", "$x", "$7", "$0", "$0"}), result), EConvertError);
    // The bad value comes last, when channel 1 has been read in full, so this shows that channels
    // already read are dropped as well.
    EXPECT_THROW(LoadForm(EncodedForm({"$1", "$4", "$7", "$0", "$1", "$1", "$seven"}), result),
                 EConvertError);
    // Announces 9999 codes but supplies a single pair.
    EXPECT_THROW(LoadForm(EncodedForm({"$9999", "$1", "$1"}), result), EReadError);
    // Only the count entered at the start is left: channel 2 with code 1 counted once.
    EXPECT_EQ(SaveForm(result), EncodedForm({"$0", "$1", "$1", "$1", "$0"}));
}

} // namespace
} // namespace oxbrow
