#pragma once
// The live update: the updater's command line and the work of its one window, which swaps the
// client's downloaded files into place and offers to start the client again.
//
// Command line (six arguments): the client's instance semaphore name; the client's program file
// and its download; the language library and its download; then "0" (wait for the client to end
// and offer its restart) or any other value (no wait, no restart). "rien" "rien" marks an absent
// pair. Targets are files directly in the program folder; relative names are taken from the
// current folder (the OpenSSL refresh passes "ssleay32.dll" "ssleay32.dll.temp" and so on).
#include <string>
#include <vector>

#include "Commun/Exception.h"

namespace oxbrow {

class IUpdaterFiles;
class IInstanceProbe;
class IProcessStarter;
class IUpdaterClock;
class IUpdaterView;
class TUpdaterLog;

// A command line the updater refuses to act on.
class ELiveUpdateArgs : public Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* AbsentFileMark = "rien";
inline constexpr const char* BackupSuffix = ".bck";
inline constexpr int MaxReplaceTries = 10;
inline constexpr int RetryDelayMs = 2000;
inline constexpr int AfterCopyDelayMs = 1000;

// The window's texts, in the client's interface language.
struct TUpdaterTexts {
    const char16_t* Caption;
    const char16_t* Updating;
    const char16_t* Success;
    const char16_t* Failed;
    const char16_t* LogFileLabel; // follows the failure text, before the log file's name
};
inline constexpr TUpdaterTexts EnglishUpdaterTexts = {u"Live Update", u"Updating Programs",
                                                      u"Live Update successful", u"Live Update failed", u"Log: "};
inline constexpr TUpdaterTexts FrenchUpdaterTexts = {
    u"Mise \u00E0 jour", u"Mise \u00E0 jour des programmes", u"Mise \u00E0 jour r\u00E9ussie",
    u"La mise \u00E0 jour a \u00E9chou\u00E9", u"Journal : "};

struct TLiveUpdateArgs {
    std::string SemaphoreName;
    std::string FileAppToReplace;
    std::string DownloadedFile;
    std::string SecondaryFileToReplace;
    std::string DownloadedSecondaryFile;
    std::string RestartFlag;

    bool Pair1Absent() const { return DownloadedFile == AbsentFileMark; }
    bool Pair2Absent() const { return SecondaryFileToReplace == AbsentFileMark; }
    // "0": the client closed for the update; wait for it to end and offer its restart.
    bool WaitAndRestart() const { return RestartFlag == "0"; }
};

// The arguments after the program name. Raises ELiveUpdateArgs when there are not six, or when
// a pair has "rien" in one half only.
TLiveUpdateArgs ParseLiveUpdateArgs(const std::vector<std::string>& arguments);

// Raises ELiveUpdateArgs when a present target, taken relative to currentFolder, is not a file
// name directly in programFolder.
void CheckLiveUpdateTargets(const TLiveUpdateArgs& args, const std::string& programFolder,
                            const std::string& currentFolder);

struct TZorvLUPorts {
    IUpdaterFiles& Files;
    IInstanceProbe& Instance;
    IProcessStarter& Processes;
    IUpdaterClock& Clock;
    IUpdaterView& View;
    TUpdaterLog& Log;
};

// The updater's window without its widgets.
class TZorvLUForm {
public:
    TZorvLUForm(std::vector<std::string> arguments, std::string programFolder, std::string currentFolder,
                const TZorvLUPorts& ports);

    // Takes the texts of the interface language the client stored in its data folder (the one
    // named after its instance, under the per-user folder given); English when none is stored.
    void ChooseLanguage(const std::string& zorvexDataFolder);
    const TUpdaterTexts& Texts() const { return *WindowTexts; }
    // Sets the texts.
    void FormCreate();
    // Does the work, at the first activation only; enables OK at the end. A failed run's window
    // names the log file where the reason stands.
    void FormActivate();
    // Starts the client again when the command line asks for it; the caller then closes.
    void BtnOKClick();

    // One attempt on one pair: true when the target now holds the download. A zip download is
    // checked before anything is touched: one that is refused (unreadable, or an entry that
    // would leave the folder) fails its pair for good and leaves the target as it was.
    bool ReplaceFile(const std::string& target, const std::string& download);
    // The name of the client's instance semaphore to wait for.
    std::string UpdaterSemaphoreName() const;

    bool Done() const { return WorkDone; }
    bool Succeeded() const { return Pair1Done && Pair2Done; }
    // The program's exit status: 0 after a successful run, 1 otherwise.
    int ExitCode() const { return WorkDone && Succeeded() ? 0 : 1; }
    int Tries() const { return TryCount; }
    // The program BtnOKClick starts, or empty.
    std::string RestartProgram() const;

private:
    std::string Argument(size_t index) const;
    std::string Resolve(const std::string& name) const;
    void LogException(const std::exception& error);
    void RestoreBackup(const std::string& target);
    void Finish();

    std::vector<std::string> Arguments;
    std::string ProgramFolder;
    std::string CurrentFolder;
    TZorvLUPorts Ports;
    TLiveUpdateArgs Args;
    const TUpdaterTexts* WindowTexts = &EnglishUpdaterTexts;
    bool ArgsAccepted = false;
    bool Activated = false;
    bool WorkDone = false;
    bool Pair1Done = false;
    bool Pair2Done = false;
    bool Pair1Refused = false;
    bool Pair2Refused = false;
    bool DownloadRefused = false; // set by ReplaceFile
    int TryCount = 0;
};

} // namespace oxbrow
