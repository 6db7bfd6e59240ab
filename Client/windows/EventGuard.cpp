#include "Client/windows/EventGuard.h"

#include <string>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/MessageBox.h"
#include "Commun/LogUtil.h"

namespace oxbrow {

namespace {

constexpr const char* UnknownErrorMessage = "An unexpected error occurred.";

void Report(std::string_view where, std::string_view message, bool shown, TEventErrorDisplay display) {
    RootLog(TLogLevel::Error, std::string(where) + ": " + std::string(message));
    if (!shown && display == TEventErrorDisplay::MessageBox)
        ShowMessageDialog(message, mtError, mbOKSet);
}

} // namespace

void ReportEventError(std::string_view where, const std::exception& error, TEventErrorDisplay display) {
    const bool shown = dynamic_cast<const TCFDisconnected*>(&error) != nullptr;
    Report(where, error.what(), shown, display);
}

bool GuardEvent(std::string_view where, const std::function<void()>& work, TEventErrorDisplay display) {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        // Showing or logging must not end the program either.
        try {
            ReportEventError(where, error, display);
        } catch (...) {
        }
    } catch (...) {
        try {
            Report(where, UnknownErrorMessage, false, display);
        } catch (...) {
        }
    }
    return false;
}

} // namespace oxbrow
