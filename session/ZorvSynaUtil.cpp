/*
 * Sends HTTP requests through libcurl and works out which proxy they use and with which password.
 * CreateHTTPClient takes the proxy from an ini file, or from the system when no server is
 * configured, and copies it into a new client. SendHTTPRequest and SendHTTPPost then run that
 * client's HTTPMethod and turn failed exchanges into exceptions. The proxy password is stored
 * enciphered, under a pass phrase taken from the process-wide settings or from an installation
 * file made on first need. SetHttpHelperSettings has to run before a client is created for its
 * values to reach that client.
 */
#include "session/ZorvSynaUtil.h"

#include <strings.h>

#include <curl/curl.h>
#include <openssl/rand.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Commun/DiskSync.h"
#include "Commun/IniFile.h"
#include "Commun/LogUtil.h"
#include "Commun/StringFunctions.h"
#include "respondents/EncryptedFile.h"
#include "session/SoapTransport.h"

namespace oxbrow {

namespace {

// A function-local static is built on first use, so code that runs during static initialisation of
// another unit can already take the lock.
std::mutex& SettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

// The one settings object of the process, which SetHttpHelperSettings replaces as a whole and
// ReadProxySettings copies before working with it.
THttpHelperSettings& Settings() {
    static THttpHelperSettings settings;
    return settings;
}

// Strips every byte up to and including the blank from both ends, so tabs, line ends and control
// characters go too. The casts to unsigned keep UTF-8 bytes of 0x80 and above from counting as
// negative and being trimmed. A text of blanks alone gives an empty string.
std::string TrimText(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return std::string(text.substr(first, last - first));
}

bool Blank(std::string_view text) { return TrimText(text).empty(); }

// The part before or after the first occurrence of a separator; empty when it is absent.
std::string Before(std::string_view text, std::string_view separator) {
    const size_t at = text.find(separator);
    // Only the first separator counts: for "a?b?c" and "?", this gives "a" and After gives "b?c".
    return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}
std::string After(std::string_view text, std::string_view separator) {
    const size_t at = text.find(separator);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(at + separator.size()));
}

// "%" and two hexadecimal digits become that byte; anything else stays as it is.
std::string PercentDecoded(std::string_view text) {
    // For "p%40ss" the digits 4 and 0 give 4 * 16 + 0 = 64, which is "@", so the result is "p@ss".
    // A "%" with fewer than two characters behind it is copied, and "+" is not turned into a
    // blank.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// An empty text is not a number here, and a sign or a blank fails as well, so Parse can hand an
// accepted text to std::stoi without it throwing for want of digits.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Entries separated by commas or blanks; double quotes quote an entry.
TStringList DelimitedEntries(std::string_view text) {
    // The text a=1,"b c",d gives the three entries a=1, b c and d. Runs of separators yield no
    // empty entries, while a pair of quotes with nothing between them does. "&" is no separator,
    // so a=1&b=2 stays one entry.
    TStringList entries;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ',' || text[i] == ' '))
            ++i;
        if (i >= text.size())
            break;
        std::string entry;
        // A quote has its special meaning only as the first character of an entry; further in, it
        // is copied like any other.
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    // Two quotes in a row inside a quoted entry stand for one literal quote; a
                    // single one closes the entry. If the closing quote is absent, the entry runs
                    // to the end of the text.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        entry += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != ' ')
                entry += text[i++];
        }
        entries.push_back(entry);
    }
    return entries;
}

std::string Lowered(std::string_view text) {
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 0x7F could become.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// The lower-case name wins, but a variable that is set and empty counts as unset and lets the
// upper-case one decide. The result may still be null or empty, so the caller has to handle both.
const char* Variable(const char* lower, const char* upper) {
    const char* value = std::getenv(lower);
    return value != nullptr && *value != '\0' ? value : std::getenv(upper);
}

} // namespace

void SetHttpHelperSettings(THttpHelperSettings settings) {
    std::lock_guard<std::mutex> lock(SettingsMutex());
    // The pass phrase is registered as a log secret before the move on the next step, which would
    // leave the parameter's strings without dependable contents.
    AddLogSecret(settings.ProxyPassPhrase);
    Settings() = std::move(settings);
}

const THttpHelperSettings& HttpHelperSettings() { return Settings(); }

// ---- TURLBuilder

