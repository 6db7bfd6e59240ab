/*
 * Exercises the SOAP session manager without a server: call hashing, error numbers, retries, reply
 * signatures, transaction number backup and login. Replies are faked at two levels. A fake HTTP
 * port sits under the real transport when posts, signatures or the switch to https matter, and a
 * scripted service replaces the manager's service for logins. Other tests skip both: they write
 * the reply's values straight into the manager's header, then run the error check or the retry
 * loop over it. The fixture gives each test its own folder, and managers made within one test
 * share its ini file and port state.
 */
#include "session/SecureManager.h"

#include <gtest/gtest.h>

#include "Commun/StreamErrors.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Commun/Digests.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectForms.h"
#include "Commun/Stream.h"
#include "Commun/StringCoding.h"
#include "respondents/UserAccount.h"
#include "session/SessionExceptions.h"
#include "session/SoapTransport.h"

namespace oxbrow {
namespace {

// An HTTP client that records each post and answers with a fixed body and signature.
struct TFakePortState {
    std::vector<THttpPost> Posts;
    // This text is no SOAP envelope, so even a correctly signed reply cannot be parsed into a
    // result; tests on this port look at what was posted and at which error came out.
    std::string Body = "not an envelope";
    bool Sign = false; // carry the body's true signature
};

class TFakePort : public IHttpPort {
public:
    // The manager owns the port, while the state is shared with the fixture, so a test can set the
    // reply beforehand and read the recorded posts afterwards.
    explicit TFakePort(std::shared_ptr<TFakePortState> state) : state_(std::move(state)) {}
    // The status is 200 whatever was posted, so a failure seen by a test comes from the signature
    // check or from parsing, not from the HTTP status.
    THttpReply Post(const THttpPost& post) override {
        state_->Posts.push_back(post);
        THttpReply reply;
        reply.Status = 200;
        reply.StatusText = "OK";
        reply.Headers.push_back({"Content-Type", "text/xml"});
        // Read at each post, so a test may set it after making the manager. When it is false the
        // signature header is absent altogether, not present with a wrong value.
        if (state_->Sign)
            reply.Headers.push_back({SignatureHeaderName, SignText(state_->Body)});
        reply.Blocks.push_back(state_->Body);
        return reply;
    }
    void Disconnect() override {}

private:
    std::shared_ptr<TFakePortState> state_;
};

class SecureManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, so two tests of this fixture do not find
        // each other's transaction numbers.
        dir_ = std::filesystem::temp_directory_path() /
               ("securemgr_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        ini_ = (dir_ / "kivoscope.ini").string();
        port_ = std::make_shared<TFakePortState>();
        // The key is set by a free function, outside any manager, and must be in place before a
        // reply is signed or checked.
        SetSigningKey("unit-test-key-0123456789ABCDEFGH");
    }
    // Managers are locals of the test body and are gone by now, so the ini file they write when
    // destroyed lands before the folder is removed.
    void TearDown() override {
        SetSigningKey("");
        std::filesystem::remove_all(dir_);
    }

    // Each manager gets a new port over the same state and uses the same ini file and section. A
    // second manager in one test therefore meets the posts and backed-up numbers of the first.
    std::unique_ptr<TSOAPSecureManager> Make(const std::string& url,
                                             TSOAPSecureManager::TRetryCallback callback = nullptr) {
        return std::make_unique<TSOAPSecureManager>(url, std::move(callback), "NumBackUp", ini_,
                                                    std::make_unique<TFakePort>(port_));
    }

