#pragma once
// The survey window without its widgets: it shows one respondent status in the embedded browser
// from the local survey server of its engine, and, below the browser, the other answers of the
// same contact in the account's other campaigns with the commands to add, open and delete them.
//
// The engine's requests run on server threads; what they ask of the window (closing it after a
// finish, refreshing the contact's list) is posted to the main thread by the view. The contact's
// rows are read under the server's lock, and statuses are deleted under it, so a request never
// meets a status that is being read or is gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Client/windows/MainMobile.h"

namespace oxbrow {

class TCampaign;
class TLocalHTMLEngine;
class TObjectCollection;
class TRespondent;
class TRespondentStatus;
class TSurvey;
class TUAInfo;

enum TSurveyAction : uint8_t { saNewRespondentStatus, saEditRespondentStatus, saDeleteRespondentStatus, saActionCount };

struct TSurveyActionState {
    bool CampaignChosen = false;
    bool AccountMayAdd = false; // the account's "CAA" flag
    int SelectedRows = 0;
};
bool SurveyActionEnabled(TSurveyAction action, const TSurveyActionState& state);

// The window on screen.
class ISurveyWindowView {
public:
    virtual ~ISurveyWindowView() = default;
    virtual void Navigate(const std::string& address) = 0;
    // Shows the window; modal: returns when it has closed.
    virtual void ShowWindow(bool modal) = 0;
    virtual void CloseWindow() = 0;
    // Reads the window's state again (caption, panel, campaign choice, list).
    virtual void Refresh() = 0;
    // Runs the function on the main thread, later (called from server threads).
    virtual void Post(std::function<void()> function) = 0;
};

class TSurveyWindow {
public:
    explicit TSurveyWindow(TLocalHTMLEngine& engine);
    ~TSurveyWindow();
    TSurveyWindow(const TSurveyWindow&) = delete;
    TSurveyWindow& operator=(const TSurveyWindow&) = delete;

    void SetView(ISurveyWindowView* view) { view_ = view; }
    TLocalHTMLEngine& Engine() { return engine_; }

    // Shows the status: pages prepared when asked or for another survey, the browser on the
    // status's page, the other-answers panel for campaigns that are not web forms.
    void OpenSurvey(int32_t accountID, TSurvey& survey, TCampaign& campaign, TRespondentStatus& status, bool modal,
                    bool rebuildPages, bool showOtherAnswers, TUAInfo* clientInfo, bool loadContact,
                    int32_t maxUploadSize);
    // Closing: the engine forgets the status; the contact goes.
    void FormClose();

    // ---- texts
    const std::string& Caption() const { return caption_; }
    static std::string Text(size_t index);
    static std::string CloseText() { return Text(0); }
    static std::string PanelText() { return Text(1); }
    static std::string ActionCaption(TSurveyAction action) { return Text(2 + action); }
    // The seven status columns with this window's captions.
    static std::vector<TListColumn> StatusColumns();
    // The columns of the contact's list: the status columns, or the chosen campaign's data view
    // when the account lays its lists out by data view (its DV flag).
    const std::vector<TListColumn>& Columns() const { return columns_; }
    bool UseDataViews() const { return useDataViews_; }
    const std::string& Address() const { return address_; }

    // ---- the other-answers panel
    bool PanelButtonVisible() const { return panelButtonVisible_; }
    bool PanelOpen() const { return panelOpen_; }
    // The browser shows a page of the open status: not after a finish beside the contact's other
    // answers, nor once the open status was deleted. The contact's list then takes the window
    // (ListShown), whether the panel is open or not.
    bool PageShown() const { return pageShown_; }
    bool ListShown() const { return panelButtonVisible_ && (panelOpen_ || !pageShown_); }
    void TogglePanel() { panelOpen_ = !panelOpen_; }
    const std::vector<TSurveyCampaignEntry>& CampaignEntries() const { return campaigns_; }
    int ChosenCampaignIndex() const { return campaignIndex_; }
    void ChooseCampaign(int index);
    // The contact's statuses of the chosen campaign.
    void RefreshStatusList();
    int RowCount() const { return static_cast<int>(contactStatuses_.size()); }
    TListRow RowData(int index) const;
    void SetSelectedRows(std::vector<int> rows);

    TSurveyActionState ActionState() const;
    bool Enabled(TSurveyAction action) const { return SurveyActionEnabled(action, ActionState()); }
    bool Execute(TSurveyAction action);

    bool RebuildPages() const { return rebuildPages_; }

    // Puts a campaign's changes on the disk (its pending log with the uploaded files it refers to,
    // committed), called with the server's lock held: by every answer step before its reply, and
    // by New and Delete. Set once by the program before the server starts.
    void SetChangeKeeper(std::function<void(TCampaign&)> keeper) { keepChanges_ = std::move(keeper); }

    // ---- the page's own messages (texts in UTF-8)
    // An alert or a confirmation of the page, in the client's message box titled by the survey;
    // the confirmation is true for OK.
    void ShowPageAlert(std::string_view text) const;
    bool ShowPageConfirm(std::string_view text) const;
    // A script error of the page: logged, and told to the observer when one is set (the process's
    // user-step player prints them).
    void PageScriptError(std::string_view text) const;
    static void SetPageErrorObserver(std::function<void(const std::string&)> observer);

private:
    void FillCampaignChoice();
    TCampaign* ChosenCampaign() const;
    void OpenOther(TRespondentStatus& status);
    // The keeper, under the server's lock.
    void KeepChanges(TCampaign& campaign);

    TLocalHTMLEngine& engine_;
    ISurveyWindowView* view_ = nullptr;
    std::string caption_;
    std::string address_;
    int32_t accountID_ = 0;
    TUAInfo* clientInfo_ = nullptr;
    std::unique_ptr<TRespondent> contact_;
    std::vector<TRespondentStatus*> contactStatuses_; // not owned
    std::vector<TSurveyCampaignEntry> campaigns_;
    int campaignIndex_ = -1;
    TCampaign* lastCampaign_ = nullptr;
    std::vector<int> selectedRows_;
    std::vector<TListColumn> columns_;
    // The question and answer items of the chosen campaign's survey, for its data-view columns.
    std::unique_ptr<TObjectCollection> dataViewAnswers_;
    std::unique_ptr<TObjectCollection> dataViewQuestions_;
    bool useDataViews_ = false;
    bool listEnabled_ = false;
    bool rebuildPages_ = false;
    bool showOtherAnswers_ = false;
    bool panelButtonVisible_ = false;
    bool panelOpen_ = false;
    bool pageShown_ = false;
    std::function<void(TCampaign&)> keepChanges_;
};

} // namespace oxbrow
