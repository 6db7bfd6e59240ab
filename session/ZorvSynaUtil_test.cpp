#include "session/ZorvSynaUtil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "Commun/IniFile.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

constexpr const char* Phrase = "pass phrase of the proxy";

TEST(URLBuilder, ParseSplitsAnAddress) {
    TURLBuilder full;
    full.Parse("https://host:8443/a/b/?x=1");
    EXPECT_EQ(full.Protocol, "https");
    EXPECT_EQ(full.Host, "host");
    EXPECT_EQ(full.Port, 8443);
    EXPECT_EQ(full.Path, "/a/b");
    EXPECT_EQ(full.Params, (TStringList{"x=1"}));

    TURLBuilder bare;
    bare.Parse("proxy.local:3128");
    EXPECT_EQ(bare.Protocol, "");
    EXPECT_EQ(bare.Host, "proxy.local");
    EXPECT_EQ(bare.Port, 3128);
    EXPECT_EQ(bare.Path, "");

    // A trailing non-digit is dropped from the port; fields the address leaves out are kept.
    TURLBuilder kept;
    kept.Protocol = "ftp";
    kept.Parse("h:81x");
    EXPECT_EQ(kept.Protocol, "ftp");
    EXPECT_EQ(kept.Port, 81);
    EXPECT_EQ(kept.Host, "h");
}

TEST(ProxySettings, SystemSettingSingleAndPerProtocol) {
    const struct {
        const char* Setting;
        const char* Scheme;
        const char* Host;
        const char* Port;
    } cases[] = {
        {"proxy.local:3128", "https", "proxy.local", "3128"},
        {"http://proxy.local:8080/", "https", "proxy.local", "8080"},
        {"proxy.local", "http", "proxy.local", ""},
        {"http=web.local:80;https=secure.local:443", "https", "secure.local", "443"},
        {"http=web.local:80;https=secure.local:443", "http", "web.local", "80"},
        {"ftp=files.local:21;http=web.local:8000", "https", "web.local", "8000"},
        {"socks=s.local:1080", "https", "s.local", "1080"},
    };
    for (const auto& c : cases) {
        const TProxyAddress address = ParseSystemProxy(c.Setting, c.Scheme);
        EXPECT_EQ(address.Host, c.Host) << c.Setting << " " << c.Scheme;
        EXPECT_EQ(address.Port, c.Port) << c.Setting << " " << c.Scheme;
    }
}

// Addresses with user information, as the environment's proxy variables hold them: the host is
// never taken from the user, and the port follows an IPv6 address's closing bracket.
TEST(URLBuilder, ParseReadsUserInformationAndBracketedHosts) {
    const struct {
        const char* Address;
        const char* Protocol;
        const char* User;
        const char* Password;
        const char* Host;
        int Port;
    } cases[] = {
        {"http://alice:pw@proxy.example:3128", "http", "alice", "pw", "proxy.example", 3128},
        {"http://alice:pw@proxy.example:3128/", "http", "alice", "pw", "proxy.example", 3128},
        {"alice:pw@proxy.example:3128", "", "alice", "pw", "proxy.example", 3128},
        {"http://alice@proxy.example", "http", "alice", "", "proxy.example", -1},
        {"http://al%40ce:p%3Aw@ss@proxy.example:8080", "http", "al@ce", "p:w@ss", "proxy.example", 8080},
        {"http://[2001:db8::1]:3128", "http", "", "", "2001:db8::1", 3128},
        {"http://alice:pw@[::1]:8080", "http", "alice", "pw", "::1", 8080},
        {"[::1]", "", "", "", "::1", -1},
        {"https://host:8443/a/b/?x=1", "https", "", "", "host", 8443},
        {"proxy.local", "", "", "", "proxy.local", -1},
    };
    for (const auto& c : cases) {
        TURLBuilder url;
        url.Parse(c.Address);
        EXPECT_EQ(url.Protocol, c.Protocol) << c.Address;
        EXPECT_EQ(url.User, c.User) << c.Address;
        EXPECT_EQ(url.Password, c.Password) << c.Address;
        EXPECT_EQ(url.Host, c.Host) << c.Address;
        EXPECT_EQ(url.Port, c.Port) << c.Address;
    }
}

