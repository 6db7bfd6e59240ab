#include "session/Workstation.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

extern char** environ;

namespace oxbrow {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Starts the program when it exists and reaps it in the background.
bool SpawnDetached(const std::string& program) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(program, ignored))
        return false;
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

struct TTouchKeyboardState {
    std::mutex Lock;
    bool Mode = false;
    TProgramLauncher Launcher;
};

TTouchKeyboardState& TouchKeyboard() {
    static TTouchKeyboardState state;
    return state;
}

} // namespace

std::string GetInstanceSemaphoreName(std::string_view programFileName) {
    size_t end = programFileName.size();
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
        for (size_t i = 0; i < sizeof bytes; i += 4) {
            const uint32_t value = device();
            for (size_t j = 0; j < 4; ++j)
                bytes[i + j] = static_cast<uint8_t>(value >> (8 * j));
        }
    } catch (const std::exception&) {
        return {};
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 1
    char text[39];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                  bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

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

void ShowTouchKeyboard() {
    TProgramLauncher launcher;
    {
        std::lock_guard lock(TouchKeyboard().Lock);
        if (!TouchKeyboard().Mode)
            return;
        launcher = TouchKeyboard().Launcher;
    }
    if (launcher)
        launcher(TouchKeyboardProgram);
    else
        SpawnDetached(TouchKeyboardProgram);
}

void HideTouchKeyboard() {}

} // namespace oxbrow
