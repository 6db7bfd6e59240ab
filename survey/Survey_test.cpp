/*
 * Checks a survey document from the outside: the state it starts with, the ids it hands out, its
 * analysis filters, its queries and who frees what. Each survey test builds its own TSurvey, fills
 * it through its collections or the support helpers, and often compares pointers to show which
 * object was found. Keys turns a collection into a list whose order and repeats can be compared,
 * and TCountedObject raises a counter when destroyed, so that ownership shows as a number. The
 * last tests use a question collection alone, which spares derived combos from freeing.
 */
#include "survey/Survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "respondents/Campaign.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "survey/SurveyViews.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

// Reads by position, so the result keeps the order of the list and repeats a key that occurs
// twice. The tests of shared ids and of filter selections rely on this.
std::vector<std::string> Keys(const TObjectCollection& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i) {
        keys.push_back(list.KeyAt(i));
    }
    return keys;
}

// An object that counts its destruction.
class TCountedObject : public TModelObject {
public:
    // The counter is borrowed, not owned, so several objects can share one and the test reads a
    // single total.
    explicit TCountedObject(int* destroyed) : fDestroyed(destroyed) {}
    ~TCountedObject() override { ++*fDestroyed; }
    std::string ClassName() const override { return "TCountedObject"; }

private:
    int* fDestroyed;
};

// ---------------------------------------------------------------------------------- Create

TEST(SurveyTest, NewSurveyCountersAndSettings) {
    TSurvey survey;
    struct TCounter {
        const char* Tag;
        int32_t Value;
        int32_t Expected;
    };
    // The values are copied out of the survey here, before anything draws an id, so the table
    // shows the untouched counters. Two do not start at 0: ML at 1, and MAT at 6 because the
    // standard analysis tree already uses the ids 1 to 6.
    const TCounter counters[] = {
        {"MT", survey.MT, 0}, {"ML", survey.ML, 1},   {"MQ", survey.MQ, 0},   {"MA", survey.MA, 0},
        {"MF", survey.MF, 0}, {"MAT", survey.MAT, 6}, {"MLI", survey.MLI, 0}, {"MC", survey.MC, 0},
        {"MD", survey.MD, 0}, {"MM", survey.MM, 0},   {"MR", survey.MR, 0},   {"MO", survey.MO, 0},
        {"ME", survey.ME, 0}, {"MB", survey.MB, 0},   {"MIA", survey.MIA, 0}, {"MLID", survey.MLID, 0},
    };
    for (const TCounter& counter : counters) {
        EXPECT_EQ(counter.Value, counter.Expected) << counter.Tag;
    }

    EXPECT_EQ(survey.ClassName(), "TSurvey");
    EXPECT_EQ(survey.ID, 0);
    EXPECT_EQ(survey.IDUA, 0);
    EXPECT_EQ(survey.Version, 1403);
    EXPECT_EQ(survey.PageFormat, 0);
    EXPECT_FALSE(survey.W);
    EXPECT_FALSE(survey.TT);
    EXPECT_FALSE(survey.Responsive);
    EXPECT_TRUE(survey.MNC);
    EXPECT_EQ(survey.CurrentAnalysisFilterID, 0);
    EXPECT_EQ(survey.Cs, 0);
    EXPECT_EQ(survey.DFE, 0);
    EXPECT_TRUE(survey.Name.empty() && survey.Title.empty() && survey.MSD.empty() && survey.PD.empty() &&
                survey.CSD.empty() && survey.DI.empty());
    EXPECT_EQ(survey.RGPDProperties.DRP, 0);
    EXPECT_FALSE(survey.RGPDProperties.RGPD);
    EXPECT_TRUE(survey.RGPDProperties.DAD.empty() && survey.RGPDProperties.DU.empty() &&
                survey.RGPDProperties.DARP.empty() && survey.RGPDProperties.ARS.empty());
    EXPECT_FALSE(survey.DatesMigrated);
    // The answer code table is absent, not empty, until SetAnswerCodeTable hands one over, so
    // callers have to check for null.
    EXPECT_EQ(survey.GetAnswerCodeTable(), nullptr);

    EXPECT_EQ(survey.Languages().Languages().Count(), 0);
    EXPECT_EQ(survey.Languages().DefaultKey, "");

    const std::vector<const TObjectCollection*> collections = {
        &survey.TemplatePages(),
        &survey.Campaigns(),
        &survey.OldAnalysisFilters(),
        &survey.Images(),
        &survey.Documents(),
        &survey.QuestionsNG(),
        &survey.QuestionsUP(),
        &survey.QuestionsCV(),
        &survey.Reports(),
        &survey.AnalysisFilters(),
        &survey.Quotas(),
        &survey.AnalysisItems(),
        &survey.AddressBookItems(),
        &survey.DiffDataItems(),
        &survey.RecodedItems(),
        &survey.ComputedItems(),
        &survey.EmailAlerts(),
        &survey.Dashboards(),
        &survey.IndividualAnswersFiles(),
    };
    // Each collection is there from the start, only empty, so callers can add to it at once
    // without creating it.
    for (const TObjectCollection* collection : collections) {
        EXPECT_EQ(collection->Count(), 0) << collection->ClassName();
        EXPECT_FALSE(collection->HasIndex()) << collection->ClassName();
    }
    EXPECT_EQ(survey.Images().ClassName(), "TImageContainerCollec");
    EXPECT_EQ(survey.Documents().ClassName(), "TDocumentContainerCollec");
    // The class matters here: a TQuestionCollec refuses to free derived cascading combos, as the
    // tests at the end show.
    EXPECT_EQ(survey.QuestionsNG().ClassName(), "TQuestionCollec");
}