TEST(ProxySettings, PasswordCipherIsFixedAndRefusesWhatDoesNotDecipher) {
    // AES-128-ECB under the first 16 bytes of the pass phrase's SHA-256, PKCS#7 padding, Base64;
    // the expected text was made with the openssl command-line tool.
    EXPECT_EQ(EncryptProxyPassword("Pr0xy-Pw", Phrase), "j/ZQuljiIYVLtnPDVYhcQg==");
    std::string plain;
    ASSERT_TRUE(DecryptProxyPassword("j/ZQuljiIYVLtnPDVYhcQg==", Phrase, plain));
    EXPECT_EQ(plain, "Pr0xy-Pw");
    for (const char* bad : {"", "not base64!", "AAAA", "j/ZQuljiIYVLtnPDVYhcQg=="}) {
        std::string out = "unchanged";
        EXPECT_FALSE(DecryptProxyPassword(bad, std::string(bad).size() > 20 ? "another phrase" : Phrase, out))
            << bad;
    }
}

class ProxyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("oxbrow_proxy_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        system_ = {true, "http=web.local:80;https=secure.local:8443"};
        SetHttpHelperSettings({dir_.string() + "/", Phrase, [this] { return system_; }});
    }
    void TearDown() override {
        SetHttpHelperSettings({});
        fs::remove_all(dir_);
    }
    void WriteIni(const std::string& text) {
        std::ofstream out(dir_ / "kivoscope.ini", std::ios::binary);
        out << text;
    }
    std::string IniText() {
        std::ifstream in(dir_ / "kivoscope.ini", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    TSystemProxySettings system_;
};

TEST_F(ProxyFileTest, PlainPasswordIsEncipheredIntoTheFile) {
    WriteIni("[Proxy]\r\nServer=px.local\r\nPort=3128\r\nUsername=me\r\nPassword=Pr0xy-Pw\r\n");
    TProxySettings settings;
    EXPECT_TRUE(ReadProxySettings(settings));
    EXPECT_EQ(settings.Server, "px.local");
    EXPECT_EQ(settings.Port, "3128");
    EXPECT_EQ(settings.Username, "me");
    EXPECT_EQ(settings.Password, "Pr0xy-Pw");
    EXPECT_EQ(IniText().find("Password=Pr0xy-Pw"), std::string::npos) << IniText();
    EXPECT_NE(IniText().find("EncryptedPassword=j/ZQuljiIYVLtnPDVYhcQg=="), std::string::npos) << IniText();

    // Read again: the stored password serves.
    TProxySettings again;
    EXPECT_TRUE(ReadProxySettings(again));
    EXPECT_EQ(again.Password, "Pr0xy-Pw");
}

TEST_F(ProxyFileTest, TypedPasswordWinsOverTheStoredOne) {
    WriteIni("[Proxy]\nServer=px.local\nEncryptedPassword=j/ZQuljiIYVLtnPDVYhcQg==\nPassword=Newer-Pw\n");
    TProxySettings settings;
    EXPECT_TRUE(ReadProxySettings(settings));
    EXPECT_EQ(settings.Password, "Newer-Pw");
    EXPECT_EQ(IniText().find("Password=Newer-Pw"), std::string::npos);
    EXPECT_NE(IniText().find("EncryptedPassword=" + EncryptProxyPassword("Newer-Pw", Phrase)), std::string::npos);
}

TEST_F(ProxyFileTest, EnabledAndTheSystemSetting) {
    TProxySettings settings;
    // "OK" without a server: the system's setting, the entry for https.
    WriteIni("[Proxy]\nEnabled=OK\n");
    EXPECT_TRUE(ReadProxySettings(settings));
    EXPECT_EQ(settings.Server, "secure.local");
    EXPECT_EQ(settings.Port, "8443");
    EXPECT_TRUE(ReadProxySettings(settings, "http"));
    EXPECT_EQ(settings.Server, "web.local");
    // Any other value switches the proxy off without looking further.
    WriteIni("[Proxy]\nEnabled=NO\nServer=px.local\n");
    EXPECT_FALSE(ReadProxySettings(settings));
    // No file: the system's setting; a system without proxy: none.
    fs::remove(dir_ / "kivoscope.ini");
    EXPECT_TRUE(ReadProxySettings(settings));
    system_ = {};
    EXPECT_FALSE(ReadProxySettings(settings));
    EXPECT_EQ(settings.Server, "");

    // A client made with a proxy carries it.
    system_ = {true, "px.local:3128"};
    const std::unique_ptr<THTTPSend> client = CreateHTTPClient();
    EXPECT_EQ(client->ProxyHost, "px.local");
    EXPECT_EQ(client->ProxyPort, "3128");
    EXPECT_EQ(client->Protocol, "1.1");
}

// The environment's proxy with its user (the single-sign-on post and logout go through it): the
// client talks to the proxy's host and signs in with the user and password of the address.
TEST_F(ProxyFileTest, TheSystemProxysUserSignsInAndIsNeverTheHost) {
    WriteIni("[Proxy]\nEnabled=OK\n");
    for (const char* address : {"http://alice:p%3Dw@proxy.example:3128", "http://alice:p=w@proxy.example:3128"}) {
        system_ = {true, address};
        const std::unique_ptr<THTTPSend> client = CreateHTTPClient();
        EXPECT_EQ(client->ProxyHost, "proxy.example") << address;
        EXPECT_EQ(client->ProxyPort, "3128") << address;
        EXPECT_EQ(client->ProxyUser, "alice") << address;
        EXPECT_EQ(client->ProxyPass, "p=w") << address;
    }
    // Per protocol, as two differing variables give it.
    system_ = {true, "http=http://bob:pw@web.example:80;https=http://alice:pw@[2001:db8::7]:3128"};
    TProxySettings settings;
    EXPECT_TRUE(ReadProxySettings(settings));
    EXPECT_EQ(settings.Server, "2001:db8::7");
    EXPECT_EQ(settings.Port, "3128");
    EXPECT_EQ(settings.Username, "alice");
}

// The first bytes a request sends to the proxy that configure sets up for the port of a listener
// on 127.0.0.1 that answers nothing.
std::string FirstBytesToTheProxy(const std::function<void(const std::string& port)>& configure) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return "no listener";
    }
    configure(std::to_string(ntohs(address.sin_port)));
    std::string received;
    std::thread proxy([listener, &received] {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0)
            return;
        timeval wait{2, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n > 0)
            received.assign(buffer, static_cast<size_t>(n));
        ::close(connection);
    });
    const std::unique_ptr<THTTPSend> client = CreateHTTPClient();
    client->TimeoutMs = 3000;
    client->HTTPMethod("GET", "http://sign-on.example/logout");
    ::shutdown(listener, SHUT_RDWR);
    proxy.join();
    ::close(listener);
    return received;
}

