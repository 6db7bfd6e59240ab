#pragma once
// Routines of the workstation: the single-instance semaphore name, the per-installation key and
// the on-screen keyboard of touch mode.
#include <functional>
#include <string>
#include <string_view>

namespace oxbrow {

inline constexpr const char* InstanceSemaphorePrefix = "KivoscopeMobileSem_";
inline constexpr const char* TouchKeyboardProgram =
    "C:\\Program Files\\Common Files\\Microsoft Shared\\ink\\TabTip.exe";

// "KivoscopeMobileSem_" and the program's folder (up to and with its last separator), every ":"
// made "-", every separator made "_" and every blank removed.
std::string GetInstanceSemaphoreName(std::string_view programFileName);

// A new GUID in its braced text form, 38 characters, upper-case hexadecimal; the empty text when
// no random bytes can be had.
std::string NewGUIDString();

// Starts a program with no parameters, without waiting for it; false when it cannot be started.
using TProgramLauncher = std::function<bool(const std::string& program)>;
// Replaces the launcher of the touch keyboard (an empty one restores the platform's own).
void SetTouchKeyboardLauncher(TProgramLauncher launcher);

// The touch-keyboard flag, set by the main window from the keyboard choice; false at start.
void SetTouchKeyboardMode(bool on);
bool IsTouchKeyboardMode();
// With the flag set, starts the touch keyboard program; otherwise nothing.
void ShowTouchKeyboard();
void HideTouchKeyboard();

} // namespace oxbrow
