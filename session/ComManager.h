#pragma once
// The synchronisation manager: the session with the operations that move accounts, surveys,
// campaigns, pictures, documents, logs and web resources between the server and the local store.
#include <functional>
#include <memory>
#include <string>

#include "Commun/Exception.h"
#include "respondents/Campaign.h"
#include "session/SecureManager.h"
#include "session/WebResources.h"

namespace oxbrow {

class TLogRespondentCollection;
class TUploadedFile;

// A live update the manager will not download (the reason is the message).
class ELiveUpdateRefused : public Exception {
public:
    using Exception::Exception;
};
class TUploadedFileCollec;

// The survey cache "S<account>-<survey>.srz" and campaign cache "C<account>-<survey>-<campaign>.srz"
// in the cache folder (an empty folder text turns the caches off). Writing replaces the file and
// never raises; reading gives the empty text when there is no cache or it cannot be read.
void BackUpSurvey(const std::string& cacheFolder, const std::string& text, int32_t ua, int32_t survey);
std::string LoadSurveyBackUp(const std::string& cacheFolder, int32_t ua, int32_t survey);
void BackUpCampaign(const std::string& cacheFolder, const std::string& text, int32_t ua, int32_t campaign,
                    int32_t survey);
std::string LoadCampaignBackUp(const std::string& cacheFolder, int32_t ua, int32_t survey, int32_t campaign);

// Hands each campaign's downloaded changes to the survey's campaign of that id (logs of campaigns
// the survey does not hold are skipped). The callback may be empty.
void ApplyRespondentStatusLogs(TSurvey& survey, const TLogRespondentStatusCollection& log,
                               const TStatusInsertDeleteCallback& notify);

class TComManager : public TSOAPSecureManager {
public:
    // proxyHttp11: the "ProxyHttp1.1" switch of the configuration; the HTTP client always speaks
    // HTTP/1.1 through a proxy, so there is no system setting to force.
    TComManager(std::string serverURL, TRetryCallback retryCallback, bool proxyHttp11, std::string backupSection,
                std::string configFile, std::unique_ptr<IHttpPort> port = nullptr);

    // The bundle lists (name, hash, name, hash ...) of the web fonts, the star scripts and select2.
    std::unique_ptr<TStringList> GetFontResource();
    std::unique_ptr<TStringList> GetStarsResources();
    std::unique_ptr<TStringList> GetSelect2Resources();
    // One bundle of each kind, read from its text form.
    std::unique_ptr<TFileCollec> GetDownloadFontsResources(const std::string& bundle);
    std::unique_ptr<TFileCollec> GetDownloadStarsResources(const std::string& bundle);
    std::unique_ptr<TFileCollec> GetDownloadSelect2Resources(const std::string& bundle);

    // Progress: reset(maximum, message) and advance(step, size text); reporting is on once set.
    using TProgressReset = std::function<void(int maximum, const std::string& message)>;
    using TProgressAdvance = std::function<void(int step, const std::string& sizeText)>;
    void SetProgressCallbacks(TProgressReset reset, TProgressAdvance advance);

    // ---- invitations, scheduled messages, bounces, password e-mails
    // Sends the statuses 20 a call, taking them from the front of the collection (a list that refers
    // to statuses without owning them), while the calls
    // return error number 0; result holds the added job results. Returns the last error number.
    int32_t InviteFollowUp(int32_t ua, int32_t survey, int32_t campaign, const std::string& fromEmail,
                           const std::string& fromEmailName, TObjectCollection& statuses, bool invite,
                           std::unique_ptr<TInvitationJobProcessingResult>& result);
    // 200 statuses a call; the caller's collection is not changed.
    void StopScheduledMessages(int32_t ua, int32_t survey, const TObjectCollection& statuses);
    void CancelScheduledMessages(int32_t ua, int32_t survey, const TObjectCollection& statuses, int32_t campaign);
    // The bounces after lastBounceID, read in id windows of five; lastBounceID ends at the highest id.
    std::unique_ptr<TEmailBounceCollection> GetBounceEmails(int32_t ua, int32_t survey, int32_t& lastBounceID,
                                                            int32_t senderAddressBook);
    // Marks the bounces' addresses hard or soft on the server and deletes the bounces, five a call.
    void ApplyBounceEmails(const TEmailBounceCollection& hard, const TEmailBounceCollection& soft);
    // The list becomes the delimited text the server returns.
    void GetBounceCountAndCampaigns(int32_t ua, int32_t survey, TStringList& list, int32_t senderAddressBook);
    // 50 ids a call; processed receives the total when every call returned 0. Returns the last result.
    int32_t SendPasswordInitEmails(const TStringList& ids, int32_t& processed, const std::string& language,
                                   const std::string& fileName);

