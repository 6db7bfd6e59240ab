#pragma once
// The local store's objects of one account: TUserAccountBackup holds the account, its respondent
// book and one TSurveyBackup per survey; each TSurveyBackup holds a survey and the statuses of its
// campaigns. They read and write the account, respondent-book, survey, status and log files of the
// data folder (always as "NEW-" versions, which CommitNewFiles swaps in).
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "session/UserAccountBackupPort.h"

namespace oxbrow {

class TCampaign;
class TLogRespondentCollection;
class TRespondentCollecBackup;
class TRespondentStatusCollecBackup;
class TSurvey;
class TUserAccount;

inline constexpr const char* SeparatedAdressBookMarker = "SeparatedAdressBook";
inline constexpr const char* MigratedRespStatsMarker = "MigratedRespStatsToV4";
inline constexpr const char* SynchronisedRespStatsMarker = "SynchronisedRespStatsV520";

class TSurveyBackup : public TModelObject {
public:
    // Takes the survey; the account is only referred to (its root number R names the files).
    static std::unique_ptr<TSurveyBackup> CreateForSurvey(std::string dataFolder, std::unique_ptr<TSurvey> survey,
                                                          const TUserAccount& account);
    // An empty survey with that id, to be filled by LoadFromFiles.
    static std::unique_ptr<TSurveyBackup> CreateForSurveyID(std::string dataFolder, int32_t surveyID,
                                                            const TUserAccount& account);
    ~TSurveyBackup() override;

    std::string ClassName() const override { return "TSurveyBackup"; }

    // The survey file (Exception "TSurveyBackup.LoadFromFiles : <file> not found" when it is
    // missing), then the statuses, then each campaign's log file replayed on its statuses.
    void LoadFromFiles(const std::string& installationKey);
    // The status file when it exists; every campaign then gets the collection of its id. A status
    // file that cannot be read gives way to its previous version ("~"), or else is set aside
    // (SetDamagedFileAside) and the survey goes on without statuses: StatusFileRepair says which.
    // A file that cannot be opened, or a failing disk, still raises.
    void LoadRespondentStatuses(const std::string& installationKey);
    // writeAll: the survey file and the status file too; always the log file of each campaign
    // whose pending log has entries, and an empty one where the pending log became empty.
    void SaveToFiles(const std::string& installationKey, bool writeAll);
    // The status file, without the statuses whose insertion is still pending (the log files
    // hold those), and the log files with it.
    void SaveRespondentStatuses(const std::string& installationKey);
    // For a backup made from a download while the data folder may still hold files of the same
    // survey from earlier (its account deleted, or no longer listed): the status file when it can
    // be read, then each campaign's log file replayed as LoadFromFiles does. A file that cannot be
    // read is set aside (SetDamagedFileAside) and the survey goes on without it; nothing raises
    // for a damaged file.
    void LoadLeftoverFiles(const std::string& installationKey);
    // Before the statuses of this survey are posted: the insertions pending now join those of the
    // file of posted insertions, which is on the disk when this returns. Until the log files
    // written after the post are committed (they empty that file), LoadFromFiles reads those
    // insertions as updates: the server may hold the statuses.
    void NotePostedInsertions();
    // The statuses held in memory leave this backup (its campaigns are detached from them), to be
    // taken over by the backup of the same survey downloaded again: what the server acknowledged
    // stays the local copy until a status download replaces it.
    std::unique_ptr<TRespondentStatusCollecBackup> TakeRespondentStatuses();
    // Takes those statuses in place of its own and attaches them to its campaigns as
    // LoadRespondentStatuses does after reading the file.
    void AdoptRespondentStatuses(std::unique_ptr<TRespondentStatusCollecBackup> statuses);
    // Deletes the survey, status, cache and log files; the text names each file that could not be
    // deleted, each followed by CR LF.
    std::string DeleteFiles();
    // After the answers were sent: a new version of each campaign's log file holding what is still
    // pending (for campaigns with a log file or pending entries), so that the next commit keeps the
    // current one as its "~" version together with the statuses the sending changed.
    void ArchiveLogFiles();
    bool HasPendingLogs() const;
    // A new version of the log file of this survey's campaign (the object itself, not a copy),
    // with the uploaded files its entries carry; written even when the log is empty, so that the
    // commit drops what was sent or cancelled. False when the campaign is not this survey's.
    bool SaveCampaignLogFile(const TCampaign& campaign);

    enum TStatusFileRepair : uint8_t { sfrNone, sfrPreviousVersion, sfrSetAside };
    // What the last LoadRespondentStatuses did with a status file it could not read.
    TStatusFileRepair StatusFileRepair() const { return fStatusFileRepair; }

    int32_t RootNumber() const;
    TSurvey& Survey() const { return *fSurvey; }
    TRespondentStatusCollecBackup& StatusBackup() const { return *fStatusBackup; }
    const std::string& DataFolder() const { return fDataFolder; }

private:
    TSurveyBackup(std::string dataFolder, std::unique_ptr<TSurvey> survey, const TUserAccount& account);
    // A new log file for each campaign with pending entries, and an empty one for each campaign
    // whose last log file may still hold entries.
    void SaveCampaignLogFiles();
    // Aligns the status backup with the survey's campaigns and attaches each campaign's collection.
    void AttachRespondentStatuses();
    // Each campaign's current log file, its entries filed in the pending log and replayed on the
    // statuses. asideWhenDamaged: a log file that cannot be read is set aside instead of raising.
    void ReplayCampaignLogFiles(bool asideWhenDamaged);
    // The pending insertions named by the file of posted insertions become updates (all of them
    // when the file cannot be read).
    void MarkPostedInsertions();
    // Lets every campaign go of the status backup's collections (the backup keeps them).
    void DetachRespondentStatuses();