TURLBuilder& TURLBuilder::Parse(std::string_view address) {
    // Takes the address apart from the outside in, cutting each recognised part off s: protocol,
    // parameters, path, user information, then host and port. The order matters: a ":" or "@" in
    // the path or the parameters must be gone before the host is looked at. Parts absent from the
    // address keep the value the builder already had; only Host is assigned in every case.
    std::string s(address);
    if (const std::string protocol = Before(s, "://"); !Blank(protocol)) {
        Protocol = protocol;
        s = After(s, "://");
    }
    // Cut before the path, so that a "/" inside the parameters is not taken for the start of the
    // path.
    if (const std::string params = After(s, "?"); !Blank(params)) {
        Params = DelimitedEntries(params);
        s = Before(s, "?");
    }
    if (const std::string path = After(s, "/"); !Blank(path)) {
        // Slashes and backslashes at both ends are dropped and one leading slash is put back, so
        // "host//a/b/" gives the path "/a/b".
        size_t first = 0, last = path.size();
        while (first < last && (path[first] == '/' || path[first] == '\\'))
            ++first;
        while (last > first && (path[last - 1] == '/' || path[last - 1] == '\\'))
            --last;
        Path = "/" + path.substr(first, last - first);
        s = Before(s, "/");
    }
    // The user information ends at the last "@": a password may hold one unencoded.
    if (const size_t at = s.rfind('@'); at != std::string::npos) {
        const std::string userInfo = s.substr(0, at);
        // The first colon parts user and password, so a password may hold further colons while a
        // colon in the user name must be written as %3A. Decoding comes after the split, so that
        // an encoded colon does not take part in it.
        const size_t colon = userInfo.find(':');
        User = PercentDecoded(userInfo.substr(0, colon));
        Password = colon == std::string::npos ? std::string() : PercentDecoded(userInfo.substr(colon + 1));
        s = s.substr(at + 1);
    }
    // An IPv6 address stands in brackets; the port follows the closing one.
    std::string host = s, portPart;
    bool hasPort = false;
    // In "[::1]:8080" the closing bracket is found at index 4, the host becomes "::1" and the rest
    // ":8080" gives the port. Without this branch the first colon of the address would be taken
    // for the port's.
    if (const size_t close = s.find(']'); !s.empty() && s.front() == '[' && close != std::string::npos) {
        host = s.substr(1, close - 1);
        const std::string rest = s.substr(close + 1);
        hasPort = !rest.empty() && rest.front() == ':';
        if (hasPort)
            portPart = rest.substr(1);
    } else if (const size_t colon = s.find(':'); colon != std::string::npos) {
        host = s.substr(0, colon);
        portPart = s.substr(colon + 1);
        hasPort = true;
    }
    if (hasPort && !Blank(portPart)) {
        // A lone "/" or "?" after the port is not cut off above, since nothing follows it.
        // "host:8080/" arrives here with "8080/", and dropping the last character leaves 8080.
        if (!(portPart.back() >= '0' && portPart.back() <= '9'))
            portPart.pop_back();
        // At most nine digits, so the largest value is 999999999, which fits a 32-bit int and
        // keeps std::stoi from throwing out_of_range. Any other text leaves Port as it was.
        if (AllDigits(portPart) && portPart.size() <= 9)
            Port = std::stoi(portPart);
    } else if (hasPort) {
        host = s.front() == '[' ? host : s; // a blank port leaves the text as it stood
    }
    // Takes off the slash of an address such as "host/", whose empty path was not split off above.
    while (!host.empty() && (host.back() == '/' || host.back() == '\\'))
        host.pop_back();
    Host = host;
    return *this;
}

// ---- proxy settings

TSystemProxySettings EnvironmentProxySettings() {
    // Gives the environment's variables the same shape as a system setting, so ParseSystemProxy
    // can read either. One value, or two equal ones, becomes a single address; two different ones
    // become a list such as "http=a:1;https=b:2". With neither set, ProxyEnable is false and the
    // server text is empty.
    TSystemProxySettings system;
    const char* https = Variable("https_proxy", "HTTPS_PROXY");
    const char* http = Variable("http_proxy", "HTTP_PROXY");
    const std::string httpsText = https != nullptr ? https : "";
    const std::string httpText = http != nullptr ? http : "";
    system.ProxyEnable = !httpsText.empty() || !httpText.empty();
    if (httpsText == httpText || httpText.empty())
        system.ProxyServer = httpsText;
    else if (httpsText.empty())
        system.ProxyServer = httpText;
    else
        system.ProxyServer = "http=" + httpText + ";https=" + httpsText;
    return system;
}

