/*
 * Runs one table of failures through UserFailureText and compares the text that comes back. The
 * rows hold ready exceptions of several classes, and the loop throws and catches them one after
 * another, so the function sees them as a handler would. The messages carry addresses, file paths
 * and system texts that the expected sentences leave out, except in the last rows, where the
 * message itself is the answer.
 */
#include "session/UserFailureText.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"
#include "Commun/StreamErrors.h"
#include "session/SoapEnvelope.h"
#include "session/SoapTransport.h"
#include "session/StoreFileSystem.h"

namespace oxbrow {
namespace {

// Each kind of failure as the user meets it; a failure of no known kind by its own message, as
// text (code-page, marked and UTF-8 messages alike).
TEST(UserFailureText, NamesTheFailureAsMet) {
    const std::string address = " - URL:http://server/soap - SOAPAction:urn:x#Op";
    // The two EFOpenError rows share a class and differ only in message, "Cannot create" against
    // "Cannot open", yet expect "written" and "read". The HTTP status appears in the text when one
    // is given (500) and is left out otherwise.
    const struct {
        // An exception_ptr keeps the concrete class of the failure, so unlike types fit in one
        // array without slicing.
        std::exception_ptr Failure;
        std::string Expected;
    } cases[] = {
        {std::make_exception_ptr(ESOAPHTTPException("Couldn't connect" + address, 0, THTTPFailure::Connection)),
         "The connection to the server was lost."},
        {std::make_exception_ptr(ESOAPHTTPException("Contenu re\xE7u ... text/plain - SOAP s'attend \xE0 text/xml", 500)),
         "The server answered with an error (HTTP 500)."},
        {std::make_exception_ptr(ESOAPHTTPException("Contenu re\xE7u ... text/html")),
         "The server answered with an error."},
        {std::make_exception_ptr(ESOAPHTTPException("URL 'x' incorrecte", 0, THTTPFailure::Request)),
         "The request could not be sent to the server."},
        {std::make_exception_ptr(ESOAPEnvelopeError("not an envelope")), "The server's reply could not be read."},
        {std::make_exception_ptr(EFOpenError("Cannot create file \"/d/OXI.srz\". Permission denied")),
         "A file could not be written."},
        {std::make_exception_ptr(EFOpenError("Cannot open file \"/d/OXI.srz\". No such file or directory")),
         "A file could not be read."},
        {std::make_exception_ptr(EInOutError("Stream write error: \"/d/x\". No space left on device")),
         "A file could not be written."},
        {std::make_exception_ptr(EReadError("Invalid stream data: negative count -1")),
         "Data could not be read: it is damaged or incomplete."},
        {std::make_exception_ptr(EStoreZipError("Cannot write archive \"/d/bck/OXI.zip\": Permission denied")),
         "A file could not be written."},
        {std::make_exception_ptr(Exception("Acc\xE8s refus\xE9")), "Acc\u00e8s refus\u00e9"},
        {std::make_exception_ptr(Exception("\x07" "Acc\xC3\xA8s")), "Acc\u00e8s"},
        {std::make_exception_ptr(Exception("plain")), "plain"},
    };
    for (const auto& c : cases) {
        try {
            std::rethrow_exception(c.Failure);
        } catch (const std::exception& e) {
            EXPECT_EQ(UserFailureText(e), c.Expected) << e.what();
        }
    }
}

} // namespace
} // namespace oxbrow
