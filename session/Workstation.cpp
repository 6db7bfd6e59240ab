/*
 * Provides a semaphore name derived from the program's folder, random GUID text, and the start of
 * an on-screen keyboard. ShowTouchKeyboard takes the settings from one mutex-guarded state and
 * passes the command to a replaceable launcher or to SpawnCommand, which finds the program, spawns
 * it and leaves a detached thread to wait for its end. The atomic runningKeyboard links the two:
 * it holds the process id until that thread clears it, and blocks a second start meanwhile. A
 * failed start goes to the reporter once.
 */
#include "session/Workstation.h"

#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

// Handed to posix_spawn, so the keyboard inherits this process's environment.
extern char** environ;

namespace oxbrow {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The program a command names: as given when it holds a "/", else the first executable file of
// that name in the folders of PATH; empty when there is none.
std::string FindProgram(const std::string& name) {
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // With "<=" an empty last entry is visited too: for "/bin:" the second round starts at 5, the
    // size of the text, and looks in ".", as empty PATH entries mean the current folder.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
        const std::string candidate = folder + "/" + name;
        std::error_code ignored;
        // Both tests are needed: access with X_OK also succeeds for a folder that may be searched.
        if (std::filesystem::is_regular_file(candidate, ignored) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Lock guards the other fields. It is not recursive, so code that holds it must not call the
// public functions below, which take it themselves.
struct TTouchKeyboardState {
    std::mutex Lock;
    bool Mode = false;
    TProgramLauncher Launcher;
    std::string Command;
    std::function<void(const std::string&)> MissingReporter;
    bool MissingReported = false;
};

// The keyboard program started last, while it runs (one at a time: it stays up once started).
std::atomic<pid_t> runningKeyboard{0};

TTouchKeyboardState& TouchKeyboard() {
    // Created on first use, so a call made while other globals are still being initialised finds
    // it ready.
    static TTouchKeyboardState state;
    return state;
}

} // namespace

std::string GetInstanceSemaphoreName(std::string_view programFileName) {
    size_t end = programFileName.size();
    // Stops just after the last separator; a name without one leaves end at 0, and the result is
    // the bare prefix. "C:\Program Files\Survey\Oxbrow.exe" adds "C-_ProgramFiles_Survey_".
    while (end > 0 && !IsSeparator(programFileName[end - 1]))
        --end;
    std::string name = InstanceSemaphorePrefix;
    for (char c : programFileName.substr(0, end)) {
        if (c == ':')
            name += '-';
        else if (IsSeparator(c))
            name += '_';
        else if (c != ' ')
            name += c;
    }
    return name;
}

std::string NewGUIDString() {
    uint8_t bytes[16];
    try {
        std::random_device device;
        // Four 32-bit draws fill the 16 bytes, lowest byte first.
        for (size_t i = 0; i < sizeof bytes; i += 4) {
            const uint32_t value = device();
            for (size_t j = 0; j < 4; ++j)
                bytes[i + j] = static_cast<uint8_t>(value >> (8 * j));
        }
    } catch (const std::exception&) {
        return {};
    }
    // The mask keeps the random low bits and the OR sets the fixed high ones: 0xFF becomes 0x4F
    // here and 0xBF in the next line.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 1
    // 32 digits, 4 hyphens and 2 braces make 38 characters, plus the closing zero.
    char text[39];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                  bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

namespace {

// Starts the command and reaps its process in the background; 0 when it cannot be started. With
// `running`, the process id is kept there until the process has ended.
pid_t SpawnCommand(const std::string& command, std::atomic<pid_t>* running) {
    // Splits at runs of blanks and tabs; quotes have no special meaning, so an argument cannot
    // contain a blank.
    std::vector<std::string> words;
    for (size_t i = 0; i < command.size();) {
        const size_t start = command.find_first_not_of(" \t", i);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(command.find_first_of(" \t", start), command.size());
        words.push_back(command.substr(start, end - start));
        i = end;
    }
    if (words.empty())
        return 0;
    const std::string program = FindProgram(words[0]);
    if (program.empty())
        return 0;
    std::vector<char*> argv;
    // The pointers lead into words, which must stay unchanged until posix_spawn returns. The first
    // argument is the program as the command wrote it, not the path found.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    // Stored before the waiting thread exists; otherwise a program that ends at once could be
    // cleared first and its dead id stored afterwards, blocking later starts.
    if (running != nullptr)
        running->store(pid);
    // The thread may outlive this call, so it captures by value, and the atomic that running
    // points to must live as long as the thread.
    std::thread([pid, running] {
        int status = 0;
        waitpid(pid, &status, 0);
        pid_t expected = pid;
        // Clears the id only if it is still this process's own.
        if (running != nullptr)
            running->compare_exchange_strong(expected, 0);
    }).detach();
    return pid;
}

} // namespace

void SetTouchKeyboardLauncher(TProgramLauncher launcher) {
    std::lock_guard lock(TouchKeyboard().Lock);
    TouchKeyboard().Launcher = std::move(launcher);
}

void SetTouchKeyboardMode(bool on) {
    std::lock_guard lock(TouchKeyboard().Lock);
    TouchKeyboard().Mode = on;
}

bool IsTouchKeyboardMode() {
    std::lock_guard lock(TouchKeyboard().Lock);
    return TouchKeyboard().Mode;
}

void SetTouchKeyboardCommand(std::string command) {
    std::lock_guard lock(TouchKeyboard().Lock);
    TouchKeyboard().Command = std::move(command);
}

std::string TouchKeyboardCommand() {
    std::lock_guard lock(TouchKeyboard().Lock);
    return TouchKeyboard().Command.empty() ? std::string(DefaultTouchKeyboardCommand) : TouchKeyboard().Command;
}

void SetTouchKeyboardMissingReporter(std::function<void(const std::string& command)> reporter) {
    std::lock_guard lock(TouchKeyboard().Lock);
    TouchKeyboard().MissingReporter = std::move(reporter);
    // A new reporter may be told again, even if a failure was already reported.
    TouchKeyboard().MissingReported = false;
}

void ShowTouchKeyboard() {
    TProgramLauncher launcher;
    {
        std::lock_guard lock(TouchKeyboard().Lock);
        if (!TouchKeyboard().Mode)
            return;
        launcher = TouchKeyboard().Launcher;
    }
    // TouchKeyboardCommand takes the lock itself, so the block above must have released it. The
    // launcher, too, runs without the lock.
    const std::string command = TouchKeyboardCommand();
    bool started = false;
    if (launcher) {
        started = launcher(command);
    } else {
        // A keyboard started earlier that still runs is the one shown: it stays up once started.
        static std::mutex starting;
        // Makes the check and the start one step, so two threads cannot both see 0 and start two
        // keyboards.
        std::lock_guard lock(starting);
        if (runningKeyboard.load() != 0)
            return;
        started = SpawnCommand(command, &runningKeyboard) != 0;
    }
    if (started)
        return;
    std::function<void(const std::string&)> reporter;
    {
        std::lock_guard lock(TouchKeyboard().Lock);
        if (TouchKeyboard().MissingReported)
            return;
        // Set before the lock is released, so of several failing threads one gets to report.
        TouchKeyboard().MissingReported = true;
        reporter = TouchKeyboard().MissingReporter;
    }
    if (reporter)
        reporter(command);
}

// Leaves a started keyboard running.
void HideTouchKeyboard() {}

} // namespace oxbrow