TProxyAddress ParseSystemProxy(std::string_view setting, std::string_view scheme) {
    // Reduces a setting to the one address to use for the scheme, then lets TURLBuilder take it
    // apart. A single address passes through unchanged whatever the scheme is.
    std::string chosen(setting);
    // A per-protocol list begins with a protocol name and "="; a single address may hold "=" in
    // its user information.
    const size_t equal = setting.find('=');
    // What stands before the first "=" decides the form. In "user:pa=ss@host:80" it is "user:pa",
    // whose colon no protocol name may hold, so the text is read as one address. Without any "="
    // the view is empty and the setting is a single address too.
    const std::string_view named = setting.substr(0, equal == std::string_view::npos ? 0 : equal);
    const bool perProtocol =
        !TrimText(named).empty() && std::all_of(named.begin(), named.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '+' || c == '-' || c == '.';
        });
    if (perProtocol) {
        // A per-protocol list: "http=host:port;https=host:port".
        std::string first, http, wanted;
        size_t start = 0;
        // The bound includes the size itself: after the last entry end equals the size, and start
        // becomes one more, which ends the loop. Entries without "=" are skipped.
        while (start <= setting.size()) {
            size_t end = setting.find(';', start);
            if (end == std::string_view::npos)
                end = setting.size();
            const std::string entry = TrimText(setting.substr(start, end - start));
            const size_t equal = entry.find('=');
            if (equal != std::string::npos) {
                const std::string protocol = Lowered(TrimText(entry.substr(0, equal)));
                const std::string value = TrimText(entry.substr(equal + 1));
                if (first.empty())
                    first = value;
                if (protocol == "http" && http.empty())
                    http = value;
                // The first non-empty value of a protocol wins over later duplicates.
                if (protocol == Lowered(scheme) && wanted.empty())
                    wanted = value;
            }
            start = end + 1;
        }
        // For "http=a:1;https=b:2" the scheme "https" gives "b:2". A scheme that is not listed
        // falls back to the http entry, here "a:1", and without one to the first entry that has a
        // value.
        chosen = !wanted.empty() ? wanted : !http.empty() ? http : first;
    }
    TURLBuilder builder;
    builder.Parse(chosen);
    TProxyAddress address;
    address.Scheme = Lowered(TrimText(builder.Protocol));
    address.Host = builder.Host;
    // No port is passed on as empty text rather than "0", which lets ReadProxySettings keep the
    // port of the configuration file.
    address.Port = builder.Port > 0 ? std::to_string(builder.Port) : std::string();
    address.Username = builder.User;
    address.Password = builder.Password;
    return address;
}

