/*
 * Tests the saved form of TCrossTab, its linking to a survey, and the display properties it
 * carries. The byte tests build an expected form by hand, compare it with what the object writes,
 * then load it into a fresh object and write that again. The failure tests load a damaged form
 * into an object with values of its own and check that its written form is unchanged, so a load
 * has to be all or nothing. The linking test fills surveys with respondents and checks the codes
 * given to the gathered values.
 */
#include "analysis/SavedCrossTab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "analysis/DisplayProperties.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "tests/support/CutReads.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

using namespace crosstabbytes;
using namespace streambytes;

// A new graph-properties body as written: every tag with its initial value.
std::vector<std::string> GraphEntries(const std::string& p) {
    // p is the expected value of the tag P, which is thus left to the caller. True is written as
    // -1, and an empty text such as GT has nothing after the equals sign, whereas a filled one
    // gets a leading $.
    return {"ALD=0", "B=0",   "C=0",  "CC=0",  "CDN=0", "CG=-1", "CL=-1", "CLN=5",  "CN=-1", "CO=0",   "CT=-1",
            "CU=-1", "DN=0",  "EC=16711680", "G=0",   "GA=0",  "GC=0",  "GD=0",   "GL=0",  "GT=",    "H=-1",
            "L=-1",  "LB=-1", "LBD=1", "LD=0", "LN=5",  "N=-1",  "O=0",   "P=" + p, "PW=0",  "QA=0",  "QR=0",
            "SC=16777215", "SN=0", "SU=1", "SX=100", "T=-1", "TC=0", "TF=0", "V=0", "W=-1"};
}

// Gives the bytes of empty lists standing one after another, each being just its count. A graph
// body is followed by three of them (colours, first and second labels), a data-table body by two
// (the labels).
TBytes Counts(int lists) {
    TBytes bytes;
    for (int i = 0; i < lists; ++i) {
        Str(bytes, "$0");
    }
    return bytes;
}

// The two crossed items use different kinds and fill different fields, so a swap of First and
// Second would show in the bytes.
TEST(SavedCrossTabTest, ASavedCrossTabWritesItsFixedBytesAndReadsThemBack) {
    TCrossTab crossTab;
    crossTab.Id = 7;
    crossTab.Name = "Age by region";
    crossTab.Kind = 4;
    crossTab.First.Kind = 4;
    crossTab.First.QuestionId = 12;
    crossTab.First.Name = "Age";
    crossTab.Second.Kind = 3;
    crossTab.Second.FieldNumber = 2;
    const TBytes expected =
        Cat({Props({"C1=-1", "C2=-1", "DT=-1", "G=-1", "I=7", "N=$Age by region", "T=4"}),
             Props(GraphEntries("0")), Counts(3),
             Props({"C=0", "CC=0", "CDN=0", "CL=-1", "CLN=5", "CN=-1", "CO=0", "CT=-1", "DN=0", "GL=0", "GT=", "LN=5",
                    "LTG=-1", "N=-1", "O=0", "P=-1", "PW=0", "QA=0", "QR=0", "T=-1", "TC=0", "TF=0"}),
             Counts(2), Props({"A=-1", "C=4", "I=12", "N=$Age", "U=0"}), Props({"A=2", "C=3", "I=0", "N=", "U=0"})});
    // Stops the test on a difference, since the same bytes serve as input for the read below.
    ASSERT_EQ(WrittenEncoded(crossTab), expected);

    // Writing the read object again compares all the saved fields at once; the checks after it
    // name a few so that a failure is easier to place.
    TCrossTab read;
    EXPECT_EQ(LoadEncoded(expected, read), 0);
    EXPECT_EQ(WrittenEncoded(read), expected);
    EXPECT_EQ(read.Kind, 4);
    EXPECT_EQ(read.First.QuestionId, 12);
    EXPECT_EQ(read.Second.FieldNumber, 2);
}

// With the presence flags missing, neither the display properties nor the crossed items are read.
// FieldNumber therefore stays at its initial -1; a crossed item that was read without the tag A
// would hold 0.
TEST(SavedCrossTabTest, MissingPartsKeepTheirNewValues) {
    TCrossTab bare;
    EXPECT_EQ(LoadEncoded(Props({"I=3"}), bare), 0);
    EXPECT_EQ(bare.Id, 3);
    EXPECT_EQ(bare.First.FieldNumber, -1);
    EXPECT_EQ(bare.Second.Kind, 0);
}

