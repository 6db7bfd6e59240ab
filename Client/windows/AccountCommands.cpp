#include "Client/windows/AccountCommands.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/EventGuard.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/MessageBox.h"
#include "Client/windows/PasswordPolicy.h"
#include "Commun/CodePage.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/LogUtil.h"
#include "Commun/ResourceTexts.h"
#include "Commun/StreamErrors.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondent.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/StatusCollecBackup.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UserAccount.h"
#include "session/UserFailureText.h"
#include "session/LocalStore.h"
#include "session/OxbrowInfo.h"
#include "session/SingleSignOn.h"
#include "session/StoreFileSystem.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

namespace fs = std::filesystem;

void Warn(const std::string& text) { ShowMessageDialog(text, mtWarning, mbOKSet); }

std::vector<int32_t> CampaignIDs(const TUserAccount& active, int32_t surveyID) {
    TStringList ids;
    active.AllowedCampaigns().GetCampaignIDs(surveyID, &ids);
    std::vector<int32_t> numbers;
    for (const std::string& id : ids)
        numbers.push_back(std::stoi(id));
    return numbers;
}

TAdressBook& AddressBookOf(TUserAccount& active) {
    if (active.AddressBook() == nullptr)
        throw Exception("The account has no address book");
    return *active.AddressBook();
}

} // namespace

TAccountCommands::TAccountCommands(IAccountCommandsHost& host, TConnectionForm& connection, TPasswordDlg& login,
                                   IEditPasswordView& passwordView, TAccountCommandsSetup setup)
    : host_(host), connection_(connection), login_(login), passwordView_(passwordView), setup_(std::move(setup)) {}

TAccountCommands::~TAccountCommands() = default;

TUserAccountBackup* TAccountCommands::Backup(TUAInfo& account) {
    return dynamic_cast<TUserAccountBackup*>(account.AccountBackup.get());
}

void TAccountCommands::SetProbeAllowed(bool allowed) {
    if (setup_.SetProbeAllowed)
        setup_.SetProbeAllowed(allowed);
}

void TAccountCommands::Commit() {
    if (setup_.Commit)
        setup_.Commit();
}

// However a server command ends, the probe and the auto-save run again afterwards: a failure that
// leaves the command gives them back on its way out.
struct TAccountCommands::TCommandEnd {
    TAccountCommands& commands;
    int failures = std::uncaught_exceptions();
    ~TCommandEnd() {
        if (std::uncaught_exceptions() == failures)
            return;
        commands.SetProbeAllowed(true);
        commands.host_.SetAutoSaveAllowed(true);
    }
};

bool TAccountCommands::ProbeOrSay() {
    std::string errorText;
    if (!setup_.Probe || setup_.Probe(errorText))
        return true;
    if (errorText.find("DataExecutionPrevention") != std::string::npos)
        Warn(InterfaceText(DataExecutionPreventionMessage));
    else
        Warn(InterfaceText(NetworkProblemMessage) + "\r\n" + "\r\n" + errorText);
    return false;
}

bool TAccountCommands::CheckLiveUpdate(int mode) {
    if (setup_.RefreshSSLLibraries && setup_.RefreshSSLLibraries(mode))
        return false;
    if (setup_.DisableLiveUpdate)
        return false;
    host_.SetLiveUpdateRunning(true);
    bool completed = false;
    try {
        if (mode == 0 && setup_.CheckUserGuide)
            setup_.CheckUserGuide();
        UpdateClosing = setup_.CheckProgram ? !setup_.CheckProgram(mode) : false;
        completed = true;
    } catch (const TCFDisconnected&) {
        connection_.ConnectionOK = true;
    } catch (...) {
        host_.SetLiveUpdateRunning(false);
        throw;
    }
    host_.SetLiveUpdateRunning(false);
    return completed;
}

void TAccountCommands::CheckLiveUpdateOnce() {
    if (!LiveUpdateChecked)
        LiveUpdateChecked = CheckLiveUpdate(0);
}

