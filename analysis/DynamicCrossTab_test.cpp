/*
 * Checks the cross tab definition from outside: its save form byte by byte, cloning, naming,
 * filter lookup, work on its elements and transposition. The helpers build small axis trees on
 * test variables, and others spell out the bytes that a part of the save form must have, so a test
 * can compare what is written and feed the same bytes back. Most tests run in a fixture that
 * switches the thread to English before a cross tab is built, because the default population label
 * is a thread text. The transposition tests add a survey with a fixed last answer id, which makes
 * the new ids predictable. Refreshing, selecting, collecting and transposing are checked through
 * the elements, variables and collections they change. Computation of the result tables is not
 * exercised here.
 */
#include "analysis/DynamicCrossTab.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/Category.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/StatisticalTests.h"
#include "analysis/TableProperty.h"
#include "items/AnswerItems.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartProperty.h"
#include "respondents/AnswerArrays.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "styling/AnalysisAttributes.h"
#include "styling/IdListAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Survey.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

using namespace streambytes;
using namespace crosstabbytes;

// The id is set directly and does not pass through the cross tab's counter. A test that gives
// literal ids therefore leaves M at 0, and one that later needs a fresh id has to call
// NextElementId for its elements too.
std::unique_ptr<TDynCrossElement> NewElement(int32_t id, int32_t questionId, const std::string& name) {
    auto element = std::make_unique<TDynCrossElement>(NewTestVariable(questionId, name), false);
    element->Id = id;
    return element;
}

// The parent takes ownership, so the returned pointer is good only while that node stays in the
// tree. The static_cast holds because NewElement makes nothing but TDynCrossElement.
TDynCrossElement* AddElement(TDynCrossTree& parent, int32_t id, int32_t questionId, const std::string& name) {
    return static_cast<TDynCrossElement*>(parent.AddChild(NewElement(id, questionId, name)));
}

// Throws std::bad_cast when the variable is of another class. Fetch the reference again after
// relinking or transposing into the element, since both give it another variable.
TAnalysisQuestionItem& QuestionOf(const TDynCrossElement& element) {
    return dynamic_cast<TAnalysisQuestionItem&>(*element.QuestionItem());
}

// The position counts children from 0 and is not an answer id: with answers 100 and 101, position
// 1 gives answer 101.
TAnalysisAnswerItem& AnswerOf(const TAnalysisQuestionItem& question, int position) {
    return dynamic_cast<TAnalysisAnswerItem&>(*question.GetChild(position));
}

