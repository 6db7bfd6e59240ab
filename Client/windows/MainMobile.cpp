#include "Client/windows/MainMobile.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Client/windows/ConnectionProbe.h"
#include "Client/windows/EventGuard.h"
#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/MessageBox.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/OxbrowInfo.h"
#include "session/UserFailureText.h"
#include "session/UserAccountBackup.h"
#include "session/Workstation.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

// Indexes of the main window's resource texts.
enum : size_t {
    mtCaption,
    mtConnection,
    mtSynchronize,
    mtDeleteUserData,
    mtAdd,
    mtModify,
    mtDelete,
    mtPasswordChange,
    mtKeyboard,
    mtLanguage,
    mtContents,
    mtAbout,
    mtFile,
    mtSynchronization,
    mtHelp,
    mtOptions,
    mtAppearance,
    mtThemeBlue, // .. mtThemeBlue + 6 "Green"
    mtElements = mtThemeBlue + 7,
    mtSelectedElements,
    mtPendingAnswers,
    mtNoModification,
    mtDeleteQuestion,
    mtUnsentAnswersOnDelete,
    mtDeletingUser,
    mtUndeletableFiles,
    mtLanguageNextStart,
    mtUnsyncedOnClose,
};

const std::string& Text(size_t index) { return ResourceTexts().MainWindowTexts[index]; }

// What each command needs besides a ready window.
enum : uint8_t {
    needReady = 1,
    needConnected = 2,
    needAccount = 4,
    needCampaign = 8,   // an entry holding a campaign
    needMayAdd = 16,    // the account's CAA flag
    needOneRow = 32,
    needSomeRows = 64,
};

struct TActionRule {
    size_t Caption;
    uint8_t Needs;
};

constexpr TActionRule ActionRules[maActionCount] = {
    {mtConnection, needReady | needConnected},
    {mtSynchronize, needReady | needAccount | needConnected},
    {mtSynchronize, needReady | needAccount | needConnected}, // TAPostAllLog: its button is hidden
    {mtDeleteUserData, needReady | needAccount},
    {mtAdd, needReady | needAccount | needCampaign | needMayAdd},
    {mtModify, needReady | needCampaign | needOneRow},
    {mtDelete, needReady | needCampaign | needSomeRows},
    {mtPasswordChange, needReady | needAccount},
    {mtKeyboard, 0},
    {mtLanguage, 0},
    {mtContents, 0},
    {mtAbout, 0},
};

constexpr const char* ThemePictureSets[8] = {"white", "blue", "black", "grey", "orange", "pink", "yellow", "green"};

std::string ReplaceCount(std::string text, size_t count) {
    const size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(count));
    return text;
}

} // namespace

std::string DeleteStatusesQuestion(const std::string& question, size_t count) {
    // The question names a number of items: one is said in the singular.
    return count == 1 ? InterfaceText(DeleteOneStatusQuestion) : ReplaceCount(question, count);
}

namespace {

// What the files of an account that could not be opened still hold, as the delete warning's
// first lines.
std::string UnopenedAccountMessage(const TStoredChanges& stored) {
    std::string text = InterfaceText(UnopenedAccountFilesMessage) + "\n\r";
    if (stored.Pending > 0)
        text += ReplaceCount(InterfaceText(UnopenedAccountChangesMessage), static_cast<size_t>(stored.Pending)) +
                "\n\r";
    if (stored.UnreadableFiles > 0)
        text += ReplaceCount(InterfaceText(UnreadableLogFilesMessage), static_cast<size_t>(stored.UnreadableFiles)) +
                "\n\r";
    return text;
}

} // namespace

bool MainActionEnabled(TMainAction action, const TMainActionState& state) {
    if (action >= maActionCount)
        return false;
    const uint8_t needs = ActionRules[action].Needs;
    if ((needs & needReady) && !state.WindowReady)
        return false;
    if ((needs & needConnected) && !state.Connected)
        return false;
    if ((needs & needAccount) && !state.AccountSelected)
        return false;
    if ((needs & needCampaign) && !(state.CampaignSelected && state.EntryIsCampaign))
        return false;
    if ((needs & needMayAdd) && !state.AccountMayAdd)
        return false;
    if ((needs & needOneRow) && state.SelectedRows != 1)
        return false;
    if ((needs & needSomeRows) && state.SelectedRows < 1)
        return false;
    return true;
}