std::unique_ptr<TUserAccount> TAccountCommands::LogIn(const std::string& login, bool fixed) {
    std::unique_ptr<TUserAccount> account;
    IConnectionOperations* operations = connection_.Manager();
    try {
        // The dialog holds UTF-8; a known account's login is a stored text.
        login_.SetLogin(MarkedToUTF8(login));
        login_.SetLoginEnabled(!fixed);
        if (operations != nullptr) {
            // One call outside the connection window and its retries: when it fails (a cut or
            // damaged reply), the dialog offers the server's own login only, and the login
            // itself goes through the window.
            std::unique_ptr<TSSOWebServiceCollec> services;
            try {
                services = operations->GetSSOWebServices();
            } catch (const std::exception& e) {
                RootLog(TLogLevel::Warn, std::string("The single-sign-on services were not read: ") + e.what());
            }
            SSOManager().SetList(std::move(services));
        }
        login_.SetServices(SSOManager().List());
        const std::vector<int32_t> linkedKinds{1};
        bool complete = false;
        do {
            if (login_.Execute(setup_.ServerURL, false) != mrOk) {
                account.reset();
                break;
            }
            const TSSOWebService* service = nullptr;
            if (SSOManager().List() != nullptr && !login_.ChosenService().empty())
                service = SSOManager().List()->FindService(login_.ChosenService());
            if (operations != nullptr)
                operations->SetSSOCookie(login_.SSOUser(), login_.SSOToken());
            // The server reads the login and the password in the code page.
            TConnectionLogin result = connection_.Login(Utf8ToAnsi(login_.Login()), Utf8ToAnsi(login_.Password()),
                                                        setup_.ServerURL, service, false, linkedKinds);
            account = std::move(result.Account);
            complete = result.LoginComplete;
            if (account && !complete && result.CollectorAccount) {
                Warn(InterfaceText(AccountLockedMessage));
                account.reset();
                break;
            }
            if (!account && !result.NotAnswered.empty()) {
                // Not a refused password: the exchange failed on the way.
                Warn(InterfaceText(LoginNotAnsweredMessage) + "\r\n" + result.NotAnswered);
                break;
            }
            if (account)
                connection_.RetrieveAddressBook(*account);
            else
                Warn(InterfaceText(InvalidLoginMessage));
            if (!result.CollectorAccount) {
                Warn(InterfaceText(NotCollectorMessage));
                account.reset();
            }
        } while (!complete);
    } catch (const TCFCancelled&) {
        // The connection window was closed before the login started: no account, nothing to say.
        account.reset();
    } catch (const TCFDisconnected&) {
        connection_.ConnectionOK = true;
        account.reset();
        Warn(InterfaceText(ServerNotAccessibleMessage));
    }
    return account;
}

std::string FlashPlaceholderPicture() {
    constexpr uint32_t width = 48, height = 32;
    constexpr uint32_t rowSize = width * 3; // a multiple of 4: no padding
    constexpr uint32_t pixelsAt = 14 + 40;
    std::string bytes;
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
    };
    bytes += "BM";
    put(pixelsAt + rowSize * height, 4); // file size
    put(0, 4);
    put(pixelsAt, 4);
    put(40, 4); // the information header: size, width, height, one plane, 24 bits, no compression
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(rowSize * height, 4);
    put(2835, 4); // 72 dots an inch
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            bytes.append(3, char(frame ? 0x80 : 0xD4));
        }
    return bytes;
}

std::string TAccountCommands::WritePlaceholder() {
    const std::string path = setup_.TempFolder + PlaceholderPictureFile;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << setup_.PlaceholderPicture;
    return path;
}