// A proxy the system names with its scheme is spoken to in that scheme: one reached over TLS
// never sees the password in the clear, and a SOCKS proxy gets its own greeting, not an HTTP
// request.
TEST_F(ProxyFileTest, TheSystemProxysSchemeIsTheOneSpokenToIt) {
    WriteIni("[Proxy]\nEnabled=OK\n");
    struct TCase {
        const char* Scheme;
        char FirstByte;
    };
    const TCase cases[] = {
        {"http://", 'G'},
        {"", 'G'},
        {"https://", '\x16'}, // a TLS handshake record
        {"socks5://", '\x05'},
    };
    for (const TCase& c : cases) {
        const std::string received = FirstBytesToTheProxy([&](const std::string& port) {
            system_ = {true, c.Scheme + std::string("alice:Pr0xy-Pw@127.0.0.1:") + port};
        });
        ASSERT_FALSE(received.empty()) << c.Scheme;
        EXPECT_EQ(received.front(), c.FirstByte) << c.Scheme << " " << received.substr(0, 40);
        if (c.FirstByte != 'G') {
            EXPECT_EQ(received.find("Proxy-Authorization"), std::string::npos) << c.Scheme;
        }
    }
}

// A proxy of the configuration file is spoken to in plain HTTP with its user, also when its server
// is written with the port or the scheme, as the file's users have long written it.
TEST_F(ProxyFileTest, TheFilesProxyIsReachedHoweverItsServerIsWritten) {
    const struct {
        const char* Server;
        bool PortInServer;
    } cases[] = {{"127.0.0.1", false}, {"http://127.0.0.1", false}, {"127.0.0.1:", true}};
    for (const auto& c : cases) {
        const std::string received = FirstBytesToTheProxy([&](const std::string& port) {
            WriteIni(std::string("[Proxy]\nServer=") + c.Server + (c.PortInServer ? port : "\nPort=" + port) +
                     "\nUsername=alice\nPassword=Pr0xy-Pw\n");
        });
        EXPECT_EQ(received.substr(0, 4), "GET ") << c.Server;
        EXPECT_NE(received.find("Proxy-Authorization: Basic"), std::string::npos) << c.Server;
    }
}

