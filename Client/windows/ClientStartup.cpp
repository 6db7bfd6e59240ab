/*
 * Works out a client's folder paths from its program file, makes and checks those folders, sets up
 * the log, checks the local store and supplies the messages shown when one of these steps fails.
 * ClientFolders only computes paths; the functions that touch the disk take its result, or single
 * paths from it. Order matters: AdoptEarlierDataFolder does nothing once the new data folder
 * exists, so it has to run before CreateWorkFolders or a MakePrivateFolder on that folder. Most
 * disk failures come back as a reason or a log line, or are dropped, rather than thrown.
 */
#include "Client/windows/ClientStartup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Client/windows/ConfigFile.h"
#include "Commun/CodePage.h"
#include "Commun/Digests.h"
#include "Commun/IniFile.h"
#include "Commun/LogUtil.h"
#include "Commun/ResourceTexts.h"
#include "session/LocalStore.h"
#include "session/SoapTransport.h"
#include "session/StoreBackup.h"
#include "session/Workstation.h"

namespace oxbrow {

namespace fs = std::filesystem;

namespace {

// An empty folder becomes "/", so a program file given without a directory yields the root as its
// folder.
std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

const std::string& MainText(size_t index) { return ResourceTexts().MainWindowTexts[index]; }

} // namespace

// The digest is taken over the folder with its final "/". Changing that text, even by the
// separator alone, changes the name and so points the client at a different, empty data folder.
std::string InstanceNameOfProgram(const std::string& programFile) {
    const std::string readable = GetInstanceSemaphoreName(programFile);
    const std::string folder = WithSeparator(fs::path(programFile).parent_path().string());
    return readable + "-" + MD5HexOfText(folder, 16);
}

// Relative values are passed over as if unset. The empty result makes ClientFolders put the user's
// configuration in the data folder.
std::string ZorvexConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return (fs::path(config) / "Zorvex").string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return (fs::path(home) / ".config" / "Zorvex").string();
    return {};
}

TClientFolders ClientFolders(const std::string& programFile, const std::string& userDataFolder,
                             const std::string& userConfigFolder) {
    TClientFolders folders;
    folders.ProgramFile = programFile;
    folders.ProgramFolder = WithSeparator(fs::path(programFile).parent_path().string());
    folders.InstanceName = InstanceNameOfProgram(programFile);
    std::string base = userDataFolder;
    if (base.empty()) {
        // A folder of the system's temporary folder is shared: each user has a name of their own.
        std::error_code error;
        base = (fs::temp_directory_path(error) / ("Zorvex-" + std::to_string(::geteuid()))).string();
    }
    // The instance name has no separator left; it names one data folder per program folder.
    folders.UserFolder = WithSeparator(base);
    // The paths below are built from DataFolder, which therefore has to be set first.
    // EarlierDataFolder differs from it only by the missing digest and shares its parent, which
    // lets the takeover be a plain rename.
    folders.DataFolder = folders.UserFolder + folders.InstanceName + "/";
    folders.EarlierDataFolder = folders.UserFolder + GetInstanceSemaphoreName(programFile) + "/";
    folders.TempFolder = folders.DataFolder + "tmp/";
    folders.BackupFolder = folders.DataFolder + "bck/";
    folders.ArchiveFolder = folders.DataFolder + "archive/";
    folders.LogFile = folders.DataFolder + "logs/oxbrow.log";
    folders.ConfigFile = ConfigFilePath(folders.ProgramFolder);
    folders.UserConfigFolder =
        userConfigFolder.empty() ? folders.DataFolder : WithSeparator(userConfigFolder) + folders.InstanceName + "/";
    folders.UserConfigFile = ConfigFilePath(folders.UserConfigFolder);
    folders.ProxyPassPhraseFile = folders.DataFolder + "proxy-pass-phrase";
    return folders;
}

// The data folder comes first in the list because the others lie inside it. A folder with mode
// 0755 has group and other bits set and is brought to 0700; one already at 0700 is left untouched.
void CreateWorkFolders(const TClientFolders& folders) {
    for (const std::string& folder : {folders.DataFolder, folders.TempFolder, folders.BackupFolder,
                                      folders.ArchiveFolder, folders.DataFolder + "logs/"}) {
        std::error_code error;
        fs::create_directories(folder, error);
        // Folders an earlier version made open to others are narrowed to their owner.
        const fs::perms mode = fs::status(folder, error).permissions();
        if (!error && (mode & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
            fs::permissions(folder, fs::perms::owner_all, error);
    }
}

// What `reason` holds depends on the result: the system's error text, "uid N" for another owner,
// or the octal mode when others can write. It is empty for fcPrivate.
TFolderCheck MakePrivateFolder(const std::string& folder, std::string& reason) {
    reason.clear();
    std::string path = folder;
    // With a final "/", lstat would follow a symbolic link and report its target, hiding who owns
    // the link.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    // A failure to make the parents is not tested above, since mkdir then fails too and gives the
    // reason. An existing path is no error here: it goes through the same checks as a new one.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = std::strerror(errno);
        return TFolderCheck::fcCannotCreate;
    }
    struct stat link{};
    struct stat info{};
    if (::lstat(path.c_str(), &link) != 0 || ::stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return TFolderCheck::fcCannotCreate;
    }
    if (!S_ISDIR(info.st_mode)) {
        reason = std::strerror(ENOTDIR);
        return TFolderCheck::fcCannotCreate;
    }
    // A link another user placed is theirs, wherever it leads.
    const uid_t owner = S_ISLNK(link.st_mode) && link.st_uid != ::geteuid() ? link.st_uid : info.st_uid;
    if (owner != ::geteuid()) {
        reason = "uid " + std::to_string(owner);
        return TFolderCheck::fcOtherOwner;
    }
    // Mode 0775 is refused here with the reason "0775", because narrowing it now would not undo
    // what others may already have put inside. Mode 0755 passes, as others can only read, and is
    // narrowed to 0700 below.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        reason = mode;
        return TFolderCheck::fcOthersWrite;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        reason = std::strerror(errno);
        return TFolderCheck::fcCannotCreate;
    }
    return TFolderCheck::fcPrivate;
}

