/*
 * Checks the analysis tree from the outside: how nodes are written and read back, which groups
 * take which nodes, and how copies, names, ids and links behave. The save tests spell out the
 * encoded strings by hand and compare whole byte sequences, so a change in the order of properties
 * or in the child count shows up at once. Failed reads go into a group that already has a name or
 * a child, which proves that the target stays as it was. The placing and relinking tests work on
 * the tree a new TSurvey brings with it and rely on the positions of its top groups.
 */
#include "analysis/AnalysisTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "analysis/AnalysisTreeViews.h"
#include "analysis/DynamicCrossTab.h"
#include "reporting/IndividualAnswersFile.h"
#include "survey/Survey.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

class AnalysisTreeTest : public ::testing::Test {
protected:
    // An interactive table with the name.
    static std::unique_ptr<TAnalysisTree> Table(int32_t id, const std::string& name) {
        // The name is set on the cross table the node holds, not on the node itself; GetName() of
        // the node gives it back, which the tests below rely on.
        auto table = std::make_unique<TAnalysisTreeInteractiveTable>();
        table->ID = id;
        table->CrossTab().Name = name;
        return table;
    }
};

// A node writes the property list of its own class first, as "*", the number of entries and the
// entries, then the list shared by all nodes (HC, I, IP) and the number of children. Each child
// follows as its class name and its own form, so "$2" after the root's IP announces the data view
// and the answer file. A leaf ends with "$0".
TEST_F(AnalysisTreeTest, SaveFormOfGroupsAndLeaves) {
    auto root = TAnalysisTreeGroup::CreateNamed(1, "Root", agkRoot);
    auto view = std::make_unique<TAnalysisTreeDataView>();
    view->ID = 5;
    view->IP = 3;
    root->AddChild(std::move(view));
    auto file = std::make_unique<TAnalysisTreeIndividualAnswerFile>();
    file->ID = 6;
    file->FileID = 9;
    root->AddChild(std::move(file));
    // clang-format off
    const TBytes expected = Strs({"*", "4", "AT=0", "FD=0", "FI=0", "GN=$Root",
                                  "*", "3", "HC=-1", "I=1", "IP=-1", "$2",
                                  "$TAnalysisTreeDataView", "*", "1", "DV=-1",
                                  "*", "7", "C=-1", "D=-1", "I=0", "IDF=-1", "MF=-1", "N=", "S=1", "$0", "$0",
                                  "*", "3", "HC=-1", "I=5", "IP=3", "$0",
                                  "$TAnalysisTreeIndividualAnswerFile", "*", "1", "ID=9",
                                  "*", "3", "HC=-1", "I=6", "IP=-1", "$0"});
    // clang-format on
    EXPECT_EQ(WrittenEncoded(*root), expected);

    // Reading the expected bytes rather than the written ones keeps this half independent of the
    // writer. Saving the result again must give the same bytes, which also covers properties
    // without a check of their own.
    TAnalysisTreeGroup read;
    EXPECT_EQ(LoadEncoded(expected, read), 0);
    EXPECT_EQ(read.Name, "Root");
    EXPECT_EQ(read.DashboardID, 0);
    ASSERT_EQ(read.ChildCount(), 2);
    EXPECT_EQ(read.NodeAt(0)->IP, 3);
    EXPECT_EQ(dynamic_cast<TAnalysisTreeIndividualAnswerFile&>(*read.NodeAt(1)).FileID, 9);
    EXPECT_EQ(WrittenEncoded(read), expected);
}

// Both classes keep their name inside their cross table, so a name that survives the round trip
// shows that the table was saved with the node and read into an object of the right class.
TEST_F(AnalysisTreeTest, CrossTabNodesKeepTheirTableThroughTheSaveForm) {
    auto root = TAnalysisTreeGroup::CreateNamed(1, "Root", agkRoot);
    root->AddChild(Table(2, "Sales"));
    auto variables = std::make_unique<TAnalysisTreeAnalysisVariables>();
    variables->ID = 3;
    variables->CrossTab().Name = "Vars";
    root->AddChild(std::move(variables));
    const TBytes written = WrittenEncoded(*root);
    TAnalysisTreeGroup read;
    EXPECT_EQ(LoadEncoded(written, read), 0);
    EXPECT_EQ(read.NodeAt(0)->ClassName(), "TAnalysisTreeInteractiveTable");
    EXPECT_EQ(read.NodeAt(0)->GetName(), "Sales");
    EXPECT_EQ(read.NodeAt(1)->GetName(), "Vars");
    EXPECT_EQ(WrittenEncoded(read), written);
}