TEST(SavedCrossTabTest, AFailingLastPartLeavesTheCrossTabAsItWas) {
    // A second crossed item whose kind is no number, after a graph of another type.
    TCrossTab written;
    // Id and graph type differ from those of the object loaded below, so a load that stored the
    // early parts before failing on the last would be noticed.
    written.Id = 7;
    written.Graph.G = 2;
    written.First.Kind = 4;
    written.Second.Kind = 3;
    TBytes bytes = WrittenEncoded(written);
    const std::string kind = "C=3";
    // The second crossed item is written last, so the last match is its kind. The digit sits two
    // bytes after the C and is replaced by a letter.
    const auto at = std::find_end(bytes.begin(), bytes.end(), kind.begin(), kind.end());
    ASSERT_NE(at, bytes.end());
    *(at + 2) = 'x';
    TCrossTab kept;
    kept.Id = 5;
    const TBytes before = WrittenEncoded(kept);
    EXPECT_THROW(LoadEncoded(bytes, kept), Exception);
    EXPECT_EQ(WrittenEncoded(kept), before);
}

TEST(DisplayPropertiesTest, GraphPropertiesRoundTripAndReadDefaults) {
    TGraphProperties graph;
    graph.G = 3;
    graph.V = true;
    // Zero has to be written out, because a missing ALD reads as 255, as the bare object below
    // shows.
    graph.ALD = 0;
    graph.Colors.push_back({"Z1", 255});
    graph.FirstLabels.push_back({"D1", "Label"});
    TGraphProperties read;
    EXPECT_EQ(LoadEncoded(WrittenEncoded(graph), read), 0);
    EXPECT_EQ(WrittenEncoded(read), WrittenEncoded(graph));
    EXPECT_EQ(read.ALD, 0);
    ASSERT_EQ(read.Colors.size(), 1u);
    EXPECT_EQ(read.Colors[0].C, 255);

    // Read defaults are not the initial values: SC starts at 0xFFFFFF but reads as 0 when its tag
    // is missing, ALD then reads as 255, and CN keeps what the object held.
    TGraphProperties bare;
    EXPECT_EQ(LoadEncoded(Props({}), bare), 0);
    EXPECT_EQ(bare.SC, 0);
    EXPECT_EQ(bare.ALD, 255);
    EXPECT_EQ(TGraphProperties().SC, 0xFFFFFF);
    EXPECT_TRUE(bare.CN); // read default: the current value
}

