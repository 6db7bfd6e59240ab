/*
 * Appends one line per call to a file whose name and time stamp come from the injected clock, so a
 * new day starts a new file without any state kept here. WriteUpdaterLog opens and closes the file
 * each time, builds the path with FileName and the text with LineText.
 */
#include "updater/UpdaterLog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "updater/UpdaterPorts.h"

namespace oxbrow {

namespace {

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

} // namespace

TUpdaterLog::TUpdaterLog(std::string folder, IUpdaterClock& clock)
    : Folder(std::move(folder)), Clock(clock) {}

std::string TUpdaterLog::FileName(const std::string& source) const {
    TUpdaterTime now = Clock.Now();
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d", now.Year, now.Month, now.Day);
    return (std::filesystem::path(Folder) / (source + "_" + date + ".log")).string();
}

std::string TUpdaterLog::LineText(const std::string& source, const std::string& message) const {
    TUpdaterTime now = Clock.Now();
    std::string line = TwoDigits(now.Day) + " " + TwoDigits(now.Hour) + ":" + TwoDigits(now.Minute) + ":" +
                       TwoDigits(now.Second) + " " + source;
    // "ZorvLU" has 6 characters and gets 10 blanks; a source of 16 or more is left whole.
    if (source.size() < 16)
        line.append(16 - source.size(), ' ');
    return line + " " + message;
}

void TUpdaterLog::WriteUpdaterLog(int level, const std::string& source, const std::string& message) {
    if (level < 0 || Folder.empty())
        return;
    try {
        std::error_code ignored;
        // A failure here shows up as a file that cannot be opened, and the line is dropped.
        std::filesystem::create_directories(Folder, ignored);
        std::ofstream file(FileName(source), std::ios::binary | std::ios::app);
        if (!file)
            return;
        file << (level == 0 ? std::string() : LineText(source, message)) << '\n';
    } catch (...) {
        // The log must never stop an update.
    }
}

} // namespace oxbrow