// The analysis answers an answer groups (its group attribute's AAI).
TStringList GroupedIds(const TDrawingItem& answer) {
    // The pointer form of the cast gives nullptr both for a missing attribute and for one of
    // another class, so an answer that groups nothing yields an empty list instead of failing.
    const auto* group = dynamic_cast<const TAnalysisAnswerGroupAttribute*>(
        answer.Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
    return group != nullptr ? group->AAI : TStringList{};
}

// The answer ids of the variable's children from the position on, as texts.
TStringList AnswerIds(const TAnalysisQuestionItem& question, int from, int count) {
    // The range must lie within the children, as there is no check here. From 0 with count 2 reads
    // the children at 0 and 1.
    TStringList ids;
    for (int i = from; i < from + count; ++i) {
        ids.push_back(AnswerOf(question, i).GetAnswerIdText());
    }
    return ids;
}

TStringList TitleOf(const TModelObject* chartModel) {
    // Needs a cross tab that holds a chart model. With a chart property in place ChartModel() is
    // nullptr, and dereferencing it here would be undefined.
    return dynamic_cast<const TChartZorvexAncestor&>(*chartModel).Title->Lines;
}

std::string Hex(std::string_view text) {
    std::string hex;
    // The bytes are taken as unsigned because a plain char may be signed, and a byte such as 0xE9
    // would then give a negative index. Each byte gives two digits, high half first: 'C' is 0x43
    // and becomes "43".
    for (unsigned char c : text) {
        hex += "0123456789ABCDEF"[c >> 4];
        hex += "0123456789ABCDEF"[c & 15];
    }
    return hex;
}

// A desktop chart property as stored, its two charts in text form: read, it keeps them pending
// and writes them back unchanged.
TBytes StoredChartProperty(const std::string& title) {
    // The title travels in the Nt entry, and a property read from these bytes shows it as
    // PendingTitle. The two charts are hex texts, which is why they go through Hex first.
    return Props({"Ch=$" + Hex("Chart\nSeries=TBarSeries\n"), "G=8",
                  "GCh=$" + Hex("Chart\nSeries=TPieSeries\n"), "Gm=-1", "Gs=-1", "H=440", "Nt=$" + title,
                  "P=32", "Pc=0", "Pt=0", "T=14", "W=600"});
}

// The entries stand in the order they are written, sorted by tag, because the tests compare whole
// byte sequences. Both axes, the legend and the chart labels of a new column chart share this
// list.
const std::vector<std::string> DefaultTextStyle{"B=0", "FI=0", "I=0", "S=11", "TC=$clBlack", "TS=0", "U=0"};

// A text area: its list, then a formatted text without paragraphs.
TBytes TextAreaBytes(bool visible) {
    // A true flag is written as -1 and a false one as 0, here as in the other property lists.
    return Cat({Props({"A=1", "C=", visible ? "V=-1" : "V=0"}), Props({}), Strs({"$0"})});
}

// A new axis of the column chart: title list and style, the axis list (automatic range, grid
// colour #CECECE), the labels and their style. The category axis ("xAxis") is visible without
// grid lines; the value axis ("yAxis") the reverse.
TBytes NewAxisBytes(bool category) {
    // The category flag changes three entries and nothing else: G (grid lines), NA (the axis name)
    // and VA (visibility). G and VA are opposite to each other on both axes.
    return Cat({Props({"A=1", "T=", "VT=0"}), Props(DefaultTextStyle),
                Props({"AA=-1", "AI=-1", "AM=-1", "C=&&36;00CECECE", "CCT=1", category ? "G=0" : "G=-1",
                       category ? "NA=$xAxis" : "NA=$yAxis", "SI=$0", "SM=$0", "SX=$0",
                       category ? "VA=-1" : "VA=0"}),
                Props({"AL=-1"}), Props(DefaultTextStyle)});
}

// What a new column chart model writes after its class name: stacking, the category and value
// axes, the 3D options, the legend and its style, the base list, the chart labels, the title, the
// subtitle and the footer.
TBytes NewColumnChartBytes() {
    // The order of the parts is the order of writing, so a part added to the chart model has to be
    // added here at the same place. Of the three text areas at the end only the last, the footer,
    // is visible.
    return Cat({Props({"S=0"}), Strs({"$TAxeCommonX"}), NewAxisBytes(true), Strs({"$TAxeCommon"}),
                NewAxisBytes(false), Props({"A=0", "B=0", "E=0"}),
                Props({"BC=$clBlack", "BS=0", "CS=0", "HP=1", "L=0", "RP=1", "S=0", "V=-1", "VP=2"}),
                Props(DefaultTextStyle),
                Props({"BC=$clBlack", "BS=1", "BT=-1", "BV=0", "C=$clBlack", "CH=0", "F=-1", "H=440", "I=-1",
                       "PC=0", "PI=32", "SC=0", "T=1", "TC=0", "UI=1", "W=600"}),
                Strs({"$TLabels"}), Props({"C=0", "D=-1", "MT=-1", "P=0", "ST=0", "V=-1"}),
                Props(DefaultTextStyle), TextAreaBytes(false), TextAreaBytes(false), TextAreaBytes(true)});
}

// A pie chart model of chart type 22 as stored before footers, after its class name: its 3D
// options, its legend with the legend's text style, the base list, the chart labels with their
// text style, the title and the subtitle (each a list and a formatted text without paragraphs).
TBytes StoredPie(const std::string& title) {
    // Holds far fewer entries than a chart written today. The empty property lists must still be
    // there, because the reader takes the parts one after the other and would otherwise read the
    // next part as the missing list.
    return Cat({Strs({"$TChartZorvexPie"}), Props({}), Props({"BC=$clBlack"}), Props({"TC=$clBlack"}),
                Props({"BC=$clBlack", "C=$clBlack", "T=7", "UI=22"}), Strs({"$TLabelsPie"}), Props({}),
                Props({"TC=$clBlack"}), Props({"C=$" + title, "V=-1"}), Props({}), Strs({"$0"}), Props({}),
                Props({}), Strs({"$0"})});
}

std::unique_ptr<TChartProperty> PendingChartProperty(const std::string& title) {
    // Goes through the reader because the pending state comes from loading stored bytes. The
    // caller gets ownership, ready to be moved into SetChartProperty.
    auto property = std::make_unique<TChartProperty>();
    LoadEncoded(StoredChartProperty(title), *property);
    return property;
}

TDynCrossElement* AsElement(TDynCrossTree* node) {
    // Gives nullptr for a null node or one that is no element. Callers that dereference the result
    // at once rely on the node being an element.
    return dynamic_cast<TDynCrossElement*>(node);
}

// A minimal grouping object whose public Name lets a test see whether a rename of the cross tab
// reached the group. The cross tab only refers to it, so the test keeps it alive.
class TNamedGroup : public IGroupingObjectView {
public:
    std::string GetName() const override { return Name; }
    void SetName(std::string_view name) override { Name = std::string(name); }
    std::string Name = "Group";
};

// Supplies a small cross tab with known contents together with the bytes it must write. FillSmall,
// SmallEntries and SmallTestsAndAxes describe the same object, so a change to one of them has to
// be followed in the other two.
class DynamicCrossTabTest : public ::testing::Test {
protected:
    // X: Age (1) crossed with Sex (2) inside it; Y: Region (3); one test; the default chart model.
    static void FillSmall(TDynCrossTab& crossTab) {
        crossTab.Name = "Sales";
        // The three ids are drawn in separate statements, which fixes their order: Age 1, Sex 2,
        // Region 3. The counter then stands at 3, the M=3 of the expected entries.
        TDynCrossElement* age = AddElement(crossTab.XAxis(), crossTab.NextElementId(), 5, "Age");
        AddElement(*age, crossTab.NextElementId(), 6, "Sex");
        AddElement(crossTab.YAxis(), crossTab.NextElementId(), 7, "Region");
        auto test = std::make_unique<TBivariateChi2Test>();
        test->Active = true;
        // The collection owns its tests and takes a raw pointer, hence the release. The key has to
        // be the class name, since lookup and the save form both go by it.
        crossTab.Tests().Add("TBivariateChi2Test", test.release());
    }

    static std::vector<std::string> SmallEntries(const std::string& chartFlag) {
        // The chart flag is the only entry that differs between the two kinds of chart, and
        // "C=..." has to stay between A and D to keep the tag order. P holds the English default
        // label, so these entries match only while the thread language is English.
        return {"A=-1",
                chartFlag,
                "D=-1",
                "DF=-1",
                "GI=-1",
                "HS=0",
                "IF=-1",
                "IR=-1",
                "M=3",
                "N=$Sales",
                "P=$Population: #POPSIZE#",
                "Q=0",
                "QR=0",
                "S=-1",
                "SR=0",
                "T=-1",
                "X=-1",
                "Y=-1",
                "Z=0"};
    }

    static TBytes SmallTestsAndAxes() {
        TBytes bytes;
        // The count comes first, then each test as class name and body, then X and Y. Age has a
        // child and is spelled out as entries, variable and child part, while Sex and Region are
        // leaves and use the short helper.
        Str(bytes, "$1");
        Str(bytes, "$TBivariateChi2Test");
        return Cat({bytes, Props({"A=-1", "L=1", "O=16771276", "T=$0.95", "U=10346495"}),
                    ChildPart({{"TDynCrossElement",
                                Cat({Props(ElementEntries(1, "Age")), VariableBody(5, "Age"),
                                     ChildPart({{"TDynCrossElement", VariableLeafBytes(2, 6, "Sex")}})})}}),
                    ChildPart({{"TDynCrossElement", VariableLeafBytes(3, 7, "Region")}})});
    }

    // As a member it is constructed before a test body runs, so a cross tab created in the body
    // already takes the English label.
    TThreadLanguageSwitch english{"en"}; // the default population label is the thread's text
};

// ---- Save form ----

// Without the fakes: the program's own chart model and table property make a new cross tab.
TEST(DynamicCrossTabPartsTest, ANewCrossTabTakesTheProgramsChartModelAndTableProperty) {
    // Declared outside the assertion because the macro puts its statement in a block of its own,
    // and the object is needed afterwards.
    std::unique_ptr<TDynCrossTab> crossTab;
    ASSERT_NO_THROW(crossTab = std::make_unique<TDynCrossTab>());
    ASSERT_NE(crossTab->ChartModel(), nullptr);
    EXPECT_EQ(crossTab->ChartModel()->ClassName(), "TChartZorvexCommon");
    EXPECT_EQ(crossTab->TableProperty().ClassName(), "TTableProperty");
}

TEST_F(DynamicCrossTabTest, ASmallCrossTabWritesItsFixedBytesAndReadsBackThroughTheFactory) {
    TDynCrossTab crossTab;
    FillSmall(crossTab);
    const TBytes expected =
        Cat({Props(SmallEntries("C=0")), SmallTestsAndAxes(), Strs({"$TChartZorvexCommon"}),
             NewColumnChartBytes(), Props({"ST=0", "T=0", "VP=-1", "VS=0", "VT=0"})});
    ASSERT_EQ(WrittenEncoded(crossTab), expected);

    // Made by class name, as an owner reading a stored cross tab would get it, which also proves
    // that the class is known to the factory.
    std::unique_ptr<TModelObject> made = CreateModelObject("TDynCrossTab");
    auto* read = dynamic_cast<TDynCrossTab*>(made.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(LoadEncoded(expected, *read), 0);
    // Writing the object again compares all stored parts at once. The checks after it look at a
    // few values directly, so that a mistake made alike in reading and writing still shows.
    EXPECT_EQ(WrittenEncoded(*read), expected);
    EXPECT_EQ(read->M, 3);
    EXPECT_EQ(read->Name, "Sales");
    // The entry D=-1 is present and so is kept. Without the entry the reader would put 1 here.
    EXPECT_EQ(read->Decimals, -1);
    EXPECT_TRUE(read->HasChartModel());
    ASSERT_EQ(read->Tests().Count(), 1);
    EXPECT_TRUE(dynamic_cast<TStatisticalTest*>(read->Tests().ObjectAt(0))->Active);
    // Two elements but one leaf: Sex lies inside Age, so Age is an inner node.
    EXPECT_EQ(read->XAxis().LeafCount(), 1);
    EXPECT_EQ(AsElement(read->XAxis().LeafAt(0))->GetName(), "Sex");
    EXPECT_EQ(AsElement(read->YAxis().LeafAt(0))->Id, 3);
}

TEST_F(DynamicCrossTabTest, AChartPropertyIsWrittenWithoutClassName) {
    TDynCrossTab crossTab;
    FillSmall(crossTab);
    // Putting in a property frees the default chart model. In the bytes this turns C to -1, and
    // the chart follows the axes with no class name before it.
    crossTab.SetChartProperty(PendingChartProperty("Sales"));
    EXPECT_EQ(crossTab.ChartModel(), nullptr);
    const TBytes expected =
        Cat({Props(SmallEntries("C=-1")), SmallTestsAndAxes(), StoredChartProperty("Sales"),
             Props({"ST=0", "T=0", "VP=-1", "VS=0", "VT=0"})});
    ASSERT_EQ(WrittenEncoded(crossTab), expected);

    TDynCrossTab read; // holds a chart model until the property is read
    EXPECT_EQ(LoadEncoded(expected, read), 0);
    EXPECT_FALSE(read.HasChartModel());
    EXPECT_EQ(read.ChartModel(), nullptr);
    EXPECT_EQ(dynamic_cast<TChartProperty&>(*read.ChartProperty()).PendingTitle, "Sales");

    // Reading a chart model back replaces the property.
    TDynCrossTab withModel;
    EXPECT_EQ(LoadEncoded(WrittenEncoded(withModel), read), 0);
    EXPECT_TRUE(read.HasChartModel());
}

TEST_F(DynamicCrossTabTest, ALayoutWithoutPresenceFlagsReadsOnlyTheChartModel) {
    // With X, Y, T and S missing, no part is read for them, and with C missing the chart is taken
    // to be a chart model. The class name of the pie therefore comes straight after the property
    // list.
    const TBytes stored = Cat({Props({"M=4", "N=$Old"}), StoredPie("Pie title")});

    TDynCrossTab crossTab;
    EXPECT_EQ(LoadEncoded(stored, crossTab), 0);
    EXPECT_EQ(crossTab.M, 4);
    // A new cross tab starts at -1, so the 1 shows that the reader writes its default over the
    // existing value when the tag is missing.
    EXPECT_EQ(crossTab.Decimals, 1); // the reader's default
    EXPECT_TRUE(crossTab.UseSurveyFilter);
    EXPECT_TRUE(crossTab.Crossed);
    EXPECT_EQ(crossTab.PopulationLabel, "Population: #POPSIZE#");
    EXPECT_TRUE(crossTab.XAxis().IsEmpty());
    EXPECT_TRUE(crossTab.YAxis().IsEmpty());
    EXPECT_EQ(crossTab.Tests().Count(), 0);
    // Without the T flag nothing is read for the table property, and the one made by the
    // constructor stays in place.
    EXPECT_TRUE(dynamic_cast<TTableProperty&>(crossTab.TableProperty()).ShowPopulation);
    ASSERT_TRUE(crossTab.HasChartModel());
    EXPECT_EQ(crossTab.ChartModel()->ClassName(), "TChartZorvexPie");
    EXPECT_EQ(dynamic_cast<TChartZorvexAncestor&>(*crossTab.ChartModel()).GetChartType(), 22);
    EXPECT_EQ(TitleOf(crossTab.ChartModel()), TStringList{"Pie title"});
}

TEST_F(DynamicCrossTabTest, AnUnknownTestIsSkippedAndTheNextOneRead) {
    TBytes tests;
    // Two tests are announced, but one can be kept. The property list of the unknown class has to
    // be consumed all the same, or its bytes would be taken for the class name of the second test.
    Str(tests, "$2");
    Str(tests, "$TMysteryTest");
    tests = Cat({tests, Props({"A=-1", "Z=9"})});
    Str(tests, "$TANOVATest");
    tests = Cat({tests, Props({"A=-1"})});
    // S is the only presence flag, so the chart model follows directly after the tests, with no
    // axes in between.
    const TBytes stored = Cat({Props({"S=-1"}), tests, StoredPie("Pie")});

    TDynCrossTab crossTab;
    EXPECT_EQ(LoadEncoded(stored, crossTab), 0);
    ASSERT_EQ(crossTab.Tests().Count(), 1);
    EXPECT_EQ(crossTab.Tests().KeyAt(0), "TANOVATest");
    EXPECT_EQ(crossTab.Tests().ObjectAt(0)->ClassName(), "TANOVATest");
}

TEST_F(DynamicCrossTabTest, AnUnknownChartModelOrTruncatedDataLeaveTheCrossTabAsItWas) {
    TDynCrossTab source;
    FillSmall(source);
    source.SetChartProperty(PendingChartProperty("Sales"));
    const TBytes full = WrittenEncoded(source);

    TDynCrossTab crossTab;
    crossTab.Name = "Kept";
    // The receiving cross tab gets a name and an element of its own. Against an empty one, a
    // failed read that cleared the axes would go unnoticed.
    AddElement(crossTab.XAxis(), 9, 19, "Kept element");
    const TBytes before = WrittenEncoded(crossTab);

    // The new name stands before the chart class that fails, so the reader has already met
    // N=$Changed when it raises. The comparison with the earlier bytes shows that nothing read up
    // to then was applied.
    TBytes unknownChart = Props({"N=$Changed"});
    Str(unknownChart, "$TChartNobodyKnows");
    try {
        LoadEncoded(Cat({unknownChart, Props({})}), crossTab);
        ADD_FAILURE() << "an unknown chart model was read";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Invalid pClassName in ChartStockClasses.FactoryObjectChart : TChartNobodyKnows");
    }
    EXPECT_EQ(WrittenEncoded(crossTab), before);

    // Tries every proper prefix, from no bytes at all to all but the last one, so the cut falls
    // inside each part once. Each must raise a read error, and the state is compared after each
    // one because a partial change could otherwise be hidden by the next attempt.
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const TBytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(LoadEncoded(cut, crossTab), EReadError);
        EXPECT_EQ(WrittenEncoded(crossTab), before);
    }
    // The same object that went through all the failed reads must still accept the complete data.
    EXPECT_EQ(LoadEncoded(full, crossTab), 0);
    EXPECT_EQ(WrittenEncoded(crossTab), full);
}

TEST_F(DynamicCrossTabTest, ATestCountBeyondTheDataIsRefused) {
    TBytes stored = Props({"S=-1"});
    // Announces two million tests with no data behind the count. The reader has to end with its
    // ordinary read error on the first missing test.
    Str(stored, "$2000000");
    TDynCrossTab crossTab;
    EXPECT_THROW(LoadEncoded(stored, crossTab), EReadError);
}

// ---- Clone ----

TEST_F(DynamicCrossTabTest, ACloneIsIndependentAndKeepsReferencesButNoResult) {
    // The survey and the group are declared before the cross tab, so they are destroyed after it.
    // Neither the cross tab nor its clone owns them.
    TSurvey survey;
    TNamedGroup group;
    TDynCrossTab crossTab;
    FillSmall(crossTab);
    crossTab.SetSurvey(&survey);
    crossTab.SetGroupingObject(&group);
    // Each stored setting gets a value other than its default, so one that Clone forgets makes the
    // byte comparison fail. A new stored setting should be given such a value here as well.
    crossTab.GroupingObjectId = 12;
    crossTab.UseSurveyFilter = false;
    crossTab.FilterId = 4;
    crossTab.Crossed = false;
    crossTab.ListOpenAnswers = true;
    crossTab.Decimals = 2;
    crossTab.Weighted = true;
    crossTab.RoundWeighted = true;
    crossTab.DynamicFilterId = 8;
    crossTab.HideSetting = 3;
    crossTab.SortByValue = 2;
    crossTab.PopulationLabel = "N = #POPSIZE#";
    // These three are not part of the save form, so the bytes say nothing about them. The filter
    // id in effect is copied as 6, while the population of 250 and state 3 belong to a computation
    // and start again at 0 in the clone.
    crossTab.FilterIdInEffect = 6;
    crossTab.Population = 250;
    crossTab.State = 3;
    dynamic_cast<TChartZorvexAncestor&>(*crossTab.ChartModel()).SetTitleText("chart");

    std::unique_ptr<TDynCrossTab> copy = crossTab.Clone();
    EXPECT_EQ(WrittenEncoded(*copy), WrittenEncoded(crossTab));
    EXPECT_EQ(copy->Survey(), &survey);
    EXPECT_EQ(copy->GroupingObject(), &group);
    EXPECT_EQ(copy->FilterIdInEffect, 6);
    EXPECT_EQ(copy->Population, 0);
    EXPECT_EQ(copy->State, 0);
    ASSERT_EQ(copy->Tests().Count(), 1);
    EXPECT_EQ(copy->Tests().KeyAt(0), "TBivariateChi2Test");
    EXPECT_NE(copy->Tests().ObjectAt(0), crossTab.Tests().ObjectAt(0));
    EXPECT_NE(copy->ChartModel(), crossTab.ChartModel());
    EXPECT_NE(&copy->TableProperty(), &crossTab.TableProperty());

    // From here on only the copy is changed: an element, an axis, a test, the chart and the table
    // property. The original's bytes must stay the same, which would fail if any of these parts
    // were shared.
    const TBytes original = WrittenEncoded(crossTab);
    AsElement(copy->XAxis().LeafAt(0))->Id = 77;
    copy->YAxis().ClearChildren();
    dynamic_cast<TStatisticalTest*>(copy->Tests().ObjectAt(0))->Active = false;
    dynamic_cast<TChartZorvexAncestor&>(*copy->ChartModel()).SetTitleText("other");
    dynamic_cast<TTableProperty&>(copy->TableProperty()).ShowTotals = true;
    copy->SetChartProperty(PendingChartProperty("Sales"));
    EXPECT_EQ(WrittenEncoded(crossTab), original);

    // The first clone was made from a chart model; this one covers the other branch, a cross tab
    // holding a chart property.
    std::unique_ptr<TDynCrossTab> propertyCopy = copy->Clone();
    EXPECT_FALSE(propertyCopy->HasChartModel());
    EXPECT_NE(propertyCopy->ChartProperty(), copy->ChartProperty());
}

// ---- Names ----

TEST_F(DynamicCrossTabTest, NamesOfCrossedAndFrequencyTables) {
    TDynCrossTab crossTab;
    crossTab.Name = "Own";
    EXPECT_EQ(crossTab.GetName(), "Own");
    crossTab.SetName("Renamed");
    EXPECT_EQ(crossTab.Name, "Renamed");
    EXPECT_EQ(TitleOf(crossTab.ChartModel()), TStringList{"Renamed"});

    TNamedGroup group;
    crossTab.SetGroupingObject(&group);
    // Linking the object is not enough: while GI is -1 the cross tab's own name counts. Once GI is
    // 3, reading and renaming both go to the group, and Name keeps its last value "Renamed".
    EXPECT_EQ(crossTab.GetName(), "Renamed"); // GI is -1
    crossTab.GroupingObjectId = 3;
    EXPECT_EQ(crossTab.GetName(), "Group");
    crossTab.SetName("By group");
    EXPECT_EQ(group.Name, "By group");
    EXPECT_EQ(crossTab.Name, "Renamed");

    // A chart property follows the name unless its title is fixed.
    auto property = std::make_unique<TChartProperty>();
    // The reference is taken before the move, since the pointer is empty afterwards. It stays good
    // as long as the cross tab keeps this property.
    TChartProperty& chart = *property;
    crossTab.SetChartProperty(std::move(property));
    crossTab.SetName("Free title");
    EXPECT_EQ(chart.MainChart->Title.Lines, TStringList{"Free title"});
    chart.TitleFixed = true;
    crossTab.SetName("Ignored title");
    EXPECT_EQ(chart.MainChart->Title.Lines, TStringList{"Free title"});

    // A frequency table is named after the first source question of its first element: the
    // first leaf of X, else of Y.
    TDynCrossTab frequency;
    frequency.Crossed = false;
    EXPECT_EQ(frequency.GetName(), "");
    EXPECT_EQ(frequency.FirstElement(), nullptr);
    const std::unique_ptr<TQuestionItem> source = NewTestQuestion(40);
    source->SetName("Satisfaction");
    // X is left empty, so the first leaf that is an element is found on Y.
    TDynCrossElement* element = AddElement(frequency.YAxis(), 1, 50, "Variable");
    LinkTestSources(QuestionOf(*element), {source.get()});
    EXPECT_EQ(frequency.FirstElement(), element);
    EXPECT_EQ(frequency.GetName(), "Satisfaction");
    frequency.SetName("Happiness");
    EXPECT_EQ(source->GetName(), "Happiness");
    EXPECT_EQ(TitleOf(frequency.ChartModel()), TStringList{"Happiness"});

    TOptionButtonItem notAQuestion;
    notAQuestion.SetName("answer");
    // The list is cleared first because the name comes from the first source. An answer item
    // standing there is no question, and the name must come out empty.
    QuestionOf(*element).Sources.Clear();
    QuestionOf(*element).Sources.Add("1", &notAQuestion);
    EXPECT_EQ(frequency.GetName(), "");
}

TEST_F(DynamicCrossTabTest, RefreshingElementNamesFromTheirSingleSource) {
    const std::unique_ptr<TQuestionItem> age = NewTestQuestion(40);
    age->SetName("Age group");
    const std::unique_ptr<TQuestionItem> other = NewTestQuestion(41);
    other->SetName("Other");
    TDynCrossTab crossTab;
    TDynCrossElement* single = AddElement(crossTab.XAxis(), 1, 50, "old");
    LinkTestSources(QuestionOf(*single), {age.get()});
    AddTestAnalysisAnswer(QuestionOf(*single), 1, "first");
    // With this flag the new name reaches three places: the element, its variable and the
    // variable's first answer, which was "first".
    single->GrandTotal = true;
    TDynCrossElement* kept = AddElement(crossTab.YAxis(), 2, 51, "kept");
    LinkTestSources(QuestionOf(*kept), {age.get()});
    kept->KeepName = true;
    TDynCrossElement* several = AddElement(crossTab.YAxis(), 3, 52, "several");
    // Two sources leave no single name to take, so this element keeps its own in both passes
    // below.
    LinkTestSources(QuestionOf(*several), {age.get(), other.get()});

    crossTab.RefreshElementNames();
    EXPECT_EQ(single->Name, "Age group");
    EXPECT_EQ(single->GetName(), "Age group");
    EXPECT_EQ(AnswerOf(QuestionOf(*single), 0).GetName(), "Age group");
    EXPECT_EQ(kept->GetName(), "kept");
    EXPECT_EQ(several->GetName(), "several");

    crossTab.Crossed = false; // a frequency table renames even the elements that keep their name
    crossTab.RefreshElementNames();
    EXPECT_EQ(kept->GetName(), "Age group");
}

// ---- Filters ----

TEST_F(DynamicCrossTabTest, CheckingFilterIdsAgainstTheSurvey) {
    TDynCrossTab crossTab;
    crossTab.FilterId = 4;
    crossTab.DynamicFilterId = 5;
    TDynCrossElement* x = AddElement(crossTab.XAxis(), 1, 10, "x");
    x->FilterId = 6;
    x->DynamicFilterId = 4;
    TDynCrossElement* y = AddElement(crossTab.YAxis(), 2, 11, "y");
    y->FilterId = 7;

    // The ids are met in the order 4, 5, then 6 and 4 of x, 7 of y and the extra 9. The second 4
    // is skipped as a duplicate, and y's dynamic filter id is -1 and not listed. With no survey
    // nothing is reset, so the next call starts from the same ids.
    std::unique_ptr<TObjectCollection> ids = crossTab.CheckFilterIds(nullptr, 9);
    TStringList keys;
    for (int i = 0; i < ids->Count(); ++i) {
        keys.push_back(ids->KeyAt(i));
    }
    EXPECT_EQ(keys, (TStringList{"4", "5", "6", "7", "9"}));

    TSurvey survey;
    // The survey knows 5 and 6 only. Filter 4 is reset in both places that use it and 7 on y,
    // while the extra id 9 belongs to no field and is merely left out.
    AddTestAnalysisFilter(survey, 5, 4, true, false);
    AddTestAnalysisFilter(survey, 6, 4, true, false);
    ids = crossTab.CheckFilterIds(&survey, 9);
    keys.clear();
    for (int i = 0; i < ids->Count(); ++i) {
        keys.push_back(ids->KeyAt(i));
    }
    EXPECT_EQ(keys, (TStringList{"5", "6"}));
    EXPECT_EQ(crossTab.FilterId, -1);
    EXPECT_EQ(crossTab.DynamicFilterId, 5);
    EXPECT_EQ(x->FilterId, 6);
    EXPECT_EQ(x->DynamicFilterId, -1);
    EXPECT_EQ(y->FilterId, -1);
}

TEST_F(DynamicCrossTabTest, DynamicFilterIdsAreSortedOnce) {
    TDynCrossTab crossTab;
    EXPECT_TRUE(crossTab.GetDynamicFilterIds().empty());
    crossTab.DynamicFilterId = 9;
    AddElement(crossTab.XAxis(), 1, 10, "a")->DynamicFilterId = 12;
    AddElement(crossTab.XAxis(), 2, 11, "b")->DynamicFilterId = 9;
    AddElement(crossTab.YAxis(), 3, 12, "c")->DynamicFilterId = 3;
    // The order is that of texts, not of numbers: "12" comes before "3" because '1' sorts before
    // '3'. The 9 is used by the cross tab and by element b but appears once.
    EXPECT_EQ(crossTab.GetDynamicFilterIds(), (TStringList{"12", "3", "9"}));
}

TEST_F(DynamicCrossTabTest, FilterScopesAndUnseenAnswers) {
    TSurvey survey;
    AddTestAnalysisFilter(survey, 1, 2, false, false);
    AddTestAnalysisFilter(survey, 2, 3, true, true);
    TDynCrossTab crossTab;
    EXPECT_EQ(crossTab.GetFilterScope().Scope, 4); // no survey
    crossTab.SetSurvey(&survey);

    EXPECT_EQ(crossTab.GetFilterScope().Scope, 4); // no current filter (AF 0 names none)
    survey.CurrentAnalysisFilterID = 1;
    EXPECT_EQ(crossTab.GetFilterScope().Scope, 2);
    EXPECT_FALSE(crossTab.GetFilterScope().IncludeOutOfQuota);
    // An id in effect goes before the survey's current filter: the scope changes from 2 to 3
    // although filter 1 is still current.
    crossTab.FilterIdInEffect = 2;
    EXPECT_EQ(crossTab.GetFilterScope().Scope, 3);
    EXPECT_TRUE(crossTab.GetShowUnseenAsEmpty());
    // Switching the survey filter off outweighs the id in effect, which is still 2. Unseen answers
    // are no longer counted as empty either, since FilterId is still -1.
    crossTab.UseSurveyFilter = false;
    EXPECT_EQ(crossTab.GetFilterScope().Scope, 4);
    EXPECT_TRUE(crossTab.GetFilterScope().IncludeOutOfQuota);
    EXPECT_FALSE(crossTab.GetShowUnseenAsEmpty());

    EXPECT_EQ(crossTab.GetOwnFilterScope().Scope, 4);
    crossTab.FilterId = 2;
    EXPECT_EQ(crossTab.GetOwnFilterScope().Scope, 3);
    // The cross tab's own filter counts even with the survey filter switched off, so this turns
    // true again through FilterId 2 alone.
    EXPECT_TRUE(crossTab.GetShowUnseenAsEmpty());
    crossTab.FilterId = 33;
    EXPECT_EQ(crossTab.GetOwnFilterScope().Scope, 4);
}

// ---- Elements ----

TEST_F(DynamicCrossTabTest, DisplayTypesGoOnlyWhereTheyFit) {
    const std::unique_ptr<TQuestionItem> choice = NewTestQuestion(20);
    const std::unique_ptr<TQuestionItem> number = NewTestQuestion(21, "TOpenNumericQuestionItem");
    TDynCrossTab crossTab;
    TDynCrossElement* qualitative = AddElement(crossTab.XAxis(), 1, 10, "q");
    LinkTestSources(QuestionOf(*qualitative), {choice.get()});
    TDynCrossElement* numeric = AddElement(*qualitative, 2, 11, "n");
    LinkTestSources(QuestionOf(*numeric), {number.get()});
    numeric->NumericMode = true;
    numeric->DisplayType = 3;

    // Type 4 fits the numeric element only, and the choice element stays at its 1. As setW is
    // false, the W flag keeps its value whatever the last argument says.
    crossTab.SetDisplayType(4, false, false);
    EXPECT_EQ(qualitative->DisplayType, 1);
    EXPECT_EQ(numeric->DisplayType, 4);
    EXPECT_TRUE(qualitative->FlagW);

    // The reverse case: type 5 fits the choice element and is refused by the numeric one. The W
    // flag does not depend on that and is set to false on both.
    crossTab.SetDisplayType(5, true, false);
    EXPECT_EQ(qualitative->DisplayType, 5);
    EXPECT_EQ(numeric->DisplayType, 4);
    EXPECT_FALSE(qualitative->FlagW);
    EXPECT_FALSE(numeric->FlagW);
}

TEST_F(DynamicCrossTabTest, SelectingRespondentsClassifiesFirstThenCountsTheSetsJustSelected) {
    // Question 30, on a page, classifies the open answers to question 7: its answer 301 takes
    // "price". Filter 7 keeps the respondents classified under 301, filter 8 the completed ones;
    // both count only the answers to questions shown, so the population is what the rows and the
    // columns hold.
    TSurvey survey;
    auto& classified = dynamic_cast<TQuestionItem&>(AddSurveyPageItem(survey, "TClassificationQuestionItem"));
    classified.SetQuestionId(30);
    auto sources = std::make_unique<TQuestionClassificationAttribute>();
    sources->SI = {"7"};
    PutTestAttribute(classified, std::move(sources));
    auto category = std::make_unique<TAnswerClassificationAttribute>();
    dynamic_cast<TCategory&>(category->Category()).AddRow("price");
    PutTestAttribute(AddTestAnswer(classified, "TClassificationAnswerItem", 301, ""), std::move(category));
    const std::unique_ptr<TQuestionItem> plain = NewTestQuestion(31);
    TRespondentStatus* statuses[3];
    for (int32_t id = 1; id <= 3; ++id) {
        statuses[id - 1] = &AddTestStatus(survey, 1, id);
        // Respondents 1 and 3 answer "price" and respondent 2 "late". Filter 7 therefore leaves
        // two of them, and filter 8 leaves respondent 1, the only one marked as having answered.
        AddTestOpenTerms(*statuses[id - 1], 7, {id == 2 ? "late" : "price"});
    }
    statuses[0]->HasAnswered = true;
    AddTestAnalysisFilter(survey, 7, 4, true, true)
        .Expression()
        .Tokens()
        .Add("a", ChosenAnswerToken(30, 301).release());
    AddTestAnalysisFilter(survey, 8, 1, true, true);

    TDynCrossTab crossTab;
    crossTab.SetSurvey(&survey);
    TDynCrossElement* x = AddElement(crossTab.XAxis(), 1, 10, "x");
    LinkTestSources(QuestionOf(*x), {plain.get(), &classified});
    TDynCrossElement* y = AddElement(crossTab.YAxis(), 2, 11, "y");
    LinkTestSources(QuestionOf(*y), {&classified});

    // The filter reads the classification refreshed before the elements select.
    TCrossTabSelection selection;
    selection.FilterId = 7;
    // No classification has been stored by hand before this call. If the elements selected before
    // the refresh, the filter would find nobody under answer 301 and the sets would be empty.
    crossTab.SelectRespondents(selection);
    EXPECT_EQ(statuses[0]->NumericValues().GetValue(301), 1);
    EXPECT_EQ(statuses[1]->NumericValues().GetValue(301), 0);
    for (const TDynCrossElement* element : {x, y}) {
        ASSERT_NE(element->Respondents(), nullptr);
        EXPECT_EQ(element->Respondents()->GetTotalCount(), 2);
        EXPECT_TRUE(element->Respondents()->Contains(1, 3));
    }
    EXPECT_EQ(crossTab.Population, 2);

    // Counted after the elements selected again: the sets of the new filter, not the earlier ones.
    selection.FilterId = 8;
    crossTab.SelectRespondents(selection);
    EXPECT_EQ(y->Respondents()->GetTotalCount(), 1);
    EXPECT_EQ(crossTab.Population, 1);
}

TEST_F(DynamicCrossTabTest, CollectingItemsSkipsIdsAlreadyPresent) {
    TDynCrossTab crossTab;
    TDynCrossElement* x = AddElement(crossTab.XAxis(), 1, 10, "x");
    AddTestAnalysisAnswer(QuestionOf(*x), 100, "a");
    AddTestAnalysisAnswer(QuestionOf(*x), 101, "b");
    TDynCrossElement* y = AddElement(crossTab.YAxis(), 2, 11, "y");
    AddTestAnalysisAnswer(QuestionOf(*y), 102, "c");

    // Uses ids that the axes also have, 11 for y's variable and 101 for x's second answer, but
    // other objects. That way the test can tell an entry left alone from one that was replaced.
    const std::unique_ptr<TAnalysisQuestionItem> present = NewTestVariable(11, "present");
    TAnalysisAnswerItem& presentAnswer = AddTestAnalysisAnswer(*present, 101, "present answer");
    TObjectCollection questions(0);
    TObjectCollection answers(0);
    questions.Add("11", present.get());
    answers.Add("101", &presentAnswer);
    crossTab.CollectItems(questions, answers);
    ASSERT_EQ(questions.Count(), 2);
    EXPECT_EQ(questions.FindByKey("10"), x->QuestionItem());
    EXPECT_EQ(questions.FindByKey("11"), present.get());
    // Entry 101 was there first and keeps position 0. From the axes only 100 and 102 are added
    // behind it, as 101 is already present.
    ASSERT_EQ(answers.Count(), 3);
    EXPECT_EQ(answers.FindByKey("101"), &presentAnswer);
    EXPECT_EQ(answers.KeyAt(1), "100");
    EXPECT_EQ(answers.KeyAt(2), "102");
}

TEST_F(DynamicCrossTabTest, RelinkingAndElementIds) {
    TSurvey survey;
    // The survey hands out the number after its last question id, so the rebuilt variable gets
    // 900.
    survey.MQ = 899;
    TDynCrossTab crossTab;
    TDynCrossElement* x = AddElement(crossTab.XAxis(), crossTab.NextElementId(), 10, "x");
    EXPECT_EQ(x->Id, 1);
    EXPECT_EQ(crossTab.NextElementId(), 2);
    AddTestAnalysisAnswer(QuestionOf(*x), 100, "a");

    // Kept for comparing addresses only. The element may have let go of the old variable after the
    // second call, so it must not be dereferenced there.
    const TDrawingItem* old = x->QuestionItem();
    crossTab.RelinkQuestionItems(); // no survey: nothing changes
    EXPECT_EQ(x->QuestionItem(), old);
    crossTab.SetSurvey(&survey);
    crossTab.RelinkQuestionItems();
    // The survey's new variable over the old one: its name, a new question id, a copy of its answer.
    EXPECT_NE(x->QuestionItem(), old);
    EXPECT_EQ(x->GetName(), "x");
    EXPECT_EQ(x->QuestionId(), 900);
    ASSERT_EQ(QuestionOf(*x).ChildCount(), 1);
    EXPECT_EQ(AnswerOf(QuestionOf(*x), 0).GetName(), "a");
}

// ---- Transposition ----

// The survey gives new answer ids from 100.
class DynamicCrossTabTransposeTest : public DynamicCrossTabTest {
protected:
    void SetUp() override {
        // Has to be set before any transposition, since the tests name the ids 100, 101 and so on
        // outright. The survey is linked because without one a transposition does nothing.
        survey.MA = 99;
        crossTab.SetSurvey(&survey);
    }

    TSurvey survey;
    TDynCrossTab crossTab;
};

TEST_F(DynamicCrossTabTransposeTest, TransposingThreeQuestionsGroupsEachSharedLabelOnce) {
    std::vector<TDynCrossElement*> sources;
    int32_t answerId = 1;
    for (int32_t q = 0; q < 3; ++q) {
        TDynCrossElement* element =
            AddElement(crossTab.XAxis(), crossTab.NextElementId(), 10 + q, "Q" + IntToStr(q));
        for (const char* label : {"Yes", "No"}) {
            AddTestAnalysisAnswer(QuestionOf(*element), answerId++, label);
        }
        element->AnswerIdTexts = {"stale"};
        sources.push_back(element);
    }
    // Makes seven answers in all, with ids 1 to 7: two each for Q0 and Q1 and three for Q2. Their
    // counterparts in the merged question get 100 to 106 in the same order, so Q2 records 104, 105
    // and 106.
    AddTestAnalysisAnswer(QuestionOf(*sources[2]), answerId++, "Maybe");
    TDynCrossElement* column = AddElement(crossTab.YAxis(), crossTab.NextElementId(), 20, "Column");

    crossTab.BuildTransposedQuestion(nullptr);

    // The merged question went under the last leaf of Y, flagged transposed, with one answer per label.
    ASSERT_EQ(column->ChildCount(), 1);
    TDynCrossElement* transposed = AsElement(column->ChildAt(0));
    ASSERT_NE(transposed, nullptr);
    EXPECT_TRUE(transposed->Transposed);
    EXPECT_FALSE(transposed->NumericMode);
    EXPECT_EQ(transposed->DisplayType, 1);
    // The three sources and the column took the ids 1 to 4, and the new element draws the next one
    // from the same counter.
    EXPECT_EQ(transposed->Id, 5);
    // Named by the resource text, in the interface language.
    EXPECT_EQ(transposed->GetName(), ResourceTexts().CrossTabTexts[0]);
    EXPECT_EQ(FindResourceCatalogue("en")->Texts.CrossTabTexts[0], "Transposed");
    EXPECT_EQ(FindResourceCatalogue("fr")->Texts.CrossTabTexts[0], "Transpos\xE9");
    ASSERT_NE(transposed->Respondents(), nullptr);
    const TAnalysisQuestionItem& merged = QuestionOf(*transposed);
    std::vector<std::string> groups;
    for (int i = 0; i < merged.ChildCount(); ++i) {
        const TAnalysisAnswerItem& answer = AnswerOf(merged, i);
        // The merged question holds the copies of the source answers first and the group answers
        // after them. Filtering on source answers leaves the groups: "Yes" and "No" from three
        // questions each, "Maybe" from one.
        if (answer.HasSourceAnswers()) {
            groups.push_back(answer.GetName() + ":" +
                             IntToStr(static_cast<int64_t>(GroupedIds(answer).size())));
        }
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"Yes:3", "No:3", "Maybe:1"}));

    // Each source is flagged grand total, records the new ids of its answers and gets one group
    // answer named like its question.
    EXPECT_TRUE(sources[0]->GrandTotal);
    EXPECT_EQ(sources[0]->AnswerIdTexts, (TStringList{"100", "101"}));
    EXPECT_EQ(sources[2]->AnswerIdTexts, (TStringList{"104", "105", "106"}));
    EXPECT_EQ(AnswerIds(merged, 0, 2), (TStringList{"100", "101"}));
    const TAnalysisQuestionItem& first = QuestionOf(*sources[0]);
    // Two own answers and the group answer put behind them. That group lists the question's own
    // ids 1 and 2, not the new ids 100 and 101.
    ASSERT_EQ(first.ChildCount(), 3);
    EXPECT_EQ(AnswerOf(first, 0).State, aasMerged);
    EXPECT_TRUE(AnswerOf(first, 2).HasSourceAnswers());
    EXPECT_EQ(AnswerOf(first, 2).GetName(), "Q0");
    EXPECT_EQ(GroupedIds(AnswerOf(first, 2)), (TStringList{"1", "2"}));
    EXPECT_TRUE(crossTab.HasTransposedElement());
}

