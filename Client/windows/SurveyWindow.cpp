/*
 * Opens a survey through the engine, sends the view to the address the engine returns, and holds
 * the state that the view reads back on Refresh. Choosing a campaign sets the list's columns and
 * reloads the contact's statuses in it; New and Delete change those statuses, hand the campaign to
 * the change keeper and refresh the list. The engine reaches the window through callbacks set in
 * the constructor and removed in the destructor. The server's lock is a plain std::mutex, so a
 * method that takes it must not be called while the same thread holds it. Without a contact loaded
 * by OpenSurvey the list stays empty.
 */
#include "Client/windows/SurveyWindow.h"

#include <algorithm>
#include <mutex>

#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/MessageBox.h"
#include "Commun/CodePage.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UserAccount.h"
#include "session/OxbrowInfo.h"
#include "session/StatusLists.h"
#include "session/UserAccountBackup.h"
#include "session/Workstation.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

const std::string& MainText(size_t index) { return ResourceTexts().MainWindowTexts[index]; }
constexpr size_t NoModificationText = 27;
constexpr size_t DeleteQuestionText = 28;

// Null for a null account, for an account without a backup object, and for one whose backup is of
// another type, so callers need only this one check.
TUserAccountBackup* LoadedBackup(const TUAInfo* account) {
    return account != nullptr ? dynamic_cast<TUserAccountBackup*>(account->AccountBackup.get()) : nullptr;
}

// Guards PageErrorObserver, which is shared by all survey windows of the process.
std::mutex PageErrorObserverLock;
std::function<void(const std::string&)> PageErrorObserver;

// The message box of a page's own message: the survey's title instead of the kind's caption.
uint16_t ShowPageMessage(const std::string& caption, std::string_view text, TMsgDlgType kind,
                         TMsgDlgButtons buttons) {
    IMessageBoxPort* port = MessageBoxPort();
    // Without a port there is no box to show: the text goes to the log and the result is mrNone,
    // which ShowPageConfirm reports as false.
    if (port == nullptr) {
        RootLog(TLogLevel::Warn, "Page message not shown: " + std::string(text));
        return mrNone;
    }
    TMessageWindowLayout layout = BuildMessageWindowLayout(*port, text, kind, buttons, true, -1, -1, 0);
    // The caption is replaced after the layout is built, since the layout is made from the message
    // kind; the flag goes with the conversion to UTF-8.
    layout.Caption = MarkedToUTF8(caption);
    layout.UnicodeCaption = true;
    return port->ShowModal(layout);
}

} // namespace

void TSurveyWindow::ShowPageAlert(std::string_view text) const {
    ShowPageMessage(caption_, text, mtWarning, mbOKSet);
}

bool TSurveyWindow::ShowPageConfirm(std::string_view text) const {
    return ShowPageMessage(caption_, text, mtConfirmation, mbOKCancelSet) == mrOk;
}

void TSurveyWindow::PageScriptError(std::string_view text) const {
    RootLog(TLogLevel::Error, "Survey page: " + std::string(text));
    // The observer is copied under the lock and called after its release, so an observer that
    // itself calls SetPageErrorObserver does not deadlock.
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard<std::mutex> lock(PageErrorObserverLock);
        observer = PageErrorObserver;
    }
    if (observer)
        observer(std::string(text));
}

void TSurveyWindow::SetPageErrorObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard<std::mutex> lock(PageErrorObserverLock);
    PageErrorObserver = std::move(observer);
}

// Edit needs exactly one row, Delete at least one: with three rows selected, Delete is enabled and
// Edit is not. New ignores the selection. A value outside the three actions, saActionCount
// included, is disabled.
bool SurveyActionEnabled(TSurveyAction action, const TSurveyActionState& state) {
    switch (action) {
    case saNewRespondentStatus:
        return state.CampaignChosen && state.AccountMayAdd;
    case saEditRespondentStatus:
        return state.SelectedRows == 1;
    case saDeleteRespondentStatus:
        return state.SelectedRows >= 1;
    default:
        return false;
    }
}