void TAccountCommands::DownloadAccountSurveys(TUserAccountBackup& backup) {
    TUserAccount& active = backup.Account().GetActiveAccount();
    const int32_t root = backup.Account().Settings.R;
    TAdressBook& book = AddressBookOf(active);
    TLogRespondentCollection& respondentLog = backup.RespondentLog();
    respondentLog.LastLogID = connection_.SynchronizeAddressBook(root, respondentLog.LastLogID, book);
    book.RefreshGroups();

    LoadLinkedAccounts(backup);

    // The surveys come again from the server: the status ids given out so far stay given out.
    std::map<std::pair<int32_t, std::string>, int32_t> givenOut;
    for (int i = 0; i < backup.SurveyBackups.Count(); ++i)
        if (const auto* held = dynamic_cast<const TSurveyBackup*>(backup.SurveyBackups.ObjectAt(i))) {
            const TSurvey& survey = held->Survey();
            for (int c = 0; c < survey.Campaigns().Count(); ++c)
                if (const auto* campaign = dynamic_cast<const TCampaign*>(survey.Campaigns().ObjectAt(c)))
                    givenOut[{survey.ID, survey.Campaigns().KeyAt(c)}] = campaign->LastStatusID;
        }
    host_.ReleaseSurveys();
    // So do the statuses held in memory: they hold what was sent in this synchronisation, which
    // the committed status file does not have yet; each survey's copy from the server takes them
    // over (a status download then replaces them). The surveys held stay until then: when a
    // download fails on the way, those not yet replaced go back to the list as they were, with
    // their statuses, and the interviewer still works on them until the next synchronisation.
    std::map<int32_t, std::unique_ptr<TSurveyBackup>> held;
    for (const auto& [key, taken] : backup.SurveyBackups.ExtractAll()) {
        std::unique_ptr<TModelObject> object(taken);
        if (auto* survey = dynamic_cast<TSurveyBackup*>(object.get()); survey != nullptr) {
            const int32_t id = survey->Survey().ID;
            object.release();
            held[id].reset(survey);
        }
    }
    try {
        for (int i = 0; i < active.SurveyHeaders.Count(); ++i) {
            auto* header = dynamic_cast<TSurveyHeader*>(active.SurveyHeaders.ObjectAt(i));
            if (header == nullptr)
                continue;
            const int32_t surveyID = header->ID;
            const std::vector<int32_t> campaignIDs = CampaignIDs(active, surveyID);
            std::unique_ptr<TSurvey> survey =
                connection_.OpenSurvey(root, surveyID, campaignIDs, backup.DataFolder());
            if (!survey)
                continue;
            const std::string placeholder = WritePlaceholder();
            survey->LoadImagePictures(placeholder);
            std::error_code ignored;
            fs::remove(placeholder, ignored);

            std::unique_ptr<TSurveyBackup> created =
                TSurveyBackup::CreateForSurvey(backup.DataFolder(), std::move(survey), backup.Account());
            TSurveyBackup& surveyBackup = *created;
            backup.SurveyBackups.Add(std::to_string(surveyID), created.release());
            TSurvey& filed = surveyBackup.Survey();
            surveyBackup.StatusBackup().SyncCampaigns(filed);
            for (int c = 0; c < filed.Campaigns().Count(); ++c)
                if (auto* campaign = dynamic_cast<TCampaign*>(filed.Campaigns().ObjectAt(c)))
                    campaign->SetRespondentStatuses(
                        surveyBackup.StatusBackup().FindCampaign(filed.Campaigns().KeyAt(c)), false);
            // Without the third step group: on the workstation it would build analysis trees and
            // empty the campaigns' base addresses.
            bool olderThan423 = false;
            filed.UpgradeToCurrentModel(InterfaceLanguageCode(), "", olderThan423, false, {}, {}, {}, nullptr,
                                        false, "");
            if (auto before = held.find(surveyID); before != held.end()) {
                std::unique_ptr<TRespondentStatusCollecBackup> statuses =
                    before->second->TakeRespondentStatuses();
                held.erase(before);
                surveyBackup.AdoptRespondentStatuses(std::move(statuses));
            } else {
                // Files of this survey may be left from earlier (the account deleted, or the survey
                // no longer listed): what can be read is taken, a damaged file is set aside.
                surveyBackup.LoadLeftoverFiles(setup_.InstallationKey);
            }
            for (int c = 0; c < filed.Campaigns().Count(); ++c) {
                auto* campaign = dynamic_cast<TCampaign*>(filed.Campaigns().ObjectAt(c));
                const auto given = givenOut.find({surveyID, filed.Campaigns().KeyAt(c)});
                if (campaign != nullptr && given != givenOut.end())
                    campaign->LastStatusID = std::max(campaign->LastStatusID, given->second);
            }
            SynchronizeSurveyStatuses(surveyBackup, root, campaignIDs, book);
            filed.BuildAnswerCodeTable();
            ClearCampaignDataViews(surveyBackup);
            RefreshSurveyAnalysis(surveyBackup);
            UpdateLastStatusIDs(filed);
        }
    } catch (...) {
        // Each survey whose statuses were not taken over goes back at its place in the account's
        // order, in place of a copy of it that was not finished.
        for (int i = 0, position = 0; i < active.SurveyHeaders.Count(); ++i) {
            const auto* header = dynamic_cast<const TSurveyHeader*>(active.SurveyHeaders.ObjectAt(i));
            if (header == nullptr)
                continue;
            const std::string key = std::to_string(header->ID);
            const int present = backup.SurveyBackups.IndexOf(key);
            const auto before = held.find(header->ID);
            if (before != held.end()) {
                if (present >= 0)
                    backup.SurveyBackups.Delete(present);
                backup.SurveyBackups.Insert(position++, key, before->second.release());
                held.erase(before);
            } else if (present >= 0) {
                position = present + 1;
            }
        }
        throw;
    }
}

