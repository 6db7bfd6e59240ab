/*
 * Carries out the updater's file, process, probe and clock operations with POSIX calls and
 * std::filesystem. Most file operations turn system errors into false or ignore them, while Remove
 * lets them be thrown, so its callers need a catch. Flush relies on SyncToDisk for the file first
 * and its folder second.
 */
#include "updater/PosixPorts.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "updater/InstanceLock.h"

extern char** environ;

namespace oxbrow {

namespace fs = std::filesystem;

std::string ZorvexDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over like an unset one, and HOME is tried next.
    if (data != nullptr && data[0] == '/')
        return (fs::path(data) / "Zorvex").string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return (fs::path(home) / ".local" / "share" / "Zorvex").string();
    return {};
}

std::string UpdaterProgramFolder() {
    std::error_code error;
    // The link /proc/self/exe names the running program file; when it cannot be read the result is
    // empty, which CheckLiveUpdateTargets refuses.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

std::string NoDisplayMessage() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty does not count as a display.
        if (value != nullptr && value[0] != '\0')
            return {};
    }
    return "zorvlu: no display to show the update window on (DISPLAY and WAYLAND_DISPLAY are not set); "
           "nothing was updated";
}

bool TPosixUpdateFiles::Exists(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow a link, so a link whose target is missing still exists here.
    return fs::exists(fs::symlink_status(path, error));
}

bool TPosixUpdateFiles::Rename(const std::string& from, const std::string& to) {
    // The system's rename would silently replace an existing file, so the destination is looked at
    // first.
    if (Exists(to))
        return false;
    std::error_code error;
    fs::rename(from, to, error);
    return !error;
}

bool TPosixUpdateFiles::CopyNew(const std::string& from, const std::string& to) {
    std::error_code error;
    return fs::copy_file(from, to, fs::copy_options::none, error) && !error;
}

bool TPosixUpdateFiles::Remove(const std::string& path) {
    return fs::remove(path);
}

void TPosixUpdateFiles::CreateFolder(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
}

void TPosixUpdateFiles::CopyMode(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::perms mode = fs::status(from, error).permissions();
    if (!error)
        fs::permissions(to, mode, error);
}

bool TPosixUpdateFiles::Flush(const std::string& path) {
    return SyncToDisk(path, false) && SyncToDisk(fs::path(path).parent_path().string(), true);
}

bool SyncToDisk(const std::string& path, bool folder) {
    const int fd =
        ::open(path.empty() ? "." : path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is closed even when fsync failed.
    return ::close(fd) == 0 && synced;
}

bool TFlockInstanceProbe::IsRunning(const std::string& semaphoreName) {
    return IsInstanceLocked(InstanceLockPath(LockFolder, semaphoreName));
}

bool TPosixProcessStarter::Start(const std::string& program) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string argument0 = program;
    char* argv[] = {argument0.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, and takes the program as a
    // path without searching PATH.
    int result = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return result == 0;
}

TUpdaterTime TSystemClock::Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void TSystemClock::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace oxbrow
