/*
 * Sets up log4cplus from an INI section or a properties file and writes the program's log lines
 * through its root logger. Settings are first translated from the "logkit." spelling into the
 * pack's own keys, patterns and sizes, then applied; if the root logger is left without a working
 * appender, a default rolling file is added. TLogUtil sits on top: it adds version and id to a
 * line, and for journal lines points the pack at another file and back. Pack calls and shared
 * state go through one recursive lock, and lines are masked and converted to UTF-8 just before
 * writing.
 */
#include "Commun/LogUtil.h"

#include <algorithm>

#include <log4cplus/appender.h>
#include <log4cplus/configurator.h>
#include <log4cplus/fileappender.h>
#include <log4cplus/helpers/loglog.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/hierarchy.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/GlobalConst.h"
#include "Commun/IniFile.h"
#include "Commun/RunTimeText.h"
#include "Commun/Utils.h"

namespace oxbrow {

namespace {

// One lock for everything that reads or changes the pack's configuration through this unit, so
// that lines logged while a journal line has the pack switched to the journal file wait for the
// switch back.
std::recursive_mutex& PackMutex() {
    // The mutex must be recursive: Log holds it while calling RootLog and
    // ConfigureFromPropertiesFile, which lock it again on the same thread. As a function static it
    // is also ready for logging that happens during static initialization.
    static std::recursive_mutex m;
    return m;
}

// Called by the entry points before they touch the pack, so no caller has to initialize it first.
// If initialize throws, the flag stays unset and the next call tries again.
void EnsureInitialized() {
    static std::once_flag once;
    std::call_once(once, [] { log4cplus::initialize(); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

constexpr std::string_view kOwnPrefix = "logkit.";
constexpr std::string_view kPackPrefix = "log4cplus.";

// Option names of appenders and layouts, in the pack's spelling.
struct OptionName {
    std::string_view ours;
    std::string_view pack;
};
// The option part of a key is compared whole and without regard to case, so the order of rows does
// not matter. Several of our spellings may lead to one pack name, as "file" and "filename" do; the
// pack itself is case-sensitive about its names.
constexpr OptionName kOptionNames[] = {
    {"file", "File"},
    {"filename", "File"},
    {"append", "Append"},
    {"maxfilesize", "MaxFileSize"},
    {"maxbackupindex", "MaxBackupIndex"},
    {"threshold", "Threshold"},
    {"immediateflush", "ImmediateFlush"},
    {"createdirs", "CreateDirs"},
    {"datepattern", "DatePattern"},
    {"schedule", "Schedule"},
    {"layout", "layout"},
    {"layout.conversionpattern", "layout.ConversionPattern"},
    {"layout.pattern", "layout.ConversionPattern"},
};

// The names under the prefix that do not name an appender option.
constexpr OptionName kTopNames[] = {
    {"rootlogger", "rootLogger"},
    {"logger.", "logger."},
    {"additivity.", "additivity."},
    {"threshold", "threshold"},
};

// Our key to the pack's key; keys in neither form pass unchanged.
std::string TranslateKey(std::string_view key) {
    // For example "logkit.appender.R.maxfilesize" loses its prefix, keeps the appender name R as
    // written, and becomes "log4cplus.appender.R.MaxFileSize". Keys already in the pack's form
    // take the same path, which corrects their case.
    std::string_view rest;
    if (StartsWithNoCase(key, kOwnPrefix))
        rest = key.substr(kOwnPrefix.size());
    else if (StartsWithNoCase(key, kPackPrefix))
        rest = key.substr(kPackPrefix.size());
    else
        return std::string(key);
    std::string out(kPackPrefix);
    for (const OptionName& top : kTopNames) {
        // Table names that end in a dot are prefixes, and what follows them, such as a logger
        // name, is kept with its case. The others must match the whole rest, so that "threshold"
        // does not catch a longer key.
        if (top.pack.back() == '.' ? StartsWithNoCase(rest, top.ours) : SameText(rest, top.ours)) {
            out += top.pack;
            out += rest.substr(top.ours.size());
            return out;
        }
    }
    if (StartsWithNoCase(rest, "appender.")) {
        out += "appender.";
        // 9 is the length of "appender.", so the rest now starts at the appender's own name.
        rest.remove_prefix(9);
        size_t dot = rest.find('.');
        // Without a further dot the substring runs to the end: the key names the appender itself
        // and its value is the class.
        out += rest.substr(0, dot);
        if (dot == std::string_view::npos)
            return out;
        std::string_view option = rest.substr(dot + 1);
        for (const OptionName& name : kOptionNames) {
            if (SameText(option, name.ours)) {
                out += '.';
                out += name.pack;
                return out;
            }
        }
        // A layout option that is not in the table still gets "layout." in lower case, as the pack
        // expects it; the option name after it stays as written.
        if (StartsWithNoCase(option, "layout.")) {
            out += ".layout.";
            out += option.substr(7);
            return out;
        }
        out += '.';
        out += option;
        return out;
    }
    // Names that match neither a top name nor an appender keep their spelling; just the prefix is
    // normalized.
    out += rest;
    return out;
}

// "%d" is the local date and time in the usual form; every event is one line.
std::string TranslatePattern(std::string_view pattern) {
    // The pack's %d is UTC and its %D local time, hence the change of letter. "%-5p %d %m" becomes
    // "%-5p %D{%Y-%m-%d %H:%M:%S,%q} %m%n", where %q is the milliseconds.
    std::string out;
    bool hasLineEnd = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A percent sign that ends the pattern has no conversion after it and is copied like any
        // other character.
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        // Copy the conversion's format modifiers, then look at its character.
        size_t j = i + 1;
        while (j < pattern.size() &&
               (pattern[j] == '-' || pattern[j] == '.' || (pattern[j] >= '0' && pattern[j] <= '9')))
            ++j;
        // Modifiers that run to the end, as in "%-5", have no conversion character either; the
        // remainder is copied as it stands and the loop ends.
        if (j >= pattern.size()) {
            out += pattern.substr(i);
            break;
        }
        std::string_view modifiers = pattern.substr(i + 1, j - i - 1);
        char conv = pattern[j];
        out += '%';
        out += modifiers;
        if (conv == 'd') {
            out += 'D';
            if (j + 1 >= pattern.size() || pattern[j + 1] != '{')
                out += "{%Y-%m-%d %H:%M:%S,%q}";
        } else {
            // A doubled percent sign is consumed here as one conversion, so in "%%d" the d is
            // plain text and is not turned into a date.
            out += conv;
            if (conv == 'n')
                hasLineEnd = true;
        }
        i = j;
    }
    if (!hasLineEnd)
        out += "%n";
    return out;
}

// "30M", "10MB", "512K": a byte count.
std::string TranslateSize(std::string_view value) {
    // "30M" gives 30 * 1048576 = 31457280 and "512K" gives 524288. A plain number keeps the factor
    // 1.
    std::string text = Trim(value);
    int64_t factor = 1;
    auto dropSuffix = [&](std::string_view suffix, int64_t f) {
        // The text must be longer than the suffix, so a unit with no number before it is not
        // reduced to an empty string.
        if (text.size() > suffix.size() &&
            StartsWithNoCase(std::string_view(text).substr(text.size() - suffix.size()), suffix)) {
            text.resize(text.size() - suffix.size());
            factor = f;
            return true;
        }
        return false;
    };
    // The chain stops at the first suffix that matches, so at most one unit is removed and the
    // factor is set once.
    dropSuffix("GB", 1024LL * 1024 * 1024) || dropSuffix("MB", 1024 * 1024) || dropSuffix("KB", 1024) ||
        dropSuffix("G", 1024LL * 1024 * 1024) || dropSuffix("M", 1024 * 1024) || dropSuffix("K", 1024);
    text = Trim(text);
    if (text.empty())
        return std::string(value);
    // Anything but digits returns the original value with its unit: "1.5M" leaves "1.5" here, and
    // the dot sends back "1.5M".
    for (char c : text)
        if (c < '0' || c > '9')
            return std::string(value);
    return IntToStr(StrToInt64(text) * factor);
}

// Our value to the pack's: class names "logkit.X" become "log4cplus::X".
std::string TranslateValue(std::string_view packKey, std::string_view value) {
    // The test is made on the translated key, so every accepted spelling of the option,
    // "layout.pattern" included, gets the same treatment.
    if (packKey.ends_with(".layout.ConversionPattern"))
        return TranslatePattern(value);
    if (packKey.ends_with(".MaxFileSize"))
        return TranslateSize(value);
    const std::string t = Trim(value);
    // Class names are told by their prefix alone, under whatever key they stand:
    // "logkit.FileAppender" becomes "log4cplus::FileAppender".
    if (StartsWithNoCase(t, kOwnPrefix))
        return "log4cplus::" + t.substr(kOwnPrefix.size());
    return std::string(value);
}

// Compares exact pack class names, so it must be given values that have already been translated.
bool IsFileAppenderClass(std::string_view name) {
    return name == "log4cplus::FileAppender" || name == "log4cplus::RollingFileAppender" ||
           name == "log4cplus::DailyRollingFileAppender" || name == "log4cplus::TimeBasedRollingFileAppender";
}

// The keys "log4cplus.appender.X" that make file appenders.
std::vector<std::string> FileAppenderKeys(const log4cplus::helpers::Properties& props) {
    std::vector<std::string> keys;
    for (const std::string& key : props.propertyNames()) {
        std::string_view k = key;
        if (!k.starts_with("log4cplus.appender."))
            continue;
        // 19 is the length of "log4cplus.appender.". Another dot after it means an option of an
        // appender, such as its File, not the appender itself.
        if (k.substr(19).find('.') != std::string_view::npos)
            continue;
        if (IsFileAppenderClass(Trim(props.getProperty(key))))
            keys.push_back(key);
    }
    return keys;
}

log4cplus::helpers::Properties Translate(const log4cplus::helpers::Properties& in) {
    log4cplus::helpers::Properties out;
    for (const std::string& key : in.propertyNames()) {
        std::string packKey = TranslateKey(key);
        out.setProperty(packKey, TranslateValue(packKey, in.getProperty(key)));
    }
    // Log files are appended to unless the configuration says otherwise.
    for (const std::string& key : FileAppenderKeys(out))
        if (!out.exists(key + ".Append"))
            out.setProperty(key + ".Append", "true");
    return out;
}

// Applies the properties; file appenders take the given file and name when they are set.
class OverridingConfigurator : public log4cplus::PropertyConfigurator {
public:
    OverridingConfigurator(const log4cplus::helpers::Properties& props, std::string appenderName)
        : PropertyConfigurator(props), appenderName_(std::move(appenderName)) {}

protected:
    // The base class calls this as it attaches an appender to a logger. Only the name is changed
    // here: the file path is already in the properties, since the appender has opened its file by
    // now. An empty name leaves the configured one.
    void addAppender(log4cplus::Logger& logger, log4cplus::SharedAppenderPtr& appender) override {
        if (!appenderName_.empty() && dynamic_cast<log4cplus::FileAppenderBase*>(appender.get()))
            appender->setName(appenderName_);
        PropertyConfigurator::addAppender(logger, appender);
    }

private:
    std::string appenderName_;
};

// Lifts any hierarchy-wide disabling, so that the levels of the loggers alone decide what is
// written.
void Prepare() {
    EnsureInitialized();
    log4cplus::Logger::getDefaultHierarchy().enableAll();
    (void)log4cplus::Logger::getRoot();
}

log4cplus::LogLevel PackLevel(TLogLevel level) {
    switch (level) {
    case TLogLevel::Trace:
        return log4cplus::TRACE_LOG_LEVEL;
    case TLogLevel::Debug:
        return log4cplus::DEBUG_LOG_LEVEL;
    case TLogLevel::Info:
        return log4cplus::INFO_LOG_LEVEL;
    case TLogLevel::Warn:
        return log4cplus::WARN_LOG_LEVEL;
    case TLogLevel::Error:
        return log4cplus::ERROR_LOG_LEVEL;
    case TLogLevel::Fatal:
        return log4cplus::FATAL_LOG_LEVEL;
    }
    // Reached by a value outside the enumeration, which is then logged as information.
    return log4cplus::INFO_LOG_LEVEL;
}

// Tests by really opening the file, so it can leave new folders and an empty file behind. Existing
// content is kept.
bool CanOpenForAppend(const std::string& file) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // A bare file name has no parent to create. A failure to create folders is not looked at,
    // because the open that follows fails in that case.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Reads the stream of a file appender (the pack keeps it to its kind).
struct FileAppenderStream : log4cplus::FileAppenderBase {
    static bool IsOpen(log4cplus::FileAppenderBase& appender) {
        // The stream is a protected member of the base class. Naming it through the derived struct
        // gives access, and the resulting member pointer applies to any file appender, so no
        // FileAppenderStream object is ever made.
        return (appender.*(&FileAppenderStream::out)).is_open();
    }
};

// An appender that writes: not closed, and for a file appender, its file open.
bool IsWorkingAppender(const log4cplus::SharedAppenderPtr& appender) {
    // The pack can keep an appender whose file failed to open, so being attached is not enough to
    // count as working. Appenders that are not file appenders count as soon as they are not
    // closed.
    if (!appender || appender->isClosed())
        return false;
    auto* file = dynamic_cast<log4cplus::FileAppenderBase*>(appender.get());
    return file == nullptr || FileAppenderStream::IsOpen(*file);
}

bool RootHasWorkingAppender() {
    for (const log4cplus::SharedAppenderPtr& appender : log4cplus::Logger::getRoot().getAllAppenders())
        if (IsWorkingAppender(appender))
            return true;
    return false;
}

std::string OwnProgramPath() {
    // The link names the running executable on Linux; if it cannot be read the result is empty and
    // nothing is thrown.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// The state of the front end.
struct LogUtilState {
    // Log drops its lines until Init or WriteToConfiguredLog sets this.
    bool enabled = false;
    std::string configFile;
    std::string logFolder;
    // A line goes to the journal file when its own bits and this mask have at least one bit in
    // common; 0 turns the journal off.
    uint32_t journalMask = 0;
};

LogUtilState& State() {
    static LogUtilState state;
    return state;
}

// The caller must hold PackMutex, since the shared state and the pack's configuration change
// together here. The state is stored first, so it stays set even when configuring throws.
void InitLocked(const std::string& configFile, const std::string& logFolder, uint32_t journalMask) {
    LogUtilState& s = State();
    s.journalMask = journalMask;
    s.configFile = configFile.empty() ? std::string("ServerParams.conf") : configFile;
    // File names are appended directly to the folder, so it has to end in a separator in both
    // cases.
    s.logFolder = logFolder.empty() ? JoinPath(".", "Log", true, '/') : AppendSeparator(logFolder, '/');
    s.enabled = true;
    const std::string base = TLogUtil::ExeBaseName(OwnProgramPath());
    ConfigureFromPropertiesFile(s.configFile, s.logFolder + base + ".log", base);
}

// Id 12 gives "[12]: {V...} text"; zero or a negative id means no id, and the line starts with the
// version.
std::string Prefixed(std::string_view message, int id) {
    std::string line;
    if (id <= 0) {
        line = std::string("{V") + BuildVersion + "} ";
    } else {
        line = "[" + IntToStr(id) + "]: {V" + BuildVersion + "} ";
    }
    line += message;
    return line;
}

// The action code is the index into this table, so a row inserted or moved changes the meaning of
// the codes after it. Codes 0 to 12 are also the ones for which LogPersonalDataAction writes
// whether the data was visible.
constexpr const char* kActionNames[] = {
    "Dataview Access",
    "Dataview Export",
    "Dataview Download",
    "Export Many Individual Answers",
    "Edit Survey's Personal Data",
    "Export survey data with answers",
    "Campaign Access",
    "Access Dataview from an Analysis Item",
    "Export Respondents Campaign Data",
    "Export Data From Address Book",
    "Access Individual Answers",
    "Export Individual Answers",
    "Purge Expired Personal Data",
    "User Successfully Saved Survey",
    "User Failed to Save Survey",
    "User Successfully Published Survey",
    "User Failed to Publish Survey",
    "User Successfully Unpublished Survey",
    "User Failed to Unpublish Survey",
    "User Successfully Opened Survey",
    "User Failed to Open Survey",
    "User Successfully Removed Survey",
    "User Failed to Remove Survey",
    "User Successfully Created Survey",
    "User Failed to Create Survey",
    "User Successfully Connected",
    "User Connection Failed : Bad Login",
    "Error during User Connection",
    "User Successfully Disconnected",
    "User Failed to Disconnect",
};

} // namespace

// Reads the section into properties and applies them after translation. A failure does not reach
// the caller.
void ConfigureFromIniSection(TIniFile& ini, std::string_view section) {
    std::lock_guard<std::recursive_mutex> lock(PackMutex());
    EnsureInitialized();
    try {
        log4cplus::helpers::Properties props;
        for (const std::string& key : ini.ReadSection(section))
            props.setProperty(key, ini.ReadString(section, key, ""));
        log4cplus::PropertyConfigurator configurator(Translate(props));
        configurator.configure();
    } catch (const std::exception& e) {
        // Errors go to the pack's internal log, because the configuration that failed may have
        // left no usable appender.
        log4cplus::helpers::LogLog& internal = *log4cplus::helpers::LogLog::getLogLog();
        internal.error("Could not read configuration file [" + ini.FileName() + "] " + e.what());
        internal.error("Ignoring configuration file [" + ini.FileName() + "]");
    }
}

void ConfigureLoggingFromIni(TIniFile& ini, std::string_view section) {
    std::lock_guard<std::recursive_mutex> lock(PackMutex());
    // Differs from the call below it by this step alone, which makes sure a previous disabling
    // does not silence the new configuration.
    Prepare();
    ConfigureFromIniSection(ini, section);
}

void ConfigureFromPropertiesFile(const std::string& propertiesFile, const std::string& logFile,
                                 const std::string& appenderName) {
    std::lock_guard<std::recursive_mutex> lock(PackMutex());
    EnsureInitialized();
    // Start afresh, so that a switch of log file leaves no appender of the previous one.
    log4cplus::Logger::getDefaultHierarchy().resetConfiguration();
    Prepare();
    std::error_code ec;
    // A missing file is not an error: with no configuration applied, the check at the end adds the
    // default appender. The error code keeps the test from throwing.
    if (!propertiesFile.empty() && std::filesystem::is_regular_file(propertiesFile, ec)) {
        log4cplus::helpers::Properties props = Translate(log4cplus::helpers::Properties(propertiesFile));
        if (!logFile.empty())
            for (const std::string& key : FileAppenderKeys(props))
                props.setProperty(key + ".File", logFile);
        OverridingConfigurator configurator(props, appenderName);
        configurator.configure();
    }
    // Asked after configuring, since an appender may be declared and still have failed to open its
    // file.
    if (!RootHasWorkingAppender())
        AddDefaultRollingAppender(logFile, appenderName);
}

void AddDefaultRollingAppender(const std::string& logFile, const std::string& appenderName,
                               int64_t maxFileSize, int maxBackupIndex) {
    std::lock_guard<std::recursive_mutex> lock(PackMutex());
    EnsureInitialized();
    // Appenders whose file could not be opened write nothing: the default takes their place.
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    // The pack returns the list by value, so removing appenders while going through it does not
    // affect the loop.
    for (const log4cplus::SharedAppenderPtr& appender : root.getAllAppenders())
        if (!IsWorkingAppender(appender))
            root.removeAppender(appender);
    std::string file = logFile;
    // If the wanted file cannot be opened, the log falls back to the working directory: appender
    // name "JournalAction" gives "JournalAction.log".
    if (file.empty() || !CanOpenForAppend(file))
        file = appenderName + ".log";
    // The last two arguments make the pack flush after each event and create missing folders.
    log4cplus::SharedAppenderPtr appender(
        new log4cplus::RollingFileAppender(file, static_cast<long>(maxFileSize), maxBackupIndex, true, true));
    appender->setName(appenderName);
    appender->setLayout(std::make_unique<log4cplus::PatternLayout>(TranslatePattern(DefaultLogLayout)));
    // Trace and debug lines are dropped by this appender even when the root logger lets them
    // through.
    appender->setThreshold(log4cplus::INFO_LOG_LEVEL);
    root.addAppender(appender);
}

bool RootLoggerNeedsAppender() {
    std::lock_guard<std::recursive_mutex> lock(PackMutex());
    EnsureInitialized();
    // A root logger switched off writes nothing, so it needs no appender even when it has none.
    return log4cplus::Logger::getRoot().getLogLevel() != log4cplus::OFF_LOG_LEVEL && !RootHasWorkingAppender();
}

namespace {

// Read and changed only while PackMutex is held, by RootLog through Redacted and by AddLogSecret.
std::vector<std::string>& LogSecrets() {
    static std::vector<std::string> secrets;
    return secrets;
}

// The message with every registered secret masked; the longest secrets go first, so that a
// secret that holds a shorter one is masked whole.
std::string Redacted(std::string_view message) {
    std::string line(message);
    for (const std::string& secret : LogSecrets()) {
        const std::string_view mask = LogSecretMask;
        // The search goes on behind the inserted mask. Starting again at the same place would loop
        // forever if the mask itself held the secret.
        for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + mask.size()))
            line.replace(at, secret.size(), mask);
    }
    return line;
}

} // namespace

void AddLogSecret(std::string_view secret) {
    // An empty secret would be found at every position, and masking would insert text without end.
    if (secret.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(PackMutex());
    std::vector<std::string>& secrets = LogSecrets();
    if (std::find(secrets.begin(), secrets.end(), secret) != secrets.end())
        return;
    secrets.emplace_back(secret);
    // With "ab" and "abcd" registered, "abcd" must be tried first, or masking "ab" would leave
    // "cd" readable. The order has to hold after each addition, because Redacted goes through the
    // list as it is.
    std::stable_sort(secrets.begin(), secrets.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

// Nothing thrown while writing a line reaches the caller, so logging can be used inside error
// handling.
void RootLog(TLogLevel level, std::string_view message) {
    try {
        std::lock_guard<std::recursive_mutex> lock(PackMutex());
        EnsureInitialized();
        // The log file is UTF-8: messages are model texts in the code page (exception texts,
        // server values), sometimes with UTF-8 parts; both come out as UTF-8.
        log4cplus::Logger::getRoot().log(PackLevel(level), MixedAnsiToUtf8(Redacted(message)));
    } catch (...) {
    }
}

void TLogUtil::Init(const std::string& configFile, const std::string& logFolder, uint32_t journalMask) {
    try {
        std::lock_guard<std::recursive_mutex> lock(PackMutex());
        InitLocked(configFile, logFolder, journalMask);
    } catch (...) {
    }
}

// Turns logging on without touching the pack, for a program that has configured it by other means.
// The mask of 0 matters: a journal line would otherwise reset that configuration.
void TLogUtil::WriteToConfiguredLog() {
    try {
        std::lock_guard<std::recursive_mutex> lock(PackMutex());
        LogUtilState& s = State();
        s.journalMask = 0;
        s.enabled = true;
    } catch (...) {
    }
}

void TLogUtil::Log(TLogLevel level, std::string_view message, uint32_t journalBits, int id) {
    try {
        std::lock_guard<std::recursive_mutex> lock(PackMutex());
        LogUtilState& s = State();
        if (!s.enabled)
            return;
        const std::string line = Prefixed(message, id);
        if ((journalBits & s.journalMask) != 0) {
            // This resets the pack, so the line goes to the journal file and not to the program's
            // log. The lock is held until the switch back, which keeps other threads' lines out of
            // the journal.
            ConfigureFromPropertiesFile(s.configFile, s.logFolder + "JournalAction.log", "JournalAction");
            // RootLog swallows its own exceptions, so a failed write still reaches the switch back
            // below.
            RootLog(level, line);
            // InitLocked takes references and assigns these same fields, so it is given copies.
            const std::string configFile = s.configFile;
            const std::string logFolder = s.logFolder;
            InitLocked(configFile, logFolder, 1);
        } else {
            RootLog(level, line);
        }
    } catch (...) {
    }
}

// Lets a caller find out whether building a message is worth it. Just the root logger's level is
// asked: an appender's threshold, such as the one of the default appender, can still drop the
// line.
bool TLogUtil::IsEnabled(TLogLevel level) {
    try {
        std::lock_guard<std::recursive_mutex> lock(PackMutex());
        if (!State().enabled)
            return false;
        EnsureInitialized();
        return log4cplus::Logger::getRoot().isEnabledFor(PackLevel(level));
    } catch (...) {
        return false;
    }
}

// Builds one line from the parts that are filled. Account "u1", survey "s1", code 0 and visible
// data give "UA: u1 - S: s1 - DPVisible: True - Action: Dataview Access", with the detail in
// brackets at the end if there is one.
void TLogUtil::LogPersonalDataAction(std::string_view userAccount, std::string_view survey,
                                     std::string_view login, std::string_view address,
                                     std::string_view elementId, std::string_view personalData,
                                     bool personalDataVisible, int actionCode, std::string_view detail) {
    std::string line;
    try {
        auto add = [&](std::string_view label, std::string_view value) {
            // An empty value leaves out its label and separator too, so the line has no empty
            // fields.
            if (value.empty())
                return;
            line += label;
            line += value;
            line += " - ";
        };
        add("UA: ", userAccount);
        add("S: ", survey);
        add("Login: ", login);
        add("IP: ", address);
        add("IDElement: ", elementId);
        add("DP: ", personalData);
        if (actionCode >= 0 && actionCode <= 12)
            add("DPVisible: ", personalDataVisible ? "True" : "False");
        line += "Action: ";
        line += PersonalDataActionName(actionCode);
        if (!detail.empty()) {
            line += " (";
            line += detail;
            line += ")";
        }
    } catch (...) {
        // The failure is logged on its own, without a journal bit; the part of the line built so
        // far is still written afterwards.
        Log(TLogLevel::Error, "Error during RGPD Log creation", 0, -1);
    }
    // Bit 1 sends the line to the journal file when the mask has that bit, otherwise it goes to
    // the normal log. The id of -1 leaves out the id prefix.
    Log(TLogLevel::Info, line, 1, -1);
}

std::string TLogUtil::PersonalDataActionName(int code) {
    constexpr int count = static_cast<int>(sizeof kActionNames / sizeof kActionNames[0]);
    // The count comes from the table, so codes 0 to 29 have a name and added rows are accepted
    // without a change here.
    if (code < 0 || code >= count)
        return "Unknown PersonalDataActionType";
    return kActionNames[code];
}

std::string TLogUtil::ExeBaseName(std::string_view path) {
    // Both kinds of slash and the drive colon end the folder part. It is cut off before the dot is
    // looked for, so a dot in a folder name does no harm: "/opt/a.b/server" gives "server".
    size_t sep = path.find_last_of("\\/:");
    std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    // Only the last extension is removed: "server.x.bin" gives "server.x".
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

uint32_t TLogUtil::JournalMask() {
    // Waits for a journal switch in progress, so the mask is not read halfway through a change.
    std::lock_guard<std::recursive_mutex> lock(PackMutex());
    return State().journalMask;
}

} // namespace oxbrow