    std::string fDataFolder;
    std::unique_ptr<TSurvey> fSurvey;
    const TUserAccount* fAccount;
    std::unique_ptr<TRespondentStatusCollecBackup> fStatusBackup;
    // Campaigns (by id) whose last log file, read or written, holds no entries.
    std::set<int32_t> fEmptyLogFiles;
    TStatusFileRepair fStatusFileRepair = sfrNone;
};

class TUserAccountBackup : public IUserAccountBackup {
public:
    // Takes the account; the address book of the active account is made when it has none.
    static std::unique_ptr<TUserAccountBackup> CreateForAccount(std::string dataFolder,
                                                                std::unique_ptr<TUserAccount> account);
    // A new empty account with only I and R, to be filled by LoadFromFiles.
    static std::unique_ptr<TUserAccountBackup> CreateForLogin(std::string dataFolder, int32_t accountID,
                                                              int32_t rootNumber);
    ~TUserAccountBackup() override;
    TUserAccountBackup(const TUserAccountBackup&) = delete;
    TUserAccountBackup& operator=(const TUserAccountBackup&) = delete;

    // The account file (Exception "TUserAccountBackup.LoadFromFiles : <file> not found" when it
    // is missing), the respondent book and every survey of the active account's headers.
    // resynchronise: the file lacks the marker of synchronised statuses. placeholderPicture: the
    // picture of flash containers.
    void LoadFromFiles(const std::string& placeholderPicture, bool& resynchronise, const std::string& installationKey);
    // The surveys whose status file the last LoadFromFiles could not read (see
    // TSurveyBackup::LoadRespondentStatuses): their statuses come again with the next
    // synchronisation, after the pending changes are sent.
    std::vector<const TSurveyBackup*> RepairedStatusFiles() const;
    // writeAll: the account file, the respondent book and every survey's survey, status and log
    // files; else only the log files.
    void SaveToFiles(const std::string& installationKey, bool writeAll);
    void SaveRespondentStatuses(const std::string& installationKey);
    void SaveLogFiles(const std::string& installationKey);
    // TSurveyBackup::SaveCampaignLogFile in the survey that holds the campaign; false when none does.
    bool SaveCampaignLogFile(const TCampaign& campaign);
    // CR LF, then each file that could not be deleted followed by CR LF.
    std::string DeleteFiles();
    // Removes the ".tuf" files of the account's campaigns, except those that the campaign's
    // current or new log file still refers to.
    void DeleteUploadedFiles();
    // The local account takes the server's survey headers, allowed campaigns, CAA and DV.
    void MergeServerAccount(const TUserAccount& serverAccount);
    // The active account's address-book groups become a copy of the server account's.
    void CopyAddressBookGroups(const TUserAccount& serverAccount);

    int32_t AccountID() const override;
    int32_t RootNumber() const override;
    std::string Login() const override;
    std::string ActiveAccountLogin() const override;
    bool HasPendingLogs() const override;

    TUserAccount& Account() const { return *fAccount; }
    TRespondentCollecBackup& RespondentBook() const { return *fRespondentBook; }
    // The respondent change log of the address book.
    TLogRespondentCollection& RespondentLog() const { return *fRespondentLog; }
    // TSurveyBackup objects by survey id in decimal, owned.
    TObjectCollection SurveyBackups{1};
    const std::string& DataFolder() const { return fDataFolder; }
    // Whether the statuses were stored before the seen-question lists were kept.
    bool NeedsStatusMigration() const { return fNeedsMigration; }

private:
    TUserAccountBackup(std::string dataFolder, std::unique_ptr<TUserAccount> account);
    void BindAddressBook();

    std::string fDataFolder;
    std::unique_ptr<TUserAccount> fAccount;
    std::unique_ptr<TRespondentCollecBackup> fRespondentBook;
    std::unique_ptr<TLogRespondentCollection> fRespondentLog;
    bool fNeedsMigration = false;
};

// The suffix of a damaged store file set aside: it leaves the store's names (and its commits) but
// stays in the data folder and its backups.
inline constexpr const char* DamagedFileSuffix = ".damaged";
// Gives the file the name followed by DamagedFileSuffix (an older file of that name is replaced)
// and puts the new name on the disk. Raises when the file cannot be renamed.
void SetDamagedFileAside(const std::string& path);

// The bare names of the data folder's files that belong to the account of root number R, in every
// version: its account, respondent-book, survey, status, log, cache and posted-insertion files,
// its uploaded files, and those of its files set aside as damaged.
std::vector<std::string> AccountFileNames(const std::string& dataFolder, int32_t R);

// What the current log files of the account R hold, read without opening the account.
struct TStoredChanges {
    int Pending = 0;         // changes not sent yet, over all readable log files
    int UnreadableFiles = 0; // log files that cannot be read
};
TStoredChanges StoredPendingChanges(const std::string& dataFolder, int32_t R);

// Relinks the survey's question references.
void RefreshSurveyAnalysis(TSurveyBackup& backup);
// Empties the displayed columns of every campaign's data view.
void ClearCampaignDataViews(TSurveyBackup& backup);
// Raises each campaign's last status id to the highest status id it holds (never lowers it).
void UpdateLastStatusIDs(TSurvey& survey);

} // namespace oxbrow