// The condition is not left empty: it holds one always-true token, under the empty key. The else
// list exists as well, though a condition that always holds never leads to it.
TEST(SurveyTest, NewSurveyRootBranchAlwaysTakesItsThenList) {
    TSurvey survey;
    const TSurveyLogicBranch& root = survey.LogicTree();
    EXPECT_EQ(root.ID, 1);
    ASSERT_EQ(root.Condition().Tokens().Count(), 1);
    EXPECT_EQ(root.Condition().Tokens().KeyAt(0), "");
    EXPECT_NE(dynamic_cast<const TAlwaysTrueExpression*>(root.Condition().Tokens().ObjectAt(0)), nullptr);
    EXPECT_EQ(root.ThenList().Count(), 0);
    EXPECT_EQ(root.ElseList().Count(), 0);
}

// The root takes id 1 and its five groups 2 to 6, which is why MAT starts at 6 and the next
// analysis tree id is 7.
TEST(SurveyTest, NewSurveyAnalysisTreeHoldsTheStandardGroupsWithIdsOneToSix) {
    TSurvey survey;
    const TAnalysisTreeGroup& root = survey.AnalysisTree();
    EXPECT_EQ(root.ID, 1);
    EXPECT_EQ(root.Name, "Root");
    EXPECT_EQ(root.Kind, agkRoot);
    EXPECT_EQ(root.ParentNode(), nullptr);

    struct TGroup {
        int32_t ID;
        const char* Name;
        uint8_t Kind;
    };
    // Ids follow the order of the children, but kinds do not: they run 3, 6, 2, 1, 4. A group is
    // therefore told by its Kind, not by its position or id.
    const TGroup expected[] = {
        {2, "VDD#9#27", 3}, {3, "FI#9#27", 6},      {4, "Questions#9#27", 2},
        {5, "VP#9#27", 1},  {6, "ITables#9#27", 4},
    };
    // Asserted rather than expected, because the loop below reads the positions 0 to 4 and must
    // not run on a shorter list.
    ASSERT_EQ(root.ChildCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const auto* group = dynamic_cast<const TAnalysisTreeGroup*>(root.NodeAt(i));
        ASSERT_NE(group, nullptr) << i;
        EXPECT_EQ(group->ID, expected[i].ID) << i;
        EXPECT_EQ(group->Name, expected[i].Name) << i;
        EXPECT_EQ(group->Kind, expected[i].Kind) << i;
        EXPECT_FALSE(group->DashboardFlag) << i;
        EXPECT_EQ(group->DashboardID, 0) << i;
        EXPECT_EQ(group->ChildCount(), 0) << i;
        // The link back must be the very root object the survey holds, so addresses are compared,
        // not ids.
        EXPECT_EQ(group->ParentNode(), &root) << i;
    }
}