std::string MainActionCaption(TMainAction action) {
    if (action == maPostAllLog)
        return "TAPostAllLog";
    return action < maActionCount ? Text(ActionRules[action].Caption) : std::string();
}

std::string MainActionToolbarCaption(TMainAction action) {
    return action == maSynchronizeAllAccount ? Text(mtSynchronization) : MainActionCaption(action);
}

std::string ThemePictureSet(int32_t theme) {
    return theme >= 0 && theme <= 7 ? ThemePictureSets[theme] : ThemePictureSets[1];
}

int ThemeMenuIndex(int32_t theme) {
    if (theme == 0)
        return -1;
    return theme >= 1 && theme <= 7 ? theme - 1 : 0;
}

int32_t ThemeOfMenuIndex(int index) { return index >= 0 && index < ThemeMenuCount ? index + 1 : 1; }

std::string ThemeMenuCaption(int index) {
    return index >= 0 && index < ThemeMenuCount ? Text(mtThemeBlue + static_cast<size_t>(index)) : std::string();
}

std::string CampaignTypeName(uint8_t type) {
    return type < 4 ? ResourceTexts().CampaignKinds[type] : std::string();
}

std::vector<TSurveyCampaignEntry> FillSurveyCampaignCombo(const TUserAccountBackup& account, int32_t surveyID,
                                                          bool onlyUsable, int32_t campaignID, int& selected) {
    std::vector<TSurveyCampaignEntry> entries;
    const TUserAccount& user = account.Account();
    const bool everyCampaign = user.IsRootAccount();
    selected = -1;
    for (int s = 0; s < account.SurveyBackups.Count(); ++s) {
        auto* backup = dynamic_cast<TSurveyBackup*>(account.SurveyBackups.ObjectAt(s));
        if (backup == nullptr)
            continue;
        TSurvey& survey = backup->Survey();
        const TObjectCollection& campaigns = survey.Campaigns();
        for (int c = 0; c < campaigns.Count(); ++c) {
            auto* campaign = dynamic_cast<TCampaign*>(campaigns.ObjectAt(c));
            if (campaign == nullptr)
                continue;
            const int32_t id = campaign->Settings.ID;
            if (!everyCampaign && !user.AllowedCampaigns().IsAllowed(survey.ID, id))
                continue;
            if (onlyUsable && campaign->Settings.Type == ctWebForm)
                continue;
            campaign->SetSurvey(&survey);
            TSurveyCampaignEntry entry;
            // Each name is converted on its own: either may be marked, the other in the code page.
            entry.Text = MarkedToUTF8(survey.Name) + " - " + MarkedToUTF8(campaign->Settings.Name) +
                         " (Ids : " + std::to_string(survey.ID) + "-" + std::to_string(id) + ")";
            entry.Campaign = campaign;
            entry.SurveyID = survey.ID;
            entry.CampaignID = id;
            if (survey.ID == surveyID && id == campaignID)
                selected = static_cast<int>(entries.size());
            entries.push_back(std::move(entry));
        }
    }
    if (selected < 0 && !entries.empty())
        selected = 0;
    return entries;
}

std::string ClientInfoDamagedText(const TClientInfoRecovery& recovery) {
    if (!recovery.Damaged)
        return {};
    return AnsiToUtf8(InterfaceText(ClientInfoDamagedMessage)) + "\r\n" +
           (recovery.KeptAs.empty() ? std::string("-") : recovery.KeptAs) + "\r\n" + recovery.Reason;
}

std::string TMainMobile::Caption() { return Text(mtCaption) + " - v" + "14.0.3.471"; }
std::string TMainMobile::OptionsCaption() { return Text(mtOptions); }
std::string TMainMobile::AppearanceCaption() { return Text(mtAppearance); }
std::string TMainMobile::MenuCaption(int index) {
    return index >= 0 && index < 3 ? Text(mtFile + static_cast<size_t>(index)) : std::string();
}
std::string TMainMobile::PendingAnswersCaption() { return Text(mtPendingAnswers); }
std::string TMainMobile::ConnectionIconHint(bool connected) { return Text(connected ? 37 : 38); }

