// The session against the survey-server test double: the login, the wrappers' round trips in each
// payload form, the retry frame on a dropped connection, a 500 and a SOAP fault, a refused reply
// signature, and the logs of a whole run scanned for the password and the signing key.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Commun/Digests.h"
#include "Commun/LogUtil.h"
#include "reporting/ReportVisitors.h"
#include "reporting/Reports.h"
#include "survey/Survey.h"
#include "respondents/AddressBook.h"
#include "respondents/LogRespondent.h"
#include "respondents/Respondent.h"
#include "respondents/SurveyMapping.h"
#include "respondents/UserAccount.h"
#include "session/ComManager.h"
#include "respondents/BouncedEmails.h"
#include "respondents/InvitationJobResults.h"
#include "respondents/RespondentStatus.h"
#include "Commun/ObjectForms.h"
#include <nlohmann/json.hpp>
#include "session/SecureManager.h"
#include "session/SessionExceptions.h"
#include "session/SingleSignOn.h"
#include "session/SoapEnvelope.h"
#include "session/SoapTransport.h"
#include "session/ZorvSynaUtil.h"
#include "styling/ImageAttributes.h"
#include "tests/support/SurveyServerDouble.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;
using test::TSurveyServerDouble;

constexpr const char* Key = "K7Q2M9X4B8N3V6C1Z5L0P2R8T4Y6W9A3";
constexpr const char* AlicePassword = "Zq7-Secret-Pw";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SessionServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetSigningKey(Key);
        server_ = new TSurveyServerDouble(Key);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        SetSigningKey("");
    }

    void SetUp() override {
        SetSigningKey(Key);
        server_->Reset();
        dir_ = fs::temp_directory_path() / ("oxbrow_session_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SetInternetTimeouts({2000, 2000, 2000});
    }
    void TearDown() override {
        SetInternetTimeouts({});
        fs::remove_all(dir_);
    }

    std::unique_ptr<TSOAPSecureManager> Make(TSOAPSecureManager::TRetryCallback callback = nullptr) {
        return std::make_unique<TSOAPSecureManager>(server_->ServiceURL(), std::move(callback), "NumBackUp",
                                                    (dir_ / "kivoscope.ini").string());
    }

    // A session logged in as alice (account 7).
    std::unique_ptr<TSOAPSecureManager> LoggedIn(TSOAPSecureManager::TRetryCallback callback = nullptr) {
        auto m = Make(std::move(callback));
        TSOAPSecureManager::TLoginOutcome outcome;
        auto account = m->LoginUserAccount("alice", AlicePassword, outcome, {0, 1}, false, "", "");
        if (!account)
            throw Exception("login refused");
        return m;
    }

    static TSurveyServerDouble* server_;
    fs::path dir_;
};

TSurveyServerDouble* SessionServerTest::server_ = nullptr;

TEST_F(SessionServerTest, LoginReturnsTheAccountAndBacksUpItsTransactionNumber) {
    auto m = Make();
    TSOAPSecureManager::TLoginOutcome outcome;
    const std::unique_ptr<TUserAccount> account =
        m->LoginUserAccount(" alice ", AlicePassword, outcome, {0, 1}, false, "", "");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->Settings.I, 7);
    EXPECT_EQ(account->Settings.R, 7);
    EXPECT_EQ(account->Settings.L, "alice");
    EXPECT_TRUE(outcome.Connected);
    EXPECT_EQ(m->Login, "alice");
    EXPECT_EQ(m->Secure->IDUserAccount, 7);
    EXPECT_EQ(m->Secure->TransNum, 1001);
    EXPECT_EQ(m->TransNumBackUp->ReadTransNum(7), 1001);

    // Every later call is hashed with what the login gave: the server accepts it and moves on.
    EXPECT_EQ(m->GetMaxConnexions(), 0);
    EXPECT_EQ(m->Secure->TransNum, 1002);
    EXPECT_EQ(m->TransNumBackUp->ReadTransNum(7), 1002);

    // A refused login returns no account and raises nothing.
    auto other = Make();
    EXPECT_EQ(other->LoginUserAccount("alice", "wrong", outcome, {}, false, "", ""), nullptr);
    EXPECT_FALSE(outcome.Connected);
}

