#pragma once
// The client's session with the survey server: the remote-interface object, the header with the
// call hash, the per-account transaction-number backup, the check of each reply's signature and
// error number, and the retry frame around every call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Commun/IniFile.h"
#include "session/Secure.h"
#include "session/ServiceInterface.h"

namespace oxbrow {

class IHttpPort;
class TAdressBook;
class TAllowedCampaigns;
class TCMException;
class TCampaign;
class TDocumentContainer;
class TEmailBounceCollection;
class TImageContainer;
class TInvitationJobProcessingResult;
class TLogReportVisitorCollection;
class TLogRespondentCollection;
class TLogRespondentStatusCollection;
class TMiniUserAccountWithSurveysNameCollection;
class TObjectCollection;
class TPagesToPublish;
class TQuestionCollec;
class TSSOWebService;
class TSSOWebServiceCollec;
class TShareHistoryList;
class TShareLockRecord;
class TSharedSurveyHeaderCollection;
class TSharedUserAccountList;
class TSurvey;
class TSurveyMapping;
class TUserAccount;
class TUserAccountCollection;

// How a call sends its hash: computed once before the first try (every try then sends the same
// hash and transaction number), afresh at each try, or not at all (the header goes as it stands).
enum THashMode : uint8_t { hmOnce, hmEveryTry, hmNone };

// The values of FinalizeScheduling after the account and survey ids, in the operation's order.
struct TFinalizeSchedulingArgs {
    std::string FromEmail, FromEmailName, SurveyName;
    bool Invite = false, FollowUp = false;
    std::string ReportLanguage;
    int32_t IDJobDate = -1, IDJobTime = -1; // in-out
    int32_t NbEmailsToSend = 0, Futype = 0;
    bool IncludeInvalid = false, IncludeOptOut = false;
    std::string PlanningDate;
    std::string MinLaunchDate; // in-out
    int32_t NBDoublons = 0, NbReSollicited = 0, NBNoEmailRecipients = 0, NBInvalids = 0, NbOptedOuts = 0,
            NBContactsInDataSource = 0, NBNotAffectedRecipients = 0, IDUAAutoEmailing = 0;
    std::string RecipientList, ErrorMessages, WarningMessages, CampSummary;
};

// The out values of GetSurveyInfos (sent in and returned).
struct TSurveyInfos {
    int32_t CampCount = 0, ResCount = 0, MailCount = 0;
    std::string LastAnswerDate, LastInvitation, LockedBy, LockDate;
    bool Shared = false;
};

// The out values of CheckGroupRights.
struct TGroupRights {
    int32_t MaxNbViewer = 0, MaxNbCollector = 0, MaxNbCampaignManager = 0;
    int32_t CurrentNbViewer = 0, CurrentNbCollector = 0, CurrentNbCampaignManager = 0;
};

// The last transaction number of each account, kept in one section of an ini file: the key is
// the account id in decimal, the value the number in decimal.
class TTransNumBackUp : public TIniFile {
public:
    TTransNumBackUp(std::string fileName, std::string section);
    const std::string& Section() const { return section_; }
    // 0 when the account has no entry.
    int32_t ReadTransNum(int32_t id);
    // Written to the file at once.
    void WriteTransNum(int32_t id, int32_t number);

private:
    std::string section_;
};

// The remote-interface object of the session. With a before-execute handler, the request goes
// to the handler as lines each ended by CR LF and is written back from the returned text the
// same way; without one, the request is sent as it is.
class TKivoHTTPRIO : public THTTPRIO {
public:
    explicit TKivoHTTPRIO(std::unique_ptr<IHttpPort> port = nullptr);

protected:
    void DoBeforeExecute(const std::string& methodName, TStream& request) override;
};

class TSOAPSecureManager {
public:
    using TRetryCallback = std::function<bool(const std::string& message)>;

