/*
 * Fills the rows and columns of a campaign's status list and data-view list, sorts them on a
 * column click, and adds, deletes and finds respondent statuses. What a row shows and how its
 * column sorts follow the same hiding rules, so a sort does not give away what a cell conceals.
 * Both lists end in a column on pending changes, read from the campaign's log and not from the
 * status. The sorter at the end keeps a respondent list in order of one field and finds typed text
 * in it by binary search, which works only while the rows stand in that order.
 */
#include "session/StatusLists.h"

#include <memory>

#include "Commun/CodePage.h"
#include "Commun/GlobalConst.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "analysis/AnalysisFilter.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusOrdering.h"
#include "respondents/StatusValues.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

constexpr uint8_t CampaignTypeWithoutAnswers = 2;
constexpr uint8_t CampaignTypeWebForm = 3;

// One filled detail is enough: a contact with ID 0 and only an e-mail address counts as a
// respondent.
bool HasRespondent(const TRespondentStatus& status) {
    const TRespondent& respondent = status.Respondent();
    return respondent.ID != 0 || !IsBlank(respondent.Email) || !IsBlank(respondent.FirstName) ||
           !IsBlank(respondent.Surname);
}

// A null status has no pending change, so the sort comparators can pass on the result of a failed
// cast.
bool HasPendingChange(const TCampaign& campaign, const TRespondentStatus* status) {
    return status != nullptr && campaign.PendingLog().ContainsKey(status->GetIDText());
}

// Whether a list of the campaign hides whether and when its respondents answered ("Not
// applicable"): the status list by the campaign's type, the data-view list by the type its answers
// follow. Such a list hides the pending change too, for a change beside a name follows an answer.
bool StatusListHidesAnswering(const TCampaign& campaign) {
    return campaign.Settings.Type == CampaignTypeWithoutAnswers;
}
bool DataViewListHidesAnswering(const TCampaign& campaign) {
    return campaign.GetEffectiveType(0) == ctAnonymous;
}

// The "To be synchronized" cell and its image.
void FillPendingCell(bool hidden, bool pending, TListRow& row) {
    if (hidden) {
        row.SubItems.emplace_back(StatusNotApplicableText());
        // Image 0 is also what a row with nothing pending gets, so the image of a hidden row tells
        // nothing about a change.
        row.ImageIndex = 0;
        return;
    }
    row.SubItems.emplace_back(pending ? StatusYesText() : StatusNoText());
    row.ImageIndex = pending ? 1 : 0;
}

// A campaign without a status collection is given one here, so adding needs no null check. Code
// that only reads or deletes tests RespondentStatuses() for null instead and creates nothing.
TCampaignStatuses& StatusesOf(TCampaign& campaign) {
    if (campaign.RespondentStatuses() == nullptr)
        campaign.SetRespondentStatuses(new TCampaignStatuses, true);
    return *campaign.RespondentStatuses();
}

// A resource text of the interface language, in UTF-8.
std::string InterfaceUtf8(const std::string& text) {
    return AnsiToUtf8(text);
}
// Numbers count from one: 27 reads ThreadTexts[26]. Zero is not a valid number.
std::string StartingThreadText(size_t number) {
    return InterfaceUtf8(InterfaceResources().ThreadTexts[number - 1]);
}

} // namespace

std::string StatusUnknownText() {
    return StartingThreadText(27);
}
std::string StatusScheduledText() {
    return StartingThreadText(26);
}
std::string StatusYesText() {
    return StartingThreadText(28);
}
std::string StatusNoText() {
    return StartingThreadText(29);
}
std::string StatusPartiallyText() {
    return StartingThreadText(32);
}
std::string StatusNotApplicableText() {
    return StartingThreadText(33);
}

std::vector<TListColumn> StatusListColumns() {
    // "First Name Surname", "Is Invited", "Invitation Date", "Has Responded", "Answer Date",
    // "Reminders", "To be synchronized": the captions the survey window's list shows too.
    static constexpr int Widths[7] = {140, 70, 90, 70, 90, 70, 90};
    const auto& captions = ResourceTexts().SurveyWindowTexts;
    std::vector<TListColumn> columns;
    // The captions are texts 5 to 11; the last of them, 11, also heads the closing column of the
    // data-view list. Tags count from one, so column 0 has tag 1.
    for (int i = 0; i < 7; ++i)
        columns.push_back({InterfaceUtf8(captions[size_t(5 + i)]), Widths[i], i + 1});
    return columns;
}