    // A file that does not exist gives an empty string, so the caller's search simply finds
    // nothing.
    std::string IniText() const {
        std::ifstream in(ini_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    std::string ini_;
    std::shared_ptr<TFakePortState> port_;
};

// The three parts are joined in this order with no separators: 42 and 1187 become the tail
// "421187". The header holds the digest as upper-case hex in UTF-16 text.
TEST_F(SecureManagerTest, CallHashIsMd5OfHashedLoginAccountAndTransNum) {
    auto m = Make("http://server/x");
    m->HashedLogin = "ABCDEF0123456789ABCDEF0123456789";
    m->Secure->IDUserAccount = 42;
    m->Secure->TransNum = 1187;
    m->ComputeCallHash();
    // md5 of "ABCDEF0123456789ABCDEF0123456789421187", computed outside this code.
    EXPECT_EQ(m->Secure->Hash, u"55932603DC4632393F5C3E7636D678F5");
}

TEST_F(SecureManagerTest, AcceptedCallsBackUpTransNumAndUnknownErrorsPass) {
    auto m = Make("http://server/x");
    // 2 and 8 have no exception of their own, so they count as accepted just like 0. The numbers
    // stored are 1187, 1189 and finally 1187 + 8 = 1195.
    for (int errorNo : {0, 2, 8}) {
        m->Secure->ErrorNo = errorNo;
        m->Secure->IDUserAccount = 42;
        m->Secure->TransNum = 1187 + errorNo;
        EXPECT_NO_THROW(m->CheckServerError());
        EXPECT_EQ(m->TransNumBackUp->ReadTransNum(42), 1187 + errorNo);
    }
    // A program stopped now finds the last number; the ini file takes it when the session ends.
    TTransNumBackUp again(ini_, "NumBackUp");
    // The manager is still alive here, so a second backup object finds the number before the
    // session has ended.
    EXPECT_EQ(again.ReadTransNum(42), 1195);
    // Destroying the manager ends the session and brings the number into the ini file; the text
    // checks below depend on this coming first.
    m.reset();
    EXPECT_NE(IniText().find("[NumBackUp]"), std::string::npos);
    EXPECT_NE(IniText().find("42=1195"), std::string::npos);
    // An account with no stored number reads as 0 rather than failing.
    EXPECT_EQ(again.ReadTransNum(7), 0);
}

// The check is called directly, not through the retry loop, so the messages are the bare texts
// without the "\n\r" that the loop puts before them.
TEST_F(SecureManagerTest, ServerErrorNumbersRaiseTheirExceptions) {
    auto m = Make("http://server/x");
    struct Case {
        int ErrorNo;
        const char* ClassName; // empty: not a session error
        const char* Message;
    };
    const Case cases[] = {
        {1, "TCMLockedAccount", "UserAccount Locked"},
        {3, "TCMAdminLockedAccount", "UserAccount Locked by Administrator"},
        {5, "TCMNotAllowedUAType", "UserAccount not allowed"},
        {6, "TCMUserAccountDeleted", "UserAccount deleted"},
        {9, "TCMExpiredAccount", "UserAccount expired"},
        {10, "TCMMaxConnexionsReached", "Max connexions reached"},
        {12, "TCMBadHashException", "SOAP request was modified between client and server."},
        {14, "", "Survey has been unlocked"},
        {15, "", "Invalide user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ErrorNo);
        m->Secure->ErrorNo = c.ErrorNo;
        m->Secure->IDUserAccount = 5;
        m->Secure->TransNum = 99;
        try {
            m->CheckServerError();
            ADD_FAILURE() << "nothing raised";
        } catch (const TCMException& e) {
            // This handler must stay ahead of the std::exception one, since the first match wins.
            // A session error raised for 14 or 15 would land here and fail on its class name.
            EXPECT_STREQ(e.ClassName(), c.ClassName);
            EXPECT_STREQ(e.what(), c.Message);
        } catch (const std::exception& e) {
            EXPECT_STREQ(c.ClassName, "");
            EXPECT_STREQ(e.what(), c.Message);
            // Only 14 and 15 are listed without a class name, so the else branch stands for 15.
            if (c.ErrorNo == 14)
                EXPECT_NE(dynamic_cast<const UnlockedFromSruveyException*>(&e), nullptr);
            else
                EXPECT_NE(dynamic_cast<const NotRealUserException*>(&e), nullptr);
        }
        // A refused call must not store its number: 99 is in the header for every case, yet
        // account 5 still reads 0.
        EXPECT_EQ(m->TransNumBackUp->ReadTransNum(5), 0);
    }
}

// The retry policy: error numbers or network failures, with and without a callback.
TEST_F(SecureManagerTest, RetryTable) {
    struct Case {
        const char* Name;
        int ErrorNo;                // the header's error on every try; -1: a network failure instead
        bool HasCallback;
        std::vector<bool> Answers;  // the callback's answers, in order
        int ExpectedTries;
        int ExpectedQuestions;
    };
    // Without a callback, a network failure or error 15 gets three tries. With one, the question
    // comes after every second failure and a yes buys two more tries: yes, yes, no gives 2 + 2 + 2
    // = 6 tries and 3 questions. A bad hash gets three tries and no question either way. The
    // account refusals and the unlocked survey end after one try.
    const Case cases[] = {
        {"network, no callback", -1, false, {}, 3, 0},
        {"network, callback no", -1, true, {false}, 2, 1},
        {"network, callback yes yes no", -1, true, {true, true, false}, 6, 3},
        {"bad hash, no callback", 12, false, {}, 3, 0},
        {"bad hash, callback", 12, true, {true}, 3, 0},
        {"locked ends at once", 1, true, {true}, 1, 0},
        {"admin locked", 3, false, {}, 1, 0},
        {"not allowed", 5, false, {}, 1, 0},
        {"deleted", 6, false, {}, 1, 0},
        {"expired", 9, false, {}, 1, 0},
        {"max connexions", 10, false, {}, 1, 0},
        {"unlocked survey ends at once", 14, true, {true}, 1, 0},
        {"invalid user, no callback", 15, false, {}, 3, 0},
        {"invalid user, callback no", 15, true, {false}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Counts the questions and also picks the next answer. It goes up before at() can throw,
        // so a question beyond the scripted answers still shows in the count.
        size_t questions = 0;
        TSOAPSecureManager::TRetryCallback callback;
        if (c.HasCallback)
            callback = [&](const std::string&) { return c.Answers.at(questions++); };
        auto m = Make("http://server/x", callback);
        int tries = 0;
        std::string lastMessage;
        try {
            m->RunCall([&] {
                ++tries;
                if (c.ErrorNo < 0)
                    throw EHttpPortError("failure " + std::to_string(tries));
                // The call itself returns normally; the error is raised afterwards, when the retry
                // loop checks the header.
                m->Secure->ErrorNo = c.ErrorNo;
            });
            ADD_FAILURE() << "nothing raised";
        } catch (const std::exception& e) {
            lastMessage = e.what();
        }
        EXPECT_EQ(tries, c.ExpectedTries);
        EXPECT_EQ(static_cast<int>(questions), c.ExpectedQuestions);
        if (c.ErrorNo < 0) {
            EXPECT_EQ(lastMessage, "failure " + std::to_string(tries)); // the last failure, unchanged
        }
        if (c.ErrorNo == 12) {
            // The separator is LF CR, in that order. Nothing stands before it, although two
            // bad-hash tries came earlier.
            EXPECT_EQ(lastMessage, "\n\rSOAP request was modified between client and server.");
        }
    }
}

// The transaction number's file cannot be written (a folder the user cannot write): the call ends
// at once with the file's own error; it is neither tried again nor asked about as a failure of the
// connection to the server.
TEST_F(SecureManagerTest, AnUnwritableTransNumFileIsNoConnectionFailure) {
    // Opening a file fails where a folder has the same name, so the test does not depend on the
    // rights of the user running it.
    std::filesystem::create_directories(ini_ + ".transnum"); // a folder where the file is written
    size_t questions = 0;
    auto m = Make("http://server/x", [&](const std::string&) {
        ++questions;
        // Answering yes would lead to more tries if the question were ever asked, so a wrong
        // classification shows in both counts.
        return true;
    });
    int tries = 0;
    try {
        m->RunCall([&] {
            ++tries;
            // Error 0 makes the call accepted, which is what leads to the transaction number being
            // written.
            m->Secure->ErrorNo = 0;
            m->Secure->IDUserAccount = 42;
            m->Secure->TransNum = 1187;
        });
        ADD_FAILURE() << "nothing raised";
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find(ini_ + ".transnum"), std::string::npos) << e.what();
    }
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(questions, 0u);
}

// The retry question names the failure as the user meets it; the failure itself, with the
// address, is what the call raises in the end.
TEST_F(SecureManagerTest, TheRetryQuestionSaysWhatHappened) {
    std::vector<std::string> asked;
    auto m = Make("http://server/x", [&](const std::string& message) {
        asked.push_back(message);
        return false;
    });
    const std::string detail = "Couldn't connect to server - URL:http://server/x - SOAPAction:urn:x#Op";
    try {
        // The failure kind is passed apart from the text, and the question asked below contains
        // none of the address or action found in the detail.
        m->RunCall([&] { throw ESOAPHTTPException(detail, 0, THTTPFailure::Connection); });
        ADD_FAILURE() << "nothing raised";
    } catch (const ESOAPHTTPException& e) {
        EXPECT_EQ(e.what(), detail);
    }
    // Exactly one question: the first failure is retried silently, the second one asks, and the no
    // ends the call.
    EXPECT_EQ(asked, std::vector<std::string>{"The connection to the server was lost."});
}

TEST_F(SecureManagerTest, SessionErrorAfterNetworkFailureCarriesTheEarlierMessage) {
    auto m = Make("http://server/x");
    int tries = 0;
    try {
        m->RunCall([&] {
            if (++tries == 1)
                throw EHttpPortError("timed out");
            // Error 9 is not retried, so the call ends on its second try. The network failure's
            // text is kept and joined in front of the session error's.
            m->Secure->ErrorNo = 9;
        });
        ADD_FAILURE();
    } catch (const TCMExpiredAccount& e) {
        EXPECT_STREQ(e.what(), "timed out\n\rUserAccount expired");
    }
    EXPECT_EQ(tries, 2);
}

TEST_F(SecureManagerTest, RetriesSendTheSameHashAndTransNumUnlessHashedEveryTry) {
    auto m = Make("http://server/x");
    m->HashedLogin = "H";
    m->Secure->IDUserAccount = 42;
    m->Secure->TransNum = 5;
    for (THashMode mode : {hmOnce, hmEveryTry}) {
        std::vector<std::pair<std::u16string, int32_t>> sent;
        int tries = 0;
        // The pass before ended with 1187 in the header, so both modes must be started again from
        // 5.
        m->Secure->TransNum = 5;
        m->RunCall(
            [&] {
                // Records what this try would send, after the hash is computed and before the fake
                // reply changes the header.
                sent.emplace_back(m->Secure->Hash, m->Secure->TransNum);
                if (++tries == 1) {
                    m->Secure->TransNum = 10; // a reply's header that came with a failure
                    throw EHttpPortError("down");
                }
                m->Secure->TransNum = 1187;
            },
            mode);
        ASSERT_EQ(sent.size(), 2u);
        // With hmOnce the header is put back before the retry, so both tries carry 5 and the same
        // hash. With hmEveryTry the 10 left by the failed try stays and is hashed anew: the hashed
        // text goes from "H425" to "H4210".
        if (mode == hmOnce) {
            EXPECT_EQ(sent[0], sent[1]);
            EXPECT_EQ(sent[1].second, 5);
        } else {
            EXPECT_NE(sent[0].first, sent[1].first);
            EXPECT_EQ(sent[1].second, 10);
        }
        EXPECT_EQ(TTransNumBackUp(ini_, "NumBackUp").ReadTransNum(42), 1187);
    }
}

// An unsigned reply over http moves the session to https and the call is tried there; after
// three mismatches the call ends with the bad-hash error. The reply is never read.
TEST_F(SecureManagerTest, UnsignedReplyOverHttpSwitchesToHttps) {
    auto m = Make("http://server:8081/svc");
    try {
        m->RunCall([&] { m->Service->Call("GetMaxConnexions", *m->Secure, TSoapValues{}); });
        ADD_FAILURE();
    } catch (const TCMBadHashException& e) {
        // This text has no final full stop, unlike the one for server error 12, which tells a
        // mismatch found by the client from one reported by the server.
        EXPECT_STREQ(e.what(), "\n\rSOAP request was modified between client and server");
    }
    ASSERT_EQ(port_->Posts.size(), 3u);
    EXPECT_FALSE(port_->Posts[0].Secure);
    EXPECT_TRUE(port_->Posts[1].Secure);
    EXPECT_TRUE(port_->Posts[2].Secure);
    // Only the scheme changes and port 8081 is kept. ServerURL still holds the address as
    // configured.
    EXPECT_EQ(m->BoundURL(), "https://server:8081/svc");
    EXPECT_EQ(m->ServerURL, "http://server:8081/svc");
    // The second try sends the request whole, the others in pieces of 32768 at most.
    EXPECT_EQ(port_->Posts[1].Pieces.size(), 1u);
    // The request goes out as lines ended by CR LF.
    std::string body;
    // The pieces are joined first because the final CR LF could be split between two of them.
    for (const auto& piece : port_->Posts[0].Pieces)
        body += piece;
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body.substr(body.size() - 2), "\r\n");
    EXPECT_EQ(m->TransNumBackUp->ReadTransNum(0), 0);
}

TEST_F(SecureManagerTest, UnsignedReplyOverHttpsIsAnErrorWithoutSwitch) {
    // The upper-case scheme checks that https is recognised whatever its case and that the address
    // is not rewritten.
    auto m = Make("HTTPS://server/svc");
    EXPECT_THROW(m->RunCall([&] { m->Service->Call("GetMaxConnexions", *m->Secure, TSoapValues{}); }),
                 TCMBadHashException);
    ASSERT_EQ(port_->Posts.size(), 3u);
    for (const auto& post : port_->Posts)
        EXPECT_TRUE(post.Secure);
    EXPECT_EQ(m->BoundURL(), "HTTPS://server/svc");
}

TEST_F(SecureManagerTest, SignedReplyPassesTheCheck) {
    port_->Sign = true;
    auto m = Make("http://server/svc");
    // The reply is read past the check and fails only as an envelope; the session stays on http.
    try {
        // Calls the service directly, outside the retry loop, so the parse failure is not tried
        // again and exactly one post is expected.
        m->Service->Call("GetMaxConnexions", *m->Secure, TSoapValues{});
    } catch (const TCMBadHashException&) {
        ADD_FAILURE() << "a signed reply was refused";
    } catch (const std::exception&) {
    }
    EXPECT_EQ(port_->Posts.size(), 1u);
    EXPECT_EQ(m->BoundURL(), "http://server/svc");
}

// Without tracing the reply is read only as far as the signature check reads it (not at all when
// it carries no signature), and not copied for the log.
TEST_F(SecureManagerTest, ReplyIsCopiedForTheTraceOnlyWhenTracing) {
    // With tracing on the reply is also read for the log, and the byte counts compared below would
    // no longer match.
    if (TLogUtil::IsEnabled(TLogLevel::Trace))
        GTEST_SKIP() << "tracing is on in this process";
    struct TCountingStream : TMemoryStream {
        int64_t BytesRead = 0;
        int64_t Read(void* buffer, int64_t count) override {
            // Counts the bytes delivered, not those asked for, so a read past the end adds nothing
            // extra.
            const int64_t got = TMemoryStream::Read(buffer, count);
            BytesRead += got;
            return got;
        }
    };
    const std::string body = "<reply>" + std::string(4096, 'x') + "</reply>";
    // Measures how much the signature check alone reads of the same body, so the test needs no
    // fixed number and follows changes in the check.
    TCountingStream check;
    check.WriteBuffer(body.data(), static_cast<int64_t>(body.size()));
    ReplySignatureMatches(check, ""); // the fake's unsigned replies

    auto m = Make("https://server/svc");
    TCountingStream reply;
    reply.WriteBuffer(body.data(), static_cast<int64_t>(body.size()));
    // The hook is called directly, so no post is made. Any read beyond the check's own would make
    // this count larger than the measured one.
    EXPECT_THROW(m->AfterExecute("GetMaxConnexions", reply), TCMBadHashException);
    EXPECT_EQ(reply.BytesRead, check.BytesRead);
}

// A service that answers GetUserAccount from a script of replies.
class TFakeLoginService : public IJaxelServer_5_13 {
public:
    struct Reply {
        int ErrorNo;
        int32_t TransNum;
        std::string AccountText;
    };
    // Used in order, one for each call. A call beyond the script makes at() throw, so tests list
    // as many replies as they allow calls.
    std::vector<Reply> Replies;
    std::vector<TSecure> SentHeaders;
    std::vector<std::string> SentPasswords;

    // Acts as both ends of the exchange: it records what was sent, then overwrites the same header
    // and parameters as a reply would. Parameter 1 carries the encoded password in, and parameter
    // 6 brings the hashed login out.
    TSoapValue Invoke(std::string_view operation, TSecure* pSec, TSoapValues& params) override {
        EXPECT_EQ(operation, "GetUserAccount");
        // The copy must be taken before the header is overwritten below, or the tests would see
        // the reply's number instead of the one sent.
        SentHeaders.push_back(*pSec);
        SentPasswords.push_back(params.at(1).Text());
        const Reply r = Replies.at(SentHeaders.size() - 1);
        pSec->IDUserAccount = 42;
        pSec->TransNum = r.TransNum;
        pSec->ErrorNo = r.ErrorNo;
        params.at(6) = TSoapValue(std::string("HASHED"));
        return TSoapValue(r.AccountText);
    }
};

TEST_F(SecureManagerTest, LockedLoginReusesBackedUpTransNum) {
    auto m = Make("http://server/x");
    m->TransNumBackUp->WriteTransNum(42, 1187);
    auto service = std::make_shared<TFakeLoginService>();
    // The first reply refuses with error 1 but names account 42, whose stored number is 1187. The
    // login sends that number on its second call, is accepted, and stores the 1188 that comes
    // back.
    service->Replies = {{1, 0, "account"}, {0, 1188, "account2"}};
    m->Service = service;
    TSOAPSecureManager::TLoginOutcome outcome;
    const std::string text = m->LoginAccountText(" me ", " pw ", outcome, {1, 2}, false, "", "");
    EXPECT_EQ(text, "account2");
    EXPECT_TRUE(outcome.Connected);
    EXPECT_TRUE(outcome.ConnectionForced);
    EXPECT_TRUE(outcome.TypeAllowed);
    ASSERT_EQ(service->SentHeaders.size(), 2u);
    EXPECT_EQ(service->SentHeaders[0].TransNum, 0);
    EXPECT_EQ(service->SentHeaders[1].TransNum, 1187);
    // The first call sends the password trimmed, the second exactly as typed with its spaces.
    EXPECT_EQ(service->SentPasswords[0], EncodeTextSafe("pw"));
    EXPECT_EQ(service->SentPasswords[1], EncodeTextSafe(" pw "));
    EXPECT_EQ(m->HashedLogin, "HASHED");
    EXPECT_EQ(m->TransNumBackUp->ReadTransNum(42), 1188);
}

TEST_F(SecureManagerTest, LoginOutcomes) {
    struct Case {
        const char* Name;
        TFakeLoginService::Reply Reply;
        const char* Text;
        bool Connected, TypeAllowed, MaxReached;
    };
    // Error 5 clears both Connected and TypeAllowed yet still returns the account text, while 6
    // and 10 with no text return quietly instead of raising. Only 10 sets the maximum flag.
    const Case cases[] = {
        {"accepted", {0, 5, "acc"}, "acc", true, true, false},
        {"empty text after a session error", {6, 5, ""}, "", false, true, false},
        {"max connexions, empty", {10, 5, ""}, "", false, true, true},
        {"type not allowed", {5, 5, "acc"}, "acc", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto m = Make("http://server/x");
        auto service = std::make_shared<TFakeLoginService>();
        service->Replies = {c.Reply};
        m->Service = service;
        TSOAPSecureManager::TLoginOutcome outcome;
        EXPECT_EQ(m->LoginAccountText("me", "pw", outcome, {}, true, "WS", "url"), c.Text);
        EXPECT_EQ(outcome.Connected, c.Connected);
        EXPECT_EQ(outcome.TypeAllowed, c.TypeAllowed);
        EXPECT_EQ(outcome.MaxConnexionsReached, c.MaxReached);
        // Each case scripts a single reply, and none of these outcomes may lead to a second call.
        EXPECT_EQ(service->SentHeaders.size(), 1u);
    }
    // Without an account, a bad hash (the request or its reply changed on the way) is told apart
    // from the server's own refusals.
    for (const auto& [errorNo, failed] : {std::pair{12, true}, std::pair{6, false}, std::pair{0, false}}) {
        SCOPED_TRACE(errorNo);
        auto m = Make("http://server/x");
        auto service = std::make_shared<TFakeLoginService>();
        // Three replies are enough for the three tries that a bad hash gets when there is no
        // callback.
        service->Replies = {{errorNo, 5, ""}, {errorNo, 5, ""}, {errorNo, 5, ""}};
        m->Service = service;
        TSOAPSecureManager::TLoginOutcome outcome;
        EXPECT_EQ(m->LoginAccountText("me", "pw", outcome, {}, false, "", ""), "");
        // Only the bad hash fills Failure. A deleted account, or an accepted reply without text,
        // leaves it empty although no account is returned.
        EXPECT_EQ(!outcome.Failure.empty(), failed) << outcome.Failure;
    }
    // A session error other than those ends the login with the error when an account came back.
    auto m = Make("http://server/x");
    auto service = std::make_shared<TFakeLoginService>();
    // The text makes the difference: error 6 without an account above only returned an empty
    // result, while error 9 with one raises.
    service->Replies = {{9, 5, "acc"}};
    m->Service = service;
    TSOAPSecureManager::TLoginOutcome outcome;
    EXPECT_THROW(m->LoginAccountText("me", "pw", outcome, {}, false, "", ""), TCMExpiredAccount);
}

TEST_F(SecureManagerTest, LoginReturnsTheAccountReadFromItsText) {
    TUserAccount sent;
    sent.Settings.I = 42;
    sent.Settings.R = 42;
    sent.Settings.L = "me";
    sent.Settings.P = "stored password";
    auto m = Make("http://server/x");
    auto service = std::make_shared<TFakeLoginService>();
    // The second reply serves the second login at the end of the test, made on the same manager.
    service->Replies = {{0, 5, EncodedObjectToText(sent, 1024)}, {6, 5, ""}};
    m->Service = service;
    TSOAPSecureManager::TLoginOutcome outcome;
    const std::unique_ptr<TUserAccount> account = m->LoginUserAccount("me", "pw", outcome, {}, false, "", "");
    // Must stop the test on failure, because the next line dereferences the account.
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->Settings.I, 42);
    EXPECT_EQ(m->Login, "me");
    // The manager keeps the password found in the returned account, not the "pw" that was passed
    // in.
    EXPECT_EQ(m->Password, "stored password");
    // No account text: no account.
    EXPECT_EQ(m->LoginUserAccount("me", "pw", outcome, {}, false, "", ""), nullptr);
}

} // namespace
} // namespace oxbrow
