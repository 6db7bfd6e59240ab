/*
 * Swaps up to two files of the client for their downloads, then offers to restart the client.
 * FormActivate does the whole job in one call: it logs and checks the arguments, clears old
 * backups, calls ReplaceFile with waits between tries, restores what failed and ends in Finish.
 * The old file is kept under a backup name until its successor is in place. The pair flags and the
 * try count carry the state from one try to the next, and WorkDone lets the OK button start the
 * program.
 */
#include "updater/WKivoLU.h"

#include <filesystem>

#include "updater/LanguageChoice.h"
#include "updater/UpdaterLog.h"
#include "updater/UpdaterPorts.h"
#include "updater/ZipExtract.h"

namespace oxbrow {

namespace fs = std::filesystem;

namespace {

// The OpenSSL libraries that the refresh form swaps; they are no program to start.
bool IsOpenSSLLibrary(const std::string& path) {
    std::string name = fs::path(path).filename().string();
    return name == "ssleay32.dll" || name == "libeay32.dll";
}

// The client program beside its language library ("oxbrow.FRA" beside "oxbrow").
std::string ProgramOfLibrary(const std::string& library) {
    return fs::path(library).replace_extension().string();
}

// A pair is either given whole or absent whole; one mark without the other would leave a target
// without a download, or the reverse.
void CheckPair(const std::string& target, const std::string& download) {
    if ((target == AbsentFileMark) != (download == AbsentFileMark))
        throw ELiveUpdateArgs("Incomplete file pair : " + target + " " + download);
}

// Accepts a target only directly inside the program folder. With both folders "/opt/app",
// "../app/x" becomes "/opt/app/x" and passes, while "../x" and "sub/x" are refused. The parent is
// resolved through links before the comparison, so folder must already be resolved too.
void CheckTarget(const std::string& target, const fs::path& folder, const std::string& currentFolder) {
    fs::path path = (fs::path(currentFolder) / target).lexically_normal();
    std::string name = path.filename().string();
    std::error_code error;
    // The error is tested last because the call to its left sets it.
    if (target.empty() || name.empty() || name == "." || name == ".." ||
        fs::weakly_canonical(path.parent_path(), error) != folder || error)
        throw ELiveUpdateArgs("Target outside the program folder : " + target);
    if (fs::is_directory(fs::symlink_status(path, error)))
        throw ELiveUpdateArgs("Target is not a file : " + target);
}

// The UTF-8 text of a path as UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The leading bits give the length of the sequence; 0 marks a byte that cannot start one,
        // such as a continuation byte.
        const size_t length = byte < 0x80         ? 1
                              : (byte >> 5) == 6  ? 2
                              : (byte >> 4) == 14 ? 3
                              : (byte >> 3) == 30 ? 4
                                                  : 0;
        char32_t code = length == 1   ? byte
                        : length == 2 ? byte & 0x1F
                        : length == 3 ? byte & 0x0F
                                      : byte & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next >> 6) == 2;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code each length may hold, indexed by length, refuses overlong forms: C0 80
        // decodes to 0, below the 0x80 needed for two bytes. Surrogate codes are refused as well.
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            out += u'\uFFFD';
            // Only one byte is skipped, so a valid character right after a broken start is still
            // read.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // Codes above 0xFFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
            // upper part 0x3D gives D83D and whose lower ten bits 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

} // namespace

TLiveUpdateArgs ParseLiveUpdateArgs(const std::vector<std::string>& arguments) {
    if (arguments.size() != 6)
        throw ELiveUpdateArgs("Wrong number of arguments : " + std::to_string(arguments.size()));
    // The values are assigned by position, so the order of the struct's fields must match the
    // command line.
    TLiveUpdateArgs args{arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]};
    CheckPair(args.FileAppToReplace, args.DownloadedFile);
    CheckPair(args.SecondaryFileToReplace, args.DownloadedSecondaryFile);
    return args;
}

