#pragma once
// The updater's platform stand-ins on Linux.
#include <string>

#include "updater/UpdaterPorts.h"

namespace oxbrow {

// The per-user folder of the updater's log and of the client's downloads and instance lock:
// "$XDG_DATA_HOME/Zorvex", else "$HOME/.local/share/Zorvex"; empty when neither is set.
std::string ZorvexDataFolder();

// The folder of the running program file.
std::string UpdaterProgramFolder();

// The one line the updater gives when it has no display to show its window on: empty when
// $DISPLAY or $WAYLAND_DISPLAY names one, or $QT_QPA_PLATFORM chooses the window system.
std::string NoDisplayMessage();

// fsync of a file, or of a folder's entries; false when it cannot be opened or synced.
bool SyncToDisk(const std::string& path, bool folder);

class TPosixUpdateFiles : public IUpdaterFiles {
public:
    bool Exists(const std::string& path) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool CopyNew(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& path) override;
    void CreateFolder(const std::string& path) override;
    void CopyMode(const std::string& from, const std::string& to) override;
    bool Flush(const std::string& path) override;
};

// The client's instance lock files in one folder (see InstanceLock.h).
class TFlockInstanceProbe : public IInstanceProbe {
public:
    explicit TFlockInstanceProbe(std::string lockFolder) : LockFolder(std::move(lockFolder)) {}
    bool IsRunning(const std::string& semaphoreName) override;

private:
    std::string LockFolder;
};

// Starts the program in a new session, so that it outlives the updater.
class TPosixProcessStarter : public IProcessStarter {
public:
    bool Start(const std::string& program) override;
};

class TSystemClock : public IUpdaterClock {
public:
    TUpdaterTime Now() override;
    void Sleep(int milliseconds) override;
};

} // namespace oxbrow
