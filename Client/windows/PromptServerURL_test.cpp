/*
 * Runs the server-address prompt without a screen or a server, on real files in a temporary
 * directory. Execute calls the typing view, which feeds scripted addresses to OkClick, which in
 * turn asks the fake probe and reports through the recording message box. The tests then check
 * what the probe was given, which messages came up and what the file holds. The message box port
 * and the signing key are set outside the fixture object, so SetUp and TearDown must stay a pair.
 */
#include "Client/windows/PromptServerURL.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Client/windows/ConfigFile.h"
#include "Client/windows/MessageBox.h"
#include "Commun/Digests.h"

namespace oxbrow {
namespace {

// Answers each message with OK at once, so no test waits for a user, and keeps text and caption in
// the order shown. The measurements are fixed figures that only let the layout be computed.
class TRecordingMessages : public IMessageBoxPort {
public:
    int LettersWidth() override { return 312; }
    int CharacterHeight() override { return 13; }
    void MeasureText(const std::u16string&, int, int& w, int& h) override { w = h = 10; }
    int ScreenWidth() override { return 1000; }
    std::string ApplicationTitle() override { return "Tessaly"; }
    uint16_t ShowModal(const TMessageWindowLayout& layout) override {
        texts.push_back(layout.Text);
        captions.push_back(layout.Caption);
        return mrOk;
    }
    std::vector<std::u16string> texts;
    std::vector<std::string> captions;
};

// Keeps the arguments of the last probe and returns the prepared reply. Left alone, that reply has
// no failure flag and an empty answer; an empty probedAddress shows that no probe took place.
class TFakeProbe : public IServerAddressProbe {
public:
    TServerProbeReply ProbeServer(const std::string& serviceAddress, const std::string& configFile,
                                  const std::string& section, bool proxySwitch) override {
        probedAddress = serviceAddress;
        probedFile = configFile;
        probedSection = section;
        probedProxy = proxySwitch;
        return reply;
    }
    void TerminateApplication() override { ++terminations; }

    TServerProbeReply reply;
    std::string probedAddress, probedFile, probedSection;
    bool probedProxy = false;
    int terminations = 0;
};

// Types the addresses one after the other, as long as the window stays open.
class TTypingView : public IPromptServerURLView {
public:
    // Stops at the first OkClick that returns true, as the real window would close. Running out of
    // addresses stands for Cancel, so an empty list cancels without a click.
    void ShowModal(TPromptServerURL& prompt) override {
        helpSeen = prompt.HelpText();
        for (const std::string& typed : typing) {
            ++clicks;
            if (prompt.OkClick(typed)) {
                return;
            }
        }
    }
    std::vector<std::string> typing;
    std::string helpSeen;
    int clicks = 0;
};

class PromptServerURLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("oxbrow_prompt_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "kivoscope.ini").string();
        // The port in use before is kept so that TearDown can put it back.
        previous_ = SetMessageBoxPort(&messages_);
        // A signing key is configured: the prompt asks for the address only.
        SetSigningKey("configured-key");
    }
    void TearDown() override {
        SetSigningKey("");
        // Must happen before the fixture dies: messages_ is a member, and the port would otherwise
        // point to a destroyed object.
        SetMessageBoxPort(previous_);
        std::filesystem::remove_all(dir_);
    }
    // Reads in binary so that CR LF pairs are compared as written; a file that cannot be opened
    // gives an empty string.
    std::string ReadFile() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    std::string path_;
    TRecordingMessages messages_;
    IMessageBoxPort* previous_ = nullptr;
    TFakeProbe probe_;
    TTypingView view_;
};

// Each case runs both steps, cleaning and then completing. In the fourth, the blanks, "=", "%" and
// the line end go, so "a?b=1%20" becomes "a?b120" before the path is added. A final slash is not
// doubled, and an address that already holds the service path stays as it is. The byte E9 is not
// ASCII and is dropped.
TEST(PromptServerURLAddressTest, CleaningAndServicePath) {
    struct Case {
        const char* typed;
        const char* service;
    } cases[] = {
        {"survey.example.com", "http://survey.example.com/soap/IJaxelServer_5_13"},
        {"https://survey.example.com/", "https://survey.example.com/soap/IJaxelServer_5_13"},
        {"https://s.example/soap/IJaxelServer_5_13", "https://s.example/soap/IJaxelServer_5_13"},
        {" http://s.exa mple/a?b=1%20\r\n", "http://s.example/a?b120/soap/IJaxelServer_5_13"},
        {"http://s.example:8080/x_y+z&w-v", "http://s.example:8080/x_y+z&w-v/soap/IJaxelServer_5_13"},
        // The last character is checked too.
        {"http://s.example/=", "http://s.example/soap/IJaxelServer_5_13"},
        {"caf\xE9.example", "http://caf.example/soap/IJaxelServer_5_13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TPromptServerURL::ServiceAddressOf(TPromptServerURL::CleanServerAddress(c.typed)),
                  c.service);
    }
}

TEST_F(PromptServerURLTest, WrongAddressesKeepTheWindowOpenThenAnAnswerWritesTheTemplate) {
    view_.typing = {"bad.example", "good.example/"};
    // The first probe fails at the HTTP level; the fake answers the second.
    struct TSwitchingProbe : TFakeProbe {
        // Lets the base class record the arguments but ignores its reply; the counter makes the
        // first call fail and later ones answer.
        TServerProbeReply ProbeServer(const std::string& a, const std::string& f, const std::string& s,
                                      bool p) override {
            TFakeProbe::ProbeServer(a, f, s, p);
            TServerProbeReply r;
            if (calls++ == 0) {
                r.HttpFailure = true;
            } else {
                r.Answer = "https://good.example/";
            }
            return r;
        }
        int calls = 0;
    } probe;
    TPromptServerURL switching(probe, view_);
    EXPECT_TRUE(switching.Execute(path_, "NumBackUp", ClientTemplateMode, true));
    EXPECT_EQ(view_.clicks, 2);
    EXPECT_EQ(view_.helpSeen, PromptServerURLHelpMode2);
    // One message for two clicks: the accepted address reports nothing.
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0], u"The Zorvex server URL is incorrect.");
    EXPECT_EQ(messages_.captions[0], "Information");
    EXPECT_EQ(probe.probedAddress, "http://good.example/soap/IJaxelServer_5_13");
    EXPECT_EQ(probe.probedFile, path_);
    EXPECT_EQ(probe.probedSection, "NumBackUp");
    EXPECT_TRUE(probe.probedProxy);
    EXPECT_EQ(switching.BaseURL(), "https://good.example/");
    EXPECT_EQ(ReadFile(), ConfigTemplate("http://good.example/soap/IJaxelServer_5_13") + "\r\n");
}