// The names moved into the folder since the watch began (a file replaced through a rename), from a
// watch of both ends of each rename.
std::vector<std::string> MovedIn(int watch) {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            return names;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0)
                names.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// With no pass phrase given, the proxy password is kept under the installation's own, made at first
// use in a file that only its owner reads: the file's cipher text gives nothing under an empty
// pass phrase, and the configuration file goes from the typed password to the enciphered one in a
// single replacement, so that no stop between writes can leave it with neither.
// The program folder's file belongs to the installation: where each user has a file of their own,
// a password typed into the shared one is read and never rewritten there (under one user's phrase).
TEST_F(ProxyFileTest, TheInstallationsFileIsOnlyReadWhereUsersHaveTheirOwn) {
    const std::string phraseFile = (dir_ / "data" / "proxy-pass-phrase").string();
    THttpHelperSettings helper{dir_.string() + "/", "", [this] { return system_; }, phraseFile};
    helper.UserConfigFile = (dir_ / "user.ini").string();
    SetHttpHelperSettings(helper);
    const std::string shared = "[Proxy]\nServer=px.local\nPassword=Pr0xy-Pw\nPort=3128\n";
    WriteIni(shared);
    TProxySettings settings;
    EXPECT_TRUE(ReadProxySettings(settings));
    EXPECT_EQ(settings.Password, "Pr0xy-Pw");
    EXPECT_EQ(IniText(), shared);
}