    // Without a port, the transport uses the libcurl client.
    TSOAPSecureManager(std::string serverURL, TRetryCallback retryCallback, std::string backupSection,
                       std::string configFile, std::unique_ptr<IHttpPort> port = nullptr);
    virtual ~TSOAPSecureManager();
    TSOAPSecureManager(const TSOAPSecureManager&) = delete;
    TSOAPSecureManager& operator=(const TSOAPSecureManager&) = delete;

    // Hash of the header := upper-case MD5 hex of HashedLogin, the account id and the
    // transaction number in decimal.
    void ComputeCallHash();

    // The hooks the remote object runs around each exchange.
    void BeforeExecute(const std::string& methodName, std::string& request);
    // Raises TCMBadHashException when the reply's signature does not match; over http the
    // session first moves to the https form of its address. A signed SOAP fault whose signature
    // does not match is the server's refusal of the request's signature (the signing key
    // differs): it raises TCMSignatureRefused with the fault's text, and the address stays.
    void AfterExecute(const std::string& methodName, TStream& response);

    // Raises the exception of the header's error number; otherwise backs up the transaction number.
    void CheckServerError();

    // The retry frame: resets the tries, computes the call hash as the mode says, then runs the
    // call, CheckServerError (when checked) and readInFrame until they succeed or the policy
    // gives up, in which case the last error is raised again, or, with endsQuietly, the frame
    // ends and false is returned. A session error is always raised. Without resend the call is
    // tried once: a call the server may have carried out although its reply was lost must not
    // be carried out twice (the caller sends its whole batch again instead).
    bool RunCall(const std::function<void()>& call, THashMode hash = hmOnce, bool endsQuietly = false,
                 const std::function<void()>& readInFrame = nullptr, bool checked = true, bool resend = true);

    // The login (operation GetUserAccount; no call hash): sets HashedLogin, the account id and the
    // first transaction number, and returns the account's text form, empty when the server sent
    // none. A locked account is logged in again with the transaction number backed up for it.
    // Session errors end the login without an account, except TCMSignatureRefused, which is raised.
    struct TLoginOutcome {
        bool MaxConnexionsReached = false;
        bool TypeAllowed = true;
        bool ConnectionForced = false;
        bool Connected = false;
        // The login call ended without an account because the request or its reply was changed
        // on the way (a bad hash): its message. Empty when the server judged the login.
        std::string Failure;
    };
    std::string LoginAccountText(const std::string& login, const std::string& password, TLoginOutcome& outcome,
                                 const std::vector<int32_t>& allowedTypes, bool forceConnection,
                                 const std::string& selectedWS, const std::string& connectURL);
    // The login (the member Login names the login text, hence this name): the account read from
    // the text LoginAccountText returns, nullptr when the server sent none; Login and Password
    // then take the account's L and P.
    std::unique_ptr<TUserAccount> LoginUserAccount(const std::string& login, const std::string& password, TLoginOutcome& outcome,
                                        const std::vector<int32_t>& allowedTypes, bool forceConnection,
                                        const std::string& selectedWS, const std::string& connectURL);

    // The login with a single-sign-on service (or none): the service's name goes as the selected
    // service, and after a login that returns an account SSOWebService is a copy of the service.
    std::unique_ptr<TUserAccount> LoginWithSSO(const std::string& login, const std::string& password,
                                               TLoginOutcome& outcome, const std::vector<int32_t>& allowedTypes,
                                               bool forceConnection, const TSSOWebService* service,
                                               const std::string& connectURL);

    // ---- The call wrappers: one per operation the client uses, named after it, taking its
    // values after the header in the operation's order. Objects returned are new and the caller's.