// The prepared reply reports no failure, so this shows that an empty answer alone is enough to
// refuse the address.
TEST_F(PromptServerURLTest, EmptyAnswerIsIncorrectAndNothingIsWritten) {
    TPromptServerURL prompt(probe_, view_);
    view_.typing = {"x.example"};
    EXPECT_FALSE(prompt.Execute(path_, "NumBackUp", ClientTemplateMode, false));
    EXPECT_FALSE(prompt.CloseRequested());
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0], u"The Zorvex server URL is incorrect.");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(PromptServerURLTest, ExistingFileIsReplaced) {
    { std::ofstream(path_, std::ios::binary) << "[Init]\r\nServerURL=old\r\n"; }
    probe_.reply.Answer = "https://x.example/";
    TPromptServerURL prompt(probe_, view_);
    view_.typing = {"x.example"};
    EXPECT_TRUE(prompt.Execute(path_, "NumBackUp", ClientTemplateMode, false));
    // Comparing the whole file shows that the old lines were neither kept nor appended to.
    EXPECT_EQ(ReadFile(), ConfigTemplate("http://x.example/soap/IJaxelServer_5_13") + "\r\n");
}

TEST_F(PromptServerURLTest, UnwritableFileIsReportedAndNotCountedAsWritten) {
    probe_.reply.Answer = "https://x.example/";
    TPromptServerURL prompt(probe_, view_);
    view_.typing = {"x.example"};
    // The directory "missing" is never created, so opening the file fails whatever rights the test
    // runs with.
    EXPECT_FALSE(prompt.Execute((dir_ / "missing" / "kivoscope.ini").string(), "NumBackUp",
                                ClientTemplateMode, false));
    // The window closes although Execute returns false: the address was good, and typing it again
    // would not help.
    EXPECT_TRUE(prompt.CloseRequested());
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0], u"Cannot write the configuration file in the Tessaly directory.\r\nPlease "
                                  u"check the directory rights.");
    EXPECT_EQ(messages_.captions[0], "Error");
}

TEST_F(PromptServerURLTest, AccessViolationTerminates) {
    probe_.reply.Answer = AccessViolationAnswer;
    TPromptServerURL prompt(probe_, view_);
    // The second address must stay untyped; the single click counted below shows that OkClick
    // closed the window after the first.
    view_.typing = {"x.example", "never.example"};
    EXPECT_FALSE(prompt.Execute(path_, "NumBackUp", ClientTemplateMode, false));
    EXPECT_EQ(probe_.terminations, 1);
    EXPECT_EQ(view_.clicks, 1);
    EXPECT_FALSE(std::filesystem::exists(path_));
}

// With nothing to type, the view returns without calling OkClick, so the probe is not reached.
TEST_F(PromptServerURLTest, CancelWritesNothing) {
    TPromptServerURL prompt(probe_, view_);
    EXPECT_FALSE(prompt.Execute(path_, "NumBackUp", ClientTemplateMode, false));
    EXPECT_TRUE(probe_.probedAddress.empty());
}

} // namespace
} // namespace oxbrow