// The counter stands outside the inner block, so it is still alive when the closing brace destroys
// the survey and the objects write to it. With 19 collections and one object in the answer code
// table, both totals come to 20; a leaked child would make destroyed smaller than added.
TEST(SurveyTest, DestroyingFreesEveryOwnedChild) {
    int destroyed = 0;
    int added = 0;
    {
        TSurvey survey;
        const std::vector<TObjectCollection*> collections = {
            &survey.TemplatePages(),
            &survey.Campaigns(),
            &survey.OldAnalysisFilters(),
            &survey.Images(),
            &survey.Documents(),
            &survey.QuestionsNG(),
            &survey.QuestionsUP(),
            &survey.QuestionsCV(),
            &survey.Reports(),
            &survey.AnalysisFilters(),
            &survey.Quotas(),
            &survey.AnalysisItems(),
            &survey.AddressBookItems(),
            &survey.DiffDataItems(),
            &survey.RecodedItems(),
            &survey.ComputedItems(),
            &survey.EmailAlerts(),
            &survey.Dashboards(),
            &survey.IndividualAnswersFiles(),
        };
        for (TObjectCollection* collection : collections) {
            // The raw pointer passes to the collection, which frees it with the survey. Neither a
            // delete here nor a second owner may be added, or the object would be freed twice.
            collection->Add("1", new TCountedObject(&destroyed));
            ++added;
        }
        auto table = std::make_unique<TObjectArray>(1, 10, true, false);
        table->Add(5, new TCountedObject(&destroyed), false);
        ++added;
        // Moving the table makes the survey its owner, so the object inside it has to be counted
        // as destroyed too.
        survey.SetAnswerCodeTable(std::move(table));
        // The language and the logic page hold no counted object. They are added so that the
        // destructor also runs over a filled language list and a logic tree with a page.
        survey.AddLanguage(1, "fr", nullptr, "French");
        survey.LogicTree().ThenList().Add("10", new TSurveyLogicPage(NewTestPage()));
    }
    EXPECT_EQ(destroyed, added);
}

// --------------------------------------------------------------------------------- New ids

TEST(SurveyTest, EachNewIdDrawOnANewSurvey) {
    // One row for each counter that is raised before it is read. First is both the id of the first
    // draw and the value the counter holds afterwards, since the two are equal in a pre-increment.
    struct TDraw {
        const char* Name;
        std::function<int32_t(TSurvey&)> Draw;
        std::function<int32_t(const TSurvey&)> Counter;
        int32_t First;
    };
    const TDraw draws[] = {
        {"NewTextID", [](TSurvey& s) { return s.NewTextID(); }, [](const TSurvey& s) { return s.MT; }, 1},
        {"NewQuestionID", [](TSurvey& s) { return s.NewQuestionID(); }, [](const TSurvey& s) { return s.MQ; },
         1},
        {"NewAnswerID", [](TSurvey& s) { return s.NewAnswerID(); }, [](const TSurvey& s) { return s.MA; }, 1},
        {"NewAnalysisTreeID", [](TSurvey& s) { return s.NewAnalysisTreeID(); },
         [](const TSurvey& s) { return s.MAT; }, 7},
        {"NewLanguageID", [](TSurvey& s) { return s.NewLanguageID(); },
         [](const TSurvey& s) { return s.MLI; }, 1},
    };
    for (const TDraw& draw : draws) {
        // A fresh survey for each row keeps the draws of one counter from hiding a wrong start
        // value in another. For NewAnalysisTreeID the counter goes from 6 to 7 and then 8, and the
        // ids drawn are 7 and 8.
        TSurvey survey;
        EXPECT_EQ(draw.Draw(survey), draw.First) << draw.Name;
        EXPECT_EQ(draw.Counter(survey), draw.First) << draw.Name;
        EXPECT_EQ(draw.Draw(survey), draw.First + 1) << draw.Name;
        EXPECT_EQ(draw.Counter(survey), draw.First + 1) << draw.Name;
    }
}