TEST_F(SessionServerTest, LoginWithSingleSignOnKeepsTheServiceAndSendsItsCookie) {
    auto m = Make();
    TSSOWebService service;
    service.WSN = "Campus";
    service.OUTPG = server_->BaseURL() + "/logout";
    TSOAPSecureManager::TLoginOutcome outcome;
    auto account = m->LoginWithSSO("alice", AlicePassword, outcome, {}, false, &service, "");
    ASSERT_TRUE(account);
    ASSERT_TRUE(m->SSOWebService);
    EXPECT_EQ(m->SSOWebService->WSN, "Campus");
    m->SSOCookieName = "SSOSESSION";
    m->SSOCookieValue = "c00kie-value";
    m->GetMaxConnexions();
    m->ReleaseUserAccount();
    EXPECT_EQ(server_->Calls(), "GetUserAccount:ok GetMaxConnexions:ok ReleaseUserAccount:ok "
                                "GET /logout:SSOSESSION=c00kie-value");

    // The logout page's address is a stored text: in the code page or marked UTF-8, it is called
    // as its UTF-8 address.
    const struct {
        std::string Prefix, Path, Sent;
    } addresses[] = {
        {"\x07", "/logout", "/logout"},
        {"", "/r\xF4le", "/r%c3%b4le"},
        {"\x07", "/r\xC3\xB4le", "/r%c3%b4le"},
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address.Sent);
        server_->Reset();
        service.OUTPG = address.Prefix + server_->BaseURL() + address.Path;
        auto session = Make();
        ASSERT_TRUE(session->LoginWithSSO("alice", AlicePassword, outcome, {}, false, &service, ""));
        session->SSOCookieName = "SSOSESSION";
        session->SSOCookieValue = "c00kie-value";
        session->ReleaseUserAccount();
        EXPECT_EQ(server_->Calls(),
                  "GetUserAccount:ok ReleaseUserAccount:ok GET " + address.Sent + ":SSOSESSION=c00kie-value");
    }
}

TEST_F(SessionServerTest, LockedAccountLogsInAgainWithItsBackedUpTransactionNumber) {
    // Without a backed-up number the server keeps the account locked.
    auto first = Make();
    TSOAPSecureManager::TLoginOutcome outcome;
    auto refused = first->LoginUserAccount("carol", "Carol-Pw-5150", outcome, {}, false, "", "");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(outcome.Connected);

    // The workstation that holds the account sends its last number and is let in, forced.
    auto m = Make();
    m->TransNumBackUp->WriteTransNum(30, 700);
    auto account = m->LoginUserAccount("carol", "Carol-Pw-5150", outcome, {}, false, "", "");
    ASSERT_TRUE(account);
    EXPECT_TRUE(outcome.Connected);
    EXPECT_TRUE(outcome.ConnectionForced);
    EXPECT_EQ(m->TransNumBackUp->ReadTransNum(30), 701);
}

TEST_F(SessionServerTest, UserInformationIsAskedOnceMoreAfterAPause) {
    auto m = LoggedIn();
    server_->Inject(R"({"op": "GetUserInformation", "kind": "drop", "after": 0})");
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<TUserAccount> bob = m->GetUserInformation(8);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(bob->Settings.L, "bob");

    // Two failures: a plain error with the first failure's class and text.
    server_->Inject(R"({"op": "GetUserInformation", "kind": "fault", "message": "first", "times": 1})");
    server_->Inject(R"({"op": "GetUserInformation", "kind": "fault", "message": "second", "times": 1})");
    try {
        m->GetUserInformation(8);
        ADD_FAILURE() << "nothing raised";
    } catch (const ERemotableException&) {
        ADD_FAILURE() << "the second failure passed through";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "ERemotableException : first");
    }
}