TMainMobile::TMainMobile(std::string backupFolder, TMainWindowCommands commands)
    : backupFolder_(std::move(backupFolder)), commands_(std::move(commands)),
      info_(std::make_unique<TOxbrowInfo>(backupFolder_)) {}

TMainMobile::~TMainMobile() = default;

void TMainMobile::FormCreate() {
    windowReady_ = false;
    clientInfoRecovery_ = info_->LoadOrRecover();
    if (clientInfoRecovery_.Damaged) {
        // The list made again is the one the next start reads.
        try {
            info_->SaveToFile();
            CommitNewFiles(backupFolder_);
        } catch (const std::exception& e) {
            RootLog(TLogLevel::Error, std::string("Saving the client information made again: ") + e.what());
        }
    }
    FillAccountList();
    rebuildPages_ = false;
    windowReady_ = true;
    columns_ = StatusListColumns();
    shownCampaign_ = nullptr;
}

TUserAccountBackup* TMainMobile::LoadedBackup(const TUAInfo* account) {
    return account != nullptr ? dynamic_cast<TUserAccountBackup*>(account->AccountBackup.get()) : nullptr;
}

void TMainMobile::FillAccountList() {
    accounts_.clear();
    accountIndex_ = -1;
    for (int i = 0; i < info_->Accounts.Count(); ++i) {
        auto* known = dynamic_cast<TUAInfo*>(info_->Accounts.ObjectAt(i));
        if (known == nullptr)
            continue;
        accounts_.push_back({MarkedToUTF8(known->L) + " (" + MarkedToUTF8(known->LR) + ")", known});
    }
    ++revision_;
}

TUAInfo* TMainMobile::SelectedAccount() const {
    return accountIndex_ >= 0 && accountIndex_ < static_cast<int>(accounts_.size()) ? accounts_[accountIndex_].Account
                                                                                    : nullptr;
}

void TMainMobile::SelectAccount(int index) {
    accountIndex_ = index >= 0 && index < static_cast<int>(accounts_.size()) ? index : -1;
    TUAInfo* account = SelectedAccount();
    // The lists show what the chosen account holds, also when it could not be opened (nothing
    // then: it stays selected, so that it can be deleted).
    const auto showLists = [this, account] {
        campaignIndex_ = -1;
        campaigns_.clear();
        RefreshLists(account, -1, -1);
        if (account == nullptr) {
            shownCampaign_ = nullptr;
            RefreshList(nullptr, false);
        }
        ++revision_;
    };
    try {
        if (account != nullptr && commands_.AccountChosen)
            commands_.AccountChosen(*account);
    } catch (...) {
        showLists();
        throw;
    }
    showLists();
}

void TMainMobile::SelectAccountEntry(TUAInfo* account) {
    accountIndex_ = -1;
    for (size_t i = 0; i < accounts_.size(); ++i)
        if (accounts_[i].Account == account)
            accountIndex_ = static_cast<int>(i);
    ++revision_;
}

void TMainMobile::SelectedSurveyAndCampaign(int32_t& surveyID, int32_t& campaignID) const {
    surveyID = campaignID = -1;
    if (SelectedCampaign() != nullptr) {
        surveyID = campaigns_[campaignIndex_].SurveyID;
        campaignID = campaigns_[campaignIndex_].CampaignID;
    }
}

TCampaign* TMainMobile::SelectedCampaign() const {
    return campaignIndex_ >= 0 && campaignIndex_ < static_cast<int>(campaigns_.size())
               ? campaigns_[campaignIndex_].Campaign
               : nullptr;
}

void TMainMobile::SelectCampaign(int index) {
    campaignIndex_ = index >= 0 && index < static_cast<int>(campaigns_.size()) ? index : -1;
    ++revision_;
    TCampaign* campaign = SelectedCampaign();
    if (campaign == nullptr) {
        shownCampaign_ = nullptr;
        RefreshList(nullptr, false);
        return;
    }
    rowCount_ = 0;
    selectedRows_.clear();
    dataViewAnswers_.reset();
    dataViewQuestions_.reset();
    if (useDataViews_ && campaign->Survey() != nullptr)
        SetupDataViewListColumns(columns_, *campaign->Survey(), *campaign, dataViewAnswers_, dataViewQuestions_);
    else
        columns_ = StatusListColumns();
    shownCampaign_ = campaign;
    RefreshList(campaign, false);
}

