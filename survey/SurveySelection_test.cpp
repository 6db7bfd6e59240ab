#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisFiltersSequence.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "items/AnswerItems.h"
#include "items/QuestionFamilies.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// Two campaigns (501: statuses 1 to 12; 502: statuses 1 and 2), every status usable. Statuses 1
// to 10 of 501 and both of 502 have answered; statuses 3, 4 and 11 of 501 were invited late; the
// respondents of 501 were shown question 77 when their id is odd.
class SurveySelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddCampaign(501, 12);
        AddCampaign(502, 2);
        answered = &survey.CreateAnalysisFilter("answered");   // id 0, scope 1
        late = &survey.CreateAnalysisFilter("invited late");   // id 1
        late->Scope = 4;
        late->InvitedAfter = "202006010000";
        late->NeedsSelection = true;
    }

    void AddCampaign(int32_t id, int32_t count) {
        auto campaign = std::make_unique<TCampaign>();
        auto* statuses = new TCampaignStatuses;
        for (int32_t s = 1; s <= count; ++s) {
            auto status = std::make_shared<TRespondentStatus>(s);
            status->CampaignID = id;
            status->UsableInAnalysis = true;
            status->Valid = true;
            status->HasAnswered = s <= 10;
            status->AnswerDate = s <= 10 ? "202007010000" : "";
            status->Invited = true;
            status->InvitationDate = id == 501 && (s == 3 || s == 4 || s == 11) ? "202006020000" : "202005010000";
            if (s % 2 == 1) {
                status->AnsweredQuestions = {"77"};
            }
            statuses->AddStatus(IntToStr(s), status);
        }
        campaign->SetRespondentStatuses(statuses, true);
        survey.Campaigns().Add(IntToStr(id), campaign.release());
    }

    static std::vector<std::string> Keys(const TObjectCollection& list) {
        std::vector<std::string> keys;
        for (int i = 0; i < list.Count(); ++i) {
            keys.push_back(list.KeyAt(i));
        }
        return keys;
    }

    static std::vector<std::string> Keys(const TCampaignRSArray& set) {
        std::vector<std::string> keys;
        for (int n = 0;; ++n) {
            const auto* status = static_cast<const TRespondentStatus*>(set.GetByFlatIndex(n));
            if (status == nullptr) {
                return keys;
            }
            keys.push_back(IntToStr(status->CampaignID) + "_" + status->GetIDText());
        }
    }

    TSurvey survey;
    TAnalysisFilter* answered = nullptr;
    TAnalysisFilter* late = nullptr;
};

TEST_F(SurveySelectionTest, TheRespondentsOfEveryFilterOfTheSequence) {
    TAnalysisFiltersSequence sequence(&survey.AnalysisFilters());
    sequence.AddById(0);
    sequence.AddById(1);
    EXPECT_EQ(Keys(*survey.SelectRespondentArray(sequence, -1, nullptr)),
              (std::vector<std::string>{"501_3", "501_4"}));
    EXPECT_EQ(answered->Selection()->Count(), 12);
    EXPECT_EQ(late->Selection()->Count(), 3);

    const std::unique_ptr<TObjectCollection> keyed = survey.SelectRespondents(sequence, -1, nullptr);
    EXPECT_EQ(Keys(*keyed), (std::vector<std::string>{"501_3", "501_4"}));
    EXPECT_TRUE(keyed->HasIndex());
    EXPECT_FALSE(answered->Selection()->HasIndex()); // the index built for the test is dropped

    // Unknown ids are passed over; the extra filter joins under "-1".
    TAnalysisFilter extra;
    extra.SetSurvey(&survey);
    extra.Scope = 4;
    extra.InvitedBefore = "202005010000";
    EXPECT_EQ(Keys(*survey.SelectRespondentsByFilterIDs({0, 9}, -1, &extra, nullptr)),
              (std::vector<std::string>{"501_1", "501_2", "501_5", "501_6", "501_7", "501_8", "501_9", "501_10",
                                        "502_1", "502_2"}));
}