TEST_F(SessionServerTest, WrappersRoundTripEachPayloadForm) {
    auto m = LoggedIn();

    // Raw bytes: a survey the server holds, and a picture posted and read back.
    EXPECT_EQ(m->GetSurvey(7, 12), (TBytes{1, 2, 3, 4}));
    TImageContainer image;
    image.ImageId = 31;
    image.MimeType = "image/png";
    image.Bytes = {0x89, 'P', 'N', 'G', 0, 0xFF};
    m->PostImage(7, 12, image);
    std::string mime;
    EXPECT_EQ(m->GetImage(7, 12, 31, mime), image.Bytes);
    EXPECT_EQ(mime, "image/png");
    EXPECT_EQ(m->GetImagesCollecIDs(7, 12), (std::vector<int32_t>{31}));
    // A picture without bytes is not sent at all.
    TImageContainer empty;
    empty.ImageId = 32;
    m->PostImage(7, 12, empty);
    EXPECT_EQ(m->GetImagesCollecIDs(7, 12), (std::vector<int32_t>{31}));

    // Text form: the account the server holds.
    const std::unique_ptr<TUserAccount> bob = m->GetUserInformation(8);
    EXPECT_EQ(bob->Settings.L, "bob");
    EXPECT_EQ(bob->Settings.I, 8);

    // Compressed binary form: the server files the change under its own log id.
    TLogRespondentCollection changes;
    TRespondent sent;
    sent.ID = 501;
    sent.Surname = "Okafor";
    auto* change = new TLogRespondent();
    change->RespondentID = 501;
    change->Mode = lrmAdd;
    change->Respondent = &sent;
    changes.Add("501", change);
    m->PostLogRespondent(7, changes);
    delete change;
    std::unique_ptr<TLogRespondentCollection> back = m->GetLogRespondent(7, 0);
    EXPECT_TRUE(back->Complete);
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(back->LastLogID, back->EntryAt(0).ID);
    EXPECT_EQ(back->EntryAt(0).Respondent->Surname, "Okafor");
    back->ClearEntries(true, true);

    // Compressed tag form.
    TLogReportVisitorCollection visits;
    visits.LastLogID = 12;
    auto* visit = new TLogReportVisitor();
    visit->LogID = 5;
    visit->TargetID = 9;
    visit->Kind = 2;
    visits.Add("5", visit);
    m->PostLogReportVisitor(7, 12, visits);
    const std::unique_ptr<TLogReportVisitorCollection> visitsBack = m->GetLogReportVisitor(7, 12, 0);
    ASSERT_EQ(visitsBack->Count(), 1);
    const auto* read = dynamic_cast<const TLogReportVisitor*>(visitsBack->ObjectAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->LogID, 5);
    EXPECT_EQ(read->TargetID, 9);
    EXPECT_EQ(read->Kind, 2);

    // A text array: mappings in text form, one per element.
    TSurveyMapping mapping;
    mapping.ID = m->NewSurveyMappingID();
    mapping.SourceAccountID = 7;
    mapping.SourceSurveyID = 12;
    mapping.L = "first";
    m->SetSurveyMapping(mapping);
    const std::unique_ptr<TObjectCollection> mappings = m->GetSurveyMapping(7);
    ASSERT_EQ(mappings->Count(), 1);
    EXPECT_EQ(mappings->KeyAt(0), "1");
    EXPECT_EQ(dynamic_cast<const TSurveyMapping&>(*mappings->ObjectAt(0)).L, "first");

    // Out values and integer arrays.
    int32_t first = 0, last = 0;
    m->NewRespondentIDs(7, 5, first, last);
    EXPECT_EQ(first, 101);
    EXPECT_EQ(last, 105);
    // Without header and without hash.
    EXPECT_EQ(m->GetBaseURL(), "https://surveys.example.invalid/");
}

TEST_F(SessionServerTest, PostUserAccountLeavesTheAccountWithoutPassword) {
    auto m = LoggedIn();
    TUserAccount account;
    account.Settings.I = 7;
    account.Settings.R = 7;
    account.Settings.L = "alice";
    account.Settings.P = "New-Pw-445";
    m->PostUserAccount(account);
    EXPECT_TRUE(account.Settings.P.empty());
}

