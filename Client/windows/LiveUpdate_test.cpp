/*
 * Runs the client's live update in a throw-away folder, with no network, updater or viewer behind
 * it. The fixture fills a TLiveUpdateContext whose callbacks only record: programs started,
 * arguments passed, times the main window was closed. A scripted download stands for the server;
 * it notes each question and answers with compressed bytes or nothing, while some tests use one
 * that throws. The tests then compare the recorded command line, the files on disk and the
 * messages shown, so the order of the updater's arguments is fixed here.
 */
#include "Client/windows/LiveUpdate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "tests/support/FakeConnectionOperations.h"
#include "tests/support/ScriptedMessages.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

TBytes Bytes(const std::string& text) { return TBytes(text.begin(), text.end()); }

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class LiveUpdateClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name go into the folder name, so tests running at the same
        // time in several processes do not touch each other's files.
        root_ = fs::temp_directory_path() / ("oxbrow_liveupdate_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // What an earlier run left under the same name would be taken for installed files, so the
        // folder starts empty.
        fs::remove_all(root_);
        fs::create_directories(root_ / "prog");
        // The trailing "/" is needed: the tests append file names directly to these folders.
        context_.ProgramFolder = (root_ / "prog").string() + "/";
        context_.ProgramFile = context_.ProgramFolder + "oxbrow";
        // The download folder is not created here, so the first download written also shows that
        // it is made when missing.
        context_.DownloadFolder = (root_ / "Zorvex").string() + "/";
        context_.ServerURL = "https://server/soap";
        context_.BlockSize = 4096;
        context_.Now = [] { return std::time_t(1700000000); };
        // Answers true, as if the program had started, so the caller goes on to close the client.
        // Each start is added to started_, but arguments_ keeps those of the latest start only.
        context_.StartProcess = [this](const std::string& program, const std::vector<std::string>& arguments,
                                       std::string&) {
            started_.push_back(program);
            arguments_ = arguments;
            return true;
        };
        context_.CloseMainWindow = [this] { ++closes_; };
        // The program needs some content, because its MD5 is part of the question sent to the
        // server.
        std::ofstream(context_.ProgramFile) << "old program";
    }
    void TearDown() override { fs::remove_all(root_); }

    // The language decides which flag answers: "en" stands for the program or the guide, any other
    // language for a library. The flags are copied into the returned function, but the questions
    // go to this fixture, which must therefore outlive it. A question is kept as one text, such as
    // "5 en -- 4096".
    TLiveUpdateDownload Server(bool newerProgram, bool newerLibrary = false) {
        return [=, this](int32_t kind, const std::string& language, const std::string& fingerprint, int32_t block) {
            asked_.push_back(std::to_string(kind) + " " + language + " " + fingerprint + " " + std::to_string(block));
            TConnectionForm::TLiveUpdateResult result;
            result.Found = language == "en" ? newerProgram : newerLibrary;
            // The bytes are compressed because the code under test decompresses what it downloads;
            // a file saved from an "en" answer then reads "new en".
            if (result.Found)
                result.Bytes = CompressBytes(Bytes("new " + language));
            return result;
        };
    }

    test::TScriptedMessages messages_;
    fs::path root_;
    TLiveUpdateContext context_;
    std::vector<std::string> started_, arguments_, asked_;
    int closes_ = 0;
};