    // ---- scheduled invitations or reminders
    // The values of the scheduling that pass through to the server unchanged.
    struct TScheduleValues {
        std::string FromEmail, FromEmailName, SurveyName, ReportLanguage;
        bool Invite = false, FollowUp = false;
        int32_t Futype = 0, FollowUpInterval = 0, NbEmailPerHour = 0;
        bool IncludeInvalid = false, IncludeOptOut = false, ForceSend = false;
        int32_t NBDoublons = 0, NbReSollicited = 0, NBNoEmailRecipients = 0, NBInvalids = 0, NbOptedOuts = 0,
                NBContactsInDataSource = 0, NBNotAffectedRecipients = 0, IDUAAutoEmailing = 0;
        std::string RecipientList, ErrorMessages, WarningMessages, CampSummary;
        std::string MinLaunchDate; // in-out
    };
    // statuses: TRespondentStatus objects in order. sendDate: compact date or empty; dayOffset -1
    // for none. jobResult may be null.
    int32_t ScheduleInviteFollowUp(int32_t ua, int32_t survey, int32_t campaign,
                                   const TInvitationJobProcessingResult* jobResult, int32_t dayOffset,
                                   const std::string& sendDate, TScheduleValues& values,
                                   const TObjectCollection& statuses, int32_t& nbBatches, int32_t& nbScheduled);
    // 200 ids a call (the campaign id, when above 0, appended to each batch's campaign array), the
    // job date and time ids carried from call to call, then FinalizeScheduling.
    int32_t ScheduleInBatches(int32_t ua, int32_t survey, int32_t campaign,
                              const TInvitationJobProcessingResult* jobResult, const std::string& planningDate,
                              TScheduleValues& values, const std::vector<int32_t>& statusIDs,
                              const std::vector<int32_t>& campaignIDs, int32_t& nbBatches, int32_t& nbScheduled);

    // ---- progress
    void ResetProgress(int maximum, const std::string& message) const;
    void StepProgress(int step, const std::string& text = std::string()) const;
    // A resource text of the progress display in the interface language, as the display shows
    // its texts (UTF-8).
    static std::string ProgressText(const char* english);
    // Adds byteCount / 1048576 to runningMB and advances by byteCount with the text
    // "<running 0.00> Mb downloaded out of <total> Mb".
    void StepTransferProgress(int64_t byteCount, const std::string& totalText, double& runningMB) const;