void TMainMobile::ReleaseSurveys() {
    campaigns_.clear();
    campaignIndex_ = -1;
    shownCampaign_ = nullptr;
    dataViewAnswers_.reset();
    dataViewQuestions_.reset();
    rowCount_ = 0;
    selectedRows_.clear();
    ++revision_;
}

void TMainMobile::RefreshLists(TUAInfo* account, int32_t surveyID, int32_t campaignID) {
    TUserAccountBackup* backup = LoadedBackup(account);
    int selected = -1;
    // A list that showed a campaign keeps its chosen row while the refilled list still has it.
    const std::vector<int> rows = SelectedCampaign() != nullptr ? selectedRows_ : std::vector<int>();
    if (backup != nullptr) {
        if (surveyID == -1 && SelectedCampaign() != nullptr) {
            surveyID = campaigns_[campaignIndex_].SurveyID;
            campaignID = campaigns_[campaignIndex_].CampaignID;
        }
        campaigns_ = FillSurveyCampaignCombo(*backup, surveyID, false, campaignID, selected);
    } else {
        campaigns_.clear();
    }
    SelectCampaign(selected);
    if (TCampaign* campaign = SelectedCampaign(); campaign != nullptr && !rows.empty()) {
        selectedRows_ = rows;
        RefreshList(campaign, false);
    }
}

void TMainMobile::RefreshList(TCampaign* campaign, bool moveToNext) {
    int index = selectedRows_.size() == 1 ? selectedRows_.front() : (selectedRows_.empty() ? -1 : selectedRows_.back());
    selectedRows_.clear();
    rowCount_ = campaign != nullptr && campaign->RespondentStatuses() != nullptr
                    ? campaign->RespondentStatuses()->Count()
                    : 0;
    ++revision_;
    if (index == -1 || index >= rowCount_)
        return;
    if (moveToNext && index + 1 < rowCount_)
        ++index;
    selectedRows_.push_back(index);
}

std::unique_lock<std::mutex> TMainMobile::PageServerLock() const {
    return engine_ != nullptr ? std::unique_lock<std::mutex>(engine_->Server().Lock())
                              : std::unique_lock<std::mutex>();
}

TRespondentStatus* TMainMobile::StatusAt(int index) const {
    TCampaign* campaign = SelectedCampaign();
    if (campaign == nullptr || campaign->RespondentStatuses() == nullptr)
        return nullptr;
    TCampaignStatuses& statuses = *campaign->RespondentStatuses();
    if (index < 0 || index >= statuses.Count())
        return nullptr;
    return dynamic_cast<TRespondentStatus*>(statuses.ObjectAt(index));
}

TListRow TMainMobile::RowData(int index) const {
    TListRow row;
    const std::unique_lock<std::mutex> guard = PageServerLock();
    try {
        if (TRespondentStatus* status = StatusAt(index)) {
            if (dataViewAnswers_ != nullptr && dataViewQuestions_ != nullptr)
                FillDataViewListItem(*SelectedCampaign(), *status, row, *dataViewAnswers_, *dataViewQuestions_);
            else
                FillStatusListItem(*SelectedCampaign(), *status, row);
        }
    } catch (const std::exception&) {
        // A row that cannot be filled keeps what it had.
    }
    return row;
}

void TMainMobile::ColumnClick(int column) {
    TCampaign* campaign = SelectedCampaign();
    if (campaign == nullptr)
        return;
    TObjectCollection none;
    TObjectCollection& statuses =
        campaign->RespondentStatuses() != nullptr ? *campaign->RespondentStatuses() : none;
    // The statuses are the ones a request of the local server may be reading.
    const std::unique_lock<std::mutex> guard = PageServerLock();
    if (dataViewAnswers_ != nullptr && campaign->Survey() != nullptr)
        SortDataViewListByColumn(columns_, column, *campaign, statuses, *campaign->Survey(), StatusListSortState());
    else
        SortStatusListByColumn(columns_, column, *campaign, statuses, StatusListSortState());
    ++revision_;
}