// A stored counter is the last id given out, not the next one: with MQ at 10 the draw gives 11,
// and with MA at 20 two draws give 21 and 22.
TEST(SurveyTest, PreIncrementDrawsContinueFromAStoredCounter) {
    TSurvey survey;
    survey.MQ = 10;
    survey.MA = 20;
    survey.MT = INT32_MAX;
    EXPECT_EQ(survey.NewQuestionID(), 11);
    EXPECT_EQ(survey.NewAnswerID(), 21);
    EXPECT_EQ(survey.NewAnswerID(), 22);
    // A counter at the 32-bit limit wraps.
    EXPECT_EQ(survey.NewTextID(), INT32_MIN);
    // Draws of one counter leave the others alone.
    EXPECT_EQ(survey.MLI, 0);
    EXPECT_EQ(survey.MAT, 6);
}

// Unlike the other counters, MF holds the next free id: the filter gets the old value and the
// counter then moves on. The first filter therefore has id 0, so 0 cannot stand for "no filter".
// The id is written into the filter passed in rather than returned.
TEST(SurveyTest, AnalysisFilterIdIsPostIncrement) {
    TSurvey survey;
    TAnalysisFilter first;
    TAnalysisFilter second;
    survey.NewAnalysisFilterID(first);
    EXPECT_EQ(first.Id, 0);
    EXPECT_EQ(survey.MF, 1);
    survey.NewAnalysisFilterID(second);
    EXPECT_EQ(second.Id, 1);
    EXPECT_EQ(survey.MF, 2);
}

// Stands in for the owner's function. Its result depends on the argument, so the test can tell
// that the survey passed its own ID: 42 gives 420.
int32_t ImageIdTimesTen(int32_t surveyID) {
    return surveyID * 10;
}

TEST(SurveyTest, NewMultipleImageIdCallsTheOwnersFunctionWithTheSurveyId) {
    TSurvey survey;
    survey.ID = 42;
    // Without an installed function there is no fallback counter: the call throws, so the owner
    // has to set the function before drawing such an id.
    EXPECT_THROW(survey.NewMultipleImageID(), Exception);
    survey.NewMultipleImageIDFunction = ImageIdTimesTen;
    EXPECT_EQ(survey.NewMultipleImageID(), 420);
}

// ------------------------------------------------------------------------ Analysis filters

TEST(SurveyTest, CreateAnalysisFilterDrawsTheIdAndAddsTheFilter) {
    TSurvey survey;
    EXPECT_EQ(survey.GetFirstAnalysisFilter(), nullptr);
    EXPECT_EQ(survey.GetCurrentAnalysisFilter(), nullptr);

    // CreateAnalysisFilter joins three steps: it draws the id from MF, links the filter to the
    // survey, and files it under the decimal text of the id, here "0" and "1". The survey keeps
    // the object and the caller gets a reference.
    TAnalysisFilter& first = survey.CreateAnalysisFilter("All");
    TAnalysisFilter& second = survey.CreateAnalysisFilter("Women");
    EXPECT_EQ(first.Id, 0);
    EXPECT_EQ(first.Name, "All");
    EXPECT_EQ(second.Id, 1);
    EXPECT_EQ(survey.MF, 2);
    EXPECT_EQ(Keys(survey.AnalysisFilters()), (std::vector<std::string>{"0", "1"}));
    for (TAnalysisFilter* filter : {&first, &second}) {
        EXPECT_TRUE(filter->Dynamic);
        EXPECT_EQ(filter->GetSurvey(), &survey);
        EXPECT_TRUE(filter->NeedsSelection);
        // The defaults of a new filter: all campaigns, no date bounds, empty condition, scope 1.
        EXPECT_TRUE(filter->AllCampaigns);
        EXPECT_EQ(filter->InvitedAfter, "189912300000");
        EXPECT_EQ(filter->AnsweredBefore, "189912300000");
        EXPECT_EQ(filter->Expression().Tokens().Count(), 0);
        EXPECT_EQ(filter->Scope, 1);
    }

    EXPECT_EQ(survey.GetFirstAnalysisFilter(), &first);
    // AF 0 names the first filter; an AF that names no filter gives nil.
    EXPECT_EQ(survey.GetCurrentAnalysisFilter(), &first);
    survey.CurrentAnalysisFilterID = 1;
    EXPECT_EQ(survey.GetCurrentAnalysisFilter(), &second);
    survey.CurrentAnalysisFilterID = 7;
    EXPECT_EQ(survey.GetCurrentAnalysisFilter(), nullptr);
}

