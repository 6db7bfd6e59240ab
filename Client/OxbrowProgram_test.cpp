// The client's command line, as a user meets it.
#include <gtest/gtest.h>

#include "Commun/GlobalConst.h"
#include "tests/support/RunProgram.h"

namespace oxbrow {
namespace {

TEST(OxbrowProgram, HelpVersionAndUnknownOptions) {
    const test::TProgramRun help = test::RunProgram(OXBROW_PROGRAM, {"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Out.rfind("Usage: oxbrow [--help] [--version]\n", 0), 0u) << help.Out;

    const test::TProgramRun version = test::RunProgram(OXBROW_PROGRAM, {"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, std::string("Oxbrow ") + BuildVersion + "\n");

    const test::TProgramRun unknown = test::RunProgram(OXBROW_PROGRAM, {"--bogus"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(unknown.Out, "");
    EXPECT_EQ(unknown.Err, "oxbrow: unknown option '--bogus'\nUsage: oxbrow [--help] [--version]\n");
}

} // namespace
} // namespace oxbrow
