// The first start against the survey-server double: no configuration file, so no signing key; the
// prompt asks for the address and the key, probes the server with them and writes both.
#include "Client/windows/ServerAddressProbe.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "Client/windows/ConfigFile.h"
#include "Client/windows/ConnectionForm.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Digests.h"
#include "tests/support/FakeConnectionOperations.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SurveyServerDouble.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

constexpr const char* Key = "F1rst-Start-Key-0123456789ABCDEF";

// Types each address and key, as long as the window stays open.
class TTypingView : public IPromptServerURLView {
public:
    void ShowModal(TPromptServerURL& prompt) override {
        asked = prompt.AsksSigningKey();
        for (const auto& [address, key] : typing)
            if (prompt.OkClick(address, key))
                return;
    }
    std::vector<std::pair<std::string, std::string>> typing;
    bool asked = false;
};

TEST(ServerAddressProbe, FirstStartAsksForTheKeyProbesWithItAndWritesBoth) {
    test::TSurveyServerDouble server(Key);
    const fs::path folder = fs::temp_directory_path() / ("oxbrow-first-start-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string configFile = (folder / ConfigFileName).string();
    SetSigningKey("");
    test::TScriptedMessages messages;
    int terminations = 0;
    TServerAddressProbe probe([&terminations] { ++terminations; });
    TTypingView view;
    const std::string address = server.ServiceURL();
    view.typing = {{address, ""}, {address, "not-the-key"}, {address, std::string(" ") + Key + " "}};
    TPromptServerURL prompt(probe, view);

    ASSERT_TRUE(prompt.Execute(configFile, ConfigSectionNumBackUp, ClientTemplateMode, false));
    EXPECT_TRUE(view.asked);
    // The wrong key is said as such, not as a wrong address, and the server saw the probe once.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{MissingSigningKeyMessage, SigningKeyRefusedMessage}));
    EXPECT_EQ(server.Calls(), "GetBaseURL:fault GetBaseURL:ok");
    EXPECT_EQ(terminations, 0);
    const std::string written = ReadTextFile(configFile);
    EXPECT_NE(written.find("ServerURL=" + address + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\n[Security]\r\nSigningKey=" + std::string(Key) + "\r\n"), std::string::npos)
        << written;
    // The key signs every request: only the file's owner can read it.
    EXPECT_EQ(fs::status(configFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The next start reads both; the refused key was not kept meanwhile.
    SetSigningKey("");
    const TClientConfiguration configuration = ReadConfiguration(configFile, [] { return std::string("{id}"); });
    EXPECT_EQ(configuration.ServerURL, address);
    EXPECT_EQ(SigningKey(), Key);
    SetSigningKey("");
    fs::remove_all(folder);
}

// The connection window as drawn: what it showed each time it opened.
class TRecordingConnectionView : public THeadlessConnectionView {
public:
    void ShowModal(TConnectionForm& form) override {
        shown.push_back(form.Message());
        THeadlessConnectionView::ShowModal(form);
    }
    std::vector<std::string> shown;
};

TEST(ServerAddressProbe, TheProbeRunsInTheConnectionWindowAndLeavesItAsItWas) {
    test::TSurveyServerDouble server(Key);
    const fs::path folder = fs::temp_directory_path() / ("oxbrow-probe-window-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string configFile = (folder / ConfigFileName).string();
    test::TScriptedMessages messages;
    TRecordingConnectionView view;
    TConnectionForm connection(view);
    test::TFakeOperations earlier; // the window's earlier manager, which the probe leaves in place
    connection.SetManager(&earlier, false);
    TServerAddressProbe probe(nullptr, &connection);

    // A refused key and a wrong address are each told apart through the window, which says nothing
    // itself; the right ones give the base address.
    SetSigningKey("not-the-key");
    const TServerProbeReply refused = probe.ProbeServer(server.ServiceURL(), configFile, ConfigSectionNumBackUp, false);
    EXPECT_TRUE(refused.SignatureRefused);
    EXPECT_TRUE(refused.Answer.empty());
    SetSigningKey(Key);
    const TServerProbeReply unreachable =
        probe.ProbeServer("http://127.0.0.1:1/soap/IJaxelServer_5_13", configFile, ConfigSectionNumBackUp, false);
    EXPECT_TRUE(unreachable.Answer.empty());
    EXPECT_FALSE(unreachable.Reason.empty());
    const TServerProbeReply answered = probe.ProbeServer(server.ServiceURL(), configFile, ConfigSectionNumBackUp, false);
    EXPECT_FALSE(answered.Answer.empty());
    EXPECT_FALSE(answered.HttpFailure || answered.SignatureRefused);

    EXPECT_EQ(view.shown, (std::vector<std::string>(3, "Connecting...")));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(connection.Manager(), &earlier);
    EXPECT_EQ(earlier.calls, 0);
    EXPECT_FALSE(connection.ShowHTTPStatusErrors);
    EXPECT_TRUE(connection.ShowErrors);
    EXPECT_TRUE(connection.ConnectionOK);
    SetSigningKey("");
    fs::remove_all(folder);
}

} // namespace
} // namespace oxbrow
