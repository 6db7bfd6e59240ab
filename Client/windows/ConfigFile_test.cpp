/*
 * Exercises the configuration functions against real files in a temporary folder, comparing both
 * the values read and the exact bytes left on disk. The fixture gives each test its own folder and
 * path; tests write a file, read it through ReadConfiguration and check the result. Because
 * reading also changes process-wide state (NoAdminRights, the signing key, the program names), the
 * fixture and the tests that touch this state reset it so that they do not depend on their order.
 */
#include "Client/windows/ConfigFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Commun/Digests.h"
#include "Commun/Exception.h"
#include "Commun/IniFile.h"
#include "respondents/UserAccount.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

// Process id and test name together form the folder name, so test processes running at the same
// time do not share files. NoAdminRights is cleared on both sides: before, against what ran
// earlier, and after, for what follows.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("oxbrow_config_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        path_ = ConfigFilePath(dir_.string() + "/");
        SetNoAdminRights(false);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        SetNoAdminRights(false);
    }
    // Binary and truncating, so the file holds exactly the given bytes with their CR LF and
    // nothing of an earlier case.
    void WriteFile(const std::string& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string ReadFile() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A constant in place of the random identifier, so that whole files can be compared byte for
    // byte.
    static std::string FixedGuid() { return "{11111111-2222-4333-8444-555555555555}"; }

    std::filesystem::path dir_;
    std::string path_;
};

// Each row gives the lines of the two sections and the values expected from them. The rows around
// the limits matter most: 350 gives 350000 bytes, 3000000 falls back to 300000, and 35791 and
// 71583 minutes both end at 2147460000 ms.
TEST_F(ConfigFileTest, MissingKeysGiveTheDefaults) {
    struct Case {
        const char* init; // lines of [Init]; nullptr: no file at all
        const char* retd;
        int32_t port;
        bool proxy;
        int32_t blockSize;
        bool noAdminRights;
        int64_t autoSaveMs;
        bool autoSave;
        bool disableLU;
    };
    const Case cases[] = {
        {nullptr, "", 21000, false, 300000, false, 1800000, true, false},
        {"", "", 21000, false, 300000, false, 1800000, true, false},
        {"LV_SIZE=350\r\n", "", 21000, false, 350000, false, 1800000, true, false},
        {"LV_SIZE=abc\r\n", "", 21000, false, 300000, false, 1800000, true, false},
        {"LV_SIZE=\r\n", "", 21000, false, 300000, false, 1800000, true, false},
        {"LV_SIZE=0\r\n", "", 21000, false, 300000, true, 1800000, true, false},
        // Block sizes that are negative or beyond 32 bits count as a value that is not a number.
        {"LV_SIZE=-5\r\n", "", 21000, false, 300000, false, 1800000, true, false},
        {"LV_SIZE=3000000\r\n", "", 21000, false, 300000, false, 1800000, true, false},
        {"AutoSaveInterval=0\r\n", "", 21000, false, 300000, false, 0, false, false},
        {"AutoSaveInterval=5\r\n", "", 21000, false, 300000, false, 300000, true, false},
        // The timer holds at most 2^31 - 1 ms: a longer interval is the longest it holds, and a
        // negative one (no interval at all) counts as a missing key.
        {"AutoSaveInterval=35791\r\n", "", 21000, false, 300000, false, 2147460000, true, false},
        {"AutoSaveInterval=71583\r\n", "", 21000, false, 300000, false, 2147460000, true, false},
        {"AutoSaveInterval=2147483647\r\n", "", 21000, false, 300000, false, 2147460000, true, false},
        {"AutoSaveInterval=-1\r\n", "", 21000, false, 300000, false, 1800000, true, false},
        {"AutoSaveInterval=-2147483648\r\n", "", 21000, false, 300000, false, 1800000, true, false},
        {"ProxyHttp1.1=ok\r\n", "", 21000, false, 300000, false, 1800000, true, false},
        {"ProxyHttp1.1=OK\r\nLocal_Http_Port=98\r\n", "", 98, true, 300000, false, 1800000, true, false},
        {"", "DisableLU=OK\r\n", 21000, false, 300000, false, 1800000, true, true},
        {"", "DisableLU=Ok\r\n", 21000, false, 300000, false, 1800000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.init == nullptr ? "(no file)" : std::string(c.init) + "|" + c.retd);
        // The first row has no file but its reading creates one when it stores the identifier, so
        // every row starts by removing what is there.
        std::filesystem::remove(path_);
        // Reading never clears the flag, so without this the rows after LV_SIZE=0 would still see
        // it as true.
        SetNoAdminRights(false);
        if (c.init != nullptr) {
            // The identifier is given here so that reading these rows has no reason to make one or
            // to write to the file.
            WriteFile(std::string("[Init]\r\nbckk=x\r\n") + c.init + "[RetD]\r\n" + c.retd);
        }
        const TClientConfiguration config = ReadConfiguration(path_, FixedGuid);
        EXPECT_EQ(config.ServerURL, "");
        EXPECT_EQ(config.LocalURL, "");
        EXPECT_EQ(config.LocalHttpPort, c.port);
        EXPECT_EQ(config.ProxyHttp11, c.proxy);
        EXPECT_EQ(config.LiveUpdateBlockSize, c.blockSize);
        EXPECT_EQ(NoAdminRights(), c.noAdminRights);
        EXPECT_EQ(config.AutoSaveIntervalMs, c.autoSaveMs);
        EXPECT_EQ(config.AutoSaveEnabled, c.autoSave);
        EXPECT_EQ(config.LiveUpdateDisabled, c.disableLU);
        // With no file the maker's identifier is expected; otherwise the "x" of the file must come
        // through unchanged.
        EXPECT_EQ(config.InstallationKey, c.init == nullptr ? FixedGuid() : "x");
    }
}

