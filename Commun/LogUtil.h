#pragma once
// Logging: the set-up of the process-wide logging pack from an ini section or a properties
// file, the default rolling log file, and the front end that prefixes lines with the version.
//
// Configuration keys are written in the pack's own form, beginning with "logkit.":
//   logkit.rootLogger=INFO, R
//   logkit.appender.R=logkit.RollingFileAppender
//   logkit.appender.R.File=logs/oxbrow.log
//   logkit.appender.R.MaxFileSize=10MB        (bytes, or with K/KB, M/MB, G/GB)
//   logkit.appender.R.MaxBackupIndex=5
//   logkit.appender.R.Threshold=INFO
//   logkit.appender.R.layout=logkit.PatternLayout
//   logkit.appender.R.layout.ConversionPattern=%d [%5p] %m
// Option names compare case-insensitively ("fileName" is also taken for File, "pattern" for
// ConversionPattern). In a pattern, %d is the local date and time "yyyy-mm-dd hh:mm:ss,zzz", and
// each event makes one line (the line end is added when the pattern has none).
#include <cstdint>
#include <string>
#include <string_view>

namespace oxbrow {

class TIniFile;

enum class TLogLevel { Trace, Debug, Info, Warn, Error, Fatal };

// The layout of the log lines.
inline constexpr const char* DefaultLogLayout = "%d [%5p] %m";

// Applies every key of the section as a property of the pack. Errors go to the pack's internal
// log ("Could not read configuration file [...]", "Ignoring configuration file [...]").
void ConfigureFromIniSection(TIniFile& ini, std::string_view section);
// Switches every level on, then ConfigureFromIniSection.
void ConfigureLoggingFromIni(TIniFile& ini, std::string_view section);
// Starts afresh from the properties file (when it exists), with every file appender it makes
// writing to logFile under the name appenderName; adds the default rolling appender when the
// root logger is left without one.
void ConfigureFromPropertiesFile(const std::string& propertiesFile, const std::string& logFile,
                                 const std::string& appenderName);
// A rolling file appender on the root logger: threshold INFO, layout DefaultLogLayout. A file
// that cannot be opened is replaced by appenderName + ".log". The root's file appenders whose file
// could not be opened are taken off.
void AddDefaultRollingAppender(const std::string& logFile, const std::string& appenderName,
                               int64_t maxFileSize = 30 * 1024 * 1024, int maxBackupIndex = 3);
// True when the root logger is switched on (its level is not OFF) but has no appender that
// writes (a file appender whose file could not be opened writes nothing).
bool RootLoggerNeedsAppender();
// Logs a line through the root logger. The message is a model text: code-page bytes, where
// well-formed UTF-8 sequences may stand too; the line is written in UTF-8.
void RootLog(TLogLevel level, std::string_view message);

// Texts that never reach a log line (passwords, keys): every line written through RootLog (and so
// through TLogUtil) has each occurrence of each of them replaced by LogSecretMask first. They stay
// registered for the life of the process; an empty text is ignored.
void AddLogSecret(std::string_view secret);
inline constexpr const char* LogSecretMask = "********";

// The logging front end: lines carry the build version, and journal lines (personal-data actions)
// can go to a file of their own. Writes nothing before Init or WriteToConfiguredLog.
class TLogUtil {
public:
    TLogUtil() = delete;

    // Empty arguments give "ServerParams.conf" and the folder "Log" under the current folder.
    // Never raises.
    static void Init(const std::string& configFile, const std::string& logFolder, uint32_t journalMask);
    // For a program that configured its own log (the client): the front end writes its lines,
    // journal lines included, through the root logger as it stands, without configuring anything.
    static void WriteToConfiguredLog();
    // Never raises. A call whose journal bits share a bit with the journal mask writes its line
    // to "JournalAction.log" in the log folder, then switches back to the program's log with
    // the journal mask 1.
    static void Log(TLogLevel level, std::string_view message, uint32_t journalBits = 0, int id = 0);
    // Whether a line of that level would be written now: callers test it before they build a
    // costly message.
    static bool IsEnabled(TLogLevel level);
    static void LogPersonalDataAction(std::string_view userAccount, std::string_view survey,
                                      std::string_view login, std::string_view address,
                                      std::string_view elementId, std::string_view personalData,
                                      bool personalDataVisible, int actionCode, std::string_view detail);
    static std::string PersonalDataActionName(int code);
    // The file name without its folder and without its extension.
    static std::string ExeBaseName(std::string_view path);
    static uint32_t JournalMask();
};

} // namespace oxbrow