TEST_F(SurveySelectionTest, NoSelectionAtAllMeansEveryone) {
    TAnalysisFiltersSequence empty(&survey.AnalysisFilters());
    EXPECT_EQ(survey.SelectRespondentArray(empty, -1, nullptr)->GetTotalCount(), 14);
    EXPECT_EQ(survey.SelectRespondents(empty, -1, nullptr)->Count(), 14);
    // Objects that are no analysis filters select nothing.
    TOptionButtonItem other;
    empty.AddObject(&other, -1);
    EXPECT_EQ(survey.SelectRespondentArray(empty, -1, nullptr)->GetTotalCount(), 14);
}

// Enough statuses for the reading to be shared out over threads (a thread's range reaching from
// one campaign's collection into the next): the set still groups them by their own campaign id in
// the order they are met, a run of one campaign after another.
TEST(SurveySelection, EveryoneOfManyStatusesGroupedByCampaignInOrder) {
    TSurvey survey;
    constexpr int32_t Count = 70000;
    TCampaignStatuses* statuses = nullptr;
    for (int32_t s = 1; s <= Count; ++s) {
        // Two campaigns' collections: statuses 1 to 30000, then the others.
        if (s == 1 || s == 30001) {
            auto campaign = std::make_unique<TCampaign>();
            statuses = new TCampaignStatuses;
            campaign->SetRespondentStatuses(statuses, true);
            survey.Campaigns().Add(s == 1 ? "1" : "2", campaign.release());
        }
        auto status = std::make_shared<TRespondentStatus>(Count - s);
        // Runs of campaigns 8, 3 and 8 again, then single statuses of 5 among those of 3.
        status->CampaignID = s <= 30000 ? 8 : s <= 50000 ? 3 : s <= 60000 ? 8 : s % 2 == 0 ? 5 : 3;
        statuses->AddStatus(IntToStr(s), status);
    }

    TAnalysisFiltersSequence empty(&survey.AnalysisFilters());
    const std::unique_ptr<TCampaignRSArray> all = survey.SelectRespondentArray(empty, -1, nullptr);
    const TObjectArray& index = all->CampaignIndex();
    ASSERT_EQ(index.Count(), 3);
    EXPECT_EQ(index.GetKey(0), 8);
    EXPECT_EQ(index.GetKey(1), 3);
    EXPECT_EQ(index.GetKey(2), 5);
    const auto* eight = static_cast<const TObjectArray*>(index.GetObject(0));
    const auto* three = static_cast<const TObjectArray*>(index.GetObject(1));
    const auto* five = static_cast<const TObjectArray*>(index.GetObject(2));
    EXPECT_EQ(eight->Count(), 40000);
    EXPECT_EQ(three->Count(), 25000);
    EXPECT_EQ(five->Count(), 5000);
    // Entries in the order met, each keyed by its status's id.
    const std::vector<TRespondentStatus*> met = survey.GetAllRespondentStatuses();
    EXPECT_EQ(eight->GetObject(30000), met[50000]);
    EXPECT_EQ(eight->GetKey(30000), Count - 50001);
    EXPECT_EQ(three->GetObject(20001), met[60002]);
    EXPECT_EQ(five->GetObject(4999), met[69999]);
    EXPECT_EQ(five->GetKey(4999), 0);
}

TEST_F(SurveySelectionTest, HeldSelectionOfEveryoneIsMadeOnceAndDroppedByTheLastRelease) {
    TAnalysisFiltersSequence empty(&survey.AnalysisFilters());
    const auto addStatus = [this](int32_t id) {
        auto* campaign = dynamic_cast<TCampaign*>(survey.Campaigns().FindByKey("502"));
        auto status = std::make_shared<TRespondentStatus>(id);
        status->CampaignID = 502;
        campaign->RespondentStatuses()->AddStatus(IntToStr(id), status);
    };
    survey.HoldAllStatusesSelection(true);
    survey.HoldAllStatusesSelection(true);
    const std::unique_ptr<TCampaignRSArray> first = survey.SelectRespondentArray(empty, -1, nullptr);
    addStatus(3);
    // Held: copies of the set made first, each a set of its own.
    const std::unique_ptr<TCampaignRSArray> second = survey.SelectRespondentArray(empty, -1, nullptr);
    EXPECT_EQ(second->GetTotalCount(), 14);
    EXPECT_NE(first.get(), second.get());
    survey.HoldAllStatusesSelection(false);
    EXPECT_EQ(survey.SelectRespondentArray(empty, -1, nullptr)->GetTotalCount(), 14);
    survey.HoldAllStatusesSelection(false);
    EXPECT_EQ(survey.SelectRespondentArray(empty, -1, nullptr)->GetTotalCount(), 15);
    // A filter's selection is never taken from the held set.
    survey.HoldAllStatusesSelection(true);
    TAnalysisFiltersSequence answeredOnly(&survey.AnalysisFilters());
    answeredOnly.AddById(0);
    EXPECT_EQ(survey.SelectRespondentArray(answeredOnly, -1, nullptr)->GetTotalCount(), 12);
    survey.HoldAllStatusesSelection(false);
}

