#include "session/SecureManager.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

#include "Commun/Digests.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectForms.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringCoding.h"
#include "Commun/Stream.h"
#include "Commun/StreamErrors.h"
#include "Commun/StringList.h"
#include "respondents/UserAccount.h"
#include "session/SessionExceptions.h"
#include "session/ServiceOperations.h"
#include "session/SingleSignOn.h"
#include "session/SoapEnvelope.h"
#include "session/SoapTransport.h"
#include "session/UserFailureText.h"

namespace oxbrow {

namespace {

std::string StreamText(TStream& stream) {
    stream.SetPosition(0);
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    if (!text.empty())
        stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    stream.SetPosition(0);
    return text;
}

// The fault string of a reply that is a SOAP fault, with its line breaks and other control
// characters as blanks; nothing for any other reply.
std::optional<std::string> FaultStringOf(const std::string& methodName, TStream& response) {
    const TServiceOperation* operation = FindServiceOperation(methodName);
    if (operation == nullptr)
        return std::nullopt;
    const std::string body = StreamText(response);
    try {
        ReadSoapReply(*operation, body);
    } catch (const ERemotableException& fault) {
        std::string reason = fault.what();
        for (char& c : reason)
            if (static_cast<unsigned char>(c) < 32)
                c = ' ';
        return reason;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void Trace(std::string_view message) { TLogUtil::Log(TLogLevel::Trace, message); }

// A reply in which the server refused the request: a SOAP fault, also one signed with another
// key. The server carried nothing out.
bool IsRefusalReply(const std::exception& e) {
    return dynamic_cast<const ERemotableException*>(&e) != nullptr ||
           dynamic_cast<const TCMSignatureRefused*>(&e) != nullptr;
}
bool Tracing() {
    return TLogUtil::IsEnabled(TLogLevel::Trace);
}

} // namespace

bool OperationCarriesPassword(std::string_view methodName) {
    // Every operation whose request or reply holds an account in text form (tag P), nested ones
    // included.
    static constexpr std::array<std::string_view, 7> names = {
        "GetUserAccount",       "PostUserAccount", "UpdateUserAccount",    "GetUserInformation",
        "NewUserAccount",       "GetSharedUserAccount", "GetLinkedUserAccounts"};
    for (std::string_view name : names)
        if (name == methodName)
            return true;
    return false;
}

// ---- TTransNumBackUp

TTransNumBackUp::TTransNumBackUp(std::string fileName, std::string section)
    : TIniFile(std::move(fileName)), section_(std::move(section)) {}

namespace {

// The numbers of a session wait in a small file beside the ini file ("id=number" lines), replaced
// whole at each call and never synced: a program stopped in the middle of a synchronisation keeps
// its last number (the next login of a locked account needs it), and the ini file is not written
// and synced at every call of the session. The ini file takes them, with one sync, when the
// session's manager ends; only a machine that loses its power before that can lose the file, and
// the ini file's own number then stands.
std::string PendingTransNumPath(const std::string& ini) { return ini + ".transnum"; }

std::map<int32_t, int32_t> ReadPendingTransNums(const std::string& path) {
    std::map<int32_t, int32_t> numbers;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equal = line.find('=');
        int32_t id = 0, number = 0;
        if (equal != std::string::npos && TryStrToInt(line.substr(0, equal), id) &&
            TryStrToInt(line.substr(equal + 1), number))
            numbers[id] = number;
    }
    return numbers;
}

// The waiting numbers go into the ini file, which is written once; the waiting file goes.
void StorePendingTransNums(TTransNumBackUp& backup) {
    const std::string path = PendingTransNumPath(backup.FileName());
    const std::map<int32_t, int32_t> pending = ReadPendingTransNums(path);
    if (pending.empty())
        return;
    for (const auto& [id, number] : pending)
        if (backup.ReadInteger(backup.Section(), std::to_string(id), 0) != number)
            backup.WriteString(backup.Section(), std::to_string(id), IntToStr(number));
    std::remove(path.c_str());
}

} // namespace

int32_t TTransNumBackUp::ReadTransNum(int32_t id) {
    const std::map<int32_t, int32_t> pending = ReadPendingTransNums(PendingTransNumPath(FileName()));
    if (const auto found = pending.find(id); found != pending.end())
        return found->second;
    return ReadInteger(section_, std::to_string(id), 0);
}

void TTransNumBackUp::WriteTransNum(int32_t id, int32_t number) {
    const std::string path = PendingTransNumPath(FileName());
    std::map<int32_t, int32_t> pending = ReadPendingTransNums(path);
    pending[id] = number;
    std::string text;
    for (const auto& [key, value] : pending)
        text += IntToStr(key) + "=" + IntToStr(value) + "\n";
    WriteWholeFile(path, text.data(), static_cast<int64_t>(text.size()), TCommitSync::csNone);
}

// ---- TKivoHTTPRIO

TKivoHTTPRIO::TKivoHTTPRIO(std::unique_ptr<IHttpPort> port) : THTTPRIO(std::move(port)) {}

void TKivoHTTPRIO::DoBeforeExecute(const std::string& methodName, TStream& request) {
    if (!OnBeforeExecute)
        return;
    std::string text = LinesText(SplitLines(StreamText(request)));
    OnBeforeExecute(methodName, text);
    const std::string rewritten = LinesText(SplitLines(text));
    request.SetSize(0);
    request.SetPosition(0);
    if (!rewritten.empty())
        request.WriteBuffer(rewritten.data(), static_cast<int64_t>(rewritten.size()));
    request.SetPosition(0);
}

// ---- TSOAPSecureManager

TSOAPSecureManager::TSOAPSecureManager(std::string serverURL, TRetryCallback retryCallback,
                                       std::string backupSection, std::string configFile,
                                       std::unique_ptr<IHttpPort> port)
    : ServerURL(std::move(serverURL)), RetryCallback(std::move(retryCallback)) {
    TransNumBackUp = std::make_unique<TTransNumBackUp>(std::move(configFile), std::move(backupSection));
    Secure = std::make_unique<TSecure>();
    RemoteObject = std::make_shared<TKivoHTTPRIO>(std::move(port));
    RemoteObject->OnBeforeExecute = [this](const std::string& name, std::string& request) {
        BeforeExecute(name, request);
    };
    RemoteObject->OnAfterExecute = [this](const std::string& name, TStream& response) {
        AfterExecute(name, response);
    };
    Service = GetIJaxelServer_5_13(false, ServerURL, RemoteObject);
}

TSOAPSecureManager::~TSOAPSecureManager() {
    try {
        StorePendingTransNums(*TransNumBackUp);
    } catch (const std::exception& e) {
        TLogUtil::Log(TLogLevel::Error, std::string("The transaction number was not stored: ") + e.what());
    }
    // The handlers refer to this object; the remote object may outlive it through Service holders.
    RemoteObject->OnBeforeExecute = nullptr;
    RemoteObject->OnAfterExecute = nullptr;
}

const std::string& TSOAPSecureManager::BoundURL() const { return RemoteObject->URL(); }

void TSOAPSecureManager::ComputeCallHash() {
    const std::string hex = MD5HexOfTextAndNumbers(Secure->IDUserAccount, Secure->TransNum, HashedLogin);
    Secure->Hash.assign(hex.begin(), hex.end());
}

void TSOAPSecureManager::BeforeExecute(const std::string& methodName, std::string& request) {
    // After a single sign-on every call carries the session's cookie.
    THTTPReqResp& transport = RemoteObject->HTTPWebNode();
    if (!SSOCookieName.empty()) {
        AddLogSecret(SSOCookieValue);
        transport.Cookie = SSOCookieName + "=" + SSOCookieValue;
    } else {
        transport.Cookie.clear();
    }
    const int64_t length = static_cast<int64_t>(request.size());
    if (NbTries % 2 == 0)
        transport.MaxSinglePostSize = static_cast<int>(3 * length);
    else
        transport.MaxSinglePostSize = 32768;
    Trace("BeforeExecute : " + methodName + "; NbTries : " + std::to_string(NbTries) +
          ", MaxSinglePostSize : " + std::to_string(transport.MaxSinglePostSize) +
          "; SOAPRequest size : " + std::to_string(2 * length) +
          "; TransNum : " + std::to_string(Secure->TransNum));
    if (!Tracing()) {
        // The request is not copied for a log that would drop it.
    } else if (OperationCarriesPassword(methodName)) {
        Trace(methodName + " should not be logged");
    } else {
        Trace("----[ SEND REQUEST TO SERVER ]----");
        Trace("Request before processing :");
        // Only the envelope's form: its texts and binary values carry passwords, keys, answers
        // and address books.
        Trace(SoapTraceText(request));
    }
}

void TSOAPSecureManager::AfterExecute(const std::string& methodName, TStream& response) {
    if (!Tracing()) {
        // The reply is not copied for a log that would drop it.
    } else if (OperationCarriesPassword(methodName)) {
        Trace(methodName + " should not be logged");
    } else {
        Trace("----[ RECEIVED REQUEST FROM SERVER ]----");
        Trace("Request before processing :");
        Trace(SoapTraceText(StreamText(response)));
    }
    const std::string replySignature = RemoteObject->HTTPWebNode().ReplySignature();
    const bool matches = ReplySignatureMatches(response, replySignature);
    response.SetPosition(0);
    if (matches)
        return;
    // A server that refuses the request's signature answers with a fault signed with its own key,
    // which ours does not verify either; https would change nothing, as the same key signs there.
    // The fault's text (the server's reason) is only reported, never used as a reply.
    if (!replySignature.empty()) {
        if (std::optional<std::string> reason = FaultStringOf(methodName, response))
            throw TCMSignatureRefused(SignatureRefusedMessage + *reason);
    }
    if (!AddressIsHttps(ServerURL)) {
        // Moving the remote object to the https address is what binding the interface again on the
        // same object does; the interface object stays the one whose call is running.
        RemoteObject->SetURL(HttpsFormOfAddress(ServerURL));
    }
    throw TCMBadHashException(ModifiedRequestMessage);
}

void TSOAPSecureManager::CheckServerError() {
    switch (Secure->ErrorNo) {
    case 1: throw TCMLockedAccount("UserAccount Locked");
    case 3: throw TCMAdminLockedAccount("UserAccount Locked by Administrator");
    case 5: throw TCMNotAllowedUAType("UserAccount not allowed");
    case 6: throw TCMUserAccountDeleted("UserAccount deleted");
    case 9: throw TCMExpiredAccount("UserAccount expired");
    case 10: throw TCMMaxConnexionsReached("Max connexions reached");
    case 12: throw TCMBadHashException("SOAP request was modified between client and server.");
    case 14: throw UnlockedFromSruveyException("Survey has been unlocked");
    case 15: throw NotRealUserException("Invalide user");
    default: TransNumBackUp->WriteTransNum(Secure->IDUserAccount, Secure->TransNum);
    }
}

void TSOAPSecureManager::mDealWithTCMExceptions(TCMException& e) {
    e.SetMessage(LastErrorMessage + "\n\r" + e.Message());
    Trace("mDealWithTCMExceptions - Exception : " + e.Message());
    Retry = std::string_view(e.ClassName()) == "TCMBadHashException" && NbTries <= 2;
}

void TSOAPSecureManager::mDealWithOtherExceptions(const std::exception& e) {
    if (dynamic_cast<const UnlockedFromSruveyException*>(&e)) {
        Retry = false;
        return;
    }
    // A file of the client's that cannot be written or read is no failure of the connection:
    // another try would not mend it, and the user is not asked about the server.
    if (IsLocalFileFailure(e)) {
        LastErrorMessage = e.what();
        Retry = false;
        return;
    }
    LastErrorMessage = e.what();
    Trace("mDealWithOtherExceptions - Exception : " + LastErrorMessage);
    // The user is asked with the failure as met (in the interface language); its own text is traced.
    if (NbTries % 2 == 0 && RetryCallback)
        Retry = RetryCallback(UserFailureText(e));
    else
        Retry = NbTries < 3 || static_cast<bool>(RetryCallback);
}

bool TSOAPSecureManager::RunCall(const std::function<void()>& call, THashMode hash, bool endsQuietly,
                                 const std::function<void()>& readInFrame, bool checked, bool resend) {
    if (hash == hmOnce)
        ComputeCallHash();
    // Every try of a call hashed once sends the same hash and the same transaction number, also
    // after a reply whose header replaced them.
    const int32_t transNum = Secure->TransNum;
    const std::u16string callHash = Secure->Hash;
    NbTries = 0;
    Retry = true;
    LastErrorMessage.clear();
    CallMayHaveTakenEffect = false;
    while (Retry) {
        ++NbTries;
        // Where the try failed: before a reply was read (its outcome unknown unless the reply was
        // the server's refusal), in the header's error number (refused), or after (carried out).
        enum { tsSent, tsReplied, tsChecked } stage = tsSent;
        try {
            if (hash == hmOnce) {
                Secure->TransNum = transNum;
                Secure->Hash = callHash;
            } else if (hash == hmEveryTry) {
                ComputeCallHash();
            }
            call();
            stage = tsReplied;
            if (checked)
                CheckServerError();
            stage = tsChecked;
            if (readInFrame)
                readInFrame();
            Retry = false;
        } catch (const std::exception& failure) {
            if (stage == tsChecked || (stage == tsSent && !IsRefusalReply(failure)))
                CallMayHaveTakenEffect = true;
            // The exception goes on to the handlers below.
            try {
                throw;
            } catch (TCMException& e) {
                mDealWithTCMExceptions(e);
                if (!resend)
                    Retry = false;
                if (!Retry)
                    throw;
            } catch (const std::exception& e) {
                mDealWithOtherExceptions(e); // on the first try it never asks the user
                if (!resend)
                    Retry = false;
                if (!Retry) {
                    if (endsQuietly)
                        return false;
                    throw;
                }
            }
        }
    }
    return true;
}

std::string TSOAPSecureManager::LoginAccountText(const std::string& login, const std::string& password,
                                                 TLoginOutcome& outcome, const std::vector<int32_t>& allowedTypes,
                                                 bool forceConnection, const std::string& selectedWS,
                                                 const std::string& connectURL) {
    // The password, as typed and as coded for the wire, never reaches a log line.
    AddLogSecret(password);
    AddLogSecret(Trim(password));
    AddLogSecret(EncodeTextSafe(password));
    AddLogSecret(EncodeTextSafe(Trim(password)));
    outcome.MaxConnexionsReached = false;
    outcome.TypeAllowed = true;
    outcome.ConnectionForced = false;
    outcome.Connected = false;
    outcome.Failure.clear();
    Secure->IDUserAccount = 0;
    Secure->TransNum = 0;
    NbTries = 0;
    Retry = true;
    LastErrorMessage.clear();

    std::string accountText;
    auto callOnce = [&](bool trimPassword) {
        TSoapValues params{EncodeTextSafe(Trim(login)),
                           EncodeTextSafe(trimPassword ? Trim(password) : password),
                           connectURL,
                           selectedWS,
                           forceConnection,
                           allowedTypes,
                           TSoapValue()};
        TSoapValue result = Service->Call("GetUserAccount", *Secure, params);
        HashedLogin = params[6].Text();
        accountText = result.Text();
    };

    while (Retry) {
        ++NbTries;
        try {
            callOnce(true);
            CheckServerError();
            Retry = false;
        } catch (const TCMMaxConnexionsReached&) {
            Retry = false;
            outcome.MaxConnexionsReached = true;
        } catch (const TCMSignatureRefused&) {
            // Not the server's signing key: the login window says so.
            throw;
        } catch (const TCMBadHashException& e) {
            // The request or its reply was changed on the way: the server did not judge the login.
            Retry = false;
            outcome.Failure = e.what();
        } catch (const TCMException&) {
            Retry = false;
        } catch (const std::exception& e) {
            mDealWithOtherExceptions(e);
            if (!Retry)
                throw;
        }
    }
    if (!accountText.empty())
        outcome.Failure.clear();
    if (accountText.empty())
        return accountText;

    try {
        CheckServerError();
        outcome.Connected = true;
        outcome.ConnectionForced = forceConnection;
    } catch (const TCMLockedAccount&) {
        Secure->TransNum = TransNumBackUp->ReadTransNum(Secure->IDUserAccount);
        NbTries = 0;
        Retry = true;
        LastErrorMessage.clear();
        while (Retry) {
            ++NbTries;
            try {
                callOnce(false);
                outcome.ConnectionForced = true;
                CheckServerError();
                outcome.Connected = true;
                Retry = false;
            } catch (const TCMLockedAccount&) {
                outcome.Connected = false;
                Retry = false;
            } catch (TCMException& e) {
                mDealWithTCMExceptions(e);
                if (!Retry)
                    throw;
            } catch (const std::exception& e) {
                mDealWithOtherExceptions(e);
                if (!Retry)
                    throw;
            }
        }
    } catch (const TCMNotAllowedUAType&) {
        outcome.Connected = false;
        outcome.TypeAllowed = false;
    }

    TransNumBackUp->WriteTransNum(Secure->IDUserAccount, Secure->TransNum);
    SSOWebService.reset();
    return accountText;
}

std::unique_ptr<TUserAccount> TSOAPSecureManager::LoginUserAccount(const std::string& login, const std::string& password,
                                                        TLoginOutcome& outcome, const std::vector<int32_t>& allowedTypes,
                                                        bool forceConnection, const std::string& selectedWS,
                                                        const std::string& connectURL) {
    const std::string text =
        LoginAccountText(login, password, outcome, allowedTypes, forceConnection, selectedWS, connectURL);
    if (text.empty())
        return nullptr;
    auto account = std::make_unique<TUserAccount>(0);
    EncodedObjectFromText(text, *account, 1024);
    Login = account->Settings.L;
    Password = account->Settings.P;
    AddLogSecret(Password);
    return account;
}

std::unique_ptr<TUserAccount> TSOAPSecureManager::LoginWithSSO(const std::string& login, const std::string& password,
                                                               TLoginOutcome& outcome,
                                                               const std::vector<int32_t>& allowedTypes,
                                                               bool forceConnection, const TSSOWebService* service,
                                                               const std::string& connectURL) {
    std::unique_ptr<TUserAccount> account =
        LoginUserAccount(login, password, outcome, allowedTypes, forceConnection,
                         service != nullptr ? service->WSN : std::string(), connectURL);
    if (account && service != nullptr)
        SSOWebService = TSSOWebService::CopySSOWebService(*service);
    return account;
}

} // namespace oxbrow
