#include "respondents/StatusOrdering.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "respondents/AnswerIntake.h"
#include "respondents/ObjectArray.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {
namespace {

// Five statuses with ids 1..5 whose fields and answers are set per test.
class StatusOrderingTest : public ::testing::Test {
protected:
    StatusOrderingTest() {
        for (int id = 1; id <= 5; ++id) {
            auto status = std::make_unique<TRespondentStatus>(id);
            status->CampaignID = 7;
            fList.Add(status->GetIDText(), status.get());
            fStatuses.push_back(std::move(status));
        }
    }
    TRespondentStatus& S(int id) { return *fStatuses.at(id - 1); }
    std::string Order(const std::string& className, int index, int direction) {
        SortRespondentStatuses(fList, className, index, direction);
        std::string ids;
        for (int i = 0; i < fList.Count(); ++i)
            ids += fList.KeyAt(i);
        return ids;
    }

    std::vector<std::unique_ptr<TRespondentStatus>> fStatuses;
    TObjectCollection fList{0};
};

TEST_F(StatusOrderingTest, SortsByRespondentStatusAndAnswerFieldsBothWays) {
    // Surnames: 1 "b", 2 "A", 3 "c", 4 "a" (tie with 2 case-insensitively), 5 empty.
    const char* surnames[] = {"b", "A", "c", "a", ""};
    // Answered (H) and answer dates: answered ones first under direction 1.
    const bool answered[] = {false, true, true, false, true};
    const char* answerDates[] = {"202401010000", "202402010000", "202401010000", "202301010000", ""};
    const int reminders[] = {1, 3, 0, 3, 2};
    for (int id = 1; id <= 5; ++id) {
        S(id).Respondent().Surname = surnames[id - 1];
        S(id).HasAnswered = answered[id - 1];
        S(id).AnswerDate = answerDates[id - 1];
        S(id).ReminderCount = reminders[id - 1];
    }
    // Answer 40 of question 4: 1 text "beta", 2 chosen without text ("1"), 3 "Alpha", 4 and 5 none.
    SetOpenAnswer(S(1), 4, 40, "beta");
    SetAnswer(S(2), 4, 40);
    SetOpenAnswer(S(3), 4, 40, "Alpha");
    // Answer 41 of question 4 in both stored forms: 1 "b" and omega behind the UTF-8 marker, 2 "a"
    // and 3 "C" in the code page; they sort by what they read, not by the marker byte.
    SetOpenAnswer(S(1), 4, 41, "\x07" "b\xCF\x89");
    SetOpenAnswer(S(2), 4, 41, "a");
    SetOpenAnswer(S(3), 4, 41, "C");

    struct TCase {
        const char* ClassName;
        int Index;
        int Direction;
        const char* Expected; // a stable sort keeps ties in the order they stand in
    };
    const TCase cases[] = {
        {"TRespondent", 2, 1, "52413"}, // "", "A"="a", "b", "c"
        {"TRespondent", 2, -1, "31245"},
        {"TRespondentStatus", 2, 1, "53241"}, // "-1"+dates before "0"+dates
        {"TRespondentStatus", 4, 1, "24513"}, // larger reminder count first
        {"TRespondentStatus", 4, -1, "31524"},
        {"TAnswerValue", 40, 1, "45231"}, // "", "", "1", "Alpha", "beta"
        {"TAnswerValue", 40, -1, "13245"},
        {"TAnswerValue", 41, 1, "45213"},
        {"TAnswerValue", 41, -1, "31245"},
    };
    for (const TCase& c : cases) {
        // Start each case from the id order so that ties are visible.
        fList.CustomSort(
            [](const TObjectCollection& l, int a, int b) { return CompareNumericKeys(l, a, b); });
        EXPECT_EQ(Order(c.ClassName, c.Index, c.Direction), c.Expected) << c.ClassName << " " << c.Index;
    }
}

TEST_F(StatusOrderingTest, SortTextsOfStatusFields) {
    TRespondentStatus& s = S(1);
    s.Invited = true;
    s.InvitationDate = "202401020304";
    s.QuotaState = qsOutsideQuota;
    s.OptedOut = true;
    EXPECT_EQ(GetStatusSortText(&s, 0), "-1202401020304");
    EXPECT_EQ(GetStatusSortText(&s, 9), "Out of Quota");
    EXPECT_EQ(GetStatusSortText(&s, 10), "-1");
    // Without a status the text is empty before the index is looked at.
    for (const int index : {3, 11, -1})
        EXPECT_EQ(GetStatusSortText(nullptr, index), "") << index;
    EXPECT_EQ(CompareRespondentStatus(nullptr, nullptr, "TRespondentStatus", 11), 0);
    try {
        CompareRespondentStatus(&s, &S(2), "TRespondentStatus", 11);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown Field Index 11 in CompareRespondentStatus)");
    }
    try {
        CompareRespondentStatus(&s, &S(2), "TOther", 1);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown ClassName (TOther) in CompareRespondentStatus");
    }
}

TEST_F(StatusOrderingTest, AddsStatusesToASortedArrayAndKeepsItSorted) {
    TCampaignRSArray array(10, false, true);
    S(5).CampaignID = 3;
    AddStatusesToRSArray(fList, array);
    EXPECT_TRUE(array.Sorted());
    EXPECT_EQ(array.GetTotalCount(), 5);
    EXPECT_EQ(array.CampaignIndex().GetKey(0), 3);
    EXPECT_TRUE(array.Contains(7, 4));
    EXPECT_TRUE(array.Contains(3, 5));
}

TEST(FieldIndexConversion, CustomFieldsAndFieldIndexes) {
    EXPECT_EQ(CustomFieldToFieldIndex(0), 4);
    EXPECT_EQ(CustomFieldToFieldIndex(9), 13);
    EXPECT_EQ(CustomFieldToFieldIndex(10), 16);
    EXPECT_EQ(CustomFieldToFieldIndex(99), 105);
    for (int f : {14, 15, 106, 3, 107})
        EXPECT_EQ(FieldIndexToCustomField(f), -1) << f;
    EXPECT_EQ(FieldIndexToCustomField(13), 9);
    EXPECT_EQ(FieldIndexToCustomField(16), 10);
    EXPECT_EQ(ShortIntToStr(-5), "-5");
}

} // namespace
} // namespace oxbrow
