/*
 * Runs the respondent chooser without widgets: a scripted view plays the user's steps while
 * Execute is waiting in ShowModal, and the tests read the dialog's columns, rows and selection
 * during the steps or after them. The sample book holds three respondents whose names, custom
 * field and password sort differently, so that an order tells which field was used. A step that
 * needs rows must first select the contact group, which is entry 1 of the group list.
 */
#include "Client/windows/SelectRespondent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "respondents/AddressBook.h"
#include "respondents/Respondent.h"
#include "respondents/UserAccount.h"

namespace oxbrow {
namespace {

using TStep = std::function<void(TSelectNewRespondent&)>;

class TScriptedView : public ISelectRespondentView {
public:
    // A script that ends without OK or Cancel is closed as cancelled, since the dialog must have a
    // modal result when ShowModal returns.
    void ShowModal(TSelectNewRespondent& dialog) override {
        for (const auto& step : steps)
            step(dialog);
        if (dialog.ModalResult() == 0)
            dialog.CancelClick();
    }
    std::vector<TStep> steps;
};

// A book whose contact group holds three respondents; custom field 3 has no label.
struct TBook {
    TAdressBook book;
    // Owns the respondents; the contact group is given plain pointers to them.
    std::vector<std::unique_ptr<TRespondent>> people;
    TBook() {
        // The names are indexed from 0 and the fields numbered from 1: index 0 is field 1, shown
        // in column 4, and index 11 is field 12, shown in column 15. A field's column is its
        // number plus 3.
        book.CustomFieldNames[0] = "Region";
        book.CustomFieldNames[11] = "Badge";
        const char* rows[][4] = {{"Zoe", "Adams", "zoe@x", "c"}, {"Anna", "Young", "anna@x", "a"},
                                 {"Max", "Brown", "max@x", "b"}};
        TGroup& contacts = *book.Root().GroupAt(0);
        for (int i = 0; i < 3; ++i) {
            auto person = std::make_unique<TRespondent>();
            person->ID = 10 + i;
            person->FirstName = rows[i][0];
            person->Surname = rows[i][1];
            person->Email = rows[i][2];
            person->SetCustomField(12, rows[i][3]);
            // Zoe, Anna and Max get z, y and x. Sorting by password would give Max, Anna, Zoe,
            // while field 12 (c, a, b) gives Anna, Max, Zoe, so the two cannot be confused.
            person->Password = std::string(1, char('z' - i)); // opposite order to field 12
            person->Login = "login" + std::to_string(i);
            contacts.Members.Add(std::to_string(person->ID), person.get());
            people.push_back(std::move(person));
        }
        // As a child of the contact group it is listed right after it, indented two spaces deeper.
        auto* team = new TGroup(6, gkUser);
        team->Name = "Team";
        contacts.AddChild(team);
    }
};

// SubItems[0] is column 1, the first name; column 0 is the row's caption.
std::vector<std::string> FirstNames(const TSelectNewRespondent& dialog) {
    std::vector<std::string> names;
    for (int i = 0; i < dialog.RowCount(); ++i)
        names.push_back(dialog.Row(i).SubItems[0]);
    return names;
}

// No steps are scripted, so the dialog is cancelled at once; its columns and groups can still be
// read afterwards.
TEST(SelectRespondent, ColumnsGroupsAndSearchFields) {
    TBook b;
    TScriptedView view;
    TSelectNewRespondent dialog(view);
    TUserAccount linked;
    linked.SetAddressBook(std::make_unique<TAdressBook>());
    linked.AddressBook()->Name = "Shared book";
    TObjectCollection accounts(0);
    accounts.Add("8", &linked);
    dialog.Execute(b.book, nullptr, true, true, &accounts, false);

    const auto& columns = dialog.Columns();
    ASSERT_EQ(columns.size(), 24u);
    EXPECT_EQ(columns[0].Caption, "First Name Surname");
    EXPECT_EQ(columns[4].Caption, "Region");
    EXPECT_EQ(columns[6].Caption, "Field 3");
    EXPECT_EQ(columns[15].Caption, "Badge");
    EXPECT_EQ(columns[23].Caption, "Field 20");
    // Without login columns the last column is custom field 20, and it is not searchable.
    ASSERT_EQ(dialog.SearchFields().size(), 23u);
    // Of the columns 0 to 23 the last is left out, so the final entry is column 22, custom field
    // 19.
    EXPECT_EQ(dialog.SearchFields().back(), (std::pair<std::string, int>{"Field 19", 22}));

    std::vector<std::string> groups;
    for (const auto& entry : dialog.Groups())
        groups.push_back(entry.Text);
    // Keeps the indexes below valid: the size is unsigned, and size() - 6 would wrap round on a
    // shorter list.
    ASSERT_GE(groups.size(), 8u);
    EXPECT_EQ(groups[1], "    Contact");
    EXPECT_EQ(groups[2], "      Team");
    EXPECT_EQ(groups[groups.size() - 6], SharedBookSeparator);
    EXPECT_EQ(groups[groups.size() - 5], "Shared book");
    EXPECT_EQ(dialog.Groups()[size_t(groups.size() - 6)].Group, nullptr);
}

TEST(SelectRespondent, ColumnClicksSortByTheShownFieldAndReverse) {
    TBook b;
    TScriptedView view;
    TSelectNewRespondent dialog(view);
    std::vector<std::vector<std::string>> orders;
    std::vector<int> images;
    // The column is captured by value because record's parameter is gone by the time the step
    // runs; the result vectors live until the test ends.
    auto record = [&](int column) {
        return [&, column](TSelectNewRespondent& d) {
            d.ColumnClick(column);
            orders.push_back(FirstNames(d));
            images.push_back(d.Columns()[size_t(column)].ImageIndex);
        };
    };
    view.steps = {[](TSelectNewRespondent& d) { d.SelectGroup(1); }, record(2), record(2), record(15), record(0),
                  record(25)};
    dialog.Execute(b.book, nullptr, true, false, nullptr, true);
    ASSERT_EQ(orders.size(), 5u);
    EXPECT_EQ(orders[0], (std::vector<std::string>{"Zoe", "Max", "Anna"})); // surname ascending
    EXPECT_EQ(orders[1], (std::vector<std::string>{"Anna", "Max", "Zoe"})); // the same column again: descending
    // The clicked column's image is 1 while it sorts ascending and 0 while descending.
    EXPECT_EQ(images[0], 1);
    EXPECT_EQ(images[1], 0);
    // Custom field 12 (column 15), not the password.
    EXPECT_EQ(orders[2], (std::vector<std::string>{"Anna", "Max", "Zoe"}));
    EXPECT_EQ(orders[3], (std::vector<std::string>{"Anna", "Max", "Zoe"}));
    // The password column sorts by nothing.
    EXPECT_EQ(orders[4], orders[3]);
    // The click on column 25 leaves the earlier sort column in place as well as the order.
    EXPECT_EQ(dialog.SortColumn(), 0);
}

TEST(SelectRespondent, SearchSelectsTheFirstMatchAndOkReturnsTheSelectedRows) {
    TBook b;
    TScriptedView view;
    TSelectNewRespondent dialog(view);
    int selectedAfterSearch = -1;
    view.steps = {[](TSelectNewRespondent& d) { d.SelectGroup(1); },
                  [](TSelectNewRespondent& d) { d.SelectSearchField(1); }, // first name
                  [&](TSelectNewRespondent& d) {
                      d.Search(u"Mq"); // no "Mq": shortened to "M"
                      selectedAfterSearch = d.Selection().empty() ? -1 : d.Selection()[0];
                      d.SetSelection({selectedAfterSearch, 0});
                      d.OkClick();
                  }};
    const auto chosen = dialog.Execute(b.book, nullptr, true, false, nullptr, true);
    // The book received Zoe, Anna and Max in that order, so Max in row 1 also shows that the list
    // was sorted by first name when the search ran.
    ASSERT_EQ(selectedAfterSearch, 1); // Anna, Max, Zoe
    ASSERT_EQ(chosen.size(), 2u);
    // The result follows the order of the selection {1, 0}, not that of the rows.
    EXPECT_EQ(chosen[0]->FirstName, "Max");
    EXPECT_EQ(chosen[1]->FirstName, "Anna");

    // The same dialog runs again with nothing but OK: the rows selected in the first run must not
    // come back.
    view.steps = {[](TSelectNewRespondent& d) { d.OkClick(); }};
    EXPECT_TRUE(dialog.Execute(b.book, nullptr, true, false, nullptr, true).empty());
    // Rows carry the login when the login columns are shown.
    EXPECT_EQ(dialog.Columns().size(), 26u);
}

} // namespace
} // namespace oxbrow
