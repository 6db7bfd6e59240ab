#pragma once
// The respondent-status lists of the client's windows: the columns and rows of the status list,
// its "To be synchronized" ordering, and the creation and deletion of statuses with their
// pending log entries.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

class TCampaign;
class TObjectCollection;
class TRespondent;
class TRespondentStatus;
class TSurvey;

// The values the status list shows, in the interface language (UTF-8): "Unknown", "Scheduled",
// "Yes", "No", "Partially", "Not applicable".
std::string StatusUnknownText();
std::string StatusScheduledText();
std::string StatusYesText();
std::string StatusNoText();
std::string StatusPartiallyText();
std::string StatusNotApplicableText();

struct TListColumn {
    std::string Caption; // UTF-8
    int Width = 0;
    int Tag = 0;
    int ImageIndex = -1; // the header image; -1 for none
};

// What the sort and search routines do to a list view: its columns with their header images,
// the selected items, the item scrolled into view and the refreshes.
struct TListViewState {
    std::vector<TListColumn> Columns;
    std::vector<int> Selected; // item positions
    int ShownItem = -1;
    int Refreshes = 0;
};

// One row of a list view: the caption, the texts of the further columns (UTF-8) and the item image.
struct TListRow {
    std::string Caption;
    std::vector<std::string> SubItems;
    int ImageIndex = -1;
    const TRespondentStatus* Status = nullptr;
};

// The seven columns of the status list, tagged 1 to 7.
std::vector<TListColumn> StatusListColumns();

// With the flag set, the compact date as "dd/mm/yyyy hh:nn:ss"; otherwise "-".
std::string FormatStatusDate(bool flag, std::string_view compactDate);

// The row of a status: caption, invitation, invitation date, answer, answer date, reminders and
// "To be synchronized" (image 1 with a pending change, else 0).
void FillStatusListItem(const TCampaign& campaign, const TRespondentStatus& status, TListRow& row);

// (1 when the second has no pending change, else 0) - (1 when the first has none, else 0), times
// the direction: ascending puts the statuses without pending changes first.
int CompareByPendingLog(const TCampaign& campaign, const TRespondentStatus* first,
                        const TRespondentStatus* second, int direction);

// Creates one status per respondent with consecutive ids from the first id, adds each to the
// campaign's statuses and files an insertion in its pending log. Returns the last status created
// (null for no respondent).
TRespondentStatus* AddRespondentStatuses(const std::vector<const TRespondent*>& respondents, TCampaign& campaign,
                                         int32_t firstStatusID);

// The campaign's last status id plus one, which becomes its last status id.
int32_t NextStatusID(TCampaign& campaign);

// Files a deletion for each selected status id, in order, then removes those statuses from the
// campaign. The deleted ids are appended to `deleted`; true when the current status was one.
bool DeleteSelectedStatuses(TCampaign& campaign, const std::vector<int32_t>& selectedStatusIDs,
                            int32_t currentStatusID, std::vector<int32_t>& deleted);

// Empties `found`, then adds (not owning) each status of the campaign whose respondent's e-mail is
// the text exactly, keyed by the status's position in decimal. A blank e-mail finds only the
// statuses of the respondent with that id and a blank e-mail too, and none for the id 0.
void FindStatusesOfRespondent(TObjectCollection& found, const TCampaign& campaign, std::string_view email,
                              int32_t respondentID);

// The status list's sort state: the direction (+1 at start) and the last sorted column (0).
struct TStatusListSort {
    int Direction = 1;
    int LastColumn = 0;
};
// The state the client's windows share.
TStatusListSort& StatusListSortState();

// Sorts the statuses by the clicked column: the direction reverses when the same column is
// clicked again, else +1; the previous column loses its header image and the clicked one gets 2
// (descending) or 3 (ascending). Column 0 sorts by the respondent's field 0, columns 1 to 5 by
// status fields 0 to 4, column 6 by CompareByPendingLog.
void SortStatusListByColumn(std::vector<TListColumn>& columns, int column, const TCampaign& campaign,
                            TObjectCollection& statuses, TStatusListSort& state);

// The data-view list: the survey's question items and their answer items (for the caller), one
// column per displayed column of the campaign's data view (built from the survey when it has
// none), tagged from 1, then "To be synchronized" (90).
void SetupDataViewListColumns(std::vector<TListColumn>& columns, const TSurvey& survey, TCampaign& campaign,
                              std::unique_ptr<TObjectCollection>& answers,
                              std::unique_ptr<TObjectCollection>& questions);
// The row of a status: the data view's texts as caption and sub-items, then the pending change.
void FillDataViewListItem(const TCampaign& campaign, TRespondentStatus& status, TListRow& row,
                          const TObjectCollection& answers, const TObjectCollection& questions);
// The status list's direction and header-image rules; a column past the displayed ones sorts by
// pending change; otherwise by the column's kind (respondent, campaign or status field; answers as
// text, dates or numbers). Kinds 7 and 8 raise "Unexpected FieldViewType in
// TSurveyMDIChild.LVDetailColumnClick"; other kinds leave the order as it is.
void SortDataViewListByColumn(std::vector<TListColumn>& columns, int column, const TCampaign& campaign,
                              TObjectCollection& statuses, const TSurvey& survey, TStatusListSort& state);

// The respondent picker's sort and search-as-you-type over a list of respondents shown in a list
// view (item i is respondent i).
class TSorterAndFinder {
public:
    int SortField = -1; // -1 none, else a respondent field order index 0 .. 106
    int Direction = 1;

    void ClearSortField() { SortField = -1; }
    // Accepted only from 0 to 106.
    void SetSortField(int field);
    void ToggleDirection() { Direction = -Direction; }
    void ResetDirection() { Direction = 1; }

    // Nothing when the field is already the sort field; otherwise every column loses its header
    // image, the column asked (by caption when the index is -1) gets image 1, the respondents
    // are sorted by the field ascending, the view refreshed and its selection cleared, and, when
    // asked, the find text is searched.
    void SortByColumn(int field, const std::string& caption, int columnIndex, TObjectCollection& respondents,
                      TListViewState& view, bool findAfter, const std::u16string& findText);
    // Selects the first respondent whose field starts with the text (case-insensitive); a text
    // that matches nothing is shortened one character at a time. An empty text clears the
    // selection and shows the first item.
    void FindText(int field, const std::string& caption, TObjectCollection& respondents, TListViewState& view,
                  const std::u16string& text);
    // The same search between the bounds; each match is selected and the search goes on below
    // it, so that the first match ends selected.
    void NarrowToFirstMatch(int field, const std::string& caption, int upper, int lower,
                            const TObjectCollection& respondents, TListViewState& view, const std::u16string& text);
};

} // namespace oxbrow