void CheckLiveUpdateTargets(const TLiveUpdateArgs& args, const std::string& programFolder,
                            const std::string& currentFolder) {
    std::error_code error;
    // Resolved once here so that CheckTarget can compare it with the resolved parent of each
    // target. An unknown folder refuses the whole update, since no target could be checked against
    // it.
    fs::path folder = programFolder.empty() ? fs::path() : fs::weakly_canonical(programFolder, error);
    if (folder.empty() || error)
        throw ELiveUpdateArgs("Unknown program folder");
    if (!args.Pair1Absent())
        CheckTarget(args.FileAppToReplace, folder, currentFolder);
    if (!args.Pair2Absent())
        CheckTarget(args.SecondaryFileToReplace, folder, currentFolder);
}

TZorvLUForm::TZorvLUForm(std::vector<std::string> arguments, std::string programFolder,
                         std::string currentFolder, const TZorvLUPorts& ports)
    : Arguments(std::move(arguments)), ProgramFolder(std::move(programFolder)),
      CurrentFolder(std::move(currentFolder)), Ports(ports) {}

// An index past the end gives an empty string, which FormActivate needs: it logs the arguments
// before their count is checked.
std::string TZorvLUForm::Argument(size_t index) const {
    return index < Arguments.size() ? Arguments[index] : std::string();
}

// Uses the same base folder as CheckTarget, so the path that was checked is the one replaced. An
// absolute name replaces the base and stays as it is.
std::string TZorvLUForm::Resolve(const std::string& name) const {
    return (fs::path(CurrentFolder) / name).string();
}

std::string TZorvLUForm::UpdaterSemaphoreName() const {
    return Argument(0);
}

void TZorvLUForm::ChooseLanguage(const std::string& zorvexDataFolder) {
    // Set first, so that each early return leaves the English texts. FormCreate shows a text from
    // this choice, so the choice has to come before it.
    WindowTexts = &EnglishUpdaterTexts;
    // The instance name has no separator in it; anything else names no data folder of a client.
    const std::string instance = Argument(0);
    if (zorvexDataFolder.empty() || instance.empty() || instance == "." || instance == ".." ||
        instance.find('/') != std::string::npos)
        return;
    // The slash is added because ReadLanguageChoice puts its file name straight after the folder.
    if (ReadLanguageChoice((fs::path(zorvexDataFolder) / instance).string() + "/") == "FRA")
        WindowTexts = &FrenchUpdaterTexts;
}

void TZorvLUForm::FormCreate() {
    Activated = false;
    Pair1Done = false;
    Ports.View.SetInfo(WindowTexts->Updating);
}

void TZorvLUForm::LogException(const std::exception& error) {
    const char* name = "Exception";
    if (dynamic_cast<const EZipError*>(&error))
        name = "EZipError";
    else if (dynamic_cast<const fs::filesystem_error*>(&error))
        name = "EInOutError";
    Ports.Log.Log(std::string(name) + " catched");
    Ports.Log.Log(error.what());
}