void TAccountCommands::LoadLinkedAccounts(TUserAccountBackup& backup) {
    TUserAccount& active = backup.Account().GetActiveAccount();
    const int32_t root = backup.Account().Settings.R;
    std::vector<int32_t> visible;
    if (IConnectionOperations* operations = connection_.Manager())
        operations->ReadUserAccountIDs(visible);
    TObjectCollection kept(0);
    for (int i = 0; i < active.SharedAddressBooks.Count(); ++i) {
        const std::string& key = active.SharedAddressBooks.KeyAt(i);
        if (std::find(visible.begin(), visible.end(), std::atoi(key.c_str())) != visible.end())
            kept.Add(key, nullptr);
    }
    connection_.LoadSharedAddressBooks(kept);
    // The linked accounts the server filled in become store objects of their own. The list keeps
    // the previous ones until the new ones are all there: a failure on the way leaves it whole.
    std::vector<std::pair<int32_t, std::unique_ptr<TUserAccountBackup>>> fresh;
    struct TFreeUnclaimed {
        TObjectCollection& Kept;
        ~TFreeUnclaimed() {
            for (int i = 0; i < Kept.Count(); ++i)
                delete dynamic_cast<TUserAccount*>(Kept.ObjectAt(i));
        }
    } freeUnclaimed{kept};
    TObjectCollection loaded(0);
    for (int i = 0; i < kept.Count(); ++i) {
        auto* account = dynamic_cast<TUserAccount*>(kept.ObjectAt(i));
        if (account == nullptr)
            continue;
        std::unique_ptr<TUserAccount> owned(account);
        kept.ReplaceAt(i, nullptr);
        connection_.RetrieveAddressBook(*owned);
        std::unique_ptr<TUserAccountBackup> linked = TUserAccountBackup::CreateForAccount(backup.DataFolder(), std::move(owned));
        TUserAccount& linkedAccount = linked->Account();
        TAdressBook& book = AddressBookOf(linkedAccount.GetActiveAccount());
        linked->RespondentLog().LastLogID = connection_.SynchronizeAddressBook(
            linkedAccount.Settings.R, linked->RespondentLog().LastLogID, book);
        book.RefreshGroups();
        loaded.Add(kept.KeyAt(i), &linkedAccount);
        fresh.emplace_back(root, std::move(linked));
    }
    active.SharedAddressBooks.Assign(loaded);
    std::erase_if(linked_, [root](const auto& entry) { return entry.first == root; });
    for (auto& entry : fresh)
        linked_.push_back(std::move(entry));
}

void TAccountCommands::SendSurveyAnswers(TSurveyBackup& surveyBackup, int32_t root) {
    TSurvey& survey = surveyBackup.Survey();
    std::vector<std::pair<TCampaign*, std::vector<int32_t>>> inserted;
    int64_t maximum = 0;
    for (int c = 0; c < survey.Campaigns().Count(); ++c) {
        auto* campaign = dynamic_cast<TCampaign*>(survey.Campaigns().ObjectAt(c));
        if (campaign == nullptr)
            continue;
        std::vector<int32_t> ids;
        const TObjectCollection& log = campaign->PendingLog();
        for (int e = 0; e < log.Count(); ++e)
            if (auto* entry = dynamic_cast<TLogRespondentStatus*>(log.ObjectAt(e)); entry && entry->Mode == lsmInsert)
                ids.push_back(entry->StatusID);
        maximum += log.Count() + campaign->GetPendingUploadSizeKB();
        inserted.emplace_back(campaign, std::move(ids));
    }
    // The new statuses about to be posted are on the disk first: a program stopped after the
    // server took them and before the commit then knows that the server may hold them.
    surveyBackup.NotePostedInsertions();
    // The sent statuses stay: only those created here leave, to come back as the server holds
    // them with the next status download.
    try {
        connection_.SaveCampaigns(root, survey, false, true, int(std::min<int64_t>(maximum, INT32_MAX)));
    } catch (...) {
        // The passes the server took before the failure are sent: their entries leave the log
        // files in the commit that follows, whatever failed after them.
        surveyBackup.ArchiveLogFiles();
        throw;
    }
    for (auto& [campaign, ids] : inserted)
        if (TCampaignStatuses* statuses = campaign->RespondentStatuses())
            for (int32_t id : ids)
                statuses->ExtractStatus(std::to_string(id));
    surveyBackup.ArchiveLogFiles();
}

