#include "session/StatusLists.h"

#include <memory>

#include "Commun/CodePage.h"
#include "Commun/GlobalConst.h"
#include "Commun/StringFunctions.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

namespace {

constexpr uint8_t CampaignTypeWithoutAnswers = 2;
constexpr uint8_t CampaignTypeWebForm = 3;

bool HasRespondent(const TRespondentStatus& status) {
    const TRespondent& respondent = status.Respondent();
    return respondent.ID != 0 || !IsBlank(respondent.Email) || !IsBlank(respondent.FirstName) ||
           !IsBlank(respondent.Surname);
}

bool HasPendingChange(const TCampaign& campaign, const TRespondentStatus* status) {
    return status != nullptr && campaign.PendingLog().ContainsKey(status->GetIDText());
}

TCampaignStatuses& StatusesOf(TCampaign& campaign) {
    if (campaign.RespondentStatuses() == nullptr)
        campaign.SetRespondentStatuses(new TCampaignStatuses, true);
    return *campaign.RespondentStatuses();
}

} // namespace

std::vector<TListColumn> StatusListColumns() {
    return {{"First Name Surname", 140, 1}, {"Is Invited", 70, 2},   {"Invitation Date", 90, 3},
            {"Has Responded", 70, 4},       {"Answer Date", 90, 5},  {"Reminders", 70, 6},
            {"To be synchronized", 90, 7}};
}

std::string FormatStatusDate(bool flag, std::string_view compactDate) {
    return WideToUtf8(CompactToDisplayW(flag, compactDate));
}

void FillStatusListItem(const TCampaign& campaign, const TRespondentStatus& status, TListRow& row) {
    row.Status = &status;
    row.SubItems.clear();
    const uint8_t type = campaign.Settings.Type;
    if (!HasRespondent(status) || (type == CampaignTypeWebForm && !status.FieldsShown)) {
        row.Caption = StatusUnknownText;
    } else {
        row.Caption = MarkedToUTF8(status.Respondent().GetSurnameFirstName());
        if (IsBlank(row.Caption))
            row.Caption = MarkedToUTF8(status.Respondent().Email);
    }

    if (status.InvitationScheduled) {
        row.SubItems.emplace_back(StatusScheduledText);
        row.SubItems.push_back(FormatStatusDate(true, status.ScheduledDate));
    } else {
        row.SubItems.emplace_back(status.Invited ? StatusYesText : StatusNoText);
        row.SubItems.push_back(FormatStatusDate(status.Invited, status.InvitationDate));
    }

    if (type == CampaignTypeWithoutAnswers) {
        row.SubItems.emplace_back(StatusNotApplicableText);
        row.SubItems.emplace_back(StatusNotApplicableText);
    } else {
        const bool noAnswerDate = IsBlank(status.AnswerDate);
        row.SubItems.emplace_back(status.HasAnswered ? StatusYesText
                                  : noAnswerDate     ? StatusNoText
                                                     : StatusPartiallyText);
        row.SubItems.push_back(FormatStatusDate(!noAnswerDate, status.AnswerDate));
    }

    std::string reminders = std::to_string(status.ReminderCount);
    if (status.FollowUpScheduled)
        reminders += std::string(" (1 ") + StatusScheduledText + " " + FormatStatusDate(true, status.ScheduledDate) + ")";
    row.SubItems.push_back(std::move(reminders));

    const bool pending = HasPendingChange(campaign, &status);
    row.SubItems.emplace_back(pending ? StatusYesText : StatusNoText);
    row.ImageIndex = pending ? 1 : 0;
}

int CompareByPendingLog(const TCampaign& campaign, const TRespondentStatus* first,
                        const TRespondentStatus* second, int direction) {
    const int secondHasNone = HasPendingChange(campaign, second) ? 0 : 1;
    const int firstHasNone = HasPendingChange(campaign, first) ? 0 : 1;
    return (secondHasNone - firstHasNone) * direction;
}

TRespondentStatus* AddRespondentStatuses(const std::vector<const TRespondent*>& respondents, TCampaign& campaign,
                                         int32_t firstStatusID) {
    TCampaignStatuses& statuses = StatusesOf(campaign);
    TRespondentStatus* last = nullptr;
    int32_t id = firstStatusID;
    for (const TRespondent* respondent : respondents) {
        auto status = std::make_shared<TRespondentStatus>(id, respondent, -1, campaign.GetDataRetentionMonths());
        if (respondent == nullptr || campaign.Settings.Type == CampaignTypeWebForm)
            status->RespondentID = 0;
        statuses.AddStatus(status->GetIDText(), status);
        campaign.AddLogEntry(status->GetIDText(),
                             TLogRespondentStatus::CreateEntry(-1, id, campaign.Settings.ID, lsmInsert, status));
        last = status.get();
        ++id;
    }
    return last;
}

int32_t NextStatusID(TCampaign& campaign) { return ++campaign.LastStatusID; }

bool DeleteSelectedStatuses(TCampaign& campaign, const std::vector<int32_t>& selectedStatusIDs,
                            int32_t currentStatusID, std::vector<int32_t>& deleted) {
    bool currentDeleted = false;
    for (int32_t id : selectedStatusIDs) {
        campaign.AddLogEntry(std::to_string(id),
                             TLogRespondentStatus::CreateEntry(-1, id, campaign.Settings.ID, lsmDelete, nullptr));
        deleted.push_back(id);
        if (id == currentStatusID)
            currentDeleted = true;
    }
    if (TCampaignStatuses* statuses = campaign.RespondentStatuses())
        for (int32_t id : selectedStatusIDs)
            statuses->ExtractStatus(std::to_string(id));
    return currentDeleted;
}

void FindStatusesOfRespondent(TObjectCollection& found, const TCampaign& campaign, std::string_view email) {
    found.Clear();
    const TCampaignStatuses* statuses = campaign.RespondentStatuses();
    if (statuses == nullptr)
        return;
    for (int i = 0; i < statuses->Count(); ++i) {
        const std::shared_ptr<TRespondentStatus> status = statuses->StatusAt(i);
        if (status && status->Respondent().Email == email)
            found.Add(std::to_string(i), status.get());
    }
}

} // namespace oxbrow
