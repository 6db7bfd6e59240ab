#pragma once
// The respondent chooser: the groups of an address book (and of the shared books), the members of
// the chosen group as a list with sorting by column and search-as-you-type, OK and Cancel. Each
// column sorts by the respondent field it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "session/StatusLists.h"

namespace oxbrow {

class TAdressBook;
class TCampaign;
class TGroup;
class TObjectCollection;
class TRespondent;

inline constexpr const char* SelectRespondentCaption = "Respondents Selection";
inline constexpr int SelectRespondentColumnCount = 26; // with the login columns
inline constexpr const char* SharedBookSeparator = "----------------------------------------------";

// The respondent field a column shows (-1: a column without field, which does not sort).
int RespondentFieldOfColumn(int column);

class TSelectNewRespondent;
struct TMainWindowCommands;

class ISelectRespondentView {
public:
    virtual ~ISelectRespondentView() = default;
    // Shows the dialog modally (maximised): the group list calls SelectGroup, a header click
    // ColumnClick, typing in the search field Search, a key in the list KeyPress, the field list
    // SelectSearchField, the selection SetSelection, a double click or OK OkClick, Cancel (Escape,
    // close box) CancelClick. Returns once the dialog has a modal result.
    virtual void ShowModal(TSelectNewRespondent& dialog) = 0;
    // The rows, columns or selection changed.
    virtual void Refresh(TSelectNewRespondent& /*dialog*/) {}
};

class TSelectNewRespondent {
public:
    explicit TSelectNewRespondent(ISelectRespondentView& view);

    // The chosen respondents in list order (not owned); none on Cancel. linkedAccounts: accounts
    // (TUserAccount) whose address books are offered when includeShared is set (may be null).
    std::vector<const TRespondent*> Execute(TAdressBook& book, TCampaign* campaign, bool multiSelect,
                                            bool includeShared, const TObjectCollection* linkedAccounts,
                                            bool showLoginColumns);

    struct TGroupEntry {
        std::string Text; // indented
        TGroup* Group = nullptr;
        TAdressBook* Book = nullptr; // null for a separator
    };
    const std::vector<TGroupEntry>& Groups() const { return groups_; }
    int SelectedGroup() const { return selectedGroup_; }
    const std::vector<TListColumn>& Columns() const { return list_.Columns; }
    // The search field list: captions of all columns but the last, with their column index.
    const std::vector<std::pair<std::string, int>>& SearchFields() const { return searchFields_; }
    int SelectedSearchField() const { return searchField_; }
    int RowCount() const;
    // The row's caption and further columns (UTF-8 where the respondent holds marked text).
    TListRow Row(int index) const;
    const TRespondent* RespondentAt(int index) const;
    const std::vector<int>& Selection() const { return list_.Selected; }
    int ShownRow() const { return list_.ShownItem; }
    int SortColumn() const { return sortColumn_; }
    int SortDirection() const { return sorter_.Direction; }
    bool MultiSelect() const { return multiSelect_; }
    int ModalResult() const { return modalResult_; }

    // ---- Events.
    void SelectGroup(int index);
    void ColumnClick(int column);
    void Search(const std::u16string& text);
    void KeyPress(char16_t key) { Search(std::u16string(1, key)); }
    void SelectSearchField(int index);
    void SetSelection(std::vector<int> rows) { list_.Selected = std::move(rows); }
    void OkClick() { modalResult_ = 1; }
    void CancelClick() { modalResult_ = 2; }

private:
    void SetUpColumns(bool showLoginColumns);
    void AddGroups(TGroup& group, TAdressBook& book, int indent);
    void UpdateCaptions();
    TObjectCollection* Members() const;
    int SearchColumn() const;

    ISelectRespondentView& view_;
    TListViewState list_;
    TSorterAndFinder sorter_;
    std::vector<TGroupEntry> groups_;
    std::vector<std::pair<std::string, int>> searchFields_;
    int selectedGroup_ = -1;
    int searchField_ = -1;
    int sortColumn_ = -1;
    bool showLogin_ = false;
    bool multiSelect_ = true;
    int modalResult_ = 0;
    std::u16string searchText_;
};

// Wires the main window's "Add" to the chooser shown in the view: the acting account's address
// book, with the books it shares (its shared address-book accounts) when the account's CSA is set
// and the login columns when its CUA is set; multi-select. An account without an address book
// gives no respondent. The program's start-up calls it; the view outlives the commands.
void WireRespondentChooser(TMainWindowCommands& commands, ISelectRespondentView& view);

} // namespace oxbrow