void TAccountCommands::SynchronizeSurveyStatuses(TSurveyBackup& surveyBackup, int32_t root,
                                                 const std::vector<int32_t>& campaignIDs, TAdressBook& book) {
    TSurvey& survey = surveyBackup.Survey();
    bool pending = false;
    for (int c = 0; c < survey.Campaigns().Count() && !pending; ++c)
        if (const auto* campaign = dynamic_cast<const TCampaign*>(survey.Campaigns().ObjectAt(c)))
            pending = campaign->PendingLog().Count() > 0 || campaign->GetPendingUploadSizeKB() > 0;
    // Changes replayed from files left from earlier, or not sent for any other reason, go up
    // first: the download that follows may be a whole one (no or a stale position), which
    // replaces every status and empties the pending log.
    if (pending)
        SendSurveyAnswers(surveyBackup, root);
    surveyBackup.StatusBackup().IR =
        connection_.SynchronizeInvitationsAndResponses(root, surveyBackup.StatusBackup().IR, campaignIDs, book, survey);
}

void TAccountCommands::SendAccountAnswers(TUserAccountBackup& backup, bool downloadStatuses) {
    TUserAccount& active = backup.Account().GetActiveAccount();
    const int32_t root = backup.Account().Settings.R;
    for (int i = 0; i < backup.SurveyBackups.Count(); ++i) {
        auto* surveyBackup = dynamic_cast<TSurveyBackup*>(backup.SurveyBackups.ObjectAt(i));
        if (surveyBackup == nullptr)
            continue;
        SendSurveyAnswers(*surveyBackup, root);
        if (downloadStatuses)
            SynchronizeSurveyStatuses(*surveyBackup, root, CampaignIDs(active, surveyBackup->Survey().ID),
                                      AddressBookOf(active));
    }
    backup.DeleteUploadedFiles();
}

bool TAccountCommands::SaysUnopened() {
    TUAInfo* known = host_.SelectedAccount();
    if (known == nullptr || Backup(*known) != nullptr)
        return false;
    std::string text = InterfaceText(UnopenedAccountMessage);
    if (const auto failure = openFailures_.find(known->IR); failure != openFailures_.end())
        text += "\r\n" + failure->second;
    Warn(text);
    return true;
}

bool TAccountCommands::PostAllLogs() {
    PasswordReceived = false;
    if (SaysUnopened() || !ProbeOrSay())
        return false;
    const TCommandEnd end{*this};
    SetProbeAllowed(false);
    CheckLiveUpdateOnce();
    host_.SetAutoSaveAllowed(false);
    TUAInfo* known = host_.SelectedAccount();
    TUserAccountBackup* backup = known != nullptr ? Backup(*known) : nullptr;
    try {
        std::unique_ptr<TUserAccount> account = LogIn(known != nullptr ? known->L : "", true);
        if (account && backup != nullptr) {
            account.reset();
            SendAccountAnswers(*backup, true);
            connection_.CloseConnection();
        }
    } catch (const TCFDisconnected&) {
        // The window showed why; what was sent stays sent, the rest stays pending.
        connection_.ConnectionOK = true;
    } catch (const std::exception& e) {
        connection_.ConnectionOK = true;
        ReportEventError("Sending the answers", e);
    }
    if (backup != nullptr)
        GuardEvent("Saving the answers", [&] { backup->SaveRespondentStatuses(setup_.InstallationKey); });
    GuardEvent("Committing the local files", [this] { Commit(); });
    SetProbeAllowed(true);
    host_.RefreshLists(known, -1, -1);
    host_.SetAutoSaveAllowed(true);
    return false;
}

