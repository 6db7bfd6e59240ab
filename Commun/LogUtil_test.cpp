/*
 * Runs the logging set-up and its front end against real files and checks the lines they leave on
 * disk. The fixture gives each of its tests a fresh folder and makes it the current one, so
 * relative paths such as "logs/oxbrow.log" land inside it; the helpers then read the files back.
 * The logging set-up is process-wide and outlives a test, so a test configures the pack for itself
 * before it expects any line. The last test needs no files and checks only the naming helpers.
 */
#include "Commun/LogUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Commun/IniFile.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty text, so a check on a missing log fails on its
// content.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line end that closes the file adds no empty last line, so the size is the number of lines
// logged: "a\nb\n" gives two, an empty file none.
std::vector<std::string> Lines(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A temporary folder that is also the current folder while the test runs.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side apart; the
        // folder is emptied first because a process id can come round again.
        dir_ = fs::temp_directory_path() / ("oxbrow_log_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so that the process does not stand in a folder
        // that is gone.
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    fs::path previous_;
};

// "2024-03-15 09:05:00,123 [ INFO] message": '9' stands for a digit, 'L' for a level letter or blank.
bool InLayout(const std::string& line) {
    // The shape has 32 characters and covers the prefix only; any message may follow. The size
    // test must come before the loop, which indexes the line up to the length of the shape.
    const std::string shape = "9999-99-99 99:99:99,999 [LLLLL] ";
    if (line.size() < shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = line[i];
        if (shape[i] == '9'   ? !(c >= '0' && c <= '9')
            : shape[i] == 'L' ? !(c == ' ' || (c >= 'A' && c <= 'Z'))
                              : c != shape[i])
            return false;
    }
    return true;
}

TEST_F(LogTest, IniSectionConfiguresARollingFileThatRollsOverAtItsSize) {
    {
        std::ofstream ini(dir_ / "kivoscope.ini", std::ios::binary);
        ini << "[Init]\r\nServer=x\r\n"
               "[logs]\r\n"
               "logkit.rootLogger=INFO, R\r\n"
               "logkit.appender.R=logkit.RollingFileAppender\r\n"
               "logkit.appender.R.fileName="
            << (dir_ / "logs" / "oxbrow.log").string()
            << "\r\n"
               "logkit.appender.R.maxFileSize=200KB\r\n"
               "logkit.appender.R.maxBackupIndex=2\r\n"
               "logkit.appender.R.CreateDirs=true\r\n"
               "logkit.appender.R.layout=logkit.PatternLayout\r\n"
               "logkit.appender.R.layout.ConversionPattern=%d [%5p] %m\r\n";
    }
    TIniFile ini((dir_ / "kivoscope.ini").string());
    ConfigureLoggingFromIni(ini, "logs");
    EXPECT_FALSE(RootLoggerNeedsAppender());

    RootLog(TLogLevel::Debug, "below the root level");
    RootLog(TLogLevel::Error, "first error");
    const std::string filler(100, 'x');
    // Each line takes 140 to 143 bytes: 32 of prefix, 107 to 110 of message and the line end. With
    // the first error that makes 356,434 bytes, more than one file of 200KB (204,800 bytes) but
    // less than two, so exactly one rollover is due.
    for (int i = 0; i < 2500; ++i)
        RootLog(TLogLevel::Info, "line " + std::to_string(i) + " " + filler);

    const fs::path log = dir_ / "logs" / "oxbrow.log";
    ASSERT_TRUE(fs::exists(log.string() + ".1"));
    // The 200 bytes of slack leave room for one whole line that crosses the limit.
    EXPECT_LE(fs::file_size(log), 200u * 1024u + 200u);
    EXPECT_LE(fs::file_size(log.string() + ".1"), 200u * 1024u + 200u);
    EXPECT_FALSE(fs::exists(log.string() + ".2"));
    const std::vector<std::string> older = Lines(log.string() + ".1");
    ASSERT_FALSE(older.empty());
    EXPECT_TRUE(InLayout(older[0])) << older[0];
    // Had the debug line been written, it would stand first in this older file.
    EXPECT_NE(older[0].find(" [ERROR] first error"), std::string::npos) << older[0];
    EXPECT_NE(older[1].find(" [ INFO] line 0 x"), std::string::npos) << older[1];
    const std::vector<std::string> current = Lines(log);
    ASSERT_FALSE(current.empty());
    for (const std::string& line : current)
        ASSERT_TRUE(InLayout(line)) << line;
    EXPECT_NE(current.back().find("line 2499 x"), std::string::npos);
    EXPECT_EQ(ReadFile(log).find("below the root level"), std::string::npos);
}

TEST_F(LogTest, RootLoggerWithoutAppenderGetsTheDefaultRollingFile) {
    {
        std::ofstream ini(dir_ / "client.ini", std::ios::binary);
        ini << "[logs]\nlogkit.rootLogger=DEBUG\n";
    }
    TIniFile ini((dir_ / "client.ini").string());
    ConfigureLoggingFromIni(ini, "logs");
    ASSERT_TRUE(RootLoggerNeedsAppender());
    AddDefaultRollingAppender("logs/oxbrow.log", "default", 10000000, 5);
    EXPECT_FALSE(RootLoggerNeedsAppender());
    // The root level DEBUG lets this line pass, but the appender's own threshold INFO stops it, so
    // the file ends up with one line.
    RootLog(TLogLevel::Debug, "under the threshold");
    RootLog(TLogLevel::Warn, "kept");
    const std::vector<std::string> lines = Lines(dir_ / "logs" / "oxbrow.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(InLayout(lines[0])) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" [ WARN] kept")) << lines[0];

    // The file is UTF-8 throughout: code-page texts are converted, UTF-8 parts stay as they are.
    RootLog(TLogLevel::Warn, "Contenu re\xE7u : d\xC3\xA9j\xC3\xA0 vu");
    // The single byte E7 becomes the pair C3 A7, while the pairs C3 A9 and C3 A0 are UTF-8 already
    // and pass unchanged.
    const std::vector<std::string> utf8 = Lines(dir_ / "logs" / "oxbrow.log");
    ASSERT_EQ(utf8.size(), 2u);
    EXPECT_TRUE(utf8[1].ends_with(" [ WARN] Contenu re\xC3\xA7u : d\xC3\xA9j\xC3\xA0 vu")) << utf8[1];

    // A file that cannot be opened gives way to the appender's name.
    ConfigureFromPropertiesFile("", (dir_ / "logs" / "oxbrow.log" / "not-a-folder.log").string(), "fallback");
    // "oxbrow.log" is a file by now, so it cannot serve as the folder of the new log; the line
    // goes to "fallback.log" in the current folder.
    RootLog(TLogLevel::Info, "in the fallback");
    EXPECT_NE(ReadFile(dir_ / "fallback.log").find("in the fallback"), std::string::npos);
}

TEST_F(LogTest, LogUtilPrefixesLinesAndDivertsJournalLines) {
    // Nothing is written before Init.
    TLogUtil::Log(TLogLevel::Info, "too early");
    TLogUtil::LogPersonalDataAction("", "S1", "", "", "", "", false, 25, "");
    EXPECT_FALSE(fs::exists(dir_ / "Log"));

    // Mask 2 shares no bit with the journal bit 1 of personal-data lines (2 & 1 = 0), so those
    // lines stay in the program's log.
    TLogUtil::Init("", "", 2);
    const std::string base = TLogUtil::ExeBaseName(fs::read_symlink("/proc/self/exe").string());
    const fs::path programLog = dir_ / "Log" / (base + ".log");
    const fs::path journal = dir_ / "Log" / "JournalAction.log";

    TLogUtil::Log(TLogLevel::Info, "plain");
    TLogUtil::Log(TLogLevel::Warn, "with id", 0, 42);
    TLogUtil::LogPersonalDataAction("", "Survey1", "", "", "", "", false, 25, ""); // bit 1 is not journalled
    std::vector<std::string> lines = Lines(programLog);
    ASSERT_EQ(lines.size(), 3u);
    // The version is spelled out in these checks, so they must follow a change of the build
    // version. An id other than 0 stands before it, as in [42], and empty fields such as the
    // account leave no label behind.
    EXPECT_TRUE(lines[0].ends_with("[ INFO] {V14.0.3.471} plain")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("[ WARN] [42]: {V14.0.3.471} with id")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with("[ INFO] {V14.0.3.471} S: Survey1 - Action: User Successfully Connected"))
        << lines[2];
    EXPECT_FALSE(fs::exists(journal));

    // Now 3 & 1 = 1, so the next personal-data line goes to the journal file; the mask is 1
    // afterwards, no longer 3.
    TLogUtil::Init("", "", 3);
    TLogUtil::LogPersonalDataAction("acc", "Survey1", "bob", "127.0.0.1", "7", "email", false, 3,
                                    "two files");
    EXPECT_EQ(TLogUtil::JournalMask(), 1u);
    TLogUtil::Log(TLogLevel::Info, "back in the program log");

    const std::vector<std::string> journalLines = Lines(journal);
    ASSERT_EQ(journalLines.size(), 1u);
    EXPECT_TRUE(journalLines[0].ends_with(
        "{V14.0.3.471} UA: acc - S: Survey1 - Login: bob - IP: 127.0.0.1 - IDElement: 7 - DP: email - "
        "DPVisible: False - Action: Export Many Individual Answers (two files)"))
        << journalLines[0];
    lines = Lines(programLog);
    ASSERT_EQ(lines.size(), 4u); // earlier lines kept, the journal line not among them
    EXPECT_TRUE(lines[3].ends_with("back in the program log")) << lines[3];
}

TEST_F(LogTest, PropertiesFileAppendersWriteToTheGivenFile) {
    {
        std::ofstream conf(dir_ / "ServerParams.conf", std::ios::binary);
        conf << "logkit.rootLogger=INFO, A\n"
                "logkit.appender.A=logkit.FileAppender\n"
                "logkit.appender.A.File=elsewhere.log\n"
                "logkit.appender.A.layout=logkit.PatternLayout\n"
                "logkit.appender.A.layout.ConversionPattern=%5p %m\n";
    }
    // The same set-up runs twice to show that starting afresh neither empties the file nor doubles
    // the appender: each message appears once.
    ConfigureFromPropertiesFile("ServerParams.conf", (dir_ / "given.log").string(), "given");
    RootLog(TLogLevel::Info, "one");
    ConfigureFromPropertiesFile("ServerParams.conf", (dir_ / "given.log").string(), "given");
    RootLog(TLogLevel::Error, "two");
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere.log"));
    EXPECT_EQ(ReadFile(dir_ / "given.log"), " INFO one\nERROR two\n"); // appended to, not started again
}

// A configured file that cannot be opened (its folder is missing) writes nothing: the default
// file takes its place, from a properties file as from an ini section.
TEST_F(LogTest, TheDefaultFileStandsInForAConfiguredFileThatCannotOpen) {
    // Unlike the first test, this one sets no CreateDirs, so the folder "missing" is not made and
    // the appender has no file to write to.
    const std::string appender = "logkit.appender.A=logkit.FileAppender\n"
                                 "logkit.appender.A.File=" + (dir_ / "missing" / "a.log").string() + "\n";
    {
        std::ofstream conf(dir_ / "ServerParams.conf", std::ios::binary);
        conf << "logkit.rootLogger=INFO, A\n" << appender;
    }
    ConfigureFromPropertiesFile("ServerParams.conf", (dir_ / "absent" / "given.log").string(), "given");
    RootLog(TLogLevel::Info, "kept from the properties");
    EXPECT_NE(ReadFile(dir_ / "absent" / "given.log").find("kept from the properties"), std::string::npos);

    {
        std::ofstream ini(dir_ / "client.ini", std::ios::binary);
        ini << "[logs]\nlogkit.rootLogger=INFO, A\n" << appender;
    }
    TIniFile ini((dir_ / "client.ini").string());
    ConfigureLoggingFromIni(ini, "logs");
    ASSERT_TRUE(RootLoggerNeedsAppender());
    AddDefaultRollingAppender("logs/oxbrow.log", "default");
    EXPECT_FALSE(RootLoggerNeedsAppender());
    RootLog(TLogLevel::Info, "kept from the ini");
    const std::vector<std::string> lines = Lines(dir_ / "logs" / "oxbrow.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("kept from the ini")) << lines[0];
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST(LogUtilNamesTest, ActionNamesAndBaseNames) {
    EXPECT_EQ(TLogUtil::PersonalDataActionName(0), "Dataview Access");
    // Codes 0 and 29 have names; their outer neighbours -1 and 30 give the unknown text.
    EXPECT_EQ(TLogUtil::PersonalDataActionName(26), "User Connection Failed : Bad Login");
    EXPECT_EQ(TLogUtil::PersonalDataActionName(29), "User Failed to Disconnect");
    EXPECT_EQ(TLogUtil::PersonalDataActionName(30), "Unknown PersonalDataActionType");
    EXPECT_EQ(TLogUtil::PersonalDataActionName(-1), "Unknown PersonalDataActionType");
    // Both kinds of slash end a folder, dots in a folder name are no extension, and only the last
    // extension is cut.
    EXPECT_EQ(TLogUtil::ExeBaseName("C:\\Program Files\\app.exe"), "app");
    EXPECT_EQ(TLogUtil::ExeBaseName("C:\\tools.v2\\app"), "app");
    EXPECT_EQ(TLogUtil::ExeBaseName("/opt/x.y/server"), "server");
    EXPECT_EQ(TLogUtil::ExeBaseName("app.tar.gz"), "app.tar");
}

} // namespace
} // namespace oxbrow
