/*
 * Checks how analysis filters accept, save, select and sort, and in what order they are strung
 * together for cross tabs and data views. The acceptance tests call Accepts directly on hand-made
 * statuses, without survey or campaign, so the filter's own settings decide the outcome. The save
 * test compares bytes in both directions. The sequence tests let a survey number its filters, then
 * look at which entries were added and in what order.
 */
#include "analysis/AnalysisFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "analysis/AnalysisFiltersSequence.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "respondents/RespondentStatus.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Survey.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnalysisItems.h"

namespace oxbrow {
namespace {

using namespace crosstabbytes;
using namespace streambytes;

// Completion and validity are set so that the default scope 1 lets the status through and the date
// bounds are left to decide.
std::unique_ptr<TRespondentStatus> MakeAnswered(const std::string& answerDate, const std::string& invitationDate) {
    auto status = std::make_unique<TRespondentStatus>(1);
    status->HasAnswered = true;
    status->Valid = true;
    status->AnswerDate = answerDate;
    status->InvitationDate = invitationDate;
    status->Invited = !invitationDate.empty();
    return status;
}


// Text order equals time order because the dates have a fixed width and start with the year. An
// "after" bound is strict, a "before" bound is not: an invitation at exactly 202001010000 fails
// InvitedAfter and passes InvitedBefore with that same value.
TEST(AnalysisFilterTest, DateBoundsAreComparedAsTexts) {
    const TObjectCollection none(0);
    TAnalysisFilter filter;
    filter.InvitedAfter = "202001010000";
    EXPECT_FALSE(filter.Accepts(nullptr, none, none, *MakeAnswered("202002010000", "202001010000"), false));
    EXPECT_TRUE(filter.Accepts(nullptr, none, none, *MakeAnswered("202002010000", "202001010001"), false));
    // Bounds add up, so the old one is lifted first; it would still refuse the invitation date
    // used below.
    filter.InvitedAfter = NoCompactDate;
    filter.InvitedBefore = "202001010000";
    EXPECT_TRUE(filter.Accepts(nullptr, none, none, *MakeAnswered("202002010000", "202001010000"), false));

    TAnalysisFilter answered;
    // Scope 1 would refuse a status that never answered whatever the bounds, so the widest scope
    // is needed to see what a missing date does.
    answered.Scope = 4;
    answered.AnsweredBefore = "202001010000";
    TRespondentStatus neverAnswered(2);
    EXPECT_TRUE(answered.Accepts(nullptr, none, none, neverAnswered, false));
    answered.AnsweredBefore = NoCompactDate;
    answered.AnsweredAfter = "202001010000";
    EXPECT_FALSE(answered.Accepts(nullptr, none, none, neverAnswered, false));
}

TEST(AnalysisFilterTest, ScopesAndValidity) {
    const TObjectCollection none(0);
    TRespondentStatus partial(3);
    partial.AnswerDate = "202001010000";
    partial.Valid = true;
    TAnalysisFilter filter;
    EXPECT_FALSE(filter.Accepts(nullptr, none, none, partial, false));
    filter.Scope = 2;
    EXPECT_TRUE(filter.Accepts(nullptr, none, none, partial, false));
    // A status with an answer date must also be valid. allStatuses lifts that test, while scope 2
    // still applies and is met by the answer date.
    partial.Valid = false;
    EXPECT_FALSE(filter.Accepts(nullptr, none, none, partial, false));
    EXPECT_TRUE(filter.Accepts(nullptr, none, none, partial, true));
}

TEST(AnalysisFilterTest, SaveFormAndOlderLayouts) {
    TAnalysisFilter filter;
    filter.Name = "Women";
    filter.Id = 4;
    filter.AllCampaigns = false;
    filter.CampaignIds().Add("12", nullptr);
    // Properties are written in alphabetical order, true as -1, false as 0 and text after a $. QC,
    // CC and DC are true even though their collections are empty.
    TBytes expected = Props({"A=1", "AAD=$189912300000", "ABD=$189912300000", "AC=0", "C=-1", "CC=-1", "D=0",
                             "DC=-1", "DF=0", "DY=0", "F=-1", "I=4", "IAD=$189912300000", "IBD=$189912300000",
                             "IQ=0", "N=$Women", "QC=-1"});
    // The bodies follow in the order C, QC, CC, DC: a count of 1 with the campaign id 12, then a
    // zero count for each of the three empty collections.
    for (const char* part : {"$1", "$12", "$0", "$0", "$0"}) {
        Str(expected, part);
    }
    expected = Cat({expected, WrittenEncoded(TFilter())});
    ASSERT_EQ(WrittenEncoded(filter), expected);
    TAnalysisFilter read;
    EXPECT_EQ(LoadEncoded(expected, read), 0);
    EXPECT_EQ(WrittenEncoded(read), expected);

    // Neither of these streams has A, so the scope comes from IP: true gives 2, absent gives 1. A
    // date missing from the stream ends up empty, not at the NoCompactDate a new filter starts
    // with.
    TAnalysisFilter old;
    EXPECT_EQ(LoadEncoded(Props({"IP=-1", "N=$Old"}), old), 0);
    EXPECT_EQ(old.Scope, 2);
    EXPECT_EQ(old.AnsweredAfter, "");
    TAnalysisFilter older;
    EXPECT_EQ(LoadEncoded(Props({"N=$Older"}), older), 0);
    EXPECT_EQ(older.Scope, 1);
}

TEST(AnalysisFilterTest, ASecondSelectionWithoutChangeKeepsTheFirst) {
    TSurvey survey;
    TAnalysisFilter filter;
    filter.SetSurvey(&survey);
    filter.SelectRespondents(nullptr, nullptr, false, false);
    const TObjectCollection* first = filter.Selection();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(filter.NeedsSelection);
    // NeedsSelection is now false, so this call must leave the stored collection in place. Code
    // that assigns a public setting such as Scope has to set the flag itself, or the old selection
    // stays in use.
    filter.SelectRespondents(nullptr, nullptr, false, false);
    EXPECT_EQ(filter.Selection(), first);
}

TEST(AnalysisFilterTest, ADynamicFilterListsTheRespondentFieldsItsConditionUses) {
    TAnalysisFilter filter;
    TObjectCollection& tokens = filter.Expression().Tokens();
    const auto field = [](int32_t number) {
        auto expression = std::make_unique<TAdressBookFieldExpression>();
        expression->FieldNumber = number;
        return expression.release();
    };
    const auto column = [](int32_t index) {
        auto expression = std::make_unique<TOneColumnViewExpression>();
        expression->I = index;
        return expression.release();
    };
    // The tokens mix both expression kinds with a bare "(" that has no object and must be passed
    // over. The indexes -1 are dropped and 0 is kept; the two zeros, from "e" and "f", both appear
    // in the result, so repeats are not merged.
    tokens.Add("a", field(3));
    tokens.Add("(", nullptr);
    tokens.Add("b", column(12));
    tokens.Add("c", field(-1));
    tokens.Add("d", column(-1));
    tokens.Add("e", column(0));
    tokens.Add("f", field(0));

    TStringList fields{"x"};
    filter.CollectAddressBookFields(&fields);
    EXPECT_EQ(fields, (TStringList{"x"})); // not dynamic
    filter.Dynamic = true;
    filter.CollectAddressBookFields(&fields);
    EXPECT_EQ(fields, (TStringList{"x", "3", "12", "0", "0"}));
    // The filter is dynamic and has matching tokens here, so a null list has to be tolerated even
    // when there are fields to report.
    filter.CollectAddressBookFields(nullptr);
}

TEST(AnalysisFilterTest, SortingCampaignsByKeyAndRefusingUnknownClasses) {
    TObjectCollection campaigns(0);
    for (const char* key : {"b", "A", "c"}) {
        campaigns.Add(key, nullptr);
    }
    // The field index 7 has no influence on campaigns; they are ordered by key alone.
    SortHasAnsweredRespStat(campaigns, "TCampaign", 7, -1);
    EXPECT_EQ(campaigns.KeyAt(0) + campaigns.KeyAt(1) + campaigns.KeyAt(2), "cbA");
    SortHasAnsweredRespStat(campaigns, "TCampaign", 0, 1);
    EXPECT_EQ(campaigns.KeyAt(0) + campaigns.KeyAt(1) + campaigns.KeyAt(2), "Abc");
    try {
        SortHasAnsweredRespStat(campaigns, "TPageItem", 0, 1);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown ClassName (TPageItem) in SortHasAnsweredRespStat");
    }
    // The refused call must leave the order from the previous sort as it was.
    EXPECT_EQ(campaigns.KeyAt(0), "A");

    // Statuses go to the status ordering: here by reminder count, the larger first.
    TRespondentStatus few(1), many(2);
    few.ReminderCount = 1;
    many.ReminderCount = 5;
    TObjectCollection statuses(0);
    statuses.Add("1", &few);
    statuses.Add("2", &many);
    // Field index 4 picks the reminder count. Direction 1 puts 5 ahead of 1, whereas the same
    // direction sorts campaign keys ascending.
    SortHasAnsweredRespStat(statuses, "TRespondentStatus", 4, 1);
    EXPECT_EQ(statuses.KeyAt(0), "2");
}

TEST(AnalysisFiltersSequenceTest, CrossTabSequences) {
    TSurvey survey;
    TAnalysisFilter& all = survey.CreateAnalysisFilter("All");
    TAnalysisFilter& women = survey.CreateAnalysisFilter("Women");
    survey.CurrentAnalysisFilterID = all.Id;
    TDynCrossTab crossTab;
    TDynCrossElement element;
    element.FilterId = women.Id;
    element.DynamicFilterId = 999;

    // With no explicit filter and a current id of -1, the survey's current filter comes first,
    // then the element's. The element's dynamic id 999 is looked up because dynamic is true, but
    // the survey has no such filter, so the count stays at 2.
    auto sequence = TAnalysisFiltersSequence::CreateForCrossTab(survey, crossTab, element, -1, -1, true, nullptr,
                                                                nullptr, nullptr);
    ASSERT_EQ(sequence->Count(), 2);
    EXPECT_EQ(sequence->ObjectAt(0), &all);
    EXPECT_EQ(sequence->ObjectAt(1), &women);
    EXPECT_FALSE(sequence->IsDisplayedOnly());

    // With the survey filter off and the element's id at -1, nothing is left to add; 999 is not
    // even looked up, as dynamic is false.
    crossTab.UseSurveyFilter = false;
    element.FilterId = -1;
    EXPECT_EQ(TAnalysisFiltersSequence::CreateForCrossTab(survey, crossTab, element, -1, -1, false, nullptr, nullptr,
                                                          nullptr)
                  ->Count(),
              0);
    women.DisplayedOnly = true;
    EXPECT_TRUE(TAnalysisFiltersSequence::CreateForFilter(&survey.AnalysisFilters(), women.Id)->IsDisplayedOnly());
}

TEST(AnalysisFiltersSequenceTest, DataViewSequences) {
    TSurvey survey;
    std::vector<int32_t> ids;
    for (const char* name : {"Dashboard", "View", "Element", "Visitor"}) {
        ids.push_back(survey.CreateAnalysisFilter(name).Id);
    }
    // The values fill the struct in declaration order: flag, dashboard, data view, element,
    // visitor. Reordering its int32_t fields would swap the ids here without a compile error.
    TDataViewFilterIds filters{true, ids[0], ids[1], ids[2], ids[3]};
    // Any model object will do as the extra one, since it is added without a look at its class.
    TModelObject* extra = &survey.AnalysisFilters();
    const auto keysOf = [&](const TDataViewFilterIds& given, TModelObject* object, bool withoutElement) {
        auto sequence = TAnalysisFiltersSequence::CreateForDataView(&survey.AnalysisFilters(), given, object,
                                                                    withoutElement);
        std::vector<std::string> keys;
        for (int i = 0; i < sequence->Count(); ++i) {
            keys.push_back(sequence->KeyAt(i));
        }
        return keys;
    };
    const auto key = [&](int n) { return std::to_string(ids[static_cast<size_t>(n)]); };
    EXPECT_EQ(keysOf(filters, extra, false), (std::vector<std::string>{key(0), key(1), key(2), key(3), "-1"}));
    // Leaving out the element also leaves out the visitor's filter, and a null extra object adds
    // no "-1" entry.
    EXPECT_EQ(keysOf(filters, nullptr, true), (std::vector<std::string>{key(0), key(1)}));
    // Without the dashboard's filter the visitor's goes too, although both ids are still set; 4242
    // finds nothing, so the data view's own filter remains alone.
    filters.UsesDashboardFilter = false;
    filters.ElementFilterId = 4242; // not a filter of the survey
    EXPECT_EQ(keysOf(filters, nullptr, false), (std::vector<std::string>{key(1)}));
}

} // namespace
} // namespace oxbrow