// Labels group as texts: one stored in the code page and the same label stored as marked UTF-8
// make one group.
TEST_F(DynamicCrossTabTransposeTest, TransposingGroupsEqualLabelsWhateverTheirStoredForm) {
    int32_t answerId = 1;
    // The marker byte is a literal of its own because a hex escape takes in all hex digits that
    // follow it: in "\x07Caf" the letters C, a and f would become part of the number.
    const std::vector<std::vector<const char*>> labels = {{"Yes", "Caf\xE9"}, {"\x07" "Yes", "\x07" "Caf\xC3\xA9"}};
    for (size_t q = 0; q < labels.size(); ++q) {
        TDynCrossElement* element = AddElement(crossTab.XAxis(), crossTab.NextElementId(),
                                               10 + static_cast<int32_t>(q), "Q" + IntToStr(static_cast<int64_t>(q)));
        for (const char* label : labels[q]) {
            AddTestAnalysisAnswer(QuestionOf(*element), answerId++, label);
        }
    }
    TDynCrossElement* column = AddElement(crossTab.YAxis(), crossTab.NextElementId(), 20, "Column");

    crossTab.BuildTransposedQuestion(nullptr);

    ASSERT_EQ(column->ChildCount(), 1);
    const TAnalysisQuestionItem& merged = QuestionOf(*AsElement(column->ChildAt(0)));
    std::vector<std::string> groups;
    for (int i = 0; i < merged.ChildCount(); ++i) {
        const TAnalysisAnswerItem& answer = AnswerOf(merged, i);
        if (answer.HasSourceAnswers()) {
            groups.push_back(answer.GetName() + ":" + IntToStr(static_cast<int64_t>(GroupedIds(answer).size())));
        }
    }
    // Two groups of two, not four of one. The name of the second group keeps the stored form met
    // first, the code page one.
    EXPECT_EQ(groups, (std::vector<std::string>{"Yes:2", "Caf\xE9:2"}));
}

