#include "session/ZorvSynaUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
        std::string host, port;
        ParseSystemProxy(c.Setting, c.Scheme, host, port);
        EXPECT_EQ(host, c.Host) << c.Setting << " " << c.Scheme;
        EXPECT_EQ(port, c.Port) << c.Setting << " " << c.Scheme;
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

} // namespace
} // namespace oxbrow
