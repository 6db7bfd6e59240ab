/*
 * Carries out the connection window's operations by calling the synchronisation manager, which
 * does the actual work. Where the two sides differ in shape, the call is translated here: numeric
 * campaign IDs become texts, the login outcome is copied into the window's own result type, and a
 * resource kind selects one of several manager methods. No state is kept in this class; even the
 * single sign-on cookie is stored in the manager. Nothing is caught, so an exception from the
 * manager reaches the caller.
 */
#include "Client/windows/ComManagerConnection.h"

#include "Commun/LogUtil.h"
#include "respondents/UserAccount.h"
#include "session/ComManager.h"
#include "session/SingleSignOn.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

// Keeps order and duplicates: {12, 7, 12} becomes "12", "7", "12", and no IDs give an empty list.
TStringList IDTexts(const std::vector<int32_t>& ids) {
    TStringList texts;
    for (int32_t id : ids)
        texts.push_back(std::to_string(id));
    return texts;
}

} // namespace

bool TComManagerConnection::DownloadLiveUpdate(int32_t kind, const std::string& language, const std::string& version,
                                               const std::string& hash, int32_t blockSize, TBytes& bytes) {
    return manager_.DownloadLiveUpdate(kind, language, version, hash, blockSize, bytes);
}

// The manager takes the same values in another order, with the service before the server address
// and the linked kinds before the force flag. Mind this when changing either signature.
TConnectionLogin TComManagerConnection::LoginWithLinkedAccounts(const std::string& login, const std::string& password,
                                                                const std::string& serverURL,
                                                                const TSSOWebService* service, bool force,
                                                                const std::vector<int32_t>& linkedKinds) {
    TSOAPSecureManager::TLoginOutcome outcome;
    TConnectionLogin result;
    result.Account =
        manager_.LoginWithLinkedAccounts(login, password, outcome, linkedKinds, force, service, serverURL);
    // The outcome is filled by the call above, so it can only be read from here on. These flags
    // are copied whether or not an account came back.
    result.LoginComplete = outcome.Connected;
    result.CollectorAccount = outcome.TypeAllowed;
    result.Forced = outcome.ConnectionForced;
    result.MaxConnexionsReached = outcome.MaxConnexionsReached;
    // The failure is passed on only when there is no account; with one, NotAnswered keeps its
    // initial value.
    if (!result.Account)
        result.NotAnswered = outcome.Failure;
    return result;
}

void TComManagerConnection::ReleaseUserAccount() { manager_.ReleaseUserAccount(); }

int32_t TComManagerConnection::SynchronizeRespondents(int32_t rootAccount, int32_t position, TAdressBook& book) {
    return manager_.SynchronizeRespondents(rootAccount, position, book);
}

std::unique_ptr<TSurvey> TComManagerConnection::GetSurveyWithImagesDocumentsAndCampaigns(
    int32_t rootAccount, int32_t survey, const std::vector<int32_t>& campaignIDs, const std::string& folder) {
    // The manager gets a pointer to this local list, which lives until the call has returned.
    // Without campaigns it points to an empty list and is not null.
    const TStringList ids = IDTexts(campaignIDs);
    return manager_.GetSurveyWithImagesDocumentsAndCampaigns(rootAccount, survey, &ids, folder);
}

void TComManagerConnection::PostAllRespondentStatusLogs(int32_t rootAccount, TSurvey& survey, bool flag, bool value) {
    manager_.PostAllRespondentStatusLogs(rootAccount, survey, flag, value);
}

// The interface hands over an address book, but it is not passed on: the manager gets null as its
// fourth argument.
int32_t TComManagerConnection::SynchronizeRespondentStatuses(int32_t rootAccount, int32_t position,
                                                             const std::vector<int32_t>& campaignIDs, TAdressBook&,
                                                             TSurvey& survey) {
    const TStringList ids = IDTexts(campaignIDs);
    return manager_.SynchronizeRespondentStatuses(rootAccount, position, &ids, nullptr, survey);
}

void TComManagerConnection::GetUsersInformation(TObjectCollection& accounts) { manager_.GetUsersInformation(accounts); }

std::string TComManagerConnection::GetBaseURL() { return manager_.GetBaseURL(); }

void TComManagerConnection::LoadAddressBook(TUserAccount& account) { manager_.LoadAddressBook(account); }

// The kinds must match those of DownloadResources: 1 fonts, 2 stars, 3 Select2. A new kind needs a
// case in both. An unknown one gives an empty list here, so the caller can go through the result
// without a null check.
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

// Unlike ResourceHashList, an unknown kind gives null, which the caller has to tell apart from a
// collection.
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

// The value is registered as a log secret before the manager holds it, so no later call can use it
// unregistered. An empty value is still stored, replacing the earlier cookie, but is not
// registered.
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