TEST_F(LiveUpdateClientTest, FingerprintsAndDownloadNames) {
    std::ofstream(context_.ProgramFolder + "abc") << "abc";
    EXPECT_EQ(MD5OfFile(context_.ProgramFolder + "abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5OfFile(context_.ProgramFolder + "none"), "--");
    // Two downloads in the same second get names one second apart.
    const std::string folder = context_.DownloadFolder;
    // In UTC this is 22:13:20, so the two names would be "221320.tmp" and "221321.tmp". The
    // expected names are worked out in local time, which lets the test pass in any time zone.
    std::time_t at = 1700000000;
    std::tm parts{};
    localtime_r(&at, &parts);
    char first[16], second[16];
    std::snprintf(first, sizeof first, "%02d%02d%02d.tmp", parts.tm_hour, parts.tm_min, parts.tm_sec);
    // The second is added to the time itself and not to tm_sec, so that 59 rolls over into the
    // next minute as it must.
    ++at;
    localtime_r(&at, &parts);
    std::snprintf(second, sizeof second, "%02d%02d%02d.tmp", parts.tm_hour, parts.tm_min, parts.tm_sec);
    EXPECT_EQ(SaveDownload(CompressBytes(Bytes("one")), false, folder, 1700000000), folder + first);
    EXPECT_EQ(SaveDownload(CompressBytes(Bytes("two")), false, folder, 1700000000), folder + second);
    // Both contents are read back to show that the second download did not overwrite the first.
    EXPECT_EQ(Read(folder + first), "one");
    EXPECT_EQ(Read(folder + second), "two");
}

TEST_F(LiveUpdateClientTest, UpdaterAndLibrariesFollowTheCarriedCopies) {
    std::map<std::string, TBytes> carried{{"ZORVLU", Bytes("updater v2")}, {"SSLEAY32", Bytes("ssl v2")},
                                          {"LIBEAY32", Bytes("crypto v1")}};
    // A name not in the map yields empty bytes, which is how the context says that the client
    // carries no such copy.
    context_.Resource = [&](const std::string& name) { return carried[name]; };
    const std::string updater = context_.ProgramFolder + "zorvlu";
    std::ofstream(context_.ProgramFolder + "KivoLU.exe") << "older";
    RefreshUpdater(context_);
    EXPECT_EQ(Read(updater), "updater v2");
    EXPECT_FALSE(fs::exists(context_.ProgramFolder + "KivoLU.exe"));
    // An unchanged updater is not written again.
    const auto written = fs::last_write_time(updater);
    // The file's time is set an hour back so that a rewrite would show, even on a file system
    // whose times are too coarse to tell two quick writes apart.
    fs::last_write_time(updater, written - std::chrono::hours(1));
    RefreshUpdater(context_);
    EXPECT_EQ(fs::last_write_time(updater), written - std::chrono::hours(1));

    // One changed library: its pair and "rien" for the other, which is not touched.
    std::ofstream(context_.ProgramFolder + "ssleay32.dll") << "ssl v1";
    // The same bytes as the carried LIBEAY32, so this library counts as up to date while
    // ssleay32.dll differs.
    std::ofstream(context_.ProgramFolder + "libeay32.dll") << "crypto v1";
    EXPECT_TRUE(RefreshSSLLibraries("KivoscopeMobileSem_x", context_));
    // After the semaphore's name come two pairs, the file and its replacement, one for each
    // library; "rien" twice fills the pair with nothing to exchange, so the argument count stays
    // six.
    EXPECT_EQ(arguments_, (std::vector<std::string>{"KivoscopeMobileSem_x", "ssleay32.dll", "ssleay32.dll.temp",
                                                    "rien", "rien", "0"}));
    EXPECT_EQ(Read(context_.ProgramFolder + "ssleay32.dll.temp"), "ssl v2");
    EXPECT_EQ(Read(context_.ProgramFolder + "ssleay32.dll"), "ssl v1");
    EXPECT_FALSE(fs::exists(context_.ProgramFolder + "libeay32.dll.temp"));
    EXPECT_EQ(closes_, 1);
}

TEST_F(LiveUpdateClientTest, NewerProgramStartsTheUpdaterAndClosesTheClient) {
    EXPECT_FALSE(CheckAndLaunchLiveUpdate(0, LiveUpdateProgramKind, "Sem", Server(true), context_));
    // An ASSERT and not an EXPECT: the next line indexes the list and must not run when it is
    // empty.
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], "2 en " + MD5OfFile(context_.ProgramFile) + " 4096");
    EXPECT_EQ(started_, std::vector<std::string>{context_.ProgramFolder + "zorvlu"});
    ASSERT_EQ(arguments_.size(), 6u);
    EXPECT_EQ(arguments_[1], context_.ProgramFile);
    // The third argument is the path of the saved download, already decompressed. The fourth is
    // "rien" because no language library came with it.
    EXPECT_EQ(Read(arguments_[2]), "new en");
    EXPECT_EQ(arguments_[3], "rien");
    EXPECT_EQ(arguments_[5], "0");
    EXPECT_EQ(closes_, 1);
    EXPECT_TRUE(messages_.shownMessages.empty());
}