// The default stands in for a missing key only: "Local_Http_Port=" is present with no digits and
// raises just as "abc" does. LV_SIZE, by contrast, accepts both forms and falls back.
TEST_F(ConfigFileTest, StrictIntegerKeysRaise) {
    for (const char* line : {"Local_Http_Port=abc", "Local_Http_Port=", "AutoSaveInterval=x"}) {
        SCOPED_TRACE(line);
        WriteFile(std::string("[Init]\r\nbckk=k\r\n") + line + "\r\n");
        EXPECT_THROW(ReadConfiguration(path_, FixedGuid), EConvertError);
    }
}

// The file mixes a comment, a blank line and other sections around the empty key, so a write that
// reordered or dropped anything would show in the comparison.
TEST_F(ConfigFileTest, IdentifierIsMadeOnceAndTheRestOfTheFileIsKept) {
    const std::string before =
        "; settings\r\n[Init]\r\nServerURL=https://s.example/soap/IJaxelServer_5_13\r\n"
        "bckk=\r\nLocal_URL=http://127.0.0.1\r\n\r\n[NumBackUp]\r\n42=1187\r\n"
        "[logs]\r\nlogkit.rootLogger=INFO, R\r\n";
    WriteFile(before);
    int made = 0;
    auto maker = [&] {
        ++made;
        return FixedGuid();
    };
    const TClientConfiguration first = ReadConfiguration(path_, maker);
    EXPECT_EQ(first.InstallationKey, FixedGuid());
    EXPECT_EQ(first.ServerURL, "https://s.example/soap/IJaxelServer_5_13");
    EXPECT_EQ(first.LocalURL, "http://127.0.0.1");
    std::string expected = before;
    // The seven characters replaced are "bckk=" with its CR LF, so the expected file differs from
    // the first one in that line alone.
    expected.replace(expected.find("bckk=\r\n"), 7, "bckk=" + FixedGuid() + "\r\n");
    EXPECT_EQ(ReadFile(), expected);

    const TClientConfiguration second = ReadConfiguration(path_, maker);
    EXPECT_EQ(second.InstallationKey, FixedGuid());
    // The second reading finds the stored identifier and does not call the maker, so the count
    // stays at 1.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ReadFile(), expected);
}

