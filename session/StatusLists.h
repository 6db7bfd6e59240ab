#pragma once
// The respondent-status lists of the client's windows: the columns and rows of the status list,
// its "To be synchronized" ordering, and the creation and deletion of statuses with their
// pending log entries.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

class TCampaign;
class TObjectCollection;
class TRespondent;
class TRespondentStatus;

inline constexpr const char* StatusUnknownText = "Unknown";
inline constexpr const char* StatusScheduledText = "Scheduled";
inline constexpr const char* StatusYesText = "Yes";
inline constexpr const char* StatusNoText = "No";
inline constexpr const char* StatusPartiallyText = "Partially";
inline constexpr const char* StatusNotApplicableText = "Not applicable";

struct TListColumn {
    std::string Caption;
    int Width = 0;
    int Tag = 0;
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
// the text exactly, keyed by the status's position in decimal.
void FindStatusesOfRespondent(TObjectCollection& found, const TCampaign& campaign, std::string_view email);

} // namespace oxbrow
