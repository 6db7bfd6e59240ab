#pragma once
// Routines of the workstation: the single-instance semaphore name, the per-installation key and
// the on-screen keyboard of touch mode.
#include <functional>
#include <string>
#include <string_view>

namespace oxbrow {

inline constexpr const char* InstanceSemaphorePrefix = "KivoscopeMobileSem_";
// The on-screen keyboard of touch mode: a command (a program found on PATH or given by its path,
// then its arguments, separated by blanks), the setting Init/TouchKeyboard of the configuration.
inline constexpr const char* DefaultTouchKeyboardCommand = "onboard";

// "KivoscopeMobileSem_" and the program's folder (up to and with its last separator), every ":"
// made "-", every separator made "_" and every blank removed.
std::string GetInstanceSemaphoreName(std::string_view programFileName);

// A new GUID in its braced text form, 38 characters, upper-case hexadecimal; the empty text when
// no random bytes can be had.
std::string NewGUIDString();

// Starts a command without waiting for it; false when it cannot be started.
using TProgramLauncher = std::function<bool(const std::string& command)>;
// Replaces the launcher of the touch keyboard (an empty one restores the platform's own, which
// starts the command's program, searched on PATH when it names no folder, with the command's
// arguments, once, and again only after it has ended).
void SetTouchKeyboardLauncher(TProgramLauncher launcher);
// The command of the touch keyboard (empty: the default).
void SetTouchKeyboardCommand(std::string command);
std::string TouchKeyboardCommand();
// Told, once per run, when the touch keyboard's command cannot be started (its program is not
// installed); it may be called on any thread.
void SetTouchKeyboardMissingReporter(std::function<void(const std::string& command)> reporter);

// The touch-keyboard flag, set by the main window from the keyboard choice; false at start.
void SetTouchKeyboardMode(bool on);
bool IsTouchKeyboardMode();
// With the flag set, starts the touch keyboard program; otherwise nothing.
void ShowTouchKeyboard();
void HideTouchKeyboard();

} // namespace oxbrow