std::string FormatStatusDate(bool flag, std::string_view compactDate) {
    return WideToUtf8(CompactToDisplayW(flag, compactDate));
}

// The cells must be added in the order of StatusListColumns: the caption is column 0 and
// SubItems[0] is column 1, so each branch has to add the same number of cells. The row keeps a
// plain pointer to the status, which must therefore outlive it. Clearing SubItems first lets a row
// be filled again.
void FillStatusListItem(const TCampaign& campaign, const TRespondentStatus& status, TListRow& row) {
    row.Status = &status;
    row.SubItems.clear();
    const uint8_t type = campaign.Settings.Type;
    // In a web form campaign a known respondent still reads "Unknown" until FieldsShown is set.
    // ShownName and HidesAName rely on this same condition when the list is sorted.
    if (!HasRespondent(status) || (type == CampaignTypeWebForm && !status.FieldsShown)) {
        row.Caption = StatusUnknownText();
    } else {
        row.Caption = MarkedToUTF8(status.Respondent().GetSurnameFirstName());
        // HasRespondent also accepts a contact without a name, so the e-mail address stands in for
        // it.
        if (IsBlank(row.Caption))
            row.Caption = MarkedToUTF8(status.Respondent().Email);
    }

    // A scheduled invitation goes before the Invited flag: even if Invited is set, the cells show
    // "Scheduled" and the scheduled date, not the invitation date.
    if (status.InvitationScheduled) {
        row.SubItems.emplace_back(StatusScheduledText());
        row.SubItems.push_back(FormatStatusDate(true, status.ScheduledDate));
    } else {
        row.SubItems.emplace_back(status.Invited ? StatusYesText() : StatusNoText());
        row.SubItems.push_back(FormatStatusDate(status.Invited, status.InvitationDate));
    }

    if (type == CampaignTypeWithoutAnswers) {
        row.SubItems.emplace_back(StatusNotApplicableText());
        row.SubItems.emplace_back(StatusNotApplicableText());
    } else {
        // An answer date without HasAnswered means a partial answer, so there are three outcomes:
        // "Yes" when answered, "Partially" with only a date, "No" with neither. The date cell
        // follows the date alone and is thus filled for partial answers too.
        const bool noAnswerDate = IsBlank(status.AnswerDate);
        row.SubItems.emplace_back(status.HasAnswered ? StatusYesText()
                                  : noAnswerDate     ? StatusNoText()
                                                     : StatusPartiallyText());
        row.SubItems.push_back(FormatStatusDate(!noAnswerDate, status.AnswerDate));
    }

    std::string reminders = std::to_string(status.ReminderCount);
    // With two reminders and a follow-up scheduled, the cell reads "2 (1 Scheduled" followed by
    // the date and a closing bracket. The date is the same ScheduledDate field that a scheduled
    // invitation shows.
    if (status.FollowUpScheduled)
        reminders += std::string(" (1 ") + StatusScheduledText() + " " +
                     FormatStatusDate(true, status.ScheduledDate) + ")";
    row.SubItems.push_back(std::move(reminders));

    FillPendingCell(StatusListHidesAnswering(campaign), HasPendingChange(campaign, &status), row);
}

// With direction 1 the result is 1 when only the first status has a pending change (1 - 0), -1
// when only the second has one (0 - 1), and 0 when they are alike. Direction -1 swaps the signs.
int CompareByPendingLog(const TCampaign& campaign, const TRespondentStatus* first,
                        const TRespondentStatus* second, int direction) {
    const int secondHasNone = HasPendingChange(campaign, second) ? 0 : 1;
    const int firstHasNone = HasPendingChange(campaign, first) ? 0 : 1;
    return (secondHasNone - firstHasNone) * direction;
}

