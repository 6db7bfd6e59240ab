/*
 * Asks the server for a newer program, language library or help guide and puts what arrives in
 * place. The caller passes the download as a function; folders, file names and callbacks come from
 * the context. Local files are compared with the server's or with built-in resources by MD5. A
 * guide is written directly, but new program files and SSL libraries are saved under temporary
 * names and handed to a separate updater process, after which the main window is usually closed.
 * The updater reads its arguments by position: the semaphore name, two pairs of target and
 * replacement, then a flag.
 */
#include "Client/windows/LiveUpdate.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <typeinfo>

#include "Client/windows/MessageBox.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/Digests.h"
#include "Commun/LogUtil.h"
#include "Commun/ResourceTexts.h"
#include "Commun/Stream.h"
#include "session/UserFailureText.h"

namespace oxbrow {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    // The character is taken as unsigned because std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Files and resources are both hashed through here, so equal bytes give equal digests wherever
// they come from.
std::string MD5OfBytes(const TBytes& bytes) {
    TMemoryStream stream;
    stream.Bytes() = bytes;
    stream.SetPosition(0);
    return MD5HexOfStream(stream);
}

void WriteFile(const std::string& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // One test is enough for opening and writing: a stream that failed to open stays failed
    // through write().
    if (!out)
        throw Exception("Cannot write " + path);
}

TBytes Resource(const TLiveUpdateContext& context, const std::string& name) {
    // A missing callback and a missing resource both give empty bytes, which the callers take to
    // mean that there is nothing to install.
    return context.Resource ? context.Resource(name) : TBytes();
}

bool UnderProgramFiles(const TLiveUpdateContext& context) {
    // rfind with position 0 tests for a prefix. An empty folder is ruled out first, since an empty
    // prefix would match any path. The comparison is case-sensitive.
    return !context.ProgramFilesFolder.empty() && context.ProgramFolder.rfind(context.ProgramFilesFolder, 0) == 0;
}

void StartUpdater(const TLiveUpdateContext& context, const std::vector<std::string>& arguments) {
    if (UnderProgramFiles(context))
        ShowMessageDialog(InterfaceText(AdministratorRightsNotice), mtInformation, mbOKSet);
    std::string error;
    const std::string updater = context.ProgramFolder + context.UpdaterFile;
    // A missing callback counts as a failed start, with an empty error text. The failure is shown
    // but not returned, so callers carry on as after a successful start.
    if (!context.StartProcess || !context.StartProcess(updater, arguments, error))
        ShowMessageDialog(InterfaceText(LiveUpdateErrorMessage) + "\n\r" + error, mtError, mbOKSet);
}

void CloseMainWindow(const TLiveUpdateContext& context) {
    if (context.CloseMainWindow)
        context.CloseMainWindow();
}

// The class of an error as the user is shown it: its name without namespace.
std::string ErrorClassName(const std::exception& error) {
    int status = 0;
    // The demangler allocates its result with malloc, so it has to be released with free and not
    // delete. If it fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string text = status == 0 && name ? name.get() : typeid(error).name();
    // Cutting after the last "::" turns "oxbrow::TCFDisconnected" into "TCFDisconnected".
    const size_t colons = text.rfind("::");
    return colons == std::string::npos ? text : text.substr(colons + 2);
}

// A URL shorter than eight characters is compared as it is and fails.
bool IsHTTPS(const std::string& url) { return Upper(url.substr(0, 8)) == "HTTPS://"; }

} // namespace

TLiveUpdateDownload ConnectionDownload(TConnectionForm& connection) {
    // The connection is captured by reference, so it must outlive the returned function.
    return [&connection](int32_t kind, const std::string& language, const std::string& fingerprint, int32_t block) {
        try {
            return connection.LiveUpdate(kind, language, fingerprint, "", block);
        } catch (const TCFDisconnected&) {
            // The window has said why; the next action of the connection (a login) runs as any other.
            connection.ConnectionOK = true;
            // The error still reaches the caller; OpenHelp relies on it to show the guide already
            // on disk.
            throw;
        }
    };
}