TEST_F(AnalysisTreeTest, ReadingRefusesUnknownClassesAndDeepNesting) {
    // An empty property list for the group, then HC, the id and one announced child whose class
    // name has no node class behind it. The read must fail on that name, before the group's own
    // name is replaced.
    const TBytes unknown = Strs({"*", "0", "*", "2", "HC=-1", "I=1", "$1", "$TAnalysisTreeOther"});
    TAnalysisTreeGroup group;
    group.Name = "kept";
    try {
        LoadEncoded(unknown, group);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid ClassName in AnalysisTree.CreateAnalysisTree : TAnalysisTreeOther");
    }
    EXPECT_EQ(group.Name, "kept");

    // Every round is a group that announces one child of the same class, so the next round is read
    // as its child and the nesting goes down one level each time. The read must end with an
    // exception instead of recursing on.
    TBytes deep;
    for (int i = 0; i < 102; ++i) {
        Raw(deep, Strs({"*", "0", "*", "1", "HC=-1", "$1", "$TAnalysisTreeGroup"}));
    }
    EXPECT_THROW(LoadEncoded(deep, group), EReadError);
}

TEST_F(AnalysisTreeTest, AChildThatCannotBeReadEndsTheReadAndChangesNothing) {
    // The first child, a group, holds a node of a class this program does not know: the bytes
    // after that name are the unknown node's, so the second child is never read from them.
    // clang-format off
    const TBytes bytes = Strs({"*", "1", "GN=$Root", "*", "3", "HC=-1", "I=1", "IP=-1", "$2",
                               "$TAnalysisTreeGroup", "*", "1", "GN=$Dashboard",
                               "*", "2", "HC=-1", "I=2", "$1", "$TAnalysisTreeNewer",
                               "$TAnalysisTreeIndividualAnswerFile", "*", "1", "ID=9",
                               "*", "3", "HC=-1", "I=6", "IP=-1", "$0"});
    // clang-format on
    TAnalysisTreeGroup root;
    // The stream would rename the root to "Root", so the old name still standing afterwards shows
    // that nothing read before the failure was applied.
    root.Name = "kept";
    EXPECT_THROW(LoadEncoded(bytes, root), Exception);
    EXPECT_EQ(root.Name, "kept");
    EXPECT_EQ(root.ChildCount(), 0);

    // So does a damaged child count one level down.
    // clang-format off
    const TBytes badCount = Strs({"*", "1", "GN=$Root", "*", "3", "HC=-1", "I=1", "IP=-1", "$2",
                                  "$TAnalysisTreeGroup", "*", "1", "GN=$Dashboard",
                                  "*", "2", "HC=-1", "I=2", "$x",
                                  "$TAnalysisTreeIndividualAnswerFile", "*", "1", "ID=9",
                                  "*", "3", "HC=-1", "I=6", "IP=-1", "$0"});
    // clang-format on
    EXPECT_THROW(LoadEncoded(badCount, root), Exception);
    EXPECT_EQ(root.Name, "kept");
    EXPECT_EQ(root.ChildCount(), 0);

    // A stream that ends inside a child is damaged too.
    // clang-format off
    const TBytes whole = Strs({"*", "1", "GN=$Root", "*", "3", "HC=-1", "I=1", "IP=-1", "$1",
                               "$TAnalysisTreeIndividualAnswerFile", "*", "1", "ID=9",
                               "*", "3", "HC=-1", "I=6", "IP=-1", "$0"});
    // clang-format on
    EXPECT_EQ(LoadEncoded(whole, root), 0);
    ASSERT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(dynamic_cast<TAnalysisTreeIndividualAnswerFile&>(*root.NodeAt(0)).FileID, 9);
    // Dropping the last three bytes damages only the end of the child; all before it is intact.
    // The root still holds the child from the successful read above, so a count of 1 means that
    // the failed read neither removed nor added one.
    const TBytes cut(whole.begin(), whole.end() - 3);
    EXPECT_THROW(LoadEncoded(cut, root), EReadError);
    EXPECT_EQ(root.ChildCount(), 1);
}

// The second property list has only the id and no HC entry, so the stream says nothing of
// children. Name and id are taken over, while the child already in the group stays.
TEST_F(AnalysisTreeTest, HCFalseLeavesTheChildren) {
    auto root = TAnalysisTreeGroup::CreateNamed(1, "Root", agkRoot);
    root->AddChild(TAnalysisTreeGroup::CreateNamed(2, "VP#9#27", agkAnalysisVariables));
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "GN=$Renamed", "*", "1", "I=4"}), *root), 0);
    EXPECT_EQ(root->Name, "Renamed");
    EXPECT_EQ(root->ID, 4);
    EXPECT_EQ(root->ChildCount(), 1);
}

