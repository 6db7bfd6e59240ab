/*
 * Turns a caught exception into one UTF-8 sentence for the user. The exception's dynamic type
 * picks the sentence, and for file and stream errors the start of its message decides between
 * reading and writing. Fixed sentences pass through the interface text lookup; an exception of no
 * listed type keeps its own message, converted to UTF-8.
 */
#include "session/UserFailureText.h"

#include <string_view>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/StreamErrors.h"
#include "session/SoapEnvelope.h"
#include "session/SoapTransport.h"
#include "session/StoreFileSystem.h"

namespace oxbrow {

namespace {

std::string Shown(const char* english) {
    return AnsiToUtf8(InterfaceText(english));
}

// The match is case-sensitive and on the raw message, so rewording a message where it is thrown
// can silently switch the sentence chosen below.
bool StartsWith(const std::exception& failure, const char* start) {
    return std::string_view(failure.what()).starts_with(start);
}

} // namespace

std::string UserFailureText(const std::exception& failure) {
    // dynamic_cast also matches derived classes, so a derived type has to be tested before its
    // base.
    if (const auto* http = dynamic_cast<const ESOAPHTTPException*>(&failure)) {
        switch (http->Failure()) {
        case THTTPFailure::Request:
            return Shown("The request could not be sent to the server.");
        case THTTPFailure::Connection:
            return Shown("The connection to the server was lost.");
        // Leaves only the switch; the status code below then settles the wording.
        case THTTPFailure::Reply:
            break;
        }
        if (http->StatusCode() == 0)
            return Shown("The server answered with an error.");
        std::string text = Shown("The server answered with an error (HTTP %d).");
        // Searched after the lookup, so a text without the placeholder stays unchanged. With
        // status 503, "(HTTP %d)" becomes "(HTTP 503)".
        if (const size_t at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, IntToStr(http->StatusCode()));
        return text;
    }
    if (dynamic_cast<const ESOAPEnvelopeError*>(&failure) != nullptr)
        return Shown("The server's reply could not be read.");
    // Any message without the expected prefix counts as a write failure.
    if (dynamic_cast<const EFOpenError*>(&failure) != nullptr)
        return Shown(StartsWith(failure, "Cannot open") ? "A file could not be read." : "A file could not be written.");
    if (dynamic_cast<const EInOutError*>(&failure) != nullptr)
        return Shown(StartsWith(failure, "Stream read") ? "A file could not be read." : "A file could not be written.");
    if (dynamic_cast<const EStoreZipError*>(&failure) != nullptr)
        return Shown(StartsWith(failure, "Cannot read") || StartsWith(failure, "Cannot open")
                         ? "A file could not be read."
                         : "A file could not be written.");
    if (dynamic_cast<const EReadError*>(&failure) != nullptr)
        return Shown("Data could not be read: it is damaged or incomplete.");
    if (dynamic_cast<const EStreamError*>(&failure) != nullptr)
        return Shown(StartsWith(failure, "Stream read") ? "Data could not be read: it is damaged or incomplete."
                                                        : "A file could not be written.");
    const std::string_view own = failure.what();
    // The marker prefix selects the conversion.
    return own.starts_with(UTF8Marker) ? MarkedToUTF8(own) : MixedAnsiToUtf8(own);
}

} // namespace oxbrow
