/*
 * Reads the client's settings from two layered ini files and turns their texts into ready values,
 * with ranges checked and defaults filled in. ReadConfiguration is the centre: it looks keys up
 * through TConfigLayers, stores an identifier when none is held, and hands some settings to
 * process-wide state that outlives the call. Around it, ConfigTemplate and AppendLine produce a
 * first file, and TakeOverTransNums fills gaps in the user's file from the installation's.
 */
#include "Client/windows/ConfigFile.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include <openssl/rand.h>

#include "Commun/Digests.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/IniFile.h"
#include "Commun/RunTimeText.h"
#include "respondents/UserAccount.h"

namespace oxbrow {

namespace {

// Process-wide and atomic, so one thread may read it while another sets it. ReadConfiguration only
// turns it on; it then stays on until SetNoAdminRights(false).
std::atomic<bool> NoAdminRightsFlag{false};

// A file made from this text reads as port 98 and a block of 350000 bytes, where a file without
// these keys gives 21000 and 300000.
constexpr const char* TemplateText =
    "[Init]\r\nServerURL=<ServerURL>\r\nLV_SIZE=350\r\nProxyHttp1.1=OK\r\n"
    "Local_Http_Port=98\r\nLocal_URL=http://127.0.0.1\r\nLogin=\r\n\r\n[NumBackUp]";

// The largest LV_SIZE whose block size in bytes still fits a 32-bit integer.
constexpr int32_t MaxBlockKilobytes = 2147483;

} // namespace

std::string ConfigFilePath(std::string_view programFolder) {
    return std::string(programFolder) + ConfigFileName;
}

std::string NewInstallationIdentifier() {
    unsigned char bytes[16];
    // On failure the buffer holds nothing usable, so the empty text is returned instead of
    // formatting it.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return {};
    }
    // Only the high four bits are replaced: 0xC7 becomes 0x47, so the third group starts with 4
    // and the other bits stay random.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // variant 1
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text = "{";
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 split the 16 bytes into 4, 2, 2, 2 and 6, which gives
        // 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += Hex[bytes[i] >> 4];
        text += Hex[bytes[i] & 0x0F];
    }
    text += '}';
    return text;
}

bool NoAdminRights() {
    return NoAdminRightsFlag.load();
}

void SetNoAdminRights(bool value) {
    NoAdminRightsFlag.store(value);
}

namespace {

// The user's file over the installation's (the same file when no user's file is given).
class TConfigLayers {
public:
    // Without a user's file both members open the same path, so lookups and writes need no special
    // case.
    TConfigLayers(const std::string& programFile, const std::string& userFile)
        : program_(programFile), user_(userFile.empty() ? programFile : userFile) {}
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) {
        if (user_.ValueExists(section, key))
            return user_.ReadString(section, key, fallback);
        return program_.ReadString(section, key, fallback);
    }
    bool ValueExists(std::string_view section, std::string_view key) {
        return user_.ValueExists(section, key) || program_.ValueExists(section, key);
    }
    // Writes go to user_ alone; the installation's file changes only when both are the same file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value) {
        user_.WriteString(section, key, value);
    }

private:
    TIniFile program_;
    TIniFile user_;
};

} // namespace

std::string ConfigFileWithSection(const std::string& programConfigFile, const std::string& userConfigFile,
                                  std::string_view section) {
    if (!userConfigFile.empty() && std::filesystem::exists(userConfigFile) &&
        TIniFile(userConfigFile).SectionExists(section))
        return userConfigFile;
    return programConfigFile;
}

void TakeOverTransNums(const std::string& programConfigFile, const std::string& userConfigFile) {
    // With a single file there is nothing to take over, and copying it onto itself is avoided.
    if (userConfigFile.empty() || userConfigFile == programConfigFile || !std::filesystem::exists(programConfigFile))
        return;
    TIniFile program(programConfigFile);
    const TStringList keys = program.ReadSection(ConfigSectionNumBackUp);
    if (keys.empty())
        return;
    TIniFile user(userConfigFile);
    // Only missing keys are copied, so a number the user's file already holds is kept, and a
    // repeated call finds nothing left to copy.
    for (const std::string& key : keys)
        if (!user.ValueExists(ConfigSectionNumBackUp, key))
            user.WriteString(ConfigSectionNumBackUp, key, program.ReadString(ConfigSectionNumBackUp, key, ""));
}

