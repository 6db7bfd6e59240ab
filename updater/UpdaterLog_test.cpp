/*
 * Checks the exact bytes of the log files for set times, and that a log which cannot write stays
 * silent. The fake clock is moved by hand between calls, so one test covers two days.
 */
#include "updater/UpdaterLog.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "updater/UpdaterTestSupport.h"

namespace oxbrow {

namespace fs = std::filesystem;
using test::ReadFileText;

TEST(UpdaterLog, WritesDatedLinesByLevelAndAppends) {
    test::TScratchFolder scratch;
    test::TFakeClock clock;
    fs::path folder = scratch.Path() / "local" / "Zorvex"; // made when missing
    TUpdaterLog log(folder.string(), clock);

    log.WriteUpdaterLog(1, "ZorvLU", "Begin Live Update");
    // Level 0 drops the text but still adds a line end, hence the blank line expected below.
    log.WriteUpdaterLog(0, "ZorvLU", "ignored text");
    log.WriteUpdaterLog(-1, "ZorvLU", "not written");
    clock.Time = {2024, 3, 7, 23, 59, 9};
    log.WriteUpdaterLog(3, "ZorvLU", "Done !");
    // The name has 18 characters, over the 16 of the column, and the source is part of the file
    // name, so this line gets its own file.
    log.WriteUpdaterLog(1, "ALongerSourceName!", "x"); // longer than the column: not cut
    clock.Time = {2024, 12, 1, 0, 0, 0};
    log.WriteUpdaterLog(1, "ZorvLU", "next day");

    EXPECT_EQ("07 09:05:02 ZorvLU           Begin Live Update\n"
              "\n"
              "07 23:59:09 ZorvLU           Done !\n",
              ReadFileText(folder / "ZorvLU_20240307.log"));
    EXPECT_EQ("07 23:59:09 ALongerSourceName! x\n", ReadFileText(folder / "ALongerSourceName!_20240307.log"));
    EXPECT_EQ("01 00:00:00 ZorvLU           next day\n", ReadFileText(folder / "ZorvLU_20241201.log"));
}

TEST(UpdaterLog, ErrorsAreIgnored) {
    test::TScratchFolder scratch;
    test::TFakeClock clock;
    test::WriteFileText(scratch.Path() / "file", "a file, not a folder");
    TUpdaterLog blocked((scratch.Path() / "file").string(), clock);
    // The log folder is a plain file, so neither the folder nor the log file can be made.
    EXPECT_NO_THROW(blocked.WriteUpdaterLog(1, "ZorvLU", "lost"));
    TUpdaterLog off("", clock);
    EXPECT_NO_THROW(off.WriteUpdaterLog(1, "ZorvLU", "lost"));
}

} // namespace oxbrow
