#pragma once
// The client's start-up: its folders, its logging, the check of the local store left by the
// previous run, the start of its local survey server and the messages of these steps.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace oxbrow {

inline constexpr const char* ApplicationTitle = "Tessaly";
inline constexpr const char* ClientVersionText = "14.0.3.471";
inline constexpr const char* ClientInternalVersion = "14.0.3";
inline constexpr const char* TranslationsOutOfDateMessage =
    "Translations files for this application are not up to date. This application is about to close, please "
    "restart it and then select the language you want.";
// The first port the local survey server may take: lower ones need privileges.
inline constexpr int FirstUnprivilegedPort = 1024;

// Where the client keeps its files. The configuration file lies beside the program; the work
// folders lie in the client's data folder, one per program folder, since the program folder of an
// installed program cannot be written. Every folder path ends with "/".
struct TClientFolders {
    std::string ProgramFile;
    std::string ProgramFolder;
    std::string UserFolder;    // "$XDG_DATA_HOME/Zorvex/": the data folders and instance locks
    std::string DataFolder;    // "$XDG_DATA_HOME/Zorvex/<instance name>/"
    std::string EarlierDataFolder; // the data folder's name in versions before the instance name's digest
    std::string TempFolder;    // "tmp/": pages and pictures of the open survey
    std::string BackupFolder;  // "bck/": the local store and the client information
    std::string ArchiveFolder; // "archive/": dated backup archives
    std::string LogFile;       // "logs/oxbrow.log"
    std::string ConfigFile;    // the configuration file beside the program (the installation's; only read)
    std::string UserConfigFolder; // "$XDG_CONFIG_HOME/Zorvex/<instance name>/"
    std::string UserConfigFile;   // the user's own configuration file there: what the client writes
    std::string ProxyPassPhraseFile; // the installation's pass phrase of the proxy password (owner only)
    std::string InstanceName;  // the single-instance name of the program folder
};

// The single-instance name of a program folder, which also names its data folder: the semaphore
// name (readable, but "/opt/a_b/" and "/opt/a/b/" share it) and a digest of the whole folder path.
std::string InstanceNameOfProgram(const std::string& programFile);

// The per-user folder ("$XDG_DATA_HOME/Zorvex", else "$HOME/.local/share/Zorvex") is given by the
// caller; empty gives "Zorvex-<uid>" under the system's temporary folder.
// The user's settings lie in the per-user configuration folder ("$XDG_CONFIG_HOME/Zorvex", else
// "$HOME/.config/Zorvex"), given by the caller; empty puts them in the data folder.
TClientFolders ClientFolders(const std::string& programFile, const std::string& userDataFolder,
                             const std::string& userConfigFolder = {});
// "$XDG_CONFIG_HOME/Zorvex", else "$HOME/.config/Zorvex"; empty when neither is set.
std::string ZorvexConfigFolder();
// Creates each work folder that is missing (one level under the data folder; failures are not
// reported: later saves fail where they happen).
void CreateWorkFolders(const TClientFolders& folders);

// A folder of the client's is its user's alone: made (with its parents) readable and writable by
// its owner only, an own folder others could read is narrowed to its owner, and one that another
// user owns or others can write to is refused, since they could read or swap what it receives.
enum class TFolderCheck { fcPrivate, fcCannotCreate, fcOtherOwner, fcOthersWrite };
TFolderCheck MakePrivateFolder(const std::string& folder, std::string& reason);
// The message (UTF-8, in the interface language) of a folder the check did not accept.
std::string FolderRefusedText(TFolderCheck check, const std::string& folder, const std::string& reason);

// The data folder of an earlier version (named without the digest) becomes this program folder's
// when this one has none yet, the earlier one is the user's own, private and not in use by a
// running client of an earlier version. The line for the log: what was done, or why not (empty when
// there was nothing to take over).
// `running` tells whether a client runs under an instance name (holds its lock).
std::string AdoptEarlierDataFolder(const TClientFolders& folders,
                                   const std::function<bool(const std::string& instanceName)>& running);

// The logging set-up: section "logs" of the configuration file, then, when the root logger is on
// and has no appender, a rolling file on logFile (appending, 10,000,000 bytes, 5 backups, threshold
// INFO, layout "%d [%5p] %m"); the front end TLogUtil writes to that log; then the start line.
void ConfigureLogging(const std::string& configFile, const std::string& logFile);
inline constexpr const char* LogStartLine =
    "Log system configured for client version 14.0.3.471 (internal : 14.0.3)";

// What the store check found.
struct TStoreCheck {
    bool StoreArchived = false; // uncommitted files of the last run went to a part backup
    bool StoreUnusable = false; // an interrupted commit could not be undone: a full backup, no store
};
// Checks the store of the data folder: an interrupted commit is undone (else the store goes to a
// full backup); files of a save that was never committed go to a part backup. Then keeps at most
// nine backup archives.
TStoreCheck CheckLocalStore(const std::string& dataFolder, const std::string& archiveFolder);

// The first port the local server tries: ports below 1024 are moved up to 1024, and the log says so.
int LocalServerFirstPort(int configuredPort);

// While the client runs, a server reply may be silent for 500,000 ms (a large download the server
// prepares) unless the process allows longer already; the earlier value comes back when it ends.
inline constexpr int RunningReceiveTimeoutMs = 500000;
class TRunningReceiveTimeout {
public:
    TRunningReceiveTimeout();
    ~TRunningReceiveTimeout();
    TRunningReceiveTimeout(const TRunningReceiveTimeout&) = delete;
    TRunningReceiveTimeout& operator=(const TRunningReceiveTimeout&) = delete;

private:
    int savedReceiveTimeout_; // -1: none was set
};

// The messages of the start-up step.
std::string AlreadyOpenMessage();
// The data folder cannot be written (the single-instance lock could not be made there): the
// folder and the system's reason follow.
inline constexpr const char* DataFolderNotWritableMessage =
    "Tessaly cannot start: its data folder cannot be written.";
inline constexpr const char* DataFolderOtherOwnerMessage =
    "Tessaly cannot start: its data folder belongs to another user.";
inline constexpr const char* DataFolderOthersWriteMessage =
    "Tessaly cannot start: other users can write to its data folder.";
// The message (UTF-8) naming the folder and the reason.
std::string DataFolderNotWritableText(const std::string& folder, const std::string& reason);
std::string StoreArchivedMessage();
std::string StoreUnusableMessage();

} // namespace oxbrow
