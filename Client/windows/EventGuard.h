#pragma once
// Every entry from the event loop (a slot, a timer, a deferred call) runs its work through
// GuardEvent: an exception that escapes the work is logged and shown, and the program goes on.
#include <exception>
#include <functional>
#include <string_view>

namespace oxbrow {

// How a caught error reaches the user.
enum class TEventErrorDisplay {
    MessageBox, // logged and shown in the message box
    LogOnly,    // logged only (a handler that runs many times a second)
};

// Runs the work; false when it raised. `where` names the entry in the log line.
bool GuardEvent(std::string_view where, const std::function<void()>& work,
                TEventErrorDisplay display = TEventErrorDisplay::MessageBox);

// Logs the error caught at the entry and shows it. A failed action of the connection window was
// shown by that window already: it is only logged.
void ReportEventError(std::string_view where, const std::exception& error,
                      TEventErrorDisplay display = TEventErrorDisplay::MessageBox);

} // namespace oxbrow