// The callbacks capture this, so the engine must not call them once the window is gone; the
// destructor takes them away. The engine is held by reference and has to outlive the window.
TSurveyWindow::TSurveyWindow(TLocalHTMLEngine& engine) : engine_(engine) {
    // What a request asks of the window runs on the main thread.
    TSurveyWindowPort& port = engine_.WindowPort();
    port.CloseWindow = [this] {
        if (view_ != nullptr)
            view_->Post([this] {
                // Checked again here because the posted function runs later, when the view may
                // already have detached itself through SetView(nullptr).
                if (view_ != nullptr)
                    view_->CloseWindow();
            });
    };
    port.ShowOtherAnswers = [this] {
        if (view_ != nullptr)
            view_->Post([this] {
                // With no page shown, ListShown becomes true wherever the panel button is visible,
                // even if the panel itself is closed.
                pageShown_ = false;
                RefreshStatusList();
                if (view_ != nullptr)
                    view_->Refresh();
            });
    };
    port.RefreshStatusList = [this] {
        if (view_ != nullptr)
            view_->Post([this] {
                RefreshStatusList();
                if (view_ != nullptr)
                    view_->Refresh();
            });
    };
    // Calls the keeper directly and not through the KeepChanges method: the engine already holds
    // the server's lock here, and the method would lock it a second time.
    port.KeepChanges = [this](TCampaign& campaign) {
        if (keepChanges_)
            keepChanges_(campaign);
    };
    // A page's field asks for the on-screen keyboard (shown in touch mode only).
    port.ShowTouchKeyboard = [] { oxbrow::ShowTouchKeyboard(); };
    listEnabled_ = true;
    columns_ = StatusColumns();
}

TSurveyWindow::~TSurveyWindow() {
    TSurveyWindowPort& port = engine_.WindowPort();
    port.CloseWindow = nullptr;
    port.ShowOtherAnswers = nullptr;
    port.RefreshStatusList = nullptr;
    port.KeepChanges = nullptr;
    port.ShowTouchKeyboard = nullptr;
}

std::string TSurveyWindow::Text(size_t index) {
    const auto& texts = ResourceTexts().SurveyWindowTexts;
    // An index past the end gives an empty string. ActionCaption adds 2 to the action, so Delete
    // (2) reads text 4.
    return index < texts.size() ? texts[index] : std::string();
}

std::vector<TListColumn> TSurveyWindow::StatusColumns() {
    return StatusListColumns();
}

// Also the way in for OpenOther, which passes no clientInfo and no loadContact: the account, the
// contact and the campaign choice of the first opening then stay as they are.
void TSurveyWindow::OpenSurvey(int32_t accountID, TSurvey& survey, TCampaign& campaign, TRespondentStatus& status,
                               bool modal, bool rebuildPages, bool showOtherAnswers, TUAInfo* clientInfo,
                               bool loadContact, int32_t maxUploadSize) {
    address_ = engine_.OpenSurvey(accountID, survey, campaign, status, rebuildPages, showOtherAnswers, maxUploadSize);
    accountID_ = accountID;
    if (loadContact) {
        std::lock_guard<std::mutex> guard(engine_.Server().Lock());
        // The window keeps a clone of its own, so the list can be searched by contact after the
        // status it came from has been deleted.
        contact_ = status.Respondent().Clone();
    }
    if (clientInfo != nullptr)
        clientInfo_ = clientInfo;
    // Uses clientInfo_, not the parameter, so a reopening without an account still follows the
    // account kept earlier. Without a loaded backup the former setting stays.
    if (const TUserAccountBackup* backup = LoadedBackup(clientInfo_))
        useDataViews_ = backup->Account().Settings.DV;
    caption_ = survey.Title;
    pageShown_ = true;
    rebuildPages_ = rebuildPages;
    showOtherAnswers_ = showOtherAnswers;
    listEnabled_ = true;
    panelButtonVisible_ = showOtherAnswers && campaign.Settings.Type != ctWebForm;
    if (!panelButtonVisible_)
        panelOpen_ = false;
    // Filled only when account and contact both come with the call; a status opened from the list
    // must not reset the campaign the user has chosen.
    if (panelButtonVisible_ && clientInfo != nullptr && loadContact)
        FillCampaignChoice();
    if (view_ != nullptr) {
        // The view is told last, when the whole state is set, because Refresh reads it back; a
        // modal ShowWindow returns only after the window has closed.
        view_->Navigate(address_);
        view_->Refresh();
        view_->ShowWindow(modal);
    }
}

void TSurveyWindow::FormClose() {
    engine_.ForgetStatus();
    contact_.reset();
    contactStatuses_.clear();
    selectedRows_.clear();
    // The data-view objects refer to the survey's items, which a synchronisation may free.
    dataViewAnswers_.reset();
    dataViewQuestions_.reset();
    columns_ = StatusColumns();
    // With no last campaign, the next ChooseCampaign rebuilds columns and rows even if the same
    // campaign is chosen again.
    lastCampaign_ = nullptr;
    listEnabled_ = false;
}