TEST_F(LiveUpdateClientTest, NothingNewCompletesSilentlyEvenWithoutAdminRights) {
    context_.NoAdminRights = true;
    // Missing rights matter only once there is something to install; with nothing newer the result
    // is true and the client stays.
    EXPECT_TRUE(CheckAndLaunchLiveUpdate(0, LiveUpdateProgramKind, "Sem", Server(false), context_));
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(messages_.shownMessages.empty());
    EXPECT_EQ(closes_, 0);
    // Something new without the rights: the message, and the client closes.
    EXPECT_FALSE(CheckAndLaunchLiveUpdate(0, LiveUpdateProgramKind, "Sem", Server(true), context_));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{NoAdminRightsMessage});
    EXPECT_TRUE(started_.empty());
}

TEST_F(LiveUpdateClientTest, FrenchProgramStoresFrenchAndAsksForItsLibrary) {
    // The program's name ends in "-fr" and no language is stored yet; from this the check takes
    // French, stores "FRA" and asks a second time, for the French library.
    context_.ProgramFile = context_.ProgramFolder + "oxbrow-fr";
    std::string stored;
    context_.StoredLanguage = [&] { return stored; };
    context_.StoreLanguage = [&](const std::string& language) { stored = language; };
    EXPECT_FALSE(CheckAndLaunchLiveUpdate(0, LiveUpdateProgramKind, "Sem", Server(false, true), context_));
    EXPECT_EQ(stored, "FRA");
    ASSERT_EQ(asked_.size(), 2u);
    // "--" is the fingerprint of a missing file: no ".FRA" library lies beside the program yet.
    EXPECT_EQ(asked_[1], "2 fr -- 4096");
    // The program itself is not newer, so its pair is "rien" and only the library's pair,
    // arguments 3 and 4, carries paths.
    EXPECT_EQ(arguments_[1], "rien");
    EXPECT_EQ(arguments_[3], context_.ProgramFile + ".FRA");
    EXPECT_EQ(Read(arguments_[4]), "new fr");
}

TEST_F(LiveUpdateClientTest, NoProgramIsAskedForWithoutHttpsAndAFailedDownloadClosesTheClient) {
    context_.ServerURL = "http://server/soap";
    EXPECT_TRUE(CheckAndLaunchLiveUpdate(0, LiveUpdateProgramKind, "Sem", Server(true), context_));
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{LiveUpdateNeedsHttpsMessage});
    EXPECT_EQ(closes_, 0);

    messages_.shownMessages.clear();
    context_.ServerURL = "https://server/soap";
    const TLiveUpdateDownload failing = [](int32_t, const std::string&, const std::string&,
                                           int32_t) -> TConnectionForm::TLiveUpdateResult { throw TCFDisconnected(); };
    EXPECT_FALSE(CheckAndLaunchLiveUpdate(0, LiveUpdateProgramKind, "Sem", failing, context_));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Error while performing Live Update :\n\rTCFDisconnected"});
    EXPECT_EQ(closes_, 1);

    // The connection window closed by the user before its download started: no check was made,
    // the client stays and says nothing; the command's next check asks again.
    messages_.shownMessages.clear();
    struct : IConnectionView {
        void ShowModal(TConnectionForm&) override {} // Escape: closed with its action not run
    } view;
    test::TFakeOperations operations;
    TConnectionForm form(view);
    form.SetManager(&operations, false);
    // The cancellation passes through to the caller instead of becoming a message, unlike the
    // disconnection above.
    EXPECT_THROW(CheckAndLaunchLiveUpdate(0, LiveUpdateProgramKind, "Sem", ConnectionDownload(form), context_),
                 TCFCancelled);
    EXPECT_TRUE(messages_.Texts().empty());
    // Still the one closing from the failed download above; the cancelled check added none.
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(operations.calls, 0);
    EXPECT_TRUE(started_.empty());
}