TEST_F(ProxyFileTest, ThePasswordIsKeptUnderTheInstallationsOwnPassPhrase) {
    const std::string phraseFile = (dir_ / "data" / "proxy-pass-phrase").string();
    SetHttpHelperSettings({dir_.string() + "/", "", [this] { return system_; }, phraseFile});
    WriteIni("[Proxy]\nServer=px.local\nPassword=Pr0xy-Pw\nPort=3128\n");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Both ends of each rename: the queue would merge two like events in a row into one.
    ASSERT_GE(::inotify_add_watch(watch, dir_.c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
    TProxySettings settings;
    EXPECT_TRUE(ReadProxySettings(settings));
    EXPECT_EQ(settings.Password, "Pr0xy-Pw");
    EXPECT_EQ(MovedIn(watch), std::vector<std::string>{"kivoscope.ini"});
    ::close(watch);

    TIniFile ini((dir_ / "kivoscope.ini").string());
    EXPECT_EQ(ini.ReadString("Proxy", "Password", "none"), "none");
    EXPECT_EQ(ini.ReadString("Proxy", "Port", ""), "3128");
    const std::string cipher = ini.ReadString("Proxy", "EncryptedPassword", "");
    std::string plain;
    EXPECT_FALSE(DecryptProxyPassword(cipher, "", plain) && plain == "Pr0xy-Pw");
    const std::string phrase = InstallationPassPhrase(phraseFile);
    EXPECT_EQ(phrase.size(), 39u);
    ASSERT_TRUE(DecryptProxyPassword(cipher, phrase, plain));
    EXPECT_EQ(plain, "Pr0xy-Pw");
    EXPECT_EQ(fs::status(phraseFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    TProxySettings again;
    EXPECT_TRUE(ReadProxySettings(again));
    EXPECT_EQ(again.Password, "Pr0xy-Pw");
    EXPECT_EQ(InstallationPassPhrase(phraseFile), phrase);
    EXPECT_NE(InstallationPassPhrase((dir_ / "other" / "proxy-pass-phrase").string()), phrase);

    // A pass phrase the installation configured (a line in the file) serves as it stands, and a value
    // an earlier version enciphered under the empty pass phrase is read and enciphered again.
    {
        std::ofstream configured(dir_ / "configured", std::ios::binary);
        configured << Phrase << "\n";
    }
    SetHttpHelperSettings({dir_.string() + "/", "", [this] { return system_; }, (dir_ / "configured").string()});
    WriteIni("[Proxy]\nServer=px.local\nEncryptedPassword=" + EncryptProxyPassword("Old-Pw", "") + "\n");
    EXPECT_TRUE(ReadProxySettings(settings));
    EXPECT_EQ(settings.Password, "Old-Pw");
    EXPECT_NE(IniText().find("EncryptedPassword=" + EncryptProxyPassword("Old-Pw", Phrase)), std::string::npos)
        << IniText();
}

// A pass phrase put in the file by hand is the user's own: a file others can read is narrowed to its
// owner, one another user owns (who could have put any phrase there) or a link is refused.
TEST_F(ProxyFileTest, ThePassPhraseFileIsTheUsersOwnOrRefused) {
    const fs::path file = dir_ / "phrase";
    const fs::path target = dir_ / "target";
    {
        std::ofstream out(file, std::ios::binary);
        out << Phrase << "\n";
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    EXPECT_EQ(InstallationPassPhrase(file.string()), Phrase);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    fs::copy_file(file, target);
    fs::remove(file);
    fs::create_symlink(target, file);
    EXPECT_EQ(InstallationPassPhrase(file.string()), "");
    EXPECT_EQ(fs::read_symlink(file), target) << "a refused file is never replaced";

    fs::remove(file);
    fs::rename(target, file);
    const uid_t other = ::geteuid() == 0 ? 65534 : 0;
    if (::chown(file.c_str(), other, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "no file of another user can be made here";
    EXPECT_EQ(InstallationPassPhrase(file.string()), "");
    std::ifstream in(file, std::ios::binary);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, Phrase);
}

// Threads that first need the installation's pass phrase at the same moment all get the one the file
// keeps: a password enciphered under any other could never be read again.
TEST_F(ProxyFileTest, ThreadsMakingThePassPhraseTogetherAllGetTheOneKept) {
    for (int round = 0; round < 20; ++round) {
        const std::string file = (dir_ / std::to_string(round) / "proxy-pass-phrase").string();
        std::vector<std::string> got(8);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < got.size(); ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < static_cast<int>(got.size())) {
                }
                got[i] = InstallationPassPhrase(file);
            });
        for (std::thread& thread : threads)
            thread.join();
        std::ifstream in(file, std::ios::binary);
        std::string kept;
        std::getline(in, kept);
        EXPECT_EQ(kept.size(), 39u) << round;
        for (const std::string& phrase : got)
            EXPECT_EQ(phrase, kept) << round;
    }
}

} // namespace
} // namespace oxbrow
