#include "Client/windows/EventGuard.h"

#include <string>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/MessageBox.h"
#include "Commun/CodePage.h"
#include "Commun/LogUtil.h"
#include "Commun/ResourceTexts.h"
#include "session/UserFailureText.h"

namespace oxbrow {

namespace {

constexpr const char* UnknownErrorMessage = "An unexpected error occurred.";

// The error's own message goes to the log; the user is told what happened (UTF-8), in the
// interface language.
void Report(std::string_view where, std::string_view logged, const std::string& told, bool shown,
            TEventErrorDisplay display) {
    RootLog(TLogLevel::Error, std::string(where) + ": " + MarkedToUTF8(logged));
    if (!shown && display == TEventErrorDisplay::MessageBox)
        ShowMessageDialog(told, mtError, mbOKSet, true);
}

} // namespace

void ReportEventError(std::string_view where, const std::exception& error, TEventErrorDisplay display) {
    const bool shown = dynamic_cast<const TCFDisconnected*>(&error) != nullptr;
    Report(where, error.what(), UserFailureText(error), shown, display);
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
            Report(where, UnknownErrorMessage, AnsiToUtf8(InterfaceText(UnknownErrorMessage)), false, display);
        } catch (...) {
        }
    }
    return false;
}

} // namespace oxbrow