TEST_F(SessionServerTest, RetryFrameRetriesDroppedConnectionsAnd500s) {
    auto m = LoggedIn();
    // Two drops, then an answer: three tries, the same hash each time.
    // Two drops (one inside the reply's headers, one inside its body), then an answer: three tries.
    server_->Inject(R"({"op": "GetEmailCredit", "kind": "drop", "after": 60})");
    server_->Inject(R"({"op": "GetEmailCredit", "kind": "drop", "after": 300})");
    EXPECT_EQ(m->GetEmailCredit(7), 0);
    EXPECT_EQ(m->NbTries, 3);

    // Three 500s without a callback: the third failure is raised.
    server_->Inject(R"({"op": "GetEmailCredit", "kind": "500", "times": 3})");
    EXPECT_THROW(m->GetEmailCredit(7), ESOAPHTTPException);
    EXPECT_EQ(m->NbTries, 3);

    // A wrapper that ends quietly returns its empty value instead.
    server_->Inject(R"({"op": "HasAntiviralScanConfigured", "kind": "drop", "after": 0, "times": 3})");
    EXPECT_FALSE(m->HasAntiviralScanConfigured());
    EXPECT_EQ(m->NbTries, 3);

    EXPECT_EQ(server_->Calls(),
              "GetUserAccount:ok GetEmailCredit:drop GetEmailCredit:drop GetEmailCredit:ok "
              "GetEmailCredit:500 GetEmailCredit:500 GetEmailCredit:500 "
              "HasAntiviralScanConfigured:drop HasAntiviralScanConfigured:drop HasAntiviralScanConfigured:drop");

    // With a callback the user is asked after the second try; No raises the second failure.
    int questions = 0;
    auto asking = LoggedIn([&](const std::string&) {
        ++questions;
        return false;
    });
    server_->Inject(R"({"op": "GetEmailCredit", "kind": "drop", "after": 10, "times": 3})");
    EXPECT_ANY_THROW(asking->GetEmailCredit(7));
    EXPECT_EQ(asking->NbTries, 2);
    EXPECT_EQ(questions, 1);
}

TEST_F(SessionServerTest, SoapFaultsAndServerErrorNumbers) {
    auto m = LoggedIn();
    // A SOAP fault is no session error: tried three times, then raised with the fault's text.
    server_->Inject(R"({"op": "GetEmailCredit", "kind": "fault", "message": "Database unavailable", "times": 3})");
    try {
        m->GetEmailCredit(7);
        ADD_FAILURE() << "nothing raised";
    } catch (const ERemotableException& e) {
        EXPECT_STREQ(e.what(), "Database unavailable");
    }
    EXPECT_EQ(m->NbTries, 3);

    // The report style sheet ends quietly on a fault.
    server_->Inject(R"({"op": "GetReportCSS", "kind": "fault", "message": "none"})");
    EXPECT_EQ(m->GetReportCSS(), "NO_REPORT_CSS_ON_SERVER");

    // Error numbers: 1 is raised at once, 8 is handed back by the scheduling wrapper.
    server_->Inject(R"({"op": "GetEmailCredit", "kind": "errorno", "no": 1})");
    try {
        m->GetEmailCredit(7);
        ADD_FAILURE() << "nothing raised";
    } catch (const TCMLockedAccount& e) {
        EXPECT_STREQ(e.what(), "\n\rUserAccount Locked");
    }
    EXPECT_EQ(m->NbTries, 1);
    server_->Inject(R"({"op": "ScheduleInviteFollowUp", "kind": "errorno", "no": 8})");
    int32_t jobDate = -1, jobTime = -1, invitation = 0;
    std::string table, minDate;
    EXPECT_EQ(m->ScheduleInviteFollowUp(7, 12, "a@b.c", "A", {1, 2}, {3}, true, false, 1, 1, jobDate, jobTime,
                                        invitation, table, "", 0, minDate, false, 100),
              8);

    // A call hashed with a login the server does not know: ErrorNo 12 three times.
    m->HashedLogin = "not the server's";
    EXPECT_THROW(m->GetEmailCredit(7), TCMBadHashException);
    EXPECT_EQ(m->NbTries, 3);
}

