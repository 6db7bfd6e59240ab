#pragma once
// The client's configuration file "kivoscope.ini" beside the program: the keys the client reads
// with their defaults, the per-installation identifier made at first need, the template written
// at the first start, and AppendLine that writes it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace oxbrow {

inline constexpr const char* ConfigFileName = "kivoscope.ini";
inline constexpr const char* ConfigSectionInit = "Init";
inline constexpr const char* ConfigSectionRetD = "RetD";
inline constexpr const char* ConfigSectionNumBackUp = "NumBackUp"; // transaction-number backups
inline constexpr const char* ConfigSectionProxy = "Proxy";         // proxy settings
inline constexpr const char* ConfigSectionLogs = "logs";           // logging set-up
// Optional settings shared with the server: the message-signing key and the two signed-link
// prefixes. Present keys are applied at reading; they are never logged or shown.
inline constexpr const char* ConfigSectionSecurity = "Security";

inline constexpr int32_t DefaultLocalHttpPort = 21000;
inline constexpr int32_t DefaultLiveUpdateBlockSize = 300000;
inline constexpr int32_t DefaultAutoSaveMinutes = 30;
// The longest auto-save interval whose milliseconds a timer holds (2^31 - 1 ms).
inline constexpr int32_t MaxAutoSaveMinutes = INT32_MAX / 60000;

// What the client reads from its configuration file.
struct TClientConfiguration {
    std::string ServerURL;                                         // Init/ServerURL
    std::string LocalURL;                                          // Init/Local_URL
    int32_t LocalHttpPort = DefaultLocalHttpPort;                  // Init/Local_Http_Port
    bool ProxyHttp11 = false;                                      // Init/ProxyHttp1.1 = "OK"
    int32_t LiveUpdateBlockSize = DefaultLiveUpdateBlockSize;      // Init/LV_SIZE x 1000 bytes
    int64_t AutoSaveIntervalMs = DefaultAutoSaveMinutes * 60000LL; // Init/AutoSaveInterval x 60000
    bool AutoSaveEnabled = true;                                   // the interval is not 0
    std::string InstallationKey;     // Init/bckk; enters the pass phrase of enciphered files
    bool LiveUpdateDisabled = false; // RetD/DisableLU = "OK"
    std::string ReportProgram;       // Init/ReportProgram
    std::string DashboardProgram;    // Init/DashboardProgram
    std::string TouchKeyboard;       // Init/TouchKeyboard: the on-screen keyboard's command (empty: the default)
};

// Said once per run when touch mode cannot start the on-screen keyboard; "%s" is its command.
inline constexpr const char* TouchKeyboardMissingMessage =
    "No on-screen keyboard could be started: \"%s\" is not installed.\r\nInstall it (the Debian package "
    "onboard), or name the keyboard's command in kivoscope.ini (TouchKeyboard= in the section [Init]).";

// The report and dashboard programs' names when the configuration names none.
inline constexpr const char* DefaultReportProgram = "KivoReport";
inline constexpr const char* DefaultDashboardProgram = "KivoDashboard";

// The configuration file's path in the program folder (which ends with its separator).
std::string ConfigFilePath(std::string_view programFolder);

// Makes the per-installation identifier: a new GUID in its braced text form, or empty when none
// could be made.
using TGuidMaker = std::function<std::string()>;
std::string NewInstallationIdentifier();

// Reads the configuration file (a missing file reads as all keys missing), sets the process-wide
// date formats and NoAdminRights, the report and dashboard program names an account's dashboard
// address swaps, applies the optional settings of the "Security" section, and
// writes a new identifier to Init/bckk when that key is empty. Local_Http_Port and
// AutoSaveInterval are converted strictly: a value that is not an integer raises EConvertError.
// The auto-save interval always fits the timer: a negative one reads as the default, a longer one
// as MaxAutoSaveMinutes.
// The same over two files: the user's own (written by the client: the first-start template, the
// identifier, transaction numbers, the proxy password) and the installation's beside the program
// (read only). A key the user's file holds wins; the identifier is written to the user's file.
TClientConfiguration ReadConfiguration(const std::string& programConfigFile, const std::string& userConfigFile,
                                       const TGuidMaker& makeGuid = {});
inline TClientConfiguration ReadConfiguration(const std::string& configFile, const TGuidMaker& makeGuid = {}) {
    return ReadConfiguration(configFile, std::string(), makeGuid);
}

// The ini file whose section is to be read: the user's when it holds the section, else the
// installation's.
std::string ConfigFileWithSection(const std::string& programConfigFile, const std::string& userConfigFile,
                                  std::string_view section);

// Transaction numbers an earlier version kept in the installation's file and the user's file lacks
// are copied into it, so that the login of a locked account still finds them.
void TakeOverTransNums(const std::string& programConfigFile, const std::string& userConfigFile);

// Set by ReadConfiguration when LV_SIZE is 0 (the live update then cannot replace the program).
bool NoAdminRights();
void SetNoAdminRights(bool value);

// The first-start template with every "<ServerURL>" replaced by the service address; lines end
// with CR LF and the text has no final line end.
std::string ConfigTemplate(std::string_view serviceAddress);

// Appends the text and CR LF to the file, creating it empty when missing; raises EStreamError
// on any I/O failure.
void AppendLine(const std::string& fileName, std::string_view text);

} // namespace oxbrow