bool TAccountCommands::SynchronizeAccount() {
    PasswordReceived = false;
    if (SaysUnopened() || !ProbeOrSay())
        return false;
    const TCommandEnd end{*this};
    SetProbeAllowed(false);
    CheckLiveUpdateOnce();
    if (setup_.SyncWebResources) {
        try {
            setup_.SyncWebResources();
        } catch (const TCFDisconnected&) {
            connection_.ConnectionOK = true;
        }
    }
    if (UpdateClosing)
        return false;
    host_.SetAutoSaveAllowed(false);
    int32_t surveyID = -1, campaignID = -1;
    host_.SelectedSurveyAndCampaign(surveyID, campaignID);
    TUAInfo* known = host_.SelectedAccount();
    TUserAccountBackup* backup = known != nullptr ? Backup(*known) : nullptr;
    bool synchronised = false;
    try {
        std::unique_ptr<TUserAccount> account = LogIn(known != nullptr ? known->L : "", true);
        if (account && backup != nullptr) {
            // Sending leaves the statuses created here, and the merge the surveys the server no
            // longer lists: the window lets go of all it shows first (the lists are refilled at
            // the end).
            host_.ReleaseSurveys();
            SendAccountAnswers(*backup, false);
            backup->SaveRespondentStatuses(setup_.InstallationKey);
            backup->MergeServerAccount(*account);
            backup->CopyAddressBookGroups(*account);
            if (PasswordChangeRequested) {
                receivedAccount_ = std::move(account);
                PasswordReceived = true;
            }
            account.reset();
            DownloadAccountSurveys(*backup);
            connection_.CloseConnection();
            host_.SetUseDataViews(backup->Account().Settings.DV);
            host_.ForgetShownCampaign();
            backup->SaveToFiles(setup_.InstallationKey, true);
            SaveLinkedAccounts(*backup);
            synchronised = true;
        }
    } catch (const std::exception& e) {
        // The window showed why when it was its action that failed; any other failure is shown
        // here. What was sent stays sent; the lists show what the account now holds.
        connection_.ConnectionOK = true;
        ReportEventError("Surveys and Answers", e);
        if (backup != nullptr)
            GuardEvent("Saving the answers", [&] { backup->SaveRespondentStatuses(setup_.InstallationKey); });
    }
    SetProbeAllowed(true);
    host_.RefreshLists(known, surveyID, campaignID);
    GuardEvent("Committing the local files", [this] { Commit(); });
    host_.SetRebuildPages(true);
    host_.SetAutoSaveAllowed(true);
    return synchronised;
}

void TAccountCommands::LoadNewAccountInfo() {
    if (!ProbeOrSay())
        return;
    const TCommandEnd end{*this};
    SetProbeAllowed(false);
    CheckLiveUpdateOnce();
    host_.SetAutoSaveAllowed(false);
    try {
        std::unique_ptr<TUserAccount> account = LogIn("", false);
        if (account) {
            const std::string key = std::to_string(account->Settings.R);
            TOxbrowInfo& info = host_.ClientInfo();
            TUAInfo* target = nullptr;
            TUAInfo* stored = nullptr;
            const int position = info.Accounts.IndexOf(key);
            if (auto* known = position >= 0 ? dynamic_cast<TUAInfo*>(info.Accounts.ObjectAt(position)) : nullptr) {
                // The interface texts and the stored login are each converted, then joined.
                ShowMessageDialog(AnsiToUtf8(InterfaceText(AlreadyLoadedMessage)) + " " + MarkedToUTF8(known->L) +
                                      "\n\r" + AnsiToUtf8(InterfaceText(DeleteThisUserMessage)),
                                  mtWarning, mbOKSet, true);
                account.reset();
                if (known->AccountBackup)
                    target = known;
            } else if (StoreFileSystem().FileExists(setup_.DataFolder + AccountFileName(account->Settings.R))) {
                // The account's files are in the data folder already (the workstation's list lost
                // it): they are opened with every answer they keep, never replaced by a new store.
                auto created = std::make_unique<TUAInfo>(setup_.DataFolder, nullptr);
                created->I = account->Settings.I;
                created->IR = account->Settings.R;
                created->L = account->Settings.L;
                created->LR = account->GetActiveAccount().Settings.L;
                account.reset();
                stored = created.get();
                info.Accounts.Add(key, created.release());
                host_.FillAccountListAndSelect(stored);
            } else {
                StoreArchived = false;
                std::unique_ptr<TUserAccountBackup> backup =
                    TUserAccountBackup::CreateForAccount(setup_.DataFolder, std::move(account));
                DownloadAccountSurveys(*backup);
                backup->Account().LinguisticOptions().ApplyThreadLanguage();
                auto created = std::make_unique<TUAInfo>(setup_.DataFolder, std::move(backup));
                target = created.get();
                info.Accounts.Add(key, created.release());
                host_.FillAccountListAndSelect(target);
            }
            connection_.CloseConnection();
            if (stored != nullptr) {
                // Listed from this commit on, then opened as a chosen account is.
                info.SaveToFile();
                Commit();
                AccountChosen(*stored);
            }
            if (target != nullptr) {
                TUserAccountBackup& backup = *Backup(*target);
                host_.SetUseDataViews(backup.Account().Settings.DV);
                host_.ForgetShownCampaign();
                host_.RefreshLists(target, -1, -1);
                backup.SaveToFiles(setup_.InstallationKey, true);
                SaveLinkedAccounts(backup);
                // The commit that first saves the account also lists it on the workstation: a
                // program ended before its closing save still knows it at the next start.
                info.SaveToFile();
                Commit();
                if (setup_.SyncWebResources)
                    setup_.SyncWebResources();
            }
        }
    } catch (const std::exception& e) {
        // A failed action of the connection window was shown there; any other failure here.
        connection_.ConnectionOK = true;
        ReportEventError("Connection", e);
    }
    SetProbeAllowed(true);
    host_.SetRebuildPages(true);
    host_.SetAutoSaveAllowed(true);
}

