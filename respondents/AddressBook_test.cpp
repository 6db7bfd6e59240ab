/*
 * Takes the address book through its working life: a new book, a refresh against a respondent
 * collection, a change log, and the stream form of groups and books. Person makes a respondent
 * with just an id and a list status, and Members flattens a group's members into one string for
 * comparison. The stream cases compare hand-written token lists with what is written, or load
 * shortened forms to see which parts stay untouched.
 */
#include "respondents/AddressBook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/LogRespondent.h"
#include "respondents/Respondent.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

std::unique_ptr<TRespondent> Person(int id, uint8_t listStatus) {
    auto respondent = std::make_unique<TRespondent>();
    respondent->ID = id;
    respondent->ListStatus = listStatus;
    return respondent;
}

// A key whose object is null gets a question mark: 1 bound and 9 unbound read as 1,9?.
std::string Members(const TGroup& group) {
    std::string keys;
    for (int i = 0; i < group.Members.Count(); ++i)
        keys +=
            (i > 0 ? "," : "") + group.Members.KeyAt(i) + (group.Members.ObjectAt(i) != nullptr ? "" : "?");
    return keys;
}

TEST(AddressBook, NewBookHasTheSystemGroups) {
    TAdressBook book;
    const TGroup& root = book.Root();
    EXPECT_EQ(root.Name, "Racine");
    EXPECT_EQ(root.ID, 1);
    EXPECT_EQ(root.Kind, gkRoot);
    struct TExpected {
        const char* Name;
        int32_t ID;
        uint8_t Kind;
    };
    const TExpected groups[] = {
        {"Contact", 2, gkContacts},
        {"Emails invalides", 3, gkInvalidEmails},
        {"Mobiles invalides", 4, gkInvalidMobiles},
        {"D\xE9sabonn\xE9s", 5, gkUnsubscribed},
    };
    ASSERT_EQ(root.ChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const TGroup& group = *root.GroupAt(i);
        EXPECT_EQ(group.Name, groups[i].Name);
        EXPECT_EQ(group.ID, groups[i].ID);
        EXPECT_EQ(group.Kind, groups[i].Kind);
        // The default group view: fields 106, 1 .. 13, 16 .. 25 in both lists.
        ASSERT_EQ(group.DataView().Definitions.Count(), 24);
        ASSERT_EQ(group.DataView().Displayed.Count(), 24);
        EXPECT_EQ(group.DataView().DefinitionAt(0).FieldOrderIndex, 106);
        // Position 0 holds 106, so position n holds field n up to 13; position 14 then jumps to
        // 16, since 14 and 15 are not in the view.
        EXPECT_EQ(group.DataView().DisplayedAt(13).FieldOrderIndex, 13);
        EXPECT_EQ(group.DataView().DisplayedAt(14).FieldOrderIndex, 16);
    }
    EXPECT_EQ(book.GroupIdCounter, 5);
    EXPECT_EQ(book.DefaultDataView().Displayed.Count(), 24);
    // Checked after the counter, because the call itself moves it on.
    EXPECT_EQ(book.NextGroupId(), 6);
}

TEST(AddressBook, RefreshFillsSystemGroupsBindsUserGroupsAndMakesIdsUnique) {
    TAdressBook book;
    TObjectCollection respondents(1);
    respondents.Add("1", Person(1, rlsContact).release());
    respondents.Add("2", Person(2, rlsUnsubscribed).release());
    respondents.Add("3", Person(3, rlsInvalidEmail).release());
    // Needed before the refresh: with no collection set, no key would be found and the user group
    // would lose all its members.
    book.Respondents = &respondents;
    auto user = std::make_unique<TGroup>(2, gkUser); // same id as "Contact"
    user->Members.Add("1", nullptr);
    user->Members.Add("2", nullptr);
    user->Members.Add("9", nullptr);
    // Taken before release() empties the unique_ptr, to reach the group once the tree owns it.
    TGroup& userGroup = *user;
    book.Root().GroupAt(0)->AddChild(user.release());

    book.RefreshGroups();
    EXPECT_EQ(Members(*book.Root().GroupAt(0)), "1"); // contacts
    EXPECT_EQ(Members(*book.Root().GroupAt(1)), "3"); // invalid e-mails
    EXPECT_EQ(Members(*book.Root().GroupAt(3)), "2"); // unsubscribed
    EXPECT_EQ(Members(userGroup), "1");               // 2 unsubscribed and 9 unknown dropped
    EXPECT_EQ(userGroup.ID, 6);                       // met after "Contact": a new id
    EXPECT_EQ(book.Root().GroupAt(0)->ID, 2);
}

