/*
 * Checks that a survey folder tree has one fixed byte form, that reading it back gives the same
 * tree, and that a read replaces just the parts its data announces. Forms are given as lists of
 * strings, or built byte by byte for a very deep chain, and some are loaded into folders that
 * already hold something, so that kept and replaced content can be told apart. After a failed read
 * the folder's old content is checked.
 */
#include "respondents/SurveyFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Commun/Exception.h"
#include "tests/support/ServerRecordForms.h"

namespace oxbrow {
namespace {

using testing::EncodedForm;
using testing::ExpectCutsRefused;
using testing::LoadForm;
using testing::SaveForm;

// A root holding surveys 12 and 15 with one child "Work" (survey 7) holding one empty child.
const TBytes SmallTree = EncodedForm({"*", "7",  "C=-1", "ID=0", "N=",      "S=-1", "SO=1", "ST=0", "T=0", //
                                      "2", "12", "15",   "1",                                              //
                                      "*", "7",  "C=-1", "ID=5", "N=$Work", "S=-1", "SO=3", "ST=2", "T=1", //
                                      "1", "7",  "1",                                                      //
                                      "*", "7",  "C=-1", "ID=6", "N=$Old",  "S=-1", "SO=1", "ST=0", "T=1", //
                                      "0", "0"});

TEST(SurveyFoldersTest, SmallTreeFormIsFixedAndReadsBack) {
    TSurveyFolder root(0, "", 0);
    EXPECT_TRUE(root.SurveyKeys().HasIndex());
    root.SurveyKeys().Add("12", nullptr);
    root.SurveyKeys().Add("15", nullptr);
    auto* work = new TSurveyFolder(5, "Work", 1);
    work->ST = 2;
    work->SO = 3;
    work->SurveyKeys().Add("7", nullptr);
    root.AddChild(work);
    work->AddChild(new TSurveyFolder(6, "Old", 1));
    EXPECT_EQ(SaveForm(root), SmallTree);

    // Built with ID 1 so that the 0 expected below can only come from the data.
    TSurveyFolder read(1, "", 0);
    LoadForm(SmallTree, read);
    EXPECT_EQ(read.ID, 0);
    EXPECT_EQ(read.FolderType(), 0);
    ASSERT_EQ(read.SurveyKeys().Count(), 2);
    EXPECT_EQ(read.SurveyKeys().KeyAt(1), "15");
    EXPECT_EQ(read.SurveyKeys().ObjectAt(1), nullptr);
    ASSERT_EQ(read.ChildCount(), 1);
    const TSurveyFolder& readWork = read.FolderAt(0);
    EXPECT_EQ(readWork.Parent(), &read);
    EXPECT_EQ(readWork.Name, "Work");
    EXPECT_EQ(readWork.ST, 2);
    EXPECT_EQ(readWork.SO, 3);
    ASSERT_EQ(readWork.ChildCount(), 1);
    EXPECT_EQ(readWork.FolderAt(0).Name, "Old");
    EXPECT_EQ(SaveForm(read), SmallTree);
}

TEST(SurveyFoldersTest, ReadingKeepsTheConstructorsTypeAndTheUnannouncedParts) {
    // T is dropped: a root stays 0, a child is 1 whatever was written. Absent tags: ID -1, ST 0,
    // SO 1, empty name.
    TSurveyFolder root(0, "Root", 0);
    // Neither property list has S, so no key count follows: the root's "1" is its child count and
    // the last "0" is the child's. ST=257 is cut to 8 bits, 257 - 256 = 1.
    LoadForm(EncodedForm({"*", "2", "C=-1", "T=7", "1", "*", "3", "C=-1", "ST=257", "T=7", "0"}), root);
    EXPECT_EQ(root.FolderType(), 0);
    EXPECT_EQ(root.ID, -1);
    EXPECT_EQ(root.Name, "");
    EXPECT_EQ(root.SO, 1);
    ASSERT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(root.FolderAt(0).FolderType(), 1);
    EXPECT_EQ(root.FolderAt(0).ID, -1);
    EXPECT_EQ(root.FolderAt(0).ST, 1);

    // Without S the survey keys stay; without C the children stay.
    root.SurveyKeys().Add("3", nullptr);
    LoadForm(EncodedForm({"*", "1", "N=$Kept"}), root);
    EXPECT_EQ(root.Name, "Kept");
    EXPECT_EQ(root.SurveyKeys().Count(), 1);
    EXPECT_EQ(root.ChildCount(), 1);
    // With them, both are replaced.
    LoadForm(EncodedForm({"*", "2", "C=-1", "S=-1", "1", "9", "0"}), root);
    ASSERT_EQ(root.SurveyKeys().Count(), 1);
    EXPECT_EQ(root.SurveyKeys().KeyAt(0), "9");
    EXPECT_EQ(root.ChildCount(), 0);
}

// A chain of folders, each the only child of the one before.
TBytes NestedForm(int depth) {
    TBytes bytes{1};
    auto put = [&bytes](std::string_view text) {
        bytes.push_back(6);
        bytes.push_back(static_cast<uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    // For depth 2 the texts are *, 1, C=-1, 1, *, 1, C=-1, 0. Each folder announces one property,
    // and the last one announces no children, which ends the chain.
    for (int i = 0; i < depth; ++i) {
        put("*");
        put("1");
        put("C=-1");
        put(i + 1 < depth ? "1" : "0");
    }
    bytes.push_back(0);
    return bytes;
}

TEST(SurveyFoldersTest, DeepNestingIsReadWrittenAndFreedWithoutRecursion) {
    constexpr int Depth = 200000;
    const TBytes form = NestedForm(Depth);
    {
        TSurveyFolder root(0, "", 0);
        LoadForm(form, root);
        const TSurveyFolder* deepest = &root;
        int depth = 1;
        while (deepest->ChildCount() > 0) {
            deepest = &deepest->FolderAt(0);
            ++depth;
        }
        EXPECT_EQ(depth, Depth);
        // The saved bytes are compared with a second save and not with the form, because writing
        // puts out every tag while the form carries C alone.
        const TBytes saved = SaveForm(root);
        TSurveyFolder again(1, "", 0);
        LoadForm(saved, again);
        EXPECT_EQ(SaveForm(again), saved);
    }
    // A cut deep down frees what was read aside.
    TSurveyFolder root(0, "", 0);
    // Drops the closing 0, the three bytes of the last "0" and the final character of the last
    // "C=-1". Reading therefore fails in the deepest folder's property list, when 199998
    // descendants of the root are already held aside.
    TBytes cut(form.begin(), form.end() - 5);
    EXPECT_THROW(LoadForm(cut, root), EReadError);
    EXPECT_EQ(root.ChildCount(), 0);
}

TEST(SurveyFoldersTest, BadDataIsRefusedAndChangesNothing) {
    TSurveyFolder root(0, "Root", 0);
    root.SurveyKeys().Add("1", nullptr);
    root.AddChild(new TSurveyFolder(4, "Child", 1));
    ExpectCutsRefused(SmallTree, root);
    // A count that is no number fails in StrToInt; the -1 on the next line is a number and is
    // refused by the count check instead.
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "S=-1", "two"}), root), EConvertError);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "S=-1", "-1"}), root), EReadError);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "C=-1", "99999", "*", "0"}), root), EReadError);
    // The bad ID stops the read while the head is still a local value; had it been applied field
    // by field, the absent N would already have emptied the name.
    EXPECT_THROW(LoadForm(EncodedForm({"*", "2", "ID=x", "S=-1", "0"}), root), EConvertError);
    EXPECT_EQ(root.Name, "Root");
    EXPECT_EQ(root.SurveyKeys().Count(), 1);
    ASSERT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(root.FolderAt(0).Name, "Child");
}

} // namespace
} // namespace oxbrow
