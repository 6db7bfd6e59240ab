#include "Client/windows/ComManagerConnection.h"

#include "Commun/LogUtil.h"
#include "respondents/UserAccount.h"
#include "session/ComManager.h"
#include "session/SingleSignOn.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

[[noreturn]] void NotAvailable(const char* operation) {
    throw Exception(std::string(operation) + " is not available in this version");
}

} // namespace

bool TComManagerConnection::DownloadLiveUpdate(int32_t, const std::string&, const std::string&, const std::string&,
                                               int32_t, TBytes& bytes) {
    bytes.clear();
    NotAvailable("The live update");
}

TConnectionLogin TComManagerConnection::LoginWithLinkedAccounts(const std::string& login, const std::string& password,
                                                                const std::string& serverURL,
                                                                const TSSOWebService* service, bool force,
                                                                const std::vector<int32_t>& linkedKinds) {
    TSOAPSecureManager::TLoginOutcome outcome;
    TConnectionLogin result;
    result.Account = manager_.LoginWithSSO(login, password, outcome, linkedKinds, force, service, serverURL);
    result.LoginComplete = outcome.Connected;
    result.CollectorAccount = outcome.TypeAllowed;
    result.Forced = outcome.ConnectionForced;
    result.MaxConnexionsReached = outcome.MaxConnexionsReached;
    return result;
}

void TComManagerConnection::ReleaseUserAccount() { manager_.ReleaseUserAccount(); }

int32_t TComManagerConnection::SynchronizeRespondents(int32_t, int32_t, TAdressBook&) {
    NotAvailable("The address book synchronisation");
}

std::unique_ptr<TSurvey> TComManagerConnection::GetSurveyWithImagesDocumentsAndCampaigns(int32_t, int32_t,
                                                                                         const std::vector<int32_t>&,
                                                                                         const std::string&) {
    NotAvailable("The survey download");
}

void TComManagerConnection::PostAllRespondentStatusLogs(int32_t, TSurvey&, bool, bool) {
    NotAvailable("The answer upload");
}

int32_t TComManagerConnection::SynchronizeRespondentStatuses(int32_t, int32_t, const std::vector<int32_t>&,
                                                             TAdressBook&, TSurvey&) {
    NotAvailable("The status synchronisation");
}

void TComManagerConnection::GetUsersInformation(TObjectCollection&) { NotAvailable("The shared address books"); }

std::string TComManagerConnection::GetBaseURL() { return manager_.GetBaseURL(); }

void TComManagerConnection::LoadAddressBook(TUserAccount&) { NotAvailable("The address book download"); }

std::unique_ptr<TStringList> TComManagerConnection::ResourceHashList(int kind) {
    switch (kind) {
    case 1:
        return manager_.GetFontResource();
    case 2:
        return manager_.GetStarsResources();
    case 3:
        return manager_.GetSelect2Resources();
    default:
        return std::make_unique<TStringList>();
    }
}

std::unique_ptr<TFileCollec> TComManagerConnection::DownloadResources(int kind, const std::string& bundle) {
    switch (kind) {
    case 1:
        return manager_.GetDownloadFontsResources(bundle);
    case 2:
        return manager_.GetDownloadStarsResources(bundle);
    case 3:
        return manager_.GetDownloadSelect2Resources(bundle);
    default:
        return nullptr;
    }
}

int32_t TComManagerConnection::SendPasswordRecoveryEmail(const std::string& login, int32_t value,
                                                         int32_t& lockMinutes) {
    return manager_.SendPasswordRecoveryEmail(login, value, lockMinutes);
}

std::string TComManagerConnection::GetServerParams() { return manager_.GetServerParams(); }

void TComManagerConnection::SetSSOCookie(const std::string& name, const std::string& value) {
    if (!value.empty())
        AddLogSecret(value);
    manager_.SSOCookieName = name;
    manager_.SSOCookieValue = value;
}

std::unique_ptr<TSSOWebServiceCollec> TComManagerConnection::GetSSOWebServices() {
    return manager_.GetSSOWebServices();
}

void TComManagerConnection::ReadUserAccountIDs(std::vector<int32_t>& ids) { manager_.ReadUserAccountIDs(ids); }

void TComManagerConnection::UpdateUserAccount(const TUserAccount& account) { manager_.UpdateUserAccount(account); }

} // namespace oxbrow