void TMainMobile::SetSelectedRows(std::vector<int> rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= rowCount_; }),
               rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    selectedRows_ = std::move(rows);
}

TMainActionState TMainMobile::ActionState() const {
    TMainActionState state;
    state.WindowReady = windowReady_;
    state.Connected = Connected();
    state.AccountSelected = SelectedAccount() != nullptr;
    state.CampaignSelected = campaignIndex_ >= 0;
    state.EntryIsCampaign = SelectedCampaign() != nullptr;
    const TUserAccountBackup* backup = LoadedBackup(SelectedAccount());
    state.AccountMayAdd = backup != nullptr && backup->Account().Settings.CAA;
    state.SelectedRows = static_cast<int>(selectedRows_.size());
    return state;
}

bool TMainMobile::Execute(TMainAction action) {
    if (!Enabled(action))
        return false;
    auto run = [](const std::function<void()>& command) {
        if (command)
            command();
    };
    switch (action) {
    case maLoadNewAccountInfo:
        run(commands_.LoadNewAccount);
        break;
    case maSynchronizeAllAccount:
        run(commands_.SynchronizeAccount);
        break;
    case maPostAllLog:
        run(commands_.PostAllLog);
        break;
    case maDeleteAccountInfo:
        DeleteAccount();
        break;
    case maNewRespondentStatus:
        AddStatuses();
        break;
    case maEditRespondentStatus:
        EditStatus();
        break;
    case maDeleteRespondentStatus:
        DeleteStatuses();
        break;
    case maModifyOwnPassword:
        run(commands_.ModifyOwnPassword);
        break;
    case maWhichKB:
        ChooseKeyboard();
        break;
    case maUILanguage:
        ChooseLanguage();
        break;
    case maHelpContent:
        run(commands_.OpenHelp);
        break;
    case maHelpAbout:
        run(commands_.ShowAbout);
        break;
    default:
        return false;
    }
    ++revision_;
    return true;
}

void TMainMobile::OpenStatus(int32_t accountID, TCampaign& campaign, TRespondentStatus& status) {
    TUAInfo* account = SelectedAccount();
    TUserAccountBackup* backup = LoadedBackup(account);
    if (account == nullptr || campaign.Survey() == nullptr || !commands_.OpenSurvey)
        return;
    const int32_t upload = backup != nullptr ? backup->Account().GetActiveAccount().Settings.US : -1;
    commands_.OpenSurvey(accountID, *campaign.Survey(), campaign, status, *account, rebuildPages_, upload);
}

void TMainMobile::AddStatuses() {
    TCampaign* campaign = SelectedCampaign();
    TUAInfo* account = SelectedAccount();
    if (campaign == nullptr || account == nullptr)
        return;
    std::vector<const TRespondent*> chosen;
    if (campaign->Settings.Type == ctWebForm)
        chosen.push_back(nullptr);
    else if (commands_.SelectRespondents)
        chosen = commands_.SelectRespondents(*account, *campaign);
    if (chosen.empty())
        return;
    TRespondentStatus* last = nullptr;
    {
        const std::unique_lock<std::mutex> guard = PageServerLock();
        const int32_t first = NextStatusID(*campaign);
        // The ids that follow the first are taken as well.
        campaign->LastStatusID = first + static_cast<int32_t>(chosen.size()) - 1;
        last = AddRespondentStatuses(chosen, *campaign, first);
        rowCount_ = campaign->RespondentStatuses()->Count();
        KeepCampaignChanges(*campaign);
    }
    if (chosen.size() == 1 && last != nullptr) {
        OpenStatus(account->IR, *campaign, *last);
        rebuildPages_ = false;
    }
    selectedRows_ = {rowCount_ - 1};
    RefreshList(campaign, true);
}