void TAccountCommands::SaveLinkedAccounts(const TUserAccountBackup& owner) {
    const int32_t root = owner.Account().Settings.R;
    for (const auto& [listedBy, linked] : linked_) {
        if (listedBy != root)
            continue;
        // An account also known on this workstation keeps its own store under that name.
        if (host_.ClientInfo().Accounts.IndexOf(std::to_string(linked->RootNumber())) >= 0)
            continue;
        linked->SaveToFiles(setup_.InstallationKey, true);
    }
}

void TAccountCommands::LoadLinkedAccountsFromStore(TUserAccountBackup& backup) {
    TUserAccount& active = backup.Account().GetActiveAccount();
    const int32_t root = backup.Account().Settings.R;
    const std::string placeholder = setup_.TempFolder + "tmpImageFile.tmp";
    // The list may already hold linked accounts (a synchronisation run while the account was
    // opened fills it): they are freed only once every entry has its replacement, and one whose
    // store cannot be read stays as it is.
    std::vector<std::pair<int32_t, std::unique_ptr<TUserAccountBackup>>> fresh;
    std::vector<TUserAccount*> replacements;
    for (int i = 0; i < active.SharedAddressBooks.Count(); ++i) {
        const std::string key = active.SharedAddressBooks.KeyAt(i);
        const int32_t id = std::atoi(key.c_str());
        std::unique_ptr<TUserAccountBackup> linked = TUserAccountBackup::CreateForLogin(setup_.DataFolder, id, id);
        const std::string file = setup_.DataFolder + AccountFileName(id);
        auto* held = dynamic_cast<TUserAccount*>(active.SharedAddressBooks.ObjectAt(i));
        std::string unusable;
        if (!StoreFileSystem().FileExists(file)) {
            unusable = "is missing";
        } else {
            try {
                bool resynchronise = false;
                linked->LoadFromFiles(placeholder, resynchronise, setup_.InstallationKey);
            } catch (const std::exception& e) {
                unusable = std::string("cannot be read (") + e.what() + ")";
                linked = TUserAccountBackup::CreateForLogin(setup_.DataFolder, id, id);
            }
        }
        if (!unusable.empty()) {
            // The shared address book is only a copy of the server's: the account works without
            // it and the next synchronisation brings it back.
            RootLog(TLogLevel::Warn, "The store of the linked account " + key + " (" + file + ") " +
                                         unusable + "; it is loaded again at the next synchronisation");
            if (held != nullptr) {
                auto owner = std::find_if(linked_.begin(), linked_.end(), [&](const auto& entry) {
                    return entry.first == root && entry.second && &entry.second->Account() == held;
                });
                if (owner != linked_.end()) {
                    replacements.push_back(held);
                    fresh.emplace_back(root, std::move(owner->second));
                    continue;
                }
            }
        } else if (TAdressBook* book = linked->Account().GetActiveAccount().AddressBook()) {
            book->RefreshGroups();
        }
        replacements.push_back(&linked->Account());
        fresh.emplace_back(root, std::move(linked));
    }
    for (size_t i = 0; i < replacements.size(); ++i)
        active.SharedAddressBooks.ReplaceAt(static_cast<int>(i), replacements[i]);
    std::erase_if(linked_, [root](const auto& entry) { return entry.first == root; });
    for (auto& entry : fresh)
        linked_.push_back(std::move(entry));
}