std::string FolderRefusedText(TFolderCheck check, const std::string& folder, const std::string& reason) {
    switch (check) {
    case TFolderCheck::fcPrivate: return {};
    case TFolderCheck::fcCannotCreate: return DataFolderNotWritableText(folder, reason);
    case TFolderCheck::fcOtherOwner:
        return AnsiToUtf8(InterfaceText(DataFolderOtherOwnerMessage)) + "\r\n" + folder + " (" + reason + ")";
    case TFolderCheck::fcOthersWrite:
        return AnsiToUtf8(InterfaceText(DataFolderOthersWriteMessage)) + "\r\n" + folder + " (" + reason + ")";
    }
    return {};
}

// An empty `running` skips the test for a client in use. Read access for others does not prevent
// the takeover; CreateWorkFolders narrows the folder afterwards.
std::string AdoptEarlierDataFolder(const TClientFolders& folders,
                                   const std::function<bool(const std::string& instanceName)>& running) {
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link at the new name counts as
    // existing and stops the takeover.
    if (folders.EarlierDataFolder.empty() || fs::exists(fs::symlink_status(folders.DataFolder, error)))
        return {};
    const std::string earlier = folders.EarlierDataFolder.substr(0, folders.EarlierDataFolder.size() - 1);
    struct stat info{};
    if (::lstat(earlier.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    // A client of an earlier version still running there keeps its folder.
    const std::string earlierName = fs::path(earlier).filename().string();
    if (running && running(earlierName))
        return "The data folder " + earlier + " of an earlier version is in use: it was not taken over";
    const std::string target = folders.DataFolder.substr(0, folders.DataFolder.size() - 1);
    if (::rename(earlier.c_str(), target.c_str()) != 0)
        return "The data folder " + earlier + " of an earlier version was not taken over: " + std::strerror(errno);
    return "The data folder " + earlier + " of an earlier version is now " + target;
}

// The start line comes last so that it reaches whichever appender was set up, from the
// configuration or by default.
void ConfigureLogging(const std::string& configFile, const std::string& logFile) {
    {
        TIniFile ini(configFile);
        ConfigureLoggingFromIni(ini, ConfigSectionLogs);
    }
    if (RootLoggerNeedsAppender())
        AddDefaultRollingAppender(logFile, "oxbrow", 10000000, 5);
    // The lines the session and the views log through the front end go to this log too.
    TLogUtil::WriteToConfiguredLog();
    RootLog(TLogLevel::Info, LogStartLine);
}

// At most one flag is set, and neither when the store needed nothing. Recovery runs before the
// search for uncommitted files, and pruning runs last so that an archive made here counts towards
// the limit.
TStoreCheck CheckLocalStore(const std::string& dataFolder, const std::string& archiveFolder) {
    TStoreCheck check;
    if (RecoverInterruptedCommit(dataFolder, archiveFolder)) {
        if (!NoUncommittedFiles(dataFolder)) {
            check.StoreArchived = true;
            MakePartBackup(dataFolder, archiveFolder);
        }
    } else {
        check.StoreUnusable = true;
        MakeFullBackup(dataFolder, archiveFolder);
    }
    PruneBackupZips(archiveFolder);
    return check;
}

// For example, 8080 is returned as it is, while 80, 0 or a negative port gives 1024.
int LocalServerFirstPort(int configuredPort) {
    if (configuredPort >= FirstUnprivilegedPort)
        return configuredPort;
    RootLog(TLogLevel::Info, "Local_Http_Port " + std::to_string(configuredPort) +
                                 " needs privileges: the local survey server starts its search at " +
                                 std::to_string(FirstUnprivilegedPort));
    return FirstUnprivilegedPort;
}

// This text and the two store messages are picked by position, so the indexes must follow the
// order of MainWindowTexts. They are returned as the table holds them, without the AnsiToUtf8 step
// of the folder messages.
std::string AlreadyOpenMessage() { return MainText(34); }
std::string DataFolderNotWritableText(const std::string& folder, const std::string& reason) {
    return AnsiToUtf8(InterfaceText(DataFolderNotWritableMessage)) + "\r\n" + folder + "\r\n" + reason;
}
std::string StoreArchivedMessage() { return MainText(35); }
std::string StoreUnusableMessage() { return MainText(36); }

// A timeout of 30,000 ms is saved and raised to 500,000; one of 600,000 is saved and kept. Zero or
// less is saved as -1 and also raised.
TRunningReceiveTimeout::TRunningReceiveTimeout() {
    TInternetTimeouts timeouts = GetInternetTimeouts();
    savedReceiveTimeout_ = timeouts.Receive > 0 ? timeouts.Receive : -1;
    if (timeouts.Receive < RunningReceiveTimeoutMs) {
        timeouts.Receive = RunningReceiveTimeoutMs;
        SetInternetTimeouts(timeouts);
    }
}

// The timeouts are read again so that only Receive is put back and changes made to the others
// meanwhile survive. A Receive value set during the object's life is overwritten, and nested
// objects must end in reverse order to restore the first value.
TRunningReceiveTimeout::~TRunningReceiveTimeout() {
    TInternetTimeouts timeouts = GetInternetTimeouts();
    timeouts.Receive = savedReceiveTimeout_ > 0 ? savedReceiveTimeout_ : 0;
    SetInternetTimeouts(timeouts);
}

} // namespace oxbrow