void TSurveyWindow::FillCampaignChoice() {
    // RowData returns empty rows while this is false, so a repaint during the refill reads no
    // status.
    listEnabled_ = false;
    contactStatuses_.clear();
    selectedRows_.clear();
    campaigns_.clear();
    campaignIndex_ = -1;
    lastCampaign_ = nullptr;
    if (TUserAccountBackup* backup = LoadedBackup(clientInfo_)) {
        // The IDs are copied under the lock, which is released before ChooseCampaign takes it
        // again. -1 stands for no open survey or campaign.
        int32_t surveyID = -1, campaignID = -1;
        {
            std::lock_guard<std::mutex> guard(engine_.Server().Lock());
            const TSurveyRunState& run = engine_.RunState();
            surveyID = run.Survey != nullptr ? run.Survey->ID : -1;
            campaignID = run.Campaign != nullptr ? run.Campaign->Settings.ID : -1;
        }
        campaigns_ = FillSurveyCampaignCombo(*backup, surveyID, false, campaignID, campaignIndex_);
    }
    listEnabled_ = true;
    // Without a backup the index is still -1: no campaign is chosen, the standard columns come
    // back and the list is emptied.
    ChooseCampaign(campaignIndex_);
}

void TSurveyWindow::KeepChanges(TCampaign& campaign) {
    // Tested before locking, so without a keeper the server is not held up.
    if (!keepChanges_)
        return;
    std::lock_guard<std::mutex> guard(engine_.Server().Lock());
    keepChanges_(campaign);
}

TCampaign* TSurveyWindow::ChosenCampaign() const {
    return campaignIndex_ >= 0 && campaignIndex_ < static_cast<int>(campaigns_.size())
               ? campaigns_[campaignIndex_].Campaign
               : nullptr;
}

void TSurveyWindow::ChooseCampaign(int index) {
    // An index outside the entries becomes -1: with three entries, 0 to 2 are kept and 3 is not.
    campaignIndex_ = index >= 0 && index < static_cast<int>(campaigns_.size()) ? index : -1;
    TCampaign* campaign = ChosenCampaign();
    // Choosing the same campaign again keeps rows, selection and columns. No campaign goes on, so
    // that the list is cleared.
    if (campaign == lastCampaign_ && campaign != nullptr)
        return;
    contactStatuses_.clear();
    selectedRows_.clear();
    dataViewAnswers_.reset();
    dataViewQuestions_.reset();
    if (useDataViews_ && campaign != nullptr && campaign->Survey() != nullptr) {
        // The lock ends with this block, because RefreshStatusList below takes it itself.
        std::lock_guard<std::mutex> guard(engine_.Server().Lock());
        SetupDataViewListColumns(columns_, *campaign->Survey(), *campaign, dataViewAnswers_, dataViewQuestions_);
    } else {
        columns_ = StatusColumns();
    }
    lastCampaign_ = campaign;
    RefreshStatusList();
}

void TSurveyWindow::RefreshStatusList() {
    std::lock_guard<std::mutex> guard(engine_.Server().Lock());
    // Cleared before the early return, so without a campaign or a contact no old pointer stays in
    // the list.
    contactStatuses_.clear();
    TCampaign* campaign = ChosenCampaign();
    if (campaign == nullptr || contact_ == nullptr)
        return;
    TObjectCollection found(0);
    FindStatusesOfRespondent(found, *campaign, contact_->Email, contact_->ID);
    for (int i = 0; i < found.Count(); ++i)
        if (auto* status = dynamic_cast<TRespondentStatus*>(found.ObjectAt(i)))
            contactStatuses_.push_back(status);
    // The selection is kept as row numbers, so only those past the new end are dropped: with rows
    // 0, 2 and 4 selected and three rows left, 0 and 2 remain.
    selectedRows_.erase(std::remove_if(selectedRows_.begin(), selectedRows_.end(),
                                       [this](int r) { return r >= RowCount(); }),
                        selectedRows_.end());
}

TListRow TSurveyWindow::RowData(int index) const {
    TListRow row;
    TCampaign* campaign = ChosenCampaign();
    if (!listEnabled_ || campaign == nullptr || index < 0 || index >= RowCount())
        return row;
    std::lock_guard<std::mutex> guard(engine_.Server().Lock());
    try {
        if (dataViewAnswers_ != nullptr && dataViewQuestions_ != nullptr)
            FillDataViewListItem(*campaign, *contactStatuses_[index], row, *dataViewAnswers_, *dataViewQuestions_);
        else
            FillStatusListItem(*campaign, *contactStatuses_[index], row);
    } catch (const std::exception&) {
    }
    return row;
}

// Leaves the rows valid, ascending and without duplicates: in a list of four rows, {3, 1, 3, -1}
// becomes {1, 3}. Delete counts them in its question, so a duplicate would give a wrong number.
void TSurveyWindow::SetSelectedRows(std::vector<int> rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= RowCount(); }),
               rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    selectedRows_ = std::move(rows);
}

