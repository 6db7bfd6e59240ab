// The client's command line, as a user meets it.
#include <gtest/gtest.h>

#include "Commun/GlobalConst.h"
#include "tests/support/RunProgram.h"

namespace oxbrow {
namespace {

// Both options and the unknown one are settled in main's argument loop, ahead of the display
// check, so this test passes on a machine without a window system.
TEST(OxbrowProgram, HelpVersionAndUnknownOptions) {
    const test::TProgramRun help = test::RunProgram(OXBROW_PROGRAM, {"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    // rfind with position 0 can only match at the start, so this is a prefix test and the help
    // below the usage line may change freely.
    EXPECT_EQ(help.Out.rfind("Usage: oxbrow [--help] [--version]\n", 0), 0u) << help.Out;
    // It says how to choose the interface language.
    EXPECT_NE(help.Out.find("User Interface Language"), std::string::npos) << help.Out;
    EXPECT_NE(help.Out.find("\"fr\""), std::string::npos) << help.Out;

    const test::TProgramRun version = test::RunProgram(OXBROW_PROGRAM, {"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, std::string("Oxbrow ") + BuildVersion + "\n");

    const test::TProgramRun unknown = test::RunProgram(OXBROW_PROGRAM, {"--bogus"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(unknown.Out, "");
    EXPECT_EQ(unknown.Err, "oxbrow: unknown option '--bogus'\nUsage: oxbrow [--help] [--version]\n");
}

// DisplayConfigured accepts any one of the three variables when non-empty, so none of them may
// reach the program here.
TEST(OxbrowProgram, WithoutDisplaySaysSoInOneLine) {
    const test::TProgramRun none =
        test::RunProgram(OXBROW_PROGRAM, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, {{"XDG_DATA_HOME", "/nonexistent"}});
    EXPECT_EQ(none.ExitCode, 2);
    EXPECT_EQ(none.Err, "oxbrow: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n");
    EXPECT_EQ(none.Out, "");

    // A display that does not answer: the toolkit's failure in one line.
    const test::TProgramRun gone = test::RunProgram(OXBROW_PROGRAM, {}, {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
                                                    {{"DISPLAY", ":4242"}, {"XDG_DATA_HOME", "/nonexistent"}});
    // This 2 comes from HoldStartMessage, which ends the process on the toolkit's fatal message
    // while the application object is being constructed.
    EXPECT_EQ(gone.ExitCode, 2);
    EXPECT_EQ(gone.Err.rfind("oxbrow: cannot open the window (", 0), 0u) << gone.Err;
    // The first newline must be the last character, so exactly one line was written. Empty output
    // would also pass, as npos equals 0 - 1 in size_t; the prefix check above rules that out.
    EXPECT_EQ(gone.Err.find('\n'), gone.Err.size() - 1) << gone.Err;
}

} // namespace
} // namespace oxbrow