TEST(AddressBook, AppliesRespondentChanges) {
    TAdressBook book;
    TObjectCollection respondents(1);
    respondents.Add("1", Person(1, rlsContact).release());
    book.Respondents = &respondents;
    TLogRespondentCollection log;
    auto add = [&](int32_t id, uint8_t mode, bool withRecord) {
        auto entry = std::make_unique<TLogRespondent>();
        entry->RespondentID = id;
        entry->Mode = mode;
        // Records carry a status other than contact, so if the first entry replaced the held
        // respondent, the status check below would show it.
        entry->Respondent = withRecord ? Person(id, rlsInvalidMobilePhone).release() : nullptr;
        log.Add(std::to_string(log.Count()), entry.release());
    };
    add(1, 0, true);  // held already: the held one stays
    add(5, 1, true);  // not held: nothing added
    add(6, 2, false); // not held: nothing
    add(7, 0, true);  // added
    book.ApplyRespondentLog(log);
    log.ClearEntries(true, false);
    ASSERT_EQ(respondents.Count(), 2);
    EXPECT_EQ(dynamic_cast<TRespondent*>(respondents.FindByKey("1"))->ListStatus, rlsContact);
    EXPECT_NE(respondents.FindByKey("7"), nullptr);
}

TEST(AddressBook, TagFormOfGroupsAndBook) {
    TGroup user(8, gkUser);
    user.Name = "Club";
    user.Members.Add("12", nullptr);
    // The first asterisk opens the property list, whose six entries come out in name order, not in
    // the order SaveToWriter sets them; the second marks the current layout. Then follow the
    // member count 1 and the key 12.
    TBytes expected = Strs({"*", "6", "C=-1", "D=-1", "G=2", "I=8", "N=$Club", "R=-1", "*", "1", "12"});
    // These bytes are taken from the view itself, so the check does not depend on the view's own
    // form; the child count 0 comes after them.
    const TBytes view = WrittenEncoded(user.DataView());
    expected.insert(expected.end(), view.begin(), view.end());
    Str(expected, "0");
    EXPECT_EQ(WrittenEncoded(user), expected);

    TGroup system(3, gkContacts);
    system.Members.Add("12", nullptr);
    const TBytes written = WrittenEncoded(system);
    // Member 12 is not written, as this is no user group: its count is 0. An empty name is written
    // without the dollar sign.
    const TBytes head = Strs({"*", "6", "C=-1", "D=-1", "G=1", "I=3", "N=", "R=-1", "*", "0"});
    EXPECT_TRUE(std::equal(head.begin(), head.end(), written.begin()));

    // The book round-trips, and a form without M or CL keeps the defaults it names.
    TAdressBook book;
    book.Name = "Mine";
    book.CustomFieldNames[4] = "Town";
    book.Root().GroupAt(0)->AddChild(new TGroup(6, gkUser));
    TAdressBook back;
    EXPECT_EQ(LoadEncoded(WrittenEncoded(book), back), 0);
    EXPECT_EQ(back.Name, "Mine");
    EXPECT_EQ(back.CustomFieldNames[4], "Town");
    EXPECT_EQ(back.Root().GroupAt(0)->ChildCount(), 1);
    // The target already had its four system groups, so equal bytes also show that loading
    // replaced them instead of adding four more.
    EXPECT_EQ(WrittenEncoded(back), WrittenEncoded(book));

    TAdressBook old;
    // Set so that the empty name afterwards proves that the names are replaced even when the form
    // has none.
    old.CustomFieldNames[0] = "x";
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "N=$Old"}), old), 0);
    EXPECT_EQ(old.GroupIdCounter, 4);
    EXPECT_EQ(old.CustomFieldNames[0], "");
    EXPECT_EQ(old.Root().ChildCount(), 4); // no "T": the default tree stays
}

// A group or book form replaces only the parts it announces: members with "R", the data view
// with "D", the children with "C".
TEST(AddressBook, ReadingKeepsWhatTheFormDoesNotAnnounce) {
    TGroup group(8, gkUser);
    group.Members.Add("12", nullptr);
    group.AddChild(new TGroup(9, gkUser));
    group.DataView().Name = "Columns";
    // Without R, D and C nothing follows the last asterisk. The member shows a question mark
    // because no refresh has bound it.
    EXPECT_EQ(LoadEncoded(Strs({"*", "3", "G=2", "I=8", "N=$Renamed", "*"}), group), 0);
    EXPECT_EQ(group.Name, "Renamed");
    EXPECT_EQ(Members(group), "12?");
    EXPECT_EQ(group.ChildCount(), 1);
    EXPECT_EQ(group.DataView().Name, "Columns");

    // Members announced, children not.
    EXPECT_EQ(LoadEncoded(Strs({"*", "4", "G=2", "I=8", "N=$Renamed", "R=-1", "*", "1", "13"}), group), 0);
    // The listed key replaces 12 instead of joining it.
    EXPECT_EQ(Members(group), "13?");
    EXPECT_EQ(group.ChildCount(), 1);

    // A book whose root announces no children keeps the four system groups.
    TAdressBook book;
    // Two property lists in a row: the book's, where T announces a root and the missing CL means
    // that no names come between, then the root's own.
    EXPECT_EQ(LoadEncoded(Strs({"*", "2", "M=5", "T=-1", "*", "3", "G=0", "I=1", "N=$Racine", "*"}), book), 0);
    ASSERT_EQ(book.Root().ChildCount(), 4);
    EXPECT_EQ(book.Root().GroupAt(3)->Name, "D\xe9sabonn\xe9s");
    EXPECT_EQ(book.Root().GroupAt(0)->DataView().Displayed.Count(), 24);
}

} // namespace
} // namespace oxbrow