TEST_F(LiveUpdateClientTest, HelpOpensTheGuideHereOrFetchedAndSaysWhyNot) {
    const std::string guide = context_.ProgramFolder + "Tessaly-UserGuide-en.chm";
    const TLiveUpdateDownload disconnected = [](int32_t, const std::string&, const std::string&,
                                                int32_t) -> TConnectionForm::TLiveUpdateResult { throw TCFDisconnected(); };
    const TLiveUpdateDownload broken = [](int32_t, const std::string&, const std::string&,
                                          int32_t) -> TConnectionForm::TLiveUpdateResult { throw Exception("boom"); };
    bool viewerStarts = true;
    // Replaces the fixture's callback to join program and guide in one text and to let a case
    // refuse the start. It reads viewerStarts by reference, so each round of the loop can change
    // the answer.
    context_.StartProcess = [&](const std::string& program, const std::vector<std::string>& arguments, std::string&) {
        started_.push_back(program + " " + arguments.at(0));
        return viewerStarts;
    };
    const struct {
        const char* Name;
        bool GuideHere;
        TLiveUpdateDownload Download;
        bool ViewerStarts;
        std::vector<std::string> Messages;
        // Whether a start was tried, not whether it worked: the case without a viewer expects true
        // although the callback returns false.
        bool Started;
    } cases[] = {
        {"nothing here or newer", false, Server(false), true, {HelpNotAvailableMessage}, false},
        {"a newer guide", false, Server(true), true, {}, true},
        {"download fails, guide here", true, disconnected, true, {}, true},
        {"download fails, no viewer", true, disconnected, false, {HelpNotFoundMessage}, true},
        {"other error", true, broken, true, {"Error while performing Live Update :\n\rboom"}, false},
    };
    for (const auto& c : cases) {
        // The guide is removed first because the case before may have written one, as "a newer
        // guide" does.
        fs::remove(guide);
        if (c.GuideHere)
            std::ofstream(guide) << "old guide";
        viewerStarts = c.ViewerStarts;
        started_.clear();
        messages_.shownMessages.clear();
        OpenHelp(UserGuidePrefix, LiveUpdateUserGuideKind, c.Download, context_);
        EXPECT_EQ(messages_.Texts(), c.Messages) << c.Name;
        EXPECT_EQ(started_, c.Started ? std::vector<std::string>{"/usr/bin/xdg-open " + guide}
                                      : std::vector<std::string>{})
            << c.Name;
    }
    // The last question recorded is that of "a newer guide", as the later downloads throw without
    // recording. The guide had just been removed, hence "--", and 5 is the user guide's kind.
    EXPECT_EQ(asked_.back(), "5 en -- 4096");
}

// The guide asked for through the connection window while the server fails: the window says why,
// the guide here opens, and the login that follows reaches the server.
TEST_F(LiveUpdateClientTest, AGuideDownloadThatFailsLeavesTheNextLoginUntouched) {
    std::ofstream(context_.ProgramFolder + "Tessaly-UserGuide-en.chm") << "old guide";
    THeadlessConnectionView view;
    test::TFakeOperations operations;
    TConnectionForm form(view);
    form.SetManager(&operations, false);
    operations.body = [] { throw Exception("server down"); };
    OpenHelp(UserGuidePrefix, LiveUpdateUserGuideKind, ConnectionDownload(form), context_);
    EXPECT_EQ(started_.size(), 1u);
    const size_t said = messages_.shownMessages.size();
    EXPECT_EQ(said, 1u);

    const TConnectionLogin login = form.Login("joe", "pw", "https://server/soap", nullptr, false, {1});
    EXPECT_TRUE(login.Account);
    // One call for the download that failed and one for the login: the failure left nothing behind
    // that keeps the login from the server.
    EXPECT_EQ(operations.calls, 2);
    EXPECT_EQ(messages_.shownMessages.size(), said);
}

} // namespace
} // namespace oxbrow