void TZorvLUForm::FormActivate() {
    // A window can be activated again; the swap must run only once.
    if (Activated)
        return;
    Activated = true;
    TUpdaterLog& log = Ports.Log;
    log.Log("Begin Live Update");
    log.Log("SemaphoreName : " + Argument(0));
    log.Log("FileAppToReplace : " + Argument(1));
    log.Log("DownloadedFile : " + Argument(2));
    log.Log("SecondaryFileToReplace : " + Argument(3));
    log.Log("mDownloadedSecondaryFile : " + Argument(4));
    try {
        Args = ParseLiveUpdateArgs(Arguments);
        CheckLiveUpdateTargets(Args, ProgramFolder, CurrentFolder);
        ArgsAccepted = true;
    } catch (const ELiveUpdateArgs& error) {
        log.Log(error.what());
        Finish();
        return;
    }

    // An absent pair counts as done, so the loop and the restoring below pass it by.
    Pair1Done = Args.Pair1Absent();
    Pair2Done = Args.Pair2Absent();
    const std::string target1 = Resolve(Args.FileAppToReplace), download1 = Resolve(Args.DownloadedFile);
    const std::string target2 = Resolve(Args.SecondaryFileToReplace);
    const std::string download2 = Resolve(Args.DownloadedSecondaryFile);

    // Backups left by an earlier run go when their target is in place.
    for (const std::string* target : {Pair1Done ? nullptr : &target1, Pair2Done ? nullptr : &target2}) {
        if (target == nullptr)
            continue;
        std::string backup = *target + BackupSuffix;
        // A leftover backup would block the swap, as Rename refuses an existing destination.
        // Without the target, the backup is the only copy and must stay.
        if (Ports.Files.Exists(backup) && Ports.Files.Exists(*target)) {
            log.Log("Deleting : " + backup);
            try {
                Ports.Files.Remove(backup);
            } catch (const std::exception& error) {
                LogException(error);
            }
        }
    }

    log.Log("Begin Main Loop");
    // Each pass tries one pair, and both draw on the same count. Pair 2 waits until pair 1 is done
    // or refused: if pair 1 succeeds on try 3, pair 2 gets its first on try 4.
    while (TryCount < MaxReplaceTries) {
        // A pair whose download was refused is not tried again: the next try would refuse it too.
        const bool tryPair1 = !Pair1Done && !Pair1Refused;
        const bool tryPair2 = !Pair2Done && !Pair2Refused;
        if (!tryPair1 && !tryPair2)
            break;
        ++TryCount;
        log.Log("Main Loop - Try " + std::to_string(TryCount));
        // ReplaceFile only ever sets this flag, so it is cleared here to keep one pair's refusal
        // from passing to the other.
        DownloadRefused = false;
        if (tryPair1) {
            Pair1Done = ReplaceFile(target1, download1);
            Pair1Refused = DownloadRefused;
        } else {
            Pair2Done = ReplaceFile(target2, download2);
            Pair2Refused = DownloadRefused;
        }
        log.Log("Could not rename, sleeping...");
        Ports.Clock.Sleep(RetryDelayMs);
    }
    if (!Pair1Done)
        RestoreBackup(target1);
    if (!Pair2Done)
        RestoreBackup(target2);
    Finish();
}

// A target whose new copy never came exists only as its backup: put the backup back, so that
// the old file stays usable.
void TZorvLUForm::RestoreBackup(const std::string& target) {
    std::string backup = target + BackupSuffix;
    if (Ports.Files.Exists(target) || !Ports.Files.Exists(backup))
        return;
    Ports.Log.Log("Restoring : " + backup);
    Ports.Files.Rename(backup, target);
}

// Both the refused and the completed run end here. WorkDone is set before the button is enabled
// because RestartProgram, called by the click, gives nothing without it.
void TZorvLUForm::Finish() {
    if (Succeeded()) {
        Ports.View.SetInfo(WindowTexts->Success);
        Ports.Log.Log("Success");
    } else {
        std::u16string text = WindowTexts->Failed;
        if (Ports.Log.IsOn())
            text += u"\n" + std::u16string(WindowTexts->LogFileLabel) +
                    Utf8ToUtf16(Ports.Log.FileName(UpdaterLogSource));
        Ports.View.SetInfo(text);
        Ports.Log.Log("Failed");
    }
    Ports.Log.Log("Done !");
    WorkDone = true;
    Ports.View.EnableOK();
}

