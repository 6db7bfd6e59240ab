/*
 * Drives the respondent chooser behind its view. Execute flattens the groups of the user's address
 * book, and of the shared books if wanted, into one list, selects the first group and shows the
 * window; the view then calls back to change group, sort and search. Rows are plain indexes into
 * the selected group's Members, so a change of group or order makes earlier row numbers
 * meaningless. On OK the selected rows are turned into respondents of the group selected at that
 * moment.
 */
#include "Client/windows/SelectRespondent.h"

#include "Client/windows/MainMobile.h"
#include "Commun/CodePage.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "respondents/AddressBook.h"
#include "respondents/Respondent.h"
#include "respondents/UserAccount.h"
#include "session/OxbrowInfo.h"
#include "session/UserAccountBackup.h"

namespace oxbrow {

namespace {

std::string ThreadCaption(int number) { return WideToUtf8(ThreadText(number)); }

// Custom fields count from 1 and the book's names from 0, so field 3 reads CustomFieldNames[2].
// Without a book, or when the book leaves the name empty, the caption is the general text followed
// by the number.
std::string FieldCaption(const TAdressBook* book, int number) {
    if (book != nullptr && !book->CustomFieldNames[size_t(number - 1)].empty())
        return MarkedToUTF8(book->CustomFieldNames[size_t(number - 1)]);
    return ThreadCaption(1) + std::to_string(number);
}

} // namespace

// Translates a list column into the field number the sorter understands. Columns 4 to 23 are
// custom fields 1 to 20, but their field numbers have a gap: column 13 gives 13 and column 14
// gives 16, since 14 is the login. The order must match SetUpColumns and Row.
int RespondentFieldOfColumn(int column) {
    if (column == 0)
        return 106; // first name and surname, as the column shows it
    if (column >= 1 && column <= 13)
        return column; // first name, surname, e-mail, custom fields 1 to 10
    if (column >= 14 && column <= 23)
        return column + 2; // custom fields 11 to 20
    if (column == 24)
        return 14; // login
    return -1;     // the password column shows nothing and sorts by nothing
}

TSelectNewRespondent::TSelectNewRespondent(ISelectRespondentView& view) : view_(view) {}

// Builds 24 columns, or 26 with login and password. Custom fields get their general captions here,
// because no group is selected yet; UpdateCaptions puts in the book's own names.
void TSelectNewRespondent::SetUpColumns(bool showLoginColumns) {
    showLogin_ = showLoginColumns;
    list_.Columns.clear();
    auto add = [this](std::string caption, int width) { list_.Columns.push_back({std::move(caption), width, 0, -1}); };
    add(ThreadCaption(3), 150);
    add(ThreadCaption(4), 100);
    add(ThreadCaption(5), 100);
    add(ThreadCaption(6), 150);
    for (int number = 1; number <= 20; ++number)
        add(FieldCaption(nullptr, number), 80);
    if (showLoginColumns) {
        add(ThreadCaption(18), 50);
        add(AnsiToUtf8(InterfaceText("Password:")), 50);
    }
}

// Lists each child directly before its own children, two blanks deeper per level, so the flat list
// reads as a tree. The entries point into the book and hold only as long as its groups do.
void TSelectNewRespondent::AddGroups(TGroup& group, TAdressBook& book, int indent) {
    for (int i = 0; i < group.ChildCount(); ++i) {
        TGroup* child = group.GroupAt(i);
        if (child == nullptr)
            continue;
        groups_.push_back({std::string(size_t(indent), ' ') + MarkedToUTF8(child->Name), child, &book});
        AddGroups(*child, book, indent + 2);
    }
}

// The returned pointers still belong to the address books; the result is empty when the window was
// not closed with OK. The campaign is not used.
std::vector<const TRespondent*> TSelectNewRespondent::Execute(TAdressBook& book, TCampaign*, bool multiSelect,
                                                              bool includeShared,
                                                              const TObjectCollection* linkedAccounts,
                                                              bool showLoginColumns) {
    SetUpColumns(showLoginColumns);
    multiSelect_ = multiSelect;
    groups_.clear();
    // The root comes first, so entry 0 is a real group and SelectGroup can fall back on it.
    groups_.push_back({MarkedToUTF8(book.Root().Name), &book.Root(), &book});
    AddGroups(book.Root(), book, 4);
    if (includeShared && linkedAccounts != nullptr)
        for (int i = 0; i < linkedAccounts->Count(); ++i) {
            auto* account = dynamic_cast<TUserAccount*>(linkedAccounts->ObjectAt(i));
            // An entry that is no user account, or whose active account has no address book, adds
            // neither a separator nor groups.
            TAdressBook* shared = account != nullptr ? account->GetActiveAccount().AddressBook() : nullptr;
            if (shared == nullptr)
                continue;
            // A separator has no group and no book: choosing it shows an empty list, because
            // Members returns null for it.
            groups_.push_back({SharedBookSeparator, nullptr, nullptr});
            groups_.push_back({MarkedToUTF8(shared->Name), &shared->Root(), shared});
            AddGroups(shared->Root(), *shared, 4);
        }
    searchField_ = -1;
    modalResult_ = 0;
    list_.Selected.clear();
    SelectGroup(0);
    view_.ShowModal(*this);
    std::vector<const TRespondent*> chosen;
    if (modalResult_ == 1)
        for (int row : list_.Selected)
            if (const TRespondent* respondent = RespondentAt(row))
                chosen.push_back(respondent);
    return chosen;
}

// Null for a separator or an index out of range; callers must test it. The collection is the
// group's own, not a copy, so sorting through it works on the address book itself.
TObjectCollection* TSelectNewRespondent::Members() const {
    if (selectedGroup_ < 0 || selectedGroup_ >= int(groups_.size()) || groups_[size_t(selectedGroup_)].Group == nullptr)
        return nullptr;
    return &groups_[size_t(selectedGroup_)].Group->Members;
}

int TSelectNewRespondent::RowCount() const {
    const TObjectCollection* members = Members();
    return members != nullptr ? members->Count() : 0;
}

const TRespondent* TSelectNewRespondent::RespondentAt(int index) const {
    const TObjectCollection* members = Members();
    if (members == nullptr || index < 0 || index >= members->Count())
        return nullptr;
    return dynamic_cast<const TRespondent*>(members->ObjectAt(index));
}

// Column n shows SubItems[n - 1], so custom field 1 lands in column 4. The password column gets no
// cell, and a row without a respondent comes back empty.
TListRow TSelectNewRespondent::Row(int index) const {
    TListRow row;
    const TRespondent* respondent = RespondentAt(index);
    if (respondent == nullptr)
        return row;
    row.Caption = Trim(MarkedToUTF8(respondent->GetFirstNameSurname()));
    row.SubItems.push_back(MarkedToUTF8(respondent->FirstName));
    row.SubItems.push_back(MarkedToUTF8(respondent->Surname));
    row.SubItems.push_back(MarkedToUTF8(respondent->Email));
    for (int number = 1; number <= 20; ++number)
        row.SubItems.push_back(MarkedToUTF8(respondent->CustomField(number)));
    if (showLogin_)
        row.SubItems.push_back(MarkedToUTF8(respondent->Login));
    return row;
}

void TSelectNewRespondent::UpdateCaptions() {
    const TAdressBook* book = selectedGroup_ >= 0 ? groups_[size_t(selectedGroup_)].Book : nullptr;
    // Custom field n stands in column n + 3, so 1 goes to column 4 and 20 to column 23. A
    // separator has no book and leaves the captions of the previous group.
    if (book != nullptr)
        for (int number = 1; number <= 20; ++number)
            list_.Columns[size_t(number + 3)].Caption = FieldCaption(book, number);
    searchFields_.clear();
    for (int column = 0; column + 1 < int(list_.Columns.size()); ++column)
        searchFields_.emplace_back(list_.Columns[size_t(column)].Caption, column);
}

// An index out of range selects entry 0. The captions are renewed and the sort forgotten before
// the search is repeated, since Search reads the search fields and the sorter's current field.
void TSelectNewRespondent::SelectGroup(int index) {
    selectedGroup_ = (index >= 0 && index < int(groups_.size())) ? index : 0;
    list_.Selected.clear();
    list_.ShownItem = RowCount() > 0 ? 0 : -1;
    UpdateCaptions();
    // A change of group forgets the sort column.
    sortColumn_ = -1;
    sorter_.ClearSortField();
    for (auto& column : list_.Columns)
        column.ImageIndex = -1;
    if (!searchText_.empty())
        Search(searchText_);
    // Needed even after a search, which returns without a refresh when the entry has no members.
    view_.Refresh(*this);
}

// Without a valid search field the search runs on column 0, the full name.
int TSelectNewRespondent::SearchColumn() const {
    return searchField_ >= 0 && searchField_ < int(searchFields_.size()) ? searchFields_[size_t(searchField_)].second
                                                                         : 0;
}

void TSelectNewRespondent::ColumnClick(int column) {
    if (column < 0 || column >= int(list_.Columns.size()))
        return;
    const int field = RespondentFieldOfColumn(column);
    if (field < 0)
        return;
    // A second click on the same column turns the order round; another column starts again in the
    // reset direction.
    if (column == sortColumn_)
        sorter_.ToggleDirection();
    else
        sorter_.ResetDirection();
    for (auto& each : list_.Columns)
        each.ImageIndex = -1;
    list_.Columns[size_t(column)].ImageIndex = sorter_.Direction > 0 ? 1 : 0;
    sortColumn_ = column;
    sorter_.SetSortField(field);
    if (TObjectCollection* members = Members())
        SortRespondents(*members, field, sorter_.Direction);
    // The rows have new numbers after the sort, so the old selection would point to other
    // respondents.
    list_.Selected.clear();
    list_.ShownItem = RowCount() > 0 ? 0 : -1;
    ++list_.Refreshes;
    view_.Refresh(*this);
}

void TSelectNewRespondent::Search(const std::u16string& text) {
    // Stored before the checks, so that text typed while a separator is selected is still searched
    // in the next group.
    searchText_ = text;
    TObjectCollection* members = Members();
    if (members == nullptr)
        return;
    const int column = SearchColumn();
    const int field = RespondentFieldOfColumn(column);
    if (field < 0)
        return;
    // Recording the searched column here makes a following click on its header toggle the
    // direction instead of resetting it.
    if (sorter_.SortField != field)
        sortColumn_ = column;
    sorter_.FindText(field, list_.Columns[size_t(column)].Caption, *members, list_, text);
    view_.Refresh(*this);
}

void TSelectNewRespondent::SelectSearchField(int index) {
    // Kept even if nothing can be sorted now, because later searches take their column from it.
    searchField_ = index;
    const int column = SearchColumn();
    const int field = RespondentFieldOfColumn(column);
    TObjectCollection* members = Members();
    if (members == nullptr || field < 0)
        return;
    sorter_.SortByColumn(field, list_.Columns[size_t(column)].Caption, column, *members, list_, false, u"");
    sortColumn_ = column;
    view_.Refresh(*this);
}

// The view is captured by reference and must outlive the command. Each call makes a new dialog, so
// no search text or sort column carries over; an account of another kind or without an address
// book gives the same empty result as Cancel.
void WireRespondentChooser(TMainWindowCommands& commands, ISelectRespondentView& view) {
    commands.SelectRespondents = [&view](TUAInfo& account, TCampaign& campaign) {
        auto* backup = dynamic_cast<TUserAccountBackup*>(account.AccountBackup.get());
        if (backup == nullptr)
            return std::vector<const TRespondent*>();
        TUserAccount& user = backup->Account();
        TUserAccount& acting = user.GetActiveAccount();
        if (acting.AddressBook() == nullptr)
            return std::vector<const TRespondent*>();
        TSelectNewRespondent dialog(view);
        // The books come from the active account, but both switches come from the settings of the
        // account itself.
        return dialog.Execute(*acting.AddressBook(), &campaign, true, user.Settings.CSA, &acting.SharedAddressBooks,
                              user.Settings.CUA);
    };
}

} // namespace oxbrow