TEST(SurveyTest, AddAnalysisFilterLinksTheFilterAndKeepsItsId) {
    TSurvey survey;
    TSurvey other;
    auto filter = std::make_unique<TAnalysisFilter>();
    filter->Id = 12;
    filter->SetSurvey(&other);
    // Cleared after the link to the other survey, so that a selection made during the add comes
    // from the change of survey and not from a request left over.
    filter->NeedsSelection = false;

    TAnalysisFilter& added = survey.AddAnalysisFilter(std::move(filter));
    EXPECT_EQ(added.Id, 12);
    EXPECT_TRUE(added.Dynamic);
    EXPECT_EQ(added.GetSurvey(), &survey);
    // Linked to another survey than before: its selection is made again, over this survey.
    EXPECT_FALSE(added.NeedsSelection);
    // The flag is false again because the selection has already been made during the add. It
    // exists but is empty, since this survey has no respondents.
    ASSERT_NE(added.Selection(), nullptr);
    EXPECT_EQ(added.Selection()->Count(), 0);
    EXPECT_EQ(survey.AnalysisFilters().FindByKey("12"), &added);
    // An added filter keeps the id it came with, and the counter is neither drawn from nor raised
    // to 12.
    EXPECT_EQ(survey.MF, 0);

    // The same survey again does not ask for a new selection.
    added.NeedsSelection = false;
    added.SetSurvey(&survey);
    EXPECT_FALSE(added.NeedsSelection);
}

// A filter added without question or answer items selects over the survey's own: a condition on an
// answer of a page question keeps those who chose it.
TEST(SurveyTest, AnAddedFilterSelectsOverTheSurveysQuestions) {
    TSurvey survey;
    auto& question = dynamic_cast<TQuestionItem&>(AddSurveyPageItem(survey, "TSingleChoiceQuestionItem"));
    // Removes whatever answers the new item starts with, so that the two added below are its only
    // ones.
    question.ClearChildren();
    question.SetQuestionId(12);
    AddTestAnswer(question, "TOptionButtonItem", 121, "Yes");
    AddTestAnswer(question, "TOptionButtonItem", 122, "No");
    // Respondents 1 to 4 of campaign 3 alternate: 1 and 3 choose answer 121, 2 and 4 choose 122.
    // The condition on 121 must therefore keep "3_1" and "3_3", keys made of campaign id and
    // respondent id.
    for (int32_t id = 1; id <= 4; ++id) {
        AddTestStatus(survey, 3, id, {{12, id % 2 == 1 ? 121 : 122}}).HasAnswered = true;
    }
    auto filter = std::make_unique<TAnalysisFilter>();
    filter->Id = 7;
    filter->Expression().Tokens().Add("a", ChosenAnswerToken(12, 121).release());
    filter->NeedsSelection = true;
    const TAnalysisFilter& added = survey.AddAnalysisFilter(std::move(filter));
    ASSERT_NE(added.Selection(), nullptr);
    ASSERT_EQ(added.Selection()->Count(), 2);
    EXPECT_EQ(added.Selection()->KeyAt(0), "3_1");
    EXPECT_EQ(added.Selection()->KeyAt(1), "3_3");
}

// --------------------------------------------------------------------------------- Queries

TEST(SurveyTest, HasQuotas) {
    TSurvey survey;
    EXPECT_FALSE(survey.HasQuotas());
    int destroyed = 0;
    // The object is not a TQuota, so the result can only come from the collection being filled,
    // not from a quota's settings or whether it is active.
    survey.Quotas().Add("3", new TCountedObject(&destroyed));
    EXPECT_TRUE(survey.HasQuotas());
}

// Campaigns are walked in the order they were added, not by number: 30 comes before 10. Within
// campaign 30 the same holds, so respondent 5 precedes 2. An entry with a null campaign and a
// campaign without statuses add nothing and must not stop the walk.
TEST(SurveyTest, AllRespondentStatusesInCampaignOrder) {
    TSurvey survey;
    TRespondentStatus& a = AddTestStatus(survey, 30, 5);
    TRespondentStatus& b = AddTestStatus(survey, 30, 2);
    survey.Campaigns().Add("31", nullptr);       // a key whose campaign is not attached yet
    survey.Campaigns().Add("32", new TCampaign); // a campaign without statuses
    TRespondentStatus& c = AddTestStatus(survey, 10, 5);
    EXPECT_EQ(survey.GetAllRespondentStatuses(), (std::vector<TRespondentStatus*>{&a, &b, &c}));
}

