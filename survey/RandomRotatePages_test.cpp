/*
 * Checks the saved bytes of a group collection, reading them back, and copying. One test builds
 * two groups, compares the bytes with a literal list, and then reuses the reread collection to
 * show that a load without B or with a bad count leaves it alone.
 */
#include "survey/RandomRotatePages.h"

#include <gtest/gtest.h>

#include <memory>

#include "Commun/Exception.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

TEST(RandomRotatePages, CollectionSaveFormAndCopy) {
    TRandomRotatePagesCollec groups;
    auto group = std::make_unique<TRandomRotatePages>();
    group->Name = "Rotation 1";
    group->TemplateIDs = {"11", "12", "13"};
    group->ShuffledIDs = {"13", "11", "12"};
    groups.Add("7", group.release());
    // A group with no values still writes its three tags, each with empty text.
    groups.Add("8", new TRandomRotatePages);

    const TBytes bytes = Strs({"*", "1", "B=-1", "$2",                                        //
                               "$7", "*", "3", "N=$Rotation 1", "S=$13,11,12", "T=$11,12,13", //
                               "$8", "*", "3", "N=", "S=", "T="});
    EXPECT_EQ(WrittenEncoded(groups), bytes);

    TRandomRotatePagesCollec reread;
    // The result is the number of bytes left unread, so 0 means the whole form was consumed.
    EXPECT_EQ(LoadEncoded(bytes, reread), 0);
    EXPECT_EQ(WrittenEncoded(reread), bytes);

    // Without B nothing more is read and the groups stay.
    EXPECT_EQ(LoadEncoded(Strs({"*", "0", "$1"}), reread), 4); // the "$1" left unread
    EXPECT_EQ(reread.Count(), 2);
    // A damaged list changes nothing.
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "B=-1", "$5", "$1"}), reread), EReadError);
    EXPECT_EQ(WrittenEncoded(reread), bytes);

    std::unique_ptr<TRandomRotatePagesCollec> copy = CopyRandomRotatePagesCollec(groups);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->KeyAt(0), "7");
    EXPECT_EQ(copy->GroupAt(0)->Name, "Rotation 1");
    EXPECT_EQ(copy->GroupAt(0)->TemplateIDs, groups.GroupAt(0)->TemplateIDs);
    // The source group has shuffled ids, so an empty list here shows that Copy drops them.
    EXPECT_TRUE(copy->GroupAt(0)->ShuffledIDs.empty());
}

} // namespace
} // namespace oxbrow
