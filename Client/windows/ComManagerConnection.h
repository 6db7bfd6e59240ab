/*
 * Adapts the synchronisation manager to the interface through which the connection window reaches
 * the server. The window depends on that interface alone, so another implementation can stand in
 * for this one.
 */
#pragma once
// The connection window's operations on the program's synchronisation manager.
#include "Client/windows/ConnectionForm.h"

namespace oxbrow {

// A forward declaration is enough because only a reference is held here; the source file includes
// the full class.
class TComManager;

// Holds no data besides the reference, so two connections on one manager share its state,
// including the cookie set through SetSSOCookie.
class TComManagerConnection : public IConnectionOperations {
public:
    explicit TComManagerConnection(TComManager& manager) : manager_(manager) {}

    bool DownloadLiveUpdate(int32_t kind, const std::string& language, const std::string& version,
                            const std::string& hash, int32_t blockSize, TBytes& bytes) override;
    TConnectionLogin LoginWithLinkedAccounts(const std::string& login, const std::string& password,
                                             const std::string& serverURL, const TSSOWebService* service, bool force,
                                             const std::vector<int32_t>& linkedKinds) override;
    void ReleaseUserAccount() override;
    int32_t SynchronizeRespondents(int32_t rootAccount, int32_t position, TAdressBook& book) override;
    std::unique_ptr<TSurvey> GetSurveyWithImagesDocumentsAndCampaigns(int32_t rootAccount, int32_t survey,
                                                                      const std::vector<int32_t>& campaignIDs,
                                                                      const std::string& folder) override;
    void PostAllRespondentStatusLogs(int32_t rootAccount, TSurvey& survey, bool flag, bool value) override;
    int32_t SynchronizeRespondentStatuses(int32_t rootAccount, int32_t position,
                                          const std::vector<int32_t>& campaignIDs, TAdressBook& book,
                                          TSurvey& survey) override;
    void GetUsersInformation(TObjectCollection& accounts) override;
    std::string GetBaseURL() override;
    void LoadAddressBook(TUserAccount& account) override;
    // Gives an empty list for an unknown kind, where DownloadResources gives null.
    std::unique_ptr<TStringList> ResourceHashList(int kind) override;
    std::unique_ptr<TFileCollec> DownloadResources(int kind, const std::string& bundle) override;
    int32_t SendPasswordRecoveryEmail(const std::string& login, int32_t value, int32_t& lockMinutes) override;
    std::string GetServerParams() override;
    void SetSSOCookie(const std::string& name, const std::string& value) override;
    std::unique_ptr<TSSOWebServiceCollec> GetSSOWebServices() override;
    void ReadUserAccountIDs(std::vector<int32_t>& ids) override;
    void UpdateUserAccount(const TUserAccount& account) override;

    // Hands out the same manager that the operations use, so changes made through it affect later
    // calls here.
    TComManager& Manager() { return manager_; }

private:
    // Not owned: the manager must outlive this object. As a reference it cannot be pointed at
    // another manager later.
    TComManager& manager_;
};

} // namespace oxbrow