// The kind is looked up by its decimal text, sign included, so -3 finds the key "-3". A missing
// key and a null entry both give nullptr, but an object of another class is an error rather than a
// null result.
TEST(SurveyTest, DiffDataQuestionByKind) {
    TSurvey survey;
    auto* positive = NewTestQuestion(40, "TDiffDataQuestionItem").release();
    auto* negative = NewTestQuestion(41, "TDiffDataQuestionItem").release();
    survey.DiffDataItems().Add("4", positive);
    survey.DiffDataItems().Add("-3", negative);
    survey.DiffDataItems().Add("5", nullptr);
    survey.DiffDataItems().Add("6", NewTestQuestion(42, "TABQuestionItem").release());

    struct TCase {
        int8_t Kind;
        TDrawingItem* Expected;
    };
    const TCase cases[] = {{4, positive}, {-3, negative}, {5, nullptr}, {7, nullptr}};
    for (const TCase& c : cases) {
        // The kind is widened to int because an int8_t would be streamed as a character.
        EXPECT_EQ(survey.GetDiffDataQuestion(c.Kind), c.Expected) << int(c.Kind);
    }
    try {
        survey.GetDiffDataQuestion(6);
        ADD_FAILURE() << "no invalid-cast error";
    } catch (const EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid class typecast");
    }
}

TEST(SurveyTest, CountQuestionItemsTakesQuestionPagesAndTheThreeQuestionCollections) {
    TSurvey survey;
    EXPECT_EQ(survey.CountQuestionItems(), 0);

    auto page = NewTestPage();
    AddPageQuestion(TopOf(*page), 1);
    AddPageQuestion(TopOf(*page), 2);
    survey.LogicTree().ThenList().Add("10", new TSurveyLogicPage(std::move(page)));
    auto branch = std::make_unique<TSurveyLogicBranch>();
    auto inner = NewTestPage();
    AddPageQuestion(TopOf(*inner), 3);
    // A question in the else list of a nested branch shows that the count goes down the whole tree
    // and takes both sides, without evaluating any condition.
    branch->ElseList().Add("12", new TSurveyLogicPage(std::move(inner)));
    survey.LogicTree().ThenList().Add("11", branch.release());
    // Navigation pages are not counted.
    auto navigation = NewTestPage(true);
    AddPageQuestion(TopOf(*navigation), 4);
    survey.LogicTree().ThenList().Add("13", new TSurveyLogicNavigationPage(std::move(navigation)));

    survey.QuestionsNG().Add("20", NewTestQuestion(20, "TComputedNumericQuestionItem").release());
    survey.QuestionsUP().Add("21", NewTestQuestion(21, "TURLParamQuestionItem").release());
    survey.QuestionsCV().Add("22", NewTestQuestion(22, "TComputedVariableQuestionItem").release());
    survey.QuestionsCV().Add("23", NewTestQuestion(23, "TComputedVariableQuestionItem").release());
    // Collections the count leaves out.
    survey.ComputedItems().Add("24", NewTestQuestion(24, "TComputedNumericQuestionItem").release());

    // Three questions on pages (1, 2 and 3) and four in the collections: one in NG, one in UP and
    // two in CV.
    EXPECT_EQ(survey.CountQuestionItems(), 3 + 4);
}

