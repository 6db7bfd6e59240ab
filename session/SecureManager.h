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
class TSSOWebService;
class TCMException;
class TUserAccount;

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
    // session first moves to the https form of its address.
    void AfterExecute(const std::string& methodName, TStream& response);

    // Raises the exception of the header's error number; otherwise backs up the transaction number.
    void CheckServerError();

    // The retry frame: resets the tries, then runs the call (with a fresh call hash first when
    // hashed is true) and CheckServerError until the call succeeds or the policy gives up, in
    // which case the last error is raised again.
    void RunCall(const std::function<void()>& call, bool hashed = true);

    // The login (operation GetUserAccount; no call hash): sets HashedLogin, the account id and the
    // first transaction number, and returns the account's text form, empty when the server sent
    // none. A locked account is logged in again with the transaction number backed up for it.
    struct TLoginOutcome {
        bool MaxConnexionsReached = false;
        bool TypeAllowed = true;
        bool ConnectionForced = false;
        bool Connected = false;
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
    std::string LastErrorMessage;
    TRetryCallback RetryCallback;
    std::string SSOCookieName, SSOCookieValue;
    std::shared_ptr<IJaxelServer_5_13> Service;
};

// Whether the bodies of an operation carry a password, so that they are logged by name only.
bool OperationCarriesPassword(std::string_view methodName);

} // namespace oxbrow