TSurveyActionState TSurveyWindow::ActionState() const {
    TSurveyActionState state;
    state.CampaignChosen = ChosenCampaign() != nullptr;
    const TUserAccountBackup* backup = LoadedBackup(clientInfo_);
    state.AccountMayAdd = backup != nullptr && backup->Account().Settings.CAA;
    state.SelectedRows = static_cast<int>(selectedRows_.size());
    return state;
}

void TSurveyWindow::OpenOther(TRespondentStatus& status) {
    TCampaign* campaign = ChosenCampaign();
    if (campaign == nullptr || campaign->Survey() == nullptr)
        return;
    OpenSurvey(accountID_, *campaign->Survey(), *campaign, status, false, rebuildPages_, showOtherAnswers_, nullptr,
               false, -1);
}

bool TSurveyWindow::Execute(TSurveyAction action) {
    // Callers need not check first; a double click on the list relies on this. False means the
    // action was not enabled, while a cancelled Delete or a refused Edit still returns true.
    if (!Enabled(action))
        return false;
    TCampaign* campaign = ChosenCampaign();
    switch (action) {
    case saNewRespondentStatus: {
        TRespondentStatus* created = nullptr;
        {
            std::lock_guard<std::mutex> guard(engine_.Server().Lock());
            // The new ID is taken and used under one lock, so no request holding that lock can add
            // a status in between.
            created = AddRespondentStatuses({contact_.get()}, *campaign, NextStatusID(*campaign));
        }
        RefreshStatusList();
        // Runs after the block above has released the lock, and before the new status is opened,
        // so the addition is handed to the keeper before its page is requested.
        KeepChanges(*campaign);
        if (created != nullptr)
            OpenOther(*created);
        // Cleared after OpenOther has passed it on, so the next status opened from the list does
        // not ask for a rebuild.
        rebuildPages_ = false;
        break;
    }
    case saEditRespondentStatus: {
        // The enabled check guarantees exactly one selected row, so front() exists.
        TRespondentStatus* status = contactStatuses_.at(selectedRows_.front());
        bool answered = false;
        {
            // The open status may be the one a page's answer step is finishing.
            std::lock_guard<std::mutex> guard(engine_.Server().Lock());
            answered = status->HasAnswered;
        }
        // An answered status opens only if the campaign allows editing after completion; an
        // unanswered one always may. The lock is already released, so the warning box does not
        // block the server.
        if (campaign != nullptr && (campaign->Settings.EditAfterCompletion || !answered))
            OpenOther(*status);
        else
            ShowMessageDialog(MainText(NoModificationText), mtWarning, mbOKSet);
        break;
    }
    case saDeleteRespondentStatus: {
        const std::string question = DeleteStatusesQuestion(MainText(DeleteQuestionText), selectedRows_.size());
        // Asked before the lock is taken, so requests go on while the user decides. Enabling
        // Delete does not depend on a campaign, hence the null test.
        if (ShowMessageDialog(question, mtWarning, mbOKCancelSet) != mrOk || campaign == nullptr)
            break;
        bool openDeleted = false;
        {
            std::lock_guard<std::mutex> guard(engine_.Server().Lock());
            // IDs are collected while the rows still point to live statuses, since the list is
            // emptied before the deletion.
            std::vector<int32_t> ids;
            for (int row : selectedRows_)
                ids.push_back(contactStatuses_[row]->GetID());
            TSurveyRunState& run = engine_.RunState();
            // The open status counts only if it belongs to the chosen campaign; otherwise -1 is
            // passed, because IDs are compared within this campaign alone.
            const int32_t open = run.Status != nullptr && run.Campaign == campaign ? run.Status->GetID() : -1;
            // The list refers to the statuses: it forgets them before they go.
            contactStatuses_.clear();
            std::vector<int32_t> deleted;
            if (DeleteSelectedStatuses(*campaign, ids, open, deleted)) {
                // Reset under the same lock as the deletion, so the next request to take it does
                // not find the deleted status in the run state.
                run.Status = nullptr;
                run.Campaign = nullptr;
                openDeleted = true;
            }
        }
        selectedRows_.clear();
        if (openDeleted) {
            pageShown_ = false;
            // Takes the browser off the deleted status's page. pageShown_ is already false, so the
            // list takes the window at the next Refresh.
            address_ = engine_.Server().BaseAddress() + "t.gif";
            if (view_ != nullptr)
                view_->Navigate(address_);
        }
        RefreshStatusList();
        KeepChanges(*campaign);
        break;
    }
    default:
        return false;
    }
    if (view_ != nullptr)
        view_->Refresh();
    return true;
}

} // namespace oxbrow