TEST_F(DynamicCrossTabTransposeTest, TransposingGroupsLikeTheRowsOfAnAnswerItem) {
    // Answers standing for the source answers 501 and 502.
    TDynCrossElement* a = AddElement(crossTab.YAxis(), 1, 10, "A");
    AddTestAnalysisAnswer(QuestionOf(*a), 1, "good", {"501"});
    AddTestAnalysisAnswer(QuestionOf(*a), 2, "bad", {"502"});
    // X holds one leaf and Y is not empty: Y is the source, X the target.
    TDynCrossElement* target = AddElement(crossTab.XAxis(), 2, 11, "B");

    // The rows: one listing source answer 501 and an id nobody has, one listing nothing.
    const std::unique_ptr<TAnalysisQuestionItem> rows = NewTestVariable(30, "rows");
    TAnalysisAnswerItem& positive = AddTestAnalysisAnswer(*rows, 40, "Positive");
    auto list = std::make_unique<TAnswerIDListAttribute>();
    // Id 99 matches no answer and must simply drop out. Source answer 501 is what "good" stands
    // for, and "good" gets the new id 100, so the group lists 100.
    list->L = {"501", "99"};
    PutTestAttribute(positive, std::move(list));
    AddTestAnalysisAnswer(*rows, 41, "Unlisted");

    crossTab.BuildTransposedQuestion(rows.get());
    ASSERT_EQ(target->ChildCount(), 1);
    const TAnalysisQuestionItem& merged = QuestionOf(*AsElement(target->ChildAt(0)));
    // Two copied answers and one group. "bad" is listed by no row and "Unlisted" has no list, so
    // neither leads to a group.
    ASSERT_EQ(merged.ChildCount(), 3);
    EXPECT_TRUE(AnswerOf(merged, 2).HasSourceAnswers());
    EXPECT_EQ(AnswerOf(merged, 2).GetName(), "Positive");
    EXPECT_EQ(GroupedIds(AnswerOf(merged, 2)), (TStringList{"100"}));
    EXPECT_TRUE(a->GrandTotal);
}

