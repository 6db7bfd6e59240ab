#pragma once
// The client's side of the live update: keeping the updater program beside the client in line
// with the copy it carries, asking the server for a newer program file, language library or user
// guide, storing downloads, and handing over to the updater with its command line. A program is
// only asked for over https, where every reply's signature is checked.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "Client/windows/ConnectionForm.h"

namespace oxbrow {

inline constexpr const char* AbsentFileMark = "rien";
inline constexpr int LiveUpdateProgramKind = 2;
inline constexpr int LiveUpdateUserGuideKind = 5;
inline constexpr const char* UserGuidePrefix = "Tessaly-UserGuide-";
inline constexpr const char* AdministratorRightsNotice =
    "An update has been downloaded.\r\nYou must have administrator rights on your computer to continue.";
inline constexpr const char* LiveUpdateErrorMessage = "Error while performing Live Update :";
inline constexpr const char* NoAdminRightsMessage =
    "A new version is available, but you do not have administrator rights. Please contact your administrator.";
inline constexpr const char* HelpNotAvailableMessage = "Help file not available. Please contact your administrator.";
inline constexpr const char* HelpNotFoundMessage = "Help file not found";
inline constexpr const char* LiveUpdateNeedsHttpsMessage =
    "The live update was not checked: the server is not reached over a secure HTTPS connection.";

// What the live update works with; the program fills it, tests give their own.
struct TLiveUpdateContext {
    std::string ProgramFile;        // the running program, full path
    std::string ProgramFolder;      // ends with "/"
    std::string DownloadFolder;     // the user's data folder for downloads (created when missing)
    std::string ProgramFilesFolder; // programs installed under it need administrator rights
    std::string UpdaterFile = "zorvlu";
    std::string ServerURL;          // only an https server is asked for a program
    bool NoAdminRights = false;
    int32_t BlockSize = 0;
    // The copies the client carries, by resource name ("ZORVLU", "SSLEAY32", "LIBEAY32"); empty
    // bytes: the client carries none.
    std::function<TBytes(const std::string& name)> Resource;
    // Starts a program with its arguments, not waiting; false with the system's error text.
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments, std::string& error)>
        StartProcess;
    std::function<std::time_t()> Now;
    // The stored interface-language choice (three letters, empty when none) and the one in force.
    std::function<std::string()> StoredLanguage;
    std::function<void(const std::string&)> StoreLanguage;
    std::function<std::string()> CurrentLanguage;
    std::function<void()> CloseMainWindow;
    // The program that shows the user guide, given the guide's path.
    std::string HelpViewer = "/usr/bin/xdg-open";
};

// The connection window's live-update action: (kind, two-letter language, fingerprint, block size).
using TLiveUpdateDownload = std::function<TConnectionForm::TLiveUpdateResult(
    int32_t kind, const std::string& language, const std::string& fingerprint, int32_t blockSize)>;

// The download through the connection window's live-update action.
TLiveUpdateDownload ConnectionDownload(TConnectionForm& connection);

// The upper-case hexadecimal MD5 of the file, "--" when there is none.
std::string MD5OfFile(const std::string& path);
// Decompresses the bytes and writes them to a new file of the folder named by the time "hhmmss"
// (".tmp", or ".zip"), one second later while the name is taken; the path written.
std::string SaveDownload(const TBytes& compressed, bool zip, const std::string& folder, std::time_t now);
// Writes the bytes to the file when it is missing or its content differs.
void WriteResourceFileIfChanged(const std::string& folder, const TBytes& resource, const std::string& fileName);
// Deletes the older updaters and brings the updater in line with the carried copy.
void RefreshUpdater(const TLiveUpdateContext& context);
// True when the file is present and unchanged, or was written fresh; false when it differs (the
// carried copy then lies beside it as "<name>.temp", given back without folder).
bool CheckSSLFile(const std::string& folder, const TBytes& resource, const std::string& fileName,
                  std::string& temporaryName);
// True when it started the updater for the two libraries (and closed the main window).
bool RefreshSSLLibraries(const std::string& semaphoreName, const TLiveUpdateContext& context);
// False when the client is closing for the update (or after an error), else true.
bool CheckAndLaunchLiveUpdate(int mode, int32_t kind, const std::string& semaphoreName,
                              const TLiveUpdateDownload& download, const TLiveUpdateContext& context);
// A newer user guide was downloaded and written.
bool DownloadHelpFile(std::string& fingerprint, std::string& path, const std::string& prefix,
                      const TLiveUpdateDownload& download, int32_t kind, const TLiveUpdateContext& context);
// Opens the user guide "<program folder><prefix>en.chm" in the help viewer after asking the server
// for a newer one; without a guide: "Help file not available. Please contact your administrator.".
// A failed download still opens the guide that is here ("Help file not found" when the viewer cannot
// be started); any other error shows the live-update error with the error's class and message.
void OpenHelp(const std::string& prefix, int32_t kind, const TLiveUpdateDownload& download,
              const TLiveUpdateContext& context);

// The two-letter code of a three-letter language ("en" for none or "EXE").
std::string TwoLetterLanguage(const std::string& threeLetters);

} // namespace oxbrow
