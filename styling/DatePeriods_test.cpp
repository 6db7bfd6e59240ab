#include "styling/DatePeriods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "items/AnalysisItems.h"
#include "styling/AnalysisAttributes.h"

namespace oxbrow {
namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDateTime(y, mo, d, h, mi, s, ms);
}

int64_t Ms(TDateTime value) {
    return std::llround(value * 86400000.0);
}

std::vector<std::string> Labels(const std::vector<TDatePeriod>& periods) {
    std::vector<std::string> labels;
    for (const TDatePeriod& p : periods) {
        labels.push_back(p.Label);
    }
    return labels;
}

// A range of more periods than a table shows gives only the periods that hold a date: hours over
// a thousand years are two periods, not 8.8 million. Up to the limit every period comes.
TEST(DatePeriods, AFarRangeGivesOnlyThePeriodsThatHoldADate) {
    const std::vector<TDateTime> dates = {At(2024, 3, 12, 9), At(1024, 3, 12, 8, 5), At(2024, 3, 12, 9, 30)};
    EXPECT_EQ(Labels(GetDatePeriodsHolding(dpkHour, At(1024, 3, 12, 8, 5), At(2024, 3, 12, 9, 30), dates)),
              (std::vector<std::string>{"1024-03-12  08h", "2024-03-12  09h"}));
    const TDateTime first = At(2020, 1, 1);
    const TDateTime atLimit = first + static_cast<double>(MaxDatePeriods) - 1;
    EXPECT_EQ(GetDatePeriodsHolding(dpkDay, first, atLimit, {first, atLimit}).size(), MaxDatePeriods);
    const std::vector<TDatePeriod> beyond = GetDatePeriodsHolding(dpkDay, first, atLimit + 1, {atLimit + 1, first});
    ASSERT_EQ(beyond.size(), 2u);
    EXPECT_EQ(beyond[0].Start, first);
    EXPECT_EQ(Ms(beyond[1].Last), Ms(atLimit + 2) - 1);
    EXPECT_EQ(beyond[1].Key, GetDatePeriods(dpkDay, atLimit + 1, atLimit + 1)[0].Key);
}

TEST(DatePeriods, LabelsInEnglish) {
    TThreadLanguageSwitch english("en");
    const TDateTime date = At(2024, 3, 1, 10, 57);
    EXPECT_EQ(GetDatePeriodLabel(dpkYear, date), "Year 2024");
    EXPECT_EQ(GetDatePeriodLabel(dpkSemester, date), "2024: Semester 1");
    EXPECT_EQ(GetDatePeriodLabel(dpkSemester, At(2024, 7, 1)), "2024: Semester 2");
    EXPECT_EQ(GetDatePeriodLabel(dpkQuarter, At(2024, 10, 1)), "2024 : Quarter 4");
    EXPECT_EQ(GetDatePeriodLabel(dpkMonth, date), "2024-03");
    EXPECT_EQ(GetDatePeriodLabel(dpkWeek, At(2024, 12, 30)), "2024 : Week 1"); // ISO week 1 of 2025
    EXPECT_EQ(GetDatePeriodLabel(dpkWeek, At(2021, 1, 3)), "2021 : Week 53");
    EXPECT_EQ(GetDatePeriodLabel(dpkDay, date), "2024-03-01");
    EXPECT_EQ(GetDatePeriodLabel(dpkHour, date), "2024-03-01  10h");
    EXPECT_EQ(GetDatePeriodLabel(7, date), "");
    EXPECT_EQ(DateOnly(date), At(2024, 3, 1));
}

TEST(DatePeriods, WordsFollowTheThreadLanguage) {
    TThreadLanguageSwitch french("fr");
    EXPECT_EQ(GetDatePeriodLabel(dpkQuarter, At(2024, 5, 2)), "2024 : Trimestre 2");
    EXPECT_EQ(GetDatePeriodLabel(dpkWeek, At(2024, 5, 2)), "2024 : Semaine 18");
}

TEST(DatePeriods, RangesGivePeriodsFromFirstToLast) {
    TThreadLanguageSwitch english("en");
    const std::vector<TDatePeriod> months = GetDatePeriods(dpkMonth, At(2024, 1, 15, 9), At(2024, 3, 3));
    EXPECT_EQ(Labels(months), (std::vector<std::string>{"2024-01", "2024-02", "2024-03"}));
    EXPECT_EQ(months[1].Key, "01/02/2024");
    EXPECT_EQ(Ms(months[1].Start), Ms(At(2024, 2, 1)));
    EXPECT_EQ(Ms(months[1].Last), Ms(At(2024, 2, 29, 23, 59, 59, 999)));

    // First after last in the same year: still that year; in an earlier year: nothing.
    EXPECT_EQ(Labels(GetDatePeriods(dpkYear, At(2024, 9, 1), At(2024, 2, 1))),
              (std::vector<std::string>{"Year 2024"}));
    EXPECT_TRUE(GetDatePeriods(dpkYear, At(2024, 9, 1), At(2023, 2, 1)).empty());

    // A range inside one week: the week of its Monday.
    const std::vector<TDatePeriod> week = GetDatePeriods(dpkWeek, At(2025, 1, 1), At(2025, 1, 4));
    EXPECT_EQ(Labels(week), (std::vector<std::string>{"2024 : Week 1"}));
    EXPECT_EQ(Ms(week[0].Start), Ms(At(2024, 12, 30)));

    // Equal ends: the last is taken 5 minutes later, so 10:57 brings in 11:00.
    const std::vector<TDatePeriod> hours =
        GetDatePeriods(dpkHour, At(2024, 6, 1, 10, 57), At(2024, 6, 1, 10, 57));
    EXPECT_EQ(Labels(hours), (std::vector<std::string>{"2024-06-01  10h", "2024-06-01  11h"}));
    EXPECT_EQ(hours[1].Key, "01/06/2024 11:00:00");

    // A quarter range starting in October; it ends with the quarter that holds the last date.
    EXPECT_EQ(Labels(GetDatePeriods(dpkQuarter, At(2024, 10, 20), At(2025, 3, 31))),
              (std::vector<std::string>{"2024 : Quarter 4", "2025 : Quarter 1"}));
    EXPECT_EQ(Labels(GetDatePeriods(dpkSemester, At(2024, 2, 1), At(2024, 6, 30))),
              (std::vector<std::string>{"2024: Semester 1"}));
    EXPECT_EQ(Labels(GetDatePeriods(dpkSemester, At(2024, 2, 1), At(2024, 12, 31, 23, 59, 59, 999))),
              (std::vector<std::string>{"2024: Semester 1", "2024: Semester 2"}));
    EXPECT_TRUE(GetDatePeriods(8, At(2024, 2, 1), At(2024, 3, 1)).empty());
}

