// The updater program without a display, as a user meets it.
#include <gtest/gtest.h>

#include "Commun/GlobalConst.h"
#include "tests/support/RunProgram.h"
#include "updater/UpdaterTestSupport.h"

namespace oxbrow {
namespace {

// Runs the real program twice, once with no display named and once with one that does not answer.
// Each "rien rien" pair means there is no file to replace, and both runs must end by themselves
// with one line on stderr.
TEST(ZorvLUProgram, WithoutDisplaySaysSoInOneLineAndLogsIt) {
    test::TScratchFolder scratch;
    const test::TProgramRun run = test::RunProgram(
        ZORVLU_PROGRAM, {"Sem", "rien", "rien", "rien", "rien", "1"},
        {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, {{"XDG_DATA_HOME", scratch.Path().string()}});
    const std::string line =
        "zorvlu: no display to show the update window on (DISPLAY and WAYLAND_DISPLAY are not "
        "set); nothing was updated";
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_EQ(run.Err, line + "\n");
    EXPECT_EQ(run.Out, "");
    bool logged = false;
    // Every file in the data folder is searched, so the test does not depend on the log's file
    // name.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path() / "Zorvex")) {
        const std::string text = test::ReadFileText(entry.path());
        logged = logged || text.find("ZorvLU           " + line + "\n") != std::string::npos;
    }
    EXPECT_TRUE(logged);

    // A display that does not answer: the toolkit's failure in one line.
    const test::TProgramRun gone = test::RunProgram(
        ZORVLU_PROGRAM, {"Sem", "rien", "rien", "rien", "rien", "1"}, {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
        {{"DISPLAY", ":4242"}, {"XDG_DATA_HOME", scratch.Path().string()}});
    EXPECT_NE(gone.ExitCode, 0);
    // rfind with position 0 matches only at the start, which makes this a prefix test; the
    // toolkit's reason in the brackets may vary.
    EXPECT_EQ(gone.Err.rfind("zorvlu: cannot open the update window (", 0), 0u) << gone.Err;
    // The first newline must also be the last character, which proves that the message is a single
    // line.
    EXPECT_EQ(gone.Err.find('\n'), gone.Err.size() - 1) << gone.Err;
}

// main answers these options before it looks for a display or creates the log, and only when the
// option is the sole argument.
TEST(ZorvLUProgram, HelpAndVersionNeedNoWindow) {
    const test::TProgramRun help = test::RunProgram(ZORVLU_PROGRAM, {"--help"}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Out.rfind("Usage: zorvlu <instance name> ", 0), 0u) << help.Out;
    EXPECT_EQ(help.Err, "");
    const test::TProgramRun version = test::RunProgram(ZORVLU_PROGRAM, {"--version"}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, std::string("ZorvLU ") + BuildVersion + "\n");
}

} // namespace
} // namespace oxbrow
