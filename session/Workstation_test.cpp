/*
 * Tests the semaphore name, the GUID form and both ways of starting the touch keyboard. One
 * keyboard test puts in a launcher that only records the command; the other uses the built-in
 * launcher with a shell script found through a changed PATH. The keyboard settings are global to
 * the process, so both tests put them back at the end.
 */
#include "session/Workstation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>
#include <vector>

namespace oxbrow {
namespace {

// The second row shows that a bare folder gives the same name as a program in it. In the third,
// the leading "/" adds an underscore to the one that ends the prefix.
TEST(Workstation, SemaphoreNameTakesTheProgramFolderWithoutColonsSeparatorsOrBlanks) {
    const struct {
        const char* program;
        const char* name;
    } cases[] = {
        {"C:\\Program Files\\Survey\\Oxbrow.exe", "KivoscopeMobileSem_C-_ProgramFiles_Survey_"},
        {"C:\\Program Files\\Survey\\", "KivoscopeMobileSem_C-_ProgramFiles_Survey_"},
        {"/opt/field client/oxbrow", "KivoscopeMobileSem__opt_fieldclient_"},
        {"oxbrow", "KivoscopeMobileSem_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetInstanceSemaphoreName(c.program), c.name) << c.program;
}

TEST(Workstation, GuidsAreBracedUpperCaseVersionFourAndDiffer) {
    // The fixed "4" is the version digit; the variant bits allow only 8, 9, A or B at the start of
    // the fourth group.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    const std::string first = NewGUIDString();
    const std::string second = NewGUIDString();
    EXPECT_EQ(first.size(), 38u);
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_TRUE(std::regex_match(second, form)) << second;
    EXPECT_NE(first, second);
}

TEST(Workstation, TouchKeyboardStartsOnlyInTouchMode) {
    std::vector<std::string> started;
    SetTouchKeyboardLauncher([&](const std::string& program) {
        started.push_back(program);
        return true;
    });
    // Holds only while no earlier test in the process has left the mode on.
    EXPECT_FALSE(IsTouchKeyboardMode());
    ShowTouchKeyboard();
    EXPECT_TRUE(started.empty());
    SetTouchKeyboardMode(true);
    ShowTouchKeyboard();
    HideTouchKeyboard();
    EXPECT_TRUE(IsTouchKeyboardMode());
    ASSERT_EQ(started.size(), 1u);
    // No command has been set, so the default arrives.
    EXPECT_EQ(started[0], "onboard");
    SetTouchKeyboardMode(false);
    // The launcher refers to the local vector started and must not outlive this test.
    SetTouchKeyboardLauncher(nullptr);
}

// The platform's launcher starts the command's program from PATH with its arguments, once while it
// runs; a command whose program is not installed is said once, never passed over in silence.
TEST(Workstation, TouchKeyboardCommandStartsFromThePathAndAMissingOneIsSaidOnce) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("oxbrow_keyboard_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path marks = dir / "marks";
    {
        std::ofstream script(dir / "fake-keyboard");
        // The script appends its first argument to the marks file, one line for each start, then
        // stays alive for a second so that the next call finds it running.
        script << "#!/bin/sh\necho \"$1\" >> '" << marks.string() << "'\nsleep 1\n";
    }
    // Without the execute permission the search through PATH would pass the script over.
    std::filesystem::permissions(dir / "fake-keyboard", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    ::setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);
    std::vector<std::string> missing;
    SetTouchKeyboardMissingReporter([&](const std::string& command) { missing.push_back(command); });
    SetTouchKeyboardMode(true);

    SetTouchKeyboardCommand("fake-keyboard --shown");
    ShowTouchKeyboard();
    ShowTouchKeyboard(); // still running: not started twice
    // Waits at most 100 times 50 ms, 5 seconds, for the script's first line.
    for (int i = 0; i < 100 && !std::filesystem::exists(marks); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Gives a wrongly started second keyboard time to add its own line, which the comparison below
    // would reveal.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ifstream in(marks);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "--shown\n");
    EXPECT_TRUE(missing.empty());

    // Once the keyboard has ended, the next field starts one again: here one that is not installed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // The pause above outlasts the script's one-second sleep, so the waiting thread can clear the
    // process id. Until then ShowTouchKeyboard returns early and would not try this command.
    SetTouchKeyboardCommand("no-such-keyboard-program");
    ShowTouchKeyboard();
    // This start fails as well, but the reporter has already been told, so missing keeps a single
    // entry.
    ShowTouchKeyboard();
    EXPECT_EQ(missing, std::vector<std::string>{"no-such-keyboard-program"});

    SetTouchKeyboardMode(false);
    SetTouchKeyboardCommand("");
    // The reporter refers to the local vector missing and has to be dropped before the test
    // returns.
    SetTouchKeyboardMissingReporter(nullptr);
    ::setenv("PATH", savedPath.c_str(), 1);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace oxbrow