// Every instant at a period edge lies in exactly one period of the range, for every kind.
TEST(DatePeriods, EveryInstantAtAnEdgeLiesInExactlyOnePeriod) {
    const TDateTime first = At(2023, 11, 20, 13, 30);
    const TDateTime last = At(2025, 2, 3, 8, 15);
    const std::vector<TDateTime> instants = {
        At(2024, 1, 1),                    // midnight, year start
        At(2023, 12, 31, 23, 59, 59, 999), // year end, last millisecond
        At(2024, 2, 29),                   // leap day
        At(2024, 2, 29, 23, 59, 59, 999),
        At(2024, 3, 31, 23, 59, 59, 999), // last millisecond of a quarter
        At(2024, 4, 1),
        At(2024, 6, 30, 12, 0), // afternoon of a semester's last day
        At(2024, 6, 30, 23, 59, 59, 999),
        At(2024, 7, 1),
        At(2024, 9, 30, 18, 45),
        At(2024, 10, 1),
        At(2024, 12, 29, 23, 59, 59, 999), // Sunday before an ISO week 1
        At(2024, 12, 30),                  // its Monday
        At(2024, 12, 31, 23, 59, 59, 999),
        At(2025, 1, 1),
        At(2024, 5, 5, 7, 59, 59, 999), // last millisecond of an hour
        At(2024, 5, 5, 8, 0),
    };
    for (uint8_t kind = dpkYear; kind <= dpkHour; ++kind) {
        if (kind == dpkHour) {
            continue; // too many periods over this range; checked below on a short range
        }
        const std::vector<TDatePeriod> periods = GetDatePeriods(kind, first, last);
        ASSERT_FALSE(periods.empty()) << int(kind);
        for (size_t i = 1; i < periods.size(); ++i) {
            EXPECT_EQ(Ms(periods[i].Start), Ms(periods[i - 1].Last) + 1) << int(kind) << " " << i;
        }
        for (TDateTime instant : instants) {
            int holders = 0;
            for (const TDatePeriod& p : periods) {
                holders += Ms(p.Start) <= Ms(instant) && Ms(instant) <= Ms(p.Last) ? 1 : 0;
            }
            EXPECT_EQ(holders, 1) << "kind " << int(kind) << " instant " << Ms(instant);
        }
    }
    const std::vector<TDatePeriod> hours =
        GetDatePeriods(dpkHour, At(2024, 5, 5, 6, 10), At(2024, 5, 5, 9, 0));
    ASSERT_EQ(hours.size(), 4U);
    EXPECT_EQ(Ms(hours[1].Last), Ms(At(2024, 5, 5, 7, 59, 59, 999)));
    EXPECT_EQ(Ms(hours[2].Start), Ms(At(2024, 5, 5, 8, 0)));
}

TEST(DatePeriods, AnswersAreTheItemModelsNumericClassesOwnedByTheCaller) {
    TThreadLanguageSwitch english("en");
    std::unique_ptr<TObjectCollection> answers =
        BuildDatePeriodAnswers(4, 17, dpkMonth, At(2024, 1, 15), At(2024, 3, 3));
    ASSERT_EQ(answers->Count(), 3);
    EXPECT_EQ(answers->KeyAt(0), "01/01/2024");
    EXPECT_EQ(answers->KeyAt(2), "01/03/2024");
    const auto* march = dynamic_cast<TAnalysisAnswerItem*>(answers->ObjectAt(2));
    ASSERT_NE(march, nullptr);
    EXPECT_TRUE(march->NumericClass);
    EXPECT_EQ(march->GetSourceAnswerIds(), TStringList{"4"});
    const auto* group = dynamic_cast<const TAnalysisAnswerGroupAttribute*>(
        march->Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->SID, "17");
    EXPECT_EQ(march->GetName(), "2024-03");
    EXPECT_EQ(Ms(march->LowerBound()), Ms(At(2024, 3, 1)));
    EXPECT_EQ(Ms(march->UpperBound()), Ms(At(2024, 3, 31, 23, 59, 59, 999)));
    for (int i = 0; i < answers->Count(); ++i) {
        std::unique_ptr<TModelObject> owned(answers->ObjectAt(i)); // the caller owns the answers
    }

    // Without a factory installed there are no answers to make.
    const TNumericClassAnswerFactory installed = SetNumericClassAnswerFactory(nullptr);
    EXPECT_THROW(BuildDatePeriodAnswers(4, 17, dpkMonth, At(2024, 1, 15), At(2024, 3, 3)), Exception);
    SetNumericClassAnswerFactory(installed);
}

} // namespace
} // namespace oxbrow