void TAccountCommands::AccountChosen(TUAInfo& account) {
    host_.SetAutoSaveAllowed(false);
    // A failure that leaves the choice leaves the auto-save on again.
    struct TAutoSaveBack {
        IAccountCommandsHost& host;
        int failures = std::uncaught_exceptions();
        ~TAutoSaveBack() {
            if (std::uncaught_exceptions() != failures)
                host.SetAutoSaveAllowed(true);
        }
    } autoSaveBack{host_};
    if (!account.AccountBackup) {
        bool resynchronise = false;
        std::unique_ptr<TUserAccountBackup> backup;
        {
            const std::string placeholder = WritePlaceholder();
            struct TRemovePlaceholder {
                const std::string& path;
                ~TRemovePlaceholder() {
                    std::error_code ignored;
                    fs::remove(path, ignored);
                }
            } removePlaceholder{placeholder};
            for (int attempt = 0; attempt < 2 && !backup; ++attempt) {
                try {
                    auto loading =
                        TUserAccountBackup::CreateForLogin(setup_.DataFolder, account.I, account.IR);
                    loading->LoadFromFiles(placeholder, resynchronise, setup_.InstallationKey);
                    backup = std::move(loading);
                } catch (const std::exception& e) {
                    RootLog(TLogLevel::Error, std::string("Loading the account's files: ") + e.what());
                    openFailures_[account.IR] = e.what();
                    // Only a file that cannot be opened or a failing disk ends the program (after
                    // a second try). A file that was read but is damaged leaves the account
                    // unopened with the failure's message: it can be deleted, or loaded again
                    // from the server.
                    if (dynamic_cast<const EFOpenError*>(&e) == nullptr &&
                        dynamic_cast<const EInOutError*>(&e) == nullptr)
                        throw;
                    if (attempt == 1) {
                        ShowMessageDialog(InterfaceText(BackupUnreadableMessage), mtError, mbOKSet);
                        host_.DeselectAccount();
                        host_.TerminateApplication();
                        return;
                    }
                }
            }
        }
        TUserAccountBackup& loaded = *backup;
        account.AccountBackup = std::move(backup);
        openFailures_.erase(account.IR);
        if (const std::vector<const TSurveyBackup*> repaired = loaded.RepairedStatusFiles(); !repaired.empty()) {
            std::string text = AnsiToUtf8(InterfaceText(StatusFilesRepairedMessage));
            for (const TSurveyBackup* survey : repaired)
                text += "\r\n" + MarkedToUTF8(survey->Survey().Name);
            ShowMessageDialog(text, mtWarning, mbOKSet, true);
        }
        if (resynchronise) {
            MigrationPending = true;
            host_.SetMigrationPending(true);
            if (ShowMessageDialog(InterfaceText(MigrationQuestion), mtWarning, mbOKCancelSet) != mrOk) {
                host_.CloseMainWindow();
            } else if (SynchronizeAccount()) {
                MigrationPending = false;
                host_.SetMigrationPending(false);
            } else {
                host_.CloseMainWindow();
            }
        }
        LoadLinkedAccountsFromStore(loaded);
    }
    // The chosen account's own column layout, whether it was loaded now or before.
    if (auto* chosen = dynamic_cast<TUserAccountBackup*>(account.AccountBackup.get()))
        host_.SetUseDataViews(chosen->Account().Settings.DV);
    host_.RefreshLists(&account, -1, -1);
    if (StoreArchived) {
        StoreArchived = false;
        if (ShowMessageDialog(InterfaceText(StoreArchivedQuestion), mtWarning, mbOKCancelSet) == mrOk)
            SynchronizeAccount();
    }
    host_.SetAutoSaveAllowed(true);
}

void TAccountCommands::ModifyOwnPassword() {
    SetProbeAllowed(false);
    PasswordChangeRequested = true;
    SynchronizeAccount();
    PasswordChangeRequested = false;
    if (PasswordReceived) {
        TPasswordValidator policy;
        TEditPasswordDialog dialog(passwordView_);
        std::string password;
        TUAInfo* known = host_.SelectedAccount();
        TUserAccountBackup* backup = known != nullptr ? Backup(*known) : nullptr;
        if (backup != nullptr && receivedAccount_ && dialog.Execute(policy, true, password)) {
            // The account goes whole, as the server sent it at this change's login, with the new
            // password: the accounts it carries keep their passwords, which the account read from
            // the store no longer holds. The local copy keeps no password.
            TUserAccount& account = *receivedAccount_;
            account.Settings.P = Utf8ToAnsi(password);
            AddLogSecret(account.Settings.P);
            try {
                if (IConnectionOperations* operations = connection_.Manager())
                    operations->UpdateUserAccount(account);
            } catch (const std::exception& e) {
                RootLog(TLogLevel::Error, std::string("Changing the password failed: ") + e.what());
                ShowMessageDialog(UserFailureText(e), mtError, mbOKSet, true);
            }
        }
    }
    receivedAccount_.reset();
    PasswordReceived = false;
    SetProbeAllowed(true);
}

} // namespace oxbrow
