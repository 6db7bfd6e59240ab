/*
 * Builds surveys in memory, writes them out with Saved, reads them back with LoadEncoded and
 * compares both the bytes and the values read. Fixture fills one survey section by section, and
 * the round-trip, upgrade, question-collection and damaged-stream tests start from it. Other tests
 * feed hand-written byte lists to a new survey, so that absent properties, an older layout or an
 * unknown class name can be tried one at a time. The expected ids and counters follow from the
 * order in which Fixture creates its objects, so moving a creation step there changes fixed values
 * in the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "analysis/DynamicCrossTab.h"
#include "items/CascadingQuestion.h"
#include "items/ItemFactory.h"
#include "items/PageItem.h"
#include "reporting/Authentication.h"
#include "reporting/IndividualAnswersFile.h"
#include "reporting/Reports.h"
#include "respondents/Quotas.h"
#include "styling/AttributeList.h"
#include "styling/ImageAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/EmailAlerts.h"
#include "survey/Expressions.h"
#include "survey/ExpressionContext.h"
#include "survey/Filter.h"
#include "survey/RandomRotatePages.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "survey/SurveyViews.h"
#include "tests/support/DashBoardFixture.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Gives a test its own freshly built survey, so one test can upgrade or overwrite it without
// touching another. Both helpers are static and keep no state. Two calls of Fixture have to save
// to the same bytes, because the damaged-stream test rebuilds its survey and goes on comparing
// with bytes saved earlier.
class SurveyStreamTest : public ::testing::Test {
protected:
    // A survey with every section it can hold here.
    static std::unique_ptr<TSurvey> Fixture() {
        // Objects are built in a unique_ptr, given their ids, and then released into a list under
        // a key that is mostly the id as text. Whatever must still be set on an object is set
        // before the release, since the unique_ptr is empty afterwards.
        auto survey = std::make_unique<TSurvey>();
        TSurvey& s = *survey;
        s.ID = 77;
        s.IDUA = 5;
        // The bytes above 127 make the writer use its escaped form: 0xE9 is 233, so the saved
        // property reads N=&Survey &233;t&233;. The ampersand in the title is escaped as well, as
        // &38;. Plain text such as "dad" takes the $ form, so both codings are covered.
        s.Name = "Survey \xE9t\xE9";
        s.Title = "Title & co";
        s.PageFormat = 2;
        s.Cs = 200;
        s.DI = {"line 1", "line 2"};
        s.MQ = 40;
        s.MA = 90;
        s.MT = 12;
        s.MLID = 3;
        s.RGPDProperties.DRP = 24;
        s.RGPDProperties.DAD = "dad";
        // A true flag is stored as -1 and a false one as 0, hence RGPD=-1 in the expected text.
        s.RGPDProperties.RGPD = true;

        // Languages
        s.AddLanguage(s.NewLanguageID(), "fr", nullptr, "Fran\xE7" "ais");
        s.AddLanguage(s.NewLanguageID(), "en", nullptr, "English");
        s.Languages().DefaultKey = "1";

        // Logic tree: a page, a branch with a page in each list, a rotation group.
        TSurveyLogicBranch& root = s.LogicTree();
        auto page = std::make_unique<TSurveyLogicPage>();
        page->ID = 10;
        page->PageItem()->Name = "P10";
        root.ThenList().Add("10", page.release());
        auto branch = std::make_unique<TSurveyLogicBranch>();
        branch->ID = 20;
        branch->Name = "B";
        // The condition needs a token of its own so that the branch writes a filter that is not
        // empty. The list receives the raw pointer directly.
        branch->Condition().Tokens().Add("x", new TAlwaysTrueExpression);
        auto inner = std::make_unique<TSurveyLogicPage>();
        inner->ID = 21;
        branch->ThenList().Add("21", inner.release());
        // A navigation page in the else list: the page count in the round-trip test reaches 3
        // (pages 10, 21 and 22) because GetPages is asked there with its first argument true.
        auto other = std::make_unique<TSurveyLogicNavigationPage>();
        other->ID = 22;
        branch->ElseList().Add("22", other.release());
        root.ThenList().Add("20", branch.release());
        auto group = std::make_unique<TRandomRotatePages>();
        group->Name = "g";
        group->TemplateIDs = {"10", "20"};
        group->ShuffledIDs = {"20", "10"};
        root.RotationGroups().Add("G", group.release());

        // Template pages, campaigns, images.
        auto templatePage = TTemplatePageItem::CreateForFormat(2);
        templatePage->D = 3;
        templatePage->Name = "T3";
        s.TemplatePages().Add("3", templatePage.release());
        // Campaigns are stored here as bare keys with no object. The round-trip test expects both
        // keys back and a null object under the first, so reading must not invent one.
        s.Campaigns().Add("501", nullptr);
        s.Campaigns().Add("502", nullptr);
        auto image = std::make_unique<TImageContainer>();
        image->ImageId = 900;
        image->MimeType = "image/png";
        s.Images().Add("900", image.release());

        // Question collections, one of them with a cascading question and its three combos.
        s.QuestionsNG().Add("41", NewTestQuestion(41).release());
        auto cascading = std::make_unique<TCascadingDropdownsQuestionItem>(false, 3, 0);
        cascading->SetQuestionId(42);
        // The three combos get the ids 43, 44 and 45 before they are listed, as the collection's
        // keys are expected to match them.
        const std::unique_ptr<TObjectCollection> levels = cascading->GetSubQuestions();
        for (int i = 0; i < levels->Count(); ++i) {
            dynamic_cast<TQuestionItem&>(*levels->ObjectAt(i)).SetQuestionId(43 + i);
        }
        // The reference is taken before the release empties the unique_ptr. It is then used to let
        // the question add its combos to the same list, so QuestionsUP holds 42, 43, 44 and 45 in
        // that order.
        TCascadingDropdownsQuestionItem& held = *cascading;
        s.QuestionsUP().Add("42", cascading.release());
        held.GetSubQuestions(s.QuestionsUP());
        s.QuestionsCV().Add("46", NewTestQuestion(46, "TComputedVariableQuestionItem").release());

        // A report with a dynamic filter.
        auto report = std::make_unique<THTMLReport>();
        report->ID = 3;
        report->Name = "Report";
        report->BU = "https://example.invalid/r";
        report->DynRubric()->Access().SetRespondentFilter(std::make_unique<TFilter>());
        report->DynRubric()->GetFilter()->Tokens().Add("k", new TAlwaysTrueExpression);
        s.Reports().Add("3", report.release());
        auto word = std::make_unique<TMSWReport>();
        word->ID = 4;
        word->SetOptions(nullptr);
        s.Reports().Add("4", word.release());

        // Items of each list.
        s.AnalysisItems().Add("60", NewTestQuestion(60, "TAnalysisQuestionItem").release());
        // The address-book items are keyed by field number, not by question id: questions 70 and
        // 71 stand under "0" and "1". The attribute on the item carries the same number as the
        // key.
        for (uint8_t field : {0, 1}) {
            auto item = NewTestQuestion(70 + field, "TABQuestionItem");
            auto attribute = std::make_unique<TABFieldAttribute>();
            attribute->AB = field;
            PutTestAttribute(*item, std::move(attribute));
            s.AddressBookItems().Add(IntToStr(field), item.release());
        }
        // Likewise keyed by the kind in its attribute: question 80 is found under "11".
        auto diff = NewTestQuestion(80, "TDiffDataQuestionItem");
        auto kind = std::make_unique<TDDAttribute>();
        kind->DD = 11;
        PutTestAttribute(*diff, std::move(kind));
        s.DiffDataItems().Add("11", diff.release());
        s.RecodedItems().Add("81", NewTestQuestion(81, "TRecodedQuestionItem").release());
        s.ComputedItems().Add("82", NewTestQuestion(82, "TComputedNumericQuestionItem").release());

        // Analysis filters, the second one current.
        TAnalysisFilter& women = s.CreateAnalysisFilter("Women");
        women.AllCampaigns = false;
        women.CampaignIds().Add("501", nullptr);
        TAnalysisFilter& recent = s.CreateAnalysisFilter("Recent");
        recent.AnsweredAfter = "202001010000";
        recent.DisplayedOnly = true;
        recent.Expression().Tokens().Add("t", new TAlwaysTrueExpression);
        s.CurrentAnalysisFilterID = recent.Id;

        // Quotas, the analysis tree, e-mail alerts.
        auto quota = std::make_unique<TQuota>();
        quota->ID = 8;
        quota->Name = "Q";
        quota->Campaigns().Add("501", nullptr);
        s.Quotas().Add("8", quota.release());
        auto table = std::make_unique<TAnalysisTreeFrequencyTable>();
        // The new survey's tree counter stands at 6, so this node becomes 7. The data view takes
        // the next number, one more is used before the export node, and that node becomes 10,
        // which is the MAT=10 expected after saving.
        table->ID = s.NewAnalysisTreeID();
        table->CrossTab().Name = "Frequencies";
        // PlaceNode takes a reference to a pointer of the base type, which a unique_ptr to the
        // derived node cannot bind to. The same variable then carries the later nodes too.
        std::unique_ptr<TAnalysisTree> placed = std::move(table);
        s.AnalysisTree().PlaceNode(placed, -1);
        auto view = std::make_unique<TAnalysisTreeDataView>();
        view->ID = s.NewAnalysisTreeID();
        view->IP = 4;
        placed = std::move(view);
        s.AnalysisTree().PlaceInDashboardGroup(placed, 12, "Board", s);
        TLinguisticOptions options;
        auto alert = std::make_unique<TEmailAlert>(&options);
        alert->ID = 6;
        alert->Name = "Alert";
        alert->PageID = 10;
        s.EmailAlerts().Add("6", alert.release());

        // A dashboard, and an individual-answers export with its tree node.
        auto dashBoard = MakeFixtureDashBoard();
        dashBoard->SetSurvey(&s); // as the survey's reader attaches it: its filter becomes the first one
        s.Dashboards().Add("7", dashBoard.release());
        auto file = std::make_unique<TIndividualAnswersFile>(15, true);
        file->Name = "Export";
        s.IndividualAnswersFiles().Add("15", file.release());
        auto exportNode = std::make_unique<TAnalysisTreeIndividualAnswerFile>();
        exportNode->ID = s.NewAnalysisTreeID();
        // The node refers to the export by its id alone. The name it shows is resolved from the
        // file of that id when the references are linked.
        exportNode->FileID = 15;
        placed = std::move(exportNode);
        s.AnalysisTree().PlaceNode(placed, -1);
        return survey;
    }

    static TBytes Saved(const TSurvey& survey) { return WrittenEncoded(survey); }
};

// The keys come back in list order, so a comparison checks the order of the entries as well as
// their presence.
std::vector<std::string> Keys(const TObjectCollection& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i) {
        keys.push_back(list.KeyAt(i));
    }
    return keys;
}

TEST_F(SurveyStreamTest, NewSurveyWritesItsSixtyPropertiesSortedByTag) {
    // Nothing is set on this survey, so the expected text pins the defaults of a new one. The tags
    // are sorted without regard to case, which puts Cs between CQ and CSD. The version is
    // computed, so a new version number does not break the test.
    TSurvey survey;
    const TBytes written = Saved(survey);
    const std::string version = "V=" + IntToStr(CurrentVersionNumber());
    // clang-format off
    const TBytes expected = Strs({"*", "60",
        "AB=-1", "AC=-1", "AF=0", "AL=-1", "ARS=", "BC=-1", "BL=-1", "CQ=-1", "Cs=0", "CSD=", "CV=-1",
        "DAD=", "DARP=", "DB=-1", "DC=-1", "DD=-1", "DFE=0", "DI=", "DRP=0", "DU=", "EA=-1",
        "I=0", "IAC=-1", "IC=-1", "IDUA=0", "LV=-1",
        "MA=0", "MAT=6", "MB=0", "MC=0", "MD=0", "ME=0", "MF=0", "MIA=0", "ML=1", "MLI=0", "MLID=0",
        "MM=0", "MNC=-1", "MO=0", "MQ=0", "MR=0", "MSD=", "MT=0",
        "N=", "ND=-1", "NG=-1", "P=0", "PD=", "QC=-1", "RC=-1", "RGPD=0", "RW=0", "SL=-1",
        "T=", "TP=-1", "TT=0", "UP=-1", version, "W=0"});
    // clang-format on
    ASSERT_GE(written.size(), expected.size());
    // The sections follow the property list, so just the leading bytes are compared. The size is
    // asserted first because the range would otherwise run past the end of a shorter output.
    EXPECT_EQ(TBytes(written.begin(), written.begin() + static_cast<long>(expected.size())), expected);
}

TEST_F(SurveyStreamTest, FixtureSavesLoadsAndSavesToTheSameBytes) {
    const std::unique_ptr<TSurvey> fixture = Fixture();
    const TBytes first = Saved(*fixture);

    TSurvey loaded;
    EXPECT_EQ(LoadEncoded(first, loaded), 0);
    // Equal bytes show that reading loses nothing the writer stores. They cannot show a value that
    // neither side handles, which is why the fixed property text and the checks of single values
    // follow.
    EXPECT_EQ(Saved(loaded), first);

    // The property list as fixed text: coded strings, DI as the list's text (each line ended by CR LF).
    const std::string version = "V=" + IntToStr(CurrentVersionNumber());
    // clang-format off
    const TBytes properties = Strs({"*", "60",
        "AB=-1", "AC=-1", "AF=1", "AL=-1", "ARS=", "BC=-1", "BL=-1", "CQ=-1", "Cs=200", "CSD=", "CV=-1",
        "DAD=$dad", "DARP=", "DB=-1", "DC=-1", "DD=-1", "DFE=0", "DI=&line 1&13;&10;line 2&13;&10;", "DRP=24", "DU=",
        "EA=-1", "I=77", "IAC=-1", "IC=-1", "IDUA=5", "LV=-1",
        "MA=90", "MAT=10", "MB=0", "MC=0", "MD=0", "ME=0", "MF=2", "MIA=0", "ML=1", "MLI=2", "MLID=3",
        "MM=0", "MNC=-1", "MO=0", "MQ=40", "MR=0", "MSD=", "MT=12",
        "N=&Survey &233;t&233;", "ND=-1", "NG=-1", "P=2", "PD=", "QC=-1", "RC=-1", "RGPD=-1", "RW=0", "SL=-1",
        "T=&Title &38; co", "TP=-1", "TT=0", "UP=-1", version, "W=0"});
    // clang-format on
    ASSERT_GE(first.size(), properties.size());
    EXPECT_EQ(TBytes(first.begin(), first.begin() + static_cast<long>(properties.size())), properties);

    EXPECT_EQ(loaded.Name, "Survey \xE9t\xE9");
    EXPECT_EQ(loaded.Cs, 200);
    EXPECT_EQ(loaded.DI, (TStringList{"line 1", "line 2"}));
    EXPECT_EQ(loaded.MAT, 10);
    EXPECT_TRUE(loaded.RGPDProperties.RGPD);
    EXPECT_EQ(loaded.Languages().Languages().Count(), 2);
    EXPECT_EQ(Keys(loaded.TemplatePages()), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Keys(loaded.Campaigns()), (std::vector<std::string>{"501", "502"}));
    EXPECT_EQ(loaded.Campaigns().ObjectAt(0), nullptr);
    // The combos 43 to 45 must be back in the list beside their cascading question, in the same
    // places.
    EXPECT_EQ(Keys(loaded.QuestionsUP()), (std::vector<std::string>{"42", "43", "44", "45"}));
    EXPECT_EQ(Keys(loaded.AddressBookItems()), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Keys(loaded.DiffDataItems()), (std::vector<std::string>{"11"}));
    EXPECT_EQ(Keys(loaded.Reports()), (std::vector<std::string>{"3", "4"}));
    auto& report = dynamic_cast<THTMLReport&>(*loaded.Reports().ObjectAt(0));
    // Reports, quotas and filters hold a pointer to their survey, which is not part of the bytes.
    // Reading has to set it to the survey being loaded, not leave it null or pointing at the
    // fixture.
    EXPECT_EQ(report.GetSurvey(), &loaded);
    EXPECT_EQ(report.BU, "https://example.invalid/r");
    EXPECT_EQ(dynamic_cast<TMSWReport&>(*loaded.Reports().ObjectAt(1)).Options(), nullptr);
    EXPECT_EQ(dynamic_cast<TQuota&>(*loaded.Quotas().ObjectAt(0)).GetSurvey(), &loaded);
    EXPECT_EQ(Keys(loaded.AnalysisFilters()), (std::vector<std::string>{"0", "1"}));
    // The current filter is found again through the stored id 1, so this covers both the id and
    // the list it is looked up in.
    ASSERT_NE(loaded.GetCurrentAnalysisFilter(), nullptr);
    EXPECT_EQ(loaded.GetCurrentAnalysisFilter()->Name, "Recent");
    EXPECT_EQ(loaded.GetCurrentAnalysisFilter()->GetSurvey(), &loaded);
    EXPECT_TRUE(loaded.GetCurrentAnalysisFilter()->DisplayedOnly);
    ASSERT_NE(loaded.AnalysisTree().FindNodeById(7), nullptr);
    EXPECT_EQ(loaded.AnalysisTree().FindNodeById(7)->GetName(), "Frequencies");
    EXPECT_EQ(loaded.LogicTree().GetPages(true, false)->Count(), 3);
    EXPECT_EQ(loaded.LogicTree().RotationGroups().Count(), 1);

    // The dashboard is attached to the loaded survey; the export node names its file once the
    // references are linked again.
    ASSERT_EQ(Keys(loaded.Dashboards()), (std::vector<std::string>{"7"}));
    const auto& dashBoard = dynamic_cast<const TDashBoard&>(*loaded.Dashboards().ObjectAt(0));
    EXPECT_EQ(dashBoard.Survey(), &loaded);
    EXPECT_EQ(dashBoard.Name, "Sales");
    EXPECT_EQ(dashBoard.GetFirstPageId(), 3);
    ASSERT_EQ(Keys(loaded.IndividualAnswersFiles()), (std::vector<std::string>{"15"}));
    const auto& file = dynamic_cast<const TIndividualAnswersFile&>(*loaded.IndividualAnswersFiles().ObjectAt(0));
    EXPECT_EQ(file.Name, "Export");
    EXPECT_EQ(file.Titles().Count(), 2);
    loaded.RelinkQuestionReferences(false);
    ASSERT_NE(loaded.AnalysisTree().FindNodeById(10), nullptr);
    EXPECT_EQ(loaded.AnalysisTree().FindNodeById(10)->GetName(), "Export");
}

TEST_F(SurveyStreamTest, AnUpgradedFixtureWithTheStandardItemsSavesLoadsAndSavesToTheSameBytes) {
    const std::unique_ptr<TSurvey> fixture = Fixture();
    // At 300 the steps for versions below 320 and later thresholds run, while those for 199, 200,
    // 203 and 209 are passed over. The name "First" is therefore not applied, and "en" is not used
    // either, since the fixture already has languages.
    fixture->Version = 300;
    fixture->NewMultipleImageIDFunction = [](int32_t) { return 950; };
    bool older = false;
    // The first false leaves out the third step group. The null arguments are the done, tick and
    // start callbacks and the linguistic options, so the upgrade must also work without progress
    // reports.
    fixture->UpgradeToCurrentModel("en", "First", older, false, nullptr, nullptr, nullptr, nullptr, false, "");
    // The fixture brought two address-book items and one derived-data item, so the rest of the 108
    // and 35 were added by the upgrade.
    ASSERT_EQ(fixture->AddressBookItems().Count(), 108);
    ASSERT_EQ(fixture->DiffDataItems().Count(), 35);
    const TBytes first = Saved(*fixture);

    TSurvey loaded;
    EXPECT_EQ(LoadEncoded(first, loaded), 0);
    EXPECT_EQ(Saved(loaded), first);
    EXPECT_EQ(Keys(loaded.DiffDataItems()), Keys(fixture->DiffDataItems()));
}

TEST_F(SurveyStreamTest, QuestionCollectionCountsTheDerivedCombos) {
    const std::unique_ptr<TSurvey> fixture = Fixture();
    TBytes expected;
    // The 4 is question 42 plus its combos 43, 44 and 45. The first entry written is the cascading
    // question itself, as its key followed by its class name.
    Str(Str(Str(Str(expected, "*"), "1"), "B=-1"), "*");
    Str(Str(Str(expected, "4"), "42"), "TCascadingDropdownsQuestionItem");
    const TBytes written = WrittenEncoded(fixture->QuestionsUP());
    ASSERT_GE(written.size(), expected.size());
    EXPECT_EQ(TBytes(written.begin(), written.begin() + static_cast<long>(expected.size())), expected);

    // The older layout: a coded count and coded triples (a bare question: its keys, then the item
    // base without attribute or child).
    const TBytes old = Strs({"*", "1", "B=-1", "$1", "$46", "$TQuestionItem", "*", "2", "DT=0", "IQ=46",
                             "*", "8", "A=-1", "B=0", "C=-1", "D=0", "L=0", "N=", "R=0", "T=0", "$0", "$0"});
    TQuestionCollec read(1);
    EXPECT_EQ(LoadEncoded(old, read), 0);
    EXPECT_EQ(Keys(read), (std::vector<std::string>{"46"}));
}

TEST_F(SurveyStreamTest, ADocumentWithoutTheNewerFlagsTakesTheReadDefaults) {
    // Only I: no section, no MAT, no MNC.
    const TBytes bytes = Strs({"*", "1", "I=3"});
    TSurvey survey;
    // The name is set beforehand to show that a property absent from the document is reset to its
    // default and does not keep the old value.
    survey.Name = "kept?";
    EXPECT_EQ(LoadEncoded(bytes, survey), 0);
    EXPECT_EQ(survey.ID, 3);
    EXPECT_EQ(survey.MAT, 6);
    // A new survey writes MNC=-1, yet a document without that tag reads it as false. The default
    // for reading thus differs from the one for creating.
    EXPECT_FALSE(survey.MNC);
    EXPECT_EQ(survey.Version, 0);
    EXPECT_EQ(survey.Name, "");
    EXPECT_EQ(survey.AnalysisTree().ChildCount(), 5); // the new survey's groups stay
}

TEST_F(SurveyStreamTest, ATreeWithoutAnExportGroupGetsOneAtPositionOne) {
    TBytes bytes = Strs({"*", "2", "DC=-1", "MAT=9",
                         "*", "4", "AT=0", "FD=0", "FI=-1", "GN=$Root",
                         "*", "3", "HC=-1", "I=1", "IP=-1", "$2",
                         "$TAnalysisTreeGroup", "*", "4", "AT=3", "FD=0", "FI=0", "GN=$VDD#9#27",
                         "*", "3", "HC=-1", "I=2", "IP=-1", "$0",
                         "$TAnalysisTreeGroup", "*", "4", "AT=2", "FD=0", "FI=0", "GN=$Questions#9#27",
                         "*", "3", "HC=-1", "I=4", "IP=-1", "$0"});
    TSurvey survey;
    EXPECT_EQ(LoadEncoded(bytes, survey), 0);
    // The document brings the counter 9 and the groups 2 and 4, but no export group. The added
    // group takes the next id, 10, and moves the counter with it. It lands between the two groups
    // read, which makes three children.
    EXPECT_EQ(survey.MAT, 10);
    ASSERT_EQ(survey.AnalysisTree().ChildCount(), 3);
    const auto& added = dynamic_cast<const TAnalysisTreeGroup&>(*survey.AnalysisTree().NodeAt(1));
    EXPECT_EQ(added.Name, "FI#9#27");
    EXPECT_EQ(added.Kind, agkIndividualAnswerFiles);
    EXPECT_EQ(added.ID, 10);
}

TEST_F(SurveyStreamTest, ACutOrDamagedStreamChangesNothing) {
    const std::unique_ptr<TSurvey> fixture = Fixture();
    const TBytes whole = Saved(*fixture);
    std::unique_ptr<TSurvey> held = Fixture();
    // Just the name differs from the survey being loaded, so a partly applied read would show up
    // as a difference from the bytes kept here.
    held->Name = "held";
    const TBytes before = Saved(*held);
    // The first cut is at 0, so an empty stream is refused as well. The step of 97 samples the
    // stream, so that cuts fall at many different places in its sections.
    for (size_t cut = 0; cut < whole.size(); cut += 97) {
        const TBytes shortened(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_THROW(LoadEncoded(shortened, *held), EReadError) << "cut at " << cut;
    }
    // Damaged bytes: whatever a damaged stream does, a refused one changes nothing.
    int refused = 0;
    for (size_t at = 150; at < whole.size(); at += 61) {
        TBytes damaged = whole;
        damaged[at] = 0x7F; // a value type the stream has not
        try {
            LoadEncoded(damaged, *held);
        } catch (const Exception&) {
            ++refused;
            EXPECT_EQ(Saved(*held), before) << "damaged at " << at;
            continue;
        }
        // The byte was inside a text: the document read changes the survey; start again.
        held = Fixture();
        held->Name = "held";
    }
    // Without this lower bound the test could pass with hardly any damaged stream refused, and the
    // comparison in the catch block would prove little.
    EXPECT_GT(refused, 10);
    EXPECT_EQ(Saved(*held), before);
}

TEST_F(SurveyStreamTest, AnalysisFiltersOfBothListsInFixedBytes) {
    // One filter of the older list (AL) and one of AC, each as its own save form writes it.
    const auto filterBytes = [](int id, const std::string& name, const std::string& dates) {
        TBytes bytes = Strs({"*", "17", "A=1", "AAD=$" + dates, "ABD=$189912300000", "AC=0", "C=-1", "CC=-1",
                             "D=0", "DC=-1", "DF=0", "DY=-1", "F=-1", "I=" + IntToStr(id), "IAD=$189912300000",
                             "IBD=$189912300000", "IQ=0", "N=$" + name, "QC=-1", "$1", "$501", "$0", "$0", "$0",
                             "*", "1", "C=-1", "$0"});
        return bytes;
    };
    const TBytes oldFilter = filterBytes(0, "Old", "189912300000");
    const TBytes filter = filterBytes(4, "Women", "202001010000");
    // AF=4 names the filter of the AC list, whose own id is 4, as current. MF=5 is the next free
    // number. The id also becomes the list key, so the expected key is "4".
    TBytes bytes = Strs({"*", "4", "AC=-1", "AF=4", "AL=-1", "MF=5", "$1"});
    Raw(bytes, oldFilter);
    Str(bytes, "$1");
    Raw(bytes, filter);

    TSurvey survey;
    ASSERT_EQ(LoadEncoded(bytes, survey), 0);
    ASSERT_EQ(Keys(survey.AnalysisFilters()), (std::vector<std::string>{"4"}));
    TAnalysisFilter* read = survey.GetCurrentAnalysisFilter();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Name, "Women");
    EXPECT_EQ(read->AnsweredAfter, "202001010000");
    EXPECT_EQ(read->GetSurvey(), &survey);
    ASSERT_EQ(survey.OldAnalysisFilters().Count(), 1);
    EXPECT_EQ(dynamic_cast<TAnalysisFilter&>(*survey.OldAnalysisFilters().ObjectAt(0)).GetSurvey(), &survey);

    // Written back: the old list, then (after the items) AC with the same bytes.
    TBytes al = Strs({"$1"});
    Raw(al, oldFilter);
    TBytes ac = Strs({"$1"});
    Raw(ac, filter);
    const TBytes written = Saved(survey);
    // Gives the offset of the part within the written bytes. When the part is missing, std::search
    // returns the end and the offset equals the size, so an offset below the size means that it
    // was found.
    const auto at = [&written](const TBytes& part) {
        return std::search(written.begin(), written.end(), part.begin(), part.end()) - written.begin();
    };
    EXPECT_LT(at(al), static_cast<long>(written.size()));
    EXPECT_LT(at(al), at(ac));
    EXPECT_LT(at(ac), static_cast<long>(written.size()));
}

TEST_F(SurveyStreamTest, AnUnknownReportClassIsARefusedRead) {
    // RC=-1 announces the report section, which holds one report of a class the reader does not
    // know. The load must fail with EReadError and not skip the entry.
    TBytes bytes = Strs({"*", "1", "RC=-1", "$1", "$TOtherReport"});
    TSurvey survey;
    EXPECT_THROW(LoadEncoded(bytes, survey), EReadError);
}

} // namespace
} // namespace oxbrow