    bool SafeLiveUpdate(int32_t appType, const std::string& language, const std::string& version,
                        const std::string& hash, int32_t bitIndex, int32_t size, TBytes& bitArray, int32_t& nbBit);
    TBytes GetSurvey(int32_t ua, int32_t survey);
    void PostSurvey(int32_t ua, const TBytes& survey, bool publish);
    void PublishPages(int32_t ua, int32_t survey, const TPagesToPublish& pages);
    void UnPublishSurvey(int32_t ua, int32_t survey, const std::string& shSerialized);
    void DeletePublishedPages(int32_t ua, int32_t survey, const std::string& pageToDelete);
    std::string GetPublishedPagesHash(int32_t ua, int32_t survey);
    // A document without bytes is not sent.
    void PostDocument(int32_t ua, int32_t survey, const TDocumentContainer& document);
    void DeleteDocuments(const std::vector<int32_t>& ids, int32_t ua, int32_t survey);
    TBytes GetDocument(int32_t ua, int32_t survey, int32_t document, std::string& mimeType, int32_t& fileSize,
                       std::string& fileName);
    std::vector<int32_t> GetDocumentsCollecIDs(int32_t ua, int32_t survey);
    void InitializeDocumentSeqID(int32_t ua, int32_t survey, int32_t seqID);
    // A picture without bytes is not sent.
    void PostImage(int32_t ua, int32_t survey, const TImageContainer& image);
    TBytes GetImage(int32_t ua, int32_t survey, int32_t image, std::string& mimeType);
    std::vector<int32_t> GetImagesCollecIDs(int32_t ua, int32_t survey);
    void InitializeImageSeqID(int32_t ua, int32_t survey, int32_t seqID);
    int32_t GetFirstIDLogRespondent(int32_t ua);
    int32_t GetLastIDLogRespondent(int32_t ua);
    void PostLogRespondent(int32_t ua, const TLogRespondentCollection& log);
    std::unique_ptr<TLogRespondentCollection> GetLogRespondent(int32_t ua, int32_t lastID);
    std::unique_ptr<TLogRespondentCollection> GetRespondent(int32_t ua, int32_t lastID);
    int32_t GetCountRespondent(int32_t ua);
    void ResetToTagStatus(int32_t ua, int32_t survey);
    int32_t GetFirstIDLogRespondentStatus(int32_t ua, int32_t survey, bool& hasResult);
    int32_t GetLastIDLogRespondentStatus(int32_t ua, int32_t survey, bool& hasResult);
    void PostLogRespondentStatus(int32_t ua, int32_t survey, const TLogRespondentStatusCollection& log, int32_t key,
                                 bool returnIDs, std::vector<int32_t>& campaignIDs, std::vector<int32_t>& statusIDs,
                                 bool forImport);
    std::unique_ptr<TLogRespondentStatusCollection> GetLogRespondentStatus(int32_t ua, int32_t survey, int32_t lastID,
                                                                           const std::string& allowedCampIds);
    std::unique_ptr<TLogRespondentStatusCollection> GetRespondentStatus(int32_t ua, int32_t survey,
                                                                        int32_t lastCampaignID, int32_t lastStatusID,
                                                                        const std::string& allowedCampIds);
    std::unique_ptr<TLogRespondentStatusCollection> GetThoseRespondentStatus(int32_t ua, int32_t survey,
                                                                             const TLogRespondentStatusCollection& log);
    void SetCanView(int32_t ua, int32_t survey, const TLogRespondentStatusCollection& log, bool decrementCredit);
    void SetCanUse(int32_t ua, int32_t survey, const TLogRespondentStatusCollection& log);
    int32_t GetCountRespondentStatus(int32_t ua, int32_t survey, const std::string& allowedCampIds);
    std::string GetCampaign(int32_t ua, int32_t campaign, int32_t survey);
    void PostCampaign(int32_t ua, int32_t survey, const std::string& campaign);
    // statuses: TRespondentStatus objects. Returns the header's error number; result gets the job result.
    int32_t InviteFollowUp(int32_t ua, int32_t survey, int32_t campaign, const std::string& fromEmail,
                           const std::string& fromEmailName, const TObjectCollection& statuses, bool invite,
                           std::unique_ptr<TInvitationJobProcessingResult>& result);
    int32_t ScheduleInviteFollowUp(int32_t ua, int32_t survey, const std::string& fromEmail,
                                   const std::string& fromEmailName, const std::vector<int32_t>& statusIDs,
                                   const std::vector<int32_t>& campaignIDs, bool invite, bool followUp,
                                   int32_t batchNumber, int32_t nbBatch, int32_t& idJobDate, int32_t& idJobTime,
                                   int32_t& idInvitationToSend, std::string& scheduledTimeTable,
                                   const std::string& planningDate, int32_t followUpInterval,
                                   std::string& minLaunchDate, bool forceSend, int32_t nbEmailPerHour);
    int32_t FinalizeScheduling(int32_t ua, int32_t survey, TFinalizeSchedulingArgs& args,
                               const TInvitationJobProcessingResult& instantSentResult);
    void StopScheduledMessages(int32_t ua, int32_t survey, const TObjectCollection& statuses);
    void CancelScheduledMessages(int32_t ua, int32_t survey, int32_t campaign, const TObjectCollection& statuses);
    std::string GetDateTime();
    int32_t IconvExist();
    // Sends the account in text form; its password (P) is emptied afterwards.
    void PostUserAccount(TUserAccount& account);
    // Ends the server-side session; then calls the logout page of the single-sign-on service.
    void ReleaseUserAccount();
    std::unique_ptr<TUserAccountCollection> GetLinkedUserAccounts(int32_t ua, const TStringList& ids);
    void NewRespondentIDs(int32_t ua, int32_t nbIDs, int32_t& firstID, int32_t& lastID);
    std::unique_ptr<TSurvey> NewSurvey(int32_t ua);
    void DeleteSurvey(int32_t ua, int32_t survey);
    void DeleteReportVisitorsLogical(int32_t ua, int32_t survey);
    int32_t NewImageID(int32_t ua, int32_t survey, int32_t count);
    int32_t NewDocumentID(int32_t ua, int32_t survey);
    std::unique_ptr<TCampaign> NewCampaign(int32_t ua, int32_t survey, const std::string& useThisURLAsBaseURL);
    void GetAllSurveysCampaignNames(int32_t ua, TAllowedCampaigns& campaigns);
    // The collection's keys are campaign ids.
    void CreateCampaigns(int32_t ua, int32_t survey, const TObjectCollection& campaigns);
    std::string GetWebFormCampaignURL(int32_t ua, int32_t survey, int32_t campaign, bool secureURL,
                                      const std::string& ssoName, const std::string& useThisURLAsBaseURL);
    std::string GetHTMLDynReportURL(int32_t ua, int32_t survey, int32_t report, bool secureReport,
                                    const std::string& ssoName, const std::string& useThisURLAsBaseURL);
    void PublishHTMLDynReport(int32_t ua, int32_t surveyID, int32_t pictureID, int32_t report, const TSurvey& survey,
                              bool sendSurvey);
    void UnPublishHTMLDynReport(int32_t ua, const TSurvey& survey, int32_t report);
    bool LoginExist(const std::string& login, int32_t& accountID);
    std::unique_ptr<TUserAccount> NewUserAccount(const std::string& login, int32_t rootAccount, int32_t accountType);
    void UpdateUserAccount(const TUserAccount& account);
    void DeleteUserAccount(int32_t ua);
    void SetLockAccount(int32_t ua, bool lock);
    std::unique_ptr<TUserAccount> GetUserInformation(int32_t ua);
    std::unique_ptr<TSSOWebServiceCollec> GetSSOWebServices();
    std::unique_ptr<TEmailBounceCollection> GetBounceEmails(int32_t ua, int32_t survey, int32_t senderAddressBook,
                                                            int32_t lastID, int32_t maxID);
    void DeleteBounceEmails(int32_t ua, int32_t survey, const std::vector<int32_t>& ids);
    void GetBounceEmailNBAndIDs(int32_t ua, int32_t survey, int32_t senderAddressBook, int32_t& count,
                                int32_t& minID, int32_t& maxID);
    void SetHardBounceEmail(int32_t ua, int32_t survey, const std::vector<int32_t>& campaignIDs,
                            const std::vector<int32_t>& statusIDs, const std::string& emails);
    void SetSoftBounceEmail(int32_t ua, int32_t survey, const std::vector<int32_t>& campaignIDs,
                            const std::vector<int32_t>& statusIDs, const std::string& emails);
    std::string GetBounceCountAndCampaigns(int32_t ua, int32_t survey, int32_t senderAddressBook);
    int32_t GetFirstIDLogReportVisitor(int32_t ua, int32_t survey);
    int32_t GetLastIDLogReportVisitor(int32_t ua, int32_t survey);
    int32_t GetCountReportVisitor(int32_t ua, int32_t survey);
    void PostLogReportVisitor(int32_t ua, int32_t survey, const TLogReportVisitorCollection& log);
    std::unique_ptr<TLogReportVisitorCollection> GetLogReportVisitor(int32_t ua, int32_t survey, int32_t lastID);
    std::unique_ptr<TLogReportVisitorCollection> GetReportVisitor(int32_t ua, int32_t survey, int32_t lastID);
    void CheckGroupRights(TGroupRights& rights);
    int32_t GetEmailCredit(int32_t ua);
    bool VerifySurveyHash(int32_t ua, int32_t survey, const std::string& hash);
    bool VerifyCampaignHash(int32_t ua, int32_t survey, int32_t campaign, const std::string& hash);
    void GetSurveyInfos(int32_t ua, int32_t survey, TSurveyInfos& infos);
    int32_t GetMaxConnexions();
    bool CheckIncoherencyInDB();
    void ReadUserAccountIDs(std::vector<int32_t>& ids);
    std::unique_ptr<TStringList> GetUserAccountLinkedUAIds(int32_t ua);
    std::string GetBaseURL();
    void HasWindowsSecureConfigured(bool& canUseWinAuth, bool& canUseDashWinAuth);
    void PostBlocUploadedFileHeader(int32_t ua, int32_t survey, std::string& serialized, std::string& hash);
    void PostBlocUploadedFile(int32_t ua, int32_t survey, std::string& hash, TBytes& block, int32_t key);
    TBytes GetUploadedFile(int32_t ua, int32_t survey, int32_t campaign, int32_t statusID, int32_t questionItem,
                           int32_t offset, int32_t length, std::string& fuSerialized);
    std::string updateUploadedFileCollec(int32_t ua, int32_t survey, const std::string& serialized);
    TBytes getFileCollec(int32_t ua, int32_t survey, const std::string& serialized);
    bool HasAntiviralScanConfigured();
    bool BlockInfectedFiles();
    bool CanForceConnection();
    std::string GetUserAdressBook(int32_t ua);
    void PostUserAdressBook(int32_t ua, const TAdressBook& addressBook);
    bool ExistsSurvey(int32_t ua, int32_t survey);
    std::string GetDashBoardURL(int32_t ua, int32_t survey, int32_t dashboard, int32_t page, bool secureReport,
                                const std::string& ssoName, const std::string& useThisURLAsBaseURL);
    std::string GetInformationsForMessageRestrictionDB(int32_t ua);
    bool ExistInSurveyMapping(int32_t ua, int32_t survey);
    // "NO_REPORT_CSS_ON_SERVER" when the call fails with anything but a session error.
    std::string GetReportCSS();
    std::string GetDownloadStarsResources(const std::string& dirName);
    std::string GetDownloadSelect2Resources(const std::string& dirName);
    std::string GetDownloadFontsResources(const std::string& dirName);
    std::string GetStarsResources();
    std::string GetSelect2Resources();
    std::string GetFontResource();
    // list may be null.
    void UpdateSurveyMapping(const TSurveyMapping& mapping, const TStringList* list);
    void SetSurveyMapping(const TSurveyMapping& mapping);
    std::unique_ptr<TQuestionCollec> GetQuestionCollec(int32_t ua, int32_t survey);
    // TSurveyMapping objects keyed by their ids.
    std::unique_ptr<TObjectCollection> GetSurveyMapping(int32_t ua);
    void DeleteSurveyMapping(int32_t mappingID);
    int32_t NewSurveyMappingID();
    std::unique_ptr<TMiniUserAccountWithSurveysNameCollection> GetMiniUserAccountWithSurveysNameCollection();
    void LoadJSResources(std::string& jqCloud, std::string& jquery);
    void AddOrUpdateSharedUser(int32_t ua, int32_t survey, int32_t sharedAccount, int32_t right);
    void DeleteSharedUser(int32_t ua, int32_t survey, int32_t sharedAccount);
    void LockSurvey(int32_t ua, int32_t survey, int32_t locker);
    void UnlockSurvey(int32_t ua, int32_t survey);
    bool CanUserOpenSurveyWithRight(int32_t surveyAccount, int32_t survey, int32_t accountToCheck, int32_t right);
    std::unique_ptr<TShareLockRecord> GetLockedInformationsForSurvey(int32_t ua, int32_t survey);
    std::unique_ptr<TShareHistoryList> GetModificationHistoryForSurvey(int32_t ua, int32_t survey);
    std::unique_ptr<TSharedUserAccountList> GetSharedUsersForSurvey(int32_t ua, int32_t survey);
    std::unique_ptr<TSharedUserAccountList> GetAllUserAccountToShare();
    std::unique_ptr<TSharedSurveyHeaderCollection> GetSharedSurveyHeaders(int32_t ua);
    std::unique_ptr<TUserAccount> GetSharedUserAccount(int32_t ua);
    // TSurveyHeader objects keyed by their ids.
    std::unique_ptr<TObjectCollection> GetUpdatedSurveyHeaders(int32_t ua);
    std::string GetServerParams();
    int32_t SendPasswordRecoveryEmail(const std::string& login, int32_t modificationType, int32_t& lockMinutesRemaining);
    bool RefreshUserAgentsFields(int32_t ua, int32_t survey);
    int32_t SendPasswordInitEmailRespondents(const TStringList& ids, int32_t& realProcessRespondent,
                                             const std::string& language, const std::string& fileName);