TClientConfiguration ReadConfiguration(const std::string& programConfigFile, const std::string& userConfigFile,
                                       const TGuidMaker& makeGuid) {
    TConfigLayers ini(programConfigFile, userConfigFile);
    SetProcessDateFormats();

    TClientConfiguration config;
    config.ServerURL = ini.ReadString(ConfigSectionInit, "ServerURL", "");
    config.LocalURL = ini.ReadString(ConfigSectionInit, "Local_URL", "");
    // Both strict conversions, here and for AutoSaveInterval, come before the identifier is
    // stored, so a value that raises leaves the file without a new one.
    config.LocalHttpPort = StrToInt(ini.ReadString(ConfigSectionInit, "Local_Http_Port", "21000"));
    config.ProxyHttp11 = ini.ReadString(ConfigSectionInit, "ProxyHttp1.1", "") == "OK";

    const std::string blockSize = ini.ReadString(ConfigSectionInit, "LV_SIZE", "");
    if (blockSize.empty()) {
        config.LiveUpdateBlockSize = DefaultLiveUpdateBlockSize;
    } else {
        int32_t kilobytes = StrToIntDef(blockSize, 300);
        // Checked before the multiplication below: 3000000 times 1000 would overflow int32_t,
        // while 2147483 times 1000 still fits.
        if (kilobytes < 0 || kilobytes > MaxBlockKilobytes) {
            kilobytes = 300; // no usable block size: as for a value that is not a number
        }
        if (kilobytes != 0) {
            config.LiveUpdateBlockSize = kilobytes * 1000;
        } else {
            SetNoAdminRights(true);
            config.LiveUpdateBlockSize = DefaultLiveUpdateBlockSize;
        }
    }

    int32_t minutes = StrToInt(ini.ReadString(ConfigSectionInit, "AutoSaveInterval", "30"));
    // The timer holds an interval of at most 2^31 - 1 ms: a longer one is the longest it holds, and
    // a negative one, which is no interval, counts as a missing key (the auto-save stays on).
    if (minutes < 0)
        minutes = DefaultAutoSaveMinutes;
    // Widened to 64 bits before multiplying. 71583 minutes is first cut to 35791, which gives
    // 2147460000 ms; 0 gives 0 and turns the auto-save off.
    config.AutoSaveIntervalMs = static_cast<int64_t>(std::min(minutes, MaxAutoSaveMinutes)) * 60000;
    config.AutoSaveEnabled = config.AutoSaveIntervalMs != 0;

    config.InstallationKey = ini.ReadString(ConfigSectionInit, "bckk", "");
    if (config.InstallationKey.empty()) {
        // An empty result is stored as it is, and the next reading, finding no identifier, makes
        // one again.
        config.InstallationKey = makeGuid ? makeGuid() : NewInstallationIdentifier();
        ini.WriteString(ConfigSectionInit, "bckk", config.InstallationKey);
    }

    config.LiveUpdateDisabled = ini.ReadString(ConfigSectionRetD, "DisableLU", "") == "OK";

    // The server's report and dashboard programs, whose names an account's dashboard address
    // swaps when the account holds only its report address.
    config.ReportProgram = ini.ReadString(ConfigSectionInit, "ReportProgram", DefaultReportProgram);
    config.DashboardProgram = ini.ReadString(ConfigSectionInit, "DashboardProgram", DefaultDashboardProgram);
    SetReportProgramNames(config.ReportProgram, config.DashboardProgram);
    config.TouchKeyboard = ini.ReadString(ConfigSectionInit, "TouchKeyboard", "");

    // An absent key leaves the signing key already set in the process untouched.
    if (ini.ValueExists(ConfigSectionSecurity, "SigningKey")) {
        SetSigningKey(ini.ReadString(ConfigSectionSecurity, "SigningKey", ""));
    }
    // Either key is enough to set both prefixes; the one that is missing is then passed as an
    // empty text.
    if (ini.ValueExists(ConfigSectionSecurity, "PLinkPrefix") ||
        ini.ValueExists(ConfigSectionSecurity, "SFLinkPrefix")) {
        SetSignedLinkPrefixes(ini.ReadString(ConfigSectionSecurity, "PLinkPrefix", ""),
                              ini.ReadString(ConfigSectionSecurity, "SFLinkPrefix", ""));
    }
    return config;
}

std::string ConfigTemplate(std::string_view serviceAddress) {
    std::string text = TemplateText;
    static constexpr std::string_view Marker = "<ServerURL>";
    // The search resumes behind the inserted address, so an address that itself contained the
    // marker could not make the loop run for ever.
    for (size_t pos = text.find(Marker); pos != std::string::npos;
         pos = text.find(Marker, pos + serviceAddress.size())) {
        text.replace(pos, Marker.size(), serviceAddress);
    }
    return text;
}

void AppendLine(const std::string& fileName, std::string_view text) {
    // Binary mode keeps the CR LF written below as it is; text mode on Windows would turn it into
    // CR CR LF.
    std::ofstream file(fileName, std::ios::binary | std::ios::app);
    if (!file) {
        throw EStreamError("Cannot open file \"" + fileName + "\"");
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.write("\r\n", 2);
    // The stream buffers, so a full disk may show only at the flush; the check has to follow it.
    file.flush();
    if (!file) {
        throw EStreamError("Cannot write to file \"" + fileName + "\"");
    }
}

} // namespace oxbrow
