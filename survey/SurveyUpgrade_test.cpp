/*
 * Checks the survey upgrade both as a whole and through single steps: version limits, the progress
 * total, default language, analysis filters, analysis tree nodes and the standard items. The tests
 * store data as an old document would have it, run the upgrade or one step, and compare the result
 * through references taken before the objects went into the survey. A single step is given the
 * version below which it acts and compares it with the survey's Version, while the whole upgrade
 * also stamps the current version at the end. Several tests run twice to show that a repeated
 * upgrade adds nothing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DisplayProperties.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/SavedCrossTab.h"
#include "reporting/Authentication.h"
#include "reporting/Reports.h"
#include "respondents/DataView.h"
#include "styling/AttributeList.h"
#include "styling/TextAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// Supplies the upgrade call with a choice of the third group of steps. The older argument is
// passed by reference because some tests read what the upgrade reports there.
class SurveyUpgradeTest : public ::testing::Test {
protected:
    static void Upgrade(TSurvey& survey, bool group3, bool& older) {
        survey.UpgradeToCurrentModel("en", "First", older, group3, nullptr, nullptr, nullptr, nullptr, false, "https://b");
    }
};

// Uses the rotation attribute, introduced at 320, as the sample: a survey at 300 gains it and one
// at 320 does not, though both lack it.
TEST_F(SurveyUpgradeTest, StepsActOnlyBelowTheirVersionAndTheVersionIsStamped) {
    for (const int32_t version : {300, 320}) {
        TSurvey survey;
        survey.Version = version;
        survey.AddLanguage(survey.NewLanguageID(), "en", nullptr, "English");
        TDrawingItem& question = AddSurveyPageItem(survey, "TSingleChoiceQuestionItem");
        // As stored before questions had a rotation.
        question.Attributes().Delete(question.Attributes().IndexOf("TRandomRotateChildAttribute"));
        // Starts as true, so that the false expected below proves the upgrade writes the value
        // even when it has nothing to report.
        bool older = true;
        Upgrade(survey, false, older);
        EXPECT_FALSE(older);
        EXPECT_EQ(survey.Version, CurrentVersionNumber());
        EXPECT_EQ(question.Attributes().FindAttribute("TRandomRotateChildAttribute") != nullptr, version == 300)
            << version;
        // A second run changes nothing more.
        const int count = question.Attributes().Count();
        // The version was stamped by the first run, so the steps bound to older versions must no
        // longer act.
        Upgrade(survey, false, older);
        EXPECT_EQ(question.Attributes().Count(), count);
    }
}

// Two limits are checked together. Version 400 is below both, so it is reported as older and loses
// its results; 423 is no longer reported but is still below 523, so its results go too; 523 keeps
// them.
TEST_F(SurveyUpgradeTest, TheThirdGroupReportsDocumentsOlderThan423AndClearsFilterResultsBelow523) {
    struct TCase {
        int32_t Version;
        bool Older;
        int Results;
    };
    for (const TCase& c : {TCase{400, true, 0}, TCase{423, false, 0}, TCase{523, false, 1}}) {
        TSurvey survey;
        survey.Version = c.Version;
        // An empty entry in the campaign list must be passed over by the steps that walk through
        // the campaigns.
        survey.Campaigns().Add("1", nullptr);
        TAnalysisFilter& filter = survey.CreateAnalysisFilter("F");
        filter.ComputedResults().Add("12", new TQuestionComputedResult);
        bool older = false;
        Upgrade(survey, true, older);
        EXPECT_EQ(older, c.Older) << c.Version;
        EXPECT_EQ(filter.ComputedResults().Count(), c.Results) << c.Version;
    }
}

// The total is a fixed 20 plus the counted objects. One question gives 2 + 20; two cross-tabs and
// one data view in the first filter add 3, which makes 25.
TEST_F(SurveyUpgradeTest, ProgressTotalCountsTheFirstFiltersTablesAndViews) {
    TSurvey survey;
    survey.QuestionsNG().Add("1", NewTestQuestion(1).release());
    EXPECT_EQ(survey.UpgradeProgressTotal(), 2 + 20); // NG counted twice, as the upgrade steps it
    TAnalysisFilter& first = survey.CreateAnalysisFilter("first");
    first.CrossTabs().Add("1", new TCrossTab);
    first.CrossTabs().Add("2", new TCrossTab);
    first.DataViews().Add("1", new TDataView);
    // The view in the second filter must not change the total, as only the first filter is
    // counted.
    survey.CreateAnalysisFilter("second").DataViews().Add("1", new TDataView);
    EXPECT_EQ(survey.UpgradeProgressTotal(), 2 + 3 + 20);
}

// The old text sits in T, outside any language. A language with key "1" has to be made first,
// because the text is then moved under that key.
TEST_F(SurveyUpgradeTest, ADocumentWithoutLanguageGetsOneAndItsTextsUnderItsKey) {
    TSurvey survey;
    survey.Version = 150;
    TDrawingItem& item = AddSurveyPageItem(survey, "TTextItem");
    auto text = std::make_unique<TTextAttribute>();
    text->T = {"Hello"};
    TTextAttribute& held = PutTestAttribute(item, std::move(text));
    survey.InitDefaultLanguage("de");
    ASSERT_EQ(survey.Languages().Languages().Count(), 1);
    const TSurveyLanguage& language = survey.Languages().LanguageAt(0);
    // The new language is expected to be en although de is passed in.
    EXPECT_EQ(language.ISOCode, "en");
    EXPECT_EQ(language.Key, "1");
    EXPECT_EQ(survey.Languages().GetDefaultLanguageKey(), "1");
    EXPECT_EQ(held.PlainText().mGetStringList("1"), (TStringList{"Hello"}));
    // The old place is emptied, so the text exists only once, and the text receives the first id,
    // 1.
    EXPECT_TRUE(held.T.empty());
    EXPECT_EQ(held.ID, 1);
}

// The first move fills the empty list, gives the filter the key "0" and raises MF to 1. The second
// finds a filter already there and must leave the old list alone, or the newer filters would be
// mixed with old ones.
TEST_F(SurveyUpgradeTest, OldFiltersMoveOnlyWhenTheNewListIsEmpty) {
    TSurvey survey;
    survey.Version = 300;
    survey.OldAnalysisFilters().Add("", new TAnalysisFilter);
    survey.MoveAnalysisFilters(320);
    EXPECT_EQ(survey.OldAnalysisFilters().Count(), 0);
    ASSERT_EQ(survey.AnalysisFilters().Count(), 1);
    EXPECT_EQ(survey.AnalysisFilters().KeyAt(0), "0");
    EXPECT_EQ(survey.MF, 1);

    survey.OldAnalysisFilters().Add("", new TAnalysisFilter);
    survey.MoveAnalysisFilters(320);
    EXPECT_EQ(survey.OldAnalysisFilters().Count(), 1);
}

// The condition stored inside a report moves to a new analysis filter of the survey, and the
// report afterwards refers to it by id.
TEST_F(SurveyUpgradeTest, AReportsDynamicFilterBecomesAnAnalysisFilter) {
    TSurvey survey;
    survey.Version = 600;
    auto report = std::make_unique<THTMLReport>();
    report->ID = 2;
    report->Name = "R";
    auto condition = std::make_unique<TFilter>();
    // One token is enough to make the condition non-empty, and its key "a" lets the test recognise
    // it in the new filter.
    condition->Tokens().Add("a", new TAlwaysTrueExpression);
    report->DynRubric()->Access().SetRespondentFilter(std::move(condition));
    THTMLReport& held = *report;
    survey.Reports().Add("2", report.release());
    survey.MoveReportFiltersToAnalysisFilters(640);
    ASSERT_EQ(survey.AnalysisFilters().Count(), 1);
    const auto& filter = dynamic_cast<const TAnalysisFilter&>(*survey.AnalysisFilters().ObjectAt(0));
    EXPECT_EQ(filter.Name, "R : dynamic filter");
    EXPECT_EQ(filter.Scope, 4);
    EXPECT_EQ(filter.Expression().Tokens().KeyAt(0), "a");
    // The link and the emptied inner filter belong together: the condition now lives in one place,
    // and the rubric reaches it through the id.
    EXPECT_EQ(held.DynRubric()->GetFilterId(), filter.Id);
    EXPECT_EQ(held.DynRubric()->GetFilter()->Tokens().Count(), 0);
}

// A fresh process whose interface is French names the converted filter in French.
TEST(SurveyUpgradeDeathTest, TheDynamicFilterIsNamedInTheInterfaceLanguage) {
    // In this style the child process starts the test program anew instead of continuing from a
    // copy of the running one, so no language chosen by an earlier test is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed expectation inside the child would not reach the parent, so all conditions are
    // folded into the exit code: 0 only when French was selected and the filter has the French
    // name.
    EXPECT_EXIT(
        {
            const bool french = SelectInterfaceLanguage("fr");
            TSurvey survey;
            survey.Version = 600;
            auto report = std::make_unique<THTMLReport>();
            report->ID = 2;
            report->Name = "R";
            auto condition = std::make_unique<TFilter>();
            condition->Tokens().Add("a", new TAlwaysTrueExpression);
            report->DynRubric()->Access().SetRespondentFilter(std::move(condition));
            survey.Reports().Add("2", report.release());
            survey.MoveReportFiltersToAnalysisFilters(640);
            const auto* filter =
                survey.AnalysisFilters().Count() == 1
                    ? dynamic_cast<const TAnalysisFilter*>(survey.AnalysisFilters().ObjectAt(0))
                    : nullptr;
            std::exit(french && filter != nullptr && filter->Name == "R : filtre dynamique" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// One step fills several gaps below 610. A language known only by its key gets code, name and
// options, a report gets its options, and the decimals of cross-tab nodes are reset.
TEST_F(SurveyUpgradeTest, LanguagesAndReportsWithoutOptionsGetThemBelow610) {
    TSurvey survey;
    survey.Version = 600;
    survey.Languages().Languages().Add("de", new TSurveyLanguage);
    survey.Languages().LanguageAt(0).Key = "de";
    auto report = std::make_unique<TMSWReport>();
    // Removes the options a new report may bring along, to match a document stored without them.
    report->SetOptions(nullptr);
    TMSWReport& held = *report;
    survey.Reports().Add("1", report.release());
    auto table = std::make_unique<TAnalysisTreeFrequencyTable>();
    table->CrossTab().Decimals = 1;
    TAnalysisTreeFrequencyTable& tableHeld = *table;
    // PlaceNode works on a smart pointer of the base class, so the table is moved into one first.
    // tableHeld was taken before that and still refers to the same node.
    std::unique_ptr<TAnalysisTree> node = std::move(table);
    survey.AnalysisTree().PlaceNode(node, -1);
    // A plain cross-tab node, as older trees may hold one, is a cross-tab node too.
    auto plain = std::make_unique<TAnalysisTreeCrossTab>();
    plain->CrossTab().Decimals = 1;
    TAnalysisTreeCrossTab& plainHeld = *plain;
    survey.AnalysisTree().AddChild(std::move(plain));

    survey.ConvertStatusFieldViews(610, nullptr);
    const TSurveyLanguage& language = survey.Languages().LanguageAt(0);
    // The code comes from the key, which is the only thing the language was given.
    EXPECT_EQ(language.ISOCode, "de");
    EXPECT_EQ(language.Name, LanguageNameOf("de"));
    ASSERT_NE(language.Options(), nullptr);
    EXPECT_EQ(language.Options()->LanguagePreset(), 1);
    ASSERT_NE(held.Options(), nullptr);
    EXPECT_EQ(held.Options()->LanguagePreset(), 1);
    // The stored 1 is replaced by -1 in both kinds of node, the frequency table and the plain
    // cross-tab.
    EXPECT_EQ(tableHeld.CrossTab().Decimals, -1);
    EXPECT_EQ(plainHeld.CrossTab().Decimals, -1);

    // At the limit itself the same value must survive, which shows that the reset depends on the
    // version and not on the value.
    survey.Version = 610;
    tableHeld.CrossTab().Decimals = 1;
    survey.ConvertStatusFieldViews(610, nullptr);
    EXPECT_EQ(tableHeld.CrossTab().Decimals, 1);
}

// An element keeps its own name only if it really differs from that of its source question. Outer
// spaces do not count, so " Age " equals "Age", while "Age group" differs and sets KeepName.
TEST_F(SurveyUpgradeTest, InteractiveTableElementsKeepNamesTheirSourceDoesNotHave) {
    // The names compare as texts: a name stored in the code page and the same name stored as
    // marked UTF-8 are the same name.
    const struct {
        // The leading \x07 in the rows below stands in a literal of its own, because a hex escape
        // takes in all hex digits that follow and would swallow the C and a of "Caf".
        const char* Source;
        const char* Element;
        bool KeepName;
    } cases[] = {
        {"Age", " Age ", false},
        {"Age", "Age group", true},
        {"Caf\xE9", "\x07" "Caf\xC3\xA9 ", false},
        {"\x07" "Caf\xC3\xA9", "Caf\xE9", false},
        {"\x07" " Age", "Age", false},
        {"Caf\xE9", "\x07" "Cafe", true},
    };
    TSurvey survey;
    survey.Version = 620;
    // Holds the sources by pointer, so the addresses handed to the variables stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<TQuestionItem>> sources;
    auto table = std::make_unique<TAnalysisTreeInteractiveTable>();
    TDynCrossTab& crossTab = table->CrossTab();
    for (const auto& row : cases) {
        sources.push_back(NewTestQuestion(4));
        sources.back()->SetName(row.Source);
        std::unique_ptr<TAnalysisQuestionItem> question = NewTestVariable(9, row.Element, {sources.back().get()});
        // One element is added per row in table order, which is what lets the loop at the end
        // compare leaf i with case i.
        crossTab.XAxis().AddChild(std::make_unique<TDynCrossElement>(std::move(question)));
    }
    std::unique_ptr<TAnalysisTree> node = std::move(table);
    survey.AnalysisTree().PlaceNode(node, -1);
    survey.FlagCustomElementLabels(621);
    const auto leaves = crossTab.XAxis().Leaves();
    // Must hold before the loop, as a missing leaf would otherwise be read past the end.
    ASSERT_EQ(leaves.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(dynamic_cast<TDynCrossElement&>(*leaves[i]).KeepName, cases[i].KeepName)
            << cases[i].Source << " / " << cases[i].Element;
    }
}

// Only a table that has a question on its axis can build a view. Below 640 it gets three displayed
// fields; the table without a question stays empty at both versions.
TEST_F(SurveyUpgradeTest, FrequencyTablesWithAQuestionBuildTheirDataViewsBelow640) {
    const std::unique_ptr<TQuestionItem> source = NewTestQuestion(4);
    source->SetName("Age");
    for (const int32_t version : {639, 640}) {
        TSurvey survey;
        survey.Version = version;
        auto table = std::make_unique<TAnalysisTreeFrequencyTable>();
        std::unique_ptr<TAnalysisQuestionItem> question = NewTestVariable(9, "Age", {source.get()});
        table->CrossTab().XAxis().AddChild(std::make_unique<TDynCrossElement>(std::move(question)));
        // Both views are empty at this point and are watched through references, since the tables
        // themselves are about to move into the tree.
        const auto& named = dynamic_cast<const TDataView&>(*table->DataView());
        auto empty = std::make_unique<TAnalysisTreeFrequencyTable>();
        const auto& none = dynamic_cast<const TDataView&>(*empty->DataView());
        std::unique_ptr<TAnalysisTree> node = std::move(table);
        survey.AnalysisTree().PlaceNode(node, -1);
        node = std::move(empty);
        survey.AnalysisTree().PlaceNode(node, -1);
        survey.BuildFrequencyTableViews(640);
        EXPECT_EQ(named.Displayed.Count(), version < 640 ? 3 : 0) << version;
        EXPECT_EQ(none.Displayed.Count(), 0) << version;
    }
}

} // namespace
} // namespace oxbrow

#include "Commun/CodePage.h"
#include "items/DerivedDataItems.h"
#include "items/DerivedDataQuestions.h"
#include "items/ItemSupport.h"
#include "respondents/Campaign.h"
#include "respondents/FieldView.h"
#include "styling/ImageAttributes.h"
#include "styling/PageSettingAttributes.h"

namespace oxbrow {
namespace {

// Gives 9001, 9002 and so on, whatever argument comes in. The counter is static, so an id is not
// repeated within one run of the program.
int32_t StandardImageId(int32_t) {
    static int32_t next = 9000;
    return ++next;
}

// The survey is already at the current version, yet the standard items are still added: this step
// looks at what is missing and not at the version.
TEST(SurveyStandardItemsTest, EveryUpgradeAddsTheMissingItemsInTheirOrder) {
    TSurvey survey;
    survey.Version = CurrentVersionNumber();
    // Has to be set before the upgrade, which needs new image ids for the device pictures.
    survey.NewMultipleImageIDFunction = StandardImageId;
    auto campaign = std::make_unique<TCampaign>();
    campaign->Settings.Name = "Spring";
    survey.Campaigns().Add("31", campaign.release());
    // An address-book item already there keeps its name and ids.
    auto kept = std::make_unique<TABQuestionItem>();
    // Marks the name as the user's own. The upgrade must then keep "Mine" and not put the standard
    // header in its place.
    kept->CustomLabel = true;
    kept->SetName("Mine");
    kept->SetQuestionId(5);
    TDrawingItem* keptItem = kept.get();
    survey.AddressBookItems().Add("3", kept.release());

    bool older = true;
    survey.UpgradeToCurrentModel("en", "", older, false, nullptr, nullptr, nullptr, nullptr, false, "");
    EXPECT_EQ(survey.Version, CurrentVersionNumber());
    // The item that was already there is part of the 108, so only the others were added.
    ASSERT_EQ(survey.AddressBookItems().Count(), 108);
    ASSERT_EQ(survey.DiffDataItems().Count(), 35);
    // Compares addresses: the very same object must still be in the list, not a replacement with
    // equal contents.
    EXPECT_EQ(survey.AddressBookItems().FindByKey("3"), keptItem);
    EXPECT_EQ(keptItem->GetName(), "Mine");
    EXPECT_EQ(QuestionIdOf(keptItem), 5);
    const std::vector<std::string> firstKinds = {survey.DiffDataItems().KeyAt(0), survey.DiffDataItems().KeyAt(1),
                                                 survey.DiffDataItems().KeyAt(2), survey.DiffDataItems().KeyAt(3),
                                                 survey.DiffDataItems().KeyAt(4)};
    // The expected order is neither by number nor by text, so sorting the kinds would break it.
    EXPECT_EQ(firstKinds, (std::vector<std::string>{"11", "0", "1", "5", "30"}));

    // Field 0: its header as its name and its hidden text's, and its field number.
    const auto& fullName = dynamic_cast<const TDrawingItem&>(*survey.AddressBookItems().FindByKey("0"));
    // The header is wide text while item names are narrow, so it is converted before the
    // comparison.
    const std::string header = WideToAnsi(GetDataViewFieldHeader(0, true));
    EXPECT_EQ(fullName.GetName(), header);
    EXPECT_EQ(fullName.GetChild(0)->Name, header);
    EXPECT_EQ(FindAttr<const TABFieldAttribute>(fullName, "TABFieldAttribute")->AB, 0);
    EXPECT_GT(QuestionIdOf(&fullName), 0);
    // Kind 11 lists the campaigns; kind 24 shows the device pictures.
    const auto& campaigns = dynamic_cast<const TDrawingItem&>(*survey.DiffDataItems().FindByKey("11"));
    // The campaign list has one answer per campaign, named after it, and this survey has just one.
    ASSERT_EQ(campaigns.ChildCount(), 1);
    EXPECT_EQ(campaigns.GetChild(0)->GetName(), "Spring");
    const auto& device = dynamic_cast<const TDiffDataQuestionItem&>(*survey.DiffDataItems().FindByKey("24"));
    // These three answers must each have a picture whose id equals that of its container, which
    // gives the three images counted below.
    for (uint8_t answerKind : {8, 9, 10}) {
        const TDiffDataAnswerItem* answer = device.FindAnswerByKind(answerKind);
        ASSERT_NE(answer, nullptr);
        const auto* image = FindAttr<const TImageAttribute>(*answer, "TImageAttribute");
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->GetContainer(), nullptr);
        EXPECT_EQ(image->GetImageId(), image->GetContainer()->ImageId);
    }
    EXPECT_EQ(survey.Images().Count(), 3);

    // A second run adds nothing.
    const int32_t questionIds = survey.MQ;
    // This time the third group runs too. No question id may be used up, and older turns false
    // because the current version is not below 423.
    survey.UpgradeToCurrentModel("en", "", older, true, nullptr, nullptr, nullptr, nullptr, false, "");
    EXPECT_EQ(survey.MQ, questionIds);
    EXPECT_FALSE(older);
}

// Two pairs share an id. In the first, 7, one side is an address-book item, which moves to 51, the
// next after MQ = 50. In the second, 8, neither is a standard item, so both stay as they are.
TEST(SurveyStandardItemsTest, DuplicateIdsMoveTheStandardItemOnly) {
    TSurvey survey;
    survey.Version = 500;
    survey.MQ = 50;
    auto plain = std::make_unique<TQuestionItem>();
    plain->SetQuestionId(7);
    TDrawingItem* plainItem = plain.get();
    survey.QuestionsNG().Add("7", plain.release());
    auto ab = std::make_unique<TABQuestionItem>();
    ab->SetQuestionId(7);
    TDrawingItem* abItem = ab.get();
    survey.AddressBookItems().Add("0", ab.release());
    auto other = std::make_unique<TQuestionItem>();
    other->SetQuestionId(8);
    survey.QuestionsUP().Add("8", other.release());
    auto again = std::make_unique<TQuestionItem>();
    again->SetQuestionId(8);
    survey.QuestionsCV().Add("8", again.release());

    survey.RenumberDuplicateQuestions(507);
    EXPECT_EQ(QuestionIdOf(plainItem), 7);
    EXPECT_EQ(QuestionIdOf(abItem), 51);
    EXPECT_EQ(QuestionIdOf(dynamic_cast<TDrawingItem*>(survey.QuestionsCV().ObjectAt(0))), 8); // neither is
    // At the limit the step no longer acts, and the counter stays at 51 although the pair with id
    // 8 is still there.
    survey.Version = 507;
    survey.RenumberDuplicateQuestions(507);
    EXPECT_EQ(survey.MQ, 51);
}

// An item of kind 13 stored without answers must receive its date answer. The answer takes id 71,
// the next after MA = 70.
TEST(SurveyStandardItemsTest, TheFollowUpDateItemGetsItsDateAnswerBelow830) {
    TSurvey survey;
    survey.Version = 820;
    survey.MA = 70;
    survey.DiffDataItems().Add("13", TDiffDataQuestionItem::CreateForKind(200).release()); // no answers
    // The item was made for a kind that brings no answers and is only now marked as 13, which
    // gives the state of an old document.
    FindAttr<TDDAttribute>(*dynamic_cast<TDrawingItem*>(survey.DiffDataItems().ObjectAt(0)), "TDDAttribute")->DD = 13;
    survey.AddDragAndDropChoiceCounts(830);
    const auto& item = dynamic_cast<const TDiffDataQuestionItem&>(*survey.DiffDataItems().ObjectAt(0));
    ASSERT_EQ(item.ChildCount(), 1);
    EXPECT_EQ(item.GetChild(0)->Name, "Date");
    EXPECT_EQ(item.FindAnswerByKind(2), item.GetChild(0));
    EXPECT_EQ(survey.MA, 71);
    // The survey is still at 820, so the version does not stop this second run; the answer already
    // present does.
    survey.AddDragAndDropChoiceCounts(830);
    EXPECT_EQ(item.ChildCount(), 1);
}

} // namespace
} // namespace oxbrow