// An installed program folder is only read: the user's own file holds what the client writes and
// wins key by key; the installation's identifier and transaction numbers of an earlier version stay
// in use.
TEST_F(ConfigFileTest, TheUsersFileWinsAndTakesWhatTheClientWrites) {
    const std::string installation =
        "[Init]\r\nServerURL=https://s.example/soap/IJaxelServer_5_13\r\nLocal_Http_Port=98\r\n"
        "AutoSaveInterval=10\r\n\r\n[NumBackUp]\r\n42=1187\r\n7=3\r\n";
    WriteFile(installation);
    // Read-only, so that an attempt to write to the installation's file can fail here as it would
    // in an installed folder; the byte comparison further down checks the same.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
    const std::string user = (dir_ / "user.ini").string();
    std::ofstream(user, std::ios::binary) << "[Init]\r\nAutoSaveInterval=5\r\nTouchKeyboard=mykeyboard -x\r\n"
                                             "[NumBackUp]\r\n7=9\r\n";

    const TClientConfiguration config = ReadConfiguration(path_, user, FixedGuid);
    EXPECT_EQ(config.ServerURL, "https://s.example/soap/IJaxelServer_5_13");
    EXPECT_EQ(config.LocalHttpPort, 98);
    // Both files hold the interval: the user's 5 minutes win over the installation's 10, which
    // gives 300000 ms.
    EXPECT_EQ(config.AutoSaveIntervalMs, 5 * 60000);
    EXPECT_EQ(config.TouchKeyboard, "mykeyboard -x");
    EXPECT_EQ(config.InstallationKey, FixedGuid());
    EXPECT_EQ(TIniFile(user).ReadString("Init", "bckk", ""), FixedGuid());
    TakeOverTransNums(path_, user);
    // Key 42 was only in the installation's file and is copied; key 7 is in both, so the user's 9
    // is not replaced by 3.
    EXPECT_EQ(TIniFile(user).ReadString("NumBackUp", "42", ""), "1187");
    EXPECT_EQ(TIniFile(user).ReadString("NumBackUp", "7", ""), "9"); // the user's own is newer
    EXPECT_EQ(ReadFile(), installation);
    EXPECT_EQ(ConfigFileWithSection(path_, user, "NumBackUp"), user);
    // Neither file has this section, and the installation's path is then the answer.
    EXPECT_EQ(ConfigFileWithSection(path_, user, "logs"), path_);

    // An identifier of the installation keeps the files it enciphered readable.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    // The first eight characters of the old text, "[Init]" and its CR LF, are cut off because the
    // new start already brings them.
    WriteFile("[Init]\r\nbckk={kept}\r\n" + installation.substr(8));
    // The user's file holds the identifier stored above, which would win; without that file the
    // installation's own has to be found.
    std::filesystem::remove(user);
    EXPECT_EQ(ReadConfiguration(path_, user, FixedGuid).InstallationKey, "{kept}");
}

TEST_F(ConfigFileTest, NewIdentifierIsABracedRandomGuid) {
    const std::string a = NewInstallationIdentifier();
    const std::string b = NewInstallationIdentifier();
    // "{8-4-4-4-12}" upper-case hexadecimal, version 4, variant 1.
    ASSERT_EQ(a.size(), 38u) << a;
    for (size_t i = 0; i < a.size(); ++i) {
        const char c = a[i];
        if (i == 0) {
            EXPECT_EQ(c, '{');
        } else if (i == 37) {
            EXPECT_EQ(c, '}');
        } else if (i == 9 || i == 14 || i == 19 || i == 24) {
            EXPECT_EQ(c, '-');
        } else {
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << a;
        }
    }
    // Index 15 is the high digit of byte 6 and index 20 that of byte 8. The latter lies between
    // 0x80 and 0xBF, hence one of 8, 9, A or B.
    EXPECT_EQ(a[15], '4');
    EXPECT_NE(std::string("89AB").find(a[20]), std::string::npos) << a;
    EXPECT_NE(a, b);
}