    // ---- login, live update, accounts and campaigns
    // The login; a root account that may connect gets its linked accounts, five a call, filed by
    // type (1 ListV, 2 ListC, 4 ListCMA).
    std::unique_ptr<TUserAccount> LoginWithLinkedAccounts(const std::string& login, const std::string& password,
                                                          TLoginOutcome& outcome,
                                                          const std::vector<int32_t>& allowedTypes,
                                                          bool forceConnection, const TSSOWebService* service,
                                                          const std::string& connectURL);
    // The newer file in blocks, joined without each block's first and last byte. Refused (raises
    // ELiveUpdateRefused, nothing asked) unless the session speaks https: the program is then
    // only taken from replies whose signature the session checked.
    bool DownloadLiveUpdate(int32_t appType, const std::string& language, const std::string& version,
                            const std::string& hash, int32_t blockSize, TBytes& file);
    // New accounts for each template's login, keyed by their ids.
    std::unique_ptr<TUserAccountCollection> NewUserAccounts(const TObjectCollection& templates, int32_t rootAccount,
                                                            int32_t accountType);
    void UpdateUserAccounts(const TObjectCollection& accounts);
    // Each login becomes "login=1" or "login=0".
    void CheckLoginsExist(TStringList& logins);
    void DeleteUserAccounts(const TObjectCollection& accounts);
    // Each entry's object (owned by the collection) is replaced by the server's account of its key.
    void GetUsersInformation(TObjectCollection& accounts);
    // count new campaigns keyed "0", "1", ...
    std::unique_ptr<TObjectCollection> NewCampaigns(int32_t ua, int32_t survey, const std::string& baseURL,
                                                    int count);
    void LoadAddressBook(TUserAccount& account);
    void PostAddressBook(const TUserAccount& account);

    // ---- change-log uploads (entries leave the pending logs once their batch was sent)
    void PostRespondentLogs(int32_t ua, TLogRespondentCollection& pending);
    void PostAllRespondentStatusLogs(int32_t ua, TSurvey& survey, bool forImport, bool keepStatuses);
    // campaign -1 for every campaign of the survey.
    void PostRespondentStatusLogs(int32_t ua, TSurvey& survey, bool forImport, bool keepStatuses,
                                  std::vector<int32_t>& statusIDs, std::vector<int32_t>& campaignIDs,
                                  bool returnIDs, int32_t campaign);
    // The files' contents in blocks of 300,000 bytes; the last block carries the pass key.
    void PostUploadedFileGroup(int32_t ua, int32_t survey, const std::string& totalText, double& runningMB,
                               const TUploadedFileCollec& group, int32_t passKey);
    void PostReportVisitorLogs(int32_t ua, int32_t survey, TLogReportVisitorCollection& pending);
    // entries: campaign id -> list of TLogRespondentStatus (their status references are cleared).
    using TSOAPSecureManager::SetCanUse;
    using TSOAPSecureManager::SetCanView;
    void SetCanView(int32_t ua, int32_t survey, bool decrementCredit, TObjectCollection& entries);
    void SetCanUse(int32_t ua, int32_t survey, TObjectCollection& entries);

    // ---- incremental downloads (each returns the new last applied log id)
    int32_t SynchronizeRespondents(int32_t ua, int32_t lastApplied, TAdressBook& addressBook);
    // allowedCampaigns: decimal campaign ids, or null for all.
    int32_t SynchronizeRespondentStatuses(int32_t ua, int32_t lastApplied, const TStringList* allowedCampaigns,
                                          const TStatusInsertDeleteCallback& notify, TSurvey& survey);
    int32_t SynchronizeReportVisitors(int32_t ua, int32_t lastApplied, TSurvey& survey);
    int32_t DownloadRespondentLogs(int32_t ua, int32_t position, TAdressBook& addressBook);
    int32_t DownloadAllRespondents(int32_t ua, TAdressBook& addressBook);
    // The pages of a whole respondent download, applied to an address book already emptied.
    int32_t DownloadRespondentPages(int32_t ua, TAdressBook& addressBook);
    int32_t DownloadRespondentStatusLogs(int32_t ua, int32_t lastApplied, int32_t last, const std::string& allowed,
                                         const TStatusInsertDeleteCallback& notify, TSurvey& survey);
    int32_t DownloadAllRespondentStatuses(int32_t ua, int32_t last, const std::string& allowed,
                                          const TStatusInsertDeleteCallback& notify, TSurvey& survey);
    // The pages of a whole status download, applied to campaigns already emptied.
    int32_t DownloadStatusPages(int32_t ua, int32_t last, const std::string& allowed,
                                const TStatusInsertDeleteCallback& notify, TSurvey& survey);
    int32_t DownloadReportVisitorLogs(int32_t ua, int32_t position, TSurvey& survey);
    int32_t DownloadAllReportVisitors(int32_t ua, TSurvey& survey);
    // The wanted files (keys "<campaign>_<status>_<question item>") with their contents.
    std::unique_ptr<TUploadedFileCollec> DownloadUploadedFiles(int32_t ua, int32_t survey,
                                                               const TUploadedFileCollec& wanted);
    std::unique_ptr<TUploadedFile> DownloadUploadedFile(int32_t ua, int32_t survey, const std::string& totalText,
                                                        double& runningMB, int32_t size, int32_t campaign,
                                                        int32_t status, int32_t questionItem);

