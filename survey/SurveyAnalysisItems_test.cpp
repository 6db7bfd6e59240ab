/*
 * Tests the analysis items of a survey from the outside: a survey is filled with questions,
 * campaigns and respondent statuses, the results are computed, and the children of the analysis
 * question are read back by name, order and id. AnalysisResultsTest builds the shared survey;
 * respondents and items can be added in either order, as the computing looks at them when it runs.
 * A computed item is no longer dirty, so a test that computes the same item twice sets
 * ResultsDirty in between. A last test, apart from these, follows how quota criteria give a
 * respondent a weight.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/DateTime.h"
#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "items/DerivedDataQuestions.h"
#include "items/InputAnswerItems.h"
#include "items/ItemSupport.h"
#include "items/LaterQuestions.h"
#include "items/QuestionFamilies.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "styling/AnalysisAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {
namespace {

// Kinds 2, 24 and 99 have no case and give an empty text, while 8 is a date kind without a date
// and gives "-". Kind 1 gives "-" although an invitation date is stored, because Invited is false.
TEST(SurveyAnalysisItemsTest, DerivedDataValuesByKind) {
    TSurvey survey;
    TCampaign campaign;
    campaign.Settings.ID = 44;
    TRespondentStatus status(7);
    status.AnswerDate = "202401161010";
    status.UserAgent = "Agent\r\nTwo";
    status.Invited = false;
    status.InvitationDate = "202401151230";
    status.CurrentPage = 0;

    struct TCase {
        int Kind;
        std::string Expected;
    };
    const TCase cases[] = {
        {3, "16/01/2024 10:10:00"}, {12, "44_7"},  {18, "AgentTwo"}, {1, "-"},
        {8, "-"},                   {15, ThreadTextA(64)}, {2, ""},  {24, ""}, {99, ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(survey.GetDerivedDataValue(c.Kind, campaign, status), c.Expected) << "kind " << c.Kind;
    }
    // With a schedule and no invitation date, the scheduled date is shown, whatever Invited says;
    // it is still false here.
    status.InvitationScheduled = true;
    status.InvitationDate.clear();
    status.ScheduledDate = "202402011200";
    EXPECT_EQ(survey.GetDerivedDataValue(1, campaign, status), "01/02/2024 12:00:00");
    status.CurrentPage = -1;
    EXPECT_EQ(survey.GetDerivedDataValue(15, campaign, status), "");
}

// The respondent's two signed links, from the account, survey, campaign and status ids under the
// campaign's base address; "Not applicable" without an address or with AUT 1 and AUM 1 or 2.
TEST(SurveyAnalysisItemsTest, DerivedDataLinksOfTheRespondent) {
    TSurvey survey;
    survey.IDUA = 5;
    survey.ID = 6;
    TCampaign campaign;
    campaign.Settings.ID = 44;
    TRespondentStatus status(7);
    const auto startsWith = [](const std::string& text, const std::string& start) {
        return text.compare(0, start.size(), start) == 0;
    };
    // Were this text empty, the comparisons below would also pass for a value left unset.
    ASSERT_FALSE(ThreadTextA(33).empty());
    EXPECT_EQ(survey.GetDerivedDataValue(16, campaign, status), ThreadTextA(33));
    EXPECT_EQ(survey.GetDerivedDataValue(17, campaign, status), ThreadTextA(33));
    campaign.Settings.BaseUrl = "https://s.example";
    const std::string survey16 = survey.GetDerivedDataValue(16, campaign, status);
    const std::string print17 = survey.GetDerivedDataValue(17, campaign, status);
    EXPECT_TRUE(startsWith(survey16, "https://s.example/SF?P=5z6z44z7z-1z")) << survey16;
    EXPECT_TRUE(startsWith(print17, "https://s.example/P?P=5z6z44z7z-1z")) << print17;
    // The end of the link is not fixed here, just its length: ten characters follow the ids.
    EXPECT_EQ(survey16.size(), std::string("https://s.example/SF?P=5z6z44z7z-1z").size() + 10);
    campaign.Settings.AUT = 1;
    campaign.Settings.AUM = 3;
    EXPECT_EQ(survey.GetDerivedDataValue(16, campaign, status), survey16);
    for (uint8_t mode : {1, 2}) {
        campaign.Settings.AUM = mode;
        EXPECT_EQ(survey.GetDerivedDataValue(16, campaign, status), ThreadTextA(33));
        EXPECT_EQ(survey.GetDerivedDataValue(17, campaign, status), ThreadTextA(33));
    }
}

// A survey with one campaign (id 9) whose respondents gave the texts listed (an empty text: no
// answer) to the open question 40 (answer 41), kept in NG.
class AnalysisResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto open = std::make_unique<TOpenQuestionItem>();
        open->SetQuestionId(40);
        for (int i = 0; i < open->ChildCount(); ++i) {
            if (auto* box = dynamic_cast<TTextBoxItem*>(open->GetChild(i))) {
                box->SetAnswerId(41);
            }
        }
        // Taken before release() hands the question over; the survey's collection holds it from
        // then on, so the pointer is good as long as that entry stays.
        source = open.get();
        survey.QuestionsNG().Add("40", open.release());
        // The survey numbers on from these: the next question becomes 101 and the next answer 501,
        // as the merge test checks.
        survey.MQ = 100;
        survey.MA = 500;
    }

    // Respondents are numbered from 1 in the order of the texts, also those without an answer, so
    // three empty texts give three statuses without a value. Tests over a date question pass its
    // ids, 50 and 51.
    void AddRespondents(const std::vector<std::string>& texts, int32_t questionId = 40, int32_t answerId = 41) {
        auto campaign = std::make_unique<TCampaign>();
        campaign->Settings.ID = 9;
        auto* statuses = new TCampaignStatuses;
        int32_t id = 0;
        for (const std::string& text : texts) {
            auto status = std::make_shared<TRespondentStatus>(++id);
            status->CampaignID = 9;
            if (!text.empty()) {
                SetOpenAnswer(*status, questionId, answerId, text);
            }
            statuses->AddStatus(IntToStr(id), status);
        }
        campaign->SetRespondentStatuses(statuses, true);
        survey.Campaigns().Add("9", campaign.release());
    }

    // An analysis question over the source, kept in ND.
    TAnalysisQuestionItem& AddAnalysisItem(TDrawingItem& over) {
        std::unique_ptr<TAnalysisQuestionItem> item = TAnalysisQuestionItem::CreateFromQuestion(over);
        item->SetQuestionId(70 + survey.AnalysisItems().Count());
        TAnalysisQuestionItem& held = *item;
        survey.AnalysisItems().Add(IntToStr(held.GetQuestionId()), item.release());
        return held;
    }

    // Leaves out children of other classes, such as the box's answer copied from the source
    // question, and keeps the child order.
    static std::vector<std::string> ResultNames(const TDrawingItem& item) {
        std::vector<std::string> names;
        for (int i = 0; i < item.ChildCount(); ++i) {
            if (IsItemOfClass(item.GetChild(i), "TAnalysisAnswerResultItem")) {
                names.push_back(item.GetChild(i)->GetName());
            }
        }
        return names;
    }

    TSurvey survey;
    TOpenQuestionItem* source = nullptr;
};

// Six respondents leave two new results. The second "a" is a repeat, "b\r\n" loses its line break,
// "" is no answer, "c" lies in the group and a lone marker character counts as empty.
TEST_F(AnalysisResultsTest, OneResultPerDistinctValueLeavingOutGroupedOnesAndOnlyWhenToRebuild) {
    AddRespondents({"a", "b\r\n", "a", "", "c", std::string(1, '\x07')});
    TAnalysisQuestionItem& item = AddAnalysisItem(*source);
    // A user's group of the value "c" stays and keeps "c" from a result of its own.
    item.AddChild(TAnalysisAnswerResultItem::CreateForCodeWithAnswers(0, "C group", {"c"}).release());
    // This result groups no value, so the rebuild drops it, while the group above it stays.
    item.AddChild(TAnalysisAnswerResultItem::CreateForCode(0, "stale").release());

    // Not marked dirty, so nothing may change: even the stale result stays.
    item.ResultsDirty = false;
    survey.ComputeAnalysisItem(item, nullptr, nullptr);
    EXPECT_EQ(ResultNames(item), (std::vector<std::string>{"C group", "stale"}));

    item.ResultsDirty = true;
    survey.ComputeAnalysisItem(item, nullptr, nullptr);
    EXPECT_EQ(ResultNames(item), (std::vector<std::string>{"C group", "a", "b"}));
    EXPECT_FALSE(item.ResultsDirty);

    // The whole run recomputes ND, announcing and stepping once per item.
    std::vector<int> announced;
    int steps = 0;
    bool finished = false;
    // Marked again, since the run above cleared the flag. With ndOnly true the total is the one
    // item, and step(1, 0) brings the sum to 1.
    item.ResultsDirty = true;
    survey.ComputeAnalysisItems(
        true, [&] { finished = true; },
        [&](const std::string&, const std::string&, int total) { announced.push_back(total); },
        [&](int a, int b) { steps += a + b; });
    EXPECT_EQ(announced, std::vector<int>{1});
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(ResultNames(item), (std::vector<std::string>{"C group", "a", "b"}));
}

// The respondents gave no answer, yet each counts: derived data comes from the status, not from
// answers. Campaign 9 and status 1 give "9_1".
TEST_F(AnalysisResultsTest, DerivedDataKind12GivesOneResultPerRespondent) {
    AddRespondents({"", "", ""});
    std::unique_ptr<TDiffDataQuestionItem> derived = TDiffDataQuestionItem::CreateForKind(12);
    derived->SetQuestionId(60);
    TAnalysisQuestionItem& item = AddAnalysisItem(*derived);
    // The flag is not set here, so the expected results also show that a new item starts out
    // dirty.
    survey.ComputeAnalysisItem(item, nullptr, nullptr);
    EXPECT_EQ(ResultNames(item), (std::vector<std::string>{"9_1", "9_2", "9_3"}));
}

// Answers fall in 2019, 2020 and 2022, classes cover 2020 and 2021. Year 2019 goes in front and
// Year 2022 at the end; the 2020 answer needs no new period and the respondent without an answer
// adds none.
TEST_F(AnalysisResultsTest, DatePeriodsAreAddedBeforeAndAfterTheClasses) {
    auto date = std::make_unique<TOpenDateQuestionItem>();
    date->SetQuestionId(50);
    TAnalysisQuestionItem& item = AddAnalysisItem(*date);
    AddNewAttribute<TAnalysisClassAttribute>(item, uint8_t{1}); // classes by period, CP 0: years
    // Each class ends one millisecond before the next begins, the form in which the computing
    // expects upper bounds when it looks for the period after them.
    item.AddChild(TAnalysisAnswerItem::CreateNumericClass(0, "70", "Year 2020", EncodeDate(2020, 1, 1),
                                                          EncodeDate(2021, 1, 1) - 1.0 / 86400000)
                      .release());
    item.AddChild(TAnalysisAnswerItem::CreateNumericClass(0, "70", "Year 2021", EncodeDate(2021, 1, 1),
                                                          EncodeDate(2022, 1, 1) - 1.0 / 86400000)
                      .release());
    AddRespondents({"201905010000", "202003010000", "", "202206010000"}, 50, 51);

    survey.ComputeAnalysisItem(item, nullptr, nullptr);
    // The date box's answer stays where it was, after the periods put in front.
    std::vector<std::string> names;
    // All children are listed, not just the results, since the periods are added as class answers
    // and their place among the others is what counts.
    for (int i = 0; i < item.ChildCount(); ++i) {
        names.push_back(item.GetChild(i)->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Year 2019", "", "Year 2020", "Year 2021", "Year 2022"}));
    const auto& before = dynamic_cast<const TAnalysisAnswerItem&>(*item.GetChild(0));
    const auto& after = dynamic_cast<const TAnalysisAnswerItem&>(*item.GetChild(4));
    EXPECT_TRUE(before.IsNumericClass());
    EXPECT_EQ(before.LowerBound(), EncodeDate(2019, 1, 1));
    EXPECT_EQ(after.LowerBound(), EncodeDate(2022, 1, 1));
    EXPECT_GT(before.GetAnswerId(), 500); // numbered by the survey
    EXPECT_NE(before.GetAnswerId(), after.GetAnswerId());
    // Each period stands for the date box's answer, the question's last answer that is no class.
    const auto& dateBox = dynamic_cast<const TAnswerItem&>(*item.GetChild(1));
    EXPECT_EQ(before.GetSourceAnswerIds(), TStringList{IntToStr(dateBox.GetAnswerId())});
}

// Day periods run from the first answer date to the last while they are few; one mistyped year
// far off adds the periods where dates fall, not every day in between (365,245 of them).
TEST_F(AnalysisResultsTest, AFarOffDateAddsItsOwnPeriodOnly) {
    // The first case spans three days and also gets 13 March, on which no date falls. In the
    // second, 1024 instead of 2024 stretches the range over a thousand years: 13 March is left
    // out, and the two answers of 14 March share one period.
    const struct {
        std::vector<std::string> Dates;
        std::vector<std::string> Periods;
    } cases[] = {
        {{"202403140900", "202403120800"}, {"2024-03-12", "2024-03-13", "2024-03-14"}},
        {{"202403140900", "102403120800", "202403120800", "202403141000"},
         {"1024-03-12", "2024-03-12", "2024-03-14"}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so the items and campaigns of the case before are taken out
        // and its respondents do not count in this one.
        survey.AnalysisItems().Clear();
        survey.Campaigns().Clear();
        auto date = std::make_unique<TOpenDateQuestionItem>();
        date->SetQuestionId(50);
        TAnalysisQuestionItem& item = AddAnalysisItem(*date);
        AddNewAttribute<TAnalysisClassAttribute>(item, uint8_t{1});
        // The attribute was created with its first field alone; CP 5 gives periods of one day, as
        // the expected labels show.
        dynamic_cast<TAnalysisClassAttribute&>(*item.Attributes().FindAttribute("TAnalysisClassAttribute")).CP = 5;
        AddRespondents(c.Dates, 50, 51);
        survey.ComputeAnalysisItem(item, nullptr, nullptr);
        std::vector<std::string> names;
        for (int i = 0; i < item.ChildCount(); ++i)
            if (dynamic_cast<const TAnalysisAnswerItem*>(item.GetChild(i)) != nullptr &&
                dynamic_cast<const TAnalysisAnswerItem&>(*item.GetChild(i)).IsNumericClass())
                names.push_back(item.GetChild(i)->GetName());
        EXPECT_EQ(names, c.Periods);
    }
}

// The outer question gets one source after another, and each time the newest decides. First it is
// the inner analysis question, which passes on its address book field 14; then derived data, a
// computed variable and a survey question.
TEST_F(AnalysisResultsTest, SourceKindFollowsTheLastSource) {
    auto ab = std::make_unique<TABQuestionItem>();
    FindAttr<TABFieldAttribute>(*ab, "TABFieldAttribute")->AB = 14;
    std::unique_ptr<TDiffDataQuestionItem> derived = TDiffDataQuestionItem::CreateForKind(7);
    TComputedVariableQuestionItem computed;

    TAnalysisQuestionItem inner;
    inner.Sources.Add("1", ab.get());
    TAnalysisQuestionItem outer;
    outer.Sources.Add("2", source);
    outer.Sources.Add("3", &inner);

    TSurvey::TAnalysisSourceKind kind = TSurvey::GetSourceKind(outer);
    EXPECT_EQ(kind.AddressBookField, 14);
    EXPECT_EQ(kind.DerivedDataKind, 255);
    EXPECT_EQ(kind.QuestionId, "-1");
    outer.Sources.Add("4", derived.get());
    kind = TSurvey::GetSourceKind(outer);
    EXPECT_EQ(kind.DerivedDataKind, 7);
    EXPECT_EQ(kind.AddressBookField, 255);
    outer.Sources.Add("5", &computed);
    kind = TSurvey::GetSourceKind(outer);
    EXPECT_EQ(kind.DerivedDataKind, 255);
    EXPECT_EQ(kind.QuestionId, "-1");
    // Question 40 is now in the list twice under different keys; the result is the question's id,
    // not the key 6.
    outer.Sources.Add("6", source);
    EXPECT_EQ(TSurvey::GetSourceKind(outer).QuestionId, "40");
    EXPECT_EQ(TSurvey::GetSourceKind(*source).QuestionId, "-1"); // no analysis item
}

TEST_F(AnalysisResultsTest, SourcesThatNameEachOtherInStoredDataEnd) {
    AddRespondents({"a"});
    // first: the open question, then second; second: first. Only the open question decides.
    TAnalysisQuestionItem first, second;
    first.Sources.Add("40", source);
    first.Sources.Add("71", &second);
    second.Sources.Add("70", &first);
    // From first, second leads back to first, which was visited, so the walk returns to question
    // 40. From second, the way goes through first, whose last source is second again, and then to
    // 40.
    EXPECT_EQ(TSurvey::GetSourceKind(first).QuestionId, "40");
    EXPECT_EQ(TSurvey::GetSourceKind(second).QuestionId, "40");
    // An item over itself has no source, no capability of one, and no results to compute.
    TAnalysisQuestionItem& looping = AddAnalysisItem(*source);
    looping.Sources.Clear();
    looping.Sources.Add(looping.GetQuestionIdText(), &looping);
    EXPECT_EQ(TSurvey::GetSourceKind(looping).QuestionId, "-1");
    EXPECT_FALSE(looping.IsOpen());
    EXPECT_FALSE(looping.IsNumeric());
    // Marked dirty so that the empty result comes from the item not being open, not from a cleared
    // flag.
    looping.ResultsDirty = true;
    survey.ComputeAnalysisItem(looping, nullptr, nullptr);
    EXPECT_TRUE(ResultNames(looping).empty());
}

// Field 1 reads the first name. The respondents have no answers, which does not matter for address
// book values. Under campaign type 1 both names turn into the same text, so two results become
// one.
TEST_F(AnalysisResultsTest, AddressBookValuesAreMaskedInAnonymousCampaigns) {
    auto ab = std::make_unique<TABQuestionItem>();
    FindAttr<TABFieldAttribute>(*ab, "TABFieldAttribute")->AB = 1;
    TAnalysisQuestionItem& item = AddAnalysisItem(*ab);
    AddRespondents({"", ""});
    auto* campaign = dynamic_cast<TCampaign*>(survey.Campaigns().ObjectAt(0));
    auto statuses = campaign->GetRespondentStatuses();
    dynamic_cast<TRespondentStatus*>(statuses->ObjectAt(0))->Respondent().FirstName = "Ann";
    dynamic_cast<TRespondentStatus*>(statuses->ObjectAt(1))->Respondent().FirstName = "Bob";
    survey.ComputeAnalysisItem(item, nullptr, nullptr);
    EXPECT_EQ(ResultNames(item), (std::vector<std::string>{"Ann", "Bob"})); // the first names
    campaign->Settings.Type = 1;
    // The run above cleared the flag; without setting it again the names would stay in the results
    // despite the new campaign type.
    item.ResultsDirty = true;
    survey.ComputeAnalysisItem(item, nullptr, nullptr);
    EXPECT_EQ(ResultNames(item), std::vector<std::string>{ThreadTextA(34)});
}

// Ids 7, 8, 9 and 12 are given by hand, so that new ids can be told from old ones. first holds box
// 7, class 8, an ungrouped computed result and a group over 7 and 8; second adds box 12.
TEST_F(AnalysisResultsTest, MergedQuestionsTakeNewIdsAndKeepTheirGroups) {
    // Two analysis questions over the open question; the first classes values.
    TAnalysisQuestionItem& first = AddAnalysisItem(*source);
    AddNewAttribute<TAnalysisClassAttribute>(first, uint8_t{2});
    first.SetName("First");
    first.CountMode = true;
    auto* plain = dynamic_cast<TAnalysisAnswerItem*>(first.GetChild(0));
    plain->SetAnswerId(7);
    auto numeric = TAnalysisAnswerItem::CreateNumericClass(0, "40", "low", 0, 10);
    numeric->SetAnswerId(8);
    first.AddChild(numeric.release());
    first.AddChild(TAnalysisAnswerResultItem::CreateForCode(0, "computed").release());
    auto group = TAnalysisAnswerResultItem::CreateForCodeWithAnswers(0, "both", {"7", "8"});
    group->SetAnswerId(9);
    first.AddChild(group.release());
    TAnalysisQuestionItem& second = AddAnalysisItem(*source);
    dynamic_cast<TAnalysisAnswerItem*>(second.GetChild(0))->SetAnswerId(12);

    TObjectCollection both(0);
    both.Add("70", &first);
    both.Add("71", &second);
    TIntegerMap answerIds;
    std::unique_ptr<TDrawingItem> merged = survey.MergeIntoAnalysisQuestion(both, answerIds);
    ASSERT_NE(merged, nullptr);
    auto& item = dynamic_cast<TAnalysisQuestionItem&>(*merged);
    EXPECT_EQ(item.GetQuestionId(), 101);
    EXPECT_EQ(item.Sources.Count(), 1); // both over question 40
    EXPECT_EQ(item.Sources.KeyAt(0), "40");
    std::vector<std::string> names;
    for (int i = 0; i < item.ChildCount(); ++i) {
        names.push_back(item.GetChild(i)->GetName());
    }
    // first's answers (the box, the class, the group), its computed result, then second's box.
    ASSERT_EQ(names.size(), 5U);
    EXPECT_EQ(names[1], "low");
    EXPECT_EQ(names[2], "both");
    EXPECT_EQ(names[3], "computed");
    const auto& copy = dynamic_cast<const TAnalysisAnswerItem&>(*item.GetChild(0));
    EXPECT_EQ(copy.State, aasMerged); // not a class, of a classing question, several merged
    EXPECT_EQ(dynamic_cast<const TAnalysisAnswerItem&>(*item.GetChild(1)).State, aasShown); // a class
    EXPECT_EQ(dynamic_cast<const TAnalysisAnswerItem&>(*item.GetChild(4)).State, aasShown);
    const auto* groupAttribute =
        FindAttr<const TAnalysisAnswerGroupAttribute>(copy, "TAnalysisAnswerGroupAttribute");
    EXPECT_EQ(groupAttribute->SID, "40");
    // New answer ids run in the order of the children from 501, so old 7 becomes 501 and 8 becomes
    // 502, and the group's list must follow.
    EXPECT_EQ(copy.GetAnswerId(), 501);
    EXPECT_EQ(answerIds.ValueOf("7"), 501);
    EXPECT_EQ(answerIds.ValueOf("8"), 502);
    const auto* renumbered =
        FindAttr<const TAnalysisAnswerGroupAttribute>(*item.GetChild(2), "TAnalysisAnswerGroupAttribute");
    EXPECT_EQ(renumbered->AAI, (TStringList{"501", "502"}));
    EXPECT_EQ(TSurvey::LastNonNumericAnswerID(item), dynamic_cast<const TAnswerItem&>(*item.GetChild(4)).GetAnswerId());

    TObjectCollection none(0);
    EXPECT_EQ(survey.MergeIntoAnalysisQuestion(none, answerIds), nullptr);

    // One question: its name, G flag and class settings.
    std::unique_ptr<TDrawingItem> created = survey.CreateAnalysisQuestion(first);
    auto& single = dynamic_cast<TAnalysisQuestionItem&>(*created);
    EXPECT_EQ(single.GetName(), "First");
    EXPECT_TRUE(single.CountMode);
    EXPECT_TRUE(single.UsesClasses());
    EXPECT_EQ(dynamic_cast<const TAnalysisAnswerItem&>(*single.GetChild(0)).State, aasShown); // one question
}

} // namespace
} // namespace oxbrow

#include "respondents/Quotas.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "tests/support/TestAnswers.h"

namespace oxbrow {
namespace {

// Both elements belong to criterion 3 of quota 8. The first has no condition and holds for the
// respondent; the second asks for "zz" in an address book field and fails here until its condition
// is emptied.
TEST(SurveyWeightingTest, TheLastMatchingElementOfTheWeightingCriterionWeighs) {
    TSurvey survey;
    auto campaign = std::make_unique<TCampaign>();
    campaign->Settings.ID = 5;
    campaign->Settings.WeightByQuotas = true;
    TCampaign& held = *campaign;
    survey.Campaigns().Add("5", campaign.release());
    auto quota = std::make_unique<TQuota>();
    quota->ID = 8;
    quota->Active = true;
    // The campaign is listed by its id alone, with no object behind it; that is enough for
    // GetQuotaIDOfCampaign to find quota 8.
    quota->Campaigns().Add("5", nullptr);
    auto criterion = std::make_unique<TCriteria>();
    criterion->ID = 3;
    criterion->AddElement(std::make_unique<TCriteriaCartesianElement>());
    auto never = std::make_unique<TCriteriaCartesianElement>();
    auto* operand = new TAdressBookFieldExpression;
    operand->Operator = coContain;
    operand->Value = "zz";
    never->Condition().Tokens().Add("f", operand);
    // This reference, like quotaHeld below, is taken before the pointer moves on, so that the test
    // can change the object afterwards.
    TCriteriaCartesianElement& last = *never;
    criterion->AddElement(std::move(never));
    quota->Criteria().Add("3", criterion.release());
    TQuota& quotaHeld = *quota;
    survey.Quotas().Add("8", quota.release());
    EXPECT_EQ(survey.GetQuotaIDOfCampaign("5"), 8);
    EXPECT_EQ(survey.GetQuotaIDOfCampaign("6"), -1);

    TTestAnswers answers;
    TRespondentStatus status(1);
    const auto context = answers.Context(&status);
    // Starting from -1 shows that the call writes 0 to first even when it returns false for want
    // of a weighting criterion.
    double first = -1;
    double second = -1;
    EXPECT_FALSE(survey.GetRespondentWeight("5", *context, 1, first, second)); // RI -1
    EXPECT_EQ(first, 0);
    quotaHeld.SetWeightingCriterion(3);
    EXPECT_TRUE(survey.GetRespondentWeight("5", *context, 1, first, second));
    EXPECT_EQ(first, 1.0); // the first element holds, the last does not
    // With its tokens gone the second element holds as well, and being the last it wins over the
    // first.
    last.Condition().Tokens().Clear();
    EXPECT_TRUE(survey.GetRespondentWeight("5", *context, 2, first, second));
    EXPECT_EQ(first, 0.0); // both hold: the last one's pair for kind 2
    // The quota and its criterion are still there; the campaign's setting alone turns the
    // weighting off.
    held.Settings.WeightByQuotas = false;
    EXPECT_FALSE(survey.GetRespondentWeight("5", *context, 1, first, second));
}

} // namespace
} // namespace oxbrow