TEST_F(SurveySelectionTest, UnseenQuestionsLeaveRespondentsOutWhenAFilterAsks) {
    TAnalysisFiltersSequence sequence(&survey.AnalysisFilters());
    sequence.AddById(1);
    const std::unique_ptr<TQuestionItem> owned = NewTestQuestion(77);
    TQuestionItem* shown = owned.get();
    // Without DF the question is not looked at.
    EXPECT_EQ(survey.SelectRespondentArray(sequence, 77, shown)->GetTotalCount(), 3);

    late->DisplayedOnly = true;
    EXPECT_EQ(Keys(*survey.SelectRespondentArray(sequence, 77, shown)),
              (std::vector<std::string>{"501_3", "501_11"}));
    EXPECT_EQ(Keys(*survey.SelectRespondents(sequence, 77, shown)),
              (std::vector<std::string>{"501_3", "501_11"}));
    // A question that is not rendered never excludes anyone; neither does an id the survey lacks.
    TComputedNumericQuestionItem computed;
    computed.SetQuestionId(78);
    EXPECT_EQ(survey.SelectRespondentArray(sequence, 78, &computed)->GetTotalCount(), 3);
    EXPECT_EQ(survey.SelectRespondentArray(sequence, 77, nullptr)->GetTotalCount(), 3);
    // An analysis question counts as shown when one of its sources was.
    const std::unique_ptr<TQuestionItem> unseen = NewTestQuestion(70);
    EXPECT_EQ(survey.SelectRespondentArray(sequence, 90, NewTestVariable(90, "", {unseen.get()}).get())
                  ->GetTotalCount(),
              0);
    EXPECT_EQ(
        survey.SelectRespondentArray(sequence, 90, NewTestVariable(90, "", {unseen.get(), shown}).get())
            ->GetTotalCount(),
        2);
}

// A rendered question that counts how often the shown-only check looks at it.
class TCountedQuestion : public TQuestionItem {
public:
    bool IsRendered() const override {
        ++Looks;
        return true;
    }
    mutable int Looks = 0;
};

TEST_F(SurveySelectionTest, SharedAndCircularSourcesAreLookedAtOnce) {
    TAnalysisFiltersSequence sequence(&survey.AnalysisFilters());
    sequence.AddById(1);
    late->DisplayedOnly = true;
    TCountedQuestion unseen;
    unseen.SetQuestionId(70);
    // Twenty analysis questions, each over the next one twice; the last over the unseen question.
    std::vector<std::unique_ptr<TAnalysisQuestionItem>> chain;
    chain.push_back(NewTestVariable(119, "", {&unseen}));
    for (int32_t id = 118; id >= 100; --id) {
        TDrawingItem* next = chain.back().get();
        chain.push_back(NewTestVariable(id, "", {next, next}));
    }
    EXPECT_EQ(survey.SelectRespondentArray(sequence, 100, chain.back().get())->GetTotalCount(), 0);
    ASSERT_EQ(unseen.Looks, 3); // once for each respondent of the filter
    // An analysis question over itself and a question that was shown.
    const std::unique_ptr<TQuestionItem> shown = NewTestQuestion(77);
    TAnalysisQuestionItem& looping = *chain.front();
    LinkTestSources(looping, {&looping, &looping, shown.get()});
    EXPECT_EQ(survey.SelectRespondentArray(sequence, 100, chain.back().get())->GetTotalCount(), 2);
}

