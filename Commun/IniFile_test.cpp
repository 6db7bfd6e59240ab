/*
 * Checks TIniFile against real files, comparing the bytes on disk as well as the values returned.
 * The fixture gives each test a folder of its own, and the test either writes starting content
 * there or begins with no file. The write test edits an expected string in step with its calls, so
 * each comparison builds on the earlier ones and the order of the steps matters.
 */
#include "Commun/IniFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace oxbrow {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("oxbrow_ini_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // Only the path is set here; the tests for a new file and for refused writes rely on the
        // file not existing yet.
        path_ = (dir_ / "kivoscope.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void WriteFile(const std::string& bytes) {
        // Binary mode keeps the CR LF pairs unchanged on platforms that translate line ends. The
        // stream closes on return, before a TIniFile reads the path.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A file that cannot be opened gives an empty string, just like an empty file, so absence has
    // to be tested through the file system.
    std::string ReadFile() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    std::string path_;
};

// Comments, blanks around "=", CR LF line ends, a trailing blank line and no line end at the end.
const std::string kSample = "; client settings\r\n"
                            "[Init]\r\n"
                            "Server = https://example.test/ws \r\n"
                            "Port=8080\r\n"
                            "; the next key is hexadecimal\r\n"
                            "Mask=0x1F\r\n"
                            "\r\n"
                            "[NumBackUp]\r\n"
                            "user1=41\r\n"
                            "\r\n"
                            "[logs]\r\n"
                            "logkit.rootLogger=INFO, R";

TEST_F(IniFileTest, ReadsCaseInsensitivelyAndValuesAsWritten) {
    WriteFile(kSample);
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("init", "SERVER", "x"), "https://example.test/ws");
    EXPECT_EQ(ini.ReadString("Init", "Missing", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("Nowhere", "Port", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadInteger("INIT", "port", 0), 8080);
    // 0x1F is 1 * 16 + 15 = 31. The next check uses -7 so that the fallback cannot be confused
    // with a 0.
    EXPECT_EQ(ini.ReadInteger("Init", "Mask", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Init", "Server", -7), -7);
    EXPECT_TRUE(ini.ReadBool("Init", "Port", false));
    EXPECT_FALSE(ini.ReadBool("Init", "Missing", false));
    EXPECT_EQ(ini.ReadString("logs", "logkit.rootLogger", ""), "INFO, R");
    EXPECT_EQ(ini.ReadSections(), (TStringList{"Init", "NumBackUp", "logs"}));
    EXPECT_EQ(ini.ReadSection("init"), (TStringList{"Server", "Port", "Mask"}));
    EXPECT_EQ(ini.ReadSectionValues("NumBackUp"), (TStringList{"user1=41"}));
    EXPECT_TRUE(ini.ValueExists("numbackup", "USER1"));
    EXPECT_FALSE(ini.ValueExists("numbackup", "user2"));
    EXPECT_TRUE(ini.SectionExists("LOGS"));
    EXPECT_FALSE(ini.SectionExists("Proxy"));
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFileByteForByte) {
    WriteFile(kSample);
    TIniFile ini(path_);

    ini.WriteString("INIT", "server", "https://other.test"); // an existing key: only its value changes
    std::string expected = kSample;
    // 23 is the length of the old value; the blanks around it must survive.
    expected.replace(expected.find("https://example.test/ws"), 23, "https://other.test");
    EXPECT_EQ(ReadFile(), expected);

    ini.WriteInteger("NumBackUp", "user2", 7); // a new key after the section's last key
    // 10 is the length of "user1=41" plus CR LF, so the new line lands before the blank line that
    // closes the section.
    expected.insert(expected.find("user1=41\r\n") + 10, "user2=7\r\n");
    EXPECT_EQ(ReadFile(), expected);

    ini.WriteBool("Proxy", "UseProxy", true); // a new section at the end
    // The sample's last line has no line end, so the first CR LF completes that line rather than
    // adding a blank one.
    expected += "\r\n[Proxy]\r\nUseProxy=1\r\n";
    EXPECT_EQ(ReadFile(), expected);

    ini.DeleteKey("numbackup", "USER1");
    expected.erase(expected.find("user1=41\r\n"), 10);
    EXPECT_EQ(ReadFile(), expected);

    ini.EraseSection("logs");
    // The blank line before [logs] counts as part of the section above and stays.
    expected.erase(expected.find("[logs]"), expected.find("[Proxy]") - expected.find("[logs]"));
    EXPECT_EQ(ReadFile(), expected);
    EXPECT_EQ(ini.ReadString("Proxy", "UseProxy", ""), "1");

    // No temporary file is left behind.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(IniFileTest, NewFileAndChangesMadeByAnotherWriter) {
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("Init", "Server", "none"), "none");
    ini.WriteString("Init", "Server", "a");
    EXPECT_EQ(ReadFile(), "[Init]\nServer=a\n");

    TIniFile other(path_);
    other.WriteInteger("RetD", "AutoSaveInterval", 30);
    EXPECT_EQ(ini.ReadInteger("RetD", "AutoSaveInterval", 0), 30); // sees the other writer's key
    ini.WriteString("Init", "Server", "b");                        // and keeps it
    EXPECT_EQ(ReadFile(), "[Init]\nServer=b\n[RetD]\nAutoSaveInterval=30\n");
}

TEST_F(IniFileTest, ValuesThatWouldBreakTheFileAreRefused) {
    TIniFile ini(path_);
    EXPECT_THROW(ini.WriteString("Init", "Server", "a\r\n[Other]"), EIniFileException);
    EXPECT_THROW(ini.WriteString("Init", "Key=1", "a"), EIniFileException);
    EXPECT_THROW(ini.WriteString("In]it", "Key", "a"), EIniFileException);
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(IniFileTest, UnwritableFolderRaises) {
    TIniFile ini((dir_ / "missing" / "x.ini").string());
    try {
        ini.WriteString("Init", "Server", "a");
        // Reached only when the write did not throw.
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.FileName());
    }
}

} // namespace
} // namespace oxbrow