TEST(SurveyTest, QueryResultsFindTheItemOfTheEarlierSourceForAnIdTwoSourcesShare) {
    // Old documents keep repeated ids: question 5 in NG and in CV, answer 71 on a page question and
    // under a CV question.
    TSurvey survey;
    auto page = NewTestPage();
    TQuestionItem& onPage = AddPageQuestion(TopOf(*page), 7, "TSingleChoiceQuestionItem");
    TAnswerItem& pageAnswer = AddTestAnswer(onPage, "TOptionButtonItem", 71, "yes");
    survey.LogicTree().ThenList().Add("10", new TSurveyLogicPage(std::move(page)));
    // The collection takes over the released object, while the reference stays usable for
    // comparing addresses as long as the survey lives.
    TQuestionItem& ng = *NewTestQuestion(5, "TComputedNumericQuestionItem").release();
    survey.QuestionsNG().Add("5", &ng);
    survey.QuestionsCV().Add("5", NewTestQuestion(5, "TComputedVariableQuestionItem").release());
    TQuestionItem& cv = *NewTestQuestion(8, "TSingleChoiceQuestionItem").release();
    AddTestAnswer(cv, "TOptionButtonItem", 71, "other");
    survey.QuestionsCV().Add("8", &cv);

    // Sources are read in the order pages, NG, UP, CV, giving 7, 5, 5, 8. Repeats are kept, and a
    // lookup by key returns the earlier entry, so "5" finds the NG question. Reordering the
    // sources would change which item an old document resolves to.
    const std::unique_ptr<TQuestionCollec> questions = survey.GetQuestionItems(TSurvey::AllQuestionSources(true));
    EXPECT_EQ((std::vector<std::string>{"7", "5", "5", "8"}), Keys(*questions));
    EXPECT_EQ(&ng, questions->FindByKey("5"));
    const std::unique_ptr<TObjectCollection> fromQuestions = survey.GetAnswerItemsOfQuestions(*questions);
    const std::unique_ptr<TObjectCollection> all = survey.GetAllAnswerItems(true);
    // Both ways of collecting answers must agree: 71 is listed twice, and the lookup finds the
    // answer on the page, whose question comes before the one in CV.
    for (const TObjectCollection* answers : {fromQuestions.get(), all.get()}) {
        const std::vector<std::string> keys = Keys(*answers);
        EXPECT_EQ(2, std::count(keys.begin(), keys.end(), "71"));
        EXPECT_EQ(&pageAnswer, answers->FindByKey("71"));
    }
}

// ------------------------------------------------------------------------ TQuestionCollec

TEST(QuestionCollecTest, ClearKeepsDerivedCascadingCombosAliveAndRemovesThem) {
    int destroyed = 0;
    // The unique_ptr is the combo's real owner and is declared outside the block, so the combo
    // outlives the collection that only lists it.
    const auto owned = NewTestQuestion(2, "TSingleChoiceCascadingComboQuestionItem");
    TQuestionItem& combo = *owned;
    {
        TQuestionCollec questions;
        questions.Add("1", new TCountedObject(&destroyed));
        questions.Add("2", &combo);
        questions.Add("3", new TCountedObject(&destroyed));
        EXPECT_FALSE(questions.CanFree(&combo));

        questions.Clear();
        EXPECT_EQ(questions.Count(), 0);
        // Only the two counted objects are freed, though all three entries are gone from the list:
        // being removed and being freed are separate matters here.
        EXPECT_EQ(destroyed, 2);

        // Destroying the collection spares the combo as well (freeing it here would free an
        // object of the stack).
        questions.Add("2", &combo);
    }
}

// CanFree looks at the question, not at whether the collection owns its items: it is true here
// even though this collection, created with 0, frees nothing. Both conditions have to hold before
// an item is freed.
TEST(QuestionCollecTest, NonOwningClearFreesNothing) {
    int destroyed = 0;
    TCountedObject question(&destroyed);
    TQuestionCollec questions(0);
    questions.Add("1", &question);
    EXPECT_TRUE(questions.CanFree(&question));
    questions.Clear();
    EXPECT_EQ(questions.Count(), 0);
    EXPECT_EQ(destroyed, 0);
}

// Removing a single entry follows the same rule as Clear: both keys leave the list, but only the
// counted object is destroyed. The combo is still freed once, by its unique_ptr at the end of the
// test.
TEST(QuestionCollecTest, DeleteSparesTheComboButFreesOtherQuestions) {
    int destroyed = 0;
    const auto owned = NewTestQuestion(1, "TSingleChoiceCascadingComboQuestionItem");
    TQuestionItem& combo = *owned;
    TQuestionCollec questions;
    questions.Add("1", &combo);
    questions.Add("2", new TCountedObject(&destroyed));
    questions.Remove("1");
    questions.Remove("2");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(questions.Count(), 0);
}

} // namespace
} // namespace oxbrow