namespace {

constexpr const char* ProxySection = "Proxy";

std::string ToBase64(const std::string& bytes) {
    // Every three bytes begun take four characters, and EVP_EncodeBlock writes a terminating zero
    // after them, hence the extra byte. 16 bytes need 4 * 6 + 1 = 25 and the call returns 24, to
    // which the string is then cut.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// False for a text that is not standard Base64 with its padding.
bool FromBase64(const std::string& text, std::string& bytes) {
    if (text.empty() || text.size() % 4 != 0)
        return false;
    std::string out(3 * text.size() / 4 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return false;
    size_t length = static_cast<size_t>(n);
    // 24 characters decode to 18 bytes; with two "=" at the end the length falls to 16, the size
    // of one cipher block. DecryptProxyPassword relies on this exact count when it checks for
    // whole blocks.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        --length; // the decoder counts the padding as bytes
    out.resize(length);
    bytes = std::move(out);
    return true;
}

// Frees the context on every way out of RunCipher. Copying one would free the same context twice,
// so it is to stay a local of a single call.
struct TCipherContext {
    EVP_CIPHER_CTX* Ctx = EVP_CIPHER_CTX_new();
    ~TCipherContext() { EVP_CIPHER_CTX_free(Ctx); }
};

// Enciphers or deciphers the whole input in one go with AES-128 under the key made from the pass
// phrase. The output is assigned only on success, so a failed attempt leaves the caller's string
// alone, which lets ReadProxySettings try a second phrase into the same variable.
bool RunCipher(bool encipher, std::string_view passPhrase, const std::string& input, std::string& output) {
    const TCipherBlock key = PassPhraseKey(passPhrase);
    TCipherContext context;
    if (context.Ctx == nullptr ||
        EVP_CipherInit_ex(context.Ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encipher ? 1 : 0) != 1)
        return false;
    // Padding is left on, as is the default, so enciphering adds 1 to 16 bytes; the 32 spare bytes
    // cover that.
    std::string out(input.size() + 32, '\0');
    int length = 0, tail = 0;
    auto* buffer = reinterpret_cast<unsigned char*>(out.data());
    // The final step writes behind what the update produced, hence buffer + length. When
    // deciphering, it also checks the padding, and a wrong pass phrase usually shows there as a
    // failure.
    if (EVP_CipherUpdate(context.Ctx, buffer, &length, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.Ctx, buffer + length, &tail) != 1)
        return false;
    out.resize(static_cast<size_t>(length + tail));
    output = std::move(out);
    return true;
}

} // namespace

std::string EncryptProxyPassword(std::string_view plain, std::string_view passPhrase) {
    std::string cipher;
    // An empty result can only mean failure: even an empty password is padded to one block of 16
    // bytes and so becomes 24 characters of Base64.
    if (!RunCipher(true, passPhrase, std::string(plain), cipher))
        return std::string();
    return ToBase64(cipher);
}

bool DecryptProxyPassword(std::string_view cipherText, std::string_view passPhrase, std::string& plain) {
    try {
        if (Blank(cipherText))
            return false;
        std::string bytes;
        // Cipher text consists of whole 16-byte blocks, so any other length is turned away before
        // a key is made.
        if (!FromBase64(TrimText(cipherText), bytes) || bytes.empty() || bytes.size() % 16 != 0)
            return false;
        return RunCipher(false, passPhrase, bytes, plain);
    } catch (const std::exception&) {
        // An exception counts as "not deciphered", so the caller goes on to its next choice
        // instead of giving up the whole configuration.
        return false;
    }
}

namespace {

constexpr size_t InstallationPassPhraseLength = 39;

// The pass phrase is read only from a plain file of the user's own, which is made readable and
// writable by its owner alone; a link, another user's file or anything else is refused and logged.
std::string ReadPassPhraseFile(const std::string& file, bool& missing) {
    missing = false;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and O_NOFOLLOW makes it
    // fail with ELOOP when the last part of the path is a link.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // Only a file that does not exist is reported as missing, and only then may
        // InstallationPassPhrase make one. Any other failure gives an empty phrase with missing
        // false, so an existing file is not replaced.
        missing = errno == ENOENT;
        if (errno == ELOOP)
            TLogUtil::Log(TLogLevel::Error, "The pass-phrase file " + file + " is refused: it is a link");
        return std::string();
    }
    // The checks go through the open descriptor, not the path, so they hold for the very file that
    // is read below, even if the name is given to another one meanwhile.
    struct stat info{};
    std::string refused;
    if (::fstat(fd, &info) != 0)
        refused = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        refused = "it is not a plain file";
    else if (info.st_uid != ::geteuid())
        refused = "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)
        refused = std::string("others can read it and its mode cannot be changed: ") + std::strerror(errno);
    if (!refused.empty()) {
        ::close(fd);
        TLogUtil::Log(TLogLevel::Error, "The pass-phrase file " + file + " is refused: " + refused);
        return std::string();
    }
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The size is tested before appending, so the text ends at no more than 4096 + 256 = 4352
        // bytes, however large the file is.
        if (n <= 0 || text.size() > 4096)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // Line ends at the end of the file, such as an editor adds, are not part of the phrase; blanks
    // are kept.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// 39 characters drawn evenly from letters and digits.
std::string RandomPassPhrase() {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Less one for the zero that ends the literal, which leaves 62 characters.
    constexpr unsigned AlphabetSize = sizeof Alphabet - 1;
    std::string phrase;
    while (phrase.size() < InstallationPassPhraseLength) {
        unsigned char bytes[64];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            return std::string();
        // 256 % 62 is 8, so bytes from 248 upward are thrown away; the remaining 248 values give
        // each character exactly four bytes. Taking the remainder of all 256 would favour the
        // first eight letters. The outer loop draws again if too few bytes were kept.
        for (unsigned char b : bytes)
            if (b < 256 - 256 % AlphabetSize && phrase.size() < InstallationPassPhraseLength)
                phrase += Alphabet[b % AlphabetSize];
    }
    return phrase;
}

// A write may take only part of the text, so it goes on from the count done; an interrupted call
// is repeated.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string InstallationPassPhrase(const std::string& file) {
    // One maker at a time in this process: two threads would share the temporary name below, and
    // one could link the other's pass phrase in place while keeping its own.
    static std::mutex making;
    std::lock_guard<std::mutex> lock(making);
    bool missing = false;
    std::string phrase = ReadPassPhraseFile(file, missing);
    // Only a missing file leads on to making one. A refused file returns its empty phrase here,
    // and the caller has to treat empty as "no pass phrase".
    if (!missing)
        return phrase;
    const std::filesystem::path path(file);
    std::error_code error;
    // The error is not looked at, since a folder that could not be made shows when the temporary
    // file fails to open.
    std::filesystem::create_directories(path.parent_path(), error);
    phrase = RandomPassPhrase();
    if (phrase.empty())
        return phrase;
    // Written whole under a name of its own, then linked in place: a second starter either finds
    // the finished file or makes its own, never a part of one.
    const std::string temp = file + ".new" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::string();
    // The contents are synced before the link gives them their final name, so that name should not
    // come to stand for an unwritten file after a crash.
    const bool written = WriteAll(fd, phrase) && SyncDescriptor(fd);
    ::close(fd);
    // link fails when the name exists, where a rename would replace it. The phrase of whoever came
    // first therefore stands, and passwords already enciphered under it stay readable.
    const bool linked = written && ::link(temp.c_str(), file.c_str()) == 0;
    // errno has to be read before the unlink below, which may change it.
    const bool raced = written && !linked && errno == EEXIST;
    ::unlink(temp.c_str());
    if (raced)
        return ReadPassPhraseFile(file, missing);
    if (!linked)
        return std::string();
    SyncFolderOf(file);
    return phrase;
}

bool ReadProxySettings(TProxySettings& settings, std::string_view scheme) {
    // Reads the ini file first and asks the system only if there is no file or it has the proxy
    // enabled without a server. An "Enabled" value other than "OK" means a direct connection, and
    // the system is not asked. The result equals settings.Enabled.
    settings = TProxySettings();
    const THttpHelperSettings helper = HttpHelperSettings();
    bool askSystem = true;
    try {
        std::string configFile = helper.ProgramFolder + "kivoscope.ini";
        // A user's file takes over only if it has a proxy section; without one the program
        // folder's file still applies.
        if (!helper.UserConfigFile.empty() && std::filesystem::exists(helper.UserConfigFile) &&
            TIniFile(helper.UserConfigFile).SectionExists(ProxySection))
            configFile = helper.UserConfigFile;
        if (std::filesystem::exists(configFile)) {
            TIniFile ini(configFile);
            const std::string typed = ini.ReadString(ProxySection, "Password", "");
            const std::string cipherText = ini.ReadString(ProxySection, "EncryptedPassword", "");
            std::string passPhrase = helper.ProxyPassPhrase;
            // The pass-phrase file is touched only when there is a password to decipher or
            // encipher, since the call creates the file if it is missing.
            if (passPhrase.empty() && !helper.ProxyPassPhraseFile.empty() && (!Blank(typed) || !Blank(cipherText)))
                passPhrase = InstallationPassPhrase(helper.ProxyPassPhraseFile);
            AddLogSecret(passPhrase);
            std::string stored;
            bool deciphered = !passPhrase.empty() && DecryptProxyPassword(cipherText, passPhrase, stored);
            // Earlier versions enciphered under an empty pass phrase: such a value is read once
            // and enciphered again under the installation's.
            const bool underEmptyPhrase = !deciphered && DecryptProxyPassword(cipherText, "", stored);
            deciphered = deciphered || underEmptyPhrase;
            settings.Server = ini.ReadString(ProxySection, "Server", "");
            settings.Port = ini.ReadString(ProxySection, "Port", "");
            settings.Username = ini.ReadString(ProxySection, "Username", "");
            // A password the user typed into the file is newer than the stored one.
            settings.Password = !Blank(typed) ? typed : deciphered ? stored : typed;
            AddLogSecret(settings.Password);
            const std::string enabled = ini.ReadString(ProxySection, "Enabled", "OK");
            settings.Enabled = enabled == "OK" && !Blank(settings.Server);
            // The program folder's file is the installation's, shared by every user: it is only read
            // where each user has a file of their own.
            const bool ownFile = helper.UserConfigFile.empty() || configFile == helper.UserConfigFile;
            // Two cases lead to rewriting the file: a password typed in plain text, and one stored
            // under the empty phrase. Either way the key Password gives way to EncryptedPassword,
            // so the next read finds neither case and leaves the file alone.
            if (ownFile && (!Blank(typed) || underEmptyPhrase)) {
                const std::string cipher =
                    passPhrase.empty() ? std::string() : EncryptProxyPassword(settings.Password, passPhrase);
                // Without a cipher text nothing is replaced, so the password is not lost; it is
                // still used for this run.
                if (!cipher.empty())
                    ini.ReplaceKey(ProxySection, "Password", "EncryptedPassword", cipher);
                else
                    TLogUtil::Log(TLogLevel::Error, "The proxy password is left as it stands in " + configFile +
                                                        ": the installation has no pass phrase for it");
            }
            askSystem = enabled == "OK" && Blank(settings.Server);
        }
        if (askSystem) {
            // A SystemProxy function in the settings takes precedence over the environment's
            // variables.
            const TSystemProxySettings system =
                helper.SystemProxy ? helper.SystemProxy() : EnvironmentProxySettings();
            if (system.ProxyEnable) {
                const TProxyAddress address = ParseSystemProxy(system.ProxyServer, scheme);
                settings.Server = address.Host;
                settings.Scheme = address.Scheme;
                // A port, user name or password from the ini file stays in force when the system's
                // address has none of its own.
                if (!address.Port.empty())
                    settings.Port = address.Port;
                // An address that carries its user signs in with it.
                if (!address.Username.empty()) {
                    settings.Username = address.Username;
                    settings.Password = address.Password;
                    AddLogSecret(settings.Password);
                }
            }
            // With no proxy from the system the server is still blank here, which turns the proxy
            // off and means a direct connection.
            settings.Enabled = !Blank(settings.Server);
        }
    } catch (const std::exception& e) {
        // What was read before the exception is kept, so Enabled may still be true if it was set
        // by then.
        TLogUtil::Log(TLogLevel::Error, std::string("Failed to read Internet Explorer proxy configuration: ") + e.what());
    }
    return settings.Enabled;
}

// ---- THTTPSend

namespace {

void GlobalInit() {
    static std::once_flag once;
    // curl_global_init is to run once, before other use of libcurl; the constructor of THTTPSend
    // sees to that, and call_once makes a second thread wait until it is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A reply larger than this is refused while it arrives.
constexpr size_t MaxHelperReplyBytes = size_t{64} << 20;

// The state of one request, shared by the libcurl callbacks below through their user pointer. It
// is a local of HTTPMethod and has to outlive curl_easy_perform; Body is borrowed from there.
struct TTransfer {
    const std::string* Body = nullptr;
    size_t Sent = 0;
    std::string Received;
    std::string StatusText;
    TStringList ReceivedCookies;
    int NoProgressMs = 0;
    std::chrono::steady_clock::time_point PeriodStart;
    curl_off_t PeriodBytes = 0;
    bool Stalled = false;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<TTransfer*>(user);
    // Hands out at most what is left of the body. Once all is sent this is 0, which tells libcurl
    // that the body has ended.
    const size_t n = std::min(size * count, transfer.Body->size() - transfer.Sent);
    std::copy_n(transfer.Body->data() + transfer.Sent, n, buffer);
    transfer.Sent += n;
    return n;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<TTransfer*>(user);
    // Returning fewer bytes than were offered makes libcurl stop with CURLE_WRITE_ERROR, number
    // 23, which SocketErrorOf turns into 20023. The limit is 64 * 1048576 = 67108864 bytes.
    if (transfer.Received.size() + size * count > MaxHelperReplyBytes)
        return 0;
    transfer.Received.append(data, size * count);
    return size * count;
}

size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<TTransfer*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // "HTTP/1.1 404 Not Found" has its blanks at 8 and 12, so the text from 13 on, "Not Found", is
    // kept. A reply may bring several status lines, for instance a proxy's answer to CONNECT
    // before the server's own; the last one stands.
    if (line.rfind("HTTP/", 0) == 0) {
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
        transfer.StatusText = second == std::string::npos ? std::string() : line.substr(second + 1);
    } else if (line.size() > 11 && strncasecmp(line.c_str(), "Set-Cookie:", 11) == 0) {
        // "name=value" of the cookie, without its attributes.
        std::string cookie = line.substr(11);
        cookie.erase(0, cookie.find_first_not_of(" \t"));
        // "Set-Cookie: id=7; Path=/" is kept as "id=7", a form that can be put into Cookies as it
        // is.
        cookie = cookie.substr(0, cookie.find(';'));
        if (cookie.find('=') != std::string::npos)
            transfer.ReceivedCookies.push_back(cookie);
    }
    return size * count;
}

// The no-progress watch: fewer than 1024 bytes moved in the period ends the request.
int WatchProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto& transfer = *static_cast<TTransfer*>(user);
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t moved = received + sent;
    // Bytes are counted from the start of the period, so slow traffic adds up: two steps of 600
    // make 1200 and open a new period. Both directions count together, which keeps a long upload
    // alive before any reply comes.
    if (moved - transfer.PeriodBytes >= 1024) {
        transfer.PeriodBytes = moved;
        transfer.PeriodStart = now;
        return 0;
    }
    if (now - transfer.PeriodStart < std::chrono::milliseconds(transfer.NoProgressMs))
        return 0;
    // A non-zero return makes libcurl abort with a code that says nothing of a timeout; the flag
    // lets SocketErrorOf report it as one.
    transfer.Stalled = true;
    return 1;
}

int SocketErrorOf(CURLcode code, bool stalled) {
    // Tested before the code, which for a stalled transfer is only that of an aborting callback.
    if (stalled)
        return SocketTimedOut;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return SocketTimedOut;
    case CURLE_COULDNT_CONNECT: return SocketConnectionRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return SocketHostNotFound;
    default: return 20000 + static_cast<int>(code); // the client's own failures, past the socket numbers
    }
}

} // namespace