    void mDealWithTCMExceptions(TCMException& e);
    void mDealWithOtherExceptions(const std::exception& e);

    // The address the service is currently bound to (ServerURL or its https form).
    const std::string& BoundURL() const;

    std::shared_ptr<TKivoHTTPRIO> RemoteObject;
    std::string ServerURL;
    std::unique_ptr<TTransNumBackUp> TransNumBackUp;
    std::unique_ptr<TSecure> Secure;
    std::string Login, Password; // never logged
    std::string HashedLogin;
    std::unique_ptr<TSSOWebService> SSOWebService;
    int NbTries = 0;
    bool Retry = false;
    // Whether some try of the last call run by RunCall may have been carried out by the server:
    // a try whose reply was lost, cut or could not be verified, or whose reply was taken but
    // failed after it. Tries that the server refused in its reply (a SOAP fault, an error number
    // in the header) leave it false.
    bool CallMayHaveTakenEffect = false;
    std::string LastErrorMessage;
    TRetryCallback RetryCallback;
    std::string SSOCookieName, SSOCookieValue;
    std::shared_ptr<IJaxelServer_5_13> Service;
};

// Whether the bodies of an operation carry a password, so that they are logged by name only.
bool OperationCarriesPassword(std::string_view methodName);

} // namespace oxbrow