TEST_F(SessionServerTest, ReplyWithWrongSignatureIsRefused) {
    // Over http the session moves to the https form of its address and tries there (where this
    // plain server cannot answer); the reply that did not verify is never used.
    for (const char* kind : {"badsig", "nosig"}) {
        SCOPED_TRACE(kind);
        server_->Reset();
        auto m = LoggedIn();
        server_->Inject(std::string(R"({"op": "GetBaseURL", "kind": ")") + kind + "\"}");
        EXPECT_EQ(m->GetBaseURL(), ""); // ends quietly, with nothing of the refused reply
        EXPECT_EQ(m->NbTries, 3);
        EXPECT_EQ(m->BoundURL().rfind("https://127.0.0.1:", 0), 0u) << m->BoundURL();
        EXPECT_EQ(m->ServerURL.rfind("http://", 0), 0u);
        EXPECT_EQ(server_->Calls(), std::string("GetUserAccount:ok GetBaseURL:") + kind);
    }
}

TEST_F(SessionServerTest, ARefusedRequestSignatureIsReportedOnceWithTheServersReason) {
    // A signing key that is not the server's: the server answers a fault that this key does not
    // verify. The call ends at once with the server's reason, and the session stays on its address.
    SetSigningKey("not-the-server-key");
    auto m = Make();
    try {
        m->GetBaseURL();
        ADD_FAILURE() << "nothing raised";
    } catch (const TCMSignatureRefused& e) {
        EXPECT_NE(std::string(e.what()).find(std::string(SignatureRefusedMessage) +
                                             "The request's signature does not match"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(m->NbTries, 1);
    EXPECT_EQ(m->BoundURL(), server_->ServiceURL());
    // The login says it too, rather than giving no account.
    TSOAPSecureManager::TLoginOutcome outcome;
    EXPECT_THROW(m->LoginUserAccount("alice", AlicePassword, outcome, {0, 1}, false, "", ""), TCMSignatureRefused);
    EXPECT_EQ(m->BoundURL(), server_->ServiceURL());
    EXPECT_EQ(server_->Calls(), "GetBaseURL:fault GetUserAccount:fault");
}

TEST_F(SessionServerTest, NoLogLineHoldsAPasswordOrTheKey) {
    // The run goes in a child process: it switches logging on at every level for itself only.
    const fs::path logFolder = dir_ / "Log";
    fs::create_directories(logFolder);
    const fs::path properties = dir_ / "trace.properties";
    {
        std::ofstream out(properties);
        out << "logkit.rootLogger=TRACE, R\n"
               "logkit.appender.R=logkit.FileAppender\n"
               "logkit.appender.R.File=run.log\n"
               "logkit.appender.R.layout=logkit.PatternLayout\n"
               "logkit.appender.R.layout.ConversionPattern=%d [%5p] %m\n";
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        try {
            TLogUtil::Init(properties.string(), logFolder.string(), 1);
            auto m = LoggedIn();
            m->GetUserInformation(7);
            m->GetUserInformation(8);
            TUserAccount account;
            account.Settings.L = "alice";
            account.Settings.P = "Posted-Pw-8812";
            m->PostUserAccount(account);
            m->UpdateUserAccount(*m->GetUserInformation(8));
            m->GetEmailCredit(7);
            TAdressBook book;
            book.Root().GroupAt(0)->Name = "Doe-Family-Group-4417";
            m->PostUserAdressBook(7, book);
            server_->Inject(R"({"op": "GetEmailCredit", "kind": "fault", "message": "no", "times": 1})");
            m->GetEmailCredit(7);
            SetHttpHelperSettings({dir_.string() + "/", "pass phrase of the proxy", [] {
                                       return TSystemProxySettings{};
                                   }});
            auto client = CreateHTTPClient();
            SendHTTPRequest(*client, server_->BaseURL() + "/page", "GET");
        } catch (const std::exception& e) {
            fprintf(stderr, "run failed: %s\n", e.what());
            status = 1;
        }
        _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::string all;
    for (const auto& entry : fs::directory_iterator(logFolder))
        all += ReadFile(entry.path());
    // The run was traced: requests, replies and the timing line are there.
    EXPECT_NE(all.find("GetUserAccount should not be logged"), std::string::npos);
    EXPECT_NE(all.find("GetEmailCreditResponse"), std::string::npos);
    EXPECT_NE(all.find("GET on http://127.0.0.1"), std::string::npos);
    EXPECT_NE(all.find("PostUserAdressBook"), std::string::npos);
    // Neither a secret nor the texts a call carries (an address book here) reach the log.
    for (const char* secret :
         {AlicePassword, "Bob-Pw-2291", "Posted-Pw-8812", Key, "pass phrase of the proxy", "Doe-Family-Group-4417"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

TEST_F(SessionServerTest, WebResourceBundlesFromTheServer) {
    TComManager m(server_->ServiceURL(), nullptr, true, "NumBackUp", (dir_ / "kivoscope.ini").string());
    TSOAPSecureManager::TLoginOutcome outcome;
    ASSERT_TRUE(m.LoginUserAccount("alice", AlicePassword, outcome, {}, false, "", ""));
    EXPECT_EQ(*m.GetFontResource(), (TStringList{"b1", "h1"}));
    TComManagerWebResources source(m);
    const std::string temp = dir_.string() + "/";
    SyncWebResources(wrkFonts, temp, source);
    EXPECT_EQ(ReadFile(dir_ / "fonts" / "b1" / "hash.txt"), "h1");
    EXPECT_EQ(ReadFile(dir_ / "fonts" / "b1" / "css" / "a.css"), "body{}");
    // Again: the hash matches, nothing is downloaded.
    SyncWebResources(wrkFonts, temp, source);
    EXPECT_EQ(server_->Calls(), "GetUserAccount:ok GetFontResource:ok GetFontResource:ok "
                                "GetDownloadFontsResources:ok GetFontResource:ok");
}

std::string Base64Of(const TBytes& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// The values each call of an operation carried, from the double's log.
std::vector<nlohmann::json> CallArgs(TSurveyServerDouble& server, const std::string& operation) {
    std::vector<nlohmann::json> found;
    const nlohmann::json log = nlohmann::json::parse(server.Control(R"({"args": true})"));
    for (const auto& call : log["args"])
        if (call[0] == operation)
            found.push_back(call[1]);
    return found;
}

TEST_F(SessionServerTest, ASingleSignOnServiceNamedBeyondTheCodePageReachesTheServerAsItsName) {
    // The name is kept as UTF-8 behind the marker; the request carries the name itself.
    TSSOWebService service;
    service.WSN = "\x07\xD0\x9A\xD0\xB0\xD0\xBC\xD0\xBF\xD1\x83\xD1\x81 \xC3\xA9";
    auto m = Make();
    TSOAPSecureManager::TLoginOutcome outcome;
    ASSERT_TRUE(m->LoginWithSSO("alice", AlicePassword, outcome, {}, false, &service, ""));
    const auto logins = CallArgs(*server_, "GetUserAccount");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["pSelectedWS"], "\xD0\x9A\xD0\xB0\xD0\xBC\xD0\xBF\xD1\x83\xD1\x81 \xC3\xA9");
}

TEST_F(SessionServerTest, InvitationsScheduledMessagesBouncesAndPasswordEmailsInBatches) {
    TComManager m(server_->ServiceURL(), nullptr, false, "NumBackUp", (dir_ / "kivoscope.ini").string());
    TSOAPSecureManager::TLoginOutcome outcome;
    ASSERT_TRUE(m.LoginUserAccount("alice", AlicePassword, outcome, {}, false, "", ""));
    std::vector<std::unique_ptr<TRespondentStatus>> held;
    TObjectCollection statuses(0);
    for (int32_t id = 1; id <= 401; ++id) {
        held.push_back(std::make_unique<TRespondentStatus>(id));
        held.back()->InvitationScheduled = true;
        held.back()->JobDateID = 5;
        held.back()->JobTimeID = 6;
        held.back()->InvitationToSendID = id;
        statuses.Add(std::to_string(id), held.back().get());
    }

    // Scheduled messages are stopped 200 statuses a call, one triple each.
    m.StopScheduledMessages(7, 12, statuses);
    const auto stops = CallArgs(*server_, "StopScheduledMessages");
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0]["pIDsArray"].size(), 600u);
    EXPECT_EQ(stops[2]["pIDsArray"], nlohmann::json({5, 6, 401}));
    EXPECT_EQ(statuses.Count(), 401);

    // Invitations go 20 a call and leave the caller's list; an error number stops them.
    TInvitationJobProcessingResult noJob;
    server_->Control(R"({"replies": {"InviteFollowUp": ")" + Base64Of(EncodedObjectToCompressedBytes(noJob, 1024)) +
                     R"("}})");
    for (const int32_t stopAt : {0, 8}) {
        SCOPED_TRACE(stopAt);
        TObjectCollection toInvite(0);
        for (int i = 0; i < 45; ++i)
            toInvite.Add(statuses.KeyAt(i), statuses.ObjectAt(i));
        if (stopAt != 0) {
            server_->Inject(R"({"op": "InviteFollowUp", "kind": "errorno", "no": 0})");
            server_->Inject(R"({"op": "InviteFollowUp", "kind": "errorno", "no": 8})");
        }
        std::unique_ptr<TInvitationJobProcessingResult> job;
        EXPECT_EQ(m.InviteFollowUp(7, 12, 3, "a@b.c", "Ann", toInvite, true, job), stopAt);
        ASSERT_TRUE(job);
        EXPECT_EQ(toInvite.Count(), stopAt == 0 ? 0 : 5);
    }
    const auto invites = CallArgs(*server_, "InviteFollowUp");
    ASSERT_EQ(invites.size(), 5u); // 20, 20, 5; then 20, 20 and the stop
    EXPECT_EQ(invites[0]["pRespondentStatusArray"].size(), 20u);
    EXPECT_EQ(invites[2]["pRespondentStatusArray"], nlohmann::json({41, 42, 43, 44, 45}));
    EXPECT_EQ(invites[0]["pFromEmailName"], "$Ann");

    // Bounces: windows of five ids up to the highest; applied five at a time.
    TEmailBounceCollection noBounces;
    server_->Control(R"({"bounce_max": 22, "replies": {"GetBounceEmails": ")" +
                     Base64Of(EncodedObjectToCompressedBytes(noBounces, 1024)) + R"("}})");
    int32_t last = 10;
    EXPECT_EQ(m.GetBounceEmails(7, 12, last, 0)->Count(), 0);
    EXPECT_EQ(last, 22);
    const auto windows = CallArgs(*server_, "GetBounceEmails");
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0]["pLastIDBounceEmail"], 10);
    EXPECT_EQ(windows[0]["pMaxBounceID"], 15);
    EXPECT_EQ(windows[2]["pLastIDBounceEmail"], 20);
    EXPECT_EQ(windows[2]["pMaxBounceID"], 22);
    TEmailBounceCollection soft;
    for (int i = 1; i <= 7; ++i) {
        auto* bounce = new TBounceEmail();
        bounce->U = 7;
        bounce->S = 12;
        bounce->I = 100 + i;
        bounce->C = 3;
        bounce->R = i;
        bounce->E = "a" + std::to_string(i) + "@x.org";
        soft.Add(std::to_string(i), bounce);
    }
    m.ApplyBounceEmails(TEmailBounceCollection(), soft);
    const auto marked = CallArgs(*server_, "SetSoftBounceEmail");
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[1]["pEmails"], " a6@x.org a7@x.org");
    EXPECT_EQ(CallArgs(*server_, "DeleteBounceEmails")[1]["pBounceEmailsIDs"], nlohmann::json({106, 107}));

    // Password e-mails: 50 ids a call.
    TStringList ids;
    for (int i = 1; i <= 120; ++i)
        ids.push_back(std::to_string(i));
    int32_t processed = 0;
    EXPECT_EQ(m.SendPasswordInitEmails(ids, processed, "en", "mail.htm"), 0);
    EXPECT_EQ(processed, 120);
    const auto mails = CallArgs(*server_, "SendPasswordInitEmailRespondents");
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(mails[2]["pIDSList"], "101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120");
}