void TMainMobile::EditStatus() {
    TCampaign* campaign = SelectedCampaign();
    TUAInfo* account = SelectedAccount();
    if (campaign == nullptr || account == nullptr || selectedRows_.size() != 1)
        return;
    TRespondentStatus* status = StatusAt(selectedRows_.front());
    if (status == nullptr)
        return;
    bool answered = false;
    {
        const std::unique_lock<std::mutex> guard = PageServerLock();
        answered = status->HasAnswered;
    }
    if (campaign->Settings.EditAfterCompletion || !answered) {
        OpenStatus(account->I, *campaign, *status);
        rebuildPages_ = false;
        RefreshList(campaign, false);
    } else {
        ShowMessageDialog(Text(mtNoModification), mtWarning, mbOKSet);
    }
}

void TMainMobile::DeleteStatuses() {
    TCampaign* campaign = SelectedCampaign();
    if (campaign == nullptr || selectedRows_.empty())
        return;
    if (ShowMessageDialog(DeleteStatusesQuestion(Text(mtDeleteQuestion), selectedRows_.size()), mtWarning,
                          mbOKCancelSet) != mrOk)
        return;
    std::vector<int32_t> ids;
    for (int row : selectedRows_)
        if (TRespondentStatus* status = StatusAt(row))
            ids.push_back(status->GetID());
    std::vector<int32_t> deleted;
    auto remove = [&](int32_t openStatusID) { return DeleteSelectedStatuses(*campaign, ids, openStatusID, deleted); };
    if (engine_ != nullptr) {
        // A request of the local server may hold a status of this campaign: delete under its lock
        // and leave the server no status that is gone.
        std::lock_guard<std::mutex> guard(engine_->Server().Lock());
        TSurveyRunState& run = engine_->RunState();
        const int32_t open = run.Status != nullptr && run.Campaign == campaign ? run.Status->GetID() : -1;
        if (remove(open)) {
            run.Status = nullptr;
            run.Campaign = nullptr;
        }
    } else {
        remove(-1);
    }
    selectedRows_.clear();
    rowCount_ = campaign->RespondentStatuses() != nullptr ? campaign->RespondentStatuses()->Count() : 0;
    ++revision_;
    const std::unique_lock<std::mutex> guard = PageServerLock();
    KeepCampaignChanges(*campaign);
}

void TMainMobile::DeleteAccount() {
    TUAInfo* account = SelectedAccount();
    if (account == nullptr)
        return;
    TUserAccountBackup* backup = LoadedBackup(account);
    bool pending = false;
    std::string held;
    if (backup != nullptr) {
        const std::unique_lock<std::mutex> guard = PageServerLock();
        pending = backup->HasPendingLogs();
    } else {
        // An account that could not be opened: its log files say what would be lost.
        const TStoredChanges stored = StoredPendingChanges(backupFolder_, account->IR);
        pending = stored.Pending > 0 || stored.UnreadableFiles > 0;
        held = UnopenedAccountMessage(stored);
    }
    if (pending && ShowMessageDialog(held + Text(mtUnsentAnswersOnDelete), mtWarning, mbYesNoSet) != mrYes)
        return;
    if (ShowMessageDialog(Text(mtDeletingUser), mtWarning, mbYesNoSet) != mrYes)
        return;
    windowReady_ = false;
    // Whatever fails below, the window becomes usable again, its lists showing what is left.
    struct TReady {
        TMainMobile& main;
        ~TReady() {
            main.FillAccountList();
            main.RefreshLists(nullptr, -1, -1);
            main.windowReady_ = true;
        }
    } ready{*this};
    accountIndex_ = -1;
    campaignIndex_ = -1;
    // An account whose files could not be read has no store object: the files of its own that
    // can be named without reading them go all the same.
    std::unique_ptr<TUserAccountBackup> unopened;
    if (backup == nullptr) {
        unopened = TUserAccountBackup::CreateForLogin(backupFolder_, account->I, account->IR);
        backup = unopened.get();
    }
    const std::string undeleted = backup->DeleteFiles();
    // The file names are the system's (UTF-8): the message is shown as UTF-8 as a whole.
    if (undeleted.find_first_not_of(" \r\n\t") != std::string::npos)
        ShowMessageDialog(MarkedToUTF8(Text(mtUndeletableFiles)) + undeleted, mtWarning, mbOKSet, true);
    info_->Accounts.Remove(std::to_string(account->IR));
    // The account's files are already gone: the list without it is committed at once, or a stop
    // before the next save would list it again at the next start. The other accounts are saved
    // whole first, so that the commit takes no half-written account.
    SaveAndCommit();
}