// For a group of the frequency-tables kind GetName() gives the part before the first "#", so
// "Questions#9#27" reads as "Questions". A dashboard group gives its name whole, since a user's
// name may hold that sign.
TEST_F(AnalysisTreeTest, GroupNamesAndCopies) {
    auto group = TAnalysisTreeGroup::CreateNamed(7, "Questions#9#27", agkFrequencyTables);
    EXPECT_EQ(group->GetName(), "Questions");
    group->SetName("Sales");
    EXPECT_EQ(group->GetName(), "Sales");
    auto sub = TAnalysisTreeGroup::CreateNamed(8, "VP#9#27", agkDashboardGroup);
    EXPECT_EQ(sub->GetName(), "VP#9#27");

    group->AddChild(Table(9, "T"));
    // The copy keeps the id of its source, so a caller that puts both into one tree has to give it
    // a new one. Children are cloned as objects of their own, and only the copied group gets the
    // heading; the table is still "T".
    const std::unique_ptr<TAnalysisTree> copy = group->Clone();
    EXPECT_EQ(dynamic_cast<TAnalysisTreeGroup&>(*copy).Name, "Copy ofSales");
    EXPECT_EQ(copy->ID, 7);
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->NodeAt(0)->GetName(), "T");
    EXPECT_NE(copy->NodeAt(0), group->NodeAt(0));
}

TEST_F(AnalysisTreeTest, AcceptingGroups) {
    TSurvey survey;
    TAnalysisTreeGroup& root = survey.AnalysisTree();
    auto* variables = dynamic_cast<TAnalysisTreeGroup*>(root.NodeAt(3)); // "VP#9#27"
    auto* frequencies = dynamic_cast<TAnalysisTreeGroup*>(root.NodeAt(2));
    ASSERT_EQ(variables->Kind, agkAnalysisVariables);
    auto sub = TAnalysisTreeGroup::CreateNamed(20, "Board", agkDashboardGroup);
    TAnalysisTreeGroup* subGroup = sub.get();
    variables->AddChild(std::move(sub));

    // A refused leaf sets the out pointer to null, while a refused group leaves it as it was. That
    // is why it is set to subGroup before the next check, and why callers should go by the
    // returned bool.
    TAnalysisTreeGroup* out = nullptr;
    TAnalysisTreeAnalysisVariables leaf;
    EXPECT_TRUE(TAnalysisTree::FindAcceptingGroup(subGroup, &leaf, out));
    EXPECT_EQ(out, subGroup);
    EXPECT_FALSE(TAnalysisTree::FindAcceptingGroup(frequencies, &leaf, out));
    EXPECT_EQ(out, nullptr);
    // A group never goes into its own subtree, nor directly under the frequency tables.
    out = subGroup;
    EXPECT_FALSE(TAnalysisTree::FindAcceptingGroup(subGroup, variables, out));
    EXPECT_EQ(out, subGroup);
    auto loose = TAnalysisTreeGroup::CreateNamed(21, "Loose", agkDashboardGroup);
    EXPECT_FALSE(TAnalysisTree::FindAcceptingGroup(frequencies, loose.get(), out));
    EXPECT_TRUE(TAnalysisTree::FindAcceptingGroup(variables, loose.get(), out));

    // PlaceNode takes the node over only when some group accepts it: the caller's pointer is then
    // null and the group is returned. Position 0 puts the leaf ahead of the "Board" group added
    // earlier.
    std::unique_ptr<TAnalysisTree> node = std::make_unique<TAnalysisTreeAnalysisVariables>();
    EXPECT_EQ(root.PlaceNode(node, 0), variables);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(variables->NodeAt(0)->ClassName(), "TAnalysisTreeAnalysisVariables");
    // No group of the tree takes a plain cross table, so the result is null and the caller still
    // owns the node.
    std::unique_ptr<TAnalysisTree> plain = std::make_unique<TAnalysisTreeCrossTab>();
    EXPECT_EQ(root.PlaceNode(plain, -1), nullptr);
    EXPECT_NE(plain, nullptr);
}