// A report's address is its own "BU" when the account publishes each report under its own
// address, else the account's report address; an address given by the caller wins.
TEST_F(SessionServerTest, ReportAddressIsTheReportsOwnWhenTheAccountSaysSo) {
    TComManager m(server_->ServiceURL(), nullptr, false, "NumBackUp", (dir_ / "kivoscope.ini").string());
    TSOAPSecureManager::TLoginOutcome outcome;
    ASSERT_TRUE(m.LoginUserAccount("alice", AlicePassword, outcome, {}, false, "", ""));
    TSurvey survey;
    survey.ID = 12;
    auto* report = new THTMLReport();
    report->ID = 4;
    report->U = "https://kept.example/u";
    report->BU = "https://reports.example/own";
    survey.Reports().Add("4", report);
    TUserAccount account;
    account.Settings.I = 7;
    account.Settings.FRU = "https://reports.example/account";
    std::string url;
    for (const bool ownAddress : {true, false}) {
        account.Settings.CRU = ownAddress;
        m.GetHTMLDynReportURL(account, survey, url, "", false, "", 4);
    }
    m.GetHTMLDynReportURL(account, survey, url, "https://given.example", false, "", 4);
    std::vector<std::string> sent;
    for (const auto& call : CallArgs(*server_, "GetHTMLDynReportURL"))
        sent.push_back(call["mUseThisURLAsBaseURL"].get<std::string>());
    EXPECT_EQ(sent, (std::vector<std::string>{"https://reports.example/own", "https://reports.example/account",
                                              "https://given.example"}));
}