TEST_F(SurveySelectionTest, CrossTabPopulations) {
    survey.CurrentAnalysisFilterID = 1;
    EXPECT_EQ(survey.CountCrossTabRespondents(nullptr, nullptr, nullptr, -1, false, -1), 3);

    TDynCrossTab table;
    table.Crossed = false;
    EXPECT_EQ(survey.CountCrossTabRespondents(&table, nullptr, nullptr, -1, false, -1), 3);
    EXPECT_EQ(survey.CountCrossTabRespondents(&table, nullptr, nullptr, -1, false, 0), 12);
    table.UseSurveyFilter = false;
    EXPECT_EQ(survey.CountCrossTabRespondents(&table, nullptr, nullptr, -1, false, 1), 14);
    table.FilterId = 0;
    EXPECT_EQ(survey.CountCrossTabRespondents(&table, nullptr, nullptr, 1, true, -1), 12); // no dynamic filter

    // Crossed, the survey filter counting unseen answers as empty: the respondents that both
    // the rows and the columns hold.
    table.Crossed = true;
    table.UseSurveyFilter = true;
    table.FilterId = -1;
    late->DisplayedOnly = true;
    auto* row = static_cast<TDynCrossElement*>(table.XAxis().AddChild(std::make_unique<TDynCrossElement>()));
    auto* column = static_cast<TDynCrossElement*>(table.YAxis().AddChild(std::make_unique<TDynCrossElement>()));
    auto statusOf = [&](int32_t campaign, int32_t id) {
        return static_cast<TCampaign*>(survey.Campaigns().FindByKey(IntToStr(campaign)))
            ->RespondentStatuses()
            ->FindStatus(IntToStr(id))
            .get();
    };
    auto rows = std::make_unique<TCampaignRSArray>(10, false, false);
    for (int32_t id : {1, 2, 3}) {
        rows->Add(501, id, false, statusOf(501, id));
    }
    auto columns = std::make_unique<TCampaignRSArray>(10, false, false);
    for (int32_t id : {3, 2, 9}) {
        columns->Add(501, id, false, statusOf(501, id));
    }
    row->SetRespondents(std::move(rows));
    EXPECT_EQ(survey.CountCrossTabRespondents(&table, nullptr, nullptr, -1, false, -1), 3); // no columns: rows
    column->SetRespondents(std::move(columns));
    EXPECT_EQ(survey.CountCrossTabRespondents(&table, nullptr, nullptr, -1, false, -1), 2);
    // With an element, its own sequence.
    row->FilterId = 0;
    EXPECT_EQ(survey.CountCrossTabRespondents(&table, row, nullptr, -1, false, -1), 2);
    late->DisplayedOnly = false;
    EXPECT_EQ(survey.CountCrossTabRespondents(&table, nullptr, nullptr, -1, false, -1), 3);
}

TEST_F(SurveySelectionTest, CrossTabsSelectThroughTheSurvey) {
    TDynCrossTab table;
    table.SetSurvey(&survey);
    table.UseSurveyFilter = false;
    auto* row = static_cast<TDynCrossElement*>(
        table.XAxis().AddChild(std::make_unique<TDynCrossElement>(NewTestVariable(5, ""))));
    row->FilterId = 1;
    table.FilterId = 0;
    table.SelectRespondents(TCrossTabSelection{});
    EXPECT_EQ(Keys(*row->Respondents()), (std::vector<std::string>{"501_3", "501_4"}));
    EXPECT_EQ(table.Population, 12);

    TAnalysisFilterFlags flags;
    ASSERT_TRUE(survey.FindCurrentAnalysisFilter(flags)); // AF 0: the first filter's id
    EXPECT_EQ(flags.Scope, 1);
    survey.CurrentAnalysisFilterID = 1;
    ASSERT_TRUE(survey.FindCurrentAnalysisFilter(flags));
    EXPECT_EQ(flags.Scope, 4);
    survey.CurrentAnalysisFilterID = 5;
    EXPECT_FALSE(survey.FindCurrentAnalysisFilter(flags));
    EXPECT_FALSE(survey.FindAnalysisFilter(7, flags));
    EXPECT_EQ(survey.FindCampaign(502), survey.Campaigns().ObjectAt(1));
    EXPECT_EQ(survey.GetAllRespondentStatuses().size(), 14u);
}

} // namespace
} // namespace oxbrow