// Makes one attempt and returns false when another may be needed. With the target present, the old
// file is renamed to its backup, the download copied in and the backup deleted last. With the
// target absent, on a first install or after a failed try, the copy goes straight in.
bool TZorvLUForm::ReplaceFile(const std::string& target, const std::string& download) {
    IUpdaterFiles& files = Ports.Files;
    if (Args.WaitAndRestart() && Ports.Instance.IsRunning(UpdaterSemaphoreName()))
        return false; // the client still runs; the next try looks again

    // The mark is looked for anywhere in the file name, so "a.zip" and "a.zip.1" both count, but a
    // folder's name does not.
    const bool zip = fs::path(download).filename().string().find(".zip") != std::string::npos;
    if (zip) {
        try {
            // The archive is checked before the target is touched, so a bad download leaves the
            // old file where it is.
            CheckZipArchive(download);
        } catch (const std::exception& error) {
            LogException(error);
            DownloadRefused = true;
            return false;
        }
    }
    // Unpacks a zip download that now stands under the target's name; false (logged) when that
    // fails, the target's new copy then being removed again.
    const auto unpack = [&] {
        if (!zip)
            return true;
        try {
            ExtractZipArchive(target, fs::path(target).parent_path().string());
            return true;
        } catch (const std::exception& error) {
            LogException(error);
        }
        // The failed copy must leave the target's name, or the old file could not be renamed back
        // over it.
        try {
            files.Remove(target);
        } catch (const std::exception& error) {
            LogException(error);
        }
        return false;
    };

    files.CreateFolder(fs::path(target).parent_path().string());
    const std::string backup = target + BackupSuffix;
    if (files.Exists(target)) {
        if (!files.Rename(target, backup))
            return false;
        // A failed copy keeps the backup and the download: the next try finds the target absent.
        if (!files.CopyNew(download, target))
            return false;
        if (!unpack()) {
            // The old file goes back; the download stays for the next try.
            if (!files.Exists(target))
                files.Rename(backup, target);
            return false;
        }
        // Comes after unpacking, so that the mode is given to the file that finally bears the
        // name.
        files.CopyMode(backup, target);
        // The new program is on the disk before the old one and the download go.
        files.Flush(target);
        Ports.Clock.Sleep(AfterCopyDelayMs);
        // Files that cannot be deleted get more rounds with a wait between them. Running out of
        // rounds still returns true, because the new file is in place; a backup left over is
        // deleted at the start of the next run for this target.
        for (int round = 0; round < MaxReplaceTries; ++round) {
            if (!files.Exists(backup) && !files.Exists(download))
                break;
            for (const std::string* path : {&backup, &download}) {
                // Each deletion has its own catch, so a failure on the backup does not keep the
                // download from being deleted.
                try {
                    if (files.Exists(*path))
                        files.Remove(*path);
                } catch (const std::exception& error) {
                    LogException(error);
                }
            }
            if (files.Exists(backup) || files.Exists(download))
                Ports.Clock.Sleep(RetryDelayMs);
        }
        return true;
    }
    // On failure a backup from an earlier try is untouched, and RestoreBackup can still put it
    // back after the last try.
    if (!files.CopyNew(download, target) || !unpack())
        return false;
    // A backup left by an earlier try of this run holds the file's mode.
    if (files.Exists(backup))
        files.CopyMode(backup, target);
    files.Flush(target);
    try {
        files.Remove(download);
    } catch (const std::exception& error) {
        LogException(error);
    }
    return true;
}

// Pair 1 decides when it is present; otherwise the program is derived from pair 2, "oxbrow.FRA"
// giving "oxbrow" in the current folder. Success is not required: after a failed swap the name is
// returned as well.
std::string TZorvLUForm::RestartProgram() const {
    if (!WorkDone || !ArgsAccepted || !Args.WaitAndRestart())
        return {};
    if (Args.FileAppToReplace != AbsentFileMark)
        return IsOpenSSLLibrary(Args.FileAppToReplace) ? std::string() : Resolve(Args.FileAppToReplace);
    if (Args.SecondaryFileToReplace != AbsentFileMark)
        return IsOpenSSLLibrary(Args.SecondaryFileToReplace)
                   ? std::string()
                   : ProgramOfLibrary(Resolve(Args.SecondaryFileToReplace));
    return {};
}

void TZorvLUForm::BtnOKClick() {
    // Empty when there is nothing to restart, as after refused arguments or a swap of OpenSSL
    // libraries.
    std::string program = RestartProgram();
    if (!program.empty())
        Ports.Processes.Start(program);
}

} // namespace oxbrow