THTTPSend::THTTPSend() { GlobalInit(); }
THTTPSend::~THTTPSend() = default;

// Sends Document as the body and then replaces it with the reply. True means that the exchange
// completed, whatever the HTTP status; judging ResultCode is left to the caller. On failure the
// cause is in SocketError and SocketErrorText, and Document may hold part of a reply.
bool THTTPSend::HTTPMethod(const std::string& method, const std::string& url) {
    ResultCode = 0;
    ResultString.clear();
    SocketError = 0;
    SocketErrorText.clear();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        SocketError = 20000 + CURLE_FAILED_INIT;
        SocketErrorText = "The HTTP client could not be started";
        return false;
    }
    const std::string body = Document;
    TTransfer transfer;
    transfer.Body = &body;
    TInternetTimeouts timeouts = EffectiveInternetTimeouts();
    // A positive TimeoutMs replaces all three general timeouts; zero or less leaves them in force.
    if (TimeoutMs > 0)
        timeouts.Connect = timeouts.Send = timeouts.Receive = TimeoutMs;
    // The watch does not tell sending from receiving, so it uses the longer of the two. Its first
    // period starts here, before the connection is made, so connecting takes time from it.
    transfer.NoProgressMs = std::max(timeouts.Send, timeouts.Receive);
    transfer.PeriodStart = std::chrono::steady_clock::now();
    curl_slist* headers = nullptr;
    for (const std::string& header : Headers)
        headers = curl_slist_append(headers, header.c_str());
    // An empty "Expect:" takes out the header by which libcurl may wait for a "100 Continue"
    // before sending a larger body.
    headers = curl_slist_append(headers, "Expect:");
    std::string cookies;
    // Two cookies "a=1" and "b=2" go out as one header value, "a=1; b=2".
    for (const std::string& cookie : Cookies)
        cookies += (cookies.empty() ? "" : "; ") + cookie;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its timeouts, which do not go well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     static_cast<long>(Protocol == "1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
    // Certificates and host names are always checked, against the system's authorities.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets just the word in the request line; how the body is handled is chosen by the options
    // below. A PUT with a body thus uses the POST machinery but is sent as PUT.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "POST" || !body.empty()) {
        // Comes before CURLOPT_POST, because clearing the upload option puts the handle back to
        // GET.
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The size is given so that a Content-Length is sent; with a read callback and no size
        // libcurl would not know where the body ends beforehand.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    } else if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!cookies.empty())
        curl_easy_setopt(curl, CURLOPT_COOKIE, cookies.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.Connect));
    // The progress callback is called only while this option is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &WatchProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (!ProxyHost.empty()) {
        // An IPv6 host goes in brackets, so that its colons are not read as the port's. A server of
        // the configuration file written with its port or its scheme is taken as written.
        const bool bracketed = std::count(ProxyHost.begin(), ProxyHost.end(), ':') > 1 &&
                               ProxyHost.front() != '[' && ProxyHost.find("://") == std::string::npos;
        // A proxy named with its scheme (TLS, SOCKS) is spoken to in that scheme, never in plain
        // HTTP, which would carry its password in the clear.
        const std::string proxy = (ProxyScheme.empty() ? "" : ProxyScheme + "://") +
                                  (bracketed ? "[" + ProxyHost + "]" : ProxyHost) +
                                  (ProxyPort.empty() ? "" : ":" + ProxyPort);
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        if (!ProxyUser.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, ProxyUser.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, ProxyPass.c_str());
        }
    } else {
        // Set explicitly even without a proxy, or libcurl would look for one in the environment by
        // itself, past what ReadProxySettings decided.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    // The status has to be fetched before the handle is cleaned up; it stays 0 if no reply came.
    // The header list is freed only after that, since the handle refers to it.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    Document = std::move(transfer.Received);
    ReceivedCookies = std::move(transfer.ReceivedCookies);
    ResultCode = static_cast<int>(status);
    ResultString = transfer.StatusText;
    if (code != CURLE_OK) {
        SocketError = SocketErrorOf(code, transfer.Stalled);
        // libcurl's detailed text is preferred; the general one for the code steps in when the
        // buffer was left empty.
        SocketErrorText = transfer.Stalled ? "Connection timed out" : errorText[0] != '\0' ? errorText
                                                                                        : curl_easy_strerror(code);
        return false;
    }
    return true;
}

