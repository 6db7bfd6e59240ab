#include "Client/windows/ClientStartup.h"
#include "Commun/Digests.h"
#include "session/SoapTransport.h"
#include "Commun/LogUtil.h"
#include "updater/InstanceLock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

TEST(ClientStartup, FoldersOfOneProgramFolder) {
    const TClientFolders f =
        ClientFolders("/opt/field app/bin/oxbrow", "/home/u/.local/share/Zorvex", "/home/u/.config/Zorvex");
    EXPECT_EQ(f.ProgramFolder, "/opt/field app/bin/");
    // The readable name of the folder, then the digest of its whole path.
    EXPECT_EQ(f.InstanceName, "KivoscopeMobileSem__opt_fieldapp_bin_-" + MD5HexOfText("/opt/field app/bin/", 16));
    EXPECT_EQ(f.UserFolder, "/home/u/.local/share/Zorvex/");
    EXPECT_EQ(f.DataFolder, "/home/u/.local/share/Zorvex/" + f.InstanceName + "/");
    EXPECT_EQ(f.EarlierDataFolder, "/home/u/.local/share/Zorvex/KivoscopeMobileSem__opt_fieldapp_bin_/");
    EXPECT_EQ(f.UserConfigFile, "/home/u/.config/Zorvex/" + f.InstanceName + "/kivoscope.ini");
    EXPECT_EQ(f.TempFolder, f.DataFolder + "tmp/");
    EXPECT_EQ(f.BackupFolder, f.DataFolder + "bck/");
    EXPECT_EQ(f.ArchiveFolder, f.DataFolder + "archive/");
    EXPECT_EQ(f.LogFile, f.DataFolder + "logs/oxbrow.log");
    EXPECT_EQ(f.ConfigFile, "/opt/field app/bin/kivoscope.ini");
    EXPECT_EQ(f.ProxyPassPhraseFile, f.DataFolder + "proxy-pass-phrase");
    // Another program folder has its own data, also where the readable names are alike.
    const struct {
        const char* First;
        const char* Second;
    } pairs[] = {{"/opt/other/oxbrow", "/opt/field/oxbrow"},
                 {"/opt/tess_a/oxbrow", "/opt/tess/a/oxbrow"},
                 {"/opt/my tess/oxbrow", "/opt/mytess/oxbrow"},
                 {"/opt/a:b/oxbrow", "/opt/a-b/oxbrow"}};
    for (const auto& pair : pairs) {
        EXPECT_NE(ClientFolders(pair.First, "/d").DataFolder, ClientFolders(pair.Second, "/d").DataFolder)
            << pair.First;
        EXPECT_NE(InstanceNameOfProgram(pair.First), InstanceNameOfProgram(pair.Second)) << pair.First;
    }
    // Without a per-user folder, one of the temporary folder named for the user; without a
    // configuration folder, the settings lie in the data folder.
    const TClientFolders temporary = ClientFolders("/opt/field/oxbrow", "");
    EXPECT_EQ(temporary.UserFolder, (fs::temp_directory_path() / ("Zorvex-" + std::to_string(::geteuid()))).string() + "/");
    EXPECT_EQ(temporary.UserConfigFile, temporary.DataFolder + "kivoscope.ini");
}

// The client's folders are its user's alone: made 0700, an own folder others could read narrowed,
// one another user owns or others can write to refused (they could read or swap what it receives).
TEST(ClientStartup, FoldersAreTheUsersAloneOrRefused) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_private_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    std::string reason;

    EXPECT_EQ(MakePrivateFolder((dir / "new" / "deeper").string() + "/", reason), TFolderCheck::fcPrivate) << reason;
    EXPECT_EQ(modeOf(dir / "new" / "deeper"), fs::perms::owner_all);

    fs::create_directories(dir / "readable");
    fs::permissions(dir / "readable", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(MakePrivateFolder((dir / "readable").string(), reason), TFolderCheck::fcPrivate);
    EXPECT_EQ(modeOf(dir / "readable"), fs::perms::owner_all);

    fs::create_directories(dir / "open");
    fs::permissions(dir / "open", fs::perms::all);
    EXPECT_EQ(MakePrivateFolder((dir / "open").string(), reason), TFolderCheck::fcOthersWrite);
    EXPECT_EQ(reason, "0777");
    EXPECT_EQ(modeOf(dir / "open"), fs::perms::all) << "a refused folder is left as it is";

    std::ofstream(dir / "file") << "not a folder";
    EXPECT_EQ(MakePrivateFolder((dir / "file").string(), reason), TFolderCheck::fcCannotCreate);

    fs::create_directories(dir / "theirs");
    const uid_t other = ::geteuid() == 0 ? 65534 : 0;
    if (::chown((dir / "theirs").c_str(), other, static_cast<gid_t>(-1)) == 0) {
        EXPECT_EQ(MakePrivateFolder((dir / "theirs").string(), reason), TFolderCheck::fcOtherOwner);
        EXPECT_EQ(reason, "uid " + std::to_string(other));
        fs::create_directory_symlink(dir / "theirs", dir / "link");
        EXPECT_EQ(MakePrivateFolder((dir / "link").string(), reason), TFolderCheck::fcOtherOwner);
    }
    EXPECT_NE(FolderRefusedText(TFolderCheck::fcOthersWrite, "/x/", "0777").find("other users can write"),
              std::string::npos);
    fs::remove_all(dir);
}

// An installation upgraded from a version whose data folder had no digest keeps its data: the earlier
// folder is taken over, unless it is not the user's own, is open to others, or a client of the
// earlier version runs in it; a folder of the new name is never replaced.
TEST(ClientStartup, TheEarlierDataFolderIsTakenOverWhenItIsSafe) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_adopt_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
    const TClientFolders f = ClientFolders("/opt/tess/oxbrow", (dir / "user").string());
    const auto running = [&f](const std::string& name) {
        return IsInstanceLocked(InstanceLockPath(f.UserFolder, name));
    };
    const fs::path earlier = f.EarlierDataFolder, data = f.DataFolder;
    const auto reset = [&] {
        fs::remove_all(earlier);
        fs::remove_all(data);
        fs::create_directories(earlier / "bck");
        fs::permissions(earlier, fs::perms::owner_all);
        std::ofstream(earlier / "bck" / "UA7.srz") << "answers";
    };

    reset();
    fs::create_directories(data);
    EXPECT_EQ(AdoptEarlierDataFolder(f, running), "");
    EXPECT_TRUE(fs::exists(earlier / "bck" / "UA7.srz"));

    reset();
    fs::permissions(earlier, fs::perms::all);
    EXPECT_EQ(AdoptEarlierDataFolder(f, running), "");
    EXPECT_FALSE(fs::exists(data));

    reset();
    {
        TInstanceLock earlierClient(
            InstanceLockPath(f.UserFolder, fs::path(earlier.parent_path()).filename().string()));
        ASSERT_TRUE(earlierClient.Acquired());
        EXPECT_NE(AdoptEarlierDataFolder(f, running).find("in use"), std::string::npos);
        EXPECT_FALSE(fs::exists(data));
    }

    reset();
    EXPECT_NE(AdoptEarlierDataFolder(f, running).find(" is now "), std::string::npos);
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_TRUE(fs::exists(data / "bck" / "UA7.srz"));
    fs::remove_all(dir);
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
