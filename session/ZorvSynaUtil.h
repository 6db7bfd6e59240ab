#pragma once
// Plain HTTP(S) requests beside the SOAP service (the single-sign-on form post, the logout page of
// a single-sign-on service): the proxy settings of the configuration file or of the system, the
// proxy password kept enciphered in the configuration file, configured HTTP clients on libcurl and
// requests with one timing log line and three exception classes. And TURLBuilder, which splits an
// address into its parts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/StringList.h"

namespace oxbrow {

struct TProxySettings {
    bool Enabled = false;
    std::string Server;
    std::string Port;
    std::string Username;
    std::string Password; // plain, in memory only; never logged
    std::string Scheme;   // how the proxy is spoken to: "" (HTTP) or the scheme its address names
};

// A request that failed. ErrorCode is the HTTP status, or the socket error number (10060 a time-out).
class EZorvSynaException : public Exception {
public:
    EZorvSynaException(const std::string& message, int errorCode)
        : Exception(message), ErrorCode(errorCode), Msg(message) {}
    int ErrorCode;
    std::string Msg;
};
class EZorvSynaTimeOutException : public EZorvSynaException {
public:
    using EZorvSynaException::EZorvSynaException;
};
class EZorvSynaHTTPException : public EZorvSynaException {
public:
    using EZorvSynaException::EZorvSynaException;
};

// The socket error numbers the helper reports.
inline constexpr int SocketTimedOut = 10060;
inline constexpr int SocketWouldBlock = 10035;
inline constexpr int SocketInProgress = 10036;
inline constexpr int SocketConnectionRefused = 10061;
inline constexpr int SocketHostNotFound = 11001;

// An address in its parts: "scheme://user:password@host:port/path?params", where the user
// information (percent-encoded) ends at the last "@" and an IPv6 host stands in brackets. Parse
// does not clear the fields the address does not set.
class TURLBuilder {
public:
    TURLBuilder& Parse(std::string_view address);

    std::string Protocol;
    std::string User;     // decoded
    std::string Password; // decoded; never logged
    std::string Host;     // an IPv6 address without its brackets
    int Port = -1;
    std::string Path; // with one leading "/"
    TStringList Params;
};

// The system's proxy setting, as the Internet settings of the user hold it: whether a proxy is on,
// and its "host:port", or a per-protocol list "http=host:port;https=host:port".
struct TSystemProxySettings {
    bool ProxyEnable = false;
    std::string ProxyServer;
};

// Where the helper finds its configuration: the program folder (holding "kivoscope.ini"), the pass
// phrase of the proxy password (a setting of the installation), the system's proxy setting (by
// default the environment's https_proxy and http_proxy) and, when no pass phrase is given, the file
// that holds the installation's own (made at first use). Process-wide; set by the program at start.
struct THttpHelperSettings {
    std::string ProgramFolder; // ends with "/"
    std::string ProxyPassPhrase;
    std::function<TSystemProxySettings()> SystemProxy;
    std::string ProxyPassPhraseFile = {};
    // The user's own configuration file: its "Proxy" section, when it has one, is the one read (and
    // the one a typed password is enciphered into); the program folder's is only read.
    std::string UserConfigFile = {};
};
void SetHttpHelperSettings(THttpHelperSettings settings);
const THttpHelperSettings& HttpHelperSettings();

// The environment's proxy setting: on when https_proxy or http_proxy (either case) is set; one
// address when they agree, else the per-protocol list.
TSystemProxySettings EnvironmentProxySettings();

// The proxy of a system proxy setting for requests of a scheme ("http", "https"): from a
// per-protocol list the entry of that scheme, else of "http", else the first; from a single
// address that address. Its host, its port ("" when none is given) and the user and password the
// address carries ("" when none), and the scheme it names in lower case ("" when none).
struct TProxyAddress {
    std::string Scheme;
    std::string Host;
    std::string Port;
    std::string Username;
    std::string Password;
};
TProxyAddress ParseSystemProxy(std::string_view setting, std::string_view scheme);

// The pass phrase kept in the file: its text without a final line end. A missing file is made
// first, readable and writable by its owner only, holding 39 random characters; it is on the disk
// before this returns. Empty when the file can be neither read nor made.
std::string InstallationPassPhrase(const std::string& file);

// Reads the proxy settings (the section "Proxy" of the configuration file, else the system's);
// a plain password found in the file is enciphered into "EncryptedPassword" and removed, in one
// write of the file. The pass phrase is the settings' one, else the installation's file's; without
// either the file is left as it is. A stored value that only the empty pass phrase of earlier
// versions deciphers is read and enciphered again. The settings' Enabled is returned. Errors are
// logged, never raised.
bool ReadProxySettings(TProxySettings& settings, std::string_view scheme = "https");

// The proxy password's cipher text (AES-128, ECB, under the key of the pass phrase, Base64) and
// back; decipher answers false for a text that does not decipher.
std::string EncryptProxyPassword(std::string_view plain, std::string_view passPhrase);
bool DecryptProxyPassword(std::string_view cipherText, std::string_view passPhrase, std::string& plain);

// An HTTP client: HTTP/1.1, certificates and host names always verified against the system's
// certificate authorities, a connect time-out and a no-progress time-out on every request
// (those of the SOAP transport, or TimeoutMs when not -1), the proxy when one is set.
class THTTPSend {
public:
    THTTPSend();
    ~THTTPSend();
    THTTPSend(const THTTPSend&) = delete;
    THTTPSend& operator=(const THTTPSend&) = delete;

    // Runs the method on the URL with Headers, Cookies and, for a body, Document; the reply's body
    // replaces Document. False when the request did not complete (SocketError tells why).
    bool HTTPMethod(const std::string& method, const std::string& url);

    std::string Protocol = "1.1";
    std::string Document;
    TStringList Headers;   // "Name: value"
    TStringList Cookies;   // "name=value"
    TStringList ReceivedCookies; // "name=value" of each cookie the last reply set
    int TimeoutMs = -1;    // -1: the transport's time-outs
    std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    // How the proxy is spoken to: "" or "http" plain HTTP, else that scheme ("https", "socks5", ...).
    std::string ProxyScheme;

    int ResultCode = 0;
    std::string ResultString;
    int SocketError = 0; // 0 when the request completed
    std::string SocketErrorText;
};

// A new client with the proxy settings applied.
std::unique_ptr<THTTPSend> CreateHTTPClient();
// Runs the request; true for a completed request with a status below 300. A status of 300 or above
// raises EZorvSynaHTTPException (the body, else the status text), a time-out
// EZorvSynaTimeOutException, another socket error EZorvSynaHTTPException (10035 and 10036 only give
// false). Logs "<method> on <url> returned HTTP <status> and completed in <n> ms" at DEBUG.
bool SendHTTPRequest(THTTPSend& client, const std::string& url, const std::string& method);
// Posts the client's Document; on success the reply's body as text (lines each ended by CR LF).
// The client's Document is emptied afterwards in every case.
bool SendHTTPPost(THTTPSend& client, const std::string& url, std::string& response);
// A GET with the cookie name=value; timeout -1 keeps the client's default. True when it completed.
bool HTTPGetWithCookie(const std::string& url, const std::string& cookieName, const std::string& cookieValue,
                       int timeoutMs);

} // namespace oxbrow