TEST_F(AnalysisTreeTest, DashboardCopiesGetUniqueNames) {
    TSurvey survey;
    TAnalysisTreeGroup& root = survey.AnalysisTree();
    // Gives the name the table ended up with. It reads the last child, as a newly placed node goes
    // to the end of the sub-group.
    const auto place = [&](const std::string& name) {
        std::unique_ptr<TAnalysisTree> node = Table(survey.NewAnalysisTreeID(), name);
        TAnalysisTreeGroup* sub = root.PlaceInDashboardGroup(node, 12, "Board", survey);
        EXPECT_NE(sub, nullptr);
        return sub->NodeAt(sub->ChildCount() - 1)->GetName();
    };
    EXPECT_EQ(place("Sales"), "Sales");
    EXPECT_EQ(place("Sales(1)"), "Sales(1)");
    // "Sales" and "Sales(1)" are both taken by now, so the first free number is 2.
    EXPECT_EQ(place("Sales"), "Sales(2)");
    // A number at the end is taken off before counting: "Sales(1)" becomes "Sales", and with 1 and
    // 2 in use the copy gets 3 rather than "Sales(1)(1)".
    EXPECT_EQ(place("Sales(1)"), "Sales(3)");
    EXPECT_EQ(place("Sales(x)"), "Sales(x)");
    // "(x)" is no number, so it stays part of the name and the count starts behind it.
    EXPECT_EQ(place("Sales(x)"), "Sales(x)(1)");
    EXPECT_EQ(place("Other"), "Other");
    // One sub-group, made once, with a fresh id, in the interactive-tables group.
    const auto& tables = dynamic_cast<TAnalysisTreeGroup&>(*root.NodeAt(4));
    ASSERT_EQ(tables.ChildCount(), 1);
    const auto& sub = dynamic_cast<TAnalysisTreeGroup&>(*tables.NodeAt(0));
    EXPECT_TRUE(sub.DashboardFlag);
    EXPECT_EQ(sub.DashboardID, 12);
    EXPECT_EQ(sub.Kind, agkDashboardGroup);
    EXPECT_EQ(sub.ChildCount(), 7);
    EXPECT_TRUE(sub.CanCopy());
    EXPECT_FALSE(tables.CanDelete());
}

TEST_F(AnalysisTreeTest, FindingCollectingAndRelinking) {
    TSurvey survey;
    TAnalysisTreeGroup& root = survey.AnalysisTree();
    std::unique_ptr<TAnalysisTree> node = Table(30, "A");
    root.PlaceNode(node, -1);
    auto file = std::make_unique<TAnalysisTreeIndividualAnswerFile>();
    file->ID = 31;
    file->FileID = 4;
    node = std::move(file);
    root.PlaceNode(node, -1);

    EXPECT_EQ(root.FindNodeById(31)->ClassName(), "TAnalysisTreeIndividualAnswerFile");
    // 4 is also the FileID of the answer-file node, but the search goes by node id and finds one
    // of the survey's own groups.
    EXPECT_EQ(root.FindNodeById(4)->ClassName(), "TAnalysisTreeGroup");
    EXPECT_EQ(root.FindNodeById(99), nullptr);
    // An empty class name collects nodes of different classes but leaves out the groups; the keys
    // are the node ids in decimal.
    EXPECT_EQ(root.CollectNodes("")->Count(), 2);
    EXPECT_EQ(root.CollectNodes("TAnalysisTreeInteractiveTable")->KeyAt(0), "30");

    TObjectCollection questions(0);
    TObjectCollection files(1);
    auto exported = std::make_unique<TIndividualAnswersFile>(4, false);
    exported->Name = "Export";
    files.Add("4", exported.release());
    root.RelinkReferences(questions, files, false);
    EXPECT_EQ(root.FindNodeById(31)->GetName(), "Export");
    // With the export gone from the collection, key "4" finds nothing. Passing true makes the
    // relink remove the node whose file is missing, while the table, which links to no file,
    // stays.
    files.Clear();
    root.RelinkReferences(questions, files, true);
    EXPECT_EQ(root.FindNodeById(31), nullptr);
    EXPECT_NE(root.FindNodeById(30), nullptr);
}

// A copied group's name is headed in the interface language (a fresh process that chooses French).
TEST(AnalysisTreeDeathTest, ACopiedGroupIsNamedInTheInterfaceLanguage) {
    // The threadsafe style runs the test program anew for the child, so the language chosen there
    // cannot reach other tests. Exit code 2 means French could not be selected, 1 that the name
    // was wrong.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!SelectInterfaceLanguage("fr"))
                std::exit(2);
            auto group = TAnalysisTreeGroup::CreateNamed(7, "Ventes", agkFrequencyTables);
            const std::unique_ptr<TAnalysisTree> copy = group->Clone();
            std::exit(dynamic_cast<TAnalysisTreeGroup&>(*copy).Name == "Copie de Ventes" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace oxbrow