TEST(DisplayPropertiesTest, ACutFormOrAValueThatDoesNotReadLeavesThePropertiesAsTheyWere) {
    TGraphProperties graph;
    graph.G = 3;
    graph.Colors.push_back({"Z1", 255});
    graph.FirstLabels.push_back({"D1", "Label"});
    graph.SecondLabels.push_back({"D2", "Other"});
    // The held objects have values that differ from both the initial ones and those in the forms,
    // so a reset is caught as well as a partial load.
    TGraphProperties heldGraph;
    heldGraph.W = 40;
    heldGraph.FirstLabels.push_back({"K", "Kept"});
    TDataTabProperties table;
    table.FirstLabels.push_back({"D1", "Label"});
    table.SecondLabels.push_back({"D2", "Other"});
    TDataTabProperties heldTable;
    heldTable.LTG = false;
    heldTable.SecondLabels.push_back({"K", "Kept"});
    TDetailProperties detail;
    detail.Keys = {"a", "b"};
    TDetailProperties heldDetail;
    heldDetail.N = "kept";
    TGraphColor heldColor{"kept", 9};
    const auto readGraph = [&](const TBytes& b) { LoadEncoded(b, heldGraph); };
    const auto writtenGraph = [&] { return WrittenEncoded(heldGraph); };
    const auto readTable = [&](const TBytes& b) { LoadEncoded(b, heldTable); };
    const auto writtenTable = [&] { return WrittenEncoded(heldTable); };
    const auto readDetail = [&](const TBytes& b) { LoadEncoded(b, heldDetail); };
    const auto writtenDetail = [&] { return WrittenEncoded(heldDetail); };
    // Rows: a whole form, cut at every length, or a form with a value that does not read.
    struct TRow {
        const char* Name;
        bool Cut;
        TBytes Form;
        std::function<void(const TBytes&)> Read;
        std::function<TBytes()> Written;
    };
    // Rows may share a held object because a failing read must leave it unchanged for the next
    // one. The rows with a bad value also carry tags that do read, which must not be stored
    // either.
    const TRow rows[] = {
        {"graph", true, WrittenEncoded(graph), readGraph, writtenGraph},
        {"graph, bad value", false, Cat({Props({"CL=-1", "W=x"}), Counts(1)}), readGraph, writtenGraph},
        {"data tab", true, WrittenEncoded(table), readTable, writtenTable},
        {"data tab, bad value", false, Cat({Props({"CT=-1", "O=x"}), Counts(1)}), readTable, writtenTable},
        {"detail", true, WrittenEncoded(detail), readDetail, writtenDetail},
        {"detail, bad value", false, Props({"F=x", "N=$new"}), readDetail, writtenDetail},
        {"colour, bad value", false, Props({"C=x", "Z=$new"}),
         [&](const TBytes& b) {
             // The colour is loaded and saved directly through a reader and a writer here, not
             // through the helpers for whole encoded objects used by the other rows.
             ReadTags(b, [&](TAnsiDecodeReader& reader) { heldColor.LoadFromReader(reader); });
         },
         [&] { return WrittenTags([&](TAnsiEncodeWriter& writer) { heldColor.SaveToWriter(writer); }); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        if (row.Cut) {
            ExpectCutReadsChangeNothing(row.Form, row.Read, row.Written);
            continue;
        }
        const TBytes before = row.Written();
        EXPECT_THROW(row.Read(row.Form), EConvertError);
        EXPECT_EQ(row.Written(), before);
    }
}

// A new computed result starts with graph type 2, while plain graph properties start with 0. The
// form is a property list with the flags, then graph, data table and detail in that order; the
// loaded type 1 replaces the 2.
TEST(DisplayPropertiesTest, AComputedResultStartsWithTheGraphTypeOfItsQuestion) {
    TQuestionComputedResult plain;
    EXPECT_EQ(plain.Graph.G, 2);
    TQuestionComputedResult read;
    TGraphProperties graph;
    graph.G = 1;
    TDataTabProperties table;
    TDetailProperties detail;
    detail.Keys = {"a", "b"};
    EXPECT_EQ(LoadEncoded(Cat({Props({"D=-1", "DT=-1", "G=-1", "V=0"}), WrittenEncoded(graph), WrittenEncoded(table),
                               WrittenEncoded(detail)}),
                          read),
              0);
    EXPECT_EQ(read.Graph.G, 1);
}

TEST(SavedCrossTabTest, LinkingGathersDistinctFieldValuesAndTakesKindFourLikeKindOne) {
    // A survey with respondents whose fourth custom field holds b, a, b, B.
    TSurvey survey;
    int32_t id = 0;
    // Distinct values are numbered by first appearance and compared with case: b gets 1, a gets 2,
    // the second b adds nothing and B gets 3. With the leading entry for the empty value that
    // makes four.
    for (const char* value : {"b", "a", "b", "B"}) {
        AddTestStatus(survey, 1, ++id).Respondent().SetCustomField(4, value); // field order index 1 + 6
    }
    TObjectCollection questions(0);
    std::unique_ptr<TQuestionItem> age = NewTestQuestion(12);
    age->SetName("Age");
    TQuestionItem& question = *age;
    // The unique pointer remains the owner; the collection is given a plain pointer under the id
    // written as text, the id the first crossed item asks for.
    questions.Add("12", &question);

    TCrossTab crossTab;
    crossTab.First.Kind = 4;
    crossTab.First.QuestionId = 12;
    crossTab.Second.Kind = 3;
    crossTab.Second.FieldNumber = 1;
    EXPECT_NO_THROW(crossTab.LinkToSurvey(&survey, questions));
    EXPECT_EQ(crossTab.First.QuestionItem, &question);
    EXPECT_FALSE(crossTab.First.ValuesGathered);
    ASSERT_TRUE(crossTab.Second.ValuesGathered);
    ASSERT_EQ(crossTab.Second.Values.size(), 4u);
    EXPECT_EQ(crossTab.Second.Values[0].Code, "-1");
    EXPECT_EQ(crossTab.Second.CodeOf("b"), "1");
    EXPECT_EQ(crossTab.Second.CodeOf("a"), "2");
    EXPECT_EQ(crossTab.Second.CodeOf("B"), "3");

    // No question 13 is in the collection, so linking must throw and not go on with the question
    // found before.
    crossTab.First.QuestionId = 13;
    EXPECT_THROW(crossTab.LinkToSurvey(&survey, questions), Exception);

    // An empty value is the first value's, code -1; the others are numbered without it.
    TSurvey gaps;
    id = 0;
    // The blank text gets no entry of its own, so the result is the leading empty entry, b and a:
    // three values, with codes that run on without a gap.
    for (const char* value : {"", "b", " ", "a"}) {
        AddTestStatus(gaps, 1, ++id).Respondent().SetCustomField(4, value);
    }
    // First stays at kind 0, which names no source of values; linking must accept that and still
    // handle Second.
    TCrossTab withGaps;
    withGaps.Second.Kind = 3;
    withGaps.Second.FieldNumber = 1;
    withGaps.LinkToSurvey(&gaps, questions);
    ASSERT_EQ(withGaps.Second.Values.size(), 3u);
    EXPECT_EQ(withGaps.Second.CodeOf(""), "-1");
    EXPECT_EQ(withGaps.Second.CodeOf("b"), "1");
    EXPECT_EQ(withGaps.Second.CodeOf("a"), "2");

    // Linking points at the survey's own campaign collection, hence the comparison of addresses,
    // and gathers no values.
    TCrossTab campaigns;
    campaigns.First.Kind = 2;
    campaigns.LinkToSurvey(&survey, questions);
    EXPECT_FALSE(campaigns.First.ValuesGathered);
    EXPECT_EQ(campaigns.First.Campaigns, &survey.Campaigns());
}

} // namespace
} // namespace oxbrow