// The proxy is read once, here, and copied into the client; a later change of the settings reaches
// only clients created after it. If no proxy is enabled, the client's proxy fields keep their
// initial values.
std::unique_ptr<THTTPSend> CreateHTTPClient() {
    auto client = std::make_unique<THTTPSend>();
    client->Protocol = "1.1";
    TProxySettings proxy;
    if (ReadProxySettings(proxy)) {
        client->ProxyHost = proxy.Server;
        client->ProxyPort = proxy.Port;
        client->ProxyUser = proxy.Username;
        client->ProxyPass = proxy.Password;
        client->ProxyScheme = proxy.Scheme;
    }
    return client;
}

namespace {

// The body as text, its lines each ended by CR LF.
std::string BodyLines(const std::string& body) {
    // CR LF, a lone CR and a lone LF each end one line, and blank lines are kept: "a\n\nb" becomes
    // "a\r\n\r\nb\r\n". A last line without an end gains one, and an empty body stays empty.
    std::string text;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = body.size();
        text += body.substr(start, end - start) + "\r\n";
        // Steps over the LF of a CR LF pair, which would otherwise count as a blank line of its
        // own.
        if (end < body.size() && body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return text;
}

} // namespace

bool SendHTTPRequest(THTTPSend& client, const std::string& url, const std::string& method) {
    // Returns true for a status below 300 and throws for the rest of the completed exchanges. That
    // includes 3xx, as HTTPMethod does not have libcurl follow redirects. A timeout has an
    // exception type of its own.
    const auto start = std::chrono::steady_clock::now();
    const auto logLine = [&] {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        TLogUtil::Log(TLogLevel::Debug, method + " on " + url + " returned HTTP " + std::to_string(client.ResultCode) +
                                            " and completed in " + std::to_string(elapsed) + " ms");
    };
    const bool completed = client.HTTPMethod(method, url);
    // Logged before the outcome is judged, so requests that end in an exception leave a line too;
    // without a reply it shows HTTP 0.
    logLine();
    if (completed && client.ResultCode < 300)
        return true;
    if (completed) {
        // The server's own text makes the message; the reason phrase of the status line serves
        // when the body is empty.
        std::string message = BodyLines(client.Document);
        if (message.empty())
            message = client.ResultString;
        throw EZorvSynaHTTPException(message, client.ResultCode);
    }
    if (client.SocketError == SocketTimedOut)
        throw EZorvSynaTimeOutException(client.SocketErrorText, SocketTimedOut);
    if (client.SocketError == 0 || client.SocketError == SocketWouldBlock || client.SocketError == SocketInProgress)
        return false;
    // The same exception type carries an HTTP status above and a socket number here, so a handler
    // has to tell the two apart by value.
    throw EZorvSynaHTTPException(client.SocketErrorText, client.SocketError);
}

bool SendHTTPPost(THTTPSend& client, const std::string& url, std::string& response) {
    response.clear();
    // Clears Document on every way out, exceptions included, so neither the request nor the reply
    // is sent again as the body of the client's next request. The reply is copied into response
    // before this runs.
    struct TEmpty {
        THTTPSend& Client;
        ~TEmpty() { Client.Document.clear(); }
    } empty{client};
    if (!SendHTTPRequest(client, url, "POST"))
        return false;
    response = BodyLines(client.Document);
    return true;
}

bool HTTPGetWithCookie(const std::string& url, const std::string& cookieName, const std::string& cookieValue,
                       int timeoutMs) {
    const std::unique_ptr<THTTPSend> client = CreateHTTPClient();
    client->Cookies.push_back(cookieName + "=" + cookieValue);
    // -1 leaves the client's own value. A 0 passed here has HTTPMethod use the general timeouts,
    // since it takes only positive values.
    if (timeoutMs != -1)
        client->TimeoutMs = timeoutMs;
    // Goes straight to HTTPMethod, so an error status such as 404 still gives true, and a failed
    // connection gives false rather than an exception from SendHTTPRequest.
    return client->HTTPMethod("GET", url);
}

} // namespace oxbrow