TEST_F(SessionServerTest, PlainHttpRequestsCookiesStatusesAndTimeOuts) {
    SetHttpHelperSettings({dir_.string() + "/", "phrase", [] { return TSystemProxySettings{}; }});
    auto client = CreateHTTPClient();
    EXPECT_TRUE(SendHTTPRequest(*client, server_->BaseURL() + "/page", "GET"));
    EXPECT_EQ(client->ResultCode, 200);

    client->Document = "a=1&b=2";
    std::string response;
    EXPECT_TRUE(SendHTTPPost(*client, server_->BaseURL() + "/echo", response));
    EXPECT_EQ(response, "a=1&b=2\r\n");
    EXPECT_TRUE(client->Document.empty());

    try {
        SendHTTPRequest(*client, server_->BaseURL() + "/status/404", "GET");
        ADD_FAILURE() << "nothing raised";
    } catch (const EZorvSynaHTTPException& e) {
        EXPECT_EQ(e.ErrorCode, 404);
        EXPECT_STREQ(e.what(), "status 404\r\n");
    }

    // A server that does not answer within the no-progress time-out.
    client->TimeoutMs = 200;
    EXPECT_THROW(SendHTTPRequest(*client, server_->BaseURL() + "/stall/1500", "GET"), EZorvSynaTimeOutException);
    // Nothing listens: a socket error.
    EXPECT_THROW(SendHTTPRequest(*client, "http://127.0.0.1:1/", "GET"), EZorvSynaHTTPException);

    EXPECT_TRUE(HTTPGetWithCookie(server_->BaseURL() + "/bye", "S", "v", 1000));
    const std::string calls = server_->Calls();
    EXPECT_NE(calls.find("GET /bye:S=v"), std::string::npos) << calls;
}

} // namespace
} // namespace oxbrow