TMainStatusBar TMainMobile::StatusBar(int statusBarWidth) const {
    TMainStatusBar bar;
    const int width = statusBarWidth / 3 - 15;
    bar.Widths = {width, width, width, 45};
    if (TCampaign* campaign = SelectedCampaign()) {
        bar.Texts[0] = CampaignTypeName(campaign->Settings.Type);
        bar.Texts[1] = std::to_string(rowCount_) + " " + Text(mtElements);
        bar.Texts[2] = std::to_string(selectedRows_.size()) + " " + Text(mtSelectedElements);
    }
    bar.ConnectedIcon = Connected();
    const TUserAccountBackup* backup = LoadedBackup(SelectedAccount());
    if (campaignIndex_ >= 0 && backup != nullptr) {
        const std::unique_lock<std::mutex> guard = PageServerLock();
        bar.PendingAnswers = backup->HasPendingLogs();
    }
    return bar;
}

int32_t TMainMobile::Theme() const { return info_->C; }

void TMainMobile::ChooseTheme(int menuIndex) {
    info_->C = ThemeOfMenuIndex(menuIndex);
    ++revision_;
}

void TMainMobile::ChooseKeyboard() {
    const bool virtualKeyboard = commands_.ChooseKeyboard ? commands_.ChooseKeyboard(info_->K) : false;
    info_->K = virtualKeyboard ? -1 : 0;
    SetTouchKeyboardMode(info_->K == -1);
}

void TMainMobile::AskKeyboardAtStart() {
    if (info_->K == 999) {
        const bool virtualKeyboard = commands_.ChooseKeyboard ? commands_.ChooseKeyboard(0) : false;
        info_->K = virtualKeyboard ? -1 : 0;
    }
    if (info_->K == -1)
        SetTouchKeyboardMode(true);
}

void TMainMobile::ChooseLanguage() {
    if (!commands_.ChooseLanguage || !commands_.ChooseLanguage())
        return;
    ShowMessageDialog(Text(mtLanguageNextStart), mtInformation, mbOKSet);
    if (commands_.LanguageUpdate)
        commands_.LanguageUpdate();
}

namespace {

// Runs one step of a save; its failure is kept and the next steps still run. False when it failed.
// A step of a save in the interface language (UTF-8), with the stored name it concerns (an
// account's login, in the code page or marked) in place of "%s".
std::string SaveStepText(const char* english, const std::string& storedName = {}) {
    std::string text = AnsiToUtf8(InterfaceText(english));
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, MarkedToUTF8(storedName));
    return text;
}

// Runs a step of a save; a failure is noted as the step and what happened, as the user meets it
// (UTF-8), and logged with its own message.
bool SaveStep(std::vector<std::string>& failures, const std::string& what, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        RootLog(TLogLevel::Error, what + ": " + e.what());
        failures.push_back(what + ": " + UserFailureText(e));
        return false;
    }
}

// The failures (UTF-8) as one error, its text marked.
void RaiseFailures(const std::vector<std::string>& failures) {
    if (failures.empty())
        return;
    std::string text;
    for (const std::string& failure : failures)
        text += (text.empty() ? "" : "\r\n") + failure;
    throw Exception(MarkUTF8(text));
}

} // namespace

void TMainMobile::AutoSave() {
    if (!autoSaveAllowed_)
        return;
    SaveAndCommit();
}

void TMainMobile::SaveAndCommit() {
    // Every step is tried: the pending answers are saved and committed even when the client
    // information cannot be written. An account whose files were not all written is never
    // committed half: the new files wait for the next save.
    std::vector<std::string> failures;
    bool accountsSaved = true;
    {
        // The pages read and change what is written here: they wait while it is written, not
        // while it is committed.
        std::unique_lock<std::mutex> guard;
        if (engine_ != nullptr)
            guard = std::unique_lock<std::mutex>(engine_->Server().Lock());
        for (int i = 0; i < info_->Accounts.Count(); ++i) {
            auto* account = dynamic_cast<TUAInfo*>(info_->Accounts.ObjectAt(i));
            if (TUserAccountBackup* backup = LoadedBackup(account))
                accountsSaved &= SaveStep(failures, SaveStepText("Saving the answers of %s", account->L),
                                          [&] { backup->SaveLogFiles(installationKey_); });
        }
        SaveStep(failures, SaveStepText("Saving the client information"), [&] { info_->SaveToFile(); });
    }
    if (accountsSaved)
        SaveStep(failures, SaveStepText("Committing the local files"), [&] { CommitNewFiles(backupFolder_); });
    RaiseFailures(failures);
}