    // ---- surveys and campaigns through the MD5 caches
    std::unique_ptr<TSurvey> GetSurveyWithImagesDocumentsAndCampaigns(int32_t ua, int32_t survey,
                                                                      const TStringList* allowedCampaigns,
                                                                      const std::string& cacheFolder);
    std::unique_ptr<TSurvey> GetASurvey(int32_t ua, int32_t survey, const std::string& cacheFolder);
    std::unique_ptr<TCampaign> GetACampaign(int32_t ua, int32_t survey, const std::string& cacheFolder,
                                            int32_t campaign);
    void PostSurveyWithImagesDocumentsAndCampaigns(int32_t ua, TSurvey& survey, const std::string& cacheFolder,
                                                   bool publish);
    void PostMissingImages(int32_t ua, TSurvey& survey);
    void PostMissingDocuments(int32_t ua, TSurvey& survey);
    using TSOAPSecureManager::InitializeDocumentSeqID;
    using TSOAPSecureManager::InitializeImageSeqID;
    void InitializeImageSeqID(int32_t ua, const TSurvey& survey);
    void InitializeDocumentSeqID(int32_t ua, const TSurvey& survey);
    // The pages whose fingerprints differ from the server's are deleted there and published again
    // with the new ones, five a call; pages gone locally are deleted there.
    void PublishChangedPages(int32_t ua, TSurvey& survey);
    using TSOAPSecureManager::UnPublishSurvey;
    // Clears the survey's published flag and withdraws it with its header.
    void UnPublishSurvey(int32_t ua, TSurvey& survey);
    using TSOAPSecureManager::GetDashBoardURL;
    using TSOAPSecureManager::GetHTMLDynReportURL;
    // The base address sent: the given one, else the report's (dashboard's) own when the account's
    // CRU flag is set, else the account's report address; the survey's report (dashboard) by id.
    void GetHTMLDynReportURL(const TUserAccount& account, const TSurvey& survey, std::string& url,
                             const std::string& baseURL, bool secure, const std::string& ssoName, int32_t report);
    void GetDashBoardURL(const TUserAccount& account, const TSurvey& survey, std::string& url,
                         const std::string& baseURL, bool secure, const std::string& ssoName, int32_t dashboard);
    void PostCampaignWithImages(int32_t ua, TSurvey& survey, const std::string& cacheFolder, const TCampaign& campaign);
    using TSOAPSecureManager::PostCampaign;
    void PostCampaign(int32_t ua, int32_t survey, const std::string& cacheFolder, const TCampaign& campaign);

    bool ProxyHttp11 = false;

private:
    void SendStatusReferencesInBatches(TObjectCollection& entries,
                                       const std::function<void(const TLogRespondentStatusCollection&)>& send);

    TProgressReset progressReset_;
    TProgressAdvance progressAdvance_;
};

// The web resources of the manager's server, by kind (fonts, stars, select2; the chart kind has
// none).
class TComManagerWebResources : public IWebResourceSource {
public:
    explicit TComManagerWebResources(TComManager& manager) : manager_(manager) {}
    TStringList HashList(int kind) override;
    std::unique_ptr<TFileCollec> Download(int kind, const std::string& name) override;

private:
    TComManager& manager_;
};

} // namespace oxbrow