// Gives out consecutive IDs without calling NextStatusID: three respondents with firstStatusID 10
// get 10, 11 and 12. Returns the last status added, or null for an empty list. A null entry in the
// list still creates a status.
TRespondentStatus* AddRespondentStatuses(const std::vector<const TRespondent*>& respondents, TCampaign& campaign,
                                         int32_t firstStatusID) {
    TCampaignStatuses& statuses = StatusesOf(campaign);
    TRespondentStatus* last = nullptr;
    int32_t id = firstStatusID;
    for (const TRespondent* respondent : respondents) {
        auto status = std::make_shared<TRespondentStatus>(id, respondent, -1, campaign.GetDataRetentionMonths());
        // Cleared before the status is filed and logged, so that the collection and the log entry
        // both receive it without a link to an address-book entry.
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

// Counts up first and returns the new value: with LastStatusID at 41 the result is 42. Each call
// uses up a number, even if no status is then created with it.
int32_t NextStatusID(TCampaign& campaign) { return ++campaign.LastStatusID; }

// The IDs are not looked up first: each selected one is logged as deleted and appended to the
// output, which is not cleared beforehand. The result tells whether currentStatusID was among
// them, so the caller knows that its current status is gone.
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
    // The log is written even when the campaign has no collection; only the removal depends on it.
    if (TCampaignStatuses* statuses = campaign.RespondentStatuses())
        for (int32_t id : selectedStatusIDs)
            statuses->ExtractStatus(std::to_string(id));
    return currentDeleted;
}

// A filled e-mail address decides alone, and respondentID is then ignored, so statuses of
// different contacts sharing an address are all found. Each hit is keyed by its position in the
// campaign's collection, not by status ID, and the keys go stale once that collection changes.
void FindStatusesOfRespondent(TObjectCollection& found, const TCampaign& campaign, std::string_view email,
                              int32_t respondentID) {
    found.Clear();
    const TCampaignStatuses* statuses = campaign.RespondentStatuses();
    if (statuses == nullptr)
        return;
    // A blank e-mail is no one's address: it finds only the statuses of the same address-book
    // entry, and nothing for a contact that has none.
    const std::string wanted = MarkedToUTF8(email);
    const bool blank = IsBlank(wanted);
    if (blank && respondentID == 0)
        return;
    for (int i = 0; i < statuses->Count(); ++i) {
        const std::shared_ptr<TRespondentStatus> status = statuses->StatusAt(i);
        if (!status)
            continue;
        const TRespondent& respondent = status->Respondent();
        const std::string address = MarkedToUTF8(respondent.Email);
        // In the blank case the status must have a blank address as well: a status with the same
        // respondent ID but a filled address is not found.
        if (blank ? IsBlank(address) && respondent.ID == respondentID : address == wanted)
            found.Add(std::to_string(i), status.get());
    }
}

// One state for the whole process, created on the first call. Lists that sort with it share the
// last column and the direction, so a click in one affects the next click in another.
TStatusListSort& StatusListSortState() {
    static TStatusListSort state;
    return state;
}

namespace {

// Whether a row of the status list shows "Unknown" for a respondent the status has.
bool HidesAName(const TObjectCollection& statuses) {
    for (int i = 0; i < statuses.Count(); ++i) {
        const auto* status = dynamic_cast<const TRespondentStatus*>(statuses.ObjectAt(i));
        if (status != nullptr && HasRespondent(*status) && !status->FieldsShown)
            return true;
    }
    return false;
}

// The first column of the status list, as shown.
std::string ShownName(const TCampaign& campaign, const TModelObject* object) {
    const auto* status = dynamic_cast<const TRespondentStatus*>(object);
    if (status == nullptr)
        return {};
    // Filling a whole row for one caption keeps the sort key identical to the visible cell. The
    // price is two filled rows per comparison, which is why this path is taken only when a name is
    // hidden.
    TListRow row;
    FillStatusListItem(campaign, *status, row);
    return row.Caption;
}

} // namespace

// A click on a column: the same column again turns the direction, another starts ascending; the arrow
// moves to the clicked column's header.
static void AdvanceSortState(std::vector<TListColumn>& columns, int column, TStatusListSort& state) {
    // After a first click on column 2 the direction is 1; a second click there gives -1, a third 1
    // again, and a click on column 4 starts at 1.
    state.Direction = column == state.LastColumn ? -state.Direction : 1;
    // The old arrow goes before the new one is set; the other way round, a repeated click on one
    // column would erase its own arrow. The bounds check covers a last column that this list does
    // not have.
    if (state.LastColumn >= 0 && state.LastColumn < static_cast<int>(columns.size()))
        columns[static_cast<size_t>(state.LastColumn)].ImageIndex = -1;
    if (column >= 0 && column < static_cast<int>(columns.size()))
        columns[static_cast<size_t>(column)].ImageIndex = state.Direction < 0 ? 2 : 3;
    state.LastColumn = column;
}

void SortStatusListByColumn(std::vector<TListColumn>& columns, int column, const TCampaign& campaign,
                            TObjectCollection& statuses, TStatusListSort& state) {
    // The state advances before any sort is chosen, so the arrow and direction change even when
    // the rows then keep their order.
    AdvanceSortState(columns, column, state);
    // What the rows hide does not order them: names shown as "Unknown" sort by what is shown, and
    // answers that read "Not applicable" in every row keep the order.
    const uint8_t type = campaign.Settings.Type;
    // One hidden name switches the whole list to sorting by shown text. Sorting by the stored
    // names would place an "Unknown" row where its real name belongs and so hint at it.
    if (column == 0 && type == CampaignTypeWebForm && HidesAName(statuses)) {
        const int direction = state.Direction;
        statuses.CustomSort([&campaign, direction](const TObjectCollection& list, int a, int b) {
            return CompareText(ShownName(campaign, list.ObjectAt(a)), ShownName(campaign, list.ObjectAt(b))) *
                   direction;
        });
    } else if ((column == 3 || column == 4 || column == 6) && StatusListHidesAnswering(campaign)) {
        return;
    } else if (column == 0) {
        SortRespondentStatuses(statuses, "TRespondent", 0, state.Direction);
    } else if (column >= 1 && column <= 5) {
        // The name takes column 0, so the status fields start one lower: column 1 sorts by field 0
        // and column 5, the reminders, by field 4.
        SortRespondentStatuses(statuses, "TRespondentStatus", column - 1, state.Direction);
    } else if (column == 6) {
        const int direction = state.Direction;
        statuses.CustomSort([&campaign, direction](const TObjectCollection& list, int a, int b) {
            return CompareByPendingLog(campaign, dynamic_cast<const TRespondentStatus*>(list.ObjectAt(a)),
                                       dynamic_cast<const TRespondentStatus*>(list.ObjectAt(b)), direction);
        });
    }
}

// Replaces the caller's questions and answers, which FillDataViewListItem then needs for the rows.
// The answers are derived from the questions, so the questions must be loaded first.
void SetupDataViewListColumns(std::vector<TListColumn>& columns, const TSurvey& survey, TCampaign& campaign,
                              std::unique_ptr<TObjectCollection>& answers,
                              std::unique_ptr<TObjectCollection>& questions) {
    columns.clear();
    questions.reset(survey.GetQuestionItems(TSurvey::AllQuestionSources(false)).release());
    answers = TSurvey::GetAnswerItemsOfQuestions(*questions);
    TDataView& view = campaign.DataView();
    // Builds a layout only when the campaign has none, which changes the campaign's view; an
    // existing layout is kept.
    if (view.Displayed.Count() == 0)
        view.BuildDataViewToDisplay(&survey, questions.get(), answers.get(), false);
    for (int i = 0; i < view.Displayed.Count(); ++i) {
        TListColumn column;
        column.Caption = WideToUtf8(
            view.GetColumnHeader(i, true, questions.get(), answers.get(), nullptr, false, true));
        column.Tag = i + 1;
        column.Width = view.DisplayedAt(i).Width;
        columns.push_back(std::move(column));
    }
    // The pending column follows the displayed fields: with three of them it has index 3 and tag
    // 4. SortDataViewListByColumn recognises it by that position.
    columns.push_back(
        {InterfaceUtf8(ResourceTexts().SurveyWindowTexts[11]), 90, view.Displayed.Count() + 1, -1});
}

void FillDataViewListItem(const TCampaign& campaign, TRespondentStatus& status, TListRow& row,
                          const TObjectCollection& answers, const TObjectCollection& questions) {
    row = TListRow();
    row.Status = &status;
    TWideStringList values;
    // The campaign's respondent list: its rules keep an anonymous campaign's answers and identities
    // out of the list.
    campaign.DataView().GetRowValues(&campaign, &status, questions, answers, dmRespondentList, values, false,
                                     nullptr, -1, true);
    // The first value becomes the caption and the rest become cells, in the order of the view's
    // columns. The pending cell has to come after them to fall under the last header.
    for (size_t i = 0; i < values.size(); ++i) {
        if (i == 0)
            row.Caption = WideToUtf8(values[i]);
        else
            row.SubItems.push_back(WideToUtf8(values[i]));
    }
    FillPendingCell(DataViewListHidesAnswering(campaign), campaign.PendingLog().ContainsKey(IntToStr(status.GetID())),
                    row);
}

void SortDataViewListByColumn(std::vector<TListColumn>& columns, int column, const TCampaign& campaign,
                              TObjectCollection& statuses, const TSurvey& survey, TStatusListSort& state) {
    // The arrow and direction move first, so they change even if the order is then kept or the
    // switch below throws.
    AdvanceSortState(columns, column, state);
    const int direction = state.Direction;
    const TDataView& view = campaign.DataView();
    // Any index past the displayed fields is the pending column, which has no TFieldView. This
    // must be settled before DisplayedAt is called.
    if (column >= view.Displayed.Count()) {
        if (DataViewListHidesAnswering(campaign))
            return; // every row reads "Not applicable"
        statuses.CustomSort([&campaign, direction](const TObjectCollection& list, int a, int b) {
            return CompareByPendingLog(campaign, dynamic_cast<const TRespondentStatus*>(list.ObjectAt(a)),
                                       dynamic_cast<const TRespondentStatus*>(list.ObjectAt(b)), direction);
        });
        return;
    }
    const TFieldView& field = view.DisplayedAt(column);
    if (field.Type == fvtRespondent || field.Type == fvtRespondentStatus) {
        // A column whose values the list hides in some row sorts by what the rows show.
        std::unique_ptr<TObjectCollection> questions(survey.GetQuestionItems(TSurvey::AllQuestionSources(false)));
        std::unique_ptr<TObjectCollection> answers = TSurvey::GetAnswerItemsOfQuestions(*questions);
        for (int i = 0; i < statuses.Count(); ++i) {
            auto* status = dynamic_cast<TRespondentStatus*>(statuses.ObjectAt(i));
            // A single hidden cell is enough to order all rows through SortRows under the
            // respondent-list rules. If no cell is hidden, control falls through to the switch,
            // which sorts by the stored field.
            if (status != nullptr && view.ListHidesCell(&campaign, status, column, *questions, *answers)) {
                view.SortRows(statuses, survey, *questions, *answers, column, direction, dmRespondentList, false,
                              false, &campaign);
                return;
            }
        }
    }
    // Respondent, campaign and status fields are sorted by their field index alone. Question and
    // answer columns also need the survey's items to work out each row's value, so these are
    // loaded only in that case.
    switch (field.Type) {
    case fvtRespondent:
        SortHasAnsweredRespStat(statuses, "TRespondent", field.FieldOrderIndex, direction);
        break;
    case fvtCampaign:
        SortHasAnsweredRespStat(statuses, "TCampaign", field.FieldOrderIndex, direction);
        break;
    case fvtRespondentStatus:
        // The status ordering knows the first eleven status fields; the others keep the order.
        if (field.FieldOrderIndex >= 0 && field.FieldOrderIndex <= 10)
            SortHasAnsweredRespStat(statuses, "TRespondentStatus", field.FieldOrderIndex, direction);
        break;
    case fvtQuestion:
    case fvtAnswer:
    case fvtAnswerLabels:
    case fvtDateValue:
    case fvtNumericValue: {
        std::unique_ptr<TObjectCollection> questions(survey.GetQuestionItems(TSurvey::AllQuestionSources(false)));
        std::unique_ptr<TObjectCollection> answers = TSurvey::GetAnswerItemsOfQuestions(*questions);
        // Every row follows the list's campaign, as its cells do, whatever campaign id it carries.
        view.SortRows(statuses, survey, *questions, *answers, column, direction, dmRespondentList,
                      field.Type == fvtNumericValue, field.Type == fvtDateValue, &campaign);
        break;
    }
    case fvtQuestionWithOther:
    case fvtQuestionAnswers:
        throw Exception("Unexpected FieldViewType in TSurveyMDIChild.LVDetailColumnClick");
    default:
        break;
    }
}

// ------------------------------------------------------------------------------ TSorterAndFinder

namespace {

// The midpoint rounded to the nearest integer, halves to even.
int Midpoint(int lower, int upper) {
    const int sum = lower + upper;
    const int half = sum / 2;
    if (sum % 2 == 0)
        return half;
    // sum is odd: the midpoint is half + 0.5 (or half - 0.5 for a negative sum); take the even one.
    const int other = sum > 0 ? half + 1 : half - 1;
    return half % 2 == 0 ? half : other;
}

// The searches below take zero as a match and use the sign, times Direction, to choose which half
// to drop.
int CompareAt(const TObjectCollection& respondents, int position, const std::u16string& text, int field) {
    return CompareRespondentPrefix(dynamic_cast<const TRespondent*>(respondents.ObjectAt(position)), text, field);
}

} // namespace

// Only records the field; an index outside 0 to 106 is ignored and the earlier one stays. Nothing
// is sorted, so the rows must already stand in this order: SortByColumn returns at once for the
// recorded field and FindText searches by it.
void TSorterAndFinder::SetSortField(int field) {
    if (field >= 0 && field <= 106)
        SortField = field;
}

// Does nothing if the field is already the sort field, so the order, arrows and selection stay as
// they are. Otherwise the column is picked by index, or by caption when columnIndex is -1; if none
// fits, the arrows are cleared but the rows are not sorted.
void TSorterAndFinder::SortByColumn(int field, const std::string& caption, int columnIndex,
                                    TObjectCollection& respondents, TListViewState& view, bool findAfter,
                                    const std::u16string& findText) {
    if (field == SortField)
        return;
    for (size_t i = 0; i < view.Columns.size(); ++i) {
        TListColumn& column = view.Columns[i];
        column.ImageIndex = -1;
        const bool asked = columnIndex == -1 ? column.Caption == caption : static_cast<int>(i) == columnIndex;
        if (!asked)
            continue;
        column.ImageIndex = 1;
        // SortField must be set before FindText runs below: finding the field already current, it
        // searches straight away and does not sort again.
        SortField = field;
        SortRespondents(respondents, field, 1);
        Direction = 1;
        ++view.Refreshes;
        // Selected holds row positions, which stand for other respondents after the sort.
        view.Selected.clear();
        if (findAfter)
            FindText(field, caption, respondents, view, findText);
    }
}

// Selects the first row that matches the text or, failing that, its longest beginning that has a
// match. If "Smyx" matches no row, "Smy" is tried, then "Sm". The loop ends because each failed
// round drops one character and empty text returns.
void TSorterAndFinder::FindText(int field, const std::string& caption, TObjectCollection& respondents,
                                TListViewState& view, const std::u16string& text) {
    // A negative field falls back to field 0. Passing false for findAfter keeps SortByColumn from
    // calling back into this method.
    if (field != SortField)
        SortByColumn(field < 0 ? 0 : field, caption, -1, respondents, view, false, std::u16string());
    std::u16string typed = text;
    for (;;) {
        // Without text or rows nothing is selected; the list shows its first row, or -1 when it is
        // empty.
        if (typed.empty() || respondents.Count() == 0) {
            view.Selected.clear();
            view.ShownItem = respondents.Count() > 0 ? 0 : -1;
            return;
        }
        int lower = 0, upper = respondents.Count() - 1;
        while (lower <= upper) {
            const int probe = Midpoint(lower, upper);
            const int comparison = CompareAt(respondents, probe, typed, SortField);
            if (comparison == 0) {
                view.Selected = {probe};
                view.ShownItem = probe;
                // The probe may have hit the middle of a run of matches, so the rows before it are
                // searched for an earlier one. Rows below lower are already ruled out.
                NarrowToFirstMatch(field, caption, probe - 1, lower, respondents, view, typed);
                return;
            }
            if (comparison * Direction <= 0)
                upper = probe - 1;
            else
                lower = probe + 1;
        }
        view.Selected.clear();
        view.ShownItem = 0;
        typed.pop_back();
    }
}

// Matching rows are adjacent in a sorted list, so after each hit the search goes on to the left.
// With matches in rows 3 to 6 of ten, FindText hits 4; here 0 to 3 probes 2, which is too early,
// then 3, which is selected, and the range is empty. If no earlier row matches, the caller's
// selection stands.
void TSorterAndFinder::NarrowToFirstMatch(int /*field*/, const std::string& /*caption*/, int upper, int lower,
                                          const TObjectCollection& respondents, TListViewState& view,
                                          const std::u16string& text) {
    while (lower <= upper) {
        const int probe = Midpoint(lower, upper);
        const int comparison = CompareAt(respondents, probe, text, SortField);
        if (comparison == 0) {
            view.Selected = {probe};
            view.ShownItem = probe;
            upper = probe - 1;
        } else if (comparison * Direction <= 0) {
            upper = probe - 1;
        } else {
            lower = probe + 1;
        }
    }
}

} // namespace oxbrow