TEST_F(ConfigFileTest, TemplateWrittenByAppendLine) {
    const std::string service = "http://s.example/soap/IJaxelServer_5_13";
    AppendLine(path_, ConfigTemplate(service));
    EXPECT_EQ(ReadFile(), "[Init]\r\nServerURL=http://s.example/soap/IJaxelServer_5_13\r\nLV_SIZE=350\r\n"
                          "ProxyHttp1.1=OK\r\nLocal_Http_Port=98\r\nLocal_URL=http://127.0.0.1\r\nLogin=\r\n"
                          "\r\n[NumBackUp]\r\n");
    AppendLine(path_, "x");
    // The last 16 characters are the section line with its CR LF (13) and "x" with its own (3),
    // which shows that the second call appended and did not overwrite.
    EXPECT_EQ(ReadFile().substr(ReadFile().size() - 16), "[NumBackUp]\r\nx\r\n");

    // AppendLine adds to what exists, so the file is removed first; otherwise the template would
    // follow the earlier text.
    std::filesystem::remove(path_);
    AppendLine(path_, ConfigTemplate(service));
    const TClientConfiguration config = ReadConfiguration(path_, FixedGuid);
    EXPECT_EQ(config.ServerURL, service);
    EXPECT_EQ(config.LocalURL, "http://127.0.0.1");
    EXPECT_EQ(config.LocalHttpPort, 98);
    EXPECT_TRUE(config.ProxyHttp11);
    EXPECT_EQ(config.LiveUpdateBlockSize, 350000);

    // Opening a file for appending creates the file but not its folder, so a missing folder is a
    // sure way to make the opening fail.
    EXPECT_THROW(AppendLine((dir_ / "missing" / "kivoscope.ini").string(), "x"), EStreamError);
}

// A key set beforehand must survive reading a file without the setting, and be replaced by a file
// that has it.
TEST_F(ConfigFileTest, SharedSecretsAreAppliedOnlyWhenPresent) {
    SetSigningKey("before");
    WriteFile("[Init]\r\nbckk=k\r\n");
    ReadConfiguration(path_, FixedGuid);
    EXPECT_EQ(SigningKey(), "before");
    WriteFile("[Init]\r\nbckk=k\r\n[Security]\r\nSigningKey=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\r\n");
    ReadConfiguration(path_, FixedGuid);
    EXPECT_EQ(SigningKey(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    // The signing key belongs to the process, so the one stored here is replaced before other
    // tests run.
    SetSigningKey("");
}

// The expected address has the report program's name swapped wherever it occurs, in the path as in
// the query: "/Rep.exe?v=Rep" becomes "/Dash.exe?v=Dash". The last row has the name as a folder.
TEST_F(ConfigFileTest, AnAccountWithoutDashboardAddressTakesTheConfiguredProgramsOwn) {
    using streambytes::LoadEncoded;
    using streambytes::Strs;
    struct Case {
        const char* init;
        const char* reportURL;
        const char* dashboardURL;
    };
    const Case cases[] = {
        {"", "https://r.example/bin/KivoReport.exe?p=KivoReport",
         "https://r.example/bin/KivoDashboard.exe?p=KivoDashboard"},
        {"ReportProgram=Rep\r\nDashboardProgram=Dash\r\n", "https://r.example/Rep.exe?v=Rep",
         "https://r.example/Dash.exe?v=Dash"},
        {"ReportProgram=Rep\r\nDashboardProgram=Dash\r\n", "https://r.example/Rep/x", "https://r.example/Dash/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportURL);
        WriteFile(std::string("[Init]\r\nbckk=k\r\n") + c.init);
        // Read before the account is loaded, because this call sets the names that the address is
        // built with. The result itself is not needed.
        ReadConfiguration(path_, FixedGuid);
        TUserAccount account;
        // The record carries a value for FRU and none for FDU, so what FDU holds afterwards was
        // derived.
        ASSERT_EQ(LoadEncoded(Strs({"*", "1", std::string("FRU=$") + c.reportURL}), account), 0);
        EXPECT_EQ(account.Settings.FDU, c.dashboardURL);
    }
    // The names set by the last row are process-wide and would otherwise reach later tests.
    SetReportProgramNames("", "");
}

} // namespace
} // namespace oxbrow
