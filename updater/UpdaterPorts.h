#pragma once
// The platform stand-ins of the updater: file operations, the client's instance lock, process
// start, the clock with its waits, and the window. The program uses the POSIX and Qt
// implementations; the tests use fakes.
#include <string>

namespace oxbrow {

// The file operations of a swap. Paths are file-system paths as the command line gives them.
class IUpdaterFiles {
public:
    virtual ~IUpdaterFiles() = default;
    virtual bool Exists(const std::string& path) = 0;
    // Fails when the source is missing, the destination exists, or the system refuses (a file
    // in use).
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Copies a file; fails when the destination exists.
    virtual bool CopyNew(const std::string& from, const std::string& to) = 0;
    // Deletes a file; an error of the system is thrown.
    virtual bool Remove(const std::string& path) = 0;
    // Creates a folder and its parents when missing.
    virtual void CreateFolder(const std::string& path) = 0;
    // Gives `to` the permission bits of `from` (a swapped program stays executable).
    virtual void CopyMode(const std::string& from, const std::string& to) = 0;
    // Puts the file's bytes and its folder's entries on the disk, so that a power cut cannot
    // leave the name without its content; false when the system refuses.
    virtual bool Flush(const std::string& path) = 0;
};

// Whether the client whose single-instance lock has this name still runs.
class IInstanceProbe {
public:
    virtual ~IInstanceProbe() = default;
    virtual bool IsRunning(const std::string& semaphoreName) = 0;
};

// Starts a program in a process of its own, without arguments; false when it cannot start.
class IProcessStarter {
public:
    virtual ~IProcessStarter() = default;
    virtual bool Start(const std::string& program) = 0;
};

// Local date and time.
struct TUpdaterTime {
    int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
};

class IUpdaterClock {
public:
    virtual ~IUpdaterClock() = default;
    virtual TUpdaterTime Now() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

// The updater's window: the information label and the OK button.
class IUpdaterView {
public:
    virtual ~IUpdaterView() = default;
    virtual void SetInfo(const std::u16string& text) = 0;
    virtual void EnableOK() = 0;
};

} // namespace oxbrow
