#pragma once
// The dated log of the updater. One file a day, "<source>_yyyymmdd.log" in the log folder (made
// when missing), appended to; each line "dd hh:nn:ss", a blank, the source padded to 16
// characters, a blank and the message. Errors while logging are ignored.
#include <string>

namespace oxbrow {

class IUpdaterClock;

// The source name of the updater's log lines and files.
inline constexpr const char* UpdaterLogSource = "ZorvLU";

class TUpdaterLog {
public:
    // An empty folder switches the log off.
    TUpdaterLog(std::string folder, IUpdaterClock& clock);

    // Level 0 writes an empty line, a negative level nothing, any other level a full line.
    void WriteUpdaterLog(int level, const std::string& source, const std::string& message);
    // A full line from the updater's own source.
    void Log(const std::string& message) { WriteUpdaterLog(1, UpdaterLogSource, message); }

    // False when the log is switched off (no folder).
    bool IsOn() const { return !Folder.empty(); }
    // The file that a line written now goes to.
    std::string FileName(const std::string& source) const;
    // The text of a full line, without its line end.
    std::string LineText(const std::string& source, const std::string& message) const;

private:
    std::string Folder;
    IUpdaterClock& Clock;
};

} // namespace oxbrow
