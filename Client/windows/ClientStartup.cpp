#include "Client/windows/ClientStartup.h"

#include <filesystem>
#include <system_error>

#include "Client/windows/ConfigFile.h"
#include "Commun/CodePage.h"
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

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

const std::string& MainText(size_t index) { return ResourceTexts().MainWindowTexts[index]; }

} // namespace

TClientFolders ClientFolders(const std::string& programFile, const std::string& userDataFolder) {
    TClientFolders folders;
    folders.ProgramFile = programFile;
    folders.ProgramFolder = WithSeparator(fs::path(programFile).parent_path().string());
    folders.InstanceName = GetInstanceSemaphoreName(programFile);
    std::string base = userDataFolder;
    if (base.empty()) {
        std::error_code error;
        base = (fs::temp_directory_path(error) / "Zorvex").string();
    }
    // The instance name has no separator left; it names one data folder per program folder.
    folders.DataFolder = WithSeparator(base) + folders.InstanceName + "/";
    folders.TempFolder = folders.DataFolder + "tmp/";
    folders.BackupFolder = folders.DataFolder + "bck/";
    folders.ArchiveFolder = folders.DataFolder + "archive/";
    folders.LogFile = folders.DataFolder + "logs/oxbrow.log";
    folders.ConfigFile = ConfigFilePath(folders.ProgramFolder);
    folders.ProxyPassPhraseFile = folders.DataFolder + "proxy-pass-phrase";
    return folders;
}

void CreateWorkFolders(const TClientFolders& folders) {
    for (const std::string& folder : {folders.DataFolder, folders.TempFolder, folders.BackupFolder,
                                      folders.ArchiveFolder, folders.DataFolder + "logs/"}) {
        std::error_code error;
        fs::create_directories(folder, error);
    }
}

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

int LocalServerFirstPort(int configuredPort) {
    if (configuredPort >= FirstUnprivilegedPort)
        return configuredPort;
    RootLog(TLogLevel::Info, "Local_Http_Port " + std::to_string(configuredPort) +
                                 " needs privileges: the local survey server starts its search at " +
                                 std::to_string(FirstUnprivilegedPort));
    return FirstUnprivilegedPort;
}

std::string AlreadyOpenMessage() { return MainText(34); }
std::string DataFolderNotWritableText(const std::string& folder, const std::string& reason) {
    return AnsiToUtf8(InterfaceText(DataFolderNotWritableMessage)) + "\r\n" + folder + "\r\n" + reason;
}
std::string StoreArchivedMessage() { return MainText(35); }
std::string StoreUnusableMessage() { return MainText(36); }

TRunningReceiveTimeout::TRunningReceiveTimeout() {
    TInternetTimeouts timeouts = GetInternetTimeouts();
    savedReceiveTimeout_ = timeouts.Receive > 0 ? timeouts.Receive : -1;
    if (timeouts.Receive < RunningReceiveTimeoutMs) {
        timeouts.Receive = RunningReceiveTimeoutMs;
        SetInternetTimeouts(timeouts);
    }
}

TRunningReceiveTimeout::~TRunningReceiveTimeout() {
    TInternetTimeouts timeouts = GetInternetTimeouts();
    timeouts.Receive = savedReceiveTimeout_ > 0 ? savedReceiveTimeout_ : 0;
    SetInternetTimeouts(timeouts);
}

} // namespace oxbrow