TEST_F(DynamicCrossTabTransposeTest, TransposingListedElementsIntoATarget) {
    TDynCrossElement* first = AddElement(crossTab.XAxis(), 1, 10, "First");
    AddTestAnalysisAnswer(QuestionOf(*first), 1, "Yes");
    // The same label twice within one question. Grouping goes by name alone, so these two and the
    // answer of the second question end up in one group of three.
    AddTestAnalysisAnswer(QuestionOf(*first), 2, "Yes");
    TDynCrossElement* second = AddElement(crossTab.XAxis(), 2, 11, "Second");
    AddTestAnalysisAnswer(QuestionOf(*second), 3, "Yes");
    TDynCrossElement* target = AddElement(crossTab.YAxis(), 3, 12, "Target");

    const std::vector<TDynCrossElement*> listed = {first, second};
    crossTab.TransposeElements(*target, listed);
    EXPECT_TRUE(target->Transposed);
    EXPECT_EQ(target->GetName(), ResourceTexts().CrossTabTexts[0]);
    EXPECT_EQ(first->QuestionId(), 10);
    EXPECT_EQ(first->AnswerIdTexts, (TStringList{"100", "101"}));
    EXPECT_TRUE(first->GrandTotal);
    ASSERT_EQ(QuestionOf(*first).ChildCount(), 3);

    // Transposing again first undoes the group answers of the earlier transposition.
    crossTab.TransposeElements(*target, listed);
    // Still two own answers and one group answer. If the earlier group stayed, there would be four
    // children, and the old group would be merged as if it were an answer.
    ASSERT_EQ(QuestionOf(*first).ChildCount(), 3);
    EXPECT_EQ(AnswerOf(QuestionOf(*first), 0).State, aasMerged);
    EXPECT_EQ(AnswerOf(QuestionOf(*first), 2).GetName(), "First");
    // The first run used six ids: 100 to 102 for the merged answers, one for their group and one
    // for the group answer of each source. The second run therefore starts at 106.
    EXPECT_EQ(first->AnswerIdTexts, (TStringList{"106", "107"}));
    const TAnalysisQuestionItem& merged = QuestionOf(*target);
    ASSERT_EQ(merged.ChildCount(), 4);
    EXPECT_EQ(GroupedIds(AnswerOf(merged, 3)).size(), 3U);
}

TEST_F(DynamicCrossTabTest, WithoutSurveyNothingIsTransposed) {
    // Hides nothing from the fixture, whose cross tab belongs to the transposition tests only. No
    // survey is set, so the call must return without flagging the source or adding an element to
    // Y.
    TDynCrossTab crossTab;
    TDynCrossElement* element = AddElement(crossTab.XAxis(), 1, 10, "x");
    crossTab.BuildTransposedQuestion(nullptr);
    EXPECT_FALSE(element->GrandTotal);
    EXPECT_EQ(crossTab.YAxis().ChildCount(), 0);
}

} // namespace
} // namespace oxbrow