void TMainMobile::KeepCampaignChanges(const TCampaign& campaign) {
    // Written and committed with no commit between: the auto-save commits while the pages are
    // served, and would otherwise take a log file without the uploaded file it refers to.
    CommitNewFilesWrittenBy(backupFolder_, [&] {
        for (int i = 0; i < info_->Accounts.Count(); ++i) {
            TUserAccountBackup* backup = LoadedBackup(dynamic_cast<TUAInfo*>(info_->Accounts.ObjectAt(i)));
            if (backup != nullptr && backup->SaveCampaignLogFile(campaign))
                return true;
        }
        return false;
    });
}

void TMainMobile::TiASTimerTimer() {
    // A failure's message stays open while the timer goes on: one message at a time.
    if (autoSaveReporting_)
        return;
    autoSaveReporting_ = true;
    GuardEvent("Auto-save", [this] { AutoSave(); });
    autoSaveReporting_ = false;
}

bool TMainMobile::FormClose() {
    bool unsynced = false;
    if (Connected() && !liveUpdateRunning_) {
        const std::unique_lock<std::mutex> guard = PageServerLock();
        unsynced = info_->HasUnsyncedAnswers();
    }
    if (unsynced &&
        ShowMessageDialog(Text(mtUnsyncedOnClose), mtConfirmation, mbYesNoSet) == mrYes) {
        if (commands_.PostAllLog)
            GuardEvent("Sending the answers before closing", commands_.PostAllLog);
    }
    const bool autoSaveWas = autoSaveAllowed_;
    autoSaveAllowed_ = false;
    // The closing save tries every step, as the auto-save does.
    std::vector<std::string> failures;
    bool accountsSaved = true;
    {
        std::unique_lock<std::mutex> guard;
        if (engine_ != nullptr)
            guard = std::unique_lock<std::mutex>(engine_->Server().Lock());
        if (!migrationPending_) {
            SaveStep(failures, SaveStepText("Saving the client information"), [&] { info_->SaveToFile(); });
            for (int i = 0; i < info_->Accounts.Count(); ++i) {
                auto* account = dynamic_cast<TUAInfo*>(info_->Accounts.ObjectAt(i));
                if (TUserAccountBackup* backup = LoadedBackup(account))
                    accountsSaved &= SaveStep(failures, SaveStepText("Saving the account %s", account->L),
                                              [&] { backup->SaveToFiles(installationKey_, false); });
            }
        }
    }
    const bool committed =
        accountsSaved &&
        SaveStep(failures, SaveStepText("Committing the local files"), [&] { CommitNewFiles(backupFolder_); });
    if (failures.empty())
        return true;
    // What could not be written is still in memory: the user may keep the program open and try
    // again (once the disk has room or the storage is back), or close knowing what is lost.
    std::string details;
    for (const std::string& failure : failures) {
        RootLog(TLogLevel::Error, "Closing: " + failure);
        details += "\r\n" + failure;
    }
    // The interface's texts are code-page text; the failures are UTF-8.
    const char* lost = committed ? ClosingListLostQuestion : ClosingAnswersLostQuestion;
    const std::string text = AnsiToUtf8(InterfaceText(ClosingSaveFailedMessage)) + details + "\r\n\r\n" +
                             AnsiToUtf8(InterfaceText(lost));
    // Only Ignore closes: Escape, or the box's own close button, keeps the window open, and no
    // button is pressed by Enter. Without a message box (mrNone) nobody can be asked: it closes.
    const uint16_t answer = ShowMessageDialog(text, mtError, mbIgnore | mbCancel, true);
    if (answer != mrIgnore && answer != mrNone) {
        autoSaveAllowed_ = autoSaveWas;
        return false;
    }
    return true;
}

} // namespace oxbrow
