#include "Client/windows/ClientStartup.h"
#include "session/SoapTransport.h"
#include "Commun/LogUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

TEST(ClientStartup, FoldersOfOneProgramFolder) {
    const TClientFolders f = ClientFolders("/opt/field app/bin/oxbrow", "/home/u/.local/share/Zorvex");
    EXPECT_EQ(f.ProgramFolder, "/opt/field app/bin/");
    EXPECT_EQ(f.InstanceName, "KivoscopeMobileSem__opt_fieldapp_bin_");
    EXPECT_EQ(f.DataFolder, "/home/u/.local/share/Zorvex/KivoscopeMobileSem__opt_fieldapp_bin_/");
    EXPECT_EQ(f.TempFolder, f.DataFolder + "tmp/");
    EXPECT_EQ(f.BackupFolder, f.DataFolder + "bck/");
    EXPECT_EQ(f.ArchiveFolder, f.DataFolder + "archive/");
    EXPECT_EQ(f.LogFile, f.DataFolder + "logs/oxbrow.log");
    EXPECT_EQ(f.ConfigFile, "/opt/field app/bin/kivoscope.ini");
    EXPECT_EQ(f.ProxyPassPhraseFile, f.DataFolder + "proxy-pass-phrase");
    // Another program folder has its own data.
    EXPECT_NE(ClientFolders("/opt/other/oxbrow", "/d").DataFolder, ClientFolders("/opt/field/oxbrow", "/d").DataFolder);
}

// The client's log takes what the session and the views log through the front end, also when the
// configured file cannot be opened.
TEST(ClientLogging, FrontEndLinesReachTheClientsLog) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_client_log_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "logs");
    {
        std::ofstream ini(dir / "kivoscope.ini", std::ios::binary);
        ini << "[logs]\nlogkit.rootLogger=INFO, R\nlogkit.appender.R=logkit.RollingFileAppender\n"
               "logkit.appender.R.File="
            << (dir / "gone" / "r.log").string() << "\n";
    }
    const fs::path log = dir / "logs" / "oxbrow.log";
    ConfigureLogging((dir / "kivoscope.ini").string(), log.string());
    TLogUtil::Log(TLogLevel::Error, "The transaction number was not stored: disk full");
    TLogUtil::LogPersonalDataAction("7", "12", "", "", "", "", true, 0, "");
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(LogStartLine), std::string::npos) << text;
    EXPECT_NE(text.find("} The transaction number was not stored: disk full"), std::string::npos) << text;
    EXPECT_NE(text.find("UA: 7 - S: 12 - DPVisible: True - Action: Dataview Access"), std::string::npos) << text;
    fs::remove_all(dir);
}

// While the client runs, a server may stay silent for 500 s before a call fails; a process that
// allows longer keeps it, and the earlier value comes back at the end.
TEST(ClientStartup, ServerRepliesMayTakeLongerWhileTheClientRuns) {
    const TInternetTimeouts before = GetInternetTimeouts();
    const struct {
        int Receive;
        int Running;
    } cases[] = {{0, 500000}, {600000, 600000}, {30000, 500000}};
    for (const auto& c : cases) {
        SetInternetTimeouts({1000, 2000, c.Receive});
        {
            TRunningReceiveTimeout running;
            EXPECT_EQ(GetInternetTimeouts().Receive, c.Running) << c.Receive;
            EXPECT_EQ(GetInternetTimeouts().Connect, 1000);
            EXPECT_EQ(GetInternetTimeouts().Send, 2000);
        }
        EXPECT_EQ(GetInternetTimeouts().Receive, c.Receive);
    }
    SetInternetTimeouts(before);
}

TEST(ClientStartup, PrivilegedPortsMoveUpTo1024) {
    EXPECT_EQ(LocalServerFirstPort(98), 1024);
    EXPECT_EQ(LocalServerFirstPort(1023), 1024);
    EXPECT_EQ(LocalServerFirstPort(1024), 1024);
    EXPECT_EQ(LocalServerFirstPort(21000), 21000);
}

TEST(ClientStartup, UncommittedFilesOfTheLastRunGoToAPartBackup) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_start_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bck");
    fs::create_directories(dir / "archive");
    const std::string data = (dir / "bck").string() + "/";
    const std::string archive = (dir / "archive").string() + "/";
    std::ofstream(dir / "bck" / "UA7.srz") << "committed";

    TStoreCheck clean = CheckLocalStore(data, archive);
    EXPECT_FALSE(clean.StoreArchived);
    EXPECT_FALSE(clean.StoreUnusable);

    std::ofstream(dir / "bck" / "NEW-UA7.srz") << "never committed";
    TStoreCheck check = CheckLocalStore(data, archive);
    EXPECT_TRUE(check.StoreArchived);
    EXPECT_FALSE(check.StoreUnusable);
    EXPECT_FALSE(fs::exists(dir / "bck" / "NEW-UA7.srz"));
    EXPECT_TRUE(fs::exists(dir / "bck" / "UA7.srz"));
    int archives = 0;
    for (const auto& entry : fs::directory_iterator(dir / "archive"))
        archives += entry.path().extension() == ".zip";
    EXPECT_EQ(archives, 1);
    EXPECT_EQ(StoreArchivedMessage().substr(0, 55), "A problem occurred during the last Tessaly file backup.");
    fs::remove_all(dir);
}

} // namespace
} // namespace oxbrow
