/*
 * Answers server calls with fixed or simply derived results, so that windows can be tested without
 * a connection. Most operations pass through Run before they produce their result, which lets a
 * test place an exception or a side effect at the next such call. The call counter and the
 * recorded values are public, for the test to read afterwards.
 */
#pragma once
// Connection operations for tests of the windows that call the server: each operation counts its
// call and runs (once) a body the test gives, e.g. one that raises.
#include <functional>
#include <memory>
#include <string>

#include "Client/windows/ConnectionForm.h"
#include "respondents/UserAccount.h"
#include "session/SingleSignOn.h"
#include "session/WebResources.h"
#include "survey/Survey.h"

namespace oxbrow::test {

// Operations that run a given body (the base address by default) and count the calls.
class TFakeOperations : public IConnectionOperations {
public:
    bool DownloadLiveUpdate(int32_t, const std::string&, const std::string&, const std::string&, int32_t,
                            TBytes& bytes) override {
        // Run comes before the result is set, so when the body raises, the caller's bytes stay as
        // they were.
        Run();
        bytes = {1, 2, 3};
        return true;
    }
    TConnectionLogin LoginWithLinkedAccounts(const std::string& login, const std::string& password,
                                             const std::string&, const TSSOWebService*, bool,
                                             const std::vector<int32_t>&) override {
        Run();
        TConnectionLogin result;
        result.Account = std::make_unique<TUserAccount>();
        // The login comes back changed, so a test can tell the returned account from the typed
        // text: "ann" gives "ann!". An incorrect password raises nothing; only LoginComplete turns
        // false, and the account is still there.
        result.Account->Settings.L = login + "!";
        result.LoginComplete = password == "pw";
        return result;
    }
    void ReleaseUserAccount() override { Run(); }
    int32_t SynchronizeRespondents(int32_t, int32_t position, TAdressBook&) override {
        Run();
        // The new position depends on the one passed in: 10 gives 15. The status call further down
        // adds 1 instead, so the two results can be told apart.
        return position + 5;
    }
    std::unique_ptr<TSurvey> GetSurveyWithImagesDocumentsAndCampaigns(int32_t, int32_t, const std::vector<int32_t>&,
                                                                      const std::string&) override {
        Run();
        return nullptr;
    }
    void PostAllRespondentStatusLogs(int32_t, TSurvey&, bool flag, bool) override {
        Run();
        // Set only after Run returns, so a body that raises leaves the earlier value in place.
        postedWithFlag = flag;
    }
    int32_t SynchronizeRespondentStatuses(int32_t, int32_t position, const std::vector<int32_t>&, TAdressBook&,
                                          TSurvey&) override {
        Run();
        return position + 1;
    }
    void GetUsersInformation(TObjectCollection&) override { Run(); }
    std::string GetBaseURL() override {
        Run();
        return "https://server/";
    }
    void LoadAddressBook(TUserAccount&) override { Run(); }
    std::unique_ptr<TStringList> ResourceHashList(int kind) override {
        Run();
        return std::make_unique<TStringList>(TStringList{"kind", std::to_string(kind)});
    }
    std::unique_ptr<TFileCollec> DownloadResources(int, const std::string&) override {
        Run();
        return std::make_unique<TFileCollec>();
    }
    int32_t SendPasswordRecoveryEmail(const std::string&, int32_t, int32_t& lockMinutes) override {
        Run();
        lockMinutes = 9;
        return 3;
    }
    std::string GetServerParams() override {
        Run();
        return "params";
    }
    // This operation and the next two neither count nor run the body. UpdateUserAccount counts but
    // leaves a waiting body for a later call.
    void SetSSOCookie(const std::string& name, const std::string& value) override { cookie = name + "=" + value; }
    std::unique_ptr<TSSOWebServiceCollec> GetSSOWebServices() override { return nullptr; }
    void ReadUserAccountIDs(std::vector<int32_t>& ids) override { ids.clear(); }
    void UpdateUserAccount(const TUserAccount&) override { ++calls; }

    void Run() {
        ++calls;
        if (body) {
            // The body is moved out and the member cleared before the call. A body that raises is
            // therefore already dropped, one that calls another operation does not start itself
            // again, and one that sets a new body does not have it erased.
            auto once = std::move(body);
            body = nullptr;
            once();
        }
    }

    std::function<void()> body; // runs (and is dropped) at the next call
    int calls = 0;
    bool postedWithFlag = false;
    std::string cookie;
};

} // namespace oxbrow::test