std::string MD5OfFile(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return "--";
    std::ifstream in(path, std::ios::binary);
    TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return MD5OfBytes(bytes);
}

std::string SaveDownload(const TBytes& compressed, bool zip, const std::string& folder, std::time_t now) {
    // Decompression comes first, so damaged data throws before a file is created.
    const TBytes bytes = DecompressBytes(compressed);
    std::error_code ignored;
    fs::create_directory(folder, ignored);
    // The name is the local time, moved on by a second while it is taken. At 14:05:09 the first
    // file is 140509.tmp and a second one becomes 140510.tmp, so a program and a library saved in
    // the same second do not collide. The folder must end with a separator, since the name is
    // simply appended.
    for (std::time_t at = now;; ++at) {
        std::tm parts{};
        localtime_r(&at, &parts);
        char name[16];
        std::snprintf(name, sizeof name, "%02d%02d%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
        const std::string path = folder + name + (zip ? ".zip" : ".tmp");
        if (fs::exists(path))
            continue;
        WriteFile(path, bytes);
        return path;
    }
}

void WriteResourceFileIfChanged(const std::string& folder, const TBytes& resource, const std::string& fileName) {
    const std::string path = folder + fileName;
    // A file that already has the right content is not opened for writing.
    if (fs::exists(path) && MD5OfFile(path) == MD5OfBytes(resource))
        return;
    WriteFile(path, resource);
}

void RefreshUpdater(const TLiveUpdateContext& context) {
    std::error_code ignored;
    for (const char* older : {"KivoLU.exe", "KivoLiveUpdate.exe"})
        fs::remove(context.ProgramFolder + older, ignored);
    const TBytes updater = Resource(context, "ZORVLU");
    if (updater.empty())
        return; // the updater is installed beside the client
    WriteResourceFileIfChanged(context.ProgramFolder, updater, context.UpdaterFile);
    // A newly written file has no execute permission, and without it the updater could not be
    // started. The option adds the bits and leaves the others alone.
    fs::permissions(context.ProgramFolder + context.UpdaterFile, fs::perms::owner_exec | fs::perms::group_exec,
                    fs::perm_options::add, ignored);
}

// Returns true when the file is in line with the resource, writing it first if it is missing. A
// differing file is left alone: the new bytes go beside it, temporaryName is set and the result is
// false.
bool CheckSSLFile(const std::string& folder, const TBytes& resource, const std::string& fileName,
                  std::string& temporaryName) {
    const std::string path = folder + fileName;
    if (!fs::exists(path)) {
        WriteFile(path, resource);
        return true;
    }
    if (MD5OfFile(path) == MD5OfBytes(resource))
        return true;
    temporaryName = fileName + ".temp";
    WriteFile(folder + temporaryName, resource);
    return false;
}

bool RefreshSSLLibraries(const std::string& semaphoreName, const TLiveUpdateContext& context) {
    const TBytes ssl = Resource(context, "SSLEAY32"), crypto = Resource(context, "LIBEAY32");
    if (ssl.empty() && crypto.empty())
        return false; // the system's libraries are used
    std::string sslTemp, cryptoTemp;
    // A library without a resource counts as in line. The two checks are separate statements so
    // that both temporary files get written when both libraries differ.
    const bool sslInLine = ssl.empty() || CheckSSLFile(context.ProgramFolder, ssl, "ssleay32.dll", sslTemp);
    const bool cryptoInLine = crypto.empty() || CheckSSLFile(context.ProgramFolder, crypto, "libeay32.dll", cryptoTemp);
    if (sslInLine && cryptoInLine)
        return false;
    std::vector<std::string> arguments{semaphoreName};
    // The marks keep the later arguments in their positions. If only the second library differs,
    // the list is the semaphore name, two marks, "libeay32.dll", "libeay32.dll.temp" and "0".
    if (sslInLine)
        arguments.insert(arguments.end(), {AbsentFileMark, AbsentFileMark});
    else
        arguments.insert(arguments.end(), {"ssleay32.dll", sslTemp});
    if (cryptoInLine)
        arguments.insert(arguments.end(), {AbsentFileMark, AbsentFileMark});
    else
        arguments.insert(arguments.end(), {"libeay32.dll", cryptoTemp});
    arguments.push_back("0");
    StartUpdater(context, arguments);
    CloseMainWindow(context);
    // True tells the caller that the updater was called for and the main window told to close.
    return true;
}

void OpenHelp(const std::string& prefix, int32_t kind, const TLiveUpdateDownload& download,
              const TLiveUpdateContext& context) {
    std::string fingerprint, path;
    // path is captured by reference and read when the lambda runs, by which time DownloadHelpFile
    // has filled it in.
    const auto showGuide = [&] {
        std::string error;
        if (!context.StartProcess || !context.StartProcess(context.HelpViewer, {path}, error))
            ShowMessageDialog(InterfaceText(HelpNotFoundMessage), mtError, mbOKSet);
    };
    try {
        const bool downloaded = DownloadHelpFile(fingerprint, path, prefix, download, kind, context);
        std::error_code ignored;
        // A guide from an earlier download is shown when no new one arrives; the notice appears
        // only if there is no file at all.
        if (downloaded || fs::is_regular_file(path, ignored))
            showGuide();
        else
            ShowMessageDialog(InterfaceText(HelpNotAvailableMessage), mtInformation, mbOKSet);
    } catch (const TCFDisconnected&) {
        // DownloadHelpFile sets the path before it contacts the server, so it is known even after
        // a broken connection.
        showGuide();
    } catch (const std::exception& e) {
        RootLog(TLogLevel::Error, "Help: " + ErrorClassName(e) + " " + e.what());
        ShowMessageDialog(AnsiToUtf8(InterfaceText(LiveUpdateErrorMessage)) + "\n\r" + UserFailureText(e), mtError,
                          mbOKSet, true);
    }
}

std::string TwoLetterLanguage(const std::string& threeLetters) {
    if (threeLetters.empty() || Upper(threeLetters) == "EXE")
        return "en";
    // The letters are cut off, not looked up: "FRA" gives "fr".
    return Lower(threeLetters.substr(0, 2));
}

// Mode 0 checks the program and the language library, and closes the main window once the updater
// is called; other modes check the library alone and let the program run on. The result is false
// exactly where the main window has been told to close, so the caller must not continue then.
bool CheckAndLaunchLiveUpdate(int mode, int32_t kind, const std::string& semaphoreName,
                              const TLiveUpdateDownload& download, const TLiveUpdateContext& context) {
    try {
        // Without a download function there is nothing to fetch, so the https rule does not apply
        // and the check ends with true.
        if (download && !IsHTTPS(context.ServerURL)) {
            // A program is only taken from replies whose signature the https session checked.
            RootLog(TLogLevel::Warn, LiveUpdateNeedsHttpsMessage);
            ShowMessageDialog(InterfaceText(LiveUpdateNeedsHttpsMessage), mtWarning, mbOKSet);
            return true;
        }
        TConnectionForm::TLiveUpdateResult program;
        if (mode == 0 && download) {
            program = download(kind, "en", MD5OfFile(context.ProgramFile), context.BlockSize);
            if (program.DEPFailure) {
                ShowMessageDialog(
                    InterfaceText("Error in \"Data Execution Prevention\".\r\nPlease check your "
                                  "configuration and enable Tessaly on your computer.\r\n"),
                    mtWarning, mbOKSet);
                return true;
            }
        }
        std::string language = context.StoredLanguage ? context.StoredLanguage() : std::string();
        if (mode == 0) {
            const std::string programName = Lower(fs::path(context.ProgramFile).filename().string());
            // A program file named like "surveyfr.exe" sets French on the first run, while no
            // language is stored, and the choice is kept. In all other cases of mode 0 the current
            // language replaces the stored one.
            if (programName.find("fr") != std::string::npos && language.empty()) {
                language = "FRA";
                if (context.StoreLanguage)
                    context.StoreLanguage(language);
            } else {
                language = context.CurrentLanguage ? context.CurrentLanguage() : std::string();
            }
        }
        const std::string code = TwoLetterLanguage(language);
        const std::string libraryFile = context.ProgramFile + "." + Upper(language);
        TConnectionForm::TLiveUpdateResult library;
        // English needs no library, so no second request is made for it.
        if (code != "en" && download) {
            library = download(kind, code, MD5OfFile(libraryFile), context.BlockSize);
            if (library.DEPFailure) {
                ShowMessageDialog(
                    InterfaceText("Error in \"Data Execution Prevention\".\r\nPlease check your "
                                  "configuration and enable Tessaly on your computer.\r\n"),
                    mtWarning, mbOKSet);
                return true;
            }
        }
        const bool newer = program.Found || library.Found;
        // This comes before anything is saved, so no downloaded file is left behind when the user
        // may not install it.
        if (context.NoAdminRights && newer) {
            ShowMessageDialog(InterfaceText(NoAdminRightsMessage), mtError, mbOKSet);
            CloseMainWindow(context);
            return false;
        }
        // With a new library alone in mode 1, the list is the semaphore name, two marks, the
        // library's path, its saved file and "1". Saving happens while the list is built, so a
        // failed write ends in the handler below and no updater starts.
        std::vector<std::string> arguments{semaphoreName};
        if (program.Found)
            arguments.insert(arguments.end(),
                             {context.ProgramFile, SaveDownload(program.Bytes, false, context.DownloadFolder,
                                                                context.Now ? context.Now() : std::time(nullptr))});
        else
            arguments.insert(arguments.end(), {AbsentFileMark, AbsentFileMark});
        if (library.Found)
            arguments.insert(arguments.end(),
                             {libraryFile, SaveDownload(library.Bytes, false, context.DownloadFolder,
                                                        context.Now ? context.Now() : std::time(nullptr))});
        else
            arguments.insert(arguments.end(), {AbsentFileMark, AbsentFileMark});
        arguments.push_back(mode == 1 ? "1" : "0");
        if (newer) {
            StartUpdater(context, arguments);
            if (mode == 0) {
                CloseMainWindow(context);
                return false;
            }
        }
        return true;
    } catch (const TCFCancelled&) {
        // The user closed the connection window before its download started: no check was made,
        // and the caller's next check asks again.
        throw;
    } catch (const std::exception& e) {
        RootLog(TLogLevel::Error, std::string("Live update: ") + e.what());
        ShowMessageDialog(AnsiToUtf8(InterfaceText(LiveUpdateErrorMessage)) + "\n\r" + UserFailureText(e), mtError,
                          mbOKSet, true);
        // A failed check ends the session in every mode, not just in mode 0.
        CloseMainWindow(context);
        return false;
    }
}

bool DownloadHelpFile(std::string& fingerprint, std::string& path, const std::string& prefix,
                      const TLiveUpdateDownload& download, int32_t kind, const TLiveUpdateContext& context) {
    // The guide of the interface language: named by its code and asked for in it.
    const std::string& language = InterfaceLanguageCode();
    // Path and fingerprint are set before any early return, so the caller can look for an existing
    // guide even when the result is false.
    path = context.ProgramFolder + prefix + language + ".chm";
    fingerprint = MD5OfFile(path);
    if (!download || !IsHTTPS(context.ServerURL))
        return false;
    const TConnectionForm::TLiveUpdateResult guide = download(kind, language, fingerprint, context.BlockSize);
    if (guide.DEPFailure) {
        ShowMessageDialog(
            InterfaceText("Error in \"Data Execution Prevention\".\r\nPlease check your configuration "
                          "and enable Tessaly on your computer.\r\n"),
            mtWarning, mbOKSet);
        return false;
    }
    // False means that nothing was written; a guide already on disk stays as it is.
    if (!guide.Found)
        return false;
    // The data is decompressed before WriteFile opens the target, so damaged data leaves the old
    // guide intact.
    WriteFile(path, DecompressBytes(guide.Bytes));
    return true;
}

} // namespace oxbrow
